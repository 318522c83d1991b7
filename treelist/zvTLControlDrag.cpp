// The column-based control's part of band and header dragging: the start events, and the moves, shows
// and events of a drop.

#include "platform/base/Guards.h"
#include "treelist/zvTLControl.h"

// Passes the tree's band and header drag steps on to the control's events. Each start, show or
// move first does the tree's own work and then fires its event with the affected band or column.
// The show and move methods change several properties inside one update scope and fire their
// events only after that scope closes, so listeners see the finished layout. The drop-end handler
// and the customize-box test turn a column index into the column object and base their answers on
// its flags.
void TCustomzvTreeListControl::StartBandDragging(int BandIndex) {
  TCustomzvTreeList::StartBandDragging(BandIndex);
  if (OnStartBandDragging) OnStartBandDragging(this, Band(BandIndex));
}

void TCustomzvTreeListControl::StartHeaderDragging(int ColumnIndex) {
  TCustomzvTreeList::StartHeaderDragging(ColumnIndex);
  if (OnStartHeaderDragging) OnStartHeaderDragging(this, Columns(ColumnIndex));
}

void TCustomzvTreeListControl::ShowBand(int VisibleIndex, int BandIndex) {
  TzvTreeListBand* B = Band(BandIndex);
  {
    TUpdateScope Update(this);
    B->SetVisible(true);
    // A negative position is pulled to 0. With more than one visible band, B takes the absolute
    // index of the band now shown at that position, or the last index when the position is past
    // the end. For example, with three visible bands, position 5 gives Bands()->Count() - 1.
    if (VisibleIndex < 0) VisibleIndex = 0;
    int Count = GetVisibleBandCount();
    if (Count > 1) B->SetIndex(VisibleIndex < Count ? VisibleBand(VisibleIndex)->Index() : Bands()->Count() - 1);
  }
  if (OnShowBand) OnShowBand(this, B);
}

void TCustomzvTreeListControl::MoveHeader(int ColumnIndex, int VisibleBandIndex, int RowIndex, int ColIndex) {
  TzvTreeListColumn* C = Columns(ColumnIndex);
  {
    TUpdateScope Update(this);
    // The caller gives a position among the visible bands, and GetAbsoluteBandIndex turns it into
    // the band's index in the full list before the column is assigned to it.
    C->SetBandIndex(GetAbsoluteBandIndex(VisibleBandIndex));
    C->SetRowIndex(RowIndex);
    C->SetColIndex(ColIndex);
  }
  if (OnHeaderMoved) OnHeaderMoved(this, C);
}

void TCustomzvTreeListControl::ShowHeader(int VisibleBandIndex, int RowIndex, int ColIndex, int ColumnIndex) {
  TzvTreeListColumn* C = Columns(ColumnIndex);
  {
    TUpdateScope Update(this);
    // The band is set before the column is made visible, so it becomes visible already inside its
    // target band.
    C->SetBandIndex(GetAbsoluteBandIndex(VisibleBandIndex));
    C->SetVisible(true);
    C->SetRowIndex(RowIndex);
    C->SetColIndex(ColIndex);
  }
  if (OnShowHeader) OnShowHeader(this, C);
}

void TCustomzvTreeListControl::DoDragEndHeader(TPoint ClientPoint, int ColumnIndex, TzvHeaderPosInfo& PosInfo,
                                               bool& Accept) {
  TzvTreeListColumn* C = Columns(ColumnIndex);
  // This listener runs first and may change PosInfo or Accept, and the single-band events below
  // read PosInfo after it.
  if (OnDragEndHeader) OnDragEndHeader(this, C, ClientPoint, PosInfo, Accept);
  // With one band the position inside its rows is all a listener needs; both fire whatever Accept is.
  if (GetVisibleBandCount() == 1) {
    // C->ColIndex() is read before any move, so listeners get the old position and then
    // PosInfo.ColIndex as the new one.
    if (OnColumnMoved) OnColumnMoved(this, C->ColIndex(), PosInfo.ColIndex);
    if (OnHeaderDropped) OnHeaderDropped(this, ClientPoint.X, ClientPoint.Y, C, PosInfo.ColIndex);
  }
}

bool TCustomzvTreeListControl::IsColumnInCustomizeBox(int ColumnIndex) {
  TzvTreeListColumn* C = Columns(ColumnIndex);
  // A column with customizing disabled is never listed, whatever its state.
  if (C->DisableCustomizing()) return false;
  // A hidden column, or one whose band index is out of range, is always listed.
  if (!C->Visible() || C->BandIndex() < 0 || C->BandIndex() >= Bands()->Count()) return true;
  return ShowHiddenInCustomizeBox() && !IsColumnShown(ColumnIndex);
}
