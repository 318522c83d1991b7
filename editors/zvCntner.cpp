// The in-place editing contract: the host's base answers and the editor base.

#include "editors/zvCntner.h"

#include <algorithm>

#include "platform/base/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

// ---- TCustomzvContainer ----

void TCustomzvContainer::DoEditKeyDown(WORD& Key, TShiftState Shift) {
  // The host's OnKeyDown handler may change Key or set it to 0; TzvInplaceEdit::KeyDown reads Key
  // again after this call, for example to see whether F2 was consumed.
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

// ---- TzvInplaceEdit ----

TzvInplaceEdit::TzvInplaceEdit(TComponent* AOwner) : TWinControl(AOwner) {
  // The editor draws no 3D edge of its own and is not a tab stop, so Tab reaches the host through
  // KeyDown instead of dialog navigation.
  SetParentCtl3D(false);
  SetCtl3D(false);
  SetTabStop(false);
}

// With no container the editor can never modify, so an editor not yet attached with SetContainer
// acts read-only.
bool TzvInplaceEdit::CanModify() { return FContainer && FContainer->CanEditModify(); }

bool TzvInplaceEdit::GetReadOnly() { return FContainer && FContainer->IsEditReadOnly(); }

// The WParam of WM_KILLFOCUS is the window that gains the focus. A move to the host itself is not
// reported, since the editor counts as part of the host. A host without a handle is always told.
void TzvInplaceEdit::FocusLost(TMessage& Message) {
  if (!FContainer) return;
  HWND To = reinterpret_cast<HWND>(Message.WParam);
  if (!FContainer->HandleAllocated() || To != FContainer->Handle()) FContainer->EditorFocusChanged();
}

void TzvInplaceEdit::SetEditValue(const std::string& Text) {
  if (CanModify()) SetText(Text);
}

// Clears the closing state and the text, then takes the cell's colour and font from the host.
void TzvInplaceEdit::InitFromContainer() {
  FClosing = false;
  SetText("");
  // The screen DC maps the host's edit colour to the nearest colour the display can show as a
  // solid colour.
  HDC DC = GetDC(nullptr);
  SetColor(TColor(GetNearestColor(DC, ColorToRGB(GetContainerEditColor()))));
  ReleaseDC(nullptr, DC);
  if (FContainer) Font()->Assign(FContainer->GetEditFont());
}

bool TzvInplaceEdit::IsPopupFlat() { return FContainer && FContainer->IsFlatLook(); }

bool TzvInplaceEdit::HasFocus() { return HandleAllocated() && GetFocus() == Handle(); }

bool TzvInplaceEdit::IsShowButtonAlways() { return FContainer && FContainer->IsShowButtonAlways(); }

// With WholeButton set, any point in the client rectangle counts as the button area, not just the
// button itself.
bool TzvInplaceEdit::IsPointInButtonArea(TPoint P) {
  if (IsPointOnButton(P)) return true;
  TRect R = ClientRect();
  return FWholeButton && PtInRect(&R, P);
}

void TzvInplaceEdit::ShowEditWindow() {
  ShowWindow(Handle(), SW_SHOWNORMAL);
  FShown = true;
}

void TzvInplaceEdit::HideEditWindow() {
  FShown = false;
  // FShown is cleared before the handle check, so the next ShowInRect reports EditingStarted even
  // when no window was ever created.
  if (!HandleAllocated()) return;
  // Already hidden and folded away: the container ends editing for every node a reload adds.
  if (!(GetWindowLong(Handle(), GWL_STYLE) & WS_VISIBLE) && BoundsRect() == TRect{}) return;
  if (IsWindowVisible(Handle())) InvalidateBeforeHide();
  // The window is hidden and also folded to an empty rectangle; the early return above tests for
  // exactly that state.
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOREDRAW | SWP_NOZORDER);
}

// Drops the editor's pending paint and repaints the host's area beneath it, without erasing. When
// the editor's parent is not the host, its bounds are in the parent's coordinates, so the top-left
// is converted through screen coordinates into host client coordinates.
void TzvInplaceEdit::InvalidateBeforeHide() {
  ValidateRect(Handle(), nullptr);
  InvalidateRect(Handle(), nullptr, TRUE);
  if (FContainer && FContainer->HandleAllocated()) {
    TRect Under = BoundsRect();
    if (Parent() != FContainer) {
      TPoint TopLeft = FContainer->ScreenToClient(ClientToScreen({0, 0}));
      Under = Bounds(TopLeft.X, TopLeft.Y, Width(), Height());
    }
    ValidateRect(FContainer->Handle(), &Under);
    InvalidateRect(FContainer->Handle(), &Under, FALSE);
  }
}

void TzvInplaceEdit::ShowInRect(const TRect& Rect) { InternalShowInRect(Rect); }

void TzvInplaceEdit::InternalShowInRect(const TRect& Rect) {
  if (IsRectEmpty(&Rect)) {
    HideEditWindow();
    return;
  }
  if (FContainer) SetBorderStyle(FContainer->GetEditBorderStyle());
  // A single border is placed outside the cell: the cell (10,20)-(110,40) gives left 9, top 19,
  // width 102 and height 22.
  if (GetBorderStyle() == bsSingle)
    SetBounds(Rect.Left - 1, Rect.Top - 1, Rect.Width() + 2, Rect.Height() + 2);
  else
    SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
  UpdateLayout();
  // WasShown is read before ShowEditWindow sets FShown, so EditingStarted fires only on the first
  // show and never while Lock is held.
  const bool WasShown = FShown;
  ShowEditWindow();
  ::SetFocus(Handle());
  SelectAll();
  if (!WasShown && FShowLockCount == 0) EditingStarted();
}

// Fills the client area except the rightmost ButtonWidth pixels. A result of 1 tells Windows the
// background is already erased.
void TzvInplaceEdit::EraseBesideButton(TMessage& Message, int ButtonWidth) {
  TRect R = ClientRect();
  R.Right -= ButtonWidth;
  FillRect(HDC(Message.WParam), &R, Brush()->Handle());
  Message.Result = 1;
}

// The WParam of WM_SETCURSOR is the window under the cursor, so cursor requests meant for child
// windows are left alone.
bool TzvInplaceEdit::ArrowCursorOverButton(TMessage& Message, bool Everywhere) {
  if (HWND(Message.WParam) != Handle()) return false;
  if (!Everywhere) {
    TPoint P;
    GetCursorPos(&P);
    if (!IsPointOnButton(ScreenToClient(P))) return false;
  }
  ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
  Message.Result = 1;
  return true;
}

// A host that allows widening gets at least ButtonWidth + 20: a width of 30 with a 17-pixel button
// gives 37.
int TzvInplaceEdit::GetWidthWithButton(int ButtonWidth) {
  if (FContainer && FContainer->CanWidenEditor()) return std::max(Width(), ButtonWidth + 20);
  return Width();
}

TEditCharCase TzvInplaceEdit::GetContainerCharCase() { return FContainer ? FContainer->GetEditCharCase() : ecNormal; }

void TzvInplaceEdit::GetContainerEditMask(std::string& Mask) {
  if (FContainer)
    FContainer->GetEditMask(Mask);
  else
    Mask.clear();
}

void TzvInplaceEdit::GetContainerEditText(std::string& Text) {
  if (FContainer)
    FContainer->GetEditText(Text);
  else
    Text.clear();
}

int TzvInplaceEdit::GetContainerEditLimit() { return FContainer ? FContainer->GetEditLimit() : 0; }

TColor TzvInplaceEdit::GetContainerEditColor() { return FContainer ? FContainer->GetEditColor() : clWindow; }

void TzvInplaceEdit::DoContainerKeyDown(WORD& Key, TShiftState Shift) {
  if (FContainer) FContainer->DoEditKeyDown(Key, Shift);
}

// ---- keys ----

void TzvInplaceEdit::KeyDown(WORD& Key, TShiftState Shift) {
  // Navigation keys go only to the host's KeyDown: Tab without Alt, Return, Escape, Page Up/Down,
  // Up/Down and unmodified Insert. Key is then zeroed so the editor does nothing with them.
  const bool ToHost = (Key == VK_TAB && !Shift.Contains(ssAlt)) || Key == VK_RETURN || Key == VK_ESCAPE ||
                      Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN ||
                      (Key == VK_INSERT && Shift == TShiftState{});
  if (ToHost) {
    if (FContainer) FContainer->KeyDown(Key, Shift);
    Key = 0;
    return;
  }
  const bool MayModify = FContainer && FContainer->CanEditModify();
  // Shift+Insert pastes, so it is dropped when the host forbids changes.
  if (Key == VK_INSERT && Shift == TShiftState{ssShift} && !MayModify) Key = 0;
  // The host sees F2 first. If the host leaves F2 unchanged, the caret moves to the end and
  // nothing else happens.
  if (Key == VK_F2) {
    DoContainerKeyDown(Key, Shift);
    if (Key == VK_F2) {
      MoveCaretToEnd();
      return;
    }
  }
  if (Key == VK_DELETE && !MayModify) Key = 0;
  if (Key == 0) return;
  // Every remaining key goes to the host's DoEditKeyDown before the inherited handling, and the
  // host may still zero it.
  DoContainerKeyDown(Key, Shift);
  TWinControl::KeyDown(Key, Shift);
}

// The host sees the character first. A printable code (32 or above) the host rejects is dropped
// with a beep. Backspace (8), Ctrl+V (22) and Ctrl+X (24) are dropped when the editor cannot
// modify. Tab and Escape characters are dropped because their key-downs already went to the host.
void TzvInplaceEdit::KeyPress(char32_t& Key) {
  if (FContainer) FContainer->KeyPress(Key);
  if (Key >= 32 && !(FContainer && FContainer->CanEditAcceptKey(Key))) {
    Key = 0;
    MessageBeep(0);
  }
  if ((Key == 8 || Key == 22 || Key == 24 || Key >= 32) && !CanModify()) Key = 0;
  if (Key == VK_TAB || Key == VK_ESCAPE) Key = 0;
  if (Key != 0) TWinControl::KeyPress(Key);
}

void TzvInplaceEdit::KeyUp(WORD& Key, TShiftState Shift) {
  if (FContainer) FContainer->KeyUp(Key, Shift);
}

void TzvInplaceEdit::DblClick() {
  if (FContainer) FContainer->DblClick();
}

// ---- messages ----

void TzvInplaceEdit::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_SETFOCUS: {
      // The form's focused control is the host: the editor is part of it.
      TCustomForm* Form = GetParentForm(this);
      // If the form will not make the host its focused control, the message is not handled at all.
      // After a successful dispatch the host is told first, then FocusGained runs.
      if (Form && FContainer && !Form->SetFocusedControl(FContainer)) return;
      Dispatch(M);
      if (FContainer) FContainer->EditorFocusChanged();
      FocusGained();
      return;
    }
    case WM_KILLFOCUS:
      FocusLost(M);
      break;
    case WM_KEYDOWN:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
      // Keystrokes are swallowed while the host's focused column differs from the editor's column.
      if (FContainer && FContainer->IsEditColumnChanged()) return;
      break;
    case WM_MOUSEWHEEL:
      if (FContainer && FContainer->HandleAllocated()) {
        // The host first cancels any mode it is in, then gets the wheel message to scroll; the
        // editor still handles the wheel afterwards.
        SendMessage(FContainer->Handle(), CM_CANCELMODE, 0, 0);
        SendMessage(FContainer->Handle(), M.Msg, M.WParam, M.LParam);
      }
      break;
    case WM_LBUTTONDOWN:
      if (FContainer && FContainer->IsImmediateEditor()) {
        // Example: the host's click at 1000 ms, an editor press at 1300 ms and a 500 ms
        // double-click time give 300 < 500, so the press becomes a double-click. Resetting the
        // time to 0 keeps a third press from counting as a double.
        const bool Double = int(GetMessageTime()) - FContainerClickTime < int(GetDoubleClickTime());
        FContainerClickTime = 0;
        if (Double) M.Msg = WM_LBUTTONDBLCLK;
      }
      break;
  }
  // A quick second press on a button is one more press.
  if (M.Msg == WM_LBUTTONDBLCLK && IsPointOnButton(LParamToPoint(M.LParam))) M.Msg = WM_LBUTTONDOWN;
  TWinControl::WndProc(M);
}

// Cut, paste and clear messages are dropped entirely while the editor cannot modify.
void TzvInplaceEdit::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
      if (!CanModify()) return;
      break;
  }
  TWinControl::Dispatch(M);
}

void TzvInplaceEdit::WMGetDlgCode(TMessage& M) {
  TWinControl::WMGetDlgCode(M);
  // DLGC_WANTTAB keeps dialog navigation from taking Tab when the host wants it.
  if (FContainer && FContainer->IsTabKeyWanted()) M.Result |= DLGC_WANTTAB;
}

void TzvInplaceEdit::WMKeyDown(TMessage& M) {
  // The character of this keystroke must reach neither the next cell's editor nor the host.
  if (M.WParam == VK_TAB || M.WParam == VK_RETURN) DiscardMessage(Handle(), WM_CHAR);
  TWinControl::WMKeyDown(M);
}

// ---- routines ----

void DiscardMessage(HWND Wnd, UINT Msg) {
  MSG Removed;
  if (PeekMessage(&Removed, Wnd, Msg, Msg, PM_REMOVE) && Removed.message == WM_QUIT)
    PostQuitMessage(int(Removed.wParam));
}

TDateTime TextToDateOrToday(const std::string& Text) {
  std::string S = Text;
  // The dotted text is changed before parsing; if the parse fails, the result is today's date
  // rather than an error.
  std::replace(S.begin(), S.end(), '.', ' ');
  TDateTime Value = 0;
  if (TryParseDateText(S, Value)) return Value;
  return Date();
}

// ---- TzvInplacePopupControl ----

namespace {
// The name of the window property that serves as the close mark.
constexpr const char* CloseMarkName = "zvPopupCloseMark";
}

// A null handle or a destroyed window is ignored. The mark is a property set to the non-null value
// 1, which PopupCloseMarked tests for.
void SetPopupCloseMark(HWND Popup, bool Marked) {
  if (!Popup || !IsWindow(Popup)) return;
  if (Marked)
    SetProp(Popup, CloseMarkName, HANDLE(1));
  else
    RemoveProp(Popup, CloseMarkName);
}

bool PopupCloseMarked(HWND Popup) { return Popup && GetProp(Popup, CloseMarkName) != nullptr; }

void TzvInplacePopupControl::SetOwnerEdit(TzvInplaceEdit* Value) {
  if (FOwnerEdit == Value) return;
  FOwnerEdit = Value;
  // The window stays above the form of its (new) editor.
  if (FPopupFlag && HandleAllocated()) {
    TCustomForm* Form = OwnerForm();
    SetWindowLongPtr(Handle(), GWL_HWNDPARENT, LONG_PTR(Form ? Form->Handle() : nullptr));
  }
}

TCustomForm* TzvInplacePopupControl::OwnerForm() { return FOwnerEdit ? GetParentForm(FOwnerEdit) : nullptr; }

void TzvInplacePopupControl::CreateParams(TCreateParams& P) {
  TCustomControl::CreateParams(P);
  if (!FPopupFlag) return;
  // The child style is replaced with a popup style. The owner is the editor's form, or no owner
  // when there is no editor or form.
  P.Style = (P.Style & ~(WS_CHILD | WS_CHILDWINDOW)) | WS_POPUP;
  P.WndParent = nullptr;
  if (TCustomForm* Form = OwnerForm()) P.WndParent = Form->Handle();
}

void TzvInplacePopupControl::ClosePopup() {
  if (HandleAllocated() && IsWindowVisible(Handle())) {
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    // After a focus loss the window that took the focus keeps it.
    if (!FClosingOnFocusLoss && Application && Application->Active() && FOwnerEdit && FOwnerEdit->HandleAllocated())
      ::SetFocus(FOwnerEdit->Handle());
  }
  // The message is posted even when the popup was already hidden, so the editor handles the close
  // after the current message finishes.
  if (FOwnerEdit && FOwnerEdit->HandleAllocated()) PostMessage(FOwnerEdit->Handle(), ZVM_POPUPCLOSED, 0, 0);
}

void TzvInplacePopupControl::ShowPopup() {
  // Clearing the mark makes any pending WM_CLOSE from an earlier close be ignored.
  SetPopupCloseMark(HandleAllocated() ? Handle() : nullptr, false);
  ShowWindow(Handle(), SW_SHOW);
  if (TCustomForm* Form = OwnerForm(); Form && Form->HandleAllocated())
    SendMessage(Form->Handle(), WM_NCACTIVATE, 1, 0);
}

void TzvInplacePopupControl::CloseFromFocusLoss() {
  // The flag stays true for the whole ClosePopup call and its earlier value comes back even if
  // ClosePopup throws, so ClosePopup leaves the focus where it went.
  struct TGuard {
    bool& Flag;
    bool Saved;
    explicit TGuard(bool& F) : Flag(F), Saved(F) { Flag = true; }
    ~TGuard() { Flag = Saved; }
  } Guard(FClosingOnFocusLoss);
  ClosePopup();
}

void TzvInplacePopupControl::WndProc(TMessage& M) {
  if (FPopupFlag) {
    switch (M.Msg) {
      case WM_MOUSEACTIVATE:
        // Clicks never activate the popup, so the editor's form stays the active window.
        M.Result = MA_NOACTIVATE;
        return;
      case WM_ACTIVATE:
        if (LOWORD(M.WParam) == WA_INACTIVE) {
          TCustomForm* Form = OwnerForm();
          // The form's caption is drawn inactive only when the activation goes to some window
          // other than the form.
          if (Form && Form->HandleAllocated() && HWND(M.LParam) != Form->Handle())
            SendMessage(Form->Handle(), WM_NCACTIVATE, 0, 0);
        }
        break;
      case WM_KILLFOCUS:
        // Default handling runs first; then the popup closes, and the editor receives the same
        // message so it can tell whether the focus went to its host.
        TCustomControl::WndProc(M);
        CloseFromFocusLoss();
        if (FOwnerEdit) FOwnerEdit->FocusLost(M);
        return;
      case WM_CLOSE:
        // A drop-down since the editor asked for the close keeps the window.
        if (!PopupCloseMarked(Handle())) return;
        // Clearing the mark lets this WM_CLOSE go on to the default handling.
        SetPopupCloseMark(Handle(), false);
        break;
    }
  }
  TCustomControl::WndProc(M);
}
