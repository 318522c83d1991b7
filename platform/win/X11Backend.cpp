// The X11 backend: each shown top-level window is an X window showing its part of the composed screen
// (XShm when the server offers it, else XPutImage); X input goes into the same injection path as
// headless input; the pointer is grabbed while a window has capture; cursors, the bell and the
// CLIPBOARD selection for text.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/win/server/Backend.h"
#include "platform/win/server/Server.h"

// X11 last: it defines None, Bool, Status and the like as macros.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/keysym.h>

namespace zv::win {

void ClipboardLost();

namespace {

bool TrappedError = false;
int TrapErrors(Display*, XErrorEvent*) {
  TrappedError = true;
  return 0;
}

UINT VkOfKeysym(KeySym K) {
  if (K >= XK_a && K <= XK_z) return UINT('A' + (K - XK_a));
  if (K >= XK_A && K <= XK_Z) return UINT('A' + (K - XK_A));
  if (K >= XK_0 && K <= XK_9) return UINT('0' + (K - XK_0));
  if (K >= XK_F1 && K <= XK_F24) return UINT(VK_F1 + (K - XK_F1));
  if (K >= XK_KP_0 && K <= XK_KP_9) return UINT(VK_NUMPAD0 + (K - XK_KP_0));
  switch (K) {
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Tab:
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_BackSpace: return VK_BACK;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_Left:
    case XK_KP_Left: return VK_LEFT;
    case XK_Right:
    case XK_KP_Right: return VK_RIGHT;
    case XK_Up:
    case XK_KP_Up: return VK_UP;
    case XK_Down:
    case XK_KP_Down: return VK_DOWN;
    case XK_Home:
    case XK_KP_Home: return VK_HOME;
    case XK_End:
    case XK_KP_End: return VK_END;
    case XK_Prior:
    case XK_KP_Prior: return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next: return VK_NEXT;
    case XK_Insert:
    case XK_KP_Insert: return VK_INSERT;
    case XK_Delete:
    case XK_KP_Delete: return VK_DELETE;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift: return VK_MENU;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_Num_Lock: return VK_NUMLOCK;
    case XK_Scroll_Lock: return VK_SCROLL;
    case XK_Pause: return VK_PAUSE;
    case XK_Print: return VK_SNAPSHOT;
    case XK_Menu: return VK_APPS;
    case XK_Super_L: return VK_LWIN;
    case XK_Super_R: return VK_RWIN;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_KP_Decimal: return VK_DECIMAL;
    case XK_KP_Divide: return VK_DIVIDE;
    case XK_minus: return VK_OEM_MINUS;
    case XK_equal: return VK_OEM_PLUS;
    case XK_bracketleft: return VK_OEM_4;
    case XK_bracketright: return VK_OEM_6;
    case XK_backslash: return VK_OEM_5;
    case XK_semicolon: return VK_OEM_1;
    case XK_apostrophe: return VK_OEM_7;
    case XK_comma: return VK_OEM_COMMA;
    case XK_period: return VK_OEM_PERIOD;
    case XK_slash: return VK_OEM_2;
    case XK_grave: return VK_OEM_3;
    default: return 0;
  }
}

unsigned FontCursorOf(int Id) {
  switch (Id) {
    case 32513: return XC_xterm;
    case 32514:
    case 32650:
    case 32705: return XC_watch;
    case 32515: return XC_crosshair;
    case 32516: return XC_sb_up_arrow;
    case 32640:
    case 32646: return XC_fleur;
    case 32642: return XC_bottom_right_corner;
    case 32643: return XC_bottom_left_corner;
    case 32644:
    case 32703: return XC_sb_h_double_arrow;
    case 32645:
    case 32704: return XC_sb_v_double_arrow;
    case 32648:
    case 32702: return XC_circle;
    case 32649: return XC_hand2;
    case 32651: return XC_question_arrow;
    default: return XC_left_ptr;
  }
}

void (*DisplayLost)() = nullptr;

// Xlib calls this once the connection is gone and ends the process if it returns. Requests on the dead
// display return at once from here on, so the handler may still let the program store its work.
void OnConnectionLost(Display*, void*) {
  static bool Once = false;
  if (!Once) {
    Once = true;
    if (DisplayLost) DisplayLost();
  }
  std::fflush(nullptr);
  _exit(1);
}

// Xlib's own handler would end the process here; returning lets it call the exit handler above.
int ReportConnectionLost(Display* D) {
  std::fprintf(stderr, "X connection to %s broken (explicit kill or server shutdown).\n", DisplayString(D));
  return 0;
}

class TX11Backend final : public TBackend {
 public:
  explicit TX11Backend(Display* D) : Dpy(D) {
    // A request about a window that just went away must not end the program.
    XSetErrorHandler(&TrapErrors);
    XSetIOErrorHandler(&ReportConnectionLost);
    XSetIOErrorExitHandler(Dpy, &OnConnectionLost, nullptr);
    // A write to the X server that went away must reach the handler above as EPIPE, not kill the process.
    struct sigaction Pipe {};
    if (sigaction(SIGPIPE, nullptr, &Pipe) == 0 && Pipe.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
    Screen = DefaultScreen(Dpy);
    Root = RootWindow(Dpy, Screen);
    Start = std::chrono::steady_clock::now();
    if (pipe(WakePipe) == 0) {
      fcntl(WakePipe[0], F_SETFL, O_NONBLOCK);
      fcntl(WakePipe[1], F_SETFL, O_NONBLOCK);
    }
    XSetWindowAttributes A{};
    A.override_redirect = True;
    A.event_mask = PropertyChangeMask;
    Utility = XCreateWindow(Dpy, Root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                            CWOverrideRedirect | CWEventMask, &A);
    Gc = XCreateGC(Dpy, Root, 0, nullptr);
    AtomClipboard = XInternAtom(Dpy, "CLIPBOARD", False);
    AtomUtf8 = XInternAtom(Dpy, "UTF8_STRING", False);
    AtomTargets = XInternAtom(Dpy, "TARGETS", False);
    AtomText = XInternAtom(Dpy, "TEXT", False);
    AtomProtocols = XInternAtom(Dpy, "WM_PROTOCOLS", False);
    AtomDelete = XInternAtom(Dpy, "WM_DELETE_WINDOW", False);
    AtomMotif = XInternAtom(Dpy, "_MOTIF_WM_HINTS", False);
    AtomNetName = XInternAtom(Dpy, "_NET_WM_NAME", False);
    AtomNetPid = XInternAtom(Dpy, "_NET_WM_PID", False);
    AtomNetIcon = XInternAtom(Dpy, "_NET_WM_ICON", False);
    AtomNetType = XInternAtom(Dpy, "_NET_WM_WINDOW_TYPE", False);
    AtomTypeNormal = XInternAtom(Dpy, "_NET_WM_WINDOW_TYPE_NORMAL", False);
    AtomTypeDialog = XInternAtom(Dpy, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    AtomTypeUtility = XInternAtom(Dpy, "_NET_WM_WINDOW_TYPE_UTILITY", False);
    AtomNetCheck = XInternAtom(Dpy, "_NET_SUPPORTING_WM_CHECK", False);
    AtomWmState = XInternAtom(Dpy, "WM_STATE", False);
    AtomNetState = XInternAtom(Dpy, "_NET_WM_STATE", False);
    AtomMaxVert = XInternAtom(Dpy, "_NET_WM_STATE_MAXIMIZED_VERT", False);
    AtomMaxHorz = XInternAtom(Dpy, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
    AtomWmSelection = XInternAtom(Dpy, ("WM_S" + std::to_string(Screen)).c_str(), False);
    AtomTransfer = XInternAtom(Dpy, "ZV_SELECTION", False);
    UseShm = XShmQueryExtension(Dpy);
    ReadKeyboardMapping();
  }

  ~TX11Backend() override {
    FreeImage();
    for (auto& [H, C] : FontCursors) XFreeCursor(Dpy, C);
    if (Custom) XFreeCursor(Dpy, Custom);
    for (auto& [H, X] : Windows) XDestroyWindow(Dpy, X.Id);
    XDestroyWindow(Dpy, Utility);
    XFreeGC(Dpy, Gc);
    XCloseDisplay(Dpy);
    close(WakePipe[0]);
    close(WakePipe[1]);
  }

  std::int64_t Now() override {
    using namespace std::chrono;
    return ClockStart + duration_cast<milliseconds>(steady_clock::now() - Start).count();
  }

  TSize ScreenSize() override { return {DisplayWidth(Dpy, Screen), DisplayHeight(Dpy, Screen)}; }
  // We draw in 32-bit pixels on 24- and 32-bit visuals alike.
  int BitsPerPixel() override {
    const int Depth = DefaultDepth(Dpy, Screen);
    return Depth == 24 ? 32 : Depth;
  }

  void WindowShown(HWND Wnd, const TRect& R, const TWindowRole& Role, const std::string& Title) override {
    auto It = Windows.find(Wnd);
    // Hidden as one kind, shown as another: the X window it had no longer fits.
    if (It != Windows.end() && !Fits(It->second, Role)) {
      DestroyXWindow(It);
      It = Windows.end();
    }
    if (It == Windows.end()) It = CreateXWindow(Wnd, R, Role, Title);
    else TakeRole(It->second, Role);
    // A window manager reads the state of a window it is about to map from the window itself.
    if (!It->second.Mapped) DescribeState(It->second, IsMaximized(Wnd));
    // Shown without activation (a tool box beside an editor): a user time of 0 asks the window manager
    // not to give it the focus when it maps it, so the active window stays active.
    const Atom UserTime = XInternAtom(Dpy, "_NET_WM_USER_TIME", False);
    if (TWnd* W = Find(Wnd); W && W->ShownNoActivate) {
      const long Zero = 0;
      XChangeProperty(Dpy, It->second.Id, UserTime, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&Zero), 1);
    } else {
      XDeleteProperty(Dpy, It->second.Id, UserTime);
    }
    It->second.Rect = R;
    XMoveResizeWindow(Dpy, It->second.Id, R.Left, R.Top, unsigned(std::max(1, R.Width())),
                      unsigned(std::max(1, R.Height())));
    XMapRaised(Dpy, It->second.Id);
    It->second.Mapped = true;
    It->second.Iconic = false;
    Exposed(R);
    XFlush(Dpy);
  }

  void WindowRoleChanged(HWND Wnd, const TWindowRole& Role) override {
    auto It = Windows.find(Wnd);
    if (It == Windows.end() || It->second.Role == Role) return;
    if (Fits(It->second, Role)) {
      TakeRole(It->second, Role);
      XFlush(Dpy);
      return;
    }
    // Override-redirect and the window type are read when a window is mapped: a fresh X window in the
    // same place takes the new kind, and the next present gives it the old one's pixels.
    const TXWindow Old = It->second;
    const bool Focused = FocusWindow() == Old.Id;
    const bool Top = TopWindow == Old.Id;
    DestroyXWindow(It);
    TXWindow& X = CreateXWindow(Wnd, Old.Rect, Role, Old.Title)->second;
    if (Top) TopWindow = X.Id;
    X.Mapped = Old.Mapped;
    X.Iconic = Old.Iconic;
    DescribeState(X, IsMaximized(Wnd));
    if (X.Mapped && !X.Iconic) {
      XMapRaised(Dpy, X.Id);
      Exposed(X.Rect);
      if (Focused) Activated(Wnd);
    } else if (X.Mapped && Role.Managed && WindowManagerRunning()) {
      // An icon stays one; a popup cannot be one and waits unmapped to be restored.
      XMapWindow(Dpy, X.Id);
      XIconifyWindow(Dpy, X.Id, Screen);
    }
    XFlush(Dpy);
  }

  void WindowHidden(HWND Wnd) override {
    auto It = Windows.find(Wnd);
    if (It == Windows.end()) return;
    XUnmapWindow(Dpy, It->second.Id);
    It->second.Mapped = false;
    XFlush(Dpy);
  }

  void WindowMoved(HWND Wnd, const TRect& R) override {
    auto It = Windows.find(Wnd);
    // An icon of the window manager keeps its X window where it was, for when it comes back.
    if (It == Windows.end() || It->second.Iconic) return;
    It->second.Rect = R;
    XMoveResizeWindow(Dpy, It->second.Id, R.Left, R.Top, unsigned(std::max(1, R.Width())),
                      unsigned(std::max(1, R.Height())));
    Exposed(R);
  }

  void WindowDestroyed(HWND Wnd) override {
    auto It = Windows.find(Wnd);
    if (It == Windows.end()) return;
    DestroyXWindow(It);
    XFlush(Dpy);
  }

  void WindowTitle(HWND Wnd, const std::string& Title) override {
    auto It = Windows.find(Wnd);
    if (It == Windows.end()) return;
    It->second.Title = Title;
    // A window without text (a menu, a drop-down) is named for its window class, so that tools and
    // window managers that list windows can tell it apart.
    std::string Name = Title;
    if (Name.empty())
      if (TWnd* W = Find(Wnd); W && W->Class) Name = W->Class->Name;
    XStoreName(Dpy, It->second.Id, Name.c_str());
    XChangeProperty(Dpy, It->second.Id, AtomNetName, AtomUtf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(Name.data()), int(Name.size()));
  }

  void WindowIconsChanged(HWND Wnd) override {
    auto It = Windows.find(Wnd);
    if (It == Windows.end()) return;
    DescribeIcons(It->second, Wnd);
    XFlush(Dpy);
  }

  void Activated(HWND Wnd) override {
    auto It = Windows.find(Wnd);
    if (It == Windows.end() || !It->second.Mapped) return;
    XWindowAttributes A;
    if (XGetWindowAttributes(Dpy, It->second.Id, &A) && A.map_state == IsViewable)
      XSetInputFocus(Dpy, It->second.Id, RevertToParent, CurrentTime);
    XFlush(Dpy);
  }

  bool Iconify(HWND Wnd, bool On) override {
    auto It = Windows.find(Wnd);
    if (It == Windows.end()) return false;
    TXWindow& X = It->second;
    if (!On) {
      if (X.Iconic && X.Mapped) XMapRaised(Dpy, X.Id);
      X.Iconic = false;
      XFlush(Dpy);
      return false;
    }
    if (!X.Role.Managed || !X.Mapped || !WindowManagerRunning()) return false;
    X.Iconic = true;
    XIconifyWindow(Dpy, X.Id, Screen);
    XFlush(Dpy);
    return true;
  }

  void Maximize(HWND Wnd, bool On) override {
    auto It = Windows.find(Wnd);
    if (It == Windows.end() || !It->second.Role.Managed || It->second.Maximized == On) return;
    TXWindow& X = It->second;
    if (!X.Mapped || !WindowManagerRunning()) {
      DescribeState(X, On);
      XFlush(Dpy);
      return;
    }
    // A mapped window's state belongs to the window manager: it is asked (EWMH), and where it puts the
    // window comes back as a ConfigureNotify the server follows.
    X.Maximized = On;
    XEvent E{};
    E.xclient.type = ClientMessage;
    E.xclient.window = X.Id;
    E.xclient.message_type = AtomNetState;
    E.xclient.format = 32;
    E.xclient.data.l[0] = On ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
    E.xclient.data.l[1] = long(AtomMaxVert);
    E.xclient.data.l[2] = long(AtomMaxHorz);
    E.xclient.data.l[3] = 1;  // from an application
    XSendEvent(Dpy, Root, False, SubstructureRedirectMask | SubstructureNotifyMask, &E);
    XFlush(Dpy);
  }

  void Restack(const std::vector<HWND>& TopFirst) override {
    std::vector<::Window> List;
    for (HWND H : TopFirst) {
      auto It = Windows.find(H);
      if (It != Windows.end() && It->second.Mapped) List.push_back(It->second.Id);
    }
    if (List.empty()) return;
    XRaiseWindow(Dpy, List.front());
    if (List.size() > 1) XRestackWindows(Dpy, List.data(), int(List.size()));
    TopWindow = List.front();
    XFlush(Dpy);
  }

  void Present(const TSurface& Screen, const TRegionData& Dirty) override {
    if (!EnsureImage(Screen.Width(), Screen.Height())) return;
    TRegionData All = Dirty.Union(Pending);
    Pending = TRegionData();
    const TRect Bounds = Screen.BoundsRect();
    for (TRect R : All.Rects()) {
      if (!IntersectRect(&R, &R, &Bounds)) continue;
      for (int Y = R.Top; Y < R.Bottom; ++Y)
        std::memcpy(Image->data + std::size_t(Y) * std::size_t(Image->bytes_per_line) + std::size_t(R.Left) * 4,
                    Screen.Row(Y) + R.Left, std::size_t(R.Width()) * 4);
    }
    for (auto& [H, X] : Windows) {
      if (!X.Mapped) continue;
      for (const TRect& D : All.Rects()) {
        TRect R;
        if (!IntersectRect(&R, &D, &X.Rect) || !IntersectRect(&R, &R, &Bounds)) continue;
        if (Shm)
          XShmPutImage(Dpy, X.Id, Gc, Image, R.Left, R.Top, R.Left - X.Rect.Left, R.Top - X.Rect.Top,
                       unsigned(R.Width()), unsigned(R.Height()), False);
        else
          XPutImage(Dpy, X.Id, Gc, Image, R.Left, R.Top, R.Left - X.Rect.Left, R.Top - X.Rect.Top,
                    unsigned(R.Width()), unsigned(R.Height()));
      }
    }
    XSync(Dpy, False);
  }

  void Wait(int TimeoutMs) override {
    XFlush(Dpy);
    if (!XPending(Dpy) && TimeoutMs != 0) {
      pollfd Fds[2] = {{ConnectionNumber(Dpy), POLLIN, 0}, {WakePipe[0], POLLIN, 0}};
      poll(Fds, 2, TimeoutMs < 0 ? -1 : TimeoutMs);
    }
    char Drain[64];
    while (read(WakePipe[0], Drain, sizeof Drain) > 0) {
    }
    TServerLock L;
    while (XPending(Dpy)) {
      XEvent E;
      XNextEvent(Dpy, &E);
      Handle(E);
    }
  }

  void Wake() override {
    const char C = 1;
    ssize_t Ignored = write(WakePipe[1], &C, 1);
    (void)Ignored;
  }

  void SetCursor(HCURSOR Cursor) override {
    const TCursorRec* R = CursorInfo(Cursor);
    ::Cursor X = 0;
    if (!R) {
      X = BlankCursor();
    } else if (R->ShapeId) {
      unsigned Shape = FontCursorOf(R->ShapeId);
      auto It = FontCursors.find(Shape);
      if (It == FontCursors.end()) It = FontCursors.emplace(Shape, XCreateFontCursor(Dpy, Shape)).first;
      X = It->second;
    } else {
      X = PixelCursor(*R);
    }
    CurrentCursor = X;
    for (auto& [H, W] : Windows) XDefineCursor(Dpy, W.Id, X);
    XFlush(Dpy);
  }

  void SetCursorPos(TPoint P) override {
    XWarpPointer(Dpy, None, Root, 0, 0, 0, 0, P.X, P.Y);
    XFlush(Dpy);
  }

  void Grab(bool On) override {
    GrabWindow = 0;
    if (!On) {
      XUngrabPointer(Dpy, CurrentTime);
      XFlush(Dpy);
      return;
    }
    // On the root, which is always viewable: a grab on one of our windows ends when that window is
    // unmapped (a dragged bar docking on its way), and a release off our windows would then be lost.
    if (XGrabPointer(Dpy, Root, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                     GrabModeAsync, None, CurrentCursor, CurrentTime) == GrabSuccess)
      GrabWindow = Root;
    XFlush(Dpy);
  }

  void Beep() override {
    XBell(Dpy, 0);
    XFlush(Dpy);
  }

  void SetClipboardText(const std::string& Text) override {
    ClipText = Text;
    XSetSelectionOwner(Dpy, AtomClipboard, Utility, CurrentTime);
    XFlush(Dpy);
  }

  bool GetClipboardText(std::string& Text) override {
    ::Window Owner = XGetSelectionOwner(Dpy, AtomClipboard);
    if (Owner == None) return false;
    if (Owner == Utility) {
      Text = ClipText;
      return true;
    }
    Atom Type = None;
    std::vector<BYTE> Data;
    if (!ConvertClipboard(AtomUtf8, Type, Data) || (Type != AtomUtf8 && Type != XA_STRING)) return false;
    Text.assign(Data.begin(), Data.end());
    return true;
  }

  bool ClipboardOffers(const std::string& MimeType) override {
    ::Window Owner = XGetSelectionOwner(Dpy, AtomClipboard);
    if (Owner == None || Owner == Utility) return false;
    Atom Type = None;
    std::vector<BYTE> Data;
    if (!ConvertClipboard(AtomTargets, Type, Data, 32) || Type != XA_ATOM) return false;
    const Atom Wanted = XInternAtom(Dpy, MimeType.c_str(), False);
    for (std::size_t I = 0; I + sizeof(Atom) <= Data.size(); I += sizeof(Atom)) {
      Atom A;
      std::memcpy(&A, Data.data() + I, sizeof(Atom));
      if (A == Wanted) return true;
    }
    return false;
  }

  bool GetClipboardData(const std::string& MimeType, std::vector<BYTE>& Data) override {
    ::Window Owner = XGetSelectionOwner(Dpy, AtomClipboard);
    if (Owner == None || Owner == Utility) return false;
    const Atom Wanted = XInternAtom(Dpy, MimeType.c_str(), False);
    Atom Type = None;
    return ConvertClipboard(Wanted, Type, Data) && Type == Wanted;
  }

 private:
  // Asks the selection's owner for Target and reads the answer (items of ItemBits bits, as Xlib hands
  // them: 32-bit items as longs); false when it does not answer within a second. At most 16 MB; larger
  // transfers (the incremental protocol) are not taken.
  bool ConvertClipboard(Atom Target, Atom& Type, std::vector<BYTE>& Out, int ItemBits = 8) {
    XConvertSelection(Dpy, AtomClipboard, Target, AtomTransfer, Utility, CurrentTime);
    XFlush(Dpy);
    const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    XEvent E;
    while (!XCheckTypedWindowEvent(Dpy, Utility, SelectionNotify, &E)) {
      if (std::chrono::steady_clock::now() > Until) return false;
      pollfd Fd{ConnectionNumber(Dpy), POLLIN, 0};
      poll(&Fd, 1, 10);
    }
    if (E.xselection.property == None) return false;
    int Format;
    unsigned long Count, After;
    unsigned char* Data = nullptr;
    if (XGetWindowProperty(Dpy, Utility, AtomTransfer, 0, 4L << 20, True, AnyPropertyType, &Type, &Format, &Count,
                           &After, &Data) != Success)
      return false;
    const bool Ok = Data && Format == ItemBits;
    if (Ok) {
      const std::size_t Bytes = Format == 32 ? Count * sizeof(long) : Count * std::size_t(Format / 8);
      Out.assign(Data, Data + Bytes);
    }
    if (Data) XFree(Data);
    return Ok;
  }

  struct TXWindow {
    ::Window Id = 0;
    TRect Rect{};
    TWindowRole Role;     // not managed: override-redirect, no window manager between us and the screen
    bool Mapped = false;  // shown as far as the server knows
    bool Iconic = false;  // the window manager holds it as an icon
    bool Maximized = false;  // as last told to the window manager
    std::string Title;
  };

  // Whether an X window made for one role can show another: the owner alone may change in place.
  static bool Fits(const TXWindow& X, const TWindowRole& Role) {
    return X.Role.Managed == Role.Managed && (!Role.Managed || X.Role.Kind == Role.Kind);
  }

  // A new, unmapped X window for Wnd.
  std::map<HWND, TXWindow>::iterator CreateXWindow(HWND Wnd, const TRect& R, const TWindowRole& Role,
                                                   const std::string& Title) {
    XSetWindowAttributes A{};
    A.override_redirect = Role.Managed ? False : True;
    A.background_pixmap = None;
    A.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask |
                   KeyReleaseMask | StructureNotifyMask | FocusChangeMask | KeymapStateMask | LeaveWindowMask |
                   PropertyChangeMask;
    A.cursor = CurrentCursor;
    ::Window Id = XCreateWindow(Dpy, Root, R.Left, R.Top, unsigned(std::max(1, R.Width())),
                                unsigned(std::max(1, R.Height())), 0, CopyFromParent, InputOutput, CopyFromParent,
                                CWOverrideRedirect | CWBackPixmap | CWEventMask | (CurrentCursor ? CWCursor : 0), &A);
    auto It = Windows.insert_or_assign(Wnd, TXWindow{Id, R, Role, false, false, false, {}}).first;
    ByX[Id] = Wnd;
    DescribeClient(It->second);
    DescribeIcons(It->second, Wnd);
    if (Role.Managed) DescribeToWindowManager(It->second, R);
    WindowTitle(Wnd, Title);
    // Windows transient for the one this replaces follow the new one.
    for (auto& [H, X] : Windows)
      if (X.Role.Owner == Wnd) DescribeOwner(X);
    return It;
  }

  void DestroyXWindow(std::map<HWND, TXWindow>::iterator It) {
    ByX.erase(It->second.Id);
    if (TopWindow == It->second.Id) TopWindow = 0;
    XDestroyWindow(Dpy, It->second.Id);
    Windows.erase(It);
  }

  // A role the X window fits: only the owner may differ.
  void TakeRole(TXWindow& X, const TWindowRole& Role) {
    const bool OwnerChanged = X.Role.Owner != Role.Owner;
    X.Role = Role;
    // Window managers follow WM_TRANSIENT_FOR on a mapped window too.
    if (OwnerChanged) DescribeOwner(X);
  }

  // WM_TRANSIENT_FOR names the owner's X window, or is gone when the window has no shown owner. Popups
  // carry it too: a window manager or a compositor stacks and groups them by it.
  void DescribeOwner(const TXWindow& X) {
    if (auto O = Windows.find(X.Role.Owner); O != Windows.end())
      XSetTransientForHint(Dpy, X.Id, O->second.Id);
    else
      XDeleteProperty(Dpy, X.Id, XA_WM_TRANSIENT_FOR);
  }

  // _NET_WM_ICON: each of the window's icons as width, height and ARGB pixels, largest first.
  void DescribeIcons(const TXWindow& X, HWND Wnd) {
    std::vector<long> Data;
    if (const TWnd* W = Find(Wnd))
      for (HICON I : WindowIcons(W)) {
        const TCursorRec* R = CursorInfo(I);
        Data.push_back(R->Width);
        Data.push_back(R->Height);
        for (size_t K = 0; K < R->Pixels.size(); ++K) {
          const bool Transparent = !R->Mask.empty() && R->Mask[K];
          Data.push_back(Transparent ? 0 : long(0xFF000000u | (R->Pixels[K] & 0xFFFFFF)));
        }
      }
    if (Data.empty())
      XDeleteProperty(Dpy, X.Id, AtomNetIcon);
    else
      XChangeProperty(Dpy, X.Id, AtomNetIcon, XA_CARDINAL, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(Data.data()), int(Data.size()));
  }

  static bool IsMaximized(HWND Wnd) {
    const TWnd* W = Find(Wnd);
    return W && (W->Style & WS_MAXIMIZE);
  }

  // _NET_WM_STATE of a window no window manager holds yet (or none runs): written by us.
  void DescribeState(TXWindow& X, bool Maximized) {
    X.Maximized = Maximized;
    if (!X.Role.Managed) return;
    if (Maximized) {
      Atom States[2] = {AtomMaxVert, AtomMaxHorz};
      XChangeProperty(Dpy, X.Id, AtomNetState, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(States),
                      2);
    } else {
      XDeleteProperty(Dpy, X.Id, AtomNetState);
    }
  }

  ::Window FocusWindow() {
    ::Window Focus = 0;
    int Revert = 0;
    XGetInputFocus(Dpy, &Focus, &Revert);
    return Focus;
  }

  // The properties a window manager reads before it maps a managed window.
  void DescribeToWindowManager(const TXWindow& X, const TRect& R) {
    const TWindowRole& Role = X.Role;
    XSizeHints Hints{};
    Hints.flags = USPosition | USSize | PPosition | PSize;
    Hints.x = R.Left;
    Hints.y = R.Top;
    Hints.width = std::max(1, R.Width());
    Hints.height = std::max(1, R.Height());
    XSetWMNormalHints(Dpy, X.Id, &Hints);
    XSetWMProtocols(Dpy, X.Id, &AtomDelete, 1);
    long Motif[5] = {2, 0, 0, 0, 0};  // decorations: none, we draw our own frame
    XChangeProperty(Dpy, X.Id, AtomMotif, AtomMotif, 32, PropModeReplace, reinterpret_cast<unsigned char*>(Motif), 5);

    XWMHints WmHints{};
    WmHints.flags = InputHint | StateHint;
    WmHints.input = True;
    WmHints.initial_state = NormalState;
    XSetWMHints(Dpy, X.Id, &WmHints);
    Atom Type = Role.Kind == TWindowRole::Utility  ? AtomTypeUtility
                : Role.Kind == TWindowRole::Dialog ? AtomTypeDialog
                                                   : AtomTypeNormal;
    XChangeProperty(Dpy, X.Id, AtomNetType, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&Type), 1);
  }

  // What every window of ours carries, managed or not: the program, the machine and the process.
  void DescribeClient(const TXWindow& X) {
    std::string Instance = program_invocation_short_name ? program_invocation_short_name : "";
    if (Instance.empty()) Instance = "program";
    std::string Class = Instance;
    Class[0] = char(std::toupper(static_cast<unsigned char>(Class[0])));
    XClassHint ClassHint{Instance.data(), Class.data()};
    XSetClassHint(Dpy, X.Id, &ClassHint);
    char Host[256] = {};
    if (gethostname(Host, sizeof Host - 1) == 0) {
      char* List[1] = {Host};
      XTextProperty Machine{};
      if (XStringListToTextProperty(List, 1, &Machine)) {
        XSetWMClientMachine(Dpy, X.Id, &Machine);
        XFree(Machine.value);
      }
    }
    long Pid = long(getpid());
    XChangeProperty(Dpy, X.Id, AtomNetPid, XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&Pid), 1);
    DescribeOwner(X);
  }

  // A window manager owns the screen's WM_Sn selection (ICCCM) or names its check window (EWMH).
  bool WindowManagerRunning() {
    if (XGetSelectionOwner(Dpy, AtomWmSelection) != None) return true;
    Atom Type;
    int Format;
    unsigned long Count, After;
    unsigned char* Data = nullptr;
    bool Found = false;
    if (XGetWindowProperty(Dpy, Root, AtomNetCheck, 0, 1, False, XA_WINDOW, &Type, &Format, &Count, &After, &Data) ==
            Success &&
        Data && Format == 32 && Count == 1) {
      const ::Window Check = ::Window(*reinterpret_cast<unsigned long*>(Data));
      XWindowAttributes A;
      TrappedError = false;
      Found = XGetWindowAttributes(Dpy, Check, &A) && !TrappedError;
    }
    if (Data) XFree(Data);
    return Found;
  }

  // The ICCCM state the window manager gave a window (WithdrawnState when it set none).
  long WindowManagerState(::Window W) {
    Atom Type;
    int Format;
    unsigned long Count, After;
    unsigned char* Data = nullptr;
    long State = WithdrawnState;
    if (XGetWindowProperty(Dpy, W, AtomWmState, 0, 2, False, AtomWmState, &Type, &Format, &Count, &After, &Data) ==
            Success &&
        Data && Format == 32 && Count >= 1)
      State = long(*reinterpret_cast<unsigned long*>(Data));
    if (Data) XFree(Data);
    return State;
  }

  // Caption-less popups stay above the managed windows the window manager stacks.
  void RaisePopups() {
    for (auto& [H, X] : Windows)
      if (!X.Role.Managed && X.Mapped) XRaiseWindow(Dpy, X.Id);
  }

  bool EnsureImage(int Width, int Height) {
    if (Image && ImageWidth == Width && ImageHeight == Height) return true;
    FreeImage();
    Visual* V = DefaultVisual(Dpy, Screen);
    const int Depth = DefaultDepth(Dpy, Screen);
    if (Depth != 24 && Depth != 32) return false;
    if (UseShm) {
      Image = XShmCreateImage(Dpy, V, unsigned(Depth), ZPixmap, nullptr, &ShmInfo, unsigned(Width), unsigned(Height));
      if (Image) {
        ShmInfo.shmid = shmget(IPC_PRIVATE, std::size_t(Image->bytes_per_line) * std::size_t(Height), IPC_CREAT | 0600);
        ShmInfo.shmaddr = ShmInfo.shmid >= 0 ? static_cast<char*>(shmat(ShmInfo.shmid, nullptr, 0)) : nullptr;
        bool Attached = false;
        if (ShmInfo.shmaddr && ShmInfo.shmaddr != reinterpret_cast<char*>(-1)) {
          Image->data = ShmInfo.shmaddr;
          ShmInfo.readOnly = False;
          XSync(Dpy, False);
          TrappedError = false;
          XShmAttach(Dpy, &ShmInfo);
          XSync(Dpy, False);
          Attached = !TrappedError;
        }
        if (ShmInfo.shmid >= 0) shmctl(ShmInfo.shmid, IPC_RMID, nullptr);
        if (Attached) {
          Shm = true;
        } else {
          if (ShmInfo.shmaddr && ShmInfo.shmaddr != reinterpret_cast<char*>(-1)) shmdt(ShmInfo.shmaddr);
          Image->data = nullptr;
          XDestroyImage(Image);
          Image = nullptr;
          UseShm = false;
        }
      }
    }
    if (!Image) {
      char* Data = static_cast<char*>(std::calloc(std::size_t(Width) * std::size_t(Height), 4));
      if (!Data) return false;
      Image = XCreateImage(Dpy, V, unsigned(Depth), ZPixmap, 0, Data, unsigned(Width), unsigned(Height), 32, Width * 4);
      if (!Image) {
        std::free(Data);
        return false;
      }
    }
    ImageWidth = Width;
    ImageHeight = Height;
    return true;
  }

  void FreeImage() {
    if (!Image) return;
    if (Shm) {
      XShmDetach(Dpy, &ShmInfo);
      XSync(Dpy, False);
      shmdt(ShmInfo.shmaddr);
      Image->data = nullptr;
    }
    XDestroyImage(Image);
    Image = nullptr;
    Shm = false;
  }

  ::Cursor BlankCursor() {
    if (!Blank) {
      char Bits[1] = {0};
      Pixmap P = XCreateBitmapFromData(Dpy, Root, Bits, 1, 1);
      XColor C{};
      Blank = XCreatePixmapCursor(Dpy, P, P, &C, &C, 0, 0);
      XFreePixmap(Dpy, P);
    }
    return Blank;
  }

  ::Cursor PixelCursor(const TCursorRec& R) {
    const int Stride = (R.Width + 7) / 8;
    std::vector<char> Source(std::size_t(Stride) * std::size_t(R.Height)), Mask(Source.size());
    for (int Y = 0; Y < R.Height; ++Y)
      for (int X = 0; X < R.Width; ++X) {
        const std::size_t I = std::size_t(Y) * std::size_t(R.Width) + std::size_t(X);
        const DWORD P = R.Pixels[I];
        const int Lum = int(((P >> 16) & 0xFF) * 30 + ((P >> 8) & 0xFF) * 59 + (P & 0xFF) * 11) / 100;
        const bool Opaque = R.Mask.empty() || R.Mask[I] == 0;
        const std::size_t Byte = std::size_t(Y) * std::size_t(Stride) + std::size_t(X / 8);
        if (Lum < 128) Source[Byte] = char(Source[Byte] | (1 << (X % 8)));
        if (Opaque) Mask[Byte] = char(Mask[Byte] | (1 << (X % 8)));
      }
    Pixmap S = XCreateBitmapFromData(Dpy, Root, Source.data(), unsigned(R.Width), unsigned(R.Height));
    Pixmap M = XCreateBitmapFromData(Dpy, Root, Mask.data(), unsigned(R.Width), unsigned(R.Height));
    XColor Black{}, White{};
    White.red = White.green = White.blue = 0xFFFF;
    White.flags = Black.flags = DoRed | DoGreen | DoBlue;
    if (Custom) XFreeCursor(Dpy, Custom);
    Custom = XCreatePixmapCursor(Dpy, S, M, &Black, &White, unsigned(R.Hot.X), unsigned(R.Hot.Y));
    XFreePixmap(Dpy, S);
    XFreePixmap(Dpy, M);
    return Custom;
  }

  void Exposed(const TRect& R) { Pending = Pending.Union(TRegionData(R)); }

  void Inject(TInputKind Kind, TPoint P, UINT Button = 0, int Delta = 0, UINT Vk = 0, UINT Char = 0) {
    TInputEvent Ev;
    Ev.Kind = Kind;
    Ev.Time = Now();
    Ev.Pt = P;
    Ev.Button = Button;
    Ev.Delta = Delta;
    Ev.Vk = Vk;
    Ev.Char = Char;
    if (Vk) Ev.Scan = ScanCodeOf(Vk, &Ev.Extended);
    Srv().ScriptCursor = P;
    InjectInput(Ev);
  }

  // Whatever the user did meanwhile went to another client: modes like Alt alone or a press are over.
  void InputGrabbedElsewhere() {
    TInputEvent Ev;
    Ev.Kind = TInputKind::CancelMode;
    Ev.Time = Now();
    InjectInput(Ev);
  }

  // Which virtual key each key code gives, and which modifier bits of an event's state stand for Shift,
  // Ctrl and Alt; read again when the server's mapping changes.
  void ReadKeyboardMapping() {
    VkOfKeycode.fill(0);
    ModifierMask.fill(0);
    int Min = 0, Max = 0;
    XDisplayKeycodes(Dpy, &Min, &Max);
    for (int Code = std::max(Min, 0); Code <= std::min(Max, 255); ++Code)
      VkOfKeycode[std::size_t(Code)] = VkOfKeysym(XkbKeycodeToKeysym(Dpy, KeyCode(Code), 0, 0));
    XModifierKeymap* Map = XGetModifierMapping(Dpy);
    if (!Map) return;
    for (int Modifier = 0; Modifier < 8; ++Modifier)
      for (int K = 0; K < Map->max_keypermod; ++K) {
        const KeyCode Code = Map->modifiermap[Modifier * Map->max_keypermod + K];
        const UINT Vk = Code ? VkOfKeycode[Code] : 0;
        if (Vk == VK_SHIFT || Vk == VK_CONTROL || Vk == VK_MENU) ModifierMask[Vk] |= 1u << Modifier;
      }
    XFreeModifiermap(Map);
  }

  // A key released (or pressed) while another client had the keyboard sent us nothing: what the server
  // reports now is where the keys are. From an event's state: the modifiers.
  void AgreeWithModifiers(unsigned State) {
    for (UINT Vk : {VK_SHIFT, VK_CONTROL, VK_MENU})
      if (ModifierMask[Vk]) KeyStateReported(Vk, State & ModifierMask[Vk]);
  }

  // From a keymap (KeymapNotify after every FocusIn): every key we know.
  void AgreeWithKeymap(const char (&Keys)[32]) {
    std::array<bool, 256> Known{}, Down{};
    for (std::size_t Code = 8; Code < 256; ++Code) {
      const UINT Vk = VkOfKeycode[Code];
      if (!Vk) continue;
      Known[Vk] = true;
      if (Keys[Code / 8] & (1 << (Code % 8))) Down[Vk] = true;
    }
    for (UINT Vk = 0; Vk < 256; ++Vk)
      if (Known[Vk]) KeyStateReported(Vk, Down[Vk]);
  }

  void Key(XKeyEvent& K, bool Down) {
    AgreeWithModifiers(K.state);
    // A release followed at once by a press of the same key is the server's auto-repeat.
    if (!Down && XEventsQueued(Dpy, QueuedAfterReading)) {
      XEvent Next;
      XPeekEvent(Dpy, &Next);
      if (Next.type == KeyPress && Next.xkey.keycode == K.keycode && Next.xkey.time == K.time) return;
    }
    KeySym Sym = XLookupKeysym(&K, 0);
    UINT Vk = VkOfKeysym(Sym);
    if (Vk) {
      Inject(Down ? TInputKind::KeyDown : TInputKind::KeyUp, {K.x_root, K.y_root}, 0, 0, Vk);
      return;
    }
    if (!Down) return;
    // A key of another layout: its character alone.
    char Buf[8];
    KeySym Shifted;
    int N = XLookupString(&K, Buf, sizeof Buf, &Shifted, nullptr);
    if (N == 1) Inject(TInputKind::Char, {K.x_root, K.y_root}, 0, 0, 0, static_cast<unsigned char>(Buf[0]));
  }

  void Handle(XEvent& E) {
    switch (E.type) {
      case MotionNotify: {
        // Only the latest of a burst of motion.
        while (XCheckTypedEvent(Dpy, MotionNotify, &E)) {
        }
        Inject(TInputKind::Move, {E.xmotion.x_root, E.xmotion.y_root});
        break;
      }
      case ButtonPress:
      case ButtonRelease: {
        const TPoint P{E.xbutton.x_root, E.xbutton.y_root};
        const unsigned B = E.xbutton.button;
        if (B == 4 || B == 5) {
          if (E.type == ButtonPress) Inject(TInputKind::Wheel, P, 0, B == 4 ? WHEEL_DELTA : -WHEEL_DELTA);
          break;
        }
        const UINT Button = B == 1 ? VK_LBUTTON : B == 2 ? VK_MBUTTON : B == 3 ? VK_RBUTTON : 0;
        if (!Button) break;
        AgreeWithModifiers(E.xbutton.state);
        Inject(TInputKind::Move, P);
        Inject(E.type == ButtonPress ? TInputKind::Down : TInputKind::Up, P, Button);
        break;
      }
      case KeyPress: Key(E.xkey, true); break;
      case KeyRelease: Key(E.xkey, false); break;
      case Expose: {
        auto It = ByX.find(E.xexpose.window);
        if (It == ByX.end()) break;
        const TRect& R = Windows[It->second].Rect;
        Exposed(Bounds(R.Left + E.xexpose.x, R.Top + E.xexpose.y, E.xexpose.width, E.xexpose.height));
        if (E.xexpose.count == 0) {
          auto& S = Srv();
          S.PresentDirty = S.PresentDirty.Union(Pending);
        }
        break;
      }
      case ConfigureNotify: {
        auto It = ByX.find(E.xconfigure.window);
        if (It == ByX.end()) break;
        TXWindow& X = Windows[It->second];
        if (!X.Role.Managed) break;
        // The window manager may have raised it over popups it owns.
        RaisePopups();
        if (X.Iconic) break;
        int RootX = 0, RootY = 0;
        ::Window Child;
        XTranslateCoordinates(Dpy, X.Id, Root, 0, 0, &RootX, &RootY, &Child);
        const TRect R = Bounds(RootX, RootY, E.xconfigure.width, E.xconfigure.height);
        if (R == X.Rect) break;
        X.Rect = R;
        // The window manager moved or sized it: the server follows.
        if (TWnd* W = Find(It->second))
          SetWindowPosImpl(W, nullptr, R.Left, R.Top, R.Width(), R.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        break;
      }
      case MapNotify: {
        // The window manager brought an icon back: the window returns to the state it had.
        auto It = ByX.find(E.xmap.window);
        if (It != ByX.end() && Windows[It->second].Iconic) PostMessage(It->second, WM_WINDOWMANAGERCOMMAND, SC_RESTORE, 0);
        break;
      }
      case UnmapNotify: {
        // Unmapped by someone else than us: the window manager iconified it on the user's word.
        auto It = ByX.find(E.xunmap.window);
        if (It == ByX.end()) break;
        TXWindow& X = Windows[It->second];
        if (!X.Role.Managed || !X.Mapped || X.Iconic || WindowManagerState(X.Id) != IconicState) break;
        X.Iconic = true;
        PostMessage(It->second, WM_WINDOWMANAGERCOMMAND, SC_MINIMIZE, 0);
        break;
      }
      case ClientMessage:
        if (E.xclient.message_type == AtomProtocols && Atom(E.xclient.data.l[0]) == AtomDelete) {
          auto It = ByX.find(E.xclient.window);
          if (It != ByX.end()) PostMessage(It->second, WM_WINDOWMANAGERCOMMAND, SC_CLOSE, 0);
        }
        break;
      case LeaveNotify:
        if (E.xcrossing.mode == NotifyNormal && E.xcrossing.detail != NotifyInferior)
          Inject(TInputKind::Move, {E.xcrossing.x_root, E.xcrossing.y_root});
        else if (E.xcrossing.mode == NotifyGrab && !GrabWindow && ByX.count(E.xcrossing.window))
          InputGrabbedElsewhere();  // another client took the pointer (ours would have set GrabWindow)
        break;
      case FocusIn: {
        auto It = ByX.find(E.xfocus.window);
        if (It == ByX.end()) break;
        if (E.xfocus.mode == NotifyUngrab) InputGrabbedElsewhere();  // another client had the keyboard
        if (E.xfocus.mode != NotifyNormal) break;
        // A focus change we asked for since overtakes this one: following it would bounce the focus
        // between windows for good.
        ::Window Focus = 0;
        int Revert = 0;
        XGetInputFocus(Dpy, &Focus, &Revert);
        if (Focus != E.xfocus.window) break;
        TWnd* W = Find(It->second);
        if (!W || Srv().Active == W->Handle) break;
        if (!(W->Style & WS_DISABLED)) {
          ActivateWindow(W, WA_ACTIVE, false);
          break;
        }
        // A disabled window cannot be active: the window it owns takes the activation (and the keyboard
        // back from the window manager, when it is active already).
        if (TWnd* Target = ActivationTarget(W)) {
          if (Srv().Active == Target->Handle) Activated(Target->Handle);
          else ActivateWindow(Target, WA_ACTIVE, true);
        }
        break;
      }
      case KeymapNotify: AgreeWithKeymap(E.xkeymap.key_vector); break;
      case MappingNotify:
        XRefreshKeyboardMapping(&E.xmapping);
        if (E.xmapping.request != MappingPointer) ReadKeyboardMapping();
        break;
      case FocusOut: {
        if (ByX.find(E.xfocus.window) == ByX.end()) break;
        if (E.xfocus.mode == NotifyGrab) InputGrabbedElsewhere();  // we never grab the keyboard ourselves
        if (E.xfocus.mode != NotifyNormal) break;
        ::Window Focus = 0;
        int Revert = 0;
        XGetInputFocus(Dpy, &Focus, &Revert);
        if (ByX.find(Focus) == ByX.end()) DeactivateApp();  // another program has the keyboard now
        break;
      }
      case SelectionRequest: AnswerSelection(E.xselectionrequest); break;
      case SelectionClear:
        if (E.xselectionclear.selection == AtomClipboard) {
          ClipText.clear();
          ClipboardLost();
        }
        break;
      default: break;
    }
  }

  void AnswerSelection(const XSelectionRequestEvent& R) {
    XSelectionEvent Reply{};
    Reply.type = SelectionNotify;
    Reply.display = R.display;
    Reply.requestor = R.requestor;
    Reply.selection = R.selection;
    Reply.target = R.target;
    Reply.time = R.time;
    Reply.property = None;
    const Atom Property = R.property != None ? R.property : R.target;
    if (R.selection == AtomClipboard) {
      if (R.target == AtomTargets) {
        Atom List[] = {AtomTargets, AtomUtf8, XA_STRING, AtomText};
        XChangeProperty(Dpy, R.requestor, Property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(List), 4);
        Reply.property = Property;
      } else if (R.target == AtomUtf8 || R.target == XA_STRING || R.target == AtomText) {
        XChangeProperty(Dpy, R.requestor, Property, R.target == AtomText ? AtomUtf8 : R.target, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(ClipText.data()), int(ClipText.size()));
        Reply.property = Property;
      }
    }
    XSendEvent(Dpy, R.requestor, False, 0, reinterpret_cast<XEvent*>(&Reply));
    XFlush(Dpy);
  }

  Display* Dpy;
  int Screen = 0;
  ::Window Root = 0;
  ::Window Utility = 0;
  ::Window TopWindow = 0;
  ::Window GrabWindow = 0;  // where the pointer grab is, while there is one
  GC Gc{};
  int WakePipe[2] = {-1, -1};
  std::chrono::steady_clock::time_point Start;
  std::map<HWND, TXWindow> Windows;
  std::map<::Window, HWND> ByX;
  std::array<UINT, 256> VkOfKeycode{};
  std::array<unsigned, 256> ModifierMask{};  // by virtual key: the state bits of the modifiers that give it
  TRegionData Pending;
  bool UseShm = false;
  bool Shm = false;
  XShmSegmentInfo ShmInfo{};
  XImage* Image = nullptr;
  int ImageWidth = 0;
  int ImageHeight = 0;
  ::Cursor CurrentCursor = 0;
  ::Cursor Blank = 0;
  ::Cursor Custom = 0;
  std::map<unsigned, ::Cursor> FontCursors;
  std::string ClipText;
  Atom AtomClipboard, AtomUtf8, AtomTargets, AtomText, AtomProtocols, AtomDelete, AtomMotif, AtomNetName, AtomTransfer;
  Atom AtomNetPid, AtomNetType, AtomTypeNormal, AtomTypeDialog, AtomTypeUtility, AtomNetCheck, AtomWmState,
      AtomWmSelection, AtomNetState, AtomMaxVert, AtomMaxHorz, AtomNetIcon;
};

}  // namespace

void SetX11DisplayLostHandler(void (*Handler)()) { DisplayLost = Handler; }

std::unique_ptr<TBackend> CreateX11Backend(const char* DisplayName) {
  Display* D = XOpenDisplay(DisplayName);
  if (!D) return nullptr;
  return std::make_unique<TX11Backend>(D);
}

}  // namespace zv::win
