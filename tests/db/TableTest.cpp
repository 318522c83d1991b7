// TTable over Paradox files: keys, shared stores, field order, types, files that are missing or
// read-only, and the table operations.

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>

#include "DbTestSupport.h"
#include "platform/base/DateTime.h"
#include "platform/db/Table.h"
#include "platform/db/paradox/ParadoxStore.h"

namespace {

using TStrings_ = std::vector<std::string>;

TTable* OpenTable(TComponent* Owner, const std::string& Folder, const std::string& Name) {
  auto* T = New<TTable>(Owner);
  T->SetDatabaseName(Folder);
  T->SetTableName(Name);
  T->Open();
  return T;
}

TEST(Table, KeyViolationRaisesAndKeepsTheEditWithNothingWritten) {
  TLinkedDataSet L(TStorage::Table, 3);
  L.D->Insert();
  L.D->FieldByName("ID")->SetAsInteger(2);
  L.D->FieldByName("Name")->SetAsString("dup");
  EXPECT_NE(MessageOf([&] { L.D->Post(); }).find("Key violation"), std::string::npos);
  EXPECT_EQ(L.D->State(), dsInsert);
  EXPECT_EQ(L.D->FieldByName("Name")->AsString(), "dup");
  L.D->FieldByName("ID")->SetAsInteger(4);
  L.D->Post();

  L.D->First();
  L.D->Edit();
  L.D->FieldByName("ID")->SetAsInteger(3);
  EXPECT_THROW(L.D->Post(), EDatabaseError);
  EXPECT_EQ(L.D->State(), dsEdit);
  L.D->Cancel();

  TOwned<TComponent> Other(New<TComponent>(nullptr));
  TTable* T = OpenTable(Other.get(), L.Folder.Path(), "ROWS.DB");
  EXPECT_EQ(AllIds(T), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(T->Lookup("ID", 4, "Name"), Variant("dup"));
}

TEST(Table, PostedChangesAreInTheFileBeforePostReturns) {
  TLinkedDataSet L(TStorage::Table, 3);
  L.D->Locate("ID", 2, {});
  L.D->Edit();
  L.D->FieldByName("Name")->SetAsString("two");
  L.D->Post();
  L.D->Last();
  L.D->Delete();
  L.D->Append();
  L.D->FieldByName("ID")->SetAsInteger(10);
  L.D->Post();
  // A store that nobody shares reads the file afresh.
  L.D->Close();
  auto Store = TParadoxStore::Open(L.Folder.Path(), "Rows");
  ASSERT_EQ(Store->RecordCount(), 3u);
  EXPECT_EQ(Store->Value(Store->RowAt(1), 1).AsText(), "two");
  EXPECT_EQ(Store->Value(Store->RowAt(2), 0).AsInteger(), 10);
  EXPECT_TRUE(Store->Value(Store->RowAt(2), 2).IsNull());
}

TEST(Table, TwoTablesOnOneFileSeeEachOthersWrites) {
  TLinkedDataSet L(TStorage::Table, 5);
  TOwned<TComponent> Other(New<TComponent>(nullptr));
  TTable* T1 = OpenTable(Other.get(), L.Folder.Path(), "rows");
  TTable* T2 = static_cast<TTable*>(L.D);
  T2->Locate("ID", 3, {});
  L.Link->Take();

  T1->Locate("ID", 4, {});
  T1->Edit();
  T1->FieldByName("Name")->SetAsString("four");
  T1->Post();
  EXPECT_EQ(L.Link->Take(), TStrings_{"DataSetChanged:dsBrowse"});
  EXPECT_EQ(T2->FieldByName("ID")->AsInteger(), 3);
  EXPECT_EQ(WindowIds(L.Link.get(), T2), (TStrings_{"2", "3", "4"}));
  T2->Next();
  EXPECT_EQ(T2->FieldByName("Name")->AsString(), "four");
  T2->Prior();

  T1->Insert();
  T1->FieldByName("ID")->SetAsInteger(0);
  T1->Post();
  EXPECT_EQ(T2->RecordCount(), 6);
  EXPECT_EQ(T2->FieldByName("ID")->AsInteger(), 3);

  // The other table's current record goes: the next one takes its place.
  L.Link->Take();
  T1->Locate("ID", 3, {});
  T1->Delete();
  EXPECT_EQ(L.Link->Take(), TStrings_{"DataSetChanged:dsBrowse"});
  EXPECT_EQ(T2->FieldByName("ID")->AsInteger(), 4);

  // While T2 edits, it keeps its record and hears nothing; its post then shows everything.
  T2->Edit();
  L.Link->Take();
  T1->Last();
  T1->Delete();
  EXPECT_TRUE(L.Link->Take().empty());
  T2->FieldByName("Name")->SetAsString("vier");
  T2->Post();
  EXPECT_EQ(AllIds(T2), (std::vector<int>{0, 1, 2, 4}));
  EXPECT_EQ(T1->Lookup("ID", 4, "Name"), Variant("vier"));

  // The record T2 edits is deleted through T1: nothing is left to post to, so the edit goes and the
  // record at its place becomes current; the links hear of it once.
  T2->Locate("ID", 2, {});
  T2->Edit();
  T2->FieldByName("Name")->SetAsString("zwei");
  L.Link->Take();
  T1->Locate("ID", 2, {});
  T1->Delete();
  EXPECT_EQ(L.Link->Take(), (TStrings_{"EditingChanged:off", "DataSetChanged:dsBrowse"}));
  EXPECT_EQ(T2->State(), dsBrowse);
  EXPECT_EQ(T2->FieldByName("ID")->AsInteger(), 4);
  T2->Next();
  EXPECT_TRUE(T2->Eof());
  EXPECT_EQ(AllIds(T2), (std::vector<int>{0, 1, 4}));
}

// A table's stamp follows every change of the shared store, whichever table on the file made it, and
// changes in its own order; a change to another file leaves it.
TEST(Table, TheDataStampFollowsEveryTableOnTheFile) {
  TLinkedDataSet L(TStorage::Table, 5);
  auto* T = static_cast<TTable*>(L.D);
  TOwned<TComponent> Owner(New<TComponent>(nullptr));
  TTable* Other = OpenTable(Owner.get(), L.Folder.Path(), "rows");
  TTempFolder Elsewhere;
  TTable* OtherFile = static_cast<TTable*>(MakeNumberedDataSet(TStorage::Table, Owner.get(), 5, Elsewhere.Path()));
  OtherFile->Open();
  const std::pair<const char*, std::function<void()>> Cases[] = {
      {"a post through another table",
       [&] {
         Other->Edit();
         Other->FieldByName("Name")->SetAsString("x");
         Other->Post();
       }},
      {"an insert through another table",
       [&] {
         Other->Insert();
         Other->FieldByName("ID")->SetAsInteger(0);
         Other->Post();
       }},
      {"a delete through another table", [&] { Other->Delete(); }},
      {"another order", [&] { T->SetIndexFieldNames("Name"); }},
      {"emptied through another table", [&] { Other->EmptyTable(); }},
  };
  for (const auto& [Name, Change] : Cases) {
    SCOPED_TRACE(Name);
    const uint64_t Before = T->DataStamp();
    ASSERT_NE(Before, 0u);
    // Held back from the links, the change is still stamped.
    T->DisableControls();
    Change();
    EXPECT_NE(T->DataStamp(), Before);
    T->EnableControls();
  }
  const uint64_t Before = T->DataStamp();
  OtherFile->Edit();
  OtherFile->FieldByName("Name")->SetAsString("x");
  OtherFile->Post();
  EXPECT_EQ(T->DataStamp(), Before);
}

// The window's rows are read when a field asks for them. While this table edits, another one may
// change or remove rows of its window: a row changed reads as stored, a row gone reads empty (not an
// error), and the post shows the table as it is.
TEST(Table, WindowRowsReadWhenAskedFollowOtherTablesWhileEditing) {
  TLinkedDataSet L(TStorage::Table, 6);
  TOwned<TComponent> Other(New<TComponent>(nullptr));
  TTable* T1 = OpenTable(Other.get(), L.Folder.Path(), "rows");
  TTable* T2 = static_cast<TTable*>(L.D);
  T2->Locate("ID", 3, {});
  T2->Edit();
  T2->FieldByName("Name")->SetAsString("three");
  T1->Locate("ID", 4, {});
  T1->Delete();
  T1->Locate("ID", 2, {});
  T1->Edit();
  T1->FieldByName("Name")->SetAsString("two");
  T1->Post();

  std::vector<std::string> Names;
  int Saved = L.Link->ActiveRecord();
  for (int I = 0; I < L.Link->RecordCount(); ++I) {
    L.Link->SetActiveRecord(I);
    TField* Id = T2->FieldByName("ID");
    Names.push_back(Id->IsNull() ? "gone" : Id->AsString() + ":" + T2->FieldByName("Name")->AsString());
  }
  L.Link->SetActiveRecord(Saved);
  EXPECT_EQ(Names, (TStrings_{"2:two", "3:three", "gone"}));

  T2->Post();
  EXPECT_EQ(WindowIds(L.Link.get(), T2), (TStrings_{"2", "3", "5"}));
  EXPECT_EQ(T1->Lookup("ID", 3, "Name"), Variant("three"));
}

TEST(Table, IndexFieldNamesOrdersByOtherFields) {
  TLinkedDataSet L(TStorage::Table, 7);
  auto* T = static_cast<TTable*>(L.D);
  T->Locate("ID", 5, {});
  L.Link->Take();
  T->SetIndexFieldNames("Parent;Name");
  EXPECT_EQ(L.Link->Take(), (TStrings_{"CheckBrowseMode", "DataSetChanged:dsBrowse"}));
  EXPECT_EQ(T->FieldByName("ID")->AsInteger(), 5);
  // Parents: 1 1 2 2 3 3 4, with names a..g.
  EXPECT_EQ(AllIds(T), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
  T->SetIndexFieldNames("Parent; Name");
  T->First();
  T->Edit();
  T->FieldByName("Name")->SetAsString("z");  // ID 1 moves behind ID 2 among parent 1
  T->Post();
  EXPECT_EQ(T->FieldByName("ID")->AsInteger(), 1);
  EXPECT_EQ(T->RecNo(), 2);
  T->Append();
  T->FieldByName("ID")->SetAsInteger(8);
  T->FieldByName("Name")->SetAsString("b");
  T->FieldByName("Parent")->SetAsInteger(2);
  T->Post();
  EXPECT_EQ(AllIds(T), (std::vector<int>{2, 1, 8, 3, 4, 5, 6, 7}));
  // Locate finds the first match in this order, not in key order.
  EXPECT_TRUE(T->Locate("Parent", 1, {}));
  EXPECT_EQ(T->FieldByName("ID")->AsInteger(), 2);
  EXPECT_TRUE(T->Locate("Name", "b", {}));
  EXPECT_EQ(T->FieldByName("ID")->AsInteger(), 2);
  EXPECT_TRUE(T->Locate("Parent;Name", VarArrayOf({2, "b"}), {}));
  EXPECT_EQ(T->FieldByName("ID")->AsInteger(), 8);
  // Records without a parent come first.
  T->Append();
  T->FieldByName("ID")->SetAsInteger(9);
  T->Post();
  EXPECT_EQ(AllIds(T).front(), 9);
  EXPECT_THROW(T->SetIndexFieldNames("Nope"), EDatabaseError);
  EXPECT_EQ(T->IndexFieldNames(), "Parent; Name");
  T->SetIndexFieldNames("");
  EXPECT_EQ(AllIds(T), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// Ordered by an integer field, the records sort by its values (Null first, ties in key order, the
// extremes a long holds included), and Locate on that field finds the first match in that order, also
// after posts and deletes have moved records in it.
TEST(Table, AnIntegerOrderSortsByValueAndLocateFindsTheFirstMatchInIt) {
  TTempFolder Folder;
  const std::vector<std::optional<int64_t>> Ranks = {5, std::nullopt, -3, 5, INT32_MAX, 0,
                                                     INT32_MIN + 1, -3, std::nullopt, 7, 5, 0};
  std::vector<TPxRow> Rows;
  for (size_t I = 0; I < Ranks.size(); ++I)
    Rows.push_back({TPxValue::Integer(int64_t(I) + 1), Ranks[I] ? TPxValue::Integer(*Ranks[I]) : TPxValue()});
  TParadoxStore::CreateTable(Folder.Path(), "Ranked", {{"ID", TPxFieldType::Long, 4}, {"Rank", TPxFieldType::Long, 4}},
                             1, Rows);
  TOwned<TComponent> Owner(New<TComponent>(nullptr));
  auto* T = New<TTable>(Owner.get());
  T->SetDatabaseName(Folder.Path());
  T->SetTableName("Ranked");
  T->SetIndexFieldNames("Rank");
  T->Open();
  EXPECT_EQ(AllIds(T), (std::vector<int>{2, 9, 7, 3, 8, 6, 12, 1, 4, 11, 10, 5}));

  struct TCase {
    Variant Rank;
    int Id;  // 0: not found, the cursor stays
  };
  auto Check = [&](const std::vector<TCase>& Cases) {
    for (const TCase& C : Cases) {
      T->Locate("ID", 10, {});
      EXPECT_EQ(T->Locate("Rank", C.Rank, {}), C.Id != 0) << VarToStr(C.Rank);
      EXPECT_EQ(T->FieldByName("ID")->AsInteger(), C.Id ? C.Id : 10) << VarToStr(C.Rank);
    }
  };
  Check({{5, 1}, {-3, 3}, {0, 6}, {INT32_MIN + 1, 7}, {INT32_MAX, 5}, {7, 10}, {6, 0}, {-100, 0},
         {Variant(static_cast<long long>(5000000000LL)), 0}});

  T->Locate("ID", 1, {});
  T->Edit();
  T->FieldByName("Rank")->SetAsInteger(-3);
  T->Post();
  T->Append();
  T->FieldByName("ID")->SetAsInteger(13);
  T->FieldByName("Rank")->SetAsInteger(6);
  T->Post();
  T->Locate("ID", 6, {});
  T->Delete();
  const std::vector<int> Order = {2, 9, 7, 1, 3, 8, 12, 4, 11, 13, 10, 5};
  EXPECT_EQ(AllIds(T), Order);
  Check({{-3, 1}, {5, 4}, {0, 12}, {6, 13}, {1, 0}});
  // Locate on the whole key lands on the record at its place in this order; a key that went, or was
  // never there, is not found and the cursor stays.
  for (size_t P = 0; P < Order.size(); ++P) {
    ASSERT_TRUE(T->Locate("ID", Order[P], {})) << Order[P];
    EXPECT_EQ(T->FieldByName("ID")->AsInteger(), Order[P]);
    EXPECT_EQ(T->RecNo(), int(P) + 1) << Order[P];
  }
  for (int Missing : {6, 14, 0}) {
    EXPECT_FALSE(T->Locate("ID", Missing, {})) << Missing;
    EXPECT_EQ(T->FieldByName("ID")->AsInteger(), 5);
  }
}

// In a table too large to look through record by record, Locate and Lookup by fields that neither the
// key nor the order leads find the first match in the table's order: a unique name far from the start,
// a name two records share, values too common to index, several fields, and after posts, deletes and a
// rolled back batch made through another table on the file, in numbers that merge the recent changes.
TEST(Table, LocateByOtherFieldsOfALargeTableFindsTheFirstMatchAlsoAfterChanges) {
  TTempFolder Folder;
  constexpr int Count = 6000;
  std::vector<TPxRow> Rows;
  for (int Id = 1; Id <= Count; ++Id) {
    const std::string Name = Id == 5000 || Id == 5500 ? "twin" : "n" + std::to_string(Id);
    Rows.push_back({TPxValue::Integer(Id), TPxValue::Text(Name), TPxValue::Integer(Id % 3),
                    TPxValue::Integer(Id <= 4500 ? 0 : Id <= 5000 ? 1 : 2)});
  }
  TParadoxStore::CreateTable(Folder.Path(), "Big",
                             {{"ID", TPxFieldType::Long, 4}, {"Name", TPxFieldType::Alpha, 20},
                              {"Grp", TPxFieldType::Long, 4}, {"Flag", TPxFieldType::Long, 4}},
                             1, Rows);
  TOwned<TComponent> Owner(New<TComponent>(nullptr));
  TTable* T = OpenTable(Owner.get(), Folder.Path(), "Big");
  // Ordered by Grp (ties in key order): of the twins 5500 (Grp 1) comes before 5000 (Grp 2).
  auto* ByGroup = New<TTable>(Owner.get());
  ByGroup->SetDatabaseName(Folder.Path());
  ByGroup->SetTableName("Big");
  ByGroup->SetIndexFieldNames("Grp");
  ByGroup->Open();
  T->SetDurable(false);

  struct TCase {
    const char* Fields;
    Variant Values;
    int Id;         // in key order; 0: not found, the cursor stays
    int GroupedId;  // in Grp order
  };
  auto Check = [&](const std::vector<TCase>& Cases, const char* When) {
    for (const TCase& C : Cases) {
      for (TTable* D : {T, ByGroup}) {
        const int Want = D == T ? C.Id : C.GroupedId;
        D->Locate("ID", 3, {});
        EXPECT_EQ(D->Locate(C.Fields, C.Values, {}), Want != 0) << When << ": " << C.Fields << " " << VarToStr(C.Values);
        EXPECT_EQ(D->FieldByName("ID")->AsInteger(), Want ? Want : 3) << When << ": " << C.Fields << " " << VarToStr(C.Values);
        EXPECT_EQ(D->Lookup(C.Fields, C.Values, "ID"), Want ? Variant(Want) : Null()) << When << ": " << C.Fields;
      }
    }
  };
  Check({{"Name", "n5999", 5999, 5999},
         {"Name", "twin", 5000, 5500},
         {"Name", "n17", 17, 17},
         {"Name", "nope", 0, 0},
         {"Flag", 1, 4501, 4503},
         {"Flag", 2, 5001, 5001},
         {"Name;Grp", VarArrayOf({"twin", 2}), 5000, 5000},
         {"Name;Grp", VarArrayOf({"twin", 0}), 0, 0}},
        "as created");

  ByGroup->Locate("ID", 5999, {});
  ByGroup->Edit();
  ByGroup->FieldByName("Name")->SetAsString("moved");
  ByGroup->Post();
  ByGroup->Append();
  ByGroup->FieldByName("ID")->SetAsInteger(7000);
  ByGroup->FieldByName("Name")->SetAsString("twin");
  ByGroup->FieldByName("Grp")->SetAsInteger(0);
  ByGroup->Post();
  ByGroup->Locate("ID", 5500, {});
  ByGroup->Delete();
  Check({{"Name", "n5999", 0, 0}, {"Name", "moved", 5999, 5999}, {"Name", "twin", 5000, 7000}}, "after changes");

  // More new records than the recent ones hold before they merge.
  {
    TTableBatch Batch(ByGroup);
    for (int Id = 8001; Id <= 12200; ++Id) {
      ByGroup->Append();
      ByGroup->FieldByName("ID")->SetAsInteger(Id);
      ByGroup->FieldByName("Name")->SetAsString("m" + std::to_string(Id));
      ByGroup->FieldByName("Grp")->SetAsInteger(Id % 3);
      ByGroup->Post();
    }
    Batch.Commit();
  }
  Check({{"Name", "m8001", 8001, 8001}, {"Name", "m12200", 12200, 12200}, {"Name", "moved", 5999, 5999},
         {"Name", "twin", 5000, 7000}},
        "after a merge");

  ByGroup->BeginBatch();
  ByGroup->Locate("ID", 5000, {});
  ByGroup->Delete();
  ByGroup->Locate("ID", 4000, {});
  ByGroup->Edit();
  ByGroup->FieldByName("Name")->SetAsString("twin");
  ByGroup->Post();
  Check({{"Name", "twin", 4000, 7000}, {"Name", "n4000", 0, 0}}, "in a batch");
  ByGroup->RollbackBatch();
  Check({{"Name", "twin", 5000, 7000}, {"Name", "n4000", 4000, 4000}}, "rolled back");
}

// Each Paradox type becomes its field kind, and values go in and come back out through the file.
TEST(Table, EveryTypeMapsToItsFieldKindAndRoundTrips) {
  struct TCase {
    TPxFieldType Type;
    int Size;
    const char* ClassName;
    TFieldType DataType;
    std::function<void(TField*)> Write;
    std::string Text;  // AsString after reopening
  };
  const TDateTime Day = EncodeDate(2001, 2, 3), Clock = EncodeTime(4, 5, 6, 0);
  const TCase Cases[] = {
      {TPxFieldType::Alpha, 10, "TStringField", ftString, [](TField* F) { F->SetAsString("héllo"); }, "héllo"},
      {TPxFieldType::Short, 0, "TSmallintField", ftSmallint, [](TField* F) { F->SetAsInteger(-12); }, "-12"},
      {TPxFieldType::Long, 0, "TIntegerField", ftInteger, [](TField* F) { F->SetAsInteger(123456); }, "123456"},
      {TPxFieldType::AutoInc, 0, "TAutoIncField", ftAutoInc, [](TField* F) { F->SetAsInteger(7); }, "7"},
      {TPxFieldType::Number, 0, "TFloatField", ftFloat, [](TField* F) { F->SetAsFloat(2.5); }, "2.5"},
      {TPxFieldType::Currency, 0, "TCurrencyField", ftCurrency, [](TField* F) { F->SetAsFloat(3.25); }, "3.25"},
      {TPxFieldType::BCD, 2, "TBCDField", ftBCD, [](TField* F) { F->SetAsString("12.34"); }, "12.34"},
      {TPxFieldType::Logical, 0, "TBooleanField", ftBoolean, [](TField* F) { F->SetAsBoolean(true); }, "True"},
      {TPxFieldType::Date, 0, "TDateField", ftDate, [=](TField* F) { F->SetAsDateTime(Day); }, DateToStr(Day)},
      {TPxFieldType::Time, 0, "TTimeField", ftTime, [=](TField* F) { F->SetAsDateTime(Clock); }, TimeToStr(Clock)},
      {TPxFieldType::Timestamp, 0, "TDateTimeField", ftDateTime, [=](TField* F) { F->SetAsDateTime(Day + Clock); },
       DateTimeToStr(Day + Clock)},
      {TPxFieldType::Memo, 10, "TMemoField", ftMemo, [](TField* F) { F->SetAsString(std::string(300, 'm')); },
       std::string(300, 'm')},
      {TPxFieldType::FmtMemo, 10, "TMemoField", ftFmtMemo, [](TField* F) { F->SetAsString("{rtf}"); }, "{rtf}"},
      {TPxFieldType::Blob, 10, "TBlobField", ftBlob, [](TField* F) { F->SetAsString(std::string("\0\1\2", 3)); },
       std::string("\0\1\2", 3)},
      {TPxFieldType::Ole, 10, "TBlobField", ftParadoxOle, [](TField* F) { F->SetAsString("ole"); }, "ole"},
      {TPxFieldType::Graphic, 10, "TGraphicField", ftGraphic, [](TField* F) { F->SetAsString("BM.."); }, "BM.."},
      {TPxFieldType::Bytes, 4, "TBytesField", ftBytes, [](TField* F) { F->SetAsString("ab"); }, std::string("ab\0\0", 4)},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.ClassName + std::string(" ") + GetEnumName(C.DataType));
    TTempFolder Folder;
    TParadoxStore::CreateTable(Folder.Path(), "T", {{"K", TPxFieldType::Long, 0}, {"V", C.Type, C.Size}}, 1);
    TOwned<TComponent> Owner(New<TComponent>(nullptr));
    TTable* T = OpenTable(Owner.get(), Folder.Path(), "T");
    TField* F = T->FieldByName("V");
    EXPECT_EQ(F->ClassName(), C.ClassName);
    EXPECT_EQ(F->DataType(), C.DataType);
    T->Append();
    T->FieldByName("K")->SetAsInteger(1);
    C.Write(F);
    T->Post();
    T->Append();
    T->FieldByName("K")->SetAsInteger(2);
    T->Post();
    T->Close();
    T->Open();
    EXPECT_EQ(F = T->FieldByName("V"), T->Fields()->Fields(1));
    EXPECT_EQ(F->AsString(), C.Text);
    T->Next();
    // Null stays Null (an autoincrement field numbers a Null on insert).
    EXPECT_EQ(F->IsNull(), C.Type != TPxFieldType::AutoInc);
  }
}

TEST(Table, MissingReadOnlyAndBusyFilesGiveClearErrors) {
  TTempFolder Folder;
  TOwned<TComponent> Owner(New<TComponent>(nullptr));
  auto* T = New<TTable>(Owner.get());
  T->SetDatabaseName(Folder.Path());
  T->SetTableName("Nowhere");
  EXPECT_FALSE(T->Exists());
  std::string Message = MessageOf([&] { T->Open(); });
  EXPECT_NE(Message.find("Nowhere"), std::string::npos) << Message;
  EXPECT_FALSE(T->Active());
  EXPECT_EQ(T->FieldCount(), 0);

  TParadoxStore::CreateTable(Folder.Path(), "Fixed", {{"K", TPxFieldType::Long, 0}}, 1, {{TPxValue::Integer(1)}});
  ::chmod((Folder.Path() + "/Fixed.db").c_str(), 0444);
  T->SetTableName("fixed.DB");
  T->Open();
  EXPECT_FALSE(T->CanModify());
  EXPECT_FALSE(T->FieldByName("K")->CanModify());
  EXPECT_NE(MessageOf([&] { T->Edit(); }).find("read-only"), std::string::npos);
  EXPECT_THROW(T->Append(), EDatabaseError);
  EXPECT_THROW(T->Delete(), EDatabaseError);
  EXPECT_EQ(T->State(), dsBrowse);
  T->Close();

  TParadoxStore::CreateTable(Folder.Path(), "Rows", {{"K", TPxFieldType::Long, 0}}, 1);
  T->SetTableName("Rows");
  T->SetExclusive(true);
  T->Open();
  auto* Other = New<TTable>(Owner.get());
  Other->SetDatabaseName(Folder.Path());
  Other->SetTableName("Rows");
  EXPECT_NE(MessageOf([&] { Other->Open(); }).find("busy"), std::string::npos);
  T->Close();
  Other->Open();
  EXPECT_THROW(T->Open(), EDatabaseError);
  T->SetExclusive(false);
  T->SetReadOnly(true);
  T->Open();
  EXPECT_TRUE(T->Active());
  EXPECT_FALSE(T->CanModify()) << "read-only by choice";
  EXPECT_TRUE(Other->CanModify());
  EXPECT_THROW(T->SetReadOnly(false), EDatabaseError) << "not while open";
}

TEST(Table, WhatStandsUnderTheNameWhenItIsNoTableFileIsSaid) {
  TTempFolder Folder;
  TOwned<TComponent> Owner(New<TComponent>(nullptr));
  const std::string Dir = Folder.Path();
  ::mkdir((Dir + "/Folder.db").c_str(), 0755);
  ::mkfifo((Dir + "/Pipe.db").c_str(), 0644);
  ::symlink((Dir + "/gone.db").c_str(), (Dir + "/Dangling.db").c_str());
  ::mkdir((Dir + "/UPPER.DB").c_str(), 0755);
  struct Case {
    const char* Table;
    std::string Expected;
  } Cases[] = {
      {"Folder", Dir + "/Folder.db is a directory, not a table file"},
      {"Pipe.db", Dir + "/Pipe.db is a FIFO, not a table file"},
      {"Dangling", Dir + "/Dangling.db is a dangling link, not a table file"},
      {"upper", Dir + "/UPPER.DB is a directory, not a table file"},
      {"Nowhere", "Table does not exist: " + Dir + "/Nowhere.db"},
  };
  auto* T = New<TTable>(Owner.get());
  T->SetDatabaseName(Dir);
  for (const Case& C : Cases) {
    T->SetTableName(C.Table);
    EXPECT_EQ(MessageOf([&] { T->Open(); }), C.Expected);
    EXPECT_FALSE(T->Active());
  }
}

TEST(Table, AMissingFieldIsNamedWithTheTableFile) {
  TTempFolder Folder;
  TOwned<TComponent> Owner(New<TComponent>(nullptr));
  TParadoxStore::CreateTable(Folder.Path(), "Other", {{"K", TPxFieldType::Long, 0}}, 1);
  TTable* T = OpenTable(Owner.get(), Folder.Path(), "Other");
  EXPECT_EQ(MessageOf([&] { T->FieldByName("Pr_id"); }),
            "Field 'Pr_id' not found in table " + Folder.Path() + "/Other.db");
}

TEST(Table, CreateEmptyAndDeleteTable) {
  TTempFolder Folder;
  TOwned<TComponent> Owner(New<TComponent>(nullptr));
  auto* T = New<TTable>(Owner.get());
  T->SetDatabaseName(Folder.Path());
  T->SetTableName("Made");
  T->FieldDefs()->Add("Id", ftInteger);
  T->FieldDefs()->Add("Name", ftString, 30);
  T->FieldDefs()->Add("Notes", ftMemo, 20);
  T->SetIndexFieldNames("Id");
  T->CreateTable();
  EXPECT_TRUE(T->Exists());
  T->Open();
  for (int Id : {3, 1, 2}) {
    T->Append();
    T->FieldByName("Id")->SetAsInteger(Id);
    T->Post();
  }
  EXPECT_EQ(AllIds(T), (std::vector<int>{1, 2, 3}));  // keyed on Id
  EXPECT_EQ(T->FieldByName("Notes")->ClassName(), "TMemoField");
  EXPECT_THROW(T->DeleteTable(), EDatabaseError);
  EXPECT_THROW(T->CreateTable(), EDatabaseError);
  T->EmptyTable();
  EXPECT_TRUE(T->IsEmpty());
  EXPECT_EQ(T->RecordCount(), 0);
  T->Close();
  T->DeleteTable();
  EXPECT_FALSE(T->Exists());
  EXPECT_THROW(T->Open(), EDatabaseError);
  T->FieldDefs()->Add("Raw", ftVarBytes, 8);
  EXPECT_THROW(T->CreateTable(), EDatabaseError);
  EXPECT_FALSE(T->Exists());
}

}  // namespace
