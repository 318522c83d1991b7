// Capture, keyboard focus and activation of top-level windows.

#include <algorithm>

#include "platform/win/server/Backend.h"
#include "platform/win/server/Server.h"

namespace zv::win {

namespace {

bool OwnedBy(TWnd* W, TWnd* Owner) {
  for (TWnd* O = W->Owner; O; O = O->Owner)
    if (O == Owner) return true;
  return false;
}

// A popup shown without activation that the active window owns takes the keyboard without being
// activated; its owner keeps the active state.
bool TakesFocusUnactivated(TWnd* Top) {
  TWnd* Active = Find(Srv().Active);
  return Active && (Top->Style & WS_POPUP) && Top->ShownNoActivate && OwnedBy(Top, Active);
}

void SendActivateApp(bool Active) {
  std::vector<HWND> List;
  for (TWnd* T : Srv().TopLevels)
    if (T->Queue->Thread == std::this_thread::get_id()) List.push_back(T->Handle);
  for (HWND H : List) SendTo(H, WM_ACTIVATEAPP, Active ? TRUE : FALSE, 0);
}

void Deactivate(HWND Old, HWND New) {
  TWnd* O = Find(Old);
  if (!O) return;
  Send(O, WM_NCACTIVATE, FALSE, 0);
  if (TWnd* O2 = Find(Old)) Send(O2, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (O2->Style & WS_MINIMIZE) ? 1 : 0),
                                 reinterpret_cast<LPARAM>(New));
}

}  // namespace

void SetCaptureWnd(HWND Wnd) {
  auto& S = Srv();
  HWND Old = Find(S.Capture) ? S.Capture : nullptr;
  if (Old == Wnd) return;
  S.Capture = Wnd;
  if (auto* B = Backend()) B->Grab(Wnd != nullptr);
  if (Old) SendTo(Old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(Wnd));
}

void SetFocusWnd(HWND Wnd) {
  auto& S = Srv();
  HWND Old = Find(S.Focus) ? S.Focus : nullptr;
  if (Old == Wnd) return;
  S.Focus = Wnd;
  if (Old) SendTo(Old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(Wnd), 0);
  if (S.Focus != Wnd) return;  // moved again while the old window lost it
  if (Wnd) SendTo(Wnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(Old), 0);
}

void ActivateWindow(TWnd* Top, WORD How, bool BringToTop) {
  auto& S = Srv();
  if (!Top || Top->Dead) return;
  Top = TopLevelOf(Top);
  const HWND New = Top->Handle;
  const HWND Old = Find(S.Active) ? S.Active : nullptr;
  if (Old == New) return;
  if (BringToTop) {
    SetWindowPosImpl(Top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (!Find(New) || S.Active == New) return;
  }
  const bool AppWasActive = S.AppActive;
  S.Active = New;
  Top->ShownNoActivate = false;
  if (auto* B = Backend()) B->Activated(New);
  for (TWnd* O = Top->Owner; O; O = O->Owner) O->LastActivePopup = New;
  Deactivate(Old, New);
  if (!AppWasActive) {
    S.AppActive = true;
    SendActivateApp(true);
  }
  if (S.Active != New) return;
  TWnd* T = Find(New);
  if (!T) return;
  Send(T, WM_NCACTIVATE, TRUE, 0);
  if ((T = Find(New))) Send(T, WM_ACTIVATE, MAKEWPARAM(How, (T->Style & WS_MINIMIZE) ? 1 : 0), reinterpret_cast<LPARAM>(Old));
  if (S.Active != New) return;
  // The keyboard stays inside the active window (or a popup it owns that took it unactivated).
  if (TWnd* F = Find(S.Focus)) {
    TWnd* FT = TopLevelOf(F);
    if (FT->Handle != New && !(FT->ShownNoActivate && OwnedBy(FT, Find(New)))) SetFocusWnd(nullptr);
  }
}

TWnd* ActivationTarget(TWnd* Top) {
  if (!Top || Top->Dead) return nullptr;
  Top = TopLevelOf(Top);
  if (!(Top->Style & WS_DISABLED)) return Top;
  auto Takes = [Top](TWnd* T) {
    return T && T != Top && !T->Dead && !T->Parent && OwnedBy(T, Top) && (T->Style & WS_VISIBLE) &&
           !(T->Style & WS_DISABLED);
  };
  // The popup active last stands for a whole chain of dialogs above Top; else one that Top owns directly.
  if (TWnd* Last = Find(Top->LastActivePopup); Takes(Last)) return Last;
  for (TWnd* T : Srv().TopLevels)
    if (T->Owner == Top && Takes(T)) return T;
  return nullptr;
}

void ActivateOther(TWnd* Leaving) {
  auto& S = Srv();
  TWnd* Next = nullptr;
  auto Candidate = [&](TWnd* T) {
    return T && T != Leaving && !T->Dead && (T->Style & WS_VISIBLE) && !(T->Style & WS_DISABLED) &&
           !(T->Style & WS_MINIMIZE) && !(T->ExStyle & WS_EX_NOACTIVATE) &&
           T->Queue->Thread == std::this_thread::get_id() && !OwnedBy(T, Leaving);
  };
  if (Leaving && Candidate(Leaving->Owner)) Next = Leaving->Owner;
  if (!Next)
    for (TWnd* T : S.TopLevels)
      if (Candidate(T)) {
        Next = T;
        break;
      }
  if (Next) {
    ActivateWindow(Next, WA_ACTIVE, false);
    return;
  }
  // Nothing of ours is left to activate: the application loses activation.
  const HWND Old = Find(S.Active) ? S.Active : nullptr;
  S.Active = nullptr;
  if (TWnd* F = Find(S.Focus); F && Leaving && TopLevelOf(F) == Leaving) SetFocusWnd(nullptr);
  Deactivate(Old, nullptr);
  if (S.AppActive && !S.Active) {
    S.AppActive = false;
    SendActivateApp(false);
  }
}

void DeactivateApp() {
  auto& S = Srv();
  const HWND Old = Find(S.Active) ? S.Active : nullptr;
  if (!Old && !S.AppActive) return;
  S.Active = nullptr;
  if (Find(S.Focus)) SetFocusWnd(nullptr);
  Deactivate(Old, nullptr);
  if (S.AppActive && !S.Active) {
    S.AppActive = false;
    SendActivateApp(false);
  }
}

}  // namespace zv::win

using namespace zv::win;

HWND SetCapture(HWND Wnd) {
  TServerLock L;
  HWND Old = Find(Srv().Capture) ? Srv().Capture : nullptr;
  if (Wnd && !Find(Wnd)) return Old;
  SetCaptureWnd(Wnd);
  return Old;
}

BOOL ReleaseCapture() {
  TServerLock L;
  SetCaptureWnd(nullptr);
  return TRUE;
}

HWND GetCapture() {
  TServerLock L;
  return Find(Srv().Capture) ? Srv().Capture : nullptr;
}

HWND SetFocus(HWND Wnd) {
  TServerLock L;
  auto& S = Srv();
  HWND Old = Find(S.Focus) ? S.Focus : nullptr;
  if (!Wnd) {
    SetFocusWnd(nullptr);
    return Old;
  }
  TWnd* W = Find(Wnd);
  if (!W) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  for (TWnd* A = W->Parent; A; A = A->Parent)
    if (A->Style & WS_DISABLED) return nullptr;
  TWnd* Top = TopLevelOf(W);
  if (Top->Handle != S.Active && !TakesFocusUnactivated(Top)) {
    if (Top->Style & WS_DISABLED) return nullptr;
    ActivateWindow(Top, WA_ACTIVE, true);
    if (!Find(Wnd) || S.Active != Top->Handle) return Old;
  }
  SetFocusWnd(Wnd);
  return Old;
}

HWND GetFocus() {
  TServerLock L;
  return Find(Srv().Focus) ? Srv().Focus : nullptr;
}

HWND SetActiveWindow(HWND Wnd) {
  TServerLock L;
  auto& S = Srv();
  HWND Old = Find(S.Active) ? S.Active : nullptr;
  TWnd* W = Find(Wnd);
  if (!W) {
    if (!Wnd && Old) ActivateOther(Find(Old));
    return Old;
  }
  W = TopLevelOf(W);
  if (W->Style & WS_DISABLED) return nullptr;
  ActivateWindow(W, WA_ACTIVE, true);
  return Old;
}

HWND GetActiveWindow() {
  TServerLock L;
  return Find(Srv().Active) ? Srv().Active : nullptr;
}

BOOL SetForegroundWindow(HWND Wnd) {
  TServerLock L;
  if (!Find(Wnd)) return FALSE;
  SetActiveWindow(Wnd);
  return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }
