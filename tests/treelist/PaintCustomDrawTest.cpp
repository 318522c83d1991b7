// Custom drawing, column fonts, colour overrides, the search match and a paint's robustness, each
// checked on the composed screen.

#include "PaintFixture.h"

#include <map>
#include <set>

#include "platform/base/Exceptions.h"
#include "platform/gdi/Objects.h"

namespace {

TzvTreeListNode* Rows(TPaintTreeList* Tree) {
  TzvTreeListNode* A = Tree->Add();
  A->SetStrings(0, "Wa");
  A->SetStrings(1, "Wb");
  Tree->Add()->SetStrings(0, "Wc");
  Tree->SetFocusedNode(A, 0, false);
  return A;
}

struct TDoneCase {
  const char* DoneAt;
  std::vector<std::string> Ran;  // hooks of the first data cell, in order
  bool Text;                     // the cell's text was drawn
};

TEST_F(PaintTest, DoneStopsTheCellChainAndTheTextWhereItIsSet) {
  const TDoneCase Cases[] = {
      {"", {"cell ex", "cell", "column"}, true},
      {"cell ex", {"cell ex"}, false},
      {"cell", {"cell ex", "cell"}, false},
      {"column", {"cell ex", "cell", "column"}, false},
  };
  Make({60, 60});
  Rows(Tree);
  Tree->CustomDraw = true;
  TzvTreeListNode* A = Tree->GetFirstNode();
  for (const auto& C : Cases) {
    // An empty cell first: a handler that takes the drawing over leaves the screen as it was.
    A->SetStrings(0, "");
    Tree->DoneAt.clear();
    Capture();
    A->SetStrings(0, "Wa");
    Tree->DoneAt = {C.DoneAt};
    Tree->Calls.clear();
    Capture();
    std::vector<std::string> Cell;
    for (const auto& Name : Tree->Calls)
      if (Name == "cell ex" || Name == "cell" || Name == "column") Cell.push_back(Name);
    ASSERT_GE(Cell.size(), C.Ran.size()) << C.DoneAt;
    Cell.resize(C.Ran.size());
    EXPECT_EQ(Cell, C.Ran) << C.DoneAt;
    const int Y = RowTop(0);
    // Done leaves the cell to the handler: nothing drawn there (the screen shows what was below).
    const bool Ink = FirstInk(16, 58, Y + 2, Y + Tree->RowHeight() - 2, Sys(COLOR_WINDOW)) != -1;
    EXPECT_EQ(Ink, C.Text) << C.DoneAt;
  }
}

struct TPartDoneCase {
  const char* DoneAt;
  std::set<std::string> Ran;      // hooks of the header, preview, footer and band
  std::set<std::string> Written;  // parts whose text was drawn
};

TEST_F(PaintTest, DoneStopsTheHeaderPreviewFooterAndBandChainsAndTheirText) {
  const std::set<std::string> All{"header", "column header", "preview", "preview cell", "footer", "band"};
  const std::set<std::string> Parts{"header", "preview", "footer", "band"};
  auto Without = [](std::set<std::string> S, const std::string& Name) {
    S.erase(Name);
    return S;
  };
  const TPartDoneCase Cases[] = {
      {"", All, Parts},
      {"header", Without(All, "column header"), Without(Parts, "header")},
      {"column header", All, Without(Parts, "header")},
      {"preview", Without(All, "preview cell"), Without(Parts, "preview")},
      {"preview cell", All, Without(Parts, "preview")},
      {"footer", All, Without(Parts, "footer")},
      {"band", All, Without(Parts, "band")},
  };
  Make({60, 60});
  Rows(Tree);
  Tree->CustomDraw = true;
  Tree->SetTLOptions(Tree->TLOptions() | tloPreview);
  Tree->SetPreviewLines(1);
  Tree->SetShowFooter(true);
  Tree->FooterCells = {0};
  Tree->DeclBands[0].Fixed = 0;
  Tree->SetShowBands(true);
  auto Blank = [&](bool On) {
    Tree->Preview = On ? " " : "Wp Wp";
    Tree->BandCaption = On ? "" : "Wb";
    Tree->Captions = On ? std::map<int, std::string>{} : std::map<int, std::string>{{0, "Wh"}};
    Tree->BlankFooters = On;
  };
  for (const auto& C : Cases) {
    // Blank parts first: a handler that takes the drawing over leaves the screen as it was.
    Blank(true);
    Tree->DoneAt.clear();
    Capture();
    Blank(false);
    Tree->DoneAt = {C.DoneAt};
    Tree->Calls.clear();
    Capture();
    std::set<std::string> Seen;
    for (const auto& Name : Tree->Calls)
      if (Name != "cell ex" && Name != "cell" && Name != "column") Seen.insert(Name);
    EXPECT_EQ(Seen, C.Ran) << C.DoneAt;
    TzvTreeListDrawInfo D;
    Tree->CalcDrawInfo(D);
    const int Band = Tree->BandPanelHeight(), Header = Tree->HeaderRowHeight(), Footer = D.FooterRect.Top;
    Tree->FreeDrawInfo(D);
    const int PreviewBottom = RowTop(1), PreviewTop = PreviewBottom - Tree->PreviewLineHeight() - 2;
    const COLORREF Face = Sys(COLOR_BTNFACE), Window = Sys(COLOR_WINDOW);
    std::set<std::string> Written;
    if (FirstInk(4, 116, 3, Band - 3, Face) != -1) Written.insert("band");
    if (FirstInk(4, 56, Band + 3, Band + Header - 3, Face) != -1) Written.insert("header");
    if (FirstInk(20, 116, PreviewTop + 1, PreviewBottom - 1, Window) != -1) Written.insert("preview");
    if (FirstInk(5, 55, Footer + 5, Footer + Tree->TextHeight() + 3, Face) != -1) Written.insert("footer");
    EXPECT_EQ(Written, C.Written) << C.DoneAt;
  }
}

TEST_F(PaintTest, GroupRowsAndNewItemRowCellsWithoutDataNeverReachTheColumn) {
  Make({60, 60});
  TzvTreeListNode* A = Rows(Tree);
  Tree->Groups.insert(A);
  Tree->CustomDraw = true;
  Tree->NewItemData = false;
  Tree->SetShowNewItemRow(true);
  Tree->Add();  // a third row of the plain kind reaches the column
  Capture();
  int Columns = 0;
  for (const auto& Name : Tree->Calls) Columns += Name == "column";
  // Two plain rows of two cells each; neither the group row nor the new-item row's two cells.
  EXPECT_EQ(Columns, 4);
}

TEST_F(PaintTest, ColumnFontKeepsTheSelectionTextColour) {
  Make({60, 60});
  TzvTreeListNode* A = Rows(Tree);
  auto* Bold = New<TFont>();
  Bold->Assign(Tree->Font());
  Bold->SetColor(clRed);
  Bold->SetStyle(TFontStyles{fsBold});
  Tree->ColumnFonts[0] = Bold;
  Tree->Selection.insert(A);
  FocusTree();
  Capture();
  auto Count = [&](int Row, auto Match) {
    int N = 0;
    for (int X = 16; X < 58; ++X)
      for (int Y = RowTop(Row) + 1; Y < RowTop(Row) + Tree->RowHeight() - 1; ++Y) N += Match(Px(X, Y));
    return N;
  };
  auto Red = [](COLORREF C) { return GetRValue(C) > 200 && GetGValue(C) < 80 && GetBValue(C) < 80; };
  auto White = [](COLORREF C) { return C == RGB(255, 255, 255); };
  EXPECT_EQ(Count(0, Red), 0) << "selected: the highlight text colour";
  EXPECT_GT(Count(0, White), 10);
  EXPECT_GT(Count(1, Red), 10) << "unselected: the column font's colour";
  Bold->Free();
}

TEST_F(PaintTest, HandlerColourChangesOnlyItsOwnCell) {
  Make({60, 60, 60});
  Rows(Tree);
  Tree->CellColors[0] = clYellow;
  Capture();
  const int Y = RowTop(0) + 3;
  EXPECT_EQ(Px(50, Y), ColorToRGB(clYellow));
  EXPECT_EQ(Px(110, Y), Sys(COLOR_WINDOW));
  EXPECT_EQ(Px(50, RowTop(1) + 3), ColorToRGB(clYellow)) << "the same column of the next row";
}

TEST_F(PaintTest, SearchMatchIsDrawnOverItsPrefixInTheSearchColours) {
  Make({120, 60});
  TzvTreeListNode* A = Tree->Add();
  A->SetStrings(0, "\xC3\xA9\xC3\xA9WWWW");  // two two-byte characters, then plain ones
  Tree->SetFocusedNode(A, 0, false);
  Tree->SetTLOptions(Tree->TLOptions() & ~tloRowSelect);
  FocusTree();
  // The pixel row just under the text's top: glyphs leave it, the match's opaque background does not.
  const int Y = RowTop(0) + 2;
  auto Extent = [&](COLORREF Colour) {
    int Right = -1;
    for (int X = 16; X < 118; ++X)
      if (Px(X, Y) == Colour) Right = X;
    return Right;
  };
  Tree->SetSearchState(true, 0, "\xC3\xA9\xC3\xA9");
  Tree->SetAutoSearchColor(clNone);
  Capture();
  // The focused node is the selected one without multi-select: its focused cell is drawn highlighted,
  // and the match inverts the highlight colour.
  const int Inverted = Extent(Sys(COLOR_HIGHLIGHT) ^ 0xFFFFFFu);
  // The match is drawn in the cell's own font: it ends where the prefix ends in the plain text.
  TMeasureCanvas Measure;
  Measure.Font()->Assign(Tree->Font());
  const int PrefixEnd = 16 + 2 + Measure.TextWidth("\xC3\xA9\xC3\xA9") - 1;
  EXPECT_NEAR(Inverted, PrefixEnd, 1) << "only the two characters of the prefix";
  Tree->SetAutoSearchColor(clLime);
  Capture();
  const int Lime = Extent(ColorToRGB(clLime));
  EXPECT_EQ(Lime, Inverted);
  Tree->SetSearchState(false, -1, "");
  Capture();
  EXPECT_EQ(Extent(ColorToRGB(clLime)), -1);
}

TEST_F(PaintTest, FailingHandlerReachesTheApplicationAndTheNextPaintIsWhole) {
  Make({60, 60});
  Rows(Tree);
  Capture();
  std::string Caught;
  Application->OnException = [&](TObject*, Exception& E) { Caught = E.Message(); };
  const int Objects = GdiObjectCount();
  Tree->OnCell = [] { throw Exception("broken handler"); };
  Capture();
  EXPECT_EQ(Caught, "broken handler");
  EXPECT_EQ(GdiObjectCount(), Objects) << "brushes, bitmap and clip regions freed on failure";
  Tree->OnCell = nullptr;
  Tree->Invalidate();
  Capture();
  EXPECT_NE(FirstInk(16, 58, RowTop(0) + 2, RowTop(1) - 2, Sys(COLOR_WINDOW)), -1);
  EXPECT_EQ(GdiObjectCount(), Objects);
  Application->OnException = nullptr;
}

TEST_F(PaintTest, DragImagesTakeTheirSizes) {
  Make({60, 0});
  TzvTreeListNode* A = Rows(Tree);
  Tree->DeclColumns[0].Width = 5000;  // the band takes its columns' width
  Tree->LayoutChanged();
  Tree->CreateBandDragImage(0);
  ASSERT_TRUE(Tree->DragImages());
  EXPECT_EQ(Tree->DragImages()->Width(), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(Tree->DragImages()->Height(), std::max(Tree->BandPanelHeight(), 1));
  Tree->DeclColumns[1].Shown = false;
  Tree->CreateHeaderDragImage(1);
  EXPECT_EQ(Tree->DragImages()->Width(), 20);
  EXPECT_EQ(Tree->DragImages()->Height(), Tree->HeaderRowHeight());
  Tree->CreateNodeDragImage(A, 0);
  EXPECT_EQ(Tree->DragImages()->Width(), 126);
  EXPECT_EQ(Tree->DragImages()->Height(), Tree->CalcRowHeight(A) + 6);
  EXPECT_EQ(Tree->DragImages()->Count(), 1);
}

}  // namespace
