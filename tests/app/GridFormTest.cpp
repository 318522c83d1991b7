// The grid window as a user meets it: made hidden at start-up, shown and closed by the main window's grid
// button from the toolbar and the View menu, and the grid, the tree and Data.db following each other.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>

#include "app/GridForm.h"
#include "support/ShotFile.h"
#include "tests/app/ProgramFixture.h"

namespace {

class GridFormTest : public TProgramTest {
 protected:
  static TzvBar* MenuBar() { return MainForm->BarManager->Bars()->Items(0); }
  static TzvBar* Toolbar() { return MainForm->BarManager->Bars()->Items(1); }
  static TzvDBGrid* Grid() { return GridForm->zvDBGrid1; }
  static TzvBarItemLink* LinkOf(TzvBarItemLinks* Links, TzvBarItem* Item) {
    for (int I = 0; I < Links->Count(); ++I)
      if (Links->Items(I)->Item() == Item) return Links->Items(I);
    return nullptr;
  }
  static TPoint Centre(TzvBarItemLink* Link) {
    const TRect R = Link->ItemRect();
    return Link->Links()->BarControl()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  static void Click(TPoint P) {
    THeadless::Click(P.X, P.Y);
    Settle();
  }
  // The button's link on the toolbar, or its row in the View menu.
  static void Press(TzvBarButton* Button, bool FromMenu) {
    if (!FromMenu) {
      Click(Centre(LinkOf(Toolbar()->ItemLinks(), Button)));
      return;
    }
    Click(Centre(LinkOf(MenuBar()->ItemLinks(), MainForm->sbView)));
    Click(Centre(LinkOf(MainForm->sbView->ItemLinks(), Button)));
  }
  static TPoint CloseBox(TForm* Form) {
    TRect R;
    GetWindowRect(Form->Handle(), &R);
    for (int Y = R.Top; Y < R.Top + 30; ++Y)
      for (int X = R.Right - 1; X > R.Right - 60; --X)
        if (SendMessage(Form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(X, Y)) == HTCLOSE) return {X - 2, Y + 2};
    ADD_FAILURE() << "no close box";
    return {};
  }
  static TzvTreeListNode* Row(int Key) { return Grid()->FindKeyNode(Variant(Key)); }
  // The screen point in the middle of the cell of the record Key in visible column Column.
  static TPoint Cell(int Key, int Column) {
    TRect R{};
    Grid()->GetCellRect(Row(Key), Column, R);
    return Grid()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  static TzvDBTreeNode* Node(int Key) { return MainForm->DBTreeView->DBTreeNodes()->FindNodeByKey(Key); }
  static void SelectNode(int Key) {
    Node(Key)->MakeVisible();
    Pump();
    const TRect R = Node(Key)->DisplayRect(true);
    Click(MainForm->DBTreeView->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}));
  }
  static int CurrentId() { return MainForm->T1->FieldByName("Pr_id")->AsInteger(); }
  void ShowGrid() {
    StartProgram();
    Press(MainForm->btnGrid, false);
    ASSERT_TRUE(GridForm->Visible());
    Grid()->SetFocus();
    Settle();
  }
};

}  // namespace

TEST_F(GridFormTest, StartUpMakesTheGridWindowHiddenAsStreamed) {
  StartProgram();
  // Made in the main block's order, only the main window shown.
  std::vector<TComponent*> Made;
  for (int I = 0; I < Application->ComponentCount(); ++I)
    if (dynamic_cast<TForm*>(Application->Components(I))) Made.push_back(Application->Components(I));
  EXPECT_EQ(Made, (std::vector<TComponent*>{MainForm, GridForm, MoreForm, FindForm}));
  EXPECT_TRUE(MainForm->Visible());
  EXPECT_FALSE(GridForm->Visible());
  EXPECT_FALSE(MoreForm->Visible());
  EXPECT_FALSE(FindForm->Visible());

  TzvDBGrid* G = Grid();
  EXPECT_EQ(GridForm->Caption(), "VarnekGrid by Quendral");
  EXPECT_EQ(GridForm->Width(), 336);
  EXPECT_EQ(GridForm->Height(), 303);
  EXPECT_EQ(GridForm->Position(), poScreenCenter);
  EXPECT_EQ(GridForm->Font()->Name(), "MS Sans Serif");
  EXPECT_EQ(GridForm->Font()->Height(), -11);
  EXPECT_EQ(G->Align(), alClient);
  EXPECT_EQ(G->Bands()->Count(), 1);
  EXPECT_TRUE(G->DefaultLayout());
  EXPECT_EQ(G->HeaderPanelRowCount(), 1);
  EXPECT_EQ(G->KeyField(), "Pr_id");
  EXPECT_EQ(G->SummaryGroups()->Count(), 0);
  EXPECT_EQ(G->SummarySeparator(), ", ");
  EXPECT_EQ(G->DataSource(), MainForm->DS1);
  EXPECT_EQ(G->LookAndFeel(), lfFlat);
  EXPECT_EQ(G->Options(), (TzvDBGridOptions{egoColumnSizing, egoColumnMoving, egoEditing, egoTabThrough, egoCanDelete,
                                            egoConfirmDelete, egoCanNavigation, egoCancelOnExit, egoCanInsert,
                                            egoLoadAllRecords, egoAutoWidth, egoIndicator}));
  struct Column {
    const char* Name;
    const char* Class;
    const char* Caption;
    int Width;
    const char* Field;
  };
  const Column Columns[] = {{"colID", "TzvDBGridColumn", "ID", 32, "Pr_id"},
                            {"colParent", "TzvDBGridColumn", "Parent", 39, "Pr_parent"},
                            {"colName", "TzvDBGridColumn", "Name", 177, "Pr_name"},
                            {"colImage", "TzvDBGridImageColumn", "Image", 52, "Image"}};
  ASSERT_EQ(G->ColumnCount(), 4);
  for (int I = 0; I < 4; ++I) {
    auto* C = static_cast<TzvDBTreeListColumn*>(G->Columns(I));
    EXPECT_EQ(C->Name(), Columns[I].Name);
    EXPECT_EQ(C->ClassName(), Columns[I].Class);
    EXPECT_EQ(C->Caption(), Columns[I].Caption) << Columns[I].Name;
    EXPECT_EQ(C->Width(), Columns[I].Width) << Columns[I].Name;
    EXPECT_EQ(C->FieldName(), Columns[I].Field);
    EXPECT_EQ(C->BandIndex(), 0);
    EXPECT_EQ(C->RowIndex(), 0);
  }
  TzvDBGridImageColumn* Image = GridForm->colImage;
  EXPECT_EQ(Image->Alignment(), taLeftJustify);
  EXPECT_EQ(Image->MinWidth(), 16);
  EXPECT_EQ(Image->Images(), MainForm->ImageList);
  EXPECT_EQ(Image->ImageIndexes()->CommaText(), "0,1,2");
  EXPECT_EQ(Image->Values()->CommaText(), "0,1,2");
  EXPECT_EQ(Image->Descriptions()->CommaText(), "1,2,3");
  // Hidden, the grid holds no rows: it loads when its window shows.
  EXPECT_EQ(G->Count(), 0);
}

TEST_F(GridFormTest, TheGridButtonShowsAndClosesTheWindowFromEitherLink) {
  StartProgram();
  for (bool FromMenu : {false, true}) {
    SCOPED_TRACE(FromMenu ? "menu" : "toolbar");
    Press(MainForm->btnGrid, FromMenu);
    EXPECT_TRUE(MainForm->btnGrid->Down());
    ASSERT_TRUE(GridForm->Visible());
    EXPECT_EQ(Grid()->Count(), int(DataRecords().size()));
    // Auto width scales the stored widths to fill the client beside the indicator.
    TzvDBGrid* G = Grid();
    int Sum = 0;
    for (int I = 0; I < 4; ++I) Sum += G->GetColumnDisplayWidth(I);
    EXPECT_NEAR(Sum, G->ClientWidth() - G->GrIndicatorWidth(), 2);
    const double Scale = double(Sum) / (32 + 39 + 177 + 52);
    const int Stored[] = {32, 39, 177, 52};
    for (int I = 0; I < 4; ++I) EXPECT_NEAR(G->GetColumnDisplayWidth(I), Stored[I] * Scale, 2) << I;
    // The same grid button pressed again closes the window.
    Press(MainForm->btnGrid, !FromMenu);
    EXPECT_FALSE(GridForm->Visible());
    EXPECT_FALSE(MainForm->btnGrid->Down());
  }
  // The close box hides the windows and releases their buttons; a press shows them again at once.
  for (auto [Button, Form] : {std::pair<TzvBarButton*, TForm*>{MainForm->btnGrid, GridForm},
                              {MainForm->btnMore, MoreForm}, {MainForm->btnFind, FindForm}}) {
    SCOPED_TRACE(Form->Caption());
    Press(Button, false);
    ASSERT_TRUE(Form->Visible());
    Click(CloseBox(Form));
    EXPECT_FALSE(Form->Visible());
    EXPECT_FALSE(Button->Down());
    Press(Button, true);
    EXPECT_TRUE(Form->Visible());
    EXPECT_TRUE(Button->Down());
    Press(Button, true);
  }
}

TEST_F(GridFormTest, TheImageColumnShowsTheNodeImages) {
  ShowGrid();
  // Each row's image cell holds the main window's node image of its record.
  auto Shot = THeadless::Screenshot();
  std::map<int, std::vector<COLORREF>> Seen;
  int Rows = 0;
  for (auto& [Key, Record] : DataRecords()) {
    TRect R{};
    if (Row(Key)) Grid()->GetCellRect(Row(Key), 3, R);
    if (R.Top < 0 || R.Bottom > Grid()->ClientHeight()) continue;
    // The cell's pixels, the same for every row of one image.
    const TPoint P = Grid()->ClientToScreen({R.Left, R.Top});
    std::vector<COLORREF> Pixels;
    for (int Y = P.Y + 1; Y < P.Y + R.Height() - 1; ++Y)
      for (int X = P.X + 1; X < P.X + R.Width() - 1; ++X) Pixels.push_back(Shot->PixelColor(X, Y));
    const int Image = std::get<2>(Record);
    if (Seen.count(Image))
      EXPECT_EQ(Pixels, Seen[Image]) << Key;
    else
      Seen[Image] = Pixels;
    ++Rows;
  }
  EXPECT_GT(Rows, 10);
  ASSERT_EQ(Seen.size(), 3u);
  EXPECT_NE(Seen[0], Seen[1]);
  EXPECT_NE(Seen[1], Seen[2]);
  EXPECT_NE(Seen[0], Seen[2]);
  // The composed screen after the toolbar's grid button, kept for a look.
  const std::string File = ShotFile("grid5-window.png");
  EXPECT_TRUE(THeadless::SaveScreenshot(File)) << File;
}

TEST_F(GridFormTest, AClickOnARowSelectsItsNodeAndAClickOnANodeFocusesItsRow) {
  ShowGrid();
  Click(Cell(9, 2));
  EXPECT_EQ(CurrentId(), 9);
  ASSERT_NE(MainForm->DBTreeView->Selected(), nullptr);
  EXPECT_EQ(MainForm->DBTreeView->Selected(), Node(9));
  SelectNode(14);
  EXPECT_EQ(CurrentId(), 14);
  EXPECT_EQ(Grid()->FocusedNode(), Row(14));
}

TEST_F(GridFormTest, ANameTypedIntoTheGridRenamesTheNodeAndTheRecord) {
  ShowGrid();
  Click(Cell(10, 2));
  Key(VK_F2);
  ASSERT_EQ(Grid()->State(), tlsEditing);
  for (int I = 0; I < 20; ++I) THeadless::KeyPress(VK_BACK);
  THeadless::TypeText("Paper Prototype");
  Settle();
  // Moving to another row posts.
  Click(Cell(11, 2));
  EXPECT_EQ(std::get<1>(DataRecords()[10]), "Paper Prototype");
  EXPECT_EQ(Node(10)->Text(), "Paper Prototype");
}

TEST_F(GridFormTest, AnImagePickedInTheImageColumnWritesTheRecordAndTheNodeShowsIt) {
  ShowGrid();
  const int Id = 10;
  const int Before = std::get<2>(DataRecords()[Id]);
  const int Wanted = (Before + 1) % 3;
  Click(Cell(Id, 3));
  Key(VK_F2);
  Key(VK_DOWN, THeadless::Alt);
  auto* Editor = dynamic_cast<TzvInplaceDBTreeListImageEdit*>(Grid()->InplaceEditor());
  ASSERT_NE(Editor, nullptr);
  ASSERT_TRUE(Editor->Dropped());
  TzvPopupImageListBox* List = Editor->ImageListBox();
  const TRect R = List->ItemRect(Wanted);
  Click(List->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}));
  // Moving to another row posts.
  Click(Cell(11, 2));
  EXPECT_EQ(std::get<2>(DataRecords()[Id]), Wanted);
  EXPECT_EQ(Node(Id)->ImageIndex(), Wanted);
}

TEST_F(GridFormTest, AnInsertedRowTypedCellByCellAddsANodeUnderItsParent) {
  ShowGrid();
  Click(Cell(10, 0));
  Key(VK_INSERT);
  ASSERT_EQ(MainForm->T1->State(), dsInsert);
  TzvTreeListNode* New = Grid()->FocusedNode();
  auto TypeInto = [&](int Column, const std::string& Text) {
    TRect R{};
    Grid()->GetCellRect(New, Column, R);
    Click(Grid()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}));
    Key(VK_F2);
    THeadless::TypeText(Text);
    Settle();
  };
  TypeInto(0, "31");
  TypeInto(1, "9");
  TypeInto(2, "Store Listing");
  Key(VK_DOWN);
  ASSERT_NE(MainForm->T1->State(), dsInsert);
  ASSERT_EQ(DataRecords().count(31), 1u);
  EXPECT_EQ(DataRecords()[31], (TRecord{9, "Store Listing", std::get<2>(DataRecords()[31])}));
  ASSERT_NE(Node(31), nullptr);
  EXPECT_EQ(Node(31)->Parent(), Node(9));
}

TEST_F(GridFormTest, CtrlDeleteAnsweredOkRemovesTheRowAndTheNode) {
  ShowGrid();
  std::string Asked;
  SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
    Asked = Info.Text;
    return mrOk;
  });
  Click(Cell(12, 2));
  Key(VK_DELETE, THeadless::Ctrl);
  EXPECT_EQ(Asked, "Delete record?");
  EXPECT_EQ(DataRecords().count(12), 0u);
  EXPECT_EQ(Node(12), nullptr);
  EXPECT_EQ(Row(12), nullptr);
}

TEST_F(GridFormTest, ANameTypedIntoFindMovesTheGridsFocusedRow) {
  ShowGrid();
  Press(MainForm->btnFind, false);
  FindForm->SerachEdit->SetFocus();
  Pump();
  THeadless::TypeText("beta");
  Settle();
  EXPECT_EQ(CurrentId(), 11);
  EXPECT_EQ(Grid()->FocusedNode(), Row(11));
}

TEST_F(GridFormTest, AHiddenGridCatchesUpOnceWhenShownAgain) {
  ShowGrid();
  int Loads = 0;
  Grid()->OnClearNodeData = [&](TObject*) { ++Loads; };
  // Closed and shown again with the table unchanged: the rows are kept, nothing is read again.
  Press(MainForm->btnGrid, false);
  ASSERT_FALSE(GridForm->Visible());
  Press(MainForm->btnGrid, true);
  ASSERT_TRUE(GridForm->Visible());
  EXPECT_EQ(Loads, 0);
  EXPECT_EQ(Grid()->Count(), int(DataRecords().size()));
  // Moves and edits of the table while hidden cost the grid nothing: its rows stay as they were.
  Press(MainForm->btnGrid, false);
  SelectNode(20);
  Rename("Renamed unseen");
  ASSERT_EQ(std::get<1>(DataRecords()[20]), "Renamed unseen");
  EXPECT_EQ(Loads, 0);
  EXPECT_NE(Row(20)->Strings(2), "Renamed unseen");
  // Shown again, it reloads once before its first paint and shows what following every move would have.
  Press(MainForm->btnGrid, true);
  ASSERT_TRUE(GridForm->Visible());
  EXPECT_EQ(Loads, 1);
  EXPECT_EQ(Grid()->Count(), int(DataRecords().size()));
  EXPECT_EQ(Row(20)->Strings(2), "Renamed unseen");
  EXPECT_EQ(Grid()->FocusedNode(), Row(20));
}

// The grid window's grid is its only control and has no egoTabs: Tab goes to the form, which finds the grid
// itself again. The editor keeps the focus and its text; Left moves the caret, Down posts.
TEST_F(GridFormTest, ANameTypedIntoACellSurvivesTabThenLeftThenDown) {
  ShowGrid();
  ASSERT_FALSE(Grid()->Options().Contains(egoTabs));
  Click(Cell(10, 2));
  THeadless::TypeText("rev3");
  Settle();
  ASSERT_EQ(Grid()->State(), tlsEditing);
  Key(VK_TAB);
  TzvInplaceEdit* Editor = Grid()->InplaceEditor();
  ASSERT_NE(Editor, nullptr);
  EXPECT_EQ(Grid()->State(), tlsEditing);
  EXPECT_TRUE(IsWindowVisible(Editor->Handle()));
  EXPECT_EQ(GetFocus(), Editor->Handle()) << "typing reaches the editor shown over the cell";
  THeadless::TypeText("b");
  Settle();
  Key(VK_LEFT);
  Key(VK_DOWN);
  EXPECT_EQ(MainForm->T1->State(), dsBrowse);
  EXPECT_EQ(std::get<1>(DataRecords()[10]), "rev3b");
  EXPECT_EQ(Node(10)->Text(), "rev3b");
}

// The lookup editor leaves the record open in an edit; its drop-down tree then deletes that record's
// branch through the other table on the file. The grid drops the rows, its cursor lands on a record
// that is there, and nothing later is refused.
TEST_F(GridFormTest, ABranchDeletedUnderAnOpenEditLeavesTheGridOnWhatTheTableHolds) {
  ShowGrid();
  std::vector<std::string> Asked;
  SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
    Asked.push_back(Info.Text);
    return Info.Results.front();
  });
  Click(Cell(15, 2));
  ASSERT_EQ(CurrentId(), 15);
  Press(MainForm->btnMore, false);
  TzvDBLookupTreeView* Lookup = MoreForm->zvDBLookupTreeView;
  auto Drop = [&](const std::string& Text) {
    Lookup->SetFocus();
    Pump();
    Key(VK_F4);
    ASSERT_TRUE(Lookup->DroppedDown());
    Lookup->TreeView()->FullExpand();
    for (TTreeNode* N = Lookup->TreeView()->Items()->GetFirstNode(); N; N = N->GetNext())
      if (N->Text() == Text) Lookup->TreeView()->SetSelected(N);
    ASSERT_EQ(Lookup->TreeView()->Selected()->Text(), Text);
    Pump();
  };
  Drop("Payroll");
  Key(VK_RETURN);
  ASSERT_EQ(MainForm->T1->State(), dsEdit);
  Drop("Engineering");
  Key(VK_DELETE);
  ASSERT_EQ(Asked.size(), 1u);
  Key(VK_ESCAPE);
  const TRecords Held = DataRecords();
  ASSERT_EQ(Held.count(14) + Held.count(15) + Held.count(16) + Held.count(17), 0u);
  std::vector<int> Shown, Expected;
  for (TzvTreeListNode* N = Grid()->GetFirstNode(); N; N = N->GetNext())
    Shown.push_back(static_cast<TzvDBGridNode*>(N)->Key().AsInteger());
  for (auto& [K, R] : Held) Expected.push_back(K);
  EXPECT_EQ(Shown, Expected);
  EXPECT_EQ(MainForm->T1->State(), dsBrowse);
  ASSERT_NE(Grid()->FocusedNode(), nullptr);
  EXPECT_EQ(Held.count(CurrentId()), 1u) << CurrentId();
  EXPECT_EQ(Grid()->FocusedNode(), Row(CurrentId()));
  // The grid goes on as before; the first click brings its window to the front.
  Click(Cell(20, 2));
  Click(Cell(20, 2));
  Key(VK_DOWN);
  EXPECT_EQ(CurrentId(), 21);
  EXPECT_EQ(Grid()->FocusedNode(), Row(21));
  EXPECT_EQ(Asked.size(), 1u) << Asked.back();
}

// With the last row focused at the bottom, a header pressed and moved down into the rows is dragged
// sideways only: wheel notches arriving meanwhile (a touchpad's scroll still coasting) leave the rows.
TEST_F(GridFormTest, AHeaderDraggedIntoTheRowsLeavesThemWhereTheyWere) {
  ShowGrid();
  Key(VK_END, THeadless::Ctrl);
  TzvDBGrid* G = Grid();
  const int Top = G->TopVisibleIndex();
  const int Last = G->GetVisibleNodeCount() - 1;
  ASSERT_GT(Top, 0);
  ASSERT_EQ(G->FocusedVisibleIndex(), Last);
  TRect R{};
  G->GetCellRect(G->FocusedNode(), 2, R);
  TRect Rows{};
  G->GetRowsRect(Rows);
  const TPoint Header = G->ClientToScreen({(R.Left + R.Right) / 2, Rows.Top / 2});
  THeadless::MouseMove(Header.X, Header.Y);
  THeadless::MouseDown();
  for (int Dy = 3; Dy <= Rows.Top / 2 + 12; Dy += 3) THeadless::MouseMove(Header.X, Header.Y + Dy);
  for (int Notch = 0; Notch < 3; ++Notch) {
    THeadless::Wheel(WHEEL_DELTA);
    THeadless::Delay(100);
  }
  THeadless::RunFor(500);
  Pump();
  ASSERT_EQ(G->State(), tlsHeaderDragging);
  EXPECT_EQ(G->TopVisibleIndex(), Top);
  THeadless::MouseUp();
  Settle();
  EXPECT_EQ(G->TopVisibleIndex(), Top);
  EXPECT_EQ(G->FocusedVisibleIndex(), Last);
  // Idle again, the wheel scrolls as ever.
  THeadless::Wheel(WHEEL_DELTA);
  Settle();
  EXPECT_EQ(G->TopVisibleIndex(), Top - 1);
}

// A parent typed into the grid is written when a button's move takes the selection off the record: the
// tree then moves the node itself in the middle of the button's move. Each node keeps one item, the later
// move wins in the tree and the table, and the program goes down cleanly.
TEST_F(GridFormTest, AParentTypedIntoTheGridAndAMoveButtonLeaveOneItemPerNode) {
  struct TCase {
    const char* Name;
    TzvBarButton* TMainForm::*Button;
    int NewParent;  // 0: a root node
  };
  for (const TCase& C : {TCase{"up", &TMainForm::btnUp, 0}, TCase{"down", &TMainForm::btnDown, 18}}) {
    SCOPED_TRACE(C.Name);
    THeadless::Reset();
    MakeSampleTable(ExeFolder());
    ShowGrid();
    Click(Cell(14, 1));
    ASSERT_EQ(CurrentId(), 14);
    Key(VK_F2);
    ASSERT_EQ(Grid()->State(), tlsEditing);
    for (int I = 0; I < 4; ++I) THeadless::KeyPress(VK_BACK);
    THeadless::TypeText("1");
    Settle();
    ASSERT_EQ(MainForm->DBTreeView->Selected(), Node(14));
    Press(MainForm->*C.Button, false);
    TzvDBTreeView* Tree = MainForm->DBTreeView;
    EXPECT_EQ(int(TreeView_GetCount(Tree->Handle())), Tree->Items()->Count());
    for (int Key : {14, 15, 16, 17}) {
      ASSERT_NE(Node(Key), nullptr) << Key;
      const HTREEITEM Item = Node(Key)->ItemId();
      ASSERT_NE(Item, nullptr) << Key;
      EXPECT_EQ(Tree->Items()->GetNode(Item), Node(Key)) << Key;
    }
    for (int Key : {15, 16, 17}) EXPECT_EQ(Node(Key)->Parent(), Node(14)) << Key;
    EXPECT_EQ(Node(14)->Parent(), C.NewParent ? Node(C.NewParent) : nullptr);
    EXPECT_EQ(std::get<0>(DataRecords()[14]), C.NewParent ? C.NewParent : 14);
    FreshApplication();
  }
}
