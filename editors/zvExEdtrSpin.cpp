// The spin editor (a number stepped by keys and by up and down half-buttons with auto-repeat) and the
// time editor on it.

#include <cmath>

#include "editors/zvExEdtr.h"
#include "platform/base/DateTime.h"
#include "platform/base/Format.h"
#include "platform/base/SysUtils.h"
#include "platform/gdi/Classic.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Draw.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/Queue.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

namespace {

// SpinTimer is the id given to SetTimer and matched against WParam in WndProc's WM_TIMER case.
// SpinFirstDelay is the pause before the first repeat and SpinRepeatInterval the pause between
// later repeats, both in milliseconds.
constexpr UINT_PTR SpinTimer = 1;
constexpr UINT SpinFirstDelay = 400;
constexpr UINT SpinRepeatInterval = 100;

// TimeConstants() reads these fields, and only InitializeTimeConstants sets them, so it must run
// before the time editor steps or bounds a value.
TzvTimeConstants TimeValues;

}  // namespace

const TzvTimeConstants& TimeConstants() noexcept { return TimeValues; }

void InitializeTimeConstants();
// Each value is a fraction of a day from EncodeTime. MaxTime stops at 23:59:59 with zero
// milliseconds, so an "hh:nn:ss" text never rolls over into the next day.
void InitializeTimeConstants() {
  TimeValues.OneSecond = EncodeTime(0, 0, 1, 0);
  TimeValues.OneMinute = EncodeTime(0, 1, 0, 0);
  TimeValues.OneHour = EncodeTime(1, 0, 0, 0);
  TimeValues.MinTime = EncodeTime(0, 0, 0, 0);
  TimeValues.MaxTime = EncodeTime(23, 59, 59, 0);
}

// ---- TzvInplaceSpinEdit ----

void TzvInplaceSpinEdit::SetValueType(TzvSpinValueType Value) {
  if (FValueType == Value) return;
  FValueType = Value;
  // An empty text stays empty. Otherwise the text is parsed under the new type and written back
  // through SetValue, which clamps it and formats it for that type.
  if (!Text().empty()) SetValue(double(GetValue()));
}

bool TzvInplaceSpinEdit::IsValidChar(char32_t Key) {
  // The characters allowed are both signs, the digits, every control character below 32 and, for
  // the float type only, the locale's decimal separator.
  bool Valid = Key == U'+' || Key == U'-' || (Key >= U'0' && Key <= U'9') || Key < 32 ||
               (FValueType == spvFloat && Key == char32_t(FormatSettings().DecimalSeparator));
  // A disabled editor refuses backspace (8) and every printable character, so only the other
  // control characters get through.
  if (!GetEditorEnabled() && (Key == 8 || Key >= 32)) Valid = false;
  return Valid;
}

long double TzvInplaceSpinEdit::GetValue() {
  // A text that does not parse gives the minimum (rounded for integers), so an empty or bad text
  // steps from the minimum.
  const std::string S = GetUnmaskedText();
  if (FValueType == spvFloat) {
    double V = 0;
    if (TryStrToFloat(S, V)) return V;
    return GetMinValue();
  }
  int V = 0;
  if (TryStrToInt(S, V)) return V;
  return Round(double(GetMinValue()));
}

long double TzvInplaceSpinEdit::ClampValue(long double Value) {
  const long double Min = GetMinValue(), Max = GetMaxValue();
  // Equal bounds, for example both 0, mean there is no range and the value passes unchanged.
  if (Min == Max) return Value;
  if (Value < Min) return Min;
  if (Value > Max) return Max;
  return Value;
}

void TzvInplaceSpinEdit::SetValue(double Value) {
  const double V = double(ClampValue(Value));
  if (FValueType == spvFloat)
    SetUnmaskedText(FloatToStrF(V, ffGeneral, 15, 0));
  else
    SetUnmaskedText(std::to_string(Round(V)));
}

// Only a pressed half-button or arrow key sets FUpPressed or FDownPressed, so a call with neither
// flag set does nothing.
void TzvInplaceSpinEdit::Step() {
  if (GetReadOnly()) {
    MessageBeep(0);
    return;
  }
  if (!CanModify() || !(FUpPressed || FDownPressed)) return;
  // Before lets a step that changes nothing leave Modified alone. With value 9, increment 1 and
  // max 10, the first up step gives 10; the next gives 11, which clamps back to 10, so the text is
  // the same and Modified is not set.
  const std::string Before = Text();
  SetValue(double(FUpPressed ? GetValue() + GetIncrement() : GetValue() - GetIncrement()));
  // A step is an edit: Esc and the host see the text as changed.
  if (Text() != Before) SetModified(true);
}

void TzvInplaceSpinEdit::GetButtonRect(TRect& Rect) {
  Rect = ClientRect();
  if (GetBorderStyle() == bsSingle) InflateRect(&Rect, -1, -1);
  // The button is a strip FButtonWidth wide at the right of the client area (inside the one-pixel
  // frame when the border is single), at full height.
  Rect.Left = Rect.Right - FButtonWidth;
}

bool TzvInplaceSpinEdit::IsPointOnButton(TPoint P) {
  TRect R;
  GetButtonRect(R);
  return PtInRect(&R, P);
}

void TzvInplaceSpinEdit::UpdateLayout() {
  // The window is widened by the button width, and the edit's formatting rectangle is narrowed by
  // the same amount so typed text never runs under the button.
  FButtonWidth = GetSystemMetrics(SM_CXVSCROLL) - 1;
  SetBounds(Left(), Top(), GetWidthWithButton(FButtonWidth), Height());
  TRect R = GetBorderStyle() == bsSingle ? TRect{1, 2, Width() - 2, Height()} : TRect{2, 1, Width() - 2, Height()};
  R.Right -= FButtonWidth;
  SendMessage(Handle(), EM_SETRECTNP, 0, LPARAM(&R));
  // EM_SETRECTNP changes the rectangle without repainting. EM_SCROLLCARET then brings the caret
  // back into view inside the narrower rectangle.
  SendMessage(Handle(), EM_SCROLLCARET, 0, 0);
}

void TzvInplaceSpinEdit::InitFromContainer() {
  TzvInplaceMaskEdit::InitFromContainer();
  SetValueType(GetValueType());
}

void TzvInplaceSpinEdit::ValidateEdit() {
  TzvInplaceMaskEdit::ValidateEdit();
  // After the base validation the text is clamped and re-formatted; for an integer editor "007"
  // becomes "7".
  SetValue(double(GetValue()));
}

void TzvInplaceSpinEdit::KeyDown(WORD& Key, TShiftState Shift) {
  if (Key == VK_DELETE && !GetEditorEnabled()) {
    Key = 0;
    return;
  }
  // With GetUseCtrlIncrement set, plain Up and Down go to the base class and only Ctrl+Up and
  // Ctrl+Down step.
  if ((Key == VK_UP || Key == VK_DOWN) && (!GetUseCtrlIncrement() || Shift.Contains(ssCtrl))) {
    FUpPressed = Key == VK_UP;
    FDownPressed = Key == VK_DOWN;
    InvalidateButton();
    Step();
    Key = 0;
    return;
  }
  TzvInplaceMaskEdit::KeyDown(Key, Shift);
}

void TzvInplaceSpinEdit::KeyUp(WORD& Key, TShiftState Shift) {
  if (Key == VK_UP || Key == VK_DOWN) {
    // Releasing either arrow key clears both flags, so the button is repainted unpressed.
    FUpPressed = FDownPressed = false;
    InvalidateButton();
  }
  TzvInplaceMaskEdit::KeyUp(Key, Shift);
}

void TzvInplaceSpinEdit::KeyPress(char32_t& Key) {
  // Only backspace and printable characters are filtered. Keys such as Enter and Esc reach the
  // base class untouched.
  if ((Key == 8 || Key >= 32) && !IsValidChar(Key)) {
    Key = 0;
    MessageBeep(0);
    return;
  }
  TzvInplaceMaskEdit::KeyPress(Key);
}

void TzvInplaceSpinEdit::InvalidateButton() {
  if (!HandleAllocated()) return;
  TRect R;
  GetButtonRect(R);
  InvalidateRect(Handle(), &R, FALSE);
}

bool TzvInplaceSpinEdit::OnHalf(TPoint P, int Half) {
  TRect R;
  GetButtonRect(R);
  if (!PtInRect(&R, P)) return false;
  const int Middle = (R.Top + R.Bottom) / 2;
  // The upper half takes the middle row and the lower half takes the rows strictly below it. With
  // Top 0 and Bottom 20 the middle is 10, so Y=10 steps up and Y=11 steps down.
  return Half == 1 ? P.Y <= Middle : P.Y > Middle;
}

void TzvInplaceSpinEdit::StartTracking(TPoint P) {
  if (GetFocus() != Handle()) ::SetFocus(Handle());
  FTracking = true;
  // With the mouse captured, moves and the button release outside the window still come here, so
  // tracking always ends.
  SetCapture(Handle());
  FTrackedHalf = OnHalf(P, 1) ? 1 : 2;
  FUpPressed = FTrackedHalf == 1;
  FDownPressed = FTrackedHalf == 2;
  InvalidateButton();
  Step();
  // There is one step at once on the press, then a timer for the longer first delay. FTimerId
  // stays 0 when SetTimer fails.
  FTimerId = SetTimer(Handle(), SpinTimer, SpinFirstDelay, nullptr) ? SpinTimer : 0;
}

void TzvInplaceSpinEdit::StopTracking() {
  // Was records whether anything was drawn pressed, so the button is only repainted when its look
  // changes.
  const bool Was = FTracking || FUpPressed || FDownPressed;
  FTracking = false;
  FUpPressed = FDownPressed = false;
  FTrackedHalf = 0;
  if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
  if (Was) InvalidateButton();
}

void TzvInplaceSpinEdit::SpinRepeatTimer() {
  // Every tick kills the timer and re-arms it with the shorter interval: the first repeat comes
  // after 400 ms, the rest every 100 ms.
  if (HandleAllocated()) KillTimer(Handle(), SpinTimer);
  FTimerId = 0;
  // The repeat ends here once tracking has stopped or this window has lost the capture, because
  // the timer is already killed.
  if (FTrackedHalf == 0 || GetCapture() != Handle()) return;
  try {
    // While the mouse is off the tracked half its flag is false, so Step does nothing but the
    // timer keeps running, and stepping resumes when the mouse returns.
    Step();
  } catch (Exception&) {
    // A step that fails (a bad text) does not stop the repeat.
  }
  FTimerId = SetTimer(Handle(), SpinTimer, SpinRepeatInterval, nullptr) ? SpinTimer : 0;
}

void TzvInplaceSpinEdit::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A double click counts as a press too, so quick repeated clicks each take a step.
      if (IsPointOnButton(LParamToPoint(M.LParam))) {
        StartTracking(LParamToPoint(M.LParam));
        return;
      }
      break;
    case WM_MOUSEMOVE:
      if (FTracking) {
        const TPoint P = LParamToPoint(M.LParam);
        // Only the tracked half's flag follows the mouse. Leaving that half lifts the button
        // without ending tracking.
        const bool On = OnHalf(P, FTrackedHalf);
        bool& Flag = FTrackedHalf == 1 ? FUpPressed : FDownPressed;
        if (Flag != On) {
          Flag = On;
          InvalidateButton();
        }
        return;
      }
      break;
    case WM_LBUTTONUP:
      if (FTracking) {
        StopTracking();
        return;
      }
      break;
    case WM_TIMER:
      if (M.WParam == SpinTimer) {
        SpinRepeatTimer();
        return;
      }
      break;
    case WM_CUT:
    case WM_PASTE:
      // Cut and paste are swallowed while the editor is disabled or read-only.
      if (!GetEditorEnabled() || GetReadOnly()) return;
      break;
    case WM_DESTROY:
      // The repeat timer is killed before the window goes away.
      if (FTimerId) KillTimer(Handle(), SpinTimer);
      FTimerId = 0;
      break;
    default: break;
  }
  TzvInplaceMaskEdit::WndProc(M);
}

void TzvInplaceSpinEdit::WMCancelMode(TMessage& M) {
  StopTracking();
  TzvInplaceMaskEdit::WMCancelMode(M);
}

void TzvInplaceSpinEdit::PaintWindow(HDC DC) {
  TRect R;
  GetButtonRect(R);
  const int Middle = (R.Top + R.Bottom) / 2;
  TRect Up{R.Left, R.Top, R.Right, Middle};
  TRect Down{R.Left, Middle, R.Right, R.Bottom};
  DrawFrameControl(DC, &Up, DFC_SCROLL, UINT(DFCS_SCROLLUP) | (FUpPressed ? UINT(DFCS_PUSHED) : 0u));
  DrawFrameControl(DC, &Down, DFC_SCROLL, UINT(DFCS_SCROLLDOWN) | (FDownPressed ? UINT(DFCS_PUSHED) : 0u));
  // Excluding the button from the clip region keeps the base painting from drawing over the two
  // halves just drawn.
  ExcludeClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
  TzvInplaceMaskEdit::PaintWindow(DC);
}

void TzvInplaceSpinEdit::WMEraseBkgnd(TMessage& M) { EraseBesideButton(M, FButtonWidth); }

void TzvInplaceSpinEdit::WMSetCursor(TMessage& M) {
  if (!ArrowCursorOverButton(M)) TzvInplaceMaskEdit::WMSetCursor(M);
}

// ---- TzvInplaceTimeEdit ----

TzvInplaceTimeEdit::TzvInplaceTimeEdit(TComponent* AOwner) : TzvInplaceSpinEdit(AOwner) { SetKeepBlanks(true); }

char TzvInplaceTimeEdit::GetTimeSection() {
  static constexpr char Sections[] = "HH:NN:SS";
  // This maps the caret onto "HH:NN:SS". SelStart 3 gives index 3, which is 'N'. SelStart 2 lands
  // on ':' and falls back to index 1, 'H'. A caret at 8 with max length 8 gives index 7, 'S'.
  const int MaxLength = std::max(1, std::min(GetMaxLength(), 8));
  const int Index = std::min(GetSelStart() + 1, MaxLength) - 1;
  const char C = Sections[std::clamp(Index, 0, 7)];
  return C == ':' ? Sections[std::clamp(Index, 0, 7) - 1] : C;
}

bool TzvInplaceTimeEdit::IsValidChar(char32_t Key) {
  if (!TzvInplaceSpinEdit::IsValidChar(Key)) return false;
  const int SelStart = GetSelStart();
  const std::string T = Text();
  switch (SelStart) {
    // At position 0 the hours' tens digit may only be 0 to 2. Non-digits here passed the base
    // filter and are let through.
    case 0: return Key < U'0' || Key > U'9' || Key <= U'2';
    case 1:
      // When the hours' tens digit is '2' the units digit may only be 0 to 3, which caps the hours
      // at 23.
      if (!T.empty() && T[0] == '2') return Key < U'0' || Key > U'9' || Key <= U'3';
      return true;
    case 3:
    // The tens digits of minutes (position 3) and seconds (position 6) may only be 0 to 5.
    case 6: return Key < U'0' || Key > U'9' || Key <= U'5';
    default: return true;
  }
}

// The step follows the caret's field: a caret in the minutes steps by one minute, as a fraction of
// a day.
long double TzvInplaceTimeEdit::GetIncrement() {
  switch (GetTimeSection()) {
    case 'H': return TimeConstants().OneHour;
    case 'N': return TimeConstants().OneMinute;
    default: return TimeConstants().OneSecond;
  }
}

long double TzvInplaceTimeEdit::GetValue() {
  TDateTime V = 0;
  // A text that does not parse as a time reads as 0, which is midnight.
  return TryStrToTime(Text(), V) ? V : 0;
}

void TzvInplaceTimeEdit::SetValue(double Value) {
  // Half a millisecond of slack for a sum of steps that lands a hair beside a bound.
  constexpr double Slack = 0.5 / MSecsPerDay;
  // A value beyond a bound by more than the slack is ignored and the text is left as it is. From
  // 23:59:30, stepping up one minute changes nothing.
  if (Value < TimeConstants().MinTime - Slack || Value > TimeConstants().MaxTime + Slack) return;
  // The field is read before SetText moves the caret, so afterwards the caret goes back into the
  // same field.
  const char Section = GetTimeSection();
  std::string S;
  try {
    S = FormatDateTime("hh:nn:ss", std::clamp(Value, TimeConstants().MinTime, TimeConstants().MaxTime));
  } catch (Exception&) {
    S = TimeToStr(Time());
  }
  SetText(S);
  // Positions 1, 4 and 7 lie inside the hour, minute and second fields.
  SetCursor(Section == 'H' ? 1 : Section == 'N' ? 4 : 7);
}

void TzvInplaceTimeEdit::KeyDown(WORD& Key, TShiftState Shift) {
  // Reset is called first, then the base class handles Esc.
  if (Key == VK_ESCAPE) Reset();
  TzvInplaceSpinEdit::KeyDown(Key, Shift);
}
