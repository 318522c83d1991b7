// Icon files from outside: TIcon reads the first image (BMP or PNG data) or raises an exception of the
// class library, never crashes. What loads must save and load again at the same size.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/base/Exceptions.h"
#include "platform/base/Streams.h"
#include "platform/vcl/Graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TIcon* Icon = New<TIcon>();
  TMemoryStream* Stream = New<TMemoryStream>();
  try {
    Stream->WriteBuffer(Data, std::int64_t(Size));
    Stream->SetPosition(0);
    Icon->LoadFromStream(Stream);
  } catch (const Exception&) {
    Stream->Free();
    Icon->Free();
    return 0;
  }
  const int Width = Icon->Width(), Height = Icon->Height();
  Stream->Clear();
  Icon->SaveToStream(Stream);
  Stream->SetPosition(0);
  Icon->LoadFromStream(Stream);
  if (Icon->Width() != Width || Icon->Height() != Height) std::abort();
  Stream->Free();
  Icon->Free();
  return 0;
}
