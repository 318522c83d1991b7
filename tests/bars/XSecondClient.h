#pragma once
// Another X client on the test's display: it types through XTest and grabs the keyboard or the pointer,
// as a window manager does while it moves a window. Xlib stays inside XSecondClient.cpp: its names
// collide with the class library's.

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
  // Our X window whose WM_NAME is Title (0 when none), and a window's _NET_WM_NAME.
  unsigned long FindNamed(const std::string& Title);
  std::string NetName(unsigned long Window);
  TRect Geometry(unsigned long Window);

 private:
  void* FDisplay = nullptr;
  unsigned long FFocusWindow = 0;
  unsigned long FFocusBefore = 0;
};
