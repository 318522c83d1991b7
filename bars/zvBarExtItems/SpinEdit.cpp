// The spin edit: a number with a prefix or suffix and optional limits, stepped by the Up and Down keys and by
// two painted buttons that repeat while held.

#include <algorithm>
#include <climits>
#include <cmath>

#include "bars/zvBarExtItems.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Format.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/SysUtils.h"
#include "platform/gdi/Draw.h"
#include "platform/win/Windows.h"

namespace {

// The first timer waits out a delay based on the double-click time. It is then replaced by the
// repeat timer, which steps every RepeatInterval milliseconds.
constexpr UINT_PTR FirstRepeatTimer = 1;
constexpr UINT_PTR RepeatTimer = 2;
constexpr UINT RepeatInterval = 100;

bool IsStepKey(WORD Key) { return Key == VK_UP || Key == VK_DOWN; }

// The number a text holds; false when it holds none.
bool TryValueOfText(const TzvBarSpinEdit* Edit, const std::string& S, double& Value) {
  try {
    Value = Edit->ValueOfText(S);
    return true;
  } catch (const EConvertError&) {
    return false;
  }
}

}  // namespace

// The text starts as "0", so Value can be read before anything is set.
TzvBarSpinEdit::TzvBarSpinEdit(TComponent* AOwner) : TzvBarEdit(AOwner) { FText.push_back('0'); }

void TzvBarSpinEdit::Publish(TPropertyList& L) {
  using C = TzvBarSpinEdit;
  L.Property("ValueType", &C::ValueType, &C::SetValueType, svtInteger);
  L.Property("Increment", &C::Increment, &C::SetIncrement, 1.0);
  L.Property("MaxValue", &C::MaxValue, &C::SetMaxValue, 0.0);
  L.Property("MinValue", &C::MinValue, &C::SetMinValue, 0.0);
  L.Property("Prefix", &C::Prefix, &C::SetPrefix);
  L.Property("PrefixPlace", &C::PrefixPlace, &C::SetPrefixPlace, ppEnd);
  L.Property("Value", &C::Value, &C::SetValue, 0.0);
  L.Property("OnButtonClick", &C::OnButtonClick);
}

// ---- conversions ----

void TzvBarSpinEdit::RemovePrefix(std::string& S) const {
  if (FPrefix.empty()) return;
  // The first occurrence of the prefix is removed wherever it stands, so text with the prefix at
  // either place can be parsed. For example, with prefix " kg", "12 kg" becomes "12".
  const auto At = S.find(FPrefix);
  if (At != std::string::npos) S.erase(At, FPrefix.size());
}

void TzvBarSpinEdit::AddPrefix(std::string& S) const { S = FPrefixPlace == ppEnd ? S + FPrefix : FPrefix + S; }

double TzvBarSpinEdit::ValueOfText(const std::string& S) const {
  std::string Number = S;
  RemovePrefix(Number);
  // A text that is no number raises EConvertError here. Callers that must not fail go through
  // TryValueOfText.
  return FValueType == svtFloat ? StrToFloat(Number) : double(StrToInt(Number));
}

std::string TzvBarSpinEdit::ValueText(double X) const {
  std::string S;
  if (FValueType == svtFloat) {
    S = FloatToStr(X);
  } else {
    // Whatever the limits, an integer text stays one the edit can read back.
    X = std::clamp(std::trunc(X), double(INT_MIN), double(INT_MAX));
    // For example, 3.9 gives "3" and -2.5 gives "-2", since trunc rounds toward zero.
    S = IntToStr(int64_t(X));
  }
  AddPrefix(S);
  return S;
}

// An integer value is truncated first, then held within the limits when limits apply. For example,
// with limits 0 to 10, 12.7 becomes 12 and then 10.
double TzvBarSpinEdit::Clamp(double X) const {
  if (FValueType == svtInteger) X = std::trunc(X);
  if (LimitsActive()) {
    if (X < FMinValue) X = FMinValue;
    if (X > FMaxValue) X = FMaxValue;
  }
  return X;
}

double TzvBarSpinEdit::Value() const { return ValueOfText(FText); }

// While an edit is live, the value is read from the text being typed rather than from the stored
// text.
double TzvBarSpinEdit::CurValue() const { return ValueOfText(EditingLink() ? CurText() : FText); }

double TzvBarSpinEdit::StepBase() const {
  double X = 0;
  // A live text that parses is the base for a step. Otherwise the step starts from the stored
  // value.
  if (EditingLink() && TryValueOfText(this, CurText(), X)) return X;
  return Value();
}

void TzvBarSpinEdit::SetValue(double X) {
  const double Y = Clamp(X);
  double Old = 0;
  // The text is rewritten only when the stored text is no number or holds a different value. This
  // keeps a needless change from being raised.
  if (!TryValueOfText(this, FText, Old) || Old != Y) SetText(ValueText(Y));
}

void TzvBarSpinEdit::SetCurValue(double X) {
  const double Y = Clamp(X);
  double Old = 0;
  if (!TryValueOfText(this, EditingLink() ? CurText() : FText, Old) || Old != Y) SetCurText(ValueText(Y));
}

void TzvBarSpinEdit::SetText(const std::string& Value) {
  double X = 0;
  // A text that is no number leaves the text as it was.
  if (!TryValueOfText(this, Value, X)) return;
  // A stored text is always clamped and written in the edit's own format, prefix included. For
  // example, an integer edit with prefix "$" at the start turns "15.6" into "$15".
  inherited::SetText(ValueText(Clamp(X)));
}

// ---- setters ----

void TzvBarSpinEdit::SetIncrement(double Value) {
  if (FValueType == svtInteger) Value = std::trunc(Value);
  // For example, an integer increment of 0.5 truncates to 0 and becomes 1, and a float increment
  // of -0.2 becomes 1.
  if ((FValueType == svtFloat && Value <= 0) || (FValueType == svtInteger && Value < 1)) Value = 1;
  FIncrement = Value;
}

namespace {

// After a limit changed: the stored value and a live number follow it; a live text that is no number stays.
void ClampValues(TzvBarSpinEdit* Edit) {
  Edit->SetValue(Edit->Clamp(Edit->Value()));
  double Cur = 0;
  if (Edit->EditingLink() && TryValueOfText(Edit, Edit->CurText(), Cur)) Edit->SetCurValue(Edit->Clamp(Cur));
}

}  // namespace

void TzvBarSpinEdit::SetMinValue(double Value) {
  if (FValueType == svtInteger) Value = std::trunc(Value);
  if (FMinValue == Value) return;
  FMinValue = Value;
  // Raising the minimum above the maximum takes the maximum along with it, keeping MinValue <=
  // MaxValue. While loading, values are not clamped, so limits streamed one at a time do not cut
  // the value short.
  if (FMinValue > FMaxValue) FMaxValue = FMinValue;
  if (!IsLoading()) ClampValues(this);
}

void TzvBarSpinEdit::SetMaxValue(double Value) {
  if (FValueType == svtInteger) Value = std::trunc(Value);
  if (FMaxValue == Value) return;
  FMaxValue = Value;
  // Lowering the maximum below the minimum takes the minimum along with it.
  if (FMaxValue < FMinValue) FMinValue = FMaxValue;
  if (!IsLoading()) ClampValues(this);
}

void TzvBarSpinEdit::SetPrefix(const std::string& Value) {
  if (FPrefix == Value) return;
  // The value is read while the old prefix is still in place; with the new prefix the old text
  // might not parse.
  const double X = this->Value();
  FPrefix = Value;
  inherited::SetText(ValueText(X));
}

void TzvBarSpinEdit::SetPrefixPlace(TzvBarSpinEditPrefixPlace Value) {
  if (FPrefixPlace == Value) return;
  const double X = this->Value();
  FPrefixPlace = Value;
  inherited::SetText(ValueText(X));
}

void TzvBarSpinEdit::SetValueType(TzvBarSpinEditValueType Value) {
  if (FValueType == Value) return;
  const double Stored = this->Value();
  double Cur = Stored;
  // The stored and live values are read under the old type before it changes.
  const bool HasCur = EditingLink() && TryValueOfText(this, CurText(), Cur);
  FValueType = Value;
  // Switching to integers also truncates the increment and both limits, and SetValue and
  // SetCurValue then write the texts in integer form. For example, 2.7 becomes "2".
  if (FValueType == svtInteger) {
    SetIncrement(FIncrement);
    const double Min = FMinValue, Max = FMaxValue;
    FMinValue = std::trunc(Min);
    FMaxValue = std::trunc(Max);
  }
  SetValue(Stored);
  if (HasCur) SetCurValue(Cur);
}

// ---- stepping ----

TzvBarSpinEditControl* TzvBarSpinEdit::EditingControl() const {
  TzvBarItemLink* Link = EditingLink();
  // Null when nothing is being edited or the editing control is of another kind.
  return Link ? dynamic_cast<TzvBarSpinEditControl*>(Link->Control()) : nullptr;
}

void TzvBarSpinEdit::Step(TzvBarSpinEditButton Button) {
  // The step is clamped through SetCurValue. For example, with base 9, increment 2 and maximum 10,
  // Up gives 10.
  if (Button == sebUp)
    SetCurValue(StepBase() + FIncrement);
  else if (Button == sebDown)
    SetCurValue(StepBase() - FIncrement);
  // The handler runs for every button passed in, including sebNone.
  if (OnButtonClick) OnButtonClick(this, Button);
}

void TzvBarSpinEdit::DoKeyDown(WORD& Key, TShiftState Shift) {
  inherited::DoKeyDown(Key, Shift);
  if (!IsStepKey(Key) || ReadOnly()) return;
  TzvBarSpinEditControl* Control = EditingControl();
  if (!Control) return;
  const TzvBarSpinEditButton Button = Key == VK_UP ? sebUp : sebDown;
  // The key is consumed so the edit does not act on it as well. While a mouse repeat is running,
  // keys do nothing else.
  Key = 0;
  if (Control->Repeating()) return;
  // Held-down autorepeat keys step again each time; setting the same pressed button again does
  // nothing.
  Control->SetPressedButton(Button);
  Step(Button);
}

void TzvBarSpinEdit::DoKeyUp(WORD& Key, TShiftState Shift) {
  inherited::DoKeyUp(Key, Shift);
  TzvBarSpinEditControl* Control = EditingControl();
  // Releasing the key clears the pressed look unless a mouse repeat owns it.
  if (Control && IsStepKey(Key) && !Control->Repeating()) Control->SetPressedButton(sebNone);
}

void TzvBarSpinEdit::DoKeyPress(char32_t& Key) {
  inherited::DoKeyPress(Key);
  // Only backspace, digits, the minus sign when negative values are allowed, and, for floats, the
  // decimal separator get through. Every other key is dropped.
  const bool Passes = Key == 8 || (Key >= '0' && Key <= '9') || (Key == '-' && FMinValue < 0) ||
                      (FValueType == svtFloat && Key == char32_t(FormatSettings().DecimalSeparator));
  if (!Passes) Key = 0;
}

// ---- control ----

TzvBarSpinEditControl::~TzvBarSpinEditControl() {
  // The timer is killed only while the edit window still exists.
  if (FTimer && FEditWindow && IsWindow(FEditWindow)) KillTimer(FEditWindow, FTimer);
}

TzvBarSpinEdit* TzvBarSpinEditControl::SpinEdit() const { return dynamic_cast<TzvBarSpinEdit*>(Item()); }

void TzvBarSpinEditControl::SetPressedButton(TzvBarSpinEditButton Value) {
  if (FPressedButton == Value) return;
  FPressedButton = Value;
  SetButtonDownLook(Value != sebNone);
}

void TzvBarSpinEditControl::SetButtonDownLook(bool Value) {
  if (FButtonDownLook == Value) return;
  FButtonDownLook = Value;
  Repaint();
}

// P comes in edit window coordinates and is mapped into the parent's. The upper half of the area
// is Up and the lower half is Down. For example, with Top 2 and Bottom 22, y 11 is Up.
TzvBarSpinEditButton TzvBarSpinEditControl::ButtonAtPos(TPoint P) const {
  TzvBarSpinEdit* Edit = SpinEdit();
  if (!Edit || Edit->ReadOnly() || IsRectEmpty(&FButtonArea) || !FEditWindow || !FParent || !FParent->HandleAllocated())
    return sebNone;
  MapWindowPoints(FEditWindow, FParent->Handle(), &P, 1);
  if (!PtInRect(&FButtonArea, P)) return sebNone;
  return P.Y < (FButtonArea.Top + FButtonArea.Bottom) / 2 ? sebUp : sebDown;
}

void TzvBarSpinEditControl::StopRepeat() {
  const UINT_PTR Timer = FTimer;
  // FTimer is cleared before ReleaseCapture. The capture change then finds no timer in WndProc and
  // does not call StopRepeat again.
  FTimer = 0;
  if (Timer && FEditWindow) KillTimer(FEditWindow, Timer);
  if (FEditWindow && GetCapture() == FEditWindow) ReleaseCapture();
  SetPressedButton(sebNone);
}

void TzvBarSpinEditControl::StepPressed() {
  TzvBarSpinEdit* Edit = SpinEdit();
  if (!Edit) return;
  try {
    Edit->Step(FPressedButton);
  } catch (...) {
    // A failing step ends the repeat, releasing the capture and the timer, before the exception is
    // passed on.
    StopRepeat();
    throw;
  }
}

void TzvBarSpinEditControl::Draw(const TRect& ARect, int AKind) {
  FButtonArea = TRect{};
  const int H = ARect.Height();
  // U is the arrow unit. For example, H 22 gives U 4 and a button column W 19. A column of half
  // the width or more, or U 0, leaves no buttons, and the edit gets the whole rectangle.
  const int U = (H / 2 - 2) / 2;
  int W = 4 * U + 3;
  if (W >= ARect.Width() / 2 || U <= 0) W = 0;
  TRect Edit = ARect;
  Edit.Right -= W;
  inherited::Draw(Edit, AKind);
  if (W == 0 || !FParent) return;
  HDC DC = CanvasHandle();
  HBRUSH Brush = FParent->ItemBrush() ? FParent->ItemBrush() : GetSysColorBrush(COLOR_BTNFACE);
  const bool Selected = IsSelected();
  const TRect Column{Edit.Right, ARect.Top, Edit.Right + W, ARect.Bottom};
  // One-pixel strips on each side of the column are painted in the item brush. The buttons lie
  // between them.
  TRect Side{Column.Left, Column.Top, Column.Left + 1, Column.Bottom};
  FillRect(DC, &Side, Brush);
  Side = TRect{Column.Right - 1, Column.Top, Column.Right, Column.Bottom};
  FillRect(DC, &Side, Brush);
  FButtonArea = TRect{Column.Left + 1, Column.Top, Column.Right - 1, Column.Bottom};
  const int Half = H / 2;
  const bool Enabled = GetEnabled();
  for (TzvBarSpinEditButton B : {sebUp, sebDown}) {
    TRect R = FButtonArea;
    if (B == sebUp)
      R.Bottom = R.Top + Half;
    else
      R.Top += Half;
    const bool Pressed = B == FPressedButton && FButtonDownLook;
    // A selected item shows 3D buttons, sunken when pressed; otherwise each button gets a flat
    // frame.
    if (Selected)
      DrawEdge(DC, &R, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    else
      FrameRect(DC, &R, Brush);
    InflateRect(&R, -1, -1);
    FillRect(DC, &R, Brush);
    InflateRect(&R, 1, 1);
    int X = R.Left + U;
    // With U 4, the arrow's base is 6 pixels wide and it rises 3 pixels. The up arrow's base is
    // moved down by U - 1 so its tip points up. A pressed arrow shifts by one pixel.
    int Y = (R.Top + R.Bottom - U) / 2 + (B == sebUp ? U - 1 : 0);
    if (Pressed) ++X, ++Y;
    const int Rise = (2 * U - 1) / 2;
    auto Arrow = [&](int DX, int DY, int SysColor) {
      const TPoint Points[3] = {{X + DX, Y + DY},
                                {X + DX + 2 * U - 2, Y + DY},
                                {X + DX + (2 * U - 1) / 2, Y + DY + (B == sebUp ? -Rise : Rise)}};
      HPEN Pen = CreatePen(PS_SOLID, 1, GetSysColor(SysColor));
      HBRUSH Fill = CreateSolidBrush(GetSysColor(SysColor));
      HGDIOBJ OldPen = SelectObject(DC, Pen), OldBrush = SelectObject(DC, Fill);
      Polygon(DC, Points, 3);
      SelectObject(DC, OldPen);
      SelectObject(DC, OldBrush);
      DeleteObject(Pen);
      DeleteObject(Fill);
    };
    if (Enabled) {
      Arrow(0, 0, COLOR_BTNTEXT);
    } else {
      Arrow(1, 1, COLOR_BTNHIGHLIGHT);
      Arrow(0, 0, COLOR_BTNSHADOW);
    }
  }
}

void TzvBarSpinEditControl::WndProc(TMessage& M) {
  const HWND Wnd = FEditWindow;
  inherited::WndProc(M);
  // A handler may have freed the control with its edit window.
  if (!Wnd || !IsWindow(Wnd) || GetProp(Wnd, "zvBarWinControl") != reinterpret_cast<HANDLE>(this)) return;
  switch (M.Msg) {
    case WM_LBUTTONDOWN: {
      // A button already pressed, for example by a key, ignores the mouse.
      if (FPressedButton != sebNone) return;
      const TzvBarSpinEditButton B = ButtonAtPos(TPoint{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)});
      SetPressedButton(B);
      if (B == sebNone) return;
      // Capturing the mouse makes the button-up arrive even outside the window.
      SetCapture(Wnd);
      StepPressed();
      // The first timer is started only if the step left the button pressed and the window alive.
      // For example, a double-click time of 500 gives a 400 ms wait, then steps every 100 ms.
      if (FPressedButton != sebNone && IsWindow(Wnd))
        FTimer = SetTimer(Wnd, FirstRepeatTimer, std::max<UINT>(GetDoubleClickTime(), 100) - 100, nullptr)
                     ? FirstRepeatTimer
                     : 0;
      return;
    }
    case WM_TIMER:
      if (M.WParam == FirstRepeatTimer && FTimer == FirstRepeatTimer) {
        KillTimer(Wnd, FirstRepeatTimer);
        FTimer = SetTimer(Wnd, RepeatTimer, RepeatInterval, nullptr) ? RepeatTimer : 0;
      } else if (M.WParam == RepeatTimer && FTimer == RepeatTimer) {
        // Repeats step only while the pointer is over the pressed button.
        if (FButtonDownLook) StepPressed();
      }
      return;
    case WM_MOUSEMOVE:
      if (FTimer && FPressedButton != sebNone)
        SetButtonDownLook(ButtonAtPos(TPoint{GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)}) == FPressedButton);
      return;
    case WM_LBUTTONUP:
    // Releasing the button or losing the capture ends the repeat.
    case WM_CAPTURECHANGED:
      if (FTimer) StopRepeat();
      return;
    case WM_KILLFOCUS:
      // Losing focus ends any press, including one made by a key.
      if (FPressedButton != sebNone) StopRepeat();
      return;
    default: return;
  }
}
