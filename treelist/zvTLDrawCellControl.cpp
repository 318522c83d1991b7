// The column-based control's custom drawing: its events first, then the column's own drawing.

#include "treelist/zvTLControl.h"

// Decides whether a body cell goes through the drawing hooks. Either control-level event is enough
// for any column. Otherwise only an in-range column whose own check answers true counts, so an
// index of -1 or one past the total column count gives false.
bool TCustomzvTreeListControl::IsCustomDrawCell(TzvTreeListNode*, int ColumnIndex) {
  if (OnCustomDrawCell || OnCustomDrawCellEx) return true;
  return ColumnIndex >= 0 && ColumnIndex < GetTotalColumnCount() && Columns(ColumnIndex)->IsCustomDrawCell();
}

// A footer index of -1 asks only about the summary footer event; any other index asks only about
// the per-node footer event. The node and column arguments play no part.
bool TCustomzvTreeListControl::IsCustomDrawFooter(TzvTreeListNode*, int, int FooterIndex) {
  return FooterIndex == -1 ? bool(OnCustomDrawFooter) : bool(OnCustomDrawFooterNode);
}

// The control-level header event covers every column. The column's own header event counts only
// for an index inside the total column count.
bool TCustomzvTreeListControl::IsCustomDrawHeader(int ColumnIndex) {
  if (OnCustomDrawColumnHeader) return true;
  return ColumnIndex >= 0 && ColumnIndex < GetTotalColumnCount() &&
         bool(Columns(ColumnIndex)->OnCustomDrawColumnHeader);
}

void TCustomzvTreeListControl::DoCustomDrawBand(int VisibleBandIndex, TCanvas* Canvas, const TRect& Rect,
                                                const TRect&, std::string& Text, TColor& Color, TFont* Font,
                                                TAlignment& Alignment, bool& Done) {
  // Text, colour, alignment and Done arrive by reference, so whatever the handler changes flows
  // back into the caller's painting.
  if (OnCustomDrawBand)
    OnCustomDrawBand(this, VisibleBand(VisibleBandIndex), Canvas, Rect, Text, Color, Font, Alignment, Done);
}

void TCustomzvTreeListControl::DoCustomDrawCell(TCanvas* Canvas, TRect& Rect, TzvTreeListNode* Node,
                                                int ColumnIndex, bool Selected, bool Focused, bool NewItemRow,
                                                bool FirstColumn, bool LastColumn, HBRUSH Brush, std::string& Text,
                                                TColor& Color, TFont* Font, TAlignment& Alignment, bool& Done) {
  // Column is null for an out-of-range index, and both events still receive it, so handlers must
  // cope with a null column.
  TzvTreeListColumn* Column =
      ColumnIndex >= 0 && ColumnIndex < GetTotalColumnCount() ? Columns(ColumnIndex) : nullptr;
  // The extended event runs first and gets no alignment. If it sets Done, neither the plain event
  // nor the column is consulted.
  if (OnCustomDrawCellEx) OnCustomDrawCellEx(this, Canvas, Rect, Node, Column, Text, Font, Color, Selected, Focused, Done);
  if (Done) return;
  if (OnCustomDrawCell)
    OnCustomDrawCell(this, Canvas, Rect, Node, Column, Selected, Focused, NewItemRow, Text, Color, Font, Alignment,
                     Done);
  // Column drawing comes last and only when no event claimed the cell and the index named a real
  // column.
  if (Done || !Column) return;
  // Group rows, and new-item row cells without data, are not the column's to draw.
  if (NewItemRow ? HasNewItemRowData() : !IsGroupNode(Node))
    Column->DoCustomDrawCell(Canvas, Rect, Node, Selected, Focused, NewItemRow, FirstColumn, LastColumn, Brush, Text,
                             Color, Font, Alignment, Done);
}

void TCustomzvTreeListControl::DoCustomDrawFooter(TCanvas* Canvas, const TRect& Rect, TzvTreeListNode* Node,
                                                  int ColumnIndex, int FooterIndex, std::string& Text, TColor& Color,
                                                  TFont* Font, TAlignment& Alignment, bool& Done) {
  TzvTreeListColumn* Column =
      ColumnIndex >= 0 && ColumnIndex < GetTotalColumnCount() ? Columns(ColumnIndex) : nullptr;
  // Exactly one of the two footer events can run for a call, chosen by whether the footer index is
  // -1.
  if (FooterIndex == -1) {
    if (OnCustomDrawFooter) OnCustomDrawFooter(this, Canvas, Rect, Node, Column, Text, Color, Font, Alignment, Done);
  } else if (OnCustomDrawFooterNode) {
    OnCustomDrawFooterNode(this, Canvas, Rect, Node, Column, FooterIndex, Text, Color, Font, Alignment, Done);
  }
}

void TCustomzvTreeListControl::DoCustomDrawHeader(int ColumnIndex, TCanvas* Canvas, const TRect& Rect,
                                                  const TRect&, std::string& Text, TColor& Color, TFont* Font,
                                                  TAlignment& Alignment, TzvTreeListColumnSort& Sorted, bool& Done) {
  TzvTreeListColumn* Column =
      ColumnIndex >= 0 && ColumnIndex < GetTotalColumnCount() ? Columns(ColumnIndex) : nullptr;
  // The column's own header event runs only after the control-level one leaves Done false.
  if (OnCustomDrawColumnHeader)
    OnCustomDrawColumnHeader(this, Column, Canvas, Rect, Text, Color, Font, Alignment, Sorted, Done);
  if (!Done && Column && Column->OnCustomDrawColumnHeader)
    Column->OnCustomDrawColumnHeader(this, Column, Canvas, Rect, Text, Color, Font, Alignment, Sorted, Done);
}

void TCustomzvTreeListControl::DoCustomDrawPreview(TCanvas* Canvas, const TRect& Rect, TzvTreeListNode* Node,
                                                   bool Selected, std::string& Text, TColor& Color,
                                                   TColor& TextColor, TFont* Font, bool& Done) {
  // The first preview event can change only the text and Done. Colour, text colour and font are
  // offered only to the second event, which is skipped once Done is set.
  if (OnCustomDrawPreview) OnCustomDrawPreview(this, Canvas, Rect, Node, Selected, Text, Done);
  if (!Done && OnCustomDrawPreviewCell)
    OnCustomDrawPreviewCell(this, Canvas, Rect, Node, Selected, Text, Color, TextColor, Font, Done);
}

void TCustomzvTreeListControl::DoGetLevelColor(int Level, TColor& Color) {
  // With no handler assigned, Color keeps the caller's value.
  if (OnGetLevelColor) OnGetLevelColor(this, Level, Color);
}
