// The customization popups as a user meets them: the toolbars popup of a right click on a dock site or a
// toolbar, the customizing popup of a link while customizing, and the quick-customize popup of a chevron.

#include "ToolbarFixture.h"

namespace {

class PopupsTest : public ToolbarTest {
 protected:
  // The open popup menu window (the head of the active chain).
  static TzvBarSubMenuControl* OpenMenu() { return dynamic_cast<TzvBarSubMenuControl*>(ActiveBarControl()); }
  static std::vector<std::string> Captions(TzvBarItemLinks* L) {
    std::vector<std::string> Result;
    for (int I = 0; I < L->Count(); ++I) Result.push_back(L->Items(I)->Item()->Caption());
    return Result;
  }
  static TPoint RowPoint(TzvBarItemLink* ALink) {
    TRect R = ALink->ItemRect();
    return ALink->Links()->BarControl()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  static void Click(TPoint P, WORD Button = VK_LBUTTON) {
    THeadless::Click(P.X, P.Y, Button);
    THeadless::ProcessMessages();
  }
  // A right click on the empty part of the top dock.
  void RightClickTopDock() {
    TRect R = ScreenRect(Dock(dsTop));
    Click({R.Right - 5, R.Top + 5}, VK_RBUTTON);
  }
};

TEST_F(PopupsTest, ToolbarsPopupListsClosableBarsAndTogglesThem) {
  TzvBar* Menu = NewBar("Menu", dsTop, 1);
  Menu->SetIsMainMenu(true);
  TzvBar* Standard = NewBar("Standard", dsTop, 2);
  TzvBar* Fixed = NewBar("Fixed", dsTop, 1);
  Fixed->SetAllowClose(false);
  TzvBar* Secret = NewBar("Secret", dsTop, 1);
  Secret->SetHidden(true);
  TzvBar* Closed = NewBar("Closed", dsTop, 1);
  Closed->SetVisible(false);
  std::vector<TzvBarItemLinks*> Seen;
  Manager->OnShowToolbarsPopup = [&](TObject*, TzvBarItemLinks* L) { Seen.push_back(L); };
  THeadless::ProcessMessages();

  RightClickTopDock();
  TzvBarSubMenuControl* Popup = OpenMenu();
  ASSERT_NE(Popup, nullptr);
  EXPECT_TRUE(Is<TzvBarToolbarsPopup>(Popup));
  TzvBarItemLinks* L = Popup->ItemLinks();
  EXPECT_EQ(Captions(L), (std::vector<std::string>{"Standard", "Closed", "&Customize..."}));
  ASSERT_EQ(Seen, std::vector<TzvBarItemLinks*>{L});  // the handler saw the links before "&Customize..."
  auto* StandardEntry = static_cast<TzvBarButton*>(L->Items(0)->Item());
  EXPECT_EQ(StandardEntry->ButtonStyle(), bsChecked);
  EXPECT_TRUE(StandardEntry->Down());
  EXPECT_FALSE(static_cast<TzvBarButton*>(L->Items(1)->Item())->Down());
  EXPECT_TRUE(L->Items(2)->BeginGroup());
  EXPECT_TRUE(L->Items(2)->Item()->Enabled());
  EXPECT_EQ(L->Items(2)->Item()->Tag(), 1000);

  // Picking an entry toggles its bar and closes the popup.
  Click(RowPoint(L->Items(1)));
  EXPECT_TRUE(Closed->Visible());
  EXPECT_EQ(ActiveBarControl(), nullptr);
  // A right click on a toolbar opens it too; the entry hides the bar.
  TRect R = ScreenRect(Standard->BarControl());
  Click({R.Right - 3, R.Top + 3}, VK_RBUTTON);
  ASSERT_NE(OpenMenu(), nullptr);
  Click(RowPoint(OpenMenu()->ItemLinks()->Items(0)));
  EXPECT_FALSE(Standard->Visible());
  (void)Menu;
}

TEST_F(PopupsTest, CustomizeEntryFollowsTheManager) {
  NewBar("Standard", dsTop, 1);
  // Without customizing the entry is missing.
  Manager->SetCanCustomize(false);
  RightClickTopDock();
  ASSERT_NE(OpenMenu(), nullptr);
  EXPECT_EQ(Captions(OpenMenu()->ItemLinks()), std::vector<std::string>{"Standard"});
  OpenMenu()->CloseAll();
  // Its click turns customizing on.
  Manager->SetCanCustomize(true);
  RightClickTopDock();
  ASSERT_NE(OpenMenu(), nullptr);
  Click(RowPoint(OpenMenu()->ItemLinks()->Items(1)));
  EXPECT_TRUE(Manager->Customizing());
  // While customizing the toolbars popup is made by code only: its entry is there but disabled.
  TzvBarItemLinks* Links = New<TzvBarItemLinks>(Manager, nullptr);
  FillToolbarsPopup(Links);
  ASSERT_EQ(Links->Count(), 2);
  EXPECT_FALSE(Links->Items(1)->Item()->Enabled());
  Links->Free();
  Manager->SetCustomizing(false);
}

TEST_F(PopupsTest, TemporaryItemsLiveWhileShownAndAreFreedOnce) {
  NewBar("Standard", dsTop, 1);
  NewBar("Other", dsTop, 1);
  RightClickTopDock();
  ASSERT_NE(OpenMenu(), nullptr);
  ASSERT_EQ(TemporaryItems->size(), 3u);
  std::vector<TzvBarItem*> First = *TemporaryItems;
  // Shown items stay.
  FreeTemporaryItems();
  EXPECT_EQ(*TemporaryItems, First);
  // The next popup frees those no longer shown; an item freed by other means has left the list already.
  OpenMenu()->CloseAll();
  TzvBarItemLinks* Links = New<TzvBarItemLinks>(Manager, nullptr);
  FillToolbarsPopup(Links);
  EXPECT_EQ(TemporaryItems->size(), 6u);
  TemporaryItems->back()->Free();
  EXPECT_EQ(TemporaryItems->size(), 5u);
  FreeTemporaryItems();
  EXPECT_TRUE(TemporaryItems->empty());
  EXPECT_EQ(Links->Count(), 0);
  Links->Free();
}

}  // namespace
