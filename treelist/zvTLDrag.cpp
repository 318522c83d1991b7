// Dragging bands and column headers: where a drop would land, the drop arrows on the screen, the start
// and the end of a drag, and the tracking of every mouse move while one runs.

#include <algorithm>

#include "platform/base/Guards.h"
#include "platform/gdi/Draw.h"
#include "platform/gdi/Objects.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"
#include "treelist/zvTL.h"

namespace {

// The arrow position that means no drop target: CalcDropTarget returns it unless it finds a slot,
// and StopDragFeedback and StartDragImage reset to it.
constexpr TPoint OffScreen{-100, -100};
// The two arrow polygons span L to L + 10, which is 11 pixels wide.
constexpr int ArrowBoxWidth = 11;
// Width in pixels of the strip inside each panel edge where hovering starts horizontal
// auto-scroll.
constexpr int AutoScrollEdge = 12;
// Shifts the hot spot and the drag point by the same half-amount while the delete cursor shows
// (see TrackDrag).
constexpr int DeleteCursorShift = 32;

// Half-open test: the right and bottom edges are outside.
bool Contains(const TRect& R, TPoint P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}
bool SpansX(const TRect& R, int X) { return X >= R.Left && X < R.Right; }
bool SpansY(const TRect& R, int Y) { return Y >= R.Top && Y < R.Bottom; }
// Integer middle, e.g. Left 10 and Right 21 give 15. Callers count X <= 15 as the left half.
int Middle(const TRect& R) { return (R.Left + R.Right) / 2; }

// The layout record of one computation, freed on every way out.
struct TLayout {
  TCustomzvTreeList* Tree;
  TzvTreeListDrawInfo Info;
  explicit TLayout(TCustomzvTreeList* T) : Tree(T) { Tree->CalcDrawInfo(Info); }
  ~TLayout() { Tree->FreeDrawInfo(Info); }
  // Copying is deleted, so FreeDrawInfo runs exactly once per CalcDrawInfo.
  TLayout(const TLayout&) = delete;
  TLayout& operator=(const TLayout&) = delete;
  // The band drawn furthest right: the last band on screen.
  const TzvDrawBand* LastBand() const {
    // Returns nullptr when there are no bands. CalcDropTarget calls it only after ruling out an
    // empty Info.Bands.
    const TzvDrawBand* Last = nullptr;
    for (const TzvDrawBand& B : Info.Bands)
      if (!Last || B.VisibleIndex > Last->VisibleIndex) Last = &B;
    return Last;
  }
};

}  // namespace

// ---- drop targets ----

// A header may not move into or out of a band keeping only its own columns.
static bool OwnColumnsBar(TCustomzvTreeList* Tree, int DraggedColumn, int TargetBand) {
  // With no dragged column (-1), nothing is barred.
  if (DraggedColumn < 0) return false;
  int From = Tree->GetVisibleBandIndex(Tree->GetColumnBandIndex(DraggedColumn));
  int Count = Tree->GetVisibleBandCount();
  // The range check turns a visible index of -1 (a hidden band) into "not own-only" instead of an
  // out-of-range query.
  auto Own = [&](int V) { return V >= 0 && V < Count && Tree->GetVisibleBandOnlyOwnColumns(V); };
  // Moves inside one band are never barred. For example, from own-only band 2 to band 3 is barred,
  // and so is any move into an own-only band.
  return From != TargetBand && (Own(From) || Own(TargetBand));
}

void TCustomzvTreeList::CalcDropTarget(TPoint& ScreenPoint, TzvHeaderPosInfo* PosInfo, bool IsBand, int PanelIndex,
                                       int ItemIndex) {
  const TPoint Mouse = ScreenPoint;
  // Reset first, so every early return leaves the arrows hidden. The TScopeExit below stores
  // Result into PosInfo on every return, early ones included.
  ScreenPoint = OffScreen;
  TzvHeaderPosInfo Result;
  TScopeExit Store([&] {
    if (PosInfo) *PosInfo = Result;
  });
  // Over the customize box no target is computed, and Result keeps its defaults.
  if (PointInCustomizeBox(Mouse)) return;
  TLayout L(this);
  const TzvTreeListDrawInfo& D = L.Info;
  const TPoint C = ScreenToClient(Mouse);
  auto ArrowsAt = [&](int X, int Y, int MinX, int MaxX) {
    // std::max keeps the upper bound from falling below MinX, which std::clamp requires, so the
    // arrows stay at or right of the panel's left edge.
    ScreenPoint = ClientToScreen(TPoint{std::clamp(X, MinX, std::max(MinX, MaxX)), Y});
  };

  if (IsBand) {
    if (!SpansY(D.BandPanelRect, C.Y)) return;
    // -2 means over the panel but on no valid slot. EndBandDragging then neither moves, shows nor
    // hides.
    Result.BandIndex = -2;
    const int Pressed = PanelIndex;
    const TzvDrawBand* Taken = nullptr;
    bool LeftHalf = false;
    for (const TzvDrawBand& B : D.Bands) {
      if (!Contains(B.ClipRect, C)) continue;
      // Over the pressed band itself, nothing moves.
      if (B.VisibleIndex == Pressed) return;
      LeftHalf = C.X <= Middle(B.BandRect);
      // The near half of a neighbour puts the band back where it already is. For example, with
      // band 2 pressed, the left half of band 3 and the right half of band 1 both count as no
      // move.
      if (Pressed >= 0 && ((LeftHalf && B.VisibleIndex == Pressed + 1) || (!LeftHalf && B.VisibleIndex == Pressed - 1)))
        return;
      // Nothing can be inserted left of the left fixed band or right of the right fixed band.
      if ((LeftHalf && B.VisibleIndex == D.LeftFixedBand) || (!LeftHalf && B.VisibleIndex == D.RightFixedBand))
        return;
      Result.BandIndex = B.VisibleIndex;
      Taken = &B;
      break;
    }
    // With no bands, the only slot is 0, with the arrows at the panel's top-left corner.
    if (D.Bands.empty()) {
      Result.BandIndex = 0;
      ScreenPoint = ClientToScreen(TPoint{D.BandPanelRect.Left - 5, D.BandPanelRect.Top - 9});
      return;
    }
    if (!Taken) {
      const TzvDrawBand* Last = L.LastBand();
      // Past the last band's right edge counts as that band's right half, unless it is the pressed
      // band or the right fixed band.
      if (C.X >= Last->ClipRect.Right && Last->VisibleIndex != Pressed && Last->VisibleIndex != D.RightFixedBand) {
        Taken = Last;
        LeftHalf = false;
      }
    }
    if (!Taken) return;
    // Removing the pressed band shifts later indices down. Example: Pressed 1, left half of band 3
    // gives 2. Pressed 1, right half of 3 stays 3. Pressed 4, right half of 2 gives 3. From the
    // customize box (-1), the right half of 2 gives 3.
    int Target = Taken->VisibleIndex;
    if (LeftHalf) {
      if (Pressed >= 0 && Pressed < Target) --Target;
    } else if (Pressed > Target || Pressed == -1) {
      ++Target;
    }
    Result.BandIndex = Target;
    // X - 5 centres the 11-pixel arrows on the chosen edge. Y - 9 puts the upper tip (T + 8) one
    // pixel above the band, and with the box height FBandPanelHeight + 18 the lower tip (B - 9)
    // lands FBandPanelHeight below the band's top.
    ArrowsAt((LeftHalf ? Taken->ClipRect.Left : Taken->ClipRect.Right) - 5, Taken->BandRect.Top - 9,
             D.BandPanelRect.Left - 5, D.BandPanelRect.Right);
    return;
  }

  // Headers.
  if (D.Bands.empty() || !SpansY(D.HeaderPanelRect, C.Y)) return;
  // Fields in order: band, row, position, column. -2 in the column field means no change, and -3
  // means insert at the position.
  Result = {-1, -1, -1, -2};
  const int Pressed = PanelIndex;
  const int Dragged = ItemIndex;
  const TzvDrawHeaderCell* Taken = nullptr;
  bool LeftHalf = false;
  for (const TzvDrawHeaderCell& H : D.HeaderCells) {
    if (IsHeaderDropSkipped(H.Column) || !Contains(H.ClipRect, C)) continue;
    // Over a barred band or over the pressed header, the spot is reported but marked -2, with no
    // arrows.
    if (OwnColumnsBar(this, Dragged, H.BandIndex) || H.Column == Pressed) {
      Result = {H.BandIndex, H.RowIndex, H.Position, -2};
      return;
    }
    LeftHalf = C.X <= Middle(H.CellRect);
    Result = {H.BandIndex, H.RowIndex, H.Position, H.Column};
    if (Pressed >= 0 && GetVisibleBandIndex(GetColumnBandIndex(Pressed)) == H.BandIndex &&
        GetColumnRowIndex(Pressed) == H.RowIndex) {
      int PressedPos = GetColumnColIndex(Pressed);
      // The near half of the pressed header's neighbour in the same row leaves the column where it
      // is.
      if ((LeftHalf && H.Position == PressedPos + 1) || (!LeftHalf && H.Position == PressedPos - 1)) {
        Result.Column = -2;
        return;
      }
    }
    Taken = &H;
    break;
  }
  if (!Taken) {
    const TzvDrawBand* Last = L.LastBand();
    if (C.X < Last->ClipRect.Right) {
      // Under a band's last header row: a new row there; else the start of an empty band.
      for (auto It = D.HeaderCells.rbegin(); It != D.HeaderCells.rend(); ++It) {
        const TzvDrawHeaderCell& H = *It;
        if (IsHeaderDropSkipped(H.Column) || !SpansX(H.ClipRect, C.X) || OwnColumnsBar(this, Dragged, H.BandIndex))
          continue;
        // RowIndex + 1 asks for a new row under this cell's row, at the cell's position.
        Result = {H.BandIndex, H.RowIndex + 1, H.Position, -3};
        ArrowsAt(H.ClipRect.Left - 5, H.CellRect.Top + FHeaderRowHeight - 9, H.CellRect.Left - 5, H.CellRect.Right);
        return;
      }
      for (const TzvDrawBand& B : D.Bands) {
        // Empty-band drops are either all skipped or taken by the first band spanning X that is
        // not barred.
        if (IsEmptyBandDropSkipped() || !SpansX(B.ClipRect, C.X) || OwnColumnsBar(this, Dragged, B.VisibleIndex))
          continue;
        Result = {B.VisibleIndex, 0, 0, -3};
        ArrowsAt(B.ClipRect.Left - 5, B.BandRect.Bottom - 9, D.HeaderPanelRect.Left - 5, D.HeaderPanelRect.Right);
        return;
      }
      return;
    }
    // Right of the last band: the cell at the last band's right edge on the mouse row is taken, as
    // if the mouse were there.
    const TPoint Edge{Last->ClipRect.Right - 1, C.Y};
    for (auto It = D.HeaderCells.rbegin(); It != D.HeaderCells.rend() && !Taken; ++It) {
      if (IsHeaderDropSkipped(It->Column) || !Contains(It->ClipRect, Edge)) continue;
      if (OwnColumnsBar(this, Dragged, It->BandIndex)) {
        Result = {It->BandIndex, It->RowIndex, It->Position, -2};
        return;
      }
      Taken = &*It;
    }
    // Otherwise the last cell in the list is used, as a right-half drop.
    if (!Taken && !D.HeaderCells.empty()) Taken = &D.HeaderCells.back();
    if (!Taken) return;
    LeftHalf = false;
  }
  const int P = Taken->Position;
  int G;
  if (LeftHalf) {
    G = P;
    // Inserting before a column that comes after the pressed one in the same band loses one slot
    // when the pressed column is removed. This applies only when P >= 1.
    if (P >= 1 && Pressed >= 0 && Pressed < Taken->Column &&
        GetVisibleBandIndex(GetColumnBandIndex(Pressed)) == Taken->BandIndex)
      --G;
  } else {
    G = P + 1;
    bool NotBelowPressed = Pressed < 0 || Taken->Column >= Pressed;
    bool SameRow = Dragged == -1 || (Pressed >= 0 && GetVisibleBandIndex(GetColumnBandIndex(Dragged)) ==
                                                          Taken->BandIndex &&
                                     GetColumnRowIndex(Dragged) == Taken->RowIndex);
    // Right half gives P + 1, but P when the dragged item comes from outside (-1), or lies in the
    // same band and row with a pressed column not past the taken one. For example, a column from
    // another band on the right half of position 2 gives 3.
    if (NotBelowPressed && SameRow) G = P;
  }
  Result = {Taken->BandIndex, Taken->RowIndex, G, -3};
  // The header box height is FHeaderRowHeight + 18, so the tips bracket one header row the same
  // way as for bands.
  ArrowsAt((LeftHalf ? Taken->ClipRect.Left : Taken->ClipRect.Right) - 5, Taken->CellRect.Top - 9,
           D.HeaderPanelRect.Left - 5, D.HeaderPanelRect.Right);
}

void TCustomzvTreeList::GetDragCursor(TPoint ClientPoint, TCursor& Cursor) {
  if (PointInCustomizeBox(ClientToScreen(ClientPoint))) {
    // Dropping the only visible column back into the box would leave no column shown, so the
    // cursor stays unchanged for it.
    bool OnlyShown = GetVisibleColumnCount() == 1 && FPressedColumn != -1;
    if (!OnlyShown) Cursor = crDrag;
    if (FState == tlsHeaderDragging && FDraggedColumn >= 0 && IsColumnCustomizingDisabled(FDraggedColumn))
      Cursor = crzvTLDelete;
  }
  // With no visible band, a header drop has nowhere to go, so the delete cursor shows anywhere.
  if (FState == tlsHeaderDragging && GetVisibleBandCount() == 0) Cursor = crzvTLDelete;
}

// ---- the drop arrows ----

void TCustomzvTreeList::DrawDropArrows(bool CheckImage) {
  // The box's size, placed at FDropArrowPos, gives the screen area that is saved and restored.
  const int W = FDropArrowBox.Right - FDropArrowBox.Left;
  const int H = FDropArrowBox.Bottom - FDropArrowBox.Top;
  TBitmap* Store = TreeListDropArrowStore();
  if (W <= 0 || H <= 0 || !Store) return;
  const TRect R{FDropArrowPos.X, FDropArrowPos.Y, FDropArrowPos.X + W, FDropArrowPos.Y + H};
  bool ImageHidden = false;
  // A drag image overlapping the area is hidden first, so it is neither saved into Store nor
  // painted over.
  if (CheckImage && FDragImages && FDragImages->Dragging()) {
    TPoint P{};
    GetCursorPos(&P);
    TPoint Hot = FDragImages->GetHotSpot();
    TRect Image{P.X - Hot.X, P.Y - Hot.Y, P.X - Hot.X + FDragImages->Width(), P.Y - Hot.Y + FDragImages->Height()};
    TRect Common{};
    if (IntersectRect(&Common, &Image, &R)) {
      FDragImages->HideDragImage();
      ImageHidden = true;
    }
  }
  // The store only grows, so a later taller box still fits.
  if (Store->Width() < W || Store->Height() < H) Store->SetSize(std::max(Store->Width(), W), std::max(Store->Height(), H));
  HDC Screen = GetDC(nullptr);
  HDC Saved = Store->Canvas()->Handle();
  // Each call toggles between two states. When shown, the saved pixels are put back. Otherwise the
  // screen is saved and the arrows are painted. Callers must not move FDropArrowPos between a show
  // and its hide.
  if (FArrowsShown) {
    BitBlt(Screen, R.Left, R.Top, W, H, Saved, 0, 0, SRCCOPY);
    FArrowsShown = false;
    ReleaseDC(nullptr, Screen);
    // Whatever repainted beneath meanwhile comes back from the windows, not from the saved pixels.
    RecomposeScreen(&R);
  } else {
    BitBlt(Saved, 0, 0, W, H, Screen, R.Left, R.Top, SRCCOPY);
    FArrowsShown = true;
    const int L = R.Left, T = R.Top, B = R.Bottom;
    // Upper arrow points down, with its tip at L + 5, T + 8. The lower one mirrors it and points
    // up, with its tip at L + 5, B - 9.
    const TPoint Upper[7] = {{L + 5, T + 8}, {L, T + 3},     {L + 3, T + 3}, {L + 3, T},
                             {L + 7, T},     {L + 7, T + 3}, {L + 10, T + 3}};
    const TPoint Lower[7] = {{L + 5, B - 9}, {L + 10, B - 4}, {L + 7, B - 4}, {L + 7, B - 1},
                             {L + 3, B - 1}, {L + 3, B - 4},  {L, B - 4}};
    HBRUSH Brush = CreateSolidBrush(ColorToRGB(FArrowsColor));
    HGDIOBJ OldPen = SelectObject(Screen, GetStockObject(BLACK_PEN));
    HGDIOBJ OldBrush = SelectObject(Screen, Brush);
    Polygon(Screen, Upper, 7);
    Polygon(Screen, Lower, 7);
    SelectObject(Screen, OldBrush);
    SelectObject(Screen, OldPen);
    DeleteObject(Brush);
    ReleaseDC(nullptr, Screen);
  }
  if (ImageHidden) FDragImages->ShowDragImage();
}

// ---- starting and ending ----

void TCustomzvTreeList::StartDragImage() {
  TPoint P{};
  GetCursorPos(&P);
  // The hot spot sits at the image centre. TrackDrag compares against it to decide whether to
  // restart the drag.
  FDragImages->SetDragImage(0, FDragImages->Width() / 2, FDragImages->Height() / 2);
  FDropArrowPos = OffScreen;
  // Reset so the first TrackDrag sees a changed position and draws fresh, with nothing to restore.
  FArrowsShown = false;
  // TrackDrag switches the system cursor only when the wanted cursor differs from this.
  FDragCursor = Cursor();
  FDragImages->BeginDrag(GetDesktopWindow(), P.X, P.Y);
}

void TCustomzvTreeList::StartBandDragging(int BandIndex) {
  Application->CancelHint();
  // 18 extra pixels give 9 above and 9 below the band row for the arrows.
  FDropArrowBox = {0, 0, ArrowBoxWidth, FBandPanelHeight + 18};
  CreateBandDragImage(BandIndex);
  FDraggedBand = BandIndex;
  StartDragImage();
  // The state is set last, once the image and indices are in place.
  SetState(tlsBandDragging);
}

void TCustomzvTreeList::StartHeaderDragging(int ColumnIndex) {
  Application->CancelHint();
  FDropArrowBox = {0, 0, ArrowBoxWidth, FHeaderRowHeight + 18};
  CreateHeaderDragImage(ColumnIndex);
  FDraggedColumn = ColumnIndex;
  StartDragImage();
  SetState(tlsHeaderDragging);
}

void TCustomzvTreeList::StopDragFeedback() {
  StopHorzAutoScroll();
  if (FDragImages) {
    FDragImages->EndDrag();
    FreeAndNil(FDragImages);
  }
  // Erased only if drawn, since a hide without a prior save would blit stale pixels.
  if (FArrowsShown) DrawDropArrows(false);
  FDropArrowPos = OffScreen;
}

void TCustomzvTreeList::EndBandDragging(bool Accept) {
  // State and indices are cleared before any event, so handlers and the moves below see an idle
  // control.
  SetState(tlsNone);
  StopDragFeedback();
  const int PanelIndex = FPressedBand;
  const int Dragged = FDraggedBand;
  FPressedBand = -1;
  FDraggedBand = -1;
  FBandPressedLook = false;
  InvalidateBandPanel();
  if (!Accept || Dragged < 0) return;
  TPoint P{};
  GetCursorPos(&P);
  TzvHeaderPosInfo Info;
  // Over the customize box CalcDropTarget is skipped, and Info keeps its defaults.
  if (!PointInCustomizeBox(P)) {
    TPoint A = P;
    CalcDropTarget(A, &Info, true, PanelIndex, Dragged);
  }
  int Target = Info.BandIndex;
  Accept = true;
  DoDragEndBand(ScreenToClient(P), Dragged, PanelIndex, Target, Accept);
  if (!Accept) return;
  // A PanelIndex of -1 means the band was not pressed in the panel. It came from the customize
  // box, so a valid slot shows it there.
  if (PanelIndex == -1) {
    if (IsCustomizing() && Target != -1 && Target != -2) ShowBand(Target, Dragged);
    return;
  }
  if (Target != -1 && Target != -2 && Target != PanelIndex) {
    MoveBand(PanelIndex, Target);
    MakeBandVisible(Target);
    return;
  }
  // Only -1, not the -2 of an invalid slot, hides the band.
  if ((IsCustomizing() || IsExtCustomizing()) && Target == -1 && !IsBandCustomizingDisabled(Dragged)) HideBand(Dragged);
}

void TCustomzvTreeList::EndHeaderDragging(bool Accept) {
  SetState(tlsNone);
  StopDragFeedback();
  const int PanelIndex = FPressedColumn;
  const int Dragged = FDraggedColumn;
  FPressedColumn = -1;
  FDraggedColumn = -1;
  FHeaderPressedLook = false;
  InvalidateHeaderPanel();
  if (!Accept || Dragged < 0) return;
  TPoint P{};
  GetCursorPos(&P);
  TzvHeaderPosInfo Info;
  if (!PointInCustomizeBox(P)) {
    TPoint A = P;
    CalcDropTarget(A, &Info, false, PanelIndex, Dragged);
  }
  Accept = true;
  DoDragEndHeader(ScreenToClient(P), Dragged, Info, Accept);
  if (!Accept) return;
  // A column not shown came from the customize box. Only a real slot shows it.
  if (!IsColumnShown(Dragged)) {
    if (IsCustomizing() && Info.Column != -1 && Info.Column != -2)
      ShowHeader(Info.BandIndex, Info.RowIndex, Info.ColIndex, Dragged);
    return;
  }
  if (Info.Column != -1 && Info.Column != -2 && Info.Column != Dragged) {
    MoveHeader(Dragged, Info.BandIndex, Info.RowIndex, Info.ColIndex);
    if (Info.Column >= 0) MakeColumnVisible(Info.Column);
    return;
  }
  // Hiding needs more than one visible column, so the grid always keeps one.
  if ((IsCustomizing() || IsExtCustomizing()) && Info.Column == -1 && !IsColumnCustomizingDisabled(Dragged) &&
      GetVisibleColumnCount() > 1)
    HideHeader(Dragged);
}

// ---- tracking ----

void TCustomzvTreeList::TrackDrag(bool IsBand) {
  // Stopped on every move and restarted below only while the mouse is still in an edge strip.
  StopHorzAutoScroll();
  TPoint P{};
  GetCursorPos(&P);
  const int PanelIndex = IsBand ? FPressedBand : FPressedColumn;
  const int Item = IsBand ? FDraggedBand : FDraggedColumn;
  TPoint A = P;
  CalcDropTarget(A, nullptr, IsBand, PanelIndex, Item);
  if (A.X != FDropArrowPos.X || A.Y != FDropArrowPos.Y) {
    // The old arrows are erased at the old position before FDropArrowPos changes, which the toggle
    // in DrawDropArrows needs.
    if (FArrowsShown) DrawDropArrows(true);
    FDropArrowPos = A;
    // While FFeedbackLockCount is above 0, the new position is only recorded, and FArrowsShown
    // stays false.
    if (FFeedbackLockCount == 0) DrawDropArrows(true);
  }
  const TPoint C = ScreenToClient(P);
  // The panel's edges: without fixed bands the areas alone give them, without laying out every cell.
  TRect Panel, Rows;
  if (GetLeftFixedBandIndex() == -1 && GetRightFixedBandIndex() == -1) {
    TzvTreeListDrawInfo A;
    CalcDrawInfoAreas(A);
    Panel = IsBand ? A.BandPanelRect : A.HeaderPanelRect;
    Rows = Panel;
    const int Total = GetBandsTotalWidth();
    // Bands narrower than the client area end the panel at the last band. For example, Left 0,
    // client right 500 and total 300 give Panel.Right 300, so the right strip sits at the bands'
    // end.
    if (GetVisibleBandCount() > 0 && Total < A.ClientRect.Right - A.BandPanelRect.Left)
      Panel.Right = A.BandPanelRect.Left + Total;
  } else {
    TLayout L(this);
    const TzvTreeListDrawInfo& D = L.Info;
    Panel = IsBand ? D.BandPanelRect : D.HeaderPanelRect;
    Rows = Panel;
    // Fixed bands do not scroll, so the strips start inside their inner edges.
    if (D.LeftFixedBand != -1) Panel.Left = D.LeftFixedBandRect.Right;
    if (D.RightFixedBand != -1) Panel.Right = D.RightFixedBandRect.Left;
  }
  const TRect Whole = ClientRect();
  // Outside the panel's rows, or outside the client area sideways, the delete cursor marks a drop
  // that hides the item. GetDragCursor and the listener may then override this.
  TCursor Cur = C.Y >= Rows.Top && C.Y < Rows.Bottom && C.X >= Whole.Left && C.X < Whole.Right ? Cursor() : crzvTLDelete;
  GetDragCursor(C, Cur);
  bool Accept = Cur != crzvTLDelete;
  if (IsBand)
    DoDragOverBand(C, Item, Accept);
  else
    DoDragOverHeader(C, Item, Accept);
  // The listener's Accept alone decides the final cursor.
  Cur = Accept ? Cursor() : crzvTLDelete;
  if (FDragImages) {
    if (FDragCursor != Cur) {
      FDragImages->HideDragImage();
      FDragCursor = Cur;
      ::SetCursor(Screen->Cursors(Cur));
      FDragImages->ShowDragImage();
    }
    // With the delete cursor, for example a width of 100, Hot.X is 34 and At.X is P.X - 16. The
    // image's left edge stays at P.X - 50 either way.
    const int F = Cur == crzvTLDelete ? DeleteCursorShift : 0;
    const TPoint Hot{(FDragImages->Width() - F) / 2, FDragImages->Height() / 2};
    const TPoint At{P.X - F / 2, P.Y};
    // A changed hot spot can only be applied by ending and restarting the drag. Otherwise the
    // image just follows the mouse.
    if (FDragImages->GetHotSpot().X != Hot.X || FDragImages->GetHotSpot().Y != Hot.Y) {
      FDragImages->EndDrag();
      FDragImages->SetDragImage(0, Hot.X, Hot.Y);
      FDragImages->BeginDrag(GetDesktopWindow(), At.X, At.Y);
    } else {
      FDragImages->DragMove(At.X, At.Y);
    }
  }
  // There is no auto-scroll over the customize box.
  if (PointInCustomizeBox(P)) return;
  // The left strip is open at Panel.Left and the right strip is closed at Panel.Right. For
  // example, with Left 0, X from 1 to 11 starts the left scroll.
  if (C.X > Panel.Left && C.X < Panel.Left + AutoScrollEdge)
    StartHorzAutoScroll(true);
  else if (C.X > Panel.Right - AutoScrollEdge && C.X <= Panel.Right)
    StartHorzAutoScroll(false);
}

void TCustomzvTreeList::TrackBandDrag() { TrackDrag(true); }

void TCustomzvTreeList::TrackHeaderDrag() { TrackDrag(false); }
