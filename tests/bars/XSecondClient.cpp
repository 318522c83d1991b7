#include "XSecondClient.h"

#include <chrono>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "support/XProperties.h"
#include "support/XWindowManager.h"

namespace {
Display* Dpy(void* D) { return static_cast<Display*>(D); }
}  // namespace

TXSecondClient::TXSecondClient() : FDisplay(XOpenDisplay(nullptr)) {}

TXSecondClient::~TXSecondClient() {
  if (FDisplay) XCloseDisplay(Dpy(FDisplay));
  StopWindowManager(FWindowManager);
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

unsigned long TXSecondClient::FindNamed(const std::string& Title) { return FindXWindowDeep(FDisplay, Title); }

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

bool TXSecondClient::StartWindowManager() { return ::StartWindowManager(FDisplay, FWindowManager); }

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
