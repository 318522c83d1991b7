// Sorting of sibling lists: each node's keys are read once into key records, which a stable merge sort
// orders; the tree's shape never changes.

#include <algorithm>
#include <memory>

#include "platform/vcl/Forms.h"
#include "treelist/zvTLControl.h"

namespace {

// -1, 0 or 1 for two values; Ansi compares a string first value in the locale's order.
bool IsWhole(TVarType T) { return T == varInteger || T == varInt64 || T == varSmallint || T == varByte; }

int CompareValues(const Variant& A, const Variant& B, bool Ansi) {
  // Whole numbers, the commonest keys, compare without the general conversions.
  if (IsWhole(A.VarType()) && IsWhole(B.VarType())) {
    int64_t X = A.AsInt64(), Y = B.AsInt64();
    return (X > Y) - (X < Y);
  }
  TVariantRelationship R = VarCompareValue(A, B);
  if (R == vrEqual) return 0;
  if (Ansi && A.VarType() == varString) {
    int C = AnsiCompareStr(A.AsString(), B.AsString());
    return (C > 0) - (C < 0);
  }
  if (R == vrNotEqual) throw EVariantError("Invalid variant operation: the values cannot be compared");
  return R == vrLessThan ? -1 : 1;
}

int CompareChains(TCustomzvTreeList* Tree, const TNodeVariant* A, const TNodeVariant* B, bool Ansi) {
  for (const TNodeVariant *X = A, *Y = B; X && Y; X = X->Next, Y = Y->Next) {
    int C = CompareValues(X->Value, Y->Value, Ansi);
    if (C != 0) return X->Descending ? -C : C;
  }
  return Tree->CompareNodes(A->Node, B->Node);
}

// Bottom-up merge sort of pointers. Every step stays within its runs, so any comparator (even one that
// contradicts itself) leaves a permutation of the input; equal elements keep their order.
template <class T, class Less>
void MergeSort(std::vector<T>& Items, Less IsLess) {
  size_t N = Items.size();
  std::vector<T> Buffer(N);
  for (size_t Width = 1; Width < N; Width *= 2) {
    for (size_t Lo = 0; Lo < N; Lo += 2 * Width) {
      size_t Mid = std::min(Lo + Width, N), Hi = std::min(Lo + 2 * Width, N);
      size_t I = Lo, J = Mid, K = Lo;
      while (I < Mid && J < Hi) Buffer[K++] = IsLess(Items[J], Items[I]) ? Items[J++] : Items[I++];
      while (I < Mid) Buffer[K++] = Items[I++];
      while (J < Hi) Buffer[K++] = Items[J++];
    }
    Items.swap(Buffer);
  }
}

}  // namespace

int CompareNodeVariants(TCustomzvTreeList* Tree, const TNodeVariant* A, const TNodeVariant* B) {
  return CompareChains(Tree, A, B, false);
}

int CompareNodeVariantsAnsi(TCustomzvTreeList* Tree, const TNodeVariant* A, const TNodeVariant* B) {
  return CompareChains(Tree, A, B, true);
}

void SortNodeList(TCustomzvTreeList* Tree, TzvTreeListNodeList& List, int ColumnIndex, bool Descending) {
  if (List.size() < 2) return;
  int SortedCount = Tree->GetSortedColumnCount();
  bool Multi = Tree->CanMultiSort(ColumnIndex) && SortedCount > 1;
  if (Multi) {
    ColumnIndex = Tree->GetSortedColumnIndex(0);
    Descending = Tree->IsSortedColumnDown(0);
  }
  // Key records live in one block per run and go with it on every path.
  size_t N = List.size(), Links = Multi ? size_t(SortedCount) : 1;
  std::vector<TNodeVariant> Keys(N * Links);
  std::vector<TNodeVariant*> Order(N);
  for (size_t I = 0; I < N; ++I) {
    TNodeVariant* Head = &Keys[I * Links];
    Head->Node = List[I];
    Head->Value = Tree->GetNodeSortValue(List[I], ColumnIndex);
    Head->Descending = Descending;
    for (size_t L = 1; L < Links; ++L) {
      TNodeVariant* K = &Keys[I * Links + L];
      K->Node = List[I];
      K->Value = Tree->GetNodeSortValue(List[I], Tree->GetSortedColumnIndex(int(L)));
      K->Descending = Tree->IsSortedColumnDown(int(L));
      Keys[I * Links + L - 1].Next = K;
    }
    Order[I] = Head;
  }
  // One whole-number key per node: sort compact (key, node) pairs, which stay in cache.
  bool Whole = !Tree->OnCompare && Links == 1 &&
               std::all_of(Order.begin(), Order.end(), [](const TNodeVariant* K) { return IsWhole(K->Value.VarType()); });
  if (Whole) {
    struct TWholeKey {
      int64_t Key;
      TzvTreeListNode* Node;
    };
    std::vector<TWholeKey> Pairs(N);
    for (size_t I = 0; I < N; ++I) Pairs[I] = {Order[I]->Value.AsInt64(), Order[I]->Node};
    MergeSort(Pairs, [&](const TWholeKey& A, const TWholeKey& B) {
      if (A.Key != B.Key) return Descending ? A.Key > B.Key : A.Key < B.Key;
      return Tree->CompareNodes(A.Node, B.Node) < 0;
    });
    for (size_t I = 0; I < N; ++I) List[I] = Pairs[I].Node;
    return;
  }
  if (Tree->OnCompare) {
    auto& Handler = Tree->OnCompare;
    MergeSort(Order, [&](const TNodeVariant* A, const TNodeVariant* B) {
      int Compare = 0;
      Handler(Tree, A->Node, B->Node, Compare);
      if (Descending) Compare = -Compare;
      return Compare < 0;
    });
  } else {
    bool Ansi = Tree->IsAnsiSort();
    MergeSort(Order, [&](const TNodeVariant* A, const TNodeVariant* B) { return CompareChains(Tree, A, B, Ansi) < 0; });
  }
  for (size_t I = 0; I < N; ++I) List[I] = Order[I]->Node;
}

void TCustomzvTreeList::SortNodes(int Level, int ColumnIndex, bool Descending) {
  TCursor Saved = Screen ? Screen->Cursor() : crDefault;
  bool HourGlass = Screen && IsShowHourGlass();
  if (HourGlass) Screen->SetCursor(crHourGlass);
  struct TRestore {
    TCursor Cursor;
    bool Active;
    ~TRestore() {
      if (Active) Screen->SetCursor(Cursor);
    }
  } Restore{Saved, HourGlass};

  if (Level < 0) {
    // Each list is sorted before its nodes' children are visited.
    std::vector<TzvTreeListNodeList*> Pending{&FNodes};
    while (!Pending.empty()) {
      TzvTreeListNodeList* List = Pending.back();
      Pending.pop_back();
      SortSiblings(*List, ColumnIndex, Descending);
      for (auto It = List->rbegin(); It != List->rend(); ++It)
        if ((*It)->FItems) Pending.push_back((*It)->FItems);
    }
    return;
  }
  std::vector<TzvTreeListNodeList*> Lists{&FNodes};
  for (int Depth = 0; Depth < Level && !Lists.empty(); ++Depth) {
    std::vector<TzvTreeListNodeList*> Next;
    for (TzvTreeListNodeList* L : Lists)
      for (TzvTreeListNode* Node : *L)
        if (Node->FItems && !Node->FItems->empty()) Next.push_back(Node->FItems);
    Lists.swap(Next);
  }
  for (TzvTreeListNodeList* L : Lists) SortSiblings(*L, ColumnIndex, Descending);
}

void TCustomzvTreeList::SortSiblings(TzvTreeListNodeList& List, int ColumnIndex, bool Descending) {
  SortNodeList(this, List, ColumnIndex, Descending);
}
