// Editing answers for the grid's in-place editors and the deletion of records.

#include "grid/zvDBGrid.h"
#include "grid/zvDBGridColumnClasses.h"
#include "platform/db/DBError.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/System.h"

TField* TCustomzvDBGrid::FocusedField() {
  int Focused = FocusedColumn();
  if (Focused < 0) return nullptr;
  auto* Column = dynamic_cast<TzvDBTreeListColumn*>(GetVisibleColumn(Focused));
  return Column ? Column->Field() : nullptr;
}

// A focused field that is not a string field, and the case with no focused field, both give 0.
int TCustomzvDBGrid::GetEditLimit() {
  TField* Field = FocusedField();
  // Size counts characters, so the editor never cuts one in half.
  return Field && Field->DataType() == ftString ? Field->Size() : 0;
}

// The mask is read only while the data link is active; otherwise Mask is emptied, so no stale mask
// stays from an earlier call.
void TCustomzvDBGrid::GetEditMask(std::string& Mask) {
  TField* Field = DataLink()->Active() ? FocusedField() : nullptr;
  Mask = Field ? Field->EditMask() : std::string();
}

// With no focused field every key passes. With a field, keys are refused while the link is
// inactive, and otherwise the field's own character test decides.
bool TCustomzvDBGrid::CanEditAcceptKey(char32_t Key) {
  TField* Field = FocusedField();
  if (!Field) return true;
  return DataLink()->Active() && Field->IsValidChar(Key);
}

// When the option is off, the answer is yes without asking. The plural text is chosen when more
// than one row is selected. Only a Cancel answer refuses.
bool TCustomzvDBGrid::ConfirmDelete() {
  if (!Options().Contains(egoConfirmDelete)) return true;
  const std::string& Text = FSelection->Count() > 1 ? GridDeleteSelectedText() : GridDeleteRecordText();
  return MessageBox(Handle(), Text.c_str(), GridConfirmCaptionText().c_str(), MB_ICONQUESTION | MB_OKCANCEL) !=
         IDCANCEL;
}

// An inactive link deletes nothing. In buffer mode only the focused node can be deleted. Otherwise
// the dataset is first moved onto the node's record, by locating it when egoUseLocate or
// egoSmartRefresh is set.
void TCustomzvDBGrid::DeleteNodeRecord(TzvTreeListNode* Node) {
  if (!DataLink()->Active()) return;
  TDataSet* D = DataLink()->DataSet();
  auto* Record = dynamic_cast<TzvDBGridNode*>(Node);
  if (IsBufferMode()) {
    // Only the focused row's record is current in the buffer.
    if (Node != FocusedNode()) return;
  } else {
    // Group rows, nodes that are not grid record nodes, and grids without egoCanNavigation are
    // left untouched.
    if (!Record || IsGroupNode(Node) || !Options().Contains(egoCanNavigation)) return;
    MoveToNodeRecord(FocusedNode(), Node, Record->Key(),
                     Options().Contains(egoUseLocate) || Options().Contains(egoSmartRefresh));
    // The move lands elsewhere when the record went away under the grid: delete nothing then.
    if (FKeyField && !Record->Key().IsNull() && !Record->Key().IsEmpty() &&
        VarCompareValue(FKeyField->Value(), Record->Key()) != vrEqual)
      throw EDatabaseError(GridRecordGoneText());
  }
  // The node and its key stay set after a successful Delete. Only a failing Delete clears them
  // here before the exception is passed on, so a failed deletion leaves no pending node behind.
  FPendingNode = Record;
  FPendingKey = Record ? Record->Key() : Variant();
  try {
    D->Delete();
  } catch (...) {
    FPendingNode = nullptr;
    FPendingKey = Variant();
    throw;
  }
}

namespace {
// A negative visible index gives nullptr, and so does a visible column that is not a DB column.
TzvDBTreeListColumn* ColumnAt(TCustomzvDBGrid* Grid, int VisibleIndex) {
  return VisibleIndex < 0 ? nullptr : dynamic_cast<TzvDBTreeListColumn*>(Grid->GetVisibleColumn(VisibleIndex));
}
}  // namespace

// Each gate below refuses editing on its own. Outside grid mode, editing needs both
// egoCanNavigation and a key field. The call has side effects: it puts the link into edit state
// and marks it modified, and it answers true only when the edit state was really reached.
bool TCustomzvDBGrid::CanEditModify() {
  if (!IsGridMode() && (!Options().Contains(egoCanNavigation) || !FKeyField)) return false;
  if (!DataLink()->Active() || DataLink()->ReadOnly()) return false;
  TzvDBTreeListColumn* Column = ColumnAt(this, FocusedColumn());
  if (!Column || Column->ReadOnly() || !Column->Field()) return false;
  TField* Field = Column->Field();
  if (!Field->CanModify()) return false;
  // A blob field is editable only through an OnSetText handler or a column that allows blob
  // editing.
  if (Field->IsBlob() && !Field->OnSetText && !Column->CanEditBlob()) return false;
  TDataSet* D = DataLink()->DataSet();
  // Bof and Eof together mean the dataset is empty. Editing there would need an insert, which is
  // refused unless egoCanInsert is set.
  if (!Options().Contains(egoCanInsert) && D->Bof() && D->Eof()) return false;
  DataLink()->Edit();
  if (!DataLink()->Editing()) return false;
  DataLink()->SetModified();
  return true;
}

bool TCustomzvDBGrid::IsEditReadOnly() {
  TDataSet* D = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
  // An active, empty dataset without egoCanInsert is read-only; in every other case the base class
  // decides.
  if (D && D->Active() && !Options().Contains(egoCanInsert) && D->IsEmpty()) return true;
  return TCustomzvDBTreeListControl::IsEditReadOnly();
}

// The text stays empty when the link is inactive or the editing column has no field. The result is
// kept in FLastEditText in both cases.
void TCustomzvDBGrid::GetEditText(std::string& Text) {
  Text.clear();
  TzvDBTreeListColumn* Column = DataLink()->Active() ? ColumnAt(this, EditingColumn()) : nullptr;
  if (Column && Column->Field()) Column->GetFieldEditText(Column->Field(), Text);
  FLastEditText = Text;
}

// FLastEditText takes the text even when it is not written. The field and the node cell change
// only when the link is modified and the dataset is in edit, insert or set-key state. The base
// class is called in every case.
void TCustomzvDBGrid::ApplyEditText(TzvTreeListNode* Node, int ColumnIndex, const std::string& Text) {
  FLastEditText = Text;
  TzvDBTreeListColumn* Column = ColumnAt(this, EditingColumn());
  TDataSet* D = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
  if (DataLink()->Modified() && Column && Column->Field() && D &&
      (D->State() == dsEdit || D->State() == dsInsert || D->State() == dsSetKey)) {
    Column->SetFieldEditText(Column->Field(), Text);
    SetNodeText(Node, ColumnIndex, Text);
  }
  TCustomzvDBTreeListControl::ApplyEditText(Node, ColumnIndex, Text);
}
