#pragma once
// Another X client on the test's display: it types through XTest and grabs the keyboard or the pointer,
// as a window manager does while it moves a window; it can start a window manager and ask it to
// activate a window, as a pager does. Xlib stays inside XSecondClient.cpp: its names collide with the
// class library's.

#include <sys/types.h>

#include <string>

#include "platform/win/Types.h"

class TXSecondClient {
 public:
  TXSecondClient();
  ~TXSecondClient();
  TXSecondClient(const TXSecondClient&) = delete;
  TXSecondClient& operator=(const TXSecondClient&) = delete;

  bool Opened() const { return FDisplay != nullptr; }
  // A key by X keysym name ("Alt_L", "Down") pressed or released through XTest.
  void Key(const char* KeysymName, bool Down);
  void MovePointer(TPoint Screen);
  // The left button pressed or released through XTest where the pointer is.
  void LeftButton(bool Down);
  // A move and the left button's release sent together, faster than any program can follow the move.
  void ReleaseAt(TPoint Screen);
  // Active grabs on the root window; each answers whether the server granted it.
  bool GrabKeyboard();
  bool GrabPointer();
  void Ungrab();
  // The keyboard focus to a window of this client, and back to where it was.
  bool TakeFocus();
  void ReturnFocus();
  // Our X window whose WM_NAME is Title (0 when none), also inside a window manager's frame, and a
  // window's _NET_WM_NAME.
  unsigned long FindNamed(const std::string& Title);
  std::string NetName(unsigned long Window);
  TRect Geometry(unsigned long Window);
  bool Viewable(unsigned long Window);
  // The window that has the keyboard focus.
  unsigned long FocusWindow();

  // Starts openbox and waits until it manages windows; it ends with this client.
  bool StartWindowManager();
  // A top-level window of this client that the window manager holds, shown; 0 when it is not viewable
  // within a few seconds. It lives as long as this client.
  unsigned long OpenWindow(const std::string& Title);
  // Asks the window manager to activate Window (_NET_ACTIVE_WINDOW), or to make it an icon
  // (WM_CHANGE_STATE), as a pager or a task bar does.
  void ActivateAsPager(unsigned long Window);
  void IconifyAsPager(unsigned long Window);

 private:
  void* FDisplay = nullptr;
  pid_t FWindowManager = -1;
  unsigned long FFocusWindow = 0;
  unsigned long FFocusBefore = 0;
};
