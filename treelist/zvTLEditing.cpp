// The tree list as the host of the in-place editors: its answers, binding an editor to the focused cell,
// applying and reloading its value, and the focus and click messages that drive it.

#include <exception>

#include "editors/zvEditor.h"
#include "platform/base/Guards.h"
#include "platform/win/Input.h"
#include "platform/win/Queue.h"
#include "treelist/zvTLControl.h"

// ---- host answers ----

TColor TCustomzvTreeList::GetEditColor() {
  TColor Result = TCustomzvContainer::GetEditColor();
  int Column = GetFocusedAbsoluteIndex();
  if (Column >= 0 && Column < GetTotalColumnCount()) Result = GetColumnColor(Column);
  if (OnEditColor) OnEditColor(this, Result);
  return Result;
}

TFont* TCustomzvTreeList::GetEditFont() {
  int Column = GetFocusedAbsoluteIndex();
  if (Column >= 0 && Column < GetTotalColumnCount() && IsColumnFontAssigned(Column)) return GetColumnFont(Column);
  return TCustomzvContainer::GetEditFont();
}

// ---- binding, applying, closing ----

void TCustomzvTreeList::UpdateEditor(bool UserAction) {
  if (!CanShowEditor()) return;
  int Column = GetFocusedColumn();
  // No column at the focused place (the last shown one was hidden): nothing to edit.
  if (GetAbsoluteColumnIndex(Column) < 0) return;
  TzvInplaceEdit* Editor = FindEditor(Column);
  // An editor of another class still bound to a cell is closed before its successor takes over.
  if (FInplaceEditor && FInplaceEditor != Editor && FEditingColumn != -1) CloseEditor(false);
  bool Bound = false;
  if (Editor) {
    FInplaceEditor = Editor;
    if (Column == FEditingColumn && FFocusedNode == FEditingNode) {
      Bound = true;
    } else {
      CloseEditor(false);
      SetState(tlsEditing);
    }
  } else {
    Editor = CreateEditor(Column);
    if (!Editor) return;
    FInplaceEditor = Editor;
    Editor->SetContainer(this);
  }
  if (!Bound) {
    FEditingColumn = Column;
    FEditingNode = FFocusedNode;
    FOpenedColumn = Column;
    Editor->SetParent(this);
    if (FEditingNode) Editor->InitFromContainer();
  }
  TRect R;
  GetEditorRect(FFocusedNode, Column, R);
  if (!CanShowEditor()) {
    FEditingColumn = -1;
    FEditingNode = nullptr;
    return;
  }
  if (UserAction) {
    Editor->ShowInRect(R);
  } else {
    Editor->Lock();
    TScopeExit Unlock([Editor] { Editor->Unlock(); });
    Editor->ShowInRect(R);
  }
}

void TCustomzvTreeList::ApplyEditorValue() {
  if (FEditingColumn == -1 || !FEditingNode || !FInplaceEditor) return;
  std::string Text;
  FInplaceEditor->GetEditValue(Text);
  ApplyEditText(FEditingNode, FEditingColumn, Text);
}

void TCustomzvTreeList::CloseEditor(bool ForceFocus) {
  TzvInplaceEdit* Editor = FInplaceEditor;
  if (!Editor) return;
  Editor->SetClosing(true);
  std::exception_ptr Failure;
  try {
    if (!Editor->ComponentState().Contains(csDestroying)) ApplyEditorValue();
  } catch (...) {
    Failure = std::current_exception();
  }
  FEditingColumn = -1;
  FEditingNode = nullptr;
  bool HadFocus = Editor->HandleAllocated() && GetFocus() == Editor->Handle();
  Editor->HideEditWindow();
  if ((ForceFocus || HadFocus) && HandleAllocated() && IsWindowVisible(Handle()) && !Destroying()) {
    SetFocus();
    // The form still counts the tree list as its active control while the editor holds the focus.
    if (GetFocus() != Handle() && IsFocusInside()) ::SetFocus(Handle());
  }
  if (Failure) std::rethrow_exception(Failure);
}

void TCustomzvTreeList::ReloadEditor() {
  FEditingColumn = -1;
  FEditingNode = nullptr;
  UpdateEditor(false);
}

// ---- focus and clicks ----

void TCustomzvTreeList::WMSetFocus(TMessage& Message) {
  TCustomzvContainer::WMSetFocus(Message);
  if (!FFocusedNode && FTopVisibleNode) SetFocusedNode(FTopVisibleNode, FocusedColumn(), false);
  HWND From = reinterpret_cast<HWND>(Message.WParam);
  bool FromEditor = FInplaceEditor && FInplaceEditor->HandleAllocated() && From == FInplaceEditor->Handle();
  // The form focusing the tree list while its editor is still shown (Tab without tloTabs on a form where
  // the tree list is the only stop, or a click whose editor first needs validating): the editor is the tree
  // list's own focus, and it keeps it and its text. Closing an editor hides it before the focus moves.
  if (FromEditor && FState == tlsEditing && IsWindowVisible(From)) {
    ::SetFocus(From);
    return;
  }
  if (!FromEditor) {
    InvalidateNode(FFocusedNode, false);
    if (FState == tlsEditing) UpdateEditor(false);
  }
  if (IsMultiSelect() && GetSelectedCount() > 0) InvalidateSelection();
  if (IsNewItemRowVisible()) InvalidateNewItemRow();
}

void TCustomzvTreeList::WMKillFocus(TMessage& Message) {
  TCustomzvContainer::WMKillFocus(Message);
  HWND To = reinterpret_cast<HWND>(Message.WParam);
  if (FInplaceEditor && FInplaceEditor->HandleAllocated() && To == FInplaceEditor->Handle()) return;
  InvalidateNode(FFocusedNode, false);
  if (FInplaceEditor) HideEditor();
  if (IsMultiSelect() && GetSelectedCount() > 0) InvalidateSelection();
  if (IsNewItemRowVisible()) InvalidateNewItemRow();
  if (FState == tlsRowPressed) SetState(tlsNone);
}

void TCustomzvTreeList::WMLButtonDown(TMessage& Message) {
  // A second press within the double-click time must not open the editor.
  KillEditTimer();
  TCustomzvContainer::WMLButtonDown(Message);
  if (FInplaceEditor) FInplaceEditor->SetContainerClickTime(int(GetMessageTime()));
}

// ---- the column-based control's editors ----

bool TCustomzvTreeListControl::CanEditModify() {
  int Column = GetFocusedAbsoluteIndex();
  return Column >= 0 && Column < ColumnCount() && !Columns(Column)->ReadOnly();
}

TzvInplaceEdit* TCustomzvTreeListControl::FindEditor(int VisibleColumnIndex) {
  int Column = GetAbsoluteColumnIndex(VisibleColumnIndex);
  if (Column < 0 || Column >= ColumnCount()) return nullptr;
  TClass Class = Columns(Column)->GetEditorClass();
  for (TzvInplaceEdit* Editor : FEditors)
    if (Editor->ClassType() == Class) return Editor;
  return nullptr;
}

TzvInplaceEdit* TCustomzvTreeListControl::CreateEditor(int VisibleColumnIndex) {
  int Column = GetAbsoluteColumnIndex(VisibleColumnIndex);
  if (Column < 0 || Column >= ColumnCount()) return nullptr;
  TClass Class = Columns(Column)->GetEditorClass();
  if (!Class || !Class->InheritsFrom(TzvInplaceEdit::StaticClass())) throw EInvalidCast("Invalid class typecast");
  auto* Editor = static_cast<TzvInplaceEdit*>(Class->Create(this));
  FEditors.push_back(Editor);
  return Editor;
}

void TCustomzvTreeListControl::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomzvTreeList::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  auto It = std::find(FEditors.begin(), FEditors.end(), AComponent);
  if (It != FEditors.end()) FEditors.erase(It);
}
