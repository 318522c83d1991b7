// Filter expressions: a small parser and an evaluator over the fields of the record being filtered.

#include "platform/db/Filter.h"

#include <cctype>
#include <cmath>
#include <vector>

#include "platform/base/DateTime.h"
#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/db/DataSet.h"

namespace zv::detail {

namespace {

enum class TTokenKind { End, Name, Text, Number, Symbol };

struct TToken {
  TTokenKind Kind = TTokenKind::End;
  std::string Text;
  size_t Offset = 0;
  bool Bracketed = false;  // [name]: always a field, never a keyword
};

enum class TCompare { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };

bool IsTextType(TFieldType T) { return T == ftString || T == ftMemo || T == ftFmtMemo; }

std::vector<TToken> Tokenize(const std::string& S) {
  std::vector<TToken> Tokens;
  size_t I = 0;
  auto Fail = [&](const std::string& Message) { DatabaseError(Format("Filter: %s at position %d", {Message, int(I + 1)})); };
  while (I < S.size()) {
    unsigned char C = static_cast<unsigned char>(S[I]);
    if (C <= ' ') {
      ++I;
      continue;
    }
    TToken T;
    T.Offset = I;
    if (C == '\'' || C == '"') {
      T.Kind = TTokenKind::Text;
      char Quote = char(C);
      ++I;
      for (;;) {
        if (I >= S.size()) Fail("unterminated string");
        if (S[I] == Quote) {
          if (I + 1 < S.size() && S[I + 1] == Quote) {
            T.Text += Quote;
            I += 2;
            continue;
          }
          ++I;
          break;
        }
        T.Text += S[I++];
      }
    } else if (C == '[') {
      T.Kind = TTokenKind::Name;
      T.Bracketed = true;
      size_t Close = S.find(']', I);
      if (Close == std::string::npos) Fail("missing ']'");
      T.Text = S.substr(I + 1, Close - I - 1);
      I = Close + 1;
    } else if ((C >= '0' && C <= '9') || (C == '.' && I + 1 < S.size() && std::isdigit(static_cast<unsigned char>(S[I + 1])))) {
      T.Kind = TTokenKind::Number;
      while (I < S.size() && (std::isdigit(static_cast<unsigned char>(S[I])) || S[I] == '.')) T.Text += S[I++];
      if (I < S.size() && (S[I] == 'e' || S[I] == 'E')) {
        T.Text += S[I++];
        if (I < S.size() && (S[I] == '+' || S[I] == '-')) T.Text += S[I++];
        while (I < S.size() && std::isdigit(static_cast<unsigned char>(S[I]))) T.Text += S[I++];
      }
    } else if (std::isalpha(C) || C == '_' || C >= 0x80) {
      T.Kind = TTokenKind::Name;
      while (I < S.size()) {
        unsigned char D = static_cast<unsigned char>(S[I]);
        if (!(std::isalnum(D) || D == '_' || D >= 0x80)) break;
        T.Text += S[I++];
      }
    } else {
      T.Kind = TTokenKind::Symbol;
      std::string Two = S.substr(I, 2);
      if (Two == "<>" || Two == "<=" || Two == ">=") {
        T.Text = Two;
        I += 2;
      } else if (C == '=' || C == '<' || C == '>' || C == '(' || C == ')' || C == '-') {
        T.Text = std::string(1, char(C));
        ++I;
      } else {
        Fail(Format("unexpected character '%s'", {std::string(1, char(C))}));
      }
    }
    Tokens.push_back(std::move(T));
  }
  TToken End;
  End.Offset = S.size();
  Tokens.push_back(End);
  return Tokens;
}

}  // namespace

struct TFilterExpression::TNode {
  enum TKind { Or, And, Not, Compare } Kind = Compare;
  std::unique_ptr<TNode> Left, Right;
  // Compare: a field, and either another field or a constant (Null for "null").
  TField* Field = nullptr;
  TField* OtherField = nullptr;
  Variant Constant;
  bool Partial = false;  // 'text*' with = or <>
  TCompare Op = TCompare::Equal;

  bool Evaluate() const {
    switch (Kind) {
      case Or: return Left->Evaluate() || Right->Evaluate();
      case And: return Left->Evaluate() && Right->Evaluate();
      case Not: return !Left->Evaluate();
      case Compare: return EvaluateCompare();
    }
    return false;
  }

  static bool Holds(TCompare Op, int Order) {
    switch (Op) {
      case TCompare::Equal: return Order == 0;
      case TCompare::NotEqual: return Order != 0;
      case TCompare::Less: return Order < 0;
      case TCompare::Greater: return Order > 0;
      case TCompare::LessEqual: return Order <= 0;
      case TCompare::GreaterEqual: return Order >= 0;
    }
    return false;
  }

  bool EvaluateCompare() const {
    Variant Value = Field->Value();
    Variant Other = OtherField ? OtherField->Value() : Constant;
    if (!OtherField && Constant.IsNull()) {
      // "field = null" and "field <> null" ask for Null; other comparisons with it hold for nothing.
      if (Op == TCompare::Equal) return Value.IsNull();
      if (Op == TCompare::NotEqual) return !Value.IsNull();
      return false;
    }
    if (Value.IsNull() || Other.IsNull()) return false;
    if (IsTextType(Field->DataType())) {
      std::string Text = Value.AsString();
      std::string OtherText = VarToStr(Other);
      if (Partial) {
        bool Starts = Text.compare(0, OtherText.size(), OtherText) == 0;
        return Op == TCompare::Equal ? Starts : !Starts;
      }
      return Holds(Op, AnsiCompareStr(Text, OtherText));
    }
    TVariantRelationship R = VarCompareValue(Value, Other);
    if (R == vrNotEqual) return Op == TCompare::NotEqual;
    return Holds(Op, R == vrEqual ? 0 : R == vrLessThan ? -1 : 1);
  }
};

namespace {

class TParser {
 public:
  TParser(const std::string& Text, TDataSet* DataSet) : FTokens(Tokenize(Text)), FDataSet(DataSet) {}

  std::unique_ptr<TFilterExpression::TNode> Parse() {
    auto Node = ParseOr();
    if (Peek().Kind != TTokenKind::End) Fail("unexpected '" + Peek().Text + "'");
    return Node;
  }

 private:
  using TNode = TFilterExpression::TNode;

  const TToken& Peek() const { return FTokens[FPos]; }
  const TToken& Take() { return FTokens[FPos < FTokens.size() - 1 ? FPos++ : FPos]; }
  bool IsKeyword(const char* Word) const {
    return Peek().Kind == TTokenKind::Name && !Peek().Bracketed && SameText(Peek().Text, Word);
  }
  bool IsSymbol(const char* S) const { return Peek().Kind == TTokenKind::Symbol && Peek().Text == S; }
  [[noreturn]] void Fail(const std::string& Message) const {
    DatabaseError(Format("Filter: %s at position %d", {Message, int(Peek().Offset + 1)}));
  }

  std::unique_ptr<TNode> Join(TNode::TKind Kind, std::unique_ptr<TNode> Left, std::unique_ptr<TNode> Right) {
    auto N = std::make_unique<TNode>();
    N->Kind = Kind;
    N->Left = std::move(Left);
    N->Right = std::move(Right);
    return N;
  }

  std::unique_ptr<TNode> ParseOr() {
    auto Left = ParseAnd();
    while (IsKeyword("or")) {
      Take();
      Left = Join(TNode::Or, std::move(Left), ParseAnd());
    }
    return Left;
  }

  std::unique_ptr<TNode> ParseAnd() {
    auto Left = ParseFactor();
    while (IsKeyword("and")) {
      Take();
      Left = Join(TNode::And, std::move(Left), ParseFactor());
    }
    return Left;
  }

  std::unique_ptr<TNode> ParseFactor() {
    if (IsKeyword("not")) {
      Take();
      return Join(TNode::Not, ParseFactor(), nullptr);
    }
    if (IsSymbol("(")) {
      Take();
      auto Inner = ParseOr();
      if (!IsSymbol(")")) Fail("')' expected");
      Take();
      return Inner;
    }
    return ParseComparison();
  }

  struct TOperand {
    TField* Field = nullptr;
    Variant Constant;
    bool IsText = false;
  };

  TOperand ParseOperand() {
    TOperand Result;
    const TToken& T = Peek();
    if (T.Kind == TTokenKind::Text) {
      Result.Constant = Variant(Take().Text);
      Result.IsText = true;
    } else if (T.Kind == TTokenKind::Number || IsSymbol("-")) {
      bool Negative = IsSymbol("-");
      if (Negative) Take();
      if (Peek().Kind != TTokenKind::Number) Fail("number expected");
      double D;
      const TFormatSettings Dot = [] {
        TFormatSettings S = TFormatSettings::Defaults();
        S.DecimalSeparator = '.';
        return S;
      }();
      if (!TryStrToFloat(Peek().Text, D, Dot)) Fail("'" + Peek().Text + "' is no number");
      Take();
      if (Negative) D = -D;
      if (D == std::trunc(D) && std::fabs(D) < 2147483648.0)
        Result.Constant = Variant(int(D));
      else
        Result.Constant = Variant(D);
    } else if (T.Kind == TTokenKind::Name) {
      std::string Name = T.Text;
      if (!T.Bracketed && SameText(Name, "null")) {
        Take();
        Result.Constant = Null();
      } else if (!T.Bracketed && (SameText(Name, "true") || SameText(Name, "false"))) {
        Take();
        Result.Constant = Variant(SameText(Name, "true"));
      } else {
        TField* F = FDataSet->FindField(Name);
        if (!F) Fail(Format("field '%s' not found", {Name}));
        Take();
        Result.Field = F;
      }
    } else {
      Fail(T.Kind == TTokenKind::End ? std::string("operand expected") : "unexpected '" + T.Text + "'");
    }
    return Result;
  }

  TCompare ParseOperator() {
    static const struct {
      const char* Text;
      TCompare Op;
    } Ops[] = {{"=", TCompare::Equal},     {"<>", TCompare::NotEqual},   {"<", TCompare::Less},
               {">", TCompare::Greater},   {"<=", TCompare::LessEqual}, {">=", TCompare::GreaterEqual}};
    for (const auto& O : Ops)
      if (IsSymbol(O.Text)) {
        Take();
        return O.Op;
      }
    Fail("comparison operator expected");
  }

  static TCompare Mirror(TCompare Op) {
    switch (Op) {
      case TCompare::Less: return TCompare::Greater;
      case TCompare::Greater: return TCompare::Less;
      case TCompare::LessEqual: return TCompare::GreaterEqual;
      case TCompare::GreaterEqual: return TCompare::LessEqual;
      default: return Op;
    }
  }

  // A constant takes the type of the field it is compared with, once, when the filter is parsed.
  Variant ConvertFor(TField* Field, const TOperand& Operand) {
    const Variant& C = Operand.Constant;
    if (C.IsNull() || IsTextType(Field->DataType())) return C;
    if (!Operand.IsText) return C;
    const std::string& S = C.AsString();
    try {
      switch (Field->DataType()) {
        case ftDate: return VarFromDateTime(StrToDate(S));
        case ftTime: return VarFromDateTime(StrToTime(S));
        case ftDateTime: return VarFromDateTime(StrToDateTime(S));
        case ftBoolean:
          if (AnsiSameText(S, "true")) return Variant(true);
          if (AnsiSameText(S, "false")) return Variant(false);
          break;
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftAutoInc:
        case ftFloat:
        case ftCurrency:
        case ftBCD: return Variant(StrToFloat(S));
        default: return C;
      }
    } catch (EConvertError&) {
    }
    DatabaseError(Format("Filter: '%s' cannot be compared with field '%s'", {S, Field->FieldName()}));
  }

  std::unique_ptr<TNode> ParseComparison() {
    size_t Start = FPos;
    TOperand Left = ParseOperand();
    TCompare Op = ParseOperator();
    TOperand Right = ParseOperand();
    auto N = std::make_unique<TNode>();
    N->Kind = TNode::Compare;
    if (!Left.Field) {
      if (!Right.Field) {
        FPos = Start;
        Fail("a comparison needs a field");
      }
      std::swap(Left, Right);
      Op = Mirror(Op);
    }
    N->Field = Left.Field;
    N->OtherField = Right.Field;
    N->Op = Op;
    if (!Right.Field) {
      TOperand Constant = Right;
      if (Constant.IsText && IsTextType(Left.Field->DataType()) &&
          (Op == TCompare::Equal || Op == TCompare::NotEqual)) {
        std::string S = Constant.Constant.AsString();
        if (!S.empty() && S.back() == '*') {
          N->Partial = true;
          Constant.Constant = Variant(S.substr(0, S.size() - 1));
        }
      }
      N->Constant = ConvertFor(Left.Field, Constant);
    }
    return N;
  }

  std::vector<TToken> FTokens;
  size_t FPos = 0;
  TDataSet* FDataSet;
};

}  // namespace

TFilterExpression::TFilterExpression(const std::string& Text, TDataSet* DataSet) : FRoot(TParser(Text, DataSet).Parse()) {}

TFilterExpression::~TFilterExpression() = default;

bool TFilterExpression::Evaluate() const { return FRoot->Evaluate(); }

}  // namespace zv::detail
