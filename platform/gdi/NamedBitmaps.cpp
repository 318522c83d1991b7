// Named bitmaps: embedded BMP resources by name, and the system images drawn in the classic look.

#include "platform/base/Resources.h"
#include "platform/gdi/Bmp.h"
#include "platform/gdi/Classic.h"
#include "platform/gdi/Draw.h"
#include "platform/gdi/Objects.h"

namespace {

// Draws a system image into a new colour bitmap.
template <class Paint>
HBITMAP SystemImage(int Width, int Height, Paint&& Draw) {
  HBITMAP B = CreateBitmap(Width, Height, 1, 32, nullptr);
  HDC DC = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, B);
  const TRect All{0, 0, Width, Height};
  FillRect(DC, &All, GetSysColorBrush(COLOR_BTNFACE));
  Draw(DC);
  SelectObject(DC, Old);
  DeleteDC(DC);
  return B;
}

// Check boxes in four columns (plain, checked, pushed, pushed and checked) and three rows (check box,
// radio button, three-state box), 13 pixels each.
HBITMAP CheckBoxes() {
  return SystemImage(52, 39, [](HDC DC) {
    const UINT Kinds[3] = {DFCS_BUTTONCHECK, DFCS_BUTTONRADIO, DFCS_BUTTON3STATE};
    const UINT States[4] = {0, DFCS_CHECKED, DFCS_PUSHED, DFCS_PUSHED | DFCS_CHECKED};
    for (int Row = 0; Row < 3; ++Row)
      for (int Col = 0; Col < 4; ++Col) {
        TRect R = Bounds(Col * 13, Row * 13, 13, 13);
        DrawFrameControl(DC, &R, DFC_BUTTON, Kinds[Row] | States[Col]);
      }
  });
}

}  // namespace

HBITMAP LoadBitmap(HINSTANCE Instance, const char* Name) {
  (void)Instance;
  const auto Id = reinterpret_cast<UINT_PTR>(Name);
  if (Id < 0x10000) {
    switch (Id) {
      case OBM_CHECKBOXES: return CheckBoxes();
      case OBM_CHECK:
        return SystemImage(13, 13, [](HDC DC) {
          TRect R{0, 0, 13, 13};
          DrawFrameControl(DC, &R, DFC_MENU, DFCS_MENUCHECK);
        });
      case OBM_MNARROW:
        return SystemImage(13, 13, [](HDC DC) {
          TRect R{0, 0, 13, 13};
          DrawFrameControl(DC, &R, DFC_MENU, DFCS_MENUARROW);
        });
      case OBM_COMBO:
        return SystemImage(16, 16, [](HDC DC) {
          TRect R{0, 0, 16, 16};
          DrawFrameControl(DC, &R, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
        });
      default: return nullptr;
    }
  }
  const auto Bytes = FindResource(Name, "BMP");
  if (!Bytes) return nullptr;
  return CreateBitmapFromBmp(Bytes->data(), Bytes->size());
}
