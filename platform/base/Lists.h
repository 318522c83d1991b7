#pragma once
// TList: an ordered list of untyped pointers.

#include <functional>
#include <vector>

#include "platform/base/Object.h"

// Raises EListError "List index out of bounds (Index)"; shared by the lists of this layer.
[[noreturn]] void ListIndexError(int Index);

// <0 when Item1 sorts before Item2, 0 when equal, >0 after.
using TListSortCompare = std::function<int(void* Item1, void* Item2)>;

enum TListNotification { lnAdded, lnExtracted, lnDeleted };

class TList : public TObject {
  ZV_CLASS(TList, TObject)
  TList() = default;
  ~TList() override;
  void BeforeDestruction() override;  // clears the list, so a descendant's Notify hears of every item
  TList(const TList&) = delete;
  TList& operator=(const TList&) = delete;

  int Count() const noexcept { return int(FList.size()); }
  void SetCount(int Value);  // grows with nil items; raises EListError for a negative count
  int Capacity() const noexcept { return int(FList.capacity()); }
  void SetCapacity(int Value);  // raises EListError below Count
  void* Items(int Index) const;  // raises EListError when out of range
  void SetItems(int Index, void* Item);
  void* operator[](int Index) const { return Items(Index); }
  void* First() const { return Items(0); }
  void* Last() const { return Items(Count() - 1); }
  void** List() noexcept { return FList.data(); }

  int Add(void* Item);
  void Insert(int Index, void* Item);
  void Delete(int Index);
  int Remove(void* Item);  // the index it had, or -1
  void* Extract(void* Item);  // removes it without "deleting" it; nullptr when absent
  int IndexOf(void* Item) const;
  void Move(int CurIndex, int NewIndex);
  void Exchange(int Index1, int Index2);
  void Sort(const TListSortCompare& Compare);  // stable
  void Pack();  // drops nil items
  virtual void Clear();

 protected:
  // Told of every item that enters or leaves; a descendant that owns its items frees them here.
  virtual void Notify(void* Ptr, TListNotification Action);

 private:
  void CheckIndex(int Index) const {
    if (Index < 0 || Index >= Count()) ListIndexError(Index);
  }
  std::vector<void*> FList;
};

// Typed access over TList for lists that hold one kind of pointer.
template <class T>
class TTypedList : public TList {
 public:
  T* Items(int Index) const { return static_cast<T*>(TList::Items(Index)); }
  T* operator[](int Index) const { return Items(Index); }
  T* First() const { return Items(0); }
  T* Last() const { return Items(Count() - 1); }
  int Add(T* Item) { return TList::Add(Item); }
  void Insert(int Index, T* Item) { TList::Insert(Index, Item); }
  int Remove(T* Item) { return TList::Remove(Item); }
  int IndexOf(T* Item) const { return TList::IndexOf(Item); }
  T* Extract(T* Item) { return static_cast<T*>(TList::Extract(Item)); }
};
