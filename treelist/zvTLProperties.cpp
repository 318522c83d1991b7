// The tree list engine: option words, property setters, image lists, the editing entry points, the
// feedback lock and the window procedure's intercepts.

#include <algorithm>

#include "platform/base/Guards.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/Queue.h"
#include "treelist/zvTL.h"

// ---- option words ----

void TCustomzvTreeList::SetTLOptions(TzvTreeListOptions Value) {
  if (Value == FTLOptions) return;
  // Editing ends first, and TUpdateScope brackets all the steps. Row select and invert select
  // exclude each other: setting one clears the other through the other setter. That setter's value
  // lacks the flag that would call back, so there is no recursion.
  EndEditing();
  TUpdateScope Bracket(this);
  if (Value & tloRowSelect) SetTLOptionsEx(FTLOptionsEx & ~tlxInvertSelect);
  // Turning auto sort on drops the current sorting.
  if ((Value & tloAutoSort) && !(FTLOptions & tloAutoSort)) ClearSorting();
  // With tlxKeepColumnWidth, leaving auto width freezes the current display widths, so the columns
  // keep their sizes.
  if ((FTLOptionsEx & tlxKeepColumnWidth) && (FTLOptions & tloAutoWidth) && !(Value & tloAutoWidth))
    FreezeDisplayWidths();
  FTLOptions = Value;
  // Outside loading, the selection is reset to just the focused node.
  if (!ComponentState().Contains(csLoading)) {
    ClearSelection();
    if (FFocusedNode) SetNodeSelected(FFocusedNode, true);
  }
}

void TCustomzvTreeList::SetTLOptionsEx(TzvTreeListOptionsEx Value) {
  if (Value == FTLOptionsEx) return;
  EndEditing();
  TUpdateScope Bracket(this);
  if (Value & tlxInvertSelect) SetTLOptions(TzvTreeListOptions(FTLOptions & ~tloRowSelect));
  // Sorting is cleared when multi-sort turns off, or when tlxAnsiSort changes either way.
  if (((FTLOptionsEx & tlxMultiSort) && !(Value & tlxMultiSort)) || ((FTLOptionsEx ^ Value) & tlxAnsiSort))
    ClearSorting();
  // The header row count is recomputed only when the option goes from off to on. That happens
  // after the field is stored, so AdjustHeaderPanelRowCount sees the new option.
  bool AutoHeaderOn = !(FTLOptionsEx & tlxAutoHeaderPanelHeight) && (Value & tlxAutoHeaderPanelHeight);
  FTLOptionsEx = Value;
  if (AutoHeaderOn) AdjustHeaderPanelRowCount();
  // A running search ends when auto search is switched off.
  if (FSearching && !(Value & tlxAutoSearch)) EndSearch();
}

// ---- properties ----

void TCustomzvTreeList::SetCustomizingRowCount(int Value) { FCustomizingRowCount = std::max(Value, 2); }

// Widths are kept at 1 or more.
void TCustomzvTreeList::SetFixedBandLineWidth(int Value) { SetAndLayout(FFixedBandLineWidth, std::max(Value, 1)); }

// Only a repaint follows, since the indent does not change the layout.
void TCustomzvTreeList::SetIndentDesc(int Value) { SetAndRepaint(FIndentDesc, std::max(Value, 0)); }

// Values below -1 are raised to -1. SetPreviewLines applies the same bound.
void TCustomzvTreeList::SetMaxRowLineCount(int Value) { SetAndLayout(FMaxRowLineCount, std::max(Value, -1)); }

void TCustomzvTreeList::SetPreviewLines(int Value) { SetAndLayout(FPreviewLines, std::max(Value, -1)); }

void TCustomzvTreeList::SetRowSeparatorLineWidth(int Value) {
  SetAndLayout(FRowSeparatorLineWidth, std::max(Value, 1));
}

void TCustomzvTreeList::SetDefaultRowHeight(int Value) {
  if (Value == FDefaultRowHeight) return;
  FDefaultRowHeight = Value;
  // The flag records that the height was set explicitly.
  FDefaultRowHeightSet = true;
  LayoutChanged();
}

void TCustomzvTreeList::SetShowNewItemRow(bool Value) {
  if (Value == FShowNewItemRow) return;
  // An active new-item row is deactivated before the row is hidden.
  if (!Value && FNewItemRowActive) SetNewItemRowActive(false);
  FShowNewItemRow = Value;
  LayoutChanged();
}

void TCustomzvTreeList::SetLookAndFeel(TzvLookAndFeel Value) {
  if (Value == FLookAndFeel) return;
  EndEditing();
  FLookAndFeel = Value;
  // These settings are part of the window, so an existing window is recreated. SetBorderStyle and
  // SetScrollBars do the same.
  if (HandleAllocated()) RecreateWnd();
  LayoutChanged();
}

void TCustomzvTreeList::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomzvTreeList::SetScrollBars(TScrollStyle Value) {
  if (Value == FScrollBars) return;
  FScrollBars = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomzvTreeList::SetImages(TCustomImageList* Value) { SetImageList(FImages, FImageChangeLink, Value); }

void TCustomzvTreeList::SetStateImages(TCustomImageList* Value) {
  SetImageList(FStateImages, FStateChangeLink, Value);
}

// The old list stops reporting changes through Link. The new one reports through Link and tells
// the tree list when it is freed.
void TCustomzvTreeList::SetImageList(TCustomImageList*& Field, TChangeLink* Link, TCustomImageList* Value) {
  if (Field == Value) return;
  TUpdateScope Bracket(this);
  if (Field) Field->UnRegisterChanges(Link);
  Field = Value;
  if (Value) {
    Value->RegisterChanges(Link);
    Value->FreeNotification(this);
  }
}

void TCustomzvTreeList::ImageListChange(TObject*) {
  if (HandleAllocated()) LayoutChanged();
}

// When a watched component is freed, the image lists are cleared through their setters, which
// unregister the links. The editor fields are cleared directly, without calling into the freed
// editor.
void TCustomzvTreeList::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomzvContainer::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FImages) SetImages(nullptr);
  if (AComponent == FStateImages) SetStateImages(nullptr);
  if (AComponent == FInplaceEditor) {
    FInplaceEditor = nullptr;
    FEditingColumn = -1;
    FEditingNode = nullptr;
  }
}

void TCustomzvTreeList::FontChanged(TObject*) {
  // A font change that does not come from the parent turns ParentFont off, except while loading.
  if (!FParentFontUpdating && !ComponentState().Contains(csLoading)) SetParentFont(false);
  LayoutChanged();
}

// ---- state and search ----

void TCustomzvTreeList::SetState(TzvTreeListState Value) {
  if (FState == Value) return;
  TzvTreeListState Old = FState;
  FState = Value;
  // Entering editing puts the caret at the end of the editor's text and stops any incremental
  // search.
  if (Value == tlsEditing) {
    if (FInplaceEditor) FInplaceEditor->MoveCaretToEnd();
    EndSearch();
  }
  // A finished sizing or drag changed widths or positions the form designer has to save.
  bool Arranging = Old == tlsColumnSizing || Old == tlsHeaderDragging || Old == tlsHeaderPressed ||
                   Old == tlsBandSizing || Old == tlsBandDragging || Old == tlsBandPanelSizing ||
                   Old == tlsHeaderPanelSizing || Old == tlsRowSizing;
  // The designer is told only when an arranging state returns to none, at design time, with a
  // handle and no update lock.
  if (Value == tlsNone && Arranging && ComponentState().Contains(csDesigning) && HandleAllocated() &&
      FLockCount == 0)
    NotifyDesignerModified(this);
}

void TCustomzvTreeList::EndSearch() {
  if (!FSearching) return;
  FSearching = false;
  // The focused node is repainted unless updates are locked or the tree list is being destroyed.
  if (FLockCount == 0 && FFocusedNode && !Destroying()) InvalidateNode(FFocusedNode, false);
}

// ---- editing entry points ----

void TCustomzvTreeList::ShowEditor() {
  // A handler may refuse, and then the editor reference is cleared. Editing starts only from
  // tlsNone with at least one visible column, after the focused cell has been scrolled into view.
  if (!IsEditingEnabled() || IsRowSelect() || !FFocusedNode) return;
  bool Allow = true;
  if (IsNewItemRowActive())
    DoEditingNewItem(Allow);
  else
    DoEditing(FFocusedNode, Allow);
  if (!Allow) {
    FInplaceEditor = nullptr;
    return;
  }
  if (FState != tlsNone || GetVisibleColumnCount() == 0) return;
  MakeColumnVisible(GetFocusedAbsoluteIndex());
  FFocusedNode->MakeVisible();
  SetState(tlsEditing);
  UpdateEditor(true);
}

void TCustomzvTreeList::ShowEditorChar(char32_t Key) {
  ShowEditor();
  // The key is posted, so the editor gets it after messages already in the queue.
  if (FState == tlsEditing && FInplaceEditor && FInplaceEditor->HandleAllocated())
    PostMessage(FInplaceEditor->Handle(), WM_CHAR, WPARAM(Key), 0);
}

void TCustomzvTreeList::ShowEditorMouse(int X, int Y) {
  ShowEditor();
  if (FState == tlsEditing && FInplaceEditor) FInplaceEditor->ContainerMouseDown(X, Y);
}

void TCustomzvTreeList::ShowEditorClick() {
  ShowEditor();
  if (FState == tlsEditing && FInplaceEditor) FInplaceEditor->ContainerClick();
}

void TCustomzvTreeList::HideEditor() {
  if (FState != tlsEditing) return;
  // The edit is validated before the state leaves tlsEditing. CloseEditor(false) here differs from
  // HideEditorAndFocus only in passing true.
  if (!Destroying() && FInplaceEditor) FInplaceEditor->ValidateEdit();
  SetState(tlsNone);
  CloseEditor(false);
}

void TCustomzvTreeList::HideEditorAndFocus() {
  if (FState != tlsEditing) return;
  if (!Destroying() && FInplaceEditor) FInplaceEditor->ValidateEdit();
  SetState(tlsNone);
  CloseEditor(true);
}

void TCustomzvTreeList::CancelEditCell() {
  // The editing cell is cleared before the editor closes, so the close sees no cell to write back.
  FEditingNode = nullptr;
  FEditingColumn = -1;
  if (!Destroying()) HideEditorAndFocus();
}

void TCustomzvTreeList::DoExit() {
  TCustomzvContainer::DoExit();
  HideEditor();
}

// ---- feedback ----

namespace {
bool IsSizingState(TzvTreeListState S) {
  return S == tlsColumnSizing || S == tlsBandSizing || S == tlsBandPanelSizing || S == tlsHeaderPanelSizing ||
         S == tlsRowSizing;
}
bool IsDraggingState(TzvTreeListState S) { return S == tlsHeaderDragging || S == tlsBandDragging; }
}  // namespace

void TCustomzvTreeList::LockFeedback() {
  // Nested locks are counted. The feedback is hidden on the first lock and shown again on the last
  // unlock.
  if (FFeedbackLockCount++ == 0) HideFeedback();
}

void TCustomzvTreeList::UnlockFeedback() {
  // An unlock with no matching lock is ignored.
  if (FFeedbackLockCount == 0) return;
  if (--FFeedbackLockCount == 0) ShowFeedback();
}

// Everything drawn in XOR or as a drag image is drawn twice to remove it, so hiding and showing are the
// same drawings in the same order reversed.
void TCustomzvTreeList::HideFeedback() {
  if (IsSizingState(FState)) DrawSizingLine();
  if (IsDraggingState(FState)) DrawDropArrows(false);
  if (FDragImages && FDragImages->Dragging()) FDragImages->HideDragImage();
  if (FDragOverObject) FDragOverObject->HideDragImage();
}

void TCustomzvTreeList::ShowFeedback() {
  if (IsSizingState(FState)) DrawSizingLine();
  if (IsDraggingState(FState)) DrawDropArrows(false);
  if (FDragImages && FDragImages->Dragging()) FDragImages->ShowDragImage();
  if (FDragOverObject) FDragOverObject->ShowDragImage();
}

// ---- window ----

void TCustomzvTreeList::CreateWnd() {
  TCustomzvContainer::CreateWnd();
  // The scroll bars are set once the window handle exists.
  UpdateScrollBars();
}

void TCustomzvTreeList::PaintWindow(HDC DC) {
  // The feedback is hidden during painting, so the paint does not cover XOR marks that would later
  // be inverted wrongly. The TUnlock destructor shows them again even if painting throws.
  LockFeedback();
  struct TUnlock {
    TCustomzvTreeList* Tree;
    ~TUnlock() { Tree->UnlockFeedback(); }
  } Unlock{this};
  TCustomzvContainer::PaintWindow(DC);
}

void TCustomzvTreeList::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_MOUSEMOVE:
      // During a band or header drag, mouse moves go only to the tracking code and not to the base
      // class.
      if (FState == tlsBandDragging) {
        TrackBandDrag();
        return;
      }
      if (FState == tlsHeaderDragging) {
        TrackHeaderDrag();
        return;
      }
      break;
    case WM_KEYDOWN:
      // During an automatic node drag, Esc cancels the drag, and plus or minus expands or
      // collapses the node under the pointer if it has children.
      if (IsAutoNodeDragging()) {
        if (Message.WParam == VK_ESCAPE) {
          EndDrag(false);
          return;
        }
        if (Message.WParam == VK_ADD || Message.WParam == VK_SUBTRACT) {
          TPoint P{};
          GetCursorPos(&P);
          P = ScreenToClient(P);
          TzvTreeListNode* Node = GetNodeAt(P.X, P.Y);
          if (Node && Node->HasChildren()) Node->SetExpanded(Message.WParam == VK_ADD);
          return;
        }
      }
      break;
    case WM_TIMER:
      if (Message.WParam == 2) {
        EditTimerFired();
        return;
      }
      if (Message.WParam == 101) {
        ExpandTimerFired();
        return;
      }
      break;
    case WM_CAPTURECHANGED:
      // The capture taken by another window ends a sizing or a press as a cancel-mode message does.
      if (Message.LParam != 0 && (!HandleAllocated() || HWND(Message.LParam) != Handle())) CancelMouseState();
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The engine starts an automatic drag itself after the mouse has moved, not on the press.
      if (!ComponentState().Contains(csDesigning) && DragMode() == dmAutomatic && !Dragging()) {
        auto State = ControlState();
        State.Include(csLButtonDown);
        SetControlState(State);
        // The message goes straight to Dispatch, with csLButtonDown set, instead of through the
        // base WndProc.
        Dispatch(Message);
        return;
      }
      break;
    default:
      break;
  }
  TCustomzvContainer::WndProc(Message);
}
