#pragma once
// The mask editor's edit-mask engine (unit zvEditor): parsing a mask text "mask;save;blank", testing
// characters against positions, fitting a value into the mask, extracting it again, validating and
// stepping between positions. It knows no windows, so it can be tested and fuzzed on its own.
//
// Positions are code points of the displayed text: every mask character that is not a directive stands
// for one position, literals included.

#include <string>
#include <string_view>
#include <vector>

enum class TzvMaskCase : unsigned char { None, Upper, Lower };

struct TzvMaskChar {
  char32_t Char = 0;  // the mask character of an editable position, the shown character of a literal
  bool Literal = false;
  TzvMaskCase Case = TzvMaskCase::None;
};

class TzvEditMask {
 public:
  TzvEditMask() = default;
  // ':' and '/' in the mask show as the given separators.
  explicit TzvEditMask(std::string_view MaskText, char32_t TimeSeparator = ':', char32_t DateSeparator = '/');

  // Positions of the displayed text, literals included.
  int MaxChars() const noexcept { return int(FChars.size()); }
  int EditableCount() const noexcept { return FEditable; }
  bool SaveLiterals() const noexcept { return FSaveLiterals; }
  char32_t Blank() const noexcept { return FBlank; }
  // '!': values fill the mask from its end.
  bool AlignEnd() const noexcept { return FAlignEnd; }

  bool IsLiteral(int Pos) const noexcept { return Pos >= 0 && Pos < MaxChars() && FChars[Pos].Literal; }
  bool IsEditable(int Pos) const noexcept { return Pos >= 0 && Pos < MaxChars() && !FChars[Pos].Literal; }
  bool IsRequired(int Pos) const noexcept;
  const TzvMaskChar& At(int Pos) const { return FChars.at(Pos); }

  // The first editable position at or after Pos; MaxChars when there is none.
  int NextEditable(int Pos) const noexcept;
  // The last editable position before Pos; -1 when there is none.
  int PrevEditable(int Pos) const noexcept;
  // The first literal at or after Pos; -1 when there is none.
  int NextLiteral(int Pos) const noexcept;

  // Tests a typed character against an editable position, converting its case as the mask says.
  bool Accepts(int Pos, char32_t& Ch) const;

  // The mask with every editable position blank.
  std::u32string BlankText() const;
  // The value's characters in the editable positions, in order (from the end with '!'), literals put
  // in, missing characters as Filler.
  std::u32string FitText(std::u32string_view Value, char32_t Filler) const;
  // The value as it stands with its literals: each section between two literals is padded or cut to
  // the positions the mask has there; spaces at editable positions become Filler.
  std::u32string FitLiteralText(std::u32string_view Value, char32_t Filler) const;
  // The value fitted as the save-literals field says, with the mask's blank.
  std::u32string Fit(std::u32string_view Value) const;
  // The value of a displayed text: literals out, trailing blanks (leading with '!') dropped, blanks as
  // spaces, and the literals back in when they are saved.
  std::u32string Extract(std::u32string_view Text) const;
  // False with the first required position that is blank (unless KeepBlanks) or a space (unless the
  // position takes any character).
  bool Validate(std::u32string_view Text, int& Pos, bool KeepBlanks = false) const;

  // What [Start, Stop) of a text becomes when deleted: blanks, literals kept.
  std::u32string Blanked(int Start, int Stop) const;
  // Overwrites Text from Start with Pasted, position by position; a character that does not fit
  // becomes the blank; at a literal the literal stays and a different character goes on to the next
  // position. End is the position after the pasted text.
  std::u32string Paste(std::u32string_view Text, int Start, std::u32string_view Pasted, int& End) const;

 private:
  std::u32string FitSection(std::u32string_view Section, int Count, char32_t Filler) const;

  std::vector<TzvMaskChar> FChars;
  int FEditable = 0;
  char32_t FBlank = U'_';
  bool FSaveLiterals = true;
  bool FAlignEnd = false;
};

// Code points of a UTF-8 text and back; a malformed byte survives the round trip.
std::u32string MaskTextToChars(std::string_view Text);
std::string MaskCharsToText(std::u32string_view Chars);

// The engine's fitting on UTF-8 texts, as the editor puts a value in.
std::string FitTextToMask(std::string_view Value, const TzvEditMask& Mask, char32_t Blank);
std::string FitLiteralTextToMask(std::string_view Value, const TzvEditMask& Mask, char32_t Blank);
