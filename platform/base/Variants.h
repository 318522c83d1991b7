#pragma once
// Variant: a value that carries its type. Numbers convert to and from text with the global locale
// settings (FormatSettings()).
//
// Comparison rules (operators and VarCompareValue):
// - numbers of any numeric type, Booleans (True = -1) and dates compare by value;
// - strings compare by text, case-sensitively, in code-point order;
// - a string and a number compare as numbers: the string is converted, and a string that is no number
//   cannot be compared;
// - Null equals only Null and is less than every other value; Empty equals Empty and otherwise counts
//   as 0 against numbers and as '' against strings;
// - arrays of the same size compare element by element, in order; arrays of different sizes, or an array
//   and a single value, cannot be compared.
// The operators raise EVariantError for values that cannot be compared; VarCompareValue reports them as
// vrNotEqual instead.

#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/DateTime.h"
#include "platform/base/Exceptions.h"
#include "platform/base/SysUtils.h"

using TVarType = uint16_t;

constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varSingle = 0x0004;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varVariant = 0x000C;
constexpr TVarType varUnknown = 0x000D;
constexpr TVarType varByte = 0x0011;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varString = 0x0100;
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varArray = 0x2000;

enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

class Variant {
 public:
  Variant() = default;  // Unassigned
  Variant(bool Value) : FType(varBoolean), FValue(int64_t{Value}) {}
  Variant(char Value) : FType(varString), FValue(std::string(1, Value)) {}
  Variant(uint8_t Value) : FType(varByte), FValue(int64_t{Value}) {}
  Variant(int16_t Value) : FType(varSmallint), FValue(int64_t{Value}) {}
  Variant(int Value) : FType(varInteger), FValue(int64_t{Value}) {}
  Variant(unsigned Value) : FType(varInt64), FValue(int64_t{Value}) {}
  Variant(long Value) : FType(varInt64), FValue(int64_t{Value}) {}
  Variant(long long Value) : FType(varInt64), FValue(int64_t{Value}) {}
  // Raise EVariantError when the value exceeds the 64-bit signed range.
  Variant(unsigned long Value);
  Variant(unsigned long long Value);
  Variant(float Value) : FType(varSingle), FValue(double{Value}) {}
  Variant(double Value) : FType(varDouble), FValue(Value) {}
  Variant(Currency Value) : FType(varCurrency), FValue(Value) {}
  Variant(const char* Value) : FType(varString), FValue(std::string(Value ? Value : "")) {}
  Variant(std::string Value) : FType(varString), FValue(std::move(Value)) {}
  Variant(std::string_view Value) : FType(varString), FValue(std::string(Value)) {}
  template <class T>
  Variant(T*) = delete;  // no pointer silently becomes a Boolean

  static Variant FromDateTime(TDateTime Value);
  static Variant MakeNull();
  // An array of Count elements from LowBound, each Empty.
  static Variant MakeArray(int LowBound, int HighBound);

  TVarType VarType() const { return FType; }
  bool IsNull() const { return FType == varNull; }
  bool IsEmpty() const { return FType == varEmpty; }
  bool IsArray() const { return (FType & varArray) != 0; }

  // Conversions; raise EVariantError when the value has no such form (Null, arrays, text that is no
  // number) or does not fit. Empty gives 0, False or ''.
  int AsInteger() const;
  int64_t AsInt64() const;
  double AsDouble() const;
  Currency AsCurrency() const;
  TDateTime AsDateTime() const;
  bool AsBoolean() const;
  std::string AsString() const;
  // The text of a string variant in place, for readers that must not copy it; nullptr for any other type.
  const std::string* StringPointer() const noexcept;

  // Elements of an array, by index between its bounds; raise EVariantError outside them or for a
  // value that is no array.
  const Variant& operator[](int Index) const;
  Variant& operator[](int Index);
  int LowBound() const;
  int HighBound() const;

  friend bool operator==(const Variant& A, const Variant& B);
  friend bool operator<(const Variant& A, const Variant& B);
  friend bool operator<=(const Variant& A, const Variant& B);
  friend bool operator>(const Variant& A, const Variant& B);
  friend bool operator>=(const Variant& A, const Variant& B);
  // Numbers add (the result's type is wide enough for the operands), strings concatenate, a string and
  // a number add as numbers, Null absorbs. Raises EVariantError otherwise.
  friend Variant operator+(const Variant& A, const Variant& B);

 private:
  struct TArray {
    int LowBound = 0;
    std::vector<Variant> Items;
  };
  using TValue = std::variant<std::monostate, int64_t, double, Currency, std::string, std::shared_ptr<TArray>>;

  // The value is made in place: a temporary TValue moved in leaves GCC (optimising, with the sanitizers)
  // unsure which alternative the move reads, and it warns of uninitialised reads.
  template <class T>
  Variant(TVarType Type, T&& Value) : FType(Type), FValue(std::forward<T>(Value)) {}
  const TArray& Array() const;
  TArray& MutableArray();  // unshares the elements before they change
  friend struct VariantAccess;
  friend void VarClear(Variant& V) noexcept;

  TVarType FType = varEmpty;
  TValue FValue;
};

Variant Null();
Variant Unassigned();
Variant VarFromDateTime(TDateTime Value);
Variant VarArrayOf(std::initializer_list<Variant> Values);
Variant VarArrayOf(const std::vector<Variant>& Values);
// An array with the given bounds whose elements hold VarType's empty value (varVariant: Empty).
Variant VarArrayCreate(int LowBound, int HighBound, TVarType VarType);
int VarArrayLowBound(const Variant& V, int Dim = 1);
int VarArrayHighBound(const Variant& V, int Dim = 1);
int VarArrayDimCount(const Variant& V);

TVarType VarType(const Variant& V);
bool VarIsNull(const Variant& V);
bool VarIsEmpty(const Variant& V);
bool VarIsClear(const Variant& V);
bool VarIsArray(const Variant& V);
// Makes V Empty in place.
void VarClear(Variant& V) noexcept;
std::string VarTypeAsText(TVarType VarType);

std::string VarToStr(const Variant& V);  // Null and Empty give ""
std::string VarToStrDef(const Variant& V, const std::string& Default);  // Default for Null and Empty
Variant VarAsType(const Variant& V, TVarType VarType);
TVariantRelationship VarCompareValue(const Variant& A, const Variant& B);
// Comparisons that answer False where the values cannot be compared instead of raising. Two integers of
// any width compare as 64-bit integers directly: keys are compared this way in bulk.
bool VarEqualSafe(const Variant& A, const Variant& B);
bool VarGreaterEqualSafe(const Variant& A, const Variant& B);
bool VarGreaterSafe(const Variant& A, const Variant& B);

// Prints type and value (test diagnostics).
std::ostream& operator<<(std::ostream& Out, const Variant& V);
