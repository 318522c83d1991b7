// The grid's keyboard in each loading mode: what a key does to the dataset, where the focus goes, whether
// the tree list's own handling saw the key, and the key handler run exactly once.

#include "platform/db/DBError.h"
#include "platform/win/Input.h"
#include "platform/win/Keys.h"
#include "tests/grid/GridFixture.h"

namespace {

// Counts the tree list's questions whether it may handle a key: the grid asks once before its own steps,
// the tree list's handling asks again.
class TKeyGrid : public TTestGrid {
  ZV_CLASS(TKeyGrid, TTestGrid)
  using TTestGrid::TTestGrid;
  int Asked = 0;
  WORD Counted = 0;
  bool CanProcessKey(WORD Key, TShiftState Shift) override {
    if (Key == Counted) ++Asked;
    return TTestGrid::CanProcessKey(Key, Shift);
  }
};

enum TMode { LoadAll, Partial, Buffer };
enum TSetup { Browse, Appended, Inserted, Typed, Edited };

struct TKeyCase {
  const char* Name;
  TSetup Setup;
  int Row;  // the record focused before, 0-based; the setup's insert starts there
  WORD Key;
  UINT Modifiers;
  TzvDBGridOptions Add, Remove;
  // Afterwards: the dataset's state and stored records, the current record's Id (0 for a new one),
  // whether the tree list's handling saw the key.
  TDataSetState State;
  int Records;
  int CurrentId;
  bool Reached;
};

class GridKeysTest : public GridTest {
 protected:
  void TearDown() override {
    Application->OnException = nullptr;
    GridTest::TearDown();
  }
  TKeyGrid* MakeKeyGrid(TMode Mode, int Rows = 5) {
    MakeData(Rows);
    Data->FieldByName("Needed")->SetRequired(false);
    KeyGrid = New<TKeyGrid>(Form);
    Grid = KeyGrid;
    Grid->SetName("Grid1");
    Grid->SetBounds(0, 0, 300, 200);
    Grid->SetParent(Form);
    AddColumn("Id");
    AddColumn("Plain");
    AddColumn("Amount");
    Grid->SetPartialLoad(Mode == Partial);
    if (Mode == LoadAll) Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoLoadAllRecords});
    Grid->SetDataSource(Source);
    Grid->SetKeyField("Id");
    Grid->OnKeyDown = [this](TObject* Sender, WORD& Key, TShiftState) {
      if (Key != PressedKey) return;
      ++HandlerCalls;
      EXPECT_EQ(Sender, Grid);
      EXPECT_FALSE(Grid->OnKeyDown) << "the handler stays off while the key is handled";
    };
    Grid->SetFocus();
    Pump();
    return KeyGrid;
  }
  void Prepare(const TKeyCase& C) {
    Data->Cancel();
    Grid->SetOptions(Grid->Options() + C.Add - C.Remove);
    Data->First();
    Data->MoveBy(C.Row);
    Pump();
    switch (C.Setup) {
      case Browse: break;
      case Appended: Data->Append(); break;
      case Inserted: Data->Insert(); break;
      case Typed:
        Data->Append();
        Data->FieldByName("Id")->SetAsInteger(99);
        break;
      case Edited:
        Data->Edit();
        Data->FieldByName("Plain")->SetAsString("changed");
        break;
    }
    Pump();
  }
  void RunTable(TMode Mode, const std::vector<TKeyCase>& Cases) {
    MakeKeyGrid(Mode);
    TzvDBGridOptions Base = Grid->Options();
    for (const TKeyCase& C : Cases) {
      Grid->SetOptions(Base);
      Prepare(C);
      KeyGrid->Asked = HandlerCalls = 0;
      PressedKey = KeyGrid->Counted = C.Key;
      THeadless::KeyPress(C.Key, C.Modifiers);
      Pump();
      EXPECT_EQ(HandlerCalls, 1) << C.Name;
      EXPECT_TRUE(Grid->OnKeyDown) << C.Name;
      EXPECT_EQ(Data->State(), C.State) << C.Name;
      EXPECT_EQ(Data->RecordCount(), C.Records) << C.Name;
      EXPECT_EQ(Data->FieldByName("Id")->AsInteger(), C.CurrentId) << C.Name;
      EXPECT_EQ(KeyGrid->Asked > 1, C.Reached) << C.Name;
      Restore();
    }
  }
  // Back to records 1..5 in browse state.
  void Restore() {
    Data->Cancel();
    Data->First();
    while (!Data->Eof()) {
      int Id = Data->FieldByName("Id")->AsInteger();
      if (Id < 1 || Id > 5)
        Data->Delete();
      else
        Data->Next();
    }
  }
  TKeyGrid* KeyGrid = nullptr;
  int HandlerCalls = 0;
  WORD PressedKey = 0;
};

constexpr UINT None = 0, Shift = THeadless::Shift, Ctrl = THeadless::Ctrl;
const TzvDBGridOptions NoOptions{};
const TzvDBGridOptions Append{egoCanAppend};

}  // namespace

TEST_F(GridKeysTest, LoadAllMode) {
  RunTable(LoadAll, {
      // Down on the last row appends only with both append and insert allowed.
      {"down last, append", Browse, 4, VK_DOWN, None, Append, NoOptions, dsInsert, 5, 0, true},
      {"down last, no append", Browse, 4, VK_DOWN, None, NoOptions, NoOptions, dsBrowse, 5, 5, true},
      {"down last, no insert", Browse, 4, VK_DOWN, None, Append, {egoCanInsert}, dsBrowse, 5, 5, true},
      {"down middle", Browse, 2, VK_DOWN, None, Append, NoOptions, dsBrowse, 5, 4, true},
      // An untouched appended record: Down again does nothing, Up cancels it and focuses the last row.
      {"down on untouched append", Appended, 4, VK_DOWN, None, Append, NoOptions, dsInsert, 5, 0, false},
      {"up on untouched append", Appended, 4, VK_UP, None, Append, NoOptions, dsBrowse, 5, 5, false},
      // A typed record on the last row is posted by Down without append, and a new one follows with it.
      {"down on typed, no append", Typed, 4, VK_DOWN, None, NoOptions, NoOptions, dsBrowse, 6, 99, true},
      {"down on typed, append", Typed, 4, VK_DOWN, None, Append, NoOptions, dsInsert, 6, 0, true},
      {"up on edited first row", Edited, 0, VK_UP, None, NoOptions, NoOptions, dsBrowse, 5, 1, true},
      {"up on edited middle row", Edited, 2, VK_UP, None, NoOptions, NoOptions, dsBrowse, 5, 2, true},
      // Insert puts a new record before the focused one and opens the editor; not with Ctrl, row select,
      // or without insert or navigation.
      {"insert", Browse, 2, VK_INSERT, None, NoOptions, NoOptions, dsInsert, 5, 0, true},
      {"ctrl insert", Browse, 2, VK_INSERT, Ctrl, NoOptions, NoOptions, dsBrowse, 5, 3, true},
      {"insert, row select", Browse, 2, VK_INSERT, None, {egoRowSelect}, NoOptions, dsBrowse, 5, 3, true},
      {"insert, no insert", Browse, 2, VK_INSERT, None, NoOptions, {egoCanInsert}, dsBrowse, 5, 3, true},
      {"insert, no navigation", Browse, 2, VK_INSERT, None, NoOptions, {egoCanNavigation}, dsBrowse, 5, 3, true},
      // Esc outside the editor: an untouched insert is cancelled.
      {"esc on insert", Inserted, 2, VK_ESCAPE, None, NoOptions, NoOptions, dsBrowse, 5, 3, true},
      {"shift down last", Browse, 4, VK_DOWN, Shift, Append + TzvDBGridOptions{egoMultiSelect}, NoOptions, dsInsert,
       5, 0, true},
  });
}

TEST_F(GridKeysTest, PartialLoadMode) {
  RunTable(Partial, {
      {"down last, append", Browse, 4, VK_DOWN, None, Append, NoOptions, dsInsert, 5, 0, true},
      {"down last, no append", Browse, 4, VK_DOWN, None, NoOptions, NoOptions, dsBrowse, 5, 5, true},
      {"down on untouched append", Appended, 4, VK_DOWN, None, Append, NoOptions, dsInsert, 5, 0, false},
      {"up on untouched append", Appended, 4, VK_UP, None, Append, NoOptions, dsBrowse, 5, 5, false},
      {"down on typed, no append", Typed, 4, VK_DOWN, None, NoOptions, NoOptions, dsBrowse, 6, 99, true},
      {"up on edited first row", Edited, 0, VK_UP, None, NoOptions, NoOptions, dsBrowse, 5, 1, true},
      {"insert", Browse, 2, VK_INSERT, None, NoOptions, NoOptions, dsInsert, 5, 0, true},
      {"esc on insert", Inserted, 2, VK_ESCAPE, None, NoOptions, NoOptions, dsBrowse, 5, 3, true},
  });
}

TEST_F(GridKeysTest, RecordBufferMode) {
  RunTable(Buffer, {
      // Down past the last record appends; on an untouched append it does nothing, elsewhere it cancels.
      {"down last, append", Browse, 4, VK_DOWN, None, Append, NoOptions, dsInsert, 5, 0, true},
      {"down last, no append", Browse, 4, VK_DOWN, None, NoOptions, NoOptions, dsBrowse, 5, 5, true},
      {"down middle", Browse, 2, VK_DOWN, None, Append, NoOptions, dsBrowse, 5, 4, true},
      {"down on untouched append", Appended, 4, VK_DOWN, None, Append, NoOptions, dsInsert, 5, 0, false},
      {"down on untouched insert", Inserted, 2, VK_DOWN, None, Append, NoOptions, dsBrowse, 5, 3, false},
      {"up on untouched append", Appended, 4, VK_UP, None, Append, NoOptions, dsBrowse, 5, 5, false},
      {"up middle", Browse, 2, VK_UP, None, NoOptions, NoOptions, dsBrowse, 5, 2, true},
      // Without editing or with row select the tree list moves the focus itself.
      {"down middle, row select", Browse, 2, VK_DOWN, None, {egoRowSelect}, NoOptions, dsBrowse, 5, 4, true},
      {"down last, no editing", Browse, 4, VK_DOWN, None, Append, {egoEditing}, dsBrowse, 5, 5, true},
      // Insert starts the insert and goes on to the tree list.
      {"insert", Browse, 2, VK_INSERT, None, NoOptions, NoOptions, dsInsert, 5, 0, true},
      {"insert, no navigation", Browse, 2, VK_INSERT, None, NoOptions, {egoCanNavigation}, dsBrowse, 5, 3, true},
      // Ctrl+End and Ctrl+Home, or End and Home in row select, move the dataset and stop there.
      {"ctrl end", Browse, 1, VK_END, Ctrl, NoOptions, NoOptions, dsBrowse, 5, 5, false},
      {"ctrl home", Browse, 3, VK_HOME, Ctrl, NoOptions, NoOptions, dsBrowse, 5, 1, false},
      {"end, row select", Browse, 1, VK_END, None, {egoRowSelect}, NoOptions, dsBrowse, 5, 5, false},
      {"end", Browse, 1, VK_END, None, NoOptions, NoOptions, dsBrowse, 5, 2, true},
      {"shift end, multi-select", Browse, 1, VK_END, Shift, {egoMultiSelect}, NoOptions, dsBrowse, 5, 5, false},
      {"esc on insert", Inserted, 2, VK_ESCAPE, None, NoOptions, NoOptions, dsBrowse, 5, 3, true},
  });
}

TEST_F(GridKeysTest, LeftAndRightInRowSelectScrollByOneColumnEdge) {
  MakeKeyGrid(LoadAll);
  Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoRowSelect});
  for (int I = 0; I < 3; ++I) Grid->Columns(I)->SetWidth(150);
  Pump();
  ASSERT_EQ(Grid->LeftCoord(), 0);
  TzvTreeListNode* Focused = Grid->FocusedNode();
  PressedKey = VK_RIGHT;
  THeadless::KeyPress(VK_RIGHT);
  Pump();
  EXPECT_EQ(Grid->LeftCoord(), 150);
  EXPECT_EQ(Grid->FocusedNode(), Focused) << "the row stays";
  PressedKey = VK_LEFT;
  THeadless::KeyPress(VK_LEFT);
  Pump();
  EXPECT_EQ(Grid->LeftCoord(), 0);
  EXPECT_EQ(Grid->FocusedNode(), Focused);
  EXPECT_EQ(HandlerCalls, 2);
}

TEST_F(GridKeysTest, AFailingHandlerOrKeyLeavesTheHandlerInPlace) {
  MakeKeyGrid(LoadAll);
  std::vector<std::string> Errors;
  Application->OnException = [&](TObject*, const std::exception& E) { Errors.push_back(E.what()); };
  TKeyEvent Counting = Grid->OnKeyDown;
  Grid->OnKeyDown = [&](TObject* Sender, WORD& Key, TShiftState Shift) {
    Counting(Sender, Key, Shift);
    if (Key == VK_F5) throw EDatabaseError("handler failed");
  };
  PressedKey = VK_F5;
  THeadless::KeyPress(VK_F5);
  Pump();
  // A post that fails on a required field left empty: Down on the last row with a typed record.
  Data->FieldByName("Needed")->SetRequired(true);
  Data->Last();
  Data->Append();
  Data->FieldByName("Id")->SetAsInteger(42);
  Pump();
  PressedKey = VK_DOWN;
  THeadless::KeyPress(VK_DOWN);
  Pump();
  ASSERT_EQ(Errors.size(), 2u);
  EXPECT_EQ(Errors[0], "handler failed");
  EXPECT_EQ(Data->State(), dsInsert);
  EXPECT_EQ(HandlerCalls, 2);
  ASSERT_TRUE(Grid->OnKeyDown);
  THeadless::KeyPress(VK_DOWN);
  Pump();
  EXPECT_EQ(HandlerCalls, 3);
}

TEST_F(GridKeysTest, EscCancelsAnUntouchedInsertButOnlyRestoresTypedText) {
  MakeKeyGrid(LoadAll);
  Grid->SetOptions(Grid->Options() - TzvDBGridOptions{egoImmediateEditor});
  Data->First();
  Data->MoveBy(2);
  Pump();
  // Insert opens the editor on the new row; the first Esc closes it, the second cancels the insert.
  THeadless::KeyPress(VK_INSERT);
  Pump();
  ASSERT_EQ(Data->State(), dsInsert);
  ASSERT_EQ(Grid->State(), tlsEditing);
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  EXPECT_NE(Grid->State(), tlsEditing);
  EXPECT_EQ(Data->State(), dsInsert);
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  EXPECT_EQ(Data->State(), dsBrowse);
  EXPECT_EQ(Data->RecordCount(), 5);
  EXPECT_EQ(Grid->Count(), 5);

  // Typed text: Esc in the editor and Esc again bring the field's text back and keep the edit.
  Grid->SetFocusedColumn(1);
  THeadless::KeyPress(VK_F2);
  Pump();
  ASSERT_EQ(Grid->State(), tlsEditing);
  THeadless::TypeText("zz");
  Pump();
  ASSERT_EQ(Data->State(), dsEdit);
  std::string Before = "plain" + std::to_string(Data->FieldByName("Id")->AsInteger());
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  EXPECT_EQ(Data->FieldByName("Plain")->AsString(), Before);
  EXPECT_EQ(Grid->GetNodeText(Grid->FocusedNode(), 1), Before);
}
