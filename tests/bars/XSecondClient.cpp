#include "XSecondClient.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {
Display* Dpy(void* D) { return static_cast<Display*>(D); }
}  // namespace

TXSecondClient::TXSecondClient() : FDisplay(XOpenDisplay(nullptr)) {}

TXSecondClient::~TXSecondClient() {
  if (FDisplay) XCloseDisplay(Dpy(FDisplay));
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
