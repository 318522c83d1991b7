// The tree list as the window server composes it: probes of text positions, colours, marks and lines.

#include "PaintFixture.h"

#include "platform/vcl/ImgList.h"
#include "treelist/zvTLPaint.h"

namespace {

// Two rows "a" and "b" under a header, the first focused.
TzvTreeListNode* TwoRows(TPaintTreeList* Tree) {
  TzvTreeListNode* A = Tree->Add();
  A->SetStrings(0, "Wa");
  A->SetStrings(1, "Wb");
  TzvTreeListNode* B = Tree->Add();
  B->SetStrings(0, "Wc");
  B->SetStrings(1, "Wd");
  Tree->SetFocusedNode(A, 0, false);
  return A;
}

TEST_F(PaintTest, TextStartsAfterTheIndentAndTheReservedImageColumn) {
  Make();
  TwoRows(Tree);
  Capture();
  const int Y = RowTop(0);
  const int H = Tree->RowHeight();
  const COLORREF Window = Sys(COLOR_WINDOW);
  // FirstInk scans x from 16 up to 80 within the row's inner band and gives the first column whose
  // pixel differs from the window colour, or -1 if none does; without an image list the text
  // starts 2 to 4 pixels past the 16-pixel content indent.
  const int Without = FirstInk(16, 80, Y + 2, Y + H - 2, Window);
  ASSERT_GE(Without, 18);
  EXPECT_LE(Without, 20);

  auto* Images = New<TImageList>(Form);
  Images->SetWidth(16);
  Images->SetHeight(16);
  // An index of -1 draws no image, so any shift in the text below comes only from the list being
  // assigned.
  Tree->ImageIndex = -1;
  Tree->SetImages(Images);
  Capture();
  const int With = FirstInk(16, 100, Y + 2, Y + H - 2, Window);
  // Assigning the list reserves its 16-pixel width, so a start of 19 without images becomes 35
  // with them.
  EXPECT_EQ(With - Without, 16) << "the image column is kept although no image is drawn";
  // Every third pixel of the reserved span, x 16 to 31 at mid-row, must still be window coloured,
  // since no image is painted there.
  for (int X = 16; X < 32; X += 3) EXPECT_EQ(Px(X, Y + H / 2), Window) << X;
}

struct TSelectionCase {
  const char* Name;
  bool Focused;
  bool HideSelection;
  // Holds a system colour index, turned into a pixel value by Sys when compared.
  int Expected;  // system colour of a selected cell
};

TEST_F(PaintTest, SelectedCellColoursFollowTheFocusAndHideSelection) {
  const TSelectionCase Cases[] = {
      {"focused", true, true, COLOR_HIGHLIGHT},
      {"unfocused, hidden", false, true, COLOR_WINDOW},
      {"unfocused, shown", false, false, COLOR_BTNFACE},
  };
  Make();
  TzvTreeListNode* A = TwoRows(Tree);
  Tree->Selection.insert(A);
  // Cell mode: only the focused column's cell takes the selection colour, which is why column 1 at
  // x 155 must stay window coloured in every case.
  Tree->SetTLOptions(Tree->TLOptions() & ~tloRowSelect);
  for (const auto& C : Cases) {
    // The focus is moved after the option is set and before each capture, so each case is painted
    // under its own pair of settings.
    Tree->SetHideSelection(C.HideSelection);
    if (C.Focused)
      FocusTree();
    else
      FocusOther();
    Capture();
    // The right end of the focused column's cell, clear of text and focus mark.
    EXPECT_EQ(Px(75, RowTop(0) + 3), Sys(C.Expected)) << C.Name;
    EXPECT_EQ(Px(155, RowTop(0) + 3), Sys(COLOR_WINDOW)) << C.Name << ": the other column";
  }
}

TEST_F(PaintTest, InvertSelectHighlightsEveryCellButTheFocusedOne) {
  Make({60, 60, 60});
  TzvTreeListNode* A = TwoRows(Tree);
  Tree->Selection.insert(A);
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() | tlxInvertSelect);
  // Columns are 0 to 59, 60 to 119 and 120 to 179, so x 55, 115 and 175 fall in columns 0, 1 and
  // 2.
  Tree->SetFocusedColumn(1);
  FocusTree();
  Capture();
  const int Y = RowTop(0) + Tree->RowHeight() / 2;
  // Columns 0 and 2 of the selected row show the highlight and the focused column 1 shows the
  // window colour; row b is not selected and stays window coloured.
  EXPECT_EQ(Px(55, Y), Sys(COLOR_HIGHLIGHT));
  EXPECT_EQ(Px(115, Y), Sys(COLOR_WINDOW));
  EXPECT_EQ(Px(175, Y), Sys(COLOR_HIGHLIGHT));
  EXPECT_EQ(Px(115, RowTop(1) + 4), Sys(COLOR_WINDOW)) << "the next row";
}

TEST_F(PaintTest, SortMarkNeedsAHeaderWiderThanFifteenPixels) {
  Make({15, 40});
  Tree->Sorts = {{0, csUp}, {1, csDown}};
  TwoRows(Tree);
  Capture();
  // The header row lies below the band panel, so the search spans from the panel's height down
  // through one header row height.
  const int Top = Tree->BandPanelHeight(), Bottom = Top + Tree->HeaderRowHeight();
  // Marked reports whether any shadow-coloured pixel lies in x from X1 up to X2, two pixels inside
  // the header's top and bottom.
  auto Marked = [&](int X1, int X2) {
    for (int X = X1; X < X2; ++X)
      for (int Y = Top + 2; Y < Bottom - 2; ++Y)
        if (Px(X, Y) == Sys(COLOR_BTNSHADOW)) return true;
    return false;
  };
  // Column 0 is exactly 15 wide, so no mark may appear in its x 2 to 12.
  EXPECT_FALSE(Marked(2, 13)) << "15 pixels wide";
  // Column 1 runs from 15 to 54; the search covers x 37 to 52, the rightmost 16 pixels less a
  // pixel at each side.
  EXPECT_TRUE(Marked(15 + 40 - 1 - 16 - 1, 15 + 40 - 2)) << "rightmost 16 pixels";
  // x 17 to 34 in column 1 must be clear, so the mark is confined to the right end and does not
  // spread over the caption.
  EXPECT_FALSE(Marked(17, 15 + 40 - 20)) << "left of the mark";
}

TEST_F(PaintTest, GridLinesAloneAreHorizontalAndWithPreviewGridAlsoVertical) {
  Make({60, 60});
  TwoRows(Tree);
  Tree->SetShowGrid(true);
  Tree->SetShowPreviewGrid(false);
  Capture();
  const COLORREF Line = ColorToRGB(Tree->GetGridLineColor());
  const int Y = RowTop(0) + 4;
  // The horizontal line is the last pixel row before the second row begins.
  EXPECT_EQ(Px(100, RowTop(1) - 1), Line) << "row line";
  // Without the preview grid nothing in x 56 to 63, around the boundary at 60, has the line
  // colour.
  for (int X = 56; X < 64; ++X) EXPECT_NE(Px(X, Y), Line) << X;

  Tree->SetShowPreviewGrid(true);
  Capture();
  // Column 0 covers x 0 to 59, so its vertical line takes x 59 rather than 60.
  EXPECT_EQ(Px(59, Y), Line) << "column line at the cell's last pixel";
  EXPECT_EQ(Px(100, RowTop(1) - 1), Line);
}

TEST_F(PaintTest, FlatHeaderRowOuterEdgesAreTallerThanItsSeparators) {
  Make({50, 50, 50});
  Tree->SetLookAndFeel(lfFlat);
  TwoRows(Tree);
  Capture();
  const int Top = Tree->BandPanelHeight(), Bottom = Top + Tree->HeaderRowHeight();
  // Extent counts the highlight-coloured pixels down one pixel column of the header row.
  auto Extent = [&](int X) {
    int N = 0;
    for (int Y = Top; Y < Bottom; ++Y) N += Px(X, Y) == Sys(COLOR_BTNHIGHLIGHT);
    return N;
  };
  // x 0 is the header row's outer left edge and x 50 the separator between columns 0 and 1.
  const int Outer = Extent(0), Separator = Extent(50);
  EXPECT_GT(Outer, Separator);
  EXPECT_GT(Separator, 0);
}

TEST_F(PaintTest, IndicatorShowsTheFiveImagesInOrder) {
  Make();
  Tree->SetShowIndicator(true);
  std::vector<TzvTreeListNode*> Nodes;
  for (int I = 0; I < 5; ++I) {
    Nodes.push_back(Tree->Add());
    // Indicator kinds 1 to 5 are expected to show list images 0 to 4.
    Tree->Indicators[Nodes.back()] = uint8_t(I + 1);
  }
  Capture();
  TImageList* Images = TreeListIndicatorImages();
  ASSERT_TRUE(Images);
  ASSERT_EQ(Images->Count(), 5);
  const int W = Tree->IndicatorWidth();
  ASSERT_GT(W, 0);
  // Each cell shows the list's image drawn on the header colour, as a bitmap of it shows it.
  for (int I = 0; I < 5; ++I) {
    const int Top = RowTop(I), H = Tree->RowHeight();
    auto* Expected = New<TBitmap>();
    Expected->SetSize(W, H);
    Expected->Canvas()->Brush()->SetColor(clBtnFace);
    Expected->Canvas()->FillRect({0, 0, W, H});
    // The image is centred with the odd pixel of the spare width put on the left: 3 spare pixels
    // give an offset of (3 + 1) / 2 = 2.
    Images->Draw(Expected->Canvas(), (W - Images->Width() + 1) / 2, (H - Images->Height() + 1) / 2, I);
    int Differences = 0;
    // A two-pixel margin on each side keeps the comparison off the cell's edges.
    for (int Y = 2; Y < H - 2; ++Y)
      for (int X = 2; X < W - 2; ++X)
        Differences += ColorToRGB(Expected->Canvas()->Pixels(X, Y)) != Px(X, Top + Y);
    EXPECT_EQ(Differences, 0) << "kind " << I + 1;
    Expected->Free();
  }
}

TEST_F(PaintTest, PreviewIsDrawnAtItsIndentInThePreviewFont) {
  Make({100, 100});
  TwoRows(Tree);
  Tree->Preview = "Preview";
  Tree->SetPreviewLines(1);
  Tree->SetTLOptions(Tree->TLOptions() | tloPreview);
  Capture();
  const int Bottom = RowTop(1);
  // The preview line lies at the bottom of the first row, just above the second row's top, with 2
  // extra pixels.
  const int Top = Bottom - Tree->PreviewLineHeight() - 2;
  // The blue test below depends on the preview font being pure blue.
  ASSERT_EQ(ColorToRGB(Tree->PreviewFont()->Color()), RGB(0, 0, 255));
  // Smoothed glyph edges blend into the background; their cores stay blue.
  auto Blue = [](COLORREF C) { return GetBValue(C) > 160 && GetRValue(C) < 100 && GetGValue(C) < 100; };
  // Pixel columns are scanned left to right, and the first one holding a blue core pixel gives
  // where the preview text starts.
  int First = -1;
  for (int X = 0; X < 200 && First < 0; ++X)
    for (int Y = Top; Y < Bottom; ++Y)
      if (Blue(Px(X, Y))) {
        First = X;
        break;
      }
  ASSERT_GE(First, 0);
  // The content indent (16), the preview's inset (1) and IndentDesc (20).
  EXPECT_GE(First, 16 + 1 + 20);
  // Up to 3 more pixels are allowed for the gap before a glyph's first solid core.
  EXPECT_LE(First, 16 + 1 + 20 + 3);
}

TEST_F(PaintTest, GroupRowIsOneCellWithColumnZerosText) {
  Make({60, 60});
  TzvTreeListNode* A = TwoRows(Tree);
  Tree->Groups.insert(A);
  // Grid style is what joins a group row's cells into one cell.
  Tree->SetGridStyle(true);
  Capture();
  const int Y1 = RowTop(0), Y2 = RowTop(1);
  // No text of column 1 and no cell edge: only column 0's text in the row.
  EXPECT_EQ(FirstInk(60, 120, Y1 + 2, Y2 - 2, Px(118, Y1 + 4)), -1);
  // Px(118, Y1 + 4) samples the group row's own background; against it nothing lies in x 60 to
  // 119, while column 0's text shows up between 16 and 59.
  EXPECT_NE(FirstInk(16, 60, Y1 + 2, Y2 - 2, Px(118, Y1 + 4)), -1);
}

TEST_F(PaintTest, GridModeLevelsTakeTheLevelColours) {
  Make({100, 60});
  Tree->SetGridStyle(true);
  Tree->LevelColors = {{0, clYellow}, {1, clAqua}};
  TzvTreeListNode* A = Tree->Add();
  A->SetStrings(0, "Root");
  TzvTreeListNode* Child = A->AddChild();
  Child->SetStrings(0, "Child");
  Child->AddChild()->SetStrings(0, "Leaf");
  // Expanding with true also opens the child, so the leaf shows as the third visible row.
  A->Expand(true);
  Capture();
  // The leaf's row: level cells 0 and 1 in their colours.
  const int Y = RowTop(2) + 3;
  // Each level cell is 16 wide: x 3 lies in level cell 0 and x 19 in level cell 1.
  EXPECT_EQ(Px(3, Y), ColorToRGB(clYellow));
  EXPECT_EQ(Px(19, Y), ColorToRGB(clAqua));
  // The root's expand glyph: its face colour inside the level cell.
  EXPECT_EQ(Px(8, RowTop(0) + Tree->RowHeight() / 2 - 3), Sys(COLOR_BTNFACE));
}

TEST_F(PaintTest, TreeModeDrawsButtonsAndLines) {
  Make({100, 60});
  TzvTreeListNode* A = Tree->Add();
  A->SetStrings(0, "Root");
  A->AddChild()->SetStrings(0, "One");
  A->AddChild()->SetStrings(0, "Two");
  Tree->Add()->SetStrings(0, "Next");
  A->Expand(false);
  Capture();
  const int H = Tree->RowHeight();
  const int Mid = RowTop(0) + H / 2;
  // The button's frame around the middle of the root's level cell.
  const int X = (0 + 16 - 9) / 2;
  // The 9-pixel button is centred in the 16-pixel level cell, so X = (16 - 9) / 2 = 3 is its left
  // frame column.
  EXPECT_EQ(Px(X, Mid), Sys(COLOR_GRAYTEXT));
  EXPECT_EQ(Px(X + 2, Mid), Sys(COLOR_WINDOWTEXT)) << "minus bar";
  // X + 4 at 2 pixels above the middle is where a vertical plus bar would cross; an expanded node
  // leaves it window coloured.
  EXPECT_EQ(Px(X + 4, Mid - 2), Sys(COLOR_WINDOW)) << "no plus bar while expanded";
  // The child's horizontal line, dotted: some of its pixels in the line colour.
  int Dots = 0;
  // x 24 to 31 covers 8 pixels of the child's horizontal line; a dotted line colours every other
  // one, so 3 to 5 are expected.
  for (int LX = 16 + 8; LX <= 16 + 15; ++LX) Dots += Px(LX, RowTop(1) + H / 2) == Sys(COLOR_GRAYTEXT);
  EXPECT_GE(Dots, 3);
  EXPECT_LE(Dots, 5);
}

}  // namespace

namespace {

TEST_F(PaintTest, DragOverAnUnfocusedTreeHighlightsTheFocusedRowWithoutAMark) {
  Make({80, 80});
  TwoRows(Tree);
  Tree->SetTLOptions(Tree->TLOptions() & ~tloRowSelect);
  Tree->SetHideFocusRect(false);
  FocusOther();
  Capture();
  // Unfocused: the focused cell carries the inverted frame, on its inner edge.
  const int Y = RowTop(0) + 1;
  // With the focus elsewhere and the focus frame not hidden, the focused cell's inner top edge is
  // not window coloured.
  EXPECT_NE(Px(40, Y), Sys(COLOR_WINDOW));
  auto* Drag = New<TDragObject>();
  // While a drag object is set, the whole focused row is highlighted and the frame is left out,
  // even in cell mode.
  Tree->SetDragOverObject(Drag);
  Capture();
  EXPECT_EQ(Px(40, Y), Sys(COLOR_HIGHLIGHT)) << "no mark while the drag lasts";
  EXPECT_EQ(Px(120, Y + 2), Sys(COLOR_HIGHLIGHT)) << "the whole focused row";
  // Only the focused row changes; row b stays window coloured.
  EXPECT_EQ(Px(120, RowTop(1) + 3), Sys(COLOR_WINDOW));
  // The tree drops the object before it is freed.
  Tree->SetDragOverObject(nullptr);
  Drag->Free();
}

}  // namespace

namespace {

TEST_F(PaintTest, ColumnLinesRunBesideTallerNeighboursAndThePartUnderACellLeavesThemWhole) {
  // One band header row in a panel of three: the columns span one, two and three header rows.
  Make({60, 60, 60}, 250, 150);
  // Each column is given a height of one, two or three lines in a band panel of three header rows;
  // cells in the rows are stacked the same way.
  Tree->Declare({{180}}, {{0, 0, 60, 0, true, 1}, {0, 0, 60, 0, true, 2}, {0, 0, 60, 0, true, 3}}, 3);
  Tree->SetShowGrid(true);
  Tree->SetShowPreviewGrid(true);
  Tree->CellColors = {{1, clYellow}, {2, clAqua}};
  TwoRows(Tree);
  Capture();
  const COLORREF Line = ColorToRGB(Tree->GetGridLineColor());
  const int H = Tree->DefaultRowHeight(), Top = RowTop(0);
  ASSERT_GE(RowTop(1) - Top, 3 * H);
  struct TProbe {
    const char* What;
    int X, Y;
    COLORREF Expected;
  };
  const TProbe Probes[] = {
      {"line beside the second cell, under the first", 59, Top + H + 3, Line},
      {"no line under both", 59, Top + 2 * H + 3, Sys(COLOR_WINDOW)},
      {"line beside the third cell, under the second", 119, Top + 2 * H + 3, Line},
      {"the second cell's first column, beside the part under the first", 60, Top + H + 3, ColorToRGB(clYellow)},
      {"the third cell's first column, beside the part under the second", 120, Top + 2 * H + 3, ColorToRGB(clAqua)},
      {"the part under the first cell", 30, Top + H + 3, Sys(COLOR_WINDOW)},
  };
  for (const auto& P : Probes) EXPECT_EQ(Px(P.X, P.Y), P.Expected) << P.What;
}

}  // namespace

namespace {

struct TPixelProbe {
  const char* What;
  int X, Y;
  COLORREF Expected;
};

TEST_F(PaintTest, FooterAndRowFooterCellsSitInTheirLines) {
  Make({80, 80}, 250, 180);
  Tree->SetShowFooter(true);
  Tree->SetShowRowFooter(true);
  Tree->FooterLevels = {0};
  Tree->FooterCells = {1};
  TzvTreeListNode* A = Tree->Add();
  A->SetStrings(0, "Wa");
  A->AddChild()->SetStrings(0, "Wb");  // the last child: the root's row footer follows it
  Tree->Add()->SetStrings(0, "Wc");
  A->Expand(false);
  Capture();
  TzvTreeListDrawInfo D;
  // CalcDrawInfo fills D, and every call is paired with FreeDrawInfo once the rectangles needed
  // are copied out.
  Tree->CalcDrawInfo(D);
  const int FooterTop = D.FooterRect.Top;
  Tree->FreeDrawInfo(D);
  // One footer line is the text height plus 7 pixels; cells in both footers are that tall.
  const int LineHeight = Tree->TextHeight() + 7;
  // The child's row ends with one row footer line, its cells one footer line tall.
  const int LineBottom = RowTop(2), LineTop = LineBottom - Tree->RowFooterHeight();
  const COLORREF Shadow = Sys(COLOR_BTNSHADOW), Light = Sys(COLOR_BTNHIGHLIGHT), Face = Sys(COLOR_BTNFACE);
  const COLORREF RowFooter = ColorToRGB(Tree->RowFooterColor());
  // If the row footer colour matched the highlight, the bottom-edge probe could not tell the cell
  // from the line.
  ASSERT_NE(RowFooter, Light);
  // Column 1 spans x 80 to 159: its footer cell's left edge is at 81, and its right edge at 160 -
  // 1 - 2 - 1 = 156.
  const TPixelProbe Probes[] = {
      // Footer: frame (2), cell inset by 1, sunken edge; the last cell ends 2 pixels short.
      {"footer cell's left edge", 81, FooterTop + 8, Shadow},
      {"footer cell's top edge", 120, FooterTop + 3, Shadow},
      {"footer cell's right edge", 160 - 1 - 2 - 1, FooterTop + 8, Light},
      {"footer cell's face", 150, FooterTop + 5, Face},
      {"no cell for the first column", 40, FooterTop + 3, Face},
      // Row footer: the line from the child's level on, cells inset by 1 below its top + 1.
      {"row footer line left of the cells", 20, LineTop + 4, RowFooter},
      {"row footer cell's left edge", 81, LineTop + 4, Shadow},
      {"row footer cell's bottom edge", 120, LineTop + LineHeight - 1, Light},
      {"row footer line under the cell", 120, LineBottom - 1, RowFooter},
      {"row footer cell's face", 120, LineTop + 4, RowFooter},
  };
  for (const auto& P : Probes) EXPECT_EQ(Px(P.X, P.Y), P.Expected) << P.What;
  // Text has to appear on the face of the footer cell and of the row footer cell, inside their
  // edges.
  EXPECT_NE(FirstInk(82, 155, FooterTop + 4, FooterTop + LineHeight, Face), -1) << "the footer cell's text";
  EXPECT_NE(FirstInk(82, 155, LineTop + 3, LineTop + LineHeight - 1, RowFooter), -1) << "the row footer's text";
}

TEST_F(PaintTest, NewItemRowEndsInItsSeparatorAndShowsTheInsertMark) {
  Make({80, 80}, 250, 150);
  Tree->SetShowIndicator(true);
  Tree->SetShowNewItemRow(true);
  TwoRows(Tree);
  Capture();
  TzvTreeListDrawInfo D;
  Tree->CalcDrawInfo(D);
  const TRect N = D.NewItemRowRect;
  const int Left = D.RowsRect.Left;
  Tree->FreeDrawInfo(D);
  // The separator takes the bottom 6 pixels, so the rectangle must be taller than that for the
  // probes to land on distinct parts.
  ASSERT_GT(N.Height(), 6);
  const COLORREF Face = Sys(COLOR_BTNFACE);
  const TPixelProbe Probes[] = {
      {"separator's top edge", Left + 100, N.Bottom - 6, Sys(COLOR_BTNHIGHLIGHT)},
      {"separator's face", Left + 100, N.Bottom - 3, Face},
      {"the row above the separator", Left + 100, N.Bottom - 8, Sys(COLOR_WINDOW)},
  };
  for (const auto& P : Probes) EXPECT_EQ(Px(P.X, P.Y), P.Expected) << P.What;
  // The indicator part shows the insert image over the row's whole height.
  TImageList* Images = TreeListIndicatorImages();
  ASSERT_TRUE(Images);
  const int W = Tree->IndicatorWidth(), H = N.Height();
  auto* Expected = New<TBitmap>();
  Expected->SetSize(W, H);
  Expected->Canvas()->Brush()->SetColor(clBtnFace);
  Expected->Canvas()->FillRect({0, 0, W, H});
  // Image 2 of the indicator list is drawn centred over the whole new item row, the same way as in
  // the indicator test.
  Images->Draw(Expected->Canvas(), (W - Images->Width() + 1) / 2, (H - Images->Height() + 1) / 2, 2);
  int Differences = 0;
  for (int Y = 2; Y < H - 2; ++Y)
    for (int X = 2; X < W - 2; ++X) Differences += ColorToRGB(Expected->Canvas()->Pixels(X, Y)) != Px(X, N.Top + Y);
  EXPECT_EQ(Differences, 0);
  Expected->Free();
}

}  // namespace

namespace {

TEST_F(PaintTest, FixedBandLineRunsWholeThroughTheRowLinesOfPlainRows) {
  Make({80, 150});
  Tree->Declare({{80, 0, true, -1}, {150}}, {{0, 0, 80}, {1, 0, 150}});
  Tree->SetShowGrid(true);
  TwoRows(Tree);
  Capture();
  TzvTreeListDrawInfo D;
  Tree->CalcDrawInfo(D);
  // The strip is measured from the right end of the fixed band's rectangle, inward.
  const int Right = D.LeftFixedBandRect.Right;
  Tree->FreeDrawInfo(D);
  const COLORREF Strip = ColorToRGB(Tree->FixedBandLineColor()), Line = ColorToRGB(Tree->GetGridLineColor());
  // Equal colours would let the strip probes pass even if the row line crossed the strip.
  ASSERT_NE(Strip, Line);
  const int RowLine = RowTop(1) - 1;
  // The strip covers FixedBandLineWidth columns that end at Right - 1 and stays unbroken at the
  // row line, while the row line continues two pixels away on each side.
  const TPixelProbe Probes[] = {
      {"the strip beside the cells", Right - 1, RowTop(0) + 4, Strip},
      {"the strip across the row line", Right - 1, RowLine, Strip},
      {"the strip's other column across the row line", Right - Tree->FixedBandLineWidth(), RowLine, Strip},
      {"the row line left of the strip", Right - Tree->FixedBandLineWidth() - 2, RowLine, Line},
      {"the row line right of the strip", Right + 2, RowLine, Line},
  };
  for (const auto& P : Probes) EXPECT_EQ(Px(P.X, P.Y), P.Expected) << P.What;
}

}  // namespace
