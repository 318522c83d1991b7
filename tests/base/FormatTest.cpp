#include <gtest/gtest.h>

#include <cmath>
#include <climits>
#include <cstdlib>
#include <limits>

#include "platform/base/Format.h"

namespace {

// Every test starts from the fixed US-style settings and leaves the global ones as it found them.
class FormatTest : public testing::Test {
 protected:
  void SetUp() override {
    FSaved = FormatSettings();
    FormatSettings() = TFormatSettings::Defaults();
  }
  void TearDown() override { FormatSettings() = FSaved; }

  static TFormatSettings European() {
    TFormatSettings S = TFormatSettings::Defaults();
    S.DecimalSeparator = ',';
    S.ThousandSeparator = '.';
    S.CurrencyString = "EUR";
    S.CurrencyFormat = 3;
    S.NegCurrFormat = 8;
    return S;
  }

 private:
  TFormatSettings FSaved;
};

TEST_F(FormatTest, PlainCLocaleGivesTheFixedDefaults) {
  const char* Saved = std::getenv("LC_ALL");
  const std::string Restore = Saved ? Saved : "";
  setenv("LC_ALL", "C", 1);
  const TFormatSettings S = TFormatSettings::FromLocale(), D = TFormatSettings::Defaults();
  if (Saved)
    setenv("LC_ALL", Restore.c_str(), 1);
  else
    unsetenv("LC_ALL");
  EXPECT_EQ(S.DecimalSeparator, D.DecimalSeparator);
  EXPECT_EQ(S.ThousandSeparator, D.ThousandSeparator);
  EXPECT_EQ(S.ShortDateFormat, D.ShortDateFormat);
  EXPECT_EQ(S.LongTimeFormat, D.LongTimeFormat);
  EXPECT_EQ(S.CurrencyString, D.CurrencyString);
  EXPECT_EQ(S.LongMonthNames, D.LongMonthNames);
}

TEST_F(FormatTest, FloatToStrUsesFifteenDigitsAndScientificOutsideTheRange) {
  struct {
    double Value;
    const char* Expected;
  } const Cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1.5, "1.5"},
      {-1.5, "-1.5"},
      {100, "100"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {123456789012345, "123456789012345"},
      {1e15, "1E15"},
      {1e100, "1E100"},
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {-1.23e-10, "-1.23E-10"},
      {0.1 + 0.2, "0.3"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
      {std::nan(""), "NAN"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Expected);
    EXPECT_EQ(FloatToStr(C.Value), C.Expected);
  }
  EXPECT_EQ(FloatToStr(-1234.5, European()), "-1234,5");
}

TEST_F(FormatTest, FloatToStrF) {
  struct {
    double Value;
    TFloatFormat Format;
    int Precision, Digits;
    const char* Expected;
  } const Cases[] = {
      {1234.5678, ffGeneral, 4, 0, "1235"},
      {1234.5678, ffGeneral, 15, 0, "1234.5678"},
      {1234.5678, ffGeneral, 3, 2, "1.23E03"},
      {1E5, ffGeneral, 15, 0, "100000"},
      {1.0 / 7, ffGeneral, 13, 0, "0.1428571428571"},
      {1234.5678, ffExponent, 4, 2, "1.235E+03"},
      {-0.000123, ffExponent, 3, 0, "-1.23E-4"},
      {2.5, ffGeneral, 1, 0, "3"},
      {0.15, ffGeneral, 1, 0, "0.2"},
      {1.005, ffFixed, 15, 2, "1.01"},
      {0, ffExponent, 3, 2, "0.00E+00"},
      {1234.5678, ffFixed, 15, 2, "1234.57"},
      {1234.5678, ffFixed, 4, 2, "1235.00"},  // precision first, then decimals
      {0.5, ffFixed, 15, 0, "1"},
      {2.5, ffFixed, 15, 0, "3"},
      {-2.5, ffFixed, 15, 0, "-3"},
      {0.006, ffFixed, 15, 2, "0.01"},
      {-0.001, ffFixed, 15, 2, "0.00"},
      {999.999, ffFixed, 15, 2, "1000.00"},
      {1e20, ffFixed, 15, 2, "1E20"},
      {1234567.891, ffNumber, 15, 2, "1,234,567.89"},
      {-1234.5, ffNumber, 15, 0, "-1,235"},
      {123, ffNumber, 15, 1, "123.0"},
      {1234.5, ffCurrency, 15, 2, "$1,234.50"},
      {-1234.5, ffCurrency, 15, 2, "($1,234.50)"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Expected);
    EXPECT_EQ(FloatToStrF(C.Value, C.Format, C.Precision, C.Digits), C.Expected);
  }
}

TEST_F(FormatTest, CurrencyLayoutsFollowTheSettings) {
  TFormatSettings S = TFormatSettings::Defaults();
  const char* const Negative[] = {"($5.00)", "-$5.00", "$-5.00", "$5.00-", "(5.00$)", "-5.00$",
                                  "5.00-$",  "5.00$-", "-5.00 $", "-$ 5.00", "5.00 $-", "$ 5.00-",
                                  "$ -5.00", "5.00- $", "($ 5.00)", "(5.00 $)"};
  for (int I = 0; I < 16; ++I) {
    S.NegCurrFormat = I;
    EXPECT_EQ(FloatToStrF(-5, ffCurrency, 15, 2, S), Negative[I]) << I;
  }
  const char* const Positive[] = {"$5.00", "5.00$", "$ 5.00", "5.00 $"};
  for (int I = 0; I < 4; ++I) {
    S.CurrencyFormat = I;
    EXPECT_EQ(FloatToStrF(5, ffCurrency, 15, 2, S), Positive[I]) << I;
  }
  EXPECT_EQ(FloatToStrF(-1234.5, ffCurrency, 15, 2, European()), "-1.234,50 EUR");
}

TEST_F(FormatTest, FormatFloatPictures) {
  struct {
    const char* Picture;
    double Value;
    const char* Expected;
  } const Cases[] = {
      {"0.00", 1234.567, "1234.57"},
      {"#,##0.00", 1234567.891, "1,234,567.89"},
      {"#,##0.00", -1234.5, "-1,234.50"},
      {"#,##0", 999.5, "1,000"},
      {"#.##", 0.5, ".5"},
      {"0.##", 1, "1"},
      {"0.0#", 1.25, "1.25"},
      {"000", 5, "005"},
      {"#", 0, ""},
      {"0", 2.5, "3"},
      {"0.0", 0.05, "0.1"},
      {"0.00", -0.001, "0.00"},
      {"##-##", 1234, "12-34"},
      {"0", 123456, "123456"},
      {"\"$\"#,##0", 1234, "$1,234"},
      {"#,##0 'units'", 5, "5 units"},
      {"0.00E+00", 1234.5, "1.23E+03"},
      {"0.0e-0", 0.00012, "1.2e-4"},
      {"0.0E-00", 12.5, "1.3E01"},
      {"#,##0.00;(#,##0.00)", -1234.5, "(1,234.50)"},
      {"#,##0.00;(#,##0.00);Zero", 0, "Zero"},
      {"#,##0.00;(#,##0.00);Zero", 0.001, "Zero"},
      {"#,##0.00;(#,##0.00);Zero", 7, "7.00"},
      {"#,##0.00;;Zero", -7, "-7.00"},  // an empty negative section falls back to the first
      {"0;-0;'a;b'", 0, "a;b"},         // quotes protect the section separator
      {"", 1.5, "1.5"},
      {"\"none\"", 5, "none"},
      {"00.0E+0", 1234.5, "12.3E+2"},
      // The summaries' default pictures: literal text around the number.
      {"(SUM=0.00)", 3.5, "(SUM=3.50)"},
      {"(SUM=0.00)", -1234.567, "-(SUM=1234.57)"},  // the sign goes before the whole picture
      {"(MIN=0.00)", 0.125, "(MIN=0.13)"},
      {"(MAX=0.00)", 1e6, "(MAX=1000000.00)"},
      {"(COUNT=0)", 7, "(COUNT=7)"},
      {"(AVG=0.00)", 2.0 / 3, "(AVG=0.67)"},
      {"MIN=0.00", -2, "-MIN=2.00"},
      {"MAX=0.00", 0, "MAX=0.00"},
      {"AVG=0.00", 1.005, "AVG=1.01"},
      {"0.00", 3.5, "3.50"},
      {"0", 20, "20"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Picture) + " / " + std::to_string(C.Value));
    EXPECT_EQ(FormatFloat(C.Picture, C.Value), C.Expected);
  }
  EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, European()), "1.234,50");
  EXPECT_EQ(FormatFloat("(SUM=0.00)", 3.5, European()), "(SUM=3,50)");
}

TEST_F(FormatTest, FormatSpecifiers) {
  const std::string Word = "héllo";
  const auto Check = [](const char* Fmt, std::initializer_list<FormatArg> Args, const char* Expected) {
    EXPECT_EQ(Format(Fmt, Args), Expected) << Fmt;
  };
  Check("%d items", {42}, "42 items");
  Check("[%5d] [%-5d]", {42, 42}, "[   42] [42   ]");
  Check("%.4d", {-12}, "-0012");
  Check("%d", {int64_t{-9000000000}}, "-9000000000");
  Check("%u", {-1}, "4294967295");
  Check("%u", {int64_t{-1}}, "18446744073709551615");
  Check("%x %.4x %x", {255, 255, -1}, "FF 00FF FFFFFFFF");
  Check("%s and %s", {"a", std::string("b")}, "a and b");
  Check("%1:s %0:s %s", {"a", "b", "c"}, "b a b");
  Check("%*d|%-*d|", {5, 42, 4, 7}, "   42|7   |");
  Check("%.*f", {1, 2.25}, "2.3");
  Check("%f %.0f %.3f", {1.0, 2.5, -0.0005}, "1.00 3 -0.001");
  Check("%e", {1234.5}, "1.23450000000000E+003");
  Check("%.3e", {-0.00012345}, "-1.23E-004");
  Check("%g %g", {0.5, 1e20}, "0.5 1E20");
  Check("%n", {1234567.891}, "1,234,567.89");
  Check("%m %m %.0m", {1234.5, -5.0, 7.0}, "$1,234.50 ($5.00) $7");
  Check("%m", {Currency::FromRaw(12345)}, "$1.23");
  Check("%.2s|%6s|%-6s|", {Word, Word, Word}, "hé| héllo|héllo |");
  Check("%s%s", {'c', Word}, "chéllo");
  Check("100%%", {}, "100%");
  EXPECT_EQ(Format("%*d", {INT_MAX, 1}).size(), std::size_t{1} << 20);
  EXPECT_EQ(Format("%.2f", {1234.5}, European()), "1234,50");
  EXPECT_EQ(Format("%n", {1234.5}, European()), "1.234,50");
}

TEST_F(FormatTest, FormatErrors) {
  const auto Raises = [](const char* Fmt, std::initializer_list<FormatArg> Args, const char* Message) {
    try {
      Format(Fmt, Args);
      ADD_FAILURE() << Fmt << " did not raise";
    } catch (const EConvertError& E) {
      EXPECT_EQ(E.Message(), Message) << Fmt;
    }
  };
  Raises("%d", {"x"}, "Format '%d' invalid or incompatible with argument");
  Raises("%s", {5}, "Format '%s' invalid or incompatible with argument");
  Raises("%f", {5}, "Format '%f' invalid or incompatible with argument");
  Raises("%d %d", {1}, "No argument for format '%d %d'");
  Raises("%z", {1}, "Format '%z' invalid or incompatible with argument");
  Raises("abc %", {1}, "Format 'abc %' invalid or incompatible with argument");
  Raises("%5:d", {1}, "No argument for format '%5:d'");
}

TEST_F(FormatTest, TextToFloat) {
  struct {
    const char* Text;
    bool Ok;
    double Value;
  } const Cases[] = {
      {"1.5", true, 1.5},      {" -2.5e3 ", true, -2500}, {"+3", true, 3},     {".5", true, 0.5},
      {"5.", true, 5},         {"1E-2", true, 0.01},      {"1e-400", true, 0}, {"", false, 0},
      {"abc", false, 0},       {"1e", false, 0},          {"1,5", false, 0},   {"1,000", false, 0},
      {"1e400", false, 0},     {".", false, 0},           {"- 1", false, 0},   {"1.5x", false, 0},
      {"1.", true, 1},         {"-", false, 0},           {"+", false, 0},     {"1E", false, 0},
      {"E5", false, 0},        {"1,234", false, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    double V = -99;
    EXPECT_EQ(TryStrToFloat(C.Text, V), C.Ok);
    if (C.Ok) {
      EXPECT_DOUBLE_EQ(V, C.Value);
    }
    EXPECT_EQ(StrToFloatDef(C.Text, -1), C.Ok ? C.Value : -1);
  }
  EXPECT_DOUBLE_EQ(StrToFloat("1,5", European()), 1.5);
  double Scratch;
  EXPECT_FALSE(TryStrToFloat("1.5", Scratch, European()));
  try {
    StrToFloat("12a");
    FAIL();
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "'12a' is not a valid floating point value");
  }
}

TEST_F(FormatTest, CurrencyIsExactToFourDecimals) {
  struct {
    const char* Text;
    bool Ok;
    int64_t Raw;
    const char* Back;  // CurrToStr
  } const Cases[] = {
      {"1234.5678", true, 12345678, "1234.5678"},
      {"1234.56785", true, 12345678, "1234.5678"},  // a tie rounds to even
      {"1234.56775", true, 12345678, "1234.5678"},
      {"0.00015", true, 2, "0.0002"},
      {"-0.5", true, -5000, "-0.5"},
      {"1e2", true, 1000000, "100"},
      {"922337203685477.5807", true, INT64_MAX, "922337203685477.5807"},
      {"-922337203685477.5808", true, INT64_MIN, "-922337203685477.5808"},
      {"922337203685477.5808", false, 0, ""},
      {"1e300", false, 0, ""},
      {"x", false, 0, ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    Currency V;
    EXPECT_EQ(TryStrToCurr(C.Text, V), C.Ok);
    if (!C.Ok) continue;
    EXPECT_EQ(V.Raw(), C.Raw);
    EXPECT_EQ(CurrToStr(V), C.Back);
  }
  EXPECT_THROW(StrToCurr("1..2"), EConvertError);
  EXPECT_EQ(CurrToStr(StrToCurr("-1,25", European()), European()), "-1,25");
  EXPECT_EQ(Currency::FromDouble(0.00005).Raw(), 0);  // ties to even
  EXPECT_EQ(Currency::FromDouble(2.5).Raw(), 25000);
  EXPECT_THROW(Currency::FromDouble(1e300), EOverflow);
  EXPECT_THROW(Currency::FromRaw(INT64_MAX) + Currency(1), EOverflow);
}

}  // namespace
