// The bar control base: the window that shows a link list, its item controls, the active chain, keyboard
// selection and accelerators, hot tracking, pressing and clicking, and the start of a customizing drag.

#include "bars/zvBar.h"
#include "bars/zvBarCustForm.h"
#include "platform/gdi/Classic.h"
#include "platform/vcl/native/EditCtl.h"
#include "platform/win/Windows.h"
#include "platform/base/Guards.h"

// Set when a bar joins an empty active chain, to whether the manager is customizing at that
// moment. It keeps that value until the next chain starts.
bool MenusShownInFull = false;

namespace {
// PtInRect leaves out the right and bottom edges, so for {0,0,10,10} the point (10,5) is outside.
bool InRect(const TRect& R, TPoint P) { return PtInRect(&R, P); }

// Each constructed bar control takes the next number, starting at 1. A generation of 0 therefore
// never belongs to a live bar, and BarControlRef stores 0 for a null pointer.
std::uint64_t NextGeneration = 0;

// Covers the client mouse messages from WM_MOUSEMOVE to WM_MOUSEWHEEL and the non-client ones from
// WM_NCMOUSEMOVE to WM_NCMBUTTONDBLCLK. WndProc drops all of them while MouseBlocked holds.
bool IsMouseMessage(UINT Msg) { return (Msg >= 0x0200 && Msg <= 0x020A) || (Msg >= 0x00A0 && Msg <= 0x00A9); }

// GET_X_LPARAM and GET_Y_LPARAM sign-extend. A captured pointer left of or above the client area
// gives negative coordinates, which InRect then reports as outside.
TPoint PointOf(const TMessage& M) { return {GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)}; }

TzvBarWindowItemControl* AsWindowItem(TzvBarItemControl* C) { return dynamic_cast<TzvBarWindowItemControl*>(C); }

bool ItemCanSelect(TzvBarItemControl* C) { return C && C->Item() && C->Item()->CanSelect(); }

// Used when handing the focus on, to skip windows that would only pass it along again.
bool IsBarWindow(HWND Wnd) { return dynamic_cast<TCustomzvBarControl*>(FindControl(Wnd)) != nullptr; }

// AMember lies in the chain from AHead down.
bool ChainHolds(TCustomzvBarControl* AHead, TCustomzvBarControl* AMember) {
  // The head itself counts, so ChainHolds(X, X) is true.
  for (TCustomzvBarControl* C = AHead; C; C = C->NextActive())
    if (C == AMember) return true;
  return false;
}

// Set while a bar window hands the focus on: a bar window the focus reaches meanwhile passes it no further.
bool HandingFocusOn = false;
}  // namespace

// A null control gets generation 0, which IsBarControlAlive then rejects.
TBarControlRef BarControlRef(TCustomzvBarControl* AControl) {
  return {AControl, AControl ? AControl->Generation() : 0};
}

// The pointer test alone is not enough. A bar built later at the same address carries a newer
// generation, so a ref taken before reads as dead.
bool IsBarControlAlive(const TBarControlRef& ARef) {
  return IsBarControlAlive(ARef.Control) && ARef.Control->Generation() == ARef.Generation;
}

// Checks the visible links for the control after something ran that may have rebuilt them.
// WMLButtonDown calls it after ControlPress so that it never touches a button whose control is
// gone.
bool IsItemControlShown(const TBarControlRef& ABar, const TzvBarItemControl* AControl) {
  if (!AControl || !IsBarControlAlive(ABar) || !ABar.Control->ItemLinks()) return false;
  TzvBarItemLinks* Links = ABar.Control->ItemLinks();
  for (int I = 0; I < Links->VisibleCount(); ++I)
    if (Links->VisibleItems(I)->Control() == AControl) return true;
  return false;
}

// ---- construction ----

TCustomzvBarControl::TCustomzvBarControl(TComponent* AOwner) : TCustomControl(AOwner) {
  FGeneration = ++NextGeneration;
  AddBarControl(this);
  // Capture is taken explicitly: for a pending customizing drag, or for a pressed button in
  // WMLButtonDown. With double clicks excluded, a quick second click arrives as another
  // button-down.
  FControlStyle.Exclude(csCaptureMouse);
  FControlStyle.Exclude(csDoubleClicks);
  SetColor(clBtnFace);
  // A new bar control starts hidden, at a placeholder place and size.
  FVisible = false;
  SetBounds(100, 100, 50, 30);
}

// After removal, every ref to this bar reads as dead.
TCustomzvBarControl::~TCustomzvBarControl() { RemoveBarControl(this); }

void TCustomzvBarControl::BeforeDestruction() {
  // A bar freed under its open menus (its form freed, say) closes the chain from its head, which closes
  // it too: only the head may leave the chain.
  if (FActive)
    if (TCustomzvBarControl* Head = ActiveBarControl(); Head && Head != this) Head->CloseAll();
  // A bar control closes its parents as well. Other kinds, such as submenus, only leave the chain.
  if (Is<TzvBarControl>(this))
    CloseAll();
  else
    SetActive(false);
  TzvBarManager* M = BarManager();
  // The manager must not keep a selection among controls that are about to be destroyed.
  if (M && M->SelectedControl() && M->SelectedControl()->Parent() == this) M->StoreSelectedControl(nullptr);
  // No item control outlives its bar control, window or not.
  DestroyControls();
  // The links are unbound only if they are still bound to this bar, not if another bar control has
  // taken them.
  if (FItemLinks && FItemLinks->BarControl() == this) FItemLinks->SetBarControl(nullptr);
  if (IsCustomizing()) {
    if (auto* Menu = dynamic_cast<TzvBarSubMenuControl*>(this)) {
      // Its controls are already gone, so the pointer is dropped without inactivating anything.
      // The sub item that opened the menu then gets the manager's selection back, drawn as
      // inactive.
      FSelectedControl = nullptr;
      if (TzvBarSubItemControl* Opener = Menu->OpenerControl(); Opener && M) {
        M->StoreSelectedControl(Opener);
        Opener->SetActive(false);
        Opener->Repaint();
      }
    }
  }
  inherited::BeforeDestruction();
}

TzvBarManager* TCustomzvBarControl::BarManager() const {
  // The cast is redone only when the owner changes; otherwise the cached manager is returned.
  if (TComponent* O = Owner(); O != FManagerOwner) {
    FManagerOwner = O;
    FManager = dynamic_cast<TzvBarManager*>(O);
  }
  return FManager;
}

void TCustomzvBarControl::CreateWindowHandle(const TCreateParams& Params) {
  inherited::CreateWindowHandle(Params);
  // Item controls exist only while the window handle does. DestroyWindowHandle frees them before
  // the handle goes.
  CreateControls();
}

void TCustomzvBarControl::CreateWnd() {
  inherited::CreateWnd();
  // The font is updated before the drawing metrics are measured from it.
  UpdateFont();
  CalcDrawingConsts();
}

void TCustomzvBarControl::DestroyWindowHandle() {
  DestroyControls();
  inherited::DestroyWindowHandle();
}

// ---- visual operations ----

void TCustomzvBarControl::CreateControls() {
  if (!FItemLinks) return;
  // Only visible links get a control.
  for (int I = 0; I < FItemLinks->VisibleCount(); ++I) FItemLinks->VisibleItems(I)->CreateControl();
}

void TCustomzvBarControl::DestroyControls() {
  if (!FItemLinks) return;
  // The flag stays set for the loop, so RepaintSelection and WMMouseMove do nothing while controls
  // are going away.
  TFlagScope DrawLock(FDrawLock, true);
  for (int I = 0; I < FItemLinks->VisibleCount(); ++I) FItemLinks->VisibleItems(I)->DestroyControl();
}

// Measures "0" on the screen DC, so it needs no window handle. Item height is the text height plus
// 6. Edit height uses the edit font if there is one. With a cy of 13, FItemHeight is 19 and
// FMenuArrowWidth is 19/4*3+1 = 13 in integer math.
void TCustomzvBarControl::CalcDrawingConsts() {
  HDC DC = GetDC(nullptr);
  TSize Size{};
  HGDIOBJ Old = SelectObject(DC, Font()->Handle());
  GetTextExtentPoint32(DC, "0", 1, &Size);
  FItemHeight = Size.cy + 6;
  SelectObject(DC, GetEditFontHandle() ? GetEditFontHandle() : Font()->Handle());
  GetTextExtentPoint32(DC, "0", 1, &Size);
  FEditHeight = Size.cy + 6;
  FTwoDigitWidth = 2 * Size.cx - 1;
  // The old font is put back before the DC is released.
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  FMenuArrowWidth = FItemHeight / 4 * 3 + 1;
}

bool TCustomzvBarControl::IsCustomizable() const {
  TzvBarManager* M = BarManager();
  return M && M->Designing();
}

HFONT TCustomzvBarControl::GetEditFontHandle() const {
  TzvBarManager* M = BarManager();
  return M ? M->EditFontHandle() : nullptr;
}

TRect TCustomzvBarControl::GetItemRect(TzvBarItemControl* AControl) const {
  return AControl && AControl->ItemLink() ? AControl->ItemLink()->ItemRect() : TRect{};
}

bool TCustomzvBarControl::IsCustomizing() const {
  TzvBarManager* M = BarManager();
  return M && M->IsCustomizing();
}

// In this base, the separator flag has no effect and the plain item rect comes back.
TRect TCustomzvBarControl::GetItemRectWithSeparator(TzvBarItemControl* AControl, bool) const {
  return GetItemRect(AControl);
}

// The caller owns the returned region and must delete it, as GetDropTarget does.
HRGN TCustomzvBarControl::GetItemRegion(TzvBarItemControl* AControl) const {
  TRect R = GetItemRectWithSeparator(AControl, true);
  return CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
}

bool TCustomzvBarControl::IsParentOf(TCustomzvBarControl* AControl) const {
  // Walks up from the argument's parent, so a bar is never its own parent.
  for (TCustomzvBarControl* C = AControl ? AControl->ParentBarControl() : nullptr; C; C = C->ParentBarControl())
    if (C == this) return true;
  return false;
}

TzvBarItemControl* TCustomzvBarControl::ItemAtPos(TPoint P) const {
  if (!FItemLinks) return nullptr;
  TzvBarManager* M = BarManager();
  // The window's own answer: the customization popups work alike in and out of customizing mode.
  bool Customizing = M && IsCustomizing();
  // While customizing, only a designing manager's bars hit items.
  if (Customizing && !IsCustomizable()) return nullptr;
  // The first shown link with a control whose rect holds the point wins. A hit on another
  // manager's item ends the search with nothing, unless the manager is in ancestor state.
  for (int I = 0; I < FItemLinks->ShownCount(); ++I) {
    TzvBarItemLink* Link = FItemLinks->ShownItems(I);
    if (!Link->Control() || !InRect(Link->ItemRect(), P)) continue;
    if (Customizing && Link->Item() && Link->Item()->BarManager() != M &&
        !M->ComponentState().Contains(csAncestor))
      return nullptr;
    return Link->Control();
  }
  return nullptr;
}

// Outside, Vertical-by-separator and Before are written only when an item is returned. On a null
// result, only Vertical is set.
TzvBarItemControl* TCustomzvBarControl::GetDropTarget(TPoint P, bool& Outside, bool& Vertical, bool& Before) {
  Vertical = IsMenu() || IsVerticalBar(this);
  if (!FItemLinks) return nullptr;
  TzvBarManager* M = BarManager();
  for (int I = 0; I < FItemLinks->ShownCount(); ++I) {
    TzvBarItemControl* C = FItemLinks->ShownItems(I)->Control();
    if (!C) continue;
    HRGN Region = GetItemRegion(C);
    bool Holds = PtInRegion(Region, P.X, P.Y);
    DeleteObject(Region);
    if (!Holds) continue;
    if (IsCustomizing() && C->Item() && M && C->Item()->BarManager() != M) return nullptr;
    TRect R = GetItemRect(C);
    // The point lies in the item's region but not in its rect, which means it is in the separator
    // band.
    Outside = !InRect(R, P);
    if (Outside && P.Y < R.Top) {
      Vertical = true;
      R = C->SeparatorRect();
    }
    // The exact middle counts as the second half.
    Before = Vertical ? 2 * (P.Y - R.Top) < R.Height() : 2 * (P.X - R.Left) < R.Width();
    return C;
  }
  return nullptr;
}

bool TCustomzvBarControl::IsMouseUnmoved(TPoint P) const {
  // While customizing, every move counts as unmoved. WMMouseMove then stops before hover
  // selection.
  if (IsCustomizing()) return true;
  // Screen coordinates are compared, so a bar that moves under a still pointer does not count as a
  // move.
  TPoint S = const_cast<TCustomzvBarControl*>(this)->ClientToScreen(P);
  return S.X == FLastCursorPos.X && S.Y == FLastCursorPos.Y;
}

// The base only picks the face brush; it paints nothing.
void TCustomzvBarControl::DrawItem(TzvBarItemControl*) { FItemBrush = GetSysColorBrush(COLOR_BTNFACE); }

void TCustomzvBarControl::RepaintSelection(TzvBarItemControl* APrevious) {
  if (FDrawLock) return;
  // A previous item whose component is being destroyed is not drawn.
  if (APrevious && APrevious->ItemLink() && APrevious->Item() &&
      !APrevious->Item()->ComponentState().Contains(csDestroying))
    DrawItem(APrevious);
  if (FSelectedControl) DrawItem(FSelectedControl);
}

void TCustomzvBarControl::SetDockingStyle(TzvBarDockingStyle Value) {
  if (FDockingStyle == Value) return;
  FDockingStyle = Value;
  // The font change message makes the bar redo its font-dependent work for the new style.
  Perform(CM_FONTCHANGED, 0, 0);
}

// ---- the active chain ----

void TCustomzvBarControl::SetActive(bool Value) {
  // The hint is updated on every call, even when the active state does not change.
  if (TzvBarManager* M = BarManager()) M->UpdateHint(false);
  if (FActive == Value) return;
  if (Value) {
    // Joining pushes this bar as the new head. The old head and its generation are kept so the
    // chain can be restored when this bar leaves.
    if (!ActiveBarControl()) MenusShownInFull = IsCustomizing();
    FNextActive = ActiveBarControl();
    FNextActiveGeneration = FNextActive ? FNextActive->Generation() : 0;
    SetActiveBarControl(this);
    FActive = true;
    return;
  }
  // A member below the head leaves after the members that joined the chain over it, head by head: its
  // own menus are only deactivated (its selection closes them), other chains are closed.
  TBarControlRef Self = BarControlRef(this);
  for (TCustomzvBarControl* Head = ActiveBarControl(); Head && Head != this && ChainHolds(Head, this);
       Head = ActiveBarControl()) {
    TBarControlRef HeadRef = BarControlRef(Head);
    if (IsParentOf(Head))
      Head->SetActive(false);
    else
      Head->CloseAll();
    // The calls above may free this bar or deactivate it on the way; either ends the work here.
    if (!IsBarControlAlive(Self) || !FActive) return;
    // A head that survived and is still the head refused to leave, so the loop stops. Otherwise
    // the next head is tried.
    if (IsBarControlAlive(HeadRef) && ActiveBarControl() == Head) break;  // a head that stays
  }
  // Still below a member that would not leave: the chain goes round this one.
  for (TCustomzvBarControl* C = ActiveBarControl(); C && C != this; C = C->FNextActive)
    if (C->FNextActive == this) {
      // The predecessor takes over this bar's link and its generation, so the ref still checks the
      // same bar.
      C->FNextActive = FNextActive;
      C->FNextActiveGeneration = FNextActiveGeneration;
      break;
    }
  FActive = false;
  // While customizing, the selection is dropped without inactivating the control.
  if (IsCustomizing())
    FSelectedControl = nullptr;
  else
    SelectItem(nullptr);
  // SelectItem may free this bar.
  if (!IsBarControlAlive(Self)) return;
  TBarControlRef Next{FNextActive, FNextActiveGeneration};
  FNextActive = nullptr;
  if (ActiveBarControl() == this)
    SetActiveBarControl(IsBarControlAlive(Next) && Next.Control->Active() ? Next.Control : nullptr);
}

// Climbs recursively. Each bar leaves, then closes its parent.
void TCustomzvBarControl::CloseAll() {
  TBarControlRef Self = BarControlRef(this);
  TBarControlRef Parent = BarControlRef(FParentBarControl);
  SetActive(false);
  // Leaving may change the parent link, so it is read again if this bar survived. Otherwise the
  // parent taken before is used.
  if (IsBarControlAlive(Self)) Parent = BarControlRef(FParentBarControl);
  if (Parent.Control && IsBarControlAlive(Parent)) Parent.Control->CloseAll();
}

// ---- selection ----

void TCustomzvBarControl::SelectItem(TzvBarItemControl* AControl) {
  if (AControl == FSelectedControl) return;
  TBarControlRef Self = BarControlRef(this);
  if (FSelectedControl && FSelectedControl->Active()) FSelectedControl->ControlInactivate(true);
  if (!IsBarControlAlive(Self)) return;
  if (auto* Sub = dynamic_cast<TzvBarSubItemControl*>(FSelectedControl)) Sub->SetOpenedByMouse(false);
  if (AControl) AControl->SetMouseSelected(false);
  SetSelectedControl(AControl);
}

void TCustomzvBarControl::SelectItemByMouse(TzvBarItemControl* AControl) {
  // Hover never moves the selection while the selected window item is editing, or before the
  // window exists.
  if (!HandleAllocated() || AControl == FSelectedControl || SelectedIsEditing()) return;
  TBarControlRef Self = BarControlRef(this);
  if (FSelectedControl && FSelectedControl->Active()) FSelectedControl->ControlInactivate(false);
  if (!IsBarControlAlive(Self)) return;
  if (AControl) AControl->SetMouseSelected(true);
  SetSelectedControl(AControl);
  if (!FSelectedControl) return;
  if (auto* Sub = dynamic_cast<TzvBarSubItemControl*>(FSelectedControl)) {
    TzvBarManager* M = BarManager();
    // While dragging, a sub item that cannot hold the dragged item stays selected but does not
    // open.
    if (M && M->Dragging() && Sub->SubItem() && !Sub->SubItem()->CanHoldItem(M->DragItem())) return;
    Sub->SetOpenedByMouse(true);
  }
  FSelectedControl->ControlActivate(false);
}

void TCustomzvBarControl::SetSelectedControl(TzvBarItemControl* AControl) {
  if (AControl == FSelectedControl) return;
  // The quick close timer starts on every real selection change.
  StartQuickCloseTimer();
  TzvBarItemControl* Previous = FSelectedControl;
  FSelectedControl = AControl;
  TzvBarManager* M = BarManager();
  // A bar that lets go of its item leaves alone the hot item of another bar and that item's tooltip: the
  // leave of the bar the pointer came from may arrive after the next bar took its item.
  const bool ManagerSelectionOwn = AControl || (M && M->SelectedControl() == Previous) || !HotItemElsewhere();
  // The manager follows the new selection when this bar gains an item. It also follows when the
  // manager's selection was this bar's old item, or when no other bar holds the hot item.
  if (M && ManagerSelectionOwn) {
    if (IsCustomizing())
      M->SetSelectedControl(AControl);
    else if (!M->IsCustomizing())
      M->StoreSelectedControl(AControl);
  }
  RepaintSelection(Previous);
  // Recording the cursor here makes IsMouseUnmoved ignore the next move at the same point.
  GetCursorPos(&FLastCursorPos);
  if (!FSelectedControl) SetCursor(crDefault);
  if (M && ManagerSelectionOwn && (FSelectedControl || IsMenu() || FMarkState == 0)) M->UpdateHint(true);
  std::string Hint;
  if (FSelectedControl && (FSelectedControl->GetEnabled() || (M && M->ShowHintForDisabledItems()))) {
    Hint = FSelectedControl->GetHint();
    // Only the text after the first '|' is shown. "Open|Opens a file" becomes "Opens a file", and
    // a hint without '|' stays whole. A disabled item gets an empty hint unless the manager shows
    // hints for disabled items.
    if (size_t Bar = Hint.find('|'); Bar != std::string::npos) Hint = Hint.substr(Bar + 1);
  }
  SetHint(Hint);
}

bool TCustomzvBarControl::HotItemElsewhere() const {
  TzvBarManager* M = BarManager();
  return M && M->SelectedControl() && M->SelectedControl()->Parent() != this;
}

bool TCustomzvBarControl::SelectedIsEditing() const {
  auto* W = AsWindowItem(FSelectedControl);
  return W && W->Editing();
}

// ---- customizing frame ----

void TCustomzvBarControl::DrawCustomizingFrame(TzvBarItemControl* AControl) {
  if (!IsCustomizing() || !AControl) return;
  TzvBarManager* M = BarManager();
  if (!M) return;
  // While dragging, only the dragged link's control is framed. Otherwise the item must be selected
  // both here and in the manager.
  bool Framed = M->Dragging() ? M->DragLink() == AControl->ItemLink()
                              : AControl == FSelectedControl && AControl == M->SelectedControl();
  if (!Framed) return;
  TRect R = AControl->ItemRect();
  HDC DC = Canvas()->Handle();
  if (IsMenu() && Is<TzvBarSubItemControl>(AControl)) {
    // Polyline's corner points are inclusive, so the rect shrinks by one on the right and bottom.
    --R.Right;
    --R.Bottom;
    // Two nested outlines are drawn in pmNot, inverting the pixels under them. The pen mode is set
    // back to copy afterwards.
    Canvas()->Pen()->SetMode(pmNot);
    for (int Inset = 0; Inset < 2; ++Inset) {
      TRect F = R;
      InflateRect(&F, -Inset, -Inset);
      TPoint Points[5] = {{F.Left, F.Top}, {F.Right, F.Top}, {F.Right, F.Bottom}, {F.Left, F.Bottom}, {F.Left, F.Top}};
      Canvas()->Polyline(Points);
    }
    Canvas()->Pen()->SetMode(pmCopy);
    return;
  }
  // Other items get a two-pixel frame in the window text colour.
  HBRUSH Brush = GetSysColorBrush(COLOR_WINDOWTEXT);
  FrameRect(DC, &R, Brush);
  InflateRect(&R, -1, -1);
  FrameRect(DC, &R, Brush);
}

// ---- window procedure ----

bool TCustomzvBarControl::MouseBlocked() const {
  // With another chain active, mouse input reaches this bar only if it is the head or an ancestor
  // of the head, as the owner of an open submenu is.
  TCustomzvBarControl* Head = ActiveBarControl();
  if (!Head || Head == this) return false;
  return !IsParentOf(Head);
}

void TCustomzvBarControl::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_CTLCOLOREDIT:
      // Colours the edit windows of window items.
      SetTextColor(reinterpret_cast<HDC>(M.WParam), GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(reinterpret_cast<HDC>(M.WParam), GetSysColor(COLOR_WINDOW));
      M.Result = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
      return;
    case WM_KILLFOCUS:
      // The focus went to no window. The chain is closed after default handling, unless that
      // handling freed the bar.
      if (M.WParam == 0) {
        TBarControlRef Self = BarControlRef(this);
        inherited::WndProc(M);
        if (IsBarControlAlive(Self)) CloseAll();
        return;
      }
      break;
    case WM_NCACTIVATE: {
      // The manager's state, not the window's: the customization popups answer False for themselves, and
      // while customizing the owner form is disabled and drawn inactive.
      TzvBarManager* Mgr = BarManager();
      if (M.WParam && !(Mgr && Mgr->IsCustomizing()) && GetParent(Handle()))
        SendMessage(GetParent(Handle()), WM_NCACTIVATE, 1, 0);
      // The bar always draws itself as active.
      M.WParam = 1;
      break;
    }
    case WM_SETFOCUS:
      if (!AsWindowItem(FSelectedControl)) {
        // The bar never keeps the focus: it goes back to the form (or the window after it). Another bar
        // window would only hand it on again.
        if (HandingFocusOn) return;
        TFlagScope Handing(HandingFocusOn, true);
        TzvBarManager* Mgr = BarManager();
        if (HWND Customizing = CustomizingFormHandle(); Mgr && Mgr->Customizing() && Customizing) {
          // The owner form is disabled meanwhile: the keys go to the customizing window, and the bar
          // stays above it only while that window comes up.
          SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
          ::SetFocus(Customizing);
          SetWindowPos(Handle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
          return;
        }
        TCustomForm* Form = Mgr ? Mgr->OwnerForm() : nullptr;
        // The owner form takes the focus if it is visible. Otherwise the next window in z-order
        // that is not a bar window takes it.
        HWND Next = Form && Form->HandleAllocated() && IsWindowVisible(Form->Handle()) ? Form->Handle() : nullptr;
        if (!Next)
          for (HWND W = GetNextWindow(Handle(), GW_HWNDNEXT); W && !Next; W = GetNextWindow(W, GW_HWNDNEXT))
            if (!IsBarWindow(W)) Next = W;
        if (Next) ::SetFocus(Next);
        return;
      }
      break;
    default: break;
  }
  if (IsMouseMessage(M.Msg) && MouseBlocked()) return;
  inherited::WndProc(M);
  // An EN_CHANGE that the handling left at 0 is sent back to the edit window that sent it.
  if (M.Msg == WM_COMMAND && HIWORD(M.WParam) == EN_CHANGE && M.Result == 0 && M.LParam)
    SendMessage(reinterpret_cast<HWND>(M.LParam), M.Msg, M.WParam, M.LParam);
}

void TCustomzvBarControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_CAPTURECHANGED: WMCaptureChanged(M); return;
    case WM_DESTROY: WMDestroy(M); return;
    case WM_MOUSEACTIVATE: WMMouseActivate(M); return;
    case WM_MOUSELEAVE: WMMouseLeave(M); return;
    case WM_NCHITTEST: WMNCHitTest(M); return;
    // Posting WM_USER + 1 makes the bar rebuild later, from its message queue.
    case WM_USER + 1: WMUserRebuild(M); return;
    default: inherited::Dispatch(M);
  }
}

// A click never activates the bar window, so the form keeps activation.
void TCustomzvBarControl::WMMouseActivate(TMessage& M) { M.Result = MA_NOACTIVATE; }

void TCustomzvBarControl::WMEraseBkgnd(TMessage& M) {
  // Only an empty bar is filled here. Reporting 1 in every case stops default erasing, so painted
  // items do not flicker.
  if (!FItemLinks || FItemLinks->VisibleCount() == 0) {
    TRect R = ClientRect();
    FillRect(reinterpret_cast<HDC>(M.WParam), &R, GetSysColorBrush(COLOR_BTNFACE));
  }
  M.Result = 1;
}

void TCustomzvBarControl::WMUserRebuild(TMessage&) { Rebuild(); }

void TCustomzvBarControl::WMCaptureChanged(TMessage& M) {
  DefaultHandler(M);
  // Losing capture cancels a drag that has not started yet, and clears the manager's drag item and
  // link. WMMouseMove clears the flag before releasing capture, so a started drag keeps them.
  if (FDragPending) {
    FDragPending = false;
    if (TzvBarManager* Mgr = BarManager()) {
      Mgr->SetDragItem(nullptr);
      Mgr->SetDragLink(nullptr);
    }
  }
  FPressedControl = nullptr;
}

void TCustomzvBarControl::WMDestroy(TMessage& M) {
  // Leave tracking ends and the mark state resets before the window goes.
  if (HandleAllocated()) EndMouseLeaveTracking(Handle());
  SetMarkState(0);
  DefaultHandler(M);
}

void TCustomzvBarControl::WMNCHitTest(TMessage& M) {
  DefaultHandler(M);
  // When the pointer is over the non-client area, leave tracking ends. WMMouseMove restarts it on
  // the next client move.
  if (M.Result != HTCLIENT && HandleAllocated()) EndMouseLeaveTracking(Handle());
}

// ---- keyboard ----

void TCustomzvBarControl::WMKeyDown(TMessage& M) {
  // Keys act only while some chain is active.
  if (!ActiveBarControl() || !FItemLinks) return;
  WORD Key = WORD(M.WParam);
  TShiftState Shift = GetShiftState();
  enum { None, Prev, Next } Move = None;
  if (IsMenu()) {
    if (Key == VK_UP) Move = Prev;
    if (Key == VK_DOWN) Move = Next;
  } else {
    if (Key == VK_LEFT) Move = Prev;
    if (Key == VK_RIGHT) Move = Next;
  }
  // Tab moves in both orientations; Shift+Tab moves back.
  if (Key == VK_TAB) Move = Shift.Contains(ssShift) ? Prev : Next;

  TzvBarItemLink* SelectedLink = FSelectedControl ? FSelectedControl->ItemLink() : nullptr;
  auto SelectLink = [this](TzvBarItemLink* Link) {
    if (Link && Link->Control()) SelectItem(Link->Control());
  };
  TBarControlRef Self = BarControlRef(this);
  if (Key == VK_HOME) {
    SelectLink(FItemLinks->FirstSelectable());
  } else if (Key == VK_END) {
    SelectLink(FItemLinks->LastSelectable());
  } else if (Move != None) {
    // With nothing selected, any move goes to the first selectable link.
    TzvBarItemLink* Link = !SelectedLink              ? FItemLinks->FirstSelectable()
                           : Move == Prev             ? FItemLinks->PrevSelectable(SelectedLink)
                                                      : FItemLinks->NextSelectable(SelectedLink);
    SelectLink(Link);
    // Tabbing onto a window item presses it at once.
    if (IsBarControlAlive(Self) && Key == VK_TAB && AsWindowItem(FSelectedControl))
      FSelectedControl->PressAndClick(false);
  } else if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9')) {
    TzvBarItemLink* Found = FItemLinks->FindAccel(Key, Shift, SelectedLink);
    if (Found && Found->Item() && Found->Item()->GetEnabled()) {
      // Searching again from the match finds the match itself only when no other link has that
      // key. With two links on F, the first press only selects the first one.
      bool Unique = FItemLinks->FindAccel(Key, Shift, Found) == Found;
      TzvBarManager* Mgr = BarManager();
      if (IsMenu() && Mgr && Mgr->Style() == bmsEnhanced &&
          (!Unique || (Found->Control() && !Found->Control()->ClosesMenusOnClick())))
        SetMarkState(2);
      if (!IsBarControlAlive(Self)) return;
      SelectLink(Found);
      // A unique accelerator acts like pressing Return on its item.
      if (Unique && IsBarControlAlive(Self) && HandleAllocated()) SendMessage(Handle(), WM_KEYDOWN, VK_RETURN, 0);
    }
  } else if (Key == VK_MENU || (Key == VK_F10 && BarManager() && BarManager()->UseF10ForMenu())) {
    // The key is cleared from the message before the chain closes.
    M.WParam = 0;
    CloseAll();
  } else if (Key == VK_F1) {
    DefaultHandler(M);  // help on the entry: the request goes up to the form's manager
  }
}

// ---- mouse ----

void TCustomzvBarControl::WMLButtonDown(TMessage& M) {
  // A skipped press also eats the matching button-up, which clears the flag.
  if (FSkipNextClick || !FItemLinks || FItemLinks->ShownCount() == 0) return;
  TPoint P = PointOf(M);
  TzvBarItemControl* C = ItemAtPos(P);
  bool Customizing = IsCustomizing();
  // Outside customizing, disabled or unselectable items take no click.
  if (!Customizing && C && !(C->GetEnabled() && ItemCanSelect(C))) C = nullptr;
  TzvBarManager* Mgr = BarManager();
  TBarControlRef Self = BarControlRef(this);
  if (Customizing) {
    if (C || !InRect(ClientRect(), P)) {
      // A click on the already selected item toggles its active state and makes it the manager's
      // selection again.
      if (C && C == FSelectedControl) {
        if (C->Active())
          C->ControlInactivate(true);
        else
          C->ControlActivate(true);
        if (!IsBarControlAlive(Self)) return;
        if (Mgr) Mgr->SetSelectedControl(C);
        C->Repaint();
      }
      // A click outside the client area with no item clears the selection.
      SelectItemByMouse(C);
    }
    if (C && IsBarControlAlive(Self)) {
      // The drag begins in WMMouseMove once the pointer leaves the drag rectangle around this
      // point.
      FDownX = P.X;
      FDownY = P.Y;
      if (Mgr) {
        Mgr->SetDragItem(C->Item());
        Mgr->SetDragLink(C->ItemLink());
      }
      FDragPending = true;
      SetCapture(Handle());
    }
    return;
  }
  if (!C) return;
  SelectItem(C);
  // Stops if the selection did not take or the bar died.
  if (!IsBarControlAlive(Self) || FSelectedControl != C) return;
  auto* Button = dynamic_cast<TzvBarButtonControl*>(C);
  // Pressed-by-mouse holds only during ControlPress.
  if (Button) Button->SetPressedByMouse(true);
  if (auto* Sub = dynamic_cast<TzvBarSubItemControl*>(C)) Sub->SetOpenedByMouse(true);
  C->ControlPress(true);
  if (!IsBarControlAlive(Self)) return;
  if (Button && IsItemControlShown(Self, Button)) {
    Button->SetPressedByMouse(false);
    // On bars (not menus), a button that did not drop down stays pressed with capture until the
    // button comes up.
    if (!IsMenu() && !Button->DroppedDown()) {
      FPressedControl = Button;
      FPressedUnderCursor = true;
      SetCapture(Handle());
      Button->Repaint();
    }
  }
  // A press outside the edit rect of a window item with a visible edit window is passed to the
  // edit, in the edit's own coordinates.
  if (auto* W = AsWindowItem(C); W && W->EditWindow() && IsWindowVisible(W->EditWindow()) &&
                                 !InRect(W->EditRect(), P)) {
    TPoint Q = P;
    MapWindowPoints(Handle(), W->EditWindow(), &Q, 1);
    SendMessage(W->EditWindow(), WM_LBUTTONDOWN, M.WParam, MAKELPARAM(Q.X, Q.Y));
  }
}

void TCustomzvBarControl::WMLButtonUp(TMessage& M) {
  if (FSkipNextClick) {
    FSkipNextClick = false;
    return;
  }
  if (FDragPending) {
    // Releasing the capture cancels the pending drag through WMCaptureChanged.
    ReleaseCapture();
    return;
  }
  TzvBarItemControl* Pressed = FPressedControl;
  if (Pressed) ReleaseCapture();
  FPressedControl = nullptr;
  TPoint P = PointOf(M);
  TBarControlRef Self = BarControlRef(this);
  if (InRect(ClientRect(), P) && FActive) {
    TzvBarItemControl* C = IsCustomizing() ? nullptr : ItemAtPos(P);
    if (C && !ItemCanSelect(C)) C = nullptr;
    // A click goes only to the enabled item that is still selected under the pointer, in an active
    // bar.
    if (C && C->GetEnabled() && C == FSelectedControl) {
      if (auto* W = AsWindowItem(C); W && W->EditWindow() && IsWindowVisible(W->EditWindow())) {
        TPoint Q = P;
        MapWindowPoints(Handle(), W->EditWindow(), &Q, 1);
        SendMessage(W->EditWindow(), WM_LBUTTONUP, M.WParam, MAKELPARAM(Q.X, Q.Y));
      }
      C->ControlClick(true);
    } else if (C && !C->GetEnabled() && C != FSelectedControl && !IsMenu()) {
      auto* Button = dynamic_cast<TzvBarButtonControl*>(FSelectedControl);
      if (!(Button && Button->DroppedDown())) CloseAll();
    }
  }
  // After a held button is released, the chain closes. Any exception from closing is swallowed.
  if (Pressed && IsBarControlAlive(Self) && HandleAllocated()) {
    try {
      CloseAll();
    } catch (...) {
    }
  }
}

void TCustomzvBarControl::WMMouseMove(TMessage& M) {
  if (FDrawLock) return;
  TPoint P = PointOf(M);
  TzvBarManager* Mgr = BarManager();
  if (FPressedControl) {
    bool Under = ItemAtPos(P) == FPressedControl;
    // The pressed button is repainted only when the pointer crosses its edge.
    if (Under != FPressedUnderCursor) {
      FPressedUnderCursor = Under;
      FPressedControl->Repaint();
    }
  }
  if (FDragPending) {
    int CX = GetSystemMetrics(SM_CXDRAG), CY = GetSystemMetrics(SM_CYDRAG);
    // The rectangle is SM_CXDRAG by SM_CYDRAG, centred on the down point. With CX 4 and down X
    // 100, X 98 to 101 stays pending and 102 starts the drag.
    TRect Drag{FDownX - CX / 2, FDownY - CY / 2, FDownX - CX / 2 + CX, FDownY - CY / 2 + CY};
    if (!InRect(Drag, P)) {
      // The flag is cleared before capture is released, so WMCaptureChanged keeps the drag item
      // and link.
      FDragPending = false;
      ReleaseCapture();
      if (Mgr && Mgr->DragLink() && Mgr->DragLink()->Control()) Mgr->DragLink()->Control()->ControlInactivate(true);
      if (Mgr && Mgr->DragItem()) Mgr->DragItemLink(Mgr->DragItem(), Mgr->DragLink());
    }
    return;
  }
  // Under capture, moves outside the client area arrive but are ignored here.
  if (!InRect(ClientRect(), P)) return;
  DefaultHandler(M);
  if (IsMouseUnmoved(P)) return;
  FLastCursorPos = ClientToScreen(P);
  TzvBarItemControl* C = ItemAtPos(P);
  auto* EditingControl = Mgr ? AsWindowItem(Mgr->SelectedControl()) : nullptr;
  bool Editing = EditingControl && EditingControl->Editing();
  // Only the head bar, or any bar when no chain is active, sets the cursor.
  if (!ActiveBarControl() || ActiveBarControl() == this) {
    auto* W = AsWindowItem(C);
    bool OverEdit = W && InRect(W->EditRect(), P) && (!Editing || W == EditingControl);
    SetCursor(OverEdit ? crIBeam : crDefault);
  }
  if (Editing) return;
  // Leave tracking starts on the first client move after it ended.
  if (!IsMouseLeaveTracked(Handle())) {
    StartMouseLeaveTracking(Handle());
    if (Is<TzvBarButtonControl>(FSelectedControl) && FSelectedControl == C) FSelectedControl->Repaint();
  }
  if (C && !ItemCanSelect(C)) C = nullptr;
  // An active bar keeps its selection when the pointer leaves its items, and a held button keeps
  // it always.
  if ((!IsMenu() && FActive && !C) || FPressedControl) return;
  if (!C) {
    auto* Sub = dynamic_cast<TzvBarSubItemControl*>(FSelectedControl);
    // An open submenu keeps its sub item selected when the pointer moves off.
    if (Sub && Sub->GetSubMenuControl()) return;
  }
  SelectItemByMouse(C);
}

void TCustomzvBarControl::WMMouseLeave(TMessage& M) {
  if (FMarkState == 1) SetMarkState(0);
  DefaultHandler(M);
  auto* Button = dynamic_cast<TzvBarButtonControl*>(FSelectedControl);
  // The selection stays while a child menu is open, while customizing, or while the selected
  // button has dropped down.
  if (FChildMenu || IsCustomizing() || (Button && Button->DroppedDown())) return;
  SelectItemByMouse(nullptr);
  if (Screen) Screen->SetCursor(crDefault);
}

void TCustomzvBarControl::WMRButtonDown(TMessage& M) {
  // The right button acts only while customizing.
  if (!IsCustomizing()) return;
  TBarControlRef Self = BarControlRef(this);
  if (FSelectedControl) FSelectedControl->ControlInactivate(true);
  if (!IsBarControlAlive(Self)) return;
  TzvBarItemControl* C = ItemAtPos(PointOf(M));
  if (!C) return;
  if (C == FSelectedControl) {
    if (TzvBarManager* Mgr = BarManager()) Mgr->SetSelectedControl(C);
    C->Repaint();
  }
  SelectItem(C);
  if (!IsBarControlAlive(Self) || !C->ItemLink()) return;
  TPoint P{};
  GetCursorPos(&P);
  // The popup opens at the pointer's screen position, for the clicked item's link.
  ShowCustomizingPopup(C->ItemLink(), P);
}
