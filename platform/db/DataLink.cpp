// TDataLink and TFieldDataLink.

#include <algorithm>

#include "platform/base/Format.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSource.h"

namespace {
TFieldDataLinkFocusHook FocusHook = nullptr;
}

void SetFieldDataLinkFocusHook(TFieldDataLinkFocusHook Hook) { FocusHook = Hook; }

// ---- TDataLink ----

TDataLink::~TDataLink() {
  // Going away quietly: no notification reaches a half-destroyed descendant.
  FActive = false;
  FEditing = false;
  if (FDataSource) FDataSource->RemoveDataLink(this);
}

void TDataLink::SetDataSource(TDataSource* Value) {
  if (Value == FDataSource) return;
  if (FDataSource) FDataSource->RemoveDataLink(this);
  if (Value) Value->AddDataLink(this);
}

TDataSet* TDataLink::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool Value) {
  if (Value == FReadOnly) return;
  FReadOnly = Value;
  UpdateState();
}

bool TDataLink::Edit() {
  if (!FReadOnly && FDataSource) FDataSource->Edit();
  return FEditing;
}

int TDataLink::ActiveRecord() const {
  TDataSet* D = DataSet();
  if (!FActive || !D || FDataSource->State() == dsSetKey) return 0;
  return D->FActiveRecord - FFirstRecord;
}

void TDataLink::SetActiveRecord(int Value) {
  TDataSet* D = DataSet();
  if (!FActive || !D || FDataSource->State() == dsSetKey) return;
  if (Value < 0 || (Value >= RecordCount() && !(Value == 0 && RecordCount() == 0)))
    DatabaseError(Format("Record index %d out of range", {Value}));
  D->SetActiveRecord(FFirstRecord + Value);
}

void TDataLink::SetBufferCount(int Value) {
  Value = std::max(Value, 1);
  if (Value == FBufferCount) return;
  FBufferCount = Value;
  if (TDataSet* D = DataSet()) D->UpdateBufferCount();
}

int TDataLink::RecordCount() const {
  TDataSet* D = DataSet();
  if (!FActive || !D) return 0;
  return std::clamp(D->FRecordCount - FFirstRecord, 0, FBufferCount);
}

void TDataLink::UpdateRecord() {
  struct TUpdating {
    bool& Flag;
    explicit TUpdating(bool& F) : Flag(F) { Flag = true; }
    ~TUpdating() { Flag = false; }
  } Guard(FUpdating);
  UpdateData();
}

bool TDataLink::IsLinkedTo(TDataSet* DataSet) const {
  return DataSet && FDataSource && FDataSource->IsLinkedTo(DataSet);
}

int TDataLink::UpdateRange(int Shift) {
  TDataSet* D = DataSet();
  int First = FFirstRecord + Shift;
  int Active = D->FActiveRecord;
  int Last = First + FBufferCount - 1;
  int NewFirst = First;
  if (Active > Last)
    NewFirst = Active - FBufferCount + 1;
  else if (Active < First)
    NewFirst = Active;
  // Where the dataset's buffer allows it, the window stays full.
  NewFirst = std::max(0, std::min(NewFirst, D->FRecordCount - FBufferCount));
  NewFirst = std::min(NewFirst, Active);
  FFirstRecord = std::max(NewFirst, 0);
  return FFirstRecord - First;
}

void TDataLink::SetActive(bool Value) {
  if (Value == FActive) return;
  FActive = Value;
  FFirstRecord = 0;
  if (Value) UpdateRange(0);
  ActiveChanged();
}

void TDataLink::SetEditing(bool Value) {
  if (Value == FEditing) return;
  FEditing = Value;
  EditingChanged();
}

void TDataLink::UpdateState() {
  TDataSetState State = FDataSource ? FDataSource->State() : dsInactive;
  SetActive(State != dsInactive);
  SetEditing((State == dsEdit || State == dsInsert || State == dsSetKey) && !FReadOnly);
}

void TDataLink::DataEvent(TDataEvent Event, intptr_t Info) {
  if (!FActive) return;
  switch (Event) {
    case deFieldChange:
    case deRecordChange:
      if (!FUpdating) RecordChanged(reinterpret_cast<TField*>(Info));
      break;
    case deDataSetChange:
      UpdateRange(0);
      DataSetChanged();
      break;
    case deDataSetScroll:
      DataSetScrolled(UpdateRange(int(Info)));
      break;
    case deLayoutChange:
      UpdateRange(0);
      LayoutChanged();
      break;
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    case deFocusControl: {
      // Once a link has taken the focus the request is done.
      TField*& Field = *reinterpret_cast<TField**>(Info);
      if (Field) FocusControl(Field);
      break;
    }
    default: break;
  }
}

// ---- TFieldDataLink ----

void TFieldDataLink::SetDataField(const std::string& Value) {
  if (Value == FFieldName) return;
  FFieldName = Value;
  UpdateField();
}

void TFieldDataLink::UpdateField() {
  TDataSet* D = DataSet();
  SetField(Active() && D && !FFieldName.empty() ? D->FieldByName(FFieldName) : nullptr);
}

void TFieldDataLink::SetField(TField* Value) {
  if (Value == FField) return;
  FField = Value;
  EditingChanged();
  RecordChanged(nullptr);
}

bool TFieldDataLink::CanModify() const { return !ReadOnly() && FField && FField->CanModify(); }

bool TFieldDataLink::Edit() {
  if (CanModify()) TDataLink::Edit();
  return FEditing;
}

void TFieldDataLink::UpdateEditing() {
  bool Value = TDataLink::Editing() && CanModify();
  if (Value == FEditing) return;
  FEditing = Value;
  FModified = false;
  if (OnEditingChange) OnEditingChange(this);
}

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  if (OnActiveChange) OnActiveChange(this);
}

void TFieldDataLink::EditingChanged() { UpdateEditing(); }

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* Field) {
  if (Field && Field != FField) return;
  if (OnDataChange) OnDataChange(this);
  FModified = false;
}

void TFieldDataLink::UpdateData() {
  if (!FModified) return;
  if (FField && OnUpdateData) OnUpdateData(this);
  FModified = false;
}

void TFieldDataLink::FocusControl(TField*& Field) {
  if (Field && Field == FField && FControl && FocusHook && FocusHook(FControl)) Field = nullptr;
}
