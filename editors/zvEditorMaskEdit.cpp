// The mask editor: the text editor with an edit mask, in the overwrite look (the character under the
// caret is selected), typing, deleting and pasting position by position.

#include <algorithm>

#include "editors/zvEditor.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/StringTable.h"
#include "platform/base/SysUtils.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/native/EditCtl.h"
#include "platform/win/Windows.h"

namespace {

// Keys the host acts on to leave or move away from the cell; the mask editor validates before
// handing them on. Alt+Tab is excluded, and Insert counts only without modifiers.
bool IsHostKey(WORD Key, TShiftState Shift) {
  return (Key == VK_TAB && !Shift.Contains(ssAlt)) || Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_PRIOR ||
         Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN || (Key == VK_INSERT && Shift == TShiftState{});
}

}  // namespace

TzvInplaceMaskEdit::TzvInplaceMaskEdit(TComponent* AOwner) : TzvInplaceTextEdit(AOwner) {}

bool TzvInplaceMaskEdit::IsDesigning() const { return ComponentState().Contains(csDesigning); }

// ---- text and mask ----

std::string TzvInplaceMaskEdit::GetEditText() { return Text(); }

// Sets the shown text as given, without fitting, and then restores the one-character selection of
// the overwrite look.
void TzvInplaceMaskEdit::SetEditText(const std::string& Value) {
  if (Text() != Value) SetText(Value);
  CheckCursor();
}

std::string TzvInplaceMaskEdit::GetUnmaskedText() {
  if (!IsMasked()) return Text();
  return MaskCharsToText(FMask.Extract(MaskTextToChars(Text())));
}

// Fitting follows the save-literals field. At design time, outside loading, a fitted value with an
// unfilled required position throws, after the text has already been set.
void TzvInplaceMaskEdit::SetUnmaskedText(const std::string& Value) {
  if (!IsMasked()) {
    SetText(Value);
    return;
  }
  std::u32string Fitted = FMaskSave ? FMask.FitLiteralText(MaskTextToChars(Value), FMaskBlank)
                                    : FMask.FitText(MaskTextToChars(Value), FMaskBlank);
  SetText(MaskCharsToText(Fitted));
  int Pos = 0;
  if (IsDesigning() && !ComponentState().Contains(csLoading) && !FMask.Validate(Fitted, Pos, false))
    throw EDBEditError(LoadStr(SMaskErr));
}

int TzvInplaceMaskEdit::GetMaxLength() { return MaxLength(); }

bool TzvInplaceMaskEdit::ValidateText(const std::string& Text, int& Pos) {
  return FMask.Validate(MaskTextToChars(Text), Pos, FKeepBlanks);
}

// The value is read under the old mask before FMask is replaced and is then refitted into the new
// one, so it survives a mask change.
void TzvInplaceMaskEdit::SetEditMask(const std::string& Mask) {
  if (Mask == FEditMask) return;
  if (IsDesigning() && !ComponentState().Contains(csLoading) && !Mask.empty()) SetText("");
  const int OldSelStart = HandleAllocated() ? GetSelStart() : 0;
  const std::string Value = GetUnmaskedText();
  const TFormatSettings& Settings = FormatSettings();
  FEditMask = Mask;
  // Each separator byte is widened through unsigned char so that a byte above 127 does not become
  // a negative code point.
  FMask = TzvEditMask(Mask, char32_t(static_cast<unsigned char>(Settings.TimeSeparator)),
                      char32_t(static_cast<unsigned char>(Settings.DateSeparator)));
  FMaxChars = FMask.MaxChars();
  FMaskSave = FMask.SaveLiterals();
  FMaskBlank = FMask.Blank();
  if (IsMasked()) {
    FMaskState.Include(msMasked);
    SetText(MaskCharsToText(FMask.Fit(MaskTextToChars(Value))));
  } else {
    FMaskState.Exclude(msMasked);
    SetText(Value);
  }
  // Under a mask the window limit equals the number of positions, so literals count toward it.
  SetMaxLength(IsMasked() ? FMaxChars : 0);
  if (HasFocus() && !IsDesigning()) SetCursor(OldSelStart);
}

// ---- selection and caret ----

void TzvInplaceMaskEdit::GetSel(int& SelStart, int& SelStop) {
  DWORD Start = 0, Stop = 0;
  SendMessage(Handle(), EM_GETSEL, WPARAM(&Start), LPARAM(&Stop));
  SelStart = int(Start);
  SelStop = int(Stop);
}

void TzvInplaceMaskEdit::SetSel(int SelStart, int SelStop) {
  SendMessage(Handle(), EM_SETSEL, WPARAM(SelStart), LPARAM(SelStop));
}

// Under a mask, FCaretPos is updated only here and in the mouse handling of WndProc; arrow and
// Home/End selections are anchored on it.
void TzvInplaceMaskEdit::SetCursor(int Pos) {
  if (!HandleAllocated()) return;
  if (!IsMasked()) {
    Pos = std::clamp(Pos, 0, int(Utf8Length(Text())));
    SetSel(Pos, Pos);
    return;
  }
  Pos = std::clamp(Pos, 0, FMaxChars);
  // The character under the caret is selected, anchored after it: typing overwrites it.
  if (Pos < FMaxChars)
    SetSel(Pos + 1, Pos);
  else
    SetSel(Pos, Pos);
  FCaretPos = Pos;
}

// Only an empty selection is turned back into the overwrite look; a real selection is left as it
// is.
void TzvInplaceMaskEdit::CheckCursor() {
  if (!HandleAllocated() || !IsMasked()) return;
  int Start = 0, Stop = 0;
  GetSel(Start, Stop);
  if (Start == Stop) SetCursor(Start);
}

// Passing TRUE lets the window undo the replacement; the text is then marked modified, since the
// edit came from the user.
void TzvInplaceMaskEdit::ReplaceSelection(std::u32string_view Chars) {
  const std::string Utf8 = MaskCharsToText(Chars);
  SendMessage(Handle(), EM_REPLACESEL, TRUE, LPARAM(Utf8.c_str()));
  SetModified(true);
}

// ---- contract ----

bool TzvInplaceMaskEdit::NeedsValidation() { return TzvInplaceTextEdit::NeedsValidation() && GetModified(); }

// Runs only for a modified masked text that fails validation. msReEnter keeps CMEnter from
// overwriting FOldValue, so Esc still reaches the value from before the failed edit. The caret
// goes to the failing position before the throw.
void TzvInplaceMaskEdit::ValidateEdit() {
  int Pos = 0;
  if (!IsMasked() || !GetModified() || ValidateText(Text(), Pos)) return;
  if (Closing()) {
    // The host is taking the value: the old text stands instead of an error.
    Reset();
    return;
  }
  if (!IsDesigning()) {
    FMaskState.Include(msReEnter);
    if (HandleAllocated() && IsWindowVisible(Handle())) ::SetFocus(Handle());
  }
  SetCursor(Pos);
  MessageBeep(0);
  throw EDBEditError(LoadStr(SMaskEditErr));
}

void TzvInplaceMaskEdit::GetEditValue(std::string& Value) {
  if (FKeepBlanks) {
    Value = Text();
  } else if (IsMasked()) {
    // A text that is nothing but the blank mask gives an empty value instead of spaces or
    // literals.
    Value = Text() == MaskCharsToText(FMask.BlankText()) ? std::string() : GetUnmaskedText();
  } else {
    Value = Text();
  }
}

// The text is cleared before SetEditMask so that the previous cell's text is not refitted into the
// new mask; the container value is then fitted by SetUnmaskedText.
void TzvInplaceMaskEdit::InitFromContainer() {
  TzvInplaceTextEdit::InitFromContainer();
  SetText("");
  std::string Mask;
  GetEditMask(Mask);
  SetEditMask(Mask);
  std::string Value;
  GetContainerEditText(Value);
  SetUnmaskedText(Value);
  SetMaxLength(IsMasked() ? FMaxChars : GetContainerEditLimit());
  SetValidateOnExit(IsMasked());
}

// Under a mask, Esc restores FOldValue, which tracks the value at entry or before the last paste
// or clear, not FSavedText.
void TzvInplaceMaskEdit::Reset() {
  if (!IsMasked()) {
    TzvInplaceTextEdit::Reset();
    return;
  }
  if (!GetModified()) return;
  SetText(FOldValue);
  SetModified(false);
}

// ---- keys ----

void TzvInplaceMaskEdit::KeyDown(WORD& Key, TShiftState Shift) {
  if (!IsMasked()) {
    TzvInplaceTextEdit::KeyDown(Key, Shift);
    return;
  }
  // Restoring first means the host keys below see the original text, which then passes validation.
  if (Key == VK_ESCAPE && GetModified()) Reset();
  // ValidateEdit may throw, which stops the key before the base handling and the host.
  if (IsHostKey(Key, Shift)) {
    ValidateEdit();
    CheckCursor();
  }
  TzvInplaceTextEdit::KeyDown(Key, Shift);
  // A zero Key means an earlier handler has consumed it.
  if (Shift.Contains(ssAlt) || Key == 0) return;
  switch (Key) {
    case VK_LEFT:
    case VK_RIGHT:
      ArrowKeys(Key, Shift);
      // With Ctrl the window moves by words; a Shift selection is made here already.
      if (!Shift.Contains(ssCtrl)) Key = 0;
      break;
    case VK_UP:
    // Up and Down are swallowed so that a multiline EDIT window never moves the caret between
    // lines.
    case VK_DOWN:
      Key = 0;
      break;
    case VK_HOME:
    case VK_END:
      HomeEndKeys(Key, Shift);
      Key = 0;
      break;
    case VK_DELETE:
      // Shift+Delete and Ctrl+Delete are left to the window; only the overwrite look is restored
      // here.
      if (Shift.Contains(ssShift) || Shift.Contains(ssCtrl)) {
        CheckCursor();
        break;
      }
      [[fallthrough]];
    case VK_BACK:
      if (CanModify()) DeleteKeys(Key);
      Key = 0;
      break;
    default:
      CheckCursor();
  }
}

// Ctrl+arrow word moves are done by the window, so the overwrite look is restored once the key is
// released.
void TzvInplaceMaskEdit::KeyUp(WORD& Key, TShiftState Shift) {
  if (IsMasked() && (Key == VK_LEFT || Key == VK_RIGHT) && Shift.Contains(ssCtrl)) CheckCursor();
  TzvInplaceTextEdit::KeyUp(Key, Shift);
}

// Each printable character goes through InputChar, and Key is cleared so the window never inserts
// it itself.
void TzvInplaceMaskEdit::KeyPress(char32_t& Key) {
  TzvInplaceTextEdit::KeyPress(Key);
  if (!IsMasked() || Key == 0) return;
  if (Key == 3 || Key == 22 || Key == 24) return;  // copy, paste and cut go on to the window
  InputChar(Key);
  Key = 0;
}

// With Shift, the end of the selection that is not FCaretPos moves by one, clamped to the text.
// Without it, Left with no editable position before the caret goes to the first one, and Right may
// land at MaxChars, after the last character.
void TzvInplaceMaskEdit::ArrowKeys(WORD Key, TShiftState Shift) {
  if (Shift.Contains(ssCtrl)) return;
  int Start = 0, Stop = 0;
  GetSel(Start, Stop);
  if (Shift.Contains(ssShift)) {
    int Moving = Start == FCaretPos ? Stop : Start;
    Moving = std::clamp(Moving + (Key == VK_RIGHT ? 1 : -1), 0, FMaxChars);
    SetSel(FCaretPos, Moving);
    return;
  }
  if (Key == VK_LEFT) {
    int P = FMask.PrevEditable(FCaretPos);
    SetCursor(P < 0 ? FMask.NextEditable(0) : P);
  } else {
    SetCursor(FMask.NextEditable(FCaretPos + 1));
  }
}

void TzvInplaceMaskEdit::HomeEndKeys(WORD Key, TShiftState Shift) {
  const int Target = Key == VK_HOME ? 0 : FMaxChars;
  if (Shift.Contains(ssShift))
    SetSel(FCaretPos, Target);
  else
    SetCursor(Target);
}

// With mask "99/99", text "12/3_" and position 3 selected, Backspace blanks position 1 by skipping
// the literal, which gives "1_/3_" with the caret at 1.
void TzvInplaceMaskEdit::DeleteKeys(WORD Key) {
  if (GetReadOnly()) return;
  int Start = 0, Stop = 0;
  GetSel(Start, Stop);
  // The overwrite look's one selected character counts as no selection for Backspace.
  if (Key == VK_BACK && Stop - Start <= 1) {
    const int P = FMask.PrevEditable(Start);
    if (P < 0) return;
    Start = P;
    Stop = P + 1;
  } else if (Start == Stop) {
    if (Start >= FMaxChars) return;
    Stop = Start + 1;
  }
  SetSel(Start, Stop);
  ReplaceSelection(FMask.Blanked(Start, Stop));
  SetCursor(Start);
}

void TzvInplaceMaskEdit::InputChar(char32_t Ch) {
  // Code 8 is Backspace, already handled in KeyDown.
  if (!CanModify() || GetReadOnly() || Ch == 8) return;
  int Start = 0, Stop = 0;
  GetSel(Start, Stop);
  // A selection of more than the one overwrite character is blanked first, and typing starts at
  // its first editable position.
  if (Stop - Start > 1) {
    DeleteKeys(VK_DELETE);
    Start = FMask.NextEditable(Start);
    SetCursor(Start);
  }
  int Pos = Start;
  if (FMask.IsLiteral(Pos)) {
    // Typed at a literal: the literal stays; another character goes on to the next position.
    if (FMask.At(Pos).Char == Ch) {
      SetCursor(FMask.NextEditable(Pos + 1));
      return;
    }
    Pos = FMask.NextEditable(Pos);
  }
  char32_t Accepted = Ch;
  if (Pos < FMaxChars && FMask.Accepts(Pos, Accepted)) {
    SetSel(Pos, Pos + 1);
    ReplaceSelection(std::u32string(1, Accepted));
    SetCursor(FMask.NextEditable(Pos + 1));
    return;
  }
  // A character that fits nowhere but matches the next literal jumps past it: with mask "99/99"
  // and the caret at 0, typing '/' moves the caret to 3.
  const int Literal = FMask.NextLiteral(Pos);
  if (Literal >= 0 && FMask.At(Literal).Char == Ch) {
    SetCursor(FMask.NextEditable(Literal + 1));
    return;
  }
  SetCursor(Pos);
  MessageBeep(0);
}

// The selection is blanked before pasting, so pasted text that is shorter than the selection
// leaves blanks rather than the old characters.
void TzvInplaceMaskEdit::InputString(const std::string& Value) {
  int Start = 0, Stop = 0;
  GetSel(Start, Stop);
  const std::u32string Before = MaskTextToChars(Text());
  std::u32string Blanked = Before;
  if (Stop > Start && Start < int(Blanked.size())) {
    std::u32string B = FMask.Blanked(Start, Stop);
    Blanked.replace(std::size_t(Start), B.size(), B);
  }
  int End = Start;
  std::u32string After = FMask.Paste(Blanked, Start, MaskTextToChars(Value), End);
  FOldValue = MaskCharsToText(Before);
  SetText(MaskCharsToText(After));
  FOldValue = MaskCharsToText(Before);  // the text change above took the new text
  SetModified(true);
  SetCursor(End);
}

// Validates at once, so a paste that leaves a required position unfilled throws here.
void TzvInplaceMaskEdit::PasteFromClipboard() {
  InputString(Clipboard()->AsText());
  ValidateEdit();
  CheckCursor();
}

// In the overwrite look, the one selected character is what is copied and then blanked.
void TzvInplaceMaskEdit::CutToClipboard() {
  CopyToClipboard();
  DeleteKeys(VK_DELETE);
}

void TzvInplaceMaskEdit::ClearText() {
  const std::string Before = Text();
  SelectAll();
  ReplaceSelection(FMask.BlankText());
  // Set after the replacement, so Esc brings back the text from before the clear.
  FOldValue = Before;
  SetModified(true);
  CheckCursor();
}

// ---- messages ----

void TzvInplaceMaskEdit::WndProc(TMessage& M) {
  // Without a mask the window behaves as the plain text editor.
  if (!IsMasked()) {
    TzvInplaceTextEdit::WndProc(M);
    return;
  }
  switch (M.Msg) {
    case WM_CUT:
      if (CanModify()) CutToClipboard();
      return;
    case WM_PASTE:
      if (!CanModify()) return;
      // A read-only window gets the paste message from the base handling instead of the masked
      // paste.
      if (GetReadOnly()) break;
      PasteFromClipboard();
      return;
    case WM_CLEAR:
      if (CanModify()) ClearText();
      return;
    case WM_SETFOCUS:
      TzvInplaceTextEdit::WndProc(M);
      CheckCursor();
      return;
    case WM_LBUTTONDOWN:
      FBtnDownX = LParamToPoint(M.LParam).X;
      break;
    case WM_LBUTTONUP: {
      TzvInplaceTextEdit::WndProc(M);
      int Start = 0, Stop = 0;
      GetSel(Start, Stop);
      // A drag to the right leaves the caret at the selection's far end, any other click at its
      // start, so that Shift+arrows extend from the side the user dragged toward.
      FCaretPos = (Stop > Start && LParamToPoint(M.LParam).X > FBtnDownX) ? Stop : Start;
      CheckCursor();
      return;
    }
    case CM_TEXTCHANGED: {
      TzvInplaceTextEdit::WndProc(M);
      // Every text change resets FOldValue, which is why InputString restores it after its own
      // SetText.
      FOldValue = Text();
      if (HandleAllocated()) {
        int Start = 0, Stop = 0;
        GetSel(Start, Stop);
        // A caret that lands on a literal is moved to the next editable position.
        if (FMask.IsLiteral(Start)) SetCursor(FMask.NextEditable(Start));
      }
      return;
    }
  }
  TzvInplaceTextEdit::WndProc(M);
}

void TzvInplaceMaskEdit::CMEnter(TMessage& M) {
  if (!IsMasked() || IsDesigning()) {
    TzvInplaceTextEdit::CMEnter(M);
    return;
  }
  // FOldValue is taken at entry unless a rejected value sent focus back, in which case it keeps
  // the value from before that failed edit.
  if (!FMaskState.Contains(msReEnter)) FOldValue = Text();
  TzvInplaceTextEdit::CMEnter(M);
  FMaskState.Exclude(msReEnter);
  CheckCursor();
}

void TzvInplaceMaskEdit::CMExit(TMessage& M) {
  if (IsMasked() && !IsDesigning()) {
    // A throw here keeps the base exit handling from running.
    ValidateEdit();
    CheckCursor();
  }
  TzvInplaceTextEdit::CMExit(M);
}

void TzvInplaceMaskEdit::CMWantSpecialKey(TMessage& M) {
  // Esc belongs to a modified masked text, not to the form's Cancel button.
  if (M.WParam == VK_ESCAPE && IsMasked() && GetModified()) {
    // A nonzero Result claims the key for this window.
    M.Result = 1;
    return;
  }
  TzvInplaceTextEdit::CMWantSpecialKey(M);
}
