// The editors' units.

#include "editors/zvCntner.h"
#include "editors/zvEditor.h"
#include "editors/zvHalftone.h"
#include "platform/base/Modules.h"
#include "platform/base/StringTable.h"

void RegisterEditorUnits() {
  RegisterUnit("zvHalftone", {"Controls"}, InitializeHalftone, FinalizeHalftone);
  RegisterUnit("zvCntner", {"Controls", "Forms", "StdCtrls"}, {});
  RegisterUnit("zvEditor", {"zvCntner", "Clipbrd"}, [] {
    RegisterResourceString(SMaskErr, "Invalid input value");
    RegisterResourceString(SMaskEditErr, "Invalid input value.  Use escape key to abandon changes");
  });
}
