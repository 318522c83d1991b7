// The auto-scroll timers of the tree list: window timer 1 scrolls sideways or by rows while something
// is dragged near an edge, or moves the focus while a row is held above or below the rows.

#include "platform/vcl/Controls.h"
#include "platform/win/Input.h"
#include "platform/win/Queue.h"
#include "platform/win/Window.h"
#include "treelist/zvTL.h"

namespace {

constexpr UINT_PTR AutoScrollTimerId = 1;
constexpr UINT_PTR ExpandTimerId = 101;
constexpr UINT AutoScrollInterval = 100;
constexpr UINT RowPressInterval = 60;
constexpr int HorzScrollStep = 32;

enum TAutoScrollKind { askNone, askHorizontal, askVertical, askRowPress };

// One record for the one timer: the platform replaces a window's timer 1 when it is armed again, and a
// second record would let stopping one kind kill the other.
struct TAutoScrollRecord {
  HWND Wnd = nullptr;
  const TCustomzvTreeList* Tree = nullptr;
  TAutoScrollKind Kind = askNone;
  bool Backward = false;  // leftwards or upwards
} AutoScroll;

void KillAutoScroll() {
  if (AutoScroll.Wnd) KillTimer(AutoScroll.Wnd, AutoScrollTimerId);
  AutoScroll = {};
}

void StopKind(TAutoScrollKind Kind) {
  if (AutoScroll.Kind == Kind) KillAutoScroll();
}

// The control of a ticking timer; a window without one has its timer killed.
TCustomzvTreeList* TickTarget(HWND Wnd, TAutoScrollKind Kind) {
  auto* Tree = dynamic_cast<TCustomzvTreeList*>(FindControl(Wnd));
  if (!Tree) {
    KillTimer(Wnd, AutoScrollTimerId);
    if (AutoScroll.Wnd == Wnd) AutoScroll = {};
    return nullptr;
  }
  if (AutoScroll.Wnd != Wnd || AutoScroll.Kind != Kind) {
    // A tick left over from a record since replaced: the timer no longer belongs to this kind.
    if (AutoScroll.Wnd != Wnd) KillTimer(Wnd, AutoScrollTimerId);
    return nullptr;
  }
  return Tree;
}

}  // namespace

void ResetTreeListTimerRecords() {
  AutoScroll = {};
  TCustomzvTreeList::KillEditTimer();
}

int TCustomzvTreeList::AutoScrollKind() { return AutoScroll.Kind; }
HWND TCustomzvTreeList::AutoScrollWindow() { return AutoScroll.Wnd; }
bool TCustomzvTreeList::AutoScrollBackward() { return AutoScroll.Backward; }

static void Arm(TCustomzvTreeList* Tree, TAutoScrollKind Kind, bool Backward, UINT Interval, TIMERPROC Proc) {
  if (!Tree->HandleAllocated()) return;
  HWND Wnd = Tree->Handle();
  if (AutoScroll.Wnd == Wnd && AutoScroll.Kind == Kind && AutoScroll.Backward == Backward) return;
  if (AutoScroll.Wnd && AutoScroll.Wnd != Wnd) KillTimer(AutoScroll.Wnd, AutoScrollTimerId);
  SetTimer(Wnd, AutoScrollTimerId, Interval, Proc);
  AutoScroll = {Wnd, Tree, Kind, Backward};
}

void TCustomzvTreeList::StartHorzAutoScroll(bool Left) {
  Arm(this, askHorizontal, Left, AutoScrollInterval, &HorzScrollTimerProc);
}

void TCustomzvTreeList::StartVertAutoScroll(bool Up) {
  Arm(this, askVertical, Up, AutoScrollInterval, &VertScrollTimerProc);
}

void TCustomzvTreeList::StartRowPressScroll(bool Up) {
  Arm(this, askRowPress, Up, RowPressInterval, &RowPressTimerProc);
}

void TCustomzvTreeList::StopHorzAutoScroll() { StopKind(askHorizontal); }
void TCustomzvTreeList::StopVertAutoScroll() { StopKind(askVertical); }
void TCustomzvTreeList::StopRowPressScroll() { StopKind(askRowPress); }

void TCustomzvTreeList::ReleaseTimers() {
  // The window may be gone already (its timers with it); the records still name it.
  if (AutoScroll.Tree == this || (HandleAllocated() && AutoScroll.Wnd == Handle())) KillAutoScroll();
  if (FExpandTimerArmed && HandleAllocated()) KillTimer(Handle(), ExpandTimerId);
  FExpandTimerArmed = false;
}

void TCustomzvTreeList::HorzScrollTimerProc(HWND Wnd, UINT Msg, UINT_PTR Id, DWORD Time) {
  (void)Msg, (void)Id, (void)Time;
  TCustomzvTreeList* Tree = TickTarget(Wnd, askHorizontal);
  if (!Tree) return;
  TzvTreeListState S = Tree->State();
  bool Dragging = S == tlsHeaderDragging || S == tlsNodeDragging || S == tlsBandDragging || Tree->FDragOverObject;
  int Limit = Tree->GetScrollableBandsWidth() - Tree->GetScrollableAreaWidth();
  bool Left = AutoScroll.Backward;
  if (Dragging && (Left ? Tree->LeftCoord() > 0 : Tree->LeftCoord() < Limit)) {
    Tree->SetLeftCoord(Tree->LeftCoord() + (Left ? -HorzScrollStep : HorzScrollStep));
    Tree->Update();
  } else {
    KillAutoScroll();
  }
}

void TCustomzvTreeList::VertScrollTimerProc(HWND Wnd, UINT Msg, UINT_PTR Id, DWORD Time) {
  (void)Msg, (void)Id, (void)Time;
  TCustomzvTreeList* Tree = TickTarget(Wnd, askVertical);
  if (!Tree) return;
  bool Dragging = Tree->State() == tlsNodeDragging || Tree->FDragOverObject;
  TPoint P{};
  GetCursorPos(&P);
  if (Dragging && WindowFromPoint(P) == Wnd) {
    Tree->SetFocusedVisibleIndex(Tree->FocusedVisibleIndex() + (AutoScroll.Backward ? -1 : 1));
    Tree->Update();
  } else {
    KillAutoScroll();
  }
}

void TCustomzvTreeList::RowPressTimerProc(HWND Wnd, UINT Msg, UINT_PTR Id, DWORD Time) {
  (void)Msg, (void)Id, (void)Time;
  TCustomzvTreeList* Tree = TickTarget(Wnd, askRowPress);
  if (!Tree) return;
  if (Tree->State() == tlsRowPressed)
    Tree->SetFocusedVisibleIndex(Tree->FocusedVisibleIndex() + (AutoScroll.Backward ? -1 : 1));
  else
    KillAutoScroll();
}
