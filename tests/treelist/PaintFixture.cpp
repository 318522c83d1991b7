/*
 * These fixture methods build a form holding the painting tree with an edit beside it, let the
 * window server paint, and probe the screenshot in the tree's client coordinates. Make must run
 * first; Px, FirstInk and the ink checks read the shot taken by the latest Capture.
 */
#include "PaintFixture.h"

// The form is 120 pixels wider than the tree so it can hold the 100-wide edit at Width + 10; all
// columns share one band, whose width is their sum, e.g. {80, 80} gives 160.
void PaintTest::Make(std::vector<int> Widths, int Width, int Height) {
  Form = NewForm(Width + 120, Height + 40);
  Tree = New<TPaintTreeList>(Form);
  std::vector<TColumnDecl> Columns;
  int Total = 0;
  for (int W : Widths) {
    Columns.push_back({0, 0, W});
    Total += W;
  }
  Tree->Declare({{Total}}, Columns);
  Place(Tree, Width, Height);
  Other = New<TEdit>(Form);
  Other->SetParent(Form);
  Other->SetBounds(Width + 10, 10, 100, 21);
  Pump();
}

void PaintTest::Capture() {
  Tree->LayoutChanged();
  Pump();
  Shot = THeadless::Screenshot();
}

COLORREF PaintTest::Px(int X, int Y) const {
  TPoint P = Tree->ClientToScreen({X, Y});
  return Shot->PixelColor(P.X, P.Y);
}

// The scan runs column by column, so it returns the leftmost x that has any pixel in [Y1, Y2)
// differing from Background.
int PaintTest::FirstInk(int X1, int X2, int Y1, int Y2, COLORREF Background) const {
  for (int X = X1; X < X2; ++X)
    for (int Y = Y1; Y < Y2; ++Y)
      if (Px(X, Y) != Background) return X;
  return -1;
}

void PaintTest::FocusTree() {
  // The input code that focuses the tree on a click lands later; the focus goes there directly.
  Tree->SetFocus();
  Pump();
}

void PaintTest::FocusOther() {
  TPoint P = Other->ClientToScreen({5, 5});
  THeadless::Click(P.X, P.Y);
  Pump();
}

int PaintTest::RowTop(int Index) const {
  TzvTreeListDrawInfo D;
  Tree->CalcDrawInfo(D);
  int Top = D.RowsRect.Top;
  // The heights of the first Index drawn rows are added to the rows' top, so an Index past the
  // drawn rows gives the bottom of the last drawn row; FreeDrawInfo must pair with CalcDrawInfo.
  for (int I = 0; I < Index && I < int(D.Rows.size()); ++I) Top += D.Rows[size_t(I)].Height;
  Tree->FreeDrawInfo(D);
  return Top;
}
