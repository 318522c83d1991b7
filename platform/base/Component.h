#pragma once
// TComponent: ownership, names, component state and notifications.
//
// Lifetime: a component made with New<T>(Owner) is owned by Owner, which frees it. Free() first runs
// BeforeDestruction (csDestroying is set on the component and everything it owns, every component that
// asked FreeNotification is told, and the component leaves its owner, so the owner's other components
// are told while the object still has its full class), then the destructor frees the owned components,
// last added first. The owner and the owner's other components hear of a new component in
// AfterConstruction, once it is fully made. Overrides of AfterConstruction and BeforeDestruction must
// call the inherited ones.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Persistent.h"

namespace zv {

// A set over an enumeration whose values run from 0 to at most 63.
template <class E>
class TEnumSet {
 public:
  constexpr TEnumSet() = default;
  constexpr TEnumSet(std::initializer_list<E> Items) {
    for (E Item : Items) Include(Item);
  }
  static constexpr TEnumSet FromBits(uint64_t Bits) {
    TEnumSet S;
    S.FBits = Bits;
    return S;
  }

  constexpr bool Contains(E Item) const { return (FBits & Bit(Item)) != 0; }
  constexpr TEnumSet& Include(E Item) {
    FBits |= Bit(Item);
    return *this;
  }
  constexpr TEnumSet& Exclude(E Item) {
    FBits &= ~Bit(Item);
    return *this;
  }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr uint64_t Bits() const { return FBits; }

  friend constexpr TEnumSet operator+(TEnumSet A, TEnumSet B) { return FromBits(A.FBits | B.FBits); }
  friend constexpr TEnumSet operator-(TEnumSet A, TEnumSet B) { return FromBits(A.FBits & ~B.FBits); }
  friend constexpr TEnumSet operator*(TEnumSet A, TEnumSet B) { return FromBits(A.FBits & B.FBits); }
  friend constexpr bool operator==(TEnumSet A, TEnumSet B) = default;

 private:
  static constexpr uint64_t Bit(E Item) { return uint64_t(1) << unsigned(Item); }
  uint64_t FBits = 0;
};

}  // namespace zv

class TComponent;

enum TComponentStateItem {
  csLoading,
  csReading,
  csWriting,
  csDestroying,
  csDesigning,
  csAncestor,
  csUpdating,
  csFixups,
  csFreeNotification,
  csInline,
  csDesignInstance
};
using TComponentState = zv::TEnumSet<TComponentStateItem>;

enum TComponentStyleItem { csInheritable, csCheckPropAvail, csSubComponent, csTransient };
using TComponentStyle = zv::TEnumSet<TComponentStyleItem>;

enum TOperation { opInsert, opRemove };

namespace zv::detail {

// The components an owner holds, in order. Taking one out near either end is cheap, so an owner
// frees thousands of components one by one in either order without moving the rest each time.
class TComponentList {
 public:
  size_t size() const noexcept { return FItems.size() - FFirst; }
  bool empty() const noexcept { return size() == 0; }
  TComponent* operator[](size_t Index) const noexcept { return FItems[FFirst + Index]; }
  TComponent* back() const noexcept { return FItems.back(); }
  TComponent* const* begin() const noexcept { return FItems.data() + FFirst; }
  TComponent* const* end() const noexcept { return FItems.data() + FItems.size(); }

  void push_back(TComponent* Item) { FItems.push_back(Item); }
  void insert(size_t Index, TComponent* Item);
  void erase(size_t Index);
  // The index of Item, searched from both ends at once; -1 when absent.
  ptrdiff_t find(const TComponent* Item) const noexcept;
  void clear() noexcept;

 private:
  std::vector<TComponent*> FItems;
  size_t FFirst = 0;  // items before it were taken out from the front
};

}  // namespace zv::detail

using TComponentName = std::string;
using TGetChildProc = std::function<void(TComponent* Child)>;

class TComponent : public TPersistent {
  ZV_CLASS(TComponent, TPersistent)
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;
  // Name (written in the object header, not as a property line) and Tag.
  static void Publish(TPropertyList& L);

  TComponent* Owner() const noexcept { return FOwner; }
  int ComponentCount() const noexcept { return int(FComponents.size()); }
  TComponent* Components(int Index) const;  // raises EListError when out of range
  // The position in the owner's list; -1 without an owner. Setting clamps into the list.
  int ComponentIndex() const;
  void SetComponentIndex(int Value);

  const TComponentName& Name() const noexcept { return FName; }
  // Raises EComponentError for a name that is not an identifier or is taken within the owner.
  virtual void SetName(const TComponentName& NewName);
  intptr_t Tag() const noexcept { return FTag; }
  void SetTag(intptr_t Value) noexcept { FTag = Value; }
  TComponentState ComponentState() const noexcept { return FComponentState; }
  TComponentStyle ComponentStyle() const noexcept { return FComponentStyle; }
  // Where a non-visual component sits on its form at design time: Left in the low word, Top in the high.
  int32_t DesignInfo() const noexcept { return FDesignInfo; }
  void SetDesignInfo(int32_t Value) noexcept { FDesignInfo = Value; }

  // Case-insensitive; nullptr for an empty or unknown name.
  TComponent* FindComponent(std::string_view AName) const;
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  void DestroyComponents();
  // Marks this component and everything it owns as being destroyed.
  void Destroying();

  // Asks that AComponent be told (Notification opRemove) when this component is freed. Components with
  // the same owner need not ask: the owner tells them.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  TPersistent* GetOwner() override;
  std::string GetNamePath() override;
  // Streams Left and Top of DesignInfo. Controls publish Left and Top themselves and so do not call
  // this one from their override.
  void DefineProperties(TFiler* Filer) override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  // Told when AComponent joins (opInsert) or leaves/frees (opRemove) the owner, or when a component this
  // one asked FreeNotification of is freed. The default forgets the free notification and passes the
  // news on to every owned component.
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // Called once a whole form has been read; clears csLoading.
  virtual void Loaded();

  // What the form streaming asks of a component.
  virtual void GetChildren(TGetChildProc Proc, TComponent* Root);
  virtual TComponent* GetChildOwner();
  virtual TComponent* GetChildParent();
  virtual TComponent* GetParentComponent() const;
  virtual bool HasParent() const;
  virtual void SetParentComponent(TComponent* Value);
  virtual void SetChildOrder(TComponent* Child, int Order);
  // Read or write the component's properties and children (an override calls the inherited one).
  virtual void ReadState(TReader* Reader);
  virtual void WriteState(TWriter* Writer);

  void SetDesigning(bool Value, bool SetChildren = true);
  void SetAncestor(bool Value);
  void SetInline(bool Value);
  virtual void Updating();  // sets csUpdating
  virtual void Updated();   // clears csUpdating

 protected:
  // Raises EComponentError when AComponent (owned by this) cannot be renamed from CurName to NewName.
  virtual void ValidateRename(TComponent* AComponent, const std::string& CurName, const std::string& NewName);
  // Sets the name without any check.
  void ChangeName(const TComponentName& NewName) { FName = NewName; }
  void SetComponentStyle(TComponentStyle Value) noexcept { FComponentStyle = Value; }

  // The reader and writer switch csLoading/csReading/csWriting and friends.
  friend class TReader;
  friend class TWriter;
  TComponentState FComponentState;

 private:
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void RemoveNotification(TComponent* AComponent);
  void NotifyFreeClients();
  // Whether Notification may do anything: the class overrides it, or the component passes news on to
  // what it owns or forgets free notifications. Bare components of the base class are not told.
  bool ActsOnNotification() const noexcept;
  // Puts this component among the ones its owner tells, once it starts acting on notifications.
  void Listen();
  void RebuildListeners();

  TComponent* FOwner = nullptr;
  TComponentName FName;
  intptr_t FTag = 0;
  int32_t FDesignInfo = 0;
  TComponentStyle FComponentStyle{csInheritable};
  zv::detail::TComponentList FComponents;
  // The owned components that act on notifications, in the order of FComponents.
  zv::detail::TComponentList FListeners;
  std::vector<TComponent*> FFreeNotifies;
  // Whether the owner lists this component among FListeners: until its class is known, and from the
  // time it acts on notifications.
  bool FListening = true;
};
