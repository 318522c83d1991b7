// The main window's menu bar, toolbar, popup menu and image combo as a user meets them: clicks on menu
// titles, rows and toolbar buttons, right clicks on the tree and keys, all through the headless backend;
// then the tree, the status bar, the records of Data.db and the composed screen.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/FindForm.h"
#include "app/GridForm.h"
#include "app/MainForm.h"
#include "app/MoreForm.h"
#include "platform/vcl/Shell.h"
#include "tests/app/ProgramFixture.h"

namespace {

// A record of Data.db: parent key, name, image.

class MainWindowBarsTest : public TProgramTest {
 protected:
  void TearDown() override {
    if (TCustomzvBarControl* Head = ActiveBarControl()) Head->CloseAll();
    TProgramTest::TearDown();
  }

  void Start() { StartProgram(); }
  // The program again from a fresh sample table.
  void Restart() {
    FreshApplication();
    MakeSampleTable(ExeFolder());
    Start();
  }

  static TzvBar* MenuBar() { return MainForm->BarManager->Bars()->Items(0); }
  static TzvBar* Toolbar() { return MainForm->BarManager->Bars()->Items(1); }
  static TzvDBTreeView* Tree() { return MainForm->DBTreeView; }
  static TzvDBTreeNode* Node(int Key) { return Tree()->DBTreeNodes()->FindNodeByKey(Key); }

  static TzvBarItemLink* LinkOf(TzvBarItemLinks* Links, TzvBarItem* Item) {
    for (int I = 0; I < Links->Count(); ++I)
      if (Links->Items(I)->Item() == Item) return Links->Items(I);
    return nullptr;
  }
  static TPoint Centre(TzvBarItemLink* Link) {
    const TRect R = Link->ItemRect();
    return Link->Links()->BarControl()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  static void Click(TPoint P, UINT Button = VK_LBUTTON) {
    THeadless::Click(P.X, P.Y, Button);
    Settle();
  }
  // The menu window of a sub item's links while it is open.
  static TzvBarSubMenuControl* OpenMenu(TzvBarSubItem* Sub) {
    auto* Menu = dynamic_cast<TzvBarSubMenuControl*>(Sub->ItemLinks()->BarControl());
    return Menu && Menu->HandleAllocated() && IsWindowVisible(Menu->Handle()) ? Menu : nullptr;
  }
  static void ClickTitle(TzvBarSubItem* Sub) { Click(Centre(LinkOf(MenuBar()->ItemLinks(), Sub))); }
  // Captions of the rows of an open menu, "-" where a group begins.
  static std::vector<std::string> Rows(TzvBarSubItem* Sub) {
    std::vector<std::string> Seen;
    TzvBarItemLinks* Links = Sub->ItemLinks();
    for (int I = 0; I < Links->ShownCount(); ++I) {
      TzvBarItemLink* L = Links->ShownItems(I);
      if (L->BeginGroup() && I > 0) Seen.push_back("-");
      Seen.push_back(L->Item()->Caption());
    }
    return Seen;
  }

  // The three roads to a command.
  enum TRoad { Menu, ToolbarButton, Popup };
  static const char* RoadName(TRoad R) { return R == Menu ? "menu" : R == ToolbarButton ? "toolbar" : "popup"; }
  static TzvBarSubItem* MenuHolding(TzvBarItem* Item) {
    for (TzvBarSubItem* S : {MainForm->bsFile, MainForm->bsEdit, MainForm->sbView, MainForm->siOptions, MainForm->sbHelp})
      if (LinkOf(S->ItemLinks(), Item)) return S;
    return nullptr;
  }
  static bool HasRoad(TzvBarItem* Item, TRoad Road) {
    switch (Road) {
      case Menu: return MenuHolding(Item) != nullptr;
      case ToolbarButton: return LinkOf(Toolbar()->ItemLinks(), Item) != nullptr;
      case Popup: return LinkOf(MainForm->zvBarPopupMenu->ItemLinks(), Item) != nullptr;
    }
    return false;
  }
  // Clicks Item's link the way Road says: title then row, the toolbar button, or a right click on the
  // tree's empty area below its rows then the row of the popup.
  static void Command(TzvBarItem* Item, TRoad Road) {
    switch (Road) {
      case Menu: {
        TzvBarSubItem* Sub = MenuHolding(Item);
        ClickTitle(Sub);
        ASSERT_NE(OpenMenu(Sub), nullptr) << Item->Caption();
        Click(Centre(LinkOf(Sub->ItemLinks(), Item)));
        break;
      }
      case ToolbarButton: Click(Centre(LinkOf(Toolbar()->ItemLinks(), Item))); break;
      case Popup: {
        bool Opened = false;
        // The popup runs its own loop: the click on its row is scripted to come inside it.
        After(20, [&] {
          TzvBarItemLinks* Links = MainForm->zvBarPopupMenu->ItemLinks();
          Opened = Links->BarControl() != nullptr;
          const TPoint P = Opened ? Centre(LinkOf(Links, Item)) : TreeBlankPoint();
          THeadless::Click(P.X, P.Y);
        });
        Click(TreeBlankPoint(), VK_RBUTTON);
        EXPECT_TRUE(Opened) << "the popup opens";
        break;
      }
    }
  }
  static TPoint TreeBlankPoint() {
    return Tree()->ClientToScreen({Tree()->ClientWidth() - 20, Tree()->ClientHeight() - 20});
  }
  static void Select(int Key) {
    if (Key == 0) {
      Tree()->SetSelected(nullptr);
    } else {
      Node(Key)->MakeVisible();
      Pump();
      const TRect R = Node(Key)->DisplayRect(true);
      Click(Tree()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}));
    }
    Settle();
  }

  static std::string StatusText() { return MainForm->StatusBar->Panels()->Items(0)->Text(); }
};

TEST_F(MainWindowBarsTest, MenusShowTheirCommandsAndStartStates) {
  Start();
  struct Case {
    TzvBarSubItem* Sub;
    std::vector<std::string> Rows;
  } Cases[] = {
      {MainForm->bsFile, {"E&xit"}},
      {MainForm->bsEdit,
       {"&Add Item", "Add &Child Item", "&Rename Item", "&Image", "&Delete Item", "-", "Move &Up One Level",
        "&Move Down One Level"}},
      {MainForm->sbView,
       {"Full &Expand", "Full &Collapse", "-", "Custom &Draw", "Show the Varnek&Grid by Quendral",
        "&Additional Components...", "-", "&Find"}},
      {MainForm->siOptions,
       {"&Prevent Dragging of Tree Nodes to the Next Level", "Prevent &Dragging of Root Tree Nodes",
        "&Use DisplayField Property", "&Automatic Drag Mode"}},
      {MainForm->sbHelp, {"&Quendral on the World Wide Web"}},
  };
  for (const Case& C : Cases) {
    ClickTitle(C.Sub);
    ASSERT_NE(OpenMenu(C.Sub), nullptr) << C.Sub->Caption();
    EXPECT_EQ(Rows(C.Sub), C.Rows);
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    EXPECT_EQ(OpenMenu(C.Sub), nullptr) << C.Sub->Caption() << " closes on Esc";
  }
  // Of the options only "Prevent Dragging of Root Tree Nodes" is checked; the tree does not drag.
  EXPECT_TRUE(MainForm->btnDragRoot->Down());
  for (TzvBarButton* B : {MainForm->btnNextLevel, MainForm->btnDisplayField, MainForm->btnAutoDrag})
    EXPECT_FALSE(B->Down()) << B->Caption();
  EXPECT_EQ(Tree()->DragMode(), dmManual);
  EXPECT_EQ(LinkOf(Toolbar()->ItemLinks(), MainForm->cbImage)->UserWidth(), 42);
}

// Every command from each of its links, with the node it acts on selected or nothing selected; the
// records of Data.db tell what it did.
TEST_F(MainWindowBarsTest, EachCommandActsTheSameFromTheMenuTheToolbarAndThePopup) {
  using TRecords = std::map<int, TRecord>;
  using TCheck = std::function<void(const TRecords& Before, const TRecords& Now)>;
  struct Case {
    const char* Item;
    int Selected;  // 0: no selection
    std::vector<TRoad> Roads;
    TModalResult Answer;           // to a confirmation
    std::function<void()> After;  // input after the command
    TCheck Check;
  };
  const std::vector<TRoad> All = {Menu, ToolbarButton, Popup}, Bars = {Menu, ToolbarButton};
  const TCheck Unchanged = [](const TRecords& Before, const TRecords& Now) { EXPECT_EQ(Now, Before); };
  auto ParentBecomes = [](int Key, int Parent) -> TCheck {
    return [=](const TRecords& Before, const TRecords& Now) {
      TRecords Want = Before;
      std::get<0>(Want[Key]) = Parent;
      EXPECT_EQ(Now, Want);
      EXPECT_EQ(Tree()->Selected(), Node(Key)) << "the moved node stays selected";
    };
  };
  auto Added = [](int Parent, const std::string& Name) -> TCheck {
    return [=](const TRecords& Before, const TRecords& Now) {
      ASSERT_EQ(Now.size(), Before.size() + 1);
      const auto& [Key, Record] = *Now.rbegin();
      EXPECT_EQ(Key, 31) << "the greatest key plus one";
      EXPECT_EQ(std::get<0>(Record), Parent == 0 ? Key : Parent);
      EXPECT_EQ(std::get<1>(Record), Name);
      ASSERT_NE(Tree()->Selected(), nullptr);
      EXPECT_EQ(Tree()->Selected()->Text(), Name) << "the new node is selected";
      EXPECT_EQ(Tree()->Selected()->ImageIndex(), -1);
      EXPECT_EQ(StatusText().substr(StatusText().size() - Name.size()), Name);
    };
  };
  auto Deleted = [](std::vector<int> Keys) -> TCheck {
    return [=](const TRecords& Before, const TRecords& Now) {
      TRecords Want = Before;
      for (int K : Keys) Want.erase(K);
      EXPECT_EQ(Now, Want);
    };
  };
  auto Expanded = [](bool Expanded) -> TCheck {
    return [=](const TRecords& Before, const TRecords& Now) {
      EXPECT_EQ(Now, Before);
      for (TTreeNode* N = Tree()->Items()->GetFirstNode(); N; N = N->GetNext())
        if (N->HasChildren()) {
          EXPECT_EQ(N->Expanded(), Expanded) << N->Text();
        }
    };
  };
  auto TypeName = [] {
    THeadless::KeyPress('A', THeadless::Ctrl);
    THeadless::TypeText("Renamed");
    Key(VK_RETURN);
  };
  const TCheck Renamed = [](const TRecords& Before, const TRecords& Now) {
    TRecords Want = Before;
    std::get<1>(Want[5]) = "Renamed";
    EXPECT_EQ(Now, Want);
  };
  const Case Cases[] = {
      {"bsAddNode", 5, All, mrNone, {}, Added(4, "New Item")},
      {"bsAddNode", 0, {ToolbarButton}, mrNone, {}, Added(0, "New Item")},
      {"bbAddChild", 5, All, mrNone, {}, Added(5, "Child of Home Page Mockups")},
      {"bbAddChild", 0, {Menu}, mrNone, {}, Unchanged},
      {"bbRenameNode", 5, All, mrNone, TypeName, Renamed},
      {"bbRenameNode", 0, {ToolbarButton}, mrNone, TypeName, Unchanged},
      {"bbDeleteNode", 4, All, mrYes, {}, Deleted({4, 5, 6})},
      {"bbDeleteNode", 4, {Popup}, mrNo, {}, Unchanged},
      {"bbDeleteNode", 0, {Menu}, mrYes, {}, Unchanged},
      {"btnUp", 5, All, mrNone, {}, ParentBecomes(5, 2)},
      {"btnUp", 2, {ToolbarButton}, mrNone, {}, ParentBecomes(2, 2)},
      {"btnUp", 1, {Menu}, mrNone, {}, Unchanged},
      {"btnUp", 0, {Popup}, mrNone, {}, Unchanged},
      {"btnDown", 5, All, mrNone, {}, ParentBecomes(5, 6)},
      {"btnDown", 6, {ToolbarButton}, mrNone, {}, ParentBecomes(6, 5)},
      {"btnDown", 0, {Menu}, mrNone, {}, Unchanged},
      {"bbFullExpand", 5, Bars, mrNone, {}, Expanded(true)},
      {"bbFullCollaps", 5, Bars, mrNone, {}, Expanded(false)},
  };
  for (const Case& C : Cases) {
    for (TRoad Road : C.Roads) {
      SCOPED_TRACE(std::string(C.Item) + " from the " + RoadName(Road) + " on " + std::to_string(C.Selected));
      Restart();
      auto* Item = dynamic_cast<TzvBarItem*>(MainForm->FindComponent(C.Item));
      ASSERT_NE(Item, nullptr);
      ASSERT_TRUE(HasRoad(Item, Road));
      Select(C.Selected);
      if (C.Item == std::string("bbFullCollaps")) Tree()->FullExpand();
      const TRecords Before = DataRecords();
      std::vector<std::string> Asked;
      SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
        Asked.push_back(Info.Text);
        return C.Answer;
      });
      Command(Item, Road);
      if (C.After) C.After();
      SetMessageDialogResponder({});
      C.Check(Before, DataRecords());
      if (C.Answer != mrNone && C.Selected) {
        EXPECT_EQ(Asked, std::vector<std::string>{"Delete Selected Item ?"});
      }
      if (C.Answer == mrNone || !C.Selected) {
        EXPECT_TRUE(Asked.empty());
      }
    }
  }
}

// A two-state button pressed from the menu shows pressed on the toolbar and checked in the menu, and the
// other way round; what it switches shows on the screen.
TEST_F(MainWindowBarsTest, OptionButtonsFollowEachOtherAndSwitchTheTree) {
  Start();
  Select(5);
  Node(1)->Expand(false);
  Settle();

  // Custom Draw: the text of each level in its colour ($00BBGGRR: blue, red, maroon). Text is smoothed,
  // so pixels are counted by the colour they lean to.
  enum TShade { Blue, Red, Maroon };
  auto TextPixels = [](TTreeNode* N, TShade Shade) {
    TRect R = N->DisplayRect(true);
    const TPoint O = Tree()->ClientToScreen({0, 0});
    OffsetRect(&R, O.X, O.Y);
    auto Shot = THeadless::Screenshot();
    int Count = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) {
        const COLORREF C = Shot->PixelColor(X, Y);
        const int Re = GetRValue(C), G = GetGValue(C), B = GetBValue(C);
        Count += Shade == Blue ? B > 160 && Re < 100 && G < 100
                 : Shade == Red ? Re > 180 && G < 100 && B < 100
                                : Re > 90 && Re < 170 && G < 60 && B < 60;
      }
    return Count;
  };
  Select(9);  // away from the rows looked at: the selected row draws in the highlight colours
  Node(2)->Expand(false);
  Settle();
  for (TShade Shade : {Blue, Red, Maroon}) EXPECT_EQ(TextPixels(Node(int(Shade) + 1), Shade), 0);
  Command(MainForm->btnCustomDrow, Menu);
  EXPECT_TRUE(MainForm->btnCustomDrow->Down());
  EXPECT_GT(TextPixels(Node(1), Blue), 10) << "level 0";
  EXPECT_GT(TextPixels(Node(2), Red), 10) << "level 1";
  EXPECT_GT(TextPixels(Node(4), Maroon), 10) << "level 2";
  EXPECT_GT(TextPixels(Node(5), Blue), 10) << "level 3";
  Command(MainForm->btnCustomDrow, ToolbarButton);
  EXPECT_FALSE(MainForm->btnCustomDrow->Down());
  EXPECT_EQ(TextPixels(Node(1), Blue), 0);

  // Use DisplayField Property: "name, ID =  key" while checked.
  Command(MainForm->btnDisplayField, Menu);
  EXPECT_EQ(Node(9)->Text(), "Mobile App, ID =  9");
  Command(MainForm->btnDisplayField, Menu);
  EXPECT_EQ(Node(9)->Text(), "Mobile App");

  // The grid window, Additional Components... and Find: shown by either link, released by the window's close box or its
  // Close button.
  struct Window {
    TzvBarButton* Button;
    TForm* Form;
    std::function<void()> CloseIt;
  } Windows[] = {
      {MainForm->btnGrid, GridForm, [] { GridForm->Close(); }},
      {MainForm->btnMore, MoreForm, [] { MoreForm->Close(); }},
      {MainForm->btnFind, FindForm,
       [] {
         const TRect R = FindForm->Button1->BoundsRect();
         Click(FindForm->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}));
       }},
  };
  for (const Window& W : Windows) {
    SCOPED_TRACE(W.Form->Caption());
    for (TRoad Road : {Menu, ToolbarButton}) {
      if (!HasRoad(W.Button, Road)) continue;
      Command(W.Button, Road);
      EXPECT_TRUE(W.Button->Down());
      EXPECT_TRUE(W.Form->Visible());
      W.CloseIt();
      Settle();
      EXPECT_FALSE(W.Form->Visible());
      EXPECT_FALSE(W.Button->Down()) << "closing the window releases its button";
    }
    // A second click on the pressed button closes the window as well.
    Command(W.Button, Menu);
    Command(W.Button, Menu);
    EXPECT_FALSE(W.Form->Visible());
  }
}

// Picks image Index in the image combo from its toolbar link or its row in the Edit menu: a click on the
// drop-down button, then on the row of the list.
void PickImage(bool FromMenu, int Index) {
  TzvBarImageCombo* Combo = MainForm->cbImage;
  TzvBarItemLinks* Links = MainForm->BarManager->Bars()->Items(1)->ItemLinks();
  if (FromMenu) {
    THeadless::Click(0, 0);  // nothing there; only to part from the last click
    const TRect Title = [] {
      TzvBarItemLinks* Bar = MainForm->BarManager->Bars()->Items(0)->ItemLinks();
      for (int I = 0; I < Bar->Count(); ++I)
        if (Bar->Items(I)->Item() == MainForm->bsEdit) return Bar->Items(I)->ItemRect();
      return TRect{};
    }();
    const TPoint T = MainForm->BarManager->Bars()->Items(0)->ItemLinks()->BarControl()->ClientToScreen(
        {(Title.Left + Title.Right) / 2, (Title.Top + Title.Bottom) / 2});
    THeadless::RunFor(GetDoubleClickTime() + 1);
    THeadless::Click(T.X, T.Y);
    THeadless::ProcessMessages();
    Links = MainForm->bsEdit->ItemLinks();
  }
  TzvBarItemLink* Link = nullptr;
  for (int I = 0; I < Links->Count(); ++I)
    if (Links->Items(I)->Item() == Combo) Link = Links->Items(I);
  ASSERT_NE(Link, nullptr);
  auto* Control = dynamic_cast<TCustomzvBarComboControl*>(Link->Control());
  ASSERT_NE(Control, nullptr) << "the combo is shown";
  const TRect B = Control->ButtonRect();
  const TPoint P = Links->BarControl()->ClientToScreen({(B.Left + B.Right) / 2, (B.Top + B.Bottom) / 2});
  THeadless::RunFor(GetDoubleClickTime() + 1);
  THeadless::Click(P.X, P.Y);
  THeadless::ProcessMessages();
  TzvBarDropDownListBox* List = Combo->ListBox();
  ASSERT_TRUE(List->HandleAllocated() && IsWindowVisible(List->Handle())) << "the list drops down";
  const TRect R = List->ItemRect(Index);
  const TPoint Row = List->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  THeadless::Click(Row.X, Row.Y);
  THeadless::ProcessMessages();
  THeadless::RunFor(GetDoubleClickTime() + 1);
  THeadless::ProcessMessages();
}

TEST_F(MainWindowBarsTest, TheImageComboShowsTheSelectedNodesImageAndWritesOnlyWhatTheUserPicks) {
  Start();
  const auto Before = DataRecords();
  for (int Key : {1, 2, 5, 13}) {
    Select(Key);
    EXPECT_EQ(MainForm->cbImage->ItemIndex(), Node(Key)->ImageIndex()) << Key;
  }
  EXPECT_EQ(DataRecords(), Before) << "showing an image writes nothing";

  struct Case {
    bool FromMenu;
    int Selected, Index;
  } Cases[] = {{false, 5, 1}, {true, 2, 0}, {false, 0, 2}, {true, 0, 1}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.FromMenu ? "Edit menu" : "toolbar") + " on " + std::to_string(C.Selected));
    Select(C.Selected);
    auto Want = DataRecords();
    if (C.Selected) std::get<2>(Want[C.Selected]) = C.Index;
    PickImage(C.FromMenu, C.Index);
    EXPECT_FALSE(IsWindowVisible(MainForm->cbImage->ListBox()->Handle())) << "the pick closes the list";
    EXPECT_EQ(MainForm->cbImage->ItemIndex(), C.Index);
    EXPECT_EQ(DataRecords(), Want);
    if (C.Selected) {
      EXPECT_EQ(Node(C.Selected)->ImageIndex(), C.Index) << "the node shows the picked image";
    }
  }
}

// The menus open from the keyboard as well as by a click, and close by Esc or by a click elsewhere.
TEST_F(MainWindowBarsTest, MenusOpenByAltLetterAndF10AndCloseByEscOrAClickElsewhere) {
  Start();
  struct Case {
    TzvBarSubItem* TMainForm::*Sub;
    char Letter;
    int RightsFromFile;  // Right presses after F10 and Down
  } Cases[] = {{&TMainForm::bsFile, 'F', 0},
               {&TMainForm::bsEdit, 'E', 1},
               {&TMainForm::sbView, 'V', 2},
               {&TMainForm::siOptions, 'O', 3},
               {&TMainForm::sbHelp, 'H', 4}};
  for (const Case& C : Cases) {
    TzvBarSubItem* Sub = MainForm->*C.Sub;
    SCOPED_TRACE(Sub->Caption());
    Key(UINT(C.Letter), THeadless::Alt);
    EXPECT_NE(OpenMenu(Sub), nullptr) << "Alt+letter";
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
    EXPECT_EQ(OpenMenu(Sub), nullptr);

    Key(VK_F10);
    for (int I = 0; I < C.RightsFromFile; ++I) Key(VK_RIGHT);
    Key(VK_DOWN);
    EXPECT_NE(OpenMenu(Sub), nullptr) << "F10 and arrows";
    Click(TreeBlankPoint());
    EXPECT_EQ(OpenMenu(Sub), nullptr) << "a click elsewhere";
    EXPECT_EQ(ActiveBarControl(), nullptr);
  }
  EXPECT_EQ(Tree()->Items()->Count(), 30) << "the click that closed a menu did nothing else";
}

// Exit and Alt+X from the tree end the program; Help asks the desktop once to open the maker's page.
TEST_F(MainWindowBarsTest, ExitAndAltXEndTheProgramAndHelpOpensTheMakersPage) {
  Start();
  ClearShellOpenRecord();
  Command(MainForm->bntZVWeb, Menu);
  EXPECT_EQ(ShellOpenRecord(), std::vector<std::string>{MakerWebAddress});
  Command(MainForm->bbExit, Menu);
  EXPECT_TRUE(Application->Terminated()) << "closing the main window ends the program";
  Restart();
  ASSERT_FALSE(Application->Terminated());
  Tree()->SetFocus();
  Key('X', THeadless::Alt);
  EXPECT_TRUE(Application->Terminated()) << "Alt+X from the tree";
}

// The functions no event of the form calls: a loop check, a display-text prefix and a second page.
TEST_F(MainWindowBarsTest, TheHandlersBoundToNothingWorkWhenCalled) {
  Start();
  std::vector<std::string> Shown;
  SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
    Shown.push_back(Info.Text);
    return mrOk;
  });
  TTable* T1 = MainForm->T1;
  // (A key from the node's subtree the tree itself puts back before anyone sees it.)
  for (int Parent : {2, 4}) {
    ASSERT_TRUE(T1->Locate("Pr_id", Variant(4), {}));
    T1->Edit();
    T1->FieldByName("Pr_parent")->SetAsInteger(Parent);
    MainForm->T1Pr_parentChange(T1->FieldByName("Pr_parent"));
    T1->Cancel();
  }
  EXPECT_EQ(Shown, std::vector<std::string>{"It is Loop"}) << "its own key, not its parent's";

  std::string Text = "Projects";
  ASSERT_TRUE(T1->Locate("Pr_id", Variant(1), {}));
  MainForm->DBTreeViewSetDisplayItemText(nullptr, Text);
  EXPECT_EQ(Text, "It is the first item. Projects");
  Text = "Mobile App";
  ASSERT_TRUE(T1->Locate("Pr_id", Variant(9), {}));
  MainForm->DBTreeViewSetDisplayItemText(nullptr, Text);
  EXPECT_EQ(Text, "Mobile App");

  ClearShellOpenRecord();
  MainForm->bntZVWeb2Click(nullptr);
  EXPECT_EQ(ShellOpenRecord(), std::vector<std::string>{MakerSecondWebAddress});
}

// Dragging nodes with the mouse: only in Automatic Drag Mode, and as the two options allow.
TEST_F(MainWindowBarsTest, DraggingFollowsTheDragOptions) {
  using TRecords = std::map<int, TRecord>;
  struct Case {
    const char* Name;
    bool AutoDrag, DragRoot, NextLevel;
    int Source, Target;
    bool Copy;
    std::function<void(TRecords&)> Change;  // what the drop does to the records; nothing when empty
  } Cases[] = {
      {"no Automatic Drag Mode", false, true, false, 5, 3, false, {}},
      {"a root with root dragging prevented", true, true, false, 13, 1, false, {}},
      {"a root with root dragging allowed", true, false, false, 13, 1, false, [](TRecords& R) { std::get<0>(R[13]) = 1; }},
      {"a child onto another node", true, true, false, 5, 3, false, [](TRecords& R) { std::get<0>(R[5]) = 3; }},
      {"a child copied with Ctrl", true, true, false, 5, 3, true,
       [](TRecords& R) { R[31] = {3, "Home Page Mockups", 2}; }},
      {"Next Level on: onto a node nearer the root", true, true, true, 5, 3, false,
       [](TRecords& R) { std::get<0>(R[5]) = 3; }},
      {"Next Level on: onto a node as deep", true, true, true, 6, 5, false, {}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Restart();
    if (C.AutoDrag) Command(MainForm->btnAutoDrag, Menu);
    if (!C.DragRoot) Command(MainForm->btnDragRoot, Menu);
    if (C.NextLevel) Command(MainForm->btnNextLevel, Menu);
    EXPECT_EQ(Tree()->DragMode(), C.AutoDrag ? dmAutomatic : dmManual);
    Command(MainForm->bbFullExpand, ToolbarButton);
    TRecords Want = DataRecords();
    if (C.Change) C.Change(Want);

    auto Centre = [](int Key) {
      const TRect R = Node(Key)->DisplayRect(true);
      return Tree()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    };
    const TPoint From = Centre(C.Source), To = Centre(C.Target);
    THeadless::MouseMove(From.X, From.Y);
    THeadless::MouseDown();
    Pump();
    for (int Step = 1; Step <= 4; ++Step) {
      THeadless::MouseMove(From.X + Step * 3, From.Y + Step * 3);
      Pump();
    }
    if (C.Copy) THeadless::KeyDown(VK_CONTROL);
    THeadless::MouseMove(To.X, To.Y + 1);
    Pump();
    THeadless::MouseMove(To.X, To.Y);
    Pump();
    THeadless::MouseUp();
    Pump();
    if (C.Copy) THeadless::KeyUp(VK_CONTROL);
    Settle();
    EXPECT_EQ(DataRecords(), Want);
  }
}

// A right click on the tree opens the popup at the pointer with its eight links; a Ctrl+left press picks
// up a node's image for the next new node only.
TEST_F(MainWindowBarsTest, ThePopupOpensAtThePointerAndACtrlPressCarriesAnImage) {
  Start();
  const TPoint At = TreeBlankPoint();
  TRect Shown{};
  std::vector<std::string> Captions;
  After(20, [&] {
    TzvBarItemLinks* Links = MainForm->zvBarPopupMenu->ItemLinks();
    if (TCustomzvBarControl* Menu = Links->BarControl()) GetWindowRect(Menu->Handle(), &Shown);
    for (int I = 0; I < Links->ShownCount(); ++I)
      Captions.push_back((Links->ShownItems(I)->BeginGroup() && I > 0 ? "-" : "") + Links->ShownItems(I)->Item()->Caption());
    THeadless::KeyPress(VK_ESCAPE);
  });
  Click(At, VK_RBUTTON);
  EXPECT_EQ(TPoint(Shown.Left, Shown.Top), At);
  EXPECT_EQ(Captions, (std::vector<std::string>{"&Add Item", "Add &Child Item", "&Rename Item", "&Image", "&Delete Item",
                                                "-Move &Up One Level", "&Move Down One Level", "-&Find"}));
  EXPECT_EQ(MainForm->zvBarPopupMenu->ItemLinks()->BarControl(), nullptr) << "Esc closes it";

  Select(5);
  const TRect R = Node(5)->DisplayRect(true);
  const TPoint P = Tree()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  THeadless::Click(P.X, P.Y, VK_LBUTTON, THeadless::Ctrl);
  Settle();
  Command(MainForm->bsAddNode, ToolbarButton);
  Command(MainForm->bsAddNode, ToolbarButton);
  // The first new node carries the image, into its record too; the carry ends with it.
  EXPECT_EQ(Node(31)->ImageIndex(), 2) << "the carried image";
  EXPECT_EQ(Node(32)->ImageIndex(), -1) << "the next one has none";
}

// The window as it starts and with the Edit menu open, written beside the test program for a look.
TEST_F(MainWindowBarsTest, ScreenshotsOfTheWindowWithItsBars) {
  Start();
  TzvBarItemLinks* Links = Toolbar()->ItemLinks();
  EXPECT_EQ(LinkOf(Links, MainForm->cbImage)->ItemRect().Width(), 42);
  EXPECT_GT(LinkOf(Links, MainForm->btnMore)->ItemRect().Width(), 100) << "a caption, no glyph";
  EXPECT_EQ(LinkOf(Links, MainForm->btnFind)->ItemRect().Width(), LinkOf(Links, MainForm->bsAddNode)->ItemRect().Width());
  // The toolbar sits below the menu bar, the tree below the toolbar.
  TRect Menu{}, Tools{}, TreeRect{};
  GetWindowRect(MenuBar()->Control()->Handle(), &Menu);
  GetWindowRect(Toolbar()->Control()->Handle(), &Tools);
  GetWindowRect(Tree()->Handle(), &TreeRect);
  EXPECT_LE(Menu.Bottom, Tools.Top);
  EXPECT_LE(Tools.Bottom, TreeRect.Top);
  EXPECT_TRUE(THeadless::SaveScreenshot(ExeFolder() + "tallowin-main-window.png"));

  ClickTitle(MainForm->bsEdit);
  TzvBarSubMenuControl* Edit = OpenMenu(MainForm->bsEdit);
  ASSERT_NE(Edit, nullptr);
  TRect Shown{};
  GetWindowRect(Edit->Handle(), &Shown);
  EXPECT_GT(Shown.Bottom, TreeRect.Top) << "the menu lies over the tree";
  EXPECT_EQ(Rows(MainForm->bsEdit).size(), 8u) << "seven rows and a separator";
  EXPECT_TRUE(THeadless::SaveScreenshot(ExeFolder() + "tallowin-edit-menu.png"));
}

// The glyphs the form definition carries are the pictures kept among the program's resources.
TEST_F(MainWindowBarsTest, TheItemsCarryTheGlyphsOfTheResources) {
  Start();
  const std::pair<const char*, const char*> Glyphs[] = {
      {"bsAddNode", "ZVDEMO_ADDITEM"},          {"bbAddChild", "ZVDEMO_ADDCHILD"},
      {"bbRenameNode", "ZVDEMO_RENAMEITEM"},    {"bbDeleteNode", "ZVDEMO_DELETEITEM"},
      {"bbFullExpand", "ZVDEMO_FULLEXPAND"},    {"bbFullCollaps", "ZVDEMO_FULLCOLLAPSE"},
      {"btnCustomDrow", "ZVDEMO_CUSTOMDRAW"},   {"btnUp", "ZVDEMO_MOVEUP"},
      {"btnDown", "ZVDEMO_MOVEDOWN"},           {"btnAutoDrag", "ZVDEMO_AUTODRAG"},
      {"btnGrid", "ZVDEMO_GRID"},               {"btnFind", "ZVDEMO_FIND"},
      {"cbImage", "ZVDEMO_IMAGE"},
  };
  for (const auto& [Name, Resource] : Glyphs) {
    SCOPED_TRACE(Name);
    TComponent* Item = MainForm->FindComponent(Name);
    TBitmap* Glyph = nullptr;
    if (auto* B = dynamic_cast<TzvBarButton*>(Item)) Glyph = B->Glyph();
    if (auto* E = dynamic_cast<TzvBarEdit*>(Item)) Glyph = E->Glyph();
    ASSERT_NE(Glyph, nullptr);
    TOwned<TBitmap> Own(New<TBitmap>());
    Own->LoadFromResourceName(nullptr, Resource);
    ASSERT_EQ(Glyph->Width(), 16);
    ASSERT_EQ(Glyph->Height(), 16);
    int Different = 0;
    for (int Y = 0; Y < 16; ++Y)
      for (int X = 0; X < 16; ++X) Different += Glyph->Canvas()->Pixels(X, Y) != Own->Canvas()->Pixels(X, Y);
    EXPECT_EQ(Different, 0);
  }
  for (TComponent* Item : {static_cast<TComponent*>(MainForm->bbExit), static_cast<TComponent*>(MainForm->btnMore),
                           static_cast<TComponent*>(MainForm->bntZVWeb), static_cast<TComponent*>(MainForm->btnDragRoot)})
    EXPECT_TRUE(static_cast<TzvBarButton*>(Item)->Glyph()->Empty()) << Item->Name();
}

// What the screen shows after menus open and close over the tree is what a full repaint shows: no menu
// leaves a trace, and a command's change is painted by the program itself.
TEST_F(MainWindowBarsTest, ClosedMenusLeaveNothingBehindOnTheScreen) {
  Start();
  auto Differences = [] {
    auto Now = THeadless::Screenshot();
    RedrawWindow(MainForm->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    auto Fresh = THeadless::Screenshot();
    int Different = 0;
    for (int Y = 0; Y < Now->Height(); ++Y)
      for (int X = 0; X < Now->Width(); ++X) Different += ((Now->Pixel(X, Y) ^ Fresh->Pixel(X, Y)) & 0xFFFFFF) != 0;
    return Different;
  };
  const std::pair<const char*, std::function<void()>> Steps[] = {
      {"the Edit menu closed by Esc",
       [] {
         ClickTitle(MainForm->bsEdit);
         Key(VK_ESCAPE);
         Key(VK_ESCAPE);
       }},
      {"the View menu closed by a click on the tree", [] {
         ClickTitle(MainForm->sbView);
         Click(TreeBlankPoint());
       }},
      {"the popup closed by Esc", [] {
         After(20, [] { THeadless::KeyPress(VK_ESCAPE); });
         Click(TreeBlankPoint(), VK_RBUTTON);
       }},
      {"Custom Draw from the View menu", [] { Command(MainForm->btnCustomDrow, Menu); }},
      {"Add Child Item from the popup", [] { Command(MainForm->bbAddChild, Popup); }},
      // The combo's entries have no text: the empty text taken from the menu's combo is its first entry,
      // which the toolbar's combo shows as well.
      {"Enter in the Edit menu's image combo with nothing selected", [] {
         Select(0);
         ClickTitle(MainForm->bsEdit);
         Click(Centre(LinkOf(MainForm->bsEdit->ItemLinks(), MainForm->cbImage)));
         Key(VK_RETURN);
       }},
  };
  for (const auto& [Name, Step] : Steps) {
    Step();
    EXPECT_EQ(Differences(), 0) << "pixels a full repaint changes after " << Name;
  }
}

}  // namespace

// Menu mode as on a desktop, with the Find window open beside the main window: a click on a title of
// the main window, then Esc twice, leaves the main window in front with its tree taking the keys; after
// Alt one click on a title opens it; Alt with a click between is not Alt alone.
TEST_F(MainWindowBarsTest, MenuModeLeavesTheFocusWithTheMainWindowAndItsTree) {
  Start();
  Tree()->SetFocus();
  Click(Centre(LinkOf(Toolbar()->ItemLinks(), MainForm->btnFind)));
  ASSERT_TRUE(FindForm->Visible());
  ASSERT_EQ(GetActiveWindow(), FindForm->Handle());

  ClickTitle(MainForm->sbView);
  EXPECT_NE(OpenMenu(MainForm->sbView), nullptr);
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
  EXPECT_EQ(ActiveBarControl(), nullptr);
  EXPECT_EQ(GetActiveWindow(), MainForm->Handle());
  EXPECT_EQ(GetFocus(), Tree()->Handle());
  // On the screen the main window lies over the Find window where they overlap.
  TRect F{}, M{};
  GetWindowRect(FindForm->Handle(), &F);
  GetWindowRect(MainForm->Handle(), &M);
  TRect Both{};
  ASSERT_TRUE(IntersectRect(&Both, &F, &M));
  EXPECT_EQ(GetAncestor(WindowFromPoint({(Both.Left + Both.Right) / 2, (Both.Top + Both.Bottom) / 2}), GA_ROOT),
            MainForm->Handle());

  // After Alt, one click on a title opens its menu.
  Key(VK_MENU);
  ASSERT_TRUE(MainForm->BarManager->IsInMenuMode());
  ClickTitle(MainForm->bsEdit);
  EXPECT_NE(OpenMenu(MainForm->bsEdit), nullptr);
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
  EXPECT_EQ(GetFocus(), Tree()->Handle());

  // Alt held over a click on the tree is no Alt alone: Down then moves in the tree, Enter opens nothing.
  THeadless::KeyDown(VK_MENU);
  Click(TreeBlankPoint());
  THeadless::KeyUp(VK_MENU);
  Settle();
  EXPECT_FALSE(MainForm->BarManager->IsInMenuMode());
  Key(VK_DOWN);
  EXPECT_EQ(OpenMenu(MainForm->bsFile), nullptr);
  EXPECT_EQ(ActiveBarControl(), nullptr);

  // Alt+X still ends the program.
  Key('X', THeadless::Alt);
  EXPECT_TRUE(Application->Terminated());
}

namespace {

// The Yes button of a message box, in screen coordinates.
TPoint YesOf(HWND Box) {
  struct TFind {
    HWND Found = nullptr;
  } Find;
  EnumChildWindows(
      Box,
      [](HWND Wnd, LPARAM Param) -> BOOL {
        char Text[16]{};
        GetWindowText(Wnd, Text, sizeof Text);
        if (std::string(Text) != "&Yes") return TRUE;
        reinterpret_cast<TFind*>(Param)->Found = Wnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&Find));
  TRect R{};
  GetWindowRect(Find.Found, &R);
  return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
}

// While "Delete Selected Item ?" is open, the floating toolbar takes no click and no activation: the
// box keeps the keys, and one node goes for one Yes.
TEST_F(MainWindowBarsTest, AFloatingToolbarTakesNoClickWhileTheDeleteQuestionIsOpen) {
  Start();
  TRect Docked{};
  GetWindowRect(Toolbar()->BarControl()->Handle(), &Docked);
  const TPoint Grip{Docked.Left + 4, (Docked.Top + Docked.Bottom) / 2};
  // Low on the tree, clear of the box in the middle of the screen.
  const TPoint Low = Tree()->ClientToScreen({20, Tree()->ClientHeight() - 40});
  THeadless::MouseMove(Grip.X, Grip.Y);
  THeadless::MouseDown();
  for (TPoint P : {TPoint{Grip.X + 40, Grip.Y + 60}, Low}) {
    THeadless::Delay(1);
    THeadless::MouseMove(P.X, P.Y);
  }
  THeadless::Delay(1);
  THeadless::MouseUp();
  Settle();
  ASSERT_EQ(Toolbar()->DockingStyle(), dsNone);
  const HWND Floating = Toolbar()->BarControl()->Handle();
  Select(9);
  TRecords Left = DataRecords();
  for (int Gone : {9, 10, 11, 12}) Left.erase(Gone);  // Mobile App and its subtree
  ASSERT_EQ(DataRecords().size(), Left.size() + 4);

  std::vector<HWND> Boxes;
  SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
    if (Info.Text == "Delete Selected Item ?") Boxes.push_back(GetActiveWindow());
    return mrNone;  // answered by the keys and clicks below
  });
  const TPoint Delete = Centre(LinkOf(Toolbar()->ItemLinks(), MainForm->bbDeleteNode));
  const DWORD Apart = GetDoubleClickTime() + 100;  // each click one of its own
  bool FloatingEnabled = true, BoxActive = false;
  After(Apart, [&] { THeadless::Click(Delete.X, Delete.Y); });
  After(2 * Apart, [&] {
    FloatingEnabled = IsWindowEnabled(Floating);
    THeadless::ActivateWindow(Floating);  // as a window manager would on a click on its caption
    BoxActive = Boxes.size() == 1 && GetActiveWindow() == Boxes.front();
    THeadless::KeyPress(VK_RETURN);
  });
  After(3 * Apart, [&] {
    if (Boxes.empty() || !IsWindow(Boxes.front())) return;
    const TPoint Yes = YesOf(Boxes.front());
    THeadless::Click(Yes.X, Yes.Y);
  });
  Click(Delete);
  THeadless::RunFor(4 * Apart);
  Settle();

  EXPECT_EQ(Boxes.size(), 1u) << "the click on the toolbar under the box asked again";
  EXPECT_FALSE(FloatingEnabled) << "the floating toolbar took input under the box";
  EXPECT_TRUE(BoxActive) << "the box lost the keys";
  EXPECT_EQ(Node(9), nullptr);
  EXPECT_EQ(DataRecords(), Left);
  EXPECT_TRUE(IsWindowEnabled(Floating)) << "enabled again after the box";
  EXPECT_TRUE(IsWindowEnabled(MainForm->Handle()));
}

// The selected record goes through another table on Data.db while "Delete Selected Item ?" is open:
// Yes then deletes nothing, neither the node that went nor the one selected after it.
TEST_F(MainWindowBarsTest, YesDeletesNothingWhenTheAskedNodeWentMeanwhile) {
  Start();
  Select(9);
  TRecords Left = DataRecords();
  Left.erase(9);
  SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
    if (Info.Text != "Delete Selected Item ?") return mrNone;
    TOwned<TTable> Other(New<TTable>(nullptr));
    Other->SetDatabaseName(ExeFolder());
    Other->SetTableName("Data.db");
    Other->Open();
    if (Other->Locate("Pr_id", 9, {})) Other->Delete();
    return mrYes;
  });
  Click(Centre(LinkOf(Toolbar()->ItemLinks(), MainForm->bbDeleteNode)));
  EXPECT_EQ(Node(9), nullptr);
  EXPECT_EQ(DataRecords(), Left);
}

}  // namespace
