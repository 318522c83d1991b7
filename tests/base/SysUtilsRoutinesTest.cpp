// Letters, rounding, line breaks and random numbers of the class library.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/SysUtils.h"

namespace {

TEST(SysUtilsRoutines, IsCharAlphaKnowsLettersOfEveryScript) {
  const struct {
    char32_t Ch;
    bool Letter;
  } Cases[] = {
      {U'a', true},     {U'Z', true},     {U'\u00E9', true}, {U'\u00DF', true},  {U'\u03A9', true},
      {U'\u0627', true}, {U'\u4E2D', true}, {U'1', false},    {U' ', false},      {U'_', false},
      {U'\u20AC', false}, {U'\u00B2', false}, {0x1D11E, false}, {0xD800, false}, {0x110000, false},
  };
  for (const auto& C : Cases) EXPECT_EQ(IsCharAlpha(C.Ch), C.Letter) << unsigned(C.Ch);
}

TEST(SysUtilsRoutines, RoundTakesHalvesToEven) {
  const struct {
    double Value;
    int64_t Rounded;
  } Cases[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
      {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {4503599627370497.0, 4503599627370497}, {-9.2e18, -9200000000000000000},
  };
  for (const auto& C : Cases) EXPECT_EQ(Round(C.Value), C.Rounded) << C.Value;
  for (double Bad : {std::numeric_limits<double>::quiet_NaN(), 9.3e18, -1e300, HUGE_VAL})
    EXPECT_THROW(Round(Bad), EOverflow) << Bad;
}

TEST(SysUtilsRoutines, AdjustLineBreaksMakesPairs) {
  const struct {
    const char* From;
    const char* To;
  } Cases[] = {
      {"", ""},
      {"a\rb", "a\r\nb"},
      {"a\nb", "a\r\nb"},
      {"a\r\nb", "a\r\nb"},
      {"\n\r", "\r\n\r\n"},
      {"\r\r\n\n", "\r\n\r\n\r\n"},
      {"end\r", "end\r\n"},
      {"\xC3\xA9\n\xE2\x82\xAC", "\xC3\xA9\r\n\xE2\x82\xAC"},
  };
  for (const auto& C : Cases) EXPECT_EQ(AdjustLineBreaks(C.From), C.To) << C.From;
}

TEST(SysUtilsRoutines, RandomGivesOneSequencePerSeed) {
  auto Draw = [](uint32_t Seed) {
    RandSeed = Seed;
    std::vector<int> V;
    for (int I = 0; I < 8; ++I) V.push_back(Random(1000));
    return V;
  };
  EXPECT_EQ(Draw(42), Draw(42));
  EXPECT_NE(Draw(42), Draw(43));
  RandSeed = 7;
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(Random(-5), 0);
  // Every value of a range comes up about as often as the others, and Random() stays below 1.
  int Counts[10] = {};
  for (int I = 0; I < 20000; ++I) {
    const int R = Random(10);
    ASSERT_GE(R, 0);
    ASSERT_LT(R, 10);
    ++Counts[R];
    const double D = Random();
    ASSERT_GE(D, 0.0);
    ASSERT_LT(D, 1.0);
  }
  for (int C : Counts) {
    EXPECT_GT(C, 1700);
    EXPECT_LT(C, 2300);
  }
  const uint32_t Before = RandSeed;
  Randomize();
  EXPECT_NE(RandSeed, Before);
}

TEST(SysUtilsRoutines, EDBEditErrorIsAnException) {
  try {
    throw EDBEditError("Invalid input value");
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "Invalid input value");
    EXPECT_TRUE(E.InheritsFrom(EDBEditError::StaticClass()));
  }
}

}  // namespace
