// The tree list engine: column orders, vertical and horizontal positions, and the editing entry points.

#include "TreeListFixture.h"

#include "platform/win/Headless.h"

TEST_F(TreeListTest, FocusOrderWalksHeaderRowsAcrossBands) {
  auto* Tree = NewTree();
  // Declared out of focus order: (band, row) = (1, 1), (0, 0), (1, 0), (0, 1), and one hidden.
  Tree->Bands.assign(2, {100});
  // Each entry gives band, header row, width and visibility; the fifth column is hidden.
  Tree->Columns = {{1, 1, 50, true}, {0, 0, 50, true}, {1, 0, 50, true}, {0, 1, 50, true}, {0, 0, 50, false}};
  EXPECT_EQ(Tree->GetVisibleColumnCount(), 4);
  // Focus order walks header row 0 across bands and then header row 1: column 1 at (0, 0), column
  // 2 at (1, 0), column 3 at (0, 1), column 0 at (1, 1).
  const int Order[] = {1, 2, 3, 0};
  for (int V = 0; V < 4; ++V) {
    EXPECT_EQ(Tree->GetAbsoluteColumnIndex(V), Order[V]) << V;
    EXPECT_EQ(Tree->GetVisibleColumnIndex(Order[V]), V) << V;
  }
  // Indexes outside 0 to 3 in focus order map to -1.
  EXPECT_EQ(Tree->GetAbsoluteColumnIndex(4), -1);
  EXPECT_EQ(Tree->GetAbsoluteColumnIndex(-1), -1);
  EXPECT_EQ(Tree->GetVisibleColumnIndex(4), 0);  // hidden: not in focus order
}

TEST_F(TreeListTest, SetTopVisibleIndexClampsWithMixedRowHeights) {
  auto* Tree = NewTree(250, 150);
  Tree->SetColumns(1);
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() | tlxRowAutoHeight);
  Tree->BeginUpdate();
  // Every third row has three lines, so row heights differ.
  for (int I = 0; I < 30; ++I) Tree->Add()->SetStrings(0, I % 3 == 0 ? "x\ny\nz" : "x");
  Tree->EndUpdate();
  TRect Rows;
  Tree->GetRowsRect(Rows);
  auto HeightFrom = [&](int First) {
    int Sum = 0;
    for (int I = First; I < Tree->GetVisibleNodeCount(); ++I) Sum += Tree->CalcRowHeight(Tree->GetVisibleNode(I));
    return Sum;
  };
  // Content taller than the rows area is needed for the top index to clamp.
  ASSERT_GT(HeightFrom(0), Rows.Height());
  int Changes = 0;
  Tree->OnChangeTopVisibleNode = [&](TObject*) { ++Changes; };
  // 1000 is clamped to the lowest top where the last row is still fully shown.
  Tree->SetTopVisibleIndex(1000);
  int Top = Tree->TopVisibleIndex();
  EXPECT_LE(HeightFrom(Top), Rows.Height());  // the last row is fully shown
  EXPECT_GT(HeightFrom(Top - 1), Rows.Height());  // and the last page is full
  EXPECT_EQ(Top, Tree->GetTopIndexForLastRow(29));
  // The clamped move raises OnChangeTopVisibleNode once, and a request that leaves the top as it
  // is raises nothing.
  EXPECT_EQ(Changes, 1);
  Tree->SetTopVisibleIndex(Top + 1);  // already at the end
  EXPECT_EQ(Tree->TopVisibleIndex(), Top);
  EXPECT_EQ(Changes, 1);
  Tree->SetTopVisibleIndex(-3);
  EXPECT_EQ(Tree->TopVisibleIndex(), 0);
  Tree->SetTopVisibleIndex(4);
  EXPECT_EQ(Tree->TopVisibleIndex(), 4);
  // The first argument is the move in rows and the second its limit. From top 4, -2 gives minus
  // the heights of rows 4 and 5, the rows leaving at the top, while +1 gives the height of row 3,
  // the row coming in above.
  EXPECT_EQ(Tree->GetScrollDistance(-2, 2), -(Tree->CalcRowHeight(Tree->GetVisibleNode(4)) +
                                             Tree->CalcRowHeight(Tree->GetVisibleNode(5))));
  EXPECT_EQ(Tree->GetScrollDistance(1, 5), Tree->CalcRowHeight(Tree->GetVisibleNode(3)));
  // Past the limit nothing is walked: the move repaints instead.
  EXPECT_EQ(Tree->GetScrollDistance(-3, 2), std::nullopt);
  // Moves whose size is above the limit, 3 against 2 or 4 against 3, give nullopt.
  EXPECT_EQ(Tree->GetScrollDistance(4, 3), std::nullopt);
  int Min = -1, Max = -1, Pos = -1, Page = -1;
  UINT Mask = 0;
  // The range runs from the first to the last visible index, here 0 to 29, and the position is the
  // top index.
  Tree->GetVertScrollInfo(Min, Max, Pos, Page, Mask);
  EXPECT_EQ(Min, 0);
  EXPECT_EQ(Max, 29);
  EXPECT_EQ(Pos, 4);
  EXPECT_EQ(Page, Tree->PageRowCount());
  Tree->Owner()->Free();
}

TEST_F(TreeListTest, SetTopVisibleIndexNeedsTwoRows) {
  auto* Tree = NewTree();
  Tree->Add();
  Tree->SetTopVisibleIndex(0);
  // With one row only index 0 is allowed, so 1 leaves the top at 0.
  Tree->SetTopVisibleIndex(1);
  EXPECT_EQ(Tree->TopVisibleIndex(), 0);
  // The only root is both the first and the last node.
  EXPECT_TRUE(Tree->IsFirstNode(Tree->Items(0)));
  EXPECT_TRUE(Tree->IsLastNode(Tree->Items(0)));
}

TEST_F(TreeListTest, HorizontalPositionClampsAndFollowsColumns) {
  auto* Tree = NewTree(250, 150);
  Tree->SetColumns(5, 100);
  Tree->SetTLOptions(Tree->TLOptions() & ~tloRowSelect);
  int Area = Tree->GetScrollableAreaWidth();
  // Without a fixed band the whole client width scrolls, while the bands measure 5 × 100 = 500.
  EXPECT_EQ(Area, Tree->ClientWidth());
  EXPECT_EQ(Tree->GetScrollableBandsWidth(), 500);
  int Changes = 0;
  Tree->OnChangeLeftCoord = [&](TObject*) { ++Changes; };
  struct Case {
    int Value, Reads;
  };
  // 10000 is clamped to 500 - Area and -5 to 0, while 30 is kept; each call changes the value, so
  // three events fire.
  for (const Case& C : {Case{10000, 500 - Area}, Case{-5, 0}, Case{30, 30}}) {
    Tree->SetLeftCoord(C.Value);
    EXPECT_EQ(Tree->LeftCoord(), C.Reads) << C.Value;
  }
  EXPECT_EQ(Changes, 3);
  // Column 4 ends at 500, so showing it scrolls to the clamp, 500 - Area.
  Tree->MakeColumnVisible(4);
  EXPECT_EQ(Tree->LeftCoord(), 500 - Area);
  // Column 1 begins at 100, left of the current position, so the view moves back to its left edge.
  Tree->MakeColumnVisible(1);
  EXPECT_EQ(Tree->LeftCoord(), 100);
  Tree->MakeColumnVisible(0);
  EXPECT_EQ(Tree->LeftCoord(), 0);
  Tree->MakeBandVisible(0);  // a single band never scrolls
  EXPECT_EQ(Tree->LeftCoord(), 0);
  // Two bands: the second scrolls into view.
  Tree->Bands = {{200}, {300}};
  Tree->Columns = {{0, 0, 200, true}, {1, 0, 300, true}};
  Tree->MakeBandVisible(1);
  // Band 1 begins at 200, and that value is held to the clamp of 500 - Area.
  EXPECT_EQ(Tree->LeftCoord(), std::min(200, 500 - Area));
  Tree->Owner()->Free();
}

TEST_F(TreeListTest, FixedBandsDoNotScroll) {
  class TFixedTree : public TTestTreeList {
    using TTestTreeList::TTestTreeList;
   public:
    // Band 0 becomes the left fixed band, so its 80 pixels leave both the scrolled width and the
    // scrollable area.
    int GetLeftFixedBandIndex() override { return 0; }
  };
  auto* Tree = NewTreeOf<TFixedTree>();
  Tree->Bands = {{80}, {300}, {300}};
  Tree->Columns = {{0, 0, 80, true}, {1, 0, 300, true}, {2, 0, 300, true}};
  EXPECT_EQ(Tree->GetScrollableBandsWidth(), 600);
  EXPECT_EQ(Tree->GetScrollableAreaWidth(), Tree->ClientWidth() - 80);
  EXPECT_EQ(Tree->GetBandOffset(0), 0);
  // Offsets are measured within the scrollable bands: band 1 is at 0, so band 2 is at 300.
  EXPECT_EQ(Tree->GetBandOffset(2), 300);
  Tree->MakeBandVisible(0);
  Tree->MakeColumnVisible(0);
  EXPECT_EQ(Tree->LeftCoord(), 0);
  Tree->MakeColumnVisible(2);
  EXPECT_EQ(Tree->LeftCoord(), 300);  // its left edge first, as it is wider than the area
}

TEST_F(TreeListTest, ShowEditorOpensWhereEditingIsAllowed) {
  struct Case {
    const char* Name;
    bool RowSelect;
    int Columns;
    bool Veto;
    TzvTreeListState State;
  };
  const Case Cases[] = {
      {"cells", false, 2, false, tlsEditing},
      {"row select", true, 2, false, tlsNone},
      {"no columns", false, 0, false, tlsNone},
      {"vetoed", false, 2, true, tlsNone},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto* Tree = NewTree();
    Tree->SetColumns(C.Columns);
    Fill(Tree, {"a", "b"});
    Tree->SetTLOptions(C.RowSelect ? Tree->TLOptions() | tloRowSelect : Tree->TLOptions() & ~tloRowSelect);
    int Asked = 0;
    Tree->OnEditing = [&](TObject*, TzvTreeListNode* Node, bool& Allow) {
      ++Asked;
      EXPECT_EQ(Node, Tree->FocusedNode());
      Allow = !C.Veto;
    };
    // ShowEditor calls OnEditing once in cell mode, even with no columns, and never with row
    // select; the state becomes editing only when OnEditing allows it and there are columns.
    Tree->ShowEditor();
    EXPECT_EQ(Tree->State(), C.State);
    EXPECT_EQ(Asked, C.RowSelect ? 0 : 1);
    // An editor is made and shown only where editing starts.
    EXPECT_EQ(Tree->InplaceEditor() != nullptr, C.State == tlsEditing);
    // After HideEditor any editor made stays hidden, and the state goes back to none.
    Tree->HideEditor();
    if (auto* Editor = Tree->InplaceEditor()) {
      EXPECT_FALSE(Editor->Shown());
    }
    EXPECT_EQ(Tree->State(), tlsNone);
    Tree->Owner()->Free();
  }
}

TEST_F(TreeListTest, BeginUpdateDuringARowPressKeepsThePressPending) {
  auto* Tree = NewTree();
  Fill(Tree, {"a"});
  // The state is set directly to simulate a press in progress.
  Tree->SetState(tlsRowPressed);
  Tree->BeginUpdate();
  EXPECT_EQ(Tree->State(), tlsNone);
  // BeginUpdate clears the pressed state but keeps the press as pending.
  EXPECT_TRUE(Tree->PressPending());
  Tree->EndUpdate();
  // Editing ends with every bracket.
  Tree->SetTLOptions(Tree->TLOptions() & ~tloRowSelect);
  Tree->SetColumns(1);
  Tree->ShowEditor();
  ASSERT_EQ(Tree->State(), tlsEditing);
  Tree->BeginUpdate();
  // Opening an update bracket also ends an edit in progress.
  EXPECT_EQ(Tree->State(), tlsNone);
  Tree->EndUpdate();
}

TEST_F(TreeListTest, AutomaticDragModeLeavesThePressToTheEngine) {
  auto* Tree = NewTree();
  Fill(Tree, {"a", "b", "c"});
  Tree->SetDragMode(dmAutomatic);
  int Downs = 0;
  Tree->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++Downs; };
  TPoint At = Tree->ClientToScreen({40, 40});
  THeadless::MouseMove(At.X, At.Y);
  THeadless::MouseDown();
  Pump();
  EXPECT_EQ(Downs, 1);
  // The OnMouseDown handler runs once, and the control's left-button-down state is still set after
  // the press.
  EXPECT_TRUE(Tree->ControlState().Contains(csLButtonDown));
  THeadless::MouseMove(At.X + 30, At.Y + 30);  // far past the class library's drag threshold
  Pump();
  // Moving 30 pixels with the button held does not start a drag.
  EXPECT_FALSE(Tree->Dragging());
  // The button is released before the form is freed, so the press ends inside the test.
  THeadless::MouseUp();
  Pump();
  Tree->Owner()->Free();
}
