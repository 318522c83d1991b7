#include <gtest/gtest.h>

#include "platform/base/SysUtils.h"

namespace {

int Sgn(int V) { return V < 0 ? -1 : (V > 0 ? 1 : 0); }

struct CompareCase {
  const char* A;
  const char* B;
  int Text;  // AnsiCompareText
  int Str;   // AnsiCompareStr
};

TEST(SysUtilsCompare, AnsiCompareFoldsUnicodeThenOrdersByCodePoint) {
  const CompareCase Cases[] = {
      {"abc", "ABC", 0, 1},
      {"Ärger", "ärger", 0, -1},
      {"ÉCOLE", "école", 0, -1},
      {"ΣΊΣΥΦΟΣ", "σίσυφος", 0, -1},
      {"σίσυφος", "σίσυφοσ", 0, -1},  // final sigma folds with sigma
      {"straße", "STRASSE", 1, 1},    // simple folding: ß stays one letter
      {"a", "b", -1, -1},
      {"B", "a", 1, -1},
      {"ab", "abc", -1, -1},
      {"", "", 0, 0},
      {"z", "ä", -1, -1},  // code-point order, whatever the machine's locale says
      {"Ж", "ж", 0, -1},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.A) + " vs " + C.B);
    EXPECT_EQ(Sgn(AnsiCompareText(C.A, C.B)), C.Text);
    EXPECT_EQ(Sgn(AnsiCompareText(C.B, C.A)), -C.Text);
    EXPECT_EQ(Sgn(AnsiCompareStr(C.A, C.B)), C.Str);
    EXPECT_EQ(AnsiSameText(C.A, C.B), C.Text == 0);
  }
}

TEST(SysUtilsCompare, PlainVersionsFoldAsciiOnly) {
  EXPECT_EQ(CompareText("Hello", "hELLO"), 0);
  EXPECT_TRUE(SameText("Table1", "TABLE1"));
  EXPECT_FALSE(SameText("Ä", "ä"));
  EXPECT_LT(CompareText("abc", "abd"), 0);
  EXPECT_GT(CompareText("abcd", "ABC"), 0);
  EXPECT_LT(CompareText("_", "a"), 0);  // folded to lower case before comparing
  EXPECT_EQ(UpperCase("straße abc"), "STRAßE ABC");
  EXPECT_EQ(LowerCase("ÄBC"), "Äbc");
}

TEST(SysUtilsCompare, StrLICompLimitsCharacters) {
  EXPECT_EQ(AnsiStrLIComp("ÄPFEL", "äpfelbaum", 5), 0);
  EXPECT_LT(AnsiStrLIComp("ÄPFEL", "äpfelbaum", 6), 0);
  EXPECT_EQ(AnsiStrLIComp("abc", "xyz", 0), 0);
}

TEST(SysUtilsCase, AnsiUpperLowerMapEveryLetterAndKeepMalformedBytes) {
  EXPECT_EQ(AnsiUpperCase("grüße, émile"), "GRÜßE, ÉMILE");
  EXPECT_EQ(AnsiLowerCase("ÀÉÎÕÜ ΑΒΓ ЖЗИ"), "àéîõü αβγ жзи");
  EXPECT_EQ(AnsiUpperCase("a\xff" "b"), "A\xff" "B");
  EXPECT_FALSE(AnsiContainsText("Der Große Garten", "GROSSE"));  // simple folding keeps ß one letter
  EXPECT_TRUE(AnsiContainsText("Der Große Garten", "GROßE"));
  EXPECT_TRUE(AnsiContainsText("anything", ""));
}

TEST(SysUtilsChars, LengthAndTruncationNeverSplitACharacter) {
  const std::string S = "aé€😀b";  // 1 + 2 + 3 + 4 + 1 bytes
  EXPECT_EQ(Utf8Length(S), 5u);
  EXPECT_EQ(Utf8Length("a\xe2\x82"), 3u);  // truncated sequence: each byte counts
  struct {
    std::size_t Limit;
    const char* Chars;
    const char* Bytes;
  } const Cases[] = {
      {0, "", ""},        {1, "a", "a"},         {2, "aé", "a"},          {3, "aé€", "aé"},
      {5, "aé€😀b", "aé"}, {6, "aé€😀b", "aé€"}, {10, "aé€😀b", "aé€😀"}, {11, "aé€😀b", "aé€😀b"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Limit);
    EXPECT_EQ(Utf8Truncate(S, C.Limit), C.Chars);
    EXPECT_EQ(Utf8TruncateBytes(S, C.Limit), C.Bytes);
  }
  EXPECT_EQ(Utf8Copy(S, 2, 2), "é€");
  EXPECT_EQ(Utf8Copy(S, 9, 2), "");
}

TEST(SysUtilsStrings, TrimPosCopy) {
  EXPECT_EQ(Trim(" \t ab c \r\n"), "ab c");
  EXPECT_EQ(TrimLeft("  x "), "x ");
  EXPECT_EQ(TrimRight("  x "), "  x");
  EXPECT_EQ(Trim("   "), "");
  EXPECT_EQ(Pos("lo", "hello lo"), 4u);
  EXPECT_EQ(Pos("lo", "hello lo", 5), 7u);
  EXPECT_EQ(Pos("x", "hello"), 0u);
  EXPECT_EQ(Pos("", "hello"), 0u);
  EXPECT_EQ(Copy("hello", 2, 3), "ell");
  EXPECT_EQ(Copy("hello", 4, 100), "lo");
  EXPECT_EQ(Copy("hello", 9, 1), "");
}

TEST(SysUtilsStrings, StringReplace) {
  struct {
    const char* S;
    const char* Old;
    const char* New;
    TReplaceFlags Flags;
    const char* Expected;
  } const Cases[] = {
      {"a-b-c", "-", "+", {}, "a+b-c"},
      {"a-b-c", "-", "+", rfReplaceAll, "a+b+c"},
      {"Abc abc ABC", "abc", "x", rfReplaceAll, "Abc x ABC"},
      {"Abc abc ABC", "abc", "x", {rfReplaceAll, rfIgnoreCase}, "x x x"},
      {"Öl und öl", "ÖL", "Wasser", {rfReplaceAll, rfIgnoreCase}, "Wasser und Wasser"},
      {"aaa", "aa", "b", rfReplaceAll, "ba"},
      {"abc", "", "x", rfReplaceAll, "abc"},
      {"abc", "abc", "", {}, ""},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.S);
    EXPECT_EQ(StringReplace(C.S, C.Old, C.New, C.Flags), C.Expected);
  }
}

TEST(SysUtilsStrings, Quoting) {
  EXPECT_EQ(QuotedStr("it's"), "'it''s'");
  EXPECT_EQ(QuotedStr(""), "''");
  EXPECT_EQ(AnsiQuotedStr("say \"hi\"", '"'), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(AnsiDequotedStr("'it''s'", '\''), "it's");
  EXPECT_EQ(AnsiDequotedStr("'ab'cd", '\''), "ab");
  EXPECT_EQ(AnsiDequotedStr("plain", '\''), "plain");
  EXPECT_EQ(AnsiDequotedStr("'open", '\''), "'open");
  EXPECT_EQ(AnsiDequotedStr(QuotedStr("x''y"), '\''), "x''y");
}

TEST(SysUtilsFiles, FileNameParts) {
  struct {
    const char* Name;
    const char* Path;
    const char* File;
    const char* Ext;
    const char* Changed;  // ChangeFileExt(Name, ".bak")
  } const Cases[] = {
      {"/data/Data.db", "/data/", "Data.db", ".db", "/data/Data.bak"},
      {"Data.db", "", "Data.db", ".db", "Data.bak"},
      {"/a.b/file", "/a.b/", "file", "", "/a.b/file.bak"},
      {"/dir/", "/dir/", "", "", "/dir/.bak"},
      {"x.tar.gz", "", "x.tar.gz", ".gz", "x.tar.bak"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(ExtractFilePath(C.Name), C.Path);
    EXPECT_EQ(ExtractFileName(C.Name), C.File);
    EXPECT_EQ(ExtractFileExt(C.Name), C.Ext);
    EXPECT_EQ(ChangeFileExt(C.Name, ".bak"), C.Changed);
  }
  EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp"), "/tmp/");
  EXPECT_EQ(IncludeTrailingPathDelimiter("/tmp/"), "/tmp/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/tmp/"), "/tmp");
  EXPECT_EQ(ExcludeTrailingPathDelimiter("/tmp"), "/tmp");
}

TEST(SysUtilsIntegers, ToText) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(IntToStr(int64_t{9223372036854775807}), "9223372036854775807");
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
  EXPECT_EQ(IntToHex(int64_t{-1}, 1), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(IntToHex(0, 0), "0");
}

TEST(SysUtilsIntegers, FromText) {
  struct {
    const char* S;
    bool Ok;
    int Value;
  } const Cases[] = {
      {"0", true, 0},         {"123", true, 123},
      {"-45", true, -45},     {"+7", true, 7},
      {"  12", true, 12},     {"$FF", true, 255},
      {"0x1f", true, 31},     {"$FFFFFFFF", true, -1},
      {"-$10", true, -16},    {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"2147483648", false, 0}, {"$100000000", false, 0},
      {"12 ", false, 0},      {"", false, 0},
      {"-", false, 0},        {"$", false, 0},
      {"1.5", false, 0},      {"abc", false, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.S);
    int V = 99;
    EXPECT_EQ(TryStrToInt(C.S, V), C.Ok);
    if (C.Ok) {
      EXPECT_EQ(V, C.Value);
      EXPECT_EQ(StrToInt(C.S), C.Value);
    } else {
      EXPECT_EQ(StrToIntDef(C.S, -7), -7);
    }
  }
  try {
    StrToInt("12x");
    FAIL() << "no exception";
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), "'12x' is not a valid integer value");
  }
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(StrToInt64("4294967296"), 4294967296LL);
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
}

TEST(SysUtilsIntegers, MulDivRoundsHalfAwayFromZero) {
  struct {
    int A, B, C, Expected;
  } const Cases[] = {
      {10, 1, 4, 3},      // 2.5 -> 3
      {-10, 1, 4, -3},    // -2.5 -> -3
      {10, -1, 4, -3},    {10, 1, -4, -3}, {-10, -1, -4, -3},
      {7, 1, 4, 2},       // 1.75 -> 2
      {5, 1, 4, 1},       // 1.25 -> 1
      {-5, 1, 4, -1},
      {2147483647, 2147483647, 2147483647, 2147483647},  // 64-bit intermediate
      {100000, 100000, 1000, 10000000},
      {5, 7, 0, -1},      // zero divisor
      {2147483647, 2, 1, -1},  // does not fit
      {0, 0, 5, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.A << "*" << C.B << "/" << C.C);
    EXPECT_EQ(MulDiv(C.A, C.B, C.C), C.Expected);
  }
}

}  // namespace
