// The grid's keyboard, its double click and leaving, the new-item row, and deleting the selected records.

#include <algorithm>
#include <exception>
#include <utility>

#include "grid/zvDBGrid.h"
#include "platform/base/Guards.h"
#include "platform/db/Table.h"
#include "platform/win/Keys.h"
#include "platform/win/Queue.h"

namespace {
bool EditState(TDataSet* D) {
  return D->State() == dsEdit || D->State() == dsInsert || D->State() == dsSetKey;
}
}  // namespace

// ---- keys ----

bool TCustomzvDBGrid::UntouchedInsert() {
  // True only for a dataset in insert state that neither the dataset nor the data link marks as
  // modified, which is a new row nobody has typed into. A missing dataset gives false.
  TDataSet* D = FDataLink->DataSet();
  return D && D->State() == dsInsert && !D->Modified() && !FDataLink->Modified();
}

// A lone selected record is cleared before an append, so the new row does not join it. With Shift
// held, or with two or more records selected, the selection stays.
void TCustomzvDBGrid::UnselectBeforeAppend(TShiftState Shift) {
  if (GetSelectedCount() == 1 && !Shift.Contains(ssShift)) ClearSelection();
}

// Dispatch order: the user handler, then keys the tree list handles alone, then Ctrl+Delete, then
// Escape or the mode-specific keys, and last the tree list. Both scope guards undo their step even
// when the handler throws.
void TCustomzvDBGrid::KeyDown(WORD& Key, TShiftState Shift) {
  // The handler runs once, here, and not again from the tree list's handling below.
  TKeyEvent Handler = std::exchange(OnKeyDown, nullptr);
  TScopeExit Restore([&] { OnKeyDown = std::move(Handler); });
  BeginSelectionUpdate();
  TScopeExit CloseSelection([this] { EndSelectionUpdate(); });
  if (Handler) Handler(this, Key, Shift);

  bool Ctrl = Shift.Contains(ssCtrl), ShiftHeld = Shift.Contains(ssShift);
  // In partial mode, the first Shift key press fixes the selection anchor at the focused node.
  if (IsPartialMode() && ShiftHeld && !SelectionAnchor() && FDataLink->Active()) SetSelectionAnchor(FocusedNode());
  bool SearchKey = Key == VK_BACK || Key == VK_ESCAPE || Key == VK_DELETE ||
                   (Key == VK_RETURN && (ShiftHeld || Ctrl));
  // While a search runs, Backspace, Escape, Delete and Shift- or Ctrl+Enter go to the tree list's
  // search. So does every key when the link is inactive.
  if ((Searching() && SearchKey) || !FDataLink->Active() || !CanProcessKey(Key, Shift)) {
    TreeListKey(Key, Shift);
    return;
  }
  if (DeleteKey(Key, Shift)) return;
  // Escape outside editing resets the data link. It skips BufferModeKey, but outside buffer mode
  // it still reaches OtherModesKey.
  if (Key == VK_ESCAPE && State() != tlsEditing) {
    FDataLink->Reset();
  } else if (IsBufferMode() && BufferModeKey(Key, Shift)) {
    return;
  }
  if (!IsBufferMode() && OtherModesKey(Key, Shift)) return;
  TreeListKey(Key, Shift);
}

// Returns true when the key is consumed. Once Ctrl+Delete qualifies, it is consumed even when
// nothing is deleted, as with an empty table, a read-only table or a declined confirmation.
bool TCustomzvDBGrid::DeleteKey(WORD Key, TShiftState Shift) {
  if (Key != VK_DELETE || !Shift.Contains(ssCtrl) || IsNewItemRowActive() || !FOptions.Contains(egoCanDelete) ||
      !FOptions.Contains(egoCanNavigation) || IsEditReadOnly() || !FocusedNode() || IsGroupNode(FocusedNode()))
    return false;
  TDataSet* D = FDataLink->DataSet();
  if (D->IsEmpty() || !D->CanModify() || !ConfirmDelete()) return true;
  if (FSelection->Count() > 1)
    DeleteSelection();
  else
    DeleteNodeRecord(FocusedNode());
  return true;
}

// A true result ends key handling; false lets the tree list move as well.
bool TCustomzvDBGrid::BufferModeKey(WORD Key, TShiftState Shift) {
  TDataSet* D = FDataLink->DataSet();
  bool Ctrl = Shift.Contains(ssCtrl), ShiftHeld = Shift.Contains(ssShift);
  // Home and End without Shift jump the dataset to its first or last record. Ctrl is needed unless
  // row select is on. Without Ctrl, the record reached becomes the only selected one.
  if ((Key == VK_END || Key == VK_HOME) && !ShiftHeld && (FOptions.Contains(egoRowSelect) || Ctrl)) {
    if (Key == VK_END)
      D->Last();
    else
      D->First();
    if (!Ctrl) {
      ClearSelection();
      if (FocusedNode()) SetNodeSelected(FocusedNode(), true);
    }
    return true;
  }
  bool Editable = D->CanModify() && FOptions.Contains(egoEditing) && !FOptions.Contains(egoRowSelect);
  if (Editable && Key == VK_UP) {
    // Up on an untouched row appended at the end drops that row instead of moving.
    if (UntouchedInsert() && D->Eof()) {
      D->Cancel();
    } else {
      WORD Moved = Key;
      TCustomzvDBTreeListControl::KeyDown(Moved, Shift);
    }
    return true;
  }
  if (Editable && Key == VK_DOWN) {
    // Down on an untouched insert cancels it only in mid-table and swallows the key either way, so
    // a blank appended row never spawns another.
    if (UntouchedInsert()) {
      if (!D->Eof()) D->Cancel();
      return true;
    }
    TBookmarkStr Before = D->Bookmark();
    WORD Moved = Key;
    TCustomzvDBTreeListControl::KeyDown(Moved, Shift);
    // The tree list stops on its last row without asking the dataset; whether that row holds the last
    // record is the dataset's to say.
    if (!D->Eof() && D->Bookmark() == Before) D->Next();
    // Past the last record, Down appends a new one when both append and insert are allowed.
    if (FOptions.Contains(egoCanAppend) && FOptions.Contains(egoCanInsert) && D->Eof()) {
      UnselectBeforeAppend(Shift);
      D->Append();
    }
    return true;
  }
  if (Editable && Key == VK_INSERT && !Ctrl && FOptions.Contains(egoCanInsert) &&
      FOptions.Contains(egoCanNavigation)) {
    ClearSelection();
    D->Insert();
    // False lets the tree list also handle Insert after the dataset has entered insert state.
    return false;
  }
  if (FOptions.Contains(egoMultiSelect) && ShiftHeld) {
    // The page step used when focus already sits on the edge row, never below 1. For example, 20
    // full rows give 19.
    int Focused = FocusedVisibleIndex(), Full = std::max(FFullRowCount - 1, 1);
    switch (Key) {
      case VK_PRIOR: {
        int Top = TopVisibleIndex();
        // PageUp selects up to the top visible row. From row 12 with row 5 on top, that is 7
        // records; already on top, it selects a full page.
        SelectRecords(true, Focused == Top ? Full : std::max(Focused - Top, 1));
        return true;
      }
      case VK_NEXT: {
        // The last row on screen, capped by the node count. Top 10 with 20 rows but only 25 nodes
        // gives min(30, 25) - 1 = 24.
        int Last = std::min(TopVisibleIndex() + GetVisibleRowCount(), GetVisibleNodeCount()) - 1;
        SelectRecords(false, Focused >= Last ? Full : std::max(Last - Focused, 1));
        return true;
      }
      case VK_HOME: SelectRecords(true, 0); return true;
      case VK_END: SelectRecords(false, 0); return true;
      default: break;
    }
  }
  return false;
}

bool TCustomzvDBGrid::OtherModesKey(WORD Key, TShiftState Shift) {
  TDataSet* D = FDataLink->DataSet();
  TzvTreeListNode* Focused = FocusedNode();
  // Left and Right collapse or expand a focused group. The key still goes on to the tree list.
  if (Focused && IsGroupNode(Focused) && !FOptions.Contains(egoRowSelect) && !IsNewItemRowActive()) {
    if (Key == VK_LEFT && Focused->Expanded()) Focused->SetExpanded(false);
    if (Key == VK_RIGHT && !Focused->Expanded()) Focused->SetExpanded(true);
  }
  switch (Key) {
    case VK_INSERT:
      // Outside buffer mode, Insert closes the editor, starts the insert, then reopens the editor
      // on the new record.
      if (!Shift.Contains(ssCtrl) && D->CanModify() && FOptions.Contains(egoCanInsert) &&
          FOptions.Contains(egoCanNavigation) && !FOptions.Contains(egoRowSelect)) {
        HideEditorAndFocus();
        ClearSelection();
        D->Insert();
        ShowEditor();
      }
      break;
    case VK_UP:
      if (!EditState(D)) break;
      if (UntouchedInsert() && D->Eof()) {
        D->Cancel();
        // The cancelled row was the last one, so focus goes to the new last visible node.
        SetFocusedVisibleIndex(GetVisibleNodeCount() - 1);
        return true;
      }
      // Leaving the first node upward posts its edit first.
      if (IsFirstNode(Focused)) D->Post();
      break;
    case VK_DOWN:
      if (!IsLastNode(Focused)) break;
      // An untouched insert on the last node swallows Down, so no second blank row is appended.
      if (UntouchedInsert()) return true;
      if (FOptions.Contains(egoCanAppend) && D->CanModify() && FOptions.Contains(egoCanInsert)) {
        UnselectBeforeAppend(Shift);
        D->Append();
      } else if (EditState(D)) {
        D->Post();
      }
      break;
    default: break;
  }
  return false;
}

void TCustomzvDBGrid::TreeListKey(WORD& Key, TShiftState Shift) {
  if (FOptions.Contains(egoRowSelect) && (Key == VK_LEFT || Key == VK_RIGHT) && FocusedNode() &&
      !IsGroupNode(FocusedNode()) && HandleAllocated()) {
    // With row select on, Left and Right scroll horizontally by a posted message. The zeroed key
    // leaves the base class nothing to do.
    PostMessage(Handle(), WM_HSCROLL, Key == VK_LEFT ? SB_LINELEFT : SB_LINERIGHT, 0);
    Key = 0;
  }
  TCustomzvDBTreeListControl::KeyDown(Key, Shift);
}

// ---- mouse and leaving ----

void TCustomzvDBGrid::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  GroupPanelMouseDown(Button, Shift, X, Y);
  // A double click on a record row outside editing ends here without reaching the base class. The
  // edit timer is killed so a pending editor does not open.
  if (Button == mbLeft && Shift.Contains(ssDouble) && State() == tlsNone) {
    TzvTreeListHitInfo Hit;
    GetHitInfo({X, Y}, Hit);
    if (TreeListRowHits.Contains(Hit.HitTest) && Hit.Node && !IsGroupNode(Hit.Node)) {
      KillEditTimer();
      if (CanDblClick()) DblClick();
      return;
    }
  }
  TCustomzvDBTreeListControl::MouseDown(Button, Shift, X, Y);
}

void TCustomzvDBGrid::CMExit(TMessage& Message) {
  if (FDataLink->Active()) {
    TDataSet* D = FDataLink->DataSet();
    try {
      // If leaving fails, focus returns to the grid and the exception propagates, so the base
      // CMExit does not run.
      if (FOptions.Contains(egoCancelOnExit) && UntouchedInsert()) {
        D->Cancel();
      } else {
        FDataLink->UpdateRecord();
        // A record typed into is posted as the grid is left.
        if (EditState(D) && D->Modified()) D->Post();
      }
    } catch (...) {
      SetFocus();
      throw;
    }
  }
  // A hidden selection is repainted as editing focus leaves.
  if (HideSelection() && FOptions.Contains(egoMultiSelect) && State() == tlsEditing && GetSelectedCount() > 0)
    InvalidateSelection();
  TCustomzvDBTreeListControl::CMExit(Message);
}

// ---- the new-item row and the editor's permission ----

bool TCustomzvDBGrid::CanShowEditor() {
  return TCustomzvDBTreeListControl::CanShowEditor() && FocusedNode() && !IsGroupNode(FocusedNode()) &&
         FDataLink->Active();
}

void TCustomzvDBGrid::DoEditing(TzvTreeListNode* Node, bool& Allow) {
  TCustomzvDBTreeListControl::DoEditing(Node, Allow);
  // Group rows are never edited; outside grid mode, editing also requires navigation to be
  // allowed.
  if (IsGroupNode(Node) || (!IsGridMode() && !FOptions.Contains(egoCanNavigation))) Allow = false;
}

void TCustomzvDBGrid::DoEditingNewItem(bool& Allow) {
  // Refused unless the dataset is active and both insert and navigation are allowed. An insert
  // already under way is reused, and OnEditing may still refuse.
  Allow = false;
  TDataSet* D = FDataLink->DataSet();
  if (!D || !D->Active() || !FOptions.Contains(egoCanInsert) || !FOptions.Contains(egoCanNavigation)) return;
  if (D->State() != dsInsert) D->Insert();
  Allow = true;
  if (OnEditing) OnEditing(this, FocusedNode(), Allow);
}

void TCustomzvDBGrid::StartNewItem() {
  bool Allow = false;
  DoEditingNewItem(Allow);
}

bool TCustomzvDBGrid::HasNewItemRowData() {
  TDataSet* D = FDataLink->DataSet();
  // New-item row text is then read from the focused node, which holds the inserted record.
  return TCustomzvDBTreeListControl::HasNewItemRowData() && FocusedNode() && D && D->State() == dsInsert;
}

std::string TCustomzvDBGrid::GetNewItemRowText(int ColumnIndex) {
  return HasNewItemRowData() ? GetCellText(FocusedNode(), ColumnIndex) : std::string();
}

// ---- deleting the selection ----

void TCustomzvDBGrid::DeleteSelection() {
  TCustomzvDBTreeListControl::DeleteSelection();
  // The base class runs first, even when the link is inactive.
  if (!FDataLink->Active()) return;
  TDataSet* D = FDataLink->DataSet();
  HideEditor();
  // The refreshes the deletes cause are full ones; the next reload clears the flag.
  FLayoutChanging = true;
  D->DisableControls();
  TScopeExit Enable([D] { D->EnableControls(); });
  TBookmarkStr Saved = D->Bookmark();
  std::exception_ptr Failure;
  {
    TTableBatch Batch(D);
    bool ByBookmark = FUseBookmarks || IsBufferMode();
    bool GoOn = FOptions.Contains(egoExtMultiSelect);
    // Walking backwards keeps the indexes still to visit valid as entries are removed.
    for (int I = FSelection->Count() - 1; I >= 0; --I) {
      auto* Node = dynamic_cast<TzvTreeListNode*>(FSelection->Objects(I));
      try {
        // Group nodes carry no record and are skipped, except in buffer mode.
        if (IsBufferMode() || !Node || !IsGroupNode(Node)) {
          if (ByBookmark) {
            D->GotoBookmark(FSelection->Strings(I));
            D->Delete();
          } else if (auto* Record = dynamic_cast<TzvDBGridNode*>(Node);
                     Record && FKeyField && !Record->Key().IsNull() && !Record->Key().IsEmpty()) {
            if (D->Locate(FKeyField->FieldName(), Record->Key(), {})) D->Delete();
          }
        }
      } catch (...) {
        if (!Failure) Failure = std::current_exception();
        // Only the first failure is kept. Without egoExtMultiSelect, the loop stops at it, and the
        // rest of the selection is cleared anyway below.
        if (!GoOn) break;
      }
      FSelection->Delete(I);
    }
    FSelection->Clear();
    // A large selection's storage goes back with its records.
    FSelection->SetCapacity(0);
    ClearSelection();
    try {
      // The saved record may itself have been deleted; if returning to it fails, the current
      // record is left as it is.
      if (!Saved.empty() && D->BookmarkValid(Saved)) D->GotoBookmark(Saved);
    } catch (...) {
    }
    // Committed whatever failed: the records deleted so far stay deleted. A store that rolled the batch
    // back raises here too; the first failure is the one reported.
    try {
      Batch.Commit();
    } catch (...) {
      if (!Failure) Failure = std::current_exception();
    }
  }
  // The first failure is raised only after the batch is committed; EnableControls then runs as the
  // exception leaves.
  if (Failure) std::rethrow_exception(Failure);
}
