#include "platform/vcl/GraphicsDib.h"

#include <string>

#include "platform/base/Exceptions.h"
#include "platform/gdi/Objects.h"

namespace zv::detail {
namespace {

[[noreturn]] void Invalid(const char* Why) { throw EInvalidGraphic(std::string("Bitmap image is not valid: ") + Why); }

std::uint32_t Le32(std::span<const std::uint8_t> D, std::uint64_t At) {
  if (At > D.size() || D.size() - At < 4) Invalid("the header is truncated");
  return std::uint32_t(D[At]) | std::uint32_t(D[At + 1]) << 8 | std::uint32_t(D[At + 2]) << 16 |
         std::uint32_t(D[At + 3]) << 24;
}
std::uint16_t Le16(std::span<const std::uint8_t> D, std::uint64_t At) {
  if (At > D.size() || D.size() - At < 2) Invalid("the header is truncated");
  return std::uint16_t(D[At] | D[At + 1] << 8);
}

}  // namespace

TDibLayout DibLayout(std::span<const std::uint8_t> Dib, bool IconImage) {
  TDibLayout L;
  const std::uint32_t HeaderSize = Le32(Dib, 0);
  std::uint32_t Compression = BI_RGB, ColorsUsed = 0;
  int EntrySize = 4;
  std::int64_t Height = 0;
  if (HeaderSize == 12) {
    L.Width = Le16(Dib, 4);
    Height = std::int16_t(Le16(Dib, 6));
    L.BitCount = Le16(Dib, 10);
    EntrySize = 3;
  } else if (HeaderSize >= 40 && HeaderSize <= 124) {
    L.Width = std::int32_t(Le32(Dib, 4));
    Height = std::int32_t(Le32(Dib, 8));
    L.BitCount = Le16(Dib, 14);
    Compression = Le32(Dib, 16);
    ColorsUsed = Le32(Dib, 32);
  } else {
    Invalid("unknown header size");
  }
  if (IconImage) Height /= 2;
  if (L.Width <= 0 || Height == 0 || L.BitCount <= 0 || L.BitCount > 32 || Height > 32767 || Height < -32767)
    Invalid("the header is damaged");
  L.Height = int(Height);
  std::uint64_t Table = 0;
  if (L.BitCount <= 8) Table = ColorsUsed ? ColorsUsed : std::uint64_t(1) << L.BitCount;
  if (Table > 256) Invalid("the colour table is too large");
  L.PixelOffset = HeaderSize + (Compression == BI_BITFIELDS && HeaderSize == 40 ? 12 : 0) + Table * EntrySize;
  L.RowBytes = (std::uint64_t(L.Width) * std::uint64_t(L.BitCount) + 31) / 32 * 4;
  if (L.PixelOffset > Dib.size()) Invalid("the colour table is truncated");
  return L;
}

std::vector<std::uint8_t> DibToBmpFile(std::span<const std::uint8_t> Dib, const TDibLayout& Layout) {
  const std::uint64_t Size = 14 + Dib.size(), Offset = 14 + Layout.PixelOffset;
  std::vector<std::uint8_t> File = {'B', 'M'};
  for (std::uint64_t V : {Size, std::uint64_t(0), Offset})
    for (int K = 0; K < 4; ++K) File.push_back(std::uint8_t(V >> (8 * K)));
  File.insert(File.end(), Dib.begin(), Dib.end());
  // The height of the image, not of an icon's image and mask together.
  const std::uint32_t HeaderSize = Le32(Dib, 0);
  if (HeaderSize == 12) {
    File[14 + 6] = std::uint8_t(Layout.Height);
    File[14 + 7] = std::uint8_t(std::uint32_t(Layout.Height) >> 8);
  } else {
    for (int K = 0; K < 4; ++K) File[14 + 8 + size_t(K)] = std::uint8_t(std::uint32_t(Layout.Height) >> (8 * K));
  }
  return File;
}

}  // namespace zv::detail
