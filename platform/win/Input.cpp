// Raw input: injection, device state, routing to windows (hit testing, capture, focus, double clicks),
// and what happens when a thread takes an input message (hooks, mouse activation, WM_SETCURSOR,
// mouse-leave tracking). Key state and mouse position queries.

#include <algorithm>
#include <cstdlib>

#include "platform/win/server/Backend.h"
#include "platform/win/server/Server.h"

namespace zv::win {

namespace {

bool IsMouseKind(TInputKind K) {
  return K == TInputKind::Move || K == TInputKind::Down || K == TInputKind::Up || K == TInputKind::Wheel;
}

// Bit 0x80 is the down state and bit 0 the toggle, which flips only on an up-to-down change, so
// repeated downs leave it alone: Caps Lock goes 0x00, press 0x81, repeat 0x81, release 0x01.
void SetDown(BYTE* Keys, UINT Vk, bool Down) {
  if (Down) {
    if (!(Keys[Vk] & 0x80)) Keys[Vk] ^= 1;  // the toggle bit flips on each press
    Keys[Vk] |= 0x80;
  } else {
    Keys[Vk] &= BYTE(~0x80);
  }
}

// The generic modifier keys follow their left and right variants.
void SetKey(BYTE* Keys, UINT Vk, bool Down) {
  // Masking keeps the index inside the 256-byte table. For example, with both shifts down,
  // releasing VK_LSHIFT leaves VK_SHIFT down because VK_RSHIFT still is; releasing VK_SHIFT itself
  // releases both sides.
  SetDown(Keys, Vk & 0xFF, Down);
  auto Generic = [&](UINT G, UINT L, UINT R) {
    if (Vk == L || Vk == R) SetDown(Keys, G, (Keys[L] & 0x80) || (Keys[R] & 0x80));
    if (Vk == G && !Down) {
      Keys[L] &= BYTE(~0x80);
      Keys[R] &= BYTE(~0x80);
    }
  };
  Generic(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
  Generic(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
  Generic(VK_MENU, VK_LMENU, VK_RMENU);
}

// A key that changed elsewhere: its toggle (Caps Lock's) was not pressed here.
void SetKeyUnseen(BYTE* Keys, UINT Vk, bool Down) {
  // The toggle bit is saved and put back, so only the down bit follows the outside change.
  const BYTE Toggle = Keys[Vk & 0xFF] & 1;
  SetKey(Keys, Vk, Down);
  Keys[Vk & 0xFF] = BYTE((Keys[Vk & 0xFF] & ~1) | Toggle);
}

// Uses the generic Shift and Control entries, which SetKey keeps in step with their left and right
// keys.
WPARAM MkFlags(const BYTE* Keys) {
  WPARAM Mk = 0;
  if (Keys[VK_LBUTTON] & 0x80) Mk |= MK_LBUTTON;
  if (Keys[VK_RBUTTON] & 0x80) Mk |= MK_RBUTTON;
  if (Keys[VK_MBUTTON] & 0x80) Mk |= MK_MBUTTON;
  if (Keys[VK_SHIFT] & 0x80) Mk |= MK_SHIFT;
  if (Keys[VK_CONTROL] & 0x80) Mk |= MK_CONTROL;
  return Mk;
}

// Relies on down, up and double-click messages being consecutive in both the client and non-client
// ranges: a right-button up is WM_RBUTTONDOWN + 1. Any button other than right or middle gives the
// left button's messages.
UINT ButtonMessage(UINT Button, int Action /* 0 down, 1 up, 2 double */, bool NonClient) {
  UINT Base = Button == VK_RBUTTON ? WM_RBUTTONDOWN : Button == VK_MBUTTON ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
  if (NonClient) Base = Base - WM_LBUTTONDOWN + WM_NCLBUTTONDOWN;
  return Base + UINT(Action);
}

bool IsButtonDown(UINT Msg) {
  return Msg == WM_LBUTTONDOWN || Msg == WM_RBUTTONDOWN || Msg == WM_MBUTTONDOWN || Msg == WM_LBUTTONDBLCLK ||
         Msg == WM_RBUTTONDBLCLK || Msg == WM_MBUTTONDBLCLK || Msg == WM_NCLBUTTONDOWN || Msg == WM_NCRBUTTONDOWN ||
         Msg == WM_NCMBUTTONDOWN || Msg == WM_NCLBUTTONDBLCLK || Msg == WM_NCRBUTTONDBLCLK ||
         Msg == WM_NCMBUTTONDBLCLK;
}

bool IsMouseMessage(UINT Msg) {
  return (Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST) || (Msg >= WM_NCMOUSEMOVE && Msg <= WM_NCMBUTTONDBLCLK);
}

// The window region, if any, is tested in coordinates relative to the window's top-left corner.
bool ContainsScreen(TWnd* W, TPoint P) {
  TRect R = WindowScreenRect(W);
  if (!PtInRect(&R, P)) return false;
  return !W->WindowRgn || W->WindowRgn->Contains(P.X - R.Left, P.Y - R.Top);
}

// Children are tried only when the point is in W's client area, in W->Children order, and the
// first that answers wins; W itself is asked only when no child claimed the point. Handles are
// copied and looked up again because WM_NCHITTEST handlers may destroy windows. HTTRANSPARENT
// returns nullptr so the caller tries the next window.
HWND HitTestChildren(TWnd* W, TPoint P, int* Hit) {
  TRect C = ClientScreenRect(W);
  if (PtInRect(&C, P)) {
    std::vector<HWND> Kids;
    for (TWnd* K : W->Children) Kids.push_back(K->Handle);
    for (HWND H : Kids) {
      TWnd* K = Find(H);
      if (!K || !(K->Style & WS_VISIBLE) || (K->Style & WS_DISABLED) || !ContainsScreen(K, P)) continue;
      if (HWND R = HitTestChildren(K, P, Hit)) return R;
    }
  }
  if (!Find(W->Handle)) return nullptr;
  HWND Handle = W->Handle;
  int H = int(Send(W, WM_NCHITTEST, 0, PointToLParam(P)));
  if (!Find(Handle) || H == HTTRANSPARENT) return nullptr;
  *Hit = H;
  return Handle;
}

// Tracking is one-shot: leaving the tracked window, or crossing between its client and non-client
// area against the tracked kind, posts the leave message and ends tracking. MouseWnd is recorded
// either way.
void MouseLeaveCheck(HWND Under, bool InClient) {
  auto& S = Srv();
  if (S.Tracked) {
    bool Inside = Under == S.Tracked && InClient != S.TrackNonClient;
    if (!Inside) {
      HWND T = S.Tracked;
      bool Nc = S.TrackNonClient;
      S.Tracked = nullptr;
      PostTo(Find(T), Nc ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
    }
  }
  S.MouseWnd = Under;
}

// Events are found again by sequence number because handlers run during routing may insert into or
// remove from S.Input, so pointers into it do not last.
TInputEvent* BySeq(std::uint64_t Seq) {
  for (auto& E : Srv().Input)
    if (E.Seq == Seq) return &E;
  return nullptr;
}

}  // namespace

// Top-level windows are tried in TopLevels order. A disabled one answers HTERROR with its own
// handle, and neither it nor its children are asked; no hit gives HTNOWHERE and nullptr.
HWND HitTestScreen(TPoint P, int* Hit) {
  std::vector<HWND> Tops;
  for (TWnd* T : Srv().TopLevels) Tops.push_back(T->Handle);
  for (HWND H : Tops) {
    TWnd* T = Find(H);
    if (!T || !(T->Style & WS_VISIBLE) || !ContainsScreen(T, P)) continue;
    if (T->Style & WS_DISABLED) {
      *Hit = HTERROR;
      return H;
    }
    if (HWND R = HitTestChildren(T, P, Hit)) return R;
  }
  *Hit = HTNOWHERE;
  return nullptr;
}

// Geometry only, with no messages sent and so no HTTRANSPARENT: descends through the first
// visible, enabled child containing the point while the point is in the client area. Used where
// sending messages is unwanted, as for mouse-leave checks.
HWND WindowAtPoint(TPoint P, bool* InClient) {
  *InClient = false;
  for (TWnd* T : Srv().TopLevels) {
    if (!(T->Style & WS_VISIBLE) || !ContainsScreen(T, P)) continue;
    TWnd* W = T;
    for (;;) {
      TRect C = ClientScreenRect(W);
      if (!PtInRect(&C, P)) break;
      TWnd* Next = nullptr;
      for (TWnd* K : W->Children)
        if ((K->Style & WS_VISIBLE) && !(K->Style & WS_DISABLED) && ContainsScreen(K, P)) {
          Next = K;
          break;
        }
      if (!Next) break;
      W = Next;
    }
    TRect C = ClientScreenRect(W);
    *InClient = PtInRect(&C, P);
    return W->Handle;
  }
  return nullptr;
}

// Two moves scripted at the same time give one WM_MOUSEMOVE at the later position. The merged move
// is promoted again so that the cursor position follows it.
void InjectInput(TInputEvent Ev) {
  auto& S = Srv();
  if (Ev.Kind == TInputKind::Move && !S.Input.empty()) {
    TInputEvent& Last = S.Input.back();
    // Moves that nobody took yet merge into the latest position.
    if (Last.Kind == TInputKind::Move && !Last.Routed && !Last.Routing &&
        (Last.Time == Ev.Time || Ev.Time <= NowMs())) {
      Last.Pt = Ev.Pt;
      Last.Time = Ev.Time;
      Last.Promoted = false;  // the device state follows the new position
      PromoteDueInput();
      return;
    }
  }
  // Only events that are not merged take a sequence number.
  Ev.Seq = ++S.InputSeq;
  // Keeps time order: a pending key repeat may lie ahead of what is scripted now.
  auto Pos = S.Input.end();
  while (Pos != S.Input.begin() && std::prev(Pos)->Repeat && std::prev(Pos)->Time > Ev.Time) --Pos;
  S.Input.insert(Pos, Ev);
  PromoteDueInput();
}

// Applies device state (AsyncKeys, CursorPos) once for each event that is due, in queue order, and
// stops at the first future one, so the queue must stay time-ordered. GetAsyncKeyState and
// GetCursorPos see this state before any thread takes the message.
void PromoteDueInput() {
  auto& S = Srv();
  const std::int64_t Now = NowMs();
  for (std::size_t I = 0; I < S.Input.size(); ++I) {
    TInputEvent& Ev = S.Input[I];
    if (Ev.Time > Now) break;
    if (Ev.Promoted) continue;
    Ev.Promoted = true;
    switch (Ev.Kind) {
      case TInputKind::Move:
      case TInputKind::Wheel: break;
      case TInputKind::Down: SetKey(S.AsyncKeys, Ev.Button, true); break;
      case TInputKind::Up: SetKey(S.AsyncKeys, Ev.Button, false); break;
      case TInputKind::KeyDown:
        // Read before the press, so a second KeyDown without a release sets the previous-state bit
        // in the message.
        Ev.PrevDown = S.AsyncKeys[Ev.Vk & 0xFF] & 0x80;
        SetKey(S.AsyncKeys, Ev.Vk, true);
        break;
      case TInputKind::KeyUp:
        Ev.PrevDown = true;
        Ev.Alt = S.AsyncKeys[VK_MENU] & 0x80;  // before the release: Alt's own release is a system key
        SetKey(S.AsyncKeys, Ev.Vk, false);
        break;
      case TInputKind::KeyState: SetKeyUnseen(S.AsyncKeys, Ev.Vk, Ev.Down); break;
      case TInputKind::Char:
      case TInputKind::CancelMode: break;
    }
    if (IsMouseKind(Ev.Kind)) {
      TPoint P = Ev.Pt;
      // The clip rectangle is exclusive on the right and bottom: with a clip of {0,0,100,100}, a
      // move to (150,20) lands at (99,20).
      if (S.ClipCursor) {
        P.X = std::clamp(P.X, S.ClipCursor->Left, S.ClipCursor->Right - 1);
        P.Y = std::clamp(P.Y, S.ClipCursor->Top, S.ClipCursor->Bottom - 1);
      }
      Ev.Pt = P;
      S.CursorPos = P;
    }
    // Taken after this event's own change, so a Shift press already carries MK_SHIFT. The loop
    // indexes S.Input afresh on each pass because KeyRepeatAfter may insert into it.
    Ev.Mk = MkFlags(S.AsyncKeys);
    if (Ev.Kind != TInputKind::KeyUp) Ev.Alt = S.AsyncKeys[VK_MENU] & 0x80;
    Ev.Ctrl = S.AsyncKeys[VK_CONTROL] & 0x80;
    if (Ev.Kind == TInputKind::KeyDown || Ev.Kind == TInputKind::KeyUp) KeyRepeatAfter(I);  // may change S.Input
  }
}

// Promotes first so the comparison is against current device state; a key that already matches
// injects nothing. The KeyState event, when routed, updates the thread's keys without sending any
// message.
void KeyStateReported(UINT Vk, bool Down) {
  auto& S = Srv();
  PromoteDueInput();
  if (bool(S.AsyncKeys[Vk & 0xFF] & 0x80) == Down) return;
  TInputEvent Ev;
  Ev.Kind = TInputKind::KeyState;
  Ev.Time = NowMs();
  Ev.Pt = S.CursorPos;
  Ev.Vk = Vk & 0xFF;
  Ev.Down = Down;
  InjectInput(Ev);
}

// Only the front is checked, which relies on time order; NextScriptedInput answers -1 for an empty
// queue.
bool HasDueInput() {
  auto& S = Srv();
  return !S.Input.empty() && S.Input.front().Time <= NowMs();
}

std::int64_t NextScriptedInput() {
  auto& S = Srv();
  return S.Input.empty() ? -1 : S.Input.front().Time;
}

// False when the target window is gone, as well as when it belongs to another thread.
bool InputMatches(const TInputEvent& Ev) {
  TWnd* W = Find(Ev.Cooked.hwnd);
  return W && W->Queue->Thread == std::this_thread::get_id();
}

// Works on a copy because WM_NCHITTEST and the double-click metrics run code that may change
// S.Input. Routing stops new moves from merging into the event meanwhile, and the result is
// written back through BySeq. True only when the message has a target.
bool RouteInput(TInputEvent& Original) {
  auto& S = Srv();
  if (Original.Kind == TInputKind::CancelMode) {
    // Done with before the message goes out: its handler may retrieve input again.
    Original.Routed = true;
    Original.Dropped = true;
    if (TWndRef Active = FindRef(S.Active)) Send(Active.get(), WM_CANCELMODE, 0, 0);
    return false;
  }
  if (Original.Kind == TInputKind::KeyState) {
    Original.Routed = true;
    Original.Dropped = true;
    SetKeyUnseen(S.Keys, Original.Vk, Original.Down);
    return false;
  }
  const std::uint64_t Seq = Original.Seq;
  Original.Routing = true;
  TInputEvent Ev = Original;
  MSG M;
  M.time = DWORD(Ev.Time);
  M.pt = Ev.Pt;
  int Hit = HTCLIENT;
  bool Drop = false;

  if (IsMouseKind(Ev.Kind)) {
    HWND Target = nullptr;
    if (Ev.Kind == TInputKind::Wheel) {
      // The wheel goes to the focus, or else the active window, not to the window under the
      // pointer.
      Target = Find(S.Focus) ? S.Focus : Find(S.Active) ? S.Active : nullptr;
      M.message = WM_MOUSEWHEEL;
      M.wParam = MAKEWPARAM(WORD(Ev.Mk), WORD(SHORT(Ev.Delta)));
      M.lParam = PointToLParam(Ev.Pt);
    } else {
      if (Find(S.Capture)) {
        Target = S.Capture;
      } else {
        Target = HitTestScreen(Ev.Pt, &Hit);
      }
      // While a window has the mouse captured, Hit stays HTCLIENT, so every mouse message goes to
      // it as a client message.
      const bool NonClient = Hit != HTCLIENT && !Find(S.Capture);
      if (Ev.Kind == TInputKind::Move) {
        M.message = NonClient ? WM_NCMOUSEMOVE : WM_MOUSEMOVE;
      } else if (Ev.Kind == TInputKind::Up) {
        M.message = ButtonMessage(Ev.Button, 1, NonClient);
      } else {
        // A down becomes a double click only for the same window, button, area and (non-client)
        // hit code, within DoubleClickTime, and within half the SM_CXDOUBLECLK/SM_CYDOUBLECLK box.
        // With SM_CXDOUBLECLK 4, Cx is 2, so a click 3 pixels away starts over. A double click
        // clears LastClick, so a third click counts as a first one.
        int Action = 0;
        TWnd* TW = Find(Target);
        if (TW && Hit != HTERROR) {
          const bool Eligible = NonClient || (TW->Class->Style & CS_DBLCLKS);
          TClick& Last = S.LastClick;
          const int Cx = GetSystemMetrics(SM_CXDOUBLECLK) / 2, Cy = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
          if (Eligible && Last.Wnd == Target && Last.Button == Ev.Button && Last.NonClient == NonClient &&
              (!NonClient || Last.Hit == Hit) && Ev.Time - Last.Time <= std::int64_t(S.DoubleClickTime) &&
              std::abs(Ev.Pt.X - Last.Pt.X) <= Cx && std::abs(Ev.Pt.Y - Last.Pt.Y) <= Cy) {
            Action = 2;
            Last = TClick{};
          } else {
            Last = TClick{Target, Ev.Button, Ev.Time, Ev.Pt, Hit, NonClient};
          }
        }
        M.message = ButtonMessage(Ev.Button, Action, NonClient);
      }
      // Non-client: wParam is the hit code and lParam is screen coordinates. Client: lParam is
      // relative to the target's client origin, so origin (100,50) and pointer (130,70) give
      // (30,20), and under capture it can be negative.
      if (NonClient) {
        M.wParam = WPARAM(INT_PTR(Hit));
        M.lParam = PointToLParam(Ev.Pt);
      } else if (TWnd* TW = Find(Target)) {
        TPoint O = ClientOriginScreen(TW);
        M.wParam = Ev.Mk;
        M.lParam = PointToLParam({Ev.Pt.X - O.X, Ev.Pt.Y - O.Y});
      }
    }
    M.hwnd = Target;
    Drop = !Target;
  } else {
    // With no focus, keys go to the active window as system keys.
    HWND Target = Find(S.Focus) ? S.Focus : nullptr;
    const bool NoFocus = !Target;
    if (NoFocus) Target = Find(S.Active) ? S.Active : nullptr;
    M.hwnd = Target;
    Drop = !Target;
    if (Ev.Kind == TInputKind::Char) {
      M.message = WM_CHAR;
      M.wParam = Ev.Char;
      M.lParam = 1;
    } else {
      const bool Up = Ev.Kind == TInputKind::KeyUp;
      const UINT Vk = Ev.Vk & 0xFF;
      // Ctrl with Alt (AltGr) gives ordinary key messages; Alt alone, F10 or no focus gives system
      // ones.
      const bool System = (Ev.Alt && !Ev.Ctrl) || Vk == VK_F10 || NoFocus;
      M.message = Up ? (System ? WM_SYSKEYUP : WM_KEYUP) : (System ? WM_SYSKEYDOWN : WM_KEYDOWN);
      M.wParam = Vk;
      bool Extended = false;
      // The event's own scan code wins; otherwise it is looked up from Vk, which also reports
      // whether the key is extended.
      UINT Scan = Ev.Scan ? Ev.Scan : ScanCodeOf(Vk, &Extended);
      Extended = Extended || Ev.Extended;
      // Repeat count 1 in the low word, scan code in bits 16-23, extended bit 24, Alt context bit
      // 29, previous state bit 30, transition bit 31: a first press with scan code 0x1E gives
      // 0x001E0001, and its release gives 0xC01E0001.
      DWORD L = 1 | ((Scan & 0xFF) << 16);
      if (Extended) L |= 1u << 24;
      if (Ev.Alt && !Ev.Ctrl) L |= 1u << 29;
      if (Ev.PrevDown) L |= 1u << 30;
      if (Up) L |= 1u << 31;
      M.lParam = LPARAM(L);
    }
  }

  // An event removed while routing yields no message.
  TInputEvent* Back = BySeq(Seq);
  if (!Back) return false;
  Back->Routing = false;
  Back->Routed = true;
  Back->Dropped = Drop;
  Back->Cooked = M;
  Back->Hit = Hit;
  return !Drop;
}

// The thread's key state (GetKeyState) changes only when a key message is taken, while AsyncKeys
// changes when input falls due.
void UpdateKeyState(UINT Msg, WPARAM WParam) {
  auto& S = Srv();
  switch (Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: SetKey(S.Keys, UINT(WParam), true); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: SetKey(S.Keys, UINT(WParam), false); break;
    default: break;
  }
}

// Runs on the thread that takes the message, and false drops it. Key state is updated before the
// keyboard hook runs, so a swallowed key still counts as pressed or released.
bool TakeInput(MSG& Msg, const TInputEvent& Ev) {
  auto& S = Srv();
  TQueue& Q = MyQueue();
  Q.LastExtra = 0;
  if (!IsMouseMessage(Msg.message)) {
    UpdateKeyState(Msg.message, Msg.wParam);
    if (Msg.message != WM_CHAR && HasHooks(WH_KEYBOARD) &&
        CallHooks(WH_KEYBOARD, HC_ACTION, Msg.wParam, Msg.lParam))
      return false;
    return Find(Msg.hwnd) != nullptr;
  }

  // The thread's view of the buttons follows the messages it takes.
  const std::pair<UINT, WPARAM> Buttons[] = {{VK_LBUTTON, MK_LBUTTON}, {VK_RBUTTON, MK_RBUTTON}, {VK_MBUTTON, MK_MBUTTON}};
  // The thread's button state is brought into line with the event's snapshot of the buttons.
  for (auto [B, Flag] : Buttons) {
    const bool Down = Ev.Mk & Flag;
    if (bool(S.Keys[B] & 0x80) != Down) SetKey(S.Keys, B, Down);
  }
  if (HasHooks(WH_MOUSE)) {
    MOUSEHOOKSTRUCT H{Msg.pt, Msg.hwnd, UINT(Ev.Hit), 0};
    if (CallHooks(WH_MOUSE, HC_ACTION, Msg.message, reinterpret_cast<LPARAM>(&H))) return false;
  }
  TWndRef W = FindRef(Msg.hwnd);
  if (!W) return false;
  const bool Captured = Find(S.Capture) != nullptr;

  if (Msg.message == WM_MOUSEMOVE || Msg.message == WM_NCMOUSEMOVE) {
    bool InClient = false;
    // Under capture the message goes to the capture window, so the window really under the pointer
    // is found by geometry for leave tracking.
    HWND Under = Captured ? WindowAtPoint(Msg.pt, &InClient) : Msg.hwnd;
    if (!Captured) InClient = Ev.Hit == HTCLIENT;
    MouseLeaveCheck(Under, InClient);
  }
  if (Msg.message == WM_MOUSEWHEEL) return true;

  bool Eat = false;
  // Click activation happens only without capture, on an enabled window, when its top-level window
  // is not already active and lacks WS_EX_NOACTIVATE. The answer decides whether to activate and
  // whether to eat the click, and Dead is checked after each send because handlers may destroy the
  // window.
  if (IsButtonDown(Msg.message) && !Captured && Ev.Hit != HTERROR) {
    TWnd* Top = TopLevelOf(W.get());
    if (S.Active != Top->Handle && !(Top->ExStyle & WS_EX_NOACTIVATE)) {
      LRESULT R = Send(W.get(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(Top->Handle),
                       MAKELPARAM(WORD(SHORT(Ev.Hit)), WORD(Msg.message)));
      if (W->Dead) return false;
      if (R != MA_NOACTIVATE && R != MA_NOACTIVATEANDEAT) {
        if (TWnd* T = Find(Top->Handle)) ActivateWindow(T, WA_CLICKACTIVE, true);
      }
      Eat = R == MA_ACTIVATEANDEAT || R == MA_NOACTIVATEANDEAT;
      if (W->Dead) return false;
    }
  }
  if (!Captured) {
    // WM_SETCURSOR names the mouse message by its client-area identity.
    UINT Mouse = Msg.message;
    // Maps by offset, so WM_NCLBUTTONDOWN becomes WM_LBUTTONDOWN.
    if (Mouse >= WM_NCMOUSEMOVE && Mouse <= WM_NCMBUTTONDBLCLK) Mouse = Mouse - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
    Send(W.get(), WM_SETCURSOR, reinterpret_cast<WPARAM>(W->Handle), MAKELPARAM(WORD(SHORT(Ev.Hit)), WORD(Mouse)));
    if (W->Dead) return false;
  }
  // A click on a disabled window brings forward the enabled popup it owns (a modal dialog).
  if (IsButtonDown(Msg.message) && Ev.Hit == HTERROR && !Captured) {
    TWnd* Top = TopLevelOf(W.get());
    if (TWnd* Popup = ActivationTarget(Top); Popup && Popup != Top && S.Active != Popup->Handle)
      ActivateWindow(Popup, WA_ACTIVE, true);
  }
  // Clicks and moves over a disabled window never reach it.
  if (Eat || Ev.Hit == HTERROR) return false;
  return true;
}

// Clears every server-wide reference to the handle so later routing cannot target it. Releasing
// capture also ends the backend's grab, and routed input that has not been taken is marked
// dropped.
void OnWindowGone(TWnd* W) {
  auto& S = Srv();
  HWND H = W->Handle;
  if (S.Focus == H) S.Focus = nullptr;
  if (S.Capture == H) {
    S.Capture = nullptr;
    if (auto* B = Backend()) B->Grab(false);
  }
  if (S.Active == H) S.Active = nullptr;
  if (S.MouseWnd == H) S.MouseWnd = nullptr;
  if (S.Tracked == H) S.Tracked = nullptr;
  if (S.LastClick.Wnd == H) S.LastClick = TClick{};
  for (auto& Ev : S.Input)
    if (Ev.Routed && Ev.Cooked.hwnd == H) Ev.Dropped = true;
}

}  // namespace zv::win

using namespace zv::win;

// The down bit becomes 0x8000 and the toggle the low bit: 0x81 gives 0x8001.
SHORT GetKeyState(int VirtKey) {
  TServerLock L;
  BYTE K = Srv().Keys[VirtKey & 0xFF];
  return SHORT(((K & 0x80) ? 0x8000 : 0) | (K & 1));
}

// Promotes due input first and reports no toggle bit.
SHORT GetAsyncKeyState(int VirtKey) {
  TServerLock L;
  PromoteDueInput();
  BYTE K = Srv().AsyncKeys[VirtKey & 0xFF];
  return SHORT((K & 0x80) ? 0x8000 : 0);
}

BOOL GetKeyboardState(BYTE* State) {
  if (!State) return FALSE;
  TServerLock L;
  std::copy(Srv().Keys, Srv().Keys + 256, State);
  return TRUE;
}

// Replaces only the thread's view; AsyncKeys keeps its state.
BOOL SetKeyboardState(const BYTE* State) {
  if (!State) return FALSE;
  TServerLock L;
  std::copy(State, State + 256, Srv().Keys);
  return TRUE;
}

UINT GetDoubleClickTime() {
  TServerLock L;
  return Srv().DoubleClickTime;
}

BOOL SetDoubleClickTime(UINT Interval) {
  TServerLock L;
  // An interval of 0 restores 500.
  Srv().DoubleClickTime = Interval ? Interval : 500;
  return TRUE;
}

BOOL SwapMouseButton(BOOL Swap) {
  TServerLock L;
  BOOL Old = Srv().SwapButtons;
  Srv().SwapButtons = Swap;
  return Old;
}

BOOL GetCursorPos(TPoint* Point) {
  if (!Point) return FALSE;
  TServerLock L;
  PromoteDueInput();
  *Point = Srv().CursorPos;
  return TRUE;
}

// Clamped to the screen and injected as a move at the current time, so it merges with pending
// moves and takes effect at once through PromoteDueInput.
BOOL SetCursorPos(int X, int Y) {
  TServerLock L;
  auto& S = Srv();
  TInputEvent Ev;
  Ev.Kind = TInputKind::Move;
  Ev.Pt = {std::clamp(X, 0, S.ScreenWidth - 1), std::clamp(Y, 0, S.ScreenHeight - 1)};
  Ev.Time = NowMs();
  S.ScriptCursor = Ev.Pt;
  InjectInput(Ev);
  if (auto* B = Backend()) B->SetCursorPos(Ev.Pt);
  return TRUE;
}

// The clip applies when input is promoted, so the current position is not moved here.
BOOL ClipCursor(const TRect* Rect) {
  TServerLock L;
  if (Rect)
    Srv().ClipCursor = *Rect;
  else
    Srv().ClipCursor.reset();
  return TRUE;
}

BOOL GetClipCursor(TRect* Rect) {
  if (!Rect) return FALSE;
  TServerLock L;
  auto& S = Srv();
  *Rect = S.ClipCursor ? *S.ClipCursor : TRect{0, 0, S.ScreenWidth, S.ScreenHeight};
  return TRUE;
}

// Only one window is tracked at a time, and a new request replaces the old one without a leave
// message. When the pointer is already outside the window, or in the other area, the leave message
// is posted at once and nothing is tracked. Cancelling matches only the same window and area.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* Event) {
  TServerLock L;
  auto& S = Srv();
  if (!Event || !S.TrackingAvailable) return FALSE;
  if (Event->dwFlags & TME_QUERY) {
    Event->hwndTrack = S.Tracked;
    Event->dwFlags = S.Tracked ? (TME_LEAVE | (S.TrackNonClient ? TME_NONCLIENT : 0)) : 0;
    Event->dwHoverTime = 0;
    return TRUE;
  }
  const bool NonClient = Event->dwFlags & TME_NONCLIENT;
  if (Event->dwFlags & TME_CANCEL) {
    if ((Event->dwFlags & TME_LEAVE) && S.Tracked == Event->hwndTrack && S.TrackNonClient == NonClient)
      S.Tracked = nullptr;
    return TRUE;
  }
  TWnd* W = Find(Event->hwndTrack);
  if (!W) return FALSE;
  if (Event->dwFlags & TME_LEAVE) {
    bool InClient = false;
    HWND Under = WindowAtPoint(S.CursorPos, &InClient);
    if (Under != W->Handle || InClient == NonClient) {
      PostTo(W, NonClient ? WM_NCMOUSELEAVE : WM_MOUSELEAVE, 0, 0);
    } else {
      S.Tracked = W->Handle;
      S.TrackNonClient = NonClient;
    }
  }
  return TRUE;
}
