// The tree list's paint: panels, header cells, new-item row, indicator, footer and the rows in two passes
// (tree part, then cells), all from one layout; grid lines are gathered and drawn in one call.

#include <algorithm>

#include "editors/zvHalftone.h"
#include "platform/base/Guards.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "treelist/zvTLPaint.h"

namespace {

// The width in pixels of one tree level. Indents, tree lines, buttons and the level columns are
// all multiples of it.
constexpr int LevelWidth = 16;

// An empty rectangle is rejected before GDI is asked whether any part of it lies in the clip.
bool InClip(HDC DC, const TRect& R) { return R.Right > R.Left && R.Bottom > R.Top && RectVisible(DC, &R); }

void Fill(HDC DC, const TRect& R, HBRUSH Brush) {
  if (R.Right > R.Left && R.Bottom > R.Top) FillRect(DC, &R, Brush);
}

// Narrows the clip region for one piece of drawing and puts it back on leaving.
struct TClipScope {
  HDC DC;
  int Saved = 0;
  TClipScope(HDC ADC, const TRect* R) : DC(ADC) {
    // A null rectangle saves nothing, and the destructor then does nothing. Saved stays 0 if
    // SaveDC fails.
    if (!R) return;
    Saved = SaveDC(DC);
    IntersectClipRect(DC, R->Left, R->Top, R->Right, R->Bottom);
  }
  ~TClipScope() {
    if (Saved) RestoreDC(DC, Saved);
  }
};

}  // namespace

// Deletes the brushes made for one paint, skipping null entries such as columns that use the
// control's color. Shadow is a system color brush and is not deleted.
TCustomzvTreeList::TPaintObjects::~TPaintObjects() {
  for (HBRUSH B : {Band, Header, Group, Color, Highlight, TreeLine, HideSelection, RowFooter, FixedBandLine})
    if (B) DeleteObject(B);
  for (auto* List : {&ColumnBrushes, &LevelBrushes, &Extra})
    for (HBRUSH B : *List)
      if (B) DeleteObject(B);
  if (Bitmap) Bitmap->Free();
}

// The in-place editor having focus counts as the control being focused, so the selection stays
// highlighted while a cell is edited.
bool TCustomzvTreeList::IsControlFocused() { return Focused() || (FInplaceEditor && FInplaceEditor->HasFocus()); }

// Without custom level colors, every level shares the group brush. Otherwise the brushes are
// cached per level, grown on demand, and made once per paint through DoGetLevelColor; a negative
// level is treated as 0.
HBRUSH TCustomzvTreeList::LevelBrush(int Level) {
  if (!IsCustomLevelColor()) return FPaint->Group;
  auto& List = FPaint->LevelBrushes;
  if (Level < 0) Level = 0;
  if (size_t(Level) >= List.size()) List.resize(size_t(Level) + 1, nullptr);
  if (!List[size_t(Level)]) {
    TColor C = FGroupNodeColor;
    DoGetLevelColor(Level, C);
    List[size_t(Level)] = CreateSolidBrush(ColorToRGB(C));
  }
  return List[size_t(Level)];
}

// The cases are tried in order. First, a foreign drag over an unfocused control highlights the
// focused node. Then unselected cells, or a hidden selection, get the level color for group rows
// in grid style, or else the column's own brush or the control color. Selected cells get the
// highlight when focused, otherwise the hide-selection colors. A HeaderCell of -1 means no column.
TCustomzvTreeList::TCellColors TCustomzvTreeList::GetCellColors(TzvTreeListNode* Node, bool Selected,
                                                                bool ControlFocused, int HeaderCell, int Level,
                                                                bool HasChildren, bool IsGroupRow) {
  TCellColors R;
  if (!ControlFocused && FDragOverObject && Node && Node == FFocusedNode)
    return {FPaint->Highlight, FHighlightTextColor, FHighlightColor};
  if (!Selected || (FHideSelection && !ControlFocused)) {
    if (FGridStyle && (HasChildren || IsGroupRow)) {
      R.Brush = LevelBrush(Level);
      // clNone means the group text is drawn in the font's color.
      R.TextColor = FGroupNodeTextColor == clNone ? Font()->Color() : FGroupNodeTextColor;
      R.BkColor = FGroupNodeColor;
      if (IsCustomLevelColor()) DoGetLevelColor(Level, R.BkColor);
      return R;
    }
    R.TextColor = Font()->Color();
    if (HeaderCell >= 0 && size_t(HeaderCell) < FPaint->ColumnBrushes.size() &&
        FPaint->ColumnBrushes[size_t(HeaderCell)]) {
      R.Brush = FPaint->ColumnBrushes[size_t(HeaderCell)];
      R.BkColor = FPaint->ColumnColors[size_t(HeaderCell)];
    } else {
      R.Brush = FPaint->Color;
      R.BkColor = Color();
    }
    return R;
  }
  if (ControlFocused) return {FPaint->Highlight, FHighlightTextColor, FHighlightColor};
  return {FPaint->HideSelection, FHideSelectionTextColor, FHideSelectionColor};
}

// An empty rectangle gets no mark. A focused control draws the focus mark unless the option hides
// it; an unfocused one draws an inverted frame unless that is hidden or a foreign drag is over the
// control.
void TCustomzvTreeList::DrawFocusMarkByRule(HDC DC, const TRect& Rect) {
  if (IsRectEmpty(&Rect)) return;
  if (IsControlFocused()) {
    if (!(FTLOptions & tloHideFocusRect)) DrawFocusMark(DC, Rect);
  } else if (!FHideFocusRect && !FDragOverObject) {
    DrawInvertedFrame(DC, Rect);
  }
}

// ---- the paint ----

void TCustomzvTreeList::Paint() {
  // A failing custom-draw handler ends here, after everything the paint made is freed: the window
  // server's paint bracket is closed normally and the next paint starts afresh.
  try {
    // Custom-draw handlers run inside PaintAll, so any exception they raise is reported here.
    PaintAll();
  } catch (...) {
    Application->HandleException(this);
  }
}

// The scope guards run in reverse order: FPaint and FWorkBitmap are cleared before Objects is
// destroyed, then the layout is freed and the feedback unlocked. So FPaint never points at a
// destroyed object.
void TCustomzvTreeList::PaintAll() {
  LockFeedback();
  TScopeExit Unlock([this] { UnlockFeedback(); });
  TzvTreeListDrawInfo D;
  TScopeExit FreeInfo([this, &D] { FreeDrawInfo(D); });
  CalcDrawInfo(D);
  TPaintObjects Objects;
  FPaint = &Objects;
  TScopeExit Forget([this] {
    FPaint = nullptr;
    FWorkBitmap = nullptr;
  });
  Objects.Bitmap = New<TBitmap>();
  FWorkBitmap = Objects.Bitmap;
  auto Solid = [](TColor C) { return CreateSolidBrush(ColorToRGB(C)); };
  Objects.Band = Solid(FBandColor);
  Objects.Header = Solid(FHeaderColor);
  Objects.Group = Solid(FGroupNodeColor);
  Objects.Color = Solid(Color());
  Objects.Highlight = Solid(FHighlightColor);
  Objects.TreeLine = Solid(FTreeLineColor);
  Objects.HideSelection = Solid(FHideSelectionColor);
  Objects.RowFooter = Solid(FRowFooterColor);
  Objects.FixedBandLine = Solid(FFixedBandLineColor);
  Objects.Shadow = GetSysColorBrush(COLOR_BTNSHADOW);
  const COLORREF Own = ColorToRGB(Color());
  // The column brushes and colors run parallel to HeaderCells, indexed by header cell rather than
  // by column. A null brush marks a column whose color matches the control, so GetCellColors falls
  // back to FPaint->Color.
  Objects.ColumnBrushes.reserve(D.HeaderCells.size());
  Objects.ColumnColors.reserve(D.HeaderCells.size());
  for (const TzvDrawHeaderCell& C : D.HeaderCells) {
    TColor CC = GetColumnColor(C.Column);
    Objects.ColumnColors.push_back(CC);
    Objects.ColumnBrushes.push_back(ColorToRGB(CC) != Own ? Solid(CC) : nullptr);
  }

  // The panels are painted first. PaintIndicator and PaintFooter take their rectangles out of the
  // clip, so PaintRows cannot draw over them.
  HDC DC = Canvas()->Handle();
  if (InClip(DC, D.TopPanelRect)) DrawTopPanel(Canvas(), D.TopPanelRect, Objects.Header);
  PaintBands(D);
  PaintHeaders(D);
  PaintNewItemRow(D);
  PaintIndicator(D);
  PaintFooter(D);
  PaintRows(D);
}

namespace {
// Selects Font for the text of a part of the paint.
void UseFont(TCanvas* Canvas, TFont* Font) {
  // The font is selected into the raw DC and its color set there, because the drawing calls below
  // use the DC directly.
  Canvas->Font()->Assign(Font);
  HDC DC = Canvas->Handle();
  SelectObject(DC, Canvas->Font()->Handle());
  SetTextColor(DC, ColorToRGB(Font->Color()));
}
}  // namespace

void TCustomzvTreeList::PaintBands(const TzvTreeListDrawInfo& D) {
  HDC DC = Canvas()->Handle();
  if (InClip(DC, D.BandIndicatorRect))
    DrawCornerButton(DC, D.BandIndicatorRect, FPaint->Band, FBandButtonDown, IsFlatLook());
  // The corner button is drawn even when there is no band panel.
  if (IsRectEmpty(&D.BandPanelRect)) return;
  UseFont(Canvas(), FBandFont);
  for (const TzvDrawBand& B : D.Bands) {
    if (!InClip(DC, B.ClipRect)) continue;
    std::string Text = GetVisibleBandCaption(B.VisibleIndex);
    TAlignment Alignment = GetVisibleBandAlignment(B.VisibleIndex);
    HBRUSH Brush = FPaint->Band;
    bool Done = false;
    // For custom drawing, the canvas font is saved in FWorkFont and restored afterwards, so the
    // handler's font changes affect only this band. The clip is narrowed only when the band is
    // cut.
    if (IsCustomDrawBand()) {
      FWorkFont->Assign(Canvas()->Font());
      const bool Cut = !EqualRect(&B.ClipRect, &B.BandRect);
      TClipScope Clip(DC, Cut ? &B.ClipRect : nullptr);
      TColor C = FBandColor;
      DoCustomDrawBand(B.VisibleIndex, Canvas(), B.BandRect, B.ClipRect, Text, C, Canvas()->Font(), Alignment, Done);
      // A color changed by the handler gets its own brush through FPaint->Make. If Done is set,
      // the handler drew the band itself.
      if (!Done && ColorToRGB(C) != ColorToRGB(FBandColor)) Brush = FPaint->Make(C);
      if (!Done) {
        // The canvas handle is read again after the handler instead of reusing DC.
        HDC H = Canvas()->Handle();
        SelectObject(H, Canvas()->Font()->Handle());
        SetTextColor(H, ColorToRGB(Canvas()->Font()->Color()));
        DrawHeaderCell(H, B.BandRect, B.ClipRect, 0, nullptr, 0, Alignment, FBandRowCount > 1,
                       B.VisibleIndex == FPressedBand && FBandPressedLook, IsFlatLook(), Text, FWorkBitmap, Brush);
      }
      UseFont(Canvas(), FWorkFont);
      continue;
    }
    DrawHeaderCell(DC, B.BandRect, B.ClipRect, 0, nullptr, 0, Alignment, FBandRowCount > 1,
                   B.VisibleIndex == FPressedBand && FBandPressedLook, IsFlatLook(), Text, FWorkBitmap, Brush);
  }
  // The fixed band lines, from the band panel down to the rows.
  const int Top = D.BandPanelRect.Top, Bottom = D.RowsRect.Top;
  // The fixed band lines are drawn after every band, so no band cell covers them.
  if (D.LeftFixedBand != -1)
    Fill(DC, {D.LeftFixedBandRect.Right - FFixedBandLineWidth, Top, D.LeftFixedBandRect.Right, Bottom},
         FPaint->FixedBandLine);
  if (D.RightFixedBand != -1)
    Fill(DC, {D.RightFixedBandRect.Left, Top, D.RightFixedBandRect.Left + FFixedBandLineWidth, Bottom},
         FPaint->FixedBandLine);
}

void TCustomzvTreeList::PaintHeaders(const TzvTreeListDrawInfo& D) {
  HDC DC = Canvas()->Handle();
  if (InClip(DC, D.HeaderIndicatorRect))
    DrawCornerButton(DC, D.HeaderIndicatorRect, FPaint->Header, FHeaderButtonDown, IsFlatLook());
  if (IsRectEmpty(&D.HeaderPanelRect)) return;
  UseFont(Canvas(), FHeaderFont);
  for (const TzvDrawHeaderCell& C : D.HeaderCells) {
    // BelowRect is the space under a header cell that ends above the last header row. It is filled
    // before the cell's own clip test.
    if (!IsRectEmpty(&C.BelowRect) && InClip(DC, C.BelowRect)) Fill(DC, C.BelowRect, FPaint->Shadow);
    if (!InClip(DC, C.ClipRect)) continue;
    std::string Text = GetColumnHeaderCaption(C.Column);
    TAlignment Alignment = GetColumnHeaderAlignment(C.Column);
    TBitmap* Glyph = HasColumnHeaderGlyph(C.Column) ? GetColumnHeaderGlyph(C.Column) : nullptr;
    TzvTreeListColumnSort Sorted = GetColumnSorted(C.Column);
    // The kind passed to DrawHeaderCell: 0 for a cell alone in its row, 2 for the first, 1 for the
    // last, 3 for one in between.
    const int Kind = C.FirstInRow && C.LastInRow ? 0 : C.FirstInRow ? 2 : C.LastInRow ? 1 : 3;
    // A cell is multi-line when it spans several header rows or the header has more than one line.
    const bool MultiLine = C.RowSpan > 1 || FHeaderLineCount > 1;
    const bool Pressed = C.Column == FPressedColumn && FHeaderPressedLook;
    HBRUSH Brush = FPaint->Header;
    bool Done = false;
    if (IsCustomDrawHeader(C.Column)) {
      FWorkFont->Assign(Canvas()->Font());
      const bool Cut = !EqualRect(&C.ClipRect, &C.CellRect);
      TClipScope Clip(DC, Cut ? &C.ClipRect : nullptr);
      TColor Color = FHeaderColor;
      DoCustomDrawHeader(C.Column, Canvas(), C.CellRect, C.ClipRect, Text, Color, Canvas()->Font(), Alignment,
                         Sorted, Done);
      if (!Done) {
        if (ColorToRGB(Color) != ColorToRGB(FHeaderColor)) Brush = FPaint->Make(Color);
        HDC H = Canvas()->Handle();
        SelectObject(H, Canvas()->Font()->Handle());
        SetTextColor(H, ColorToRGB(Canvas()->Font()->Color()));
        DrawHeaderCell(H, C.CellRect, C.ClipRect, Kind, Glyph, int(Sorted), Alignment, MultiLine, Pressed,
                       IsFlatLook(), Text, FWorkBitmap, Brush);
      }
      UseFont(Canvas(), FWorkFont);
      continue;
    }
    DrawHeaderCell(DC, C.CellRect, C.ClipRect, Kind, Glyph, int(Sorted), Alignment, MultiLine, Pressed,
                   IsFlatLook(), Text, FWorkBitmap, Brush);
  }
  for (const TzvDrawEmptyBand& E : D.EmptyBands)
    if (InClip(DC, E.Rect)) Fill(DC, E.Rect, FPaint->Shadow);
}

void TTreeListLines::Draw(HDC DC, TColor Color) {
  // Every pixel of a line is tested against the clip region, so the segments are first cut to the clip
  // box: a paint of a strip then costs the strip.
  TRect Box;
  // With an empty clip there is nothing to draw.
  if (GetClipBox(DC, &Box) == NULLREGION) return;
  size_t Kept = 0;
  for (size_t I = 0; I < Counts.size(); ++I) {
    TPoint A = Points[2 * I], B = Points[2 * I + 1];
    // Each segment is a pair of points and is either vertical or horizontal. Example: a clip box
    // from 100 to 200 cuts a vertical segment from 50 to 300 down to 100..200; a segment left with
    // no length is dropped.
    if (A.X == B.X) {
      if (A.X < Box.Left || A.X >= Box.Right) continue;
      A.Y = std::max(A.Y, int(Box.Top));
      B.Y = std::min(B.Y, int(Box.Bottom));
      if (A.Y >= B.Y) continue;
    } else {
      if (A.Y < Box.Top || A.Y >= Box.Bottom) continue;
      A.X = std::max(A.X, int(Box.Left));
      B.X = std::min(B.X, int(Box.Right));
      if (A.X >= B.X) continue;
    }
    // Kept segments are packed to the front in place; Counts keeps one entry per remaining
    // segment.
    Points[2 * Kept] = A;
    Points[2 * Kept + 1] = B;
    ++Kept;
  }
  Points.resize(2 * Kept);
  Counts.resize(Kept);
  if (Counts.empty()) return;
  // One pen draws every segment in one call, and the old pen is selected back before the pen is
  // deleted.
  HPEN Pen = CreatePen(PS_SOLID, 1, ColorToRGB(Color));
  HGDIOBJ Old = SelectObject(DC, Pen);
  PolyPolyline(DC, Points.data(), Counts.data(), int(Counts.size()));
  SelectObject(DC, Old);
  DeleteObject(Pen);
}

namespace {

// Where cells of the rows, the new-item row and the footer end, and which of them are clipped to the
// scrolling part of the row.
struct TCellGeometry {
  // The geometry of one paint, built once per part from the layout.
  const TzvTreeListDrawInfo& D;
  bool ShowGrid = false, ColumnLines = false, Clipping = false;
  int Shift = 0;  // LeftCoord without a left fixed band
  int ScrollLeft = 0, ScrollRight = 0;
  int RightmostBand = -1;
  int Total = 0;

  bool NoRightLine(const TzvDrawHeaderCell& C) const {
    // The last cell of the left fixed band, and the last cell of the last scrolling band, get no
    // line on their right.
    return C.LastInRow && (C.BandIndex == D.LeftFixedBand || C.BandIndex == D.LastScrollingBand);
  }
  bool Scrolling(const TzvDrawHeaderCell& C) const {
    return C.BandIndex != D.LeftFixedBand && C.BandIndex != D.RightFixedBand;
  }
  void AdjustRight(const TzvDrawHeaderCell& C, TRect& R) const {
    // With column lines, a cell gives its last pixel to its right line. Without them, only the
    // rightmost band's last cell gives one up, and only when the grid is shown.
    if (ColumnLines) {
      if (!NoRightLine(C)) --R.Right;
    } else if (ShowGrid && C.LastInRow && C.BandIndex == RightmostBand) {
      --R.Right;
    }
  }
  // The clip of a scrolling band's cell while the bands are clipped; nil otherwise.
  const TRect* Clip(const TzvDrawHeaderCell& C, int Top, int Bottom, TRect& Out) const {
    // The clip is the scrolling part between the fixed bands, from Top to Bottom.
    if (!Clipping || !Scrolling(C)) return nullptr;
    Out = {ScrollLeft, Top, ScrollRight, Bottom};
    return &Out;
  }
  bool LineShown(const TzvDrawHeaderCell& C, int X) const {
    // A line in a scrolling band is drawn only inside the scrolling part, so it never shows over a
    // fixed band.
    return !Clipping || !Scrolling(C) || (X >= ScrollLeft && X < ScrollRight);
  }
  // Right edge of a whole-row rectangle (group row, preview, row mark).
  int WholeRight() const {
    // Example: rows from 20, bands 500 wide, scrolled by 100, grid shown: 20 + 500 - 1 - 100 =
    // 419. A right fixed band caps this at the rows' right edge minus the grid pixel.
    int R = D.RowsRect.Left + Total - (ShowGrid ? 1 : 0) - Shift;
    if (D.RightFixedBand != -1) R = std::min(R, D.RowsRect.Right - (ShowGrid ? 1 : 0));
    return R;
  }
};

}  // namespace

namespace {
TCellGeometry Geometry(TCustomzvTreeList* Tree, const TzvTreeListDrawInfo& D) {
  TCellGeometry G{D};
  G.ShowGrid = Tree->ShowGrid();
  // Column lines need both the grid and the preview grid.
  G.ColumnLines = Tree->ShowGrid() && Tree->ShowPreviewGrid();
  G.Shift = D.LeftFixedBand == -1 ? Tree->LeftCoord() : 0;
  G.Total = Tree->GetBandsTotalWidth();
  // Clipping happens only when the bands are wider than the rows and there is a fixed band or a
  // horizontal scroll.
  G.Clipping = G.Total > D.RowsRect.Width() &&
               (D.LeftFixedBand != -1 || D.RightFixedBand != -1 || Tree->LeftCoord() != 0);
  G.ScrollLeft = D.LeftFixedBand != -1 ? D.LeftFixedBandRect.Right : D.RowsRect.Left;
  G.ScrollRight = D.RightFixedBand != -1 ? D.RightFixedBandRect.Left : D.RowsRect.Right;
  G.RightmostBand = D.Bands.empty() ? -1 : D.Bands.back().VisibleIndex;
  return G;
}
}  // namespace

void TCustomzvTreeList::PaintNewItemRow(const TzvTreeListDrawInfo& D) {
  HDC DC = Canvas()->Handle();
  const TRect& N = D.NewItemRowRect;
  if (!InClip(DC, N)) return;
  const TCellGeometry G = Geometry(this, D);
  // The separator strip at the bottom of the row is 5 pixels high in the flat look and 6
  // otherwise.
  const int Sep = IsFlatLook() ? 5 : 6;
  const TRect& Rows = D.RowsRect;
  // The strip spans all the bands, shifted by the scroll, and reaches the right edge when there is
  // a right fixed band.
  TRect S{Rows.Left - G.Shift, N.Bottom - Sep, Rows.Left - G.Shift + G.Total, N.Bottom};
  if (D.RightFixedBand != -1) S.Right = Rows.Right;
  if (InClip(DC, S)) DrawLookFrame(DC, S, FPaint->Header, 0, false, IsFlatLook());
  if (FIndicatorWidth > 0) {
    TRect I{N.Left, N.Top, N.Left + FIndicatorWidth, N.Bottom};
    if (InClip(DC, I)) DrawIndicatorCell(DC, I, I, 3, IsFlatLook(), FWorkBitmap, FPaint->Header);
  }
  const bool Active = IsNewItemRowActive();
  const bool Focused = IsControlFocused();
  const int FocusedColumn = GetFocusedAbsoluteIndex();
  const int Top = N.Top, Bottom = N.Bottom - Sep;
  TTreeListLines Lines;
  UseFont(Canvas(), Font());
  TRect Clip{};
  for (size_t I = 0; I < D.HeaderCells.size(); ++I) {
    const TzvDrawHeaderCell& C = D.HeaderCells[I];
    // Every cell takes one default row height from the top of the row, whichever header row it
    // belongs to.
    TRect R{C.CellRect.Left, Top, C.CellRect.Right, Top + FDefaultRowHeight};
    G.AdjustRight(C, R);
    if (G.ColumnLines) --R.Bottom;
    const bool IsFocusedColumn = C.Column == FocusedColumn;
    bool Selected = false;
    // Row select, or multi-select without invert, selects every cell. Invert select selects every
    // cell except the focused column. Otherwise only the focused column is selected.
    if (Active) {
      if (IsRowSelect() || (IsMultiSelect() && !IsInvertSelect()))
        Selected = true;
      else
        Selected = IsInvertSelect() ? !IsFocusedColumn : IsFocusedColumn;
    }
    {
      TClipScope Scope(DC, G.Clip(C, Top, Bottom, Clip));
      if (InClip(DC, R)) {
        // The cell colors are asked for with the focused node, level 0, and no children or group
        // row.
        TCellColors Colors = GetCellColors(FFocusedNode, Selected, Focused, int(I), 0, false, false);
        SetTextColor(DC, ColorToRGB(Colors.TextColor));
        SetBkColor(DC, ColorToRGB(Colors.BkColor));
        DrawCell(Canvas(), R, FWorkBitmap, nullptr, C.Column, -1, Selected, false, Colors.BkColor, Colors.Brush,
                 IsColumnMultiLine(C.Column), 2, C.FirstColumnOfFirstBand, C.LastColumnOfLastBand);
        DC = Canvas()->Handle();
      }
      // The cell focus mark is drawn only in single-cell mode, inside the cell's edge.
      if (Active && !IsRowSelect() && !IsInvertSelect() && IsFocusedColumn && Selected) {
        TRect M = R;
        InflateRect(&M, -1, -1);
        DrawFocusMarkByRule(DC, M);
      }
    }
    if (G.ColumnLines) {
      Lines.Horz(R.Left, R.Right, R.Bottom);
      if (!G.NoRightLine(C) && G.LineShown(C, R.Right)) Lines.Vert(R.Right, R.Top, R.Bottom);
    }
  }
  // In row and invert modes one mark spans the whole row instead.
  if (Active && (IsRowSelect() || IsInvertSelect())) {
    TRect M{Rows.Left - G.Shift, Top, G.WholeRight(), Top + FDefaultRowHeight - (G.ColumnLines ? 1 : 0)};
    DrawFocusMarkByRule(DC, M);
  }
  // The grid's closing line at the right end of the columns.
  if (G.ShowGrid) Lines.Vert(D.ColumnsRight, Top, Bottom - 1);
  for (const TzvDrawEmptyBand& E : D.EmptyBands) {
    TRect R{E.Rect.Left, Top, E.Rect.Right, Bottom};
    Fill(DC, R, FPaint->Color);
    if (G.ColumnLines && !E.CutRight && E.BandIndex != D.LeftFixedBand && E.BandIndex != D.LastScrollingBand)
      Lines.Vert(R.Right - 1, Top, Bottom - 1);
  }
  // These lines go into a local list and are drawn only when the grid is shown.
  if (G.ShowGrid) Lines.Draw(DC, GetGridLineColor());
}

void TCustomzvTreeList::PaintIndicator(const TzvTreeListDrawInfo& D) {
  if (FIndicatorWidth <= 0 || IsRectEmpty(&D.IndicatorRect)) return;
  HDC DC = Canvas()->Handle();
  int Top = D.RowsRect.Top;
  // Rows stack down from the top of the rows area by their heights. The last one is clipped at the
  // rows' bottom but drawn from its full rectangle, so its picture stays in place.
  for (const TzvDrawRow& Row : D.Rows) {
    TRect R{D.IndicatorRect.Left, Top, D.IndicatorRect.Right, Top + Row.Height};
    Top = R.Bottom;
    TRect Clip = R;
    Clip.Bottom = std::min(Clip.Bottom, D.RowsRect.Bottom);
    if (InClip(DC, Clip)) DrawIndicatorCell(DC, R, Clip, Row.IndicatorKind, IsFlatLook(), FWorkBitmap, FPaint->Header);
  }
  // The indicator column is taken out of the clip for the rest of the paint.
  ExcludeClipRect(DC, D.IndicatorRect.Left, D.IndicatorRect.Top, D.IndicatorRect.Right, D.IndicatorRect.Bottom);
}

void TCustomzvTreeList::PaintFooter(const TzvTreeListDrawInfo& D) {
  HDC DC = Canvas()->Handle();
  if (FFooterHeight <= 0 || !InClip(DC, D.FooterRect)) return;
  const TCellGeometry G = Geometry(this, D);
  const bool Flat = IsFlatLook();
  TRect F = D.FooterRect;
  // When scrolled, the frame is pushed out by its width (1 flat, 2 otherwise) past a cut edge; the
  // same happens on the right when the bands run past it.
  if (D.LeftFixedBand == -1 && FLeftCoord > 0) F.Left -= Flat ? 1 : 2;
  if (D.RightFixedBand == -1 && D.RowsRect.Left + G.Total - FLeftCoord > F.Right) F.Right += Flat ? 1 : 2;
  // The flat look gets a single sunken top edge; the other look gets a window frame and a raised
  // inner edge.
  if (Flat) {
    TRect E = F;
    DrawEdge(DC, &E, BDR_SUNKENOUTER, BF_TOP);
    ++F.Top;
  } else {
    FrameRect(DC, &F, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&F, -1, -1);
    --F.Left;
  }
  {
    TRect E = F;
    DrawEdge(DC, &E, BDR_RAISEDINNER, BF_RECT);
  }
  InflateRect(&F, -1, -1);
  Fill(DC, F, FPaint->Header);
  UseFont(Canvas(), Font());
  // Without a left fixed band, the scrolling part reaches into the indicator by up to the scroll
  // amount.
  const int ScrollLeft = D.LeftFixedBand != -1 ? D.LeftFixedBandRect.Right
                                               : D.RowsRect.Left - std::min(FLeftCoord, FIndicatorWidth);
  const int ScrollRight = D.RightFixedBand != -1 ? D.RightFixedBandRect.Left : D.RowsRect.Right;
  for (const TzvDrawHeaderCell& C : D.HeaderCells) {
    // Each cell's footer part follows its header row. Example: row 1, span 1, line height 18, top
    // 300 gives 318..336 before the inset.
    TRect R{C.CellRect.Left, F.Top + C.RowIndex * FFooterLineHeight, C.CellRect.Right,
            F.Top + (C.RowIndex + C.RowSpan) * FFooterLineHeight};
    InflateRect(&R, -1, -1);
    if (C.FirstColumnOfFirstBand) ++R.Left;
    // The rightmost band's last cell gives 2 pixels to the footer's frame.
    if (C.LastInRow && C.BandIndex == G.RightmostBand) R.Right -= 2;
    if (!HasFooterCell(C.Column) || IsRectEmpty(&R)) continue;
    TRect ClipR{ScrollLeft, F.Top, ScrollRight, F.Bottom};
    TClipScope Scope(DC, G.Clipping && G.Scrolling(C) ? &ClipR : nullptr);
    if (!InClip(DC, R)) continue;
    TRect E = R;
    DrawEdge(DC, &E, BDR_SUNKENOUTER, BF_RECT);
    InflateRect(&R, -1, -1);
    SetBkColor(DC, ColorToRGB(FHeaderColor));
    SetTextColor(DC, ColorToRGB(Font()->Color()));
    DrawCell(Canvas(), R, FWorkBitmap, nullptr, C.Column, -1, false, false, FHeaderColor, FPaint->Header,
             C.RowSpan > 1, 1, C.FirstColumnOfFirstBand, C.LastColumnOfLastBand);
    DC = Canvas()->Handle();
  }
  // The footer is taken out of the clip so the rows cannot paint over it.
  ExcludeClipRect(DC, D.FooterRect.Left, D.FooterRect.Top, D.FooterRect.Right, D.FooterRect.Bottom);
}

// ---- rows ----

void TCustomzvTreeList::PaintRows(const TzvTreeListDrawInfo& D) {
  HDC DC = Canvas()->Handle();
  // The empty areas are filled before the early return, so they are painted even with no bands or
  // rows.
  if (InClip(DC, D.EmptyAreaRect)) Fill(DC, D.EmptyAreaRect, FPaint->Color);
  if (InClip(DC, D.EmptyRowsRect)) Fill(DC, D.EmptyRowsRect, FPaint->Color);
  if (D.Bands.empty() || D.Rows.empty()) return;
  const TRect& Rows = D.RowsRect;
  const int Shift = D.LeftFixedBand == -1 ? FLeftCoord : 0;

  // First pass: the tree part, within the first band.
  {
    // The first pass covers the first band, less the scroll. A left fixed band does not scroll, so
    // it takes its full width.
    TRect Area{Rows.Left, Rows.Top, Rows.Left + D.FirstBandWidth - Shift, Rows.Bottom};
    if (D.LeftFixedBand != -1) Area.Right = Rows.Left + D.FirstBandWidth;
    if (InClip(DC, Area)) {
      TClipScope Scope(DC, &Area);
      const bool Dotted = FTreeMode && FTreeLineStyle == 1 && HalftoneBrush();
      COLORREF OldText = 0, OldBk = 0;
      TPoint OldOrg{};
      // The dots belong to the rows: their phase follows LeftCoord and the rows scrolled by, so pixels
      // moved by a scroll match what a full paint draws.
      if (Dotted) {
        // The dotted lines use the halftone brush, drawn in the tree line color on the control
        // color; both colors and the brush origin are restored afterwards.
        OldText = SetTextColor(DC, ColorToRGB(FTreeLineColor));
        OldBk = SetBkColor(DC, ColorToRGB(Color()));
        // Example: rows at 2, 20, scrolled by 5, phase 0: (2 + 20 + 5 + 0) & 1 = 1.
        SetBrushOrgEx(DC, (Rows.Left + Rows.Top + Shift + FTreeLinePhase) & 1, 0, &OldOrg);
      }
      int Top = Rows.Top;
      for (size_t I = 0; I < D.Rows.size(); ++I) {
        const TzvDrawRow& Row = D.Rows[I];
        TRect RowRect{Rows.Left, Top, Area.Right, Top + Row.Height};
        if (InClip(DC, RowRect)) {
          BeginReadNode(Row.Node);
          TScopeExit End([this, &Row] { EndReadNode(Row.Node); });
          // The next node comes from the layout, or past the last row from GetNextVisibleNode; the
          // tree part uses it to decide where the lines end. BeginReadNode and EndReadNode bracket
          // the row even if painting raises an error.
          PaintTreePart(D, Row, Top, I + 1 < D.Rows.size() ? D.Rows[I + 1].Node : GetNextVisibleNode(Row.Node));
        }
        Top += Row.Height;
      }
      if (Dotted) {
        SetTextColor(DC, OldText);
        SetBkColor(DC, OldBk);
        SetBrushOrgEx(DC, OldOrg.X, OldOrg.Y, nullptr);
      }
    }
  }

  // Second pass: cells, previews, row footers and focus marks; grid lines gathered for one call.
  UseFont(Canvas(), Font());
  // The second pass paints whole rows across the client width and gathers every line into
  // FPaint->Lines.
  FPaint->Lines.Clear();
  TzvTreeListNode* LastVisible = GetLastVisibleNode();
  int Top = Rows.Top;
  for (size_t I = 0; I < D.Rows.size(); ++I) {
    const TzvDrawRow& Row = D.Rows[I];
    TzvTreeListNode* Next = I + 1 < D.Rows.size() ? D.Rows[I + 1].Node : GetNextVisibleNode(Row.Node);
    DC = Canvas()->Handle();
    if (InClip(DC, {ClientRect().Left, Top, ClientRect().Right, Top + Row.Height})) {
      BeginReadNode(Row.Node);
      TScopeExit End([this, &Row] { EndReadNode(Row.Node); });
      PaintRowCells(D, Row, Top, Next, LastVisible);
    }
    Top += Row.Height;
  }
  DC = Canvas()->Handle();
  // The grid's right line runs down to one pixel below the last row's bottom, or to the rows'
  // bottom when there is no last row.
  if (FShowGrid) FPaint->Lines.Vert(D.ColumnsRight, Rows.Top, D.LastRowBottom >= 0 ? D.LastRowBottom + 1 : Rows.Bottom - 1);
  // The gathered lines are drawn even without the grid, in the control color. Indent lines and the
  // group row line are gathered in that case too.
  FPaint->Lines.Draw(DC, FShowGrid ? GetGridLineColor() : Color());
}

void TCustomzvTreeList::PaintTreePart(const TzvTreeListDrawInfo& D, const TzvDrawRow& Row, int Top,
                                      TzvTreeListNode* Next) {
  HDC DC = Canvas()->Handle();
  TzvTreeListNode* Node = Row.Node;
  // Base is the X of level 0. It sits one level to the left when the root level is not indented,
  // and it moves with the scroll unless there is a left fixed band.
  const int Base = D.RowsRect.Left - (IsRootLevelIndented() ? 0 : LevelWidth) -
                   (D.LeftFixedBand == -1 ? FLeftCoord : 0);
  const int Bottom = Top + Row.Height;
  const int Level = Node->Level();
  const bool Children = Node->HasChildren();
  // The level columns include the node's own column when it has children or the tree mode is on.
  const int Levels = Level + (Children || FTreeMode ? 1 : 0);
  const int GLW = D.GridLineWidth;
  // Where the row's separator line starts (relative to Base); cells right of it stop above the line.
  int S = Level * LevelWidth;
  // Example: a level 2 expanded parent gives 32 + 15 = 47, and a level 2 last leaf gives 16. A
  // next node at level 0, or no next node at all, gives 0.
  if (Node->Expanded() && Children)
    S += 15;
  else if (!Children && Node->IsLast())
    S -= LevelWidth;
  if (Next && Next->Level() < Level) S = Next->Level() * LevelWidth;
  if (!Next) S = 0;

  for (int L = 0; L < Levels; ++L) {
    const int X = Base + L * LevelWidth;
    // A column is 15 pixels wide, leaving one for a line; in tree mode without the grid it is 16.
    const int W = FTreeMode && !FShowGrid ? 16 : 15;
    int CellTop = Top;
    if (FGridStyle && !FShowGrid && Row.GroupRow && L == Levels - 1) ++CellTop;
    // A column stops GLW short where the separator passes under it, and above the row footers that
    // lie below its level.
    int CellBottom = Bottom - (S < L * LevelWidth + W ? GLW : 0) - FRowFooterHeight * CountRowFootersBelowLevel(Node, L);
    // Tree mode fills with the control color; otherwise each level gets its own level brush.
    Fill(DC, {X, CellTop, X + W, CellBottom}, FTreeMode ? FPaint->Color : LevelBrush(L));
  }

  if (FTreeMode && FShowLines) {
    const bool Dotted = FTreeLineStyle == 1 && HalftoneBrush();
    HBRUSH Brush = Dotted ? HalftoneBrush() : FPaint->TreeLine;
    auto V = [&](int X, int Y1, int Y2) { Fill(DC, {X, Y1, X + 1, Y2 + 1}, Brush); };
    auto H = [&](int X1, int X2, int Y) { Fill(DC, {X1, Y, X2 + 1, Y + 1}, Brush); };
    // X is the middle of the node's level column, 7 of its 16 pixels.
    const int X = Base + Level * LevelWidth + 7;
    const int Mid = Top + Row.Height / 2;
    const bool Button = FShowButtons && Children;
    const bool First = Node == GetFirstNode();
    const bool Last = Node->IsLast();
    // The horizontal line runs from the middle, or from 5 pixels past it when there is a button,
    // to the right of the level column.
    H(X + (Button ? 5 : 0), Base + Level * LevelWidth + 15, Mid);
    // With a button, the vertical line stops 5 pixels short of the middle on each side. The first
    // node has no line above it and a last node none below it.
    if (Button) {
      if (!First) V(X, Top, Mid - 5);
      if (!Last) V(X, Mid + 5, Bottom - 1);
    } else {
      V(X, First ? Mid : Top, Last ? Mid : Bottom - 1);
    }
    // Every ancestor that is not last draws a line through this row in its own column, joining its
    // later siblings.
    for (TzvTreeListNode* A = Node->Parent(); A; A = A->Parent())
      if (!A->IsLast()) V(Base + A->Level() * LevelWidth + 7, Top, Bottom - 1);
  }

  // Fills the pixel that the 15-wide columns leave at the right of the node's last level column.
  if (Children && (FGridStyle || !FShowGrid)) {
    const int X = Base + (Levels - 1) * LevelWidth + 15;
    Fill(DC, {X, Top, X + 1, Bottom - GLW}, FTreeMode ? FPaint->Color : LevelBrush(Levels - 1));
  }
  if (FShowButtons && Children) {
    const int X = Base + Level * LevelWidth;
    if (FTreeMode)
      DrawTreeButton(Canvas(), {X, Top, X + LevelWidth, Bottom}, Top + Row.Height / 2, !Node->Expanded());
    else
      DrawExpandGlyph12(Canvas(), {X, Top, X + LevelWidth, Bottom - GLW}, !Node->Expanded());
  }

  // Images.
  int IndentWidth = 0, ContentIndent = 0;
  // The images start after the indent: the state image first, then the normal image right after
  // it.
  GetNodeIndent(Node, IndentWidth, ContentIndent);
  const int ImgBottom = Bottom - GLW - Row.RowFootersHeight;
  HBRUSH ImageBrush = FTreeMode || (!Children && !Row.GroupRow) ? FPaint->Color : LevelBrush(Level);
  int X = D.RowsRect.Left - (D.LeftFixedBand == -1 ? FLeftCoord : 0) + IndentWidth;
  const int State = GetNodeStateIndex(Node);
  if (State != -1 && FStateImageWidth > 0) {
    TRect R{X, Top, X + FStateImageWidth, ImgBottom};
    Fill(DC, R, ImageBrush);
    DrawCenteredImage(Canvas(), R, FStateImages, State);
    X = R.Right;
  }
  // The image rectangle is filled first, so an index of -1 leaves only the background.
  if (FImages && FImageWidth > 0) {
    TRect R{X, Top, X + FImageWidth, ImgBottom};
    Fill(DC, R, ImageBrush);
    const int Index = Row.Selected ? GetNodeSelectedIndex(Node) : GetNodeImageIndex(Node);
    if (Index != -1) DrawCenteredImage(Canvas(), R, FImages, Index);
  }
}

void TCustomzvTreeList::PaintRowCells(const TzvTreeListDrawInfo& D, const TzvDrawRow& Row, int Top,
                                      TzvTreeListNode* Next, TzvTreeListNode* LastVisible) {
  HDC DC = Canvas()->Handle();
  const TCellGeometry G = Geometry(this, D);
  TTreeListLines& Lines = FPaint->Lines;
  TzvTreeListNode* Node = Row.Node;
  const TRect& Rows = D.RowsRect;
  const int Bottom = Top + Row.Height;
  const int GLW = D.GridLineWidth;
  const int Level = Node->Level();
  const bool Children = Node->HasChildren();
  const bool Focused = IsControlFocused();
  const bool NewItemActive = IsNewItemRowActive();
  const bool FocusedRow = Node == FFocusedNode;
  int IndentWidth = 0, ContentIndent = 0;
  GetNodeIndent(Node, IndentWidth, ContentIndent);
  const int ContentLeft = Rows.Left + ContentIndent - G.Shift;
  const int FootersTop = Bottom - GLW - Row.RowFootersHeight;
  // The preview takes its line count times the line height, plus 2.
  const int PreviewHeight = Row.PreviewLineCount > 0 ? Row.PreviewLineCount * FPreviewLineHeight + 2 : 0;
  // Example: bottom 140, one grid line, no footers, two preview lines of 14: footers top 139,
  // preview 30, cells bottom 109, or 108 with column lines.
  const int CellsBottom = FootersTop - (PreviewHeight > 0 ? PreviewHeight + (G.ColumnLines ? 1 : 0) : 0);
  const int Base = Rows.Left - (IsRootLevelIndented() ? 0 : LevelWidth) - G.Shift;
  // The row colors, with no column, are used for the preview, the space under the cells and the
  // empty bands.
  const TCellColors RowColors =
      GetCellColors(Node, Row.Selected, Focused, -1, Level, Children, Row.GroupRow);

  // A group row is one cell spanning from the content to the whole row's right edge, clamped to
  // the rows area.
  if (Row.GroupRow) {
    TRect R{ContentLeft, Top + (FGridStyle && !FShowGrid ? 1 : 0), G.WholeRight(), Bottom - GLW};
    R.Left = std::max(R.Left, Rows.Left);
    R.Right = std::min(R.Right, Rows.Right);
    // The group row is not shown selected while the new-item row is active, unless multi-select is
    // on.
    const bool Selected = Row.Selected && (!NewItemActive || IsMultiSelect());
    if (InClip(DC, R)) {
      TCellColors C = GetCellColors(Node, Selected, Focused, -1, Level, Children, true);
      SetTextColor(DC, ColorToRGB(C.TextColor));
      SetBkColor(DC, ColorToRGB(C.BkColor));
      DrawCell(Canvas(), R, FWorkBitmap, Node, 0, -1, Selected, Focused && FocusedRow, C.BkColor, C.Brush, false, 3,
               true, true);
      DC = Canvas()->Handle();
      if (FocusedRow && !NewItemActive) DrawFocusMarkByRule(DC, R);
    }
  } else {
    // The fixed band lines down the row; a plain row's row line leaves them out, so there they run to the
    // row's bottom.
    const int LineBottom = std::min(PreviewHeight > 0 ? CellsBottom : Bottom - Row.RowFootersHeight, Rows.Bottom);
    // These lines end above the preview, or above the row footers, and never below the rows area.
    if (D.LeftFixedBand != -1)
      Fill(DC, {D.LeftFixedBandRect.Right - FFixedBandLineWidth, Top, D.LeftFixedBandRect.Right, LineBottom},
           FPaint->FixedBandLine);
    if (D.RightFixedBand != -1)
      Fill(DC, {D.RightFixedBandRect.Left, Top, D.RightFixedBandRect.Left + FFixedBandLineWidth, LineBottom},
           FPaint->FixedBandLine);

    const int FocusedColumn = GetFocusedAbsoluteIndex();
    const int PanelRows = GetHeaderPanelRowCount();
    // Lift moves the cells of parents one pixel down in grid style without the grid, matching
    // CellTop in PaintTreePart.
    const int Lift = Children && FGridStyle && !FShowGrid ? 1 : 0;
    // Where a header cell's part of the row ends (with column lines, the line under it).
    auto CellBottom = [&](const TzvDrawHeaderCell& C) {
      // Example: top 100, lift 0, row 0, span 2, height 18, with column lines: 100 + 36 - 1 = 135.
      if (PanelRows == 1) return CellsBottom;
      return Top + Lift + (C.RowIndex + C.RowSpan) * FDefaultRowHeight - (G.ColumnLines ? 1 : 0);
    };
    // The cells next to cell I in its band's header row, when they are laid out.
    auto Neighbour = [&](size_t I, int Step) -> const TzvDrawHeaderCell* {
      // A neighbour must be in the same band and header row, at the next position in that
      // direction.
      const TzvDrawHeaderCell& C = D.HeaderCells[I];
      if ((Step < 0 && I == 0) || (Step > 0 && I + 1 >= D.HeaderCells.size())) return nullptr;
      const TzvDrawHeaderCell& N = D.HeaderCells[Step < 0 ? I - 1 : I + 1];
      if (N.BandIndex != C.BandIndex || N.RowIndex != C.RowIndex || N.Position != C.Position + Step) return nullptr;
      return &N;
    };
    TRect Clip{};
    for (size_t I = 0; I < D.HeaderCells.size(); ++I) {
      const TzvDrawHeaderCell& C = D.HeaderCells[I];
      TRect R{C.CellRect.Left, Top + C.RowIndex * FDefaultRowHeight + Lift, C.CellRect.Right, CellBottom(C)};
      // First band cells start at the node's content, after the indent and images. An indent wider
      // than the cell leaves it with zero width.
      if (C.BandIndex == 0) R.Left = std::max(R.Left, std::min(ContentLeft, R.Right));
      G.AdjustRight(C, R);
      if (G.ColumnLines) {
        // The line right of the cell: down to the cells' bottom for the last one of its header row, else
        // at least as far as the neighbour's part of the row reaches.
        int LineEnd = C.LastInRow ? CellsBottom - 1 : R.Bottom;
        // The right line reaches as far down as the next cell's part of the row, so a taller
        // neighbour has a continuous line beside it.
        if (const TzvDrawHeaderCell* Next = C.LastInRow ? nullptr : Neighbour(I, 1))
          LineEnd = std::max(LineEnd, CellBottom(*Next));
        if (!G.NoRightLine(C) && G.LineShown(C, R.Right)) Lines.Vert(R.Right, R.Top, LineEnd);
        // A cell that ends above the cells' bottom gets a line under it.
        if (PanelRows > 1 && R.Bottom < CellsBottom) Lines.Horz(R.Left, R.Right, R.Bottom);
      }
      // An empty cell is skipped only after its lines are queued.
      if (R.Right <= R.Left || R.Bottom <= R.Top) continue;
      TClipScope Scope(DC, G.Clip(C, Top, Bottom, Clip));
      if (!InClip(DC, R)) continue;
      const bool IsFocusedColumn = C.Column == FocusedColumn;
      bool Selected = false;
      // The same rules as the new-item row, except that with multi-select and invert, every cell
      // of a row that is not focused is selected.
      if (Row.Selected && !(NewItemActive && !IsMultiSelect())) {
        if (IsRowSelect() || (IsMultiSelect() && !IsInvertSelect()))
          Selected = true;
        else if (IsMultiSelect() && IsInvertSelect() && (NewItemActive || !FocusedRow))
          Selected = true;
        else
          Selected = IsInvertSelect() ? !IsFocusedColumn : IsFocusedColumn;
      }
      // A cell counts as focused only in the focused row of a focused control, and only when its
      // column matters in the current mode.
      const bool CellFocused = Focused && FocusedRow && (IsRowSelect() || IsInvertSelect() || IsFocusedColumn);
      TCellColors Colors = GetCellColors(Node, Selected, Focused, int(I), Level, Children, false);
      SetTextColor(DC, ColorToRGB(Colors.TextColor));
      SetBkColor(DC, ColorToRGB(Colors.BkColor));
      // A cell is multi-line when it spans header rows, the row has several lines, or the column
      // is multi-line.
      const bool MultiLine = C.RowSpan > 1 || Row.RowLineCount > 1 || IsColumnMultiLine(C.Column);
      DrawCell(Canvas(), R, FWorkBitmap, Node, C.Column, -1, Selected, CellFocused, Colors.BkColor, Colors.Brush,
               MultiLine, 0, C.FirstColumnOfFirstBand, C.LastColumnOfLastBand);
      DC = Canvas()->Handle();
    }

    // Under header cells that end above the last header row, and the empty bands.
    const int HeaderRowsBottom = PanelRows == 1 ? CellsBottom : Top + Lift + PanelRows * FDefaultRowHeight -
                                                                    (G.ColumnLines ? 1 : 0);
    // The part under a header cell reaches down to the bottom of the header rows.
    for (size_t I = 0; I < D.HeaderCells.size(); ++I) {
      const TzvDrawHeaderCell& C = D.HeaderCells[I];
      if (IsRectEmpty(&C.BelowRect)) continue;
      TRect R{C.ClipRect.Left, Top + Lift + (C.RowIndex + C.RowSpan) * FDefaultRowHeight, C.ClipRect.Right,
              HeaderRowsBottom};
      if (G.ColumnLines) {
        // Over the column line where none runs beside the part under the cell; short of it where the line
        // goes on down beside a taller neighbour.
        ++R.Right;
        const TzvDrawHeaderCell* Prev = Neighbour(I, -1);
        const TzvDrawHeaderCell* Next = Neighbour(I, 1);
        // The fill stays short of the cell's right line where the line continues down, beside a
        // taller next cell or at the row's end.
        if (C.LastInRow || (Next && Next->RowSpan > C.RowSpan)) --R.Right;
        // It reaches over the left line where a shorter previous cell's line stops above it.
        if (Prev && Prev->RowSpan < C.RowSpan) --R.Left;
      }
      if (C.BandIndex == 0) R.Left = std::max(R.Left, std::min(ContentLeft, R.Right));
      TClipScope Scope(DC, G.Clip(C, Top, Bottom, Clip));
      // The fill is clipped like the cell above it, so it stays out of the fixed bands.
      Fill(DC, R, RowColors.Brush);
    }
    for (const TzvDrawEmptyBand& E : D.EmptyBands) {
      TRect R{E.Rect.Left, Top + Lift, E.Rect.Right, HeaderRowsBottom};
      if (E.BandIndex == 0) R.Left = std::max(R.Left, std::min(ContentLeft, R.Right));
      // The empty bands are filled with the row's brush, from the top of the row down to the
      // header rows' bottom.
      Fill(DC, R, RowColors.Brush);
      if (G.ColumnLines && !E.CutRight && E.BandIndex != D.LeftFixedBand && E.BandIndex != D.LastScrollingBand)
        Lines.Vert(R.Right - 1, R.Top, R.Bottom - 1);
    }

    // Preview.
    if (PreviewHeight > 0) {
      // The preview spans the whole row width below the cells, starting at the content.
      TRect R{ContentLeft, FootersTop - PreviewHeight, G.WholeRight(), FootersTop};
      R.Left = std::max(R.Left, Rows.Left);
      if (InClip(DC, R)) {
        SetTextColor(DC, ColorToRGB(RowColors.TextColor));
        SetBkColor(DC, ColorToRGB(RowColors.BkColor));
        DrawPreview(Canvas(), R, FWorkBitmap, Node, RowColors.BkColor, RowColors.TextColor, RowColors.Brush,
                    Row.Selected);
        DC = Canvas()->Handle();
      }
      // A line is drawn above the preview when there are column lines.
      if (G.ColumnLines) Lines.Horz(R.Left, R.Right - 1, R.Top - 1);
    }

    // Row footers, top to bottom.
    for (int F = 0; F < Row.RowFooterCount; ++F) {
      TRect L;
      // Each footer's rectangle comes from GetRowFooterRect, measured from the footers' top.
      GetRowFooterRect(Node, F, L, D, FShowGrid ? 1 : 0, FootersTop);
      Fill(DC, L, FPaint->RowFooter);
      if (G.ColumnLines) {
        Lines.Horz(L.Left, L.Right - 1, L.Top);
        if (L.Right < Rows.Right) Lines.Vert(L.Right, L.Top, L.Bottom - 1);
        ++L.Top;
      }
      const int FooterLevel = GetRowFooterLevel(Node, F);
      // A footer of an ancestor level starts one level width further left for each level between.
      // Example: level 3 with a footer of level 1 gives the content left minus 16.
      const int CutLeft = ContentLeft - LevelWidth * std::max(Level - FooterLevel - 1, 0);
      for (const TzvDrawHeaderCell& C : D.HeaderCells) {
        // Each cell's part of the footer follows its header row, measured in footer line heights.
        TRect R{C.CellRect.Left, L.Top + 1 + C.RowIndex * FFooterLineHeight, C.CellRect.Right,
                L.Top + 1 + (C.RowIndex + C.RowSpan) * FFooterLineHeight};
        if (C.BandIndex == 0) R.Left = std::max(R.Left, std::min(CutLeft, R.Right));
        InflateRect(&R, -1, -1);
        if (C.FirstColumnOfFirstBand) ++R.Left;
        if (C.LastInRow && C.BandIndex == G.RightmostBand) R.Right -= 2;
        if (IsRectEmpty(&R) || !HasRowFooterCell(Node, C.Column, F)) continue;
        TClipScope Scope(DC, G.Clip(C, L.Top, L.Bottom, Clip));
        if (!InClip(DC, R)) continue;
        TRect E = R;
        DrawEdge(DC, &E, BDR_SUNKENOUTER, BF_RECT);
        InflateRect(&R, -1, -1);
        SetBkColor(DC, ColorToRGB(FRowFooterColor));
        SetTextColor(DC, ColorToRGB(FRowFooterTextColor));
        DrawCell(Canvas(), R, FWorkBitmap, Node, C.Column, F, false, false, FRowFooterColor, FPaint->RowFooter,
                 C.RowSpan > 1, 1, C.FirstColumnOfFirstBand, C.LastColumnOfLastBand);
        DC = Canvas()->Handle();
      }
    }

    // The row's focus mark in row and invert modes.
    if ((IsRowSelect() || IsInvertSelect()) && FocusedRow && !NewItemActive) {
      // The mark spans from the content to the whole row's right edge, above the row footers.
      TRect M{std::max(ContentLeft, Rows.Left), Top, G.WholeRight(), FootersTop};
      DrawFocusMarkByRule(DC, M);
    }
  }

  // Indent lines and the row lines.
  const int FirstBandRight = Rows.Left + D.FirstBandWidth - G.Shift;
  // The line sits on the last pixel of level column L. It is skipped outside the first band or the
  // rows, and stops above the row footers that lie below that level.
  auto IndentLine = [&](int L) {
    const int X = Base + (L + 1) * LevelWidth - 1;
    if (X >= FirstBandRight || X < Rows.Left) return;
    const int Below = CountRowFootersBelowLevel(Node, L);
    Lines.Vert(X, Top, Bottom - 1 - (Below > 0 ? Below * FRowFooterHeight + GLW : 0));
  };
  // Outside tree mode, lines are drawn between the indent levels even without the grid. In tree
  // mode they are drawn only with the grid, and the node's own level is included.
  if (!FTreeMode)
    for (int L = 0; L < Level; ++L) IndentLine(L);
  else if (FShowGrid)
    for (int L = 0; L <= Level; ++L) IndentLine(L);
  if (FShowGrid) {
    // The same start as in PaintTreePart, except that the last visible node's line begins at level
    // 0. The start is capped at the first band's width.
    int S = Level * LevelWidth;
    if (Node->Expanded() && Children)
      S += 15;
    else if (!Children && Node->IsLast())
      S -= LevelWidth;
    if (Next && Next->Level() < Level) S = Next->Level() * LevelWidth;
    if (Node == LastVisible) S = IsRootLevelIndented() ? 0 : LevelWidth;
    S = std::min(S, D.FirstBandWidth);
    const int X1 = std::max(Base + S, Rows.Left);
    const bool Plain = !Row.GroupRow && PreviewHeight == 0 && Row.RowFooterCount == 0;
    // One row line is drawn per pixel of grid line width, counting up from the bottom.
    for (int K = 1; K <= GLW; ++K) {
      const int Y = Bottom - K;
      if (!Plain) {
        Lines.Horz(X1, D.ColumnsRight, Y);
        continue;
      }
      // Plain rows leave the fixed band lines whole.
      int From = X1;
      // Each gap cuts the line around one fixed band line. Example: the line from 0 with a gap
      // from 200 to 202 is drawn from 0 to 199 and carries on from 202.
      auto Gap = [&](int GapLeft, int GapRight) {
        if (GapRight <= From || GapLeft > D.ColumnsRight) return;
        Lines.Horz(From, std::min(GapLeft - 1, D.ColumnsRight), Y);
        From = std::max(From, GapRight);
      };
      if (D.LeftFixedBand != -1)
        Gap(D.LeftFixedBandRect.Right - FFixedBandLineWidth, D.LeftFixedBandRect.Right);
      if (D.RightFixedBand != -1) Gap(D.RightFixedBandRect.Left, D.RightFixedBandRect.Left + FFixedBandLineWidth);
      Lines.Horz(From, D.ColumnsRight, Y);
    }
  } else if (FGridStyle && Children) {
    // In grid style without the grid, a parent row gets a line along its top instead.
    int X = Level * LevelWidth;
    X = std::min(X, D.FirstBandWidth);
    Lines.Horz(std::max(Base + X, Rows.Left), D.ColumnsRight + 1, Top);
  }
}
