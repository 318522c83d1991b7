/*
 * Computes, draws and drives the band of a resizable drop-down window. The height and grip corner
 * come from system metrics and from where the opening control sits, and each drawing routine
 * shrinks the rectangle it is given to the part it drew. DropDownBandMessage is the one entry a
 * window calls from its message handler. WM_NCCALCSIZE takes the band's room, and WM_NCPAINT
 * paints the band and stores the grip and close rectangles in screen coordinates. The hit-test and
 * mouse messages then read those rectangles back, so each window keeps its own TzvDropDownBand
 * between messages.
 */
#include "common/zvdropframe.h"

#include <algorithm>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/Controls.h"
#include "platform/win/Input.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/Queue.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

// This is the larger of the caption-button height plus one and the scroll-bar height plus three.
// With SM_CYSIZE 22 and SM_CYHSCROLL 17, 19 < 22, so the result is 23.
int DropDownBandHeight() {
  const int Size = GetSystemMetrics(SM_CYSIZE);
  const int Scroll = GetSystemMetrics(SM_CYHSCROLL);
  return Scroll + 2 < Size ? Size + 1 : Scroll + 3;
}

// Bit 0 is set when the control's left edge lies left of the drop-down's right edge, and bit 1
// when the control's bottom is above the drop-down's bottom. A control at {100,100,200,120} with a
// drop-down at {100,120,300,300} gives 3, the bottom right.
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
  // GetClipRgn returns 1 only when the DC has a clip region. Otherwise the region is deleted and
  // FRgn stays null, so the destructor's SelectClipRgn with null removes whatever clip was added
  // meanwhile.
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
  // The button is centred vertically, one pixel lower for a bottom grip. A band from 10 to 33 with
  // W 18 (H 19) gives a top of (10+33-19)/2 = 12, then 13.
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

  // The glyph is drawn on a rectangle one pixel larger on each side than this clip, so only its
  // inside is painted; Saved puts the old clip back on return.
  TSavedClip Saved(DC);
  HRGN Clip = CreateRectRgn(Rect.Left + 1, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1);
  SelectClipRgn(DC, Clip);
  // SelectClipRgn keeps its own copy of the region, so this one can be deleted at once.
  DeleteObject(Clip);
  InflateRect(&Rect, 1, 1);
  // The one-pixel top shift is taken back after drawing, so Rect ends as the button's outer
  // rectangle.
  const int Shift = W != 22 ? 1 : 0;
  Rect.Top += Shift;
  DrawFrameControl(DC, &Rect, DFC_CAPTION, DFCS_CAPTIONCLOSE | DFCS_FLAT | (Pressed ? UINT(DFCS_PUSHED) : 0u));
  Rect.Top -= Shift;
}

void DrawCornerSizeGrip(HDC DC, TRect& Rect, TzvGripCorner Corner) {
  const int GripWidth = GetSystemMetrics(SM_CXVSCROLL);
  const int GripHeight = GetSystemMetrics(SM_CYHSCROLL);
  // The grip is one scroll-bar width by one scroll-bar height, placed in the band corner that
  // matches Corner.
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
  // A negative source extent flips the copy. With W 15 and MirrorX, the source starts at column 14
  // and runs leftwards.
  StretchBlt(DC, Inner.Left, Inner.Top, W, H, Memory, MirrorX ? W - 1 : 0, MirrorY ? H - 1 : 0, MirrorX ? -W : W,
             MirrorY ? -H : H, SRCCOPY);
  SelectObject(Memory, Old);
  DeleteObject(Bitmap);
  DeleteDC(Memory);
}

namespace {

void RepaintBand(HWND Wnd) { SendMessage(Wnd, WM_NCPAINT, 1, 0); }

// Only a change repaints. Becoming hot also asks for one WM_NCMOUSELEAVE, because the close button
// lies in the non-client area, and that message clears Hot again.
void SetHot(HWND Wnd, TzvDropDownBand& Band, bool Hot) {
  if (Band.Hot == Hot) return;
  Band.Hot = Hot;
  if (Hot) {
    TRACKMOUSEEVENT Track{};
    Track.cbSize = sizeof Track;
    Track.dwFlags = TME_LEAVE | TME_NONCLIENT;
    Track.hwndTrack = Wnd;
    TrackMouseEvent(&Track);
  }
  RepaintBand(Wnd);
}

// Draws in window coordinates from GetWindowDC, then stores both rectangles shifted to screen
// coordinates, which is what WM_NCHITTEST and the rest of DropDownBandMessage compare against.
void PaintBand(HWND Wnd, TzvDropDownBand& Band) {
  TRect Window{};
  GetWindowRect(Wnd, &Window);
  const int Border = GetSystemMetrics(SM_CXBORDER);
  // The band spans the window inside the border, on the bottom or top edge according to the grip
  // corner; the one-pixel frame line comes off the band's inner side.
  TRect BandRect{Border, Border, Window.Width() - Border, Window.Height() - Border};
  const int BandHeight = DropDownBandHeight();
  const bool Bottom = IsBottomGripCorner(Band.GripCorner);
  TRect Line = BandRect;
  if (Bottom) {
    BandRect.Top = BandRect.Bottom - BandHeight;
    Line.Top = BandRect.Top;
    Line.Bottom = Line.Top + 1;
    BandRect.Top += 1;
  } else {
    BandRect.Bottom = BandRect.Top + BandHeight;
    Line.Bottom = BandRect.Bottom;
    Line.Top = Line.Bottom - 1;
    BandRect.Bottom -= 1;
  }
  HDC DC = GetWindowDC(Wnd);
  FillRect(DC, &Line, GetSysColorBrush(COLOR_WINDOWFRAME));
  FillRect(DC, &BandRect, GetSysColorBrush(COLOR_BTNFACE));
  TRect Grip = BandRect;
  DrawCornerSizeGrip(DC, Grip, Band.GripCorner);
  // The grip's hit area grows by two pixels over the strips, but never past the band's top or
  // bottom.
  InflateRect(&Grip, 2, 2);
  Grip.Top = std::max(Grip.Top, BandRect.Top);
  Grip.Bottom = std::min(Grip.Bottom, BandRect.Bottom);
  TRect Close = BandRect;
  // The button is drawn raised while hot or pressed and sunk only when both, so a press dragged
  // off the button shows raised.
  DrawBandCloseButton(DC, Close, Band.Hot || Band.Pressed, Band.Hot && Band.Pressed, Band.GripCorner);
  ReleaseDC(Wnd, DC);
  Band.GripRect = Grip;
  OffsetRect(&Band.GripRect, Window.Left, Window.Top);
  Band.CloseRect = Close;
  OffsetRect(&Band.CloseRect, Window.Left, Window.Top);
}

// Takes the band's room from the client rectangle on the grip's side.
void CalcBandSize(TzvDropDownBand& Band, const TzvDropDownBandHost& Host, TMessage& M) {
  // With wParam set, lParam points to NCCALCSIZE_PARAMS, whose first rectangle is the client area
  // after the inherited handling. Otherwise lParam is the rectangle itself.
  TRect* R = M.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(M.LParam)->rgrc[0] : reinterpret_cast<TRect*>(M.LParam);
  // The whole window rectangle comes in; the client part is already inside the border.
  TRect Window{};
  GetWindowRect(Host.Window->Handle(), &Window);
  if (M.WParam) {
    // While moving and sizing the new rectangle is what counts; find it from the client part.
    const int Border = GetSystemMetrics(SM_CXBORDER);
    Window = {R->Left - Border, R->Top - Border, R->Right + Border, R->Bottom + Border};
  }
  TRect Control = Host.Control->ClientRect();
  const TPoint Origin = Host.Control->ClientToScreen({0, 0});
  OffsetRect(&Control, Origin.X, Origin.Y);
  Band.GripCorner = CalcGripCorner(Control, Window);
  if (IsBottomGripCorner(Band.GripCorner))
    R->Bottom -= DropDownBandHeight();
  else
    R->Top += DropDownBandHeight();
  // A window shorter than the band ends with an empty client area rather than a negative height.
  if (R->Bottom < R->Top) R->Bottom = R->Top;
}

}  // namespace

bool DropDownBandMessage(TzvDropDownBand& Band, const TzvDropDownBandHost& Host, TMessage& M) {
  // The window's handle is asked only for a message that needs it: asking makes one.
  TWinControl* Window = Host.Window;
  switch (M.Msg) {
    case WM_NCCALCSIZE:
      // The inherited handling runs first, so the border is already off the rectangle that
      // CalcBandSize trims.
      Host.Inherited(M);
      if (Host.Open) CalcBandSize(Band, Host, M);
      return true;
    case WM_NCPAINT:
      Host.Inherited(M);
      if (Host.Open) PaintBand(Window->Handle(), Band);
      return true;
    case WM_NCHITTEST: {
      Host.Inherited(M);
      if (!Host.Open) return true;
      TPoint P{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)};
      // The grip is tested before the close button, so it wins where the two meet.
      if (PtInRect(&Band.GripRect, P)) {
        M.Result = GripCornerHitTest(Band.GripCorner);
        SetHot(Window->Handle(), Band, false);
      } else if (PtInRect(&Band.CloseRect, P)) {
        // Answering HTBORDER keeps the press a non-client one, so it comes back as
        // WM_NCLBUTTONDOWN with Band.Hot set.
        M.Result = HTBORDER;
        SetHot(Window->Handle(), Band, true);
      } else {
        SetHot(Window->Handle(), Band, false);
      }
      return true;
    }
    case WM_NCLBUTTONDBLCLK:  // a second press soon after the first is a press all the same
    case WM_NCLBUTTONDOWN: {
      const int Hit = int(M.WParam);
      // The hit code becomes the sizing edge: HTBOTTOMRIGHT 17 - HTLEFT 10 + WMSZ_LEFT 1 = 8,
      // which is WMSZ_BOTTOMRIGHT, added to SC_SIZE.
      if (Host.Open && Hit == GripCornerHitTest(Band.GripCorner)) {
        // A border window is not sizeable by itself: size it from the grip's corner.
        SendMessage(Window->Handle(), WM_SYSCOMMAND, SC_SIZE + WPARAM(Hit - HTLEFT + WMSZ_LEFT), M.LParam);
        return true;
      }
      if (Host.Open && Band.Hot) {
        Band.Pressed = true;
        SetCapture(Window->Handle());
        RepaintBand(Window->Handle());
        return true;
      }
      return false;
    }
    case WM_MOUSEMOVE:
      if (Band.Pressed) {
        // Under capture the point comes in client coordinates, so it is turned into screen ones to
        // match CloseRect.
        TPoint P{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)};
        ClientToScreen(Window->Handle(), &P);
        const bool Hot = PtInRect(&Band.CloseRect, P);
        if (Hot != Band.Hot) {
          Band.Hot = Hot;
          RepaintBand(Window->Handle());
        }
        return true;
      }
      return false;
    case WM_LBUTTONUP:
      if (Band.Pressed) {
        Band.Pressed = false;
        ReleaseCapture();
        // Only a release over the button closes. Hot is cleared first, and the band is not
        // repainted on that path.
        if (Band.Hot) {
          Band.Hot = false;
          if (Host.Close) Host.Close();
        } else {
          RepaintBand(Window->Handle());
        }
        return true;
      }
      return false;
    case WM_CAPTURECHANGED:
      // Losing the capture cancels the press; returning false lets the window handle the message
      // too.
      if (Band.Pressed) {
        Band.Pressed = false;
        Band.Hot = false;
        RepaintBand(Window->Handle());
      }
      return false;
    case WM_NCMOUSELEAVE:
    case WM_MOUSELEAVE:
      // A leave during a press is ignored, because the moves under capture keep Hot up to date.
      if (Band.Hot && !Band.Pressed) {
        Band.Hot = false;
        RepaintBand(Window->Handle());
      }
      return false;
    default: return false;
  }
}
