// The active chain and selection in menu windows: hot tracking, the sub items' 400-ms opening and
// closing, keyboard selection and accelerators, clicks, liveness across handlers that free what they use.

#include <functional>

#include "MenuFixture.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Headless.h"

namespace {

class ChainTest : public MenuTest {};

TEST_F(ChainTest, HotTrackingSelectsAndHighlightsTheRowUnderThePointer) {
  TzvBarItemLinks* L = Popup->ItemLinks();
  AddButton(L, "One");
  AddButton(L, "Two");
  TzvBarSubMenuControl* Menu = Open(L, 100, 100);
  MoveTo(L->Items(1));
  TzvBarItemControl* Two = L->Items(1)->Control();
  EXPECT_EQ(Menu->SelectedControl(), Two);
  EXPECT_TRUE(Two->MouseSelected());
  EXPECT_EQ(Manager->SelectedControl(), Two);
  // The text area shows the highlight; the row left behind goes back to the face colour.
  TRect R = L->Items(1)->ItemRect();
  TPoint Text = Menu->ClientToScreen({R.Right - 3, R.Top + 2});
  EXPECT_EQ(ScreenPixel(Text.X, Text.Y), GetSysColor(COLOR_HIGHLIGHT));
  MoveTo(L->Items(0));
  EXPECT_EQ(ScreenPixel(Text.X, Text.Y), GetSysColor(COLOR_BTNFACE));
  // Leaving the window (for the form under it) drops the selection.
  THeadless::MouseMove(350, 250);
  THeadless::ProcessMessages();
  EXPECT_EQ(Menu->SelectedControl(), nullptr);
}

TEST_F(ChainTest, LeavingIsNoticedWithoutTheSystemsTracking) {
  THeadless::SetMouseTrackingAvailable(false);
  TzvBarItemLinks* L = Popup->ItemLinks();
  AddButton(L, "One");
  TzvBarSubMenuControl* Menu = Open(L, 100, 100);
  MoveTo(L->Items(0));
  ASSERT_EQ(Menu->SelectedControl(), L->Items(0)->Control());
  THeadless::MouseMove(350, 250);
  Run(50);  // one tick of the poll
  EXPECT_EQ(Menu->SelectedControl(), nullptr);
}

TEST_F(ChainTest, ASubmenuOpensAfter400MillisecondsAndClosesAfterLeaving) {
  TzvBarItemLinks* L = Popup->ItemLinks();
  AddButton(L, "Plain");
  TzvBarSubItem* Sub = AddSubItem(L, "More");
  AddButton(Sub->ItemLinks(), "Inner");
  AddButton(L, "Last");
  int Popups = 0, CloseUps = 0;
  Sub->OnPopup = [&](TObject*) { ++Popups; };
  Sub->OnCloseUp = [&](TObject*) { ++CloseUps; };
  TzvBarSubMenuControl* Menu = Open(L, 100, 100);

  // Not at 300 ms, at 400 ms.
  MoveTo(L->Items(1));
  Run(300);
  EXPECT_EQ(MenuOf(Sub->ItemLinks()), nullptr);
  Run(100);
  TzvBarSubMenuControl* Child = MenuOf(Sub->ItemLinks());
  ASSERT_NE(Child, nullptr);
  EXPECT_EQ(Popups, 1);
  EXPECT_EQ(Child->ParentBarControl(), Menu);
  EXPECT_EQ(Menu->ChildMenu(), Child);
  EXPECT_EQ(ActiveBarControl(), Child);
  // Beside its row: at the row's right, 3 pixels above it.
  TRect Row = L->Items(1)->ItemRect();
  EXPECT_EQ(Child->Left(), Menu->ClientToScreen({Row.Right, 0}).X);
  EXPECT_EQ(Child->Top(), Menu->ClientToScreen({0, Row.Top - 3}).Y);

  // The pointer in the submenu keeps the opening row selected.
  MoveTo(Sub->ItemLinks()->Items(0));
  EXPECT_EQ(Menu->SelectedControl(), L->Items(1)->Control());
  EXPECT_EQ(Child->SelectedControl(), Sub->ItemLinks()->Items(0)->Control());

  // Leaving the row closes the submenu 400 ms later.
  MoveTo(L->Items(2));
  Run(300);
  EXPECT_NE(MenuOf(Sub->ItemLinks()), nullptr);
  Run(100);
  EXPECT_EQ(MenuOf(Sub->ItemLinks()), nullptr);
  EXPECT_EQ(CloseUps, 1);
  EXPECT_EQ(ActiveBarControl(), Menu);

  // Moving on within the delay cancels the opening.
  MoveTo(L->Items(1));
  Run(200);
  MoveTo(L->Items(0));
  Run(1000);
  EXPECT_EQ(MenuOf(Sub->ItemLinks()), nullptr);
  EXPECT_EQ(Popups, 1);
}

TEST_F(ChainTest, KeyboardSelectionWrapsAndEnterClicks) {
  TzvBarItemLinks* L = Popup->ItemLinks();
  AddButton(L, "One");
  AddButton(L, "Two");
  TzvBarButton* Three = AddButton(L, "Three");
  TzvBarSubMenuControl* Menu = Open(L, 100, 100);
  auto Selected = [&] { return Menu->SelectedControl() ? Menu->SelectedControl()->ItemLink()->Index() : -1; };
  struct TStep {
    WORD Key;
    int Expected;
  } Steps[] = {{VK_DOWN, 0}, {VK_DOWN, 1}, {VK_UP, 0}, {VK_UP, 2}, {VK_DOWN, 0},
               {VK_END, 2},  {VK_HOME, 0}, {VK_TAB, 1}, {VK_LEFT, 1}, {VK_RIGHT, 1}};
  for (const TStep& S : Steps) {
    Key(S.Key);
    EXPECT_EQ(Selected(), S.Expected) << "key " << S.Key;
    EXPECT_FALSE(Menu->SelectedControl()->MouseSelected());
  }
  // A disabled command is selectable by keyboard but Enter does not click it.
  Three->SetEnabled(false);
  Key(VK_END);
  Key(VK_RETURN);
  EXPECT_TRUE(Clicks.empty());
  EXPECT_EQ(ActiveBarControl(), Menu);
  Key(VK_HOME);
  Key(VK_RETURN);
  EXPECT_EQ(Clicks, (std::vector<std::string>{"One"}));
  EXPECT_EQ(ActiveBarControl(), nullptr);
}

TEST_F(ChainTest, AcceleratorsWalkSharedLettersAndClickUniqueOnes) {
  Manager->SetStyle(bmsEnhanced);
  TzvBarItemLinks* L = Popup->ItemLinks();
  AddButton(L, "&Alpha");
  AddButton(L, "&Beta");
  AddButton(L, "A&pple");
  AddButton(L, "&Apricot");
  TzvBarSubMenuControl* Menu = Open(L, 100, 100);
  Key('A');
  EXPECT_EQ(Menu->SelectedControl(), L->Items(0)->Control());
  EXPECT_EQ(Menu->MarkState(), 2);  // a shared letter expands an enhanced menu
  Key('A');
  EXPECT_EQ(Menu->SelectedControl(), L->Items(3)->Control());
  Key('A');
  EXPECT_EQ(Menu->SelectedControl(), L->Items(0)->Control());
  EXPECT_TRUE(Clicks.empty());
  Key('P');
  EXPECT_EQ(Clicks, (std::vector<std::string>{"A&pple"}));
  EXPECT_EQ(ActiveBarControl(), nullptr);
}

TEST_F(ChainTest, ClicksOnDisabledRowsDoNothing) {
  TzvBarItemLinks* L = Popup->ItemLinks();
  TzvBarButton* Off = AddButton(L, "Off");
  AddButton(L, "On");
  Off->SetEnabled(false);
  TzvBarSubMenuControl* Menu = Open(L, 100, 100);
  ClickRow(L->Items(0));
  EXPECT_TRUE(Clicks.empty());
  EXPECT_EQ(ActiveBarControl(), Menu);
  ClickRow(L->Items(1));
  EXPECT_EQ(Clicks, (std::vector<std::string>{"On"}));
}

TEST_F(ChainTest, AMenuOutsideTheChainIgnoresThePointer) {
  auto* Other = New<TzvBarPopupMenu>(Form);
  Other->SetBarManager(Manager);
  AddButton(Other->ItemLinks(), "Elsewhere");
  AddButton(Popup->ItemLinks(), "Here");
  TzvBarSubMenuControl* First = Open(Other->ItemLinks(), 300, 100);
  TzvBarSubMenuControl* Second = Open(Popup->ItemLinks(), 100, 100);
  EXPECT_EQ(ActiveBarControl(), Second);
  EXPECT_EQ(Second->NextActive(), First);
  MoveTo(Other->ItemLinks()->Items(0));
  EXPECT_EQ(First->SelectedControl(), nullptr);
  ClickRow(Other->ItemLinks()->Items(0));
  EXPECT_TRUE(Clicks.empty());
  // Closing the head hands the chain back to the menu it was opened over.
  Second->CloseAll();
  EXPECT_EQ(ActiveBarControl(), First);
  MoveTo(Other->ItemLinks()->Items(0));
  EXPECT_EQ(First->SelectedControl(), Other->ItemLinks()->Items(0)->Control());
}

TEST_F(ChainTest, LivenessTellsAControlFromOneMadeInItsPlace) {
  auto* Menu = New<TzvBarSubMenuControl>(Manager);
  TBarControlRef Ref = BarControlRef(Menu);
  EXPECT_TRUE(IsBarControlAlive(Ref));
  // Another control at the same address carries another generation.
  EXPECT_FALSE(IsBarControlAlive(TBarControlRef{Menu, Ref.Generation + 1}));
  Menu->Free();
  EXPECT_FALSE(IsBarControlAlive(Ref));
  auto* Next = New<TzvBarSubMenuControl>(Manager);
  EXPECT_NE(Next->Generation(), Ref.Generation);
  EXPECT_FALSE(IsBarControlAlive(Ref));
  Next->Free();
}

TEST_F(ChainTest, ClickHandlersMayFreeItemsOrTheForm) {
  TzvBarItemLinks* L = Popup->ItemLinks();
  TzvBarButton* Freer = AddButton(L, "Free items");
  TzvBarButton* Victim = AddButton(L, "Victim");
  TzvBarSubItem* Sub = AddSubItem(L, "More");
  TzvBarButton* Closer = AddButton(Sub->ItemLinks(), "Close form");
  Freer->OnClick = [&](TObject*) {
    Victim->Free();
    Freer->Free();
  };
  Open(L, 100, 100);
  ClickRow(L->Items(0));
  EXPECT_EQ(L->Count(), 1);
  EXPECT_EQ(ActiveBarControl(), nullptr);

  bool Closed = false;
  // The handler goes with the form: it touches nothing after freeing it.
  Closer->OnClick = [&](TObject*) {
    TForm* Doomed = Form;
    Form = nullptr;
    Closed = true;
    Doomed->Free();
  };
  Open(L, 100, 100);
  MoveTo(L->Items(0));
  Run(400);
  ASSERT_NE(MenuOf(Sub->ItemLinks()), nullptr);
  ClickRow(Sub->ItemLinks()->Items(0));
  EXPECT_TRUE(Closed);
  EXPECT_EQ(ActiveBarControl(), nullptr);
  THeadless::ProcessMessages();
}

}  // namespace

namespace {

TEST_F(ChainTest, AMenuNeverKeepsTheFocusNorTakesActivation) {
  TzvBarItemLinks* L = Popup->ItemLinks();
  AddButton(L, "One");
  AddButton(L, "Two");
  TzvBarSubMenuControl* Menu = Open(L, 100, 100);
  ::SetFocus(Menu->Handle());
  THeadless::ProcessMessages();
  EXPECT_EQ(GetFocus(), Form->Handle());
  // A press on a row neither activates the menu nor closes the chain.
  TPoint P = RowPoint(L->Items(0));
  THeadless::MouseMove(P.X, P.Y);
  THeadless::MouseDown();
  THeadless::ProcessMessages();
  EXPECT_EQ(GetActiveWindow(), Form->Handle());
  EXPECT_EQ(ActiveBarControl(), Menu);
  THeadless::MouseUp();
  THeadless::ProcessMessages();
  EXPECT_EQ(Clicks, (std::vector<std::string>{"One"}));
}

}  // namespace

namespace {

TEST_F(ChainTest, FreeingASubItemClosesItsOpenSubmenu) {
  TzvBarItemLinks* L = Popup->ItemLinks();
  AddButton(L, "Plain");
  TzvBarSubItem* Sub = AddSubItem(L, "More");
  AddButton(Sub->ItemLinks(), "Inner");
  TzvBarSubMenuControl* Menu = Open(L, 100, 100);
  MoveTo(L->Items(1));
  Run(400);
  TBarControlRef Child = BarControlRef(MenuOf(Sub->ItemLinks()));
  ASSERT_TRUE(IsBarControlAlive(Child));
  Sub->Free();
  EXPECT_FALSE(IsBarControlAlive(Child));
  EXPECT_EQ(ActiveBarControl(), Menu);
  EXPECT_EQ(Menu->ChildMenu(), nullptr);
  EXPECT_EQ(L->Count(), 1);
  MoveTo(L->Items(0));
  EXPECT_EQ(Menu->SelectedControl(), L->Items(0)->Control());
}

}  // namespace

namespace {

// Two chains open, one over the other: the lower menu holds an edit, the upper one is the head.
class TwoChainsTest : public ChainTest {
 protected:
  void SetUp() override {
    ChainTest::SetUp();
    Lower = New<TzvBarPopupMenu>(Form);
    Lower->SetBarManager(Manager);
    auto* Edit = New<TzvBarEdit>(Form);
    Edit->SetCategory(0);
    Edit->SetCaption("Edit");
    AddLink(Lower->ItemLinks(), Edit);
    AddButton(Popup->ItemLinks(), "Upper");
  }
  void OpenBoth() {
    First = BarControlRef(Open(Lower->ItemLinks(), 300, 100));
    Second = BarControlRef(Open(Popup->ItemLinks(), 100, 100));
    ASSERT_EQ(ActiveBarControl(), Second.Control);
    ASSERT_EQ(Second.Control->NextActive(), First.Control);
  }
  TzvBarPopupMenu* Lower = nullptr;
  TBarControlRef First, Second;
};

// Closing the lower menu, below the head, closes the menu over it first, and the chain ends empty: when
// the focus leaves the lower menu's edit, and when a program closes it.
TEST_F(TwoChainsTest, ClosingTheLowerMenuClosesTheOneOverItFirst) {
  auto* Box = New<TEdit>(Form);
  Box->SetParent(Form);
  struct TCase {
    const char* Name;
    std::function<void()> Close;
  };
  const TCase Cases[] = {
      {"the focus leaving its edit", [&] { Box->SetFocus(); }},
      {"a call on it", [&] { First.Control->CloseAll(); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    First = BarControlRef(Open(Lower->ItemLinks(), 300, 100));
    ClickRow(Lower->ItemLinks()->Items(0));
    ASSERT_TRUE(IsChild(First.Control->Handle(), GetFocus())) << "the caret in the edit";
    Second = BarControlRef(Open(Popup->ItemLinks(), 100, 100));
    ASSERT_EQ(Second.Control->NextActive(), First.Control);
    C.Close();
    THeadless::ProcessMessages();
    EXPECT_EQ(ActiveBarControl(), nullptr);
    EXPECT_FALSE(IsBarControlAlive(First));
    EXPECT_FALSE(IsBarControlAlive(Second));
  }
}

// With the form hidden the focus given to a menu goes to the next window that is no bar window, once.
TEST_F(TwoChainsTest, TheFocusHandedOnWithTheFormHiddenSkipsTheOtherMenu) {
  Form->Hide();
  THeadless::ProcessMessages();
  OpenBoth();
  for (TBarControlRef Menu : {First, Second}) {
    ::SetFocus(Menu.Control->Handle());
    THeadless::ProcessMessages();
    EXPECT_NE(GetFocus(), First.Control->Handle());
    EXPECT_NE(GetFocus(), Second.Control->Handle());
  }
  EXPECT_EQ(ActiveBarControl(), Second.Control);
}

}  // namespace
