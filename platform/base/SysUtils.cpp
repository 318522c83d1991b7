#include "platform/base/SysUtils.h"

#include <glib.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <vector>

#include "platform/base/SysUtilsUtf8.h"

namespace zv::detail {

char32_t DecodeUtf8(std::string_view S, std::size_t& I) {
  const auto B0 = static_cast<unsigned char>(S[I]);
  if (B0 < 0x80) {
    ++I;
    return B0;
  }
  int Extra;
  char32_t Cp;
  char32_t Min;
  if ((B0 & 0xE0) == 0xC0) {
    Extra = 1, Cp = B0 & 0x1F, Min = 0x80;
  } else if ((B0 & 0xF0) == 0xE0) {
    Extra = 2, Cp = B0 & 0x0F, Min = 0x800;
  } else if ((B0 & 0xF8) == 0xF0) {
    Extra = 3, Cp = B0 & 0x07, Min = 0x10000;
  } else {
    ++I;
    return kMalformedBase + B0;
  }
  if (I + static_cast<std::size_t>(Extra) >= S.size()) {
    ++I;
    return kMalformedBase + B0;
  }
  for (int K = 1; K <= Extra; ++K) {
    const auto B = static_cast<unsigned char>(S[I + K]);
    if ((B & 0xC0) != 0x80) {
      ++I;
      return kMalformedBase + B0;
    }
    Cp = (Cp << 6) | (B & 0x3F);
  }
  if (Cp < Min || Cp > 0x10FFFF || (Cp >= 0xD800 && Cp <= 0xDFFF)) {
    ++I;
    return kMalformedBase + B0;
  }
  I += static_cast<std::size_t>(Extra) + 1;
  return Cp;
}

void AppendUtf8(std::string& Out, char32_t Cp) {
  if (Cp >= kMalformedBase) {
    Out += static_cast<char>(Cp - kMalformedBase);
  } else if (Cp < 0x80) {
    Out += static_cast<char>(Cp);
  } else if (Cp < 0x800) {
    Out += static_cast<char>(0xC0 | (Cp >> 6));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else if (Cp < 0x10000) {
    Out += static_cast<char>(0xE0 | (Cp >> 12));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  } else {
    Out += static_cast<char>(0xF0 | (Cp >> 18));
    Out += static_cast<char>(0x80 | ((Cp >> 12) & 0x3F));
    Out += static_cast<char>(0x80 | ((Cp >> 6) & 0x3F));
    Out += static_cast<char>(0x80 | (Cp & 0x3F));
  }
}

char32_t FoldCase(char32_t Cp) {
  if (Cp < 0x80) return (Cp >= 'A' && Cp <= 'Z') ? Cp + 32 : Cp;
  if (Cp >= kMalformedBase) return Cp;
  // Upper then lower maps the case variants of a letter (final sigma, long s, title-case digraphs)
  // onto one code point, as simple case folding does.
  return g_unichar_tolower(g_unichar_toupper(Cp));
}

char32_t ToUpper(char32_t Cp) {
  if (Cp < 0x80) return (Cp >= 'a' && Cp <= 'z') ? Cp - 32 : Cp;
  if (Cp >= kMalformedBase) return Cp;
  return g_unichar_toupper(Cp);
}

char32_t ToLower(char32_t Cp) {
  if (Cp < 0x80) return (Cp >= 'A' && Cp <= 'Z') ? Cp + 32 : Cp;
  if (Cp >= kMalformedBase) return Cp;
  return g_unichar_tolower(Cp);
}

}  // namespace zv::detail

using namespace zv::detail;

namespace {

int Sign(long long V) { return V < 0 ? -1 : (V > 0 ? 1 : 0); }

// Compares code point by code point, after folding when Fold is set, at most MaxLen characters.
int CompareCodePoints(std::string_view S1, std::string_view S2, bool Fold, std::size_t MaxLen) {
  std::size_t I = 0, J = 0;
  for (std::size_t N = 0; N < MaxLen; ++N) {
    const bool End1 = I >= S1.size(), End2 = J >= S2.size();
    if (End1 || End2) return End1 == End2 ? 0 : (End1 ? -1 : 1);
    char32_t C1 = DecodeUtf8(S1, I), C2 = DecodeUtf8(S2, J);
    if (Fold) C1 = FoldCase(C1), C2 = FoldCase(C2);
    if (C1 != C2) return C1 < C2 ? -1 : 1;
  }
  return 0;
}

struct FoldedChar {
  char32_t Cp;
  std::size_t Offset;  // byte offset of the character in the source
};

std::vector<FoldedChar> FoldAll(std::string_view S) {
  std::vector<FoldedChar> Out;
  Out.reserve(S.size());
  std::size_t I = 0;
  while (I < S.size()) {
    const std::size_t At = I;
    Out.push_back({FoldCase(DecodeUtf8(S, I)), At});
  }
  return Out;
}

// Finds Pattern in Text (both folded) from character From; returns the character index or npos.
std::size_t FindFolded(const std::vector<FoldedChar>& Text, const std::vector<FoldedChar>& Pattern,
                       std::size_t From) {
  if (Pattern.empty() || Pattern.size() > Text.size()) return std::string_view::npos;
  for (std::size_t I = From; I + Pattern.size() <= Text.size(); ++I) {
    std::size_t K = 0;
    while (K < Pattern.size() && Text[I + K].Cp == Pattern[K].Cp) ++K;
    if (K == Pattern.size()) return I;
  }
  return std::string_view::npos;
}

template <class Map>
std::string MapCodePoints(std::string_view S, Map M) {
  std::string Out;
  Out.reserve(S.size());
  std::size_t I = 0;
  while (I < S.size()) AppendUtf8(Out, M(DecodeUtf8(S, I)));
  return Out;
}

bool IsBlank(char C) { return static_cast<unsigned char>(C) <= ' '; }

std::size_t LastDelimiter(std::string_view FileName) {
  const std::size_t P = FileName.rfind(PathDelim);
  return P == std::string_view::npos ? 0 : P + 1;  // start of the name part
}

// Byte index of the extension's dot, or npos.
std::size_t ExtensionDot(std::string_view FileName) {
  const std::size_t NameStart = LastDelimiter(FileName);
  const std::size_t Dot = FileName.rfind('.');
  if (Dot == std::string_view::npos || Dot < NameStart) return std::string_view::npos;
  return Dot;
}

std::string Hex(uint64_t Value, int Digits) {
  static const char HexDigits[] = "0123456789ABCDEF";
  std::string Out;
  do {
    Out += HexDigits[Value & 0xF];
    Value >>= 4;
  } while (Value != 0);
  while (static_cast<int>(Out.size()) < Digits) Out += '0';
  std::reverse(Out.begin(), Out.end());
  return Out;
}

// Parses an integer of Bits bits (32 or 64). Hexadecimal values may use the whole unsigned range and are
// taken as a bit pattern.
bool ParseInteger(std::string_view S, int Bits, int64_t& Value) {
  std::size_t I = 0;
  while (I < S.size() && (S[I] == ' ' || S[I] == '\t')) ++I;
  bool Negative = false;
  if (I < S.size() && (S[I] == '+' || S[I] == '-')) Negative = S[I++] == '-';
  bool HexDigits = false;
  if (I < S.size() && S[I] == '$') {
    HexDigits = true;
    ++I;
  } else if (I + 1 < S.size() && S[I] == '0' && (S[I + 1] == 'x' || S[I + 1] == 'X')) {
    HexDigits = true;
    I += 2;
  }
  if (I >= S.size()) return false;
  const uint64_t Limit = HexDigits ? (Bits == 64 ? UINT64_MAX : UINT32_MAX)
                                   : (Bits == 64 ? static_cast<uint64_t>(INT64_MAX) : INT32_MAX) + (Negative ? 1 : 0);
  const unsigned Base = HexDigits ? 16 : 10;
  uint64_t Acc = 0;
  for (; I < S.size(); ++I) {
    const char C = S[I];
    unsigned D;
    if (C >= '0' && C <= '9')
      D = static_cast<unsigned>(C - '0');
    else if (HexDigits && C >= 'a' && C <= 'f')
      D = static_cast<unsigned>(C - 'a' + 10);
    else if (HexDigits && C >= 'A' && C <= 'F')
      D = static_cast<unsigned>(C - 'A' + 10);
    else
      return false;
    if (Acc > (Limit - D) / Base) return false;
    Acc = Acc * Base + D;
  }
  int64_t Result;
  if (HexDigits) {
    Result = Bits == 32 ? static_cast<int32_t>(static_cast<uint32_t>(Acc)) : static_cast<int64_t>(Acc);
  } else {
    Result = Acc == static_cast<uint64_t>(INT64_MAX) + 1 ? INT64_MIN : static_cast<int64_t>(Acc);
  }
  Value = Negative && Result != INT64_MIN ? -Result : Result;
  return true;
}

[[noreturn]] void RaiseInvalidInteger(std::string_view S) {
  throw EConvertError("'" + std::string(S) + "' is not a valid integer value");
}

}  // namespace

int AnsiCompareText(std::string_view S1, std::string_view S2) {
  return CompareCodePoints(S1, S2, true, SIZE_MAX);
}

bool AnsiSameText(std::string_view S1, std::string_view S2) { return AnsiCompareText(S1, S2) == 0; }

int AnsiCompareStr(std::string_view S1, std::string_view S2) {
  return CompareCodePoints(S1, S2, false, SIZE_MAX);
}

bool AnsiSameStr(std::string_view S1, std::string_view S2) { return S1 == S2; }

int AnsiStrLIComp(std::string_view S1, std::string_view S2, std::size_t MaxLen) {
  return CompareCodePoints(S1, S2, true, MaxLen);
}

std::string AnsiUpperCase(std::string_view S) { return MapCodePoints(S, ToUpper); }

std::string AnsiLowerCase(std::string_view S) { return MapCodePoints(S, ToLower); }

bool AnsiContainsText(std::string_view Text, std::string_view SubText) {
  if (SubText.empty()) return true;
  return FindFolded(FoldAll(Text), FoldAll(SubText), 0) != std::string_view::npos;
}

int CompareText(std::string_view S1, std::string_view S2) {
  const std::size_t N = std::min(S1.size(), S2.size());
  for (std::size_t I = 0; I < N; ++I) {
    auto C1 = static_cast<unsigned char>(S1[I]), C2 = static_cast<unsigned char>(S2[I]);
    if (C1 >= 'A' && C1 <= 'Z') C1 += 32;
    if (C2 >= 'A' && C2 <= 'Z') C2 += 32;
    if (C1 != C2) return C1 < C2 ? -1 : 1;
  }
  return Sign(static_cast<long long>(S1.size()) - static_cast<long long>(S2.size()));
}

bool SameText(std::string_view S1, std::string_view S2) { return CompareText(S1, S2) == 0; }

int CompareStr(std::string_view S1, std::string_view S2) { return Sign(S1.compare(S2)); }

std::string UpperCase(std::string_view S) {
  std::string Out(S);
  for (char& C : Out)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 32);
  return Out;
}

std::string LowerCase(std::string_view S) {
  std::string Out(S);
  for (char& C : Out)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C + 32);
  return Out;
}

std::size_t Utf8Length(std::string_view S) {
  std::size_t I = 0, N = 0;
  while (I < S.size()) {
    DecodeUtf8(S, I);
    ++N;
  }
  return N;
}

std::string Utf8Copy(std::string_view S, std::size_t Index, std::size_t Count) {
  if (Index < 1) Index = 1;
  std::size_t I = 0;
  for (std::size_t N = 1; N < Index && I < S.size(); ++N) DecodeUtf8(S, I);
  const std::size_t Start = I;
  for (std::size_t N = 0; N < Count && I < S.size(); ++N) DecodeUtf8(S, I);
  return std::string(S.substr(Start, I - Start));
}

std::string Utf8Truncate(std::string_view S, std::size_t MaxChars) { return Utf8Copy(S, 1, MaxChars); }

std::string Utf8TruncateBytes(std::string_view S, std::size_t MaxBytes) {
  std::size_t I = 0, End = 0;
  while (I < S.size()) {
    DecodeUtf8(S, I);
    if (I > MaxBytes) break;
    End = I;
  }
  return std::string(S.substr(0, End));
}

std::string Trim(std::string_view S) { return TrimLeft(TrimRight(S)); }

std::string TrimLeft(std::string_view S) {
  std::size_t I = 0;
  while (I < S.size() && IsBlank(S[I])) ++I;
  return std::string(S.substr(I));
}

std::string TrimRight(std::string_view S) {
  std::size_t N = S.size();
  while (N > 0 && IsBlank(S[N - 1])) --N;
  return std::string(S.substr(0, N));
}

std::size_t Pos(std::string_view Substr, std::string_view S, std::size_t Offset) {
  if (Substr.empty() || Offset < 1 || Offset > S.size()) return 0;
  const std::size_t P = S.find(Substr, Offset - 1);
  return P == std::string_view::npos ? 0 : P + 1;
}

std::size_t AnsiPos(std::string_view Substr, std::string_view S) { return Pos(Substr, S); }

std::string Copy(std::string_view S, std::size_t Index, std::size_t Count) {
  if (Index < 1) Index = 1;
  if (Index > S.size()) return {};
  return std::string(S.substr(Index - 1, Count));
}

std::string StringReplace(std::string_view S, std::string_view OldPattern, std::string_view NewPattern,
                          TReplaceFlags Flags) {
  if (OldPattern.empty()) return std::string(S);
  const bool All = Flags.Contains(rfReplaceAll);
  std::string Out;
  if (!Flags.Contains(rfIgnoreCase)) {
    std::size_t From = 0;
    for (;;) {
      const std::size_t P = S.find(OldPattern, From);
      if (P == std::string_view::npos) break;
      Out.append(S.substr(From, P - From)).append(NewPattern);
      From = P + OldPattern.size();
      if (!All) break;
    }
    return Out.append(S.substr(From));
  }
  const std::vector<FoldedChar> Text = FoldAll(S), Pattern = FoldAll(OldPattern);
  std::size_t FromChar = 0, FromByte = 0;
  for (;;) {
    const std::size_t P = FindFolded(Text, Pattern, FromChar);
    if (P == std::string_view::npos) break;
    Out.append(S.substr(FromByte, Text[P].Offset - FromByte)).append(NewPattern);
    FromChar = P + Pattern.size();
    FromByte = FromChar < Text.size() ? Text[FromChar].Offset : S.size();
    if (!All) break;
  }
  return Out.append(S.substr(FromByte));
}

std::string QuotedStr(std::string_view S) { return AnsiQuotedStr(S, '\''); }

std::string AnsiQuotedStr(std::string_view S, char Quote) {
  std::string Out(1, Quote);
  for (char C : S) {
    Out += C;
    if (C == Quote) Out += C;
  }
  Out += Quote;
  return Out;
}

std::string AnsiDequotedStr(std::string_view S, char Quote) {
  if (S.empty() || S[0] != Quote) return std::string(S);
  std::string Out;
  for (std::size_t I = 1; I < S.size(); ++I) {
    if (S[I] != Quote) {
      Out += S[I];
    } else if (I + 1 < S.size() && S[I + 1] == Quote) {
      Out += Quote;
      ++I;
    } else {
      return Out;
    }
  }
  return std::string(S);  // no closing quote
}

std::string ExtractFilePath(std::string_view FileName) {
  return std::string(FileName.substr(0, LastDelimiter(FileName)));
}

std::string ExtractFileName(std::string_view FileName) {
  return std::string(FileName.substr(LastDelimiter(FileName)));
}

std::string ExtractFileExt(std::string_view FileName) {
  const std::size_t Dot = ExtensionDot(FileName);
  return Dot == std::string_view::npos ? std::string() : std::string(FileName.substr(Dot));
}

std::string ChangeFileExt(std::string_view FileName, std::string_view Extension) {
  const std::size_t Dot = ExtensionDot(FileName);
  std::string Out(FileName.substr(0, Dot == std::string_view::npos ? FileName.size() : Dot));
  return Out.append(Extension);
}

std::string IncludeTrailingPathDelimiter(std::string_view S) {
  std::string Out(S);
  if (Out.empty() || Out.back() != PathDelim) Out += PathDelim;
  return Out;
}

std::string ExcludeTrailingPathDelimiter(std::string_view S) {
  std::string Out(S);
  if (!Out.empty() && Out.back() == PathDelim) Out.pop_back();
  return Out;
}

std::string IntToStr(int64_t Value) { return std::to_string(Value); }

std::string IntToHex(int32_t Value, int Digits) { return Hex(static_cast<uint32_t>(Value), Digits); }
std::string IntToHex(uint32_t Value, int Digits) { return Hex(Value, Digits); }
std::string IntToHex(int64_t Value, int Digits) { return Hex(static_cast<uint64_t>(Value), Digits); }
std::string IntToHex(uint64_t Value, int Digits) { return Hex(Value, Digits); }

bool TryStrToInt(std::string_view S, int& Value) {
  int64_t V;
  if (!ParseInteger(S, 32, V)) return false;
  Value = static_cast<int>(V);
  return true;
}

int StrToInt(std::string_view S) {
  int V;
  if (!TryStrToInt(S, V)) RaiseInvalidInteger(S);
  return V;
}

int StrToIntDef(std::string_view S, int Default) {
  int V;
  return TryStrToInt(S, V) ? V : Default;
}

bool TryStrToInt64(std::string_view S, int64_t& Value) { return ParseInteger(S, 64, Value); }

int64_t StrToInt64(std::string_view S) {
  int64_t V;
  if (!TryStrToInt64(S, V)) RaiseInvalidInteger(S);
  return V;
}

int64_t StrToInt64Def(std::string_view S, int64_t Default) {
  int64_t V;
  return TryStrToInt64(S, V) ? V : Default;
}

int MulDiv(int Number, int Numerator, int Denominator) {
  if (Denominator == 0) return -1;
  const int64_t Product = static_cast<int64_t>(Number) * Numerator;
  int64_t Quotient = Product / Denominator;
  const int64_t Remainder = Product % Denominator;
  if (2 * (Remainder < 0 ? -Remainder : Remainder) >= (Denominator < 0 ? -int64_t{Denominator} : Denominator))
    Quotient += (Product < 0) == (Denominator < 0) ? 1 : -1;
  if (Quotient > INT_MAX || Quotient < INT_MIN) return -1;
  return static_cast<int>(Quotient);
}

bool Currency::TryFromDouble(double Value, Currency& Result) {
  const double Scaled = std::nearbyint(Value * Scale);
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (!(Scaled >= -9223372036854775808.0 && Scaled < 9223372036854775808.0)) return false;
  Result = FromRaw(static_cast<int64_t>(Scaled));
  return true;
}

Currency Currency::FromDouble(double Value) {
  Currency C;
  if (!TryFromDouble(Value, C)) throw EOverflow("Floating point overflow");
  return C;
}

Currency operator+(Currency A, Currency B) {
  int64_t R;
  if (__builtin_add_overflow(A.FValue, B.FValue, &R)) throw EOverflow("Currency overflow");
  return Currency::FromRaw(R);
}

Currency operator-(Currency A, Currency B) {
  int64_t R;
  if (__builtin_sub_overflow(A.FValue, B.FValue, &R)) throw EOverflow("Currency overflow");
  return Currency::FromRaw(R);
}

bool IsCharAlpha(char32_t Ch) {
  if (Ch > 0x10FFFF || (Ch >= 0xD800 && Ch <= 0xDFFF)) return false;
  return g_unichar_isalpha(gunichar(Ch));
}

std::string AdjustLineBreaks(std::string_view S) {
  std::string Out;
  Out.reserve(S.size() + S.size() / 16);
  for (std::size_t I = 0; I < S.size(); ++I) {
    const char C = S[I];
    if (C == '\r' || C == '\n') {
      Out += "\r\n";
      if (C == '\r' && I + 1 < S.size() && S[I + 1] == '\n') ++I;
    } else {
      Out += C;
    }
  }
  return Out;
}

int64_t Round(double Value) {
  const double R = std::nearbyint(Value);  // the default rounding mode takes halves to even
  if (!(R >= -9223372036854775808.0 && R < 9223372036854775808.0)) throw EOverflow("Floating point overflow");
  return static_cast<int64_t>(R);
}

uint32_t RandSeed = 0;

namespace {
// A linear congruential step (full period over 32 bits); the high bits are the well-mixed ones.
uint32_t NextRandom() {
  RandSeed = RandSeed * 1664525u + 1013904223u;
  return RandSeed;
}
}  // namespace

void Randomize() {
  const auto Ticks = std::chrono::steady_clock::now().time_since_epoch().count() ^
                     std::chrono::system_clock::now().time_since_epoch().count();
  RandSeed = static_cast<uint32_t>(Ticks ^ (Ticks >> 32));
}

int Random(int Range) {
  if (Range <= 0) return 0;
  return static_cast<int>((uint64_t{NextRandom()} * static_cast<uint64_t>(Range)) >> 32);
}

double Random() { return NextRandom() / 4294967296.0; }
