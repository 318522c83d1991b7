// Editors composed on a form headless and written as PNGs beside the test program for a person to look
// at; a few pixels are checked here.

#include "EditorHost.h"
#include "editors/zvHalftone.h"

namespace {

class EditorPicturesTest : public EditorHostTest {};

TEST_F(EditorPicturesTest, ATextEditorShowingASelection) {
  Host->Text = "Selected and not";
  Host->Border = bsSingle;
  Host->SetColor(clWindow);  // the editor takes the host's colour
  auto* E = Open<TzvInplaceTextEdit>({20, 30, 200, 50});
  E->SetSelStart(0);
  E->SetSelLength(8);
  Pump();
  ASSERT_TRUE(THeadless::SaveScreenshot(NextToProgram("editors_text.png")));
  auto Shot = THeadless::Screenshot();
  auto Count = [&](COLORREF Colour, int FromX, int ToX) {
    int N = 0;
    const TPoint Origin = E->ClientToScreen({0, 0});
    for (int X = FromX; X < ToX; ++X)
      for (int Y = 0; Y < E->ClientHeight(); ++Y) N += Shot->PixelColor(Origin.X + X, Origin.Y + Y) == Colour;
    return N;
  };
  // The selection's highlight starts at the text's left; the far right of the editor is plain window.
  const int W = E->ClientWidth();
  EXPECT_GT(Count(GetSysColor(COLOR_HIGHLIGHT), 0, W / 4), 0);
  EXPECT_EQ(Count(GetSysColor(COLOR_HIGHLIGHT), W - 30, W), 0);
  EXPECT_GT(Count(GetSysColor(COLOR_WINDOW), W - 30, W), 0);
  // A single border: the editor's outer pixels are not the window colour.
  const TPoint Corner = E->ClientToScreen({0, 0});
  EXPECT_NE(Shot->PixelColor(Corner.X - 1, Corner.Y + 5), GetSysColor(COLOR_WINDOW));
}

constexpr COLORREF Stripes[] = {0x2020E0, 0x20C020, 0xE02020, 0x20C0C0};
COLORREF Stripe(int X) { return Stripes[(X / 4) % 4]; }

// Coloured columns with the highlight over a rectangle at an even and one at an odd corner.
class TStripes : public TCustomControl {
 public:
  using TCustomControl::TCustomControl;
  static constexpr TRect Even{10, 10, 70, 40}, Odd{81, 11, 141, 41};

 protected:
  void Paint() override {
    HDC DC = Canvas()->Handle();
    for (int X = 0; X < ClientWidth(); ++X) {
      HBRUSH B = CreateSolidBrush(Stripe(X));
      TRect R{X, 0, X + 1, ClientHeight()};
      FillRect(DC, &R, B);
      DeleteObject(B);
    }
    DrawHalftoneHighlight(DC, Even);
    DrawHalftoneHighlight(DC, Odd);
  }
};

TEST_F(EditorPicturesTest, TheHighlightOverStripesAtBothParities) {
  auto* Box = New<TStripes>(Form);
  Box->SetParent(Form);
  Box->SetBounds(11, 7, 160, 60);  // odd on the screen too
  Box->BringToFront();
  Pump();
  ASSERT_TRUE(THeadless::SaveScreenshot(NextToProgram("editors_halftone.png")));
  auto Shot = THeadless::Screenshot();
  const COLORREF Highlight = GetSysColor(COLOR_HIGHLIGHT);
  for (const TRect& R : {TStripes::Even, TStripes::Odd}) {
    int Wrong = 0;
    for (int Y = R.Top - 2; Y < R.Bottom + 2; ++Y)
      for (int X = R.Left - 2; X < R.Right + 2; ++X) {
        const TPoint P = Box->ClientToScreen({X, Y});
        const bool Lit = PtInRect(&R, TPoint{X, Y}) && (X + Y) % 2 == 0;
        Wrong += Shot->PixelColor(P.X, P.Y) != (Lit ? Highlight : Stripe(X));
      }
    EXPECT_EQ(Wrong, 0) << R.Left;
  }
}

}  // namespace
