// Multi-selection that outlives the nodes: the selected records by bookmark (always in record-buffer mode,
// where nodes are only rows) or by node, kept across reloads by bookmark or key; the incremental search that
// walks the dataset in the grid modes; the preview text of a row; and the rows exported as text.

#include <algorithm>
#include <exception>
#include <functional>
#include <vector>

#include "grid/zvDBGrid.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Guards.h"
#include "platform/base/SysUtils.h"

namespace {
bool SelectionEditState(TDataSetState State) { return State == dsEdit || State == dsInsert || State == dsSetKey; }
// std::less gives a total order even on unrelated pointers; the selection list is kept sorted by
// it when it holds no bookmarks.
bool NodeAddressLess(const TObject* A, const TObject* B) { return std::less<const TObject*>()(A, B); }

// Re-enables the dataset's controls on every path; the reading flag, when given, is set while they are
// enabled, so that the notifications this causes are ignored.
class TControlsScope {
 public:
  TControlsScope(TDataSet* D, bool* Reading = nullptr) : FDataSet(D), FReading(Reading) { FDataSet->DisableControls(); }
  // While an exception is unwinding, a failure of EnableControls is swallowed so it cannot end the
  // program; otherwise it propagates. The reading flag, or the unused member when none was given,
  // is true only during EnableControls.
  ~TControlsScope() noexcept(false) {
    TFlagScope Flag(FReading ? *FReading : FDummy, FReading ? true : FDummy);
    if (std::uncaught_exceptions() > 0) {
      try {
        FDataSet->EnableControls();
      } catch (...) {
      }
      return;
    }
    FDataSet->EnableControls();
  }
  TControlsScope(const TControlsScope&) = delete;
  TControlsScope& operator=(const TControlsScope&) = delete;

 private:
  TDataSet* FDataSet;
  bool* FReading;
  bool FDummy = false;
};
}  // namespace

// ---- the selection list ----

TzvBookmarkList::~TzvBookmarkList() { OnChange = nullptr; }

// The view points into the shared byte buffer, so the next Store, which can append or pack it, may
// leave it dangling.
std::string_view TzvBookmarkList::View(int Index) const {
  CheckIndex(Index);
  const TEntry& E = FEntries[size_t(Index)];
  return std::string_view(FBytes).substr(E.FOffset, E.FLength);
}

TObject* TzvBookmarkList::GetObject(int Index) const {
  CheckIndex(Index);
  return FEntries[size_t(Index)].FObject;
}

void TzvBookmarkList::PutObject(int Index, TObject* AObject) {
  CheckIndex(Index);
  FEntries[size_t(Index)].FObject = AObject;
  Changed();
}

// The new bytes are stored before the old ones are counted dead, so a packing inside Store still
// copies this entry's old bytes under its old offset.
void TzvBookmarkList::Put(int Index, const std::string& S) {
  CheckIndex(Index);
  uint32_t Offset = Store(S);
  TEntry& E = FEntries[size_t(Index)];
  Release(E);
  E.FOffset = Offset;
  E.FLength = uint32_t(S.size());
  Changed();
}

void TzvBookmarkList::InsertObject(int Index, const std::string& S, TObject* AObject) {
  // Index may equal Count, which appends.
  if (Index < 0 || Index > Count()) throw EStringListError("List index out of bounds (" + std::to_string(Index) + ")");
  uint32_t Offset = Store(S);
  FEntries.insert(FEntries.begin() + Index, TEntry{AObject, Offset, uint32_t(S.size())});
  Changed();
}

int TzvBookmarkList::AddObject(const std::string& S, TObject* AObject) {
  int Result = Count();
  InsertObject(Result, S, AObject);
  return Result;
}

// Once the last entry goes, the buffer and its dead count start again from zero.
void TzvBookmarkList::Delete(int Index) {
  CheckIndex(Index);
  Release(FEntries[size_t(Index)]);
  FEntries.erase(FEntries.begin() + Index);
  if (FEntries.empty()) {
    FBytes.clear();
    FDeadBytes = 0;
  }
  Changed();
}

void TzvBookmarkList::Clear() {
  // Entries deleted one by one leave their room behind; it goes too, though nothing shown changes.
  const bool Had = !FEntries.empty();
  std::vector<TEntry>().swap(FEntries);
  std::string().swap(FBytes);
  FDeadBytes = 0;
  if (Had) Changed();
}

// A capacity below Count throws; a larger one reserves; a smaller one copies the entries into an
// exactly sized vector to give the room back.
void TzvBookmarkList::SetCapacity(int Value) {
  if (Value < Count()) throw EStringListError("List capacity out of bounds (" + std::to_string(Value) + ")");
  if (size_t(Value) >= FEntries.capacity()) {
    FEntries.reserve(size_t(Value));
    return;
  }
  std::vector<TEntry> Fitted;
  Fitted.reserve(size_t(Value));
  Fitted.assign(FEntries.begin(), FEntries.end());
  FEntries.swap(Fitted);
}

// Closing an update fires the single change held back while it was open.
void TzvBookmarkList::SetUpdateState(bool Updating) {
  if (!Updating) Changed();
}

void TzvBookmarkList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

uint32_t TzvBookmarkList::Store(std::string_view S) {
  // Packing runs once more than 64 bytes and over half the buffer are dead, before the offset is
  // taken. Example: buffer 200 with 120 dead packs to 80, and the new string lands at 80.
  if (FDeadBytes > 64 && FDeadBytes > FBytes.size() / 2) {
    // Pack the living bytes in entry order; the dead ones were left by deletes and replacements.
    std::string Packed;
    Packed.reserve(FBytes.size() - FDeadBytes + S.size());
    for (TEntry& E : FEntries) {
      uint32_t Offset = uint32_t(Packed.size());
      Packed.append(FBytes, E.FOffset, E.FLength);
      E.FOffset = Offset;
    }
    FBytes.swap(Packed);
    FDeadBytes = 0;
  }
  // Offsets and lengths are 32-bit, so the buffer may not pass UINT32_MAX.
  if (FBytes.size() + S.size() > UINT32_MAX) throw EStringListError("Bookmark list too large");
  uint32_t Offset = uint32_t(FBytes.size());
  FBytes.append(S);
  return Offset;
}

// Only counted: the bytes stay until Store packs the buffer.
void TzvBookmarkList::Release(const TEntry& E) { FDeadBytes += E.FLength; }

void TzvSavedBookmarks::Insert(int Index, const std::string& S) {
  if (Index < 0 || Index > Count()) throw EStringListError("List index out of bounds (" + std::to_string(Index) + ")");
  // Appending adds in place; any other position rebuilds the list in order with S slotted in at
  // Index.
  if (Index == Count()) {
    FList.Append(S);
    return;
  }
  TzvTakeList<std::string> Rebuilt;
  for (int I = 0; I <= Count(); ++I) {
    if (I == Index) Rebuilt.Append(S);
    if (I < Count()) Rebuilt.Append(FList.At(I));
  }
  std::swap(FList, Rebuilt);
}

// ---- bookmarks ----

std::string TCustomzvDBGrid::CurrentBookmark() {
  TDataSet* D = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
  // An inactive link or an empty dataset gives an empty bookmark.
  return D && !D->IsEmpty() ? D->Bookmark() : std::string();
}

// The link's active record moves to the node's buffer row just long enough to read its bookmark,
// and is put back on every path.
std::string TCustomzvDBGrid::RowBookmark(TzvTreeListNode* Node) {
  int Row = BufferRow(Node);
  if (!FDataLink->Active() || Row < 0 || Row >= FDataLink->RecordCount()) return {};
  int Saved = FDataLink->ActiveRecord();
  FDataLink->SetActiveRecord(Row);
  TScopeExit Restore([&] { FDataLink->SetActiveRecord(Saved); });
  return CurrentBookmark();
}

int TCustomzvDBGrid::CompareBookmarks(const std::string& A, const std::string& B) {
  // An inactive link orders everything as less.
  if (!FDataLink->Active()) return -1;
  return FDataLink->DataSet()->CompareBookmarks(A, B);
}

bool TCustomzvDBGrid::FindBookmark(const std::string& Bookmark, int& Index) {
  // A repeat of the last bookmark asked for returns the cached index and result without searching.
  if (FSearchCachePosition != -1 && Bookmark == FSearchCacheBookmark) {
    Index = FSearchCachePosition;
    return FSearchCacheFound;
  }
  int Lo = 0, Hi = FSelection->Count() - 1;
  bool Found = false;
  // A binary search in dataset order: a match sets Lo to it and ends the loop; a miss leaves Lo at
  // the insertion point. Example: [a, c, e] seeking d: c < d gives Lo 2, e > d gives Hi 1, so d
  // goes in before e.
  while (Lo <= Hi) {
    int Middle = (Lo + Hi) / 2;
    int C = CompareBookmarks(FSelection->Strings(Middle), Bookmark);
    if (C < 0) {
      Lo = Middle + 1;
    } else {
      Hi = Middle - 1;
      if (C == 0) {
        Found = true;
        Lo = Middle;
      }
    }
  }
  Index = Lo;
  FSearchCacheBookmark = Bookmark;
  FSearchCachePosition = Lo;
  FSearchCacheFound = Found;
  return Found;
}

// The same search over node addresses; it holds only while the list is sorted by NodeAddressLess,
// and a miss leaves Index at the insertion point.
bool TCustomzvDBGrid::FindNodeEntry(TzvTreeListNode* Node, int& Index) const {
  int Lo = 0, Hi = FSelection->Count() - 1;
  while (Lo <= Hi) {
    int Middle = (Lo + Hi) / 2;
    TObject* At = FSelection->Objects(Middle);
    if (At == Node) {
      Index = Middle;
      return true;
    }
    if (NodeAddressLess(At, Node))
      Lo = Middle + 1;
    else
      Hi = Middle - 1;
  }
  Index = Lo;
  return false;
}

// ---- the selection slots ----

TzvTreeListNode* TCustomzvDBGrid::GetSelectedNode(int Index) {
  if (Index < 0 || Index >= FSelection->Count()) return nullptr;
  return static_cast<TzvTreeListNode*>(FSelection->Objects(Index));
}

bool TCustomzvDBGrid::IsNodeSelected(TzvTreeListNode* Node) {
  if (FSelection->Count() == 0 || !Node) return false;
  int Index;
  // In record-buffer mode a row is selected when its record's bookmark is listed.
  if (IsBufferMode()) {
    int Row = BufferRow(Node);
    if (!FDataLink->Active() || Row < 0 || Row >= FDataLink->RecordCount()) return false;
    std::string Bookmark = RowBookmark(Node);
    return !Bookmark.empty() && FindBookmark(Bookmark, Index);
  }
  // With bookmarks the list is in dataset order, not address order, so the node is found by a
  // linear scan.
  if (UsesBookmarks()) return FSelection->IndexOfObject(Node) >= 0;
  return FindNodeEntry(Node, Index);
}

void TCustomzvDBGrid::SetNodeSelected(TzvTreeListNode* Node, bool Value) {
  if (!FOptions.Contains(egoMultiSelect) || !FDataLink->Active() || !Node) return;
  int Index = 0;
  if (UsesBookmarks()) {
    // Extended multi-select with grouping files the node under the current record's bookmark and
    // finds it by node.
    if (FOptions.Contains(egoExtMultiSelect) && !FGroupColumns.empty()) {
      if (Value && !CanNodeSelected(Node)) return;
      std::string Bookmark = CurrentBookmark();
      int At = FSelection->IndexOfObject(Node);
      if ((At >= 0) == Value) return;
      if (Value) {
        if (!Bookmark.empty()) FindBookmark(Bookmark, Index);
        FSelection->InsertObject(Index, Bookmark, Node);
      } else {
        FSelection->Delete(At);
      }
    } else {
      bool Buffer = IsBufferMode();
      // Outside record-buffer mode only the focused node can be selected here, since its bookmark
      // is the dataset's current one.
      if (Value && !Buffer && Node != FocusedNode()) return;
      std::string Bookmark = Node == FocusedNode() ? CurrentBookmark() : RowBookmark(Node);
      if (Value && !CanNodeSelected(Node)) return;
      if (Buffer || Value) {
        // A found state equal to Value means nothing changes. Buffer rows are stored without a
        // node, as rows are reused.
        if (Bookmark.empty() || FindBookmark(Bookmark, Index) == Value) return;
        if (Value)
          FSelection->InsertObject(Index, Bookmark, Buffer ? nullptr : Node);
        else
          FSelection->Delete(Index);
      } else {
        // Deselecting outside record-buffer mode finds the entry by node.
        int At = FSelection->IndexOfObject(Node);
        if (At < 0) return;
        FSelection->Delete(At);
      }
    }
  } else {
    // Node entries stay sorted by address and are never duplicated.
    bool Present = FindNodeEntry(Node, Index);
    if (Value && !Present && CanNodeSelected(Node))
      FSelection->InsertObject(Index, std::string(), Node);
    else if (!Value && Present)
      FSelection->Delete(Index);
  }
  InvalidateNode(Node, false);
  TCustomzvDBTreeListControl::SetNodeSelected(Node, Value);
}

void TCustomzvDBGrid::ClearSelection() {
  FSelectionExtended = false;
  if (FSelection->Count() > 0) {
    // No repaint while the control is destroying or clearing.
    if (!ComponentState().Contains(csDestroying) && !Clearing()) InvalidateSelection();
    FSelection->Clear();
  }
  TCustomzvDBTreeListControl::ClearSelection();
}

void TCustomzvDBGrid::InvalidateSelection() {
  if (!IsBufferMode()) {
    TCustomzvDBTreeListControl::InvalidateSelection();
    return;
  }
  // Only the focused row or the selected root rows are repainted.
  if (FSelection->Count() == 0) {
    if (FocusedNode()) InvalidateNode(FocusedNode(), false);
    return;
  }
  for (TzvTreeListNode* Root : RootNodes())
    if (IsNodeSelected(Root)) InvalidateNode(Root, false);
}

bool TCustomzvDBGrid::CanNodeSelected(TzvTreeListNode* Node) {
  bool Allow = true;
  if (OnCanNodeSelected) OnCanNodeSelected(this, Node, Allow);
  // Without extended multi-select, group rows and record rows never mix: once something is
  // selected, neither the first selected node nor the new one may be a group.
  if (Allow && !IsBufferMode() && !FOptions.Contains(egoExtMultiSelect))
    if (TzvTreeListNode* First = GetSelectedNode(0)) Allow = !IsGroupNode(First) && !IsGroupNode(Node);
  return Allow;
}

int TCustomzvDBGrid::CompareToAnchor(TzvTreeListNode* Node) {
  // In record-buffer mode the anchor is a bookmark, compared with the current record.
  if (IsBufferMode() && FDataLink->Active()) return CompareBookmarks(CurrentBookmark(), FAnchorBookmark);
  return TCustomzvDBTreeListControl::CompareToAnchor(Node);
}

void TCustomzvDBGrid::SetSelectionAnchor(TzvTreeListNode* Node) {
  // The inherited anchor node is cleared because buffer rows are reused for other records.
  if (IsBufferMode() && FDataLink->Active()) {
    if (Node)
      FAnchorBookmark = RowBookmark(Node);
    else
      FAnchorBookmark.clear();
    TCustomzvDBTreeListControl::SetSelectionAnchor(nullptr);
    return;
  }
  // Partial mode keeps the anchor both as a node and as the current record's bookmark.
  if (IsPartialMode() && FDataLink->Active()) FAnchorBookmark = CurrentBookmark();
  TCustomzvDBTreeListControl::SetSelectionAnchor(Node);
}

// ---- ranges ----

void TCustomzvDBGrid::SelectRange(TzvTreeListNode* FromNode, TzvTreeListNode* ToNode) {
  TDataSet* D = FDataLink->DataSet();
  // No range is selected while the dataset is editing, inserting or setting a key, or without
  // multi-select.
  if ((D && SelectionEditState(D->State())) || !FOptions.Contains(egoMultiSelect)) return;
  BeginSelectionUpdate();
  TScopeExit End([this] { EndSelectionUpdate(); });
  if (!UsesBookmarks()) {
    SelectRangeByKeys(FromNode, ToNode);
  } else if (IsBufferMode()) {
    TCustomzvDBTreeListControl::SelectRange(FromNode, ToNode);
  } else if (IsPartialMode()) {
    SaveSelection();
    // The saved selection is dropped on every exit, once the reload is done.
    TScopeExit Discard([this] { DiscardSavedSelection(); });
    PartialLoadRecords(0, 0, true);
  } else if (FDataLink->Active()) {
    SelectRangeInLoadAll(FromNode, ToNode);
  }
}

// Each node in the range is focused before it is selected, since selection with bookmarks reads
// the current record; the focus first held is restored afterwards.
void TCustomzvDBGrid::SelectRangeInLoadAll(TzvTreeListNode* FromNode, TzvTreeListNode* ToNode) {
  if (!FromNode || !ToNode) return;
  TDataSet* D = FDataLink->DataSet();
  TControlsScope Controls(D, &FReadingRecords);
  TUpdateScope<TCustomzvTreeList> Update(this);
  int A = GetVisibleIndex(FromNode), B = GetVisibleIndex(ToNode);
  TzvTreeListNode* Node = A <= B ? FromNode : ToNode;
  TzvTreeListNode* Before = FocusedNode();
  TScopeExit Refocus([&] {
    if (Before) SetFocusedNode(Before, FocusedColumn(), false);
  });
  // N counts the visible rows of the range inclusively. Example: indexes 3 and 7 give 5 nodes.
  for (int I = 0, N = std::abs(A - B) + 1; Node && I < N; ++I, Node = GetNextVisibleNode(Node)) {
    SetFocusedNode(Node, FocusedColumn(), false);
    SetNodeSelected(Node, true);
  }
}

void TCustomzvDBGrid::SelectRangeByKeys(TzvTreeListNode* FromNode, TzvTreeListNode* ToNode) {
  if (!FromNode || !ToNode) return;
  TUpdateScope<TCustomzvTreeList> Update(this);
  BuildCaches();
  TzvTreeListNode* First = CompareNodesByPosition(FromNode, ToNode) <= 0 ? FromNode : ToNode;
  TzvTreeListNode* Last = First == FromNode ? ToNode : FromNode;
  std::vector<TObject*> Nodes;
  for (int I = 0; I < FSelection->Count(); ++I) Nodes.push_back(FSelection->Objects(I));
  size_t Present = Nodes.size();
  for (TzvTreeListNode* N = First; N; N = N->GetNext()) {
    if (CanNodeSelected(N)) Nodes.push_back(N);
    if (N == Last) break;
  }
  // The present entries are already address-sorted, so only the new ones are sorted before the
  // merge; unique then drops nodes that were already selected.
  std::sort(Nodes.begin() + std::ptrdiff_t(Present), Nodes.end(), NodeAddressLess);
  std::inplace_merge(Nodes.begin(), Nodes.begin() + std::ptrdiff_t(Present), Nodes.end(), NodeAddressLess);
  Nodes.erase(std::unique(Nodes.begin(), Nodes.end()), Nodes.end());
  // The list is rebuilt inside one update so it reports a single change.
  FSelection->BeginUpdate();
  TScopeExit EndList([this] { FSelection->EndUpdate(); });
  FSelection->Clear();
  for (TObject* N : Nodes) FSelection->AddObject(std::string(), N);
}

void TCustomzvDBGrid::SelectRecords(bool Backward, int Count) {
  TDataSet* D = FDataLink->DataSet();
  if (!IsBufferMode() || !FOptions.Contains(egoMultiSelect) || !FDataLink->Active() || this->Count() == 0) return;
  BeginSelectionUpdate();
  TScopeExit End([this] { EndSelectionUpdate(); });
  {
    TControlsScope Controls(D);
    std::string Current = D->Bookmark();
    if (FAnchorBookmark.empty()) FAnchorBookmark = Current;
    // A Count of 0 goes to the first record (Backward) or the last.
    if (Count == 0) {
      if (Backward)
        D->First();
      else
        D->Last();
    } else {
      D->MoveBy(Backward ? -Count : Count);
    }
    std::string Target = D->Bookmark();
    // The anchor is compared with the record the move started from. Example: anchor 5, start 5,
    // move back 3 to 2: From 5, To 2, so the run walks back from 5 to 2 and is reversed to 2..5.
    bool AnchorFirst = CompareBookmarks(FAnchorBookmark, Current) <= 0;
    // From the earlier of anchor and target to the later one, in dataset order.
    const std::string& From = AnchorFirst ? FAnchorBookmark : Target;
    const std::string& To = AnchorFirst ? Target : FAnchorBookmark;
    std::vector<std::string> Run;
    if (CompareBookmarks(From, To) <= 0 && D->BookmarkValid(From)) {
      D->SetBookmark(From);
      // The run stops at the first record at or past To, or at the dataset's end.
      for (; !D->Eof(); D->Next()) {
        Run.push_back(D->Bookmark());
        if (CompareBookmarks(Run.back(), To) >= 0) break;
      }
    } else if (D->BookmarkValid(From)) {
      // The target lies on the other side of the anchor: the run goes back from the anchor to it.
      D->SetBookmark(From);
      for (; !D->Bof(); D->Prior()) {
        Run.push_back(D->Bookmark());
        if (CompareBookmarks(Run.back(), To) <= 0) break;
      }
      std::reverse(Run.begin(), Run.end());
    }
    // The dataset is left on the target record.
    if (D->BookmarkValid(Target)) D->SetBookmark(Target);
    FSelection->BeginUpdate();
    TScopeExit EndList([this] { FSelection->EndUpdate(); });
    FSelection->Clear();
    for (const std::string& B : Run) FSelection->Add(B);
    // A run of one empty bookmark selects nothing.
    if (FSelection->Count() == 1 && FSelection->Strings(0).empty()) FSelection->Clear();
  }
  FSelectionExtended = true;
  Invalidate();
}

// ---- across reloads ----

void TCustomzvDBGrid::SaveSelection() {
  FSavedSelectionBookmarks->Clear();
  FSavedSelectionKeys.clear();
  // Bookmarks are saved in list order, which is dataset order, as RestoreByBookmark searches them.
  if (UsesBookmarks()) {
    // A deleted record's bookmark has no place in the dataset's order, so it would break the searches.
    TDataSet* D = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
    for (int I = 0; I < FSelection->Count(); ++I)
      if (D && D->BookmarkValid(FSelection->Strings(I))) FSavedSelectionBookmarks->Add(FSelection->Strings(I));
    return;
  }
  // Nothing is saved when the list is empty or its first entry holds no node.
  if (FSelection->Count() == 0 || !FSelection->Objects(0)) return;
  std::vector<Variant> Keys;
  for (int I = 0; I < FSelection->Count(); ++I)
    if (auto* N = dynamic_cast<TzvDBGridNode*>(FSelection->Objects(I))) Keys.push_back(N->Key());
  // Keys are sorted so that RestoreByKey can search them.
  std::sort(Keys.begin(), Keys.end(),
            [](const Variant& A, const Variant& B) { return VarCompareValue(A, B) == vrLessThan; });
  for (Variant& K : Keys) FSavedSelectionKeys.Append(std::move(K));
}

void TCustomzvDBGrid::DiscardSavedSelection() {
  FSavedSelectionBookmarks->Clear();
  FSavedSelectionKeys.clear();
}

void TCustomzvDBGrid::RestoreByBookmark(TzvTreeListNode* Node, const std::string& Bookmark, bool Prepend) {
  TzvSavedBookmarks* Saved = FSavedSelectionBookmarks;
  int Lo = 0, Hi = Saved->Count() - 1;
  // A binary search over the saved bookmarks; a match joins the selection at the front or the back
  // and leaves the saved list, so each is restored once. Buffer rows are stored without a node.
  while (Lo <= Hi) {
    int Middle = (Lo + Hi) / 2;
    int C = CompareBookmarks(Saved->View(Middle), Bookmark);
    if (C == 0) {
      if (Prepend)
        FSelection->InsertObject(0, Bookmark, IsBufferMode() ? nullptr : Node);
      else
        FSelection->AddObject(Bookmark, IsBufferMode() ? nullptr : Node);
      Saved->Delete(Middle);
      return;
    }
    if (C < 0)
      Lo = Middle + 1;
    else
      Hi = Middle - 1;
  }
}

void TCustomzvDBGrid::RestoreByKey(TzvTreeListNode* Node) {
  auto* N = dynamic_cast<TzvDBGridNode*>(Node);
  if (!N || FSavedSelectionKeys.empty()) return;
  // The first key not less than the node's, as a lower bound over the keys still saved.
  int Lo = 0, Hi = FSavedSelectionKeys.Count();
  while (Lo < Hi) {
    int Middle = Lo + (Hi - Lo) / 2;
    if (VarCompareValue(FSavedSelectionKeys.At(Middle), N->Key()) == vrLessThan)
      Lo = Middle + 1;
    else
      Hi = Middle;
  }
  // No saved key equal to the node's key leaves the node unselected.
  if (Lo == FSavedSelectionKeys.Count() || VarCompareValue(FSavedSelectionKeys.At(Lo), N->Key()) != vrEqual) return;
  // The key is taken so that it selects at most one node; the node goes in at its address position
  // unless already listed.
  FSavedSelectionKeys.Take(Lo);
  int Index;
  if (!FindNodeEntry(Node, Index)) FSelection->InsertObject(Index, std::string(), Node);
}

void TCustomzvDBGrid::CompactSelection(bool DropNodes) {
  FSelection->BeginUpdate();
  TScopeExit EndList([this] { FSelection->EndUpdate(); });
  // Walking backwards, an entry whose bookmark equals the one before it is removed, so duplicates
  // are dropped only where they lie next to each other.
  for (int I = FSelection->Count() - 1; I >= 1; --I)
    if (FSelection->Strings(I) == FSelection->Strings(I - 1)) FSelection->Delete(I);
  // DropNodes keeps the bookmarks but clears every node pointer.
  if (DropNodes)
    for (int I = 0; I < FSelection->Count(); ++I) FSelection->SetObjects(I, nullptr);
}

// ---- search ----

bool TCustomzvDBGrid::FindNodeByText(int Column, const std::string& Text, int Mode, TzvTreeListNode*& Node) {
  // When the nodes do not hold every record (record-buffer mode, or partial mode before both ends
  // are loaded), the dataset itself is searched.
  if (IsBufferMode() || (IsPartialMode() && !(FFirstRecordReached && FLastRecordReached)))
    return SearchDataSet(Column, Text, Mode);
  return TCustomzvDBTreeListControl::FindNodeByText(Column, Text, Mode, Node);
}

bool TCustomzvDBGrid::SearchDataSet(int ColumnIndex, const std::string& Text, int Mode) {
  TDataSet* D = FDataLink->Active() ? FDataLink->DataSet() : nullptr;
  if (!D || !D->Active() || D->IsEmpty() || Text.empty()) return false;
  auto* Column = ColumnIndex >= 0 && ColumnIndex < ColumnCount() ? dynamic_cast<TzvDBTreeListColumn*>(Columns(ColumnIndex))
                                                                 : nullptr;
  TField* Field = Column ? Column->Field() : nullptr;
  if (!Field) return false;
  // A match is a case-insensitive compare of the field's text against the first Length characters
  // of Text; a shorter text never matches.
  const size_t Length = Utf8Length(Text);
  auto Matches = [&] {
    std::string S = Field->AsString();
    return Utf8Length(S) >= Length && AnsiStrLIComp(S, Text, Length) == 0;
  };
  bool Result = Matches();
  // Mode 0 accepts the current record; other modes start one record on, Mode 1 going backwards.
  if (Mode == 0 && Result) return true;
  Result = false;
  std::string Start = D->Bookmark();
  TControlsScope Controls(D);
  const bool Up = Mode == 1;
  std::string Stop;
  // Every record is looked at once; a dataset whose bookmarks never come round again ends here too.
  const int64_t Bound = int64_t(D->RecordCount()) + 1;
  int64_t Steps = 0;
  auto Step = [&] {
    if (Up)
      D->Prior();
    else
      D->Next();
    // Running off an end wraps to the other one, and the starting bookmark becomes the stop.
    // Example: forward from 3 of 5 visits 4, 5, then 1 and 2, and stops on reaching 3.
    if (Up ? D->Bof() : D->Eof()) {
      if (Up)
        D->Last();
      else
        D->First();
      Stop = Start;
    }
    ++Steps;
  };
  if (Mode != 0) Step();
  while (Steps <= Bound) {
    if (!Stop.empty() && D->Bookmark() == Stop) break;
    if (Matches()) {
      Result = true;
      break;
    }
    Step();
  }
  // A failed search returns to the starting record.
  if (!Result && D->BookmarkValid(Start)) D->SetBookmark(Start);
  return Result;
}

// ---- preview ----

std::string TCustomzvDBGrid::GetPreviewText(TzvTreeListNode* Node) {
  std::string Text;
  // Buffer rows read the preview field on their row of the link's buffer; other nodes give their
  // stored text, and group nodes none.
  if (IsBufferMode()) {
    if (FDataLink->Active() && FPreviewField) {
      int Row = BufferRow(Node);
      if (Row >= 0 && Row < FDataLink->RecordCount()) {
        int Saved = FDataLink->ActiveRecord();
        FDataLink->SetActiveRecord(Row);
        TScopeExit Restore([&] { FDataLink->SetActiveRecord(Saved); });
        try {
          std::string Read;
          if (FPreviewField->OnGetText)
            FPreviewField->OnGetText(FPreviewField, Read, true);
          else
            Read = CutPreviewText(FPreviewField->AsString());
          Text = Read;
        } catch (const std::exception&) {
          // The preview stays empty.
        }
      }
    }
  } else if (auto* N = dynamic_cast<TzvDBGridNode*>(Node); N && !IsGroupNode(Node)) {
    Text = N->PreviewText();
  }
  // The handler sees and may change the text in every mode.
  if (OnGetPreviewText) OnGetPreviewText(this, Node, Text);
  return Text;
}

// ---- export ----

void TCustomzvDBGrid::ExportRecords(TStrings* Strings, const std::function<void(TDataSet*)>& Walk) {
  std::string Header;
  GetHeaderExportText(Header);
  // The header line is added even when the link is inactive.
  Strings->Add(Header);
  if (!FDataLink->Active()) return;
  TDataSet* D = FDataLink->DataSet();
  TControlsScope Controls(D);
  std::string Mark = CurrentBookmark();
  // Declared after the controls scope, the restore runs first, so the bookmark is back before the
  // controls are enabled again.
  TScopeExit Restore([&] {
    if (!Mark.empty() && D->BookmarkValid(Mark)) D->SetBookmark(Mark);
  });
  Walk(D);
}

void TCustomzvDBGrid::SaveAllToStrings(TStrings* Strings) {
  if (!IsBufferMode()) {
    TCustomzvDBTreeListControl::SaveAllToStrings(Strings);
    return;
  }
  ExportRecords(Strings, [&](TDataSet* D) {
    FDataLink->SetActiveRecord(0);
    // Room for every record is reserved before the walk.
    Strings->SetCapacity(Strings->Count() + D->RecordCount());
    for (D->First(); !D->Eof(); D->Next()) Strings->Add(CurrentRecordExportText());
  });
}

void TCustomzvDBGrid::SaveSelectedToStrings(TStrings* Strings) {
  if (!IsBufferMode() || !FOptions.Contains(egoMultiSelect)) {
    TCustomzvDBTreeListControl::SaveSelectedToStrings(Strings);
    return;
  }
  ExportRecords(Strings, [&](TDataSet* D) {
    std::vector<std::string> Marks;
    for (int I = 0; I < FSelection->Count(); ++I) Marks.push_back(FSelection->Strings(I));
    for (const std::string& B : Marks) {
      // Entries with an empty or no longer valid bookmark are skipped; the rest go out in list
      // order.
      if (B.empty() || !D->BookmarkValid(B)) continue;
      D->SetBookmark(B);
      Strings->Add(CurrentRecordExportText());
    }
  });
}

std::string TCustomzvDBGrid::CurrentRecordExportText() {
  // The row of the link's window that holds the current record; its cells read the current record, so
  // they are read as that row reads them without switching the window's record for each cell.
  int Row = FDataLink->ActiveRecord();
  std::string S, Display, Text;
  // An active record outside the node rows gives an empty line.
  if (Row < 0 || Row >= Count()) return S;
  TzvTreeListNode* Node = Items(Row);
  for (int V = 0, N = GetVisibleColumnCount(); V < N; ++V) {
    int Index = GetAbsoluteColumnIndex(V);
    auto* Column = dynamic_cast<TzvDBTreeListColumn*>(Columns(Index));
    if (Column && Column->Field()) {
      Column->GetFieldDisplayText(Display);
      Column->ValueToText(Variant(Display), Text);
      if (Column->OnGetText) Column->OnGetText(Column, Node, Text);
      S += Text;
    } else {
      S += GetCellText(Node, Index);
    }
    // Each cell, the last one included, ends with a tab.
    S += '\t';
  }
  return S;
}
