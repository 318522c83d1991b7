// Dock sites: drop rows, whole-row bars, truncation from the right, far docks growing inward, the
// sunken border, stored rows, and open menus closing when a dock's thickness changes.

#include "ToolbarFixture.h"

TEST_F(ToolbarTest, ADockedBarMovesToAnotherDockAtOnceAndTurnsThere) {
  TzvBar* Bar = NewBar("Standard", dsTop, 4);
  TPoint O = Form->ClientToScreen({0, 0});
  Drag(GripPoint(Bar), {{O.X + 1, O.Y + 200}}, 1);
  EXPECT_EQ(Bar->DockingStyle(), dsLeft);
  TzvBarControl* C = Bar->BarControl();
  EXPECT_GT(C->Height(), C->Width());
  EXPECT_EQ(Dock(dsLeft)->Width(), C->Width());
  EXPECT_EQ(Dock(dsTop)->Height(), 0);
  EXPECT_EQ(Client->Left(), Dock(dsLeft)->Width());
}

TEST_F(ToolbarTest, DropRowsOverOneAndTwoRowDocks) {
  TzvBar* A = NewBar("A", dsTop, 2);
  TzvDockControl* D = Dock(dsTop);
  int T = D->RowThickness(0);
  int Z = Manager->Bars()->DockZoneSize();
  int Band = (Z - 5) / 2;
  auto At = [&](int Across) { return D->ClientToScreen({50, Across}); };
  struct Case {
    int Across;
    int Row;
    bool NewRow;
  } OneRow[] = {
      {-Z + 1, -1, false},            // far before the rows: part 0 of the zone before them
      {-Z + Band + 2, 0, true},       // the band before row 0: a new first row
      {-1, 0, false},                 // just above the dock: joins row 0
      {1, 0, false},                  // row 0's part 0
      {Band + 2, 1, true},            // row 0's band: a new row after it
      {T - 1, 1, false},              // row 0's part 2: the row after it
      {T + Band + 2, 1, true},        // past the rows, the band: new
      {T + Z + 5, 1, true},           // beyond every zone
  };
  for (const Case& C : OneRow) {
    bool NewRow = false;
    EXPECT_EQ(D->RowAtPos(At(C.Across), NewRow), C.Row) << C.Across;
    EXPECT_EQ(NewRow, C.NewRow) << C.Across;
  }
  // A second row: joining it, and a new row between the two through row 0's band.
  TzvBar* B = NewBar("B", dsTop, 2);
  B->SetVisible(false);
  B->SetDockedTop(T + Band + 2);
  B->SetVisible(true);
  THeadless::ProcessMessages();
  ASSERT_EQ(D->RowCount(), 2);
  EXPECT_EQ(D->RowIndexOf(B->BarControl()), 1);
  EXPECT_EQ(D->RowIndexOf(A->BarControl()), 0);
  bool NewRow = false;
  EXPECT_EQ(D->RowAtPos(At(T + D->RowThickness(1) - 1), NewRow), 2);
  EXPECT_FALSE(NewRow);
  EXPECT_EQ(D->RowAtPos(At(T + 1), NewRow), 1);
  EXPECT_FALSE(NewRow);
}
