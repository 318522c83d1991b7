// Edit and combo items on a docked toolbar: editing from the form's focus and back, the focus leaving for
// the form, a shortcut typed inside the edit, and a combo's list placed above a toolbar near the screen's
// bottom.

#include <functional>
#include <string>
#include <utility>

#include "WinItemFixture.h"
#include "platform/gdi/Objects.h"
#include "platform/vcl/StdCtrls.h"

namespace {

class ToolbarEditTest : public WinItemTest {
 protected:
  void SetUp() override {
    WinItemTest::SetUp();
    FormEdit = New<TEdit>(Form);
    FormEdit->SetParent(Form);
    FormEdit->SetBounds(10, 150, 150, 21);
    Bar = Manager->Bars()->Add();
    Bar->SetCaption("Tools");
    Exit = AddButton(Bar->ItemLinks(), "E&xit");
    Exit->SetShortCut(TShortCut(scAlt | 'X'));
    Edit = AddEdit(Bar->ItemLinks(), "&Find", "old");
    Combo = AddCombo(Bar->ItemLinks(), "&Size", {"Small", "Medium", "Large"});
    Bar->SetDockingStyle(dsTop);
    Bar->SetVisible(true);
    THeadless::ProcessMessages();
    FormEdit->SetFocus();
    THeadless::ProcessMessages();
  }
  TzvBarItemLink* EditLink() const { return Bar->ItemLinks()->Items(1); }
  TzvBarItemLink* ComboLink() const { return Bar->ItemLinks()->Items(2); }

  TEdit* FormEdit = nullptr;
  TzvBar* Bar = nullptr;
  TzvBarButton* Exit = nullptr;
  TzvBarEdit* Edit = nullptr;
  TzvBarCombo* Combo = nullptr;
};

}  // namespace

TEST_F(ToolbarEditTest, EnterStoresTheTextAndGivesTheFocusBack) {
  ASSERT_NE(Bar->Control(), nullptr);
  ASSERT_NE(ControlOf(EditLink()), nullptr);
  ClickAt(EditPoint(EditLink()));
  ASSERT_TRUE(ControlOf(EditLink())->Focused());
  EXPECT_EQ(ControlOf(EditLink())->PrevFocus(), FormEdit->Handle());
  Type("new");
  Press(VK_RETURN);
  EXPECT_EQ(Edit->Text(), "new");
  EXPECT_FALSE(ControlOf(EditLink())->Focused());
  EXPECT_EQ(GetFocus(), FormEdit->Handle());
  EXPECT_EQ(FormEdit->Text(), "") << "no character of the edit reached the form";
}

TEST_F(ToolbarEditTest, AClickOnTheFormStoresTheTextWhenSavingAlwaysAndLeavesTheFocusThere) {
  for (bool Saving : {false, true}) {
    SCOPED_TRACE(Saving);
    Manager->SetAlwaysSaveText(Saving);
    Edit->SetText("old");
    ClickAt(EditPoint(EditLink()));
    Type("new");
    ClickAt(FormEdit->ClientToScreen(TPoint{5, 5}));
    EXPECT_FALSE(ControlOf(EditLink())->Focused());
    EXPECT_EQ(Edit->Text(), Saving ? "new" : "old");
    EXPECT_EQ(GetFocus(), FormEdit->Handle());
    EXPECT_FALSE(IsWindowVisible(ControlOf(EditLink())->EditWindow()));
  }
}

TEST_F(ToolbarEditTest, AnAltShortcutTypedInTheEditFiresOnceAndNeverReachesTheEdit) {
  int Fired = 0;
  Exit->OnClick = [&](TObject*) { ++Fired; };
  ClickAt(EditPoint(EditLink()));
  Type("ab");
  Press('X', THeadless::Alt);
  EXPECT_EQ(Fired, 1);
  EXPECT_EQ(EditText(EditLink()), "ab");
  EXPECT_EQ(Edit->Text(), "old");
}

TEST_F(ToolbarEditTest, AComboListOpensAboveAToolbarNearTheScreensBottom) {
  TRect Work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &Work, 0);
  TzvBarItemLink* Link = ComboLink();
  // The form moved down until the combo's bottom is 10 pixels above the work area's.
  int Bottom = Bar->Control()->ClientToScreen(TPoint{0, Link->ItemRect().Bottom}).Y;
  Form->SetBounds(100, Form->Top() + Work.Bottom - 10 - Bottom, 400, 110);
  THeadless::ProcessMessages();
  ClickAt(ButtonPoint(Link));
  auto* C = dynamic_cast<TCustomzvBarComboControl*>(Link->Control());
  ASSERT_NE(C, nullptr);
  ASSERT_TRUE(C->DroppedDown());
  TRect List{};
  GetWindowRect(Combo->ListBox()->Handle(), &List);
  TRect Row = Link->ItemRect();
  TPoint Top = Bar->Control()->ClientToScreen(TPoint{Row.Left, Row.Top});
  EXPECT_EQ(List.Bottom, Top.Y);
  EXPECT_EQ(List.Left, Top.X);
  // Below the control when there is room: the same list after the form moves up.
  Press(VK_F4);
  Form->SetBounds(100, 100, 400, 110);
  THeadless::ProcessMessages();
  ClickAt(ButtonPoint(Link));
  GetWindowRect(Combo->ListBox()->Handle(), &List);
  TPoint Below = Bar->Control()->ClientToScreen(TPoint{Row.Left, Row.Bottom});
  EXPECT_EQ(List.Top, Below.Y);
}

TEST_F(ToolbarEditTest, ALiveMoveTakesTheEditWindowsAwayAndBringsThemBackWithTheText) {
  TzvBarControl* C = Bar->Control();
  ASSERT_NE(ControlOf(EditLink()), nullptr);
  HWND Old = ControlOf(EditLink())->EditWindow();
  ASSERT_NE(Old, nullptr);
  C->SetLiveMoving(true);
  THeadless::ProcessMessages();
  EXPECT_FALSE(IsWindow(Old));
  for (TzvBarItemLink* Link : {EditLink(), ComboLink()}) {
    ASSERT_NE(ControlOf(Link), nullptr);
    EXPECT_EQ(ControlOf(Link)->EditWindow(), nullptr);
  }
  C->SetLiveMoving(false);
  THeadless::ProcessMessages();
  ASSERT_NE(ControlOf(EditLink()), nullptr);
  HWND New = ControlOf(EditLink())->EditWindow();
  ASSERT_NE(New, nullptr);
  EXPECT_EQ(GetParent(New), C->Handle());
  EXPECT_EQ(EditText(EditLink()), "old");
  // Editing works in the new window.
  ClickAt(EditPoint(EditLink()));
  Type("new");
  Press(VK_RETURN);
  EXPECT_EQ(Edit->Text(), "new");
}

// Painting a combo's value changes the bar canvas's font and brush inside the state the bar saved around
// the item: dropping the list and closing it again, on the toolbar and in a menu, leaves no drawing
// object behind, however often it is done.
TEST_F(ToolbarEditTest, DroppingAComboAgainAndAgainLeavesNoDrawingObjectsBehind) {
  AddLink(Popup->ItemLinks(), Combo);
  auto ToolbarRound = [&] {
    ClickAt(ButtonPoint(ComboLink()));
    Press(VK_F4);
    Press(VK_ESCAPE);
    ASSERT_EQ(ActiveBarControl(), nullptr);
  };
  auto MenuRound = [&] {
    TzvBarSubMenuControl* Menu = Open(Popup->ItemLinks(), 300, 20);
    ASSERT_NE(Menu, nullptr);
    ClickAt(ButtonPoint(Popup->ItemLinks()->Items(0)));
    Press(VK_F4);
    Menu->CloseAll();
    THeadless::ProcessMessages();
    ASSERT_EQ(ActiveBarControl(), nullptr);
  };
  const std::pair<const char*, std::function<void()>> Roads[] = {{"toolbar", ToolbarRound}, {"menu", MenuRound}};
  for (const auto& [Name, Round] : Roads) {
    SCOPED_TRACE(Name);
    Round();  // the first round makes what every later one shares
    const int Objects = GdiObjectCount();
    for (int I = 0; I < 5; ++I) Round();
    EXPECT_EQ(GdiObjectCount(), Objects);
  }
}
