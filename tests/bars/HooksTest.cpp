// The managers' thread hooks around open menus: keys to the chain, clicks that close it or keep it,
// peeks that change nothing, installation by the first manager and removal by the last, and the owner
// form's messages handed to its manager.

#include "PopupFixture.h"

namespace {

constexpr UINT WM_TEST = WM_APP + 9;

// Opens the popup menu without its loop, so the test runs the queue itself.
class HookTest : public PopupMenuTest {
 protected:
  TzvBarSubMenuControl* OpenMenu() {
    Popup->SetNoModalLoop(true);
    Popup->Popup(300, 200);
    THeadless::ProcessMessages();
    return MenuOf(Popup);
  }
};

TEST_F(HookTest, KeysGoToTheOpenMenuAndTheClosingKeyIsSwallowedUntilReleased) {
  Edit->SetFocus();
  THeadless::ProcessMessages();
  Edit->Seen.clear();
  TzvBarSubMenuControl* Menu = OpenMenu();
  ASSERT_NE(Menu, nullptr);
  THeadless::KeyPress(VK_DOWN);
  THeadless::ProcessMessages();
  ASSERT_NE(Menu->SelectedControl(), nullptr);
  EXPECT_EQ(Menu->SelectedControl()->ItemLink()->Item(), Cut);
  // Esc held down: it closes the menu, then neither its repeats nor its release reach the edit.
  THeadless::KeyDown(VK_ESCAPE);
  THeadless::ProcessMessages();
  EXPECT_EQ(MenuOf(Popup), nullptr);
  THeadless::RunFor(1000);
  EXPECT_TRUE(WaitKeyUp);
  THeadless::KeyUp(VK_ESCAPE);
  THeadless::ProcessMessages();
  EXPECT_FALSE(WaitKeyUp);
  EXPECT_EQ(Edit->Count(WM_KEYDOWN), 0);
  EXPECT_EQ(Edit->Count(WM_KEYUP), 0);
  // The next key is the edit's again.
  THeadless::KeyPress(VK_ESCAPE);
  THeadless::ProcessMessages();
  EXPECT_EQ(Edit->Count(WM_KEYDOWN, VK_ESCAPE), 1);
  EXPECT_EQ(Edit->Count(WM_KEYUP, VK_ESCAPE), 1);
}

TEST_F(HookTest, ClicksOutsideTheChainCloseItOrAreSwallowed) {
  auto* Topmost = NewForm();
  Topmost->SetFormStyle(fsStayOnTop);
  Topmost->SetBounds(700, 100, 200, 150);
  Topmost->Show();
  THeadless::ProcessMessages();
  int FormPresses = 0, FormRightReleases = 0, TopmostPresses = 0;
  Form->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++FormPresses; };
  Form->OnMouseUp = [&](TObject*, TMouseButton B, TShiftState, int, int) {
    if (B == mbRight) ++FormRightReleases;
  };
  Topmost->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++TopmostPresses; };
  ASSERT_NE(OpenMenu(), nullptr);
  const TPoint OnForm = Form->ClientToScreen(TPoint{20, 250});

  // A right release with no press, away from the menu: swallowed, the menu stays.
  THeadless::MouseMove(OnForm.X, OnForm.Y);
  THeadless::MouseUp(VK_RBUTTON);
  THeadless::ProcessMessages();
  EXPECT_EQ(FormRightReleases, 0);
  EXPECT_NE(MenuOf(Popup), nullptr);

  // A press on a topmost window keeps the chain.
  TPoint OnTopmost = Topmost->ClientToScreen(TPoint{50, 50});
  THeadless::Click(OnTopmost.X, OnTopmost.Y);
  THeadless::ProcessMessages();
  EXPECT_EQ(TopmostPresses, 1);
  EXPECT_NE(MenuOf(Popup), nullptr);
  EXPECT_NE(ActiveBarControl(), nullptr);

  // A left press on the form's client area closes the chain and still reaches the form.
  THeadless::Click(OnForm.X, OnForm.Y);
  THeadless::ProcessMessages();
  EXPECT_EQ(MenuOf(Popup), nullptr);
  EXPECT_EQ(ActiveBarControl(), nullptr);
  EXPECT_EQ(FormPresses, 1);
}

TEST_F(HookTest, APeekChangesNothingAndLeavesTheMessageQueued) {
  struct Case {
    const char* Name;
    std::function<void(TPoint OnForm)> Input;
    UINT Message;
  } Cases[] = {
      {"key", [](TPoint) { THeadless::KeyDown(VK_ESCAPE); }, WM_KEYDOWN},
      {"press", [](TPoint P) {
         THeadless::MouseMove(P.X, P.Y);
         THeadless::MouseDown();
       }, WM_LBUTTONDOWN},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    ASSERT_NE(OpenMenu(), nullptr);
    C.Input(Form->ClientToScreen(TPoint{20, 250}));
    MSG Msg;
    for (int Peek = 0; Peek < 2; ++Peek) {
      ASSERT_TRUE(PeekMessage(&Msg, nullptr, C.Message, C.Message, PM_NOREMOVE));
      EXPECT_EQ(Msg.message, C.Message);
      EXPECT_NE(MenuOf(Popup), nullptr);
      EXPECT_FALSE(WaitKeyUp);
    }
    // Taken for real, the same message closes the menu.
    THeadless::ProcessMessages();
    EXPECT_EQ(MenuOf(Popup), nullptr);
    THeadless::KeyUp(VK_ESCAPE);
    THeadless::MouseUp();
    THeadless::ProcessMessages();
  }
}

TEST_F(HookTest, HooksComeWithTheFirstManagerAndGoWithTheLast) {
  EXPECT_TRUE(BarHooksInstalled());
  TForm* Second = NewForm();
  TzvBarManager* SecondManager = NewManager(Second);
  // A refused manager changes nothing.
  EXPECT_THROW(NewManager(Form), Exception);
  EXPECT_TRUE(BarHooksInstalled());
  // Installed once: one Down moves the selection one row.
  TzvBarSubMenuControl* Menu = OpenMenu();
  ASSERT_NE(Menu, nullptr);
  THeadless::KeyPress(VK_DOWN);
  THeadless::ProcessMessages();
  ASSERT_NE(Menu->SelectedControl(), nullptr);
  EXPECT_EQ(Menu->SelectedControl()->ItemLink()->Item(), Cut);
  THeadless::KeyPress(VK_ESCAPE);
  THeadless::ProcessMessages();
  EXPECT_EQ(MenuOf(Popup), nullptr);

  Form->Free();
  Form = nullptr;
  EXPECT_TRUE(BarHooksInstalled());
  SecondManager->Free();
  EXPECT_FALSE(BarHooksInstalled());
  // A later manager brings them back.
  NewManager(Second);
  EXPECT_TRUE(BarHooksInstalled());
}

class TRecordingManager : public TzvBarManager {
  ZV_CLASS(TRecordingManager, TzvBarManager)
  explicit TRecordingManager(TComponent* AOwner) : TzvBarManager(AOwner) {}
  void OwnerFormMessage(UINT Msg, WPARAM, LPARAM) override { Messages.push_back(Msg); }
  int Count(UINT Msg) const { return int(std::count(Messages.begin(), Messages.end(), Msg)); }
  std::vector<UINT> Messages;
};

TEST_F(HookTest, MessagesSentToTheOwnerFormReachItsManager) {
  TForm* Owner = NewForm();
  auto* Recording = New<TRecordingManager>(Owner);
  TForm* Other = NewForm();
  Owner->HandleNeeded();
  Other->HandleNeeded();
  SendMessage(Owner->Handle(), WM_TEST, 0, 0);
  SendMessage(Other->Handle(), WM_TEST, 0, 0);
  EXPECT_EQ(Recording->Count(WM_TEST), 1);
  // Help asked for in another form while the owner's menu is open goes to the owner form.
  auto* OwnerPopup = New<TzvBarPopupMenu>(Owner);
  auto* Help = New<TzvBarButton>(Owner);
  Help->SetCategory(0);
  Help->SetCaption("Help me");
  OwnerPopup->ItemLinks()->Add()->SetItem(Help);
  OwnerPopup->SetNoModalLoop(true);
  OwnerPopup->Popup(200, 200);
  ASSERT_NE(ActiveBarControl(), nullptr);
  SendMessage(Other->Handle(), WM_HELP, 0, 0);
  EXPECT_EQ(Recording->Count(WM_HELP), 1);
  MenuOf(OwnerPopup)->CloseAll();
  SendMessage(Other->Handle(), WM_HELP, 0, 0);
  EXPECT_EQ(Recording->Count(WM_HELP), 1);
}

}  // namespace

namespace {

// Without the platform's mouse-leave tracking the 50-ms poll stands in: a hot menu row loses its
// selection within one tick of the pointer leaving the menu.
TEST_F(HookTest, MenuRowLosesItsHotLookWithinOnePollTickWithoutTracking) {
  THeadless::SetMouseTrackingAvailable(false);
  TzvBarSubMenuControl* Menu = OpenMenu();
  ASSERT_NE(Menu, nullptr);
  TPoint Row = RowPoint(Bold->Links(0));
  THeadless::MouseMove(Row.X, Row.Y);
  THeadless::ProcessMessages();
  ASSERT_NE(Menu->SelectedControl(), nullptr);
  EXPECT_EQ(Menu->SelectedControl()->ItemLink()->Item(), Bold);
  TPoint Away = Form->ClientToScreen(TPoint{20, 250});
  THeadless::MouseMove(Away.X, Away.Y);
  THeadless::ProcessMessages();
  EXPECT_NE(Menu->SelectedControl(), nullptr);
  THeadless::RunFor(50);
  EXPECT_EQ(Menu->SelectedControl(), nullptr);
  EXPECT_NE(MenuOf(Popup), nullptr);
  THeadless::SetMouseTrackingAvailable(true);
}

}  // namespace
