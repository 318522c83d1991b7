// Summaries and footers: the summary group collections, binding the summed fields, accumulating records into
// the footer and the group rows, finishing counts and averages, and the texts of group rows, footers and row
// footers.

#include <algorithm>
#include <utility>
#include <vector>

#include "grid/zvDBGrid.h"
#include "platform/base/Guards.h"
#include "platform/base/SysUtils.h"
#include "treelist/zvTL.h"

// ---- summary items ----

void TzvDBGridSummaryItem::Publish(TPropertyList& L) {
  using C = TzvDBGridSummaryItem;
  // The getters and setters come in pairs, so the published value is always written through the
  // setter, which ignores unchanged values.
  L.Property("ColumnName", &C::ColumnName, &C::SetColumnName);
  L.Property("SummaryField", &C::SummaryField, &C::SetSummaryField);
  L.Property("SummaryFormat", &C::SummaryFormat, &C::SetSummaryFormat);
  L.Property("SummaryType", &C::SummaryType, &C::SetSummaryType, cstNone);
  L.Property("OnSummary", &C::OnSummary);
}

// Another summary item copies its column name, type, field name and format; its OnSummary handler
// and resolved field are not copied. Any other source goes to the base Assign.
void TzvDBGridSummaryItem::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TzvDBGridSummaryItem*>(Source);
  if (!Other) {
    TCollectionItem::Assign(Source);
    return;
  }
  // The four setters run inside one update scope of the owning collection, so their Changed(false)
  // calls fall within it.
  TUpdateScope<TCollection> Update(Collection());
  SetColumnName(Other->FColumnName);
  SetSummaryType(Other->FSummaryType);
  SetSummaryField(Other->FSummaryField);
  SetSummaryFormat(Other->FSummaryFormat);
}

// Each of the four setters returns early on an equal value, so assigning the current value raises
// no Changed notification.
void TzvDBGridSummaryItem::SetColumnName(const std::string& Value) {
  if (FColumnName == Value) return;
  FColumnName = Value;
  Changed(false);
}

void TzvDBGridSummaryItem::SetSummaryType(TzvSummaryType Value) {
  if (FSummaryType == Value) return;
  FSummaryType = Value;
  Changed(false);
}

void TzvDBGridSummaryItem::SetSummaryField(const std::string& Value) {
  if (FSummaryField == Value) return;
  FSummaryField = Value;
  Changed(false);
}

void TzvDBGridSummaryItem::SetSummaryFormat(const std::string& Value) {
  if (FSummaryFormat == Value) return;
  FSummaryFormat = Value;
  Changed(false);
}

// The items are created as TzvDBGridSummaryItem, which is what the cast in Items relies on.
TzvDBGridSummaryItems::TzvDBGridSummaryItems(TzvDBGridSummaryGroup* Group)
    : TCollection(TzvDBGridSummaryItem::StaticClass()), FGroup(Group) {}

// The group is reported as the owner, so the items' owner chain runs item collection, group, group
// collection, grid.
TPersistent* TzvDBGridSummaryItems::GetOwner() { return FGroup; }

// The grid is reached through the group; with no group, or a group outside a grid's collection,
// nothing happens. During loading or destruction the layout is left alone.
void TzvDBGridSummaryItems::Update(TCollectionItem*) {
  TCustomzvDBGrid* Grid = FGroup ? FGroup->Grid() : nullptr;
  if (Grid && !Grid->ComponentState().Contains(csLoading) && !Grid->ComponentState().Contains(csDestroying)) Grid->LayoutChanged();
}

// ---- summary groups ----

TzvDBGridSummaryGroup::TzvDBGridSummaryGroup(TCollection* Collection) : TCollectionItem(Collection) {
  // The group owns its item collection and frees it in the destructor.
  FSummaryItems = New<TzvDBGridSummaryItems>(this);
}

TzvDBGridSummaryGroup::~TzvDBGridSummaryGroup() {
  if (FSummaryItems) FSummaryItems->Free();
}

void TzvDBGridSummaryGroup::Publish(TPropertyList& L) {
  using C = TzvDBGridSummaryGroup;
  L.Property("BeginSummaryText", &C::BeginSummaryText, &C::SetBeginSummaryText);
  L.Property("EndSummaryText", &C::EndSummaryText, &C::SetEndSummaryText);
  L.Property("DefaultGroup", &C::DefaultGroup, &C::SetDefaultGroup, false);
  L.Property("SummaryItems", &C::SummaryItems, &C::SetSummaryItems);
  L.Property("Name", &C::Name, &C::SetName);
}

void TzvDBGridSummaryGroup::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TzvDBGridSummaryGroup*>(Source);
  if (!Other) {
    TCollectionItem::Assign(Source);
    return;
  }
  TUpdateScope<TCollection> Update(Collection());
  FSummaryItems->Assign(Other->FSummaryItems);
}

// With true, every group of the collection is cleared first, this one included, and then this one
// is set, so at most one group keeps the flag. With false, the other groups are left as they are.
void TzvDBGridSummaryGroup::SetDefaultGroup(bool Value) {
  if (Value && Collection())
    for (int I = 0; I < Collection()->Count(); ++I)
      static_cast<TzvDBGridSummaryGroup*>(Collection()->Items(I))->FDefaultGroup = false;
  FDefaultGroup = Value;
}

void TzvDBGridSummaryGroup::SetName(const std::string& Value) {
  // The duplicate test below compares names exactly, by case. Columns find their group with
  // AnsiSameText instead, so names that differ only in case pass here but are ambiguous to them.
  if (Value.empty()) TreeListError(SummaryGroupNameEmptyText);
  if (TCollection* Groups = Collection())
    for (int I = 0; I < Groups->Count(); ++I)
      if (Groups->Items(I) != this && static_cast<TzvDBGridSummaryGroup*>(Groups->Items(I))->FName == Value)
        TreeListError(SummaryGroupNameDuplicateText);
  // The name is stored only after both checks pass. OnNameChanged fires on every such call, even
  // when the name is unchanged.
  FName = Value;
  if (OnNameChanged) OnNameChanged(this);
}

TCustomzvDBGrid* TzvDBGridSummaryGroup::Grid() const {
  // Null when the group is not held by a TzvDBGridSummaryGroups.
  auto* Groups = dynamic_cast<TzvDBGridSummaryGroups*>(Collection());
  return Groups ? Groups->Grid() : nullptr;
}

TzvDBGridSummaryGroups::TzvDBGridSummaryGroups(TCustomzvDBGrid* Grid)
    : TCollection(TzvDBGridSummaryGroup::StaticClass()), FGrid(Grid) {}

TPersistent* TzvDBGridSummaryGroups::GetOwner() { return FGrid; }

TzvDBGridSummaryGroup* TzvDBGridSummaryGroups::GetDefaultGroup() const {
  for (int I = 0; I < Count(); ++I)
    if (Items(I)->DefaultGroup()) return Items(I);
  return nullptr;
}

void TzvDBGridSummaryGroups::Update(TCollectionItem*) {
  // A change to the group collection asks the grid for RegroupOrLayout, while an item change asks
  // only for LayoutChanged.
  if (FGrid && !FGrid->ComponentState().Contains(csLoading) && !FGrid->ComponentState().Contains(csDestroying)) FGrid->RegroupOrLayout();
}

// ---- binding ----

namespace {

// Null-safe: a missing group counts as having no items.
bool HasItems(const TzvDBGridSummaryGroup* Group) { return Group && Group->SummaryItems()->Count() > 0; }

TFieldType DateKindOf(const TField* Field, TzvSummaryType Type) {
  // A count is a number of records, so it is never formatted as a date. For the other types, a
  // date, time or date-time field passes its kind on to the formatter.
  if (!Field || Type == cstCount) return ftUnknown;
  TFieldType T = Field->DataType();
  return T == ftDate || T == ftTime || T == ftDateTime ? T : ftUnknown;
}

// The first value seeds Sum for every type, so min and max start from the first record rather than
// from 0. Averages are accumulated as sums and divided in FinishSummaries. Example for cstMin over
// 5, 3 and 7: Sum becomes 5, then 3, and stays 3. Counts keep the seed until FinishSummaries
// replaces it.
void Combine(TzvSummaryType Type, Extended V, Extended& Sum, bool& IsSet) {
  if (!IsSet) {
    Sum = V;
    IsSet = true;
    return;
  }
  switch (Type) {
    case cstSum:
    case cstAvg: Sum += V; break;
    case cstMin: Sum = std::min(Sum, V); break;
    case cstMax: Sum = std::max(Sum, V); break;
    default: break;
  }
}

// A field's value as a number, as a record node's value counts: text and other kinds count 0.
Extended FieldNumber(TField* Field) {
  // Date and time kinds return their float value, so min and max over them compare points in time.
  switch (Field->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDate:
    case ftTime:
    case ftDateTime: return Extended(Field->AsFloat());
    default: return 0;
  }
}

// Visits every node in tree order by child position (a node's own sibling search would cost a scan).
template <class F>
void ForEachNode(const TzvTreeListNodeList& Roots, F Visit) {
  // An explicit stack of node and next-child-index pairs replaces recursion. Each node is visited
  // before its children (pre-order).
  std::vector<std::pair<TzvTreeListNode*, int>> Stack;
  for (TzvTreeListNode* Root : Roots) {
    Visit(Root);
    Stack.emplace_back(Root, 0);
    while (!Stack.empty()) {
      // The reference is bound again on each pass because emplace_back below may reallocate the
      // stack. Next is advanced before that can happen.
      auto& [Node, Next] = Stack.back();
      if (Next >= Node->Count()) {
        Stack.pop_back();
        continue;
      }
      TzvTreeListNode* Child = Node->Items(Next++);
      Visit(Child);
      if (Child->Count() > 0) Stack.emplace_back(Child, 0);
    }
  }
}

// Visits every group node below the roots (depth first) with the number of records below it.
template <class F>
int VisitGroups(TzvTreeListNode* Node, F& Visit) {
  // A leaf counts as one record. A node with children is visited after all of them, with the sum
  // of the leaves below it. Example: a group with subgroups of 3 and 2 leaves is visited with 5. A
  // leaf root is not visited at all.
  if (Node->Count() == 0) return 1;
  int Records = 0;
  for (int I = 0, N = Node->Count(); I < N; ++I) Records += VisitGroups(Node->Items(I), Visit);
  Visit(static_cast<TzvDBGridNode*>(Node), Records);
  return Records;
}

}  // namespace

void TCustomzvDBGrid::BindColumnFields() {
  // With the link inactive, every lookup below gives null, so all fields unbind.
  TDataSet* D = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
  auto Find = [D](const std::string& Name) -> TField* { return D && !Name.empty() ? D->FindField(Name) : nullptr; };
  for (TzvDBTreeListColumn* C : FGroupColumns) {
    C->SetGroupSummaryField(Find(C->SummaryField()));
    TzvDBGridSummaryGroup* Group = nullptr;
    // A column with no group name and no summary type of its own falls back to the default group.
    // Otherwise it takes the first group whose name matches case-insensitively, or null when none
    // does.
    if (C->SummaryGroupName().empty() && C->SummaryType() == cstNone) {
      Group = FSummaryGroups->GetDefaultGroup();
    } else {
      for (int I = 0; I < FSummaryGroups->Count() && !Group; ++I)
        if (AnsiSameText(FSummaryGroups->Items(I)->Name(), C->SummaryGroupName())) Group = FSummaryGroups->Items(I);
    }
    C->SetSummaryGroup(Group);
  }
  if (FSummaryGroups->Count() > 0) {
    ForEachNode(RootNodes(), [](TzvTreeListNode* N) {
      // Every node that has children drops its summary array, so AccumulateGroups makes a new one
      // sized to the present item count.
      if (N->Count() != 0) static_cast<TzvDBGridNode*>(N)->FreeSummaryValues();
    });
    for (int G = 0; G < FSummaryGroups->Count(); ++G) {
      TzvDBGridSummaryItems* Items = FSummaryGroups->Items(G)->SummaryItems();
      for (int I = 0; I < Items->Count(); ++I) {
        TzvDBGridSummaryItem* Item = Items->Items(I);
        std::string Name = Item->SummaryField();
        // An item with no field name of its own uses the field of the column it names, when that
        // column exists.
        if (Name.empty() && !Item->ColumnName().empty())
          if (TzvDBTreeListColumn* C = ColumnByName(Item->ColumnName())) Name = C->FieldName();
        Item->SetField(Find(Name));
      }
    }
  }
  // The record count starts again for the accumulation that follows binding.
  FRecordCount = 0;
}

void TCustomzvDBGrid::BindFooterFields() {
  TDataSet* D = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
  for (int I = 0; I < ColumnCount(); ++I) {
    auto* C = DBColumnOf(Columns(I));
    if (!C) continue;
    const std::string& Name = C->SummaryFooterField().empty() ? C->FieldName() : C->SummaryFooterField();
    // The footer field defaults to the column's own field. The value is reset to 0 and marked
    // unset, so that the next Combine seeds it.
    C->SetFooterField(D && !Name.empty() ? D->FindField(Name) : nullptr);
    C->SetFooterValue(0, false);
  }
  FRecordCount = 0;
}

void TCustomzvDBGrid::GetGroupFieldColumns(std::vector<TzvDBTreeListColumn*>& List) {
  List.clear();
  // There is one entry per group column in level order, possibly null, which is how
  // AccumulateGroups indexes the list by level.
  for (TzvDBTreeListColumn* C : FGroupColumns) List.push_back(ColumnByFieldName(C->SummaryField()));
}

void TCustomzvDBGrid::GetFooterFieldColumns(std::vector<TzvDBTreeListColumn*>& List) {
  List.clear();
  for (int I = 0; I < ColumnCount(); ++I) {
    auto* C = DBColumnOf(Columns(I));
    // A null entry keeps the list aligned with column indexes, which is how AccumulateFooter reads
    // FieldColumns[I].
    if (!C) {
      List.push_back(nullptr);
      continue;
    }
    List.push_back(ColumnByFieldName(C->SummaryFooterField().empty() ? C->FieldName() : C->SummaryFooterField()));
  }
}

// ---- accumulating ----

Extended TCustomzvDBGrid::GetNodeNumber(TzvTreeListNode* Node, TzvDBTreeListColumn* Column) {
  int Index = Column->GetIndex();
  Variant V;
  TNodeVariantData Data;
  auto* N = dynamic_cast<TzvDBGridNode*>(Node);
  if (N) N->GetNodeData(Index, Data);
  // Node data that already carries a value is used first; otherwise the value is fetched through
  // GetNodeValue.
  if (Data.Flags & NodeDataValue)
    V = Data.Value;
  else
    V = GetNodeValue(Node, Index);
  // Only the listed numeric and date variant types give a number; every other type, including
  // empty, null, string, Int64 and Boolean, counts as 0.
  switch (V.VarType()) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
    case varByte: return Extended(V.AsDouble());
    default: return 0;
  }
}

// With a record node, values are read from the tree. With a null node, they come from the
// dataset's current record through each column's footer field. A count adds 0 here, because its
// value is set in FinishSummaries.
void TCustomzvDBGrid::AccumulateFooter(TzvTreeListNode* RecordNode,
                                       const std::vector<TzvDBTreeListColumn*>& FieldColumns) {
  TDataSet* D = FDataLink->DataSet();
  for (int I = 0; I < ColumnCount(); ++I) {
    auto* C = DBColumnOf(Columns(I));
    if (!C || C->SummaryFooterType() == cstNone) continue;
    TzvSummaryType T = C->SummaryFooterType();
    Extended V = 0;
    if (RecordNode) {
      // When the prepared list is shorter than the column count, the source column is looked up by
      // footer field name.
      TzvDBTreeListColumn* Source = size_t(I) < FieldColumns.size() ? FieldColumns[size_t(I)]
                                                                    : ColumnByFieldName(C->SummaryFooterField());
      if (Source && T != cstCount) V = GetNodeNumber(RecordNode, Source);
    } else if (C->FooterField() && T != cstCount) {
      V = FieldNumber(C->FooterField());
    }
    // The footer event is called only when the link has a dataset, and it receives V before V is
    // combined.
    if (C->OnSummaryFooter && D) C->OnSummaryFooter(C, D, V);
    Extended Sum = C->FooterValue();
    bool IsSet = C->FooterValueSet();
    Combine(T, V, Sum, IsSet);
    C->SetFooterValue(Sum, IsSet);
  }
}

// The loop walks from GroupNode up through every ancestor, so each record adds into every group
// that encloses it, each at its own level. Nodes at or below the group column count are skipped.
void TCustomzvDBGrid::AccumulateGroups(TzvTreeListNode* GroupNode, TzvTreeListNode* RecordNode,
                                       const std::vector<TzvDBTreeListColumn*>& FieldColumns) {
  TDataSet* D = FDataLink->DataSet();
  for (TzvTreeListNode* Node = GroupNode; Node; Node = Node->Parent()) {
    int Level = Node->Level();
    if (Level >= GroupColumnCount()) continue;
    auto* G = static_cast<TzvDBGridNode*>(Node);
    TzvDBTreeListColumn* C = FGroupColumns[size_t(Level)];
    TzvSummaryType T = C->SummaryType();
    // The level's own summary is computed when the column has a type, or when a grid-wide
    // OnGroupSummary handler is set, even for cstNone.
    if (T != cstNone || OnGroupSummary) {
      Extended V = 0;
      if (RecordNode) {
        TzvDBTreeListColumn* Source = size_t(Level) < FieldColumns.size() ? FieldColumns[size_t(Level)]
                                                                          : ColumnByFieldName(C->SummaryField());
        if (Source && T != cstCount) V = GetNodeNumber(RecordNode, Source);
      } else if (C->GroupSummaryField() && T != cstCount) {
        V = FieldNumber(C->GroupSummaryField());
      }
      // Both events are called only when there is a dataset.
      if (D) {
        if (C->OnSummary) C->OnSummary(C, D, V);
        if (OnGroupSummary) OnGroupSummary(this, Node, D, V);
      }
      Extended Sum = G->GroupSummary();
      bool IsSet = G->GroupSummarySet();
      Combine(T, V, Sum, IsSet);
      G->SetGroupSummary(Sum, IsSet);
    }
    TzvDBGridSummaryGroup* Group = C->SummaryGroup();
    if (!HasItems(Group)) continue;
    TzvDBGridSummaryItems* Items = Group->SummaryItems();
    // The array is sized to the item count. Stored is what the node actually holds, which can be
    // smaller.
    G->AllocSummaryValues(Items->Count());
    int Stored = G->SummaryValueCount();
    for (int I = 0; I < Items->Count(); ++I) {
      TzvDBGridSummaryItem* Item = Items->Items(I);
      TzvSummaryType IT = Item->SummaryType();
      Extended V = 0;
      // Items of type none or count add 0; counts are filled in FinishSummaries.
      if (IT != cstNone && IT != cstCount) {
        if (RecordNode) {
          std::string Name = Item->SummaryField();
          if (Name.empty())
            if (TzvDBTreeListColumn* Named = ColumnByName(Item->ColumnName())) Name = Named->FieldName();
          if (TzvDBTreeListColumn* Source = Name.empty() ? nullptr : ColumnByFieldName(Name))
            V = GetNodeNumber(RecordNode, Source);
        } else if (Item->Field()) {
          V = FieldNumber(Item->Field());
        }
      }
      if (Item->OnSummary && D) Item->OnSummary(C, D, V);
      // Items added since the array was made have no entry until the next load.
      if (I < Stored) Combine(IT, V, G->SummaryValue(I), G->SummaryValueSet(I));
    }
  }
}

void TCustomzvDBGrid::AccumulateGroupsFromNodes(const std::vector<TzvDBTreeListColumn*>& FieldColumns) {
  if (FGroupColumns.empty()) return;
  ForEachNode(RootNodes(), [&](TzvTreeListNode* N) {
    // Only leaves that have a parent are added, so a record at root level belongs to no group.
    if (N->Count() == 0 && N->Parent()) AccumulateGroups(N->Parent(), N, FieldColumns);
  });
}

void TCustomzvDBGrid::FinishSummaries(bool KeepFooterAverage) {
  bool GroupWork = false;
  // The tree walk is skipped unless some group column needs a count, an average, or summary items.
  for (TzvDBTreeListColumn* C : FGroupColumns)
    GroupWork = GroupWork || C->SummaryType() == cstCount || C->SummaryType() == cstAvg || HasItems(C->SummaryGroup());
  if (GroupWork) {
    auto Finish = [this](TzvDBGridNode* G, int Records) {
      int Level = G->Level();
      if (Level >= GroupColumnCount()) return;
      TzvDBTreeListColumn* C = FGroupColumns[size_t(Level)];
      // Count takes the number of records that VisitGroups found. An average divides the
      // accumulated sum by that number; for example, values 4 and 6 in a two-record group become
      // 10 and then 5. Records whose value read as 0 still count toward the divisor.
      if (C->SummaryType() == cstCount)
        G->SetGroupSummary(Records, true);
      else if (C->SummaryType() == cstAvg && Records > 0)
        G->SetGroupSummary(G->GroupSummary() / Records, G->GroupSummarySet());
      TzvDBGridSummaryGroup* Group = C->SummaryGroup();
      if (!HasItems(Group) || !G->HasSummaryValues()) return;
      // The bound is the smaller of the item count and the stored count, so a node array shorter
      // than the item list is not overrun.
      for (int I = 0, N = std::min(Group->SummaryItems()->Count(), G->SummaryValueCount()); I < N; ++I) {
        TzvSummaryType T = Group->SummaryItems()->Items(I)->SummaryType();
        if (T == cstCount)
          G->SummaryValue(I) = Records;
        else if (T == cstAvg && Records > 0)
          G->SummaryValue(I) /= Records;
      }
    };
    for (TzvTreeListNode* Root : RootNodes()) VisitGroups(Root, Finish);
  }
  for (int I = 0; I < ColumnCount(); ++I) {
    auto* C = DBColumnOf(Columns(I));
    if (!C) continue;
    // The footer count comes from FRecordCount and keeps the existing set flag. An average is
    // divided only when KeepFooterAverage is false and records exist.
    if (C->SummaryFooterType() == cstCount)
      C->SetFooterValue(FRecordCount, C->FooterValueSet());
    else if (C->SummaryFooterType() == cstAvg && FRecordCount > 0 && !KeepFooterAverage)
      C->SetFooterValue(C->FooterValue() / FRecordCount, C->FooterValueSet());
  }
  // OnSummaryEnd fires after both the group pass and the footer pass.
  if (OnSummaryEnd) OnSummaryEnd(this);
}

// ---- texts ----

Extended TCustomzvDBGrid::GetNodeGroupSummary(TzvTreeListNode* Node) {
  auto* G = dynamic_cast<TzvDBGridNode*>(Node);
  // Read through a double, as every summary text and sort sees it.
  return G ? Extended(Variant(double(G->GroupSummary())).AsDouble()) : 0;
}

std::string TCustomzvDBGrid::FormatSummaryText(TzvSummaryType Type, const std::string& Format, TFieldType DateKind,
                                               bool Footer, Extended Value) {
  // Footer is passed on inverted as GetSummaryText's fourth argument. Group-row texts pass false
  // here; row-footer cells pass true.
  return GetSummaryText(Type, Format, Value, !Footer, DateKind);
}

std::string TCustomzvDBGrid::GetGroupSummaryText(TzvTreeListNode* Node, TzvDBTreeListColumn* Column) {
  std::string S;
  // The column's own summary comes first, followed by a space, and then the group's begin text,
  // items and end text.
  if (Column->SummaryType() != cstNone)
    S = FormatSummaryText(Column->SummaryType(), Column->SummaryFormat(),
                          DateKindOf(Column->GroupSummaryField(), Column->SummaryType()), false,
                          GetNodeGroupSummary(Node)) +
        " ";
  TzvDBGridSummaryGroup* Group = Column->SummaryGroup();
  if (!HasItems(Group)) return S;
  auto* G = dynamic_cast<TzvDBGridNode*>(Node);
  TzvDBGridSummaryItems* Items = Group->SummaryItems();
  S += Group->BeginSummaryText();
  // The separator goes between the items shown here; those named by a column show in the row footer, so
  // one of them last must not leave a separator behind.
  bool First = true;
  for (int I = 0; I < Items->Count(); ++I) {
    TzvDBGridSummaryItem* Item = Items->Items(I);
    // The begin and end texts are written even when the node holds no summary values. Example:
    // items A (no column), B (naming a column) and C (no column) give A, separator, C; B appears
    // in the row footer.
    if (!Item->ColumnName().empty() || !G || !G->HasSummaryValues()) continue;
    if (!First) S += FSummarySeparator;
    First = false;
    // The value is indexed by the item's position. An item with no stored entry still takes its
    // place after a separator, but adds no text.
    if (I < G->SummaryValueCount())
      S += FormatSummaryText(Item->SummaryType(), Item->SummaryFormat(), DateKindOf(Item->Field(), Item->SummaryType()),
                             false, G->SummaryValue(I));
  }
  S += Group->EndSummaryText();
  return S;
}

bool TCustomzvDBGrid::HasFooterCell(int ColumnIndex) {
  // A cell the base control reports is kept; otherwise a cell exists where the column has a footer
  // summary type.
  if (TCustomzvDBTreeListControl::HasFooterCell(ColumnIndex)) return true;
  auto* C = ColumnIndex >= 0 && ColumnIndex < ColumnCount() ? DBColumnOf(Columns(ColumnIndex))
                                                             : nullptr;
  return C && C->SummaryFooterType() != cstNone;
}

bool TCustomzvDBGrid::HasRowFooter(int Level) {
  // A row footer exists at a level only when that level's group has an item that names a column.
  if (Level < 0 || Level >= GroupColumnCount()) return false;
  TzvDBGridSummaryGroup* Group = FGroupColumns[size_t(Level)]->SummaryGroup();
  if (!HasItems(Group)) return false;
  for (int I = 0; I < Group->SummaryItems()->Count(); ++I)
    if (!Group->SummaryItems()->Items(I)->ColumnName().empty()) return true;
  return false;
}

namespace {
// The first item naming the column at ColumnIndex; -1 when none does.
int FirstItemOfColumn(TCustomzvDBGrid* Grid, TzvDBGridSummaryGroup* Group, int ColumnIndex) {
  // Names that no column matches are passed over. When several items name the same column, the
  // first in collection order wins.
  TzvDBGridSummaryItems* Items = Group->SummaryItems();
  for (int I = 0; I < Items->Count(); ++I) {
    const std::string& Name = Items->Items(I)->ColumnName();
    if (Name.empty()) continue;
    TzvDBTreeListColumn* C = Grid->ColumnByName(Name);
    if (C && C->GetIndex() == ColumnIndex) return I;
  }
  return -1;
}
}  // namespace

bool TCustomzvDBGrid::HasRowFooterCell(TzvTreeListNode* Node, int ColumnIndex, int FooterIndex) {
  int Level = GetRowFooterLevel(Node, FooterIndex);
  if (Level < 0 || Level >= GroupColumnCount()) return false;
  TzvDBGridSummaryGroup* Group = FGroupColumns[size_t(Level)]->SummaryGroup();
  if (!HasItems(Group)) return false;
  // When built, the map answers directly: -1 marks columns with no item, or whose first item is of
  // type none.
  if (const std::vector<int>* Map = RowFooterMap(Level))
    return ColumnIndex >= 0 && size_t(ColumnIndex) < Map->size() && (*Map)[size_t(ColumnIndex)] != -1;
  int Item = FirstItemOfColumn(this, Group, ColumnIndex);
  return Item >= 0 && Group->SummaryItems()->Items(Item)->SummaryType() != cstNone;
}

std::string TCustomzvDBGrid::GetFooterCellText(TzvTreeListNode* Node, int ColumnIndex, int FooterIndex) {
  std::string Text = TCustomzvDBTreeListControl::GetFooterCellText(Node, ColumnIndex, FooterIndex);
  // FooterIndex -1 is the grid footer, whose text the column adjusts through GetSummaryFooterText.
  if (FooterIndex == -1) {
    if (auto* C = ColumnIndex >= 0 && ColumnIndex < ColumnCount()
                      ? DBColumnOf(Columns(ColumnIndex))
                      : nullptr)
      C->GetSummaryFooterText(Text);
    return Text;
  }
  int Level = GetRowFooterLevel(Node, FooterIndex);
  if (Level < 0 || Level >= GroupColumnCount()) return Text;
  TzvTreeListNode* G = Node;
  while (G && G->Level() > Level) G = G->Parent();
  TzvDBGridSummaryGroup* Group = FGroupColumns[size_t(Level)]->SummaryGroup();
  // A level without items gives an empty text rather than the base text.
  if (!HasItems(Group)) return {};
  // The maps are built on first use after ClearCaches.
  if (!FRowFooterMapsBuilt) BuildRowFooterMaps();
  int Item = -1;
  if (const std::vector<int>* Map = RowFooterMap(Level)) {
    if (ColumnIndex >= 0 && size_t(ColumnIndex) < Map->size()) Item = (*Map)[size_t(ColumnIndex)];
  } else {
    Item = FirstItemOfColumn(this, Group, ColumnIndex);
  }
  if (Item < 0) return Text;
  auto* GroupNode = dynamic_cast<TzvDBGridNode*>(G);
  // A node without an entry for the item (added since the last load) shows nothing.
  if (!GroupNode || !GroupNode->HasSummaryValues() || Item >= GroupNode->SummaryValueCount()) return {};
  TzvDBGridSummaryItem* I = Group->SummaryItems()->Items(Item);
  return FormatSummaryText(I->SummaryType(), I->SummaryFormat(), DateKindOf(I->Field(), I->SummaryType()), true,
                           GroupNode->SummaryValue(Item));
}

// ---- row footer maps ----

void TCustomzvDBGrid::BuildRowFooterMaps() {
  // There is one map per group level. Levels without items keep an empty map, which RowFooterMap
  // reports as null.
  FRowFooterMaps.assign(size_t(GroupColumnCount()), {});
  for (int Level = 0; Level < GroupColumnCount(); ++Level) {
    TzvDBGridSummaryGroup* Group = FGroupColumns[size_t(Level)]->SummaryGroup();
    if (!HasItems(Group)) continue;
    std::vector<int>& Map = FRowFooterMaps[size_t(Level)];
    // Each map has one entry per column, holding the item index or -1.
    Map.assign(size_t(ColumnCount()), -1);
    for (int C = 0; C < ColumnCount(); ++C) {
      int Item = FirstItemOfColumn(this, Group, C);
      if (Item >= 0 && Group->SummaryItems()->Items(Item)->SummaryType() != cstNone) Map[size_t(C)] = Item;
    }
  }
  FRowFooterMapsBuilt = true;
}

const std::vector<int>* TCustomzvDBGrid::RowFooterMap(int Level) const {
  // Null before the maps are built, for a level out of range, or for a level whose map is empty.
  if (!FRowFooterMapsBuilt || Level < 0 || size_t(Level) >= FRowFooterMaps.size()) return nullptr;
  const std::vector<int>& Map = FRowFooterMaps[size_t(Level)];
  return Map.empty() ? nullptr : &Map;
}

void TCustomzvDBGrid::BuildCaches() {
  TCustomzvDBTreeListControl::BuildCaches();
  // The maps are rebuilt together with the base control's caches.
  BuildRowFooterMaps();
}

void TCustomzvDBGrid::ClearCaches() {
  TCustomzvDBTreeListControl::ClearCaches();
  FRowFooterMaps.clear();
  // Clearing marks the maps unbuilt, so that GetFooterCellText rebuilds them lazily.
  FRowFooterMapsBuilt = false;
}

void TCustomzvDBGrid::ColumnNameChanged(const std::string& OldName, const std::string& NewName) {
  for (int G = 0; G < FSummaryGroups->Count(); ++G) {
    TzvDBGridSummaryItems* Items = FSummaryGroups->Items(G)->SummaryItems();
    for (int I = 0; I < Items->Count(); ++I)
      if (AnsiSameText(Items->Items(I)->ColumnName(), OldName)) Items->Items(I)->SetColumnName(NewName);
  }
}

// ---- regrouping without reading ----

void TCustomzvDBGrid::BeginRegroupSummaries() {
  // Call order is Begin, then AddRegroupSummaries for each record node, then Finish. Footer values
  // are reset here and the source columns captured once, so the records are read from the nodes
  // and not from the dataset.
  BindFooterFields();
  GetGroupFieldColumns(FRegroupGroupColumns);
  GetFooterFieldColumns(FRegroupFooterColumns);
  if (OnSummaryBegin) OnSummaryBegin(this);
}

void TCustomzvDBGrid::AddRegroupSummaries(TzvDBGridNode* RecordNode) {
  // A record at root level has no group and feeds only the footer.
  if (RecordNode->Parent()) AccumulateGroups(RecordNode->Parent(), RecordNode, FRegroupGroupColumns);
  AccumulateFooter(RecordNode, FRegroupFooterColumns);
}

void TCustomzvDBGrid::FinishRegroupSummaries() {
  // Footer averages are divided here, and the captured lists are released.
  FinishSummaries(false);
  FRegroupGroupColumns.clear();
  FRegroupFooterColumns.clear();
}

std::string TCustomzvDBGrid::GroupRowSummaryText(TzvTreeListNode* Node) {
  int Level = Node->Level();
  // Levels deeper than the group columns have no group text.
  return Level < GroupColumnCount() ? GetGroupSummaryText(Node, FGroupColumns[size_t(Level)]) : std::string();
}
