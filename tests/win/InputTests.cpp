// Input routing: hit testing, capture, double clicks on the virtual clock, mouse activation, hooks,
// mouse-leave tracking, key state.

#include "Fixture.h"

namespace {

using Strings = std::vector<std::string>;

class Input : public WinTest {
 protected:
  HWND Main = nullptr;
  void SetUp() override {
    WinTest::SetUp();
    Main = MakeTop("main", WS_POPUP | WS_VISIBLE, Bounds(100, 100, 200, 200), 0, nullptr, DblClass);
    THeadless::ProcessMessages();
    ClearLog();
  }
  // The client messages a window got, with their client coordinates.
  std::vector<std::string> Mouse(const std::vector<UINT>& Kinds) {
    std::vector<std::string> Out;
    for (auto& E : Log())
      if (std::find(Kinds.begin(), Kinds.end(), E.Msg) != Kinds.end())
        Out.push_back(MessageName(E.Msg) + "@" + std::to_string(GET_X_LPARAM(E.LParam)) + "," +
                      std::to_string(GET_Y_LPARAM(E.LParam)));
    return Out;
  }
};

TEST_F(Input, HitTestingPassesThroughTransparentWindows) {
  HWND Under = MakeChild(Main, Bounds(10, 10, 100, 100));
  HWND Over = MakeChild(Main, Bounds(10, 10, 50, 50));
  Name(Under, "under");
  Name(Over, "over");
  Handlers()[Over] = [](HWND, UINT Msg, WPARAM, LPARAM, LRESULT& R) {
    if (Msg != WM_NCHITTEST) return false;
    R = HTTRANSPARENT;
    return true;
  };
  THeadless::Click(100 + 20, 100 + 20);
  THeadless::ProcessMessages();
  EXPECT_EQ(Seen({WM_NCHITTEST, WM_LBUTTONDOWN}),
            (Strings{"NCHITTEST:over", "NCHITTEST:under", "NCHITTEST:over", "NCHITTEST:under", "LBUTTONDOWN:under",
                     "NCHITTEST:over", "NCHITTEST:under"}));
  EXPECT_EQ(WindowFromPoint({120, 120}), Under);
  // A disabled child gives its clicks to the parent.
  EnableWindow(Under, FALSE);
  ClearLog();
  THeadless::Click(100 + 20, 100 + 20);
  THeadless::ProcessMessages();
  EXPECT_EQ(Seen({WM_LBUTTONDOWN}), (Strings{"LBUTTONDOWN:main"}));
}

TEST_F(Input, DisabledTopLevelAnswersWithErrorAndBeeps) {
  EnableWindow(Main, FALSE);
  THeadless::ClearSounds();
  THeadless::Click(150, 150);
  THeadless::ProcessMessages();
  EXPECT_EQ(Seen({WM_SETCURSOR, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_NCHITTEST}),
            (Strings{"SETCURSOR:main", "SETCURSOR:main", "SETCURSOR:main"}));
  for (auto& E : Log()) {
    if (E.Msg == WM_SETCURSOR) {
      EXPECT_EQ(SHORT(LOWORD(E.LParam)), HTERROR);
    }
  }
  EXPECT_EQ(THeadless::Sounds(), (Strings{"Beep:0"}));
  // With a modal popup it owns, the click brings the popup forward.
  HWND Other = MakeTop("other", WS_POPUP | WS_VISIBLE, Bounds(400, 400, 20, 20));
  HWND Dialog = MakeTop("dialog", WS_POPUP | WS_VISIBLE, Bounds(120, 120, 50, 50), 0, Main);
  SetActiveWindow(Other);
  THeadless::Click(180, 180);
  THeadless::ProcessMessages();
  EXPECT_EQ(GetActiveWindow(), Dialog);
}

// The user cannot make a disabled window active, by a click or through the window manager: the enabled
// dialog it owns (the last of a chain of them) takes the activation and the keyboard, or nothing does.
TEST_F(Input, ADisabledWindowPassesTheActivationToTheDialogItOwns) {
  struct Case {
    const char* Name;
    int Dialogs;  // a chain, each owning the next; all but the last disabled
    bool ByClick;
  };
  const Case Cases[] = {
      {"no dialog, a click", 0, true},
      {"no dialog, the window manager", 0, false},
      {"one dialog, the window manager", 1, false},
      {"a dialog over a dialog, a click", 2, true},
      {"a dialog over a dialog, the window manager", 2, false},
  };
  EnableWindow(Main, FALSE);
  Name(Main, "main");
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<HWND> Chain;
    HWND Owner = Main;
    for (int I = 0; I < C.Dialogs; ++I) {
      Chain.push_back(MakeTop("dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, Bounds(400 + 60 * I, 150, 50, 50),
                              WS_EX_DLGMODALFRAME, Owner));
      Name(Chain.back(), "dialog " + std::to_string(I));
      if (I > 0) EnableWindow(Owner, FALSE);
      Owner = Chain.back();
    }
    HWND Other = MakeTop("other", WS_POPUP | WS_VISIBLE, Bounds(600, 600, 20, 20));
    Name(Other, "other");
    THeadless::ProcessMessages();
    ASSERT_EQ(GetActiveWindow(), Other);
    if (C.ByClick) THeadless::Click(150, 150);
    else THeadless::ActivateWindow(Main);
    THeadless::ProcessMessages();
    const HWND Expected = Chain.empty() ? Other : Chain.back();
    EXPECT_EQ(GetActiveWindow(), Expected);
    ClearLog();
    THeadless::KeyPress('K');
    THeadless::ProcessMessages();
    const std::string Keyboard = Chain.empty() ? "other" : "dialog " + std::to_string(C.Dialogs - 1);
    EXPECT_EQ(Seen({WM_KEYDOWN}), (Strings{"KEYDOWN:" + Keyboard}));
    DestroyWindow(Other);
    for (auto It = Chain.rbegin(); It != Chain.rend(); ++It) DestroyWindow(*It);
  }
}

TEST_F(Input, CaptureGetsAllMouseInputInClientCoordinates) {
  HWND Child = MakeChild(Main, Bounds(10, 10, 20, 20));
  Name(Child, "child");
  HWND Other = MakeTop("other", WS_POPUP | WS_VISIBLE, Bounds(400, 400, 50, 50));
  Name(Other, "other");
  SetCapture(Child);
  ClearLog();
  THeadless::MouseMove(420, 410);
  THeadless::MouseDown();
  THeadless::ProcessMessages();
  EXPECT_EQ(Mouse({WM_MOUSEMOVE, WM_LBUTTONDOWN}), (Strings{"MOUSEMOVE@310,300", "LBUTTONDOWN@310,300"}));
  EXPECT_EQ(Seen({WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE}), (Strings{"MOUSEMOVE:child"}));
  // Every loss of capture is told, naming the new holder.
  SetCapture(Main);
  ReleaseCapture();
  EXPECT_EQ(Seen({WM_CAPTURECHANGED}), (Strings{"CAPTURECHANGED:child", "CAPTURECHANGED:main"}));
  // Capture is logical: a hidden window keeps it.
  SetCapture(Child);
  ShowWindow(Child, SW_HIDE);
  EXPECT_EQ(GetCapture(), Child);
  DestroyWindow(Child);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Input, DoubleClicksFollowTimeDistanceAndClassStyle) {
  struct TCase {
    DWORD Gap;
    int Dx;
    bool Double;
  };
  const TCase Cases[] = {{0, 0, true}, {500, 0, true}, {501, 0, false}, {100, 2, true}, {100, 3, false}};
  for (const TCase& C : Cases) {
    THeadless::Delay(2000);  // far from anything before
    THeadless::Click(150, 150);
    THeadless::Delay(C.Gap);
    THeadless::MouseMove(150 + C.Dx, 150);
    THeadless::MouseDown();
    THeadless::MouseUp();
    ClearLog();
    THeadless::RunFor(5000);
    bool Double = false;
    for (auto& E : Log()) Double |= E.Msg == WM_LBUTTONDBLCLK;
    EXPECT_EQ(Double, C.Double) << "gap " << C.Gap << " dx " << C.Dx;
  }
  // A class without CS_DBLCLKS gets two single clicks; a third click after a double is single again.
  HWND Plain = MakeTop("plain", WS_POPUP | WS_VISIBLE, Bounds(500, 500, 50, 50));
  ClearLog();
  THeadless::DoubleClick(510, 510);
  THeadless::ProcessMessages();
  EXPECT_EQ(Seen({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}), (Strings{"LBUTTONDOWN:plain", "LBUTTONDOWN:plain"}));
  (void)Plain;
  ClearLog();
  THeadless::DoubleClick(150, 150);
  THeadless::Click(150, 150);
  THeadless::ProcessMessages();
  EXPECT_EQ(Seen({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}),
            (Strings{"LBUTTONDOWN:main", "LBUTTONDBLCLK:main", "LBUTTONDOWN:main"}));
}

TEST_F(Input, NonClientClicksCarryTheHitCode) {
  HWND Framed = MakeTop("framed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(300, 300, 200, 150), 0, nullptr, DblClass);
  THeadless::ProcessMessages();
  ClearLog();
  THeadless::MouseMove(300 + 100, 300 + 10);  // the caption
  THeadless::ProcessMessages();
  bool Found = false;
  for (auto& E : Log())
    if (E.Msg == WM_NCMOUSEMOVE) {
      Found = true;
      EXPECT_EQ(E.WParam, WPARAM(HTCAPTION));
      EXPECT_EQ(LParamToPoint(E.LParam), TPoint(400, 310));
    }
  EXPECT_TRUE(Found);
  EXPECT_EQ(SendMessage(Framed, WM_NCHITTEST, 0, MAKELPARAM(301, 301)), HTTOPLEFT);
  EXPECT_EQ(SendMessage(Framed, WM_NCHITTEST, 0, MAKELPARAM(400, 448)), HTBOTTOM);
  EXPECT_EQ(SendMessage(Framed, WM_NCHITTEST, 0, MAKELPARAM(300 + 200 - 4 - 2 - 5, 300 + 4 + 5)), HTCLOSE);
  EXPECT_EQ(SendMessage(Framed, WM_NCHITTEST, 0, MAKELPARAM(400, 380)), HTCLIENT);
}

TEST_F(Input, ClickActivatesThroughMouseActivate) {
  HWND Other = MakeTop("other", WS_POPUP | WS_VISIBLE, Bounds(400, 400, 50, 50));
  ASSERT_EQ(GetActiveWindow(), Other);
  struct TCase {
    LRESULT Answer;
    bool Activates;
    bool Eaten;
  };
  const TCase Cases[] = {{MA_ACTIVATE, true, false},
                         {MA_ACTIVATEANDEAT, true, true},
                         {MA_NOACTIVATE, false, false},
                         {MA_NOACTIVATEANDEAT, false, true}};
  for (const TCase& C : Cases) {
    SetActiveWindow(Other);
    Handlers()[Main] = [&](HWND, UINT Msg, WPARAM, LPARAM, LRESULT& R) {
      if (Msg != WM_MOUSEACTIVATE) return false;
      R = C.Answer;
      return true;
    };
    ClearLog();
    THeadless::Click(150, 150);
    THeadless::ProcessMessages();
    EXPECT_EQ(GetActiveWindow() == Main, C.Activates) << C.Answer;
    bool GotDown = false;
    for (auto& E : Log()) GotDown |= E.Msg == WM_LBUTTONDOWN;
    EXPECT_EQ(GotDown, !C.Eaten) << C.Answer;
  }
  // The order for the activating click.
  SetActiveWindow(Other);
  Handlers().erase(Main);
  ClearLog();
  THeadless::Click(150, 150);
  THeadless::ProcessMessages();
  EXPECT_EQ(Seen({WM_NCHITTEST, WM_MOUSEACTIVATE, WM_ACTIVATE, WM_SETCURSOR, WM_LBUTTONDOWN}),
            (Strings{"NCHITTEST:main", "SETCURSOR:main", "NCHITTEST:main", "MOUSEACTIVATE:main", "ACTIVATE:other",
                     "ACTIVATE:main", "SETCURSOR:main", "LBUTTONDOWN:main", "NCHITTEST:main", "SETCURSOR:main"}));
}

int KeyHookCalls = 0;
std::vector<UINT> MouseHookSaw;
HHOOK KeyHook = nullptr, MouseHook = nullptr;

TEST_F(Input, HooksSeeAndSwallowInput) {
  SetFocus(Main);
  KeyHookCalls = 0;
  MouseHookSaw.clear();
  KeyHook = SetWindowsHookEx(
      WH_KEYBOARD,
      [](int Code, WPARAM WParam, LPARAM LParam) -> LRESULT {
        if (Code == HC_ACTION) ++KeyHookCalls;
        if (Code == HC_ACTION && WParam == 'Q') return 1;  // swallowed
        return CallNextHookEx(KeyHook, Code, WParam, LParam);
      },
      nullptr, GetCurrentThreadId());
  MouseHook = SetWindowsHookEx(
      WH_MOUSE,
      [](int Code, WPARAM WParam, LPARAM LParam) -> LRESULT {
        auto* H = reinterpret_cast<MOUSEHOOKSTRUCT*>(LParam);
        if (Code == HC_ACTION) MouseHookSaw.push_back(UINT(WParam));
        if (Code == HC_ACTION && WParam == WM_RBUTTONDOWN) {
          EXPECT_EQ(H->wHitTestCode, UINT(HTCLIENT));
          // Removing itself from inside its own call is allowed.
          UnhookWindowsHookEx(MouseHook);
          return 1;
        }
        return CallNextHookEx(MouseHook, Code, WParam, LParam);
      },
      nullptr, 0);
  ASSERT_NE(KeyHook, nullptr);
  ASSERT_NE(MouseHook, nullptr);
  THeadless::KeyPress('Q');
  THeadless::KeyPress('W');
  THeadless::Click(150, 150, VK_RBUTTON);
  THeadless::Click(150, 150);
  THeadless::ProcessMessages();
  EXPECT_EQ(KeyHookCalls, 4);
  EXPECT_EQ(MouseHookSaw, (std::vector<UINT>{WM_MOUSEMOVE, WM_RBUTTONDOWN}));
  std::vector<UINT> Reached;
  for (auto& E : Log())
    if (E.Msg == WM_KEYDOWN || E.Msg == WM_RBUTTONDOWN || E.Msg == WM_RBUTTONUP || E.Msg == WM_LBUTTONDOWN)
      Reached.push_back(E.Msg == WM_KEYDOWN ? UINT(E.WParam) : E.Msg);
  EXPECT_EQ(Reached, (std::vector<UINT>{'W', WM_RBUTTONUP, WM_LBUTTONDOWN}));
  EXPECT_TRUE(UnhookWindowsHookEx(KeyHook));
  EXPECT_FALSE(UnhookWindowsHookEx(KeyHook));
}

TEST_F(Input, CallWndProcHookSeesSentMessagesFirst) {
  static std::vector<std::string> Order;
  Order.clear();
  HHOOK Hook = SetWindowsHookEx(
      WH_CALLWNDPROC,
      [](int, WPARAM, LPARAM LParam) -> LRESULT {
        auto* C = reinterpret_cast<CWPSTRUCT*>(LParam);
        if (C->message == WM_USER) Order.push_back("hook");
        return 0;
      },
      nullptr, 0);
  Handlers()[Main] = [](HWND, UINT Msg, WPARAM, LPARAM, LRESULT&) {
    if (Msg == WM_USER) Order.push_back("proc");
    return false;
  };
  SendMessage(Main, WM_USER, 0, 0);
  PostMessage(Main, WM_USER, 0, 0);  // posted messages do not pass this hook
  THeadless::ProcessMessages();
  EXPECT_EQ(Order, (Strings{"hook", "proc", "proc"}));
  UnhookWindowsHookEx(Hook);
}

TEST_F(Input, MouseLeaveTracking) {
  HWND Child = MakeChild(Main, Bounds(10, 10, 50, 50));
  Name(Child, "child");
  auto Track = [&] {
    TRACKMOUSEEVENT T;
    T.dwFlags = TME_LEAVE;
    T.hwndTrack = Child;
    return TrackMouseEvent(&T);
  };
  THeadless::MouseMove(120, 120);
  THeadless::ProcessMessages();
  EXPECT_TRUE(Track());
  THeadless::MouseMove(125, 125);
  THeadless::ProcessMessages();
  EXPECT_TRUE(Seen({WM_MOUSELEAVE}).empty());
  THeadless::MouseMove(180, 180);
  THeadless::ProcessMessages();
  EXPECT_EQ(Seen({WM_MOUSELEAVE}), (Strings{"MOUSELEAVE:child"}));
  // Asking while the mouse is elsewhere answers at once.
  ClearLog();
  EXPECT_TRUE(Track());
  THeadless::ProcessMessages();
  EXPECT_EQ(Seen({WM_MOUSELEAVE}), (Strings{"MOUSELEAVE:child"}));
  // As if the platform had none.
  THeadless::SetMouseTrackingAvailable(false);
  EXPECT_FALSE(Track());
}

TEST_F(Input, KeyStateFollowsRetrievedMessagesAsyncStateTheDevice) {
  SetFocus(Main);
  THeadless::KeyDown(VK_SHIFT);
  THeadless::MouseMove(150, 150);
  THeadless::MouseDown(VK_RBUTTON);
  EXPECT_TRUE(GetAsyncKeyState(VK_SHIFT) & 0x8000);
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
  THeadless::ProcessMessages();
  EXPECT_TRUE(GetKeyState(VK_SHIFT) & 0x8000);
  EXPECT_TRUE(GetKeyState(VK_RBUTTON) & 0x8000);
  WPARAM Mk = 0;
  for (auto& E : Log())
    if (E.Msg == WM_RBUTTONDOWN) Mk = E.WParam;
  EXPECT_EQ(Mk, WPARAM(MK_RBUTTON | MK_SHIFT));
  TPoint P;
  GetCursorPos(&P);
  EXPECT_EQ(P, TPoint(150, 150));
  THeadless::KeyUp(VK_SHIFT);
  THeadless::MouseUp(VK_RBUTTON);
  THeadless::ProcessMessages();
  EXPECT_FALSE(GetKeyState(VK_SHIFT) & 0x8000);
  const SHORT Before = GetKeyState(VK_CAPITAL);
  THeadless::KeyPress(VK_CAPITAL);
  THeadless::ProcessMessages();
  EXPECT_NE(GetKeyState(VK_CAPITAL) & 1, Before & 1);
  // Wheel goes to the focus window; with no focus, keys go to the active window as system keys.
  ClearLog();
  THeadless::Wheel(-120);
  SetFocus(nullptr);
  THeadless::KeyPress('A');
  THeadless::ProcessMessages();
  EXPECT_EQ(Seen({WM_MOUSEWHEEL, WM_SYSKEYDOWN, WM_KEYDOWN}), (Strings{"MOUSEWHEEL:main", "SYSKEYDOWN:main"}));
}

TEST_F(Input, PopupShownWithoutActivationTakesTheKeyboard) {
  HWND Popup = MakeTop("popup", WS_POPUP, Bounds(0, 0, 50, 50), 0, Main);
  ShowWindow(Popup, SW_SHOWNOACTIVATE);
  EXPECT_EQ(GetActiveWindow(), Main);
  SetFocus(Popup);
  EXPECT_EQ(GetFocus(), Popup);
  EXPECT_EQ(GetActiveWindow(), Main);
  ClearLog();
  THeadless::KeyPress('K');
  THeadless::ProcessMessages();
  EXPECT_EQ(Seen({WM_KEYDOWN, WM_ACTIVATE}), (Strings{"KEYDOWN:popup"}));
}

}  // namespace
