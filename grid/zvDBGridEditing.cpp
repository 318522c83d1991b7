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

int TCustomzvDBGrid::GetEditLimit() {
  TField* Field = FocusedField();
  // Size counts characters, so the editor never cuts one in half.
  return Field && Field->DataType() == ftString ? Field->Size() : 0;
}

void TCustomzvDBGrid::GetEditMask(std::string& Mask) {
  TField* Field = DataLink()->Active() ? FocusedField() : nullptr;
  Mask = Field ? Field->EditMask() : std::string();
}

bool TCustomzvDBGrid::CanEditAcceptKey(char32_t Key) {
  TField* Field = FocusedField();
  if (!Field) return true;
  return DataLink()->Active() && Field->IsValidChar(Key);
}

bool TCustomzvDBGrid::ConfirmDelete() {
  if (!Options().Contains(egoConfirmDelete)) return true;
  const std::string& Text = FSelection->Count() > 1 ? GridDeleteSelectedText() : GridDeleteRecordText();
  return MessageBox(Handle(), Text.c_str(), GridConfirmCaptionText().c_str(), MB_ICONQUESTION | MB_OKCANCEL) !=
         IDCANCEL;
}

void TCustomzvDBGrid::DeleteNodeRecord(TzvTreeListNode* Node) {
  if (!DataLink()->Active()) return;
  TDataSet* D = DataLink()->DataSet();
  auto* Record = dynamic_cast<TzvDBGridNode*>(Node);
  if (IsBufferMode()) {
    // Only the focused row's record is current in the buffer.
    if (Node != FocusedNode()) return;
  } else {
    if (!Record || IsGroupNode(Node) || !Options().Contains(egoCanNavigation)) return;
    MoveToNodeRecord(FocusedNode(), Node, Record->Key(),
                     Options().Contains(egoUseLocate) || Options().Contains(egoSmartRefresh));
    // The move lands elsewhere when the record went away under the grid: delete nothing then.
    if (FKeyField && !Record->Key().IsNull() && !Record->Key().IsEmpty() &&
        VarCompareValue(FKeyField->Value(), Record->Key()) != vrEqual)
      throw EDatabaseError(GridRecordGoneText());
  }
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
