#pragma once
// Internal to the graphics classes: reading and writing device-independent bitmaps (BMP files and the
// images inside icon files). Every header field and size is checked before it is trusted; damaged data
// raises EInvalidGraphic, never reads outside the data, and never asks for more pixels than
// TSurface::MaxPixels.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/gdi/Surface.h"

namespace zv::detail {

struct TDibImage {
  std::unique_ptr<TSurface> Pixels;  // top-down
  std::unique_ptr<TSurface> Mask;    // icon images: white where transparent
  int BitCount = 0;
  bool BlackAndWhite = false;  // one bit per pixel with a black and a white entry
};

// A BMP file: file header, info header, colour table, pixels (1, 4, 8, 16, 24, 32 bits; RLE4, RLE8,
// bit fields).
TDibImage ReadBmpFile(std::span<const std::uint8_t> Data);
// A BITMAPINFO and its pixels without a file header. IconImage: the header holds twice the height, the
// colour image followed by its 1-bit mask (a 32-bit image with alpha takes its mask from the alpha).
TDibImage ReadDib(std::span<const std::uint8_t> Data, bool IconImage);

// BitCount 1 (black and white), 4 and 8 (a colour table of the image's colours; 24 bits when they do
// not fit), 24 or 32.
std::vector<std::uint8_t> WriteBmpFile(const TSurface& Pixels, int BitCount);
// The image of an icon file: a 32-bit colour image and its 1-bit mask (nullptr: opaque).
std::vector<std::uint8_t> WriteIconDib(const TSurface& Pixels, const TSurface* Mask);

}  // namespace zv::detail
