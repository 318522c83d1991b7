// The tree list engine: focus, top row, row heights, options and the layout pass.

#include <algorithm>

#include "platform/win/Paint.h"
#include "platform/base/Guards.h"
#include "treelist/zvTL.h"

// Returns 0 in row-select mode or when the stored index is outside the visible columns, for
// example after columns were hidden, so callers get a usable visible index without checking
// FFocusedColumn themselves.
int TCustomzvTreeList::FocusedColumn() {
  if (IsRowSelect() || FFocusedColumn < 0 || FFocusedColumn >= GetVisibleColumnCount()) return 0;
  return FFocusedColumn;
}

// Only in-range changes are passed on to SetFocusedNode, which repaints, scrolls and fires the
// change events; an out-of-range Value is dropped without notice.
void TCustomzvTreeList::SetFocusedColumn(int Value) {
  if (Value != FFocusedColumn && Value >= 0 && Value < GetVisibleColumnCount())
    SetFocusedNode(FFocusedNode, Value, true);
}

int TCustomzvTreeList::GetFocusedAbsoluteIndex() {
  // The absolute index is computed lazily and kept until SetFocusedNode resets the cache to -1 on
  // the next focus change.
  if (FFocusedAbsIndexCache < 0) FFocusedAbsIndexCache = GetAbsoluteColumnIndex(FocusedColumn());
  return FFocusedAbsIndexCache;
}

void TCustomzvTreeList::SetFocusedNode(TzvTreeListNode* Node, int ColumnIndex, bool MakeVisible) {
  if (!Node) return;
  EndEditing();
  FFocusedAbsIndexCache = -1;
  TzvTreeListNode* OldNode = FFocusedNode;
  int OldColumn = FocusedColumn();
  // While updates are locked the new focus is only recorded, with no repaint or scrolling; the
  // change events below still fire, because they compare against OldNode and OldColumn taken
  // before the lock check.
  if (FLockCount > 0) {
    FFocusedNode = Node;
    FFocusedColumn = ColumnIndex;
  } else if (Node != OldNode || (!IsRowSelect() && ColumnIndex != OldColumn)) {
    // A node change, or any change in row-select mode, repaints both whole rows; a column change
    // on the same node takes the else branch and repaints only the old and new cells.
    if (Node != OldNode || IsRowSelect()) {
      if (!IsRowSelect()) {
        FFocusedColumn = ColumnIndex;
        MakeColumnVisible(GetAbsoluteColumnIndex(ColumnIndex));
      }
      InvalidateNode(OldNode, false);
      FFocusedNode = Node;
      InvalidateNode(Node, false);
      SetNewItemRowActive(false);
    } else {
      MakeColumnVisible(GetAbsoluteColumnIndex(ColumnIndex));
      TRect Cell;
      GetCellRect(Node, OldColumn, Cell);
      // A cell whose rect comes back with a negative Top is skipped, so nothing is invalidated for
      // it.
      if (Cell.Top >= 0 && FLockCount == 0) InvalidateArea(Cell);
      FFocusedColumn = ColumnIndex;
      GetCellRect(Node, FocusedColumn(), Cell);
      if (Cell.Top >= 0 && FLockCount == 0) InvalidateArea(Cell);
      InvalidateNewItemRow();
    }
  }
  if (MakeVisible && FFocusedNode) FFocusedNode->MakeVisible();
  int NewColumn = FocusedColumn();
  // A column change always ends a running search; a node change ends it only when FSearchDepth is
  // zero, so focus moves made while a search step is in progress keep that search going.
  if ((FFocusedNode != OldNode && FSearchDepth == 0) || NewColumn != OldColumn) EndSearch();
  if (FFocusedNode != OldNode) DoChangeNode(OldNode, FFocusedNode);
  if (NewColumn != OldColumn) DoChangeColumn(FFocusedNode, NewColumn);
}

void TCustomzvTreeList::SetFocusedVisibleIndex(int Index) {
  if (FNodes.empty()) return;
  int Current = GetVisibleIndex(FFocusedNode);
  if (Index == Current) return;
  // Out-of-range indexes are clamped rather than rejected: with 10 visible rows, 15 becomes 9, and
  // if row 9 is already focused the second check returns with nothing done.
  Index = std::clamp(Index, 0, GetVisibleNodeCount() - 1);
  if (Index == Current) return;
  SetFocusedNode(GetVisibleNode(Index), FocusedColumn(), true);
}

void TCustomzvTreeList::MakeNodeVisible(TzvTreeListNode* Node) {
  if (!Node) return;
  bool Expanded = false;
  if (!IsNodeVisible(Node)) {
    // Collapsed ancestors are expanded inside one update bracket, so the expansions are applied
    // together when it closes.
    TUpdateScope Bracket(this);
    for (auto* P = Node->Parent(); P; P = P->Parent())
      if (!P->Expanded()) {
        P->SetExpanded(true);
        Expanded = true;
      }
  }
  int T = TopVisibleIndex();
  int R = GetVisibleIndex(Node);
  if (R < 0) return;
  // No scroll is needed when the row already lies in the page T..T+FPageRowCount-1 and nothing was
  // expanded; with T=20 and 10 rows per page, row 25 returns here, row 12 becomes the new top and
  // row 35 gets a top index for which it is the last row.
  if (T <= R && R <= T + FPageRowCount - 1 && !Expanded) return;
  if (R < T)
    SetTopVisibleIndex(R);
  else if (R > T + FPageRowCount - 1)
    SetTopVisibleIndex(GetTopIndexForLastRow(R));
}

void TCustomzvTreeList::InvalidateNode(TzvTreeListNode* Node, bool ToBottom) {
  // Nothing is done for a null, deleting or hidden node, or while the control is locked or being
  // destroyed.
  if (!Node || Node->Deleting() || FLockCount > 0 || Destroying() || !IsNodeVisible(Node)) return;
  if (ToBottom) {
    // With ToBottom the rows from the node down change, so the scroll ranges and positions are
    // refreshed before the area to repaint is measured.
    UpdateScrollBars();
    ClampScrollPositions();
  }
  if (!HandleAllocated()) return;
  TRect R;
  if (ToBottom)
    GetNodeRectToBottom(Node, R);
  else
    GetNodeRect(Node, R);
  if (R.Top >= 0) InvalidateArea(R);
}

void TCustomzvTreeList::UpdateNow() {
  if (HandleAllocated()) UpdateWindow(Handle());
}

// ---- layout ----

void TCustomzvTreeList::LayoutChanged() {
  // A call made while updates are locked does nothing; the count is raised for the duration of
  // CalcMetrics so nested LayoutChanged calls it triggers return at once, and the local guard
  // lowers it again on every exit path, exceptions included.
  if (FLockCount > 0) return;
  ++FLockCount;
  struct TRelease {
    int& Count;
    ~TRelease() { --Count; }
  } Release{FLockCount};
  CalcMetrics();
}

void TCustomzvTreeList::CalcMetrics() {
  if (LoadingOrDestroying()) return;
  {
    // Text is measured on a screen DC, which needs no window handle; the guard detaches the DC
    // from the canvas before freeing it and releases the DC on every exit from the block.
    auto* Canvas = New<TCanvas>();
    HDC DC = GetDC(nullptr);
    struct TReleaseCanvas {
      TCanvas* Canvas;
      HDC DC;
      ~TReleaseCanvas() {
        Canvas->SetHandle(nullptr);
        Canvas->Free();
        ReleaseDC(nullptr, DC);
      }
    } Release{Canvas, DC};
    Canvas->SetHandle(DC);
    bool Standard = FLookAndFeel == lfStandard;
    FBandRowCount = GetBandRowCount();
    FHeaderRowCount = GetHeaderPanelRowCount();
    FHeaderLineCount = GetHeaderMinRowCount();
    FFlatLook = !Standard;
    FTreeMode = !FGridStyle;
    Canvas->Font()->Assign(FBandFont);
    FBandTextHeight = Canvas->TextHeight("Wg");
    FBandPanelHeight = FShowBands ? GetBandPanelHeight(FBandRowCount) : 0;
    Canvas->Font()->Assign(FHeaderFont);
    // The header row height is the font height times the header line count plus 5, plus 1 in the
    // standard look: a 13-pixel font with 2 lines gives 13*2+5+1 = 32.
    FHeaderRowHeight = Canvas->TextHeight("Wg") * FHeaderLineCount + 5 + (Standard ? 1 : 0);
    FHeaderPanelHeight = FShowHeader ? FHeaderRowHeight * FHeaderRowCount : 0;
    FDropArrowBox = {0, 0, 11, FHeaderRowHeight + 18};
    FTopPanelHeight = GetTopPanelHeight();
    FIndicatorWidth = FShowIndicator ? GetGrIndicatorWidth() : 0;
    Canvas->Font()->Assign(Font());
    FTextHeight = Canvas->TextHeight("Wg");
    FFooterLineHeight = FTextHeight + 7;
    // G adds one pixel per row for the grid line, only when both the grid and the preview grid are
    // shown.
    int G = FShowGrid && FShowPreviewGrid ? 1 : 0;
    FFooterHeight = FShowFooter ? FFooterLineHeight * FHeaderRowCount + 3 + (Standard ? 1 : 0) : 0;
    FRowFooterHeight = FFooterLineHeight * FHeaderRowCount + 2 + G;
    FRowHeight = FTextHeight + 3;
    FZeroWidth = Canvas->TextWidth("0");
    FImageWidth = FImages ? FImages->Width() : 0;
    FImageHeight = FImages ? FImages->Height() : 0;
    FStateImageWidth = FStateImages ? FStateImages->Width() : 0;
    FStateImageHeight = FStateImages ? FStateImages->Height() : 0;
    FIndent = 16;
    FMinRowHeight = 16;
    // The text-based height is raised to at least 16, then to each image height that does not fit:
    // with FTextHeight 13, FRowHeight starts at 16; a 20-pixel image list with one header row and
    // G=0 raises it to 20.
    FRowHeight = std::max(FRowHeight, FMinRowHeight);
    if ((G + FRowHeight) * FHeaderRowCount < FImageHeight) FRowHeight = FImageHeight;
    if ((G + FRowHeight) * FHeaderRowCount < FStateImageHeight) FRowHeight = FStateImageHeight;
    int ColumnHeight = GetMaxColumnRowHeight(Canvas);
    if (ColumnHeight > G + FRowHeight) FRowHeight = ColumnHeight;
    // The grid line is added once after all candidates were compared against G + FRowHeight, so
    // the final height includes it exactly once.
    FRowHeight += G;
    if (IsInvertSelect()) FRowHeight += 2;
    // FDefaultRowHeight follows the computed height unless it was set explicitly; an explicit
    // value below the new minimum is raised to it, and once it equals the computed height the
    // explicit flag is cleared.
    if (!FDefaultRowHeightSet) FDefaultRowHeight = FRowHeight;
    if (FDefaultRowHeight < FRowHeight) FDefaultRowHeight = FRowHeight;
    if (FDefaultRowHeight == FRowHeight) FDefaultRowHeightSet = false;
    int Base = Standard ? 6 : 5;
    // The new-item row has a height only with a single header row, a visible band and
    // FShowNewItemRow set; otherwise it is 0 and takes no space.
    FNewItemRowHeight = FHeaderRowCount == 1 ? FDefaultRowHeight + Base : 0;
    if (!FShowNewItemRow || GetVisibleBandCount() == 0) FNewItemRowHeight = 0;
    Canvas->Font()->Assign(FPreviewFont);
    FPreviewLineHeight = Canvas->TextHeight("Wg");
  }
  ClearCaches();
  PrepareLayout();
  // The rows are listed once, before the scroll bars count them and find the top row's place, so
  // neither walks the tree; whatever the scroll bars' update adds or expands drops them again.
  BuildCaches();
  UpdateScrollBars();
  ClampScrollPositions();
  // UpdateScrollBars, ClampScrollPositions and FinishLayout can drop the caches, so they are
  // rebuilt after each before anything later relies on them.
  if (!FCachesValid) BuildCaches();
  FinishLayout();
  if (!FCachesValid) BuildCaches();
  DropUnneededScrollBars();
  Invalidate();
}

void TCustomzvTreeList::CreateParams(TCreateParams& Params) {
  TCustomzvContainer::CreateParams(Params);
  Params.Style |= WS_CLIPCHILDREN | WS_TABSTOP;
  Params.WindowClass.style |= CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  // In the standard look a single border becomes a sunken client edge when Ctl3D is on and a plain
  // border otherwise; in other looks only bsNone changes the style, removing the border.
  if (FLookAndFeel == lfStandard) {
    if (FBorderStyle == bsSingle) {
      if (Ctl3D()) {
        Params.Style &= ~WS_BORDER;
        Params.ExStyle |= WS_EX_CLIENTEDGE;
      } else {
        Params.Style |= WS_BORDER;
      }
    }
  } else if (FBorderStyle == bsNone) {
    Params.Style &= ~WS_BORDER;
  }
}

void TCustomzvTreeList::Loaded() {
  TCustomzvContainer::Loaded();
  // The layout pass is deferred while loading, since CalcMetrics returns early during loading, so
  // it runs here once all properties are in.
  LayoutChanged();
}
