// Dragging bands and column headers with the mouse: where they land, the arrows on the screen, the
// cursor, the events, the cancels and the sideways auto-scroll near an edge.

#include <cstring>

#include "ControlFixture.h"
#include "platform/gdi/Surface.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Timers.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "support/FreshApplication.h"

namespace {

class TreeListDragTest : public TreeListControlTest {
 protected:
  void SetUp() override {
    TreeListControlTest::SetUp();
    AddBands(3);
    for (int B = 0; B < 3; ++B) Grid->Bands()->Items(B)->SetWidth(110);
    Grid->SetHeaderPanelRowCount(2);
    AddColumn("a", 0);
    AddColumn("b", 0);
    AddColumn("c", 1, 0);
    AddColumn("d", 1, 1);
    AddColumn("e", 2);
    Grid->SetShowBands(true);
    Grid->SetTLOptions(Grid->TLOptions() | tloColumnMoving);
    Grid->SetTLOptionsEx(Grid->TLOptionsEx() | tlxBandMoving);
    Grid->SetBounds(0, 0, 400, 200);
    for (int I = 0; I < 5; ++I) Grid->Add();
    Grid->LayoutChanged();
    Grid->SetFocus();
    Pump();
    Grid->CalcDrawInfo(D);
  }
  TzvTreeListColumn* Col(const std::string& Caption) {
    for (int I = 0; I < Grid->ColumnCount(); ++I)
      if (Grid->Columns(I)->Caption() == Caption) return Grid->Columns(I);
    return nullptr;
  }
  void TearDown() override {
    Grid->FreeDrawInfo(D);
    TreeListControlTest::TearDown();
  }
  TPoint Screen(TPoint C) { return Grid->ClientToScreen(C); }
  void MoveTo(TPoint C) {
    TPoint P = Screen(C);
    THeadless::MouseMove(P.X, P.Y);
    Pump();
  }
  void Press(TPoint C) {
    THeadless::RunFor(GetDoubleClickTime() + 10);
    MoveTo(C);
    THeadless::MouseDown(VK_LBUTTON);
    Pump();
  }
  void Release() {
    THeadless::MouseUp(VK_LBUTTON);
    Pump();
  }
  // The middle of a band caption (visible index) and of a header cell (absolute column).
  TPoint BandAt(int Visible, int DX = 0) {
    for (const TzvDrawBand& B : D.Bands)
      if (B.VisibleIndex == Visible) return {(B.BandRect.Left + B.BandRect.Right) / 2 + DX, (B.BandRect.Top + B.BandRect.Bottom) / 2};
    return {-1, -1};
  }
  const TzvDrawHeaderCell* Cell(int Column) {
    for (const TzvDrawHeaderCell& H : D.HeaderCells)
      if (H.Column == Column) return &H;
    return nullptr;
  }
  TPoint HeaderAt(int Column, int DX = 0) {
    const TzvDrawHeaderCell* H = Cell(Column);
    return {(H->CellRect.Left + H->CellRect.Right) / 2 + DX, (H->CellRect.Top + H->CellRect.Bottom) / 2};
  }
  // Press on From, then move to To in two steps (past the 5-pixel square first).
  void DragBetween(TPoint From, TPoint To) {
    Press(From);
    MoveTo({From.X + 8, From.Y});
    MoveTo(To);
  }
  std::string BandOrder() {
    std::string S;
    for (int I = 0; I < Grid->Bands()->Count(); ++I) S += Grid->Bands()->Items(I)->Caption();
    return S;
  }
  TzvTreeListDrawInfo D;
};

TEST_F(TreeListDragTest, BandDropTargets) {
  for (int B = 0; B < 3; ++B) Grid->Bands()->Items(B)->SetCaption(std::string(1, char('X' + B)));
  struct TCase {
    int Pressed;
    int Over;  // visible band under the pointer; -1 right of the last band, -2 below the panels
    int DX;    // from the band's middle
    int Target;
    bool Arrows;
  } Cases[] = {
      {0, 0, 10, -2, false},  // onto itself
      {0, 1, -20, -2, false}, // the near half of the right neighbour
      {1, 0, 20, -2, false},  // the near half of the left neighbour
      {0, 1, 20, 1, true},    // the far half of the right neighbour
      {0, 2, 20, 2, true},    // right half of the last band: the last place
      {2, 0, -20, 0, true},   // left half of the first band
      {1, -1, 0, 2, true},    // right of the last band
      {0, -2, 0, -1, false},  // below the panels: no place
  };
  for (const TCase& T : Cases) {
    TPoint C = T.Over >= 0 ? BandAt(T.Over, T.DX) : T.Over == -1 ? TPoint{D.Bands.back().BandRect.Right + 20, BandAt(0).Y}
                                                                 : TPoint{BandAt(0).X, D.RowsRect.Top + 30};
    TPoint P = Screen(C);
    TzvHeaderPosInfo Info;
    Grid->CalcDropTarget(P, &Info, true, T.Pressed, T.Pressed);
    EXPECT_EQ(Info.BandIndex, T.Target) << T.Pressed << " over " << T.Over << " " << T.DX;
    EXPECT_EQ(P.X != -100, T.Arrows) << T.Pressed << " over " << T.Over << " " << T.DX;
  }
}

TEST_F(TreeListDragTest, HeaderDropTargets) {
  // Layout: band 0 "a b" in row 0; band 1 "c" in row 0 and "d" in row 1; band 2 "e" in row 0.
  struct TCase {
    const char* Name;
    int Pressed;       // absolute column
    int Over;          // column under the pointer, -1 under the last header of band 2 (its empty row 1)
    int DX;
    bool OwnBand2;     // band 2 keeps its own columns
    TzvHeaderPosInfo Want;
    bool Arrows;
  } Cases[] = {
      {"onto itself", 0, 0, 10, false, {0, 0, 0, -2}, false},
      {"left half of the next", 0, 1, -10, false, {0, 0, 1, -2}, false},
      {"right half of the next", 0, 1, 10, false, {0, 0, 1, -3}, true},
      {"into another band's second row", 0, 3, 10, false, {1, 1, 1, -3}, true},
      {"under a band's last row", 0, -1, 0, false, {2, 1, 0, -3}, true},
      {"into a band keeping its own", 0, 4, -10, true, {2, 0, 0, -2}, false},
      {"out of a band keeping its own", 4, 0, -10, true, {0, 0, 0, -2}, false},
  };
  for (const TCase& T : Cases) {
    Grid->Bands()->Items(2)->SetOnlyOwnColumns(T.OwnBand2);
    Pump();
    Grid->FreeDrawInfo(D);
    Grid->CalcDrawInfo(D);
    TPoint C = T.Over >= 0 ? HeaderAt(T.Over, T.DX) : TPoint{HeaderAt(4).X, Cell(4)->CellRect.Bottom + 5};
    TPoint P = Screen(C);
    TzvHeaderPosInfo Info;
    Grid->CalcDropTarget(P, &Info, false, T.Pressed, T.Pressed);
    EXPECT_EQ(Info.BandIndex, T.Want.BandIndex) << T.Name;
    EXPECT_EQ(Info.RowIndex, T.Want.RowIndex) << T.Name;
    EXPECT_EQ(Info.ColIndex, T.Want.ColIndex) << T.Name;
    EXPECT_EQ(Info.Column, T.Want.Column) << T.Name;
    EXPECT_EQ(P.X != -100, T.Arrows) << T.Name;
  }
}

TEST_F(TreeListDragTest, CaptureTakenByAnotherWindowEndsTheDragAndErasesTheArrows) {
  auto Before = THeadless::Screenshot();
  DragBetween(HeaderAt(4), HeaderAt(2, -15));
  ASSERT_EQ(Grid->State(), tlsHeaderDragging);
  SetCapture(Form->Handle());
  Pump();
  EXPECT_EQ(Grid->State(), tlsNone);
  EXPECT_EQ(Grid->DragImages(), nullptr);
  ReleaseCapture();
  THeadless::MouseUp(VK_LBUTTON);
  Pump();
  auto After = THeadless::Screenshot();
  EXPECT_EQ(std::memcmp(Before->Bits(), After->Bits(), size_t(Before->Width()) * Before->Height() * 4), 0);
  EXPECT_EQ(Col("e")->BandIndex(), 2);
}

TEST_F(TreeListDragTest, HiddenColumnDraggedInWhileCustomizingIsShownWhereItLands) {
  Grid->Customizing = true;
  Col("b")->SetVisible(false);
  Pump();
  Grid->FreeDrawInfo(D);
  Grid->CalcDrawInfo(D);
  EXPECT_TRUE(Grid->IsColumnInCustomizeBox(Col("b")->GetIndex()));
  EXPECT_FALSE(Grid->IsColumnInCustomizeBox(Col("c")->GetIndex()));
  std::vector<std::string> Events;
  Grid->OnShowHeader = [&](TObject*, TzvTreeListColumn* C) { Events.push_back("show " + C->Caption()); };
  // The drag comes from outside the header panel: no pressed column.
  MoveTo(HeaderAt(Col("c")->GetIndex(), 15));
  Grid->StartHeaderDragging(Col("b")->GetIndex());
  MoveTo(HeaderAt(Col("c")->GetIndex(), 20));
  EXPECT_EQ(Grid->State(), tlsHeaderDragging);
  Grid->EndHeaderDragging(true);  // as the descendant that began it does on its release
  EXPECT_EQ(Grid->State(), tlsNone);
  EXPECT_TRUE(Col("b")->Visible());
  EXPECT_EQ(Col("b")->BandIndex(), 1);
  EXPECT_EQ(Col("b")->RowIndex(), 0);
  EXPECT_EQ(Events, std::vector<std::string>{"show b"});
}

TEST_F(TreeListDragTest, BandDroppedOnLastBandsRightHalfMovesToTheEndWithItsColumns) {
  for (int B = 0; B < 3; ++B) Grid->Bands()->Items(B)->SetCaption(std::string(1, char('X' + B)));
  std::vector<std::string> Events;
  Grid->OnStartBandDragging = [&](TObject*, TzvTreeListBand* B) { Events.push_back("start " + B->Caption()); };
  Grid->OnDragEndBand = [&](TObject*, TzvTreeListBand* B, TPoint, int, int Visible, int& NewIndex, bool&) {
    Events.push_back("end " + B->Caption() + " " + std::to_string(Visible) + "->" + std::to_string(NewIndex));
  };
  DragBetween(BandAt(0), BandAt(2, 20));
  EXPECT_EQ(Grid->State(), tlsBandDragging);
  EXPECT_EQ(GetCapture(), Grid->Handle());
  Release();
  EXPECT_EQ(Grid->State(), tlsNone);
  EXPECT_EQ(BandOrder(), "YZX");
  EXPECT_EQ(BandsOfColumns(), "cd|e|ab");
  EXPECT_EQ(Events, (std::vector<std::string>{"start X", "end X 0->2"}));

  // A refused drop leaves the order.
  Grid->OnDragEndBand = [&](TObject*, TzvTreeListBand*, TPoint, int, int, int&, bool& Accept) { Accept = false; };
  Grid->FreeDrawInfo(D);
  Grid->CalcDrawInfo(D);
  DragBetween(BandAt(0), BandAt(2, 20));
  Release();
  EXPECT_EQ(BandOrder(), "YZX");
}

TEST_F(TreeListDragTest, HeaderMovesIntoAnotherRowAndEscapeCancels) {
  std::vector<std::string> Events;
  Grid->OnStartHeaderDragging = [&](TObject*, TzvTreeListColumn* C) { Events.push_back("start " + C->Caption()); };
  Grid->OnHeaderMoved = [&](TObject*, TzvTreeListColumn* C) { Events.push_back("moved " + C->Caption()); };
  // "a" onto the right half of "d" (band 1, row 1).
  DragBetween(HeaderAt(0), HeaderAt(3, 15));
  EXPECT_EQ(Grid->State(), tlsHeaderDragging);
  Release();
  EXPECT_EQ(Col("a")->BandIndex(), 1);
  EXPECT_EQ(Col("a")->RowIndex(), 1);
  EXPECT_EQ(Col("a")->ColIndex(), 1);
  EXPECT_EQ(Events, (std::vector<std::string>{"start a", "moved a"}));

  // Esc in the middle of a drag puts nothing anywhere.
  Grid->FreeDrawInfo(D);
  Grid->CalcDrawInfo(D);
  DragBetween(HeaderAt(Col("e")->GetIndex()), HeaderAt(Col("b")->GetIndex(), -15));
  EXPECT_EQ(Grid->State(), tlsHeaderDragging);
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  EXPECT_EQ(Grid->State(), tlsNone);
  Release();
  EXPECT_EQ(Col("e")->BandIndex(), 2);
}

TEST_F(TreeListDragTest, HeaderDroppedOutsideHidesOnlyWithCustomizingAndNeverTheLastShown) {
  Press(HeaderAt(1));
  MoveTo({HeaderAt(1).X + 8, HeaderAt(1).Y});
  ASSERT_NE(Grid->DragImages(), nullptr);
  const int W = Grid->DragImages()->Width(), H = Grid->DragImages()->Height();
  EXPECT_EQ(GetCursor(), GetCursorHandle(Grid->Cursor()));
  EXPECT_EQ(Grid->DragImages()->GetHotSpot().X, W / 2);
  MoveTo({HeaderAt(1).X, D.RowsRect.Top + 40});
  EXPECT_EQ(GetCursor(), GetCursorHandle(crzvTLDelete));
  EXPECT_EQ(Grid->DragImages()->GetHotSpot().X, (W - 32) / 2);
  EXPECT_EQ(Grid->DragImages()->GetHotSpot().Y, H / 2);
  // A veto from the drag-over event shows the delete cursor inside the panel too.
  Grid->OnDragOverHeader = [](TObject*, TzvTreeListColumn*, TPoint, bool& Accept) { Accept = false; };
  MoveTo(HeaderAt(3));
  EXPECT_EQ(GetCursor(), GetCursorHandle(crzvTLDelete));
  Grid->OnDragOverHeader = nullptr;
  MoveTo({HeaderAt(1).X, D.RowsRect.Top + 40});
  Release();
  EXPECT_TRUE(Grid->Columns(1)->Visible());

  Grid->SetTLOptions(Grid->TLOptions() | tloExtCustomizing);
  DragBetween(HeaderAt(1), {HeaderAt(1).X, D.RowsRect.Top + 40});
  Release();
  EXPECT_FALSE(Grid->Columns(1)->Visible());

  for (int C : {0, 2, 3}) Grid->Columns(C)->SetVisible(false);
  Pump();
  Grid->FreeDrawInfo(D);
  Grid->CalcDrawInfo(D);
  DragBetween(HeaderAt(4), {HeaderAt(4).X, D.RowsRect.Top + 40});
  Release();
  EXPECT_TRUE(Grid->Columns(4)->Visible());
}

TEST_F(TreeListDragTest, ArrowsLeaveExactlyTheWindowsPixels) {
  auto* Label = New<TLabel>(Form);
  Label->SetParent(Form);
  Label->SetCaption("before");
  Label->SetBounds(0, 205, 200, 20);
  Pump();
  auto Before = THeadless::Screenshot();
  // "e" over the left half of "c": arrows at c's left edge.
  DragBetween(HeaderAt(4), HeaderAt(2, -15));
  auto During = THeadless::Screenshot();
  TPoint Arrow = Screen({Cell(2)->ClipRect.Left - 5 + 5, Cell(2)->CellRect.Top - 9 + 5});
  EXPECT_EQ(During->Pixel(Arrow.X, Arrow.Y), ColorToPixel(RGB(0, 255, 0)));
  Label->SetCaption("after");
  Pump();
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  Release();
  Pump();
  auto After = THeadless::Screenshot();
  // The screen is now the windows' own picture: the same as before but for the label's new caption.
  Label->SetCaption("before");
  Pump();
  auto Again = THeadless::Screenshot();
  ASSERT_EQ(Before->Width(), Again->Width());
  EXPECT_EQ(std::memcmp(Before->Bits(), Again->Bits(), size_t(Before->Width()) * Before->Height() * 4), 0);
  EXPECT_NE(After->Pixel(Arrow.X, Arrow.Y), ColorToPixel(RGB(0, 255, 0)));
}

TEST_F(TreeListDragTest, HeaderNearTheRightEdgeScrollsSidewaysUntilTheEnd) {
  for (int B = 0; B < 3; ++B) Grid->Bands()->Items(B)->SetWidth(200);
  for (int C = 0; C < Grid->ColumnCount(); ++C) Grid->Columns(C)->SetWidth(200);
  Pump();
  Grid->FreeDrawInfo(D);
  Grid->CalcDrawInfo(D);
  int Limit = Grid->GetScrollableBandsWidth() - Grid->GetScrollableAreaWidth();
  ASSERT_GT(Limit, 64);
  DragBetween(HeaderAt(0), {D.HeaderPanelRect.Right - 6, HeaderAt(0).Y});
  EXPECT_EQ(TCustomzvTreeList::AutoScrollKind(), 1);
  EXPECT_EQ(Grid->LeftCoord(), 0);
  THeadless::RunFor(100);
  EXPECT_EQ(Grid->LeftCoord(), 32);
  THeadless::RunFor(100);
  EXPECT_EQ(Grid->LeftCoord(), 64);
  THeadless::RunFor(100 * (Limit / 32 + 2));
  EXPECT_EQ(Grid->LeftCoord(), Limit);
  EXPECT_EQ(TCustomzvTreeList::AutoScrollKind(), 0);
  Release();
}

// A band or header dragged down into the rows tracks sideways only: the wheel turned meanwhile leaves
// the rows where they were, and scrolls them again once the drag is over.
TEST_F(TreeListDragTest, WheelDuringABandOrHeaderDragLeavesTheRows) {
  for (int I = 0; I < 30; ++I) Grid->Add();
  Pump();
  for (bool Band : {true, false}) {
    SCOPED_TRACE(Band ? "band" : "header");
    Grid->SetFocusedVisibleIndex(Grid->GetVisibleNodeCount() - 1);
    Pump();
    const int Top = Grid->TopVisibleIndex();
    ASSERT_GT(Top, 0);
    const TPoint From = Band ? BandAt(1) : HeaderAt(0);
    DragBetween(From, {From.X + 8, D.RowsRect.Top + 6});
    ASSERT_EQ(Grid->State(), Band ? tlsBandDragging : tlsHeaderDragging);
    for (int Notch = 0; Notch < 3; ++Notch) THeadless::Wheel(WHEEL_DELTA);
    THeadless::RunFor(300);
    Pump();
    EXPECT_EQ(Grid->TopVisibleIndex(), Top);
    Release();
    EXPECT_EQ(Grid->TopVisibleIndex(), Top);
    THeadless::Wheel(WHEEL_DELTA);
    Pump();
    EXPECT_EQ(Grid->TopVisibleIndex(), Top - 1);
  }
}

// A band or header drag ends with nothing moved and nothing left on the screen, whether Esc ends it or
// a timer disables the form under the pointer while the button is still down.
struct TDragEndCase {
  const char* Name;
  bool Band;
  bool Disable;  // else Esc
};

class TreeListDragEndTest : public TreeListDragTest, public ::testing::WithParamInterface<TDragEndCase> {};

TEST_P(TreeListDragEndTest, EndsCleanly) {
  const TDragEndCase& C = GetParam();
  auto* Timer = New<TTimer>(Application);
  Timer->SetEnabled(false);
  Timer->SetInterval(50);
  Timer->OnTimer = [&](TObject*) {
    Timer->SetEnabled(false);
    Form->SetEnabled(false);
  };
  const std::string Bands = BandOrder(), Columns = BandsOfColumns();
  auto Before = THeadless::Screenshot();
  if (C.Band)
    DragBetween(BandAt(0), BandAt(2, 30));
  else
    DragBetween(HeaderAt(0), HeaderAt(4, 30));
  ASSERT_EQ(Grid->State(), C.Band ? tlsBandDragging : tlsHeaderDragging);
  if (C.Disable) {
    Timer->SetEnabled(true);
    THeadless::RunFor(60);
  } else {
    THeadless::KeyPress(VK_ESCAPE);
    Pump();
  }
  EXPECT_EQ(Grid->State(), tlsNone);
  EXPECT_EQ(Grid->DragImages(), nullptr);
  EXPECT_EQ(TCustomzvTreeList::AutoScrollKind(), 0);
  Release();
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(BandOrder(), Bands);
  EXPECT_EQ(BandsOfColumns(), Columns);
  Form->SetEnabled(true);
  MoveTo({-40, -40});
  Pump();
  // The panels show what they showed before (the rows may lose the focus mark with the disabling).
  auto After = THeadless::Screenshot();
  const TRect Panels{D.BandPanelRect.Left, D.BandPanelRect.Top, D.HeaderPanelRect.Right, D.HeaderPanelRect.Bottom};
  const TPoint TL = Screen({Panels.Left, Panels.Top}), BR = Screen({Panels.Right, Panels.Bottom});
  const DWORD Lime = ColorToPixel(RGB(0, 255, 0));
  int Changed = 0, Arrows = 0;
  for (int Y = 0; Y < After->Height(); ++Y)
    for (int X = 0; X < After->Width(); ++X) {
      Arrows += After->Pixel(X, Y) == Lime;
      if (X >= TL.X && X < BR.X && Y >= TL.Y && Y < BR.Y) Changed += After->Pixel(X, Y) != Before->Pixel(X, Y);
    }
  EXPECT_EQ(Arrows, 0);
  EXPECT_EQ(Changed, 0);
  Timer->Free();
}

INSTANTIATE_TEST_SUITE_P(Ways, TreeListDragEndTest,
                         ::testing::Values(TDragEndCase{"HeaderEscape", false, false},
                                           TDragEndCase{"HeaderFormDisabled", false, true},
                                           TDragEndCase{"BandEscape", true, false},
                                           TDragEndCase{"BandFormDisabled", true, true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Esc ends a drag or a sizing and lets go of the mouse: with the button still down, the pointer's moves and
// the release belong to the window under it, and the control is left without a press.
TEST_F(TreeListDragTest, EscapeLetsGoOfTheMouse) {
  auto* Edit = New<TEdit>(Form);
  Edit->SetParent(Form);
  Edit->SetBounds(410, 10, 80, 21);
  int EditMoves = 0, EditUps = 0, GridMoves = 0, GridUps = 0;
  Edit->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++EditMoves; };
  Edit->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++EditUps; };
  Grid->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++GridMoves; };
  Grid->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++GridUps; };
  TPoint Edge{-1, HeaderAt(0).Y};
  for (int X = Cell(0)->CellRect.Right - 6; X <= Cell(0)->CellRect.Right && Edge.X < 0; ++X)
    if (Grid->GetHitTestAt(X, Edge.Y) == thtHeaderEdge) Edge.X = X;
  ASSERT_GE(Edge.X, 0);
  const struct {
    const char* Name;
    TPoint From, To;
    TzvTreeListState State;
  } Cases[] = {
      {"band", BandAt(0), BandAt(2, 30), tlsBandDragging},
      {"header", HeaderAt(0), HeaderAt(4, 30), tlsHeaderDragging},
      {"column sizing", Edge, {Edge.X + 20, Edge.Y}, tlsColumnSizing},
  };
  const TPoint OverEdit = Grid->ScreenToClient(Edit->ClientToScreen({40, 10}));
  const int WidthA = Col("a")->Width();
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    DragBetween(C.From, C.To);
    ASSERT_EQ(Grid->State(), C.State);
    EXPECT_EQ(GetCapture(), Grid->Handle());
    THeadless::KeyPress(VK_ESCAPE);
    Pump();
    EXPECT_EQ(Grid->State(), tlsNone);
    EXPECT_EQ(GetCapture(), nullptr);
    EditMoves = EditUps = GridMoves = GridUps = 0;
    MoveTo(OverEdit);
    MoveTo({OverEdit.X + 5, OverEdit.Y});
    EXPECT_EQ(EditMoves, 2);
    EXPECT_EQ(GridMoves, 0);
    Release();
    EXPECT_EQ(EditUps, 1);
    EXPECT_EQ(GridUps, 0);
    EXPECT_FALSE(Grid->ControlState().Contains(csLButtonDown));
  }
  EXPECT_EQ(BandsOfColumns(), "ab|cd|e");
  EXPECT_EQ(Col("a")->Width(), WidthA);
}

// Every auto-scroll tick repaints the control beneath the arrows: the composed screen shows the pair
// exactly once afterwards, neither wiped by the repaint nor doubled by stale pixels.
TEST_F(TreeListDragTest, ArrowsShowExactlyOnceAfterAnAutoScrollRepaint) {
  for (int B = 0; B < 3; ++B) Grid->Bands()->Items(B)->SetWidth(200);
  for (int C = 0; C < Grid->ColumnCount(); ++C) Grid->Columns(C)->SetWidth(200);
  Pump();
  Grid->FreeDrawInfo(D);
  Grid->CalcDrawInfo(D);
  auto ArrowPixels = [] {
    auto Shot = THeadless::Screenshot();
    const DWORD Lime = ColorToPixel(RGB(0, 255, 0));
    int N = 0;
    for (int Y = 0; Y < Shot->Height(); ++Y)
      for (int X = 0; X < Shot->Width(); ++X) N += Shot->Pixel(X, Y) == Lime;
    return N;
  };
  ASSERT_EQ(ArrowPixels(), 0);
  DragBetween(HeaderAt(0), {D.HeaderPanelRect.Right - 6, HeaderAt(0).Y});
  ASSERT_EQ(TCustomzvTreeList::AutoScrollKind(), 1);
  const int Pair = ArrowPixels();
  ASSERT_GT(Pair, 0);
  for (int Tick = 1; Tick <= 3; ++Tick) {
    THeadless::RunFor(100);
    EXPECT_EQ(Grid->LeftCoord(), 32 * Tick);
    EXPECT_EQ(ArrowPixels(), Pair) << Tick;
  }
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  Release();
  EXPECT_EQ(ArrowPixels(), 0);
}

}  // namespace
