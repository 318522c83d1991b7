// PNG data from outside through the drawing layer: a surface or nullptr, never a crash or an allocation the
// data does not pay for. What loads must save again.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi/Surface.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (auto Image = TSurface::LoadPng(Data, Size)) {
    std::vector<BYTE> Out;
    Image->SavePng(Out);
  }
  return 0;
}
