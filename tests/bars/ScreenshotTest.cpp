// The bars of a test form as a person sees them, written to toolbars.png beside the test program: a main
// menu bar and a toolbar docked at the top, a truncated toolbar with its chevron, a toolbar docked left
// with turned captions, a floating toolbar with caption and close button, and a combo's list dropped down.

#include <string>

#include "WinItemFixture.h"
#include "platform/vcl/ExtCtrls.h"

namespace {

class BarsScreenshotTest : public WinItemTest {
 protected:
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

}  // namespace

TEST_F(BarsScreenshotTest, TheBarsOfATestForm) {
  Form->SetBounds(40, 40, 560, 380);
  Form->SetCaption("Bars");
  auto* Client = New<TPanel>(Form);
  Client->SetParent(Form);
  Client->SetAlign(alClient);
  Client->SetColor(clWindow);

  // The docked bars come in as a stored layout does, each on its own row.
  Manager->Bars()->SetReadingLayout(true);
  TzvBar* Menu = NewBar("Main Menu", dsTop);
  for (const char* Caption : {"&File", "&Edit", "&View", "&Help"}) AddSubItem(Menu->ItemLinks(), Caption);
  Menu->SetIsMainMenu(true);
  Menu->SetRow(0);
  Menu->SetVisible(true);

  TzvBar* Standard = NewBar("Standard", dsTop);
  const TColor Colors[] = {clNavy, clMaroon, clGreen, clTeal, clOlive, clPurple};
  for (int I = 0; I < 4; ++I) AddGlyphButton(Standard->ItemLinks(), "B" + std::to_string(I), Colors[I], I == 2);
  TzvBarCombo* Combo = AddCombo(Standard->ItemLinks(), "Size", {"Small", "Medium", "Large", "Huge"});
  Combo->SetText("Medium");
  Standard->SetRow(1);
  Standard->SetOneOnRow(true);
  Standard->SetVisible(true);

  TzvBar* Long = NewBar("Formatting", dsTop);
  Long->SetRow(2);
  Long->SetOneOnRow(true);
  for (int I = 0; I < 40; ++I) AddGlyphButton(Long->ItemLinks(), "F" + std::to_string(I), Colors[I % 6], I % 5 == 0);
  Long->SetVisible(true);

  TzvBar* Left = NewBar("Drawing", dsLeft);
  for (const char* Caption : {"Line", "Arrow", "Box"}) AddButton(Left->ItemLinks(), Caption);
  Left->SetVisible(true);
  Manager->Bars()->SetReadingLayout(false);
  for (TzvBarDockingStyle S : {dsTop, dsLeft}) Manager->Bars()->DockControls(S)->Relayout();

  TzvBar* Floating = NewBar("Floating", dsNone);
  for (int I = 0; I < 6; ++I) AddGlyphButton(Floating->ItemLinks(), "G" + std::to_string(I), Colors[I], I == 3);
  Floating->SetFloatLeft(360);
  Floating->SetFloatTop(260);
  Floating->SetVisible(true);
  THeadless::ProcessMessages();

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
