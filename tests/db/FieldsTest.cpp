// Fields: conversions and texts of each kind, Null, errors, blobs, calculated and lookup fields,
// persistent fields.

#include "DbTestSupport.h"
#include "platform/base/DateTime.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/Streams.h"
#include "platform/base/Strings.h"
#include "platform/db/MemDataSet.h"

namespace {

class TFakePicture : public TPersistent {
  ZV_CLASS(TFakePicture, TPersistent)
};

class Fields : public testing::Test {
 protected:
  void SetUp() override {
    Saved = FormatSettings();
    FormatSettings() = TFormatSettings::Defaults();
    Owner.reset(New<TComponent>(nullptr));
    D = New<TMemDataSet>(Owner.get());
    struct {
      const char* Name;
      TFieldType Type;
      int Size;
    } Defs[] = {{"S", ftString, 5},   {"SI", ftSmallint, 0}, {"I", ftInteger, 0},   {"W", ftWord, 0},
                {"B", ftBoolean, 0},  {"F", ftFloat, 0},     {"C", ftCurrency, 0},  {"N", ftBCD, 4},
                {"D", ftDate, 0},     {"T", ftTime, 0},      {"DT", ftDateTime, 0}, {"BY", ftBytes, 4},
                {"BL", ftBlob, 0},    {"M", ftMemo, 0},      {"G", ftGraphic, 0},   {"A", ftAutoInc, 0}};
    for (const auto& Def : Defs) D->FieldDefs()->Add(Def.Name, Def.Type, Def.Size);
    D->Open();
    D->Append();
  }
  void TearDown() override { FormatSettings() = Saved; }

  TField* F(const char* Name) { return D->FieldByName(Name); }

  TFormatSettings Saved;
  TOwned<TComponent> Owner;
  TMemDataSet* D = nullptr;
};

TEST_F(Fields, EachKindConvertsAndShowsItsValue) {
  struct TCase {
    const char* Field;
    std::function<void(TField*)> Write;
    std::string AsString, Text, DisplayText;
  };
  const TDateTime Day = EncodeDate(2001, 2, 3);
  const TCase Cases[] = {
      {"S", [](TField* F) { F->SetAsString("h\xC3\xA9llo w\xC3\xB6rld"); }, "h\xC3\xA9llo", "h\xC3\xA9llo", "h\xC3\xA9llo"},
      {"S", [](TField* F) { F->SetAsInteger(42); }, "42", "42", "42"},
      {"S", [](TField* F) { F->SetValue(Variant(true)); }, "T", "T", "T"},
      {"SI", [](TField* F) { F->SetText("-123"); }, "-123", "-123", "-123"},
      {"I", [](TField* F) { F->SetAsFloat(2.6); }, "3", "3", "3"},
      {"I", [](TField* F) { F->SetValue(Variant("17")); }, "17", "17", "17"},
      {"W", [](TField* F) { F->SetAsInteger(65535); }, "65535", "65535", "65535"},
      {"B", [](TField* F) { F->SetAsString("t"); }, "True", "True", "True"},
      {"B", [](TField* F) { F->SetAsString("FALSE"); }, "False", "False", "False"},
      {"F", [](TField* F) { F->SetAsString("2.5"); }, "2.5", "2.5", "2.5"},
      {"F", [](TField* F) { F->SetAsInteger(7); }, "7", "7", "7"},
      {"C", [](TField* F) { F->SetAsFloat(1234.5); }, "1234.5", "1234.50", "$1,234.50"},
      {"N", [](TField* F) { F->SetAsString("12.3456"); }, "12.3456", "12.3456", "12.3456"},
      {"D", [=](TField* F) { F->SetAsDateTime(Day + 0.75); }, "2/3/2001", "2/3/2001", "2/3/2001"},
      {"D", [](TField* F) { F->SetAsString("12/31/1999"); }, "12/31/1999", "12/31/1999", "12/31/1999"},
      {"T", [](TField* F) { F->SetAsString("4:05:06 PM"); }, "4:05:06 PM", "4:05:06 PM", "4:05:06 PM"},
      {"DT", [=](TField* F) { F->SetAsDateTime(Day + 0.5); }, "2/3/2001 12:00:00 PM", "2/3/2001 12:00:00 PM",
       "2/3/2001 12:00:00 PM"},
      {"BY", [](TField* F) { F->SetAsString("abcdef"); }, "abcd", "abcd", "abcd"},
      {"BL", [](TField* F) { F->SetAsString(std::string("\0x", 2)); }, std::string("\0x", 2), "(BLOB)", "(BLOB)"},
      {"BL", [](TField* F) { F->Clear(); }, "", "(blob)", "(blob)"},
      {"M", [](TField* F) { F->SetAsString("lines"); }, "lines", "(MEMO)", "(MEMO)"},
      {"M", [](TField* F) { F->SetAsString(""); }, "", "(memo)", "(memo)"},
      {"G", [](TField* F) { F->SetAsString("BM"); }, "BM", "(GRAPHIC)", "(GRAPHIC)"},
      {"G", [](TField* F) { F->Clear(); }, "", "(graphic)", "(graphic)"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Field) + " " + C.AsString);
    TField* Field = F(C.Field);
    C.Write(Field);
    EXPECT_EQ(Field->AsString(), C.AsString);
    EXPECT_EQ(Field->Text(), C.Text);
    EXPECT_EQ(Field->DisplayText(), C.DisplayText);
  }
}

TEST_F(Fields, NullReadsAsZeroEmptyOrFalse) {
  for (TField* Field : *D->Fields()) {
    SCOPED_TRACE(Field->FieldName());
    EXPECT_TRUE(Field->IsNull());
    EXPECT_TRUE(Field->Value().IsNull());
    EXPECT_EQ(Field->AsString(), "");
    Variant V;
    EXPECT_FALSE(Field->GetData(V));
  }
  for (const char* Name : {"S", "SI", "I", "W", "F", "C", "N", "A"}) {
    SCOPED_TRACE(Name);
    EXPECT_EQ(F(Name)->AsInteger(), 0);
    EXPECT_EQ(F(Name)->AsFloat(), 0.0);
  }
  EXPECT_FALSE(F("B")->AsBoolean());
  EXPECT_FALSE(F("S")->AsBoolean());
  EXPECT_EQ(F("D")->AsDateTime(), 0.0);
  F("I")->SetAsInteger(5);
  F("I")->SetAsString("");
  EXPECT_TRUE(F("I")->IsNull());
}

TEST_F(Fields, FailedConversionsRaiseEConvertErrorAndRangesEDatabaseError) {
  const std::function<void()> Conversions[] = {
      [&] { F("I")->SetAsString("abc"); },        [&] { F("SI")->SetText("1.5"); },
      [&] { F("F")->SetAsString("1x"); },         [&] { F("D")->SetAsString("not a date"); },
      [&] { F("B")->SetAsString("maybe"); },      [&] { F("B")->AsInteger(); },
      [&] { F("I")->AsBoolean(); },               [&] { F("B")->SetAsDateTime(1); },
      [&] { F("I")->SetValue(Variant("x")); },    [&] { F("M")->AsInteger(); },
      [&] { F("S")->SetAsString("x1"), F("S")->AsInteger(); },
  };
  for (size_t I = 0; I < std::size(Conversions); ++I) {
    SCOPED_TRACE(I);
    EXPECT_THROW(Conversions[I](), EConvertError);
  }
  const std::function<void()> Ranges[] = {
      [&] { F("SI")->SetAsInteger(40000); }, [&] { F("W")->SetAsInteger(-1); },
      [&] { F("I")->SetAsString("3000000000"); },
      [&] {
        static_cast<TIntegerField*>(F("I"))->SetMaxValue(10);
        F("I")->SetAsInteger(11);
      },
  };
  for (size_t I = 0; I < std::size(Ranges); ++I) {
    SCOPED_TRACE(I);
    EXPECT_THROW(Ranges[I](), EDatabaseError);
  }
  try {
    F("SI")->SetAsInteger(40000);
  } catch (EDatabaseError& E) {
    EXPECT_STREQ(E.what(), "40000 is not a valid value for field 'SI'. The allowed range is -32768 to 32767");
  }
}

TEST_F(Fields, FieldListsAndWritingRules) {
  EXPECT_EQ(D->FindField("nope"), nullptr);
  EXPECT_EQ(D->FindField("dt"), F("DT"));
  try {
    D->FieldByName("Nope");
    FAIL();
  } catch (EDatabaseError& E) {
    EXPECT_STREQ(E.what(), "Field 'Nope' not found");
  }
  EXPECT_EQ(D->GetFieldList("i; S"), (std::vector<TField*>{F("I"), F("S")}));
  EXPECT_THROW(D->GetFieldList("I;Nope"), EDatabaseError);
  TOwned<TList> List(New<TList>());
  D->GetFieldList(List.get(), "B;W");
  EXPECT_EQ(List->Count(), 2);
  EXPECT_EQ(F("I")->FieldNo(), 3);
  EXPECT_EQ(F("I")->Index(), 2);
  EXPECT_TRUE(D->DefaultFields());

  EXPECT_EQ(F("I")->DisplayLabel(), "I");
  F("I")->SetDisplayLabel("Number");
  EXPECT_EQ(F("I")->DisplayName(), "Number");
  EXPECT_EQ(F("I")->Alignment(), taRightJustify);
  EXPECT_EQ(F("S")->Alignment(), taLeftJustify);
  EXPECT_EQ(F("S")->DisplayWidth(), 5);
  EXPECT_TRUE(F("I")->IsValidChar('7'));
  EXPECT_FALSE(F("I")->IsValidChar('.'));
  EXPECT_TRUE(F("F")->IsValidChar('.'));
  EXPECT_TRUE(F("S")->IsValidChar(U'\u00e9'));
  EXPECT_TRUE(F("M")->IsBlob());
  EXPECT_FALSE(F("S")->IsBlob());
  EXPECT_EQ(F("S")->DataSize(), 6);

  F("S")->SetReadOnly(true);
  EXPECT_FALSE(F("S")->CanModify());
  EXPECT_THROW(F("S")->SetAsString("x"), EDatabaseError);
  D->Cancel();
  EXPECT_THROW(F("I")->SetAsInteger(1), EDatabaseError) << "not editing";
}

TEST_F(Fields, OldValueIsTheRecordBeforeTheEdit) {
  F("I")->SetAsInteger(7);
  F("S")->SetAsString("abc");
  EXPECT_TRUE(F("I")->OldValue().IsNull()) << "a record being inserted had no values";
  D->Post();
  EXPECT_EQ(F("I")->OldValue(), Variant(7)) << "outside an edit, the value itself";
  D->Edit();
  F("I")->SetAsInteger(8);
  F("S")->Clear();
  EXPECT_EQ(F("I")->OldValue(), Variant(7));
  EXPECT_EQ(F("S")->OldValue(), Variant("abc"));
  EXPECT_TRUE(F("F")->OldValue().IsNull());
  D->Post();
  EXPECT_EQ(F("I")->OldValue(), Variant(8));
}

TEST_F(Fields, TextEventsAndAssign) {
  F("I")->OnGetText = [](TField* Sender, std::string& Text, bool DisplayText) {
    Text = (DisplayText ? "#" : "") + Sender->AsString();
  };
  F("I")->OnSetText = [](TField* Sender, const std::string& Text) { Sender->SetAsInteger(int(Text.size())); };
  F("I")->SetText("four");
  EXPECT_EQ(F("I")->AsInteger(), 4);
  EXPECT_EQ(F("I")->Text(), "4");
  EXPECT_EQ(F("I")->DisplayText(), "#4");

  F("F")->Assign(F("I"));
  EXPECT_EQ(F("F")->AsFloat(), 4.0);
  F("F")->Assign(nullptr);
  EXPECT_TRUE(F("F")->IsNull());

  TOwned<TStringList> Lines(New<TStringList>());
  Lines->Add("one");
  Lines->Add("two");
  F("M")->Assign(Lines.get());
  EXPECT_EQ(F("M")->AsString(), "one\r\ntwo\r\n");
  TOwned<TFakePicture> Picture(New<TFakePicture>());
  EXPECT_THROW(F("G")->Assign(Picture.get()), EConvertError) << "no drawing layer yet";

  // A picture comes in through the hook the drawing layer registers.
  SetGraphicFieldAssignHook([](TPersistent* Source, std::string& Data) {
    if (!Is<TFakePicture>(Source)) return false;
    Data = "picture";
    return true;
  });
  F("G")->Assign(Picture.get());
  F("BL")->Assign(Picture.get());
  SetGraphicFieldAssignHook(nullptr);
  // A graphic field puts its header (1, 0x0100, the count that follows) before the bytes; a blob does not.
  EXPECT_EQ(F("G")->AsString(), std::string("\1\0\0\1\7\0\0\0picture", 15));
  EXPECT_EQ(F("BL")->AsString(), "picture");
}

TEST_F(Fields, BlobStreamsReadAndWriteTheValue) {
  F("BL")->SetAsString("abc");
  {
    TOwned<TStream> S(D->CreateBlobStream(F("BL"), bmRead));
    char Buf[8] = {};
    EXPECT_EQ(S->Read(Buf, 8), 3);
    EXPECT_STREQ(Buf, "abc");
    EXPECT_THROW(S->Write("x", 1), EStreamError);
  }
  {
    TOwned<TStream> S(D->CreateBlobStream(F("BL"), bmReadWrite));
    S->Seek(0, soEnd);
    S->WriteBuffer("def", 3);
  }
  EXPECT_EQ(F("BL")->AsString(), "abcdef");
  {
    TOwned<TStream> S(D->CreateBlobStream(F("BL"), bmWrite));
    EXPECT_TRUE(F("BL")->IsNull());
    S->WriteBuffer("z", 1);
  }
  EXPECT_EQ(F("BL")->AsString(), "z");
  EXPECT_EQ(static_cast<TBlobField*>(F("BL"))->BlobSize(), 1);
  EXPECT_THROW(D->CreateBlobStream(F("I"), bmRead), EDatabaseError);
  D->Cancel();
  EXPECT_THROW(D->CreateBlobStream(F("BL"), bmWrite), EDatabaseError) << "not editing";
}

TEST(PersistentFields, CalculatedAndLookupFieldsFollowTheRecord) {
  TOwned<TComponent> Owner(New<TComponent>(nullptr));
  auto* Names = New<TMemDataSet>(Owner.get());
  Names->FieldDefs()->Add("Key", ftInteger);
  Names->FieldDefs()->Add("Text", ftString, 10);
  Names->Open();
  for (int K : {1, 2}) {
    Names->Append();
    Names->FieldByName("Key")->SetAsInteger(K);
    Names->FieldByName("Text")->SetAsString(K == 1 ? "one" : "two");
    Names->Post();
  }

  auto* D = New<TMemDataSet>(Owner.get());
  D->FieldDefs()->Add("Id", ftInteger);
  D->FieldDefs()->Add("Ref", ftInteger);
  auto* Id = New<TIntegerField>(Owner.get());
  Id->SetFieldName("Id");
  Id->SetDataSet(D);
  auto* Ref = New<TIntegerField>(Owner.get());
  Ref->SetFieldName("Ref");
  Ref->SetDataSet(D);
  auto* Twice = New<TIntegerField>(Owner.get());
  Twice->SetFieldName("Twice");
  Twice->SetFieldKind(fkCalculated);
  Twice->SetDataSet(D);
  auto* RefName = New<TStringField>(Owner.get());
  RefName->SetFieldName("RefName");
  RefName->SetFieldKind(fkLookup);
  RefName->SetLookupDataSet(Names);
  RefName->SetLookupKeyFields("Key");
  RefName->SetLookupResultField("Text");
  RefName->SetKeyFields("Ref");
  RefName->SetDataSet(D);
  int Calculations = 0;
  D->OnCalcFields = [&](TDataSet*) {
    ++Calculations;
    Twice->SetAsInteger(Id->AsInteger() * 2);
  };
  D->Open();
  EXPECT_FALSE(D->DefaultFields());
  EXPECT_EQ(D->FieldCount(), 4);
  D->Append();
  Id->SetAsInteger(21);
  EXPECT_EQ(Twice->AsInteger(), 42) << "recalculated on a field change";
  Ref->SetAsInteger(2);
  EXPECT_EQ(RefName->AsString(), "two");
  EXPECT_FALSE(Twice->CanModify());
  D->Post();
  EXPECT_EQ(RefName->AsString(), "two");
  EXPECT_GT(Calculations, 0);
  EXPECT_EQ(D->Lookup("Id", 21, "Twice;RefName")[0], Variant(42));
  EXPECT_EQ(D->FieldValues("RefName"), Variant("two"));

  D->Close();
  EXPECT_EQ(D->FieldCount(), 4) << "persistent fields stay";
  // A persistent field must fit its definition.
  auto* Wrong = New<TStringField>(Owner.get());
  D->FieldDefs()->Add("Extra", ftInteger);
  Wrong->SetFieldName("Extra");
  Wrong->SetDataSet(D);
  EXPECT_THROW(D->Open(), EDatabaseError);
  EXPECT_FALSE(D->Active());
  Wrong->Free();
  D->Open();
  auto* Late = New<TStringField>(Owner.get());
  Late->SetFieldName("Late");
  EXPECT_THROW(Late->SetDataSet(D), EDatabaseError) << "not while open";
  // A field going away cannot leave an open dataset showing it.
  Twice->Free();
  EXPECT_FALSE(D->Active());
  EXPECT_EQ(D->FieldCount(), 3);
}

}  // namespace
