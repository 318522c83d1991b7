// Fuzzes the Paradox table loader: the input is a .db file and a .mb file (the first four bytes give the
// .db part's length). Opening, reading every value (one by one and as a row of Variants) and one insert
// and delete must either work or raise EDatabaseError.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/Variants.h"
#include "platform/db/DBError.h"
#include "platform/db/paradox/ParadoxStore.h"
#include "tests/fuzz/ScratchFolder.h"

namespace {

void Put(const std::string& Path, const uint8_t* Data, size_t Size) {
  std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
  Out.write(reinterpret_cast<const char*>(Data), std::streamsize(Size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size < 4) return 0;
  size_t DbSize = (uint32_t(Data[0]) | uint32_t(Data[1]) << 8 | uint32_t(Data[2]) << 16 | uint32_t(Data[3]) << 24) % (Size - 3);
  const TFuzzScratchFolder Folder("zv-paradox-fuzz");
  Put(Folder.File("Data.db"), Data + 4, DbSize);
  Put(Folder.File("Data.mb"), Data + 4 + DbSize, Size - 4 - DbSize);
  try {
    auto Store = TParadoxStore::Open(Folder.Path(), "Data");
    std::vector<Variant> Buffer(size_t(Store->FieldCount()));
    for (size_t P = 0; P < Store->RecordCount(); ++P) {
      TPxRowId Row = Store->RowAt(P);
      for (int F = 0; F < Store->FieldCount(); ++F) {
        try {
          Store->Value(Row, F);
        } catch (const EDatabaseError&) {
        }
      }
      try {
        Store->Variants(Row, Buffer);
      } catch (const EDatabaseError&) {
      }
    }
    if (!Store->ReadOnly() && Store->RecordCount() > 0) {
      TPxRow Row = Store->Values(Store->RowAt(0));
      Store->Delete(Store->RowAt(0));
      Store->Insert(Row);
    }
  } catch (const EDatabaseError&) {
  }
  return 0;
}
