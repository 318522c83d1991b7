// The calc editor on the test host: its popup calculator shows and edits the editor's text; Enter, Esc
// and the drop-down keys in the popup; read-only; errors of the display and of the text.

#include <string>
#include <vector>

#include "EditorHost.h"
#include "editors/zvExEdtr.h"

namespace {

// A calc editor whose quick-close setting, popup border and button style come from fields the
// tests set. It counts drop-down button clicks instead of running the base handler, and it can
// make a text change throw.
class TTestCalcEdit : public TzvInplaceCalcEdit {
  ZV_CLASS(TTestCalcEdit, TzvInplaceCalcEdit)
  using TzvInplaceCalcEdit::TzvInplaceCalcEdit;
  // Returned by GetQuickClose. The quick-close test checks that the popup calculator takes this
  // value over.
  bool QuickClose = false;
  bool FailTextChange = false;  // a text change raises, as a refused text would
  // Each drop-down by F4 passes through DoEditButtonClick once, so opening expects 1 here and a
  // read-only editor expects 0.
  int ButtonClicks = 0;
  TzvButtonStyle Style = bsStandard;
  TzvPopupBorder Border = pbDefault;
  bool GetQuickClose() override { return QuickClose; }
  TzvPopupBorder GetPopupBorder() override { return Border; }
  TzvButtonStyle GetButtonStyle() override { return Style; }
  void DoEditButtonClick() override { ++ButtonClicks; }

 protected:
  // Throwing before the base handler sees CM_TEXTCHANGED means the calculator's attempt to write
  // its result fails. The refused-text test then expects the exception at Application->OnException
  // and the popup closed.
  void WndProc(TMessage& M) override {
    if (M.Msg == CM_TEXTCHANGED && FailTextChange) throw Exception("text refused");
    TzvInplaceCalcEdit::WndProc(M);
  }
};

class CalcEditTest : public EditorHostTest {
 protected:
  void SetUp() override {
    EditorHostTest::SetUp();
    // A fixed '.' separator keeps texts such as "1234.5" and the computed results independent of
    // the machine's locale.
    FormatSettings().DecimalSeparator = '.';
    // Exceptions that no test catches reach the application; their messages are collected here so
    // a test can count them and compare them.
    Application->OnException = [this](TObject*, Exception& X) { Errors.push_back(X.Message()); };
  }
  void TearDown() override {
    // The handler captures this fixture, so it is removed before the fixture is torn down.
    Application->OnException = nullptr;
    EditorHostTest::TearDown();
    // Undoes the separator set in SetUp so later tests start from the defaults.
    FormatSettings() = TFormatSettings::Defaults();
  }
  // The host's text and mask must be set before Open, because the editor takes its starting text
  // from the host.
  TTestCalcEdit* OpenCalc(const std::string& Text, const std::string& Mask = "") {
    Host->Text = Text;
    Host->Mask = Mask;
    return Open<TTestCalcEdit>();
  }
  void DropDown() {
    // Pumping after F4 lets the popup be created and shown before any assertion looks at it.
    THeadless::KeyPress(VK_F4);
    Pump();
  }
  // HandleAllocated is tested first, so a popup that was never created, or whose window is gone,
  // counts as not shown.
  static bool IsShown(TWinControl* C) { return C && C->HandleAllocated() && IsWindowVisible(C->Handle()); }

  std::vector<std::string> Errors;
};

TEST_F(CalcEditTest, TheCalculatorWorksOnTheEditorsText) {
  auto* E = OpenCalc("12");
  DropDown();
  TzvPopupCalculator* P = E->Calculator();
  ASSERT_NE(P, nullptr);
  EXPECT_TRUE(IsShown(P));
  EXPECT_TRUE(E->Dropped());
  EXPECT_EQ(E->ButtonClicks, 1);
  EXPECT_EQ(GetFocus(), P->Handle());
  // Top-level from its creation, owned by the editor's form, below the editor.
  EXPECT_EQ(GetWindowLongPtr(P->Handle(), GWL_STYLE) & WS_CHILD, 0);
  EXPECT_EQ(GetWindow(P->Handle(), GW_OWNER), Form->Handle());
  TRect Editor{}, Popup{};
  GetWindowRect(E->Handle(), &Editor);
  GetWindowRect(P->Handle(), &Popup);
  // Same left edge, and the popup's top at the editor's bottom: the popup opens directly below the
  // editor.
  EXPECT_EQ(Popup.Left, Editor.Left);
  EXPECT_EQ(Popup.Top, Editor.Bottom);
  EXPECT_FALSE(P->ShowFocusRect());
  EXPECT_TRUE(P->PopupMode());
  // Every result is the editor's text at once.
  THeadless::TypeText("+3");
  Pump();
  // After "+", the editor shows the new entry "3". Then "=" computes 12+3 and puts 15 in the text,
  // and the popup stays open because QuickClose is off.
  EXPECT_EQ(E->Text(), "3");
  THeadless::TypeText("=");
  Pump();
  EXPECT_EQ(E->Text(), "15");
  EXPECT_TRUE(IsShown(P));
  // A click on a button does not take the focus from where it is.
  const TRect& R = P->Button(cbMul).Bounds;
  // The centre of the multiply button, in screen coordinates for the simulated click.
  const TPoint At = P->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  THeadless::Click(At.X, At.Y);
  Pump();
  EXPECT_EQ(GetFocus(), P->Handle());
  THeadless::TypeText("2");
  // Enter evaluates and closes; the editor has the focus again.
  THeadless::KeyPress(VK_RETURN);
  Pump();
  // The pending multiplication 15*2 gives 30.
  EXPECT_EQ(E->Text(), "30");
  EXPECT_FALSE(IsShown(P));
  EXPECT_FALSE(E->Dropped());
  EXPECT_EQ(GetFocus(), E->Handle());
  // Ending the edit copies the editor's text into the host's stored value.
  Host->EndEdit(E);
  EXPECT_EQ(Host->Stored, "30");
}

// Esc in the popup closes it but keeps the computed 12*2=24 as modified text. A second Esc, in the
// editor, restores the start text "12", with and without a mask.
TEST_F(CalcEditTest, EscInThePopupThenInTheEditorRestoresTheStartText) {
  struct Case {
    const char* Mask;
    const char* Start;
    const char* Computed;  // the editor's unmasked text after "*2=" and Esc in the popup
  } Cases[] = {{"", "12", "24"}, {"!9999;0; ", "12", "24"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Mask);
    auto* E = OpenCalc(C.Start, C.Mask);
    DropDown();
    THeadless::TypeText("*2=");
    THeadless::KeyPress(VK_ESCAPE);
    Pump();
    EXPECT_FALSE(IsShown(E->Calculator()));
    EXPECT_EQ(GetFocus(), E->Handle());
    EXPECT_EQ(E->GetUnmaskedText(), C.Computed);
    EXPECT_TRUE(E->GetModified());
    // Clearing the log lets Logged find only the second Esc (virtual key 27) reaching the editor's
    // key-down.
    Host->Log.clear();
    THeadless::KeyPress(VK_ESCAPE);
    Pump();
    EXPECT_EQ(E->GetUnmaskedText(), C.Start);
    EXPECT_TRUE(Host->Logged("KeyDown:27"));
    // Freed inside the loop, so each case opens a fresh editor.
    E->Free();
    Pump();
  }
}

TEST_F(CalcEditTest, DropDownKeysInThePopupCloseIt) {
  auto* E = OpenCalc("5");
  // F4, Alt+Up and Alt+Down each open the popup and, pressed again in it, close it with the result
  // kept.
  for (auto Key : {std::pair<UINT, UINT>{VK_F4, 0}, {VK_UP, THeadless::Alt}, {VK_DOWN, THeadless::Alt}}) {
    SCOPED_TRACE(Key.first);
    THeadless::KeyPress(Key.first, Key.second);
    Pump();
    ASSERT_TRUE(IsShown(E->Calculator()));
    THeadless::TypeText("+1=");
    Pump();
    THeadless::KeyPress(Key.first, Key.second);
    Pump();
    EXPECT_FALSE(IsShown(E->Calculator()));
    EXPECT_FALSE(E->Dropped());
    EXPECT_EQ(GetFocus(), E->Handle());
    EXPECT_TRUE(E->GetModified());
  }
  // Three passes of "+1=" take 5 to 8. The editor's own Esc then restores 5.
  EXPECT_EQ(E->Text(), "8");
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  EXPECT_EQ(E->Text(), "5");
}

// With QuickClose on, "=" closes the popup; with it off, the popup stays. The result 5 is written
// either way.
TEST_F(CalcEditTest, QuickCloseClosesOnTheEqualsKey) {
  for (bool Quick : {false, true}) {
    SCOPED_TRACE(Quick);
    auto* E = OpenCalc("2");
    E->QuickClose = Quick;
    DropDown();
    THeadless::TypeText("+3=");
    Pump();
    EXPECT_EQ(E->Text(), "5");
    EXPECT_EQ(IsShown(E->Calculator()), !Quick);
    EXPECT_EQ(E->Calculator()->QuickClose(), Quick);
    E->Free();
    Pump();
  }
}

TEST_F(CalcEditTest, EnterLeavesNoButtonPressedForTheNextDropDown) {
  auto* E = OpenCalc("2");
  DropDown();
  // The key comes up when the editor has the focus again.
  THeadless::KeyDown(VK_RETURN);
  Pump();
  ASSERT_FALSE(IsShown(E->Calculator()));
  THeadless::KeyUp(VK_RETURN);
  Pump();
  // Opened by the mouse, so that no key comes up in the calculator.
  TRect Button;
  // The drop-down button's rectangle in the editor's client coordinates.
  E->GetButtonRect(Button);
  const TPoint At = E->ClientToScreen({(Button.Left + Button.Right) / 2, (Button.Top + Button.Bottom) / 2});
  THeadless::Click(At.X, At.Y);
  Pump();
  ASSERT_TRUE(IsShown(E->Calculator()));
  EXPECT_FALSE(E->Calculator()->Button(cbEqual).Down);
  EXPECT_EQ(E->Calculator()->KeyButton(), cbNone);
}

TEST_F(CalcEditTest, ReadOnlyOpensNothing) {
  auto* E = OpenCalc("5");
  // Read-only: F4 creates no calculator and does not reach DoEditButtonClick.
  E->SetReadOnly(true);
  DropDown();
  EXPECT_EQ(E->Calculator(), nullptr);
  EXPECT_FALSE(E->Dropped());
  EXPECT_EQ(E->ButtonClicks, 0);
}

TEST_F(CalcEditTest, ARefusedTextClosesThePopupAndReachesTheApplication) {
  auto* E = OpenCalc("5");
  DropDown();
  ASSERT_TRUE(IsShown(E->Calculator()));
  // Set only after opening, so that only the digit's text change fails. It is reset at once so
  // later messages pass.
  E->FailTextChange = true;
  THeadless::TypeText("7");
  Pump();
  E->FailTextChange = false;
  EXPECT_EQ(Errors, std::vector<std::string>{"text refused"});
  EXPECT_FALSE(IsShown(E->Calculator()));
  EXPECT_FALSE(E->Dropped());
}

TEST_F(CalcEditTest, AnOperatorOverANonNumberRaisesAndThePopupStays) {
  // "abc" is no number, so "+" cannot read a value. One error reaches the application, the popup
  // stays, and the text is left as it was.
  auto* E = OpenCalc("abc");
  DropDown();
  THeadless::TypeText("+");
  Pump();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_TRUE(IsShown(E->Calculator()));
  EXPECT_EQ(E->Text(), "abc");
  // A digit starts a number over it.
  THeadless::TypeText("c4");
  Pump();
  EXPECT_EQ(E->Text(), "4");
}

TEST_F(CalcEditTest, TheCalculatorOpensAboveWithNoRoomBelow) {
  auto* E = OpenCalc("1");
  TRect Editor{};
  GetWindowRect(E->Handle(), &Editor);
  // The work area ends 40 pixels below the editor, too little for the popup, so the popup is
  // expected with its bottom on the editor's top.
  THeadless::SetWorkArea({0, 0, 1024, Editor.Bottom + 40});
  DropDown();
  TRect Popup{};
  GetWindowRect(E->Calculator()->Handle(), &Popup);
  EXPECT_EQ(Popup.Bottom, Editor.Top);
}

TEST_F(CalcEditTest, PicturesOfTheCalculatorPopup) {
  for (bool Flat : {true, false}) {
    // The host border, the button style and the popup border are set together for each look, and
    // Flat() is expected to follow the style.
    Host->Border = Flat ? bsNone : bsSingle;
    auto* E = OpenCalc("1234.5");
    E->Style = Flat ? bsExtraFlat : bsStandard;
    E->Border = Flat ? pbSingle : pbFrame3D;
    DropDown();
    TzvPopupCalculator* P = E->Calculator();
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->Flat(), Flat);
    const TRect& R = P->Button(cbNum5).Bounds;
    const TPoint At = P->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    // Hovering over "5" makes the picture show a hot button in the flat look.
    THeadless::MouseMove(At.X, At.Y);
    Pump();
    EXPECT_TRUE(THeadless::SaveScreenshot(NextToProgram(std::string("editors_calc_popup_") + (Flat ? "flat" : "3d") + ".png")));
    THeadless::KeyPress(VK_ESCAPE);
    Pump();
    E->Free();
    Pump();
  }
}

}  // namespace
