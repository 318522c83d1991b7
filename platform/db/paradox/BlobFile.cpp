/*
 * Reads blob values from a table's blob file and plans writes into it. Read follows a TPxBlobRef
 * pointer either to a block of its own (slot 0xFF) or to a slot of a packed block, and checks each
 * header field against the file's size before it reads. Store and Release write nothing
 * themselves: they append TPxWrite entries for the caller and update the free-block map in memory,
 * which SaveState has saved once per change. Commit then files the released blocks as free, and
 * Rollback puts the saved end and map back. The free map is built on the first Store or Release by
 * EnsureScanned, and Forget drops it.
 */
#include "platform/db/paradox/BlobFile.h"

#include <cstring>
#include <iterator>

#include "platform/db/DBError.h"
#include "platform/db/paradox/ParadoxFormat.h"

namespace zv::detail {

namespace {

enum : uint8_t { BlockHeader = 0, BlockSingle = 2, BlockPacked = 3, BlockFree = 4 };
constexpr uint32_t SingleHeaderSize = 9;
// A packed block starts with 12 bytes and then 64 slot entries of 5 bytes, which Read indexes by
// slot; slot 3's entry, for example, starts at byte 12 + 15 = 27.
constexpr uint32_t PackedHeaderSize = 12 + 64 * 5;

[[noreturn]] void BadBlob(const std::string& Path, const std::string& Problem) {
  DatabaseError("Blob file '" + Path + "' is damaged: " + Problem);
}

}  // namespace

TPxBlobRef TPxBlobRef::Read(const uint8_t* P) { return {GetLE32(P), GetLE32(P + 4), GetLE16(P + 8)}; }

void TPxBlobRef::Write(uint8_t* P) const {
  PutLE32(P, Pointer);
  PutLE32(P + 4, Length);
  PutLE16(P + 8, Modification);
}

std::vector<uint8_t> TPxBlobFile::EmptyImage() {
  std::vector<uint8_t> Image(ChunkSize, 0);
  Image[0] = BlockHeader;
  PutLE16(&Image[1], 1);
  PutLE16(&Image[11], ChunkSize);
  PutLE16(&Image[13], ChunkSize);
  Image[16] = 0x10;
  PutLE16(&Image[17], 64);
  PutLE16(&Image[19], 0x800);
  return Image;
}

std::string TPxBlobFile::Read(const TPxBlobRef& Ref) const {
  const std::string& Path = FFile.Path();
  if (Ref.Length == 0) return {};
  if (Ref.Length > MaxLength) BadBlob(Path, "a value claims " + std::to_string(Ref.Length) + " bytes");
  if (!FFile.IsOpen()) DatabaseError("The blob file of this table is missing");
  // The top 24 bits give the block's byte offset, which must be a whole chunk past the header
  // block, and the low byte picks the slot. For example, 0x000020FF is the block at byte 8192
  // (chunk 2), holding a value of its own.
  uint64_t Block = Ref.Pointer & 0xFFFFFF00u;
  uint32_t Slot = Ref.Pointer & 0xFF;
  // Other writers leave the file's last block short, ending with its last value: only the bytes
  // read must lie inside the file.
  if (Block < ChunkSize || Block % ChunkSize != 0 || Block + SingleHeaderSize > FFile.Size())
    BadBlob(Path, "a record points outside the file");
  uint8_t Head[PackedHeaderSize] = {};
  // ReadSome may return fewer bytes near the file's end. HeadSize is kept so that a packed block
  // can be required to have its whole header, while a single block only needs the 9 bytes already
  // checked.
  size_t HeadSize = FFile.ReadSome(Block, Head, sizeof Head);
  if (Block + SingleHeaderSize + Ref.Length > FFile.Size()) BadBlob(Path, "a value runs past the end of the file");
  std::string Data(Ref.Length, '\0');
  if (Slot == 0xFF) {
    uint32_t Chunks = GetLE16(Head + 1);
    if (Head[0] != BlockSingle || Chunks == 0) BadBlob(Path, "a record points to a block that holds no value");
    if (GetLE32(Head + 3) != Ref.Length) BadBlob(Path, "a value's length does not match its record");
    // The value and its 9-byte header must fit in the block's chunks. A 5000-byte value needs 5009
    // bytes, so a 1-chunk block (4096) is rejected and a 2-chunk block (8192) is accepted.
    if (uint64_t(Ref.Length) + SingleHeaderSize > uint64_t(Chunks) * ChunkSize)
      BadBlob(Path, "a value runs past its block");
    FFile.ReadAt(Block + SingleHeaderSize, Data.data(), Data.size());
    return Data;
  }
  if (Head[0] != BlockPacked || Slot >= 64 || HeadSize < PackedHeaderSize) BadBlob(Path, "a record points to a block that holds no value");
  const uint8_t* Entry = Head + 12 + 5 * Slot;
  // A slot entry gives the value's start and its room, both in 16-byte paragraphs; entry bytes
  // 0x20 and 0x03 place the value at offset 512 with room for up to 48 bytes.
  uint32_t Offset = uint32_t(Entry[0]) * 16, Paragraphs = Entry[1];
  if (Offset < PackedHeaderSize || Ref.Length > Paragraphs * 16 || Offset + Ref.Length > ChunkSize)
    BadBlob(Path, "a packed value runs past its block");
  if (Block + Offset + Ref.Length > FFile.Size()) BadBlob(Path, "a value runs past the end of the file");
  FFile.ReadAt(Block + Offset, Data.data(), Data.size());
  return Data;
}

void TPxBlobFile::EnsureScanned() {
  if (FScanned) return;
  FScanned = true;
  // Counts the chunks in the file, rounding a short last block up. An empty file still counts its
  // header chunk, so new values start at chunk 1.
  FEndChunk = uint32_t((FFile.Size() + ChunkSize - 1) / ChunkSize);
  if (FEndChunk == 0) FEndChunk = 1;
  // Collect free blocks; a damaged chain of blocks just ends the scan (new values then go to the end).
  for (uint32_t Chunk = 1; Chunk < FEndChunk;) {
    uint8_t Head[3];
    if (FFile.ReadSome(uint64_t(Chunk) * ChunkSize, Head, 3) != 3) break;
    uint32_t Chunks = GetLE16(Head + 1);
    // A block header that does not hold up (no chunks, an unknown type, or a block running past
    // the end) stops the walk. The blocks before it are still collected.
    if (Chunks == 0 || Head[0] < BlockSingle || Head[0] > BlockFree || Chunk + Chunks > FEndChunk) break;
    if (Head[0] == BlockFree) AddFree(Chunk, Chunks);
    Chunk += Chunks;
  }
}

// Neighbouring free blocks merge: a value taken from the merged space overwrites the whole of it and
// writes a header for what is left, so the separate headers in the file never matter.
void TPxBlobFile::AddFree(uint32_t First, uint32_t Chunks) {
  auto Next = FFree.lower_bound(First);
  if (Next != FFree.begin()) {
    auto Prev = std::prev(Next);
    // Joins the free block that ends exactly at First. Given free {4:2} and First 6 with 3 chunks,
    // the result is {4:5}; a free block starting at 9 would then be joined as well.
    if (Prev->first + Prev->second == First) {
      First = Prev->first;
      Chunks += Prev->second;
      FFree.erase(Prev);
    }
  }
  if (Next != FFree.end() && First + Chunks == Next->first) {
    Chunks += Next->second;
    FFree.erase(Next);
  }
  FFree[First] = Chunks;
}

void TPxBlobFile::SaveState() {
  // Only the first Store or Release of a change saves the state, so Rollback returns to where the
  // whole change started, not to the last call.
  if (!FSaved) FSaved.emplace(FEndChunk, FFree);
}

uint32_t TPxBlobFile::Store(const std::string& Data, std::vector<TPxWrite>& Writes) {
  if (Data.size() > MaxLength) DatabaseError("A blob value of " + std::to_string(Data.size()) + " bytes is too large");
  if (!FFile.IsOpen()) DatabaseError("The blob file of this table is missing");
  EnsureScanned();
  SaveState();
  // Counts the chunks needed for the value plus its 9-byte header: 4087 bytes fit in one chunk,
  // while 4088 need two.
  uint32_t Chunks = uint32_t((Data.size() + SingleHeaderSize + ChunkSize - 1) / ChunkSize);
  uint32_t First = 0, Rest = 0;
  // First fit in chunk order. The lowest-numbered free block that is big enough is taken, and its
  // remainder goes back into the map under its new first chunk.
  for (auto It = FFree.begin(); It != FFree.end(); ++It) {
    if (It->second < Chunks) continue;
    First = It->first;
    Rest = It->second - Chunks;
    FFree.erase(It);
    if (Rest > 0) FFree[First + Chunks] = Rest;
    break;
  }
  // First stays 0 only when no free block fitted, because chunk 0 is the header and is never in
  // the map.
  if (First == 0) {
    // The cap keeps First * ChunkSize below 2^32 with the low byte clear for the slot: 0xFFFFF
    // chunks end at byte 0xFFFFF000.
    if (uint64_t(FEndChunk) + Chunks > 0xFFFFF) DatabaseError("The blob file '" + FFile.Path() + "' is full");
    First = FEndChunk;
    FEndChunk += Chunks;
  }
  TPxWrite Block{FFileIndex, uint64_t(First) * ChunkSize, std::vector<uint8_t>(size_t(Chunks) * ChunkSize, 0)};
  Block.Data[0] = BlockSingle;
  PutLE16(&Block.Data[1], Chunks);
  PutLE32(&Block.Data[3], uint32_t(Data.size()));
  PutLE16(&Block.Data[7], 1);
  std::memcpy(&Block.Data[SingleHeaderSize], Data.data(), Data.size());
  Writes.push_back(std::move(Block));
  if (Rest > 0) {
    // What is left of a reused free block stays free.
    TPxWrite Tail{FFileIndex, uint64_t(First + Chunks) * ChunkSize, std::vector<uint8_t>(3)};
    Tail.Data[0] = BlockFree;
    PutLE16(&Tail.Data[1], Rest);
    Writes.push_back(std::move(Tail));
  }
  // Returns the block's byte offset with slot 0xFF, the form Read takes as a block of its own.
  return First * ChunkSize | 0xFF;
}

void TPxBlobFile::Release(uint32_t Pointer, std::vector<TPxWrite>& Writes) {
  if (Pointer == 0 || !FFile.IsOpen() || !FFile.Writable()) return;
  uint64_t Block = Pointer & 0xFFFFFF00u;
  uint32_t Slot = Pointer & 0xFF;
  if (Block < ChunkSize || Block % ChunkSize != 0 || Block + SingleHeaderSize > FFile.Size()) return;
  uint8_t Head[3];
  FFile.ReadAt(Block, Head, 3);
  EnsureScanned();
  SaveState();
  if (Slot == 0xFF) {
    // A damaged reference frees nothing rather than someone else's block.
    uint32_t Chunks = GetLE16(Head + 1);
    // Also rejects a block whose chunk count runs past the known end of the file.
    if (Head[0] != BlockSingle || Chunks == 0 || Block / ChunkSize + Chunks > FEndChunk) return;
    TPxWrite Free{FFileIndex, Block, {BlockFree, Head[1], Head[2]}};
    Writes.push_back(std::move(Free));
    // Released blocks join the free map only at Commit, so Store in the same change never reuses
    // space that a rollback would need back.
    FReleased.emplace_back(uint32_t(Block / ChunkSize), Chunks);
  } else if (Head[0] == BlockPacked && Slot < 64) {
    // A packed value is freed by zeroing its 5-byte slot entry; its space inside the packed block
    // is not tracked for reuse.
    Writes.push_back({FFileIndex, Block + 12 + 5 * Slot, std::vector<uint8_t>(5, 0)});
  }
}

void TPxBlobFile::Commit() {
  // AddFree merges each released block with its free neighbours.
  for (auto [First, Chunks] : FReleased) AddFree(First, Chunks);
  FReleased.clear();
  FSaved.reset();
}

void TPxBlobFile::Rollback() {
  if (FSaved) {
    FEndChunk = FSaved->first;
    FFree = std::move(FSaved->second);
  }
  FReleased.clear();
  FSaved.reset();
}

void TPxBlobFile::Forget() {
  // The next Store or Release scans the file again.
  FScanned = false;
  FEndChunk = 0;
  FFree.clear();
  FReleased.clear();
  FSaved.reset();
}

}  // namespace zv::detail
