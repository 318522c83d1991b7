/*
 * Keeps a tree of owned components: each owner holds its children in a TComponentList, frees them
 * when it goes, and passes insert and remove news down to the children that can act on it. A child
 * is one of its owner's FListeners from the constructor on, and leaves in AfterConstruction if its
 * class ignores notifications. Listen puts it back once it owns something or holds free
 * notifications. FreeNotification links components across owners in both directions, and
 * NotifyFreeClients cuts those links before telling each client. Renames and insertions are
 * checked upward through ValidateRename, which raises EComponentError on a clash.
 */
#include "platform/base/Component.h"

#include "platform/base/TypInfo.h"

#include <algorithm>
#include <typeinfo>

#include "platform/base/Exceptions.h"
#include "platform/base/Filer.h"
#include "platform/base/Lists.h"
#include "platform/base/SysUtils.h"

namespace {

// An identifier is a start character followed only by identifier characters. An empty string
// fails, so callers that allow an empty name test for it first.
bool IsValidName(std::string_view S) {
  if (S.empty() || !IsIdentStart(S[0])) return false;
  return std::all_of(S.begin() + 1, S.end(), [](char C) { return IsIdentChar(C); });
}

// Removes the first occurrence only, and ignores a missing item; FreeNotification keeps
// FFreeNotifies free of duplicates.
void Erase(std::vector<TComponent*>& List, TComponent* Item) {
  auto It = std::find(List.begin(), List.end(), Item);
  if (It != List.end()) List.erase(It);
}

// The same for an owner's list, using its two-ended search so that items near either end are found
// quickly.
void Erase(zv::detail::TComponentList& List, TComponent* Item) {
  ptrdiff_t Index = List.find(Item);
  if (Index >= 0) List.erase(size_t(Index));
}

}  // namespace

namespace zv::detail {

// Index counts from the live front, so FFirst is added to reach the vector position; an Index of
// size() appends.
void TComponentList::insert(size_t Index, TComponent* Item) {
  FItems.insert(FItems.begin() + ptrdiff_t(FFirst + Index), Item);
}

// Closes the gap the cheapest way: it drops the last item, shifts the shorter front part right and
// advances FFirst, or lets the vector shift the tail. With 10 items, erasing index 2 moves items 0
// and 1 up one slot and FFirst goes from 0 to 1; erasing index 7 moves items 8 and 9 down.
void TComponentList::erase(size_t Index) {
  if (Index + 1 == size()) {
    FItems.pop_back();
  } else if (Index < size() / 2) {
    // Close the hole from the front: the items before it move up by one.
    auto First = FItems.begin() + ptrdiff_t(FFirst);
    std::move_backward(First, First + ptrdiff_t(Index), First + ptrdiff_t(Index) + 1);
    ++FFirst;
  } else {
    FItems.erase(FItems.begin() + ptrdiff_t(FFirst + Index));
  }
  // An emptied list resets the vector so that FFirst starts again at 0. Otherwise, once more than
  // 32 dead slots make up over half the vector, they are dropped at once so that memory does not
  // keep growing while items leave from the front.
  if (FFirst == FItems.size()) {
    clear();
  } else if (FFirst > 32 && FFirst > FItems.size() / 2) {
    FItems.erase(FItems.begin(), FItems.begin() + ptrdiff_t(FFirst));
    FFirst = 0;
  }
}

// Checks one slot from the front, then one from the back, so with 5 items the order is 0, 4, 1, 3,
// 2 and an item k places from either end is found after about 2k comparisons.
ptrdiff_t TComponentList::find(const TComponent* Item) const noexcept {
  TComponent* const* Items = begin();
  size_t Low = 0, High = size();
  while (Low < High) {
    if (Items[Low] == Item) return ptrdiff_t(Low);
    ++Low;
    if (Low < High && Items[--High] == Item) return ptrdiff_t(High);
  }
  return -1;
}

void TComponentList::clear() noexcept {
  FItems.clear();
  FFirst = 0;
}

}  // namespace zv::detail

// FListening starts true, so Insert also makes this one of the owner's listeners until
// AfterConstruction decides; the owner's design state is copied before this component owns
// anything.
TComponent::TComponent(TComponent* AOwner) {
  // The owner hears of the new component in AfterConstruction, once it has its full class.
  if (AOwner) {
    AOwner->Insert(this);
    if (AOwner->FComponentState.Contains(csDesigning)) SetDesigning(true);
  }
}

// Each step tolerates having run already: Destroying returns once csDestroying is set,
// NotifyFreeClients stops on an empty list, and FOwner is already null after BeforeDestruction's
// RemoveComponent. Owned components are freed before this one leaves its owner.
TComponent::~TComponent() {
  // Normally done by BeforeDestruction; repeated here for a component deleted without Free().
  Destroying();
  NotifyFreeClients();
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::AfterConstruction() {
  inherited::AfterConstruction();
  // Now that the class is known, a bare component leaves the ones its owner tells.
  if (FListening && !ActsOnNotification()) {
    FListening = false;
    if (FOwner) Erase(FOwner->FListeners, this);
  }
  // The owner hears only now, so its Notification sees the new component with its full class; the
  // owner's listeners hear through the owner's default Notification.
  if (FOwner) FOwner->Notification(this, opInsert);
}

// Runs while the object still has its full class, so free-notification clients and the owner's
// other components can still call into it; the destructor then finds these steps done.
void TComponent::BeforeDestruction() {
  inherited::BeforeDestruction();
  Destroying();
  NotifyFreeClients();
  if (FOwner) FOwner->RemoveComponent(this);
}

// Index must lie in 0..ComponentCount()-1; anything else goes to ListIndexError.
TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount()) ListIndexError(Index);
  return FComponents[size_t(Index)];
}

int TComponent::ComponentIndex() const { return FOwner ? int(FOwner->FComponents.find(this)) : -1; }

// Nothing moves without an owner. In a list of 4, a Value of 9 clamps to 3 and the component goes
// last. FListeners is rebuilt afterwards because it must follow FComponents' order.
void TComponent::SetComponentIndex(int Value) {
  int Current = ComponentIndex();
  if (Current < 0) return;
  auto& List = FOwner->FComponents;
  Value = std::clamp(Value, 0, int(List.size()) - 1);
  if (Value == Current) return;
  List.erase(size_t(Current));
  List.insert(size_t(Value), this);
  FOwner->RebuildListeners();
}

// Every check runs before FName changes: an unchanged name returns early, a non-empty name must be
// an identifier, and ValidateRename may raise. An empty name skips the identifier check.
void TComponent::SetName(const TComponentName& NewName) {
  if (FName == NewName) return;
  if (!NewName.empty() && !IsValidName(NewName))
    throw EComponentError("'" + NewName + "' is not a valid component name");
  if (FOwner)
    FOwner->ValidateRename(this, FName, NewName);
  else
    ValidateRename(nullptr, FName, NewName);
  ChangeName(NewName);
}

// A clash counts only when the new name differs in more than letter case, so renaming Button1 to
// BUTTON1 passes even though FindComponent would match the component itself. In design mode the
// check climbs through every owner above.
void TComponent::ValidateRename(TComponent* AComponent, const std::string& CurName, const std::string& NewName) {
  if (AComponent && !SameText(CurName, NewName) && AComponent->FOwner == this && FindComponent(NewName))
    throw EComponentError("A component named " + NewName + " already exists");
  if (FComponentState.Contains(csDesigning) && FOwner) FOwner->ValidateRename(AComponent, CurName, NewName);
}

// A linear, case-insensitive search with SameText; the first match in list order wins.
TComponent* TComponent::FindComponent(std::string_view AName) const {
  if (AName.empty()) return nullptr;
  for (TComponent* C : FComponents)
    if (SameText(C->FName, AName)) return C;
  return nullptr;
}

// Null, or a component already owned here, is ignored. The name is checked before the component
// leaves its old owner, so a clash raises with the component still where it was. Design state is
// set before Notification so that listeners see it.
void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner == this) return;
  if (FindComponent(AComponent->FName))
    throw EComponentError("A component named " + AComponent->FName + " already exists");
  ValidateRename(AComponent, "", AComponent->FName);
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
  Notification(AComponent, opInsert);
}

// The empty NewName lets ValidateRename overrides see the removal. Listeners hear opRemove while
// the component is still in the list; only then is it taken out.
void TComponent::RemoveComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner != this) return;
  ValidateRename(AComponent, AComponent->FName, "");
  Notification(AComponent, opRemove);
  Remove(AComponent);
}

// Appending keeps FListeners in FComponents' order, because the new component is last in both.
void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
  if (AComponent->FListening) FListeners.push_back(AComponent);
  Listen();  // it passes news on to what it owns from now on
}

// FListeners is searched only for a listening component, since no other is in it.
void TComponent::Remove(TComponent* AComponent) {
  AComponent->FOwner = nullptr;
  Erase(FComponents, AComponent);
  if (AComponent->FListening) Erase(FListeners, AComponent);
}

// The class record from ClassType decides: an override of Notification, or a dynamic type other
// than the record's own, counts as acting. Owned components or pending free notifications also
// count, because the default Notification then has work to do.
bool TComponent::ActsOnNotification() const noexcept {
  TClass Class = ClassType();
  return Class->OverridesNotification || typeid(*this) != *Class->Type || !FComponents.empty() ||
         !FFreeNotifies.empty();
}

// FListening makes repeat calls do nothing. Appending is right only when this is the owner's last
// component; otherwise the owner rebuilds FListeners so that its order still follows FComponents.
void TComponent::Listen() {
  if (FListening) return;
  FListening = true;
  if (!FOwner) return;
  auto& Siblings = FOwner->FComponents;
  if (!Siblings.empty() && Siblings.back() == this)
    FOwner->FListeners.push_back(this);  // the usual case: the newest component
  else
    FOwner->RebuildListeners();
}

// Keeps the listening components in FComponents' order, at the cost of one pass over all owned
// components.
void TComponent::RebuildListeners() {
  FListeners.clear();
  for (TComponent* C : FComponents)
    if (C->FListening) FListeners.push_back(C);
}

// Frees from the back, so the last added goes first and TComponentList::erase takes its pop_back
// path each time. The child's own Free then finds its FOwner already cleared.
void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* Instance = FComponents.back();
    // A component someone asked free notification of leaves with a notification, so that its
    // siblings that refer to it hear of it; the rest just leave.
    if (Instance->FComponentState.Contains(csFreeNotification) ||
        (FComponentState.Contains(csDesigning) && FComponentState.Contains(csInline)))
      RemoveComponent(Instance);
    else
      Remove(Instance);
    Instance->Free();
  }
}

// csDestroying doubles as a visited mark, so the second call, first from BeforeDestruction and
// then from the destructor, returns at once. The mark reaches every owned component, recursively.
void TComponent::Destroying() {
  if (FComponentState.Contains(csDestroying)) return;
  FComponentState.Include(csDestroying);
  for (TComponent* C : FComponents) C->Destroying();
}

// Links are made in both directions: the call on AComponent finds this component already listed
// and stops, so each side stores the pair once. Components sharing an owner are not listed, but
// csFreeNotification is set whenever the checks pass, which makes DestroyComponents remove this
// one with a notification.
void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  // A component on its way out must not gain references that would outlive it.
  if (FComponentState.Contains(csDestroying) || AComponent->FComponentState.Contains(csDestroying)) return;
  if (!FOwner || AComponent->FOwner != FOwner) {
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
      FFreeNotifies.push_back(AComponent);
      Listen();
      AComponent->FreeNotification(this);
    }
  }
  FComponentState.Include(csFreeNotification);
}

// Cuts both directions of the link; an entry that is not there is ignored.
void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  RemoveNotification(AComponent);
  AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent) { Erase(FFreeNotifies, AComponent); }

void TComponent::NotifyFreeClients() {
  // Both lists are cleaned before the client hears, so no pointer to this outlives it even when the
  // client's Notification does not call the inherited one.
  while (!FFreeNotifies.empty()) {
    TComponent* Client = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    Client->RemoveNotification(this);
    Client->Notification(this, opRemove);
  }
}

// An opRemove first drops any free-notification link to the departing component, so no pointer to
// it stays behind. The news then goes only to FListeners.
void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  // Only the components that act on it hear, in the order of the list. Indexed so that a component
  // leaving during the round neither crashes nor is told twice.
  for (size_t I = 0; I < FListeners.size(); ++I) FListeners[I]->Notification(AComponent, Operation);
}

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

TPersistent* TComponent::GetOwner() { return FOwner; }

std::string TComponent::GetNamePath() { return FName; }

void TComponent::GetChildren(TGetChildProc, TComponent*) {}
TComponent* TComponent::GetChildOwner() { return nullptr; }
TComponent* TComponent::GetChildParent() { return this; }
TComponent* TComponent::GetParentComponent() const { return nullptr; }
bool TComponent::HasParent() const { return false; }
void TComponent::SetParentComponent(TComponent*) {}
void TComponent::SetChildOrder(TComponent*, int) {}
void TComponent::ReadState(TReader* Reader) { Reader->ReadData(this); }
void TComponent::WriteState(TWriter* Writer) { Writer->WriteData(this); }

// DesignInfo packs two signed 16-bit values, Left in the low half and Top in the high half: Left
// -1 and Top 2 give 0x0002FFFF. Each property is written only when its half is non-zero, and
// reading one half keeps the other.
void TComponent::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  auto Left = [this] { return int16_t(uint32_t(FDesignInfo) & 0xFFFF); };
  auto Top = [this] { return int16_t(uint32_t(FDesignInfo) >> 16); };
  auto SetDesign = [this](int L, int T) {
    FDesignInfo = int32_t((uint32_t(uint16_t(T)) << 16) | uint16_t(L));
  };
  Filer->DefineProperty(
      "Left", [SetDesign, Top](TReader* R) { SetDesign(R->ReadInteger(), Top()); },
      [Left](TWriter* W) { W->WriteInteger(Left()); }, Left() != 0);
  Filer->DefineProperty(
      "Top", [SetDesign, Left](TReader* R) { SetDesign(Left(), R->ReadInteger()); },
      [Top](TWriter* W) { W->WriteInteger(Top()); }, Top() != 0);
}

// Children are always called with SetChildren true, so a call that passes SetChildren true changes
// the whole owned subtree.
void TComponent::SetDesigning(bool Value, bool SetChildren) {
  if (Value)
    FComponentState.Include(csDesigning);
  else
    FComponentState.Exclude(csDesigning);
  if (SetChildren)
    for (TComponent* C : FComponents) C->SetDesigning(Value);
}

// Always applies to the whole owned subtree, unlike SetInline, which sets this component only.
void TComponent::SetAncestor(bool Value) {
  if (Value)
    FComponentState.Include(csAncestor);
  else
    FComponentState.Exclude(csAncestor);
  for (TComponent* C : FComponents) C->SetAncestor(Value);
}

void TComponent::SetInline(bool Value) {
  if (Value)
    FComponentState.Include(csInline);
  else
    FComponentState.Exclude(csInline);
}

void TComponent::Updating() { FComponentState.Include(csUpdating); }
void TComponent::Updated() { FComponentState.Exclude(csUpdating); }

// Name is not stored as a property line; Tag has a default of 0.
void TComponent::Publish(TPropertyList& L) {
  L.Property("Name", &TComponent::Name, &TComponent::SetName).Stored(false);
  L.Property("Tag", &TComponent::Tag, &TComponent::SetTag, intptr_t(0));
}
