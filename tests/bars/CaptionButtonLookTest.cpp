// Toolbar buttons with a caption as the screen shows them: checked, hot and pressed looks span the whole
// button, not only the glyph's square at its left.

#include "ToolbarFixture.h"

namespace {

class CaptionButtonLookTest : public ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    Bar = Manager->Bars()->Add();
    Bar->SetCaption("Tools");
    Button = NewButton(Manager, "&Additional Components...");
    Button->SetButtonStyle(bsChecked);
    Button->SetPaintStyle(psCaption);
    Bar->ItemLinks()->Add()->SetItem(Button);
    Bar->SetDockingStyle(dsTop);
    Bar->SetVisible(true);
    THeadless::ProcessMessages();
  }
  // The button's rectangle on the screen.
  TRect ButtonRect() const {
    TRect R = Bar->ItemLinks()->Items(0)->ItemRect();
    TPoint O = Bar->BarControl()->ClientToScreen({0, 0});
    OffsetRect(&R, O.X, O.Y);
    return R;
  }

  TzvBar* Bar = nullptr;
  TzvBarButton* Button = nullptr;
};

TEST_F(CaptionButtonLookTest, CheckedHotAndPressedLooksSpanTheWholeButton) {
  const COLORREF Face = ColorToRGB(clBtnFace), Light = ColorToRGB(clBtnHighlight), Dark = ColorToRGB(clBtnShadow);
  struct Case {
    const char* Name;
    bool Down, Hot, Held;
    COLORREF Top, Bottom;  // the edge's colour along the top and the bottom
    bool Checker;          // the checked pattern inside
  } Cases[] = {
      {"checked", true, false, false, Dark, Light, true},
      {"checked under the pointer", true, true, false, Dark, Light, false},
      {"hot", false, true, false, Light, Dark, false},
      {"held down", false, true, true, Dark, Light, false},
      {"idle", false, false, false, Face, Face, false},
  };
  const TRect R = ButtonRect();
  // Well past the glyph's square and the caption's end, still inside the button.
  ASSERT_GT(R.Width(), 3 * Manager->ButtonWidth());
  const TPoint Away = Client->ClientToScreen({Client->Width() / 2, Client->Height() / 2});
  const TPoint On{R.Left + 8, (R.Top + R.Bottom) / 2};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Button->SetDown(C.Down);
    THeadless::MouseMove(C.Hot ? On.X : Away.X, C.Hot ? On.Y : Away.Y);
    if (C.Held) THeadless::MouseDown();
    THeadless::ProcessMessages();
    auto Shot = THeadless::Screenshot();
    for (int X : {R.Left + 2, R.Left + R.Width() / 2, R.Right - 3}) {
      SCOPED_TRACE(X - R.Left);
      EXPECT_EQ(Shot->PixelColor(X, R.Top), C.Top);
      EXPECT_EQ(Shot->PixelColor(X, R.Bottom - 1), C.Bottom);
    }
    EXPECT_EQ(Shot->PixelColor(R.Right - 1, (R.Top + R.Bottom) / 2), C.Bottom);
    // The pattern alternates light and face along a row above the caption.
    int LightPixels = 0, Span = 0;
    for (int X = R.Right - 4 * Manager->ButtonWidth(); X < R.Right - 2; ++X, ++Span)
      LightPixels += Shot->PixelColor(X, R.Top + 2) == Light;
    if (C.Checker)
      EXPECT_EQ(LightPixels, Span / 2);
    else
      EXPECT_EQ(LightPixels, 0);
    if (C.Held) {
      // Released off the button: no click.
      THeadless::MouseMove(Away.X, Away.Y);
      THeadless::MouseUp();
      THeadless::ProcessMessages();
    }
  }
  EXPECT_FALSE(Button->Down());
}

}  // namespace
