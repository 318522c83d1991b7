// The grid class: its life, the global grid list, the two option sets and their mapping onto the tree
// list's option words, the setters and predicates the options drive, columns under DefaultFields, and the
// parts of loading and free notification that belong to the grid itself.

#include <algorithm>

#include "grid/zvDBGrid.h"
#include "grid/zvDBGridColumnClasses.h"
#include "platform/base/Guards.h"
#include "platform/base/StringTable.h"
#include "platform/gdi/Colors.h"
#include "platform/vcl/Forms.h"

namespace {
// Registry of live grids. The first constructor allocates it, and the destructor that empties it
// deletes it, so it is null while no grid exists.
std::vector<TCustomzvDBGrid*>* Grids = nullptr;
const std::vector<TCustomzvDBGrid*> NoGrids;
}  // namespace

// With no registry, the call returns the empty NoGrids list, so callers always get a list.
const std::vector<TCustomzvDBGrid*>& TCustomzvDBGrid::GridList() { return Grids ? *Grids : NoGrids; }

// ---- option words ----

TzvTreeListOptions GridOptionsToTLOptions(TzvDBGridOptions Options) {
  struct TPair {
    TzvDBGridOption Option;
    TzvTreeListOptions Bit;
  };
  // Options absent from this table, such as egoIndicator, egoShowHourGlass and egoLoadAllRecords,
  // set no bit here. ApplyOptionWords handles the first two, and egoLoadAllRecords drives the
  // grid's predicates.
  static constexpr TPair Map[] = {
      {egoColumnSizing, tloColumnSizing},       {egoColumnMoving, tloColumnMoving},
      {egoEditing, tloEditing},                 {egoTabs, tloTabs},
      {egoTabThrough, tloTabThrough},           {egoRowSelect, tloRowSelect},
      {egoMultiSelect, tloMultiSelect},         {egoImmediateEditor, tloImmediateEditor},
      {egoPreview, tloPreview},                 {egoDrawEndEllipsis, tloDrawEndEllipsis},
      {egoAutoWidth, tloAutoWidth},             {egoCaseInsensitive, tloCaseInsensitive},
      {egoExtMultiSelect, tloExtMultiSelect},   {egoExtCustomizing, tloExtCustomizing},
      {egoHideFocusRect, tloHideFocusRect},
  };
  // Example: egoEditing together with egoRowSelect yields tloRowSelect without tloEditing.
  TzvTreeListOptions Word = 0;
  for (const TPair& P : Map)
    if (Options.Contains(P.Option)) Word |= P.Bit;
  // A selected row is never edited in place.
  if (Options.Contains(egoRowSelect)) Word &= TzvTreeListOptions(~tloEditing);
  return Word;
}

TzvTreeListOptionsEx GridOptionsExToTLOptionsEx(TzvDBGridOptionsEx Options, bool ShowHourGlass) {
  // Bits() is 64 bits wide, but only bits 0 to 15 are copied directly; any higher option reaches
  // the word only through the table below.
  uint64_t Bits = Options.Bits();
  // Bits 0 to 15 keep their numbers; the rest are placed one by one.
  TzvTreeListOptionsEx Word = TzvTreeListOptionsEx(Bits & 0xFFFF);
  struct TPair {
    TzvDBGridOptionEx Option;
    TzvTreeListOptionsEx Bit;
  };
  static constexpr TPair Map[] = {
      {egoBandButtonClicking, tlxBandButtonClicking},     {egoBandPanelSizing, tlxBandPanelSizing},
      {egoHeaderButtonClicking, tlxHeaderButtonClicking}, {egoHeaderPanelSizing, tlxHeaderPanelSizing},
      {egoRowSizing, tlxRowSizing},                       {egoShowButtonAlways, tlxShowButtonAlways},
      {egoAutoHeaderPanelHeight, tlxAutoHeaderPanelHeight}, {egoKeepColumnWidth, tlxKeepColumnWidth},
      {egoAnsiSort, tlxAnsiSort},                         {egoMouseScroll, tlxMouseScroll},
      {egoAutoSearch, tlxAutoSearch},
  };
  for (const TPair& P : Map)
    if (Options.Contains(P.Option)) Word |= P.Bit;
  // The hour-glass bit lives in the main option set, so the caller passes it in separately.
  if (ShowHourGlass) Word |= tlxShowHourGlass;
  return Word;
}

// ---- life ----

TCustomzvDBGrid::TCustomzvDBGrid(TComponent* AOwner) : TCustomzvDBTreeListControl(AOwner) {
  FNodePool = new TzvDBGridNodePool;
  FDataLink = New<TzvGridDataLink>(this);
  FSelection = New<TzvBookmarkList>();
  // Any change to the selection drops the search cache: no bookmark, not found, and position -1.
  FSelection->OnChange = [this](TObject*) {
    FSearchCacheBookmark.clear();
    FSearchCacheFound = false;
    FSearchCachePosition = -1;
  };
  FGroupSnapshot = New<TStringList>();
  FSavedSelectionBookmarks = New<TzvSavedBookmarks>();
  FSummaryGroups = New<TzvDBGridSummaryGroups>(this);
  // The words for the initial option sets are stored directly, without going through the option
  // setters.
  StoreOptionWords(GridOptionsToTLOptions(FOptions), GridOptionsExToTLOptionsEx(FOptionsEx, false));
  // The defaults differ from the tree list's; no layout pass runs for them.
  BeginUpdate();
  SetHideFocusRect(false);
  SetHideSelection(false);
  SetGridStyle(true);
  SetShowGrid(true);
  SetHideSelectionColor(HighlightColor());
  SetHideSelectionTextColor(HighlightTextColor());
  EndUpdateWithoutLayout();
  if (!Grids) Grids = new std::vector<TCustomzvDBGrid*>();
  // The grid is registered only after every member is built, and the registry is allocated on
  // first use.
  Grids->push_back(this);
}

TCustomzvDBGrid::~TCustomzvDBGrid() {
  // Normally freed in BeforeDestruction; a constructor that failed half-way ends here.
  for (TObject* O : std::initializer_list<TObject*>{FSummaryGroups, FGroupSnapshot, FSelection,
                                                    FSavedSelectionBookmarks, FDataLink})
    if (O) O->Free();
  // The tree list base frees the nodes after this: the pool goes with the last of them.
  if (FNodePool) FNodePool->Detach();
  // std::erase is a no-op when BeforeDestruction has already removed this grid; it still covers a
  // constructor that failed part-way. The registry is deleted once the last grid leaves it.
  if (Grids) {
    std::erase(*Grids, this);
    if (Grids->empty()) {
      delete Grids;
      Grids = nullptr;
    }
  }
}

void TCustomzvDBGrid::BeforeDestruction() {
  // The layout is stored first, while bands and columns exist; a failure does not stop the clean-up.
  SaveStoredLayout();
  TCustomzvDBTreeListControl::BeforeDestruction();
  // These lists are emptied only after the base clean-up, which may still use them.
  FSavedSelectionBookmarks->Clear();
  FSavedSelectionKeys.clear();
  FFocusGuard.clear();
  FSelection->Clear();
  FGroupColumns.clear();
  FPressedGroupColumn = nullptr;
  FPendingNode = nullptr;
  // The link goes before the columns do, so that nothing reaches a half-freed dataset through it.
  FDataLink->SetDataSource(nullptr);
  FDataLink->ClearFields();
  // Removing the grid here keeps a grid that is being destroyed out of GridList. The vector itself
  // stays until the destructor finds it empty.
  if (Grids) std::erase(*Grids, this);
}

// ---- properties ----

void TCustomzvDBGrid::SetDataSource(TDataSource* Value) {
  if (Value == FDataLink->DataSource()) return;
  // The selection belongs to the old dataset, so it is cleared before the source switches.
  ClearSelection();
  FDataLink->SetDataSource(Value);
  // Free notification lets Notification detach the source when it is freed.
  if (Value) Value->FreeNotification(this);
  // In buffer mode the grid reloads for the new source at once.
  if (IsBufferMode()) DataLinkActiveChanged(FDataLink->Active());
}

void TCustomzvDBGrid::SetDefaultFields(bool Value) {
  if (Value == FDefaultFields) return;
  FDefaultFields = Value;
  TUpdateScope<TCustomzvTreeList> Update(this);
  // The one of DefaultFields and egoLoadAllRecords set last stays.
  if (Value && FOptions.Contains(egoLoadAllRecords)) SetOptions(TzvDBGridOptions(FOptions).Exclude(egoLoadAllRecords));
  // A form text has no columns of such a grid to drop, and its own band layout, read before, stands.
  if (ComponentState().Contains(csLoading)) return;
  // Groups are cleared first. Columns are then destroyed with destruction explicitly allowed,
  // because DestroyColumns otherwise throws while DefaultFields is set. The default layout is then
  // rebuilt from the fields.
  ClearGroupColumns();
  TFlagScope Allowed(FColumnDestructionAllowed, true);
  DestroyColumns();
  SetDefaultLayout(true);
}

void TCustomzvDBGrid::SetKeyField(const std::string& Value) {
  if (Value == FKeyFieldName) return;
  FKeyFieldName = Value;
  // A new key field means a full reload, run with the link's current active state; an inactive
  // link also hides the editor.
  DataLinkActiveChanged(FDataLink->Active());
}

void TCustomzvDBGrid::SetPreviewFieldName(const std::string& Value) {
  if (Value == FPreviewFieldName) return;
  FPreviewFieldName = Value;
  DataLinkActiveChanged(FDataLink->Active());
}

void TCustomzvDBGrid::SetPartialLoad(bool Value) {
  if (Value == FPartialLoad) return;
  FPartialLoad = Value;
  // Outside grid mode only the flag is stored. In grid mode, partial load switches DefaultFields
  // off before reloading.
  if (!IsGridMode()) return;
  if (Value && FDefaultFields) SetDefaultFields(false);
  DataLinkActiveChanged(FDataLink->Active());
}

void TCustomzvDBGrid::SetPreviewMaxLength(int Value) {
  // A negative length is clamped: -5 becomes 0.
  Value = std::max(Value, 0);
  if (Value == FPreviewMaxLength) return;
  FPreviewMaxLength = Value;
  LayoutChanged();
}

void TCustomzvDBGrid::SetSummarySeparator(const std::string& Value) {
  if (Value == FSummarySeparator) return;
  FSummarySeparator = Value;
  Invalidate();
}

void TCustomzvDBGrid::SetUseBookmarks(bool Value) {
  if (Value == FUseBookmarks) return;
  FUseBookmarks = Value;
  // Turning bookmarks on drops the current selection; turning them off keeps it.
  if (Value) ClearSelection();
}

void TCustomzvDBGrid::SetGroupPanelColor(TColor Value) {
  if (Value == FGroupPanelColor) return;
  FGroupPanelColor = Value;
  // The colour repaints only while the group panel is shown.
  if (FShowGroupPanel) Invalidate();
}

void TCustomzvDBGrid::SetGroupPanelFontColor(TColor Value) {
  if (Value == FGroupPanelFontColor) return;
  FGroupPanelFontColor = Value;
  if (FShowGroupPanel) Invalidate();
}

// ---- options ----

void TCustomzvDBGrid::ApplyOptionWords() {
  SetTLOptions(GridOptionsToTLOptions(FOptions));
  // egoShowHourGlass goes into the extended word, and egoIndicator is applied on its own.
  SetTLOptionsEx(GridOptionsExToTLOptionsEx(FOptionsEx, FOptions.Contains(egoShowHourGlass)));
  SetShowIndicator(FOptions.Contains(egoIndicator));
}

void TCustomzvDBGrid::SetOptions(TzvDBGridOptions Value) {
  if (Value == FOptions) return;
  TzvDBGridOptions Old = FOptions;
  {
    TUpdateScope<TCustomzvTreeList> Update(this);
    // egoRowSelect and egoInvertSelect exclude each other, and whichever is set last stays;
    // SetOptionsEx does the reverse. FOptionsEx is changed directly here, so its sorting rules do
    // not run.
    if (Value.Contains(egoRowSelect)) FOptionsEx.Exclude(egoInvertSelect);
    FOptions = Value;
    ApplyOptionWords();
    // egoLoadAllRecords and DefaultFields exclude each other; SetDefaultFields holds the other
    // side.
    if (Value.Contains(egoLoadAllRecords) && FDefaultFields) SetDefaultFields(false);
  }
  // This check runs after the update scope has closed. Toggling egoLoadAllRecords with no group
  // columns moves the grid in or out of grid mode, so ungrouped sorting is cleared and an empty
  // group update reloads. Otherwise a change of egoCanNavigation alone regroups or relays out.
  bool LoadAllChanged = Old.Contains(egoLoadAllRecords) != Value.Contains(egoLoadAllRecords);
  if (LoadAllChanged && FGroupColumns.empty()) {
    ClearUngroupedSortingInGridModes();
    BeginGroupUpdate();
    EndGroupUpdate();
  } else if (Old.Contains(egoCanNavigation) != Value.Contains(egoCanNavigation)) {
    RegroupOrLayout();
  }
}

void TCustomzvDBGrid::SetOptionsEx(TzvDBGridOptionsEx Value) {
  if (Value == FOptionsEx) return;
  TUpdateScope<TCustomzvTreeList> Update(this);
  if (Value.Contains(egoInvertSelect)) FOptions.Exclude(egoRowSelect);
  // Example: going from {MultiSort} to {} clears sorting, while going from {} to {MultiSort} keeps
  // it.
  bool AutoSortOn = !FOptionsEx.Contains(egoAutoSort) && Value.Contains(egoAutoSort);
  bool MultiSortOff = FOptionsEx.Contains(egoMultiSort) && !Value.Contains(egoMultiSort);
  if (AutoSortOn || MultiSortOff) ClearSorting();
  FOptionsEx = Value;
  ApplyOptionWords();
}

void TCustomzvDBGrid::DisableAutoHeaderPanelHeight() {
  TCustomzvDBTreeListControl::DisableAutoHeaderPanelHeight();
  // The grid's own option set is kept in step with the base class's change.
  FOptionsEx.Exclude(egoAutoHeaderPanelHeight);
}

// Only in grid mode does this clear the sort of every ungrouped column, and the sorted list is
// rebuilt once afterwards.
void TCustomzvDBGrid::ClearUngroupedSortingInGridModes() {
  if (!IsGridMode()) return;
  for (int I = 0; I < ColumnCount(); ++I)
    if (auto* C = dynamic_cast<TzvDBTreeListColumn*>(Columns(I)); C && C->GroupIndex() == -1) C->StoreSorted(csNone);
  RebuildSortedColumns();
}

// ---- predicates ----

bool TCustomzvDBGrid::IsGridMode() {
  // Example: an active link with one group column is not grid mode, and neither is
  // egoLoadAllRecords. An inactive link without egoLoadAllRecords is grid mode even with group
  // columns.
  return (!FDataLink->Active() || FGroupColumns.empty()) && !FOptions.Contains(egoLoadAllRecords);
}

bool TCustomzvDBGrid::CanSmartReload() {
  // When this holds, ReloadAll keeps the existing nodes instead of clearing them.
  return FOptions.Contains(egoSmartReload) && FGroupsChanged && !IsBufferMode();
}

bool TCustomzvDBGrid::IsAutoSort() { return FOptionsEx.Contains(egoAutoSort) && !IsGridMode(); }

bool TCustomzvDBGrid::IsMultiSort() { return FOptionsEx.Contains(egoMultiSort) && !IsBufferMode(); }

bool TCustomzvDBGrid::IsDragScroll() {
  if (!TCustomzvDBTreeListControl::IsDragScroll()) return false;
  TDataSet* DataSet = FDataLink->DataSet();
  if (!DataSet) return true;
  TDataSetState State = DataSet->State();
  // Drag scrolling is refused while the dataset is editing, inserting or setting a key. With no
  // dataset, the base result stands.
  return State != dsEdit && State != dsInsert && State != dsSetKey;
}

bool TCustomzvDBGrid::CanCacheRowHeights() {
  return TCustomzvDBTreeListControl::CanCacheRowHeights() && !IsBufferMode();
}

bool TCustomzvDBGrid::HasPermanentScrollBars() {
  return TCustomzvDBTreeListControl::HasPermanentScrollBars() || (IsBufferMode() && HasVertScrollBar());
}

TColor TCustomzvDBGrid::GetGridLineColor() { return GetGridLineColorFor(Color()); }

// An explicit colour wins, and a grouped grid uses the base colour. Otherwise, a background equal
// to the button face, or a face of pure black or white, gets clBtnShadow so the lines still show;
// anything else gets clBtnFace.
TColor TCustomzvDBGrid::GetGridLineColorFor(TColor Background) {
  if (GridLineColor() != clNone) return GridLineColor();
  if (!FGroupColumns.empty()) return TCustomzvDBTreeListControl::GetGridLineColor();
  COLORREF Face = GetSysColor(COLOR_BTNFACE);
  if (ColorToRGB(Background) == Face || Face == 0 || Face == 0xFFFFFF) return clBtnShadow;
  return clBtnFace;
}

bool TCustomzvDBGrid::AcquireFocus() {
  // A grid that cannot take focus, or is in design mode, reports success without trying. Otherwise
  // the result is true when either the grid or its in-place editor holds focus.
  if (!CanFocus() || ComponentState().Contains(csDesigning)) return true;
  SetFocus();
  return Focused() || (InplaceEditor() && InplaceEditor()->Focused());
}

// ---- columns ----

TzvDBTreeListColumn* TCustomzvDBGrid::CreateNamedColumn(TClass ColumnClass, TComponent* AOwner) {
  // Under DefaultFields, columns come only from the dataset's fields, so creating a named column
  // throws.
  if (FDefaultFields) throw Exception(LoadStr(SzvGridColumnsLocked));
  return TCustomzvDBTreeListControl::CreateNamedColumn(ColumnClass, AOwner);
}

void TCustomzvDBGrid::DestroyColumns() {
  // Destruction is allowed while the flag is set, while the grid is being destroyed, or inside an
  // update lock.
  if (FDefaultFields && !FColumnDestructionAllowed && !ComponentState().Contains(csDestroying) && LockCount() == 0)
    throw Exception(LoadStr(SzvGridColumnsLocked));
  TCustomzvDBTreeListControl::DestroyColumns();
}

TzvDBTreeListColumn* TCustomzvDBGrid::CreateColumnObject(TClass ColumnClass) {
  // A null class is rejected along with any class outside TzvDBTreeListColumn.
  if (!ColumnClass || !ColumnClass->InheritsFrom(TzvDBTreeListColumn::StaticClass()))
    throw EInvalidCast("Invalid class typecast");
  auto* Column = static_cast<TzvDBTreeListColumn*>(ColumnClass->Create(this));
  AddColumn(Column);
  return Column;
}

void TCustomzvDBGrid::UpdateDataLinkFields() {
  TDataSet* DataSet = FDataLink->DataSet();
  // DefaultFields links every visible dataset field. Otherwise each column's field name is linked,
  // whether or not the column is visible.
  if (FDefaultFields) {
    if (!DataSet) return;
    for (int I = 0; I < DataSet->FieldCount(); ++I) {
      TField* Field = DataSet->Fields()->Fields(I);
      if (Field->Visible()) FDataLink->AddField(Field->FieldName());
    }
    return;
  }
  for (int I = 0; I < ColumnCount(); ++I)
    if (auto* C = dynamic_cast<TzvDBTreeListColumn*>(Columns(I))) FDataLink->AddField(C->FieldName());
}

TClass TCustomzvDBGrid::GetDefaultColumnClass() { return TzvDBGridColumn::StaticClass(); }

TClass TCustomzvDBGrid::GetColumnClassForField(TField* Field) {
  // An ftUnknown field whose entry holds no class is shown as a calculated field is.
  TClass Class = ColumnClassForField(Field);
  return Class ? Class : TzvDBGridColumn::StaticClass();
}

void TCustomzvDBGrid::CreateColumnsFromFields(TDataSet* DataSet, TComponent* AOwner) {
  if (!DataSet) return;
  for (int I = 0; I < DataSet->FieldCount(); ++I) {
    TField* Field = DataSet->Fields()->Fields(I);
    // Hidden fields still get columns, created invisible. Under DefaultFields, CreateNamedColumn
    // throws.
    TzvDBTreeListColumn* Column = CreateNamedColumn(GetColumnClassForField(Field), AOwner ? AOwner : this);
    Column->SetFieldName(Field->FieldName());
    Column->SetVisible(Field->Visible());
  }
}

void TCustomzvDBGrid::AssignColumns(TCustomzvTreeListControl* Source) {
  TUpdateScope<TCustomzvTreeList> Update(this);
  BeginGroupUpdate();
  // The scope guard ends the group update even if copying throws.
  TScopeExit EndGroup([this] { EndGroupUpdate(); });
  ClearGroupColumns();
  TCustomzvDBTreeListControl::AssignColumns(Source);
  auto* Other = dynamic_cast<TCustomzvDBGrid*>(Source);
  if (!Other) return;
  // Group order is copied by column name: the position in the source's group list becomes the
  // index here. Source group columns with no column of the same name are skipped.
  for (int I = 0; I < Other->GroupColumnCount(); ++I)
    if (TzvDBTreeListColumn* Own = ColumnByName(Other->GroupColumns(I)->Name())) Own->SetGroupIndex(I);
}

// ---- loading ----

void TCustomzvDBGrid::DataLinkActiveChanged(bool Active) {
  if (!Active) HideEditor();
  ReloadAll();
}

void TCustomzvDBGrid::ReloadAll() {
  if (ComponentState().Contains(csLoading) || Destroying()) return;
  // While the link is held, the change is only recorded, not reloaded.
  if (FDataLink->Held()) {
    FDataLink->MissChange();
    return;
  }
  PostBeforeLoad();
  TUpdateScope<TCustomzvTreeList> Update(this);
  HideEditor();
  if (!CanSmartReload()) ClearNodes();
  ClearSelection();
  FDataLink->ClearFields();
  // The link's field list is rebuilt only for an active link.
  if (FDataLink->Active()) UpdateDataLinkFields();
  {
    // A group column left without a field is ungrouped by its rebinding; this reload is its reload, one of
    // its own would run inside this one and load the records twice.
    ++FGroupUpdateCount;
    TScopeExit Restore([this] { --FGroupUpdateCount; });
    for (int I = 0; I < ColumnCount(); ++I)
      if (auto* C = dynamic_cast<TzvDBTreeListColumn*>(Columns(I))) C->SetFieldName(C->FieldName());
  }
  // Records load after columns are rebound, then listeners rebuild their group lists.
  LoadAllRecords(nullptr);
  if (OnReloadGroupList) OnReloadGroupList(this);
}

void TCustomzvDBGrid::Loaded() {
  {
    TUpdateScope<TCustomzvTreeList> Update(this);
    TFlagScope Loading(GroupLoadingFlag(), true);
    // Group indexes, sorting, widths and the stored layout are all applied under one update scope
    // and the group-loading flag.
    TCustomzvDBTreeListControl::Loaded();
    {
      TFlagScope Changing(FLayoutChanging, true);
      ApplyGroupIndexes();
    }
    KeepSingleSortedColumn();
    ApplyDefaultWidths();
    LoadStoredLayout();
    if (FGroupColumns.empty()) ClearUngroupedSortingInGridModes();
  }
  // The header height is adjusted only after the update scope has closed.
  if (IsAutoHeaderPanelHeight()) AdjustHeaderPanelRowCount();
}

// ---- events ----

void TCustomzvDBGrid::DoEndDragGroupColumn(TzvDBTreeListColumn* Column, int NewGroupIndex, bool& Allow) {
  if (OnEndDragGroupColumn) OnEndDragGroupColumn(this, Column, NewGroupIndex, Allow);
}

void TCustomzvDBGrid::DoInternalNotify() {
  if (OnSummaryBegin) OnSummaryBegin(this);
}

void TCustomzvDBGrid::DoClearNodeData() {
  if (OnClearNodeData) OnClearNodeData(this);
}

void TCustomzvDBGrid::DoRefreshNodeData(TzvTreeListNode* Node) {
  if (OnRefreshNodeData) OnRefreshNodeData(this, Node);
}

void TCustomzvDBGrid::DoChangeNodeEx() {
  // The event stays silent while the link is inactive or a selection update is in progress.
  if (OnChangeNodeEx && FDataLink->Active() && FSelectionUpdateDepth == 0) OnChangeNodeEx(this);
}

void TCustomzvDBGrid::DoHeaderClick(int ColumnIndex) {
  // The index is range-checked, and the cast passes nullptr for a column that is not a DB column.
  if (OnColumnClick && ColumnIndex >= 0 && ColumnIndex < ColumnCount())
    OnColumnClick(this, dynamic_cast<TzvDBTreeListColumn*>(Columns(ColumnIndex)));
  TCustomzvDBTreeListControl::DoHeaderClick(ColumnIndex);
}

void TCustomzvDBGrid::HideHeader(int ColumnIndex) {
  TCustomzvDBTreeListControl::HideHeader(ColumnIndex);
  // Hiding reports after the base has acted, whereas a header click is reported before the base
  // runs.
  if (OnHideColumn && ColumnIndex >= 0 && ColumnIndex < ColumnCount())
    OnHideColumn(this, dynamic_cast<TzvDBTreeListColumn*>(Columns(ColumnIndex)));
}

void TCustomzvDBGrid::ShowHeader(int VisibleBandIndex, int RowIndex, int ColIndex, int ColumnIndex) {
  TCustomzvDBTreeListControl::ShowHeader(VisibleBandIndex, RowIndex, ColIndex, ColumnIndex);
  if (OnShowColumn && ColumnIndex >= 0 && ColumnIndex < ColumnCount())
    OnShowColumn(this, dynamic_cast<TzvDBTreeListColumn*>(Columns(ColumnIndex)));
}

void TCustomzvDBGrid::SetParent(TWinControl* Value) {
  TCustomzvDBTreeListControl::SetParent(Value);
  // The form's name is cached whenever the grid lands on a form.
  if (TCustomForm* Form = GetParentForm(this)) FFormName = Form->Name();
}

// ---- free notifications ----

void TCustomzvDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomzvDBTreeListControl::Notification(AComponent, Operation);
  // Only removals matter here, and a notification arriving before the link exists is ignored.
  if (Operation != opRemove || !FDataLink) return;
  if (AComponent == FDataLink->DataSource()) {
    SetDataSource(nullptr);
    return;
  }
  auto* Field = dynamic_cast<TField*>(AComponent);
  if (!Field) return;
  for (int I = 0; I < ColumnCount(); ++I)
    if (auto* C = dynamic_cast<TzvDBTreeListColumn*>(Columns(I)); C && C->Field() == Field) C->ClearField();
  TDataSet* DataSet = FDataLink->DataSet();
  bool Disabled = DataSet && DataSet->ControlsDisabled();
  if (Field == FKeyField) {
    FKeyField = nullptr;
    // Losing the key field reloads only when controls are enabled, the grid is not in buffer mode
    // and the link is active.
    if (!Disabled && !IsBufferMode() && FDataLink->Active()) DataLinkActiveChanged(DataSet->Active());
  }
  if (Field == FPreviewField) FPreviewField = nullptr;
}
