#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "platform/base/DateTime.h"
#include "platform/base/Format.h"
#include "platform/base/Variants.h"

namespace {

class VariantTest : public testing::Test {
 protected:
  void SetUp() override {
    FSaved = FormatSettings();
    FormatSettings() = TFormatSettings::Defaults();
  }
  void TearDown() override { FormatSettings() = FSaved; }

  static void UseCommaDecimals() {
    FormatSettings().DecimalSeparator = ',';
    FormatSettings().ThousandSeparator = '.';
  }

 private:
  TFormatSettings FSaved;
};

TEST_F(VariantTest, ConstructionPicksTheTypeCode) {
  struct {
    Variant V;
    TVarType Type;
  } const Cases[] = {
      {Variant(), varEmpty},
      {Null(), varNull},
      {Unassigned(), varEmpty},
      {Variant(int16_t{5}), varSmallint},
      {Variant(5), varInteger},
      {Variant(5.0f), varSingle},
      {Variant(5.0), varDouble},
      {Variant(Currency(5)), varCurrency},
      {VarFromDateTime(2.5), varDate},
      {Variant(true), varBoolean},
      {Variant(uint8_t{5}), varByte},
      {Variant(int64_t{5}), varInt64},
      {Variant("text"), varString},
      {Variant(std::string("text")), varString},
      {VarArrayOf({1, "a"}), varArray | varVariant},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(VarType(C.V), C.Type) << C.V;
    EXPECT_EQ(VarIsNull(C.V), C.Type == varNull);
    EXPECT_EQ(VarIsEmpty(C.V), C.Type == varEmpty);
    EXPECT_EQ(VarIsClear(C.V), C.Type == varEmpty);
    EXPECT_EQ(VarIsArray(C.V), (C.Type & varArray) != 0);
  }
  EXPECT_EQ(varTypeMask, 0x0FFF);
  EXPECT_EQ(varArray, 0x2000);
}

TEST_F(VariantTest, ToStringFollowsTheLocale) {
  struct {
    Variant V;
    const char* Us;
    const char* Comma;
  } const Cases[] = {
      {Null(), "", ""},
      {Variant(), "", ""},
      {Variant(-42), "-42", "-42"},
      {Variant(1.5), "1.5", "1,5"},
      {Variant(0.1f), "0.1", "0,1"},
      {Variant(Currency::FromRaw(12500)), "1.25", "1,25"},
      {Variant(true), "True", "True"},
      {Variant(false), "False", "False"},
      {Variant("héllo"), "héllo", "héllo"},
  };
  for (const auto& C : Cases) EXPECT_EQ(VarToStr(C.V), C.Us) << C.V;
  UseCommaDecimals();
  for (const auto& C : Cases) EXPECT_EQ(VarToStr(C.V), C.Comma) << C.V;
  EXPECT_EQ(VarToStrDef(Null(), "n/a"), "n/a");
  EXPECT_EQ(VarToStrDef(Variant(), "n/a"), "n/a");
  EXPECT_EQ(VarToStrDef(Variant(""), "n/a"), "");
  EXPECT_THROW(VarToStr(VarArrayOf({1})), EVariantError);
}

TEST_F(VariantTest, VarAsType) {
  struct {
    Variant From;
    TVarType To;
    Variant Expected;  // Empty when the conversion must raise
  } const Cases[] = {
      {Variant("123"), varInteger, 123},
      {Variant(" $1F"), varInteger, 31},
      {Variant("1.5"), varDouble, 1.5},
      {Variant("abc"), varInteger, Variant()},
      {Variant("abc"), varDouble, Variant()},
      {Null(), varInteger, Variant()},
      {Null(), varString, Variant()},
      {Variant(), varInteger, 0},
      {Variant(), varString, ""},
      {Variant(2.5), varInteger, 2},  // ties to even
      {Variant(3.5), varInteger, 4},
      {Variant(-2.5), varInteger, -2},
      {Variant(Currency::FromRaw(25000)), varInteger, 2},
      {Variant(Currency::FromRaw(35000)), varInteger, 4},
      {Variant(1e10), varInteger, Variant()},
      {Variant(70000), varSmallint, Variant()},
      {Variant(-5), varSmallint, int16_t{-5}},
      {Variant(300), varByte, Variant()},
      {Variant(-1), varByte, Variant()},
      {Variant(255), varByte, uint8_t{255}},
      {Variant(true), varInteger, -1},
      {Variant("true"), varBoolean, true},
      {Variant("FALSE"), varBoolean, false},
      {Variant("0"), varBoolean, false},
      {Variant(0.5), varBoolean, true},
      {Variant(7), varString, "7"},
      {Variant(1.5), varCurrency, Currency::FromRaw(15000)},
      {Variant("0.00015"), varCurrency, Currency::FromRaw(2)},
      {Variant(1e300), varCurrency, Variant()},
      {Variant(2.0), varDate, VarFromDateTime(2.0)},
      {Variant(3), varInt64, int64_t{3}},
      {Variant(1.5), varSingle, 1.5f},
      {Variant(1e300), varSingle, Variant()},
      {VarArrayOf({1}), varInteger, Variant()},
      {Variant(1), varUnknown, Variant()},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.From << " to " << VarTypeAsText(C.To));
    if (C.Expected.IsEmpty() && C.To != varEmpty) {
      EXPECT_THROW(VarAsType(C.From, C.To), EVariantError);
      continue;
    }
    const Variant R = VarAsType(C.From, C.To);
    EXPECT_EQ(VarType(R), C.To);
    EXPECT_EQ(VarCompareValue(R, C.Expected), vrEqual) << R;
  }
  UseCommaDecimals();
  EXPECT_DOUBLE_EQ(VarAsType("1,5", varDouble).AsDouble(), 1.5);
  EXPECT_THROW(VarAsType("1.5", varDouble), EVariantError);
}

TEST_F(VariantTest, ConversionErrorsNameBothTypes) {
  try {
    Variant("abc").AsInteger();
    FAIL();
  } catch (const EVariantError& E) {
    EXPECT_EQ(E.Message(), "Could not convert variant of type (String) into type (Int64)");
  }
  try {
    Null().AsDouble();
    FAIL();
  } catch (const EVariantError& E) {
    EXPECT_EQ(E.Message(), "Could not convert variant of type (Null) into type (Double)");
  }
}

TEST_F(VariantTest, CompareAcrossTypes) {
  const Variant Big = int64_t{1} << 40;
  struct {
    Variant A, B;
    TVariantRelationship Expected;
  } const Cases[] = {
      {5, 5.0, vrEqual},
      {int16_t{5}, uint8_t{5}, vrEqual},
      {Currency::FromRaw(15000), 1.5, vrEqual},
      {Currency(1), 1, vrEqual},
      {Currency::FromRaw(10001), 1, vrGreaterThan},
      {Big, double(int64_t{1} << 40), vrEqual},
      {Big, Big + 1, vrLessThan},
      {1, 2, vrLessThan},
      {2.5f, 2.5, vrEqual},
      {true, -1, vrEqual},
      {false, 0, vrEqual},
      {VarFromDateTime(2.0), 2, vrEqual},
      {"abc", "abd", vrLessThan},
      {"a", "A", vrGreaterThan},  // case-sensitive
      {"é", "z", vrGreaterThan},  // code-point order
      {"10", 9, vrGreaterThan},   // the string is read as a number
      {"1.5", 1.5, vrEqual},
      {"abc", 5, vrNotEqual},
      {5, "abc", vrNotEqual},
      {Null(), Null(), vrEqual},
      {Null(), 5, vrLessThan},
      {5, Null(), vrGreaterThan},
      {Null(), "", vrLessThan},
      {Null(), Variant(), vrLessThan},
      {Variant(), Variant(), vrEqual},
      {Variant(), 0, vrEqual},
      {Variant(), "", vrEqual},
      {Variant(), -1, vrGreaterThan},
      {Variant(), "a", vrLessThan},
      {std::nan(""), std::nan(""), vrNotEqual},
      {VarArrayOf({1, "a"}), VarArrayOf({1.0, "a"}), vrEqual},
      {VarArrayOf({1, "a"}), VarArrayOf({1, "b"}), vrLessThan},
      {VarArrayOf({2, "a"}), VarArrayOf({1, "b"}), vrGreaterThan},
      {VarArrayOf({1, Null()}), VarArrayOf({1, Null()}), vrEqual},
      {VarArrayOf({1}), VarArrayOf({1, 2}), vrNotEqual},
      {VarArrayOf({1}), 1, vrNotEqual},
      {VarArrayOf({"x"}), VarArrayOf({1}), vrNotEqual},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.A << " vs " << C.B);
    EXPECT_EQ(VarCompareValue(C.A, C.B), C.Expected);
    if (C.Expected == vrNotEqual) {
      EXPECT_THROW((void)(C.A == C.B), EVariantError);
      EXPECT_THROW((void)(C.A < C.B), EVariantError);
      continue;
    }
    EXPECT_EQ(C.A == C.B, C.Expected == vrEqual);
    EXPECT_EQ(C.A != C.B, C.Expected != vrEqual);
    EXPECT_EQ(C.A < C.B, C.Expected == vrLessThan);
    EXPECT_EQ(C.A <= C.B, C.Expected != vrGreaterThan);
    EXPECT_EQ(C.A > C.B, C.Expected == vrGreaterThan);
    EXPECT_EQ(C.A >= C.B, C.Expected != vrLessThan);
  }
}

TEST_F(VariantTest, CompareReadsStringsWithTheLocale) {
  EXPECT_EQ(VarCompareValue("1.5", 1.5), vrEqual);
  UseCommaDecimals();
  EXPECT_EQ(VarCompareValue("1,5", 1.5), vrEqual);
  EXPECT_EQ(VarCompareValue("1.5", 1.5), vrNotEqual);
}

TEST_F(VariantTest, DatesConvertThroughTheLocaleDateFormats) {
  const TDateTime Day = EncodeDate(2024, 3, 5), Moment = Day + EncodeTime(14, 7, 9, 0);
  EXPECT_EQ(VarToStr(VarFromDateTime(Moment)), "3/5/2024 2:07:09 PM");
  EXPECT_EQ(VarToStr(VarFromDateTime(Day)), "3/5/2024");
  EXPECT_EQ(VarAsType("3/5/2024 14:07:09", varDate).AsDateTime(), Moment);
  EXPECT_EQ(VarAsType("2.5", varDate).AsDateTime(), 2.5);
  EXPECT_THROW(VarAsType("3/5/2024 junk", varDate), EVariantError);
  EXPECT_EQ(VarCompareValue(VarFromDateTime(Day), "3/5/2024"), vrEqual);
  EXPECT_EQ(VarCompareValue("3/6/2024", VarFromDateTime(Day)), vrGreaterThan);
  EXPECT_EQ(VarCompareValue(VarFromDateTime(2), "2"), vrEqual);
  EXPECT_EQ(VarCompareValue(5.0, "3/5/2024"), vrNotEqual);  // only a date partner reads text as a date
  FormatSettings().ShortDateFormat = "dd/mm/yyyy";
  FormatSettings().DateSeparator = '.';
  EXPECT_EQ(VarToStr(VarFromDateTime(Day)), "05.03.2024");
  EXPECT_EQ(VarCompareValue(VarFromDateTime(Day), "05.03.2024"), vrEqual);
  EXPECT_EQ(VarToStr(VarFromDateTime(1e9)), "1000000000");  // beyond the calendar: shown as a number
}

TEST_F(VariantTest, Addition) {
  struct {
    Variant A, B;
    TVarType Type;  // varEmpty with an Empty Expected: must raise
    Variant Expected;
  } const Cases[] = {
      {2, 3, varInteger, 5},
      {int16_t{2}, uint8_t{3}, varInteger, 5},
      {2, 1.5, varDouble, 3.5},
      {1.5f, 1.0f, varSingle, 2.5f},
      {"a", "b", varString, "ab"},
      {"2", 3, varInteger, 5},
      {"2.5", 3, varDouble, 5.5},
      {Currency(1), 2, varCurrency, Currency(3)},
      {VarFromDateTime(1.0), 1, varDate, VarFromDateTime(2.0)},
      {INT_MAX, 1, varInt64, int64_t{INT_MAX} + 1},
      {int64_t{1}, 1, varInt64, int64_t{2}},
      {Null(), 1, varNull, Null()},
      {"a", Null(), varNull, Null()},
      {Variant(), 5, varInteger, 5},
      {Variant(), "a", varString, "a"},
      {Variant(), Variant(), varEmpty, 0},
      {"x", 3, varEmpty, Variant()},
      {VarArrayOf({1}), 1, varEmpty, Variant()},
      {int64_t{INT64_MAX}, 1, varEmpty, Variant()},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.A << " + " << C.B);
    if (C.Type == varEmpty && C.Expected.IsEmpty()) {
      EXPECT_THROW(C.A + C.B, EVariantError);
      continue;
    }
    const Variant R = C.A + C.B;
    EXPECT_EQ(VarType(R), C.Type);
    if (C.Type != varEmpty) {
      EXPECT_EQ(VarCompareValue(R, C.Expected), vrEqual) << R;
    }
  }
}

TEST_F(VariantTest, ArraysHoldCompoundKeys) {
  Variant Key = VarArrayOf({1, "Smith", Null()});
  EXPECT_EQ(VarArrayDimCount(Key), 1);
  EXPECT_EQ(VarArrayLowBound(Key), 0);
  EXPECT_EQ(VarArrayHighBound(Key), 2);
  EXPECT_EQ(Key[1].AsString(), "Smith");
  EXPECT_TRUE(VarIsNull(Key[2]));

  Variant Copy = Key;  // a copy is a value: changing it leaves the original alone
  Copy[1] = "Jones";
  EXPECT_EQ(VarToStr(Key[1]), "Smith");
  EXPECT_EQ(VarToStr(Copy[1]), "Jones");
  EXPECT_EQ(VarCompareValue(Key, Copy), vrGreaterThan);
  VarClear(Copy);  // the shared elements stay the original's
  EXPECT_TRUE(VarIsEmpty(Copy));
  EXPECT_EQ(VarToStr(Key[1]), "Smith");

  EXPECT_THROW(Key[3], EVariantError);
  EXPECT_THROW(Key[-1], EVariantError);
  EXPECT_THROW(VarArrayHighBound(Variant(1)), EVariantError);
  EXPECT_THROW(Variant(1)[0], EVariantError);

  const Variant Typed = VarArrayCreate(1, 3, varInteger);
  EXPECT_EQ(VarArrayLowBound(Typed), 1);
  EXPECT_EQ(VarArrayHighBound(Typed), 3);
  EXPECT_EQ(VarType(Typed[3]), varInteger);
  EXPECT_EQ(VarArrayHighBound(VarArrayOf({})), -1);
}

struct TCompareCase {
  Variant A, B;
  bool Equal, GreaterEqual, Greater;
};

class VariantGuardedCompare : public testing::TestWithParam<TCompareCase> {};

TEST_P(VariantGuardedCompare, AnswersFalseForValuesThatDoNotCompare) {
  const TCompareCase& C = GetParam();
  EXPECT_EQ(VarEqualSafe(C.A, C.B), C.Equal);
  EXPECT_EQ(VarGreaterEqualSafe(C.A, C.B), C.GreaterEqual);
  EXPECT_EQ(VarGreaterSafe(C.A, C.B), C.Greater);
}

INSTANTIATE_TEST_SUITE_P(
    Values, VariantGuardedCompare,
    testing::Values(TCompareCase{2, 1, false, true, true}, TCompareCase{1, 1, true, true, false},
                    TCompareCase{int16_t(3), 3LL, true, true, false}, TCompareCase{1.5, 1, false, true, true},
                    TCompareCase{"b", "a", false, true, true}, TCompareCase{"abc", 1, false, false, false},
                    TCompareCase{1, "abc", false, false, false}, TCompareCase{Null(), Null(), true, true, false},
                    TCompareCase{Null(), 1, false, false, false}, TCompareCase{VarArrayOf({1, 2}), 1, false, false, false}));

}  // namespace
