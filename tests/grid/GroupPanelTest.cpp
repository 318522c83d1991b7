// The group panel: its geometry, headers dragged in and boxes dragged out, the cursor and arrows of such a
// drag, clicks on boxes, its pixels, and its sliding show and hide.

#include "GroupFixture.h"
#include "platform/gdi/Colors.h"
#include "platform/gdi/Surface.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/Queue.h"
#include "treelist/zvTL.h"

namespace {

// Panel helpers. Box and header positions are worked from 17-pixel header rows.
class GroupPanelTest : public GroupTest {
 protected:
  // A grid showing its group panel with header rows 17 pixels high.
  void MakePanelGrid() {
    MakeGroupGrid();
    Grid->SetParentFont(false);
    // A header font height of -9 gives 17-pixel header rows; the assert below stops the tests from
    // running on any other metrics.
    Grid->HeaderFont()->SetHeight(-9);
    Grid->SetShowGroupPanel(true);
    Pump();
    ASSERT_EQ(Grid->HeaderRowHeight(), 17);
  }
  // For box 0 at (8, 8, 108, 25) the centre is (58, 16); box 1 at (112, 16, 212, 33) gives (162,
  // 24).
  TPoint BoxCentre(int Index) {
    TRect R = Grid->GroupBoxRect(Index);
    return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
  }
  std::string GroupNames() {
    std::string S;
    // Group columns in their group order.
    for (int I = 0; I < Grid->GroupColumnCount(); ++I) S += (I ? " " : "") + Grid->GroupColumns(I)->FieldName();
    return S;
  }
  std::string VisibleColumns() {
    std::string S;
    // Visible columns in display order; a grouped column drops out of this list.
    for (int I = 0; I < Grid->GetVisibleColumnCount(); ++I)
      S += (I ? " " : "") + static_cast<TzvDBTreeListColumn*>(Grid->GetVisibleColumn(I))->FieldName();
    return S;
  }
  static COLORREF At(const TSurface& S, TPoint ScreenPoint) { return S.PixelColor(ScreenPoint.X, ScreenPoint.Y); }
};

}  // namespace

// The cases build on one another: each pass groups one more field, so they must run in this order.
TEST_F(GroupPanelTest, GeometryForNoneToThreeGroupColumns) {
  MakePanelGrid();
  struct TCase {
    int Groups;
    int Height;
    TRect LastBox;
  };
  // Header rows of 17: each box 100 x 17, stepped 104 right and 8 down from (8, 8).
  const TCase Cases[] = {{0, 25, {}}, {1, 33, {8, 8, 108, 25}}, {2, 41, {112, 16, 212, 33}}, {3, 49, {216, 24, 316, 41}}};
  const char* Fields[] = {"City", "Qty", "Day"};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Groups);
    // Worked case for 2 groups: box 1 has Left 8 + 104 = 112, Top 8 + 8 = 16 and Bottom 16 + 17 =
    // 33, so the panel is 33 + 8 = 41 high.
    if (C.Groups > 0) Col(Fields[C.Groups - 1])->SetGroupIndex(C.Groups - 1);
    Pump();
    ASSERT_EQ(Grid->GroupColumnCount(), C.Groups);
    EXPECT_EQ(Grid->GetTopPanelHeight(), C.Height);
    // The last pixel row of the panel hits it, and the row just below does not.
    EXPECT_EQ(Grid->GetHitTestAt(200, C.Height - 1), thtTopPanel);
    EXPECT_NE(Grid->GetHitTestAt(200, C.Height), thtTopPanel);
    if (C.Groups == 0) continue;
    TRect Box = Grid->GroupBoxRect(C.Groups - 1);
    EXPECT_EQ(Box.Left, C.LastBox.Left);
    EXPECT_EQ(Box.Top, C.LastBox.Top);
    EXPECT_EQ(Box.Right, C.LastBox.Right);
    EXPECT_EQ(Box.Bottom, C.LastBox.Bottom);
    EXPECT_EQ(Grid->GroupBoxAt({Box.Left, Box.Top}), Col(Fields[C.Groups - 1]));
    // The right edge lies outside the box.
    EXPECT_EQ(Grid->GroupBoxAt({Box.Right, Box.Top}), nullptr);
    // Each group level indents the first band.
    EXPECT_EQ(Grid->GetFirstBandIndent(), C.Groups * Grid->IndentWidth());
  }
}

TEST_F(GroupPanelTest, HeadersDraggedInAndBoxesDraggedAlongLandWhereDropped) {
  struct TCase {
    const char* Name;
    const char* Dragged;  // a field name, or "box0"/"box1"
    int DropX;
    bool Veto;
    const char* Groups;
  };
  // City and Qty start grouped; the box centres are at x 58 and 162.
  const TCase Cases[] = {
      {"left of the first centre goes first", "Name", 30, false, "Name City Qty"},
      {"between the centres", "Name", 100, false, "City Name Qty"},
      {"right of every centre appends", "Name", 400, false, "City Qty Name"},
      {"a grouped box beyond the last centre goes last", "box0", 400, false, "Qty City"},
      {"a grouped box left of the first centre goes first", "box1", 20, false, "Qty City"},
      {"a vetoed drop changes nothing", "Name", 30, true, "City Qty"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case builds a fresh fixture and tears it down again; the SetUp after the loop leaves
    // one for the framework's own TearDown.
    SetUp();
    MakePanelGrid();
    Col("City")->SetGroupIndex(0);
    Col("Qty")->SetGroupIndex(1);
    Pump();
    int Events = 0;
    // Counts drop events, and refusing the drop in the vetoed case leaves the groups as they were.
    Grid->OnEndDragGroupColumn = [&](TObject*, TzvDBTreeListColumn*, int, bool& Allow) {
      ++Events;
      Allow = !C.Veto;
    };
    std::string Dragged = C.Dragged;
    // box0 is City and box1 is Qty. Dropping box0 at x 400, beyond the centre at 162, moves City
    // last: "Qty City".
    TPoint From = Dragged == "box0" ? BoxCentre(0) : Dragged == "box1" ? BoxCentre(1) : HeaderCentre(Dragged);
    // y 12 lies inside the panel, which is 33 high with two groups.
    Drag(From, {C.DropX, 12});
    EXPECT_EQ(GroupNames(), C.Groups);
    EXPECT_EQ(Events, 1);
    // A drop into the panel groups the header without moving it.
    EXPECT_EQ(Col("Name")->Visible(), C.Veto || Dragged != "Name");
    TearDown();
  }
  SetUp();
}

TEST_F(GroupPanelTest, ABoxDraggedOntoTheHeadersUngroupsAndShowsTheColumnWhereDropped) {
  MakePanelGrid();
  Col("City")->SetGroupIndex(0);
  Pump();
  ASSERT_EQ(VisibleColumns(), "Id Qty Day Name");
  TPoint Name = HeaderCentre("Name");
  // Dropping 10 pixels left of Name's centre puts City just before Name.
  Drag(BoxCentre(0), {Name.X - 10, Name.Y});
  EXPECT_EQ(Grid->GroupColumnCount(), 0);
  EXPECT_EQ(VisibleColumns(), "Id Qty Day City Name");
  // Ungrouping clears the column's sort, so the records come back in Id order.
  EXPECT_EQ(Col("City")->Sorted(), csNone);
  EXPECT_EQ(Ids(), "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20");
}

TEST_F(GroupPanelTest, ACursorAndArrowsShowWhetherADropWouldGroup) {
  MakePanelGrid();
  Col("City")->SetGroupIndex(0);
  // Grouping is disabled for Qty, so dragging its header must be refused.
  Col("Qty")->SetDisableGrouping(true);
  Pump();
  for (const char* Field : {"Qty", "Name"}) {
    SCOPED_TRACE(Field);
    TPoint From = HeaderCentre(Field);
    Press(From.X, From.Y);
    MoveTo(From.X + 10, From.Y - 10);
    // (200, 10) is inside the panel, to the right of the single box (8 to 108).
    MoveTo(200, 10);
    bool Refused = std::string(Field) == "Qty";
    EXPECT_EQ(GetCursor(), ::Screen->Cursors(Refused ? crzvTLDelete : Grid->Cursor()));
    // The arrows point at the drop place: the left of the place after the last box.
    TPoint Arrows = Grid->ClientToScreen(TPoint{200, 10});
    TzvHeaderPosInfo Info;
    // After the call, Arrows holds the arrow position and Info holds no column.
    Grid->CalcDropTarget(Arrows, &Info, false, Col(Field)->GetIndex(), Col(Field)->GetIndex());
    // A refused field gives (-100, -100). Otherwise the arrows sit at the next box place, left 112
    // and top 16, shifted by 5 and 9.
    TPoint Expected = Refused ? TPoint{-100, -100} : Grid->ClientToScreen(TPoint{112 - 5, 16 - 9});
    EXPECT_EQ(Arrows.X, Expected.X);
    EXPECT_EQ(Arrows.Y, Expected.Y);
    EXPECT_EQ(Info.Column, -1);
    Release(200, 10);
  }
  // Only Name was grouped; the drop of Qty was refused.
  EXPECT_EQ(GroupNames(), "City Name");
}

TEST_F(GroupPanelTest, AClickOnABoxTogglesItsSortAndItsGroupOrder) {
  MakePanelGrid();
  Grid->SetOptionsEx(Grid->OptionsEx() + TzvDBGridOptionsEx{egoAutoSort});
  Col("City")->SetGroupIndex(0);
  Pump();
  // Taken after grouping, so only the effects of the clicks are compared.
  int Reloads0 = Reloads;
  TPoint Box = BoxCentre(0);
  Click(Box.X, Box.Y);
  EXPECT_EQ(Col("City")->Sorted(), csDown);
  // Descending by City with the Null group last; records inside each group stay in Id order.
  EXPECT_EQ(Shape(), "Rome(5 10 16) Paris(1 3 7 14 19) Oslo(8 13 18) Madrid(12 15 20) Berlin(2 6 11 17) -(4 9)");
  // A press moved less than the threshold is still a click.
  Press(Box.X, Box.Y);
  MoveTo(Box.X + 4, Box.Y + 4);
  Release(Box.X + 4, Box.Y + 4);
  // The second click toggles the sort back to ascending and leaves City grouped.
  EXPECT_EQ(Col("City")->Sorted(), csUp);
  EXPECT_EQ(Grid->GroupColumnCount(), 1);
  // Neither click raises OnReloadGroupList.
  EXPECT_EQ(Reloads, Reloads0);
}

TEST_F(GroupPanelTest, PixelsOfTheHintConnectorsAndOwnBackground) {
  MakePanelGrid();
  Grid->SetGroupPanelColor(clNavy);
  Grid->SetGroupPanelFontColor(clYellow);
  Pump();
  // Text is smoothed: count the pixels leaning to the text colour (yellow: much red and green, little blue).
  auto Count = [](const TSurface& S, TRect R, COLORREF) {
    int N = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) {
        DWORD P = S.Pixel(X, Y);
        N += ((P >> 16) & 0xFF) > 160 && ((P >> 8) & 0xFF) > 160 && (P & 0xFF) < 100;
      }
    return N;
  };
  TPoint O = Grid->ClientToScreen(TPoint{0, 0});
  // Covers the first 400 pixels of the panel.
  TRect Panel{O.X, O.Y, O.X + 400, O.Y + Grid->GetTopPanelHeight()};
  {
    auto S = THeadless::Screenshot();
    // With no groups, the panel shows hint text: more than 50 yellowish pixels.
    EXPECT_GT(Count(*S, Panel, ColorToRGB(clYellow)), 50);
    EXPECT_EQ(S->PixelColor(O.X + 2, O.Y + 2), ColorToRGB(clNavy));
    // The hint starts after one blank: no text in the first pixels.
    EXPECT_EQ(Count(*S, {O.X, O.Y, O.X + 3, Panel.Bottom}, ColorToRGB(clYellow)), 0);
  }
  Col("City")->SetGroupIndex(0);
  Col("Qty")->SetGroupIndex(1);
  Pump();
  {
    auto S = THeadless::Screenshot();
    // Once boxes are shown there is no yellow text anywhere in the panel.
    EXPECT_EQ(Count(*S, {O.X, O.Y, O.X + 400, O.Y + Grid->GetTopPanelHeight()}, ColorToRGB(clYellow)), 0);
    // The connector: down from the centre of box 0, then right to box 1.
    COLORREF Text = ColorToRGB(clBtnText);
    // Box 0 ends at y 25 and its centre is at x 58. The line runs down to y 27, then right to x
    // 111, one pixel short of box 1 at 112. y 30 is plain panel.
    EXPECT_EQ(At(*S, {O.X + 58, O.Y + 25}), Text);
    EXPECT_EQ(At(*S, {O.X + 58, O.Y + 27}), Text);
    EXPECT_EQ(At(*S, {O.X + 80, O.Y + 27}), Text);
    EXPECT_EQ(At(*S, {O.X + 111, O.Y + 27}), Text);
    EXPECT_EQ(At(*S, {O.X + 80, O.Y + 30}), ColorToRGB(clNavy));
  }
  // The handler paints over the panel colour, but the connector is still drawn on top of it.
  Grid->OnBackgroundDrawEvent = [](TObject*, TCanvas* Canvas, TRect R) {
    Canvas->Brush()->SetColor(clLime);
    Canvas->FillRect(R);
  };
  Grid->Invalidate();
  Pump();
  auto S = THeadless::Screenshot();
  EXPECT_EQ(S->PixelColor(O.X + 2, O.Y + 2), ColorToRGB(clLime));
  EXPECT_EQ(At(*S, {O.X + 80, O.Y + 27}), ColorToRGB(clBtnText));
}

// ---- sliding ----

TEST_F(GroupPanelTest, TheSlideEndsWhenTheHeightIsCoveredOrAfter400Milliseconds) {
  // With 17-pixel header rows and no groups, the panel is 25 pixels high.
  MakeGroupGrid();
  Grid->SetParentFont(false);
  Grid->HeaderFont()->SetHeight(-9);
  Pump();
  // A still clock: steps of one pixel, growing after 20, until the 25 pixels are covered.
  Grid->SetShowGroupPanel(true);
  // 20 single-pixel steps cover 20 pixels, and three larger ones cover the last 5.
  EXPECT_EQ(Grid->LastSlideSteps(), 23);
  EXPECT_EQ(Grid->GetTopPanelHeight(), 25);
  // 60 ms per clock read: the 400 ms bound ends it long before.
  THeadless::SetTickStep(60);
  DWORD Start = THeadless::Now();
  Grid->SetShowGroupPanel(false);
  DWORD Spent = THeadless::Now() - Start;
  THeadless::SetTickStep(0);
  EXPECT_LE(Grid->LastSlideSteps(), 7);
  EXPECT_GE(Grid->LastSlideSteps(), 1);
  EXPECT_LE(Spent, 400u + 2 * 60u);
  EXPECT_EQ(Grid->GetTopPanelHeight(), 0);
}

TEST_F(GroupPanelTest, AMessagePostedBeforeTheSlideIsHandledAfterIt) {
  MakeGroupGrid();
  Grid->SetFocus();
  Pump();
  ASSERT_EQ(Grid->FocusedNode(), Grid->Items(0));
  // Posted before the slide; it is still queued while the panel slides.
  PostMessage(Grid->Handle(), WM_KEYDOWN, VK_DOWN, 0);
  Grid->SetShowGroupPanel(true);
  // More than one step, yet the focused row stays on row 0 until Pump handles the queued key.
  EXPECT_GT(Grid->LastSlideSteps(), 1);
  EXPECT_EQ(Grid->FocusedNode(), Grid->Items(0));
  Pump();
  EXPECT_EQ(Grid->FocusedNode(), Grid->Items(1));
}

TEST_F(GroupPanelTest, AfterTheSlideTheScreenEqualsAGridShownWithThePanelInPlace) {
  MakeGroupGrid(300, 200);
  Col("City")->SetGroupIndex(0);
  Grid->SetShowGroupPanel(true);
  Pump();
  auto Slid = THeadless::WindowScreenshot(Grid->Handle());
  TTestGrid* First = Grid;
  // Hidden so it does not cover the second grid at the same bounds.
  First->SetVisible(false);
  Grid = New<TTestGrid>(Form);
  Grid->SetName("Grid2");
  Grid->SetBounds(0, 0, 300, 200);
  for (const char* F : {"Id", "City", "Qty", "Day", "Name"}) AddColumn(F);
  Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoLoadAllRecords});
  Grid->SetShowGroupPanel(true);
  Grid->SetKeyField("Id");
  Grid->SetDataSource(Source);
  Col("City")->SetGroupIndex(0);
  // Everything is set before SetParent, so the second grid first appears with its panel and group
  // already in place.
  Grid->SetParent(Form);
  Pump();
  auto Direct = THeadless::WindowScreenshot(Grid->Handle());
  ASSERT_EQ(Slid->Width(), Direct->Width());
  ASSERT_EQ(Slid->Height(), Direct->Height());
  int Differing = 0;
  for (int Y = 0; Y < Slid->Height(); ++Y)
    for (int X = 0; X < Slid->Width(); ++X) Differing += Slid->Pixel(X, Y) != Direct->Pixel(X, Y);
  EXPECT_EQ(Differing, 0);
}
