// The drop-down calculator on a form, driven by keys and the mouse: the arithmetic, entry limits, memory,
// the clipboard, the three looks, and rescaling.

#include <functional>
#include <string>
#include <vector>

#include "EditorsFixture.h"
#include "editors/zvCalc.h"
#include "platform/base/TypInfo.h"
#include "platform/gdi/Colors.h"
#include "platform/vcl/Clipbrd.h"

namespace {

// A calculator that keeps its display in a string, as a display of its own would.
class TTestCalculator : public TCustomzvCalculator {
  ZV_CLASS(TTestCalculator, TCustomzvCalculator)
  using TCustomzvCalculator::TCustomzvCalculator;
  // Starts as "0", the display of a cleared calculator. The GetValue test writes it directly.
  std::string Display = "0";
  void GetDisplayText(std::string& Text) override { Text = Display; }
  void SetDisplayText(const std::string& Text) override { Display = Text; }
};

class CalculatorTest : public EditorsTest {
 protected:
  void SetUp() override {
    EditorsTest::SetUp();
    // Defaults first, then a fixed decimal separator, thousand separator and currency string, so
    // the display and paste cases do not depend on the machine.
    FormatSettings() = TFormatSettings::Defaults();
    FormatSettings().DecimalSeparator = '.';
    FormatSettings().ThousandSeparator = ',';
    FormatSettings().CurrencyString = "$";
    Form = NewForm(100, 100, 500, 400);
    Calc = New<TTestCalculator>(Form);
    Calc->SetParent(Form);
    Calc->SetLeft(10);
    Calc->SetTop(10);
    Pump();
    // Focus, so that typed keys reach the calculator.
    Calc->SetFocus();
    Pump();
    // Sounds made during setup are cleared so beep counts start at zero.
    THeadless::ClearSounds();
  }
  void TearDown() override {
    EditorsTest::TearDown();
    FormatSettings() = TFormatSettings::Defaults();
  }
  // Keys as the test writes them: one character a key, '~' for F9 (+/-), 'c' clears, 'r' is 1/x, '@'
  // is sqrt, '<' Backspace.
  void Keys(const std::string& Text) {
    // Each character is one keystroke. Characters other than '~' and '<' are typed as text, e.g.
    // '+', '%', 'c', 'r', '@'.
    for (char Ch : Text) {
      if (Ch == '~')
        THeadless::KeyPress(VK_F9);
      else if (Ch == '<')
        THeadless::KeyPress(VK_BACK);
      else
        THeadless::TypeText(std::string(1, Ch));
    }
    // One pump after the whole string, so the assertions see the display after the last key.
    Pump();
  }
  // The screen point at a button's centre, for the mouse helpers.
  TPoint Centre(TzvCalcButtonKind Kind) {
    const TRect& R = Calc->Button(Kind).Bounds;
    return Calc->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  // Screen pixels of a button's face whose colour is near Color.
  int PixelsNear(TzvCalcButtonKind Kind, COLORREF Color) {
    // A single screenshot serves every pixel read below.
    auto Shot = THeadless::Screenshot();
    const TRect& R = Calc->Button(Kind).Bounds;
    const TPoint O = Calc->ClientToScreen({0, 0});
    int N = 0;
    // A 3-pixel inset on each side leaves out the button's edges, so only the face and the caption
    // are counted.
    for (int Y = R.Top + 3; Y < R.Bottom - 3; ++Y)
      for (int X = R.Left + 3; X < R.Right - 3; ++X) {
        const COLORREF C = Shot->PixelColor(O.X + X, O.Y + Y);
        // Within 40 per channel, exclusive: a red of 230 is near 255, but 215 is not.
        const auto Near = [](int A, int B) { return A - B < 40 && B - A < 40; };
        if (Near(GetRValue(C), GetRValue(Color)) && Near(GetGValue(C), GetGValue(Color)) &&
            Near(GetBValue(C), GetBValue(Color)))
          ++N;
      }
    return N;
  }
  COLORREF ScreenPixel(int X, int Y) {
    const TPoint P = Calc->ClientToScreen({X, Y});
    return THeadless::Screenshot()->PixelColor(P.X, P.Y);
  }
  // Every sound the headless host records counts as a beep.
  std::size_t Beeps() { return THeadless::Sounds().size(); }

  TForm* Form = nullptr;
  TTestCalculator* Calc = nullptr;
};

TEST_F(CalculatorTest, CreationDefaultsAndThePublishedTabStop) {
  EXPECT_EQ(Calc->Color(), clBtnFace);
  EXPECT_FALSE(Calc->Ctl3D());
  EXPECT_FALSE(Calc->ParentColor());
  EXPECT_TRUE(Calc->TabStop());
  EXPECT_EQ(Calc->ButtonStyle(), bsStandard);
  EXPECT_EQ(Calc->Precision(), 13);
  EXPECT_EQ(Calc->LastOperator(), cbEqual);
  EXPECT_EQ(Calc->Button(cbDecimal).Text, ".");
  EXPECT_EQ(Calc->Button(cbRev).Text, "1/x");
  EXPECT_EQ(Calc->Button(cbRev).Color, TColor(0x800000));
  // The text shown while the calculator is in its error state.
  EXPECT_EQ(CalcErrorText(), "Error");
  // TabStop is written only when it is off.
  const TPropInfo* TabStop = GetPropInfo(TTestCalculator::StaticClass(), "TabStop");
  ASSERT_NE(TabStop, nullptr);
  EXPECT_TRUE(TabStop->IsDefault(Calc));
  const LONG_PTR Style = GetWindowLongPtr(Calc->Handle(), GWL_STYLE);
  EXPECT_NE(Style & WS_TABSTOP, 0);
  EXPECT_NE(Style & WS_CLIPCHILDREN, 0);
  Calc->SetTabStop(false);
  EXPECT_FALSE(TabStop->IsDefault(Calc));
}

// Operators apply left to right: 12+7 gives 19, then *2 gives 38. "@" acts on the current entry:
// 5+sqrt(9) is 8. "%" takes a percent of the first operand: 100-5% is 100-5, and 50/4% is 50/0.04.
// "=" after a result does not repeat the operation. 1/7 is cut to 13 digits. A second "." is
// ignored, and zero takes no sign.
TEST_F(CalculatorTest, KeysToDisplay) {
  struct Case {
    const char* Keys;
    const char* Display;
  } Cases[] = {
      {"12+7*2=", "38"},
      {"5+9@=", "8"},
      {"9@+1=", "4"},
      {"100-5%", "95"},
      {"50/4%", "1250"},
      {"7r", "0.1428571428571"},
      {"2+3=", "5"},
      {"2+3==", "5"},
      {"200+10%", "220"},
      {"200*10%", "20"},
      {"200*10%=", "20"},
      {"1.5+.25=", "1.75"},
      {"1..2", "1.2"},
      {"5~", "-5"},
      {"0~", "0"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Keys);
    // Each case starts from a cleared calculator.
    Keys("c");
    Keys(C.Keys);
    EXPECT_EQ(Calc->Display, C.Display);
  }
}

// Once in error, each further digit or operator raises OnError again and leaves "Error". Only "c"
// returns to "0" and state 0; the state is 2 in error. The cases: sqrt(-2), then 5/0, then 1/0.
// Each OnError call beeps, five in all.
TEST_F(CalculatorTest, ErrorsStayUntilCleared) {
  int Errors = 0;
  Calc->OnError = [&](TObject*) { ++Errors; };
  struct Case {
    const char* Keys;
    const char* Display;
    int Errors;  // OnError calls so far
  } Cases[] = {{"2~@", "Error", 1}, {"7", "Error", 2}, {"+", "Error", 3}, {"c", "0", 3},
               {"5/0=", "Error", 4}, {"c0r", "Error", 5}, {"c", "0", 5}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Keys);
    Keys(C.Keys);
    EXPECT_EQ(Calc->Display, C.Display);
    EXPECT_EQ(Errors, C.Errors);
    EXPECT_EQ(Calc->State(), std::string(C.Display) == "Error" ? 2 : 0);
  }
  EXPECT_EQ(Beeps(), 5u);
  // Delete is CE: it leaves the error too.
  Keys("5/0=");
  THeadless::KeyPress(VK_DELETE);
  Pump();
  EXPECT_EQ(Calc->Display, "0");
  EXPECT_EQ(Calc->State(), 0);
}

// The precision caps an entry's digits. A rejected key beeps once: at precision 4, "12345" keeps
// "1234". The sign does not count, so "-1234" still rejects a fifth digit.
TEST_F(CalculatorTest, DigitLimitsFollowThePrecision) {
  struct Case {
    int Precision;
    const char* Keys;
    const char* Display;
    std::size_t Beeps;
  } Cases[] = {
      {4, "12345", "1234", 1},
      {4, "1234~5", "-1234", 1},
      {4, "123~4", "-1234", 0},
      {1, "123", "12", 1},
      {13, "12345678901234", "1234567890123", 1},
      {4, "1.235", "1.23", 1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Keys);
    Calc->SetPrecision(std::uint8_t(C.Precision));
    Keys("c");
    // Sounds cleared after the clear, so only the case's keys are counted.
    THeadless::ClearSounds();
    Keys(C.Keys);
    EXPECT_EQ(Calc->Display, C.Display);
    EXPECT_EQ(Beeps(), C.Beeps);
  }
}

// Back leaves "0" rather than "-" or an empty display. After an operator, it clears the new entry
// to "0".
TEST_F(CalculatorTest, BackRemovesOneCharacterAPress) {
  struct Case {
    const char* Keys;
    const char* Display;
  } Cases[] = {{"12<", "1"}, {"5~<", "0"}, {"1<", "0"}, {"123<<", "1"}, {"12+<", "0"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Keys);
    Keys("c");
    Keys(C.Keys);
    EXPECT_EQ(Calc->Display, C.Display);
  }
  // Held down, Back repeats.
  Keys("c123456");
  THeadless::KeyDown(VK_BACK);
  // Held for 700 ms of simulated time, Back must repeat enough to leave fewer than five of the six
  // characters.
  THeadless::RunFor(700);
  THeadless::KeyUp(VK_BACK);
  Pump();
  EXPECT_LT(Calc->Display.size(), 5u);
}

// MC and MR are greyed, with grey captions and none in the memory colour, while memory is 0.
TEST_F(CalculatorTest, MemoryAndItsGreyedButtons) {
  const COLORREF MemoryColour = 0x0000FF;
  EXPECT_TRUE(Calc->Button(cbMC).Grayed);
  EXPECT_TRUE(Calc->Button(cbMR).Grayed);
  EXPECT_EQ(PixelsNear(cbMR, MemoryColour), 0);
  EXPECT_GT(PixelsNear(cbMR, ColorToRGB(clGrayText)), 0);
  struct Case {
    const char* Keys;
    UINT Key;  // with Ctrl: L MC, M MS, P M+, R MR
    const char* Display;
    double Memory;
  } Cases[] = {
      {"0", 'M', "0", 0},  {"3", 'M', "3", 3},     {"c4", 'P', "4", 7},  {"c", 'R', "7", 7},
      {"+1=", 'M', "8", 8}, {"", 'L', "8", 0},     {"c5", 'P', "5", 5},  {"~", 'P', "-5", 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.Keys) + " " + char(C.Key));
    Keys(C.Keys);
    THeadless::KeyPress(C.Key, THeadless::Ctrl);
    Pump();
    EXPECT_EQ(Calc->Display, C.Display);
    EXPECT_EQ(Calc->Memory(), C.Memory);
    const bool Empty = C.Memory == 0;
    EXPECT_EQ(Calc->Button(cbMC).Grayed, Empty);
    EXPECT_EQ(Calc->Button(cbMR).Grayed, Empty);
    EXPECT_EQ(PixelsNear(cbMR, MemoryColour) > 0, !Empty);
  }
  // A recalled number is an entry: the next operator computes with it.
  Keys("c9");
  THeadless::KeyPress('M', THeadless::Ctrl);
  Keys("c2+");
  THeadless::KeyPress('R', THeadless::Ctrl);
  Keys("=");
  EXPECT_EQ(Calc->Display, "11");
}

// Currency strings and spaces are dropped. Thousand separators, letters and a bare "$" are not
// accepted, and each of these cases expects "0" in place of the 9 typed before.
TEST_F(CalculatorTest, PasteAndCopyThroughTheClipboard) {
  struct Case {
    const char* Clip;
    bool ShiftInsert;  // else Ctrl+V
    const char* Display;
  } Cases[] = {
      {"$12.5", true, "12.5"}, {" 7 $", false, "7"},    {"1,234", true, "0"},
      {"abc", false, "0"},     {"-3.25", true, "-3.25"}, {"$", false, "0"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Clip);
    Keys("c9");
    Clipboard()->SetAsText(C.Clip);
    if (C.ShiftInsert)
      THeadless::KeyPress(VK_INSERT, THeadless::Shift);
    else
      THeadless::KeyPress('V', THeadless::Ctrl);
    Pump();
    EXPECT_EQ(Calc->Display, C.Display);
  }
  // A pasted number is an entry: it computes with the pending operator.
  Keys("c2+");
  // Pasted after "2+", "$40" becomes 40 and "=" gives 42.
  Clipboard()->SetAsText("$40");
  THeadless::KeyPress(VK_INSERT, THeadless::Shift);
  Keys("=");
  EXPECT_EQ(Calc->Display, "42");
  for (bool CtrlInsert : {true, false}) {
    // The clipboard is emptied first, so "42" can only come from the copy.
    Clipboard()->SetAsText("");
    if (CtrlInsert)
      THeadless::KeyPress(VK_INSERT, THeadless::Ctrl);
    else
      THeadless::KeyPress('C', THeadless::Ctrl);
    Pump();
    EXPECT_EQ(Clipboard()->AsText(), "42");
    EXPECT_EQ(Calc->Display, "42");  // Ctrl+C is no clear
  }
}

// A non-number display raises EConvertError, and an empty display reads as 0.
TEST_F(CalculatorTest, ANonNumberDisplayRaisesFromGetValue) {
  Calc->Display = "abc";
  EXPECT_THROW(Calc->GetValue(), EConvertError);
  Calc->Display = "";
  EXPECT_EQ(Calc->GetValue(), 0);
}

TEST_F(CalculatorTest, EventsSeeAndMayChangeTheButton) {
  std::vector<int> Clicked;
  int Results = 0, Changes = 0;
  // Kind is passed by reference, so the handler can replace the button. Clicked records the kinds
  // as they arrived, and the 7 acts as 8: 8+1=9.
  Calc->OnButtonClick = [&](TObject*, TzvCalcButtonKind& Kind) {
    Clicked.push_back(Kind);
    if (Kind == cbNum7) Kind = cbNum8;
  };
  // Fired by "=" and by "%".
  Calc->OnResult = [&](TObject*) { ++Results; };
  Calc->OnDisplayChange = [&](TObject*) { ++Changes; };
  Keys("c7+1=");
  EXPECT_EQ(Calc->Display, "9");
  EXPECT_EQ(Clicked, (std::vector<int>{cbClear, cbNum7, cbAdd, cbNum1, cbEqual}));
  EXPECT_EQ(Results, 1);
  Keys("%");
  EXPECT_EQ(Results, 2);
  // "8", "0" as the second entry starts, "1", "9" ("c" on "0" changes nothing).
  EXPECT_EQ(Changes, 4);
}

TEST_F(CalculatorTest, AKeyShowsItsButtonPressedUntilReleased) {
  const TRect R = Calc->Button(cbNum5).Bounds;
  // A pixel one in from the button's top-left corner, compared before the press, during it and
  // after it.
  const COLORREF Up = ScreenPixel(R.Left + 1, R.Top + 1);
  THeadless::KeyDown('5');
  Pump();
  EXPECT_EQ(Calc->Display, "5");
  EXPECT_TRUE(Calc->Button(cbNum5).Down);
  EXPECT_EQ(Calc->KeyButton(), cbNum5);
  EXPECT_NE(ScreenPixel(R.Left + 1, R.Top + 1), Up);
  THeadless::KeyUp('5');
  Pump();
  EXPECT_FALSE(Calc->Button(cbNum5).Down);
  EXPECT_EQ(ScreenPixel(R.Left + 1, R.Top + 1), Up);
  // Enter is "=" pressed at once; a new key releases the old one.
  Keys("+2");
  // Enter's key-down already computes 5+2=7 and shows "=" down. Esc's key-down releases "=",
  // presses "C" and clears. Releasing Esc and then Enter leaves nothing pressed.
  THeadless::KeyDown(VK_RETURN);
  Pump();
  EXPECT_EQ(Calc->Display, "7");
  EXPECT_TRUE(Calc->Button(cbEqual).Down);
  THeadless::KeyDown(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(Calc->Button(cbEqual).Down);
  EXPECT_TRUE(Calc->Button(cbClear).Down);
  EXPECT_EQ(Calc->Display, "0");
  THeadless::KeyUp(VK_ESCAPE);
  THeadless::KeyUp(VK_RETURN);
  Pump();
  EXPECT_FALSE(Calc->Button(cbClear).Down);
}

TEST_F(CalculatorTest, TheMouseActsOnReleaseOverThePressedButton) {
  Keys("c");
  const TPoint Seven = Centre(cbNum7), Eight = Centre(cbNum8);
  THeadless::Click(Seven.X, Seven.Y);
  Pump();
  EXPECT_EQ(Calc->Display, "7");
  // Pressed, dragged off, released: nothing; back on while held: pressed again.
  THeadless::MouseMove(Seven.X, Seven.Y);
  THeadless::MouseDown();
  Pump();
  EXPECT_TRUE(Calc->Tracking());
  EXPECT_TRUE(Calc->Button(cbNum7).Down);
  THeadless::MouseMove(Eight.X, Eight.Y);
  Pump();
  EXPECT_FALSE(Calc->Button(cbNum7).Down);
  EXPECT_FALSE(Calc->Button(cbNum8).Down);
  THeadless::MouseUp();
  Pump();
  EXPECT_EQ(Calc->Display, "7");
  EXPECT_FALSE(Calc->Tracking());
  THeadless::MouseMove(Seven.X, Seven.Y);
  THeadless::MouseDown();
  THeadless::MouseMove(Eight.X, Eight.Y);
  THeadless::MouseMove(Seven.X, Seven.Y);
  Pump();
  EXPECT_TRUE(Calc->Button(cbNum7).Down);
  THeadless::MouseUp();
  Pump();
  EXPECT_EQ(Calc->Display, "77");
  // The right button presses nothing.
  THeadless::Click(Seven.X, Seven.Y, VK_RBUTTON);
  Pump();
  EXPECT_EQ(Calc->Display, "77");
}

TEST_F(CalculatorTest, ExtraFlatButtonsShowEdgesOnlyWhenHot) {
  Calc->SetButtonStyle(bsExtraFlat);
  Pump();
  const TRect R = Calc->Button(cbNum7).Bounds;
  const COLORREF Face = ColorToRGB(clBtnFace), Light = ColorToRGB(clBtnHighlight);
  // In the extra flat look, a corner pixel of the face shows an edge only on the hot button.
  EXPECT_EQ(ScreenPixel(R.Left, R.Top), Face);
  const TPoint Seven = Centre(cbNum7);
  THeadless::MouseMove(Seven.X, Seven.Y);
  Pump();
  EXPECT_EQ(Calc->HotButton(), cbNum7);
  EXPECT_EQ(ScreenPixel(R.Left, R.Top), Light);
  const TPoint Eight = Centre(cbNum8);
  THeadless::MouseMove(Eight.X, Eight.Y);
  Pump();
  EXPECT_EQ(Calc->HotButton(), cbNum8);
  EXPECT_EQ(ScreenPixel(R.Left, R.Top), Face);
  // Out of the control: no hot button.
  const TPoint Outside = Calc->ClientToScreen({Calc->ClientWidth() + 30, 10});
  THeadless::MouseMove(Outside.X, Outside.Y);
  Pump();
  EXPECT_EQ(Calc->HotButton(), cbNone);
  const TRect R8 = Calc->Button(cbNum8).Bounds;
  EXPECT_EQ(ScreenPixel(R8.Left, R8.Top), Face);
  // The flat look always has its edges; the standard one never tracks.
  Calc->SetButtonStyle(bsFlat);
  Pump();
  EXPECT_EQ(ScreenPixel(R.Left, R.Top), Light);
  Calc->SetButtonStyle(bsStandard);
  THeadless::MouseMove(Seven.X, Seven.Y);
  Pump();
  EXPECT_EQ(Calc->HotButton(), cbNone);
}

// Disabled, every caption turns from blue to grey text with a highlight shadow.
TEST_F(CalculatorTest, ADisabledCalculatorGreysEveryCaption) {
  const COLORREF Blue = 0xFF0000;
  EXPECT_GT(PixelsNear(cbNum7, Blue), 0);
  EXPECT_EQ(PixelsNear(cbNum7, ColorToRGB(clGrayText)), 0);
  Calc->SetEnabled(false);
  Pump();
  EXPECT_EQ(PixelsNear(cbNum7, Blue), 0);
  EXPECT_GT(PixelsNear(cbNum7, ColorToRGB(clGrayText)), 0);
  // The embossed shadow one pixel lower right.
  EXPECT_GT(PixelsNear(cbNum7, ColorToRGB(clBtnHighlight)), 0);
}

// The asked size snaps to one of fixed button grids. 306x201 becomes 304x201, with 42x33 buttons
// and a gap of 6, so "=" ends at 298 and at 195. Setting the snapped size again must leave it and
// the buttons unchanged.
TEST_F(CalculatorTest, ResizingSnapsToTheButtons) {
  struct Case {
    int Width, Height;       // asked for
    int ClientW, ClientH;    // snapped to
    int ButtonW, ButtonH, Gap, Wide, Font;
  } Cases[] = {
      {306, 201, 304, 201, 42, 33, 6, 71, 12},
      {100, 60, 204, 134, 28, 22, 4, 48, 8},
      {408, 268, 404, 268, 56, 44, 8, 95, 16},
      // The size at creation is not a fixed point.
      {207, 137, 210, 139, 29, 23, 4, 49, 8},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Width) + "x" + std::to_string(C.Height));
    Calc->SetBounds(10, 10, C.Width, C.Height);
    Pump();
    EXPECT_EQ(Calc->ClientWidth(), C.ClientW);
    EXPECT_EQ(Calc->ClientHeight(), C.ClientH);
    EXPECT_EQ(Calc->ButtonWidth(), C.ButtonW);
    EXPECT_EQ(Calc->ButtonHeight(), C.ButtonH);
    EXPECT_EQ(Calc->GapX(), C.Gap);
    EXPECT_EQ(Calc->GapY(), C.Gap);
    EXPECT_EQ(Calc->WideButtonWidth(), C.Wide);
    EXPECT_EQ(Calc->FontSize(), C.Font);
    // The last keypad column and the "C" button end one gap short of the right edge.
    EXPECT_EQ(Calc->Button(cbEqual).Bounds.Right, C.ClientW - C.Gap);
    EXPECT_EQ(Calc->Button(cbClear).Bounds.Right, C.ClientW - C.Gap);
    EXPECT_EQ(Calc->Button(cbEqual).Bounds.Bottom, C.ClientH - C.Gap);
    EXPECT_EQ(Calc->Button(cbBack).Bounds.Width(), C.Wide);
    // A fixed point: the snapped size stays.
    Calc->SetBounds(10, 10, C.ClientW, C.ClientH);
    Pump();
    EXPECT_EQ(Calc->ClientWidth(), C.ClientW);
    EXPECT_EQ(Calc->ClientHeight(), C.ClientH);
    EXPECT_EQ(Calc->ButtonHeight(), C.ButtonH);
  }
}

TEST_F(CalculatorTest, PicturesOfTheThreeLooks) {
  Keys("c");
  for (int Size : {1, 2}) {
    for (TzvButtonStyle Style : {bsStandard, bsFlat, bsExtraFlat}) {
      // 204x134 and its double 408x268 are both sizes the resizing cases show as fixed points.
      Calc->SetBounds(10, 10, 204 * Size, 134 * Size);
      Calc->SetButtonStyle(Style);
      // The button frame is shown only in the flat look.
      Calc->SetShowButtonFrame(Style == bsFlat);
      const TPoint Hot = Centre(cbNum5);
      THeadless::MouseMove(Hot.X, Hot.Y);
      Pump();
      // Names is indexed by the style value, so its order has to follow bsStandard, bsFlat,
      // bsExtraFlat.
      static const char* Names[] = {"standard", "flat", "extraflat"};
      const std::string Name = NextToProgram(std::string("editors_calc_") + Names[Style] + "_x" + std::to_string(Size) + ".png");
      EXPECT_TRUE(THeadless::SaveWindowScreenshot(Calc->Handle(), Name));
    }
  }
}

}  // namespace
