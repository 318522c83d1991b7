// The "MDICLIENT" window class: the area of a frame window that holds its MDI children. It keeps which
// child is active, activates, maximizes, restores and destroys children on request, and moves the
// maximized state along when another child becomes active. No tiling, window list or menus of its own.

#include "platform/win/Windows.h"

namespace {

constexpr const char* ActiveProp = "zvMDIActive";

bool IsClientChild(HWND Client, HWND Wnd) { return Wnd && IsWindow(Wnd) && GetParent(Wnd) == Client; }

HWND ActiveChild(HWND Client) {
  HWND A = reinterpret_cast<HWND>(GetProp(Client, ActiveProp));
  return IsClientChild(Client, A) ? A : nullptr;
}

// The first child in z-order other than Except, preferring one that is not minimized.
HWND NextChild(HWND Client, HWND Except) {
  HWND Minimized = nullptr;
  for (HWND W = GetWindow(Client, GW_CHILD); W; W = GetWindow(W, GW_HWNDNEXT)) {
    if (W == Except || !IsWindowVisible(W)) continue;
    if (!IsIconic(W)) return W;
    if (!Minimized) Minimized = W;
  }
  return Minimized;
}

// The activation messages in the order Win32 sends them: the new child hears WM_CHILDACTIVATE, then the
// old one is deactivated and the new one activated, each with WM_NCACTIVATE and WM_MDIACTIVATE
// (WParam the child losing activation, LParam the one gaining it).
void ActivateChild(HWND Client, HWND New) {
  HWND Old = ActiveChild(Client);
  if (Old == New) return;
  const bool WasMaximized = Old && New && IsZoomed(Old);
  SetProp(Client, ActiveProp, New);
  if (WasMaximized) ShowWindow(Old, SW_RESTORE);
  if (New) {
    if (WasMaximized)
      ShowWindow(New, SW_MAXIMIZE);
    else
      SetWindowPos(New, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SendMessage(New, WM_CHILDACTIVATE, 0, 0);
  }
  const WPARAM W = reinterpret_cast<WPARAM>(Old);
  const LPARAM L = reinterpret_cast<LPARAM>(New);
  if (IsWindow(Old)) {
    SendMessage(Old, WM_NCACTIVATE, FALSE, 0);
    SendMessage(Old, WM_MDIACTIVATE, W, L);
  }
  if (New && IsWindow(New)) {
    SendMessage(New, WM_NCACTIVATE, TRUE, 0);
    SendMessage(New, WM_MDIACTIVATE, W, L);
    // The keyboard follows the active child while the frame has it.
    HWND Frame = GetParent(Client);
    if (Frame && GetActiveWindow() == Frame && IsWindow(New)) SetFocus(New);
  }
}

// Maximizing or restoring counts as activating the child again, as Win32 tells a sized child.
void ChangeState(HWND Client, HWND Child, int Show) {
  if (!IsClientChild(Client, Child)) return;
  ShowWindow(Child, Show);
  if (ActiveChild(Client) != Child)
    ActivateChild(Client, Child);
  else if (IsWindow(Child))
    SendMessage(Child, WM_CHILDACTIVATE, 0, 0);
}

LRESULT MDIClientProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_MDIGETACTIVE: {
      HWND A = ActiveChild(Wnd);
      if (LParam) *reinterpret_cast<BOOL*>(LParam) = A && IsZoomed(A) ? TRUE : FALSE;
      return reinterpret_cast<LRESULT>(A);
    }
    case WM_MDIACTIVATE: {
      HWND Child = reinterpret_cast<HWND>(WParam);
      if (IsClientChild(Wnd, Child)) ActivateChild(Wnd, Child);
      return 0;
    }
    case WM_MDIMAXIMIZE: ChangeState(Wnd, reinterpret_cast<HWND>(WParam), SW_MAXIMIZE); return 0;
    case WM_MDIRESTORE: ChangeState(Wnd, reinterpret_cast<HWND>(WParam), SW_RESTORE); return 0;
    case WM_MDIDESTROY: {
      HWND Child = reinterpret_cast<HWND>(WParam);
      if (!IsClientChild(Wnd, Child)) return 0;
      // The next child is active before the closing one hears WM_DESTROY.
      if (ActiveChild(Wnd) == Child) ActivateChild(Wnd, NextChild(Wnd, Child));
      DestroyWindow(Child);
      return 0;
    }
    case WM_DESTROY: RemoveProp(Wnd, ActiveProp); break;
    case WM_ERASEBKGND: {
      TRect R{};
      GetClientRect(Wnd, &R);
      FillRect(reinterpret_cast<HDC>(WParam), &R, GetSysColorBrush(COLOR_APPWORKSPACE));
      return 1;
    }
    default: break;
  }
  return DefWindowProc(Wnd, Msg, WParam, LParam);
}

}  // namespace

ATOM RegisterMDIClientClass() {
  static ATOM Atom = [] {
    WNDCLASS WC;
    WC.style = 0;
    WC.lpfnWndProc = MDIClientProc;
    WC.hCursor = LoadCursor(nullptr, IDC_ARROW);
    WC.lpszClassName = "MDICLIENT";
    return RegisterClass(&WC);
  }();
  return Atom;
}
