// Windows: creation and destruction order, handles, the tree, subclassing, positions and z-order.

#include "Fixture.h"
#include "platform/win/PropNames.h"

#include "support/LiveHeap.h"

namespace {

using Strings = std::vector<std::string>;

class Windows : public WinTest {};

TEST_F(Windows, CreateShowActivateInOrder) {
  HWND Main = MakeTop("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(50, 50, 300, 200));
  EXPECT_EQ(Seen({WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW,
                  WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}),
            (Strings{"GETMINMAXINFO:main", "NCCREATE:main", "NCCALCSIZE:main", "CREATE:main", "SIZE:main", "MOVE:main",
                     "SHOWWINDOW:main", "POSCHANGING:main", "ACTIVATEAPP:main", "NCACTIVATE:main", "ACTIVATE:main",
                     "SETFOCUS:main", "POSCHANGED:main"}));
  EXPECT_EQ(GetActiveWindow(), Main);
  EXPECT_EQ(GetFocus(), Main);

  // A second window takes activation; the first hears about it first, naming the other window.
  ClearLog();
  HWND Other = MakeTop("other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(80, 80, 300, 200));
  EXPECT_EQ(Seen({WM_NCACTIVATE, WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS, WM_ACTIVATEAPP}),
            (Strings{"NCACTIVATE:main", "ACTIVATE:main", "NCACTIVATE:other", "ACTIVATE:other", "KILLFOCUS:main",
                     "SETFOCUS:other"}));
  for (auto& E : Log())
    if (E.Msg == WM_ACTIVATE && E.Wnd == Main) {
      EXPECT_EQ(LOWORD(E.WParam), WA_INACTIVE);
      EXPECT_EQ(reinterpret_cast<HWND>(E.LParam), Other);
    }
}

TEST_F(Windows, ChildCreationNotifiesParent) {
  HWND Main = MakeTop("main", WS_OVERLAPPEDWINDOW, Bounds(0, 0, 200, 200));
  ClearLog();
  HWND Child = MakeChild(Main, Bounds(5, 5, 50, 50), WS_VISIBLE, 7);
  Name(Child, "child");
  EXPECT_EQ(Seen({WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_PARENTNOTIFY}),
            (Strings{"NCCREATE:child", "NCCALCSIZE:child", "CREATE:child", "SIZE:child", "MOVE:child",
                     "PARENTNOTIFY:main"}));
  EXPECT_EQ(GetDlgCtrlID(Child), 7);
  EXPECT_EQ(GetParent(Child), Main);
  EXPECT_TRUE(IsChild(Main, Child));
  EXPECT_FALSE(IsWindowVisible(Child));  // the parent is hidden
}

TEST_F(Windows, DestroyOrderOwnedFirstChildrenAfter) {
  HWND Main = MakeTop("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(0, 0, 200, 200));
  HWND Child = MakeChild(Main, Bounds(5, 5, 50, 50));
  Name(Child, "child");
  HWND Popup = MakeTop("popup", WS_POPUP | WS_VISIBLE, Bounds(10, 10, 50, 50), 0, Main);
  EXPECT_EQ(GetParent(Popup), Main);
  EXPECT_EQ(GetWindow(Popup, GW_OWNER), Main);
  ClearLog();
  EXPECT_TRUE(DestroyWindow(Main));
  EXPECT_EQ(Seen({WM_DESTROY, WM_NCDESTROY}), (Strings{"DESTROY:popup", "NCDESTROY:popup", "DESTROY:main",
                                                       "DESTROY:child", "NCDESTROY:child", "NCDESTROY:main"}));
  for (HWND H : {Main, Child, Popup}) EXPECT_FALSE(IsWindow(H));
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(Windows, DeadHandlesAreHarmlessAndNeverReused) {
  HWND A = MakeTop("a", WS_POPUP, Bounds(0, 0, 10, 10));
  DestroyWindow(A);
  ClearLog();
  EXPECT_FALSE(DestroyWindow(A));
  EXPECT_EQ(SendMessage(A, WM_USER, 0, 0), 0);
  EXPECT_FALSE(PostMessage(A, WM_USER, 0, 0));
  EXPECT_FALSE(ShowWindow(A, SW_SHOW));
  EXPECT_FALSE(SetWindowPos(A, nullptr, 0, 0, 5, 5, 0));
  EXPECT_EQ(SetFocus(A), nullptr);
  TRect R;
  EXPECT_FALSE(GetWindowRect(A, &R));
  EXPECT_EQ(GetWindowLong(A, GWL_STYLE), 0);
  EXPECT_TRUE(Log().empty());
  for (int I = 0; I < 20; ++I) {
    HWND B = MakeTop("b", WS_POPUP, Bounds(0, 0, 10, 10));
    EXPECT_NE(B, A);
    DestroyWindow(B);
  }
}

// A window made and destroyed gives its table slot back; its handle stays dead when the slot is used again.
TEST_F(Windows, MadeAndDestroyedWindowsLeaveTheTableAsItWas) {
  auto MakeAndDestroy = [] {
    HWND W = CreateWindowEx(0, ClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    DestroyWindow(W);
    return W;
  };
  HWND Old = MakeAndDestroy();
  HWND Live = CreateWindowEx(0, ClassName, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(Live, Old);
  EXPECT_TRUE(IsWindow(Live));
  EXPECT_FALSE(IsWindow(Old));
  EXPECT_FALSE(SetWindowPos(Old, nullptr, 0, 0, 5, 5, SWP_NOZORDER));
  TRect R;
  ASSERT_TRUE(GetWindowRect(Live, &R));
  EXPECT_EQ(R.Width(), 10);
  DestroyWindow(Live);
  ClearLog();

  for (int I = 0; I < 100; ++I) MakeAndDestroy();
  ClearLog();
  const std::size_t Heap = LiveHeap();
  for (int I = 0; I < 2000; ++I) {
    MakeAndDestroy();
    ClearLog();
  }
  const auto Grown = std::ptrdiff_t(LiveHeap()) - std::ptrdiff_t(Heap);
  EXPECT_LE(Grown, 1024) << Grown << " bytes more after 2000 windows";
}

TEST_F(Windows, DestroyInsideOwnHandlerIsSafe) {
  HWND W = MakeTop("w", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 50, 50));
  HWND Child = MakeChild(W, Bounds(0, 0, 10, 10));
  Handlers()[W] = [](HWND Self, UINT Msg, WPARAM, LPARAM, LRESULT&) {
    if (Msg != WM_USER) return false;
    DestroyWindow(Self);
    DestroyWindow(Self);  // again, while dying
    return true;
  };
  PostMessage(W, WM_USER, 0, 0);
  PostMessage(W, WM_USER + 1, 0, 0);  // arrives after the window is gone
  THeadless::ProcessMessages();
  EXPECT_FALSE(IsWindow(W));
  EXPECT_FALSE(IsWindow(Child));
}

TEST_F(Windows, CreationCanBeRefused) {
  HWND Parent = MakeTop("p", WS_POPUP, Bounds(0, 0, 10, 10));
  // WM_CREATE answering -1 destroys the window; CreateWindowEx returns nothing.
  static HWND Refused = nullptr;
  WNDCLASS C;
  C.lpfnWndProc = [](HWND W, UINT M, WPARAM Wp, LPARAM Lp) -> LRESULT {
    if (M == WM_CREATE) {
      Refused = W;
      return -1;
    }
    return DefWindowProc(W, M, Wp, Lp);
  };
  C.lpszClassName = "ZvRefuse";
  RegisterClass(&C);
  EXPECT_EQ(CreateWindowEx(0, "ZvRefuse", "", WS_CHILD, 0, 0, 5, 5, Parent, nullptr, nullptr, nullptr), nullptr);
  EXPECT_FALSE(IsWindow(Refused));
  EXPECT_EQ(GetWindow(Parent, GW_CHILD), nullptr);
  EXPECT_EQ(CreateWindowEx(0, "NoSuchClass", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
  EXPECT_EQ(CreateWindowEx(0, ClassName, "", WS_CHILD, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr), nullptr);
  WNDCLASS Dup;
  Dup.lpszClassName = "zvrefuse";  // names compare without case
  EXPECT_EQ(RegisterClass(&Dup), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
}

LRESULT (*PreviousProc)(HWND, UINT, WPARAM, LPARAM) = nullptr;
int Intercepted = 0;
LRESULT SubclassProc(HWND W, UINT M, WPARAM Wp, LPARAM Lp) {
  if (M == WM_USER) {
    ++Intercepted;
    return 42;
  }
  return CallWindowProc(PreviousProc, W, M, Wp, Lp);
}

TEST_F(Windows, SubclassingReplacesAndChainsTheProcedure) {
  HWND W = MakeTop("w", WS_POPUP, Bounds(0, 0, 10, 10));
  Intercepted = 0;
  PreviousProc = reinterpret_cast<WNDPROC>(SetWindowLong(W, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProc)));
  EXPECT_EQ(PreviousProc, &WinTest::CALLBACK_Record);
  EXPECT_EQ(GetWindowLong(W, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&SubclassProc));
  ClearLog();
  EXPECT_EQ(SendMessage(W, WM_USER, 0, 0), 42);
  EXPECT_EQ(SendMessage(W, WM_USER + 1, 0, 0), 0);
  EXPECT_EQ(Intercepted, 1);
  EXPECT_EQ(Seen({WM_USER, WM_USER + 1}), (Strings{"USER+1:w"}));  // the old procedure still sees the rest
  SetWindowLong(W, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(PreviousProc));
  EXPECT_EQ(SendMessage(W, WM_USER, 0, 0), 0);
  EXPECT_EQ(Intercepted, 1);
}

TEST_F(Windows, LongValuesStylesTextAndProperties) {
  HWND W = MakeTop("title", WS_POPUP, Bounds(0, 0, 10, 10));
  SetWindowLong(W, GWL_USERDATA, 1234);
  EXPECT_EQ(GetWindowLong(W, GWL_USERDATA), 1234);
  ClearLog();
  SetWindowLong(W, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
  EXPECT_EQ(Seen({WM_STYLECHANGING, WM_STYLECHANGED}).size(), 2u);
  EXPECT_EQ(DWORD(GetWindowLong(W, GWL_EXSTYLE)), DWORD(WS_EX_TOOLWINDOW));
  char Buf[4];
  EXPECT_EQ(GetWindowText(W, Buf, sizeof Buf), 3);
  EXPECT_STREQ(Buf, "tit");
  EXPECT_EQ(GetWindowTextLength(W), 5);
  SetWindowText(W, "new");
  char Full[16];
  GetWindowText(W, Full, sizeof Full);
  EXPECT_STREQ(Full, "new");
  int Data = 0;
  SetProp(W, "Owner", &Data);
  EXPECT_EQ(GetProp(W, "OWNER"), &Data);
  EXPECT_EQ(RemoveProp(W, "owner"), &Data);
  EXPECT_EQ(GetProp(W, "Owner"), nullptr);
}

// A name resolved to its number once answers what GetProp of the name answers, through sets, replacements,
// removals, other windows and the window's destruction.
TEST_F(Windows, PropertiesByResolvedName) {
  using zv::win::PropName;
  const auto Early = PropName("LaterProperty");  // resolved before any window has it
  HWND A = MakeTop("a", WS_POPUP, Bounds(0, 0, 10, 10));
  HWND B = MakeTop("b", WS_POPUP, Bounds(0, 0, 10, 10));
  int X = 0, Y = 0, Z = 0;
  EXPECT_EQ(zv::win::GetProp(A, Early), nullptr);
  SetProp(A, "First", &Z);
  SetProp(A, "laterproperty", &X);
  SetProp(B, "LATERPROPERTY", &Y);
  SetProp(A, MAKEINTRESOURCE(7), &Z);
  struct {
    LPCSTR Name;
    HWND Wnd;
    void* Want;
  } Cases[] = {{"LaterProperty", A, &X}, {"LATERproperty", B, &Y}, {"first", A, &Z}, {"First", B, nullptr},
               {MAKEINTRESOURCE(7), A, &Z}, {"#7", A, &Z}, {"Later", A, nullptr}, {"LaterProperty2", A, nullptr}};
  for (const auto& C : Cases) {
    EXPECT_EQ(zv::win::GetProp(C.Wnd, PropName(C.Name)), C.Want) << C.Name;
    EXPECT_EQ(GetProp(C.Wnd, C.Name), C.Want) << C.Name;
  }
  EXPECT_EQ(PropName("laterPROPERTY"), Early);
  SetProp(A, "LaterProperty", &Y);
  EXPECT_EQ(zv::win::GetProp(A, Early), &Y);
  EXPECT_EQ(RemoveProp(A, "LaterProperty"), &Y);
  EXPECT_EQ(zv::win::GetProp(A, Early), nullptr);
  EXPECT_EQ(GetProp(A, "first"), &Z);
  EXPECT_EQ(zv::win::GetProp(B, Early), &Y);
  DestroyWindow(B);
  EXPECT_EQ(zv::win::GetProp(B, Early), nullptr);
  EXPECT_EQ(GetProp(B, "LaterProperty"), nullptr);
  EXPECT_EQ(zv::win::GetProp(A, PropName(nullptr)), nullptr);
}

// A handle sent to after its window is gone answers 0 and the error, whether the sender is inside a window
// procedure (holding the server) or not.
TEST_F(Windows, SendToDestroyedWindow) {
  HWND Victim = MakeTop("victim", WS_POPUP, Bounds(0, 0, 10, 10));
  HWND Sender = MakeTop("sender", WS_POPUP, Bounds(0, 0, 10, 10));
  Handlers()[Victim] = [](HWND, UINT Msg, WPARAM, LPARAM, LRESULT& R) {
    if (Msg != WM_USER) return false;
    R = 42;
    return true;
  };
  LRESULT Inside = -1;
  DWORD InsideError = 0;
  Handlers()[Sender] = [&](HWND, UINT Msg, WPARAM, LPARAM, LRESULT& R) {
    if (Msg != WM_USER + 1) return false;
    DestroyWindow(Victim);
    SetLastError(0);
    Inside = SendMessage(Victim, WM_USER, 0, 0);
    InsideError = GetLastError();
    R = 1;
    return true;
  };
  EXPECT_EQ(SendMessage(Victim, WM_USER, 0, 0), 42);
  EXPECT_EQ(SendMessage(Sender, WM_USER + 1, 0, 0), 1);
  EXPECT_EQ(Inside, 0);
  EXPECT_EQ(InsideError, DWORD(ERROR_INVALID_WINDOW_HANDLE));
  SetLastError(0);
  EXPECT_EQ(SendMessage(Victim, WM_USER, 0, 0), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_FALSE(PostMessage(Victim, WM_USER, 0, 0));
  Handlers().erase(Sender);  // it holds this test's locals
}

TEST_F(Windows, SetParentToNoneAndBack) {
  HWND Main = MakeTop("main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(100, 100, 300, 300));
  HWND Child = MakeChild(Main, Bounds(10, 20, 50, 40));
  TRect R;
  GetWindowRect(Child, &R);
  TPoint Org{0, 0};
  ClientToScreen(Main, &Org);
  EXPECT_EQ(R, Bounds(Org.X + 10, Org.Y + 20, 50, 40));
  EXPECT_EQ(SetParent(Child, nullptr), Main);
  EXPECT_EQ(GetAncestor(Child, GA_ROOT), Child);
  GetWindowRect(Child, &R);
  EXPECT_EQ(R, Bounds(10, 20, 50, 40));  // the numbers stay, now in screen coordinates
  EXPECT_EQ(WindowFromPoint({15, 25}), Child);
  EXPECT_EQ(SetParent(Child, Main), GetDesktopWindow());
  EXPECT_TRUE(IsChild(Main, Child));
  EXPECT_EQ(WindowFromPoint({Org.X + 15, Org.Y + 25}), Child);
  EXPECT_EQ(SetParent(Main, Child), nullptr);  // a window cannot go below its own child
}

TEST_F(Windows, ZOrderTopmostAndOwned) {
  HWND A = MakeTop("a", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
  HWND B = MakeTop("b", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100), WS_EX_TOPMOST);
  HWND C = MakeTop("c", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
  HWND Owned = MakeTop("owned", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100), 0, A);
  // Topmost stays above; bringing A up lifts its owned window above it.
  SetWindowPos(A, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  std::vector<HWND> Order;
  for (HWND H = GetTopWindow(nullptr); H; H = GetWindow(H, GW_HWNDNEXT)) Order.push_back(H);
  EXPECT_EQ(Order, (std::vector<HWND>{B, Owned, A, C}));
  EXPECT_EQ(WindowFromPoint({5, 5}), B);
  SetWindowPos(B, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(B, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(WindowFromPoint({5, 5}), Owned);
  EXPECT_EQ(GetWindow(A, GW_HWNDLAST), B);
}

TEST_F(Windows, SetWindowPosSendsChangesAndSizeMessages) {
  HWND W = MakeTop("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(0, 0, 200, 150));
  TRect C;
  GetClientRect(W, &C);
  EXPECT_EQ(C, Bounds(0, 0, 200 - 8, 150 - 8 - GetSystemMetrics(SM_CYCAPTION)));
  ClearLog();
  MoveWindow(W, 10, 20, 300, 250, TRUE);
  EXPECT_EQ(Seen({WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
            (Strings{"POSCHANGING:w", "NCCALCSIZE:w", "POSCHANGED:w", "MOVE:w", "SIZE:w"}));
  ClearLog();
  SetWindowPos(W, nullptr, 30, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  EXPECT_EQ(Seen({WM_MOVE, WM_SIZE}), (Strings{"MOVE:w"}));
  // A handler may change the position on its way.
  Handlers()[W] = [](HWND, UINT M, WPARAM, LPARAM L, LRESULT&) {
    if (M == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS*>(L)->cx = 222;
    return false;
  };
  SetWindowPos(W, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
  Handlers().erase(W);
  TRect R;
  GetWindowRect(W, &R);
  EXPECT_EQ(R, Bounds(30, 20, 222, 300));
  // Maximize fills the work area with the frame outside it; restore comes back.
  ShowWindow(W, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(W));
  GetWindowRect(W, &R);
  EXPECT_EQ(R, TRect(-4, -4, 1024 + 4, 768 + 4));
  ShowWindow(W, SW_RESTORE);
  GetWindowRect(W, &R);
  EXPECT_EQ(R, Bounds(30, 20, 222, 300));
}

TEST_F(Windows, FrameChangedRecalculatesTheClientArea) {
  HWND W = MakeTop("w", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
  TRect C;
  GetClientRect(W, &C);
  EXPECT_EQ(C.Width(), 100);
  SetWindowLong(W, GWL_STYLE, GetWindowLong(W, GWL_STYLE) | WS_BORDER | WS_VSCROLL);
  GetClientRect(W, &C);
  EXPECT_EQ(C.Width(), 100);  // not before SWP_FRAMECHANGED
  SetWindowPos(W, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
  GetClientRect(W, &C);
  EXPECT_EQ(C, Bounds(0, 0, 100 - 2 - 16, 98));
  TRect Adjusted = Bounds(0, 0, 50, 50);
  AdjustWindowRectEx(&Adjusted, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CLIENTEDGE);
  EXPECT_EQ(Adjusted, TRect(-6, -25, 56, 56));
}

TEST_F(Windows, ChildWindowFromPointAndMapping) {
  HWND Main = MakeTop("main", WS_POPUP | WS_VISIBLE, Bounds(100, 100, 200, 200));
  HWND A = MakeChild(Main, Bounds(10, 10, 50, 50));
  HWND Hidden = MakeChild(Main, Bounds(100, 100, 50, 50), 0);
  EXPECT_EQ(ChildWindowFromPoint(Main, {20, 20}), A);
  EXPECT_EQ(ChildWindowFromPoint(Main, {120, 120}), Hidden);
  EXPECT_EQ(ChildWindowFromPointEx(Main, {120, 120}, CWP_SKIPINVISIBLE), Main);
  EXPECT_EQ(ChildWindowFromPoint(Main, {500, 500}), nullptr);
  TPoint P[2] = {{0, 0}, {5, 5}};
  MapWindowPoints(A, nullptr, P, 2);
  EXPECT_EQ(P[0], TPoint(110, 110));
  EXPECT_EQ(P[1], TPoint(115, 115));
  MapWindowPoints(nullptr, Hidden, P, 1);
  EXPECT_EQ(P[0], TPoint(110 - 200, 110 - 200));
}

TEST_F(Windows, EllipticWindowRegionShapesHitTesting) {
  HWND W = MakeTop("w", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
  SetWindowRgn(W, CreateEllipticRgn(0, 0, 100, 100), TRUE);
  EXPECT_EQ(WindowFromPoint({50, 50}), W);
  EXPECT_EQ(WindowFromPoint({2, 2}), nullptr);
  HRGN R = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(W, R), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(R, 50, 50));
  DeleteObject(R);
}

TEST_F(Windows, EnableWindowCancelsModeAndTakesFocus) {
  HWND Main = MakeTop("main", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
  HWND Child = MakeChild(Main, Bounds(0, 0, 10, 10));
  Name(Child, "child");
  SetFocus(Child);
  ClearLog();
  EXPECT_FALSE(EnableWindow(Child, FALSE));
  EXPECT_EQ(Seen({WM_CANCELMODE, WM_KILLFOCUS, WM_ENABLE}), (Strings{"CANCELMODE:child", "KILLFOCUS:child", "ENABLE:child"}));
  EXPECT_EQ(GetFocus(), nullptr);
  EXPECT_FALSE(IsWindowEnabled(Child));
  EXPECT_TRUE(EnableWindow(Child, TRUE));

  // Disabling a parent tells the child that holds the mouse.
  SetCapture(Child);
  ClearLog();
  EnableWindow(Main, FALSE);
  EXPECT_EQ(Seen({WM_CANCELMODE}), (Strings{"CANCELMODE:main", "CANCELMODE:child"}));
  EXPECT_EQ(GetCapture(), nullptr);
  EnableWindow(Main, TRUE);
}

}  // namespace

// ---- Minimizing without a window manager --------------------------------------------------------------

class Minimizing : public WinTest {
 protected:
  static constexpr DWORD Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  TRect Work = Bounds(0, 0, 1024, 740);  // a panel along the bottom
  TRect Normal = Bounds(100, 80, 400, 300);

  void SetUp() override {
    WinTest::SetUp();
    THeadless::SetWorkArea(Work);
  }
  static TRect RectOf(HWND W) {
    TRect R;
    GetWindowRect(W, &R);
    return R;
  }
  // Clicks a caption button of the minimized bar; its place is found by hit testing, as a user aims.
  static void ClickButton(HWND W, int Hit) {
    const TRect R = RectOf(W);
    for (int X = R.Left; X < R.Right; ++X)
      for (int Y = R.Top; Y < R.Bottom; ++Y)
        if (SendMessage(W, WM_NCHITTEST, 0, MAKELPARAM(X, Y)) == Hit) {
          THeadless::RunFor(GetDoubleClickTime() + 1);
          THeadless::Click(X + 1, Y + 1);
          THeadless::ProcessMessages();
          return;
        }
    ADD_FAILURE() << "no button with hit code " << Hit << " on the minimized bar";
  }
};

TEST_F(Minimizing, BarsLineUpAtTheBottomLeftOfTheWorkArea) {
  HWND A = MakeTop("A", Style, Normal);
  HWND B = MakeTop("B", Style, Normal);
  ClearLog();
  ShowWindow(A, SW_MINIMIZE);
  const int Cx = GetSystemMetrics(SM_CXMINIMIZED), Cy = GetSystemMetrics(SM_CYMINIMIZED);
  EXPECT_TRUE(IsIconic(A));
  EXPECT_EQ(RectOf(A), Bounds(Work.Left, Work.Bottom - Cy, Cx, Cy));
  EXPECT_EQ(Codes(A, {WM_SIZE}), std::vector<UINT>{SIZE_MINIMIZED});
  ShowWindow(B, SW_MINIMIZE);
  EXPECT_EQ(RectOf(B), Bounds(Work.Left + Cx, Work.Bottom - Cy, Cx, Cy));
  // The first place frees when A comes back, and the next bar takes it.
  ShowWindow(A, SW_RESTORE);
  EXPECT_EQ(RectOf(A), Normal);
  ShowWindow(A, SW_MINIMIZE);
  EXPECT_EQ(RectOf(A), Bounds(Work.Left, Work.Bottom - Cy, Cx, Cy));
}

TEST_F(Minimizing, TheButtonsOfTheMinimizedBarWork) {
  struct TCase {
    const char* Name;
    bool FromMaximized;
    int Button;
    bool Zoomed, Closed;
  } Cases[] = {
      {"restore to normal", false, HTMINBUTTON, false, false},
      {"restore to maximized", true, HTMINBUTTON, true, false},
      {"maximize", false, HTMAXBUTTON, true, false},
      {"close", false, HTCLOSE, false, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    HWND W = MakeTop("Bar", Style, Normal);
    if (C.FromMaximized) ShowWindow(W, SW_MAXIMIZE);
    const TRect Before = RectOf(W);
    ShowWindow(W, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(W));
    ClearLog();
    ClickButton(W, C.Button);
    if (C.Closed) {
      EXPECT_FALSE(IsWindow(W));
      continue;
    }
    EXPECT_FALSE(IsIconic(W));
    EXPECT_EQ(bool(IsZoomed(W)), C.Zoomed);
    if (C.Zoomed == C.FromMaximized) {
      EXPECT_EQ(RectOf(W), Before);
    }
    WINDOWPLACEMENT P;
    GetWindowPlacement(W, &P);
    EXPECT_EQ(P.rcNormalPosition, Normal);
    DestroyWindow(W);
  }
}

TEST_F(Minimizing, TheMinimizedBarMovesByItsCaptionAndRestoresOnADoubleClick) {
  HWND W = MakeTop("Bar", Style, Normal);
  ShowWindow(W, SW_MINIMIZE);
  const TRect Bar = RectOf(W);
  const TPoint Caption{Bar.Left + 30, Bar.Top + 10};
  EXPECT_EQ(SendMessage(W, WM_NCHITTEST, 0, MAKELPARAM(Caption.X, Caption.Y)), HTCAPTION);
  THeadless::MouseMove(Caption.X, Caption.Y);
  THeadless::MouseDown();
  THeadless::MouseMove(Caption.X + 40, Caption.Y - 100);
  THeadless::MouseUp();
  THeadless::ProcessMessages();
  TRect Moved = Bar;
  OffsetRect(&Moved, 40, -100);
  EXPECT_EQ(RectOf(W), Moved);
  THeadless::RunFor(GetDoubleClickTime() + 1);
  THeadless::DoubleClick(Moved.Left + 30, Moved.Top + 10);
  THeadless::ProcessMessages();
  EXPECT_FALSE(IsIconic(W));
  EXPECT_EQ(RectOf(W), Normal);
}
