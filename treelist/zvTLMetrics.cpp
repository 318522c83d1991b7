// The tree list engine: band and column widths, row footer levels and the arithmetic of sizing.

#include <algorithm>
#include <optional>

#include "platform/base/Guards.h"
#include "platform/base/SysUtils.h"
#include "treelist/zvTL.h"

namespace {

// A share of Amount in proportion Part/Whole; nothing to share over an empty whole.
int ShareOf(int Amount, int Part, int Whole) { return Whole == 0 ? 0 : MulDiv(Amount, Part, Whole); }

// Value scaled by Numerator/Denominator; a scaling over 0 leaves it as it is.
int ScaledBy(int Value, int Numerator, int Denominator) {
  return Denominator == 0 ? Value : MulDiv(Value, Numerator, Denominator);
}

// Gives the difference between a sized item's old and new width to the items beside it, in proportion
// to their widths, the last of them taking the remainder. Answers the givers' old and new total.
std::pair<int, int> ShareDifference(std::vector<int>& Widths, int Sized, int Width) {
  int Old = Widths[size_t(Sized)];
  Widths[size_t(Sized)] = Width;
  int Count = int(Widths.size());
  // When the sized item is the last one, the items before it give and take the difference;
  // otherwise the items after it do. For example, widths {100, 50, 50} with item 0 set to 140 give
  // T = 100 and NewTotal = 60, so items 1 and 2 become 30 and 30, and the result is {100, 60}.
  int First = Sized == Count - 1 ? 0 : Sized + 1;
  int Last = Sized == Count - 1 ? Sized - 1 : Count - 1;
  int T = 0;
  for (int I = First; I <= Last; ++I) T += Widths[size_t(I)];
  // With no givers, as when there is a single item (First 0, Last -1), or when their total is not
  // positive, only the sized item changes and the row total changes with it.
  if (T <= 0) return {T, T};
  int NewTotal = T + (Old - Width);
  int Given = 0;
  for (int I = First; I < Last; ++I) {
    Widths[size_t(I)] = MulDiv(Widths[size_t(I)], NewTotal, T);
    Given += Widths[size_t(I)];
  }
  // The last giver takes the remainder, so the givers always sum to NewTotal exactly, whatever
  // MulDiv rounds away.
  Widths[size_t(Last)] = NewTotal - Given;
  return {T, NewTotal};
}

}  // namespace

// ---- bands ----

int TCustomzvTreeList::GetBandMinWidth(int VisibleBand) {
  // A band that cannot be sized has its own width as its minimum. Every band is then raised to the
  // widest sum of column minimums over its header rows.
  int Result = IsBandSizable(VisibleBand) ? GetVisibleBandMinWidth(VisibleBand) : GetVisibleBandWidth(VisibleBand);
  for (int R = 0, Rows = GetBandHeaderRowCount(VisibleBand); R < Rows; ++R)
    Result = std::max(Result, GetRowMinWidthSum(VisibleBand, R));
  return Result;
}

// In header-width mode the natural width is the widest row of stored column widths. A zero result
// falls back to the band's stored width, and the result is never below the band minimum.
int TCustomzvTreeList::GetBandNaturalWidth(int VisibleBand) {
  int Result = 0;
  if (IsBandHeaderWidth())
    for (int R = 0, Rows = GetBandHeaderRowCount(VisibleBand); R < Rows; ++R)
      Result = std::max(Result, GetRowWidthSum(VisibleBand, R));
  if (Result == 0) Result = GetVisibleBandWidth(VisibleBand);
  return std::max(Result, GetBandMinWidth(VisibleBand));
}

// Without auto width, the total is the indent plus every display width. With auto width, it is the
// indent plus the minimums, widened to the client width when that is larger and some band can be
// sized. For example, indent 10 and minimums 100 and 150 give 260: a client of 400 yields 400,
// while a client of 200 yields 260.
int TCustomzvTreeList::GetBandsTotalWidth() {
  int Count = GetVisibleBandCount();
  if (Count <= 0) return 0;
  int Result = GetFirstBandIndent();
  if (!IsAutoWidth()) {
    for (int B = 0; B < Count; ++B) Result += GetBandDisplayWidth(B);
    return Result;
  }
  bool AnySizable = false;
  for (int B = 0; B < Count; ++B) {
    Result += GetBandMinWidth(B);
    AnySizable = AnySizable || IsBandSizable(B);
  }
  TRect Client;
  GetWidthClientRect(Client);
  return Client.Width() < Result || !AnySizable ? Result : Client.Width();
}

int TCustomzvTreeList::GetBandDisplayWidth(int VisibleBand) {
  int Count = GetVisibleBandCount();
  if (VisibleBand < 0 || VisibleBand >= Count) return 0;
  // In auto width, each call recomputes the whole band layout to read out one entry.
  if (!IsAutoWidth()) return GetBandNaturalWidth(VisibleBand);
  std::vector<int> Widths;
  CalcAutoBandWidths(Widths);
  return Widths[size_t(VisibleBand)];
}

void TCustomzvTreeList::CalcAutoBandWidths(std::vector<int>& Widths) {
  int Count = GetVisibleBandCount();
  Widths.assign(size_t(std::max(Count, 0)), 0);
  if (Count <= 0) return;
  std::vector<int> Min(static_cast<size_t>(Count)), Natural(static_cast<size_t>(Count));
  std::vector<bool> Sizable(static_cast<size_t>(Count));
  int Nsum = 0, Msum = 0;
  for (int B = 0; B < Count; ++B) {
    Min[size_t(B)] = GetBandMinWidth(B);
    Natural[size_t(B)] = GetBandNaturalWidth(B);
    Sizable[size_t(B)] = IsBandSizable(B);
    Nsum += Natural[size_t(B)];
    Msum += Min[size_t(B)];
  }
  // A is the width to share among the bands, with the first band's indent left out.
  int A = GetBandsTotalWidth() - GetFirstBandIndent();
  int Grow = 0;
  // Grow sums the natural widths of sizable bands whose proportional share of A exceeds their
  // minimum.
  for (int B = 0; B < Count; ++B)
    if (Sizable[size_t(B)] && Min[size_t(B)] < ShareOf(A, Natural[size_t(B)], Nsum)) Grow += Natural[size_t(B)];
  int Given = 0;
  for (int B = 0; B < Count - 1; ++B) {
    size_t I = size_t(B);
    int Share = ShareOf(A, Natural[I], Nsum);
    // Example with A = 300, naturals 100 and 200, and minimums 150 and 50: band 0's share of 100
    // is below its minimum, so it gets 150. Only band 1 grows (Grow 200), and it takes the
    // remaining 150.
    if (!Sizable[I])
      Widths[I] = Natural[I];
    else if (Grow == Nsum)
      Widths[I] = Share;
    else if (Min[I] < Share)
      Widths[I] = Min[I] + ShareOf(A - Msum, Natural[I], Grow);
    else
      Widths[I] = Min[I];
    Given += Widths[I];
  }
  // The last band takes whatever remains of A, so the bands always fill A exactly, whether or not
  // that band is sizable.
  Widths[size_t(Count - 1)] = A - Given;
}

// ---- columns ----

int TCustomzvTreeList::GetRowWidthSum(int VisibleBand, int Row) {
  int Sum = 0;
  for (int P = 0, N = GetHeaderRowColumnCount(VisibleBand, Row); P < N; ++P)
    Sum += GetColumnWidth(GetHeaderRowColumn(VisibleBand, Row, P));
  return Sum;
}

int TCustomzvTreeList::GetRowMinWidthSum(int VisibleBand, int Row) {
  int Sum = 0;
  for (int P = 0, N = GetHeaderRowColumnCount(VisibleBand, Row); P < N; ++P)
    Sum += GetColumnMinWidth(GetHeaderRowColumn(VisibleBand, Row, P));
  return Sum;
}

void TCustomzvTreeList::CalcRowColumnWidths(int VisibleBand, int Row, int BandWidth, std::vector<int>& Widths) {
  int Count = std::max(GetHeaderRowColumnCount(VisibleBand, Row), 0);
  Widths.assign(size_t(Count), 0);
  if (Count == 0) return;
  // The columns are read twice rather than copied, so a layout pass allocates nothing per row.
  int W = BandWidth, Wsum = 0, Msum = 0;
  for (int P = 0; P < Count; ++P) {
    int Column = GetHeaderRowColumn(VisibleBand, Row, P);
    Wsum += GetColumnWidth(Column);
    Msum += GetColumnMinWidth(Column);
  }
  // Grow sums the widths of sizable columns that would stay above their minimum on a proportional
  // share. Capped records that at least one sizable column would fall to its minimum.
  int Grow = 0;
  bool Capped = false;
  for (int P = 0; P < Count; ++P) {
    int Column = GetHeaderRowColumn(VisibleBand, Row, P);
    if (!IsColumnSizable(Column)) continue;
    int Width = GetColumnWidth(Column);
    if (GetColumnMinWidth(Column) < ShareOf(W, Width, Wsum))
      Grow += Width;
    else
      Capped = true;
  }
  int Given = 0;
  for (int P = 0; P < Count; ++P) {
    int& Out = Widths[size_t(P)];
    int Column = GetHeaderRowColumn(VisibleBand, Row, P);
    int Width = GetColumnWidth(Column), Min = GetColumnMinWidth(Column);
    // The last column takes the rest of BandWidth, so each row always fills its band exactly.
    if (P == Count - 1) {
      Out = BandWidth - Given;
    } else if (!IsColumnSizable(Column)) {
      // A column that cannot be sized keeps its width; the others share what is left.
      Out = Width;
      W -= Width;
      Wsum -= Width;
      Msum -= Width;
    } else {
      // C is a proportional share of what is left once earlier fixed columns are taken out. For
      // example, with BandWidth 200 and two sizable columns of width 50 and minimum 20, column 0
      // gets 100 and the last column gets the other 100.
      int C = ShareOf(W, Width, Wsum);
      if (Grow == Wsum)
        Out = C;
      else if (Min >= C)
        Out = Min;
      else if (Capped)
        Out = Min + ShareOf(W - Msum, Width, Grow);
      else
        Out = C;
    }
    Given += Out;
  }
}

bool TCustomzvTreeList::FindHeaderPlace(int Column, int& VisibleBand, int& Row, int& Position) {
  VisibleBand = GetVisibleBandIndex(GetColumnBandIndex(Column));
  Row = GetColumnRowIndex(Column);
  // VisibleBand and Row are written even when the search fails. Position stays -1 unless the
  // column is found in that row.
  Position = -1;
  if (VisibleBand < 0) return false;
  for (int P = 0, N = GetHeaderRowColumnCount(VisibleBand, Row); P < N; ++P)
    if (GetHeaderRowColumn(VisibleBand, Row, P) == Column) {
      Position = P;
      return true;
    }
  return false;
}

int TCustomzvTreeList::GetColumnDisplayWidth(int Column) {
  int Band, Row, Position;
  // A column that has no place in a visible header row reports its stored width.
  if (!FindHeaderPlace(Column, Band, Row, Position)) return GetColumnWidth(Column);
  std::vector<int> Widths;
  CalcRowColumnWidths(Band, Row, GetBandDisplayWidth(Band), Widths);
  int Result = Widths[size_t(Position)];
  // The first band's indent is drawn inside its first column, so that column's display width
  // includes it.
  if (Band == 0 && Position == 0) Result += GetFirstBandIndent();
  return Result;
}

void TCustomzvTreeList::GetWidthClientRect(TRect& Rect) {
  Rect = ClientRect();
  // The indicator strip is not counted as room for the bands.
  if (FShowIndicator) Rect.Left += FIndicatorWidth;
}

// ---- row footers ----

int TCustomzvTreeList::GetRowFooterLevel(TzvTreeListNode* Node, int FooterIndex) {
  // The search walks up from the parent, so index 0 is the nearest ancestor level with a row
  // footer. For example, with ancestors at levels 2, 1 and 0 and footers on levels 2 and 0, index
  // 0 gives 2, index 1 gives 0 and index 2 gives -1.
  if (!Node || FooterIndex < 0) return -1;
  int Seen = 0;
  for (TzvTreeListNode* P = Node->Parent(); P; P = P->Parent()) {
    int Level = P->Level();
    if (!HasRowFooter(Level)) continue;
    if (Seen++ == FooterIndex) return Level;
  }
  return -1;
}

int TCustomzvTreeList::CountRowFootersBelowLevel(TzvTreeListNode* Node, int Level) {
  // Only a childless node that is last among its siblings carries row footers; any other node
  // answers -1.
  if (!Node || Node->HasChildren() || !Node->IsLast()) return -1;
  int Result = 0;
  for (int I = 0, N = GetRowFooterCount(Node); I < N; ++I)
    if (GetRowFooterLevel(Node, I) < Level) ++Result;
  return Result;
}

// ---- sizing limits and results ----

void TCustomzvTreeList::GetBandSizingLimits(int VisibleBand, int& Min, int& Max) {
  // Limits are in client coordinates: the band's left edge plus its minimum width, plus the indent
  // for the first band.
  Min = EntryLeft(VisibleBand, -1) + GetBandMinWidth(VisibleBand) + (VisibleBand == 0 ? GetFirstBandIndent() : 0);
  Max = IsBandFullSizing(VisibleBand) ? 100000 : ClientRect().Width() - 2;
}

void TCustomzvTreeList::GetColumnSizingLimits(int Column, int& Min, int& Max) {
  TzvTreeListDrawInfo Info;
  // The whole draw layout is built only to find the column's cell and its band. If the column is
  // not drawn, Left and BandRight stay 0.
  CalcDrawInfo(Info);
  int Left = 0, BandRight = 0;
  bool First = false;
  for (const TzvDrawHeaderCell& C : Info.HeaderCells)
    if (C.Column == Column) {
      Left = C.CellRect.Left;
      First = C.FirstColumnOfFirstBand;
      for (const TzvDrawBand& B : Info.Bands)
        if (B.VisibleIndex == C.BandIndex) BandRight = B.BandRect.Right;
      break;
    }
  TRect Client = Info.ClientRect;
  FreeDrawInfo(Info);
  Min = Left + GetColumnMinWidth(Column) + (First ? GetFirstBandIndent() : 0);
  if (!IsAutoWidth() && IsHeaderFullSizing(Column))
    Max = 100000;
  else if (IsBandSizedByHeaders())
    Max = Client.Width() - 1;
  else
    Max = BandRight;
}

void TCustomzvTreeList::GetBandPanelSizingPos(int Y, int& Min, int& Max) {
  int Top = ClientRect().Top + FTopPanelHeight;
  int Count = 1;
  for (int K = 2; K <= GetBandMaxRowCount(); ++K) {
    // The threshold between K-1 and K rows is halfway between their panel heights. For example,
    // with Top 0 and heights 20 and 40, Y 29 snaps to 20 and Y 30 snaps to 40.
    int Middle = (2 * Top + GetBandPanelHeight(K - 1) + GetBandPanelHeight(K)) / 2;
    if (Y < Middle) break;
    Count = K;
  }
  // Min and Max are equal, so the drag snaps to a whole band row count.
  Min = Max = Top + GetBandPanelHeight(Count);
}

void TCustomzvTreeList::GetHeaderPanelSizingPos(int Y, int& Min, int& Max) {
  int Top = ClientRect().Top + FTopPanelHeight + FBandPanelHeight;
  // A row height of at least 1 keeps the division below from dividing by zero.
  int Row = std::max(FHeaderRowHeight, 1);
  // Y is rounded to the nearest row count between 1 and the panel's maximum. For example, with Top
  // 50, Row 18 and Y 80, (80 + 9 - 50) / 18 = 2, giving 86.
  int Count = std::clamp((Y + Row / 2 - Top) / Row, 1, std::max(GetHeaderPanelMaxRowCount(), 1));
  Min = Max = Top + Count * Row;
}

void TCustomzvTreeList::GetRowSizingLimits(TzvTreeListNode* Node, int& Min, int& Max) {
  TRect Row;
  GetNodeRect(Node, Row);
  Min = Row.Top + CalcRowHeight(Node, FRowHeight, true);
  TRect Rows;
  GetRowsRect(Rows);
  // The row may be dragged down to the bottom of the rows area when a footer is shown, and to the
  // client bottom otherwise.
  Max = FFooterHeight > 0 ? Rows.Bottom - 1 : ClientRect().Bottom - 1;
}

int TCustomzvTreeList::BandRowCountAt(int Y) {
  int Top = ClientRect().Top + FTopPanelHeight;
  int Count = 0;
  // This counts band row levels whose full panel height ends at or above Y, so Y above the first
  // level's bottom gives 0.
  for (int K = 1; K <= GetBandMaxRowCount() && Top + GetBandPanelHeight(K) <= Y; ++K) Count = K;
  return Count;
}

int TCustomzvTreeList::HeaderRowCountAt(int Y) {
  int Top = ClientRect().Top + FTopPanelHeight + FBandPanelHeight;
  int Row = std::max(FHeaderRowHeight, 1);
  // Like GetHeaderPanelSizingPos, this rounds to the nearest row count, but it has no upper clamp,
  // only a floor of 1.
  return std::max((Y - Top + Row / 2) / Row, 1);
}

int TCustomzvTreeList::RowLineHeightFor(TzvTreeListNode* Node, int Height) {
  int Line = FRowHeight;
  // FDefaultRowHeight is answered when there is no node, when Height is below FRowHeight, or when
  // even FRowHeight gives too tall a row. Otherwise the result is the largest line height whose
  // row fits Height.
  if (!Node || Height < Line || CalcRowHeight(Node, Line, true) > Height) return FDefaultRowHeight;
  // The search stops at Height itself, so a row that does not grow with its lines cannot loop.
  while (Line < Height && CalcRowHeight(Node, Line + 1, true) <= Height) ++Line;
  return Line;
}

// The left edge of a band's entry (ColumnIndex -1) or of a column's header cell in the layout.
int TCustomzvTreeList::EntryLeft(int VisibleBandIndex, int ColumnIndex) {
  TzvTreeListDrawInfo Info;
  CalcDrawInfo(Info);
  // An entry that is not drawn reports the left edge of the rows area. When several entries match,
  // the last one wins.
  int Left = Info.RowsRect.Left;
  if (ColumnIndex < 0) {
    for (const TzvDrawBand& B : Info.Bands)
      if (B.VisibleIndex == VisibleBandIndex) Left = B.BandRect.Left;
  } else {
    for (const TzvDrawHeaderCell& C : Info.HeaderCells)
      if (C.Column == ColumnIndex) Left = C.CellRect.Left;
  }
  FreeDrawInfo(Info);
  return Left;
}

// For example, a band whose left edge is at 100 and a cursor at 249 give a width of 151.
int TCustomzvTreeList::BandWidthAt(int VisibleBandIndex, int X) { return X - EntryLeft(VisibleBandIndex, -1) + 2; }

int TCustomzvTreeList::ColumnWidthAt(int ColumnIndex, int X) { return X - EntryLeft(-1, ColumnIndex) + 1; }

// ---- applying sizes ----

void TCustomzvTreeList::SetBandWidthAuto(int VisibleBand, int Width) {
  int Count = GetVisibleBandCount();
  if (VisibleBand < 0 || VisibleBand >= Count) return;
  TUpdateScope Bracket(this);
  int Indent = GetFirstBandIndent();
  // Widths are handled without the first band's indent, so ShareDifference moves only real band
  // width.
  if (VisibleBand == 0) Width -= Indent;
  std::vector<int> Widths(static_cast<size_t>(Count));
  for (int B = 0; B < Count; ++B) Widths[size_t(B)] = GetBandDisplayWidth(B) - (B == 0 ? Indent : 0);
  auto [Old, New] = ShareDifference(Widths, VisibleBand, Width);
  // Bands that are not visible are scaled by the same ratio as the bands that gave up or took the
  // width.
  if (Old > 0) ScaleHiddenBands(New, Old);
  for (int B = 0; B < Count; ++B) {
    if (IsBandHeaderWidth()) {
      // The caches are rebuilt before each band, so every band's scaling reads caches built after
      // the previous band's columns changed.
      BuildBandCaches(true);
      SetBandWidthScaled(B, Widths[size_t(B)]);
    } else {
      SetVisibleBandWidth(B, Widths[size_t(B)]);
    }
  }
}

void TCustomzvTreeList::SetBandWidthScaled(int VisibleBand, int Width) {
  if (VisibleBand < 0 || VisibleBand >= GetVisibleBandCount()) return;
  std::optional<TUpdateScope<TCustomzvTreeList>> Bracket;
  // A scope is opened only when none is already held, so a call from SetBandWidthAuto runs inside
  // that call's own scope.
  if (FLockCount == 0) Bracket.emplace(this);
  int Indent = GetFirstBandIndent();
  if (VisibleBand == 0) Width -= Indent;
  int Old = GetBandDisplayWidth(VisibleBand);
  // Every display width is taken before any column changes, as they depend on one another.
  std::vector<std::pair<int, int>> Columns;
  for (int R = 0, Rows = GetBandHeaderRowCount(VisibleBand); R < Rows; ++R)
    for (int P = 0, N = GetHeaderRowColumnCount(VisibleBand, R); P < N; ++P) {
      int Column = GetHeaderRowColumn(VisibleBand, R, P);
      int Display = GetColumnDisplayWidth(Column) - (VisibleBand == 0 && P == 0 ? Indent : 0);
      Columns.emplace_back(Column, Display);
    }
  // Each column keeps its proportion of the band. For example, Old 200 and Width 300 turn a column
  // shown at 80 into 120. When Old is 0, columns keep their display widths.
  for (auto [Column, Display] : Columns) SetColumnWidth(Column, ScaledBy(Display, Width, Old));
  ScaleHiddenColumns(VisibleBand, Width, Old);
  SetVisibleBandWidth(VisibleBand, Width);
}

void TCustomzvTreeList::SetColumnWidthShared(int VisibleBand, int Column, int Width) {
  TUpdateScope Bracket(this);
  BuildBandCaches(false);
  int Band, Row, Position;
  // A column that is not in the given visible band is left as it is.
  if (!FindHeaderPlace(Column, Band, Row, Position) || Band != VisibleBand) return;
  int Indent = GetFirstBandIndent();
  int Count = GetHeaderRowColumnCount(Band, Row);
  std::vector<int> Ids(static_cast<size_t>(Count)), Widths(static_cast<size_t>(Count));
  for (int P = 0; P < Count; ++P) {
    Ids[size_t(P)] = GetHeaderRowColumn(Band, Row, P);
    Widths[size_t(P)] = GetColumnDisplayWidth(Ids[size_t(P)]) - (Band == 0 && P == 0 ? Indent : 0);
  }
  if (Band == 0 && Position == 0) Width -= Indent;
  int OldBand = GetBandDisplayWidth(Band);
  // Only the sized column's row neighbours absorb the change; the band's total follows the new row
  // sum.
  auto [Old, New] = ShareDifference(Widths, Position, Width);
  if (Old > 0) ScaleHiddenColumns(Band, New, Old);
  int NewRow = 0;
  for (int P = 0; P < Count; ++P) {
    SetColumnWidth(Ids[size_t(P)], Widths[size_t(P)]);
    NewRow += Widths[size_t(P)];
  }
  // In header-width mode, the other header rows are rescaled from the old band width to the new
  // row sum, so every row again spans the same band.
  if (!IsBandHeaderWidth() || OldBand <= 0) return;
  for (int R = 0, Rows = GetBandHeaderRowCount(Band); R < Rows; ++R) {
    if (R == Row) continue;
    for (int P = 0, N = GetHeaderRowColumnCount(Band, R); P < N; ++P) {
      int Other = GetHeaderRowColumn(Band, R, P);
      SetColumnWidth(Other, MulDiv(GetColumnWidth(Other), NewRow, OldBand));
    }
  }
}

void TCustomzvTreeList::SetColumnWidthInBand(int VisibleBand, int Column, int Width) {
  TUpdateScope Bracket(this);
  int Band, Row, Position;
  if (!FindHeaderPlace(Column, Band, Row, Position) || Band != VisibleBand) return;
  int Indent = GetFirstBandIndent();
  int OldBand = GetBandDisplayWidth(Band);
  // The band grows or shrinks by exactly the column's change. For example, OldBand 300, a column
  // shown at 100 and Width 140 give NewBand 340.
  int NewBand = Width + OldBand - GetColumnDisplayWidth(Column);
  struct TChange {
    int Column, Width;
  };
  std::vector<TChange> Changes;
  for (int R = 0, Rows = GetBandHeaderRowCount(Band); R < Rows; ++R) {
    int N = GetHeaderRowColumnCount(Band, R), Given = 0;
    for (int P = 0; P < N; ++P) {
      int Id = GetHeaderRowColumn(Band, R, P);
      int Display = GetColumnDisplayWidth(Id);
      // In the sized column's row the other columns keep their widths, while the other rows scale
      // to the new band. The last column of each row takes the remainder.
      int New = P == N - 1 ? NewBand - Given : R == Row ? (Id == Column ? Width : Display)
                                                         : ScaledBy(Display, NewBand, OldBand);
      Given += New;
      Changes.push_back({Id, New - (Band == 0 && P == 0 ? Indent : 0)});
    }
  }
  // Every new width is collected before any is set, because display widths read during the loop
  // depend on the current stored widths.
  for (const TChange& C : Changes) SetColumnWidth(C.Column, C.Width);
  ScaleHiddenColumns(Band, NewBand, OldBand);
}

void TCustomzvTreeList::FreezeDisplayWidths() {
  // The current display widths are written back through the sizing path: through the first column
  // when there is one header-width band, and through band 0 otherwise.
  if (IsBandHeaderWidth() && GetVisibleColumnCount() > 0 && GetVisibleBandCount() == 1) {
    int Column = GetAbsoluteColumnIndex(0);
    SetColumnWidthShared(0, Column, GetColumnDisplayWidth(Column));
  } else if (GetVisibleBandCount() > 0) {
    SetBandWidthAuto(0, GetBandDisplayWidth(0) + GetFirstBandIndent());
  }
}

// ---- row footer lines ----

void TCustomzvTreeList::GetRowFooterRect(TzvTreeListNode* Node, int FooterIndex, TRect& Rect,
                                         const TzvTreeListDrawInfo& Info, int GridLine, int RowFootersTop) {
  int Level = GetRowFooterLevel(Node, FooterIndex);
  // Each footer is indented one FIndent deeper than its level. A footer with no level (-1) is not
  // indented.
  int Offset = Level == -1 ? 0 : (Level + 1) * FIndent;
  const TRect& Rows = Info.RowsRect;
  Rect = {Rows.Left + Offset, RowFootersTop + FooterIndex * FRowFooterHeight,
          Rows.Left + GetBandsTotalWidth() - GridLine, RowFootersTop + (FooterIndex + 1) * FRowFooterHeight};
  // Horizontal scrolling moves the left edge only when no band is fixed on the left, while the
  // right edge always scrolls.
  if (Info.LeftFixedBand == -1) Rect.Left -= FLeftCoord;
  Rect.Right -= FLeftCoord;
  // With a band fixed on the right, the footer is clipped to the rows area and reaches at least to
  // that band's left edge.
  if (Info.RightFixedBand != -1) {
    if (Rect.Right >= Rows.Right) Rect.Right = Rows.Right - GridLine;
    Rect.Left = std::min(Rect.Left, Info.RightFixedBandRect.Left);
  }
  // The footer never starts left of the rows area.
  Rect.Left = std::max(Rect.Left, Rows.Left);
}
