// The grid's new-item row: a click starts an insert in an editor on the row, OnEditing may refuse the
// editor, the row shows the record being inserted.

#include "platform/win/Input.h"
#include "platform/win/Keys.h"
#include "platform/win/Window.h"
#include "tests/grid/GridFixture.h"

namespace {

class GridNewItemRowTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    MakeData(3);
    Data->FieldByName("Needed")->SetRequired(false);
    MakeGrid({"Id", "Plain"}, 300, 200);
    Grid->SetShowNewItemRow(true);
    Grid->SetFocus();
    Pump();
  }
  // The middle of the new-item row's cell in visible column Column, on the screen.
  TPoint NewItemRowPoint(int Column) {
    TRect Cell{};
    Grid->GetCellRect(Grid->Node(0), Column, Cell);
    for (int Y = 0; Y < Grid->ClientHeight(); ++Y)
      if (Grid->GetHitTestAt(Cell.Left + 5, Y) == thtNewItemRow) return Grid->ClientToScreen({Cell.Left + 5, Y + 4});
    ADD_FAILURE() << "no new-item row";
    return {};
  }
  void ClickNewItemRow(int Column) { ClickAt(NewItemRowPoint(Column)); }
  void ClickAt(TPoint P) {
    THeadless::RunFor(GetDoubleClickTime() + 1);
    THeadless::Click(P.X, P.Y);
    Pump();
  }
  // Whether the in-place editor is open with its window over screen point P.
  bool EditorAt(TPoint P) {
    if (Grid->State() != tlsEditing || !Grid->InplaceEditor()) return false;
    TRect Editor{};
    GetWindowRect(Grid->InplaceEditor()->Handle(), &Editor);
    return IsWindowVisible(Grid->InplaceEditor()->Handle()) && PtInRect(&Editor, P);
  }
};

}  // namespace

TEST_F(GridNewItemRowTest, AClickOpensTheEditorThereOnAnInsertThatTheRowShows) {
  std::vector<TzvTreeListNode*> Asked;
  Grid->OnEditing = [&](TObject*, TzvTreeListNode* Node, bool&) { Asked.push_back(Node); };
  EXPECT_FALSE(Grid->HasNewItemRowData());
  EXPECT_EQ(Grid->GetNewItemRowText(0), "");
  // One click makes the row active, starts the insert and opens the editor over the clicked cell.
  TPoint Cell = NewItemRowPoint(0);
  ClickNewItemRow(0);
  EXPECT_TRUE(Grid->IsNewItemRowActive());
  ASSERT_EQ(Data->State(), dsInsert);
  EXPECT_TRUE(EditorAt(Cell));
  ASSERT_FALSE(Asked.empty());
  EXPECT_EQ(Asked.back(), Grid->FocusedNode());
  THeadless::TypeText("55");
  Pump();
  // Enter applies the text, Right goes to the next cell, typing edits it.
  THeadless::KeyPress(VK_RETURN);
  THeadless::KeyPress(VK_RIGHT);
  THeadless::TypeText("fresh");
  THeadless::KeyPress(VK_RETURN);
  Pump();
  EXPECT_TRUE(Grid->HasNewItemRowData());
  EXPECT_EQ(Grid->GetNewItemRowText(0), "55");
  EXPECT_EQ(Grid->GetNewItemRowText(1), "fresh");
  EXPECT_EQ(Data->FieldByName("Plain")->AsString(), "fresh");
  Data->Post();
  Pump();
  EXPECT_FALSE(Grid->HasNewItemRowData());
  EXPECT_EQ(Grid->GetNewItemRowText(0), "");
  EXPECT_TRUE(Data->Locate("Id", 55, {}));
}

TEST_F(GridNewItemRowTest, OnEditingMayRefuseTheEditorAndInsertingNeedsItsOptions) {
  struct Case {
    const char* Name;
    bool Veto;
    TzvDBGridOptions Remove;
    TDataSetState State;
    bool Editing;
  };
  const Case Cases[] = {
      {"allowed", false, {}, dsInsert, true},
      // The insert has started when the handler is asked.
      {"vetoed", true, {}, dsInsert, false},
      {"no insert", false, {egoCanInsert}, dsBrowse, false},
      {"no navigation", false, {egoCanNavigation}, dsBrowse, false},
  };
  TzvDBGridOptions Base = Grid->Options();
  for (const Case& C : Cases) {
    Grid->SetOptions(Base - C.Remove);
    Grid->OnEditing = [&](TObject*, TzvTreeListNode*, bool& Allow) {
      if (C.Veto) Allow = false;
    };
    ClickNewItemRow(1);
    EXPECT_EQ(Data->State(), C.State) << C.Name;
    EXPECT_EQ(Grid->State() == tlsEditing, C.Editing) << C.Name;
    Grid->HideEditor();
    Data->Cancel();
    Grid->SetFocus();
    THeadless::KeyPress(VK_DOWN);
    Pump();
  }
}

TEST_F(GridNewItemRowTest, AClickOnAnEmptyTablesRowInsertsTheFirstRecordInItsEditor) {
  TPoint Cell = NewItemRowPoint(1);
  while (!Data->IsEmpty()) {
    Data->First();
    Data->Delete();
  }
  Pump();
  ASSERT_EQ(Grid->Count(), 0);
  // The row's place is measured while it had rows: an empty grid has no cell to measure.
  ClickAt(Cell);
  ASSERT_EQ(Data->State(), dsInsert);
  EXPECT_EQ(Grid->Count(), 1);
  EXPECT_TRUE(Grid->IsNewItemRowActive());
  EXPECT_TRUE(EditorAt(Cell));
  THeadless::TypeText("first");
  THeadless::KeyPress(VK_RETURN);
  Pump();
  EXPECT_EQ(Grid->GetNewItemRowText(1), "first");
  Data->Post();
  Pump();
  EXPECT_EQ(Data->RecordCount(), 1);
  EXPECT_EQ(Data->FieldByName("Plain")->AsString(), "first");
}
