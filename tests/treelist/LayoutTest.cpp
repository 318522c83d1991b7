// The tree list's layout record and hit testing: what lies under a client point, cell and editor
// rectangles and row-footer lines. Positions come from the measured metrics of the test font.

#include "LayoutFixture.h"

#include <functional>

#include "platform/vcl/ImgList.h"

namespace {

// The metrics a case computes its point from.
struct TMetrics {
  // Band and Header are the band and header panel heights, HeaderRow one header row, Row the
  // default row height, RowsTop the top of the rows area and Client the client's right edge; cases
  // build points from these.
  int Band, HeaderRow, Header, Row, Indicator, RowsTop, PreviewLine, RowFooter, Client;
};

// Row counts from the top visible row and -1 means no row; Check derives the expected node from
// it, and Footer defaults to no row footer.
struct THitCase {
  const char* Name;
  std::function<TPoint(const TMetrics&)> At;
  TzvTreeListHitTest Kind;
  int Band, Column, Row, Footer = -1;
};

class LayoutTest : public TreeListTest {
 protected:
  // A tree list 380 x 250 with roots a (expanded: a1, a2), b, c.
  TLayoutTreeList* NewLayoutTree(int Width = 380, int Height = 250) {
    TForm* Form = NewForm(500, 400);
    auto* Tree = New<TLayoutTreeList>(Form);
    Tree->SetBounds(0, 0, Width, Height);
    Tree->SetParent(Form);
    Fill(Tree, {"a", "a/a1", "a/a2", "b", "c"});
    // With a expanded the five visible rows are a, a1, a2, b, c, so row indexes in the cases count
    // in this order.
    Tree->Items(0)->SetExpanded(true);
    // Layout is recomputed and messages pumped so the metrics read by Measure are current.
    Tree->LayoutChanged();
    Pump();
    return Tree;
  }

  static TMetrics Measure(TLayoutTreeList* Tree) {
    TzvTreeListDrawInfo D;
    Tree->CalcDrawInfoAreas(D);
    return {Tree->BandPanelHeight(), Tree->HeaderRowHeight(), Tree->HeaderPanelHeight(), Tree->DefaultRowHeight(),
            Tree->IndicatorWidth(), D.RowsRect.Top, Tree->PreviewLineHeight(), Tree->RowFooterHeight(),
            D.ClientRect.Right};
  }

  // Metrics are measured once per call, so after an option changes a new Check call is needed for
  // cases that depend on it.
  static void Check(TLayoutTreeList* Tree, const std::vector<THitCase>& Cases) {
    TMetrics M = Measure(Tree);
    for (const THitCase& C : Cases) {
      SCOPED_TRACE(C.Name);
      TzvTreeListHitInfo Hit;
      TPoint P = C.At(M);
      Tree->GetHitInfo(P, Hit);
      EXPECT_EQ(int(Hit.HitTest), int(C.Kind));
      EXPECT_EQ(Hit.BandIndex, C.Band);
      EXPECT_EQ(Hit.Column, C.Column);
      EXPECT_EQ(Hit.RowIndex, C.Row);
      EXPECT_EQ(Hit.FooterIndex, C.Footer);
      // For a hit on a row the node must be the visible node at that row; otherwise none.
      TzvTreeListNode* Expected = C.Row >= 0 ? Tree->GetVisibleNode(Tree->TopVisibleIndex() + C.Row) : nullptr;
      EXPECT_EQ(Hit.Node, Expected);
    }
  }
};

// One band of 200 pixels: columns 0 and 1 of 100 each.
void OneBand(TLayoutTreeList* Tree) { Tree->Declare({{200}}, {{0, 0, 100}, {0, 0, 100}}); }

}  // namespace

// OneBand puts the column boundary at x=100; the edge zone covers four pixels each side, 96 to
// 103, so 95 and 104 hit plain headers. The last edge at 200 is hit from 199 to 203 and x=204 hits
// nothing. x=150 in row 1 is column 1 of a1; x=8 in row 0 is a's button and x=20 in row 1 is a1's
// indent. Five rows fill RowsTop to RowsTop + 5 * Row, so a point two pixels lower hits nothing.
TEST_F(LayoutTest, OneBandHeadersRowsAndTheirEdges) {
  auto* Tree = NewLayoutTree();
  OneBand(Tree);
  Check(Tree, {
      {"header", [](auto& M) { return TPoint{50, M.Header / 2}; }, thtHeader, 0, 0, -1},
      {"left of a header's right edge", [](auto& M) { return TPoint{96, M.Header / 2}; }, thtHeaderEdge, 0, 0, -1},
      {"just before its zone", [](auto& M) { return TPoint{95, M.Header / 2}; }, thtHeader, 0, 0, -1},
      {"right of the edge, next cell", [](auto& M) { return TPoint{103, M.Header / 2}; }, thtHeaderEdge, 0, 0, -1},
      {"past the zone right of the edge", [](auto& M) { return TPoint{104, M.Header / 2}; }, thtHeader, 0, 1, -1},
      // Bands are sized by their headers here, so the last column sizes itself.
      {"last column's edge", [](auto& M) { return TPoint{199, M.Header / 2}; }, thtHeaderEdge, 0, 1, -1},
      {"right of the header panel", [](auto& M) { return TPoint{203, M.Header / 2}; }, thtHeaderEdge, 0, 1, -1},
      {"past the panel's strip", [](auto& M) { return TPoint{204, M.Header / 2}; }, thtNowhere, -1, -1, -1},
      {"cell of the second row", [](auto& M) { return TPoint{150, M.RowsTop + M.Row + 2}; }, thtCell, 0, 1, 1},
      {"right of the columns", [](auto& M) { return TPoint{300, M.RowsTop + 2}; }, thtRowEnd, -1, -1, 0},
      {"button of an expanded root", [](auto& M) { return TPoint{8, M.RowsTop + 2}; }, thtButton, -1, -1, 0},
      {"indent of a child", [](auto& M) { return TPoint{20, M.RowsTop + M.Row + 2}; }, thtIndent, -1, -1, 1},
      {"below the last row", [](auto& M) { return TPoint{50, M.RowsTop + 5 * M.Row + 2}; }, thtNowhere, -1, -1, -1},
      {"left of the client", [](auto&) { return TPoint{-1, 5}; }, thtOutside, -1, -1, -1},
  });
}

// Band 0 spans 0 to 149 and band 1 150 to 299; the band edge zone at 150 reaches from 146 to 153.
// In header row 0, x=148 is column 1 (75 to 149) and x=152 is column 3, both sizing band 0; x=200
// in row 1 is column 4 (150 to 224). In a data row, the upper line at x=100 gives column 1 and the
// lower line at x=50 gives column 2.
TEST_F(LayoutTest, TwoBandsOfTwoHeaderRows) {
  auto* Tree = NewLayoutTree();
  Tree->SetShowBands(true);
  // Band 0: columns 0 and 1 over column 2; band 1: column 3 over columns 4 and 5.
  Tree->Declare({{150}, {150}},
                {{0, 0, 75}, {0, 0, 75}, {0, 1, 150}, {1, 0, 150}, {1, 1, 75}, {1, 1, 75}}, 2);
  Check(Tree, {
      {"band caption", [](auto& M) { return TPoint{50, M.Band / 2}; }, thtBand, 0, -1, -1},
      {"band's right edge", [](auto& M) { return TPoint{146, M.Band / 2}; }, thtBandEdge, 0, -1, -1},
      {"next band within the zone", [](auto& M) { return TPoint{153, M.Band / 2}; }, thtBandEdge, 0, -1, -1},
      {"next band past the zone", [](auto& M) { return TPoint{154, M.Band / 2}; }, thtBand, 1, -1, -1},
      // With band captions shown, a row's last column sizes its band, not itself.
      {"last column of a row", [](auto& M) { return TPoint{148, M.Band + M.HeaderRow / 2}; }, thtBandEdge, 0, 1,
       -1},
      {"first column of the next band", [](auto& M) { return TPoint{152, M.Band + M.HeaderRow / 2}; }, thtBandEdge,
       0, 3, -1},
      {"second header row", [](auto& M) { return TPoint{200, M.Band + M.HeaderRow + 2}; }, thtHeader, 1, 4, -1},
      {"upper line of a row", [](auto& M) { return TPoint{100, M.RowsTop + 2}; }, thtCell, 0, 1, 0},
      {"lower line of a row", [](auto& M) { return TPoint{50, M.RowsTop + M.Row + 2}; }, thtCell, 0, 2, 0},
      {"band panel edge without panel sizing", [](auto& M) { return TPoint{50, M.Band - 1}; }, thtBand, 0, -1, -1},
  });
  // With panel sizing on, the band panel's edge zone runs from four pixels above its bottom to
  // three below; Band + 4 is back in the header.
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() | tlxBandPanelSizing | tlxHeaderPanelSizing);
  Check(Tree, {
      {"above the band panel's edge", [](auto& M) { return TPoint{50, M.Band - 4}; }, thtBandPanelEdge, -1, -1, -1},
      {"below it", [](auto& M) { return TPoint{50, M.Band + 3}; }, thtBandPanelEdge, -1, -1, -1},
      {"out of its zone", [](auto& M) { return TPoint{50, M.Band + 4}; }, thtHeader, 0, 0, -1},
      {"header panel's edge", [](auto& M) { return TPoint{50, M.Band + M.Header - 2}; }, thtHeaderPanelEdge, -1, -1,
       -1},
  });
}

// Left fixed band 0 covers 0 to 99, right fixed band 3 the last 80 pixels of the client. Scrolling
// by 50 puts band 1 at 100 - 50 = 50 but clips it at 100, so x=102 hits column 1 and Client - 40
// still lands in band 3.
TEST_F(LayoutTest, FixedBandsStayWhileTheOthersScroll) {
  auto* Tree = NewLayoutTree();
  Tree->Declare({{100, 0, true, -1}, {200}, {200}, {80, 0, true, 1}},
                {{0, 0, 100}, {1, 0, 200}, {2, 0, 200}, {3, 0, 80}});
  Tree->SetLeftCoord(50);
  // The scroll must not have been clamped, or the expected band positions would not hold.
  ASSERT_EQ(Tree->LeftCoord(), 50);
  Check(Tree, {
      {"left fixed band", [](auto& M) { return TPoint{60, M.Header / 2}; }, thtHeader, 0, 0, -1},
      {"scrolled band cut at the fixed one", [](auto& M) { return TPoint{102, M.Header / 2}; }, thtHeader, 1, 1, -1},
      {"right fixed band", [](auto& M) { return TPoint{M.Client - 40, M.Header / 2}; }, thtHeader, 3, 3, -1},
      {"cell of a scrolled band", [](auto& M) { return TPoint{120, M.RowsTop + 2}; }, thtCell, 1, 1, 0},
      // The tree part lies in the left fixed band and does not move with LeftCoord.
      {"button in the fixed band", [](auto& M) { return TPoint{8, M.RowsTop + 2}; }, thtButton, -1, -1, 0},
  });
  // CalcDrawInfo fills the full record, which FreeDrawInfo releases once the checks are done.
  TzvTreeListDrawInfo D;
  Tree->CalcDrawInfo(D);
  EXPECT_EQ(D.LeftFixedBand, 0);
  EXPECT_EQ(D.RightFixedBand, 3);
  ASSERT_GE(D.Bands.size(), 3u);
  EXPECT_EQ(D.Bands[1].BandRect.Left, 50);
  EXPECT_EQ(D.Bands[1].ClipRect.Left, 100);
  EXPECT_EQ(D.RightFixedBandRect.Right, D.ClientRect.Right);
  Tree->FreeDrawInfo(D);
}

TEST_F(LayoutTest, IndicatorAndRowEdges) {
  auto* Tree = NewLayoutTree();
  OneBand(Tree);
  Tree->SetShowIndicator(true);
  // The header button sits where the indicator column meets the header; one pixel above a row
  // boundary without row sizing is still the upper row's indicator.
  Check(Tree, {
      {"header button", [](auto& M) { return TPoint{M.Indicator / 2, M.Header / 2}; }, thtHeaderButton, -1, -1, -1},
      {"indicator", [](auto& M) { return TPoint{M.Indicator / 2, M.RowsTop + M.Row + 2}; }, thtIndicator, -1, -1, 1},
      {"row boundary without row sizing", [](auto& M) { return TPoint{M.Indicator / 2, M.RowsTop + M.Row - 1}; },
       thtIndicator, -1, -1, 0},
      {"cell next to the indicator", [](auto& M) { return TPoint{M.Indicator + 50, M.RowsTop + 2}; }, thtCell, 0, 0,
       0},
  });
  // With row sizing on, the zone around the boundary at RowsTop + Row reaches from four pixels
  // above to three below and belongs to row 0; Row + 4 is row 1's indicator. While the indicator
  // is shown, only the indicator column sizes rows, so a cell point near the boundary is a cell.
  // The zone below the last row's bottom sizes row 4.
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() | tlxRowSizing);
  Check(Tree, {
      {"above a row's bottom", [](auto& M) { return TPoint{M.Indicator / 2, M.RowsTop + M.Row - 4}; }, thtRowEdge,
       -1, -1, 0},
      {"below the next row's top", [](auto& M) { return TPoint{M.Indicator / 2, M.RowsTop + M.Row + 3}; },
       thtRowEdge, -1, -1, 0},
      {"the middle of a row", [](auto& M) { return TPoint{M.Indicator / 2, M.RowsTop + M.Row + 4}; }, thtIndicator,
       -1, -1, 1},
      {"not across the rows with an indicator", [](auto& M) { return TPoint{M.Indicator + 50, M.RowsTop + M.Row - 2}; },
       thtCell, 0, 0, 0},
      {"under the last row", [](auto& M) { return TPoint{M.Indicator / 2, M.RowsTop + 5 * M.Row + 2}; }, thtRowEdge,
       -1, -1, 4},
  });
  // With no indicator a boundary can be grabbed anywhere across the row, but RowsTop + 1 is above
  // the first row and not an edge, and Row + 5 is past the zone.
  Tree->SetShowIndicator(false);
  Check(Tree, {
      {"anywhere along a boundary", [](auto& M) { return TPoint{150, M.RowsTop + M.Row - 2}; }, thtRowEdge, -1, -1,
       0},
      {"first row's top is no edge", [](auto& M) { return TPoint{150, M.RowsTop + 1}; }, thtCell, 0, 1, 0},
      {"other points give the cells", [](auto& M) { return TPoint{150, M.RowsTop + M.Row + 5}; }, thtCell, 0, 1, 1},
  });
}

TEST_F(LayoutTest, PreviewRowFootersAndImages) {
  auto* Tree = NewLayoutTree();
  OneBand(Tree);
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() & ~tlxAutoCalcPreviewLines);
  Tree->SetTLOptions(Tree->TLOptions() | tloPreview);
  // With automatic line counting off, the preview lines make a's row taller than the default, and
  // the bottom of that row is the preview.
  int RowHeight = Tree->CalcRowHeight(Tree->Items(1));
  ASSERT_GT(RowHeight, Tree->DefaultRowHeight());
  Check(Tree, {
      {"text part", [](auto& M) { return TPoint{150, M.RowsTop + 2}; }, thtCell, 0, 1, 0},
      {"preview part", [=](auto& M) { return TPoint{150, M.RowsTop + RowHeight - 3}; }, thtPreview, -1, -1, 0},
  });

  // c under b under a, each the last child: row footers of levels 1 and 0 under c.
  auto* Footers = NewLayoutTree();
  OneBand(Footers);
  Footers->ClearNodes();
  // Expand(true) opens all levels so a, b and c are visible rows 0 to 2; with footers for levels 0
  // and 1, c gets two footer lines.
  Fill(Footers, {"a", "a/b", "a/b/c"});
  Footers->Items(0)->Expand(true);
  Footers->FooterLevels = {0, 1};
  Footers->SetShowRowFooter(true);
  TzvTreeListNode* C = Footers->GetVisibleNode(2);
  ASSERT_EQ(Footers->GetRowFooterCount(C), 2);
  int RowFooter = Footers->RowFooterHeight();
  TMetrics M = Measure(Footers);
  // c's top is two rows down, both measured with a's row height; its footer lines are the last two
  // RowFooter heights of c's row.
  int CTop = M.RowsTop + 2 * Footers->CalcRowHeight(Footers->Items(0));
  int FootersTop = CTop + Footers->CalcRowHeight(C) - 2 * RowFooter;
  // Footer index 0 is the deeper level's line (level 1), which starts right of x=20; index 1 is
  // level 0's line, which already covers x=20.
  Check(Footers, {
      {"footer of level 1, indented by two levels", [=](auto&) { return TPoint{60, FootersTop + 2}; }, thtRowFooter,
       0, 0, 2, 0},
      {"left of it the indent", [=](auto&) { return TPoint{20, FootersTop + 2}; }, thtIndent, -1, -1, 2},
      {"footer of level 0", [=](auto&) { return TPoint{20, FootersTop + RowFooter + 2}; }, thtRowFooter, 0, 0, 2, 1},
      {"the row above its footers", [=](auto&) { return TPoint{150, CTop + 2}; }, thtCell, 0, 1, 2},
  });

  auto* Images = NewLayoutTree();
  OneBand(Images);
  // One 16 by 16 list serves as both image lists, with every node using its first image and state
  // image.
  auto* List = New<TImageList>(Images->Owner());
  List->SetWidth(16);
  List->SetHeight(16);
  Images->SetImages(List);
  Images->SetStateImages(List);
  Images->StateIndex = 0;
  Images->ImageIndex = 0;
  Images->LayoutChanged();
  // The button ends at x=15, the state image starts at 16 and the cell starts at 48, two 16-pixel
  // images further than without images; a1 at x=20 still hits its indent.
  Check(Images, {
      {"button", [](auto& M) { return TPoint{15, M.RowsTop + 2}; }, thtButton, -1, -1, 0},
      {"state image", [](auto& M) { return TPoint{16, M.RowsTop + 2}; }, thtStateImage, -1, -1, 0},
      {"image", [](auto& M) { return TPoint{40, M.RowsTop + 2}; }, thtImage, -1, -1, 0},
      {"cell after the images", [](auto& M) { return TPoint{48, M.RowsTop + 2}; }, thtCell, 0, 0, 0},
      {"a leaf's indent", [](auto& M) { return TPoint{20, M.RowsTop + M.Row + 2}; }, thtIndent, -1, -1, 1},
  });
}

TEST_F(LayoutTest, HeaderCellsSpanRowsAndFlagTheirPlace) {
  auto* Tree = NewLayoutTree();
  Tree->SetShowBands(true);
  // Band 0 has one header row in a panel of three: its column spans all three unless it says otherwise.
  Tree->Declare({{100}, {100}, {100, 0, true, 1}},
                {{0, 0, 100, 0, true, 0}, {1, 0, 50}, {1, 0, 50, 0, true, 2}, {1, 1, 100}, {2, 0, 100}}, 3);
  // Band 1 holds columns 1 and 2 in header row 0 and column 3 in row 1; band 2, holding column 4,
  // is the right fixed band.
  TzvTreeListDrawInfo D;
  Tree->CalcDrawInfo(D);
  // Returns the header cell of a column, failing the test if the layout produced none.
  auto Cell = [&](int Column) {
    for (const auto& C : D.HeaderCells)
      if (C.Column == Column) return C;
    ADD_FAILURE() << "no cell of column " << Column;
    return TzvDrawHeaderCell{};
  };
  int HR = Tree->HeaderRowHeight();
  EXPECT_EQ(Cell(0).RowSpan, 3);
  EXPECT_EQ(Cell(0).BelowRect, TRect{});
  EXPECT_EQ(Cell(2).RowSpan, 1);
  // A column of a band's last header row that spans less than the rest leaves a strip below it.
  EXPECT_EQ(Cell(3).RowSpan, 1);
  EXPECT_EQ(Cell(3).BelowRect, (TRect{100, D.HeaderPanelRect.Top + 2 * HR, 200, D.HeaderPanelRect.Top + 3 * HR}));
  // Band 1 starts at 100 and column 1 is 50 wide, so the cell ends at 150.
  EXPECT_EQ(Cell(1).CellRect.Right, 150);
  EXPECT_TRUE(Cell(0).FirstColumnOfFirstBand && Cell(0).FirstInRow && Cell(0).LastInRow);
  // Rows of the band before the right fixed band end with the flag; the right fixed band's never.
  EXPECT_TRUE(Cell(3).LastColumnOfLastBand);
  EXPECT_TRUE(Cell(2).LastColumnOfLastBand);
  EXPECT_FALSE(Cell(1).LastColumnOfLastBand);
  EXPECT_FALSE(Cell(4).LastColumnOfLastBand);
  EXPECT_EQ(Cell(3).CellRect.Top, D.HeaderPanelRect.Top + HR);
  Tree->FreeDrawInfo(D);

  // A band without header rows gets an empty-band entry over the whole panel.
  Tree->Declare({{100}, {100}}, {{0, 0, 100}}, 2);
  Tree->CalcDrawInfo(D);
  ASSERT_EQ(D.EmptyBands.size(), 1u);
  EXPECT_EQ(D.EmptyBands[0].BandIndex, 1);
  // The empty band covers band 1's 100 to 200 and both header rows.
  EXPECT_EQ(D.EmptyBands[0].Rect, (TRect{100, D.HeaderPanelRect.Top, 200, D.HeaderPanelRect.Top + 2 * HR}));
  // Narrower bands than the client leave the empty area at the right.
  EXPECT_EQ(D.EmptyAreaRect.Left, 200);
  EXPECT_EQ(D.HeaderPanelRect.Right, 200);
  Tree->FreeDrawInfo(D);
}

TEST_F(LayoutTest, RowsReachingIntoTheAreaAndTheEmptyRest) {
  // A 120-pixel-high tree may cut the last rows, so the cases below branch on whether five rows
  // fit.
  auto* Tree = NewLayoutTree(380, 120);
  OneBand(Tree);
  TzvTreeListDrawInfo D;
  Tree->CalcDrawInfo(D);
  int R = Tree->DefaultRowHeight();
  int Rows = D.RowsRect.Height();
  // Partly shown rows count: with a 70-pixel rows area and 18-pixel rows, (70 + 17) / 18 gives 4
  // rows.
  EXPECT_EQ(int(D.Rows.size()), std::min(5, (Rows + R - 1) / R));
  if (5 * R < Rows) {
    // When all five rows fit, LastRowBottom is the last pixel of the fifth row and the empty rows
    // area starts on the next one; when they don't, LastRowBottom is -1.
    EXPECT_EQ(D.LastRowBottom, D.RowsRect.Top + 5 * R - 1);
    EXPECT_EQ(D.EmptyRowsRect.Top, D.RowsRect.Top + 5 * R);
    EXPECT_EQ(D.EmptyRowsRect.Right, D.ColumnsRight + 1);
  } else {
    EXPECT_EQ(D.LastRowBottom, -1);
  }
  // Two 100-pixel columns end at pixel 199 counted from the rows' left.
  EXPECT_EQ(D.ColumnsRight, D.RowsRect.Left + 199);
  Tree->FreeDrawInfo(D);
  // Once the rows end above the bottom the empty rows area and the indicator follow the last row.
  Tree->SetBounds(0, 0, 380, 250);
  Tree->CalcDrawInfo(D);
  EXPECT_EQ(D.LastRowBottom, D.RowsRect.Top + 5 * R - 1);
  EXPECT_EQ(D.IndicatorRect.Bottom, D.RowsRect.Top + 5 * R);
  EXPECT_EQ(int(D.Rows.size()), 5);
  Tree->FreeDrawInfo(D);
}

TEST_F(LayoutTest, CellAndEditorRectangles) {
  auto* Tree = NewLayoutTree();
  OneBand(Tree);
  TMetrics M = Measure(Tree);
  TRect R;
  // Column 1 of a spans 100 to 200 over row 0.
  Tree->GetCellRect(Tree->Items(0), 1, R);
  EXPECT_EQ(R, (TRect{100, M.RowsTop, 200, M.RowsTop + M.Row}));
  // The first column starts past the node's tree indent.
  Tree->GetCellRect(Tree->GetVisibleNode(1), 0, R);
  EXPECT_EQ(R, (TRect{32, M.RowsTop + M.Row, 100, M.RowsTop + 2 * M.Row}));
  // Off screen: a collapsed child, a node below the area.
  Tree->GetCellRect(Tree->Items(1), 0, R);
  EXPECT_EQ(R.Top, M.RowsTop + 3 * M.Row);
  Tree->Items(0)->SetExpanded(false);
  Tree->GetCellRect(Tree->Items(0)->Items(0), 0, R);
  // A child of a collapsed node has no cell rectangle and gets -1 on every side.
  EXPECT_EQ(R, (TRect{-1, -1, -1, -1}));
  Tree->Items(0)->SetExpanded(true);

  // Editors: without grid lines only the last column of the last band loses a pixel.
  Tree->GetEditorRect(Tree->Items(0), 0, R);
  // The editor of column 0 starts at 16, past a's button, and keeps the cell's right edge at 100.
  EXPECT_EQ(R, (TRect{16, M.RowsTop, 100, M.RowsTop + M.Row}));
  Tree->GetEditorRect(Tree->Items(0), 1, R);
  EXPECT_EQ(R, (TRect{100, M.RowsTop, 199, M.RowsTop + M.Row}));
  // Grid lines take the right and bottom pixel of every editor, so metrics are measured again.
  Tree->SetShowGrid(true);
  M = Measure(Tree);
  Tree->GetEditorRect(Tree->Items(0), 0, R);
  EXPECT_EQ(R, (TRect{16, M.RowsTop, 99, M.RowsTop + M.Row - 1}));
  // Inverted selection moves the editor one pixel in at the left and top and one more up from the
  // bottom: 17, RowsTop + 1 and Row - 2.
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() | tlxInvertSelect);
  M = Measure(Tree);
  Tree->GetEditorRect(Tree->Items(0), 0, R);
  EXPECT_EQ(R, (TRect{17, M.RowsTop + 1, 99, M.RowsTop + M.Row - 2}));
  Tree->GetEditorRect(Tree->Items(0), 1, R);
  EXPECT_EQ(R, (TRect{100, M.RowsTop + 1, 198, M.RowsTop + M.Row - 2}));

  // On the active new-item row the first column starts at the cell and the row takes the new-item row.
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() & ~tlxInvertSelect);
  Tree->SetShowNewItemRow(true);
  Tree->SetNewItemRowActive(true);
  // The new-item row must be active, or the editor rectangle would stay on a's row.
  ASSERT_TRUE(Tree->IsNewItemRowActive());
  TzvTreeListDrawInfo D;
  Tree->CalcDrawInfoAreas(D);
  Tree->GetEditorRect(Tree->Items(0), 0, R);
  EXPECT_EQ(R, (TRect{0, D.NewItemRowRect.Top, 99, D.NewItemRowRect.Top + Tree->DefaultRowHeight() - 1}));
}

TEST_F(LayoutTest, RowFooterLinesFollowTheBandsAndLeftCoord) {
  auto* Tree = NewLayoutTree();
  // A left fixed band of 100 and a band of 500 give footer lines up to 600; a2, the last child of
  // a, has the level-0 footer.
  Tree->Declare({{100, 0, true, -1}, {500}}, {{0, 0, 100}, {1, 0, 500}});
  Tree->FooterLevels = {0};
  Tree->SetShowRowFooter(true);
  TzvTreeListNode* A2 = Tree->GetVisibleNode(2);
  TzvTreeListDrawInfo D;
  Tree->CalcDrawInfo(D);
  TRect R;
  Tree->GetRowFooterRect(A2, 0, R, D, 0, 100);
  // The line starts at 16, past the level-0 indent, and runs to the bands' end at 600, 100 pixels
  // down.
  EXPECT_EQ(R, (TRect{16, 100, 600, 100 + Tree->RowFooterHeight()}));
  Tree->FreeDrawInfo(D);
  // With a left fixed band only the right edge moves with LeftCoord.
  Tree->SetLeftCoord(30);
  ASSERT_EQ(Tree->LeftCoord(), 30);
  Tree->CalcDrawInfo(D);
  Tree->GetRowFooterRect(A2, 0, R, D, 1, 100);
  EXPECT_EQ(R.Left, 16);
  // Scrolling by 30 moves only the right edge: 600 - 1 - 30 = 569.
  EXPECT_EQ(R.Right, 600 - 1 - 30);
  Tree->FreeDrawInfo(D);
  // Without one the whole line moves, never left of the rows.
  Tree->Declare({{100}, {500}}, {{0, 0, 100}, {1, 0, 500}});
  Tree->SetLeftCoord(30);
  Tree->CalcDrawInfo(D);
  Tree->GetRowFooterRect(A2, 0, R, D, 0, 100);
  // Without a fixed band the left edge would go to 16 - 30 and is held at 0; the right becomes
  // 570.
  EXPECT_EQ(R.Left, 0);
  EXPECT_EQ(R.Right, 600 - 30);
  Tree->FreeDrawInfo(D);
}

TEST_F(LayoutTest, ABandCutByTheAreaIsSizedAtItsVisibleEdgeOnlyWhenItSpansIt) {
  auto* Tree = NewLayoutTree();
  Tree->SetShowBands(true);
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() & ~tlxBandHeaderWidth);
  // One band of 1000 pixels scrolled by 100 passes both the left and the right side of the area.
  Tree->Declare({{1000}}, {{0, 0, 500}, {0, 0, 500}});
  Tree->SetLeftCoord(100);
  ASSERT_EQ(Tree->LeftCoord(), 100);
  // Near the client's right edge the band caption gives the band edge and the cut column gives its
  // header edge.
  Check(Tree, {
      {"band spanning the area", [](auto& M) { return TPoint{M.Client - 2, M.Band / 2}; }, thtBandEdge, 0, -1, -1},
      {"its column cut by the area", [](auto& M) { return TPoint{M.Client - 2, M.Band + 2}; }, thtHeaderEdge, 0, 0,
       -1},
  });
  // Band 1 starts inside the area at 200 and runs past it only on the right, so the same points
  // give the plain band and its column 1 header.
  Tree->Declare({{200}, {800}}, {{0, 0, 200}, {1, 0, 400}, {1, 0, 400}});
  Tree->SetLeftCoord(0);
  Check(Tree, {
      {"band cut only on the right", [](auto& M) { return TPoint{M.Client - 2, M.Band / 2}; }, thtBand, 1, -1, -1},
      {"a cell of it", [](auto& M) { return TPoint{M.Client - 2, M.Band + 2}; }, thtHeader, 1, 1, -1},
  });
}
