#include <charconv>
#include <cmath>

#include "platform/base/Exceptions.h"
#include "platform/base/FormText.h"
#include "platform/base/SysUtils.h"
#include "platform/base/SysUtilsUtf8.h"

void RaiseFormError(TFormPosition Pos, const std::string& Message) {
  throw EReadError("Line " + std::to_string(Pos.Line) + ", column " + std::to_string(Pos.Column) + ": " +
                   Message);
}

TFormValue TFormValue::MakeInteger(int64_t Value) {
  TFormValue V;
  V.Kind = TFormValueKind::Integer;
  V.Int = Value;
  return V;
}

TFormValue TFormValue::MakeFloat(double Value) {
  TFormValue V;
  V.Kind = TFormValueKind::Float;
  V.Float = Value;
  return V;
}

TFormValue TFormValue::MakeString(std::string Value) {
  TFormValue V;
  V.Kind = TFormValueKind::String;
  V.Text = std::move(Value);
  return V;
}

TFormValue TFormValue::MakeIdent(std::string Value) {
  TFormValue V;
  V.Kind = TFormValueKind::Ident;
  V.Text = std::move(Value);
  return V;
}

TFormValue TFormValue::MakeBinary(std::string Bytes) {
  TFormValue V;
  V.Kind = TFormValueKind::Binary;
  V.Text = std::move(Bytes);
  return V;
}

TFormValue TFormValue::MakeOf(TFormValueKind Kind) {
  TFormValue V;
  V.Kind = Kind;
  return V;
}

namespace {

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  return -1;
}

bool SameKeyword(std::string_view A, std::string_view Keyword) {
  if (A.size() != Keyword.size()) return false;
  for (size_t I = 0; I < A.size(); ++I) {
    char C = A[I];
    if (C >= 'A' && C <= 'Z') C = char(C + 32);
    if (C != Keyword[I]) return false;
  }
  return true;
}


enum class TToken { End, Ident, Integer, Float, String, Symbol };

class TLexer {
 public:
  explicit TLexer(std::string_view Text) : S(Text) {
    if (S.substr(0, 3) == "\xEF\xBB\xBF") P = 3;
    Next();
  }

  TToken Kind = TToken::End;
  TFormPosition Pos;  // of the current token
  std::string Text;   // identifier or string contents
  int64_t Int = 0;
  double Float = 0;
  char Symbol = 0;

  void Next() {
    SkipWhiteSpace();
    Pos = Here();
    Text.clear();
    if (P >= S.size()) {
      Kind = TToken::End;
      return;
    }
    char C = S[P];
    if (IsIdentStart(C)) {
      ReadIdent();
    } else if (IsDigit(C) || C == '$' || C == '-') {
      ReadNumber();
    } else if (C == '\'' || C == '#') {
      ReadString();
    } else if (std::string_view("=:[](){}<>,+").find(C) != std::string_view::npos) {
      Kind = TToken::Symbol;
      Symbol = C;
      Advance();
    } else {
      Fail("Invalid character");
    }
  }

  bool IsSymbol(char C) const { return Kind == TToken::Symbol && Symbol == C; }
  bool IsKeyword(std::string_view Keyword) const { return Kind == TToken::Ident && SameKeyword(Text, Keyword); }

  // Reads the hex digits of binary data after the opening brace up to the closing one, then moves on.
  std::string ReadBinary() {
    std::string Bytes;
    int High = -1;
    for (;;) {
      SkipWhiteSpace();
      if (P >= S.size()) Fail("Unterminated binary data");
      char C = S[P];
      if (C == '}') break;
      int D = HexDigit(C);
      if (D < 0) FailHere("Invalid binary data");
      Advance();
      if (High < 0) {
        High = D;
      } else {
        Bytes += char(High * 16 + D);
        High = -1;
      }
    }
    if (High >= 0) FailHere("Odd number of digits in binary data");
    Advance();  // the closing brace
    Next();
    return Bytes;
  }

  [[noreturn]] void Fail(const std::string& Message) const { RaiseFormError(Pos, Message); }
  [[noreturn]] void FailHere(const std::string& Message) const { RaiseFormError(Here(), Message); }

 private:
  std::string_view S;
  size_t P = 0;
  int Line = 1;
  int Column = 1;

  TFormPosition Here() const { return {Line, Column}; }

  // Moves over one byte; columns count characters, so continuation bytes of UTF-8 do not count.
  void Advance() {
    char C = S[P++];
    if (C == '\n') {
      ++Line;
      Column = 1;
    } else if (C == '\r') {
      if (P < S.size() && S[P] == '\n') ++P;
      ++Line;
      Column = 1;
    } else if ((static_cast<unsigned char>(C) & 0xC0) != 0x80) {
      ++Column;
    }
  }

  void SkipWhiteSpace() {
    while (P < S.size() && (S[P] == ' ' || S[P] == '\t' || S[P] == '\r' || S[P] == '\n')) Advance();
  }

  void ReadIdent() {
    Kind = TToken::Ident;
    size_t Start = P;
    for (;;) {
      while (P < S.size() && IsIdentChar(S[P])) Advance();
      if (P + 1 < S.size() && S[P] == '.' && IsIdentStart(S[P + 1])) {
        Advance();
        continue;
      }
      break;
    }
    Text.assign(S.substr(Start, P - Start));
  }

  void ReadNumber() {
    bool Negative = false;
    if (S[P] == '-') {
      Negative = true;
      Advance();
      if (P >= S.size() || !(IsDigit(S[P]) || S[P] == '$')) Fail("Invalid number");
    }
    if (S[P] == '$') {
      Advance();
      uint64_t Value = 0;
      int Digits = 0;
      while (P < S.size() && HexDigit(S[P]) >= 0) {
        if (++Digits > 16) Fail("Integer out of range");
        Value = Value * 16 + uint64_t(HexDigit(S[P]));
        Advance();
      }
      if (Digits == 0) Fail("Invalid number");
      if (P < S.size() && IsIdentChar(S[P])) Fail("Invalid number");
      Kind = TToken::Integer;
      Int = static_cast<int64_t>(Negative ? uint64_t(0) - Value : Value);
      return;
    }
    size_t Start = P - (Negative ? 1 : 0);
    bool IsFloat = false;
    while (P < S.size() && IsDigit(S[P])) Advance();
    if (P + 1 < S.size() && S[P] == '.' && IsDigit(S[P + 1])) {
      IsFloat = true;
      Advance();
      while (P < S.size() && IsDigit(S[P])) Advance();
    }
    if (P < S.size() && (S[P] == 'E' || S[P] == 'e')) {
      IsFloat = true;
      Advance();
      if (P < S.size() && (S[P] == '+' || S[P] == '-')) Advance();
      if (P >= S.size() || !IsDigit(S[P])) Fail("Invalid number");
      while (P < S.size() && IsDigit(S[P])) Advance();
    }
    if (P < S.size() && IsIdentChar(S[P])) Fail("Invalid number");
    const char* First = S.data() + Start;
    const char* Last = S.data() + P;
    if (IsFloat) {
      Kind = TToken::Float;
      auto [End, Error] = std::from_chars(First, Last, Float);
      if (Error != std::errc() || End != Last || !std::isfinite(Float)) Fail("Floating point number out of range");
    } else {
      Kind = TToken::Integer;
      auto [End, Error] = std::from_chars(First, Last, Int);
      if (Error != std::errc() || End != Last) Fail("Integer out of range");
    }
  }

  // Quoted parts and #nn character codes written next to each other make one string.
  void ReadString() {
    Kind = TToken::String;
    while (P < S.size()) {
      if (S[P] == '\'') {
        Advance();
        for (;;) {
          if (P >= S.size() || S[P] == '\n' || S[P] == '\r') FailHere("Unterminated string");
          if (S[P] == '\'') {
            Advance();
            if (P < S.size() && S[P] == '\'') {
              Text += '\'';
              Advance();
              continue;
            }
            break;
          }
          Text += S[P];
          Advance();
        }
      } else if (S[P] == '#') {
        TFormPosition CodePos = Here();
        Advance();
        uint32_t Code = 0;
        int Digits = 0;
        bool Hex = P < S.size() && S[P] == '$';
        if (Hex) Advance();
        while (P < S.size() && (Hex ? HexDigit(S[P]) >= 0 : IsDigit(S[P]))) {
          Code = Code * (Hex ? 16 : 10) + uint32_t(Hex ? HexDigit(S[P]) : S[P] - '0');
          if (Code > 0x10FFFF) RaiseFormError(CodePos, "Invalid character code");
          ++Digits;
          Advance();
        }
        if (Digits == 0 || (Code >= 0xD800 && Code <= 0xDFFF)) RaiseFormError(CodePos, "Invalid character code");
        zv::detail::AppendUtf8(Text, Code);
      } else {
        break;
      }
    }
  }
};

class TParser {
 public:
  explicit TParser(std::string_view Text) : L(Text) {}

  TFormObject ParseRoot() {
    TFormObject Root = ParseObject(0);
    if (L.Kind != TToken::End) L.Fail("Expected end of text");
    return Root;
  }

 private:
  TLexer L;
  size_t Nodes = 0;

  void Count() {
    if (++Nodes > MaxFormTextNodes) L.Fail("Form definition too large");
  }

  void Enter(int Depth) {
    if (Depth > MaxFormTextDepth) L.Fail("Nesting too deep");
    Count();
  }

  std::string ExpectIdent(const char* What) {
    if (L.Kind != TToken::Ident) L.Fail(std::string("Expected ") + What);
    std::string Text = std::move(L.Text);
    L.Next();
    return Text;
  }

  void ExpectSymbol(char C) {
    if (!L.IsSymbol(C)) L.Fail(std::string("Expected '") + C + "'");
    L.Next();
  }

  static bool IsPlainIdent(const std::string& Text) { return Text.find('.') == std::string::npos; }

  TFormObject ParseObject(int Depth) {
    Enter(Depth);
    TFormObject Obj;
    Obj.Pos = L.Pos;
    if (!L.IsKeyword("object")) L.Fail("Expected 'object'");
    L.Next();
    TFormPosition NamePos = L.Pos;
    std::string First = ExpectIdent("a component name");
    if (!IsPlainIdent(First)) RaiseFormError(NamePos, "Invalid component name");
    if (L.IsSymbol(':')) {
      L.Next();
      Obj.Name = std::move(First);
      TFormPosition ClassPos = L.Pos;
      Obj.ClassName = ExpectIdent("a class name");
      if (!IsPlainIdent(Obj.ClassName)) RaiseFormError(ClassPos, "Invalid class name");
    } else {
      Obj.ClassName = std::move(First);
    }
    for (;;) {
      if (L.IsKeyword("end")) {
        L.Next();
        return Obj;
      }
      if (L.IsKeyword("object")) {
        Obj.Children.push_back(ParseObject(Depth + 1));
      } else if (L.Kind == TToken::Ident) {
        Obj.Properties.push_back(ParseProperty(Depth));
      } else {
        L.Fail("Expected a property, 'object' or 'end'");
      }
    }
  }

  TFormProperty ParseProperty(int Depth) {
    Count();
    TFormProperty Prop;
    Prop.Pos = L.Pos;
    Prop.Name = std::move(L.Text);
    L.Next();
    ExpectSymbol('=');
    Prop.Value = ParseValue(Depth + 1);
    return Prop;
  }

  TFormValue ParseValue(int Depth) {
    Enter(Depth);
    TFormValue V;
    V.Pos = L.Pos;
    switch (L.Kind) {
      case TToken::Integer:
        V.Kind = TFormValueKind::Integer;
        V.Int = L.Int;
        L.Next();
        return V;
      case TToken::Float:
        V.Kind = TFormValueKind::Float;
        V.Float = L.Float;
        L.Next();
        return V;
      case TToken::Ident:
        V.Kind = TFormValueKind::Ident;
        V.Text = std::move(L.Text);
        L.Next();
        return V;
      case TToken::String:
        V.Kind = TFormValueKind::String;
        V.Text = std::move(L.Text);
        L.Next();
        while (L.IsSymbol('+')) {
          L.Next();
          if (L.Kind != TToken::String) L.Fail("Expected a string after '+'");
          if (V.Text.size() + L.Text.size() > MaxFormTextSize) L.Fail("String too long");
          V.Text += L.Text;
          L.Next();
        }
        return V;
      case TToken::Symbol:
        break;
      case TToken::End:
        L.Fail("Unexpected end of text");
    }
    switch (L.Symbol) {
      case '[':
        V.Kind = TFormValueKind::Set;
        L.Next();
        if (L.IsSymbol(']')) {
          L.Next();
          return V;
        }
        for (;;) {
          Count();
          TFormValue Element;
          Element.Kind = TFormValueKind::Ident;
          Element.Pos = L.Pos;
          Element.Text = ExpectIdent("a set element");
          V.Items.push_back(std::move(Element));
          if (L.IsSymbol(']')) break;
          ExpectSymbol(',');
        }
        L.Next();
        return V;
      case '(':
        V.Kind = TFormValueKind::List;
        L.Next();
        while (!L.IsSymbol(')')) V.Items.push_back(ParseValue(Depth + 1));
        L.Next();
        return V;
      case '{':
        V.Kind = TFormValueKind::Binary;
        V.Text = L.ReadBinary();
        return V;
      case '<':
        V.Kind = TFormValueKind::Collection;
        L.Next();
        while (!L.IsSymbol('>')) V.Items.push_back(ParseItem(Depth + 1));
        L.Next();
        return V;
      default:
        L.Fail("Invalid property value");
    }
  }

  TFormValue ParseItem(int Depth) {
    Enter(Depth);
    TFormValue Item;
    Item.Kind = TFormValueKind::Item;
    Item.Pos = L.Pos;
    if (!L.IsKeyword("item")) L.Fail("Expected 'item' or '>'");
    L.Next();
    while (!L.IsKeyword("end")) {
      if (L.Kind != TToken::Ident || L.IsKeyword("object")) L.Fail("Expected a property or 'end'");
      Item.Properties.push_back(ParseProperty(Depth));
    }
    L.Next();
    return Item;
  }
};

}  // namespace

TFormObject ParseFormText(std::string_view Text) {
  if (Text.size() > MaxFormTextSize) RaiseFormError({1, 1}, "Form definition too large");
  return TParser(Text).ParseRoot();
}
