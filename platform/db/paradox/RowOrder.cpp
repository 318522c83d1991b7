#include "platform/db/paradox/RowOrder.h"

namespace zv::detail {

void TPxRowOrder::Assign(const std::vector<TPxRowId>& Rows) {
  Clear();
  for (size_t At = 0; At < Rows.size(); At += ChunkRows) {
    size_t End = std::min(Rows.size(), At + ChunkRows);
    FChunks.emplace_back(Rows.begin() + ptrdiff_t(At), Rows.begin() + ptrdiff_t(End));
    FStarts.push_back(At);
  }
  FCount = Rows.size();
}

void TPxRowOrder::Clear() noexcept {
  FChunks.clear();
  FStarts.clear();
  FCount = 0;
}

void TPxRowOrder::Shift(size_t FromChunk, ptrdiff_t By) noexcept {
  for (size_t C = FromChunk; C < FStarts.size(); ++C) FStarts[C] = size_t(ptrdiff_t(FStarts[C]) + By);
}

void TPxRowOrder::Insert(size_t Position, TPxRowId Row) {
  if (FChunks.empty()) {
    FChunks.push_back({Row});
    FStarts.push_back(0);
    FCount = 1;
    return;
  }
  size_t C = ChunkOf(Position);
  std::vector<TPxRowId>& Chunk = FChunks[C];
  Chunk.insert(Chunk.begin() + ptrdiff_t(Position - FStarts[C]), Row);
  ++FCount;
  Shift(C + 1, 1);
  if (Chunk.size() < 2 * ChunkRows) return;
  std::vector<TPxRowId> Tail(Chunk.begin() + ptrdiff_t(ChunkRows), Chunk.end());
  Chunk.resize(ChunkRows);
  FChunks.insert(FChunks.begin() + ptrdiff_t(C + 1), std::move(Tail));
  FStarts.insert(FStarts.begin() + ptrdiff_t(C + 1), FStarts[C] + ChunkRows);
}

void TPxRowOrder::Erase(size_t Position) {
  size_t C = ChunkOf(Position);
  std::vector<TPxRowId>& Chunk = FChunks[C];
  Chunk.erase(Chunk.begin() + ptrdiff_t(Position - FStarts[C]));
  --FCount;
  Shift(C + 1, -1);
  if (!Chunk.empty()) return;
  FChunks.erase(FChunks.begin() + ptrdiff_t(C));
  FStarts.erase(FStarts.begin() + ptrdiff_t(C));
}

}  // namespace zv::detail
