// TCustomTreeView and TTreeView on the tree-view window class.

#include <vector>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Guards.h"
#include "platform/base/Modules.h"
#include "platform/base/Strings.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ComCtrlsPages.h"

namespace {

// The timer that delays OnChange (ChangeDelay); the control's own timers use small numbers.
constexpr UINT_PTR ChangeTimer = 0x7C31;

TTreeNode* NodeOf(const TVITEM& Item) { return reinterpret_cast<TTreeNode*>(Item.lParam); }

}  // namespace

TCustomTreeView::TCustomTreeView(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csClickEvents, csDoubleClicks, csDisplayDragImage, csReflector};
  FWidth = 121;
  FHeight = 97;
  SetTabStop(true);
  SetParentColor(false);
  FColor = clWindow;
  Brush()->SetColor(clWindow);
  FTreeNodes = New<TTreeNodes>(this);
  FImageChangeLink = New<TChangeLink>();
  FImageChangeLink->OnChange = [this](TObject* Sender) { ImageListChange(Sender); };
  FStateChangeLink = New<TChangeLink>();
  FStateChangeLink->OnChange = [this](TObject* Sender) { ImageListChange(Sender); };
  FDragImage = New<TDragImageList>(nullptr);
  FCanvas = New<TCanvas>();
}

TCustomTreeView::~TCustomTreeView() {
  FTreeNodes->Free();
  FImageChangeLink->Free();
  FStateChangeLink->Free();
  FDragImage->Free();
  FCanvas->Free();
}

void TCustomTreeView::BeforeDestruction() {
  // The nodes go with the tree, not one announcement at a time.
  FKeepingNodes = true;
  TWinControl::BeforeDestruction();
}

// ---- the window ----

DWORD TCustomTreeView::TreeStyles() const {
  DWORD S = 0;
  if (FShowButtons) S |= TVS_HASBUTTONS;
  if (FShowLines) S |= TVS_HASLINES;
  if (FShowRoot) S |= TVS_LINESATROOT;
  if (!FReadOnly) S |= TVS_EDITLABELS;
  if (!FHideSelection) S |= TVS_SHOWSELALWAYS;
  if (FDragMode == dmManual) S |= TVS_DISABLEDRAGDROP;
  if (!FToolTips) S |= TVS_NOTOOLTIPS;
  if (FHotTrack) S |= TVS_TRACKSELECT;
  if (FRowSelect) S |= TVS_FULLROWSELECT;
  return S;
}

void TCustomTreeView::CreateParams(TCreateParams& P) {
  InitTreeViewClass();
  TWinControl::CreateParams(P);
  CreateSubClass(P, WC_TREEVIEW);
  P.Style |= TreeStyles();
  if (FBorderStyle == bsSingle) {
    if (Ctl3D())
      P.ExStyle |= WS_EX_CLIENTEDGE;
    else
      P.Style |= WS_BORDER;
  }
  P.WindowClass.style &= ~UINT(CS_HREDRAW | CS_VREDRAW);
}

void TCustomTreeView::UpdateStyles() {
  if (!HandleAllocated()) return;
  constexpr DWORD Ours = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS |
                         TVS_DISABLEDRAGDROP | TVS_NOTOOLTIPS | TVS_TRACKSELECT | TVS_FULLROWSELECT;
  const DWORD Style = DWORD(GetWindowLong(Handle(), GWL_STYLE));
  const DWORD New = (Style & ~Ours) | TreeStyles();
  if (New != Style) SetWindowLong(Handle(), GWL_STYLE, LONG_PTR(New));
}

void TCustomTreeView::CreateWnd() {
  {
    TFlagScope Keep(FKeepingNodes, true);
    TWinControl::CreateWnd();
  }
  HWND Wnd = Handle();
  SendMessage(Wnd, TVM_SETINDENT, WPARAM(FIndent), 0);
  SendMessage(Wnd, TVM_SETRIGHTCLICKSELECT, FRightClickSelect, 0);
  FItemPrefetch = {};
  FItemPrefetchWnd = SendMessage(Wnd, TVM_GETITEMPREFETCH, 0, reinterpret_cast<LPARAM>(&FItemPrefetch)) ? Wnd : nullptr;
  if (FImages) SetImageList(FImages->Handle(), TVSIL_NORMAL);
  if (FStateImages) SetImageList(FStateImages->Handle(), TVSIL_STATE);
  ApplyColors();
  if (!FTreeNodes->GetFirstNode()) return;
  // The nodes come back into the new window with their states; their announcements run no events.
  TFlagScope Keep(FKeepingNodes, false);
  TFlagScope Manual(FManualNotify, true);
  FTreeNodes->BeginUpdate();
  for (TTreeNode* N = FTreeNodes->GetFirstNode(); N; N = N->GetNextSibling()) FTreeNodes->InsertSubtree(N);
  TTreeNode* Select = FSavedSelected;
  TTreeNode* Top = FSavedTop;
  TTreeNode* Drop = FSavedDropTarget;
  FSavedSelected = FSavedTop = FSavedDropTarget = nullptr;
  {
    TFlagScope Quiet(FKeepingNodes, true);
    if (Select && Select->FItemId) SendMessage(Wnd, TVM_SELECTITEM, TVGN_CARET, LPARAM(Select->FItemId));
  }
  if (Drop && Drop->FItemId) SendMessage(Wnd, TVM_SELECTITEM, TVGN_DROPHILITE, LPARAM(Drop->FItemId));
  if (Top && Top->FItemId) SendMessage(Wnd, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, LPARAM(Top->FItemId));
  FTreeNodes->EndUpdate();
}

void TCustomTreeView::DestroyWnd() {
  if (!ComponentState().Contains(csDestroying)) {
    // Keep what the window knows on the nodes.
    FSavedSelected = Selected();
    FSavedTop = TopItem();
    FSavedDropTarget = DropTarget();
    for (TTreeNode* N = FTreeNodes->GetFirstNode(); N; N = N->GetNext()) N->FStates = N->ItemState(~0u & 0xFFFF);
  }
  {
    TFlagScope Keep(FKeepingNodes, true);
    TWinControl::DestroyWnd();
  }
  for (TTreeNode* N = FTreeNodes->GetFirstNode(); N; N = N->GetNext()) N->FItemId = nullptr;
}

void TCustomTreeView::ApplyColors() {
  if (!HandleAllocated()) return;
  // The system colours stay live unless the tree has its own.
  const COLORREF Back = Color() == clWindow ? CLR_NONE : ColorToRGB(Color());
  const COLORREF Text = Font()->Color() == clWindowText ? CLR_NONE : ColorToRGB(Font()->Color());
  SendMessage(Handle(), TVM_SETBKCOLOR, 0, LPARAM(Back));
  SendMessage(Handle(), TVM_SETTEXTCOLOR, 0, LPARAM(Text));
}

void TCustomTreeView::CMColorChanged(TMessage& Message) {
  TWinControl::CMColorChanged(Message);
  ApplyColors();
}

void TCustomTreeView::CMFontChanged(TMessage& Message) {
  TWinControl::CMFontChanged(Message);
  ApplyColors();
}

void TCustomTreeView::WndProc(TMessage& M) {
  switch (M.Msg) {
    case CN_NOTIFY: DoNotify(M); return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (FDragMode == dmAutomatic) {
        // The window tells when a pressed item moved far enough (TVN_BEGINDRAG); the drag starts then.
        FDragMode = dmManual;
        struct TRestore {
          TDragMode& Mode;
          ~TRestore() { Mode = dmAutomatic; }
        } Restore{FDragMode};
        TWinControl::WndProc(M);
        return;
      }
      break;
    case WM_TIMER:
      if (M.WParam == ChangeTimer) {
        KillTimer(Handle(), ChangeTimer);
        TTreeNode* Node = FChangeNode;
        FChangeNode = nullptr;
        Change(Node);
        return;
      }
      break;
    default: break;
  }
  TWinControl::WndProc(M);
}

// ---- notifications ----

void TCustomTreeView::DoNotify(TMessage& M) {
  auto* Header = reinterpret_cast<NMHDR*>(M.LParam);
  if (!Header) return;
  auto* TV = reinterpret_cast<NMTREEVIEW*>(M.LParam);
  switch (Header->code) {
    case TVN_DELETEITEM: {
      TTreeNode* Node = NodeOf(TV->itemOld);
      if (!Node || FKeepingNodes) return;
      if (FMoving && (Node == FMoving || Node->HasAsParent(FMoving))) return;
      Node->FItemId = nullptr;
      if (Node->FDeleting) {
        Node->FDeletionTold = true;
        if (!ComponentState().Contains(csDestroying)) Delete(Node);
      } else {
        Node->Free();  // the window deleted the item: the node goes with it
      }
      return;
    }
    case TVN_GETDISPINFO: {
      auto* D = reinterpret_cast<TVDISPINFO*>(M.LParam);
      TTreeNode* Node = NodeOf(D->item);
      if (!Node) return;
      // The window copies the text before anything can change the node.
      if (D->item.mask & TVIF_TEXT) D->item.pszText = const_cast<char*>(Node->FText.c_str());
      if (D->item.mask & TVIF_IMAGE) {
        GetImageIndex(Node);
        D->item.iImage = Node->ImageIndex();
      }
      if (D->item.mask & TVIF_SELECTEDIMAGE) {
        GetSelectedIndex(Node);
        D->item.iSelectedImage = Node->SelectedIndex();
      }
      return;
    }
    case NM_CUSTOMDRAW: CustomDraw(reinterpret_cast<NMTVCUSTOMDRAW*>(M.LParam), M.Result); return;
    default: break;
  }
  if (FKeepingNodes) return;
  switch (Header->code) {
    case TVN_BEGINDRAG:
      FDragNode = NodeOf(TV->itemNew);
      if (FDragMode == dmAutomatic && FDragNode) {
        SetSelected(FDragNode);
        BeginDrag(true);
      }
      break;
    case TVN_BEGINLABELEDIT: {
      auto* D = reinterpret_cast<TVDISPINFO*>(M.LParam);
      TTreeNode* Node = NodeOf(D->item);
      M.Result = Dragging() || !CanEdit(Node);
      break;
    }
    case TVN_ENDLABELEDIT: {
      auto* D = reinterpret_cast<TVDISPINFO*>(M.LParam);
      if (D->item.pszText) Edit(D->item);
      M.Result = TRUE;
      break;
    }
    case TVN_ITEMEXPANDING: {
      TTreeNode* Node = NodeOf(TV->itemNew);
      if (FManualNotify || !Node) break;
      M.Result = (TV->action & TVE_EXPAND) ? !CanExpand(Node) : !CanCollapse(Node);
      break;
    }
    case TVN_ITEMEXPANDED: {
      TTreeNode* Node = NodeOf(TV->itemNew);
      if (FManualNotify || !Node) break;
      if (TV->action & TVE_EXPAND)
        Expand(Node);
      else
        Collapse(Node);
      break;
    }
    case TVN_SELCHANGING: M.Result = !CanChange(NodeOf(TV->itemNew)); break;
    case TVN_SELCHANGED: {
      TTreeNode* Node = NodeOf(TV->itemNew);
      if (FAutoExpand && TV->action != TVC_UNKNOWN) {
        TTreeNode* Old = NodeOf(TV->itemOld);
        if (Node) Node->Expand(false);
        if (Old && Old != Node && Node && !Node->HasAsParent(Old)) Old->Collapse(false);
      }
      if (FChangeDelay > 0) {
        FChangeNode = Node;
        SetTimer(Handle(), ChangeTimer, UINT(FChangeDelay), nullptr);
      } else {
        Change(Node);
      }
      break;
    }
    default: break;
  }
}

void TCustomTreeView::CustomDraw(NMTVCUSTOMDRAW* Draw, LRESULT& Result) {
  Result = CDRF_DODEFAULT;
  if (!OnCustomDraw && !OnCustomDrawItem) return;
  const DWORD Stage = Draw->nmcd.dwDrawStage;
  if (Stage == CDDS_PREPAINT) {
    bool DefaultDraw = true;
    if (OnCustomDraw) {
      FCanvas->SetHandle(Draw->nmcd.hdc);
      FCanvas->SetFont(Font());
      FCanvas->Brush()->SetColor(Color());
      OnCustomDraw(this, Draw->nmcd.rc, DefaultDraw);
      FCanvas->SetHandle(nullptr);
    }
    if (!DefaultDraw)
      Result = CDRF_SKIPDEFAULT;
    else if (OnCustomDrawItem)
      Result = CDRF_NOTIFYITEMDRAW;
    return;
  }
  if (Stage != CDDS_ITEMPREPAINT || !OnCustomDrawItem) return;
  TTreeNode* Node = reinterpret_cast<TTreeNode*>(Draw->nmcd.lItemlParam);
  if (!Node) return;
  TCustomDrawState State;
  const UINT S = Draw->nmcd.uItemState;
  if (S & CDIS_SELECTED) State.Include(cdsSelected);
  if (S & CDIS_GRAYED) State.Include(cdsGrayed);
  if (S & CDIS_DISABLED) State.Include(cdsDisabled);
  if (S & CDIS_CHECKED) State.Include(cdsChecked);
  if (S & CDIS_FOCUS) State.Include(cdsFocused);
  if (S & CDIS_DEFAULT) State.Include(cdsDefault);
  if (S & CDIS_HOT) State.Include(cdsHot);
  if (S & CDIS_MARKED) State.Include(cdsMarked);
  if (S & CDIS_INDETERMINATE) State.Include(cdsIndeterminate);
  FCanvas->SetHandle(Draw->nmcd.hdc);
  FCanvas->SetFont(Font());
  FCanvas->Font()->SetColor(TColor(Draw->clrText));
  FCanvas->Brush()->SetColor(TColor(Draw->clrTextBk));
  bool DefaultDraw = true;
  OnCustomDrawItem(this, Node, State, DefaultDraw);
  if (!DefaultDraw) {
    FCanvas->SetHandle(nullptr);
    Result = CDRF_SKIPDEFAULT;
    return;
  }
  // The handler's colours and font draw the item.
  Draw->clrText = ColorToRGB(FCanvas->Font()->Color());
  Draw->clrTextBk = ColorToRGB(FCanvas->Brush()->Color());
  SelectObject(Draw->nmcd.hdc, FCanvas->Font()->Handle());
  FCanvas->SetHandle(nullptr);
  Result = CDRF_NEWFONT;
}

// ---- events ----

TTreeNode* TCustomTreeView::CreateNode() { return New<TTreeNode>(FTreeNodes); }

bool TCustomTreeView::CanEdit(TTreeNode* Node) {
  bool Allow = true;
  if (OnEditing) OnEditing(this, Node, Allow);
  return Allow;
}

bool TCustomTreeView::CanExpand(TTreeNode* Node) {
  bool Allow = true;
  if (OnExpanding) OnExpanding(this, Node, Allow);
  return Allow;
}

bool TCustomTreeView::CanCollapse(TTreeNode* Node) {
  bool Allow = true;
  if (OnCollapsing) OnCollapsing(this, Node, Allow);
  return Allow;
}

bool TCustomTreeView::CanChange(TTreeNode* Node) {
  bool Allow = true;
  if (OnChanging) OnChanging(this, Node, Allow);
  return Allow;
}

void TCustomTreeView::Change(TTreeNode* Node) {
  if (OnChange) OnChange(this, Node);
}

void TCustomTreeView::Delete(TTreeNode* Node) {
  if (OnDeletion) OnDeletion(this, Node);
}

void TCustomTreeView::Edit(const TVITEM& Item) {
  TTreeNode* Node = NodeOf(Item);
  if (!Node || !Item.pszText) return;
  std::string S = Item.pszText;
  if (OnEdited) OnEdited(this, Node, S);
  Node->FText = S;
  // The window stores what is in the buffer when the edit is accepted.
  if (Item.cchTextMax > 0) {
    const std::size_t N = std::min(S.size(), std::size_t(Item.cchTextMax - 1));
    std::copy_n(S.data(), N, Item.pszText);
    Item.pszText[N] = '\0';
  }
}

void TCustomTreeView::Expand(TTreeNode* Node) {
  if (OnExpanded) OnExpanded(this, Node);
}

void TCustomTreeView::Collapse(TTreeNode* Node) {
  if (OnCollapsed) OnCollapsed(this, Node);
}

void TCustomTreeView::GetImageIndex(TTreeNode* Node) {
  if (OnGetImageIndex) OnGetImageIndex(this, Node);
}

void TCustomTreeView::GetSelectedIndex(TTreeNode* Node) {
  if (OnGetSelectedIndex) OnGetSelectedIndex(this, Node);
}

int TCustomTreeView::CompareNodes(TTreeNode* Node1, TTreeNode* Node2, LPARAM Data) {
  if (OnCompare) {
    int Compare = 0;
    OnCompare(this, Node1, Node2, Data, Compare);
    return Compare;
  }
  return AnsiCompareText(Node1->Text(), Node2->Text());
}

// ---- properties ----

TTreeNode* TCustomTreeView::Selected() {
  if (!HandleAllocated() || FKeepingNodes) return FSavedSelected;
  return FTreeNodes->GetNode(TreeView_GetSelection(Handle()));
}

void TCustomTreeView::SetSelected(TTreeNode* Value) {
  if (!HandleAllocated() || FKeepingNodes) {
    FSavedSelected = Value;
    return;
  }
  SendMessage(Handle(), TVM_SELECTITEM, TVGN_CARET, LPARAM(Value ? Value->FItemId : nullptr));
}

TTreeNode* TCustomTreeView::TopItem() {
  if (!HandleAllocated() || FKeepingNodes) return FSavedTop;
  return FTreeNodes->GetNode(TreeView_GetFirstVisible(Handle()));
}

void TCustomTreeView::SetTopItem(TTreeNode* Value) {
  if (!HandleAllocated() || FKeepingNodes) {
    FSavedTop = Value;
    return;
  }
  if (Value && Value->FItemId) SendMessage(Handle(), TVM_SELECTITEM, TVGN_FIRSTVISIBLE, LPARAM(Value->FItemId));
}

TTreeNode* TCustomTreeView::DropTarget() {
  if (!HandleAllocated() || FKeepingNodes) return FSavedDropTarget;
  return FTreeNodes->GetNode(TreeView_GetDropHilight(Handle()));
}

void TCustomTreeView::SetDropTarget(TTreeNode* Value) {
  if (!HandleAllocated() || FKeepingNodes) {
    FSavedDropTarget = Value;
    return;
  }
  SendMessage(Handle(), TVM_SELECTITEM, TVGN_DROPHILITE, LPARAM(Value ? Value->FItemId : nullptr));
}

void TCustomTreeView::SetImageList(HIMAGELIST List, WPARAM Which) {
  if (HandleAllocated()) SendMessage(Handle(), TVM_SETIMAGELIST, Which, LPARAM(List));
}

void TCustomTreeView::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  if (FImages) {
    FImages->UnRegisterChanges(FImageChangeLink);
    FImages->RemoveFreeNotification(this);
  }
  FImages = Value;
  if (FImages) {
    FImages->RegisterChanges(FImageChangeLink);
    FImages->FreeNotification(this);
    SetImageList(FImages->Handle(), TVSIL_NORMAL);
  } else {
    SetImageList(nullptr, TVSIL_NORMAL);
  }
}

void TCustomTreeView::SetStateImages(TCustomImageList* Value) {
  if (FStateImages == Value) return;
  if (FStateImages) {
    FStateImages->UnRegisterChanges(FStateChangeLink);
    FStateImages->RemoveFreeNotification(this);
  }
  FStateImages = Value;
  if (FStateImages) {
    FStateImages->RegisterChanges(FStateChangeLink);
    FStateImages->FreeNotification(this);
    SetImageList(FStateImages->Handle(), TVSIL_STATE);
  } else {
    SetImageList(nullptr, TVSIL_STATE);
  }
}

void TCustomTreeView::ImageListChange(TObject* Sender) {
  if (!HandleAllocated()) return;
  // The list may have a new handle or new sizes: hand it over again.
  if (Sender == FImages) SetImageList(FImages->Handle(), TVSIL_NORMAL);
  if (Sender == FStateImages) SetImageList(FStateImages->Handle(), TVSIL_STATE);
}

void TCustomTreeView::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FImages) SetImages(nullptr);
  if (AComponent == FStateImages) SetStateImages(nullptr);
}

int TCustomTreeView::Indent() {
  if (HandleAllocated()) FIndent = int(SendMessage(Handle(), TVM_GETINDENT, 0, 0));
  return FIndent;
}

void TCustomTreeView::SetIndent(int Value) {
  FIndent = Value;
  if (HandleAllocated()) SendMessage(Handle(), TVM_SETINDENT, WPARAM(Value), 0);
}

void TCustomTreeView::SetShowButtons(bool Value) {
  FShowButtons = Value;
  UpdateStyles();
}

void TCustomTreeView::SetShowLines(bool Value) {
  FShowLines = Value;
  UpdateStyles();
}

void TCustomTreeView::SetShowRoot(bool Value) {
  FShowRoot = Value;
  UpdateStyles();
}

void TCustomTreeView::SetReadOnly(bool Value) {
  FReadOnly = Value;
  UpdateStyles();
}

void TCustomTreeView::SetHideSelection(bool Value) {
  FHideSelection = Value;
  UpdateStyles();
}

void TCustomTreeView::SetHotTrack(bool Value) {
  FHotTrack = Value;
  UpdateStyles();
}

void TCustomTreeView::SetRowSelect(bool Value) {
  FRowSelect = Value;
  UpdateStyles();
}

void TCustomTreeView::SetToolTips(bool Value) {
  FToolTips = Value;
  UpdateStyles();
}

void TCustomTreeView::SetDragMode(TDragMode Value) {
  TWinControl::SetDragMode(Value);
  UpdateStyles();
}

void TCustomTreeView::SetRightClickSelect(bool Value) {
  FRightClickSelect = Value;
  if (HandleAllocated()) SendMessage(Handle(), TVM_SETRIGHTCLICKSELECT, Value, 0);
}

void TCustomTreeView::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
}

void TCustomTreeView::SetSortType(TSortType Value) {
  if (FSortType == Value) return;
  FSortType = Value;
  if (Value != stNone) AlphaSort();
}

bool TCustomTreeView::IsEditing() {
  return HandleAllocated() && SendMessage(Handle(), TVM_GETEDITCONTROL, 0, 0) != 0;
}

// ---- operations ----

void TCustomTreeView::FullExpand() {
  FTreeNodes->BeginUpdate();
  for (TTreeNode* N = FTreeNodes->GetFirstNode(); N; N = N->GetNextSibling()) N->Expand(true);
  FTreeNodes->EndUpdate();
}

void TCustomTreeView::FullCollapse() {
  FTreeNodes->BeginUpdate();
  for (TTreeNode* N = FTreeNodes->GetFirstNode(); N; N = N->GetNextSibling()) N->Collapse(true);
  FTreeNodes->EndUpdate();
}

TTreeNode* TCustomTreeView::GetNodeAt(int X, int Y) {
  if (!HandleAllocated()) return nullptr;
  TVHITTESTINFO H;
  H.pt = {X, Y};
  return FTreeNodes->GetNode(TreeView_HitTest(Handle(), &H));
}

THitTests TCustomTreeView::GetHitTestInfoAt(int X, int Y) {
  THitTests Result;
  if (!HandleAllocated()) return Result;
  TVHITTESTINFO H;
  H.pt = {X, Y};
  TreeView_HitTest(Handle(), &H);
  const std::pair<UINT, THitTest> Map[] = {
      {TVHT_ABOVE, htAbove},         {TVHT_BELOW, htBelow},          {TVHT_NOWHERE, htNowhere},
      {TVHT_ONITEMBUTTON, htOnButton}, {TVHT_ONITEMICON, htOnIcon},   {TVHT_ONITEMINDENT, htOnIndent},
      {TVHT_ONITEMLABEL, htOnLabel}, {TVHT_ONITEMRIGHT, htOnRight},  {TVHT_ONITEMSTATEICON, htOnStateIcon},
      {TVHT_TOLEFT, htToLeft},       {TVHT_TORIGHT, htToRight},
  };
  for (auto [Flag, Kind] : Map)
    if (H.flags & Flag) Result.Include(Kind);
  if (H.flags & TVHT_ONITEM) Result.Include(htOnItem);
  return Result;
}

TDragImageList* TCustomTreeView::GetDragImages() { return FDragImage->Count() > 0 ? FDragImage : nullptr; }

void TCustomTreeView::DoStartDrag(TDragObject*& DragObject) {
  TWinControl::DoStartDrag(DragObject);
  TTreeNode* Node = FDragNode;
  FLastDropTarget = nullptr;
  FDragNode = nullptr;
  if (!Node) {
    const TPoint P = ScreenToClient(Mouse()->CursorPos());
    Node = GetNodeAt(P.X, P.Y);
  }
  FDragImage->SetHandle(nullptr);
  if (Node && Node->FItemId && HandleAllocated()) {
    auto List = reinterpret_cast<HIMAGELIST>(
        SendMessage(Handle(), TVM_CREATEDRAGIMAGE, 0, LPARAM(Node->FItemId)));
    if (List) {
      FDragImage->SetHandle(List);
      FDragImage->SetDragImage(0, 2, 2);
    }
  }
}

void TCustomTreeView::DoEndDrag(TObject* Target, int X, int Y) {
  TWinControl::DoEndDrag(Target, X, Y);
  FLastDropTarget = nullptr;
}

void TCustomTreeView::DoDragOver(TDragObject* Source, int X, int Y, bool CanDrop) {
  TTreeNode* Node = GetNodeAt(X, Y);
  if (!Node || (Node == DropTarget() && Node != FLastDropTarget)) return;
  FLastDropTarget = nullptr;
  Source->HideDragImage();
  Node->SetDropTarget(CanDrop);
  Source->ShowDragImage();
}

void TCustomTreeView::CMDrag(TMessage& M) {
  TWinControl::CMDrag(M);
  TCMDrag D(M);
  TDragRec* Rec = D.DragRec();
  if (!Rec || !HandleAllocated()) return;
  switch (D.DragMessage()) {
    case dmDragMove: {
      const TPoint P = ScreenToClient(Rec->Pos);
      if (Rec->Source) DoDragOver(Rec->Source, P.X, P.Y, M.Result != 0);
      break;
    }
    case dmDragLeave:
      if (Rec->Source) Rec->Source->HideDragImage();
      FLastDropTarget = DropTarget();
      SetDropTarget(nullptr);
      if (Rec->Source) Rec->Source->ShowDragImage();
      break;
    case dmDragDrop: FLastDropTarget = nullptr; break;
    default: break;
  }
}

void TCustomTreeView::AlphaSort(bool Recurse) { CustomSort(nullptr, 0, Recurse); }

void TCustomTreeView::CustomSort(PFNTVCOMPARE Compare, LPARAM Data, bool Recurse) {
  // The top level sorts like a node's children, under a root that is not there.
  std::vector<TTreeNode*> Roots;
  for (TTreeNode* N = FTreeNodes->GetFirstNode(); N; N = N->GetNextSibling()) Roots.push_back(N);
  auto Less = [&](TTreeNode* A, TTreeNode* B) {
    if (Compare) return Compare(LPARAM(A), LPARAM(B), Data) < 0;
    return CompareNodes(A, B, Data) < 0;
  };
  std::stable_sort(Roots.begin(), Roots.end(), Less);
  FTreeNodes->Reorder(nullptr, Roots);
  if (Recurse)
    for (TTreeNode* N : Roots) N->CustomSort(Compare, Data, true);
}

void TCustomTreeView::SaveToStream(TStream* Stream) {
  auto Lines = MakeOwned<TStringList>();
  for (TTreeNode* N = FTreeNodes->GetFirstNode(); N; N = N->GetNext())
    Lines->Add(std::string(std::size_t(N->Level()), '\t') + N->Text());
  Lines->SaveToStream(Stream);
}

void TCustomTreeView::LoadFromStream(TStream* Stream) {
  auto Lines = MakeOwned<TStringList>();
  Lines->LoadFromStream(Stream);
  TUpdateScope Update(FTreeNodes);
  FTreeNodes->Clear();
  std::vector<TTreeNode*> Path;  // the last node made at each level
  for (int I = 0; I < Lines->Count(); ++I) {
    const std::string Line = Lines->Get(I);
    std::size_t Tabs = 0;
    while (Tabs < Line.size() && Line[Tabs] == '\t') ++Tabs;
    if (Line.empty()) continue;  // blank lines make no nodes
    // A line indented deeper than one below its predecessor hangs under the predecessor.
    const std::size_t Level = std::min(Tabs, Path.size());
    Path.resize(Level);
    TTreeNode* Node = FTreeNodes->AddChild(Level ? Path.back() : nullptr, Line.substr(Tabs));
    if (!Node) break;
    Path.push_back(Node);
  }
}

void TCustomTreeView::SaveToFile(const std::string& FileName) {
  auto Stream = MakeOwned<TFileStream>(FileName, fmCreate);
  SaveToStream(Stream.get());
}

void TCustomTreeView::LoadFromFile(const std::string& FileName) {
  auto Stream = MakeOwned<TFileStream>(FileName, fmOpenRead);
  LoadFromStream(Stream.get());
}

// ---- TTreeView ----

void TTreeView::Publish(TPropertyList& L) {
  using T = TCustomTreeView;
  L.Property("Align", &TControl::Align, &TControl::SetAlign, alNone);
  L.Property("AutoExpand", &T::AutoExpand, &T::SetAutoExpand, false);
  L.Property("BorderStyle", &T::BorderStyle, &T::SetBorderStyle, bsSingle);
  L.Property("ChangeDelay", &T::ChangeDelay, &T::SetChangeDelay, 0);
  L.Property("Color", &TControl::Color, &TControl::SetColor, clWindow).Idents("TColor");
  L.Property("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor, crDrag).Idents("TCursor");
  L.Property("DragMode", &TControl::DragMode, &TControl::SetDragMode, dmManual);
  L.Property("Enabled", &TControl::Enabled, &TControl::SetEnabled, true);
  L.Property("HideSelection", &T::HideSelection, &T::SetHideSelection, true);
  L.Property("HotTrack", &T::HotTrack, &T::SetHotTrack, false);
  L.Property("Images", &T::Images, &T::SetImages);
  L.Property("Indent", &T::Indent, &T::SetIndent);
  L.Property("Items", &T::Items, &T::SetItems);
  L.Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor, false);
  L.Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true);
  L.Property("ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint, true);
  L.Property("ReadOnly", &T::ReadOnly, &T::SetReadOnly, false);
  L.Property("RightClickSelect", &T::RightClickSelect, &T::SetRightClickSelect, false);
  L.Property("RowSelect", &T::RowSelect, &T::SetRowSelect, false);
  L.Property("ShowButtons", &T::ShowButtons, &T::SetShowButtons, true);
  L.Property("ShowLines", &T::ShowLines, &T::SetShowLines, true);
  L.Property("ShowRoot", &T::ShowRoot, &T::SetShowRoot, true);
  L.Property("SortType", &T::SortType, &T::SetSortType, stNone);
  L.Property("StateImages", &T::StateImages, &T::SetStateImages);
  L.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, true);
  L.Property("ToolTips", &T::ToolTips, &T::SetToolTips, true);
  L.Property("Visible", &TControl::Visible, &TControl::SetVisible, true);
  L.Property("OnChange", &T::OnChange);
  L.Property("OnChanging", &T::OnChanging);
  L.Property("OnCollapsed", &T::OnCollapsed);
  L.Property("OnCollapsing", &T::OnCollapsing);
  L.Property("OnCompare", &T::OnCompare);
  L.Property("OnCustomDraw", &T::OnCustomDraw);
  L.Property("OnCustomDrawItem", &T::OnCustomDrawItem);
  L.Property("OnDeletion", &T::OnDeletion);
  L.Property("OnEdited", &T::OnEdited);
  L.Property("OnEditing", &T::OnEditing);
  L.Property("OnExpanded", &T::OnExpanded);
  L.Property("OnExpanding", &T::OnExpanding);
  L.Property("OnGetImageIndex", &T::OnGetImageIndex);
  L.Property("OnGetSelectedIndex", &T::OnGetSelectedIndex);
}

void RegisterComCtrlsUnit() {
  RegisterUnit("ComCtrls", {"Controls"}, [] {
    RegisterClasses({TTreeView::StaticClass(), TPageControl::StaticClass(), TTabSheet::StaticClass()});
  });
}
