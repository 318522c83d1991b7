/*
 * Starts openbox as a child process with its output discarded. It then waits until openbox manages
 * windows, re-mapping a small probe window until that window gets WM_STATE NormalState or ten
 * seconds pass. StopWindowManager ends that child and reaps it, so its Pid should come from
 * StartWindowManager. FindXWindowDeep looks for a title by checking each window's children before
 * recursing into any of them.
 */
#include "support/XWindowManager.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "support/XProperties.h"

// posix_spawnp takes the environment explicitly, so the child is given this process's environment.
extern char** environ;

namespace {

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
  // The search goes into each child's subtree in turn only after no direct child of Under matched.
  for (unsigned I = 0; I < Count && !Found; ++I) Found = FindNamedBelow(D, Kids[I], Title);
  if (Kids) XFree(Kids);
  return Found;
}

}  // namespace

bool StartWindowManager(void* Display, pid_t& Pid) {
  auto* D = static_cast<::Display*>(Display);
  const char* Argv[] = {"openbox", nullptr};
  posix_spawn_file_actions_t Actions;
  posix_spawn_file_actions_init(&Actions);
  // Descriptors 1 and 2 of the child are opened on /dev/null, so openbox's output does not mix
  // into the test's.
  posix_spawn_file_actions_addopen(&Actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&Actions, 2, "/dev/null", O_WRONLY, 0);
  const int Failed = posix_spawnp(&Pid, "openbox", &Actions, nullptr, const_cast<char**>(Argv), environ);
  posix_spawn_file_actions_destroy(&Actions);
  if (Failed) {
    Pid = -1;
    return false;
  }
  // Up once it manages a window: a probe mapped gets a WM_STATE. One mapped while it was still starting
  // may slip past it, so the probe is mapped again until it does.
  const Atom WmState = XInternAtom(D, "WM_STATE", False);
  const ::Window Probe = XCreateSimpleWindow(D, DefaultRootWindow(D), 0, 0, 10, 10, 0, 0, 0);
  bool Managing = false;
  const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (int Tick = 0; !Managing && std::chrono::steady_clock::now() < Until; ++Tick) {
    // Re-mapping every tenth tick, about every half second, gives a manager that missed an earlier
    // map another one to see.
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

void StopWindowManager(pid_t& Pid) {
  // A Pid of -1 or 0 is never passed to kill, because there it would signal more than the one
  // child.
  if (Pid <= 0) return;
  kill(Pid, SIGTERM);
  // waitpid reaps the child so that it does not remain as a zombie.
  waitpid(Pid, nullptr, 0);
  Pid = -1;
}

unsigned long FindXWindowDeep(void* Display, const std::string& Title) {
  auto* D = static_cast<::Display*>(Display);
  return FindNamedBelow(D, DefaultRootWindow(D), Title);
}
