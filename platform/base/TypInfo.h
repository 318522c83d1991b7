#pragma once
// Published properties and methods: what form definitions can read and write.
//
// A class lists what it publishes once, in its own static Publish; ZV_CLASS finds it, and the
// properties of the ancestors come first. The kind of a property follows from the C++ type its getter
// answers, so a declaration names only the property, its accessors and its default:
//
//   void TControl::Publish(TPropertyList& L) {
//     L.Property("Align", &TControl::Align, &TControl::SetAlign, alNone);
//     L.Property("Color", &TControl::Color, &TControl::SetColor, clBtnFace).Idents("TColor");
//     L.Property("Font", &TControl::Font, &TControl::SetFont).Stored(&TControl::IsFontStored);
//     L.Property("OnClick", &TControl::OnClick);
//   }
//   void TMainForm::Publish(TPropertyList& L) { L.Method("Button1Click", &TMainForm::Button1Click); }
//
// Getters are member functions (const or not), data members, or callables taking the class; setters are
// member functions, data members or callables taking the class and the value. Kinds by type: bool;
// char types (one character); enumerations with ZV_ENUM_NAMES; other integers (with .Idents for named
// values such as colours; shortcuts are plain integers); zv::TEnumSet sets; floating point; std::string;
// Variant (streamed as its text); pointers to persistent objects (nested objects, collections, string
// lists) or components (references); std::function events.
//
// Defaults: a property equal to its default is not written. Without a default, ordinal properties are
// always written, floats are left out when 0, strings and variants when empty, references when nil,
// events when unbound. A stored predicate can leave out any property.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/base/Component.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Object.h"

class Variant;

// The small helpers of the property tables are expanded where they are used even in debug builds:
// emitted one by one, they made up much of the compile time of every file that publishes properties.
#if defined(__GNUC__)
#define ZV_INLINE [[gnu::always_inline]] inline
#else
#define ZV_INLINE inline
#endif

using TEnumNames = std::span<const std::string_view>;

// The value names of an enumeration, from ordinal 0 on, declared once next to it:
//   ZV_ENUM_NAMES(TAlign, "alNone", "alTop", "alBottom")
#define ZV_ENUM_NAMES(Enum, ...)                                        \
  [[maybe_unused]] inline TEnumNames EnumNamesOf(Enum) {                \
    static constexpr std::string_view Names[] = {__VA_ARGS__};          \
    return Names;                                                       \
  }

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E Value) {
  { EnumNamesOf(Value) } -> std::convertible_to<TEnumNames>;
};

// The name of a value; empty when the value has none.
template <NamedEnum E>
std::string GetEnumName(E Value) {
  TEnumNames Names = EnumNamesOf(E{});
  auto Index = static_cast<size_t>(Value);
  return Index < Names.size() ? std::string(Names[Index]) : std::string();
}
// The ordinal of a name (case-insensitive); -1 when there is none.
int GetEnumValue(TEnumNames Names, std::string_view Name);

enum TPropKind : uint8_t {
  pkInteger,
  pkBoolean,
  pkChar,
  pkEnumeration,
  pkSet,
  pkFloat,
  pkString,
  pkVariant,
  pkClass,       // a nested persistent object, written through its own properties
  pkComponent,   // a reference to a component, written by name
  pkCollection,  // a TCollection, written as < item ... end >
  pkStrings,     // a TStrings, written as a list of strings
  pkMethod,      // an event, written as the name of a published method of the root
};

class TMethodInfo;

namespace zv::detail {

// A getter, setter or stored predicate kept as bytes: a member pointer or a small callable. Only the
// thunk made for its type reads it back, so a property needs no class of its own per accessor type.
class TAccessor {
 public:
  TAccessor() = default;
  template <class F>
  ZV_INLINE explicit TAccessor(F Fn) {
    static_assert(sizeof(F) <= sizeof(FBytes) && alignof(F) <= alignof(std::max_align_t) &&
                      std::is_trivially_copyable_v<F>,
                  "a property accessor is a member pointer or a small callable without state to free");
    ::new (static_cast<void*>(FBytes)) F(Fn);
  }
  TAccessor(const TAccessor& Other) noexcept { std::memcpy(FBytes, Other.FBytes, sizeof FBytes); }
  TAccessor& operator=(const TAccessor& Other) noexcept {
    std::memcpy(FBytes, Other.FBytes, sizeof FBytes);
    return *this;
  }
  template <class F>
  ZV_INLINE const F& As() const noexcept {
    return *std::launder(reinterpret_cast<const F*>(FBytes));
  }

 private:
  alignas(std::max_align_t) unsigned char FBytes[16] = {};
};

}  // namespace zv::detail

// One published property. Each value kind has one class (in TypInfo.cpp) that calls the accessors
// through plain thunks; the accessors of a kind other than the property's raise EPropertyError.
class TPropInfo {
 public:
  TPropInfo(std::string_view Name, TPropKind Kind) : FName(Name), FKind(Kind) {}
  TPropInfo(const TPropInfo&) = delete;
  TPropInfo& operator=(const TPropInfo&) = delete;
  virtual ~TPropInfo() = default;

  const std::string& Name() const noexcept { return FName; }
  TPropKind Kind() const noexcept { return FKind; }
  TEnumNames Names() const noexcept { return FNames; }                  // enumerations and sets
  const std::string& IdentType() const noexcept { return FIdentType; }  // named integers ("TColor")
  TClass PropClass() const noexcept { return FPropClass; }             // object kinds
  bool Writable() const noexcept { return FWritable; }
  // Whether an ordinal value fits the property's type (a 32-bit hex value like $FFFFFFFF fits a signed
  // 32-bit property, as the text writes such values).
  bool InRange(int64_t Value) const noexcept;

  // Settings chained after the declaration.
  TPropInfo& Idents(std::string_view TypeName) {
    FIdentType = TypeName;
    return *this;
  }
  TPropInfo& Stored(bool Value) {
    FStoredBy = nullptr;
    FStoredAlways = Value;
    return *this;
  }
  template <class C>
  TPropInfo& Stored(bool (C::*Predicate)() const) {
    FStoredPredicate = zv::detail::TAccessor(Predicate);
    FStoredBy = [](const zv::detail::TAccessor& P, TObject* Instance) {
      return (static_cast<C*>(Instance)->*P.As<bool (C::*)() const>())();
    };
    return *this;
  }

  // Whether the writer writes the property of Instance: stored and not equal to its default.
  bool IsStored(TObject* Instance) const { return FStoredBy ? FStoredBy(FStoredPredicate, Instance) : FStoredAlways; }
  virtual bool IsDefault(TObject* Instance) const = 0;

  virtual int64_t GetOrd(TObject* Instance) const;
  virtual void SetOrd(TObject* Instance, int64_t Value) const;
  virtual double GetFloat(TObject* Instance) const;
  virtual void SetFloat(TObject* Instance, double Value) const;
  // Strings, and variants as their text.
  virtual std::string GetStr(TObject* Instance) const;
  virtual void SetStr(TObject* Instance, const std::string& Value) const;
  virtual TObject* GetObject(TObject* Instance) const;
  virtual void SetObject(TObject* Instance, TObject* Value) const;
  // Events: binds the event of Instance to Method on Root; false when the signatures differ.
  virtual bool BindMethod(TObject* Instance, const TMethodInfo& Method, TObject* Root) const;
  virtual void ClearMethod(TObject* Instance) const;
  // Whether the event of Instance calls Method on Root.
  virtual bool IsBoundTo(TObject* Instance, const TMethodInfo& Method, TObject* Root) const;

 protected:
  [[noreturn]] void WrongKind() const;
  [[noreturn]] void ReadOnly() const;

  std::string FName;
  TPropKind FKind;
  bool FWritable = true;
  bool FStoredAlways = true;
  TEnumNames FNames;
  std::string FIdentType;
  TClass FPropClass = nullptr;
  // The ordinals accepted; for a signed type narrower than 64 bits up to its unsigned maximum.
  int64_t FMin = std::numeric_limits<int64_t>::min();
  int64_t FMax = std::numeric_limits<int64_t>::max();
  zv::detail::TAccessor FGetter;
  zv::detail::TAccessor FSetter;  // unused when not writable
  zv::detail::TAccessor FStoredPredicate;
  bool (*FStoredBy)(const zv::detail::TAccessor& Predicate, TObject* Instance) = nullptr;

  friend class TPropertyList;
};

// A published method of a form: an event of a component on it binds to the method by name.
class TMethodInfo {
 public:
  TMethodInfo(std::string_view Name, std::type_index Signature) : FName(Name), FSignature(Signature) {}
  virtual ~TMethodInfo() = default;

  const std::string& Name() const noexcept { return FName; }
  std::type_index Signature() const noexcept { return FSignature; }
  // Sets Function (a std::function of the method's signature) to call the method on Root.
  virtual void BindTo(void* Function, TObject* Root) const = 0;
  // Whether Function (a std::function of the method's signature) calls this method on Root.
  virtual bool Calls(const void* Function, TObject* Root) const = 0;

 private:
  std::string FName;
  std::type_index FSignature;
};

// The properties and methods of one class: what its Publish declares, or, from GetPropList, everything
// the class publishes with its ancestors.
class TPropertyList {
 public:
  template <class C = void, class G, class S>
  TPropInfo& Property(std::string_view Name, G Getter, S Setter);
  template <class C = void, class G, class S, class D>
  TPropInfo& Property(std::string_view Name, G Getter, S Setter, D Default);
  // Read-only through a getter function (nested objects), or read and write through a data member.
  template <class C = void, class G>
  TPropInfo& Property(std::string_view Name, G Getter) {
    return Property<C>(Name, Getter, nullptr);
  }
  template <class C, class R, class... A>
  void Method(std::string_view Name, R (C::*Fn)(A...));

  int Count() const noexcept { return int(FProps.size()); }
  const TPropInfo& Props(int Index) const { return *FProps[size_t(Index)]; }
  const std::vector<std::shared_ptr<TPropInfo>>& Properties() const noexcept { return FProps; }
  const std::vector<std::shared_ptr<TMethodInfo>>& Methods() const noexcept { return FMethods; }
  // Case-insensitive; nullptr when absent.
  const TPropInfo* Find(std::string_view Name) const;
  const TMethodInfo* FindMethod(std::string_view Name) const;

  // Adds or, for a name already listed, replaces in place (a descendant redeclaring a property).
  TPropInfo& Add(std::shared_ptr<TPropInfo> Prop);
  void AddMethod(std::shared_ptr<TMethodInfo> Method);

 private:
  std::vector<std::shared_ptr<TPropInfo>> FProps;
  std::vector<std::shared_ptr<TMethodInfo>> FMethods;
};

// Everything Class publishes, its ancestors' properties first. Built once per class.
const TPropertyList& GetPropList(TClass Class);
const TPropInfo* GetPropInfo(TClass Class, std::string_view Name);
// The published method of Class named Name; nullptr when there is none.
const TMethodInfo* FindPublishedMethod(TClass Class, std::string_view Name);

namespace zv::detail {

// The class whose instances the accessors take: named explicitly, or that of a member pointer.
template <class C, class G>
struct TOwnerClassOf {
  using type = C;
};
template <class G>
struct TOwnerClassOf<void, G> {
  using type = typename TMemberClass<G>::type;
};
template <class C, class G>
using TOwnerClass = typename TOwnerClassOf<C, G>::type;

// An accessor as it is kept. A member pointer of a class of the object model becomes one of TObject
// without noexcept (Stripped is the step between), so that one thunk serves every accessor of the same
// shape in the whole program; the object a thunk is given is of the class that declares the member.
// Value is the type a getter answers. Callables keep their type.
template <class C, class F>
struct TAccessorOf {
  using Type = F;
  using Stripped = F;
};
template <class C, class F>
struct TGetterValue {
  using type = std::remove_cvref_t<std::invoke_result_t<F, C&>>;
};
template <class C, class R, class M, class... A>
  requires std::is_base_of_v<TObject, M>
struct TAccessorOf<C, R (M::*)(A...)> {
  using Type = R (TObject::*)(A...);
  using Stripped = R (M::*)(A...);
  using Value = std::remove_cvref_t<R>;
};
template <class C, class R, class M, class... A>
  requires std::is_base_of_v<TObject, M>
struct TAccessorOf<C, R (M::*)(A...) noexcept> : TAccessorOf<C, R (M::*)(A...)> {};
template <class C, class R, class M, class... A>
  requires std::is_base_of_v<TObject, M>
struct TAccessorOf<C, R (M::*)(A...) const> {
  using Type = R (TObject::*)(A...) const;
  using Stripped = R (M::*)(A...) const;
  using Value = std::remove_cvref_t<R>;
};
template <class C, class R, class M, class... A>
  requires std::is_base_of_v<TObject, M>
struct TAccessorOf<C, R (M::*)(A...) const noexcept> : TAccessorOf<C, R (M::*)(A...) const> {};
template <class C, class T, class M>
  requires(std::is_base_of_v<TObject, M> && !std::is_function_v<T>)
struct TAccessorOf<C, T M::*> {
  using Type = T TObject::*;
  using Stripped = T M::*;
  using Value = T;
};

template <class C, class F>
  requires std::is_member_pointer_v<F> && std::is_base_of_v<TObject, typename TMemberClass<F>::type>
struct TGetterValue<C, F> {
  using type = typename TAccessorOf<C, F>::Value;
};

template <class F>
struct TIsObjectMember : std::false_type {};
template <class T>
struct TIsObjectMember<T TObject::*> : std::true_type {};

// The class a thunk casts the instance to: TObject for accessors kept as TObject's members, else C.
template <class C, class F>
using TAccessClass = std::conditional_t<TIsObjectMember<F>::value, TObject, C>;

template <class T>
struct TIsEnumSet : std::false_type {};
template <class E>
struct TIsEnumSet<zv::TEnumSet<E>> : std::true_type {
  using Element = E;
};

template <class T>
struct TIsFunction : std::false_type {};
template <class Sig>
struct TIsFunction<std::function<Sig>> : std::true_type {
  using Signature = Sig;
};

template <class T>
constexpr bool IsCharType = std::is_same_v<T, char> || std::is_same_v<T, char8_t> ||
                            std::is_same_v<T, char16_t> || std::is_same_v<T, char32_t> ||
                            std::is_same_v<T, wchar_t>;

TPropKind ObjectKind(TClass Class);

// What every kind of property is made from; the thunks that call the accessors come with each kind.
struct TPropDecl {
  std::string_view Name;
  TAccessor Getter;
  TAccessor Setter;
  bool Writable;
};

// The thunks: plain functions, one per accessor type, that know how to call what a TAccessor holds.
using TGetOrdThunk = int64_t (*)(const TAccessor& Getter, TObject* Instance);
using TSetOrdThunk = void (*)(const TAccessor& Setter, TObject* Instance, int64_t Value);
using TGetFloatThunk = double (*)(const TAccessor& Getter, TObject* Instance);
using TSetFloatThunk = void (*)(const TAccessor& Setter, TObject* Instance, double Value);
using TGetStrThunk = std::string (*)(const TAccessor& Getter, TObject* Instance);
using TSetStrThunk = void (*)(const TAccessor& Setter, TObject* Instance, const std::string& Value);
using TGetVariantThunk = void (*)(const TAccessor& Getter, TObject* Instance, Variant& Value);
using TSetVariantThunk = void (*)(const TAccessor& Setter, TObject* Instance, const Variant& Value);
using TGetObjectThunk = TObject* (*)(const TAccessor& Getter, TObject* Instance);
using TSetObjectThunk = void (*)(const TAccessor& Setter, TObject* Instance, TObject* Value);
struct TEventThunks {
  const std::type_info* Signature;
  bool (*Assigned)(const TAccessor& Getter, TObject* Instance);
  // Binds the event to Method on Root, or clears it when Method is nullptr.
  void (*Assign)(const TAccessor& Setter, TObject* Instance, const TMethodInfo* Method, TObject* Root);
  bool (*Calls)(const TAccessor& Getter, TObject* Instance, const TMethodInfo& Method, TObject* Root);
};

// Adds the property of each value kind (TypInfo.cpp; variants in TypInfoVariant.cpp).
TPropInfo& AddOrdinalProp(TPropertyList& List, const TPropDecl& Decl, TPropKind Kind, TEnumNames Names, int64_t Min,
                          int64_t Max, TGetOrdThunk Get, TSetOrdThunk Set, const int64_t* Default);
TPropInfo& AddFloatProp(TPropertyList& List, const TPropDecl& Decl, TGetFloatThunk Get, TSetFloatThunk Set,
                        double Default);
TPropInfo& AddStringProp(TPropertyList& List, const TPropDecl& Decl, TGetStrThunk Get, TSetStrThunk Set,
                         const std::string* Default);
TPropInfo& AddVariantProp(TPropertyList& List, const TPropDecl& Decl, TGetVariantThunk Get, TSetVariantThunk Set);
TPropInfo& AddObjectProp(TPropertyList& List, const TPropDecl& Decl, TClass PropClass, TGetObjectThunk Get,
                         TSetObjectThunk Set);
TPropInfo& AddEventProp(TPropertyList& List, const TPropDecl& Decl, const TEventThunks& Thunks);

// Reads through a getter: a member function, a data member or a callable taking the class.
template <class C, class G>
ZV_INLINE decltype(auto) Read(const TAccessor& Getter, TObject* Instance) {
  C& Object = *static_cast<C*>(Instance);
  const G& Fn = Getter.As<G>();
  if constexpr (std::is_member_function_pointer_v<G>)
    return (Object.*Fn)();
  else if constexpr (std::is_member_object_pointer_v<G>)
    return static_cast<const std::remove_reference_t<decltype(Object.*Fn)>&>(Object.*Fn);
  else
    return Fn(Object);
}

// Writes through a setter: a member function, a data member or a callable taking the class and value.
template <class C, class S, class V>
ZV_INLINE void Write(const TAccessor& Setter, TObject* Instance, V&& Value) {
  C& Object = *static_cast<C*>(Instance);
  const S& Fn = Setter.As<S>();
  if constexpr (std::is_member_function_pointer_v<S>)
    (Object.*Fn)(std::forward<V>(Value));
  else if constexpr (std::is_member_object_pointer_v<S>)
    Object.*Fn = std::forward<V>(Value);
  else
    Fn(Object, std::forward<V>(Value));
}

template <class V>
ZV_INLINE int64_t ToOrdinal(const V& Value) {
  if constexpr (TIsEnumSet<V>::value)
    return int64_t(Value.Bits());
  else
    return int64_t(Value);
}

template <class C, class V, class G>
int64_t GetOrdinal(const TAccessor& Getter, TObject* Instance) {
  return ToOrdinal<V>(Read<C, G>(Getter, Instance));
}
template <class C, class V, class S>
void SetOrdinal(const TAccessor& Setter, TObject* Instance, int64_t Value) {
  if constexpr (TIsEnumSet<V>::value)
    Write<C, S>(Setter, Instance, V::FromBits(uint64_t(Value)));
  else
    Write<C, S>(Setter, Instance, static_cast<V>(Value));
}
template <class C, class G>
double GetFloatValue(const TAccessor& Getter, TObject* Instance) {
  return double(Read<C, G>(Getter, Instance));
}
template <class C, class V, class S>
void SetFloatValue(const TAccessor& Setter, TObject* Instance, double Value) {
  Write<C, S>(Setter, Instance, static_cast<V>(Value));
}
template <class C, class G>
std::string GetString(const TAccessor& Getter, TObject* Instance) {
  return Read<C, G>(Getter, Instance);
}
template <class C, class S>
void SetString(const TAccessor& Setter, TObject* Instance, const std::string& Value) {
  Write<C, S>(Setter, Instance, Value);
}
template <class C, class G>
void GetVariant(const TAccessor& Getter, TObject* Instance, Variant& Value) {
  Value = Read<C, G>(Getter, Instance);
}
template <class C, class S>
void SetVariant(const TAccessor& Setter, TObject* Instance, const Variant& Value) {
  Write<C, S>(Setter, Instance, Value);
}
template <class C, class G>
TObject* GetObjectValue(const TAccessor& Getter, TObject* Instance) {
  return Read<C, G>(Getter, Instance);
}
template <class C, class V, class S>
void SetObjectValue(const TAccessor& Setter, TObject* Instance, TObject* Value) {
  Write<C, S>(Setter, Instance, As<std::remove_pointer_t<V>>(Value));
}
template <class C, class G>
bool EventAssigned(const TAccessor& Getter, TObject* Instance) {
  return bool(Read<C, G>(Getter, Instance));
}
template <class C, class V, class S>
void AssignEvent(const TAccessor& Setter, TObject* Instance, const TMethodInfo* Method, TObject* Root) {
  if constexpr (std::is_member_object_pointer_v<S>) {
    // An event member is bound in place.
    V& Event = static_cast<C*>(Instance)->*Setter.As<S>();
    if (Method)
      Method->BindTo(&Event, Root);
    else
      Event = nullptr;
  } else {
    V Event;
    if (Method) Method->BindTo(&Event, Root);
    Write<C, S>(Setter, Instance, std::move(Event));
  }
}
template <class C, class G>
bool EventCalls(const TAccessor& Getter, TObject* Instance, const TMethodInfo& Method, TObject* Root) {
  const auto& Current = Read<C, G>(Getter, Instance);
  return Method.Calls(&Current, Root);
}

// Adds the property of the kind V belongs to. CG and CW are the classes the getter and the setter take.
template <class CG, class CW, class V, class G, class S>
TPropInfo& AddProperty(TPropertyList& List, std::string_view Name, G Getter, S Setter, const V* Default) {
  // Without a setter, a data member is written directly.
  constexpr bool Direct = std::is_null_pointer_v<S> && std::is_member_object_pointer_v<G>;
  constexpr bool Writable = !std::is_null_pointer_v<S> || Direct;
  using W = std::conditional_t<Direct, G, S>;
  TPropDecl Decl{Name, TAccessor(Getter), TAccessor(), Writable};
  if constexpr (Direct)
    Decl.Setter = TAccessor(Getter);
  else if constexpr (Writable)
    Decl.Setter = TAccessor(Setter);

  if constexpr (std::is_same_v<V, bool>) {
    TSetOrdThunk Set = nullptr;
    if constexpr (Writable) Set = &SetOrdinal<CW, V, W>;
    const int64_t Ordinal = Default ? int64_t(*Default) : 0;
    return AddOrdinalProp(List, Decl, pkBoolean, {}, 0, 1, &GetOrdinal<CG, V, G>, Set, Default ? &Ordinal : nullptr);
  } else if constexpr (std::is_integral_v<V> || std::is_enum_v<V> || TIsEnumSet<V>::value) {
    TPropKind Kind = pkInteger;
    TEnumNames Names;
    int64_t Min = std::numeric_limits<int64_t>::min(), Max = std::numeric_limits<int64_t>::max();
    if constexpr (std::is_enum_v<V>) {
      static_assert(NamedEnum<V>, "declare the names of the enumeration with ZV_ENUM_NAMES");
      Kind = pkEnumeration;
      Names = EnumNamesOf(V{});
      Min = 0;
      Max = int64_t(Names.size()) - 1;
    } else if constexpr (TIsEnumSet<V>::value) {
      Kind = pkSet;
      Names = EnumNamesOf(typename TIsEnumSet<V>::Element{});
    } else {
      static_assert(sizeof(V) <= sizeof(int64_t));
      if constexpr (IsCharType<V>) Kind = pkChar;
      Min = int64_t(std::numeric_limits<V>::min());
      if constexpr (sizeof(V) < sizeof(int64_t)) Max = int64_t(std::numeric_limits<std::make_unsigned_t<V>>::max());
    }
    TSetOrdThunk Set = nullptr;
    if constexpr (Writable) Set = &SetOrdinal<CW, V, W>;
    const int64_t Ordinal = Default ? ToOrdinal<V>(*Default) : 0;
    return AddOrdinalProp(List, Decl, Kind, Names, Min, Max, &GetOrdinal<CG, V, G>, Set, Default ? &Ordinal : nullptr);
  } else if constexpr (std::is_floating_point_v<V>) {
    TSetFloatThunk Set = nullptr;
    if constexpr (Writable) Set = &SetFloatValue<CW, V, W>;
    return AddFloatProp(List, Decl, &GetFloatValue<CG, G>, Set, Default ? double(*Default) : 0.0);
  } else if constexpr (std::is_same_v<V, std::string>) {
    TSetStrThunk Set = nullptr;
    if constexpr (Writable) Set = &SetString<CW, W>;
    return AddStringProp(List, Decl, &GetString<CG, G>, Set, Default);
  } else if constexpr (std::is_same_v<V, Variant>) {
    TSetVariantThunk Set = nullptr;
    if constexpr (Writable) Set = &SetVariant<CW, W>;
    return AddVariantProp(List, Decl, &GetVariant<CG, G>, Set);
  } else if constexpr (TIsFunction<V>::value) {
    TEventThunks Thunks{&typeid(typename TIsFunction<V>::Signature), &EventAssigned<CG, G>, nullptr,
                        &EventCalls<CG, G>};
    if constexpr (Writable) Thunks.Assign = &AssignEvent<CW, V, W>;
    return AddEventProp(List, Decl, Thunks);
  } else {
    static_assert(std::is_pointer_v<V> && std::is_base_of_v<TObject, std::remove_pointer_t<V>>,
                  "a published property has a bool, character, enumeration, integer, set, float, string, "
                  "Variant, object pointer or std::function type");
    TSetObjectThunk Set = nullptr;
    if constexpr (Writable) Set = &SetObjectValue<CW, V, W>;
    return AddObjectProp(List, Decl, std::remove_pointer_t<V>::StaticClass(), &GetObjectValue<CG, G>, Set);
  }
}

// Calls the method of a form from an event; the writer recognises it to find the method's name again.
template <class C, class R, class... A>
struct TMethodThunk {
  C* Instance;
  R (C::*Fn)(A...);
  R operator()(A... Args) const { return (Instance->*Fn)(std::forward<A>(Args)...); }
};

template <class C, class R, class... A>
class TTypedMethod : public TMethodInfo {
 public:
  using Function = std::function<R(A...)>;
  TTypedMethod(std::string_view Name, R (C::*Fn)(A...)) : TMethodInfo(Name, typeid(R(A...))), FFn(Fn) {}

  void BindTo(void* F, TObject* Root) const override {
    *static_cast<Function*>(F) = TMethodThunk<C, R, A...>{static_cast<C*>(Root), FFn};
  }
  bool Calls(const void* F, TObject* Root) const override {
    auto* Thunk = static_cast<const Function*>(F)->template target<TMethodThunk<C, R, A...>>();
    return Thunk && Thunk->Fn == FFn && static_cast<TObject*>(Thunk->Instance) == Root;
  }

 private:
  R (C::*FFn)(A...);
};

}  // namespace zv::detail

// Only conversions here: the work is done by code shared between properties of the same shape.
template <class C, class G, class S>
TPropInfo& TPropertyList::Property(std::string_view Name, G Getter, S Setter) {
  using Class = zv::detail::TOwnerClass<C, G>;
  using Get = zv::detail::TAccessorOf<Class, G>;
  using Set = zv::detail::TAccessorOf<Class, S>;
  using V = typename zv::detail::TGetterValue<Class, G>::type;
  return zv::detail::AddProperty<zv::detail::TAccessClass<Class, typename Get::Type>,
                                 zv::detail::TAccessClass<Class, typename Set::Type>, V>(
      *this, Name, static_cast<typename Get::Type>(typename Get::Stripped(Getter)),
      static_cast<typename Set::Type>(typename Set::Stripped(Setter)), static_cast<const V*>(nullptr));
}

template <class C, class G, class S, class D>
TPropInfo& TPropertyList::Property(std::string_view Name, G Getter, S Setter, D Default) {
  using Class = zv::detail::TOwnerClass<C, G>;
  using Get = zv::detail::TAccessorOf<Class, G>;
  using Set = zv::detail::TAccessorOf<Class, S>;
  using V = typename zv::detail::TGetterValue<Class, G>::type;
  const V Value(Default);
  return zv::detail::AddProperty<zv::detail::TAccessClass<Class, typename Get::Type>,
                                 zv::detail::TAccessClass<Class, typename Set::Type>, V>(
      *this, Name, static_cast<typename Get::Type>(typename Get::Stripped(Getter)),
      static_cast<typename Set::Type>(typename Set::Stripped(Setter)), &Value);
}

template <class C, class R, class... A>
void TPropertyList::Method(std::string_view Name, R (C::*Fn)(A...)) {
  AddMethod(std::make_shared<zv::detail::TTypedMethod<C, R, A...>>(Name, Fn));
}
