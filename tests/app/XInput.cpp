/*
 * Drives a real X server for tests by sending synthetic XTest pointer and key events and reading
 * back pixels of the root window. The constructor opens the default display and the destructor
 * closes it; every other method uses that one connection and flushes its events before returning.
 */
#include "tests/app/XInput.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {
Display* Dpy(void* D) { return static_cast<Display*>(D); }

void Press(Display* D, KeySym Sym, bool Down) { XTestFakeKeyEvent(D, XKeysymToKeycode(D, Sym), Down, 0); }
}  // namespace

TXInput::TXInput() : FDisplay(XOpenDisplay(nullptr)) {}

TXInput::~TXInput() {
  if (FDisplay) XCloseDisplay(Dpy(FDisplay));
}

void TXInput::Click(TPoint Screen) {
  Display* D = Dpy(FDisplay);
  // Screen -1 lets XTest move the pointer on its current screen, and moving first makes button 1
  // go down at Screen.
  XTestFakeMotionEvent(D, -1, Screen.X, Screen.Y, 0);
  XTestFakeButtonEvent(D, 1, True, 0);
  XTestFakeButtonEvent(D, 1, False, 0);
  // XFlush sends the queued fake events to the server but does not wait for the program to handle
  // them.
  XFlush(D);
}

void TXInput::Key(const char* KeysymName, bool Ctrl) {
  Display* D = Dpy(FDisplay);
  const KeySym Sym = XStringToKeysym(KeysymName);
  if (Ctrl) Press(D, XK_Control_L, true);
  Press(D, Sym, true);
  Press(D, Sym, false);
  if (Ctrl) Press(D, XK_Control_L, false);
  XFlush(D);
}

void TXInput::Type(const std::string& Text) {
  Display* D = Dpy(FDisplay);
  for (char C : Text) {
    const bool Upper = C >= 'A' && C <= 'Z';
    // Latin-1 keysyms equal their character codes, so 'G' is sent as keysym 'g' pressed under
    // Shift.
    const KeySym Sym = C == ' ' ? XK_space : KeySym(Upper ? C - 'A' + 'a' : C);
    if (Upper) Press(D, XK_Shift_L, true);
    Press(D, Sym, true);
    Press(D, Sym, false);
    if (Upper) Press(D, XK_Shift_L, false);
  }
  XFlush(D);
}

std::vector<DWORD> TXInput::Pixels(const TRect& Area) {
  Display* D = Dpy(FDisplay);
  std::vector<DWORD> V;
  XImage* Img = XGetImage(D, DefaultRootWindow(D), Area.Left, Area.Top, unsigned(Area.Width()),
                          unsigned(Area.Height()), AllPlanes, ZPixmap);
  // If XGetImage fails, the result is an empty vector rather than Width*Height entries.
  if (!Img) return V;
  for (int Y = 0; Y < Area.Height(); ++Y)
    for (int X = 0; X < Area.Width(); ++X) V.push_back(DWORD(XGetPixel(Img, X, Y)) & 0xFFFFFF);
  XDestroyImage(Img);
  return V;
}
