// The X11 backend under Xvfb: the same scene shows the same pixels as headless, and input injected
// through XTest reaches windows through the same routing.
//
// X11.MatchesHeadlessUnderXvfb runs this executable again under xvfb-run with only the X11Child tests
// selected; they do the work and are skipped everywhere else.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "Fixture.h"
#include "support/XvfbChild.h"

// X11 last: it defines macros such as None and Bool.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "support/XProperties.h"
#include "support/XWindowManager.h"

extern char** environ;

namespace {

// Starts this same executable under xvfb-run with an 800x600 screen at 24 bits per pixel, keeping
// only the X11Child tests. It needs a zero exit, a PASSED line, no FAILED line and no SKIPPED
// line. The last check matters because a child that skipped everything would still exit zero and
// print PASSED.
TEST(X11, MatchesHeadlessUnderXvfb) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed: the X11 backend test is skipped";
  const TXvfbRun Run = RunSelfUnderXvfb("800x600x24", "X11Child.*");
  EXPECT_EQ(Run.Exit, 0) << Run.Output;
  EXPECT_NE(Run.Output.find("[  PASSED  ]"), std::string::npos) << Run.Output;
  EXPECT_EQ(Run.Output.find("[  FAILED  ]"), std::string::npos) << Run.Output;
  EXPECT_EQ(Run.Output.find("[  SKIPPED ]"), std::string::npos) << Run.Output;
}

// Shared fixture for the tests that run under Xvfb. Scene fills Main and Child, and the test
// bodies read them back later.
class X11Child : public WinTest {
 protected:
  HWND Main = nullptr;
  HWND Child = nullptr;

  // Builds the same scene each time it is called: a framed top-level window with a bordered child
  // that paints a red block and the text "Xvfb". SceneAndInput calls it once per backend, so the
  // headless and X11 pixels come from identical calls.
  void Scene() {
    Main = MakeTop("Scene", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(40, 40, 300, 200), WS_EX_CLIENTEDGE);
    Child = MakeChild(Main, Bounds(20, 20, 120, 60), WS_VISIBLE | WS_BORDER);
    // Only WM_PAINT is taken here. Returning true marks it as handled by this handler.
    Handlers()[Child] = [](HWND Self, UINT Msg, WPARAM, LPARAM, LRESULT&) {
      if (Msg != WM_PAINT) return false;
      PAINTSTRUCT PS;
      HDC DC = BeginPaint(Self, &PS);
      HBRUSH B = CreateSolidBrush(RGB(200, 40, 40));
      TRect R = Bounds(5, 5, 50, 20);
      FillRect(DC, &R, B);
      // The brush is deleted as soon as the fill is done, so each paint creates and releases its
      // own brush.
      DeleteObject(B);
      // With a transparent background, the text only draws its glyph pixels over the red block and
      // the child's background.
      SetBkMode(DC, TRANSPARENT);
      TextOut(DC, 10, 30, "Xvfb", 4);
      EndPaint(Self, &PS);
      return true;
    };
    // The child has focus, so the XTest key later in SceneAndInput should arrive on Child as
    // WM_CHAR.
    SetFocus(Child);
  }

  // Runs the queue in real time until Done or the deadline.
  template <class F>
  bool RunUntil(F Done, int Ms = 5000) {
    // Each pass waits at most 20 ms for input, then runs the queue. With Ms = 300 and a Done that
    // is always false, the loop runs for about 300 ms and returns false. Callers use that form as
    // a fixed-time pump.
    const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (!Done()) {
      if (std::chrono::steady_clock::now() > Until) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      THeadless::ProcessMessages();
    }
    return true;
  }
};

TEST_F(X11Child, SceneAndInput) {
  // Outside the Xvfb child run there is no X server to test against, so the test is skipped.
  if (!std::getenv("ZV_X11_CHILD")) GTEST_SKIP() << "runs only under xvfb-run, started by X11.MatchesHeadlessUnderXvfb";
  Scene();
  THeadless::ProcessMessages();
  // The headless reference is taken before the backend changes. Main is then destroyed so that
  // Scene can rebuild the same windows under X11.
  auto Headless = THeadless::WindowScreenshot(Main);
  ASSERT_TRUE(Headless);
  DestroyWindow(Main);

  // ASSERT, so the checks below never run against the headless backend by mistake.
  ASSERT_TRUE(UseX11Backend(nullptr));
  THeadless::Reset();
  Scene();
  THeadless::ProcessMessages();
  // Presented when the loop waits.
  RunUntil([] { return false; }, 300);

  // A separate X client on the same display. It reads the screen and injects input the way another
  // program would.
  Display* D = XOpenDisplay(nullptr);
  ASSERT_NE(D, nullptr);
  TRect R;
  GetWindowRect(Main, &R);
  // Reads the root window over the window's screen rectangle. What gets compared is what the
  // server actually shows, including the frame, with the same origin as the headless window
  // screenshot.
  XImage* Img = XGetImage(D, DefaultRootWindow(D), R.Left, R.Top, unsigned(R.Width()), unsigned(R.Height()), AllPlanes,
                          ZPixmap);
  ASSERT_NE(Img, nullptr);
  int Different = 0;
  for (int Y = 0; Y < R.Height(); ++Y)
    for (int X = 0; X < R.Width(); ++X)
      if ((XGetPixel(Img, X, Y) & 0xFFFFFF) != (Headless->Pixel(X, Y) & 0xFFFFFF)) ++Different;
  XDestroyImage(Img);
  EXPECT_EQ(Different, 0) << "pixels that differ between X11 and headless";

  // Input through XTest: a click on the child and a key for the focus window.
  TPoint ChildOrg{0, 0};
  ClientToScreen(Child, &ChildOrg);
  ClearLog();
  // Screen -1 means the current screen. The offset (7, 9) from the child's client origin is the
  // point that must come back as the client coordinates of WM_LBUTTONDOWN.
  XTestFakeMotionEvent(D, -1, ChildOrg.X + 7, ChildOrg.Y + 9, 0);
  XTestFakeButtonEvent(D, 1, True, 0);
  XTestFakeButtonEvent(D, 1, False, 0);
  XTestFakeKeyEvent(D, XKeysymToKeycode(D, XK_a), True, 0);
  XTestFakeKeyEvent(D, XKeysymToKeycode(D, XK_a), False, 0);
  // XTest requests are buffered until this flush. Without it, no input reaches the server.
  XFlush(D);
  // True if any logged message of kind Msg went to Child. Messages to other windows do not count.
  auto Got = [&](UINT Msg) {
    for (auto& E : Log())
      if (E.Wnd == Child && E.Msg == Msg) return true;
    return false;
  };
  // The button-up and the character are the last messages of the two injected pairs. Waiting for
  // both means the down events are already in the log too.
  EXPECT_TRUE(RunUntil([&] { return Got(WM_LBUTTONUP) && Got(WM_CHAR); }));
  for (auto& E : Log()) {
    if (E.Wnd == Child && E.Msg == WM_LBUTTONDOWN) {
      EXPECT_EQ(LParamToPoint(E.LParam), TPoint(7, 9));
    }
    if (E.Wnd == Child && E.Msg == WM_CHAR) {
      EXPECT_EQ(E.WParam, WPARAM('a'));
    }
  }

  // Another program taking the clipboard tells the listeners, once.
  ASSERT_TRUE(OpenClipboard(Main));
  // The program takes the clipboard itself first, so the later ownership change has to come from
  // somewhere else.
  EmptyClipboard();
  HGLOBAL Text = GlobalAlloc(GMEM_MOVEABLE, 4);
  std::memcpy(GlobalLock(Text), "ours", 4);
  GlobalUnlock(Text);
  SetClipboardData(CF_TEXT, Text);
  CloseClipboard();
  // The listener is added after our own SetClipboardData. The log is then cleared after a 100 ms
  // pump, so only a notice caused by the other client can count.
  ASSERT_TRUE(AddClipboardFormatListener(Child));
  RunUntil([] { return false; }, 100);
  ClearLog();
  ::Window Other = XCreateSimpleWindow(D, DefaultRootWindow(D), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(D, XInternAtom(D, "CLIPBOARD", False), Other, CurrentTime);
  XFlush(D);
  EXPECT_TRUE(RunUntil([&] { return Got(WM_CLIPBOARDUPDATE); }));
  // A further 100 ms gives a second WM_CLIPBOARDUPDATE time to arrive before the count is required
  // to be exactly 1.
  RunUntil([] { return false; }, 100);
  EXPECT_EQ(Codes(Child, {WM_CLIPBOARDUPDATE}).size(), 1u);
  XDestroyWindow(D, Other);

  // The display is closed before the reset and the return to headless, so none of the later tests
  // in this child run inherit the X11 backend.
  XCloseDisplay(D);
  THeadless::Reset();
  UseHeadlessBackend();
}

// ---- What a window manager reads ----------------------------------------------------------------------


// Every top-level window names the program, the process and the window it belongs to, so that a window
// manager can stack and list it; those it manages say what kind they are.
TEST_F(X11Child, TopLevelWindowsDescribeThemselvesToTheWindowManager) {
  if (!std::getenv("ZV_X11_CHILD")) GTEST_SKIP() << "runs only under xvfb-run, started by X11.MatchesHeadlessUnderXvfb";
  ASSERT_TRUE(UseX11Backend(nullptr));
  THeadless::Reset();
  HWND Main = MakeTop("Main form", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(40, 40, 300, 200));
  struct TCase {
    const char* Title;  // empty: the window is named for its class
    DWORD Style, ExStyle;
    bool Owned;
    bool Managed;
    const char* Type;
  } Cases[] = {
      {"Message box", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, WS_EX_DLGMODALFRAME, true, true,
       "_NET_WM_WINDOW_TYPE_DIALOG"},
      {"Floating bar", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, WS_EX_TOOLWINDOW, true, true,
       "_NET_WM_WINDOW_TYPE_UTILITY"},
      {"Another form", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, false, true, "_NET_WM_WINDOW_TYPE_NORMAL"},
      {"Drop-down", WS_POPUP | WS_BORDER | WS_VISIBLE, WS_EX_TOOLWINDOW, true, false, nullptr},
      {"", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, true, false, nullptr},  // a popup menu
      {"Hint", WS_POPUP | WS_BORDER | WS_VISIBLE, WS_EX_TOOLWINDOW, false, false, nullptr},
  };
  // Every case shares one position and size. Owned cases get Main as owner, and they alone must
  // carry WM_TRANSIENT_FOR pointing at Main's X window.
  for (const TCase& C : Cases) MakeTop(C.Title, C.Style, Bounds(80, 80, 160, 120), C.ExStyle, C.Owned ? Main : nullptr);
  RunUntil([] { return false; }, 200);

  Display* D = XOpenDisplay(nullptr);
  ASSERT_NE(D, nullptr);
  const ::Window MainX = FindXWindow(D, "Main form");
  ASSERT_NE(MainX, 0u);
  // The glibc short name of the running program, that is argv[0] without its directory.
  const std::string Instance = program_invocation_short_name;
  // The instance part of WM_CLASS must be the program name as it is. The class part must be the
  // same name with its first letter in upper case, so "demo" would give "demo" and "Demo".
  auto ExpectProgramClass = [&](::Window X) {
    XClassHint Class{};
    ASSERT_TRUE(XGetClassHint(D, X, &Class));
    EXPECT_EQ(std::string(Class.res_name), Instance);
    EXPECT_EQ(Class.res_class[0], char(std::toupper(Instance[0])));
    EXPECT_EQ(std::string(Class.res_class + 1), Instance.substr(1));
    XFree(Class.res_name);
    XFree(Class.res_class);
  };
  ExpectProgramClass(MainX);
  XWMHints* Hints = XGetWMHints(D, MainX);
  ASSERT_NE(Hints, nullptr);
  // A window whose hints claim no input would not be given focus by a window manager that follows
  // the hints.
  EXPECT_TRUE((Hints->flags & InputHint) && Hints->input);
  XFree(Hints);
  XTextProperty Machine{};
  ASSERT_TRUE(XGetWMClientMachine(D, MainX, &Machine));
  char Host[256] = {};
  // The buffer starts zeroed and one byte is held back, so Host stays terminated even for a name
  // that fills it.
  gethostname(Host, sizeof Host - 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(Machine.value)), Host);
  XFree(Machine.value);
  EXPECT_EQ(Property32(D, MainX, "_NET_WM_PID", XA_CARDINAL), long(getpid()));
  EXPECT_EQ(Property32(D, MainX, "_NET_WM_WINDOW_TYPE", XA_ATOM), long(XInternAtom(D, "_NET_WM_WINDOW_TYPE_NORMAL", False)));

  // Its icons, largest first, as ARGB with the transparent pixels clear.
  auto MakeIcon = [](int Size, DWORD Colour) {
    // Every pixel has a zero top byte and only pixel 0 is masked. The checks below expect that
    // pixel to become 0, and every other pixel to gain a full 0xFF alpha.
    std::vector<DWORD> Pixels(size_t(Size * Size), Colour);
    std::vector<BYTE> Mask(Pixels.size(), 0);
    Mask[0] = 1;
    return CreateIconFromPixels(Size, Size, Pixels.data(), Mask.data());
  };
  HICON Small = MakeIcon(16, 0x00C04020), Big = MakeIcon(32, 0x002040C0);
  SendMessage(Main, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(Small));
  SendMessage(Main, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(Big));
  RunUntil([] { return false; }, 100);
  {
    Atom Got;
    int Format;
    unsigned long Count = 0, After;
    unsigned char* Data = nullptr;
    // A length of 4096 is counted in 32-bit items, which is more than the 1284 this icon pair
    // needs.
    ASSERT_EQ(XGetWindowProperty(D, MainX, XInternAtom(D, "_NET_WM_ICON", False), 0, 4096, False, XA_CARDINAL, &Got,
                                 &Format, &Count, &After, &Data),
              Success);
    // Each icon is its width and height followed by its pixels: 2 + 1024 for the 32x32 icon, then
    // 2 + 256 for the 16x16 icon, 1284 items in all, largest first.
    ASSERT_EQ(Count, 2u + 32 * 32 + 2u + 16 * 16);
    // Xlib returns format-32 data as an array of C long. That is why it is read as unsigned long
    // and masked to 32 bits before comparing.
    const unsigned long* V = reinterpret_cast<unsigned long*>(Data);
    EXPECT_EQ(V[0], 32u);
    EXPECT_EQ(V[1], 32u);
    EXPECT_EQ(V[2], 0u) << "transparent";
    EXPECT_EQ(V[3] & 0xFFFFFFFFu, 0xFF2040C0u);
    EXPECT_EQ(V[2 + 32 * 32], 16u);
    // V[2 + 1024] is the small icon's width. Offset +3 skips its height and its transparent pixel
    // 0, landing on pixel 1, which must read as opaque 0xFFC04020.
    EXPECT_EQ(V[2 + 32 * 32 + 3] & 0xFFFFFFFFu, 0xFFC04020u);
    XFree(Data);
  }

  for (const TCase& C : Cases) {
    SCOPED_TRACE(*C.Title ? C.Title : "without a title");
    // The untitled popup-menu case is looked up by the fixture's ClassName instead of a title.
    const ::Window X = FindXWindow(D, *C.Title ? C.Title : ClassName);
    ASSERT_NE(X, 0u) << "no X window of that name";
    XWindowAttributes A;
    ASSERT_TRUE(XGetWindowAttributes(D, X, &A));
    // Managed and override-redirect are opposites. A window the window manager must not touch is
    // marked override-redirect.
    EXPECT_EQ(bool(A.override_redirect), !C.Managed);
    ExpectProgramClass(X);
    EXPECT_EQ(Property32(D, X, "_NET_WM_PID", XA_CARDINAL), long(getpid()));
    ::Window For = 0;
    const bool Transient = XGetTransientForHint(D, X, &For);
    EXPECT_EQ(Transient, C.Owned);
    if (C.Owned) {
      EXPECT_EQ(For, MainX);
    }
    if (C.Managed) {
      EXPECT_EQ(Property32(D, X, "_NET_WM_WINDOW_TYPE", XA_ATOM), long(XInternAtom(D, C.Type, False)));
    }
  }

  // Without a window manager a minimized window is a bar at the bottom-left of the screen.
  ShowWindow(Main, SW_MINIMIZE);
  RunUntil([] { return false; }, 200);
  XWindowAttributes A;
  ASSERT_TRUE(XGetWindowAttributes(D, MainX, &A));
  const int Height = DisplayHeight(D, DefaultScreen(D));
  // With no window manager running, minimizing keeps the X window mapped and only moves and
  // shrinks it.
  EXPECT_EQ(A.map_state, IsViewable);
  // On the 800x600 Xvfb screen, the bar's top is 600 - SM_CYMINIMIZED, at x = 0.
  EXPECT_EQ(TRect(Bounds(A.x, A.y, A.width, A.height)),
            Bounds(0, Height - GetSystemMetrics(SM_CYMINIMIZED), GetSystemMetrics(SM_CXMINIMIZED),
                   GetSystemMetrics(SM_CYMINIMIZED)));
  ShowWindow(Main, SW_RESTORE);
  RunUntil([] { return false; }, 200);
  ASSERT_TRUE(XGetWindowAttributes(D, MainX, &A));
  // Restoring must bring back exactly the bounds Main was created with.
  EXPECT_EQ(TRect(Bounds(A.x, A.y, A.width, A.height)), Bounds(40, 40, 300, 200));

  XCloseDisplay(D);
  THeadless::Reset();
  UseHeadlessBackend();
}

// Where W is among the root's children, bottom first; -1 when it is not there.
int StackIndex(Display* D, ::Window W) {
  ::Window Root, Parent, *Kids = nullptr;
  unsigned Count = 0;
  int Index = -1;
  // XQueryTree lists children bottom to top, so the loop's last match gives the stacking position.
  // A failed query or an absent window both give -1.
  if (!XQueryTree(D, DefaultRootWindow(D), &Root, &Parent, &Kids, &Count)) return -1;
  for (unsigned I = 0; I < Count; ++I)
    if (Kids[I] == W) Index = int(I);
  if (Kids) XFree(Kids);
  // Kids comes from Xlib and is released with XFree before returning.
  return Index;
}

// A toolbar floated, restyled, handed over and docked again is always the X window its kind asks for,
// where it was, above its owner, with what it showed.
TEST_F(X11Child, FloatedAndDockedWindowsAreShownAnewAsTheirKind) {
  if (!std::getenv("ZV_X11_CHILD")) GTEST_SKIP() << "runs only under xvfb-run, started by X11.MatchesHeadlessUnderXvfb";
  ASSERT_TRUE(UseX11Backend(nullptr));
  THeadless::Reset();
  HWND Form = MakeTop("Form", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(20, 20, 360, 240));
  HWND Other = MakeTop("Other form", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(420, 20, 300, 200));
  HWND Bar = MakeChild(Form, Bounds(10, 10, 150, 40), WS_VISIBLE);
  SetWindowText(Bar, "Toolbar");
  Handlers()[Bar] = [](HWND Self, UINT Msg, WPARAM, LPARAM, LRESULT&) {
    if (Msg != WM_PAINT) return false;
    PAINTSTRUCT PS;
    HDC DC = BeginPaint(Self, &PS);
    TRect R;
    GetClientRect(Self, &R);
    HBRUSH B = CreateSolidBrush(RGB(30, 160, 60));
    FillRect(DC, &R, B);
    DeleteObject(B);
    EndPaint(Self, &PS);
    return true;
  };
  const TRect Floating = Bounds(200, 120, 160, 60);
  // Turns Bar into a top-level window owned by Form, with the given style, the tool-window
  // extended style and the fixed Floating rectangle. SWP_FRAMECHANGED makes the style change take
  // effect.
  auto Float = [&](DWORD Style) {
    SetParent(Bar, nullptr);
    // The owner is read between SetParent and the GWL_HWNDPARENT call. At that moment the window
    // must have no owner at all.
    EXPECT_EQ(GetWindow(Bar, GW_OWNER), nullptr) << "a window taken out of its parent has no owner";
    SetWindowLong(Bar, GWL_STYLE, LONG_PTR(Style));
    SetWindowLong(Bar, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
    SetWindowLong(Bar, GWL_HWNDPARENT, reinterpret_cast<LONG_PTR>(Form));
    SetWindowPos(Bar, nullptr, Floating.Left, Floating.Top, Floating.Width(), Floating.Height(),
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  };
  // Changes only the style. Position, size and Z order stay the same, so every floating step still
  // expects the Floating rectangle.
  auto Restyle = [&](DWORD Style) {
    SetWindowLong(Bar, GWL_STYLE, LONG_PTR(Style));
    SetWindowPos(Bar, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  };
  const DWORD Captioned = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  const DWORD Bare = WS_POPUP | WS_BORDER | WS_VISIBLE;

  // Docked means no X window of its own. Managed and OverrideRedirect are the two kinds of
  // top-level X window the checks distinguish.
  enum TKind { Docked, Managed, OverrideRedirect };
  struct TStep {
    const char* What;
    std::function<void()> Do;
    TKind Kind;
    HWND Owner;  // docked: the form showing it
  } Steps[] = {
      {"floated with a caption", [&] { Float(Captioned); }, Managed, Form},
      {"caption taken away", [&] { Restyle(Bare); }, OverrideRedirect, Form},
      {"caption given back while hidden",
       [&] {
         // Hidden first and restyled without WS_VISIBLE, so the restyle itself does not show it.
         // SW_SHOWNA then shows it without activating.
         ShowWindow(Bar, SW_HIDE);
         Restyle(Captioned & ~DWORD(WS_VISIBLE));
         ShowWindow(Bar, SW_SHOWNA);
       },
       Managed, Form},
      {"handed to another owner", [&] { SetWindowLong(Bar, GWL_HWNDPARENT, reinterpret_cast<LONG_PTR>(Other)); },
       Managed, Other},
      {"docked again",
       [&] {
         SetParent(Bar, Form);
         // Back as a child of Form at its original offset (10, 10), with the extended styles
         // cleared.
         SetWindowLong(Bar, GWL_STYLE, WS_CHILD | WS_VISIBLE);
         SetWindowLong(Bar, GWL_EXSTYLE, 0);
         SetWindowPos(Bar, nullptr, 10, 10, 150, 40, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
       },
       Docked, Form},
      {"floated again without a caption", [&] { Float(Bare); }, OverrideRedirect, Form},
  };

  Display* D = XOpenDisplay(nullptr);
  ASSERT_NE(D, nullptr);
  // Lets the two forms reach the screen before the first step runs.
  RunUntil([] { return false; }, 200);
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(Step.What);
    Step.Do();
    RunUntil([] { return false; }, 300);
    const ::Window BarX = FindXWindow(D, "Toolbar");
    // A step's Owner is either Form or Other, so only these two titles are looked up.
    const ::Window OwnerX = FindXWindow(D, Step.Owner == Form ? "Form" : "Other form");
    ASSERT_NE(OwnerX, 0u);
    if (Step.Kind == Docked) {
      EXPECT_EQ(BarX, 0u) << "a docked window has no X window of its own";
    } else {
      ASSERT_NE(BarX, 0u);
      TRect R;
      GetWindowRect(Bar, &R);
      EXPECT_EQ(R, Floating);
      XWindowAttributes A;
      ASSERT_TRUE(XGetWindowAttributes(D, BarX, &A));
      EXPECT_EQ(TRect(Bounds(A.x, A.y, A.width, A.height)), Floating) << "the X window is where the window is";
      EXPECT_EQ(A.map_state, IsViewable);
      EXPECT_EQ(bool(A.override_redirect), Step.Kind == OverrideRedirect);
      // Index in the root's child list, bottom first. A higher index means stacked higher.
      EXPECT_GT(StackIndex(D, BarX), StackIndex(D, OwnerX)) << "above its owner";
      ::Window For = 0;
      // Every floating step, managed or override-redirect, must stay transient for its current
      // owner's X window.
      EXPECT_TRUE(XGetTransientForHint(D, BarX, &For));
      EXPECT_EQ(For, OwnerX);
      if (Step.Kind == Managed) {
        EXPECT_EQ(Property32(D, BarX, "_NET_WM_WINDOW_TYPE", XA_ATOM),
                  long(XInternAtom(D, "_NET_WM_WINDOW_TYPE_UTILITY", False)));
      }
    }
    // What it showed is on the screen, in its client area.
    TRect Client;
    // Taken in every step, docked too. The centre of the client area is mapped to screen
    // coordinates and read back from the root window.
    GetClientRect(Bar, &Client);
    TPoint Middle{Client.Width() / 2, Client.Height() / 2};
    ClientToScreen(Bar, &Middle);
    XImage* Img = XGetImage(D, DefaultRootWindow(D), Middle.X, Middle.Y, 1, 1, AllPlanes, ZPixmap);
    ASSERT_NE(Img, nullptr);
    // RGB(30, 160, 60) is 0x1E, 0xA0, 0x3C, the green that Bar's WM_PAINT handler fills with.
    EXPECT_EQ(XGetPixel(Img, 0, 0) & 0xFFFFFF, 0x1EA03Cu);
    XDestroyImage(Img);
  }

  // A window the toolbar owns stays transient for it when the toolbar gets a new X window.
  MakeTop("Toolbar options", Captioned, Bounds(240, 200, 120, 80), 0, Bar);
  Restyle(Captioned);
  RunUntil([] { return false; }, 300);
  ::Window For = 0;
  ASSERT_TRUE(XGetTransientForHint(D, FindXWindow(D, "Toolbar options"), &For));
  EXPECT_EQ(For, FindXWindow(D, "Toolbar"));

  XCloseDisplay(D);
  THeadless::Reset();
  UseHeadlessBackend();
}

// ---- Under a window manager --------------------------------------------------------------------------

// What the window manager or another program does reaches the program as it would headless: a close
// asked for by the window manager is a sent WM_SYSCOMMAND that the thread's hooks see, and another
// program taking the keyboard deactivates the application until one of its windows is activated again.
std::vector<WPARAM>& HookedCommands() {
  // A function-local static, because the hook is a plain function and cannot capture test state.
  // The test clears it before installing the hook.
  static std::vector<WPARAM> List;
  return List;
}

// WH_CALLWNDPROC hook. LParam points to a CWPSTRUCT describing each sent message. The low four
// bits of a WM_SYSCOMMAND wParam are masked off before recording. The call is always passed on to
// the next hook.
LRESULT RecordSysCommand(int Code, WPARAM WParam, LPARAM LParam) {
  const auto* Data = reinterpret_cast<const CWPSTRUCT*>(LParam);
  if (Code >= 0 && Data && Data->message == WM_SYSCOMMAND) HookedCommands().push_back(Data->wParam & 0xFFF0);
  return CallNextHookEx(nullptr, Code, WParam, LParam);
}

TEST_F(X11Child, WindowManagerCommandsReachTheHooksAndAnotherProgramDeactivates) {
  if (!std::getenv("ZV_X11_CHILD")) GTEST_SKIP() << "runs only under xvfb-run, started by X11.MatchesHeadlessUnderXvfb";
  ASSERT_TRUE(UseX11Backend(nullptr));
  THeadless::Reset();
  HWND Form = MakeTop("Hooked", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(60, 60, 300, 200));
  std::vector<WPARAM> ActivateApp;
  // Records every WM_ACTIVATEAPP flag in order. An SC_CLOSE is taken with result 0, so the close
  // is only counted and the window survives for the activation checks.
  Handlers()[Form] = [&ActivateApp](HWND, UINT Msg, WPARAM WParam, LPARAM, LRESULT& Result) {
    if (Msg == WM_ACTIVATEAPP) ActivateApp.push_back(WParam);
    if (Msg != WM_SYSCOMMAND || (WParam & 0xFFF0) != SC_CLOSE) return false;
    Result = 0;  // kept open: only the delivery counts
    return true;
  };
  HookedCommands().clear();
  // Installed for this thread only. A null module handle goes with a thread-specific hook.
  HHOOK Hook = SetWindowsHookEx(WH_CALLWNDPROC, RecordSysCommand, nullptr, GetCurrentThreadId());
  RunUntil([] { return false; }, 300);
  Display* D = XOpenDisplay(nullptr);
  ASSERT_NE(D, nullptr);
  const ::Window FormX = FindXWindow(D, "Hooked");
  ASSERT_NE(FormX, 0u);

  // The ICCCM close request a window manager sends: WM_PROTOCOLS carrying WM_DELETE_WINDOW. Here
  // it comes from the test's own connection.
  XEvent Close{};
  Close.xclient.type = ClientMessage;
  Close.xclient.window = FormX;
  Close.xclient.message_type = XInternAtom(D, "WM_PROTOCOLS", False);
  Close.xclient.format = 32;
  Close.xclient.data.l[0] = long(XInternAtom(D, "WM_DELETE_WINDOW", False));
  Close.xclient.data.l[1] = CurrentTime;
  // An empty event mask sends the event to the client that created FormX.
  XSendEvent(D, FormX, False, NoEventMask, &Close);
  XFlush(D);
  EXPECT_TRUE(RunUntil([] { return !HookedCommands().empty(); }));
  EXPECT_EQ(HookedCommands(), std::vector<WPARAM>{SC_CLOSE});
  EXPECT_TRUE(IsWindow(Form));

  ASSERT_EQ(GetActiveWindow(), Form);
  ActivateApp.clear();
  const ::Window Other = XCreateSimpleWindow(D, DefaultRootWindow(D), 500, 300, 100, 100, 0, 0, 0);
  XMapWindow(D, Other);
  XSync(D, False);
  // X refuses input focus for a window that is not viewable. The test therefore waits for the
  // other window to be mapped before focusing it.
  EXPECT_TRUE(RunUntil([&] {
    XWindowAttributes A{};
    XGetWindowAttributes(D, Other, &A);
    return A.map_state == IsViewable;
  }));
  XSetInputFocus(D, Other, RevertToParent, CurrentTime);
  XFlush(D);
  EXPECT_TRUE(RunUntil([&] { return !ActivateApp.empty(); }));
  // Focus going to another client must deactivate the application exactly once, with FALSE.
  EXPECT_EQ(ActivateApp, std::vector<WPARAM>{FALSE});
  EXPECT_EQ(GetActiveWindow(), nullptr);
  THeadless::ActivateWindow(Form);
  // Reactivation must add a second WM_ACTIVATEAPP, this time with TRUE.
  EXPECT_TRUE(RunUntil([&] { return ActivateApp.size() == 2; }));
  EXPECT_EQ(ActivateApp.back(), WPARAM(TRUE));
  EXPECT_EQ(GetActiveWindow(), Form);

  UnhookWindowsHookEx(Hook);
  XDestroyWindow(D, Other);
  // The handler refers to the local ActivateApp. It is removed before the window is destroyed, so
  // later messages cannot reach a vector that is about to go away.
  Handlers().erase(Form);
  DestroyWindow(Form);
  XCloseDisplay(D);
  THeadless::Reset();
  UseHeadlessBackend();
}

// Also needs openbox installed. Exactly one test must pass: the only X11WindowManagerChild test.
TEST(X11, MaximizeGoesThroughTheWindowManagerUnderXvfb) {
  if (!OnPath("xvfb-run") || !OnPath("openbox"))
    GTEST_SKIP() << "xvfb-run or openbox is not installed: the window manager test is skipped";
  const TXvfbRun Run = RunSelfUnderXvfb("800x600x24", "X11WindowManagerChild.*");
  EXPECT_EQ(Run.Exit, 0) << Run.Output;
  EXPECT_NE(Run.Output.find("[  PASSED  ] 1 test"), std::string::npos) << Run.Output;
}

class X11WindowManagerChild : public X11Child {
 protected:
  // The window manager is stopped before the base fixture tears down. WindowManager holds -1 until
  // StartWindowManager fills it in.
  void TearDown() override {
    StopWindowManager(WindowManager);
    X11Child::TearDown();
  }
  pid_t WindowManager = -1;
};

// Whether _NET_WM_STATE holds both maximized states.
bool StateMaximized(Display* D, ::Window W) {
  Atom Got;
  int Format;
  unsigned long Count, After;
  unsigned char* Data = nullptr;
  int Found = 0;
  const Atom Vert = XInternAtom(D, "_NET_WM_STATE_MAXIMIZED_VERT", False);
  const Atom Horz = XInternAtom(D, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
  // Reads up to 32 atoms of _NET_WM_STATE and counts those equal to either maximized state. The
  // result is true only when the count reaches two.
  if (XGetWindowProperty(D, W, XInternAtom(D, "_NET_WM_STATE", False), 0, 32, False, XA_ATOM, &Got, &Format, &Count,
                         &After, &Data) == Success &&
      Data && Format == 32)
    for (unsigned long I = 0; I < Count; ++I) {
      const Atom A = Atom(reinterpret_cast<unsigned long*>(Data)[I]);
      Found += A == Vert || A == Horz;
    }
  if (Data) XFree(Data);
  return Found == 2;
}

// The caption button Hit of a top-level window, in screen coordinates.
TPoint CaptionButton(HWND Wnd, int Hit) {
  TRect R;
  GetWindowRect(Wnd, &R);
  // Scans from the window's top edge through the caption height plus 8 rows. Each row is scanned
  // from right to left with WM_NCHITTEST, and the first hit is the button's top-right pixel.
  // Moving 3 left and 3 down puts the click inside the button.
  for (int Y = R.Top; Y < R.Top + GetSystemMetrics(SM_CYCAPTION) + 8; ++Y)
    for (int X = R.Right - 1; X > R.Left; --X)
      if (SendMessage(Wnd, WM_NCHITTEST, 0, MAKELPARAM(X, Y)) == LRESULT(Hit)) return {X - 3, Y + 3};
  ADD_FAILURE() << "no caption button " << Hit;
  return {0, 0};
}

// The maximize button asks the window manager, which then holds the window maximized; the restore
// button asks it back, and the window returns where it was.
TEST_F(X11WindowManagerChild, MaximizeAndRestoreGoThroughTheWindowManager) {
  if (!std::getenv("ZV_X11_CHILD")) GTEST_SKIP() << "runs only under xvfb-run, started by X11.MaximizeGoesThrough...";
  Display* D = XOpenDisplay(nullptr);
  ASSERT_NE(D, nullptr);
  // The window manager is started before any window exists, so it manages the form from its first
  // map.
  ASSERT_TRUE(StartWindowManager(D, WindowManager));
  ASSERT_TRUE(UseX11Backend(nullptr));
  THeadless::Reset();
  const TRect Normal = Bounds(60, 60, 300, 200);
  HWND Form = MakeTop("Form", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Normal);
  RunUntil([] { return false; }, 500);
  // Searched deeper than the root's direct children, because under a window manager the form need
  // not be a child of the root.
  const ::Window FormX = ::Window(FindXWindowDeep(D, "Form"));
  ASSERT_NE(FormX, 0u);
  EXPECT_FALSE(StateMaximized(D, FormX));

  auto Click = [&](TPoint P) {
    XTestFakeMotionEvent(D, -1, P.X, P.Y, 0);
    XTestFakeButtonEvent(D, 1, True, 0);
    XTestFakeButtonEvent(D, 1, False, 0);
    XFlush(D);
  };
  // Where the X server shows the window, in screen coordinates.
  auto XRect = [&] {
    XWindowAttributes A{};
    XGetWindowAttributes(D, FormX, &A);
    int X = 0, Y = 0;
    ::Window Child;
    XTranslateCoordinates(D, FormX, DefaultRootWindow(D), 0, 0, &X, &Y, &Child);
    return Bounds(X, Y, A.width, A.height);
  };

  // Managed, in place and focused before the user clicks.
  const Atom WmState = XInternAtom(D, "WM_STATE", False);
  EXPECT_TRUE(RunUntil([&] {
    ::Window Focus = 0;
    int Revert = 0;
    XGetInputFocus(D, &Focus, &Revert);
    // ICCCM NormalState in WM_STATE means the window manager has taken the window on. Position and
    // focus must also have settled before the click.
    return Property32(D, FormX, "WM_STATE", WmState) == NormalState && XRect() == Normal && Focus == FormX;
  })) << "WM_STATE " << Property32(D, FormX, "WM_STATE", WmState) << " at " << XRect().Left << "," << XRect().Top
      << " " << XRect().Width() << "x" << XRect().Height();
  Click(CaptionButton(Form, HTMAXBUTTON));
  EXPECT_TRUE(RunUntil([&] { return IsZoomed(Form) && StateMaximized(D, FormX); }))
      << "zoomed " << IsZoomed(Form) << ", _NET_WM_STATE maximized " << StateMaximized(D, FormX);
  RunUntil([] { return false; }, 300);
  TRect R;
  GetWindowRect(Form, &R);
  EXPECT_EQ(R, XRect()) << "the window is where the window manager put it";
  // On the 800-pixel-wide screen, a maximized frame must cover most of the width.
  EXPECT_GE(R.Width(), 700);

  // The same hit code is used again: on a maximized window this button is the one that restores.
  Click(CaptionButton(Form, HTMAXBUTTON));
  EXPECT_TRUE(RunUntil([&] { return !IsZoomed(Form) && !StateMaximized(D, FormX); }));
  RunUntil([] { return false; }, 300);
  GetWindowRect(Form, &R);
  // Both the window rectangle and the X server's view must be back at the exact bounds the form
  // was created with.
  EXPECT_EQ(R, Normal);
  EXPECT_EQ(XRect(), Normal);

  DestroyWindow(Form);
  XCloseDisplay(D);
  THeadless::Reset();
  UseHeadlessBackend();
}

}  // namespace
