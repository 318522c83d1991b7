// The edit-mask engine alone: parsing, character classes, fitting and extracting, validation, pasting.

#include <gtest/gtest.h>

#include "editors/zvEditorMask.h"

namespace {

// Convert between std::string test text and the engine's char32_t text, so the cases can be
// written as plain literals.
std::u32string U(std::string_view S) { return MaskTextToChars(S); }
std::string S(std::u32string_view U) { return MaskCharsToText(U); }

// One row per mask: the separators handed to the engine, then the expected blank text, literal
// saving, blank character, length, editable count and end alignment.
struct ParseCase {
  const char* Mask;
  char TimeSeparator;
  char DateSeparator;
  const char* BlankText;
  bool SaveLiterals;
  char32_t Blank;
  int MaxChars;
  int Editable;
  bool AlignEnd;
};

// Further traces in the table: '/' becomes the date separator '.', and ':' becomes the time
// separator '.'. '!' and the case directives take no position; ">LL<ll<>LL" is 6 characters. The
// blank field may itself be ';', as "000;1;;" shows.
TEST(MaskEngine, ParsesFieldsPositionsAndDirectives) {
  const ParseCase Cases[] = {
      {"00:00:00;1;0", ':', '/', "00:00:00", true, U'0', 8, 6, false},
      {"000", ':', '/', "___", true, U'_', 3, 3, false},
      {"0;0", ':', '/', "_;_", true, U'_', 3, 2, false},  // three characters: no fields
      {"00;", ':', '/', "__;", true, U'_', 3, 2, false},
      {"000;", ':', '/', "___", true, U'_', 3, 3, false},  // a trailing ';' saves literals
      {"000;0", ':', '/', "___", false, U'_', 3, 3, false},
      {"000;1;*", ':', '/', "***", true, U'*', 3, 3, false},
      {"00\\;0", ':', '/', "__;_", true, U'_', 4, 3, false},  // escaped: a literal
      {"00\\;0;0;_", ':', '/', "__;_", false, U'_', 4, 3, false},
      {"!000;0;_", ':', '/', "___", false, U'_', 3, 3, true},
      {">LL<ll<>LL", ':', '/', "______", true, U'_', 6, 6, false},
      {"00/00/0000;1;_", ':', '.', "__.__.____", true, U'_', 10, 8, false},
      {"!99:99;1; ", '.', '/', "  .  ", true, U' ', 5, 4, true},
      {"(000) 000-0000;1;_", ':', '/', "(___) ___-____", true, U'_', 14, 10, false},
      {"000;1;;", ':', '/', ";;;", true, U';', 3, 3, false},
  };
  for (const ParseCase& C : Cases) {
    SCOPED_TRACE(C.Mask);
    TzvEditMask M(C.Mask, char32_t(C.TimeSeparator), char32_t(C.DateSeparator));
    EXPECT_EQ(S(M.BlankText()), C.BlankText);
    EXPECT_EQ(M.SaveLiterals(), C.SaveLiterals);
    EXPECT_EQ(M.Blank(), C.Blank);
    EXPECT_EQ(M.MaxChars(), C.MaxChars);
    EXPECT_EQ(M.EditableCount(), C.Editable);
    EXPECT_EQ(M.AlignEnd(), C.AlignEnd);
  }
}

struct AcceptCase {
  const char* Mask;
  char32_t Typed;
  bool Accepted;
  char32_t Stored;
};

// Each case tests position 0 of a one-position mask. Accepts may rewrite Ch in place, which is how
// a case conversion is returned, so Stored is checked only when the character is accepted. In
// "><>L" the last directive leaves 'q' unconverted.
TEST(MaskEngine, TestsCharacterClassesAndConvertsCase) {
  const AcceptCase Cases[] = {
      {"0", U'5', true, U'5'},    {"0", U'a', false, 0},      {"9", U' ', false, 0},
      {"#", U'+', true, U'+'},    {"#", U' ', true, U' '},    {"#", U'x', false, 0},
      {"L", U'1', false, 0},      {"l", U'\u00e9', true, U'\u00e9'},
      {"A", U'7', true, U'7'},    {"a", U'-', false, 0},      {"C", U'-', true, U'-'},
      {">L", U'a', true, U'A'},   {"<L", U'Q', true, U'q'},   {"><>L", U'q', true, U'q'},
      {">L", U'\u0436', true, U'\u0416'},  // a letter above 255
      {">0", U'7', true, U'7'},   {"-", U'-', false, 0},      // a literal is not a position
  };
  for (const AcceptCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Mask) + " " + S(std::u32string(1, C.Typed)));
    TzvEditMask M(C.Mask);
    char32_t Ch = C.Typed;
    EXPECT_EQ(M.Accepts(0, Ch), C.Accepted);
    if (C.Accepted) {
      EXPECT_EQ(Ch, C.Stored);
    }
  }
}

struct FitCase {
  const char* Mask;
  const char* Value;
  const char* Shown;
  const char* Extracted;
};

// Each case fits a raw value, extracts it again and checks the round trip. An 11-digit value loses
// its last digit. ";1" extracts blanks as spaces. "555" without its '(' does not line up with the
// literals, so every position stays blank. "!000" right-aligns "12" and keeps the last three of
// "1234".
TEST(MaskEngine, FitsAndExtractsValues) {
  const FitCase Cases[] = {
      {"(000) 000-0000;0;_", "5551234567", "(555) 123-4567", "5551234567"},
      {"(000) 000-0000;0;_", "555", "(555) ___-____", "555"},
      {"(000) 000-0000;0;_", "55512345678", "(555) 123-4567", "5551234567"},
      {"(000) 000-0000;1;_", "(555) 123-4567", "(555) 123-4567", "(555) 123-4567"},
      {"(000) 000-0000;1;_", "(555) 12", "(555) 12_-____", "(555) 12 -    "},
      {"(000) 000-0000;1;_", "555", "(___) ___-____", "(   )    -    "},  // no '(' found
      {"!000;0;_", "12", "_12", "12"},
      {"!000;0;_", "1234", "234", "234"},
      {"!00:00;1;_", "5:3", "_5:_3", " 5: 3"},
      {"00:00:00;1;_", "12:34:56", "12:34:56", "12:34:56"},
      {"00:00:00;1;_", "1:2", "1_:2_:__", "1 :2 :  "},
      {"LL-LL;1;_", "a b-cd", "a_-cd", "a -cd"},  // a too long section is cut at its end
      {"", "abc", "", ""},
  };
  for (const FitCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Mask) + " <- " + C.Value);
    TzvEditMask M(C.Mask);
    std::u32string Shown = M.Fit(U(C.Value));
    EXPECT_EQ(S(Shown), C.Shown);
    EXPECT_EQ(S(M.Extract(Shown)), C.Extracted);
    // What is extracted goes back in as the same text.
    EXPECT_EQ(S(M.Fit(M.Extract(Shown))), S(Shown));
  }
}

// FitTextToMask fills the positions with the raw characters and the blank it is given.
// FitLiteralTextToMask lines the sections up at literals, so the space in "(1 )" becomes a '*'
// blank.
TEST(MaskEngine, FitHelpersTakeTheBlankGiven) {
  TzvEditMask M("(000) 000;1;_");
  EXPECT_EQ(FitTextToMask("12", M, U'*'), "(12*) ***");
  EXPECT_EQ(FitLiteralTextToMask("(1 ) 2", M, U'*'), "(1**) 2**");
}

struct ValidateCase {
  const char* Mask;
  const char* Text;
  bool KeepBlanks;
  bool Valid;
  int Pos;
};

// Pos receives the first empty required position, or stays -1 when the text is valid. Both '_' and
// a space count as empty at position 7. With '0' as the blank, the zeros at 3 count as empty
// unless KeepBlanks is set. A short "1" against "000" reports position 1.
TEST(MaskEngine, ValidateFindsTheFirstEmptyRequiredPosition) {
  const ValidateCase Cases[] = {
      {"(000) 000-0000;1;_", "(555) 123-4567", false, true, -1},
      {"(000) 000-0000;1;_", "(555) 1_3-45_7", false, false, 7},
      {"(000) 000-0000;1;_", "(555) 1 3-4567", false, false, 7},
      {"CCC", "a c", false, true, -1},  // 'C' takes a space
      {"LLL", "a c", false, false, 1},
      {"990", "__1", false, true, -1},  // optional positions may stay empty
      {"00:00:00;1;0", "12:00:00", false, false, 3},  // '0' is the blank here
      {"00:00:00;1;0", "12:00:00", true, true, -1},
      {"000", "1", false, false, 1},
  };
  for (const ValidateCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Mask) + " " + C.Text);
    TzvEditMask M(C.Mask);
    int Pos = -1;
    EXPECT_EQ(M.Validate(U(C.Text), Pos, C.KeepBlanks), C.Valid);
    EXPECT_EQ(Pos, C.Pos);
  }
}

// On "(000) 000", NextEditable from the ')' at 4 gives 6, and from the end at 9 gives 9.
// PrevEditable from 1 gives -1. NextLiteral from 6 gives -1, since no literal follows. Blanked(2,
// 7) returns characters 2 to 6 with positions blanked and literals kept.
TEST(MaskEngine, StepsOverLiterals) {
  TzvEditMask M("(000) 000");
  EXPECT_EQ(M.NextEditable(0), 1);
  EXPECT_EQ(M.NextEditable(4), 6);
  EXPECT_EQ(M.NextEditable(9), 9);
  EXPECT_EQ(M.PrevEditable(6), 3);
  EXPECT_EQ(M.PrevEditable(1), -1);
  EXPECT_EQ(M.NextLiteral(1), 4);
  EXPECT_EQ(M.NextLiteral(6), -1);
  EXPECT_EQ(S(M.Blanked(2, 7)), "__) _");
}

// The text before the paste, the start position, the pasted characters, the expected text, and
// End, the position after the last one filled.
struct PasteCase {
  const char* Text;
  int Start;
  const char* Pasted;
  const char* Result;
  int End;
};

// A paste starting with '(' at 0 matches the literals and ends at 9. In "55x9", 'x' leaves
// position 3 blank and '9' lands on 6, so End is 7. An empty paste leaves the text unchanged and
// End equals Start.
TEST(MaskEngine, PastesPositionByPosition) {
  TzvEditMask M("(000) 000-0000;1;_");
  const PasteCase Cases[] = {
      {"(___) ___-____", 1, "555 123-4567", "(555) 123-4567", 14},
      {"(___) ___-____", 0, "(555) 123", "(555) 123-____", 9},
      {"(___) ___-____", 1, "55x9", "(55_) 9__-____", 7},
      {"(___) ___-____", 6, "1234567890", "(___) 123-4567", 14},  // stops at the end
      {"(555) 123-4567", 10, "", "(555) 123-4567", 10},
  };
  for (const PasteCase& C : Cases) {
    SCOPED_TRACE(C.Pasted);
    int End = -1;
    EXPECT_EQ(S(M.Paste(U(C.Text), C.Start, U(C.Pasted), End)), C.Result);
    EXPECT_EQ(End, C.End);
  }
}

}  // namespace
