#pragma once
// TTableOrder: the row ids of a table in an order of its own (IndexFieldNames). The ids are kept in
// chunks of about a thousand, with each row's chunk and place in it noted, so that an insert or delete
// anywhere moves one chunk's tail, a start per chunk and the places in that chunk, not the tail of a
// million ids and their positions; a row's position is two lookups and a position's row a search of
// the chunks' starts.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class TTableOrder {
 public:
  using TRowId = uint32_t;

  size_t Count() const noexcept { return FCount; }
  bool Empty() const noexcept { return FCount == 0; }
  // Position must be below Count().
  TRowId operator[](size_t Position) const {
    const size_t C = ChunkOf(Position);
    return FChunks[C][Position - FStarts[C]];
  }
  // -1 when Row is not in the order.
  int PositionOf(TRowId Row) const noexcept;

  void Assign(const std::vector<TRowId>& Rows);
  void Clear() noexcept;
  // Position may be Count() (append). A row is in the order at most once.
  void Insert(size_t Position, TRowId Row);
  void Erase(size_t Position);

  // The first position whose row does not satisfy Pred, for an order whose rows satisfying Pred all
  // come first.
  template <class TPred>
  size_t PartitionPoint(TPred Pred) const {
    auto Chunk = std::partition_point(FChunks.begin(), FChunks.end(), [&](const std::vector<TRowId>& C) { return Pred(C.back()); });
    if (Chunk == FChunks.end()) return FCount;
    const size_t C = size_t(Chunk - FChunks.begin());
    return FStarts[C] + size_t(std::partition_point(Chunk->begin(), Chunk->end(), Pred) - Chunk->begin());
  }

 private:
  static constexpr size_t ChunkRows = 1024;  // a chunk splits in two at twice this
  static constexpr uint32_t Absent = UINT32_MAX;
  struct TPlace {
    uint32_t Chunk = Absent;
    uint32_t Slot = 0;
  };

  size_t ChunkOf(size_t Position) const {
    // Reading rows one after another stays in a chunk, or steps into the next: no search.
    for (size_t C = FLastChunk; C < FLastChunk + 2 && C < FStarts.size(); ++C)
      if (Position >= FStarts[C] && Position - FStarts[C] < FChunks[C].size()) return FLastChunk = C;
    return FLastChunk = size_t(std::upper_bound(FStarts.begin(), FStarts.end(), Position) - FStarts.begin()) - 1;
  }
  void Shift(size_t FromChunk, ptrdiff_t By) noexcept;
  // Notes the places of the rows of chunks From.. (all of each), or of one chunk from Slot on.
  void NoteChunks(size_t From);
  void NoteSlots(size_t Chunk, size_t From);
  TPlace& PlaceOf(TRowId Row);

  std::vector<std::vector<TRowId>> FChunks;  // never an empty one
  std::vector<size_t> FStarts;               // by chunk: the position of its first row
  size_t FCount = 0;
  std::vector<TPlace> FPlaces;  // by row id - FIdBase
  TRowId FIdBase = 0;
  mutable size_t FLastChunk = 0;  // the chunk the last position was found in
};
