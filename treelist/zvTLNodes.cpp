// Tree list nodes: shape, navigation, moves and deletion.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>

#include "platform/base/StringTable.h"
#include "platform/base/Guards.h"
#include "treelist/zvTL.h"

// Every node error below goes through this function and is raised as EInvalidzvTreeListOperation
// with the given message.
void TreeListError(const std::string& Msg) { throw EInvalidzvTreeListOperation(Msg); }

// A node cannot exist without an owner, because most methods below use FOwner without checking it.
TzvTreeListNode::TzvTreeListNode(TCustomzvTreeList* AOwner) : FOwner(AOwner) {
  if (!AOwner) TreeListError(LoadStr(SzvTLInvalidOwner));
}

// Only the child list itself is deleted here. The children are freed earlier, by DeleteChildren in
// BeforeDestruction.
TzvTreeListNode::~TzvTreeListNode() { delete FItems; }

// An index out of range returns nullptr instead of raising an error, and no index past Count()
// ever reaches the list.
TzvTreeListNode* TzvTreeListNode::Items(int Index) const noexcept {
  if (Index < 0 || Index >= Count()) return nullptr;
  return (*FItems)[size_t(Index)];
}

// Membership is decided by the child's parent pointer; the position then comes from the child's
// Index.
int TzvTreeListNode::IndexOf(const TzvTreeListNode* Child) const noexcept {
  if (!FItems || !Child || Child->FParent != this) return -1;
  return Child->Index();
}

// Sets every node's hint to its true position in one linear pass.
void TzvTreeListNode::RenumberSiblings(const TzvTreeListNodeList& List) noexcept {
  for (size_t I = 0; I < List.size(); ++I) List[I]->FIndexHint = int(I);
}

// Root nodes live in the owner's FNodes. For a node with a parent, this dereferences the parent's
// list, which Index checks for null before calling it.
TzvTreeListNodeList& TzvTreeListNode::Siblings() const { return FParent ? *FParent->FItems : FOwner->FNodes; }

// The child list is created on first use. LeaveParent and DetachChildren delete it again once it
// is empty.
TzvTreeListNodeList& TzvTreeListNode::ChildList() {
  if (!FItems) FItems = new TzvTreeListNodeList;
  return *FItems;
}

// Walks by sibling steps stay linear: the hint answers at once, and an insertion or removal near
// the node moves it by only a few places. Past those the list is renumbered once.
int TzvTreeListNode::Index() const {
  // A parent without a child list cannot hold this node, so the result is -1.
  if (FParent && !FParent->FItems) return -1;
  const auto& List = Siblings();
  const int Size = int(List.size());
  const int Hint = FIndexHint;
  if (Hint < Size && List[size_t(Hint)] == this) return Hint;
  constexpr int Near = 8;
  // Searches outward from the hint and saves the place it finds. Example: hint 5, node now at 7,
  // found on the second step and stored as 7. Both directions are bounds-checked, because removals
  // can leave the hint past the end.
  for (int D = 1; D <= Near; ++D) {
    if (Hint + D < Size && List[size_t(Hint + D)] == this) return FIndexHint = Hint + D;
    if (Hint - D >= 0 && Hint - D < Size && List[size_t(Hint - D)] == this) return FIndexHint = Hint - D;
  }
  // Past eight places the whole list is searched. A found node renumbers all its siblings, so
  // their next calls answer at once; a missing node gives -1 and leaves the hints as they are.
  auto It = std::find(List.begin(), List.end(), this);
  if (It == List.end()) return -1;
  RenumberSiblings(List);
  return FIndexHint;
}

// Counts the ancestors, so a root node is level 0.
int TzvTreeListNode::Level() const noexcept {
  int Result = 0;
  for (auto* P = FParent; P; P = P->FParent) ++Result;
  return Result;
}

// A node not found in its sibling list has no next sibling.
TzvTreeListNode* TzvTreeListNode::GetNextSibling() const {
  int I = Index();
  if (I < 0) return nullptr;
  auto& List = Siblings();
  return size_t(I) + 1 < List.size() ? List[size_t(I) + 1] : nullptr;
}

TzvTreeListNode* TzvTreeListNode::GetPrevSibling() const {
  int I = Index();
  return I > 0 ? Siblings()[size_t(I) - 1] : nullptr;
}

// Moves in pre-order: to the first child, otherwise to the next sibling of the nearest node on the
// way up that has one. Expansion is ignored here.
TzvTreeListNode* TzvTreeListNode::GetNext() const {
  if (Count() > 0) return Items(0);
  for (const TzvTreeListNode* N = this; N; N = N->FParent)
    if (auto* Sibling = N->GetNextSibling()) return Sibling;
  return nullptr;
}

// The reverse of GetNext: the deepest last descendant of the previous sibling, or else the parent.
TzvTreeListNode* TzvTreeListNode::GetPrev() const {
  TzvTreeListNode* Result = GetPrevSibling();
  if (!Result) return FParent;
  while (Result->Count() > 0) Result = Result->GetLastChild();
  return Result;
}

TzvTreeListNode* TzvTreeListNode::GetNextVisible() const { return FOwner->GetNextVisibleNode(this); }

// With valid caches, the previous visible row is read from the owner's row list. Otherwise it
// walks like GetPrev, but descends only into expanded nodes.
TzvTreeListNode* TzvTreeListNode::GetPrevVisible() const {
  if (FOwner->FCachesValid) {
    int Row = FOwner->GetVisibleIndex(this);
    return Row > 0 ? FOwner->GetVisibleNode(Row - 1) : nullptr;
  }
  TzvTreeListNode* Result = GetPrevSibling();
  if (!Result) return FParent;
  while (Result->FExpanded && Result->Count() > 0) Result = Result->GetLastChild();
  return Result;
}

// True only for a proper ancestor: a node is not its own parent, and MoveTo relies on this.
bool TzvTreeListNode::HasAsParent(const TzvTreeListNode* Node) const noexcept {
  if (!Node) return false;
  for (auto* P = FParent; P; P = P->FParent)
    if (P == Node) return true;
  return false;
}

// Compares with the last element of the list directly instead of computing Index.
bool TzvTreeListNode::IsLast() const {
  auto& List = Siblings();
  return !List.empty() && List.back() == this;
}

bool TzvTreeListNode::IsVisible() const { return FOwner->IsNodeVisible(this); }
int TzvTreeListNode::VisibleIndex() const { return FOwner->GetVisibleIndex(this); }

std::string TzvTreeListNode::Strings(int Column) { return FOwner->GetNodeText(this, Column); }
void TzvTreeListNode::SetStrings(int Column, const std::string& Text) { FOwner->SetNodeText(this, Column, Text); }
Variant TzvTreeListNode::Values(int Column) { return FOwner->GetNodeValue(this, Column); }
int TzvTreeListNode::ImageIndex() { return FOwner->GetNodeImageIndex(this); }
int TzvTreeListNode::SelectedIndex() { return FOwner->GetNodeSelectedIndex(this); }
int TzvTreeListNode::StateIndex() { return FOwner->GetNodeStateIndex(this); }
bool TzvTreeListNode::Focused() const { return FOwner->FocusedNode() == this; }

// Removing the focus sets the owner's focused node to nullptr. The focused column is kept either
// way.
void TzvTreeListNode::SetFocused(bool Value) {
  if (Value == Focused()) return;
  FOwner->SetFocusedNode(Value ? this : nullptr, FOwner->FocusedColumn(), true);
}

// Without multi-select, a node is selected exactly when it is focused.
bool TzvTreeListNode::Selected() { return FOwner->IsMultiSelect() ? FOwner->IsNodeSelected(this) : Focused(); }
void TzvTreeListNode::SetSelected(bool Value) { FOwner->SetNodeSelected(this, Value); }

void TzvTreeListNode::SetHasChildren(bool Value) {
  if (Value == FHasChildren) return;
  // The flag cannot be cleared while real children exist. Example: false with two children keeps
  // it true, but the node is still repainted.
  FHasChildren = Value || Count() > 0;
  FOwner->InvalidateNode(this, false);
}

// BeforeNode must be a child of this node; nullptr appends at the end. The owner's CreateNode
// makes the node, and it is linked in before NodeAdded so the owner sees it already in place.
TzvTreeListNode* TzvTreeListNode::InsertChild(TzvTreeListNode* BeforeNode) {
  int At = -1;
  if (BeforeNode) {
    At = IndexOf(BeforeNode);
    if (At < 0) TreeListError("The node to insert before is not a child of this node");
  }
  TzvTreeListNode* Node = FOwner->CreateNode();
  Node->FParent = this;
  auto& List = ChildList();
  if (At < 0)
    List.push_back(Node);
  else
    List.insert(List.begin() + At, Node);
  // The hint is set to the exact place, so the first Index call answers at once.
  Node->FIndexHint = At < 0 ? int(List.size()) - 1 : At;
  SetHasChildren(true);
  FOwner->NodeAdded(Node);
  return Node;
}

// Nothing happens for a node without the children flag or already in the requested state. The
// expanding or collapsing handler can veto the change.
void TzvTreeListNode::SetExpanded(bool Value) {
  if (!FHasChildren || Value == FExpanded) return;
  bool Allow = true;
  if (Value)
    FOwner->DoExpanding(this, Allow);
  else
    FOwner->DoCollapsing(this, Allow);
  if (!Allow) return;
  if (!Value) {
    // The top row moves even when the focus then refuses to leave the subtree.
    if (FOwner->TopVisibleNode() && FOwner->TopVisibleNode()->HasAsParent(this)) FOwner->SetTopVisibleNode(this);
    // If the focus inside the subtree cannot move to this node, the collapse stops here, after the
    // top row has already moved.
    if (FOwner->FocusedNode() && FOwner->FocusedNode()->HasAsParent(this) && !FOwner->TryFocusNode(this)) return;
  }
  FExpanded = Value;
  // While updates are locked, or while the owner is being destroyed, the cached visible rows are
  // dropped instead of rebuilt.
  if (FOwner->FLockCount == 0 && !FOwner->Destroying())
    FOwner->BuildCaches();
  else
    FOwner->DropVisibleRows();
  FOwner->InvalidateNode(this, true);
  if (Value)
    FOwner->DoExpanded(this);
  else
    FOwner->DoCollapsed(this);
}

void TzvTreeListNode::Expand(bool Recursive) {
  if (!FHasChildren) return;
  // One update scope spans the whole recursive expansion. Each parent is expanded before its
  // children, and children without the children flag return at once.
  TUpdateScope Bracket(FOwner);
  SetExpanded(true);
  if (Recursive)
    for (int I = 0; I < Count(); ++I) Items(I)->Expand(true);
}

void TzvTreeListNode::Collapse(bool Recursive) {
  if (Recursive)
    for (int I = 0; I < Count(); ++I) Items(I)->Collapse(true);
  // Children are collapsed first, deepest first, then this node. There is no update scope here, so
  // with no lock held each SetExpanded rebuilds the caches.
  SetExpanded(false);
}

void TzvTreeListNode::MakeVisible() { FOwner->MakeNodeVisible(this); }

// Outside a clear, each child's Free runs its BeforeDestruction, which takes the child out of this
// list through LeaveParent. So the first child is freed repeatedly until the list is empty.
void TzvTreeListNode::DeleteChildren() {
  if (FOwner->FClearing) {
    // Children of a sweep skip their unlinking: the list is detached first and freed here.
    TzvTreeListNodeList* List = FItems;
    FItems = nullptr;
    if (!List) return;
    // The holder frees the detached list even when an exception is raised again below.
    std::unique_ptr<TzvTreeListNodeList> Holder(List);
    // A raising deletion handler frees nothing less: the first exception goes on after the sweep.
    std::exception_ptr First;
    for (auto* Child : *List) {
      try {
        Child->Free();
      } catch (...) {
        if (!First) First = std::current_exception();
      }
    }
    if (First) std::rethrow_exception(First);
    return;
  }
  while (Count() > 0) Items(0)->Free();
}

// Appends the children to List without clearing what List already holds.
void TzvTreeListNode::CopyChildrenTo(TzvTreeListNodeList& List) const {
  if (FItems) List.insert(List.end(), FItems->begin(), FItems->end());
}

// Takes this node out of its sibling list; a parent left without children collapses.
void TzvTreeListNode::LeaveParent() {
  // The index is found before unlinking, while the node is still in its list.
  const int At = Index();
  if (!FParent) {
    // A root node is erased from the owner's list; if it is not found, the list is left unchanged.
    if (At >= 0) FOwner->FNodes.erase(FOwner->FNodes.begin() + At);
    return;
  }
  TzvTreeListNode* P = FParent;
  if (!P->FItems) return;
  auto& List = *P->FItems;
  if (At >= 0) List.erase(List.begin() + At);
  // An emptied child list is deleted. The flag comes from the owner's HasChildNodes rather than
  // being cleared outright, and the parent is collapsed.
  if (List.empty()) {
    delete P->FItems;
    P->FItems = nullptr;
    P->SetHasChildren(FOwner->HasChildNodes(P));
    P->FExpanded = false;
  }
}

// No checks are made here, and neither the hints nor the caches are updated: MoveTo does the
// checks and the cache rebuild. The two child modes append or prepend under Destination; every
// other mode makes the node a sibling of Destination.
void TzvTreeListNode::InternalMoveTo(TzvTreeListNode* Destination, TzvTreeListNodeAttachMode Mode) {
  LeaveParent();
  if (Mode == tnaAddChild || Mode == tnaAddChildFirst) {
    auto& List = Destination->ChildList();
    List.insert(Mode == tnaAddChild ? List.end() : List.begin(), this);
    FParent = Destination;
    Destination->FHasChildren = true;
    return;
  }
  TzvTreeListNode* NewParent = Destination->FParent;
  auto& List = NewParent ? NewParent->ChildList() : FOwner->FNodes;
  auto At = List.end();
  if (Mode == tnaAddFirst) At = List.begin();
  if (Mode == tnaInsert) {
    // tnaInsert goes before Destination. Its index is taken after this node has left, so it is
    // right even when both share a list. tnaAddFirst goes first; any other sibling mode appends.
    const int Place = Destination->Index();
    At = Place >= 0 ? List.begin() + Place : List.end();
  }
  List.insert(At, this);
  FParent = NewParent;
  // An only child moved onto itself has just left this parent, which cleared its flag.
  if (NewParent) NewParent->FHasChildren = true;
}

void TzvTreeListNode::MoveTo(TzvTreeListNode* Destination, TzvTreeListNodeAttachMode Mode) {
  // A null destination, or one inside this node's subtree, is refused without an error.
  if (!Destination || Destination->HasAsParent(this)) return;
  // Moving onto itself is allowed only in the sibling modes that append or prepend. There it moves
  // the node to an end of its own sibling list.
  if (Destination == this && (Mode == tnaAddChild || Mode == tnaAddChildFirst || Mode == tnaInsert)) return;
  TUpdateScope Bracket(FOwner);
  InternalMoveTo(Destination, Mode);
  // The focus is set directly, without the focus handlers. The caches are then rebuilt, and the
  // node is scrolled into view.
  FOwner->FFocusedNode = this;
  FOwner->BuildCaches();
  MakeVisible();
}

// Only a root node can be moved this way, and it is appended under NewParent. The owner's caches
// are not rebuilt here.
void TzvTreeListNode::MoveRootUnder(TzvTreeListNode* NewParent, int RootIndex) {
  auto& Roots = FOwner->FNodes;
  if (FParent || !NewParent || NewParent == this || NewParent->HasAsParent(this))
    TreeListError("Invalid move of a root node");
  // RootIndex is used only if it really points at this node; otherwise Index is used. A -1 from
  // Index becomes a huge value and fails the bound check below.
  size_t At = RootIndex >= 0 && size_t(RootIndex) < Roots.size() && Roots[size_t(RootIndex)] == this
                  ? size_t(RootIndex)
                  : size_t(unsigned(Index()));
  if (At >= Roots.size()) TreeListError("Invalid move of a root node");
  Roots.erase(Roots.begin() + std::ptrdiff_t(At));
  NewParent->ChildList().push_back(this);
  FParent = NewParent;
  NewParent->FHasChildren = true;
}

// Unlinks every child of Parent, or every root node when Parent is null, and appends them to List
// with null parents. Nothing is freed; AttachNode links them back in.
void TCustomzvTreeList::DetachChildren(TzvTreeListNode* Parent, TzvTreeListNodeList& List) {
  TzvTreeListNodeList* From = Parent ? Parent->FItems : &FNodes;
  if (!From) return;
  for (TzvTreeListNode* Child : *From) Child->FParent = nullptr;
  List.insert(List.end(), From->begin(), From->end());
  if (Parent) {
    delete Parent->FItems;
    Parent->FItems = nullptr;
    Parent->SetHasChildren(HasChildNodes(Parent));
    Parent->FExpanded = false;
  } else {
    FNodes.clear();
  }
}

void TCustomzvTreeList::AttachNode(TzvTreeListNode* Node, TzvTreeListNode* Parent) {
  // The node must be detached and must differ from Parent. A root node is appended to FNodes with
  // its parent pointer left null.
  if (Node->FParent || Node == Parent) TreeListError("Invalid attach of a node");
  if (!Parent) {
    FNodes.push_back(Node);
    return;
  }
  Parent->ChildList().push_back(Node);
  Node->FParent = Parent;
  Parent->FHasChildren = true;
}

// Lifts all children, in order, to the end of the root list, then collapses this node and focuses
// it directly, without the focus handlers.
void TzvTreeListNode::MoveChildrenToRoot() {
  if (FItems) {
    for (auto* Child : *FItems) {
      Child->FParent = nullptr;
      FOwner->FNodes.push_back(Child);
    }
    delete FItems;
    FItems = nullptr;
  }
  SetHasChildren(FOwner->HasChildNodes(this));
  FExpanded = false;
  FOwner->FFocusedNode = this;
}

void TzvTreeListNode::BeforeDestruction() {
  TObject::BeforeDestruction();
  // The deleting mark is set first, so the children being freed next see a deleting parent and are
  // not counted as visible.
  FDeleting = true;
  DeleteChildren();
  // The children are gone before the neighbours are looked up, so the next visible node found is
  // never one of them.
  TzvTreeListNode* PrevNode = nullptr;
  TzvTreeListNode* NextNode = nullptr;
  bool WasLast = false;
  bool WasVisible = false;
  // During a clear the neighbours are not looked up, and NodeDeleted receives nulls and false
  // values.
  bool Clearing = FOwner->FClearing;
  if (!Clearing) {
    PrevNode = GetPrevSiblingOrParent();
    NextNode = FOwner->GetNextVisibleNode(this);
    WasLast = IsLast();
    WasVisible = IsVisible() && !(FParent && FParent->FDeleting);
  }
  // While clearing, the owner empties its root list in one step and parents detach their lists first.
  if (FParent || !Clearing) LeaveParent();
  delete FItems;
  FItems = nullptr;
  // The owner is told last, with the neighbours that were gathered before the node was unlinked.
  FOwner->NodeDeleted(this, PrevNode, NextNode, WasLast, WasVisible);
}

// ---- text nodes ----

namespace {

// The packed texts: a 32-bit entry count, one 32-bit end offset per entry (into the characters), then
// the characters of every entry back to back. A block always holds at least one entry.
uint32_t Read32(const unsigned char* At) noexcept {
  // The values are copied byte by byte, so an offset needs no alignment.
  uint32_t Value;
  std::memcpy(&Value, At, sizeof Value);
  return Value;
}
void Write32(unsigned char* At, uint32_t Value) noexcept { std::memcpy(At, &Value, sizeof Value); }

// A null block counts as zero entries; no block is kept for zero entries.
uint32_t PackedCount(const unsigned char* Block) noexcept { return Block ? Read32(Block) : 0; }
// The end offset is relative to the start of the characters, not to the start of the block.
uint32_t PackedEnd(const unsigned char* Block, uint32_t Index) noexcept {
  return Read32(Block + 4 + 4 * size_t(Index));
}
// An entry starts where the one before it ends; the first entry starts at 0.
uint32_t PackedStart(const unsigned char* Block, uint32_t Index) noexcept {
  return Index ? PackedEnd(Block, Index - 1) : 0;
}
const unsigned char* PackedChars(const unsigned char* Block) noexcept {
  return Block + 4 + 4 * size_t(Read32(Block));
}

// Example: count 2, ends 3 and 5, characters "abcde". Entry 1 runs from 3 to 5, which is "de".
std::string_view PackedText(const unsigned char* Block, uint32_t Index) noexcept {
  uint32_t Start = PackedStart(Block, Index);
  return {reinterpret_cast<const char*>(PackedChars(Block)) + Start, PackedEnd(Block, Index) - Start};
}

// The bytes of a block, as its node gives it back.
size_t PackedBytes(const unsigned char* Block) noexcept {
  // The header, one offset per entry, then the characters up to the last end. Example: two entries
  // with last end 5 give 4 + 8 + 5 = 17 bytes; a null block gives 0.
  const uint32_t Count = PackedCount(Block);
  return Count ? 4 + 4 * size_t(Count) + PackedEnd(Block, Count - 1) : 0;
}

// A new block from Allocate for Block with the entries [Index, Index + Remove) replaced by Added entries,
// all empty but the last, which is Last; nil when no entry is left. Block itself is left alone.
template <class TAllocate>
unsigned char* PackedSplice(const unsigned char* Block, uint32_t Index, uint32_t Remove, uint32_t Added,
                            std::string_view Last, TAllocate&& Allocate) {
  // With a null block the count is 0, so Index and Remove must be 0 and only additions are made.
  uint32_t Count = PackedCount(Block);
  // Computed in 64 bits, so a count past 32 bits is caught below instead of wrapping around.
  uint64_t NewCount = uint64_t(Count) - Remove + Added;
  if (NewCount == 0) return nullptr;
  uint32_t Start = Block ? PackedStart(Block, Index) : 0;
  uint32_t RemovedEnd = Block ? PackedStart(Block, Index + Remove) : 0;
  uint32_t CharsSize = Count ? PackedEnd(Block, Count - 1) : 0;
  uint64_t LastSize = Added ? Last.size() : 0;
  // Example: ends 3, 5, 9, replacing entry 1 by "x": Start 3, RemovedEnd 5, 9 - 2 + 1 = 8
  // characters.
  uint64_t NewCharsSize = uint64_t(CharsSize) - (RemovedEnd - Start) + LastSize;
  if (NewCount > UINT32_MAX || NewCharsSize > UINT32_MAX) throw std::length_error("Node texts too long");
  size_t Size = 4 + 4 * size_t(NewCount) + size_t(NewCharsSize);
  auto* Result = static_cast<unsigned char*>(Allocate(Size));
  Write32(Result, uint32_t(NewCount));
  unsigned char* Ends = Result + 4;
  unsigned char* Chars = Result + 4 + 4 * size_t(NewCount);
  // Entries before Index keep their offsets and characters.
  if (Index) std::memcpy(Ends, Block + 4, 4 * size_t(Index));
  if (Start) std::memcpy(Chars, PackedChars(Block), Start);
  // Every added entry ends at Start, so it is empty, except the last one, which ends after Last.
  for (uint32_t I = 0; I < Added; ++I)
    Write32(Ends + 4 * (size_t(Index) + I), uint32_t(Start + (I + 1 == Added ? LastSize : 0)));
  if (LastSize) std::memcpy(Chars + Start, Last.data(), LastSize);
  // Entries after the removed ones move by the change in characters.
  int64_t Shift = int64_t(Start + LastSize) - int64_t(RemovedEnd);
  for (uint32_t I = Index + Remove; I < Count; ++I)
    Write32(Ends + 4 * (size_t(I) - Remove + Added), uint32_t(int64_t(PackedEnd(Block, I)) + Shift));
  if (CharsSize > RemovedEnd)
    std::memcpy(Chars + Start + LastSize, PackedChars(Block) + RemovedEnd, CharsSize - RemovedEnd);
  return Result;
}

[[noreturn]] void CellIndexError(int Index) {
  throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

}  // namespace

TzvTreeListTextNode::TzvTreeListTextNode(TCustomzvTreeList* AOwner) : TzvTreeListNode(AOwner) {}

TzvTreeListTextNode::~TzvTreeListTextNode() {
  // A descendant that keeps the block elsewhere has given it back already (ReleaseTexts).
  std::free(FPacked);
  // The string-list form is owned by the node and freed with it.
  if (FStrings) FStrings->Free();
}

// A failed allocation is raised as bad_alloc, so callers never get a null block.
void* TzvTreeListTextNode::AllocateTexts(size_t Size) {
  void* Block = std::malloc(Size);
  if (!Block) throw std::bad_alloc();
  return Block;
}

void TzvTreeListTextNode::FreeTexts(void* Block, size_t) noexcept { std::free(Block); }

// Frees the packed block and leaves the node with no packed texts.
void TzvTreeListTextNode::ReleaseTexts() noexcept { ReplacePacked(nullptr); }

void TzvTreeListTextNode::ReplacePacked(unsigned char* Block) const noexcept {
  // The size passed to FreeTexts is computed by PackedBytes. The const_cast exists because
  // TextList, a const method, calls this.
  if (FPacked) const_cast<TzvTreeListTextNode*>(this)->FreeTexts(FPacked, PackedBytes(FPacked));
  FPacked = Block;
}

// Switches to the string-list form once; from then on FStrings is the only form. The list stays
// owned until release, so an exception while copying frees it and leaves the packed block in
// place.
TStringList* TzvTreeListTextNode::TextList() const {
  if (FStrings) return FStrings;
  TOwned<TStringList> List = MakeOwned<TStringList>();
  uint32_t Count = PackedCount(FPacked);
  List->SetCapacity(int(Count));
  for (uint32_t I = 0; I < Count; ++I) List->Add(std::string(PackedText(FPacked, I)));
  ReplacePacked(nullptr);
  FStrings = List.release();
  return FStrings;
}

int TzvTreeListTextNode::CellTextCount() const noexcept {
  return FStrings ? FStrings->Count() : int(PackedCount(FPacked));
}

// An index out of range gives an empty string instead of an error.
std::string TzvTreeListTextNode::CellText(int Index) const {
  if (Index < 0 || Index >= CellTextCount()) return {};
  return FStrings ? FStrings->Get(Index) : std::string(PackedText(FPacked, uint32_t(Index)));
}

// Returns false in the string-list form, where the caller must use CellText. A packed view points
// into the block and is valid only until the next change of the texts.
bool TzvTreeListTextNode::CellTextView(int Index, std::string_view& Text) const noexcept {
  if (FStrings) return false;
  Text = Index < 0 || Index >= CellTextCount() ? std::string_view() : PackedText(FPacked, uint32_t(Index));
  return true;
}

// A negative index raises an error, and an index past the end pads with empty entries. Example:
// two entries and Index 4 splice at 2, removing none and adding three; entries 2 and 3 are empty
// and entry 4 is Value.
void TzvTreeListTextNode::SetCellText(int Index, const std::string& Value) {
  if (Index < 0) CellIndexError(Index);
  if (FStrings) {
    while (FStrings->Count() <= Index) FStrings->Add(std::string());
    FStrings->Put(Index, Value);
    return;
  }
  uint32_t Count = PackedCount(FPacked);
  auto Allocate = [this](size_t Size) { return AllocateTexts(Size); };
  unsigned char* Block = uint32_t(Index) < Count
                             ? PackedSplice(FPacked, uint32_t(Index), 1, 1, Value, Allocate)
                             : PackedSplice(FPacked, Count, 0, uint32_t(Index) - Count + 1, Value, Allocate);
  ReplacePacked(Block);
}

// Replaces the first Count entries and keeps any entries past Count, building one new block in a
// single pass. A Count of zero or less changes nothing.
void TzvTreeListTextNode::SetCellTexts(const std::string* Texts, int Count) {
  if (Count <= 0) return;
  if (FStrings) {
    for (int I = 0; I < Count; ++I) SetCellText(I, Texts[I]);
    return;
  }
  const uint32_t Old = PackedCount(FPacked);
  const uint64_t NewCount = std::max<uint64_t>(Old, uint64_t(Count));
  // The kept tail runs from the start of entry Count to the end of the last entry. When Count
  // reaches Old, nothing is kept and both values are 0.
  const uint32_t KeptStart = uint32_t(Count) < Old ? PackedStart(FPacked, uint32_t(Count)) : 0;
  const uint32_t KeptEnd = uint32_t(Count) < Old ? PackedEnd(FPacked, Old - 1) : 0;
  uint64_t CharsSize = KeptEnd - KeptStart;
  for (int I = 0; I < Count; ++I) CharsSize += Texts[I].size();
  if (NewCount > UINT32_MAX || CharsSize > UINT32_MAX) throw std::length_error("Node texts too long");
  auto* Block = static_cast<unsigned char*>(AllocateTexts(4 + 4 * size_t(NewCount) + size_t(CharsSize)));
  Write32(Block, uint32_t(NewCount));
  unsigned char* Ends = Block + 4;
  unsigned char* Chars = Ends + 4 * size_t(NewCount);
  uint32_t End = 0;
  for (int I = 0; I < Count; ++I) {
    if (!Texts[I].empty()) std::memcpy(Chars + End, Texts[I].data(), Texts[I].size());
    End += uint32_t(Texts[I].size());
    Write32(Ends + 4 * size_t(I), End);
  }
  // Offsets of the kept entries are rebased onto the new characters. Example: kept start 10, new
  // texts totalling 4, old end 15 gives 15 - 10 + 4 = 9.
  for (uint32_t I = uint32_t(Count); I < Old; ++I)
    Write32(Ends + 4 * size_t(I), PackedEnd(FPacked, I) - KeptStart + End);
  if (KeptEnd > KeptStart) std::memcpy(Chars + End, PackedChars(FPacked) + KeptStart, KeptEnd - KeptStart);
  ReplacePacked(Block);
}

// An index out of range is ignored. Removing the only entry leaves no packed block.
void TzvTreeListTextNode::DeleteCellText(int Index) {
  if (Index < 0 || Index >= CellTextCount()) return;
  if (FStrings) {
    FStrings->Delete(Index);
    return;
  }
  ReplacePacked(PackedSplice(FPacked, uint32_t(Index), 1, 0, {}, [this](size_t Size) { return AllocateTexts(Size); }));
}

// Negative indices raise an error. Both forms pad up to the larger index; the string-list form
// moves the attached object along with the text.
void TzvTreeListTextNode::MoveCellText(int FromIndex, int ToIndex) {
  if (FromIndex < 0) CellIndexError(FromIndex);
  if (ToIndex < 0) CellIndexError(ToIndex);
  int Last = std::max(FromIndex, ToIndex);
  if (FStrings) {
    while (FStrings->Count() <= Last) FStrings->Add(std::string());
    std::string Text = FStrings->Strings(FromIndex);
    TObject* Object = FStrings->Objects(FromIndex);
    FStrings->Delete(FromIndex);
    FStrings->InsertObject(ToIndex, Text, Object);
    return;
  }
  if (CellTextCount() <= Last) SetCellText(Last, std::string());
  // Padding happens even when the entry does not move.
  if (FromIndex == ToIndex) return;
  // In place: the characters of the entries between the two places rotate by the moved entry's length,
  // and only their end offsets change. Moving a column does this for every node.
  const uint32_t From = uint32_t(FromIndex), To = uint32_t(ToIndex);
  const uint32_t Lo = std::min(From, To), Hi = std::max(From, To);
  const uint32_t Start = PackedStart(FPacked, Lo), End = PackedEnd(FPacked, Hi);
  const uint32_t Length = PackedEnd(FPacked, From) - PackedStart(FPacked, From);
  unsigned char* Chars = FPacked + 4 + 4 * size_t(PackedCount(FPacked));
  unsigned char* Ends = FPacked + 4;
  if (From < To) {
    // Example: "ab", "c", "def" (ends 2, 3, 6), moving 0 to 2. The characters rotate to "cdefab"
    // and the ends become 1, 4, 6. Each loop reads an old offset before overwriting it, because it
    // runs away from the entry it reads.
    std::rotate(Chars + Start, Chars + Start + Length, Chars + End);
    for (uint32_t I = From; I < To; ++I) Write32(Ends + 4 * size_t(I), PackedEnd(FPacked, I + 1) - Length);
  } else {
    // Moving backwards, the moved entry's characters at the end of the range rotate to the front.
    // The entries from To + 1 to From take the old end before them plus Length, and entry To ends
    // at Start + Length.
    std::rotate(Chars + Start, Chars + End - Length, Chars + End);
    for (uint32_t I = From; I > To; --I) Write32(Ends + 4 * size_t(I), PackedEnd(FPacked, I - 1) + Length);
    Write32(Ends + 4 * size_t(To), Start + Length);
  }
}
