#pragma once
// Real X input and pixels for tests that run the program on the X11 backend under Xvfb. Xlib stays
// inside XInput.cpp: its names collide with the class library's (Screen, Time).

#include <string>
#include <vector>

#include "platform/win/Types.h"

class TXInput {
 public:
  TXInput();
  ~TXInput();
  TXInput(const TXInput&) = delete;
  TXInput& operator=(const TXInput&) = delete;

  bool Opened() const { return FDisplay != nullptr; }
  // XTest events; nothing waits for the program to take them.
  void Click(TPoint Screen);
  // A key by X keysym name ("Down", "F2", "a"), with Control held when Ctrl.
  void Key(const char* KeysymName, bool Ctrl = false);
  // ASCII letters, digits and spaces, Shift held for capitals.
  void Type(const std::string& Text);
  // Pixels of a screen area as the X server shows them (0x00RRGGBB), row by row.
  std::vector<DWORD> Pixels(const TRect& Area);

 private:
  void* FDisplay = nullptr;
};
