#pragma once
// Dates and times as TDateTime: days since 1899-12-30 in the whole part, the time of day in the fraction.
// Before that day the whole part counts back and the fraction is still the time of day:
// -1.25 is 1899-12-29 06:00.
//
// Format specifiers (case-insensitive except in am/pm and a/p, whose case is kept):
//   c        short date, then long time unless the time is midnight
//   d dd     day; ddd dddd short and long day name; ddddd short date; dddddd long date
//   m mm     month (minutes right after an h or hh); mmm mmmm short and long month name
//   yy yyyy  year;  h hh  hour;  n nn  minutes;  s ss  seconds;  z zzz  milliseconds
//   t tt     short and long time;  am/pm a/p ampm  12-hour clock with the marker (ampm: the locale's)
//   / :      the locale's date and time separators;  "text" 'text'  literal text

#include <functional>
#include <string>
#include <string_view>

#include "platform/base/FormatSettings.h"

using TDateTime = double;

constexpr int HoursPerDay = 24;
constexpr int MinsPerDay = HoursPerDay * 60;
constexpr int SecsPerDay = MinsPerDay * 60;
constexpr int MSecsPerDay = SecsPerDay * 1000;
constexpr int DateDelta = 693594;     // days from 0001-01-01 to 1899-12-30
constexpr int UnixDateDelta = 25569;  // days from 1899-12-30 to 1970-01-01

// Days of each month (index 1..12), for common and leap years: MonthDays[IsLeapYear(Y)][M].
constexpr int MonthDays[2][13] = {{0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                  {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};

bool IsLeapYear(int Year);

// Years 1..9999. Raise EConvertError on parts that make no date or time.
TDateTime EncodeDate(int Year, int Month, int Day);
bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date);
TDateTime EncodeTime(int Hour, int Min, int Sec, int MSec);
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Time);
// Raise EConvertError for values outside the years 1..9999 (and NaN).
void DecodeDate(TDateTime Date, int& Year, int& Month, int& Day);
// Also gives the day of the week (1 = Sunday); returns whether the year is a leap year.
bool DecodeDateFully(TDateTime Date, int& Year, int& Month, int& Day, int& DOW);
void DecodeTime(TDateTime Time, int& Hour, int& Min, int& Sec, int& MSec);

int DayOfWeek(TDateTime Date);  // 1 = Sunday .. 7 = Saturday
// Moves by whole months, keeping the time; a day beyond the new month's end becomes its last day.
TDateTime IncMonth(TDateTime Date, int NumberOfMonths = 1);

// The current local date and time, its date part and its time part. They all read one clock, which a
// higher layer may replace (for a virtual clock in tests); an empty provider restores the system clock.
TDateTime Now();
TDateTime Date();
TDateTime Time();
void SetNowProvider(std::function<TDateTime()> Provider);

std::string FormatDateTime(std::string_view Format, TDateTime DateTime,
                           const TFormatSettings& Settings = FormatSettings());
std::string DateToStr(TDateTime Date, const TFormatSettings& Settings = FormatSettings());
std::string TimeToStr(TDateTime Time, const TFormatSettings& Settings = FormatSettings());
std::string DateTimeToStr(TDateTime DateTime, const TFormatSettings& Settings = FormatSettings());

// Dates are numbers separated by DateSeparator in ShortDateFormat's order of day, month and year; the
// year may be left out (this year) and a year of one or two digits falls in the window
// TwoDigitYearCenturyWindow sets. Times are h[:nn[:ss[.zzz]]] with an optional AM/PM marker after them
// (an hour alone needs the marker). A date and time is a date, blanks, and a time.
bool TryStrToDate(std::string_view S, TDateTime& Value, const TFormatSettings& Settings = FormatSettings());
bool TryStrToTime(std::string_view S, TDateTime& Value, const TFormatSettings& Settings = FormatSettings());
bool TryStrToDateTime(std::string_view S, TDateTime& Value, const TFormatSettings& Settings = FormatSettings());
// Raise EConvertError "'S' is not a valid date" / "... time" / "... date and time".
TDateTime StrToDate(std::string_view S, const TFormatSettings& Settings = FormatSettings());
TDateTime StrToTime(std::string_view S, const TFormatSettings& Settings = FormatSettings());
TDateTime StrToDateTime(std::string_view S, const TFormatSettings& Settings = FormatSettings());

// Reads a date as a person types it, for editors and variant conversion. Blanks at both ends are ignored;
// fields are separated by runs of blanks, '/', '-', '.', ',' and DateSeparator. Three fields come in
// ShortDateFormat's order of day, month and year, two are the day and the month in that order (in the
// year of Date()); a month may be written as its long or short name, in any case. Years of one or two
// digits fall in the TwoDigitYearCenturyWindow, longer ones stand as written (1..9999). A time
// h:nn[:ss] (':' or TimeSeparator) with an optional AM/PM marker (the settings' or "AM"/"PM", in any
// case) may follow the date or stand alone, which gives day 0. Dates that do not exist fail.
bool TryParseDateText(std::string_view Text, TDateTime& Value, const TFormatSettings& Settings = FormatSettings());
// Raises EConvertError "'Text' is not a valid date".
TDateTime ParseDateText(std::string_view Text, const TFormatSettings& Settings = FormatSettings());
