#pragma once
// The text editor (a subclassed EDIT window laid over a cell, keeping the text it started with so that
// Esc restores it) and the mask editor on it, with the unit's own edit-mask engine
// (editors/zvEditorMask.h).

#include <string>

#include "editors/zvCntner.h"
#include "editors/zvEditorMask.h"

class TzvInplaceTextEdit : public TzvInplaceEdit {
  ZV_CLASS(TzvInplaceTextEdit, TzvInplaceEdit)
  explicit TzvInplaceTextEdit(TComponent* AOwner);

  // Characters the user may bring the text to; 0 for no limit.
  int MaxLength() const noexcept { return FMaxLength; }
  void SetMaxLength(int Value);
  bool AutoSelect() const noexcept { return FAutoSelect; }
  void SetAutoSelect(bool Value) noexcept { FAutoSelect = Value; }
  bool HideSelection() const noexcept { return FHideSelection; }
  TEditCharCase CharCase() const noexcept { return FCharCase; }
  void SetCharCase(TEditCharCase Value);
  bool GetModified();
  void SetModified(bool Value);
  // The text at the last InitFromContainer.
  const std::string& SavedText() const noexcept { return FSavedText; }
  bool HasPopupMenu();
  void CopyToClipboard();

  // The text editor's slots, in order; positions count characters.
  virtual void SetTextLimit(int Value);
  virtual int GetSelStart();
  virtual void SetSelStart(int Value);
  virtual int GetSelLength();
  virtual void SetSelLength(int Value);
  virtual void GetSelText(std::string& Text);
  virtual void Reset();
  // Copies the selection into Buffer as UTF-8 with a terminating zero, BufSize bytes at most, never
  // splitting a character; answers the bytes copied.
  virtual int GetSelTextBuf(char* Buffer, int BufSize);
  virtual bool IsEditClass() { return true; }

  TBorderStyle GetBorderStyle() override { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value) override;
  bool GetReadOnly() override { return FReadOnly; }
  void SetReadOnly(bool Value) override;
  void UpdateLayout() override;
  void MoveCaretToEnd() override;
  void SelectAll() override;
  void InitFromContainer() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Dispatch(TMessage& Message) override;
  void WMRButtonUp(TMessage& Message) override;
  void CMEnter(TMessage& Message) override;
  void CMCtl3DChanged(TMessage& Message) override;
  void ClearFixedHeight();

 private:
  std::string FSavedText;
  int FMaxLength = 0;
  TBorderStyle FBorderStyle = bsNone;
  bool FReadOnly = false;
  bool FAutoSelect = true;
  bool FHideSelection = true;
  TEditCharCase FCharCase = ecNormal;
  bool FModified = false;
};

enum TzvMaskStateItem { msMasked, msReEnter };
using TzvMaskState = zv::TEnumSet<TzvMaskStateItem>;

class TzvInplaceMaskEdit : public TzvInplaceTextEdit {
  ZV_CLASS(TzvInplaceMaskEdit, TzvInplaceTextEdit)
  explicit TzvInplaceMaskEdit(TComponent* AOwner);

  const std::string& EditMask() const noexcept { return FEditMask; }
  void SetEditMask(const std::string& Mask);
  bool IsMasked() const noexcept { return !FEditMask.empty(); }
  int MaxChars() const noexcept { return FMaxChars; }
  char32_t MaskBlank() const noexcept { return FMaskBlank; }
  bool MaskSave() const noexcept { return FMaskSave; }
  // Only the time editor keeps blanks: its value is the window text as it stands.
  bool KeepBlanks() const noexcept { return FKeepBlanks; }
  void SetKeepBlanks(bool Value) noexcept { FKeepBlanks = Value; }
  // The window text with literals and blanks.
  std::string GetEditText();
  void SetEditText(const std::string& Value);
  std::string GetUnmaskedText();
  void SetUnmaskedText(const std::string& Value);
  int GetMaxLength();
  // False with the first failing position in Pos.
  bool ValidateText(const std::string& Text, int& Pos);
  // Places the caret; under a mask the character at Pos is selected.
  void SetCursor(int Pos);
  void CheckCursor();
  int CaretPos() const noexcept { return FCaretPos; }

  virtual void GetSel(int& SelStart, int& SelStop);
  virtual void GetEditMask(std::string& Mask) { GetContainerEditMask(Mask); }

  bool NeedsValidation() override;
  void ValidateEdit() override;
  void GetEditValue(std::string& Text) override;
  void InitFromContainer() override;
  void Reset() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;

 protected:
  void WndProc(TMessage& Message) override;
  void CMEnter(TMessage& Message) override;
  void CMExit(TMessage& Message) override;
  void CMWantSpecialKey(TMessage& Message) override;
  // After a rejected value: the next entry keeps the value the editing started from.
  void EnterReEnterState() { FMaskState.Include(msReEnter); }
  // The text Esc brings back under a mask (the calc editor points it at the start of editing).
  void SetOldValue(const std::string& Value) { FOldValue = Value; }
  bool IsDesigning() const;

 private:
  void SetSel(int SelStart, int SelStop);
  void DeleteKeys(WORD Key);
  void InputChar(char32_t Ch);
  void InputString(const std::string& Text);
  void ArrowKeys(WORD Key, TShiftState Shift);
  void HomeEndKeys(WORD Key, TShiftState Shift);
  void PasteFromClipboard();
  void CutToClipboard();
  void ClearText();
  void ReplaceSelection(std::u32string_view Chars);

  std::string FEditMask;
  char32_t FMaskBlank = U'_';
  int FMaxChars = 0;
  bool FMaskSave = false;
  TzvMaskState FMaskState;
  int FCaretPos = 0;
  int FBtnDownX = 0;
  bool FKeepBlanks = false;
  std::string FOldValue;
  TzvEditMask FMask;  // the parsed FEditMask
};
