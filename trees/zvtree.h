#pragma once
// The tree view base of the tree components: deleting the selected node with the Delete key (with an
// optional confirmation), per-node font and colours through a custom-draw hook, switching the native
// node tooltips off, and dragging whole subtrees inside one tree or between two trees as a move or a
// copy, with hooks that decide acceptance, copy-versus-move and where the dropped subtree goes.

#include <functional>
#include <string>

#include "platform/base/Lists.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Controls.h"

// The copy cursor a tree shows while Ctrl is held during a node drag.
inline constexpr TCursor crzvTreeDragCopy = -1011;

enum TzvTreeViewOption : uint8_t { trCanDelete, trConfirmDelete };
ZV_ENUM_NAMES(TzvTreeViewOption, "trCanDelete", "trConfirmDelete")
using TzvTreeViewOptions = zv::TEnumSet<TzvTreeViewOption>;

enum TImeMode { imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese,
                imSHanguel, imHanguel };
ZV_ENUM_NAMES(TImeMode, "imDisable", "imClose", "imOpen", "imDontCare", "imSAlpha", "imAlpha", "imHira", "imSKata",
              "imKata", "imChinese", "imSHanguel", "imHanguel")

// The drag events carry no sender.
using TDragDropTreeNode = std::function<void(TTreeNode* Destination, TTreeNode* Source, bool& Accept)>;
using TEndDragTreeNode =
    std::function<void(TTreeNode* Destination, TTreeNode* Source, TNodeAttachMode& AttachMode)>;
using TDragDropIsCopy = std::function<void(TTreeNode* Destination, TTreeNode* Source, bool& IsCopy)>;
using TTreeViewCustomDraw =
    std::function<void(TObject* Sender, TTreeNode* TreeNode, TFont* AFont, TColor& AColor, TColor& ABkColor)>;

// The node class the tree views make; descendants derive their own node classes from it.
class TzvTreeNode : public TTreeNode {
  ZV_CLASS(TzvTreeNode, TTreeNode)
  explicit TzvTreeNode(TTreeNodes* AOwner) : TTreeNode(AOwner) {}
  // A node that goes while a drag runs must not stay in the drag state.
  void BeforeDestruction() override;
};

// The drag object of a node drag: the copy cursor while Ctrl is held.
class TtmpDragObject : public TDragControlObject {
  ZV_CLASS(TtmpDragObject, TDragControlObject)
  explicit TtmpDragObject(TControl* AControl) : TDragControlObject(AControl) {}
  TCursor GetDragCursor(bool Accepted, int X, int Y) override;
};

// The drag shared by every tree of the program: one drag runs at a time.
extern TTreeNode* DragSourceNode;  // the node being dragged
extern TTreeNode* DragTargetNode;  // the node under the pointer that carries the drop highlight
extern TDragImageList* DragImageList;

class TCustomzvTreeView : public TCustomTreeView {
  ZV_CLASS(TCustomzvTreeView, TCustomTreeView)
  explicit TCustomzvTreeView(TComponent* AOwner);
  ~TCustomzvTreeView() override;
  static void Publish(TPropertyList& L);

  TzvTreeViewOptions Options() const noexcept { return FOptions; }
  void SetOptions(TzvTreeViewOptions Value) { FOptions = Value; }
  // The selected image of every node; -1 leaves the nodes' own.
  int SelectedIndex() const noexcept { return FSelectedIndex; }
  void SetSelectedIndex(int Value);
  bool ShowNodeHint() const noexcept { return FShowNodeHint; }
  void SetShowNodeHint(bool Value) noexcept { FShowNodeHint = Value; }
  TImeMode ImeMode() const noexcept { return FImeMode; }
  void SetImeMode(TImeMode Value) noexcept { FImeMode = Value; }
  const std::string& ImeName() const noexcept { return FImeName; }
  void SetImeName(const std::string& Value) { FImeName = Value; }
  // True while a drop builds, copies or moves nodes in this tree.
  bool Copying() const noexcept { return FCopying; }
  // The control starts node drags by itself only while the tree drags automatically.
  void SetDragMode(TDragMode Value) override;
  // The private drop of a node drag below takes another message; the class library's stays reachable.
  using TCustomTreeView::DragDrop;

  // Drops Source (with its subtree) on Destination (nullptr: the top level) as a copy or a move;
  // answers the node that now stands for the subtree here, or nullptr.
  TTreeNode* DropNode(TTreeNode* Source, TTreeNode* Destination, bool IsCopy);

  TDragDropTreeNode OnDragDropTreeNode;
  TEndDragTreeNode OnEndDragTreeNode;
  TDragDropIsCopy OnDragDropIsCopy;
  TTreeViewCustomDraw OnCustomDraw;

 protected:
  // The hooks of descendants, in this order.
  virtual void DoCustomDraw(TTreeNode* TreeNode, TFont* AFont, TColor& AColor, TColor& ABkColor);
  // The text a node copied into this tree by a drop receives.
  virtual void GetNodeText(TTreeNode* Node, std::string& Text);
  // After a drop rebuilt nodes here: the source nodes and the new nodes at equal positions.
  virtual void NodesCopied(TList* SourceNodes, TList* NewNodes, bool CopyFields);
  virtual void DoDragDropTreeNode(TTreeNode* Destination, TTreeNode* Source, bool& Accept);
  virtual void DoDragDropIsCopy(TTreeNode* Destination, TTreeNode* Source, bool& IsCopy);
  // Node, then its descendants depth-first, each before its own children.
  virtual void GetNodeAndChildren(TTreeNode* Node, TList* List);
  virtual bool IsCustomDraw();
  // A child left Parent (moved or deleted): a parent left without children loses its expand button,
  // unless it may have children not shown yet.
  virtual void ChildLeft(TTreeNode* Parent);

  TTreeNode* CreateNode() override;
  void DoStartDrag(TDragObject*& DragObject) override;
  void DoEndDrag(TObject* Target, int X, int Y) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void CMDrag(TMessage& Message) override;
  void WMNotify(TMessage& Message) override;
  void WndProc(TMessage& Message) override;
  // The reflected notifications of the tree control (custom draw, label editing).
  virtual void CNNotify(TMessage& Message);

  void SetCopying(bool Value) noexcept { FCopying = Value; }
  // The properties of the platform tree that the published trees show (Options excepted).
  static void PublishTreeViewProperties(TPropertyList& L, bool WithItems);

 private:
  void DragMove(TTreeNode* Node);
  void DragDrop(TDragRec* Rec);
  void ScrollForDrag(TTreeNode* Node);
  bool ItemInsideClient(TTreeNode* Node);
  void MoveDropHighlight(TTreeNode* Node);
  void HideDragImage();
  void ShowDragImage();
  void CustomDrawItem(NMTVCUSTOMDRAW* Draw, TMessage& Message);
  TTreeNode* AddDropped(TTreeNode* Relative, TNodeAttachMode Mode, const std::string& Text);

  TzvTreeViewOptions FOptions{trCanDelete, trConfirmDelete};
  int FSelectedIndex = -1;
  TDragObject* FDragOverObject = nullptr;
  TFont* FDrawFont = nullptr;
  bool FShowNodeHint = true;
  TtmpDragObject* FDragObject = nullptr;
  bool FCopying = false;
  TImeMode FImeMode = imDontCare;
  std::string FImeName;
};

class TzvTreeView : public TCustomzvTreeView {
  ZV_CLASS(TzvTreeView, TCustomzvTreeView)
  explicit TzvTreeView(TComponent* AOwner) : TCustomzvTreeView(AOwner) {}
  static void Publish(TPropertyList& L);
};

// Registers the tree components' units ("zvtree", "zvdbtree"); call before InitializeUnits().
void RegisterTreeUnits();
