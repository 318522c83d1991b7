#pragma once
// The grid's selection list: bookmarks (byte strings, often empty) each with the node it stands for.
// A selection can hold every record of a large table, so an entry is only its node and where its bytes
// lie in one buffer shared by all entries; the buffer is packed again when half of it is dead.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Strings.h"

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
