/*
 * Sets up a shown 400 by 300 form with a bar manager and a popup bound to it, then offers helpers
 * that add links, open menu windows and drive them. Each input helper pumps the headless message
 * queue before returning, so a test sees the effect of a move, click or key as soon as the call
 * ends. Buttons made here append their caption to Clicks when clicked. TearDown closes any menu
 * chain a test left open before the base fixture tears down.
 */
#include "MenuFixture.h"

#include "platform/win/Headless.h"

void MenuTest::SetUp() {
  BarTest::SetUp();
  Form = NewForm();
  Form->SetBounds(0, 0, 400, 300);
  Form->Show();
  Manager = NewManager(Form);
  Manager->SetMenusShowRecentItemsFirst(false);
  Popup = New<TzvBarPopupMenu>(Form);
  Popup->SetBarManager(Manager);
  // Pumped once here so the form and popup have handled their pending messages before a test opens
  // anything.
  THeadless::ProcessMessages();
}

void MenuTest::TearDown() {
  // Only the head of the active chain is closed; CloseAll on it takes the rest of the chain.
  if (TCustomzvBarControl* Head = ActiveBarControl()) Head->CloseAll();
  BarTest::TearDown();
}

TzvBarItemLink* MenuTest::AddLink(TzvBarItemLinks* ALinks, TzvBarItem* AItem, bool BeginGroup) {
  TzvBarItemLink* Link = ALinks->Add();
  Link->SetItem(AItem);
  if (BeginGroup) Link->SetBeginGroup(true);
  return Link;
}

TzvBarButton* MenuTest::AddButton(TzvBarItemLinks* ALinks, const std::string& Caption, bool BeginGroup) {
  TzvBarButton* Button = NewButton(Manager, Caption);
  // Caption is captured by value, so the handler keeps its own copy after the argument is gone.
  Button->OnClick = [this, Caption](TObject*) { Clicks.push_back(Caption); };
  AddLink(ALinks, Button, BeginGroup);
  return Button;
}

TzvBarSubItem* MenuTest::AddSubItem(TzvBarItemLinks* ALinks, const std::string& Caption, bool BeginGroup) {
  auto* Sub = New<TzvBarSubItem>(Form);
  Sub->SetCategory(0);
  Sub->SetCaption(Caption);
  AddLink(ALinks, Sub, BeginGroup);
  return Sub;
}

// Same steps as the animation test's helper but without SetAnimate, so the menu appears at once;
// only the position is chosen here, and the size comes from the control.
TzvBarSubMenuControl* MenuTest::Open(TzvBarItemLinks* ALinks, int X, int Y, int OwnerWidth, int OwnerHeight) {
  auto* Menu = static_cast<TzvBarSubMenuControl*>(ALinks->CreateBarControl());
  Menu->SetOwnerWidth(OwnerWidth);
  Menu->SetOwnerHeight(OwnerHeight);
  Menu->SetBounds(X, Y, Menu->Width(), Menu->Height());
  Menu->Show();
  THeadless::ProcessMessages();
  return Menu;
}

TzvBarSubMenuControl* MenuTest::MenuOf(TzvBarItemLinks* ALinks) const {
  // Yields nullptr when the links have no bar control or it is not a submenu window.
  return dynamic_cast<TzvBarSubMenuControl*>(ALinks->BarControl());
}

TPoint MenuTest::RowPoint(TzvBarItemLink* ALink) const {
  TRect R = ALink->ItemRect();
  // The midpoint of the row's rectangle is in the client space of the links' own bar control, so
  // it is converted to screen coordinates from there.
  return ALink->Links()->BarControl()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
}

void MenuTest::MoveTo(TzvBarItemLink* ALink) {
  TPoint P = RowPoint(ALink);
  THeadless::MouseMove(P.X, P.Y);
  THeadless::ProcessMessages();
}

void MenuTest::ClickRow(TzvBarItemLink* ALink) {
  TPoint P = RowPoint(ALink);
  THeadless::Click(P.X, P.Y);
  THeadless::ProcessMessages();
}

void MenuTest::Key(WORD AKey) {
  // The ASSERT leaves Key early when no chain is active, so the key is only ever sent to the
  // head's window.
  ASSERT_NE(ActiveBarControl(), nullptr);
  SendMessage(ActiveBarControl()->Handle(), WM_KEYDOWN, AKey, 0);
  THeadless::ProcessMessages();
}

COLORREF MenuTest::ScreenPixel(int X, int Y) const { return THeadless::Screenshot()->PixelColor(X, Y); }
