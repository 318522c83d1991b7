// Field values as bytes, code page conversion and the table header layout.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/db/DBError.h"
#include "platform/db/paradox/ParadoxFormat.h"

using namespace zv::detail;

namespace {

std::vector<uint8_t> Encode(const TPxFieldDef& Field, const TPxValue& Value, int CodePage = 1252) {
  std::vector<uint8_t> Out(size_t(PxFieldWidth(Field.Type, Field.Size)), 0xEE);
  EncodeFieldValue(Field, Value, Out.data(), TCodePage(CodePage));
  return Out;
}

TPxValue Decode(const TPxFieldDef& Field, const std::vector<uint8_t>& Bytes, int CodePage = 1252) {
  return DecodeFieldValue(Field, Bytes.data(), TCodePage(CodePage));
}

struct TCodecCase {
  const char* Name;
  TPxFieldDef Field;
  TPxValue Value;
  std::vector<uint8_t> Bytes;
};

const TPxFieldDef ShortF{"S", TPxFieldType::Short, 2}, LongF{"L", TPxFieldType::Long, 4}, AutoF{"A", TPxFieldType::AutoInc, 4},
    NumberF{"N", TPxFieldType::Number, 8}, MoneyF{"C", TPxFieldType::Currency, 8}, DateF{"D", TPxFieldType::Date, 4},
    TimeF{"T", TPxFieldType::Time, 4}, StampF{"@", TPxFieldType::Timestamp, 8}, LogicalF{"B", TPxFieldType::Logical, 1},
    AlphaF{"Name", TPxFieldType::Alpha, 5}, BytesF{"Y", TPxFieldType::Bytes, 4}, BcdF{"Dec", TPxFieldType::BCD, 2};

class FieldCodec : public testing::TestWithParam<TCodecCase> {};

TEST_P(FieldCodec, EncodesToTheFileBytesAndBack) {
  const TCodecCase& C = GetParam();
  EXPECT_EQ(Encode(C.Field, C.Value), C.Bytes);
  EXPECT_EQ(Decode(C.Field, C.Bytes), C.Value);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FieldCodec,
    testing::Values(
        TCodecCase{"ShortOne", ShortF, TPxValue::Integer(1), {0x80, 0x01}},
        TCodecCase{"ShortMinusOne", ShortF, TPxValue::Integer(-1), {0x7F, 0xFF}},
        TCodecCase{"ShortZeroIsNotNull", ShortF, TPxValue::Integer(0), {0x80, 0x00}},
        TCodecCase{"ShortLowest", ShortF, TPxValue::Integer(-32767), {0x00, 0x01}},
        TCodecCase{"ShortNull", ShortF, TPxValue(), {0x00, 0x00}},
        TCodecCase{"LongOne", LongF, TPxValue::Integer(1), {0x80, 0, 0, 1}},
        TCodecCase{"LongMinusTwo", LongF, TPxValue::Integer(-2), {0x7F, 0xFF, 0xFF, 0xFE}},
        TCodecCase{"LongHighest", LongF, TPxValue::Integer(2147483647), {0xFF, 0xFF, 0xFF, 0xFF}},
        TCodecCase{"LongNullStaysNull", LongF, TPxValue(), {0, 0, 0, 0}},
        TCodecCase{"AutoInc", AutoF, TPxValue::Integer(300), {0x80, 0, 0x01, 0x2C}},
        TCodecCase{"NumberOne", NumberF, TPxValue::Float(1.0), {0xBF, 0xF0, 0, 0, 0, 0, 0, 0}},
        TCodecCase{"NumberMinusOne", NumberF, TPxValue::Float(-1.0), {0x40, 0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        TCodecCase{"NumberZero", NumberF, TPxValue::Float(0.0), {0x80, 0, 0, 0, 0, 0, 0, 0}},
        TCodecCase{"NumberNull", NumberF, TPxValue(), {0, 0, 0, 0, 0, 0, 0, 0}},
        TCodecCase{"Currency", MoneyF, TPxValue::Float(2.5), {0xC0, 0x04, 0, 0, 0, 0, 0, 0}},
        TCodecCase{"Date", DateF, TPxValue::Date(730000), {0x80, 0x0B, 0x23, 0x90}},
        TCodecCase{"Time", TimeF, TPxValue::Time(3723000), {0x80, 0x38, 0xCE, 0xF8}},
        TCodecCase{"TimeMidnightIsNotNull", TimeF, TPxValue::Time(0), {0x80, 0, 0, 0}},
        TCodecCase{"Timestamp", StampF, TPxValue::Timestamp(86400000.0), {0xC1, 0x94, 0x99, 0x70, 0, 0, 0, 0}},
        TCodecCase{"LogicalTrue", LogicalF, TPxValue::Boolean(true), {0x81}},
        TCodecCase{"LogicalFalse", LogicalF, TPxValue::Boolean(false), {0x80}},
        TCodecCase{"LogicalNull", LogicalF, TPxValue(), {0x00}},
        TCodecCase{"AlphaPadded", AlphaF, TPxValue::Text("abc"), {'a', 'b', 'c', 0, 0}},
        TCodecCase{"AlphaFull", AlphaF, TPxValue::Text("abcde"), {'a', 'b', 'c', 'd', 'e'}},
        TCodecCase{"AlphaEmptyIsNull", AlphaF, TPxValue::Text(""), {0, 0, 0, 0, 0}},
        TCodecCase{"AlphaCodePage", AlphaF, TPxValue::Text("Caf\xC3\xA9"), {'C', 'a', 'f', 0xE9, 0}},
        TCodecCase{"Bytes", BytesF, TPxValue::Bytes(std::string("\x01\x00\xFF\x7F", 4)), {0x01, 0x00, 0xFF, 0x7F}},
        TCodecCase{"BcdPositive", BcdF, TPxValue::Float(12.34), {0x82, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x12, 0x34}},
        TCodecCase{"BcdNegative", BcdF, TPxValue::Float(-0.5),
                   {0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xAF}},
        TCodecCase{"BcdZero", BcdF, TPxValue::Float(0), {0x82, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(FieldCodec, EncodedKeysSortAsTheirValues) {
  struct TSeries {
    TPxFieldDef Field;
    std::vector<TPxValue> Ascending;
  };
  const TSeries Series[] = {
      {ShortF, {TPxValue(), TPxValue::Integer(-32767), TPxValue::Integer(-1), TPxValue::Integer(0), TPxValue::Integer(7), TPxValue::Integer(32767)}},
      {LongF, {TPxValue(), TPxValue::Integer(-2147483647), TPxValue::Integer(-300), TPxValue::Integer(0), TPxValue::Integer(299), TPxValue::Integer(2147483647)}},
      {NumberF, {TPxValue(), TPxValue::Float(-1e300), TPxValue::Float(-2.5), TPxValue::Float(-1e-300), TPxValue::Float(0), TPxValue::Float(1e-300), TPxValue::Float(3), TPxValue::Float(1e300)}},
      {BcdF, {TPxValue(), TPxValue::Float(-100), TPxValue::Float(-0.01), TPxValue::Float(0), TPxValue::Float(0.01), TPxValue::Float(99.5)}},
      {AlphaF, {TPxValue(), TPxValue::Text("A"), TPxValue::Text("AB"), TPxValue::Text("B"), TPxValue::Text("a")}},
  };
  for (const TSeries& S : Series)
    for (size_t I = 1; I < S.Ascending.size(); ++I)
      EXPECT_LT(Encode(S.Field, S.Ascending[I - 1]), Encode(S.Field, S.Ascending[I])) << S.Field.Name << " at " << I;
}

TEST(FieldCodec, RefusesValuesTheFieldCannotHold) {
  struct TBad {
    TPxFieldDef Field;
    TPxValue Value;
  };
  const TBad Bad[] = {
      {ShortF, TPxValue::Integer(32768)},
      {ShortF, TPxValue::Integer(-32768)},  // its bytes would read back as Null
      {LongF, TPxValue::Integer(-2147483648LL)},
      {LongF, TPxValue::Float(1.5)},
      {LongF, TPxValue::Text("12")},
      {NumberF, TPxValue::Float(std::numeric_limits<double>::quiet_NaN())},
      {NumberF, TPxValue::Float(std::numeric_limits<double>::infinity())},
      {TimeF, TPxValue::Time(86400000)},
      {TimeF, TPxValue::Time(-1)},
      {LogicalF, TPxValue::Text("yes")},
      {AlphaF, TPxValue::Integer(5)},
      {BcdF, TPxValue::Float(1e31)},
  };
  for (const TBad& B : Bad) {
    try {
      Encode(B.Field, B.Value);
      ADD_FAILURE() << "accepted a value for " << B.Field.Name;
    } catch (const EDatabaseError& Error) {
      EXPECT_NE(std::string(Error.Message()).find("'" + B.Field.Name + "'"), std::string::npos) << Error.Message();
    }
  }
}

TEST(FieldCodec, BcdKeepsItsDigits) {
  const TPxFieldDef Wide{"W", TPxFieldType::BCD, 4};
  for (double V : {0.0001, -1234567.8901, 99999999.9999, -0.0001, 42.0})
    EXPECT_DOUBLE_EQ(Decode(Wide, Encode(Wide, TPxValue::Float(V))).AsFloat(), V) << V;
}

struct TPageCase {
  const char* Name;
  int CodePage;
  const char* Utf8;
  std::vector<uint8_t> Bytes;
  const char* BackAs;  // nullptr: the same text
};

class CodePages : public testing::TestWithParam<TPageCase> {};

TEST_P(CodePages, ConvertAlphaText) {
  const TPageCase& C = GetParam();
  const TPxFieldDef Field{"Text", TPxFieldType::Alpha, int(C.Bytes.size())};
  EXPECT_EQ(Encode(Field, TPxValue::Text(C.Utf8), C.CodePage), C.Bytes);
  EXPECT_EQ(Decode(Field, C.Bytes, C.CodePage).AsText(), C.BackAs ? C.BackAs : C.Utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Text, CodePages,
    testing::Values(
        TPageCase{"Ansi", 1252, "Caf\xC3\xA9 \xE2\x82\xAC", {'C', 'a', 'f', 0xE9, ' ', 0x80}, nullptr},
        TPageCase{"DosUs", 437, "Caf\xC3\xA9", {'C', 'a', 'f', 0x82}, nullptr},
        TPageCase{"DosLatin1", 850, "\xC3\x91o\xC3\xB1o", {0xA5, 'o', 0xA4, 'o'}, nullptr},
        TPageCase{"Cyrillic", 1251, "\xD0\x9F\xD1\x80\xD0\xB8", {0xCF, 0xF0, 0xE8}, nullptr},
        TPageCase{"MissingCharacterBecomesQuestionMark", 1252, "a\xE6\x97\xA5" "b", {'a', '?', 'b'}, "a?b"},
        TPageCase{"BrokenUtf8BecomesQuestionMark", 1252, "a\xFF" "b", {'a', '?', 'b'}, "a?b"},
        TPageCase{"CutAtTheFieldWidth", 1252, "Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e", {'C', 'r', 0xE8}, "Cr\xC3\xA8"},
        TPageCase{"UnknownPageReadsAsAnsi", 9999, "\xC3\xA9", {0xE9}, nullptr}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(TableHeader, BuildsAndReadsBackInBothNameLayouts) {
  for (uint8_t Version : {uint8_t(0x0B), uint8_t(0x0C)}) {
    TPxHeader H;
    H.FileVersion = Version;
    H.FileType = PxFileKeyedTable;
    H.KeyFieldCount = 1;
    H.CodePage = 850;
    H.TableName = "Parts.db";
    H.Fields = {{"Id", TPxFieldType::Long, 4}, {"N\xC3\xA4me", TPxFieldType::Alpha, 30}, {"Notes", TPxFieldType::Memo, 12}, {"Dec", TPxFieldType::BCD, 3}};
    H.RecordSize = 4 + 30 + 22 + 17;
    H.RecordCount = 0;
    std::vector<uint8_t> Image = BuildTableHeader(H);
    TPxHeader Back = ReadTableHeader(Image.data(), Image.size(), Image.size(), "Parts.db");
    EXPECT_EQ(Back.Fields, H.Fields) << int(Version);
    EXPECT_EQ(Back.TableName, "Parts.db");
    EXPECT_EQ(Back.CodePage, 850);
    EXPECT_EQ(Back.KeyFieldCount, 1);
    EXPECT_EQ(Back.RecordSize, H.RecordSize);
  }
}

}  // namespace
