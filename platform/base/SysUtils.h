#pragma once
// Strings, file names and integers of the class library. Strings are UTF-8 std::string; the "Ansi"
// functions are Unicode-aware (simple case folding, then code-point order, the same on every machine),
// the plain ones (CompareText, SameText, UpperCase, LowerCase) fold ASCII letters only.
// Positions (Pos, Copy) are 1-based byte indexes, as in the classic string type; the Utf8* functions count
// characters.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/base/Exceptions.h"

// ---- comparison and case ----
int AnsiCompareText(std::string_view S1, std::string_view S2);  // <0, 0, >0; case-insensitive
bool AnsiSameText(std::string_view S1, std::string_view S2);
int AnsiCompareStr(std::string_view S1, std::string_view S2);  // case-sensitive, code-point order
bool AnsiSameStr(std::string_view S1, std::string_view S2);
// Case-insensitive compare of at most MaxLen characters of each string.
int AnsiStrLIComp(std::string_view S1, std::string_view S2, std::size_t MaxLen);
std::string AnsiUpperCase(std::string_view S);
std::string AnsiLowerCase(std::string_view S);
// Case-insensitive search: true when SubText occurs in Text.
bool AnsiContainsText(std::string_view Text, std::string_view SubText);

int CompareText(std::string_view S1, std::string_view S2);  // ASCII letters folded
bool SameText(std::string_view S1, std::string_view S2);
int CompareStr(std::string_view S1, std::string_view S2);  // byte order
std::string UpperCase(std::string_view S);
std::string LowerCase(std::string_view S);

// ---- characters ----
std::size_t Utf8Length(std::string_view S);  // characters; a malformed byte counts as one
// Count characters starting at the 1-based character Index.
std::string Utf8Copy(std::string_view S, std::size_t Index, std::size_t Count);
// The longest prefix of at most MaxChars characters.
std::string Utf8Truncate(std::string_view S, std::size_t MaxChars);
// The longest prefix of at most MaxBytes bytes that ends on a character boundary.
std::string Utf8TruncateBytes(std::string_view S, std::size_t MaxBytes);

// A letter of any script (Unicode categories L*); false for what is no code point.
bool IsCharAlpha(char32_t Ch);

// Line breaks made CR LF: a lone CR and a lone LF each become a pair, pairs stay.
std::string AdjustLineBreaks(std::string_view S);

// ---- pieces of strings ----
std::string Trim(std::string_view S);  // drops spaces and control characters at both ends
std::string TrimLeft(std::string_view S);
std::string TrimRight(std::string_view S);
// 1-based byte index of the first occurrence of Substr in S at or after Offset; 0 when absent.
std::size_t Pos(std::string_view Substr, std::string_view S, std::size_t Offset = 1);
std::size_t AnsiPos(std::string_view Substr, std::string_view S);
// Count bytes from the 1-based byte Index; out-of-range parts are cut off.
std::string Copy(std::string_view S, std::size_t Index, std::size_t Count);

enum TReplaceFlag : unsigned { rfReplaceAll = 1, rfIgnoreCase = 2 };
struct TReplaceFlags {
  unsigned Bits = 0;
  TReplaceFlags() = default;
  TReplaceFlags(TReplaceFlag Flag) : Bits(Flag) {}
  TReplaceFlags(std::initializer_list<TReplaceFlag> Flags) {
    for (TReplaceFlag F : Flags) Bits |= F;
  }
  bool Contains(TReplaceFlag Flag) const { return (Bits & Flag) != 0; }
};
std::string StringReplace(std::string_view S, std::string_view OldPattern, std::string_view NewPattern,
                          TReplaceFlags Flags);

std::string QuotedStr(std::string_view S);  // 'text' with inner quotes doubled
std::string AnsiQuotedStr(std::string_view S, char Quote);
// Removes the quotes AnsiQuotedStr adds; a string that does not start with Quote or lacks its closing
// quote comes back unchanged.
std::string AnsiDequotedStr(std::string_view S, char Quote);

// ---- file names ----
constexpr char PathDelim = '/';
std::string ExtractFilePath(std::string_view FileName);  // with the trailing delimiter
std::string ExtractFileName(std::string_view FileName);
std::string ExtractFileExt(std::string_view FileName);  // with the dot; "" when none
std::string ChangeFileExt(std::string_view FileName, std::string_view Extension);
std::string IncludeTrailingPathDelimiter(std::string_view S);
std::string ExcludeTrailingPathDelimiter(std::string_view S);

// ---- integers ----
std::string IntToStr(int64_t Value);
// Upper-case hexadecimal with at least Digits digits; negative values as their two's complement.
std::string IntToHex(int32_t Value, int Digits);
std::string IntToHex(uint32_t Value, int Digits);
std::string IntToHex(int64_t Value, int Digits);
std::string IntToHex(uint64_t Value, int Digits);
// Decimal with optional sign and leading blanks, or hexadecimal after '$' or "0x" (taken as a bit
// pattern, so $FFFFFFFF is -1). Out-of-range values are errors.
int StrToInt(std::string_view S);  // raises EConvertError "'S' is not a valid integer value"
int StrToIntDef(std::string_view S, int Default);
bool TryStrToInt(std::string_view S, int& Value);
int64_t StrToInt64(std::string_view S);
int64_t StrToInt64Def(std::string_view S, int64_t Default);
bool TryStrToInt64(std::string_view S, int64_t& Value);

// Number * Numerator / Denominator with a 64-bit intermediate, rounded half away from zero; -1 when
// Denominator is 0 or the result does not fit.
int MulDiv(int Number, int Numerator, int Denominator);

// The nearest integer, halves to the even one (2.5 gives 2, 3.5 gives 4); raises EOverflow for NaN and
// values beyond 64 bits.
int64_t Round(double Value);

// ---- random numbers ----
// One generator of our own: the same RandSeed always gives the same sequence. Randomize seeds it from the
// clock.
extern uint32_t RandSeed;
void Randomize();
int Random(int Range);  // 0 <= result < Range; 0 when Range <= 0
double Random();        // 0 <= result < 1

// ---- money ----
// A fixed-point amount with four decimals, held as a 64-bit count of ten-thousandths.
class Currency {
 public:
  static constexpr int64_t Scale = 10000;

  constexpr Currency() = default;
  constexpr Currency(int Value) : FValue(int64_t{Value} * Scale) {}
  static constexpr Currency FromRaw(int64_t TenThousandths) {
    Currency C;
    C.FValue = TenThousandths;
    return C;
  }
  // Rounds to the nearest ten-thousandth (ties to even); false when out of range or not a number.
  static bool TryFromDouble(double Value, Currency& Result);
  static Currency FromDouble(double Value);  // raises EOverflow when out of range

  constexpr int64_t Raw() const { return FValue; }
  constexpr double ToDouble() const { return static_cast<double>(FValue) / Scale; }

  friend constexpr bool operator==(Currency A, Currency B) = default;
  friend constexpr auto operator<=>(Currency A, Currency B) = default;
  friend constexpr Currency operator-(Currency A) { return FromRaw(-A.FValue); }
  // Raise EOverflow when the sum leaves the range.
  friend Currency operator+(Currency A, Currency B);
  friend Currency operator-(Currency A, Currency B);

 private:
  int64_t FValue = 0;
};
