#include "platform/db/TableSearch.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

#include "platform/db/paradox/ParadoxStore.h"

namespace {

// Orders entries by their high half (the hash) in four passes of 8 bits: a million of them in a
// fraction of what a comparison sort takes (few buckets keep the scattered writes in the cache).
void SortByHash(std::vector<uint64_t>& Entries) {
  std::vector<uint64_t> Into(Entries.size());
  for (int Shift = 32; Shift < 64; Shift += 8) {
    size_t Starts[257] = {};
    for (uint64_t E : Entries) ++Starts[size_t((E >> Shift) & 0xFF) + 1];
    for (size_t I = 1; I < 257; ++I) Starts[I] += Starts[I - 1];
    for (uint64_t E : Entries) Into[Starts[size_t((E >> Shift) & 0xFF)]++] = E;
    Entries.swap(Into);
  }
}

// Entries compare by their hash alone; rows of one hash stay in no particular order.
bool HashLess(uint64_t A, uint64_t B) noexcept { return A >> 32 < B >> 32; }

}  // namespace

uint32_t TTableValueIndex::Hash(const TPxValue& Value) noexcept {
  uint64_t H;
  switch (Value.Kind()) {
    case TPxValueKind::Text:
    case TPxValueKind::Bytes: H = std::hash<std::string_view>{}(Value.AsText()); break;
    case TPxValueKind::Float:
    case TPxValueKind::Timestamp: {
      const double D = Value.AsFloat();
      std::memcpy(&H, &D, sizeof H);
      break;
    }
    default: H = uint64_t(Value.AsInteger());
  }
  // Mixed so that neighbouring integers and the kind spread over the whole 32 bits.
  H ^= uint64_t(Value.Kind()) << 56;
  H *= 0x9E3779B97F4A7C15ull;
  return uint32_t(H >> 32);
}

void TTableValueIndex::Build(const TParadoxStore& Store, int Field) {
  FSorted.clear();
  FRecent.clear();
  FStale = 0;
  const size_t Count = Store.RecordCount();
  FSorted.reserve(Count);
  for (size_t P = 0; P < Count; ++P) {
    const TPxRowId Row = Store.RowAt(P);
    const TPxValue Value = Store.Value(Row, Field);
    if (!Value.IsNull()) FSorted.push_back(Entry(Hash(Value), Row));
  }
  SortByHash(FSorted);
  size_t Distinct = 0;
  for (size_t I = 0; I < FSorted.size(); ++I)
    if (I == 0 || FSorted[I] >> 32 != FSorted[I - 1] >> 32) ++Distinct;
  FSelective = Distinct * 4 >= FSorted.size();
  if (!FSelective) {
    FSorted.clear();
    FSorted.shrink_to_fit();
  }
}

void TTableValueIndex::Filed(TRowId Row, const TPxValue& Value) {
  if (!FSelective || Value.IsNull()) return;
  FRecent.push_back(Entry(Hash(Value), Row));
  if (FRecent.size() >= RecentLimit) MergeRecent();
}

void TTableValueIndex::MergeRecent() {
  std::sort(FRecent.begin(), FRecent.end(), HashLess);
  const size_t Old = FSorted.size();
  FSorted.insert(FSorted.end(), FRecent.begin(), FRecent.end());
  std::inplace_merge(FSorted.begin(), FSorted.begin() + ptrdiff_t(Old), FSorted.end(), HashLess);
  FRecent.clear();
}

bool TTableValueIndex::Candidates(const TPxValue& Value, size_t Limit, std::vector<TRowId>& Rows) const {
  Rows.clear();
  const uint32_t H = Hash(Value);
  for (auto It = std::lower_bound(FSorted.begin(), FSorted.end(), Entry(H, 0), HashLess); It != FSorted.end() && *It >> 32 == H; ++It) {
    if (Rows.size() >= Limit) return false;
    Rows.push_back(TRowId(*It));
  }
  for (uint64_t E : FRecent)
    if (E >> 32 == H) {
      if (Rows.size() >= Limit) return false;
      Rows.push_back(TRowId(E));
    }
  return true;
}
