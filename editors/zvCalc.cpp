// The drop-down calculator: layout and rescaling, the arithmetic, keys and mouse, painting through the
// unit's shared button bitmap, and the unit's start-up.

#include "editors/zvCalc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "platform/base/Format.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/StringTable.h"
#include "platform/base/SysUtils.h"
#include "platform/base/TypInfo.h"
#include "platform/gdi/Classic.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Draw.h"
#include "platform/gdi/Text.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Input.h"
#include "platform/win/Keys.h"
#include "platform/win/Paint.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

namespace {

// The id under which InitializeCalc registers and loads the error caption.
constexpr int SCalcError = 38951;

// Drawing every button off-screen in one bitmap keeps a repaint free of flicker.
std::unique_ptr<TBitmap> CalcButtonBitmap;
// Holds the fallback caption until InitializeCalc loads the resource string.
std::string CalcError = "Error";

struct TCalcButtonLook {
  const char* Text;
  TColor Color;
};

// Captions and caption colours by kind; the decimal button shows the locale's separator.
constexpr TCalcButtonLook CalcButtonLooks[CalcButtonCount] = {
    {"Back", TColor(0x000080)}, {"CE", TColor(0x000080)},  {"C", TColor(0x000080)},    {"MC", TColor(0x0000FF)},
    {"MR", TColor(0x0000FF)},   {"MS", TColor(0x0000FF)},  {"M+", TColor(0x0000FF)},   {"0", TColor(0xFF0000)},
    {"1", TColor(0xFF0000)},    {"2", TColor(0xFF0000)},   {"3", TColor(0xFF0000)},    {"4", TColor(0xFF0000)},
    {"5", TColor(0xFF0000)},    {"6", TColor(0xFF0000)},   {"7", TColor(0xFF0000)},    {"8", TColor(0xFF0000)},
    {"9", TColor(0xFF0000)},    {"+/-", TColor(0xFF0000)}, {"", TColor(0xFF0000)},     {"/", TColor(0x0000FF)},
    {"*", TColor(0x0000FF)},    {"-", TColor(0x0000FF)},   {"+", TColor(0x0000FF)},    {"sqrt", TColor(0x800000)},
    {"%", TColor(0x800000)},    {"1/x", TColor(0x800000)}, {"=", TColor(0x0000FF)}};

// The keypad, rows 1 to 4, columns 0 to 4.
constexpr TzvCalcButtonKind CalcKeypad[4][5] = {{cbNum7, cbNum8, cbNum9, cbDiv, cbSqrt},
                                                {cbNum4, cbNum5, cbNum6, cbMul, cbPercent},
                                                {cbNum1, cbNum2, cbNum3, cbSub, cbRev},
                                                {cbNum0, cbSign, cbDecimal, cbAdd, cbEqual}};

// These are the four binary operators. Sqrt and 1/x use this to tell whether their result becomes
// the second operand of a pending operation.
bool IsArithmetic(TzvCalcButtonKind Kind) { return Kind == cbDiv || Kind == cbMul || Kind == cbSub || Kind == cbAdd; }

// The button height whose keypad height 5h + 6 gaps comes nearest the target, from 22 up.
int CalcButtonHeightFor(int Target) {
  // The gap follows H as in Rescale. For a target of 137, H 22 gives 134 (3 off), H 23 gives 139
  // (2 off) and H 24 gives 144 (7 off), so the result is 23. A target below 134 still gives 22.
  const auto Distance = [Target](int H) { return std::abs(5 * H + 6 * MulDiv(H, 4, 22) - Target); };
  int H = 22;
  int Best = Distance(H);
  // Keypad height rises strictly with H, so the distance falls and then rises, and the climb stops
  // at the first step that doesn't come closer.
  for (;;) {
    const int Next = Distance(H + 1);
    if (Next >= Best) break;
    Best = Next;
    ++H;
  }
  return H;
}

}  // namespace

// ---- creation and properties ----

TCustomzvCalculator::TCustomzvCalculator(TComponent* AOwner) : TzvInplacePopupControl(AOwner) {
  for (int I = 0; I < CalcButtonCount; ++I) {
    FButtons[I].Kind = TzvCalcButtonKind(I);
    FButtons[I].Text = CalcButtonLooks[I].Text;
    FButtons[I].Color = CalcButtonLooks[I].Color;
  }
  // The decimal button's caption is the locale's separator, read once at construction.
  FButtons[cbDecimal].Text = std::string(1, FormatSettings().DecimalSeparator);
  // The capture is taken by a press on a button only, and given back when its tracking ends.
  FControlStyle.Exclude(csCaptureMouse);
  SetColor(clBtnFace);
  SetCtl3D(false);
  SetParentColor(false);
  SetParentCtl3D(false);
  SetTabStop(true);
  // The default 207 by 137 is the width-to-height ratio that Rescale keeps.
  FWidth = 207;
  FHeight = 137;
  Layout();
}

void TCustomzvCalculator::Publish(TPropertyList& L) {
  L.Property("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, true);
}

void TCustomzvCalculator::SetButtonStyle(TzvButtonStyle Value) {
  if (FButtonStyle == Value) return;
  FButtonStyle = Value;
  Invalidate();
}

void TCustomzvCalculator::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The border style only takes effect through CreateParams, so an existing window is recreated.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomzvCalculator::SetShowButtonFrame(bool Value) {
  if (FShowButtonFrame == Value) return;
  FShowButtonFrame = Value;
  Invalidate();
}

void TCustomzvCalculator::SetShowFocusRect(bool Value) {
  if (FShowFocusRect == Value) return;
  FShowFocusRect = Value;
  Invalidate();
}

void TCustomzvCalculator::FontChanged(TObject* Sender) {
  // The base clears ParentFont unless the parent's font is being passed down.
  TzvInplacePopupControl::FontChanged(Sender);
  Invalidate();
}

void TCustomzvCalculator::CMEnabledChanged(TMessage& Message) {
  TzvInplacePopupControl::CMEnabledChanged(Message);
  SetHotButton(cbNone);
  Invalidate();
}

void TCustomzvCalculator::CMCtl3DChanged(TMessage& Message) {
  TzvInplacePopupControl::CMCtl3DChanged(Message);
  // Ctl3D chooses between WS_EX_CLIENTEDGE and WS_BORDER for a single border, so that case needs a
  // new window.
  if (FBorderStyle == bsSingle && HandleAllocated()) RecreateWnd();
}

void TCustomzvCalculator::CreateParams(TCreateParams& Params) {
  TzvInplacePopupControl::CreateParams(Params);
  Params.Style |= WS_CLIPCHILDREN | WS_TABSTOP;
  // Without CS_DBLCLKS a quick second click arrives as another WM_LBUTTONDOWN, so each rapid press
  // counts.
  Params.WindowClass.style &= ~UINT(CS_DBLCLKS);
  if (FBorderStyle == bsSingle) {
    if (Ctl3D())
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    else
      Params.Style |= WS_BORDER;
  }
}

// ---- layout ----

void TCustomzvCalculator::Layout() {
  const int W = FButtonWidth, H = FButtonHeight, GX = FGapX, GY = FGapY;
  // Row 0 holds Back, CE and C, and rows 1 to 4 hold the memory column and the keypad. With H 22
  // and a gap of 4, row 1 runs from 30 to 52.
  const auto RowTop = [&](int Row) { return Row * (H + GY) + GY; };
  const auto RowBottom = [&](int Row) { return (Row + 1) * (H + GY); };
  for (int Row = 1; Row <= 4; ++Row)
    FButtons[cbMC + Row - 1].Bounds = {GX, RowTop(Row), GX + W, RowBottom(Row)};
  // The keypad starts after the memory column, its two gaps and four more pixels.
  const int X0 = W + 2 * GX + 4;
  for (int Row = 1; Row <= 4; ++Row)
    for (int Col = 0; Col < 5; ++Col)
      FButtons[CalcKeypad[Row - 1][Col]].Bounds = {X0 + GX + Col * (W + GX), RowTop(Row), X0 + (Col + 1) * (W + GX),
                                                   RowBottom(Row)};
  const int Right = X0 + 5 * (W + GX);
  // The top row is right-aligned to the keypad: C at the right, then CE and Back to its left. Each
  // is FWideButtonWidth wide, separated by the vertical gap.
  FButtons[cbClear].Bounds = {Right - FWideButtonWidth, GY, Right, GY + H};
  const int CERight = Right - FWideButtonWidth - GY;
  FButtons[cbCancel].Bounds = {CERight - FWideButtonWidth, GY, CERight, GY + H};
  const int BackRight = CERight - FWideButtonWidth - GY;
  FButtons[cbBack].Bounds = {BackRight - FWideButtonWidth, GY, BackRight, GY + H};
  // Every layout also resets the pending operator, the entry state and the memory, so a resize
  // clears them.
  FLastOperator = cbEqual;
  FState = 0;
  FMemory = 0;
  UpdateMemoryButtons();
}

void TCustomzvCalculator::Rescale(int ClientWidth, int ClientHeight) {
  // The target keypad height is the width scaled by 137/207, capped by the client height. For 207
  // by 200 that gives a target of 137, H 23, width 29, gap 4, wide 49 and font 8, so the
  // calculator is 210 by 139.
  int Target = MulDiv(ClientWidth, 137, 207);
  if (ClientHeight < Target) Target = ClientHeight;
  const int H = CalcButtonHeightFor(Target);
  FButtonHeight = H;
  FButtonWidth = MulDiv(H, 28, 22);
  FGapX = FGapY = MulDiv(H, 4, 22);
  FWideButtonWidth = MulDiv(FButtonWidth, 17, 10);
  FFontSize = MulDiv(H, 8, 22);
  FCalcHeight = 5 * H + 6 * FGapY;
  FCalcWidth = 6 * FButtonWidth + 8 * FGapX + 4;
  Layout();
  // The client area is then set to the laid-out size, which can differ from the size that came in.
  SetClientSize({FCalcWidth, FCalcHeight});
}

// Returns the first button whose bounds hold P, or cbNone over gaps and margins.
TzvCalcButtonKind TCustomzvCalculator::ButtonAt(TPoint P) const {
  for (const TzvCalcButton& B : FButtons)
    if (PtInRect(&B.Bounds, P)) return B.Kind;
  return cbNone;
}

// ---- the arithmetic ----

std::string TCustomzvCalculator::DisplayText() {
  std::string Text;
  GetDisplayText(Text);
  return Text;
}

void TCustomzvCalculator::ShowText(const std::string& Text) {
  if (Text == DisplayText()) return;
  SetDisplayText(Text);
  if (OnDisplayChange) OnDisplayChange(this);
}

double TCustomzvCalculator::GetValue() {
  // FState 2 is the error state, in which the display holds the error caption; it reads as 0.
  if (FState == 2) return 0;
  const std::string Text = Trim(DisplayText());
  return Text.empty() ? 0.0 : StrToFloat(Text);
}

void TCustomzvCalculator::SetValue(double Value) {
  // No "-0" after a sign change of zero.
  if (Value == 0) Value = 0;
  const int Digits = FPrecision < 2 ? 2 : FPrecision;
  ShowText(FloatToStrF(Value, ffGeneral, Digits, 0));
}

void TCustomzvCalculator::StartEntry() {
  // Only a fresh entry (state 0) resets the display to 0; state 1 means digits are being typed.
  if (FState != 0) return;
  FState = 1;
  ShowText("0");
}

void TCustomzvCalculator::Error() {
  FState = 2;
  ShowText(CalcError);
  if (FBeepOnError) MessageBeep(0);
  if (OnError) OnError(this);
}

void TCustomzvCalculator::UpdateMemoryButtons() {
  // MC and MR are grayed while the memory is exactly zero.
  const bool Empty = FMemory == 0;
  for (TzvCalcButtonKind Kind : {cbMC, cbMR}) {
    FButtons[Kind].Grayed = Empty;
    InvalidateButton(Kind);
  }
}

void TCustomzvCalculator::DoButton(TzvCalcButtonKind Kind) {
  // OnButtonClick fires on every call, cbNone and the error state included, before anything is
  // checked.
  if (OnButtonClick) OnButtonClick(this, Kind);
  if (Kind >= cbNone) return;
  // In the error state, any button but CE and C raises the error again.
  if (FState == 2 && Kind != cbCancel && Kind != cbClear) {
    Error();
    return;
  }
  const std::string Separator(1, FormatSettings().DecimalSeparator);
  if (Kind == cbDecimal) {
    StartEntry();
    const std::string Text = DisplayText();
    if (Text.find(Separator) == std::string::npos) ShowText(Text + Separator);
    return;
  }
  switch (Kind) {
    case cbNum0: case cbNum1: case cbNum2: case cbNum3: case cbNum4:
    case cbNum5: case cbNum6: case cbNum7: case cbNum8: case cbNum9: {
      StartEntry();
      std::string Text = DisplayText();
      if (Text == "0") Text.clear();
      // The limit is FPrecision characters (at least 2), plus one with a minus sign, and a
      // separator counts too. With FPrecision 2, a third digit after "12" only beeps.
      const std::size_t Limit = std::size_t(FPrecision < 2 ? 2 : FPrecision) + (Text.find('-') != std::string::npos ? 1 : 0);
      if (Text.size() < Limit) {
        ShowText(Text + char('0' + (Kind - cbNum0)));
      } else if (FBeepOnError) {
        MessageBeep(0);
      }
      return;
    }
    case cbBack: {
      StartEntry();
      const std::string Text = DisplayText();
      // Removing the last digit, or the digit after a minus, leaves 0, so "-5" becomes "0".
      const bool LastDigit = Text.size() <= 1 || (Text.size() == 2 && Text[0] == '-');
      ShowText(LastDigit ? std::string(1, '0') : Text.substr(0, Text.size() - 1));
      return;
    }
    case cbSign: SetValue(-GetValue()); return;
    case cbSqrt:
    case cbRev: {
      // With an arithmetic operator pending, state 1 makes the result the second operand for the
      // next operator or =. Otherwise the next digit starts a new number.
      FState = IsArithmetic(FLastOperator) ? 1 : 0;
      const double X = GetValue();
      if (Kind == cbSqrt) {
        if (X < 0)
          Error();
        else
          SetValue(std::sqrt(X));
      } else {
        if (X == 0)
          Error();
        else
          SetValue(1 / X);
      }
      return;
    }
    case cbDiv: case cbMul: case cbSub: case cbAdd: case cbPercent: case cbEqual: {
      // The pending operator is applied only if a number was entered since it was pressed; two
      // operators in a row just replace it.
      if (FState == 1) {
        FState = 0;
        double X = GetValue();
        // Percent turns X into a fraction: X/100 after * or /, and FOperand*X/100 after + or -.
        // For 200 + 10 %, X becomes 20 and the result is 220.
        if (Kind == cbPercent) {
          if (FLastOperator == cbDiv || FLastOperator == cbMul)
            X = X * 0.01;
          else if (FLastOperator == cbSub || FLastOperator == cbAdd)
            X = FOperand * X * 0.01;
        }
        switch (FLastOperator) {
          case cbDiv:
            if (X == 0)
              Error();
            else
              SetValue(FOperand / X);
            break;
          case cbMul: SetValue(FOperand * X); break;
          case cbSub: SetValue(FOperand - X); break;
          case cbAdd: SetValue(FOperand + X); break;
          default: break;
        }
      }
      // The result, or 0 after an error, becomes the first operand of the next operator.
      FLastOperator = Kind;
      FOperand = GetValue();
      if ((Kind == cbPercent || Kind == cbEqual) && OnResult) OnResult(this);
      return;
    }
    case cbCancel:
    case cbClear:
      // CE and C both reset the display, the state and the pending operator; the memory is kept.
      FState = 0;
      SetValue(0);
      FLastOperator = cbEqual;
      return;
    case cbMP:
    case cbMS:
    case cbMR:
      FState = 0;
      if (Kind == cbMP) {
        FMemory += GetValue();
      } else if (Kind == cbMS) {
        FMemory = GetValue();
      } else {
        // StartEntry sets state 1, so the recalled value serves as a typed number for the next
        // operator.
        StartEntry();
        SetValue(FMemory);
        return;
      }
      UpdateMemoryButtons();
      return;
    case cbMC:
      FMemory = 0;
      UpdateMemoryButtons();
      return;
    default: return;
  }
}

// ---- clipboard ----

void TCustomzvCalculator::CopyToClipboard() { Clipboard()->SetAsText(DisplayText()); }

void TCustomzvCalculator::PasteFromClipboard() {
  TClipboard* C = Clipboard();
  if (!C->HasFormat(CF_TEXT)) return;
  try {
    std::string Text = C->AsText();
    const std::string& Currency = FormatSettings().CurrencyString;
    // Every occurrence of the locale's currency string is removed before parsing; the search
    // resumes where the last one was cut.
    if (!Currency.empty())
      for (std::size_t At = Text.find(Currency); At != std::string::npos; At = Text.find(Currency, At))
        Text.erase(At, Currency.size());
    SetValue(StrToFloat(Trim(Text)));
    // A pasted value counts as a typed number. On an Exception the display shows 0 and the state
    // is left as it was.
    FState = 1;
  } catch (Exception&) {
    SetValue(0);
  }
}

// ---- keys ----

void TCustomzvCalculator::PressKeyButton(TzvCalcButtonKind Kind, bool Act) {
  // Only one key button shows pressed at a time.
  if (FKeyButton != cbNone) SetButtonDown(FKeyButton, false);
  FKeyButton = Kind;
  SetButtonDown(Kind, true);
  if (Act) DoButton(Kind);
}

void TCustomzvCalculator::KeyDown(WORD& Key, TShiftState Shift) {
  TzvInplacePopupControl::KeyDown(Key, Shift);
  const bool Ctrl = Shift.Contains(ssCtrl);
  TzvCalcButtonKind Kind = cbNone;
  switch (Key) {
    case VK_INSERT:
      // Shift+Insert pastes and Ctrl+Insert copies; other Insert combinations do nothing.
      if (Shift == TShiftState{ssShift})
        PasteFromClipboard();
      else if (Shift == TShiftState{ssCtrl})
        CopyToClipboard();
      return;
    case VK_RETURN: Kind = cbEqual; break;
    case VK_ESCAPE: Kind = cbClear; break;
    case VK_DELETE: Kind = cbCancel; break;
    case VK_BACK: Kind = cbBack; break;
    case VK_F9: Kind = cbSign; break;
    // Plain C clears; Ctrl+C arrives through KeyPress as character 3 and copies.
    case 'C': Kind = Ctrl ? cbNone : cbClear; break;
    case 'R': Kind = Ctrl ? cbMR : cbRev; break;
    case 'L': Kind = Ctrl ? cbMC : cbNone; break;
    case 'M': Kind = Ctrl ? cbMS : cbNone; break;
    case 'P': Kind = Ctrl ? cbMP : cbNone; break;
    default: break;
  }
  // Back acts on its character, so that a held key repeats it.
  if (Kind != cbNone) PressKeyButton(Kind, Kind != cbBack);
}

void TCustomzvCalculator::KeyPress(char32_t& Key) {
  TzvInplacePopupControl::KeyPress(Key);
  TzvCalcButtonKind Kind = cbNone;
  switch (Key) {
    // Control characters 22 and 3 are Ctrl+V and Ctrl+C.
    case 22: PasteFromClipboard(); return;
    case 3: CopyToClipboard(); return;
    case 8: Kind = cbBack; break;
    case '%': Kind = cbPercent; break;
    case '*': Kind = cbMul; break;
    case '+': Kind = cbAdd; break;
    case '-': Kind = cbSub; break;
    case '/': Kind = cbDiv; break;
    case '=': Kind = cbEqual; break;
    case '@': Kind = cbSqrt; break;
    default:
      if (Key >= '0' && Key <= '9')
        Kind = TzvCalcButtonKind(cbNum0 + (Key - '0'));
      else if (Key == char32_t(FormatSettings().DecimalSeparator))
        Kind = cbDecimal;
      break;
  }
  if (Kind == cbNone) return;
  // A held key does nothing more while its button stays down, except Back, whose repeated
  // character acts each time. KeyUp clears FKeyButton so the next press acts again.
  if (Kind != FKeyButton)
    PressKeyButton(Kind, true);
  else if (Kind == cbBack)
    DoButton(cbBack);
}

void TCustomzvCalculator::KeyUp(WORD& Key, TShiftState Shift) {
  TzvInplacePopupControl::KeyUp(Key, Shift);
  // Any key release lets go of the key button, whichever key it was.
  if (FKeyButton == cbNone) return;
  SetButtonDown(FKeyButton, false);
  FKeyButton = cbNone;
}

// ---- mouse ----

void TCustomzvCalculator::SetButtonDown(TzvCalcButtonKind Kind, bool Down) {
  // cbNone and an unchanged state are ignored, so callers can pass either.
  if (Kind >= cbNone || FButtons[Kind].Down == Down) return;
  FButtons[Kind].Down = Down;
  InvalidateButton(Kind);
}

void TCustomzvCalculator::SetHotButton(TzvCalcButtonKind Kind) {
  if (FHotButton == Kind) return;
  const TzvCalcButtonKind Old = FHotButton;
  FHotButton = Kind;
  InvalidateButton(Old);
  InvalidateButton(Kind);
}

void TCustomzvCalculator::InvalidateButton(TzvCalcButtonKind Kind) {
  if (Kind >= cbNone || !HandleAllocated()) return;
  InvalidateRect(Handle(), &FButtons[Kind].Bounds, FALSE);
}

void TCustomzvCalculator::StopTracking() {
  if (!FTracking) return;
  // The flag and the button are cleared before the capture goes. Releasing it can bring
  // WM_CAPTURECHANGED back here through WndProc, and that call must return at once.
  FTracking = false;
  const TzvCalcButtonKind Kind = FMouseButton;
  FMouseButton = cbNone;
  if (MouseCapture()) SetMouseCapture(false);
  SetButtonDown(Kind, false);
}

void TCustomzvCalculator::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const bool Designing = ComponentState().Contains(csDesigning);
  // A click focuses the calculator except while designing or in popup mode; without a parent form,
  // the window is focused directly.
  if (!Designing && !FPopupMode && HandleAllocated() && GetFocus() != Handle()) {
    if (!GetParentForm(this))
      ::SetFocus(Handle());
    else if (CanFocus())
      SetFocus();
  }
  TzvInplacePopupControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  const TzvCalcButtonKind Kind = ButtonAt({X, Y});
  if (Kind == cbNone) return;
  StopTracking();
  FTracking = true;
  FMouseButton = Kind;
  SetMouseCapture(true);
  SetButtonDown(Kind, true);
}

void TCustomzvCalculator::MouseMove(TShiftState Shift, int X, int Y) {
  // While tracking, the button shows down only while the pointer is over it. Hot tracking is only
  // for the extra-flat style.
  if (FTracking)
    SetButtonDown(FMouseButton, ButtonAt({X, Y}) == FMouseButton);
  else if (FButtonStyle == bsExtraFlat && Enabled() && !Dragging())
    SetHotButton(ButtonAt({X, Y}));
  TzvInplacePopupControl::MouseMove(Shift, X, Y);
}

void TCustomzvCalculator::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FTracking) {
    const TzvCalcButtonKind Kind = FMouseButton;
    // Down is read before StopTracking clears it, so the button acts only when the left button is
    // released over it.
    const bool Pressed = FButtons[Kind].Down;
    StopTracking();
    if (Pressed && Button == mbLeft) DoButton(Kind);
  }
  TzvInplacePopupControl::MouseUp(Button, Shift, X, Y);
}

void TCustomzvCalculator::CMMouseLeave(TMessage& Message) {
  TzvInplacePopupControl::CMMouseLeave(Message);
  SetHotButton(cbNone);
}

// ---- window ----

void TCustomzvCalculator::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    // Paint fills the background itself, around the buttons.
    case WM_ERASEBKGND: Message.Result = 1; return;
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS; return;
    case WM_SIZE:
      TzvInplacePopupControl::WndProc(Message);
      // Every resize recomputes the metrics and the layout, which also clears the calculation
      // state.
      Rescale(ClientWidth(), ClientHeight());
      return;
    case WM_SETFOCUS:
      TzvInplacePopupControl::WndProc(Message);
      // The = button carries the focus rectangle, so focus changes repaint it.
      InvalidateButton(cbEqual);
      return;
    case WM_KILLFOCUS:
      // A key released elsewhere would leave its button pressed.
      if (FKeyButton != cbNone) {
        SetButtonDown(FKeyButton, false);
        FKeyButton = cbNone;
      }
      TzvInplacePopupControl::WndProc(Message);
      InvalidateButton(cbEqual);
      return;
    case WM_CAPTURECHANGED:
      // LParam is the window taking the capture; losing it to another window ends the button
      // tracking.
      if (FTracking && HWND(Message.LParam) != Handle()) StopTracking();
      break;
    default: break;
  }
  TzvInplacePopupControl::WndProc(Message);
}

// ---- painting ----

void TCustomzvCalculator::DrawButton(HDC DC, const TzvCalcButton& B) {
  // The shared bitmap only grows, to the largest button any calculator has drawn so far.
  const int W = B.Bounds.Width(), H = B.Bounds.Height();
  TBitmap* Bitmap = CalcButtonBitmap.get();
  if (Bitmap->Width() < W || Bitmap->Height() < H)
    Bitmap->SetSize(std::max(Bitmap->Width(), W), std::max(Bitmap->Height(), H));
  TCanvas* C = Bitmap->Canvas();
  C->Brush()->SetStyle(bsSolid);
  HDC BitmapDC = C->Handle();
  TRect R{0, 0, W, H};
  ::FillRect(BitmapDC, &R, Brush()->Handle());
  const bool Pressed = B.Down && !B.Grayed;
  const bool Hot = FHotButton == B.Kind;
  // bsStandard draws a push button. Any other style but extra-flat always draws a thin edge, and
  // extra-flat draws one only when the button is pressed or hot.
  if (FButtonStyle == bsStandard)
    DrawFrameControl(BitmapDC, &R, DFC_BUTTON, UINT(DFCS_BUTTONPUSH) | (Pressed ? UINT(DFCS_PUSHED) : 0u));
  else if (FButtonStyle != bsExtraFlat || Pressed || Hot)
    DrawEdge(BitmapDC, &R, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  TRect Text = R;
  InflateRect(&Text, -2, -2);
  if (Pressed) OffsetRect(&Text, 2, 2);
  C->Brush()->SetStyle(bsClear);
  const UINT Format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX;
  // A disabled calculator draws the caption twice, a highlight copy one pixel down and right under
  // the gray text.
  if (!Enabled()) {
    TRect Shadow = Text;
    OffsetRect(&Shadow, 1, 1);
    C->Font()->SetColor(clBtnHighlight);
    DrawText(C->Handle(), B.Text.c_str(), -1, &Shadow, Format);
    C->Font()->SetColor(clGrayText);
  } else {
    C->Font()->SetColor(B.Grayed ? clGrayText : B.Color);
  }
  DrawText(C->Handle(), B.Text.c_str(), -1, &Text, Format);
  if (FShowButtonFrame) {
    TRect Frame = R;
    InflateRect(&Frame, -3, -3);
    if (Pressed) OffsetRect(&Frame, 2, 2);
    const int Corner = Frame.Height() - 4;
    C->Pen()->SetColor(clGrayText);
    RoundRect(C->Handle(), Frame.Left, Frame.Top, Frame.Right, Frame.Bottom, Corner, Corner);
  }
  // The finished button is copied in one blit, and the focus rectangle is then drawn straight on
  // the target.
  BitBlt(DC, B.Bounds.Left, B.Bounds.Top, W, H, C->Handle(), 0, 0, SRCCOPY);
  if (B.Kind == cbEqual && FShowFocusRect && HandleAllocated() && GetFocus() == Handle()) {
    TRect Focus = B.Bounds;
    InflateRect(&Focus, -3, -3);
    DrawFocusRect(DC, &Focus);
  }
}

void TCustomzvCalculator::Paint() {
  TCanvas* C = Canvas();
  C->SetFont(Font());
  // With FAutoFontSize the size comes from Rescale's FFontSize, and the font turns bold from 10
  // points up.
  if (FAutoFontSize) {
    C->Font()->SetSize(FFontSize);
    TFontStyles Style = C->Font()->Style();
    if (FFontSize >= 10) Style.Include(fsBold);
    C->Font()->SetStyle(Style);
  }
  // Once per paint: assigning a font makes a new one.
  CalcButtonBitmap->Canvas()->SetFont(C->Font());
  HDC DC = C->Handle();
  const int Saved = SaveDC(DC);
  for (const TzvCalcButton& B : FButtons) {
    if (!RectVisible(DC, &B.Bounds)) continue;
    DrawButton(DC, B);
  }
  // With every button excluded, one fill paints only the gaps, so no pixel is painted twice;
  // RestoreDC then drops the exclusions.
  for (const TzvCalcButton& B : FButtons)
    ExcludeClipRect(DC, B.Bounds.Left, B.Bounds.Top, B.Bounds.Right, B.Bounds.Bottom);
  const TRect Client = ClientRect();
  ::FillRect(DC, &Client, Brush()->Handle());
  RestoreDC(DC, Saved);
}

// ---- the unit ----

void InitializeCalc() {
  // Must run before any calculator paints, because DrawButton uses the bitmap made here;
  // FinalizeCalc frees it.
  RegisterResourceString(SCalcError, "Error");
  CalcError = LoadStr(SCalcError);
  CalcButtonBitmap = std::make_unique<TBitmap>();
}

void FinalizeCalc() { CalcButtonBitmap.reset(); }

// The error caption as loaded, or the fallback before InitializeCalc.
const std::string& CalcErrorText() { return CalcError; }
