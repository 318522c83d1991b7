// Dragging nodes with the class library's drag: the drag picture, the focus following the pointer,
// expanding a node whose button is hovered, scrolling at the edges, and foreign drags over the control.

#include "platform/vcl/Messages.h"
#include "platform/win/Input.h"
#include "platform/win/Queue.h"
#include "treelist/zvTL.h"

namespace {
constexpr UINT_PTR ExpandTimerId = 101;
constexpr int AutoScrollEdge = 12;
}  // namespace

// The drag starts from the node that was pressed. When the drag begins with no pressed node, the
// node under the pointer is used instead, found by turning the screen position into client
// coordinates.
void TCustomzvTreeList::DoStartDrag(TDragObject*& DragObject) {
  // The in-place editor is closed before the drag begins, so the drag never runs while a cell is
  // being edited.
  if (FState == tlsEditing) HideEditor();
  TCustomzvContainer::DoStartDrag(DragObject);
  FDragNode = FPressedNode;
  if (!FDragNode) {
    TPoint P{};
    GetCursorPos(&P);
    P = ScreenToClient(P);
    FDragNode = GetNodeAt(P.X, P.Y);
  }
  // If no node was found, no drag picture is made and the control's state is left unchanged.
  if (FDragNode) {
    DoBeginDragNode(FDragNode);
    CreateNodeDragImage(FDragNode, GetFocusedAbsoluteIndex());
    SetState(tlsNodeDragging);
  }
  // A node drag of this control's own replaces any foreign drag object that CMDrag recorded
  // earlier.
  FDragOverObject = nullptr;
}

void TCustomzvTreeList::DoEndDrag(TObject* Target, int X, int Y) {
  TCustomzvContainer::DoEndDrag(Target, X, Y);
  // All drag state is reset whatever the drop target was. The scrolls and the expand timer are
  // stopped so none of them acts after the drop.
  FDragNode = nullptr;
  FDragOverObject = nullptr;
  FHoveredNode = nullptr;
  StopHorzAutoScroll();
  StopVertAutoScroll();
  KillExpandTimer();
  // Only the node-dragging state is reset to none; any other state that was set in the meantime is
  // left as it is.
  if (FState == tlsNodeDragging) SetState(tlsNone);
  if (FDragImages) FreeAndNil(FDragImages);
}

TDragImageList* TCustomzvTreeList::GetDragImages() { return FDragImages; }

// Records the source of a foreign drag over the control. Setting a new object needs no repaint,
// but clearing it does: while a foreign drag is over an unfocused control, GetCellColors paints
// the focused node highlighted.
void TCustomzvTreeList::SetDragObject(TDragObject* Value) {
  if (Value == FDragOverObject) return;
  TDragObject* Old = FDragOverObject;
  FDragOverObject = Value;
  if (Value) return;
  FHoveredNode = nullptr;
  // The drag picture is hidden around the synchronous Update, so the repaint of the focused node
  // is not drawn over the picture.
  if (Old) Old->HideDragImage();
  if (FFocusedNode) InvalidateNode(FFocusedNode, false);
  Update();
  if (Old) Old->ShowDragImage();
}

void TCustomzvTreeList::CMDrag(TMessage& Message) {
  TCMDrag D(Message);
  // A drag counts as foreign unless this control is dragging one of its own nodes.
  const bool Foreign = !(FState == tlsNodeDragging && Dragging());
  // The source is recorded only when an OnDragOver handler is assigned and the message carries a
  // drag record.
  if (Foreign && D.DragMessage() == dmDragEnter && OnDragOver && D.DragRec()) SetDragObject(D.DragRec()->Source);
  TCustomzvContainer::CMDrag(Message);
  // The object is cleared after the base class has handled the leave or drop, so the object is
  // still set while the base class handles that message.
  if (Foreign && (D.DragMessage() == dmDragLeave || D.DragMessage() == dmDragDrop)) SetDragObject(nullptr);
}

// Without a window handle no timer can be set, and the armed flag stays false. Calling SetTimer
// again with the same id restarts the pending timer.
void TCustomzvTreeList::ArmExpandTimer(UINT Interval) {
  if (!HandleAllocated()) return;
  SetTimer(Handle(), ExpandTimerId, Interval, nullptr);
  FExpandTimerArmed = true;
}

void TCustomzvTreeList::KillExpandTimer() {
  // The armed flag is cleared even when there is no handle, so a handle created later inherits no
  // stale flag.
  if (FExpandTimerArmed && HandleAllocated()) KillTimer(Handle(), ExpandTimerId);
  FExpandTimerArmed = false;
}

void TCustomzvTreeList::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  TCustomzvContainer::DragOver(Source, X, Y, State, Accept);
  // Only a node drag of this control's own, or a recorded foreign drag, goes past the base class's
  // handling.
  if (!(FState == tlsNodeDragging && Dragging()) && !FDragOverObject) return;
  // Auto-scroll is stopped on every move. It restarts below only if the pointer is still inside an
  // edge zone.
  StopHorzAutoScroll();
  StopVertAutoScroll();
  TzvTreeListHitInfo Hit;
  GetHitInfo({X, Y}, Hit);
  // Each move over a node's button re-arms the timer, so the wait is counted from the last move
  // over the button.
  if (IsDragExpand() && Hit.HitTest == thtButton && Hit.Node) {
    FHoveredNode = Hit.Node;
    ArmExpandTimer(UINT(FWaitForExpandNodeTime));
  }
  if (!IsDragScroll()) return;
  TzvTreeListDrawInfo D;
  CalcDrawInfo(D);
  // The scroll zones lie at the inner edges of the fixed bands, or at the edges of the rows area.
  // Example: rows from 20 to 400 with no fixed bands give X 21..31 for one direction and 388..400
  // for the other.
  int Left = D.LeftFixedBand != -1 ? D.LeftFixedBandRect.Right : D.RowsRect.Left;
  int Right = D.RightFixedBand != -1 ? D.RightFixedBandRect.Left : D.RowsRect.Right;
  FreeDrawInfo(D);
  if (X > Left && X < Left + AutoScrollEdge)
    StartHorzAutoScroll(true);
  else if (X > Right - AutoScrollEdge && X <= Right)
    StartHorzAutoScroll(false);
  if (!Hit.Node || !TreeListDragOverHits.Contains(Hit.HitTest)) return;
  int Column = Hit.Column >= 0 ? GetVisibleColumnIndex(Hit.Column) : FocusedColumn();
  // The focus follows the pointer. With row select, only a change of node moves the focus;
  // otherwise a change of column moves it too.
  if (Hit.Node != FFocusedNode || (!IsRowSelect() && Column != FocusedColumn())) SetFocusedNode(Hit.Node, Column, true);
  Update();
  int Row = Hit.Node->VisibleIndex();
  int Top = TopVisibleIndex();
  // Scrolls up when the hovered row is the top one and nodes lie above it. Scrolls down from the
  // last full row of the page on, e.g. top 10 and 20 rows per page give row 29 or later.
  if (Row == Top && !IsFirstNode(Hit.Node))
    StartVertAutoScroll(true);
  else if (Row >= Top + FPageRowCount - 1 && !IsLastNode(Hit.Node))
    StartVertAutoScroll(false);
}

// The timer is one-shot and is killed first. The pointer is then tested again: nothing happens
// unless it still rests on the button of the node recorded by DragOver.
void TCustomzvTreeList::ExpandTimerFired() {
  KillExpandTimer();
  TPoint P{};
  GetCursorPos(&P);
  P = ScreenToClient(P);
  TzvTreeListHitInfo Hit;
  GetHitInfo(P, Hit);
  TzvTreeListNode* Node = Hit.Node;
  if (!Node || Hit.HitTest != thtButton || Node != FHoveredNode) return;
  // With drag collapse, the node toggles, and the timer is re-armed at twice the wait, so a
  // pointer held still keeps toggling the node.
  if (IsDragCollapse()) {
    Node->SetExpanded(!Node->Expanded());
    ArmExpandTimer(UINT(FWaitForExpandNodeTime) * 2);
  } else {
    Node->SetExpanded(true);
  }
}
