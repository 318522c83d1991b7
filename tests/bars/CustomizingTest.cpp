// Menu windows while the manager is customizing (a designed form): a press arms a drag that starts past
// the system drag distance, the selected row carries the customizing frame, and drops find their place.

#include "MenuFixture.h"
#include "platform/win/Headless.h"

namespace {

class CustomizingTest : public MenuTest {
 protected:
  void SetUp() override {
    BarTest::SetUp();
    Form = NewForm();
    Form->SetDesigning(true);
    Form->SetBounds(0, 0, 400, 300);
    Form->Show();
    Manager = NewManager(Form);
    Popup = New<TzvBarPopupMenu>(Form);
    Popup->SetBarManager(Manager);
    THeadless::ProcessMessages();
  }
};

TEST_F(CustomizingTest, APressArmsADragThatStartsPastTheDragDistance) {
  ASSERT_TRUE(Manager->IsCustomizing());
  TzvBarItemLinks* L = Popup->ItemLinks();
  TzvBarButton* First = AddButton(L, "First");
  AddButton(L, "Second");
  TzvBarSubMenuControl* Menu = Open(L, 100, 100);
  TPoint P = RowPoint(L->Items(0));
  THeadless::MouseMove(P.X, P.Y);
  THeadless::MouseDown();
  THeadless::ProcessMessages();
  EXPECT_TRUE(Menu->DragPending());
  EXPECT_EQ(Manager->DragItem(), First);
  EXPECT_EQ(Manager->DragLink(), L->Items(0));
  EXPECT_EQ(GetCapture(), Menu->Handle());
  EXPECT_EQ(Menu->SelectedControl(), L->Items(0)->Control());
  EXPECT_EQ(Manager->SelectedControl(), L->Items(0)->Control());
  // The selected row carries two nested frames in the window-text colour.
  TRect R = L->Items(0)->ItemRect();
  for (TPoint Q : {TPoint{R.Left, R.Top + 5}, TPoint{R.Left + 1, R.Top + 5}, TPoint{R.Right - 1, R.Top + 5}}) {
    TPoint S = Menu->ClientToScreen(Q);
    EXPECT_EQ(ScreenPixel(S.X, S.Y), GetSysColor(COLOR_WINDOWTEXT)) << Q.X;
  }
  // Within the drag distance nothing starts; past it the pending drag ends and the capture goes.
  int Half = GetSystemMetrics(SM_CXDRAG) / 2;
  THeadless::MouseMove(P.X + Half - 1, P.Y);
  THeadless::ProcessMessages();
  EXPECT_TRUE(Menu->DragPending());
  // Past it the drag loop takes over until the release; a release this close changes nothing.
  THeadless::MouseMove(P.X + Half + 1, P.Y);
  THeadless::MouseUp();
  THeadless::ProcessMessages();
  EXPECT_FALSE(Menu->DragPending());
  EXPECT_FALSE(Manager->Dragging());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(L->Count(), 2);
  EXPECT_FALSE(L->Items(0)->BeginGroup());
  EXPECT_TRUE(Clicks.empty());
}

TEST_F(CustomizingTest, ARightPressSelectsTheRowUnderIt) {
  TzvBarItemLinks* L = Popup->ItemLinks();
  AddButton(L, "First");
  AddButton(L, "Second");
  TzvBarSubMenuControl* Menu = Open(L, 100, 100);
  TPoint P = RowPoint(L->Items(1));
  THeadless::Click(P.X, P.Y, VK_RBUTTON);
  THeadless::ProcessMessages();
  EXPECT_EQ(Menu->SelectedControl(), L->Items(1)->Control());
  EXPECT_EQ(Manager->SelectedControl(), L->Items(1)->Control());
  EXPECT_TRUE(Clicks.empty());
}

TEST_F(CustomizingTest, DropTargetsHalvesAndSeparatorBands) {
  TzvBarItemLinks* L = Popup->ItemLinks();
  AddButton(L, "First");
  AddButton(L, "Second", true);
  TzvBarSubMenuControl* Menu = Open(L, 100, 100);
  TRect R = L->Items(1)->ItemRect();
  ASSERT_EQ(R.Height() % 2, 1);  // rows of the test font: no pixel lies exactly between the halves
  struct TCase {
    int Y;
    bool Found, Outside, Before;
  } Cases[] = {
      {R.Top, true, false, true},
      {R.Top + R.Height() / 2 - 1, true, false, true},
      {R.Top + R.Height() / 2 + 1, true, false, false},
      {R.Bottom - 1, true, false, false},
      {R.Top - 3, true, true, false},   // the separator band above the row, its lower half
      {R.Top - 8, true, true, true},    // and its upper half
      {R.Bottom + 5, false, false, false},
  };
  for (const TCase& C : Cases) {
    bool Outside = false, Vertical = false, Before = false;
    TzvBarItemControl* Target = Menu->GetDropTarget({R.Left + 10, C.Y}, Outside, Vertical, Before);
    EXPECT_TRUE(Vertical);
    EXPECT_EQ(Target == L->Items(1)->Control(), C.Found) << C.Y;
    if (!Target) continue;
    EXPECT_EQ(Outside, C.Outside) << C.Y;
    EXPECT_EQ(Before, C.Before) << C.Y;
  }
}

// A row of a toolbar's submenu, its customizing popup closed by Esc: the popup's close-up lets go of
// the selection, which closes the submenu, and then touches that submenu no more.
TEST_F(CustomizingTest, TheCustomizingPopupOfASubmenusRowClosesWithTheSubmenu) {
  TzvBar* Bar = Manager->Bars()->Add();
  Bar->SetCaption("Bar");
  TzvBarSubItem* Sub = AddSubItem(Bar->ItemLinks(), "Sub");
  AddButton(Sub->ItemLinks(), "Row");
  Bar->SetDockingStyle(dsTop);
  Bar->SetVisible(true);
  THeadless::ProcessMessages();
  ClickRow(Bar->ItemLinks()->Items(0));
  TzvBarSubMenuControl* Menu = MenuOf(Sub->ItemLinks());
  ASSERT_NE(Menu, nullptr);
  const TPoint P = RowPoint(Sub->ItemLinks()->Items(0));
  THeadless::Click(P.X, P.Y, VK_RBUTTON);
  THeadless::ProcessMessages();
  ASSERT_NE(CustomizingPopup, nullptr);
  Key(VK_ESCAPE);
  EXPECT_EQ(CustomizingPopup, nullptr);
  EXPECT_EQ(Manager->SelectedControl(), nullptr);
  EXPECT_EQ(MenuOf(Sub->ItemLinks()), nullptr);
}

// A row of an open popup menu dragged onto a toolbar: the chain the menu heads closes with it, and the
// toolbar selects the new button in menu mode, drawn with the customizing frame.
TEST_F(CustomizingTest, ADropOnAToolbarClosesTheOpenMenuAndSelectsTheNewButtonThere) {
  TzvBar* Bar = Manager->Bars()->Add();
  Bar->SetCaption("Bar");
  AddButton(Bar->ItemLinks(), "Left");
  Bar->SetDockingStyle(dsTop);
  Bar->SetVisible(true);
  TzvBarItemLinks* L = Popup->ItemLinks();
  AddButton(L, "First");
  AddButton(L, "Second");
  THeadless::ProcessMessages();
  Open(L, 100, 150);
  const TPoint From = RowPoint(L->Items(0));
  const TRect Left = Bar->ItemLinks()->Items(0)->ItemRect();
  const TPoint To = Bar->BarControl()->ClientToScreen({Left.Right - 3, (Left.Top + Left.Bottom) / 2});
  THeadless::MouseMove(From.X, From.Y);
  THeadless::MouseDown();
  for (TPoint P : {TPoint{From.X + 10, From.Y}, TPoint{To.X - 1, To.Y}, To}) {
    THeadless::Delay(10);
    THeadless::MouseMove(P.X, P.Y);
  }
  THeadless::Delay(10);
  THeadless::MouseUp();
  Run(100);
  ASSERT_EQ(Bar->ItemLinks()->Count(), 2);
  TzvBarItemControl* New = Bar->ItemLinks()->Items(1)->Control();
  ASSERT_NE(New, nullptr);
  EXPECT_EQ(New->Item()->Caption(), "First");
  EXPECT_EQ(MenuOf(L), nullptr) << "the menu is closed";
  EXPECT_EQ(ActiveBarControl(), Bar->BarControl());
  EXPECT_EQ(Bar->BarControl()->SelectedControl(), New);
  EXPECT_EQ(Manager->SelectedControl(), New);
  const TPoint Edge = Bar->BarControl()->ClientToScreen({New->ItemRect().Left, New->ItemRect().Top + 5});
  EXPECT_EQ(ScreenPixel(Edge.X, Edge.Y), GetSysColor(COLOR_WINDOWTEXT));
}

}  // namespace
