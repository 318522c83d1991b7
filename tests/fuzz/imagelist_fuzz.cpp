// An image list's streamed "Bitmap" data from outside (a form definition): the list reads it or the read
// raises an exception of the class library, never crashes. What reads must write and read back alike.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/Exceptions.h"
#include "platform/base/Filer.h"
#include "platform/vcl/ImgList.h"

namespace {

std::string FormText(const std::uint8_t* Data, std::size_t Size) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string Text = "object Images: TImageList\n  Bitmap = {";
  for (std::size_t I = 0; I < Size; ++I) Text += Hex[Data[I] >> 4], Text += Hex[Data[I] & 15];
  return Text + "}\nend\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  TImageList* List = New<TImageList>(nullptr);
  try {
    ReadComponent(FormText(Data, Size), List);
  } catch (const Exception&) {
    List->Free();
    return 0;
  }
  // Read the written text once the first list is gone, so the second one gets the same name.
  const std::string Once = WriteComponent(List);
  const int Count = List->Count(), Width = List->Width(), Height = List->Height();
  List->Free();
  TImageList* Again = New<TImageList>(nullptr);
  ReadComponent(Once, Again);
  const std::string Twice = WriteComponent(Again);
  if (Again->Count() != Count || Again->Width() != Width || Again->Height() != Height || Twice != Once) {
    std::fprintf(stderr, "an image list written and read again differs\n--- first\n%s\n--- second\n%s\n", Once.c_str(),
                 Twice.c_str());
    std::abort();
  }
  Again->Free();
  return 0;
}
