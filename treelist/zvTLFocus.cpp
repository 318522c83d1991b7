// The tree list engine: focus, top row, row heights, options and the layout pass.

#include <algorithm>

#include "platform/win/Paint.h"
#include "treelist/zvTL.h"

namespace {
struct TUpdateBracket {
  TCustomzvTreeList* Owner;
  explicit TUpdateBracket(TCustomzvTreeList* AOwner) : Owner(AOwner) { Owner->BeginUpdate(); }
  ~TUpdateBracket() { Owner->EndUpdate(); }
  TUpdateBracket(const TUpdateBracket&) = delete;
  TUpdateBracket& operator=(const TUpdateBracket&) = delete;
};
}  // namespace

int TCustomzvTreeList::FocusedColumn() {
  if (IsRowSelect() || FFocusedColumn < 0 || FFocusedColumn >= GetVisibleColumnCount()) return 0;
  return FFocusedColumn;
}

void TCustomzvTreeList::SetFocusedColumn(int Value) { SetFocusedNode(FFocusedNode, Value, false); }

int TCustomzvTreeList::GetFocusedAbsoluteIndex() {
  if (FFocusedAbsIndexCache < 0) FFocusedAbsIndexCache = GetAbsoluteColumnIndex(FocusedColumn());
  return FFocusedAbsIndexCache;
}

void TCustomzvTreeList::SetFocusedNode(TzvTreeListNode* Node, int ColumnIndex, bool MakeVisible) {
  if (!Node) return;
  EndEditing();
  FFocusedAbsIndexCache = -1;
  TzvTreeListNode* OldNode = FFocusedNode;
  int OldColumn = FocusedColumn();
  if (FLockCount > 0) {
    FFocusedNode = Node;
    FFocusedColumn = ColumnIndex;
  } else if (Node != OldNode || (!IsRowSelect() && ColumnIndex != OldColumn)) {
    if (Node != OldNode || IsRowSelect()) {
      if (!IsRowSelect()) FFocusedColumn = ColumnIndex;
      if (OldNode) InvalidateNode(OldNode, false);
      FFocusedNode = Node;
      InvalidateNode(Node, false);
      FNewItemRowActive = false;
    } else {
      // The cell rectangles come with the layout record; until then the row stands for its cells.
      InvalidateNode(Node, false);
      FFocusedColumn = ColumnIndex;
    }
  }
  if (MakeVisible && FFocusedNode) FFocusedNode->MakeVisible();
  int NewColumn = FocusedColumn();
  if (FFocusedNode != OldNode && FSearchDepth == 0) FSearching = false;
  if (NewColumn != OldColumn) FSearching = false;
  if (FFocusedNode != OldNode) DoChangeNode(OldNode, FFocusedNode);
  if (NewColumn != OldColumn) DoChangeColumn(FFocusedNode, NewColumn);
}

void TCustomzvTreeList::SetFocusedVisibleIndex(int Index) {
  if (FNodes.empty()) return;
  int Current = GetVisibleIndex(FFocusedNode);
  if (Index == Current) return;
  Index = std::clamp(Index, 0, GetVisibleNodeCount() - 1);
  if (Index == Current) return;
  SetFocusedNode(GetVisibleNode(Index), FocusedColumn(), true);
}

void TCustomzvTreeList::MakeNodeVisible(TzvTreeListNode* Node) {
  if (!Node) return;
  bool Expanded = false;
  if (!IsNodeVisible(Node)) {
    TUpdateBracket Bracket(this);
    for (auto* P = Node->Parent(); P; P = P->Parent())
      if (!P->Expanded()) {
        P->SetExpanded(true);
        Expanded = true;
      }
  }
  int T = TopVisibleIndex();
  int R = GetVisibleIndex(Node);
  if (R < 0) return;
  if (T <= R && R <= T + FPageRowCount - 1 && !Expanded) return;
  if (R < T)
    SetTopVisibleIndex(R);
  else if (R > T + FPageRowCount - 1)
    SetTopVisibleIndex(GetTopIndexForLastRow(R));
}

void TCustomzvTreeList::GetRowsRect(TRect& Rect) {
  Rect = ClientRect();
  Rect.Top += FTopPanelHeight + FBandPanelHeight + FHeaderPanelHeight;
  Rect.Bottom -= FFooterHeight + FNewItemRowHeight;
  Rect.Left += FIndicatorWidth;
  if (Rect.Bottom < Rect.Top) Rect.Bottom = Rect.Top;
}

int TCustomzvTreeList::CalcRowHeight(TzvTreeListNode* Node) {
  int Cached = Node ? Node->CachedRowHeight(FSizeGeneration) : 0;
  if (Cached > 0) return Cached;
  int Height = std::max(FDefaultRowHeight, 1);
  if (Node) Node->SetCachedRowHeight(Height, FSizeGeneration);
  return Height;
}

int TCustomzvTreeList::GetTopIndexForLastRow(int Row) {
  TRect Rows;
  GetRowsRect(Rows);
  int Space = Rows.Height();
  int Top = Row;
  for (int I = Row; I >= 0; --I) {
    Space -= CalcRowHeight(GetVisibleNode(I));
    if (Space < 0) break;
    Top = I;
  }
  return Top;
}

void TCustomzvTreeList::SetTopVisibleIndex(int Index) {
  int Count = GetVisibleNodeCount();
  if (Count == 0) return;
  Index = std::clamp(Index, 0, GetTopIndexForLastRow(Count - 1));
  TzvTreeListNode* Node = GetVisibleNode(Index);
  if (Node == FTopVisibleNode) return;
  SetTopVisibleNode(Node);
  UpdateScrollBars();
  Invalidate();
}

int TCustomzvTreeList::CalcVisibleRowCount() {
  TRect Rows;
  GetRowsRect(Rows);
  int Space = Rows.Height();
  int Used = 0;
  int Partial = 0, Full = 0;
  for (TzvTreeListNode* N = FTopVisibleNode; N && Used < Space; N = GetNextVisibleNode(N)) {
    Used += CalcRowHeight(N);
    ++Partial;
    if (Used <= Space) ++Full;
  }
  FVisibleRowCount = std::max(Partial, 1);
  FPageRowCount = std::max(Full, 1);
  return std::min(Used, Space);
}

void TCustomzvTreeList::GetNodeRect(TzvTreeListNode* Node, TRect& Rect) {
  Rect = {-1, -1, -1, -1};
  TRect Rows;
  GetRowsRect(Rows);
  int Top = Rows.Top;
  for (TzvTreeListNode* N = FTopVisibleNode; N && Top < Rows.Bottom; N = GetNextVisibleNode(N)) {
    int H = CalcRowHeight(N);
    if (N == Node) {
      Rect = {Rows.Left - FIndicatorWidth, Top, Rows.Right, Top + H};
      return;
    }
    Top += H;
  }
}

void TCustomzvTreeList::GetRowsScrollRect(TRect& Rect) {
  GetRowsRect(Rect);
  if (FIndicatorWidth > 0) Rect.Left -= FIndicatorWidth;
}

void TCustomzvTreeList::InvalidateNode(TzvTreeListNode* Node, bool ToBottom) {
  if (!Node || Node->Deleting() || FLockCount > 0 || Destroying() || !IsNodeVisible(Node)) return;
  if (ToBottom) {
    UpdateScrollBars();
    ClampScrollPositions();
  }
  if (!HandleAllocated()) return;
  TRect R;
  GetNodeRect(Node, R);
  if (R.Top < 0) return;
  if (ToBottom) {
    TRect Rows;
    GetRowsRect(Rows);
    R.Bottom = Rows.Bottom;
  }
  InvalidateRect(Handle(), &R, FALSE);
}

void TCustomzvTreeList::UpdateNow() {
  if (HandleAllocated()) UpdateWindow(Handle());
}

// ---- options ----

void TCustomzvTreeList::SetTLOptions(TzvTreeListOptions Value) {
  if (Value & tloRowSelect) FTLOptionsEx &= ~tlxInvertSelect;
  if (Value == FTLOptions) return;
  TUpdateBracket Bracket(this);
  FTLOptions = Value;
}

void TCustomzvTreeList::SetTLOptionsEx(TzvTreeListOptionsEx Value) {
  if (Value & tlxInvertSelect) FTLOptions &= TzvTreeListOptions(~tloRowSelect);
  if (Value == FTLOptionsEx) return;
  TUpdateBracket Bracket(this);
  FTLOptionsEx = Value;
}

void TCustomzvTreeList::SetDefaultRowHeight(int Value) {
  FDefaultRowHeightSet = true;
  if (Value == FDefaultRowHeight) return;
  FDefaultRowHeight = Value;
  LayoutChanged();
}

// ---- layout ----

void TCustomzvTreeList::LayoutChanged() {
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
    FTreeMode = !GridStyle;
    Canvas->Font()->Assign(FBandFont);
    FBandTextHeight = Canvas->TextHeight("Wg");
    FBandPanelHeight = ShowBands ? FBandTextHeight * FBandRowCount + 5 + (Standard ? 1 : 0) : 0;
    Canvas->Font()->Assign(FHeaderFont);
    FHeaderRowHeight = Canvas->TextHeight("Wg") * FHeaderLineCount + 5 + (Standard ? 1 : 0);
    FHeaderPanelHeight = ShowHeader ? FHeaderRowHeight * FHeaderRowCount : 0;
    FDropArrowBox = {0, 0, 11, FHeaderRowHeight + 18};
    FTopPanelHeight = GetTopPanelHeight();
    FIndicatorWidth = ShowIndicator ? GetGrIndicatorWidth() : 0;
    Canvas->Font()->Assign(Font());
    FTextHeight = Canvas->TextHeight("Wg");
    FFooterLineHeight = FTextHeight + 7;
    int G = ShowGrid && ShowPreviewGrid ? 1 : 0;
    FFooterHeight = ShowFooter ? FFooterLineHeight * FHeaderRowCount + 3 + (Standard ? 1 : 0) : 0;
    FRowFooterHeight = FFooterLineHeight * FHeaderRowCount + 2 + G;
    FRowHeight = FTextHeight + 3;
    FZeroWidth = Canvas->TextWidth("0");
    FImageWidth = FImages ? FImages->Width() : 0;
    FImageHeight = FImages ? FImages->Height() : 0;
    FStateImageWidth = FStateImages ? FStateImages->Width() : 0;
    FStateImageHeight = FStateImages ? FStateImages->Height() : 0;
    FIndent = 16;
    FMinRowHeight = 16;
    FRowHeight = std::max(FRowHeight, FMinRowHeight);
    if ((G + FRowHeight) * FHeaderRowCount < FImageHeight) FRowHeight = FImageHeight;
    if ((G + FRowHeight) * FHeaderRowCount < FStateImageHeight) FRowHeight = FStateImageHeight;
    int ColumnHeight = GetMaxColumnRowHeight(Canvas);
    if (ColumnHeight > G + FRowHeight) FRowHeight = ColumnHeight;
    FRowHeight += G;
    if (IsInvertSelect()) FRowHeight += 2;
    if (!FDefaultRowHeightSet) FDefaultRowHeight = FRowHeight;
    if (FDefaultRowHeight < FRowHeight) FDefaultRowHeight = FRowHeight;
    if (FDefaultRowHeight == FRowHeight) FDefaultRowHeightSet = false;
    int Base = Standard ? 6 : 5;
    FNewItemRowHeight = FHeaderRowCount == 1 ? FDefaultRowHeight + Base : 0;
    if (!FShowNewItemRow || GetVisibleBandCount() == 0) FNewItemRowHeight = 0;
    Canvas->Font()->Assign(FPreviewFont);
    FPreviewLineHeight = Canvas->TextHeight("Wg");
  }
  ClearCaches();
  PrepareLayout();
  UpdateScrollBars();
  ClampScrollPositions();
  BuildCaches();
  FinishLayout();
  if (!FCachesValid) BuildCaches();
  DropUnneededScrollBars();
  Invalidate();
}

void TCustomzvTreeList::CreateParams(TCreateParams& Params) {
  TCustomzvContainer::CreateParams(Params);
  Params.Style |= WS_CLIPCHILDREN | WS_TABSTOP;
  Params.WindowClass.style |= CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  if (FLookAndFeel == lfStandard) {
    if (BorderStyle == bsSingle) {
      if (Ctl3D()) {
        Params.Style &= ~WS_BORDER;
        Params.ExStyle |= WS_EX_CLIENTEDGE;
      } else {
        Params.Style |= WS_BORDER;
      }
    }
  } else if (BorderStyle == bsNone) {
    Params.Style &= ~WS_BORDER;
  }
}

void TCustomzvTreeList::Loaded() {
  TCustomzvContainer::Loaded();
  LayoutChanged();
}
