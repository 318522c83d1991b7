/*
 * Tests keyboard focus on a form that holds three test controls, A, B and C, at tops 10, 40 and
 * 70. The tests cover where showing the form puts the focus, how Tab, Shift+Tab and the arrows
 * move it, and when a control keeps a key through DlgCode or CM_WANTSPECIALKEY. They also cover
 * key preview, enter and exit events in nested containers, and focus after the form is disabled.
 * SetUp shows the form and pumps messages, so every test starts with A focused. Controls append
 * lines such as "A exit" or "B key " plus a virtual-key code to the shared Log, which tests clear
 * before the steps they check.
 */
#include "VclFixture.h"

namespace {

class Focus : public VclTest {
 protected:
  TForm* Form = nullptr;
  TTestControl* A = nullptr;
  TTestControl* B = nullptr;
  TTestControl* C = nullptr;
  // Every control built by Make, and any a test wires up by hand, writes into this one list, so
  // its order is the order of events across controls.
  std::vector<std::string> Log;

  // Show and Pump come only after all three controls exist, so the form's first focus can land on
  // A, the first tab stop.
  void SetUp() override {
    VclTest::SetUp();
    Form = NewForm();
    A = Make("A", 10);
    B = Make("B", 40);
    C = Make("C", 70);
    Form->Show();
    Pump();
  }
  // Each control is owned by and parented to Form and differs only in name and Top, so the
  // controls never overlap and tab order follows creation order.
  TTestControl* Make(const char* Name, int Top) {
    auto* T = New<TTestControl>(Form);
    T->SetName(Name);
    T->SetTop(Top);
    T->SetParent(Form);
    T->Log = &Log;
    return T;
  }
};

TEST_F(Focus, ShowingFocusesTheFirstTabStop) {
  EXPECT_TRUE(Form->Active());
  EXPECT_EQ(Form->ActiveControl(), A);
  EXPECT_TRUE(A->Focused());
  EXPECT_EQ(Screen->ActiveControl(), A);
  EXPECT_EQ(Screen->ActiveForm(), Form);
}

TEST_F(Focus, TabAndShiftTabFollowTheTabOrderAndExitComesBeforeEnter) {
  // Moving C to tab order 0 pushes A and B to 1 and 2. From A, Tab reaches B, then C, and
  // Shift+Tab from C goes back to B.
  C->SetTabOrder(0);  // C, A, B
  Log.clear();
  Key(VK_TAB);
  EXPECT_TRUE(B->Focused());
  Key(VK_TAB);
  EXPECT_TRUE(C->Focused());
  Key(VK_TAB, THeadless::Shift);
  EXPECT_TRUE(B->Focused());
  // Shift itself is a key the focused control sees.
  EXPECT_EQ(Log, (std::vector<std::string>{"A exit", "B enter", "B exit", "C enter", "C key " + std::to_string(VK_SHIFT),
                                           "C exit", "B enter"}));
}

TEST_F(Focus, TabSkipsControlsThatCannotTakeTheFocus) {
  B->SetEnabled(false);
  Key(VK_TAB);
  EXPECT_TRUE(C->Focused());
  // B is still disabled here, so once C is no tab stop the Tab from C wraps past both to A.
  C->SetTabStop(false);
  Key(VK_TAB);
  EXPECT_TRUE(A->Focused());
}

TEST_F(Focus, ArrowsMoveTheFocusUnlessTheControlWantsThem) {
  // Without DLGC_WANTARROWS the down arrow only moves the focus from A to B. With it, B keeps the
  // focus and receives the arrow as a key.
  Key(VK_DOWN);
  EXPECT_TRUE(B->Focused());
  B->DlgCode = DLGC_WANTARROWS;
  Log.clear();
  Key(VK_DOWN);
  EXPECT_TRUE(B->Focused());
  EXPECT_EQ(Log, (std::vector<std::string>{"B key " + std::to_string(VK_DOWN)}));
}

TEST_F(Focus, ATabWantingControlKeepsTab) {
  A->DlgCode = DLGC_WANTTAB;
  Log.clear();
  Key(VK_TAB);
  EXPECT_TRUE(A->Focused());
  EXPECT_EQ(Log, (std::vector<std::string>{"A key " + std::to_string(VK_TAB)}));
}

TEST_F(Focus, EnterAndExitReachNestedContainers) {
  auto* Panel = New<TTestControl>(Form);
  Panel->SetName("P");
  Panel->SetControlStyle(Panel->ControlStyle() + TControlStyle{csAcceptsControls});
  Panel->SetTabStop(false);
  Panel->SetBounds(100, 10, 100, 100);
  Panel->SetParent(Form);
  Panel->Log = &Log;
  auto* Inner = New<TTestControl>(Form);
  Inner->SetName("I");
  Inner->SetParent(Panel);
  Inner->Log = &Log;
  Log.clear();
  Inner->SetFocus();
  Pump();
  EXPECT_TRUE(Inner->Focused());
  A->SetFocus();
  Pump();
  EXPECT_EQ(Log, (std::vector<std::string>{"A exit", "P enter", "I enter", "I exit", "P exit", "A enter"}));
}

TEST_F(Focus, KeyPreviewShowsTheFormKeysFirst) {
  std::vector<WORD> FormKeys;
  Form->SetKeyPreview(true);
  // Setting K to 0 consumes the key, so 'X' never reaches A, while 'Y' passes on after the form
  // has seen it.
  Form->OnKeyDown = [&](TObject*, WORD& K, TShiftState) {
    FormKeys.push_back(K);
    if (K == 'X') K = 0;
  };
  Log.clear();
  Key('X');
  Key('Y');
  EXPECT_EQ(FormKeys, (std::vector<WORD>{'X', 'Y'}));
  EXPECT_EQ(Log, (std::vector<std::string>{"A key " + std::to_string('Y')}));
}

TEST_F(Focus, AControlCanClaimASpecialKeyWithCMWantSpecialKey) {
  B->SetFocus();
  Pump();
  // Old captures the previous WindowProc by value, so every message but CM_WANTSPECIALKEY for
  // Return still gets B's normal handling.
  B->WindowProc = [&, Old = B->WindowProc](TMessage& M) {
    if (M.Msg == CM_WANTSPECIALKEY && M.WParam == VK_RETURN) {
      M.Result = 1;
      return;
    }
    Old(M);
  };
  bool DialogKey = false;
  Form->WindowProc = [&, Old = Form->WindowProc](TMessage& M) {
    if (M.Msg == CM_DIALOGKEY) DialogKey = true;
    Old(M);
  };
  Log.clear();
  Key(VK_RETURN);
  Key(VK_ESCAPE);
  EXPECT_EQ(Log, (std::vector<std::string>{"B key " + std::to_string(VK_RETURN), "B key " + std::to_string(VK_ESCAPE)}));
  EXPECT_TRUE(DialogKey);  // Esc went to the form first, which had no use for it
}

TEST_F(Focus, AnAltKeyNobodyTakesBeeps) {
  // The sound list is cleared first, so the single "Beep:0" must come from the unclaimed Alt+Q.
  THeadless::ClearSounds();
  Key('Q', THeadless::Alt);
  EXPECT_EQ(THeadless::Sounds(), (std::vector<std::string>{"Beep:0"}));
}

TEST_F(Focus, KeysDispatchedByTheServersOwnLoopStillMoveTheFocus) {
  std::vector<char32_t> Chars;
  A->OnKeyPress = [&](TObject*, char32_t& Ch) { Chars.push_back(Ch); };
  // This goes through the headless message loop rather than the Key helper. The Tab must still
  // move the focus and must not show up as a character in A's OnKeyPress.
  THeadless::KeyPress(VK_TAB);
  THeadless::ProcessMessages();
  EXPECT_TRUE(B->Focused());
  EXPECT_TRUE(Chars.empty());
}

TEST_F(Focus, PerformedKeysReachTheControlWithoutDialogHandling) {
  Log.clear();
  // Perform and SendMessage hand WM_KEYDOWN straight to A's window procedure, so Tab and Down
  // arrive as plain keys and the focus stays on A.
  A->Perform(WM_KEYDOWN, VK_TAB, 0);
  SendMessage(A->Handle(), WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_TRUE(A->Focused());
  EXPECT_EQ(Log, (std::vector<std::string>{"A key " + std::to_string(VK_TAB), "A key " + std::to_string(VK_DOWN)}));
}


// Disabling the form takes the focus away while the form stays active; asking for the focus again
// must give it, to the control that had it as much as to another.
TEST_F(Focus, SetFocusWorksAgainOnceTheFormIsEnabledAgain) {
  // One way goes through the form's property, the other through Win32 directly on its handle. The
  // loop runs each step with both pairs, and each must give the same result.
  const std::function<void()> Disable[] = {[&] { Form->SetEnabled(false); },
                                           [&] { EnableWindow(Form->Handle(), FALSE); }};
  const std::function<void()> Enable[] = {[&] { Form->SetEnabled(true); },
                                          [&] { EnableWindow(Form->Handle(), TRUE); }};
  for (int Way = 0; Way < 2; ++Way) {
    SCOPED_TRACE(Way);
    B->SetFocus();
    ASSERT_TRUE(B->Focused());
    Disable[Way]();
    EXPECT_EQ(GetFocus(), nullptr);
    Enable[Way]();
    Pump();
    B->SetFocus();
    EXPECT_TRUE(B->Focused());
    Disable[Way]();
    Enable[Way]();
    // Focusing the form hands the focus to its last active control, B, not to the first tab stop.
    Form->SetFocus();
    EXPECT_TRUE(B->Focused());
    Key(VK_TAB);
    EXPECT_TRUE(C->Focused());
  }
}

// A control that takes the focus back while it is being left keeps it: the next control sees no enter,
// and an exception that leaves the exit handler reaches the application with the focus already back.
TEST_F(Focus, AControlRefocusingItselfOnExitKeepsTheFocus) {
  for (bool Raise : {false, true}) {
    SCOPED_TRACE(Raise);
    A->SetFocus();
    Pump();
    Log.clear();
    int Entered = 0;
    B->OnEnter = [&](TObject*) { ++Entered; };
    std::vector<bool> FocusAtError;
    // Records, for each exception that reaches the application, whether A already has the focus
    // back at that moment.
    Application->OnException = [&](TObject*, const std::exception&) { FocusAtError.push_back(A->Focused()); };
    A->OnExit = [&](TObject*) {
      A->SetFocus();
      if (Raise) throw Exception("stay here");
    };
    Key(VK_TAB);
    // The handlers are cleared right after the key press so they cannot fire on later focus
    // changes.
    A->OnExit = nullptr;
    Application->OnException = nullptr;
    EXPECT_TRUE(A->Focused());
    EXPECT_EQ(Form->ActiveControl(), A);
    EXPECT_EQ(Entered, 0);
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "B enter"), 0);
    EXPECT_EQ(FocusAtError, Raise ? std::vector<bool>{true} : std::vector<bool>{});
  }
}

}  // namespace
