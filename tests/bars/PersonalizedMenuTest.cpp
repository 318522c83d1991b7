// Personalized menus: only the recently used links first, the expand button with its delays, keys and
// clicks, and the rarely used rows on the lighter band once a menu has been expanded.

#include <string>
#include <vector>

#include "MenuFixture.h"
#include "platform/win/Headless.h"

namespace {

class PersonalizedMenuTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    Manager->SetStyle(bmsEnhanced);
    Manager->SetMenusShowRecentItemsFirst(true);
    Manager->SetShowFullMenusAfterDelay(true);
    Manager->SetMostRecentItemsPercents(50);
    Popup->SetUseRecentItems(true);
  }

  // Rows named by Names; those marked used are clicked often, the others never: the used ones are shown.
  std::vector<TzvBarItemLink*> AddRows(TzvBarItemLinks* L, const std::vector<std::pair<std::string, bool>>& Rows) {
    std::vector<TzvBarItemLink*> Links;
    for (const auto& [Name, Used] : Rows) {
      AddButton(L, Name);
      Links.push_back(L->Items(L->Count() - 1));
    }
    for (size_t I = 0; I < Rows.size(); ++I)
      if (Rows[I].second)
        for (int K = 0; K < 10; ++K) Links[I]->BumpUsage(true);
    return Links;
  }
  // One, Three and Four are used; Two, Five and Six are rare.
  std::vector<TzvBarItemLink*> SixRows() {
    return AddRows(Popup->ItemLinks(),
                   {{"One", true}, {"Two", false}, {"Three", true}, {"Four", true}, {"Five", false}, {"Six", false}});
  }
  TPoint ButtonPoint(TzvBarSubMenuControl* Menu) {
    TRect R = Menu->ExpandButtonRect();
    return Menu->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  std::string SelectedCaption(TzvBarSubMenuControl* Menu) {
    TzvBarItemControl* C = Menu->SelectedControl();
    return C && C->Item() ? C->Item()->Caption() : "";
  }
};

TEST_F(PersonalizedMenuTest, DelaysExpandOrMakeTheButtonHot) {
  std::vector<TzvBarItemLink*> Rows = SixRows();
  TzvBarItemLinks* L = Popup->ItemLinks();

  // Left alone, the menu expands after 4 seconds.
  TzvBarSubMenuControl* Menu = Open(L, 100, 100);
  ASSERT_TRUE(Menu->HasExpandButton());
  EXPECT_EQ(L->ShownCount(), 3);
  Run(3990);
  EXPECT_TRUE(Menu->HasExpandButton());
  Run(10);
  EXPECT_FALSE(Menu->HasExpandButton());
  EXPECT_EQ(L->ShownCount(), 6);
  EXPECT_TRUE(MenusShownInFull);
  Menu->CloseAll();

  // Moving to a row first makes the button hot after 4 seconds instead; resting on it 1 second expands.
  Menu = Open(L, 100, 100);
  ASSERT_TRUE(Menu->HasExpandButton()) << "a new chain starts with the short menus again";
  MoveTo(Rows[2]);
  Run(3990);
  EXPECT_EQ(Menu->MarkState(), 0);
  Run(10);
  EXPECT_EQ(Menu->MarkState(), 1);
  EXPECT_TRUE(Menu->HasExpandButton());
  TPoint P = ButtonPoint(Menu);
  THeadless::MouseMove(P.X, P.Y);
  THeadless::ProcessMessages();
  THeadless::SaveScreenshot("menus-personalized-hot.png");  // beside the test program
  Run(990);
  EXPECT_TRUE(Menu->HasExpandButton());
  Run(10);
  EXPECT_FALSE(Menu->HasExpandButton());
  EXPECT_EQ(Menu->MarkState(), 0);
  Menu->CloseAll();

  // Without the delays the menu never expands by itself: moving in it still makes the button hot after 4
  // seconds, and a click on the button expands.
  Manager->SetShowFullMenusAfterDelay(false);
  Menu = Open(L, 100, 100);
  Run(10000);
  EXPECT_EQ(Menu->MarkState(), 0);
  MoveTo(Rows[0]);
  Run(4000);
  EXPECT_EQ(Menu->MarkState(), 1);
  Run(10000);
  EXPECT_TRUE(Menu->HasExpandButton());
  P = ButtonPoint(Menu);
  THeadless::Click(P.X, P.Y);
  THeadless::ProcessMessages();
  ASSERT_EQ(MenuOf(L), Menu);
  EXPECT_FALSE(Menu->HasExpandButton());
  EXPECT_EQ(L->ShownCount(), 6);
}

TEST_F(PersonalizedMenuTest, AllLinksRecentShowNoButtonAndNoTimer) {
  std::vector<TzvBarItemLink*> Rows = AddRows(Popup->ItemLinks(), {{"One", true}, {"Two", true}, {"Three", true}});
  TzvBarSubMenuControl* Menu = Open(Popup->ItemLinks(), 100, 100);
  EXPECT_FALSE(Menu->HasExpandButton());
  int H = Menu->ItemHeight();
  EXPECT_EQ(Menu->Height(), 2 + 3 * H + 4) << "no room kept for a button";
  MoveTo(Rows[1]);
  MoveTo(Rows[0]);
  Run(10000);
  EXPECT_EQ(Menu->MarkState(), 0);
  EXPECT_FALSE(MenusShownInFull);
}

TEST_F(PersonalizedMenuTest, KeysExpandAndMoveOn) {
  struct TCase {
    WORD Key;
    UINT Modifiers;
    const char* From;      // the row selected first
    bool Expands;
    const char* Selected;  // afterwards
  } Cases[] = {
      {VK_DOWN, THeadless::Ctrl, "One", true, "One"},
      {VK_DOWN, 0, "Four", true, "Five"},  // the last shown row: the same Down moves on in the full menu
      {VK_TAB, 0, "Four", true, "Five"},
      {VK_DOWN, 0, "Three", false, "Four"},
      {VK_DOWN, THeadless::Shift, "Four", false, "One"},  // a plain move, wrapping to the first row
  };
  std::vector<TzvBarItemLink*> Rows = SixRows();
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(C.From) + " key " + std::to_string(C.Key) + " modifiers " + std::to_string(C.Modifiers));
    TzvBarSubMenuControl* Menu = Open(Popup->ItemLinks(), 100, 100);
    for (TzvBarItemLink* Link : Rows)
      if (Link->Item()->Caption() == C.From) Menu->SelectItem(Link->Control());
    ASSERT_EQ(SelectedCaption(Menu), C.From);
    THeadless::KeyPress(C.Key, C.Modifiers);
    THeadless::ProcessMessages();
    ASSERT_EQ(MenuOf(Popup->ItemLinks()), Menu);
    EXPECT_EQ(!Menu->HasExpandButton(), C.Expands);
    EXPECT_EQ(SelectedCaption(Menu), C.Selected);
    Menu->CloseAll();
  }
}

TEST_F(PersonalizedMenuTest, ExpandButtonHeightFollowsTheFont) {
  // The text height of "0" + 1, made even in strokes: (height - 6) div 2 odd gives 2 * that + 4.
  struct TCase {
    int FontHeight;
    int ButtonHeight;
  } Cases[] = {{-9, 10}, {-11, 14}, {-12, 15}, {-14, 14}, {-16, 18}, {-18, 22}};  // "0" 11, 13, 14, 16, 19, 21 high
  SixRows();
  Manager->SetScaled(false);  // else the height follows the system's menu font
  for (const TCase& C : Cases) {
    Manager->Font()->SetHeight(C.FontHeight);
    TzvBarSubMenuControl* Menu = Open(Popup->ItemLinks(), 100, 100);
    EXPECT_EQ(Menu->ExpandButtonHeight(), C.ButtonHeight) << C.FontHeight;
    TRect R = Menu->ExpandButtonRect();
    EXPECT_EQ(R.Bottom, Menu->ClientHeight() - 2);
    EXPECT_EQ(R.Height(), C.ButtonHeight);
    Menu->CloseAll();
  }
}

TEST_F(PersonalizedMenuTest, RareRowsLieOnALighterBand) {
  struct TCase {
    COLORREF Face;
    int Bits;
    COLORREF Rare;
  } Cases[] = {
      {RGB(192, 192, 192), 32, RGB(212, 212, 212)},
      {RGB(236, 100, 235), 32, RGB(255, 120, 255)},
      {RGB(192, 192, 192), 8, RGB(212, 212, 212)},  // through a one-entry palette
  };
  std::vector<TzvBarItemLink*> Rows = SixRows();
  Rows[4]->SetBeginGroup(true);  // Five: a rare row after a normal one, with a separator
  TzvBarItemLinks* L = Popup->ItemLinks();
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Face) + " at " + std::to_string(C.Bits) + " bits");
    THeadless::SetScreenSize(1024, 768, C.Bits);
    int Element = COLOR_BTNFACE;
    SetSysColors(1, &Element, &C.Face);
    TzvBarSubMenuControl* Menu = Open(L, 100, 100);
    THeadless::KeyPress(VK_DOWN, THeadless::Ctrl);
    THeadless::ProcessMessages();
    ASSERT_FALSE(Menu->HasExpandButton());
    if (C.Face == RGB(192, 192, 192) && C.Bits == 32) THeadless::SaveScreenshot("menus-personalized-rare.png");
    EXPECT_EQ(Menu->RarePalette() != nullptr, C.Bits <= 8);
    auto Pixel = [&](int X, int Y) {
      TPoint P = Menu->ClientToScreen({X, Y});
      return ScreenPixel(P.X, P.Y);
    };
    for (TzvBarItemLink* Link : Rows) {
      TRect R = Link->ItemRect();
      bool Rare = Link->Control()->Rare();
      // The band covers the frame line right of the row; a normal row leaves it button face.
      EXPECT_EQ(Pixel(R.Right, (R.Top + R.Bottom) / 2), Rare ? C.Rare : C.Face) << Link->Item()->Caption();
    }
    EXPECT_EQ(std::vector<bool>({Rows[0]->Control()->Rare(), Rows[1]->Control()->Rare(), Rows[2]->Control()->Rare(),
                                 Rows[3]->Control()->Rare(), Rows[4]->Control()->Rare(), Rows[5]->Control()->Rare()}),
              std::vector<bool>({false, true, false, false, true, true}));
    // Transition lines: shadow above a rare row (Two; Five below its separator), highlight above a normal
    // one (Three), each taking a pixel of its own.
    TRect Two = Rows[1]->ItemRect(), Three = Rows[2]->ItemRect(), Five = Rows[4]->ItemRect();
    EXPECT_EQ(Two.Top, Rows[0]->ItemRect().Bottom + 1);
    EXPECT_EQ(Three.Top, Two.Bottom + 1);
    EXPECT_EQ(Five.Top, Rows[3]->ItemRect().Bottom + 10 + 1);
    EXPECT_EQ(Pixel(10, Two.Top - 1), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(Pixel(10, Three.Top - 1), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(Pixel(10, Five.Top - 1), GetSysColor(COLOR_BTNSHADOW));
    // The separator between a normal and a rare row is button face; the last rare row's band runs down.
    EXPECT_EQ(Rows[4]->Control()->SeparatorRect(), (TRect{Five.Left, Five.Top - 11, Five.Right, Five.Top - 1}));
    EXPECT_EQ(Pixel(Five.Left + 1, Five.Top - 10), C.Face);
    EXPECT_EQ(Pixel(Five.Left + 1, Menu->ClientHeight() - 2), C.Rare);
    Menu->CloseAll();
  }
}

TEST_F(PersonalizedMenuTest, ASubmenuOfAnExpandedMenuShowsEverything) {
  TzvBarItemLinks* L = Popup->ItemLinks();
  SixRows();
  TzvBarSubItem* Sub = AddSubItem(L, "More");
  for (int K = 0; K < 10; ++K) L->Items(L->Count() - 1)->BumpUsage(true);
  std::vector<TzvBarItemLink*> Inner = AddRows(Sub->ItemLinks(), {{"Used", true}, {"Unused", false}});
  TzvBarSubMenuControl* Menu = Open(L, 100, 100);
  THeadless::KeyPress(VK_DOWN, THeadless::Ctrl);
  THeadless::ProcessMessages();
  ASSERT_FALSE(Menu->HasExpandButton());
  ClickRow(L->Items(L->Count() - 1));
  TzvBarSubMenuControl* SubMenu = MenuOf(Sub->ItemLinks());
  ASSERT_NE(SubMenu, nullptr);
  EXPECT_FALSE(SubMenu->HasExpandButton());
  EXPECT_EQ(Sub->ItemLinks()->ShownCount(), 2);
  EXPECT_FALSE(Inner[0]->Control()->Rare());
  EXPECT_TRUE(Inner[1]->Control()->Rare());
  TRect R = Inner[1]->ItemRect();
  TPoint P = SubMenu->ClientToScreen({R.Right, (R.Top + R.Bottom) / 2});
  EXPECT_EQ(ScreenPixel(P.X, P.Y), RGB(212, 212, 212));
}

}  // namespace
