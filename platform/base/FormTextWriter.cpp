#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/base/Exceptions.h"
#include "platform/base/FormText.h"

namespace {

// Long strings and binary data are split so that no line grows without bound.
constexpr size_t StringChunk = 64;
constexpr size_t BinaryLineBytes = 32;

class TTextWriter {
 public:
  std::string Out;

  void WriteObject(const TFormObject& Obj, int Indent) {
    Pad(Indent);
    Out += "object ";
    if (!Obj.Name.empty()) {
      Out += Obj.Name;
      Out += ": ";
    }
    Out += Obj.ClassName;
    Out += '\n';
    for (const TFormProperty& Prop : Obj.Properties) WriteProperty(Prop, Indent + 2);
    for (const TFormObject& Child : Obj.Children) WriteObject(Child, Indent + 2);
    Pad(Indent);
    Out += "end\n";
  }

 private:
  void Pad(int Indent) { Out.append(size_t(Indent), ' '); }

  void NewLine(int Indent) {
    Out += '\n';
    Pad(Indent);
  }

  void WriteProperty(const TFormProperty& Prop, int Indent) {
    Pad(Indent);
    Out += Prop.Name;
    Out += " = ";
    WriteValue(Prop.Value, Indent);
    Out += '\n';
  }

  // Writes a value starting on the current line; continuation lines are indented one level deeper.
  void WriteValue(const TFormValue& V, int Indent) {
    switch (V.Kind) {
      case TFormValueKind::Integer:
        Out += std::to_string(V.Int);
        break;
      case TFormValueKind::Float:
        WriteFloat(V.Float);
        break;
      case TFormValueKind::String:
        WriteString(V.Text, Indent + 2);
        break;
      case TFormValueKind::Ident:
        Out += V.Text;
        break;
      case TFormValueKind::Set:
        Out += '[';
        for (size_t I = 0; I < V.Items.size(); ++I) {
          if (I) Out += ", ";
          Out += V.Items[I].Text;
        }
        Out += ']';
        break;
      case TFormValueKind::List:
        Out += '(';
        for (const TFormValue& Item : V.Items) {
          NewLine(Indent + 2);
          WriteValue(Item, Indent + 2);
        }
        Out += ')';
        break;
      case TFormValueKind::Binary:
        WriteBinary(V.Text, Indent + 2);
        break;
      case TFormValueKind::Collection:
        Out += '<';
        for (const TFormValue& Item : V.Items) WriteItem(Item, Indent + 2);
        Out += '>';
        break;
      case TFormValueKind::Item:
        throw EWriteError("A collection item outside a collection");
    }
  }

  void WriteItem(const TFormValue& Item, int Indent) {
    if (Item.Kind != TFormValueKind::Item) throw EWriteError("A collection holds only items");
    NewLine(Indent);
    Out += "item\n";
    for (const TFormProperty& Prop : Item.Properties) WriteProperty(Prop, Indent + 2);
    Pad(Indent);
    Out += "end";
  }

  void WriteFloat(double Value) {
    if (!std::isfinite(Value)) throw EWriteError("Invalid floating point value");
    char Buffer[64];
    auto [End, Error] = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
    (void)Error;
    std::string Text(Buffer, End);
    bool HasMark = false;
    for (char& C : Text) {
      if (C == 'e') C = 'E';
      if (C == '.' || C == 'E') HasMark = true;
    }
    if (!HasMark) Text += ".0";  // read back as a float, not an integer
    Out += Text;
  }

  // Printable text goes inside quotes as it is (UTF-8 included); control characters become #nn.
  void WriteStringPart(std::string_view S) {
    bool Quoted = false;
    for (char C : S) {
      unsigned char U = static_cast<unsigned char>(C);
      if (U < 32 || U == 127) {
        if (Quoted) Out += '\'';
        Quoted = false;
        Out += '#';
        Out += std::to_string(U);
      } else {
        if (!Quoted) Out += '\'';
        Quoted = true;
        Out += C;
        if (C == '\'') Out += '\'';
      }
    }
    if (Quoted) Out += '\'';
  }

  void WriteString(const std::string& S, int Indent) {
    if (S.empty()) {
      Out += "''";
      return;
    }
    size_t Start = 0;
    while (Start < S.size()) {
      size_t End = std::min(S.size(), Start + StringChunk);
      // Never split a UTF-8 character between two lines.
      for (int Back = 0; Back < 3 && End < S.size() && End > Start + 1 &&
                         (static_cast<unsigned char>(S[End]) & 0xC0) == 0x80;
           ++Back)
        --End;
      if (Start > 0) {
        Out += " +";
        NewLine(Indent);
      }
      WriteStringPart(std::string_view(S).substr(Start, End - Start));
      Start = End;
    }
  }

  void WriteBinary(const std::string& Bytes, int Indent) {
    static const char Hex[] = "0123456789ABCDEF";
    Out += '{';
    for (size_t I = 0; I < Bytes.size(); ++I) {
      if (I % BinaryLineBytes == 0) NewLine(Indent);
      unsigned char U = static_cast<unsigned char>(Bytes[I]);
      Out += Hex[U >> 4];
      Out += Hex[U & 15];
    }
    Out += '}';
  }
};

}  // namespace

std::string WriteFormText(const TFormObject& Root) {
  TTextWriter W;
  W.WriteObject(Root, 0);
  return std::move(W.Out);
}
