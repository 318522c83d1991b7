#pragma once
// The values and field descriptions a Paradox table store hands out and takes in.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Field types, with the codes the file format gives them.
enum class TPxFieldType : uint8_t {
  Alpha = 0x01,
  Date = 0x02,
  Short = 0x03,
  Long = 0x04,
  Currency = 0x05,
  Number = 0x06,
  Logical = 0x09,
  Memo = 0x0C,
  Blob = 0x0D,
  FmtMemo = 0x0E,
  Ole = 0x0F,
  Graphic = 0x10,
  Time = 0x14,
  Timestamp = 0x15,
  AutoInc = 0x16,
  BCD = 0x17,
  Bytes = 0x18,
};

// A field of a table. Size means, by type: Alpha and Bytes, the width in bytes (1..255); the memo and
// blob types, how many leading bytes the record itself keeps (0..240; the record holds Size + 10);
// BCD, the digits after the decimal point (0..32); the other types have a fixed width and Size is
// that width (0 is accepted when creating a table).
struct TPxFieldDef {
  std::string Name;
  TPxFieldType Type = TPxFieldType::Alpha;
  int Size = 0;

  bool operator==(const TPxFieldDef&) const = default;
};

// The bytes a field of this type and Size takes in a record, or 0 when the type or size is invalid.
int PxFieldWidth(TPxFieldType Type, int Size) noexcept;
// Memo, Blob, FmtMemo, Ole and Graphic: values kept in the .MB file.
bool PxIsBlobType(TPxFieldType Type) noexcept;
// Whether Code is one of TPxFieldType's values.
bool PxIsFieldTypeCode(uint8_t Code) noexcept;
const char* PxFieldTypeName(TPxFieldType Type) noexcept;

// How each type is represented:
//   Alpha, Memo                     Text (UTF-8)
//   Bytes, Blob, FmtMemo, Ole, Graphic  Bytes (raw)
//   Short, Long, AutoInc            Integer
//   Number, Currency, BCD           Float
//   Logical                         Boolean
//   Date                            Date: days, 0001-01-01 being day 1 (day - 693594 = days since 1899-12-30)
//   Time                            Time: milliseconds since midnight
//   Timestamp                       Timestamp: milliseconds, Date days * 86400000 + Time
// An empty Text or Bytes value is stored as Null (the format cannot tell them apart).
enum class TPxValueKind : uint8_t { Null, Integer, Float, Boolean, Text, Bytes, Date, Time, Timestamp };

class TPxValue {
 public:
  TPxValue() = default;  // Null

  static TPxValue Integer(int64_t Value) { return TPxValue(TPxValueKind::Integer, Value, 0); }
  static TPxValue Float(double Value) { return TPxValue(TPxValueKind::Float, 0, Value); }
  static TPxValue Boolean(bool Value) { return TPxValue(TPxValueKind::Boolean, Value ? 1 : 0, 0); }
  static TPxValue Text(std::string Value) { return TPxValue(TPxValueKind::Text, std::move(Value)); }
  static TPxValue Bytes(std::string Value) { return TPxValue(TPxValueKind::Bytes, std::move(Value)); }
  static TPxValue Date(int32_t Days) { return TPxValue(TPxValueKind::Date, Days, 0); }
  static TPxValue Time(int32_t Milliseconds) { return TPxValue(TPxValueKind::Time, Milliseconds, 0); }
  static TPxValue Timestamp(double Milliseconds) { return TPxValue(TPxValueKind::Timestamp, 0, Milliseconds); }

  TPxValueKind Kind() const noexcept { return FKind; }
  bool IsNull() const noexcept { return FKind == TPxValueKind::Null; }

  // Integer, Boolean (0/1), Date and Time values; a Float is truncated.
  int64_t AsInteger() const noexcept { return FKind == TPxValueKind::Float || FKind == TPxValueKind::Timestamp ? int64_t(FFloat) : FInt; }
  // Float and Timestamp values; an integer kind converts.
  double AsFloat() const noexcept { return FKind == TPxValueKind::Float || FKind == TPxValueKind::Timestamp ? FFloat : double(FInt); }
  bool AsBoolean() const noexcept { return FInt != 0; }
  // Text and Bytes values.
  const std::string& AsText() const noexcept { return FText; }

  bool operator==(const TPxValue& Other) const noexcept {
    return FKind == Other.FKind && FInt == Other.FInt && FFloat == Other.FFloat && FText == Other.FText;
  }

 private:
  TPxValue(TPxValueKind Kind, int64_t Int, double Float) : FKind(Kind), FInt(Int), FFloat(Float) {}
  TPxValue(TPxValueKind Kind, std::string Text) : FKind(Text.empty() ? TPxValueKind::Null : Kind), FText(std::move(Text)) {}

  TPxValueKind FKind = TPxValueKind::Null;
  int64_t FInt = 0;
  double FFloat = 0;
  std::string FText;
};

using TPxRow = std::vector<TPxValue>;

// Names a row for the lifetime of a store: it survives other rows' inserts, updates and deletes and is
// never given to another row.
using TPxRowId = uint32_t;
