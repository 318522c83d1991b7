// The lookup editor over Documents with an Owner looked up in People: typed completion writing the key
// at once, refused letters, Backspace, the clear key, the open list, a closed lookup dataset, a key of
// two fields, and no field at all.

#include "DropDownHost.h"
#include "editors/zvDBEdtr.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/db/MemDataSet.h"

namespace {

class TTestLookupEdit : public TzvInplaceLookupEdit {
  ZV_CLASS(TTestLookupEdit, TzvInplaceLookupEdit)
  explicit TTestLookupEdit(TComponent* AOwner) : TzvInplaceLookupEdit(AOwner) {}

  TField* Field = nullptr;
  bool Immediate = true;
  TShortCut ClearKey = 0;
  int ButtonClicks = 0;
  // Starts true and is ANDed in every SetKeyValue call, so a single call made while StoringValue()
  // is false leaves it false for good.
  bool StoringEveryTime = true;

  TField* GetField() override { return Field; }
  bool GetImmediateDropDown() override { return Immediate; }
  TShortCut GetClearKey() override { return ClearKey; }
  void DoEditButtonClick() override { ++ButtonClicks; }
  void SetKeyValue(const Variant& Value) override {
    StoringEveryTime = StoringEveryTime && StoringValue();
    TzvInplaceLookupEdit::SetKeyValue(Value);
  }
};

// Creates a field owned by Owner, sets its name and kind (data unless told otherwise), and
// attaches it to the dataset.
template <class T>
T* AddField(TComponent* Owner, TDataSet* D, const char* Name, TFieldKind Kind = fkData) {
  auto* F = New<T>(Owner);
  F->SetFieldName(Name);
  F->SetFieldKind(Kind);
  F->SetDataSet(D);
  return F;
}

// Values are assigned to fields in field order, one by one, and then the row is posted.
void AppendRow(TDataSet* D, std::initializer_list<Variant> Values) {
  D->Append();
  int I = 0;
  for (const Variant& V : Values) D->Fields()->Fields(I++)->SetValue(V);
  D->Post();
}

class LookupEditTest : public DropDownEditTest {
 protected:
  // The People rows are Ids 1 to 5 with Codes Y, X, Y, X, Y (X on odd positions) and names Anna to
  // Carl. Owner looks up OwnerId in People.Id and shows the Name.
  void SetUp() override {
    DropDownEditTest::SetUp();
    People = New<TMemDataSet>(Form);
    People->FieldDefs()->Add("Id", ftInteger);
    People->FieldDefs()->Add("Code", ftString, 4);
    People->FieldDefs()->Add("Name", ftString, 20);
    AddField<TIntegerField>(Form, People, "Id");
    AddField<TStringField>(Form, People, "Code")->SetSize(4);
    AddField<TStringField>(Form, People, "Name")->SetSize(20);
    People->Open();
    const char* Names[] = {"Anna", "Annette", "Bob", "Boris", "Carl"};
    for (int I = 0; I < 5; ++I) {
      AppendRow(People, {I + 1, I % 2 ? "X" : "Y", Names[I]});
    }
    Documents = New<TMemDataSet>(Form);
    Documents->FieldDefs()->Add("Id", ftInteger);
    Documents->FieldDefs()->Add("OwnerId", ftInteger);
    Documents->FieldDefs()->Add("OwnerCode", ftString, 4);
    AddField<TIntegerField>(Form, Documents, "Id");
    OwnerId = AddField<TIntegerField>(Form, Documents, "OwnerId");
    OwnerCode = AddField<TStringField>(Form, Documents, "OwnerCode");
    OwnerCode->SetSize(4);
    Owner = AddField<TStringField>(Form, Documents, "Owner", fkLookup);
    Owner->SetSize(20);
    Owner->SetLookupDataSet(People);
    Owner->SetLookupKeyFields("Id");
    Owner->SetLookupResultField("Name");
    Owner->SetKeyFields("OwnerId");
    Documents->Open();
    // The single document belongs to person 5, so Owner reads "Carl" and the Code key part is "Y".
    AppendRow(Documents, {1, 5, "Y"});
  }

  // The host starts with the field's display text, or an empty text for a null field. Setup runs
  // before the editor reads its settings.
  TTestLookupEdit* OpenLookup(TField* Field, const std::function<void(TTestLookupEdit*)>& Setup = {}) {
    Host->Text = Field ? Field->Text() : "";
    auto* E = New<TTestLookupEdit>(Host);
    E->Field = Field;
    if (Setup) Setup(E);
    E->SetContainer(Host);
    E->SetParent(Host);
    Host->Editor = E;
    E->InitFromContainer();
    E->ShowInRect({20, 30, 160, 48});
    Pump();
    return E;
  }
  static std::pair<int, int> Selection(TzvInplaceLookupEdit* E) { return {E->GetSelStart(), E->GetSelLength()}; }
  static void Type(const std::string& Text) {
    THeadless::TypeText(Text);
    Pump();
  }

  TMemDataSet* People = nullptr;
  TMemDataSet* Documents = nullptr;
  TField* OwnerId = nullptr;
  TField* OwnerCode = nullptr;
  TField* Owner = nullptr;
};

// "an" completes to "Anna", case-insensitively, with the two completed letters selected. Key 1 is
// written at once, which puts Documents in edit state. "anne" then moves on to "Annette" and key
// 2.
TEST_F(LookupEditTest, TypingCompletesAndWritesTheKeyAtOnce) {
  auto* E = OpenLookup(Owner);
  Type("an");
  EXPECT_EQ(E->Text(), "Anna");
  EXPECT_EQ(Selection(E), std::make_pair(2, 2));
  EXPECT_EQ(OwnerId->AsInteger(), 1);
  EXPECT_EQ(Documents->State(), dsEdit);
  EXPECT_TRUE(E->Dropped());
  EXPECT_EQ(E->LookupList()->KeyValue(), Variant(1));
  Type("ne");
  EXPECT_EQ(E->Text(), "Annette");
  EXPECT_EQ(OwnerId->AsInteger(), 2);
  EXPECT_EQ(E->LookupList()->KeyValue(), Variant(2)) << "the open list follows the key";
  EXPECT_TRUE(THeadless::SaveScreenshot(NextToProgram("editors_lookup_list.png")));
  EXPECT_EQ(Selection(E), std::make_pair(4, 3));
  // Backspace shortens the search and selects from there.
  THeadless::KeyPress(VK_BACK);
  Pump();
  EXPECT_EQ(E->SearchText(), "ann");
  EXPECT_EQ(Selection(E), std::make_pair(3, 4));
  EXPECT_TRUE(E->StoringEveryTime);
}

TEST_F(LookupEditTest, AnUnmatchedLetterIsRefusedWithImmediateDropDownAndOpensTheListWithout) {
  auto* E = OpenLookup(Owner);
  // "b" completes to "Bob" (key 3). "bx" matches nothing, so the x is dropped and the search stays
  // "b".
  Type("bx");
  EXPECT_EQ(E->Text(), "Bob") << "the previous completion stays";
  EXPECT_EQ(E->SearchText(), "b");
  EXPECT_EQ(OwnerId->AsInteger(), 3);
  E->Free();

  // Cancel undoes the write to key 3, so OwnerId is 5 again for the second editor.
  Documents->Cancel();
  auto* Without = OpenLookup(Owner, [](TTestLookupEdit* L) { L->Immediate = false; });
  Type("x");
  EXPECT_TRUE(Without->Dropped());
  EXPECT_FALSE(Without->Searching());
  EXPECT_EQ(Without->Text(), "Carl");
  EXPECT_EQ(OwnerId->AsInteger(), 5) << "nothing written";
  // A first letter that matches completes without opening the list.
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  Type("b");
  EXPECT_FALSE(Without->Dropped());
  EXPECT_EQ(Without->Text(), "Bob");
}

TEST_F(LookupEditTest, DownAndEnterInTheOpenListStoreTheChosenKey) {
  auto* E = OpenLookup(Owner);
  Type("b");
  ASSERT_TRUE(E->Dropped());
  THeadless::KeyPress(VK_DOWN);
  THeadless::KeyPress(VK_RETURN);
  Pump();
  EXPECT_FALSE(E->Dropped());
  EXPECT_FALSE(IsWindowVisible(E->LookupList()->Handle()));
  EXPECT_EQ(OwnerId->AsInteger(), 4);
  EXPECT_EQ(E->Text(), "Boris");
  EXPECT_EQ(E->LookupList()->ListSource(), nullptr) << "disconnected while closed";
  EXPECT_EQ(GetFocus(), E->Handle());
  // Esc in the open list keeps the key.
  THeadless::KeyPress(VK_F4);
  THeadless::KeyPress(VK_UP);
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  EXPECT_EQ(OwnerId->AsInteger(), 4);
  // The list was opened twice, once by typing and once by F4, and each opening is counted.
  EXPECT_EQ(E->ButtonClicks, 2);
}

TEST_F(LookupEditTest, TheClearKeyEmptiesTheKeyField) {
  // Ctrl+Delete is made the clear key. Pressing it empties OwnerId, and the editor then shows
  // whatever Owner displays for a null key.
  auto* E = OpenLookup(Owner, [](TTestLookupEdit* L) { L->ClearKey = ShortCut(VK_DELETE, TShiftState{ssCtrl}); });
  THeadless::KeyPress(VK_DELETE, THeadless::Ctrl);
  Pump();
  EXPECT_TRUE(OwnerId->IsNull());
  EXPECT_EQ(E->Text(), Owner->DisplayText());
  EXPECT_TRUE(E->StoringEveryTime);
}

TEST_F(LookupEditTest, AClosedLookupDataSetFindsNothing) {
  // With People closed no name can match. So "a" starts no search, leaves key 5 and opens an empty
  // list.
  People->Close();
  auto* E = OpenLookup(Owner, [](TTestLookupEdit* L) { L->Immediate = false; });
  Type("a");
  EXPECT_FALSE(E->Searching());
  EXPECT_EQ(OwnerId->AsInteger(), 5);
  EXPECT_TRUE(E->Dropped()) << "not found opens the list, empty";
}

TEST_F(LookupEditTest, AKeyOfTwoFieldsIsWrittenAndShownWhole) {
  // The lookup field is added while Documents is closed, then Documents is reopened.
  Documents->Close();
  auto* Both = AddField<TStringField>(Form, Documents, "OwnerBoth", fkLookup);
  Both->SetSize(20);
  Both->SetLookupDataSet(People);
  Both->SetLookupKeyFields("Id;Code");
  Both->SetLookupResultField("Name");
  Both->SetKeyFields("OwnerId;OwnerCode");
  Documents->Open();
  auto* E = OpenLookup(Both);
  // "bor" finds Boris. Both key parts are written, 4 and "X", and People is left on that row. Up
  // then moves to Bob, giving 3 and "Y".
  Type("bor");
  EXPECT_EQ(E->Text(), "Boris");
  EXPECT_EQ(OwnerId->AsInteger(), 4);
  EXPECT_EQ(OwnerCode->AsString(), "X");
  ASSERT_TRUE(E->Dropped());
  EXPECT_EQ(People->FieldByName("Name")->AsString(), "Boris");
  THeadless::KeyPress(VK_UP);
  THeadless::KeyPress(VK_RETURN);
  Pump();
  EXPECT_EQ(OwnerId->AsInteger(), 3);
  EXPECT_EQ(OwnerCode->AsString(), "Y");
  EXPECT_EQ(E->Text(), "Bob");
}

TEST_F(LookupEditTest, WithoutALookupFieldTheEditorTypesFilteredAndNeverDropsDown) {
  // With no field the editor is a plain text editor. Typed keys pass the host's AcceptKeys filter,
  // and F4 neither opens a list nor counts a click.
  auto* E = OpenLookup(nullptr);
  Host->AcceptKeys = false;
  Type("q");
  EXPECT_EQ(E->Text(), "") << "the host's filter holds";
  Host->AcceptKeys = true;
  Type("q");
  EXPECT_EQ(E->Text(), "q");
  THeadless::KeyPress(VK_F4);
  Pump();
  EXPECT_FALSE(E->Dropped());
  EXPECT_EQ(E->ButtonClicks, 0);
  E->Free();

  // OwnerId is a data field, not a lookup, so F4 opens nothing here either.
  auto* Data = OpenLookup(OwnerId);
  THeadless::KeyPress(VK_F4);
  Pump();
  EXPECT_FALSE(Data->Dropped()) << "a data field is no lookup field";
}

}  // namespace
