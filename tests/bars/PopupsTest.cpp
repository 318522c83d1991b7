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

// ---- the customizing popup ----

class CustomizingPopupTest : public PopupsTest {
 protected:
  void SetUp() override {
    PopupsTest::SetUp();
    Standard = NewBar("Standard", dsTop, 3);
    Sub = New<TzvBarSubItem>(Form);
    Sub->SetCategory(0);
    Sub->SetCaption("Sub");
    Standard->ItemLinks()->Add()->SetItem(Sub);
    Manager->SetCustomizing(true);
    THeadless::ProcessMessages();
  }
  void TearDown() override {
    Manager->SetCustomizing(false);
    PopupsTest::TearDown();
  }
  // A right click on a link of the toolbar.
  TzvBarCustomizingPopup* RightClick(int Index) {
    TzvBarItemLink* L = Standard->ItemLinks()->Items(Index);
    TRect R = L->ItemRect();
    Click(Standard->BarControl()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}), VK_RBUTTON);
    return CustomizingPopup;
  }
  static bool Down(TzvBarItem* Entry) { return static_cast<TzvBarButton*>(Entry)->Down(); }

  TzvBar* Standard = nullptr;
  TzvBarSubItem* Sub = nullptr;
};

TEST_F(CustomizingPopupTest, EntriesAndTheirStatesFollowTheLink) {
  struct TCase {
    const char* Name;
    int Link;
    bool Styles, GroupEnabled, GroupDown;
    int StyleDown;  // Tag of the style entry that is down
  };
  const TCase Cases[] = {
      {"first button", 0, true, false, false, 3},
      {"button with its own style and group", 2, true, true, true, 6},
      {"sub item", 3, false, true, false, 3},
  };
  Standard->ItemLinks()->Items(2)->SetUserPaintStyle(psCaptionGlyph);
  Standard->ItemLinks()->Items(2)->SetBeginGroup(true);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TzvBarCustomizingPopup* Popup = RightClick(C.Link);
    ASSERT_NE(Popup, nullptr);
    EXPECT_EQ(CustomizedLink, Standard->ItemLinks()->Items(C.Link));
    EXPECT_EQ(Captions(Popup->ItemLinks()),
              (std::vector<std::string>{"&Reset", "&Delete", "&Name:", "Defa&ult style", "&Text Only (Always)",
                                        "Text &Only (in Menus)", "Image &and Text", "Begin a &Group"}));
    EXPECT_TRUE(Is<TzvBarEdit>(Popup->Entry(2)));
    EXPECT_EQ(static_cast<TzvBarEdit*>(Popup->Entry(2))->Text(), CustomizedLink->GetCaption());
    for (int I = 3; I <= 6; ++I) {
      EXPECT_EQ(Popup->Entry(I)->Enabled(), C.Styles) << I;
      EXPECT_EQ(Down(Popup->Entry(I)), I == C.StyleDown) << I;
    }
    EXPECT_EQ(Popup->Entry(7)->Enabled(), C.GroupEnabled);
    EXPECT_EQ(Down(Popup->Entry(7)), C.GroupDown);
    for (int I : {2, 3, 7}) EXPECT_TRUE(Popup->ItemLinks()->Items(I)->BeginGroup()) << I;
    Popup->CloseAll();
    EXPECT_EQ(CustomizingPopup, nullptr);
  }
}

TEST_F(CustomizingPopupTest, EntriesChangeTheLink) {
  TzvBarItemLinks* L = Standard->ItemLinks();
  auto Pick = [&](int Link, int Entry) {
    TzvBarCustomizingPopup* Popup = RightClick(Link);
    ASSERT_NE(Popup, nullptr);
    Click(RowPoint(Popup->ItemLinks()->Items(Entry)));
    EXPECT_EQ(CustomizingPopup, nullptr);
  };
  Pick(1, 4);
  EXPECT_EQ(L->Items(1)->GetPaintStyle(), psCaption);
  Pick(1, 7);
  EXPECT_TRUE(L->Items(1)->BeginGroup());
  L->Items(1)->SetUserCaption("Mine");
  Pick(1, 0);
  EXPECT_EQ(L->Items(1)->GetCaption(), "B1");
  EXPECT_EQ(L->Items(1)->GetPaintStyle(), psStandard);
  TzvBarItem* Deleted = L->Items(0)->Item();
  Pick(0, 1);
  EXPECT_EQ(L->Count(), 3);
  EXPECT_NE(L->Items(0)->Item(), Deleted);
  EXPECT_EQ(CustomizedLink, nullptr);
}

TEST_F(CustomizingPopupTest, RenamingThroughTheNameEdit) {
  std::vector<TMessageDialogInfo> Asked;
  SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
    Asked.push_back(Info);
    return mrOk;
  });
  // The user clicks into the name, types and confirms.
  auto Type = [&](const std::string& Text) {
    TzvBarCustomizingPopup* Popup = RightClick(1);
    ASSERT_NE(Popup, nullptr);
    Click(RowPoint(Popup->ItemLinks()->Items(2)));
    THeadless::KeyPress('A', THeadless::Ctrl);
    THeadless::KeyPress(VK_DELETE);
    if (!Text.empty()) THeadless::TypeText(Text);
    THeadless::KeyPress(VK_RETURN);
    THeadless::ProcessMessages();
  };
  Type("Renamed");
  EXPECT_EQ(Standard->ItemLinks()->Items(1)->GetCaption(), "Renamed");
  EXPECT_TRUE(Asked.empty());
  if (CustomizingPopup) CustomizingPopup->CloseAll();
  // An empty name closes the popup with the stop message and keeps the caption.
  Type("");
  EXPECT_EQ(Standard->ItemLinks()->Items(1)->GetCaption(), "Renamed");
  ASSERT_EQ(Asked.size(), 1u);
  EXPECT_EQ(Asked[0].Text, "A command name cannot be blank. Please enter a name.");
  EXPECT_EQ(Asked[0].Icon, MB_ICONERROR);
  EXPECT_EQ(CustomizingPopup, nullptr);
}

// ---- the quick-customize popup ----

class QuickCustomizeTest : public PopupsTest {
 protected:
  void SetUp() override {
    PopupsTest::SetUp();
    Form->SetBounds(100, 100, 120, 300);
    THeadless::ProcessMessages();
    Narrow = NewBar("Narrow", dsTop, 6);
    Other = NewBar("Other", dsBottom, 1);
    for (int I = 0; I < 6; ++I)
      Narrow->ItemLinks()->Items(I)->Item()->OnClick = [this, I](TObject*) { Log.push_back("B" + std::to_string(I)); };
  }
  TPoint ChevronPoint(TzvBar* Bar) const {
    TRect R = Bar->BarControl()->ChevronRect();
    return Bar->BarControl()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  // The links of the toolbar that did not fit.
  std::vector<std::string> Hidden() const {
    std::vector<std::string> Result;
    TzvBarItemLinks* L = Narrow->ItemLinks();
    for (int I = 0; I < L->VisibleCount(); ++I) {
      TRect R = L->VisibleItems(I)->ItemRect();
      if (!L->VisibleItems(I)->Control() || IsRectEmpty(&R)) Result.push_back(L->VisibleItems(I)->Item()->Caption());
    }
    return Result;
  }
  TzvBar* Narrow = nullptr;
  TzvBar* Other = nullptr;
};

TEST_F(QuickCustomizeTest, ChevronShowsWhatDidNotFitAndAddOrRemoveButtons) {
  std::vector<std::string> NotShown = Hidden();
  ASSERT_FALSE(NotShown.empty());
  ASSERT_LT(NotShown.size(), 6u);
  Click(ChevronPoint(Narrow));
  ASSERT_NE(QuickControl, nullptr);
  EXPECT_EQ(QuickControl->OwnerBarControl(), Narrow->BarControl());
  std::vector<std::string> Expected = NotShown;
  Expected.push_back("&Add or Remove Buttons");
  EXPECT_EQ(Captions(QuickControl->ItemLinks()), Expected);
  // Drawn as toolbar buttons: each caption shows in its button.
  THeadless::ProcessMessages();
  auto Shot = THeadless::Screenshot();
  for (int I = 0; I < QuickControl->ItemLinks()->Count(); ++I) {
    TRect R = QuickControl->ItemLinks()->Items(I)->ItemRect();
    TPoint O = QuickControl->ClientToScreen({R.Left, R.Top});
    int Text = 0;
    for (int Y = 0; Y < R.Height(); ++Y)
      for (int X = 0; X < R.Width(); ++X) {
        COLORREF C = Shot->PixelColor(O.X + X, O.Y + Y);
        Text += GetRValue(C) < 0x60 && GetGValue(C) < 0x60 && GetBValue(C) < 0x60;
      }
    EXPECT_GT(Text, 10) << I;
  }
  // Below the chevron, its right edge on the chevron's.
  TRect Chev = Narrow->BarControl()->ChevronRect();
  TPoint ChevRight = Narrow->BarControl()->ClientToScreen({Chev.Right, Chev.Bottom});
  TRect W = ScreenRect(QuickControl);
  EXPECT_EQ(W.Top, ChevRight.Y);
  EXPECT_EQ(W.Right, std::max(ChevRight.X, W.Width()));
  // A button of the popup clicks its item and closes the popup.
  TzvBarItemLink* First = QuickControl->ItemLinks()->Items(0);
  Click(RowPoint(First));
  EXPECT_EQ(Log, std::vector<std::string>{NotShown[0]});
  EXPECT_EQ(QuickControl, nullptr);
}

TEST_F(QuickCustomizeTest, AddOrRemoveButtonsHidesALinkWithoutClosing) {
  Click(ChevronPoint(Narrow));
  ASSERT_NE(QuickControl, nullptr);
  TzvBarItemLinks* L = QuickControl->ItemLinks();
  Click(RowPoint(L->Items(L->Count() - 1)));
  TzvBarSubItem* AddRemove = QuickControl->AddRemoveItem();
  TzvBarItemLinks* Menu = AddRemove->ItemLinks();
  ASSERT_NE(Menu->BarControl(), nullptr);
  // One check entry per toolbar link, then "&Customize..."; run-time bars offer no reset.
  ASSERT_EQ(Menu->Count(), 7);
  EXPECT_EQ(Menu->Items(6)->Item()->Caption(), "&Customize...");
  EXPECT_TRUE(Menu->Items(6)->BeginGroup());
  auto* Check = static_cast<TzvBarQuickCustItemControl*>(Menu->Items(1)->Control());
  ASSERT_NE(Check, nullptr);
  EXPECT_EQ(Check->GetCaption(), "B1");
  Click(RowPoint(Menu->Items(1)));
  EXPECT_FALSE(Narrow->ItemLinks()->Items(1)->Visible());
  EXPECT_TRUE(Log.empty());
  ASSERT_NE(QuickControl, nullptr);
  ASSERT_NE(Menu->BarControl(), nullptr);
  // Again: shown again.
  Click(RowPoint(Menu->Items(1)));
  EXPECT_TRUE(Narrow->ItemLinks()->Items(1)->Visible());
}

TEST_F(QuickCustomizeTest, APressElsewhereClosesItAndTheChevronTogglesIt) {
  Click(ChevronPoint(Narrow));
  ASSERT_NE(QuickControl, nullptr);
  // The chevron again closes it (pressed again later than a double click).
  THeadless::RunFor(1000);
  Click(ChevronPoint(Narrow));
  EXPECT_EQ(QuickControl, nullptr);
  THeadless::RunFor(1000);
  Click(ChevronPoint(Narrow));
  ASSERT_NE(QuickControl, nullptr);
  TRect R = ScreenRect(Client);
  Click({R.Left + 20, R.Bottom - 20});
  EXPECT_EQ(QuickControl, nullptr);
  EXPECT_EQ(Narrow->BarControl()->MarkState(), 0);
}

TEST_F(QuickCustomizeTest, TheSelectionOnAnotherToolbarClosesItWithin200Ms) {
  Click(ChevronPoint(Narrow));
  ASSERT_NE(QuickControl, nullptr);
  TzvBarItemLink* Target = Other->ItemLinks()->Items(0);
  TRect R = Target->ItemRect();
  TPoint P = Other->BarControl()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  THeadless::MouseMove(P.X, P.Y);
  THeadless::ProcessMessages();
  THeadless::RunFor(150);
  EXPECT_NE(QuickControl, nullptr);
  THeadless::RunFor(60);
  EXPECT_EQ(QuickControl, nullptr);
  EXPECT_EQ(Narrow->BarControl()->MarkState(), 0);
}

TEST_F(QuickCustomizeTest, ResetToolbarOnlyWhereAllowed) {
  struct TCase {
    bool ManagerAllows, FromResource, BarAllows, Offered;
  };
  const TCase Cases[] = {
      {true, true, true, true}, {false, true, true, false}, {true, false, true, false}, {true, true, false, false}};
  std::vector<TMessageDialogInfo> Asked;
  SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
    Asked.push_back(Info);
    return mrCancel;
  });
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::to_string(C.ManagerAllows) + std::to_string(C.FromResource) + std::to_string(C.BarAllows));
    Manager->SetAllowReset(C.ManagerAllows);
    Narrow->SetFromResource(C.FromResource);
    Narrow->SetAllowReset(C.BarAllows);
    Click(ChevronPoint(Narrow));
    ASSERT_NE(QuickControl, nullptr);
    TzvBarItemLinks* L = QuickControl->ItemLinks();
    Click(RowPoint(L->Items(L->Count() - 1)));
    TzvBarItemLinks* Menu = QuickControl->AddRemoveItem()->ItemLinks();
    std::vector<std::string> Tail = Captions(Menu);
    Tail.erase(Tail.begin(), Tail.begin() + 6);
    EXPECT_EQ(Tail, C.Offered ? (std::vector<std::string>{"&Reset Toolbar", "&Customize..."})
                              : std::vector<std::string>{"&Customize..."});
    if (C.Offered) {
      Click(RowPoint(Menu->Items(6)));
      ASSERT_EQ(Asked.size(), 1u);
      EXPECT_EQ(Asked[0].Text, "Are you sure you want to reset the changes made to the 'Narrow' toolbar?");
    }
    if (QuickControl) Narrow->BarControl()->SetMarkState(0);
    EXPECT_EQ(QuickControl, nullptr);
  }
}

// The popups as a person sees them, written beside the test program: quick-customize.png (the chevron's
// popup with "&Add or Remove Buttons" open) and customizing-popup.png. The check squares show which toolbar
// links are visible.
TEST_F(QuickCustomizeTest, ScreenshotsShowTheChecksOfTheLinks) {
  Narrow->ItemLinks()->Items(2)->SetVisible(false);
  THeadless::ProcessMessages();
  Click(ChevronPoint(Narrow));
  ASSERT_NE(QuickControl, nullptr);
  TzvBarItemLinks* L = QuickControl->ItemLinks();
  Click(RowPoint(L->Items(L->Count() - 1)));
  TzvBarItemLinks* Menu = QuickControl->AddRemoveItem()->ItemLinks();
  ASSERT_NE(Menu->BarControl(), nullptr);
  THeadless::MouseMove(5, 700);
  THeadless::ProcessMessages();
  auto Shot = THeadless::Screenshot();
  EXPECT_TRUE(THeadless::SaveScreenshot("quick-customize.png"));
  // Dark pixels inside the square at the left of a row: the check mark.
  auto Marks = [&](int Row) {
    TzvBarItemLink* Link = Menu->Items(Row);
    TRect R = Link->ItemRect();
    TPoint O = Menu->BarControl()->ClientToScreen({R.Left, R.Top});
    int Count = 0;
    for (int Y = 3; Y < R.Height() - 3; ++Y)
      for (int X = 3; X < R.Height() - 3; ++X)
        if (Shot->PixelColor(O.X + X, O.Y + Y) == GetSysColor(COLOR_WINDOWTEXT)) ++Count;
    return Count;
  };
  // The square's frame is drawn for every row; the check mark adds to it only where the link is visible.
  EXPECT_GT(Marks(1), Marks(2) + 5);
  EXPECT_EQ(Marks(3), Marks(2) + (Marks(1) - Marks(2)));
  Narrow->BarControl()->SetMarkState(0);

  Manager->SetCustomizing(true);
  THeadless::ProcessMessages();
  TRect R = Other->ItemLinks()->Items(0)->ItemRect();
  Click(Other->BarControl()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}), VK_RBUTTON);
  ASSERT_NE(CustomizingPopup, nullptr);
  EXPECT_TRUE(THeadless::SaveScreenshot("customizing-popup.png"));
  CustomizingPopup->CloseAll();
  Manager->SetCustomizing(false);
}

}  // namespace
