// Keys over a form with a main menu bar and toolbars, as a user types them while a form edit has the
// focus: Alt and F10 into menu mode, walking and opening the titles, access letters, and shortcuts
// searched over the main menu's submenus and the toolbars in bar order.

#include <string>
#include <utility>
#include <vector>

#include "ToolbarFixture.h"
#include "platform/vcl/StdCtrls.h"

namespace {

// The main menu bar has four titles, each with its own submenu, and it is followed by the bars
// Standard and Later. The focused edit logs every non-modifier key that reaches it, so a case can
// tell which keys got past the bars.
class KeyboardTest : public ToolbarTest {
 protected:
  void SetUp() override {
    ToolbarTest::SetUp();
    Edit = New<TEdit>(Form);
    Edit->SetParent(Client);
    Edit->SetBounds(10, 10, 100, 21);
    Edit->OnKeyDown = [this](TObject*, WORD& Key, TShiftState) {
      // Alt, Ctrl and Shift are left out of the log, so Alt+letter cases expect only the letter or
      // nothing.
      if (Key != VK_MENU && Key != VK_CONTROL && Key != VK_SHIFT) EditKeys.push_back(Key);
    };
    Menu = Manager->Bars()->Add();
    Menu->SetCaption("Main Menu");
    // Tools and Table share the access letter T.
    for (const char* Caption : {"&File", "&Edit", "&Tools", "&Table"}) {
      auto* Sub = New<TzvBarSubItem>(Form);
      Sub->SetCategory(0);
      Sub->SetCaption(Caption);
      Menu->ItemLinks()->Add()->SetItem(Sub);
      Titles.push_back(Sub);
    }
    // Ctrl+O lives only inside the File submenu, not on any bar.
    Add(Titles[0]->ItemLinks(), "Open", TShortCut(scCtrl | 'O'));
    Add(Titles[0]->ItemLinks(), "Close", 0);
    Add(Titles[1]->ItemLinks(), "Cut", 0);
    Add(Titles[1]->ItemLinks(), "Copy", 0);
    Add(Titles[2]->ItemLinks(), "Options", 0);
    Add(Titles[3]->ItemLinks(), "Insert", 0);
    Menu->SetIsMainMenu(true);
    Menu->SetDockingStyle(dsTop);
    Menu->SetVisible(true);
    TzvBar* Standard = NewEmptyBar("Standard");
    // A disabled button with Ctrl+S comes before the enabled one on the same bar.
    Add(Standard->ItemLinks(), "SaveDisabled", TShortCut(scCtrl | 'S'))->SetEnabled(false);
    Add(Standard->ItemLinks(), "Save", TShortCut(scCtrl | 'S'));
    // Alt+F is both this shortcut and the access letter of &File.
    Add(Standard->ItemLinks(), "Find", TShortCut(scAlt | 'F'));
    // Ctrl+P exists only on a bar added after Standard.
    Add(NewEmptyBar("Later")->ItemLinks(), "Print", TShortCut(scCtrl | 'P'));
    // Pending messages are handled before and after focusing the edit, so every test starts with
    // the edit holding the focus.
    THeadless::ProcessMessages();
    Edit->SetFocus();
    THeadless::ProcessMessages();
  }

  TzvBar* NewEmptyBar(const std::string& Caption) {
    TzvBar* Bar = Manager->Bars()->Add();
    Bar->SetCaption(Caption);
    Bar->SetDockingStyle(dsTop);
    Bar->SetVisible(true);
    return Bar;
  }
  TzvBarButton* Add(TzvBarItemLinks* Links, const std::string& Caption, TShortCut Key) {
    TzvBarButton* B = NewButton(Manager, Caption);
    B->SetShortCut(Key);
    // Each click appends the caption and ";" to Fired, so the order of clicks can be read off the
    // string.
    B->OnClick = [this, Caption](TObject*) { Fired += Caption + ";"; };
    Links->Add()->SetItem(B);
    return B;
  }
  // The title selected on the main menu bar, and the title whose menu is open with its first entry
  // selected ("" for none).
  std::string Selected() const {
    // Returns "" when the menu bar has no control or nothing is selected on it.
    TzvBarControl* C = Menu->BarControl();
    if (!C || !C->SelectedControl() || !C->SelectedControl()->Item()) return "";
    return C->SelectedControl()->Item()->Caption();
  }
  std::string Opened() const {
    // A title's menu counts as open when its link collection's bar control is a submenu control.
    // Only the first open title is reported.
    for (TzvBarSubItem* T : Titles) {
      auto* Open = dynamic_cast<TzvBarSubMenuControl*>(T->ItemLinks()->BarControl());
      if (!Open) continue;
      bool First = Open->SelectedControl() && Open->SelectedControl()->ItemLink() == T->ItemLinks()->Items(0);
      return T->Caption() + (First ? "" : " (no entry selected)");
    }
    return "";
  }
  void Reset() {
    // Presses Escape at most four times, stopping early once no bar control is active and menu
    // mode is off, so a stuck state cannot loop forever. Then the focus goes back to the edit and
    // both logs are cleared.
    for (int I = 0; I < 4 && (ActiveBarControl() || Manager->IsInMenuMode()); ++I) {
      THeadless::KeyPress(VK_ESCAPE);
      THeadless::ProcessMessages();
    }
    Edit->SetFocus();
    THeadless::ProcessMessages();
    Fired.clear();
    EditKeys.clear();
  }

  TEdit* Edit = nullptr;
  TzvBar* Menu = nullptr;
  std::vector<TzvBarSubItem*> Titles;
  std::string Fired;
  std::vector<WORD> EditKeys;
};

}  // namespace

TEST_F(KeyboardTest, KeySequencesAndWhatTheyDo) {
  using TKeys = std::vector<std::pair<UINT, UINT>>;  // virtual key, modifiers
  constexpr UINT Alt = THeadless::Alt, Ctrl = THeadless::Ctrl;
  struct Case {
    const char* Name;
    TKeys Keys;
    bool UseF10;
    bool MenuMode;
    const char* Selected;  // title selected on the main menu bar
    const char* Opened;    // title whose menu is open with its first entry selected
    const char* Fired;     // clicks, in order
    std::vector<WORD> EditSaw;
  };
  // In the F10 rows the edit still logs F10 even when menu mode starts, because menu mode begins
  // only on the key's release. Ctrl+F10, or F10 without UseF10ForMenu, never enters it.
  const Case Cases[] = {
      {"Alt alone enters menu mode on the first title", {{VK_MENU, 0}}, true, true, "&File", "", "", {}},
      {"Right moves to the next title", {{VK_MENU, 0}, {VK_RIGHT, 0}}, true, true, "&Edit", "", "", {}},
      {"Left from the first wraps to the last", {{VK_MENU, 0}, {VK_LEFT, 0}}, true, true, "&Table", "", "", {}},
      {"Down opens the title", {{VK_MENU, 0}, {VK_DOWN, 0}}, true, true, "&File", "&File", "", {}},
      {"Enter opens the title", {{VK_MENU, 0}, {VK_RIGHT, 0}, {VK_RETURN, 0}}, true, true, "&Edit", "&Edit", "", {}},
      {"Esc closes the menu, a second Esc leaves menu mode",
       {{VK_MENU, 0}, {VK_DOWN, 0}, {VK_ESCAPE, 0}, {VK_ESCAPE, 0}}, true, false, "", "", "", {}},
      {"F10 enters menu mode on its release", {{VK_F10, 0}}, true, true, "&File", "", "", {VK_F10}},
      {"F10 without UseF10ForMenu does not", {{VK_F10, 0}}, false, false, "", "", "", {VK_F10}},
      {"Ctrl+F10 does not", {{VK_F10, Ctrl}}, true, false, "", "", "", {VK_F10}},
      {"Alt+letter of one title opens it", {{'E', Alt}}, true, true, "&Edit", "&Edit", "", {}},
      {"Esc twice after Alt+letter gives the focus back", {{'E', Alt}, {VK_ESCAPE, 0}, {VK_ESCAPE, 0}}, true, false, "",
       "", "", {}},
      {"Alt+letter of two titles selects the first", {{'T', Alt}}, true, true, "&Tools", "", "", {}},
      {"Alt+letter of none reaches the edit", {{'Q', Alt}}, true, false, "", "", "", {'Q'}},
      {"a disabled first match is passed over", {{'S', Ctrl}}, true, false, "", "", "Save;", {}},
      {"a shortcut only in a submenu fires", {{'O', Ctrl}}, true, false, "", "", "Open;", {}},
      {"a shortcut on a later bar fires", {{'P', Ctrl}}, true, false, "", "", "Print;", {}},
      {"a shortcut wins over an access letter", {{'F', Alt}}, true, false, "", "", "Find;", {}},
      {"a key of no shortcut reaches the edit", {{'K', Ctrl}}, true, false, "", "", "", {'K'}},
  };
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Name);
    // UseF10ForMenu is set before Reset, so the leftover state is cleared under the new setting.
    Manager->SetUseF10ForMenu(K.UseF10);
    Reset();
    for (auto [Key, Modifiers] : K.Keys) {
      THeadless::KeyPress(Key, Modifiers);
      THeadless::ProcessMessages();
    }
    EXPECT_EQ(Manager->IsInMenuMode(), K.MenuMode);
    EXPECT_EQ(Selected(), K.Selected);
    EXPECT_EQ(Opened(), K.Opened);
    EXPECT_EQ(Fired, K.Fired);
    EXPECT_EQ(EditKeys, K.EditSaw);
    // A case that ends outside menu mode must also leave no bar control active and the focus back
    // in the edit.
    if (!K.MenuMode) {
      EXPECT_EQ(ActiveBarControl(), nullptr);
      EXPECT_EQ(GetFocus(), Edit->Handle());
    }
  }
}

// Each case does something between pressing and releasing Alt. Only the case with nothing in
// between may enter menu mode on the release.
TEST_F(KeyboardTest, AltCountsAsAloneOnlyWhenNothingCameBetweenItsPressAndRelease) {
  auto* Second = New<TEdit>(Form);
  Second->SetParent(Client);
  Second->SetBounds(10, 40, 100, 21);
  THeadless::ProcessMessages();
  const TPoint OnClient = Client->ClientToScreen({300, 200});
  struct Case {
    const char* Name;
    std::function<void()> Between;
    bool MenuMode;
  };
  const Case Cases[] = {
      {"nothing", [] {}, true},
      {"a left click", [&] { THeadless::Click(OnClient.X, OnClient.Y); }, false},
      {"a click, then Alt held on until it repeats",
       [&] {
         THeadless::Click(OnClient.X, OnClient.Y);
         THeadless::ProcessMessages();
         // RunFor keeps Alt held long enough for the key to repeat after the click.
         THeadless::RunFor(1000);
       },
       false},
      {"a right button press and release",
       [&] {
         THeadless::MouseMove(OnClient.X, OnClient.Y);
         THeadless::MouseDown(VK_RBUTTON);
         THeadless::MouseUp(VK_RBUTTON);
       },
       false},
      {"the focus moving to another control", [&] { Second->SetFocus(); }, false},
      {"another program taking the input (cancel mode)",
       [&] { SendMessage(GetActiveWindow(), WM_CANCELMODE, 0, 0); }, false},
      {"Shift pressed and released", [] { THeadless::KeyPress(VK_SHIFT); }, false},
      {"a key while another window holds the mouse",
       [&] {
         // The second edit holds the mouse capture while Shift is typed, and the capture is
         // released before Alt comes up.
         SetCapture(Second->Handle());
         THeadless::KeyPress(VK_SHIFT);
         THeadless::ProcessMessages();
         ReleaseCapture();
       },
       false},
  };
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Name);
    Reset();
    THeadless::KeyDown(VK_MENU);
    THeadless::ProcessMessages();
    K.Between();
    THeadless::ProcessMessages();
    THeadless::KeyUp(VK_MENU);
    THeadless::ProcessMessages();
    EXPECT_EQ(Manager->IsInMenuMode(), K.MenuMode);
    EXPECT_EQ(Selected(), K.MenuMode ? "&File" : "");
    // Down next opens a menu only when Alt entered menu mode.
    THeadless::KeyPress(VK_DOWN);
    THeadless::ProcessMessages();
    EXPECT_EQ(Opened(), K.MenuMode ? "&File" : "");
  }
  Reset();
}

TEST_F(KeyboardTest, AfterAltOneClickOnATitleOpensItsMenu) {
  TzvBarControl* Bar = Menu->BarControl();
  for (int Title : {0, 2}) {
    SCOPED_TRACE(Titles[Title]->Caption());
    Reset();
    THeadless::KeyPress(VK_MENU);
    THeadless::ProcessMessages();
    ASSERT_TRUE(Manager->IsInMenuMode());
    // The click lands at the centre of the title's item rectangle, converted from the bar's client
    // coordinates to the screen.
    const TRect R = Menu->ItemLinks()->Items(Title)->Control()->ItemRect();
    const TPoint P = Bar->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    THeadless::Click(P.X, P.Y);
    THeadless::ProcessMessages();
    auto* Open = dynamic_cast<TzvBarSubMenuControl*>(Titles[Title]->ItemLinks()->BarControl());
    ASSERT_NE(Open, nullptr);
    // The menu is on the screen just below its title.
    const TPoint Below = Bar->ClientToScreen({R.Left + 8, R.Bottom + 6});
    // A point 8 pixels right of the title's left edge and 6 below its bottom must belong to the
    // open menu's window.
    EXPECT_EQ(GetAncestor(WindowFromPoint(Below), GA_ROOT), Open->Handle());
  }
  Reset();
}

// The Find form is active and in front when the click goes to the main form's menu bar.
TEST_F(KeyboardTest, LeavingMenuModeGivesTheFocusBackInsideTheMenusForm) {
  // A second form of the program, in front, overlapping the main one and typing into its own edit.
  TForm* Find = NewForm();
  Find->SetBounds(300, 250, 300, 200);
  auto* FindEdit = New<TEdit>(Find);
  FindEdit->SetParent(Find);
  FindEdit->SetBounds(10, 10, 100, 21);
  Find->Show();
  THeadless::ProcessMessages();
  FindEdit->SetFocus();
  THeadless::ProcessMessages();
  ASSERT_EQ(GetActiveWindow(), Find->Handle());
  // A click on a title of the main form's menu bar, then Esc twice.
  TzvBarControl* Bar = Menu->BarControl();
  const TRect R = Menu->ItemLinks()->Items(1)->Control()->ItemRect();
  const TPoint P = Bar->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  THeadless::Click(P.X, P.Y);
  THeadless::ProcessMessages();
  // A title opened by the mouse shows its menu with no entry selected, unlike Down or Enter from
  // the keyboard.
  EXPECT_EQ(Opened(), "&Edit (no entry selected)");
  THeadless::KeyPress(VK_ESCAPE);
  THeadless::KeyPress(VK_ESCAPE);
  THeadless::ProcessMessages();
  EXPECT_FALSE(Manager->IsInMenuMode());
  // The main form stays in front and its edit takes the typing.
  EXPECT_EQ(GetActiveWindow(), Form->Handle());
  EXPECT_EQ(GetFocus(), Edit->Handle());
  const TPoint Overlap = Find->ClientToScreen({20, 100});
  // A point inside the Find form's client area now hits the main form, so the main form is in
  // front of it.
  EXPECT_EQ(GetAncestor(WindowFromPoint(Overlap), GA_ROOT), Form->Handle());
  THeadless::TypeText("ab");
  THeadless::ProcessMessages();
  EXPECT_EQ(Edit->Text(), "ab");
  // The typed text reaches only the main form's edit.
  EXPECT_EQ(FindEdit->Text(), "");
}
