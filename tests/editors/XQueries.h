#pragma once
// X server queries for the editors' X11 test, kept apart from our headers (Xlib's names collide with
// ours). Windows and displays travel as plain numbers and pointers.

#include <sys/types.h>

#include <string>

namespace xq {

void* Open();
void Close(void* Display);
// Starts openbox and waits until it manages windows; its process id in Pid.
bool StartWindowManager(void* Display, pid_t& Pid);
// The X window named Title anywhere on the screen; 0 when none.
unsigned long FindNamed(void* Display, const std::string& Title);
unsigned long FocusedWindow(void* Display);
bool Viewable(void* Display, unsigned long Window);
// Bottom-to-top position of the root's child that holds Window (a frame or the window itself).
int StackIndex(void* Display, unsigned long Window);

}  // namespace xq
