// Changing tables: each insert, update and delete is prepared as a TStoreEdit, written through the
// journal, and only then made the store's state.

#include <algorithm>
#include <cstring>

#include "platform/db/DBError.h"
#include "platform/db/paradox/PrimaryIndex.h"
#include "platform/db/paradox/StoreImpl.h"

using namespace zv::detail;

namespace {

// Blob allocations a change planned are forgotten unless the change was committed.
struct TBlobPlanGuard {
  TPxBlobFile& Blobs;
  ~TBlobPlanGuard() { Blobs.Rollback(); }
};

// Adds writes for the bytes of New that differ from Old, one span per Chunk-sized piece, and the part
// of New beyond Old whole.
void AddChangedSpans(std::vector<TPxWrite>& Writes, uint8_t File, const std::vector<uint8_t>& Old, const std::vector<uint8_t>& New,
                     size_t Chunk) {
  for (size_t At = 0; At < New.size(); At += Chunk) {
    if (At >= Old.size()) {
      Writes.push_back({File, At, std::vector<uint8_t>(New.begin() + At, New.end())});
      return;
    }
    size_t End = std::min(At + Chunk, New.size()), OldEnd = std::min(End, Old.size());
    if (OldEnd == End && std::memcmp(Old.data() + At, New.data() + At, End - At) == 0) continue;
    auto Differs = [&](size_t I) { return I >= OldEnd || Old[I] != New[I]; };
    size_t First = At;
    while (First < End && !Differs(First)) ++First;
    if (First == End) continue;
    size_t Last = End - 1;
    while (!Differs(Last)) --Last;
    Writes.push_back({File, First, std::vector<uint8_t>(New.begin() + First, New.begin() + Last + 1)});
  }
}

}  // namespace

void TParadoxStore::TImpl::CheckWritable() const {
  if (IsReadOnly) DatabaseError("Table '" + Path + "' is read-only");
  if (Broken) DatabaseError("Table '" + Path + "' could not be written and must be reopened");
  if (BatchFailed) DatabaseError("The batch of changes to table '" + Path + "' was rolled back; end it before changing the table again");
  // Writing into files that were removed or replaced would lose the change without a word.
  for (const TPxFile* File : {&Db, &Px, &Mb})
    if (File->IsOpen() && !File->StillAtPath())
      DatabaseError("Table '" + Path + "' was removed or replaced by another program; reopen it");
}

// What a change needs that opening leaves alone, so that reading a table writes nothing: a blob file
// for a table with blob fields that has none, an index file for a keyed table that has none, and the
// index the data calls for, compared with the one on disk. A file made here is empty (the blob file
// a valid one without values) until a change is written into it through the journal.
void TParadoxStore::TImpl::PrepareChange() {
  bool HasBlobs = std::any_of(Header.Fields.begin(), Header.Fields.end(), [](const TPxFieldDef& F) { return PxIsBlobType(F.Type); });
  // A file made only in part is closed again, to be made whole by the next change.
  if (HasBlobs && !Mb.IsOpen()) {
    try {
      Mb.Create(BlobPath);
      std::vector<uint8_t> Empty = TPxBlobFile::EmptyImage();
      Mb.WriteAt(0, Empty.data(), Empty.size());
      Mb.Truncate(Empty.size());
      Mb.Sync();
      PxSyncFolderOf(BlobPath);
    } catch (...) {
      Mb.Close();
      throw;
    }
  }
  if (KeySize == 0 || IndexKnown) return;
  if (!Px.IsOpen()) {
    try {
      Px.Create(IndexPath);
      PxSyncFolderOf(IndexPath);
    } catch (...) {
      Px.Close();
      throw;
    }
  }
  IndexImage = IndexImageFor(nullptr);
  MapLeaves();
  // Bytes past the image are blocks the index no longer uses (the file never shrinks in a change).
  std::vector<uint8_t> OnDisk(IndexImage.size());
  IndexStale = Px.ReadSome(0, OnDisk.data(), OnDisk.size()) != OnDisk.size() || OnDisk != IndexImage;
  IndexKnown = true;
}

void TParadoxStore::TImpl::KeyViolation() const { DatabaseError("Key violation in table '" + Path + "'"); }

std::vector<uint8_t> TParadoxStore::TImpl::EncodeRecord(const TPxRow& Values, const uint8_t* Old, TStoreEdit& Edit) const {
  std::vector<uint8_t> Out(RecordSize, 0);
  EncodeRecordFields(Header, FieldOffsets, Values, Old, Page, Edit.AutoIncrement, Out.data());
  return Out;
}

void TParadoxStore::TImpl::EncodeBlobs(const TPxRow& Values, const uint8_t* Old, uint8_t* Rec, TStoreEdit& Edit) const {
  for (size_t I = 0; I < Header.Fields.size(); ++I) {
    const TPxFieldDef& F = Header.Fields[I];
    if (!PxIsBlobType(F.Type)) continue;
    uint8_t* Out = Rec + FieldOffsets[I];
    size_t Width = size_t(F.Size) + 10;
    if (Old) {
      // An unchanged value keeps its place in the blob file.
      const uint8_t* Was = Old + FieldOffsets[I];
      bool Same = false;
      try {
        Same = FieldValue(Old, int(I)) == (Values[I].IsNull() ? TPxValue()
                                            : F.Type == TPxFieldType::Memo ? TPxValue::Text(Values[I].AsText())
                                                                           : TPxValue::Bytes(Values[I].AsText()));
      } catch (const EDatabaseError&) {
        // A damaged old value is replaced, and its space not reused.
      }
      if (Same && (Values[I].IsNull() || Values[I].Kind() == TPxValueKind::Text || Values[I].Kind() == TPxValueKind::Bytes)) {
        std::memcpy(Out, Was, Width);
        continue;
      }
      TPxBlobRef Ref = TPxBlobRef::Read(Was + F.Size);
      if (Ref.Pointer != 0 && Ref.Length != 0) Blobs->Release(Ref.Pointer, Edit.BlobWrites);
    }
    EncodeBlobField(F, Values[I], Out, Page, Blobs.get(), Edit.BlobWrites);
  }
}

void TParadoxStore::TImpl::ReleaseBlobs(const uint8_t* Rec, TStoreEdit& Edit) const {
  for (size_t I = 0; I < Header.Fields.size(); ++I) {
    const TPxFieldDef& F = Header.Fields[I];
    if (!PxIsBlobType(F.Type)) continue;
    TPxBlobRef Ref = TPxBlobRef::Read(Rec + FieldOffsets[I] + F.Size);
    if (Ref.Pointer != 0 && Ref.Length != 0) Blobs->Release(Ref.Pointer, Edit.BlobWrites);
  }
}

TStoreEdit TParadoxStore::TImpl::BeginEdit() const {
  TStoreEdit Edit;
  Edit.FreeBlocks = FreeBlocks;
  Edit.RecordCount = Header.RecordCount;
  Edit.FirstBlock = Header.FirstBlock;
  Edit.LastBlock = Header.LastBlock;
  Edit.FileBlocks = Header.FileBlocks;
  Edit.AutoIncrement = Header.AutoIncrement;
  return Edit;
}

const TStoreBlock& TParadoxStore::TImpl::PeekBlock(const TStoreEdit& Edit, uint16_t Number) const {
  static const TStoreBlock Unused;
  auto It = Edit.Blocks.find(Number);
  if (It != Edit.Blocks.end()) return It->second;
  return Number < Blocks.size() ? Blocks[Number] : Unused;
}

TStoreBlock& TParadoxStore::TImpl::StageBlock(TStoreEdit& Edit, uint16_t Number) const {
  auto [It, Added] = Edit.Blocks.try_emplace(Number);
  if (Added && Number < Blocks.size()) It->second = Blocks[Number];
  return It->second;
}

uint16_t TParadoxStore::TImpl::AllocateBlock(TStoreEdit& Edit) const {
  uint16_t Number;
  if (!Edit.FreeBlocks.empty()) {
    Number = Edit.FreeBlocks.back();
    Edit.FreeBlocks.pop_back();
  } else {
    if (Edit.FileBlocks == 0xFFFF) DatabaseError("Table '" + Path + "' is full");
    Number = ++Edit.FileBlocks;
  }
  Edit.Blocks[Number] = TStoreBlock{};
  return Number;
}

void TParadoxStore::TImpl::InsertRow(TStoreEdit& Edit, TPxRowId Row, TPxRowId After) const {
  uint16_t Number;
  size_t Slot = 0;
  if (After == NoRow) {
    if (Edit.FirstBlock == 0) {
      Number = AllocateBlock(Edit);
      Edit.FirstBlock = Edit.LastBlock = Number;
      StageBlock(Edit, Number).Rows.push_back(Row);
      return;
    }
    Number = Edit.FirstBlock;
  } else {
    Number = RowBlock[After - IdBase];
    const auto& Rows = PeekBlock(Edit, Number).Rows;
    Slot = size_t(std::find(Rows.begin(), Rows.end(), After) - Rows.begin()) + 1;
  }
  TStoreBlock& Block = StageBlock(Edit, Number);
  if (Block.Rows.size() < PerBlock) {
    Block.Rows.insert(Block.Rows.begin() + Slot, Row);
    return;
  }
  // A full block: link a new one after it and either start it with the row (at the end of the table,
  // so appending fills blocks) or split the records between the two.
  uint16_t Added = AllocateBlock(Edit);
  TStoreBlock& New = Edit.Blocks[Added];
  New.Prev = Number;
  New.Next = Block.Next;
  if (Block.Next)
    StageBlock(Edit, Block.Next).Prev = Added;
  else
    Edit.LastBlock = Added;
  Block.Next = Added;
  if (Slot == Block.Rows.size() && New.Next == 0) {
    New.Rows.push_back(Row);
    return;
  }
  std::vector<TPxRowId> All = Block.Rows;
  All.insert(All.begin() + Slot, Row);
  size_t Keep = (All.size() + 1) / 2;
  Block.Rows.assign(All.begin(), All.begin() + Keep);
  New.Rows.assign(All.begin() + Keep, All.end());
}

void TParadoxStore::TImpl::RemoveRow(TStoreEdit& Edit, TPxRowId Row) const {
  uint16_t Number = RowBlock[Row - IdBase];
  TStoreBlock& Block = StageBlock(Edit, Number);
  Block.Rows.erase(std::find(Block.Rows.begin(), Block.Rows.end(), Row));
  if (!Block.Rows.empty() || (Block.Prev == 0 && Block.Next == 0)) return;
  // An emptied block leaves the chain (the last one stays, empty).
  if (Block.Prev)
    StageBlock(Edit, Block.Prev).Next = Block.Next;
  else
    Edit.FirstBlock = Block.Next;
  if (Block.Next)
    StageBlock(Edit, Block.Next).Prev = Block.Prev;
  else
    Edit.LastBlock = Block.Prev;
  Block = TStoreBlock{};
  Edit.FreeBlocks.push_back(Number);
}

const uint8_t* TParadoxStore::TImpl::EditRecord(const TStoreEdit& Edit, TPxRowId Row) const {
  auto It = Edit.Records.find(Row);
  return It != Edit.Records.end() ? It->second.data() : Record(Row);
}

std::vector<uint8_t> TParadoxStore::TImpl::BlockImage(const TStoreEdit& Edit, const TStoreBlock& Block) const {
  std::vector<uint8_t> Image(BlockSize, 0);
  PutLE16(Image.data(), Block.Next);
  PutLE16(Image.data() + 2, Block.Prev);
  PutLE16(Image.data() + 4, uint16_t((int(Block.Rows.size()) - 1) * int(RecordSize)));
  uint8_t* Out = Image.data() + PxBlockHeaderSize;
  for (TPxRowId Row : Block.Rows) {
    std::memcpy(Out, EditRecord(Edit, Row), RecordSize);
    Out += RecordSize;
  }
  return Image;
}

std::vector<uint8_t> TParadoxStore::TImpl::IndexImageFor(const TStoreEdit* Edit) const {
  static const TStoreEdit NoEdit;
  const TStoreEdit& E = Edit ? *Edit : NoEdit;
  std::vector<TPxIndexLeaf> Leaves;
  size_t Limit = size_t(Edit ? Edit->FileBlocks : Header.FileBlocks);
  for (uint16_t Number = Edit ? Edit->FirstBlock : Header.FirstBlock; Number != 0 && Leaves.size() <= Limit;) {
    const TStoreBlock& Block = PeekBlock(E, Number);
    if (!Block.Rows.empty()) Leaves.push_back({EditRecord(E, Block.Rows.front()), Number, uint16_t(Block.Rows.size())});
    Number = Block.Next;
  }
  return BuildPrimaryIndex(Header, Leaves);
}

void TParadoxStore::TImpl::MapLeaves() {
  LeafOf.assign(Blocks.size(), uint32_t(-1));
  LeafCount = 0;
  for (uint16_t Number = Header.FirstBlock; Number != 0 && LeafCount < Blocks.size(); Number = Blocks[Number].Next)
    if (!Blocks[Number].Rows.empty()) LeafOf[Number] = uint32_t(LeafCount++);
}

// Whether Edit makes a block join, leave or change places in the chain, which the index is rebuilt
// for; most changes only patch the entries of the blocks they touch.
bool TParadoxStore::TImpl::IndexNeedsRebuild(const TStoreEdit& Edit) const {
  if (Edit.FirstBlock != Header.FirstBlock || Edit.LastBlock != Header.LastBlock || Edit.FileBlocks != Header.FileBlocks) return true;
  for (const auto& [Number, Block] : Edit.Blocks) {
    const TStoreBlock& Old = Blocks[Number];
    if (Old.Next != Block.Next || Old.Prev != Block.Prev || Old.Rows.empty() != Block.Rows.empty() ||
        (LeafOf[Number] == uint32_t(-1) && !Block.Rows.empty()))
      return true;
  }
  return false;
}

// Patches the index image in place for Edit, adding the writes of what changed and keeping the bytes
// it replaced in Undo (to put back, last first, when the change fails).
void TParadoxStore::TImpl::PatchIndex(const TStoreEdit& Edit, std::vector<TPxWrite>& Writes, TIndexUndo& Undo) {
  for (const auto& [Number, Block] : Edit.Blocks) {
    if (Block.Rows.empty()) continue;
    auto Spans = PrimaryIndexPatchSpans(Header, LeafCount, LeafOf[Number]);
    size_t First = Undo.size();
    for (auto [Offset, Length] : Spans) Undo.emplace_back(Offset, std::vector<uint8_t>(IndexImage.begin() + ptrdiff_t(Offset), IndexImage.begin() + ptrdiff_t(Offset + Length)));
    PatchPrimaryIndex(IndexImage, Header, LeafCount, LeafOf[Number], {EditRecord(Edit, Block.Rows.front()), Number, uint16_t(Block.Rows.size())});
    for (size_t I = First; I < Undo.size(); ++I) {
      auto& [Offset, Old] = Undo[I];
      if (std::memcmp(IndexImage.data() + Offset, Old.data(), Old.size()) != 0)
        Writes.push_back({PxFileIndex, Offset, std::vector<uint8_t>(IndexImage.begin() + ptrdiff_t(Offset), IndexImage.begin() + ptrdiff_t(Offset + Old.size()))});
    }
  }
}

void TParadoxStore::TImpl::Commit(TStoreEdit& Edit) {
  if (BatchDepth > 0 && !BatchStart) SaveBatchStart();
  std::vector<TPxWrite> Writes = std::move(Edit.BlobWrites);
  for (const auto& [Number, Block] : Edit.Blocks)
    Writes.push_back({DbFileIndex, Header.HeaderSize + uint64_t(Number - 1) * BlockSize, BlockImage(Edit, Block)});
  TPxHeader NewHeader = Header;
  NewHeader.RecordCount = Edit.RecordCount;
  NewHeader.FileBlocks = Edit.FileBlocks;
  NewHeader.FirstBlock = Edit.FirstBlock;
  NewHeader.LastBlock = Edit.LastBlock;
  NewHeader.AutoIncrement = Edit.AutoIncrement;
  std::vector<uint8_t> NewHeaderImage = HeaderImage;
  PatchTableHeader(NewHeaderImage, NewHeader);
  // The numbers that change sit in the header's first bytes: compared in small pieces, the rest of it
  // is passed over by memcmp instead of byte by byte.
  AddChangedSpans(Writes, DbFileIndex, HeaderImage, NewHeaderImage, 64);
  std::vector<uint8_t> NewIndex;
  bool IndexRebuilt = false;
  TIndexUndo IndexUndo;
  if (KeySize > 0) {
    IndexRebuilt = IndexStale || IndexNeedsRebuild(Edit);
    if (IndexRebuilt) {
      NewIndex = IndexImageFor(&Edit);
      if (IndexStale) {
        // What is on disk is not IndexImage: the changes are counted against the file itself.
        std::vector<uint8_t> OnDisk(size_t(std::min<uint64_t>(Px.Size(), NewIndex.size())));
        Px.ReadAt(0, OnDisk.data(), OnDisk.size());
        AddChangedSpans(Writes, PxFileIndex, OnDisk, NewIndex, 2048);
      } else {
        AddChangedSpans(Writes, PxFileIndex, IndexImage, NewIndex, 2048);
      }
    } else {
      PatchIndex(Edit, Writes, IndexUndo);
    }
  }

  try {
    Journal->Apply(std::move(Writes), BatchDepth > 0);
  } catch (...) {
    for (auto It = IndexUndo.rbegin(); It != IndexUndo.rend(); ++It) std::copy(It->second.begin(), It->second.end(), IndexImage.begin() + ptrdiff_t(It->first));
    JournalFailed();
    throw;
  }
  Blobs->Commit();
  if (BatchStart) {
    // What the batch changes for the first time is kept, to be put back if it is rolled back.
    for (auto& [Row, Bytes] : Edit.Records)
      if (Row - IdBase < BatchStart->Rows && !BatchStart->Records.count(Row))
        BatchStart->Records.emplace(Row, std::vector<uint8_t>(Record(Row), Record(Row) + RecordSize));
    for (auto& [Number, Block] : Edit.Blocks)
      if (Number < BatchStart->BlockCount && !BatchStart->Blocks.count(Number)) BatchStart->Blocks.emplace(Number, Blocks[Number]);
  }

  Header = std::move(NewHeader);
  HeaderImage = std::move(NewHeaderImage);
  if (IndexRebuilt) IndexImage = std::move(NewIndex);
  IndexStale = false;
  FreeBlocks = std::move(Edit.FreeBlocks);
  if (Blocks.size() <= Edit.FileBlocks) Blocks.resize(size_t(Edit.FileBlocks) + 1);
  for (auto& [Row, Bytes] : Edit.Records) {
    size_t Index = Row - IdBase;
    if (Index == RowBlock.size()) {
      Arena.insert(Arena.end(), Bytes.begin(), Bytes.end());
      RowBlock.push_back(0);
    } else {
      std::memcpy(Arena.data() + Index * RecordSize, Bytes.data(), RecordSize);
    }
  }
  for (auto& [Number, Block] : Edit.Blocks) {
    for (TPxRowId Row : Block.Rows) RowBlock[Row - IdBase] = Number;
    Blocks[Number] = std::move(Block);
  }
  if (IndexRebuilt) MapLeaves();
}

void TParadoxStore::TImpl::SaveBatchStart() {
  TStoreBatchStart& S = BatchStart.emplace();
  S.Header = Header;
  S.HeaderImage = HeaderImage;
  S.IndexImage = IndexImage;
  S.IndexStale = IndexStale;
  S.LeafOf = LeafOf;
  S.LeafCount = LeafCount;
  S.Rows = RowBlock.size();
  S.RowBlock = RowBlock;
  S.BlockCount = Blocks.size();
  S.FreeBlocks = FreeBlocks;
  S.Order = Order;
}

// The files are back as they were before the batch; so is the store, but row ids stay given out.
void TParadoxStore::TImpl::RevertToBatchStart() {
  if (!BatchStart) return;
  TStoreBatchStart& S = *BatchStart;
  Header = std::move(S.Header);
  HeaderImage = std::move(S.HeaderImage);
  IndexImage = std::move(S.IndexImage);
  IndexStale = S.IndexStale;
  LeafOf = std::move(S.LeafOf);
  LeafCount = S.LeafCount;
  for (auto& [Row, Bytes] : S.Records) std::memcpy(Arena.data() + size_t(Row - IdBase) * RecordSize, Bytes.data(), RecordSize);
  std::copy(S.RowBlock.begin(), S.RowBlock.end(), RowBlock.begin());
  std::fill(RowBlock.begin() + std::ptrdiff_t(S.Rows), RowBlock.end(), uint16_t(0));
  Blocks.resize(S.BlockCount);
  for (auto& [Number, Block] : S.Blocks) Blocks[Number] = std::move(Block);
  FreeBlocks = std::move(S.FreeBlocks);
  Order = std::move(S.Order);
  PositionsValid = false;
  Blobs->Forget();
  BatchStart.reset();
}

// After Journal->Apply or Commit raised: a batch whose files were put back is put back in memory too.
void TParadoxStore::TImpl::JournalFailed() {
  switch (Journal->LastFailure()) {
    case TPxJournal::Refused: break;
    case TPxJournal::RolledBack:
      if (BatchStart) {
        RevertToBatchStart();
        BatchFailed = BatchDepth > 0;
        Notify({TPxChange::Reverted, 0, 0, 0, nullptr});
      }
      break;
    case TPxJournal::Stuck: Broken = true; break;
  }
}

void TParadoxStore::BeginBatch() {
  TImpl& I = *FImpl;
  if (I.BatchDepth == 0) I.BatchFailed = false;
  ++I.BatchDepth;
}

void TParadoxStore::CommitBatch() {
  TImpl& I = *FImpl;
  if (I.BatchDepth == 0) DatabaseError("No batch of changes to table '" + I.Path + "' to commit");
  if (--I.BatchDepth > 0 || I.BatchFailed) {
    if (I.BatchFailed) {
      I.BatchFailed = I.BatchDepth > 0;
      DatabaseError("The batch of changes to table '" + I.Path + "' was rolled back");
    }
    return;
  }
  try {
    I.Journal->Commit();
  } catch (...) {
    I.JournalFailed();
    I.BatchStart.reset();
    throw;
  }
  I.BatchStart.reset();
}

void TParadoxStore::RollbackBatch() {
  TImpl& I = *FImpl;
  if (I.BatchDepth == 0) return;
  --I.BatchDepth;
  bool Pending = !I.BatchFailed && I.BatchStart;
  I.BatchFailed = I.BatchDepth > 0;
  if (!Pending) return;
  bool Failed = false;
  try {
    I.Journal->Rollback();
  } catch (...) {
    // The journal stays: reopening puts the files back where the store now is.
    I.Broken = true;
    Failed = true;
  }
  I.RevertToBatchStart();
  I.Notify({TPxChange::Reverted, 0, 0, 0, nullptr});
  if (Failed) DatabaseError("Table '" + I.Path + "' could not be rolled back and must be reopened");
}

bool TParadoxStore::InBatch() const noexcept { return FImpl->BatchDepth > 0; }

bool TParadoxStore::Durable() const noexcept { return FImpl->IsDurable; }

void TParadoxStore::SetDurable(bool Value) {
  TImpl& I = *FImpl;
  I.IsDurable = Value;
  I.Journal->SetDurable(Value);
  if (!Value || I.IsReadOnly) return;
  for (TPxFile* File : {&I.Db, &I.Px, &I.Mb}) File->Sync();
  PxSyncFolderOf(I.Path);
}

TPxRowId TParadoxStore::Insert(const TPxRow& Values, const void* Origin, size_t Before) {
  TImpl& I = *FImpl;
  I.CheckWritable();
  I.PrepareChange();
  TBlobPlanGuard Guard{*I.Blobs};
  TStoreEdit Edit = I.BeginEdit();
  std::vector<uint8_t> Rec = I.EncodeRecord(Values, nullptr, Edit);
  size_t Position;
  if (I.KeySize > 0) {
    Position = I.LowerBoundBytes(Rec.data(), I.KeySize);
    if (Position < I.Order.Count() && std::memcmp(I.Record(I.Order[Position]), Rec.data(), I.KeySize) == 0) I.KeyViolation();
  } else {
    Position = std::min(Before, I.Order.Count());
  }
  if (I.RowBlock.size() >= size_t(NoRow - I.IdBase)) DatabaseError("Too many records inserted into table '" + I.Path + "'");
  TPxRowId Row = I.IdBase + TPxRowId(I.RowBlock.size());
  I.EncodeBlobs(Values, nullptr, Rec.data(), Edit);
  Edit.Records.emplace(Row, std::move(Rec));
  ++Edit.RecordCount;
  I.InsertRow(Edit, Row, Position > 0 ? I.Order[Position - 1] : NoRow);
  I.Commit(Edit);

  I.Order.Insert(Position, Row);
  if (I.PositionsValid && Position + 1 == I.Order.Count())
    I.PositionCache.push_back(uint32_t(Position));
  else
    I.PositionsValid = false;
  I.Notify({TPxChange::Inserted, Row, Position, Position, Origin});
  return Row;
}

void TParadoxStore::Update(TPxRowId Row, const TPxRow& Values, const void* Origin) {
  TImpl& I = *FImpl;
  I.CheckWritable();
  I.CheckRow(Row);
  I.PrepareChange();
  size_t OldPosition = *PositionOf(Row);
  const uint8_t* Old = I.Record(Row);
  TBlobPlanGuard Guard{*I.Blobs};
  TStoreEdit Edit = I.BeginEdit();
  std::vector<uint8_t> Rec = I.EncodeRecord(Values, Old, Edit);
  bool Moves = I.KeySize > 0 && std::memcmp(Old, Rec.data(), I.KeySize) != 0;
  size_t Position = OldPosition;
  TPxRowId After = NoRow;
  if (Moves) {
    size_t Bound = I.LowerBoundBytes(Rec.data(), I.KeySize);
    if (Bound < I.Order.Count() && std::memcmp(I.Record(I.Order[Bound]), Rec.data(), I.KeySize) == 0) I.KeyViolation();
    Position = Bound > OldPosition ? Bound - 1 : Bound;
    // The row that will precede it, counted without the row itself.
    size_t Before = Bound;
    if (Before > 0 && I.Order[Before - 1] == Row) --Before;
    After = Before > 0 ? I.Order[Before - 1] : NoRow;
  }
  I.EncodeBlobs(Values, Old, Rec.data(), Edit);
  Edit.Records.emplace(Row, std::move(Rec));
  if (Moves) {
    I.RemoveRow(Edit, Row);
    I.InsertRow(Edit, Row, After);
  } else {
    I.StageBlock(Edit, I.RowBlock[Row - I.IdBase]);
  }
  I.Commit(Edit);

  if (Moves) {
    I.Order.Erase(OldPosition);
    I.Order.Insert(Position, Row);
  }
  I.Notify({TPxChange::Updated, Row, Position, OldPosition, Origin});
}

void TParadoxStore::Delete(TPxRowId Row, const void* Origin) {
  TImpl& I = *FImpl;
  I.CheckWritable();
  I.CheckRow(Row);
  I.PrepareChange();
  size_t Position = *PositionOf(Row);
  TBlobPlanGuard Guard{*I.Blobs};
  TStoreEdit Edit = I.BeginEdit();
  I.ReleaseBlobs(I.Record(Row), Edit);
  I.RemoveRow(Edit, Row);
  --Edit.RecordCount;
  I.Commit(Edit);

  I.RowBlock[Row - I.IdBase] = 0;
  I.Order.Erase(Position);
  I.PositionsValid = false;
  I.Notify({TPxChange::Deleted, Row, Position, Position, Origin});
}

void TParadoxStore::Empty(const void* Origin) {
  TImpl& I = *FImpl;
  I.CheckWritable();
  if (I.BatchDepth > 0) DatabaseError("Emptying table '" + I.Path + "' cannot be part of a batch of changes");
  I.PrepareChange();
  // The header goes first: once it counts no blocks, whatever follows it is unused, so stopping
  // anywhere after it leaves a valid empty table (a stale index is rewritten with the next change).
  TPxHeader NewHeader = I.Header;
  NewHeader.RecordCount = 0;
  NewHeader.FileBlocks = NewHeader.FirstBlock = NewHeader.LastBlock = 0;
  std::vector<uint8_t> NewHeaderImage = I.HeaderImage;
  PatchTableHeader(NewHeaderImage, NewHeader);
  I.Db.WriteAt(0, NewHeaderImage.data(), NewHeaderImage.size());
  if (I.IsDurable) I.Db.Sync();
  I.Header = NewHeader;
  I.HeaderImage = std::move(NewHeaderImage);
  I.IdBase += TPxRowId(I.RowBlock.size());
  I.Arena.clear();
  I.RowBlock.clear();
  I.Blocks.assign(1, TStoreBlock{});
  I.FreeBlocks.clear();
  I.Order.Clear();
  I.PositionsValid = false;

  I.Db.Truncate(I.Header.HeaderSize);
  if (I.KeySize > 0) {
    I.IndexImage = I.IndexImageFor(nullptr);
    I.MapLeaves();
    I.Px.WriteAt(0, I.IndexImage.data(), I.IndexImage.size());
    I.Px.Truncate(I.IndexImage.size());
    I.IndexStale = false;
  }
  if (I.Mb.IsOpen()) {
    std::vector<uint8_t> EmptyBlobs = TPxBlobFile::EmptyImage();
    I.Mb.WriteAt(0, EmptyBlobs.data(), EmptyBlobs.size());
    I.Mb.Truncate(EmptyBlobs.size());
    I.Blobs->Forget();
  }
  if (I.IsDurable)
    for (TPxFile* File : {&I.Db, &I.Px, &I.Mb}) File->Sync();
  I.Notify({TPxChange::Emptied, 0, 0, 0, Origin});
}
