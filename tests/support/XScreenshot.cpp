/*
 * Copies the X root window's pixels into a TSurface of 0x00RRGGBB values and saves that surface as
 * PNG. XScreenPicture opens its own display connection, clips the requested area to the screen,
 * reads it with XGetImage and converts each pixel through the image's colour masks.
 * SaveXScreenPicture does this for the whole screen.
 */
#include "support/XScreenshot.h"

#include <algorithm>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// One channel of a TrueColor pixel scaled to 0..255, whatever the visual's mask.
DWORD Channel(unsigned long Pixel, unsigned long Mask) {
  // A zero mask yields 0; counting the trailing zeros of 0 or dividing by a zero Max is never
  // attempted.
  if (!Mask) return 0;
  const int Shift = __builtin_ctzl(Mask);
  const unsigned long Max = Mask >> Shift;
  // The result is rounded. With mask 0xF800, Shift is 11 and Max is 31, so a field of 16 gives
  // (16*255+15)/31 = 132, and 31 gives 255.
  return DWORD((((Pixel & Mask) >> Shift) * 255 + Max / 2) / Max);
}

}  // namespace

std::unique_ptr<TSurface> XScreenPicture(const TRect& Area) {
  Display* D = XOpenDisplay(nullptr);
  if (!D) return nullptr;
  const Window Root = DefaultRootWindow(D);
  XWindowAttributes Attributes{};
  XGetWindowAttributes(D, Root, &Attributes);
  TRect R{0, 0, Attributes.width, Attributes.height};
  if (!IsRectEmpty(&Area)) {
    R.Left = std::max(R.Left, Area.Left);
    R.Top = std::max(R.Top, Area.Top);
    R.Right = std::min(R.Right, Area.Right);
    R.Bottom = std::min(R.Bottom, Area.Bottom);
  }
  std::unique_ptr<TSurface> Picture;
  // An area wholly off the screen leaves an empty rectangle, and the function returns nullptr
  // without reading.
  XImage* Image = R.Right > R.Left && R.Bottom > R.Top
                      ? XGetImage(D, Root, R.Left, R.Top, unsigned(R.Width()), unsigned(R.Height()), AllPlanes, ZPixmap)
                      : nullptr;
  if (Image) {
    Picture = std::make_unique<TSurface>(R.Width(), R.Height());
    for (int Y = 0; Y < R.Height(); ++Y) {
      DWORD* Row = Picture->Row(Y);
      for (int X = 0; X < R.Width(); ++X) {
        const unsigned long P = XGetPixel(Image, X, Y);
        Row[X] = Channel(P, Image->red_mask) << 16 | Channel(P, Image->green_mask) << 8 | Channel(P, Image->blue_mask);
      }
    }
    XDestroyImage(Image);
  }
  // The display is closed on every path after it opened, whether or not a picture was made.
  XCloseDisplay(D);
  return Picture;
}

bool SaveXScreenPicture(const std::string& FileName) {
  const auto Picture = XScreenPicture();
  return Picture && Picture->SavePng(FileName);
}
