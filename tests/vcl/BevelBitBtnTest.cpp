// TBevel's shapes and styles and TBitBtn up, pushed and disabled, by pixels of the composed screen.

#include <optional>
#include <string>
#include <vector>

#include "StdCtrlsFixture.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/ExtCtrls.h"

namespace {

class BevelBitBtn : public StdCtrlsTest {
 protected:
  std::unique_ptr<TSurface> Shot() { return THeadless::Screenshot(); }
  static COLORREF At(TSurface* S, TControl* C, int X, int Y) {
    TPoint P = C->ClientToScreen({X, Y});
    return S->PixelColor(P.X, P.Y);
  }
};

// F: the first colour of the style (shadow when lowered), S: the second, N: nothing drawn.
struct TSample {
  int X, Y;
  char Expect;
};

TEST_F(BevelBitBtn, BevelShapesAndStyles) {
  struct TCase {
    TBevelShape Shape;
    std::vector<TSample> Samples;
  };
  const std::vector<TCase> Cases{
      {bsBox, {{5, 0, 'F'}, {0, 5, 'F'}, {5, 19, 'S'}, {19, 5, 'S'}, {5, 1, 'N'}, {10, 10, 'N'}}},
      {bsFrame,
       {{5, 0, 'F'}, {5, 1, 'S'}, {0, 5, 'F'}, {1, 5, 'S'}, {5, 18, 'F'}, {5, 19, 'S'}, {18, 5, 'F'}, {19, 5, 'S'},
        {10, 10, 'N'}}},
      {bsTopLine, {{5, 0, 'F'}, {5, 1, 'S'}, {5, 2, 'N'}, {5, 19, 'N'}}},
      {bsBottomLine, {{5, 18, 'F'}, {5, 19, 'S'}, {5, 17, 'N'}, {5, 0, 'N'}}},
      {bsLeftLine, {{0, 5, 'F'}, {1, 5, 'S'}, {2, 5, 'N'}, {19, 5, 'N'}}},
      {bsRightLine, {{18, 5, 'F'}, {19, 5, 'S'}, {17, 5, 'N'}, {0, 5, 'N'}}},
      {bsSpacer, {{0, 0, 'N'}, {5, 0, 'N'}, {19, 19, 'N'}, {10, 10, 'N'}}},
  };
  std::vector<std::pair<TBevel*, const TCase*>> Bevels;
  int X = 10;
  for (auto& Case : Cases) {
    for (TBevelStyle Style : {bsLowered, bsRaised}) {
      auto* B = New<TBevel>(Form);
      B->SetBounds(X, Style == bsLowered ? 10 : 40, 20, 20);
      B->SetShape(Case.Shape);
      B->SetStyle(Style);
      B->SetParent(Form);
      Bevels.push_back({B, &Case});
    }
    X += 30;
  }
  ShowForm();
  auto S = Shot();
  const COLORREF Shadow = GetSysColor(COLOR_BTNSHADOW), Light = GetSysColor(COLOR_BTNHIGHLIGHT),
                 Face = GetSysColor(COLOR_BTNFACE);
  for (auto [B, Case] : Bevels) {
    const bool Lowered = B->Style() == bsLowered;
    for (auto& Sample : Case->Samples) {
      SCOPED_TRACE(std::to_string(int(B->Shape())) + (Lowered ? " lowered " : " raised ") +
                   std::to_string(Sample.X) + "," + std::to_string(Sample.Y));
      const COLORREF Want = Sample.Expect == 'N'   ? Face
                            : Sample.Expect == 'F' ? (Lowered ? Shadow : Light)
                                                   : (Lowered ? Light : Shadow);
      EXPECT_EQ(At(S.get(), B, Sample.X, Sample.Y), Want);
    }
  }
}

// A 16x16 glyph: a red square on fuchsia (transparent), and with Two a blue disabled image beside it.
void MakeGlyph(TBitmap* Glyph, bool Two) {
  auto* B = New<TBitmap>();
  B->SetSize(Two ? 32 : 16, 16);
  B->Canvas()->Brush()->SetColor(clFuchsia);
  B->Canvas()->FillRect({0, 0, B->Width(), 16});
  B->Canvas()->Brush()->SetColor(clRed);
  B->Canvas()->FillRect({4, 4, 12, 12});
  if (Two) {
    B->Canvas()->Brush()->SetColor(clBlue);
    B->Canvas()->FillRect({20, 4, 28, 12});
  }
  Glyph->Assign(B);
  B->Free();
}

// The bounding box of the pixels of one colour inside a control.
std::optional<TRect> Find(TSurface* S, TControl* C, COLORREF Color) {
  std::optional<TRect> R;
  for (int Y = 0; Y < C->Height(); ++Y)
    for (int X = 0; X < C->Width(); ++X) {
      TPoint P = C->ClientToScreen({X, Y});
      if (S->PixelColor(P.X, P.Y) != Color) continue;
      if (!R)
        R = TRect{X, Y, X + 1, Y + 1};
      else
        *R = {std::min(R->Left, X), std::min(R->Top, Y), std::max(R->Right, X + 1), std::max(R->Bottom, Y + 1)};
    }
  return R;
}

TEST_F(BevelBitBtn, BitButtonUpPushedAndDisabled) {
  auto* Button = Add<TBitBtn>(20, 20, 90, 27);
  Button->SetCaption("&Help");
  MakeGlyph(Button->Glyph(), false);
  auto* Own = Add<TBitBtn>(20, 60, 90, 27);
  MakeGlyph(Own->Glyph(), true);
  EXPECT_EQ(Own->NumGlyphs(), 2);
  int Clicks = 0;
  Button->OnClick = [&](TObject*) { ++Clicks; };
  ShowForm();

  auto S = Shot();
  const auto Up = Find(S.get(), Button, ColorToRGB(clRed));
  ASSERT_TRUE(Up);
  EXPECT_EQ(Up->Width(), 8);
  EXPECT_FALSE(Find(S.get(), Button, ColorToRGB(clFuchsia)));
  // Glyph and caption are centred together: the glyph starts left of the middle.
  EXPECT_LT(Up->Left, Button->Width() / 2 - 8);
  EXPECT_EQ(Up->Top, (Button->Height() - 16) / 2 + 4);

  // Held down: everything moves one pixel right and down; the click comes on release.
  TPoint P = Button->ClientToScreen({5, 5});
  THeadless::MouseMove(P.X, P.Y);
  THeadless::MouseDown();
  Pump();
  S = Shot();
  const auto Pushed = Find(S.get(), Button, ColorToRGB(clRed));
  ASSERT_TRUE(Pushed);
  EXPECT_EQ(Pushed->Left, Up->Left + 1);
  EXPECT_EQ(Pushed->Top, Up->Top + 1);
  THeadless::MouseUp();
  Pump();
  EXPECT_EQ(Clicks, 1);

  // Disabled without its own image: embossed, the shadow where the square was and light below-right of it.
  Button->SetEnabled(false);
  Own->SetEnabled(false);
  Pump();
  S = Shot();
  EXPECT_FALSE(Find(S.get(), Button, ColorToRGB(clRed)));
  EXPECT_EQ(At(S.get(), Button, Up->Left, Up->Top), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(At(S.get(), Button, Up->Right, Up->Bottom), GetSysColor(COLOR_BTNHIGHLIGHT));
  // With its own disabled image that one shows.
  EXPECT_TRUE(Find(S.get(), Own, ColorToRGB(clBlue)));
  EXPECT_FALSE(Find(S.get(), Own, ColorToRGB(clRed)));
}

TEST_F(BevelBitBtn, MarginAndLayoutPlaceTheGlyph) {
  auto* Left = Add<TBitBtn>(20, 20, 90, 27);
  MakeGlyph(Left->Glyph(), false);
  Left->SetCaption("OK");
  Left->SetMargin(6);
  auto* Top = Add<TBitBtn>(120, 20, 60, 60);
  MakeGlyph(Top->Glyph(), false);
  Top->SetLayout(blGlyphTop);
  Top->SetMargin(4);
  ShowForm();
  auto S = Shot();
  // The client starts inside a two-pixel frame.
  EXPECT_EQ(Find(S.get(), Left, ColorToRGB(clRed))->Left, 2 + 6 + 4);
  const auto T = Find(S.get(), Top, ColorToRGB(clRed));
  EXPECT_EQ(T->Top, 2 + 4 + 4);
  EXPECT_EQ(T->Left, (60 - 16) / 2 + 4);
}

}  // namespace
