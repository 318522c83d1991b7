// Popup menus: the private loop and how it ends, what reaches the windows behind it, the popup-menu links
// with their OnAction, the context key, and the manager a new popup menu takes.

#include <utility>

#include "PopupFixture.h"
#include "platform/base/Filer.h"
#include "platform/base/StringTable.h"

namespace {

constexpr UINT WM_TEST_POSTED = WM_APP + 7;

TEST_F(PopupMenuTest, LoopEndsOnAClickAndWhatTheHandlerPostsArrivesOnce) {
  Cut->OnClick = [this](TObject*) {
    Log.push_back("click showing=" + std::to_string(Popup->Showing()));
    PostMessage(Edit->Handle(), WM_TEST_POSTED, 0, 0);
  };
  After(20, [this] {
    Log.push_back("loop showing=" + std::to_string(Popup->Showing()));
    TPoint P = RowPoint(Cut->Links(0));
    THeadless::Click(P.X, P.Y);
  });
  Popup->Popup(300, 200);
  Log.push_back("returned");
  EXPECT_FALSE(Popup->Showing());
  EXPECT_EQ(MenuOf(Popup), nullptr);
  EXPECT_EQ(ActiveBarControl(), nullptr);
  ASSERT_EQ(Log.size(), 5u);
  EXPECT_EQ(Log[0], "popup showing=0");
  EXPECT_EQ(Log[1], "loop showing=1");
  EXPECT_EQ(Log.back(), "returned");
  EXPECT_NE(std::find(Log.begin(), Log.end(), "closeup showing=0"), Log.end());
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "click showing=1") + std::count(Log.begin(), Log.end(), "click showing=0"), 1);
  // The handler's message is still queued for the outer loop, and arrives there once.
  EXPECT_EQ(Edit->Count(WM_TEST_POSTED), 0);
  THeadless::ProcessMessages();
  EXPECT_EQ(Edit->Count(WM_TEST_POSTED), 1);
}

// Ways to leave the loop without choosing a command; what the form sees of the input that ended it.
TEST_F(PopupMenuTest, LoopEndsOnEscOrAPressElsewhere) {
  struct Case {
    const char* Name;
    std::function<void(TPoint OnForm)> Input;
    int FormPresses;
  } Cases[] = {
      {"esc", [](TPoint) { THeadless::KeyPress(VK_ESCAPE); }, 0},
      {"left press on the form", [](TPoint P) { THeadless::Click(P.X, P.Y); }, 1},
      {"right press on the form", [](TPoint P) { THeadless::Click(P.X, P.Y, VK_RBUTTON); }, 1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    int Presses = 0;
    Form->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++Presses; };
    Log.clear();
    const TPoint OnForm = Form->ClientToScreen(TPoint{20, 250});
    After(20, [&] { C.Input(OnForm); });
    Popup->Popup(300, 200);
    EXPECT_EQ(MenuOf(Popup), nullptr);
    EXPECT_EQ(Log, (std::vector<std::string>{"popup showing=0", "closeup showing=0"}));
    THeadless::ProcessMessages();
    EXPECT_EQ(Presses, C.FormPresses);
  }
}

// A drop-down row opened by keyboard shows its own menu with the first entry selected; a command there
// closes both menus and ends the loop.
TEST_F(PopupMenuTest, DropDownRowOpensItsMenuByKeyboard) {
  After(20, [this] {
    TPoint P = RowPoint(Paste->Links(0));
    THeadless::MouseMove(P.X - 10, P.Y);
    After(20, [this] {
      ASSERT_NE(MenuOf(Popup)->SelectedControl(), nullptr);
      EXPECT_EQ(MenuOf(Popup)->SelectedControl()->ItemLink()->Item(), Paste);
      THeadless::KeyPress(VK_RIGHT);
      After(20, [this] {
        TzvBarSubMenuControl* Drop = MenuOf(PasteMenu);
        ASSERT_NE(Drop, nullptr);
        EXPECT_EQ(ActiveBarControl(), Drop);
        ASSERT_NE(Drop->SelectedControl(), nullptr);
        EXPECT_EQ(Drop->SelectedControl()->ItemLink(), PasteMenu->ItemLinks()->Items(0));
        EXPECT_FALSE(PasteMenu->NoModalLoop());
        EXPECT_TRUE(Popup->Showing());
        THeadless::KeyPress(VK_RETURN);
      });
    });
  });
  Popup->Popup(300, 200);
  EXPECT_EQ(MenuOf(PasteMenu), nullptr);
  EXPECT_EQ(MenuOf(Popup), nullptr);
  EXPECT_EQ(ActiveBarControl(), nullptr);
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "click Paste &Special"), 1);
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "click &Paste"), 0);
}

TEST_F(PopupMenuTest, PopupWhileOpenReturnsAtOnce) {
  bool InnerReturned = false;
  TPoint Origin;
  After(20, [&] {
    Origin = TPoint{MenuOf(Popup)->Left(), MenuOf(Popup)->Top()};
    Popup->Popup(20, 20);
    InnerReturned = true;
    EXPECT_TRUE(Popup->Showing());
    EXPECT_EQ(MenuOf(Popup)->Left(), Origin.X);
    THeadless::KeyPress(VK_ESCAPE);
  });
  Popup->Popup(300, 200);
  EXPECT_TRUE(InnerReturned);
  EXPECT_EQ(Origin, (TPoint{300, 200}));
  EXPECT_EQ(std::count(Log.begin(), Log.end(), "popup showing=0"), 1);
}

TEST_F(PopupMenuTest, QuitInsideTheLoopEndsItAndReachesTheOuterLoop) {
  After(20, [] { PostQuitMessage(3); });
  Popup->Popup(300, 200);
  EXPECT_FALSE(Popup->Showing());
  EXPECT_EQ(MenuOf(Popup), nullptr);
  MSG Msg;
  ASSERT_TRUE(PeekMessage(&Msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(Msg.wParam, 3u);
}

TEST_F(PopupMenuTest, CommandsPostedWhileTheMenuShowsAreDropped) {
  After(20, [this] {
    PostMessage(Edit->Handle(), WM_COMMAND, 1, 0);
    PostMessage(Edit->Handle(), WM_TEST_POSTED, 0, 0);
    After(20, [] { THeadless::KeyPress(VK_ESCAPE); });
  });
  Popup->Popup(300, 200);
  THeadless::ProcessMessages();
  EXPECT_EQ(Edit->Count(WM_COMMAND), 0);
  EXPECT_EQ(Edit->Count(WM_TEST_POSTED), 1);
}

// The form goes while its popup menu is open, expanded list and container items included: from a click
// handler inside the loop, or with the menu shown without one.
TEST_F(PopupMenuTest, FormClosedWhileTheMenuIsOpenLeavesNothingBehind) {
  for (bool InLoop : {true, false}) {
    SCOPED_TRACE(InLoop ? "click handler" : "no loop");
    if (!Form) SetUp();
    if (InLoop) {
      // The handler goes with the form: nothing of it is touched after the free.
      Cut->OnClick = [this](TObject*) { std::exchange(Form, nullptr)->Free(); };
      After(20, [this] {
        TPoint P = RowPoint(Cut->Links(0));
        THeadless::Click(P.X, P.Y);
      });
      Popup->Popup(300, 200);
    } else {
      Popup->SetNoModalLoop(true);
      Popup->Popup(300, 200);
      ASSERT_NE(MenuOf(Popup), nullptr);
      Form->Free();
      Form = nullptr;
    }
    THeadless::ProcessMessages();
    EXPECT_EQ(Form, nullptr);
    EXPECT_EQ(ActiveBarControl(), nullptr);
    EXPECT_TRUE(BarControlList->empty());
    EXPECT_EQ(BarManagers->Count(), 0);
  }
}

TEST_F(PopupMenuTest, AHandlerThatFreesThePopupMenuEndsTheLoop) {
  Cut->OnClick = [this](TObject*) { Popup->Free(); };
  After(20, [this] {
    TPoint P = RowPoint(Cut->Links(0));
    THeadless::Click(P.X, P.Y);
  });
  Popup->Popup(300, 200);
  EXPECT_EQ(ActiveBarControl(), nullptr);
  EXPECT_TRUE(Manager->PopupMenus().size() == 1u);  // the drop-down button's menu is left
}

TEST_F(PopupMenuTest, PopupExOpensBesideItsOwnerAndForgetsTheOwnerSize) {
  Popup->SetNoModalLoop(true);
  THeadless::SetWorkArea(TRect{0, 0, 1024, 700});
  Popup->PopupEx(1000, 200, 50, 20, false);
  TzvBarSubMenuControl* Menu = MenuOf(Popup);
  ASSERT_NE(Menu, nullptr);
  EXPECT_EQ(Menu->OwnerWidth(), 50);
  EXPECT_EQ(Menu->OwnerHeight(), 20);
  // No room on the right: the menu flips to the left of its owner.
  EXPECT_EQ(Menu->Left() + Menu->Width(), 1000 - 50);
  EXPECT_FALSE(Popup->Showing());
  EXPECT_EQ(Popup->OwnerWidth(), 0);
  EXPECT_EQ(Popup->OwnerHeight(), 0);
  EXPECT_TRUE(Popup->AllowAnimation());
  Menu->CloseAll();
  EXPECT_EQ(MenuOf(Popup), nullptr);
}

TEST_F(PopupMenuTest, PopupFromCursorPosOpensAtTheCursor) {
  Popup->SetNoModalLoop(true);
  THeadless::MouseMove(250, 330);
  THeadless::ProcessMessages();
  Popup->PopupFromCursorPos();
  ASSERT_NE(MenuOf(Popup), nullptr);
  EXPECT_EQ(MenuOf(Popup)->Left(), 250);
  EXPECT_EQ(MenuOf(Popup)->Top(), 330);
  MenuOf(Popup)->CloseAll();
}

TEST_F(PopupMenuTest, NewPopupMenuTakesAManagerOrRefusesWithout) {
  TForm* Other = NewForm();
  auto* OtherMenu = New<TzvBarPopupMenu>(Other);
  EXPECT_EQ(OtherMenu->BarManager(), Manager);
  EXPECT_FALSE(OtherMenu->UseRecentItems());
  EXPECT_FALSE(OtherMenu->ItemLinks()->UseRecentItems());
  auto* Unowned = New<TzvBarPopupMenu>(nullptr);
  EXPECT_EQ(Unowned->BarManager(), Manager);
  Unowned->Free();
  // The manager goes with its form, and its popup menus with it.
  Form->Free();
  Form = nullptr;
  EXPECT_EQ(BarManagers->Count(), 0);
  try {
    New<TzvBarPopupMenu>(Other);
    FAIL() << "made without a manager";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "There are no TzvBarManagers available");
  }
  EXPECT_EQ(Other->ComponentCount(), 0);
}

TEST_F(PopupMenuTest, OwnFontIsKeptApartFromTheManagersFont) {
  Manager->SetScaled(false);  // a scaled manager keeps the system menu font's size
  EXPECT_FALSE(Popup->UseOwnFont());
  Manager->Font()->SetSize(12);
  EXPECT_EQ(Popup->Font()->Size(), 12);
  EXPECT_FALSE(Popup->UseOwnFont());
  Popup->Font()->SetSize(14);
  EXPECT_TRUE(Popup->UseOwnFont());
  EXPECT_NE(Popup->FontHandle(), nullptr);
  Manager->Font()->SetSize(9);
  EXPECT_EQ(Popup->Font()->Size(), 14);
  Popup->SetUseOwnFont(false);
  EXPECT_EQ(Popup->Font()->Size(), 9);
  EXPECT_EQ(Popup->FontHandle(), nullptr);
}

// Right releases on a listed control: OnAction may move the point or veto, and a veto leaves the control
// its ordinary right click.
TEST_F(PopupMenuTest, RightClickOnAListedControlRunsItsLink) {
  struct Case {
    const char* Name;
    bool Veto;
    int DX, DY;
  } Cases[] = {{"plain", false, 0, 0}, {"moved", false, 5, 7}, {"vetoed", true, 0, 0}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TzvBarPopupMenuLink* Link = Manager->PopupMenuLinks()->Items(1);
    bool ByMouse = false;
    Link->OnAction = [&](TObject* Sender, int& X, int& Y, bool ClickedByMouse, bool& AllowPopup) {
      EXPECT_EQ(Sender, Link);
      ByMouse = ClickedByMouse;
      X += C.DX;
      Y += C.DY;
      if (C.Veto) AllowPopup = false;
    };
    int ContextMenus = 0;
    TWndMethod Old = Form->WindowProc;
    Form->WindowProc = [&, Old](TMessage& M) {
      if (M.Msg == WM_CONTEXTMENU) ++ContextMenus;
      Old(M);
    };
    TPoint Opened{-1, -1};
    After(20, [&] {
      if (TzvBarSubMenuControl* Menu = MenuOf(Popup)) Opened = TPoint{Menu->Left(), Menu->Top()};
      THeadless::KeyPress(VK_ESCAPE);
    });
    TPoint Click = Panel->ClientToScreen(TPoint{30, 20});
    THeadless::Click(Click.X, Click.Y, VK_RBUTTON);
    THeadless::ProcessMessages();
    THeadless::RunFor(50);
    Form->WindowProc = Old;
    EXPECT_TRUE(ByMouse);
    if (C.Veto) {
      EXPECT_EQ(Opened, (TPoint{-1, -1}));
      EXPECT_GE(ContextMenus, 1);
    } else {
      EXPECT_EQ(Opened, Panel->ClientToScreen(TPoint{30 + C.DX, 20 + C.DY}));
      EXPECT_EQ(ContextMenus, 0);
    }
  }
}

// The context key and Shift+F10 open the focused control's menu at its caret, or at its client origin
// when it shows none, and leave no WM_CONTEXTMENU behind.
TEST_F(PopupMenuTest, ContextKeyOpensTheFocusedControlsMenu) {
  struct Case {
    const char* Name;
    bool InEdit;
    UINT Key, Modifiers;
  } Cases[] = {{"apps in the edit", true, VK_APPS, 0},
               {"shift+f10 in the edit", true, VK_F10, THeadless::Shift},
               {"apps in the panel", false, VK_APPS, 0}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TWinControl* Target = C.InEdit ? static_cast<TWinControl*>(Edit) : Panel;
    Panel->SetTabStop(true);
    Target->SetFocus();
    THeadless::ProcessMessages();
    ASSERT_EQ(GetFocus(), Target->Handle());
    TPoint Expected = Target->ClientToScreen(TPoint{0, 0});
    if (C.InEdit) {
      ASSERT_EQ(GetCaretWindow(), Edit->Handle());
      ASSERT_TRUE(IsCaretShown());
      TPoint Caret;
      GetCaretPos(&Caret);
      EXPECT_NE(Caret, (TPoint{0, 0}));
      Expected = Edit->ClientToScreen(Caret);
    }
    int ContextMenus = 0;
    TWndMethod Old = Form->WindowProc;
    Form->WindowProc = [&, Old](TMessage& M) {
      if (M.Msg == WM_CONTEXTMENU) ++ContextMenus;
      Old(M);
    };
    Edit->Seen.clear();
    TPoint Opened{-1, -1};
    bool ByMouse = true;
    Manager->PopupMenuLinks()->Items(C.InEdit ? 0 : 1)->OnAction = [&](TObject*, int&, int&, bool M, bool&) {
      ByMouse = M;
    };
    After(20, [&] {
      if (TzvBarSubMenuControl* Menu = MenuOf(Popup)) Opened = TPoint{Menu->Left(), Menu->Top()};
      THeadless::KeyPress(VK_ESCAPE);
    });
    THeadless::KeyPress(C.Key, C.Modifiers);
    THeadless::ProcessMessages();
    THeadless::RunFor(50);
    Form->WindowProc = Old;
    EXPECT_FALSE(ByMouse);
    EXPECT_EQ(Opened, Expected);
    EXPECT_EQ(ContextMenus, 0);
    EXPECT_EQ(Edit->Count(WM_CONTEXTMENU), 0);
    MSG Msg;
    EXPECT_FALSE(PeekMessage(&Msg, nullptr, WM_CONTEXTMENU, WM_CONTEXTMENU, PM_NOREMOVE));
  }
}

}  // namespace

namespace {

// What a person sees: the popup menu with its submenu open, a checked and a disabled command, a group
// separator and the list item's generated commands; saved as popup-menu.png beside the test program.
TEST_F(PopupMenuTest, ScreenshotOfAPopupMenuWithASubmenuOpen) {
  Popup->SetNoModalLoop(true);
  Popup->Popup(200, 150);
  THeadless::ProcessMessages();
  TzvBarSubMenuControl* Menu = MenuOf(Popup);
  ASSERT_NE(Menu, nullptr);
  TPoint P = RowPoint(More->Links(0));
  THeadless::MouseMove(P.X, P.Y);
  THeadless::RunFor(450);
  auto* SubMenu = dynamic_cast<TzvBarSubMenuControl*>(More->ItemLinks()->BarControl());
  ASSERT_NE(SubMenu, nullptr);
  EXPECT_TRUE(IsWindowVisible(SubMenu->Handle()));
  // The generated list commands stand in the list item's place.
  EXPECT_GE(Popup->ItemLinks()->Count(), 9);
  EXPECT_TRUE(THeadless::SaveScreenshot("popup-menu.png"));
  auto Shot = THeadless::Screenshot();
  // The submenu lies right of the popup menu, its face in the button-face colour.
  EXPECT_GE(SubMenu->Left(), Menu->Left() + Menu->Width() - 4);
  EXPECT_EQ(Shot->Pixel(SubMenu->Left() + SubMenu->Width() - 8, SubMenu->Top() + SubMenu->Height() / 2) & 0xFFFFFF,
            ColorToPixel(GetSysColor(COLOR_BTNFACE)) & 0xFFFFFF);
}

}  // namespace

namespace {

// A popup menu with its links and own font, and the manager's binding of a control to it, written as form
// text and read back.
TEST_F(BarTest, PopupMenusAndTheirBindingsRoundTripThroughFormText) {
  TForm* F = NewForm();
  F->SetName("PopupForm");
  TzvBarManager* M = NewManager(F);
  M->SetName("Manager");
  auto* E = New<TEdit>(F);
  E->SetName("Edit1");
  E->SetParent(F);
  TzvBarButton* B = NewButton(M, "Go");
  B->SetName("Go");
  auto* P = New<TzvBarPopupMenu>(F);
  P->SetName("Menu1");
  P->ItemLinks()->Add()->SetItem(B);
  P->SetUseRecentItems(true);
  P->Font()->SetSize(14);
  TzvBarPopupMenuLink* L = M->PopupMenuLinks()->Add();
  L->SetControl(E);
  L->SetPopupMenu(P);
  const std::string Text = WriteComponent(F);
  EXPECT_NE(Text.find("PopupMenuLinks"), std::string::npos) << Text;
  F->Free();

  auto* R = static_cast<TForm*>(ReadComponent(Text, New<TForm>(Application, 0)));
  TzvBarManager* RM = GetBarManagerByForm(R);
  ASSERT_NE(RM, nullptr);
  auto* RP = dynamic_cast<TzvBarPopupMenu*>(R->FindComponent("Menu1"));
  ASSERT_NE(RP, nullptr);
  EXPECT_EQ(RP->BarManager(), RM);
  ASSERT_EQ(RP->ItemLinks()->Count(), 1);
  EXPECT_EQ(RP->ItemLinks()->Items(0)->Item(), RM->FindItemByName("Go"));
  EXPECT_TRUE(RP->UseRecentItems());
  EXPECT_TRUE(RP->ItemLinks()->UseRecentItems());
  EXPECT_TRUE(RP->UseOwnFont());
  EXPECT_EQ(RP->Font()->Size(), 14);
  ASSERT_EQ(RM->PopupMenuLinks()->Count(), 1);
  EXPECT_EQ(RM->PopupMenuLinks()->Items(0)->Control(), R->FindComponent("Edit1"));
  EXPECT_EQ(RM->PopupMenuLinks()->Items(0)->PopupMenu(), RP);
  // Freeing the bound control or the menu clears the binding.
  R->FindComponent("Edit1")->Free();
  EXPECT_EQ(RM->PopupMenuLinks()->Items(0)->Control(), nullptr);
  RP->Free();
  EXPECT_EQ(RM->PopupMenuLinks()->Items(0)->PopupMenu(), nullptr);
  R->Free();
}

}  // namespace
