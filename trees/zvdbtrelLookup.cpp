// The lookup tree views: drop-down editors over the tree of a list dataset.

#include <vector>

#include "platform/base/Guards.h"
#include "platform/db/DBError.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/vcl/Messages.h"
#include "trees/zvdbtrel.h"
#include "trees/zvdbtrelInternal.h"

void TDataLinkLookupTreeView::ActiveChanged() {
  if (FOwner) FOwner->UpdateListFields();
}

void TDataLinkLookupTreeView::DataSetChanged() {
  if (FOwner) FOwner->ListDataSetChanged();
}

// ---- TCustomzvLookupTreeView ----

TCustomzvLookupTreeView::TCustomzvLookupTreeView(TComponent* AOwner) : TCustomzvVTreeViewEdit(AOwner) {
  FListLink = New<TDataLinkLookupTreeView>(this);
  FKeyValue = Null();
  FDBTreeView = New<TPopupDBTreeView>(this);
  FTreeView = FDBTreeView;
}

TCustomzvLookupTreeView::~TCustomzvLookupTreeView() {
  FListLink->SetDataSource(nullptr);
  FListLink->Free();
}

void TCustomzvLookupTreeView::SetKeyField(const std::string& Value) {
  if (FKeyField == Value) return;
  FKeyField = Value;
  UpdateListFields();
}

void TCustomzvLookupTreeView::SetListField(const std::string& Value) {
  if (FListField == Value) return;
  FListField = Value;
  UpdateListFields();
}

void TCustomzvLookupTreeView::SetAssignField(const std::string& Value) {
  if (FAssignField == Value) return;
  FAssignField = Value;
  UpdateListFields();
}

void TCustomzvLookupTreeView::SetParentField(const std::string& Value) { FParentField = Value; }

void TCustomzvLookupTreeView::SetListSource(TDataSource* Value) {
  if (FListLink->DataSource() == Value) return;
  FListLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

void TCustomzvLookupTreeView::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomzvVTreeViewEdit::Notification(AComponent, Operation);
  if (Operation == opRemove && FListLink && AComponent == FListLink->DataSource()) SetListSource(nullptr);
}

void TCustomzvLookupTreeView::UpdateListFields() {
  FKeyFieldObj = FListFieldObj = FAssignFieldObj = FParentFieldObj = nullptr;
  if (!FListLink->Active()) return;
  TDataSet* D = FListLink->DataSet();
  if (!FKeyField.empty()) FKeyFieldObj = D->FieldByName(FKeyField);
  if (!FListField.empty()) FListFieldObj = D->FieldByName(FListField);
  if (!FAssignField.empty()) FAssignFieldObj = D->FieldByName(FAssignField);
  if (!FParentField.empty()) FParentFieldObj = D->FieldByName(FParentField);
}

void TCustomzvLookupTreeView::DropDown() {
  if (DroppedDown()) return;
  if (TopParentFormChanged()) RecreateTreeWindow();
  FDBTreeView->SetKeyField(FKeyField);
  FDBTreeView->SetParentField(FParentField);
  FDBTreeView->SetListField(FListField);
  FDBTreeView->SetDisplayField(FDisplayField);
  FDBTreeView->OnSetDisplayItemText = OnSetDisplayItemText;
  FDBTreeView->SetImageIndexField(FImageIndexField);
  FDBTreeView->SetStateIndexField(FStateIndexField);
  FDBTreeView->SetDataSource(ListSource());
  if (!FKeyValue.IsNull()) FDBTreeView->SelectNodeOfKey(FKeyValue);
  TCustomzvVTreeViewEdit::DropDown();
}

void TCustomzvLookupTreeView::ApplySelection() {
  TCustomzvVTreeViewEdit::ApplySelection();
  FKeyValue = Null();
  if (FKeyFieldObj) FKeyValue = FKeyFieldObj->Value();
  if (FListFieldObj) SetText(FListFieldObj->DisplayText());
}

void TCustomzvLookupTreeView::CloseUp(bool Accept) { TCustomzvVTreeViewEdit::CloseUp(Accept); }

// ---- TzvDBLookupTreeView ----

TzvDBLookupTreeView::TzvDBLookupTreeView(TComponent* AOwner) : TCustomzvLookupTreeView(AOwner) {
  FDataLink = New<TFieldDataLink>();
  FDataLink->SetControl(this);
  FDataLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
  FDataLink->OnUpdateData = [this](TObject* Sender) { UpdateData(Sender); };
  FDataLink->OnActiveChange = [this](TObject* Sender) { ActiveChange(Sender); };
}

TzvDBLookupTreeView::~TzvDBLookupTreeView() {
  FDataLink->OnDataChange = nullptr;
  FDataLink->OnUpdateData = nullptr;
  FDataLink->OnActiveChange = nullptr;
  FDataLink->Free();
}

void TzvDBLookupTreeView::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomzvLookupTreeView::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) SetDataSource(nullptr);
}

void TzvDBLookupTreeView::DataChange(TObject*) {
  if (FUpdating) return;
  if (FListFieldObj && FListFieldObj->Alignment() != Alignment()) SetAlignment(FListFieldObj->Alignment());
  if (Field()) {
    // A list dataset being edited or posted is not moved: locating in it would post that edit again,
    // and its post may be what tells us of the change. The text follows once it is browsed again.
    FTextPending = FListLink->Active() && FListLink->DataSet()->State() != dsBrowse;
    if (FTextPending) return;
    SetText(GetLookupText());
  } else {
    SetText(ComponentState().Contains(csDesigning) ? Name() : std::string());
  }
}

std::string TzvDBLookupTreeView::GetLookupText() {
  TField* Data = Field();
  if (!Data || !FKeyFieldObj || !FListFieldObj || !FParentFieldObj || !FListLink->Active()) return {};
  TDataSet* List = FListLink->DataSet();
  if (List->State() != dsBrowse) return {};
  List->DisableControls();
  std::string Text;
  try {
    TField* By = FAssignFieldObj ? FAssignFieldObj : FKeyFieldObj;
    if (List->Locate(By->FieldName(), Data->Value(), {})) {
      Text = FListFieldObj->Text();
      if (TextStyle() == tvtsFull) {
        // A parent chain that comes back to a key already met is a cycle: stop there.
        std::vector<Variant> Seen{FKeyFieldObj->Value()};
        for (;;) {
          Variant Parent = FParentFieldObj->Value();
          if (!List->Locate(FKeyFieldObj->FieldName(), Parent, {})) break;
          Variant Key = FKeyFieldObj->Value();
          if (VarEqualSafe(FParentFieldObj->Value(), Key)) break;
          bool Repeated = false;
          for (const Variant& K : Seen) Repeated = Repeated || VarEqualSafe(K, Key);
          if (Repeated) break;
          Seen.push_back(Key);
          Text = FListFieldObj->Text() + DividedChar() + Text;
        }
      }
    }
  } catch (...) {
    List->EnableControls();
    throw;
  }
  List->EnableControls();
  return Text;
}

void TzvDBLookupTreeView::ListDataSetChanged() {
  if (FTextPending && FListLink->DataSet()->State() == dsBrowse) DataChange(this);
}

void TzvDBLookupTreeView::UpdateData(TObject*) {
  TFlagScope Guard(FUpdating, true);
  if (FDataLink->Active() && !FDataLink->Editing()) FDataLink->Edit();
  TField* Data = Field();
  if (!Data || !Data->DataSet()) return;
  TDataSetState S = Data->DataSet()->State();
  if (S != dsInsert && S != dsEdit) return;
  Variant Value = Null();
  if (FListLink->Active()) {
    if (FAssignFieldObj)
      Value = FAssignFieldObj->Value();
    else if (FKeyFieldObj)
      Value = FKeyFieldObj->Value();
  }
  Data->SetValue(Value);
}

void TzvDBLookupTreeView::UpdateTreeView() {
  TCustomzvLookupTreeView::UpdateTreeView();
  if (Field() && FDBTreeView->DataSource()) FDBTreeView->SelectNodeOfKey(Field()->Value());
}

void TzvDBLookupTreeView::UpdateListFields() {
  CheckCircularLinks();
  TCustomzvLookupTreeView::UpdateListFields();
  DataChange(this);
}

void TzvDBLookupTreeView::ApplySelection() {
  TCustomzvLookupTreeView::ApplySelection();
  UpdateData(this);
}

void TzvDBLookupTreeView::CloseUp(bool Accept) {
  if (FClosingUp) return;
  TFlagScope Guard(FClosingUp, true);
  TCustomzvLookupTreeView::CloseUp(Accept);
  if (!Accept) FDataLink->Reset();
}

void TzvDBLookupTreeView::DropDown() {
  TCustomzvLookupTreeView::DropDown();
  FDataLink->Modified();
}

void TzvDBLookupTreeView::ActiveChange(TObject*) { CheckCircularLinks(); }

void TzvDBLookupTreeView::CheckCircularLinks() {
  if (!FDataLink || !FDataLink->Active() || !FListLink->Active()) return;
  if (FDataLink->DataSet()->IsLinkedTo(ListSource()) || FListLink->DataSet()->IsLinkedTo(DataSource()))
    DatabaseError("Circular datalinks are not allowed");
}

void TzvDBLookupTreeView::WndProc(TMessage& M) {
  if (zv::trel::HandleFieldLinkMessage(this, FDataLink, M)) return;
  TCustomzvLookupTreeView::WndProc(M);
}
