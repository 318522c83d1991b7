// Damaged and truncated files are refused with a clear error naming the file; nothing crashes or hangs.

#include <gtest/gtest.h>

#include "PxTestSupport.h"
#include "platform/db/DBError.h"
#include "platform/db/paradox/ParadoxStore.h"

using pxtest::LE16;
using pxtest::LE32;
using pxtest::SetLE16;
using pxtest::SetLE32;
using pxtest::TScratchFolder;

namespace {

using TBytes = std::vector<uint8_t>;

// A keyed table of several blocks with memos, some long enough for the blob file.
struct TSample {
  TBytes Db, Px, Mb;
  TSample() {
    TScratchFolder Folder;
    std::vector<TPxRow> Rows;
    for (int I = 0; I < 300; ++I)
      Rows.push_back({TPxValue::Integer(I * 3), TPxValue::Text("Name " + std::to_string(I)),
                      TPxValue::Text(I % 10 == 0 ? std::string(3000 + I, 'm') : "memo")});
    TParadoxStore::CreateTable(Folder.Path(), "Data", {{"Id", TPxFieldType::Long}, {"Name", TPxFieldType::Alpha, 40}, {"Note", TPxFieldType::Memo, 8}},
                               1, Rows);
    Db = pxtest::ReadBytes(Folder.File("Data.db"));
    Px = pxtest::ReadBytes(Folder.File("Data.px"));
    Mb = pxtest::ReadBytes(Folder.File("Data.mb"));
  }
  size_t HeaderSize() const { return LE16(Db, 2); }
  size_t BlockSize() const { return size_t(Db[5]) * 1024; }
  size_t Block(int Number) const { return HeaderSize() + size_t(Number - 1) * BlockSize(); }
};

const TSample& Sample() {
  static const TSample S;
  return S;
}

void Install(const TScratchFolder& Folder, const TBytes& Db, const TBytes& Px, const TBytes& Mb) {
  pxtest::WriteBytes(Folder.File("Data.db"), Db);
  pxtest::WriteBytes(Folder.File("Data.px"), Px);
  pxtest::WriteBytes(Folder.File("Data.mb"), Mb);
}

// Opens the table and reads every value; returns the error message, or "" when all went well.
std::string OpenAndReadAll(const TScratchFolder& Folder) {
  try {
    auto Store = TParadoxStore::Open(Folder.Path(), "Data");
    for (size_t P = 0; P < Store->RecordCount(); ++P) Store->Values(Store->RowAt(P));
    return {};
  } catch (const EDatabaseError& Error) {
    return Error.Message().empty() ? "(empty message)" : Error.Message();
  }
}

struct TDamage {
  const char* Name;
  std::function<void(TBytes&, const TSample&)> Apply;
  const char* Expected;  // part of the message
};

class DamagedTable : public testing::TestWithParam<TDamage> {};

TEST_P(DamagedTable, IsRefusedNamingTheFileAndTheProblem) {
  const TDamage& D = GetParam();
  TScratchFolder Folder;
  TBytes Db = Sample().Db;
  D.Apply(Db, Sample());
  Install(Folder, Db, Sample().Px, Sample().Mb);
  std::string Message;
  try {
    TParadoxStore::Open(Folder.Path(), "Data");
  } catch (const EDatabaseError& Error) {
    Message = Error.Message();
  }
  EXPECT_NE(Message.find(Folder.File("Data.db")), std::string::npos) << Message;
  EXPECT_NE(Message.find(D.Expected), std::string::npos) << Message;
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedTable,
    testing::Values(
        TDamage{"EmptyFile", [](TBytes& B, const TSample&) { B.clear(); }, "truncated"},
        TDamage{"CutInTheFixedHeader", [](TBytes& B, const TSample&) { B.resize(0x50); }, "truncated"},
        TDamage{"CutInTheFieldNames", [](TBytes& B, const TSample& S) { B.resize(S.HeaderSize() - 1); }, "header size"},
        TDamage{"CutInTheBlocks", [](TBytes& B, const TSample&) { B.resize(B.size() - 100); }, "truncated"},
        TDamage{"HugeHeaderSize", [](TBytes& B, const TSample&) { SetLE16(B, 2, 0xF000); }, "header size"},
        TDamage{"IndexFileType", [](TBytes& B, const TSample&) { B[4] = 1; }, "not a table"},
        TDamage{"UnknownFileType", [](TBytes& B, const TSample&) { B[4] = 9; }, "not a table"},
        TDamage{"UnknownVersion", [](TBytes& B, const TSample&) { B[0x39] = 0x40; }, "version"},
        TDamage{"BadBlockSize", [](TBytes& B, const TSample&) { B[5] = 5; }, "block size"},
        TDamage{"NoFields", [](TBytes& B, const TSample&) { SetLE16(B, 0x21, 0); }, "field count"},
        TDamage{"TooManyFields", [](TBytes& B, const TSample&) { SetLE16(B, 0x21, 300); }, "field count"},
        TDamage{"UnknownFieldType", [](TBytes& B, const TSample&) { B[0x78] = 0x30; }, "unknown type"},
        TDamage{"ZeroAlphaSize", [](TBytes& B, const TSample&) { B[0x7B] = 0; }, "invalid size"},
        TDamage{"RecordSizeMismatch", [](TBytes& B, const TSample&) { SetLE16(B, 0, uint16_t(LE16(B, 0) + 1)); }, "record size"},
        TDamage{"MoreKeysThanFields", [](TBytes& B, const TSample&) { SetLE16(B, 0x23, 4); }, "key fields"},
        TDamage{"KeyedWithoutKeys", [](TBytes& B, const TSample&) { SetLE16(B, 0x23, 0); }, "key field count"},
        TDamage{"BlobInTheKey", [](TBytes& B, const TSample&) { SetLE16(B, 0x23, 3); }, "part of the key"},
        TDamage{"Encrypted", [](TBytes& B, const TSample&) { SetLE32(B, 0x25, 0x1234); }, "password"},
        TDamage{"FieldNamesGone", [](TBytes& B, const TSample& S) { std::fill(B.begin() + 0x78 + 6, B.begin() + S.HeaderSize(), 0); }, "field names"},
        TDamage{"FirstBlockOutside", [](TBytes& B, const TSample&) { SetLE16(B, 0x0E, 999); }, "outside the file"},
        TDamage{"NoFirstBlock", [](TBytes& B, const TSample&) { SetLE16(B, 0x0E, 0); }, "no first block"},
        TDamage{"MoreBlocksThanTheFileHas", [](TBytes& B, const TSample&) { SetLE16(B, 0x0C, 500); }, "truncated"},
        TDamage{"ChainOutside", [](TBytes& B, const TSample& S) { SetLE16(B, S.Block(2), 700); }, "outside the file"},
        TDamage{"ChainLoopsOnItself", [](TBytes& B, const TSample& S) { SetLE16(B, S.Block(1), 1); }, "cycle"},
        TDamage{"ChainLoopsBack", [](TBytes& B, const TSample& S) { SetLE16(B, S.Block(LE16(B, 0x10)), 1); }, "cycle"},
        TDamage{"WrongBackLink", [](TBytes& B, const TSample& S) { SetLE16(B, S.Block(2) + 2, 3); }, "links back"},
        TDamage{"RaggedRecordOffset", [](TBytes& B, const TSample& S) { SetLE16(B, S.Block(1) + 4, uint16_t(LE16(B, S.Block(1) + 4) + 1)); }, "invalid record count"},
        TDamage{"OverfullBlock", [](TBytes& B, const TSample& S) { SetLE16(B, S.Block(1) + 4, uint16_t(LE16(B, 0) * 500)); }, "more records than fit"},
        TDamage{"AbsurdRecordCount", [](TBytes& B, const TSample&) { SetLE32(B, 6, 0x7FFFFFFF); }, "more than its blocks can hold"},
        TDamage{"RecordCountTooHigh", [](TBytes& B, const TSample&) { SetLE32(B, 6, LE32(B, 6) + 1); }, "fewer records"},
        TDamage{"RecordCountTooLow", [](TBytes& B, const TSample&) { SetLE32(B, 6, LE32(B, 6) - 1); }, "more records than the header"},
        TDamage{"LastBlockWrong", [](TBytes& B, const TSample&) { SetLE16(B, 0x10, 1); }, "last block"},
        TDamage{"KeysOutOfOrder",
                [](TBytes& B, const TSample& S) {
                  size_t Size = LE16(B, 0), At = S.Block(1) + 6;
                  std::swap_ranges(B.begin() + At, B.begin() + At + Size, B.begin() + At + Size);
                },
                "key order"},
        TDamage{"RepeatedKey",
                [](TBytes& B, const TSample& S) {
                  size_t At = S.Block(1) + 6;
                  std::copy_n(B.begin() + At, 4, B.begin() + At + LE16(B, 0));
                },
                "key order"},
        // The first key of the second block repeats the last of the first.
        TDamage{"KeyRepeatedAcrossBlocks",
                [](TBytes& B, const TSample& S) {
                  size_t Last = S.Block(1) + 6 + LE16(B, S.Block(1) + 4);
                  std::copy_n(B.begin() + Last, 4, B.begin() + S.Block(2) + 6);
                },
                "key order"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(DamagedTable, DamagedBlobValuesRaiseWhenRead) {
  const TSample& S = Sample();
  struct TCase {
    const char* Name;
    std::function<void(TBytes& Db, TBytes& Mb)> Apply;
  };
  // Row 0 has a long memo in the blob file; its reference sits after the 8 leading bytes.
  size_t Ref = S.Block(1) + 6 + 4 + 40 + 8;
  const TCase Cases[] = {
      {"BlobFileCut", [](TBytes&, TBytes& Mb) { Mb.resize(4096); }},
      {"PointerOutside", [&](TBytes& Db, TBytes&) { SetLE32(Db, Ref, 0x7FFF00FF); }},
      {"PointerIntoHeader", [&](TBytes& Db, TBytes&) { SetLE32(Db, Ref, 0x000000FF); }},
      {"HugeLength", [&](TBytes& Db, TBytes&) { SetLE32(Db, Ref + 4, 0xFFFFFFF0); }},
      {"LengthMismatch", [&](TBytes& Db, TBytes&) { SetLE32(Db, Ref + 4, LE32(Db, Ref + 4) + 1); }},
      {"NotABlobBlock", [&](TBytes& Db, TBytes& Mb) { Mb[LE32(Db, Ref) & ~0xFFu] = 4; }},
      {"EmptyPackedSlot", [&](TBytes& Db, TBytes& Mb) {
         size_t Block = LE32(Db, Ref) & ~0xFFu;
         Mb[Block] = 3;
         SetLE32(Db, Ref, uint32_t(Block) | 5);
       }},
      {"InlineTooLong", [&](TBytes& Db, TBytes&) { SetLE32(Db, Ref, 0); }},
  };
  for (const TCase& C : Cases) {
    TScratchFolder Folder;
    TBytes Db = S.Db, Mb = S.Mb;
    C.Apply(Db, Mb);
    Install(Folder, Db, S.Px, Mb);
    auto Store = TParadoxStore::Open(Folder.Path(), "Data");
    EXPECT_EQ(Store->Value(Store->RowAt(1), 2), TPxValue::Text("memo")) << C.Name;
    try {
      Store->Value(Store->RowAt(0), 2);
      ADD_FAILURE() << C.Name << ": read a damaged value";
    } catch (const EDatabaseError& Error) {
      EXPECT_NE(Error.Message().find("Data."), std::string::npos) << C.Name << ": " << Error.Message();
    }
  }
}

// Reading leaves a missing or damaged index alone; the first change writes the one the data calls for
// (here a change that leaves the data as it was).
TEST(DamagedTable, MissingOrStaleIndexIsRebuiltWithTheFirstChange) {
  const TSample& S = Sample();
  for (bool Missing : {true, false}) {
    TScratchFolder Folder;
    Install(Folder, S.Db, Missing ? TBytes{} : TBytes(S.Px.size(), 0x55), S.Mb);
    if (Missing) std::filesystem::remove(Folder.File("Data.px"));
    auto Store = TParadoxStore::Open(Folder.Path(), "Data");
    EXPECT_EQ(Store->RecordCount(), 300u);
    EXPECT_EQ(std::filesystem::exists(Folder.File("Data.px")), !Missing);
    Store->Update(Store->RowAt(0), Store->Values(Store->RowAt(0)));
    EXPECT_EQ(pxtest::ReadBytes(Folder.File("Data.px")), S.Px);
  }
}

// Random bytes changed anywhere in the three files: opening and reading either work or raise
// EDatabaseError, and a table that opens still takes a change.
TEST(DamagedTable, RandomDamageNeverCrashes) {
  const TSample& S = Sample();
  uint64_t Seed = 99;
  auto Next = [&] { return (Seed = Seed * 6364136223846793005ull + 1442695040888963407ull) >> 33; };
  TScratchFolder Folder;
  int Opened = 0;
  for (int Round = 0; Round < 600; ++Round) {
    TBytes Files[3] = {S.Db, S.Px, S.Mb};
    TBytes& Target = Files[Round % 5 == 4 ? 2 : 0];
    int Changes = 1 + int(Next() % 4);
    for (int C = 0; C < Changes; ++C) {
      // Mostly the header and the first blocks, where the numbers are.
      size_t Span = Next() % 3 ? std::min<size_t>(Target.size(), S.HeaderSize() + 2 * S.BlockSize()) : Target.size();
      Target[Next() % Span] = uint8_t(Next());
    }
    if (Round % 7 == 0) Target.resize(Next() % Target.size());
    Install(Folder, Files[0], Files[1], Files[2]);
    std::filesystem::remove(Folder.File("Data.db-journal"));
    if (OpenAndReadAll(Folder).empty()) {
      ++Opened;
      try {
        auto Store = TParadoxStore::Open(Folder.Path(), "Data");
        Store->SetDurable(false);
        if (!Store->ReadOnly()) Store->Insert({TPxValue::Integer(-5 - Round), TPxValue::Text("new"), TPxValue::Text(std::string(5000, 'n'))});
      } catch (const EDatabaseError&) {
      }
    }
  }
  EXPECT_GT(Opened, 0) << "some damage (in unused bytes) is harmless";
}

}  // namespace
