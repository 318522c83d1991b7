/*
 * Implements Variant as a type tag (FType) beside a std::variant payload: every integer kind and
 * Boolean share int64_t, Single, Double and Date share double, and an array is a shared TArray
 * that is copied on its first write. Conversions, comparison and addition all go through
 * VariantAccess::ToNumber, which reduces a scalar to a TNumber of kind Int, Money or Float, so
 * mixed types are widened before they meet. Compare reports vrNotEqual for values it cannot order.
 * The operators turn that into EVariantError, while the Safe helpers turn any exception into
 * false. Text parsing uses FormatSettings() and the date helpers, so results follow the global
 * locale.
 */
#include "platform/base/Variants.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <ostream>

#include "platform/base/Format.h"

namespace {

[[noreturn]] void RaiseCast(TVarType From, TVarType To) {
  throw EVariantError("Could not convert variant of type (" + VarTypeAsText(From) + ") into type (" +
                      VarTypeAsText(To) + ")");
}

[[noreturn]] void RaiseOverflow(TVarType From, TVarType To) {
  throw EVariantError("Overflow while converting variant of type (" + VarTypeAsText(From) + ") into type (" +
                      VarTypeAsText(To) + ")");
}

[[noreturn]] void RaiseInvalidOperation() { throw EVariantError("Invalid variant operation"); }

// Boolean counts as an integer because its payload is the int64_t 0 or 1; callers that need True
// as -1 convert it themselves.
bool IsIntegerType(TVarType T) {
  return T == varSmallint || T == varInteger || T == varByte || T == varInt64 || T == varBoolean;
}
bool IsFloatType(TVarType T) { return T == varSingle || T == varDouble || T == varDate; }

// A numeric value in the widest form it needs.
struct TNumber {
  // Kind says which of I, C or F holds the value; the other two keep their defaults.
  enum TKind { Int, Money, Float } Kind = Int;
  int64_t I = 0;
  Currency C;
  double F = 0;

  // Used whenever either side is Float, so both sides then meet as doubles.
  double AsDouble() const { return Kind == Int ? static_cast<double>(I) : Kind == Money ? C.ToDouble() : F; }
};

// Order matters. Integer parsing comes first, so "10" stays exact as Int. Float parsing with
// FormatSettings() then takes text such as "1.5". Only text that is neither is tried as the words
// True or False, which become -1 and 0 as Booleans do.
bool TextToNumber(std::string_view S, TNumber& N) {
  const TFormatSettings& Settings = FormatSettings();
  if (TryStrToInt64(S, N.I)) {
    N.Kind = TNumber::Int;
    return true;
  }
  if (TryStrToFloat(S, N.F, Settings)) {
    N.Kind = TNumber::Float;
    return true;
  }
  const std::string Trimmed = Trim(S);
  if (SameText(Trimmed, "True") || SameText(Trimmed, "False")) {
    N.Kind = TNumber::Int;
    N.I = SameText(Trimmed, "True") ? -1 : 0;
    return true;
  }
  return false;
}

}  // namespace

// Reads FType and FValue directly; the accessors use std::get, so each must only be called once
// FType shows which alternative holds the payload.
struct VariantAccess {
  static int64_t Int(const Variant& V) { return std::get<int64_t>(V.FValue); }
  static double Float(const Variant& V) { return std::get<double>(V.FValue); }
  static Currency Money(const Variant& V) { return std::get<Currency>(V.FValue); }
  static const std::string& Text(const Variant& V) { return std::get<std::string>(V.FValue); }
  static Variant Make(TVarType Type, int64_t Value) { return Variant(Type, Value); }

  // The value as a number; false for Null, arrays and text that is no number. Empty is 0.
  static bool ToNumber(const Variant& V, TNumber& N) {
    const TVarType T = V.FType;
    if (T == varEmpty) {
      N = TNumber();
      return true;
    }
    if (IsIntegerType(T)) {
      N.Kind = TNumber::Int;
      N.I = Int(V);
      // A stored True is 1; reading it as -1 makes True compare and add like -1, e.g. True +
      // Integer 1 gives Integer 0.
      if (T == varBoolean && N.I) N.I = -1;
      return true;
    }
    if (IsFloatType(T)) {
      N.Kind = TNumber::Float;
      N.F = Float(V);
      return true;
    }
    if (T == varCurrency) {
      N.Kind = TNumber::Money;
      N.C = Money(V);
      return true;
    }
    if (T == varString) return TextToNumber(Text(V), N);
    return false;
  }

  // Target only names the type in the error message; the result is still the widest TNumber.
  static TNumber NumberOrRaise(const Variant& V, TVarType Target) {
    TNumber N;
    if (!ToNumber(V, N)) RaiseCast(V.FType, Target);
    return N;
  }

  static TVariantRelationship CompareNumbers(const TNumber& A, const TNumber& B) {
    // If either side is Float, both become doubles; NaN orders against nothing and gives
    // vrNotEqual, which the operators turn into an error.
    if (A.Kind == TNumber::Float || B.Kind == TNumber::Float) {
      const double X = A.AsDouble(), Y = B.AsDouble();
      if (std::isnan(X) || std::isnan(Y)) return vrNotEqual;
      return X < Y ? vrLessThan : X > Y ? vrGreaterThan : vrEqual;
    }
    // Integers and money compare exactly as ten-thousandths.
    const auto Scaled = [](const TNumber& N) {
      return N.Kind == TNumber::Money ? static_cast<__int128>(N.C.Raw()) : static_cast<__int128>(N.I) * Currency::Scale;
    };
    const __int128 X = Scaled(A), Y = Scaled(B);
    return X < Y ? vrLessThan : X > Y ? vrGreaterThan : vrEqual;
  }

  static TVariantRelationship Compare(const Variant& A, const Variant& B) {
    // Arrays compare element by element and stop at the first element that is not equal, so one
    // incomparable element makes the whole pair vrNotEqual.
    if (A.IsArray() || B.IsArray()) {
      if (!A.IsArray() || !B.IsArray()) return vrNotEqual;
      const auto &X = A.Array().Items, &Y = B.Array().Items;
      if (X.size() != Y.size()) return vrNotEqual;
      for (std::size_t I = 0; I < X.size(); ++I)
        if (const TVariantRelationship R = Compare(X[I], Y[I]); R != vrEqual) return R;
      return vrEqual;
    }
    // Null is decided before text and numbers: Null equals Null, and Null on either side is the
    // lesser.
    if (A.IsNull() || B.IsNull()) return A.IsNull() == B.IsNull() ? vrEqual : A.IsNull() ? vrLessThan : vrGreaterThan;
    if (A.FType == varString && B.FType == varString) return FromSign(AnsiCompareStr(Text(A), Text(B)));
    // Empty against text reads as '', so Empty is less than 'a', while Empty against a number is 0
    // further down.
    if (A.IsEmpty() && B.FType == varString) return FromSign(AnsiCompareStr("", Text(B)));
    if (B.IsEmpty() && A.FType == varString) return FromSign(AnsiCompareStr(Text(A), ""));
    TNumber X, Y;
    // Each side is converted with its partner in view, so a string beside a Date is tried as date
    // text first; text that reads as neither a date nor a number makes the pair incomparable.
    if (!ToComparableNumber(A, B, X) || !ToComparableNumber(B, A, Y)) return vrNotEqual;
    return CompareNumbers(X, Y);
  }

  // A string compared with a date is read as a date first.
  static bool ToComparableNumber(const Variant& V, const Variant& Partner, TNumber& N) {
    if (V.FType == varString && Partner.FType == varDate) {
      TDateTime D;
      // Text that is no date still gets the plain numeric reading below.
      if (TextToDateTime(Text(V), D)) {
        N.Kind = TNumber::Float;
        N.F = D;
        return true;
      }
    }
    return ToNumber(V, N);
  }

  static bool TextToDateTime(std::string_view S, TDateTime& Value);
  static std::string DateTimeText(TDateTime Value);

  static TVariantRelationship FromSign(int C) { return C < 0 ? vrLessThan : C > 0 ? vrGreaterThan : vrEqual; }

  static Variant Add(const Variant& A, const Variant& B) {
    // Arrays cannot add; after that check, Null absorbs anything (Null + 5 is Null), and two
    // Empties stay Empty.
    if (A.IsArray() || B.IsArray()) RaiseInvalidOperation();
    if (A.IsNull() || B.IsNull()) return Null();
    if (A.IsEmpty() && B.IsEmpty()) return Variant();
    const bool TextA = A.FType == varString, TextB = B.FType == varString;
    // Text concatenates with Empty read as '', so 'a' + Empty is 'a'; a string beside a number
    // takes the numeric path and must parse, e.g. '2' + Integer 3 gives Integer 5.
    if ((TextA || A.IsEmpty()) && (TextB || B.IsEmpty()))
      return Variant((A.IsEmpty() ? std::string() : Text(A)) + (B.IsEmpty() ? std::string() : Text(B)));
    const TNumber X = NumberOrRaise(A, varDouble), Y = NumberOrRaise(B, varDouble);
    // Any Date operand makes the sum a Date, added as doubles.
    if (A.FType == varDate || B.FType == varDate) return VarFromDateTime(X.AsDouble() + Y.AsDouble());
    if (X.Kind == TNumber::Float || Y.Kind == TNumber::Float) {
      const double Sum = X.AsDouble() + Y.AsDouble();
      // Only Single plus Single stays Single; Single with Integer or Double widens to Double.
      if (A.FType == varSingle && B.FType == varSingle) return Variant(static_cast<float>(Sum));
      return Variant(Sum);
    }
    if (X.Kind == TNumber::Money || Y.Kind == TNumber::Money) {
      const auto AsMoney = [](const TNumber& N, TVarType From) {
        if (N.Kind == TNumber::Money) return N.C;
        int64_t Raw;
        // An integer is scaled into ten-thousandths, with an overflow check, before the money is
        // added.
        if (__builtin_mul_overflow(N.I, Currency::Scale, &Raw)) RaiseOverflow(From, varCurrency);
        return Currency::FromRaw(Raw);
      };
      const Currency CA = AsMoney(X, A.FType), CB = AsMoney(Y, B.FType);
      int64_t Raw;
      if (__builtin_add_overflow(CA.Raw(), CB.Raw(), &Raw)) RaiseOverflow(varCurrency, varCurrency);
      return Variant(Currency::FromRaw(Raw));
    }
    int64_t Sum;
    if (__builtin_add_overflow(X.I, Y.I, &Sum)) RaiseOverflow(varInt64, varInt64);
    // The sum stays Integer only when neither operand was Int64 and the sum fits, e.g. Integer
    // 2000000000 + Integer 2000000000 becomes Int64 4000000000, while Smallint + Byte gives
    // Integer.
    if (A.FType != varInt64 && B.FType != varInt64 && Sum >= INT_MIN && Sum <= INT_MAX)
      return Variant(static_cast<int>(Sum));
    return Make(varInt64, Sum);
  }
};

// ---- construction ----

Variant::Variant(unsigned long Value) : FType(varInt64), FValue(int64_t{0}) {
  // Values above INT64_MAX cannot be held in the int64_t payload, so they raise instead of
  // wrapping.
  if (Value > static_cast<unsigned long>(INT64_MAX)) RaiseOverflow(varInt64, varInt64);
  FValue = static_cast<int64_t>(Value);
}

Variant::Variant(unsigned long long Value) : FType(varInt64), FValue(int64_t{0}) {
  if (Value > static_cast<unsigned long long>(INT64_MAX)) RaiseOverflow(varInt64, varInt64);
  FValue = static_cast<int64_t>(Value);
}

Variant Variant::FromDateTime(TDateTime Value) { return Variant(varDate, Value); }
Variant Variant::MakeNull() { return Variant(varNull, std::monostate()); }

// A HighBound one below LowBound gives an empty array; the count is computed in 64 bits, so
// extreme bounds do not overflow int.
Variant Variant::MakeArray(int LowBound, int HighBound) {
  if (HighBound < LowBound - 1) throw EVariantError("Variant array bounds error");
  auto A = std::make_shared<TArray>();
  A->LowBound = LowBound;
  A->Items.resize(static_cast<std::size_t>(static_cast<int64_t>(HighBound) - LowBound + 1));
  // Copies of this Variant share the TArray until MutableArray unshares it.
  return Variant(varArray | varVariant, std::move(A));
}

Variant Null() { return Variant::MakeNull(); }
Variant Unassigned() { return Variant(); }
Variant VarFromDateTime(TDateTime Value) { return Variant::FromDateTime(Value); }

Variant VarArrayOf(std::initializer_list<Variant> Values) { return VarArrayOf(std::vector<Variant>(Values)); }

Variant VarArrayOf(const std::vector<Variant>& Values) {
  // An empty list gives the bounds 0 to -1, which is an empty array.
  Variant V = Variant::MakeArray(0, static_cast<int>(Values.size()) - 1);
  // Each write goes through the non-const operator[] and MutableArray; V's array is not yet
  // shared, so no copy is made.
  for (int I = 0; I < static_cast<int>(Values.size()); ++I) V[I] = Values[static_cast<std::size_t>(I)];
  return V;
}

Variant VarArrayCreate(int LowBound, int HighBound, TVarType VarType) {
  Variant V = Variant::MakeArray(LowBound, HighBound);
  // Only the element type's base code counts; the array flag is masked off.
  const TVarType Element = VarType & varTypeMask;
  if (Element != varVariant) {
    // The element's empty value comes from converting Empty, e.g. 0 for Integer and '' for String;
    // a type that VarAsType cannot make raises here.
    const Variant Zero = VarAsType(Variant(), Element);
    for (int I = LowBound; I <= HighBound; ++I) V[I] = Zero;
  }
  return V;
}

// ---- arrays ----

const Variant::TArray& Variant::Array() const {
  if (!IsArray()) throw EVariantError("Variant is not an array");
  return *std::get<std::shared_ptr<TArray>>(FValue);
}

Variant::TArray& Variant::MutableArray() {
  if (!IsArray()) throw EVariantError("Variant is not an array");
  auto& Shared = std::get<std::shared_ptr<TArray>>(FValue);
  // Copy on write: while other Variants share this array, the item vector is copied first so their
  // elements do not change. The copied items are Variants themselves, so nested arrays stay shared
  // until they are written in turn.
  if (Shared.use_count() > 1) Shared = std::make_shared<TArray>(*Shared);
  return *Shared;
}

namespace {
[[noreturn]] void RaiseBounds() { throw EVariantError("Variant or safe array index out of bounds"); }
}  // namespace

const Variant& Variant::operator[](int Index) const {
  const TArray& A = Array();
  // The index is an offset from LowBound, computed in 64 bits; e.g. with bounds 5..7, index 6 is
  // Items[1].
  const int64_t Offset = int64_t{Index} - A.LowBound;
  if (Offset < 0 || Offset >= static_cast<int64_t>(A.Items.size())) RaiseBounds();
  return A.Items[static_cast<std::size_t>(Offset)];
}

Variant& Variant::operator[](int Index) {
  // Taking a writable element unshares the array even when the caller only reads through it.
  TArray& A = MutableArray();
  const int64_t Offset = int64_t{Index} - A.LowBound;
  if (Offset < 0 || Offset >= static_cast<int64_t>(A.Items.size())) RaiseBounds();
  return A.Items[static_cast<std::size_t>(Offset)];
}

int Variant::LowBound() const { return Array().LowBound; }
// For an empty array this is one below LowBound, so a loop from LowBound to HighBound runs zero
// times.
int Variant::HighBound() const { return Array().LowBound + static_cast<int>(Array().Items.size()) - 1; }

int VarArrayLowBound(const Variant& V, int Dim) {
  // Arrays have only one dimension, so any other Dim raises.
  if (Dim != 1) throw EVariantError("Variant array bounds error");
  return V.LowBound();
}

int VarArrayHighBound(const Variant& V, int Dim) {
  if (Dim != 1) throw EVariantError("Variant array bounds error");
  return V.HighBound();
}

int VarArrayDimCount(const Variant& V) { return V.IsArray() ? 1 : 0; }

// ---- queries ----

TVarType VarType(const Variant& V) { return V.VarType(); }
bool VarIsNull(const Variant& V) { return V.IsNull(); }
bool VarIsEmpty(const Variant& V) { return V.IsEmpty(); }
bool VarIsClear(const Variant& V) { return V.IsEmpty(); }
bool VarIsArray(const Variant& V) { return V.IsArray(); }

void VarClear(Variant& V) noexcept {
  V.FValue.emplace<std::monostate>();
  V.FType = varEmpty;
}

std::string VarTypeAsText(TVarType VarType) {
  std::string Name;
  // Only the base code picks the name; codes without a name print as '$' and four hex digits, and
  // the array flag adds an 'Array ' prefix.
  switch (VarType & varTypeMask) {
    case varEmpty: Name = "Empty"; break;
    case varNull: Name = "Null"; break;
    case varSmallint: Name = "Smallint"; break;
    case varInteger: Name = "Integer"; break;
    case varSingle: Name = "Single"; break;
    case varDouble: Name = "Double"; break;
    case varCurrency: Name = "Currency"; break;
    case varDate: Name = "Date"; break;
    case varBoolean: Name = "Boolean"; break;
    case varVariant: Name = "Variant"; break;
    case varUnknown: Name = "Unknown"; break;
    case varByte: Name = "Byte"; break;
    case varInt64: Name = "Int64"; break;
    case varString: Name = "String"; break;
    default: Name = "$" + IntToHex(static_cast<int32_t>(VarType & varTypeMask), 4); break;
  }
  return (VarType & varArray) ? "Array " + Name : Name;
}

// ---- conversions ----

int64_t Variant::AsInt64() const {
  // Integer kinds return their payload directly, with True read as -1.
  if (IsIntegerType(FType)) return FType == varBoolean && VariantAccess::Int(*this) ? -1 : VariantAccess::Int(*this);
  const TNumber N = VariantAccess::NumberOrRaise(*this, varInt64);
  switch (N.Kind) {
    case TNumber::Int:
      return N.I;
    case TNumber::Money: {
      // Round half to even, as the classic Round does.
      const int64_t Whole = N.C.Raw() / Currency::Scale, Rest = N.C.Raw() % Currency::Scale;
      // Rest is the fraction in ten-thousandths; e.g. 2.5 is Raw 25000, so Whole is 2 and Twice is
      // 10000, equal to Scale with Whole even, giving 2, while 3.5 gives 4 and -2.5 gives -2.
      const int64_t Twice = 2 * (Rest < 0 ? -Rest : Rest);
      if (Twice > Currency::Scale || (Twice == Currency::Scale && (Whole & 1))) return Whole + (Rest < 0 ? -1 : 1);
      return Whole;
    }
    default: {
      // nearbyint follows the current floating-point rounding mode, which by default rounds to
      // nearest with ties to even.
      const double R = std::nearbyint(N.F);
      // The test is negated so that NaN also raises; 2^63 itself is out of range because the upper
      // bound is exclusive.
      if (!(R >= -9223372036854775808.0 && R < 9223372036854775808.0)) RaiseOverflow(FType, varInt64);
      return static_cast<int64_t>(R);
    }
  }
}

int Variant::AsInteger() const {
  const int64_t V = AsInt64();
  // The narrowing keeps AsInt64's rounding, so 2.5 gives 2 and 3e9 raises.
  if (V < INT_MIN || V > INT_MAX) RaiseOverflow(FType, varInteger);
  return static_cast<int>(V);
}

double Variant::AsDouble() const { return VariantAccess::NumberOrRaise(*this, varDouble).AsDouble(); }

Currency Variant::AsCurrency() const {
  // Text is first read as currency text by TryStrToCurr, and only after that as a general number.
  if (FType == varString) {
    Currency C;
    if (TryStrToCurr(VariantAccess::Text(*this), C)) return C;
  }
  const TNumber N = VariantAccess::NumberOrRaise(*this, varCurrency);
  Currency C;
  switch (N.Kind) {
    case TNumber::Money:
      return N.C;
    case TNumber::Int: {
      int64_t Raw;
      if (__builtin_mul_overflow(N.I, Currency::Scale, &Raw)) RaiseOverflow(FType, varCurrency);
      return Currency::FromRaw(Raw);
    }
    default:
      if (!Currency::TryFromDouble(N.F, C)) RaiseOverflow(FType, varCurrency);
      return C;
  }
}

TDateTime Variant::AsDateTime() const {
  // Text is tried as a date first; text that is no date is read as a number.
  if (FType == varString) {
    TDateTime D;
    if (VariantAccess::TextToDateTime(VariantAccess::Text(*this), D)) return D;
  }
  return VariantAccess::NumberOrRaise(*this, varDate).AsDouble();
}

bool Variant::AsBoolean() const {
  // The words are checked before numbers, so 'True' is true and '0' goes through the numeric path
  // to false.
  if (FType == varString) {
    const std::string T = Trim(VariantAccess::Text(*this));
    if (SameText(T, "True")) return true;
    if (SameText(T, "False")) return false;
  }
  const TNumber N = VariantAccess::NumberOrRaise(*this, varBoolean);
  switch (N.Kind) {
    case TNumber::Int: return N.I != 0;
    case TNumber::Money: return N.C.Raw() != 0;
    default: return N.F != 0;
  }
}

const std::string* Variant::StringPointer() const noexcept {
  // The pointer is into the stored string, so it stays valid only while this Variant keeps its
  // value.
  return FType == varString ? &VariantAccess::Text(*this) : nullptr;
}

std::string Variant::AsString() const {
  switch (FType) {
    case varEmpty: return {};
    case varString: return VariantAccess::Text(*this);
    case varBoolean: return VariantAccess::Int(*this) ? "True" : "False";
    // Single uses precision 7, so its double payload shows no digits beyond what a float holds.
    case varSingle: return FloatToStrF(VariantAccess::Float(*this), ffGeneral, 7, 0);
    case varDouble: return FloatToStr(VariantAccess::Float(*this));
    case varDate: return VariantAccess::DateTimeText(VariantAccess::Float(*this));
    case varCurrency: return CurrToStr(VariantAccess::Money(*this));
    default:
      if (IsIntegerType(FType)) return IntToStr(VariantAccess::Int(*this));
      // Null and arrays reach this point and raise.
      RaiseCast(FType, varString);
  }
}

std::string VarToStr(const Variant& V) { return V.IsNull() ? std::string() : V.AsString(); }

std::string VarToStrDef(const Variant& V, const std::string& Default) {
  return V.IsNull() || V.IsEmpty() ? Default : V.AsString();
}

Variant VarAsType(const Variant& V, TVarType Type) {
  // An array target accepts any array as it is, without converting its elements.
  if (Type == V.VarType() || Type == varVariant) return V;
  if (Type & varArray) {
    if (V.IsArray()) return V;
    RaiseCast(V.VarType(), Type);
  }
  if (V.IsArray()) RaiseCast(V.VarType(), Type);
  // Range check for the narrow integer types, e.g. 300 to Byte raises overflow.
  const auto InRange = [&](int64_t Value, int64_t Min, int64_t Max) {
    if (Value < Min || Value > Max) RaiseOverflow(V.VarType(), Type);
    return Value;
  };
  switch (Type) {
    case varEmpty: return Variant();
    case varNull: return Null();
    case varSmallint: return Variant(static_cast<int16_t>(InRange(V.AsInt64(), INT16_MIN, INT16_MAX)));
    case varInteger: return Variant(V.AsInteger());
    case varByte: return Variant(static_cast<uint8_t>(InRange(V.AsInt64(), 0, UINT8_MAX)));
    case varInt64: return VariantAccess::Make(varInt64, V.AsInt64());
    case varSingle: {
      const double D = V.AsDouble();
      // Finite values beyond float range raise, while infinities and NaN pass through the cast.
      if (std::isfinite(D) && std::fabs(D) > FLT_MAX) RaiseOverflow(V.VarType(), Type);
      return Variant(static_cast<float>(D));
    }
    case varDouble: return Variant(V.AsDouble());
    case varCurrency: return Variant(V.AsCurrency());
    case varDate: return VarFromDateTime(V.AsDateTime());
    case varBoolean: return Variant(V.AsBoolean());
    case varString: return Variant(V.AsString());
    default: RaiseCast(V.VarType(), Type);
  }
}

// ---- comparison and arithmetic ----

TVariantRelationship VarCompareValue(const Variant& A, const Variant& B) { return VariantAccess::Compare(A, B); }

namespace {

// Boolean is left out, so Booleans take the general comparison path.
bool BothIntegerVariants(const Variant& A, const Variant& B) {
  auto IsInteger = [](TVarType T) { return T == varSmallint || T == varInteger || T == varByte || T == varInt64; };
  return IsInteger(A.VarType()) && IsInteger(B.VarType());
}

}  // namespace

bool VarEqualSafe(const Variant& A, const Variant& B) {
  // Fast path for integer keys: both sides are read straight from the payload, skipping Compare
  // and the exception handler.
  if (BothIntegerVariants(A, B)) return A.AsInt64() == B.AsInt64();
  try {
    return A == B;
  } catch (...) {
    return false;
  }
}

bool VarGreaterEqualSafe(const Variant& A, const Variant& B) {
  if (BothIntegerVariants(A, B)) return A.AsInt64() >= B.AsInt64();
  try {
    return A >= B;
  } catch (...) {
    return false;
  }
}

bool VarGreaterSafe(const Variant& A, const Variant& B) {
  if (BothIntegerVariants(A, B)) return A.AsInt64() > B.AsInt64();
  try {
    return A > B;
  } catch (...) {
    return false;
  }
}

namespace {
TVariantRelationship CompareOrRaise(const Variant& A, const Variant& B) {
  const TVariantRelationship R = VariantAccess::Compare(A, B);
  // vrNotEqual means the pair cannot be ordered, including NaN against a number, so every operator
  // raises instead of answering.
  if (R == vrNotEqual) {
    if (A.IsArray() || B.IsArray()) RaiseInvalidOperation();
    throw EVariantError("Could not compare variant of type (" + VarTypeAsText(A.VarType()) + ") with type (" +
                        VarTypeAsText(B.VarType()) + ")");
  }
  return R;
}
}  // namespace

bool operator==(const Variant& A, const Variant& B) { return CompareOrRaise(A, B) == vrEqual; }
bool operator<(const Variant& A, const Variant& B) { return CompareOrRaise(A, B) == vrLessThan; }
// <= and >= are tested as not-greater and not-less; that holds because vrNotEqual has already
// raised.
bool operator<=(const Variant& A, const Variant& B) { return CompareOrRaise(A, B) != vrGreaterThan; }
bool operator>(const Variant& A, const Variant& B) { return CompareOrRaise(A, B) == vrGreaterThan; }
bool operator>=(const Variant& A, const Variant& B) { return CompareOrRaise(A, B) != vrLessThan; }
Variant operator+(const Variant& A, const Variant& B) { return VariantAccess::Add(A, B); }

std::ostream& operator<<(std::ostream& Out, const Variant& V) {
  Out << VarTypeAsText(V.VarType());
  if (V.IsArray()) {
    Out << " [";
    // Elements print recursively with their own type names, separated by commas.
    for (int I = V.LowBound(); I <= V.HighBound(); ++I) Out << (I > V.LowBound() ? ", " : "") << V[I];
    return Out << "]";
  }
  // Null and Empty print their type name alone.
  if (V.IsNull() || V.IsEmpty()) return Out;
  return Out << " " << V.AsString();
}

// A string that reads as a date and time compares with dates and converts to them as one.
bool VariantAccess::TextToDateTime(std::string_view S, TDateTime& Value) { return TryStrToDateTime(S, Value); }

// Out-of-range dates fall back to the plain number text, so AsString does not raise for them.
std::string VariantAccess::DateTimeText(TDateTime Value) {
  try {
    return DateTimeToStr(Value);
  } catch (const EConvertError&) {
    return FloatToStr(Value);  // outside the years a date can show
  }
}
