// Menu windows driven directly: their rows and sizes, placement on the work area, scrolling, keys, closing,
// container items expanded in place, sounds, and parking during a drag.

#include <algorithm>
#include <functional>

#include "MenuFixture.h"
#include "platform/win/Headless.h"

namespace {


class MenuWindowTest : public MenuTest {
 protected:
  void AddRows(TzvBarItemLinks* L, int N) {
    for (int I = 0; I < N; ++I) AddButton(L, "Row " + std::to_string(I));
  }
};

TEST_F(MenuWindowTest, SizesAndRows) {
  // An empty menu is 100 wide and one row high.
  TzvBarSubMenuControl* Empty = Open(Popup->ItemLinks(), 100, 100);
  EXPECT_EQ(Empty->Width(), 100);
  EXPECT_EQ(Empty->Height(), 2 + Empty->ItemHeight() + 4);
  Empty->CloseAll();
  ASSERT_EQ(ActiveBarControl(), nullptr);

  TzvBarItemLinks* L = Popup->ItemLinks();
  AddButton(L, "&Open");
  AddButton(L, "A much longer caption");
  AddButton(L, "&Save", true);
  TzvBarSubMenuControl* Menu = Open(L, 100, 100);
  int Widest = 0;
  for (int I = 0; I < L->Count(); ++I) Widest = std::max(Widest, L->Items(I)->Control()->GetWidth());
  EXPECT_EQ(Menu->Width(), Widest + 6);
  int H = Menu->ItemHeight();
  EXPECT_EQ(L->Items(0)->ItemRect(), (TRect{2, 2, Menu->ClientWidth() - 2, 2 + H}));
  EXPECT_EQ(L->Items(1)->ItemRect().Top, 2 + H);
  // The group's separator band takes 10 pixels above its first row.
  EXPECT_EQ(L->Items(2)->ItemRect().Top, 2 + 2 * H + 10);
  EXPECT_EQ(L->Items(2)->Control()->SeparatorRect(), (TRect{2, 2 + 2 * H, Menu->ClientWidth() - 2, 2 + 2 * H + 10}));
  EXPECT_EQ(Menu->Height(), 2 + 3 * H + 10 + 4);
}

TEST_F(MenuWindowTest, SeparatorIndentFollowsTheStyle) {
  struct TCase {
    TzvBarManagerStyle Style;
    bool LineAtX5;  // x = 5 from the band's left: inside a standard indent of 2, before an enhanced one of 12
  } Cases[] = {{bmsStandard, true}, {bmsEnhanced, false}};
  for (const TCase& C : Cases) {
    Manager->SetStyle(C.Style);
    TzvBarItemLinks* L = Popup->ItemLinks();
    L->Clear();
    AddButton(L, "One");
    AddButton(L, "Two", true);
    TzvBarSubMenuControl* Menu = Open(L, 100, 100);
    TRect Band = L->Items(1)->Control()->SeparatorRect();
    TPoint P = Menu->ClientToScreen({Band.Left + 5, Band.Top + 4});
    COLORREF Line = ScreenPixel(P.X, P.Y);
    EXPECT_EQ(Line == GetSysColor(COLOR_BTNSHADOW), C.LineAtX5) << C.Style;
    // The band's top and bottom four rows stay the row colour.
    TPoint Top = Menu->ClientToScreen({Band.Left + 20, Band.Top + 1});
    EXPECT_EQ(ScreenPixel(Top.X, Top.Y), GetSysColor(COLOR_BTNFACE));
    Menu->CloseAll();
  }
}

TEST_F(MenuWindowTest, PlacementOnTheWorkArea) {
  THeadless::SetWorkArea({0, 0, 800, 600});
  // Rows of the same height: the expected bounds follow from the measured size (W, H) and a row's height R.
  struct TCase {
    const char* Name;
    int X, Y, OwnerWidth, OwnerHeight, Rows;
    std::function<TRect(int W, int H, int R)> Expected;
  } Cases[] = {
      {"point near the right edge moves left", 790, 100, 0, 0, 3,
       [](int W, int H, int) { return Bounds(800 - W, 100, W, H); }},
      {"point left of the work area moves right", -30, 100, 0, 0, 3,
       [](int W, int H, int) { return Bounds(0, 100, W, H); }},
      {"point near the bottom opens upwards", 100, 590, 0, 0, 3,
       [](int W, int H, int) { return Bounds(100, 590 - H, W, H); }},
      {"beside an owner near the right flips left", 790, 100, 80, 0, 3,
       [](int W, int H, int) { return Bounds(790 - 80 - W, 100, W, H); }},
      {"beside an owner with more room right stays", 330, 100, 300, 0, 3,
       [](int W, int H, int) { return Bounds(330, 100, W, H); }},
      {"beside an owner near the bottom moves up", 300, 590, 80, 0, 3,
       [](int W, int H, int) { return Bounds(300, 600 - H, W, H); }},
      {"below an owner near the bottom flips above it", 100, 580, 0, 20, 3,
       [](int W, int H, int) { return Bounds(100, 560 - H, W, H); }},
      {"below an owner with less room above is cut", 100, 300, 0, 250, 20,
       [](int W, int, int) { return Bounds(100, 300, W, 300); }},
      {"taller than the work area at a point is cut to it", 100, 50, 0, 0, 40,
       [](int W, int, int) { return Bounds(100, 0, W, 600); }},
      {"taller than the work area beside an owner is cut to it", 100, 50, 80, 0, 40,
       [](int W, int, int) { return Bounds(100, 0, W, 600); }},
      {"a cut never leaves less than one row and its arrows", 100, 595, 0, 590, 20,
       [](int W, int, int R) { return Bounds(100, 600 - (3 * R + 4), W, 3 * R + 4); }},
  };
  for (const TCase& C : Cases) {
    TzvBarItemLinks* L = Popup->ItemLinks();
    L->Clear();
    AddRows(L, C.Rows);
    // The size a menu needs, measured where nothing limits it.
    TzvBarSubMenuControl* Free = Open(L, 100, 0);
    int W = Free->Width(), R = Free->ItemHeight(), H = 2 + C.Rows * R + 4;
    Free->CloseAll();
    TzvBarSubMenuControl* Menu = Open(L, C.X, C.Y, C.OwnerWidth, C.OwnerHeight);
    EXPECT_EQ(Menu->BoundsRect(), C.Expected(W, H, R)) << C.Name;
    Menu->CloseAll();
  }
}

TEST_F(MenuWindowTest, ACutMenuScrollsOneRowPer80Milliseconds) {
  THeadless::SetWorkArea({0, 0, 800, 300});
  TzvBarItemLinks* L = Popup->ItemLinks();
  AddRows(L, 30);
  TzvBarSubMenuControl* Menu = Open(L, 100, 0);
  ASSERT_EQ(Menu->Height(), 300);
  int Last = Menu->RowCount() - 1;
  // The last fitting row's place shows the down arrow near the bottom: hovering that row scrolls.
  int B = Menu->ItemHeight() / 3 - 1;
  TPoint Down = Menu->ClientToScreen(
      {Menu->ClientWidth() / 2, Menu->ClientHeight() - (Menu->ItemHeight() - B) / 2 - B + 1});
  EXPECT_EQ(ScreenPixel(Down.X, Down.Y), GetSysColor(COLOR_BTNTEXT));
  TPoint Arrow = RowPoint(L->Items(Last));
  THeadless::MouseMove(Arrow.X, Arrow.Y);
  THeadless::ProcessMessages();
  EXPECT_TRUE(Menu->Scrolling());
  EXPECT_EQ(Menu->SelectedControl(), nullptr);
  Run(79);
  EXPECT_EQ(Menu->TopIndex(), 0);
  Run(1);
  EXPECT_EQ(Menu->TopIndex(), 1);
  Run(80);
  EXPECT_EQ(Menu->TopIndex(), 2);
  // Scrolled, the first row's place shows the up arrow.
  TPoint Up = Menu->ClientToScreen({Menu->ClientWidth() / 2, (Menu->ItemHeight() - B) / 2 + B - 2});
  EXPECT_EQ(ScreenPixel(Up.X, Up.Y), GetSysColor(COLOR_BTNTEXT));
  // Leaving the arrow row stops the scrolling.
  MoveTo(L->Items(10));
  EXPECT_FALSE(Menu->Scrolling());
  Run(400);
  EXPECT_EQ(Menu->TopIndex(), 2);
  // Scrolling to the end stops on its own.
  THeadless::MouseMove(Arrow.X, Arrow.Y);
  Run(80 * 40);
  EXPECT_FALSE(Menu->Scrolling());
  EXPECT_EQ(L->ShownItems(L->ShownCount() - 1)->ItemRect().Bottom <= Menu->ClientHeight() - 2, true);
  // A press and release on an arrow row (the pointer resting, no scrolling) select and click nothing.
  int TopBefore = Menu->TopIndex();
  TzvBarItemControl* SelectedBefore = Menu->SelectedControl();  // the row under the resting pointer
  TPoint UpClient = Menu->ScreenToClient(Up);
  SendMessage(Menu->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(WORD(UpClient.X), WORD(UpClient.Y)));
  SendMessage(Menu->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(WORD(UpClient.X), WORD(UpClient.Y)));
  EXPECT_TRUE(Clicks.empty());
  EXPECT_EQ(Menu->TopIndex(), TopBefore);
  EXPECT_EQ(Menu->SelectedControl(), SelectedBefore);
  EXPECT_EQ(ActiveBarControl(), Menu);
  // The keyboard scrolls a selection into view too.
  Key(VK_HOME);
  EXPECT_EQ(Menu->TopIndex(), 0);
  EXPECT_EQ(Menu->SelectedControl(), L->Items(0)->Control());
}

TEST_F(MenuWindowTest, EscClosesOnlyTheInnermostMenuAndLeftGoesBack) {
  TzvBarItemLinks* L = Popup->ItemLinks();
  AddButton(L, "&First");
  TzvBarSubItem* Sub1 = AddSubItem(L, "&More");
  AddButton(Sub1->ItemLinks(), "&Inner");
  TzvBarSubItem* Sub2 = AddSubItem(Sub1->ItemLinks(), "&Deeper");
  AddButton(Sub2->ItemLinks(), "&Deepest");
  TzvBarSubMenuControl* Root = Open(L, 100, 100);
  Key(VK_DOWN);
  Key(VK_DOWN);
  Key(VK_RIGHT);
  TzvBarSubMenuControl* Menu1 = MenuOf(Sub1->ItemLinks());
  ASSERT_NE(Menu1, nullptr);
  EXPECT_EQ(Menu1->SelectedControl(), Sub1->ItemLinks()->Items(0)->Control());
  Key(VK_DOWN);
  Key(VK_RIGHT);
  TzvBarSubMenuControl* Menu2 = MenuOf(Sub2->ItemLinks());
  ASSERT_NE(Menu2, nullptr);
  EXPECT_EQ(ActiveBarControl(), Menu2);
  EXPECT_EQ(Menu2->NextActive(), Menu1);
  EXPECT_EQ(Menu1->NextActive(), Root);
  // Left in the sub-submenu returns to its parent.
  Key(VK_LEFT);
  EXPECT_EQ(MenuOf(Sub2->ItemLinks()), nullptr);
  EXPECT_EQ(ActiveBarControl(), Menu1);
  EXPECT_EQ(Menu1->SelectedControl(), Sub1->ItemLinks()->Items(1)->Control());
  // Esc closes the innermost menu only; the opener row stays selected.
  Key(VK_ESCAPE);
  EXPECT_EQ(MenuOf(Sub1->ItemLinks()), nullptr);
  EXPECT_EQ(ActiveBarControl(), Root);
  EXPECT_EQ(Root->SelectedControl(), L->Items(1)->Control());
  Key(VK_ESCAPE);
  EXPECT_EQ(MenuOf(L), nullptr);
  EXPECT_EQ(ActiveBarControl(), nullptr);
}

TEST_F(MenuWindowTest, ContainerItemsExpandInPlaceAndComeBack) {
  TzvBarItemLinks* L = Popup->ItemLinks();
  AddButton(L, "Before");
  auto* List = New<TzvBarListItem>(Form);
  List->SetCategory(0);
  List->Items()->Add("one");
  List->Items()->Add("two");
  TzvBarItemLink* ListLink = AddLink(L, List);
  AddButton(L, "After");
  int Recent = ListLink->RecentIndex();
  int Uses = ListLink->UseCount();
  TzvBarSubMenuControl* Menu = Open(L, 100, 100);
  ASSERT_EQ(L->ShownCount(), 4);
  EXPECT_EQ(L->ShownItems(1)->Item()->Caption(), "&1 one");
  EXPECT_EQ(L->ShownItems(2)->Item()->Caption(), "&2 two");
  EXPECT_EQ(L->ShownItems(1)->SourceLink(), ListLink);
  EXPECT_EQ(ListLink->Links(), nullptr);
  // A generated command clicks the list item with its index.
  ClickRow(L->ShownItems(2));
  EXPECT_EQ(List->ItemIndex(), 1);
  EXPECT_EQ(MenuOf(L), nullptr);
  (void)Menu;
  ASSERT_EQ(L->Count(), 3);
  EXPECT_EQ(L->Items(1), ListLink);
  EXPECT_EQ(ListLink->RecentIndex(), Recent);
  EXPECT_EQ(ListLink->UseCount(), Uses);
  EXPECT_TRUE(List->Stale());
  // Opening again regenerates the commands.
  Open(L, 100, 100);
  EXPECT_EQ(L->ShownCount(), 4);
}

TEST_F(MenuWindowTest, SoundsOfShowingAndClicking) {
  TzvBarItemLinks* L = Popup->ItemLinks();
  AddButton(L, "Go");
  THeadless::ClearSounds();
  Open(L, 100, 100);
  EXPECT_EQ(THeadless::Sounds(), (std::vector<std::string>{"MenuPopup"}));
  ClickRow(L->Items(0));
  EXPECT_EQ(THeadless::Sounds(), (std::vector<std::string>{"MenuPopup", "MenuCommand"}));
}

TEST_F(MenuWindowTest, AMenuParkedDuringADragIsHiddenAndDestroyedLater) {
  TzvBarItemLinks* L = Popup->ItemLinks();
  TzvBarButton* Dragged = AddButton(L, "Dragged");
  AddButton(L, "Other");
  TzvBarSubMenuControl* Menu = Open(L, 100, 100);
  HWND Wnd = Menu->Handle();
  Manager->SetDragging(true);
  Manager->SetDragItem(Dragged);
  Manager->SetDragLink(L->Items(0));
  Menu->CloseMenu();
  EXPECT_EQ(Manager->DragMenuWindow(), Wnd);
  EXPECT_TRUE(IsWindow(Wnd));
  EXPECT_FALSE(IsWindowVisible(Wnd));
  EXPECT_EQ(FindControl(Wnd), nullptr);
  EXPECT_EQ(L->Items(0)->Control(), nullptr);
  EXPECT_EQ(L->BarControl(), nullptr);
  EXPECT_EQ(ActiveBarControl(), nullptr);
  // The drag's end destroys the window by handle.
  DestroyWindow(Wnd);
  Manager->SetDragMenuWindow(nullptr);
  Manager->SetDragging(false);
  Manager->SetDragItem(nullptr);
  Manager->SetDragLink(nullptr);
  EXPECT_FALSE(IsWindow(Wnd));
  THeadless::ProcessMessages();
}

TEST_F(MenuWindowTest, ARebuildRemakesTheControlsInPlace) {
  TzvBarItemLinks* L = Popup->ItemLinks();
  AddButton(L, "One");
  TzvBarSubMenuControl* Menu = Open(L, 100, 100);
  TRect Before = Menu->BoundsRect();
  TzvBarButton* Two = AddButton(L, "Two");
  THeadless::ProcessMessages();
  // The new link got its place: rebuilt when the list changed or at the posted rebuild.
  PostMessage(Menu->Handle(), WM_USER + 1, 0, 0);
  THeadless::ProcessMessages();
  ASSERT_NE(Two->Links(0)->Control(), nullptr);
  EXPECT_EQ(Menu->BoundsRect().TopLeft(), Before.TopLeft());
  EXPECT_EQ(Menu->Height(), Before.Height() + Menu->ItemHeight());
  EXPECT_EQ(ActiveBarControl(), Menu);
}

}  // namespace
