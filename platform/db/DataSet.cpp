// TDataSet: opening and closing, fields, notifications, DisableControls, filter settings, blob streams.
// Moves and bookmarks are in DataSetNavigation.cpp, editing in DataSetEditing.cpp.

#include <algorithm>
#include <atomic>

#include "platform/base/Format.h"
#include "platform/base/Streams.h"
#include "platform/base/Strings.h"
#include "platform/db/DataLink.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Filter.h"

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {
  FFields = New<TFields>(this);
  FFieldDefs = New<TFieldDefs>(this);
}

TDataSet::~TDataSet() {
  delete FFilter;
  FFieldDefs->Free();
  FFields->Free();
}

void TDataSet::BeforeDestruction() {
  inherited::BeforeDestruction();  // csDestroying: closing runs no events
  SetActive(false);
  while (!FDataSources.empty()) FDataSources.back()->SetDataSet(nullptr);
  // Persistent fields outlive us (their owner frees them); they must not reach back.
  for (TField* F : FFields->FList) {
    F->FDataSet = nullptr;
    F->FSlot = -1;
  }
  FFields->FList.clear();
}

void TDataSet::Publish(TPropertyList& L) {
  L.Property<TDataSet>(
      "Active", [](TDataSet& D) { return D.ComponentState().Contains(csLoading) ? D.FStreamedActive : D.Active(); },
      &TDataSet::SetActive, false);
  L.Property("AutoCalcFields", &TDataSet::AutoCalcFields, &TDataSet::SetAutoCalcFields, true);
  L.Property("Filter", &TDataSet::Filter, &TDataSet::SetFilter);
  L.Property("Filtered", &TDataSet::Filtered, &TDataSet::SetFiltered, false);
  L.Property("BeforeOpen", &TDataSet::BeforeOpen);
  L.Property("AfterOpen", &TDataSet::AfterOpen);
  L.Property("BeforeClose", &TDataSet::BeforeClose);
  L.Property("AfterClose", &TDataSet::AfterClose);
  L.Property("BeforeInsert", &TDataSet::BeforeInsert);
  L.Property("AfterInsert", &TDataSet::AfterInsert);
  L.Property("BeforeEdit", &TDataSet::BeforeEdit);
  L.Property("AfterEdit", &TDataSet::AfterEdit);
  L.Property("BeforePost", &TDataSet::BeforePost);
  L.Property("AfterPost", &TDataSet::AfterPost);
  L.Property("BeforeCancel", &TDataSet::BeforeCancel);
  L.Property("AfterCancel", &TDataSet::AfterCancel);
  L.Property("BeforeDelete", &TDataSet::BeforeDelete);
  L.Property("AfterDelete", &TDataSet::AfterDelete);
  L.Property("BeforeScroll", &TDataSet::BeforeScroll);
  L.Property("AfterScroll", &TDataSet::AfterScroll);
  L.Property("OnCalcFields", &TDataSet::OnCalcFields);
  L.Property("OnDeleteError", &TDataSet::OnDeleteError);
  L.Property("OnEditError", &TDataSet::OnEditError);
  L.Property("OnFilterRecord", &TDataSet::OnFilterRecord);
  L.Property("OnNewRecord", &TDataSet::OnNewRecord);
  L.Property("OnPostError", &TDataSet::OnPostError);
}

// ---- opening and closing ----

void TDataSet::CheckActive() const {
  if (!Active()) DatabaseError(Format("%s: Cannot perform this operation on a closed dataset", {Name()}));
}

void TDataSet::CheckInactive() const {
  if (Active()) DatabaseError(Format("%s: Cannot perform this operation on an open dataset", {Name()}));
}

void TDataSet::SetActive(bool Value) {
  if (ComponentState().Contains(csLoading)) {
    FStreamedActive = Value;
    return;
  }
  if (Value == Active()) return;
  if (Value) {
    DoBeforeOpen();
    OpenCursor();
    SetState(dsBrowse);
    DoAfterOpen();
    if (!IsEmpty() && AfterScroll) AfterScroll(this);
  } else {
    bool Destroying = ComponentState().Contains(csDestroying);
    if (!Destroying) DoBeforeClose();
    SetState(dsInactive);
    CloseCursor();
    if (!Destroying) DoAfterClose();
  }
}

void TDataSet::Loaded() {
  inherited::Loaded();
  if (FStreamedActive) {
    FStreamedActive = false;
    SetActive(true);
  }
}

void TDataSet::OpenCursor() {
  try {
    InternalOpen();
    if (FFields->Count() == 0) CreateFields();
    BindFields(true);
    FBuffers.assign(size_t(FBufferCount), TRecordBuffer());
    FTempBuffer = TRecordBuffer();
    FPosPos = -1;
    RowsChanged();
    UpdateFilter();
    LoadFirstWindow();
  } catch (...) {
    CloseCursor();
    throw;
  }
}

void TDataSet::CloseCursor() {
  ClearBuffers();
  FBuffers.clear();
  FTempBuffer = TRecordBuffer();
  FHasInsertOrigin = false;
  FPosPos = -1;
  RowsChanged();
  FAcceptedPositions = {};
  delete FFilter;
  FFilter = nullptr;
  FBOF = FEOF = true;
  try {
    InternalClose();
  } catch (...) {
    BindFields(false);
    DestroyDefaultFields();
    throw;
  }
  BindFields(false);
  DestroyDefaultFields();
}

void TDataSet::CreateFields() {
  for (int I = 0; I < FFieldDefs->Count(); ++I) {
    TFieldDef* Def = FFieldDefs->Items(I);
    if (Def->FieldClass()) Def->CreateField(this);
  }
  FDefaultFields = true;
}

void TDataSet::DestroyDefaultFields() {
  if (!FDefaultFields) return;
  FDefaultFields = false;
  std::vector<TField*> Own;
  for (TField* F : FFields->FList)
    if (F->Owner() == this) Own.push_back(F);
  for (TField* F : Own) F->Free();
}

void TDataSet::BindFields(bool Binding) {
  FCalcFieldCount = 0;
  int DefCount = FFieldDefs->Count();
  for (TField* F : FFields->FList) {
    F->FSlot = -1;
    F->FFieldNo = 0;
    if (!Binding) continue;
    if (F->FieldKind() == fkData) {
      int I = FFieldDefs->IndexOf(F->FieldName());
      if (I < 0) DatabaseError(Format("%s: Field '%s' not found", {Name(), F->DisplayName()}));
      TFieldDef* Def = FFieldDefs->Items(I);
      TClass Expected = Def->FieldClass();
      // A persistent field must be able to hold what the definition delivers.
      bool Compatible = F->DataType() == Def->DataType() ||
                        (F->IsBlob() && Def->DataType() >= ftBlob && Def->DataType() <= ftTypedBinary) ||
                        (Expected && F->ClassType()->InheritsFrom(Expected));
      if (!Compatible)
        DatabaseError(Format("Type mismatch for field '%s', expecting: %s actual: %s",
                             {F->DisplayName(), GetEnumName(F->DataType()), GetEnumName(Def->DataType())}));
      F->FSlot = I;
      F->FFieldNo = I + 1;
    } else {
      if (F->FieldKind() == fkLookup &&
          (!F->LookupDataSet() || F->LookupKeyFields().empty() || F->LookupResultField().empty() ||
           F->KeyFields().empty()))
        DatabaseError(Format("Lookup information for field '%s' is incomplete", {F->DisplayName()}));
      F->FSlot = DefCount + FCalcFieldCount++;
    }
  }
}

void TDataSet::AddField(TField* Field) {
  FFields->Add(Field);
  Field->FDataSet = this;
  FieldListChanged();
}

void TDataSet::RemoveField(TField* Field) {
  FFields->Remove(Field);
  Field->FDataSet = nullptr;
  Field->FSlot = -1;
  FieldListChanged();
}

void TDataSet::FieldListChanged() {
  if (Active()) DataEvent(deLayoutChange, 0);
}

void TDataSet::GetFieldList(TList* List, const std::string& FieldNames) const {
  for (TField* F : GetFieldList(FieldNames)) List->Add(F);
}

std::vector<TField*> TDataSet::GetFieldList(const std::string& FieldNames) const {
  std::vector<TField*> Result;
  size_t Start = 0;
  while (Start <= FieldNames.size()) {
    size_t End = FieldNames.find(';', Start);
    if (End == std::string::npos) End = FieldNames.size();
    std::string Name = Trim(std::string_view(FieldNames).substr(Start, End - Start));
    if (!Name.empty()) Result.push_back(FieldByName(Name));
    Start = End + 1;
  }
  return Result;
}

void TDataSet::GetChildren(TGetChildProc Proc, TComponent* Root) {
  for (TField* F : FFields->FList)
    if (F->Owner() == Root) Proc(F);
}

void TDataSet::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
}

// ---- state and notifications ----

void TDataSet::SetState(TDataSetState Value) {
  if (FState == Value) return;
  bool ActiveChange = (FState == dsInactive) != (Value == dsInactive);
  FState = Value;
  FModified = false;
  // An edit or insert that ends without a post still showed its values to the links.
  DataChanged();
  if (FDisableCount > 0 && ActiveChange) {
    // Links must let go of fields that closing frees, so an open or close cannot wait for EnableControls.
    FDisableState = Value;
    NotifyDataSources(deUpdateState, 0);
    return;
  }
  DataEvent(deUpdateState, 0);
}

void TDataSet::DataEvent(TDataEvent Event, intptr_t Info) {
  // From outside (a field's display settings, say) such a notice is a change we cannot see into.
  if (Event == deDataSetChange || Event == deLayoutChange || Event == deFieldListChange) DataChanged();
  SendEvent(Event, Info);
}

void TDataSet::SendEvent(TDataEvent Event, intptr_t Info) {
  if (Event == deFieldChange) {
    auto* Field = reinterpret_cast<TField*>(Info);
    if (Field->FieldKind() == fkData || Field->FieldKind() == fkInternalCalc) FModified = true;
    if (FState != dsSetKey && FCalcFieldCount > 0 && FAutoCalcFields && Field->FieldKind() == fkData) {
      if (TRecordBuffer* B = ActiveBuffer()) CalculateFields(*B);
    }
  }
  if (FDisableCount > 0) {
    // Remember what the links missed for the one catch-up at EnableControls; requests (UpdateRecord,
    // CheckBrowseMode, FocusControl) change nothing shown.
    switch (Event) {
      case deLayoutChange:
      case deFieldListChange: FDisabledLayout = true; [[fallthrough]];
      case deFieldChange:
      case deRecordChange:
      case deDataSetChange:
      case deDataSetScroll: FDisabledChange = true; break;
      default: break;
    }
    return;
  }
  NotifyDataSources(Event, Info);
}

uint64_t TDataSet::NewDataStamp() noexcept {
  static std::atomic<uint64_t> Last{0};
  return ++Last;
}

uint64_t TDataSet::DataStamp() const {
  if (!Active() || !StampsRows() || FCalcFieldCount > 0 || (FFiltered && OnFilterRecord)) return 0;
  for (const TField* F : FFields->FList)
    if (F->OnGetText) return 0;
  return FDataStamp;
}

void TDataSet::NotifyDataSources(TDataEvent Event, intptr_t Info) {
  std::vector<TDataSource*> Sources = FDataSources;
  for (TDataSource* S : Sources)
    if (std::find(FDataSources.begin(), FDataSources.end(), S) != FDataSources.end()) S->DataEvent(Event, Info);
}

void TDataSet::DisableControls() {
  if (FDisableCount == 0) {
    FDisableState = FState;
    FDisabledChange = false;
    FDisabledLayout = false;
  }
  ++FDisableCount;
}

void TDataSet::EnableControls() {
  if (FDisableCount == 0) return;
  if (--FDisableCount > 0) return;
  if (FDisableState != FState) NotifyDataSources(deUpdateState, 0);
  bool WasActive = FDisableState != dsInactive;
  if (WasActive && Active() && FDisabledChange)
    NotifyDataSources(FDisabledLayout ? deLayoutChange : deDataSetChange, 0);
  FDisabledChange = FDisabledLayout = false;
}

void TDataSet::AddDataSource(TDataSource* DataSource) {
  FDataSources.push_back(DataSource);
  DataSource->FDataSet = this;
  UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* DataSource) {
  std::erase(FDataSources, DataSource);
  DataSource->FDataSet = nullptr;
  UpdateBufferCount();
}

bool TDataSet::IsLinkedTo(TDataSource* DataSource) const {
  while (DataSource) {
    if (DataSource->DataSet() == this) return true;
    TDataSet* D = DataSource->DataSet();
    DataSource = D ? D->GetDataSource() : nullptr;
  }
  return false;
}

void TDataSet::DoBeforeOpen() {
  if (BeforeOpen) BeforeOpen(this);
}
void TDataSet::DoAfterOpen() {
  if (AfterOpen) AfterOpen(this);
}
void TDataSet::DoBeforeClose() {
  if (BeforeClose) BeforeClose(this);
}
void TDataSet::DoAfterClose() {
  if (AfterClose) AfterClose(this);
}

// ---- filtering ----

void TDataSet::UpdateFilter() {
  zv::detail::TFilterExpression* New = nullptr;
  if (FFiltered && !Trim(FFilterText).empty()) New = new zv::detail::TFilterExpression(FFilterText, this);
  delete FFilter;
  FFilter = New;
  RowsChanged();
}

void TDataSet::SetFilter(const std::string& Value) {
  if (Value == FFilterText) return;
  if (!Active()) {
    FFilterText = Value;
    return;
  }
  CheckBrowseMode();
  std::string Old = FFilterText;
  FFilterText = Value;
  try {
    UpdateFilter();
  } catch (...) {
    FFilterText = Old;
    throw;
  }
  FilterChanged(FFiltered);
}

void TDataSet::SetFiltered(bool Value) {
  if (Value == FFiltered) return;
  if (!Active()) {
    FFiltered = Value;
    return;
  }
  CheckBrowseMode();
  FFiltered = Value;
  try {
    UpdateFilter();
  } catch (...) {
    FFiltered = !Value;
    throw;
  }
  FilterChanged(true);
}

// The links compare the filter to decide whether to reload, so every change reaches them.
void TDataSet::FilterChanged(bool Refill) {
  RowsChanged();
  if (Refill) {
    MoveFirst();
  } else {
    SendEvent(deDataSetChange, 0);
  }
}

bool TDataSet::RecordAccepted(TRecordBuffer& Buffer) {
  if (!IsFiltering()) return true;
  TStateSaver Saver(this, dsFilter);
  FFilterBuffer = &Buffer;
  bool Accept = true;
  if (OnFilterRecord) OnFilterRecord(this, Accept);
  if (Accept && FFilter) Accept = FFilter->Evaluate();
  return Accept;
}

bool TDataSet::RowAccepted(TRowId Row) {
  if (!IsFiltering()) return true;
  LoadBuffer(FTempBuffer, Row);
  return RecordAccepted(FTempBuffer);
}

// ---- field values ----

const Variant* TDataSet::FieldValue(const TField* Field) const {
  const TRecordBuffer* B;
  switch (FState) {
    case dsCalcFields: B = FCalcBuffer; break;
    case dsFilter: B = FFilterBuffer; break;
    default: B = ActiveBuffer(); break;
  }
  if (B && !B->Decoded) const_cast<TDataSet*>(this)->Decode(*const_cast<TRecordBuffer*>(B));
  if (!B || Field->FSlot < 0 || size_t(Field->FSlot) >= B->Values.size()) return nullptr;
  return &B->Values[size_t(Field->FSlot)];
}

Variant TDataSet::OldFieldValue(const TField* Field) {
  if (FState == dsInsert) return Null();
  TRowId Row;
  if (FState != dsEdit || Field->FieldKind() != fkData || !CurrentRow(Row)) return Field->Value();
  // The edit lives in the record buffer; the stored row still holds what the record was.
  std::vector<Variant> Values(size_t(FFieldDefs->Count() + FCalcFieldCount));
  InternalReadRow(Row, Values);
  if (Field->FSlot < 0 || size_t(Field->FSlot) >= Values.size()) return Null();
  const Variant& V = Values[size_t(Field->FSlot)];
  return V.IsEmpty() ? Null() : V;
}

void TDataSet::SetFieldData(TField* Field, const Variant& Value) {
  switch (FState) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsCalcFields:
    case dsFilter:
    case dsNewValue: break;
    default: DatabaseError(Format("%s: Dataset not in edit or insert mode", {Name()}));
  }
  bool Calculating = FState == dsCalcFields || FState == dsFilter;
  if (FState == dsCalcFields && Field->FieldKind() == fkData)
    DatabaseError(Format("Field '%s' cannot be modified", {Field->DisplayName()}));
  if (Field->ReadOnly() && !Calculating)
    DatabaseError(Format("Field '%s' cannot be modified", {Field->DisplayName()}));
  TRecordBuffer* B = FState == dsCalcFields ? FCalcBuffer : FState == dsFilter ? FFilterBuffer : ActiveBuffer();
  if (B) Decode(*B);
  if (!B || Field->FSlot < 0 || size_t(Field->FSlot) >= B->Values.size())
    DatabaseError(Format("Field '%s' is not bound to the dataset", {Field->DisplayName()}));
  B->Values[size_t(Field->FSlot)] = Value;
  if (!Calculating && FState != dsNewValue) DataEvent(deFieldChange, reinterpret_cast<intptr_t>(Field));
}

Variant TDataSet::FieldValues(const std::string& FieldNames) const {
  std::vector<TField*> List = GetFieldList(FieldNames);
  if (List.size() == 1) return List[0]->Value();
  std::vector<Variant> Values;
  for (TField* F : List) Values.push_back(F->Value());
  return VarArrayOf(Values);
}

void TDataSet::SetFieldValues(const std::string& FieldNames, const Variant& Value) {
  std::vector<TField*> List = GetFieldList(FieldNames);
  if (List.size() == 1 && !Value.IsArray()) {
    List[0]->SetValue(Value);
    return;
  }
  if (!Value.IsArray() || Value.HighBound() - Value.LowBound() + 1 != int(List.size()))
    DatabaseError("The number of values differs from the number of fields");
  for (size_t I = 0; I < List.size(); ++I) List[I]->SetValue(Value[Value.LowBound() + int(I)]);
}

// ---- blob streams ----

namespace {

// Holds a copy of the blob; what is written goes into the field when the stream is freed.
class TBlobStream : public TMemoryStream {
  ZV_CLASS(TBlobStream, TMemoryStream)
  TBlobStream(TField* Field, TBlobStreamMode Mode) : FField(Field), FMode(Mode) {
    if (Mode != bmWrite) {
      std::string Data = Field->AsString();
      if (!Data.empty()) TMemoryStream::Write(Data.data(), int64_t(Data.size()));
      SetPosition(0);
    }
  }

  int64_t Write(const void* Buffer, int64_t Count) override {
    if (FMode == bmRead) throw EStreamError("Cannot write to a blob opened for reading");
    FModified = true;
    return TMemoryStream::Write(Buffer, Count);
  }
  void SetSize(int64_t NewSize) override {
    if (FMode == bmRead) throw EStreamError("Cannot write to a blob opened for reading");
    FModified = true;
    TMemoryStream::SetSize(NewSize);
  }
  void BeforeDestruction() override {
    if (FModified && FField->DataSet()) {
      FModified = false;
      FField->SetAsString(std::string(static_cast<const char*>(Memory()), size_t(Size())));
    }
    inherited::BeforeDestruction();
  }

 private:
  TField* FField;
  TBlobStreamMode FMode;
  bool FModified = false;
};

}  // namespace

TStream* TDataSet::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
  if (!Field || Field->DataSet() != this) DatabaseError("The field does not belong to this dataset");
  if (!Field->IsBlob()) DatabaseError(Format("Field '%s' is not a blob field", {Field->DisplayName()}));
  if (Mode != bmRead) {
    if (FState != dsEdit && FState != dsInsert) DatabaseError(Format("%s: Dataset not in edit or insert mode", {Name()}));
    if (Field->ReadOnly()) DatabaseError(Format("Field '%s' cannot be modified", {Field->DisplayName()}));
  }
  if (Mode == bmWrite) Field->Clear();
  return New<TBlobStream>(Field, Mode);
}
