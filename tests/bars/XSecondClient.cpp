#include "XSecondClient.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "support/XProperties.h"

extern char** environ;

namespace {
Display* Dpy(void* D) { return static_cast<Display*>(D); }

// The window named Title anywhere below Under.
::Window FindNamedBelow(Display* D, ::Window Under, const std::string& Title) {
  ::Window Root, Parent, *Kids = nullptr;
  unsigned Count = 0;
  ::Window Found = 0;
  if (!XQueryTree(D, Under, &Root, &Parent, &Kids, &Count)) return 0;
  for (unsigned I = 0; I < Count && !Found; ++I) {
    char* Name = nullptr;
    if (XFetchName(D, Kids[I], &Name) && Name && Title == Name) Found = Kids[I];
    if (Name) XFree(Name);
  }
  for (unsigned I = 0; I < Count && !Found; ++I) Found = FindNamedBelow(D, Kids[I], Title);
  if (Kids) XFree(Kids);
  return Found;
}
}  // namespace

TXSecondClient::TXSecondClient() : FDisplay(XOpenDisplay(nullptr)) {}

TXSecondClient::~TXSecondClient() {
  if (FDisplay) XCloseDisplay(Dpy(FDisplay));
  if (FWindowManager > 0) {
    kill(FWindowManager, SIGTERM);
    waitpid(FWindowManager, nullptr, 0);
  }
}

void TXSecondClient::Key(const char* KeysymName, bool Down) {
  Display* D = Dpy(FDisplay);
  XTestFakeKeyEvent(D, XKeysymToKeycode(D, XStringToKeysym(KeysymName)), Down ? True : False, 0);
  XSync(D, False);
}

void TXSecondClient::MovePointer(TPoint Screen) {
  Display* D = Dpy(FDisplay);
  XTestFakeMotionEvent(D, -1, Screen.X, Screen.Y, 0);
  XSync(D, False);
}

void TXSecondClient::LeftButton(bool Down) {
  Display* D = Dpy(FDisplay);
  XTestFakeButtonEvent(D, 1, Down ? True : False, 0);
  XSync(D, False);
}

void TXSecondClient::ReleaseAt(TPoint Screen) {
  Display* D = Dpy(FDisplay);
  XTestFakeMotionEvent(D, -1, Screen.X, Screen.Y, 0);
  XTestFakeButtonEvent(D, 1, False, 0);
  XSync(D, False);
}

bool TXSecondClient::GrabKeyboard() {
  Display* D = Dpy(FDisplay);
  const int Result = XGrabKeyboard(D, DefaultRootWindow(D), False, GrabModeAsync, GrabModeAsync, CurrentTime);
  XSync(D, False);
  return Result == GrabSuccess;
}

bool TXSecondClient::GrabPointer() {
  Display* D = Dpy(FDisplay);
  const int Result = XGrabPointer(D, DefaultRootWindow(D), False, ButtonPressMask | ButtonReleaseMask, GrabModeAsync,
                                  GrabModeAsync, None, None, CurrentTime);
  XSync(D, False);
  return Result == GrabSuccess;
}

void TXSecondClient::Ungrab() {
  Display* D = Dpy(FDisplay);
  XUngrabKeyboard(D, CurrentTime);
  XUngrabPointer(D, CurrentTime);
  XSync(D, False);
}

bool TXSecondClient::TakeFocus() {
  Display* D = Dpy(FDisplay);
  ::Window Before = 0;
  int Revert = 0;
  XGetInputFocus(D, &Before, &Revert);
  FFocusBefore = Before;
  XSetWindowAttributes A{};
  A.override_redirect = True;
  FFocusWindow = XCreateWindow(D, DefaultRootWindow(D), 0, 0, 10, 10, 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect, &A);
  XMapWindow(D, FFocusWindow);
  XSync(D, False);
  XSetInputFocus(D, FFocusWindow, RevertToPointerRoot, CurrentTime);
  XSync(D, False);
  ::Window Now = 0;
  XGetInputFocus(D, &Now, &Revert);
  return Now == FFocusWindow;
}

void TXSecondClient::ReturnFocus() {
  Display* D = Dpy(FDisplay);
  XSetInputFocus(D, FFocusBefore, RevertToPointerRoot, CurrentTime);
  if (FFocusWindow) XDestroyWindow(D, FFocusWindow);
  FFocusWindow = 0;
  XSync(D, False);
}

unsigned long TXSecondClient::FindNamed(const std::string& Title) {
  Display* D = Dpy(FDisplay);
  return FindNamedBelow(D, DefaultRootWindow(D), Title);
}

std::string TXSecondClient::NetName(unsigned long Window) {
  Display* D = Dpy(FDisplay);
  Atom Type;
  int Format;
  unsigned long Count = 0, After;
  unsigned char* Data = nullptr;
  std::string Name;
  if (XGetWindowProperty(D, Window, XInternAtom(D, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(D, "UTF8_STRING", False), &Type, &Format, &Count, &After, &Data) == Success &&
      Data && Format == 8)
    Name.assign(reinterpret_cast<char*>(Data), Count);
  if (Data) XFree(Data);
  return Name;
}

TRect TXSecondClient::Geometry(unsigned long Window) {
  Display* D = Dpy(FDisplay);
  XWindowAttributes A;
  if (!XGetWindowAttributes(D, Window, &A)) return {};
  return {A.x, A.y, A.x + A.width, A.y + A.height};
}

bool TXSecondClient::Viewable(unsigned long Window) {
  XWindowAttributes A{};
  return Window && XGetWindowAttributes(Dpy(FDisplay), Window, &A) && A.map_state == IsViewable;
}

unsigned long TXSecondClient::FocusWindow() {
  ::Window Focus = 0;
  int Revert = 0;
  XGetInputFocus(Dpy(FDisplay), &Focus, &Revert);
  return Focus;
}

bool TXSecondClient::StartWindowManager() {
  Display* D = Dpy(FDisplay);
  const char* Argv[] = {"openbox", nullptr};
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
  const int Failed = posix_spawnp(&FWindowManager, "openbox", &Actions, nullptr, const_cast<char**>(Argv), environ);
  posix_spawn_file_actions_destroy(&Actions);
  if (Failed) {
    FWindowManager = -1;
    return false;
  }
  // Up once it manages a window: a probe mapped gets a WM_STATE (mapped again while it starts).
  const Atom WmState = XInternAtom(D, "WM_STATE", False);
  const ::Window Probe = XCreateSimpleWindow(D, DefaultRootWindow(D), 0, 0, 10, 10, 0, 0, 0);
  bool Managing = false;
  const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (int Tick = 0; !Managing && std::chrono::steady_clock::now() < Until; ++Tick) {
    if (Tick % 10 == 0) {
      XUnmapWindow(D, Probe);
      XMapWindow(D, Probe);
      XSync(D, False);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Managing = Property32(D, Probe, "WM_STATE", WmState) == NormalState;
  }
  XDestroyWindow(D, Probe);
  XSync(D, False);
  return Managing;
}

unsigned long TXSecondClient::OpenWindow(const std::string& Title) {
  Display* D = Dpy(FDisplay);
  const ::Window W = XCreateSimpleWindow(D, DefaultRootWindow(D), 700, 500, 200, 150, 0, 0, 0);
  XStoreName(D, W, Title.c_str());
  XMapWindow(D, W);
  XSync(D, False);
  const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!Viewable(W)) {
    if (std::chrono::steady_clock::now() > Until) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return W;
}

void TXSecondClient::ActivateAsPager(unsigned long Window) {
  Display* D = Dpy(FDisplay);
  XEvent E{};
  E.xclient.type = ClientMessage;
  E.xclient.window = Window;
  E.xclient.message_type = XInternAtom(D, "_NET_ACTIVE_WINDOW", False);
  E.xclient.format = 32;
  E.xclient.data.l[0] = 2;  // the source: a pager
  E.xclient.data.l[1] = CurrentTime;
  XSendEvent(D, DefaultRootWindow(D), False, SubstructureRedirectMask | SubstructureNotifyMask, &E);
  XSync(D, False);
}

void TXSecondClient::IconifyAsPager(unsigned long Window) {
  Display* D = Dpy(FDisplay);
  XIconifyWindow(D, Window, DefaultScreen(D));
  XSync(D, False);
}
