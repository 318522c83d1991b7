#include <gtest/gtest.h>

#include "platform/base/Exceptions.h"
#include "platform/base/FormText.h"

namespace {

const char* const Sample = R"(object MainForm: TMainForm
  Left = -12
  Mask = $FF
  Ratio = 2.5E3
  Caption = 'It''s ' + 'a'#13#10'form'#$263A
  Title = 'Grüße'
  Color = clWindow
  Font.Name = 'Arial'
  Options = [aoOne, aoTwo]
  Empty = []
  Items.Strings = (
    'first'
    12
    (nested 1)
    'sec' +
    'ond')
  Data = {
    0A0b FF}
  Columns = <
    item
      Width = 10
      Inner = <>
    end
    item
    end>
  DS = Other.DataSource1
  object Button1: TButton
    OnClick = Button1Click
  end
  object TTimer
  end
end
)";

std::string ErrorOf(std::string_view Text) {
  try {
    ParseFormText(Text);
  } catch (const EReadError& E) {
    return E.Message();
  }
  return "no error";
}

}  // namespace

TEST(FormText, ParsesEveryKindOfValue) {
  TFormObject Root = ParseFormText(Sample);
  EXPECT_EQ(Root.Name, "MainForm");
  EXPECT_EQ(Root.ClassName, "TMainForm");
  ASSERT_EQ(Root.Properties.size(), 13u);
  auto Value = [&](size_t I) -> const TFormValue& { return Root.Properties[I].Value; };

  EXPECT_EQ(Value(0).Int, -12);
  EXPECT_EQ(Value(1).Int, 255);
  EXPECT_EQ(Value(2).Kind, TFormValueKind::Float);
  EXPECT_DOUBLE_EQ(Value(2).Float, 2500.0);
  EXPECT_EQ(Value(3).Text, "It's a\r\nform\u263A");
  EXPECT_EQ(Value(4).Text, "Grüße");
  EXPECT_EQ(Value(5).Kind, TFormValueKind::Ident);
  EXPECT_EQ(Value(5).Text, "clWindow");
  EXPECT_EQ(Root.Properties[6].Name, "Font.Name");
  ASSERT_EQ(Value(7).Items.size(), 2u);
  EXPECT_EQ(Value(7).Items[1].Text, "aoTwo");
  EXPECT_EQ(Value(8).Kind, TFormValueKind::Set);
  EXPECT_TRUE(Value(8).Items.empty());

  const TFormValue& List = Value(9);
  ASSERT_EQ(List.Items.size(), 4u);
  EXPECT_EQ(List.Items[0].Text, "first");
  EXPECT_EQ(List.Items[1].Int, 12);
  EXPECT_EQ(List.Items[2].Kind, TFormValueKind::List);
  EXPECT_EQ(List.Items[3].Text, "second");

  EXPECT_EQ(Value(10).Text, std::string("\x0A\x0B\xFF"));
  const TFormValue& Columns = Value(11);
  ASSERT_EQ(Columns.Items.size(), 2u);
  EXPECT_EQ(Columns.Items[0].Properties[0].Value.Int, 10);
  EXPECT_EQ(Columns.Items[0].Properties[1].Value.Kind, TFormValueKind::Collection);
  EXPECT_TRUE(Columns.Items[1].Properties.empty());
  EXPECT_EQ(Value(12).Text, "Other.DataSource1");

  ASSERT_EQ(Root.Children.size(), 2u);
  EXPECT_EQ(Root.Children[0].Name, "Button1");
  EXPECT_EQ(Root.Children[0].Properties[0].Value.Text, "Button1Click");
  EXPECT_EQ(Root.Children[0].Pos.Line, 27);
  EXPECT_EQ(Root.Children[1].Name, "");
  EXPECT_EQ(Root.Children[1].ClassName, "TTimer");
}

TEST(FormText, WritingAndParsingAgainGivesTheSameText) {
  std::string Once = WriteFormText(ParseFormText(Sample));
  EXPECT_EQ(WriteFormText(ParseFormText(Once)), Once);
  EXPECT_NE(Once.find("  Items.Strings = (\n    'first'\n"), std::string::npos) << Once;
  EXPECT_NE(Once.find("  Caption = 'It''s a'#13#10'form\u263A'\n"), std::string::npos) << Once;
  EXPECT_NE(Once.find("  Data = {\n    0A0BFF}\n"), std::string::npos) << Once;
  EXPECT_NE(Once.find("      Inner = <>\n    end\n    item\n    end>\n"), std::string::npos) << Once;
}

TEST(FormText, WritesValuesSoTheyReadBackExactly) {
  TFormObject Root;
  Root.Name = "F";
  Root.ClassName = "TF";
  std::string Long;
  for (int I = 0; I < 50; ++I) Long += "ä'\x01";  // crosses several line splits, never inside a character
  std::string Bytes;
  for (int I = 0; I < 256; ++I) Bytes += char(I);
  std::vector<TFormValue> Values = {TFormValue::MakeFloat(1.0),  TFormValue::MakeFloat(-0.1),
                                    TFormValue::MakeFloat(1e300), TFormValue::MakeString(Long),
                                    TFormValue::MakeString(""),   TFormValue::MakeString(std::string("\0\x7F", 2)),
                                    TFormValue::MakeBinary(Bytes), TFormValue::MakeInteger(INT64_MIN)};
  for (size_t I = 0; I < Values.size(); ++I) Root.Properties.push_back({"P" + std::to_string(I), {}, Values[I]});

  TFormObject Back = ParseFormText(WriteFormText(Root));
  ASSERT_EQ(Back.Properties.size(), Values.size());
  for (size_t I = 0; I < Values.size(); ++I) {
    const TFormValue& B = Back.Properties[I].Value;
    EXPECT_EQ(B.Kind, Values[I].Kind) << I;
    EXPECT_EQ(B.Float, Values[I].Float) << I;
    EXPECT_EQ(B.Int, Values[I].Int) << I;
    EXPECT_EQ(B.Text, Values[I].Text) << I;
  }

  Root.Properties = {{"Bad", {}, TFormValue::MakeFloat(std::numeric_limits<double>::infinity())}};
  EXPECT_THROW(WriteFormText(Root), EWriteError);
}

TEST(FormText, MalformedTextNamesLineAndColumn) {
  struct Case {
    const char* Text;
    const char* Message;
  };
  const Case Cases[] = {
      {"", "Line 1, column 1: Expected 'object'"},
      {"object", "Line 1, column 7: Expected a component name"},
      {"object A: ", "Line 1, column 11: Expected a class name"},
      {"object A.B: TX end", "Line 1, column 8: Invalid component name"},
      {"object A: TX\n  P = ]\nend", "Line 2, column 7: Invalid property value"},
      {"object A: TX\n  P 1\nend", "Line 2, column 5: Expected '='"},
      {"object A: TX\n  P = 'abc\nend", "Line 2, column 11: Unterminated string"},
      {"object A: TX\n  P = 'a' + 1\nend", "Line 2, column 13: Expected a string after '+'"},
      {"object A: TX\n  P = #99999999\nend", "Line 2, column 7: Invalid character code"},
      {"object A: TX\n  P = 'a'#55296\nend", "Line 2, column 10: Invalid character code"},
      {"object A: TX\n  P = {0A1}\nend", "Line 2, column 11: Odd number of digits in binary data"},
      {"object A: TX\n  P = {0G}\nend", "Line 2, column 9: Invalid binary data"},
      {"object A: TX\n  P = {00", "Line 2, column 7: Unterminated binary data"},
      {"object A: TX\n  P = [a b]\nend", "Line 2, column 10: Expected ','"},
      {"object A: TX\n  P = [a, 1]\nend", "Line 2, column 11: Expected a set element"},
      {"object A: TX\n  P = (1 2\n", "Line 3, column 1: Unexpected end of text"},
      {"object A: TX\n  P = <x>\nend", "Line 2, column 8: Expected 'item' or '>'"},
      {"object A: TX\n  P = <item 1 end>\nend", "Line 2, column 13: Expected a property or 'end'"},
      {"object A: TX\n  P = 99999999999999999999\nend", "Line 2, column 7: Integer out of range"},
      {"object A: TX\n  P = $1FFFFFFFFFFFFFFFF\nend", "Line 2, column 7: Integer out of range"},
      {"object A: TX\n  P = 1E999\nend", "Line 2, column 7: Floating point number out of range"},
      {"object A: TX\n  P = 12ab\nend", "Line 2, column 7: Invalid number"},
      {"object A: TX\n  P = -x\nend", "Line 2, column 7: Invalid number"},
      {"object A: TX\n  P = 1\n  ä ; \nend", "Line 3, column 3: Invalid character"},
      {"object A: TX\n  Ä = 1\nend", "Line 2, column 3: Invalid character"},
      {"object A: TX\n  'x' = 1\nend", "Line 2, column 3: Expected a property, 'object' or 'end'"},
      {"object A: TX\nend\nend", "Line 3, column 1: Expected end of text"},
      {"object A: TX\n  object B: TY\n", "Line 3, column 1: Expected a property, 'object' or 'end'"},
  };
  for (const Case& C : Cases) EXPECT_EQ(ErrorOf(C.Text), C.Message) << C.Text;
}

TEST(FormText, DeepNestingIsRefusedNotOverflowed) {
  std::string Lists = "object A: TX\n  P = " + std::string(100000, '(');
  EXPECT_NE(ErrorOf(Lists).find("Nesting too deep"), std::string::npos);
  std::string Objects;
  for (int I = 0; I < 10000; ++I) Objects += "object A: TX\n";
  EXPECT_NE(ErrorOf(Objects).find("Nesting too deep"), std::string::npos);
  std::string Items = "object A: TX\n  P = ";
  for (int I = 0; I < 10000; ++I) Items += "<item Q = ";
  EXPECT_NE(ErrorOf(Items).find("Nesting too deep"), std::string::npos);
}
