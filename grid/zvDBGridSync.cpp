// Keeping the focused node and the dataset's current record in step: focusing a node moves the dataset,
// a moved or changed dataset focuses, refreshes or inserts the node of its record. The grid's flags keep
// the two directions from feeding each other.

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "grid/zvDBGrid.h"
#include "platform/base/Guards.h"
#include "platform/win/Paint.h"

namespace {
// These are the dataset states in which a record is being edited, inserted, or has its key set.
bool SyncEditState(TDataSetState State) { return State == dsEdit || State == dsInsert || State == dsSetKey; }
bool SyncKeysEqual(const Variant& A, const Variant& B) { return VarCompareValue(A, B) == vrEqual; }
// A static empty Variant lets a node that is not a grid node return a reference that stays valid.
const Variant& KeyOf(TzvTreeListNode* Node) {
  static const Variant None;
  auto* N = dynamic_cast<TzvDBGridNode*>(Node);
  return N ? N->Key() : None;
}
}  // namespace

// ---- the key index ----

size_t TCustomzvDBGrid::TKeyHash::operator()(const Variant& V) const {
  // The variant type is XORed into the hash, so 1 as an integer and 1.0 as a double land apart.
  // Strings hash without it, and types not listed all hash to their type code.
  TVarType T = V.VarType();
  switch (T) {
    case varSmallint:
    case varInteger:
    case varByte:
    case varInt64:
    case varBoolean: return std::hash<int64_t>{}(V.AsInt64()) ^ T;
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate: return std::hash<double>{}(V.AsDouble()) ^ T;
    case varString: return std::hash<std::string>{}(V.AsString());
    default: return T;
  }
}

bool TCustomzvDBGrid::TKeyEqual::operator()(const Variant& A, const Variant& B) const {
  // Equal keys must also share a variant type, so a smallint 1 and an integer 1 are different
  // keys.
  return A.VarType() == B.VarType() && SyncKeysEqual(A, B);
}

namespace {
// Empty, null and array keys are never indexed or searched for.
bool SyncIndexable(const Variant& Key) { return !Key.IsEmpty() && !Key.IsNull() && !Key.IsArray(); }

// Visits Node and its descendants in tree order until Visit answers true; by child position, since a
// node's next sibling is found by searching its parent's list.
template <class F>
bool VisitTree(TzvTreeListNode* Node, F& Visit) {
  // Pre-order recursion; a true answer stops the walk at once.
  if (Visit(Node)) return true;
  for (int I = 0, N = Node->Count(); I < N; ++I)
    if (VisitTree(Node->Items(I), Visit)) return true;
  return false;
}

template <class F>
void VisitNodes(const TzvTreeListNodeList& Roots, F Visit) {
  // The first root whose walk answers true ends the whole visit.
  for (TzvTreeListNode* Root : Roots)
    if (VisitTree(Root, Visit)) return;
}
}  // namespace

namespace {
// Spreads the hash over the top bits, since integer keys hash to themselves.
size_t KeySlot(size_t Hash, int Shift) noexcept {
  // The hash is multiplied and its top 64 - Shift bits kept, which gives a slot in [0, 2^Bits). A
  // shift of 64 is treated separately because shifting a 64-bit value by 64 is undefined.
  return Shift >= 64 ? 0 : size_t((uint64_t(Hash) * 0x9E3779B97F4A7C15ull) >> Shift);
}
}  // namespace

TzvDBGridNode* TCustomzvDBGrid::FindKeyNode(const Variant& Key) {
  // This uses linear probing: an empty slot ends the search. The table holds at least twice as
  // many slots as keys, so an empty slot always exists. With duplicate keys, the node found is the
  // first in tree order.
  if (!SyncIndexable(Key)) return nullptr;
  // The index is built lazily and stays until KeyChanged drops it.
  BuildKeyIndex();
  size_t Mask = FKeyIndex.size() - 1;
  for (size_t Slot = KeySlot(TKeyHash()(Key), FKeyIndexShift);; Slot = (Slot + 1) & Mask) {
    TzvDBGridNode* N = FKeyIndex[Slot];
    if (!N) return nullptr;
    if (TKeyEqual()(N->Key(), Key)) return N;
  }
}

void TCustomzvDBGrid::BuildKeyIndex() {
  if (FKeyIndexValid) return;
  std::vector<TzvDBGridNode*> Records;
  auto Take = [&Records](TzvTreeListNode* Node) {
    auto* N = static_cast<TzvDBGridNode*>(Node);
    // Only leaves with indexable keys enter the index.
    if (Node->Count() == 0 && SyncIndexable(N->Key())) Records.push_back(N);
    return false;
  };
  // A flat list of roots, as a load without groups makes, is taken in one pass.
  Records.reserve(RootNodes().size());
  for (TzvTreeListNode* Root : RootNodes())
    if (Root->Count() == 0)
      Take(Root);
    else
      VisitTree(Root, Take);
  // Bits is the smallest value, at least 1, with 2^Bits >= twice the record count. Example: 5
  // records need at least 10 slots, so Bits is 4, giving 16 slots and Shift 60; 0 records give 2
  // slots.
  int Bits = 1;
  while ((size_t(1) << Bits) < Records.size() * 2) ++Bits;
  FKeyIndex.assign(size_t(1) << Bits, nullptr);
  // assign keeps the capacity of a larger earlier table; shrinking releases it, and KeyIndexBytes
  // counts capacity.
  FKeyIndex.shrink_to_fit();
  FKeyIndexShift = 64 - Bits;
  size_t Mask = FKeyIndex.size() - 1;
  FKeyIndexRepeats = false;
  // The slots lie anywhere in the index: each node's slot is worked out a few nodes ahead and asked for
  // early. In tree order, so the first node with a key keeps its slot.
  constexpr size_t Ahead = 8;
  std::vector<size_t> Slots(std::min(Records.size(), Ahead));
  auto SlotOf = [&](size_t I) { return KeySlot(TKeyHash()(Records[I]->Key()), FKeyIndexShift); };
  for (size_t I = 0; I < Slots.size(); ++I) Slots[I] = SlotOf(I);
  for (size_t I = 0; I < Records.size(); ++I) {
    // Slots acts as a ring, where entry I % Ahead holds record I's slot; once read, it is replaced
    // with the slot of record I + Ahead.
    size_t Slot = Slots[I % Ahead];
    if (I + Ahead < Records.size()) {
      Slots[I % Ahead] = SlotOf(I + Ahead);
      __builtin_prefetch(&FKeyIndex[Slots[I % Ahead]], 1);
    }
    TzvDBGridNode* N = Records[I];
    for (;; Slot = (Slot + 1) & Mask) {
      if (!FKeyIndex[Slot]) {
        FKeyIndex[Slot] = N;
        break;
      }
      // A later node with an equal key is not stored; it only sets FKeyIndexRepeats.
      if (TKeyEqual()(FKeyIndex[Slot]->Key(), N->Key())) {
        FKeyIndexRepeats = true;
        break;
      }
    }
  }
  FKeyIndexValid = true;
}

void TCustomzvDBGrid::KeyChanged() noexcept {
  // Only a valid index is dropped, and its memory is released at once.
  if (!FKeyIndexValid) return;
  FKeyIndexValid = false;
  FKeyIndex.clear();
  FKeyIndex.shrink_to_fit();
}

size_t TCustomzvDBGrid::KeyIndexBytes() const noexcept { return FKeyIndex.capacity() * sizeof(TzvDBGridNode*); }

// ---- focusing a node ----

void TCustomzvDBGrid::SetFocusedNode(TzvTreeListNode* Node, int ColumnIndex, bool MakeVisible) {
  if (!Node) return;
  // FFocusGuard marks the nodes being focused. The checks below apply the focus only while this
  // call's node is still listed, so anything that removes it during the dataset move cancels the
  // focus.
  FFocusGuard.push_back(Node);
  // The list holds only the nodes being focused now, so it stays short.
  TScopeExit Leave([this, &Node] {
    auto It = std::find(FFocusGuard.rbegin(), FFocusGuard.rend(), Node);
    if (It != FFocusGuard.rend()) FFocusGuard.erase(std::next(It).base());
  });
  TDataSet* D = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
  // While synchronising, the dataset already moved, so only the focus follows.
  if (!FSynchronising) {
    // The column moves even when the record move fails.
    TCustomzvDBTreeListControl::SetFocusedNode(FocusedNode(), ColumnIndex, false);
    if (IsBufferMode()) {
      // In buffer mode, the focus goes to the node's row. If the active record then sits on
      // another item, that item replaces Node, both here and in the guard.
      int Row = BufferRow(Node);
      if (Row >= 0) SetFocusedVisibleIndex(Row);
      int Active = FDataLink->Active() ? FDataLink->ActiveRecord() : Row;
      if (Active >= 0 && Active < Count() && Items(Active) != Node) {
        std::erase(FFocusGuard, Node);
        Node = Items(Active);
        FFocusGuard.push_back(Node);
      }
    } else if (!FRefreshing && D) {
      // With locate or smart refresh, the dataset is moved by key; otherwise it moves by rows.
      if (FOptions.Contains(egoUseLocate) || FOptions.Contains(egoSmartRefresh)) {
        MoveToNodeRecord(FocusedNode(), Node, KeyOf(Node), true);
      } else {
        bool WasEditing = SyncEditState(D->State());
        Variant Key = KeyOf(Node);
        MoveToNodeRecord(FocusedNode(), Node, Variant(), false);
        // When a record was being edited, the move may have posted it. The focus is dropped if the
        // node left the guard, or if the dataset's key now differs from the node's.
        if (WasEditing) {
          if (!InFocusGuard(Node)) return;
          if (FKeyField && !SyncKeysEqual(FKeyField->Value(), Key)) {
            std::erase(FFocusGuard, Node);
            return;
          }
        }
      }
    }
  }
  // This check also covers the synchronising and refreshing paths.
  if (!InFocusGuard(Node)) return;
  TCustomzvDBTreeListControl::SetFocusedNode(Node, ColumnIndex, MakeVisible);
  // FLastDataColumn remembers the column last focused on a data row, and starts at 0.
  if (FLastDataColumn == -1) FLastDataColumn = 0;
  if (FocusedNode() && !IsGroupNode(FocusedNode())) FLastDataColumn = FocusedColumn();
}

void TCustomzvDBGrid::SetFocusedVisibleIndex(int Index) {
  // In buffer mode with an active link, the dataset moves by the difference in rows instead of
  // focusing; for example, row 3 to index 5 is MoveBy(2).
  if (IsBufferMode() && FDataLink->Active()) {
    int Current = FocusedNode() ? BufferRow(FocusedNode()) : FDataLink->ActiveRecord();
    if (Index != Current) FDataLink->DataSet()->MoveBy(Index - Current);
    return;
  }
  if (IsBufferMode()) {
    TCustomzvDBTreeListControl::SetFocusedVisibleIndex(Index);
    return;
  }
  if (Count() == 0) return;
  // Out-of-range indexes clamp to the first or last visible node.
  Index = std::clamp(Index, 0, GetVisibleNodeCount() - 1);
  if (Index == FocusedVisibleIndex()) return;
  // The remembered data column is reused, so passing through group rows keeps the column.
  SetFocusedNode(GetVisibleNode(Index), FLastDataColumn > 0 ? FLastDataColumn : FocusedColumn(), true);
}

bool TCustomzvDBGrid::MoveToNodeRecord(TzvTreeListNode* FocusedNode, TzvTreeListNode* Node, const Variant& KeyValue,
                                       bool UseLocate) {
  auto* Target = dynamic_cast<TzvDBGridNode*>(Node);
  TDataSet* D = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
  // Each early return still reports true; reading records, a node that is not a grid node, or no
  // dataset leave the dataset where it is.
  if (FReadingRecords || !Target || !D) return true;
  // The dataset is already on the focused node's record.
  if (FKeyField && Node == FocusedNode && SyncKeysEqual(FKeyField->Value(), Target->Key())) return true;
  // The pending node of an insert is the record being inserted.
  if (Node == FPendingNode && D->State() == dsInsert) return true;
  if (!FOptions.Contains(egoCanNavigation)) return true;
  // While editing, the post that the move causes is handled as any other change.
  TFlagScope Reading(FReadingRecords, !SyncEditState(D->State()));
  // These scopes are taken at the flags' present values; the assignments below happen inside them.
  TFlagScope Locating(FLocating, FLocating);
  TFlagScope Moving(FMovingByRows, FMovingByRows);
  if (UseLocate) {
    FLocating = true;
    D->Locate(FKeyFieldName, KeyValue, {});
    return true;
  }
  FMovingByRows = true;
  TzvTreeListNode* Reference = FocusedNode;
  // During an insert, the focused node's next or previous grid node serves as the reference
  // position, and the focused node is used when neither is a grid node.
  if (D->State() == dsInsert && FocusedNode) {
    // The new record has no position of its own: a neighbour's serves.
    TzvTreeListNode* Next = FocusedNode->GetNext();
    TzvTreeListNode* Prev = FocusedNode->GetPrev();
    Reference = dynamic_cast<TzvDBGridNode*>(Next) ? Next : dynamic_cast<TzvDBGridNode*>(Prev) ? Prev : FocusedNode;
  }
  auto* Ref = dynamic_cast<TzvDBGridNode*>(Reference);
  Variant Key = Target->Key();
  // The move is the difference in record indexes; for example, target 10 and reference 7 give
  // MoveBy(3). With no reference node, the target's index itself is used.
  D->MoveBy(Target->RecordIndex() - (Ref ? Ref->RecordIndex() : 0));
  // Record indexes are positions as read; a change the grid was not told of would leave the dataset on
  // another record, so the key decides.
  if (FKeyField && InFocusGuard(Node) && SyncIndexable(Key) && !SyncKeysEqual(FKeyField->Value(), Key))
    D->Locate(FKeyFieldName, Key, {});
  // Passing 0 runs the scroll handling, which resyncs focus and sends change notices, without any
  // row shift.
  DataLinkDataSetScrolled(0);
  return true;
}

// ---- following the dataset ----

void TCustomzvDBGrid::FinishLayout() {
  TCustomzvDBTreeListControl::FinishLayout();
  // The key field is resolved anew after each layout, before the focus is synchronised to the
  // record.
  FKeyField = FDataLink->Active() && !FKeyFieldName.empty() ? FDataLink->DataSet()->FindField(FKeyFieldName) : nullptr;
  SyncFocusToRecord();
}

void TCustomzvDBGrid::SyncFocusToRecord() {
  TDataSet* D = FDataLink->DataSet();
  if (!FDataLink->Active() || ComponentState().Contains(csLoading) || !D || !D->Active()) return;
  // FSynchronising keeps SetFocusedNode from moving the dataset back.
  TFlagScope Sync(FSynchronising, true);
  if (IsBufferMode()) {
    if (HandleAllocated()) {
      int Row = FDataLink->ActiveRecord();
      // In buffer mode, the row of the active record is focused when the focus is elsewhere.
      if (BufferRow(FocusedNode()) != Row && Row >= 0 && Row < Count()) {
        HideEditor();
        SetFocusedNode(Items(Row), FocusedColumn(), false);
      }
    }
  } else {
    // A handle is made when the grid has a parent, so the node search below can scroll and paint.
    if (!HandleAllocated() && Parent()) HandleNeeded();
    if (!FRefreshing) FindRecordNode();
    if (HandleAllocated()) TCustomzvDBTreeListControl::UpdateScrollBars();
  }
  int Focused = GetFocusedAbsoluteIndex();
  auto* C = Focused >= 0 && Focused < ColumnCount() ? dynamic_cast<TzvDBTreeListColumn*>(Columns(Focused)) : nullptr;
  // The editor is reloaded when the focused column's field text no longer matches the text last
  // edited.
  if (C && C->Field() && State() == tlsEditing && C->Field()->Text() != FLastEditText) ReloadEditor();
}

void TCustomzvDBGrid::FindRecordNode() {
  if (!FKeyField || !FOptions.Contains(egoCanNavigation) || FReadingRecords || Count() == 0) return;
  Variant Key = FKeyField->Value();
  // Without groups, records are found through the key index.
  if (FGroupColumns.empty()) {
    if (TzvDBGridNode* Node = FindKeyNode(Key)) FocusRecordNode(Node);
    return;
  }
  TzvTreeListNode* G = nullptr;
  for (int Level = 0; Level < GroupColumnCount(); ++Level) {
    // The search descends one group level at a time, using the current record's group field
    // values; it stops when a level has no node.
    G = FindGroupNode(G, Level, GroupColumns(Level)->Field()->Value());
    if (!G) return;
  }
  // The node reached may itself carry the record's key; a focused first child is then kept.
  if (SyncKeysEqual(KeyOf(G), Key)) {
    if (G->Count() > 0 && G->Items(0)->Focused()) {
      FocusRecordNode(G->Items(0));
      return;
    }
    // While reading or synchronising, the search climbs to ancestors with the same key until a
    // visible one is reached.
    if (FReadingRecords || FSynchronising)
      while (!G->IsVisible() && G->Parent() && SyncKeysEqual(KeyOf(G->Parent()), Key)) G = G->Parent();
    FocusRecordNode(G);
    return;
  }
  for (int I = 0; I < G->Count(); ++I)
    if (SyncKeysEqual(KeyOf(G->Items(I)), Key)) {
      FocusRecordNode(G->Items(I));
      return;
    }
}

void TCustomzvDBGrid::FocusRecordNode(TzvTreeListNode* Node) {
  // With egoSeekDetail, focus goes down to the first leaf.
  if (FOptions.Contains(egoSeekDetail))
    while (Node->Count() > 0) Node = Node->Items(0);
  Node->MakeVisible();
  Node->SetFocused(true);
}

void TCustomzvDBGrid::DataLinkDataSetScrolled(int Distance) {
  if (!IsBufferMode()) {
    // In partial mode, a move that goes past the first or last loaded record's index loads more.
    // Example: focused index 40 and distance 5 reach 45; if the last loaded index is 44, the
    // second branch runs.
    if (IsPartialMode() && Distance != 0 && !FReadingRecords && FPartialLoadDepth == 0 && Count() > 0) {
      // Where the dataset went, counted from the record of the focused row.
      auto* Focused = dynamic_cast<TzvDBGridNode*>(FocusedNode());
      SaveSelection();
      // The saved selection is discarded on exit, including when loading fails.
      TScopeExit Discard([this] { DiscardSavedSelection(); });
      if (Focused) {
        int Reached = Focused->RecordIndex() + Distance;
        if (Reached < static_cast<TzvDBGridNode*>(Items(0))->RecordIndex())
          PartialLoadRecords(0, 1, false);
        else if (Reached > static_cast<TzvDBGridNode*>(Items(Count() - 1))->RecordIndex())
          PartialLoadRecords(0, 2, false);
      }
    }
    SyncFocusToRecord();
  } else if (HandleAllocated()) {
    if (HasAutoRowHeights()) {
      UpdateScrollBars();
      Invalidate();
    } else {
      TRect Before, After;
      GetNodeRect(FocusedNode(), Before);
      UpdateScrollBars();
      GetNodeRect(FocusedNode(), After);
      if (Distance != 0) {
        // In buffer mode, moves of up to FFullRowCount rows scroll the painted rows by Distance
        // times the row height, at least 1; for example, -2 rows of 18 gives -36. Larger moves
        // repaint everything.
        int RowHeight = std::max(CalcRowHeight(FocusedNode(), DefaultRowHeight()), 1);
        if (std::abs(Distance) > FFullRowCount) {
          Invalidate();
        } else {
          TRect Rows;
          GetRowsScrollRect(Rows);
          int Dy = Distance * RowHeight;
          LockFeedback();
          TScopeExit Unlock([this] { UnlockFeedback(); });
          ScrollWindowEx(Handle(), 0, Dy, &Rows, &Rows, nullptr, nullptr, SW_INVALIDATE);
          // The old focus moved with the rows.
          if (Before.Top >= 0) OffsetRect(&Before, 0, Dy);
        }
      }
      if (Before.Top >= 0) InvalidateArea(Before);
      if (After.Top >= 0) InvalidateArea(After);
    }
  }
  // Selection sync and the change notice follow every scroll, in every mode.
  if (FOptionsEx.Contains(egoSyncSelection)) SyncSelectionWithFocus();
  DoChangeNodeEx();
}

void TCustomzvDBGrid::DataLinkDataSetChanged() {
  TDataSet* D = FDataLink->DataSet();
  // Inside a selection update (a key press or a click moving the table, by a locate with egoUseLocate) the
  // info stored at its start is what its end compares with.
  if (OnChangeNodeEx && FSelectionUpdateDepth == 0) {
    CheckChangeNodeEx();
    GetChangeNodeInfo(FLastChangeInfo);
  }
  if (CanSmartRefresh() && !FReadingRecords && !FSkipSmartRefresh) {
    TFlagScope Refreshing(FRefreshing, true);
    SmartRefresh();
  }
  // A change caused by a locate skips the next smart refresh.
  FSkipSmartRefresh = FLocating && !FReadingRecords;
  // The pending insert is forgotten once the dataset leaves insert state.
  if (!D || D->State() != dsInsert) {
    FPendingNode = nullptr;
    FPendingKey = Variant();
  }
  // The notice that a locate caused is consumed here.
  if (FLocating) {
    FLocating = false;
    return;
  }
  if (FReadingRecords || !D) return;
  bool OtherBusy = false;
  // Another active grid on the same dataset that is reading or locating makes a load-all grid only
  // resync.
  for (TCustomzvDBGrid* G : GridList())
    if (G != this && G->FDataLink->Active() && G->FDataLink->DataSet() == D && (G->FReadingRecords || G->FLocating))
      OtherBusy = true;
  if (OtherBusy && IsLoadAllMode()) {
    DataLinkDataSetScrolled(0);
    return;
  }
  if (IsBufferMode()) {
    if (!HandleAllocated()) return;
    UpdateScrollBars();
    ReloadEditor();
    if (D->State() == dsInsert && FOptions.Contains(egoResetColumnFocus)) SetFocusedColumn(0);
    Invalidate();
    return;
  }
  // Editing or setting a key does not change the tree.
  if (D->State() == dsEdit || D->State() == dsSetKey) return;
  if (D->State() == dsInsert) {
    // An insert at the end appends the new node; otherwise it is inserted before the focused row.
    InsertRecordNode(D->Eof());
    if (FOptions.Contains(egoResetColumnFocus)) SetFocusedColumn(0);
    return;
  }
  TFlagScope Refreshing(FRefreshing, true);
  if (!CanSmartRefresh()) RefreshAll();
  // After a move by rows, the focus is already on the record's node.
  if (!FMovingByRows) FindRecordNode();
}

void TCustomzvDBGrid::DataLinkRecordChanged(TField* Field) {
  TDataSet* D = FDataLink->DataSet();
  if (!D) return;
  // An insert with no pending node yet is left to InsertRecordNode, and setting a key is ignored,
  // unless in buffer mode.
  if (!IsBufferMode() && ((D->State() == dsInsert && !FPendingNode) || D->State() == dsSetKey)) return;
  TzvTreeListNode* Node = FocusedNode();
  RefreshFocusedNode(Field, Node);
  // FPendingKey keeps the key from before the first change of a run; FPendingNode is the node last
  // refreshed.
  if (!FPendingNode) FPendingKey = KeyOf(Node);
  FPendingNode = dynamic_cast<TzvDBGridNode*>(Node);
}

void TCustomzvDBGrid::RefreshFocusedNode(TField* Field, TzvTreeListNode*& Node) {
  if (!HandleAllocated()) return;
  RefreshNodeFromRecord(Node);
  int Focused = GetFocusedAbsoluteIndex();
  auto* C = Focused >= 0 && Focused < ColumnCount() ? dynamic_cast<TzvDBTreeListColumn*>(Columns(Focused)) : nullptr;
  // The editor reloads when the change is to the whole record or to the focused column's field, an
  // editor exists, the link holds no unposted change, and the text differs.
  if ((!Field || (C && Field == C->Field())) && C && C->Field() && InplaceEditor() && !FDataLink->Modified() &&
      C->Field()->Text() != FLastEditText)
    ReloadEditor();
}

void TCustomzvDBGrid::RefreshNodeFromRecord(TzvTreeListNode*& Node) {
  if (!IsBufferMode() && FOptions.Contains(egoCanNavigation) && Node && FKeyField) {
    // For a group node, the first leaf below it with the current key is used instead; Node becomes
    // null when none has that key.
    if (IsGroupNode(Node)) {
      Variant Key = FKeyField->Value();
      TzvTreeListNode* Found = nullptr;
      auto Match = [&](TzvTreeListNode* N) {
        if (N->Count() == 0 && SyncKeysEqual(KeyOf(N), Key)) Found = N;
        return Found != nullptr;
      };
      VisitTree(Node, Match);
      Node = Found;
    }
    if (auto* N = dynamic_cast<TzvDBGridNode*>(Node)) {
      FillNodeFromRecord(N);
      DoRefreshNodeData(N);
    }
  }
  // With automatic row heights, size caches are cleared and the whole grid is repainted.
  if (HasAutoRowHeights()) {
    ClearSizeCaches();
    Invalidate();
  } else if (Node) {
    InvalidateNode(Node, false);
  }
}

void TCustomzvDBGrid::InsertRecordNode(bool Append) {
  TzvTreeListNode* N = FocusedNode();
  while (N && N->Count() > 0) N = N->Items(0);
  TzvTreeListNode* New;
  if (N && N->Parent())
    New = Append ? N->Parent()->AddChild() : N->Parent()->InsertChild(N);
  else if (N)
    New = Append ? Add() : Insert(N);
  else
    New = Add();
  auto* P = static_cast<TzvDBGridNode*>(New);
  P->MakeVisible();
  P->SetKey(Variant());
  P->SetGroupValue(Variant());
  // The new node takes FRecordCount as its record index and an empty key.
  P->SetRecordIndex(FRecordCount);
  FillNodeFromRecord(P);
  FPendingNode = P;
  FPendingKey = P->Key();
  bool WasActive = IsNewItemRowActive();
  P->SetFocused(true);
  // The new record lands in the group of the row it was started from.
  TzvTreeListNode* Ancestor = P->Parent();
  // Starting with the deepest group level, each ancestor's group value is written into its group
  // field, so the record falls into the groups it was started in.
  for (int Level = GroupColumnCount() - 1; Level >= 0 && Ancestor; --Level, Ancestor = Ancestor->Parent()) {
    auto* G = static_cast<TzvDBGridNode*>(Ancestor);
    TField* Field = GroupColumns(Level)->Field();
    if (!Field) continue;
    if (Field->CanModify()) Field->SetValue(G->GroupValue());
    // A lookup field also has its key field set from the lookup key the group node holds.
    if (Field->FieldKind() == fkLookup) {
      TDataSet* D = FDataLink->DataSet();
      TField* KeyField = D->FindField(Field->KeyFields());
      TNodeVariantData Data;
      G->GetNodeData(GroupColumns(Level)->GetIndex(), Data);
      if (KeyField && KeyField->CanModify() && (Data.Flags & NodeDataLookupKey)) KeyField->SetValue(Data.LookupKey);
    }
  }
  // Focusing the new node must not change whether the new-item row is active.
  SetNewItemRowActive(WasActive);
}

bool TCustomzvDBGrid::CanSmartRefresh() {
  TDataSet* D = FDataLink->DataSet();
  // Smart refresh is skipped at either end of the dataset, in partial mode, and while the layout
  // changes.
  if (!FOptions.Contains(egoSmartRefresh) || FLayoutChanging || !D || D->Bof() || D->Eof() || IsPartialMode())
    return false;
  // A lone leaf under group columns also disables it.
  return !(Count() == 1 && !IsGroupNode(Items(0)) && !FGroupColumns.empty());
}

void TCustomzvDBGrid::SmartRefresh() {
  if (IsBufferMode() || !FKeyField || !FOptions.Contains(egoCanNavigation)) return;
  Variant Key = FKeyField->Value();
  bool Changed = false;
  // The first node in tree order with Key, or, given Except, another one.
  auto FindOther = [this](const Variant& K, TzvTreeListNode* Except) -> TzvTreeListNode* {
    if (!SyncIndexable(K)) return nullptr;
    if (FGroupColumns.empty()) {
      TzvTreeListNode* First = FindKeyNode(K);
      // When the index's answer is not Except, it stands; otherwise the tree is walked to find
      // another node.
      if (First != Except || !First) return First;
    }
    TzvTreeListNode* Found = nullptr;
    VisitNodes(RootNodes(), [&](TzvTreeListNode* N) {
      if (N != Except && SyncKeysEqual(KeyOf(N), K)) Found = N;
      return Found != nullptr;
    });
    return Found;
  };
  TzvDBGridNode* Refreshed = nullptr;
  // The node already holding the current key is refreshed from the record.
  if (TzvTreeListNode* Found = FindOther(Key, nullptr)) {
    RefreshFocusedNode(nullptr, Found);
    Refreshed = dynamic_cast<TzvDBGridNode*>(Found);
    Changed = true;
  }
  if (FPendingNode) {
    TzvTreeListNode* N = FocusedNode();
    while (N && N->Count() > 0) N = N->Items(0);
    // The focused leaf is the pending node when its key matches.
    if (N && SyncKeysEqual(FPendingNode->Key(), KeyOf(N))) {
      Variant NKey = KeyOf(N);
      // When it holds another key than the current one, or shares its key with another node: it is
      // refreshed if the record kept its key or no other node has it; otherwise it is freed,
      // because another node already shows the record.
      if (!SyncKeysEqual(NKey, Key) || FindOther(NKey, N)) {
        if (SyncKeysEqual(FPendingKey, Key) || !FindOther(Key, N)) {
          RefreshFocusedNode(nullptr, N);
          Refreshed = dynamic_cast<TzvDBGridNode*>(N);
        } else {
          if (Refreshed == N) Refreshed = nullptr;
          FreeRecordNode(N);
        }
      }
      Changed = true;
    }
    FPendingNode = nullptr;
    FPendingKey = Variant();
  }
  // Regrouping happens only when some node changed.
  if (Changed) Regroup(Refreshed);
}

// ---- change notification ----

void TCustomzvDBGrid::GetChangeNodeInfo(TzvChangeNodeInfo& Info) {
  TDataSet* D = FDataLink->DataSet();
  // Without a focused node or an active dataset, the info is level -1, an empty id, and not
  // selected.
  if (FocusedNode() && D && D->Active()) {
    Info.Level = FocusedNode()->Level();
    Info.Selected = FocusedNode()->Selected();
    Info.Id = FKeyField ? FKeyField->Value() : Variant();
  } else {
    Info.Level = -1;
    Info.Id = Variant();
    Info.Selected = false;
  }
}

void TCustomzvDBGrid::CheckChangeNodeEx() {
  TzvChangeNodeInfo Info;
  GetChangeNodeInfo(Info);
  const TzvChangeNodeInfo& Last = FLastChangeInfo;
  // The ids must match in variant type as well as in value.
  if (Info.Level == Last.Level && Info.Selected == Last.Selected && Info.Id.VarType() == Last.Id.VarType() &&
      SyncKeysEqual(Info.Id, Last.Id))
    return;
  DoChangeNodeEx();
}

void TCustomzvDBGrid::BeginSelectionUpdate() {
  // A snapshot is taken only at the outermost begin.
  if (OnChangeNodeEx && FSelectionUpdateDepth == 0) GetChangeNodeInfo(FLastChangeInfo);
  ++FSelectionUpdateDepth;
  TCustomzvDBTreeListControl::BeginSelectionUpdate();
}

void TCustomzvDBGrid::EndSelectionUpdate() {
  TCustomzvDBTreeListControl::EndSelectionUpdate();
  if (FSelectionUpdateDepth > 0) --FSelectionUpdateDepth;
  // The comparison is made only at the outermost end.
  if (OnChangeNodeEx && FSelectionUpdateDepth == 0) CheckChangeNodeEx();
}

void TCustomzvDBGrid::DoSelectedCountChange() {
  TCustomzvDBTreeListControl::DoSelectedCountChange();
  // Outside selection updates, a change in the selected count is compared and then becomes the new
  // snapshot.
  if (!OnChangeNodeEx || Destroying() || FSelectionUpdateDepth > 0) return;
  CheckChangeNodeEx();
  GetChangeNodeInfo(FLastChangeInfo);
}
