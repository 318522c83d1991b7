// Dates typed into the editors, per field order, read as the date editor and the grid read them:
// dots become blanks, then the date text is parsed, and today stands in for what does not parse.

#include <cmath>

#include "EditorsFixture.h"
#include "editors/zvCntner.h"
#include "platform/base/DateTime.h"
#include "platform/base/FormatSettings.h"

namespace {

constexpr double Fails = NAN;

struct DateCase {
  const char* Text;
  TDateTime Want;  // Fails: the text is no date
};

TDateTime D(int Y, int M, int Day) { return EncodeDate(Y, M, Day); }
TDateTime T(int H, int N) { return EncodeTime(H, N, 0, 0); }

class DateTextTest : public EditorsTest {
 protected:
  void SetUp() override {
    EditorsTest::SetUp();
    SetNowProvider([] { return EncodeDate(2024, 6, 15) + 0.25; });
  }
  void TearDown() override {
    FormatSettings() = TFormatSettings();
    SetNowProvider({});
    EditorsTest::TearDown();
  }
  void Check(const char* ShortDateFormat, std::initializer_list<DateCase> Cases) {
    FormatSettings() = TFormatSettings();
    FormatSettings().ShortDateFormat = ShortDateFormat;
    FormatSettings().DateSeparator = '/';
    FormatSettings().TwoDigitYearCenturyWindow = 50;  // 1974..2073 in 2024
    for (const DateCase& C : Cases) {
      SCOPED_TRACE(std::string(ShortDateFormat) + " \"" + C.Text + "\"");
      TDateTime Value = -1;
      const bool Parsed = TryParseDateText(C.Text, Value);
      if (std::isnan(C.Want)) {
        EXPECT_FALSE(Parsed) << Value;
        EXPECT_EQ(TextToDateOrToday(C.Text), D(2024, 6, 15));
      } else {
        EXPECT_TRUE(Parsed);
        EXPECT_NEAR(Value, C.Want, 1e-9);
        EXPECT_NEAR(TextToDateOrToday(C.Text), C.Want, 1e-9);
      }
    }
  }
};

TEST_F(DateTextTest, DayMonthYear) {
  Check("d/m/yyyy", {
                        {"1/2/2003", D(2003, 2, 1)},
                        {"1.2.2003", D(2003, 2, 1)},
                        {"1-2-2003", D(2003, 2, 1)},
                        {" 1/ 2/2003", D(2003, 2, 1)},   // a right-aligned mask leaves leading blanks
                        {"1 /2 /2003", D(2003, 2, 1)},   // and a left-aligned one trailing blanks
                        {"1 feb 2003", D(2003, 2, 1)},
                        {"1 FEBRUARY 2003", D(2003, 2, 1)},
                        {"1/2/74", D(1974, 2, 1)},       // the century window's first year
                        {"1/2/73", D(2073, 2, 1)},       // and its last
                        {"1/2/0", D(2000, 2, 1)},
                        {"1/2/0074", D(74, 2, 1)},       // four digits stand as written
                        {"1/2", D(2024, 2, 1)},          // this year
                        {"29/2/2004", D(2004, 2, 29)},
                        {"29/2/2003", Fails},
                        {"31/4/2003", Fails},
                        {"0/2/2003", Fails},
                        {"1/13/2003", Fails},
                        {"1/2/2003/4", Fails},
                        {"1", Fails},
                        {"__/__/____", Fails},           // an untouched mask with its blanks
                        {"1/2/2003 3:04 PM", D(2003, 2, 1) + T(15, 4)},
                        {"1/2/2003 12:30 am", D(2003, 2, 1) + T(0, 30)},
                        {"3:04 PM", T(15, 4)},           // a time alone: day 0
                        {"15:04", T(15, 4)},
                        {"25:00", Fails},
                        {"", Fails},
                        {"no date", Fails},
                    });
}

TEST_F(DateTextTest, MonthDayYear) {
  Check("M/d/yyyy", {
                        {"2/1/2003", D(2003, 2, 1)},
                        {"2.1.2003", D(2003, 2, 1)},
                        {"feb 1 2003", D(2003, 2, 1)},
                        {"Feb 1, 2003", D(2003, 2, 1)},
                        {"2 /1 /03", D(2003, 2, 1)},
                        {"2/1/99", D(1999, 2, 1)},
                        {"2/29/2000", D(2000, 2, 29)},
                        {"2/29/2100", Fails},
                        {"13/1/2003", Fails},
                        {"2/1", D(2024, 2, 1)},
                        {"2/1/2003 11:59:59 PM", D(2003, 2, 1) + EncodeTime(23, 59, 59, 0)},
                    });
}

TEST_F(DateTextTest, YearMonthDay) {
  Check("yyyy/mm/dd", {
                          {"2003/2/1", D(2003, 2, 1)},
                          {"2003.02.01", D(2003, 2, 1)},
                          {"03/2/1", D(2003, 2, 1)},
                          {"74/2/1", D(1974, 2, 1)},
                          {"2003 feb 1", D(2003, 2, 1)},
                          {"2004-02-29", D(2004, 2, 29)},
                          {"2003/2/30", Fails},
                          {"1/2/2003", Fails},  // no guessing of another order
                          {"2003/2/1 6:00 pm", D(2003, 2, 1) + T(18, 0)},
                      });
}

}  // namespace
