// The mask editor on a test host: typing, deleting, pasting, validation and the host's ending order.

#include <random>

#include "EditorHost.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/StdCtrls.h"

namespace {

using TMaskEditor = TCountingEditor<TzvInplaceMaskEdit>;

class MaskEditorTest : public EditorHostTest {
 protected:
  // Sets the mask and the cell text on the host before Open, so the opened editor starts from
  // them. It then puts the cursor at 0 and lets CheckCursor move it, so every test starts from a
  // known selection.
  TMaskEditor* OpenMask(const std::string& Mask, const std::string& Text = "") {
    Host->Mask = Mask;
    Host->Text = Text;
    auto* E = Open<TMaskEditor>();
    E->SetCursor(0);
    E->CheckCursor();
    return E;
  }
  // Returns the selection as start and end offsets. A one-character selection such as 6..7 is the
  // overwrite look these tests check for.
  static std::pair<int, int> Sel(TzvInplaceMaskEdit* E) {
    int S = 0, T = 0;
    E->GetSel(S, T);
    return {S, T};
  }
};

// With "(000) 000-0000;1;_" the blank text is 14 characters: four literals and ten digit
// positions. Typing "555" fills positions 1 to 3, and the selection jumps over ") " to 6..7.
TEST_F(MaskEditorTest, TypingFillsPositionsAndSkipsLiterals) {
  auto* E = OpenMask("(000) 000-0000;1;_");
  EXPECT_EQ(E->Text(), "(___) ___-____");
  EXPECT_EQ(E->MaxChars(), 14);
  THeadless::TypeText("555");
  Pump();
  EXPECT_EQ(E->Text(), "(555) ___-____");
  EXPECT_EQ(Sel(E), std::make_pair(6, 7));  // the next position selected: the overwrite look
  THeadless::ClearSounds();
  THeadless::TypeText("12x-3");  // 'x' beeps; '-' typed on a digit before the '-' literal skips it
  Pump();
  // Trace: "12" fills positions 6 and 7. 'x' is refused with a single beep. '-' at position 8
  // jumps to the literal at 9, leaving 8 blank. "3" fills 10, so the selection ends on 11..12.
  EXPECT_EQ(E->Text(), "(555) 12_-3___");
  EXPECT_EQ(THeadless::Sounds(), std::vector<std::string>{"Beep:0"});
  EXPECT_EQ(Sel(E), std::make_pair(11, 12));
}

// '>' upper-cases the following positions and '<' lower-cases them. The Cyrillic letter checks
// that the conversion is not limited to ASCII.
TEST_F(MaskEditorTest, CaseDirectivesConvertLettersOfAnyScript) {
  auto* E = OpenMask(">LL<LL");
  THeadless::TypeText("ab\u0416Q");
  Pump();
  EXPECT_EQ(E->Text(), "AB\u0436q");
}

// With the text "12-34", two Right presses from 0 land on 3..4 because the literal at 2 is stepped
// over. Backspace there blanks position 1, not the literal, and selects 1..2.
TEST_F(MaskEditorTest, BackspaceDelArrowsHomeAndEnd) {
  auto* E = OpenMask("00-00;1;_", "12-34");
  E->SetCursor(0);
  THeadless::KeyPress(VK_BACK);  // at the start: nothing
  Pump();
  EXPECT_EQ(E->Text(), "12-34");
  THeadless::KeyPress(VK_RIGHT);
  THeadless::KeyPress(VK_RIGHT);  // over the literal
  Pump();
  EXPECT_EQ(Sel(E), std::make_pair(3, 4));
  THeadless::KeyPress(VK_BACK);  // blanks the position before, literals skipped
  Pump();
  EXPECT_EQ(E->Text(), "1_-34");
  EXPECT_EQ(Sel(E), std::make_pair(1, 2));
  // End leaves an empty selection at 5, the end of the text. Shift+Home then selects all five
  // characters, and Delete blanks only the positions, keeping the '-'.
  THeadless::KeyPress(VK_END);
  Pump();
  EXPECT_EQ(Sel(E), std::make_pair(5, 5));
  THeadless::KeyPress(VK_HOME, THeadless::Shift);
  Pump();
  EXPECT_EQ(Sel(E), std::make_pair(0, 5));
  THeadless::KeyPress(VK_DELETE);
  Pump();
  EXPECT_EQ(E->Text(), "__-__");
}

TEST_F(MaskEditorTest, APasteThatLeavesARequiredPositionEmptyRaisesAtOnce) {
  std::vector<std::string> Errors;
  // Collects the messages the application's exception handler receives, so the paste's validation
  // error is observed without ending the test.
  Application->OnException = [&](TObject*, Exception& Ex) { Errors.push_back(Ex.Message()); };
  auto* E = OpenMask("(000) 000;1;_");
  Clipboard()->SetAsText("55x 12");
  E->SetCursor(1);
  // Pasting "55x 12" at 1: 'x' leaves position 3 blank, and the text runs out before position 8.
  // The paste is validated at once, and the selection goes to position 3, the first empty required
  // one.
  SendMessage(E->Handle(), WM_PASTE, 0, 0);
  Pump();
  EXPECT_EQ(E->Text(), "(55_) 12_");
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], "Invalid input value.  Use escape key to abandon changes");
  EXPECT_EQ(Sel(E), std::make_pair(3, 4));  // on the first empty required position
  // A complete paste is taken quietly.
  Errors.clear();
  // This paste starts at 0 with the literal '(' matching the mask and fills every required
  // position, so no exception reaches the handler.
  Clipboard()->SetAsText("(555) 123");
  E->SetCursor(0);
  SendMessage(E->Handle(), WM_PASTE, 0, 0);
  EXPECT_EQ(E->Text(), "(555) 123");
  EXPECT_TRUE(Errors.empty());
}

// Each case opens a fresh editor, types, ends the edit through the host and compares what the host
// stored. ";1" stores the literals and ";0" stores only the digits. The '!' mask case leaves the
// cell text "12" unchanged.
TEST_F(MaskEditorTest, ValuesOfUntouchedAndEditedMasks) {
  struct Case {
    const char* Mask;
    const char* Cell;
    const char* Typed;
    const char* Value;
  } Cases[] = {
      {"(000) 000;1;_", "", "", ""},  // untouched: empty, not the blank mask
      {"(000) 000;1;_", "", "555123", "(555) 123"},
      {"(000) 000;0;_", "", "555123", "555123"},
      {"!000;0;_", "12", "", "12"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Mask);
    auto* E = OpenMask(C.Mask, C.Cell);
    THeadless::TypeText(C.Typed);
    Pump();
    // EndEdit must succeed here, because each case is either untouched or complete. Free removes
    // the editor before the next case opens another.
    ASSERT_TRUE(Host->EndEdit(E));
    EXPECT_EQ(Host->Stored, C.Value);
    E->Free();
  }
}

// With ";1;0" the blank character is '0', itself a digit. The text is 8 characters with two ':'
// literals, so MaxChars and MaxLength are 8 while the engine counts 6 editable positions.
TEST_F(MaskEditorTest, FMaxCharsCountsTheWholeTextAndSixPositionsAreEditable) {
  auto* E = OpenMask("00:00:00;1;0");
  EXPECT_EQ(E->MaxChars(), 8);
  EXPECT_EQ(E->MaxLength(), 8);
  EXPECT_EQ(E->MaskBlank(), U'0');
  TzvEditMask M("00:00:00;1;0");
  EXPECT_EQ(M.EditableCount(), 6);
}

TEST_F(MaskEditorTest, TheHostsEndingOrderValidatesThenRevertsWhenClosing) {
  auto* E = OpenMask("000-000;1;_", "123-456");
  E->SetCursor(4);
  THeadless::KeyPress(VK_DELETE);
  Pump();
  // Deleting at position 4 blanks a required position, which is why the editor now reports that it
  // needs validation.
  EXPECT_EQ(E->Text(), "123-_56");
  EXPECT_TRUE(E->NeedsValidation());
  // Step 6 raises: the editor stays.
  EXPECT_FALSE(Host->EndEdit(E));
  EXPECT_TRUE(E->Shown());
  // A host that closes anyway: closing is set before the value is read, so the old text is taken.
  E->SetClosing(true);
  E->ValidateEdit();
  std::string Value;
  E->GetEditValue(Value);
  EXPECT_EQ(Value, "123-456");
}

// Typing "1" into "000;1;_" leaves two required positions empty. Enter validates first: one error
// reaches the handler, the key never reaches the host's KeyDown, and the selection lands on
// position 1, the first empty one.
TEST_F(MaskEditorTest, AHostKeyValidatesFirstAndAnInvalidTextKeepsIt) {
  std::vector<std::string> Errors;
  Application->OnException = [&](TObject*, Exception& Ex) { Errors.push_back(Ex.Message()); };
  auto* E = OpenMask("000;1;_");
  THeadless::TypeText("1");
  THeadless::KeyPress(VK_RETURN);
  Pump();
  EXPECT_EQ(Errors.size(), 1u);
  EXPECT_FALSE(Host->Logged("KeyDown:13"));
  EXPECT_EQ(Sel(E), std::make_pair(1, 2));
}

// The form's Cancel button would click on Esc. Here the editor takes the Esc itself, reverting
// "923" to "123", so Clicks stays 0.
TEST_F(MaskEditorTest, EscOfAModifiedTextDoesNotReachTheFormsCancelButton) {
  auto* Cancel = New<TButton>(Form);
  Cancel->SetParent(Form);
  Cancel->SetBounds(200, 160, 60, 20);
  Cancel->SetCancel(true);
  int Clicks = 0;
  Cancel->OnClick = [&](TObject*) { ++Clicks; };
  auto* E = OpenMask("000;1;_", "123");
  THeadless::TypeText("9");
  Pump();
  ASSERT_EQ(E->Text(), "923");
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  EXPECT_EQ(E->Text(), "123");
  EXPECT_EQ(Clicks, 0);
}

// At design time SetUnmaskedText validates immediately. "12" leaves a required position empty and
// throws EDBEditError; "123" fills all three positions.
TEST_F(MaskEditorTest, DesignTimeAnIncompleteValueRaises) {
  auto* E = New<TzvInplaceMaskEdit>(Form);
  E->SetParent(Form);
  E->SetDesigning(true);
  E->SetEditMask("000;1;_");
  EXPECT_THROW(E->SetUnmaskedText("12"), EDBEditError);
  EXPECT_NO_THROW(E->SetUnmaskedText("123"));
}

// Fuzzes three masks: a saved-literal phone mask, an end-aligned ':' mask with a space as the
// blank, and a mask with case directives, an escaped ';' literal and '*' as the blank.
TEST_F(MaskEditorTest, RandomKeysAndPastesKeepTheTextInShape) {
  const char* Masks[] = {"(000) 000-0000;1;_", "!99:99;0; ", ">LL-aa\\;CC;1;*"};
  Application->OnException = [](TObject*, Exception&) {};  // incomplete pastes raise
  // The fixed seed 24 repeats the same key sequence on every run.
  std::mt19937 Random(24);
  const UINT Keys[] = {VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_BACK, VK_DELETE, '1', '5', 'A', VK_OEM_MINUS};
  for (const char* Mask : Masks) {
    SCOPED_TRACE(Mask);
    auto* E = OpenMask(Mask);
    TzvEditMask M(Mask, U':', U'/');
    for (int Step = 0; Step < 120; ++Step) {
      // Kinds 0 to 9 press one key from Keys, 10 presses a shifted Left or End, and 11 pastes one
      // of two fragments.
      const int Kind = int(Random() % 12);
      bool Shifted = false;
      if (Kind == 11) {
        Clipboard()->SetAsText(Random() % 2 ? "12-ab" : "(9");
        SendMessage(E->Handle(), WM_PASTE, 0, 0);
      } else if (Kind == 10) {
        Shifted = true;
        THeadless::KeyPress(Random() % 2 ? VK_LEFT : VK_END, THeadless::Shift);
      } else {
        THeadless::KeyPress(Keys[Kind]);
      }
      Pump();
      // After each step the text must keep its full length, with every literal of the reference
      // mask M still in place.
      const std::u32string Text = MaskTextToChars(E->Text());
      ASSERT_EQ(int(Text.size()), E->MaxChars()) << Step;
      for (int I = 0; I < M.MaxChars(); ++I)
        if (M.IsLiteral(I)) ASSERT_EQ(Text[std::size_t(I)], M.At(I).Char) << Step;
      // Shift extends the selection, so the shape check runs only after unshifted keys. Either one
      // character is selected, or the caret sits with nothing selected at the end.
      if (!Shifted) {
        auto [S, T] = Sel(E);
        ASSERT_TRUE(T - S == 1 || (S == T && S == E->MaxChars())) << Step << ": " << S << ".." << T;
      }
    }
    E->Free();
  }
  // Clears the handler set above, so later tests see exceptions again.
  Application->OnException = {};
}

TEST_F(MaskEditorTest, PictureOfAPhoneMaskInTheOverwriteLook) {
  auto* E = OpenMask("(000) 000-0000;1;_", "(555) 12");
  E->SetCursor(7);
  Pump();
  THeadless::SaveScreenshot("editors_mask.png");
  auto Shot = THeadless::Screenshot();
  // The selected character under the caret is drawn in the highlight colour.
  TPoint Origin = E->ClientToScreen({0, 0});
  bool Highlighted = false;
  // Scans every pixel of the editor's area on the screenshot, comparing only the low 24 colour
  // bits with the system highlight colour.
  for (int X = 0; X < E->Width(); ++X)
    for (int Y = 0; Y < E->Height(); ++Y)
      Highlighted = Highlighted || (Shot->Pixel(Origin.X + X, Origin.Y + Y) & 0xFFFFFF) ==
                                       (ColorToPixel(GetSysColor(COLOR_HIGHLIGHT)) & 0xFFFFFF);
  EXPECT_TRUE(Highlighted);
}

}  // namespace
