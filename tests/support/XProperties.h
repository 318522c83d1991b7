#pragma once
// Window properties read back from the X server, for the tests that run under Xvfb. Include after Xlib.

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
