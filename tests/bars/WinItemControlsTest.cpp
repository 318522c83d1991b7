// Edit and combo items in menus: editing in the child edit window, how editing ends, the item's events,
// browsing a closed combo and opening its list from the keyboard and the mouse.

#include <string>

#include "WinItemFixture.h"
#include "platform/vcl/native/EditCtl.h"

namespace {

// How editing ends.
enum class TEnd { Esc, Enter, Tab, FocusLoss };

struct TEndCase {
  TEnd End;
  bool AlwaysSaveText;
  bool Stored;
  bool UseCounted;
  bool MenuClosed;
};

const char* EndName(TEnd E) {
  switch (E) {
    case TEnd::Esc: return "Esc";
    case TEnd::Enter: return "Enter";
    case TEnd::Tab: return "Tab";
    case TEnd::FocusLoss: return "focus loss";
  }
  return "";
}

}  // namespace

TEST_F(WinItemTest, APressOnTheEditAreaShowsTheFocusedEditOverItWithTheWholeTextSelected) {
  TzvBarItemLinks* L = Popup->ItemLinks();
  AddButton(L, "Open");
  AddEdit(L, "&Find", "needle");
  Open(L, 100, 100);
  TzvBarItemLink* Link = L->Items(1);
  TzvBarWinControl* C = ControlOf(Link);
  ASSERT_NE(C, nullptr);
  ASSERT_NE(C->EditWindow(), nullptr);
  EXPECT_FALSE(IsWindowVisible(C->EditWindow()));
  HWND Before = GetFocus();

  ClickAt(EditPoint(Link));
  ASSERT_TRUE(C->Focused());
  EXPECT_TRUE(IsWindowVisible(C->EditWindow()));
  EXPECT_EQ(GetFocus(), C->EditWindow());
  EXPECT_EQ(C->PrevFocus(), Before);
  EXPECT_EQ(EditText(Link), "needle");
  // The edit lies exactly over the edit area, right of the caption.
  TRect W{};
  GetWindowRect(C->EditWindow(), &W);
  TRect Area = C->EditArea();
  TPoint Origin = Link->Links()->BarControl()->ClientToScreen(TPoint{Area.Left, Area.Top});
  EXPECT_EQ(W.Left, Origin.X);
  EXPECT_EQ(W.Top, Origin.Y);
  EXPECT_EQ(W.Width(), Area.Width());
  EXPECT_GT(Area.Left, Link->ItemRect().Left + 6);
  // The text is selected whole: typing replaces it.
  Type("hay");
  EXPECT_EQ(EditText(Link), "hay");
}

TEST_F(WinItemTest, EditingEndsByKeyOrFocusLossAsTheTextSavingSettingSays) {
  const TEndCase Cases[] = {
      {TEnd::Esc, false, false, false, false},      {TEnd::Esc, true, false, false, false},
      {TEnd::Enter, false, true, true, true},       {TEnd::Enter, true, true, true, true},
      {TEnd::Tab, false, true, false, false},       {TEnd::Tab, true, true, false, false},
      {TEnd::FocusLoss, false, false, false, true}, {TEnd::FocusLoss, true, true, false, true},
  };
  for (const TEndCase& T : Cases) {
    SCOPED_TRACE(std::string(EndName(T.End)) + (T.AlwaysSaveText ? " saving" : " not saving"));
    Manager->SetAlwaysSaveText(T.AlwaysSaveText);
    TzvBarItemLinks* L = Popup->ItemLinks();
    L->Clear();
    TzvBarEdit* Edit = AddEdit(L, "&Find", "old");
    AddEdit(L, "&Replace", "with");
    TzvBarSubMenuControl* Menu = Open(L, 100, 100);
    TBarControlRef MenuRef = BarControlRef(Menu);
    TzvBarItemLink* Link = L->Items(0);
    ClickAt(EditPoint(Link));
    ASSERT_TRUE(ControlOf(Link)->Focused());
    Type("new");
    Log.clear();
    int Uses = Link->UseCount();

    switch (T.End) {
      case TEnd::Esc: Press(VK_ESCAPE); break;
      case TEnd::Enter: Press(VK_RETURN); break;
      case TEnd::Tab: Press(VK_TAB); break;
      case TEnd::FocusLoss: ClickAt(Form->ClientToScreen(TPoint{300, 250})); break;
    }

    EXPECT_EQ(Edit->Text(), T.Stored ? "new" : "old");
    EXPECT_EQ(Link->UseCount(), Uses + (T.UseCounted ? 1 : 0));
    EXPECT_EQ(!IsBarControlAlive(MenuRef), T.MenuClosed);
    if (IsBarControlAlive(MenuRef)) {
      EXPECT_FALSE(ControlOf(Link)->Focused());
      if (T.End == TEnd::Esc) {
        EXPECT_EQ(Menu->SelectedControl(), Link->Control()) << "Esc leaves the edit hot";
      }
      // Tab moves the editing on to the next edit.
      if (T.End == TEnd::Tab) {
        EXPECT_TRUE(ControlOf(L->Items(1))->Focused());
      }
      Menu->CloseAll();
      THeadless::ProcessMessages();
    }
    // No stray character made the edit beep.
    for (const std::string& Sound : THeadless::Sounds()) EXPECT_NE(Sound.rfind("Beep", 0), 0u) << Sound;
    THeadless::ClearSounds();
  }
}

TEST_F(WinItemTest, ALongTypedTextIsStoredWhole) {
  TzvBarItemLinks* L = Popup->ItemLinks();
  TzvBarEdit* Edit = AddEdit(L, "&Find", "");
  Open(L, 100, 100);
  ClickAt(EditPoint(L->Items(0)));
  const std::string Long(300, 'x');
  SendMessage(ControlOf(L->Items(0))->EditWindow(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Long.c_str()));
  Press(VK_RETURN);
  EXPECT_EQ(Edit->Text(), Long);
}

TEST_F(WinItemTest, AMaxLengthBelowTheTextShowsItWholeAndBindsOnlyTyping) {
  TzvBarItemLinks* L = Popup->ItemLinks();
  TzvBarEdit* Edit = AddEdit(L, "&Find", "abcdefgh");
  Edit->SetMaxLength(5);
  Open(L, 100, 100);
  TzvBarItemLink* Link = L->Items(0);
  ClickAt(EditPoint(Link));
  EXPECT_EQ(EditText(Link), "abcdefgh");
  // Typing replaces the selection and stops at the limit.
  Type("1234567");
  EXPECT_EQ(EditText(Link), "12345");
}

TEST_F(WinItemTest, KeyEventsSeeTheKeysAndMayDropThem) {
  TzvBarItemLinks* L = Popup->ItemLinks();
  TzvBarEdit* Edit = AddEdit(L, "&Find", "");
  std::vector<std::string> Keys;
  Edit->OnKeyPress = [&](TObject*, char32_t& Key) {
    Keys.push_back(std::string(1, char(Key)));
    if (Key == 'x') Key = 0;
  };
  Edit->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) {
    if (Key == VK_HOME) Key = 0;
  };
  Open(L, 100, 100);
  TzvBarItemLink* Link = L->Items(0);
  ClickAt(EditPoint(Link));
  Log.clear();
  Type("axb");
  EXPECT_EQ(EditText(Link), "ab");
  EXPECT_EQ(Keys, (std::vector<std::string>{"a", "x", "b"}));
  // Home dropped: the caret stays at the end, so the next letter appends.
  Press(VK_HOME);
  Type("c");
  EXPECT_EQ(EditText(Link), "abc");
  // Typing changes the live text only: the item's text and OnChange wait for Enter.
  EXPECT_EQ(Log, (std::vector<std::string>{"curchange", "curchange", "curchange"}));
  EXPECT_EQ(Edit->CurText(), "abc");
  EXPECT_EQ(Edit->Text(), "");
}
