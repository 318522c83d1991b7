#pragma once
// The text form of form definitions as a syntax tree, with its parser and its writer:
//
//   object MainForm: TMainForm
//     Caption = 'Main' + ' form'
//     Font.Name = 'Arial'
//     Options = [aoOne, aoTwo]
//     Items.Strings = (
//       'first'
//       'second')
//     Data = {0A0B0C}
//     Columns = <
//       item
//         Width = 10
//       end>
//     object Button1: TButton
//       OnClick = Button1Click
//     end
//   end
//
// The parser checks the syntax only; what names and values mean is the reader's business (Filer.h).
// It accepts any input without crashing: nesting is limited, the size of the tree stays proportional to
// the text, and every error is an EReadError naming the line and column.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TFormPosition {
  int Line = 0;
  int Column = 0;
};

enum class TFormValueKind : uint8_t {
  Integer,     // 12, -3, $FF
  Float,       // 1.5, -2.5E3
  String,      // 'text'#13#10'more' (UTF-8)
  Ident,       // clWindow, True, Form2.Button1
  Set,         // [a, b]: Items are identifiers
  List,        // (v1 v2 ...): Items are any values
  Binary,      // {0A0B}: the bytes are in Text
  Collection,  // < item ... end >: Items are collection items
  Item,        // one collection item: its Properties
};

struct TFormProperty;

struct TFormValue {
  TFormValueKind Kind = TFormValueKind::Integer;
  TFormPosition Pos;
  int64_t Int = 0;
  double Float = 0;
  std::string Text;  // String, Ident, Binary
  std::vector<TFormValue> Items;
  std::vector<TFormProperty> Properties;  // Item

  static TFormValue MakeInteger(int64_t Value);
  static TFormValue MakeFloat(double Value);
  static TFormValue MakeString(std::string Value);
  static TFormValue MakeIdent(std::string Value);
  static TFormValue MakeBinary(std::string Bytes);
  static TFormValue MakeOf(TFormValueKind Kind);  // an empty Set, List, Collection or Item
};

struct TFormProperty {
  std::string Name;  // may be dotted: Font.Name
  TFormPosition Pos;
  TFormValue Value;
};

struct TFormObject {
  std::string Name;  // empty for an unnamed object: `object TClass`
  std::string ClassName;
  TFormPosition Pos;
  std::vector<TFormProperty> Properties;
  std::vector<TFormObject> Children;
};

// Limits that keep damaged or hostile input from exhausting the stack or memory.
inline constexpr int MaxFormTextDepth = 64;          // nested objects, lists and collections
inline constexpr size_t MaxFormTextSize = 64u << 20;  // bytes of text
inline constexpr size_t MaxFormTextNodes = 1u << 20;  // objects, properties and values in one tree

// Parses one `object ... end` block (a UTF-8 byte order mark and surrounding white space allowed).
// Raises EReadError "Line L, column C: ..." on any error.
TFormObject ParseFormText(std::string_view Text);

// Writes the tree back as text, indented by two spaces a level, each line ending with LF.
// Raises EWriteError for a value the text cannot hold (a float that is not finite).
std::string WriteFormText(const TFormObject& Root);

// The raising helper used by the parser and the reader: "Line L, column C: Message".
[[noreturn]] void RaiseFormError(TFormPosition Pos, const std::string& Message);
