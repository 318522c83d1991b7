#pragma once
// The object model: a root class, class references with a virtual constructor, exact class identity,
// inheritance tests through class references, checked casts, and construction/destruction steps that
// reach a descendant's overrides (AfterConstruction, BeforeDestruction).
//
// Every class of the object model carries ZV_CLASS(Self, Parent) at the top of its body. Objects are
// made with New<T>(...) and freed with Free() (or FreeAndNil), so the virtual construction steps run.

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

class TObject;
class TComponent;
class TCollection;
class TPropertyList;  // published properties, filled by the streaming layer
struct TClassInfo;

// A class reference ("class of TObject"). Identity is exact: one TClassInfo per class.
using TClass = const TClassInfo*;

struct TClassInfo {
  const char* Name;
  TClass Parent;
  // Makes an instance: `Arg` is the owner for components (TComponent*), the collection for collection
  // items (TCollection*), ignored for other classes. nullptr when the class is abstract or cannot be
  // made without more arguments.
  TObject* (*Construct)(void* Arg);
  // Adds the properties this class itself publishes (inherited ones come from Parent); may be nullptr.
  void (*Publish)(TPropertyList& List);
  // The C++ class: a descendant without a ZV_CLASS of its own answers its parent's class reference.
  const std::type_info* Type;
  // Whether a component class overrides TComponent::Notification (itself or an ancestor): an owner
  // tells only such components, and those that pass the news on, of the components coming and going.
  bool OverridesNotification;

  std::string_view ClassName() const noexcept { return Name; }
  bool InheritsFrom(TClass Other) const noexcept;
  bool CanConstruct() const noexcept { return Construct != nullptr; }
  TObject* Create(void* Arg = nullptr) const;  // raises EInvalidOperation when the class cannot be made
};

class TObject {
 public:
  using inherited = void;

  TObject() = default;
  TObject(const TObject&) = default;
  TObject& operator=(const TObject&) = default;
  virtual ~TObject() = default;

  static TClass StaticClass() noexcept;
  virtual TClass ClassType() const noexcept { return StaticClass(); }
  std::string ClassName() const { return std::string(ClassType()->Name); }
  bool InheritsFrom(TClass Class) const noexcept { return ClassType()->InheritsFrom(Class); }
  bool ClassNameIs(std::string_view Name) const noexcept;

  // Called by New<T> after the C++ constructor has finished, so virtual calls reach the most derived
  // class; called by Free() before the C++ destructor runs, for the same reason.
  virtual void AfterConstruction() {}
  virtual void BeforeDestruction() {}

  // Runs BeforeDestruction, then deletes the object. Only for objects made with New<T> (or new).
  void Free();
};

namespace zv::detail {

template <class T>
TObject* ConstructInstance(void* Arg);

template <class T>
constexpr bool IsConstructible =
    !std::is_abstract_v<T> && (std::is_constructible_v<T, TComponent*> || std::is_constructible_v<T, TCollection*> ||
                               std::is_default_constructible_v<T>);

template <class T>
constexpr TObject* (*ConstructorOf())(void*) {
  if constexpr (IsConstructible<T>)
    return &ConstructInstance<T>;
  else
    return nullptr;
}

template <class M>
struct TMemberClass;
template <class M, class C>
struct TMemberClass<M C::*> {
  using type = C;
};

// Probe answers &T::Notification for T, where it can be named (it may be protected); the class that
// declares the member is its class.
template <class T, class Probe>
constexpr bool OverridesNotification(Probe) {
  if constexpr (std::is_invocable_v<Probe, T*>)
    return !std::is_same_v<typename TMemberClass<std::invoke_result_t<Probe, T*>>::type, TComponent>;
  else
    return std::is_base_of_v<TComponent, T>;  // overloaded names: assume it acts on the news
}

template <class T>
void (*PublishOf())(TPropertyList&) {
  if constexpr (requires(TPropertyList& L) { T::Publish(L); }) {
    using Parent = typename T::inherited;
    if constexpr (!std::is_void_v<Parent>) {
      if constexpr (requires(TPropertyList& L) { Parent::Publish(L); }) {
        if (&T::Publish == &Parent::Publish) return nullptr;  // inherited, not its own
      }
    }
    return &T::Publish;
  } else {
    return nullptr;
  }
}

}  // namespace zv::detail

// Declares the class reference of Self. Put first in the class body; leaves the access public.
#define ZV_CLASS(Self, Parent)                                                                   \
 public:                                                                                         \
  using inherited = Parent;                                                                      \
  static TClass StaticClass() noexcept {                                                         \
    static const TClassInfo Info{                                                                \
        #Self, Parent::StaticClass(), ::zv::detail::ConstructorOf<Self>(),                       \
        ::zv::detail::PublishOf<Self>(), &typeid(Self),                                          \
        ::zv::detail::OverridesNotification<Self>(                                               \
            [](auto* P) -> decltype(&std::remove_pointer_t<decltype(P)>::Notification) {         \
              return nullptr;                                                                    \
            })};                                                                                 \
    return &Info;                                                                                \
  }                                                                                              \
  TClass ClassType() const noexcept override { return StaticClass(); }                           \
                                                                                                 \
 public:

// Makes an object and runs its AfterConstruction. If AfterConstruction raises, the object is freed.
template <class T, class... Args>
T* New(Args&&... args) {
  T* Obj = new T(std::forward<Args>(args)...);
  try {
    Obj->AfterConstruction();
  } catch (...) {
    Obj->Free();
    throw;
  }
  return Obj;
}

template <class T>
void FreeAndNil(T*& Obj) {
  T* Tmp = Obj;
  Obj = nullptr;
  if (Tmp) Tmp->Free();
}

// Unique ownership of an object-model object: frees it through Free(). The owner's destructor cannot
// raise, so what Free raises is dropped here (the object is gone either way); an object whose last step
// can fail offers a call that reports the failure before it is let go.
struct TObjectFree {
  void operator()(TObject* Obj) const noexcept {
    if (!Obj) return;
    try {
      Obj->Free();
    } catch (...) {
    }
  }
};
template <class T>
using TOwned = std::unique_ptr<T, TObjectFree>;

template <class T, class... Args>
TOwned<T> MakeOwned(Args&&... args) {
  return TOwned<T>(New<T>(std::forward<Args>(args)...));
}

// "Obj is T": true for nil-safe instance tests.
template <class T>
bool Is(const TObject* Obj) noexcept {
  return Obj && dynamic_cast<const T*>(Obj) != nullptr;
}

[[noreturn]] void RaiseInvalidCast();

// "Obj as T": nil stays nil; a wrong class raises EInvalidCast.
template <class T>
T* As(TObject* Obj) {
  if (!Obj) return nullptr;
  if (auto* Cast = dynamic_cast<T*>(Obj)) return Cast;
  RaiseInvalidCast();
}
template <class T>
const T* As(const TObject* Obj) {
  if (!Obj) return nullptr;
  if (auto* Cast = dynamic_cast<const T*>(Obj)) return Cast;
  RaiseInvalidCast();
}

namespace zv::detail {

template <class T>
TObject* ConstructInstance(void* Arg) {
  if constexpr (std::is_abstract_v<T>) {
    (void)Arg;
    return nullptr;
  } else if constexpr (std::is_constructible_v<T, TComponent*>) {
    return New<T>(static_cast<TComponent*>(Arg));
  } else if constexpr (std::is_constructible_v<T, TCollection*>) {
    return New<T>(static_cast<TCollection*>(Arg));
  } else if constexpr (std::is_default_constructible_v<T>) {
    (void)Arg;
    return New<T>();
  } else {
    (void)Arg;
    return nullptr;
  }
}

}  // namespace zv::detail
