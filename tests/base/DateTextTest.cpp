// Dates as people type them, read under day-month-year, month-day-year and year-month-day settings.

#include <gtest/gtest.h>

#include <string>

#include "platform/base/DateTime.h"
#include "platform/base/Exceptions.h"

namespace {

class DateText : public testing::Test {
 protected:
  // "Now" is 2024-06-15, so two-field dates fall in 2024 and two-digit years between 1974 and 2073.
  void SetUp() override { SetNowProvider([] { return EncodeDate(2024, 6, 15) + EncodeTime(9, 0, 0, 0); }); }
  void TearDown() override { SetNowProvider(nullptr); }

  static TFormatSettings Dmy() {
    TFormatSettings S = TFormatSettings::Defaults();
    S.ShortDateFormat = "dd.MM.yyyy";
    S.DateSeparator = '.';
    S.LongMonthNames[2] = "M\xC3\xA4rz";  // März
    return S;
  }
  static TFormatSettings Mdy() {
    TFormatSettings S = TFormatSettings::Defaults();
    S.DateSeparator = '|';
    return S;
  }
  static TFormatSettings Ymd() {
    TFormatSettings S = TFormatSettings::Defaults();
    S.ShortDateFormat = "yyyy-MM-dd";
    S.DateSeparator = '-';
    S.TimeSeparator = 'h';
    return S;
  }
  // What a text reads as, "" when it is refused.
  static std::string Read(const char* Text, const TFormatSettings& S) {
    TDateTime V = -1;
    if (!TryParseDateText(Text, V, S)) return "";
    return FormatDateTime("yyyy-mm-dd hh:nn:ss", V, TFormatSettings::Defaults());
  }
};

struct TDateTextCase {
  const char* Text;
  const char* AsDmy;
  const char* AsMdy;
  const char* AsYmd;
};

TEST_F(DateText, ReadsUnderEachOrder) {
  const TDateTextCase Cases[] = {
      {"1/2/2003", "2003-02-01 00:00:00", "2003-01-02 00:00:00", ""},
      {"  1.2.03  ", "2003-02-01 00:00:00", "2003-01-02 00:00:00", "2001-02-03 00:00:00"},
      {"2003-02-01", "", "", "2003-02-01 00:00:00"},
      {"1 - 2 ,, 2003", "2003-02-01 00:00:00", "2003-01-02 00:00:00", ""},
      {"1|2|2003", "", "2003-01-02 00:00:00", ""},  // the settings' own separator
      {"5 june 2021", "2021-06-05 00:00:00", "", ""},
      {"5 M\xC3\x84RZ 2021", "2021-03-05 00:00:00", "", ""},  // names in any case, beyond ASCII
      {"Mar. 5, 2021", "", "2021-03-05 00:00:00", ""},
      {"2021 AUGUST 5", "", "", "2021-08-05 00:00:00"},
      {"1/2", "2024-02-01 00:00:00", "2024-01-02 00:00:00", "2024-01-02 00:00:00"},
      {"1/2/99", "1999-02-01 00:00:00", "1999-01-02 00:00:00", ""},
      {"1/2/73", "2073-02-01 00:00:00", "2073-01-02 00:00:00", ""},
      {"1/2/1", "2001-02-01 00:00:00", "2001-01-02 00:00:00", "2001-02-01 00:00:00"},
      {"1/2/103", "0103-02-01 00:00:00", "0103-01-02 00:00:00", ""},
      {"29.2.2024", "2024-02-29 00:00:00", "", ""},
      {"29.2.2023", "", "", ""},
      {"31/4/2023", "", "", ""},
      {"4/31/2023", "", "", ""},
      {"0/2/2003", "", "", ""},
      {"13:45", "1899-12-30 13:45:00", "1899-12-30 13:45:00", "1899-12-30 13:45:00"},
      {"13h45", "", "", "1899-12-30 13:45:00"},  // the settings' time separator
      {"12:15:30 pm", "1899-12-30 12:15:30", "1899-12-30 12:15:30", "1899-12-30 12:15:30"},
      {"12:00 AM", "1899-12-30 00:00:00", "1899-12-30 00:00:00", "1899-12-30 00:00:00"},
      {"1/2/2003 10:30 pm", "2003-02-01 22:30:00", "2003-01-02 22:30:00", ""},
      {"2003-2-1 7:05:09", "", "", "2003-02-01 07:05:09"},
      {"1/2/1850 6:00", "1850-02-01 06:00:00", "1850-01-02 06:00:00", ""},
      // Refused everywhere.
      {"", "", "", ""},
      {"   ", "", "", ""},
      {"12", "", "", ""},
      {"1/2/3/4", "", "", ""},
      {"1/2/20031", "", "", ""},
      {"2003/2/1 noon", "", "", ""},
      {"1/2/2003 pm", "", "", ""},
      {"10:30 1/2/2003", "", "", ""},
      {"25:00", "", "", ""},
      {"10:60", "", "", ""},
      {"13:00 PM", "", "", ""},
      {"0:30 AM", "", "", ""},
      {"10:30:15:2", "", "", ""},
      {"1a/2/2003", "", "", ""},
      {"-1/2/2003", "", "", ""},
      {"Smarch 5 2021", "", "", ""},
  };
  const TFormatSettings Settings[] = {Dmy(), Mdy(), Ymd()};
  for (const TDateTextCase& C : Cases) {
    const char* Expected[] = {C.AsDmy, C.AsMdy, C.AsYmd};
    for (int K = 0; K < 3; ++K) EXPECT_EQ(Read(C.Text, Settings[K]), Expected[K]) << "'" << C.Text << "' order " << K;
  }
}

TEST_F(DateText, ParseRaisesForWhatItCannotRead) {
  EXPECT_EQ(ParseDateText("2.1.2003", TFormatSettings::Defaults()), EncodeDate(2003, 2, 1));
  try {
    ParseDateText("31/4/2023", TFormatSettings::Defaults());
    FAIL() << "no exception";
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "'31/4/2023' is not a valid date");
  }
}

}  // namespace
