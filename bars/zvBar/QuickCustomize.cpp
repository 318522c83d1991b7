// The quick-customize popup of a toolbar's chevron: the links that did not fit, "&Add or Remove Buttons"
// with a check entry per toolbar link, the toolbar's reset and "&Customize...", and its 200-ms check that
// closes it once the selection moved to another toolbar.

#include <algorithm>

#include "bars/zvBar.h"
#include "platform/base/StringTable.h"
#include "platform/gdi/Classic.h"
#include "platform/win/Windows.h"

// The open quick popup, if any. The constructor sets it, and BeforeDestruction clears it only
// while it still points to that popup.
TzvBarQuickControl* QuickControl = nullptr;

namespace {

// Zero means no timer is pending.
UINT_PTR QuickCloseTimer = 0;

void KillQuickCloseTimer() {
  if (QuickCloseTimer) KillTimer(nullptr, QuickCloseTimer);
  QuickCloseTimer = 0;
}

// Each start gives one check, because the procedure kills its timer first. When the selected
// control's root toolbar is not the quick popup, the owner bar's mark state is reset to 0.
void QuickCloseTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  KillQuickCloseTimer();
  try {
    TzvBarQuickControl* Q = QuickControl;
    TzvBarManager* M = Q ? Q->BarManager() : nullptr;
    TzvBarItemControl* Selected = M ? M->SelectedControl() : nullptr;
    if (!Selected) return;
    TCustomzvBarControl* Root = GetItemControlRootToolbar(Selected);
    if (Root && Root != Q) Q->OwnerBarControl()->SetMarkState(0);
  } catch (...) {
    // A check in the background has nobody to tell.
  }
}

// The square at a row's left, as wide as the row is high.
TRect LeftSquare(const TRect& ARect) { return TRect{ARect.Left, ARect.Top, ARect.Left + ARect.Height(), ARect.Bottom}; }

}  // namespace

// No timer starts without a quick popup, and none while one is pending, so repeated calls do not
// stack.
void StartQuickCloseTimer() {
  if (!QuickControl || QuickCloseTimer) return;
  QuickCloseTimer = SetTimer(nullptr, 0, 200, &QuickCloseTimerProc);
}

void CloseQuickControlForClick(UINT Msg, HWND Wnd, TPoint P) {
  TzvBarQuickControl* Q = QuickControl;
  // Only messages in these client and non-client mouse ranges count as clicks.
  const bool Button = (Msg >= WM_LBUTTONDOWN && Msg <= WM_MOUSEWHEEL) || (Msg >= WM_NCLBUTTONDOWN && Msg <= 0x00A9);
  if (!Q || !Button || !Q->HandleAllocated()) return;
  // While the active menu chain is rooted at the quick popup, for example its submenu, the click
  // belongs to it.
  if (TCustomzvBarControl* Head = ActiveBarControl(); Head && GetRootBarControl(Head) == Q) return;
  if (Wnd == Q->Handle()) return;
  TzvBarControl* Owner = Q->OwnerBarControl();
  // A left click on the owner's chevron is left to the chevron; right clicks there still close the
  // popup.
  if (Owner->HandleAllocated() && Wnd == Owner->Handle() && Msg != WM_RBUTTONDOWN && Msg != WM_NCRBUTTONDOWN) {
    TRect Chev = Owner->ChevronRect();
    if (PtInRect(&Chev, Owner->ScreenToClient(P))) return;
  }
  // Any other click resets the owner's mark state.
  Owner->SetMarkState(0);
}

// ---- the popup ----

TzvBarQuickControl::TzvBarQuickControl(TzvBarManager* AManager, TzvBarControl* AOwnerBarControl)
    : TzvBarControl(AManager) {
  FreeTemporaryItems();
  QuickControl = this;
  FOwnerBarControl = AOwnerBarControl;
  TzvBar* OwnerBar = AOwnerBarControl->Bar();
  // A hidden bar with quick customizing off holds the copied links; BeforeDestruction frees it.
  FTempBar = AManager->Bars()->Add();
  FTempBar->SetAllowQuickCustomizing(false);
  FTempBar->SetHidden(true);
  FTempBar->SetFont(OwnerBar->Font());
  FTempBar->SetUseOwnFont(OwnerBar->UseOwnFont());
  FBar = FTempBar;
  // The popup shows the temporary bar's links as its own.
  FItemLinks = FTempBar->ItemLinks();
  FItemLinks->SetBarControl(this);
  FDockingStyle = dsNone;
  FAddRemoveItem = New<TzvBarSubItem>(AManager->OwnerForm());
  FAddRemoveItem->SetCaption(LoadStr(SzvBarAddRemoveButtons));
  FAddRemoveItem->SetEnabled(OwnerBar->AllowQuickCustomizing());
  // The submenu is filled only when it opens, and only when the owner bar allows quick
  // customizing.
  if (FAddRemoveItem->Enabled()) FAddRemoveItem->OnPopup = [this](TObject*) { FillQuickCustomizeMenu(); };
  TemporaryItems->push_back(FAddRemoveItem);
  TzvBarItemLinks* Source = OwnerBar->ItemLinks();
  for (int I = 0; I < Source->VisibleCount(); ++I) {
    TzvBarItemLink* Link = Source->VisibleItems(I);
    TRect R = Link->ItemRect();
    // Links that have a shown control with a non-empty rect already fit on the toolbar. Only the
    // rest are copied, each one remembering its source link.
    if (Link->ShownIndex() >= 0 && Link->Control() && !IsRectEmpty(&R)) continue;
    TzvBarItemLink* Copy = FItemLinks->Add();
    Copy->Assign(Link);
    Copy->SetSourceLink(Link);
  }
  // Add or Remove Buttons is always the last entry, behind a separator.
  TzvBarItemLink* Last = FItemLinks->Add();
  Last->SetItem(FAddRemoveItem);
  Last->SetBeginGroup(true);
}

void TzvBarQuickControl::BeforeDestruction() {
  // The timer and the global are cleared before the base teardown, so the timer procedure never
  // reaches a popup being destroyed.
  KillQuickCloseTimer();
  if (QuickControl == this) QuickControl = nullptr;
  inherited::BeforeDestruction();
  // Both point into the temporary bar, which is freed below.
  FItemLinks = nullptr;
  FBar = nullptr;
  if (FQuickCustItem) FreeAndNil(FQuickCustItem);
  if (FTempBar) {
    TzvBar* Bar = FTempBar;
    FTempBar = nullptr;
    // The links are detached from this control before their bar is freed.
    Bar->ItemLinks()->SetBarControl(nullptr);
    Bar->Free();
  }
  // The sub item is a temporary item: the next popup frees it unless the form went first.
}

void TzvBarQuickControl::Place(const TRect& ARect) {
  // Measured with its window and item controls made, as a floating bar is.
  HandleNeeded();
  TSize S = GetSizeForStyle(dsNone);
  // The bar size plus a sizing frame on each side.
  const int W = S.cx + 2 * GetSystemMetrics(SM_CXSIZEFRAME);
  const int H = S.cy + 2 * GetSystemMetrics(SM_CYSIZEFRAME);
  TRect Work{};
  GetWorkArea(TPoint{ARect.Left, ARect.Top}, Work);
  int X = 0, Y = 0;
  if (IsVerticalBar(FOwnerBarControl)) {
    X = ARect.Right;
    // Beside a vertical owner, the popup opens right of the rect, or flips to its left when it
    // would pass the work area. For example, with Right 900, W 200 and a work area right edge of
    // 1000, X becomes ARect.Left - 200.
    if (X + W > Work.Right) X = ARect.Left - W;
    Y = std::max(Work.Top, std::min(ARect.Top, Work.Bottom - H));
  } else {
    // Below a horizontal owner, the popup is right-aligned with the rect and clamped into the work
    // area; it flips above when there is no room below.
    X = std::max(Work.Left, std::min(ARect.Right - W, Work.Right - W));
    Y = ARect.Bottom;
    if (Y + H > Work.Bottom) Y = ARect.Top - H;
  }
  // Shown topmost without taking activation.
  SetWindowPos(Handle(), HWND_TOPMOST, X, Y, W, H, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  SetVisible(true);
}

void TzvBarQuickControl::CloseAll() {
  TBarControlRef Self = BarControlRef(this);
  TzvBarManager* M = BarManager();
  // Taken before closing, since the close ends menu mode.
  const bool WasKeyboardBar = M && M->IsInMenuMode() && ActiveBarControl() == this;
  inherited::CloseAll();
  // The close may have destroyed this popup.
  if (!IsBarControlAlive(Self)) return;
  TzvBarControl* Owner = FOwnerBarControl;
  if (WasKeyboardBar && GetKeyState(VK_LBUTTON) < 0 && Owner->HandleAllocated()) {
    TPoint P{};
    GetCursorPos(&P);
    TRect Chev = Owner->ChevronRect();
    // The mouse is still down on the chevron after a keyboard close, so the owner skips the next
    // click and the same press does not reopen the popup.
    if (PtInRect(&Chev, Owner->ScreenToClient(P))) Owner->SetSkipNextClick(true);
  }
  Owner->SetMarkState(0);
}

void TzvBarQuickControl::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_NCHITTEST:
      inherited::WndProc(M);
      // Neither moved nor sized: every frame part is plain border.
      if (M.Result != HTCLIENT) M.Result = HTBORDER;
      return;
    case WM_SHOWWINDOW:
      inherited::WndProc(M);
      // A hide outside destruction, while this is still the current quick popup, resets the
      // owner's mark state.
      if (!M.WParam && !ComponentState().Contains(csDestroying) && QuickControl == this)
        FOwnerBarControl->SetMarkState(0);
      return;
    default: inherited::WndProc(M);
  }
}

// Only the default handling runs; the inherited right-button handling is bypassed.
void TzvBarQuickControl::WMRButtonDown(TMessage& M) { DefaultHandler(M); }

void TzvBarQuickControl::FillQuickCustomizeMenu() {
  // Rebuilt each time the submenu opens, so it reflects the toolbar's current links.
  FreeTemporaryItems();
  TzvBarItemLinks* Links = FAddRemoveItem->ItemLinks();
  Links->Clear();
  if (FQuickCustItem) FreeAndNil(FQuickCustItem);
  TzvBarManager* M = BarManager();
  TzvBar* OwnerBar = FOwnerBarControl->Bar();
  FQuickCustItem = New<TzvBarQuickCustItem>(M->OwnerForm());
  TzvBarItemLinks* Source = OwnerBar->ItemLinks();
  // One entry per available link, all sharing FQuickCustItem. Data carries the source link's
  // index, which BarLinkOf maps back.
  for (int I = 0; I < Source->AvailableCount(); ++I) {
    TzvBarItemLink* Link = Links->Add();
    Link->SetItem(FQuickCustItem);
    Link->SetData(Source->AvailableItems(I)->Index());
  }
  bool ResetAdded = false;
  // Reset is offered only when both the manager and the bar allow it and the bar comes from a
  // resource.
  if (M->AllowReset() && OwnerBar->FromResource() && OwnerBar->AllowReset()) {
    auto* Reset = New<TzvBarQuickCustExtButton>(M->OwnerForm());
    TemporaryItems->push_back(Reset);
    Reset->SetCaption(LoadStr(SzvBarResetToolbar));
    Reset->OnClick = [OwnerBar](TObject*) { ConfirmResetBar(OwnerBar); };
    TzvBarItemLink* Link = Links->Add();
    Link->SetItem(Reset);
    Link->SetBeginGroup(true);
    ResetAdded = true;
  }
  // The Customize entry starts a group only when no Reset entry already did.
  M->AddCustomizeItem(Links, !ResetAdded, TzvBarQuickCustExtButton::StaticClass());
}

// ---- the items and their controls ----

TzvBarItemLink* TzvBarQuickCustItem::BarLinkOf(const TzvBarItemLink* ALink) {
  if (!ALink || !QuickControl) return nullptr;
  TzvBarItemLinks* Source = QuickControl->OwnerBarControl()->Bar()->ItemLinks();
  // Null when the stored index no longer falls inside the owner bar's links.
  return ALink->Data() >= 0 && ALink->Data() < Source->Count() ? Source->Items(ALink->Data()) : nullptr;
}

void TzvBarQuickCustItem::DoClick() {
  // The click toggles the visibility of the matching toolbar link.
  if (TzvBarItemLink* Link = BarLinkOf(ClickItemLink())) Link->SetVisible(!Link->Visible());
  inherited::DoClick();
}

std::string TzvBarQuickCustItemControl::GetCaption() const {
  TzvBarItemLink* Link = TzvBarQuickCustItem::BarLinkOf(ItemLink());
  return Link ? Link->GetCaption() : inherited::GetCaption();
}

TBitmap* TzvBarQuickCustItemControl::GetGlyph() const {
  TzvBarItemLink* Link = TzvBarQuickCustItem::BarLinkOf(ItemLink());
  return Link ? Link->GetGlyph() : inherited::GetGlyph();
}

int TzvBarQuickCustItemControl::GetImageIndex() const {
  TzvBarItemLink* Link = TzvBarQuickCustItem::BarLinkOf(ItemLink());
  return Link && Link->Item() ? Link->Item()->ImageIndex() : inherited::GetImageIndex();
}

TCustomImageList* TzvBarQuickCustItemControl::GetImages() const {
  TzvBarItemLink* Link = TzvBarQuickCustItem::BarLinkOf(ItemLink());
  TzvBarManager* M = Link && Link->Item() ? Link->Item()->BarManager() : nullptr;
  return M ? M->Images() : inherited::GetImages();
}

std::string TzvBarQuickCustItemControl::GetHint() const {
  TzvBarItemLink* Link = TzvBarQuickCustItem::BarLinkOf(ItemLink());
  return Link && Link->Item() ? Link->Item()->Hint() : inherited::GetHint();
}

TShortCut TzvBarQuickCustItemControl::GetShortCut() const {
  TzvBarItemLink* Link = TzvBarQuickCustItem::BarLinkOf(ItemLink());
  return Link && Link->Item() ? Link->Item()->ShortCut() : inherited::GetShortCut();
}

void TzvBarQuickCustItemControl::ControlClick(bool AByMouse) {
  inherited::ControlClick(AByMouse);
  // Repainted so the check box shows the new visibility.
  Repaint();
}

// Widened by one row height for the square at the left.
int TzvBarQuickCustItemControl::GetDefaultWidth() const { return inherited::GetDefaultWidth() + GetDefaultHeight(); }

void TzvBarQuickCustItemControl::Draw(const TRect& ARect, int AKind) {
  TRect Box = LeftSquare(ARect);
  HDC DC = CanvasHandle();
  FillRect(DC, &Box, GetSysColorBrush(COLOR_BTNFACE));
  TRect Check = Box;
  InflateRect(&Check, -3, -3);
  TzvBarItemLink* Link = TzvBarQuickCustItem::BarLinkOf(ItemLink());
  // Checked while the matching toolbar link is visible.
  DrawFrameControl(DC, &Check, DFC_BUTTON, UINT(DFCS_BUTTONCHECK) | (Link && Link->Visible() ? UINT(DFCS_CHECKED) : 0u));
  TRect Rest = ARect;
  Rest.Left = Box.Right;
  inherited::Draw(Rest, AKind);
}

int TzvBarQuickCustExtButtonControl::GetDefaultWidth() const {
  return inherited::GetDefaultWidth() + GetDefaultHeight();
}

void TzvBarQuickCustExtButtonControl::Draw(const TRect& ARect, int AKind) {
  TRect Box = LeftSquare(ARect);
  // The square is highlighted while the entry is selected, and the rest of the row is drawn by the
  // base.
  FillRect(CanvasHandle(), &Box, GetSysColorBrush(IsSelected() ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
  TRect Rest = ARect;
  Rest.Left = Box.Right;
  inherited::Draw(Rest, AKind);
}
