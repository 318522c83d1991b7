#pragma once
// The editor kinds: the drop-down editor (a mask editor with a combo button that opens a popup window or
// a list below the cell), the button editor and the check editor.

#include <functional>
#include <string>

#include "editors/zvCntner.h"
#include "editors/zvEditor.h"
#include "editors/zvExEdtrTextKinds.h"  // the hyperlink, currency and memo editors
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ShortCuts.h"

enum TzvPopupBorder { pbDefault, pbSingle, pbFrame3D };

// Where a popup of that size opens under an editor (screen rectangle) inside the work area: below the
// editor at its left edge, kept inside horizontally, above the editor when there is no room below.
TPoint PopupPosition(const TRect& EditorRect, TSize PopupSize, const TRect& WorkArea);
// The keys that open and close a drop-down: Alt+Down, Alt+Up and F4 without Alt.
bool IsDropDownKey(WORD Key, TShiftState Shift);

class TzvInplaceDropDownEdit : public TzvInplaceMaskEdit {
  ZV_CLASS(TzvInplaceDropDownEdit, TzvInplaceMaskEdit)
  explicit TzvInplaceDropDownEdit(TComponent* AOwner);

  bool Dropped() const noexcept { return FDropped; }
  // The open (or last opened) popup window.
  TWinControl* Popup() const noexcept { return FPopup; }
  bool Tracking() const noexcept { return FTracking; }
  bool Pressed() const noexcept { return FPressed; }
  int ButtonWidth() const noexcept { return FButtonWidth; }
  // The editor handles F4, Alt+Up/Down, Enter and Esc for its popup; cleared by kinds whose popups take
  // the focus.
  bool HandleDropDownKeys() const noexcept { return FHandleDropDownKeys; }
  void SetHandleDropDownKeys(bool Value) noexcept { FHandleDropDownKeys = Value; }
  // Typing goes into the editor's text while a list is open, and the list follows it.
  bool TypeIntoEdit() const noexcept { return FTypeIntoEdit; }
  void SetTypeIntoEdit(bool Value) noexcept { FTypeIntoEdit = Value; }

  // The OnMouseUp of popup lists: a left release inside the list accepts, elsewhere cancels.
  void ListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  // Moves the popup under the editor (or above it) and shows it without taking the activation.
  void PlacePopup(TWinControl* Popup);

  // The drop-down editor's slots, in order.
  virtual void HandleDropDownKey(WORD& Key, TShiftState Shift);
  virtual bool IsHostPointOnButton(int X, int Y);
  virtual void CloseUp(bool Accept) { (void)Accept; }
  virtual void DropDown() {}
  virtual void DoEditButtonClick() {}
  virtual void SyncDropDownList(const std::string& Text) { (void)Text; }
  virtual TzvPopupBorder GetPopupBorder() { return pbDefault; }
  virtual bool IsImmediatePopup() { return false; }

  void UpdateLayout() override;
  void GetButtonRect(TRect& Rect) override;
  bool IsPointOnButton(TPoint P) override;
  bool IsPopupFlat() override;
  bool HasFocus() override;
  void ContainerClick() override;
  void ContainerMouseDown(int X, int Y) override;
  void EditingStarted() override;
  void ShowEditWindow() override;
  void HideEditWindow() override;

 protected:
  // Kinds record their popup and its open state here in DropDown and CloseUp.
  void SetDropped(bool Value) noexcept { FDropped = Value; }
  void SetPopup(TWinControl* Value) noexcept { FPopup = Value; }
  bool PopupVisible();

  void WndProc(TMessage& Message) override;
  void PaintWindow(HDC DC) override;
  void WMEraseBkgnd(TMessage& Message) override;
  void WMSetCursor(TMessage& Message) override;
  void WMCancelMode(TMessage& Message) override;

 private:
  void ButtonDown(TPoint P);
  void TrackMouse(TPoint P);
  void StopTracking();
  void SetPressed(bool Value);
  void InvalidateButton();
  bool IsPopupWindow(HWND Wnd);
  // Key and character messages while the popup is open; true when the editor must not see the message.
  bool ForwardToPopup(TMessage& Message);

  bool FTracking = false;
  bool FPressed = false;
  TWinControl* FPopup = nullptr;
  int FButtonWidth = 0;
  bool FDropped = false;
  bool FHandleDropDownKeys = true;
  bool FTypeIntoEdit = false;
};

// ---- the button editor ----

enum TzvEditButtonStyle { ebsSimple, ebsEllipsis, ebsDown, ebsGlyph };

class TzvInplaceButtonEdit : public TzvInplaceMaskEdit {
  ZV_CLASS(TzvInplaceButtonEdit, TzvInplaceMaskEdit)
  using TzvInplaceMaskEdit::TzvInplaceMaskEdit;

  bool ButtonOnly() const noexcept { return FButtonOnly; }
  void SetButtonOnly(bool Value);
  int ButtonWidth() const noexcept { return FButtonWidth; }
  TzvEditButtonStyle ButtonStyle() const noexcept { return FButtonStyle; }
  bool Tracking() const noexcept { return FTracking; }
  bool Pressed() const noexcept { return FPressed; }

  // The button editor's slots, in order.
  virtual bool IsHostPointOnButton(int X, int Y);
  virtual TShortCut GetClickKey();
  virtual TzvEditButtonStyle GetEditButtonStyle() { return ebsEllipsis; }
  virtual TBitmap* GetGlyph() { return nullptr; }
  virtual void DoEditButtonClick() {}
  virtual bool GetHideEditCursor() { return false; }
  virtual bool GetButtonOnly() { return false; }
  virtual void FocusNextColumn(bool Backward) { (void)Backward; }

  void InitFromContainer() override;
  bool IsEditClass() override { return !FButtonOnly; }
  void UpdateLayout() override;
  void GetButtonRect(TRect& Rect) override;
  bool IsPointOnButton(TPoint P) override;
  void GetSel(int& SelStart, int& SelStop) override;
  void ContainerMouseDown(int X, int Y) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;

 protected:
  void WndProc(TMessage& Message) override;
  void PaintWindow(HDC DC) override;
  void WMEraseBkgnd(TMessage& Message) override;
  void WMSetCursor(TMessage& Message) override;
  void WMGetDlgCode(TMessage& Message) override;
  void WMCancelMode(TMessage& Message) override;

 private:
  void StopTracking();
  void SetPressed(bool Value);
  void InvalidateButton();

  bool FButtonOnly = false;
  int FButtonWidth = 0;
  TzvEditButtonStyle FButtonStyle = ebsSimple;
  bool FTracking = false;
  bool FPressed = false;
};

// Draws the button editor's button of that style into Rect (pressed or not); the glyph is used by
// ebsGlyph only.
void DrawEditButton(HDC DC, TRect Rect, TzvEditButtonStyle Style, bool Pressed, TBitmap* Glyph);

// ---- the check editor ----

enum TzvCheckBoxState { cbsUnchecked, cbsChecked, cbsGrayed };
enum TzvShowNullFieldStyle { nsUnchecked, nsInactive, nsGrayedChecked };
using TzvToggleEvent = std::function<void(TObject* Sender, const std::string& Text, TzvCheckBoxState State)>;

// The size of one check box of the system bitmap, read at the unit's start-up.
TSize CheckBoxSize() noexcept;
// The DrawFrameControl state flags the check editor draws a box with.
UINT CheckBoxFrameFlags(TzvCheckBoxState State, TzvShowNullFieldStyle NullStyle, bool Pressed, bool Border3D);

class TzvInplaceCheckEdit : public TzvInplaceEdit {
  ZV_CLASS(TzvInplaceCheckEdit, TzvInplaceEdit)
  explicit TzvInplaceCheckEdit(TComponent* AOwner);

  bool Tracking() const noexcept { return FTracking; }
  bool Pressed() const noexcept { return FPressed; }

  // The check editor's slots, in order.
  virtual TColor GetBackgroundColor() { return Color(); }
  virtual TzvCheckBoxState GetCheckState(const std::string& Text) { (void)Text; return cbsGrayed; }
  virtual bool GetBorder3D() { return false; }
  virtual TzvShowNullFieldStyle GetShowNullFieldStyle() { return nsGrayedChecked; }
  virtual void FocusNextColumn(bool Backward) { (void)Backward; }
  virtual void Toggle() {}

  TBorderStyle GetBorderStyle() override { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value) override;
  bool GetReadOnly() override { return FReadOnly; }
  void SetReadOnly(bool Value) override { FReadOnly = Value; }
  void InitFromContainer() override;
  void ContainerClick() override { Toggle(); }
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void PaintWindow(HDC DC) override;
  void WMEraseBkgnd(TMessage& Message) override { Message.Result = 1; }
  void WMGetDlgCode(TMessage& Message) override;
  void WMCancelMode(TMessage& Message) override;

 private:
  void SetPressed(bool Value);
  void StopTracking();
  void PaintBox(HDC DC, TRect R, UINT Flags);

  TBorderStyle FBorderStyle = bsNone;
  bool FReadOnly = false;
  bool FTracking = false;
  bool FPressed = false;
};

// Start-up and shut-down of the unit: the check box size.
void InitializeExEdtr();
void FinalizeExEdtr();

// ==== the spin, time and date editors ====

class TzvGridDatePopup;

// ---- the spin and time editors ----

enum TzvSpinValueType { spvInteger, spvFloat };

class TzvInplaceSpinEdit : public TzvInplaceMaskEdit {
  ZV_CLASS(TzvInplaceSpinEdit, TzvInplaceMaskEdit)
  using TzvInplaceMaskEdit::TzvInplaceMaskEdit;

  TzvSpinValueType ValueType() const noexcept { return FValueType; }
  // On a change a non-empty text is written again in the new type.
  void SetValueType(TzvSpinValueType Value);
  int ButtonWidth() const noexcept { return FButtonWidth; }
  bool Tracking() const noexcept { return FTracking; }
  bool UpPressed() const noexcept { return FUpPressed; }
  bool DownPressed() const noexcept { return FDownPressed; }
  // 0 none, 1 the up half, 2 the down half.
  int TrackedHalf() const noexcept { return FTrackedHalf; }

  // The spin editor's slots, in order.
  virtual bool IsValidChar(char32_t Key);
  virtual long double GetValue();
  virtual void SetValue(double Value);
  virtual bool GetEditorEnabled() { return true; }
  virtual TzvSpinValueType GetValueType() { return spvInteger; }
  virtual long double GetIncrement() { return 1.0; }
  virtual long double GetMinValue() { return 0; }
  virtual long double GetMaxValue() { return 0; }
  virtual bool GetUseCtrlIncrement() { return false; }

  void GetEditMask(std::string& Mask) override { Mask.clear(); }
  bool NeedsValidation() override { return false; }
  void GetButtonRect(TRect& Rect) override;
  bool IsPointOnButton(TPoint P) override;
  void UpdateLayout() override;
  void InitFromContainer() override;
  void ValidateEdit() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;

 protected:
  // Min and max equal: no range.
  long double ClampValue(long double Value);
  // One step by the pressed half; read-only editors beep.
  void Step();
  void WndProc(TMessage& Message) override;
  void PaintWindow(HDC DC) override;
  void WMEraseBkgnd(TMessage& Message) override;
  void WMSetCursor(TMessage& Message) override;
  void WMCancelMode(TMessage& Message) override;

 private:
  void StartTracking(TPoint P);
  void StopTracking();
  void SpinRepeatTimer();
  void InvalidateButton();
  bool OnHalf(TPoint P, int Half);

  TzvSpinValueType FValueType = spvInteger;
  int FButtonWidth = 0;
  bool FTracking = false;
  bool FUpPressed = false;
  bool FDownPressed = false;
  int FTrackedHalf = 0;
  UINT_PTR FTimerId = 0;
};

class TzvInplaceTimeEdit : public TzvInplaceSpinEdit {
  ZV_CLASS(TzvInplaceTimeEdit, TzvInplaceSpinEdit)
  explicit TzvInplaceTimeEdit(TComponent* AOwner);

  // 'H', 'N' or 'S': the part of the time under the caret.
  char GetTimeSection();

  bool IsValidChar(char32_t Key) override;
  long double GetIncrement() override;
  long double GetValue() override;
  void SetValue(double Value) override;
  void GetEditMask(std::string& Mask) override { Mask = "00:00:00;1;0"; }
  void SelectAll() override {}
  void KeyDown(WORD& Key, TShiftState Shift) override;
};

// The time editor's constants, made at the unit's start-up: steps of a second, a minute and an hour,
// and the day's first and last second.
struct TzvTimeConstants {
  TDateTime OneSecond = 0, OneMinute = 0, OneHour = 0, MinTime = 0, MaxTime = 0;
};
const TzvTimeConstants& TimeConstants() noexcept;
// Start-up of the spin, time and date editors: the time constants and the date editor's text.
void InitializeDateTimeEditors();

// ---- the date editor ----

enum TDateOnError { deToday, deNull };
enum TDateButton { btnToday, btnClear };
using TDateButtons = zv::TEnumSet<TDateButton>;
using TzvDateValidateInput = std::function<void(TObject* Sender, const std::string& AText, TDateTime& ADate,
                                                std::string& AMessage, bool& AError)>;

// The mask of a short date format: '!' then every run of 'd', 'M' or 'y' of one or two letters as "99",
// a longer run of 'y' as "9999", of 'd' or 'M' as "lll", other characters as they are; ";1; " after.
std::string BuildDateEditMask(const std::string& ShortDateFormat);
// The short date format with each lone 'd' and 'M' doubled.
std::string BuildDateDisplayFormat(const std::string& ShortDateFormat);

class TzvInplaceDateEdit : public TzvInplaceDropDownEdit {
  ZV_CLASS(TzvInplaceDateEdit, TzvInplaceDropDownEdit)
  explicit TzvInplaceDateEdit(TComponent* AOwner);
  ~TzvInplaceDateEdit() override;

  // The calendar, made at the first drop-down and kept.
  TzvGridDatePopup* DatePopup() const noexcept { return FDatePopup; }

  // The date editor's slots, in order.
  virtual void ApplyPickedDate(TObject* Sender) { (void)Sender; }
  virtual void DoDateValidateInput(const std::string& Text, TDateTime& Date, std::string& Message, bool& Error) {
    (void)Text, (void)Date, (void)Message, (void)Error;
  }
  virtual TDateOnError GetDateOnError() { return deToday; }
  virtual bool GetDateValidation() { return false; }
  virtual bool HasTodayButton() { return true; }
  virtual bool HasClearButton() { return true; }
  virtual bool GetUseEditMask() { return false; }

  void GetEditMask(std::string& Mask) override;
  void GetEditValue(std::string& Text) override;
  void ValidateEdit() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void CloseUp(bool Accept) override { (void)Accept; }
  void DropDown() override;

 private:
  bool IsEmptyMaskText();
  void FormatDateText(TDateTime Date);

  TzvGridDatePopup* FDatePopup = nullptr;
};

// ==== the calc editor ====

#include "editors/zvExEdtr/CalcEdit.h"

// Pictures in blob fields, and the graphic editor with its toolbox.
#include "editors/zvExEdtr/Pictures.h"
#include "editors/zvExEdtr/GraphicEdit.h"

// The image and pick editors with their popup lists.
#include "editors/zvExEdtrLists.h"
