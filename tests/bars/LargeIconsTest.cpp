// Large icons and the arrow widths changed while the toolbars are shown: from the customizing window's
// options page and by the program, the bars are made again at once and their docks follow.

#include "ToolbarFixture.h"
#include "bars/zvBarCustForm.h"
#include "bars/zvBarExtItems.h"
#include "platform/gdi/Surface.h"
#include "platform/vcl/ComCtrlsPages.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"

namespace {

class LargeIconsTest : public ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    Top = GlyphBar("Standard", dsTop, clRed);
    Bottom = GlyphBar("Format", dsBottom, clBlue);
  }
  void TearDown() override {
    Manager->SetCustomizing(false);
    ToolbarTest::TearDown();
  }
  // A bar of two buttons whose 16-pixel glyphs hold a 10-pixel square of Color.
  TzvBar* GlyphBar(const std::string& Caption, TzvBarDockingStyle Style, TColor Color) {
    TzvBar* Bar = NewBar(Caption, Style, 2);
    for (int I = 0; I < Bar->ItemLinks()->Count(); ++I)
      SetSquareGlyph(static_cast<TzvBarButton*>(Bar->ItemLinks()->Items(I)->Item()), Color);
    THeadless::ProcessMessages();
    return Bar;
  }
  // Width of the first glyph square of Color seen on the screen inside the bar's window, 0 when none.
  static int GlyphWidthOnScreen(TzvBar* Bar, TColor Color) {
    const TRect R = ScreenRect(Bar->BarControl());
    auto Shot = THeadless::Screenshot();
    for (int Y = R.Top; Y < R.Bottom; ++Y) {
      int X = R.Left;
      while (X < R.Right && Shot->PixelColor(X, Y) != COLORREF(Color)) ++X;
      int Width = 0;
      while (X + Width < R.Right && Shot->PixelColor(X + Width, Y) == COLORREF(Color)) ++Width;
      if (Width) return Width;
    }
    return 0;
  }
  // What the user sees of both docked bars: glyph widths and the docks' thickness from the window server.
  struct TLook {
    int TopGlyph, BottomGlyph, TopDock, BottomDock, ClientHeight;
  };
  TLook Look() const {
    return {GlyphWidthOnScreen(Top, clRed), GlyphWidthOnScreen(Bottom, clBlue), ScreenRect(Dock(dsTop)).Height(),
            ScreenRect(Dock(dsBottom)).Height(), ScreenRect(Client).Height()};
  }
  void ExpectLook(const TLook& Small, bool Large) const {
    // Large buttons are 16 pixels higher; the glyphs are drawn twice as large.
    const int Grow = Large ? 16 : 0;
    const TLook Now = Look();
    EXPECT_EQ(Now.TopGlyph, Large ? 2 * Small.TopGlyph : Small.TopGlyph);
    EXPECT_EQ(Now.BottomGlyph, Large ? 2 * Small.BottomGlyph : Small.BottomGlyph);
    EXPECT_EQ(Now.TopDock, Small.TopDock + Grow);
    EXPECT_EQ(Now.BottomDock, Small.BottomDock + Grow);
    EXPECT_EQ(Now.ClientHeight, Small.ClientHeight - 2 * Grow);
  }
  static TPoint Middle(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
  static void ClickAt(TPoint P) {
    THeadless::Click(P.X, P.Y);
    THeadless::ProcessMessages();
  }
  static void ClickTab(int Index) {
    auto* Pages = CustomizingForm->Part<TPageControl>("PageControl");
    ClickAt(Pages->ClientToScreen(Middle(Pages->TabRect(Index))));
  }
  static void ClickLargeIconsBox() {
    const TRect R = ScreenRect(CustomizingForm->Part<TWinControl>("CBLargeIconsEx"));
    ClickAt({R.Left + 6, (R.Top + R.Bottom) / 2});
  }
  TPoint LinkPoint(TzvBar* Bar, int Index) const {
    return Bar->BarControl()->ClientToScreen(Middle(Bar->ItemLinks()->Items(Index)->ItemRect()));
  }

  TzvBar* Top = nullptr;
  TzvBar* Bottom = nullptr;
};

// The box on the options page, ticked and unticked while the window stays open: the bars change at once,
// the selected button stays selected, and the window still drags commands and closes.
TEST_F(LargeIconsTest, TheOptionsBoxChangesTheBarsWhileTheWindowIsOpen) {
  TzvBarButton* Command = NewButton(Manager, "Command");
  const TLook Small = Look();
  ASSERT_EQ(Small.TopGlyph, 10);
  ASSERT_EQ(Small.BottomGlyph, 10);
  // Into customizing mode by a double click on the free part of the top dock.
  const TRect D = ScreenRect(Dock(dsTop));
  THeadless::DoubleClick(D.Right - 5, D.Top + 5);
  THeadless::ProcessMessages();
  ASSERT_NE(CustomizingForm, nullptr);
  ClickAt(LinkPoint(Top, 1));
  ASSERT_EQ(Manager->SelectedControl(), Top->ItemLinks()->Items(1)->Control());
  ClickTab(2);
  ClickLargeIconsBox();
  ASSERT_TRUE(Manager->LargeIcons());
  ASSERT_NE(CustomizingForm, nullptr);
  {
    SCOPED_TRACE("ticked");
    ExpectLook(Small, true);
  }
  EXPECT_EQ(Manager->SelectedControl(), Top->ItemLinks()->Items(1)->Control());
  EXPECT_NE(Manager->SelectedControl(), nullptr);
  ClickLargeIconsBox();
  ASSERT_FALSE(Manager->LargeIcons());
  {
    SCOPED_TRACE("unticked");
    ExpectLook(Small, false);
  }
  ClickLargeIconsBox();
  // A command dragged from the list lands on the large bar as a large button.
  ClickTab(1);
  TCommandsListBox* List = CustomizingForm->CommandsList();
  int Row = List->Items()->IndexOf("Command");
  ASSERT_GE(Row, 0);
  const TPoint From = List->ClientToScreen(Middle(List->ItemRect(Row)));
  const TRect Last = Top->ItemLinks()->Items(1)->ItemRect();
  const TPoint To = Top->BarControl()->ClientToScreen({Last.Right - 3, (Last.Top + Last.Bottom) / 2});
  Drag(From, {{From.X + 10, From.Y}, {To.X - 1, To.Y}, To});
  ASSERT_EQ(Top->ItemLinks()->Count(), 3);
  EXPECT_EQ(Top->ItemLinks()->Items(2)->Item(), Command);
  EXPECT_EQ(Top->ItemLinks()->Items(2)->ItemRect().Height(), Top->ItemLinks()->Items(0)->ItemRect().Height());
  ClickAt(Middle(ScreenRect(CustomizingForm->Part<TButton>("BClose"))));
  EXPECT_EQ(CustomizingForm, nullptr);
  EXPECT_FALSE(Manager->Customizing());
  EXPECT_EQ(GlyphWidthOnScreen(Top, clRed), 20);
  // Set back by the program after customizing.
  Manager->SetLargeIcons(false);
  THeadless::ProcessMessages();
  EXPECT_EQ(GlyphWidthOnScreen(Top, clRed), 10);
  EXPECT_EQ(ScreenRect(Dock(dsTop)).Height(), Small.TopDock);
}

// Set by the program with no customizing window, both ways, while a button is hot and a bar floats.
TEST_F(LargeIconsTest, SetByTheProgramTheBarsFollowBothWays) {
  TzvBar* Floating = GlyphBar("Floating", dsNone, clGreen);
  const TLook Small = Look();
  const TRect FloatingSmall = ScreenRect(Floating->BarControl());
  for (bool Large : {true, false, true, false}) {
    SCOPED_TRACE(Large);
    // The pointer rests on a button, so it is hot when its control is made again.
    const TPoint Hot = LinkPoint(Top, 0);
    THeadless::MouseMove(Hot.X, Hot.Y);
    THeadless::ProcessMessages();
    ASSERT_EQ(Manager->SelectedControl(), Top->ItemLinks()->Items(0)->Control());
    Manager->SetLargeIcons(Large);
    THeadless::ProcessMessages();
    ExpectLook(Small, Large);
    // The floating bar takes the size its buttons need.
    EXPECT_EQ(GlyphWidthOnScreen(Floating, clGreen), Large ? 20 : 10);
    TRect Client{};
    GetClientRect(Floating->BarControl()->Handle(), &Client);
    for (int I = 0; I < Floating->ItemLinks()->Count(); ++I) {
      const TRect R = Floating->ItemLinks()->Items(I)->ItemRect();
      EXPECT_EQ(R.Height(), Large ? 38 : 22) << I;
      EXPECT_TRUE(R.Left >= 0 && R.Top >= 0 && R.Right <= Client.Right && R.Bottom <= Client.Bottom) << I;
    }
    if (!Large) {
      EXPECT_EQ(ScreenRect(Floating->BarControl()).Height(), FloatingSmall.Height());
    }
    // The made-again buttons track the pointer as before.
    const TPoint Next = LinkPoint(Top, 1);
    THeadless::MouseMove(Next.X, Next.Y);
    THeadless::ProcessMessages();
    EXPECT_EQ(Manager->SelectedControl(), Top->ItemLinks()->Items(1)->Control());
  }
}

// Each arrow width widens the drop-down buttons that use it at once, and the bar with them.
TEST_F(LargeIconsTest, ArrowWidthsWidenTheirDropDownButtonsAtOnce) {
  struct TCase {
    const char* Name;
    bool LargeButton;
    std::function<void(TzvBarManager*)> Set;
    int Wider;
  };
  const TCase Cases[] = {
      {"ButtonArrowWidth", false, [](TzvBarManager* M) { M->SetButtonArrowWidth(15); }, 15 - 9},
      {"LargeButtonArrowWidth", true, [](TzvBarManager* M) { M->SetLargeButtonArrowWidth(20); }, 20 - 14},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TzvBar* Bar = Manager->Bars()->Add();
    Bar->SetCaption(C.Name);
    TzvBarItem* Item = nullptr;
    if (C.LargeButton) {
      auto* B = New<TzvBarLargeButton>(Form);
      B->SetButtonStyle(bsDropDown);
      Item = B;
    } else {
      auto* B = NewButton(Manager, "Drop");
      B->SetButtonStyle(bsDropDown);
      Item = B;
    }
    Item->SetCategory(0);
    Bar->ItemLinks()->Add()->SetItem(Item);
    Bar->SetDockingStyle(dsTop);
    Bar->SetVisible(true);
    THeadless::ProcessMessages();
    const int Button = Bar->ItemLinks()->Items(0)->ItemRect().Width();
    const int Window = ScreenRect(Bar->BarControl()).Width();
    C.Set(Manager);
    THeadless::ProcessMessages();
    EXPECT_EQ(Bar->ItemLinks()->Items(0)->ItemRect().Width(), Button + C.Wider);
    EXPECT_EQ(ScreenRect(Bar->BarControl()).Width(), Window + C.Wider);
  }
}

}  // namespace
