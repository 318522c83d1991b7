// The tree-view combo: a combo whose drop-down is a resizable tree with the band of size grip and close
// button, whose value is the chosen node (its text, and its images beside it), and a chooser dialog with a
// copy of the tree on a click.

#include <algorithm>

#include "bars/zvBarExtItems.h"
#include "platform/base/Guards.h"
#include "platform/base/StringTable.h"
#include "platform/base/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

namespace {

// Lower bound for the drop-down's width and height, used both by the size setters and by the
// minimum tracking size while resizing.
constexpr int MinDropDownSize = 100;

// The link's bar control and the screen rectangle of its edit area.
bool EditAreaOnScreen(TzvBarItemLink* Link, TRect& R) {
  // Maps the edit rectangle from the bar's client coordinates to the screen; the TRect is passed
  // as two points, its corners. Returns false without a link, a windowed control, a bar, or the
  // bar's handle.
  auto* Control = Link ? dynamic_cast<TzvBarWinControl*>(Link->Control()) : nullptr;
  TCustomzvBarControl* Bar = Link && Link->Links() ? Link->Links()->BarControl() : nullptr;
  if (!Control || !Bar || !Bar->HandleAllocated()) return false;
  R = Control->PaintedEditRect();
  MapWindowPoints(Bar->Handle(), nullptr, reinterpret_cast<TPoint*>(&R), 2);
  return true;
}

// Acts only when nothing is selected and the tree has nodes, so keyboard navigation has a starting
// node.
void FocusFirstNode(TzvBarTreeView* Tree) {
  if (Tree->Selected() || Tree->Items()->Count() == 0) return;
  TTreeNode* First = Tree->Items()->GetFirstNode();
  First->SetFocused(true);
  First->MakeVisible();
}

}  // namespace

// ---- TzvBarTreeView ----

TzvBarTreeView::TzvBarTreeView(TComponent* AOwner) : TCustomTreeView(AOwner) {
  // The 150x200 default matches the fallbacks of DropDownWidth and DropDownHeight.
  FVisible = false;
  SetReadOnly(true);
  FWidth = 150;
  FHeight = 200;
}

// Walks every node in GetNext order and compares with AnsiCompareText, which ignores case. The
// first match wins, so duplicate texts always resolve to the earliest node.
TTreeNode* TzvBarTreeView::FindNodeByText(const std::string& Text) const {
  for (TTreeNode* N = Items()->GetFirstNode(); N; N = N->GetNext())
    if (AnsiCompareText(N->Text(), Text) == 0) return N;
  return nullptr;
}

bool TzvBarTreeView::BandShown() const {
  return FIsDropDown && FCombo && FCombo->AllowResizing() && FCombo->ActiveLink();
}

void TzvBarTreeView::CreateParams(TCreateParams& P) {
  inherited::CreateParams(P);
  // The dialog's tree is not a drop-down and keeps ordinary child-window styles.
  if (!FIsDropDown) return;
  // Top-level from the start, owned by the manager's form, so that it may reach past the form's edges.
  P.Style = (P.Style & ~(WS_CHILD | WS_CHILDWINDOW)) | WS_POPUP | WS_BORDER;
  P.ExStyle = (P.ExStyle & ~WS_EX_CLIENTEDGE) | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  P.WindowClass.style |= CS_SAVEBITS;
  // The owner is the manager's owner form, else the tree's own parent form; WndParent stays null
  // when that form has no handle.
  TCustomForm* Form = FCombo && FCombo->BarManager() ? FCombo->BarManager()->OwnerForm() : nullptr;
  if (!Form && Parent()) Form = GetParentForm(this);
  P.WndParent = Form && Form->HandleAllocated() ? Form->Handle() : nullptr;
}

void TzvBarTreeView::CreateWnd() {
  inherited::CreateWnd();
  if (!FIsDropDown) return;
  // The tree draws its selection as focused while the keyboard focus stays in the combo's edit.
  TMessage M{WM_SETFOCUS, 0, 0, 0};
  DefaultHandler(M);
}

// Handles WM_NCCALCSIZE. The default handling computes the client rectangle, then the band's
// height is taken off its bottom or top according to the grip corner. The grip corner is chosen
// from where the window lies relative to the edit. With WParam set, the window rectangle is
// rebuilt from the proposed client rectangle plus one border. The client area is clamped so its
// height never goes negative.
void TzvBarTreeView::CalcBand(TMessage& M) {
  DefaultHandler(M);
  TRect Edit{};
  if (!BandShown() || !EditAreaOnScreen(FCombo->ActiveLink(), Edit)) return;
  TRect* R = M.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(M.LParam)->rgrc[0] : reinterpret_cast<TRect*>(M.LParam);
  TRect Window{};
  GetWindowRect(Handle(), &Window);
  if (M.WParam) {
    const int Border = GetSystemMetrics(SM_CXBORDER);
    Window = {R->Left - Border, R->Top - Border, R->Right + Border, R->Bottom + Border};
  }
  FBand.GripCorner = CalcGripCorner(Edit, Window);
  if (IsBottomGripCorner(FBand.GripCorner))
    R->Bottom -= DropDownBandHeight();
  else
    R->Top += DropDownBandHeight();
  if (R->Bottom < R->Top) R->Bottom = R->Top;
}

// A hit counts only on a node's item, icon, label or state icon; the expand button and empty
// indent space do not count.
bool TzvBarTreeView::OnNode(int X, int Y) {
  if (!GetNodeAt(X, Y)) return false;
  const THitTests Hit = GetHitTestInfoAt(X, Y);
  return Hit.Contains(htOnItem) || Hit.Contains(htOnIcon) || Hit.Contains(htOnLabel) || Hit.Contains(htOnStateIcon);
}

// Choosing needs a selected node, a combo and the OnCanSelectNode veto to pass. In the drop-down
// it records usage on the source link, closes the menus and then commits the node. In the dialog
// it sets the text and ends the modal loop with mrOk.
void TzvBarTreeView::ChooseSelected() {
  TTreeNode* Node = Selected();
  if (!Node || !FCombo || !FCombo->CanSelectNode(Node)) return;
  TzvBarTreeViewCombo* Combo = FCombo;
  if (FIsDropDown) {
    if (TzvBarItemLink* Link = Combo->ActiveLink()) (Link->SourceLink() ? Link->SourceLink() : Link)->BumpUsage(true);
    if (TzvBarManager* M = Combo->BarManager()) M->CloseActiveMenus();
    Combo->SetSelectedNode(Node);
  } else {
    Combo->SetText(Node->Text());
    if (TCustomForm* Form = GetParentForm(this)) Form->SetModalResult(mrOk);
  }
}

void TzvBarTreeView::KeyDown(WORD& Key, TShiftState Shift) {
  inherited::KeyDown(Key, Shift);
  if (Key == VK_RETURN) ChooseSelected();
}

void TzvBarTreeView::DblClick() {
  inherited::DblClick();
  if (!FCombo || !FCombo->ChooseByDblClick()) return;
  const TPoint P = ScreenToClient(Mouse()->CursorPos());
  if (OnNode(P.X, P.Y)) ChooseSelected();
}

void TzvBarTreeView::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  inherited::MouseUp(Button, Shift, X, Y);
  if (Button == mbLeft && FCombo && !FCombo->ChooseByDblClick() && OnNode(X, Y)) ChooseSelected();
}

// Clears the combo's chosen node before the node is deleted, so the combo never keeps a pointer to
// a freed node.
void TzvBarTreeView::Delete(TTreeNode* Node) {
  // The combo's choice goes with its node.
  if (FIsDropDown && FCombo && Node == FCombo->FSelectedNode) FCombo->FSelectedNode = nullptr;
  inherited::Delete(Node);
}

// While the combo's edit is active, the edit's live text follows the focused node; the committed
// text changes only through ChooseSelected.
void TzvBarTreeView::Change(TTreeNode* Node) {
  inherited::Change(Node);
  if (TzvBarTreeViewCombo* C = EventCombo(); C && C->OnTreeViewChange) C->OnTreeViewChange(this, Node);
  if (!FIsDropDown || !FCombo || !Node) return;
  if (FCombo->EditingLink()) FCombo->SetCurText(Node->Text());
}

// The base result is passed to the handler, which may clear or set Allow; CanCollapse and
// CanChange follow the same pattern.
bool TzvBarTreeView::CanExpand(TTreeNode* Node) {
  bool Allow = inherited::CanExpand(Node);
  if (TzvBarTreeViewCombo* C = EventCombo(); C && C->OnExpanding) C->OnExpanding(this, Node, Allow);
  return Allow;
}

bool TzvBarTreeView::CanCollapse(TTreeNode* Node) {
  bool Allow = inherited::CanCollapse(Node);
  if (TzvBarTreeViewCombo* C = EventCombo(); C && C->OnCollapsing) C->OnCollapsing(this, Node, Allow);
  return Allow;
}

bool TzvBarTreeView::CanChange(TTreeNode* Node) {
  bool Allow = inherited::CanChange(Node);
  if (TzvBarTreeViewCombo* C = EventCombo(); C && C->OnChanging) C->OnChanging(this, Node, Allow);
  return Allow;
}

void TzvBarTreeView::Expand(TTreeNode* Node) {
  inherited::Expand(Node);
  if (TzvBarTreeViewCombo* C = EventCombo(); C && C->OnExpanded) C->OnExpanded(this, Node);
}

void TzvBarTreeView::Collapse(TTreeNode* Node) {
  inherited::Collapse(Node);
  if (TzvBarTreeViewCombo* C = EventCombo(); C && C->OnCollapsed) C->OnCollapsed(this, Node);
}

void TzvBarTreeView::GetImageIndex(TTreeNode* Node) {
  inherited::GetImageIndex(Node);
  if (TzvBarTreeViewCombo* C = EventCombo(); C && C->OnGetImageIndex) C->OnGetImageIndex(this, Node);
}

void TzvBarTreeView::GetSelectedIndex(TTreeNode* Node) {
  inherited::GetSelectedIndex(Node);
  if (TzvBarTreeViewCombo* C = EventCombo(); C && C->OnGetSelectedIndex) C->OnGetSelectedIndex(this, Node);
}

// With an OnCompare handler the order comes from that handler alone. Compare starts at 0, so a
// handler that leaves it unset makes the nodes compare as equal.
int TzvBarTreeView::CompareNodes(TTreeNode* Node1, TTreeNode* Node2, LPARAM Data) {
  TzvBarTreeViewCombo* C = EventCombo();
  if (!C || !C->OnCompare) return inherited::CompareNodes(Node1, Node2, Data);
  int Compare = 0;
  C->OnCompare(this, Node1, Node2, Data, Compare);
  return Compare;
}

void TzvBarTreeView::WndProc(TMessage& M) {
  if (!FIsDropDown) {
    inherited::WndProc(M);
    return;
  }
  switch (M.Msg) {
    case WM_NCCALCSIZE: CalcBand(M); return;
    // Clicking the popup does not activate it, so activation and the caret stay with the form and
    // the combo's edit.
    case WM_MOUSEACTIVATE: M.Result = MA_NOACTIVATE; return;
    case WM_GETMINMAXINFO: {
      inherited::WndProc(M);
      auto* Info = reinterpret_cast<MINMAXINFO*>(M.LParam);
      // Runs after the base handling so the 100x100 minimum overrides whatever the base set.
      Info->ptMinTrackSize = {MinDropDownSize, MinDropDownSize};
      return;
    }
    case WM_SYSCOLORCHANGE:
      inherited::WndProc(M);
      // The window is rebuilt so that it picks up the new system colours.
      RecreateWnd();
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The press is the tree's own but the focus stays in the combo's edit: the tree window would take it.
      const TPoint P{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)};
      TTreeNode* Node = GetNodeAt(P.X, P.Y);
      // A press on an expand button only toggles that node; it neither selects nor chooses.
      if (Node && GetHitTestInfoAt(P.X, P.Y).Contains(htOnButton)) {
        Node->SetExpanded(!Node->Expanded());
        return;
      }
      // Selection moves only when the press lands on a node. In double-click mode a double click
      // chooses at once; otherwise the press captures the mouse so the release arrives even if it
      // happens outside the window.
      if (Node && OnNode(P.X, P.Y)) SetSelected(Node);
      if (M.Msg == WM_LBUTTONDBLCLK && FCombo && FCombo->ChooseByDblClick() && Node && OnNode(P.X, P.Y)) {
        ChooseSelected();
        return;
      }
      if (M.Msg == WM_LBUTTONDOWN && HandleAllocated()) SetCapture(Handle());
      return;
    }
    case WM_LBUTTONUP: {
      // The band's close button holds the capture itself.
      if (FBand.Pressed) break;
      if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
      const TPoint P{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)};
      // In single-click mode a node is chosen on release, and only if the pointer is still over a
      // node.
      if (FCombo && !FCombo->ChooseByDblClick() && OnNode(P.X, P.Y)) ChooseSelected();
      return;
    }
    case TVM_SETIMAGELIST:
      inherited::WndProc(M);
      // The combo's height depends on the image sizes (see the control's GetHeight), so a new
      // image list triggers SizeChanged.
      if (FCombo) FCombo->SizeChanged();
      return;
    case TVM_SETITEM: {
      inherited::WndProc(M);
      const auto* Item = reinterpret_cast<const TVITEM*>(M.LParam);
      TTreeNode* Selected = FCombo ? FCombo->SelectedNode() : nullptr;
      // When the chosen node's item is edited, for example its text, the combo refreshes its text
      // from that node.
      if (Item && Selected && Selected->ItemId() == Item->hItem) FCombo->SelectedNodeChanged();
      return;
    }
    default: break;
  }
  // Every other message goes to the shared band handler: Open says whether the band is shown,
  // Inherited is its fallback, and Close shuts the drop-down. A message the band does not consume
  // goes to the base window procedure.
  TzvDropDownBandHost Host;
  Host.Window = this;
  Host.Control = nullptr;
  Host.Open = BandShown();
  Host.Inherited = [this](TMessage& Message) { inherited::WndProc(Message); };
  Host.Close = [this] {
    TzvBarTreeViewCombo* Combo = FCombo;
    if (!Combo) return;
    TzvBarItemLink* Link = Combo->ActiveLink();
    if (TzvBarManager* M = Combo->BarManager()) M->CloseActiveMenus();
    // On a toolbar no menu holds the drop-down: its combo control closes it.
    if (Link && Link == Combo->ActiveLink())
      if (auto* Control = dynamic_cast<TCustomzvBarComboControl*>(Link->Control())) Control->SetDroppedDown(false);
  };
  if (!DropDownBandMessage(FBand, Host, M)) inherited::WndProc(M);
}

// ---- TzvBarTreeViewCombo ----

TzvBarTreeViewCombo::TzvBarTreeViewCombo(TComponent* AOwner) : TCustomzvBarCombo(AOwner) {
  // If the glyph resource fails to load, the failure is swallowed and the item keeps whatever
  // glyph it had.
  try {
    Glyph()->LoadFromResourceName(nullptr, "ZVBARTREEVIEWCOMBO");
  } catch (...) {
  }
  SetShowEditor(false);
  FTreeView = New<TzvBarTreeView>(this);
  FTreeView->SetIsDropDown(true);
  FTreeView->SetCombo(this);
  // FreeNotification makes Notification clear FTreeView if the tree is freed by other code.
  FTreeView->FreeNotification(this);
}

TzvBarTreeViewCombo::~TzvBarTreeViewCombo() { FreeAndNil(FTreeView); }

void TzvBarTreeViewCombo::Publish(TPropertyList& L) {
  using C = TzvBarTreeViewCombo;
  L.Property("AllowResizing", &C::AllowResizing, &C::SetAllowResizing, true);
  L.Property("ChooseByDblClick", &C::ChooseByDblClick, &C::SetChooseByDblClick, true);
  L.Property("DropDownHeight", &C::DropDownHeight, &C::SetDropDownHeight, 200);
  L.Property("DropDownWidth", &C::DropDownWidth, &C::SetDropDownWidth, 150);
  L.Property("FullExpand", &C::FullExpand, &C::SetFullExpand, false);
  L.Property("Images", &C::Images, &C::SetImages);
  L.Property<C>("Indent", [](C& Self) { return Self.Indent(); }, &C::SetIndent);
  L.Property<C>("Items", [](C& Self) -> TTreeNodes* { return Self.Items(); }, &C::SetItems);
  L.Property("ShowButtons", &C::ShowButtons, &C::SetShowButtons, true);
  L.Property("ShowEditor", &C::ShowEditor, &C::SetShowEditor, false);
  L.Property("ShowLines", &C::ShowLines, &C::SetShowLines, true);
  L.Property("ShowRoot", &C::ShowRoot, &C::SetShowRoot, true);
  L.Property("SortType", &C::SortType, &C::SetSortType, stNone);
  L.Property("StateImages", &C::StateImages, &C::SetStateImages);
  L.Property("OnCanSelectNode", &C::OnCanSelectNode);
  L.Property("OnChanging", &C::OnChanging);
  L.Property("OnCollapsed", &C::OnCollapsed);
  L.Property("OnCollapsing", &C::OnCollapsing);
  L.Property("OnCompare", &C::OnCompare);
  L.Property("OnExpanded", &C::OnExpanded);
  L.Property("OnExpanding", &C::OnExpanding);
  L.Property("OnGetImageIndex", &C::OnGetImageIndex);
  L.Property("OnGetSelectedIndex", &C::OnGetSelectedIndex);
  L.Property("OnTreeViewChange", &C::OnTreeViewChange);
}

// The chosen node belongs to the tree, so it is cleared together with the tree pointer.
void TzvBarTreeViewCombo::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FTreeView) {
    FTreeView = nullptr;
    FSelectedNode = nullptr;
  }
}

// During streaming SetText only stores the text, because the nodes may not exist yet. It is
// applied here, after loading, when it can be matched to a node. The field is cleared after the
// move so its moved-from contents are not relied on.
void TzvBarTreeViewCombo::Loaded() {
  inherited::Loaded();
  if (!FLoadedText.empty()) {
    std::string S = std::move(FLoadedText);
    FLoadedText.clear();
    SetText(S);
  }
}

int TzvBarTreeViewCombo::DropDownHeight() const { return FTreeView ? FTreeView->Height() : 200; }
int TzvBarTreeViewCombo::DropDownWidth() const { return FTreeView ? FTreeView->Width() : 150; }

// Values below the minimum are raised to it, so 40 becomes 100; without a tree the value is
// dropped.
void TzvBarTreeViewCombo::SetDropDownHeight(int Value) {
  if (FTreeView) FTreeView->SetHeight(std::max(Value, MinDropDownSize));
}

void TzvBarTreeViewCombo::SetDropDownWidth(int Value) {
  if (FTreeView) FTreeView->SetWidth(std::max(Value, MinDropDownSize));
}

TCustomImageList* TzvBarTreeViewCombo::Images() const { return FTreeView ? FTreeView->Images() : nullptr; }
void TzvBarTreeViewCombo::SetImages(TCustomImageList* Value) {
  if (!FTreeView) return;
  FTreeView->SetImages(Value);
  SizeChanged();
}
TCustomImageList* TzvBarTreeViewCombo::StateImages() const { return FTreeView ? FTreeView->StateImages() : nullptr; }
void TzvBarTreeViewCombo::SetStateImages(TCustomImageList* Value) {
  if (!FTreeView) return;
  FTreeView->SetStateImages(Value);
  SizeChanged();
}
TTreeNodes* TzvBarTreeViewCombo::Items() const { return FTreeView ? FTreeView->Items() : nullptr; }
void TzvBarTreeViewCombo::SetItems(TTreeNodes* Value) {
  if (FTreeView) FTreeView->SetItems(Value);
}

// Selection is allowed unless an OnCanSelectNode handler sets the flag to false.
bool TzvBarTreeViewCombo::CanSelectNode(TTreeNode* Node) {
  bool CanSelect = true;
  if (OnCanSelectNode) OnCanSelectNode(this, Node, CanSelect);
  return CanSelect;
}

void TzvBarTreeViewCombo::SetSelectedNode(TTreeNode* Value) {
  if (FSelectedNode == Value) return;
  FSelectedNode = Value;
  SelectedNodeChanged();
}

// SetText looks the node up again by text and would pick the first node with that text, so the
// node held in Node is put back afterwards.
void TzvBarTreeViewCombo::SelectedNodeChanged() {
  TTreeNode* Node = FSelectedNode;
  SetText(Node ? Node->Text() : std::string());
  // Of several nodes with this text the chosen one stays.
  FSelectedNode = Node;
  RepaintControls();
}

// Equal text returns at once and leaves FSelectedNode unchanged. Otherwise the chosen node becomes
// the first node with this text, or null when none matches.
void TzvBarTreeViewCombo::SetText(const std::string& Value) {
  if (Value == FText) return;
  if (IsLoading()) {
    FLoadedText = Value;
    return;
  }
  FSelectedNode = FTreeView ? FTreeView->FindNodeByText(Value) : nullptr;
  inherited::SetText(Value);
}

// Enter is sent to the drop-down window, where the tree's KeyDown uses it to choose the selected
// node.
bool TzvBarTreeViewCombo::CheckKeyForDropDownWindow(WORD Key, TShiftState Shift) {
  return Key == VK_RETURN || inherited::CheckKeyForDropDownWindow(Key, Shift);
}

// If the base finds no drop-down window, the tree's handle is used once the tree has a handle and
// a parent.
HWND TzvBarTreeViewCombo::GetDropDownWindow() {
  HWND Window = inherited::GetDropDownWindow();
  if (!Window && FTreeView && FTreeView->HandleAllocated() && FTreeView->Parent()) Window = FTreeView->Handle();
  return Window;
}

// Needs the manager's owner form and the tree. It reparents the tree to that form, gives it the
// edit's font and creates its handle. It then resizes the tree, expands it if FullExpand is set,
// and syncs the selection to the edit's text before the base opens and positions it.
void TzvBarTreeViewCombo::DropDown(int X, int Y) {
  TzvBarManager* M = BarManager();
  TCustomForm* Form = M ? M->OwnerForm() : nullptr;
  if (!Form || !FTreeView) return;
  if (FTreeView->Parent() != Form) FTreeView->SetParent(Form);
  TzvBarItemLink* Link = ActiveLink();
  TCustomzvBarControl* Bar = Link && Link->Links() ? Link->Links()->BarControl() : nullptr;
  if (Bar && Bar->GetEditFontHandle()) FTreeView->Font()->SetHandle(CopyFontHandle(Bar->GetEditFontHandle()));
  FTreeView->HandleNeeded();
  // The band's side depends on where the window opens: the frame is measured again there.
  SetWindowPos(FTreeView->Handle(), nullptr, 0, 0, FTreeView->Width(), FTreeView->Height(),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  if (FFullExpand) FTreeView->FullExpand();
  const std::string Live = CurText();
  // The tree's selection is synced only when the typed text differs from the committed text;
  // otherwise the current selection stays.
  if (Live != FText) FTreeView->SetSelected(FTreeView->FindNodeByText(Live));
  FocusFirstNode(FTreeView);
  inherited::DropDown(X, Y);
  // The frame is measured again after the base has placed the window, so the band moves to the
  // side the final position needs.
  SetWindowPos(FTreeView->Handle(), nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TzvBarTreeViewCombo::CloseUp() {
  // Releases any capture the tree took on a left-button press before the drop-down closes.
  if (FTreeView && FTreeView->HandleAllocated() && GetCapture() == FTreeView->Handle()) ReleaseCapture();
  inherited::CloseUp();
}

// Without any image lists the base draws plain text. Otherwise the state image, the node image and
// the text are drawn left to right. The node image is the SelectedIndex if it is in range, else
// the ImageIndex. Example: Left 10 with 16px lists puts the state image at 11, the image at 27 and
// the text at 47.
void TzvBarTreeViewCombo::DrawValue(TRect ARect, TzvBarItemLink* ALink) {
  TCustomImageList* Images = this->Images();
  TCustomImageList* States = StateImages();
  if (!Images && !States) {
    inherited::DrawValue(ARect, ALink);
    return;
  }
  const bool Editing = ALink && ALink == EditingLink();
  // While this link is being edited, the value shows the tree's live selection; at other times it
  // shows the committed node.
  TTreeNode* Node = Editing && FTreeView && FTreeView->Selected() ? FTreeView->Selected() : FSelectedNode;
  TCanvas* Canvas = GetCanvas();
  Canvas->Brush()->SetColor(clWindow);
  Canvas->FillRect(ARect);
  int X = ARect.Left + 1;
  if (States) {
    if (Node && Node->StateIndex() >= 0 && Node->StateIndex() < States->Count())
      States->Draw(Canvas, X, (ARect.Top + ARect.Bottom - States->Height()) / 2, Node->StateIndex(), true);
    X += States->Width();
  }
  if (Images) {
    int Index = -1;
    if (Node && Node->SelectedIndex() >= 0 && Node->SelectedIndex() < Images->Count())
      Index = Node->SelectedIndex();
    else if (Node && Node->ImageIndex() >= 0 && Node->ImageIndex() < Images->Count())
      Index = Node->ImageIndex();
    if (Index >= 0) Images->Draw(Canvas, X, (ARect.Top + ARect.Bottom - Images->Height()) / 2, Index, true);
    X += Images->Width() + 3;
  }
  const std::string S = Editing ? CurText() : FText;
  Canvas->Font()->SetColor(clWindowText);
  SetBkMode(Canvas->Handle(), TRANSPARENT);
  TRect R{X + 1, ARect.Top, ARect.Right, ARect.Bottom};
  DrawText(Canvas->Handle(), S.c_str(), int(S.size()), &R, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER);
  SetBkMode(Canvas->Handle(), OPAQUE);
}

// The column width W is twelve digit widths, the button height H is 5/3 of the text height, and
// the gap G is H/4. The tree fills the left side and the buttons stack on the right. Example:
// digit 7x15 gives W=84, H=25, G=6; a 300x250 client puts the tree at 6,6 with size 198x238, OK at
// 210,6 and Cancel at 210,37.
void TzvBarTreeViewCombo::LayoutChooser() {
  if (!FForm || !FDialogTree || !FOK || !FCancel) return;
  TCanvas* Canvas = GetCanvas();
  const int W = 12 * Canvas->TextWidth("0");
  const int H = MulDiv(Canvas->TextHeight("0"), 5, 3);
  const int G = H / 4;
  const int CW = FForm->ClientWidth(), CH = FForm->ClientHeight();
  FDialogTree->SetBounds(G, G, std::max(CW - W - 3 * G, 0), std::max(CH - 2 * G, 0));
  FOK->SetBounds(CW - G - W, G, W, H);
  FCancel->SetBounds(CW - G - W, G + H + G, W, H);
}

// Nothing more happens when an OnClick handler is assigned, the combo is read-only or there is no
// tree. Otherwise a modal chooser is built; the scope guard clears the dialog pointers and frees
// the form on every exit, including exceptions.
void TzvBarTreeViewCombo::DoClick() {
  inherited::DoClick();
  if (OnClick || ReadOnly() || !FTreeView) return;
  TzvBarManager* M = BarManager();
  TForm* Form = New<TForm>(nullptr, 0);
  FForm = Form;
  TScopeExit Done([this, Form] {
    FForm = nullptr;
    FDialogTree = nullptr;
    FOK = FCancel = nullptr;
    Form->Free();
  });
  if (FAllowResizing) {
    Form->SetBorderStyle(bsSizeable);
    Form->SetBorderIcons({});
  } else {
    Form->SetBorderStyle(bsDialog);
  }
  Form->SetCaption(LoadStr(SzvBarTreeChooserCaption));
  if (M) Form->Font()->Assign(M->Font());
  Form->SetPosition(poScreenCenter);
  TCanvas* Measure = GetCanvas();
  const int W = 12 * Measure->TextWidth("0");
  const int H = MulDiv(Measure->TextHeight("0"), 5, 3);
  const int G = H / 4;

  // The dialog's tree copies the drop-down's settings and items. It is linked to the combo, so
  // events and the veto go through the combo; as a non-drop-down, choosing ends the dialog with
  // mrOk.
  auto* Tree = New<TzvBarTreeView>(Form);
  FDialogTree = Tree;
  Tree->SetCombo(this);
  Tree->SetParent(Form);
  Tree->SetImages(FTreeView->Images());
  Tree->SetIndent(FTreeView->Indent());
  Tree->Items()->Assign(FTreeView->Items());
  Tree->SetShowButtons(FTreeView->ShowButtons());
  Tree->SetShowLines(FTreeView->ShowLines());
  Tree->SetShowRoot(FTreeView->ShowRoot());
  Tree->SetSortType(FTreeView->SortType());
  Tree->SetStateImages(FTreeView->StateImages());
  Tree->SetVisible(true);
  // The drop-down's client size, whatever frame the dialog's tree has.
  TSize Client{FTreeView->Width(), FTreeView->Height()};
  // The drop-down's real client size is known only once its handle exists; otherwise its outer
  // size is used.
  if (FTreeView->HandleAllocated()) Client = {FTreeView->ClientWidth(), FTreeView->ClientHeight()};
  Tree->SetBounds(G, G, 200, 200);
  // The handle is created before the client size is set, so the frame is known when the outer size
  // is computed from it.
  Tree->HandleNeeded();
  Tree->SetClientWidth(Client.cx);
  Tree->SetClientHeight(Client.cy);

  FOK = New<TButton>(Form);
  FOK->SetParent(Form);
  FOK->SetCaption(LoadStr(SzvBarOKText));
  FOK->SetDefault(true);
  // OK asks the veto as a double click and Enter do; without a selection it just closes.
  FOK->OnClick = [this, Form](TObject*) {
    TTreeNode* Node = FDialogTree ? FDialogTree->Selected() : nullptr;
    if (!Node || CanSelectNode(Node)) Form->SetModalResult(mrOk);
  };
  FCancel = New<TButton>(Form);
  FCancel->SetParent(Form);
  FCancel->SetCaption(LoadStr(SzvBarCancelText));
  FCancel->SetCancel(true);
  FCancel->SetModalResult(mrCancel);

  // The form is sized to the tree, the button column and three gaps across, and two gaps down.
  Form->SetClientWidth(Tree->Width() + W + 3 * G);
  Form->SetClientHeight(Tree->Height() + 2 * G);
  LayoutChooser();
  Form->OnResize = [this](TObject*) { LayoutChooser(); };
  if (FFullExpand) Tree->FullExpand();
  Tree->SetSelected(Tree->FindNodeByText(FText));
  FocusFirstNode(Tree);
  // Only OK with a selection commits; SetText then looks the node up by its text.
  if (Form->ShowModal() == mrOk && Tree->Selected()) SetText(Tree->Selected()->Text());
  // The user's dialog size becomes the drop-down's.
  const int ClientW = Tree->ClientWidth(), ClientH = Tree->ClientHeight();
  if (FTreeView) {
    // With a handle the drop-down's real frame is used. Otherwise a 2px frame is assumed, plus the
    // band's height when resizing is allowed, since the band lies in the non-client area. Example:
    // a 180x220 client gives a 182 x (222 + band) drop-down.
    int FrameW = 2, FrameH = 2;
    if (FTreeView->HandleAllocated()) {
      FrameW = FTreeView->Width() - FTreeView->ClientWidth();
      FrameH = FTreeView->Height() - FTreeView->ClientHeight();
    } else if (FAllowResizing) {
      FrameH += DropDownBandHeight();
    }
    FTreeView->SetWidth(ClientW + FrameW);
    FTreeView->SetHeight(ClientH + FrameH);
  }
}

// ---- control ----

int TzvBarTreeViewComboControl::GetHeight() const {
  // On a bar that is not rotated, the control grows to the taller image list plus 6. Example: base
  // height 22 with 20px images gives 26.
  int H = inherited::GetHeight();
  auto* Combo = dynamic_cast<TzvBarTreeViewCombo*>(Item());
  if (!Combo || !FParent || IsRotatedBar(FParent)) return H;
  int ImageHeight = 0;
  if (Combo->Images()) ImageHeight = Combo->Images()->Height();
  if (Combo->StateImages()) ImageHeight = std::max(ImageHeight, Combo->StateImages()->Height());
  return ImageHeight > 0 ? std::max(H, ImageHeight + 6) : H;
}

// On gaining focus, the tree's selection is set to the chosen node, or else to the first node
// whose text matches the combo's text.
void TzvBarTreeViewComboControl::SetFocused(bool Value) {
  inherited::SetFocused(Value);
  auto* Combo = dynamic_cast<TzvBarTreeViewCombo*>(Item());
  if (!Value || !Combo || !Combo->TreeView()) return;
  TTreeNode* Node = Combo->SelectedNode() ? Combo->SelectedNode() : Combo->TreeView()->FindNodeByText(Combo->Text());
  Combo->TreeView()->SetSelected(Node);
}
