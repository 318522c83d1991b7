// The tree list engine: construction, nodes, locks, focus and the visible-node caches.

#include <algorithm>
#include <exception>
#include <functional>

#include "platform/vcl/Forms.h"
#include "platform/win/Paint.h"
#include "platform/base/Guards.h"
#include "treelist/zvTL.h"

// Sets the control style to capture the mouse, paint opaquely and take double clicks without click
// events, then makes the panel fonts, the work font and the two image change links.
// CreateExpandGlyphs is static, so every construction renders the shared plus and minus glyphs
// again.
TCustomzvTreeList::TCustomzvTreeList(TComponent* AOwner) : TCustomzvContainer(AOwner) {
  auto Style = ControlStyle();
  Style.Include(csCaptureMouse);
  Style.Include(csOpaque);
  Style.Include(csDoubleClicks);
  Style.Include(csDisplayDragImage);
  Style.Exclude(csClickEvents);
  SetControlStyle(Style);
  SetBounds(Left(), Top(), 250, 150);
  SetColor(clWindow);
  SetParentColor(false);
  SetTabStop(true);
  FBandFont = New<TFont>();
  FHeaderFont = New<TFont>();
  FPreviewFont = New<TFont>();
  FPreviewFont->SetColor(clBlue);
  // Only the band, header and preview fonts report to FontChanged; FWorkFont is made afterwards
  // and gets no handler, so changing it triggers no font handling.
  for (TFont* F : {FBandFont, FHeaderFont, FPreviewFont}) F->OnChange = [this](TObject* S) { FontChanged(S); };
  FWorkFont = New<TFont>();
  FImageChangeLink = New<TChangeLink>();
  FImageChangeLink->OnChange = [this](TObject* S) { ImageListChange(S); };
  FStateChangeLink = New<TChangeLink>();
  // Both links go to the same handler, so a change in either the image list or the state image
  // list is handled alike.
  FStateChangeLink->OnChange = [this](TObject* S) { ImageListChange(S); };
  CreateExpandGlyphs();
}

TCustomzvTreeList::~TCustomzvTreeList() {
  for (TFont* F : {FBandFont, FHeaderFont, FPreviewFont, FWorkFont})
    if (F) F->Free();
  // Freeing a change link takes it off its image list.
  for (TChangeLink* L : {FImageChangeLink, FStateChangeLink})
    if (L) L->Free();
}

// The edit timer and the other timers are released, and the edited cell is forgotten, before the
// caches and nodes go. This means nothing left over names a node while ClearNodes frees the nodes.
void TCustomzvTreeList::BeforeDestruction() {
  TCustomzvContainer::BeforeDestruction();
  ReleaseEditTimer();
  ReleaseTimers();
  FEditingNode = nullptr;
  FEditingColumn = -1;
  ClearCaches();
  ClearNodes();
}

bool TCustomzvTreeList::LoadingOrDestroying() const noexcept {
  return ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying);
}

// ---- nodes ----

TzvTreeListNode* TCustomzvTreeList::Add() { return Insert(nullptr); }

// Only a root of this tree list can serve as BeforeNode. For example, with roots A, B, C,
// Insert(B) takes place 1, puts the new node there and moves B to 2.
TzvTreeListNode* TCustomzvTreeList::Insert(TzvTreeListNode* BeforeNode) {
  auto At = FNodes.end();
  if (BeforeNode) {
    const int Place = BeforeNode->FParent || BeforeNode->FOwner != this ? -1 : BeforeNode->Index();
    if (Place < 0) TreeListError("The node to insert before is not a root node");
    At = FNodes.begin() + Place;
  }
  // With no BeforeNode, At is still end(), so Index equals the root count and the node is
  // appended.
  size_t Index = size_t(At - FNodes.begin());
  TzvTreeListNode* Node = CreateNode();
  FNodes.insert(FNodes.begin() + std::ptrdiff_t(Index), Node);
  Node->FIndexHint = int(Index);
  NodeAdded(Node);
  return Node;
}

// Both checks run before CreateNode, so a bad parent or place leaves nothing behind. An Index
// equal to the count appends, so for a parent with 3 children, 0 to 3 are accepted.
TzvTreeListNode* TCustomzvTreeList::InsertAt(TzvTreeListNode* Parent, int Index) {
  if (Parent && Parent->FOwner != this) TreeListError("The parent node belongs to another tree list");
  if (Index < 0 || Index > (Parent ? Parent->Count() : Count()))
    TreeListError("The place to insert at is out of range");
  TzvTreeListNode* Node = CreateNode();
  auto& List = Parent ? Parent->ChildList() : FNodes;
  Node->FParent = Parent;
  List.insert(List.begin() + Index, Node);
  Node->FIndexHint = Index;
  // Marks the parent as having children, since it may have had none before this insert.
  if (Parent) Parent->SetHasChildren(true);
  NodeAdded(Node);
  return Node;
}

// An index outside 0 to count-1 gives nullptr instead of raising.
TzvTreeListNode* TCustomzvTreeList::Items(int Index) const noexcept {
  return Index >= 0 && size_t(Index) < FNodes.size() ? FNodes[size_t(Index)] : nullptr;
}

// Starts at the last root and keeps descending to the last child while the node is expanded and
// has children. A collapsed last root is its own answer.
TzvTreeListNode* TCustomzvTreeList::GetLastVisibleNode() const noexcept {
  if (FNodes.empty()) return nullptr;
  TzvTreeListNode* Node = FNodes.back();
  while (Node->Expanded() && Node->Count() > 0) Node = Node->GetLastChild();
  return Node;
}

void TCustomzvTreeList::ClearNodes() {
  // ClearCaches runs before upkeep is suspended so it really empties the caches. While the roots
  // are freed, FCacheUpkeepSuspended and FClearing are set, so NodeDeleted returns right after
  // OnDeletion and cache upkeep does nothing.
  auto Sweep = [this] {
    ClearCaches();
    TFlagScope Suspend(FCacheUpkeepSuspended, true);
    TFlagScope Clear(FClearing, true);
    ClearSelection();
    ResetNodeState();
    // Roots free their whole subtree without unlinking; a raising handler stops no node from going.
    TzvTreeListNodeList Roots;
    // FNodes is emptied by the swap before any node is freed, so a handler running during the
    // frees sees an empty tree.
    Roots.swap(FNodes);
    std::exception_ptr First;
    for (auto* Root : Roots) {
      try {
        Root->Free();
      } catch (...) {
        if (!First) First = std::current_exception();
      }
    }
    // Swapping with an empty vector gives the storage back to the allocator, which clear() would
    // keep.
    decltype(FVisibleNodes)().swap(FVisibleNodes);
    if (First) std::rethrow_exception(First);
  };
  // While the control is destroying, the sweep runs without the update bracket.
  if (Destroying()) {
    Sweep();
    return;
  }
  TUpdateScope Bracket(this);
  Sweep();
}

// Focus is written directly, with no change-node event. SetTopVisibleNode still fires
// OnChangeTopVisibleNode.
void TCustomzvTreeList::ResetFocusAndTop() {
  FFocusedNode = GetFirstNode();
  SetTopVisibleNode(GetFirstNode());
}

void TCustomzvTreeList::ResetNodeState() {
  SetTopVisibleNode(nullptr);
  FFocusedNode = nullptr;
  FEditingNode = nullptr;
  FEditingColumn = -1;
  FSelectionAnchor = nullptr;
  FRangeSelecting = false;
  FPrevFocusedNode = nullptr;
  FPressedNode = nullptr;
  FPressHitInfo.Node = nullptr;
  FHoveredNode = nullptr;
}

// ---- locks ----

void TCustomzvTreeList::BeginUpdate() {
  // A row press in progress is recorded in FPressPending before the state drops to tlsNone. Each
  // BeginUpdate also opens one selection bracket, which EndUpdate or EndUpdateWithoutLayout
  // closes.
  ++FLockCount;
  if (FState == tlsRowPressed) FPressPending = true;
  FEditingNode = nullptr;
  FEditingColumn = -1;
  SetState(tlsNone);
  CloseEditor(false);
  ClearCaches();
  BeginSelectionUpdate();
}

void TCustomzvTreeList::EndUpdate() {
  // The count never goes below zero, so an unmatched EndUpdate does no harm to the count.
  if (FLockCount > 0) --FLockCount;
  // The selection bracket closes even when the layout pass fails.
  struct TCloseSelection {
    TCustomzvTreeList* Self;
    ~TCloseSelection() { Self->EndSelectionUpdate(); }
  } Close{this};
  // EndSelectionUpdate runs after LayoutChanged returns, so any OnSelectedCountChange fires after
  // the layout pass.
  LayoutChanged();
}

// Closes the lock and the selection bracket without LayoutChanged. The caches BeginUpdate cleared
// stay cleared until something rebuilds them.
void TCustomzvTreeList::EndUpdateWithoutLayout() {
  if (FLockCount > 0) --FLockCount;
  EndSelectionUpdate();
}

void TCustomzvTreeList::BeginSelectionUpdate() {
  // Only the outermost bracket saves the count. If it saves 3 and the count is 3 again when the
  // last bracket closes, no event fires, even though different nodes may be selected.
  if (FSelectionLockCount == 0) FSavedSelectedCount = GetSelectedCount();
  ++FSelectionLockCount;
}

void TCustomzvTreeList::EndSelectionUpdate() {
  // An unmatched End is ignored, so the lock count never goes negative.
  if (FSelectionLockCount == 0) return;
  if (--FSelectionLockCount == 0 && GetSelectedCount() != FSavedSelectedCount) DoSelectedCountChange();
}

// ---- caches ----

void TCustomzvTreeList::ClearCaches() {
  // Does nothing while upkeep is suspended. Otherwise it also forgets the cached focused absolute
  // index and bumps the size generation.
  if (FCacheUpkeepSuspended) return;
  // The storage stays for the next build; BuildCaches trims it and ClearNodes frees it.
  FVisibleNodes.clear();
  FCachesValid = false;
  FFocusedAbsIndexCache = -1;
  ClearSizeCaches();
}

void TCustomzvTreeList::ClearSizeCaches() {
  // A new generation makes every node's stamped row height stale at once.
  if (Destroying()) return;
  // Wrapping skips zero: after 0xFFFFFFFF the generation becomes 1, so a stamp of 0 never matches
  // the current generation.
  if (++FSizeGeneration == 0) FSizeGeneration = 1;
}

// Walks the tree in display order. Children are pushed in reverse, so the first child is popped
// first. Example: root R is expanded with children A and B, and A is expanded with child A1. The
// stack [B, A] pops A as row 1, becomes [B, A1], pops A1 as row 2, then B as row 3.
void TCustomzvTreeList::BuildCaches() {
  FVisibleNodes.clear();
  // Every root is a row; a flat list of roots fills the cache in one pass without a stack.
  FVisibleNodes.reserve(FNodes.size());
  int Row = 0;
  TzvTreeListNodeList Stack;
  const size_t Roots = FNodes.size();
  for (size_t I = 0; I < Roots; ++I) {
    // After a sort the roots lie anywhere in memory: the nodes a few steps ahead are asked for early.
    if (I + 16 < Roots) __builtin_prefetch(FNodes[I + 16], 1);
    TzvTreeListNode* Root = FNodes[I];
    FVisibleNodes.push_back(Root);
    // A node keeps its row number in its own padding, which answers the row of a node at once.
    Root->FVisibleRow = Row++;
    // A collapsed or childless root takes one row and skips the stack.
    if (!Root->FExpanded || !Root->FItems || Root->FItems->empty()) continue;
    Stack.assign(Root->FItems->rbegin(), Root->FItems->rend());
    while (!Stack.empty()) {
      TzvTreeListNode* Node = Stack.back();
      Stack.pop_back();
      FVisibleNodes.push_back(Node);
      Node->FVisibleRow = Row++;
      if (Node->FExpanded && Node->FItems) Stack.insert(Stack.end(), Node->FItems->rbegin(), Node->FItems->rend());
    }
  }
  TrimCacheStorage();
  FCachesValid = true;
  if (!FCacheUpkeepSuspended) ClearSizeCaches();
}

// A new leaf joins valid caches in place: its row goes in and the rows below move down by one, where a
// rebuild would walk and sort every visible node. False when only a rebuild will do.
bool TCustomzvTreeList::AddToCaches(TzvTreeListNode* Node) {
  // Only leaves are placed in valid caches; anything else returns false. A leaf under a collapsed
  // ancestor is added to no row but still returns true.
  if (!CachesUsable() || Node->Count() > 0) return false;
  if (IsNodeVisible(Node)) {
    // The row follows the last visible descendant of the previous sibling, else the parent, else
    // it is 0 for a first root. Example: for roots A (expanded, with children A1 and A2) and a new
    // root B, Prev descends to A2 at row 2, so B takes row 3.
    int Row = 0;
    if (TzvTreeListNode* Prev = Node->GetPrevSibling()) {
      while (Prev->Expanded() && Prev->Count() > 0) Prev = Prev->GetLastChild();
      Row = GetVisibleIndex(Prev) + 1;
    } else if (Node->Parent()) {
      Row = GetVisibleIndex(Node->Parent()) + 1;
    }
    // A row of 0 for a node that has a parent or a previous sibling means GetVisibleIndex answered
    // -1, so the caches are rebuilt instead.
    if (Row == 0 && (Node->Parent() || Node->GetPrevSibling())) return false;
    // The row below must be the tree's next one; caches that went stale under raw moves get rebuilt.
    const TzvTreeListNode* Next = nullptr;
    // Next is the node that must follow the new one on screen: the next sibling of the node or its
    // nearest ancestor that has one, or none at the end.
    for (const TzvTreeListNode* N = Node; N && !Next; N = N->Parent()) Next = N->GetNextSibling();
    if ((size_t(Row) < FVisibleNodes.size() ? FVisibleNodes[size_t(Row)] : nullptr) != Next) return false;
    // Grown by the one entry, as a rebuild's trim would leave it.
    if (FVisibleNodes.capacity() == FVisibleNodes.size()) FVisibleNodes.reserve(FVisibleNodes.size() + 1);
    FVisibleNodes.insert(FVisibleNodes.begin() + Row, Node);
    // Every row from the insertion point down is restamped, so the cost grows with the rows below
    // the new node.
    for (size_t I = size_t(Row); I < FVisibleNodes.size(); ++I) FVisibleNodes[I]->FVisibleRow = int(I);
  }
  if (!FCacheUpkeepSuspended) ClearSizeCaches();
  return true;
}

// Unlike ClearCaches, this leaves the size generation and the focused index cache alone.
void TCustomzvTreeList::DropVisibleRows() noexcept {
  if (FCacheUpkeepSuspended || !FCachesValid) return;
  FVisibleNodes.clear();
  FCachesValid = false;
}

// Storage well beyond what the caches hold (after a collapse, or from growing) goes back to the heap.
void TCustomzvTreeList::TrimCacheStorage() {
  auto Trim = [](auto& List) {
    // Shrinks once capacity exceeds size by more than an eighth. For 800 entries the limit is 900,
    // so a capacity of 1024 shrinks.
    if (List.capacity() > List.size() + List.size() / 8) List.shrink_to_fit();
  };
  Trim(FVisibleNodes);
}

// Without usable caches, counts each root and every descendant under expanded nodes. The stack is
// reused across roots, and the order does not matter for counting.
int TCustomzvTreeList::GetVisibleNodeCount() {
  if (CachesUsable()) return int(FVisibleNodes.size());
  // Root by root, so that a flat list of a million roots is counted without a copy of it.
  int Count = 0;
  TzvTreeListNodeList Stack;
  for (TzvTreeListNode* Root : FNodes) {
    ++Count;
    if (!Root->Expanded()) continue;
    for (int I = 0; I < Root->Count(); ++I) Stack.push_back(Root->Items(I));
    while (!Stack.empty()) {
      TzvTreeListNode* Node = Stack.back();
      Stack.pop_back();
      ++Count;
      if (Node->Expanded())
        for (int I = 0; I < Node->Count(); ++I) Stack.push_back(Node->Items(I));
    }
  }
  return Count;
}

int TCustomzvTreeList::GetVisibleIndex(const TzvTreeListNode* Node) {
  if (!Node) return -1;
  // A node whose stamp no longer matches its cache slot answers -1 without falling back to a walk.
  if (CachesUsable()) {
    // The stamp of the last build counts only while the cache still holds the node at that row.
    const int Row = Node->FVisibleRow;
    return Row >= 0 && size_t(Row) < FVisibleNodes.size() && FVisibleNodes[size_t(Row)] == Node ? Row : -1;
  }
  // The fallback walks from the first root, so it costs the node's row number in steps.
  int Row = 0;
  for (TzvTreeListNode* N = GetFirstNode(); N; N = GetNextVisibleNode(N), ++Row)
    if (N == Node) return Row;
  return -1;
}

TzvTreeListNode* TCustomzvTreeList::GetVisibleNode(int Index) {
  if (CachesUsable())
    return Index >= 0 && size_t(Index) < FVisibleNodes.size() ? FVisibleNodes[size_t(Index)] : nullptr;
  // A negative index gives nullptr; an index past the last row also ends with nullptr, because the
  // walk runs out.
  if (Index < 0) return nullptr;
  TzvTreeListNode* N = GetFirstNode();
  for (int Row = 0; N && Row < Index; ++Row) N = GetNextVisibleNode(N);
  return N;
}

TzvTreeListNode* TCustomzvTreeList::GetNextVisibleNode(const TzvTreeListNode* Node) {
  if (!Node) return nullptr;
  if (CachesUsable()) {
    int Row = GetVisibleIndex(Node);
    return Row < 0 ? nullptr : GetVisibleNode(Row + 1);
  }
  // Without caches, goes to the first child of an expanded node, else to the next sibling of the
  // node or its nearest ancestor that has one.
  if (Node->Expanded() && Node->Count() > 0) return Node->GetFirstChild();
  for (const TzvTreeListNode* N = Node; N; N = N->Parent())
    if (auto* Sibling = N->GetNextSibling()) return Sibling;
  return nullptr;
}

// Checks only that every ancestor is expanded. It ignores the node's own expansion and the scroll
// position, so a root is always visible.
bool TCustomzvTreeList::IsNodeVisible(const TzvTreeListNode* Node) const {
  if (!Node) return false;
  for (auto* P = Node->Parent(); P; P = P->Parent())
    if (!P->Expanded()) return false;
  return true;
}

// ---- notifications ----

void TCustomzvTreeList::EndEditing() {
  FEditingNode = nullptr;
  FEditingColumn = -1;
  if (!Destroying()) CloseEditor(false);
}

// Top and focus take the new node only while they are unset, and focus follows the top. The
// repaint starts at the previous sibling, else the parent, else the node, and runs to the bottom.
void TCustomzvTreeList::NodeAdded(TzvTreeListNode* Node) {
  EndEditing();
  if (!FTopVisibleNode) FTopVisibleNode = Node;
  if (!FFocusedNode) FFocusedNode = FTopVisibleNode;
  if (FLockCount != 0) {
    // Caches built inside a layout pass would miss the node: the pass rebuilds them at its end.
    DropVisibleRows();
    return;
  }
  // While loading or destroying, the caches are neither patched nor rebuilt, but the repaint still
  // runs.
  if (!LoadingOrDestroying() && !AddToCaches(Node)) BuildCaches();
  TzvTreeListNode* From = Node->GetPrevSibling();
  if (!From) From = Node->Parent();
  if (!From) From = Node;
  InvalidateNode(From, true);
}

// OnDeletion fires even while ClearNodes runs; everything after it is skipped then.
void TCustomzvTreeList::NodeDeleted(TzvTreeListNode* Node, TzvTreeListNode* PrevNode, TzvTreeListNode* NextNode,
                                    bool WasLast, bool WasVisible) {
  (void)WasLast;
  if (OnDeletion) OnDeletion(this, Node);
  if (FClearing) return;
  if (IsNodeSelected(Node)) SetNodeSelected(Node, false);
  if (!Destroying() && !FCacheUpkeepSuspended) ClearCaches();
  // With no roots left, every node reference is cleared, and the whole control repaints unless
  // locked or destroying.
  if (FNodes.empty()) {
    ResetNodeState();
    if (FLockCount == 0 && !Destroying()) {
      UpdateScrollBars();
      Invalidate();
    }
    return;
  }
  TzvTreeListNode* P = nullptr;
  // P is the node the repaint starts from. Top, focus and anchor each prefer PrevNode and fall
  // back to NextNode.
  if (Node == FTopVisibleNode) {
    SetTopVisibleNode(PrevNode);
    if (!FTopVisibleNode) SetTopVisibleNode(NextNode);
    P = FTopVisibleNode;
  }
  if (Node == FFocusedNode) {
    FFocusedNode = PrevNode ? PrevNode : NextNode;
    if (!P) P = FFocusedNode;
  }
  if (Node == FPrevFocusedNode) FPrevFocusedNode = nullptr;
  if (Node == FSelectionAnchor) FSelectionAnchor = PrevNode ? PrevNode : NextNode;
  if (Node == FPressedNode) FPressedNode = nullptr;
  if (Node == FHoveredNode) FHoveredNode = nullptr;
  if (Node == FPressHitInfo.Node) FPressHitInfo.Node = nullptr;
  EndEditing();
  // The caches cleared above are rebuilt only for a visible node outside an update lock. Otherwise
  // they stay invalid for the next layout.
  if (WasVisible) {
    if (FLockCount == 0 && !Destroying()) BuildCaches();
    if (!P) P = PrevNode ? PrevNode : NextNode;
    if (P) InvalidateNode(P, true);
  }
}

// Each Do* forwards to its event with the tree list as sender and does nothing when the event is
// unassigned.
void TCustomzvTreeList::DoCollapsed(TzvTreeListNode* Node) { if (OnCollapsed) OnCollapsed(this, Node); }
void TCustomzvTreeList::DoEdited(TzvTreeListNode* Node) { if (OnEdited) OnEdited(this, Node); }
void TCustomzvTreeList::DoExpanded(TzvTreeListNode* Node) { if (OnExpanded) OnExpanded(this, Node); }
void TCustomzvTreeList::DoCollapsing(TzvTreeListNode* Node, bool& Allow) {
  if (OnCollapsing) OnCollapsing(this, Node, Allow);
}
void TCustomzvTreeList::DoEditing(TzvTreeListNode* Node, bool& Allow) { if (OnEditing) OnEditing(this, Node, Allow); }
void TCustomzvTreeList::DoExpanding(TzvTreeListNode* Node, bool& Allow) {
  if (OnExpanding) OnExpanding(this, Node, Allow);
}
void TCustomzvTreeList::DoChangeColumn(TzvTreeListNode* Node, int Column) {
  if (OnChangeColumn) OnChangeColumn(this, Node, Column);
}
void TCustomzvTreeList::DoChangeLeftCoord() { if (OnChangeLeftCoord) OnChangeLeftCoord(this); }
void TCustomzvTreeList::DoChangeNode(TzvTreeListNode* OldNode, TzvTreeListNode* Node) {
  if (OnChangeNode) OnChangeNode(this, OldNode, Node);
}

// Recurses through every descendant whatever its expansion, and only text nodes drop the cell. The
// recursion depth equals the tree depth.
void TCustomzvTreeList::DeleteColumnData(TzvTreeListNode* Node, int ColumnIndex) {
  if (auto* Text = dynamic_cast<TzvTreeListTextNode*>(Node)) Text->DeleteCellText(ColumnIndex);
  for (int I = 0; I < Node->Count(); ++I) DeleteColumnData(Node->Items(I), ColumnIndex);
}

// The base always reports success once the node is focused.
bool TCustomzvTreeList::TryFocusNode(TzvTreeListNode* Node) {
  Node->SetFocused(true);
  return true;
}

// The base ignores where the press was and whether the node was focused, and answers from the
// show-button-always option alone.
bool TCustomzvTreeList::CanShowEditorOnMouseDown(int X, int Y, bool WasFocused) {
  (void)X, (void)Y, (void)WasFocused;
  return IsShowButtonAlways();
}

// The base sort value is an empty string for every node and column.
Variant TCustomzvTreeList::GetNodeSortValue(TzvTreeListNode*, int) { return Variant(std::string()); }

// The event fires even when Node is already the top.
void TCustomzvTreeList::SetTopVisibleNode(TzvTreeListNode* Node) {
  FTopVisibleNode = Node;
  if (OnChangeTopVisibleNode) OnChangeTopVisibleNode(this);
}

// ---- selection ----

void TCustomzvTreeList::ClearSelection() {
  // The base keeps no selection, so it only ends range selecting and reports a count change.
  FRangeSelecting = false;
  DoSelectedCountChange();
}

// Returns the sign of the visible index difference. Example: a node at row 5 and the anchor at row
// 2 give 3, so the result is 1. A node outside the visible rows counts as index -1.
int TCustomzvTreeList::CompareToAnchor(TzvTreeListNode* Node) {
  int D = GetVisibleIndex(Node) - GetVisibleIndex(FSelectionAnchor);
  return (D > 0) - (D < 0);
}

void TCustomzvTreeList::DoSelectedCountChange() {
  // Suppressed inside a selection bracket; EndSelectionUpdate fires it once at the end if the
  // count differs.
  if (Destroying() || FSelectionLockCount > 0) return;
  if (OnSelectedCountChange) OnSelectedCountChange(this);
}

void TCustomzvTreeList::SetNodeSelected(TzvTreeListNode*, bool) { DoSelectedCountChange(); }

int TCustomzvTreeList::CompareNodes(TzvTreeListNode* Node1, TzvTreeListNode* Node2) {
  // std::less gives a total order even on unrelated pointers, where built-in < does not promise
  // one, so the tie-break is consistent.
  std::less<TzvTreeListNode*> Less;
  return Less(Node1, Node2) ? -1 : Less(Node2, Node1) ? 1 : 0;
}
