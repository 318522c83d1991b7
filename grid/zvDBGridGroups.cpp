// The group-column list and its update bracket: what the grid's grouping is built on. Filing records into
// group rows comes with grouping; until then no column joins the list.

#include <algorithm>
#include <cstdio>

#include "grid/zvDBGrid.h"
#include "platform/base/Guards.h"
#include "platform/base/SysUtils.h"

TzvDBTreeListColumn* TCustomzvDBGrid::GroupColumns(int Index) const {
  if (Index < 0 || Index >= GroupColumnCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FGroupColumns[size_t(Index)];
}

bool TCustomzvDBGrid::CanAddGroupColumn(TzvDBTreeListColumn* Column) {
  (void)Column;
  return false;
}

void TCustomzvDBGrid::ChangeColumnGroupIndex(TzvDBTreeListColumn* Column, int NewGroupIndex) {
  (void)Column, (void)NewGroupIndex;
}

void TCustomzvDBGrid::InsertGroupColumnAt(int Index, TzvDBTreeListColumn* Column) {
  Index = std::clamp(Index, 0, GroupColumnCount());
  FGroupColumns.insert(FGroupColumns.begin() + Index, Column);
  for (int I = 0; I < GroupColumnCount(); ++I) FGroupColumns[size_t(I)]->StoreGroupIndex(I);
}

void TCustomzvDBGrid::RemoveGroupColumnAt(int Index) {
  if (FGroupColumns.empty()) return;
  Index = std::clamp(Index, 0, GroupColumnCount() - 1);
  TzvDBTreeListColumn* Column = FGroupColumns[size_t(Index)];
  {
    TUpdateScope<TCustomzvTreeList> Update(this);
    Column->SetVisible(true);
    Column->SetSorted(csNone);
    Column->StoreGroupIndex(-1);
  }
  FGroupColumns.erase(FGroupColumns.begin() + Index);
  for (int I = 0; I < GroupColumnCount(); ++I) FGroupColumns[size_t(I)]->StoreGroupIndex(I);
  FGroupsChanged = true;
  if (FGroupUpdateCount == 0) ReloadAll();
}

void TCustomzvDBGrid::ClearGroupColumns() {
  TUpdateScope<TCustomzvTreeList> Update(this);
  BeginGroupUpdate();
  TScopeExit End([this] { EndGroupUpdate(); });
  while (!FGroupColumns.empty()) RemoveGroupColumnAt(0);
}

void TCustomzvDBGrid::RemoveColumn(TzvTreeListColumn* Column) {
  if (Column == FPressedGroupColumn) FPressedGroupColumn = nullptr;
  std::erase(FGroupColumns, Column);
  TCustomzvDBTreeListControl::RemoveColumn(Column);
}

void TCustomzvDBGrid::ValidateColumnGroupIndex(TzvDBTreeListColumn* Column) {
  if (FGroupValidationRunning || GroupLoading()) return;
  TFlagScope Running(FGroupValidationRunning, true);
  if (Column) {
    TDataSet* DataSet = FDataLink->DataSet();
    TField* Field = DataSet && !Column->FieldName().empty() ? DataSet->FindField(Column->FieldName()) : nullptr;
    if (!Field || Field->IsBlob()) {
      if (std::find(FGroupColumns.begin(), FGroupColumns.end(), Column) != FGroupColumns.end())
        ChangeColumnGroupIndex(Column, -1);
      Column->StoreGroupIndex(-1);
      return;
    }
  }
  BeginGroupUpdate();
  EndGroupUpdate();
}

void TCustomzvDBGrid::BeginGroupUpdate() {
  if (FGroupUpdateCount == 0) {
    FGroupSnapshot->Clear();
    for (TzvDBTreeListColumn* C : FGroupColumns) FGroupSnapshot->Add(C->FieldName());
    FSnapshotMode = IsBufferMode() ? 1 : 2;
  }
  ++FGroupUpdateCount;
}

void TCustomzvDBGrid::EndGroupUpdate() {
  if (FGroupUpdateCount > 0) --FGroupUpdateCount;
  if (FGroupUpdateCount != 0) return;
  if (FSnapshotMode == 1) FGroupsChanged = false;
  bool Differs = FGroupSnapshot->Count() != GroupColumnCount();
  for (int I = 0; !Differs && I < GroupColumnCount(); ++I)
    Differs = !AnsiSameText(FGroupSnapshot->Strings(I), FGroupColumns[size_t(I)]->FieldName());
  FSnapshotMode = 0;
  FGroupSnapshot->Clear();
  if (Differs)
    ReloadAll();
  else
    RefreshAll();
}

void TCustomzvDBGrid::ApplyGroupIndexes() {
  TFlagScope Regrouping(FRegrouping, true);
  // Ordered by the index written right-aligned, so that text order is numeric order.
  std::vector<std::pair<std::string, TzvDBTreeListColumn*>> Listed;
  for (int I = 0; I < ColumnCount(); ++I) {
    auto* C = dynamic_cast<TzvDBTreeListColumn*>(Columns(I));
    if (!C || C->GroupIndex() == -1) continue;
    char Key[16];
    std::snprintf(Key, sizeof Key, "%11d", C->GroupIndex());
    Listed.emplace_back(Key, C);
  }
  std::stable_sort(Listed.begin(), Listed.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
  if (!Listed.empty()) {
    BeginGroupUpdate();
    TScopeExit End([this] { EndGroupUpdate(); });
    for (auto& [Key, Column] : Listed) ChangeColumnGroupIndex(Column, Column->GroupIndex());
    FGroupsChanged = false;
  } else if (!IsBufferMode()) {
    ReloadAll();
  }
}

void TCustomzvDBGrid::RegroupOrLayout() {
  if (IsBufferMode()) {
    LayoutChanged();
    return;
  }
  TFlagScope Changing(FLayoutChanging, true);
  ApplyGroupIndexes();
}
