// The main window's bars in customizing mode as a user drives it: the toolbar floated by its grip, the
// customizing window opened from the toolbars popup, commands dragged from its list onto the main menu
// bar, the window closed and the toolbar docked again by a double click on its caption; all through the
// headless backend, then the places of the bar windows and what the window server shows.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "bars/zvBarCustForm.h"
#include "platform/vcl/ComCtrlsPages.h"
#include "tests/app/ProgramFixture.h"

namespace {

class MainWindowCustomizingTest : public TProgramTest {
 protected:
  void TearDown() override {
    if (MainForm && MainForm->BarManager->Customizing()) MainForm->BarManager->SetCustomizing(false);
    TProgramTest::TearDown();
  }

  static TzvBar* MenuBar() { return MainForm->BarManager->Bars()->Items(0); }
  static TzvBar* Toolbar() { return MainForm->BarManager->Bars()->Items(1); }
  static TRect WindowRect(HWND Wnd) {
    TRect R{};
    GetWindowRect(Wnd, &R);
    return R;
  }
  static TRect WindowRect(TzvBar* Bar) { return WindowRect(Bar->BarControl()->Handle()); }
  static TPoint Middle(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
  static TPoint Centre(TzvBarItemLink* Link) {
    const TRect R = Link->ItemRect();
    return Link->Links()->BarControl()->ClientToScreen(Middle(R));
  }
  static TzvBarItemLink* LinkOf(TzvBar* Bar, TzvBarItem* Item) {
    for (int I = 0; I < Bar->ItemLinks()->Count(); ++I)
      if (Bar->ItemLinks()->Items(I)->Item() == Item) return Bar->ItemLinks()->Items(I);
    return nullptr;
  }
  static void ClickAt(TPoint P, UINT Button = VK_LBUTTON) {
    THeadless::Click(P.X, P.Y, Button);
    Settle();
  }

  // The docked toolbar's grip pressed and dragged to To, away from the docks: it floats there.
  static void FloatToolbarByItsGrip(TPoint To) { FloatByItsGrip(Toolbar(), To); }
  static void FloatByItsGrip(TzvBar* Bar, TPoint To) {
    const TRect R = WindowRect(Bar);
    const TPoint Grip{R.Left + 4, (R.Top + R.Bottom) / 2};
    THeadless::MouseMove(Grip.X, Grip.Y);
    THeadless::MouseDown();
    for (int Step = 1; Step <= 4; ++Step) {
      THeadless::Delay(10);
      THeadless::MouseMove(Grip.X + (To.X - Grip.X) * Step / 4, Grip.Y + (To.Y - Grip.Y) * Step / 4);
    }
    THeadless::Delay(10);
    THeadless::MouseUp();
    Settle();
  }
  // A right click on the menu bar's free space, then "Customize..." of the toolbars popup.
  static void OpenCustomizing() {
    const TRect R = WindowRect(MenuBar());
    ClickAt({R.Right - 10, (R.Top + R.Bottom) / 2}, VK_RBUTTON);
    auto* Popup = dynamic_cast<TzvBarSubMenuControl*>(ActiveBarControl());
    ASSERT_NE(Popup, nullptr) << "the toolbars popup opens";
    TzvBarItemLinks* L = Popup->ItemLinks();
    TzvBarItemLink* Last = L->Items(L->Count() - 1);
    ASSERT_EQ(Last->Item()->Caption(), "&Customize...");
    ClickAt(Centre(Last));
    ASSERT_NE(CustomizingForm, nullptr);
  }
  static void CloseCustomizing() {
    ClickAt(Middle(WindowRect(CustomizingForm->Part<TButton>("BClose")->Handle())));
    ASSERT_EQ(CustomizingForm, nullptr);
  }
  // The Commands page with Item's category selected, by clicks on the tab and on the category's row.
  static void ShowCommandsOf(TzvBarItem* Item) {
    auto* Pages = CustomizingForm->Part<TPageControl>("PageControl");
    Pages->SetActivePage(CustomizingForm->Part<TTabSheet>("TabSheet2"));
    Settle();
    auto* Categories = CustomizingForm->Part<TListBox>("LCategories");
    const std::string Name = MainForm->BarManager->Categories()->Strings(Item->Category());
    int Row = Categories->Items()->IndexOf(Name);
    ASSERT_GE(Row, 0) << Name;
    ClickAt(Categories->ClientToScreen(Middle(Categories->ItemRect(Row))));
  }
  // Item's row of the command list pressed and dragged through the screen points Path; AtEach runs while
  // the pointer rests at each point, before it moves on or the button goes up.
  static void DragCommand(TzvBarItem* Item, std::vector<TPoint> Path, std::function<void(size_t)> AtEach = {}) {
    ShowCommandsOf(Item);
    TCommandsListBox* List = CustomizingForm->CommandsList();
    int Row = 0;
    while (Row < List->Items()->Count() && List->RowItem(Row) != Item) ++Row;
    ASSERT_LT(Row, List->Items()->Count());
    const TRect R = List->ItemRect(Row);
    const TPoint From = List->ClientToScreen({R.Left + 30, (R.Top + R.Bottom) / 2});
    THeadless::RunFor(GetDoubleClickTime() + 1);
    THeadless::MouseMove(From.X, From.Y);
    THeadless::MouseDown();
    THeadless::Delay(10);
    THeadless::MouseMove(From.X + 10, From.Y);
    for (size_t I = 0; I < Path.size(); ++I) {
      THeadless::Delay(30);
      THeadless::MouseMove(Path[I].X, Path[I].Y);
      if (AtEach) After(DWORD(30 * I + 55), [=] { AtEach(I); });
    }
    THeadless::Delay(30);
    THeadless::MouseUp();
    THeadless::RunFor(100);
    Settle();
  }
  // Each visible menu window, by the title whose menu it is ("?" for a menu of nothing on the menu bar).
  static std::vector<std::string> ShownMenus() {
    std::vector<HWND> Windows;
    EnumWindows(
        [](HWND W, LPARAM P) -> BOOL {
          if (IsWindowVisible(W) && dynamic_cast<TzvBarSubMenuControl*>(FindControl(W)))
            reinterpret_cast<std::vector<HWND>*>(P)->push_back(W);
          return TRUE;
        },
        LPARAM(&Windows));
    std::vector<std::string> Titles;
    for (HWND W : Windows) {
      std::string Title = "?";
      for (TzvBarSubItem* Sub : {MainForm->bsFile, MainForm->bsEdit, MainForm->sbView, MainForm->siOptions, MainForm->sbHelp})
        if (TCustomzvBarControl* C = Sub->ItemLinks()->BarControl(); C && C->HandleAllocated() && C->Handle() == W)
          Title = Sub->Caption();
      Titles.push_back(Title);
    }
    return Titles;
  }
  // The pixels of Title's place on the menu bar, as the screen shows them.
  static std::vector<DWORD> TitlePixels(TzvBarItem* Title) {
    TRect R = LinkOf(MenuBar(), Title)->ItemRect();
    const TPoint O = MenuBar()->BarControl()->ClientToScreen({0, 0});
    OffsetRect(&R, O.X, O.Y);
    auto Shot = THeadless::Screenshot();
    std::vector<DWORD> Pixels;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) Pixels.push_back(Shot->Pixel(X, Y) & 0xFFFFFF);
    return Pixels;
  }
  // The first row of the menu of a title of the menu bar: the menu opens right below its title.
  static TPoint FirstRowBelow(TzvBarItem* Title) {
    TzvBarItemLink* Link = LinkOf(MenuBar(), Title);
    const TPoint P = Centre(Link);
    return {P.X, P.Y + Link->ItemRect().Height()};
  }
  // A window's caption as the screen shows it, between its text and its buttons, a few pixels below the
  // frame (the customizing window's caption is a small one): nearer the active caption colour than the
  // inactive one.
  static bool CaptionLooksActive(HWND Wnd) {
    const TRect R = WindowRect(Wnd);
    auto Shot = THeadless::Screenshot();
    const COLORREF P = Shot->PixelColor(R.Right - 100, R.Top + GetSystemMetrics(SM_CYFRAME) + 4);
    auto Distance = [P](COLORREF C) {
      return std::abs(int(GetRValue(P)) - int(GetRValue(C))) + std::abs(int(GetGValue(P)) - int(GetGValue(C))) +
             std::abs(int(GetBValue(P)) - int(GetBValue(C)));
    };
    return Distance(GetSysColor(COLOR_ACTIVECAPTION)) < Distance(GetSysColor(COLOR_INACTIVECAPTION));
  }
  static void DoubleClickToolbarCaption() {
    const TRect R = WindowRect(Toolbar());
    THeadless::RunFor(GetDoubleClickTime() + 1);
    THeadless::DoubleClick(R.Left + 30, R.Top + GetSystemMetrics(SM_CYSIZEFRAME) + 4);
    Settle();
  }
  // The pixels of a window on the screen that a full repaint of it changes.
  static int PixelsARepaintChanges(HWND Wnd) {
    const TRect R = WindowRect(Wnd);
    const auto Now = THeadless::Screenshot();
    RedrawWindow(Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const auto Fresh = THeadless::Screenshot();
    int Different = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) Different += Now->PixelColor(X, Y) != Fresh->PixelColor(X, Y);
    return Different;
  }
  static std::string FocusedText() {
    char Text[40] = {};
    GetWindowText(GetFocus(), Text, sizeof Text);
    return Text;
  }
  static void DoubleClickToolbarGrip() {
    const TRect R = WindowRect(Toolbar());
    THeadless::RunFor(GetDoubleClickTime() + 1);
    THeadless::DoubleClick(R.Left + 4, (R.Top + R.Bottom) / 2);
    Settle();
  }
};

// The toolbar floated, a command dropped right of the menu bar's last title (the menu bar grows to hold
// its button) or not, then floated and docked again by double clicks: every time it docks it goes back
// to its row below the menu bar.
TEST_F(MainWindowCustomizingTest, TheToolbarDocksBackBelowTheMenuBarAfterACommandWentOntoTheMenuBar) {
  for (bool Dropped : {true, false}) {
    SCOPED_TRACE(Dropped ? "a command dropped on the menu bar" : "nothing dropped");
    FreshApplication();
    MakeSampleTable(ExeFolder());
    StartProgram();
    const int MenuHeight = WindowRect(MenuBar()).Height();
    FloatToolbarByItsGrip(Middle(WindowRect(MainForm->DBTreeView->Handle())));
    ASSERT_EQ(Toolbar()->DockingStyle(), dsNone);
    OpenCustomizing();
    if (Dropped) {
      TzvBarItemLink* Help = LinkOf(MenuBar(), MainForm->sbHelp);
      const TPoint P = Centre(Help);
      const TPoint To{P.X + Help->ItemRect().Width() / 2 + 40, P.Y};
      DragCommand(MainForm->bsAddNode, {{To.X - 1, To.Y}, To});
      ASSERT_NE(LinkOf(MenuBar(), MainForm->bsAddNode), nullptr);
      EXPECT_GT(WindowRect(MenuBar()).Height(), MenuHeight) << "the button makes the menu bar taller";
    }
    CloseCustomizing();

    for (int Round = 1; Round <= 3; ++Round) {
      SCOPED_TRACE("docked again, time " + std::to_string(Round));
      if (Round > 1) {
        DoubleClickToolbarGrip();
        ASSERT_EQ(Toolbar()->DockingStyle(), dsNone);
      }
      DoubleClickToolbarCaption();
      ASSERT_EQ(Toolbar()->DockingStyle(), dsTop);
      const TRect Menu = WindowRect(MenuBar()), Tools = WindowRect(Toolbar());
      EXPECT_EQ(Tools.Top, Menu.Bottom) << "the toolbar lies right below the menu bar";
      EXPECT_EQ(Tools.Left, Menu.Left);
      EXPECT_LE(Tools.Bottom, WindowRect(MainForm->DBTreeView->Handle()).Top);
    }
  }
}

// The customizing window's New... button, pressed, gives the focus to the New Toolbar dialog and shows no
// focus rectangle meanwhile; the dialog's OK, focused by Tab, shows it only while the program is active.
TEST_F(MainWindowCustomizingTest, ButtonsShowTheirFocusRectangleOnlyWithTheFocus) {
  StartProgram();
  OpenCustomizing();
  auto* New = CustomizingForm->Part<TButton>("BBarNew");
  HWND Customizing = CustomizingForm->Handle();
  std::vector<std::string> Focused;
  HWND Dialog = nullptr;
  After(20, [&] {
    Dialog = GetActiveWindow();
    EXPECT_EQ(PixelsARepaintChanges(Customizing), 0) << "the customizing window, the dialog open";
    THeadless::KeyPress(VK_TAB);
    Settle();
    Focused.push_back(FocusedText());
    EXPECT_EQ(PixelsARepaintChanges(Dialog), 0) << "the dialog, Tab pressed";
    THeadless::ActivateOtherApplication();
    Settle();
    EXPECT_EQ(PixelsARepaintChanges(Dialog), 0) << "the dialog, another program active";
    THeadless::ActivateWindow(Dialog);
    Settle();
    Focused.push_back(FocusedText());
    EXPECT_EQ(PixelsARepaintChanges(Dialog), 0) << "the dialog, active again";
    THeadless::KeyPress(VK_ESCAPE);
  });
  ClickAt(Middle(WindowRect(New->Handle())));
  ASSERT_NE(Dialog, nullptr);
  EXPECT_NE(Dialog, Customizing);
  EXPECT_EQ(Focused, (std::vector<std::string>{"OK", "OK"}));
  EXPECT_EQ(PixelsARepaintChanges(Customizing), 0) << "the customizing window, the dialog closed";
  CloseCustomizing();
}

// A command dragged across the menu bar opens the menu of the title under the pointer, and only that one:
// the menu of the title it left closes, also when the pointer went over the toolbar or a menu's row on
// the way. After the drop no menu is open.
TEST_F(MainWindowCustomizingTest, ACommandDraggedAcrossTheMenuTitlesKeepsOnlyOneMenuOpen) {
  StartProgram();
  // The toolbar floats beside the main window, where the customizing window and the menus leave it free.
  const TRect Main = WindowRect(MainForm->Handle());
  FloatToolbarByItsGrip({Main.Right - 20, (Main.Top + Main.Bottom) / 2});
  ASSERT_EQ(Toolbar()->DockingStyle(), dsNone);
  OpenCustomizing();
  enum TSpot { File, Edit, View, EditsFirstRow, Button };
  // Screen points as the bars stand: each drop puts a link on the menu bar, after the title dropped on.
  auto PointOf = [](TSpot Aim) {
    switch (Aim) {
      case File: return Centre(LinkOf(MenuBar(), MainForm->bsFile));
      case Edit: return Centre(LinkOf(MenuBar(), MainForm->bsEdit));
      case View: return Centre(LinkOf(MenuBar(), MainForm->sbView));
      case EditsFirstRow: return FirstRowBelow(MainForm->bsEdit);
      case Button: return Centre(LinkOf(Toolbar(), MainForm->btnFind));
    }
    return TPoint{};
  };
  using TMenus = std::vector<std::string>;
  const TMenus None, FileMenu{"&File"}, EditMenu{"&Edit"}, ViewMenu{"&View"};
  struct TCase {
    const char* Name;
    std::vector<TSpot> Path;    // the drop is at the last point
    std::vector<TMenus> Shown;  // while the pointer rests at each point
  };
  const TCase Cases[] = {
      {"title to title", {File, Edit, View, Edit}, {FileMenu, EditMenu, ViewMenu, EditMenu}},
      {"over the toolbar between", {File, Button, Edit}, {FileMenu, None, EditMenu}},
      {"through a menu's row and the toolbar", {Edit, EditsFirstRow, Button, View}, {EditMenu, EditMenu, None, ViewMenu}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const int Links = MenuBar()->ItemLinks()->Count();
    std::vector<TPoint> Path;
    for (TSpot Aim : C.Path) Path.push_back(PointOf(Aim));
    ASSERT_EQ(WindowFromPoint(PointOf(Button)), Toolbar()->BarControl()->Handle()) << "the toolbar lies bare";
    std::vector<TMenus> Seen(Path.size());
    DragCommand(MainForm->bbFullExpand, Path, [&](size_t I) { Seen[I] = ShownMenus(); });
    EXPECT_EQ(Seen, C.Shown);
    EXPECT_EQ(MenuBar()->ItemLinks()->Count(), Links + 1) << "dropped on the menu bar";
    EXPECT_EQ(ShownMenus(), None) << "after the drop";
  }
}

// A command dragged from the customizing window into a menu of the menu bar and back out over the
// customizing window, where it drops on no bar: nothing is added, the program goes on and no menu stays.
TEST_F(MainWindowCustomizingTest, ACommandDroppedOnNoBarAfterAMenuOpenedLeavesNoMenu) {
  StartProgram();
  OpenCustomizing();
  const int Links = MenuBar()->ItemLinks()->Count();
  const TPoint Away = Middle(WindowRect(CustomizingForm->Handle()));
  std::vector<std::vector<std::string>> Seen(3);
  DragCommand(MainForm->bbRenameNode, {Centre(LinkOf(MenuBar(), MainForm->bsFile)), FirstRowBelow(MainForm->bsFile), Away},
              [&](size_t I) { Seen[I] = ShownMenus(); });
  EXPECT_EQ(Seen[1], std::vector<std::string>{"&File"}) << "over the menu's row";
  EXPECT_EQ(MenuBar()->ItemLinks()->Count(), Links);
  EXPECT_EQ(MainForm->bsFile->ItemLinks()->Count(), 1);
  EXPECT_EQ(ShownMenus(), std::vector<std::string>{}) << "after the drop";
  ASSERT_NE(CustomizingForm, nullptr);
}

// A plain button between two titles of the menu bar: a command dragged from title to title over it still
// keeps only the menu of the title under the pointer open, and the title it left is drawn as before.
// After the drop only the menu the command went into stays open.
TEST_F(MainWindowCustomizingTest, APlainButtonBetweenTheTitlesKeepsOnlyOneMenuOpenInADrag) {
  StartProgram();
  OpenCustomizing();
  {
    TzvBarItemLink* View = LinkOf(MenuBar(), MainForm->sbView);
    const TPoint P = Centre(View);
    DragCommand(MainForm->bbAddChild, {{P.X - View->ItemRect().Width() / 4, P.Y}});
  }
  TzvBarItemLink* Between = LinkOf(MenuBar(), MainForm->bbAddChild);
  ASSERT_NE(Between, nullptr);
  ASSERT_EQ(Between->Index(), LinkOf(MenuBar(), MainForm->sbView)->Index() - 1) << "the button stands before View";
  auto EditTitle = [] { return TitlePixels(MainForm->bsEdit); };
  const std::vector<DWORD> EditAtRest = EditTitle();
  enum TSpot { Edit, Button, View, ViewsFirstRow, Options, Help, Away };
  auto PointOf = [](TSpot Aim) {
    switch (Aim) {
      case Edit: return Centre(LinkOf(MenuBar(), MainForm->bsEdit));
      case Button: return Centre(LinkOf(MenuBar(), MainForm->bbAddChild));
      case View: return Centre(LinkOf(MenuBar(), MainForm->sbView));
      case ViewsFirstRow: return FirstRowBelow(MainForm->sbView);
      case Options: return Centre(LinkOf(MenuBar(), MainForm->siOptions));
      case Help: return Centre(LinkOf(MenuBar(), MainForm->sbHelp));
      case Away: return Middle(WindowRect(CustomizingForm->Handle()));
    }
    return TPoint{};
  };
  using TMenus = std::vector<std::string>;
  const TMenus None, EditMenu{"&Edit"}, ViewMenu{"&View"}, OptionsMenu{"&Options"}, HelpMenu{"&Help"};
  struct TCase {
    const char* Name;
    std::vector<TSpot> Path;    // the drop is at the last point
    std::vector<TMenus> Shown;  // while the pointer rests at each point
    TMenus After;
  };
  const TCase Cases[] = {
      {"onto the last title", {Edit, Button, View, Options, Help}, {EditMenu, None, ViewMenu, OptionsMenu, HelpMenu}, None},
      {"into a menu", {Edit, Button, View, ViewsFirstRow}, {EditMenu, None, ViewMenu, ViewMenu}, ViewMenu},
      {"back over the button, onto no bar", {View, Button, Edit, Button, Away}, {ViewMenu, None, EditMenu, None, None}, None},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<TPoint> Path;
    for (TSpot Aim : C.Path) Path.push_back(PointOf(Aim));
    std::vector<TMenus> Seen(Path.size());
    DragCommand(MainForm->bbDeleteNode, Path, [&](size_t I) { Seen[I] = ShownMenus(); });
    EXPECT_EQ(Seen, C.Shown);
    EXPECT_EQ(ShownMenus(), C.After) << "after the drop";
    EXPECT_TRUE(EditTitle() == EditAtRest) << "the Edit title is drawn at rest";
  }
}

// The customizing popup of a button on the menu bar, its name field clicked into and left by Enter or by
// a click in the customizing window: the main window, disabled meanwhile, stays drawn inactive, and the
// customizing window keeps the activation.
TEST_F(MainWindowCustomizingTest, TheMainWindowStaysDrawnInactiveWhileTheCustomizingPopupIsUsed) {
  StartProgram();
  OpenCustomizing();
  {
    TzvBarItemLink* Help = LinkOf(MenuBar(), MainForm->sbHelp);
    const TPoint P = Centre(Help);
    DragCommand(MainForm->bsAddNode, {{P.X + Help->ItemRect().Width() / 2 + 40, P.Y}});
  }
  TzvBarItemLink* Added = LinkOf(MenuBar(), MainForm->bsAddNode);
  ASSERT_NE(Added, nullptr);
  const HWND Main = MainForm->Handle(), Customizing = CustomizingForm->Handle();
  ASSERT_FALSE(CaptionLooksActive(Main));
  ASSERT_TRUE(CaptionLooksActive(Customizing));
  ClickAt(Centre(Added), VK_RBUTTON);
  ASSERT_NE(CustomizingPopup, nullptr);
  TzvBarItemLink* Name = CustomizingPopup->ItemLinks()->Items(2);
  ASSERT_EQ(Name->Item()->Caption(), "&Name:");
  struct TStep {
    const char* Name;
    std::function<void()> Act;
    bool CustomizingActive;  // the popup takes the activation while its field is edited
  };
  const TStep Steps[] = {
      {"the name field clicked into", [&] { ClickAt(Centre(Name)); }, false},
      {"Enter", [] { Key(VK_RETURN); }, true},
      {"a click in the customizing window", [&] { ClickAt(Middle(WindowRect(Customizing))); }, true},
  };
  for (const TStep& S : Steps) {
    SCOPED_TRACE(S.Name);
    S.Act();
    EXPECT_FALSE(CaptionLooksActive(Main)) << "the main window";
    if (!S.CustomizingActive) continue;
    EXPECT_EQ(GetActiveWindow(), Customizing);
    EXPECT_TRUE(CaptionLooksActive(Customizing)) << "the customizing window";
  }
}

// The only row of an open menu deleted through its customizing popup: the link goes and the program
// goes on.
TEST_F(MainWindowCustomizingTest, AMenusRowDeletedThroughItsCustomizingPopupGoes) {
  StartProgram();
  OpenCustomizing();
  ClickAt(Centre(LinkOf(MenuBar(), MainForm->bsFile)));
  ASSERT_EQ(ShownMenus(), std::vector<std::string>{"&File"});
  TzvBarItemLinks* Rows = MainForm->bsFile->ItemLinks();
  ASSERT_EQ(Rows->Count(), 1);
  ClickAt(Centre(Rows->Items(0)), VK_RBUTTON);
  ASSERT_NE(CustomizingPopup, nullptr);
  TzvBarItemLink* Delete = CustomizingPopup->ItemLinks()->Items(1);
  ASSERT_EQ(Delete->Item()->Caption(), "&Delete");
  ClickAt(Centre(Delete));
  EXPECT_EQ(CustomizingPopup, nullptr);
  EXPECT_EQ(Rows->Count(), 0);
}

// While customizing, the focus that reaches a bar window (the floating toolbar activated, as a window
// manager does on a click on its caption) goes on to the customizing window, not to the disabled main
// window, and the bar is not left topmost.
TEST_F(MainWindowCustomizingTest, AFloatingToolbarActivatedWhileCustomizingHandsTheFocusToTheCustomizingWindow) {
  StartProgram();
  FloatToolbarByItsGrip(Middle(WindowRect(MainForm->DBTreeView->Handle())));
  ASSERT_EQ(Toolbar()->DockingStyle(), dsNone);
  OpenCustomizing();
  const HWND Customizing = CustomizingForm->Handle();
  const HWND Bar = Toolbar()->BarControl()->Handle();
  THeadless::ActivateWindow(Bar);
  Settle();
  const HWND Focus = GetFocus();
  EXPECT_TRUE(Focus == Customizing || IsChild(Customizing, Focus)) << "the customizing window has the keys";
  EXPECT_FALSE(GetWindowLongPtr(Bar, GWL_EXSTYLE) & WS_EX_TOPMOST) << "the bar is not left topmost";
}

// A menu of the menu bar, opened by a click on its title (also after the title's customizing popup) or
// by a command dropped into it, closes with a click in the customizing window: no menu window stays, its
// title is drawn at rest again and no bar is left in the chain of active bars.
TEST_F(MainWindowCustomizingTest, AClickInTheCustomizingWindowClosesTheOpenMenu) {
  StartProgram();
  OpenCustomizing();
  struct TCase {
    const char* Name;
    TzvBarSubItem* Title;
    std::function<void()> Open;
  };
  const TCase Cases[] = {
      {"a click on its title", MainForm->bsFile, [] { ClickAt(Centre(LinkOf(MenuBar(), MainForm->bsFile))); }},
      {"a click on its title, then the customizing popup of its title", MainForm->bsEdit,
       [] {
         const TPoint Title = Centre(LinkOf(MenuBar(), MainForm->bsEdit));
         ClickAt(Title);
         ClickAt(Title, VK_RBUTTON);
         ASSERT_NE(CustomizingPopup, nullptr);
         Key(VK_ESCAPE);
         ClickAt(Title);
       }},
      {"a command dropped into it", MainForm->sbView,
       [] {
         DragCommand(MainForm->bbDeleteNode,
                     {Centre(LinkOf(MenuBar(), MainForm->sbView)), FirstRowBelow(MainForm->sbView)});
       }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::vector<DWORD> AtRest = TitlePixels(C.Title);
    C.Open();
    ASSERT_EQ(ShownMenus(), std::vector<std::string>{C.Title->Caption()});
    // Beside the Close button, away from the menus: a click there changes nothing else.
    ClickAt(CustomizingForm->ClientToScreen({10, CustomizingForm->ClientHeight() - 10}));
    EXPECT_EQ(ShownMenus(), std::vector<std::string>{});
    EXPECT_TRUE(TitlePixels(C.Title) == AtRest) << "the title is drawn at rest";
    EXPECT_EQ(ActiveBarControl(), nullptr);
  }
}

// While customizing, a click on one bar and then on another: the second click closes what the first
// opened and selects the control under it, which carries the customizing frame.
TEST_F(MainWindowCustomizingTest, AClickOnAnotherBarSelectsThereWhileCustomizing) {
  StartProgram();
  OpenCustomizing();
  struct TCase {
    const char* Name;
    TzvBar* FirstBar;
    TzvBarItem* First;
    TzvBar* SecondBar;
    TzvBarItem* Second;
    std::vector<std::string> Shown;
  };
  const TCase Cases[] = {
      {"a title, then a button", MenuBar(), MainForm->bsFile, Toolbar(), MainForm->btnFind, {}},
      {"a button, then a title", Toolbar(), MainForm->btnGrid, MenuBar(), MainForm->sbView, {"&View"}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClickAt(Centre(LinkOf(C.FirstBar, C.First)));
    TzvBarItemLink* Second = LinkOf(C.SecondBar, C.Second);
    ClickAt(Centre(Second));
    EXPECT_EQ(ShownMenus(), C.Shown);
    EXPECT_EQ(MainForm->BarManager->SelectedControl(), Second->Control());
    EXPECT_EQ(C.SecondBar->BarControl()->SelectedControl(), Second->Control());
    // The frame's outer line, a few pixels down the control's left edge.
    const TRect R = Second->ItemRect();
    const TPoint Edge = C.SecondBar->BarControl()->ClientToScreen({R.Left, R.Top + 5});
    EXPECT_EQ(THeadless::Screenshot()->PixelColor(Edge.X, Edge.Y), GetSysColor(COLOR_WINDOWTEXT));
    ClickAt(CustomizingForm->ClientToScreen({10, CustomizingForm->ClientHeight() - 10}));
  }
}

// While customizing, a second click on the title of the open menu closes that menu, as outside it.
TEST_F(MainWindowCustomizingTest, ASecondClickOnTheTitleOfTheOpenMenuClosesIt) {
  StartProgram();
  OpenCustomizing();
  const TPoint Title = Centre(LinkOf(MenuBar(), MainForm->sbHelp));
  ClickAt(Title);
  ASSERT_EQ(ShownMenus(), std::vector<std::string>{"&Help"});
  ClickAt(Title);
  EXPECT_EQ(ShownMenus(), std::vector<std::string>{});
  EXPECT_EQ(ActiveBarControl(), nullptr);
}

// A title dragged off the menu bar into another title's menu: the move rebuilds the menu bar, which closes
// the menu it went into, and the drop goes on without that menu's window.
TEST_F(MainWindowCustomizingTest, ATitleMovedIntoAnotherTitlesMenuLeavesTheDropWithoutItsClosedMenu) {
  StartProgram();
  OpenCustomizing();
  const TPoint From = Centre(LinkOf(MenuBar(), MainForm->sbHelp));
  const std::vector<TPoint> Path{Centre(LinkOf(MenuBar(), MainForm->bsFile)), FirstRowBelow(MainForm->bsFile)};
  THeadless::MouseMove(From.X, From.Y);
  THeadless::MouseDown();
  THeadless::Delay(10);
  THeadless::MouseMove(From.X - 10, From.Y);
  for (const TPoint& P : Path) {
    THeadless::Delay(30);
    THeadless::MouseMove(P.X, P.Y);
  }
  THeadless::Delay(30);
  THeadless::MouseUp();
  Settle();
  EXPECT_EQ(LinkOf(MenuBar(), MainForm->sbHelp), nullptr) << "the title left the menu bar";
  TzvBarItemLinks* FileRows = MainForm->bsFile->ItemLinks();
  bool InFile = false;
  for (int I = 0; I < FileRows->Count(); ++I) InFile |= FileRows->Items(I)->Item() == MainForm->sbHelp;
  EXPECT_TRUE(InFile) << "and went into File's menu";
  ASSERT_NE(CustomizingForm, nullptr);
}

// The program torn down while the customizing window is open takes that window with it: nothing of it is
// left for the next program to meet.
TEST_F(MainWindowCustomizingTest, TheProgramTornDownWhileCustomizingLeavesNoCustomizingWindow) {
  StartProgram();
  OpenCustomizing();
  FreshApplication();
  EXPECT_EQ(CustomizingForm, nullptr);
  MakeSampleTable(ExeFolder());
  StartProgram();
  OpenCustomizing();
  EXPECT_TRUE(IsWindowVisible(CustomizingForm->Handle()));
  CloseCustomizing();
}

}  // namespace

// The rows of the Menus category (each with its submenu arrow) selected in turn by clicks and by the
// arrow keys (the last row among them) and the focus tabbed away and back: the customizing window shows
// what a full repaint of it shows.
TEST_F(MainWindowCustomizingTest, TheCommandsListShowsTheSelectedRowAsARepaintDrawsIt) {
  StartProgram();
  OpenCustomizing();
  ShowCommandsOf(MainForm->bsFile);
  const HWND Customizing = CustomizingForm->Handle();
  TCommandsListBox* List = CustomizingForm->CommandsList();
  ASSERT_GE(List->Items()->Count(), 2);
  const int Last = List->Items()->Count() - 1;
  for (int Row : {0, 1, Last, 0}) {
    ClickAt(List->ClientToScreen(Middle(List->ItemRect(Row))));
    EXPECT_EQ(PixelsARepaintChanges(Customizing), 0) << "row " << Row << " clicked";
  }
  for (WORD Key : {VK_DOWN, VK_DOWN, VK_UP}) {
    THeadless::KeyPress(Key);
    Settle();
    EXPECT_EQ(PixelsARepaintChanges(Customizing), 0) << "row " << List->ItemIndex() << " reached by a key";
  }
  THeadless::KeyPress(VK_TAB);
  THeadless::KeyPress(VK_TAB, THeadless::Shift);
  Settle();
  ASSERT_EQ(GetFocus(), List->Handle());
  EXPECT_EQ(PixelsARepaintChanges(Customizing), 0) << "the focus tabbed away and back";
}

// A command dragged from the list over the titles of the floating menu bar (the last one opens its menu)
// and dropped on the bar's free corner: the title keeps the selection, and the screen shows it as a full
// repaint does.
TEST_F(MainWindowCustomizingTest, ACommandDroppedBesideTheTitlesLeavesTheSelectedTitleAsARepaintDrawsIt) {
  StartProgram();
  // Right of where the customizing window opens.
  FloatByItsGrip(MenuBar(), {730, 300});
  ASSERT_EQ(MenuBar()->DockingStyle(), dsNone);
  OpenCustomizing();
  const TRect R = WindowRect(MenuBar());
  DragCommand(MainForm->btnAutoDrag, {Centre(LinkOf(MenuBar(), MainForm->bsEdit)),
                                      Centre(LinkOf(MenuBar(), MainForm->bsFile)), {R.Right - 6, R.Bottom - 6}});
  ASSERT_NE(MainForm->BarManager->SelectedControl(), nullptr);
  EXPECT_EQ(MainForm->BarManager->SelectedControl()->Item(), MainForm->bsFile);
  EXPECT_EQ(LinkOf(MenuBar(), MainForm->btnAutoDrag), nullptr) << "nothing was dropped";
  EXPECT_EQ(PixelsARepaintChanges(MenuBar()->BarControl()->Handle()), 0);
}
