#pragma once
// The grid's selection list: bookmarks (byte strings, often empty) each with the node it stands for.
// A selection can hold every record of a large table, so an entry is only its node and where its bytes
// lie in one buffer shared by all entries; the buffer is packed again when half of it is dead.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/Exceptions.h"

#include "platform/base/Strings.h"

// A saved list the reload takes entries out of, one by one and anywhere: a taken entry is only marked, and a
// tree of counts (Fenwick) maps a position among the entries left to its slot, so that Count, At and Take
// see exactly the list that erasing would leave, each in logarithmic time.
template <class T>
class TzvTakeList {
 public:
  int Count() const noexcept { return FLeft; }
  bool empty() const noexcept { return FLeft == 0; }
  const T& At(int Index) const { return FItems[Slot(Index)]; }
  void Append(T Item) {
    FItems.push_back(std::move(Item));
    size_t P = FItems.size();
    // The node for P sums the slots P - lowbit(P) + 1 .. P: this one and those before it still left.
    FTree.push_back(1 + Prefix(P - 1) - Prefix(P - (P & (~P + 1))));
    ++FLeft;
  }
  void Take(int Index) {
    size_t Found = Slot(Index);
    for (size_t P = Found + 1; P <= FTree.size(); P += P & (~P + 1)) --FTree[P - 1];
    if (--FLeft == 0) clear();
  }
  // Gives the memory back too.
  void clear() {
    std::vector<T>().swap(FItems);
    std::vector<int>().swap(FTree);
    FLeft = 0;
  }

 private:
  int Prefix(size_t P) const {
    int Sum = 0;
    for (; P > 0; P -= P & (~P + 1)) Sum += FTree[P - 1];
    return Sum;
  }
  size_t Slot(int Index) const {
    if (Index < 0 || Index >= FLeft) throw EStringListError("List index out of bounds (" + std::to_string(Index) + ")");
    size_t Pos = 0;
    int Rest = Index + 1;
    size_t Step = 1;
    while (Step * 2 <= FTree.size()) Step *= 2;
    for (; Step > 0; Step /= 2)
      if (Pos + Step <= FTree.size() && FTree[Pos + Step - 1] < Rest) {
        Pos += Step;
        Rest -= FTree[Pos - 1];
      }
    return Pos;
  }
  std::vector<T> FItems;
  std::vector<int> FTree;
  int FLeft = 0;
};

// The bookmarks saved across a reload, taken out as their records load again.
class TzvSavedBookmarks : public TStrings {
  ZV_CLASS(TzvSavedBookmarks, TStrings)
  TzvSavedBookmarks() = default;

  int Count() const override { return FList.Count(); }
  std::string Get(int Index) const override { return FList.At(Index); }
  const std::string& View(int Index) const { return FList.At(Index); }
  // Only appending is cheap; an insert elsewhere rebuilds the list.
  void Insert(int Index, const std::string& S) override;
  void Delete(int Index) override { FList.Take(Index); }
  void Clear() override { FList.clear(); }

 private:
  TzvTakeList<std::string> FList;
};

class TzvBookmarkList : public TStrings {
  ZV_CLASS(TzvBookmarkList, TStrings)
  TzvBookmarkList() = default;
  ~TzvBookmarkList() override;

  int Count() const override { return int(FEntries.size()); }
  std::string Get(int Index) const override { return std::string(View(Index)); }
  // The entry's bytes, valid until the list next changes.
  std::string_view View(int Index) const;
  void Put(int Index, const std::string& S) override;
  TObject* GetObject(int Index) const override;
  void PutObject(int Index, TObject* AObject) override;
  void Insert(int Index, const std::string& S) override { InsertObject(Index, S, nullptr); }
  void InsertObject(int Index, const std::string& S, TObject* AObject) override;
  int Add(const std::string& S) override { return AddObject(S, nullptr); }
  int AddObject(const std::string& S, TObject* AObject) override;
  void Delete(int Index) override;
  // Also gives the memory back: a cleared selection keeps nothing.
  void Clear() override;
  int Capacity() const override { return int(FEntries.capacity()); }
  void SetCapacity(int Value) override;

  // Fired after every change outside BeginUpdate/EndUpdate, and once at the outermost EndUpdate.
  TNotifyEvent OnChange;

 protected:
  // Bookmarks are bytes: equal only when every byte is.
  int CompareStrings(std::string_view S1, std::string_view S2) const override { return S1.compare(S2); }
  void SetUpdateState(bool Updating) override;

 private:
  struct TEntry {
    TObject* FObject;
    uint32_t FOffset;
    uint32_t FLength;
  };
  uint32_t Store(std::string_view S);
  void Release(const TEntry& E);
  void Changed();

  std::vector<TEntry> FEntries;
  std::string FBytes;
  size_t FDeadBytes = 0;
};
