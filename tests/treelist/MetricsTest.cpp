// Band and column widths with and without automatic width, the sizing limits, snaps and results, the
// operations that apply a new size, and row-footer levels.

#include "LayoutFixture.h"

#include <numeric>
#include <random>

namespace {

class MetricsTest : public TreeListTest {
 protected:
  TLayoutTreeList* NewLayoutTree(int Width = 380, int Height = 250) {
    TForm* Form = NewForm(500, 400);
    auto* Tree = New<TLayoutTreeList>(Form);
    Tree->SetBounds(0, 0, Width, Height);
    Tree->SetParent(Form);
    Fill(Tree, {"a", "b"});
    Tree->LayoutChanged();
    Pump();
    return Tree;
  }
  static int ClientWidth(TLayoutTreeList* Tree) { return Tree->ClientRect().Width(); }
  static std::vector<int> DisplayWidths(TLayoutTreeList* Tree) {
    std::vector<int> W;
    for (int B = 0; B < Tree->GetVisibleBandCount(); ++B) W.push_back(Tree->GetBandDisplayWidth(B));
    return W;
  }
  static std::string Log(TLayoutTreeList* Tree) {
    std::string S;
    for (const auto& L : Tree->Log) S += (S.empty() ? "" : "; ") + L;
    Tree->Log.clear();
    return S;
  }
};

}  // namespace

TEST_F(MetricsTest, ColumnsShareTheirBandsWidth) {
  struct Case {
    const char* Name;
    std::vector<TColumnDecl> Columns;
    int BandWidth;
    std::vector<int> Expected;
  };
  const Case Cases[] = {
      {"in proportion", {{0, 0, 50}, {0, 0, 100}, {0, 0, 50}}, 300, {75, 150, 75}},
      {"a minimum above its share", {{0, 0, 50, 120}, {0, 0, 100}, {0, 0, 50}}, 300, {120, 120, 60}},
      {"a column that cannot be sized", {{0, 0, 50, 0, false}, {0, 0, 100}, {0, 0, 50}}, 300, {50, 167, 83}},
      {"all widths 0", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 300, {0, 0, 300}},
      {"narrower than the minimums", {{0, 0, 100, 80}, {0, 0, 100, 80}}, 100, {80, 20}},
      {"a single column takes it all", {{0, 0, 10}}, 250, {250}},
  };
  auto* Tree = NewLayoutTree();
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() & ~tlxBandHeaderWidth);
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Tree->Declare({{C.BandWidth}}, C.Columns);
    std::vector<int> Widths;
    Tree->CalcRowColumnWidths(0, 0, C.BandWidth, Widths);
    EXPECT_EQ(Widths, C.Expected);
    // A column's display width is the same distribution over its band's display width.
    if (Tree->GetBandDisplayWidth(0) == C.BandWidth) {
      for (size_t I = 0; I < C.Expected.size(); ++I) EXPECT_EQ(Tree->GetColumnDisplayWidth(int(I)), C.Expected[I]);
    }
  }
}

TEST_F(MetricsTest, BandWidthsWithAndWithoutAutomaticWidth) {
  auto* Tree = NewLayoutTree();
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() & ~tlxBandHeaderWidth);
  Tree->Declare({{100, 200}, {200}, {100}}, {});
  // Without automatic width a band shows its stored width, at least its minimum.
  EXPECT_EQ(DisplayWidths(Tree), (std::vector<int>{200, 200, 100}));
  EXPECT_EQ(Tree->GetBandsTotalWidth(), 500);

  // With it, the band whose minimum exceeds its share keeps the minimum, the others share the rest by
  // their natural widths and the last takes the remainder.
  Tree->SetTLOptions(Tree->TLOptions() | tloAutoWidth);
  int A = ClientWidth(Tree);
  EXPECT_EQ(Tree->GetBandsTotalWidth(), A);
  int Grown = MulDiv(A - 200, 200, 300);
  EXPECT_EQ(DisplayWidths(Tree), (std::vector<int>{200, Grown, A - 200 - Grown}));

  // Bands that cannot be sized keep their widths; the total is then the sum of their minimums.
  Tree->Declare({{100, 0, false}, {150, 0, false}}, {});
  EXPECT_EQ(Tree->GetBandsTotalWidth(), 250);
  EXPECT_EQ(DisplayWidths(Tree), (std::vector<int>{100, 150}));

  // Zero widths and minimums share nothing and never give -1.
  Tree->Declare({{0}, {0}, {0}}, {});
  EXPECT_EQ(DisplayWidths(Tree), (std::vector<int>{0, 0, A}));

  // With header widths a band is as wide as its widest header row.
  Tree->SetTLOptions(Tree->TLOptions() & ~tloAutoWidth);
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() | tlxBandHeaderWidth);
  Tree->Declare({{10}}, {{0, 0, 60}, {0, 0, 70}, {0, 1, 90}}, 2);
  EXPECT_EQ(Tree->GetBandDisplayWidth(0), 130);
}

TEST_F(MetricsTest, AutomaticWidthsFillTheClientExactly) {
  auto* Tree = NewLayoutTree();
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() & ~tlxBandHeaderWidth);
  Tree->SetTLOptions(Tree->TLOptions() | tloAutoWidth);
  std::mt19937 Random(20261214);
  auto Pick = [&](int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Random); };
  for (int Round = 0; Round < 60; ++Round) {
    SCOPED_TRACE(Round);
    std::vector<TBandDecl> Bands(size_t(Pick(1, 6)));
    int MinSum = 0;
    bool AnySizable = false;
    for (auto& B : Bands) {
      B = {Pick(0, 300), Pick(0, 120), Pick(0, 9) < 7};
      MinSum += B.Sizable ? B.MinWidth : B.Width;
      AnySizable = AnySizable || B.Sizable;
    }
    Tree->SetBounds(0, 0, Pick(100, 800), 250);
    Tree->Declare(Bands, {});
    std::vector<int> W = DisplayWidths(Tree);
    int Total = Tree->GetBandsTotalWidth();
    EXPECT_EQ(std::accumulate(W.begin(), W.end(), 0), Total);
    if (AnySizable && ClientWidth(Tree) >= MinSum) {
      EXPECT_EQ(Total, ClientWidth(Tree));
    }
  }
}

TEST_F(MetricsTest, SizingABandGivesTheDifferenceToItsNeighbours) {
  auto* Tree = NewLayoutTree();
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() & ~tlxBandHeaderWidth);
  Tree->SetTLOptions(Tree->TLOptions() | tloAutoWidth);
  Tree->Declare({{100}, {100}, {100}}, {});
  std::vector<int> W = DisplayWidths(Tree);
  int T = W[1] + W[2], New = T + W[0] - 150;
  int First = MulDiv(W[1], New, T);
  Tree->SetBandWidthAuto(0, 150);
  EXPECT_EQ(Log(Tree), "hidden bands " + std::to_string(New) + "/" + std::to_string(T) + "; band 0=150; band 1=" +
                           std::to_string(First) + "; band 2=" + std::to_string(New - First));
  EXPECT_EQ(Tree->LockCount(), 0);

  // The last band takes from the bands before it.
  W = DisplayWidths(Tree);
  T = W[0] + W[1];
  New = T + W[2] - 50;
  First = MulDiv(W[0], New, T);
  Tree->SetBandWidthAuto(2, 50);
  EXPECT_EQ(Log(Tree), "hidden bands " + std::to_string(New) + "/" + std::to_string(T) + "; band 0=" +
                           std::to_string(First) + "; band 1=" + std::to_string(New - First) + "; band 2=50");

  // Without automatic width a band's columns scale with it.
  Tree->SetTLOptions(Tree->TLOptions() & ~tloAutoWidth);
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() | tlxBandHeaderWidth);
  Tree->Declare({{200}}, {{0, 0, 100}, {0, 0, 100}});
  Tree->SetBandWidthScaled(0, 300);
  EXPECT_EQ(Log(Tree), "column 0=150; column 1=150; hidden columns 0 300/200; band 0=300");
}

TEST_F(MetricsTest, SizingAColumnInsideItsBand) {
  auto* Tree = NewLayoutTree();
  Tree->Declare({{300}}, {{0, 0, 100}, {0, 0, 100}, {0, 0, 100}, {0, 1, 300}}, 2);
  Tree->SetColumnWidthShared(0, 0, 160);
  EXPECT_EQ(Log(Tree), "hidden columns 0 140/200; column 0=160; column 1=70; column 2=70; column 3=300");
  // The last column of the row takes from the columns before it.
  Tree->SetColumnWidthShared(0, 2, 40);
  EXPECT_EQ(Log(Tree), "hidden columns 0 260/230; column 0=181; column 1=79; column 2=40; column 3=300");

  // Sized in its band, a column widens the band: its row keeps the other widths, other rows scale.
  Tree->Declare({{200}}, {{0, 0, 100}, {0, 0, 100}, {0, 1, 200}}, 2);
  Tree->SetColumnWidthInBand(0, 0, 150);
  EXPECT_EQ(Log(Tree), "column 0=150; column 1=100; column 2=250; hidden columns 0 250/200");

  // Switching automatic width off keeps the widths it showed.
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() | tlxKeepColumnWidth);
  Tree->SetTLOptions(Tree->TLOptions() | tloAutoWidth);
  Tree->Declare({{200}}, {{0, 0, 100}, {0, 0, 100}});
  int A = ClientWidth(Tree);
  int Shown0 = Tree->GetColumnDisplayWidth(0);
  Tree->Log.clear();
  Tree->SetTLOptions(Tree->TLOptions() & ~tloAutoWidth);
  EXPECT_EQ(Tree->DeclColumns[0].Width, Shown0);
  EXPECT_EQ(Tree->DeclColumns[0].Width + Tree->DeclColumns[1].Width, A);
}

TEST_F(MetricsTest, SizingLimitsSnapsAndResults) {
  auto* Tree = NewLayoutTree();
  Tree->SetShowBands(true);
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() & ~tlxBandHeaderWidth);
  Tree->Declare({{150, 40}, {150, 30}}, {{0, 0, 100, 20}, {0, 0, 50, 10}, {1, 0, 150}});
  int A = ClientWidth(Tree);
  int Min, Max;
  Tree->GetBandSizingLimits(1, Min, Max);
  EXPECT_EQ(Min, 150 + 30);
  EXPECT_EQ(Max, A - 2);
  Tree->GetColumnSizingLimits(1, Min, Max);
  EXPECT_EQ(Min, 100 + 10);
  EXPECT_EQ(Max, 150);  // the right edge of its band
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() | tlxFullSizing);
  Tree->GetBandSizingLimits(1, Min, Max);
  EXPECT_EQ(Max, 100000);
  Tree->GetColumnSizingLimits(1, Min, Max);
  EXPECT_EQ(Max, 100000);
  EXPECT_EQ(Tree->BandWidthAt(1, 230), 230 - 150 + 2);
  EXPECT_EQ(Tree->ColumnWidthAt(1, 130), 130 - 100 + 1);

  // Panel edges snap to whole rows: the band panel at the midpoints between its heights, the header
  // panel by half rows, from 1 up to the maximum row count.
  auto Bottom = [&](int Rows) { return Tree->GetBandPanelHeight(Rows); };
  struct Snap {
    int Y, Expected;
  };
  for (Snap S : {Snap{-20, Bottom(1)}, Snap{(Bottom(1) + Bottom(2)) / 2 - 1, Bottom(1)},
                 Snap{(Bottom(1) + Bottom(2) + 1) / 2, Bottom(2)}, Snap{5000, Bottom(5)}}) {
    SCOPED_TRACE(S.Y);
    Tree->GetBandPanelSizingPos(S.Y, Min, Max);
    EXPECT_EQ(Min, S.Expected);
    EXPECT_EQ(Max, S.Expected);
  }
  EXPECT_EQ(Tree->BandRowCountAt(Bottom(1) - 1), 0);
  EXPECT_EQ(Tree->BandRowCountAt(Bottom(2)), 2);
  EXPECT_EQ(Tree->BandRowCountAt(Bottom(2) + 1), 2);
  EXPECT_EQ(Tree->BandRowCountAt(5000), 5);

  int Top = Tree->BandPanelHeight(), HR = Tree->HeaderRowHeight();
  for (Snap S : {Snap{-100, 1}, Snap{Top + HR + HR / 2 - 1, 1}, Snap{Top + HR + (HR + 1) / 2, 2}, Snap{9000, 4}}) {
    SCOPED_TRACE(S.Y);
    Tree->GetHeaderPanelSizingPos(S.Y, Min, Max);
    EXPECT_EQ(Min, Top + S.Expected * HR);
    EXPECT_EQ(Max, Min);
  }
  EXPECT_EQ(Tree->HeaderRowCountAt(Top), 1);
  EXPECT_EQ(Tree->HeaderRowCountAt(Top + 3 * HR), 3);
}

TEST_F(MetricsTest, RowLineHeightStopsAtTheRequestedHeight) {
  // Rows whose line count handler pins the line height at 40 do not grow below it.
  struct TPinnedTree : TLayoutTreeList {
    using TLayoutTreeList::TLayoutTreeList;
    int GetRowLineCount(TzvTreeListNode*, int& LineHeight) override {
      LineHeight = std::max(LineHeight, 40);
      return 1;
    }
  };
  TForm* Form = NewForm(500, 400);
  auto* Tree = New<TPinnedTree>(Form);
  Tree->SetBounds(0, 0, 300, 200);
  Tree->SetParent(Form);
  Tree->Add();
  Tree->LayoutChanged();
  Tree->Declare({{200}}, {{0, 0, 200}});
  TzvTreeListNode* Node = Tree->Items(0);
  int Line = Tree->RowHeight();
  int Default = Tree->DefaultRowHeight();
  EXPECT_EQ(Tree->RowLineHeightFor(Node, Line + 7), Line + 7);
  EXPECT_EQ(Tree->RowLineHeightFor(Node, Line - 1), Default);
  EXPECT_EQ(Tree->RowLineHeightFor(nullptr, 60), Default);
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() | tlxRowAutoHeight);
  ASSERT_TRUE(Tree->IsAutoRowHeightActive());
  EXPECT_EQ(Tree->RowLineHeightFor(Node, 45), 45);
  EXPECT_EQ(Tree->RowLineHeightFor(Node, 40), 40);
  EXPECT_EQ(Tree->RowLineHeightFor(Node, 39), Default);
  int Limit, Top;
  Tree->GetRowSizingLimits(Node, Top, Limit);
  TRect Row;
  Tree->GetNodeRect(Node, Row);
  EXPECT_EQ(Top, Row.Top + 40);
  EXPECT_EQ(Limit, Tree->ClientRect().Bottom - 1);
}

TEST_F(MetricsTest, RowFooterLevelsOfTwoOfThreeLevels) {
  auto* Tree = NewLayoutTree();
  Tree->ClearNodes();
  Fill(Tree, {"a", "a/b", "a/b/c", "a/b/c/d", "e", "e/f", "e/g"});
  Tree->FooterLevels = {0, 2};
  Tree->SetShowRowFooter(true);
  Tree->Items(0)->Expand(true);
  TzvTreeListNode* D = Tree->Items(0)->Items(0)->Items(0)->Items(0);
  TzvTreeListNode* C = D->Parent();
  ASSERT_EQ(Tree->GetRowFooterCount(D), 2);
  EXPECT_EQ(Tree->GetRowFooterLevel(D, 0), 2);
  EXPECT_EQ(Tree->GetRowFooterLevel(D, 1), 0);
  EXPECT_EQ(Tree->GetRowFooterLevel(D, 2), -1);
  EXPECT_EQ(Tree->CountRowFootersBelowLevel(D, 0), 0);
  EXPECT_EQ(Tree->CountRowFootersBelowLevel(D, 1), 1);
  EXPECT_EQ(Tree->CountRowFootersBelowLevel(D, 3), 2);
  EXPECT_EQ(Tree->CountRowFootersBelowLevel(C, 3), -1);  // has children
  TzvTreeListNode* F = Tree->Items(1)->Items(0);
  EXPECT_EQ(Tree->CountRowFootersBelowLevel(F, 3), -1);  // not the last of its siblings
  EXPECT_EQ(Tree->CountRowFootersBelowLevel(F->GetNextSibling(), 3), 1);
}
