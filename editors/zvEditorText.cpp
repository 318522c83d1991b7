// The text editor: a subclassed EDIT window with a saved text, selection slots and its own border.

#include <algorithm>
#include <climits>
#include <cstring>

#include "editors/zvEditor.h"
#include "platform/base/SysUtils.h"
#include "platform/vcl/native/EditCtl.h"
#include "platform/win/Windows.h"

TzvInplaceTextEdit::TzvInplaceTextEdit(TComponent* AOwner) : TzvInplaceEdit(AOwner) {
  // csFixedHeight is set here but cleared once the window exists, so the editor can take the
  // cell's height.
  SetControlStyle({csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight});
  SetParentColor(false);
}

// ---- window ----

void TzvInplaceTextEdit::CreateParams(TCreateParams& P) {
  TzvInplaceEdit::CreateParams(P);
  if (IsEditClass()) {
    RegisterEditClass();
    CreateSubClass(P, EditClassName);
    // The multiline style lets UpdateLayout set a formatting rectangle, since EM_SETRECTNP affects
    // only multiline EDIT windows.
    P.Style |= ES_MULTILINE | ES_AUTOHSCROLL | ES_AUTOVSCROLL;
    if (FReadOnly) P.Style |= ES_READONLY;
    if (FCharCase == ecUpperCase) P.Style |= ES_UPPERCASE;
    if (FCharCase == ecLowerCase) P.Style |= ES_LOWERCASE;
    if (!FHideSelection) P.Style |= ES_NOHIDESEL;
  }
  if (FBorderStyle == bsSingle) P.Style |= WS_BORDER;
  // With 3D look, a single border is drawn as a client edge in place of WS_BORDER.
  if (Ctl3D() && FBorderStyle == bsSingle) {
    P.Style &= ~WS_BORDER;
    P.ExStyle |= WS_EX_CLIENTEDGE;
  }
}

void TzvInplaceTextEdit::CreateWnd() {
  TzvInplaceEdit::CreateWnd();
  // The limit and the modified flag kept in fields are handed to each new window, so a RecreateWnd
  // loses neither.
  SendMessage(FHandle, EM_LIMITTEXT, WPARAM(FMaxLength), 0);
  SetModified(FModified);
  ClearFixedHeight();
}

void TzvInplaceTextEdit::DestroyWnd() {
  // The flag is read from the window before it goes, since GetModified reads the field once no
  // handle exists.
  FModified = GetModified();
  TzvInplaceEdit::DestroyWnd();
}

void TzvInplaceTextEdit::ClearFixedHeight() {
  TControlStyle Style = ControlStyle();
  Style.Exclude(csFixedHeight);
  SetControlStyle(Style);
}

// ---- properties ----

void TzvInplaceTextEdit::SetBorderStyle(TBorderStyle Value) {
  // Border, case and read-only style bits are fixed when the window is created, so a border change
  // needs a new window.
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  ClearFixedHeight();
  RecreateWnd();
}

void TzvInplaceTextEdit::SetReadOnly(bool Value) {
  FReadOnly = Value;
  if (HandleAllocated()) SendMessage(Handle(), EM_SETREADONLY, Value ? TRUE : FALSE, 0);
}

void TzvInplaceTextEdit::SetCharCase(TEditCharCase Value) {
  if (FCharCase == Value) return;
  FCharCase = Value;
  RecreateWnd();
}

void TzvInplaceTextEdit::SetMaxLength(int Value) {
  // A negative limit is stored as 0, which means no limit.
  FMaxLength = std::max(0, Value);
  if (HandleAllocated()) SetTextLimit(FMaxLength);
}

// The window holds the flag while it exists and FModified holds it otherwise; DestroyWnd and
// CreateWnd move it between the two.
bool TzvInplaceTextEdit::GetModified() {
  return HandleAllocated() ? SendMessage(Handle(), EM_GETMODIFY, 0, 0) != 0 : FModified;
}

void TzvInplaceTextEdit::SetModified(bool Value) {
  if (HandleAllocated())
    SendMessage(Handle(), EM_SETMODIFY, Value ? TRUE : FALSE, 0);
  else
    FModified = Value;
}

bool TzvInplaceTextEdit::HasPopupMenu() {
  // The editor counts as having a menu when it or any of its parents has one.
  for (TControl* C = this; C; C = C->Parent())
    if (C->PopupMenu()) return true;
  return false;
}

void TzvInplaceTextEdit::CopyToClipboard() { SendMessage(Handle(), WM_COPY, 0, 0); }

// ---- slots ----

void TzvInplaceTextEdit::SetTextLimit(int Value) { SendMessage(Handle(), EM_LIMITTEXT, WPARAM(Value), 0); }

int TzvInplaceTextEdit::GetSelStart() {
  DWORD Start = 0, Stop = 0;
  SendMessage(Handle(), EM_GETSEL, WPARAM(&Start), LPARAM(&Stop));
  return int(Start);
}

void TzvInplaceTextEdit::SetSelStart(int Value) { SendMessage(Handle(), EM_SETSEL, WPARAM(Value), LPARAM(Value)); }

int TzvInplaceTextEdit::GetSelLength() {
  DWORD Start = 0, Stop = 0;
  SendMessage(Handle(), EM_GETSEL, WPARAM(&Start), LPARAM(&Stop));
  return int(Stop) - int(Start);
}

void TzvInplaceTextEdit::SetSelLength(int Value) {
  const int Start = GetSelStart();
  // The selection runs from the current start, and the caret is scrolled into view.
  SendMessage(Handle(), EM_SETSEL, WPARAM(Start), LPARAM(Start + Value));
  SendMessage(Handle(), EM_SCROLLCARET, 0, 0);
}

void TzvInplaceTextEdit::GetSelText(std::string& Text) {
  // Utf8Copy counts from 1, so the zero-based selection start is shifted by one.
  Text = Utf8Copy(this->Text(), std::size_t(GetSelStart()) + 1, std::size_t(std::max(0, GetSelLength())));
}

void TzvInplaceTextEdit::Reset() { SetText(FSavedText); }

int TzvInplaceTextEdit::GetSelTextBuf(char* Buffer, int BufSize) {
  if (!Buffer || BufSize <= 0) return 0;
  std::string Selected;
  GetSelText(Selected);
  // One byte is kept back for the terminating zero.
  std::string Part = Utf8TruncateBytes(Selected, std::size_t(BufSize - 1));
  std::memcpy(Buffer, Part.data(), Part.size());
  Buffer[Part.size()] = '\0';
  return int(Part.size());
}

// ---- contract ----

void TzvInplaceTextEdit::UpdateLayout() {
  // The text rectangle leaves a small inset that differs with and without a single border.
  TRect R = FBorderStyle == bsSingle ? TRect{1, 2, Width() - 2, Height()} : TRect{2, 1, Width() - 2, Height()};
  SendMessage(Handle(), EM_SETRECTNP, 0, LPARAM(&R));
  SendMessage(Handle(), EM_SCROLLCARET, 0, 0);
}

void TzvInplaceTextEdit::MoveCaretToEnd() { SendMessage(Handle(), EM_SETSEL, WPARAM(INT_MAX), LPARAM(-1)); }

void TzvInplaceTextEdit::SelectAll() { SendMessage(Handle(), EM_SETSEL, 0, LPARAM(-1)); }

void TzvInplaceTextEdit::InitFromContainer() {
  TzvInplaceEdit::InitFromContainer();
  std::string Value;
  GetContainerEditText(Value);
  SetText(Value);
  // Read back from the window after setting it, so Reset restores exactly what was shown at the
  // start.
  FSavedText = Text();
  SetMaxLength(GetContainerEditLimit());
  SetCharCase(GetContainerCharCase());
}

void TzvInplaceTextEdit::KeyDown(WORD& Key, TShiftState Shift) {
  // The saved text comes back before the host sees Esc.
  if (Key == VK_ESCAPE) Reset();
  TzvInplaceEdit::KeyDown(Key, Shift);
}

// ---- messages ----

void TzvInplaceTextEdit::Dispatch(TMessage& M) {
  if (M.Msg == WM_SETFONT) {
    TzvInplaceEdit::Dispatch(M);
    // Margins are zeroed only for single-line windows; multiline windows are given their rectangle
    // by UpdateLayout instead.
    if (HandleAllocated() && !(GetWindowLongPtr(Handle(), GWL_STYLE) & ES_MULTILINE))
      SendMessage(Handle(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
    return;
  }
  TzvInplaceEdit::Dispatch(M);
}

void TzvInplaceTextEdit::WMRButtonUp(TMessage& M) {
  if (!HasPopupMenu()) {
    TzvInplaceEdit::WMRButtonUp(M);
    return;
  }
  // The EDIT window's own menu must not appear: the menus of the editor and its host take the click.
  if (ControlStyle().Contains(csCaptureMouse) && GetCapture() == Handle()) ReleaseCapture();
  TPoint P = ClientToScreen(LParamToPoint(M.LParam));
  // WM_CONTEXTMENU needs screen coordinates, while the button message carries client ones.
  Perform(WM_CONTEXTMENU, WPARAM(Handle()), PointToLParam(P));
  // OnMouseUp is still raised, with an empty shift state, because the base handling was skipped.
  if (OnMouseUp) OnMouseUp(this, mbRight, KeyDataToShiftState(0), LParamToPoint(M.LParam).X, LParamToPoint(M.LParam).Y);
}

void TzvInplaceTextEdit::CMEnter(TMessage& M) {
  // Auto-select is skipped when focus comes from a mouse click, so the click places the caret, and
  // for multiline windows.
  if (FAutoSelect && !ControlState().Contains(csLButtonDown) &&
      !(GetWindowLongPtr(Handle(), GWL_STYLE) & ES_MULTILINE))
    SelectAll();
  TzvInplaceEdit::CMEnter(M);
}

void TzvInplaceTextEdit::CMCtl3DChanged(TMessage& M) {
  // With a single border the 3D setting decides between WS_BORDER and a client edge, so the window
  // is rebuilt.
  if (Ctl3D() && FBorderStyle == bsSingle) {
    ClearFixedHeight();
    RecreateWnd();
  }
  TzvInplaceEdit::CMCtl3DChanged(M);
}
