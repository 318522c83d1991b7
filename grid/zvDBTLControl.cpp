// The data-aware tree list control: the row indicator, column naming and renaming with the control,
// finding columns, the edit colour, the per-column drawing hooks and the sort upkeep of grouped columns.

#include <exception>

#include "grid/zvDBTreeListControl.h"
#include "platform/base/Guards.h"
#include "platform/base/SysUtils.h"
#include "platform/vcl/Forms.h"

TCustomzvDBTreeListControl::TCustomzvDBTreeListControl(TComponent* AOwner) : TCustomzvTreeListControl(AOwner) {}

void TCustomzvDBTreeListControl::BeforeDestruction() {
  // The tree list marks itself destroying, takes its window down and ends editing.
  TCustomzvTreeListControl::BeforeDestruction();
}

TDataSet* TCustomzvDBTreeListControl::LinkDataSet() {
  TDataLink* Link = GetDataLink();
  return Link ? Link->DataSet() : nullptr;
}

bool TCustomzvDBTreeListControl::LinkActive() {
  TDataLink* Link = GetDataLink();
  return Link && Link->Active();
}

// The width never drops below 12. Because the field also starts at 12, setting 5 on a new control
// becomes 12 and returns early without a relayout; setting 20 stores 20 and calls LayoutChanged.
void TCustomzvDBTreeListControl::SetGrIndicatorWidth(int Value) {
  Value = std::max(Value, 12);
  if (Value == FIndicatorWidth) return;
  FIndicatorWidth = Value;
  LayoutChanged();
}

// The lookup is by component name. A column found under that name that is not a
// TzvDBTreeListColumn still yields null, because of the dynamic_cast.
TzvDBTreeListColumn* TCustomzvDBTreeListControl::ColumnByName(std::string_view Name) const {
  return dynamic_cast<TzvDBTreeListColumn*>(FindColumnByName(Name));
}

// Columns are scanned in index order and the first data-aware column whose FieldName matches
// case-insensitively wins. Columns that are not data-aware are skipped, and null is returned when
// nothing matches.
TzvDBTreeListColumn* TCustomzvDBTreeListControl::ColumnByFieldName(std::string_view Name) const {
  for (int I = 0; I < ColumnCount(); ++I)
    if (auto* C = dynamic_cast<TzvDBTreeListColumn*>(Columns(I)); C && AnsiSameText(C->FieldName(), Name)) return C;
  return nullptr;
}

// ---- naming ----

TzvDBTreeListColumn* TCustomzvDBTreeListControl::CreateNamedColumn(TClass ColumnClass, TComponent* AOwner) {
  // A null class or one outside TzvDBTreeListColumn is rejected before anything is created. That
  // check is what lets the cast below assume the column's type.
  if (!ColumnClass || !ColumnClass->InheritsFrom(TzvDBTreeListColumn::StaticClass()))
    throw EInvalidCast("Invalid class typecast");
  // The tree list numbers the name after the control, moving on only past taken names.
  return static_cast<TzvDBTreeListColumn*>(CreateColumn(ColumnClass, AOwner));
}

// OnNameChanged is moved out so the handler does not fire for this rename. The TScopeExit puts it
// back on every exit, including when SetName throws something other than EComponentError, which
// then propagates.
void TCustomzvDBTreeListControl::RenameColumn(TzvTreeListColumn* Column, const std::string& NewName) {
  TNotifyEvent Saved = std::move(Column->OnNameChanged);
  Column->OnNameChanged = nullptr;
  TScopeExit Restore([&] { Column->OnNameChanged = std::move(Saved); });
  try {
    Column->SetName(NewName);
  } catch (const EComponentError&) {
    // A taken or refused name: the column keeps its own.
  }
}

// This renames columns only at design time, and only when an earlier non-empty name really
// changed. Columns with the control's owner whose names start with the old name, compared
// case-insensitively, get the new name as prefix. For example, Grid1 renamed Orders turns
// Grid1Price into OrdersPrice.
void TCustomzvDBTreeListControl::SetName(const TComponentName& Value) {
  // The old name is captured before the base SetName replaces Name().
  std::string OldName = Name();
  TCustomzvTreeListControl::SetName(Value);
  // An empty old name would be a prefix of every column name, so that case is excluded here.
  if (!ComponentState().Contains(csDesigning) || OldName == Name() || OldName.empty()) return;
  for (int I = 0; I < ColumnCount(); ++I) {
    TzvTreeListColumn* Column = Columns(I);
    const std::string& ColumnName = Column->Name();
    // The size test skips a column named exactly like the control, since it has no suffix to keep.
    if (Column->Owner() != Owner() || ColumnName.size() <= OldName.size()) continue;
    if (!AnsiSameText(std::string_view(ColumnName).substr(0, OldName.size()), OldName)) continue;
    RenameColumn(Column, Name() + ColumnName.substr(OldName.size()));
  }
  // The designer is told of the change once the design-time checks pass, whether or not any column
  // was renamed.
  NotifyDesignerModified(this);
}

// ---- host and tree list answers ----

TColor TCustomzvDBTreeListControl::GetEditColor() {
  // The handler starts from the base colour and may replace it. It receives a null column when the
  // focused absolute index is out of range or that column is not data-aware.
  TColor Color = TCustomzvTreeListControl::GetEditColor();
  if (OnGetEditColor) {
    int Column = GetFocusedAbsoluteIndex();
    auto* C = Column >= 0 && Column < ColumnCount() ? dynamic_cast<TzvDBTreeListColumn*>(Columns(Column)) : nullptr;
    OnGetEditColor(this, FocusedNode(), C, Color);
  }
  return Color;
}

// A node that is not focused gets 4 if selected and 0 otherwise. The focused node gets 1, or 5
// when selected in multi-select. A dataset in dsEdit or dsInsert overrides that with 2 or 3, so a
// focused, selected node while inserting gets 3.
uint8_t TCustomzvDBTreeListControl::GetIndicatorKind(TzvTreeListNode* Node, bool Selected) {
  if (Node != FocusedNode()) return Selected ? 4 : 0;
  uint8_t Kind = Selected && IsMultiSelect() ? 5 : 1;
  if (TDataSet* DataSet = LinkDataSet()) {
    if (DataSet->State() == dsEdit) Kind = 2;
    if (DataSet->State() == dsInsert) Kind = 3;
  }
  return Kind;
}

// After the base clears sorting, every ungrouped data-aware column also stores csNone. Grouped
// columns (GroupIndex not -1) keep their stored sort.
void TCustomzvDBTreeListControl::ClearSorting() {
  TCustomzvTreeListControl::ClearSorting();
  for (int I = 0; I < ColumnCount(); ++I)
    if (auto* C = dynamic_cast<TzvDBTreeListColumn*>(Columns(I)); C && C->GroupIndex() == -1) C->StoreSorted(csNone);
}

// Only the first ungrouped sorted column in column order keeps its sort. If columns 1 and 3 both
// sort, column 3 is reset. RebuildSortedColumns runs even when nothing was reset.
void TCustomzvDBTreeListControl::KeepSingleSortedColumn() {
  if (IsMultiSort()) return;
  bool Kept = false;
  for (int I = 0; I < ColumnCount(); ++I) {
    auto* C = dynamic_cast<TzvDBTreeListColumn*>(Columns(I));
    if (!C || C->GroupIndex() != -1 || C->Sorted() == csNone) continue;
    if (Kept) C->StoreSorted(csNone);
    Kept = true;
  }
  RebuildSortedColumns();
}

// The column is asked only for an index within range; otherwise only the base answer counts.
bool TCustomzvDBTreeListControl::IsCustomDrawCell(TzvTreeListNode* Node, int ColumnIndex) {
  return TCustomzvTreeListControl::IsCustomDrawCell(Node, ColumnIndex) ||
         (ColumnIndex >= 0 && ColumnIndex < ColumnCount() && Columns(ColumnIndex)->IsCustomDrawCell());
}

// Only the summary footer (FooterIndex -1) of a data-aware column with an OnDrawSummaryFooter
// handler counts as custom drawn here.
bool TCustomzvDBTreeListControl::IsCustomDrawFooter(TzvTreeListNode* Node, int ColumnIndex, int FooterIndex) {
  if (TCustomzvTreeListControl::IsCustomDrawFooter(Node, ColumnIndex, FooterIndex)) return true;
  if (FooterIndex != -1 || ColumnIndex < 0 || ColumnIndex >= ColumnCount()) return false;
  auto* C = dynamic_cast<TzvDBTreeListColumn*>(Columns(ColumnIndex));
  return C && C->OnDrawSummaryFooter;
}

bool TCustomzvDBTreeListControl::IsCustomDrawHeader(int ColumnIndex) {
  if (TCustomzvTreeListControl::IsCustomDrawHeader(ColumnIndex)) return true;
  if (ColumnIndex < 0 || ColumnIndex >= ColumnCount()) return false;
  auto* C = dynamic_cast<TzvDBTreeListColumn*>(Columns(ColumnIndex));
  return C && C->OnCustomDrawHeader;
}

// The column's summary handler runs first, and the base draws only if Done is still false. Done is
// not reset here, so a caller passing true skips both.
void TCustomzvDBTreeListControl::DoCustomDrawFooter(TCanvas* Canvas, const TRect& Rect, TzvTreeListNode* Node,
                                                    int ColumnIndex, int FooterIndex, std::string& Text,
                                                    TColor& Color, TFont* Font, TAlignment& Alignment, bool& Done) {
  if (FooterIndex == -1 && ColumnIndex >= 0 && ColumnIndex < ColumnCount()) {
    auto* C = dynamic_cast<TzvDBTreeListColumn*>(Columns(ColumnIndex));
    if (C && C->OnDrawSummaryFooter) C->OnDrawSummaryFooter(C, Canvas, Rect, Text, Alignment, Font, Color, Done);
  }
  if (!Done)
    TCustomzvTreeListControl::DoCustomDrawFooter(Canvas, Rect, Node, ColumnIndex, FooterIndex, Text, Color, Font,
                                                 Alignment, Done);
}

// The handler gets a copy of Rect that it may change. The base then draws into that changed copy.
void TCustomzvDBTreeListControl::DoCustomDrawHeader(int ColumnIndex, TCanvas* Canvas, const TRect& Rect,
                                                    const TRect& ClipRect, std::string& Text, TColor& Color,
                                                    TFont* Font, TAlignment& Alignment, TzvTreeListColumnSort& Sorted,
                                                    bool& Done) {
  TRect R = Rect;
  if (ColumnIndex >= 0 && ColumnIndex < ColumnCount()) {
    auto* C = dynamic_cast<TzvDBTreeListColumn*>(Columns(ColumnIndex));
    if (C && C->OnCustomDrawHeader) C->OnCustomDrawHeader(this, Canvas, R, C, Done);
  }
  if (!Done)
    TCustomzvTreeListControl::DoCustomDrawHeader(ColumnIndex, Canvas, R, ClipRect, Text, Color, Font, Alignment,
                                                 Sorted, Done);
}

// A pending edit, insert or key state is posted before the drag starts. If Post throws, the base
// DoStartDrag does not run.
void TCustomzvDBTreeListControl::DoStartDrag(TDragObject*& DragObject) {
  if (TDataSet* DataSet = LinkDataSet()) {
    TDataSetState State = DataSet->State();
    if (State == dsEdit || State == dsInsert || State == dsSetKey) DataSet->Post();
  }
  TCustomzvTreeListControl::DoStartDrag(DragObject);
}

// Nothing changes while the control or its inplace editor has focus, outside multi-select, or when
// the focused node is already the only one selected.
void TCustomzvDBTreeListControl::SyncSelectionWithFocus() {
  if (!IsMultiSelect() || Focused()) return;
  if (InplaceEditor() && InplaceEditor()->Focused()) return;
  if (GetSelectedCount() == 1 && GetSelectedNode(0) == FocusedNode()) return;
  BeginSelectionUpdate();
  // EndSelectionUpdate runs even if clearing or selecting throws. With no focused node the
  // selection ends empty.
  TScopeExit End([this] { EndSelectionUpdate(); });
  ClearSelection();
  if (FocusedNode()) SetNodeSelected(FocusedNode(), true);
}
