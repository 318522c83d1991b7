// Blob values from outside read as pictures: the first byte picks the graphic class (none, bitmap, PNG,
// icon), the rest is the value. A picture loads or an EInvalidGraphic is raised, never a crash; what
// loads is drawn fitted into a small cell.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "editors/zvExEdtr/Pictures.h"
#include "platform/base/Exceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size == 0) return 0;
  const TGraphicClass Classes[] = {nullptr, TBitmap::StaticClass(), TPngImage::StaticClass(), TIcon::StaticClass()};
  const TGraphicClass Class = Classes[Data[0] % 4];
  const Variant Value(std::string(reinterpret_cast<const char*>(Data + 1), Size - 1));
  TOwned<TPicture> Picture(New<TPicture>());
  try {
    LoadPictureFromBlob(Picture.get(), Class, Value);
  } catch (const EInvalidGraphic&) {
    return 0;
  }
  TOwned<TBitmap> Cell(New<TBitmap>());
  Cell->SetSize(24, 16);
  DrawPicture(Cell->Canvas(), {2, 2, 22, 14}, Picture.get(), nullptr, false, false, true);
  DrawPicture(Cell->Canvas(), {0, 0, 24, 16}, Picture.get(), nullptr, false, false, false);
  return 0;
}
