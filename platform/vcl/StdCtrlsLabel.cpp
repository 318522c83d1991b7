// TCustomLabel: a caption painted by its parent.

#include <algorithm>

#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle = {csOpaque, csReplicatable, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FWidth = 65;
  FHeight = 17;
}

UINT TCustomLabel::TextFormat() const {
  UINT Format = DT_EXPANDTABS;
  if (FWordWrap) Format |= DT_WORDBREAK;
  if (!FShowAccelChar) Format |= DT_NOPREFIX;
  if (FAlignment == taCenter) Format |= DT_CENTER;
  if (FAlignment == taRightJustify) Format |= DT_RIGHT;
  return Format;
}

void TCustomLabel::Paint() {
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  if (!FTransparent) {
    C->Brush()->SetColor(Color());
    C->Brush()->SetStyle(bsSolid);
    C->FillRect(R);
  }
  C->Brush()->SetStyle(bsClear);
  C->SetFont(Font());
  std::string Text = GetText();
  // An empty caption with a prefix would draw nothing anyway; "&" alone shows nothing too.
  if (Text.empty()) return;
  HDC DC = C->Handle();
  const UINT Format = TextFormat();
  if (FLayout != tlTop) {
    TRect Calc = R;
    DrawText(DC, Text.c_str(), int(Text.size()), &Calc, Format | DT_CALCRECT);
    const int Dy = FLayout == tlBottom ? R.Height() - Calc.Height() : (R.Height() - Calc.Height()) / 2;
    OffsetRect(&R, 0, Dy);
  }
  SetBkMode(DC, TRANSPARENT);
  if (!Enabled()) {
    TRect Light = R;
    OffsetRect(&Light, 1, 1);
    SetTextColor(DC, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawText(DC, Text.c_str(), int(Text.size()), &Light, Format);
    SetTextColor(DC, GetSysColor(COLOR_BTNSHADOW));
  } else {
    SetTextColor(DC, ColorToRGB(Font()->Color()));
  }
  DrawText(DC, Text.c_str(), int(Text.size()), &R, Format);
}

void TCustomLabel::AdjustBounds() {
  if (!FAutoSize || ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) return;
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Font()->Handle());
  std::string Text = GetText();
  TRect R{0, 0, FWordWrap ? FWidth : 0, 0};
  if (Text.empty() || (FShowAccelChar && Text == "&")) Text = ' ';
  DrawText(DC, Text.c_str(), int(Text.size()), &R, TextFormat() | DT_CALCRECT);
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  int X = FLeft;
  if (FAlignment == taRightJustify) X += FWidth - R.Right;
  if (FAlignment == taCenter) X += (FWidth - R.Right) / 2;
  SetBounds(X, FTop, R.Right, R.Bottom);
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  AdjustBounds();
}

void TCustomLabel::SetFocusControl(TWinControl* Value) {
  if (FFocusControl == Value) return;
  if (FFocusControl) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = Value;
  if (Value) Value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::SetLayout(TTextLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  if (FShowAccelChar == Value) return;
  FShowAccelChar = Value;
  Invalidate();
  AdjustBounds();
}

void TCustomLabel::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  if (Value)
    FControlStyle.Exclude(csOpaque);
  else
    FControlStyle.Include(csOpaque);
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_TEXTCHANGED:
      inherited::Dispatch(M);
      Invalidate();
      AdjustBounds();
      return;
    case CM_FONTCHANGED:
      inherited::Dispatch(M);
      AdjustBounds();
      return;
    case CM_DIALOGCHAR:
      if (FFocusControl && Enabled() && FShowAccelChar && IsAccel(WORD(M.WParam), GetText()) &&
          FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        M.Result = 1;
        return;
      }
      break;
    default: break;
  }
  inherited::Dispatch(M);
}

void TLabel::Publish(TPropertyList& L) {
  L.Property("Alignment", &TLabel::Alignment, &TLabel::SetAlignment, taLeftJustify);
  L.Property("AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize, true);
  L.Property("Caption", &TLabel::Caption, &TLabel::SetCaption);
  L.Property("FocusControl", &TLabel::FocusControl, &TLabel::SetFocusControl);
  L.Property("Layout", &TLabel::Layout, &TLabel::SetLayout, tlTop);
  L.Property("ShowAccelChar", &TLabel::ShowAccelChar, &TLabel::SetShowAccelChar, true);
  L.Property("Transparent", &TLabel::Transparent, &TLabel::SetTransparent, false);
  L.Property("WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap, false);
}
