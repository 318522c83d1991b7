#include "platform/base/Lists.h"

#include <algorithm>
#include <string>

#include "platform/base/Exceptions.h"

void ListIndexError(int Index) { throw EListError("List index out of bounds (" + std::to_string(Index) + ")"); }

TList::~TList() = default;

void TList::BeforeDestruction() {
  Clear();
  inherited::BeforeDestruction();
}

void TList::SetCount(int Value) {
  if (Value < 0) throw EListError("List count out of bounds (" + std::to_string(Value) + ")");
  if (Value < Count()) {
    for (int I = Count() - 1; I >= Value; --I) Delete(I);
  } else {
    FList.resize(size_t(Value), nullptr);
  }
}

void TList::SetCapacity(int Value) {
  if (Value < Count()) throw EListError("List capacity out of bounds (" + std::to_string(Value) + ")");
  if (size_t(Value) > FList.capacity()) {
    FList.reserve(size_t(Value));
  } else if (size_t(Value) < FList.capacity()) {
    std::vector<void*> Shrunk;
    Shrunk.reserve(size_t(Value));
    Shrunk.assign(FList.begin(), FList.end());
    FList.swap(Shrunk);
  }
}

void* TList::Items(int Index) const {
  CheckIndex(Index);
  return FList[size_t(Index)];
}

void TList::SetItems(int Index, void* Item) {
  CheckIndex(Index);
  void* Old = FList[size_t(Index)];
  if (Old == Item) return;
  FList[size_t(Index)] = Item;
  if (Old) Notify(Old, lnDeleted);
  if (Item) Notify(Item, lnAdded);
}

int TList::Add(void* Item) {
  FList.push_back(Item);
  if (Item) Notify(Item, lnAdded);
  return Count() - 1;
}

void TList::Insert(int Index, void* Item) {
  if (Index < 0 || Index > Count()) ListIndexError(Index);
  FList.insert(FList.begin() + Index, Item);
  if (Item) Notify(Item, lnAdded);
}

void TList::Delete(int Index) {
  CheckIndex(Index);
  void* Item = FList[size_t(Index)];
  FList.erase(FList.begin() + Index);
  if (Item) Notify(Item, lnDeleted);
}

int TList::Remove(void* Item) {
  int Index = IndexOf(Item);
  if (Index >= 0) Delete(Index);
  return Index;
}

void* TList::Extract(void* Item) {
  int Index = IndexOf(Item);
  if (Index < 0) return nullptr;
  FList.erase(FList.begin() + Index);
  Notify(Item, lnExtracted);
  return Item;
}

int TList::IndexOf(void* Item) const {
  auto It = std::find(FList.begin(), FList.end(), Item);
  return It == FList.end() ? -1 : int(It - FList.begin());
}

void TList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  void* Item = FList[size_t(CurIndex)];
  FList.erase(FList.begin() + CurIndex);
  FList.insert(FList.begin() + NewIndex, Item);
}

void TList::Exchange(int Index1, int Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  std::swap(FList[size_t(Index1)], FList[size_t(Index2)]);
}

void TList::Sort(const TListSortCompare& Compare) {
  if (!Compare) return;
  std::stable_sort(FList.begin(), FList.end(), [&](void* A, void* B) { return Compare(A, B) < 0; });
}

void TList::Pack() { FList.erase(std::remove(FList.begin(), FList.end(), nullptr), FList.end()); }

void TList::Clear() {
  // Item by item from the end, so a Notify override sees a consistent list.
  while (!FList.empty()) Delete(Count() - 1);
  FList.shrink_to_fit();
}

void TList::Notify(void*, TListNotification) {}
