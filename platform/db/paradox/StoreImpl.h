#pragma once
// The inside of TParadoxStore, shared by the files that implement it.

#include <map>
#include <optional>
#include <unordered_map>

#include "platform/base/LargePages.h"
#include "platform/db/paradox/BlobFile.h"
#include "platform/db/paradox/CodePage.h"
#include "platform/db/paradox/ParadoxFile.h"
#include "platform/db/paradox/ParadoxFormat.h"
#include "platform/db/paradox/ParadoxStore.h"
#include "platform/db/paradox/RowOrder.h"

namespace zv::detail {

enum : uint8_t { DbFileIndex = 0, PxFileIndex = 1, MbFileIndex = 2, StoreFileCount = 3 };
constexpr TPxRowId NoRow = TPxRowId(-1);

struct TStoreBlock {
  uint16_t Next = 0;
  uint16_t Prev = 0;
  std::vector<TPxRowId> Rows;
};

// A change being prepared: the new state of every block it touches and of the header numbers, the new
// bytes of the rows it writes, and the blob file writes it needs. Nothing in the store changes until
// the files have been written.
struct TStoreEdit {
  std::map<uint16_t, TStoreBlock> Blocks;
  std::vector<uint16_t> FreeBlocks;
  std::unordered_map<TPxRowId, std::vector<uint8_t>> Records;
  std::vector<TPxWrite> BlobWrites;
  uint32_t RecordCount = 0;
  uint16_t FirstBlock = 0, LastBlock = 0, FileBlocks = 0;
  int32_t AutoIncrement = 0;
};

// What a store held before the first change of a batch (rows and blocks only as they are first
// changed), to put back if the batch is rolled back.
struct TStoreBatchStart {
  TPxHeader Header;
  std::vector<uint8_t> HeaderImage, IndexImage;
  bool IndexStale = false;
  std::vector<uint32_t> LeafOf;
  size_t LeafCount = 0;
  size_t Rows = 0;  // RowBlock's size
  std::vector<uint16_t> RowBlock;
  std::unordered_map<TPxRowId, std::vector<uint8_t>> Records;
  size_t BlockCount = 0;
  std::map<uint16_t, TStoreBlock> Blocks;
  std::vector<uint16_t> FreeBlocks;
  TPxRowOrder Order;
};

// Encodes a blob field's value into the field's bytes (leading bytes, then the reference), planning the
// blob file writes when the value does not fit the record.
void EncodeBlobField(const TPxFieldDef& Field, const TPxValue& Value, uint8_t* Out, const TCodePage& Page,
                     TPxBlobFile* Blobs, std::vector<TPxWrite>& Writes);

// Encodes every field but the blob fields. AutoIncrement is the counter: a Null autoincrement value takes
// the next number (or Old's when given), an explicit one raises the counter to it.
void EncodeRecordFields(const TPxHeader& Header, const std::vector<size_t>& Offsets, const TPxRow& Values, const uint8_t* Old,
                        const TCodePage& Page, int32_t& AutoIncrement, uint8_t* Out);

// Path helpers: the file in Folder whose name matches Name ignoring case ("" when none).
std::string FindFileIgnoringCase(const std::string& Folder, const std::string& Name);

}  // namespace zv::detail

struct TParadoxStore::TImpl {
  std::string Path, IndexPath, BlobPath, JournalPath;
  zv::detail::TPxFile Db, Px, Mb;
  std::unique_ptr<zv::detail::TPxJournal> Journal;
  zv::detail::TPxHeader Header;
  std::vector<uint8_t> HeaderImage;  // the header as it is on disk
  // The primary index as the data calls for it, made at the first change. It is on disk unless
  // IndexStale (the file was missing, older or written by another program): the next change then
  // writes where the file differs from it, through the journal with the change itself.
  std::vector<uint8_t> IndexImage;
  bool IndexKnown = false, IndexStale = false;
  std::vector<uint32_t> LeafOf;      // by block number: its entry in the index's leaves
  size_t LeafCount = 0;
  zv::detail::TCodePage Page{1252};
  std::unique_ptr<zv::detail::TPxBlobFile> Blobs;
  bool IsReadOnly = false;
  bool Broken = false;  // a failed change could not be undone: reopen to recover
  bool IsDurable = true;

  // A batch: its depth of brackets, whether it was rolled back, and what the store held before it.
  int BatchDepth = 0;
  bool BatchFailed = false;
  std::optional<zv::detail::TStoreBatchStart> BatchStart;
  size_t RecordSize = 0, KeySize = 0, BlockSize = 0, PerBlock = 0;
  std::vector<size_t> FieldOffsets;

  // Row ids from IdBase on have a slot in Arena (RecordSize bytes) and RowBlock (their block, 0 once
  // deleted); Empty moves IdBase past every id given out so far. The arena of a large table takes large
  // pages, each made as it is first written (a grown arena's spare capacity stays unmade).
  TPxRowId IdBase = 0;
  std::vector<uint8_t, zv::TLargePageAllocator<uint8_t, false>> Arena;
  std::vector<uint16_t> RowBlock;
  std::vector<zv::detail::TStoreBlock> Blocks;  // by block number; [0] unused
  std::vector<uint16_t> FreeBlocks;             // blocks in the file but not in the chain
  zv::detail::TPxRowOrder Order;                // row ids in table order
  mutable std::vector<uint32_t> PositionCache;  // unkeyed tables: position by id - IdBase
  mutable bool PositionsValid = false;

  std::map<int, TObserver> Observers;
  int NextObserver = 1;

  // Reading. Load takes the table's lock and reads it; false when the file at Path changed meanwhile
  // (a create finished): open it again.
  bool Load();
  const uint8_t* Record(TPxRowId Row) const { return Arena.data() + size_t(Row - IdBase) * RecordSize; }
  bool IsLive(TPxRowId Row) const noexcept {
    return Row >= IdBase && size_t(Row - IdBase) < RowBlock.size() && RowBlock[Row - IdBase] != 0;
  }
  void CheckRow(TPxRowId Row) const;
  TPxValue FieldValue(const uint8_t* Record, int Field) const;
  // A blob field's value (P: the field in the record): its bytes as Text for a memo, else as Bytes,
  // Null when it has none. They are in the record, or in Read (given empty) when they come from the
  // blob file.
  zv::detail::TPxRawValue BlobValue(const TPxFieldDef& Field, const uint8_t* P, std::string& Read) const;
  size_t LowerBoundBytes(const uint8_t* Key, size_t Size) const;
  std::vector<uint8_t> EncodeKey(const TPxRow& Key, size_t& Size) const;

  // Changing.
  void CheckWritable() const;
  void PrepareChange();
  std::vector<uint8_t> EncodeRecord(const TPxRow& Values, const uint8_t* Old, zv::detail::TStoreEdit& Edit) const;
  void EncodeBlobs(const TPxRow& Values, const uint8_t* Old, uint8_t* Record, zv::detail::TStoreEdit& Edit) const;
  void ReleaseBlobs(const uint8_t* Record, zv::detail::TStoreEdit& Edit) const;
  zv::detail::TStoreEdit BeginEdit() const;
  const zv::detail::TStoreBlock& PeekBlock(const zv::detail::TStoreEdit& Edit, uint16_t Number) const;
  zv::detail::TStoreBlock& StageBlock(zv::detail::TStoreEdit& Edit, uint16_t Number) const;
  uint16_t AllocateBlock(zv::detail::TStoreEdit& Edit) const;
  void InsertRow(zv::detail::TStoreEdit& Edit, TPxRowId Row, TPxRowId After) const;
  void RemoveRow(zv::detail::TStoreEdit& Edit, TPxRowId Row) const;
  const uint8_t* EditRecord(const zv::detail::TStoreEdit& Edit, TPxRowId Row) const;
  std::vector<uint8_t> BlockImage(const zv::detail::TStoreEdit& Edit, const zv::detail::TStoreBlock& Block) const;
  std::vector<uint8_t> IndexImageFor(const zv::detail::TStoreEdit* Edit) const;
  using TIndexUndo = std::vector<std::pair<size_t, std::vector<uint8_t>>>;
  bool IndexNeedsRebuild(const zv::detail::TStoreEdit& Edit) const;
  void PatchIndex(const zv::detail::TStoreEdit& Edit, std::vector<zv::detail::TPxWrite>& Writes, TIndexUndo& Undo);
  void MapLeaves();
  void Commit(zv::detail::TStoreEdit& Edit);
  void SaveBatchStart();
  void RevertToBatchStart();
  void JournalFailed();
  void Notify(const TPxChange& Change);
  [[noreturn]] void KeyViolation() const;
};
