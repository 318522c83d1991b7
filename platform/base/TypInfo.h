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

#include <any>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/base/Component.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Object.h"

class Variant;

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

// One published property. The accessors of a kind other than the property's raise EPropertyError.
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
    FStored = [Value](TObject*) { return Value; };
    return *this;
  }
  template <class C>
  TPropInfo& Stored(bool (C::*Predicate)() const) {
    FStored = [Predicate](TObject* Instance) { return (static_cast<C*>(Instance)->*Predicate)(); };
    return *this;
  }

  // Whether the writer writes the property of Instance: stored and not equal to its default.
  bool IsStored(TObject* Instance) const { return !FStored || FStored(Instance); }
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

  std::string FName;
  TPropKind FKind;
  bool FWritable = true;
  TEnumNames FNames;
  std::string FIdentType;
  TClass FPropClass = nullptr;
  // The ordinals accepted; for a signed type narrower than 64 bits up to its unsigned maximum.
  int64_t FMin = std::numeric_limits<int64_t>::min();
  int64_t FMax = std::numeric_limits<int64_t>::max();
  std::function<bool(TObject*)> FStored;
};

// A published method of a form: an event of a component on it binds to the method by name.
class TMethodInfo {
 public:
  TMethodInfo(std::string_view Name, std::type_index Signature) : FName(Name), FSignature(Signature) {}
  virtual ~TMethodInfo() = default;

  const std::string& Name() const noexcept { return FName; }
  std::type_index Signature() const noexcept { return FSignature; }
  // A std::function of the method's signature that calls the method on Root.
  virtual std::any Bind(TObject* Root) const = 0;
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

template <class M>
struct TMemberClass;
template <class M, class C>
struct TMemberClass<M C::*> {
  using type = C;
};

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
// Variants as text; defined where Variant is.
std::string VariantText(const Variant& Value);
void AssignVariantText(Variant& Target, const std::string& Text);

template <class V>
TPropKind KindOf() {
  if constexpr (std::is_same_v<V, bool>)
    return pkBoolean;
  else if constexpr (IsCharType<V>)
    return pkChar;
  else if constexpr (std::is_enum_v<V>) {
    static_assert(NamedEnum<V>, "declare the names of the enumeration with ZV_ENUM_NAMES");
    return pkEnumeration;
  } else if constexpr (std::is_integral_v<V>)
    return pkInteger;
  else if constexpr (std::is_floating_point_v<V>)
    return pkFloat;
  else if constexpr (std::is_same_v<V, std::string>)
    return pkString;
  else if constexpr (std::is_same_v<V, Variant>)
    return pkVariant;
  else if constexpr (TIsEnumSet<V>::value)
    return pkSet;
  else if constexpr (TIsFunction<V>::value)
    return pkMethod;
  else {
    static_assert(std::is_pointer_v<V> && std::is_base_of_v<TObject, std::remove_pointer_t<V>>,
                  "a published property has a bool, character, enumeration, integer, set, float, string, "
                  "Variant, object pointer or std::function type");
    return ObjectKind(std::remove_pointer_t<V>::StaticClass());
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

  std::any Bind(TObject* Root) const override {
    return Function(TMethodThunk<C, R, A...>{static_cast<C*>(Root), FFn});
  }
  bool Calls(const void* F, TObject* Root) const override {
    auto* Thunk = static_cast<const Function*>(F)->template target<TMethodThunk<C, R, A...>>();
    return Thunk && Thunk->Fn == FFn && static_cast<TObject*>(Thunk->Instance) == Root;
  }

 private:
  R (C::*FFn)(A...);
};

template <class C, class V, class G, class S>
class TTypedProp : public TPropInfo {
 public:
  TTypedProp(std::string_view Name, G Getter, S Setter, std::optional<V> Default)
      : TPropInfo(Name, KindOf<V>()), FGetter(Getter), FSetter(Setter), FDefault(std::move(Default)) {
    FWritable = !std::is_null_pointer_v<S> || std::is_member_object_pointer_v<G>;
    if constexpr (std::is_pointer_v<V>) FPropClass = std::remove_pointer_t<V>::StaticClass();
    if constexpr (std::is_enum_v<V>) {
      FNames = EnumNamesOf(V{});
      FMin = 0;
      FMax = int64_t(FNames.size()) - 1;
    } else if constexpr (TIsEnumSet<V>::value) {
      FNames = EnumNamesOf(typename TIsEnumSet<V>::Element{});
    } else if constexpr (std::is_same_v<V, bool>) {
      FMin = 0;
      FMax = 1;
    } else if constexpr (std::is_integral_v<V>) {
      static_assert(sizeof(V) <= sizeof(int64_t));
      FMin = int64_t(std::numeric_limits<V>::min());
      if constexpr (sizeof(V) == sizeof(int64_t))
        FMax = std::numeric_limits<int64_t>::max();
      else
        FMax = int64_t(std::numeric_limits<std::make_unsigned_t<V>>::max());
    }
  }

  bool IsDefault(TObject* Instance) const override {
    if constexpr (std::is_pointer_v<V>) {
      return FKind == pkComponent && Get(Instance) == nullptr;
    } else if constexpr (TIsFunction<V>::value) {
      return !Get(Instance);
    } else if constexpr (std::is_same_v<V, Variant>) {
      return VariantText(Get(Instance)).empty();
    } else if constexpr (std::is_floating_point_v<V> || std::is_same_v<V, std::string>) {
      return Get(Instance) == FDefault.value_or(V{});
    } else {
      return FDefault && Get(Instance) == *FDefault;
    }
  }

  int64_t GetOrd(TObject* Instance) const override {
    if constexpr (TIsEnumSet<V>::value)
      return int64_t(Get(Instance).Bits());
    else if constexpr (std::is_enum_v<V> || std::is_integral_v<V>)
      return int64_t(Get(Instance));
    else
      WrongKind();
  }
  void SetOrd(TObject* Instance, int64_t Value) const override {
    if constexpr (TIsEnumSet<V>::value)
      Set(Instance, V::FromBits(uint64_t(Value)));
    else if constexpr (std::is_enum_v<V> || std::is_integral_v<V>)
      Set(Instance, static_cast<V>(Value));
    else
      WrongKind();
  }
  double GetFloat(TObject* Instance) const override {
    if constexpr (std::is_floating_point_v<V>)
      return double(Get(Instance));
    else
      WrongKind();
  }
  void SetFloat(TObject* Instance, double Value) const override {
    if constexpr (std::is_floating_point_v<V>)
      Set(Instance, static_cast<V>(Value));
    else
      WrongKind();
  }
  std::string GetStr(TObject* Instance) const override {
    if constexpr (std::is_same_v<V, std::string>)
      return Get(Instance);
    else if constexpr (std::is_same_v<V, Variant>)
      return VariantText(Get(Instance));
    else
      WrongKind();
  }
  void SetStr(TObject* Instance, const std::string& Value) const override {
    if constexpr (std::is_same_v<V, std::string>) {
      Set(Instance, Value);
    } else if constexpr (std::is_same_v<V, Variant>) {
      V Result;
      AssignVariantText(Result, Value);
      Set(Instance, Result);
    } else {
      WrongKind();
    }
  }
  TObject* GetObject(TObject* Instance) const override {
    if constexpr (std::is_pointer_v<V>)
      return Get(Instance);
    else
      WrongKind();
  }
  void SetObject(TObject* Instance, TObject* Value) const override {
    if constexpr (std::is_pointer_v<V>)
      Set(Instance, As<std::remove_pointer_t<V>>(Value));
    else
      WrongKind();
  }
  bool BindMethod(TObject* Instance, const TMethodInfo& Method, TObject* Root) const override {
    if constexpr (TIsFunction<V>::value) {
      if (Method.Signature() != typeid(typename TIsFunction<V>::Signature)) return false;
      Set(Instance, std::any_cast<V>(Method.Bind(Root)));
      return true;
    } else {
      WrongKind();
    }
  }
  void ClearMethod(TObject* Instance) const override {
    if constexpr (TIsFunction<V>::value)
      Set(Instance, V());
    else
      WrongKind();
  }
  bool IsBoundTo(TObject* Instance, const TMethodInfo& Method, TObject* Root) const override {
    if constexpr (TIsFunction<V>::value) {
      if (Method.Signature() != typeid(typename TIsFunction<V>::Signature)) return false;
      V Current = Get(Instance);
      return Method.Calls(&Current, Root);
    } else {
      WrongKind();
    }
  }

 private:
  G FGetter;
  S FSetter;
  std::optional<V> FDefault;

  V Get(TObject* Instance) const { return std::invoke(FGetter, *static_cast<C*>(Instance)); }
  void Set(TObject* Instance, V Value) const {
    C& Object = *static_cast<C*>(Instance);
    if constexpr (std::is_null_pointer_v<S>) {
      if constexpr (std::is_member_object_pointer_v<G>)
        Object.*FGetter = std::move(Value);
      else
        throw EPropertyError("Property " + FName + " is read-only");
    } else if constexpr (std::is_member_object_pointer_v<S>) {
      Object.*FSetter = std::move(Value);
    } else {
      std::invoke(FSetter, Object, std::move(Value));
    }
  }
};

}  // namespace zv::detail

template <class C, class G, class S>
TPropInfo& TPropertyList::Property(std::string_view Name, G Getter, S Setter) {
  using Class = zv::detail::TOwnerClass<C, G>;
  using V = std::remove_cvref_t<std::invoke_result_t<G, Class&>>;
  return Add(std::make_shared<zv::detail::TTypedProp<Class, V, G, S>>(Name, Getter, Setter, std::nullopt));
}

template <class C, class G, class S, class D>
TPropInfo& TPropertyList::Property(std::string_view Name, G Getter, S Setter, D Default) {
  using Class = zv::detail::TOwnerClass<C, G>;
  using V = std::remove_cvref_t<std::invoke_result_t<G, Class&>>;
  return Add(std::make_shared<zv::detail::TTypedProp<Class, V, G, S>>(Name, Getter, Setter,
                                                                      std::optional<V>(V(Default))));
}

template <class C, class R, class... A>
void TPropertyList::Method(std::string_view Name, R (C::*Fn)(A...)) {
  AddMethod(std::make_shared<zv::detail::TTypedMethod<C, R, A...>>(Name, Fn));
}
