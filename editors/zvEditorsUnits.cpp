// The editors' units.

#include "editors/zvCalc.h"
#include "editors/zvCntner.h"
#include "editors/zvEditor.h"
#include "editors/zvExEdtr.h"
#include "editors/zvGrDate.h"
#include "editors/zvHalftone.h"
#include "platform/base/Modules.h"

void RegisterEditorUnits() {
  RegisterUnit("zvHalftone", {"Controls"}, InitializeHalftone, FinalizeHalftone);
  RegisterUnit("zvCntner", {"Controls", "Forms", "StdCtrls"}, {});
  RegisterUnit("zvEditor", {"zvCntner", "Clipbrd"}, {});
  RegisterUnit("zvExEdtr", {"zvEditor", "zvHalftone"}, InitializeExEdtr, FinalizeExEdtr);

  // The drop-down calculator.
  RegisterUnit("zvCalc", {"zvCntner", "Clipbrd"}, InitializeCalc, FinalizeCalc);

  // The calendar, the date, spin and time editors.
  RegisterDateEditorUnits();

  // The hyperlink editor's hand cursor.
  RegisterUnit("zvExEdtrHyperLink", {"zvExEdtr", "Controls"}, InitializeHyperLinkCursor, FinalizeHyperLinkCursor);
}
