// Columns: stored values, clamps, their place in the header rows, copies, fonts and the mask column.

#include "ControlFixture.h"

namespace {

// Checks single-column behaviour of the tree list: which properties the form writer stores, width
// and minimum-width clamps, how a column keeps the header row it asked for when the panel has
// fewer rows, reading and moving ColIndex, Assign, text shifts when a column is destroyed, font
// following and the mask column. ColumnBlock writes the whole form through the streaming system
// and cuts out the first column's object text, so tests can look for a property line or rule it
// out. TReadOnlyTLControl reports its editor as read-only, so a column's ReadOnly can be seen
// following it.
class ColumnsTest : public TreeListControlTest {
 protected:
  // The lines of the first column's block in the written form text.
  std::string ColumnBlock() {
    std::string Text = WriteComponent(Form);
    size_t At = Text.find("object Grid1Column1");
    // A missing block is reported here and yields an empty string, on which the later BandIndex
    // and RowIndex checks fail.
    EXPECT_NE(At, std::string::npos) << Text;
    if (At == std::string::npos) return {};
    // Keeps the text from the object line up to, but not including, the first "end" after it.
    return Text.substr(At, Text.find("end", At) - At);
  }
};

class TReadOnlyTLControl : public TTestTLControl {
  ZV_CLASS(TReadOnlyTLControl, TTestTLControl)
  using TTestTLControl::TTestTLControl;
  // The editor is reported as read-only; the ReadOnly test expects a column's ReadOnly to follow
  // this.
  bool IsEditReadOnly() override { return true; }
};

TEST_F(ColumnsTest, WrittenValuesFollowTheirStoredRules) {
  struct Case {
    const char* Name;
    std::function<void(TzvTreeListColumn*)> Set;
    const char* Present;  // nullptr: nothing beyond the always-stored lines
    const char* Absent;
  };
  // Each case sets one property on a fresh column and names text that must or must not appear in
  // its block; width 100 is not written while 120 is, so 100 is the unstored default.
  const Case Cases[] = {
      {"new column", [](TzvTreeListColumn*) {}, nullptr, "Width"},
      {"Width 100", [](TzvTreeListColumn* C) { C->SetWidth(100); }, nullptr, "Width"},
      {"Width 120", [](TzvTreeListColumn* C) { C->SetWidth(120); }, "Width = 120", nullptr},
      {"Caption as default", [](TzvTreeListColumn* C) { C->SetCaption(""); }, nullptr, "Caption"},
      {"Caption", [](TzvTreeListColumn* C) { C->SetCaption("Name"); }, "Caption = 'Name'", nullptr},
      {"Color", [](TzvTreeListColumn* C) { C->SetColor(clRed); }, "Color = clRed", nullptr},
      {"Color as the tree list's", [](TzvTreeListColumn* C) { C->SetColor(C->TreeList()->Color()); }, nullptr,
       "Color"},
      {"Font", [](TzvTreeListColumn* C) { C->Font()->SetSize(14); }, "Font.", nullptr},
      {"Font read only", [](TzvTreeListColumn* C) { (void)C->Font(); }, nullptr, "Font."},
      {"Alignment", [](TzvTreeListColumn* C) { C->SetAlignment(taLeftJustify); }, "Alignment = taLeftJustify",
       nullptr},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Columns are destroyed first, so the new column again gets the name Grid1Column1 that
    // ColumnBlock searches for.
    Grid->DestroyColumns();
    TzvTreeListColumn* Column = Grid->CreateColumn(TzvTreeListColumn::StaticClass(), Form);
    C.Set(Column);
    std::string Block = ColumnBlock();
    if (C.Present) {
      EXPECT_NE(Block.find(C.Present), std::string::npos) << Block;
    }
    if (C.Absent) {
      EXPECT_EQ(Block.find(C.Absent), std::string::npos) << Block;
    }
    // In every case BandIndex and RowIndex are written even when they are 0, and ColIndex is not
    // written at all.
    EXPECT_NE(Block.find("BandIndex = 0"), std::string::npos) << Block;
    EXPECT_NE(Block.find("RowIndex = 0"), std::string::npos) << Block;
    EXPECT_EQ(Block.find("ColIndex"), std::string::npos) << Block;
  }
}

TEST_F(ColumnsTest, ReadOnlyFollowsTheEditorsReadOnlyAndIsStoredOnlyWhenItDiffers) {
  // The fixture's grid is replaced by one with a read-only editor, under the same name and parent,
  // so ColumnBlock finds its column.
  Grid->Free();
  auto* Tree = New<TReadOnlyTLControl>(Form);
  Tree->SetName("Grid1");
  Tree->SetParent(Form);
  // Grid is reassigned so that the fixture's helpers act on the new control.
  Grid = Tree;
  TzvTreeListColumn* Column = Grid->CreateColumn(TzvTreeListColumn::StaticClass(), Form);
  EXPECT_TRUE(Column->ReadOnly());
  Column->SetReadOnly(false);
  // Clearing ReadOnly is overridden by the editor's read-only state, and no ReadOnly line is
  // written for it.
  EXPECT_TRUE(Column->ReadOnly());
  EXPECT_EQ(ColumnBlock().find("ReadOnly"), std::string::npos);
  Column->SetReadOnly(true);
  // Setting True explicitly makes the block carry "ReadOnly = True", although the value read back
  // was already true.
  EXPECT_NE(ColumnBlock().find("ReadOnly = True"), std::string::npos);
}

TEST_F(ColumnsTest, WidthAndMinWidthClamp) {
  TzvTreeListColumn* C = AddColumn("a");
  // A new column is 100 wide.
  EXPECT_EQ(C->Width(), 100);
  C->SetWidth(5);
  // A width of 5 lands on 20, the default minimum.
  EXPECT_EQ(C->Width(), 20);
  C->SetMinWidth(150);
  // Raising the minimum to 150 widens the column to 150.
  EXPECT_EQ(C->Width(), 150);
  C->SetMinWidth(-3);
  EXPECT_EQ(C->MinWidth(), 0);
  // With minimum 0 and sizing on, the grid reports a minimum of 0.
  EXPECT_EQ(Grid->GetColumnMinWidth(0), 0);
  C->SetSizing(false);
  // With sizing off, the grid reports the column's width, 150, as its minimum.
  EXPECT_EQ(Grid->GetColumnMinWidth(0), 150);
}

TEST_F(ColumnsTest, RowIndexKeepsTheWantedRowAcrossHeaderRowCounts) {
  AddColumn("a");
  AddColumn("b");
  TzvTreeListColumn* C = AddColumn("c");
  C->SetRowIndex(3);
  // With one header row, row 3 cannot be shown and RowIndex reads 0.
  EXPECT_EQ(C->RowIndex(), 0);
  Grid->SetHeaderPanelRowCount(3);
  // Column b takes row 1, so rows 0 to 2 all hold a column once c is in row 2.
  Grid->Columns(1)->SetRowIndex(1);
  C->SetRowIndex(2);
  EXPECT_EQ(C->RowIndex(), 2);
  Grid->SetHeaderPanelRowCount(1);
  // Shrinking the panel to one row shows c in row 0 but keeps its wanted row 2, which returns when
  // the panel grows to three rows again.
  EXPECT_EQ(C->RowIndex(), 0);
  EXPECT_EQ(C->WantedRowIndex(), 2);
  Grid->SetHeaderPanelRowCount(3);
  EXPECT_EQ(C->RowIndex(), 2);
  // ColumnBlock covers column a, which was never moved off row 0.
  EXPECT_EQ(ColumnBlock().find("StoredRowIndex"), std::string::npos) << "the first column asked for no row";
}

TEST_F(ColumnsTest, TheWantedRowIsStreamed) {
  Grid->SetHeaderPanelRowCount(3);
  AddColumn("a");
  AddColumn("b", 0, 1);
  AddColumn("c", 0, 2);
  std::string Text = WriteComponent(Form);
  // The wanted row is written as StoredRowIndex, apart from RowIndex.
  EXPECT_NE(Text.find("StoredRowIndex = 2"), std::string::npos) << Text;
  // Read back into a panel of one row: the wanted rows come back with three.
  size_t At = Text.find("HeaderPanelRowCount = 3");
  ASSERT_NE(At, std::string::npos) << Text;
  // Only the property text is erased, so the read control keeps its default row count of 1.
  Text.erase(At, std::string("HeaderPanelRowCount = 3").size());
  // The source form is freed before the read; Form is pointed at the read form at the end so the
  // fixture still holds a live form.
  Form->Free();
  auto* Read = static_cast<TTestTLForm*>(ReadComponent(Text, New<TTestTLForm>(Application)));
  auto* G = static_cast<TTestTLControl*>(Read->FindComponent("Grid1"));
  ASSERT_EQ(G->ColumnCount(), 3);
  // In the one-row panel, column c shows in row 0.
  EXPECT_EQ(G->Columns(2)->RowIndex(), 0);
  G->SetHeaderPanelRowCount(3);
  // Growing the panel to three rows restores rows 1 and 2 from the streamed wanted rows.
  EXPECT_EQ(G->Columns(1)->RowIndex(), 1);
  EXPECT_EQ(G->Columns(2)->RowIndex(), 2);
  Form = Read;
}

TEST_F(ColumnsTest, ColIndexReadAndWrite) {
  AddColumn("a");
  AddColumn("b");
  AddColumn("c");
  TzvTreeListColumn* Hidden = AddColumn("h");
  Hidden->SetVisible(false);
  EXPECT_EQ(Grid->Columns(0)->ColIndex(), 0);
  EXPECT_EQ(Grid->Columns(2)->ColIndex(), 2);
  EXPECT_EQ(Hidden->ColIndex(), 2);  // the count of visible columns in its row, less one
  Grid->Columns(0)->SetColIndex(2);  // the last place: just after c in the list
  // The hidden h stays ahead of a in the list, so band 0 reads "bcha".
  EXPECT_EQ(BandsOfColumns(), "bcha");
  // Grid1Column3 is c; ColIndex 0 puts it before b.
  Grid->FindColumnByName("Grid1Column3")->SetColIndex(0);
  EXPECT_EQ(BandsOfColumns(), "cbha");
  // A negative ColIndex changes nothing.
  Grid->Columns(0)->SetColIndex(-5);
  EXPECT_EQ(BandsOfColumns(), "cbha");
  // A hidden column alone in its band: its row has no visible columns, so nothing moves.
  AddBands(2);
  TzvTreeListColumn* Alone = AddColumn("z", 1);
  Alone->SetVisible(false);
  Alone->SetColIndex(0);
  // z keeps list position 4, behind the four earlier columns.
  EXPECT_EQ(Alone->GetIndex(), 4);
  // A column with band -1 answers ColIndex 0.
  EXPECT_EQ(AddColumn("n", -1)->ColIndex(), 0);
}

TEST_F(ColumnsTest, AssignCopiesAssignedValuesButNotDragging) {
  TzvTreeListColumn* From = AddColumn("from");
  From->SetWidth(140);
  From->SetColor(clYellow);
  From->SetDisableEditor(true);
  From->SetHeaderAlignment(taCenter);
  From->SetMinWidth(30);
  From->SetVisible(false);
  From->SetDisableDragging(true);
  From->SetHeaderMaxLineCount(3);
  TzvTreeListColumn* To = AddColumn("to");
  // Assign copies caption, width, color, editor and header settings, minimum width and visibility,
  // while the expectations show DisableDragging staying false and the font not marked assigned.
  To->Assign(From);
  EXPECT_EQ(To->Caption(), "from");
  EXPECT_EQ(To->Width(), 140);
  EXPECT_EQ(To->Color(), clYellow);
  EXPECT_TRUE(To->DisableEditor());
  EXPECT_EQ(To->HeaderAlignment(), taCenter);
  EXPECT_EQ(To->MinWidth(), 30);
  EXPECT_FALSE(To->Visible());
  EXPECT_EQ(To->HeaderMaxLineCount(), 3);
  EXPECT_FALSE(To->DisableDragging());
  EXPECT_FALSE(To->IsFontAssigned());
}

TEST_F(ColumnsTest, DestroyingAColumnMovesTheLaterTextsDown) {
  AddColumn("a");
  AddColumn("b");
  AddColumn("c");
  TzvTreeListNode* Root = Grid->Add();
  TzvTreeListNode* Child = Root->AddChild();
  for (TzvTreeListNode* N : {Root, Child})
    for (int I = 0; I < 3; ++I) N->SetStrings(I, std::string(1, char('a' + I)) + (N == Child ? "'" : ""));
  // Freeing column 0 drops its text in every node, the child included, and the remaining texts
  // shift down to indexes 0 and 1.
  Grid->Columns(0)->Free();
  EXPECT_EQ(ColumnTexts(Root), "b,c");
  EXPECT_EQ(ColumnTexts(Child), "b',c'");
  EXPECT_EQ(BandsOfColumns(), "bc");
}

TEST_F(ColumnsTest, AnUnassignedFontFollowsTheTreeListsAndAnAssignedOneStays) {
  TzvTreeListColumn* Following = AddColumn("a");
  TzvTreeListColumn* Own = AddColumn("b");
  // Changing the font's size marks the column's font as assigned.
  Own->Font()->SetSize(20);
  EXPECT_TRUE(Own->IsFontAssigned());
  EXPECT_EQ(Following->Font()->Size(), Grid->Font()->Size());
  // A larger tree-list font carries over to the unassigned column font, which stays unassigned.
  Grid->Font()->SetSize(Grid->Font()->Size() + 5);
  EXPECT_EQ(Following->Font()->Size(), Grid->Font()->Size());
  EXPECT_FALSE(Following->IsFontAssigned());
  EXPECT_EQ(Own->Font()->Size(), 20);
  // RestoreDefaults clears the assigned mark, and the column follows the tree list's font again.
  Own->RestoreDefaults();
  EXPECT_FALSE(Own->IsFontAssigned());
  EXPECT_EQ(Own->Font()->Size(), Grid->Font()->Size());
}

TEST_F(ColumnsTest, MaskColumnStoresAssignsAndResetsItsMask) {
  // AddColumn's class argument creates a mask column in band 0, row 0.
  auto* Mask = static_cast<TzvTreeListMaskColumn*>(AddColumn("m", 0, 0, TzvTreeListMaskColumn::StaticClass()));
  EXPECT_EQ(Mask->GetEditorClass(), TzvInplaceTreeListMaskEdit::StaticClass());
  // Columns(0) is that same mask column, reached through the grid, while a plain column gets the
  // text editor.
  EXPECT_EQ(Grid->Columns(0)->GetEditorClass(), TzvInplaceTreeListMaskEdit::StaticClass());
  EXPECT_EQ(AddColumn("t")->GetEditorClass(), TzvInplaceTextEdit::StaticClass());
  // An empty mask is not written.
  EXPECT_EQ(ColumnBlock().find("EditMask"), std::string::npos);
  Mask->SetEditMask("000;1;_");
  EXPECT_NE(ColumnBlock().find("EditMask = '000;1;_'"), std::string::npos);
  auto* Copy = static_cast<TzvTreeListMaskColumn*>(AddColumn("c", 0, 0, TzvTreeListMaskColumn::StaticClass()));
  Copy->Assign(Mask);
  // Assign copies the mask, and RestoreDefaults empties it again.
  EXPECT_EQ(Copy->EditMask(), "000;1;_");
  Copy->RestoreDefaults();
  EXPECT_EQ(Copy->EditMask(), "");
}

}  // namespace
