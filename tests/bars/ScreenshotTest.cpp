// The bars of a test form as a person sees them, written to toolbars.png beside the test program: a main
// menu bar and a toolbar docked at the top, a truncated toolbar with its chevron, a toolbar docked left
// with turned captions, a floating toolbar with caption and close button, and a combo's list dropped down.
// Under Xvfb the same form runs on the X11 backend and the X server's picture goes to x11-toolbars.png.

#include <cstdlib>
#include <string>

#include "WinItemFixture.h"
#include "X11ChildFixture.h"
#include "support/XScreenshot.h"
#include "support/XvfbChild.h"
#include "platform/vcl/ExtCtrls.h"

namespace {

class BarsScreenshotTest : public WinItemTest {
 protected:
  // The test form: a main menu bar, a toolbar with a combo and a truncated toolbar docked at the top, a
  // toolbar docked left and a floating toolbar over the form.
  void MakeBars();
  TzvBar* Menu = nullptr;
  TzvBar* Standard = nullptr;
  TzvBar* Long = nullptr;
  TzvBar* Left = nullptr;
  TzvBar* Floating = nullptr;
  TzvBarCombo* Combo = nullptr;

  TzvBar* NewBar(const std::string& Caption, TzvBarDockingStyle Style) {
    TzvBar* Bar = Manager->Bars()->Add();
    Bar->SetCaption(Caption);
    Bar->SetDockingStyle(Style);
    return Bar;
  }
  TzvBarButton* AddGlyphButton(TzvBarItemLinks* Links, const std::string& Caption, TColor Color,
                               bool BeginGroup = false) {
    TzvBarButton* B = AddButton(Links, Caption, BeginGroup);
    auto* Glyph = New<TBitmap>();
    Glyph->SetSize(16, 16);
    Glyph->Canvas()->Brush()->SetColor(clFuchsia);
    Glyph->Canvas()->FillRect(TRect{0, 0, 16, 16});
    Glyph->Canvas()->Brush()->SetColor(Color);
    Glyph->Canvas()->FillRect(TRect{2, 2, 14, 14});
    B->SetGlyph(Glyph);
    Glyph->Free();
    return B;
  }
};

void BarsScreenshotTest::MakeBars() {
  Form->SetBounds(40, 40, 560, 380);
  Form->SetCaption("Bars");
  auto* Client = New<TPanel>(Form);
  Client->SetParent(Form);
  Client->SetAlign(alClient);
  Client->SetColor(clWindow);

  // The docked bars come in as a stored layout does, each on its own row.
  Manager->Bars()->SetReadingLayout(true);
  Menu = NewBar("Main Menu", dsTop);
  for (const char* Caption : {"&File", "&Edit", "&View", "&Help"}) AddSubItem(Menu->ItemLinks(), Caption);
  Menu->SetIsMainMenu(true);
  Menu->SetRow(0);
  Menu->SetVisible(true);

  Standard = NewBar("Standard", dsTop);
  const TColor Colors[] = {clNavy, clMaroon, clGreen, clTeal, clOlive, clPurple};
  for (int I = 0; I < 4; ++I) AddGlyphButton(Standard->ItemLinks(), "B" + std::to_string(I), Colors[I], I == 2);
  Combo = AddCombo(Standard->ItemLinks(), "Size", {"Small", "Medium", "Large", "Huge"});
  Combo->SetText("Medium");
  Standard->SetRow(1);
  Standard->SetOneOnRow(true);
  Standard->SetVisible(true);

  Long = NewBar("Formatting", dsTop);
  Long->SetRow(2);
  Long->SetOneOnRow(true);
  for (int I = 0; I < 40; ++I) AddGlyphButton(Long->ItemLinks(), "F" + std::to_string(I), Colors[I % 6], I % 5 == 0);
  Long->SetVisible(true);

  Left = NewBar("Drawing", dsLeft);
  for (const char* Caption : {"Line", "Arrow", "Box"}) AddButton(Left->ItemLinks(), Caption);
  Left->SetVisible(true);
  Manager->Bars()->SetReadingLayout(false);
  for (TzvBarDockingStyle S : {dsTop, dsLeft}) Manager->Bars()->DockControls(S)->Relayout();

  Floating = NewBar("Floating", dsNone);
  for (int I = 0; I < 6; ++I) AddGlyphButton(Floating->ItemLinks(), "G" + std::to_string(I), Colors[I], I == 3);
  Floating->SetFloatLeft(360);
  Floating->SetFloatTop(260);
  Floating->SetVisible(true);
  THeadless::ProcessMessages();

}

}  // namespace

TEST_F(BarsScreenshotTest, TheBarsOfATestForm) {
  MakeBars();
  ASSERT_TRUE(Long->BarControl()->Truncated());
  TzvBarItemLink* ComboLink = Standard->ItemLinks()->Items(4);
  ClickAt(ButtonPoint(ComboLink));
  ASSERT_TRUE(Combo->IsDroppedDown());
  MoveTo(ComboLink);
  THeadless::ProcessMessages();
  EXPECT_TRUE(THeadless::SaveScreenshot("toolbars.png"));

  // What the picture must show: the dropped list over the form, the floating caption, turned captions.
  auto Shot = THeadless::Screenshot();
  TRect List{};
  GetWindowRect(Combo->ListBox()->Handle(), &List);
  EXPECT_TRUE(IsWindowVisible(Combo->ListBox()->Handle()));
  EXPECT_EQ(WindowFromPoint({List.Left + 5, List.Top + 5}), Combo->ListBox()->Handle());
  TRect F{};
  GetWindowRect(Floating->BarControl()->Handle(), &F);
  EXPECT_EQ(Shot->PixelColor(F.Left + F.Width() / 2, F.Top + GetSystemMetrics(SM_CYSIZEFRAME) + 1),
            ColorToRGB(clActiveCaption));
  TzvBarControl* L = Left->BarControl();
  TRect LR = L->ClientRect();
  EXPECT_GT(LR.Height(), LR.Width()) << "captions run down the left dock";
}

// ---- The same form on the X11 backend under Xvfb ------------------------------------------------------

TEST(BarsX11, TheTestFormShowsUnderXvfb) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed: the X11 look of the bars is skipped";
  const TXvfbRun Run = RunSelfUnderXvfb("1024x768x24", "BarsX11Child.*");
  EXPECT_EQ(Run.Exit, 0) << Run.Output;
  EXPECT_NE(Run.Output.find("[  PASSED  ] 1 test"), std::string::npos) << Run.Output;
}

namespace {

using BarsX11Child = TX11ChildTest<BarsScreenshotTest>;

}  // namespace

TEST_F(BarsX11Child, AFloatingBarStaysAboveItsFormAndTheComboListAboveBoth) {
  MakeBars();
  Idle(500);
  TRect F{};
  GetWindowRect(Floating->BarControl()->Handle(), &F);
  // A click on the form beside the floating bar brings the form forward, yet the bar stays above it.
  THeadless::Click(F.Left - 60, F.Top + 20);
  Idle(300);
  EXPECT_EQ(GetActiveWindow(), Form->Handle());
  EXPECT_EQ(WindowFromPoint({F.Left + 20, F.Bottom - 8}), Floating->BarControl()->Handle());
  // The combo's list opens over the toolbars and the form.
  TzvBarItemLink* ComboLink = Standard->ItemLinks()->Items(4);
  ClickAt(ButtonPoint(ComboLink));
  Idle(300);
  ASSERT_TRUE(Combo->IsDroppedDown());
  TRect List{};
  GetWindowRect(Combo->ListBox()->Handle(), &List);
  EXPECT_EQ(WindowFromPoint({List.Left + 5, List.Bottom - 5}), Combo->ListBox()->Handle());
  // The X server's picture, for a person to look at: what the window server composed, pixel for pixel.
  ASSERT_TRUE(SaveXScreenPicture("x11-toolbars.png"));
  const auto Saved = TSurface::LoadPng("x11-toolbars.png");
  ASSERT_TRUE(Saved);
  const auto Composed = THeadless::Screenshot();
  ASSERT_EQ(Saved->Width(), Composed->Width());
  ASSERT_EQ(Saved->Height(), Composed->Height());
  TRect Shown{};
  GetWindowRect(Form->Handle(), &Shown);
  int Different = 0;
  for (int Y = Shown.Top; Y < Shown.Bottom; ++Y)
    for (int X = Shown.Left; X < Shown.Right; ++X) Different += Saved->Pixel(X, Y) != Composed->Pixel(X, Y);
  EXPECT_EQ(Different, 0) << "pixels of the form that differ between the X server and the window server";
}
