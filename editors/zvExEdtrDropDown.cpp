// The drop-down editor: a mask editor with a combo button that opens a popup window or a list.

#include <algorithm>

#include "editors/zvExEdtr.h"
#include "platform/gdi/Classic.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/Windows.h"

// Places the popup below the editor's left edge and pulls it inside the work area horizontally. It
// flips above the editor when it does not fit below. For example, with Bottom 700, editor height
// 20, popup height 200 and work-area bottom 768, Y = 700 - 220 = 480, so the popup ends at the
// editor's top.
TPoint PopupPosition(const TRect& EditorRect, TSize PopupSize, const TRect& WorkArea) {
  TPoint P{EditorRect.Left, EditorRect.Bottom};
  if (P.X < WorkArea.Left) P.X = WorkArea.Left;
  if (P.X + PopupSize.cx > WorkArea.Right) P.X = WorkArea.Right - PopupSize.cx;
  if (P.Y + PopupSize.cy > WorkArea.Bottom) P.Y -= PopupSize.cy + EditorRect.Height();
  // Too big for either side: the popup starts at the work area's edge rather than off screen.
  if (P.Y < WorkArea.Top) P.Y = WorkArea.Top;
  // A popup wider than the work area is pushed left of it by the right-edge clamp; this brings it
  // back to the left edge.
  if (P.X < WorkArea.Left) P.X = WorkArea.Left;
  return P;
}

TzvInplaceDropDownEdit::TzvInplaceDropDownEdit(TComponent* AOwner) : TzvInplaceMaskEdit(AOwner) {
  // Drop-down keys are handled by default; TzvInplaceDateEdit turns this off.
  FHandleDropDownKeys = true;
}

bool TzvInplaceDropDownEdit::PopupVisible() {
  return FPopup && FPopup->HandleAllocated() && IsWindowVisible(FPopup->Handle());
}

bool TzvInplaceDropDownEdit::IsPopupWindow(HWND Wnd) {
  if (!Wnd || !FPopup || !FPopup->HandleAllocated()) return false;
  // The popup counts, and so does any child window inside it.
  return Wnd == FPopup->Handle() || IsChild(FPopup->Handle(), Wnd);
}

void TzvInplaceDropDownEdit::ListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
  (void)Shift;
  // Only the left button counts. Releasing inside the list's client area accepts; releasing
  // anywhere else cancels.
  if (Button != mbLeft) return;
  auto* List = dynamic_cast<TControl*>(Sender);
  TRect R = List ? List->ClientRect() : TRect{};
  TPoint P{X, Y};
  CloseUp(List && PtInRect(&R, P));
}

void TzvInplaceDropDownEdit::PlacePopup(TWinControl* APopup) {
  if (!APopup) return;
  HWND Wnd = APopup->Handle();
  TRect Editor;
  GetWindowRect(Handle(), &Editor);
  TRect WorkArea;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &WorkArea, 0);
  const TPoint P = PopupPosition(Editor, {APopup->Width(), APopup->Height()}, WorkArea);
  // Clears the closing mark that HideEditWindow sets on the popup.
  SetPopupCloseMark(Wnd, false);
  // Popup controls show themselves through ShowPopup; other windows are shown by SWP_SHOWWINDOW.
  // Neither path activates the popup, so focus stays put.
  if (auto* Control = dynamic_cast<TzvInplacePopupControl*>(APopup)) {
    SetWindowPos(Wnd, HWND_TOP, P.X, P.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    Control->ShowPopup();
  } else {
    SetWindowPos(Wnd, HWND_TOP, P.X, P.Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

bool IsDropDownKey(WORD Key, TShiftState Shift) {
  const bool Alt = Shift.Contains(ssAlt);
  // Alt+Down, Alt+Up, or F4 without Alt.
  return ((Key == VK_DOWN || Key == VK_UP) && Alt) || (Key == VK_F4 && !Alt);
}

// ---- slots ----

void TzvInplaceDropDownEdit::HandleDropDownKey(WORD& Key, TShiftState Shift) {
  const bool Alt = Shift.Contains(ssAlt);
  // A drop-down key toggles the popup. Enter accepts and Escape cancels, but only while dropped.
  // Enter's WM_CHAR is discarded so it does not reach the edit, and Key = 0 tells WndProc the key
  // was used.
  if (IsDropDownKey(Key, Shift)) {
    if (FDropped)
      CloseUp(true);
    else
      DropDown();
    Key = 0;
  } else if ((Key == VK_RETURN || Key == VK_ESCAPE) && !Alt && FDropped) {
    const bool Accept = Key == VK_RETURN;
    CloseUp(Accept);
    if (Accept) DiscardMessage(Handle(), WM_CHAR);
    Key = 0;
  }
}

bool TzvInplaceDropDownEdit::IsHostPointOnButton(int X, int Y) {
  if (!Container() || !Container()->IsShowButtonAlways() || !HandleAllocated()) return false;
  TPoint P = ScreenToClient(Container()->ClientToScreen({X, Y}));
  TRect R;
  GetButtonRect(R);
  return PtInRect(&R, P);
}

// ---- contract ----

void TzvInplaceDropDownEdit::UpdateLayout() {
  // The button here is always a scroll-bar width wide. As in the button editor, the editor is
  // widened and the text area narrowed by that width.
  FButtonWidth = GetSystemMetrics(SM_CXVSCROLL);
  SetBounds(Left(), Top(), GetWidthWithButton(FButtonWidth), Height());
  TRect R = GetBorderStyle() == bsSingle ? TRect{1, 2, Width() - 2, Height()} : TRect{2, 1, Width() - 2, Height()};
  R.Right -= FButtonWidth;
  SendMessage(Handle(), EM_SETRECTNP, 0, LPARAM(&R));
  SendMessage(Handle(), EM_SCROLLCARET, 0, 0);
}

void TzvInplaceDropDownEdit::GetButtonRect(TRect& Rect) {
  Rect = ClientRect();
  if (GetBorderStyle() == bsSingle) InflateRect(&Rect, -1, -1);
  // The button is the rightmost FButtonWidth pixels inside the border.
  Rect.Left = Rect.Right - FButtonWidth;
}

bool TzvInplaceDropDownEdit::IsPointOnButton(TPoint P) {
  TRect R;
  GetButtonRect(R);
  return PtInRect(&R, P);
}

bool TzvInplaceDropDownEdit::IsPopupFlat() {
  switch (GetPopupBorder()) {
    case pbSingle: return true;
    case pbFrame3D: return false;
    case pbDefault: break;
  }
  // pbDefault defers to the base class's choice.
  return TzvInplaceMaskEdit::IsPopupFlat();
}

bool TzvInplaceDropDownEdit::HasFocus() {
  if (TzvInplaceMaskEdit::HasFocus()) return true;
  // Focus inside a visible popup still counts as the editor's focus.
  return PopupVisible() && IsPopupWindow(GetFocus());
}

void TzvInplaceDropDownEdit::ContainerClick() {
  // With WholeButton set, a click anywhere on the host opens the popup.
  if (WholeButton() && !FDropped) DropDown();
}

void TzvInplaceDropDownEdit::ContainerMouseDown(int X, int Y) {
  // While dropped, host presses are not replayed, so they cannot reopen the popup.
  if (!IsHostPointOnButton(X, Y) || FDropped) return;
  TPoint P = ScreenToClient(Container()->ClientToScreen({X, Y}));
  SendMessage(Handle(), WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(P));
}

void TzvInplaceDropDownEdit::EditingStarted() {
  // Posted, so the drop-down runs later through ZVM_DROPDOWN. It opens only if the editor is still
  // shown and not dropped then.
  if (IsImmediatePopup()) PostMessage(Handle(), ZVM_DROPDOWN, 0, 0);
}

void TzvInplaceDropDownEdit::ShowEditWindow() {
  FDropped = false;
  TzvInplaceMaskEdit::ShowEditWindow();
}

void TzvInplaceDropDownEdit::HideEditWindow() {
  if (FDropped) {
    if (FPopup && FPopup->HandleAllocated()) {
      // The popup is marked as closing and sent a posted WM_CLOSE rather than being destroyed
      // here.
      SetPopupCloseMark(FPopup->Handle(), true);
      PostMessage(FPopup->Handle(), WM_CLOSE, 0, 0);
    }
    FDropped = false;
  }
  TzvInplaceMaskEdit::HideEditWindow();
}

// ---- the button and the mouse ----

void TzvInplaceDropDownEdit::InvalidateButton() {
  if (!HandleAllocated()) return;
  TRect R;
  GetButtonRect(R);
  InvalidateRect(Handle(), &R, FALSE);
}

void TzvInplaceDropDownEdit::SetPressed(bool Value) {
  if (FPressed == Value) return;
  FPressed = Value;
  InvalidateButton();
}

void TzvInplaceDropDownEdit::ButtonDown(TPoint P) {
  if (FDropped) {
    // A press while dropped cancels only when drop-down keys are handled; otherwise it is ignored.
    if (FHandleDropDownKeys) CloseUp(false);
    return;
  }
  // Tracking and capture begin before DropDown so that TrackMouse can follow a drag into the
  // popup.
  FTracking = true;
  SetCapture(Handle());
  SetPressed(IsPointOnButton(P));
  DropDown();
}

void TzvInplaceDropDownEdit::TrackMouse(TPoint P) {
  SetPressed(IsPointOnButton(P));
  if (!FDropped || !PopupVisible()) return;
  // Pressing the button and dragging into a list picks the row the pointer is released on.
  TPoint InPopup = FPopup->ScreenToClient(ClientToScreen(P));
  TRect R = FPopup->ClientRect();
  if (!PtInRect(&R, InPopup)) return;
  StopTracking();
  SendMessage(FPopup->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(InPopup));
}

void TzvInplaceDropDownEdit::StopTracking() {
  if (!FTracking) return;
  // The flag is cleared before ReleaseCapture so the resulting WM_CAPTURECHANGED cannot re-enter.
  FTracking = false;
  SetPressed(false);
  if (GetCapture() == Handle()) ReleaseCapture();
}

void TzvInplaceDropDownEdit::PaintWindow(HDC DC) {
  TRect R;
  GetButtonRect(R);
  UINT State = DFCS_SCROLLCOMBOBOX;
  if (FPressed) State |= DFCS_PUSHED | DFCS_FLAT;
  DrawFrameControl(DC, &R, DFC_SCROLL, State);
  // Excluding the button keeps the base edit painting from drawing over it.
  ExcludeClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
  TzvInplaceMaskEdit::PaintWindow(DC);
}

void TzvInplaceDropDownEdit::WMEraseBkgnd(TMessage& M) { EraseBesideButton(M, FButtonWidth); }

void TzvInplaceDropDownEdit::WMSetCursor(TMessage& M) {
  if (!ArrowCursorOverButton(M)) TzvInplaceMaskEdit::WMSetCursor(M);
}

void TzvInplaceDropDownEdit::WMCancelMode(TMessage& M) {
  StopTracking();
  TzvInplaceMaskEdit::WMCancelMode(M);
}

// ---- messages ----

bool TzvInplaceDropDownEdit::ForwardToPopup(TMessage& M) {
  // Forwards only while dropped with the popup visible. Without FTypeIntoEdit, every key and
  // character goes to the popup.
  if (!FDropped || !PopupVisible()) return false;
  HWND Popup = FPopup->Handle();
  if (!FTypeIntoEdit) {
    M.Result = SendMessage(Popup, M.Msg, M.WParam, M.LParam);
    return true;
  }
  const WORD Key = WORD(M.WParam);
  // With FTypeIntoEdit, characters, Backspace and Delete edit the text here, then the list is
  // synced to the unmasked text. PageUp through Down go to the popup, and any other key is
  // swallowed.
  if (M.Msg == WM_CHAR || (M.Msg == WM_KEYDOWN && (Key == VK_BACK || Key == VK_DELETE))) {
    TzvInplaceMaskEdit::WndProc(M);
    SyncDropDownList(GetUnmaskedText());
    return true;
  }
  if (M.Msg == WM_KEYDOWN && Key >= VK_PRIOR && Key <= VK_DOWN) M.Result = SendMessage(Popup, M.Msg, M.WParam, M.LParam);
  return true;
}

void TzvInplaceDropDownEdit::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // HandleDropDownKey may use the key, which sets it to 0. Otherwise the key, possibly
      // changed, is written back before forwarding.
      if (FHandleDropDownKeys) {
        WORD Key = WORD(M.WParam);
        HandleDropDownKey(Key, KeyDataToShiftState(M.LParam));
        if (Key == 0) {
          M.Result = 0;
          return;
        }
        M.WParam = Key;
      }
      if (ForwardToPopup(M)) return;
      break;
    case WM_CHAR:
      if (ForwardToPopup(M)) return;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const TPoint P = LParamToPoint(M.LParam);
      // A press opens the popup when it lands on the button, or anywhere when WholeButton is set.
      if (IsPointOnButton(P) || WholeButton()) {
        if (!HasFocus()) ::SetFocus(Handle());
        ButtonDown(P);
        return;
      }
      break;
    }
    case WM_MOUSEMOVE:
      if (FTracking) {
        TrackMouse(LParamToPoint(M.LParam));
        return;
      }
      break;
    case WM_LBUTTONUP:
      if (FTracking) {
        StopTracking();
        return;
      }
      break;
    case WM_CAPTURECHANGED:
      // No FTracking check is needed because StopTracking returns early when not tracking.
      if (HWND(M.LParam) != Handle()) StopTracking();
      break;
    case WM_KILLFOCUS:
      // The popup taking the focus is part of the editing.
      if (!IsPopupWindow(HWND(M.WParam))) CloseUp(false);
      break;
    case CM_CANCELMODE: {
      auto* Sender = reinterpret_cast<TControl*>(M.LParam);
      // LParam is the control that sent the cancel mode. A cancel from any control other than this
      // editor or its popup closes without accepting.
      if (Sender != this && Sender != FPopup) CloseUp(false);
      break;
    }
    case ZVM_DROPDOWN:
      if (Shown() && !FDropped) DropDown();
      return;
    case ZVM_POPUPCLOSED:
      // FDropped is cleared only if the popup is actually hidden now.
      if (!PopupVisible()) FDropped = false;
      return;
  }
  TzvInplaceMaskEdit::WndProc(M);
}
