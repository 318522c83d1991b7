#pragma once
// X server queries for the editors' X11 test, kept apart from our headers (Xlib's names collide with
// ours). Windows and displays travel as plain numbers and pointers; the window manager and finding our
// windows in its frames are in support/XWindowManager.h.

#include <sys/types.h>

#include <string>

namespace xq {

void* Open();
void Close(void* Display);
unsigned long FocusedWindow(void* Display);
bool Viewable(void* Display, unsigned long Window);
// Bottom-to-top position of the root's child that holds Window (a frame or the window itself).
int StackIndex(void* Display, unsigned long Window);

}  // namespace xq
