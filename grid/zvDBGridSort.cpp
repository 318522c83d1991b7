// Sorting in the grid: when it may sort, which level of the tree a column sorts (records below their
// groups, group rows by their own column), what a node is sorted by, and the last tie-break by key.

#include <algorithm>

#include "grid/zvDBGrid.h"
#include "platform/base/Guards.h"
#include "platform/base/SysUtils.h"

namespace {
TzvDBTreeListColumn* GridColumn(TCustomzvDBGrid* Grid, int ColumnIndex) {
  return ColumnIndex >= 0 && ColumnIndex < Grid->ColumnCount()
             ? dynamic_cast<TzvDBTreeListColumn*>(Grid->Columns(ColumnIndex))
             : nullptr;
}
}  // namespace

bool TCustomzvDBGrid::CanMultiSort(int ColumnIndex) {
  TzvDBTreeListColumn* C = GridColumn(this, ColumnIndex);
  return TCustomzvDBTreeListControl::CanMultiSort(ColumnIndex) && !(C && C->GroupIndex() != -1);
}

bool TCustomzvDBGrid::CanColumnSorting(TzvTreeListColumn* Column) {
  bool Allow = true;
  if (OnColumnSorting) OnColumnSorting(this, dynamic_cast<TzvDBTreeListColumn*>(Column), Allow);
  return Allow;
}

void TCustomzvDBGrid::ColumnSortChanging(TzvTreeListColumn* Column) {
  auto* C = dynamic_cast<TzvDBTreeListColumn*>(Column);
  // A plain click sorts by one column only.
  if (IsAutoSort() && C && C->GroupIndex() == -1 && !SortShift() && !IsSortUpdating()) ClearSorting();
}

void TCustomzvDBGrid::ColumnSortChanged(TzvTreeListColumn* Column) {
  auto* C = dynamic_cast<TzvDBTreeListColumn*>(Column);
  if (!C || ComponentState().Contains(csLoading) || C->Sorted() == csNone) return;
  if (C->GroupIndex() == -1)
    for (TzvDBTreeListColumn* G : FGroupColumns)
      // The group column orders those records already.
      if (AnsiSameText(G->FieldName(), C->FieldName())) return;
  if (IsMultiSort()) GetFirstSortedColumn();
  TCustomzvDBTreeListControl::ColumnSortChanged(Column);
  if (!IsAutoSort() || IsSortUpdating()) return;
  TUpdateScope<TCustomzvTreeList> Update(this);
  int Level = C->GroupIndex() != -1 ? C->GroupIndex() : GroupColumnCount();
  SortNodes(Level, C->GetIndex(), C->Sorted() == csDown);
}

void TCustomzvDBGrid::SortingChanged() {
  TUpdateScope<TCustomzvTreeList> Update(this);
  TzvDBTreeListColumn* First = GetFirstSortedColumn();
  if (First && First->Sorted() != csNone) SortNodes(GroupColumnCount(), First->GetIndex(), First->Sorted() == csDown);
}

TzvDBTreeListColumn* TCustomzvDBGrid::GetFirstSortedColumn() {
  TzvDBTreeListColumn* Found = nullptr;
  for (int I = 0; I < ColumnCount() && !Found; ++I) {
    auto* C = dynamic_cast<TzvDBTreeListColumn*>(Columns(I));
    if (C && C->GroupIndex() == -1 && C->Sorted() != csNone) Found = C;
  }
  if (!IsMultiSort()) return Found;
  if (GetSortedColumnCount() > 0) return dynamic_cast<TzvDBTreeListColumn*>(GetSortedColumn(0));
  if (Found) AddToSortedColumns(Found);
  return Found;
}

void TCustomzvDBGrid::SortNodes(int Level, int ColumnIndex, bool Descending) {
  {
    // The sort asks a value of every node: what the column sorts by is looked up once per column.
    TFlagScope Caching(FSortKindsKept, true);
    TScopeExit Forget([this] { FSortKinds.clear(); });
    TCustomzvDBTreeListControl::SortNodes(Level, ColumnIndex, Descending);
  }
  // A group's first record may have changed.
  AssignFirstRecordToGroups();
  // Among repeated keys the index holds the first record in tree order, which the sort may have changed.
  if (FKeyIndexValid && FKeyIndex.size() != size_t(FRecordCount)) KeyChanged();
}

Variant TCustomzvDBGrid::GetNodeSortValue(TzvTreeListNode* Node, int ColumnIndex) {
  auto* N = dynamic_cast<TzvDBGridNode*>(Node);
  if (!N || ColumnIndex < 0 || ColumnIndex >= ColumnCount()) return Variant();
  // 0 no column, 1 group summary, 2 text, 3 stored value.
  uint8_t Kind = 0;
  auto Known = std::find_if(FSortKinds.begin(), FSortKinds.end(), [&](auto& K) { return K.first == ColumnIndex; });
  if (Known != FSortKinds.end()) {
    Kind = Known->second;
  } else {
    TzvDBTreeListColumn* C = GridColumn(this, ColumnIndex);
    Kind = !C ? 0 : IsSortedBySummary(ColumnIndex) ? 1 : C->GetValueVarType() == ColumnVarString ? 2 : 3;
    // Kept only while a sort runs: the columns do not change meanwhile.
    if (FSortKindsKept) FSortKinds.emplace_back(ColumnIndex, Kind);
  }
  if (Kind == 0) return Variant();
  if (Kind == 1) return Variant(double(N->GroupSummary()));
  if (Kind == 2) {
    // The stored text: a group row's display text would put its caption and summary in the key.
    std::string Text = N->CellText(ColumnIndex);
    return Variant(IsCaseInsensitive() ? AnsiUpperCase(Text) : Text);
  }
  TNodeVariantData Data;
  N->GetNodeData(ColumnIndex, Data);
  return Data.Flags & NodeDataValue ? Data.Value : Variant();
}

int TCustomzvDBGrid::CompareNodes(TzvTreeListNode* Node1, TzvTreeListNode* Node2) {
  auto* A = static_cast<TzvDBGridNode*>(Node1);
  auto* B = static_cast<TzvDBGridNode*>(Node2);
  if (A->Key().VarType() == varInteger && B->Key().VarType() == varInteger) {
    int64_t X = A->Key().AsInt64(), Y = B->Key().AsInt64();
    if (X != Y) return X < Y ? -1 : 1;
    return TCustomzvDBTreeListControl::CompareNodes(Node1, Node2);
  }
  if (A->Key().IsEmpty() || B->Key().IsEmpty()) return 0;
  switch (VarCompareValue(A->Key(), B->Key())) {
    case vrEqual: return TCustomzvDBTreeListControl::CompareNodes(Node1, Node2);
    case vrLessThan: return -1;
    case vrGreaterThan: return 1;
    // Keys that cannot be compared tie, so the answer stays antisymmetric.
    default: return 0;
  }
}

bool TCustomzvDBGrid::IsSortedBySummary(int ColumnIndex) {
  TzvDBTreeListColumn* C = GridColumn(this, ColumnIndex);
  return C && C->GroupIndex() != -1 && C->SortBySummary();
}

void TCustomzvDBGrid::SortGroupsBySummary() {
  for (TzvDBTreeListColumn* C : std::vector<TzvDBTreeListColumn*>(FGroupColumns))
    if (C->SortBySummary() && C->Sorted() != csNone) SortNodes(C->GroupIndex(), C->GetIndex(), C->Sorted() == csDown);
}
