#pragma once
// The drop-down calculator: 27 buttons and no display of its own. The number it works on is a text
// reached through GetDisplayText/SetDisplayText, so the calc editor's popup shows and edits the editor's
// own text. Four operations with one pending operator, percent, square root, reciprocal, sign, a memory,
// an error state, clipboard copy and paste, three button looks, and rescaling to the control's size.

#include <cstdint>
#include <functional>
#include <string>

#include "editors/zvCntner.h"

enum TzvCalcButtonKind : std::uint8_t {
  cbBack, cbCancel, cbClear, cbMC, cbMR, cbMS, cbMP,
  cbNum0, cbNum1, cbNum2, cbNum3, cbNum4, cbNum5, cbNum6, cbNum7, cbNum8, cbNum9,
  cbSign, cbDecimal, cbDiv, cbMul, cbSub, cbAdd, cbSqrt, cbPercent, cbRev, cbEqual,
  cbNone
};

// bsStandard: system push buttons; bsFlat: raised edges; bsExtraFlat: edges only on the button under the
// pointer or pressed.
enum TzvButtonStyle { bsStandard, bsFlat, bsExtraFlat };

inline constexpr int CalcButtonCount = 27;

using TzvCalcButtonEvent = std::function<void(TObject* Sender, TzvCalcButtonKind& Button)>;

struct TzvCalcButton {
  TzvCalcButtonKind Kind = cbNone;
  std::string Text;  // up to 4 characters
  TColor Color = 0;
  TRect Bounds{};
  bool Down = false;
  bool Grayed = false;
};

class TCustomzvCalculator : public TzvInplacePopupControl {
  ZV_CLASS(TCustomzvCalculator, TzvInplacePopupControl)
  explicit TCustomzvCalculator(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  bool AutoFontSize() const noexcept { return FAutoFontSize; }
  void SetAutoFontSize(bool Value) noexcept { FAutoFontSize = Value; }
  bool BeepOnError() const noexcept { return FBeepOnError; }
  void SetBeepOnError(bool Value) noexcept { FBeepOnError = Value; }
  TzvButtonStyle ButtonStyle() const noexcept { return FButtonStyle; }
  void SetButtonStyle(TzvButtonStyle Value);
  TBorderStyle BorderStyle() const noexcept { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool ShowButtonFrame() const noexcept { return FShowButtonFrame; }
  void SetShowButtonFrame(bool Value);
  bool ShowFocusRect() const noexcept { return FShowFocusRect; }
  void SetShowFocusRect(bool Value);
  // Significant digits of a shown result, and the entry's length limit (at least 2).
  std::uint8_t Precision() const noexcept { return FPrecision; }
  void SetPrecision(std::uint8_t Value) noexcept { FPrecision = Value; }
  // A press does not take the focus (the popup sets it).
  bool PopupMode() const noexcept { return FPopupMode; }
  void SetPopupMode(bool Value) noexcept { FPopupMode = Value; }

  // 0 result shown, 1 entry in progress, 2 error shown.
  int State() const noexcept { return FState; }
  double Memory() const noexcept { return FMemory; }
  TzvCalcButtonKind LastOperator() const noexcept { return FLastOperator; }
  int FontSize() const noexcept { return FFontSize; }
  int ButtonWidth() const noexcept { return FButtonWidth; }
  int ButtonHeight() const noexcept { return FButtonHeight; }
  int WideButtonWidth() const noexcept { return FWideButtonWidth; }
  int GapX() const noexcept { return FGapX; }
  int GapY() const noexcept { return FGapY; }
  TSize CalcClientSize() const noexcept { return {FCalcWidth, FCalcHeight}; }
  const TzvCalcButton& Button(TzvCalcButtonKind Kind) const { return FButtons[Kind]; }
  TzvCalcButtonKind HotButton() const noexcept { return FHotButton; }
  TzvCalcButtonKind KeyButton() const noexcept { return FKeyButton; }
  bool Tracking() const noexcept { return FTracking; }
  // The button at a client point; cbNone off the buttons.
  TzvCalcButtonKind ButtonAt(TPoint P) const;

  // Places every button and starts the calculation afresh (no pending operator, empty memory).
  void Layout();
  void DoButton(TzvCalcButtonKind Kind);
  // 0 in the error state; raises EConvertError for a display that is not a number.
  double GetValue();
  void SetValue(double Value);
  void CopyToClipboard();
  void PasteFromClipboard();

  // The calculator's slots: the shown number as text.
  virtual void GetDisplayText(std::string& Text) { Text.clear(); }
  virtual void SetDisplayText(const std::string& Text) { (void)Text; }

  TNotifyEvent OnDisplayChange;
  TzvCalcButtonEvent OnButtonClick;
  TNotifyEvent OnError;
  TNotifyEvent OnResult;

  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(char32_t& Key) override;
  void KeyUp(WORD& Key, TShiftState Shift) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void Paint() override;
  void FontChanged(TObject* Sender) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void CMMouseLeave(TMessage& Message) override;
  void CMEnabledChanged(TMessage& Message) override;
  void CMCtl3DChanged(TMessage& Message) override;

 private:
  std::string DisplayText();
  // Shows a text other than the one shown, and tells OnDisplayChange.
  void ShowText(const std::string& Text);
  void StartEntry();
  void Error();
  void UpdateMemoryButtons();
  void Rescale(int ClientWidth, int ClientHeight);
  void InvalidateButton(TzvCalcButtonKind Kind);
  void SetButtonDown(TzvCalcButtonKind Kind, bool Down);
  void SetHotButton(TzvCalcButtonKind Kind);
  void StopTracking();
  // A key's button: the old key-pressed one released, this one pressed, and acting when Act.
  void PressKeyButton(TzvCalcButtonKind Kind, bool Act);
  void DrawButton(HDC DC, const TzvCalcButton& Button);

  bool FAutoFontSize = true;
  bool FBeepOnError = true;
  TzvButtonStyle FButtonStyle = bsStandard;
  TBorderStyle FBorderStyle = bsNone;
  bool FShowButtonFrame = false;
  bool FShowFocusRect = true;
  int FFontSize = 8;
  int FButtonWidth = 28;
  int FButtonHeight = 22;
  int FWideButtonWidth = 47;
  int FGapX = 4;
  int FGapY = 4;
  int FCalcWidth = 207;
  int FCalcHeight = 137;
  double FMemory = 0;
  TzvCalcButtonKind FLastOperator = cbEqual;
  double FOperand = 0;
  std::uint8_t FPrecision = 13;
  std::uint8_t FState = 0;
  TzvCalcButton FButtons[CalcButtonCount];
  TzvCalcButtonKind FHotButton = cbNone;
  TzvCalcButtonKind FMouseButton = cbNone;
  TzvCalcButtonKind FKeyButton = cbNone;
  bool FTracking = false;
  bool FPopupMode = false;
};

// The unit's start-up: the shared button bitmap and the error text; shut-down frees the bitmap.
void InitializeCalc();
void FinalizeCalc();
// The text an error shows (string 38951).
const std::string& CalcErrorText();
