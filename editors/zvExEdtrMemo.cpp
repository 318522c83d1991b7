// The memo editor: multi-line text in a cell, with line breaks typed by Enter and the vertical keys kept
// inside the text.

#include "editors/zvExEdtr.h"
#include "platform/base/Format.h"
#include "platform/base/StringTable.h"
#include "platform/base/SysUtils.h"
#include "platform/vcl/native/EditCtl.h"
#include "platform/win/Windows.h"

TzvInplaceMemoEdit::TzvInplaceMemoEdit(TComponent* AOwner) : TzvInplaceTextEdit(AOwner) { SetWordWrap(true); }

void TzvInplaceMemoEdit::SetScrollBars(TScrollStyle Value) {
  if (FScrollBars == Value) return;
  FScrollBars = Value;
  RecreateWnd();
}

void TzvInplaceMemoEdit::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  RecreateWnd();
}

void TzvInplaceMemoEdit::SetTextTooLarge(bool Value) {
  if (FTextTooLarge == Value) return;
  FTextTooLarge = Value;
  if (HandleAllocated()) SendMessage(Handle(), EM_SETREADONLY, (Value || GetReadOnly()) ? TRUE : FALSE, 0);
}

void TzvInplaceMemoEdit::CreateParams(TCreateParams& P) {
  TzvInplaceTextEdit::CreateParams(P);
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) P.Style |= WS_HSCROLL;
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) P.Style |= WS_VSCROLL;
  if (FWordWrap) P.Style &= ~DWORD(ES_AUTOHSCROLL);
  if (FTextTooLarge) P.Style |= ES_READONLY;
}

// ---- contract ----

bool TzvInplaceMemoEdit::CanModify() { return !FTextTooLarge && TzvInplaceTextEdit::CanModify(); }

void TzvInplaceMemoEdit::SetReadOnly(bool Value) {
  TzvInplaceTextEdit::SetReadOnly(Value);
  // The message in place of a text too large stays read-only whatever the flag says.
  if (FTextTooLarge && HandleAllocated()) SendMessage(Handle(), EM_SETREADONLY, TRUE, 0);
}

void TzvInplaceMemoEdit::UpdateLayout() {
  // The client area: scroll bars lie outside the text.
  const int W = ClientWidth(), H = ClientHeight();
  TRect R = GetBorderStyle() == bsSingle ? TRect{1, 2, W - 2, H} : TRect{2, 1, W - 2, H};
  SendMessage(Handle(), EM_SETRECTNP, 0, LPARAM(&R));
  SendMessage(Handle(), EM_SCROLLCARET, 0, 0);
}

void TzvInplaceMemoEdit::GetEditValue(std::string& Text) {
  // The message shown in place of a text too long is never stored over the value.
  if (FTextTooLarge)
    GetContainerEditText(Text);
  else
    TzvInplaceTextEdit::GetEditValue(Text);
}

void TzvInplaceMemoEdit::InitFromContainer() {
  SetTextTooLarge(false);
  TzvInplaceTextEdit::InitFromContainer();
  SetScrollBars(GetScrollBars());
  SetWordWrap(GetWordWrap());
  std::string Value;
  GetContainerEditText(Value);
  const std::string Adjusted = AdjustLineBreaks(Value);
  // A text with proper line breaks that the window took already is not laid out a second time.
  if (Adjusted == Value && Text() == Value) return;
  if (SendMessage(Handle(), WM_SETTEXT, 0, LPARAM(Adjusted.c_str())) == 0) {
    SetTextTooLarge(true);
    SetText(Format("(%s)", {LoadStr(SMemoTooLarge)}));
  }
}

void TzvInplaceMemoEdit::KeyDown(WORD& Key, TShiftState Shift) {
  if (Key == VK_RETURN && !Shift.Contains(ssCtrl) && !GetReadOnly() && !FTextTooLarge) {
    // A line break is typed; the Enter key's own character was taken away by the contract.
    if (CanModify()) SendMessage(Handle(), WM_CHAR, '\r', 0);
    Key = 0;
    return;
  }
  if (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN) {
    // The window moves the caret between lines; the host's navigation never sees these.
    DoContainerKeyDown(Key, Shift);
    return;
  }
  TzvInplaceTextEdit::KeyDown(Key, Shift);
}
