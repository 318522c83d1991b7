/*
 * Keeps row ids in display order, split into chunks of up to 2*ChunkRows ids so that inserting or
 * erasing one row moves only part of a chunk. FStarts holds each chunk's first position, and
 * FPlaces maps each row id, offset by FIdBase, to its chunk and slot. Every edit must update all
 * three together, and the places of any row that moves must be noted again.
 */
#include "platform/db/TableOrder.h"

int TTableOrder::PositionOf(TRowId Row) const noexcept {
  // An id outside the noted range was never placed, so it reads as absent, the same as an erased
  // row.
  if (Row < FIdBase || size_t(Row - FIdBase) >= FPlaces.size()) return -1;
  const TPlace& P = FPlaces[size_t(Row - FIdBase)];
  // The position is the chunk's first position plus the slot: slot 3 in a chunk starting at 10
  // gives 13.
  return P.Chunk == Absent ? -1 : int(FStarts[P.Chunk] + P.Slot);
}

void TTableOrder::Assign(const std::vector<TRowId>& Rows) {
  Clear();
  if (Rows.empty()) return;
  const auto [Min, Max] = std::minmax_element(Rows.begin(), Rows.end());
  FIdBase = *Min;
  // The place table spans every id from the least to the greatest: rows 5, 9 and 7 give FIdBase 5
  // and five places, two of them absent.
  FPlaces.assign(size_t(*Max - *Min) + 1, TPlace{});
  for (size_t At = 0; At < Rows.size(); At += ChunkRows) {
    const size_t End = std::min(Rows.size(), At + ChunkRows);
    FChunks.emplace_back(Rows.begin() + ptrdiff_t(At), Rows.begin() + ptrdiff_t(End));
    FStarts.push_back(At);
  }
  FCount = Rows.size();
  NoteChunks(0);
}

void TTableOrder::Clear() noexcept {
  FChunks.clear();
  FStarts.clear();
  FCount = 0;
  FPlaces.clear();
  FIdBase = 0;
}

void TTableOrder::Shift(size_t FromChunk, ptrdiff_t By) noexcept {
  for (size_t C = FromChunk; C < FStarts.size(); ++C) FStarts[C] = size_t(ptrdiff_t(FStarts[C]) + By);
}

void TTableOrder::NoteChunks(size_t From) {
  for (size_t C = From; C < FChunks.size(); ++C) NoteSlots(C, 0);
}

void TTableOrder::NoteSlots(size_t Chunk, size_t From) {
  const std::vector<TRowId>& Rows = FChunks[Chunk];
  for (size_t S = From; S < Rows.size(); ++S) FPlaces[size_t(Rows[S] - FIdBase)] = {uint32_t(Chunk), uint32_t(S)};
}

TTableOrder::TPlace& TTableOrder::PlaceOf(TRowId Row) {
  // A row id outside the noted range widens it (rows are made with growing ids, so mostly at the end).
  if (FPlaces.empty()) {
    FIdBase = Row;
  } else if (Row < FIdBase) {
    FPlaces.insert(FPlaces.begin(), size_t(FIdBase - Row), TPlace{});
    FIdBase = Row;
  }
  if (size_t(Row - FIdBase) >= FPlaces.size()) FPlaces.resize(size_t(Row - FIdBase) + 1);
  return FPlaces[size_t(Row - FIdBase)];
}

void TTableOrder::Insert(size_t Position, TRowId Row) {
  // This widens FPlaces first so that NoteSlots below can write the new row's place.
  PlaceOf(Row);
  if (FChunks.empty()) {
    FChunks.push_back({Row});
    FStarts.push_back(0);
    FCount = 1;
    NoteSlots(0, 0);
    return;
  }
  // The end of the order belongs to the last chunk.
  const size_t C = Position >= FCount ? FChunks.size() - 1 : ChunkOf(Position);
  std::vector<TRowId>& Chunk = FChunks[C];
  // When Position equals FCount, this is the last chunk's size, so the row is appended.
  const size_t Slot = Position - FStarts[C];
  Chunk.insert(Chunk.begin() + ptrdiff_t(Slot), Row);
  ++FCount;
  Shift(C + 1, 1);
  if (Chunk.size() < 2 * ChunkRows) {
    // Only the rows from Slot on changed slot.
    NoteSlots(C, Slot);
    return;
  }
  // The chunk has reached 2*ChunkRows, so it splits into two halves of ChunkRows each.
  std::vector<TRowId> Tail(Chunk.begin() + ptrdiff_t(ChunkRows), Chunk.end());
  Chunk.resize(ChunkRows);
  FChunks.insert(FChunks.begin() + ptrdiff_t(C + 1), std::move(Tail));
  FStarts.insert(FStarts.begin() + ptrdiff_t(C + 1), FStarts[C] + ChunkRows);
  // The chunks after the split are numbered one higher.
  NoteSlots(C, Slot);
  NoteChunks(C + 1);
}

void TTableOrder::Erase(size_t Position) {
  const size_t C = ChunkOf(Position);
  std::vector<TRowId>& Chunk = FChunks[C];
  const size_t Slot = Position - FStarts[C];
  // The place is cleared while Chunk[Slot] still names the row.
  FPlaces[size_t(Chunk[Slot] - FIdBase)] = TPlace{};
  Chunk.erase(Chunk.begin() + ptrdiff_t(Slot));
  --FCount;
  Shift(C + 1, -1);
  if (!Chunk.empty()) {
    NoteSlots(C, Slot);
    return;
  }
  // An emptied chunk is dropped, which moves every later chunk down one index.
  FChunks.erase(FChunks.begin() + ptrdiff_t(C));
  FStarts.erase(FStarts.begin() + ptrdiff_t(C));
  NoteChunks(C);
}
