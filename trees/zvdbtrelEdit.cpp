// The drop-down tree editors: the common base, the editor with own nodes and the field-bound editor.

#include "platform/gdi/Gdi.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"
#include "trees/zvdbtrel.h"
#include "trees/zvdbtrelInternal.h"

namespace {
// The selection guard's last answer: a double-click chooses only a node that may be selected.
bool LastChangeAllowed = true;
// The drop-down's height beyond its rows: frame, band and margins.
constexpr int DropDownExtra = 26;
}  // namespace

void GetNodePath(TTreeNode* Node, char Divider, std::string& Text) {
  Text.clear();
  for (; Node; Node = Node->Parent()) {
    if (Text.empty())
      Text = Node->Text();
    else if (!Node->Text().empty())
      Text = Node->Text() + Divider + Text;
  }
}

TCustomForm* GetTopParentForm(TControl* Control) {
  TCustomForm* Form = Control ? GetParentForm(Control) : nullptr;
  while (Form && Form->Parent()) {
    TCustomForm* Outer = GetParentForm(Form->Parent());
    if (!Outer || Outer == Form) break;
    Form = Outer;
  }
  return Form;
}

// ---- TCustomzvVTreeViewEdit ----

TCustomzvVTreeViewEdit::TCustomzvVTreeViewEdit(TComponent* AOwner) : TCustomControl(AOwner) {
  FButtonWidth = GetSystemMetrics(SM_CXVSCROLL);
  SetTabStop(true);
  FWidth = 121;
  FColor = clWindow;
  SetParentColor(false);
}

TCustomzvVTreeViewEdit::~TCustomzvVTreeViewEdit() = default;

void TCustomzvVTreeViewEdit::AfterConstruction() {
  TCustomControl::AfterConstruction();
  InitTreeView();
  AdjustHeight();
}

TTreeNode* TCustomzvVTreeViewEdit::GetSelected() { return FTreeView ? FTreeView->Selected() : nullptr; }

int TCustomzvVTreeViewEdit::TextHeight() {
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Font()->Handle());
  TEXTMETRIC Metric{};
  GetTextMetrics(DC, &Metric);
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  return Metric.tmHeight;
}

int TCustomzvVTreeViewEdit::CalcHeight() {
  TCreateParams P;
  CreateParams(P);
  TRect R{0, 0, 0, 0};
  AdjustWindowRectEx(&R, P.Style, FALSE, P.ExStyle);
  return TextHeight() + R.Height() + 4;
}

void TCustomzvVTreeViewEdit::AdjustHeight() { SetBounds(Left(), Top(), Width(), Height()); }

void TCustomzvVTreeViewEdit::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  (void)AHeight;
  TCustomControl::SetBounds(ALeft, ATop, AWidth, CalcHeight());
}

void TCustomzvVTreeViewEdit::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomzvVTreeViewEdit::CreateParams(TCreateParams& P) {
  TCustomControl::CreateParams(P);
  if (Ctl3D())
    P.ExStyle |= WS_EX_CLIENTEDGE;
  else
    P.Style |= WS_BORDER;
}

TRect TCustomzvVTreeViewEdit::ButtonRect() {
  TRect R = ClientRect();
  R.Left = R.Right - FButtonWidth;
  return R;
}

void TCustomzvVTreeViewEdit::PaintText(const std::string& S) {
  TCanvas* C = Canvas();
  TRect Client = ClientRect();
  const int AreaWidth = Client.Width() - FButtonWidth;
  TRect R{1, 1, AreaWidth - 1, Client.Height() - 1};
  C->Font()->Assign(Font());
  C->Brush()->SetColor(Color());
  const bool Highlight = FFocused && !FDroppedDown && !FControlState.Contains(csPaintCopy);
  if (Highlight) {
    C->Font()->SetColor(clHighlightText);
    C->Brush()->SetColor(clHighlight);
  }
  int X = 2;
  if (FAlignment == taRightJustify)
    X = AreaWidth - C->TextWidth(S) - 3;
  else if (FAlignment == taCenter)
    X = (AreaWidth - C->TextWidth(S)) / 2;
  TRect Whole{0, 0, AreaWidth, Client.Height()};
  C->Brush()->SetColor(Color());
  C->FillRect(Whole);
  if (Highlight) C->Brush()->SetColor(clHighlight);
  C->TextRect(R, X, 2, S);
  if (Highlight) C->DrawFocusRect(R);
}

void TCustomzvVTreeViewEdit::Paint() {
  PaintText(FControlState.Contains(csPaintCopy) ? PaintCopyText() : Text());
  TRect B = ButtonRect();
  DrawFrameControl(Canvas()->Handle(), &B, DFC_SCROLL,
                   DFCS_SCROLLCOMBOBOX | (FButtonPressed ? DFCS_PUSHED | DFCS_FLAT : 0));
}

void TCustomzvVTreeViewEdit::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if ((Key == VK_DOWN && Shift.Contains(ssAlt)) || (Key == VK_F4 && !Shift.Contains(ssAlt))) {
    Key = 0;
    DropDown();
  }
}

void TCustomzvVTreeViewEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    if (CanFocus()) SetFocus();
    if (!FDroppedDown) {
      DropDown();
      if (FDroppedDown && [&] { TRect B = ButtonRect(); return PtInRect(&B, TPoint{X, Y}); }()) {
        FButtonPressed = true;
        Invalidate();
      }
    } else if (FTreeView) {
      TPoint Screen = ClientToScreen({X, Y});
      TPoint InTree = FTreeView->ScreenToClient(Screen);
      TRect TreeClient = FTreeView->ClientRect();
      if (PtInRect(&TreeClient, InTree))
        SendMessage(FTreeView->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(InTree.X, InTree.Y));
      else
        CloseUp(false);
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomzvVTreeViewEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FButtonPressed) {
    FButtonPressed = false;
    Invalidate();
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TCustomzvVTreeViewEdit::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_SETFOCUS:
      FFocused = true;
      Invalidate();
      break;
    case WM_KILLFOCUS:
      FFocused = false;
      Invalidate();
      break;
    case CM_CANCELMODE:
      // Another control was pressed.
      if (FDroppedDown && reinterpret_cast<TControl*>(M.LParam) != this &&
          reinterpret_cast<TControl*>(M.LParam) != FTreeView)
        CloseUp(false);
      break;
    case CM_FONTCHANGED:
      TCustomControl::WndProc(M);
      AdjustHeight();
      return;
    case CM_CTL3DCHANGED:
      TCustomControl::WndProc(M);
      if (HandleAllocated()) RecreateWnd();
      AdjustHeight();
      return;
    case CM_TEXTCHANGED: Invalidate(); break;
    default: break;
  }
  TCustomControl::WndProc(M);
}

// ---- the drop-down tree's settings ----

TColor TCustomzvVTreeViewEdit::TreeViewColor() const { return FTreeView ? FTreeView->Color() : clNone; }
void TCustomzvVTreeViewEdit::SetTreeViewColor(TColor Value) {
  if (FTreeView) FTreeView->SetColor(Value);
}
TCursor TCustomzvVTreeViewEdit::TreeViewCursor() const { return FTreeView ? FTreeView->Cursor() : -1; }
void TCustomzvVTreeViewEdit::SetTreeViewCursor(TCursor Value) {
  if (FTreeView) FTreeView->SetCursor(Value);
}
TFont* TCustomzvVTreeViewEdit::TreeViewFont() const { return FTreeView ? FTreeView->Font() : nullptr; }
void TCustomzvVTreeViewEdit::SetTreeViewFont(TFont* Value) {
  if (FTreeView && Value) FTreeView->SetFont(Value);
}
std::string TCustomzvVTreeViewEdit::TreeViewHint() const { return FTreeView ? FTreeView->Hint() : std::string(); }
void TCustomzvVTreeViewEdit::SetTreeViewHint(const std::string& Value) {
  if (FTreeView) FTreeView->SetHint(Value);
}
TCustomImageList* TCustomzvVTreeViewEdit::TreeViewImages() const {
  return FTreeView ? FTreeView->Images() : nullptr;
}
void TCustomzvVTreeViewEdit::SetTreeViewImages(TCustomImageList* Value) {
  if (FTreeView) FTreeView->SetImages(Value);
}
int TCustomzvVTreeViewEdit::TreeViewIndent() const { return FTreeView ? FTreeView->Indent() : -1; }
void TCustomzvVTreeViewEdit::SetTreeViewIndent(int Value) {
  if (FTreeView) FTreeView->SetIndent(Value);
}
TPopupMenuBase* TCustomzvVTreeViewEdit::TreeViewPopupMenu() const {
  return FTreeView ? FTreeView->PopupMenu() : nullptr;
}
void TCustomzvVTreeViewEdit::SetTreeViewPopupMenu(TPopupMenuBase* Value) {
  if (FTreeView) FTreeView->SetPopupMenu(Value);
}
bool TCustomzvVTreeViewEdit::TreeViewReadOnly() const { return FTreeView && FTreeView->ReadOnly(); }
void TCustomzvVTreeViewEdit::SetTreeViewReadOnly(bool Value) {
  if (FTreeView) FTreeView->SetReadOnly(Value);
}
bool TCustomzvVTreeViewEdit::TreeViewShowButtons() const { return FTreeView && FTreeView->ShowButtons(); }
void TCustomzvVTreeViewEdit::SetTreeViewShowButtons(bool Value) {
  if (FTreeView) FTreeView->SetShowButtons(Value);
}
bool TCustomzvVTreeViewEdit::TreeViewShowHint() const { return FTreeView && FTreeView->ShowHint(); }
void TCustomzvVTreeViewEdit::SetTreeViewShowHint(bool Value) {
  if (FTreeView) FTreeView->SetShowHint(Value);
}
bool TCustomzvVTreeViewEdit::TreeViewShowLines() const { return FTreeView && FTreeView->ShowLines(); }
void TCustomzvVTreeViewEdit::SetTreeViewShowLines(bool Value) {
  if (FTreeView) FTreeView->SetShowLines(Value);
}
bool TCustomzvVTreeViewEdit::TreeViewShowRoot() const { return FTreeView && FTreeView->ShowRoot(); }
void TCustomzvVTreeViewEdit::SetTreeViewShowRoot(bool Value) {
  if (FTreeView) FTreeView->SetShowRoot(Value);
}
TSortType TCustomzvVTreeViewEdit::TreeViewSortType() const { return FTreeView ? FTreeView->SortType() : stNone; }
void TCustomzvVTreeViewEdit::SetTreeViewSortType(TSortType Value) {
  if (FTreeView) FTreeView->SetSortType(Value);
}
TCustomImageList* TCustomzvVTreeViewEdit::TreeViewStateImages() const {
  return FTreeView ? FTreeView->StateImages() : nullptr;
}
void TCustomzvVTreeViewEdit::SetTreeViewStateImages(TCustomImageList* Value) {
  if (FTreeView) FTreeView->SetStateImages(Value);
}
TTreeViewCustomDraw TCustomzvVTreeViewEdit::TreeViewOnCustomDraw() const {
  return FTreeView ? FTreeView->OnCustomDraw : TTreeViewCustomDraw();
}
void TCustomzvVTreeViewEdit::SetTreeViewOnCustomDraw(const TTreeViewCustomDraw& Value) {
  if (FTreeView) FTreeView->OnCustomDraw = Value;
}

// ---- opening and closing ----

void TCustomzvVTreeViewEdit::InitTreeView() {
  if (!FTreeView) return;
  FTreeView->SetVisible(false);
  FTreeView->SetShowNodeHint(false);
  FTreeView->OnChanging = [this](TObject* Sender, TTreeNode* Node, bool& Allow) { TreeChanging(Sender, Node, Allow); };
  FTreeView->OnDblClick = [this](TObject* Sender) { TreeDblClick(Sender); };
}

void TCustomzvVTreeViewEdit::TreeChanging(TObject*, TTreeNode* Node, bool& AllowChange) {
  AllowChange = FCanSelectParents || !Node || !Node->HasChildren();
  LastChangeAllowed = AllowChange;
}

void TCustomzvVTreeViewEdit::TreeDblClick(TObject*) {
  if (!FTreeView || !FTreeView->Selected() || !LastChangeAllowed) return;
  TPoint P{};
  GetCursorPos(&P);
  P = FTreeView->ScreenToClient(P);
  THitTests Hit = FTreeView->GetHitTestInfoAt(P.X, P.Y);
  if (Hit.Contains(htOnItem) || Hit.Contains(htOnIcon) || Hit.Contains(htOnLabel) || Hit.Contains(htOnStateIcon))
    CloseUp(true);
}

void TCustomzvVTreeViewEdit::UpdateTreeView() {
  if (!FTreeView) return;
  FTreeView->OnGetImageIndex = OnGetImageIndex;
  FTreeView->OnGetSelectedIndex = OnGetSelectedIndex;
}

bool TCustomzvVTreeViewEdit::TopParentFormChanged() {
  TCustomForm* Form = GetTopParentForm(this);
  if (Form == FTopParentForm) return false;
  FTopParentForm = Form;
  return true;
}

void TCustomzvVTreeViewEdit::RecreateTreeWindow() {
  if (FTreeView && FTreeView->HandleAllocated()) zv::trel::RecreateTree(FTreeView);
}

void TCustomzvVTreeViewEdit::DropDown() {
  if (FDroppedDown || !FTreeView) return;
  if (OnDropDown) OnDropDown(this);
  UpdateTreeView();
  TPoint P = ClientToScreen({0, 0});
  TRect Window{};
  GetWindowRect(Handle(), &Window);
  P = {Window.Left, Window.Top};
  const int ControlHeight = Height();
  const int ScreenWidth = GetSystemMetrics(SM_CXSCREEN);
  const int ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
  int Top = P.Y + ControlHeight;
  int H = TextHeight() * FDropDownRows + DropDownExtra;
  if (ScreenHeight < Top + H && P.Y - H < 0) {
    // No room on either side: the larger side.
    if (Top <= ScreenHeight / 2)
      H = ScreenHeight - Top - ControlHeight;
    else
      H = Top - ControlHeight;
  }
  // Never smaller than the window's minimum tracking size.
  H = std::max(H, zv::trel::MinTrackSize);
  if (ScreenHeight < Top + H) Top = P.Y - H;
  const int W = FDropDownWidth > 0 ? FDropDownWidth : Width();
  if (P.X + W > ScreenWidth) P.X = ScreenWidth - W;
  P.X = std::max(P.X, 0);

  HWND Tree = FTreeView->Handle();
  FTreeView->SetBounds(P.X, Top, W, H);
  SetWindowPos(Tree, HWND_TOP, P.X, Top, W, H, SWP_NOACTIVATE);
  FDroppedDown = true;
  SetWindowPos(Tree, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  // The node chosen before was scrolled into the closed window; the open one is sized anew and gives
  // its band part of the client area, so it is brought into this view again.
  if (TTreeNode* Node = FTreeView->Selected()) Node->MakeVisible();
  SetWindowPos(Tree, HWND_TOP, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  ::SetFocus(Tree);
  if (TCustomForm* Form = GetParentForm(this)) SendMessage(Form->Handle(), WM_NCACTIVATE, TRUE, 0);
  Invalidate();
}

void TCustomzvVTreeViewEdit::CloseUp(bool Accept) {
  if (!FDroppedDown || !FTreeView) return;
  // Closing frees a lookup tree's nodes: not under a key handler of the drop-down that still works on one.
  if (zv::trel::DeferCloseUp(this, Accept)) return;
  HWND Tree = FTreeView->Handle();
  TRect R{};
  GetWindowRect(Tree, &R);
  FDropDownWidth = R.Width();
  const int Rows = (R.Height() - DropDownExtra) / std::max(TextHeight(), 1);
  FDropDownRows = std::max(Rows, 2);
  if (GetCapture() == Tree) ReleaseCapture();
  FDroppedDown = false;
  // The focus comes back only from the drop-down (a key, a click inside it); a close because the
  // focus went elsewhere, or after it did, leaves it there.
  const HWND Focus = GetFocus();
  const bool GiveFocusBack = !zv::trel::ClosingOnFocusLoss() && Focus &&
                             (Focus == Tree || IsChild(Tree, Focus) || (HandleAllocated() && Focus == Handle()));
  if (IsWindowVisible(Tree)) {
    SetWindowPos(Tree, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
    TCustomForm* Form = GetParentForm(this);
    if (GiveFocusBack && Form && Form->HandleAllocated()) {
      // The form still names this control active: give its window the keys back directly.
      if (CanFocus() && Form->ActiveControl() == this)
        ::SetFocus(Handle());
      else if (CanFocus())
        SetFocus();
      else
        ::SetFocus(Form->Handle());
    }
  }
  if (auto* Lookup = dynamic_cast<TPopupDBTreeView*>(FTreeView)) Lookup->SetDataSource(nullptr);
  Invalidate();
  if (Accept) ApplySelection();
  if (OnCloseUp) OnCloseUp(this, Accept);
}

void TCustomzvVTreeViewEdit::ApplySelection() {
  TTreeNode* Node = GetSelected();
  if (!Node) return;
  if (FTextStyle == tvtsFull) {
    std::string Path;
    GetNodePath(Node, FDividedChar, Path);
    SetText(Path);
  } else {
    SetText(Node->Text());
  }
}

// ---- TCustomzvTreeViewEdit ----

TCustomzvTreeViewEdit::TCustomzvTreeViewEdit(TComponent* AOwner) : TCustomzvVTreeViewEdit(AOwner) {
  FTreeView = New<TPopupTreeView>(this);
}

TCustomzvTreeViewEdit::~TCustomzvTreeViewEdit() {
  if (FItemsStream) FItemsStream->Free();
  if (FIndexesStream) FIndexesStream->Free();
}

void TCustomzvTreeViewEdit::BeforeDestruction() {
  FDestroyingEdit = true;
  if (auto* Popup = dynamic_cast<TPopupTreeView*>(FTreeView)) Popup->SetOwnerDestroying(true);
  TCustomzvVTreeViewEdit::BeforeDestruction();
}

TTreeNodes* TCustomzvTreeViewEdit::Items() const { return FTreeView ? FTreeView->Items() : nullptr; }
void TCustomzvTreeViewEdit::SetItems(TTreeNodes* Value) {
  if (FTreeView) FTreeView->Items()->Assign(Value);
}

void TCustomzvTreeViewEdit::SaveItems() {
  if (FDestroyingEdit || !FTreeView || FTreeView->Items()->Count() == 0 || FItemsStream) return;
  FItemsStream = New<TMemoryStream>();
  FIndexesStream = New<TMemoryStream>();
  FTreeView->SaveToStream(FItemsStream);
  for (TTreeNode* N = FTreeView->Items()->GetFirstNode(); N; N = N->GetNext()) {
    int32_t Indexes[3] = {N->ImageIndex(), N->SelectedIndex(), N->StateIndex()};
    FIndexesStream->WriteBuffer(Indexes, sizeof Indexes);
  }
  FItemsStream->SetPosition(0);
  FIndexesStream->SetPosition(0);
}

void TCustomzvTreeViewEdit::RestoreItems() {
  if (!FItemsStream || !FTreeView) return;
  FTreeView->LoadFromStream(FItemsStream);
  // Only as many nodes as were stored get their indexes back.
  for (TTreeNode* N = FTreeView->Items()->GetFirstNode(); N; N = N->GetNext()) {
    int32_t Indexes[3];
    if (FIndexesStream->Read(Indexes, sizeof Indexes) != sizeof Indexes) break;
    N->SetImageIndex(Indexes[0]);
    N->SetSelectedIndex(Indexes[1]);
    N->SetStateIndex(Indexes[2]);
  }
  FreeAndNil(FItemsStream);
  FreeAndNil(FIndexesStream);
}

void TCustomzvTreeViewEdit::CreateWnd() {
  TCustomzvVTreeViewEdit::CreateWnd();
  RestoreItems();
}

void TCustomzvTreeViewEdit::DestroyWnd() {
  SaveItems();
  TCustomzvVTreeViewEdit::DestroyWnd();
}

void TCustomzvTreeViewEdit::DestroyWindowHandle() {
  SaveItems();
  TCustomzvVTreeViewEdit::DestroyWindowHandle();
}

void TCustomzvTreeViewEdit::UpdateTreeView() {
  TCustomzvVTreeViewEdit::UpdateTreeView();
  if (!FTreeView) return;
  std::string Wanted = Text();
  if (Wanted.empty()) return;
  for (TTreeNode* N = FTreeView->Items()->GetFirstNode(); N; N = N->GetNext()) {
    std::string S;
    if (TextStyle() == tvtsFull)
      GetNodePath(N, DividedChar(), S);
    else
      S = N->Text();
    if (S == Wanted) {
      FTreeView->SetSelected(N);
      N->MakeVisible();
      break;
    }
  }
}

void TCustomzvTreeViewEdit::DropDown() {
  if (DroppedDown()) return;
  if (TopParentFormChanged()) RecreateTreeWindow();
  TCustomzvVTreeViewEdit::DropDown();
}

// ---- TzvDBTreeViewEdit ----

TzvDBTreeViewEdit::TzvDBTreeViewEdit(TComponent* AOwner) : TCustomzvTreeViewEdit(AOwner) {
  FDataLink = New<TFieldDataLink>();
  FDataLink->SetControl(this);
  FDataLink->OnDataChange = [this](TObject* Sender) { DataChange(Sender); };
  FDataLink->OnUpdateData = [this](TObject* Sender) { UpdateData(Sender); };
}

TzvDBTreeViewEdit::~TzvDBTreeViewEdit() {
  FDataLink->OnDataChange = nullptr;
  FDataLink->OnUpdateData = nullptr;
  FDataLink->Free();
}

void TzvDBTreeViewEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomzvTreeViewEdit::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == DataSource()) SetDataSource(nullptr);
}

void TzvDBTreeViewEdit::DataChange(TObject*) {
  if (TField* F = Field()) {
    SetAlignment(F->Alignment());
    SetText(F->Text());
  } else {
    SetText(ComponentState().Contains(csDesigning) ? Name() : std::string());
  }
}

void TzvDBTreeViewEdit::UpdateData(TObject*) {
  // Putting the record into edit state shows the field's value again: keep the text to write first.
  const std::string Chosen = Text();
  if (Field() && FDataLink->Edit())
    Field()->SetText(Chosen);
  else
    SetText({});
}

void TzvDBTreeViewEdit::ApplySelection() {
  TCustomzvTreeViewEdit::ApplySelection();
  UpdateData(this);
}

void TzvDBTreeViewEdit::DropDown() {
  TCustomzvTreeViewEdit::DropDown();
  FDataLink->Modified();
}

std::string TzvDBTreeViewEdit::PaintCopyText() { return Field() ? Field()->Text() : std::string(); }

void TzvDBTreeViewEdit::WndProc(TMessage& M) {
  if (zv::trel::HandleFieldLinkMessage(this, FDataLink, M)) return;
  TCustomzvTreeViewEdit::WndProc(M);
}

bool zv::trel::HandleFieldLinkMessage(TWinControl* Control, TFieldDataLink* Link, TMessage& M) {
  if (M.Msg == CM_EXIT) {
    try {
      Link->UpdateRecord();
    } catch (...) {
      Control->SetFocus();
      throw;
    }
  } else if (M.Msg == CM_GETDATALINK) {
    M.Result = LRESULT(Link);
    return true;
  }
  return false;
}
