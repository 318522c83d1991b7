// The tree components' units: their classes for form definitions, their texts and the drag-copy cursor.

#include "common/CommonUnits.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/Modules.h"
#include "platform/base/StringTable.h"
#include "platform/win/Windows.h"
#include "trees/zvdbtree.h"
#include "trees/zvtreeStrings.h"

namespace {

const TResourceStringEntry TreeStrings[] = {
    {SzvTreeDeleteItem, "Do you want to delete the item"},
    {SzvTreeSmartLoadQuestion,
     "Set trSmartRecordLoad in the  Options property to decrease the loading time. Do you want to do it now ?"},
};

HCURSOR DragCopyCursor = nullptr;

}  // namespace

void RegisterTreeStrings() { RegisterResourceStrings(TreeStrings); }

void RegisterTreeUnits() {
  RegisterCommonUnits();  // the tree units use the shared ones
  RegisterUnit(
      "zvtree", {"Controls", "Forms"},
      [] {
        RegisterTreeStrings();
        DragSourceNode = nullptr;
        DragTargetNode = nullptr;
        DragImageList = nullptr;
        // The standard drag cursor stands in when the picture is missing.
        if (!DragCopyCursor) DragCopyCursor = LoadCursorPicture("ZVTREEDRAGCOPY", 0, 0);
        SetCursorHandle(crzvTreeDragCopy, DragCopyCursor ? DragCopyCursor : GetCursorHandle(crDrag));
        RegisterClasses({TzvTreeView::StaticClass()});
      },
      [] {
        SetCursorHandle(crzvTreeDragCopy, nullptr);
        if (DragCopyCursor) DestroyCursor(DragCopyCursor);
        DragCopyCursor = nullptr;
      });
  RegisterUnit("zvdbtree", {"zvtree", "zvlocate", "DB"}, [] { RegisterClasses({TzvDBTreeView::StaticClass()}); });
}
