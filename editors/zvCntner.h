#pragma once
// The in-place editing contract: the host base TCustomzvContainer answers an editor's questions about
// its cell; the editor base TzvInplaceEdit is a child window the host lays over a cell and hands
// navigation keys, clicks and focus changes back to it.
//
// The host's steps: create the editor and SetContainer; InitFromContainer; ShowInRect (bracketed by
// Lock/Unlock when it only re-positions); to end, ValidateEdit (an exception keeps the editor), then
// SetClosing(true) and GetEditValue, then HideEditWindow.

#include <string>

#include "platform/base/DateTime.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"

class TzvInplaceEdit;

class TCustomzvContainer : public TCustomControl {
  ZV_CLASS(TCustomzvContainer, TCustomControl)
  using TCustomControl::TCustomControl;

  // The questions an editor asks about its cell, with the base answers.
  virtual TEditCharCase GetEditCharCase() { return ecNormal; }
  virtual TColor GetEditColor() { return Color(); }
  virtual TFont* GetEditFont() { return Font(); }
  virtual void GetEditMask(std::string& Mask) { Mask.clear(); }
  virtual void GetEditText(std::string& Text) { Text.clear(); }
  virtual int GetEditLimit() { return 0; }  // 0: no limit
  virtual void DoEditKeyDown(WORD& Key, TShiftState Shift);
  virtual bool CanEditModify() { return false; }
  // May this printable character (a code point) be typed.
  virtual bool CanEditAcceptKey(char32_t Key) { (void)Key; return false; }
  // The editor gained the focus, or lost it to a window other than the host.
  virtual void EditorFocusChanged() {}
  // True while the host's focused column is not the one the editor was opened for: keys are dropped.
  virtual bool IsEditColumnChanged() { return false; }
  virtual bool IsFlatLook() { return true; }
  // The editor opens on the first click, so a click in it soon after the host's counts as a double.
  virtual bool IsImmediateEditor() { return false; }
  virtual bool IsShowButtonAlways() { return false; }
  virtual bool IsTabKeyWanted() { return false; }
  virtual bool IsEditReadOnly() { return false; }
  virtual TBorderStyle GetEditBorderStyle() { return bsNone; }
  virtual bool CanWidenEditor() { return true; }
  virtual bool IsHideFocusRect() { return false; }
};

class TzvInplaceEdit : public TWinControl {
  ZV_CLASS(TzvInplaceEdit, TWinControl)
  explicit TzvInplaceEdit(TComponent* AOwner);

  TCustomzvContainer* Container() const noexcept { return FContainer; }
  void SetContainer(TCustomzvContainer* Container) noexcept { FContainer = Container; }
  bool Shown() const noexcept { return FShown; }
  // The host is taking the value and hiding the editor; cleared by InitFromContainer.
  bool Closing() const noexcept { return FClosing; }
  void SetClosing(bool Value) noexcept { FClosing = Value; }
  bool StoringValue() const noexcept { return FStoringValue; }
  void SetStoringValue(bool Value) noexcept { FStoringValue = Value; }
  bool WholeButton() const noexcept { return FWholeButton; }
  void SetWholeButton(bool Value) noexcept { FWholeButton = Value; }
  // Message time of the host's last left-button press; 0 for none.
  int ContainerClickTime() const noexcept { return FContainerClickTime; }
  void SetContainerClickTime(int Value) noexcept { FContainerClickTime = Value; }

  // Shows the editor over a cell; an empty rectangle hides it.
  void ShowInRect(const TRect& Rect);
  // A show between Lock and Unlock only re-positions: EditingStarted is not called.
  void Lock() noexcept { ++FShowLockCount; }
  void Unlock() noexcept { --FShowLockCount; }
  int GetWidthWithButton(int ButtonWidth);

  // The editor's slots, in order.
  virtual void FocusGained() {}
  virtual void GetButtonRect(TRect& Rect) { Rect = {-1, -1, -1, -1}; }
  virtual bool ReturnsZero() { return false; }
  virtual bool IsPointOnButton(TPoint P) { (void)P; return false; }
  virtual bool CanModify();
  virtual void UpdateLayout() {}
  virtual TBorderStyle GetBorderStyle() = 0;
  virtual void SetBorderStyle(TBorderStyle Value) = 0;
  virtual bool GetReadOnly();
  virtual void SetReadOnly(bool Value) { (void)Value; }
  virtual bool NeedsValidation() { return FValidateOnExit; }
  virtual void MoveCaretToEnd() {}
  virtual void FocusLost(TMessage& Message);
  virtual void SelectAll() {}
  // Kinds raise an exception with the message when the value is invalid.
  virtual void ValidateEdit() {}
  virtual void GetEditValue(std::string& Text) { Text = this->Text(); }
  virtual void SetEditValue(const std::string& Text);
  virtual void InitFromContainer();
  virtual void ContainerClick() {}
  virtual void ContainerMouseDown(int X, int Y) { (void)X; (void)Y; }
  virtual bool IsPopupFlat();
  virtual bool HasFocus();
  virtual bool IsShowButtonAlways();
  virtual bool IsPointInButtonArea(TPoint P);
  virtual void EditingStarted() {}
  virtual void ShowEditWindow();
  virtual void HideEditWindow();

  void DblClick() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;

 protected:
  void WndProc(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;
  void WMGetDlgCode(TMessage& Message) override;
  void WMKeyDown(TMessage& Message) override;
  void CMShowingChanged(TMessage& Message) override { (void)Message; }

  TEditCharCase GetContainerCharCase();
  void GetContainerEditMask(std::string& Mask);
  void GetContainerEditText(std::string& Text);
  int GetContainerEditLimit();
  TColor GetContainerEditColor();
  void DoContainerKeyDown(WORD& Key, TShiftState Shift);
  void InvalidateBeforeHide();
  void SetValidateOnExit(bool Value) noexcept { FValidateOnExit = Value; }
  // For kinds with a button at the right: WM_ERASEBKGND filling what lies left of the button in the
  // editor's colour, and WM_SETCURSOR showing the arrow over the button (everywhere with Everywhere),
  // answering whether it did.
  void EraseBesideButton(TMessage& Message, int ButtonWidth);
  bool ArrowCursorOverButton(TMessage& Message, bool Everywhere = false);

 private:
  void InternalShowInRect(const TRect& Rect);

  TCustomzvContainer* FContainer = nullptr;
  bool FShown = false;
  int FShowLockCount = 0;
  bool FValidateOnExit = false;
  bool FClosing = false;
  bool FStoringValue = false;
  bool FWholeButton = false;
  int FContainerClickTime = 0;
};

// Private messages: a popup tells its owner editor it closed; a drop-down editor opens its popup
// after the show that asked for it has finished.
inline constexpr UINT ZVM_POPUPCLOSED = WM_APP + 0x65;
inline constexpr UINT ZVM_DROPDOWN = WM_APP + 0x66;

// The base of the drop-down windows that take the keyboard themselves (calendar, calculator, blob
// popup): a top-level window owned by its editor's form that never takes the activation from it.
class TzvInplacePopupControl : public TCustomControl {
  ZV_CLASS(TzvInplacePopupControl, TCustomControl)
  using TCustomControl::TCustomControl;

  bool PopupFlag() const noexcept { return FPopupFlag; }
  void SetPopupFlag(bool Value) noexcept { FPopupFlag = Value; }
  TzvInplaceEdit* OwnerEdit() const noexcept { return FOwnerEdit; }
  void SetOwnerEdit(TzvInplaceEdit* Value);

  // Hides the popup (the focus back to the editor when the close is not a focus loss) and tells the
  // editor with ZVM_POPUPCLOSED.
  virtual void ClosePopup();
  // Shows the popup without activating it; the editor's form keeps its active caption.
  virtual void ShowPopup();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;

 private:
  void CloseFromFocusLoss();
  TCustomForm* OwnerForm();

  bool FPopupFlag = false;
  TzvInplaceEdit* FOwnerEdit = nullptr;
  bool FClosingOnFocusLoss = false;
};

// The WM_CLOSE an editor posts to its hidden popup destroys the window only while this mark stands:
// a drop-down in between clears it.
void SetPopupCloseMark(HWND Popup, bool Marked);
bool PopupCloseMarked(HWND Popup);

// Removes one queued message of that kind for that window; a WM_QUIT removed is posted again.
void DiscardMessage(HWND Wnd, UINT Msg);
// The date in a text: every '.' a blank, then read as the locale writes dates; today when it is none.
TDateTime TextToDateOrToday(const std::string& Text);

// Registers the editors' units (zvHalftone, zvCntner, zvEditor, zvExEdtr) for InitializeUnits.
void RegisterEditorUnits();
