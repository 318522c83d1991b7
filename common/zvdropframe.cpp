#include "common/zvdropframe.h"

#include "platform/gdi/Gdi.h"
#include "platform/win/Messages.h"
#include "platform/win/System.h"

int DropDownBandHeight() {
  const int Size = GetSystemMetrics(SM_CYSIZE);
  const int Scroll = GetSystemMetrics(SM_CYHSCROLL);
  return Scroll + 2 < Size ? Size + 1 : Scroll + 3;
}

TzvGripCorner CalcGripCorner(const TRect& ControlRect, const TRect& DropDownRect) {
  const bool Right = ControlRect.Left < DropDownRect.Right;
  const bool Bottom = ControlRect.Bottom < DropDownRect.Bottom;
  return TzvGripCorner((Bottom ? 2 : 0) | (Right ? 1 : 0));
}

int GripCornerHitTest(TzvGripCorner Corner) {
  switch (Corner) {
    case gcTopLeft: return HTTOPLEFT;
    case gcTopRight: return HTTOPRIGHT;
    case gcBottomLeft: return HTBOTTOMLEFT;
    case gcBottomRight: return HTBOTTOMRIGHT;
  }
  return HTBOTTOMRIGHT;
}

namespace {

// Restores the clip region a DC had (or none) when it goes.
class TSavedClip {
 public:
  explicit TSavedClip(HDC DC) : FDC(DC), FRgn(CreateRectRgn(0, 0, 0, 0)) {
    if (GetClipRgn(FDC, FRgn) != 1) {
      DeleteObject(FRgn);
      FRgn = nullptr;
    }
  }
  ~TSavedClip() {
    SelectClipRgn(FDC, FRgn);
    if (FRgn) DeleteObject(FRgn);
  }
  TSavedClip(const TSavedClip&) = delete;
  TSavedClip& operator=(const TSavedClip&) = delete;

 private:
  HDC FDC;
  HRGN FRgn;
};

}  // namespace

void DrawBandCloseButton(HDC DC, TRect& Rect, bool Hot, bool Pressed, TzvGripCorner Corner) {
  const int W = GetSystemMetrics(SM_CXSIZE);
  const int H = W + 1;
  // The button sits at the end opposite the grip.
  if (IsRightGripCorner(Corner))
    Rect.Right = Rect.Left + W;
  else
    Rect.Left = Rect.Right - W;
  Rect.Top = (Rect.Top + Rect.Bottom - H) / 2 + (IsBottomGripCorner(Corner) ? 1 : 0);
  Rect.Bottom = Rect.Top + H;

  InflateRect(&Rect, -1, -2);
  HBRUSH Face = GetSysColorBrush(COLOR_BTNFACE);
  if (Hot)
    DrawEdge(DC, &Rect, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  else
    FrameRect(DC, &Rect, Face);
  InflateRect(&Rect, -1, -1);
  FrameRect(DC, &Rect, Face);

  TSavedClip Saved(DC);
  HRGN Clip = CreateRectRgn(Rect.Left + 1, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1);
  SelectClipRgn(DC, Clip);
  DeleteObject(Clip);
  InflateRect(&Rect, 1, 1);
  const int Shift = W != 22 ? 1 : 0;
  Rect.Top += Shift;
  DrawFrameControl(DC, &Rect, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_FLAT | (Pressed ? UINT(DFCS_PUSHED) : 0u));
  Rect.Top -= Shift;
}

void DrawCornerSizeGrip(HDC DC, TRect& Rect, TzvGripCorner Corner) {
  const int GripWidth = GetSystemMetrics(SM_CXVSCROLL);
  const int GripHeight = GetSystemMetrics(SM_CYHSCROLL);
  if (IsRightGripCorner(Corner))
    Rect.Left = Rect.Right - GripWidth;
  else
    Rect.Right = Rect.Left + GripWidth;
  if (IsBottomGripCorner(Corner))
    Rect.Top = Rect.Bottom - GripHeight;
  else
    Rect.Bottom = Rect.Top + GripHeight;

  const bool MirrorX = !IsRightGripCorner(Corner);
  const bool MirrorY = !IsBottomGripCorner(Corner);
  HBRUSH Face = GetSysColorBrush(COLOR_BTNFACE);
  // Two-pixel strips along the outer edges; the grip fills the rest.
  TRect Inner = Rect;
  TRect Strip = Rect;
  if (MirrorX) {
    Strip.Right = Strip.Left + 2;
    Inner.Left += 2;
  } else {
    Strip.Left = Strip.Right - 2;
    Inner.Right -= 2;
  }
  FillRect(DC, &Strip, Face);
  Strip = Rect;
  if (MirrorY) {
    Strip.Bottom = Strip.Top + 2;
    Inner.Top += 2;
  } else {
    Strip.Top = Strip.Bottom - 2;
    Inner.Bottom -= 2;
  }
  FillRect(DC, &Strip, Face);

  const int W = Inner.Width();
  const int H = Inner.Height();
  if (W <= 0 || H <= 0) return;
  // The standard grip points to the bottom right; mirroring turns its lines into the grip corner.
  HDC Memory = CreateCompatibleDC(DC);
  HBITMAP Bitmap = CreateCompatibleBitmap(DC, W, H);
  HGDIOBJ Old = SelectObject(Memory, Bitmap);
  TRect Grip{0, 0, W, H};
  DrawFrameControl(Memory, &Grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
  StretchBlt(DC, Inner.Left, Inner.Top, W, H, Memory, MirrorX ? W - 1 : 0, MirrorY ? H - 1 : 0, MirrorX ? -W : W,
             MirrorY ? -H : H, SRCCOPY);
  SelectObject(Memory, Old);
  DeleteObject(Bitmap);
  DeleteDC(Memory);
}
