#pragma once
// A window manager for the X11 tests that need one (openbox on the test's X server), and finding our
// windows inside its frames. Displays travel as plain pointers and windows as numbers: Xlib's names
// collide with ours, so its headers stay in the .cpp.

#include <sys/types.h>

#include <string>

// Starts openbox on Display (an Xlib Display*) and waits until it manages windows, at most 10 seconds;
// its process id in Pid (-1 when it could not be started).
bool StartWindowManager(void* Display, pid_t& Pid);
// Ends the window manager Pid names, if any, and waits for it; Pid becomes -1.
void StopWindowManager(pid_t& Pid);
// The X window whose WM_NAME is Title anywhere below the root, inside a window manager's frame too; 0 when
// none. Windows at one depth are looked at before those below them.
unsigned long FindXWindowDeep(void* Display, const std::string& Title);
