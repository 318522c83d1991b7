// The nodes of the class library's tree view: TTreeNode and TTreeNodes.

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/base/Filer.h"
#include "platform/base/Guards.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/vcl/ComCtrls.h"

namespace {

// The state bits a node keeps for its item while no window holds it.
constexpr UINT KeptStates =
    TVIS_EXPANDED | TVIS_EXPANDEDONCE | TVIS_CUT | TVIS_BOLD | TVIS_FOCUSED | TVIS_OVERLAYMASK | TVIS_STATEIMAGEMASK;

}  // namespace

// ---- TTreeNode ----

// Nodes of a large tree are many: keep one at two cache lines.
static_assert(sizeof(TTreeNode) <= 128);

TTreeNode::TTreeNode(TTreeNodes* AOwner) : FOwner(AOwner) {}

TTreeNode::~TTreeNode() = default;

TCustomTreeView* TTreeNode::TreeView() const noexcept { return FOwner ? FOwner->Owner() : nullptr; }

HWND TTreeNode::Handle() const { return TreeView()->Handle(); }

void TTreeNode::PrefetchItem() const noexcept {
  if (!FItemId || !FOwner) return;
  TCustomTreeView* T = FOwner->FOwner;
  if (T->FItemPrefetchWnd && T->HandleAllocated() && T->FItemPrefetchWnd == T->Handle())
    T->FItemPrefetch.Prefetch(T->FItemPrefetch.Items, FItemId);
}

// The order matters: FDeleting goes first so that SetText, SetData and Delete do nothing
// re-entrant while the node is being torn down. The saved pointers are then cleared so that no
// field of the view points at a freed node. Unlink and the owner's count come last.
void TTreeNode::BeforeDestruction() {
  FDeleting = true;
  TCustomTreeView* T = TreeView();
  // A single TVM_DELETEITEM removes this item and every item under it from the window.
  if (FItemId && FOwner->WindowHolds()) {
    // The window announces the children and then this item; the children's nodes go with theirs.
    SendMessage(Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(FItemId));
  }
  while (FLastChild) FLastChild->Free();
  // Cleared so that no later message during the rest of the teardown can name the deleted item.
  FItemId = nullptr;
  // Without a window (or an item) no announcement came: tell OnDeletion here.
  if (!FDeletionTold && !T->ComponentState().Contains(csDestroying)) T->Delete(this);
  if (T->FSavedSelected == this) T->FSavedSelected = nullptr;
  if (T->FSavedTop == this) T->FSavedTop = nullptr;
  if (T->FSavedDropTarget == this) T->FSavedDropTarget = nullptr;
  if (T->FDragNode == this) T->FDragNode = nullptr;
  if (T->FLastDropTarget == this) T->FLastDropTarget = nullptr;
  if (T->FChangeNode == this) T->FChangeNode = nullptr;
  // Lets a running InsertItem see that the node it is inserting has been destroyed by a handler of
  // that insertion.
  if (T->FInsertingNode == this) T->FInsertedGone = true;
  Unlink();
  // The owner's total is decremented here and not in Unlink, because MoveTo also uses Unlink and
  // keeps the node.
  --FOwner->FCount;
  FOwner->ChangedStructure();
  TPersistent::BeforeDestruction();
}

// Takes the node out of its sibling list, which is either its parent's children or the owner's
// roots. For example, removing B from A,B,C gives A.FNext = C and C.FPrev = A, and First and Last
// stay as they were. Removing an only child leaves First and Last both null. The owner's FCount is
// left unchanged.
void TTreeNode::Unlink() {
  TTreeNode*& First = FParent ? FParent->FFirstChild : FOwner->FFirst;
  TTreeNode*& Last = FParent ? FParent->FLastChild : FOwner->FLast;
  if (FPrev)
    FPrev->FNext = FNext;
  else
    First = FNext;
  if (FNext)
    FNext->FPrev = FPrev;
  else
    Last = FPrev;
  if (FParent) --FParent->FCount;
  FPrev = FNext = nullptr;
  FParent = nullptr;
}

// Inserts the node right after Prev in Parent's child list, or in the root list when Parent is
// null. A null Prev makes the node the first. For example, with children A,C and Prev = A, the
// list becomes A,this,C. Prev must already be a child of Parent.
void TTreeNode::LinkAfter(TTreeNode* Parent, TTreeNode* Prev) {
  FParent = Parent;
  TTreeNode*& First = Parent ? Parent->FFirstChild : FOwner->FFirst;
  TTreeNode*& Last = Parent ? Parent->FLastChild : FOwner->FLast;
  FPrev = Prev;
  FNext = Prev ? Prev->FNext : First;
  if (Prev)
    Prev->FNext = this;
  else
    First = this;
  if (FNext)
    FNext->FPrev = this;
  else
    Last = this;
  if (Parent) ++Parent->FCount;
}

// Copies through the setters, so items the window holds are updated and sorted siblings are
// re-sorted at once. Data copies the pointer value only. Selection and drop target are changed on
// the view, which has one of each.
void TTreeNode::Assign(TPersistent* Source) {
  auto* N = dynamic_cast<TTreeNode*>(Source);
  if (!N) {
    TPersistent::Assign(Source);
    return;
  }
  SetText(N->Text());
  SetData(N->Data());
  SetImageIndex(N->ImageIndex());
  SetSelectedIndex(N->SelectedIndex());
  SetStateIndex(N->StateIndex());
  SetOverlayIndex(N->OverlayIndex());
  SetFocused(N->Focused());
  SetDropTarget(N->DropTarget());
  SetCut(N->Cut());
  SetHasChildren(N->HasChildren());
}

// With no item held by a window, the answer comes from the states kept in FStates. Otherwise the
// window is asked, and only the bits in Mask are returned.
UINT TTreeNode::ItemState(UINT Mask) const {
  if (!FItemId || !FOwner->WindowHolds()) return FStates & Mask;
  TVITEM V;
  V.mask = TVIF_STATE | TVIF_HANDLE;
  V.hItem = FItemId;
  V.stateMask = Mask;
  SendMessage(Handle(), TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&V));
  return V.state & Mask;
}

void TTreeNode::SetItemState(UINT Mask, UINT State) {
  // The kept copy is updated even while the window holds the item, so the state survives when the
  // item is deleted and inserted again. Every bit in KeptStates lies in the low 16.
  FStates = std::uint16_t((FStates & ~Mask) | (State & Mask));
  if (!FItemId || !FOwner->WindowHolds()) return;
  TVITEM V;
  V.mask = TVIF_STATE | TVIF_HANDLE;
  V.hItem = FItemId;
  V.stateMask = Mask;
  V.state = State;
  SendMessage(Handle(), TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&V));
}

void TTreeNode::SetText(const std::string& Value) {
  FText = Value;
  if (FItemId && FOwner->WindowHolds()) {
    // The window still asks the node for the text; this tells it the text changed.
    TVITEM V;
    V.mask = TVIF_TEXT | TVIF_HANDLE;
    V.hItem = FItemId;
    V.pszText = LPSTR_TEXTCALLBACK;
    SendMessage(Handle(), TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&V));
  }
  // Re-sorts only the node's own sibling list, without recursion, so the node moves to its new
  // text order. This is skipped while the node is being deleted.
  const TSortType Sort = TreeView()->SortType();
  if ((Sort == stText || Sort == stBoth) && !FDeleting) {
    if (FParent)
      FParent->AlphaSort(false);
    else
      TreeView()->AlphaSort(false);
  }
}

void TTreeNode::SetData(void* Value) {
  FData = Value;
  // A data change affects order only when a compare handler exists, since text order does not
  // depend on data.
  const TSortType Sort = TreeView()->SortType();
  if ((Sort == stData || Sort == stBoth) && TreeView()->OnCompare && !FDeleting) {
    if (FParent)
      FParent->AlphaSort(false);
    else
      TreeView()->AlphaSort(false);
  }
}

namespace {

// Images are asked for when drawn (TVN_GETDISPINFO), so a change only needs the item drawn again.
void RefreshImages(TTreeNode* Node, UINT Mask) {
  // Callers check WindowHolds. This function also returns early for a node that has no item yet.
  if (!Node->ItemId() || !Node->TreeView()->HandleAllocated()) return;
  TVITEM V;
  V.mask = Mask | TVIF_HANDLE;
  V.hItem = Node->ItemId();
  V.iImage = I_IMAGECALLBACK;
  V.iSelectedImage = I_IMAGECALLBACK;
  SendMessage(Node->Handle(), TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&V));
}

}  // namespace

void TTreeNode::SetImageIndex(int Value) {
  FImageIndex = Value;
  if (FOwner->WindowHolds()) RefreshImages(this, TVIF_IMAGE);
}

void TTreeNode::SetSelectedIndex(int Value) {
  FSelectedIndex = Value;
  if (FOwner->WindowHolds()) RefreshImages(this, TVIF_SELECTEDIMAGE);
}

void TTreeNode::SetStateIndex(int Value) {
  FStateIndex = Value;
  // The state image index goes in bits 12 to 15, and only its low 4 bits are used. For example, 3
  // becomes INDEXTOSTATEIMAGEMASK(3) = 0x3000. Zero or a negative value clears the state image.
  SetItemState(TVIS_STATEIMAGEMASK, Value > 0 ? INDEXTOSTATEIMAGEMASK(UINT(Value) & 0xF) : 0);
}

void TTreeNode::SetOverlayIndex(int Value) {
  FOverlayIndex = Value;
  // The overlay is stored as one more than the index, in bits 8 to 11. For example, index 2 gives
  // 3 << 8 = 0x300. A negative index clears it.
  SetItemState(TVIS_OVERLAYMASK, Value >= 0 ? ((UINT(Value) + 1) & 0xF) << 8 : 0);
}

int TTreeNode::Level() const noexcept {
  int L = 0;
  // Counts ancestors, so a root node is level 0 and its child is level 1.
  for (TTreeNode* P = FParent; P; P = P->FParent) ++L;
  return L;
}

bool TTreeNode::HasChildren() {
  if (FItemId && FOwner->WindowHolds()) {
    TVITEM V;
    V.mask = TVIF_CHILDREN | TVIF_HANDLE;
    V.hItem = FItemId;
    SendMessage(Handle(), TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&V));
    return V.cChildren != 0;
  }
  // FHasChildren is a three-way flag: 1 and 0 are set explicitly, and -1 means "as the children
  // are". For example, a node with the flag at -1 and two children answers true.
  return FHasChildren >= 0 ? FHasChildren != 0 : FCount > 0;
}

void TTreeNode::SetHasChildren(bool Value) {
  // A set flag is the item's already: only this sets it, an insertion hands it over, and the window
  // changes it only from "no" to "as the children are".
  if (Value && FHasChildren == 1) return;
  // The flag is always stored, so an item inserted later carries it through cChildren.
  FHasChildren = Value ? 1 : 0;
  if (!FItemId || !FOwner->WindowHolds()) return;
  TVITEM V;
  V.mask = TVIF_CHILDREN | TVIF_HANDLE;
  V.hItem = FItemId;
  V.cChildren = Value ? 1 : 0;
  SendMessage(Handle(), TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&V));
}

bool TTreeNode::Expanded() { return ItemState(TVIS_EXPANDED) != 0; }

void TTreeNode::SetExpanded(bool Value) {
  if (Value)
    Expand(false);
  else
    Collapse(false);
}

TTreeNode* TTreeNode::Item(int Index) const {
  // Walks the sibling list, so the cost grows with Index. Any index outside 0 to Count-1 throws.
  if (Index < 0 || Index >= FCount) throw ETreeViewError("Tree node index out of range (" + std::to_string(Index) + ")");
  TTreeNode* N = FFirstChild;
  for (int I = 0; I < Index; ++I) N = N->FNext;
  return N;
}

int TTreeNode::Index() const noexcept {
  int I = 0;
  // The position among siblings, found by counting previous siblings.
  for (TTreeNode* N = FPrev; N; N = N->FPrev) ++I;
  return I;
}

int TTreeNode::AbsoluteIndex() const noexcept {
  // Uses the owner's cache only when this node is the one last looked up by TTreeNodes::Item.
  if (FOwner->FCacheNode == this) return FOwner->FCacheIndex;
  // Counts steps backward in pre-order until it passes the first root, starting from -1. For
  // example, the first child of the first root takes one step to reach the root and a second to
  // pass it, which gives 1.
  int I = -1;
  for (const TTreeNode* N = this; N; N = N->GetPrev()) ++I;
  return I;
}

int TTreeNode::IndexOf(const TTreeNode* Value) const noexcept {
  int I = 0;
  for (TTreeNode* N = FFirstChild; N; N = N->FNext, ++I)
    if (N == Value) return I;
  // -1 when Value is not a direct child of this node.
  return -1;
}

bool TTreeNode::HasAsParent(const TTreeNode* Value) const noexcept {
  // Checks strict ancestors only, so a node is not its own parent. A null Value gives false.
  if (!Value) return false;
  for (TTreeNode* P = FParent; P; P = P->FParent)
    if (P == Value) return true;
  return false;
}

TTreeNode* TTreeNode::GetNext() const noexcept {
  // Pre-order successor: the first child, otherwise the next sibling of this node or of its
  // nearest ancestor that has one. For example, for A with child A1, followed by B, A1's next is
  // B.
  if (FFirstChild) return FFirstChild;
  for (const TTreeNode* N = this; N; N = N->FParent)
    if (N->FNext) return N->FNext;
  return nullptr;
}

TTreeNode* TTreeNode::GetPrev() const noexcept {
  // Pre-order predecessor: the deepest last descendant of the previous sibling, or the parent when
  // there is no previous sibling.
  if (!FPrev) return FParent;
  TTreeNode* N = FPrev;
  while (N->FLastChild) N = N->FLastChild;
  return N;
}

TTreeNode* TTreeNode::GetNextVisible() {
  // Only a node whose ancestors are all expanded has a visible successor. A hidden node gets
  // nullptr.
  if (!IsVisible()) return nullptr;
  if (FFirstChild && Expanded()) return FFirstChild;
  for (TTreeNode* N = this; N; N = N->FParent)
    if (N->FNext) return N->FNext;
  return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() {
  if (!IsVisible()) return nullptr;
  if (!FPrev) return FParent;
  TTreeNode* N = FPrev;
  while (N->FLastChild && N->Expanded()) N = N->FLastChild;
  return N;
}

bool TTreeNode::IsVisible() {
  // True when every ancestor is expanded. Scrolling is not taken into account.
  for (TTreeNode* P = FParent; P; P = P->FParent)
    if (!P->Expanded()) return false;
  return true;
}

bool TTreeNode::Selected() { return TreeView()->Selected() == this; }

void TTreeNode::SetSelected(bool Value) {
  if (Value)
    TreeView()->SetSelected(this);
  else if (Selected())
    TreeView()->SetSelected(nullptr);
}

bool TTreeNode::Focused() { return ItemState(TVIS_FOCUSED) != 0; }
void TTreeNode::SetFocused(bool Value) { SetItemState(TVIS_FOCUSED, Value ? UINT(TVIS_FOCUSED) : 0u); }

bool TTreeNode::DropTarget() { return TreeView()->DropTarget() == this; }

void TTreeNode::SetDropTarget(bool Value) {
  if (Value)
    TreeView()->SetDropTarget(this);
  else if (DropTarget())
    TreeView()->SetDropTarget(nullptr);
}

bool TTreeNode::Cut() { return ItemState(TVIS_CUT) != 0; }
void TTreeNode::SetCut(bool Value) { SetItemState(TVIS_CUT, Value ? UINT(TVIS_CUT) : 0u); }

void TTreeNode::ExpandItem(bool Expand, bool Recurse) {
  TCustomTreeView* T = TreeView();
  // A node with the flag at -1 and no children, or with the flag at 0 and no children, cannot
  // expand. A node with the flag at 1 can expand before it has any children.
  const bool CanHave = FCount > 0 || FHasChildren == 1;
  // Acts only when the state would change and the view's CanExpand or CanCollapse allows it.
  if (CanHave && Expanded() != Expand && (Expand ? T->CanExpand(this) : T->CanCollapse(this))) {
    if (FItemId && FOwner->WindowHolds()) {
      // The scope raises the view's FManualNotify only for the duration of the message and
      // restores the old value afterward.
      TFlagScope Manual(T->FManualNotify, true);
      SendMessage(Handle(), TVM_EXPAND, Expand ? TVE_EXPAND : TVE_COLLAPSE, reinterpret_cast<LPARAM>(FItemId));
    } else {
      // Without a window item, the kept bits are changed instead. Expanding also sets
      // EXPANDEDONCE, and collapsing clears EXPANDED only.
      FStates = std::uint16_t(Expand ? (FStates | TVIS_EXPANDED | TVIS_EXPANDEDONCE) : (FStates & ~UINT(TVIS_EXPANDED)));
    }
    // The view's Expand or Collapse event is raised on both paths, with or without a window.
    if (Expand)
      T->Expand(this);
    else
      T->Collapse(this);
  }
  // Recursion covers every child, including the case where this node itself was not changed.
  if (Recurse)
    for (TTreeNode* N = FFirstChild; N; N = N->FNext) N->ExpandItem(Expand, true);
}

void TTreeNode::Expand(bool Recurse) { ExpandItem(true, Recurse); }
void TTreeNode::Collapse(bool Recurse) { ExpandItem(false, Recurse); }

void TTreeNode::MakeVisible() {
  if (FItemId && FOwner->WindowHolds())
    SendMessage(Handle(), TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(FItemId));
  else
    for (TTreeNode* P = FParent; P; P = P->FParent) P->FStates |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
}

bool TTreeNode::EditText() {
  if (!FItemId || !FOwner->WindowHolds()) return false;
  // True when the window started an edit, which it reports by a nonzero result.
  return SendMessage(Handle(), TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(FItemId)) != 0;
}

void TTreeNode::EndEdit(bool Cancel) {
  if (FOwner->WindowHolds()) SendMessage(Handle(), TVM_ENDEDITLABELNOW, Cancel, 0);
}

TRect TTreeNode::DisplayRect(bool TextOnly) {
  TRect R{};
  if (!FItemId || !FOwner->WindowHolds()) return R;
  // An empty rectangle means the item is not shown or the call failed.
  if (!TreeView_GetItemRect(Handle(), FItemId, &R, TextOnly)) R = {};
  return R;
}

void TTreeNode::Delete() {
  // Avoids freeing a node a second time while it is already being destroyed, for example from a
  // handler told of its deletion.
  if (!FDeleting) Free();
}

void TTreeNode::DeleteChildren() {
  while (FFirstChild) FFirstChild->Delete();
  // Back to "as the children are". With no children left, HasChildren now answers false, and the
  // window is told the same.
  FHasChildren = -1;
  if (FItemId && FOwner->WindowHolds()) {
    TVITEM V;
    V.mask = TVIF_CHILDREN | TVIF_HANDLE;
    V.hItem = FItemId;
    V.cChildren = 0;
    SendMessage(Handle(), TVM_SETITEM, 0, reinterpret_cast<LPARAM>(&V));
  }
}

void TTreeNode::MoveTo(TTreeNode* Destination, TNodeAttachMode Mode) {
  // Refused before anything changes: the node would end inside its own subtree.
  if (Destination == this || (Destination && Destination->HasAsParent(this)))
    throw ETreeViewError("Cannot move the node \"" + Text() + "\" into its own subtree");
  // A destination in another tree is ignored without any error.
  if (Destination && Destination->FOwner != FOwner) return;
  TTreeNode* Parent = nullptr;
  TTreeNode* Prev = nullptr;
  // naAdd and naAddChild append at the end, naAddFirst and naAddChildFirst take the first place,
  // and naInsert places the node before Destination. With a null Destination, naAdd and naInsert
  // go to the end of the roots, and the first-place modes go to the front of the roots.
  switch (Mode) {
    case naAdd:
      Parent = Destination ? Destination->FParent : nullptr;
      Prev = Parent ? Parent->FLastChild : FOwner->FLast;
      break;
    case naAddFirst: Parent = Destination ? Destination->FParent : nullptr; break;
    case naAddChild:
      Parent = Destination;
      Prev = Parent ? Parent->FLastChild : FOwner->FLast;
      break;
    case naAddChildFirst: Parent = Destination; break;
    case naInsert:
      if (Destination) {
        Parent = Destination->FParent;
        Prev = Destination->FPrev;
      } else {
        Prev = FOwner->FLast;
      }
      break;
  }
  // The node is unlinked before it is relinked, so it cannot follow itself. For example, in A,B,C,
  // C.MoveTo(A, naAdd) gives Prev = C, which becomes B, and C stays last.
  if (Prev == this) Prev = FPrev;
  TCustomTreeView* T = TreeView();
  const bool Holds = FItemId && FOwner->WindowHolds();
  if (Holds) {
    // Keep each item's state on its node while the items are away.
    TTreeNode* SelectedNode = T->Selected();
    // The selection is remembered only if it lies inside the moving subtree, because only those
    // items are deleted.
    if (SelectedNode != this && !(SelectedNode && SelectedNode->HasAsParent(this))) SelectedNode = nullptr;
    // Walks the subtree in pre-order and stops at the first node outside it.
    for (TTreeNode* N = this; N && (N == this || N->HasAsParent(this)); N = N->GetNext())
      N->FStates = std::uint16_t(N->ItemState(KeptStates));
    TTreeNode* const OuterMoving = T->FMoving;
    T->FMoving = this;  // the items' announcements leave the nodes alone
    // A handler told of the deletion (a selection that moves a record, say) may move this node itself:
    // the items it gave the subtree then go too, or every node would keep a second item.
    for (HTREEITEM Item = FItemId; Item && FOwner->WindowHolds(); Item = FItemId) {
      SendMessage(Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(Item));
      // Stops once the node keeps the item just deleted. A new FItemId means a handler moved the
      // node again, so that item is deleted too.
      if (FItemId == Item) break;
    }
    T->FMoving = OuterMoving;
    // The ids are cleared so that InsertSubtree creates fresh items from the kept states.
    for (TTreeNode* N = this; N && (N == this || N->HasAsParent(this)); N = N->GetNext()) N->FItemId = nullptr;
    Unlink();
    LinkAfter(Parent, Prev);
    FOwner->ChangedStructure();
    FOwner->InsertSubtree(this);
    // Reselects only when the remembered node got an item back.
    if (SelectedNode && SelectedNode->FItemId) T->SetSelected(SelectedNode);
    return;
  }
  // Without window items only the links change. The kept states move with the nodes.
  Unlink();
  LinkAfter(Parent, Prev);
  FOwner->ChangedStructure();
}

void TTreeNode::SortChildren(const std::function<bool(TTreeNode*, TTreeNode*)>& Less, bool Recurse) {
  std::vector<TTreeNode*> Kids;
  for (TTreeNode* N = FFirstChild; N; N = N->FNext) Kids.push_back(N);
  // A stable sort keeps siblings that compare equal in their present order.
  std::stable_sort(Kids.begin(), Kids.end(), Less);
  FOwner->Reorder(this, Kids);
  if (Recurse)
    for (TTreeNode* N : Kids) N->SortChildren(Less, true);
}

// No compare function means the view's CompareNodes is used with data 0.
void TTreeNode::AlphaSort(bool Recurse) { CustomSort(nullptr, 0, Recurse); }

void TTreeNode::CustomSort(PFNTVCOMPARE Compare, LPARAM Data, bool Recurse) {
  TCustomTreeView* T = TreeView();
  SortChildren(
      [&](TTreeNode* A, TTreeNode* B) {
        // A custom Compare receives the two node pointers as LPARAM values. A negative result
        // means A sorts first.
        if (Compare) return Compare(reinterpret_cast<LPARAM>(A), reinterpret_cast<LPARAM>(B), Data) < 0;
        return T->CompareNodes(A, B, Data) < 0;
      },
      Recurse);
}

// ---- TTreeNodes ----

TTreeNodes::TTreeNodes(TCustomTreeView* AOwner) : FOwner(AOwner) {}

TTreeNodes::~TTreeNodes() {
  while (FLast) FLast->Free();
}

HWND TTreeNodes::Handle() const { return FOwner->Handle(); }

// While the view keeps its nodes, no window is treated as holding items. The nodes' own fields are
// then the only record.
bool TTreeNodes::WindowHolds() const { return FOwner->HandleAllocated() && !FOwner->FKeepingNodes; }

TTreeNode* TTreeNodes::AddObject(TTreeNode* Sibling, const std::string& S, void* Ptr) {
  TTreeNode* Parent = Sibling ? Sibling->Parent() : nullptr;
  // Appends as the last sibling of Sibling. A null Sibling makes the new node the last root.
  return InternalAdd(Parent, Parent ? Parent->FLastChild : FLast, S, Ptr);
}

TTreeNode* TTreeNodes::AddObjectFirst(TTreeNode* Sibling, const std::string& S, void* Ptr) {
  return InternalAdd(Sibling ? Sibling->Parent() : nullptr, nullptr, S, Ptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* Parent, const std::string& S, void* Ptr) {
  return InternalAdd(Parent, Parent ? Parent->FLastChild : FLast, S, Ptr);
}

TTreeNode* TTreeNodes::AddChildObjectFirst(TTreeNode* Parent, const std::string& S, void* Ptr) {
  return InternalAdd(Parent, nullptr, S, Ptr);
}

TTreeNode* TTreeNodes::InsertObject(TTreeNode* Sibling, const std::string& S, void* Ptr) {
  // Inserts before Sibling by linking after Sibling's previous sibling. A null Sibling appends at
  // the end of the roots.
  if (!Sibling) return InternalAdd(nullptr, FLast, S, Ptr);
  return InternalAdd(Sibling->Parent(), Sibling->GetPrevSibling(), S, Ptr);
}

TTreeNode* TTreeNodes::InternalAdd(TTreeNode* Parent, TTreeNode* Prev, const std::string& S, void* Ptr) {
  if (Parent && Parent->FOwner != this) throw ETreeViewError("The parent node belongs to another tree");
  // The view's CreateNode makes the node. Text and data are set directly, so no setter re-sorts or
  // sends a message yet.
  TTreeNode* Node = FOwner->CreateNode();
  Node->FText = S;
  Node->FData = Ptr;
  const TSortType Sort = FOwner->SortType();
  if (Sort == stText || Sort == stBoth) {
    // Sorted trees keep new nodes in text order, before the first sibling that sorts after them.
    Prev = Parent ? Parent->FLastChild : FLast;
    // For example, with siblings "apple" and "cherry", adding "banana" stops at "cherry", so Prev
    // is "apple". When no sibling sorts after the new text, Prev stays the last sibling. The
    // strict less-than puts equal texts after the ones already there.
    for (TTreeNode* N = Parent ? Parent->FFirstChild : FFirst; N; N = N->FNext)
      if (AnsiCompareText(S, N->FText) < 0) {
        Prev = N->FPrev;
        break;
      }
  }
  Node->LinkAfter(Parent, Prev);
  ++FCount;
  ChangedStructure();
  // A parent marked explicitly as having no children goes back to "as the children are", so its
  // new child counts.
  if (Parent && Parent->FHasChildren == 0) Parent->FHasChildren = -1;
  if (WindowHolds()) {
    const bool Inserted = InsertItem(Node);
    if (!Inserted) return nullptr;  // a handler deleted the item, and the node with it
  }
  return Node;
}

bool TTreeNodes::InsertItem(TTreeNode* Node) {
  TVINSERTSTRUCT I;
  // Root items go under TVI_ROOT, and a child goes under its parent's item.
  I.hParent = Node->FParent ? Node->FParent->FItemId : TVI_ROOT;
  I.hInsertAfter = TVI_FIRST;
  // Places the item after the nearest earlier sibling that has an item. Failing that, TVI_FIRST
  // puts it first, which keeps the window's order the same as the nodes'.
  for (TTreeNode* P = Node->FPrev; P; P = P->FPrev)
    if (P->FItemId) {
      I.hInsertAfter = P->FItemId;
      break;
    }
  // The node keeps the text; the window asks for it when it needs it (TVN_GETDISPINFO).
  I.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
  I.item.pszText = LPSTR_TEXTCALLBACK;
  I.item.iImage = I_IMAGECALLBACK;
  I.item.iSelectedImage = I_IMAGECALLBACK;
  // The node pointer travels in lParam. GetNode and the sort callback in Reorder read it back.
  I.item.lParam = reinterpret_cast<LPARAM>(Node);
  I.item.stateMask = KeptStates;
  I.item.state = Node->FStates & KeptStates;
  // The children flag is sent only when it was set explicitly. With -1, the window's default is
  // left in place.
  if (Node->FHasChildren >= 0) {
    I.item.mask |= TVIF_CHILDREN;
    I.item.cChildren = Node->FHasChildren;
  }
  // A handler of the insertion may take the item out again, which deletes the node: watch for that.
  TCustomTreeView* T = FOwner;
  // The outer values are saved and restored, so a handler that inserts another node during this
  // insertion does not disturb this watch.
  TTreeNode* const OuterNode = T->FInsertingNode;
  const bool OuterGone = T->FInsertedGone;
  T->FInsertingNode = Node;
  T->FInsertedGone = false;
  const auto Item = reinterpret_cast<HTREEITEM>(SendMessage(Handle(), TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&I)));
  const bool Gone = T->FInsertedGone;
  T->FInsertingNode = OuterNode;
  T->FInsertedGone = OuterGone;
  if (Gone) return false;
  // A null result leaves the node without an item but still reports success.
  if (Item) Node->FItemId = Item;
  return true;
}

void TTreeNodes::InsertSubtree(TTreeNode* Top) {
  // Goes in pre-order, so each parent's item exists before its children are inserted. It stops at
  // the first node outside Top's subtree.
  for (TTreeNode* N = Top; N;) {
    if (!InsertItem(N)) return;  // deleted by a handler, its subtree with it
    N = N->GetNext();
    if (N && !N->HasAsParent(Top)) return;
  }
}

// Kids must be exactly the current children of Parent, or of the roots when Parent is null. They
// are relinked in the given order.
void TTreeNodes::Reorder(TTreeNode* Parent, const std::vector<TTreeNode*>& Kids) {
  TTreeNode* Prev = nullptr;
  for (TTreeNode* N : Kids) {
    N->FPrev = Prev;
    if (Prev) Prev->FNext = N;
    Prev = N;
  }
  if (Prev) Prev->FNext = nullptr;
  (Parent ? Parent->FFirstChild : FFirst) = Kids.empty() ? nullptr : Kids.front();
  (Parent ? Parent->FLastChild : FLast) = Prev;
  ChangedStructure();
  // Nothing is sent to the window for fewer than two children, for a parent without an item, or
  // when no window holds items.
  if (Kids.size() < 2 || !WindowHolds() || (Parent && !Parent->FItemId)) return;
  // The window sorts its items by the place each node now has.
  std::unordered_map<LPARAM, std::size_t> Rank;
  Rank.reserve(Kids.size());
  // Maps each node pointer to its new position. The window's lParam values are the same pointers,
  // so the callback can compare ranks. For example, ranks 0 and 2 give -1.
  for (std::size_t I = 0; I < Kids.size(); ++I) Rank[reinterpret_cast<LPARAM>(Kids[I])] = I;
  TVSORTCB S;
  S.hParent = Parent ? Parent->FItemId : TVI_ROOT;
  S.lParam = reinterpret_cast<LPARAM>(&Rank);
  S.lpfnCompare = [](LPARAM A, LPARAM B, LPARAM Ranks) {
    const auto& R = *reinterpret_cast<const std::unordered_map<LPARAM, std::size_t>*>(Ranks);
    const std::size_t RA = R.at(A), RB = R.at(B);
    return RA < RB ? -1 : RA > RB ? 1 : 0;
  };
  // FALSE asks the window to sort only the direct children.
  SendMessage(Handle(), TVM_SORTCHILDRENCB, FALSE, reinterpret_cast<LPARAM>(&S));
}

void TTreeNodes::Delete(TTreeNode* Node) {
  // A null Node is ignored.
  if (Node) Node->Delete();
}

void TTreeNodes::Clear() {
  // One TVM_DELETEITEM on TVI_ROOT removes every item, with redraw held off while it runs.
  if (WindowHolds() && FFirst) {
    BeginUpdate();
    SendMessage(Handle(), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    EndUpdate();
  }
  while (FLast) FLast->Free();
}

void TTreeNodes::BeginUpdate() {
  // Updates can nest. Only the outermost BeginUpdate turns redraw off.
  if (FUpdateCount++ == 0 && FOwner->HandleAllocated()) SendMessage(Handle(), WM_SETREDRAW, FALSE, 0);
}

void TTreeNodes::EndUpdate() {
  // An unmatched EndUpdate is ignored.
  if (FUpdateCount <= 0) return;
  // Only the outermost EndUpdate turns redraw back on and repaints the view.
  if (--FUpdateCount == 0 && FOwner->HandleAllocated()) {
    SendMessage(Handle(), WM_SETREDRAW, TRUE, 0);
    FOwner->Invalidate();
  }
}

TTreeNode* TTreeNodes::Item(int Index) {
  if (Index < 0 || Index >= FCount) throw ETreeViewError("Tree node index out of range (" + std::to_string(Index) + ")");
  TTreeNode* N = FFirst;
  int I = 0;
  // For increasing indexes, the walk resumes from the cached node. For example, Item(5) followed
  // by Item(7) takes two GetNext steps. A smaller index restarts from FFirst.
  if (FCacheNode && Index >= FCacheIndex) {
    N = FCacheNode;
    I = FCacheIndex;
  }
  for (; I < Index; ++I) N = N->GetNext();
  FCacheNode = N;
  FCacheIndex = Index;
  return N;
}

TTreeNode* TTreeNodes::GetNode(HTREEITEM ItemId) const {
  // The answer comes from the item's lParam. It is nullptr when there is no item id, no window, or
  // the window does not know the item.
  if (!ItemId || !FOwner->HandleAllocated()) return nullptr;
  TVITEM V;
  V.mask = TVIF_PARAM | TVIF_HANDLE;
  V.hItem = ItemId;
  if (!SendMessage(FOwner->Handle(), TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&V))) return nullptr;
  return reinterpret_cast<TTreeNode*>(V.lParam);
}

void TTreeNodes::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TTreeNodes*>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  // Assigning a tree to itself would clear the source, so it returns at once.
  if (Other == this) return;
  TUpdateScope Update(this);
  Clear();
  // Parents are made before their children: map each source node to its copy as we go.
  std::vector<std::pair<TTreeNode*, TTreeNode*>> Path;
  for (TTreeNode* N = Other->GetFirstNode(); N; N = N->GetNext()) {
    while (!Path.empty() && Path.back().first != N->Parent()) Path.pop_back();
    TTreeNode* Copy = AddChildObject(Path.empty() ? nullptr : Path.back().second, N->Text(), N->Data());
    // A copy a handler deleted is not pushed onto Path.
    if (!Copy) continue;
    Copy->Assign(N);
    Path.emplace_back(N, Copy);
  }
}

void TTreeNodes::DefineProperties(TFiler* Filer) {
  TPersistent::DefineProperties(Filer);
  // The binary data is written only when the tree has nodes.
  Filer->DefineBinaryProperty(
      "Data", [this](TStream& S) { ReadData(S); }, [this](TStream& S) { WriteData(S); }, FCount > 0);
}

namespace {

void WriteInt(TStream& S, std::int32_t V) { S.WriteBuffer(&V, sizeof(V)); }

std::int32_t ReadInt(TStream& S) {
  std::int32_t V = 0;
  // A short read throws, so damaged data cannot produce a half-read integer.
  if (S.Read(&V, sizeof(V)) != sizeof(V)) throw EReadError("Tree node data ends too early");
  return V;
}

}  // namespace

// Per node, parents first: image, selected image, state image, overlay, number of children, text length,
// text bytes; all integers 32 bits.
void TTreeNodes::WriteData(TStream& S) {
  // The header is the total node count of the whole tree. Each node's own count is the number of
  // its direct children. Data pointers are not written.
  WriteInt(S, std::int32_t(FCount));
  for (TTreeNode* N = FFirst; N; N = N->GetNext()) {
    WriteInt(S, N->FImageIndex);
    WriteInt(S, N->FSelectedIndex);
    WriteInt(S, N->FStateIndex);
    WriteInt(S, N->FOverlayIndex);
    WriteInt(S, N->FCount);
    WriteInt(S, std::int32_t(N->FText.size()));
    S.WriteBuffer(N->FText.data(), std::int64_t(N->FText.size()));
  }
}

void TTreeNodes::ReadData(TStream& S) {
  // Measured before the count is read, so each node's 24 fixed bytes must fit in what remains. For
  // example, 10 bytes left with Total 1 needs 24 bytes, so the data is rejected.
  const std::int64_t Left = S.Size() - S.Position();
  const std::int32_t Total = ReadInt(S);
  constexpr std::int64_t NodeBytes = 6 * 4;
  // The product is computed in 64 bits, so no node count can overflow it.
  if (Total < 0 || Total * NodeBytes > Left) throw EReadError("Tree node data holds an impossible node count");
  TUpdateScope Update(this);
  Clear();
  // Each entry on the stack: a parent and how many of its children are still to come.
  std::vector<std::pair<TTreeNode*, std::int32_t>> Open;
  for (std::int32_t K = 0; K < Total; ++K) {
    while (!Open.empty() && Open.back().second == 0) Open.pop_back();
    TTreeNode* Parent = Open.empty() ? nullptr : Open.back().first;
    if (!Open.empty()) --Open.back().second;
    const std::int32_t Image = ReadInt(S), Selected = ReadInt(S), State = ReadInt(S), Overlay = ReadInt(S);
    const std::int32_t Children = ReadInt(S), Length = ReadInt(S);
    // A node cannot claim more children than there are nodes left after it. For example, with
    // Total 3, the first node may have at most 2. The text length is limited by the bytes left in
    // the stream.
    if (Children < 0 || Children > Total - K - 1 || Length < 0 || Length > S.Size() - S.Position())
      throw EReadError("Tree node data is damaged");
    std::string Text(std::size_t(Length), '\0');
    S.ReadBuffer(Text.data(), Length);
    TTreeNode* N = AddChild(Parent, Text);
    // When a handler deleted the new node, its child count is not pushed, so its children attach
    // to the enclosing parent.
    if (!N) continue;
    // Set through the setters, so the window items get the images and states.
    N->SetImageIndex(Image);
    N->SetSelectedIndex(Selected);
    N->SetStateIndex(State);
    N->SetOverlayIndex(Overlay);
    if (Children > 0) Open.emplace_back(N, Children);
  }
}
