// The tree list engine: keys, mouse presses, moves and releases, the sizing line and the click-again timer.

#include <algorithm>

#include "platform/base/Guards.h"
#include "platform/base/SysUtilsUtf8.h"
#include "platform/gdi/DC.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/Queue.h"
#include "treelist/zvTL.h"

namespace {

// The click-again timer: one per process, window timer 2 of the tree list that armed it.
constexpr UINT_PTR EditTimerId = 2;
// Records which tree list armed the shared timer and the window it was set on, so the timer can be
// killed on that window even when another instance or code path asks.
struct TEditTimerRecord {
  TCustomzvTreeList* Tree = nullptr;
  HWND Wnd = nullptr;
} EditTimer;

bool IsSizing(TzvTreeListState S) {
  return S == tlsColumnSizing || S == tlsBandSizing || S == tlsBandPanelSizing || S == tlsHeaderPanelSizing ||
         S == tlsRowSizing;
}

// True once the pointer is more than 5 pixels from the press point on either axis; this box is the
// threshold that turns a band, header or row press into a drag.
bool Outside5(TPoint Press, int X, int Y) {
  return X < Press.X - 5 || X > Press.X + 5 || Y < Press.Y - 5 || Y > Press.Y + 5;
}

}  // namespace

// ---- the click-again timer ----

bool TCustomzvTreeList::EditTimerArmed() { return EditTimer.Tree != nullptr; }

void TCustomzvTreeList::KillEditTimer() {
  // A null Tree means no timer is armed; resetting the record to empty marks it disarmed even when
  // no window was recorded.
  if (!EditTimer.Tree) return;
  if (EditTimer.Wnd) KillTimer(EditTimer.Wnd, EditTimerId);
  EditTimer = {};
}

void TCustomzvTreeList::ArmEditTimer() {
  // Only one timer exists per process, so arming while any tree list holds it does nothing; the
  // interval is the system double-click time, so a second click within it can cancel the timer
  // before it fires.
  if (EditTimer.Tree || !HandleAllocated()) return;
  SetTimer(Handle(), EditTimerId, GetDoubleClickTime(), nullptr);
  EditTimer = {this, Handle()};
}

void TCustomzvTreeList::ReleaseEditTimer() {
  if (EditTimer.Tree == this) KillEditTimer();
}

void TCustomzvTreeList::EditTimerFired() {
  // When this instance owns the record it is cleared; otherwise only this window's timer is
  // stopped and the other instance's record is left intact.
  if (EditTimer.Tree == this)
    KillEditTimer();
  else if (HandleAllocated())
    KillTimer(Handle(), EditTimerId);
  // The editor is opened only if no press, sizing or editing state started in the meantime.
  if (FState == tlsNone) ShowEditor();
}

// ---- the sizing line ----

void TCustomzvTreeList::DrawSizingLine() {
  // The line is drawn with a NOT-XOR pen, so drawing the same line twice erases it; callers
  // therefore draw once to show it and once more, at the same FSizingPos, to hide it.
  if (!HandleAllocated() || !IsSizing(FState)) return;
  TzvTreeListDrawInfo Info;
  CalcDrawInfoAreas(Info);
  HDC DC = GetDC(Handle());
  HGDIOBJ OldPen = SelectObject(DC, GetStockObject(BLACK_PEN));
  int OldMode = SetROP2(DC, R2_NOTXORPEN);
  TScopeExit Restore([&] {
    SetROP2(DC, OldMode);
    SelectObject(DC, OldPen);
    ReleaseDC(Handle(), DC);
  });
  auto Vertical = [&](int X, int Top, int Bottom) {
    MoveToEx(DC, X, Top, nullptr);
    LineTo(DC, X, Bottom);
  };
  auto Horizontal = [&](int Y, int Left, int Right) {
    MoveToEx(DC, Left, Y, nullptr);
    LineTo(DC, Right, Y);
  };
  const TRect& Rows = Info.RowsRect;
  switch (FState) {
    case tlsColumnSizing: {
      int Top = ShowHeader() ? Info.HeaderPanelRect.Top : Rows.Top;
      Vertical(FSizingPos, Top, Rows.Bottom);
      break;
    }
    case tlsBandSizing: {
      // The band line starts at the highest panel shown, bands, else header, else rows, and is
      // drawn two pixels wide.
      int Top = ShowBands() ? Info.BandPanelRect.Top : ShowHeader() ? Info.HeaderPanelRect.Top : Rows.Top;
      Vertical(FSizingPos, Top, Rows.Bottom);
      Vertical(FSizingPos + 1, Top, Rows.Bottom);
      break;
    }
    case tlsBandPanelSizing:
    case tlsHeaderPanelSizing:
      // Panel sizing draws a two-pixel line at FSizingPos-1 and FSizingPos across the rows' width.
      Horizontal(FSizingPos - 1, Rows.Left, Rows.Right);
      Horizontal(FSizingPos, Rows.Left, Rows.Right);
      break;
    case tlsRowSizing: {
      // The row line starts at the indicator column when it is shown, so it spans the indicator
      // too.
      int Left = ShowIndicator() ? Info.IndicatorRect.Left : Rows.Left;
      Horizontal(FSizingPos, Left, Rows.Right);
      break;
    }
    default: break;
  }
}

void TCustomzvTreeList::MoveSizingLine(int Pos, int Min, int Max) {
  // Pos is clamped into Min..Max first: with Min 40 and Max 300, 320 becomes 300; if that equals
  // the current position nothing is redrawn.
  Pos = std::max(std::min(Pos, Max), Min);
  if (Pos == FSizingPos) return;
  // The old line is erased and the new one drawn only while feedback is not locked; locked, only
  // the position is updated.
  bool Shown = FFeedbackLockCount == 0;
  if (Shown) DrawSizingLine();
  FSizingPos = Pos;
  if (Shown) DrawSizingLine();
}

void TCustomzvTreeList::StartSizing(TzvTreeListState State, int Pos) {
  SetState(State);
  // FSizingStart keeps the press position so ApplySizing can tell a real move from a press and
  // release in place.
  FSizingPos = FSizingStart = Pos;
  if (FFeedbackLockCount == 0) DrawSizingLine();
}

void TCustomzvTreeList::CancelMouseState() {
  switch (FState) {
    case tlsColumnSizing:
    case tlsBandSizing:
    case tlsBandPanelSizing:
    case tlsHeaderPanelSizing:
    case tlsRowSizing:
      // Each sizing state erases its line before leaving, pressed states drop their pressed look
      // and repaint, and drag states end with false.
      if (FFeedbackLockCount == 0) DrawSizingLine();
      SetState(tlsNone);
      // The cursor is set from the control's own Cursor property as soon as sizing is cancelled.
      if (HandleAllocated()) ::SetCursor(Screen->Cursors(Cursor()));
      break;
    case tlsBandPressed:
      SetState(tlsNone);
      FPressedBand = -1;
      FBandPressedLook = false;
      InvalidateBandPanel();
      break;
    case tlsBandDragging: EndBandDragging(false); break;
    case tlsHeaderPressed:
      SetState(tlsNone);
      FPressedColumn = -1;
      FHeaderPressedLook = false;
      InvalidateHeaderPanel();
      break;
    case tlsHeaderDragging: EndHeaderDragging(false); break;
    case tlsBandButtonPressed:
      SetState(tlsNone);
      FBandButtonDown = false;
      InvalidateBandButton();
      break;
    case tlsHeaderButtonPressed:
      SetState(tlsNone);
      FHeaderButtonDown = false;
      InvalidateHeaderButton();
      break;
    default: break;
  }
}

// ---- keys ----

// The nearest tab-stop column from From (inclusive) going by Step; -1 when there is none.
int TCustomzvTreeList::TabStopColumn(int From, int Step) {
  int Count = GetVisibleColumnCount();
  // A From outside 0..Count-1 skips the loop and returns -1, which FocusNeighbourRow treats as
  // keep the current column.
  for (int C = From; C >= 0 && C < Count; C += Step)
    if (GetColumnTabStop(GetAbsoluteColumnIndex(C))) return C;
  return -1;
}

void TCustomzvTreeList::FocusRowDirect(int VisibleIndex) {
  int Count = GetVisibleNodeCount();
  if (Count == 0) return;
  // Does nothing on an empty list; otherwise the index is clamped to the first or last visible
  // row.
  SetFocusedVisibleIndex(std::clamp(VisibleIndex, 0, Count - 1));
}

// The row above or below with its last or first tab-stop column; the selection is cleared first.
void TCustomzvTreeList::FocusNeighbourRow(bool Down, int Column) {
  int Row = FocusedVisibleIndex() + (Down ? 1 : -1);
  TzvTreeListNode* Node = GetVisibleNode(Row);
  // Rows above the first or below the last give no move and leave the selection untouched.
  if (!Node || Row < 0) return;
  ClearSelection();
  SetFocusedNode(Node, Column >= 0 ? Column : FocusedColumn(), true);
}

void TCustomzvTreeList::SelectFocusedAlone() {
  ClearSelection();
  SetSelectionAnchor(nullptr);
  // The anchor is cleared so the next Shift range starts fresh from the focus.
  if (FFocusedNode) FFocusedNode->SetSelected(true);
}

void TCustomzvTreeList::MoveFocusPage(bool Down) {
  int F = FocusedVisibleIndex();
  int Last = GetVisibleNodeCount() - 1;
  // With fewer than two visible rows a page move is a single-row move.
  if (GetVisibleRowCount() < 2) {
    FocusRowDirect(F + (Down ? 1 : -1));
    return;
  }
  int T = TopVisibleIndex(), P = FPageRowCount;
  int PageBottom = std::min(T + P - 1, Last);
  // From strictly inside the page the focus jumps to the page edge; from an edge it moves by a
  // page minus one row: with T=10, 20 rows per page and F=15, Down focuses 29; from 29 it moves to
  // 48, clamped to the last row.
  if (T < F && F < PageBottom)
    FocusRowDirect(Down ? PageBottom : T);
  else
    FocusRowDirect(F + (Down ? 1 : -1) * std::max(P - 1, 1));
}

void TCustomzvTreeList::MoveFocusRow(bool Down, bool ShiftHeld) {
  TzvTreeListNode* F = FFocusedNode;
  int Row = GetVisibleIndex(F);
  auto Step = [&] { FocusRowDirect(Row + (Down ? 1 : -1)); };
  // Without multi-select or a focused node, Up and Down move the focus one row and leave the
  // selection as it is.
  if (!IsMultiSelect() || !F) {
    Step();
    return;
  }
  auto ClearUnlessAtEnd = [&] {
    // The selection is kept when the move cannot go on: Down from the last node, or Up from the
    // first node when it is the only selected one.
    bool Keep = Down ? IsLastNode(F) : (GetSelectedCount() == 1 && IsFirstNode(F));
    if (!Keep) ClearSelection();
  };
  if (!ShiftHeld) {
    ClearUnlessAtEnd();
    SetSelectionAnchor(nullptr);
    Step();
    return;
  }
  // The first Shift move of a run selects anchor..focus and then decides whether the focused node
  // stays; later moves shrink or grow the range one row at a time.
  if (!FRangeSelecting) {
    ClearUnlessAtEnd();
    if (CanRangeSelect() && FSelectionAnchor) {
      SelectRange(FSelectionAnchor, F);
      int Side = CompareToAnchor(F);
      // After selecting the range, the focused node stays selected only if the move goes away from
      // the anchor: Down with the focus at or past the anchor keeps it, Down with the focus before
      // the anchor drops it.
      bool Away = Down ? Side >= 0 : Side <= 0;
      F->SetSelected(Away);
    } else {
      SetSelectionAnchor(F);
      F->SetSelected(true);
    }
    FRangeSelecting = true;
    Step();
    if (FFocusedNode) FFocusedNode->SetSelected(true);
    return;
  }
  int Side = CompareToAnchor(F);
  // Moving toward the anchor deselects the node being left; moving away selects the node arrived
  // at, so the range tracks the focus.
  bool Toward = Down ? Side < 0 : Side > 0;
  if (Toward) {
    F->SetSelected(false);
    Step();
  } else {
    Step();
    if (FFocusedNode) FFocusedNode->SetSelected(true);
  }
}

// Up and Down through the header rows of a multi-row band: 0 not here, 1 moved within the band,
// 2 wrapped (the row move follows).
int TCustomzvTreeList::MoveHeaderRow(bool Down) {
  // Returns 0 in row-select mode, without focus, on group rows or in bands with fewer than two
  // header rows, so the caller falls through to a plain row move.
  if (IsRowSelect() || !FFocusedNode || IsGroupNode(FFocusedNode)) return 0;
  int Column = GetFocusedAbsoluteIndex();
  if (Column < 0) return 0;
  int Band = GetVisibleBandIndex(GetColumnBandIndex(Column));
  int Rows = GetBandHeaderRowCount(Band);
  if (Band < 0 || Rows < 2) return 0;
  // Position is the column's place within its header row; on the target row it is clamped to that
  // row's last column: position 3 on a row with 2 columns picks index 1.
  int Row = GetColumnRowIndex(Column), Position = GetColumnColIndex(Column);
  int NewRow;
  bool Wrapped = false;
  if (!Down) {
    // Up from the first header row wraps to the last one, and Down from the last wraps to the
    // first, for the caller's row move; at the first or last node there is no row to move to, so 0
    // is returned.
    if (Row == 0) {
      if (IsFirstNode(FFocusedNode)) return 0;
      NewRow = Rows - 1;
      Wrapped = true;
    } else {
      NewRow = Row - 1;
    }
  } else {
    if (Row >= Rows - 1) {
      if (IsLastNode(FFocusedNode)) return 0;
      NewRow = 0;
      Wrapped = true;
    } else {
      NewRow = Row + 1;
    }
  }
  int Count = GetHeaderRowColumnCount(Band, NewRow);
  if (Count > 0) {
    int Target = GetHeaderRowColumn(Band, NewRow, std::min(Position, Count - 1));
    int Visible = GetVisibleColumnIndex(Target);
    if (Visible >= 0) SetFocusedColumn(Visible);
  }
  return Wrapped ? 2 : 1;
}

void TCustomzvTreeList::KeyDown(WORD& Key, TShiftState Shift) {
  // All selection changes made by one key are bracketed into one update, and the scope exit closes
  // the bracket on every return below.
  BeginSelectionUpdate();
  TScopeExit CloseSelection([this] { EndSelectionUpdate(); });
  TCustomzvContainer::KeyDown(Key, Shift);
  // A key the control refuses is zeroed after the base handler ran, so none of the cases below
  // match it.
  if (!CanProcessKey(Key, Shift)) Key = 0;
  // During sizing or dragging only Escape is handled, and any other key is ignored.
  if (IsSizing(FState) || FState == tlsHeaderDragging || FState == tlsBandDragging) {
    if (Key == VK_ESCAPE) {
      CancelMouseState();
      // The press ends with the drag: the mouse goes back to the window under it, the release too.
      SetMouseCapture(false);
      auto State = ControlState();
      State.Exclude(csLButtonDown);
      SetControlState(State);
    }
    return;
  }
  if (FNodes.empty()) return;
  bool Ctrl = Shift.Contains(ssCtrl), ShiftHeld = Shift.Contains(ssShift);
  if (FState == tlsEditing) {
    // These keys leave the editor before being handled as navigation; Escape only closes the
    // editor and does nothing more.
    bool Ends = (Key == VK_TAB && !Shift.Contains(ssAlt)) || Key == VK_RETURN || Key == VK_ESCAPE ||
                Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN;
    if (Ends) {
      HideEditorAndFocus();
      if (Key == VK_ESCAPE) return;
    }
  }
  // PgDn or Down on the active new-item row leaves it for the top visible node, which becomes the
  // only selection unless Ctrl or Shift is held.
  if (IsNewItemRowActive() && (Key == VK_NEXT || Key == VK_DOWN)) {
    SetNewItemRowActive(false);
    if (FTopVisibleNode) SetFocusedNode(FTopVisibleNode, FocusedColumn(), true);
    if (!Ctrl && !ShiftHeld) SelectFocusedAlone();
    return;
  }
  if (FSearching && DoSearchKey(Key, Shift)) return;
  bool RangeKey = Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END || Key == VK_HOME || Key == VK_UP ||
                  Key == VK_DOWN;
  // Ctrl moves the focus without touching the selection and ends any range run; Ctrl+Shift with a
  // range key and range selection allowed skips this block and is handled as a range move below.
  if (Ctrl && !(ShiftHeld && RangeKey && CanRangeSelect())) {
    FRangeSelecting = false;
    switch (Key) {
      case VK_SPACE:
        // Ctrl+Space toggles the focused node's selection and makes it the anchor, only in
        // row-select mode or when editing is disabled.
        if ((IsRowSelect() || !IsEditingEnabled()) && FFocusedNode) {
          FFocusedNode->SetSelected(!FFocusedNode->Selected());
          SetSelectionAnchor(FFocusedNode);
        }
        break;
      case VK_PRIOR: MoveFocusPage(false); break;
      case VK_NEXT: MoveFocusPage(true); break;
      case VK_END: FocusRowDirect(GetVisibleNodeCount() - 1); break;
      case VK_HOME: FocusRowDirect(0); break;
      case VK_LEFT: SetFocusedColumn(0); break;
      case VK_RIGHT: SetFocusedColumn(GetVisibleColumnCount() - 1); break;
      case VK_UP:
        // Ctrl+Up on the first node moves to the new-item row instead of another row.
        if (IsFirstNode(FFocusedNode))
          SetNewItemRowActive(true);
        else
          FocusRowDirect(FocusedVisibleIndex() - 1);
        break;
      case VK_DOWN: FocusRowDirect(FocusedVisibleIndex() + 1); break;
      case VK_INSERT: CopyToClipboard(); break;
      default: break;
    }
    return;
  }
  bool Range = ShiftHeld && CanRangeSelect();
  switch (Key) {
    case VK_TAB: {
      if (Shift.Contains(ssAlt)) break;
      bool Back = ShiftHeld;
      if (IsRowSelect()) {
        ClearSelection();
        FocusRowDirect(FocusedVisibleIndex() + (Back ? -1 : 1));
      } else {
        // Tab moves to the next tab-stop column; past the last one, with tab-through on, focus
        // moves to the next row's first tab-stop column, and Shift+Tab mirrors this backwards.
        int C = Back ? TabStopColumn(FocusedColumn() - 1, -1) : TabStopColumn(FocusedColumn() + 1, 1);
        if (C >= 0)
          SetFocusedColumn(C);
        else if (IsTabThrough())
          FocusNeighbourRow(!Back, Back ? TabStopColumn(GetVisibleColumnCount() - 1, -1) : TabStopColumn(0, 1));
      }
      if (Back) ShiftHeld = Range = false;
      break;
    }
    case VK_RETURN:
      // With enter-through on, Enter advances like Tab, or in row-select mode to the next row's
      // first tab-stop column, and then opens the editor.
      if (IsEnterThrough()) {
        int C = TabStopColumn(FocusedColumn() + 1, 1);
        if (C >= 0 && !IsRowSelect())
          SetFocusedColumn(C);
        else
          FocusNeighbourRow(true, TabStopColumn(0, 1));
        ShowEditor();
      }
      break;
    case VK_ESCAPE:
      // Escape clears the selection, reloads and closes the editor; the check after the switch
      // then reselects the focused node.
      ClearSelection();
      ReloadEditor();
      if (FInplaceEditor) FInplaceEditor->MoveCaretToEnd();
      HideEditorAndFocus();
      break;
    case VK_PRIOR:
    case VK_NEXT: {
      bool Down = Key == VK_NEXT;
      // Page keys rebuild the selection: with a Shift range it spans the anchor to the new focus,
      // and without one the anchor is dropped; PgUp on the first node goes to the new-item row.
      ClearSelection();
      if (Range) {
        if (!FSelectionAnchor) SetSelectionAnchor(FFocusedNode);
      } else {
        SetSelectionAnchor(nullptr);
      }
      if (!Down && IsFirstNode(FFocusedNode))
        SetNewItemRowActive(true);
      else
        MoveFocusPage(Down);
      if (Range) SelectRange(FSelectionAnchor, FFocusedNode);
      break;
    }
    case VK_END:
    case VK_HOME: {
      bool ToEnd = Key == VK_END;
      // Home and End move to the first or last row in row-select mode or with Shift held, and to
      // the first or last column otherwise.
      if (IsRowSelect() || ShiftHeld) {
        ClearSelection();
        if (Range) {
          if (!FSelectionAnchor) SetSelectionAnchor(FFocusedNode);
          FocusRowDirect(ToEnd ? GetVisibleNodeCount() - 1 : 0);
          SelectRange(FSelectionAnchor, FFocusedNode);
        } else {
          SetSelectionAnchor(nullptr);
          FocusRowDirect(ToEnd ? GetVisibleNodeCount() - 1 : 0);
        }
      } else {
        SetFocusedColumn(ToEnd ? GetVisibleColumnCount() - 1 : 0);
      }
      break;
    }
    case VK_LEFT:
      if (IsRowSelect()) {
        if (IsNewItemRowActive() || !FFocusedNode) break;
        TzvTreeListNode* Node = FFocusedNode;
        Node->MakeVisible();
        // In row-select mode Left collapses an expanded node with children, otherwise moves up one
        // row when the node is a root or not its parent's first child, and otherwise jumps to the
        // parent.
        if (Node->Expanded() && Node->Count() > 0) {
          Node->SetExpanded(false);
        } else if (!Node->Parent() || Node->Index() > 0) {
          ClearSelection();
          FocusRowDirect(FocusedVisibleIndex() - 1);
        } else {
          ClearSelection();
          SetFocusedNode(Node->Parent(), FocusedColumn(), true);
          if (FFocusedNode) FFocusedNode->SetSelected(true);
        }
      } else if (FocusedColumn() == 0 && IsHorzThrough()) {
        FocusNeighbourRow(false, TabStopColumn(GetVisibleColumnCount() - 1, -1));
      } else {
        SetFocusedColumn(FocusedColumn() - 1);
      }
      break;
    case VK_RIGHT:
      if (IsRowSelect()) {
        if (!FFocusedNode) break;
        TzvTreeListNode* Node = FFocusedNode;
        Node->MakeVisible();
        if (IsNewItemRowActive()) break;
        // In row-select mode Right expands a collapsed node with children, enters the first child
        // of an expanded one, and otherwise moves down one row.
        if (Node->HasChildren() && !Node->Expanded()) {
          Node->SetExpanded(true);
        } else if (Node->Expanded() && Node->Count() > 0) {
          ClearSelection();
          SetFocusedNode(Node->GetFirstChild(), FocusedColumn(), true);
          if (FFocusedNode) FFocusedNode->SetSelected(true);
        } else {
          ClearSelection();
          FocusRowDirect(FocusedVisibleIndex() + 1);
        }
      } else if (FocusedColumn() == GetVisibleColumnCount() - 1 && IsHorzThrough()) {
        FocusNeighbourRow(true, TabStopColumn(0, 1));
      } else {
        SetFocusedColumn(FocusedColumn() + 1);
      }
      break;
    case VK_UP:
    case VK_DOWN: {
      bool Down = Key == VK_DOWN;
      if (IsVertThrough()) {
        // With vertical-through on, Up and Down first step through a multi-row band's header rows;
        // 1 stops here, while 2 has already set the wrapped column and lets the row move below
        // follow.
        int Moved = MoveHeaderRow(Down);
        if (Moved == 1) break;
      }
      if (!Down && IsFirstNode(FFocusedNode))
        SetNewItemRowActive(true);
      else
        MoveFocusRow(Down, ShiftHeld);
      break;
    }
    case VK_F2: ShowEditor(); break;
    default: break;
  }
  // After any key a focused node is selected whenever nothing else is.
  if (GetSelectedCount() == 0 && FFocusedNode) FFocusedNode->SetSelected(true);
}

void TCustomzvTreeList::KeyPress(char32_t& Key) {
  // Any key but Enter and Escape (27) starts an incremental search on the focused column when
  // auto-search is on and the control is idle.
  if (FState == tlsNone && !FSearching && IsAutoSearch() && Key != U'\r' && Key != 27)
    StartSearch(GetFocusedAbsoluteIndex(), std::string());
  if (FSearching || !IsEnterShowEditor() || FState == tlsEditing) {
    TCustomzvContainer::KeyPress(Key);
  } else if (Key == U'\r') {
    ShowEditor();
  } else if (Key == 8 || Key == 22 || Key == 24 || Key >= 32) {
    ShowEditorChar(Key);
    if (!FInplaceEditor) TCustomzvContainer::KeyPress(Key);
  } else {
    TCustomzvContainer::KeyPress(Key);
  }
  // These shortcuts act only outside the editor: code 3 copies, '*' calls Expand(true) on a node
  // with children, '+' and '-' expand or collapse the focused node after scrolling it into view.
  if (FState != tlsEditing && FFocusedNode) {
    switch (Key) {
      case 3: CopyToClipboard(); break;
      case U'*':
        if (FFocusedNode->HasChildren()) FFocusedNode->Expand(true);
        break;
      case U'+':
        FFocusedNode->MakeVisible();
        FFocusedNode->SetExpanded(true);
        break;
      case U'-':
        FFocusedNode->MakeVisible();
        FFocusedNode->SetExpanded(false);
        break;
      default: break;
    }
  }
  // Each printable character is appended to the search text in UTF-8 and the search is run again
  // from 0 with the whole text.
  if (FSearching && Key >= 32) {
    SyncSearchColumn();
    zv::detail::AppendUtf8(FSearchText, Key);
    DoSearchStep(FSearchText, 0, false);
  }
}

// ---- mouse ----

void TCustomzvTreeList::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // An open editor is closed first unless it still needs validation.
  if (FInplaceEditor && !FInplaceEditor->NeedsValidation()) HideEditorAndFocus();
  FClickSelecting = FReduceSelectionOnUp = FPressPending = false;
  bool ControlWasFocused = IsFocusInside();
  // Outside design time the press takes focus; if focus did not land inside the control the mouse
  // capture is released and the press is ignored.
  if (!ComponentState().Contains(csDesigning) && (CanFocus() || !GetParentForm(this))) {
    SetFocus();
    if (!IsFocusInside()) {
      SetMouseCapture(false);
      return;
    }
  }
  GetHitInfo({X, Y}, FPressHitInfo);
  const TzvTreeListHitTest Kind = FPressHitInfo.HitTest;
  bool Double = Shift.Contains(ssDouble);
  // A right press cancels whatever press, sizing or drag is in progress.
  if (Button == mbRight && FState != tlsNone) CancelMouseState();
  if (Button == mbLeft && FState == tlsNone) {
    switch (Kind) {
      case thtBandEdge:
        if (FPressHitInfo.BandIndex < 0) break;
        // A double click on a band or header edge best-fits it instead of starting to size it.
        if (Double) {
          BestFitBand(FPressHitInfo.BandIndex);
          return;
        }
        StartSizing(tlsBandSizing, X);
        return;
      case thtHeaderEdge:
        if (FPressHitInfo.Column < 0) break;
        if (Double) {
          BestFitColumn(FPressHitInfo.Column);
          return;
        }
        StartSizing(tlsColumnSizing, X);
        return;
      case thtBandPanelEdge: StartSizing(tlsBandPanelSizing, Y); return;
      case thtHeaderPanelEdge: StartSizing(tlsHeaderPanelSizing, Y); return;
      case thtRowEdge:
        FPressedNode = FPressHitInfo.Node;
        StartSizing(tlsRowSizing, Y);
        return;
      case thtBand:
        SetState(tlsBandPressed);
        FPressedBand = FPressHitInfo.BandIndex;
        FBandPressedLook = true;
        FPressPoint = {X, Y};
        InvalidateBandPanel();
        break;
      case thtHeader:
        SetState(tlsHeaderPressed);
        FPressedColumn = FPressHitInfo.Column;
        FHeaderPressedLook = true;
        FPressPoint = {X, Y};
        InvalidateHeaderPanel();
        break;
      case thtBandButton:
        if (!IsBandButtonClicking()) break;
        SetState(tlsBandButtonPressed);
        FBandButtonDown = true;
        InvalidateBandButton();
        break;
      case thtHeaderButton:
        if (!IsHeaderButtonClicking()) break;
        SetState(tlsHeaderButtonPressed);
        FHeaderButtonDown = true;
        InvalidateHeaderButton();
        break;
      default: break;
    }
  }
  {
    BeginSelectionUpdate();
    TScopeExit CloseSelection([this] { EndSelectionUpdate(); });
    if (FState == tlsEditing) HideEditorAndFocus();
    // RowKind is a hit inside a row; Idle allows the left button anywhere and the right button
    // only on rows, and never the middle button.
    bool RowKind = TreeListRowHits.Contains(Kind);
    bool Idle = FState == tlsNone && Button != mbMiddle && (Button == mbLeft || RowKind);
    TzvTreeListNode* HitNode = FPressHitInfo.Node;
    if (Idle && Kind == thtNewItemRow) {
      // A press on the new-item row with no focused node starts a new item first.
      if (!FFocusedNode) StartNewItem();
      if (FFocusedNode) {
        bool WasActive = IsNewItemRowActive();
        int OldColumn = FocusedColumn();
        int Column = FPressHitInfo.Column >= 0 ? GetVisibleColumnIndex(FPressHitInfo.Column) : OldColumn;
        SetFocusedColumn(Column);
        SetNewItemRowActive(true);
        FPressPending = true;
        // A second left press on the already active new-item row in the same column, while the
        // control had focus, arms the click-again timer, so the editor opens only if no double
        // click follows.
        if (Button == mbLeft && WasActive && FocusedColumn() == OldColumn && ControlWasFocused &&
            FState != tlsEditing && !EditTimerArmed())
          ArmEditTimer();
      }
    } else if (Idle && (Kind == thtButton || (Double && RowKind)) && HitNode) {
      KillEditTimer();
      // The expand button always toggles the node; a double click on a row toggles it only when
      // FDblClkExpanding is set.
      if (FDblClkExpanding || Kind == thtButton) HitNode->SetExpanded(!HitNode->Expanded());
      if (Double && CanDblClick()) DblClick();
      return;
    } else if (Idle && (RowKind || Kind == thtIndicator) && HitNode) {
      if (Button == mbLeft && Kind != thtIndicator) SetState(tlsRowPressed);
      FPressedNode = HitNode;
      SetNewItemRowActive(false);
      bool NodeWasFocused = FFocusedNode == HitNode;
      int OldColumn = FocusedColumn();
      {
        BeginSelectionUpdate();
        TScopeExit CloseInner([this] { EndSelectionUpdate(); });
        // The previous focus is kept as the range start for Ctrl+Shift presses and as the anchor
        // when none is set.
        FPrevFocusedNode = FFocusedNode;
        int Column = FPressHitInfo.Column >= 0 ? GetVisibleColumnIndex(FPressHitInfo.Column) : FocusedColumn();
        SetFocusedNode(HitNode, Column, true);
        FPressPoint = {X, Y};
        if (IsMultiSelect() && FFocusedNode) {
          FRangeSelecting = false;
          bool CtrlHeld = Shift.Contains(ssCtrl), ShiftHeld = Shift.Contains(ssShift);
          if (CtrlHeld || ShiftHeld) {
            FClickSelecting = true;
            // Shift alone clears the selection and selects anchor..focus; Ctrl+Shift adds previous
            // focus..focus to the current selection; with no start node the focused node is
            // toggled.
            if (ShiftHeld) {
              if (!FSelectionAnchor) SetSelectionAnchor(FPrevFocusedNode);
              TzvTreeListNode* From;
              if (!CtrlHeld) {
                ClearSelection();
                From = FSelectionAnchor;
              } else {
                From = FPrevFocusedNode;
              }
              if (From)
                SelectRange(From, FFocusedNode);
              else
                FFocusedNode->SetSelected(!FFocusedNode->Selected());
            } else {
              FFocusedNode->SetSelected(!FFocusedNode->Selected());
              SetSelectionAnchor(FFocusedNode);
            }
            // Ctrl and Shift presses return here, without opening the editor and without calling
            // the base handler.
            return;
          }
          // Pressing an already selected node keeps the multi-selection so a drag can carry it;
          // MouseUp reduces it to this node unless a drag clears the flag first.
          if (FFocusedNode->Selected()) {
            if (Button == mbLeft) FReduceSelectionOnUp = true;
          } else {
            ClearSelection();
            FFocusedNode->SetSelected(true);
            SetSelectionAnchor(FFocusedNode);
          }
        }
      }
      if (Button == mbLeft && Kind == thtCell && FPressHitInfo.Column >= 0 && !IsRowSelect()) {
        if (CanShowEditorOnMouseDown(X, Y, NodeWasFocused)) {
          // The row press is dropped without SetState, then the editor opens at the press point.
          FState = tlsNone;
          ShowEditorMouse(X, Y);
        } else if (NodeWasFocused && OldColumn == FocusedColumn() && ControlWasFocused && FState != tlsEditing &&
                   !EditTimerArmed()) {
          // A left press on the focused cell of the focused node, in a control that already had
          // focus, arms the click-again timer instead of opening the editor at once.
          ArmEditTimer();
        }
      }
    }
  }
  // DoubleKind relies on the hit-test order: nowhere, or any kind from thtButton through
  // thtOutside inclusive.
  bool DoubleKind = Kind == thtNowhere || (Kind >= thtButton && Kind <= thtOutside);
  if (Button == mbLeft && Double && DoubleKind && CanDblClick()) DblClick();
  // The pan may end with this control freed (by a handler its loop dispatched).
  if (Button == mbMiddle && FState == tlsNone && !PanMode()) return;
  TCustomzvContainer::MouseDown(Button, Shift, X, Y);
}

void TCustomzvTreeList::UpdatePressedLooks(const TzvTreeListHitInfo& Hit) {
  switch (FState) {
    case tlsBandPressed: {
      // While a press is held, the pressed look follows the pointer: on when it is back over the
      // pressed band, header or button and off elsewhere, repainting only on a change.
      bool Look = Hit.HitTest == thtBand && Hit.BandIndex == FPressedBand;
      if (Look != FBandPressedLook) {
        FBandPressedLook = Look;
        InvalidateBandPanel();
      }
      break;
    }
    case tlsHeaderPressed: {
      bool Look = Hit.HitTest == thtHeader && Hit.Column == FPressedColumn;
      if (Look != FHeaderPressedLook) {
        FHeaderPressedLook = Look;
        InvalidateHeaderPanel();
      }
      break;
    }
    case tlsBandButtonPressed: {
      bool Look = Hit.HitTest == thtBandButton;
      if (Look != FBandButtonDown) {
        FBandButtonDown = Look;
        InvalidateBandButton();
      }
      break;
    }
    case tlsHeaderButtonPressed: {
      bool Look = Hit.HitTest == thtHeaderButton;
      if (Look != FHeaderButtonDown) {
        FHeaderButtonDown = Look;
        InvalidateHeaderButton();
      }
      break;
    }
    default: break;
  }
}

void TCustomzvTreeList::MouseMove(TShiftState Shift, int X, int Y) {
  TzvTreeListHitInfo Hit;
  GetHitInfo({X, Y}, Hit);
  // A row press ends when the left button is no longer down, for example when it was released
  // outside the window.
  if (FState == tlsRowPressed && !Shift.Contains(ssLeft)) SetState(tlsNone);
  int Min = 0, Max = 0;
  switch (FState) {
    case tlsBandSizing:
      GetBandSizingLimits(FPressHitInfo.BandIndex, Min, Max);
      MoveSizingLine(X, Min, Max);
      break;
    case tlsColumnSizing:
      GetColumnSizingLimits(FPressHitInfo.Column, Min, Max);
      MoveSizingLine(X, Min, Max);
      break;
    case tlsBandPanelSizing:
      GetBandPanelSizingPos(Y, Min, Max);
      // For panel sizing the line moves to the Min value that the call returns, not to Y itself,
      // so the line follows that value rather than the pointer.
      MoveSizingLine(Min, Min, Max);
      break;
    case tlsHeaderPanelSizing:
      GetHeaderPanelSizingPos(Y, Min, Max);
      MoveSizingLine(Min, Min, Max);
      break;
    case tlsRowSizing:
      if (FPressedNode) {
        GetRowSizingLimits(FPressedNode, Min, Max);
        MoveSizingLine(Y, Min, Max);
      }
      break;
    case tlsBandDragging: TrackBandDrag(); break;
    case tlsHeaderDragging: TrackHeaderDrag(); break;
    case tlsBandPressed:
      // A band or header drag starts once the pointer leaves the 5-pixel box around the press, and
      // only if the item may be dragged.
      if (CanBandDragging(FPressedBand) && Outside5(FPressPoint, X, Y))
        StartBandDragging(GetAbsoluteBandIndex(FPressedBand));
      break;
    case tlsHeaderPressed:
      if (CanHeaderDragging(FPressedColumn) && Outside5(FPressPoint, X, Y)) StartHeaderDragging(FPressedColumn);
      break;
    case tlsRowPressed:
      if (DragMode() == dmAutomatic) {
        if (Outside5(FPressPoint, X, Y)) {
          // With automatic dragging, the pressed node, or the node under the pointer, is focused
          // and selected, and the press flags are cleared so MouseUp does not reduce the selection
          // after BeginDrag.
          TzvTreeListNode* Node = FPressedNode ? FPressedNode : Hit.Node;
          if (Node) {
            if (Node != FFocusedNode) {
              if (!FClickSelecting) ClearSelection();
              SetFocusedNode(Node, FocusedColumn(), true);
            }
            Node->SetSelected(true);
          }
          FClickSelecting = FReduceSelectionOnUp = FPressPending = false;
          BeginDrag(false);
        }
      } else if (IsMouseScroll() && !FNodes.empty()) {
        TRect Rows;
        GetRowsRect(Rows);
        // With mouse scrolling, a pointer above or below the rows focuses the top or bottom page
        // row and starts row scrolling; inside the rows scrolling stops and focus follows the row
        // under the pointer.
        if (Y < Rows.Top || Y >= Rows.Bottom) {
          bool Up = Y < Rows.Top;
          int Target = Up ? TopVisibleIndex() : TopVisibleIndex() + std::max(FPageRowCount, 1) - 1;
          if (FocusedVisibleIndex() != Target) FocusRowDirect(Target);
          StartRowPressScroll(Up);
        } else {
          StopRowPressScroll();
          if (TzvTreeListNode* Node = GetNodeAt(Rows.Left, Y)) {
            SetFocusedNode(Node, FocusedColumn(), true);
            if (IsMultiSelect()) {
              ClearSelection();
              Node->SetSelected(true);
            }
          }
        }
      }
      break;
    default: break;
  }
  UpdatePressedLooks(Hit);
  TCustomzvContainer::MouseMove(Shift, X, Y);
}

void TCustomzvTreeList::ApplySizing() {
  TzvTreeListState Sizing = FState;
  // The line is erased at its last position before anything changes.
  if (FFeedbackLockCount == 0) DrawSizingLine();
  int Pos = FSizingPos;
  // A press released where it started leaves band, column and row sizes as they were, while panel
  // sizing still applies its row count.
  bool Moved = Pos != FSizingStart;
  // The state goes back first: a repaint during the change must not draw the removed line again.
  SetState(tlsNone);
  int Min = 0, Max = 0;
  switch (Sizing) {
    case tlsBandSizing: {
      int Band = FPressHitInfo.BandIndex;
      GetBandSizingLimits(Band, Min, Max);
      // Pos is clamped again with fresh limits before the width is taken from it.
      Pos = std::max(std::min(Pos, Max), Min);
      if (Moved) {
        int Width = BandWidthAt(Band, Pos);
        if (IsAutoWidth())
          SetBandWidthAuto(Band, Width);
        else
          SetBandWidthScaled(Band, Width);
        DoChangedColumnsWidth();
      }
      break;
    }
    case tlsColumnSizing: {
      int Column = FPressHitInfo.Column;
      GetColumnSizingLimits(Column, Min, Max);
      Pos = std::max(std::min(Pos, Max), Min);
      if (Moved) {
        int Band = GetVisibleBandIndex(GetColumnBandIndex(Column));
        int Width = ColumnWidthAt(Column, Pos);
        // A column in a single-header-row band, with band header width on and auto width off, is
        // sized on its own; otherwise the width is shared.
        if (IsBandHeaderWidth() && !IsAutoWidth() && GetBandHeaderRowCount(Band) <= 1)
          SetColumnWidthInBand(Band, Column, Width);
        else
          SetColumnWidthShared(Band, Column, Width);
        DoChangedColumnsWidth();
      }
      break;
    }
    case tlsBandPanelSizing: ChangeBandRowCount(BandRowCountAt(Pos)); break;
    case tlsHeaderPanelSizing: ChangeHeaderPanelRowCount(HeaderRowCountAt(Pos)); break;
    case tlsRowSizing:
      if (Moved && FPressedNode) {
        TRect Row;
        GetNodeRect(FPressedNode, Row);
        // The new default row height is taken from the distance between the pressed node's top and
        // the line.
        ChangeDefaultRowHeight(RowLineHeightFor(FPressedNode, Pos - Row.Top));
      }
      break;
    default: break;
  }
}

void TCustomzvTreeList::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  BeginSelectionUpdate();
  TScopeExit CloseSelection([this] { EndSelectionUpdate(); });
  TzvTreeListHitInfo Hit;
  GetHitInfo({X, Y}, Hit);
  switch (FState) {
    case tlsBandSizing:
    case tlsColumnSizing:
    case tlsBandPanelSizing:
    case tlsRowSizing:
    case tlsHeaderPanelSizing: ApplySizing(); break;
    case tlsBandPressed: {
      int Band = FPressedBand;
      CancelMouseState();
      // A band or header click fires only when the release is over the same band or column as the
      // press.
      if (Hit.HitTest == thtBand && Hit.BandIndex == Band) DoBandClick(Band);
      break;
    }
    case tlsBandDragging: EndBandDragging(true); break;
    case tlsHeaderPressed: {
      int Column = FPressedColumn;
      CancelMouseState();
      if (Hit.HitTest == thtHeader && Hit.Column == Column) {
        // The sort keys hold only for the header click handler and are reset when the scope exits.
        TScopeExit ClearKeys([this] { SetSortKeys(false, false); });
        SetSortKeys(IsMultiSort() && Shift.Contains(ssShift), Shift.Contains(ssCtrl));
        DoHeaderClick(Column);
      }
      break;
    }
    case tlsHeaderDragging: EndHeaderDragging(true); break;
    case tlsBandButtonPressed: {
      bool Down = FBandButtonDown;
      CancelMouseState();
      if (Down) DoBandButtonClick();
      break;
    }
    case tlsHeaderButtonPressed: {
      bool Down = FHeaderButtonDown;
      CancelMouseState();
      if (Down) DoHeaderButtonClick();
      break;
    }
    default: break;
  }
  // The selection reduction deferred from MouseDown is applied now, making the focused node the
  // only selection and the anchor.
  if (FReduceSelectionOnUp) {
    FReduceSelectionOnUp = false;
    ClearSelection();
    if (FFocusedNode) {
      FFocusedNode->SetSelected(true);
      SetSelectionAnchor(FFocusedNode);
    }
  }
  // IsClick is taken before the state is reset below, so Click still fires for a row press.
  bool IsClick = FState == tlsEditing || FState == tlsNodeDragging || FState == tlsRowPressed;
  // The active new-item row is the focused node's row, though its hit names no node.
  TzvTreeListNode* HitRowNode = Hit.HitTest == thtNewItemRow && IsNewItemRowActive() ? FFocusedNode : Hit.Node;
  // The immediate editor opens only when the release hits the same cell, row and hit kind as the
  // press, with the left button, outside row-select mode and on the focused node.
  if ((IsClick || FPressPending) && IsImmediateEditor() && !IsRowSelect() && Hit.Column == FPressHitInfo.Column &&
      Hit.RowIndex == FPressHitInfo.RowIndex && Hit.HitTest == FPressHitInfo.HitTest &&
      (Hit.HitTest == thtCell || Hit.HitTest == thtNewItemRow) && Button == mbLeft && HitRowNode == FFocusedNode) {
    FState = tlsNone;
    // The state is reset even with Shift or Ctrl held, but the editor is then not opened.
    if (!Shift.Contains(ssShift) && !Shift.Contains(ssCtrl)) ShowEditorClick();
  }
  FPressPending = false;
  if (FState == tlsRowPressed) SetState(tlsNone);
  if (IsClick) Click();
  TCustomzvContainer::MouseUp(Button, Shift, X, Y);
}
