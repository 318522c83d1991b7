// The spin and time editors on the test host: characters, range, rounding, keys, the half-buttons with
// auto-repeat, and the time editor's sections.

#include "EditorHost.h"
#include "editors/zvExEdtr.h"
#include "platform/base/DateTime.h"

namespace {

// Drives the in-place spin editor and the time editor on the test host through simulated keys,
// mouse and timer. TTestSpin overrides each setting getter to return a public field, so a test
// sets type, increment, range or enabled state directly, even on an open editor. OpenSpin puts the
// starting text on the host, sets type and increment, then attaches, initialises and shows the
// editor and pumps messages. THeadless supplies input, advances time with RunFor and records
// sounds, which Beeps counts. The time editor tests open TzvInplaceTimeEdit through the host's
// Open.
class TTestSpin : public TzvInplaceSpinEdit {
 public:
  using TzvInplaceSpinEdit::TzvInplaceSpinEdit;
  TzvSpinValueType Type = spvInteger;
  // Equal Min and Max, such as the 0 and 0 default, mean no range at all (see the 5, 5 case
  // below).
  long double Increment = 1, Min = 0, Max = 0;
  bool EditorEnabled = true, CtrlIncrement = false;
  TzvSpinValueType GetValueType() override { return Type; }
  long double GetIncrement() override { return Increment; }
  long double GetMinValue() override { return Min; }
  long double GetMaxValue() override { return Max; }
  bool GetEditorEnabled() override { return EditorEnabled; }
  bool GetUseCtrlIncrement() override { return CtrlIncrement; }
};

class SpinEditorTest : public EditorHostTest {
 protected:
  // Type and Increment are set before InitFromContainer and ShowInRect, and the starting text
  // comes from Host->Text, as the expected texts in the tests show.
  TTestSpin* OpenSpin(const std::string& Text, TzvSpinValueType Type = spvInteger, long double Increment = 1) {
    Host->Text = Text;
    auto* E = New<TTestSpin>(Host);
    E->Type = Type;
    E->Increment = Increment;
    E->SetContainer(Host);
    E->SetParent(Host);
    E->InitFromContainer();
    E->ShowInRect({20, 30, 140, 48});
    // Lets the editor handle the messages from being shown before the test checks anything.
    Pump();
    return E;
  }
  // The screen point in the middle of the up (1) or down (2) half.
  static TPoint HalfPoint(TzvInplaceSpinEdit* E, int Half) {
    TRect R;
    E->GetButtonRect(R);
    const int Middle = (R.Top + R.Bottom) / 2;
    // With R.Top 0 and R.Bottom 18, Middle is 9: the up point is at y = 4 and the down point at (9
    // + 18) / 2 + 1 = 14; the + 1 keeps the down point clear of the middle line.
    return E->ClientToScreen({(R.Left + R.Right) / 2, Half == 1 ? (R.Top + Middle) / 2 : (Middle + R.Bottom) / 2 + 1});
  }
  static int Beeps() {
    int N = 0;
    // rfind with position 0 only matches at the start, so this counts the sounds whose names begin
    // with "Beep".
    for (const auto& S : THeadless::Sounds()) N += S.rfind("Beep", 0) == 0;
    return N;
  }
};

TEST_F(SpinEditorTest, ValidCharactersByTypeSeparatorAndEnabledState) {
  struct Case {
    TzvSpinValueType Type;
    char Separator;
    bool Enabled;
    char32_t Key;
    bool Valid;
  } Cases[] = {
      {spvInteger, '.', true, U'7', true},  {spvInteger, '.', true, U'-', true},  {spvInteger, '.', true, U'+', true},
      {spvInteger, '.', true, U'.', false}, {spvInteger, '.', true, U'a', false}, {spvInteger, '.', true, 8, true},
      {spvFloat, '.', true, U'.', true},    {spvFloat, '.', true, U',', false},   {spvFloat, ',', true, U',', true},
      {spvFloat, ',', true, U'.', false},   {spvFloat, '.', true, U'e', false},   {spvInteger, '.', false, U'7', false},
      {spvInteger, '.', false, 8, false},   {spvInteger, '.', false, 13, true},   {spvInteger, '.', true, U'\u00e9', false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::to_string(unsigned(C.Key)) + (C.Type == spvFloat ? " float" : " integer"));
    // The decimal separator is a global setting, so it is set before each editor opens and
    // restored to '.' after the loop.
    FormatSettings().DecimalSeparator = C.Separator;
    auto* E = OpenSpin("1", C.Type);
    E->EditorEnabled = C.Enabled;
    // 8 is backspace and 13 is Enter: a disabled editor refuses digits and backspace, but still
    // takes Enter.
    EXPECT_EQ(E->IsValidChar(C.Key), C.Valid);
    E->Free();
  }
  FormatSettings().DecimalSeparator = '.';
}

TEST_F(SpinEditorTest, TypingRejectedCharactersBeepsAndTheDisabledEditorStillSteps) {
  auto* E = OpenSpin("12");
  E->SetSelStart(2);
  THeadless::ClearSounds();
  // 'a' is refused with one beep, and '3' is added at the caret after "12".
  THeadless::TypeText("a3");
  Pump();
  EXPECT_EQ(E->Text(), "123");
  EXPECT_EQ(Beeps(), 1);
  E->EditorEnabled = false;
  THeadless::TypeText("4");
  THeadless::KeyPress(VK_BACK);
  THeadless::KeyPress(VK_DELETE);
  Pump();
  // With the editor disabled, typing, backspace and delete leave the text as it was.
  EXPECT_EQ(E->Text(), "123");
  EXPECT_EQ(Beeps(), 3);
  THeadless::KeyPress(VK_UP);
  Pump();
  // The up key still steps a disabled editor: 123 becomes 124.
  EXPECT_EQ(E->Text(), "124");
}

TEST_F(SpinEditorTest, RangeClampsAndEqualBoundsMeanNone) {
  struct Case {
    long double Min, Max;
    double Value;
    const char* Text;
  } Cases[] = {{0, 0, -50, "-50"}, {0, 0, 1e6, "1000000"}, {5, 5, 99, "99"},  {1, 10, 0, "1"},
               {1, 10, 11, "10"},  {1, 10, 7, "7"},         {-3, 3, -4, "-3"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Value);
    auto* E = OpenSpin("0");
    E->Min = C.Min;
    E->Max = C.Max;
    E->SetValue(C.Value);
    EXPECT_EQ(E->Text(), C.Text);
    E->Free();
  }
  auto* F = OpenSpin("0", spvFloat);
  F->Min = 0;
  F->Max = 1;
  F->SetValue(0.25);
  EXPECT_EQ(F->Text(), "0.25");
  F->SetValue(2.5);
  EXPECT_EQ(F->Text(), "1");
  // A text that is no number reads as the minimum.
  F->SetText("x");
  // With Min 0 and text "x", the value reads as 0.
  EXPECT_EQ(double(F->GetValue()), 0.0);
}

// With increment 0.5 the step lands on a half and rounds to even: 2 up gives 2.5, then 2; 3 up
// gives 3.5, then 4; 3 down gives 2.5, then 2; and -1 up gives -0.5, shown as "0".
TEST_F(SpinEditorTest, IntegerStepsRoundHalvesToEven) {
  struct Case {
    const char* Start;
    UINT Key;
    const char* Text;
  } Cases[] = {{"2", VK_UP, "2"}, {"3", VK_UP, "4"}, {"2", VK_DOWN, "2"}, {"3", VK_DOWN, "2"}, {"-1", VK_UP, "0"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.Start) + (C.Key == VK_UP ? " up" : " down"));
    auto* E = OpenSpin(C.Start, spvInteger, 0.5);
    THeadless::KeyPress(C.Key);
    Pump();
    EXPECT_EQ(E->Text(), C.Text);
    E->Free();
  }
}

TEST_F(SpinEditorTest, UpAndDownStepUnlessTheCtrlIncrementWantsCtrl) {
  auto* E = OpenSpin("10");
  // The log is cleared, so the checks below see only what these key presses send on to the host.
  Host->Log.clear();
  THeadless::KeyPress(VK_UP);
  THeadless::KeyPress(VK_DOWN);
  THeadless::KeyPress(VK_DOWN);
  Pump();
  EXPECT_EQ(E->Text(), "9");
  // 38 and 40 are the codes of the up and down keys; while they step the editor, they are not
  // passed on to the host.
  EXPECT_FALSE(Host->Logged("KeyDown:38"));
  EXPECT_FALSE(Host->Logged("KeyDown:40"));
  EXPECT_FALSE(E->UpPressed() || E->DownPressed());
  E->CtrlIncrement = true;
  THeadless::KeyPress(VK_UP);
  Pump();
  EXPECT_EQ(E->Text(), "9");
  // With CtrlIncrement set, a plain up key reaches the host and does not step; only Ctrl with up
  // steps.
  EXPECT_TRUE(Host->Logged("KeyDown:38"));
  THeadless::KeyPress(VK_UP, THeadless::Ctrl);
  Pump();
  EXPECT_EQ(E->Text(), "10");
  // Read-only: a beep and no step.
  E->SetReadOnly(true);
  E->SetFocus();
  THeadless::ClearSounds();
  THeadless::KeyPress(VK_UP, THeadless::Ctrl);
  Pump();
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(E->Text(), "10");
}

TEST_F(SpinEditorTest, HeldUpKeyRepeatsTheStep) {
  auto* E = OpenSpin("0");
  THeadless::KeyDown(VK_UP);
  Pump();
  // The first step comes at once when the key goes down; holding it for 2000 ms repeats it more
  // than four more times.
  EXPECT_EQ(E->Text(), "1");
  EXPECT_TRUE(E->UpPressed());
  THeadless::RunFor(2000);
  EXPECT_GT(std::stoi(E->Text()), 5);
  THeadless::KeyUp(VK_UP);
  Pump();
  EXPECT_FALSE(E->UpPressed());
}

// Pressing the up half steps at once (0 to 1); the next step comes at 400 ms and then one every
// 100 ms, so 399 ms leaves 1, 400 ms gives 2 and 500 ms gives 3.
TEST_F(SpinEditorTest, HalfButtonStepsAtOnceAfter400ThenEvery100Milliseconds) {
  auto* E = OpenSpin("0");
  const TPoint Up = HalfPoint(E, 1);
  THeadless::MouseMove(Up.X, Up.Y);
  THeadless::MouseDown();
  Pump();
  EXPECT_EQ(E->Text(), "1");
  EXPECT_EQ(E->TrackedHalf(), 1);
  EXPECT_TRUE(E->UpPressed());
  THeadless::RunFor(399);
  EXPECT_EQ(E->Text(), "1");
  THeadless::RunFor(1);
  EXPECT_EQ(E->Text(), "2");
  THeadless::RunFor(100);
  EXPECT_EQ(E->Text(), "3");
  // Off the half the steps pause; the timer runs on and they resume when the pointer is back.
  const TPoint Down = HalfPoint(E, 2);
  THeadless::MouseMove(Down.X, Down.Y);
  THeadless::RunFor(300);
  EXPECT_EQ(E->Text(), "3");
  // Off the half the timer keeps running, but it neither steps nor shows the half as pressed.
  EXPECT_FALSE(E->UpPressed());
  THeadless::MouseMove(Up.X, Up.Y);
  THeadless::RunFor(100);
  EXPECT_EQ(E->Text(), "4");
  THeadless::MouseUp();
  Pump();
  EXPECT_EQ(E->TrackedHalf(), 0);
  EXPECT_FALSE(E->Tracking());
  // After the release the timer no longer steps.
  THeadless::RunFor(1000);
  EXPECT_EQ(E->Text(), "4");
  // The down half steps down.
  THeadless::Click(Down.X, Down.Y);
  Pump();
  EXPECT_EQ(E->Text(), "3");
}

TEST_F(SpinEditorTest, CancelModeEndsTheTracking) {
  auto* E = OpenSpin("0");
  const TPoint Up = HalfPoint(E, 1);
  THeadless::MouseMove(Up.X, Up.Y);
  THeadless::MouseDown();
  Pump();
  // WM_CANCELMODE ends the tracking, so only the step from the press remains after 1000 ms.
  SendMessage(E->Handle(), WM_CANCELMODE, 0, 0);
  THeadless::RunFor(1000);
  EXPECT_EQ(E->Text(), "1");
  EXPECT_FALSE(E->Tracking());
  // Releases the mouse button, so the next test starts with it up.
  THeadless::MouseUp();
  Pump();
}

// ---- the time editor ----

class TimeEditorTest : public SpinEditorTest {
 protected:
  // Goes through the host's generic Open, not OpenSpin, so the spin-only settings of TTestSpin
  // play no part here.
  TzvInplaceTimeEdit* OpenTime(const std::string& Text) {
    Host->Text = Text;
    return Open<TzvInplaceTimeEdit>();
  }
};

TEST_F(TimeEditorTest, MaskValueAndNoSelectAll) {
  Host->Mask = "!99/99;1;_";  // the host's mask is not used
  auto* E = OpenTime("12:30:45");
  // The time editor uses its own fixed mask, whatever mask the host has.
  EXPECT_EQ(E->EditMask(), "00:00:00;1;0");
  EXPECT_EQ(E->Text(), "12:30:45");
  std::string Value;
  E->GetEditValue(Value);
  EXPECT_EQ(Value, "12:30:45");
  EXPECT_EQ(E->GetSelLength(), 1);  // a caret, not the whole text
  auto* S = OpenSpin("5");
  // A plain spin editor has no mask.
  EXPECT_EQ(S->EditMask(), "");
}

// Carets 0-2 choose hours, 3-5 minutes and 6-8 seconds; after a step the section's second digit
// (1, 4 or 7) is selected with a length of 1.
TEST_F(TimeEditorTest, SectionAndStepFollowTheCaret) {
  struct Case {
    int Caret;
    char Section;
    const char* Up;
    int SelectedAfter;
  } Cases[] = {{0, 'H', "13:30:45", 1}, {1, 'H', "13:30:45", 1}, {2, 'H', "13:30:45", 1},
               {3, 'N', "12:31:45", 4}, {4, 'N', "12:31:45", 4}, {5, 'N', "12:31:45", 4},
               {6, 'S', "12:30:46", 7}, {7, 'S', "12:30:46", 7}, {8, 'S', "12:30:46", 7}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Caret);
    auto* E = OpenTime("12:30:45");
    E->SetSelStart(C.Caret);
    E->SetSelLength(0);
    EXPECT_EQ(E->GetTimeSection(), C.Section);
    THeadless::KeyPress(VK_UP);
    Pump();
    EXPECT_EQ(E->Text(), C.Up);
    EXPECT_EQ(E->GetSelStart(), C.SelectedAfter);
    EXPECT_EQ(E->GetSelLength(), 1);
    E->Free();
  }
}

// A digit is accepted only if the field stays a valid time. At 0, '3' is refused and '2' taken. At
// 1 after '2', '5' is refused and '3' taken; after '1', '9' is taken. Minute and second tens
// refuse 6 and 7, and the units take 9.
TEST_F(TimeEditorTest, DigitsPerPosition) {
  struct Case {
    const char* Text;
    int Caret;
    const char* Typed;
    const char* Want;
  } Cases[] = {{"12:30:45", 0, "3", "12:30:45"}, {"12:30:45", 0, "2", "22:30:45"}, {"22:30:45", 1, "5", "22:30:45"},
               {"22:30:45", 1, "3", "23:30:45"}, {"12:30:45", 1, "9", "19:30:45"}, {"12:30:45", 3, "6", "12:30:45"},
               {"12:30:45", 3, "5", "12:50:45"}, {"12:30:45", 6, "7", "12:30:45"}, {"12:30:45", 7, "9", "12:30:49"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.Text) + " @" + std::to_string(C.Caret) + " " + C.Typed);
    auto* E = OpenTime(C.Text);
    E->SetCursor(C.Caret);
    THeadless::TypeText(C.Typed);
    Pump();
    EXPECT_EQ(E->Text(), C.Want);
    E->Free();
  }
}

// Steps do not wrap past the day: up on seconds or hours at 23:59:59 and down at 00:00:00 change
// nothing, while 23:59:58 still steps up to 23:59:59.
TEST_F(TimeEditorTest, BoundsOfTheDayStopTheSteps) {
  auto* E = OpenTime("23:59:59");
  E->SetCursor(7);
  THeadless::KeyPress(VK_UP);
  Pump();
  EXPECT_EQ(E->Text(), "23:59:59");
  E->SetCursor(0);
  THeadless::KeyPress(VK_UP);
  Pump();
  EXPECT_EQ(E->Text(), "23:59:59");
  E->SetText("00:00:00");
  E->SetCursor(7);
  THeadless::KeyPress(VK_DOWN);
  Pump();
  EXPECT_EQ(E->Text(), "00:00:00");
  E->SetText("23:59:58");
  E->SetCursor(7);
  THeadless::KeyPress(VK_UP);
  Pump();
  EXPECT_EQ(E->Text(), "23:59:59");
}

TEST_F(TimeEditorTest, EscRestoresTheTypedOverTime) {
  auto* E = OpenTime("08:15:00");
  E->SetCursor(4);
  THeadless::TypeText("9");
  Pump();
  // Typing '9' at caret 4 changes the minutes' units, 15 becoming 19.
  EXPECT_EQ(E->Text(), "08:19:00");
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  // Escape brings back the text the editor opened with.
  EXPECT_EQ(E->Text(), "08:15:00");
}

TEST_F(SpinEditorTest, PictureOfASpinEditorWithAPressedHalf) {
  Host->Border = bsSingle;
  auto* E = OpenSpin("42");
  const TPoint Up = HalfPoint(E, 1);
  THeadless::MouseMove(Up.X, Up.Y);
  THeadless::MouseDown();
  Pump();
  // The screenshot is saved next to the program, with the up half held down.
  EXPECT_TRUE(THeadless::SaveScreenshot(NextToProgram("editors_spin.png")));
  auto Shot = THeadless::Screenshot();
  TRect R;
  E->GetButtonRect(R);
  // The pressed upper half and the raised lower half differ at their top-left corners.
  const TPoint UpCorner = E->ClientToScreen({R.Left, R.Top});
  const TPoint DownCorner = E->ClientToScreen({R.Left, (R.Top + R.Bottom) / 2});
  // The pixels one step inside each half's top-left corner are compared, so the pressed and raised
  // edges must differ.
  EXPECT_NE(Shot->PixelColor(UpCorner.X + 1, UpCorner.Y + 1), Shot->PixelColor(DownCorner.X + 1, DownCorner.Y + 1));
  // Releases the button, so the editor stops tracking before the test ends.
  THeadless::MouseUp();
  Pump();
}

}  // namespace
