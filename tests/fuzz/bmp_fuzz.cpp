// The BMP reader on arbitrary bytes: it must answer true or false, never crash or allocate without bound.

#include <cstddef>
#include <cstdint>

#include "platform/gdi/Bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TBmpImage Image;
  if (ReadBmp(Data, Size, Image)) {
    std::vector<BYTE> Out;
    WriteBmp(*Image.Pixels, Image.BitCount == 32 ? 32 : 24, Out);
  }
  return 0;
}
