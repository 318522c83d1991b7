// Interim bodies of the sorting, painting, input and drag operations. Each keeps its
// signature and answers as simply as the engine allows until its own implementation replaces it here.

#include "treelist/zvTL.h"

// ---- sorting ----

void TCustomzvTreeList::SortNodes(int Level, int ColumnIndex, bool Descending) {
  (void)Level, (void)ColumnIndex, (void)Descending;
}

// ---- cell drawing ----

void TCustomzvTreeList::DrawCell(TCanvas* Canvas, const TRect& Rect, TBitmap* Bitmap, TzvTreeListNode* Node,
                                 int ColumnIndex, int FooterIndex, bool Selected, bool Focused, TColor Color,
                                 HBRUSH Brush, bool MultiLine, int CellKind, bool FirstColumn, bool LastColumn) {
  (void)Canvas, (void)Rect, (void)Bitmap, (void)Node, (void)ColumnIndex, (void)FooterIndex, (void)Selected;
  (void)Focused, (void)Color, (void)Brush, (void)MultiLine, (void)CellKind, (void)FirstColumn, (void)LastColumn;
}

void TCustomzvTreeList::DrawPreview(TCanvas* Canvas, const TRect& Rect, TBitmap* Bitmap, TzvTreeListNode* Node,
                                    TColor Color, TColor TextColor, HBRUSH Brush, bool Selected) {
  (void)Canvas, (void)Rect, (void)Bitmap, (void)Node, (void)Color, (void)TextColor, (void)Brush, (void)Selected;
}

// ---- editing ----

void TCustomzvTreeList::UpdateEditor(bool UserAction) { (void)UserAction; }

void TCustomzvTreeList::CloseEditor(bool ForceFocus) { (void)ForceFocus; }

// ---- selection, search and export ----

void TCustomzvTreeList::SelectRange(TzvTreeListNode* FromNode, TzvTreeListNode* ToNode) {
  (void)FromNode, (void)ToNode;
}

void TCustomzvTreeList::InvalidateSelection() {}

bool TCustomzvTreeList::CanNodeSelected(TzvTreeListNode* Node) {
  (void)Node;
  return true;
}

bool TCustomzvTreeList::FindNodeByText(int Column, const std::string& Text, int Mode, TzvTreeListNode*& Node) {
  (void)Column, (void)Text, (void)Mode, (void)Node;
  return false;
}

void TCustomzvTreeList::SaveAllToStrings(TStrings* Strings) { (void)Strings; }

void TCustomzvTreeList::SaveSelectedToStrings(TStrings* Strings) { (void)Strings; }

// ---- sizing line and drag feedback ----

void TCustomzvTreeList::DrawSizingLine() {}

void TCustomzvTreeList::DrawDropArrows(bool CheckImage) { (void)CheckImage; }

void TCustomzvTreeList::CalcDropTarget(TPoint& ScreenPoint, TzvHeaderPosInfo* PosInfo, bool IsBand,
                                       int PanelIndex, int ItemIndex) {
  (void)IsBand, (void)PanelIndex, (void)ItemIndex;
  ScreenPoint = {-100, -100};
  if (PosInfo) *PosInfo = TzvHeaderPosInfo();
}

void TCustomzvTreeList::GetDragCursor(TPoint ClientPoint, TCursor& Cursor) { (void)ClientPoint, (void)Cursor; }

void TCustomzvTreeList::StartBandDragging(int BandIndex) { (void)BandIndex; }

void TCustomzvTreeList::EndBandDragging(bool Accept) { (void)Accept; }

void TCustomzvTreeList::StartHeaderDragging(int ColumnIndex) { (void)ColumnIndex; }

void TCustomzvTreeList::EndHeaderDragging(bool Accept) { (void)Accept; }

void TCustomzvTreeList::TrackBandDrag() {}

void TCustomzvTreeList::TrackHeaderDrag() {}
