#pragma once
// Internal to the graphics classes: device-independent bitmaps without a file header (bitmap resources
// and the images inside icon files), turned into BMP files for the drawing layer's reader.

#include <cstdint>
#include <span>
#include <vector>

namespace zv::detail {

struct TDibLayout {
  int Width = 0;
  int Height = 0;  // of the image (an icon image's header holds twice its height)
  int BitCount = 0;
  std::uint64_t PixelOffset = 0;  // from the start of the DIB
  std::uint64_t RowBytes = 0;
};

// Reads the header of a BITMAPINFO at the start of Dib; raises EInvalidGraphic when it cannot.
TDibLayout DibLayout(std::span<const std::uint8_t> Dib, bool IconImage);
// The DIB as a BMP file of the layout's height.
std::vector<std::uint8_t> DibToBmpFile(std::span<const std::uint8_t> Dib, const TDibLayout& Layout);

}  // namespace zv::detail
