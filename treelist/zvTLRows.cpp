// The tree list engine: row heights, word-wrapped line counts, column orders, the area rectangles and the
// vertical and horizontal scroll positions.

#include <algorithm>
#include <cstdlib>

#include "platform/base/Guards.h"
#include "platform/gdi/Text.h"
#include "platform/win/Paint.h"
#include "treelist/zvTL.h"

namespace {
// Lifts the XOR feedback for the duration of a scroll.
struct TFeedbackScope {
  // Points at the tree whose feedback this scope lifts; the scope does not own it.
  TCustomzvTreeList* Tree;
  // Locks in the constructor and unlocks in the destructor, so the feedback comes back on every
  // way out of the scope.
  explicit TFeedbackScope(TCustomzvTreeList* T) : Tree(T) { Tree->LockFeedback(); }
  ~TFeedbackScope() { Tree->UnlockFeedback(); }
};
}  // namespace

// ---- row heights ----

bool TCustomzvTreeList::IsAutoRowHeightActive() {
  // Auto row height is used only with no preview, a single header row and the row auto-height
  // option on; CalcRowHeight and the node-height paths test this together.
  return !IsShowPreview() && GetHeaderPanelRowCount() == 1 && IsRowAutoHeight();
}

// Builds a row's pixel height from the grid line, the header rows, the preview lines and the row
// footers. For example, with a 1-pixel grid, one header row, LineHeight 17 and no preview or
// footer, a plain row is 1 + 17 = 18. With NoCache set, the cache is neither read nor written.
int TCustomzvTreeList::CalcRowHeight(TzvTreeListNode* Node, int LineHeight, bool NoCache) {
  if (Node && !NoCache && CanCacheRowHeights()) {
    // A zero from the cache is taken as no stored height for the current size generation, so the
    // height is computed again.
    int Cached = Node->CachedRowHeight(FSizeGeneration);
    if (Cached != 0) return Cached;
  }
  int G = FShowGrid ? GetRowSeparatorLineWidth() : 0;
  int P = IsShowPreview() ? GetPreviewLineCount(Node) : 0;
  bool PG = FShowGrid && FShowPreviewGrid;
  if (Node && IsAutoRowHeightActive()) {
    int L = LineHeight;
    // L can come back raised by a per-cell height from DoCalcRowLineHeight. If it is unchanged,
    // each extra wrapped line adds FTextHeight: 3 lines at 13 pixels turn 17 into 17 + 2 * 13 =
    // 43. If it was raised, the raised value replaces the line sum.
    int N = GetRowLineCount(Node, L);
    if (N > 1 && L == LineHeight) LineHeight += (N - 1) * FTextHeight;
    if (L > LineHeight) LineHeight = L;
  }
  bool Group = Node && IsGroupNode(Node);
  // A group row is one line plus the grid line. Any other row has one LineHeight per header row,
  // plus its preview lines and one extra pixel when a preview is drawn with the preview grid.
  int H = Group ? LineHeight + G
                : G + GetHeaderPanelRowCount() * LineHeight + P * FPreviewLineHeight + (P > 0 && PG ? 1 : 0);
  // Without a grid but with a grid style, a parent row gets one more pixel.
  if (!FShowGrid && Node && Node->HasChildren() && FGridStyle) H += 1;
  if (P > 0 && !Group) H += 2;
  // This pixel is taken off whenever both grid flags are on, whether or not the row shows a
  // preview.
  if (PG) H -= 1;
  H += GetRowFooterCount(Node) * FRowFooterHeight;
  // The height is stored even when CanCacheRowHeights is false; only the cache lookup above
  // depends on it.
  if (Node && !NoCache) Node->SetCachedRowHeight(H, FSizeGeneration);
  return H;
}

// Only leaf rows carry footers. The loop climbs while the node is its parent's last child and
// counts each parent level that has a footer. A leaf that is last under a parent that is itself
// last under a root node checks two levels and so can get two footers.
int TCustomzvTreeList::GetRowFooterCount(TzvTreeListNode* Node) {
  if (!Node || !IsShowRowFooter() || Node->HasChildren()) return 0;
  int Result = 0;
  for (TzvTreeListNode* N = Node; N->Parent() && N->IsLast(); N = N->Parent())
    if (HasRowFooter(N->Parent()->Level())) ++Result;
  return Result;
}

void TCustomzvTreeList::GetNodeIndent(TzvTreeListNode* Node, int& IndentWidth, int& ContentIndent) {
  int Level = Node->Level();
  // A parent node, or any node in tree mode, reserves one more indent step for its expand button.
  // Level 2 with children gives 3 steps; at FIndent 16 that is 48, or 32 when the root level is
  // not indented.
  int Levels = Node->HasChildren() || FTreeMode ? Level + 1 : Level;
  IndentWidth = FIndent * Levels - (IsRootLevelIndented() ? 0 : FIndent);
  // The content starts after the indent, the state image (only when the node has a state index)
  // and the node image.
  ContentIndent = IndentWidth + (GetNodeStateIndex(Node) != -1 ? FStateImageWidth : 0) + FImageWidth;
}

// Measures word-wrapped text and returns its line count. Height gets the wrapped pixel height plus
// 3. MaxLineCount -1 means no limit, and 0 returns 0 at once. On empty text or zero MaxLineCount,
// Height is left as passed.
int TCustomzvTreeList::CalcTextLineCount(const std::string& Text, int Width, int LineHeight, int MaxLineCount,
                                         TFont* Font, bool GridFlag, bool InflateFlag, int& Height) {
  if (Text.empty() || MaxLineCount == 0) return 0;
  // The unit's context, unless the screen it belonged to has gone.
  HDC DC = TreeListMeasuringDC();
  // GetObjectType returns 0 for a handle that no longer names a GDI object, and then a screen DC
  // is fetched and released afterwards.
  bool OwnDC = !DC || GetObjectType(reinterpret_cast<HGDIOBJ>(DC)) == 0;
  if (OwnDC) DC = GetDC(nullptr);
  HGDIOBJ OldFont = SelectObject(DC, Font->Handle());
  int Inset = InflateFlag ? 2 : 1;
  // The width loses 4 pixels of padding and one more for the grid line, and is never below zero.
  // The inset moves the top down by 1, or by 2 when InflateFlag is set.
  TRect R{0, 0, std::max(Width - (GridFlag ? 1 : 0) - 4, 0), 0};
  R.Top += Inset;
  R.Bottom = R.Top;
  std::string Measured = Text;
  // DT_CALCRECT only grows R to fit the wrapped text; nothing is drawn.
  DrawText(DC, Measured, &R, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  Height = R.Bottom - R.Top;
  if (LineHeight == 0) {
    TSize Size{};
    // With no line height given, the height of a sample with an ascender and a descender in the
    // selected font stands in for one line.
    GetTextExtentPoint32(DC, "Wg", 2, &Size);
    LineHeight = Size.cy;
  }
  SelectObject(DC, OldFont);
  if (OwnDC) ReleaseDC(nullptr, DC);
  // Example: Height 39 at LineHeight 13 gives 3 lines; with MaxLineCount 2 this drops to 2 lines,
  // Height becomes 26, and then 29 after the 3 pixels below.
  int Lines = LineHeight > 0 ? Height / LineHeight : 0;
  if (MaxLineCount != -1 && Lines > MaxLineCount) {
    Lines = MaxLineCount;
    Height = MaxLineCount * LineHeight;
  }
  Height += 3;
  return Lines;
}

// Returns the largest line count over all visible columns, or 1 for a group row, or -1 when no
// column is visible. LineHeight comes back as the largest height that a DoCalcRowLineHeight
// handler returned, or unchanged if no handler did.
int TCustomzvTreeList::GetRowLineCount(TzvTreeListNode* Node, int& LineHeight) {
  if (IsGroupNode(Node)) return 1;
  int Result = -1;
  int Largest = LineHeight;
  bool Grid = FShowGrid && FShowPreviewGrid;
  for (int V = 0, N = GetVisibleColumnCount(); V < N; ++V) {
    int Column = GetAbsoluteColumnIndex(V);
    std::string Text = GetCellText(Node, Column);
    int Width = GetColumnDisplayWidth(Column);
    // Only the first column of the first visible band loses the node indent, because the tree part
    // is drawn in that cell.
    if (GetColumnColIndex(Column) == 0 && GetVisibleBandIndex(GetColumnBandIndex(Column)) == 0) {
      int IndentWidth = 0, ContentIndent = 0;
      GetNodeIndent(Node, IndentWidth, ContentIndent);
      Width -= ContentIndent;
    }
    int LineCount = -1;
    int Given = LineHeight;
    // A true return means the handler supplied LineCount and the height itself. Otherwise the text
    // is measured with the control font, which yields a line count only.
    if (DoCalcRowLineHeight(Node, Column, Text, Width, FTextHeight, FMaxRowLineCount, IsInvertSelect(), Grid,
                            LineCount, Given)) {
      Largest = std::max(Largest, Given);
    } else {
      int Height = 0;
      LineCount = CalcTextLineCount(Text, Width, FTextHeight, FMaxRowLineCount, Font(), Grid, IsInvertSelect(),
                                    Height);
    }
    Result = std::max(Result, LineCount);
  }
  LineHeight = Largest;
  return Result;
}

int TCustomzvTreeList::GetPreviewAreaWidth(TzvTreeListNode* Node) {
  int IndentWidth = 0, ContentIndent = 0;
  // A null node gets no indent, so its preview spans the full band width less the grid pixel.
  if (Node) GetNodeIndent(Node, IndentWidth, ContentIndent);
  return GetBandsTotalWidth() - (FShowGrid ? 1 : 0) - ContentIndent;
}

int TCustomzvTreeList::GetPreviewLineCount(TzvTreeListNode* Node) {
  int Result = FPreviewLines;
  // Without auto calculation every row gets FPreviewLines. With it, the measured count is capped
  // at FPreviewLines and empty preview text gives 0. Negative results are raised to 0.
  if (Node && IsAutoCalcPreviewLines()) {
    std::string Text = GetPreviewText(Node);
    int Height = 0;
    Result = Text.empty() ? 0
                          : CalcTextLineCount(Text, GetPreviewAreaWidth(Node) - FIndentDesc, FPreviewLineHeight,
                                              FPreviewLines, FPreviewFont, false, false, Height);
  }
  return std::max(Result, 0);
}

int TCustomzvTreeList::GetBandPanelHeight(int RowCount) {
  // Each band row is FBandTextHeight tall, with 5 pixels of frame and one more in the standard
  // look.
  return RowCount * FBandTextHeight + 5 + (FLookAndFeel == lfStandard ? 1 : 0);
}

// ---- column orders ----

int TCustomzvTreeList::GetAbsoluteColumnIndex(int VisibleIndex) {
  // Visible order runs row by row, and within a row band by band. For example, with bands of 2 and
  // 3 columns in row 0, visible index 3 is position 1 of band 1. An index past the last column
  // gives -1.
  if (VisibleIndex < 0) return -1;
  int Bands = GetVisibleBandCount();
  for (int Row = 0, Rows = GetHeaderPanelRowCount(); Row < Rows; ++Row)
    for (int Band = 0; Band < Bands; ++Band) {
      int Count = GetHeaderRowColumnCount(Band, Row);
      if (VisibleIndex < Count) return GetHeaderRowColumn(Band, Row, VisibleIndex);
      VisibleIndex -= Count;
    }
  return -1;
}

// The inverse of GetAbsoluteColumnIndex. Counting stops at the visible column count, and a column
// that is not found also gives 0, the same as the first place.
int TCustomzvTreeList::GetVisibleColumnIndex(int AbsoluteIndex) {
  int Place = 0;
  int Places = GetVisibleColumnCount();
  int Bands = GetVisibleBandCount();
  for (int Row = 0, Rows = GetHeaderPanelRowCount(); Row < Rows; ++Row)
    for (int Band = 0; Band < Bands; ++Band)
      for (int P = 0, Count = GetHeaderRowColumnCount(Band, Row); P < Count && Place < Places; ++P, ++Place)
        if (GetHeaderRowColumn(Band, Row, P) == AbsoluteIndex) return Place;
  return 0;
}

int TCustomzvTreeList::GetVisibleColumnCount() {
  int Result = 0;
  for (int C = 0, N = GetTotalColumnCount(); C < N; ++C)
    if (IsColumnShown(C)) ++Result;
  return Result;
}

// ---- areas ----

void TCustomzvTreeList::CalcDrawInfoAreas(TzvTreeListDrawInfo& DrawInfo) {
  DrawInfo = TzvTreeListDrawInfo();
  TRect C = ClientRect();
  DrawInfo.ClientRect = C;
  int P = FTopPanelHeight, N = FBandPanelHeight, H = FHeaderPanelHeight, W = FNewItemRowHeight;
  int F = FFooterHeight, I = FIndicatorWidth;
  if (P > 0) DrawInfo.TopPanelRect = {C.Left, C.Top, C.Right, C.Top + P};
  DrawInfo.BandPanelRect = {C.Left + I, C.Top + P, C.Right, C.Top + P + N};
  if (I > 0) DrawInfo.BandIndicatorRect = {C.Left, C.Top + P, C.Left + I, C.Top + P + N};
  DrawInfo.HeaderPanelRect = {C.Left + I, C.Top + P + N, C.Right, C.Top + P + N + H};
  if (I > 0) DrawInfo.HeaderIndicatorRect = {C.Left, C.Top + P + N, C.Left + I, C.Top + P + N + H};
  if (W > 0) DrawInfo.NewItemRowRect = {C.Left, C.Top + P + N + H, C.Right, C.Top + P + N + H + W};
  TRect& Rows = DrawInfo.RowsRect;
  Rows = {C.Left + I, C.Top + P + N + H + W, C.Right, C.Bottom - F};
  // A client too short for the fixed areas leaves an empty rows area. The footer still starts at
  // its bottom, so the footer can then reach past the client rectangle.
  if (Rows.Bottom < Rows.Top) Rows.Bottom = Rows.Top;
  DrawInfo.IndicatorRect = {C.Left, Rows.Top, Rows.Left, Rows.Bottom};
  DrawInfo.FooterRect = {C.Left, Rows.Bottom, C.Right, Rows.Bottom + F};
  DrawInfo.GridLineWidth = FShowGrid ? GetRowSeparatorLineWidth() : 0;
  // Zero-height panels become empty rectangles, so painting and invalidating them do nothing.
  if (N == 0) DrawInfo.BandPanelRect = DrawInfo.BandIndicatorRect = TRect{};
  if (H == 0) DrawInfo.HeaderPanelRect = DrawInfo.HeaderIndicatorRect = TRect{};
}

void TCustomzvTreeList::GetRowsRect(TRect& Rect) {
  TzvTreeListDrawInfo Info;
  CalcDrawInfoAreas(Info);
  Rect = Info.RowsRect;
}

// The scroll rectangle takes in the indicator column, so indicator marks move with their rows.
void TCustomzvTreeList::GetRowsScrollRect(TRect& Rect) {
  TzvTreeListDrawInfo Info;
  CalcDrawInfoAreas(Info);
  Rect = Info.RowsRect;
  if (!IsRectEmpty(&Info.IndicatorRect)) Rect.Left = Info.IndicatorRect.Left;
}

// Adds row heights down from the top visible node. A node above the top row or below the page
// leaves the rectangle at -1 on every side. A row cut off at the bottom keeps its full height and
// reaches past the rows area.
void TCustomzvTreeList::GetNodeRect(TzvTreeListNode* Node, TRect& Rect) {
  Rect = {-1, -1, -1, -1};
  if (!Node) return;
  TzvTreeListDrawInfo Info;
  CalcDrawInfoAreas(Info);
  const TRect& Rows = Info.RowsRect;
  int Top = Rows.Top;
  for (TzvTreeListNode* N = FTopVisibleNode; N && Top < Rows.Bottom; N = GetNextVisibleNode(N)) {
    int H = CalcRowHeight(N);
    if (N == Node) {
      Rect = {Rows.Left, Top, Rows.Right, Top + H};
      if (!IsRectEmpty(&Info.IndicatorRect)) Rect.Left = Info.IndicatorRect.Left;
      return;
    }
    Top += H;
  }
}

void TCustomzvTreeList::GetNodeRectToBottom(TzvTreeListNode* Node, TRect& Rect) {
  GetNodeRect(Node, Rect);
  // A negative top marks a node not on the page; that rectangle is returned as it is.
  if (Rect.Top < 0) return;
  TRect Rows;
  GetRowsRect(Rows);
  Rect.Bottom = Rows.Bottom;
}

void TCustomzvTreeList::InvalidateArea(const TRect& Rect) {
  // Background erasing is off here, because WM_ERASEBKGND is claimed as done and the paint covers
  // the whole area.
  if (HandleAllocated()) InvalidateRect(Handle(), &Rect, FALSE);
}

void TCustomzvTreeList::InvalidateNewItemRow() {
  TzvTreeListDrawInfo Info;
  CalcDrawInfoAreas(Info);
  InvalidateArea(Info.NewItemRowRect);
}

void TCustomzvTreeList::SetNewItemRowActive(bool Value) {
  // Nothing happens while the new item row is hidden or the state is unchanged. Otherwise the
  // focused row and the new item row are both repainted, since both show the active mark.
  if (!IsNewItemRowVisible() || Value == FNewItemRowActive) return;
  FNewItemRowActive = Value;
  InvalidateNode(FFocusedNode, false);
  InvalidateNewItemRow();
}

// ---- vertical position ----

int TCustomzvTreeList::CalcPageRows(TzvTreeListNode* TopNode, int Height, int& RowCount, int& FullRowCount) {
  RowCount = FullRowCount = 0;
  int Total = 0;
  bool Filled = false;
  for (TzvTreeListNode* N = TopNode; N; N = GetNextVisibleNode(N)) {
    int H = CalcRowHeight(N);
    if (Total + H > Height) {
      ++RowCount;
      Total += H;
      Filled = true;
      break;
    }
    Total += H;
    ++RowCount;
    ++FullRowCount;
  }
  if (!Filled && TopNode) {
    for (TzvTreeListNode* N = TopNode->GetPrevVisible(); N; N = N->GetPrevVisible()) {
      int H = CalcRowHeight(N);
      if (Total + H > Height) {
        ++RowCount;
        break;
      }
      Total += H;
      ++RowCount;
      ++FullRowCount;
    }
  }
  RowCount = std::max(RowCount, 1);
  FullRowCount = std::max(FullRowCount, 1);
  return Total;
}

int TCustomzvTreeList::CalcVisibleRowCount() {
  TRect Rows;
  GetRowsRect(Rows);
  // Refreshes the stored visible and page row counts that scrolling and the scroll bars use.
  return CalcPageRows(FTopVisibleNode, Rows.Height(), FVisibleRowCount, FPageRowCount);
}

// Delta is old minus new top index. Moving down gives the negative sum of the rows leaving at the
// top; for example, rows of 18 and 20 give -38. Moving up gives the positive sum of the rows
// coming in above. More than Limit rows gives no value, and no rows are walked.
std::optional<int> TCustomzvTreeList::GetScrollDistance(int Delta, int Limit) {
  if (std::abs(Delta) > Limit) return std::nullopt;
  int Distance = 0;
  if (Delta < 0) {
    TzvTreeListNode* N = FTopVisibleNode;
    for (int I = 0; I < -Delta && N; ++I, N = GetNextVisibleNode(N)) Distance -= CalcRowHeight(N);
  } else if (Delta > 0 && FTopVisibleNode) {
    TzvTreeListNode* N = FTopVisibleNode->GetPrevVisible();
    for (int I = 0; I < Delta && N; ++I, N = N->GetPrevVisible()) Distance += CalcRowHeight(N);
  }
  return Distance;
}

// Returns the top index that leaves row Index as the last fully shown row. With 100 pixels and
// 30-pixel rows, Index 10 fits rows 8 to 10 (90 pixels) and gives 8.
int TCustomzvTreeList::GetTopIndexForLastRow(int Index) {
  TRect Rows;
  GetRowsRect(Rows);
  int Space = Rows.Height();
  TzvTreeListNode* Node = GetVisibleNode(Index);
  int Used = CalcRowHeight(Node);
  int Taken = 0;
  for (int I = Index - 1; I >= 0; --I) {
    // Upwards row by row: while the caches are down, finding each row from the top would walk the rows
    // above it once per row of the page.
    Node = Node ? Node->GetPrevVisible() : GetVisibleNode(I);
    int H = CalcRowHeight(Node);
    if (Used + H > Space) break;
    Used += H;
    ++Taken;
  }
  return Index - Taken;
}

// The editor is hidden before the move. The new top is clamped so the last page stays full: with
// 50 rows and 10 full rows per page, 45 becomes 40. Fewer than two visible rows never scroll.
void TCustomzvTreeList::SetTopVisibleIndex(int Value) {
  HideEditor();
  int Old = TopVisibleIndex();
  if (Value == Old) return;
  Value = std::max(Value, 0);
  int Count = GetVisibleNodeCount();
  if (Count < 2) return;
  TRect Rows;
  GetRowsRect(Rows);
  int RowCount = 0, FullRowCount = 0;
  // The page is measured at the new top, because rows of different heights can fit a different
  // number of full rows there.
  CalcPageRows(GetVisibleNode(std::min(Value, Count - 1)), Rows.Height(), RowCount, FullRowCount);
  if (Value + FullRowCount > Count) Value = std::max(Count - FullRowCount, 0);
  if (Value == Old) return;
  // A move of more than a page repaints everything: the rows it passes are not walked. The page after
  // the move is known only then; a move within it whose distance was not walked repaints everything too.
  const std::optional<int> Distance = GetScrollDistance(Old - Value, std::max(FPageRowCount, FullRowCount));
  SetTopVisibleNode(GetVisibleNode(Value));
  UpdateScrollBars();
  // While locked, the top row and the scroll bars still change, but painting is left to whoever
  // unlocks.
  if (FLockCount > 0) return;
  if (Old < 0 || std::abs(Old - Value) > FPageRowCount || !Distance) {
    Invalidate();
    return;
  }
  {
    TFeedbackScope Lifted(this);
    // The XOR feedback is lifted so its drawn lines are not moved with the row pixels.
    ScrollRows(*Distance);
  }
  // The dotted focus mark is dotted from the window's origin, so a moved one is drawn afresh.
  InvalidateNode(FFocusedNode, false);
}

// ---- horizontal position ----

int TCustomzvTreeList::GetScrollableBandsWidth() {
  // The band width that can scroll: the left fixed band (with the first band indent) and the right
  // fixed band stay in place.
  int Width = GetBandsTotalWidth();
  int Left = GetLeftFixedBandIndex(), Right = GetRightFixedBandIndex();
  if (Left != -1) Width -= GetBandDisplayWidth(Left) + GetFirstBandIndent();
  if (Right != -1) Width -= GetBandDisplayWidth(Right);
  return Width;
}

void TCustomzvTreeList::GetScrollableAreaRect(TRect& Rect) {
  Rect = ClientRect();
  if (FShowIndicator) Rect.Left += FIndicatorWidth;
  Rect.Top += FTopPanelHeight;
  // In auto width the fixed bands are not cut from the area.
  if (IsAutoWidth()) return;
  int Left = GetLeftFixedBandIndex(), Right = GetRightFixedBandIndex();
  if (Left != -1) Rect.Left += GetBandDisplayWidth(Left) + GetFirstBandIndent();
  if (Right != -1) Rect.Right -= GetBandDisplayWidth(Right);
  // Fixed bands wider than the client leave an empty area, never a negative width.
  if (Rect.Right < Rect.Left) Rect.Right = Rect.Left;
}

int TCustomzvTreeList::GetScrollableAreaWidth() {
  TRect R;
  GetScrollableAreaRect(R);
  return R.Width();
}

void TCustomzvTreeList::SetLeftCoord(int Value) {
  HideEditor();
  if (Value == FLeftCoord) return;
  int Area = GetScrollableAreaWidth();
  int Bands = GetScrollableBandsWidth();
  // Clamps to the range from 0 to the band width less the area. With 800 pixels of bands and a
  // 300-pixel area, 600 becomes 500. Bands narrower than the area give 0.
  Value = std::max(Value, 0);
  if (Value + Area > Bands) Value = Bands - Area;
  Value = std::max(Value, 0);
  if (Value == FLeftCoord) return;
  int Old = FLeftCoord;
  FLeftCoord = Value;
  UpdateScrollBars();
  if (FLockCount == 0) {
    // A full repaint is used when a footer is shown, when the move is wider than the area, or when
    // any band is fixed. Only the other cases shift the pixels.
    if (FShowFooter || std::abs(Old - Value) > Area || GetLeftFixedBandIndex() != -1 ||
        GetRightFixedBandIndex() != -1) {
      Invalidate();
    } else {
      {
        TFeedbackScope Lifted(this);
        ScrollColumns(Old - Value);
      }
      // Moved focus marks are out of step with their dots, as after a row scroll.
      InvalidateNode(FFocusedNode, false);
      if (IsNewItemRowActive()) InvalidateNewItemRow();
    }
  }
  // The change is reported even while painting is locked.
  DoChangeLeftCoord();
}

// Returns a scrollable band's left edge in scroll coordinates, by summing the bands after the left
// fixed band. Band 0 also adds the first band indent, which can only happen with no left fixed
// band. Fixed or out-of-range bands, and lists of fewer than two bands, give 0.
int TCustomzvTreeList::GetBandOffset(int VisibleBandIndex) {
  int Count = GetVisibleBandCount();
  int Left = GetLeftFixedBandIndex(), Right = GetRightFixedBandIndex();
  if (VisibleBandIndex < 0 || VisibleBandIndex >= Count || Count < 2 || VisibleBandIndex == Left ||
      VisibleBandIndex == Right)
    return 0;
  int Offset = 0;
  for (int B = Left == -1 ? 0 : Left + 1; B < VisibleBandIndex; ++B)
    Offset += GetBandDisplayWidth(B) + (B == 0 ? GetFirstBandIndent() : 0);
  return Offset;
}

void TCustomzvTreeList::MakeBandVisible(int VisibleBandIndex) {
  int Count = GetVisibleBandCount();
  if (VisibleBandIndex < 0 || VisibleBandIndex >= Count || Count < 2 ||
      VisibleBandIndex == GetLeftFixedBandIndex() || VisibleBandIndex == GetRightFixedBandIndex())
    return;
  int X = GetBandOffset(VisibleBandIndex);
  int W = GetBandDisplayWidth(VisibleBandIndex);
  int A = GetScrollableAreaWidth();
  if (X < FLeftCoord) SetLeftCoord(X);
  // If the band ends past the right edge, its right edge is lined up with the area, but never past
  // its own left edge. At X 400, width 500 and area 300, min(400, 600) keeps the left edge in
  // view.
  if (X + W > FLeftCoord + A) SetLeftCoord(std::min(X, X + W - A));
}

void TCustomzvTreeList::MakeColumnVisible(int Column) {
  if (Column < 0 || Column >= GetTotalColumnCount()) return;
  int Band = GetVisibleBandIndex(GetColumnBandIndex(Column));
  if (Band < 0 || Band >= GetVisibleBandCount() || Band == GetLeftFixedBandIndex() ||
      Band == GetRightFixedBandIndex())
    return;
  int Row = GetColumnRowIndex(Column);
  int X = GetBandOffset(Band);
  int Count = GetHeaderRowColumnCount(Band, Row);
  int P = 0;
  // Adds the widths of the columns before this one in its band's header row, giving the column's
  // left edge in scroll coordinates.
  for (; P < Count; ++P) {
    int C = GetHeaderRowColumn(Band, Row, P);
    if (C == Column) break;
    X += GetColumnDisplayWidth(C);
  }
  // A column missing from its own header row is left where it is.
  if (P == Count) return;
  int W = GetColumnDisplayWidth(Column);
  int A = GetScrollableAreaWidth();
  if (X < FLeftCoord) SetLeftCoord(X);
  if (X + W > FLeftCoord + A) SetLeftCoord(std::min(X, X + W - A));
}

void TCustomzvTreeList::ScrollColumns(int DeltaX) {
  if (!HandleAllocated()) return;
  TRect R;
  GetScrollableAreaRect(R);
  // SW_INVALIDATE marks the uncovered strip for painting. A positive DeltaX moves content right,
  // which is what a smaller LeftCoord needs.
  ScrollWindowEx(Handle(), DeltaX, 0, &R, &R, nullptr, nullptr, SW_INVALIDATE);
}

void TCustomzvTreeList::ScrollRows(int DeltaY) {
  // The dotted tree lines keep their phase with the rows that carry them, so the moved pixels stay right
  // and only the uncovered strip is painted.
  FTreeLinePhase ^= DeltaY & 1;
  if (!HandleAllocated()) return;
  TRect R;
  GetRowsScrollRect(R);
  // The rectangle includes the indicator column, as GetRowsScrollRect gives it.
  ScrollWindowEx(Handle(), 0, DeltaY, &R, &R, nullptr, nullptr, SW_INVALIDATE);
}
