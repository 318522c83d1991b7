// TDataSet: Insert, Append, Edit, Post, Cancel, Delete and the checks around them.

#include <algorithm>

#include "platform/base/Format.h"
#include "platform/db/DataSet.h"

// Both the dataset's own read-only flag and InternalCanModify must allow changes before any
// insert, edit or delete goes ahead.
bool TDataSet::CanModify() const { return !FReadOnly && InternalCanModify(); }

void TDataSet::SetReadOnly(bool Value) { FReadOnly = Value; }

void TDataSet::CheckCanModify() const {
  if (!CanModify()) DatabaseError(Format("%s: Cannot modify a read-only dataset", {Name()}));
}

// Runs Operation, and if it raises EDatabaseError, asks ErrorEvent what to do: daFail (the
// default, also with no handler) rethrows, daAbort calls Abort, and any other action loops to run
// Operation again.
void TDataSet::CheckOperation(const std::function<void()>& Operation, const TDataSetErrorEvent& ErrorEvent) {
  for (;;) {
    try {
      Operation();
      return;
    } catch (EDatabaseError& E) {
      TDataAction Action = daFail;
      if (ErrorEvent) ErrorEvent(this, E, Action);
      if (Action == daFail) throw;
      if (Action == daAbort) Abort();
    }
  }
}

void TDataSet::UpdateRecord() {
  // Only edit, insert and set-key states are accepted; any other state raises before the
  // deUpdateRecord event is sent.
  if (FState != dsEdit && FState != dsInsert && FState != dsSetKey)
    DatabaseError(Format("%s: Dataset not in edit or insert mode", {Name()}));
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode, 0);
  // A pending edit or insert is settled here: posted if modified, cancelled if not, so the caller
  // continues in browse state.
  if (FState == dsEdit || FState == dsInsert) {
    UpdateRecord();
    if (FModified)
      Post();
    else
      Cancel();
  }
}

// ---- inserting ----

void TDataSet::BeginInsertAppend() {
  // Settling a pending edit comes first, so a new record never replaces one that is still being
  // edited.
  CheckBrowseMode();
  CheckCanModify();
  Fire(BeforeInsert);
  Fire(BeforeScroll);
  TRowId Row{};
  // Only a real stored row counts as the origin (CurrentRow rejects inserted and appended
  // buffers); Insert places the new record in front of it and Cancel returns to it.
  FHasInsertOrigin = CurrentRow(Row);
  FInsertOrigin = Row;
}

void TDataSet::EndInsertAppend() {
  if (TRecordBuffer* B = ActiveBuffer()) CalculateFields(*B);
  Fire(OnNewRecord);
  // Cleared after OnNewRecord, so values its handler sets do not on their own make CheckBrowseMode
  // post the record.
  FModified = false;
  SendEvent(deDataSetChange, 0);
  Fire(AfterInsert);
  Fire(AfterScroll);
}

void TDataSet::Insert() {
  BeginInsertAppend();
  TRecordBuffer New = NewRecordBuffer();
  // With no origin row, the window holds only the new record, which keeps the bkAppended kind from
  // NewRecordBuffer.
  if (FRecordCount == 0 || !FHasInsertOrigin) {
    ClearBuffers();
    Slot(0) = std::move(New);
    FRecordCount = 1;
  } else {
    // The new record goes in front of the current one; a full buffer loses its last row.
    New.Kind = bkInserted;
    New.Row = FInsertOrigin;
    // Example: 3 of 3 slots with the active record at 1: the count stays 3, the rotate moves slot
    // 2 to index 1 and New overwrites it, so the last row drops out. With 2 of 3, the count
    // becomes 3 and the free slot moves into place instead.
    if (FRecordCount < FBufferCount) ++FRecordCount;
    LinearizeBuffers();
    std::rotate(FBuffers.begin() + FActiveRecord, FBuffers.begin() + FRecordCount - 1,
                FBuffers.begin() + FRecordCount);
    FBuffers[size_t(FActiveRecord)] = std::move(New);
  }
  FBOF = FEOF = false;
  SetState(dsInsert);
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  ClearBuffers();
  Slot(0) = NewRecordBuffer();
  FRecordCount = 1;
  // PriorRow on an appended buffer starts from LastRow, so the rows before the new record fill the
  // window and it ends up last.
  FillBackward();
  FActiveRecord = FRecordCount - 1;
  FBOF = false;
  FEOF = true;
  SetState(dsInsert);
  EndInsertAppend();
}

// ---- editing ----

void TDataSet::Edit() {
  // Already editing or inserting: nothing to do.
  if (FState == dsEdit || FState == dsInsert) return;
  CheckActive();
  // Editing an empty dataset starts an insert instead.
  if (FRecordCount == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  Fire(BeforeEdit);
  // The reread runs under CheckOperation so OnEditError can choose to retry; a row that is gone
  // from the order raises instead.
  CheckOperation(
      [this] {
        // Start from what is stored now, which another user of the rows may have changed.
        TRecordBuffer* B = ActiveBuffer();
        if (PositionOfRow(B->Row) < 0) DatabaseError(Format("%s: Record/key deleted", {Name()}));
        ReadBuffer(*B, B->Row);
      },
      OnEditError);
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  Fire(AfterEdit);
}

void TDataSet::CheckRequiredFields() {
  for (TField* F : FFields->FList) {
    // Only stored data fields that are required, writable and not auto-increment are checked; the
    // first null one takes focus and its error stops the post.
    if (F->Required() && !F->ReadOnly() && F->FieldKind() == fkData && F->DataType() != ftAutoInc && F->IsNull()) {
      F->FocusControl();
      DatabaseError(Format("Field '%s' must have a value", {F->DisplayName()}));
    }
  }
}

void TDataSet::Post() {
  UpdateRecord();
  // UpdateRecord has already raised for other states, so this return is reached only in dsSetKey.
  if (FState != dsEdit && FState != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  Fire(BeforePost);
  TRowId Posted = 0;
  CheckOperation(
      [this, &Posted] {
        CheckRequiredFields();
        TRecordBuffer& B = Decode(*ActiveBuffer());
        // Only the first FFieldDefs->Count() values are stored; the calculated-field slots after
        // them are left out.
        std::vector<Variant> Values(B.Values.begin(), B.Values.begin() + FFieldDefs->Count());
        RowsChanged();
        if (FState == dsEdit) {
          InternalUpdateRow(B.Row, Values);
          Posted = B.Row;
        } else {
          // An inserted record is stored at its origin row's position, in front of it; an appended
          // record passes -1.
          int Position = B.Kind == bkInserted ? PositionOfRow(B.Row) : -1;
          Posted = InternalInsertRow(Values, Position);
        }
      },
      OnPostError);
  FHasInsertOrigin = false;
  SetState(dsBrowse);
  // The window is rebuilt around the stored row, with the active record kept at the same slot
  // index.
  FillWindow(Posted, false);
  FBOF = FEOF = false;
  SendEvent(deDataSetChange, 0);
  Fire(AfterPost);
}

void TDataSet::Cancel() {
  if (FState != dsEdit && FState != dsInsert) return;
  DataEvent(deCheckBrowseMode, 0);
  Fire(BeforeCancel);
  TRowId Target = 0;
  bool HasTarget;
  if (FState == dsEdit) {
    Target = ActiveBuffer()->Row;
    HasTarget = true;
  } else {
    // Back to the record that was current before the insert.
    HasTarget = FHasInsertOrigin;
    Target = FInsertOrigin;
  }
  FHasInsertOrigin = false;
  SetState(dsBrowse);
  // With no target, the position is 0, so RowNear starts its search from the first row.
  int Position = HasTarget ? PositionOfRow(Target) : 0;
  // The target row is used if it still exists and passes the filter; otherwise RowNear picks an
  // accepted row next to the position and writes it into Target.
  if (HasTarget && Position >= 0 && RowAccepted(Target)) {
    FillWindow(Target, false);
  } else if (RowNear(Position, Target)) {
    FillWindow(Target, false);
  } else {
    ClearBuffers();
  }
  FBOF = FEOF = FRecordCount == 0;
  SendEvent(deDataSetChange, 0);
  Fire(AfterCancel);
}

void TDataSet::Delete() {
  CheckActive();
  // Deleting a record that was never posted only discards the insert.
  if (FState == dsInsert) {
    Cancel();
    return;
  }
  if (FRecordCount == 0) DatabaseError(Format("%s: Cannot perform this operation on an empty dataset", {Name()}));
  DataEvent(deCheckBrowseMode, 0);
  CheckCanModify();
  Fire(BeforeDelete);
  Fire(BeforeScroll);
  TRowId Row = ActiveBuffer()->Row;
  // Taken before the row is removed, so the row that moves into its place can be found at the same
  // index.
  int Position = PositionOfRow(Row);
  CheckOperation(
      [this, Row] {
        RowsChanged();
        InternalDeleteRow(Row);
      },
      OnDeleteError);
  SetState(dsBrowse);
  // The record after the deleted one takes its place; the one before when it was the last.
  if (!CloseDeletedGap(Row)) {
    TRowId Next;
    // The clamp turns the -1 of a row already missing from the order into 0; RowNear then takes
    // the row now at that position, or the one before it.
    if (RowNear(std::max(Position, 0), Next))
      FillWindow(Next, false);
    else
      ClearBuffers();
  }
  FBOF = FEOF = FRecordCount == 0;
  SendEvent(deDataSetChange, 0);
  Fire(AfterDelete);
  Fire(AfterScroll);
}
