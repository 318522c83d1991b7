// The default non-client area: frame sizes, hit testing, the classic frame drawn by us, the move and
// size loop, caption buttons and system commands.

#include <algorithm>

#include "platform/win/server/Server.h"

namespace zv::win {

namespace {

// Picks one frame width by precedence. A sizing frame wins over a dialog frame, and a dialog frame
// wins over a thin border. A window with none of these gets 0, so its caption, its hit-test bands
// and its client rectangle all start at the window's edge.
int BorderWidth(const TWnd* W) {
  if (W->Style & WS_THICKFRAME) return GetSystemMetrics(SM_CXFRAME);
  if ((W->Style & WS_DLGFRAME) || (W->ExStyle & WS_EX_DLGMODALFRAME)) return GetSystemMetrics(SM_CXDLGFRAME);
  if (W->Style & WS_BORDER) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

// WS_CAPTION is two bits (border and dialog frame), and both must be set. A window with only
// WS_BORDER therefore has no caption, no caption buttons and no caption-height reduction in
// DefaultNcCalcSize.
bool HasCaption(const TWnd* W) { return (W->Style & WS_CAPTION) == WS_CAPTION; }
bool IsTool(const TWnd* W) { return W->ExStyle & WS_EX_TOOLWINDOW; }

// Returns 0 without a caption, which makes CaptionRect empty (Bottom = B - 1 < Top). Tool windows
// use the small caption metric.
int CaptionHeight(const TWnd* W) {
  if (!HasCaption(W)) return 0;
  return GetSystemMetrics(IsTool(W) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

// Width of the sunken edge around the client area; a client edge takes precedence over a static
// edge. DefaultNcCalcSize subtracts it and DrawFrame draws it, so the two stay in step only while
// both call this function.
int ClientEdge(const TWnd* W) {
  if (W->ExStyle & WS_EX_CLIENTEDGE) return GetSystemMetrics(SM_CXEDGE);
  if (W->ExStyle & WS_EX_STATICEDGE) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

// The caption bar (window coordinates), its last row excluded (the line below the caption).
TRect CaptionRect(const TWnd* W) {
  // Worked example: B = 4, C = 19 and width 200 give {4, 4, 196, 22}. Rows 4 to 21 are the bar,
  // and row 22 is the separator that DrawCaption fills and DefaultNcHitTest adds back.
  const int B = BorderWidth(W), C = CaptionHeight(W);
  return {B, B, W->Rect.Width() - B, B + C - 1};
}

// Rectangles in window coordinates. An empty rectangle means the button is absent, and callers
// rely on IsRectEmpty and PtInRect failing on it.
struct TButtons {
  TRect Close{}, Max{}, Min{}, Icon{};
};

// Lays buttons out right to left from the caption's right end, with 2-pixel gaps, except that Min
// abuts Max. Either box style produces both buttons; DrawCaption draws the one without its own
// style bit as inactive. Tool windows get only Close, and the icon sits at the left unless the
// window is a tool window or has a modal dialog frame.
TButtons CaptionButtons(const TWnd* W) {
  TButtons R;
  if (!HasCaption(W) || !(W->Style & WS_SYSMENU)) return R;
  const TRect Cap = CaptionRect(W);
  const bool Tool = IsTool(W);
  const int Bw = GetSystemMetrics(Tool ? SM_CXSMSIZE : SM_CXSIZE) - 2;
  const int Bh = GetSystemMetrics(Tool ? SM_CYSMSIZE : SM_CYSIZE) - 4;
  // Centres the button vertically. For example, a caption height of 18 and Bh = 14 give Top =
  // Cap.Top + 2.
  const int Top = Cap.Top + (Cap.Height() - Bh) / 2;
  int Right = Cap.Right - 2;
  R.Close = {Right - Bw, Top, Right, Top + Bh};
  Right = R.Close.Left - 2;
  if (!Tool && (W->Style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
    R.Max = {Right - Bw, Top, Right, Top + Bh};
    R.Min = {R.Max.Left - Bw, Top, R.Max.Left, Top + Bh};
  }
  if (!Tool && !(W->ExStyle & WS_EX_DLGMODALFRAME)) {
    const int Icon = GetSystemMetrics(SM_CXSMICON);
    R.Icon = Bounds(Cap.Left + 2, Cap.Top + (Cap.Height() - Icon) / 2, Icon, Icon);
  }
  return R;
}

// Caches one font per size (normal and small) in a static that nothing here resets. Each font is
// created on first use from the system's non-client metrics and kept for the rest of the process.
HFONT CaptionFont(bool Small) {
  static HFONT Fonts[2] = {};
  HFONT& F = Fonts[Small ? 1 : 0];
  if (!F) {
    NONCLIENTMETRICS M;
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof M, &M, 0);
    F = CreateFontIndirect(Small ? &M.lfSmCaptionFont : &M.lfCaptionFont);
  }
  return F;
}

// Creates and deletes a brush on every call.
void FillSolid(HDC DC, const TRect& R, COLORREF C) {
  HBRUSH B = CreateSolidBrush(C);
  FillRect(DC, &R, B);
  DeleteObject(B);
}

// True only for a memory DC whose selected bitmap is monochrome; window and screen DCs always
// count as colour.
bool IsMonochromeDC(HDC DC) {
  return GetObjectType(DC) == OBJ_MEMDC && IsMonochromeBitmap(static_cast<HBITMAP>(GetCurrentObject(DC, OBJ_BITMAP)));
}

// R (not empty) from From at its left to To at its right: column X of N gets From + (To - From) * X / N in
// each channel. The columns are drawn in a bitmap and copied in one blit, not filled through a brush each;
// a monochrome target keeps the column fills, which reduce each column's colour to black or white.
void FillGradient(HDC DC, const TRect& R, COLORREF From, COLORREF To) {
  // Worked example: a channel going from 0 to 255 across N = 4 columns gives 0, 63, 127 and 191. X
  // stays below N, so the To colour itself is never reached.
  const int N = R.Width(), Height = R.Height();
  auto Column = [&](int X) {
    auto Mix = [&](int Shift) {
      int A = int((From >> Shift) & 0xFF), B = int((To >> Shift) & 0xFF);
      return COLORREF(A + (B - A) * X / N) << Shift;
    };
    return Mix(0) | Mix(8) | Mix(16);
  };
  if (IsMonochromeDC(DC)) {
    for (int X = 0; X < N; ++X) FillSolid(DC, {R.Left + X, R.Top, R.Left + X + 1, R.Bottom}, Column(X));
    return;
  }
  // NoFill is used because every pixel is written below.
  auto Pixels = std::make_unique<TSurface>(N, Height, TSurface::NoFill);
  DWORD* First = Pixels->Row(0);
  for (int X = 0; X < N; ++X) First[X] = ColorToPixel(Column(X));
  // The gradient varies only horizontally, so the first row is computed once and copied into every
  // other row.
  for (int Y = 1; Y < Height; ++Y) std::copy(First, First + N, Pixels->Row(Y));
  HBITMAP Bitmap = CreateBitmapFromSurface(std::move(Pixels));
  HDC Mem = CreateCompatibleDC(DC);
  HGDIOBJ Old = SelectObject(Mem, Bitmap);
  BitBlt(DC, R.Left, R.Top, N, Height, Mem, 0, 0, SRCCOPY);
  SelectObject(Mem, Old);
  DeleteDC(Mem);
  DeleteObject(Bitmap);
}

void DrawCaption(TWnd* W, HDC DC, bool Active) {
  TRect Cap = CaptionRect(W);
  // A window without a caption draws nothing here, not even the separator.
  if (IsRectEmpty(&Cap)) return;
  const COLORREF From = GetSysColor(Active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
  const COLORREF To = GetSysColor(Active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION);
  BOOL Gradient = FALSE;
  // Gradient stays FALSE if the query fails. Equal end colours also take the solid path, which
  // avoids building a bitmap.
  SystemParametersInfo(SPI_GETGRADIENTCAPTIONS, 0, &Gradient, 0);
  if (!Gradient || From == To)
    FillSolid(DC, Cap, From);
  else
    FillGradient(DC, Cap, From, To);
  // The row CaptionRect excludes is filled here as the separator below the caption.
  FillSolid(DC, {Cap.Left, Cap.Bottom, Cap.Right, Cap.Bottom + 1}, GetSysColor(COLOR_3DFACE));

  const TButtons Btn = CaptionButtons(W);
  if (!IsRectEmpty(&Btn.Icon))
    if (HICON Icon = CaptionIcon(W))
      DrawIconEx(DC, Btn.Icon.Left, Btn.Icon.Top, Icon, Btn.Icon.Width(), Btn.Icon.Height(), 0, nullptr, DI_NORMAL);
  TRect Text = Cap;
  // The title spans from past the icon, or the caption's left end, to 2 pixels before the leftmost
  // button. Min is tested before Close because, when present, it is the leftmost button.
  Text.Left += IsRectEmpty(&Btn.Icon) ? 2 : Btn.Icon.Right + 2;
  Text.Right = (!IsRectEmpty(&Btn.Min) ? Btn.Min.Left : !IsRectEmpty(&Btn.Close) ? Btn.Close.Left : Cap.Right) - 2;
  // Skips drawing when the title is empty or the buttons leave no room for it.
  if (!W->Text.empty() && Text.Right > Text.Left) {
    HGDIOBJ Old = SelectObject(DC, CaptionFont(IsTool(W)));
    SetBkMode(DC, TRANSPARENT);
    SetTextColor(DC, GetSysColor(Active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    DrawText(DC, W->Text.c_str(), int(W->Text.size()), &Text,
             DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
    SelectObject(DC, Old);
  }
  // The pushed look comes from W->CaptionPressed, which TrackCaptionButton sets while the pointer
  // is over the pressed button.
  auto Button = [&](TRect R, UINT Kind, int Hit, bool Enabled) {
    if (IsRectEmpty(&R)) return;
    UINT State = Kind | (W->CaptionPressed == Hit ? UINT(DFCS_PUSHED) : 0u) | (Enabled ? 0u : UINT(DFCS_INACTIVE));
    DrawFrameControl(DC, &R, DFC_CAPTION, State);
  };
  // Close is disabled by the class style CS_NOCLOSE. Max and Min are disabled when their own style
  // bit is missing, even though CaptionButtons laid them out.
  Button(Btn.Close, DFCS_CAPTIONCLOSE, HTCLOSE, !(W->Class->Style & CS_NOCLOSE));
  // A maximized window shows the restore glyph on Max, and a minimized one shows it on Min.
  Button(Btn.Max, (W->Style & WS_MAXIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX, HTMAXBUTTON,
         W->Style & WS_MAXIMIZEBOX);
  Button(Btn.Min, (W->Style & WS_MINIMIZE) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN, HTMINBUTTON,
         W->Style & WS_MINIMIZEBOX);
}

}  // namespace

// Prefers small icons, and the window's own icon over the class icon. It returns the first handle
// that CursorInfo recognises, or nullptr, in which case DrawCaption leaves the icon slot blank but
// keeps its space.
HICON CaptionIcon(const TWnd* W) {
  for (HICON I : {W->IconSmall, W->Class->IconSm, W->IconBig, W->Class->Icon})
    if (I && CursorInfo(I)) return I;
  return nullptr;
}

// Collects the distinct recognised icons with big ones first. A stable sort by width, largest
// first, keeps that preference order among icons of equal width.
std::vector<HICON> WindowIcons(const TWnd* W) {
  std::vector<HICON> List;
  for (HICON I : {W->IconBig, W->Class->Icon, W->IconSmall, W->Class->IconSm})
    if (I && CursorInfo(I) && std::find(List.begin(), List.end(), I) == List.end()) List.push_back(I);
  std::stable_sort(List.begin(), List.end(), [](HICON A, HICON B) { return CursorInfo(A)->Width > CursorInfo(B)->Width; });
  return List;
}

namespace {

// Repaints the frame synchronously through a window DC, bypassing update regions, so
// pressed-button feedback appears while a modal loop owns the thread. Windows hidden along their
// parent chain are skipped.
void RedrawNow(TWnd* W) {
  if (!IsVisibleChain(W)) return;
  HDC DC = GetWindowDC(W->Handle);
  DrawFrame(W, DC, W->Active);
  ReleaseDC(W->Handle, DC);
}

// Covers client mouse, non-client mouse and keyboard messages. The modal loops below consume or
// drop these instead of dispatching them, so no other window receives input during a drag.
bool IsInputMessage(UINT M) {
  return (M >= WM_MOUSEFIRST && M <= WM_MOUSELAST) || (M >= WM_NCMOUSEMOVE && M <= WM_NCMBUTTONDBLCLK) ||
         (M >= WM_KEYFIRST && M <= WM_KEYLAST);
}

// Pushes a description onto the server's IdleContexts for its scope and pops it on every exit,
// including each break out of a loop.
struct TLoopContext {
  explicit TLoopContext(std::string What) { Srv().IdleContexts.push_back(std::move(What)); }
  ~TLoopContext() { Srv().IdleContexts.pop_back(); }
};

// Every mouse move recomputes R from Orig and the total offset from Start rather than stepping
// from the previous position, so the track-size clamps always apply to the original size. The loop
// ends on button release, Enter (keep), Escape (restore Orig), loss of capture, window death or a
// failed LoopGetMessage.
void SizeMoveLoop(TWnd* Win, int Hit, TPoint Start) {
  const HWND Wnd = Win->Handle;
  // The reference keeps the record reachable while handlers run; W->Dead is checked after each
  // Send because any handler may destroy the window.
  TWndRef W = FindRef(Wnd);
  if (!W) return;
  const bool Move = Hit == HTCAPTION;
  Send(W.get(), WM_ENTERSIZEMOVE, 0, 0);
  if (W->Dead) return;
  SetCaptureWnd(Wnd);
  const TRect Orig = W->Rect;
  MINMAXINFO Info;
  // The track limits are fetched once, before the loop, so changes a handler makes mid-drag are
  // not seen.
  GetMinMax(W.get(), &Info);
  bool Cancel = false;
  {
    TLoopContext Ctx(Move ? "moving a window" : "sizing a window");
    MSG M;
    for (;;) {
      if (!LoopGetMessage(&M, "The move and size loop")) break;
      if (W->Dead || Srv().Capture != Wnd) break;
      if (M.message == WM_LBUTTONUP) break;
      if (M.message == WM_KEYDOWN && (M.wParam == VK_ESCAPE || M.wParam == VK_RETURN)) {
        Cancel = M.wParam == VK_ESCAPE;
        break;
      }
      if (M.message == WM_MOUSEMOVE) {
        const int Dx = M.pt.X - Start.X, Dy = M.pt.Y - Start.Y;
        TRect R = Orig;
        if (Move) {
          OffsetRect(&R, Dx, Dy);
          Send(W.get(), WM_MOVING, 0, reinterpret_cast<LPARAM>(&R));
        } else {
          const bool Left = Hit == HTLEFT || Hit == HTTOPLEFT || Hit == HTBOTTOMLEFT;
          const bool Right = Hit == HTRIGHT || Hit == HTTOPRIGHT || Hit == HTBOTTOMRIGHT || Hit == HTGROWBOX;
          const bool Top = Hit == HTTOP || Hit == HTTOPLEFT || Hit == HTTOPRIGHT;
          const bool Bottom = Hit == HTBOTTOM || Hit == HTBOTTOMLEFT || Hit == HTBOTTOMRIGHT || Hit == HTGROWBOX;
          // The upper bound is raised to Min when Max < Min so that std::clamp's precondition
          // holds; the minimum wins.
          auto Clamp = [](int Size, int Min, int Max) { return std::clamp(Size, Min, std::max(Min, Max)); };
          // The right edge stays fixed while the left moves. Dragging left by 30 (Dx = -30) from a
          // width of 300 gives a width of 330 and R.Left = R.Right - 330.
          if (Left) R.Left = R.Right - Clamp(Orig.Width() - Dx, Info.ptMinTrackSize.X, Info.ptMaxTrackSize.X);
          if (Right) R.Right = R.Left + Clamp(Orig.Width() + Dx, Info.ptMinTrackSize.X, Info.ptMaxTrackSize.X);
          if (Top) R.Top = R.Bottom - Clamp(Orig.Height() - Dy, Info.ptMinTrackSize.Y, Info.ptMaxTrackSize.Y);
          if (Bottom) R.Bottom = R.Top + Clamp(Orig.Height() + Dy, Info.ptMinTrackSize.Y, Info.ptMaxTrackSize.Y);
          // HTLEFT to HTBOTTOMRIGHT run in the same order as WMSZ_LEFT to WMSZ_BOTTOMRIGHT, so the
          // offset maps them; for example HTTOP maps to WMSZ_TOP. HTGROWBOX lies outside that
          // range and is mapped explicitly.
          const WPARAM Edge = Hit == HTGROWBOX ? WMSZ_BOTTOMRIGHT : WPARAM(Hit - HTLEFT + WMSZ_LEFT);
          // The handler may edit R in place, and the edited rectangle is what gets applied.
          Send(W.get(), WM_SIZING, Edge, reinterpret_cast<LPARAM>(&R));
        }
        if (W->Dead) break;
        SetWindowPosImpl(W.get(), nullptr, R.Left, R.Top, R.Width(), R.Height(),
                         SWP_NOZORDER | SWP_NOACTIVATE | (Move ? SWP_NOSIZE : 0));
        continue;
      }
      // Non-input messages are still dispatched, so painting and timers keep running during the
      // drag.
      if (!IsInputMessage(M.message)) {
        TranslateMessage(&M);
        DispatchMessage(&M);
      }
    }
  }
  if (W->Dead) return;
  // Escape puts the window back at its rectangle from before the loop.
  if (Cancel) SetWindowPosImpl(W.get(), nullptr, Orig.Left, Orig.Top, Orig.Width(), Orig.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
  // Capture is released only if this window still holds it.
  if (Srv().Capture == Wnd) SetCaptureWnd(nullptr);
  if (!W->Dead) Send(W.get(), WM_EXITSIZEMOVE, 0, 0);
}

void TrackCaptionButton(TWnd* Win, int Hit) {
  const HWND Wnd = Win->Handle;
  TWndRef W = FindRef(Wnd);
  // The button is drawn pressed before capture begins, so the press shows at once.
  W->CaptionPressed = Hit;
  RedrawNow(W.get());
  SetCaptureWnd(Wnd);
  bool Over = true;
  TPoint Last{};
  {
    TLoopContext Ctx("pressing a caption button");
    MSG M;
    for (;;) {
      // A failed message fetch, loss of capture or window death all clear Over, so no command is
      // sent.
      if (!LoopGetMessage(&M, "The caption button loop")) {
        Over = false;
        break;
      }
      if (W->Dead || Srv().Capture != Wnd) {
        Over = false;
        break;
      }
      if (M.message == WM_MOUSEMOVE || M.message == WM_LBUTTONUP) {
        Last = M.pt;
        // The button stays pressed only while a fresh hit test still returns the same button; the
        // frame is redrawn only when that state flips.
        const bool Now = DefaultNcHitTest(W.get(), M.pt) == Hit;
        if (Now != Over) {
          Over = Now;
          W->CaptionPressed = Over ? Hit : 0;
          RedrawNow(W.get());
        }
        if (M.message == WM_LBUTTONUP) break;
        continue;
      }
      if (!IsInputMessage(M.message)) {
        TranslateMessage(&M);
        DispatchMessage(&M);
      }
    }
  }
  if (W->Dead) return;
  if (Srv().Capture == Wnd) SetCaptureWnd(nullptr);
  W->CaptionPressed = 0;
  RedrawNow(W.get());
  if (!Over) return;
  // Close maps to SC_CLOSE and Min to SC_MINIMIZE (SC_RESTORE when minimized). Max maps to
  // SC_RESTORE when maximized and SC_MAXIMIZE otherwise. Last, the release point, travels in
  // lParam.
  WPARAM Cmd = Hit == HTCLOSE ? SC_CLOSE : Hit == HTMINBUTTON ? SC_MINIMIZE : (W->Style & WS_MAXIMIZE) ? SC_RESTORE : SC_MAXIMIZE;
  if (Hit == HTMINBUTTON && (W->Style & WS_MINIMIZE)) Cmd = SC_RESTORE;
  Send(W.get(), WM_SYSCOMMAND, Cmd, PointToLParam(Last));
}

// Below the caption's left end; the choice comes back to the window as a system command.
void OpenSystemMenu(TWnd* W) {
  if (!(W->Style & WS_SYSMENU) || !SystemMenuHandler().Track) return;
  const HWND Wnd = W->Handle;
  const TRect WR = WindowScreenRect(W);
  const TRect Cap = CaptionRect(W);
  // Anchors the menu at the row below the separator (Cap.Bottom + 1), or below the top border when
  // there is no caption. Window-relative offsets are added to the window's screen origin.
  const int Below = HasCaption(W) ? Cap.Bottom + 1 : BorderWidth(W);
  const UINT Cmd = SystemMenuHandler().Track(Wnd, {WR.Left + Cap.Left, WR.Top + Below});
  // IsWindow is rechecked because the window may be destroyed while the menu is tracking.
  if (Cmd && IsWindow(Wnd)) SendTo(Wnd, WM_SYSCOMMAND, Cmd, 0);
}

}  // namespace

// Returns one process-wide handler. SetSystemMenuHandler copies into it, and an empty Track means
// there is no system menu.
TSystemMenuHandler& SystemMenuHandler() {
  static TSystemMenuHandler Handler;
  return Handler;
}

// R enters as the window rectangle and leaves as the client rectangle. A minimized window gets an
// empty client at the top-left. Otherwise, for example, a 200x150 window with B = 4, a 19-pixel
// caption and a 17-pixel vertical bar gives a client of 200 - 8 - 17 = 175 by 150 - 8 - 19 = 123.
void DefaultNcCalcSize(TWnd* W, TRect* R) {
  if (W->Style & WS_MINIMIZE) {
    R->Right = R->Left;
    R->Bottom = R->Top;
    return;
  }
  const int B = BorderWidth(W);
  InflateRect(R, -B, -B);
  R->Top += CaptionHeight(W);
  const int E = ClientEdge(W);
  InflateRect(R, -E, -E);
  const int Vs = GetSystemMetrics(SM_CXVSCROLL), Hs = GetSystemMetrics(SM_CYHSCROLL);
  // A scroll bar is reserved only when the remaining space can hold it; the final max calls keep
  // both dimensions from going negative.
  if ((W->Style & WS_VSCROLL) && R->Right - R->Left >= Vs) {
    if (W->ExStyle & WS_EX_LEFTSCROLLBAR)
      R->Left += Vs;
    else
      R->Right -= Vs;
  }
  if ((W->Style & WS_HSCROLL) && R->Bottom - R->Top >= Hs) R->Bottom -= Hs;
  R->Right = std::max(R->Right, R->Left);
  R->Bottom = std::max(R->Bottom, R->Top);
}

// Tests in a fixed order: outside, client, border band, caption with separator, scroll bars, grow
// box, and finally plain border. With B = 4 and SM_CXSIZE = 18, the corner zones reach 22 pixels
// along each edge, so the point (2, 10) is HTTOPLEFT.
int DefaultNcHitTest(TWnd* W, TPoint Screen) {
  const TRect WR = WindowScreenRect(W);
  if (!PtInRect(&WR, Screen)) return HTNOWHERE;
  const TRect CR = ClientScreenRect(W);
  if (PtInRect(&CR, Screen)) return HTCLIENT;
  const TPoint P{Screen.X - WR.Left, Screen.Y - WR.Top};
  const int Width = WR.Width(), Height = WR.Height();
  const int B = BorderWidth(W);
  if (B > 0 && (P.X < B || P.Y < B || P.X >= Width - B || P.Y >= Height - B)) {
    // Non-sizable, maximized and minimized windows report HTBORDER so the border cannot start a
    // resize.
    if (!(W->Style & WS_THICKFRAME) || (W->Style & (WS_MAXIMIZE | WS_MINIMIZE))) return HTBORDER;
    const int Corner = GetSystemMetrics(SM_CXSIZE) + B;
    const bool Left = P.X < Corner, Right = P.X >= Width - Corner;
    const bool Top = P.Y < Corner, Bottom = P.Y >= Height - Corner;
    if (P.X < B) return Top ? HTTOPLEFT : Bottom ? HTBOTTOMLEFT : HTLEFT;
    if (P.X >= Width - B) return Top ? HTTOPRIGHT : Bottom ? HTBOTTOMRIGHT : HTRIGHT;
    if (P.Y < B) return Left ? HTTOPLEFT : Right ? HTTOPRIGHT : HTTOP;
    return Left ? HTBOTTOMLEFT : Right ? HTBOTTOMRIGHT : HTBOTTOM;
  }
  TRect Cap = CaptionRect(W);
  // The separator row counts as caption, so pressing it starts a move.
  Cap.Bottom += 1;
  if (PtInRect(&Cap, P)) {
    const TButtons Btn = CaptionButtons(W);
    if (PtInRect(&Btn.Close, P)) return HTCLOSE;
    if (PtInRect(&Btn.Max, P)) return HTMAXBUTTON;
    if (PtInRect(&Btn.Min, P)) return HTMINBUTTON;
    if (PtInRect(&Btn.Icon, P)) return HTSYSMENU;
    return HTCAPTION;
  }
  TRect V = ScrollBarRect(W, SB_VERT), H = ScrollBarRect(W, SB_HORZ);
  if (PtInRect(&V, P)) return HTVSCROLL;
  if (PtInRect(&H, P)) return HTHSCROLL;
  // The grow box is the square where the two bars' extents cross, present only when both bars
  // exist.
  if (!IsRectEmpty(&V) && !IsRectEmpty(&H)) {
    TRect Box{V.Left, H.Top, V.Right, H.Bottom};
    if (PtInRect(&Box, P)) return HTGROWBOX;
  }
  return HTBORDER;
}

// Draws in window coordinates. A raised edge takes 2 pixels (BF_ADJUST shrinks R), and each of the
// remaining B - 2 rings is framed one pixel at a time. The ring colour is the border colour for
// sizable windows and the face colour otherwise.
void DrawFrame(TWnd* W, HDC DC, bool Active) {
  const int Width = W->Rect.Width(), Height = W->Rect.Height();
  TRect R{0, 0, Width, Height};
  const int B = BorderWidth(W);
  if ((W->Style & WS_THICKFRAME) || (W->Style & WS_DLGFRAME) || (W->ExStyle & WS_EX_DLGMODALFRAME)) {
    DrawEdge(DC, &R, EDGE_RAISED, BF_RECT | BF_ADJUST);
    const COLORREF Fill =
        GetSysColor((W->Style & WS_THICKFRAME) ? (Active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER) : COLOR_3DFACE);
    for (int I = 2; I < B; ++I) {
      HBRUSH Brush = CreateSolidBrush(Fill);
      FrameRect(DC, &R, Brush);
      DeleteObject(Brush);
      InflateRect(&R, -1, -1);
    }
  } else if (W->Style & WS_BORDER) {
    FrameRect(DC, &R, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&R, -1, -1);
  }
  DrawCaption(W, DC, Active);
  const int E = ClientEdge(W);
  if (E) {
    // The edge is drawn around the client plus both scroll bars, because DefaultNcCalcSize removes
    // the edge before removing the scroll bars.
    TRect C = W->Client;
    TRect V = ScrollBarRect(W, SB_VERT), H = ScrollBarRect(W, SB_HORZ);
    if (!IsRectEmpty(&V)) UnionRect(&C, &C, &V);
    if (!IsRectEmpty(&H)) UnionRect(&C, &C, &H);
    InflateRect(&C, E, E);
    DrawEdge(DC, &C, (W->ExStyle & WS_EX_CLIENTEDGE) ? EDGE_SUNKEN : BDR_SUNKENOUTER, BF_RECT);
  }
  DrawScrollBars(W, DC);
}

// Fills in defaults, then lets the window change them through WM_GETMINMAXINFO. The maximized size
// exceeds the work area by the border on each side: a 1024x768 area at (0, 0) with B = 4 gives
// 1032x776 at (-4, -4). Child windows use their parent's client area instead.
void GetMinMax(TWnd* W, MINMAXINFO* Info) {
  auto& S = Srv();
  const int B = BorderWidth(W);
  TRect Work = W->Parent ? TRect{0, 0, W->Parent->Client.Width(), W->Parent->Client.Height()} : S.WorkArea;
  Info->ptReserved = {0, 0};
  Info->ptMaxSize = {Work.Width() + 2 * B, Work.Height() + 2 * B};
  Info->ptMaxPosition = {Work.Left - B, Work.Top - B};
  Info->ptMinTrackSize = {GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
  Info->ptMaxTrackSize = {GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
  Send(W, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(Info));
}

// Turns a non-client press into a system command or a tracking loop. A maximized window cannot be
// moved, and sizing needs a sizing frame with the window neither maximized nor minimized.
void NcLButtonDown(TWnd* W, int Hit, TPoint Screen) {
  const bool Sizable = (W->Style & WS_THICKFRAME) && !(W->Style & (WS_MAXIMIZE | WS_MINIMIZE));
  switch (Hit) {
    case HTCAPTION:
      if (!(W->Style & WS_MAXIMIZE)) Send(W, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, PointToLParam(Screen));
      break;
    case HTLEFT:
    case HTRIGHT:
    case HTTOP:
    case HTTOPLEFT:
    case HTTOPRIGHT:
    case HTBOTTOM:
    case HTBOTTOMLEFT:
    case HTBOTTOMRIGHT:
      // The WMSZ edge code rides in the low bits of SC_SIZE, and DefSysCommand recovers it with
      // Cmd & 0x0F.
      if (Sizable) Send(W, WM_SYSCOMMAND, SC_SIZE + WPARAM(Hit - HTLEFT + WMSZ_LEFT), PointToLParam(Screen));
      break;
    case HTGROWBOX:
      if (Sizable) Send(W, WM_SYSCOMMAND, SC_SIZE + WMSZ_BOTTOMRIGHT, PointToLParam(Screen));
      break;
    case HTCLOSE:
    case HTMINBUTTON:
    case HTMAXBUTTON: TrackCaptionButton(W, Hit); break;
    case HTSYSMENU: Send(W, WM_SYSCOMMAND, SC_MOUSEMENU | HTSYSMENU, PointToLParam(Screen)); break;
    case HTVSCROLL: TrackScrollBar(W, SB_VERT, Screen); break;
    case HTHSCROLL: TrackScrollBar(W, SB_HORZ, Screen); break;
    default: break;
  }
}

// Dispatches on the command with its low four bits masked off. Those bits carry the sizing edge:
// SC_SIZE + WMSZ_BOTTOMRIGHT gives edge 8, which maps back to HTBOTTOMRIGHT. SC_KEYMENU opens the
// menu only for the space key, and a zero lParam means the server's cursor position is used.
LRESULT DefSysCommand(TWnd* W, WPARAM Cmd, LPARAM LParam) {
  const HWND Wnd = W->Handle;
  switch (Cmd & 0xFFF0) {
    case SC_CLOSE:
      if (!(W->Class->Style & CS_NOCLOSE)) SendTo(Wnd, WM_CLOSE, 0, 0);
      break;
    case SC_MINIMIZE: ShowWindow(Wnd, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(Wnd, SW_MAXIMIZE); break;
    case SC_RESTORE: ShowWindow(Wnd, SW_RESTORE); break;
    case SC_KEYMENU:
      if (LParam == ' ') OpenSystemMenu(W);
      break;
    case SC_MOUSEMENU: OpenSystemMenu(W); break;
    case SC_MOVE: {
      TPoint P = LParam ? LParamToPoint(LParam) : Srv().CursorPos;
      SizeMoveLoop(W, HTCAPTION, P);
      break;
    }
    case SC_SIZE: {
      const int Edge = int(Cmd & 0x0F);
      if (Edge < int(WMSZ_LEFT) || Edge > int(WMSZ_BOTTOMRIGHT)) break;
      TPoint P = LParam ? LParamToPoint(LParam) : Srv().CursorPos;
      SizeMoveLoop(W, Edge - int(WMSZ_LEFT) + HTLEFT, P);
      break;
    }
    default: break;
  }
  return 0;
}

}  // namespace zv::win

// Copies the given handler into the process-wide one.
void SetSystemMenuHandler(const TSystemMenuHandler& Handler) { zv::win::SystemMenuHandler() = Handler; }
