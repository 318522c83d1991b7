// Window scroll bars: their state, layout, drawing, hit testing and the tracking loop that sends
// WM_HSCROLL / WM_VSCROLL.

#include <algorithm>

#include "platform/win/server/Server.h"

namespace zv::win {

namespace {

enum TScrollPart { spNone = 0, spLineUp, spPageUp, spThumb, spPageDown, spLineDown };

constexpr UINT_PTR RepeatTimer = 0xFFF5;
constexpr UINT FirstRepeat = 400;
constexpr UINT NextRepeat = 50;

struct TLayout {
  TRect Bar{};  // window coordinates
  bool Vertical = true;
  int Start = 0;  // along the axis
  int End = 0;
  int Arrow = 0;
  int ThumbPos = 0;  // start of the thumb along the axis, 0 when there is none
  int ThumbSize = 0;
  bool Enabled = false;
};

int Range(const TScrollBar& B) { return B.Max - B.Min; }
int MaxPos(const TScrollBar& B) { return std::max(B.Min, B.Max - std::max(B.Page - 1, 0)); }

bool Scrollable(const TScrollBar& B) { return B.Max > B.Min && B.Page <= Range(B); }

TLayout Layout(TWnd* W, int Bar) {
  TLayout L;
  L.Bar = ScrollBarRect(W, Bar);
  L.Vertical = Bar == SB_VERT;
  if (IsRectEmpty(&L.Bar)) return L;
  const TScrollBar& B = W->Bars[Bar];
  L.Start = L.Vertical ? L.Bar.Top : L.Bar.Left;
  L.End = L.Vertical ? L.Bar.Bottom : L.Bar.Right;
  const int Len = L.End - L.Start;
  L.Arrow = std::min(GetSystemMetrics(L.Vertical ? SM_CYVSCROLL : SM_CXHSCROLL), Len / 2);
  L.Enabled = Scrollable(B) && B.Arrows != ESB_DISABLE_BOTH && IsWindowEnabled(W->Handle);
  const int Track = Len - 2 * L.Arrow;
  if (!L.Enabled || Track <= 0) return L;
  int Thumb = GetSystemMetrics(L.Vertical ? SM_CYVTHUMB : SM_CXHTHUMB);
  if (B.Page > 0) Thumb = std::max(8, int(std::int64_t(Track) * B.Page / (Range(B) + 1)));
  if (Thumb > Track) return L;
  const int Span = MaxPos(B) - B.Min;
  const int Pos = B.Tracking ? B.TrackPos : B.Pos;
  L.ThumbSize = Thumb;
  L.ThumbPos = L.Start + L.Arrow + (Span > 0 ? int(std::int64_t(Track - Thumb) * (Pos - B.Min) / Span) : 0);
  return L;
}

int PartAt(const TLayout& L, TPoint P) {  // window coordinates
  if (!PtInRect(&L.Bar, P)) return spNone;
  const int A = L.Vertical ? P.Y : P.X;
  if (A < L.Start + L.Arrow) return spLineUp;
  if (A >= L.End - L.Arrow) return spLineDown;
  if (!L.ThumbSize) return spNone;
  if (A < L.ThumbPos) return spPageUp;
  if (A < L.ThumbPos + L.ThumbSize) return spThumb;
  return spPageDown;
}

TRect AlongAxis(const TLayout& L, int From, int To) {
  return L.Vertical ? TRect{L.Bar.Left, From, L.Bar.Right, To} : TRect{From, L.Bar.Top, To, L.Bar.Bottom};
}

HBRUSH TrackBrush() {
  // The classic track: a checkerboard of the face and highlight colours (a monochrome pattern takes
  // the DC's text and background colours).
  static HBRUSH Brush = [] {
    const WORD Rows[8] = {0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555};
    HBITMAP Bmp = CreateBitmap(8, 8, 1, 1, Rows);
    HBRUSH B = CreatePatternBrush(Bmp);
    DeleteObject(Bmp);
    return B;
  }();
  return Brush;
}

void DrawBar(TWnd* W, HDC DC, int Bar) {
  const TLayout L = Layout(W, Bar);
  if (IsRectEmpty(&L.Bar)) return;
  const TScrollBar& B = W->Bars[Bar];
  const bool ArrowsOn = L.Enabled;
  TRect Up = AlongAxis(L, L.Start, L.Start + L.Arrow);
  TRect Down = AlongAxis(L, L.End - L.Arrow, L.End);
  UINT UpKind = L.Vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT;
  UINT DownKind = L.Vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT;
  const bool UpOff = !ArrowsOn || (B.Arrows & ESB_DISABLE_LTUP);
  const bool DownOff = !ArrowsOn || (B.Arrows & ESB_DISABLE_RTDN);
  const UINT Pushed = UINT(DFCS_PUSHED) | UINT(DFCS_FLAT), Inactive = UINT(DFCS_INACTIVE);
  DrawFrameControl(DC, &Up, DFC_SCROLL, UpKind | (B.PressedPart == spLineUp ? Pushed : 0u) | (UpOff ? Inactive : 0u));
  DrawFrameControl(DC, &Down, DFC_SCROLL, DownKind | (B.PressedPart == spLineDown ? Pushed : 0u) | (DownOff ? Inactive : 0u));
  const COLORREF OldText = SetTextColor(DC, GetSysColor(COLOR_3DFACE));
  const COLORREF OldBk = SetBkColor(DC, GetSysColor(COLOR_3DHILIGHT));
  auto Track = [&](int From, int To, bool Pressed) {
    if (To <= From) return;
    TRect R = AlongAxis(L, From, To);
    if (Pressed)
      FillRect(DC, &R, GetSysColorBrush(COLOR_3DDKSHADOW));
    else
      FillRect(DC, &R, TrackBrush());
  };
  const int TrackFrom = L.Start + L.Arrow, TrackTo = L.End - L.Arrow;
  if (L.ThumbSize) {
    Track(TrackFrom, L.ThumbPos, B.PressedPart == spPageUp);
    Track(L.ThumbPos + L.ThumbSize, TrackTo, B.PressedPart == spPageDown);
    TRect Thumb = AlongAxis(L, L.ThumbPos, L.ThumbPos + L.ThumbSize);
    DrawEdge(DC, &Thumb, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  } else {
    Track(TrackFrom, TrackTo, false);
  }
  SetTextColor(DC, OldText);
  SetBkColor(DC, OldBk);
}

WORD CodeOf(int Part) {
  switch (Part) {
    case spLineUp: return SB_LINEUP;
    case spPageUp: return SB_PAGEUP;
    case spPageDown: return SB_PAGEDOWN;
    default: return SB_LINEDOWN;
  }
}

// The position the thumb stands for when its start is at ThumbStart (along the axis).
int PosFromThumb(const TLayout& L, const TScrollBar& B, int ThumbStart) {
  const int Track = L.End - L.Start - 2 * L.Arrow - L.ThumbSize;
  const int Span = MaxPos(B) - B.Min;
  if (Track <= 0 || Span <= 0) return B.Min;
  const int Offset = std::clamp(ThumbStart - (L.Start + L.Arrow), 0, Track);
  return B.Min + int((std::int64_t(Offset) * Span + Track / 2) / Track);
}

bool IsInput(UINT M) {
  return (M >= WM_MOUSEFIRST && M <= WM_MOUSELAST) || (M >= WM_NCMOUSEMOVE && M <= WM_NCMBUTTONDBLCLK) ||
         (M >= WM_KEYFIRST && M <= WM_KEYLAST);
}

TScrollBar* BarOf(HWND Wnd, int Bar, TWnd** Out = nullptr) {
  TWnd* W = Find(Wnd);
  if (Out) *Out = W;
  if (!W || (Bar != SB_HORZ && Bar != SB_VERT)) return nullptr;
  return &W->Bars[Bar];
}

void SetBarShown(TWnd* W, int Bar, bool Show) {
  const DWORD Bits = Bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : Bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  const DWORD New = Show ? (W->Style | Bits) : (W->Style & ~Bits);
  if (New == W->Style) return;
  W->Style = New;
  SetWindowPosImpl(W, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

TRect ScrollBarRect(TWnd* W, int Bar) {
  const DWORD Bit = Bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
  if (!(W->Style & Bit) || (W->Style & WS_MINIMIZE)) return {};
  const TRect C = W->Client;
  const int Vs = GetSystemMetrics(SM_CXVSCROLL), Hs = GetSystemMetrics(SM_CYHSCROLL);
  TRect R;
  if (Bar == SB_VERT) {
    if (W->ExStyle & WS_EX_LEFTSCROLLBAR)
      R = {C.Left - Vs, C.Top, C.Left, C.Bottom};
    else
      R = {C.Right, C.Top, C.Right + Vs, C.Bottom};
  } else {
    R = {C.Left, C.Bottom, C.Right, C.Bottom + Hs};
  }
  const TRect Window{0, 0, W->Rect.Width(), W->Rect.Height()};
  TRect Out;
  IntersectRect(&Out, &R, &Window);
  // No room was left for it.
  if (Bar == SB_VERT && Out.Width() < Vs) return {};
  if (Bar == SB_HORZ && Out.Height() < Hs) return {};
  return Out;
}

void DrawScrollBars(TWnd* W, HDC DC) {
  DrawBar(W, DC, SB_VERT);
  DrawBar(W, DC, SB_HORZ);
  TRect V = ScrollBarRect(W, SB_VERT), H = ScrollBarRect(W, SB_HORZ);
  if (!IsRectEmpty(&V) && !IsRectEmpty(&H)) {
    TRect Box{V.Left, H.Top, V.Right, H.Bottom};
    FillRect(DC, &Box, GetSysColorBrush(COLOR_3DFACE));
  }
}

void RedrawScrollBar(TWnd* W, int Bar) {
  const TRect R = ScrollBarRect(W, Bar);
  if (!IsVisibleChain(W) || IsRectEmpty(&R)) return;
  HDC DC = GetWindowDC(W->Handle);
  DrawBar(W, DC, Bar);
  ReleaseDC(W->Handle, DC);
}

void TrackScrollBar(TWnd* Win, int Bar, TPoint Screen) {
  const HWND Wnd = Win->Handle;
  TWndRef W = FindRef(Wnd);
  if (!W) return;
  auto Local = [&](TPoint P) {
    TRect R = WindowScreenRect(W.get());
    return TPoint{P.X - R.Left, P.Y - R.Top};
  };
  TLayout L = Layout(W.get(), Bar);
  const int Part = PartAt(L, Local(Screen));
  if (!L.Enabled || Part == spNone) return;
  if ((Part == spLineUp && (W->Bars[Bar].Arrows & ESB_DISABLE_LTUP)) ||
      (Part == spLineDown && (W->Bars[Bar].Arrows & ESB_DISABLE_RTDN)))
    return;
  const UINT Msg = Bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  auto SendCode = [&](WORD Code, int Pos) { Send(W.get(), Msg, MAKEWPARAM(Code, WORD(Pos)), 0); };
  TScrollBar& B = W->Bars[Bar];
  B.PressedPart = Part;
  const int Grab = (L.Vertical ? Local(Screen).Y : Local(Screen).X) - L.ThumbPos;
  if (Part == spThumb) {
    B.Tracking = true;
    B.TrackPos = B.Pos;
  }
  RedrawScrollBar(W.get(), Bar);
  SetCaptureWnd(Wnd);
  if (Part != spThumb) {
    SendCode(CodeOf(Part), 0);
    if (!W->Dead) AddTimer(Wnd, RepeatTimer, FirstRepeat, nullptr, true);
  }
  {
    struct TContext {
      TContext() { Srv().IdleContexts.push_back("tracking a scroll bar"); }
      ~TContext() { Srv().IdleContexts.pop_back(); }
    } Ctx;
    MSG M;
    while (!W->Dead && Srv().Capture == Wnd) {
      if (!LoopGetMessage(&M, "The scroll bar loop")) break;
      if (W->Dead || Srv().Capture != Wnd) break;
      if (M.message == WM_LBUTTONUP) break;
      if (M.message == WM_SYSTIMER && M.hwnd == Wnd && M.wParam == RepeatTimer) {
        AddTimer(Wnd, RepeatTimer, NextRepeat, nullptr, true);
        TLayout Now = Layout(W.get(), Bar);
        TPoint Cursor = Local(Srv().CursorPos);
        if (PartAt(Now, Cursor) == Part) SendCode(CodeOf(Part), 0);
        continue;
      }
      if (M.message == WM_MOUSEMOVE) {
        TPoint P = Local(M.pt);
        if (Part == spThumb) {
          TLayout Now = Layout(W.get(), Bar);
          const int Pos = PosFromThumb(Now, B, (L.Vertical ? P.Y : P.X) - Grab);
          if (Pos != B.TrackPos) {
            B.TrackPos = Pos;
            RedrawScrollBar(W.get(), Bar);
            SendCode(SB_THUMBTRACK, Pos);
          }
        } else {
          const int Pressed = PartAt(Layout(W.get(), Bar), P) == Part ? Part : spNone;
          if (Pressed != B.PressedPart) {
            B.PressedPart = Pressed;
            RedrawScrollBar(W.get(), Bar);
          }
        }
        continue;
      }
      if (!IsInput(M.message)) {
        TranslateMessage(&M);
        DispatchMessage(&M);
      }
    }
  }
  if (W->Dead) return;
  RemoveTimer(Wnd, RepeatTimer, true);
  if (Srv().Capture == Wnd) SetCaptureWnd(nullptr);
  if (Part == spThumb) {
    const int Pos = B.TrackPos;
    SendCode(SB_THUMBPOSITION, Pos);
    if (W->Dead) return;
    B.Tracking = false;
  }
  B.PressedPart = spNone;
  RedrawScrollBar(W.get(), Bar);
  SendCode(SB_ENDSCROLL, 0);
}

}  // namespace zv::win

using namespace zv::win;

int SetScrollInfo(HWND Wnd, int Bar, const SCROLLINFO* Info, BOOL Redraw) {
  if (!Info) return 0;
  if (Bar == SB_CTL) return int(SendMessage(Wnd, SBM_SETSCROLLINFO, Redraw, reinterpret_cast<LPARAM>(Info)));
  TServerLock L;
  TWnd* W;
  TScrollBar* B = BarOf(Wnd, Bar, &W);
  if (!B) return 0;
  if (Info->fMask & SIF_RANGE) {
    B->Min = Info->nMin;
    B->Max = std::max(Info->nMax, Info->nMin);
  }
  if (Info->fMask & SIF_PAGE) B->Page = int(std::min<UINT>(Info->nPage, UINT(Range(*B)) + 1));
  if (Info->fMask & SIF_POS) B->Pos = Info->nPos;
  B->Pos = std::clamp(B->Pos, B->Min, MaxPos(*B));
  const int Pos = B->Pos;
  if (Info->fMask & (SIF_RANGE | SIF_PAGE)) {
    if (Scrollable(*B)) {
      SetBarShown(W, Bar, true);
    } else if (Info->fMask & SIF_DISABLENOSCROLL) {
      SetBarShown(W, Bar, true);
    } else {
      SetBarShown(W, Bar, false);
    }
  }
  if ((W = Find(Wnd)) && Redraw) RedrawScrollBar(W, Bar);
  return Pos;
}

BOOL GetScrollInfo(HWND Wnd, int Bar, SCROLLINFO* Info) {
  if (!Info) return FALSE;
  if (Bar == SB_CTL) return SendMessage(Wnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(Info)) ? TRUE : FALSE;
  TServerLock L;
  TScrollBar* B = BarOf(Wnd, Bar);
  if (!B) return FALSE;
  if (Info->fMask & SIF_RANGE) {
    Info->nMin = B->Min;
    Info->nMax = B->Max;
  }
  if (Info->fMask & SIF_PAGE) Info->nPage = UINT(B->Page);
  if (Info->fMask & SIF_POS) Info->nPos = B->Pos;
  if (Info->fMask & SIF_TRACKPOS) Info->nTrackPos = B->Tracking ? B->TrackPos : B->Pos;
  return TRUE;
}

int SetScrollPos(HWND Wnd, int Bar, int Pos, BOOL Redraw) {
  int Old = GetScrollPos(Wnd, Bar);
  SCROLLINFO Info;
  Info.fMask = SIF_POS;
  Info.nPos = Pos;
  SetScrollInfo(Wnd, Bar, &Info, Redraw);
  return Old;
}

int GetScrollPos(HWND Wnd, int Bar) {
  SCROLLINFO Info;
  Info.fMask = SIF_POS;
  return GetScrollInfo(Wnd, Bar, &Info) ? Info.nPos : 0;
}

BOOL SetScrollRange(HWND Wnd, int Bar, int Min, int Max, BOOL Redraw) {
  SCROLLINFO Info;
  Info.fMask = SIF_RANGE;
  Info.nMin = Min;
  Info.nMax = Max;
  SetScrollInfo(Wnd, Bar, &Info, Redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND Wnd, int Bar, int* Min, int* Max) {
  SCROLLINFO Info;
  Info.fMask = SIF_RANGE;
  if (!GetScrollInfo(Wnd, Bar, &Info)) return FALSE;
  if (Min) *Min = Info.nMin;
  if (Max) *Max = Info.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND Wnd, int Bar, BOOL Show) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W) return FALSE;
  if (Bar == SB_CTL) return ShowWindow(Wnd, Show ? SW_SHOW : SW_HIDE), TRUE;
  SetBarShown(W, Bar, Show);
  return TRUE;
}

BOOL EnableScrollBar(HWND Wnd, UINT Bar, UINT Arrows) {
  if (Bar == SB_CTL) return SendMessage(Wnd, SBM_ENABLE_ARROWS, Arrows, 0) ? TRUE : FALSE;
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W) return FALSE;
  bool Changed = false;
  for (int B : {SB_HORZ, SB_VERT}) {
    if (Bar != UINT(B) && Bar != SB_BOTH) continue;
    Changed |= W->Bars[B].Arrows != Arrows;
    W->Bars[B].Arrows = Arrows;
    RedrawScrollBar(W, B);
  }
  return Changed ? TRUE : FALSE;
}
