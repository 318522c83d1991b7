// Sorting in the grid: when it may sort, which level of the tree a column sorts (records below their
// groups, group rows by their own column), what a node is sorted by, and the last tie-break by key.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>
#include <vector>

#include "grid/zvDBGrid.h"
#include "platform/base/Guards.h"
#include "platform/base/SysUtils.h"
#include "platform/base/SysUtilsUtf8.h"

namespace {
TzvDBTreeListColumn* GridColumn(TCustomzvDBGrid* Grid, int ColumnIndex) {
  return ColumnIndex >= 0 && ColumnIndex < Grid->ColumnCount()
             ? dynamic_cast<TzvDBTreeListColumn*>(Grid->Columns(ColumnIndex))
             : nullptr;
}

bool IsWholeNumber(TVarType T) { return T == varInteger || T == varInt64 || T == varSmallint || T == varByte; }

// Without malformed bytes, UTF-8 in byte order is in code-point order.
bool IsWellFormed(std::string_view S) {
  for (size_t I = 0; I < S.size();) {
    if (static_cast<unsigned char>(S[I]) < 0x80)
      ++I;
    else if (zv::detail::DecodeUtf8(S, I) >= zv::detail::kMalformedBase)
      return false;
  }
  return true;
}

// One node's sort value and record key, read once per sort. Null sorts before every value; Tie is the
// record key when every node has an integer one.
struct TWholeSortKey {
  int64_t Value;
  int64_t Tie;
  TzvTreeListNode* Node;
  bool Null;
  int Compare(const TWholeSortKey& Other) const {
    if (Null || Other.Null) return int(Other.Null) - int(Null);
    return (Value > Other.Value) - (Value < Other.Value);
  }
};

struct TTextSortKey {
  std::string_view Value;
  // The first eight bytes as a big-endian number, zeros after a shorter text: where two prefixes differ
  // they order the texts as the byte comparison does.
  uint64_t Prefix;
  int64_t Tie;
  TzvTreeListNode* Node;
  bool Null;
  bool WellFormed;
  void SetText(std::string_view Text) {
    Value = Text;
    Prefix = 0;
    for (size_t I = 0; I < 8; ++I) Prefix = Prefix << 8 | (I < Text.size() ? static_cast<unsigned char>(Text[I]) : 0);
    WellFormed = IsWellFormed(Text);
  }
  int Compare(const TTextSortKey& Other) const {
    if (Null || Other.Null) return int(Other.Null) - int(Null);
    if (!WellFormed || !Other.WellFormed) {
      int C = AnsiCompareStr(Value, Other.Value);
      return (C > 0) - (C < 0);
    }
    if (Prefix != Other.Prefix) return Prefix < Other.Prefix ? -1 : 1;
    // Equal prefixes of texts of eight bytes or fewer: the shorter one is a prefix of the other.
    if (Value.size() <= 8 && Other.Value.size() <= 8)
      return (Value.size() > Other.Value.size()) - (Value.size() < Other.Value.size());
    int C = Value.compare(Other.Value);
    return (C > 0) - (C < 0);
  }
};

// Orders Keys as the generic sort does with CompareNodes as the last tie-break: by value (reversed when
// descending), then by record key and address. Without record keys CompareNodes answers 0 and the stable
// sort keeps the order of equal values; with them the order is total, so any sort gives the same list.
template <class TKey>
void SortKeys(std::vector<TKey>& Keys, bool Descending, bool Keyed) {
  if (!Keyed) {
    std::stable_sort(Keys.begin(), Keys.end(), [Descending](const TKey& A, const TKey& B) {
      int C = A.Compare(B);
      return Descending ? C > 0 : C < 0;
    });
    return;
  }
  std::sort(Keys.begin(), Keys.end(), [Descending](const TKey& A, const TKey& B) {
    if (int C = A.Compare(B)) return Descending ? C > 0 : C < 0;
    if (A.Tie != B.Tie) return A.Tie < B.Tie;
    return std::less<TzvTreeListNode*>()(A.Node, B.Node);
  });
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
  if (FKeyIndexValid && FKeyIndexRepeats) KeyChanged();
}

uint8_t TCustomzvDBGrid::SortValueKind(int ColumnIndex) {
  auto Known = std::find_if(FSortKinds.begin(), FSortKinds.end(), [&](auto& K) { return K.first == ColumnIndex; });
  if (Known != FSortKinds.end()) return Known->second;
  TzvDBTreeListColumn* C = GridColumn(this, ColumnIndex);
  uint8_t Kind = !C ? SortByNothing
                 : IsSortedBySummary(ColumnIndex)           ? SortBySummaryValue
                 : C->GetValueVarType() == ColumnVarString ? SortByText
                                                           : SortByStoredValue;
  // Kept only while a sort runs: the columns do not change meanwhile.
  if (FSortKindsKept) FSortKinds.emplace_back(ColumnIndex, Kind);
  return Kind;
}

Variant TCustomzvDBGrid::GetNodeSortValue(TzvTreeListNode* Node, int ColumnIndex) {
  auto* N = dynamic_cast<TzvDBGridNode*>(Node);
  if (!N || ColumnIndex < 0 || ColumnIndex >= ColumnCount()) return Variant();
  uint8_t Kind = SortValueKind(ColumnIndex);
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

void TCustomzvDBGrid::SortSiblings(TzvTreeListNodeList& List, int ColumnIndex, bool Descending) {
  // A comparison event, several sort columns and values other than whole numbers or text take the
  // general way, which compares Variants.
  bool Simple = List.size() > 1 && !OnCompare && !(CanMultiSort(ColumnIndex) && GetSortedColumnCount() > 1);
  if (!Simple || !SortSiblingsByReadKeys(List, ColumnIndex, Descending))
    TCustomzvDBTreeListControl::SortSiblings(List, ColumnIndex, Descending);
}

// Stored whole numbers, read in place, whose range and record keys fit one 64-bit word per node: the value
// (Null before every value, the whole order reversed when descending) above the key. Equal words, records
// of one key, keep the order of their addresses as CompareNodes gives it; without keys the sort is stable.
// False (List untouched) when a value is not such a number or the keys are neither all integers nor none.
bool TCustomzvDBGrid::SortSiblingsByWholeWords(TzvTreeListNodeList& List, int ColumnIndex, bool Descending) {
  if (ColumnIndex < 0 || ColumnIndex >= ColumnCount() || SortValueKind(ColumnIndex) != SortByStoredValue)
    return false;
  const size_t N = List.size();
  const bool Keyed = static_cast<TzvDBGridNode*>(List[0])->Key().VarType() == varInteger;
  struct TWord {
    uint64_t Order;
    TzvTreeListNode* Node;
  };
  std::vector<TWord> Words(N);
  std::vector<uint32_t> Keys(Keyed ? N : 0);
  std::vector<bool> Nulls(N);
  int64_t Min = INT64_MAX, Max = INT64_MIN;
  for (size_t I = 0; I < N; ++I) {
    // The nodes lie anywhere in memory once sorted: the ones a few steps ahead are asked for early.
    if (I + 16 < N) __builtin_prefetch(List[I + 16]);
    if (I + 8 < N) static_cast<TzvDBGridNode*>(List[I + 8])->PrefetchNodeData(ColumnIndex);
    auto* Node = static_cast<TzvDBGridNode*>(List[I]);
    const Variant& Key = Node->Key();
    if (Keyed ? Key.VarType() != varInteger : !Key.IsEmpty()) return false;
    if (Keyed) Keys[I] = uint32_t(Key.AsInteger()) ^ 0x80000000u;
    int64_t Value = 0;
    int Read = Node->WholeNodeValue(ColumnIndex, Value);
    if (Read < 0) return false;
    Words[I] = {uint64_t(Value), Node};
    if (Read == 0) {
      Nulls[I] = true;
      continue;
    }
    Min = std::min(Min, Value);
    Max = std::max(Max, Value);
  }
  // The values and Null take Max - Min + 2 places of the upper half.
  if (Min <= Max && uint64_t(Max) - uint64_t(Min) >= 0xFFFFFFFFu) return false;
  for (size_t I = 0; I < N; ++I) {
    const uint64_t Value = Words[I].Order;
    const uint64_t Place = Nulls[I]     ? (Descending ? 0xFFFFFFFFu : 0)
                           : Descending ? uint64_t(Max) - Value
                                        : Value - uint64_t(Min) + 1;
    Words[I].Order = Place << 32 | (Keyed ? Keys[I] : 0);
  }
  if (Keyed)
    std::sort(Words.begin(), Words.end(), [](const TWord& A, const TWord& B) {
      return A.Order != B.Order ? A.Order < B.Order : std::less<TzvTreeListNode*>()(A.Node, B.Node);
    });
  else
    std::stable_sort(Words.begin(), Words.end(), [](const TWord& A, const TWord& B) { return A.Order < B.Order; });
  for (size_t I = 0; I < N; ++I) List[I] = Words[I].Node;
  return true;
}

// Reads every node's sort value and key once into a compact vector and sorts that; false (List untouched)
// when a value or a key is of a kind it does not order.
bool TCustomzvDBGrid::SortSiblingsByReadKeys(TzvTreeListNodeList& List, int ColumnIndex, bool Descending) {
  if (SortSiblingsByWholeWords(List, ColumnIndex, Descending)) return true;
  size_t N = List.size();
  // Case-sensitive texts are ordered where the nodes keep them, without a copy.
  const bool TextViews = ColumnIndex >= 0 && ColumnIndex < ColumnCount() &&
                         SortValueKind(ColumnIndex) == SortByText && !IsCaseInsensitive();
  // The record keys: all integers, or none at all (CompareNodes then answers 0); a mixture goes the
  // general way.
  bool Keyed = static_cast<TzvDBGridNode*>(List[0])->Key().VarType() == varInteger;
  auto TieOf = [Keyed](TzvTreeListNode* Node, int64_t& Tie) {
    const Variant& Key = static_cast<TzvDBGridNode*>(Node)->Key();
    if (Keyed ? Key.VarType() != varInteger : !Key.IsEmpty()) return false;
    Tie = Keyed ? Key.AsInt64() : 0;
    return true;
  };
  // Whole numbers go straight into their keys; text values are kept, their keys point into them.
  if (TextViews) {
    std::vector<TTextSortKey> Keys(N);
    for (size_t I = 0; I < N; ++I) {
      if (I + 16 < N) __builtin_prefetch(List[I + 16]);
      if (I + 8 < N) static_cast<TzvDBGridNode*>(List[I + 8])->PrefetchCellTexts();
      TTextSortKey& K = Keys[I];
      K.Node = List[I];
      K.Null = false;
      std::string_view Text;
      if (!TieOf(K.Node, K.Tie) || !static_cast<TzvDBGridNode*>(K.Node)->CellTextView(ColumnIndex, Text)) return false;
      K.SetText(Text);
    }
    SortKeys(Keys, Descending, Keyed);
    for (size_t I = 0; I < N; ++I) List[I] = Keys[I].Node;
    return true;
  }
  std::vector<TWholeSortKey> Wholes(N);
  std::vector<Variant> Texts;
  bool Text = false, Whole = false;
  for (size_t I = 0; I < N; ++I) {
    Variant V = GetNodeSortValue(List[I], ColumnIndex);
    TWholeSortKey& K = Wholes[I];
    K.Node = List[I];
    K.Null = V.IsNull();
    K.Value = 0;
    if (!TieOf(List[I], K.Tie)) return false;
    if (K.Null) continue;
    if (V.VarType() == varString && !Whole) {
      if (Texts.empty()) Texts.resize(N);
      Texts[I] = std::move(V);
      Text = true;
    } else if (IsWholeNumber(V.VarType()) && !Text) {
      K.Value = V.AsInt64();
      Whole = true;
    } else {
      return false;
    }
  }
  if (Text) {
    std::vector<TTextSortKey> Keys(N);
    for (size_t I = 0; I < N; ++I) {
      TTextSortKey& K = Keys[I];
      K.Node = Wholes[I].Node;
      K.Tie = Wholes[I].Tie;
      K.Null = Wholes[I].Null;
      if (K.Null)
        K.WellFormed = true;
      else
        K.SetText(*Texts[I].StringPointer());
    }
    SortKeys(Keys, Descending, Keyed);
    for (size_t I = 0; I < N; ++I) List[I] = Keys[I].Node;
    return true;
  }
  SortKeys(Wholes, Descending, Keyed);
  for (size_t I = 0; I < N; ++I) List[I] = Wholes[I].Node;
  return true;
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
