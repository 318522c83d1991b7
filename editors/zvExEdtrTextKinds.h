#pragma once
// The editor kinds on the plain text editor (part of zvExEdtr, gathered by editors/zvExEdtr.h): the
// hyperlink editor, the currency editor and the memo editor.

#include <string>

#include "editors/zvEditor.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ShortCuts.h"
#include "platform/vcl/StdCtrls.h"

// ---- the hyperlink editor ----

// The hand shown over a link editor, from the picture ZV_HANDPOINT loaded at the unit's start-up.
inline constexpr TCursor crzvHandPoint = -1125;

// Whether a link text may go to the desktop's opener: not blank, no control character, and not
// starting (after blanks) with '-', which an opener would read as an option.
bool IsOpenableLink(const std::string& Text);

// Shows its text as a link (own colours, underlined, the hand cursor) and opens it on the start key,
// a click in the editor or, with GetSingleClick, the click on the cell.
class TzvInplaceHyperLinkEdit : public TzvInplaceTextEdit {
  ZV_CLASS(TzvInplaceHyperLinkEdit, TzvInplaceTextEdit)
  using TzvInplaceTextEdit::TzvInplaceTextEdit;

  // The hyperlink editor's slots, in order.
  virtual void StartLink();
  virtual TColor GetEditFontColor() { return clBlue; }
  virtual TColor GetEditBackgroundColor() { return clWhite; }
  virtual bool GetSingleClick() { return false; }
  virtual TShortCut GetStartKey();

  void SelectAll() override {}
  void InitFromContainer() override;
  void ContainerClick() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 protected:
  void WMSetCursor(TMessage& Message) override;
};

// ---- the currency editor ----

// A floating-point number: a character filter, a limit on decimal places and a range applied when the
// editing ends.
class TzvInplaceCurrencyEdit : public TzvInplaceTextEdit {
  ZV_CLASS(TzvInplaceCurrencyEdit, TzvInplaceTextEdit)
  using TzvInplaceTextEdit::TzvInplaceTextEdit;

  // The currency editor's slots, in order.
  virtual bool IsValidChar(char32_t Key);
  virtual int GetDecimalPlaces() { return 2; }
  virtual long double GetMinValue() { return 0; }
  virtual long double GetMaxValue() { return 0; }

  void ValidateEdit() override;
  void KeyPress(char32_t& Key) override;

 protected:
  void WndProc(TMessage& Message) override;
};

// ---- the memo editor ----

// Multi-line text: Enter types a line break, the vertical keys move in the text, word wrapping and
// scroll bars follow two slots; a text the window cannot hold is shown as a message in parentheses and
// cannot be edited.
class TzvInplaceMemoEdit : public TzvInplaceTextEdit {
  ZV_CLASS(TzvInplaceMemoEdit, TzvInplaceTextEdit)
  explicit TzvInplaceMemoEdit(TComponent* AOwner);

  TScrollStyle ScrollBars() const noexcept { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool WordWrap() const noexcept { return FWordWrap; }
  void SetWordWrap(bool Value);
  // The cell's text did not fit: the window shows the message, read-only, until the next cell.
  bool TextTooLarge() const noexcept { return FTextTooLarge; }

  // The memo editor's slots.
  virtual TScrollStyle GetScrollBars() { return ssNone; }
  virtual bool GetWordWrap() { return true; }

  bool CanModify() override;
  void SetReadOnly(bool Value) override;
  void UpdateLayout() override;
  void GetEditValue(std::string& Text) override;
  void InitFromContainer() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;

 protected:
  void CreateParams(TCreateParams& Params) override;

 private:
  void SetTextTooLarge(bool Value);

  TScrollStyle FScrollBars = ssNone;
  bool FWordWrap = true;
  bool FTextTooLarge = false;
};

// Start-up and shut-down of the link editor's hand cursor.
void InitializeHyperLinkCursor();
void FinalizeHyperLinkCursor();
