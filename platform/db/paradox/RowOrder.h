#pragma once
// TPxRowOrder: the row ids of a table in table order, kept in chunks of about a thousand so that an
// insert or delete anywhere moves one chunk's tail and a count per chunk, not the tail of a million
// ids. Reaching a position is a search of the chunks' starts.

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/db/paradox/ParadoxTypes.h"

namespace zv::detail {

class TPxRowOrder {
 public:
  size_t Count() const noexcept { return FCount; }
  TPxRowId operator[](size_t Position) const {
    size_t C = ChunkOf(Position);
    return FChunks[C][Position - FStarts[C]];
  }

  void Assign(const std::vector<TPxRowId>& Rows);
  void Clear() noexcept;
  // Position may be Count() (append).
  void Insert(size_t Position, TPxRowId Row);
  void Erase(size_t Position);

  // The first position whose row is not Less than the key (Less(Row) tells), for an order sorted so.
  template <class TLess>
  size_t LowerBound(TLess Less) const {
    auto Chunk = std::partition_point(FChunks.begin(), FChunks.end(), [&](const std::vector<TPxRowId>& C) { return Less(C.back()); });
    if (Chunk == FChunks.end()) return FCount;
    size_t C = size_t(Chunk - FChunks.begin());
    return FStarts[C] + size_t(std::partition_point(Chunk->begin(), Chunk->end(), Less) - Chunk->begin());
  }

  // Calls Visit(Position, Row) for every row in order.
  template <class TVisit>
  void ForEach(TVisit Visit) const {
    size_t Position = 0;
    for (const std::vector<TPxRowId>& Chunk : FChunks)
      for (TPxRowId Row : Chunk) Visit(Position++, Row);
  }

 private:
  static constexpr size_t ChunkRows = 1024;  // a chunk splits in two at twice this

  size_t ChunkOf(size_t Position) const {
    // Reading rows one after another stays in a chunk, or steps into the next: no search.
    for (size_t C = FLastChunk; C < FLastChunk + 2 && C < FStarts.size(); ++C)
      if (Position >= FStarts[C] && Position - FStarts[C] < FChunks[C].size()) return FLastChunk = C;
    return FLastChunk = size_t(std::upper_bound(FStarts.begin(), FStarts.end(), Position) - FStarts.begin()) - 1;
  }
  void Shift(size_t FromChunk, ptrdiff_t By) noexcept;

  std::vector<std::vector<TPxRowId>> FChunks;  // never an empty one
  std::vector<size_t> FStarts;                 // by chunk: the position of its first row
  size_t FCount = 0;
  mutable size_t FLastChunk = 0;  // the chunk the last position was found in
};

}  // namespace zv::detail
