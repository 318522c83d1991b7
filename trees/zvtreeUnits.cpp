// The tree components' units: their classes for form definitions, their texts and the drag-copy cursor.

#include <vector>

#include "common/CommonUnits.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/Modules.h"
#include "platform/base/Resources.h"
#include "platform/base/StringTable.h"
#include "platform/gdi/Bmp.h"
#include "platform/win/Windows.h"
#include "trees/zvdbtree.h"
#include "trees/zvtreeStrings.h"

namespace {

// Pixels of this colour in the cursor's picture are transparent.
constexpr DWORD CursorTransparent = 0x00FF00FF;

const TResourceStringEntry TreeStrings[] = {
    {SzvTreeDeleteItem, "Do you want to delete the item"},
    {SzvTreeSmartLoadQuestion,
     "Set trSmartRecordLoad in the  Options property to decrease the loading time. Do you want to do it now ?"},
};

HCURSOR DragCopyCursor = nullptr;

// The copy cursor from its picture; the standard drag cursor stands in when the picture is missing.
HCURSOR LoadDragCopyCursor() {
  auto Bytes = FindResource("ZVTREEDRAGCOPY", "BMP");
  TBmpImage Image;
  if (!Bytes || !ReadBmp(Bytes->data(), Bytes->size(), Image) || !Image.Pixels) return nullptr;
  int W = Image.Pixels->Width();
  int H = Image.Pixels->Height();
  std::vector<DWORD> Pixels(size_t(W) * size_t(H));
  std::vector<BYTE> Mask(Pixels.size());
  for (int Y = 0; Y < H; ++Y) {
    for (int X = 0; X < W; ++X) {
      DWORD P = Image.Pixels->Pixel(X, Y) & 0x00FFFFFF;
      size_t I = size_t(Y) * size_t(W) + size_t(X);
      Pixels[I] = P;
      Mask[I] = P == CursorTransparent ? 1 : 0;
    }
  }
  return CreateCursorFromPixels(W, H, Pixels.data(), Mask.data(), 0, 0);
}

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
        if (!DragCopyCursor) DragCopyCursor = LoadDragCopyCursor();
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
