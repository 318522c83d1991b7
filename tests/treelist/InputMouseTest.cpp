// The mouse on a tree list: sizing edges, pressed headers, row presses with Ctrl and Shift, and which
// events each kind of press fires.

#include "InputFixture.h"
#include "platform/win/Input.h"
#include "platform/win/Queue.h"

// Adds lookups of header geometry, taken from a fresh CalcDrawInfo each time they are called.
class InputMouseTest : public InputTest {
 protected:
  // The x of the first point left of the right edge of column 0's header that hits its edge.
  TPoint HeaderEdge(int Column = 0) {
    // For the header cell of Column, this scans x from 6 pixels left to 6 pixels right of its
    // right edge at the cell's middle height, and returns the first point whose hit test is
    // thtHeaderEdge. If none is found, the test fails and the origin is returned.
    TzvTreeListDrawInfo D = Areas();
    for (const auto& Cell : D.HeaderCells) {
      if (Cell.Column != Column) continue;
      int Y = (Cell.CellRect.Top + Cell.CellRect.Bottom) / 2;
      for (int X = Cell.CellRect.Right - 6; X <= Cell.CellRect.Right + 6; ++X)
        if (In->GetHitTestAt(X, Y) == thtHeaderEdge) return {X, Y};
    }
    ADD_FAILURE() << "no header edge";
    return {0, 0};
  }
  // Returns the center of Column's header cell. If no such cell exists it returns the origin and
  // does not fail the test.
  TPoint HeaderMiddle(int Column = 0) {
    TzvTreeListDrawInfo D = Areas();
    for (const auto& Cell : D.HeaderCells)
      if (Cell.Column == Column)
        return {(Cell.CellRect.Left + Cell.CellRect.Right) / 2, (Cell.CellRect.Top + Cell.CellRect.Bottom) / 2};
    return {0, 0};
  }
};

// Each case presses column 0's edge, drags 20 pixels right and 30 down, then ends the sizing one
// of five ways. Only a plain release leaves anything in Log and changes the width.
TEST_F(InputMouseTest, ColumnSizingAppliesOnReleaseAndCancels) {
  enum End { Release_, Escape, RightPress, CaptureLost, CancelMode };
  struct Case {
    const char* Name;
    End How;
    bool Applied;
  };
  const Case Cases[] = {
      {"released", Release_, true},
      {"escape", Escape, false},
      {"right press", RightPress, false},
      {"capture taken by another window", CaptureLost, false},
      {"cancel mode", CancelMode, false},
  };
  MakeInput();
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The columns are redeclared and Log is cleared each pass, so every case starts from a width
    // of 80 with nothing applied.
    In->Declare({{160}}, {{0, 0, 80}, {0, 0, 80}});
    In->Log.clear();
    Pump();
    // This screenshot is taken before the press so that the cancel cases can check the sizing line
    // was erased.
    auto Before = THeadless::Screenshot();
    TPoint E = HeaderEdge();
    Press(E.X, E.Y);
    EXPECT_EQ(In->State(), tlsColumnSizing);
    MoveTo(E.X + 20, E.Y + 30);
    // The sizing position follows only the mouse x. The 30-pixel drop does not move it.
    EXPECT_EQ(In->SizingPos(), E.X + 20);
    switch (C.How) {
      case Release_: Release(); break;
      case Escape:
        Key(VK_ESCAPE);
        Release();
        break;
      case RightPress:
        THeadless::MouseDown(VK_RBUTTON);
        THeadless::MouseUp(VK_RBUTTON);
        Pump();
        Release();
        break;
      case CaptureLost:
        // Another window taking the capture must end the sizing at once, while the button is still
        // held down.
        SetCapture(Other->Handle());
        Pump();
        EXPECT_EQ(In->State(), tlsNone);
        ReleaseCapture();
        Release();
        break;
      case CancelMode:
        // WM_CANCELMODE must also end the sizing before the release.
        SendMessage(In->Handle(), WM_CANCELMODE, 0, 0);
        Pump();
        EXPECT_EQ(In->State(), tlsNone);
        Release();
        break;
    }
    EXPECT_EQ(In->State(), tlsNone);
    EXPECT_EQ(!In->Log.empty(), C.Applied);
    // The new width runs from the left of the rows to the line, inclusive. For example, with rows
    // starting at x 0 and the line at 99, the width is 100.
    if (C.Applied) {
      // The line is the column's last pixel.
      EXPECT_EQ(In->DeclColumns[0].Width, E.X + 20 - Areas().RowsRect.Left + 1);
    } else {
      // No line is left behind: the screen is as it was before the press.
      Pump();
      auto After = THeadless::Screenshot();
      // The pixel is sampled at the line's x but on row 5, inside the rows, where an unerased
      // inverted line would still show.
      TPoint P = In->ClientToScreen({E.X + 20, CellPoint(5).Y});
      EXPECT_EQ(After->PixelColor(P.X, P.Y), Before->PixelColor(P.X, P.Y));
      EXPECT_EQ(In->DeclColumns[0].Width, 80);
    }
  }
  EXPECT_TRUE(Errors.empty());
}

TEST_F(InputMouseTest, TheSizingLineSurvivesARepaintAndGoesWithTheCancel) {
  MakeInput();
  In->Declare({{160}}, {{0, 0, 80}, {0, 0, 80}});
  Pump();
  TPoint E = HeaderEdge();
  // The line is 30 pixels right of the edge, and it is checked at row 2's height in the rows area.
  int LineX = E.X + 30, Y = CellPoint(2).Y;
  Capture();
  COLORREF Plain = Px(LineX, Y);
  Press(E.X, E.Y);
  // The mouse moves only sideways. The line is still drawn down through the rows.
  MoveTo(LineX, E.Y);
  Shot = THeadless::Screenshot();
  COLORREF Held = Px(LineX, Y);
  EXPECT_NE(Held, Plain);  // the inverted line
  EXPECT_EQ(Px(LineX + 1, Y), Plain);  // one pixel wide
  // A repaint the message loop runs (as a timer would ask for it) keeps the line.
  In->Invalidate();
  Pump();
  Shot = THeadless::Screenshot();
  EXPECT_EQ(Px(LineX, Y), Held);
  THeadless::SaveScreenshot("treelist_column_sizing_line.png");
  // Escape cancels the sizing, so the pixel must return to its plain color.
  Key(VK_ESCAPE);
  Release();
  Shot = THeadless::Screenshot();
  EXPECT_EQ(Px(LineX, Y), Plain);
}

// A double click on column 1's edge must only record BestFitColumn(1). No sizing state or applied
// width may be left behind.
TEST_F(InputMouseTest, ADoubleClickOnAnEdgeBestFitsWithoutSizing) {
  MakeInput();
  TPoint E = HeaderEdge(1);
  TPoint P = In->ClientToScreen(E);
  THeadless::DoubleClick(P.X, P.Y);
  Pump();
  EXPECT_EQ(In->Slots, std::vector<std::string>{"best fit 1"});
  EXPECT_EQ(In->State(), tlsNone);
  EXPECT_TRUE(In->Log.empty());
}

// From the middle of header 1, a 5-pixel move starts nothing and a 6-pixel move records
// StartHeaderDragging(1).
TEST_F(InputMouseTest, APressedHeaderStartsItsDragAfterSixPixels) {
  MakeInput();
  for (int Distance : {5, 6}) {
    SCOPED_TRACE(Distance);
    In->Slots.clear();
    TPoint H = HeaderMiddle(1);
    Press(H.X, H.Y);
    EXPECT_EQ(In->State(), tlsHeaderPressed);
    EXPECT_TRUE(In->FHeaderPressedLook);
    MoveTo(H.X + Distance, H.Y);
    EXPECT_EQ(In->Slots.empty(), Distance == 5);
    if (Distance == 6) {
      EXPECT_EQ(In->Slots.front(), "start header 1");
    }
    // Off the header the pressed look goes; back over it, it returns.
    MoveTo(H.X, H.Y + 60);
    EXPECT_FALSE(In->FHeaderPressedLook);
    MoveTo(H.X, H.Y);
    EXPECT_TRUE(In->FHeaderPressedLook);
    // Escape then release ends the press without a click, so the next distance starts from
    // tlsNone.
    Key(VK_ESCAPE);
    Release();
    EXPECT_EQ(In->State(), tlsNone);
  }
}

// With tlxMultiSort on, DoHeaderClick records SortCtrl and SortShift as they stand during the
// click. After the click, both flags must read false again.
TEST_F(InputMouseTest, HeaderClicksCarryCtrlAndShiftAndClearThem) {
  MakeInput();
  In->SetTLOptionsEx(In->TLOptionsEx() | tlxMultiSort);
  struct Case {
    UINT Modifiers;
    const char* Slot;
  };
  for (const Case& C : {Case{0, "header 0"}, Case{Ctrl, "header 0 ctrl"}, Case{Shift, "header 0 shift"}}) {
    SCOPED_TRACE(C.Slot);
    In->Slots.clear();
    TPoint H = HeaderMiddle(0);
    ClickAt(H.X, H.Y, C.Modifiers);
    EXPECT_EQ(In->Slots, std::vector<std::string>{C.Slot});
    EXPECT_FALSE(In->SortCtrl() || In->SortShift());
  }
  // A raising click handler leaves the flags cleared too; the application shows its exception.
  In->OnHeaderClicked = [](int) { throw EListError("sort failed"); };
  TPoint H = HeaderMiddle(0);
  ClickAt(H.X, H.Y, Ctrl | Shift);
  EXPECT_FALSE(In->SortCtrl() || In->SortShift());
  EXPECT_EQ(Errors, std::vector<std::string>{"sort failed"});
  EXPECT_EQ(In->State(), tlsNone);
  // Released away from the header, nothing is clicked (the move started the header's drag).
  In->Slots.clear();
  // Pressing the header, moving 60 pixels down and releasing records only the drag start. No
  // header click is recorded.
  Press(H.X, H.Y);
  MoveTo(H.X, H.Y + 60);
  Release();
  EXPECT_EQ(In->Slots, std::vector<std::string>{"start header 0"});
}

// Each step clicks one row and checks the selection and focus that result. Plain sets r2. Ctrl
// adds r4 and anchors there. Shift spans r4..r6 and drops r2. Ctrl+Shift extends from the focused
// r6 to r8 and keeps the rest. Ctrl adds r2. A plain click on the selected r5 leaves r5 alone.
TEST_F(InputMouseTest, CtrlAndShiftPressesBuildTheSelection) {
  MakeInput(12, {80, 80}, 250, 260);
  struct Step {
    int Row;
    UINT Modifiers;
    const char* Selection;
  };
  const Step Steps[] = {
      {2, 0, "r2"},
      {4, Ctrl, "r2 r4"},
      {6, Shift, "r4 r5 r6"},          // from the anchor, the rest cleared
      {8, Ctrl | Shift, "r4 r5 r6 r7 r8"},  // from the node focused before, nothing cleared
      {2, Ctrl, "r2 r4 r5 r6 r7 r8"},
      {5, 0, "r5"},  // a press on a selected node reduces the selection on release
  };
  for (const Step& S : Steps) {
    SCOPED_TRACE(S.Row);
    TPoint P = CellPoint(S.Row);
    ClickAt(P.X, P.Y, S.Modifiers);
    EXPECT_EQ(Selected(), S.Selection);
    // Every kind of press, with or without modifiers, moves the focus to the clicked row.
    EXPECT_EQ(In->FocusedVisibleIndex(), S.Row);
  }
  // The final plain click made r5 the anchor.
  EXPECT_EQ(In->SelectionAnchor(), Named("r5"));
}

// Shift builds r3..r5. A press on the already selected r3 keeps all three selected while held in
// tlsRowPressed, and the selection shrinks to r3 only on release.
TEST_F(InputMouseTest, ThePressedLookOfAReducedSelectionHoldsUntilRelease) {
  MakeInput();
  TPoint A = CellPoint(3), B = CellPoint(5);
  ClickAt(A.X, A.Y);
  ClickAt(B.X, B.Y, Shift);
  ASSERT_EQ(Selected(), "r3 r4 r5");
  Press(A.X, A.Y);
  EXPECT_EQ(Selected(), "r3 r4 r5");
  EXPECT_EQ(In->State(), tlsRowPressed);
  Release();
  EXPECT_EQ(Selected(), "r3");
  EXPECT_EQ(In->State(), tlsNone);
}

// The counters for OnMouseDown, OnClick and OnDblClick are reset per case. A Ctrl row click fires
// a click but no mouse down. A header press fires only a mouse down. An edge press fires nothing.
// A double click on r1 fires all three once. A click at x 220, right of the two 80-pixel columns,
// fires only a mouse down.
TEST_F(InputMouseTest, EventsFiredPerKindOfPress) {
  MakeInput();
  int Downs = 0, Clicks = 0, Doubles = 0;
  In->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++Downs; };
  In->OnClick = [&](TObject*) { ++Clicks; };
  In->OnDblClick = [&](TObject*) { ++Doubles; };
  auto Count = [&] { return std::to_string(Downs) + " " + std::to_string(Clicks) + " " + std::to_string(Doubles); };
  struct Case {
    const char* Name;
    std::function<void()> Act;
    const char* Events;  // mouse downs, clicks, double clicks
  };
  const Case Cases[] = {
      {"row", [&] { TPoint P = CellPoint(3); ClickAt(P.X, P.Y); }, "1 1 0"},
      {"ctrl row", [&] { TPoint P = CellPoint(4); ClickAt(P.X, P.Y, Ctrl); }, "0 1 0"},
      {"header", [&] { TPoint P = HeaderMiddle(1); ClickAt(P.X, P.Y); }, "1 0 0"},
      {"header edge", [&] { TPoint P = HeaderEdge(0); ClickAt(P.X, P.Y); }, "0 0 0"},
      {"double click on a row", [&] {
         // This double click lands on r1 and toggles its expansion, which is checked after the
         // loop.
         TPoint P = In->ClientToScreen(CellPoint(1));
         THeadless::DoubleClick(P.X, P.Y);
         Pump();
       }, "1 1 1"},
      {"right of the columns", [&] { ClickAt(220, CellPoint(3).Y); }, "1 0 0"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Downs = Clicks = Doubles = 0;
    C.Act();
    EXPECT_EQ(Count(), C.Events);
  }
  // The double click toggled r1's expansion.
  EXPECT_TRUE(Named("r1")->Expanded());
}

// Other holds the focus and takes it back in OnExit, so the press on r4 cannot focus the tree
// list. The press must then leave no capture, fire no OnMouseDown, stay in tlsNone and not focus
// r4.
TEST_F(InputMouseTest, AFocusRefusedByTheOtherControlEndsThePressSilently) {
  MakeInput();
  int Downs = 0;
  In->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++Downs; };
  Other->SetFocus();
  Pump();
  Other->OnExit = [this](TObject*) { Other->SetFocus(); };
  TPoint P = CellPoint(4);
  Press(P.X, P.Y);
  EXPECT_FALSE(In->IsFocusInside());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Downs, 0);
  EXPECT_EQ(In->State(), tlsNone);
  EXPECT_NE(FocusedName(), "r4");
  // The scripted button is still down and is let go here.
  Release();
}

namespace {

// This designer counts its Modified calls and ignores component selection.
class TRecordingDesigner : public TFormDesigner {
 public:
  int Changes = 0;
  void Modified() override { ++Changes; }
  void SelectComponent(TPersistent*) override {}
};

}  // namespace

// In design mode, CM_DESIGNHITTEST on a cell returns 0 when idle but 1 while sizing, and the
// cursor stays crHSplit over the cells. The designer's Modified runs once on release, not during
// the move.
TEST_F(InputMouseTest, SizingWhileDesigningHoldsTheMouseAndTellsTheDesignerOnce) {
  MakeInput();
  TRecordingDesigner Designer;
  Form->SetDesigner(&Designer);
  Form->SetDesigning(true);
  In->SetDesigning(true);
  TPoint E = HeaderEdge(0);
  TPoint Cell = CellPoint(4, 1);
  EXPECT_EQ(In->Perform(CM_DESIGNHITTEST, 0, MAKELPARAM(Cell.X, Cell.Y)), 0);
  Press(E.X, E.Y);
  ASSERT_EQ(In->State(), tlsColumnSizing);
  // While sizing, every point belongs to the control, and the cursor stays the sizing one over the cells.
  MoveTo(Cell.X, Cell.Y);
  EXPECT_EQ(In->Perform(CM_DESIGNHITTEST, 0, MAKELPARAM(Cell.X, Cell.Y)), 1);
  EXPECT_EQ(GetCursor(), ::Screen->Cursors(crHSplit));
  EXPECT_EQ(Designer.Changes, 0);
  Release();
  EXPECT_EQ(In->State(), tlsNone);
  EXPECT_EQ(Designer.Changes, 1);
  // Design mode is turned off and the designer, a local, is detached before it goes out of scope.
  Form->SetDesigning(false);
  In->SetDesigning(false);
  Form->SetDesigner(nullptr);
}

// Each pass presses 2 pixels above row 2's bottom in column 1, which must hit the row edge, then
// drags 12 pixels down. The release raises the default row height only if the pressed node still
// exists.
TEST_F(InputMouseTest, RowSizingAppliesOnReleaseUnlessThePressedNodeWentAway) {
  MakeInput();
  In->SetTLOptionsEx(In->TLOptionsEx() | tlxRowSizing);
  for (bool Deleted : {false, true}) {
    SCOPED_TRACE(Deleted);
    // The default is set to the row height in force before each pass, so the second pass compares
    // against the height the first pass left.
    In->SetDefaultRowHeight(In->RowHeight());
    int Before = In->DefaultRowHeight();
    TRect Row;
    In->GetNodeRect(In->GetVisibleNode(2), Row);
    int X = CellPoint(2, 1).X, Y = Row.Bottom - 2;
    ASSERT_EQ(In->GetHitTestAt(X, Y), thtRowEdge);
    Press(X, Y);
    ASSERT_EQ(In->State(), tlsRowSizing);
    EXPECT_EQ(GetCursor(), ::Screen->Cursors(crVSplit));
    MoveTo(X, Y + 12);
    // The pressed node is freed while the button is still held.
    if (Deleted) In->PressedNode()->Free();
    Release();
    EXPECT_EQ(In->State(), tlsNone);
    EXPECT_EQ(In->DefaultRowHeight() > Before, !Deleted);
  }
}

// The indicator is shown and header button clicking is on. A click in the middle of the corner
// rect records DoHeaderButtonClick. A press that moves away clears FHeaderButtonDown, and its
// release records nothing.
TEST_F(InputMouseTest, TheHeaderCornerButtonClicksOnlyWhenReleasedOverIt) {
  MakeInput();
  In->SetShowIndicator(true);
  In->SetTLOptionsEx(In->TLOptionsEx() | tlxHeaderButtonClicking);
  Pump();
  TRect Corner = Areas().HeaderIndicatorRect;
  TPoint C{(Corner.Left + Corner.Right) / 2, (Corner.Top + Corner.Bottom) / 2};
  ClickAt(C.X, C.Y);
  EXPECT_EQ(In->Slots, std::vector<std::string>{"header button"});
  In->Slots.clear();
  Press(C.X, C.Y);
  EXPECT_TRUE(In->FHeaderButtonDown);
  MoveTo(C.X + 100, C.Y + 60);
  EXPECT_FALSE(In->FHeaderButtonDown);
  Release();
  EXPECT_TRUE(In->Slots.empty());
  EXPECT_EQ(In->State(), tlsNone);
}

// Column moving is turned off before the press, so moving the mouse cannot start a header drag.
// The cell's pixel fold then follows the pressed look: it differs while pressed, returns to raised
// 80 pixels below, is pressed again 2 pixels right of the start, and is raised after release.
TEST_F(InputMouseTest, ThePressedHeaderLookFollowsTheHeldMouseOnScreen) {
  MakeInput();
  TPoint H = HeaderMiddle(1);
  TzvTreeListDrawInfo D = Areas();
  TRect Cell{};
  for (const auto& C : D.HeaderCells)
    if (C.Column == 1) Cell = C.CellRect;
  // The header cell's pixels, folded into one number.
  auto Corner = [&] {
    Shot = THeadless::Screenshot();
    // Every pixel of the cell feeds Sum * 31 + pixel, and the unsigned arithmetic wraps modulo
    // 2^64.
    unsigned long long Sum = 0;
    for (int X = Cell.Left; X < Cell.Right; ++X)
      for (int Y = Cell.Top; Y < Cell.Bottom; ++Y) Sum = Sum * 31 + Px(X, Y);
    return Sum;
  };
  auto Raised = Corner();
  In->SetTLOptions(In->TLOptions() & ~tloColumnMoving);
  Press(H.X, H.Y);
  auto Pressed = Corner();
  EXPECT_NE(Pressed, Raised);
  MoveTo(H.X, H.Y + 80);
  EXPECT_EQ(Corner(), Raised);
  MoveTo(H.X + 2, H.Y);
  EXPECT_EQ(Corner(), Pressed);
  Release();
  EXPECT_EQ(Corner(), Raised);
}

// Two bands 80 pixels wide, each holding one column. The band edge is searched within 6 pixels of
// the first band's right edge at its middle height, then dragged 30 pixels right. The pixels at
// X+30 and X+31 change and X+32 does not, so the line is two pixels wide.
TEST_F(InputMouseTest, BandSizingDrawsATwoPixelLineAndAppliesOnRelease) {
  MakeInput();
  In->SetShowBands(true);
  In->SetTLOptionsEx(In->TLOptionsEx() | tlxBandSizing);
  In->Declare({{80}, {80}}, {{0, 0, 80}, {1, 0, 80}});
  Pump();
  TzvTreeListDrawInfo D = Areas();
  ASSERT_FALSE(D.Bands.empty());
  const TRect& Band = D.Bands.front().BandRect;
  int Y = (Band.Top + Band.Bottom) / 2, X = -1;
  for (int P = Band.Right - 6; P <= Band.Right + 6 && X < 0; ++P)
    if (In->GetHitTestAt(P, Y) == thtBandEdge) X = P;
  ASSERT_GE(X, 0);
  int RowY = CellPoint(3).Y;
  Capture();
  COLORREF Plain = Px(X + 30, RowY);
  Press(X, Y);
  ASSERT_EQ(In->State(), tlsBandSizing);
  EXPECT_EQ(GetCursor(), ::Screen->Cursors(crHSplit));
  MoveTo(X + 30, Y);
  Shot = THeadless::Screenshot();
  EXPECT_NE(Px(X + 30, RowY), Plain);
  EXPECT_NE(Px(X + 31, RowY), Plain);
  EXPECT_EQ(Px(X + 32, RowY), Plain);
  Release();
  EXPECT_EQ(In->State(), tlsNone);
  // The band's columns share its new width.
  ASSERT_FALSE(In->Log.empty());
  EXPECT_GT(In->DeclColumns[0].Width, 80);
  EXPECT_EQ(In->DeclColumns[1].Width, 80);
}

// The panel's bottom edge is searched from 5 above to 3 below. Dragging one header row plus 3
// pixels down snaps the position to two whole rows: with rows 20 pixels high and the panel top at
// 0, it gives 40. The release logs "header rows 2".
TEST_F(InputMouseTest, HeaderPanelSizingSnapsToWholeRows) {
  MakeInput();
  In->SetTLOptionsEx(In->TLOptionsEx() | tlxHeaderPanelSizing);
  Pump();
  TRect Panel = Areas().HeaderPanelRect;
  int X = 40, Y = -1;
  for (int P = Panel.Bottom - 5; P <= Panel.Bottom + 3 && Y < 0; ++P)
    if (In->GetHitTestAt(X, P) == thtHeaderPanelEdge) Y = P;
  ASSERT_GE(Y, 0);
  Press(X, Y);
  ASSERT_EQ(In->State(), tlsHeaderPanelSizing);
  EXPECT_EQ(GetCursor(), ::Screen->Cursors(crVSplit));
  MoveTo(X, Y + In->HeaderRowHeight() + 3);
  EXPECT_EQ(In->SizingPos(), Panel.Top + 2 * In->HeaderRowHeight());
  Release();
  EXPECT_EQ(In->Log, std::vector<std::string>{"header rows 2"});
  EXPECT_EQ(In->State(), tlsNone);
}

// With row select, multi select and mouse scroll, the list is scrolled so r2 is the top row.
// Visible indexes are unchanged by scrolling, so A is r4 and B is r6. Moving onto B focuses and
// selects r6 alone, and moving above the rows focuses the top row, r2.
TEST_F(InputMouseTest, AHeldRowPressFollowsTheMouseWithMouseScroll) {
  MakeInput();
  In->SetTLOptions(tloRowSelect | tloMultiSelect);
  In->SetTLOptionsEx(In->TLOptionsEx() | tlxMouseScroll);
  In->SetTopVisibleIndex(2);
  Pump();
  TPoint A = CellPoint(4), B = CellPoint(6);
  Press(A.X, A.Y);
  EXPECT_EQ(In->State(), tlsRowPressed);
  MoveTo(B.X, B.Y);
  EXPECT_EQ(FocusedName(), "r6");
  EXPECT_EQ(Selected(), "r6");
  // Above the rows the focus goes to the top row.
  MoveTo(A.X, Areas().RowsRect.Top - 3);
  EXPECT_EQ(FocusedName(), "r2");
  Release();
  EXPECT_EQ(In->State(), tlsNone);
}
