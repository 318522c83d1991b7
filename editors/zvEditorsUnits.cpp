// The editors' units.

#include "editors/zvCalc.h"
#include "common/CommonUnits.h"
#include "editors/zvCntner.h"
#include "editors/zvDBEdtr.h"
#include "editors/zvEditor.h"
#include "editors/zvExEdtr.h"
#include "editors/zvGrDate.h"
#include "editors/zvHalftone.h"
#include "editors/zvExEdtr/Pictures.h"
#include "platform/base/Modules.h"
#include "platform/db/DBUnits.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DbCtrlsUnits.h"

void RegisterEditorUnits() {
  RegisterUnit("zvHalftone", {"Controls"}, InitializeHalftone, FinalizeHalftone);
  RegisterUnit("zvCntner", {"Controls", "Forms", "StdCtrls"}, {});
  RegisterUnit("zvEditor", {"zvCntner", "Clipbrd"}, {});
  RegisterUnit("zvExEdtr", {"zvEditor", "zvHalftone"}, InitializeExEdtr, FinalizeExEdtr);

  // The graphic editor's toolbox texts.
  RegisterUnit("zvExEdtrGraphic", {"zvExEdtr", "Buttons", "Clipbrd"}, InitializeGraphicEdit, {});

  // Pictures in blob fields: the blob icons, and graphic fields taking bitmaps by Assign.
  RegisterUnit("zvBlobPictures", {"zvExEdtr", "ImgList"}, [] {
    CreateBlobImages();
    SetGraphicFieldAssignHook(AssignGraphicToField);
  }, [] {
    SetGraphicFieldAssignHook(nullptr);
    FreeBlobImages();
  });

  // The drop-down calculator.
  RegisterUnit("zvCalc", {"zvCntner", "Clipbrd"}, InitializeCalc, FinalizeCalc);

  // The calendar, the date, spin and time editors.
  RegisterDateEditorUnits();

  // The hyperlink editor's hand cursor.
  RegisterUnit("zvExEdtrHyperLink", {"zvExEdtr", "Controls"}, InitializeHyperLinkCursor, FinalizeHyperLinkCursor);

  // The data-bound editors: the lookup editor, the blob editor and its popup.
  RegisterDbUnits();
  RegisterDbCtrlsUnits();
  RegisterCommonUnits();
  RegisterUnit("zvDBEdtr", {"zvExEdtr", "zvBlobPictures", "DBCtrls", "zvdropframe", "Clipbrd"}, InitializeDBEdtr, FinalizeDBEdtr);
}
