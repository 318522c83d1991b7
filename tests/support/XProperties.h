#pragma once
// Window properties read back from the X server, for the tests that run under Xvfb. Include after Xlib.

#include <string>

// A 32-bit property's first value, or -1.
inline long Property32(Display* D, ::Window W, const char* Name, Atom Type) {
  Atom Got;
  int Format;
  unsigned long Count, After;
  unsigned char* Data = nullptr;
  long V = -1;
  if (XGetWindowProperty(D, W, XInternAtom(D, Name, False), 0, 1, False, Type, &Got, &Format, &Count, &After, &Data) ==
          Success &&
      Data && Count == 1)
    V = long(*reinterpret_cast<unsigned long*>(Data));
  if (Data) XFree(Data);
  return V;
}

// The top-level X window whose WM_NAME is Title, or 0.
inline ::Window FindXWindow(Display* D, const std::string& Title) {
  ::Window Root, Parent, *Kids = nullptr;
  unsigned Count = 0;
  ::Window Found = 0;
  if (!XQueryTree(D, DefaultRootWindow(D), &Root, &Parent, &Kids, &Count)) return 0;
  for (unsigned I = 0; I < Count && !Found; ++I) {
    char* Name = nullptr;
    if (XFetchName(D, Kids[I], &Name) && Name && Title == Name) Found = Kids[I];
    if (Name) XFree(Name);
  }
  if (Kids) XFree(Kids);
  return Found;
}
