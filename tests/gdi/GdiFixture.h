#pragma once
// A memory DC over a colour bitmap, and pixel helpers for drawing tests.

#include <gtest/gtest.h>

#include <cstring>

#include <string>

#include "platform/gdi/Gdi.h"

class TMemoryDC {
 public:
  TMemoryDC(int Width, int Height, COLORREF Fill = RGB(255, 255, 255), bool Mono = false) {
    DC = CreateCompatibleDC(0);
    Bitmap = Mono ? CreateBitmap(Width, Height, 1, 1, nullptr) : CreateCompatibleBitmap(0, Width, Height);
    OldBitmap = SelectObject(DC, Bitmap);
    Surface()->Fill(ColorToPixel(Fill));
  }
  ~TMemoryDC() {
    SelectObject(DC, OldBitmap);
    DeleteObject(Bitmap);
    DeleteDC(DC);
  }
  TMemoryDC(const TMemoryDC&) = delete;
  TMemoryDC& operator=(const TMemoryDC&) = delete;

  TSurface* Surface() const { return GetBitmapSurface(Bitmap); }
  COLORREF At(int X, int Y) const { return Surface()->PixelColor(X, Y); }
  // One character per pixel of a row: '#' where the pixel has colour Ink, '.' elsewhere.
  std::string Row(int Y, COLORREF Ink = 0) const {
    std::string S;
    for (int X = 0; X < Surface()->Width(); ++X) S += At(X, Y) == Ink ? '#' : '.';
    return S;
  }
  operator HDC() const { return DC; }

  HDC DC = nullptr;
  HBITMAP Bitmap = nullptr;
  HGDIOBJ OldBitmap = nullptr;
};
