// The toolbars list item: its submenu is made anew at each opening, the entries of the last one freed.

#include <algorithm>

#include "MenuFixture.h"
#include "bars/zvBarExtItems.h"

TEST_F(MenuTest, TheToolbarsListFreesTheEntriesOfItsLastOpening) {
  auto* List = New<TzvBarToolbarsListItem>(Form);
  List->SetCategory(0);
  List->SetCaption("&Toolbars");
  TzvBarItemLink* ListLink = AddLink(Popup->ItemLinks(), List);
  AddButton(Popup->ItemLinks(), "Other");
  // An entry an earlier opening made: a temporary item without owner, shown by no window now.
  auto* Old = NewButton(Manager, "Old");
  Form->RemoveComponent(Old);
  TemporaryItems->push_back(Old);
  AddLink(List->ItemLinks(), Old);
  bool Freed = false;
  Old->OnDestroy = [&](TObject*) { Freed = true; };

  Open(Popup->ItemLinks(), 100, 100);
  ClickRow(ListLink);
  EXPECT_TRUE(Freed);
  EXPECT_TRUE(std::find(TemporaryItems->begin(), TemporaryItems->end(), Old) == TemporaryItems->end());
  TzvBarSubMenuControl* Sub = MenuOf(List->ItemLinks());
  ASSERT_NE(Sub, nullptr) << "the submenu opens";
  EXPECT_EQ(Sub->Owner(), Manager);
  // The entries are the manager's to fill; none are left from before.
  for (int I = 0; I < List->ItemLinks()->Count(); ++I) EXPECT_NE(List->ItemLinks()->Items(I)->Item()->Caption(), "Old");
  // The manager's toolbars popup fills it: here no toolbar, so the customize entry alone.
  ASSERT_GE(List->ItemLinks()->Count(), 1);
  EXPECT_EQ(List->ItemLinks()->Items(List->ItemLinks()->Count() - 1)->Item()->Caption(), "&Customize...");
}
