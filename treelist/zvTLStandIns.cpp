// Interim bodies of the input and drag operations. Each keeps its
// signature and answers as simply as the engine allows until its own implementation replaces it here.

#include "treelist/zvTL.h"

// ---- drag feedback ----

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
