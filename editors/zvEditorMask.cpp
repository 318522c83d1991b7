// The edit-mask engine: parsing, character classes, fitting, extraction, validation.

#include "editors/zvEditorMask.h"

#include <algorithm>

#include "platform/base/SysUtils.h"
#include "platform/base/SysUtilsUtf8.h"

namespace {

// Separates the three fields of a mask text: the mask itself, the save-literals flag and the blank
// character.
constexpr char32_t FieldSeparator = U';';

bool IsDigit(char32_t Ch) { return Ch >= U'0' && Ch <= U'9'; }

bool IsLetter(char32_t Ch) { return IsCharAlpha(Ch); }

// Lower-case classes, '9' and '#' mark positions that may stay blank; IsRequired treats every
// other editable class ('0', 'L', 'A', 'C') as one that must be filled.
bool IsOptionalMaskChar(char32_t Ch) {
  return Ch == U'9' || Ch == U'#' || Ch == U'l' || Ch == U'a' || Ch == U'c';
}

// Only these characters make editable positions; the constructor turns every other non-directive
// mask character into a literal.
bool IsPositionMaskChar(char32_t Ch) {
  switch (Ch) {
    case U'0': case U'9': case U'#': case U'L': case U'l': case U'A': case U'a': case U'C': case U'c':
      return true;
    default:
      return false;
  }
}

// Reached only through Accepts, which has already rejected literal positions, so the default
// branch sees only 'C' or 'c'; Ch arrives already case-converted.
bool FitsClass(char32_t MaskChar, char32_t Ch) {
  switch (MaskChar) {
    case U'0': case U'9':
      return IsDigit(Ch);
    case U'#':
      return IsDigit(Ch) || Ch == U' ' || Ch == U'+' || Ch == U'-';
    case U'L': case U'l':
      return IsLetter(Ch);
    case U'A': case U'a':
      return IsLetter(Ch) || IsDigit(Ch);
    default:  // 'C', 'c'
      return true;
  }
}

}  // namespace

std::u32string MaskTextToChars(std::string_view Text) {
  std::u32string Out;
  Out.reserve(Text.size());
  for (std::size_t I = 0; I < Text.size();) Out.push_back(zv::detail::DecodeUtf8(Text, I));
  return Out;
}

std::string MaskCharsToText(std::u32string_view Chars) {
  std::string Out;
  Out.reserve(Chars.size());
  for (char32_t Ch : Chars) zv::detail::AppendUtf8(Out, Ch);
  return Out;
}

// Worked example: "!99/99;1;_" has ten characters and separators at 6 and 8, so MaskEnd is 6.
// Field '1' keeps FSaveLiterals true, FBlank becomes '_', and the positions are 9, 9, date
// separator, 9, 9, with four of them editable.
TzvEditMask::TzvEditMask(std::string_view MaskText, char32_t TimeSeparator, char32_t DateSeparator) {
  std::u32string M = MaskTextToChars(MaskText);
  const int Len = int(M.size());
  // Field separators: an unescaped ';' among the last four characters of a text longer than three;
  // the character after a separator is a field, never a separator itself.
  std::vector<bool> Separator(M.size(), false);
  if (Len > 3) {
    for (int I = Len - 4; I < Len; ++I) {
      if (M[I] != FieldSeparator) continue;
      // A ';' just after a separator is that field's value, so in ";;" only the first one
      // separates.
      if (I > 0 && (M[I - 1] == U'\\' || Separator[I - 1])) continue;
      Separator[I] = true;
    }
  }
  int MaskEnd = Len;
  for (int I = 0; I < Len; ++I) {
    if (Separator[I]) {
      MaskEnd = I;
      break;
    }
  }
  // Without a character after the first separator, FSaveLiterals keeps its default of true; only
  // '0' turns it off.
  if (MaskEnd < Len - 1) FSaveLiterals = M[MaskEnd + 1] != U'0';
  // The blank is read from the end, as in "...;0;*" where the last character becomes FBlank.
  if (Len >= 4 && Separator[Len - 2] && (Separator[Len - 3] || Separator[Len - 4])) FBlank = M[Len - 1];

  // A case directive applies to every following position until the next one; "<>" switches
  // conversion off again.
  TzvMaskCase Case = TzvMaskCase::None;
  for (int I = 0; I < MaskEnd; ++I) {
    char32_t Ch = M[I];
    switch (Ch) {
      case U'!':
        // '!' sets end alignment for the whole mask wherever it appears.
        FAlignEnd = true;
        continue;
      case U'>':
        Case = TzvMaskCase::Upper;
        continue;
      case U'<':
        if (I + 1 < MaskEnd && M[I + 1] == U'>') {
          Case = TzvMaskCase::None;
          ++I;
        } else {
          Case = TzvMaskCase::Lower;
        }
        continue;
      case U'\\':
        // The escaped character becomes a literal even if it is a class or directive character; a
        // trailing backslash adds nothing.
        if (I + 1 < MaskEnd) FChars.push_back({M[++I], true, Case});
        continue;
      case U':':
        FChars.push_back({TimeSeparator, true, Case});
        continue;
      case U'/':
        FChars.push_back({DateSeparator, true, Case});
        continue;
      default:
        // FEditable counts the editable positions; FitText relies on it to size the run of value
        // characters.
        FChars.push_back({Ch, !IsPositionMaskChar(Ch), Case});
        if (!FChars.back().Literal) ++FEditable;
    }
  }
  // A shown editor keeps its mask for long: no room left over from growing.
  FChars.shrink_to_fit();
}

bool TzvEditMask::IsRequired(int Pos) const noexcept {
  return IsEditable(Pos) && !IsOptionalMaskChar(FChars[Pos].Char);
}

// A negative Pos starts the search at 0; answering MaxChars lets callers put the caret after the
// last position.
int TzvEditMask::NextEditable(int Pos) const noexcept {
  for (int I = std::max(Pos, 0); I < MaxChars(); ++I)
    if (!FChars[I].Literal) return I;
  return MaxChars();
}

// Searches strictly before Pos, so PrevEditable(0) is -1.
int TzvEditMask::PrevEditable(int Pos) const noexcept {
  for (int I = std::min(Pos, MaxChars()) - 1; I >= 0; --I)
    if (!FChars[I].Literal) return I;
  return -1;
}

int TzvEditMask::NextLiteral(int Pos) const noexcept {
  for (int I = std::max(Pos, 0); I < MaxChars(); ++I)
    if (FChars[I].Literal) return I;
  return -1;
}

// Ch changes only on success: under '>' a typed 'a' at an 'L' position comes back as 'A'.
bool TzvEditMask::Accepts(int Pos, char32_t& Ch) const {
  if (!IsEditable(Pos)) return false;
  const TzvMaskChar& M = FChars[Pos];
  char32_t C = Ch;
  if (M.Case == TzvMaskCase::Upper) C = zv::detail::ToUpper(C);
  else if (M.Case == TzvMaskCase::Lower) C = zv::detail::ToLower(C);
  if (!FitsClass(M.Char, C)) return false;
  Ch = C;
  return true;
}

std::u32string TzvEditMask::BlankText() const { return Blanked(0, MaxChars()); }

// Both bounds are clamped, so reversed or out-of-range bounds give a short or empty result. With
// mask "99/99", Blanked(1, 4) is "_/_".
std::u32string TzvEditMask::Blanked(int Start, int Stop) const {
  Start = std::clamp(Start, 0, MaxChars());
  Stop = std::clamp(Stop, Start, MaxChars());
  std::u32string Out;
  Out.reserve(std::size_t(Stop - Start));
  for (int I = Start; I < Stop; ++I) Out.push_back(FChars[I].Literal ? FChars[I].Char : FBlank);
  return Out;
}

// A long section is cut at the aligned side, keeping its tail under '!' and its head otherwise,
// and padding goes on the other side. With Count 3, "12345" becomes "345" under '!' and "123"
// without it.
std::u32string TzvEditMask::FitSection(std::u32string_view Section, int Count, char32_t Filler) const {
  std::size_t N = std::size_t(Count);
  if (Section.size() > N) Section = FAlignEnd ? Section.substr(Section.size() - N) : Section.substr(0, N);
  std::u32string Pad(N - Section.size(), Filler);
  return FAlignEnd ? Pad + std::u32string(Section) : std::u32string(Section) + Pad;
}

// Chars holds exactly FEditable characters, so Next never runs past it. With mask "99/99", "123"
// becomes "12/3_".
std::u32string TzvEditMask::FitText(std::u32string_view Value, char32_t Filler) const {
  std::u32string Chars = FitSection(Value, FEditable, Filler);
  std::u32string Out;
  Out.reserve(FChars.size());
  std::size_t Next = 0;
  for (const TzvMaskChar& M : FChars) Out.push_back(M.Literal ? M.Char : Chars[Next++]);
  return Out;
}

// The value is cut at the mask's literals in order. With mask "99/99", "1/234" gives section "1"
// padded to "1_", then '/', then "234" cut to "23": "1_/23".
std::u32string TzvEditMask::FitLiteralText(std::u32string_view Value, char32_t Filler) const {
  std::u32string V(Value);
  std::u32string Out;
  Out.reserve(FChars.size());
  std::size_t From = 0;
  int I = 0;
  while (I < MaxChars()) {
    int J = I;
    while (J < MaxChars() && !FChars[J].Literal) ++J;
    if (J == MaxChars()) {
      Out += FitSection(std::u32string_view(V).substr(std::min(From, V.size())), J - I, Filler);
      break;
    }
    char32_t Literal = FChars[J].Char;
    std::size_t Found = V.find(Literal, std::min(From, V.size()));
    if (Found == std::u32string::npos) {
      // When the literal is missing, it is appended so the whole rest of the value fills the
      // current section and later sections get only filler. With mask "99/99", "1234" gives
      // "12/__".
      V.push_back(Literal);
      Found = V.size() - 1;
    }
    Out += FitSection(std::u32string_view(V).substr(From, Found - From), J - I, Filler);
    Out.push_back(Literal);
    From = Found + 1;
    I = J + 1;
  }
  // A space becomes filler only at an editable position; a literal space stays.
  for (int P = 0; P < MaxChars(); ++P)
    if (!FChars[P].Literal && Out[P] == U' ') Out[P] = Filler;
  return Out;
}

std::u32string TzvEditMask::Fit(std::u32string_view Value) const {
  return FSaveLiterals ? FitLiteralText(Value, FBlank) : FitText(Value, FBlank);
}

// Positions past the end of Text read as blank. With mask "99/99", "12/3_" gives "123"; with saved
// literals it is refitted with spaces as "12/3 ".
std::u32string TzvEditMask::Extract(std::u32string_view Text) const {
  std::u32string Value;
  Value.reserve(std::size_t(FEditable));
  for (int I = 0; I < MaxChars(); ++I)
    if (!FChars[I].Literal) Value.push_back(I < int(Text.size()) ? Text[I] : FBlank);
  if (FAlignEnd) {
    std::size_t First = 0;
    while (First < Value.size() && Value[First] == FBlank) ++First;
    Value.erase(0, First);
  } else {
    while (!Value.empty() && Value.back() == FBlank) Value.pop_back();
  }
  // Blanks inside the value survive as spaces; only the aligned-side run was dropped above.
  std::replace(Value.begin(), Value.end(), FBlank, U' ');
  return FSaveLiterals ? FitText(Value, U' ') : Value;
}

// Only required positions are checked. A space passes only at 'C', and a text shorter than the
// mask fails at the first required position it lacks.
bool TzvEditMask::Validate(std::u32string_view Text, int& Pos, bool KeepBlanks) const {
  for (int I = 0; I < MaxChars(); ++I) {
    if (!IsRequired(I)) continue;
    if (I >= int(Text.size())) {
      Pos = I;
      return false;
    }
    char32_t Ch = Text[I];
    if ((Ch == FBlank && !KeepBlanks) || (Ch == U' ' && FChars[I].Char != U'C')) {
      Pos = I;
      return false;
    }
  }
  return true;
}

// With mask "99/99" and a blank text, pasting "12/34" at 0 consumes the '/' at the literal;
// pasting "1234" steps over it. Both give "12/34" with End 5. Characters left when the mask is
// full are dropped.
std::u32string TzvEditMask::Paste(std::u32string_view Text, int Start, std::u32string_view Pasted,
                                  int& End) const {
  // The result always has exactly MaxChars positions: a longer text is cut and a shorter one is
  // completed with blanks and literals.
  std::u32string Out(Text.substr(0, std::min(Text.size(), FChars.size())));
  if (Out.size() < FChars.size()) Out += Blanked(int(Out.size()), MaxChars());
  int P = std::clamp(Start, 0, MaxChars());
  for (char32_t Ch : Pasted) {
    bool UsedUp = false;
    while (P < MaxChars() && FChars[P].Literal) {
      Out[P] = FChars[P].Char;
      UsedUp = FChars[P++].Char == Ch;
      if (UsedUp) break;
    }
    if (UsedUp) continue;
    if (P >= MaxChars()) break;
    char32_t C = Ch;
    // A rejected character still uses up its position, which becomes the blank.
    Out[P] = Accepts(P, C) ? C : FBlank;
    ++P;
  }
  End = P;
  return Out;
}

std::string FitTextToMask(std::string_view Value, const TzvEditMask& Mask, char32_t Blank) {
  return MaskCharsToText(Mask.FitText(MaskTextToChars(Value), Blank));
}

std::string FitLiteralTextToMask(std::string_view Value, const TzvEditMask& Mask, char32_t Blank) {
  return MaskCharsToText(Mask.FitLiteralText(MaskTextToChars(Value), Blank));
}
