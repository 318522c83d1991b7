#pragma once
// The tree view of the class library over the tree-view window class: TTreeNode (one item, its text,
// images, data and place), TTreeNodes (the items of a tree in order, made and deleted here) and
// TCustomTreeView / TTreeView (the control, its properties and events).
//
// The nodes hold the tree's structure themselves, so they live before the window exists and across a
// re-creation of it; while the window exists every change goes to it as a message through the control's
// window procedure (descendants see TVM_INSERTITEM, TVM_SETITEM ... in WndProc), and the items carry
// their node in lParam, so an item handle finds its node at once.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/native/TreeViewCtl.h"

ZV_EXCEPTION(ETreeViewError, Exception)

class TTreeNodes;
class TCustomTreeView;

enum TNodeAttachMode { naAdd, naAddFirst, naAddChild, naAddChildFirst, naInsert };
ZV_ENUM_NAMES(TNodeAttachMode, "naAdd", "naAddFirst", "naAddChild", "naAddChildFirst", "naInsert")
enum TSortType { stNone, stData, stText, stBoth };
ZV_ENUM_NAMES(TSortType, "stNone", "stData", "stText", "stBoth")
enum THitTest {
  htAbove,
  htBelow,
  htNowhere,
  htOnItem,
  htOnButton,
  htOnIcon,
  htOnIndent,
  htOnLabel,
  htOnRight,
  htOnStateIcon,
  htToLeft,
  htToRight
};
using THitTests = zv::TEnumSet<THitTest>;
enum TCustomDrawStateItem {
  cdsSelected,
  cdsGrayed,
  cdsDisabled,
  cdsChecked,
  cdsFocused,
  cdsDefault,
  cdsHot,
  cdsMarked,
  cdsIndeterminate
};
using TCustomDrawState = zv::TEnumSet<TCustomDrawStateItem>;

class TTreeNode : public TPersistent {
  ZV_CLASS(TTreeNode, TPersistent)
  explicit TTreeNode(TTreeNodes* AOwner);
  ~TTreeNode() override;
  // Takes the node's item out of the window (its children first), tells OnDeletion, leaves the tree.
  void BeforeDestruction() override;
  // Text, data, images and the state flags of another node.
  void Assign(TPersistent* Source) override;

  const std::string& Text() const noexcept { return FText; }
  void SetText(const std::string& Value);
  void* Data() const noexcept { return FData; }
  void SetData(void* Value);
  int ImageIndex() const noexcept { return FImageIndex; }
  void SetImageIndex(int Value);
  int SelectedIndex() const noexcept { return FSelectedIndex; }
  void SetSelectedIndex(int Value);
  // -1: no state image.
  int StateIndex() const noexcept { return FStateIndex; }
  void SetStateIndex(int Value);
  // -1: no overlay.
  int OverlayIndex() const noexcept { return FOverlayIndex; }
  void SetOverlayIndex(int Value);

  TTreeNode* Parent() const noexcept { return FParent; }
  int Level() const noexcept;
  // A button even without children (filled when it expands), or none with children.
  bool HasChildren();
  void SetHasChildren(bool Value);
  bool Expanded();
  void SetExpanded(bool Value);
  int Count() const noexcept { return FCount; }
  // The Index-th child; raises ETreeViewError outside 0..Count-1.
  TTreeNode* Item(int Index) const;
  int Index() const noexcept;
  int AbsoluteIndex() const noexcept;
  int IndexOf(const TTreeNode* Value) const noexcept;
  bool HasAsParent(const TTreeNode* Value) const noexcept;

  TTreeNode* getFirstChild() const noexcept { return FFirstChild; }
  TTreeNode* GetLastChild() const noexcept { return FLastChild; }
  TTreeNode* GetNext() const noexcept;
  TTreeNode* GetPrev() const noexcept;
  TTreeNode* GetNextSibling() const noexcept { return FNext; }
  TTreeNode* GetPrevSibling() const noexcept { return FPrev; }
  TTreeNode* GetNextVisible();
  TTreeNode* GetPrevVisible();
  TTreeNode* GetNextChild(TTreeNode* Value) const noexcept { return Value ? Value->FNext : nullptr; }
  TTreeNode* GetPrevChild(TTreeNode* Value) const noexcept { return Value ? Value->FPrev : nullptr; }
  // Every parent expanded.
  bool IsVisible();

  bool Selected();
  void SetSelected(bool Value);
  bool Focused();
  void SetFocused(bool Value);
  bool DropTarget();
  void SetDropTarget(bool Value);
  bool Cut();
  void SetCut(bool Value);
  bool Deleting() const noexcept { return FDeleting; }

  void Expand(bool Recurse);
  void Collapse(bool Recurse);
  void MakeVisible();
  // Starts editing the label; false when the tree refuses.
  bool EditText();
  void EndEdit(bool Cancel);
  // In the tree's client coordinates; empty when the node is not visible.
  TRect DisplayRect(bool TextOnly);

  // Frees the node and its subtree. A descendant that must write the deletion somewhere first may refuse
  // by raising before anything changes.
  virtual void Delete();
  void DeleteChildren();
  // Keeps the node and its subtree; a move onto itself or into its own subtree raises ETreeViewError
  // and changes nothing. In the window the items are deleted and inserted again.
  virtual void MoveTo(TTreeNode* Destination, TNodeAttachMode Mode);
  void AlphaSort(bool Recurse = false);
  // Compare gets the two nodes (as LPARAM) and Data; nullptr sorts as AlphaSort does.
  void CustomSort(PFNTVCOMPARE Compare, LPARAM Data, bool Recurse = false);

  TTreeNodes* Owner() const noexcept { return FOwner; }
  TCustomTreeView* TreeView() const noexcept;
  HTREEITEM ItemId() const noexcept { return FItemId; }
  // Hints for code that adds or changes many nodes in scattered order (a large tree loading): start
  // fetching the node's own fields, or its item in the window, into the cache. Nothing changes.
  void Prefetch() const noexcept {
    const char* At = reinterpret_cast<const char*>(this);
    for (std::size_t Line = 0; Line < sizeof(TTreeNode); Line += 64) __builtin_prefetch(At + Line);
    __builtin_prefetch(At + sizeof(TTreeNode) - 1);
  }
  void PrefetchItem() const noexcept;
  HWND Handle() const;

 private:
  friend class TTreeNodes;
  friend class TCustomTreeView;
  // The item's state bits from the window (0 without one).
  UINT ItemState(UINT Mask) const;
  void SetItemState(UINT Mask, UINT State);
  void ExpandItem(bool Expand, bool Recurse);
  void Unlink();
  void LinkAfter(TTreeNode* Parent, TTreeNode* Prev);
  // Orders the children by Less (stable) in the nodes and in the window.
  void SortChildren(const std::function<bool(TTreeNode*, TTreeNode*)>& Less, bool Recurse);

  // A large tree holds one node per record: the fields are ordered and sized so that a node stays at
  // 128 bytes (it holds its text; the window asks for it when it draws the item).
  TTreeNodes* FOwner;
  TTreeNode* FParent = nullptr;
  TTreeNode* FFirstChild = nullptr;
  TTreeNode* FLastChild = nullptr;
  TTreeNode* FNext = nullptr;
  TTreeNode* FPrev = nullptr;
  HTREEITEM FItemId = nullptr;
  std::string FText;
  void* FData = nullptr;
  int FCount = 0;
  int FImageIndex = 0;
  int FSelectedIndex = 0;
  int FStateIndex = -1;
  int FOverlayIndex = -1;
  std::uint16_t FStates = 0;     // the state bits kept while no window holds them (TVIS_EXPANDED, CUT, ...)
  std::int8_t FHasChildren = -1;  // -1: as the children are; 0 or 1: set
  bool FDeleting : 1 = false;
  bool FDeletionTold : 1 = false;  // OnDeletion ran from the window's announcement
};

class TTreeNodes : public TPersistent {
  ZV_CLASS(TTreeNodes, TPersistent)
  explicit TTreeNodes(TCustomTreeView* AOwner);
  ~TTreeNodes() override;
  // Replaces every node with copies of Source's (TTreeNodes).
  void Assign(TPersistent* Source) override;
  // The nodes as the binary property "Data".
  void DefineProperties(TFiler* Filer) override;

  // Add: the last sibling of Sibling (the last root node when nullptr). AddFirst: the first sibling.
  // AddChild: the last child of Parent (a root node when nullptr). AddChildFirst: the first child.
  // Insert: just before Sibling (the last root node when nullptr).
  TTreeNode* Add(TTreeNode* Sibling, const std::string& S) { return AddObject(Sibling, S, nullptr); }
  TTreeNode* AddFirst(TTreeNode* Sibling, const std::string& S) { return AddObjectFirst(Sibling, S, nullptr); }
  TTreeNode* AddChild(TTreeNode* Parent, const std::string& S) { return AddChildObject(Parent, S, nullptr); }
  TTreeNode* AddChildFirst(TTreeNode* Parent, const std::string& S) {
    return AddChildObjectFirst(Parent, S, nullptr);
  }
  TTreeNode* Insert(TTreeNode* Sibling, const std::string& S) { return InsertObject(Sibling, S, nullptr); }
  TTreeNode* AddObject(TTreeNode* Sibling, const std::string& S, void* Ptr);
  TTreeNode* AddObjectFirst(TTreeNode* Sibling, const std::string& S, void* Ptr);
  TTreeNode* AddChildObject(TTreeNode* Parent, const std::string& S, void* Ptr);
  TTreeNode* AddChildObjectFirst(TTreeNode* Parent, const std::string& S, void* Ptr);
  TTreeNode* InsertObject(TTreeNode* Sibling, const std::string& S, void* Ptr);
  void Delete(TTreeNode* Node);
  void Clear();
  // Counted; the window stops painting until the last EndUpdate.
  void BeginUpdate();
  void EndUpdate();

  int Count() const noexcept { return FCount; }
  // The Index-th node in the order of the whole tree (children after their parent). Walking forward
  // from the last node asked for costs only the distance.
  TTreeNode* Item(int Index);
  TTreeNode* GetFirstNode() const noexcept { return FFirst; }
  // The node of an item of the window; nullptr for unknown items.
  TTreeNode* GetNode(HTREEITEM ItemId) const;
  TCustomTreeView* Owner() const noexcept { return FOwner; }
  HWND Handle() const;

 private:
  friend class TTreeNode;
  friend class TCustomTreeView;
  TTreeNode* InternalAdd(TTreeNode* Parent, TTreeNode* Prev, const std::string& S, void* Ptr);
  // Puts a node (not its children) into the window after its previous sibling; false when a handler
  // of the insertion deleted the node.
  bool InsertItem(TTreeNode* Node);
  // Puts a node and its subtree into the window, parents first.
  void InsertSubtree(TTreeNode* Node);
  // Links Kids (the children of Parent, or the top level for nullptr) in their new order and gives the
  // window the same order.
  void Reorder(TTreeNode* Parent, const std::vector<TTreeNode*>& Kids);
  void ChangedStructure() noexcept { FCacheNode = nullptr; }
  bool WindowHolds() const;
  void ReadData(TStream& Stream);
  void WriteData(TStream& Stream);

  TCustomTreeView* FOwner;
  TTreeNode* FFirst = nullptr;
  TTreeNode* FLast = nullptr;
  int FCount = 0;
  int FUpdateCount = 0;
  TTreeNode* FCacheNode = nullptr;
  int FCacheIndex = 0;
};

using TTVChangingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVEditingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowEdit)>;
using TTVEditedEvent = std::function<void(TObject* Sender, TTreeNode* Node, std::string& S)>;
using TTVExpandingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVExpandedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVCompareEvent = std::function<void(TObject* Sender, TTreeNode* Node1, TTreeNode* Node2, LPARAM Data, int& Compare)>;
using TTVCustomDrawEvent = std::function<void(TObject* Sender, const TRect& ARect, bool& DefaultDraw)>;
using TTVCustomDrawItemEvent =
    std::function<void(TObject* Sender, TTreeNode* Node, TCustomDrawState State, bool& DefaultDraw)>;

class TCustomTreeView : public TWinControl {
  ZV_CLASS(TCustomTreeView, TWinControl)
  explicit TCustomTreeView(TComponent* AOwner);
  ~TCustomTreeView() override;
  void BeforeDestruction() override;

  TTreeNodes* Items() const noexcept { return FTreeNodes; }
  void SetItems(TTreeNodes* Value) { FTreeNodes->Assign(Value); }
  TTreeNode* Selected();
  void SetSelected(TTreeNode* Value);
  // The first visible row's node; setting it scrolls item by item.
  TTreeNode* TopItem();
  void SetTopItem(TTreeNode* Value);
  TTreeNode* DropTarget();
  void SetDropTarget(TTreeNode* Value);
  TCustomImageList* Images() const noexcept { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* StateImages() const noexcept { return FStateImages; }
  void SetStateImages(TCustomImageList* Value);
  int Indent();
  void SetIndent(int Value);
  bool ShowButtons() const noexcept { return FShowButtons; }
  void SetShowButtons(bool Value);
  bool ShowLines() const noexcept { return FShowLines; }
  void SetShowLines(bool Value);
  bool ShowRoot() const noexcept { return FShowRoot; }
  void SetShowRoot(bool Value);
  bool ReadOnly() const noexcept { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool HideSelection() const noexcept { return FHideSelection; }
  void SetHideSelection(bool Value);
  bool RightClickSelect() const noexcept { return FRightClickSelect; }
  void SetRightClickSelect(bool Value);
  TSortType SortType() const noexcept { return FSortType; }
  void SetSortType(TSortType Value);
  // Selecting a node by mouse or key expands it and collapses the branch left behind.
  bool AutoExpand() const noexcept { return FAutoExpand; }
  void SetAutoExpand(bool Value) noexcept { FAutoExpand = Value; }
  // OnChange waits this many milliseconds for the selection to settle (0: at once).
  int ChangeDelay() const noexcept { return FChangeDelay; }
  void SetChangeDelay(int Value) noexcept { FChangeDelay = Value; }
  bool HotTrack() const noexcept { return FHotTrack; }
  void SetHotTrack(bool Value);
  bool RowSelect() const noexcept { return FRowSelect; }
  void SetRowSelect(bool Value);
  bool ToolTips() const noexcept { return FToolTips; }
  void SetToolTips(bool Value);
  TBorderStyle BorderStyle() const noexcept { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool IsEditing();
  TCanvas* Canvas() const noexcept { return FCanvas; }
  // A manual drag mode keeps the window from announcing drags (TVS_DISABLEDRAGDROP).
  void SetDragMode(TDragMode Value) override;

  void FullExpand();
  void FullCollapse();
  // The node on the row at a client point; nullptr off the rows.
  TTreeNode* GetNodeAt(int X, int Y);
  THitTests GetHitTestInfoAt(int X, int Y);
  TDragImageList* GetDragImages() override;
  void AlphaSort(bool Recurse = true);
  void CustomSort(PFNTVCOMPARE Compare, LPARAM Data, bool Recurse = true);
  // One node a line, indented by one tab a level.
  void LoadFromFile(const std::string& FileName);
  void SaveToFile(const std::string& FileName);
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream);

  TTVChangingEvent OnChanging;
  TTVChangedEvent OnChange;
  TTVExpandingEvent OnExpanding;
  TTVExpandedEvent OnExpanded;
  TTVCollapsingEvent OnCollapsing;
  TTVExpandedEvent OnCollapsed;
  TTVEditingEvent OnEditing;
  TTVEditedEvent OnEdited;
  TTVExpandedEvent OnDeletion;
  TTVExpandedEvent OnGetImageIndex;
  TTVExpandedEvent OnGetSelectedIndex;
  TTVCompareEvent OnCompare;
  TTVCustomDrawEvent OnCustomDraw;
  TTVCustomDrawItemEvent OnCustomDrawItem;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void WndProc(TMessage& Message) override;
  void CMDrag(TMessage& Message) override;
  void DoStartDrag(TDragObject*& DragObject) override;
  void DoEndDrag(TObject* Target, int X, int Y) override;
  void CMColorChanged(TMessage& Message) override;
  void CMFontChanged(TMessage& Message) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  virtual TTreeNode* CreateNode();
  virtual bool CanEdit(TTreeNode* Node);
  virtual bool CanExpand(TTreeNode* Node);
  virtual bool CanCollapse(TTreeNode* Node);
  virtual bool CanChange(TTreeNode* Node);
  virtual void Change(TTreeNode* Node);
  virtual void Delete(TTreeNode* Node);
  virtual void Edit(const TVITEM& Item);
  virtual void Expand(TTreeNode* Node);
  virtual void Collapse(TTreeNode* Node);
  virtual void GetImageIndex(TTreeNode* Node);
  virtual void GetSelectedIndex(TTreeNode* Node);
  // <0, 0, >0 for two nodes: OnCompare when assigned, else their texts without case.
  virtual int CompareNodes(TTreeNode* Node1, TTreeNode* Node2, LPARAM Data);

 private:
  friend class TTreeNode;
  friend class TTreeNodes;
  DWORD TreeStyles() const;
  void UpdateStyles();
  void SetImageList(HIMAGELIST List, WPARAM Which);
  void ImageListChange(TObject* Sender);
  void DoNotify(TMessage& Message);
  void CustomDraw(NMTVCUSTOMDRAW* Draw, LRESULT& Result);
  void DoDragOver(TDragObject* Source, int X, int Y, bool CanDrop);
  void ApplyColors();

  TTreeNodes* FTreeNodes;
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FStateImages = nullptr;
  TChangeLink* FImageChangeLink;
  TChangeLink* FStateChangeLink;
  TDragImageList* FDragImage;
  TCanvas* FCanvas;
  int FIndent = 19;
  bool FShowButtons = true;
  bool FShowLines = true;
  bool FShowRoot = true;
  bool FReadOnly = false;
  bool FHideSelection = true;
  bool FRightClickSelect = false;
  bool FAutoExpand = false;
  bool FHotTrack = false;
  bool FRowSelect = false;
  bool FToolTips = true;
  TBorderStyle FBorderStyle = bsSingle;
  TSortType FSortType = stNone;
  int FChangeDelay = 0;
  // Kept while no window holds them (before the first and between re-creations).
  TTreeNode* FSavedSelected = nullptr;
  TTreeNode* FSavedTop = nullptr;
  TTreeNode* FSavedDropTarget = nullptr;
  // The window is going or coming with the nodes kept: its item notifications touch no node.
  bool FKeepingNodes = false;
  // A node (and its subtree) whose items are deleted to be inserted again.
  TTreeNode* FMoving = nullptr;
  // Expanding or collapsing from the nodes: the events were run already.
  bool FManualNotify = false;
  TTreeNode* FDragNode = nullptr;
  TTreeNode* FLastDropTarget = nullptr;
  TTreeNode* FChangeNode = nullptr;
  // The node whose item is being inserted, and whether it was deleted meanwhile.
  TTreeNode* FInsertingNode = nullptr;
  bool FInsertedGone = false;
  // The window's item prefetch, when the window that FItemPrefetchWnd names gave one.
  TVITEMPREFETCH FItemPrefetch;
  HWND FItemPrefetchWnd = nullptr;
};

class TTreeView : public TCustomTreeView {
  ZV_CLASS(TTreeView, TCustomTreeView)
  explicit TTreeView(TComponent* AOwner) : TCustomTreeView(AOwner) {}
  static void Publish(TPropertyList& L);
};

// Registers the unit "ComCtrls" (the tree view and page control classes for form text); call before InitializeUnits().
void RegisterComCtrlsUnit();
