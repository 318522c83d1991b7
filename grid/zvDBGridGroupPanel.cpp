// The group panel: a strip above the headers with one box per group column, stepped to the right and
// down; its painting, its sliding show and hide, and the drags that group and ungroup columns through it.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "grid/zvDBGrid.h"
#include "grid/zvDBGridColumnClasses.h"
#include "platform/base/Guards.h"
#include "platform/gdi/Draw.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/Text.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/Queue.h"
#include "treelist/zvTLPaint.h"

namespace {
// Boxes are 100 pixels wide and placed 104 apart, which leaves a 4-pixel gap. A press must move
// more than DragThreshold pixels on either axis before it becomes a drag.
constexpr int BoxWidth = 100, BoxStep = 104, PanelMargin = 8, DragThreshold = 5;
// Time cap, in GetTickCount milliseconds, for one slide of the panel.
constexpr DWORD SlideLimit = 400;
}  // namespace

// ---- geometry ----

int TCustomzvDBGrid::PanelHeight(int Count) {
  // Each box after the first steps down half a header row. Example with H=20 and Count=3: 2*10 +
  // 20 + 16 = 56 pixels.
  int H = HeaderRowHeight();
  return (Count - 1) * (H / 2) + H + 2 * PanelMargin;
}

TRect TCustomzvDBGrid::GroupBoxRect(int Index) {
  int H = HeaderRowHeight();
  // Example with H=20 and Index=2: Left = 216 and Top = 28, giving the rect {216, 28, 316, 48}.
  int Left = Index * BoxStep + PanelMargin, Top = Index * (H / 2) + PanelMargin;
  return {Left, Top, Left + BoxWidth, Top + H};
}

// Returns the first box whose horizontal centre lies right of the point, or the count when the
// point is past every centre, which means appending. Example with H=20: box 0 has its centre at 58
// and box 1 at 162, so X=60 gives 1.
int TCustomzvDBGrid::DropIndexAt(TPoint Point) {
  for (int I = 0; I < GroupColumnCount(); ++I) {
    TRect R = GroupBoxRect(I);
    if ((R.Left + R.Right) / 2 > Point.X) return I;
  }
  return GroupColumnCount();
}

TzvDBTreeListColumn* TCustomzvDBGrid::GroupBoxAt(TPoint Point) {
  for (int I = 0; I < GroupColumnCount(); ++I) {
    TRect R = GroupBoxRect(I);
    // Boxes never overlap horizontally, because the step exceeds the width, so at most one box
    // matches. A point in a gap gives nullptr.
    if (Point.X >= R.Left && Point.X < R.Right && Point.Y >= R.Top && Point.Y < R.Bottom)
      return FGroupColumns[size_t(I)];
  }
  return nullptr;
}

int TCustomzvDBGrid::GetTopPanelHeight() { return FShowGroupPanel ? PanelHeight(GroupColumnCount()) : 0; }

// ---- painting ----

void TCustomzvDBGrid::DrawTopPanel(TCanvas* Canvas, const TRect& Rect, HBRUSH Brush) {
  // The scope guard frees the brush on every return. An OnBackgroundDrawEvent handler replaces the
  // default fill and the hint text. After each step that goes through the canvas, the handle is
  // read again so that later GDI calls use the canvas's current handle.
  HBRUSH Panel = CreateSolidBrush(ColorToRGB(FGroupPanelColor));
  TScopeExit FreeBrush([Panel] { DeleteObject(Panel); });
  HDC DC = Canvas->Handle();
  if (OnBackgroundDrawEvent) {
    OnBackgroundDrawEvent(this, Canvas, Rect);
    DC = Canvas->Handle();
  } else {
    FillRect(DC, &Rect, Panel);
    // The hint is drawn only on the default background and only while nothing is grouped.
    if (FGroupColumns.empty()) {
      Canvas->Font()->Assign(HeaderFont());
      DC = Canvas->Handle();
      SelectObject(DC, Canvas->Font()->Handle());
      SetTextColor(DC, ColorToRGB(FGroupPanelFontColor));
      int OldMode = SetBkMode(DC, TRANSPARENT);
      std::string Text = " " + GridGroupPanelHintText();
      TRect R = Rect;
      DrawText(DC, Text, &R, DT_NOPREFIX | DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER | DT_LEFT);
      SetBkMode(DC, OldMode);
    }
  }
  if (GroupColumnCount() >= 2) {
    std::vector<TPoint> Points;
    std::vector<DWORD> Counts;
    // Each pair of boxes gets a three-point connector: down 3 pixels from the bottom centre of the
    // upper box, then right to 1 pixel inside the next box's left edge.
    for (int I = 0; I + 1 < GroupColumnCount(); ++I) {
      TRect Box = GroupBoxRect(I), Next = GroupBoxRect(I + 1);
      int C = (Box.Left + Box.Right) / 2, B = Box.Bottom;
      Points.insert(Points.end(), {TPoint{C, B - 1}, TPoint{C, B + 2}, TPoint{Next.Left + 1, B + 2}});
      Counts.push_back(3);
    }
    HPEN Pen = CreatePen(PS_SOLID, 1, ColorToRGB(clBtnText));
    HGDIOBJ Old = SelectObject(DC, Pen);
    PolyPolyline(DC, Points.data(), Counts.data(), int(Counts.size()));
    SelectObject(DC, Old);
    DeleteObject(Pen);
  }
  if (FGroupColumns.empty()) return;
  Canvas->Font()->Assign(HeaderFont());
  DC = Canvas->Handle();
  SelectObject(DC, Canvas->Font()->Handle());
  SetTextColor(DC, ColorToRGB(HeaderFont()->Color()));
  for (int I = 0; I < GroupColumnCount(); ++I) {
    TRect Box = GroupBoxRect(I);
    // Boxes outside the clip region are skipped.
    if (!RectVisible(DC, &Box)) continue;
    TzvDBTreeListColumn* C = FGroupColumns[size_t(I)];
    int Index = C->GetIndex();
    TBitmap* Glyph = HasColumnHeaderGlyph(Index) ? GetColumnHeaderGlyph(Index) : nullptr;
    DrawHeaderCell(DC, Box, Box, 0, Glyph, int(C->Sorted()), taLeftJustify, false, false,
                   LookAndFeel() == lfFlat, C->Caption(), nullptr, Brush);
  }
}

// ---- showing and hiding ----

void TCustomzvDBGrid::SetShowGroupPanel(bool Value) {
  // Setting the same value does nothing. The editor is hidden first. ValidateRect drops pending
  // paints, so the slide scrolls what is on screen and LayoutChanged then draws the final layout.
  if (Value == FShowGroupPanel) return;
  HideEditor();
  FShowGroupPanel = Value;
  if (HandleAllocated()) {
    ValidateRect(Handle(), nullptr);
    bool MouseBusy = State() != tlsNone && State() != tlsEditing;
    const TComponentState S = ComponentState();
    // The slide runs only when the grid is not locked, designing or loading, and no mouse
    // operation other than editing is under way. Value false means hiding.
    if (LockCount() == 0 && !S.Contains(csDesigning) && !S.Contains(csLoading) && !MouseBusy)
      SlideGroupPanel(!Value);
  }
  LayoutChanged();
}

// The client area down to the footer is scrolled by a total of A pixels, with a strip of colour
// filling the uncovered part. The slide ends early once SlideLimit passes. FLastSlideSteps counts
// the scrolls made.
void TCustomzvDBGrid::SlideGroupPanel(bool Hiding) {
  FLastSlideSteps = 0;
  const int A = PanelHeight(GroupColumnCount());
  const DWORD Start = GetTickCount();
  TzvTreeListDrawInfo D;
  CalcDrawInfoAreas(D);
  TRect R = D.ClientRect;
  if (ShowFooter() && !IsRectEmpty(&D.FooterRect)) R.Bottom = D.FooterRect.Top;
  // Step starts at 1/256 of the scrolled height, with a minimum of 1.
  int Step = std::max(R.Height() / 256, 1);
  const int Direction = Hiding ? -1 : 1;
  HBRUSH Strip = CreateSolidBrush(ColorToRGB(Hiding ? Color() : TColor(clBtnShadow)));
  TScopeExit FreeBrush([Strip] { DeleteObject(Strip); });
  int Sum = 0;
  // No messages are processed meanwhile: the layout change afterwards paints the final state.
  while (Sum < A) {
    // Once past 20 pixels, each step is one pixel larger than the last. The final move takes the
    // whole remainder when the step would overshoot it or exceed half of it. Example with A=56 and
    // Step=1: twenty-one 1-pixel steps, then 2, 3, 4, 5, 6 and 7, then the last 8 pixels in one
    // move.
    if (Sum > 20) ++Step;
    int Delta = Direction * Step;
    if (A < std::abs(Delta) + Sum || (A - Sum) / 2 < std::abs(Delta)) Delta = (A - Sum) * Direction;
    ScrollWindowEx(Handle(), 0, Delta, &R, &R, nullptr, nullptr, SW_INVALIDATE);
    ++FLastSlideSteps;
    Sum += std::abs(Delta);
    HDC DC = GetDC(Handle());
    // Hiding uncovers the bottom Sum pixels, painted in the grid colour. Showing uncovers the top
    // Sum pixels, painted in the shadow colour.
    TRect Uncovered = Hiding ? TRect{R.Left, R.Bottom - Sum, R.Right, R.Bottom} : TRect{R.Left, 0, R.Right, Sum};
    FillRect(DC, &Uncovered, Strip);
    ReleaseDC(Handle(), DC);
    // The DWORD subtraction stays correct across a wrap of the tick counter.
    if (GetTickCount() - Start > SlideLimit) break;
  }
}

// ---- presses and drags ----

void TCustomzvDBGrid::GroupPanelMouseDown(TMouseButton Button, TShiftState& Shift, int X, int Y) {
  // A press only arms a drag; MouseMove starts it. Only a left press on a box whose header may be
  // dragged counts. Removing ssDouble through the reference hides the double click from the
  // caller.
  TzvDBTreeListColumn* Pressed = nullptr;
  if (FShowGroupPanel && !FGroupColumns.empty() && GetHitTestAt(X, Y) == thtTopPanel) {
    Pressed = GroupBoxAt({X, Y});
    if (Pressed && !CanHeaderDragging(Pressed->GetIndex())) Pressed = nullptr;
  }
  if (Button == mbLeft && Pressed) {
    FPressedGroupColumn = Pressed;
    FPressPoint = {X, Y};
    FPanelDragPending = true;
    Shift.Exclude(ssDouble);
  }
}

void TCustomzvDBGrid::MouseMove(TShiftState Shift, int X, int Y) {
  // Clearing the pending flag first makes the drag start only once per press.
  if (FPanelDragPending && FPressedGroupColumn &&
      (std::abs(X - FPressPoint.X) > DragThreshold || std::abs(Y - FPressPoint.Y) > DragThreshold)) {
    FPanelDragPending = false;
    StartHeaderDragging(FPressedGroupColumn->GetIndex());
  }
  TCustomzvDBTreeListControl::MouseMove(Shift, X, Y);
}

void TCustomzvDBGrid::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Releasing without a drag counts as a click on the box, which toggles the column's sort when
  // auto-sort is on.
  if (FPressedGroupColumn && State() != tlsHeaderDragging && Button == mbLeft) {
    TzvDBTreeListColumn* Column = FPressedGroupColumn;
    FPanelDragPending = false;
    FPressedGroupColumn = nullptr;
    SetState(tlsNone);
    if (IsAutoSort()) ToggleColumnSort(Column);
  }
  if (State() == tlsHeaderDragging) EndHeaderDragging(true);
  // Press state is cleared on every release before the base class sees it.
  FPanelDragPending = false;
  FPressedGroupColumn = nullptr;
  TCustomzvDBTreeListControl::MouseUp(Button, Shift, X, Y);
}

bool TCustomzvDBGrid::IsCustomizing() {
  // A press on a group box also counts as customizing, even before any drag starts.
  return TCustomzvDBTreeListControl::IsCustomizing() || FPressedGroupColumn != nullptr;
}

void TCustomzvDBGrid::GetDragCursor(TPoint ClientPoint, TCursor& Cursor) {
  // The base cursor stands unless the point is over the panel and outside the customize box. Over
  // the panel, the plain cursor shows, or the delete cursor for an ungrouped header that cannot be
  // grouped when the drag did not start from the panel.
  TCustomzvDBTreeListControl::GetDragCursor(ClientPoint, Cursor);
  if (!FShowGroupPanel || GetHitTestAt(ClientPoint.X, ClientPoint.Y) != thtTopPanel ||
      PointInCustomizeBox(ClientToScreen(ClientPoint)))
    return;
  Cursor = this->Cursor();
  int Dragged = DraggedColumn();
  auto* Column = Dragged >= 0 && Dragged < ColumnCount() ? dynamic_cast<TzvDBTreeListColumn*>(Columns(Dragged)) : nullptr;
  if (Column && Column->GroupIndex() == -1 && !FPressedGroupColumn && !CanAddGroupColumn(Column))
    Cursor = crzvTLDelete;
}

void TCustomzvDBGrid::CalcDropTarget(TPoint& ScreenPoint, TzvHeaderPosInfo* PosInfo, bool IsBand, int PanelIndex,
                                     int ItemIndex) {
  TPoint Client = ScreenToClient(ScreenPoint);
  // Band drags and points outside the panel use the base calculation.
  if (IsBand || !FShowGroupPanel || GetHitTestAt(Client.X, Client.Y) != thtTopPanel) {
    TCustomzvDBTreeListControl::CalcDropTarget(ScreenPoint, PosInfo, IsBand, PanelIndex, ItemIndex);
    return;
  }
  // Over the panel all header positions are -1. A column that may not be grouped gets the point
  // (-100, -100). Any other column gets a point 5 pixels left of and 9 above the box at the drop
  // index.
  if (PosInfo) *PosInfo = {-1, -1, -1, -1};
  auto* Column =
      ItemIndex >= 0 && ItemIndex < ColumnCount() ? dynamic_cast<TzvDBTreeListColumn*>(Columns(ItemIndex)) : nullptr;
  if (Column && Column->GroupIndex() == -1 && !CanAddGroupColumn(Column)) {
    ScreenPoint = {-100, -100};
    return;
  }
  TRect Box = GroupBoxRect(DropIndexAt(Client));
  ScreenPoint = ClientToScreen(TPoint{Box.Left - 5, Box.Top - 9});
}

void TCustomzvDBGrid::EndHeaderDragging(bool Accept) {
  // The press state is cleared on every exit, including exceptions.
  TScopeExit ClearPressed([this] {
    FPressedGroupColumn = nullptr;
    FPanelDragPending = false;
  });
  // There are three outcomes: a cancelled drag, a drop on the panel, or a drag out of the panel,
  // which ungroups the column.
  if (!Accept) {
    TCustomzvDBTreeListControl::EndHeaderDragging(false);
    return;
  }
  TPoint Screen{};
  GetCursorPos(&Screen);
  TPoint Client = ScreenToClient(Screen);
  int Dragged = DraggedColumn();
  auto* Column = Dragged >= 0 && Dragged < ColumnCount() ? dynamic_cast<TzvDBTreeListColumn*>(Columns(Dragged)) : nullptr;
  if (FShowGroupPanel && GetHitTestAt(Client.X, Client.Y) == thtTopPanel && !PointInCustomizeBox(Screen)) {
    if (!Column) {
      TCustomzvDBTreeListControl::EndHeaderDragging(true);
      return;
    }
    // The header stays where it was: the drop groups, it does not move.
    TCustomzvDBTreeListControl::EndHeaderDragging(false);
    int NewIndex = DropIndexAt(Client);
    // A column that is already grouped moves within the list, so its index is capped at the last
    // place. Example: with 3 groups, a drop past the end gives 2, not 3.
    if (Column->GroupIndex() != -1) NewIndex = std::min(NewIndex, GroupColumnCount() - 1);
    bool Allow = true;
    // DoEndDragGroupColumn can veto the change through Allow.
    DoEndDragGroupColumn(Column, NewIndex, Allow);
    if (Allow) Column->SetGroupIndex(NewIndex);
    // A hidden column that ended up ungrouped, whether vetoed or refused, is handed to ShowHeader.
    if (!Column->Visible() && Column->GroupIndex() == -1) ShowHeader(-1, -1, -1, Column->GetIndex());
    return;
  }
  if (FPressedGroupColumn && Column == FPressedGroupColumn) {
    // Both values are read before the base call changes the header state.
    bool WasHidden = !Column->Visible();
    bool OnCustomizeBox = PointInCustomizeBox(Screen);
    TCustomzvDBTreeListControl::EndHeaderDragging(true);
    if (Column->GroupIndex() != -1) RemoveGroupColumn(Column->GroupIndex());
    ClearUngroupedSortingInGridModes();
    int Shown = 0;
    for (int I = 0; I < ColumnCount(); ++I)
      if (Columns(I)->Visible()) ++Shown;
    // Ungrouping makes the column visible again. A column that was hidden and dropped on the
    // customize box is hidden again, unless it is the only visible column or customizing is
    // disabled for it.
    if (WasHidden && OnCustomizeBox && !Column->DisableCustomizing() && Shown > 1) Column->SetVisible(false);
    if (!Column->Visible() && OnHideHeader) OnHideHeader(this, Column);
    return;
  }
  TCustomzvDBTreeListControl::EndHeaderDragging(true);
}
