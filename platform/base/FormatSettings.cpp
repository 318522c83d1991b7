#include "platform/base/FormatSettings.h"

#include <glib.h>
#include <langinfo.h>
#include <locale.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// The locale name the environment sets for a category, as setlocale(category, "") would pick it.
std::string EnvironmentLocale(const char* CategoryVariable) {
  for (const char* Name : {"LC_ALL", CategoryVariable, "LANG"}) {
    const char* Value = std::getenv(Name);
    if (Value && *Value) return Value;
  }
  return "C";
}

bool IsPlainLocale(const std::string& Name) {
  return Name == "C" || Name == "POSIX" || Name.rfind("C.", 0) == 0;
}

// A locale handle for one category, or nullptr when the environment names none or it is not installed.
class TLocale {
 public:
  TLocale(int Mask, const char* CategoryVariable) {
    const std::string Name = EnvironmentLocale(CategoryVariable);
    if (!IsPlainLocale(Name)) FHandle = newlocale(Mask, Name.c_str(), nullptr);
  }
  ~TLocale() {
    if (FHandle) freelocale(FHandle);
  }
  TLocale(const TLocale&) = delete;
  TLocale& operator=(const TLocale&) = delete;

  explicit operator bool() const { return FHandle != nullptr; }
  // The item as UTF-8 text; empty when absent or not valid UTF-8.
  std::string Text(nl_item Item) const {
    const char* Value = nl_langinfo_l(Item, FHandle);
    if (!Value || !g_utf8_validate(Value, -1, nullptr)) return {};
    return Value;
  }
  // A one-byte item (the monetary flags); -1 when unspecified.
  int Byte(nl_item Item) const {
    const char* Value = nl_langinfo_l(Item, FHandle);
    if (!Value) return -1;
    const int B = static_cast<unsigned char>(Value[0]);
    return B == 0x7F || B == 0xFF ? -1 : B;
  }
  // A word item (returned by the C library cast to a pointer).
  unsigned Word(nl_item Item) const {
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(nl_langinfo_l(Item, FHandle)));
  }

 private:
  locale_t FHandle = nullptr;
};

// A one-character separator, or Fallback when the locale's is longer than one byte (such as a
// non-breaking space, which single-character separators cannot hold).
char SingleChar(const std::string& Text, char Fallback) {
  return Text.size() == 1 ? Text[0] : Fallback;
}

// Converts a strftime-style date or time format into ours; returns "" when it holds something else.
std::string FromStrftime(std::string_view Format) {
  std::string Out;
  for (std::size_t I = 0; I < Format.size(); ++I) {
    const char C = Format[I];
    if (C != '%') {
      if (std::strchr("dmyhnsaptz", g_ascii_tolower(C))) return {};  // would read as a specifier
      Out += C;
      continue;
    }
    if (++I >= Format.size()) return {};
    char Directive = Format[I];
    if (Directive == 'E' || Directive == 'O' || Directive == '-' || Directive == '0') {  // modifiers and padding flags
      const bool Unpadded = Directive == '-';
      if (++I >= Format.size()) return {};
      Directive = Format[I];
      if (Unpadded && (Directive == 'd' || Directive == 'm' || Directive == 'H' || Directive == 'I')) {
        Out += Directive == 'd' ? "d" : Directive == 'm' ? "m" : "h";
        continue;
      }
    }
    switch (Directive) {
      case 'd': Out += "dd"; break;
      case 'e': Out += "d"; break;
      case 'm': Out += "mm"; break;
      case 'y': Out += "yy"; break;
      case 'Y': Out += "yyyy"; break;
      case 'b': case 'h': Out += "mmm"; break;
      case 'B': Out += "mmmm"; break;
      case 'a': Out += "ddd"; break;
      case 'A': Out += "dddd"; break;
      case 'H': case 'I': Out += "hh"; break;
      case 'k': case 'l': Out += "h"; break;
      case 'M': Out += "nn"; break;
      case 'S': Out += "ss"; break;
      case 'p': Out += "AMPM"; break;
      case 'T': Out += "hh:nn:ss"; break;
      case 'R': Out += "hh:nn"; break;
      case 'D': Out += "mm/dd/yy"; break;
      case 'F': Out += "yyyy-mm-dd"; break;
      default: return {};
    }
  }
  return Out;
}

char FirstSeparator(const std::string& Format, char Fallback) {
  for (char C : Format)
    if (!g_ascii_isalpha(C)) return C;
  return Fallback;
}

// Our '/' and ':' stand for the locale's separators; put them back in their place.
std::string UseSeparatorPlaceholders(std::string Format, char DateSeparator, char TimeSeparator) {
  for (char& C : Format) {
    if (C == DateSeparator && DateSeparator != ' ')
      C = '/';
    else if (C == TimeSeparator && TimeSeparator != ' ')
      C = ':';
  }
  return Format;
}

// Maps the locale's negative-amount layout onto the 16 classic forms.
int NegativeCurrencyForm(bool SymbolFirst, bool Space, int SignPosition) {
  static const int Forms[2][2][5] = {
      // symbol after: no space, space
      {{4, 5, 7, 6, 7}, {15, 8, 10, 13, 10}},
      // symbol first: no space, space
      {{0, 1, 3, 1, 2}, {14, 9, 11, 9, 12}},
  };
  if (SignPosition < 0 || SignPosition > 4) SignPosition = 1;
  return Forms[SymbolFirst][Space][SignPosition];
}

int DayOfWeekOf(unsigned YearMonthDay) {  // 1 = Sunday
  int Y = static_cast<int>(YearMonthDay / 10000), M = static_cast<int>(YearMonthDay / 100 % 100),
      D = static_cast<int>(YearMonthDay % 100);
  static const int T[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};  // Sakamoto's method
  if (M < 1 || M > 12) return 1;
  if (M < 3) --Y;
  return (Y + Y / 4 - Y / 100 + Y / 400 + T[M - 1] + D) % 7 + 1;
}

void ReadNumeric(TFormatSettings& S) {
  TLocale L(LC_NUMERIC_MASK, "LC_NUMERIC");
  if (!L) return;
  S.DecimalSeparator = SingleChar(L.Text(RADIXCHAR), S.DecimalSeparator);
  const std::string Thousands = L.Text(THOUSEP);
  S.ThousandSeparator = Thousands.empty() ? '\0' : SingleChar(Thousands, ' ');
  if (S.ThousandSeparator == S.DecimalSeparator) S.ThousandSeparator = '\0';
  S.ListSeparator = S.DecimalSeparator == ',' ? ';' : ',';
}

void ReadMonetary(TFormatSettings& S) {
  TLocale L(LC_MONETARY_MASK, "LC_MONETARY");
  if (!L) return;
  const std::string Symbol = L.Text(__CURRENCY_SYMBOL);
  if (!Symbol.empty()) S.CurrencyString = Symbol;
  const int Digits = L.Byte(__FRAC_DIGITS);
  if (Digits >= 0 && Digits <= 4) S.CurrencyDecimals = Digits;
  const int Precedes = L.Byte(__P_CS_PRECEDES), Space = L.Byte(__P_SEP_BY_SPACE);
  if (Precedes >= 0) S.CurrencyFormat = (Precedes ? 0 : 1) + (Space > 0 ? 2 : 0);
  const int NegPrecedes = L.Byte(__N_CS_PRECEDES), NegSpace = L.Byte(__N_SEP_BY_SPACE);
  if (NegPrecedes >= 0) S.NegCurrFormat = NegativeCurrencyForm(NegPrecedes != 0, NegSpace > 0, L.Byte(__N_SIGN_POSN));
}

void ReadTime(TFormatSettings& S) {
  TLocale L(LC_TIME_MASK, "LC_TIME");
  if (!L) return;
  for (int I = 0; I < 12; ++I) {
    const std::string Short = L.Text(ABMON_1 + I), Long = L.Text(MON_1 + I);
    if (!Short.empty()) S.ShortMonthNames[I] = Short;
    if (!Long.empty()) S.LongMonthNames[I] = Long;
  }
  for (int I = 0; I < 7; ++I) {
    const std::string Short = L.Text(ABDAY_1 + I), Long = L.Text(DAY_1 + I);
    if (!Short.empty()) S.ShortDayNames[I] = Short;
    if (!Long.empty()) S.LongDayNames[I] = Long;
  }
  const std::string Am = L.Text(AM_STR), Pm = L.Text(PM_STR);
  S.TimeAMString = Am;
  S.TimePMString = Pm;
  if (std::string Date = FromStrftime(L.Text(D_FMT)); !Date.empty()) {
    // Four-digit years read better and round-trip; a locale's two-digit year is widened.
    if (Date.find("yyyy") == std::string::npos) {
      if (const auto P = Date.find("yy"); P != std::string::npos) Date.insert(P, "yy");
    }
    S.DateSeparator = FirstSeparator(Date, S.DateSeparator);
    S.ShortDateFormat = UseSeparatorPlaceholders(Date, S.DateSeparator, '\0');
  }
  if (std::string Time = FromStrftime(L.Text(T_FMT)); !Time.empty()) {
    if (Am.empty()) {  // a 24-hour locale: no AM/PM marker
      const auto P = Time.find("AMPM");
      if (P != std::string::npos) Time.erase(P, 4);
      Time = std::string(g_strstrip(Time.data()));
    }
    S.TimeSeparator = FirstSeparator(Time, S.TimeSeparator);
    S.LongTimeFormat = UseSeparatorPlaceholders(Time, '\0', S.TimeSeparator);
    // The short form drops the seconds and what separates them.
    std::string Short = S.LongTimeFormat;
    if (const auto P = Short.find(":ss"); P != std::string::npos) Short.erase(P, 3);
    S.ShortTimeFormat = Short;
  }
  const unsigned Base = L.Word(_NL_TIME_WEEK_1STDAY);
  const int Index = L.Byte(_NL_TIME_FIRST_WEEKDAY);  // 1 = the day _NL_TIME_WEEK_1STDAY falls on
  if (Base != 0 && Index >= 1 && Index <= 7) S.FirstDayOfWeek = (DayOfWeekOf(Base) - 1 + Index - 1) % 7 + 1;
}

}  // namespace

TFormatSettings TFormatSettings::FromLocale() {
  TFormatSettings S;
  ReadNumeric(S);
  ReadMonetary(S);
  ReadTime(S);
  return S;
}

TFormatSettings& FormatSettings() {
  static TFormatSettings Settings = TFormatSettings::FromLocale();
  return Settings;
}
