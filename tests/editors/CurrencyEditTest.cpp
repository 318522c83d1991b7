// The currency editor on the test host: the character filter under both decimal separators, the range
// and the text written when editing ends, and pastes that must leave a number.

#include "EditorHost.h"
#include "editors/zvExEdtr.h"
#include "platform/vcl/Clipbrd.h"

namespace {

class TTestCurrency : public TzvInplaceCurrencyEdit {
 public:
  using TzvInplaceCurrencyEdit::TzvInplaceCurrencyEdit;
  long double Min = 0, Max = 0;
  long double GetMinValue() override { return Min; }
  long double GetMaxValue() override { return Max; }
};

class CurrencyEditTest : public EditorHostTest {
 protected:
  void TearDown() override {
    FormatSettings().DecimalSeparator = '.';
    EditorHostTest::TearDown();
  }
  TTestCurrency* OpenCurrency(const std::string& Text) {
    Host->Text = Text;
    return Open<TTestCurrency>();
  }
  static int Beeps() {
    int N = 0;
    for (const auto& S : THeadless::Sounds()) N += S.rfind("Beep", 0) == 0;
    return N;
  }
};

TEST_F(CurrencyEditTest, TypedCharactersUnderBothSeparators) {
  const struct {
    char Separator;
    const char* Text;
    int SelStart, SelEnd;
    const char* Typed;
    const char* Expected;  // unchanged with a beep when it equals Text
  } Cases[] = {
      {'.', "", 0, 0, ".", ""},             // "." is no number
      {'.', "0", 1, 1, ".", "0."},          // "0." is
      {'.', "0.12", 4, 4, "3", "0.12"},     // a third decimal
      {'.', "0.12", 0, 0, "3", "30.12"},    // a digit before the separator
      {'.', "0.12", 3, 4, "9", "0.19"},     // replacing a decimal keeps two
      {'.', "2", 1, 1, "e", "2"},           // "2e" does not convert
      {'.', "25", 1, 1, "e", "2e5"},        // "2e5" does
      {'.', "1.5e3", 5, 5, "7", "1.5e37"},  // exponent digits are no decimals
      {'.', "", 0, 0, "+", ""},             // a lone plus is refused
      {'.', "5", 0, 0, "+", "+5"},          // a plus before a digit is not
      {'.', "", 0, 0, "-", "-"},            // a lone minus starts a number
      {'.', "-", 1, 1, "-", "-"},           // "--" is none
      {'.', "12", 0, 2, "7", "7"},          // the selection is replaced
      {'.', "1", 1, 1, "a", "1"},           // letters never
      {'.', "1", 1, 1, ",", "1."},          // a comma arrives as the separator
      {',', "1", 1, 1, ".", "1,"},          // and so does a point under ','
      {',', "1", 1, 1, ",", "1,"},
      {',', "0,12", 4, 4, "3", "0,12"},
      {',', "1,5", 3, 3, "E", "1,5"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Text) + " + " + C.Typed + " under " + C.Separator);
    FormatSettings().DecimalSeparator = C.Separator;
    auto* E = OpenCurrency(C.Text);
    SendMessage(E->Handle(), EM_SETSEL, WPARAM(C.SelStart), LPARAM(C.SelEnd));
    THeadless::ClearSounds();
    THeadless::TypeText(C.Typed);
    Pump();
    EXPECT_EQ(E->Text(), C.Expected);
    EXPECT_EQ(Beeps(), std::string(C.Expected) == C.Text ? 1 : 0);
    E->Free();
  }
}

TEST_F(CurrencyEditTest, EndingTheEditWritesTheNumberWithinTheRange) {
  const struct {
    long double Min, Max;
    const char* Text;
    const char* Stored;
  } Cases[] = {
      {0, 0, "2e5", "200000"},  {0, 0, "1.50", "1.5"}, {0, 0, "-5", "-5"},  // no range: negatives stay
      {0, 0, "", "0"},          {0, 0, "-", "0"},      {1, 10, "0.5", "1"},  {1, 10, "20", "10"},
      {1, 10, "7.25", "7.25"},  {1, 10, "abc", "1"},   {-3, -3, "-9", "-9"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    auto* E = OpenCurrency("");
    E->Min = C.Min;
    E->Max = C.Max;
    E->SetText(C.Text);
    ASSERT_TRUE(Host->EndEdit(E));
    EXPECT_EQ(Host->Stored, C.Stored);
    E->Free();
  }
  // The written text follows the separator.
  FormatSettings().DecimalSeparator = ',';
  auto* E = OpenCurrency("");
  E->SetText("1,25");
  ASSERT_TRUE(Host->EndEdit(E));
  EXPECT_EQ(Host->Stored, "1,25");
}

TEST_F(CurrencyEditTest, APasteThatLeavesNoNumberIsUndoneByEitherKey) {
  const struct {
    const char* Clip;
    UINT Key, Mods;
    const char* Expected;
    bool AllSelected;
  } Cases[] = {
      {"abc", 'V', THeadless::Ctrl, "12.5", true},
      {"abc", VK_INSERT, THeadless::Shift, "12.5", true},
      {"1,000", 'V', THeadless::Ctrl, "12.5", true},
      {"7", 'V', THeadless::Ctrl, "12.57", false},
      {"e3", VK_INSERT, THeadless::Shift, "12.5e3", false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Clip);
    Clipboard()->SetAsText(C.Clip);
    auto* E = OpenCurrency("12.5");
    E->MoveCaretToEnd();
    THeadless::KeyPress(C.Key, C.Mods);
    Pump();
    EXPECT_EQ(E->Text(), C.Expected);
    EXPECT_EQ(E->GetSelLength(), C.AllSelected ? 4 : 0);
    E->Free();
  }
  // A read-only editor takes no paste at all.
  Clipboard()->SetAsText("7");
  auto* E = OpenCurrency("12.5");
  E->SetReadOnly(true);
  E->MoveCaretToEnd();
  THeadless::KeyPress('V', THeadless::Ctrl);
  SendMessage(E->Handle(), WM_PASTE, 0, 0);
  Pump();
  EXPECT_EQ(E->Text(), "12.5");
}

}  // namespace
