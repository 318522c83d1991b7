// The column-based tree list: its bands, columns, row counts, default layout, caches of the header rows and
// widths, and the sorted-column list.

#include "treelist/zvTLControl.h"

#include <algorithm>

#include "platform/base/Filer.h"
#include "platform/base/Guards.h"

namespace {
// Runs the end of a bracket on every path.
template <class F>
struct TFinally {
  F Fn;
  // Runs the stored callable when the guard leaves scope, by exception as well; each use below
  // pairs it with BeginUpdate/EndUpdate, a flag reset or a Free.
  ~TFinally() { Fn(); }
};
template <class F>
TFinally(F) -> TFinally<F>;
}  // namespace

TCustomzvTreeListControl::TCustomzvTreeListControl(TComponent* AOwner) : TCustomzvTreeList(AOwner) {
  // The collection starts without a tree list, so its Update returns at once while the control is
  // still being built.
  FBands = New<TzvTreeListBands>(nullptr, TzvTreeListBand::StaticClass());
  // The first band joins before the collection knows its tree list, so no update runs.
  FBands->Add();
  // From here on, band changes reach the control through Update.
  FBands->FTreeList = this;
}

TCustomzvTreeListControl::~TCustomzvTreeListControl() {
  // Set before the bands are freed, so band destruction and Update skip column renumbering and
  // layout work.
  FTearingDown = true;
  if (FBands) FBands->Free();
}

void TCustomzvTreeListControl::BeforeDestruction() {
  // Caches are cleared and columns destroyed after the base step; the flag keeps RemoveColumn from
  // asking for a layout pass for each column.
  TCustomzvTreeList::BeforeDestruction();
  ClearCaches();
  FTearingDown = true;
  DestroyColumns();
  FSortedColumns.clear();
  // The bands stay until the destructor: the engine's last steps may still ask about them.
}

void TCustomzvTreeListControl::Publish(TPropertyList& L) {
  using C = TCustomzvTreeListControl;
  L.Property("BandMaxRowCount", &C::BandMaxRowCount, &C::SetBandMaxRowCount, 5);
  L.Property("BandRowCount", &C::BandRowCount, &C::SetBandRowCount, 1);
  L.Property("Bands", &C::Bands, &C::SetBands);
  L.Property("DefaultLayout", &C::DefaultLayout, &C::SetDefaultLayout);
  L.Property("HeaderMinRowCount", &C::HeaderMinRowCount, &C::SetHeaderMinRowCount, 1);
  L.Property("HeaderPanelMaxRowCount", &C::HeaderPanelMaxRowCount, &C::SetHeaderPanelMaxRowCount, 5);
  L.Property("HeaderPanelRowCount", &C::HeaderPanelRowCount, &C::SetHeaderPanelRowCount)
      .Stored(&C::IsHeaderPanelRowCountStored);
}

// ---- indexes ----

TzvTreeListColumn* TCustomzvTreeListControl::Columns(int Index) const {
  // Throws EListError for any index outside the list, so callers also use it as a bounds check.
  if (Index < 0 || size_t(Index) >= FColumns.size()) throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FColumns[size_t(Index)];
}

// Band takes an absolute index, VisibleBand a visible one.
TzvTreeListBand* TCustomzvTreeListControl::Band(int BandIndex) const { return FBands->Items(BandIndex); }

TzvTreeListBand* TCustomzvTreeListControl::VisibleBand(int VisibleIndex) const {
  TzvTreeListBand* B = FBands->GetVisibleItem(VisibleIndex);
  // A hidden or out-of-range position throws instead of returning null.
  if (!B) throw EListError("List index out of bounds (" + std::to_string(VisibleIndex) + ")");
  return B;
}

TzvTreeListColumn* TCustomzvTreeListControl::GetVisibleColumn(int Index) const {
  // Index is counted down on each visible column; null when there are fewer visible columns.
  for (TzvTreeListColumn* C : FColumns)
    if (C->Visible() && Index-- == 0) return C;
  return nullptr;
}

TzvTreeListColumn* TCustomzvTreeListControl::GetSortedColumn(int Index) const {
  if (Index < 0 || size_t(Index) >= FSortedColumns.size())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FSortedColumns[size_t(Index)];
}

TzvTreeListColumn* TCustomzvTreeListControl::FindColumnByName(std::string_view Name) const {
  // The first column in list order whose name matches.
  for (TzvTreeListColumn* C : FColumns)
    if (SameText(C->Name(), Name)) return C;
  return nullptr;
}

// ---- joining and leaving ----

TzvTreeListColumn* TCustomzvTreeListControl::CreateColumn(TzvTreeListColumnClass ColumnClass, TComponent* Owner) {
  // The class must be the column class itself or derive from it.
  if (!ColumnClass || !ColumnClass->InheritsFrom(TzvTreeListColumn::StaticClass()))
    throw EInvalidCast("Invalid class typecast");
  auto* Column = static_cast<TzvTreeListColumn*>(ColumnClass->Create(Owner));
  try {
    // Names are tried from ColumnCount()+1 upward, skipping any the owner already holds: for a
    // control with two columns the first try ends in Column3, then Column4 if that is taken.
    for (int N = ColumnCount() + 1;; ++N) {
      std::string Candidate = Name() + "Column" + std::to_string(N);
      if (Owner && Owner->FindComponent(Candidate)) continue;
      Column->SetName(Candidate);
      break;
    }
  } catch (...) {
    // A column that cannot be named is freed before the error goes on, so it never joins the list.
    Column->Free();
    throw;
  }
  AddColumn(Column);
  return Column;
}

void TCustomzvTreeListControl::AddColumn(TzvTreeListColumn* Column) {
  // New columns go to the end of the list; the null argument asks the control to treat all columns
  // as changed.
  FColumns.push_back(Column);
  Column->FTreeList = this;
  ColumnChanged(nullptr);
}

void TCustomzvTreeListControl::RemoveColumn(TzvTreeListColumn* Column) {
  // The column also leaves the sorted list; during destruction no layout pass follows.
  Column->FTreeList = nullptr;
  std::erase(FColumns, Column);
  std::erase(FSortedColumns, Column);
  if (!Destroying() && !FTearingDown) ColumnChanged(nullptr);
}

void TCustomzvTreeListControl::DestroyColumns() {
  // Columns are removed from the back, each detached before it is freed so its BeforeDestruction
  // finds no control.
  while (!FColumns.empty()) {
    TzvTreeListColumn* Column = FColumns.back();
    RemoveColumn(Column);
    Column->Free();
  }
}

void TCustomzvTreeListControl::ApplyDefaultWidths() {
  // Columns with an assigned width keep it.
  for (TzvTreeListColumn* C : FColumns) C->ApplyDefaultWidth();
}

void TCustomzvTreeListControl::AssignColumns(TCustomzvTreeListControl* Source) {
  BeginUpdate();
  // EndUpdate runs even if a copy throws.
  TFinally End{[this] { EndUpdate(); }};
  // New columns get the owner of the current first column, or this control when there are none.
  TComponent* Owner = FColumns.empty() ? this : FColumns.front()->Owner();
  DestroyColumns();
  for (TzvTreeListColumn* From : Source->FColumns) {
    // Each copy keeps its source's class; CreateColumn's generated name is then replaced by the
    // source's name.
    TzvTreeListColumn* Column = CreateColumn(From->ClassType(), Owner);
    Column->Assign(From);
    Column->SetName(From->Name());
  }
}

TzvTreeListColumnSort TCustomzvTreeListControl::GetColumnSorted(int ColumnIndex) {
  TzvTreeListColumn* Column = Columns(ColumnIndex);
  TzvTreeListColumnSort Sorted = Column->Sorted();
  // The handler can override the stored sort state the column reports.
  if (OnGetColumnSorted) OnGetColumnSorted(this, Column, Sorted);
  return Sorted;
}

// ---- changes ----

void TCustomzvTreeListControl::DisableAutoHeaderPanelHeight() { ClearOptionExBits(tlxAutoHeaderPanelHeight); }

void TCustomzvTreeListControl::BandsChanged() {
  // With automatic header height the row count is recomputed inside an update; otherwise only the
  // layout is redone.
  if (IsAutoHeaderPanelHeight()) {
    BeginUpdate();
    TFinally End{[this] { EndUpdate(); }};
    AdjustHeaderPanelRowCount();
  } else {
    LayoutChanged();
  }
}

void TCustomzvTreeListControl::ColumnChanged(TzvTreeListColumn* Column) {
  // Ignored while loading or being destroyed; Loaded normalizes once at the end.
  if (ComponentState().Contains(csLoading) || Destroying() || FTearingDown) return;
  if (Column) Column->ApplyDefaultWidth();
  // FNormalizeLock above zero skips row normalization but still redoes the layout.
  if (FNormalizeLock == 0) NormalizeHeaderRows();
  LayoutChanged();
}

void TCustomzvTreeListControl::SetBandMaxRowCount(int Value) {
  FBandMaxRowCount = std::max(Value, 1);
  // Re-clamps the current row count to the new maximum: a count of 4 with the maximum set to 2
  // becomes 2 and fires BandsChanged.
  SetBandRowCount(FBandRowCount);
}

void TCustomzvTreeListControl::SetBandRowCount(int Value) {
  Value = std::clamp(Value, 1, FBandMaxRowCount);
  if (FBandRowCount == Value) return;
  FBandRowCount = Value;
  BandsChanged();
}

void TCustomzvTreeListControl::SetHeaderPanelMaxRowCount(int Value) {
  FHeaderPanelMaxRowCount = std::max(Value, 1);
  // The same re-clamp, for the header panel rows.
  SetHeaderPanelRowCount(FHeaderPanelRowCount);
}

void TCustomzvTreeListControl::SetHeaderPanelRowCount(int Value) {
  Value = std::clamp(Value, 1, FHeaderPanelMaxRowCount);
  if (FHeaderPanelRowCount == Value) return;
  // A change not made by the automatic adjustment switches automatic header height off.
  if (!FAdjusting) DisableAutoHeaderPanelHeight();
  FHeaderPanelRowCount = Value;
  // More than one panel row ends the default layout.
  if (Value > 1) FDefaultLayout = false;
  // Columns are fitted to the new row count before the change is reported.
  NormalizeHeaderRows();
  HeaderRowCountChanged();
}

void TCustomzvTreeListControl::SetAdjustedHeaderPanelRowCount(int Value) {
  // The previous flag value is restored on exit, so nested adjustments keep it set until the
  // outermost returns.
  bool Was = FAdjusting;
  FAdjusting = true;
  TFinally Restore{[this, Was] { FAdjusting = Was; }};
  SetHeaderPanelRowCount(Value);
}

void TCustomzvTreeListControl::SetHeaderMinRowCount(int Value) {
  Value = std::max(Value, 1);
  if (FHeaderMinRowCount == Value) return;
  FHeaderMinRowCount = Value;
  HeaderRowCountChanged();
}

void TCustomzvTreeListControl::SetDefaultLayout(bool Value) {
  if (FDefaultLayout == Value) return;
  FDefaultLayout = Value;
  // Switching the flag off keeps the current layout; only switching it on resets.
  if (Value) ResetDefaultLayout();
}

void TCustomzvTreeListControl::ResetDefaultLayout() {
  BeginUpdate();
  TFinally End{[this] { EndUpdate(); }};
  // One update covers hiding the bands, the single panel row, the single band and moving every
  // column to band 0.
  SetShowBands(false);
  SetHeaderPanelRowCount(1);
  // Bands are freed from the last down, so the indexes still to visit stay valid.
  for (int I = FBands->Count() - 1; I >= 1; --I) FBands->Items(I)->Free();
  // A control left with no bands gets one.
  if (FBands->Count() == 0) FBands->Add();
  FBands->Items(0)->SetVisible(true);
  for (TzvTreeListColumn* C : FColumns) C->SetBandIndex(0);
  // Removing the bands switched the flag off while more than one was left.
  FDefaultLayout = true;
}

namespace {
// True when any visible column sits in the given absolute band and row.
bool RowHolds(const std::vector<TzvTreeListColumn*>& Columns, int Band, int Row) {
  for (TzvTreeListColumn* C : Columns)
    if (C->Visible() && C->BandIndex() == Band && C->RowIndex() == Row) return true;
  return false;
}
}  // namespace

void TCustomzvTreeListControl::NormalizeHeaderRows() {
  // Caches go first, so the row queries below do not use lists built before the change.
  ClearCaches();
  int Rows = FHeaderPanelRowCount;
  // Stored rows are first held inside the panel's rows.
  for (TzvTreeListColumn* C : FColumns) C->FRowIndex = std::clamp(C->FRowIndex, 0, Rows - 1);
  // Empty rows close up within each visible band.
  for (int V = 0, N = FBands->GetVisibleCount(); V < N; ++V) {
    int B = FBands->GetAbsoluteIndex(V);
    // R is the number of occupied rows of this band.
    int R = GetBandHeaderRowCount(V);
    // Example: a band with columns in rows 0 and 2 has R = 2; row 1 is empty, so the row-2 columns
    // move to row 1, both their stored and their wanted row.
    for (int J = R - 1; J >= 0; --J) {
      if (RowHolds(FColumns, B, J)) continue;
      for (TzvTreeListColumn* C : FColumns)
        if (C->Visible() && C->BandIndex() == B && C->RowIndex() > J) {
          int Row = C->RowIndex() - 1;
          C->FRowIndex = C->FWantedRow = Row;
        }
    }
  }
  // Columns below a band's last occupied row join that row.
  for (int B = 0; B < FBands->Count(); ++B) {
    int Count = 0;
    // Count is the number of occupied rows in band B among rows 0 to Rows.
    for (int Row = 0; Row <= Rows; ++Row) Count += RowHolds(FColumns, B, Row);
    int Last = std::max(Count - 1, 0);
    // Example: occupied rows 0 and 3 give Count 2, so any column at row 2 or below lands on row 1;
    // hidden columns of the band move too.
    for (TzvTreeListColumn* C : FColumns)
      if (C->BandIndex() == B && C->RowIndex() >= Count) C->FRowIndex = C->FWantedRow = Last;
  }
  // Automatic height follows the wanted rows, except when the adjustment itself set off this pass.
  if (IsAutoHeaderPanelHeight() && !FAdjusting) AdjustHeaderPanelRowCount();
  // Caches are rebuilt at once only when no update is open.
  if (LockCount() == 0) BuildCaches();
}

void TCustomzvTreeListControl::AdjustHeaderPanelRowCount() {
  int Wanted = -1;
  // Only shown columns count: visible and in a visible band.
  for (int I = 0; I < ColumnCount(); ++I)
    if (IsColumnShown(I)) Wanted = std::max(Wanted, FColumns[size_t(I)]->FWantedRow);
  // Example: shown columns wanting rows 0 and 2 give three panel rows; with no column shown the
  // count stays.
  if (Wanted >= 0) SetAdjustedHeaderPanelRowCount(Wanted + 1);
}

// ---- caches ----

void TCustomzvTreeListControl::ClearColumnWidthCache() { FWidthCache.clear(); }

void TCustomzvTreeListControl::ClearCaches() {
  // Drops the band lists, the per-band row lists and the width cache along with the base caches;
  // the width cache refills on its next read, the lists in BuildCaches.
  TCustomzvTreeList::ClearCaches();
  FVisibleBands.clear();
  FBandToVisible.clear();
  FBandListsBuilt = false;
  FRowColumns.clear();
  FRowListsBuilt = false;
  ClearColumnWidthCache();
}

void TCustomzvTreeListControl::ClearSizeCaches() {
  // A size change only stales the widths, not the band or row lists.
  TCustomzvTreeList::ClearSizeCaches();
  ClearColumnWidthCache();
}

void TCustomzvTreeListControl::BuildCaches() {
  TCustomzvTreeList::BuildCaches();
  BuildBandCaches(true);
}

void TCustomzvTreeListControl::BuildBandCaches(bool Rebuild) {
  (void)Rebuild;
  if (!FBands) return;
  {
    // Each building flag is raised for its step only and lowered on every exit path.
    FBandCachesBuilding = true;
    TFinally Done{[this] { FBandCachesBuilding = false; }};
    FVisibleBands.clear();
    // Hidden bands keep -1 and visible ones get their rank: bands visible, hidden, visible give
    // FBandToVisible {0, -1, 1} and FVisibleBands {0, 2}.
    FBandToVisible.assign(size_t(FBands->Count()), -1);
    for (int I = 0; I < FBands->Count(); ++I)
      if (FBands->Items(I)->Visible()) {
        FBandToVisible[size_t(I)] = int(FVisibleBands.size());
        FVisibleBands.push_back(I);
      }
    FBandListsBuilt = true;
  }
  {
    FRowListsBuilding = true;
    TFinally Done{[this] { FRowListsBuilding = false; }};
    FRowColumns.clear();
    struct TEntry {
      int Band, Row, Column;
    };
    std::vector<TEntry> Entries;
    for (int I = 0; I < ColumnCount(); ++I) {
      TzvTreeListColumn* C = FColumns[size_t(I)];
      int B = C->BandIndex();
      // Only columns that are visible, in an existing band, and whose band is visible enter the
      // row lists.
      if (!C->Visible() || B < 0 || B >= FBands->Count() || !FBands->Items(B)->Visible()) continue;
      Entries.push_back({B, C->RowIndex(), I});
    }
    // Sorting by band, row, then list index groups each band's columns by row and keeps list order
    // inside a row.
    std::sort(Entries.begin(), Entries.end(), [](const TEntry& A, const TEntry& B) {
      return std::tie(A.Band, A.Row, A.Column) < std::tie(B.Band, B.Row, B.Column);
    });
    for (size_t I = 0; I < Entries.size();) {
      int B = Entries[I].Band;
      // Absolute band order matches visible order, so Outer only grows and resize merely adds
      // empty lists for visible bands without columns.
      size_t Outer = size_t(FBandToVisible[size_t(B)]);
      FRowColumns.resize(Outer + 1);
      auto& Rows = FRowColumns[Outer];
      // A new inner list starts each time the row changes, so rows are numbered by rank among
      // occupied rows: columns 0 and 2 in row 0 and column 1 in row 2 give {{0, 2}, {1}}.
      for (int Row = -1; I < Entries.size() && Entries[I].Band == B; ++I) {
        if (Entries[I].Row != Row) {
          Row = Entries[I].Row;
          Rows.emplace_back();
        }
        Rows.back().push_back(Entries[I].Column);
      }
    }
    FRowListsBuilt = true;
  }
  // The width cache is dropped as well and refills on its next read.
  ClearColumnWidthCache();
}

void TCustomzvTreeListControl::BuildColumnWidthCache() {
  // While filling, GetColumnDisplayWidth answers from the base, so it does not read a half-built
  // cache.
  FWidthCacheFilling = true;
  TFinally Done{[this] { FWidthCacheFilling = false; }};
  std::vector<int> Widths(FColumns.size());
  // Columns not shown get width 0.
  for (int I = 0; I < ColumnCount(); ++I)
    Widths[size_t(I)] = IsColumnShown(I) ? TCustomzvTreeList::GetColumnDisplayWidth(I) : 0;
  FWidthCache = std::move(Widths);
}

int TCustomzvTreeListControl::GetColumnDisplayWidth(int ColumnIndex) {
  // Called only for its bounds check.
  Columns(ColumnIndex);
  // Built on first read outside an update; with no columns nothing is built.
  if (FWidthCache.empty() && LockCount() == 0 && !FWidthCacheFilling && !FColumns.empty()) BuildColumnWidthCache();
  // Indexes past a cache built before columns were added fall back to the base computation.
  if (FWidthCacheFilling || size_t(ColumnIndex) >= FWidthCache.size())
    return TCustomzvTreeList::GetColumnDisplayWidth(ColumnIndex);
  return FWidthCache[size_t(ColumnIndex)];
}

int TCustomzvTreeListControl::GetHeaderRowColumn(int VisibleBandIndex, int RowIndex, int Position) {
  if (VisibleBandIndex < 0 || RowIndex < 0 || Position < 0) return -1;
  // Answers from the row lists when usable; otherwise scans the columns, counting Position down
  // over the visible columns of that band and row in list order.
  if (RowListsUsable()) {
    if (size_t(VisibleBandIndex) >= FRowColumns.size()) return -1;
    const auto& Rows = FRowColumns[size_t(VisibleBandIndex)];
    // An out-of-range row or position gives -1.
    if (size_t(RowIndex) >= Rows.size() || size_t(Position) >= Rows[size_t(RowIndex)].size()) return -1;
    return Rows[size_t(RowIndex)][size_t(Position)];
  }
  int B = FBands->GetAbsoluteIndex(VisibleBandIndex);
  if (B < 0) return -1;
  for (int I = 0; I < ColumnCount(); ++I) {
    TzvTreeListColumn* C = FColumns[size_t(I)];
    if (C->Visible() && C->BandIndex() == B && C->RowIndex() == RowIndex && Position-- == 0) return I;
  }
  return -1;
}

int TCustomzvTreeListControl::GetHeaderRowColumnCount(int VisibleBandIndex, int RowIndex) {
  if (VisibleBandIndex < 0 || RowIndex < 0) return 0;
  if (RowListsUsable()) {
    if (size_t(VisibleBandIndex) >= FRowColumns.size()) return 0;
    const auto& Rows = FRowColumns[size_t(VisibleBandIndex)];
    return size_t(RowIndex) < Rows.size() ? int(Rows[size_t(RowIndex)].size()) : 0;
  }
  int B = FBands->GetAbsoluteIndex(VisibleBandIndex);
  int Count = 0;
  // Each matching visible column adds one to the count.
  if (B >= 0)
    for (TzvTreeListColumn* C : FColumns) Count += C->Visible() && C->BandIndex() == B && C->RowIndex() == RowIndex;
  return Count;
}

int TCustomzvTreeListControl::GetBandHeaderRowCount(int VisibleBandIndex) {
  if (VisibleBandIndex < 0) return 0;
  // Bands past the row lists, such as trailing visible bands without columns, report 0 rows.
  if (RowListsUsable())
    return size_t(VisibleBandIndex) < FRowColumns.size() ? int(FRowColumns[size_t(VisibleBandIndex)].size()) : 0;
  int B = FBands->GetAbsoluteIndex(VisibleBandIndex);
  if (B < 0) return 0;
  int Count = 0;
  // The fallback counts occupied rows from 0 to the panel row count inclusive.
  for (int Row = 0; Row <= FHeaderPanelRowCount; ++Row) Count += RowHolds(FColumns, B, Row);
  return Count;
}

// ---- band and column answers ----

int TCustomzvTreeListControl::GetLeftFixedBandIndex() {
  TzvTreeListBand* B = FBands->GetVisibleItem(0);
  // ValidateFixedBands keeps a left-fixed band first among visible bands, so only visible index 0
  // is checked.
  return B && B->Fixed() == bfLeft ? 0 : -1;
}

int TCustomzvTreeListControl::GetRightFixedBandIndex() {
  // With no visible bands Last is -1, GetVisibleItem gives null and the answer is -1.
  int Last = FBands->GetVisibleCount() - 1;
  TzvTreeListBand* B = FBands->GetVisibleItem(Last);
  return B && B->Fixed() == bfRight ? Last : -1;
}

bool TCustomzvTreeListControl::GetVisibleBandOnlyOwnColumns(int VisibleIndex) {
  // Out-of-range indexes answer false instead of throwing from VisibleBand.
  if (VisibleIndex < 0 || VisibleIndex >= GetVisibleBandCount()) return false;
  return VisibleBand(VisibleIndex)->OnlyOwnColumns();
}

int TCustomzvTreeListControl::GetColumnMinWidth(int ColumnIndex) {
  TzvTreeListColumn* C = Columns(ColumnIndex);
  // A column that cannot be sized reports its width as its minimum, so it cannot be made narrower.
  return C->Sizing() ? C->MinWidth() : C->Width();
}

std::string TCustomzvTreeListControl::GetColumnHeaderCaption(int ColumnIndex) {
  TzvTreeListColumn* C = Columns(ColumnIndex);
  // A disabled caption shows as empty text.
  return C->DisableCaption() ? std::string() : C->Caption();
}

TAlignment TCustomzvTreeListControl::GetCellAlignment(TzvTreeListNode* Node, int ColumnIndex) {
  (void)Node;
  return Columns(ColumnIndex)->Alignment();
}

int TCustomzvTreeListControl::GetColumnRowHeight(TCanvas* Canvas, int ColumnIndex) {
  // The taller of the base row height and the column's own minimum.
  return std::max(TCustomzvTreeList::GetColumnRowHeight(Canvas, ColumnIndex),
                  Columns(ColumnIndex)->GetMinRowHeight(Canvas));
}

bool TCustomzvTreeListControl::DoCalcRowLineHeight(TzvTreeListNode* Node, int ColumnIndex, const std::string& Text,
                                                   int BoundsWidth, int TextHeight, int MaxLineCount,
                                                   bool InflateFlag, bool GridFlag, int& LineCount,
                                                   int& LineHeight) {
  TzvTreeListColumn* Column = Columns(ColumnIndex);
  bool Done = false;
  // The handler can measure and set Done; otherwise only a column with its own font is measured
  // here.
  if (OnCalcRowLineHeight)
    OnCalcRowLineHeight(this, Node, Column, Text, BoundsWidth, TextHeight, MaxLineCount, InflateFlag, GridFlag,
                        LineCount, LineHeight, Done);
  if (!Done && Column->IsFontAssigned()) {
    // A scratch canvas with the column's font gives the line height from the height of "Wg" and is
    // freed on every path.
    TMeasureCanvas* Canvas = New<TMeasureCanvas>();
    TFinally Free{[Canvas] { Canvas->Free(); }};
    Canvas->Font()->Assign(Column->Font());
    LineHeight = Canvas->TextHeight("Wg");
    int Height = 0;
    LineCount = CalcTextLineCount(Text, BoundsWidth, LineHeight, MaxLineCount, Column->Font(), GridFlag,
                                  InflateFlag, Height);
    Done = true;
  }
  // False leaves LineCount and LineHeight as the handler left them.
  return Done;
}

bool TCustomzvTreeListControl::HasFooterCell(int ColumnIndex) {
  bool Exist = false;
  // No footer cell unless the handler says there is one.
  if (OnIsExistFooterCell) OnIsExistFooterCell(this, ColumnIndex, Exist);
  return Exist;
}

bool TCustomzvTreeListControl::IsBandSizable(int VisibleBandIndex) {
  // Out-of-range indexes are not sizable.
  return VisibleBandIndex >= 0 && VisibleBandIndex < GetVisibleBandCount() && VisibleBand(VisibleBandIndex)->Sizing();
}

bool TCustomzvTreeListControl::IsColumnShown(int ColumnIndex) {
  TzvTreeListColumn* C = Columns(ColumnIndex);
  int B = C->BandIndex();
  // Shown means visible and in an existing band that is itself visible.
  return C->Visible() && B >= 0 && B < FBands->Count() && FBands->Items(B)->Visible();
}

// ---- sizing hooks and clicks ----

void TCustomzvTreeListControl::SetVisibleBandWidth(int VisibleBandIndex, int Width) {
  if (VisibleBandIndex >= 0 && VisibleBandIndex < GetVisibleBandCount()) VisibleBand(VisibleBandIndex)->SetWidth(Width);
}

void TCustomzvTreeListControl::SetColumnWidth(int ColumnIndex, int Width) {
  TzvTreeListColumn* C = Columns(ColumnIndex);
  // Columns that cannot be sized are left unchanged.
  if (!C->Sizing()) return;
  // The field is written directly, so no Changed call and no layout pass follow; 8 is the same bit
  // as AssignedWidth in the column code, so the width stops following its default.
  C->FWidth = std::max(Width, C->MinWidth());
  C->SetAssigned(8);
}

void TCustomzvTreeListControl::ScaleHiddenBands(int Numerator, int Denominator) {
  if (Denominator == 0) return;  // a scaling by n/0 leaves the widths alone
  BeginUpdate();
  TFinally End{[this] { EndUpdate(); }};
  for (int I = 0; I < FBands->Count(); ++I) {
    TzvTreeListBand* B = FBands->Items(I);
    // Only hidden bands that can be sized are scaled: a width of 250 by 3/2 becomes 375, still
    // held at MinWidth by SetWidth.
    if (!B->Visible() && B->Sizing()) B->SetWidth(MulDiv(B->Width(), Numerator, Denominator));
  }
}

void TCustomzvTreeListControl::ScaleHiddenColumns(int VisibleBandIndex, int Numerator, int Denominator) {
  if (Denominator == 0) return;
  // The visible index is mapped to the absolute band that the columns' BandIndex values name.
  int Band = FBands->GetAbsoluteIndex(VisibleBandIndex);
  BeginUpdate();
  TFinally End{[this] { EndUpdate(); }};
  // Only hidden, sizable columns of that band are scaled, each through SetWidth and so held at its
  // minimum.
  for (TzvTreeListColumn* C : FColumns)
    if (!C->Visible() && C->Sizing() && C->BandIndex() == Band)
      C->SetWidth(MulDiv(C->Width(), Numerator, Denominator));
}

void TCustomzvTreeListControl::DoBandButtonClick() {
  if (OnBandButtonClick) OnBandButtonClick(this);
}

void TCustomzvTreeListControl::DoBandClick(int VisibleBandIndex) {
  if (OnBandClick) OnBandClick(this, VisibleBand(VisibleBandIndex));
}

void TCustomzvTreeListControl::DoChangedColumnsWidth() {
  if (OnChangedColumnsWidth) OnChangedColumnsWidth(this);
}

void TCustomzvTreeListControl::DoHeaderButtonClick() {
  if (OnHeaderButtonClick) OnHeaderButtonClick(this);
}

void TCustomzvTreeListControl::DoHeaderClick(int ColumnIndex) {
  TzvTreeListColumn* Column = Columns(ColumnIndex);
  if (OnHeaderClick) OnHeaderClick(this, Column);
  // With automatic sorting the click also toggles the column's sort, after the handler has run.
  if (IsAutoSort()) ToggleColumnSort(Column);
}

void TCustomzvTreeListControl::DoEditing(TzvTreeListNode* Node, bool& Allow) {
  TCustomzvTreeList::DoEditing(Node, Allow);
  // The focused column is a visible index; the column's IsEditorEnabled answer can only take away
  // permission the base gave.
  int Focused = GetFocusedColumn();
  if (Allow && Focused >= 0 && Focused < GetVisibleColumnCount()) {
    int Absolute = GetAbsoluteColumnIndex(Focused);
    if (Absolute >= 0 && Absolute < ColumnCount()) Allow = FColumns[size_t(Absolute)]->IsEditorEnabled();
  }
}

bool TCustomzvTreeListControl::CanShowEditorOnMouseDown(int X, int Y, bool WasFocused) {
  bool Result = TCustomzvTreeList::CanShowEditorOnMouseDown(X, Y, WasFocused);
  if (Result) {
    int Absolute = GetFocusedAbsoluteIndex();
    // The column's IsEditButtonHit answer replaces a true base answer; a false one stays false.
    if (Absolute >= 0 && Absolute < ColumnCount()) Result = FColumns[size_t(Absolute)]->IsEditButtonHit(X, Y, WasFocused);
  }
  return Result;
}

void TCustomzvTreeListControl::BestFitBand(int VisibleBandIndex) {
  BeginUpdate();
  TFinally End{[this] { EndUpdate(); }};
  std::vector<TzvTreeListColumn*> Fit;
  // Columns are gathered first because each fit goes through SetWidth, which can clear the header
  // caches walked here.
  for (int Row = 0, Rows = GetBandHeaderRowCount(VisibleBandIndex); Row < Rows; ++Row)
    for (int P = 0, N = GetHeaderRowColumnCount(VisibleBandIndex, Row); P < N; ++P)
      Fit.push_back(Columns(GetHeaderRowColumn(VisibleBandIndex, Row, P)));
  for (TzvTreeListColumn* C : Fit) BestFit(C);
}

void TCustomzvTreeListControl::BestFitColumn(int ColumnIndex) { BestFit(Columns(ColumnIndex)); }

void TCustomzvTreeListControl::BestFit(TzvTreeListColumn* Column) {
  if (!Column) {
    BeginUpdate();
    TFinally End{[this] { EndUpdate(); }};
    // A copy of the list is walked, fitting each column in turn.
    std::vector<TzvTreeListColumn*> All = FColumns;
    for (TzvTreeListColumn* C : All) BestFit(C);
    return;
  }
  int Index = Column->GetIndex();
  if (Index < 0) return;
  TMeasureCanvas* Canvas = New<TMeasureCanvas>();
  TFinally Free{[Canvas] { Canvas->Free(); }};
  Canvas->Font()->Assign(TCustomzvTreeList::Font());
  // The width of "0" is the padding unit, added once on each side at the end.
  int Zero = Canvas->TextWidth("0");
  // Only the first column of the first visible band carries the tree indent and node images.
  bool Leftmost = IsColumnShown(Index) && FBands->GetVisibleIndexOf(Column->BandIndex()) == 0 && Column->ColIndex() == 0;
  int ImageWidth = Images() ? Images()->Width() : 0;
  int StateWidth = StateImages() ? StateImages()->Width() : 0;
  int W = 0;
  for (TzvTreeListNode* Node = GetFirstNode(); Node; Node = Node->GetNext()) {
    // Group nodes do not count toward the width.
    if (IsGroupNode(Node)) continue;
    int T = Column->GetTextWidth(Canvas, GetCellText(Node, Index));
    if (Leftmost) {
      // 16 pixels per level, plus one level when roots are indented in tree mode: a node at level
      // 2 with root indent adds 48.
      T += (Node->Level() + (IsRootLevelIndented() && TreeMode() ? 1 : 0)) * 16;
      if (StateImages() && GetNodeStateIndex(Node) != -1) T += StateWidth;
      if (GetNodeImageIndex(Node) != -1 || GetNodeSelectedIndex(Node) != -1) T += ImageWidth;
      T -= GetFirstBandIndent();
    }
    W = std::max(W, T);
  }
  W = std::max(W, Canvas->TextWidth(Column->Caption()));
  // Example: widest text 100 and a "0" 7 wide give 114; a column that cannot be sized keeps its
  // width.
  if (Column->Sizing()) Column->SetWidth(W + 2 * Zero);
}

// ---- node data ----

TzvTreeListNode* TCustomzvTreeListControl::CreateNode() { return New<TzvTreeListTextNode>(this); }

namespace {
TzvTreeListTextNode* TextNode(TzvTreeListNode* Node) { return dynamic_cast<TzvTreeListTextNode*>(Node); }
}  // namespace

int TCustomzvTreeListControl::GetNodeImageIndex(TzvTreeListNode* Node) {
  TzvTreeListTextNode* T = TextNode(Node);
  // Non-text nodes report image 0 and selected and state index -1 unless a handler changes them.
  int Index = T ? T->StoredImageIndex() : 0;
  if (OnGetImageIndex) OnGetImageIndex(this, Node, Index);
  return Index;
}

int TCustomzvTreeListControl::GetNodeSelectedIndex(TzvTreeListNode* Node) {
  TzvTreeListTextNode* T = TextNode(Node);
  int Index = T ? T->StoredSelectedIndex() : -1;
  if (OnGetSelectedIndex) OnGetSelectedIndex(this, Node, Index);
  return Index;
}

int TCustomzvTreeListControl::GetNodeStateIndex(TzvTreeListNode* Node) {
  TzvTreeListTextNode* T = TextNode(Node);
  int Index = T ? T->StoredStateIndex() : -1;
  if (OnGetStateIndex) OnGetStateIndex(this, Node, Index);
  return Index;
}

void TCustomzvTreeListControl::SetNodeImageIndex(TzvTreeListNode* Node, int Value) {
  // Stored only when it differs from what the getter, handler included, reports; the node is
  // repainted either way.
  if (TzvTreeListTextNode* T = TextNode(Node); T && Value != GetNodeImageIndex(Node)) T->SetStoredImageIndex(Value);
  InvalidateNode(Node, false);
}

void TCustomzvTreeListControl::SetNodeSelectedIndex(TzvTreeListNode* Node, int Value) {
  if (TzvTreeListTextNode* T = TextNode(Node); T && Value != GetNodeSelectedIndex(Node))
    T->SetStoredSelectedIndex(Value);
  InvalidateNode(Node, false);
}

void TCustomzvTreeListControl::SetNodeStateIndex(TzvTreeListNode* Node, int Value) {
  if (TzvTreeListTextNode* T = TextNode(Node); T && Value != GetNodeStateIndex(Node)) T->SetStoredStateIndex(Value);
  InvalidateNode(Node, false);
}

std::string TCustomzvTreeListControl::GetNodeText(TzvTreeListNode* Node, int ColumnIndex) {
  TzvTreeListTextNode* T = TextNode(Node);
  // Non-text nodes have no cell text.
  return T ? T->CellText(ColumnIndex) : std::string();
}

Variant TCustomzvTreeListControl::GetNodeValue(TzvTreeListNode* Node, int ColumnIndex) {
  return Variant(GetNodeText(Node, ColumnIndex));
}

void TCustomzvTreeListControl::SetNodeText(TzvTreeListNode* Node, int ColumnIndex, const std::string& Text) {
  TzvTreeListTextNode* T = TextNode(Node);
  if (T) T->SetCellText(ColumnIndex, Text);
}

void TCustomzvTreeListControl::SetNodeValue(TzvTreeListNode* Node, int ColumnIndex, const Variant& Value) {
  SetNodeText(Node, ColumnIndex, Value.AsString());
  // Repaints only outside an update.
  if (LockCount() == 0) InvalidateNode(Node, false);
}

void TCustomzvTreeListControl::MoveTexts(TzvTreeListNode* Node, int FromIndex, int ToIndex) {
  if (TzvTreeListTextNode* T = TextNode(Node)) T->MoveCellText(FromIndex, ToIndex);
}

void TCustomzvTreeListControl::MoveNodeTexts(int FromIndex, int ToIndex) {
  // Negative or equal indexes move nothing; otherwise every node is visited through GetNext.
  if (FromIndex < 0 || ToIndex < 0 || FromIndex == ToIndex) return;
  for (TzvTreeListNode* Node = GetFirstNode(); Node; Node = Node->GetNext()) MoveTexts(Node, FromIndex, ToIndex);
}

// ---- sorting upkeep ----

void TCustomzvTreeListControl::BeginSortUpdate() { ++FSortUpdateCount; }

void TCustomzvTreeListControl::EndSortUpdate() {
  // Only the call that brings the count back to zero reports the change; extra calls at zero are
  // ignored.
  if (FSortUpdateCount > 0 && --FSortUpdateCount == 0) SortingChanged();
}

void TCustomzvTreeListControl::AddToSortedColumns(TzvTreeListColumn* Column) {
  // Unsorted or already listed columns are not added, so the list holds each column once.
  if (!Column || Column->Sorted() == csNone) return;
  if (std::find(FSortedColumns.begin(), FSortedColumns.end(), Column) != FSortedColumns.end()) return;
  FSortedColumns.push_back(Column);
}

void TCustomzvTreeListControl::RebuildSortedColumns() {
  FSortedColumns.clear();
  for (TzvTreeListColumn* C : FColumns)
    if (C->Sorted() != csNone) FSortedColumns.push_back(C);
  // The stable sort orders by the order read from the stream and keeps column order among equal
  // values.
  std::stable_sort(FSortedColumns.begin(), FSortedColumns.end(),
                   [](TzvTreeListColumn* A, TzvTreeListColumn* B) { return A->LoadedSortOrder() < B->LoadedSortOrder(); });
}

int TCustomzvTreeListControl::SortedColumnListIndex(const TzvTreeListColumn* Column) const {
  auto It = std::find(FSortedColumns.begin(), FSortedColumns.end(), Column);
  return It == FSortedColumns.end() ? -1 : int(It - FSortedColumns.begin());
}

bool TCustomzvTreeListControl::CanColumnSorting(TzvTreeListColumn* Column) {
  bool Allow = true;
  if (OnCanColumnSorting) OnCanColumnSorting(this, Column, Allow);
  return Allow;
}

void TCustomzvTreeListControl::ToggleColumnSort(TzvTreeListColumn* Column) {
  if (!CanColumnSorting(Column)) return;
  // With SortCtrl set the click clears the sort; otherwise up becomes down and anything else
  // becomes up.
  if (SortCtrl())
    Column->SetSorted(csNone);
  else
    Column->SetSorted(Column->Sorted() == csUp ? csDown : csUp);
}

void TCustomzvTreeListControl::ColumnSortChanged(TzvTreeListColumn* Column) {
  // Columns turned off leave the list in SetSorted, so only additions happen here.
  if (Column->Sorted() != csNone) AddToSortedColumns(Column);
}

// ---- drag answers ----

void TCustomzvTreeListControl::GetNodeDragText(TzvTreeListNode* Node, int ColumnIndex, std::string& Text) {
  TCustomzvTreeList::GetNodeDragText(Node, ColumnIndex, Text);
  // The handler sees, and can replace, the base drag text.
  if (OnGetNodeDragText) OnGetNodeDragText(this, Node, ColumnIndex, Text);
}

void TCustomzvTreeListControl::MoveBand(int FromVisibleIndex, int ToVisibleIndex) {
  if (FromVisibleIndex == ToVisibleIndex) return;
  TzvTreeListBand* From = VisibleBand(FromVisibleIndex);
  // The band moves to the absolute index of the band now at the target position; SetIndex carries
  // the columns' band indexes along and leaves fixed bands in place.
  From->SetIndex(VisibleBand(ToVisibleIndex)->Index());
}

bool TCustomzvTreeListControl::CanBandDragging(int VisibleBandIndex) {
  bool Allow = TCustomzvTreeList::CanBandDragging(VisibleBandIndex);
  if (VisibleBandIndex >= 0 && VisibleBandIndex < GetVisibleBandCount()) {
    TzvTreeListBand* B = VisibleBand(VisibleBandIndex);
    // Fixed bands and bands that disable dragging cannot be dragged, but the handler can still
    // change the answer.
    Allow = Allow && B->Fixed() == bfNone && !B->DisableDragging();
    if (OnCanBandDragging) OnCanBandDragging(this, B, Allow);
  }
  return Allow;
}

void TCustomzvTreeListControl::DoDragOverBand(TPoint ClientPoint, int BandIndex, bool& Accept) {
  if (OnDragOverBand) OnDragOverBand(this, Band(BandIndex), ClientPoint, Accept);
}

void TCustomzvTreeListControl::DoDragEndBand(TPoint ClientPoint, int BandIndex, int VisibleIndex, int& NewIndex,
                                             bool& Accept) {
  if (OnDragEndBand) OnDragEndBand(this, Band(BandIndex), ClientPoint, BandIndex, VisibleIndex, NewIndex, Accept);
}

void TCustomzvTreeListControl::HideBand(int BandIndex) {
  TzvTreeListBand* B = Band(BandIndex);
  B->SetVisible(false);
  // The handler runs after the band is hidden, which has also cleared any fixed edge.
  if (OnHideBand) OnHideBand(this, B);
}

bool TCustomzvTreeListControl::CanHeaderDragging(int ColumnIndex) {
  TzvTreeListColumn* C = Columns(ColumnIndex);
  bool Allow = TCustomzvTreeList::CanHeaderDragging(ColumnIndex) && !IsHeaderDropSkipped(ColumnIndex) &&
               !C->DisableDragging();
  // The handler is asked only when dragging is already allowed, so it can forbid but not permit.
  if (Allow && OnCanHeaderDragging) OnCanHeaderDragging(this, C, Allow);
  return Allow;
}

void TCustomzvTreeListControl::DoDragOverHeader(TPoint ClientPoint, int ColumnIndex, bool& Accept) {
  if (OnDragOverHeader) OnDragOverHeader(this, Columns(ColumnIndex), ClientPoint, Accept);
}

void TCustomzvTreeListControl::HideHeader(int ColumnIndex) {
  TzvTreeListColumn* C = Columns(ColumnIndex);
  C->SetVisible(false);
  if (OnHideHeader) OnHideHeader(this, C);
}

// ---- streaming ----

void TCustomzvTreeListControl::GetChildren(TGetChildProc Proc, TComponent* Root) {
  TCustomzvTreeList::GetChildren(Proc, Root);
  // Only columns owned by Root are streamed as its children.
  for (TzvTreeListColumn* C : FColumns)
    if (C->Owner() == Root) Proc(C);
}

void TCustomzvTreeListControl::SetChildOrder(TComponent* Child, int Order) {
  auto* Column = dynamic_cast<TzvTreeListColumn*>(Child);
  // Child order for this control's own columns is their list position; other children go to the
  // base.
  if (Column && Column->TreeList() == this)
    Column->SetIndex(Order);
  else
    TCustomzvTreeList::SetChildOrder(Child, Order);
}

void TCustomzvTreeListControl::DefineProperties(TFiler* Filer) {
  TCustomzvTreeList::DefineProperties(Filer);
  // The writer leaves empty collections out, and a text without Bands keeps the band a new control starts
  // with: no bands are written as an empty list, which the published Bands reads back.
  Filer->DefineProperty(
      "Bands", nullptr,
      [](TWriter* Writer) { Writer->WriteValue(TFormValue::MakeOf(TFormValueKind::Collection)); },
      FBands->Count() == 0);
}

void TCustomzvTreeListControl::Loaded() {
  TCustomzvTreeList::Loaded();
  // Normalization skipped while loading runs once here, then the sorted list is rebuilt from the
  // stored sort orders.
  NormalizeHeaderRows();
  RebuildSortedColumns();
}

void TCustomzvTreeListControl::CMFontChanged(TMessage& Message) {
  (void)Message;
  BeginUpdate();
  TFinally End{[this] { EndUpdate(); }};
  // Each column with an unassigned font takes the control's new font, all inside one update.
  for (TzvTreeListColumn* C : FColumns) C->SyncFont();
}

// ---- comparisons of nodes outside a sort ----

int CompareNodesByPosition(TzvTreeListNode* Node1, TzvTreeListNode* Node2) {
  if (Node1 == Node2) return 0;
  // An ancestor comes before its descendants.
  if (Node1->HasAsParent(Node2)) return 1;
  if (Node2->HasAsParent(Node1)) return -1;
  int L1 = Node1->Level(), L2 = Node2->Level();
  // Both nodes are raised to the same depth, then together until they share a parent: a grandchild
  // of the first root against the second root compares the first root with the second and returns
  // -1.
  for (; L1 > L2; --L1) Node1 = Node1->Parent();
  for (; L2 > L1; --L2) Node2 = Node2->Parent();
  while (Node1->Parent() != Node2->Parent()) {
    Node1 = Node1->Parent();
    Node2 = Node2->Parent();
  }
  int D = Node1->Index() - Node2->Index();
  // The sign of the sibling index difference: -1, 0 or 1.
  return (D > 0) - (D < 0);
}

int ComparePointers(const void* P1, const void* P2) {
  std::less<const void*> Less;
  // std::less gives a total order even for pointers into unrelated objects, which the built-in <
  // does not guarantee.
  return Less(P1, P2) ? -1 : Less(P2, P1) ? 1 : 0;
}
