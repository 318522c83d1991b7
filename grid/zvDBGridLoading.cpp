// How the grid fills itself from its dataset: from the record buffer (nothing copied), a window of records
// around the current one, or every record; the reloads the rest of the grid calls; and the scrolling and
// row counting of record-buffer mode.

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <vector>

#include "grid/zvDBGrid.h"
#include "platform/base/Guards.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

namespace {
// True for the states in which the dataset holds an unposted edit; a load must post or cancel it
// before moving the cursor.
bool LoadEditState(TDataSetState State) { return State == dsEdit || State == dsInsert || State == dsSetKey; }
// Keys match only when VarCompareValue reports vrEqual; used to pair reused nodes with records and
// to find the saved top row.
bool LoadKeysEqual(const Variant& A, const Variant& B) { return VarCompareValue(A, B) == vrEqual; }
}  // namespace

// True when rows can differ in height: row auto-height is on, or a preview with auto-calculated
// lines. Buffer-mode row counting then has to measure the real rows instead of dividing by one
// height.
bool TCustomzvDBGrid::HasAutoRowHeights() {
  return FOptionsEx.Contains(egoRowAutoHeight) ||
         (FOptions.Contains(egoPreview) && FOptionsEx.Contains(egoAutoCalcPreviewLines));
}

// Posts any edit pending in the active dataset before records are read; does nothing when the link
// is inactive or the dataset is browsing.
void TCustomzvDBGrid::PostBeforeLoad() {
  TDataSet* D = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
  if (!D || !LoadEditState(D->State())) return;
  // The post's own notifications must not start a second load.
  TFlagScope Reading(FReadingRecords, true);
  D->CheckBrowseMode();
}

// A root node's index among the roots, which in buffer mode is its record-buffer row; -1 for null,
// for a child node, or for a node not found among the roots.
int TCustomzvDBGrid::BufferRow(TzvTreeListNode* Node) const {
  if (!Node || Node->Parent()) return -1;
  const TzvTreeListNodeList& Roots = RootNodes();
  auto It = std::find(Roots.begin(), Roots.end(), Node);
  return It == Roots.end() ? -1 : int(It - Roots.begin());
}

// ---- reloads ----

void TCustomzvDBGrid::RefreshAll() {
  if (Destroying()) return;
  // While the link is held the change is only recorded as missed, and nothing is reloaded now.
  if (FDataLink->Held()) {
    FDataLink->MissChange();
    return;
  }
  PostBeforeLoad();
  FTopRowKey = Variant();
  FTopRowLevel = 0;
  FGroupsChanged = false;
  FLayoutChanging = false;
  // Buffer mode without load-all keeps no record nodes of its own: the roots are cleared and
  // nothing is read here.
  if (IsBufferMode() && !FOptions.Contains(egoLoadAllRecords)) {
    ClearNodes();
    CompactSelection(true);
    return;
  }
  TUpdateScope<TCustomzvTreeList> Update(this);
  SaveSelection();
  // Whether the load succeeds or throws, the saved selection is dropped; the load itself restores
  // it row by row as nodes are made.
  TScopeExit Discard([this] { DiscardSavedSelection(); });
  // The top row's key and level let LoadAllRecords scroll the same row back to the top after the
  // reload.
  if (auto* Top = dynamic_cast<TzvDBGridNode*>(TopVisibleNode())) {
    FTopRowKey = Top->Key();
    FTopRowLevel = Top->Level();
  }
  // Outside grid mode, an ungrouped tree, or one whose only root is a record node, is cleared
  // entirely; a grouped tree is kept so its record nodes can be reused.
  if (!IsGridMode() && (FGroupColumns.empty() || (Count() == 1 && !IsGroupNode(Items(0))))) {
    ClearNodes();
    ClearSelection();
  }
  TList* Reuse = nullptr;
  TScopeExit FreeList([&] {
    if (Reuse) Reuse->Free();
  });
  // Depth-first walk of the group tree with an explicit stack. Children are pushed in reverse, so
  // they pop in display order. Record nodes are collected for reuse, and each group's summary is
  // reset along the way.
  if (Count() > 0 && IsGroupNode(Items(0))) {
    Reuse = New<TList>();
    std::vector<TzvTreeListNode*> Pending(RootNodes().rbegin(), RootNodes().rend());
    while (!Pending.empty()) {
      auto* N = static_cast<TzvDBGridNode*>(Pending.back());
      Pending.pop_back();
      if (!IsGroupNode(N)) {
        Reuse->Add(N);
        continue;
      }
      N->SetGroupSummary(N->GroupSummary(), false);
      for (int I = N->Count() - 1; I >= 0; --I) Pending.push_back(N->Items(I));
    }
    // Sorted by key so TakeReused can search by key; the stable sort keeps display order among
    // nodes with equal keys.
    std::stable_sort(Reuse->List(), Reuse->List() + Reuse->Count(), [](void* A, void* B) {
      return VarCompareValue(static_cast<TzvDBGridNode*>(A)->Key(), static_cast<TzvDBGridNode*>(B)->Key()) ==
             vrLessThan;
    });
  }
  LoadAllRecords(Reuse);
}

// ---- load-all ----

void TCustomzvDBGrid::LoadAllRecords(TList* ReuseList) {
  // No load while the component is still being streamed in.
  if (ComponentState().Contains(csLoading)) return;
  // A grid that now holds fewer rows, or none, gives back the memory its larger load took.
  TScopeExit Trim([this] { FNodePool->ReleaseUnused(); });
  TzvDBGridNodePool::TFillAhead Ahead(*FNodePool);
  // Partial mode loads a window around the current record instead (mode 0), so none of the full
  // read below runs.
  if (IsPartialMode()) {
    PartialLoadRecords(0, 0, false);
    return;
  }
  PostBeforeLoad();
  TFlagScope Reading(FReadingRecords, true);
  TScopeExit GroupsDone([this] { FGroupsChanged = false; });
  BindKeyField();
  // Navigation needs the key field; without it nothing is loaded.
  if (FOptions.Contains(egoCanNavigation) && !FKeyField) return;
  TDataSet* D = FDataLink->DataSet();
  bool Open = FDataLink->Active() && D && D->Active();
  if (Open) {
    // Ungrouped without a reload of their own: this load is the reload.
    ++FGroupUpdateCount;
    TScopeExit Restore([this] { --FGroupUpdateCount; });
    // The index runs downwards so that removing a column does not shift the entries not yet
    // visited.
    for (int I = GroupColumnCount() - 1; I >= 0; --I)
      if (!FGroupColumns[size_t(I)]->Field()) RemoveGroupColumnAt(I);
  }
  // Buffer mode shows records straight from the buffer, and a closed dataset has nothing to read.
  // A grouped blob field also ends the load here.
  if (IsBufferMode() || !Open) return;
  for (TzvDBTreeListColumn* C : FGroupColumns)
    if (C->Field()->IsBlob()) return;

  FAnchorBookmark.clear();
  // A smart reload regroups the existing nodes without reading. The dataset is then never moved,
  // and footer fields are not bound again.
  bool Smart = CanSmartReload();
  BindPreviewField();
  BindColumnFields();
  if (!Smart) BindFooterFields();
  // An empty saved key becomes Null, so the top-row match at 251 compares against Null.
  if (FTopRowKey.IsEmpty()) {
    FTopRowKey = Null();
    FTopRowLevel = 0;
  }
  std::string Mark;
  bool Disabled = false;
  // A full read saves the bookmark and disables controls so that linked controls do not follow the
  // scan. Any edit still open is cancelled.
  if (!Smart) {
    Mark = D->Bookmark();
    D->DisableControls();
    Disabled = true;
    if (LoadEditState(D->State())) D->Cancel();
  }
  TScopeExit Enable([&] {
    if (Disabled) D->EnableControls();
  });
  bool Hourglass = IsShowHourGlass() && Screen;
  TCursor OldCursor = Hourglass ? Screen->Cursor() : crDefault;
  if (Hourglass) Screen->SetCursor(crHourGlass);
  TScopeExit RestoreCursor([&] {
    if (Hourglass) Screen->SetCursor(OldCursor);
  });
  // The edge flags let RestorePosition step off the bookmark again. Example: at Bof, the bookmark
  // puts the cursor on the first record, and Prior sets Bof once more.
  bool WasBof = D->Bof(), WasEof = D->Eof();
  // Starts as already restored for a smart reload, which never moves the cursor. The lambda acts
  // at most once: at 273, or on an exception through RestoreOnFailure.
  bool Restored = Smart;
  auto RestorePosition = [&] {
    if (Restored) return;
    Restored = true;
    if (!Mark.empty() && D->BookmarkValid(Mark)) D->SetBookmark(Mark);
    if (WasBof && !WasEof)
      D->Prior();
    else if (WasEof && !WasBof)
      D->Next();
  };
  TScopeExit RestoreOnFailure([&] { RestorePosition(); });

  // The reused nodes by key; a taken one is cleared.
  std::vector<TzvDBGridNode*> Reuse;
  if (ReuseList)
    for (int I = 0; I < ReuseList->Count(); ++I) Reuse.push_back(static_cast<TzvDBGridNode*>(ReuseList->Items(I)));
  // Finds the first entry whose key is not less than Key, then walks that run of equal keys. It
  // returns the entry under the same parent and nulls its slot so it is taken only once. Example:
  // keys 1,2,2,3 and key 2 under group G yield whichever 2 has G as parent.
  auto TakeReused = [&](const Variant& Key, TzvTreeListNode* Parent) -> TzvDBGridNode* {
    auto It = std::partition_point(Reuse.begin(), Reuse.end(), [&](TzvDBGridNode* N) {
      return !N || VarCompareValue(N->Key(), Key) == vrLessThan;
    });
    for (; It != Reuse.end(); ++It) {
      if (!*It) continue;
      if (!LoadKeysEqual((*It)->Key(), Key)) break;
      if ((*It)->Parent() == Parent) return std::exchange(*It, nullptr);
    }
    return nullptr;
  };

  std::vector<TzvDBTreeListColumn*> GroupFieldColumns;
  GetGroupFieldColumns(GroupFieldColumns);
  if (!Smart) D->First();
  int Counter = 0;
  DoClearNodeData();
  DoInternalNotify();
  TzvTreeListNode* TopRow = nullptr;
  if (!Smart) {
    bool Grouped = !FGroupColumns.empty();
    // Most grids sum nothing in the footer: a million records need not ask every column each.
    bool Footers = std::any_of(ColumnList().begin(), ColumnList().end(), [](TzvTreeListColumn* C) {
      TzvDBTreeListColumn* B = DBColumnOf(C);
      return B && B->SummaryFooterType() != cstNone;
    });
    // The records still to come, for the slabs made ahead of the fill; a filter would have to be run
    // over every record first to count them.
    const int Expected = D->Filtered() ? -1 : D->RecordCount();
    const size_t LiveBefore = FNodePool->LiveBytes();
    for (; !D->Eof(); D->Next(), ++Counter) {
      // In a grouped load, the record is filed under the group node returned for it; an ungrouped
      // record becomes a root.
      TzvTreeListNode* Parent = Grouped ? FileCurrentRecord(Counter) : nullptr;
      TzvDBGridNode* Node = nullptr;
      // Only grouped loads reuse nodes, matched on the key field's value for the current record.
      if (Parent && !Reuse.empty()) Node = TakeReused(FKeyField ? FKeyField->Value() : Variant(), Parent);
      if (!Node) Node = static_cast<TzvDBGridNode*>(Parent ? Parent->AddChild() : Add());
      if (!Grouped) Node->SetGroupValue(Null());
      // Ungrouped loads restore the selection by bookmark here; loads that do not use bookmarks
      // restore it by key at 244.
      if (!Grouped && FSavedSelectionBookmarks->Count() > 0 && UsesBookmarks())
        RestoreByBookmark(Node, D->Bookmark(), false);
      FillNodeFromRecord(Node);
      Node->SetRecordIndex(Counter);
      DoRefreshNodeData(Node);
      if (!FSavedSelectionKeys.empty() && !UsesBookmarks()) RestoreByKey(Node);
      if (Parent) AccumulateGroups(Parent, nullptr, GroupFieldColumns);
      if (Footers) AccumulateFooter(nullptr, {});
      // Every 1024 records (Counter 1023, 2047, …), while more are expected, the pool is told what
      // the rest should need. Example: 2,048,000 bytes for 1024 records is 2000 each; with 10,000
      // records, 8,976 remain, so 17,952,000.
      if ((Counter & 1023) == 1023 && Expected > Counter + 1) {
        // The min keeps the subtraction from wrapping if live bytes fell below the starting
        // figure.
        const size_t Made = FNodePool->LiveBytes() - std::min(FNodePool->LiveBytes(), LiveBefore);
        FNodePool->ExpectMore(Made / size_t(Counter + 1) * size_t(Expected - Counter - 1));
      }
      // The first node with the saved top key is the new top; it climbs to the saved level, so a
      // group header that was on top comes back rather than its first record.
      if (!TopRow && LoadKeysEqual(Node->Key(), FTopRowKey)) {
        TopRow = Node;
        while (TopRow->Parent() && TopRow->Level() > FTopRowLevel) TopRow = TopRow->Parent();
      }
    }
  } else {
    // Regroup without reading: the record nodes filed again from their own values.
    Counter = RegroupRecordNodes();
    ResetFocusAndTop();
    AccumulateGroupsFromNodes(GroupFieldColumns);
  }
  FRecordCount = Counter;
  // Reused nodes that no record claimed are freed.
  for (TzvDBGridNode* Left : Reuse)
    if (Left) FreeRecordNode(Left);
  SortingChanged();
  FinishSummaries(Smart);
  SortGroupsBySummary();
  AssignFirstRecordToGroups();
  // The focus follows the current record by key once the layout runs: the index is made here, in one
  // pass over the rows just read, rather than inside the layout.
  if (FGroupColumns.empty() && FKeyField && FOptions.Contains(egoCanNavigation)) BuildKeyIndex();

  // The cursor goes back before the collapsed-group step, which reads the current record's group
  // value.
  RestorePosition();
  if (FOptionsEx.Contains(egoCollapsedReload) && !FGroupColumns.empty() && Count() > 0 &&
      FOptions.Contains(egoCanNavigation)) {
    // If the current record's top-level group is collapsed, the dataset moves to the record that
    // group node carries. It does this either by stepping from the first record or by Locate on
    // the key.
    auto* G = static_cast<TzvDBGridNode*>(FindGroupNode(nullptr, 0, FGroupColumns[0]->Field()->Value()));
    if (G && !G->Expanded()) {
      if (!FOptions.Contains(egoUseLocate) && !FOptions.Contains(egoSmartRefresh)) {
        D->First();
        D->MoveBy(G->RecordIndex());
      } else {
        D->Locate(FKeyFieldName, G->Key(), {});
      }
    }
  }
  // The remembered top row is scrolled back to the top.
  if (TopRow) SetTopVisibleIndex(GetVisibleIndex(TopRow));
}

// ---- partial load ----

void TCustomzvDBGrid::PartialLoadRecords(int Mode, int TopMode, bool UseSelectionRange) {
  // Mode 0 loads a window around the current record, 1 appends after the last loaded record, 2
  // prepends before the first, and 3 loads every record; any other mode is ignored.
  if (Mode < 0 || Mode > 3) return;
  TDataSet* D = FDataLink->DataSet();
  if (!FDataLink->Active() || !D || !D->Active()) return;
  PostBeforeLoad();
  {
    TFlagScope Reading(FReadingRecords, true);
    // A nonzero depth stops SetTopVisibleNode from starting another partial load while this one
    // moves the top row.
    ++FPartialLoadDepth;
    TScopeExit Depth([this] { --FPartialLoadDepth; });
    BindKeyField();
    TRect Rows;
    GetRowsRect(Rows);
    int RowHeight = std::max(FocusedNode() ? CalcRowHeight(FocusedNode()) : DefaultRowHeight(), 1);
    int Page = std::max(Rows.Height(), 0) / RowHeight + 1;
    // Example: 400-pixel rows and 20-pixel rows give a page of 21 and a window of 105, unless
    // FPartialLoadBufferCount is larger.
    int Window = std::max(5 * Page, FPartialLoadBufferCount);

    TUpdateScope<TCustomzvTreeList> Update(this);
    D->DisableControls();
    TScopeExit Enable([D] { D->EnableControls(); });
    std::string Mark = D->Bookmark();
    bool WasBof = D->Bof(), WasEof = D->Eof();
    int SavedRow = D->ActiveRecord();
    FDataLink->SetBufferCount(1);
    if (LoadEditState(D->State())) D->Cancel();
    // Example: saved row 3 and now row 0; MoveBy(-3) moves three records and forward three puts
    // the record back on row 3. If only one record lies before it, it ends on row 1.
    TScopeExit Restore([&] {
      if (!Mark.empty() && D->BookmarkValid(Mark)) D->SetBookmark(Mark);
      // Back to the buffer row the current record had: a move back past the window's top makes the
      // target the top row; a move forward past its end shifts the window the other way.
      int Row = D->ActiveRecord();
      if (SavedRow >= Row) {
        int Back = -D->MoveBy(-SavedRow);
        D->MoveBy(Back);
      } else {
        int Forth = D->MoveBy(D->BufferCount() - 1 - SavedRow);
        D->MoveBy(-Forth);
      }
      if (WasBof && !WasEof)
        D->Prior();
      else if (WasEof && !WasBof)
        D->Next();
    });

    // The range from the anchor to the current record, in bookmark order.
    std::string RangeFrom, RangeTo;
    if (UseSelectionRange) {
      // Without an anchor the range is just the current record; the ends are swapped so RangeFrom
      // comes first.
      RangeFrom = FAnchorBookmark.empty() ? Mark : FAnchorBookmark;
      RangeTo = Mark;
      if (D->CompareBookmarks(RangeFrom, RangeTo) > 0) std::swap(RangeFrom, RangeTo);
    }
    bool Backwards = false;
    auto Load = [&](TzvDBGridNode* Node, int Index) {
      Node->SetGroupValue(Variant());
      FillNodeFromRecord(Node);
      Node->SetRecordIndex(Index);
      std::string Here = D->Bookmark();
      // A record still in the selection gets its new node; one only saved joins again.
      int Entry;
      // FindBookmark gives the entry's position or, when absent, the place it would go, which
      // InsertObject at 355 uses.
      if (FSelection->Count() > 0 && FindBookmark(Here, Entry))
        FSelection->SetObjects(Entry, Node);
      else if (FSavedSelectionBookmarks->Count() > 0)
        RestoreByBookmark(Node, Here, Backwards);
      // Mode 3 selects every record loaded; otherwise only records between RangeFrom and RangeTo,
      // ends included.
      if (UseSelectionRange && (Mode == 3 || (D->CompareBookmarks(RangeFrom, Here) <= 0 &&
                                              D->CompareBookmarks(Here, RangeTo) <= 0))) {
        int At;
        if (CanNodeSelected(Node) && !FindBookmark(Here, At)) FSelection->InsertObject(At, Here, Node);
      }
      if (!FAnchorBookmark.empty() && Here == FAnchorBookmark) TCustomzvDBTreeListControl::SetSelectionAnchor(Node);
      DoRefreshNodeData(Node);
    };
    auto* Focused = dynamic_cast<TzvDBGridNode*>(FocusedNode());
    if (Mode == 1) {
      if (Count() > 0) {
        // Steps from the focused record to the one after the last loaded. Example: last index 104
        // and focused 50 give MoveBy(55). With no focus it steps once.
        int Next = static_cast<TzvDBGridNode*>(Items(Count() - 1))->RecordIndex() + 1;
        D->MoveBy(Next - (Focused ? Focused->RecordIndex() : Next - 1));
        for (int Added = 0; !D->Eof() && Added < Window; ++Added, D->Next())
          Load(static_cast<TzvDBGridNode*>(Add()), Next + Added);
        FLastRecordReached = D->Eof();
      }
    } else if (Mode == 2) {
      if (Count() > 0) {
        // Mirror of mode 1: Insert before the first root prepends, so indices count down.
        // Backwards tells RestoreByBookmark the direction.
        int Before = static_cast<TzvDBGridNode*>(Items(0))->RecordIndex() - 1;
        D->MoveBy(Before - (Focused ? Focused->RecordIndex() : Before + 1));
        Backwards = true;
        for (int Added = 0; !D->Bof() && Added < Window; ++Added, D->Prior())
          Load(static_cast<TzvDBGridNode*>(Insert(Items(0))), Before - Added);
        FFirstRecordReached = D->Bof();
      }
      Backwards = false;
    } else {
      // The focused row's distance from the top, kept so TopMode 0 leaves the current row where it
      // was on screen.
      int Distance = FocusedNode() ? FocusedVisibleIndex() - TopVisibleIndex() : 0;
      ClearNodes();
      if (D->IsEmpty()) {
        FFirstRecordReached = FLastRecordReached = true;
      } else if (Mode == 3) {
        FSavedSelectionBookmarks->Clear();
        D->First();
        for (int Index = 0; !D->Eof(); ++Index, D->Next()) Load(static_cast<TzvDBGridNode*>(Add()), Index);
        FFirstRecordReached = FLastRecordReached = true;
      } else {
        // The window reaches as far as the saved selection (and a range being selected) does, so that every
        // selected record gets its row back.
        std::string Lower, Upper;
        // Lower and Upper track the earliest and latest bookmark seen, by the dataset's order.
        auto Widen = [&](const std::string& B) {
          if (B.empty()) return;
          if (Lower.empty() || D->CompareBookmarks(B, Lower) < 0) Lower = B;
          if (Upper.empty() || D->CompareBookmarks(B, Upper) > 0) Upper = B;
        };
        if (FSavedSelectionBookmarks->Count() > 0) {
          Widen(FSavedSelectionBookmarks->Strings(0));
          Widen(FSavedSelectionBookmarks->Strings(FSavedSelectionBookmarks->Count() - 1));
          Widen(Mark);
        }
        if (UseSelectionRange) {
          Widen(RangeFrom);
          Widen(RangeTo);
        }
        // The current record takes index Half-1. Example: window 105 gives Half 52, so it is 51
        // and 51 records may come before it.
        int Half = Window / 2;
        auto* Current = static_cast<TzvDBGridNode*>(Add());
        Load(Current, Half - 1);
        int Loaded = 1;
        bool PastLower = false;  // the dataset stands on the record before the earliest one loaded
        Backwards = true;
        // Goes back until Half records, the current one included, are loaded. When Lower is set,
        // it keeps going until it passes Lower or reaches Bof.
        while (Loaded < Half || !Lower.empty()) {
          D->Prior();
          if (D->Bof()) break;
          if (Loaded >= Half && D->CompareBookmarks(D->Bookmark(), Lower) < 0) {
            PastLower = true;
            break;
          }
          Load(static_cast<TzvDBGridNode*>(Insert(Items(0))), Half - 1 - Loaded);
          ++Loaded;
        }
        Backwards = false;
        FFirstRecordReached = D->Bof();
        // The cursor is on the earliest loaded record, or one before it when PastLower is set.
        // This move lands on the record after the current one, where index Half starts.
        D->MoveBy(Loaded + (PastLower ? 1 : 0));
        // A window widened backwards still gets its usual share of records after the current one.
        int Target = std::max(Window, Loaded + Window - Half);
        for (int Index = Half; !D->Eof(); ++Index, ++Loaded, D->Next()) {
          int ToUpper = Upper.empty() ? 1 : D->CompareBookmarks(D->Bookmark(), Upper);
          if (Loaded >= Target && ToUpper > 0) break;
          Load(static_cast<TzvDBGridNode*>(Add()), Index);
          // On reaching Upper, the target grows to Half records beyond it, so records after the
          // selection's end also load.
          if (ToUpper == 0) Target = std::max(Target, Loaded + 1) + Half;
        }
        FLastRecordReached = D->Eof();
        CompactSelection(false);
        {
          // The current record's row is focused where the load puts it; the dataset is already there.
          TFlagScope Sync(FSynchronising, true);
          SetFocusedNode(Current, FocusedColumn(), false);
        }
        int Row = GetVisibleIndex(Current);
        // TopMode 1 puts the current row at the top, 2 at the bottom of a full page, and 0 keeps
        // its distance. Example: row 51 with 20 full rows in mode 2 gives top 32.
        int Top = TopMode == 1 ? Row : TopMode == 2 ? Row - (FFullRowCount - 1) : Row - Distance;
        SetTopVisibleIndex(std::max(Top, 0));
      }
    }
  }
  // Focus is synced only after the update scope has closed and the cursor has been restored.
  if (Mode == 3) SyncFocusToRecord();
}

// ---- record-buffer mode ----

void TCustomzvDBGrid::FitBufferRoots() {
  // One root per buffered record, and at least one even when the dataset is empty; surplus roots
  // are freed from the end.
  int Want = std::max(FDataLink->RecordCount(), 1);
  bool Changed = false;
  while (Count() < Want) {
    Add();
    Changed = true;
  }
  while (Count() > Want) {
    Items(Count() - 1)->Free();
    Changed = true;
  }
  if (Changed) Invalidate();
}

int TCustomzvDBGrid::CalcVisibleRowCount() {
  int Result = TCustomzvDBTreeListControl::CalcVisibleRowCount();
  FFullRowCount = PageRowCount();
  if (!IsBufferMode() || !FDataLink->Active()) return Result;
  TRect Rows;
  GetRowsRect(Rows);
  int H = std::max(Rows.Height(), 0);
  int Full;
  // Fixed heights: full rows are the height divided by row height. Example: 410/20 gives 20.
  if (!HasAutoRowHeights()) {
    int R = std::max(CalcRowHeight(FocusedNode(), DefaultRowHeight()), 1);
    Full = H / R;
  } else {
    auto Used = [this] {
      int Sum = 0;
      for (TzvTreeListNode* N = TopVisibleNode(); N; N = N->GetNextSibling()) Sum += CalcRowHeight(N);
      return Sum;
    };
    int Sum = Used();
    // Auto heights: buffer and roots grow one at a time until the rows from the top fill the area
    // or no more records come. A last row that overflows is dropped, but one row always stays.
    while (Sum < H) {
      FDataLink->SetBufferCount(Count() + 1);
      if (FDataLink->RecordCount() < Count() + 1) break;
      Add();
      Sum = Used();
    }
    if (Sum > H && Count() > 1) {
      Items(Count() - 1)->Free();
      FDataLink->SetBufferCount(Count());
    }
    Full = Count();
  }
  FFullRowCount = std::max(Full, 1);
  return Result;
}

int TCustomzvDBGrid::GetVisibleRowCount() {
  return IsBufferMode() ? FFullRowCount : TCustomzvDBTreeListControl::GetVisibleRowCount();
}

void TCustomzvDBGrid::UpdateScrollBars() {
  // Guards against reentry while the buffer and roots are resized below.
  if (FUpdatingScrollBars) return;
  TFlagScope Busy(FUpdatingScrollBars, true);
  TCustomzvDBTreeListControl::UpdateScrollBars();
  if (!IsBufferMode()) {
    // Outside buffer mode the link holds a single record.
    if (FDataLink->Active()) FDataLink->SetBufferCount(1);
    return;
  }
  if (FDataLink->Active() && HandleAllocated()) {
    if (FDataLink->RecordCount() != 0) {
      if (FDataLink->BufferCount() != FFullRowCount) FDataLink->SetBufferCount(FFullRowCount);
      // The editor is hidden when the focused root no longer sits on the active record's buffer
      // row.
      if (FocusedNode() && BufferRow(FocusedNode()) != FDataLink->ActiveRecord()) HideEditorAndFocus();
    }
    FitBufferRoots();
  }
  SyncFocusToRecord();
}

void TCustomzvDBGrid::GetVertScrollInfo(int& Min, int& Max, int& Pos, int& Page, UINT& Mask) {
  if (!IsBufferMode()) {
    TCustomzvDBTreeListControl::GetVertScrollInfo(Min, Max, Pos, Page, Mask);
    return;
  }
  Min = 0, Page = 0, Max = 4, Pos = 0;
  TDataSet* D = FDataLink->DataSet();
  if (!FDataLink->Active() || !D || !D->Active() || !HandleAllocated()) return;
  // Sequenced: Max is RecordCount+Page-1, so the thumb reaches the last record. Example: 100
  // records and page 20 give 119. RecNo is read only in states ordered before dsInsert, and a
  // failure leaves Pos at 0.
  if (D->IsSequenced()) {
    Min = 1;
    Page = FFullRowCount;
    Max = D->RecordCount() + Page - 1;
    if (D->State() < dsInsert) {
      try {
        int R = D->RecNo();
        if (R != -1) Pos = R;
      } catch (const std::exception&) {
        // The position stays where it is.
      }
    }
  } else {
    // Unsequenced datasets get five positions: 0 at Bof, 4 at Eof, 2 between.
    Pos = D->Bof() ? 0 : D->Eof() ? 4 : 2;
  }
}

void TCustomzvDBGrid::GetRowsScrollRect(TRect& Rect) {
  TCustomzvDBTreeListControl::GetRowsScrollRect(Rect);
  // With fixed heights the scroll area ends at the last row's bottom, provided that row's top is
  // on screen.
  if (!IsBufferMode() || HasAutoRowHeights() || Count() == 0) return;
  TRect Last;
  GetNodeRect(Items(Count() - 1), Last);
  if (Last.Top >= 0) Rect.Bottom = std::min(Rect.Bottom, Last.Bottom);
}

void TCustomzvDBGrid::BeginReadNode(TzvTreeListNode* Node) {
  // Only the outermost call moves the active record to the node's buffer row, saving the previous
  // row; nested calls just count.
  if (FReadNodeDepth++ != 0) return;
  FSavedActiveRecord = -1;
  if (!IsBufferMode() || !FDataLink->Active()) return;
  int Row = BufferRow(Node);
  if (Row < 0 || Row >= FDataLink->RecordCount()) return;
  FSavedActiveRecord = FDataLink->ActiveRecord();
  FDataLink->SetActiveRecord(Row);
}

void TCustomzvDBGrid::EndReadNode(TzvTreeListNode* Node) {
  (void)Node;
  // Only the outermost end restores the saved row, and only if one was saved.
  if (FReadNodeDepth == 0 || --FReadNodeDepth != 0 || FSavedActiveRecord < 0) return;
  if (FDataLink->Active()) FDataLink->SetActiveRecord(FSavedActiveRecord);
  FSavedActiveRecord = -1;
}

bool TCustomzvDBGrid::IsLastNode(TzvTreeListNode* Node) {
  // Buffer mode asks the dataset; partial mode also needs the last record to have been loaded.
  if (IsBufferMode() && FDataLink->Active()) return FDataLink->DataSet()->Eof();
  bool Inherited = TCustomzvDBTreeListControl::IsLastNode(Node);
  return IsPartialMode() ? Inherited && FLastRecordReached : Inherited;
}

bool TCustomzvDBGrid::IsFirstNode(TzvTreeListNode* Node) {
  if (IsBufferMode() && FDataLink->Active()) return FDataLink->DataSet()->Bof();
  bool Inherited = TCustomzvDBTreeListControl::IsFirstNode(Node);
  return IsPartialMode() ? Inherited && FFirstRecordReached : Inherited;
}

void TCustomzvDBGrid::SetTopVisibleNode(TzvTreeListNode* Node) {
  TCustomzvDBTreeListControl::SetTopVisibleNode(Node);
  // Partial mode: a top within a page of the first root loads earlier records, and one within two
  // pages of the end loads later ones. Example: page 21 and 105 visible rows give 21 or less, or
  // 63 or more.
  if (!Node || FPartialLoadDepth > 0 || !IsPartialMode() || !HandleAllocated()) return;
  TRect Rows;
  GetRowsRect(Rows);
  int Page = std::max(Rows.Height(), 0) / std::max(CalcRowHeight(Node), 1) + 1;
  int Index = BufferRow(Node);
  if (Index < 0) return;
  if (!FFirstRecordReached && Index <= Page)
    PartialLoadRecords(2, 0, false);
  else if (!FLastRecordReached && Index >= GetVisibleNodeCount() - 2 * Page)
    PartialLoadRecords(1, 0, false);
}

void TCustomzvDBGrid::WMVScroll(TMessage& Message) {
  if (!IsBufferMode()) {
    TCustomzvDBTreeListControl::WMVScroll(Message);
    return;
  }
  if (!AcquireFocus() || !FDataLink->Active()) return;
  TDataSet* D = FDataLink->DataSet();
  HideEditor();
  int Active = FDataLink->ActiveRecord();
  switch (LOWORD(Message.WParam)) {
    // One record above the buffer's top row, so it scrolls in. Example: active row 3 moves back 4.
    case SB_LINEUP: D->MoveBy(-(Active + 1)); break;
    // One record below the last buffered row.
    case SB_LINEDOWN: D->MoveBy(FDataLink->RecordCount() - Active); break;
    case SB_PAGEUP: D->MoveBy(-FFullRowCount); break;
    case SB_PAGEDOWN: D->MoveBy(FFullRowCount); break;
    case SB_TOP: D->First(); break;
    case SB_BOTTOM: D->Last(); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO Info{};
      Info.fMask = SIF_TRACKPOS;
      GetScrollInfo(Handle(), SB_VERT, &Info);
      int T = Info.nTrackPos;
      // Sequenced datasets map the track position to RecNo, clamped to First and Last.
      if (D->IsSequenced()) {
        if (T <= 1)
          D->First();
        else if (T >= D->RecordCount())
          D->Last();
        else
          D->SetRecNo(T);
      } else {
        // Positions match GetVertScrollInfo's five steps; the middle one, 2, does nothing.
        switch (T) {
          case 0: D->First(); break;
          case 1: D->MoveBy(-FFullRowCount); break;
          case 3: D->MoveBy(FFullRowCount); break;
          case 4: D->Last(); break;
          default: break;
        }
      }
      break;
    }
    default: break;
  }
}
