// TDataSet: the record-buffer window, moves, record numbers, bookmarks, Locate and Lookup.

#include <algorithm>
#include <cstring>

#include "platform/base/Format.h"
#include "platform/base/Strings.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"

// ---- buffers ----

TDataSet::TRecordBuffer* TDataSet::ActiveBuffer() { return FRecordCount > 0 ? &Slot(FActiveRecord) : nullptr; }

// Null while the window is empty, so callers must check before using the result.
const TDataSet::TRecordBuffer* TDataSet::ActiveBuffer() const {
  return FRecordCount > 0 ? &Slot(FActiveRecord) : nullptr;
}

// Only the counters are reset; old buffer contents stay in place until slots are loaded again.
void TDataSet::ClearBuffers() {
  FRecordCount = 0;
  FActiveRecord = 0;
  FFirstBuffer = 0;
}

void TDataSet::LinearizeBuffers() {
  if (FFirstBuffer == 0) return;
  // Rotates the ring so its first slot sits at index 0; Insert, CloseDeletedGap and SetBufferCount
  // then work on FBuffers directly with record indices.
  std::rotate(FBuffers.begin(), FBuffers.begin() + ptrdiff_t(FFirstBuffer), FBuffers.end());
  FFirstBuffer = 0;
}

void TDataSet::LoadBuffer(TRecordBuffer& Buffer, TRowId Row) {
  // Loading is lazy: only the row is recorded and Decode reads it later. The exception is a
  // dataset with calculated fields or the temporary buffer that FindRecord and Lookup test at
  // once, which are read straight away.
  if (FCalcFieldCount > 0 || &Buffer == &FTempBuffer) {
    ReadBuffer(Buffer, Row);
    return;
  }
  Buffer.Kind = bkRow;
  Buffer.Row = Row;
  Buffer.Decoded = false;
}

void TDataSet::ReadBuffer(TRecordBuffer& Buffer, TRowId Row) {
  Buffer.Kind = bkRow;
  Buffer.Row = Row;
  // The buffer may hold another record's values: a read that fails part-way must leave none of them
  // behind, and the record is read again when next asked for.
  Buffer.Decoded = false;
  // One value per stored field, then one per calculated field.
  Buffer.Values.resize(size_t(FFieldDefs->Count() + FCalcFieldCount));
  try {
    InternalReadRow(Row, Buffer.Values);
  } catch (...) {
    Buffer.Values.assign(Buffer.Values.size(), Null());
    throw;
  }
  Buffer.Decoded = true;
  CalculateFields(Buffer);
}

TDataSet::TRecordBuffer& TDataSet::Decode(TRecordBuffer& Buffer) {
  if (Buffer.Decoded) return Buffer;
  try {
    ReadBuffer(Buffer, Buffer.Row);
  } catch (const EDatabaseError&) {
    // Another user of the rows took it away while the dataset was not browsing (browsing, the
    // window is read again at once): the record shows empty until the window is.
    if (InternalPositionOf(Buffer.Row) >= 0) throw;
    Buffer.Decoded = true;
    Buffer.Values.assign(size_t(FFieldDefs->Count() + FCalcFieldCount), Null());
  }
  return Buffer;
}

TDataSet::TRecordBuffer TDataSet::NewRecordBuffer() const {
  TRecordBuffer B;
  B.Kind = bkAppended;
  B.Values.assign(size_t(FFieldDefs->Count() + FCalcFieldCount), Null());
  return B;
}

void TDataSet::CalculateFields(TRecordBuffer& Buffer) {
  // Calculated slots are reset to null first. Each lookup field is then filled through its source
  // dataset's Lookup using this record's key values, and OnCalcFields runs last in dsCalcFields
  // state.
  if (FCalcFieldCount == 0) return;
  Decode(Buffer);
  TStateSaver Saver(this, dsCalcFields);
  FCalcBuffer = &Buffer;
  for (size_t I = size_t(FFieldDefs->Count()); I < Buffer.Values.size(); ++I) Buffer.Values[I] = Null();
  for (TField* F : FFields->FList) {
    if (F->FieldKind() != fkLookup || F->FSlot < 0) continue;
    TDataSet* Source = F->LookupDataSet();
    // A missing or inactive source, or the dataset itself as its own source, leaves the field
    // null.
    if (!Source || Source == this || !Source->Active()) continue;
    Variant Keys = FieldValues(F->KeyFields());
    if (Keys.IsNull()) continue;
    Buffer.Values[size_t(F->FSlot)] = Source->Lookup(F->LookupKeyFields(), Keys, F->LookupResultField());
  }
  if (OnCalcFields) OnCalcFields(this);
}

// ---- rows in order ----

int TDataSet::PositionOfRow(TRowId Row) {
  // The cached row and position are trusted only if that position still holds the row; otherwise
  // InternalPositionOf searches, and only a found position (not -1) is cached.
  if (FPosPos >= 0 && FPosRow == Row && FPosPos < InternalRowCount() && InternalRowAt(FPosPos) == Row) return FPosPos;
  int P = InternalPositionOf(Row);
  if (P >= 0) {
    FPosRow = Row;
    FPosPos = P;
  }
  return P;
}

bool TDataSet::AcceptedFrom(int Position, int Step, TRowId& Row) {
  int Count = InternalRowCount();
  // A start outside 0..Count-1 returns false at once. The first row RowAccepted passes also
  // becomes the cached position.
  for (int P = Position; P >= 0 && P < Count; P += Step) {
    TRowId R = InternalRowAt(P);
    if (RowAccepted(R)) {
      Row = R;
      FPosRow = R;
      FPosPos = P;
      return true;
    }
  }
  return false;
}

bool TDataSet::FirstRow(TRowId& Row) { return AcceptedFrom(0, 1, Row); }

bool TDataSet::LastRow(TRowId& Row) { return AcceptedFrom(InternalRowCount() - 1, -1, Row); }

bool TDataSet::NextRow(const TRecordBuffer& From, TRowId& Row) {
  // An appended record comes after every stored row, so nothing follows it.
  if (From.Kind == bkAppended) return false;
  int P = PositionOfRow(From.Row);
  if (P < 0) return false;
  // An inserted record stands in front of its row, so that row comes next.
  return AcceptedFrom(From.Kind == bkInserted ? P : P + 1, 1, Row);
}

bool TDataSet::PriorRow(const TRecordBuffer& From, TRowId& Row) {
  // The row before an appended record is the last accepted row.
  if (From.Kind == bkAppended) return LastRow(Row);
  int P = PositionOfRow(From.Row);
  return P >= 0 && AcceptedFrom(P - 1, -1, Row);
}

bool TDataSet::RowNear(int Position, TRowId& Row) {
  int Count = InternalRowCount();
  if (Count == 0) return false;
  // Example: Count 5, Position 7 is clamped to 4; the search goes forward from 4, then backward
  // from 3.
  Position = std::clamp(Position, 0, Count - 1);
  return AcceptedFrom(Position, 1, Row) || AcceptedFrom(Position - 1, -1, Row);
}

// ---- the window ----

// Only while the buffer has a free slot: that slot (behind the last record in the ring) becomes the first.
void TDataSet::InsertFront(TRowId Row) {
  // FActiveRecord moves with the shift, so the same record stays active.
  RingBack();
  ++FRecordCount;
  ++FActiveRecord;
  LoadBuffer(Slot(0), Row);
}

int TDataSet::FillForward() {
  int Added = 0;
  TRowId Row;
  // The search needs at least one record to start from and stops when the buffer is full or no
  // accepted row follows.
  while (FRecordCount > 0 && FRecordCount < FBufferCount && NextRow(Slot(FRecordCount - 1), Row)) {
    LoadBuffer(Slot(FRecordCount), Row);
    ++FRecordCount;
    ++Added;
  }
  return Added;
}

int TDataSet::FillBackward() {
  int Added = 0;
  TRowId Row;
  while (FRecordCount > 0 && FRecordCount < FBufferCount && PriorRow(Slot(0), Row)) {
    InsertFront(Row);
    ++Added;
  }
  return Added;
}

// Puts Row in the window at the row it had (or in the middle), then fills after and before it.
void TDataSet::FillWindow(TRowId Row, bool Center) {
  // Before is the slot index Row should take: with Center, half the buffer (5 slots give 2);
  // otherwise the current active index, capped at the last slot.
  int Before = Center ? (FBufferCount - 1) / 2 : std::min(FActiveRecord, FBufferCount - 1);
  ClearBuffers();
  LoadBuffer(Slot(0), Row);
  FRecordCount = 1;
  const int At = PositionOfRow(Row);
  TRowId Prior;
  while (FActiveRecord < Before && PriorRow(Slot(0), Prior)) InsertFront(Prior);
  // The rows after it are counted from its place again: no second search for it.
  if (At >= 0) {
    FPosRow = Row;
    FPosPos = At;
  }
  // Rows after come first; if too few exist, FillBackward uses the free slots for more rows
  // before.
  FillForward();
  FillBackward();
}

// After Row, the active record, was deleted: the records around it stay in the window, the gap
// closes and one record is read to fill the window again, where a refill would read them all. The
// window ends up as FillWindow would leave it. False when the window must be filled afresh (the
// row was not active, or calculated fields are to be worked out again for every record).
bool TDataSet::CloseDeletedGap(TRowId Row) {
  if (FCalcFieldCount > 0 || FActiveRecord >= FRecordCount) return false;
  LinearizeBuffers();
  const int Gap = FActiveRecord;
  if (FBuffers[size_t(Gap)].Kind != bkRow || FBuffers[size_t(Gap)].Row != Row || FRecordCount == 1) return false;
  // Example: 5 records with the deleted one active at 2: its slot moves to the end, 4 remain,
  // FillForward reads one row past the end, and 2 stays active. If the last record was deleted and
  // no row follows, index 3 becomes active.
  std::rotate(FBuffers.begin() + Gap, FBuffers.begin() + Gap + 1, FBuffers.begin() + FRecordCount);
  --FRecordCount;
  FillForward();
  // The record after the deleted one takes its place; the one before when it was the last.
  FActiveRecord = std::min(Gap, FRecordCount - 1);
  FillBackward();
  return true;
}

void TDataSet::UpdateBufferCount() {
  // The buffer holds as many records as the largest request from any linked data link, and never
  // fewer than 1.
  int Max = 1;
  for (TDataSource* S : FDataSources)
    for (TDataLink* L : S->FDataLinks) Max = std::max(Max, L->FBufferCount);
  SetBufferCount(Max);
}

void TDataSet::SetBufferCount(int Value) {
  if (Value != FBufferCount) {
    LinearizeBuffers();
    if (!Active()) {
      FBufferCount = Value;
    } else if (Value < FBufferCount) {
      // Keep the current record: drop rows before it first, then from the end.
      int Drop = std::max(0, FActiveRecord - (Value - 1));
      if (Drop > 0 && FRecordCount > 0) {
        std::rotate(FBuffers.begin(), FBuffers.begin() + Drop, FBuffers.begin() + FRecordCount);
        FRecordCount -= Drop;
        FActiveRecord -= Drop;
      }
      FRecordCount = std::min(FRecordCount, Value);
      FBuffers.resize(size_t(Value));
      FBufferCount = Value;
    } else {
      FBuffers.resize(size_t(Value));
      FBufferCount = Value;
      FillForward();
      FillBackward();
    }
  }
  // Active links have their ranges updated even when the count did not change.
  for (TDataSource* S : FDataSources)
    for (TDataLink* L : S->FDataLinks)
      if (L->FActive) L->UpdateRange(0);
}

void TDataSet::SetActiveRecord(int Value) {
  // An empty window accepts only index 0.
  if (FRecordCount == 0 && Value == 0) return;
  if (Value < 0 || Value >= FRecordCount) DatabaseError(Format("%s: Record index %d out of range", {Name(), Value}));
  FActiveRecord = Value;
}

// ---- moves ----

void TDataSet::First() {
  CheckBrowseMode();
  MoveFirst();
}

void TDataSet::LoadFirstWindow() {
  ClearBuffers();
  TRowId Row;
  if (FirstRow(Row)) {
    LoadBuffer(Slot(0), Row);
    FRecordCount = 1;
    FillForward();
  }
  // BOF is set even when the dataset is empty; EOF only then.
  FBOF = true;
  FEOF = FRecordCount == 0;
}

void TDataSet::MoveFirst() {
  Fire(BeforeScroll);
  LoadFirstWindow();
  SendEvent(deDataSetChange, 0);
  Fire(AfterScroll);
}

void TDataSet::Last() {
  CheckBrowseMode();
  Fire(BeforeScroll);
  ClearBuffers();
  TRowId Row;
  if (LastRow(Row)) {
    LoadBuffer(Slot(0), Row);
    FRecordCount = 1;
    FillBackward();
  }
  // The last row ends up active whatever InsertFront did to the index.
  FActiveRecord = std::max(FRecordCount - 1, 0);
  FEOF = true;
  FBOF = FRecordCount == 0;
  SendEvent(deDataSetChange, 0);
  Fire(AfterScroll);
}

int TDataSet::MoveBy(int Distance) {
  CheckBrowseMode();
  int Moved = 0;
  Fire(BeforeScroll);
  // A move towards an end already reached changes nothing, though BeforeScroll has still fired.
  if ((Distance > 0 && !FEOF) || (Distance < 0 && !FBOF)) {
    FBOF = FEOF = false;
    int OldRecordCount = FRecordCount;
    int Shift = 0;  // how far the buffered records moved in the buffer (negative: towards its start)
    TRowId Row;
    while (Distance > 0) {
      if (FActiveRecord < FRecordCount - 1) {
        ++FActiveRecord;
      } else if (FRecordCount > 0 && NextRow(Slot(FRecordCount - 1), Row)) {
        if (FRecordCount == FBufferCount) {
          RingForward();  // the first record's slot takes the new last one
          --Shift;
        } else {
          ++FRecordCount;
        }
        LoadBuffer(Slot(FRecordCount - 1), Row);
        FActiveRecord = FRecordCount - 1;
      } else {
        FEOF = true;
        break;
      }
      --Distance;
      ++Moved;
    }
    while (Distance < 0) {
      if (FActiveRecord > 0) {
        --FActiveRecord;
      } else if (FRecordCount > 0 && PriorRow(Slot(0), Row)) {
        RingBack();  // the last record's slot (or a free one) takes the new first one
        if (FRecordCount == FBufferCount)
          ++Shift;
        else
          ++FRecordCount;
        LoadBuffer(Slot(0), Row);
        FActiveRecord = 0;
      } else {
        FBOF = true;
        break;
      }
      ++Distance;
      --Moved;
    }
    // Example: a full 5-slot window active at 4 with MoveBy(2) reuses two slots, giving Shift -2
    // and a scroll event; a count change sends a full change event instead.
    if (FRecordCount != OldRecordCount)
      SendEvent(deDataSetChange, 0);
    else
      DataEvent(deDataSetScroll, Shift);
    Fire(AfterScroll);
  }
  return Moved;
}

void TDataSet::JumpTo(TRowId Row) {
  Fire(BeforeScroll);
  FillWindow(Row, true);
  FBOF = FEOF = false;
  SendEvent(deDataSetChange, 0);
  Fire(AfterScroll);
}

const std::vector<int>& TDataSet::AcceptedPositions() {
  if (FAcceptedVersion != FRowsVersion) {
    // A filter handler that changes rows while we count leaves the count to be made again.
    const uint64_t Version = FRowsVersion;
    // The version read before counting is stored at the end, so a change made while counting
    // leaves the two versions different and forces a recount next time.
    FAcceptedVersion = 0;
    FAcceptedPositions.clear();
    int Count = InternalRowCount();
    for (int P = 0; P < Count; ++P)
      if (RowAccepted(InternalRowAt(P))) FAcceptedPositions.push_back(P);
    FAcceptedVersion = Version;
  }
  return FAcceptedPositions;
}

int TDataSet::RecNo() {
  CheckActive();
  // An unposted insert has no record number, so -1 is returned.
  if (FState == dsInsert) return -1;
  TRowId Row;
  if (!CurrentRow(Row)) return 0;
  int P = PositionOfRow(Row);
  if (P < 0) return 0;
  if (!IsFiltering()) return P + 1;
  const std::vector<int>& Accepted = AcceptedPositions();
  // Counts accepted positions up to P: accepted {1,4,6} with P 4 gives record number 2.
  return int(std::upper_bound(Accepted.begin(), Accepted.end(), P) - Accepted.begin());
}

void TDataSet::SetRecNo(int Value) {
  CheckBrowseMode();
  int Count = InternalRowCount();
  if (Count == 0) return;
  TRowId Row;
  if (!IsFiltering()) {
    // Record numbers are 1-based and clamped: 0 gives the first row, anything past the end gives
    // the last.
    Row = InternalRowAt(std::clamp(Value, 1, Count) - 1);
  } else {
    const std::vector<int>& Accepted = AcceptedPositions();
    if (Accepted.empty()) return;
    Row = InternalRowAt(Accepted[size_t(std::clamp(Value, 1, int(Accepted.size())) - 1)]);
  }
  JumpTo(Row);
}

int TDataSet::RecordCount() {
  if (!Active()) return 0;
  int Count = InternalRowCount();
  if (!IsFiltering()) return Count;
  return int(AcceptedPositions().size());
}

bool TDataSet::CurrentRow(TRowId& Row) const {
  const TRecordBuffer* B = ActiveBuffer();
  if (!B || B->Kind != bkRow) return false;
  Row = B->Row;
  return true;
}

void TDataSet::Resync(std::optional<TRowId> Row, int Position) {
  RowsChanged();
  if (FState != dsBrowse) return;
  // Same means the given row still exists and passes the filter; otherwise RowNear picks a
  // neighbour at Position. BOF and EOF are kept only in the first case.
  bool Same = Row && PositionOfRow(*Row) >= 0 && RowAccepted(*Row);
  TRowId Target = Row.value_or(0);
  if (Same || RowNear(Position, Target)) {
    bool Bof = FBOF, Eof = FEOF;
    // FillWindow reads FActiveRecord to place the row, so an empty window must start at 0.
    if (FRecordCount == 0) FActiveRecord = 0;
    FillWindow(Target, false);
    FBOF = Same && Bof;
    FEOF = Same && Eof;
  } else {
    ClearBuffers();
    FBOF = FEOF = true;
  }
  SendEvent(deDataSetChange, 0);
}

void TDataSet::Refresh() {
  TRowId Row;
  if (CurrentRow(Row))
    Resync(Row, PositionOfRow(Row));
  else
    Resync(std::nullopt, 0);
}

// ---- bookmarks ----

TBookmarkStr TDataSet::RowBookmark(TRowId Row) {
  // The bookmark is the row id's raw bytes; BookmarkRow rejects any string of another length.
  return TBookmarkStr(reinterpret_cast<const char*>(&Row), sizeof Row);
}

bool TDataSet::BookmarkRow(const TBookmarkStr& Bookmark, TRowId& Row) {
  if (Bookmark.size() != sizeof Row) return false;
  std::memcpy(&Row, Bookmark.data(), sizeof Row);
  return true;
}

TBookmarkStr TDataSet::Bookmark() const {
  TRowId Row;
  return Active() && CurrentRow(Row) ? RowBookmark(Row) : TBookmarkStr();
}

TBookmark TDataSet::GetBookmark() const {
  TBookmarkStr B = Bookmark();
  // The caller owns the returned bookmark and frees it with FreeBookmark; no current row gives
  // nullptr.
  return B.empty() ? nullptr : new TBookmarkStr(std::move(B));
}

void TDataSet::FreeBookmark(TBookmark Bookmark) { delete Bookmark; }

void TDataSet::GotoBookmark(TBookmark Bookmark) {
  if (Bookmark) GotoBookmark(*Bookmark);
}

void TDataSet::GotoBookmark(const TBookmarkStr& Bookmark) {
  CheckBrowseMode();
  TRowId Row;
  // A bookmark of the wrong length, a row that is gone or a row the filter rejects raises "Record
  // not found".
  if (!BookmarkRow(Bookmark, Row) || PositionOfRow(Row) < 0 || !RowAccepted(Row))
    DatabaseError(Format("%s: Record not found", {Name()}));
  JumpTo(Row);
}

bool TDataSet::BookmarkValid(TBookmark Bookmark) { return Bookmark && BookmarkValid(*Bookmark); }

bool TDataSet::BookmarkValid(const TBookmarkStr& Bookmark) {
  TRowId Row;
  return Active() && BookmarkRow(Bookmark, Row) && PositionOfRow(Row) >= 0 && RowAccepted(Row);
}

int TDataSet::CompareBookmarks(TBookmark Bookmark1, TBookmark Bookmark2) {
  return CompareBookmarks(Bookmark1 ? *Bookmark1 : TBookmarkStr(), Bookmark2 ? *Bookmark2 : TBookmarkStr());
}

int TDataSet::CompareBookmarks(const TBookmarkStr& Bookmark1, const TBookmarkStr& Bookmark2) {
  TRowId Row1, Row2;
  bool Has1 = BookmarkRow(Bookmark1, Row1), Has2 = BookmarkRow(Bookmark2, Row2);
  // An unreadable bookmark sorts before a readable one; two unreadable ones compare equal.
  if (!Has1 || !Has2) return int(Has1) - int(Has2);
  if (Row1 == Row2) return 0;
  int P1 = Active() ? PositionOfRow(Row1) : -1;
  int P2 = Active() ? PositionOfRow(Row2) : -1;
  // Rows that are gone keep an order among themselves by id, after the living ones.
  if (P1 < 0 || P2 < 0) return P1 >= 0 ? -1 : P2 >= 0 ? 1 : (Row1 < Row2 ? -1 : 1);
  // Example: P1 3 and P2 -1 give -1, since a live row sorts before a gone one.
  return P1 < P2 ? -1 : 1;
}

// ---- searching ----

bool TDataSet::InternalFind(const std::vector<TField*>&, const std::vector<Variant>&, TLocateOptions, int&) {
  // The base class has no fast search; returning false makes FindRecord scan every row.
  return false;
}

bool TDataSet::MatchesKey(const std::vector<TField*>& Fields, const std::vector<Variant>& Values,
                          TLocateOptions Options) {
  for (size_t I = 0; I < Fields.size(); ++I) {
    const Variant& Key = Values[I];
    const Variant* P = FieldValue(Fields[I]);
    // A missing, null or empty field value counts as null, and a null or empty key matches only a
    // null value.
    bool IsNull = !P || P->IsNull() || P->IsEmpty();
    if (Key.IsNull() || Key.IsEmpty()) {
      if (!IsNull) return false;
      continue;
    }
    if (IsNull) return false;
    TFieldType Type = Fields[I]->DataType();
    if (Type == ftString || Type == ftMemo || Type == ftFmtMemo) {
      std::string Text = P->AsString(), KeyText = VarToStr(Key);
      if (Options.Contains(loCaseInsensitive)) {
        Text = AnsiLowerCase(Text);
        KeyText = AnsiLowerCase(KeyText);
      }
      // With loPartialKey the key needs only to be a prefix: "Sm" matches "Smith".
      if (Options.Contains(loPartialKey) ? Text.compare(0, KeyText.size(), KeyText) != 0 : Text != KeyText) return false;
    } else if (VarCompareValue(*P, Key) != vrEqual) {
      return false;
    }
  }
  return true;
}

bool TDataSet::FindRecord(const std::string& KeyFields, const Variant& KeyValues, TLocateOptions Options,
                          TRowId& Row) {
  CheckActive();
  std::vector<TField*> Fields = GetFieldList(KeyFields);
  if (Fields.empty()) DatabaseError("No key fields given");
  std::vector<Variant> Values;
  // An array of key values is matched to the key fields in order.
  if (KeyValues.IsArray()) {
    for (int I = KeyValues.LowBound(); I <= KeyValues.HighBound(); ++I) Values.push_back(KeyValues[I]);
  } else {
    Values.push_back(KeyValues);
  }
  if (Values.size() != Fields.size()) DatabaseError("The number of key values differs from the number of key fields");

  int Found;
  // The fast search is used only without a filter; a true result with a negative Found means the
  // row is certainly not there.
  if (!IsFiltering() && InternalFind(Fields, Values, Options, Found)) {
    if (Found < 0) return false;
    Row = InternalRowAt(Found);
    FPosRow = Row;
    FPosPos = Found;
    return true;
  }
  int Count = InternalRowCount();
  for (int P = 0; P < Count; ++P) {
    TRowId R = InternalRowAt(P);
    // LoadBuffer reads the temporary buffer at once; rows the filter rejects are skipped, and the
    // match runs in dsFilter state so field values come from that buffer.
    LoadBuffer(FTempBuffer, R);
    if (!RecordAccepted(FTempBuffer)) continue;
    TStateSaver Saver(this, dsFilter);
    FFilterBuffer = &FTempBuffer;
    if (MatchesKey(Fields, Values, Options)) {
      Row = R;
      return true;
    }
  }
  return false;
}

bool TDataSet::Locate(const std::string& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
  CheckBrowseMode();
  TRowId Row;
  if (!FindRecord(KeyFields, KeyValues, Options, Row)) return false;
  JumpTo(Row);
  return true;
}

Variant TDataSet::Lookup(const std::string& KeyFields, const Variant& KeyValues, const std::string& ResultFields) {
  CheckBrowseMode();
  TRowId Row;
  // The cursor does not move: the result fields are read from the temporary buffer in dsCalcFields
  // state.
  if (!FindRecord(KeyFields, KeyValues, {}, Row)) return Null();
  LoadBuffer(FTempBuffer, Row);
  TStateSaver Saver(this, dsCalcFields);
  FCalcBuffer = &FTempBuffer;
  return FieldValues(ResultFields);
}
