// The large button on toolbars: its measures for each glyph layout, rotation and the drop-down arrow, and
// the glyph it shows when only a hot picture exists.

#include <string>

#include "ToolbarFixture.h"
#include "bars/zvBarExtItems.h"
#include "platform/gdi/Surface.h"
#include "platform/vcl/Graphics.h"

namespace {

// NewLargeBar makes a new shown bar for each button and keeps it in Bar, which TextHeight and
// TextWidth measure with.
class LargeButtonTest : public ToolbarTest {
 protected:
  // A shown bar holding one large button.
  TzvBarLargeButton* NewLargeBar(TzvBarDockingStyle Style, const std::string& Caption, bool Rotate = false) {
    auto* B = New<TzvBarLargeButton>(Form);
    B->SetCategory(0);
    B->SetCaption(Caption);
    Bar = Manager->Bars()->Add();
    Bar->SetCaption("Large");
    Bar->SetRotateWhenVertical(Rotate);
    Bar->ItemLinks()->Add()->SetItem(B);
    Bar->SetDockingStyle(Style);
    Bar->SetVisible(true);
    THeadless::ProcessMessages();
    return B;
  }
  TzvBar* Bar = nullptr;
  static TBitmap* Square(int Size, TColor Color) {
    TBitmap* B = New<TBitmap>();
    B->SetSize(Size, Size);
    B->Canvas()->Brush()->SetColor(Color);
    B->Canvas()->FillRect(TRect{0, 0, Size, Size});
    return B;
  }
  static TzvBarItemControl* ControlOf(TzvBarLargeButton* B) { return B->Links(0)->Control(); }
  // Text height of the bar control's canvas, used below to build the expected heights.
  int TextHeight(TzvBar* Bar) const {
    TSize S{};
    GetTextExtentPoint32(Bar->BarControl()->Canvas()->Handle(), "Qq", 2, &S);
    return S.cy;
  }
  int TextWidth(TzvBar* Bar, const std::string& Text) const {
    TSize S{};
    GetTextExtentPoint32(Bar->BarControl()->Canvas()->Handle(), Text.c_str(), int(Text.size()), &S);
    return S.cx;
  }
};

}  // namespace

TEST_F(LargeButtonTest, SizesFollowGlyphLayoutCaptionAndOwnSettings) {
  TzvBarLargeButton* B = NewLargeBar(dsTop, "&Open");
  TBitmap* Glyph = Square(32, clRed);
  const int T = TextHeight(Bar);
  const int C = TextWidth(Bar, "Open");
  struct TCase {
    const char* Name;
    bool ShowCaption, WithGlyph;
    TzvBarGlyphLayout Layout;
    int Width, Height;
    TzvBarButtonStyle Style;
    int ExpectedWidth, ExpectedHeight;
  };
  // A bare button measures 30 by 26. A 32-pixel glyph gives 42 by 38. A caption above or below
  // makes the width max(42, caption + 16) and adds the text height plus 1. A caption beside it
  // adds the caption width plus 6, and the height becomes max(38, text + 6). The drop-down arrow
  // adds 14. An own width or height of 0 keeps the measured value.
  const TCase Cases[] = {
      {"bare", false, false, glTop, 0, 0, bsDefault, 30, 26},
      {"own width", false, true, glTop, 50, 0, bsDefault, 50, 38},
      {"own height", false, false, glTop, 0, 40, bsDefault, 30, 40},
      {"glyph above caption", true, true, glTop, 0, 0, bsDefault, std::max(42, C + 16), 38 + T + 1},
      {"glyph below caption", true, true, glBottom, 0, 0, bsDefault, std::max(42, C + 16), 38 + T + 1},
      {"glyph left of caption", true, true, glLeft, 0, 0, bsDefault, 42 + C + 6, std::max(38, T + 6)},
      {"glyph right of caption", true, true, glRight, 0, 0, bsDefault, 42 + C + 6, std::max(38, T + 6)},
      {"drop-down arrow", false, false, glTop, 0, 0, bsDropDown, 30 + 14, 26},
  };
  for (const TCase& Case : Cases) {
    B->SetShowCaption(Case.ShowCaption);
    B->SetGlyphLayout(Case.Layout);
    B->SetWidth(Case.Width);
    B->SetHeight(Case.Height);
    B->SetButtonStyle(Case.Style);
    if (Case.WithGlyph)
      B->SetLargeGlyph(Glyph);
    else
      B->LargeGlyph()->Assign(nullptr);
    THeadless::ProcessMessages();
    EXPECT_EQ(ControlOf(B)->GetWidth(), Case.ExpectedWidth) << Case.Name;
    EXPECT_EQ(ControlOf(B)->GetHeight(), Case.ExpectedHeight) << Case.Name;
  }
  // Negative sizes are refused.
  B->SetHeight(12);
  B->SetHeight(-5);
  B->SetWidth(-1);
  // The height keeps the 12 set before, and the width keeps 0 from the last table row.
  EXPECT_EQ(B->Height(), 12);
  EXPECT_EQ(B->Width(), 0);
  Glyph->Free();
}

TEST_F(LargeButtonTest, ARotatedBarSwapsTheMeasures) {
  TzvBarLargeButton* B = NewLargeBar(dsLeft, "Go", true);
  TBitmap* Glyph = Square(32, clRed);
  B->SetLargeGlyph(Glyph);
  THeadless::ProcessMessages();
  ASSERT_TRUE(IsRotatedBar(Bar->BarControl()));
  const int T = TextHeight(Bar);
  // With rotation the measures of the glTop layout swap: the height with a caption goes across the
  // bar and the width goes along it.
  EXPECT_EQ(ControlOf(B)->GetWidth(), 38 + T + 1);                             // across the bar
  EXPECT_EQ(ControlOf(B)->GetHeight(), std::max(42, TextWidth(Bar, "Go") + 16));  // along it
  Glyph->Free();
}

TEST_F(LargeButtonTest, AHotOnlyGlyphShowsWhenNotSelectedGreyUnlessTold) {
  TzvBarLargeButton* B = NewLargeBar(dsTop, "Hot");
  B->SetShowCaption(false);
  // White at the corners is the transparent colour; the red inside shows.
  TBitmap* Glyph = Square(16, clWhite);
  Glyph->Canvas()->Brush()->SetColor(clRed);
  Glyph->Canvas()->FillRect(TRect{2, 2, 14, 14});
  B->SetHotGlyph(Glyph);
  Glyph->Free();
  for (bool Gray : {true, false}) {
    B->SetAutoGrayScale(Gray);
    Bar->BarControl()->Repaint();
    THeadless::ProcessMessages();
    // The glyph sits 4 pixels in from the left and 2 from the top, inside the 1-pixel frame.
    TRect R = B->Links(0)->ItemRect();
    // Samples the glyph's centre: 1 pixel of frame, the 4 and 2 pixel offsets, then 8 into the
    // 16-pixel glyph.
    TPoint P = Bar->BarControl()->ClientToScreen(TPoint{R.Left + 1 + 4 + 8, R.Top + 1 + 2 + 8});
    COLORREF Pixel = THeadless::Screenshot()->PixelColor(P.X, P.Y);
    // With AutoGrayScale on, the pixel must be a grey whose three channels are equal but not the
    // button face colour. With it off, the red shows unchanged.
    if (Gray) {
      EXPECT_EQ(GetRValue(Pixel), GetGValue(Pixel)) << std::hex << Pixel;
      EXPECT_EQ(GetGValue(Pixel), GetBValue(Pixel)) << std::hex << Pixel;
      EXPECT_NE(Pixel, GetSysColor(COLOR_BTNFACE));
    } else {
      EXPECT_EQ(Pixel, RGB(255, 0, 0));
    }
  }
}
