// Popup menus: the menu loop driven by keys and by the mouse, submenus, shortcuts, streaming.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "StdCtrlsFixture.h"
#include "platform/base/Filer.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/native/MenuCtl.h"

namespace {

// Steps run one per timer tick while a menu loop waits: a test's hand inside the modal loop.
std::deque<std::function<void()>>& Steps() {
  static std::deque<std::function<void()>> S;
  return S;
}
void StepTimer(HWND, UINT, UINT_PTR Id, DWORD) {
  if (!Steps().empty()) {
    auto Step = std::move(Steps().front());
    Steps().pop_front();
    Step();
  }
  if (Steps().empty()) KillTimer(nullptr, Id);
}

// Clicks the centre of item Index of the innermost open menu.
void ClickMenuItem(int Index) {
  TRect R;
  ASSERT_TRUE(GetMenuItemRect(GetOpenMenuWindow(), nullptr, UINT(Index), &R));
  THeadless::Click((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
}
void HoverMenuItem(int Index) {
  TRect R;
  ASSERT_TRUE(GetMenuItemRect(GetOpenMenuWindow(), nullptr, UINT(Index), &R));
  THeadless::MouseMove((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
}

class Menus : public StdCtrlsTest {
 protected:
  void SetUp() override {
    StdCtrlsTest::SetUp();
    Steps().clear();
    Menu = New<TPopupMenu>(Form);
    Open = Item(Menu->Items(), "&Open");
    Save = Item(Menu->Items(), "&Save");
    Save->SetEnabled(false);
    Item(Menu->Items(), "-");
    More = Item(Menu->Items(), "&More");
    Alpha = Item(More, "&Alpha");
    Beta = Item(More, "&Beta");
    Hidden = Item(Menu->Items(), "Hidden");
    Hidden->SetVisible(false);
    Exit = Item(Menu->Items(), "E&xit");
    ShowForm();
  }
  void TearDown() override {
    Steps().clear();
    StdCtrlsTest::TearDown();
  }
  TMenuItem* Item(TMenuItem* Parent, const char* Caption) {
    auto* I = New<TMenuItem>(Form);
    I->SetCaption(Caption);
    I->OnClick = [this](TObject* Sender) { Clicked.push_back(static_cast<TMenuItem*>(Sender)->Caption()); };
    Parent->Add(I);
    return I;
  }
  void InLoop(std::vector<std::function<void()>> S) {
    for (auto& F : S) Steps().push_back(std::move(F));
    SetTimer(nullptr, 0, 20, &StepTimer);
  }
  void PopupAt(int X = 200, int Y = 150) {
    Menu->Popup(X, Y);
    Pump();
  }

  TPopupMenu* Menu = nullptr;
  TMenuItem *Open = nullptr, *Save = nullptr, *More = nullptr, *Alpha = nullptr, *Beta = nullptr,
            *Hidden = nullptr, *Exit = nullptr;
  std::vector<std::string> Clicked;
};

struct TMenuKeyCase {
  const char* Name;
  std::vector<UINT> Keys;  // then Enter
  const char* Typed;        // typed after the keys instead of Enter, when set
  std::vector<std::string> Expected;
};

TEST_F(Menus, ChosenByKeys) {
  const TMenuKeyCase Cases[] = {
      {"first item", {VK_DOWN}, nullptr, {"&Open"}},
      {"wraps upwards", {VK_UP}, nullptr, {"E&xit"}},
      {"disabled item does nothing", {VK_DOWN, VK_DOWN, VK_RETURN, VK_ESCAPE}, nullptr, {}},
      {"over the separator into a submenu", {VK_DOWN, VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN}, nullptr, {"&Beta"}},
      {"Enter opens a submenu", {VK_UP, VK_UP, VK_RETURN}, nullptr, {"&Alpha"}},
      {"Left closes the submenu", {VK_UP, VK_UP, VK_RIGHT, VK_LEFT, VK_UP, VK_UP}, nullptr, {"&Open"}},
      {"Esc closes the submenu first", {VK_UP, VK_UP, VK_RIGHT, VK_ESCAPE, VK_DOWN}, nullptr, {"E&xit"}},
      {"Esc cancels", {VK_DOWN, VK_ESCAPE}, nullptr, {}},
      {"mnemonic", {}, "x", {"E&xit"}},
      {"mnemonic in a submenu", {}, "mb", {"&Beta"}},
  };
  for (const auto& C : Cases) {
    Clicked.clear();
    for (UINT K : C.Keys) THeadless::KeyPress(K);
    if (C.Typed)
      THeadless::TypeText(C.Typed);
    else if (C.Keys.empty() || C.Keys.back() != VK_ESCAPE)
      THeadless::KeyPress(VK_RETURN);
    PopupAt();
    EXPECT_EQ(Clicked, C.Expected) << C.Name;
    EXPECT_EQ(GetOpenMenuWindow(), nullptr) << C.Name;
    EXPECT_FALSE(THeadless::InputPending()) << C.Name;
  }
}

TEST_F(Menus, ChosenByMouse) {
  InLoop({[] { ClickMenuItem(0); }});
  PopupAt();
  EXPECT_EQ(Clicked, (std::vector<std::string>{"&Open"}));

  // Hover opens the submenu; a click there chooses.
  Clicked.clear();
  InLoop({[] { HoverMenuItem(3); }, [] { ClickMenuItem(1); }});
  PopupAt();
  EXPECT_EQ(Clicked, (std::vector<std::string>{"&Beta"}));

  // A click on a disabled item or a separator keeps the menu; a click outside closes it.
  Clicked.clear();
  const TPoint Outside = At(Form, 5, 5);
  InLoop({[] { ClickMenuItem(1); }, [] { ClickMenuItem(2); },
          [&] {
            EXPECT_NE(GetOpenMenuWindow(), nullptr);
            THeadless::Click(Outside.X, Outside.Y);
          }});
  PopupAt();
  EXPECT_TRUE(Clicked.empty());
  EXPECT_EQ(GetOpenMenuWindow(), nullptr);
}

TEST_F(Menus, PlacementAndLook) {
  TRect Shown{};
  Exit->SetChecked(true);
  Open->SetDefault(true);
  Open->SetShortCut(ShortCut('O', {ssCtrl}));
  InLoop({[&] {
    GetWindowRect(GetOpenMenuWindow(), &Shown);
    THeadless::KeyPress(VK_ESCAPE);
  }});
  PopupAt(300, 200);
  EXPECT_EQ(Shown.Left, 300);
  EXPECT_EQ(Shown.Top, 200);
  // Near the screen's corner the menu opens to the left and upwards.
  InLoop({[&] {
    GetWindowRect(GetOpenMenuWindow(), &Shown);
    THeadless::KeyPress(VK_ESCAPE);
  }});
  PopupAt(1020, 760);
  EXPECT_EQ(Shown.Right, 1020);
  EXPECT_EQ(Shown.Bottom, 760);
  // Right alignment puts the corner on the right.
  Menu->SetAlignment(paRight);
  InLoop({[&] {
    GetWindowRect(GetOpenMenuWindow(), &Shown);
    THeadless::KeyPress(VK_ESCAPE);
  }});
  PopupAt(500, 200);
  EXPECT_EQ(Shown.Right, 500);
}

TEST_F(Menus, RightClickShowsTheControlsPopupMenu) {
  auto* E = Add<TEdit>(10, 10, 150, 21);
  E->SetPopupMenu(Menu);
  int Popups = 0;
  Menu->OnPopup = [&](TObject*) { ++Popups; };
  Pump();
  auto RightClickThen = [&](const std::function<void()>& Keys) {
    THeadless::Delay(GetDoubleClickTime() + 1);
    TPoint P = At(E, 10, 5);
    THeadless::Click(P.X, P.Y, VK_RBUTTON);
    Keys();
    Pump();
  };
  RightClickThen([] {
    THeadless::KeyPress(VK_DOWN);
    THeadless::KeyPress(VK_RETURN);
  });
  EXPECT_EQ(Popups, 1);
  EXPECT_EQ(Menu->PopupComponent(), E);
  EXPECT_EQ(Clicked, (std::vector<std::string>{"&Open"}));
  // Without a popup menu the edit's own menu comes: Select All by its mnemonic.
  E->SetPopupMenu(nullptr);
  E->SetText("abc");
  E->SetSelStart(0);
  RightClickThen([] { THeadless::TypeText("a"); });
  EXPECT_EQ(E->SelLength(), 3);
  EXPECT_EQ(Popups, 1);
}

TEST_F(Menus, ShortCuts) {
  Open->SetShortCut(ShortCut('O', {ssCtrl}));
  Save->SetShortCut(ShortCut('S', {ssCtrl}));
  Alpha->SetShortCut(ShortCut(VK_F2, {}));
  EXPECT_EQ(Menu->FindItemByShortCut(ShortCut(VK_F2, {})), Alpha);
  EXPECT_EQ(Menu->FindItemByShortCut(0), nullptr);
  THeadless::KeyDown(VK_CONTROL);
  Pump();
  TMessage M{WM_KEYDOWN, 'O', 0, 0};
  EXPECT_TRUE(Menu->IsShortCut(M));
  TMessage Disabled{WM_KEYDOWN, 'S', 0, 0};
  EXPECT_FALSE(Menu->IsShortCut(Disabled));
  THeadless::KeyUp(VK_CONTROL);
  Pump();
  TMessage F2{WM_KEYDOWN, VK_F2, 0, 0};
  EXPECT_TRUE(Menu->IsShortCut(F2));
  EXPECT_EQ(Clicked, (std::vector<std::string>{"&Open", "&Alpha"}));
  EXPECT_EQ(StripHotkey("E&xit && &more"), "Exit & more");
  // Keys reach the popup menu of the focused control.
  auto* E = Add<TEdit>(10, 10, 150, 21);
  E->SetPopupMenu(Menu);
  E->SetFocus();
  Key('O', THeadless::Ctrl);
  Key(VK_F2);
  EXPECT_EQ(Clicked, (std::vector<std::string>{"&Open", "&Alpha", "&Open", "&Alpha"}));
}

TEST_F(Menus, ItemsStreamAsNestedObjects) {
  Menu->SetName("Popup1");
  Open->SetName("OpenItem");
  Save->SetName("SaveItem");
  Menu->Items()->Items(2)->SetName("Line1");
  More->SetName("MoreItem");
  Alpha->SetName("AlphaItem");
  Beta->SetName("BetaItem");
  Hidden->SetName("HiddenItem");
  Exit->SetName("ExitItem");
  Save->SetShortCut(ShortCut('S', {ssCtrl}));
  Form->SetName("MenuForm");
  for (TMenuItem* I : {Open, Save, More, Alpha, Beta, Hidden, Exit}) I->OnClick = nullptr;
  const std::string Text = WriteComponent(Form);
  const auto Popup = Text.find("object Popup1: TPopupMenu");
  const auto AlphaAt = Text.find("object AlphaItem: TMenuItem");
  ASSERT_NE(Popup, std::string::npos) << Text;
  ASSERT_NE(AlphaAt, std::string::npos) << Text;
  EXPECT_LT(Text.find("object MoreItem: TMenuItem"), AlphaAt);
  EXPECT_NE(Text.find("ShortCut = 16467"), std::string::npos) << Text;

  auto* Copy = New<TForm>(nullptr, 0);
  ReadComponent(Text, Copy);
  auto* Read = dynamic_cast<TPopupMenu*>(Copy->FindComponent("Popup1"));
  ASSERT_NE(Read, nullptr);
  ASSERT_EQ(Read->Items()->Count(), 6);
  EXPECT_EQ(Read->Items()->Items(3)->Count(), 2);
  EXPECT_EQ(Read->Items()->Items(3)->Items(1)->Caption(), "&Beta");
  EXPECT_FALSE(Read->Items()->Items(1)->Enabled());
  EXPECT_FALSE(Read->Items()->Items(4)->Visible());
  EXPECT_TRUE(Read->Items()->Items(2)->IsLine());
  Copy->Free();
}

TEST_F(Menus, FreeingItemsKeepsTheTreeSound) {
  More->Free();  // takes Alpha and Beta with it
  EXPECT_EQ(Menu->Items()->Count(), 5);
  auto* Orphan = New<TMenuItem>(Form);
  Menu->Items()->Insert(0, Orphan);
  EXPECT_THROW(Exit->Add(Orphan), EMenuError);
  EXPECT_EQ(Orphan->MenuIndex(), 0);
  Orphan->SetMenuIndex(3);
  EXPECT_EQ(Menu->Items()->IndexOf(Orphan), 3);
  Menu->Free();  // frees the items too
  Menu = nullptr;
}

}  // namespace
