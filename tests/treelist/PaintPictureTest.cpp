// Whole pictures compared: scrolled against repainted, fixed bands against scrolled ones, focus marks
// against none; and the screenshots written for a person to look at.

#include "PaintFixture.h"

#include "vcl/TestFiles.h"
#include "platform/vcl/ImgList.h"

namespace {

class PaintPictureTest : public PaintTest {
 protected:
  // The pixels of a client rectangle, row by row.
  std::vector<COLORREF> Area(int X1, int Y1, int X2, int Y2) {
    std::vector<COLORREF> P;
    for (int Y = Y1; Y < Y2; ++Y)
      for (int X = X1; X < X2; ++X) P.push_back(Px(X, Y));
    return P;
  }
  // A tree of roots with children, all expanded.
  void Deep(int Roots) {
    for (int R = 0; R < Roots; ++R) {
      TzvTreeListNode* Root = Tree->Add();
      Root->SetStrings(0, "Root " + std::to_string(R));
      for (int C = 0; C < 3; ++C) Root->AddChild()->SetStrings(0, "Child " + std::to_string(C));
      Root->Expand(false);
    }
  }
};

struct TScrollCase {
  const char* Name;
  UINT Message;
  WPARAM Code;
  int StartTop;  // the top row before the scroll
};

// Moves within a page scroll the pixels already shown; longer ones repaint: either way the picture is the
// one a full repaint makes.
TEST_F(PaintPictureTest, DottedLinesAfterScrollingEqualAFullRepaint) {
  const TScrollCase Cases[] = {
      {"one row down", WM_VSCROLL, SB_LINEDOWN, 0},
      {"one step right", WM_HSCROLL, SB_LINERIGHT, 0},
      {"a page down", WM_VSCROLL, SB_PAGEDOWN, 0},
      {"a page up", WM_VSCROLL, SB_PAGEUP, 50},
      {"far down", WM_VSCROLL, SB_BOTTOM, 3},
      {"far up", WM_VSCROLL, SB_TOP, 100},
  };
  for (const auto& C : Cases) {
    // Bands wider than the tree, so that it scrolls sideways too.
    Make({120, 200}, 250, 200);
    Tree->Font()->SetSize(9);       // a '0' of odd width: an odd step sideways
    Tree->SetDefaultRowHeight(19);  // and an odd step down
    Deep(30);
    Tree->SetTopVisibleIndex(C.StartTop);
    // A focused row on screen before and after: its dotted mark is dotted from the window's origin.
    Tree->SetFocusedNode(Tree->GetVisibleNode(C.StartTop + 3), 0, false);
    FocusTree();
    Capture();
    const int Top = Tree->TopVisibleIndex();
    Tree->Perform(C.Message, C.Code, 0);
    Pump();
    Shot = THeadless::Screenshot();
    if (C.Message == WM_HSCROLL)
      ASSERT_EQ(Tree->LeftCoord() % 2, 1) << C.Name << ": an odd step shows a dot out of step";
    else if (C.Code == SB_LINEDOWN)
      ASSERT_EQ(Tree->TopVisibleIndex(), 1) << C.Name;
    else
      ASSERT_NE(Tree->TopVisibleIndex(), Top) << C.Name;
    const int W = Tree->ClientWidth(), H = Tree->ClientHeight();
    auto Scrolled = Area(0, 0, W, H);
    Tree->Invalidate();
    Pump();
    Shot = THeadless::Screenshot();
    EXPECT_TRUE(Scrolled == Area(0, 0, W, H)) << C.Name;
    Form->Free();
  }
}

TEST_F(PaintPictureTest, FixedBandStaysWhileTheOthersScroll) {
  Form = NewForm(360, 220);
  Tree = New<TPaintTreeList>(Form);
  Tree->Declare({{80, 0, true, -1}, {300}}, {{0, 0, 80}, {1, 0, 150}, {1, 0, 150}});
  Tree->SetShowBands(true);
  Place(Tree, 250, 150);
  Other = New<TEdit>(Form);
  Other->SetParent(Form);
  Other->SetBounds(260, 10, 90, 21);
  for (int I = 0; I < 4; ++I) {
    TzvTreeListNode* N = Tree->Add();
    for (int C = 0; C < 3; ++C) N->SetStrings(C, "Cell " + std::to_string(I) + "." + std::to_string(C));
  }
  Capture();
  const int H = Tree->ClientHeight();
  auto Fixed = Area(0, 0, 80, H - 20);
  auto Scrolling = Area(82, 0, 200, H - 20);
  Tree->Perform(WM_HSCROLL, SB_LINERIGHT, 0);
  Pump();
  Shot = THeadless::Screenshot();
  ASSERT_GT(Tree->LeftCoord(), 0);
  EXPECT_TRUE(Fixed == Area(0, 0, 80, H - 20));
  EXPECT_FALSE(Scrolling == Area(82, 0, 200, H - 20));
}

struct TMarkCase {
  const char* Mode;
  TzvTreeListOptions Options;
  TzvTreeListOptionsEx OptionsEx;
  bool WholeRow;
};

TEST_F(PaintPictureTest, ExactlyOneFocusMarkInEachMode) {
  const TMarkCase Cases[] = {
      {"cell", 0, 0, false},
      {"row", tloRowSelect, 0, true},
      {"invert", 0, tlxInvertSelect, true},
  };
  Make({70, 70, 70});
  TzvTreeListNode* A = Tree->Add();
  A->SetStrings(0, "Wa");
  Tree->Add()->SetStrings(0, "Wb");
  Tree->SetFocusedNode(A, 1, false);
  FocusTree();
  const int W = Tree->ClientWidth(), Top = RowTop(0), Bottom = RowTop(1);
  for (const auto& C : Cases) {
    Tree->SetTLOptions((Tree->TLOptions() & ~tloRowSelect) | C.Options | tloHideFocusRect);
    Tree->SetTLOptionsEx((Tree->TLOptionsEx() & ~tlxInvertSelect) | C.OptionsEx);
    Tree->SetFocusedColumn(1);
    Capture();
    auto Without = Area(0, Top, W, Bottom);
    Tree->SetTLOptions(Tree->TLOptions() & ~tloHideFocusRect);
    Capture();
    auto With = Area(0, Top, W, Bottom);
    // The differing pixels lie on the frame of their bounding box: one rectangle, drawn once.
    int L = W, R = -1, T = Bottom, B = -1;
    for (size_t I = 0; I < With.size(); ++I)
      if (With[I] != Without[I]) {
        const int X = int(I) % W, Y = Top + int(I) / W;
        L = std::min(L, X), R = std::max(R, X), T = std::min(T, Y), B = std::max(B, Y);
      }
    ASSERT_GE(R, 0) << C.Mode;
    int Inside = 0, OnFrame = 0;
    for (int Y = T; Y <= B; ++Y)
      for (int X = L; X <= R; ++X) {
        const size_t I = size_t(Y - Top) * size_t(W) + size_t(X);
        if (With[I] == Without[I]) continue;
        (X == L || X == R || Y == T || Y == B ? OnFrame : Inside)++;
      }
    EXPECT_EQ(Inside, 0) << C.Mode;
    EXPECT_GT(OnFrame, (R - L + B - T) / 2) << C.Mode;
    if (C.WholeRow) {
      EXPECT_GT(R - L, 150) << C.Mode;
    } else {
      // The second cell (70 to 140) shrunk by 1; a dotted frame may end one pixel short.
      EXPECT_EQ(L, 70 + 1) << C.Mode;
      EXPECT_GE(R, 140 - 3) << C.Mode;
      EXPECT_LE(R, 140 - 2) << C.Mode;
    }
  }
}

// Two bands (the left one fixed), three levels with images and tree lines, grid lines, a preview,
// the footer, the indicator, a selected row and two sort marks.
void BuildShowcase(PaintTest& T, TForm*& Form, TPaintTreeList*& Tree) {
  Form = T.NewFormFor(480, 300);
  Tree = New<TPaintTreeList>(Form);
  Tree->Declare({{150, 0, true, -1}, {300}}, {{0, 0, 150}, {1, 0, 100}, {1, 0, 100}, {1, 0, 100}});
  Tree->Captions = {{0, "Name"}, {1, "Size"}, {2, "Kind"}, {3, "Date"}};
  Tree->Sorts = {{0, csUp}, {2, csDown}};
  Tree->SetShowBands(true);
  Tree->SetShowGrid(true);
  Tree->SetShowIndicator(true);
  Tree->SetShowFooter(true);
  Tree->FooterCells = {1, 3};
  Tree->Preview = "A preview line under the row";
  Tree->SetTLOptions(Tree->TLOptions() | tloPreview);
  Tree->SetPreviewLines(1);
  auto* Images = New<TImageList>(Form);
  Images->SetWidth(16);
  Images->SetHeight(16);
  const TColor Colours[] = {clRed, clGreen, clBlue};
  for (TColor C : Colours) {
    auto* B = New<TBitmap>();
    B->SetSize(16, 16);
    B->Canvas()->Brush()->SetColor(clWhite);
    B->Canvas()->FillRect({0, 0, 16, 16});
    B->Canvas()->Brush()->SetColor(C);
    B->Canvas()->FillRect({3, 3, 13, 13});
    Images->AddMasked(B, clWhite);
    B->Free();
  }
  Tree->SetImages(Images);
  Tree->ImageIndex = 0;
  T.PlaceTree(Tree, 460, 260);
  TzvTreeListNode* Root = Tree->Add();
  Root->SetStrings(0, "Documents");
  TzvTreeListNode* Mid = Root->AddChild();
  Mid->SetStrings(0, "Letters");
  Mid->SetStrings(1, "12 KB");
  TzvTreeListNode* Leaf = Mid->AddChild();
  Leaf->SetStrings(0, "To Ann");
  Leaf->SetStrings(2, "Text");
  Root->AddChild()->SetStrings(0, "Notes");
  Tree->Add()->SetStrings(0, "Pictures");
  Root->Expand(true);
  Tree->Selection.insert(Mid);
  Tree->Indicators[Mid] = 1;
  Tree->SetFocusedNode(Mid, 0, false);
  Tree->SetFocus();
}

TEST_F(PaintPictureTest, ScreenshotsInBothLooks) {
  for (TzvLookAndFeel Look : {lfStandard, lfFlat}) {
    BuildShowcase(*this, Form, Tree);
    Tree->SetLookAndFeel(Look);
    Capture();
    const std::string File = NextToProgram(Look == lfFlat ? "TreeListFlat.png" : "TreeListStandard.png");
    ASSERT_TRUE(THeadless::SaveWindowScreenshot(Form->Handle(), File)) << File;
    // The selected row, the fixed band line and the footer's face.
    EXPECT_EQ(Px(Tree->ClientWidth() - 80, RowTop(1) + 3), Sys(COLOR_HIGHLIGHT));
    EXPECT_EQ(Px(Tree->IndicatorWidth() + 150 - 1, RowTop(0) + 3), ColorToRGB(clWindowFrame));
    Form->Free();
  }
}

}  // namespace
