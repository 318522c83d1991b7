#pragma once
// Numbers to text and back, and Format. Every function follows the global locale settings unless it is
// given its own (the last argument), so file formats can use fixed ones.

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/base/FormatSettings.h"
#include "platform/base/SysUtils.h"

// ---- floating point to text ----
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Precision is the number of significant digits (1..18). Digits means: ffGeneral and ffExponent, the
// minimum number of exponent digits (0..4); ffFixed, ffNumber and ffCurrency, the number of decimals.
std::string FloatToStrF(double Value, TFloatFormat Format, int Precision, int Digits,
                        const TFormatSettings& Settings = FormatSettings());
// ffGeneral with 15 digits.
std::string FloatToStr(double Value, const TFormatSettings& Settings = FormatSettings());
// The picture grammar: '0' digit or zero, '#' digit or nothing, '.' decimal point, ',' thousand
// separators, E+ E- e+ e- scientific notation, "text" and 'text' literal, up to three ';'-sections for
// positive;negative;zero values (the negative section prints no sign of its own). An empty format gives
// FloatToStr.
std::string FormatFloat(std::string_view Format, double Value, const TFormatSettings& Settings = FormatSettings());
std::string CurrToStr(Currency Value, const TFormatSettings& Settings = FormatSettings());

// ---- text to floating point ----
// Optional blanks, sign, digits with the locale's decimal separator, optional exponent, optional blanks.
bool TextToFloat(std::string_view S, double& Value, const TFormatSettings& Settings = FormatSettings());
bool TryStrToFloat(std::string_view S, double& Value, const TFormatSettings& Settings = FormatSettings());
// Raises EConvertError "'S' is not a valid floating point value".
double StrToFloat(std::string_view S, const TFormatSettings& Settings = FormatSettings());
double StrToFloatDef(std::string_view S, double Default, const TFormatSettings& Settings = FormatSettings());
// Exact to the fourth decimal (no detour through double).
bool TryStrToCurr(std::string_view S, Currency& Value, const TFormatSettings& Settings = FormatSettings());
Currency StrToCurr(std::string_view S, const TFormatSettings& Settings = FormatSettings());

// ---- Format ----
// One argument of Format: an integer, a floating-point number, a Currency, a string or a character. Strings are referenced, not copied: arguments live as long as the Format call.
class FormatArg {
 public:
  enum class TKind { Integer, Unsigned, Float, Money, String };

  template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>)
  FormatArg(T Value) : FKind(std::is_signed_v<T> ? TKind::Integer : TKind::Unsigned), FWide(sizeof(T) > 4) {
    if constexpr (std::is_signed_v<T>)
      FInteger = Value;
    else
      FUnsigned = Value;
  }
  FormatArg(bool) = delete;  // a Boolean is no number here: convert it explicitly
  FormatArg(char Value) : FKind(TKind::String), FChar(Value), FString(&FChar, 1) {}
  template <std::floating_point T>
  FormatArg(T Value) : FKind(TKind::Float), FFloat(static_cast<double>(Value)) {}
  FormatArg(Currency Value) : FKind(TKind::Money), FMoney(Value) {}
  FormatArg(const char* Value) : FKind(TKind::String), FString(Value ? Value : "") {}
  FormatArg(const std::string& Value) : FKind(TKind::String), FString(Value) {}
  FormatArg(std::string_view Value) : FKind(TKind::String), FString(Value) {}

  FormatArg(const FormatArg& Other) { *this = Other; }
  FormatArg& operator=(const FormatArg& Other) {
    FKind = Other.FKind, FWide = Other.FWide, FInteger = Other.FInteger, FUnsigned = Other.FUnsigned;
    FFloat = Other.FFloat, FMoney = Other.FMoney, FChar = Other.FChar;
    FString = Other.FString.data() == &Other.FChar ? std::string_view(&FChar, 1) : Other.FString;
    return *this;
  }

  TKind Kind() const { return FKind; }
  bool Wide() const { return FWide; }  // an integer wider than 32 bits
  int64_t Integer() const { return FInteger; }
  uint64_t Unsigned() const { return FUnsigned; }
  double Float() const { return FFloat; }
  Currency Money() const { return FMoney; }
  std::string_view String() const { return FString; }

 private:
  TKind FKind = TKind::Integer;
  bool FWide = false;
  int64_t FInteger = 0;
  uint64_t FUnsigned = 0;
  double FFloat = 0;
  Currency FMoney;
  char FChar = 0;
  std::string_view FString;
};

// Specifiers: "%" [index ":"] ["-"] [width] ["." precision] type, with index, width and precision as
// digits or '*' (taken from the next argument); "%%" is a percent sign. Types: d u x (integers; precision
// is the minimum number of digits), e f g n m (numbers; precision as for FloatToStrF), s (strings and
// characters; precision is the maximum number of characters). Width and precision count
// characters. A bad specifier, a missing argument or an argument of the wrong kind raises EConvertError.
std::string Format(std::string_view Fmt, std::initializer_list<FormatArg> Args,
                   const TFormatSettings& Settings = FormatSettings());
