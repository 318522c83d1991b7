// The spin edit item: its canonical text and clamped value, the characters it lets through, stepping by
// keys and by its buttons with the mouse repeat on the virtual clock.

#include <string>
#include <vector>

#include "WinItemFixture.h"
#include "bars/zvBarExtItems.h"
#include "platform/base/FormatSettings.h"

namespace {

class SpinEditTest : public WinItemTest {
 protected:
  void SetUp() override {
    WinItemTest::SetUp();
    // The decimal separator is changed by some tests, so the settings are saved here and restored
    // in TearDown.
    Saved = FormatSettings();
    Spin = New<TzvBarSpinEdit>(Form);
    Spin->SetCategory(0);
    Spin->SetCaption("&Count");
    // Each step is logged with the virtual time and its button, which the repeat tests use to
    // count steps and measure the gaps between them.
    Spin->OnButtonClick = [this](TzvBarSpinEdit*, TzvBarSpinEditButton B) {
      Steps.push_back({THeadless::Now(), B});
    };
    Link = AddLink(Popup->ItemLinks(), Spin);
    AddButton(Popup->ItemLinks(), "Other");
  }
  void TearDown() override {
    FormatSettings() = Saved;
    WinItemTest::TearDown();
  }
  void OpenAndFocus() {
    Open(Popup->ItemLinks(), 100, 100);
    ClickAt(EditPoint(Link));
    // In this void helper a failing ASSERT only returns from the helper; the test goes on.
    ASSERT_TRUE(Control()->Focused());
  }
  // Null while the link has no spin edit control, for example before the popup is open.
  TzvBarSpinEditControl* Control() const { return dynamic_cast<TzvBarSpinEditControl*>(Link->Control()); }
  // The middle of the upper (or lower) button on the screen.
  TPoint ButtonAt(TzvBarSpinEditButton B) const {
    TRect R = Control()->ButtonArea();
    // Each point is a quarter of the height in from that button's end: for Top 0 and Bottom 20, up
    // is at Y 5 and down at 20 - 5 - 1 = 14.
    const int Y = B == sebUp ? R.Top + R.Height() / 4 : R.Bottom - R.Height() / 4 - 1;
    // ButtonArea is in the bar control's client coordinates, while THeadless moves the mouse in
    // screen coordinates.
    return Link->Links()->BarControl()->ClientToScreen(TPoint{(R.Left + R.Right) / 2, Y});
  }
  void MoveTo(TPoint P) {
    THeadless::MouseMove(P.X, P.Y);
    THeadless::ProcessMessages();
  }

  struct TStep {
    DWORD At;
    TzvBarSpinEditButton Button;
  };
  TFormatSettings Saved;
  TzvBarSpinEdit* Spin = nullptr;
  TzvBarItemLink* Link = nullptr;
  std::vector<TStep> Steps;
};

}  // namespace

TEST_F(SpinEditTest, TextIsThePrefixedClampedNumberInCanonicalForm) {
  struct TCase {
    TzvBarSpinEditValueType Type;
    double Min, Max;
    const char* Prefix;
    TzvBarSpinEditPrefixPlace Place;
    const char* Input;
    const char* Text;
    double Value;
  };
  const TCase Cases[] = {
      {svtInteger, 1, 10, "", ppEnd, "20", "10", 10},
      {svtInteger, 1, 10, "", ppEnd, "-3", "1", 1},
      {svtInteger, 1, 10, "", ppEnd, "ten", "5", 5},  // no number: the text stays
      {svtInteger, 0, 0, "", ppEnd, "-123", "-123", -123},  // no limits
      {svtInteger, 5, 5, "", ppEnd, "9", "5", 5},           // pinned
      {svtInteger, 0, 0, "", ppEnd, "7.9", "5", 5},         // no integer
      {svtInteger, 0, 0, "", ppEnd, "007", "7", 7},
      {svtInteger, 0, 0, " kg", ppEnd, "12 kg", "12 kg", 12},
      {svtInteger, 0, 0, " kg", ppEnd, "12", "12 kg", 12},
      {svtInteger, 0, 0, "$", ppStart, "$7", "$7", 7},
      {svtInteger, 0, 0, "", ppEnd, "2147483648", "5", 5},  // past the 32-bit range
      {svtFloat, 0, 0, "", ppEnd, "2.50", "2.5", 2.5},
      {svtFloat, -1, 1, "", ppEnd, "-2.5", "-1", -1},
      {svtFloat, 0, 0, " m", ppEnd, "0.25 m", "0.25 m", 0.25},
  };
  for (const TCase& C : Cases) {
    auto* S = New<TzvBarSpinEdit>(Form);
    EXPECT_EQ(S->Text(), "0");
    S->SetValueType(C.Type);
    // The maximum is set before the minimum; the later setter test shows that a minimum above the
    // maximum would raise it.
    S->SetMaxValue(C.Max);
    S->SetMinValue(C.Min);
    S->SetPrefix(C.Prefix);
    S->SetPrefixPlace(C.Place);
    // Setting "5" first makes a rejected input show as text staying at "5", as it does for "ten",
    // "7.9" and a number past the 32-bit range.
    S->SetText("5");
    S->SetText(C.Input);
    EXPECT_EQ(S->Text(), C.Text) << C.Input;
    EXPECT_EQ(S->Value(), C.Value) << C.Input;
    S->Free();
  }
}

TEST_F(SpinEditTest, SettersKeepLimitsIncrementAndTypeConsistent) {
  // A minimum above the maximum raises the maximum, and the other way round.
  Spin->SetMaxValue(10);
  // A minimum of 20 raises the maximum to 20, and the value is clamped up to it.
  Spin->SetMinValue(20);
  EXPECT_EQ(Spin->MaxValue(), 20);
  EXPECT_EQ(Spin->Text(), "20");
  Spin->SetMaxValue(3);
  EXPECT_EQ(Spin->MinValue(), 3);
  EXPECT_EQ(Spin->Text(), "3");

  // The increment per value type.
  struct TIncrement {
    TzvBarSpinEditValueType Type;
    double Given, Stored;
  };
  // An integer increment is truncated and never below 1 (0.5 and -3 give 1, 2.7 gives 2); a float
  // increment keeps 0.5, while 0 and negatives become 1.
  for (const TIncrement& C : {TIncrement{svtInteger, 0.5, 1}, TIncrement{svtInteger, 2.7, 2},
                              TIncrement{svtInteger, -3, 1}, TIncrement{svtFloat, 0.5, 0.5},
                              TIncrement{svtFloat, 0, 1}, TIncrement{svtFloat, -1, 1}}) {
    Spin->SetValueType(C.Type);
    Spin->SetIncrement(C.Given);
    EXPECT_EQ(Spin->Increment(), C.Stored) << C.Given;
  }
  Spin->SetValueType(svtInteger);
  Spin->SetIncrement(0.5);
  Spin->SetValueType(svtFloat);
  EXPECT_EQ(Spin->Increment(), 1) << "switching to float keeps the raised increment";

  // Switching to integers truncates the limits and the value.
  Spin->SetMinValue(-1.5);
  Spin->SetMaxValue(5.5);
  Spin->SetValue(2.75);
  EXPECT_EQ(Spin->Text(), "2.75");
  // Truncation goes toward zero: -1.5 becomes -1, 5.5 becomes 5 and 2.75 becomes 2; switching back
  // to float keeps the truncated 2.
  Spin->SetValueType(svtInteger);
  EXPECT_EQ(Spin->MinValue(), -1);
  EXPECT_EQ(Spin->MaxValue(), 5);
  EXPECT_EQ(Spin->Text(), "2");
  Spin->SetValueType(svtFloat);
  EXPECT_EQ(Spin->Text(), "2");

  // Without limits an integer value stays within the 32-bit range.
  Spin->SetMinValue(0);
  Spin->SetMaxValue(0);
  Spin->SetValueType(svtInteger);
  // With both limits 0 there are no limits, yet 1e12 is clamped to 2147483647 and -1e12 to
  // -2147483648.
  Spin->SetValue(1e12);
  EXPECT_EQ(Spin->Text(), "2147483647");
  Spin->SetValue(-1e12);
  EXPECT_EQ(Spin->Text(), "-2147483648");

  // A new prefix or place rewrites the text around the same number.
  Spin->SetValue(12);
  Spin->SetPrefix(" kg");
  EXPECT_EQ(Spin->Text(), "12 kg");
  Spin->SetPrefix(" m");
  EXPECT_EQ(Spin->Text(), "12 m");
  Spin->SetPrefixPlace(ppStart);
  // At the start the prefix is put in front exactly as given, leading space included.
  EXPECT_EQ(Spin->Text(), " m12");
  EXPECT_EQ(Spin->Value(), 12);
}

TEST_F(SpinEditTest, TypedCharactersPassByTypeLimitsAndLocale) {
  struct TCase {
    TzvBarSpinEditValueType Type;
    double Min;
    char Separator;
    const char* Typed;
    const char* Shown;
  };
  const TCase Cases[] = {
      {svtInteger, 0, '.', "-a1,2.3", "123"},  // no minus while the minimum is not negative
      {svtInteger, -5, '.', "-a1,2.3", "-123"},
      {svtFloat, -5, '.', "-1,2.3", "-12.3"},
      {svtFloat, -5, ',', "-1,2.3", "-1,23"},
  };
  for (const TCase& C : Cases) {
    FormatSettings().DecimalSeparator = C.Separator;
    Spin->SetValueType(C.Type);
    Spin->SetMaxValue(100);
    Spin->SetMinValue(C.Min);
    OpenAndFocus();
    Type(C.Typed);
    EXPECT_EQ(EditText(Link), C.Shown) << C.Typed;
    Press(VK_ESCAPE);
    // Escape and then closing any bar control still open let the next case open the popup afresh.
    if (TCustomzvBarControl* Head = ActiveBarControl()) Head->CloseAll();
    THeadless::ProcessMessages();
  }
}

TEST_F(SpinEditTest, UpAndDownStepTheLiveTextAndAHeldKeyRepeats) {
  Spin->SetIncrement(5);
  Spin->SetText("10");
  OpenAndFocus();
  // With an increment of 5 the live text goes from 10 to 15, while the item keeps 10 until Return
  // commits.
  Press(VK_UP);
  EXPECT_EQ(EditText(Link), "15");
  EXPECT_EQ(Spin->Text(), "10") << "stepping edits the live text";
  Press(VK_DOWN);
  Press(VK_DOWN);
  EXPECT_EQ(EditText(Link), "5");
  EXPECT_EQ(MenuOf(Popup->ItemLinks())->SelectedControl(), Link->Control()) << "the keys stay in the edit";

  Steps.clear();
  // The key is held for 1000 ms of virtual clock with repeat on; each step adds 5 to the 5 left by
  // the two downs, giving 5 + 5 * steps.
  THeadless::SetKeyRepeat(true);
  THeadless::KeyDown(VK_UP);
  THeadless::ProcessMessages();
  EXPECT_EQ(Control()->PressedButton(), sebUp);
  Run(1000);
  THeadless::KeyUp(VK_UP);
  THeadless::ProcessMessages();
  EXPECT_GT(Steps.size(), 3u) << "the keyboard repeats the step";
  EXPECT_EQ(EditText(Link), std::to_string(5 + 5 * int(Steps.size())));
  EXPECT_EQ(Control()->PressedButton(), sebNone);
  Press(VK_RETURN);
  EXPECT_EQ(Spin->Value(), 5 + 5 * int(Steps.size()));
}

TEST_F(SpinEditTest, AHeldButtonRepeatsOnTheClockAndPausesOffIt) {
  Spin->SetText("0");
  OpenAndFocus();
  const DWORD DoubleClick = GetDoubleClickTime();
  MoveTo(ButtonAt(sebUp));
  const DWORD Start = THeadless::Now();
  THeadless::MouseDown();
  THeadless::ProcessMessages();
  ASSERT_EQ(Steps.size(), 1u) << "a step at the press";
  EXPECT_EQ(Control()->PressedButton(), sebUp);
  EXPECT_TRUE(Control()->ButtonDownLook());
  // One step comes at the press and the second exactly at the double-click time. Every 100 ms
  // after that comes another, so 300 ms more bring the count to 5.
  Run(DoubleClick - 10);
  EXPECT_EQ(Steps.size(), 1u);
  Run(10);
  ASSERT_EQ(Steps.size(), 2u) << "the second step at the double-click time";
  EXPECT_EQ(Steps[1].At - Start, DoubleClick);
  Run(300);
  ASSERT_EQ(Steps.size(), 5u) << "then every 100 ms";
  EXPECT_EQ(Steps[4].At - Steps[3].At, 100u);

  // Off the button the steps pause; back on it they go on.
  const TRect Menu = MenuOf(Popup->ItemLinks())->BoundsRect();
  MoveTo(TPoint{Menu.Left + 5, Menu.Top + 5});
  EXPECT_FALSE(Control()->ButtonDownLook());
  // Off the button 500 ms bring no step; back on it, 200 ms bring two more, making 7. Seven steps
  // up from 0 give the text "7".
  Run(500);
  EXPECT_EQ(Steps.size(), 5u);
  MoveTo(ButtonAt(sebUp));
  Run(200);
  EXPECT_EQ(Steps.size(), 7u);
  THeadless::MouseUp();
  THeadless::ProcessMessages();
  EXPECT_FALSE(Control()->Repeating());
  EXPECT_EQ(Control()->PressedButton(), sebNone);
  Run(500);
  EXPECT_EQ(Steps.size(), 7u) << "the release stops the repeat";
  EXPECT_EQ(EditText(Link), "7");

  // The lower button steps down; the focus leaving stops the repeat too.
  Steps.clear();
  MoveTo(ButtonAt(sebDown));
  THeadless::MouseDown();
  // The press steps once, down from 7 to 6; the Tab then takes the focus away, and no step comes
  // in the next 1000 ms even with the button still held.
  THeadless::ProcessMessages();
  ASSERT_EQ(Steps.size(), 1u);
  EXPECT_EQ(Steps[0].Button, sebDown);
  EXPECT_EQ(EditText(Link), "6");
  Press(VK_TAB);
  EXPECT_FALSE(Control()->Focused());
  EXPECT_FALSE(Control()->Repeating());
  Run(1000);
  EXPECT_EQ(Steps.size(), 1u);
  THeadless::MouseUp();
  THeadless::ProcessMessages();
}

TEST_F(SpinEditTest, LiveTextsThatAreNoNumberStepFromTheValue) {
  // With ',' as separator, "1," is a half-typed fraction that reads as 1, and the empty and "-"
  // texts step from the value 3: up to 4, down back to 3.
  FormatSettings().DecimalSeparator = ',';
  Spin->SetValueType(svtFloat);
  Spin->SetMinValue(-10);
  Spin->SetMaxValue(10);
  Spin->SetText("3");
  OpenAndFocus();
  struct TCase {
    const char* Live;
    const char* Up;
    const char* Down;
  };
  // A half-typed fraction reads as its number.
  for (const TCase& C : {TCase{"", "4", "3"}, TCase{"-", "4", "3"}, TCase{"1,", "2", "1"}}) {
    Press(VK_BACK);
    // The ASSERT makes sure the live text is exactly the case's text before stepping; End and
    // three backspaces then clear the stepped text.
    if (*C.Live) Type(C.Live);
    ASSERT_EQ(EditText(Link), C.Live);
    Press(VK_UP);
    EXPECT_EQ(EditText(Link), C.Up) << '"' << C.Live << '"';
    Press(VK_DOWN);
    EXPECT_EQ(EditText(Link), C.Down);
    // Back to a text to type over.
    THeadless::KeyPress(VK_END);
    for (int I = 0; I < 3; ++I) Press(VK_BACK);
  }
  // The mouse repeat too steps from the value.
  Press(VK_BACK);
  Type("-");
  // With "-" as the live text, the press's first step also starts from the value 3 and shows 4.
  MoveTo(ButtonAt(sebUp));
  THeadless::MouseDown();
  THeadless::ProcessMessages();
  EXPECT_EQ(EditText(Link), "4");
  Run(100);
  THeadless::MouseUp();
  THeadless::ProcessMessages();
}
