#include "platform/base/Format.h"

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/base/SysUtilsUtf8.h"

namespace {

// A number as decimal digits: Value = 0.Digits * 10^Exponent. No trailing zeros; zero has no digits.
struct TDecimal {
  bool Negative = false;
  std::string Digits;
  int Exponent = 0;

  bool IsZero() const { return Digits.empty(); }
  // The digit at a position counted from the decimal point (0 = first integer digit from the left when
  // Exponent > 0); zero outside the digits.
  char DigitAt(int Index) const {
    return Index >= 0 && Index < static_cast<int>(Digits.size()) ? Digits[static_cast<std::size_t>(Index)] : '0';
  }
};

void TrimTrailingZeros(TDecimal& D) {
  while (!D.Digits.empty() && D.Digits.back() == '0') D.Digits.pop_back();
  if (D.Digits.empty()) D.Exponent = 0;
}

void RoundDigits(TDecimal& D, int Keep);

// Rounds the magnitude of Value to Precision significant digits. Up to 15 digits, the value is first
// written with 15 (the digits a double holds for sure) and then rounded half away from zero, so that
// 2.5 gives 3 and 1.005 gives 1.01, as the decimal text suggests.
TDecimal ToDecimal(double Value, int Precision) {
  TDecimal D;
  D.Negative = std::signbit(Value);
  Precision = std::clamp(Precision, 1, 18);
  char Buffer[64];
  std::snprintf(Buffer, sizeof Buffer, "%.*e", std::max(Precision, 15) - 1, std::fabs(Value));
  // d.ddde[+-]XX
  const char* P = Buffer;
  for (; *P && *P != 'e'; ++P)
    if (*P >= '0' && *P <= '9') D.Digits += *P;
  D.Exponent = (*P == 'e' ? std::atoi(P + 1) : 0) + 1;
  TrimTrailingZeros(D);
  RoundDigits(D, Precision);
  if (D.IsZero()) D.Negative = false;
  return D;
}

// Keeps the first Keep digits, rounding half away from zero on the digit that follows.
void RoundDigits(TDecimal& D, int Keep) {
  if (Keep >= static_cast<int>(D.Digits.size())) return;
  if (Keep < 0) {
    D.Digits.clear();
  } else {
    const bool Up = D.Digits[static_cast<std::size_t>(Keep)] >= '5';
    D.Digits.resize(static_cast<std::size_t>(Keep));
    if (Up) {
      int I = Keep - 1;
      while (I >= 0 && D.Digits[static_cast<std::size_t>(I)] == '9') D.Digits[static_cast<std::size_t>(I--)] = '0';
      if (I >= 0) {
        ++D.Digits[static_cast<std::size_t>(I)];
      } else {
        D.Digits.insert(D.Digits.begin(), '1');
        ++D.Exponent;
      }
    }
  }
  TrimTrailingZeros(D);
  if (D.IsZero()) D.Negative = false;
}

// Rounds to Decimals places after the point.
void RoundDecimals(TDecimal& D, int Decimals) {
  if (!D.IsZero()) RoundDigits(D, D.Exponent + Decimals);
}

std::string IntegerPart(const TDecimal& D, char ThousandSeparator) {
  std::string Out;
  const int Count = std::max(D.Exponent, 1);
  for (int I = 0; I < Count; ++I) {
    Out += D.Exponent > 0 ? D.DigitAt(I) : '0';
    const int Left = Count - I - 1;
    if (ThousandSeparator && Left > 0 && Left % 3 == 0) Out += ThousandSeparator;
  }
  return Out;
}

std::string FixedText(const TDecimal& D, int Decimals, char DecimalSeparator, char ThousandSeparator) {
  std::string Out = IntegerPart(D, ThousandSeparator);
  if (Decimals > 0) {
    Out += DecimalSeparator;
    for (int I = 0; I < Decimals; ++I) Out += D.DigitAt(D.Exponent + I);
  }
  return Out;
}

std::string ExponentText(int Exponent, bool AlwaysSign, int MinDigits) {
  std::string Digits = std::to_string(std::abs(Exponent));
  if (static_cast<int>(Digits.size()) < MinDigits) Digits.insert(0, static_cast<std::size_t>(MinDigits) - Digits.size(), '0');
  if (Exponent < 0) return "-" + Digits;
  return AlwaysSign ? "+" + Digits : Digits;
}

// d.dddE[sign]xx with the digits D holds (at least one).
std::string ScientificText(const TDecimal& D, int MantissaDigits, bool AlwaysSign, int ExponentDigits,
                           char DecimalSeparator) {
  std::string Out(1, D.IsZero() ? '0' : D.DigitAt(0));
  if (MantissaDigits > 1) {
    Out += DecimalSeparator;
    for (int I = 1; I < MantissaDigits; ++I) Out += D.DigitAt(I);
  }
  return Out + "E" + ExponentText(D.IsZero() ? 0 : D.Exponent - 1, AlwaysSign, ExponentDigits);
}

std::string GeneralText(const TDecimal& D, int Precision, int ExponentDigits, char DecimalSeparator) {
  if (D.IsZero()) return "0";
  const int Count = static_cast<int>(D.Digits.size());
  if (D.Exponent > Precision || D.Exponent < -3)
    return ScientificText(D, Count, false, ExponentDigits, DecimalSeparator);
  return FixedText(D, std::max(Count - D.Exponent, 0), DecimalSeparator, '\0');
}

std::string SpecialText(double Value) {
  if (std::isnan(Value)) return "NAN";
  return Value < 0 ? "-INF" : "INF";
}

// Puts the currency symbol and the sign around an amount.
std::string CurrencyText(const std::string& Amount, bool Negative, const TFormatSettings& S) {
  const std::string& C = S.CurrencyString;
  if (!Negative) {
    switch (S.CurrencyFormat) {
      case 1: return Amount + C;
      case 2: return C + " " + Amount;
      case 3: return Amount + " " + C;
      default: return C + Amount;
    }
  }
  switch (S.NegCurrFormat) {
    case 1: return "-" + C + Amount;
    case 2: return C + "-" + Amount;
    case 3: return C + Amount + "-";
    case 4: return "(" + Amount + C + ")";
    case 5: return "-" + Amount + C;
    case 6: return Amount + "-" + C;
    case 7: return Amount + C + "-";
    case 8: return "-" + Amount + " " + C;
    case 9: return "-" + C + " " + Amount;
    case 10: return Amount + " " + C + "-";
    case 11: return C + " " + Amount + "-";
    case 12: return C + " -" + Amount;
    case 13: return Amount + "- " + C;
    case 14: return "(" + C + " " + Amount + ")";
    case 15: return "(" + Amount + " " + C + ")";
    default: return "(" + C + Amount + ")";
  }
}

// ---- FormatFloat ----

// Splits a picture into its ';'-sections, leaving quoted text alone.
std::vector<std::string_view> SplitSections(std::string_view Format) {
  std::vector<std::string_view> Sections;
  std::size_t Start = 0;
  char Quote = 0;
  for (std::size_t I = 0; I < Format.size(); ++I) {
    const char C = Format[I];
    if (Quote) {
      if (C == Quote) Quote = 0;
    } else if (C == '"' || C == '\'') {
      Quote = C;
    } else if (C == ';' && Sections.size() < 2) {
      Sections.push_back(Format.substr(Start, I - Start));
      Start = I + 1;
    }
  }
  Sections.push_back(Format.substr(Start));
  return Sections;
}

bool IsExponentAt(std::string_view S, std::size_t I) {
  return (S[I] == 'E' || S[I] == 'e') && I + 1 < S.size() && (S[I + 1] == '+' || S[I + 1] == '-');
}

struct TPicture {
  int IntegerPlaceholders = 0;
  int FirstIntegerZero = -1;  // index of the first '0' among the integer placeholders
  int DecimalPlaceholders = 0;
  int RequiredDecimals = 0;  // up to and including the last '0' after the point
  bool Thousands = false;
  bool Scientific = false;

  bool HasDigits() const { return IntegerPlaceholders + DecimalPlaceholders > 0; }
};

TPicture ReadPicture(std::string_view Section) {
  TPicture P;
  bool AfterPoint = false;
  char Quote = 0;
  for (std::size_t I = 0; I < Section.size(); ++I) {
    const char C = Section[I];
    if (Quote) {
      if (C == Quote) Quote = 0;
      continue;
    }
    if (C == '"' || C == '\'') {
      Quote = C;
    } else if (C == '0' || C == '#') {
      if (AfterPoint) {
        ++P.DecimalPlaceholders;
        if (C == '0') P.RequiredDecimals = P.DecimalPlaceholders;
      } else {
        if (C == '0' && P.FirstIntegerZero < 0) P.FirstIntegerZero = P.IntegerPlaceholders;
        ++P.IntegerPlaceholders;
      }
    } else if (C == '.') {
      AfterPoint = true;
    } else if (C == ',') {
      P.Thousands = true;
    } else if (IsExponentAt(Section, I)) {
      P.Scientific = true;
      break;  // the zeros that follow are exponent digits
    }
  }
  return P;
}

std::string ApplyPicture(std::string_view Section, const TPicture& P, double Magnitude, bool Minus,
                         const TFormatSettings& S) {
  // The digits to place: integer digits (padded to the required zeros) and decimals.
  std::string IntegerDigits, DecimalDigits;
  int Exponent = 0;
  TDecimal D;
  if (P.Scientific) {
    D = ToDecimal(Magnitude, std::max(P.IntegerPlaceholders + P.DecimalPlaceholders, 1));
    const int Shift = std::max(P.IntegerPlaceholders, 1);
    if (!D.IsZero()) Exponent = D.Exponent - Shift;
    for (int I = 0; I < Shift; ++I) IntegerDigits += D.DigitAt(I);
    for (int I = 0; I < P.DecimalPlaceholders; ++I) DecimalDigits += D.DigitAt(Shift + I);
    const auto First = IntegerDigits.find_first_not_of('0');
    IntegerDigits.erase(0, First == std::string::npos ? IntegerDigits.size() : First);
  } else {
    D = ToDecimal(Magnitude, 15);
    RoundDecimals(D, P.DecimalPlaceholders);
    for (int I = 0; I < D.Exponent; ++I) IntegerDigits += D.DigitAt(I);
    for (int I = 0; I < P.DecimalPlaceholders; ++I) DecimalDigits += D.DigitAt(D.Exponent + I);
  }
  if (P.FirstIntegerZero >= 0) {
    const std::size_t Required = static_cast<std::size_t>(P.IntegerPlaceholders - P.FirstIntegerZero);
    if (IntegerDigits.size() < Required) IntegerDigits.insert(0, Required - IntegerDigits.size(), '0');
  }
  while (static_cast<int>(DecimalDigits.size()) > P.RequiredDecimals && DecimalDigits.back() == '0')
    DecimalDigits.pop_back();

  if (!P.HasDigits()) IntegerDigits.clear(), DecimalDigits.clear();  // literal text only

  std::string Out = Minus ? "-" : "";
  const int IntegerCount = static_cast<int>(IntegerDigits.size());
  int Printed = 0;  // integer digits written so far
  auto PrintIntegerDigitsUpTo = [&](int Last) {
    for (; Printed <= Last && Printed < IntegerCount; ++Printed) {
      Out += IntegerDigits[static_cast<std::size_t>(Printed)];
      const int Left = IntegerCount - Printed - 1;
      if (P.Thousands && S.ThousandSeparator && Left > 0 && Left % 3 == 0) Out += S.ThousandSeparator;
    }
  };
  int IntegerPlaceholder = 0, DecimalPlaceholder = 0;
  bool AfterPoint = false;
  char Quote = 0;
  for (std::size_t I = 0; I < Section.size(); ++I) {
    const char C = Section[I];
    if (Quote) {
      if (C == Quote)
        Quote = 0;
      else
        Out += C;
      continue;
    }
    if (C == '"' || C == '\'') {
      Quote = C;
    } else if ((C == '0' || C == '#') && !AfterPoint) {
      PrintIntegerDigitsUpTo(IntegerPlaceholder++ - (P.IntegerPlaceholders - IntegerCount));
    } else if ((C == '0' || C == '#') && AfterPoint) {
      if (DecimalPlaceholder < static_cast<int>(DecimalDigits.size()))
        Out += DecimalDigits[static_cast<std::size_t>(DecimalPlaceholder)];
      ++DecimalPlaceholder;
    } else if (C == '.') {
      if (!AfterPoint) {
        PrintIntegerDigitsUpTo(IntegerCount);
        if (!DecimalDigits.empty()) Out += S.DecimalSeparator;
      }
      AfterPoint = true;
    } else if (C == ',') {
      // only switches grouping on
    } else if (P.Scientific && IsExponentAt(Section, I)) {
      PrintIntegerDigitsUpTo(IntegerCount);
      AfterPoint = true;
      Out += C;
      const bool AlwaysSign = Section[I + 1] == '+';
      I += 1;
      int ExponentDigits = 0;
      while (I + 1 < Section.size() && Section[I + 1] == '0') ++ExponentDigits, ++I;
      Out += ExponentText(Exponent, AlwaysSign, ExponentDigits);
    } else {
      Out += C;
    }
  }
  return Out;
}

bool RoundsToZero(const TPicture& P, double Magnitude) {
  TDecimal D = ToDecimal(Magnitude, P.Scientific ? std::max(P.IntegerPlaceholders + P.DecimalPlaceholders, 1) : 15);
  if (!P.Scientific) RoundDecimals(D, P.DecimalPlaceholders);
  return D.IsZero();
}

// ---- parsing ----

// Checks the shape of a number and rewrites it with '.' as the point; false when malformed.
bool CanonicalNumber(std::string_view S, char DecimalSeparator, std::string& Out) {
  std::size_t I = 0, N = S.size();
  while (I < N && (S[I] == ' ' || S[I] == '\t')) ++I;
  while (N > I && (S[N - 1] == ' ' || S[N - 1] == '\t')) --N;
  if (I < N && (S[I] == '+' || S[I] == '-')) Out += S[I++];
  int Digits = 0;
  while (I < N && S[I] >= '0' && S[I] <= '9') Out += S[I++], ++Digits;
  if (I < N && S[I] == DecimalSeparator) {
    Out += '.';
    ++I;
    while (I < N && S[I] >= '0' && S[I] <= '9') Out += S[I++], ++Digits;
  }
  if (Digits == 0) return false;
  if (I < N && (S[I] == 'e' || S[I] == 'E')) {
    Out += 'e';
    ++I;
    if (I < N && (S[I] == '+' || S[I] == '-')) Out += S[I++];
    int ExponentDigits = 0;
    while (I < N && S[I] >= '0' && S[I] <= '9') Out += S[I++], ++ExponentDigits;
    if (ExponentDigits == 0) return false;
  }
  return I == N;
}

locale_t CLocale() {
  static locale_t Locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return Locale;
}

[[noreturn]] void RaiseInvalidFloat(std::string_view S) {
  throw EConvertError("'" + std::string(S) + "' is not a valid floating point value");
}

// ---- Format ----

[[noreturn]] void RaiseBadFormat(std::string_view Fmt) {
  throw EConvertError("Format '" + std::string(Fmt) + "' invalid or incompatible with argument");
}

class TFormatter {
 public:
  TFormatter(std::string_view Fmt, std::initializer_list<FormatArg> Args, const TFormatSettings& S)
      : FFmt(Fmt), FArgs(Args.begin()), FCount(Args.size()), FSettings(S) {}

  std::string Run() {
    std::string Out;
    std::size_t I = 0;
    while (I < FFmt.size()) {
      const std::size_t Percent = FFmt.find('%', I);
      if (Percent == std::string_view::npos) {
        Out.append(FFmt.substr(I));
        break;
      }
      Out.append(FFmt.substr(I, Percent - I));
      I = Percent + 1;
      if (I < FFmt.size() && FFmt[I] == '%') {
        Out += '%';
        ++I;
        continue;
      }
      Out += Specifier(I);
    }
    return Out;
  }

 private:
  const FormatArg& NextArg() {
    if (FNext >= FCount) throw EConvertError("No argument for format '" + std::string(FFmt) + "'");
    return FArgs[FNext++];
  }

  int IntegerArg() {
    const FormatArg& A = NextArg();
    if (A.Kind() == FormatArg::TKind::Integer) return static_cast<int>(A.Integer());
    if (A.Kind() == FormatArg::TKind::Unsigned) return static_cast<int>(A.Unsigned());
    RaiseBadFormat(FFmt);
  }

  // Widths and precisions are bounded, so a stray number cannot ask for gigabytes of padding.
  static constexpr int kMaxNumber = 1 << 20;

  // Digits or '*'; -1 when neither is there.
  int Number(std::size_t& I) {
    if (I < FFmt.size() && FFmt[I] == '*') {
      ++I;
      return std::min(IntegerArg(), kMaxNumber);
    }
    if (I >= FFmt.size() || FFmt[I] < '0' || FFmt[I] > '9') return -1;
    int Value = 0;
    while (I < FFmt.size() && FFmt[I] >= '0' && FFmt[I] <= '9') {
      Value = std::min(Value * 10 + (FFmt[I] - '0'), kMaxNumber);
      ++I;
    }
    return Value;
  }

  std::string Specifier(std::size_t& I) {
    int Value = Number(I);
    if (I < FFmt.size() && FFmt[I] == ':') {
      ++I;
      if (Value < 0) RaiseBadFormat(FFmt);
      FNext = static_cast<std::size_t>(Value);
      Value = -1;
    }
    bool Left = false;
    if (Value < 0 && I < FFmt.size() && FFmt[I] == '-') {
      Left = true;
      ++I;
    }
    int Width = Value >= 0 ? Value : Number(I);
    int Precision = -1;
    if (I < FFmt.size() && FFmt[I] == '.') {
      ++I;
      Precision = Number(I);
      if (Precision < 0) Precision = 0;
    }
    if (Width < 0) Width = 0;
    if (I >= FFmt.size()) RaiseBadFormat(FFmt);
    const char Type = static_cast<char>(FFmt[I++] | 0x20);
    std::string Text = Convert(Type, Precision);
    const std::size_t Length = Utf8Length(Text);
    if (Length < static_cast<std::size_t>(Width)) {
      const std::string Pad(static_cast<std::size_t>(Width) - Length, ' ');
      Text = Left ? Text + Pad : Pad + Text;
    }
    return Text;
  }

  std::string Convert(char Type, int Precision) {
    const FormatArg& A = NextArg();
    using K = FormatArg::TKind;
    switch (Type) {
      case 'd':
      case 'u':
      case 'x': {
        if (A.Kind() != K::Integer && A.Kind() != K::Unsigned) RaiseBadFormat(FFmt);
        bool Negative = false;
        uint64_t Magnitude;
        if (A.Kind() == K::Unsigned) {
          Magnitude = A.Unsigned();
        } else if (Type == 'd') {
          Negative = A.Integer() < 0;
          Magnitude = Negative ? 0 - static_cast<uint64_t>(A.Integer()) : static_cast<uint64_t>(A.Integer());
        } else {  // unsigned views of a signed value keep its width
          Magnitude = A.Wide() ? static_cast<uint64_t>(A.Integer()) : static_cast<uint32_t>(A.Integer());
        }
        std::string Digits = Type == 'x' ? IntToHex(Magnitude, 1) : std::to_string(Magnitude);
        if (Precision > static_cast<int>(Digits.size()))
          Digits.insert(0, static_cast<std::size_t>(Precision) - Digits.size(), '0');
        return Negative ? "-" + Digits : Digits;
      }
      case 'e':
      case 'f':
      case 'g':
      case 'n':
      case 'm': {
        double V;
        if (A.Kind() == K::Float)
          V = A.Float();
        else if (A.Kind() == K::Money)
          V = A.Money().ToDouble();
        else
          RaiseBadFormat(FFmt);
        switch (Type) {
          case 'e': return FloatToStrF(V, ffExponent, Precision < 0 ? 15 : Precision, 3, FSettings);
          case 'f': return FloatToStrF(V, ffFixed, 15, Precision < 0 ? 2 : Precision, FSettings);
          case 'g': return FloatToStrF(V, ffGeneral, Precision < 0 ? 15 : Precision, 0, FSettings);
          case 'n': return FloatToStrF(V, ffNumber, 15, Precision < 0 ? 2 : Precision, FSettings);
          default:
            return FloatToStrF(V, ffCurrency, 15, Precision < 0 ? FSettings.CurrencyDecimals : Precision, FSettings);
        }
      }
      case 's': {
        if (A.Kind() != K::String) RaiseBadFormat(FFmt);
        if (Precision >= 0) return Utf8Truncate(A.String(), static_cast<std::size_t>(Precision));
        return std::string(A.String());
      }
      default:
        RaiseBadFormat(FFmt);
    }
  }

  std::string_view FFmt;
  const FormatArg* FArgs;
  std::size_t FCount;
  std::size_t FNext = 0;
  const TFormatSettings& FSettings;
};

}  // namespace

std::string FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits, const TFormatSettings& S) {
  if (!std::isfinite(Value)) return SpecialText(Value);
  Precision = std::clamp(Precision, 1, 18);
  TDecimal D = ToDecimal(Value, Precision);
  const std::string Sign = D.Negative ? "-" : "";
  switch (Format) {
    case ffExponent:
      return Sign + ScientificText(D, Precision, true, std::clamp(Digits, 0, 4), S.DecimalSeparator);
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
      if (D.Exponent > Precision) return Sign + GeneralText(D, Precision, 0, S.DecimalSeparator);
      Digits = std::clamp(Digits, 0, 18);
      RoundDecimals(D, Digits);
      const char Thousands = Format == ffFixed ? '\0' : S.ThousandSeparator;
      const std::string Amount = FixedText(D, Digits, S.DecimalSeparator, Thousands);
      if (Format == ffCurrency) return CurrencyText(Amount, D.Negative, S);
      return (D.Negative ? "-" : "") + Amount;
    }
    default:
      return Sign + GeneralText(D, Precision, std::clamp(Digits, 0, 4), S.DecimalSeparator);
  }
}

std::string FloatToStr(double Value, const TFormatSettings& Settings) {
  return FloatToStrF(Value, ffGeneral, 15, 0, Settings);
}

std::string FormatFloat(std::string_view Format, double Value, const TFormatSettings& S) {
  if (Format.empty()) return FloatToStr(Value, S);
  if (!std::isfinite(Value)) return SpecialText(Value);
  const std::vector<std::string_view> Sections = SplitSections(Format);
  const double Magnitude = std::fabs(Value);
  std::string_view Section = Sections[0];
  bool Minus = false;
  if (Value < 0) {
    if (Sections.size() > 1 && !Sections[1].empty())
      Section = Sections[1];
    else
      Minus = true;
  }
  TPicture P = ReadPicture(Section);
  // The zero section applies to values that show as zero.
  if (Sections.size() > 2 && !Sections[2].empty() && RoundsToZero(P, Magnitude)) {
    Section = Sections[2];
    P = ReadPicture(Section);
    return ApplyPicture(Section, P, 0.0, false, S);
  }
  if (Minus && RoundsToZero(P, Magnitude)) Minus = false;
  return ApplyPicture(Section, P, Magnitude, Minus, S);
}

std::string CurrToStr(Currency Value, const TFormatSettings& S) {
  const int64_t Raw = Value.Raw();
  const uint64_t Magnitude = Raw < 0 ? 0 - static_cast<uint64_t>(Raw) : static_cast<uint64_t>(Raw);
  std::string Out = std::to_string(Magnitude / Currency::Scale);
  std::string Fraction = std::to_string(Magnitude % Currency::Scale);
  Fraction.insert(0, 4 - Fraction.size(), '0');
  while (!Fraction.empty() && Fraction.back() == '0') Fraction.pop_back();
  if (!Fraction.empty()) Out += S.DecimalSeparator + Fraction;
  return Raw < 0 ? "-" + Out : Out;
}

bool TextToFloat(std::string_view S, double& Value, const TFormatSettings& Settings) {
  std::string Canonical;
  if (!CanonicalNumber(S, Settings.DecimalSeparator, Canonical)) return false;
  errno = 0;
  const double V = strtod_l(Canonical.c_str(), nullptr, CLocale());
  if (errno == ERANGE && std::isinf(V)) return false;  // overflow; underflow reads as (nearly) zero
  Value = V;
  return true;
}

bool TryStrToFloat(std::string_view S, double& Value, const TFormatSettings& Settings) {
  return TextToFloat(S, Value, Settings);
}

double StrToFloat(std::string_view S, const TFormatSettings& Settings) {
  double V;
  if (!TextToFloat(S, V, Settings)) RaiseInvalidFloat(S);
  return V;
}

double StrToFloatDef(std::string_view S, double Default, const TFormatSettings& Settings) {
  double V;
  return TextToFloat(S, V, Settings) ? V : Default;
}

bool TryStrToCurr(std::string_view S, Currency& Value, const TFormatSettings& Settings) {
  std::string Canonical;
  if (!CanonicalNumber(S, Settings.DecimalSeparator, Canonical)) return false;
  // Split into sign, digits with the point's position, and exponent; then place the point exactly.
  bool Negative = false;
  std::string Digits;
  int PointAt = -1, Exponent = 0;
  std::size_t I = 0;
  if (Canonical[I] == '+' || Canonical[I] == '-') Negative = Canonical[I++] == '-';
  for (; I < Canonical.size() && Canonical[I] != 'e'; ++I) {
    if (Canonical[I] == '.')
      PointAt = static_cast<int>(Digits.size());
    else
      Digits += Canonical[I];
  }
  if (PointAt < 0) PointAt = static_cast<int>(Digits.size());
  if (I < Canonical.size()) {
    const std::string_view E = std::string_view(Canonical).substr(I + 1);
    int64_t Parsed;
    if (!TryStrToInt64(E, Parsed)) return false;
    // Beyond these bounds every amount is either zero or out of range; the clamp keeps the loop short.
    Exponent = static_cast<int>(std::clamp<int64_t>(Parsed, -100, 100));
  }
  PointAt += Exponent + 4;  // digits up to here are whole ten-thousandths
  uint64_t Raw = 0;
  for (int K = 0; K < PointAt; ++K) {
    const unsigned D = K < static_cast<int>(Digits.size()) ? static_cast<unsigned>(Digits[static_cast<std::size_t>(K)] - '0') : 0;
    if (Raw > (static_cast<uint64_t>(INT64_MAX) + 1 - D) / 10) return false;
    Raw = Raw * 10 + D;
  }
  // Round the rest half to even, as a floating-point conversion would.
  if (PointAt >= 0 && PointAt < static_cast<int>(Digits.size())) {
    const char Next = Digits[static_cast<std::size_t>(PointAt)];
    const bool Beyond = Digits.find_first_not_of('0', static_cast<std::size_t>(PointAt) + 1) != std::string::npos;
    if (Next > '5' || (Next == '5' && (Beyond || (Raw & 1)))) ++Raw;
  } else if (PointAt < 0) {
    Raw = 0;
  }
  if (Raw > static_cast<uint64_t>(INT64_MAX) + (Negative ? 1 : 0)) return false;
  Value = Currency::FromRaw(Negative ? static_cast<int64_t>(0 - Raw) : static_cast<int64_t>(Raw));
  return true;
}

Currency StrToCurr(std::string_view S, const TFormatSettings& Settings) {
  Currency C;
  if (!TryStrToCurr(S, C, Settings)) RaiseInvalidFloat(S);
  return C;
}

std::string Format(std::string_view Fmt, std::initializer_list<FormatArg> Args, const TFormatSettings& Settings) {
  return TFormatter(Fmt, Args, Settings).Run();
}
