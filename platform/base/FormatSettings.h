#pragma once
// The locale settings that formatting and parsing of numbers, money and dates follow. One global object,
// read from the C library's locale at first use (US-style values where the locale has none), mutable by
// the program and by tests. Every function that formats or parses takes the settings as an optional last
// argument, so code that needs fixed settings (form text, files) passes its own.

#include <array>
#include <string>

struct TFormatSettings {
  char DecimalSeparator = '.';
  char ThousandSeparator = ',';  // '\0' means no grouping
  char DateSeparator = '/';      // what '/' in a date format prints
  char TimeSeparator = ':';      // what ':' in a time format prints
  char ListSeparator = ',';
  std::string ShortDateFormat = "M/d/yyyy";
  std::string LongDateFormat = "dddd, MMMM d, yyyy";
  std::string ShortTimeFormat = "h:mm AMPM";
  std::string LongTimeFormat = "h:mm:ss AMPM";
  std::string TimeAMString = "AM";
  std::string TimePMString = "PM";
  std::string CurrencyString = "$";
  // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
  int CurrencyFormat = 0;
  // 0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-", 4 "(1$)", 5 "-1$", 6 "1-$", 7 "1$-", 8 "-1 $", 9 "-$ 1",
  // 10 "1 $-", 11 "$ 1-", 12 "$ -1", 13 "1- $", 14 "($ 1)", 15 "(1 $)".
  int NegCurrFormat = 0;
  int CurrencyDecimals = 2;
  int FirstDayOfWeek = 1;  // 1 = Sunday .. 7 = Saturday, as DayOfWeek counts
  // Two-digit years fall within the hundred years that start this many years before the current year.
  int TwoDigitYearCenturyWindow = 50;
  std::array<std::string, 12> ShortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::array<std::string, 12> LongMonthNames{"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
  std::array<std::string, 7> ShortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};  // [0] = Sunday
  std::array<std::string, 7> LongDayNames{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                          "Thursday", "Friday", "Saturday"};

  // The fixed US-style settings, whatever the machine's locale.
  static TFormatSettings Defaults() { return TFormatSettings(); }
  // The defaults overridden by what the C library's locale (from the environment) provides.
  static TFormatSettings FromLocale();
};

// The global settings.
TFormatSettings& FormatSettings();
