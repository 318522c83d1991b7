// The drop-down list of combo items: a topmost tool window owned by the manager's form that never takes
// the focus, draws its rows through the combo, follows the pointer with its selection and hands a picked
// row back to the combo; and the combo's side of it (copying, measuring, placing and closing the list).

#include <algorithm>

#include "bars/zvBar.h"
#include "platform/base/Guards.h"
#include "platform/base/SysUtils.h"
#include "platform/gdi/Classic.h"
#include "platform/win/Windows.h"

namespace {

TPoint ListPointOf(LPARAM LParam) { return {GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)}; }

// The combo control editing the combo's active link, when there is one.
TzvBarComboControl* ListEditingControl(const TzvBarCustomCombo* Combo) {
  TzvBarItemLink* Link = Combo ? Combo->ActiveLink() : nullptr;
  return Link ? dynamic_cast<TzvBarComboControl*>(Link->Control()) : nullptr;
}

}  // namespace

// ---- TzvBarDropDownListBox ----

TzvBarDropDownListBox::TzvBarDropDownListBox(TComponent* AOwner) : TCustomListBox(AOwner) {
  SetStyle(lbOwnerDrawVariable);
  SetBorderStyle(bsNone);
  SetIntegralHeight(false);
  SetTabStop(false);
  FVisible = false;
}

void TzvBarDropDownListBox::CreateParams(TCreateParams& P) {
  inherited::CreateParams(P);
  // An owned popup: kept above its form, never its child, so that it may reach past the form's edges.
  P.Style = (P.Style & ~(WS_CHILD | WS_CHILDWINDOW | WS_BORDER)) | WS_POPUP;
  P.ExStyle = (P.ExStyle & ~WS_EX_CLIENTEDGE) | WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  P.WindowClass.style |= CS_SAVEBITS;
  TCustomForm* Form = nullptr;
  if (FCombo && FCombo->BarManager()) Form = FCombo->BarManager()->OwnerForm();
  if (!Form && Parent()) Form = GetParentForm(this);
  P.WndParent = Form && Form->HandleAllocated() ? Form->Handle() : nullptr;
}

void TzvBarDropDownListBox::CreateWnd() {
  HFONT EditFont = nullptr;
  if (TzvBarItemLink* Link = FCombo ? FCombo->ActiveLink() : nullptr)
    if (TCustomzvBarControl* Bar = Link->Links() ? Link->Links()->BarControl() : nullptr)
      EditFont = Bar->GetEditFontHandle();
  if (!EditFont && FCombo && FCombo->BarManager()) EditFont = FCombo->BarManager()->EditFontHandle();
  if (EditFont) Font()->SetHandle(CopyFontHandle(EditFont));
  Font()->SetColor(clWindowText);
  inherited::CreateWnd();
  // Straight to the list's own procedure: the list draws its selection as focused without the focus.
  TMessage M{WM_SETFOCUS, 0, 0, 0};
  DefaultHandler(M);
}

void TzvBarDropDownListBox::Click() {
  inherited::Click();
  int Index = ItemIndex();
  if (Index < 0) return;
  TzvBarComboControl* Control = ListEditingControl(FCombo);
  if (Control && Control->DroppedDown()) Control->BrowseTo(Index);
}

void TzvBarDropDownListBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
  if (!FCombo) {
    inherited::DrawItem(Index, Rect, State);
    return;
  }
  Canvas()->Font()->Assign(Font());
  if (State.Contains(odSelected)) {
    Canvas()->Brush()->SetColor(clHighlight);
    Canvas()->Font()->SetColor(clHighlightText);
  } else {
    Canvas()->Brush()->SetColor(clWindow);
    Canvas()->Font()->SetColor(clWindowText);
  }
  FCombo->SetPaintCanvas(Canvas());
  TScopeExit Clear([C = FCombo] { C->SetPaintCanvas(nullptr); });
  FCombo->DrawItem(Index, Rect, State);
}

void TzvBarDropDownListBox::MeasureItem(int Index, int& Height) {
  if (FCombo)
    FCombo->MeasureItem(Index, Height);
  else
    inherited::MeasureItem(Index, Height);
}

void TzvBarDropDownListBox::PaintFrame() {
  TRect Window{};
  GetWindowRect(Handle(), &Window);
  TRect R{0, 0, Window.Width(), Window.Height()};
  HDC DC = GetWindowDC(Handle());
  DrawEdge(DC, &R, EDGE_RAISED, BF_RECT);
  ReleaseDC(Handle(), DC);
}

void TzvBarDropDownListBox::MouseMoved(TMessage& M) {
  TPoint P = ListPointOf(M.LParam);
  TRect Client = ClientRect();
  if (FPressPending && GetCapture() == Handle() && PtInRect(&Client, P)) {
    // The press that began on the combo reaches the list here. The list's own press handling would take
    // the focus from the edit, so the list takes the press over itself: it keeps the capture and follows.
    FPressPending = false;
  }
  int Index = ItemAtPos(P, true);
  if (Index >= 0 && Index != ItemIndex()) SetItemIndex(Index);
}

void TzvBarDropDownListBox::ButtonReleased(TMessage&) {
  if (FPressPending) {
    // The press never reached the list: it stays open, waiting for a click.
    if (GetCapture() == Handle()) ReleaseCapture();
    return;
  }
  if (GetCapture() == Handle()) ReleaseCapture();
  TzvBarCustomCombo* Combo = FCombo;
  if (!Combo) return;
  int Index = ItemIndex();
  if (TzvBarItemLink* Link = Combo->ActiveLink()) (Link->SourceLink() ? Link->SourceLink() : Link)->BumpUsage(true);
  if (TzvBarManager* M = Combo->BarManager()) M->CloseActiveMenus();
  if (Index >= 0) Combo->SetItemIndex(Index);
}

void TzvBarDropDownListBox::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_NCCALCSIZE: {
      DefaultHandler(M);
      TRect* R = M.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(M.LParam)->rgrc[0] : reinterpret_cast<TRect*>(M.LParam);
      InflateRect(R, -2, -2);
      M.Result = 0;
      return;
    }
    case WM_NCPAINT:
      DefaultHandler(M);
      PaintFrame();
      M.Result = 0;
      return;
    case WM_ERASEBKGND: M.Result = 1; return;
    case WM_MOUSEACTIVATE: M.Result = MA_NOACTIVATE; return;
    case WM_CAPTURECHANGED:
      DefaultHandler(M);
      FPressPending = false;
      return;
    case WM_MOUSEMOVE: MouseMoved(M); return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A later click on a row: the list follows the pointer until the release picks.
      FPressPending = false;
      int Index = ItemAtPos(ListPointOf(M.LParam), true);
      if (Index >= 0) SetItemIndex(Index);
      SetCapture(Handle());
      return;
    }
    case WM_LBUTTONUP: ButtonReleased(M); return;
    case WM_KEYDOWN:
      if (ItemIndex() < 0) {
        // The first key only selects the top row.
        if (Items()->Count() > 0) {
          SetItemIndex(0);
          Click();
        }
        return;
      }
      break;
    default: break;
  }
  inherited::WndProc(M);
}

// ---- the combo's side ----

TzvBarDropDownListBox* TzvBarCustomCombo::ListBox() {
  if (!FListBox) {
    FListBox = New<TzvBarDropDownListBox>(nullptr);
    FListBox->SetCombo(this);
    // A form freeing the list it shows tells the combo.
    FListBox->FreeNotification(this);
  }
  return FListBox;
}

void TzvBarCustomCombo::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FListBox) FListBox = nullptr;
}

HWND TzvBarCustomCombo::GetDropDownWindow() {
  HWND Window = inherited::GetDropDownWindow();
  if (!Window && FListBox && FListBox->Parent()) Window = FListBox->Handle();
  return Window;
}

TCanvas* TzvBarCustomCombo::GetCanvas() {
  if (FPaintCanvas) return FPaintCanvas;
  TCanvas* Canvas = inherited::GetCanvas();
  // Rows are measured in the list's font.
  if (FListBox && FListBox->Parent()) Canvas->Font()->Assign(FListBox->Font());
  return Canvas;
}

void TzvBarCustomCombo::DropDown(int X, int Y) {
  TzvBarManager* M = BarManager();
  TCustomForm* Form = M ? M->OwnerForm() : nullptr;
  if (!Form) return;
  TzvBarDropDownListBox* List = ListBox();
  // The rows of the last drop-down would come back with the new window only to be replaced.
  if (!List->HandleAllocated()) List->Items()->Clear();
  List->SetParent(Form);
  List->HandleNeeded();
  int Height = 4, Width = 0;
  {
    // Every row is measured in the list's font: one canvas set up for all of them, and the font's row
    // height taken once, rather than a font assigned and measured again for each row.
    TFlagScope<TCanvas*> Measuring(FPaintCanvas, GetCanvas());
    TFlagScope<int> RowHeight(FMeasuringRowHeight, FPaintCanvas->TextHeight("Qq"));
    List->Items()->Assign(FItems);
    for (int I = 0, N = std::min(FItems->Count(), FDropDownCount); I < N; ++I) Height += ItemHeights(I);
    Width = CalcDropDownWidth();
  }
  SetWindowPos(List->Handle(), nullptr, 0, 0, Width, Height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  inherited::DropDown(X, Y);
  SyncListSelection();
}

void TzvBarCustomCombo::AfterDropDown() {
  inherited::AfterDropDown();
  if (!FListBox || !FListBox->HandleAllocated()) return;
  bool Pressed = GetKeyState(VK_LBUTTON) < 0;
  if (Pressed) SetCapture(FListBox->Handle());
  // Set after the capture moved: the capture change clears it.
  FListBox->SetPressPending(Pressed);
}

void TzvBarCustomCombo::CloseUp() {
  inherited::CloseUp();
  if (FListBox && FListBox->Parent()) FListBox->SetParent(nullptr);
}

void TzvBarCustomCombo::DoCurChange() {
  inherited::DoCurChange();
  SyncListSelection();
}

void TzvBarCustomCombo::SyncListSelection() {
  TzvBarComboControl* Control = ListEditingControl(this);
  if (!Control || !Control->Focused()) return;
  std::string S;
  Control->GetText(S);
  int Index = Control->CurIndex();
  if (Index < 0 || Index >= FItems->Count() || FItems->Strings(Index) != S) Index = FindItem(S);
  Control->SetCurIndex(Index);
  if (!Control->DroppedDown() || !FListBox || !FListBox->HandleAllocated()) return;
  if (Index >= 0 && AnsiUpperCase(FItems->Strings(Index)) == AnsiUpperCase(S)) {
    FListBox->SetItemIndex(Index);
  } else {
    FListBox->SetItemIndex(-1);
    if (Index >= 0) FListBox->SetTopIndex(Index);
  }
}
