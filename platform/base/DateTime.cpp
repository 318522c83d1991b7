/*
 * Converts between calendar dates, times of day and TDateTime values, which count days from
 * 1899-12-30 and hold the time of day as the fraction. Encoding goes through a proleptic Gregorian
 * day count. Decoding first rounds a value to whole milliseconds in Split, so every reader of a
 * value sees the same day and time. FormatDateTime expands format letters through AppendFormat,
 * while the StrTo functions and TryParseDateText read text back using a TFormatSettings'
 * separators, names and date order. Now() asks a replaceable provider before the system clock, and
 * two-digit years are widened against the current year.
 */
#include "platform/base/DateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>

#include "platform/base/Exceptions.h"
#include "platform/base/SysUtils.h"

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
constexpr int64_t DaysFromCivil(int64_t Y, int M, int D) {
  // The year is taken to start in March, so a leap day falls at its end. Era counts 400-year
  // cycles of 146097 days, rounded down for negative years. For 1970-01-01, Y becomes 1969, Era 4,
  // YearOfEra 369, DayOfYear 306 and DayOfEra 135080, and 4 * 146097 + 135080 - 719468 gives 0.
  Y -= M <= 2;
  const int64_t Era = (Y >= 0 ? Y : Y - 399) / 400;
  const int64_t YearOfEra = Y - Era * 400;
  const int64_t DayOfYear = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  const int64_t DayOfEra = YearOfEra * 365 + YearOfEra / 4 - YearOfEra / 100 + DayOfYear;
  return Era * 146097 + DayOfEra - 719468;
}

// The inverse of DaysFromCivil: it finds the 400-year era, then the year within it after the
// leap-day corrections at 4-, 100- and 400-year steps, then the March-based month MP. January and
// February are mapped back into the following year.
void CivilFromDays(int64_t Z, int& Year, int& Month, int& Day) {
  Z += 719468;
  const int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
  const int64_t DayOfEra = Z - Era * 146097;
  const int64_t YearOfEra = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
  const int64_t DayOfYear = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
  const int64_t MP = (5 * DayOfYear + 2) / 153;
  Day = static_cast<int>(DayOfYear - (153 * MP + 2) / 5 + 1);
  Month = static_cast<int>(MP < 10 ? MP + 3 : MP - 9);
  Year = static_cast<int>(YearOfEra + Era * 400 + (Month <= 2));
}

// Fixed at compile time: other files' start-up code may encode dates before this file's initialisers run.
constexpr int64_t kDayZero = DaysFromCivil(1899, 12, 30);
// TDateTime day 0 is 1899-12-30, UnixDateDelta days before the Unix epoch.
static_assert(kDayZero == -UnixDateDelta);

// Splits a value into its day number and the milliseconds of its time of day, rounding to the
// millisecond as a whole (so 23:59:59.9999 becomes midnight of the next day).
void Split(TDateTime Value, int64_t& Days, int& MSecs) {
  // NaN fails both comparisons and raises, as does any value out of range. The magnitude is
  // rounded and the sign is then put back on the day alone, so the time part of a negative value
  // always counts forward: -1.25 gives day -1 and six hours.
  if (!(Value > -DateDelta - 1.0 && Value < 2958466.0)) throw EConvertError("Invalid date value");
  const int64_t Total = std::llround(std::fabs(Value) * MSecsPerDay);
  Days = Total / MSecsPerDay;
  if (Value < 0) Days = -Days;
  MSecs = static_cast<int>(Total % MSecsPerDay);
}

// Mirrors Split's sign rule: for a negative day the time is subtracted, so Compose(-1, 0.25) is
// -1.25.
TDateTime Compose(TDateTime Date, TDateTime Time) { return Date < 0 ? Date - Time : Date + Time; }

// A function-local static, so it is built on first use whatever the order of start-up code; an
// empty provider means the system clock.
std::function<TDateTime()>& NowProvider() {
  static std::function<TDateTime()> Provider;
  return Provider;
}

TDateTime SystemNow() {
  timespec Now{};
  clock_gettime(CLOCK_REALTIME, &Now);
  tm Local{};
  localtime_r(&Now.tv_sec, &Local);
  // tm_sec is capped at 59 because a leap second of 60 would make EncodeTime raise; nanoseconds
  // are cut to whole milliseconds.
  return Compose(EncodeDate(Local.tm_year + 1900, Local.tm_mon + 1, Local.tm_mday),
                 EncodeTime(Local.tm_hour, Local.tm_min, std::min(Local.tm_sec, 59),
                            static_cast<int>(Now.tv_nsec / 1000000)));
}

// ---- formatting ----

struct TParts {
  int Year, Month, Day, DOW, Hour, Min, Sec, MSec;
  bool HasTime;
};

// Changes ASCII letters only; other bytes pass through unchanged.
char Upper(char C) { return C >= 'a' && C <= 'z' ? static_cast<char>(C - 32) : C; }

// A case-insensitive prefix test at offset At, which must not exceed S.size().
bool StartsWithText(std::string_view S, std::size_t At, std::string_view Prefix) {
  return S.size() - At >= Prefix.size() && SameText(S.substr(At, Prefix.size()), Prefix);
}

// Pads with zeros to Width but never truncates: Padded(7, 2) is "07" and Padded(2024, 2) stays
// "2024".
std::string Padded(int Value, int Width) {
  std::string Digits = std::to_string(Value);
  if (static_cast<int>(Digits.size()) < Width) Digits.insert(0, static_cast<std::size_t>(Width) - Digits.size(), '0');
  return Digits;
}

// An hour uses the 12-hour clock when the next am/pm marker comes before the next hour specifier.
bool TwelveHourClockAhead(std::string_view F, std::size_t From) {
  // Quoted text is skipped. The first unquoted a or h decides, so an a that starts none of the
  // three markers also means the 24-hour clock.
  char Quote = 0;
  for (std::size_t I = From; I < F.size(); ++I) {
    const char C = F[I];
    if (Quote) {
      if (C == Quote) Quote = 0;
    } else if (C == '"' || C == '\'') {
      Quote = C;
    } else if (C == 'a' || C == 'A') {
      return StartsWithText(F, I, "am/pm") || StartsWithText(F, I, "a/p") || StartsWithText(F, I, "ampm");
    } else if (C == 'h' || C == 'H') {
      return false;
    }
  }
  return false;
}

// Walks the format one run of the same letter at a time, ignoring case, and the run length picks
// the form: m gives 1, mm 01, mmm a short name, mmmm a long name. Depth limits the expansion of c,
// t, ddddd and dddddd into the settings' own formats to three levels.
void AppendFormat(std::string& Out, std::string_view F, const TParts& P, const TFormatSettings& S, int Depth) {
  if (Depth > 2) return;  // the settings' formats may name each other; stop going round
  char LastToken = 0;
  std::size_t I = 0;
  while (I < F.size()) {
    const char C = F[I];
    char Token = Upper(C);
    if (Token >= 'A' && Token <= 'Z') {
      // An m run after an h run, with no other letter between them, means minutes, so the mm in
      // "hh:mm" is read as nn.
      if (Token == 'M' && LastToken == 'H') Token = 'N';
      LastToken = Token;
    }
    // Count is the length of the run of the same letter, ignoring case: "YYyy" is one run of 4.
    // Cases without runs reset it to 1.
    std::size_t Count = 1;
    while (I + Count < F.size() && Upper(F[I + Count]) == Upper(C)) ++Count;
    switch (Token) {
      case 'Y':
        // One or two y give the year modulo 100; three or more give four digits, so "yyy" acts as
        // "yyyy".
        Out += Count <= 2 ? Padded(P.Year % 100, 2) : Padded(P.Year, 4);
        break;
      case 'M':
        if (Count == 1) Out += std::to_string(P.Month);
        else if (Count == 2) Out += Padded(P.Month, 2);
        else if (Count == 3) Out += S.ShortMonthNames[static_cast<std::size_t>(P.Month - 1)];
        else Out += S.LongMonthNames[static_cast<std::size_t>(P.Month - 1)];
        break;
      // d and dd give the day number, ddd and dddd the day name indexed by DOW, ddddd the short
      // date format, and six or more the long one.
      case 'D':
        if (Count == 1) Out += std::to_string(P.Day);
        else if (Count == 2) Out += Padded(P.Day, 2);
        else if (Count == 3) Out += S.ShortDayNames[static_cast<std::size_t>(P.DOW - 1)];
        else if (Count == 4) Out += S.LongDayNames[static_cast<std::size_t>(P.DOW - 1)];
        else AppendFormat(Out, Count == 5 ? S.ShortDateFormat : S.LongDateFormat, P, S, Depth + 1);
        break;
      case 'H': {
        int Hour = P.Hour;
        // The search starts after this run, so only a marker later in the format turns on the
        // 12-hour clock; hours 0 and 12 both print as 12.
        if (TwelveHourClockAhead(F, I + Count)) {
          Hour %= 12;
          if (Hour == 0) Hour = 12;
        }
        Out += Count == 1 ? std::to_string(Hour) : Padded(Hour, 2);
        break;
      }
      case 'N':
        Out += Count == 1 ? std::to_string(P.Min) : Padded(P.Min, 2);
        break;
      case 'S':
        Out += Count == 1 ? std::to_string(P.Sec) : Padded(P.Sec, 2);
        break;
      // z gives the plain millisecond; any longer run pads to three digits.
      case 'Z':
        Out += Count == 1 ? std::to_string(P.MSec) : Padded(P.MSec, 3);
        break;
      // t gives the short time format; any longer run gives the long one.
      case 'T':
        AppendFormat(Out, Count == 1 ? S.ShortTimeFormat : S.LongTimeFormat, P, S, Depth + 1);
        break;
      // c takes one letter only, so "cc" prints the whole value twice. The time is left out at
      // exact midnight, where HasTime is false.
      case 'C':
        Count = 1;
        AppendFormat(Out, S.ShortDateFormat, P, S, Depth + 1);
        if (P.HasTime) {
          Out += ' ';
          AppendFormat(Out, S.LongTimeFormat, P, S, Depth + 1);
        }
        break;
      // am/pm and a/p copy the matching letters from the format itself, so "AM/PM" yields "PM" and
      // "am/pm" yields "pm". ampm takes the settings' strings, and any other a is copied as it is.
      case 'A':
        if (StartsWithText(F, I, "am/pm")) {
          Out += F.substr(P.Hour >= 12 ? I + 3 : I, 2);  // keeps the case the format gives
          Count = 5;
        } else if (StartsWithText(F, I, "a/p")) {
          Out += F[P.Hour >= 12 ? I + 2 : I];
          Count = 3;
        } else if (StartsWithText(F, I, "ampm")) {
          Out += P.Hour >= 12 ? S.TimePMString : S.TimeAMString;
          Count = 4;
        } else {
          Out += C;
          Count = 1;
        }
        break;
      // A zero separator in the settings prints nothing.
      case '/':
        Count = 1;
        if (S.DateSeparator) Out += S.DateSeparator;
        break;
      case ':':
        Count = 1;
        if (S.TimeSeparator) Out += S.TimeSeparator;
        break;
      // Text between matching quotes is copied without the quotes; an unclosed quote runs to the
      // end of the format.
      case '"':
      case '\'': {
        const std::size_t End = F.find(C, I + 1);
        const std::size_t Stop = End == std::string_view::npos ? F.size() : End;
        Out += F.substr(I + 1, Stop - I - 1);
        Count = Stop - I + (End == std::string_view::npos ? 0 : 1);
        break;
      }
      // Any other character, including a letter with no meaning here, is copied alone.
      default:
        Out += C;
        Count = 1;
        break;
    }
    I += Count;
  }
}

// ---- parsing ----

enum TDateOrder { doMDY, doDMY, doYMD };

// The first unquoted d, y or m decides; a format with none of them counts as month-day-year.
TDateOrder DateOrder(std::string_view ShortDateFormat) {
  char Quote = 0;
  for (char C : ShortDateFormat) {
    if (Quote) {
      if (C == Quote) Quote = 0;
      continue;
    }
    if (C == '"' || C == '\'') Quote = C;
    switch (Upper(C)) {
      case 'D': return doDMY;
      case 'Y': return doYMD;
      case 'M': return doMDY;
      default: break;
    }
  }
  return doMDY;
}

// A cursor over the text. Readers skip leading spaces and tabs even when they then fail, so a
// failed read can still move the position.
class TScanner {
 public:
  explicit TScanner(std::string_view S) : FS(S) {}

  void SkipBlanks() {
    while (FPos < FS.size() && (FS[FPos] == ' ' || FS[FPos] == '\t')) ++FPos;
  }
  bool AtEnd() {
    SkipBlanks();
    return FPos >= FS.size();
  }
  // Up to nine digits, after blanks.
  bool Number(int& Value, int& Digits) {
    // Capping at nine digits keeps Value within int range; a tenth digit fails with nine already
    // consumed.
    SkipBlanks();
    Value = 0;
    Digits = 0;
    while (FPos < FS.size() && FS[FPos] >= '0' && FS[FPos] <= '9') {
      if (++Digits > 9) return false;
      Value = Value * 10 + (FS[FPos++] - '0');
    }
    return Digits > 0;
  }
  bool Char(char C) {
    // A space as separator is matched literally instead of being skipped as a blank.
    if (C != ' ') SkipBlanks();
    if (FPos < FS.size() && FS[FPos] == C) {
      ++FPos;
      return true;
    }
    return false;
  }
  // A case-insensitive word (after blanks); the longer of two matches wins when the caller asks first.
  bool Text(std::string_view Word) {
    SkipBlanks();
    if (Word.empty() || !StartsWithText(FS, FPos, Word)) return false;
    FPos += Word.size();
    return true;
  }
  std::size_t Pos() const { return FPos; }
  void SetPos(std::size_t Pos) { FPos = Pos; }

 private:
  std::string_view FS;
  std::size_t FPos = 0;
};

// Goes through Now(), so an installed provider also fixes the year used for missing and two-digit
// years.
int CurrentYear() {
  int Y, M, D;
  DecodeDate(Now(), Y, M, D);
  return Y;
}

// With a Window of 0 or less, the year joins the current century. Otherwise it lands in the 100
// years starting at the current year minus Window: in 2024 with a Window of 50 the pivot is 1974,
// so 30 becomes 2030 and 80 becomes 1980.
int WidenYear(int Year, int Window) {
  const int This = CurrentYear();
  if (Window <= 0) return Year + This / 100 * 100;
  const int Pivot = This - Window;
  Year += Pivot / 100 * 100;
  if (Year < Pivot) Year += 100;
  return Year;
}

// Two numbers are required. A third is taken only if a number follows the second separator;
// otherwise the position is rewound so that the separator is left to the caller.
bool ScanDate(TScanner& Scan, const TFormatSettings& S, TDateTime& Date) {
  int N[3], Digits[3];
  if (!Scan.Number(N[0], Digits[0]) || !Scan.Char(S.DateSeparator) || !Scan.Number(N[1], Digits[1])) return false;
  int Count = 2;
  const std::size_t AfterTwo = Scan.Pos();
  if (Scan.Char(S.DateSeparator)) {
    if (Scan.Number(N[2], Digits[2]))
      Count = 3;
    else
      Scan.SetPos(AfterTwo);
  }
  int Year, Month, Day, YearDigits = 4;
  const TDateOrder Order = DateOrder(S.ShortDateFormat);
  // Two numbers mean the current year, which is not widened. Only a day-month-year order puts the
  // day first, so year-month-day formats read the two as month, then day.
  if (Count == 2) {
    Year = CurrentYear();
    if (Order == doDMY)
      Day = N[0], Month = N[1];
    else
      Month = N[0], Day = N[1];
  } else {
    switch (Order) {
      case doDMY: Day = N[0], Month = N[1], Year = N[2], YearDigits = Digits[2]; break;
      case doYMD: Year = N[0], Month = N[1], Day = N[2], YearDigits = Digits[0]; break;
      default: Month = N[0], Day = N[1], Year = N[2], YearDigits = Digits[2]; break;
    }
  }
  // Years of one or two digits are widened; "0024" has four digits and stays year 24.
  if (YearDigits <= 2) Year = WidenYear(Year, S.TwoDigitYearCenturyWindow);
  return TryEncodeDate(Year, Month, Day, Date);
}

bool ScanTime(TScanner& Scan, const TFormatSettings& S, TDateTime& Time) {
  int Hour, Min = 0, Sec = 0, MSec = 0, Digits;
  if (!Scan.Number(Hour, Digits)) return false;
  bool HasMinutes = false;
  if (Scan.Char(S.TimeSeparator)) {
    if (!Scan.Number(Min, Digits)) return false;
    HasMinutes = true;
    if (Scan.Char(S.TimeSeparator)) {
      if (!Scan.Number(Sec, Digits)) return false;
      if (Scan.Char(S.DecimalSeparator)) {
        int Fraction;
        if (!Scan.Number(Fraction, Digits)) return false;
        // A fraction of a second: keep milliseconds, drop what lies beyond.
        while (Digits > 3) Fraction /= 10, --Digits;
        while (Digits < 3) Fraction *= 10, ++Digits;
        // So ".5" gives 500 ms and ".12345" gives 123 ms.
        MSec = Fraction;
      }
    }
  }
  int Marker = 0;  // 1 am, 2 pm
  const std::string_view Am[] = {S.TimeAMString, "AM", "A"}, Pm[] = {S.TimePMString, "PM", "P"};
  // The settings' words are tried first, then "AM"/"PM", then "A"/"P"; an empty word never
  // matches.
  for (int K = 0; K < 3 && !Marker; ++K) {
    // Longer words first, so "PM" is not read as "P" and "M".
    if (Am[K].size() >= Pm[K].size()) {
      if (Scan.Text(Am[K])) Marker = 1;
      else if (Scan.Text(Pm[K])) Marker = 2;
    } else {
      if (Scan.Text(Pm[K])) Marker = 2;
      else if (Scan.Text(Am[K])) Marker = 1;
    }
  }
  // A lone number with no marker is not a time, but "7 PM" is.
  if (!HasMinutes && !Marker) return false;
  // With a marker the hour must be 0 to 12. 12 becomes 0 and PM then adds 12, so 12 PM is noon and
  // 12 AM is midnight.
  if (Marker) {
    if (Hour > 12) return false;
    if (Hour == 12) Hour = 0;
    if (Marker == 2) Hour += 12;
  }
  return TryEncodeTime(Hour, Min, Sec, MSec, Time);
}

[[noreturn]] void RaiseInvalid(std::string_view S, const char* What) {
  throw EConvertError("'" + std::string(S) + "' is not a valid " + What);
}

}  // namespace

bool IsLeapYear(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

// Accepts years 1 to 9999; MonthDays is indexed by the leap flag and the month. 1900-01-01 encodes
// as 2, since day 0 is 1899-12-30.
bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > MonthDays[IsLeapYear(Year)][Month])
    return false;
  Date = static_cast<double>(DaysFromCivil(Year, Month, Day) - kDayZero);
  return true;
}

TDateTime EncodeDate(int Year, int Month, int Day) {
  TDateTime D;
  if (!TryEncodeDate(Year, Month, Day, D)) throw EConvertError("Invalid argument to date encode");
  return D;
}

// The result is the fraction of a day: 6:00:00.000 gives 0.25.
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Time) {
  if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999) return false;
  Time = (((Hour * 60 + Min) * 60 + Sec) * 1000 + MSec) / static_cast<double>(MSecsPerDay);
  return true;
}

TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec) {
  TDateTime T;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, T)) throw EConvertError("Invalid argument to time encode");
  return T;
}

// Uses Split's rounding, so a value less than half a millisecond before midnight decodes as the
// next day.
void DecodeDate(TDateTime Date, int& Year, int& Month, int& Day) {
  int64_t Days;
  int MSecs;
  Split(Date, Days, MSecs);
  CivilFromDays(Days + kDayZero, Year, Month, Day);
}

bool DecodeDateFully(TDateTime Date, int& Year, int& Month, int& Day, int& DOW) {
  DecodeDate(Date, Year, Month, Day);
  DOW = DayOfWeek(Date);
  return IsLeapYear(Year);
}

void DecodeTime(TDateTime Time, int& Hour, int& Min, int& Sec, int& MSec) {
  int64_t Days;
  int MSecs;
  Split(Time, Days, MSecs);
  Hour = MSecs / 3600000;
  Min = MSecs / 60000 % 60;
  Sec = MSecs / 1000 % 60;
  MSec = MSecs % 1000;
}

// Sunday counts as 1 and Saturday as 7. The double modulo keeps negative days in range, so day -1
// gives 6.
int DayOfWeek(TDateTime Date) {
  int64_t Days;
  int MSecs;
  Split(Date, Days, MSecs);
  // Day 0 was a Saturday.
  return static_cast<int>(((Days + 6) % 7 + 7) % 7) + 1;
}

// Counts months from year 0 and divides rounding down, so negative counts work. The day is clamped
// to the new month's length: 31 January plus one month is 28 or 29 February. The time of day
// carries over, with its sign applied through Compose.
TDateTime IncMonth(TDateTime Date, int NumberOfMonths) {
  int Y, M, D;
  DecodeDate(Date, Y, M, D);
  int64_t Months = int64_t{Y} * 12 + (M - 1) + NumberOfMonths;
  const int NewYear = static_cast<int>(Months >= 0 ? Months / 12 : (Months - 11) / 12);
  const int NewMonth = static_cast<int>(Months - int64_t{NewYear} * 12) + 1;
  if (NewYear < 1 || NewYear > 9999) throw EConvertError("Invalid argument to date encode");
  const int NewDay = std::min(D, MonthDays[IsLeapYear(NewYear)][NewMonth]);
  const double Time = std::fabs(Date - std::trunc(Date));
  return Compose(EncodeDate(NewYear, NewMonth, NewDay), Time);
}

// A provider set through SetNowProvider replaces the system clock for Now, Date, Time and every
// use of the current year.
TDateTime Now() {
  const auto& Provider = NowProvider();
  return Provider ? Provider() : SystemNow();
}

TDateTime Date() { return std::trunc(Now()); }

TDateTime Time() {
  const TDateTime N = Now();
  return N - std::trunc(N);
}

void SetNowProvider(std::function<TDateTime()> Provider) { NowProvider() = std::move(Provider); }

// Decodes once into TParts with the same rounding and weekday rules as DecodeDate, DecodeTime and
// DayOfWeek; an empty format means "c".
std::string FormatDateTime(std::string_view Format, TDateTime DateTime, const TFormatSettings& Settings) {
  TParts P{};
  int64_t Days;
  int MSecs;
  Split(DateTime, Days, MSecs);
  CivilFromDays(Days + kDayZero, P.Year, P.Month, P.Day);
  P.DOW = static_cast<int>(((Days + 6) % 7 + 7) % 7) + 1;
  P.Hour = MSecs / 3600000;
  P.Min = MSecs / 60000 % 60;
  P.Sec = MSecs / 1000 % 60;
  P.MSec = MSecs % 1000;
  P.HasTime = MSecs != 0;
  std::string Out;
  AppendFormat(Out, Format.empty() ? std::string_view("c") : Format, P, Settings, 0);
  return Out;
}

// ddddd expands to the short date format, as tt in TimeToStr expands to the long time format.
std::string DateToStr(TDateTime Date, const TFormatSettings& Settings) {
  return FormatDateTime("ddddd", Date, Settings);
}

std::string TimeToStr(TDateTime Time, const TFormatSettings& Settings) { return FormatDateTime("tt", Time, Settings); }

std::string DateTimeToStr(TDateTime DateTime, const TFormatSettings& Settings) {
  return FormatDateTime("c", DateTime, Settings);
}

// Trailing blanks are allowed but nothing else; Value is left untouched on failure.
bool TryStrToDate(std::string_view S, TDateTime& Value, const TFormatSettings& Settings) {
  TScanner Scan(S);
  TDateTime D;
  if (!ScanDate(Scan, Settings, D) || !Scan.AtEnd()) return false;
  Value = D;
  return true;
}

bool TryStrToTime(std::string_view S, TDateTime& Value, const TFormatSettings& Settings) {
  TScanner Scan(S);
  TDateTime T;
  if (!ScanTime(Scan, Settings, T) || !Scan.AtEnd()) return false;
  Value = T;
  return true;
}

// Reads a date, then an optional time. When no date can be read from the start, the whole text is
// tried as a time alone, so "10:30" with '/' as date separator still parses. A date followed by
// something that is not a time fails without that second try.
bool TryStrToDateTime(std::string_view S, TDateTime& Value, const TFormatSettings& Settings) {
  TScanner Scan(S);
  TDateTime D, T;
  if (ScanDate(Scan, Settings, D)) {
    if (Scan.AtEnd()) {
      Value = D;
      return true;
    }
    if (ScanTime(Scan, Settings, T) && Scan.AtEnd()) {
      Value = Compose(D, T);
      return true;
    }
    return false;
  }
  return TryStrToTime(S, Value, Settings);
}

TDateTime StrToDate(std::string_view S, const TFormatSettings& Settings) {
  TDateTime V;
  if (!TryStrToDate(S, V, Settings)) RaiseInvalid(S, "date");
  return V;
}

TDateTime StrToTime(std::string_view S, const TFormatSettings& Settings) {
  TDateTime V;
  if (!TryStrToTime(S, V, Settings)) RaiseInvalid(S, "time");
  return V;
}

TDateTime StrToDateTime(std::string_view S, const TFormatSettings& Settings) {
  TDateTime V;
  if (!TryStrToDateTime(S, V, Settings)) RaiseInvalid(S, "date and time");
  return V;
}

// ---- dates as people type them ----

namespace {

bool IsSpaceOrTab(char C) { return C == ' ' || C == '\t'; }
// Letters of a word: ASCII letters and every byte of a multi-byte character (month names of any language).
bool IsWordByte(char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || (C & 0x80); }

bool IsDateSeparator(char C, const TFormatSettings& S) {
  return IsSpaceOrTab(C) || C == '/' || C == '-' || C == '.' || C == ',' || C == S.DateSeparator;
}

// ':' always, and the settings' time separator unless it also separates dates.
bool IsTimeSeparator(char C, const TFormatSettings& S) {
  return C == ':' || (C == S.TimeSeparator && !IsDateSeparator(C, S));
}

// Compares ASCII words here, ignoring case; at the first byte with the high bit set, the whole
// comparison is left to AnsiSameText.
bool SameWord(std::string_view A, std::string_view B) {
  if (A.size() != B.size()) return false;
  bool Ascii = true;
  for (std::size_t I = 0; I < A.size(); ++I) {
    if ((A[I] | B[I]) & 0x80) {
      Ascii = false;
      break;
    }
    if (Upper(A[I]) != Upper(B[I])) return false;
  }
  return Ascii || AnsiSameText(A, B);
}

// 1..12 for a long or short month name, else 0.
int MonthOfName(std::string_view Word, const TFormatSettings& S) {
  // Long names are tried before short ones.
  for (int M = 0; M < 12; ++M)
    if (SameWord(Word, S.LongMonthNames[std::size_t(M)])) return M + 1;
  for (int M = 0; M < 12; ++M)
    if (SameWord(Word, S.ShortMonthNames[std::size_t(M)])) return M + 1;
  return 0;
}

struct TDateField {
  int Value = 0;
  int Digits = 0;  // 0 for a month name
};

// h:nn[:ss] at P, then an optional marker and nothing else.
bool ParseTimeText(std::string_view T, std::size_t P, const TFormatSettings& S, TDateTime& Time) {
  // Reads two or three fields of one or two digits, and a third digit fails the field. Anything
  // after them must be exactly an AM or PM word: "7:05 pm" gives 19:05, "12:00 am" gives midnight,
  // and seconds default to 0.
  int Parts[3] = {0, 0, 0};
  int Count = 0;
  while (true) {
    int Digits = 0, N = 0;
    while (P < T.size() && IsDigit(T[P]) && Digits < 3) N = N * 10 + (T[P++] - '0'), ++Digits;
    if (Digits == 0 || Digits > 2) return false;
    Parts[Count++] = N;
    if (P < T.size() && IsTimeSeparator(T[P], S) && Count < 3) {
      ++P;
      continue;
    }
    break;
  }
  if (Count < 2) return false;
  while (P < T.size() && IsSpaceOrTab(T[P])) ++P;
  std::string_view Rest = T.substr(P);
  int Hour = Parts[0];
  if (!Rest.empty()) {
    bool Pm;
    if (SameWord(Rest, S.TimeAMString) || SameWord(Rest, "AM"))
      Pm = false;
    else if (SameWord(Rest, S.TimePMString) || SameWord(Rest, "PM"))
      Pm = true;
    else
      return false;
    if (Hour < 1 || Hour > 12) return false;
    Hour = Hour % 12 + (Pm ? 12 : 0);
  }
  return TryEncodeTime(Hour, Parts[1], Parts[2], 0, Time);
}

}  // namespace

// Splits the trimmed text into up to three date fields, each a number of up to four digits or a
// month name, joined by runs of date separators. A number followed by a time separator starts the
// time, which must reach the end. With a day-month-year short format, "5 Mar 24 14:30" gives
// fields 5, March and 24, with 24 widened by WidenYear, plus 14:30.
bool TryParseDateText(std::string_view Text, TDateTime& Value, const TFormatSettings& Settings) {
  const TFormatSettings& S = Settings;
  while (!Text.empty() && IsSpaceOrTab(Text.front())) Text.remove_prefix(1);
  while (!Text.empty() && IsSpaceOrTab(Text.back())) Text.remove_suffix(1);
  if (Text.empty()) return false;
  TDateField Fields[3];
  int Count = 0;
  std::size_t P = 0;
  std::size_t TimeAt = std::string_view::npos;
  while (P < Text.size()) {
    const std::size_t Start = P;
    if (IsDigit(Text[P])) {
      while (P < Text.size() && IsDigit(Text[P])) ++P;
      if (P < Text.size() && IsTimeSeparator(Text[P], S)) {
        TimeAt = Start;
        break;
      }
      // A fourth field, or a number longer than four digits, fails.
      if (Count == 3 || P - Start > 4) return false;
      int N = 0;
      for (std::size_t K = Start; K < P; ++K) N = N * 10 + (Text[K] - '0');
      Fields[Count++] = {N, int(P - Start)};
    } else if (IsWordByte(Text[P])) {
      while (P < Text.size() && IsWordByte(Text[P])) ++P;
      const int Month = MonthOfName(Text.substr(Start, P - Start), S);
      if (!Month || Count == 3) return false;
      Fields[Count++] = {Month, 0};
    } else {
      return false;
    }
    const std::size_t FieldEnd = P;
    while (P < Text.size() && IsDateSeparator(Text[P], S)) ++P;
    if (P == FieldEnd && P < Text.size()) return false;  // a field must end at a separator
  }
  TDateTime Time = 0;
  if (TimeAt != std::string_view::npos && !ParseTimeText(Text, TimeAt, S, Time)) return false;
  if (Count == 0) {
    if (TimeAt == std::string_view::npos) return false;
    Value = Time;
    return true;
  }
  // A single field is never a date.
  if (Count == 1) return false;
  int Day, Month;
  TDateField Year{CurrentYear(), 4};
  const TDateOrder Order = DateOrder(S.ShortDateFormat);
  // Two fields take the current year. The short date format decides which field is the day, and a
  // month name may stand only in the month's place.
  if (Count == 2) {
    const bool DayFirst = Order == doDMY;
    Day = Fields[DayFirst ? 0 : 1].Value;
    Month = Fields[DayFirst ? 1 : 0].Value;
    if (Fields[DayFirst ? 0 : 1].Digits == 0) return false;  // a name in the day's place
  } else {
    // With three fields, the day and year must be numbers, while the month may be a number or a
    // name.
    int D = 1, M = 0, Y = 2;
    if (Order == doDMY) D = 0, M = 1, Y = 2;
    if (Order == doYMD) Y = 0, M = 1, D = 2;
    if (Fields[D].Digits == 0 || Fields[Y].Digits == 0) return false;
    Day = Fields[D].Value;
    Month = Fields[M].Value;
    Year = Fields[Y];
  }
  if (Day < 1 || Day > 31 || Month < 1 || Month > 12) return false;
  int Y = Year.Value;
  // As in ScanDate, years of one or two digits are widened.
  if (Year.Digits <= 2) Y = WidenYear(Y, S.TwoDigitYearCenturyWindow);
  TDateTime Date;
  if (!TryEncodeDate(Y, Month, Day, Date)) return false;
  Value = Compose(Date, Time);
  return true;
}

TDateTime ParseDateText(std::string_view Text, const TFormatSettings& Settings) {
  TDateTime V;
  if (!TryParseDateText(Text, V, Settings)) RaiseInvalid(Text, "date");
  return V;
}
