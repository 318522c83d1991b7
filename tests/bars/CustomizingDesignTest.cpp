// The customizing window of a designed form: categories and commands edited through the "... modify"
// menus, keys and drags, the all-commands page, and what the form designer hears.

#include <map>

#include "BarFixture.h"
#include "platform/vcl/ShortCuts.h"
#include "platform/win/Headless.h"
#include "bars/zvBarCustForm.h"
#include "bars/zvBarItemEd.h"
#include "bars/zvBarNameEd.h"
#include "bars/zvBarPopupMenuEd.h"
#include "platform/vcl/ComCtrlsPages.h"

namespace {

// Records what the form designer is told: each Modified call bumps a counter, each selected
// instance is appended in order, and each event-editing request is kept as a component and
// event-name pair. The fixture zeroes Modifications and Selected after setup, so a case sees only
// what its own actions caused.
struct TRecordingDesigner : TFormDesigner {
  int Modifications = 0;
  std::vector<TPersistent*> Selected;
  std::vector<std::pair<TComponent*, std::string>> Events;
  void Modified() override { ++Modifications; }
  void SelectComponent(TPersistent* Instance) override { Selected.push_back(Instance); }
  void EditEvent(TComponent* Instance, const std::string& EventName) override {
    Events.emplace_back(Instance, EventName);
  }
};

// Runs F Ms milliseconds of virtual time from now, inside whatever loop runs then.
std::map<UINT_PTR, std::function<void()>>& Pending() {
  // A function-local static, so it outlives each test; SetUp clears it so a callback left over
  // from an earlier test cannot fire in the next one.
  static std::map<UINT_PTR, std::function<void()>> Map;
  return Map;
}
// The timer is killed first so it fires once. The callback is moved out and its entry erased
// before the call, so a callback that schedules another After can insert into the map without the
// running entry being in the way. An id with no entry is ignored.
void PendingTimer(HWND, UINT, UINT_PTR Id, DWORD) {
  KillTimer(nullptr, Id);
  auto It = Pending().find(Id);
  if (It == Pending().end()) return;
  auto F = std::move(It->second);
  Pending().erase(It);
  F();
}
// With a null window, SetTimer ignores the id argument and returns a new one, which keys the
// callback. The callback runs from whichever message loop dispatches the timer, including a menu's
// or a modal dialog's loop.
void After(DWORD Ms, std::function<void()> F) { Pending()[SetTimer(nullptr, 0, Ms, &PendingTimer)] = std::move(F); }

class CustomizingDesignTest : public BarTest {
 public:  // the cases' actions reach the fixture through a reference
  // Builds a shown, designing form wired to the recording designer, with categories File, Edit,
  // View and three buttons in each. For C = 1 and I = 2 the button has caption "Edit2", name
  // "EditButton2" and category 1, giving nine items in all. Customizing is then started, and the
  // commands page is shown.
  void SetUp() override {
    BarTest::SetUp();
    Pending().clear();
    Form = NewForm();
    Form->SetDesigning(true);
    Form->SetBounds(20, 20, 400, 300);
    Form->Show();
    Form->SetDesigner(&Designer);
    Manager = NewManager(Form);
    // Replaces whatever categories the manager starts with, so indices 0 to 2 are exactly File,
    // Edit, View.
    Manager->Categories()->Clear();
    for (const char* Name : {"File", "Edit", "View"}) Manager->Categories()->Add(Name);
    for (int C = 0; C < 3; ++C)
      for (int I = 0; I < 3; ++I) {
        TzvBarButton* B = NewButton(Manager, Manager->Categories()->Strings(C) + std::to_string(I));
        B->SetName(Manager->Categories()->Strings(C) + "Button" + std::to_string(I));
        B->SetCategory(C);
      }
    Manager->SetCustomizing(true);
    THeadless::ProcessMessages();
    ASSERT_NE(CustomizingForm, nullptr);
    Window = CustomizingForm;
    ShowPage("TabSheet2");
    // Building the items and opening the window may already notify the designer; the counters
    // start from zero for the test body.
    Designer.Modifications = 0;
    Designer.Selected.clear();
  }
  void TearDown() override {
    // Also drops an OnModalBegin handler that Choose installed but no dialog consumed, so it
    // cannot run in a later test.
    Manager->SetCustomizing(false);
    Application->OnModalBegin = nullptr;
    BarTest::TearDown();
  }
  // Processing messages lets the page lay out and paint before item rectangles or pixels are read.
  void ShowPage(const char* Sheet) {
    Window->Part<TPageControl>("PageControl")->SetActivePage(Window->Part<TTabSheet>(Sheet));
    THeadless::ProcessMessages();
  }
  TListBox* CategoryRows() const { return Window->Part<TListBox>("LCategories"); }
  // Reads the manager's own list, so cases can check the model and the list box rows separately.
  std::vector<std::string> Categories() const {
    std::vector<std::string> R;
    for (int I = 0; I < Manager->Categories()->Count(); ++I) R.push_back(Manager->Categories()->Strings(I));
    return R;
  }
  std::vector<std::string> CommandRows() const {
    std::vector<std::string> R;
    for (int I = 0; I < Window->CommandsList()->Items()->Count(); ++I)
      R.push_back(Window->CommandsList()->RowItem(I)->Caption());
    return R;
  }
  // Centre of the client area in screen coordinates; a client rect of 0,0,101,21 gives (50,10)
  // before conversion, since the division truncates.
  static TPoint Middle(TControl* C) {
    TRect R = C->ClientRect();
    return C->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  static TPoint RowMiddle(TListBox* L, int Row) {
    TRect R = L->ItemRect(Row);
    return L->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  static void ClickAt(TPoint P, UINT Button = VK_LBUTTON) {
    THeadless::Click(P.X, P.Y, Button);
    THeadless::ProcessMessages();
  }
  // Chooses the Index-th entry (separators not counted) of the menu a press on the button opens.
  void Choose(TCheckableButton* Button, int Index, std::function<void()> InDialog = {}) {
    After(20, [Index, InDialog] {
      for (int I = 0; I <= Index; ++I) THeadless::KeyPress(VK_DOWN);
      if (InDialog)
        Application->OnModalBegin = [InDialog](TObject*) {
          // Run is copied out first because the captured InDialog is destroyed along with the
          // handler on the next line.
          auto Run = InDialog;
          Application->OnModalBegin = nullptr;  // frees this handler: only locals from here on
          After(10, Run);
        };
      THeadless::KeyPress(VK_RETURN);
    });
    ClickAt(Middle(Button));
    THeadless::RunFor(100);
  }
  // Each move and the release are 1 ms apart. The final RunFor lets drop handling and repainting
  // finish before the caller checks.
  static void Drag(TPoint From, std::vector<TPoint> Moves) {
    THeadless::MouseMove(From.X, From.Y);
    THeadless::MouseDown();
    for (TPoint P : Moves) {
      THeadless::Delay(1);
      THeadless::MouseMove(P.X, P.Y);
    }
    THeadless::Delay(1);
    THeadless::MouseUp();
    THeadless::RunFor(100);
  }
  static void TypeName(const char* Name) {
    // Ctrl+A selects the proposed text, so the typed name replaces it instead of being appended.
    THeadless::KeyPress('A', THeadless::Ctrl);
    THeadless::TypeText(Name);
    THeadless::KeyPress(VK_RETURN);
  }

  TForm* Form = nullptr;
  TzvBarManager* Manager = nullptr;
  // Reassigned whenever customizing restarts, because each start creates a new window.
  TzvBarCustomizingForm* Window = nullptr;
  TRecordingDesigner Designer;
};

TEST_F(CustomizingDesignTest, CategoryOperationsReachTheManagerAndTheDesigner) {
  // Positions of the entries in the categories button's menu, passed to Choose as the index.
  enum : int { Add, Insert, Rename, Visible, Delete };
  struct TCase {
    const char* Name;
    std::function<void(CustomizingDesignTest&)> Act;
    std::vector<std::string> Expected;
    int Row;  // the selected row after it
  };
  const TCase Cases[] = {
      {"deleted with its items",
       [](auto& T) {
         // Edit's three buttons go with it, leaving nine minus three, six items. Items are not
         // rebuilt between cases, so only this first case checks item counts.
         T.Choose(T.Window->CategoriesButton(), Delete);
         EXPECT_EQ(T.Manager->ItemCount(), 6);
         EXPECT_EQ(T.Form->FindComponent("EditButton0"), nullptr);
       },
       {"File", "View"}, 1},
      {"added",
       [](auto& T) { T.Choose(T.Window->CategoriesButton(), Add, [] { TypeName("Tools"); }); },
       {"File", "Edit", "View", "Tools"}, 3},
      {"inserted before the selected row",
       [](auto& T) { T.Choose(T.Window->CategoriesButton(), Insert, [] { TypeName("First"); }); },
       {"File", "First", "Edit", "View"}, 1},
      {"renamed", [](auto& T) { T.Choose(T.Window->CategoriesButton(), Rename, [] { TypeName("Files"); }); },
       {"Files", "Edit", "View"}, 0},
      {"inserted by the Insert key",
       [](auto&) {
         // No menu is involved, so the one-shot dialog handler is installed here directly; it
         // clears itself before scheduling the typing.
         Application->OnModalBegin = [](TObject*) {
           Application->OnModalBegin = nullptr;
           After(10, [] { TypeName("Keyed"); });
         };
         THeadless::KeyPress(VK_INSERT);
         THeadless::RunFor(100);
       },
       {"File", "Keyed", "Edit", "View"}, 1},
      {"deleted by the Delete key",
       [](auto&) {
         THeadless::KeyPress(VK_DELETE);
         THeadless::ProcessMessages();
       },
       {"File", "View"}, 1},
      {"dragged below the last row",
       [](auto& T) {
         // The first 6-pixel step starts the drag; dropping on View's row places Edit after it and
         // selects it at row 2.
         TPoint From = RowMiddle(T.CategoryRows(), 1), To = RowMiddle(T.CategoryRows(), 2);
         Drag(From, {{From.X, From.Y + 6}, To});
       },
       {"File", "View", "Edit"}, 2},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case starts from File, Edit, View in a fresh window, with Edit (File to rename) selected.
    Manager->SetCustomizing(false);
    // Only the category names are reset between cases; items removed by an earlier case stay
    // removed.
    Manager->Categories()->Clear();
    for (const char* Name : {"File", "Edit", "View"}) Manager->Categories()->Add(Name);
    Manager->SetCustomizing(true);
    Window = CustomizingForm;
    ShowPage("TabSheet2");
    // Only the rename case starts on File (row 0); every other case starts on Edit (row 1).
    ClickAt(RowMiddle(CategoryRows(), std::string(C.Name) == "renamed" ? 0 : 1));
    // The 600 ms pass, so the next press in the window is not joined to this click as a double
    // click.
    THeadless::RunFor(600);
    // Zeroed after the selecting click so that only the case's action can meet the check below.
    Designer.Modifications = 0;
    C.Act(*this);
    EXPECT_EQ(Categories(), C.Expected);
    EXPECT_EQ(CategoryRows()->Items()->Count(), int(C.Expected.size()));
    EXPECT_EQ(CategoryRows()->ItemIndex(), C.Row);
    // At least one, since a single action may notify the designer more than once.
    EXPECT_GE(Designer.Modifications, 1);
  }
}

TEST_F(CustomizingDesignTest, VisibleTogglesTheCategoryAndTheMenuShowsItsState) {
  // The entry shows the state the category had when the menu opened.
  ClickAt(RowMiddle(CategoryRows(), 2));
  // Index 3 is the Visible entry, and row 2 (View) is the category it toggles.
  Choose(Window->CategoriesButton(), 3);
  EXPECT_TRUE(Window->Part<TMenuItem>("CategoriesVisible")->Checked());
  EXPECT_FALSE(Manager->IsCategoryVisible(2));
  Choose(Window->CategoriesButton(), 3);
  EXPECT_FALSE(Window->Part<TMenuItem>("CategoriesVisible")->Checked());
  EXPECT_TRUE(Manager->IsCategoryVisible(2));
  // Two toggles, each expected to notify at least once.
  EXPECT_GE(Designer.Modifications, 2);
  // Design mode lists every category, visible or not.
  EXPECT_EQ(CategoryRows()->Items()->Count(), 3);
}

TEST_F(CustomizingDesignTest, CommandsMoveDeleteClearAndTellTheDesigner) {
  // Positions of the entries in the commands button's menu.
  enum : int { AddEntry, DeleteEntry, ClearEntry, MoveUp, MoveDown };
  ClickAt(RowMiddle(CategoryRows(), 0));
  TCommandsListBox* List = Window->CommandsList();
  ASSERT_EQ(CommandRows(), (std::vector<std::string>{"File0", "File1", "File2"}));
  // A click selects the command in the designer; Ctrl+Down and Ctrl+Up move it.
  ClickAt(RowMiddle(List, 0));
  ASSERT_FALSE(Designer.Selected.empty());
  EXPECT_EQ(Designer.Selected.back(), List->RowItem(0));
  // File0 moves from row 0 to 1 and then to 2, and the selection follows it. Ctrl+Up then brings
  // it back to row 1, and MoveUp brings it to row 0: four moves, hence at least four
  // notifications.
  THeadless::KeyPress(VK_DOWN, THeadless::Ctrl);
  THeadless::KeyPress(VK_DOWN, THeadless::Ctrl);
  THeadless::ProcessMessages();
  EXPECT_EQ(CommandRows(), (std::vector<std::string>{"File1", "File2", "File0"}));
  EXPECT_EQ(List->ItemIndex(), 2);
  THeadless::KeyPress(VK_UP, THeadless::Ctrl);
  THeadless::ProcessMessages();
  EXPECT_EQ(CommandRows(), (std::vector<std::string>{"File1", "File0", "File2"}));
  Choose(Window->CommandsButton(), MoveUp);
  EXPECT_EQ(CommandRows(), (std::vector<std::string>{"File0", "File1", "File2"}));
  EXPECT_GE(Designer.Modifications, 4);
  // Delete frees the selected command; Clear frees the rest of the category.
  Choose(Window->CommandsButton(), DeleteEntry);
  EXPECT_EQ(CommandRows(), (std::vector<std::string>{"File1", "File2"}));
  EXPECT_EQ(Form->FindComponent("FileButton0"), nullptr);
  Choose(Window->CommandsButton(), ClearEntry);
  EXPECT_TRUE(CommandRows().empty());
  EXPECT_EQ(Manager->ItemCount(), 6);
  EXPECT_GE(Designer.Modifications, 6);
}

TEST_F(CustomizingDesignTest, ADoubleClickAsksTheDesignerForTheOnClickHandler) {
  ClickAt(RowMiddle(CategoryRows(), 1));
  THeadless::RunFor(600);
  // The third row of the Edit category is EditButton2.
  TPoint P = RowMiddle(Window->CommandsList(), 2);
  THeadless::DoubleClick(P.X, P.Y);
  THeadless::RunFor(50);
  ASSERT_EQ(Designer.Events.size(), 1u);
  EXPECT_EQ(Designer.Events[0].first, Form->FindComponent("EditButton2"));
  EXPECT_EQ(Designer.Events[0].second, "OnClick");
}

// Row 2 selects View, and the editor is expected to preselect it.
TEST_F(CustomizingDesignTest, TheAddItemEditorProposesAFreeNameAndMakesTheItem) {
  ClickAt(RowMiddle(CategoryRows(), 2));
  struct TCase {
    const char* Taken;  // an item named so before the dialog, or none
    const char* Proposed;
  };
  // The cases run in order: the first makes zvBarButton1, and the second adds a button named
  // ZVBARBUTTON2. The free name proposed next is zvBarButton3, so a taken name counts regardless
  // of letter case.
  for (const TCase& C : {TCase{nullptr, "zvBarButton1"}, TCase{"ZVBARBUTTON2", "zvBarButton3"}}) {
    SCOPED_TRACE(C.Proposed);
    if (C.Taken) NewButton(Manager, "Taken")->SetName(C.Taken);
    std::string Proposed;
    // Entry 0 opens the add-item editor. Proposed is filled inside Choose's RunFor, before it is
    // read below.
    Choose(Window->CommandsButton(), 0, [&Proposed] {
      auto* Editor = dynamic_cast<TzvBarItemAddEditor*>(Screen->ActiveForm());
      ASSERT_NE(Editor, nullptr);
      EXPECT_EQ(Editor->Caption(), "Add New VarnekBars Item");
      EXPECT_EQ(Editor->CategoryBox()->ItemIndex(), 2);
      EXPECT_EQ(Editor->CaptionEdit()->Text(), "New Item");
      // The button class is among the offered ones.
      int Row = Editor->ClassBox()->Items()->IndexOf("TzvBarButton");
      ASSERT_GE(Row, 0);
      Editor->ClassBox()->SetItemIndex(Row);
      // OnChange, when set, is run by hand after the index is set from code, and the proposed name
      // is read only afterwards.
      if (Editor->ClassBox()->OnChange) Editor->ClassBox()->OnChange(Editor->ClassBox());
      Proposed = Editor->NameEdit()->Text();
      THeadless::KeyPress(VK_RETURN);
    });
    EXPECT_EQ(Proposed, C.Proposed);
    auto* Made = dynamic_cast<TzvBarButton*>(Form->FindComponent(C.Proposed));
    ASSERT_NE(Made, nullptr);
    EXPECT_EQ(Made->Category(), 2);
    EXPECT_EQ(Made->Caption(), "New Item");
    // The new item ends up as the selected row of the commands list.
    EXPECT_EQ(Window->CommandsList()->RowItem(Window->CommandsList()->ItemIndex()), Made);
  }
}

TEST_F(CustomizingDesignTest, TheAllCommandsPageListsEveryItemInThreeColumns) {
  auto* Sub = New<TzvBarSubItem>(Form);
  Sub->SetName("SubMenu");
  Sub->SetCaption("&Sub");
  auto* Open = static_cast<TzvBarButton*>(Form->FindComponent("FileButton0"));
  Open->SetShortCut(TextToShortCut("Ctrl+O"));
  // Refreshed by hand after adding the sub item and the shortcut, so the page lists them: nine
  // buttons plus the sub item make ten rows.
  Window->RefreshAllCommands();
  EXPECT_TRUE(Window->Part<TTabSheet>("TabSheet4")->TabVisible());
  ShowPage("TabSheet4");
  auto* List = Window->Part<TListBox>("LAllCommands");
  EXPECT_EQ(List->Items()->Count(), 10);
  // Only items with a shortcut property: the sub item goes.
  ClickAt(Middle(Window->Part<TCheckBox>("CBShowCommandsWithShortCut")));
  EXPECT_EQ(List->Items()->Count(), 9);
  // A row passes its item to the designer and shows name, caption and shortcut.
  int Row = List->Items()->IndexOfObject(Open);
  ClickAt(RowMiddle(List, Row));
  ASSERT_FALSE(Designer.Selected.empty());
  EXPECT_EQ(Designer.Selected.back(), Open);
  // The shortcut's column: the row with one shows more ink than its neighbour without.
  auto Shot = THeadless::Screenshot();
  // Counts the row's pixels that differ from the colour at its top right corner. That colour is
  // sampled per row, so a selected row's highlight is treated as background too.
  auto Ink = [&](int AtRow) {
    TRect R = List->ItemRect(AtRow);
    TPoint B = List->ClientToScreen({R.Right - 2, R.Top + 1});
    const COLORREF Background = Shot->Pixel(B.X, B.Y);
    int N = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) {
        TPoint P = List->ClientToScreen({X, Y});
        N += Shot->Pixel(P.X, P.Y) != Background;
      }
    return N;
  };
  int Other = List->Items()->IndexOfObject(Form->FindComponent("FileButton1"));
  // FileButton1 has no shortcut; a margin of 20 pixels stands in for the shortcut text.
  EXPECT_GT(Ink(Row), Ink(Other) + 20);
}

TEST_F(CustomizingDesignTest, TheSubMenuEditorShowsTheLinksAndFollowsItsCaptionBar) {
  auto* Sub = New<TzvBarSubItem>(Form);
  Sub->SetName("SubMenu");
  Sub->SetCaption("Sub");
  Sub->SetCategory(0);
  for (const char* Name : {"FileButton0", "FileButton1"})
    Sub->ItemLinks()->Add()->SetItem(static_cast<TzvBarItem*>(Form->FindComponent(Name)));
  // Refreshed so the new sub item appears among the File commands.
  Window->RefreshCommands();
  ClickAt(RowMiddle(CategoryRows(), 0));
  ClickAt(RowMiddle(Window->CommandsList(), Window->CommandsList()->Items()->IndexOfObject(Sub)));
  // Entry 5, after the five listed in the other test, opens the submenu editor for the selected
  // sub item.
  Choose(Window->CommandsButton(), 5);
  ASSERT_NE(SubMenuEditor, nullptr);
  EXPECT_EQ(SubMenuEditor->Caption(), "VarnekBars SubMenu Editor");
  TzvBarSubMenuControl* Menu = SubMenuEditor->Menu();
  ASSERT_NE(Menu, nullptr);
  EXPECT_EQ(Menu->ItemLinks(), Sub->ItemLinks());
  // True when the menu's top-left corner sits on the editor's bottom-left corner.
  auto Under = [](TzvBarSubMenuEditor* E, TzvBarSubMenuControl* M) {
    TRect ER{}, MR{};
    GetWindowRect(E->Handle(), &ER);
    GetWindowRect(M->Handle(), &MR);
    return MR.Left == ER.Left && MR.Top == ER.Bottom;
  };
  EXPECT_TRUE(Under(SubMenuEditor, Menu));
  // Dragged by its caption, the menu comes along.
  TRect ER{};
  GetWindowRect(SubMenuEditor->Handle(), &ER);
  // A point 30 pixels in and 6 down, on the caption bar. After the total move of 80, 40, the left
  // edge should be Grip.X + 80 - 30; an editor at 100 lands at 180.
  TPoint Grip{ER.Left + 30, ER.Top + 6};
  Drag(Grip, {{Grip.X + 20, Grip.Y + 10}, {Grip.X + 80, Grip.Y + 40}});
  GetWindowRect(SubMenuEditor->Handle(), &ER);
  EXPECT_EQ(ER.Left, Grip.X + 80 - 30);
  // Fetched again rather than reusing Menu, since the editor is asked for its menu after the move.
  ASSERT_NE(SubMenuEditor->Menu(), nullptr);
  EXPECT_TRUE(Under(SubMenuEditor, SubMenuEditor->Menu()));
  // The editor and the customizing window go away with the form and come back with it, the editor
  // without taking the activation.
  const HWND Editor = SubMenuEditor->Handle(), Customizing = CustomizingForm->Handle();
  Form->Hide();
  THeadless::RunFor(20);
  EXPECT_FALSE(IsWindowVisible(Editor));
  EXPECT_FALSE(IsWindowVisible(Customizing));
  Form->Show();
  THeadless::RunFor(20);
  EXPECT_TRUE(IsWindowVisible(Editor));
  EXPECT_TRUE(IsWindowVisible(Customizing));
  EXPECT_NE(GetActiveWindow(), Editor);
  // Closing customizing mode closes the editor.
  Manager->SetCustomizing(false);
  // The global editor pointer is expected to be cleared once the editor closes.
  EXPECT_EQ(SubMenuEditor, nullptr);
}

}  // namespace

namespace {

TEST_F(CustomizingDesignTest, ACommandDraggedOntoACategoryGoesIntoIt) {
  ClickAt(RowMiddle(CategoryRows(), 0));
  THeadless::RunFor(600);
  TzvBarItem* Item = Window->CommandsList()->RowItem(1);
  ASSERT_EQ(Item, Form->FindComponent("FileButton1"));
  TPoint From = RowMiddle(Window->CommandsList(), 1), To = RowMiddle(CategoryRows(), 2);
  // Sampled 30 ms after scheduling, which falls inside the 60 ms wait over View's row, while the
  // drag is still in progress.
  TCursor Seen = crDefault;
  After(30, [&Seen] { Seen = Screen->Cursor(); });
  THeadless::MouseMove(From.X, From.Y);
  THeadless::MouseDown();
  THeadless::Delay(1);
  // A 10-pixel sideways step first, so the press becomes a drag before the pointer reaches the
  // category list.
  THeadless::MouseMove(From.X - 10, From.Y);
  THeadless::Delay(1);
  THeadless::MouseMove(To.X, To.Y);
  THeadless::Delay(60);
  THeadless::MouseUp();
  THeadless::RunFor(150);
  EXPECT_EQ(Seen, crzvBarDrag);
  EXPECT_EQ(Item->Category(), 2);
  EXPECT_EQ(CategoryRows()->ItemIndex(), 2);
  // After the drop, View is selected, and its list shows the moved File1 first, followed by View's
  // own three commands.
  EXPECT_EQ(CommandRows(), (std::vector<std::string>{"File1", "View0", "View1", "View2"}));
  EXPECT_GE(Designer.Modifications, 1);
  // No window is left holding the mouse capture once the drag ends.
  EXPECT_EQ(GetCapture(), nullptr);
}

}  // namespace
