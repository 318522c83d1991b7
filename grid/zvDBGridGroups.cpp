// Grouping: the group-column list and its update bracket, the group nodes and how records find them, the
// regrouping without reading, and the text of a group row.

#include <algorithm>
#include <cstdio>

#include "grid/zvDBGrid.h"
#include "platform/base/Guards.h"
#include "platform/base/SysUtils.h"

namespace {

// -1, 0 or 1 for a group value against a searched value; an incomparable pair counts as less.
int CompareGroupValue(const Variant& NodeValue, const Variant& Value) {
  switch (VarCompareValue(NodeValue, Value)) {
    case vrEqual: return 0;
    case vrGreaterThan: return 1;
    default: return -1;
  }
}

// The place of Value among the groups under Parent (the roots for nil) from From on: true with Place at the
// equal group, or false with Place where a new group goes (the count for the end). Column is the level's.
bool SearchGroupPlace(TCustomzvTreeList* Tree, TzvTreeListNode* Parent, TzvDBTreeListColumn* Column,
                      const Variant& Value, bool Descending, int From, int& Place) {
  const int Count = Parent ? Parent->Count() : Tree->Count();
  auto At = [&](int I) { return static_cast<TzvDBGridNode*>(Parent ? Parent->Items(I) : Tree->Items(I)); };
  // A negative From counts as 0.
  int Lo = std::max(From, 0), Hi = Count - 1;
  if (Column && Column->SortBySummary()) {
    // Groups sorted by summary are in no value order until the sort after the load; a value not met goes
    // in front of the last group.
    Place = Lo <= Hi ? Hi : Count;
    for (int I = Lo; I <= Hi; ++I)
      if (CompareGroupValue(At(I)->GroupValue(), Value) == 0) {
        Place = I;
        return true;
      }
    return false;
  }
  // Binary search. In descending order larger values come first, so a larger node value sends the
  // search right. Example, ascending groups 1, 3, 5 and value 4: 3 < 4 gives Lo=2, then 5 > 4
  // gives Hi=1, and Place=2 puts the new group before 5.
  while (Lo <= Hi) {
    int Middle = (Lo + Hi) / 2;
    int C = CompareGroupValue(At(Middle)->GroupValue(), Value);
    if (C == 0) {
      Place = Middle;
      return true;
    }
    if (Descending ? C > 0 : C < 0)
      Lo = Middle + 1;
    else
      Hi = Middle - 1;
  }
  Place = Lo;
  return false;
}

}  // namespace

TzvDBTreeListColumn* TCustomzvDBGrid::GroupColumns(int Index) const {
  // An index outside 0 up to count-1 throws EListError.
  if (Index < 0 || Index >= GroupColumnCount())
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
  return FGroupColumns[size_t(Index)];
}

// ---- the group-column list ----

bool TCustomzvDBGrid::CanAddGroupColumn(TzvDBTreeListColumn* Column) {
  // Default fields refuse all grouping. While regrouping, the per-column checks are skipped. The
  // last visible column is refused because grouping hides a column. Duplicates are always refused:
  // the same column, the same field object, or the same field name compared case-insensitively.
  // OnAddGroupColumn may veto last.
  if (FDefaultFields || !Column) return false;
  if (!FRegrouping) {
    if (Column->DisableGrouping()) return false;
    if (Column->Field() && Column->Field()->IsBlob()) return false;
    int Shown = 0;
    for (int I = 0; I < ColumnCount(); ++I)
      if (Columns(I)->Visible()) ++Shown;
    if (Shown <= 1 && Column->Visible()) return false;
  }
  for (TzvDBTreeListColumn* G : FGroupColumns) {
    if (G == Column) return false;
    bool SameField = (G->Field() && G->Field() == Column->Field()) ||
                     (!G->FieldName().empty() && AnsiSameText(G->FieldName(), Column->FieldName()));
    if (SameField) return false;
  }
  bool Allow = true;
  if (OnAddGroupColumn) OnAddGroupColumn(this, Column, Allow);
  return Allow;
}

bool TCustomzvDBGrid::InsertGroupColumn(int Index, TzvDBTreeListColumn* Column) {
  if (!CanAddGroupColumn(Column)) return false;
  // Inside a group-update bracket nothing reloads here; EndGroupUpdate compares the lists and
  // decides.
  if (!IsGridMode()) FGroupsChanged = true;
  InsertGroupColumnAt(Index, Column);
  {
    TUpdateScope<TCustomzvTreeList> Update(this);
    // A group column orders its groups: an unsorted one starts ascending.
    if (Column->Sorted() == csNone) Column->StoreSorted(csUp);
    if (!FOptionsEx.Contains(egoNotHideColumn)) Column->SetVisible(false);
  }
  if (FGroupUpdateCount == 0) ReloadAll();
  return true;
}

void TCustomzvDBGrid::RemoveGroupColumn(int Index) { RemoveGroupColumnAt(Index); }

void TCustomzvDBGrid::ChangeColumnGroupIndex(TzvDBTreeListColumn* Column, int NewGroupIndex) {
  // Setting the same index does nothing, except while regrouping. The bracket turns the remove and
  // insert pair into a single reload or refresh.
  if (!Column || (NewGroupIndex == Column->GroupIndex() && !FRegrouping)) return;
  TUpdateScope<TCustomzvTreeList> Update(this);
  BeginGroupUpdate();
  TScopeExit End([this] { EndGroupUpdate(); });
  auto It = std::find(FGroupColumns.begin(), FGroupColumns.end(), Column);
  // While regrouping, a column already in the list is not removed, and InsertGroupColumn then
  // refuses it as a duplicate, so it keeps its place.
  if (It != FGroupColumns.end() && !FRegrouping) RemoveGroupColumnAt(int(It - FGroupColumns.begin()));
  if (NewGroupIndex != -1) InsertGroupColumn(NewGroupIndex, Column);
}

void TCustomzvDBGrid::InsertGroupColumnAt(int Index, TzvDBTreeListColumn* Column) {
  // An out-of-range index is clamped, so a large index appends. Every column is then renumbered so
  // that GroupIndex equals its place.
  Index = std::clamp(Index, 0, GroupColumnCount());
  FGroupColumns.insert(FGroupColumns.begin() + Index, Column);
  for (int I = 0; I < GroupColumnCount(); ++I) FGroupColumns[size_t(I)]->StoreGroupIndex(I);
}

void TCustomzvDBGrid::RemoveGroupColumnAt(int Index) {
  if (FGroupColumns.empty()) return;
  // The index is clamped too. Example: in a 3-column list, index 7 removes the last column and -1
  // removes the first. The removed column becomes visible and unsorted again.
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
  ++FColumnRemovals;
  // The press is dropped so it cannot keep pointing at a column that is being removed.
  if (Column == FPressedGroupColumn) FPressedGroupColumn = nullptr;
  if (std::erase(FGroupColumns, Column) > 0) {
    // The others keep GroupIndex equal to their place.
    if (auto* C = dynamic_cast<TzvDBTreeListColumn*>(Column)) C->StoreGroupIndex(-1);
    for (int I = 0; I < GroupColumnCount(); ++I) FGroupColumns[size_t(I)]->StoreGroupIndex(I);
  }
  TCustomzvDBTreeListControl::RemoveColumn(Column);
}

void TCustomzvDBGrid::ValidateColumnGroupIndex(TzvDBTreeListColumn* Column) {
  // A flag stops reentry, because ungrouping can lead back here. Nothing runs while groups are
  // loading. Only a column whose field name finds no field, or finds a blob field, is ungrouped.
  if (FGroupValidationRunning || GroupLoading()) return;
  TFlagScope Running(FGroupValidationRunning, true);
  if (Column) {
    TDataSet* DataSet = FDataLink->DataSet();
    TField* Field = DataSet && !Column->FieldName().empty() ? DataSet->FindField(Column->FieldName()) : nullptr;
    if (!Field || Field->IsBlob()) {
      const bool Grouped = std::find(FGroupColumns.begin(), FGroupColumns.end(), Column) != FGroupColumns.end();
      if (Grouped) ChangeColumnGroupIndex(Column, -1);
      Column->StoreGroupIndex(-1);
      // A blob field cannot be grouped, yet its cells need the values the refresh below reads (the ungrouping
      // has reloaded them already).
      if (!Field || Grouped) return;
    }
  }
  // With nothing changed in between, this empty bracket ends in RefreshAll, and in buffer mode it
  // also clears FGroupsChanged.
  BeginGroupUpdate();
  EndGroupUpdate();
}

void TCustomzvDBGrid::BeginGroupUpdate() {
  // Only the outermost call snapshots the group field names and the mode: 1 for buffer mode, 2
  // otherwise. Nested calls only count.
  if (FGroupUpdateCount == 0) {
    FGroupSnapshot->Clear();
    for (TzvDBTreeListColumn* C : FGroupColumns) FGroupSnapshot->Add(C->FieldName());
    FSnapshotMode = IsBufferMode() ? 1 : 2;
  }
  ++FGroupUpdateCount;
}

void TCustomzvDBGrid::EndGroupUpdate() {
  // An extra End at zero never takes the count below zero.
  if (FGroupUpdateCount > 0) --FGroupUpdateCount;
  if (FGroupUpdateCount != 0) return;
  if (FSnapshotMode == 1) FGroupsChanged = false;
  // Names are compared case-insensitively. Example: the snapshot [Country, City] against the
  // current [Country] differs in count, so ReloadAll runs; an equal list only refreshes.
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
  // Each column whose GroupIndex is set is inserted again while FRegrouping is on. The stable sort
  // keeps column order among equal indexes. Example: A with index 1 and B with index 0 give B
  // inserted at 0, then A at 1.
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
    // The flag is cleared before the scope guard closes the bracket, so the reload or refresh at
    // the end of the block runs with it off.
    FGroupsChanged = false;
  } else if (!IsBufferMode()) {
    // With no group columns, only non-buffer modes reload.
    ReloadAll();
  }
}

void TCustomzvDBGrid::RegroupOrLayout() {
  // Buffer mode only lays the grid out again; other modes reapply the group indexes with
  // FLayoutChanging set.
  if (IsBufferMode()) {
    LayoutChanged();
    return;
  }
  TFlagScope Changing(FLayoutChanging, true);
  ApplyGroupIndexes();
}

// ---- group nodes ----

bool TCustomzvDBGrid::FindGroupNode(TzvTreeListNode* Sibling, const Variant& Value, TzvTreeListNode*& Position,
                                    bool Descending, int From) {
  // Position gets the node at the found place, or the node a new group would go before, or nullptr
  // for the end. Sibling's level picks the group column; a level past the group count has none, so
  // a binary search is used.
  Position = nullptr;
  if (!Sibling) return false;
  TzvTreeListNode* Parent = Sibling->Parent();
  const int Count = Parent ? Parent->Count() : this->Count();
  const int Level = Sibling->Level();
  TzvDBTreeListColumn* Column = Level < GroupColumnCount() ? FGroupColumns[size_t(Level)] : nullptr;
  int Place = 0;
  const bool Found = SearchGroupPlace(this, Parent, Column, Value, Descending, From, Place);
  Position = Place < Count ? (Parent ? Parent->Items(Place) : Items(Place)) : nullptr;
  return Found;
}

TzvTreeListNode* TCustomzvDBGrid::FindGroupNode(TzvTreeListNode* Parent, int Level, const Variant& Value) {
  TzvTreeListNode* First = Parent ? Parent->GetFirstChild() : GetFirstNode();
  // This returns nullptr when the level holds no group rows or lies beyond the group columns. The
  // column's csDown sort chooses the search direction.
  if (!First || !IsGroupNode(First) || Level >= GroupColumnCount()) return nullptr;
  TzvTreeListNode* Position = nullptr;
  bool Down = FGroupColumns[size_t(Level)]->Sorted() == csDown;
  return FindGroupNode(First, Value, Position, Down, 0) ? Position : nullptr;
}

void TCustomzvDBGrid::FileRecordNode(TzvDBGridNode* Record, TzvTreeListNode*& Deepest, const Variant* Values,
                                     int RecordIndex, bool FromNode) {
  // Each level goes down into the matching group or makes one where the search placed it. A new
  // group takes its key and its column's cell either from Record (FromNode) or from the dataset's
  // current record.
  TzvTreeListNode* Parent = nullptr;
  for (int Level = 0; Level < GroupColumnCount(); ++Level) {
    TzvDBTreeListColumn* Column = FGroupColumns[size_t(Level)];
    TzvTreeListNode* First = Parent ? Parent->GetFirstChild() : GetFirstNode();
    // The new group is made at the place the search found: a lookup of the node before it would renumber
    // the groups after it, once for every group of a load.
    int Place = Parent ? Parent->Count() : Count();
    if (First && IsGroupNode(First)) {
      if (SearchGroupPlace(this, Parent, Column, Values[Level], Column->Sorted() == csDown, 0, Place)) {
        Parent = Parent ? Parent->Items(Place) : Items(Place);
        continue;
      }
    }
    auto* G = static_cast<TzvDBGridNode*>(InsertAt(Parent, Place));
    G->SetGroupValue(Values[Level]);
    int Index = Column->GetIndex();
    if (FromNode) {
      G->SetKey(Record->Key());
      if (Index >= 0) {
        G->SetCellText(Index, Record->CellText(Index));
        TNodeVariantData Data;
        Record->GetNodeData(Index, Data);
        G->SetNodeData(Index, Data);
      }
    } else {
      G->SetKey(FKeyField ? FKeyField->Value() : Variant());
      FillNodeColumn(G, Column);
    }
    // The group takes the record index of the record that created it.
    G->SetRecordIndex(RecordIndex);
    DoRefreshNodeData(G);
    Parent = G;
  }
  // Deepest is the lowest group, which becomes the record's parent. It is nullptr when there are
  // no group columns.
  Deepest = Parent;
}

TzvTreeListNode* TCustomzvDBGrid::FileCurrentRecord(int Counter) {
  // Called once per record of a load: the values of a few levels stay off the heap.
  Variant Few[4];
  std::vector<Variant> Many;
  Variant* Values = Few;
  if (FGroupColumns.size() > std::size(Few)) {
    Many.resize(FGroupColumns.size());
    Values = Many.data();
  }
  // The values come from the dataset's current record. Only the group chain is built here; the
  // record node itself is not.
  for (size_t L = 0; L < FGroupColumns.size(); ++L) Values[L] = FGroupColumns[L]->Field()->Value();
  TzvTreeListNode* Deepest = nullptr;
  FileRecordNode(nullptr, Deepest, Values, Counter, false);
  return Deepest;
}

int TCustomzvDBGrid::RegroupRecordNodes() {
  // The record nodes leave the tree at once and are filed in their order; no node is searched for or
  // moved one by one, so a million records regroup in linear time plus the group searches.
  TzvTreeListNodeList Records;
  size_t Attached = 0;
  // Attached advances only after a record is attached, so the guard reattaches, at the root, every
  // record from the one that failed onwards.
  TScopeExit Rescue([&] {
    // A failure leaves no node outside the tree.
    for (size_t I = Attached; I < Records.size(); ++I)
      if (Records[I] && !Records[I]->Parent()) AttachNode(Records[I], nullptr);
  });
  // In a grouped tree, a depth-first walk detaches the children of each lowest group, then
  // ClearNodes frees the emptied groups. An ungrouped tree gives up its roots directly.
  if (Count() > 0 && IsGroupNode(Items(0))) {
    std::vector<TzvTreeListNode*> Pending(RootNodes().rbegin(), RootNodes().rend());
    while (!Pending.empty()) {
      TzvTreeListNode* N = Pending.back();
      Pending.pop_back();
      if (N->Count() == 0) continue;
      if (!IsGroupNode(N->Items(0))) {
        DetachChildren(N, Records);
        continue;
      }
      for (int I = N->Count() - 1; I >= 0; --I) Pending.push_back(N->Items(I));
    }
    ClearNodes();
  } else {
    DetachChildren(nullptr, Records);
  }
  std::vector<Variant> Values(FGroupColumns.size());
  for (; Attached < Records.size(); ++Attached) {
    auto* Record = static_cast<TzvDBGridNode*>(Records[Attached]);
    // Without group columns, each record goes back to the root with a Null group value.
    if (FGroupColumns.empty()) {
      Record->SetGroupValue(Null());
      AttachNode(Record, nullptr);
      continue;
    }
    for (size_t L = 0; L < FGroupColumns.size(); ++L) Values[L] = GetNodeColumnValue(Record, FGroupColumns[L]);
    TzvTreeListNode* Deepest = nullptr;
    FileRecordNode(Record, Deepest, Values.data(), Record->RecordIndex(), true);
    AttachNode(Record, Deepest);
  }
  // The result is the number of record nodes filed.
  return int(Records.size());
}

// Ancestors left empty are freed up the chain. Example: a record that is the only child of a City
// group, which is the only child of a Country group, frees both groups.
void TCustomzvDBGrid::FreeRecordNode(TzvTreeListNode* Node) {
  TzvTreeListNode* Parent = Node->Parent();
  Node->Free();
  while (Parent && Parent->Count() == 0) {
    TzvTreeListNode* Up = Parent->Parent();
    Parent->Free();
    Parent = Up;
  }
}

Variant TCustomzvDBGrid::GetNodeColumnValue(TzvTreeListNode* Node, TzvDBTreeListColumn* Column) {
  if (!Node || !Column) return Variant();
  int Index = Column->GetIndex();
  if (auto* N = dynamic_cast<TzvDBGridNode*>(Node)) {
    TNodeVariantData Data;
    N->GetNodeData(Index, Data);
    // A value stored in the node data wins. Otherwise an empty string counts as Null, so empty
    // text and nulls share one group.
    if (Data.Flags & NodeDataValue) return Data.Value;
  }
  Variant V = GetNodeValue(Node, Index);
  if (V.VarType() == varString && V.AsString().empty()) return Null();
  return V;
}

void TCustomzvDBGrid::AssignFirstRecordToGroups() {
  if (FGroupColumns.empty() || Count() == 0 || !IsGroupNode(Items(0))) return;
  // Post-order: a group's first child already carries its own first record.
  std::vector<std::pair<TzvTreeListNode*, bool>> Pending;
  // Each node is popped twice: first it pushes itself as visited and then its group children; the
  // second pop copies the first child's key and record index. Children of a lowest group are never
  // pushed.
  for (auto It = RootNodes().rbegin(); It != RootNodes().rend(); ++It) Pending.emplace_back(*It, false);
  while (!Pending.empty()) {
    auto [N, Visited] = Pending.back();
    Pending.pop_back();
    if (N->Count() == 0 || !IsGroupNode(N)) continue;
    if (Visited) {
      auto* G = static_cast<TzvDBGridNode*>(N);
      auto* First = static_cast<TzvDBGridNode*>(N->Items(0));
      G->SetKey(First->Key());
      G->SetRecordIndex(First->RecordIndex());
      continue;
    }
    Pending.emplace_back(N, true);
    if (IsGroupNode(N->Items(0)))
      for (int I = N->Count() - 1; I >= 0; --I) Pending.emplace_back(N->Items(I), false);
  }
}

// ---- regrouping without reading ----

void TCustomzvDBGrid::Regroup(TzvDBGridNode* RecordNode) {
  TUpdateScope<TCustomzvTreeList> Update(this);
  // With no groups, summaries are rebuilt over the root records, and the record count is the root
  // count.
  if (FGroupColumns.empty()) {
    BeginRegroupSummaries();
    for (TzvTreeListNode* Root : RootNodes()) AddRegroupSummaries(static_cast<TzvDBGridNode*>(Root));
    FRecordCount = Count();
    SortingChanged();
    FinishRegroupSummaries();
    return;
  }
  // A given record is filed again, creating groups as needed. If its lowest group changed, it
  // moves there and empty former groups are freed upward.
  if (RecordNode) {
    std::vector<Variant> Values(FGroupColumns.size());
    for (size_t L = 0; L < FGroupColumns.size(); ++L) Values[L] = GetNodeColumnValue(RecordNode, FGroupColumns[L]);
    TzvTreeListNode* Former = RecordNode->Parent();
    TzvTreeListNode* Deepest = nullptr;
    FileRecordNode(RecordNode, Deepest, Values.data(), RecordNode->RecordIndex(), true);
    if (Deepest && Deepest != Former) {
      RecordNode->MoveTo(Deepest, tnaAddChild);
      while (Former && Former->Count() == 0) {
        TzvTreeListNode* Up = Former->Parent();
        Former->Free();
        Former = Up;
      }
    }
  }
  // Group summaries start again from the record nodes as they now hang.
  std::vector<TzvTreeListNode*> Pending(RootNodes().rbegin(), RootNodes().rend());
  std::vector<TzvDBGridNode*> Records;
  while (!Pending.empty()) {
    auto* N = static_cast<TzvDBGridNode*>(Pending.back());
    Pending.pop_back();
    if (N->Count() == 0) {
      Records.push_back(N);
      continue;
    }
    N->SetGroupSummary(0, false);
    N->FreeSummaryValues();
    for (int I = N->Count() - 1; I >= 0; --I) Pending.push_back(N->Items(I));
  }
  BeginRegroupSummaries();
  FRecordCount = 0;
  // Every leaf counts as a record.
  for (TzvDBGridNode* R : Records) {
    AddRegroupSummaries(R);
    ++FRecordCount;
  }
  SortingChanged();
  FinishRegroupSummaries();
  // The first-record pass runs last because sorting changes which child comes first.
  SortGroupsBySummary();
  AssignFirstRecordToGroups();
}

// ---- texts and indents ----

std::string TCustomzvDBGrid::GetGroupRowText(TzvTreeListNode* Node) {
  int Level = Node->Level();
  // Levels beyond the group columns give no text. Otherwise the result reads "Caption : text
  // summary" followed by the OnGetGroupText addition. Example: "City : Paris " followed by the
  // summary text.
  if (Level >= GroupColumnCount()) return {};
  TzvDBTreeListColumn* C = FGroupColumns[size_t(Level)];
  std::string Value = TCustomzvDBTreeListControl::GetNodeText(Node, C->GetIndex());
  std::string T;
  C->GetGroupValueText(Value, T);
  if (C->OnGetText) C->OnGetText(C, Node, T);
  std::string Own;
  if (OnGetGroupText) OnGetGroupText(this, Node, Own);
  return C->Caption() + " : " + T + " " + GroupRowSummaryText(Node) + Own;
}

// Example: 2 group columns with an indent of 16 give 32.
int TCustomzvDBGrid::GetFirstBandIndent() { return GroupColumnCount() * IndentWidth(); }
