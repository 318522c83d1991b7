// The table store: round trips, key order, the index, sharing, read-only and missing tables, and
// changes that fail or are cut short.

#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../DbTestSupport.h"
#include "PxTestSupport.h"
#include "platform/db/DBError.h"
#include "platform/db/paradox/ParadoxFile.h"
#include "platform/db/paradox/ParadoxStore.h"
#include "platform/db/paradox/PxVariant.h"

using pxtest::AllRows;
using pxtest::Int;
using pxtest::Text;
using pxtest::TScratchFolder;
using zv::detail::PxVariantOf;
using zv::detail::TCodePage;

namespace {

TPxValue Bytes(std::string V) { return TPxValue::Bytes(std::move(V)); }

std::string Pattern(size_t Length, uint8_t Seed) {
  std::string S(Length, '\0');
  for (size_t I = 0; I < Length; ++I) S[I] = char(uint8_t(I * 31 + Seed) % 251);  // zeros included
  return S;
}

const std::vector<TPxFieldDef> EveryType = {
    {"Name", TPxFieldType::Alpha, 20},  {"Born", TPxFieldType::Date},       {"Small", TPxFieldType::Short},
    {"Big", TPxFieldType::Long},        {"Price", TPxFieldType::Currency},  {"Ratio", TPxFieldType::Number},
    {"Ok", TPxFieldType::Logical},      {"Notes", TPxFieldType::Memo, 10},  {"Data", TPxFieldType::Blob, 0},
    {"Styled", TPxFieldType::FmtMemo, 5}, {"Ole", TPxFieldType::Ole, 0},    {"Picture", TPxFieldType::Graphic, 0},
    {"At", TPxFieldType::Time},         {"Stamp", TPxFieldType::Timestamp}, {"Seq", TPxFieldType::AutoInc},
    {"Amount", TPxFieldType::BCD, 2},   {"Raw", TPxFieldType::Bytes, 3},
};

std::vector<TPxRow> EveryTypeRows() {
  std::string LongMemo;
  for (int I = 0; I < 400; ++I) LongMemo += "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e \xE2\x80\x94 ";
  return {
      {Text("Alice"), TPxValue::Date(730120), Int(-12), Int(123456789), TPxValue::Float(19.99), TPxValue::Float(-2.5e-7),
       TPxValue::Boolean(true), Text("short"), Bytes(Pattern(5000, 1)), Bytes("{\\rtf1 styled text that is longer}"),
       Bytes(Pattern(100, 2)), Bytes(Pattern(9000, 3)), TPxValue::Time(45296789), TPxValue::Timestamp(63082281600000.0 + 1234),
       TPxValue(), TPxValue::Float(-1234.56), Bytes(std::string("\x00\x01\x02", 3))},
      {TPxValue(), TPxValue(), TPxValue(), TPxValue(), TPxValue(), TPxValue(), TPxValue(), TPxValue(), TPxValue(), TPxValue(),
       TPxValue(), TPxValue(), TPxValue(), TPxValue(), TPxValue(), TPxValue(), TPxValue()},
      {Text("Bj\xC3\xB6rn \xE2\x80\x94 Z"), TPxValue::Date(1), Int(32767), Int(-2147483647), TPxValue::Float(0), TPxValue::Float(0),
       TPxValue::Boolean(false), Text(LongMemo), Bytes("tiny"), TPxValue(), TPxValue(), Bytes(Pattern(4087, 4)),
       TPxValue::Time(0), TPxValue(), Int(40), TPxValue::Float(0.01), Bytes("xyz")},
  };
}

// What reading gives back for EveryTypeRows: autoincrement numbers filled in.
std::vector<TPxRow> EveryTypeExpected() {
  std::vector<TPxRow> Rows = EveryTypeRows();
  Rows[0][14] = Int(1);
  Rows[1][14] = Int(2);
  return Rows;
}

std::vector<int64_t> FirstColumn(const TParadoxStore& Store) {
  std::vector<int64_t> Keys;
  for (size_t P = 0; P < Store.RecordCount(); ++P) Keys.push_back(Store.Value(Store.RowAt(P), 0).AsInteger());
  return Keys;
}

const std::vector<TPxFieldDef> KeyedFields = {{"Id", TPxFieldType::Long}, {"Parent", TPxFieldType::Long}, {"Name", TPxFieldType::Alpha, 30}};

TPxRow KeyedRow(int64_t Id, const std::string& Name = {}) { return {Int(Id), Int(Id / 2), Text(Name.empty() ? "Row " + std::to_string(Id) : Name)}; }

TEST(ParadoxStore, RoundTripsEveryFieldTypeWithNullsAndBlobs) {
  for (bool Bulk : {true, false}) {
    TScratchFolder Folder;
    TParadoxStore::CreateTable(Folder.Path(), "Types", EveryType, 0, Bulk ? EveryTypeRows() : std::vector<TPxRow>{});
    if (!Bulk) {
      auto Store = TParadoxStore::Open(Folder.Path(), "Types");
      for (const TPxRow& Row : EveryTypeRows()) Store->Insert(Row);
      EXPECT_EQ(AllRows(*Store), EveryTypeExpected());
    }
    auto Store = TParadoxStore::Open(Folder.Path(), "Types");
    EXPECT_EQ(AllRows(*Store), EveryTypeExpected()) << (Bulk ? "created with rows" : "inserted");
    EXPECT_EQ(Store->Value(Store->RowAt(1), 3), TPxValue()) << "a Null long integer must stay Null";
    EXPECT_TRUE(std::filesystem::exists(Folder.File("Types.mb")));
  }
}

// Same type and the same value to the bit (Variant's == would take 1 and 1.0, or 0.1 as a double and
// as a currency, for equal).
void ExpectSameVariant(const Variant& Got, const Variant& Want, const std::string& Where) {
  ASSERT_EQ(Got.VarType(), Want.VarType()) << Where << ": " << Got << " instead of " << Want;
  switch (Want.VarType()) {
    case varNull: return;
    case varString: EXPECT_EQ(*Got.StringPointer(), *Want.StringPointer()) << Where; return;
    case varCurrency: EXPECT_EQ(Got.AsCurrency().Raw(), Want.AsCurrency().Raw()) << Where; return;
    case varDouble:
    case varDate: {
      const double A = Got.AsDouble(), B = Want.AsDouble();
      EXPECT_EQ(std::memcmp(&A, &B, sizeof A), 0) << Where << ": " << Got << " instead of " << Want;
      return;
    }
    default: EXPECT_EQ(Got.AsInt64(), Want.AsInt64()) << Where;
  }
}

// A row read straight into Variants is each of its values read and converted on its own, in every
// code page, whatever the Variants held before (other records' values, other types, text longer and
// shorter), and Variants past the table's fields are left alone.
TEST(ParadoxStore, VariantsOfARowAreItsValuesConvertedOneByOne) {
  uint8_t HighBytes[128];
  for (int I = 0; I < 128; ++I) HighBytes[I] = uint8_t(0x80 + I);
  std::vector<TPxFieldDef> Fields = EveryType;
  Fields.push_back({"Wide", TPxFieldType::Alpha, 255});
  // 1255 has no table of its own and reads as 1252.
  for (int CodePage : {437, 850, 852, 865, 866, 1250, 1251, 1252, 1253, 1254, 1257, 1255}) {
    SCOPED_TRACE(CodePage);
    const TCodePage Page(CodePage);
    const std::string High = Page.ToUtf8(HighBytes, 128);
    std::vector<TPxRow> Rows = EveryTypeRows();
    Rows[0].push_back(Text("plain ascii, then " + High + " and ascii again"));
    Rows[1].push_back(TPxValue());
    Rows[2].push_back(Text("ascii"));
    TPxRow Other = Rows[0];
    Other[0] = Text(Page.ToUtf8(HighBytes + 100, 20));
    Other[1] = TPxValue::Date(-5000);
    Other[7] = Text(High);                  // a memo in the blob file
    Other[9] = Bytes("\xFF\x80x");           // a formatted memo within the record: bytes, not text
    Other[13] = TPxValue::Timestamp(5e10);  // before 1899-12-30
    Other[15] = TPxValue::Float(1e20);      // too large for a currency
    Other[16] = Bytes("\xE9\x01\xFF");
    Rows.push_back(Other);
    TScratchFolder Folder;
    TParadoxStore::CreateTable(Folder.Path(), "Types", Fields, 0, Rows, CodePage);
    auto Store = TParadoxStore::Open(Folder.Path(), "Types");

    std::vector<Variant> Into(Fields.size() + 1);
    for (size_t F = 0; F < Fields.size(); ++F) Into[F] = F % 2 ? Variant(std::string(300, 'x')) : Variant(7);
    Into.back() = Variant("calculated");
    const size_t Count = Store->RecordCount();
    for (size_t Step = 0; Step < 3 * Count; ++Step) {
      const size_t Position = Step / Count == 1 ? Count - 1 - Step % Count : Step % Count;
      const TPxRowId Row = Store->RowAt(Position);
      Store->Variants(Row, Into);
      for (size_t F = 0; F < Fields.size(); ++F)
        ExpectSameVariant(Into[F], PxVariantOf(Store->Value(Row, int(F)), Fields[F].Type),
                          "row " + std::to_string(Position) + " field " + Fields[F].Name);
      ExpectSameVariant(Into.back(), Variant("calculated"), "past the fields");
    }
  }
}

TEST(ParadoxStore, FieldDescriptionsSurviveReopening) {
  TScratchFolder Folder;
  TParadoxStore::CreateTable(Folder.Path(), "Types", EveryType, 0);
  auto Store = TParadoxStore::Open(Folder.Path(), "Types");
  ASSERT_EQ(Store->FieldCount(), int(EveryType.size()));
  for (size_t I = 0; I < EveryType.size(); ++I) {
    EXPECT_EQ(Store->Fields()[I].Name, EveryType[I].Name);
    EXPECT_EQ(Store->Fields()[I].Type, EveryType[I].Type);
    EXPECT_EQ(PxFieldWidth(Store->Fields()[I].Type, Store->Fields()[I].Size), PxFieldWidth(EveryType[I].Type, EveryType[I].Size));
  }
  EXPECT_EQ(Store->FindField("PRICE"), 4);
  EXPECT_EQ(Store->FindField("nope"), -1);
  EXPECT_EQ(Store->CodePage(), 1252);
}

TEST(ParadoxStore, TextKeepsTheTablesCodePage) {
  struct TCase {
    int CodePage;
    std::string Text, Back;  // Back: how the text reads back
  };
  const TCase Cases[] = {
      {437, "\xC3\x87" "a \xE2\x96\x91 \xD0\x96", "\xC3\x87" "a \xE2\x96\x91 ?"},
      {850, "\xC3\x98re \xC3\xBE \xE2\x82\xAC", "\xC3\x98re \xC3\xBE ?"},
      {1251, "\xD0\x96\xD1\x83\xD0\xBA \xC3\xA9", "\xD0\x96\xD1\x83\xD0\xBA ?"},
      {1252, "\xE2\x80\x9C" "Don\xE2\x80\x99t\xE2\x80\x9D \xD0\x96", "\xE2\x80\x9C" "Don\xE2\x80\x99t\xE2\x80\x9D ?"},
  };
  for (const TCase& C : Cases) {
    TScratchFolder Folder;
    TParadoxStore::CreateTable(Folder.Path(), "Text", {{"Name", TPxFieldType::Alpha, 40}, {"Note", TPxFieldType::Memo, 4}}, 0,
                               {{Text(C.Text), Text(C.Text + C.Text)}}, C.CodePage);
    auto Store = TParadoxStore::Open(Folder.Path(), "Text");
    EXPECT_EQ(Store->CodePage(), C.CodePage);
    EXPECT_EQ(Store->Values(Store->RowAt(0)), (TPxRow{Text(C.Back), Text(C.Back + C.Back)})) << C.CodePage;
  }
}

struct TOrderCase {
  const char* Name;
  std::vector<TPxFieldDef> Fields;
  int Keys;
};

class KeyOrder : public testing::TestWithParam<TOrderCase> {};

// Random inserts, deletes and key-changing updates against a model; the order, the values and the
// index must match it throughout and after reopening.
TEST_P(KeyOrder, IsKeptThroughInsertsUpdatesAndDeletes) {
  const TOrderCase& C = GetParam();
  TScratchFolder Folder;
  TParadoxStore::CreateTable(Folder.Path(), "Keyed", C.Fields, C.Keys);
  auto RowFor = [&](int64_t Id, int64_t Payload) {
    TPxRow Row;
    for (size_t F = 0; F < C.Fields.size(); ++F) {
      if (C.Fields[F].Type == TPxFieldType::Alpha)
        Row.push_back(Text("K" + std::to_string(Id % 7) + "-" + std::string(size_t(Id % 5), 'x')));
      else
        Row.push_back(Int(F == 0 ? Id : Payload));
    }
    return Row;
  };
  auto KeyOf = [&](const TPxRow& Row) {
    std::vector<uint8_t> K;
    std::string S;
    for (int F = 0; F < C.Keys; ++F) S += Row[size_t(F)].Kind() == TPxValueKind::Text ? Row[size_t(F)].AsText() + '\x01' : std::to_string(Row[size_t(F)].AsInteger() + 1000000000);
    return S;
  };
  std::map<std::string, TPxRow> Model;
  uint64_t Seed = 12345;
  auto Next = [&] { return (Seed = Seed * 6364136223846793005ull + 1442695040888963407ull) >> 33; };
  {
    auto Store = TParadoxStore::Open(Folder.Path(), "Keyed");
    Store->SetDurable(false);  // thousands of changes; syncing is tested on its own
    for (int Step = 0; Step < 1500; ++Step) {
      uint64_t Op = Next() % 10;
      if (Op < 6 || Model.empty()) {
        TPxRow Row = RowFor(int64_t(Next() % 5000), int64_t(Step));
        if (Model.count(KeyOf(Row))) {
          EXPECT_THROW(Store->Insert(Row), EDatabaseError);
          continue;
        }
        TPxRowId Id = Store->Insert(Row);
        Model[KeyOf(Row)] = Row;
        EXPECT_EQ(Store->Values(Id), Row);
      } else {
        size_t Position = Next() % Store->RecordCount();
        TPxRowId Id = Store->RowAt(Position);
        TPxRow Old = Store->Values(Id);
        ASSERT_TRUE(Model.count(KeyOf(Old)));
        if (Op < 8) {
          Store->Delete(Id);
          Model.erase(KeyOf(Old));
        } else {
          TPxRow Row = RowFor(int64_t(Next() % 5000), -Step);
          if (Model.count(KeyOf(Row)) && KeyOf(Row) != KeyOf(Old)) {
            EXPECT_THROW(Store->Update(Id, Row), EDatabaseError);
            continue;
          }
          Store->Update(Id, Row);
          Model.erase(KeyOf(Old));
          Model[KeyOf(Row)] = Row;
          EXPECT_EQ(Store->PositionOf(Id), size_t(std::distance(Model.begin(), Model.find(KeyOf(Row)))));
        }
      }
    }
    std::vector<TPxRow> Expected;
    for (auto& [Key, Row] : Model) Expected.push_back(Row);
    EXPECT_EQ(AllRows(*Store), Expected);
    size_t KeySize = 0;
    for (int F = 0; F < C.Keys; ++F) KeySize += size_t(PxFieldWidth(C.Fields[size_t(F)].Type, C.Fields[size_t(F)].Size));
    auto Index = pxtest::ReadBytes(Folder.File("Keyed.px"));
    pxtest::ExpectIndexMatches(pxtest::ReadBytes(Folder.File("Keyed.db")), Index, KeySize);
    if (C.Keys > 1) {
      EXPECT_GE(Index.at(0x20), 2) << "meant to give an index of several levels";
    }
  }
  auto Index = pxtest::ReadBytes(Folder.File("Keyed.px"));
  auto Store = TParadoxStore::Open(Folder.Path(), "Keyed");
  EXPECT_EQ(pxtest::ReadBytes(Folder.File("Keyed.px")), Index) << "opening found the index out of date and rewrote it";
  std::vector<TPxRow> Expected;
  for (auto& [Key, Row] : Model) Expected.push_back(Row);
  EXPECT_EQ(AllRows(*Store), Expected) << "after reopening";
}

INSTANTIATE_TEST_SUITE_P(
    Tables, KeyOrder,
    testing::Values(TOrderCase{"LongKey", KeyedFields, 1},
                    // A wide alpha key gives an index of several levels.
                    TOrderCase{"WideCompositeKey", {{"Id", TPxFieldType::Long}, {"Code", TPxFieldType::Alpha, 150}, {"Value", TPxFieldType::Long}}, 2}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Opening reads the blocks a window at a time in chain order. Inserting in rising key order gives a chain
// in the file's order; in falling order the first block splits again and again, the new blocks lie at the
// end of the file and the chain runs backwards through it. Both cross many windows.
TEST(ParadoxStore, LongChainsOpenWholeInAndAgainstTheFilesOrder) {
  for (const bool Rising : {true, false}) {
    SCOPED_TRACE(Rising ? "rising" : "falling");
    TScratchFolder Folder;
    const std::vector<TPxFieldDef> Wide = {{"Id", TPxFieldType::Long}, {"Name", TPxFieldType::Alpha, 250}};
    TParadoxStore::CreateTable(Folder.Path(), "Wide", Wide, 1);
    const int Count = 6000;
    {
      auto Store = TParadoxStore::Open(Folder.Path(), "Wide");
      Store->SetDurable(false);
      for (int I = 1; I <= Count; ++I) {
        const int Id = Rising ? I : Count + 1 - I;
        Store->Insert({Int(Id), Text("row " + std::to_string(Id))});
      }
    }
    const auto Chain = pxtest::ReadChain(pxtest::ReadBytes(Folder.File("Wide.db")));
    size_t Backwards = 0;
    for (size_t I = 1; I < Chain.size(); ++I) Backwards += Chain[I].Number < Chain[I - 1].Number;
    ASSERT_GT(Chain.size(), 300u);
    if (Rising)
      ASSERT_EQ(Backwards, 0u) << "meant to give a chain in the file's order";
    else
      ASSERT_GT(Backwards, 400u) << "meant to give a chain against the file's order";
    auto Store = TParadoxStore::Open(Folder.Path(), "Wide");
    ASSERT_EQ(Store->RecordCount(), size_t(Count));
    const std::vector<TPxRow> Rows = AllRows(*Store);
    for (int Id = 1; Id <= Count; ++Id)
      ASSERT_EQ(Rows[size_t(Id - 1)], (TPxRow{Int(Id), Text("row " + std::to_string(Id))}));
  }
}

TEST(ParadoxStore, KeyViolationRaisesAndWritesNothing) {
  TScratchFolder Folder;
  TParadoxStore::CreateTable(Folder.Path(), "Data", KeyedFields, 1, {KeyedRow(1), KeyedRow(2), KeyedRow(3)});
  auto Store = TParadoxStore::Open(Folder.Path(), "Data");
  auto Before = pxtest::ReadBytes(Folder.File("Data.db"));
  auto IndexBefore = pxtest::ReadBytes(Folder.File("Data.px"));
  EXPECT_NE(MessageOf([&] { Store->Insert(KeyedRow(2, "again")); }).find("Key violation"), std::string::npos);
  EXPECT_NE(MessageOf([&] { Store->Update(Store->RowAt(0), KeyedRow(3, "moved")); }).find("Key violation"), std::string::npos);
  EXPECT_EQ(pxtest::ReadBytes(Folder.File("Data.db")), Before);
  EXPECT_EQ(pxtest::ReadBytes(Folder.File("Data.px")), IndexBefore);
  EXPECT_EQ(FirstColumn(*Store), (std::vector<int64_t>{1, 2, 3}));
  EXPECT_EQ(Store->Value(Store->RowAt(0), 2), Text("Row 1"));
  EXPECT_NE(MessageOf([&] { TParadoxStore::CreateTable(Folder.Path(), "Twice", KeyedFields, 1, {KeyedRow(5), KeyedRow(5)}); })
                .find("Key violation"),
            std::string::npos);
  EXPECT_FALSE(TParadoxStore::Exists(Folder.Path(), "Twice"));
}

TEST(ParadoxStore, RowIdsSurviveOtherRowsInsertsAndDeletes) {
  TScratchFolder Folder;
  std::vector<TPxRow> Rows;
  for (int I = 0; I < 300; I += 3) Rows.push_back(KeyedRow(I));
  TParadoxStore::CreateTable(Folder.Path(), "Data", KeyedFields, 1, Rows);
  auto Store = TParadoxStore::Open(Folder.Path(), "Data");
  std::map<TPxRowId, int64_t> Watched;
  for (size_t P = 0; P < Store->RecordCount(); P += 7) Watched[Store->RowAt(P)] = Store->Value(Store->RowAt(P), 0).AsInteger();
  for (int I = 1; I < 300; I += 3) Store->Insert(KeyedRow(I));
  TPxRowId Gone = Store->RowAt(*Store->FindKey({Int(150)}));
  Store->Delete(Gone);
  Watched.erase(Gone);
  for (int I = 2; I < 300; I += 9) Store->Update(Store->RowAt(*Store->FindKey({Int(I - 2)})), KeyedRow(I));
  for (auto [Id, Key] : Watched) {
    ASSERT_TRUE(Store->Contains(Id));
    int64_t Now = Store->Value(Id, 0).AsInteger();
    EXPECT_TRUE(Now == Key || Now == Key + 2) << Key;
    EXPECT_EQ(Store->RowAt(*Store->PositionOf(Id)), Id);
  }
  EXPECT_FALSE(Store->Contains(Gone));
  EXPECT_FALSE(Store->PositionOf(Gone).has_value());
  EXPECT_THROW(Store->Value(Gone, 0), EDatabaseError);
  EXPECT_NE(Store->Insert(KeyedRow(150)), Gone) << "a row id is never given out twice";
}

TEST(ParadoxStore, FindsKeysAndTheirNeighbours) {
  TScratchFolder Folder;
  TParadoxStore::CreateTable(Folder.Path(), "Data", {{"Group", TPxFieldType::Alpha, 10}, {"Id", TPxFieldType::Long}}, 2,
                             {{Text("b"), Int(2)}, {Text("a"), Int(5)}, {Text("b"), Int(1)}, {Text("c"), Int(0)}});
  auto Store = TParadoxStore::Open(Folder.Path(), "Data");
  EXPECT_EQ(Store->FindKey({Text("b"), Int(2)}), 2u);
  EXPECT_EQ(Store->FindKey({Text("b"), Int(3)}), std::nullopt);
  EXPECT_EQ(Store->LowerBound({Text("b")}), 1u);
  EXPECT_EQ(Store->LowerBound({Text("bb")}), 3u);
  EXPECT_EQ(Store->LowerBound({Text("d")}), 4u);
  EXPECT_THROW(Store->FindKey({Text("b")}), EDatabaseError);
}

TEST(ParadoxStore, UnkeyedTableKeepsInsertionOrderAndPositions) {
  TScratchFolder Folder;
  const std::vector<TPxFieldDef> Fields = {{"N", TPxFieldType::Long}, {"Pad", TPxFieldType::Alpha, 200}};
  TParadoxStore::CreateTable(Folder.Path(), "Heap", Fields, 0);
  std::vector<int64_t> Model;
  {
    auto Store = TParadoxStore::Open(Folder.Path(), "Heap");
    for (int I = 0; I < 200; ++I) {
      size_t At = I % 3 == 0 ? TParadoxStore::AtEnd : size_t(I * 7) % (Model.size() + 1);
      TPxRowId Id = Store->Insert({Int(I), Text("pad")}, nullptr, At);
      Model.insert(At == TParadoxStore::AtEnd ? Model.end() : Model.begin() + At, I);
      EXPECT_EQ(Store->PositionOf(Id), At == TParadoxStore::AtEnd ? Model.size() - 1 : At);
    }
    for (int I = 0; I < 60; ++I) {
      size_t At = size_t(I * 13) % Model.size();
      Store->Delete(Store->RowAt(At));
      Model.erase(Model.begin() + At);
    }
    EXPECT_EQ(FirstColumn(*Store), Model);
  }
  auto Store = TParadoxStore::Open(Folder.Path(), "Heap");
  EXPECT_EQ(FirstColumn(*Store), Model);
  EXPECT_FALSE(std::filesystem::exists(Folder.File("Heap.px")));
}

TEST(ParadoxStore, AutoIncrementCounterLivesInTheHeader) {
  TScratchFolder Folder;
  TParadoxStore::CreateTable(Folder.Path(), "Seq", {{"Id", TPxFieldType::AutoInc}, {"Name", TPxFieldType::Alpha, 10}}, 1);
  {
    auto Store = TParadoxStore::Open(Folder.Path(), "Seq");
    Store->Insert({TPxValue(), Text("a")});
    Store->Insert({TPxValue(), Text("b")});
    Store->Insert({Int(10), Text("c")});
    Store->Insert({TPxValue(), Text("d")});
    Store->Update(Store->RowAt(0), {TPxValue(), Text("a2")});
    Store->Delete(Store->RowAt(3));
  }
  auto Store = TParadoxStore::Open(Folder.Path(), "Seq");
  Store->Insert({TPxValue(), Text("e")});
  EXPECT_EQ(FirstColumn(*Store), (std::vector<int64_t>{1, 2, 10, 12}));
  EXPECT_EQ(Store->Value(Store->RowAt(0), 1), Text("a2"));
}

TEST(ParadoxStore, OpenersShareOneStoreAndHearOfEachOthersChanges) {
  TScratchFolder Folder;
  TParadoxStore::CreateTable(Folder.Path(), "Data.db", KeyedFields, 1, {KeyedRow(10), KeyedRow(20)});
  auto First = TParadoxStore::Open(Folder.Path(), "Data");
  auto Second = TParadoxStore::Open(Folder.Path(), "DATA.DB");
  ASSERT_EQ(First.get(), Second.get());
  std::vector<std::string> Heard;
  int Me = 0, Other = 0;
  int Id = First->AddObserver([&](const TPxChange& C) {
    Heard.push_back(std::to_string(C.Kind) + ":" + std::to_string(C.OldPosition) + "->" + std::to_string(C.Position) +
                    (C.Origin == &Me ? " mine" : C.Origin == &Other ? " other" : " ?"));
  });
  TPxRowId Row = Second->Insert(KeyedRow(15), &Other);
  EXPECT_EQ(First->Value(Row, 0), Int(15));
  First->Update(Row, KeyedRow(25), &Me);
  Second->Delete(Second->RowAt(0), &Other);
  Second->Empty(&Other);
  First->RemoveObserver(Id);
  Second->Insert(KeyedRow(1), &Other);
  EXPECT_EQ(Heard, (std::vector<std::string>{"0:1->1 other", "1:1->2 mine", "2:0->0 other", "3:0->0 other"}));
  EXPECT_EQ(First->RecordCount(), 1u);
}

TEST(ParadoxStore, TableNamesMatchIgnoringCase) {
  TScratchFolder Folder;
  TParadoxStore::CreateTable(Folder.Path(), "Data.DB", KeyedFields, 1, {KeyedRow(1)});
  for (const char* Name : {"Data", "data", "DATA.db", "Data.DB"}) {
    EXPECT_TRUE(TParadoxStore::Exists(Folder.Path(), Name)) << Name;
    EXPECT_EQ(TParadoxStore::Open(Folder.Path(), Name)->RecordCount(), 1u) << Name;
  }
  EXPECT_TRUE(std::filesystem::exists(Folder.File("Data.PX")));
  EXPECT_EQ(TParadoxStore::Open(Folder.Path(), Folder.File("data"))->FileName(), Folder.File("Data.DB")) << "a folder in the name";
  TParadoxStore::CreateTable(Folder.Path(), "DATA", KeyedFields, 1, {KeyedRow(1), KeyedRow(2)});
  EXPECT_EQ(TParadoxStore::Open(Folder.Path(), "data")->RecordCount(), 2u) << "CreateTable replaces the matching file";
  EXPECT_FALSE(std::filesystem::exists(Folder.File("DATA.db")));
}

TEST(ParadoxStore, MissingTableRaisesNamingThePath) {
  TScratchFolder Folder;
  std::string Message = MessageOf([&] { TParadoxStore::Open(Folder.Path(), "Nowhere"); });
  EXPECT_NE(Message.find("does not exist"), std::string::npos) << Message;
  EXPECT_NE(Message.find(Folder.File("Nowhere.db")), std::string::npos) << Message;
  EXPECT_FALSE(TParadoxStore::Exists(Folder.Path(), "Nowhere"));
  EXPECT_THROW(TParadoxStore::DeleteTable(Folder.Path(), "Nowhere"), EDatabaseError);
  EXPECT_THROW(TParadoxStore::Open(Folder.File("no-such-folder"), "Data"), EDatabaseError);
}

TEST(ParadoxStore, ReadOnlyFileOpensForReadingAndRefusesChanges) {
  TScratchFolder Folder;
  TParadoxStore::CreateTable(Folder.Path(), "Data", KeyedFields, 1, {KeyedRow(1), KeyedRow(2)});
  ::chmod(Folder.File("Data.db").c_str(), 0444);
  auto Before = pxtest::ReadBytes(Folder.File("Data.db"));
  auto Store = TParadoxStore::Open(Folder.Path(), "Data");
  EXPECT_TRUE(Store->ReadOnly());
  EXPECT_EQ(FirstColumn(*Store), (std::vector<int64_t>{1, 2}));
  const std::function<void()> Changes[] = {
      [&] { Store->Insert(KeyedRow(3)); }, [&] { Store->Update(Store->RowAt(0), KeyedRow(9)); },
      [&] { Store->Delete(Store->RowAt(0)); }, [&] { Store->Empty(); }};
  for (const auto& Change : Changes) EXPECT_NE(MessageOf(Change).find("read-only"), std::string::npos);
  EXPECT_EQ(pxtest::ReadBytes(Folder.File("Data.db")), Before);
  EXPECT_EQ(Store->RecordCount(), 2u);
}

TEST(ParadoxStore, EmptyTableAndDeleteTable) {
  TScratchFolder Folder;
  TParadoxStore::CreateTable(Folder.Path(), "Types", EveryType, 0, EveryTypeRows());
  {
    auto Store = TParadoxStore::Open(Folder.Path(), "Types");
    TPxRowId Old = Store->RowAt(0);
    EXPECT_THROW(TParadoxStore::CreateTable(Folder.Path(), "Types", EveryType, 0), EDatabaseError) << "open";
    EXPECT_THROW(TParadoxStore::DeleteTable(Folder.Path(), "Types"), EDatabaseError) << "open";
    TParadoxStore::EmptyTable(Folder.Path(), "types");
    EXPECT_EQ(Store->RecordCount(), 0u);
    EXPECT_FALSE(Store->Contains(Old));
    TPxRowId New = Store->Insert(EveryTypeRows()[0]);
    EXPECT_NE(New, Old);
    EXPECT_EQ(Store->Value(New, 11), EveryTypeRows()[0][11]);
  }
  EXPECT_EQ(TParadoxStore::Open(Folder.Path(), "Types")->RecordCount(), 1u);
  TParadoxStore::DeleteTable(Folder.Path(), "TYPES");
  for (const char* File : {"Types.db", "Types.mb", "Types.db-journal"}) EXPECT_FALSE(std::filesystem::exists(Folder.File(File))) << File;
  EXPECT_TRUE(std::filesystem::is_empty(Folder.Path()));
}

TEST(ParadoxStore, CreateTableRefusesInvalidDescriptions) {
  struct TCase {
    const char* Name;
    std::vector<TPxFieldDef> Fields;
    int Keys;
  };
  const TCase Cases[] = {
      {"NoFields", {}, 0},
      {"AlphaTooWide", {{"A", TPxFieldType::Alpha, 256}}, 0},
      {"AlphaEmpty", {{"A", TPxFieldType::Alpha, 0}}, 0},
      {"WrongFixedSize", {{"L", TPxFieldType::Long, 2}}, 0},
      {"BlobKey", {{"M", TPxFieldType::Memo, 10}}, 1},
      {"TooManyKeys", {{"L", TPxFieldType::Long}}, 2},
      {"DuplicateName", {{"A", TPxFieldType::Long}, {"a", TPxFieldType::Short}}, 0},
      {"NoName", {{"", TPxFieldType::Long}}, 0},
      {"BcdScale", {{"B", TPxFieldType::BCD, 33}}, 0},
  };
  TScratchFolder Folder;
  for (const TCase& C : Cases) {
    EXPECT_THROW(TParadoxStore::CreateTable(Folder.Path(), "Bad", C.Fields, C.Keys), EDatabaseError) << C.Name;
    EXPECT_FALSE(TParadoxStore::Exists(Folder.Path(), "Bad")) << C.Name;
  }
  EXPECT_THROW(TParadoxStore::CreateTable(Folder.Path(), "Bad", KeyedFields, 1, {{Int(1)}}), EDatabaseError) << "short row";
}

TEST(ParadoxStore, BlobSpaceIsReusedAndUnchangedBlobsStayPut) {
  TScratchFolder Folder;
  TParadoxStore::CreateTable(Folder.Path(), "Pics", {{"Id", TPxFieldType::Long}, {"Picture", TPxFieldType::Graphic, 0}, {"Note", TPxFieldType::Memo, 20}}, 1,
                             {{Int(1), Bytes(Pattern(20000, 9)), Text("n")}});
  auto Store = TParadoxStore::Open(Folder.Path(), "Pics");
  TPxRowId Row = Store->RowAt(0);
  for (int I = 0; I < 40; ++I) Store->Update(Row, {Int(1), Bytes(Pattern(size_t(12000 + I * 100), uint8_t(I))), Text(std::string(size_t(50 + I), 'm'))});
  auto Size = std::filesystem::file_size(Folder.File("Pics.mb"));
  EXPECT_LE(Size, 4096u * 12) << "freed blocks are reused";
  auto Blobs = pxtest::ReadBytes(Folder.File("Pics.mb"));
  Store->Update(Row, {Int(2), Store->Value(Row, 1), Store->Value(Row, 2)});
  EXPECT_EQ(pxtest::ReadBytes(Folder.File("Pics.mb")), Blobs) << "moving the row by its key leaves its blobs";
  EXPECT_EQ(Store->Value(Row, 1), Bytes(Pattern(12000 + 39 * 100, 39)));
  Store->Delete(Row);
  Store->Insert({Int(3), Bytes(Pattern(15000, 1)), TPxValue()});
  EXPECT_EQ(std::filesystem::file_size(Folder.File("Pics.mb")), Size);
}

TEST(ParadoxStore, FailedWriteLeavesTheFilesAsTheyWere) {
  TScratchFolder Folder;
  std::vector<TPxRow> Rows;
  for (int I = 0; I < 500; I += 2) Rows.push_back({Int(I), Int(0), Text(std::string(20, 'a'))});
  TParadoxStore::CreateTable(Folder.Path(), "Data", KeyedFields, 1, Rows);
  auto Store = TParadoxStore::Open(Folder.Path(), "Data");
  auto Db = pxtest::ReadBytes(Folder.File("Data.db")), Px = pxtest::ReadBytes(Folder.File("Data.px"));
  zv::detail::PxAfterJournaledWrite = [](size_t Index) {
    if (Index == 1) throw EDatabaseError("disk on fire");
  };
  EXPECT_THROW(Store->Insert(KeyedRow(1)), EDatabaseError);
  zv::detail::PxAfterJournaledWrite = nullptr;
  EXPECT_EQ(pxtest::ReadBytes(Folder.File("Data.db")), Db);
  EXPECT_EQ(pxtest::ReadBytes(Folder.File("Data.px")), Px);
  EXPECT_EQ(Store->RecordCount(), Rows.size());
  Store->Insert(KeyedRow(1));
  EXPECT_EQ(Store->Value(Store->RowAt(1), 0), Int(1));
}

// The program dies after the first write of a change: the next open puts the table back as it was.
TEST(ParadoxStore, ChangeCutShortByACrashIsRolledBackOnOpen) {
  TScratchFolder Folder;
  std::vector<TPxRow> Rows;
  for (int I = 0; I < 1000; I += 2) Rows.push_back(KeyedRow(I));
  TParadoxStore::CreateTable(Folder.Path(), "Data", KeyedFields, 1, Rows);
  auto Db = pxtest::ReadBytes(Folder.File("Data.db")), Px = pxtest::ReadBytes(Folder.File("Data.px"));
  for (int Change = 0; Change < 3; ++Change) {
    pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
      zv::detail::PxAfterJournaledWrite = [](size_t) { ::_exit(7); };
      auto Store = TParadoxStore::Open(Folder.Path(), "Data");
      if (Change == 0) Store->Insert(KeyedRow(1));
      if (Change == 1) Store->Delete(Store->RowAt(3));
      if (Change == 2) Store->Update(Store->RowAt(0), KeyedRow(999));
      ::_exit(0);
    }
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 7) << "the change should have been cut short";
    EXPECT_TRUE(std::filesystem::exists(Folder.File("Data.db-journal")));
    EXPECT_NE(pxtest::ReadBytes(Folder.File("Data.db")), Db);
    auto Store = TParadoxStore::Open(Folder.Path(), "Data");
    EXPECT_EQ(AllRows(*Store), Rows) << "change " << Change;
    EXPECT_FALSE(std::filesystem::exists(Folder.File("Data.db-journal")));
    EXPECT_EQ(pxtest::ReadBytes(Folder.File("Data.db")), Db);
    EXPECT_EQ(pxtest::ReadBytes(Folder.File("Data.px")), Px);
  }
}

TEST(ParadoxStore, IncompleteJournalIsIgnored) {
  TScratchFolder Folder;
  TParadoxStore::CreateTable(Folder.Path(), "Data", KeyedFields, 1, {KeyedRow(1), KeyedRow(2)});
  auto Db = pxtest::ReadBytes(Folder.File("Data.db"));
  pxtest::WriteBytes(Folder.File("Data.db-journal"), {'Z', 'V', 'P', 'X', 'J', 'N', 'L', '1', 3, 0, 0});
  EXPECT_EQ(TParadoxStore::Open(Folder.Path(), "Data")->RecordCount(), 2u);
  EXPECT_FALSE(std::filesystem::exists(Folder.File("Data.db-journal")));
  EXPECT_EQ(pxtest::ReadBytes(Folder.File("Data.db")), Db);
}

}  // namespace
