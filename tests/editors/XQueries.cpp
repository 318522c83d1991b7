// X server queries for the editors' X11 test.

#include "XQueries.h"

#include <fcntl.h>
#include <spawn.h>

#include <chrono>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

extern char** environ;

namespace {

// The X window named Title anywhere below Under.
::Window FindNamedBelow(Display* D, ::Window Under, const std::string& Title) {
  ::Window Root, Parent, *Kids = nullptr;
  unsigned Count = 0;
  ::Window Found = 0;
  if (!XQueryTree(D, Under, &Root, &Parent, &Kids, &Count)) return 0;
  for (unsigned I = 0; I < Count && !Found; ++I) {
    char* Name = nullptr;
    if (XFetchName(D, Kids[I], &Name) && Name && Title == Name) Found = Kids[I];
    if (Name) XFree(Name);
    if (!Found) Found = FindNamedBelow(D, Kids[I], Title);
  }
  if (Kids) XFree(Kids);
  return Found;
}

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

bool StartWindowManager(void* Display, pid_t& Pid) {
  auto* D = static_cast<::Display*>(Display);
  const char* Argv[] = {"openbox", nullptr};
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
  const int Failed = posix_spawnp(&Pid, "openbox", &Actions, nullptr, const_cast<char**>(Argv), environ);
  posix_spawn_file_actions_destroy(&Actions);
  if (Failed) return false;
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
    Atom Got;
    int Format;
    unsigned long Count, After;
    unsigned char* Data = nullptr;
    Managing = XGetWindowProperty(D, Probe, WmState, 0, 1, False, WmState, &Got, &Format, &Count, &After, &Data) ==
                   Success &&
               Data && Count >= 1 && *reinterpret_cast<unsigned long*>(Data) == NormalState;
    if (Data) XFree(Data);
  }
  XDestroyWindow(D, Probe);
  XSync(D, False);
  return Managing;
}

unsigned long FindNamed(void* Display, const std::string& Title) {
  auto* D = static_cast<::Display*>(Display);
  return FindNamedBelow(D, DefaultRootWindow(D), Title);
}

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
