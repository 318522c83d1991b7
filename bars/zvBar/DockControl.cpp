// The dock sites: one aligned child of the form per side, holding docked toolbar windows in rows. A site
// decides where a dropped bar goes and lays each row out, shortening bars behind their chevrons when the
// row is too short; its thickness follows the rows.

#include <algorithm>
#include <deque>

#include "bars/zvBar.h"
#include "platform/gdi/Objects.h"
#include "platform/win/Windows.h"
#include "platform/base/Guards.h"

namespace {

// Added to a shrinkable bar's minimum length when it has no chevron yet, and taken from the inner
// length of a truncated bar in standard style, so the chevron always has room.
constexpr int ChevronLength = 11;
// Width of the middle band of each row zone. A pointer in that band asks for a new row instead of
// joining one (part 1 in RowAtPos).
constexpr int BandSize = 5;

// Any style other than left, right or bottom aligns the dock to the top.
TAlign AlignOf(TzvBarDockingStyle AStyle) {
  switch (AStyle) {
    case dsLeft: return alLeft;
    case dsRight: return alRight;
    case dsBottom: return alBottom;
    default: return alTop;
  }
}

// Right and bottom docks mirror their zones in RowZone and, while a bar is dragged, stack their
// rows from the far edge in RowSpan.
bool FarSide(TzvBarDockingStyle AStyle) { return AStyle == dsRight || AStyle == dsBottom; }

}  // namespace

// ---- rows ----

TzvDockRow::~TzvDockRow() {
  // The row owns its columns; RemoveCol erases a column from Cols before deleting it, so none is
  // deleted twice.
  for (TzvDockCol* Col : Cols) delete Col;
}

// ---- construction ----

TzvDockControl::TzvDockControl(TComponent* AOwner, TzvBarDockingStyle AStyle, TzvBarManager* AManager)
    : TCustomControl(AOwner), FBarManager(AManager), FDockingStyle(AStyle) {
  // Replaces the inherited style set with this one flag rather than adding to it.
  FControlStyle = TControlStyle{csNoDesignVisible};
  SetAlign(AlignOf(AStyle));
  SetParentColor(true);
  // The dock starts with zero thickness across and a length of 100 along. Alignment stretches the
  // length, and UpdateSize later sets the thickness from the rows.
  if (IsVertical())
    SetBounds(0, 0, 0, 100);
  else
    SetBounds(0, 0, 100, 0);
}

TzvDockControl::~TzvDockControl() {
  // Deleting a row deletes its columns too, so the whole tree goes here.
  for (TzvDockRow* Row : FRows) delete Row;
}

void TzvDockControl::BeforeDestruction() {
  // Detaches from the bar list first so it holds no pointer to a dying dock. Clearing FBars makes
  // the later code fall back to its defaults, such as the zone size of 23.
  if (FBars) FBars->ForgetDockControl(this);
  FBars = nullptr;
  inherited::BeforeDestruction();
}

void TzvDockControl::CreateParams(TCreateParams& P) {
  inherited::CreateParams(P);
  // The style is replaced, not extended, and CS_DBLCLKS lets the window receive the
  // WM_LBUTTONDBLCLK that WndProc turns into customizing mode.
  P.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  P.ExStyle = 0;
  P.WindowClass.style = CS_DBLCLKS;
}

// ---- messages ----

void TzvDockControl::WndProc(TMessage& M) {
  // Taken before the control's own handling, which turns a double click into a press for a control
  // without csDoubleClicks.
  if (M.Msg == WM_LBUTTONDBLCLK && FBarManager && FBarManager->CanCustomize() && !FBarManager->IsCustomizing()) {
    // The double click is consumed only when the manager allows customizing and is not already in
    // it; otherwise it takes the inherited path.
    FBarManager->SetCustomizing(true);
    return;
  }
  inherited::WndProc(M);
}

void TzvDockControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_MOUSEACTIVATE:
      // A click never activates the dock; instead the owner form is raised to the top of the Z
      // order without being activated.
      M.Result = MA_NOACTIVATE;
      if (FBarManager && FBarManager->OwnerForm() && FBarManager->OwnerForm()->HandleAllocated())
        SetWindowPos(FBarManager->OwnerForm()->Handle(), HWND_TOP, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return;
    case WM_NCCALCSIZE:
      if (FBarManager && FBarManager->SunkenBorder() && M.LParam) {
        auto* R = reinterpret_cast<TRect*>(M.LParam);
        // Takes one pixel off each side of the client area; WM_NCPAINT draws the sunken edge
        // there, and UpdateSize adds the matching 2 to the thickness.
        InflateRect(R, -1, -1);
        M.Result = 0;
        return;
      }
      break;
    case WM_NCPAINT:
      if (FBarManager && FBarManager->SunkenBorder() && HandleAllocated()) {
        HDC DC = GetWindowDC(Handle());
        TRect R{0, 0, Width(), Height()};
        DrawEdge(DC, &R, BDR_SUNKENOUTER, BF_RECT);
        ReleaseDC(Handle(), DC);
        M.Result = 0;
        return;
      }
      break;
    case WM_RBUTTONDOWN:
      if (FBarManager && !FBarManager->IsCustomizing() && HandleAllocated()) {
        // GET_X_LPARAM keeps the client coordinates signed before they go to screen space for the
        // popup.
        TPoint P = ClientToScreen(TPoint{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)});
        ShowToolbarsPopup(FBarManager, P);
        return;
      }
      break;
    default: break;
  }
  inherited::Dispatch(M);
}

void TzvDockControl::WMEraseBkgnd(TMessage& M) {
  TRect R = ClientRect();
  TColor C = FBarManager ? FBarManager->DockColor() : Color();
  HBRUSH B = CreateSolidBrush(ColorToRGB(C));
  // Fills with the manager's dock color when there is one, and returns 1 so the system counts the
  // background as erased.
  FillRect(reinterpret_cast<HDC>(M.WParam), &R, B);
  DeleteObject(B);
  M.Result = 1;
}

void TzvDockControl::AlignControls(TControl*, TRect&) {
  // FInLayout is set by LayoutRows while it moves child bars, so the aligning those moves trigger
  // does not start a nested layout.
  if (!FBarManager || FBarManager->IsLoading() || FInLayout) return;
  Relayout();
}

// ---- rows and zones ----

TzvDockCol* TzvDockControl::FindCol(TzvBarControl* AControl) const {
  // A linear search over every row; nullptr means the bar is not docked here.
  for (TzvDockRow* Row : FRows)
    for (TzvDockCol* Col : Row->Cols)
      if (Col->BarControl == AControl) return Col;
  return nullptr;
}

int TzvDockControl::RowIndexOf(TzvBarControl* AControl) const {
  for (size_t I = 0; I < FRows.size(); ++I)
    for (TzvDockCol* Col : FRows[I]->Cols)
      if (Col->BarControl == AControl) return int(I);
  return -1;
}

int TzvDockControl::RowThickness(int ARow) const {
  int T = 0;
  // The thickest bar sets the row's thickness: widths on vertical docks, heights otherwise. A row
  // left empty while a layout is read gives 0. ARow must be a valid index.
  for (TzvDockCol* Col : FRows[size_t(ARow)]->Cols)
    T = std::max(T, IsVertical() ? Col->BarControl->Width() : Col->BarControl->Height());
  return T;
}

int TzvDockControl::TotalThickness() const {
  int T = 0;
  for (int I = 0; I < RowCount(); ++I) T += RowThickness(I);
  return T;
}

int TzvDockControl::ClientLength() {
  TRect R = ClientRect();
  return IsVertical() ? R.Height() : R.Width();
}

std::pair<int, int> TzvDockControl::RowSpan(int ARow) {
  int Start = 0;
  // While a bar is dragged the far docks stack their rows from the far edge, so they grow inward.
  if (FBars && FBars->Dragging() && FarSide(FDockingStyle)) {
    TRect R = ClientRect();
    // Example: a bottom dock 60 high with two rows of 25 starts at 60 - 50 = 10, so row 1 spans
    // {35, 60}.
    Start = (IsVertical() ? R.Width() : R.Height()) - TotalThickness();
  }
  for (int I = 0; I < ARow; ++I) Start += RowThickness(I);
  return {Start, Start + RowThickness(ARow)};
}

std::pair<int, int> TzvDockControl::RowZone(int ARow, int APart) {
  int I = FBars ? FBars->DockZoneSize() : 23;
  TRect Client = ClientRect();
  int Size = IsVertical() ? Client.Width() : Client.Height();
  int Total = TotalThickness();
  bool Far = FarSide(FDockingStyle);
  int Start, End;
  if (ARow < 0) {
    Start = Far ? Size - Total - I : -I;
    End = Far ? Size - Total : 0;
  } else if (ARow >= RowCount()) {
    Start = Far ? Size : Total;
    End = Far ? Size + I : Total + I;
  } else {
    std::tie(Start, End) = RowSpan(ARow);
  }
  // Example with I = 23: a top dock's row spanning 0..25 gives B = 9 and parts {0,9}, {9,14},
  // {14,25}. A bottom dock's row spanning 10..35 gives B = 35 - 9 - 5 = 21 and parts {10,21},
  // {21,26}, {26,35}.
  int B = Far ? End - (I - BandSize) / 2 - BandSize : Start + (I - BandSize) / 2;
  switch (APart) {
    case 0: return {Start, B};
    case 1: return {B, B + BandSize};
    default: return {B + BandSize, End};
  }
}

int TzvDockControl::RowAtPos(TPoint P, bool& NewRow) {
  NewRow = false;
  // An empty dock always takes the bar into a new row 0.
  if (FRows.empty()) {
    NewRow = true;
    return 0;
  }
  int C = AcrossOf(ScreenToClient(P));
  for (int N = -1; N < RowCount(); ++N)
    for (int Part = 0; Part < 3; ++Part) {
      auto [Start, End] = RowZone(N, Part);
      if (C < Start || C >= End) continue;
      // A hit in part 0 of zone N gives row N, and parts 1 and 2 give row N + 1. Zones are scanned
      // from -1 up and the first hit wins.
      const int Row = Part == 0 ? N : N + 1;
      // Past the last row there is no row to join but a new one: a bar docked again at its stored place
      // goes back below a last row that has grown over that place since.
      NewRow = Part == 1 || Row >= RowCount();
      return Row;
    }
  NewRow = true;
  // Outside every zone a new row is made, before all rows when the coordinate lies inside the
  // rows' total thickness and after them otherwise.
  return C < TotalThickness() ? 0 : RowCount();
}

int TzvDockControl::ColIndexAtPos(TzvDockRow* ARow, TPoint P) {
  int Along = AlongOf(ScreenToClient(P));
  // While dragging, the grab point is taken off so the comparison uses the bar's leading edge, not
  // the pointer.
  if (FBars && FBars->Dragging() && FBars->DraggedControl()) {
    TPoint G = FBars->DraggedControl()->GetGrabPoint(FDockingStyle);
    Along -= IsVertical() ? G.Y : G.X;
  }
  for (size_t I = 0; I < ARow->Cols.size(); ++I) {
    TzvBar* Bar = ARow->Cols[I]->BarControl->Bar();
    int Stored = Bar ? (IsVertical() ? Bar->DockedTop() : Bar->DockedLeft()) : 0;
    // Example: stored lefts 0 and 120 with Along = 100 give index 1; past every stored place the
    // bar goes last.
    if (Stored >= Along) return int(I);
  }
  return int(ARow->Cols.size());
}

TRect TzvDockControl::DockZoneRect() {
  int I = FBars ? FBars->DockZoneSize() : 23;
  TPoint TopLeft = Parent() ? Parent()->ClientToScreen({Left(), Top()}) : TPoint{Left(), Top()};
  TRect R{TopLeft.X, TopLeft.Y, TopLeft.X + Width(), TopLeft.Y + Height()};
  if (IsVertical())
    InflateRect(&R, I, 0);
  else
    InflateRect(&R, I, I);
  return R;
}

void TzvDockControl::SnapToRow(int ARow, bool NewRow, TPoint& P) {
  TPoint C = ScreenToClient(P);
  int Across;
  // A new row between rows snaps to the middle of the band before it.
  if (NewRow && ARow != RowCount()) {
    auto [B0, B1] = RowZone(ARow - 1, 1);
    Across = (B0 + B1) / 2;
  } else {
    int E = RowZone(ARow - 1, 1).second;
    int X = RowZone(ARow, 0).first;
    int S = RowZone(ARow, 0).second;
    // Otherwise the midpoint from the previous band's end to the end of the row's part 0, never
    // before the row's start X. Example: rows 0..25 and 25..50 and ARow = 1 give E = 14, X = 25, S
    // = 34, so Across = (max(14,16) + 34) / 2 = 25.
    Across = (std::max(E, 2 * X - S) + S) / 2;
  }
  if (IsVertical())
    C.X = Across;
  else
    C.Y = Across;
  P = ClientToScreen(C);
}

// ---- inserting and removing ----

void TzvDockControl::InsertBar(TzvBarControl* AControl, TPoint P, bool AUpdate) {
  TzvBar* Bar = AControl->Bar();
  // Reading restores a layout for a recreated window, whose stored row is taken as it stands.
  bool Reading = FBars && FBars->ReadingLayout() && AControl->Recreating();
  bool NewRow = false;
  int Row;
  if (AControl->Recreating() && Bar) {
    Row = Bar->Row();
    NewRow = Bar->OneOnRow();
  } else {
    Row = RowAtPos(P, NewRow);
  }
  if (Bar && Bar->WholeRow()) NewRow = true;
  if (Reading) {
    // No layout holds more rows than bars: a stored row past that is no place, and the bar goes one row
    // past the last.
    if (Row >= FBars->Count()) {
      Row = RowCount();
      NewRow = true;
    }
    // Rows before a stored index are kept empty, so the stored rows of the bars that follow hold.
    while (RowCount() < Row) FRows.push_back(new TzvDockRow(this));
  } else {
    // A new row may be appended at RowCount, while joining is limited to the last existing row.
    // Example: 3 rows and a join at row 5 gives row 2.
    Row = std::clamp(Row, 0, NewRow ? RowCount() : std::max(RowCount() - 1, 0));
    if (Row >= RowCount()) NewRow = true;
  }
  // A row that holds a whole-row bar takes no other bar, so the new bar gets a row of its own.
  if (!NewRow && Row < RowCount())
    for (TzvDockCol* Col : FRows[size_t(Row)]->Cols)
      if (Col->BarControl != AControl && Col->BarControl->Bar() && Col->BarControl->Bar()->WholeRow()) NewRow = true;

  TzvDockCol* Col;
  if (NewRow || Row >= RowCount()) {
    TzvDockRow* R;
    // While reading, an empty row made as a placeholder above is filled instead of inserting
    // another.
    if (Reading && Row < RowCount() && FRows[size_t(Row)]->Cols.empty()) {
      R = FRows[size_t(Row)];
    } else {
      R = new TzvDockRow(this);
      FRows.insert(FRows.begin() + std::min(Row, RowCount()), R);
    }
    Col = new TzvDockCol(R, AControl);
    R->Cols.push_back(Col);
  } else {
    TzvDockRow* R = FRows[size_t(Row)];
    int Index = ColIndexAtPos(R, P);
    Col = new TzvDockCol(R, AControl);
    R->Cols.insert(R->Cols.begin() + Index, Col);
  }

  TPoint Q = P;
  // Pos is the bar's top-left in client coordinates: the point minus the drag's grab offset and
  // the bar's grab point, never before 0 along the row.
  if (FBars && FBars->Dragging()) Q = {Q.X - FBars->GrabOffset().X, Q.Y - FBars->GrabOffset().Y};
  TPoint G = AControl->GetGrabPoint(FDockingStyle);
  Q = ScreenToClient({Q.X - G.X, Q.Y - G.Y});
  if (IsVertical())
    Q.Y = std::max(Q.Y, 0);
  else
    Q.X = std::max(Q.X, 0);
  Col->Pos = Q;

  // Without update only the rows, columns and Pos change; the caller lays out later, as MoveBar
  // does.
  if (!AUpdate) return;
  if (!(FBars && FBars->Dragging())) AControl->SetBounds(Q.X, Q.Y, AControl->Width(), AControl->Height());
  Relayout();
  // After a layout Pos follows where the bar really landed, except while reading, when the stored
  // place is kept for the next bars.
  if (!(FBars && FBars->ReadingLayout())) Col->Pos = {AControl->Left(), AControl->Top()};
}

void TzvDockControl::RemoveBar(TzvBarControl* AControl, bool AUpdate) {
  // Does nothing when the bar is not docked here.
  if (TzvDockCol* Col = FindCol(AControl)) RemoveCol(Col, AUpdate);
}

void TzvDockControl::RemoveCol(TzvDockCol* ACol, bool AUpdate) {
  TzvDockRow* Row = ACol->Row;
  std::erase(Row->Cols, ACol);
  delete ACol;
  // An emptied row goes too, so rows never stay empty after a removal.
  if (Row->Cols.empty()) {
    std::erase(FRows, Row);
    delete Row;
  }
  if (AUpdate) Relayout();
}

void TzvDockControl::MoveBar(TzvBarControl* AControl, TPoint P) {
  // Removing without layout lets the insert do the single relayout.
  RemoveBar(AControl, false);
  InsertBar(AControl, P, true);
}

// ---- layout ----

void TzvDockControl::Relayout() {
  TCustomForm* Form = FBarManager ? FBarManager->OwnerForm() : nullptr;
  // Nothing moves while the manager's updates are locked or the form is being destroyed; when a
  // layout does run, the dock's thickness is made to follow the rows.
  if (!FBarManager || FBarManager->UpdateLocked() || (Form && Form->ComponentState().Contains(csDestroying)))
    return;
  LayoutRows();
  UpdateSize();
}

void TzvDockControl::LayoutRows() {
  TCustomForm* Form = FBarManager ? FBarManager->OwnerForm() : nullptr;
  if (FRows.empty() || (Form && Form->ComponentState().Contains(csDestroying))) return;
  // While a layout is read only rows and columns are built; bars are placed when it is done.
  if (FBars && FBars->ReadingLayout()) return;
  TFlagScope InLayout(FInLayout, true);
  if (!ComponentState().Contains(csDesigning) && Parent()) BringToFront();
  DisableAlign();
  struct TEnable {
    TWinControl* C;
    ~TEnable() { C->EnableAlign(); }
  } Enable{this};
  int Across = 0;
  // Rows are stacked from the near edge, each starting where the previous one ended.
  for (TzvDockRow* Row : FRows) {
    int Thickness = 0;
    LayoutRow(Row, Across, Thickness);
    Across += Thickness;
  }
  Invalidate();
}

void TzvDockControl::LayoutRow(TzvDockRow* ARow, int AcrossStart, int& Thickness) {
  Thickness = 0;
  if (ARow->Cols.empty()) return;
  bool Vertical = IsVertical();
  int F = FBarManager->GetBarNonClientWidth(FDockingStyle);
  int G = FBarManager->GetBarNonClientHeight(FDockingStyle);
  // F and G are the non-client sizes along and across the row; vertical docks swap them.
  if (Vertical) std::swap(F, G);
  int L = ClientLength();
  size_t N = ARow->Cols.size();
  std::vector<int> Thick(N, 0);
  int SumMax = 0;
  // The row's sizes are asked for many times over; each bar measures its links once until the bars
  // are placed.
  std::deque<TzvBarControl::TMeasuring> Measuring;
  for (TzvDockCol* Col : ARow->Cols) Measuring.emplace_back(Col->BarControl);
  std::vector<bool> WasTruncated(N, false);
  // Each bar is reset to untruncated with all links shown before its minimum and maximum lengths,
  // non-client part included, are taken.
  for (size_t I = 0; I < N; ++I) {
    TzvBarControl* B = ARow->Cols[I]->BarControl;
    WasTruncated[I] = B->Truncated();
    B->SetTruncated(false);
    B->ShowAllLinks();
    int MinL = (Vertical ? B->MinHeight(FDockingStyle) : B->MinWidth(FDockingStyle)) + F;
    int MaxL = (Vertical ? B->MaxHeight(FDockingStyle) : B->MaxWidth(FDockingStyle)) + F;
    if (!B->HasChevron() && MinL != MaxL) MinL += ChevronLength;
    B->SetDockLimits(MinL, MaxL);
    SumMax += MaxL;
  }
  auto Across = [&](TzvBarControl* B, int Length) {
    TSize S = B->GetDockedSize(FDockingStyle, Length - F);
    return (Vertical ? S.cx : S.cy) + G;
  };
  auto MaxAcross = [&](TzvBarControl* B) {
    return (Vertical ? B->MaxWidth(FDockingStyle) : B->MaxHeight(FDockingStyle)) + G;
  };
  auto SumBefore = [&](size_t I, bool Max) {
    int S = 0;
    for (size_t J = 0; J < I; ++J)
      S += Max ? ARow->Cols[J]->BarControl->DockMaxLength() : ARow->Cols[J]->BarControl->DockMinLength();
    return S;
  };
  auto AlongOfPos = [&](TzvDockCol* Col) { return Vertical ? Col->Pos.Y : Col->Pos.X; };
  auto SetAlong = [&](TzvDockCol* Col, int V) { (Vertical ? Col->Pos.Y : Col->Pos.X) = V; };
  std::vector<int> Pos(N, 0), Len(N, 0);
  std::vector<bool> Trunc(N, false);
  TzvBarControl* First = ARow->Cols[0]->BarControl;
  if (First->Bar() && First->Bar()->WholeRow()) {
    // A whole-row first bar takes the row's length, or its minimum if that is longer, and is
    // truncated when the length falls short of its maximum.
    Len[0] = std::max(L, First->DockMinLength());
    Trunc[0] = Len[0] < First->DockMaxLength();
    Thick[0] = Across(First, Len[0]);
  } else if (SumMax > L) {
    int R = L;
    // The row is too short, so bars are placed from the last one back, with R the end still free.
    // Example: L = 200 and two bars of min 40 and max 150, the second stored at 120. The second
    // gets 80, truncated, at 120; the first gets 120, truncated, at 0.
    for (size_t I = N; I-- > 0;) {
      TzvDockCol* Col = ARow->Cols[I];
      TzvBarControl* B = Col->BarControl;
      int Lo = SumBefore(I, false), Hi = SumBefore(I, true);
      int W = std::clamp(AlongOfPos(Col), Lo, std::max(Lo, Hi));
      if (I > 0 && FBars && ARow->Cols[I - 1]->BarControl == FBars->DraggedControl()) {
        // The moved bar pushes its followers along instead of being squeezed by them.
        TzvDockCol* Prev = ARow->Cols[I - 1];
        int Bp = std::max(AlongOfPos(Prev), SumBefore(I - 1, false)) + Prev->BarControl->DockMaxLength();
        if (Bp < W) {
          W = Bp;
          SetAlong(Col, Bp);
        }
      }
      // The first bar always starts at 0 so the whole free length goes to it.
      if (I == 0) W = 0;
      if (R - W < B->DockMaxLength()) {
        Trunc[I] = B->DockMinLength() != B->DockMaxLength();
        Len[I] = std::max(B->DockMinLength(), R - W);
        Thick[I] = Across(B, Len[I]);
      } else {
        Len[I] = B->DockMaxLength();
        Thick[I] = MaxAcross(B);
      }
      Pos[I] = std::clamp(R - Len[I], Lo, std::max(Lo, Hi));
      R -= Len[I];
    }
  } else {
    int E = L;
    // The row fits: each bar keeps its full length at its stored place, but not past the next
    // bar's start. Example: L = 300, bars of 100 stored at 0 and 250 are placed at 0 and 200.
    for (size_t I = N; I-- > 0;) {
      TzvBarControl* B = ARow->Cols[I]->BarControl;
      Len[I] = B->DockMaxLength();
      Thick[I] = MaxAcross(B);
      Pos[I] = std::max(std::min(AlongOfPos(ARow->Cols[I]), E - Len[I]), SumBefore(I, true));
      E = Pos[I];
    }
  }
  // Bars that use the rest of the row stretch up to the next bar.
  for (size_t I = 0; I < N; ++I) {
    TzvBarControl* B = ARow->Cols[I]->BarControl;
    if (!B->Bar() || !B->Bar()->UseRestSpace()) continue;
    int Start = I == 0 ? 0 : Pos[I - 1] + Len[I - 1];
    // The stretch runs from the previous bar's end to the next bar's start, or to the row's end,
    // but never below the bar's minimum.
    int End = I + 1 < N ? Pos[I + 1] : L;
    Pos[I] = Start;
    Len[I] = std::max(End - Start, B->DockMinLength());
  }
  for (size_t I = 0; I < N; ++I) Thickness = std::max(Thickness, Thick[I]);
  for (size_t I = 0; I < N; ++I) {
    TzvBarControl* B = ARow->Cols[I]->BarControl;
    // A truncated last bar reaches to the row's end.
    if (Trunc[I] && I + 1 == N) Len[I] = std::max(L - Pos[I], B->DockMinLength());
    B->SetTruncated(Trunc[I]);
    int Inner = Len[I] - F;
    if (Trunc[I] && FBarManager->Style() == bmsStandard) Inner -= ChevronLength;
    B->GetDockedSize(FDockingStyle, Inner);
    B->SetDockPlace(Pos[I], AcrossStart, Len[I], Thickness, B->DockMinLength(), B->DockMaxLength());
  }
  // The bars are measured: their windows take their places (which may run code of their own).
  Measuring.clear();
  for (size_t I = 0; I < N; ++I) {
    TzvBarControl* B = ARow->Cols[I]->BarControl;
    TRect Place = Vertical ? Bounds(AcrossStart, Pos[I], Thickness, Len[I])
                            : Bounds(Pos[I], AcrossStart, Len[I], Thickness);
    if (B->BoundsRect() != Place)
      B->SetBoundsRect(Place);
    else if (B->Truncated() != WasTruncated[I])
      B->Invalidate();  // no size change repaints it: its chevron and links change in place
    B->Layout();
  }
}

void TzvDockControl::UpdateSize() {
  int T = TotalThickness();
  // An empty dock stays 0 thick even with a sunken border.
  if (T != 0 && FBarManager && FBarManager->SunkenBorder()) T += 2;
  int Old = IsVertical() ? Width() : Height();
  if (T == Old) return;
  TWinControl* P = Parent();
  // Parent aligning waits until the new bounds are set. Right and bottom docks move their left or
  // top so their far edge stays in place.
  if (P) P->DisableAlign();
  switch (FDockingStyle) {
    case dsLeft: SetBounds(Left(), Top(), T, Height()); break;
    case dsTop: SetBounds(Left(), Top(), Width(), T); break;
    case dsRight: SetBounds(Left() + Width() - T, Top(), T, Height()); break;
    default: SetBounds(Left(), Top() + Height() - T, Width(), T); break;
  }
  if (P) P->EnableAlign();
  // A thickness change moves whatever a menu hangs from: the open menus close, unless the chain is
  // the quick-customize popup's own.
  if (TCustomzvBarControl* Active = ActiveBarControl()) {
    TCustomzvBarControl* Root = GetRootToolbarControl(Active);
    if (!Root || Root->ClassName() != "TzvBarQuickControl") Active->CloseAll();
  }
}
