// The default window procedure.

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/win/server/Backend.h"
#include "platform/win/server/Server.h"

namespace zv::win {

namespace {

HCURSOR CursorForHit(TWnd* W, int Hit) {
  switch (Hit) {
    case HTCLIENT: return W->Class->Cursor;
    case HTLEFT:
    case HTRIGHT: return StandardCursor(32644);
    case HTTOP:
    case HTBOTTOM: return StandardCursor(32645);
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return StandardCursor(32642);
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return StandardCursor(32643);
    default: return StandardCursor(32512);
  }
}

// WM_PRINT's PRF_CHILDREN: the shown children, bottom of the z-order first, each at its place in the
// client area and clipped to its rectangle.
void PrintChildren(TWnd* W, HDC DC, LPARAM Flags) {
  std::vector<HWND> Shown;
  for (auto It = W->Children.rbegin(); It != W->Children.rend(); ++It)
    if ((*It)->Style & WS_VISIBLE) Shown.push_back((*It)->Handle);
  const TPoint Client = (Flags & PRF_NONCLIENT) ? TPoint{W->Client.Left, W->Client.Top} : TPoint{};
  for (HWND Child : Shown) {
    TWnd* C = Find(Child);
    if (!C) continue;
    const TRect R = C->Rect;
    int Saved = SaveDC(DC);
    OffsetViewportOrgEx(DC, Client.X + R.Left, Client.Y + R.Top, nullptr);
    IntersectClipRect(DC, 0, 0, R.Width(), R.Height());
    SendTo(Child, WM_PRINT, WPARAM(DC), Flags);
    RestoreDC(DC, Saved);
  }
}

LRESULT SetCursorDefault(TWnd* W, WPARAM WParam, LPARAM LParam) {
  if (W->Parent) {
    if (SendTo(W->Parent->Handle, WM_SETCURSOR, WParam, LParam)) return TRUE;
    if (!Find(W->Handle)) return TRUE;
  }
  if (reinterpret_cast<HWND>(WParam) != W->Handle) return FALSE;  // asked on behalf of a child
  const int Hit = SHORT(LOWORD(DWORD_PTR(LParam)));
  const UINT Msg = HIWORD(DWORD_PTR(LParam));
  if (Hit == HTERROR) {
    if (Msg == WM_LBUTTONDOWN || Msg == WM_RBUTTONDOWN || Msg == WM_MBUTTONDOWN) MessageBeep(0);
    SetCursor(StandardCursor(32512));
    return FALSE;
  }
  HCURSOR C = CursorForHit(W, Hit);
  if (!C) return FALSE;
  SetCursor(C);
  return TRUE;
}

LRESULT CtlColor(UINT Msg, WPARAM WParam) {
  HDC DC = reinterpret_cast<HDC>(WParam);
  const bool Window = Msg == WM_CTLCOLOREDIT || Msg == WM_CTLCOLORLISTBOX;
  SetTextColor(DC, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(DC, GetSysColor(Window ? COLOR_WINDOW : COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(Window ? COLOR_WINDOW : COLOR_BTNFACE));
}

void ClampToTrackSize(TWnd* W, WINDOWPOS* Pos) {
  if (!Pos || (Pos->flags & SWP_NOSIZE) || (W->Style & (WS_MINIMIZE | WS_MAXIMIZE))) return;
  if (!(W->Style & WS_THICKFRAME) && (W->Style & (WS_POPUP | WS_CHILD))) return;
  MINMAXINFO Info;
  GetMinMax(W, &Info);
  Pos->cx = std::clamp(Pos->cx, Info.ptMinTrackSize.X, std::max(Info.ptMinTrackSize.X, Info.ptMaxTrackSize.X));
  Pos->cy = std::clamp(Pos->cy, Info.ptMinTrackSize.Y, std::max(Info.ptMinTrackSize.Y, Info.ptMaxTrackSize.Y));
}

// F1 asks for help on the window that has the keyboard; the request climbs to whoever answers it.
void HelpKey(TWnd* W) {
  HELPINFO Info;
  Info.iContextType = HELPINFO_WINDOW;
  Info.hItemHandle = W->Handle;
  Info.MousePos = Srv().CursorPos;
  SendTo(W->Handle, WM_HELP, 0, reinterpret_cast<LPARAM>(&Info));
}

LRESULT PassHelpOn(TWnd* W, LPARAM LParam) {
  TWnd* Next = W->Parent ? W->Parent : (W->Style & WS_POPUP) ? W->Owner : nullptr;
  return Next ? SendTo(Next->Handle, WM_HELP, 0, LParam) : 0;
}

void ContextMenu(TWnd* W, LPARAM ScreenPos) {
  SendTo(W->Handle, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(W->Handle), ScreenPos);
}

}  // namespace

}  // namespace zv::win

using namespace zv::win;

LRESULT DefWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W) return 0;
  switch (Msg) {
    case WM_NCCREATE: {
      auto* CS = reinterpret_cast<CREATESTRUCT*>(LParam);
      if (CS && CS->lpszName && !IS_INTRESOURCE(CS->lpszName)) W->Text = CS->lpszName;
      return TRUE;
    }
    case WM_NCCALCSIZE:
      if (WParam)
        DefaultNcCalcSize(W, &reinterpret_cast<NCCALCSIZE_PARAMS*>(LParam)->rgrc[0]);
      else if (LParam)
        DefaultNcCalcSize(W, reinterpret_cast<TRect*>(LParam));
      return 0;
    case WM_NCHITTEST: return DefaultNcHitTest(W, LParamToPoint(LParam));
    case WM_NCPAINT: {
      if (!IsVisibleChain(W)) return 0;
      HDC DC = GetWindowDC(Wnd);
      if (TWnd* W2 = Find(Wnd)) DrawFrame(W2, DC, W2->Active);
      ReleaseDC(Wnd, DC);
      return 0;
    }
    case WM_NCACTIVATE: {
      // Popups that keep their owner's caption active send this again and again; only a change of look repaints.
      const bool Active = WParam != 0;
      if (Active != W->Active && ((W->Style & WS_CAPTION) == WS_CAPTION) && IsVisibleChain(W)) W->NcDirty = true;
      W->Active = Active;
      return TRUE;
    }
    case WM_ERASEBKGND: {
      HBRUSH Brush = W->Class->Background;
      if (!Brush) return 0;
      TRect R{0, 0, W->Client.Width(), W->Client.Height()};
      FillRect(reinterpret_cast<HDC>(WParam), &R, Brush);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT PS;
      BeginPaint(Wnd, &PS);
      EndPaint(Wnd, &PS);
      return 0;
    }
    case WM_SETTEXT: {
      W->Text = LParam ? reinterpret_cast<const char*>(LParam) : "";
      if (!W->Parent) {
        if ((W->Style & WS_CAPTION) == WS_CAPTION) W->NcDirty = true;
        if (auto* B = Backend()) B->WindowTitle(Wnd, W->Text);
      }
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* Buffer = reinterpret_cast<char*>(LParam);
      if (!Buffer || WParam == 0) return 0;
      std::size_t N = std::min<std::size_t>(W->Text.size(), WParam - 1);
      std::memcpy(Buffer, W->Text.data(), N);
      Buffer[N] = 0;
      return LRESULT(N);
    }
    case WM_GETTEXTLENGTH: return LRESULT(W->Text.size());
    case WM_CLOSE: DestroyWindow(Wnd); return 0;
    case WM_SYSCOMMAND: return DefSysCommand(W, WParam, LParam);
    case WM_WINDOWMANAGERCOMMAND: return SendTo(Wnd, WM_SYSCOMMAND, WParam, LParam);
    case WM_NCLBUTTONDOWN: NcLButtonDown(W, int(INT_PTR(WParam)), LParamToPoint(LParam)); return 0;
    case WM_NCLBUTTONDBLCLK:
      if (WParam == HTCAPTION && (W->Style & WS_MAXIMIZEBOX))
        SendTo(Wnd, WM_SYSCOMMAND, (W->Style & (WS_MAXIMIZE | WS_MINIMIZE)) ? SC_RESTORE : SC_MAXIMIZE, LParam);
      else if (WParam == HTSYSMENU)
        SendTo(Wnd, WM_SYSCOMMAND, SC_CLOSE, LParam);
      else if (WParam == HTVSCROLL || WParam == HTHSCROLL)
        NcLButtonDown(W, int(INT_PTR(WParam)), LParamToPoint(LParam));
      return 0;
    case WM_RBUTTONUP: {
      TPoint P = LParamToPoint(LParam);
      ClientToScreen(Wnd, &P);
      ContextMenu(W, PointToLParam(P));
      return 0;
    }
    case WM_NCRBUTTONUP: ContextMenu(W, LParam); return 0;
    case WM_KEYDOWN:
      if (WParam == VK_F1) HelpKey(W);
      return 0;
    case WM_HELP: return PassHelpOn(W, LParam);
    case WM_KEYUP:
    case WM_SYSKEYUP:
      if (WParam == VK_APPS || (WParam == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000))) ContextMenu(W, -1);
      return 0;
    case WM_SYSCHAR:
      if (WParam == ' ') SendTo(TopLevelOf(W)->Handle, WM_SYSCOMMAND, SC_KEYMENU, ' ');
      return 0;
    case WM_SYSKEYDOWN:
      if (WParam == VK_F4 && (LParam & (1 << 29))) SendTo(TopLevelOf(W)->Handle, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_CONTEXTMENU:
      if (W->Parent) return SendTo(W->Parent->Handle, WM_CONTEXTMENU, WParam, LParam);
      return 0;
    case WM_SETCURSOR: return SetCursorDefault(W, WParam, LParam);
    case WM_MOUSEACTIVATE:
      if (W->Parent) {
        LRESULT R = SendTo(W->Parent->Handle, WM_MOUSEACTIVATE, WParam, LParam);
        if (R) return R;
      }
      return MA_ACTIVATE;
    case WM_MOUSEWHEEL:
      if (W->Parent) return SendTo(W->Parent->Handle, WM_MOUSEWHEEL, WParam, LParam);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(WParam) != WA_INACTIVE && !HIWORD(WParam)) SetFocus(Wnd);
      return 0;
    case WM_WINDOWPOSCHANGING: ClampToTrackSize(W, reinterpret_cast<WINDOWPOS*>(LParam)); return 0;
    case WM_WINDOWPOSCHANGED: WindowPosChanged(W, reinterpret_cast<WINDOWPOS*>(LParam)); return 0;
    case WM_SETREDRAW:
      if (WParam) {
        if (W->RedrawOff) {
          W->RedrawOff = false;
          W->Style |= WS_VISIBLE;
          UpdateOpenDCs();
        }
      } else if (W->Style & WS_VISIBLE) {
        W->Style &= ~DWORD(WS_VISIBLE);
        W->RedrawOff = true;
        UpdateOpenDCs();
      }
      return 0;
    case WM_CANCELMODE:
      if (Srv().Capture == Wnd) SetCaptureWnd(nullptr);
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return CtlColor(Msg, WParam);
    case WM_GETICON: return reinterpret_cast<LRESULT>(WParam == ICON_BIG ? W->IconBig : W->IconSmall);
    case WM_SETICON: {
      HICON& Slot = WParam == ICON_BIG ? W->IconBig : W->IconSmall;
      HICON Old = Slot;
      Slot = reinterpret_cast<HICON>(LParam);
      if ((W->Style & WS_CAPTION) == WS_CAPTION) W->NcDirty = true;
      if (!W->Parent)
        if (auto* B = Backend()) B->WindowIconsChanged(Wnd);
      return reinterpret_cast<LRESULT>(Old);
    }
    case WM_QUERYENDSESSION:
    case WM_QUERYOPEN: return TRUE;
    case WM_PRINT: {
      HDC DC = reinterpret_cast<HDC>(WParam);
      if ((LParam & PRF_CHECKVISIBLE) && !IsVisibleChain(W)) return 0;
      if (LParam & PRF_NONCLIENT) DrawFrame(W, DC, W->Active);
      if (LParam & (PRF_ERASEBKGND | PRF_CLIENT)) {
        int Saved = SaveDC(DC);
        if (LParam & PRF_NONCLIENT) OffsetViewportOrgEx(DC, W->Client.Left, W->Client.Top, nullptr);
        if (LParam & PRF_ERASEBKGND) SendTo(Wnd, WM_ERASEBKGND, WParam, 0);
        if (LParam & PRF_CLIENT) SendTo(Wnd, WM_PRINTCLIENT, WParam, LParam);
        RestoreDC(DC, Saved);
      }
      if ((LParam & PRF_CHILDREN) && Find(Wnd)) PrintChildren(W, DC, LParam);
      return 0;
    }
    default: return 0;
  }
}
