// X server queries for the editors' X11 test.

#include "XQueries.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The child of the root that holds W (the window manager's frame, or W itself).
::Window TopOf(Display* D, ::Window W) {
  for (;;) {
    ::Window Root, Parent, *Kids = nullptr;
    unsigned Count = 0;
    if (!XQueryTree(D, W, &Root, &Parent, &Kids, &Count)) return 0;
    if (Kids) XFree(Kids);
    if (Parent == Root) return W;
    W = Parent;
  }
}

// Bottom-to-top position among the root's children; -1 when not there.
int StackIndexOfTop(Display* D, ::Window Top) {
  ::Window Root, Parent, *Kids = nullptr;
  unsigned Count = 0;
  int Index = -1;
  if (XQueryTree(D, DefaultRootWindow(D), &Root, &Parent, &Kids, &Count))
    for (unsigned I = 0; I < Count; ++I)
      if (Kids[I] == Top) Index = int(I);
  if (Kids) XFree(Kids);
  return Index;
}

}  // namespace

namespace xq {

void* Open() { return XOpenDisplay(nullptr); }
void Close(void* Display) { XCloseDisplay(static_cast<::Display*>(Display)); }

unsigned long FocusedWindow(void* Display) {
  ::Window F = 0;
  int Revert = 0;
  XGetInputFocus(static_cast<::Display*>(Display), &F, &Revert);
  return F;
}

bool Viewable(void* Display, unsigned long Window) {
  XWindowAttributes A{};
  return Window && XGetWindowAttributes(static_cast<::Display*>(Display), Window, &A) && A.map_state == IsViewable;
}

int StackIndex(void* Display, unsigned long Window) {
  auto* D = static_cast<::Display*>(Display);
  return StackIndexOfTop(D, TopOf(D, Window));
}

}  // namespace xq
