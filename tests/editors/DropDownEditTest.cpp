// The drop-down editor: its keys, its button and mouse tracking into the list, closing, the posted
// messages and placement, driven with headless input over a list kind and a popup-control kind.

#include "DropDownHost.h"
#include "platform/gdi/Classic.h"
#include "platform/win/System.h"

namespace {

// A host log entry that starts with "KeyPress:" (rfind at position 0 is a prefix test) means a
// character from the keystroke reached the host.
bool CharLogged(const TTestHost* Host) {
  for (const auto& L : Host->Log)
    if (L.rfind("KeyPress:", 0) == 0) return true;
  return false;
}

bool Contains(const std::vector<std::string>& Seen, const std::string& Entry) {
  for (const auto& S : Seen)
    if (S == Entry) return true;
  return false;
}

// One row is a single keystroke against a starting state, together with everything the editor, the
// host and the list are expected to show afterwards.
struct DropKeyCase {
  const char* Name;
  UINT Key;
  UINT Modifiers;
  bool OpenBefore;
  bool HandleKeys;     // FHandleDropDownKeys
  bool OpenAfter;
  // The number of close-ups that accept the list's value.
  int Accepts;
  bool HostKeyDown;    // the host's KeyDown or OnKeyDown saw the key
  bool ListKeyDown;    // the list got the WM_KEYDOWN
  bool CharSeen;       // a character of the keystroke reached the host
};

// F4 and Alt+arrow toggle the list, and closing by key accepts, except that Escape accepts nothing
// and its character goes on to the host. While the list is closed, Enter and Down go to the host;
// while it is open, Down goes to the list. Without drop-down keys, F4 goes to the host, and Enter
// on an open list goes to the list, which stays open.
TEST_F(DropDownEditTest, DropDownKeysOpenCloseAcceptAndForward) {
  const DropKeyCase Cases[] = {
      {"F4 closed", VK_F4, 0, false, true, true, 0, false, false, false},
      {"F4 open", VK_F4, 0, true, true, false, 1, false, false, false},
      {"Alt+Down closed", VK_DOWN, THeadless::Alt, false, true, true, 0, false, false, false},
      {"Alt+Up open", VK_UP, THeadless::Alt, true, true, false, 1, false, false, false},
      {"Enter open", VK_RETURN, 0, true, true, false, 1, false, false, false},
      {"Enter closed", VK_RETURN, 0, false, true, false, 0, true, false, false},
      {"Esc open", VK_ESCAPE, 0, true, true, false, 0, false, false, true},
      {"Down open", VK_DOWN, 0, true, true, true, 0, false, true, false},
      {"Down closed", VK_DOWN, 0, false, true, false, 0, true, false, false},
      {"F4 without drop-down keys", VK_F4, 0, false, false, false, 0, true, false, false},
      {"Enter open without drop-down keys", VK_RETURN, 0, true, false, true, 0, false, true, false},
  };
  // Each case starts from a fresh editor opened on "abc", so no state carries from one row to the
  // next.
  for (const DropKeyCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Host->Text = "abc";
    auto* E = Open<TListDropDownEdit>();
    E->SetHandleDropDownKeys(C.HandleKeys);
    if (C.OpenBefore) {
      E->DropDown();
      Pump();
    }
    Host->Log.clear();
    // The host's handler is logged under its own prefix, so a key that reaches either KeyDown or
    // OnKeyDown can be told apart from one that reaches neither.
    Host->OnKeyDown = [this](TObject*, WORD& Key, TShiftState) { Host->Log.push_back("OnKeyDown:" + std::to_string(Key)); };
    // The list exists only after a first drop-down, so it is null for the rows that start closed;
    // clearing it leaves just this keystroke's entries.
    if (E->List) E->List->Seen.clear();
    THeadless::KeyPress(C.Key, C.Modifiers);
    Pump();
    EXPECT_EQ(E->Dropped(), C.OpenAfter);
    EXPECT_EQ(E->List && IsWindowVisible(E->List->Handle()), C.OpenAfter);
    EXPECT_EQ(E->Accepts, C.Accepts);
    const std::string K = std::to_string(C.Key);
    EXPECT_EQ(Host->Logged("KeyDown:" + K) || Host->Logged("OnKeyDown:" + K), C.HostKeyDown);
    EXPECT_EQ(E->List && Contains(E->List->Seen, "K:" + K), C.ListKeyDown);
    EXPECT_EQ(CharLogged(Host), C.CharSeen);
    // No WM_CHAR may remain queued after the pump, so a key consumed as a drop-down key leaves no
    // stray character behind.
    MSG Left;
    EXPECT_FALSE(PeekMessage(&Left, nullptr, WM_CHAR, WM_CHAR, PM_NOREMOVE));
    Host->OnKeyDown = nullptr;
    E->Free();
  }
}

// Alt+F4 is not treated as a drop-down key: nothing drops, the host's handler sees the key, and
// the system closes the form.
TEST_F(DropDownEditTest, AltF4IsLeftToTheSystem) {
  auto* E = Open<TListDropDownEdit>();
  Host->OnKeyDown = [this](TObject*, WORD& Key, TShiftState) { Host->Log.push_back("OnKeyDown:" + std::to_string(Key)); };
  THeadless::KeyPress(VK_F4, THeadless::Alt);
  Pump();
  EXPECT_EQ(E->DropDowns, 0);
  EXPECT_TRUE(Host->Logged("OnKeyDown:" + std::to_string(VK_F4)));
  EXPECT_FALSE(IsWindowVisible(Form->Handle()));  // the system closed the form
}

// Without typing into the editor, an open list takes both the character 'g' (logged as 103) and
// PageDown (34), and the editor's text stays unchanged.
TEST_F(DropDownEditTest, WhileOpenTheListTakesTheKeysOrTheEditorTypesAndTheListFollows) {
  Host->Text = "";
  auto* E = Open<TListDropDownEdit>();
  E->DropDown();
  Pump();
  THeadless::TypeText("g");
  THeadless::KeyPress(VK_NEXT);
  Pump();
  EXPECT_EQ(E->Text(), "");  // the editor saw neither
  EXPECT_TRUE(Contains(E->List->Seen, "C:103"));
  EXPECT_TRUE(Contains(E->List->Seen, "K:34"));
  E->CloseUp(false);
  Pump();

  // With typing into the editor, the text goes to the editor and the list selects the item
  // matching it: "ga" selects index 2, "d" selects 3, and an empty text selects -1.
  E->SetTypeIntoEdit(true);
  E->DropDown();
  Pump();
  E->List->Seen.clear();
  THeadless::TypeText("ga");
  Pump();
  EXPECT_EQ(E->Text(), "ga");
  EXPECT_EQ(E->List->ItemIndex(), 2);  // gamma
  THeadless::KeyPress(VK_BACK);
  THeadless::KeyPress(VK_BACK);
  THeadless::TypeText("d");
  Pump();
  EXPECT_EQ(E->Text(), "d");
  EXPECT_EQ(E->List->ItemIndex(), 3);  // delta
  E->SelectAll();
  THeadless::KeyPress(VK_DELETE);
  Pump();
  EXPECT_EQ(E->Text(), "");
  EXPECT_EQ(E->List->ItemIndex(), -1);
  // The keys from VK_PRIOR to VK_DOWN, PageUp through the arrows, still go to the list.
  for (UINT Key = VK_PRIOR; Key <= VK_DOWN; ++Key) THeadless::KeyPress(Key);
  Pump();
  for (UINT Key = VK_PRIOR; Key <= VK_DOWN; ++Key) EXPECT_TRUE(Contains(E->List->Seen, "K:" + std::to_string(Key))) << Key;
  // Other keys are dropped: neither the host nor the list sees them.
  E->List->Seen.clear();
  Host->Log.clear();
  // F2 and Ctrl+Tab reach neither the list nor the host; the only host entries allowed are
  // key-ups, and the list stays open.
  THeadless::KeyPress(VK_F2);
  THeadless::KeyPress(VK_TAB, THeadless::Ctrl);
  Pump();
  EXPECT_TRUE(E->List->Seen.empty());
  for (const auto& L : Host->Log) EXPECT_EQ(L.rfind("KeyUp:", 0), 0u) << L;
  EXPECT_TRUE(E->Dropped());
  // Enter accepts the list's current item, index 1, so the text becomes "beta".
  E->List->SetItemIndex(1);
  THeadless::KeyPress(VK_RETURN);
  Pump();
  EXPECT_FALSE(E->Dropped());
  EXPECT_EQ(E->Text(), "beta");
}

// A press on the button opens the list, starts tracking and counts one click. Leaving the button
// raises it and returning presses it again. Once the pointer enters the list, the editor stops
// tracking and the list takes the capture, so releasing over row 2 accepts "gamma" and the focus
// returns to the editor.
TEST_F(DropDownEditTest, PressOnTheButtonDragIntoTheListAndReleaseOnARowPicksIt) {
  auto* E = Open<TListDropDownEdit>();
  const TPoint Button = ButtonCentre(E);
  THeadless::MouseMove(Button.X, Button.Y);
  THeadless::MouseDown();
  Pump();
  EXPECT_TRUE(E->Dropped());
  EXPECT_TRUE(E->Tracking());
  EXPECT_TRUE(E->Pressed());
  EXPECT_EQ(E->ButtonClicks, 1);
  // Off the button (but not in the list) the button rises; back on, it is pressed again.
  const TPoint Text = E->ClientToScreen({10, 5});
  THeadless::MouseMove(Text.X, Text.Y);
  Pump();
  EXPECT_FALSE(E->Pressed());
  THeadless::MouseMove(Button.X, Button.Y);
  Pump();
  EXPECT_TRUE(E->Pressed());
  const TPoint Row = RowCentre(E->List, 2);
  THeadless::MouseMove(Row.X, Row.Y - 30);  // crossing the editor's lower edge
  THeadless::MouseMove(Row.X, Row.Y);
  Pump();
  EXPECT_FALSE(E->Tracking());
  EXPECT_EQ(GetCapture(), E->List->Handle());
  THeadless::MouseUp();
  Pump();
  EXPECT_FALSE(E->Dropped());
  EXPECT_EQ(E->Accepts, 1);
  EXPECT_EQ(E->Text(), "gamma");
  EXPECT_EQ(GetFocus(), E->Handle());
}

// A press and release on the button leave the list open and release the capture, and a second such
// click closes it as a cancel. A drag into the list that ends below it is a second cancel, which
// accepts nothing and leaves the text empty.
TEST_F(DropDownEditTest, ReleasingOutsideTheListCancelsAndOnTheButtonKeepsItOpen) {
  auto* E = Open<TListDropDownEdit>();
  const TPoint Button = ButtonCentre(E);
  THeadless::MouseMove(Button.X, Button.Y);
  THeadless::MouseDown();
  THeadless::MouseUp();
  Pump();
  EXPECT_TRUE(E->Dropped());
  EXPECT_FALSE(E->Tracking());
  EXPECT_FALSE(E->Pressed());
  EXPECT_EQ(GetCapture(), nullptr);
  // A second press on the button closes without taking anything.
  THeadless::MouseDown();
  THeadless::MouseUp();
  Pump();
  EXPECT_FALSE(E->Dropped());
  EXPECT_EQ(E->Cancels, 1);

  THeadless::MouseDown();
  Pump();
  ASSERT_TRUE(E->Dropped());
  ASSERT_TRUE(E->Tracking());
  const TPoint Row = RowCentre(E->List, 1);
  THeadless::MouseMove(Row.X, Row.Y);
  Pump();
  EXPECT_FALSE(E->Tracking());
  EXPECT_EQ(GetCapture(), E->List->Handle());
  const TPoint Below = E->List->ClientToScreen({20, E->List->ClientHeight() + 30});
  THeadless::MouseMove(Below.X, Below.Y);
  THeadless::MouseUp();
  Pump();
  EXPECT_FALSE(E->Dropped());
  EXPECT_EQ(E->Accepts, 0);
  EXPECT_EQ(E->Cancels, 2);
  EXPECT_EQ(E->Text(), "");
}

// A click on another control, focus given to it in code, and a cancel mode naming it each close
// the list as a cancel. Only the first two move the focus and tell the host that it changed.
TEST_F(DropDownEditTest, PressOnAnotherControlOrFocusLossClosesAndTheFocusStaysThere) {
  enum How { Press, FocusByCode, CancelModeOnly };
  for (How H : {Press, FocusByCode, CancelModeOnly}) {
    SCOPED_TRACE(int(H));
    auto* E = Open<TListDropDownEdit>();
    E->DropDown();
    Pump();
    Host->Log.clear();
    if (H == Press) {
      const TPoint P = Other->ClientToScreen({5, 5});
      THeadless::Click(P.X, P.Y);
    } else if (H == FocusByCode) {
      Other->SetFocus();
    } else {
      Host->Perform(CM_CANCELMODE, 0, LPARAM(static_cast<TControl*>(Other)));
    }
    Pump();
    EXPECT_FALSE(E->Dropped());
    EXPECT_FALSE(IsWindowVisible(E->List->Handle()));
    EXPECT_EQ(E->Accepts, 0);
    EXPECT_EQ(E->Cancels, 1);
    if (H != CancelModeOnly) {
      EXPECT_EQ(GetFocus(), Other->Handle());
      EXPECT_TRUE(Host->Logged("FocusChanged"));
    } else {
      EXPECT_EQ(GetFocus(), E->Handle());
    }
    // Cancel mode sent on behalf of the editor or its list leaves it open.
    if (H == CancelModeOnly) {
      E->DropDown();
      Host->Perform(CM_CANCELMODE, 0, LPARAM(static_cast<TControl*>(E)));
      Host->Perform(CM_CANCELMODE, 0, LPARAM(static_cast<TControl*>(E->List)));
      EXPECT_TRUE(E->Dropped());
    }
    Host->Editor = nullptr;
    E->Free();
  }
}

// A show done while the editor is locked does not drop down even after Unlock. An unlocked show
// posts the drop-down, so it happens only when the queue is pumped, and exactly once.
TEST_F(DropDownEditTest, ImmediatePopupOpensAfterAnUnlockedShowOnly) {
  auto* E = New<TListDropDownEdit>(Host);
  E->Immediate = true;
  E->SetContainer(Host);
  E->SetParent(Host);
  E->InitFromContainer();
  E->Lock();
  E->ShowInRect({20, 30, 160, 48});
  E->Unlock();
  Pump();
  EXPECT_FALSE(E->Dropped());
  E->HideEditWindow();
  E->ShowInRect({20, 30, 160, 48});
  EXPECT_FALSE(E->Dropped());  // posted, not yet
  Pump();
  EXPECT_TRUE(E->Dropped());
  EXPECT_EQ(E->DropDowns, 1);
}

// Each posted message checks the state it finds when it runs, not the state it was posted in: a
// drop-down arriving while the list is open or after the editor is hidden does nothing, and a
// popup-closed message clears the open state only once the list is hidden.
TEST_F(DropDownEditTest, PostedMessagesCheckTheStateTheyFind) {
  auto* E = Open<TListDropDownEdit>();
  // ZVM_DROPDOWN: not while open, not once hidden.
  E->DropDown();
  PostMessage(E->Handle(), ZVM_DROPDOWN, 0, 0);
  Pump();
  EXPECT_EQ(E->DropDowns, 1);
  E->CloseUp(false);
  PostMessage(E->Handle(), ZVM_DROPDOWN, 0, 0);
  E->HideEditWindow();
  Pump();
  EXPECT_EQ(E->DropDowns, 1);
  E->ShowInRect({20, 30, 160, 48});
  Pump();
  // ZVM_POPUPCLOSED: clears the open state only while the popup is hidden.
  E->DropDown();
  PostMessage(E->Handle(), ZVM_POPUPCLOSED, 0, 0);
  Pump();
  EXPECT_TRUE(E->Dropped());
  ShowWindow(E->List->Handle(), SW_HIDE);
  PostMessage(E->Handle(), ZVM_POPUPCLOSED, 0, 0);
  Pump();
  EXPECT_FALSE(E->Dropped());
}

// Hiding clears the open state at once, but the list window is destroyed only when the queue is
// pumped, after which the next drop-down makes a new one.
TEST_F(DropDownEditTest, HidingWhileOpenDestroysThePopupUnlessADropDownCameBetween) {
  auto* E = Open<TListDropDownEdit>();
  E->DropDown();
  Pump();
  HWND First = E->List->Handle();
  E->HideEditWindow();
  EXPECT_FALSE(E->Dropped());
  Pump();
  EXPECT_FALSE(IsWindow(First));
  EXPECT_EQ(E->List->Closes, 1);
  E->ShowInRect({20, 30, 160, 48});
  E->DropDown();
  Pump();
  EXPECT_TRUE(IsWindowVisible(E->List->Handle()));
  EXPECT_NE(E->List->Handle(), nullptr);

  // Hidden and shown again with a new drop-down before the WM_CLOSE arrives: the list stays.
  E->HideEditWindow();
  E->ShowInRect({20, 30, 160, 48});
  E->DropDown();
  HWND Second = E->List->Handle();
  Pump();
  EXPECT_TRUE(IsWindow(Second));
  EXPECT_TRUE(IsWindowVisible(Second));
  EXPECT_EQ(E->List->Closes, 1);
}

// The list is owned by the form, while the focus stays in the editor and the form stays active.
TEST_F(DropDownEditTest, ListsAndPopupsAreOwnedByTheFormAndStayAboveIt) {
  auto* E = Open<TListDropDownEdit>();
  E->DropDown();
  Pump();
  EXPECT_EQ(GetWindow(E->List->Handle(), GW_OWNER), Form->Handle());
  EXPECT_EQ(GetFocus(), E->Handle());
  EXPECT_EQ(GetActiveWindow(), Form->Handle());
  // The list draws over the form where they overlap.
  auto Shot = THeadless::Screenshot();
  const TPoint Inside = E->List->ClientToScreen({E->List->ClientWidth() - 3, 3});
  auto ListShot = THeadless::WindowScreenshot(E->List->Handle());
  TRect LR;
  GetWindowRect(E->List->Handle(), &LR);
  // The screen pixel just inside the list's top-right corner must equal the list's own rendering
  // at the same spot, so the list is drawn over the form there.
  EXPECT_EQ(Shot->Pixel(Inside.X, Inside.Y), ListShot->Pixel(Inside.X - LR.Left, Inside.Y - LR.Top));
  // Bringing the form forward keeps its owned list above it.
  BringWindowToTop(Form->Handle());
  Pump();
  // The list has to appear among the windows above the form in z-order, found by walking
  // GW_HWNDPREV from the form.
  bool ListAbove = false;
  for (HWND W = GetWindow(Form->Handle(), GW_HWNDPREV); W; W = GetWindow(W, GW_HWNDPREV))
    ListAbove = ListAbove || W == E->List->Handle();
  EXPECT_TRUE(ListAbove);
}

struct PlaceCase {
  const char* Name;
  TRect Editor;
  TSize Popup;
  TPoint Want;
};

// With a 600-high area, an editor bottom of 518 plus 200 would overrun it, so the popup flips to
// 500 - 200 = 300. A right edge of 700 + 150 = 850 past 800 pushes it to 650, and a negative left
// clamps to 0. A 580-high popup fits neither below (282) nor above (300), so it starts at 0. A
// bottom of 400 + 200 = 600 still counts as fitting.
TEST(PopupPlacement, BelowFlippedPushedAndClamped) {
  const TRect Work{0, 0, 800, 600};
  const PlaceCase Cases[] = {
      {"below", {100, 100, 220, 118}, {150, 200}, {100, 118}},
      {"flipped above", {100, 500, 220, 518}, {150, 200}, {100, 300}},
      {"pushed left at the right edge", {700, 100, 790, 118}, {150, 200}, {650, 118}},
      {"pushed right from off the left", {-40, 100, 60, 118}, {150, 200}, {0, 118}},
      {"taller than either side starts at the top", {100, 300, 220, 318}, {150, 580}, {100, 0}},
      {"wider than the work area starts at its left", {100, 100, 220, 118}, {900, 100}, {0, 118}},
      {"fits exactly at the bottom", {100, 382, 220, 400}, {150, 200}, {100, 400}},
  };
  for (const PlaceCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(PopupPosition(C.Editor, C.Popup, Work), C.Want);
  }
  // A work area that does not start at the screen's corner.
  EXPECT_EQ(PopupPosition({10, 50, 100, 68}, {150, 80}, {50, 40, 800, 600}), (TPoint{50, 68}));
  EXPECT_EQ(PopupPosition({10, 560, 100, 578}, {150, 580}, {50, 40, 800, 600}), (TPoint{50, 40}));
}

// The work area ends at y 300, so the list flips above the editor, left-aligned with it.
TEST_F(DropDownEditTest, PlacementUsesTheWorkArea) {
  THeadless::SetWorkArea({0, 0, 1024, 300});
  auto* E = Open<TListDropDownEdit>({20, 100, 160, 118});
  E->DropDown();
  Pump();
  TRect Ed, L;
  GetWindowRect(E->Handle(), &Ed);
  GetWindowRect(E->List->Handle(), &L);
  EXPECT_EQ(L.Left, Ed.Left);
  EXPECT_EQ(L.Bottom, Ed.Top);  // no room below within the work area
}

// ---- the popup control kind: it takes the focus itself ----

TEST_F(DropDownEditTest, PopupControlClosedByAKeyGivesTheFocusBack) {
  // This kind takes the focus itself, yet the editor still reports that it has the focus. Its
  // popup is a top-level window owned by the form, not a child, and Escape hides it and gives the
  // focus back to the editor.
  auto* E = Open<TFocusPopupEdit>();
  THeadless::KeyPress(VK_F4);
  Pump();
  ASSERT_TRUE(E->Dropped());
  EXPECT_EQ(GetFocus(), E->PopupWindow->Handle());
  EXPECT_TRUE(E->HasFocus());
  EXPECT_EQ(GetWindow(E->PopupWindow->Handle(), GW_OWNER), Form->Handle());
  EXPECT_EQ(GetWindowLongPtr(E->PopupWindow->Handle(), GWL_STYLE) & WS_CHILD, 0);
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(E->Dropped());
  EXPECT_FALSE(IsWindowVisible(E->PopupWindow->Handle()));
  EXPECT_EQ(GetFocus(), E->Handle());
}

// A click elsewhere closes it and leaves the focus on the control that was clicked.
TEST_F(DropDownEditTest, PopupControlClosedByFocusLossLeavesTheFocusWhereItWent) {
  auto* E = Open<TFocusPopupEdit>();
  E->DropDown();
  Pump();
  Host->Log.clear();
  const TPoint P = Other->ClientToScreen({5, 5});
  THeadless::Click(P.X, P.Y);
  Pump();
  EXPECT_FALSE(E->Dropped());
  EXPECT_FALSE(IsWindowVisible(E->PopupWindow->Handle()));
  EXPECT_EQ(GetFocus(), Other->Handle());
  EXPECT_TRUE(Host->Logged("FocusChanged"));  // the owner editor's FocusLost told the host
}

// The second click closes the popup, and DropDowns stays at 1, so it is not opened again.
TEST_F(DropDownEditTest, AClickOnTheButtonOfAnOpenFocusTakingPopupClosesItWithoutReopening) {
  auto* E = Open<TFocusPopupEdit>();
  const TPoint Button = ButtonCentre(E);
  THeadless::Click(Button.X, Button.Y);
  Pump();
  ASSERT_TRUE(E->Dropped());
  EXPECT_EQ(E->DropDowns, 1);
  THeadless::Click(Button.X, Button.Y);
  Pump();
  EXPECT_FALSE(E->Dropped());
  EXPECT_FALSE(IsWindowVisible(E->PopupWindow->Handle()));
  EXPECT_EQ(E->DropDowns, 1);
  EXPECT_EQ(GetFocus(), E->Handle());
}

// WM_MOUSEACTIVATE answers MA_NOACTIVATE, so a click inside the popup keeps it open without
// activating it. Hiding the editor destroys the popup once the queue is pumped, and the next
// drop-down makes it again.
TEST_F(DropDownEditTest, PopupControlDoesNotTakeTheActivationAndKeepsTheFormCaptionActive) {
  auto* E = Open<TFocusPopupEdit>();
  E->DropDown();
  Pump();
  EXPECT_EQ(SendMessage(E->PopupWindow->Handle(), WM_MOUSEACTIVATE, WPARAM(Form->Handle()), 0), MA_NOACTIVATE);
  const TPoint P = E->PopupWindow->ClientToScreen({10, 10});
  THeadless::Click(P.X, P.Y);
  Pump();
  EXPECT_TRUE(E->Dropped());
  // A popup hidden by the editor's close goes away and is made again by the next drop-down.
  HWND First = E->PopupWindow->Handle();
  E->HideEditWindow();
  Pump();
  EXPECT_FALSE(IsWindow(First));
  E->ShowInRect({20, 30, 160, 48});
  E->DropDown();
  Pump();
  EXPECT_TRUE(IsWindowVisible(E->PopupWindow->Handle()));
}

// A form that records the caption activation it is told.
class TCaptionForm : public TForm {
 public:
  using TForm::TForm;
  // One entry per WM_NCACTIVATE, in order: 1 when the caption is shown active and 0 when inactive.
  std::vector<int> NcActivates;

 protected:
  // The message is only recorded and is still passed on, so the form behaves as usual.
  void WndProc(TMessage& M) override {
    if (M.Msg == WM_NCACTIVATE) NcActivates.push_back(int(M.WParam != 0));
    TForm::WndProc(M);
  }
};

// The editor sits on a separate form so that form's caption messages can be recorded. After the
// drop-down, its last caption message is active, and activating another form both closes the popup
// and makes that caption inactive.
TEST_F(DropDownEditTest, ThePopupKeepsItsFormsCaptionActiveUntilAnotherWindowIsActivated) {
  auto* Own = New<TCaptionForm>(Application, 0);
  Own->SetBounds(100, 100, 300, 200);
  Own->Show();
  Pump();
  auto* OwnHost = New<TDropHost>(Own);
  OwnHost->SetParent(Own);
  OwnHost->SetBounds(10, 10, 260, 140);
  auto* E = New<TFocusPopupEdit>(OwnHost);
  E->SetContainer(OwnHost);
  E->SetParent(OwnHost);
  E->InitFromContainer();
  E->ShowInRect({20, 30, 160, 48});
  Pump();
  Own->NcActivates.clear();
  E->DropDown();
  Pump();
  ASSERT_FALSE(Own->NcActivates.empty());
  EXPECT_EQ(Own->NcActivates.back(), 1);
  // Another form becomes active: the popup closes and the form's caption goes inactive.
  TForm* Second = NewForm(500, 100, 200, 100);
  SetForegroundWindow(Second->Handle());
  Pump();
  EXPECT_EQ(Own->NcActivates.back(), 0);
  EXPECT_FALSE(IsWindowVisible(E->PopupWindow->Handle()));
  EXPECT_FALSE(E->Dropped());
}

// The button is as wide as the system's vertical scroll bar and sits flush with the editor's right
// edge. pbDefault follows the host's look (flat here), pbFrame3D is not flat, and pbSingle is.
TEST_F(DropDownEditTest, ButtonAndFlatLookFollowThePopupBorder) {
  struct TBorderEdit : TListDropDownEdit {
    using TListDropDownEdit::TListDropDownEdit;
    TzvPopupBorder Border = pbDefault;
    TzvPopupBorder GetPopupBorder() override { return Border; }
  };
  auto* E = Open<TBorderEdit>();
  EXPECT_EQ(E->ButtonWidth(), GetSystemMetrics(SM_CXVSCROLL));
  TRect R;
  E->GetButtonRect(R);
  EXPECT_EQ(R.Right, E->ClientWidth());
  EXPECT_EQ(R.Width(), E->ButtonWidth());
  EXPECT_TRUE(E->IsPopupFlat());  // the host's look
  E->Border = pbFrame3D;
  EXPECT_FALSE(E->IsPopupFlat());
  E->Border = pbSingle;
  EXPECT_TRUE(E->IsPopupFlat());
}

TEST_F(DropDownEditTest, TheButtonIsTheComboFrameControlPushedFlatWhilePressed) {
  auto* E = Open<TListDropDownEdit>();
  TRect R;
  E->GetButtonRect(R);
  // Compares the repainted editor with a reference combo button drawn by DrawFrameControl into a
  // memory bitmap sized to the button's right and bottom edges, so both share coordinates, and
  // returns the number of differing pixels; the old bitmap is selected back before the GDI objects
  // are deleted.
  auto Compare = [&](UINT State) {
    RedrawWindow(E->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    auto Got = THeadless::WindowScreenshot(E->Handle());
    HDC DC = CreateCompatibleDC(nullptr);
    HBITMAP Bitmap = CreateCompatibleBitmap(nullptr, R.Right, R.Bottom);
    HGDIOBJ Old = SelectObject(DC, Bitmap);
    TRect Button = R;
    DrawFrameControl(DC, &Button, DFC_SCROLL, State);
    int Wrong = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) Wrong += Got->PixelColor(X, Y) != GetPixel(DC, X, Y);
    SelectObject(DC, Old);
    DeleteObject(Bitmap);
    DeleteDC(DC);
    return Wrong;
  };
  EXPECT_EQ(Compare(DFCS_SCROLLCOMBOBOX), 0);
  const TPoint Button = ButtonCentre(E);
  THeadless::MouseMove(Button.X, Button.Y);
  THeadless::MouseDown();
  Pump();
  ASSERT_TRUE(E->Pressed());
  EXPECT_EQ(Compare(DFCS_SCROLLCOMBOBOX | DFCS_PUSHED | DFCS_FLAT), 0);
  // Left of the button the editor's own colour, not the button face.
  auto Shot = THeadless::WindowScreenshot(E->Handle());
  // This pixel, two left of the button and two above its bottom, must show the editor's colour.
  EXPECT_EQ(Shot->PixelColor(R.Left - 2, R.Bottom - 2), ColorToRGB(E->Color()));
  THeadless::MouseUp();
  Pump();
}

// With the button always shown, a host point is mapped through screen coordinates to test whether
// it falls on the button. A host press 40 pixels to its left does nothing, while one on the button
// opens the list and starts tracking; once the button is no longer always shown, the same point no
// longer hits it.
TEST_F(DropDownEditTest, AHostPressOnAnAlwaysShownButtonPressesIt) {
  Host->ShowButtonAlways = true;
  auto* E = Open<TListDropDownEdit>();
  TRect R;
  E->GetButtonRect(R);
  const TPoint OnButton = Host->ScreenToClient(E->ClientToScreen({R.Left + 2, R.Top + 2}));
  EXPECT_TRUE(E->IsHostPointOnButton(OnButton.X, OnButton.Y));
  EXPECT_FALSE(E->IsHostPointOnButton(OnButton.X - 40, OnButton.Y));
  E->ContainerMouseDown(OnButton.X - 40, OnButton.Y);
  EXPECT_FALSE(E->Dropped());
  E->ContainerMouseDown(OnButton.X, OnButton.Y);
  EXPECT_TRUE(E->Dropped());
  EXPECT_TRUE(E->Tracking());
  Host->ShowButtonAlways = false;
  EXPECT_FALSE(E->IsHostPointOnButton(OnButton.X, OnButton.Y));
}

}  // namespace
