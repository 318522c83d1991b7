#include <gtest/gtest.h>

#include "platform/base/DateTime.h"
#include "platform/base/Exceptions.h"

namespace {

// Fixed settings and a fixed "now" (2025-06-15 10:30) for every test; both restored afterwards.
class DateTimeTest : public testing::Test {
 protected:
  void SetUp() override {
    FSaved = FormatSettings();
    FormatSettings() = TFormatSettings::Defaults();
    SetNowProvider([] { return EncodeDate(2025, 6, 15) + EncodeTime(10, 30, 0, 0); });
  }
  void TearDown() override {
    SetNowProvider(nullptr);
    FormatSettings() = FSaved;
  }

  static TFormatSettings German() {
    TFormatSettings S = TFormatSettings::Defaults();
    S.ShortDateFormat = "dd/mm/yyyy";
    S.DateSeparator = '.';
    S.LongTimeFormat = "hh:nn:ss";
    S.ShortTimeFormat = "hh:nn";
    S.TimeAMString = "";
    S.TimePMString = "";
    S.DecimalSeparator = ',';
    return S;
  }
  static TFormatSettings Iso() {
    TFormatSettings S = TFormatSettings::Defaults();
    S.ShortDateFormat = "yyyy/mm/dd";
    S.DateSeparator = '-';
    return S;
  }

 private:
  TFormatSettings FSaved;
};

TEST_F(DateTimeTest, SerialNumbersOfDates) {
  struct {
    int Y, M, D;
    double Serial;
    int DOW;
  } const Cases[] = {
      {1899, 12, 30, 0, 7},     {1899, 12, 31, 1, 1},      {1900, 1, 1, 2, 2},
      {1970, 1, 1, 25569, 5},   {2000, 1, 1, 36526, 7},    {2024, 2, 29, 45351, 5},
      {1, 1, 1, -693593, 2},    {9999, 12, 31, 2958465, 6}, {1899, 12, 29, -1, 6},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Serial);
    EXPECT_EQ(EncodeDate(C.Y, C.M, C.D), C.Serial);
    int Y, M, D, DOW;
    const TDateTime WithTime = C.Serial < 0 ? C.Serial - 0.75 : C.Serial + 0.75;
    EXPECT_EQ(DecodeDateFully(WithTime, Y, M, D, DOW), IsLeapYear(C.Y));
    EXPECT_EQ(Y, C.Y);
    EXPECT_EQ(M, C.M);
    EXPECT_EQ(D, C.D);
    EXPECT_EQ(DOW, C.DOW);
    EXPECT_EQ(DayOfWeek(C.Serial), C.DOW);
  }
}

TEST_F(DateTimeTest, NegativeValuesKeepTheTimeOfDayInTheFraction) {
  int Y, M, D, H, N, S, Z;
  DecodeDate(-1.25, Y, M, D);
  DecodeTime(-1.25, H, N, S, Z);
  EXPECT_EQ(Y * 10000 + M * 100 + D, 18991229);
  EXPECT_EQ(H, 6);
  EXPECT_EQ(N, 0);
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn", -0.5), "1899-12-30 12:00");
  EXPECT_EQ(StrToDateTime("12/29/1899 6:00 AM"), -1.25);
  EXPECT_EQ(IncMonth(-1.25, 1), EncodeDate(1900, 1, 29) + 0.25);
}

TEST_F(DateTimeTest, InvalidPartsRaise) {
  struct {
    int Y, M, D;
  } const BadDates[] = {{2023, 2, 29}, {0, 1, 1}, {10000, 1, 1}, {2023, 13, 1}, {2023, 0, 1}, {2023, 1, 0}, {2023, 4, 31}};
  for (const auto& C : BadDates) {
    TDateTime V = 123;
    EXPECT_FALSE(TryEncodeDate(C.Y, C.M, C.D, V));
    EXPECT_EQ(V, 123);
    EXPECT_THROW(EncodeDate(C.Y, C.M, C.D), EConvertError);
  }
  struct {
    int H, N, S, Z;
  } const BadTimes[] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
  for (const auto& C : BadTimes) {
    TDateTime V;
    EXPECT_FALSE(TryEncodeTime(C.H, C.N, C.S, C.Z, V));
    EXPECT_THROW(EncodeTime(C.H, C.N, C.S, C.Z), EConvertError);
  }
  int H, N, S, Z;
  DecodeTime(EncodeTime(23, 59, 59, 999), H, N, S, Z);
  EXPECT_EQ(H * 10000000 + N * 100000 + S * 1000 + Z, 235959999);
  EXPECT_THROW(DecodeTime(1e12, H, N, S, Z), EConvertError);
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_EQ(MonthDays[IsLeapYear(2024)][2], 29);
}

TEST_F(DateTimeTest, IncMonthClampsTheDay) {
  struct {
    TDateTime From;
    int Months;
    TDateTime Expected;
  } const Cases[] = {
      {EncodeDate(2024, 1, 31), 1, EncodeDate(2024, 2, 29)},
      {EncodeDate(2023, 1, 31), 1, EncodeDate(2023, 2, 28)},
      {EncodeDate(2024, 3, 31), -1, EncodeDate(2024, 2, 29)},
      {EncodeDate(2024, 11, 30), 3, EncodeDate(2025, 2, 28)},
      {EncodeDate(2024, 1, 31), -13, EncodeDate(2022, 12, 31)},
      {EncodeDate(2024, 1, 15) + 0.5, 12, EncodeDate(2025, 1, 15) + 0.5},
      {EncodeDate(2024, 5, 5), 0, EncodeDate(2024, 5, 5)},
  };
  for (const auto& C : Cases) EXPECT_EQ(IncMonth(C.From, C.Months), C.Expected) << C.From << " + " << C.Months;
  EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
}

TEST_F(DateTimeTest, FormatDateTimeSpecifiers) {
  const TDateTime V = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);  // a Tuesday
  struct {
    const char* Format;
    TDateTime Value;
    const char* Expected;
  } const Cases[] = {
      {"yyyy-mm-dd hh:nn:ss.zzz", V, "2024-03-05 14:07:09.045"},
      {"d/m/yy", V, "5/3/24"},
      {"ddd, mmm d", V, "Tue, Mar 5"},
      {"dddd MMMM", V, "Tuesday March"},
      {"h:mm", V, "14:07"},  // m after h: minutes
      {"m hh", V, "3 14"},
      {"hh:mm am/pm", V, "02:07 pm"},
      {"h:mm AM/PM", V, "2:07 PM"},
      {"h A/P", V, "2 P"},
      {"h:nn ampm", V, "2:07 PM"},
      {"hh", EncodeTime(0, 5, 0, 0) + 1, "00"},
      {"h am/pm", EncodeTime(0, 5, 0, 0) + 1, "12 am"},
      {"h AMPM", EncodeTime(12, 0, 0, 0) + 1, "12 PM"},
      {"c", V, "3/5/2024 2:07:09 PM"},
      {"c", EncodeDate(2024, 3, 5), "3/5/2024"},
      {"ddddd", V, "3/5/2024"},
      {"dddddd", V, "Tuesday, March 5, 2024"},
      {"t", V, "2:07 PM"},
      {"tt", V, "2:07:09 PM"},
      {"'Day' d \"of\" mmmm", V, "Day 5 of March"},
      {"s ss z zzz", V, "9 09 45 045"},
      {"yyyy", EncodeDate(5, 1, 1), "0005"},
      {"x", V, "x"},
      {"", V, "3/5/2024 2:07:09 PM"},
  };
  for (const auto& C : Cases) EXPECT_EQ(FormatDateTime(C.Format, C.Value), C.Expected) << C.Format;

  TFormatSettings S = TFormatSettings::Defaults();
  S.DateSeparator = '-';
  S.TimeSeparator = '.';
  S.LongMonthNames[2] = "März";
  EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn mmmm", V, S), "2024-03-05 14.07 März");
}

TEST_F(DateTimeTest, ConversionsToText) {
  const TDateTime V = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0);
  EXPECT_EQ(DateToStr(V), "3/5/2024");
  EXPECT_EQ(TimeToStr(V), "2:07:09 PM");
  EXPECT_EQ(DateTimeToStr(V), "3/5/2024 2:07:09 PM");
  EXPECT_EQ(DateTimeToStr(V, German()), "05.03.2024 14:07:09");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5), German()), "05.03.2024");
}

TEST_F(DateTimeTest, ParseDatesInTheOrderOfTheShortFormat) {
  const TFormatSettings Us = TFormatSettings::Defaults(), De = German(), Ymd = Iso();
  struct {
    const char* Text;
    const TFormatSettings* Settings;
    TDateTime Expected;  // 0 when invalid
  } const Cases[] = {
      {"3/5/2024", &Us, EncodeDate(2024, 3, 5)},
      {" 3 / 5 / 2024 ", &Us, EncodeDate(2024, 3, 5)},
      {"12/31/99", &Us, EncodeDate(1999, 12, 31)},  // window: 1975..2074
      {"1/1/74", &Us, EncodeDate(2074, 1, 1)},
      {"1/1/75", &Us, EncodeDate(1975, 1, 1)},
      {"1/1/0024", &Us, EncodeDate(24, 1, 1)},  // four digits are taken as written
      {"3/5", &Us, EncodeDate(2025, 3, 5)},      // this year
      {"05.03.2024", &De, EncodeDate(2024, 3, 5)},
      {"5.3", &De, EncodeDate(2025, 3, 5)},
      {"2024-03-05", &Ymd, EncodeDate(2024, 3, 5)},
      {"13/5/2024", &Us, 0},
      {"2/30/2024", &Us, 0},
      {"3-5-2024", &Us, 0},
      {"3/5/2024x", &Us, 0},
      {"3/5/", &Us, 0},
      {"", &Us, 0},
      {"abc", &Us, 0},
      {"99999999999/1/1", &Us, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    TDateTime V = -7;
    EXPECT_EQ(TryStrToDate(C.Text, V, *C.Settings), C.Expected != 0);
    if (C.Expected != 0) {
      EXPECT_EQ(V, C.Expected);
    } else {
      EXPECT_THROW(StrToDate(C.Text, *C.Settings), EConvertError);
    }
  }
  TFormatSettings Window = Us;
  Window.TwoDigitYearCenturyWindow = 0;  // the current century
  EXPECT_EQ(StrToDate("1/1/99", Window), EncodeDate(2099, 1, 1));
}

TEST_F(DateTimeTest, ParseTimes) {
  struct {
    const char* Text;
    bool Ok;
    int H, N, S, Z;
  } const Cases[] = {
      {"14:07", true, 14, 7, 0, 0},       {"14:07:09", true, 14, 7, 9, 0},  {"14:07:09.045", true, 14, 7, 9, 45},
      {"14:07:09.5", true, 14, 7, 9, 500}, {"2:07 PM", true, 14, 7, 0, 0},  {"2:07pm", true, 14, 7, 0, 0},
      {"12:00 AM", true, 0, 0, 0, 0},     {"12:30 pm", true, 12, 30, 0, 0}, {"5 pm", true, 17, 0, 0, 0},
      {"0:00", true, 0, 0, 0, 0},         {"13:00 PM", false, 0, 0, 0, 0}, {"24:00", false, 0, 0, 0, 0},
      {"14", false, 0, 0, 0, 0},          {"14:60", false, 0, 0, 0, 0},    {"14:", false, 0, 0, 0, 0},
      {"ab", false, 0, 0, 0, 0},          {"2:07 PMX", false, 0, 0, 0, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    TDateTime V;
    EXPECT_EQ(TryStrToTime(C.Text, V), C.Ok);
    if (C.Ok) {
      EXPECT_EQ(V, EncodeTime(C.H, C.N, C.S, C.Z));
    }
  }
  EXPECT_EQ(StrToTime("14:07:09,5", German()), EncodeTime(14, 7, 9, 500));
}

TEST_F(DateTimeTest, ParseDateAndTimeAndReportErrors) {
  EXPECT_EQ(StrToDateTime("3/5/2024 14:07:09"), EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0));
  EXPECT_EQ(StrToDateTime("3/5/2024"), EncodeDate(2024, 3, 5));
  EXPECT_EQ(StrToDateTime("14:07"), EncodeTime(14, 7, 0, 0));
  const struct {
    TDateTime (*Parse)(std::string_view, const TFormatSettings&);
    const char* Text;
    const char* Message;
  } Errors[] = {
      {StrToDate, "31/12/2024", "'31/12/2024' is not a valid date"},
      {StrToTime, "25:00", "'25:00' is not a valid time"},
      {StrToDateTime, "3/5/2024 junk", "'3/5/2024 junk' is not a valid date and time"},
  };
  for (const auto& E : Errors) {
    try {
      E.Parse(E.Text, FormatSettings());
      ADD_FAILURE() << E.Text;
    } catch (const EConvertError& X) {
      EXPECT_EQ(X.Message(), E.Message);
    }
  }
}

TEST_F(DateTimeTest, TextRoundTripsInEachLocale) {
  const TDateTime Values[] = {EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 0), EncodeDate(1999, 12, 31),
                              EncodeDate(2000, 2, 29) + EncodeTime(0, 0, 1, 0), EncodeDate(2024, 1, 1) + 0.5};
  for (const TFormatSettings& S : {TFormatSettings::Defaults(), German(), Iso()}) {
    for (TDateTime V : Values) {
      const std::string Text = DateTimeToStr(V, S);
      EXPECT_EQ(StrToDateTime(Text, S), V) << Text;
    }
  }
}

TEST_F(DateTimeTest, NowReadsTheProviderOrTheSystemClock) {
  EXPECT_EQ(Now(), EncodeDate(2025, 6, 15) + EncodeTime(10, 30, 0, 0));
  EXPECT_EQ(Date(), EncodeDate(2025, 6, 15));
  EXPECT_EQ(Time(), EncodeTime(10, 30, 0, 0));
  SetNowProvider(nullptr);
  const TDateTime System = Now();
  EXPECT_GT(System, EncodeDate(2020, 1, 1));
  EXPECT_LT(System, EncodeDate(2200, 1, 1));
}

}  // namespace
