/*
 * Adds Delete-key removal of the selected node, per-node font and colours through reflected
 * custom-draw notifications, switching off native node tooltips, and node drag and drop to the
 * class library's tree view. One drag state is shared by every tree through three globals.
 * DoStartDrag sets the source node, CMDrag moves the target and the drop highlight on each drag
 * message, and DragDrop asks the hooks whether to drop and whether it is a copy. DropNode then
 * either moves the node within this tree or rebuilds the subtree as new nodes from a pre-order
 * list. The globals are cleared by CMDrag on drop or cancel, by DoEndDrag, and by a node that is
 * destroyed while it is still in them.
 */
#include "trees/zvtree.h"

#include <memory>
#include <vector>

#include "platform/base/Guards.h"
#include "platform/base/StringTable.h"
#include "platform/gdi/Colors.h"
#include "platform/gdi/Objects.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Windows.h"
#include "trees/zvtreeStrings.h"

// These are set in DoStartDrag and DragMove, and cleared by TzvTreeNode::BeforeDestruction,
// DragDrop, DoEndDrag and the end-of-drag guard in CMDrag.
TTreeNode* DragSourceNode = nullptr;
TTreeNode* DragTargetNode = nullptr;
// When this is nullptr, HideDragImage and ShowDragImage fall back to the drag object the pointer
// came in with.
TDragImageList* DragImageList = nullptr;

namespace {

// GetKeyState sets the high bit of its SHORT result while the key is down, so a held Ctrl reads as
// negative.
bool CtrlHeld() { return GetKeyState(VK_CONTROL) < 0; }

}  // namespace

// ---- nodes and the drag object ----

void TzvTreeNode::BeforeDestruction() {
  // Only the two shared pointers are compared, so a node of any tree clears itself before it is
  // freed.
  if (DragSourceNode == this) DragSourceNode = nullptr;
  if (DragTargetNode == this) DragTargetNode = nullptr;
  TTreeNode::BeforeDestruction();
}

// A refused position shows the no-drop cursor even with Ctrl held; otherwise Ctrl gives the copy
// cursor and the control's own DragCursor is used without it.
TCursor TtmpDragObject::GetDragCursor(bool Accepted, int, int) {
  if (!Accepted) return crNoDrop;
  if (CtrlHeld()) return crzvTreeDragCopy;
  return Control()->DragCursor();
}

// ---- the tree view ----

TCustomzvTreeView::TCustomzvTreeView(TComponent* AOwner) : TCustomTreeView(AOwner) { FDrawFont = New<TFont>(); }

TCustomzvTreeView::~TCustomzvTreeView() {
  FreeAndNil(FDragObject);
  FreeAndNil(FDrawFont);
}

void TCustomzvTreeView::Publish(TPropertyList& L) {
  L.Property("ImeMode", &TCustomzvTreeView::ImeMode, &TCustomzvTreeView::SetImeMode, imDontCare);
  L.Property("ImeName", &TCustomzvTreeView::ImeName, &TCustomzvTreeView::SetImeName);
  L.Property("RightClickSelect", &TCustomTreeView::RightClickSelect, &TCustomTreeView::SetRightClickSelect, false);
  L.Property("ShowNodeHint", &TCustomzvTreeView::ShowNodeHint, &TCustomzvTreeView::SetShowNodeHint);
  L.Property("OnCustomDraw", &TCustomzvTreeView::OnCustomDraw);
  L.Property("OnDragDropIsCopy", &TCustomzvTreeView::OnDragDropIsCopy);
  L.Property("OnDragDropTreeNode", &TCustomzvTreeView::OnDragDropTreeNode);
  L.Property("OnEndDragTreeNode", &TCustomzvTreeView::OnEndDragTreeNode);
}

// An unchanged value returns at once. Otherwise the loop writes Value, -1 included, into each node
// that Item returns for the indexes 0 to Count()-1.
void TCustomzvTreeView::SetSelectedIndex(int Value) {
  if (Value == FSelectedIndex) return;
  FSelectedIndex = Value;
  TTreeNodes* Nodes = Items();
  for (int I = 0; I < Nodes->Count(); ++I) Nodes->Item(I)->SetSelectedIndex(Value);
}

// The base call runs first, so the property keeps Value even before the window exists; the style
// bit is adjusted only on a live handle.
void TCustomzvTreeView::SetDragMode(TDragMode Value) {
  TCustomTreeView::SetDragMode(Value);
  if (!HandleAllocated()) return;
  auto Style = DWORD(GetWindowLong(Handle(), GWL_STYLE));
  // dmManual sets TVS_DISABLEDRAGDROP so the native control starts no drag itself, and any other
  // mode clears it; the style is written only when the bit actually changes.
  DWORD New = Value == dmManual ? (Style | TVS_DISABLEDRAGDROP) : (Style & ~DWORD(TVS_DISABLEDRAGDROP));
  if (New != Style) SetWindowLong(Handle(), GWL_STYLE, LONG_PTR(New));
}

// Nodes created after SetSelectedIndex receive the same selected image, unless the value is -1.
TTreeNode* TCustomzvTreeView::CreateNode() {
  TTreeNode* Node = New<TzvTreeNode>(Items());
  if (FSelectedIndex != -1) Node->SetSelectedIndex(FSelectedIndex);
  return Node;
}

// ---- hooks ----

void TCustomzvTreeView::DoCustomDraw(TTreeNode* TreeNode, TFont* AFont, TColor& AColor, TColor& ABkColor) {
  if (OnCustomDraw) OnCustomDraw(this, TreeNode, AFont, AColor, ABkColor);
}

// A null node leaves Text as it was, which is an empty string when called from DropNode.
void TCustomzvTreeView::GetNodeText(TTreeNode* Node, std::string& Text) {
  if (Node) Text = Node->Text();
}

// Does nothing here; descendants receive the two parallel lists after a copy.
void TCustomzvTreeView::NodesCopied(TList*, TList*, bool) {}

void TCustomzvTreeView::DoDragDropTreeNode(TTreeNode* Destination, TTreeNode* Source, bool& Accept) {
  if (OnDragDropTreeNode) OnDragDropTreeNode(Destination, Source, Accept);
}

void TCustomzvTreeView::DoDragDropIsCopy(TTreeNode* Destination, TTreeNode* Source, bool& IsCopy) {
  if (OnDragDropIsCopy) OnDragDropIsCopy(Destination, Source, IsCopy);
}

void TCustomzvTreeView::GetNodeAndChildren(TTreeNode* Node, TList* List) {
  // Pre-order without recursion: deep trees must not exhaust the stack.
  std::vector<TTreeNode*> Stack{Node};
  while (!Stack.empty()) {
    TTreeNode* N = Stack.back();
    Stack.pop_back();
    List->Add(N);
    // Children are pushed last to first, so the first child is popped next. For example, A with
    // children B and C, where B has child D, yields A, B, D, C.
    for (TTreeNode* Child = N->GetLastChild(); Child; Child = Child->GetPrevSibling()) Stack.push_back(Child);
  }
}

// CNNotify asks the control for per-item draw notifications only while this returns true.
bool TCustomzvTreeView::IsCustomDraw() { return bool(OnCustomDraw); }

void TCustomzvTreeView::ChildLeft(TTreeNode* Parent) {
  // A flag set by a load or a drop outlives the children; the window would keep the button.
  if (Parent && !Parent->getFirstChild() && Parent->HasChildren()) Parent->SetHasChildren(false);
}

// ---- the Delete key ----

void TCustomzvTreeView::KeyDown(WORD& Key, TShiftState Shift) {
  // Deletion needs the option, a writable tree, a selected node, and no label edit in progress.
  if (Key == VK_DELETE && FOptions.Contains(trCanDelete) && !ReadOnly() && Selected() && !IsEditing()) {
    TTreeNode* Node = Selected();
    bool Delete = true;
    if (FOptions.Contains(trConfirmDelete)) {
      // The prompt is the resource string followed by the node's text in double quotes.
      std::string Prompt = LoadStr(SzvTreeDeleteItem) + " \"" + Node->Text() + "\"";
      // Only an mrCancel result refuses the deletion; any other answer deletes.
      Delete = MessageDlg(Prompt, mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}) != mrCancel;
    }
    // The dialog ran a message loop: the node may be gone or no longer the selected one.
    if (Delete && Selected() == Node) Items()->Delete(Node);
  }
  // The base KeyDown runs for every key, Delete included, whether or not a node was removed.
  TCustomTreeView::KeyDown(Key, Shift);
}

// ---- notifications ----

void TCustomzvTreeView::WndProc(TMessage& Message) {
  // Reflected notifications go to CNNotify first, which passes on everything it does not answer.
  if (Message.Msg == CN_NOTIFY) {
    CNNotify(Message);
    return;
  }
  TCustomTreeView::WndProc(Message);
}

void TCustomzvTreeView::CNNotify(TMessage& Message) {
  auto* Header = reinterpret_cast<NMHDR*>(Message.LParam);
  if (Header && Header->code == NM_CUSTOMDRAW) {
    auto* Draw = reinterpret_cast<NMTVCUSTOMDRAW*>(Message.LParam);
    switch (Draw->nmcd.dwDrawStage) {
      // When no hook is assigned, the default result means the control sends no item-stage
      // notifications.
      case CDDS_PREPAINT: Message.Result = IsCustomDraw() ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT; return;
      case CDDS_ITEMPREPAINT: CustomDrawItem(Draw, Message); return;
      default: break;
    }
  }
  // The platform has no input method editor, so the label editor has no mode to take.
  TCustomTreeView::WndProc(Message);
}

// The control's font is copied for each item, so a hook's changes to FDrawFont last for one item
// only. The colours start as the font colour on clWindow.
void TCustomzvTreeView::CustomDrawItem(NMTVCUSTOMDRAW* Draw, TMessage& Message) {
  TTreeNode* Node = Items()->GetNode(reinterpret_cast<HTREEITEM>(Draw->nmcd.dwItemSpec));
  FDrawFont->Assign(Font());
  TColor AColor = Font()->Color();
  TColor ABkColor = clWindow;
  DoCustomDraw(Node, FDrawFont, AColor, ABkColor);
  bool Highlighted = (Draw->nmcd.uItemState & (CDIS_SELECTED | CDIS_CHECKED)) != 0;
  // Selected or checked items and the drop target keep the control's highlight colours; the hook's
  // colours apply only to the other items, but the font is always applied.
  if (!Highlighted && !(Node && Node == DragTargetNode)) {
    Draw->clrText = ColorToRGB(AColor);
    Draw->clrTextBk = ColorToRGB(ABkColor);
  }
  SelectObject(Draw->nmcd.hdc, FDrawFont->Handle());
  // CDRF_NEWFONT tells the control that the font selected into the item's DC was changed.
  Message.Result = CDRF_NEWFONT;
}

void TCustomzvTreeView::WMNotify(TMessage& Message) {
  auto* Header = reinterpret_cast<NMHDR*>(Message.LParam);
  // With ShowNodeHint off, each tooltip text request is answered with an empty string, so no node
  // tip appears. With it on, the base class answers.
  if (Header && (Header->code == TTN_NEEDTEXTA || Header->code == TTN_NEEDTEXTW) && !FShowNodeHint) {
    auto* Info = reinterpret_cast<NMTTDISPINFO*>(Message.LParam);
    Info->szText[0] = '\0';
    Info->lpszText = Info->szText;
    Message.Result = 0;
    return;
  }
  TCustomTreeView::WMNotify(Message);
}

// ---- dragging ----

void TCustomzvTreeView::DoStartDrag(TDragObject*& DragObject) {
  // The tree owns its drag object; the previous one is freed here, in DoEndDrag, or in the
  // destructor.
  FreeAndNil(FDragObject);
  FDragObject = New<TtmpDragObject>(this);
  DragObject = FDragObject;
  TCustomTreeView::DoStartDrag(DragObject);
  DragImageList = GetDragImages();
  // The selected node becomes the drag source only if the tree has focus; otherwise the drag
  // carries no node.
  DragSourceNode = Focused() ? Selected() : nullptr;
}

void TCustomzvTreeView::DoEndDrag(TObject* Target, int X, int Y) {
  // The guard's destructor clears the shared state and frees the drag object even if the base
  // DoEndDrag throws.
  struct TReset {
    TCustomzvTreeView* Tree;
    ~TReset() {
      DragSourceNode = nullptr;
      DragTargetNode = nullptr;
      DragImageList = nullptr;
      FreeAndNil(Tree->FDragObject);
    }
  } Reset{this};
  TCustomTreeView::DoEndDrag(Target, X, Y);
}

// Prefers the image list captured at the start of the drag; otherwise uses the drag object that
// entered this tree.
void TCustomzvTreeView::HideDragImage() {
  if (DragImageList)
    DragImageList->HideDragImage();
  else if (FDragOverObject)
    FDragOverObject->HideDragImage();
}

void TCustomzvTreeView::ShowDragImage() {
  if (DragImageList)
    DragImageList->ShowDragImage();
  else if (FDragOverObject)
    FDragOverObject->ShowDragImage();
}

// The drag image is hidden while the control repaints the drop highlight, then shown again.
void TCustomzvTreeView::MoveDropHighlight(TTreeNode* Node) {
  HideDragImage();
  TreeView_SelectDropTarget(Handle(), Node ? Node->ItemId() : nullptr);
  ShowDragImage();
}

bool TCustomzvTreeView::ItemInsideClient(TTreeNode* Node) {
  TRect R{};
  // FALSE asks for the whole row, not just the label. A failed call, as for an item that is not
  // shown, counts as outside.
  if (!TreeView_GetItemRect(Handle(), Node->ItemId(), &R, FALSE)) return false;
  return R.Top < ClientHeight();
}

// Scrolls by one row toward the edge the pointer is near. With rows A to F and C on top, hovering
// C or D makes B the top item. Hovering a row whose next or second-next row lies below the client
// area makes the row after the top item the new top item.
void TCustomzvTreeView::ScrollForDrag(TTreeNode* Node) {
  TTreeNode* Top = TopItem();
  if (!Top) return;
  if (Node == Top || (Node == Top->GetNextVisible() && Top->GetPrevVisible())) {
    if (TTreeNode* Above = Top->GetPrevVisible()) SetTopItem(Above);
    return;
  }
  TTreeNode* Next = Node->GetNextVisible();
  TTreeNode* AfterNext = Next ? Next->GetNextVisible() : nullptr;
  if ((Next && !ItemInsideClient(Next)) || (AfterNext && !ItemInsideClient(AfterNext))) {
    if (TTreeNode* Below = Top->GetNextVisible()) SetTopItem(Below);
  }
}

void TCustomzvTreeView::DragMove(TTreeNode* Node) {
  if (!Node) return;  // the highlight stays where it was
  // Scrolling happens only on repeated moves over the same node, so holding the pointer near an
  // edge keeps scrolling one row per message.
  if (Node == DragTargetNode) ScrollForDrag(Node);
  if (Node != DragTargetNode) {
    DragTargetNode = Node;
    MoveDropHighlight(Node);
  }
}

void TCustomzvTreeView::DragDrop(TDragRec*) {
  FDragOverObject = nullptr;
  // Ctrl at the moment of the drop gives the default copy answer, which OnDragDropIsCopy may
  // change.
  bool IsCopy = CtrlHeld();
  bool Accept = false;
  TTreeNode* Target = DragTargetNode;
  TTreeNode* Source = DragSourceNode;
  if (Target) {
    TreeView_SelectDropTarget(Handle(), nullptr);
    SetSelected(Target);
    Invalidate();
    // The selection change may have run handlers that freed nodes of the drag.
    Target = DragTargetNode;
    Source = DragSourceNode;
    // A drop onto the source itself or into its own subtree is refused before any hook is asked.
    if (Target && Source && Target != Source && !Target->HasAsParent(Source)) {
      DoDragDropIsCopy(Target, Source, IsCopy);
      // A move onto the node's current parent would change nothing, so it is not offered unless
      // OnEndDragTreeNode might place the node elsewhere. Accept starts true, and the hook may
      // veto it.
      if (Source->Parent() != Target || IsCopy || OnEndDragTreeNode) {
        Accept = true;
        DoDragDropTreeNode(Target, Source, Accept);
      }
    }
  } else if (Source) {
    DoDragDropIsCopy(nullptr, Source, IsCopy);
    DoDragDropTreeNode(nullptr, Source, Accept);
  }
  // The shared pointers are read again because the hooks may have freed or changed the nodes.
  if (Accept && DragSourceNode) {
    if (TTreeNode* Dropped = DropNode(DragSourceNode, DragTargetNode, IsCopy)) {
      Dropped->MakeVisible();
      SetSelected(Dropped);
    }
  }
  DragTargetNode = nullptr;
  Invalidate();
}

void TCustomzvTreeView::CMDrag(TMessage& Message) {
  TCMDrag D(Message);
  TDragRec* Rec = D.DragRec();
  TDragMessage Kind = D.DragMessage();
  // A drop or cancel ends the drag state on every path.
  struct TEndOfDrag {
    TCustomzvTreeView* Tree;
    bool Active;
    ~TEndOfDrag() {
      if (!Active) return;
      DragSourceNode = nullptr;
      DragTargetNode = nullptr;
      DragImageList = nullptr;
      try {
        if (Tree->HandleAllocated()) TreeView_SelectDropTarget(Tree->Handle(), nullptr);
      } catch (...) {
      }
    }
  } EndOfDrag{this, Kind == dmDragDrop || Kind == dmDragCancel};

  bool Accept = false;
  switch (Kind) {
    case dmDragEnter:
      DragTargetNode = nullptr;
      // The drag object is remembered so the drag image can be hidden and shown while the
      // highlight moves over this tree.
      FDragOverObject = Rec ? Rec->Source : nullptr;
      break;
    case dmDragLeave:
      // Only the tree the node belongs to can select it again.
      if (DragSourceNode && DragSourceNode->TreeView() == this) {
        HideDragImage();
        TreeView_SelectDropTarget(Handle(), nullptr);
        SetSelected(DragSourceNode);
        ShowDragImage();
      }
      FDragOverObject = nullptr;
      break;
    case dmDragMove:
      if (Rec) {
        TPoint P = ScreenToClient(Rec->Pos);
        // GetNodeAt may return nullptr, which DragMove ignores.
        DragMove(GetNodeAt(P.X, P.Y));
      }
      break;
    case dmDragDrop: DragDrop(Rec); break;
    case dmDragCancel:
      FDragOverObject = nullptr;
      DragTargetNode = nullptr;
      Invalidate();
      break;
    default: break;
  }

  bool Asking = Kind == dmDragEnter || Kind == dmDragLeave || Kind == dmDragMove;
  // Enter, leave and move messages are answered only for a node drag that is not over the source
  // itself.
  if (Asking && DragSourceNode && DragSourceNode != DragTargetNode) {
    if (DragTargetNode) {
      // Only a source with children can have the target inside its subtree.
      bool IntoOwnSubtree = DragSourceNode->HasChildren() && DragTargetNode->HasAsParent(DragSourceNode);
      // An assigned OnDragOver leaves Accept false here, so the answer comes from the base CMDrag.
      Accept = !IntoOwnSubtree && !OnDragOver;
      if (Accept) DoDragDropTreeNode(DragTargetNode, DragSourceNode, Accept);
    } else {
      DoDragDropTreeNode(nullptr, DragSourceNode, Accept);
    }
  }

  TCustomTreeView::CMDrag(Message);

  // The result is raised to 1 only when the base left it at 0; a non-zero answer from the base is
  // never overwritten.
  if ((Kind == dmDragMove || Kind == dmDragLeave) && Accept && Message.Result == 0) Message.Result = 1;
}

// ---- dropping ----

TTreeNode* TCustomzvTreeView::AddDropped(TTreeNode* Relative, TNodeAttachMode Mode, const std::string& Text) {
  TTreeNodes* Nodes = Items();
  switch (Mode) {
    case naAdd: return Nodes->Add(Relative, Text);
    case naAddFirst: return Nodes->AddFirst(Relative, Text);
    case naAddChild: return Nodes->AddChild(Relative, Text);
    case naAddChildFirst: return Nodes->AddChildFirst(Relative, Text);
    case naInsert: return Nodes->Insert(Relative, Text);
  }
  // Reached only for a mode outside the five cases above.
  return nullptr;
}

TTreeNode* TCustomzvTreeView::DropNode(TTreeNode* Source, TTreeNode* Destination, bool IsCopy) {
  if (!Source) return nullptr;
  TCustomTreeView* SourceTree = Source->TreeView();
  TTreeNode* OldParent = Source->Parent();
  // Only a move within this same tree relinks the existing node; a copy, or any node from another
  // tree, is rebuilt as new nodes.
  bool MoveInside = !IsCopy && SourceTree == this;
  TOwned<TList> SourceNodes(New<TList>());
  TOwned<TList> NewNodes(New<TList>());
  {
    TFlagScope Hold(FCopying, !MoveInside);
    GetNodeAndChildren(Source, SourceNodes.get());
  }
  // By default the node becomes the last child of Destination, or is added at the top level when
  // there is none. The hook may change the mode.
  TNodeAttachMode AttachMode = Destination ? naAddChild : naAdd;
  if (OnEndDragTreeNode) OnEndDragTreeNode(Destination, Source, AttachMode);
  bool AsChild = AttachMode == naAddChild || AttachMode == naAddChildFirst;
  if (MoveInside) {
    // The node cannot go into its own subtree: refuse before anything changes.
    TTreeNode* NewParent = Destination && !AsChild ? Destination->Parent() : Destination;
    if (NewParent && (NewParent == Source || NewParent->HasAsParent(Source)))
      throw ETreeViewError("Cannot move the node \"" + Source->Text() + "\" into its own subtree");
  }
  // The button is set before the child exists, so the destination shows it even when ChildLeft has
  // cleared the flag.
  if (AsChild && Destination) Destination->SetHasChildren(true);

  TTreeNode* Result = nullptr;
  if (!MoveInside) {
    TFlagScope Hold(FCopying, true);
    // The new node at each position of the source list, so children find their new parent.
    std::vector<TTreeNode*> Made(size_t(SourceNodes->Count()), nullptr);
    for (int I = 0; I < SourceNodes->Count(); ++I) {
      auto* Node = static_cast<TTreeNode*>(SourceNodes->Items(I));
      std::string Text;
      GetNodeText(Node, Text);
      TTreeNode* New = nullptr;
      if (I == 0) {
        New = AddDropped(Destination, AttachMode, Text);
      } else {
        int ParentAt = SourceNodes->IndexOf(Node->Parent());
        New = Items()->AddChild(ParentAt >= 0 ? Made[size_t(ParentAt)] : nullptr, Text);
      }
      Made[size_t(I)] = New;
      // An addition that returns nullptr is left out of NewNodes.
      if (New) NewNodes->Add(New);
    }
    NodesCopied(SourceNodes.get(), NewNodes.get(), true);
    // The first new node is the copy of Source itself, the node the caller selects and makes
    // visible.
    if (NewNodes->Count() > 0) Result = static_cast<TTreeNode*>(NewNodes->First());
  } else {
    {
      TFlagScope Hold(FCopying, true);
      Source->MoveTo(Destination, AttachMode);
    }
    Result = Source;
    // Only a real change of parent can leave the old parent without children.
    if (OldParent != Source->Parent()) ChildLeft(OldParent);
  }
  // Both lists are freed before Source can be deleted below.
  SourceNodes.reset();
  NewNodes.reset();
  // A move from another tree, read as a copy here, removes the original unless that tree is
  // read-only. A source tree of this class then also updates the old parent's button.
  if (!IsCopy && SourceTree && SourceTree != this && !SourceTree->ReadOnly()) {
    SourceTree->Items()->Delete(Source);
    if (auto* Other = dynamic_cast<TCustomzvTreeView*>(SourceTree)) Other->ChildLeft(OldParent);
  }
  return Result;
}

// ---- the published tree ----

void TCustomzvTreeView::PublishTreeViewProperties(TPropertyList& L, bool WithItems) {
  using T = TCustomTreeView;
  using Z = TCustomzvTreeView;
  // The shared list of the native tree's properties. WithItems decides whether Items is listed,
  // and TzvTreeView passes true.
  L.Property("ShowButtons", &T::ShowButtons, &T::SetShowButtons, true);
  L.Property("BorderStyle", &T::BorderStyle, &T::SetBorderStyle, bsSingle);
  L.Property("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor, crDrag).Idents("TCursor");
  L.Property("ShowLines", &T::ShowLines, &T::SetShowLines, true);
  L.Property("ShowRoot", &T::ShowRoot, &T::SetShowRoot, true);
  L.Property("ReadOnly", &T::ReadOnly, &T::SetReadOnly, false);
  L.Property("DragMode", &TControl::DragMode, &TControl::SetDragMode, dmManual);
  L.Property("HideSelection", &T::HideSelection, &T::SetHideSelection, true);
  L.Property("Indent", &T::Indent, &T::SetIndent);
  if (WithItems) L.Property("Items", &T::Items, &T::SetItems);
  L.Property("OnEditing", &T::OnEditing);
  L.Property("OnEdited", &T::OnEdited);
  L.Property("OnExpanding", &T::OnExpanding);
  L.Property("OnExpanded", &T::OnExpanded);
  L.Property("OnCollapsing", &T::OnCollapsing);
  L.Property("OnCompare", &T::OnCompare);
  L.Property("OnCollapsed", &T::OnCollapsed);
  L.Property("OnChanging", &T::OnChanging);
  L.Property("OnChange", &T::OnChange);
  L.Property("OnDeletion", &T::OnDeletion);
  L.Property("OnGetImageIndex", &T::OnGetImageIndex);
  L.Property("OnGetSelectedIndex", &T::OnGetSelectedIndex);
  L.Property("Align", &TControl::Align, &TControl::SetAlign, alNone);
  L.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled, true);
  L.Property("Color", &TControl::Color, &TControl::SetColor, clWindow).Idents("TColor");
  L.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor);
  L.Property("ParentCtl3D", &TControl::ParentCtl3D, &TControl::SetParentCtl3D, true);
  L.Property("SelectedIndex", &Z::SelectedIndex, &Z::SetSelectedIndex);
  L.Property("SortType", &T::SortType, &T::SetSortType, stNone);
  L.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, true);
  L.Property("Visible", &TControl::Visible, &TControl::SetVisible, true);
  L.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true);
  L.Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint, true);
  L.Property("Images", &T::Images, &T::SetImages);
  L.Property("StateImages", &T::StateImages, &T::SetStateImages);
}

void TzvTreeView::Publish(TPropertyList& L) {
  PublishTreeViewProperties(L, true);
  // The default matches the initial value of FOptions, so both the Delete key and the confirmation
  // are on.
  L.Property("Options", &TCustomzvTreeView::Options, &TCustomzvTreeView::SetOptions,
             TzvTreeViewOptions{trCanDelete, trConfirmDelete});
}
