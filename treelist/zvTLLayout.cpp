// The tree list engine: the layout of the client area, what lies under a point, and cell and editor
// rectangles. The layout holds only what is on screen and is computed afresh for every use.

#include <algorithm>

#include "platform/base/Guards.h"
#include "treelist/zvTL.h"

namespace {

// For an edge at X = 100, the zone covers X from 96 through 103, because the tests below use Edge
// - Zone inclusive and Edge + Zone exclusive.
constexpr int Zone = 4;  // width of a sizing zone on each side of an edge

// Left and Top are inclusive, and Right and Bottom are exclusive, so a zeroed or zero-width
// rectangle holds no point at all.
bool Holds(const TRect& R, int X, int Y) { return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom; }

// Two horizontal extents that touch or overlap, ends included.
bool RangesOverlap(int Left1, int Right1, int Left2, int Right2) { return Left1 <= Right2 && Left2 <= Right1; }

// Frees the layout's arrays when the hit test or a limit computation is left.
struct TDrawInfoScope {
  // The tree whose FreeDrawInfo runs when this scope ends; each caller declares the scope right
  // after CalcDrawInfo so that every return path releases the arrays.
  TCustomzvTreeList* Tree;
  TzvTreeListDrawInfo& Info;
  ~TDrawInfoScope() { Tree->FreeDrawInfo(Info); }
};

}  // namespace

// ---- the layout record ----

void TCustomzvTreeList::CalcDrawInfo(TzvTreeListDrawInfo& Info) {
  // ClientRect, RowsRect, NewItemRowRect and the panel rectangles read below are set by
  // CalcDrawInfoAreas, so that call must come first.
  CalcDrawInfoAreas(Info);
  // -1 means "no such band"; every later test compares against -1 and does not use a separate
  // flag.
  Info.LeftFixedBand = Info.RightFixedBand = Info.LastScrollingBand = -1;
  // This stays -1 unless the rows end above the bottom of the rows area; that case is handled
  // after the row loop.
  Info.LastRowBottom = -1;
  Info.GridLineWidth = FShowGrid ? GetRowSeparatorLineWidth() : 0;
  const TRect Client = Info.ClientRect;
  const int PanelLeft = Client.Left + FIndicatorWidth;
  const int BandTop = Client.Top + FTopPanelHeight;
  const int BandBottom = BandTop + FBandPanelHeight;
  const int HeaderTop = BandBottom;
  const int HeaderBottom = HeaderTop + FHeaderPanelHeight;
  // When there is a new-item row, a 5 or 6 pixel separator below it is kept out of the fixed band
  // rectangles. GetHitInfo uses the same two values to mark the separator as having no column.
  const int Separator = FNewItemRowHeight > 0 ? (FLookAndFeel == lfFlat ? 5 : 6) : 0;
  const int FixedBottom = Info.RowsRect.Top - Separator;
  const int Count = GetVisibleBandCount();
  const int Indent = GetFirstBandIndent();
  const int Total = GetBandsTotalWidth();
  // The scrolling range is the span left between the fixed bands. It starts as the whole panel and
  // is narrowed by each fixed band that exists.
  int RangeLeft = PanelLeft, RangeRight = Client.Right;
  int PanelRight = Client.Right;  // the band panel's right edge, also while it has no height

  if (Count > 0) {
    if (GetLeftFixedBandIndex() != -1) {
      Info.LeftFixedBand = 0;
      // The left fixed band is visible band 0, so its width also carries the first band indent.
      int W = GetBandDisplayWidth(0) + Indent;
      Info.LeftFixedBandRect = {PanelLeft, BandTop, PanelLeft + W, FixedBottom};
      RangeLeft = PanelLeft + W;
    }
    // When all bands together are narrower than the panel, the band and header panels shrink to
    // that width. The rest becomes empty area. Example: PanelLeft 20, Client.Right 500 and Total
    // 300 give a panel ending at 320 and an empty area from 320 to 500.
    if (Total < Client.Right - PanelLeft) {
      PanelRight = Info.BandPanelRect.Right = Info.HeaderPanelRect.Right = PanelLeft + Total;
      Info.EmptyAreaRect = {PanelLeft + Total, BandTop, Client.Right, Info.RowsRect.Bottom};
      if (!IsRectEmpty(&Info.NewItemRowRect)) Info.NewItemRowRect.Right = Info.EmptyAreaRect.Left;
    }
    if (GetRightFixedBandIndex() != -1) {
      Info.RightFixedBand = Count - 1;
      int W = GetBandDisplayWidth(Count - 1);
      // The right fixed band sits flush against PanelRight but is never pushed left of the left
      // fixed band or the panel. Example: PanelRight 320, W 80 and a left fixed band ending at 250
      // give Left 250, so the band reaches 330; its clip is cut back to PanelRight below.
      int Left = std::max(PanelRight - W, std::max(Info.LeftFixedBandRect.Right, PanelLeft));
      Info.RightFixedBandRect = {Left, BandTop, Left + W, FixedBottom};
      RangeRight = Left;
    }
  }

  // Bands, left to right: the left fixed band, the scrolling bands that reach into the range, the right
  // fixed band.
  Info.Bands.reserve(size_t(std::min(Count, 8)));
  if (Info.LeftFixedBand != -1) {
    // The fixed band line on the right of the left fixed band is excluded from its band rectangle.
    TRect R = {PanelLeft, BandTop, Info.LeftFixedBandRect.Right - FFixedBandLineWidth, BandBottom};
    Info.Bands.push_back({0, R, R});
  }
  // First and Last bound the scrolling bands, leaving out whichever fixed bands exist.
  int First = Info.LeftFixedBand != -1 ? 1 : 0;
  int Last = Info.RightFixedBand != -1 ? Count - 2 : Count - 1;
  // Offset starts at -FLeftCoord, so horizontal scrolling shifts every scrolling band left. Band 0
  // gets the indent only here, when it is not fixed.
  for (int B = First, Offset = -FLeftCoord; B <= Last; ++B) {
    int W = GetBandDisplayWidth(B) + (B == 0 ? Indent : 0);
    TRect R = {RangeLeft + Offset, BandTop, RangeLeft + Offset + W, BandBottom};
    // The overlap test includes both ends, so a band ending exactly at RangeLeft is still kept,
    // with a zero-width clip rectangle.
    if (RangesOverlap(R.Left, R.Right, RangeLeft, RangeRight)) {
      TRect Clip = {std::max(R.Left, RangeLeft), BandTop, std::min(R.Right, RangeRight), BandBottom};
      Info.Bands.push_back({B, R, Clip});
      // LastScrollingBand is recorded only when a right fixed band follows the scrolling bands.
      if (Info.RightFixedBand != -1) Info.LastScrollingBand = B;
    }
    Offset += W;
    // Once the running offset passes the range width, no later band can reach into the range.
    // Example: range 400 wide, FLeftCoord 50 and widths of 200 give offsets 150, 350 and 550, so
    // the loop stops after the third band.
    if (Offset > RangeRight - RangeLeft) break;
  }
  if (Info.RightFixedBand != -1) {
    const TRect& F = Info.RightFixedBandRect;
    TRect R = {F.Left + FFixedBandLineWidth, BandTop, F.Right, BandBottom};
    // The clip reaches PanelRight instead of F.Right, which cuts a right fixed band that was
    // pushed past the panel edge.
    TRect Clip = {R.Left, BandTop, PanelRight, BandBottom};
    Info.Bands.push_back({Info.RightFixedBand, R, Clip});
  }

  const TRect& Rows = Info.RowsRect;
  // ColumnsRight is the last pixel of the columns, inclusive. It moves with FLeftCoord only when
  // nothing is fixed on the left. Example: Rows.Left 20, Total 600 and FLeftCoord 100 give 519.
  Info.ColumnsRight = Rows.Left + Total - 1 - (Info.LeftFixedBand == -1 ? FLeftCoord : 0);
  if (Info.RightFixedBand != -1) Info.ColumnsRight = std::min(Info.ColumnsRight, Rows.Right - 1);
  if (Count > 0) {
    // FirstBandWidth is how much of band 0, indent included, is visible in the rows area, clamped
    // at 0. IndentPartAt and the hit test use it to cut indent parts.
    int W = GetBandDisplayWidth(0) + Indent;
    if (Info.LeftFixedBand != -1) W = std::min(W, Info.LeftFixedBandRect.Right - FFixedBandLineWidth - Rows.Left);
    if (Info.RightFixedBand != -1)
      W = std::min(W, Info.RightFixedBandRect.Left - Rows.Left + (Info.LeftFixedBand == -1 ? FLeftCoord : 0));
    Info.FirstBandWidth = std::max(W, 0);
  }

  // Header cells of every band entry.
  const int PanelRows = GetHeaderPanelRowCount();
  // This is the last band before any right fixed band. Only header cells of this band can be
  // flagged LastColumnOfLastBand.
  const int LastBeforeFixed = Info.RightFixedBand != -1 ? Count - 2 : Count - 1;
  // A first pass counts the header cells so the array is sized once. Negative column counts add
  // nothing.
  size_t CellCount = 0;
  for (const TzvDrawBand& Band : Info.Bands)
    for (int Row = 0, Rows = GetBandHeaderRowCount(Band.VisibleIndex); Row < Rows; ++Row)
      CellCount += size_t(std::max(GetHeaderRowColumnCount(Band.VisibleIndex, Row), 0));
  Info.HeaderCells.reserve(CellCount);
  std::vector<int> Widths;
  for (const TzvDrawBand& Band : Info.Bands) {
    const int B = Band.VisibleIndex;
    const int HeaderRows = GetBandHeaderRowCount(B);
    // A band without header rows gets an empty-band entry covering the whole header panel height.
    // Its flag is true when the band is clipped narrower than its full width.
    if (HeaderRows == 0) {
      TRect R = {std::max(Band.BandRect.Left, Band.ClipRect.Left), HeaderTop, std::min(Band.BandRect.Right, Band.ClipRect.Right),
                 HeaderTop + PanelRows * FHeaderRowHeight};
      if (R.Left < R.Right) Info.EmptyBands.push_back({B, R, Band.ClipRect.Width() < Band.BandRect.Width()});
      continue;
    }
    for (int Row = 0; Row < HeaderRows; ++Row) {
      // Widths are split over the band width without the indent, and the indent is then added back
      // to column 0 of band 0, so that column covers the tree indent.
      CalcRowColumnWidths(B, Row, Band.BandRect.Width() - (B == 0 ? Indent : 0), Widths);
      if (B == 0 && !Widths.empty()) Widths[0] += Indent;
      const int N = int(Widths.size());
      int X = Band.BandRect.Left;
      for (int P = 0; P < N; ++P) {
        const int Column = GetHeaderRowColumn(B, Row, P);
        int Span = 1;
        // Only cells of the band's last header row may span down. A line count of 0 spans to the
        // panel bottom; otherwise the span is the smaller of the count and the rows left, and at
        // least 1. Example: PanelRows 3 and Row 1 give spans of 2, 2 and 1 for counts 0, 5 and 1.
        if (Row == HeaderRows - 1) {
          int S = GetColumnHeaderMaxLineCount(Column);
          Span = std::max(S == 0 ? PanelRows - Row : std::min(S, PanelRows - Row), 1);
        }
        TRect R = {X, HeaderTop + Row * FHeaderRowHeight, X + Widths[size_t(P)],
                   HeaderTop + (Row + Span) * FHeaderRowHeight};
        X = R.Right;
        // X advances before a cell outside the clip is skipped, so the cells after it keep their
        // true positions.
        if (R.Right <= Band.ClipRect.Left || R.Left >= Band.ClipRect.Right) continue;
        TzvDrawHeaderCell Cell{};
        Cell.Column = Column;
        Cell.BandIndex = B;
        Cell.RowIndex = Row;
        Cell.Position = P;
        Cell.RowSpan = Span;
        Cell.CellRect = R;
        Cell.ClipRect = {std::max(R.Left, Band.ClipRect.Left), R.Top, std::min(R.Right, Band.ClipRect.Right), R.Bottom};
        // BelowRect fills the gap between a short last-row cell and the bottom of the header
        // panel.
        if (Row == HeaderRows - 1 && R.Bottom < HeaderBottom)
          Cell.BelowRect = {Cell.ClipRect.Left, R.Bottom, Cell.ClipRect.Right, HeaderBottom};
        Cell.FirstInRow = P == 0;
        Cell.LastInRow = P == N - 1;
        Cell.FirstColumnOfFirstBand = P == 0 && B == 0;
        // Cells of the right fixed band are never flagged as the last column of the last band.
        Cell.LastColumnOfLastBand = Cell.LastInRow && B == LastBeforeFixed && B != Info.RightFixedBand;
        Cell.MultiLine = IsColumnMultiLine(Column);
        Info.HeaderCells.push_back(Cell);
      }
    }
  }

  // Rows on screen, one entry for every row reaching into the rows area.
  const bool Preview = IsShowPreview();
  const bool AutoHeight = IsAutoRowHeightActive();
  int Top = Rows.Top;
  // Rows of the default height fill the area in this many entries; taller rows take fewer.
  Info.Rows.reserve(size_t(Rows.Height() / std::max(FDefaultRowHeight, 1) + 1));
  // Rows are added from FTopVisibleNode until the area is full. A row that only partly fits is
  // still added, and it ends the loop.
  for (TzvTreeListNode* Node = FTopVisibleNode; Node && Top < Rows.Bottom; Node = GetNextVisibleNode(Node)) {
    TzvDrawRow Row{};
    Row.Node = Node;
    Row.GroupRow = IsGroupNode(Node);
    Row.Selected = Node->Selected();
    Row.Height = CalcRowHeight(Node, FDefaultRowHeight, false);
    Row.RowFooterCount = IsShowRowFooter() ? GetRowFooterCount(Node) : 0;
    Row.RowFootersHeight = Row.RowFooterCount * FRowFooterHeight;
    Row.IndicatorKind = GetIndicatorKind(Node, Row.Selected);
    Row.PreviewLineCount = Preview ? GetPreviewLineCount(Node) : 0;
    int LineHeight = FDefaultRowHeight;
    // -1 marks that auto row height is off, so no line count was computed.
    Row.RowLineCount = AutoHeight ? GetRowLineCount(Node, LineHeight) : -1;
    Info.Rows.push_back(Row);
    Top += Row.Height;
  }
  // When the rows end early, the space left becomes EmptyRowsRect and the indicator ends at the
  // last row. LastRowBottom is then that row's inclusive bottom pixel.
  if (Top < Rows.Bottom) {
    Info.EmptyRowsRect = {Client.Left, Top, Info.ColumnsRight + 1, Rows.Bottom};
    Info.IndicatorRect.Bottom = Top;
    if (!Info.Rows.empty()) Info.LastRowBottom = Top - 1;
  }
  // Panels without height are zeroed, so Holds and IsRectEmpty reject them in the hit test.
  for (TRect* R : {&Info.BandPanelRect, &Info.BandIndicatorRect, &Info.HeaderPanelRect, &Info.HeaderIndicatorRect})
    if (R->Height() <= 0) *R = {};
}

// Swapping with empty vectors releases the arrays' storage, which clear() would keep.
void TCustomzvTreeList::FreeDrawInfo(TzvTreeListDrawInfo& Info) {
  std::vector<TzvDrawRow>().swap(Info.Rows);
  std::vector<TzvDrawEmptyBand>().swap(Info.EmptyBands);
  std::vector<TzvDrawHeaderCell>().swap(Info.HeaderCells);
  std::vector<TzvDrawBand>().swap(Info.Bands);
}

// ---- hit testing ----

bool TCustomzvTreeList::CanSizeBand(int VisibleBand) {
  // A band is sizable only with tlxBandSizing set and the band itself sizable. When band widths
  // follow the header widths, the bands must also be shown.
  return (FTLOptionsEx & tlxBandSizing) && IsBandSizable(VisibleBand) && (!IsBandHeaderWidth() || FShowBands);
}

// The areas are tested in a fixed order and the first match returns. The sizing zones of each
// panel are tested before the panel itself, so an edge zone reaching into a neighbouring area
// wins.
void TCustomzvTreeList::GetHitInfo(TPoint P, TzvTreeListHitInfo& Hit) {
  Hit = {};
  // -1 and null mean "none" for the fields the checks below do not fill.
  Hit.BandIndex = Hit.Column = Hit.RowIndex = Hit.FooterIndex = -1;
  Hit.Node = nullptr;
  Hit.HitTest = thtOutside;
  TzvTreeListDrawInfo D;
  CalcDrawInfo(D);
  TDrawInfoScope Free{this, D};
  const int X = P.X, Y = P.Y;
  // Points outside the client stay thtOutside; any point inside starts as thtNowhere.
  if (!Holds(D.ClientRect, X, Y)) return;
  Hit.HitTest = thtNowhere;
  if (Holds(D.TopPanelRect, X, Y)) {
    Hit.HitTest = thtTopPanel;
    return;
  }
  const int PanelLeft = D.ClientRect.Left + FIndicatorWidth;
  const int RangeLeft = D.LeftFixedBand != -1 ? D.LeftFixedBandRect.Right : PanelLeft;
  const int RangeRight = D.RightFixedBand != -1 ? D.RightFixedBandRect.Left : D.ClientRect.Right;
  // A band entry cut at both ends of the scrolling range is sized at the range's right edge.
  auto BandEdge = [&](const TzvDrawBand& B) {
    // A band wider than the range on both sides has its real right edge off screen, so its sizing
    // edge is placed at RangeRight.
    return B.BandRect.Left <= RangeLeft && B.BandRect.Right > RangeRight ? RangeRight : B.BandRect.Right;
  };
  auto LastColumnOf = [&](int Band) {
    int Row = GetBandHeaderRowCount(Band) - 1;
    // LastColumnOf gives the last column of the band's last header row, or -1 for a band without
    // header rows.
    return Row < 0 ? -1 : GetHeaderRowColumn(Band, Row, GetHeaderRowColumnCount(Band, Row) - 1);
  };

  // Band panel.
  const TRect& BandPanel = D.BandPanelRect;
  // The band panel's bottom edge zone reaches Zone pixels above and below that edge. It runs from
  // the client's left side, which includes the indicator, to the panel's right side.
  if (IsBandPanelSizing() && !IsRectEmpty(&BandPanel) && Y >= BandPanel.Bottom - Zone &&
      Y < BandPanel.Bottom + Zone && X >= D.ClientRect.Left && X < BandPanel.Right) {
    Hit.HitTest = thtBandPanelEdge;
    return;
  }
  if (Holds(D.BandIndicatorRect, X, Y)) {
    Hit.HitTest = thtBandButton;
    return;
  }
  if (Holds(BandPanel, X, Y)) {
    Hit.HitTest = thtBand;
    for (size_t I = 0; I < D.Bands.size(); ++I) {
      const TzvDrawBand& B = D.Bands[I];
      if (Holds(B.BandRect, X, Y) && Holds(B.ClipRect, X, Y)) {
        Hit.BandIndex = B.VisibleIndex;
        // In a band, the zone at its own visible edge sizes that band. Otherwise the zone around
        // the previous entry's right edge sizes that previous band.
        if (CanSizeBand(B.VisibleIndex) && X >= BandEdge(B) - Zone) {
          Hit.HitTest = thtBandEdge;
        } else if (I > 0) {
          const TzvDrawBand& Prev = D.Bands[I - 1];
          if (X >= Prev.BandRect.Right - Zone && X < Prev.BandRect.Right + Zone && CanSizeBand(Prev.VisibleIndex)) {
            Hit.BandIndex = Prev.VisibleIndex;
            Hit.HitTest = thtBandEdge;
          }
        }
        return;
      }
      // A point just right of a band's right edge, inside no band, still sizes that band.
      if (X >= B.BandRect.Right && X < B.BandRect.Right + Zone && CanSizeBand(B.VisibleIndex)) {
        Hit.BandIndex = B.VisibleIndex;
        Hit.HitTest = thtBandEdge;
        return;
      }
    }
    return;
  }
  // Just right of a shrunken band panel, the last band entry is sized.
  if (!IsRectEmpty(&BandPanel) && !D.Bands.empty() && X >= BandPanel.Right && X < BandPanel.Right + Zone &&
      Y >= BandPanel.Top && Y < BandPanel.Bottom && CanSizeBand(D.Bands.back().VisibleIndex)) {
    Hit.BandIndex = D.Bands.back().VisibleIndex;
    Hit.HitTest = thtBandEdge;
    return;
  }

  // Header panel.
  const TRect& HeaderPanel = D.HeaderPanelRect;
  // The header panel's bottom edge zone has only a right limit; the client test above already
  // bounds it on the left.
  if (IsHeaderPanelSizing() && !IsRectEmpty(&HeaderPanel) && Y >= HeaderPanel.Bottom - Zone &&
      Y < HeaderPanel.Bottom + Zone && X < HeaderPanel.Right) {
    Hit.HitTest = thtHeaderPanelEdge;
    return;
  }
  if (Holds(D.HeaderIndicatorRect, X, Y)) {
    Hit.HitTest = thtHeaderButton;
    return;
  }
  if (Holds(HeaderPanel, X, Y)) {
    Hit.HitTest = thtHeader;
    for (size_t I = 0; I < D.HeaderCells.size(); ++I) {
      const TzvDrawHeaderCell& C = D.HeaderCells[I];
      if (!Holds(C.CellRect, X, Y) || !Holds(C.ClipRect, X, Y)) continue;
      Hit.BandIndex = C.BandIndex;
      Hit.Column = C.Column;
      int Edge = C.CellRect.Right;
      for (const TzvDrawBand& B : D.Bands)
        if (B.VisibleIndex == C.BandIndex && C.CellRect.Right > RangeRight) Edge = BandEdge(B);
      if (X >= Edge - Zone) {
        // The right zone of a cell sizes its column. For the last cell in a row, it sizes the
        // column only when bands follow header widths, and sizes the band otherwise.
        if (CanSizeColumn(C.Column) && (!C.LastInRow || IsBandSizedByHeaders()))
          Hit.HitTest = thtHeaderEdge;
        else if (C.LastInRow && CanSizeBand(C.BandIndex))
          Hit.HitTest = thtBandEdge;
      } else if (!C.FirstInRow && I > 0 && D.HeaderCells[I - 1].BandIndex == C.BandIndex &&
                 D.HeaderCells[I - 1].RowIndex == C.RowIndex && X >= D.HeaderCells[I - 1].CellRect.Right - Zone &&
                 X < D.HeaderCells[I - 1].CellRect.Right + Zone && CanSizeColumn(D.HeaderCells[I - 1].Column)) {
        // The left zone of a cell sizes the previous cell in the same band and header row.
        Hit.Column = D.HeaderCells[I - 1].Column;
        Hit.HitTest = thtHeaderEdge;
      } else if (C.FirstInRow && C.BandIndex > 0 && X < C.CellRect.Left + Zone) {
        // The left zone of a band's first cell sizes the previous band. When bands follow header
        // widths, it sizes that band's last column instead.
        Hit.BandIndex = C.BandIndex - 1;
        if (!IsBandSizedByHeaders()) {
          if (CanSizeBand(Hit.BandIndex)) Hit.HitTest = thtBandEdge;
        } else {
          int Column = LastColumnOf(Hit.BandIndex);
          if (Column != -1 && CanSizeColumn(Column)) {
            Hit.Column = Column;
            Hit.HitTest = thtHeaderEdge;
          }
        }
      }
      return;
    }
    // A point in the header panel but in no cell is reported as nowhere, not as header.
    Hit.HitTest = thtNowhere;
    return;
  }
  if (!IsRectEmpty(&HeaderPanel) && GetVisibleBandCount() > 0 && X >= HeaderPanel.Right &&
      X < HeaderPanel.Right + Zone && Y >= HeaderPanel.Top && Y < HeaderPanel.Bottom) {
    // Just right of a shrunken header panel, the last visible band is sized, or its last column
    // when bands follow header widths.
    int Band = GetVisibleBandCount() - 1;
    if (!IsBandSizedByHeaders()) {
      if (CanSizeBand(Band)) {
        Hit.BandIndex = Band;
        Hit.HitTest = thtBandEdge;
        return;
      }
    } else {
      int Column = LastColumnOf(Band);
      if (Column != -1 && CanSizeColumn(Column)) {
        Hit.BandIndex = Band;
        Hit.Column = Column;
        Hit.HitTest = thtHeaderEdge;
        return;
      }
    }
  }

  // New-item row.
  if (Holds(D.NewItemRowRect, X, Y)) {
    Hit.HitTest = thtNewItemRow;
    int Separator = FLookAndFeel == lfFlat ? 5 : 6;
    // The separator at the bottom of the new-item row carries no column; above it, the column is
    // taken from the header cell at X.
    if (Y < D.NewItemRowRect.Bottom - Separator)
      for (const TzvDrawHeaderCell& C : D.HeaderCells)
        if (X >= C.ClipRect.Left && X < C.ClipRect.Right) {
          Hit.BandIndex = C.BandIndex;
          Hit.Column = C.Column;
          break;
        }
    return;
  }

  // Rows: their tops, the one holding Y.
  const TRect& Rows = D.RowsRect;
  // RowAt adds up row heights from Rows.Top and returns the index of the row holding At, with
  // RowTop set to its top. It returns -1 below the last row.
  auto RowAt = [&](int At, int& RowTop) {
    RowTop = Rows.Top;
    for (int I = 0; I < int(D.Rows.size()); ++I) {
      int Bottom = RowTop + D.Rows[size_t(I)].Height;
      if (At >= RowTop && At < Bottom) return I;
      RowTop = Bottom;
    }
    return -1;
  };
  auto TakeRow = [&](int I) {
    Hit.RowIndex = I;
    Hit.Node = I >= 0 ? D.Rows[size_t(I)].Node : nullptr;
  };

  // Row boundaries and the indicator; without an indicator rows are sized anywhere along their boundaries.
  TRect Area = D.IndicatorRect;
  // Without an indicator, the area stretches across the rows, so row edges can be sized anywhere.
  // Other points there fall through to the checks below.
  if (!FShowIndicator) Area.Right = Rows.Right;
  if (Holds(Area, X, Y)) {
    int RowTop;
    int I = RowAt(Y, RowTop);
    if (FShowIndicator) {
      Hit.HitTest = thtIndicator;
      TakeRow(I);
    }
    if (I >= 0 && IsRowSizing()) {
      int Bottom = RowTop + D.Rows[size_t(I)].Height;
      // For a row at 100 that is 20 high, Y 102 sizes the row above, and Y 117 sizes this row. The
      // first row has no top zone.
      if (I > 0 && Y < RowTop + Zone) {
        TakeRow(I - 1);
        Hit.HitTest = thtRowEdge;
        return;
      }
      if (Y >= Bottom - Zone) {
        TakeRow(I);
        Hit.HitTest = thtRowEdge;
        return;
      }
    }
    if (FShowIndicator) return;
  } else if (IsRowSizing() && int(D.Rows.size()) > 0 && X >= Area.Left && X < Area.Right && Y >= Area.Bottom &&
             Y < Area.Bottom + Zone) {
    TakeRow(int(D.Rows.size()) - 1);
    Hit.HitTest = thtRowEdge;
    return;
  }

  // Footer.
  if (Holds(D.FooterRect, X, Y)) {
    Hit.HitTest = thtFooter;
    for (const TzvDrawHeaderCell& C : D.HeaderCells) {
      TRect F = {C.ClipRect.Left, D.FooterRect.Top + C.RowIndex * FFooterLineHeight, C.ClipRect.Right,
                 D.FooterRect.Top + (C.RowIndex + C.RowSpan) * FFooterLineHeight};
      if (Holds(F, X, Y)) {
        Hit.BandIndex = C.BandIndex;
        Hit.Column = C.Column;
        break;
      }
    }
    return;
  }

  // A point in no known area stays thtNowhere.
  if (!Holds(Rows, X, Y)) return;
  int RowTop;
  int I = RowAt(Y, RowTop);
  if (I < 0) {
    Hit.HitTest = thtNowhere;
    return;
  }
  TakeRow(I);
  const TzvDrawRow& Row = D.Rows[size_t(I)];
  TzvTreeListNode* Node = Row.Node;
  const int RowBottom = RowTop + Row.Height;
  // Row footers stack at the bottom of the row, above the grid line. The preview sits just above
  // them, with 2 extra pixels.
  const int FootersTop = RowBottom - D.GridLineWidth - Row.RowFootersHeight;
  const int PreviewHeight = Row.PreviewLineCount > 0 ? Row.PreviewLineCount * FPreviewLineHeight + 2 : 0;
  // Points right of the columns' last pixel fall on the row end.
  Hit.HitTest = X < D.ColumnsRight ? thtCell : thtRowEnd;
  const int Shift = D.LeftFixedBand == -1 ? FLeftCoord : 0;

  bool InFooter = false;
  for (int F = 0; F < Row.RowFooterCount; ++F) {
    TRect R;
    GetRowFooterRect(Node, F, R, D, FShowGrid ? 1 : 0, FootersTop);
    if (Holds(R, X, Y)) {
      Hit.HitTest = thtRowFooter;
      Hit.FooterIndex = F;
      InFooter = true;
      break;
    }
  }
  if (!InFooter) {
    int IndentWidth = 0, ContentIndent = 0;
    GetNodeIndent(Node, IndentWidth, ContentIndent);
    int Limit = std::min(ContentIndent, D.FirstBandWidth);
    // Points left of the content indent, cut to the visible first band, are passed on in band-0
    // coordinates. The scroll offset is added back unless band 0 is fixed.
    if (X < Rows.Left + Limit - Shift) {
      Hit.HitTest = IndentPartAt(Node, X - Rows.Left + Shift, D.FirstBandWidth);
      return;
    }
    // Only a point already on a cell can be in the preview.
    if (Hit.HitTest == thtCell && Row.PreviewLineCount > 0 && Y >= FootersTop - PreviewHeight && Y < FootersTop) {
      Hit.HitTest = thtPreview;
      return;
    }
  }
  if (Hit.HitTest != thtCell && Hit.HitTest != thtRowFooter) return;
  const int PanelRows = GetHeaderPanelRowCount();
  for (const TzvDrawHeaderCell& C : D.HeaderCells) {
    TRect R = {C.ClipRect.Left, 0, C.ClipRect.Right, 0};
    if (InFooter) {
      TRect Line;
      GetRowFooterRect(Node, Hit.FooterIndex, Line, D, FShowGrid ? 1 : 0, FootersTop);
      R.Top = Line.Top + C.RowIndex * FFooterLineHeight;
      R.Bottom = R.Top + C.RowSpan * FFooterLineHeight;
    } else {
      R.Top = RowTop + C.RowIndex * FDefaultRowHeight;
      // With a single header row, a cell reaches down to the preview or footers, and takes in the
      // grid line when the row has neither. With more header rows, each header row maps to one
      // default row height.
      R.Bottom = PanelRows == 1 ? FootersTop - PreviewHeight + (Row.RowFootersHeight + PreviewHeight == 0 ? D.GridLineWidth : 0)
                                : R.Top + C.RowSpan * FDefaultRowHeight;
    }
    if (Holds(R, X, Y)) {
      Hit.BandIndex = C.BandIndex;
      Hit.Column = C.Column;
      break;
    }
  }
}

// X is measured from the left of band 0. The expand button, state image and image are laid out one
// after another from the node's level, with only their horizontal extents used. Example: FIndent
// 16 at level 2 gives a button from 32 to 48 and a state image starting at 48.
TzvTreeListHitTest TCustomzvTreeList::IndentPartAt(TzvTreeListNode* Node, int X, int FirstBandWidth) {
  const int D = FIndent, V = Node->Level();
  const bool Leaf = !Node->HasChildren();
  // In grid style, the images of a leaf start one indent earlier.
  const int GridShift = FGridStyle && Leaf ? D : 0;
  auto Cut = [&](TRect R) {
    R.Right = std::min(R.Right, FirstBandWidth);
    return R;
  };
  TRect Button{}, State{}, Image{};
  int FirstEdge = -1;
  auto Note = [&](const TRect& R) {
    if (R.Right > R.Left && (FirstEdge < 0 || R.Left < FirstEdge)) FirstEdge = R.Left;
  };
  if (!Leaf) Button = Cut({V * D, 0, (V + 1) * D, 1});
  int After = (V + 1) * D - GridShift;
  if (GetNodeStateIndex(Node) != -1) {
    State = Cut({After, 0, After + FStateImageWidth, 1});
    After = State.Right;
  }
  if (GetNodeImageIndex(Node) != -1 || GetNodeSelectedIndex(Node) != -1)
    Image = Cut({After, 0, After + (State.Right > State.Left ? FImageWidth : FImageWidth - 1), 1});
  Note(Button);
  Note(State);
  Note(Image);
  // A leaf without images keeps its whole tree indent as indent.
  if (FirstEdge < 0) {
    int IndentWidth = 0, ContentIndent = 0;
    GetNodeIndent(Node, IndentWidth, ContentIndent);
    FirstEdge = std::min(ContentIndent, FirstBandWidth);
  }
  if (X >= 0 && X < FirstEdge) return thtIndent;
  if (X >= Button.Left && X < Button.Right) return thtButton;
  if (X >= State.Left && X < State.Right) return thtStateImage;
  if (X >= Image.Left && X < Image.Right) return thtImage;
  return thtNowhere;
}

TzvTreeListHitTest TCustomzvTreeList::GetHitTestAt(int X, int Y) {
  TzvTreeListHitInfo Hit;
  GetHitInfo({X, Y}, Hit);
  return Hit.HitTest;
}

TzvTreeListNode* TCustomzvTreeList::GetNodeAt(int X, int Y) {
  TzvTreeListHitInfo Hit;
  GetHitInfo({X, Y}, Hit);
  return Hit.Node;
}

// ---- cell and editor rectangles ----

namespace {
// The first header cell of the column is taken. A column scrolled out of view has no cell, so
// callers keep their -1 rectangle.
bool FindHeaderCell(const TzvTreeListDrawInfo& Info, int Column, TzvDrawHeaderCell& Cell) {
  for (const TzvDrawHeaderCell& C : Info.HeaderCells)
    if (C.Column == Column) {
      Cell = C;
      return true;
    }
  return false;
}
}  // namespace

void TCustomzvTreeList::GetCellRect(TzvTreeListNode* Node, int VisibleColumn, TRect& Rect) {
  // A rectangle of -1 values tells callers that no cell rectangle was found.
  Rect = {-1, -1, -1, -1};
  TRect Row;
  GetNodeRect(Node, Row);
  // A node off screen comes back with negative top and bottom, and no layout is computed for it.
  if (Row.Top < 0 && Row.Bottom < 0) return;
  TzvTreeListDrawInfo D;
  CalcDrawInfo(D);
  TDrawInfoScope Free{this, D};
  TzvDrawHeaderCell C;
  if (!FindHeaderCell(D, GetAbsoluteColumnIndex(VisibleColumn), C)) return;
  CellRectIn(D, C, Node, Row, Rect);
}

void TCustomzvTreeList::CellRectIn(const TzvTreeListDrawInfo& D, const TzvDrawHeaderCell& C, TzvTreeListNode* Node,
                                   const TRect& Row, TRect& Rect) {
  Rect.Left = C.CellRect.Left;
  Rect.Right = C.CellRect.Right;
  if (C.BandIndex == 0) {
    int IndentWidth = 0, ContentIndent = 0;
    GetNodeIndent(Node, IndentWidth, ContentIndent);
    // In band 0, the cell starts after the node's indent, shifted by the scroll unless band 0 is
    // fixed. It never starts past the cell's right side.
    int IndentRight = D.RowsRect.Left + IndentWidth - (D.LeftFixedBand == -1 ? FLeftCoord : 0);
    Rect.Left = std::max(Rect.Left, std::min(IndentRight, Rect.Right));
  }
  // Parent nodes in grid style without grid lines start one pixel lower. With both grid options
  // on, the bottom is one pixel higher.
  Rect.Top = Row.Top + C.RowIndex * FDefaultRowHeight + (Node->HasChildren() && FGridStyle && !FShowGrid ? 1 : 0);
  Rect.Bottom = Rect.Top + C.RowSpan * FDefaultRowHeight - (FShowGrid && FShowPreviewGrid ? 1 : 0);
  // With auto row height, the cell reaches the row's bottom, above the grid line and the row
  // footers.
  if (IsAutoRowHeightActive())
    Rect.Bottom = Row.Bottom - D.GridLineWidth - (IsShowRowFooter() ? GetRowFooterCount(Node) : 0) * FRowFooterHeight;
}

void TCustomzvTreeList::GetEditorRect(TzvTreeListNode* Node, int VisibleColumn, TRect& Rect) {
  Rect = {-1, -1, -1, -1};
  TzvTreeListDrawInfo D;
  CalcDrawInfo(D);
  TDrawInfoScope Free{this, D};
  TzvDrawHeaderCell C;
  if (!FindHeaderCell(D, GetAbsoluteColumnIndex(VisibleColumn), C)) return;
  const bool NewItem = IsNewItemRowActive();
  TRect Row{-1, -1, -1, -1};
  if (Node) GetNodeRect(Node, Row);
  // Without a node on screen, a rectangle is produced only while the new-item row is active.
  if (!NewItem && (!Node || (Row.Top < 0 && Row.Bottom < 0))) return;
  if (Node && Row.Top >= 0)
    CellRectIn(D, C, Node, Row, Rect);
  else
    Rect = {C.CellRect.Left, 0, C.CellRect.Right, 0};
  const bool GridLines = FShowGrid && FShowPreviewGrid;
  // The right side gives up one pixel for the grid line. Without grid lines, only the last column
  // of the last band is trimmed. With them, every cell is trimmed except the last in a row of the
  // left fixed band or of the band just before the right fixed band. -2 matches no band.
  if (!GridLines) {
    if (C.LastColumnOfLastBand) --Rect.Right;
  } else {
    const int BeforeRight = D.RightFixedBand != -1 ? D.RightFixedBand - 1 : -2;
    if (!(C.LastInRow && (C.BandIndex == D.LeftFixedBand || C.BandIndex == BeforeRight))) --Rect.Right;
  }
  int ContentIndent = 0;
  if (Node) {
    int IndentWidth = 0;
    GetNodeIndent(Node, IndentWidth, ContentIndent);
  }
  const bool FirstColumn = C.BandIndex == 0 && C.Position == 0;
  // The editor in the first column starts after the content indent. On the new-item row, that
  // indent is subtracted again.
  if (FirstColumn) Rect.Left = std::max(Rect.Left, D.RowsRect.Left + ContentIndent);
  if (NewItem) {
    if (FirstColumn) Rect.Left -= ContentIndent;
    Rect.Top = D.NewItemRowRect.Top;
    Rect.Bottom = Rect.Top + FDefaultRowHeight - (GridLines ? 1 : 0);
  }
  // With inverted selection, the editor shrinks by one pixel on each side. The left is moved only
  // for the first column, and the right only for the last cell in a row.
  if (IsInvertSelect()) {
    ++Rect.Top;
    --Rect.Bottom;
    if (FirstColumn) ++Rect.Left;
    if (C.LastInRow) --Rect.Right;
  }
}
