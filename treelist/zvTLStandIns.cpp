// Interim bodies of the input and drag operations. Each keeps its
// signature and answers as simply as the engine allows until its own implementation replaces it here.

#include "treelist/zvTL.h"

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
