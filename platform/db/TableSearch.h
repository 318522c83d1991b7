#pragma once
// TTableValueIndex: the rows of a table by a hash of one field's stored value, so that a Locate by a
// field that neither the key nor the table's order leads finds its candidates without reading every
// record. Built once from every row, then kept up by the table's changes: a changed or new row is
// filed again among the recent ones (merged in now and then), a deleted or changed row's old entry is
// left stale. Entries are only candidates: the caller checks each row's present value, so stale ones
// cost a check and never a wrong answer.

#include <cstddef>
#include <cstdint>
#include <vector>

class TParadoxStore;
class TPxValue;

class TTableValueIndex {
 public:
  using TRowId = uint32_t;

  // Files every row of Store by its value of Field (Null values are left out: a search never asks for
  // them).
  void Build(const TParadoxStore& Store, int Field);
  // Whether the field's values are spread enough for the index to pay: when a value is shared by many
  // rows on average, a scan finds the first of them sooner.
  bool Selective() const noexcept { return FSelective; }
  // A row was inserted or updated to Value.
  void Filed(TRowId Row, const TPxValue& Value);
  // A row was deleted or updated: its old entry is stale from now on.
  void Unfiled() noexcept { ++FStale; }
  // More stale entries than live ones: better built again.
  bool Worn() const noexcept { return FStale > FSorted.size() / 2 + RecentLimit; }
  // The rows that may hold Value, into Rows (cleared first); false, with Rows incomplete, when there
  // are more than Limit of them.
  bool Candidates(const TPxValue& Value, size_t Limit, std::vector<TRowId>& Rows) const;

 private:
  static constexpr size_t RecentLimit = 4096;
  static uint32_t Hash(const TPxValue& Value) noexcept;
  static uint64_t Entry(uint32_t Hash, TRowId Row) noexcept { return uint64_t(Hash) << 32 | Row; }
  void MergeRecent();

  std::vector<uint64_t> FSorted;  // hash in the high half, row id in the low half; ascending by hash
  std::vector<uint64_t> FRecent;  // filed since the last merge, unordered
  size_t FStale = 0;
  bool FSelective = true;
};
