// TCustomPanel and Frame3D.

#include "platform/vcl/ExtCtrls.h"

#include <algorithm>

#include "platform/win/Windows.h"

void Frame3D(TCanvas* Canvas, TRect& R, TColor TopColor, TColor BottomColor, int Width) {
  TBrush* Brush = Canvas->Brush();
  const TColor OldColor = Brush->Color();
  const TBrushStyle OldStyle = Brush->Style();
  Brush->SetStyle(bsSolid);
  for (int I = 0; I < Width && R.Right > R.Left && R.Bottom > R.Top; ++I) {
    Brush->SetColor(TopColor);
    Canvas->FillRect({R.Left, R.Top, R.Right - 1, R.Top + 1});
    Canvas->FillRect({R.Left, R.Top, R.Left + 1, R.Bottom - 1});
    Brush->SetColor(BottomColor);
    Canvas->FillRect({R.Left, R.Bottom - 1, R.Right, R.Bottom});
    Canvas->FillRect({R.Right - 1, R.Top, R.Right, R.Bottom});
    InflateRect(&R, -1, -1);
  }
  Brush->SetColor(OldColor);
  Brush->SetStyle(OldStyle);
}

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks,
                   csReplicatable};
  FWidth = 185;
  FHeight = 41;
  SetParentColor(false);
  FColor = clBtnFace;
  Brush()->SetColor(clBtnFace);
}

void TCustomPanel::CreateParams(TCreateParams& P) {
  TCustomControl::CreateParams(P);
  if (FBorderStyle == bsSingle) {
    if (Ctl3D())
      P.ExStyle |= WS_EX_CLIENTEDGE;
    else
      P.Style |= WS_BORDER;
  }
}

void TCustomPanel::AdjustClientRect(TRect& R) {
  TCustomControl::AdjustClientRect(R);
  int Inset = FBorderWidth;
  if (FBevelOuter != bvNone) Inset += FBevelWidth;
  if (FBevelInner != bvNone) Inset += FBevelWidth;
  InflateRect(&R, -Inset, -Inset);
}

namespace {
void Bevel(TCanvas* C, TRect& R, TBevelCut Cut, TColor Face, int Width) {
  switch (Cut) {
    case bvNone: return;
    case bvLowered: Frame3D(C, R, clBtnShadow, clBtnHighlight, Width); return;
    case bvRaised: Frame3D(C, R, clBtnHighlight, clBtnShadow, Width); return;
    case bvSpace: Frame3D(C, R, Face, Face, Width); return;
  }
}
}  // namespace

void TCustomPanel::Paint() {
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  Bevel(C, R, FBevelOuter, Color(), FBevelWidth);
  Frame3D(C, R, Color(), Color(), FBorderWidth);
  Bevel(C, R, FBevelInner, Color(), FBevelWidth);
  C->Brush()->SetColor(Color());
  C->Brush()->SetStyle(bsSolid);
  C->FillRect(R);
  const std::string Text = GetText();
  if (Text.empty()) return;
  C->SetFont(Font());
  HDC DC = C->Handle();
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, ColorToRGB(Font()->Color()));
  UINT Format = DT_SINGLELINE | DT_VCENTER | DT_EXPANDTABS;
  if (FAlignment == taCenter) Format |= DT_CENTER;
  if (FAlignment == taRightJustify) Format |= DT_RIGHT;
  DrawText(DC, Text.c_str(), int(Text.size()), &R, Format);
}

void TCustomPanel::BordersChanged() {
  Realign();
  Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut Value) {
  if (FBevelInner == Value) return;
  FBevelInner = Value;
  BordersChanged();
}

void TCustomPanel::SetBevelOuter(TBevelCut Value) {
  if (FBevelOuter == Value) return;
  FBevelOuter = Value;
  BordersChanged();
}

void TCustomPanel::SetBevelWidth(TBevelWidth Value) {
  if (Value < 1 || FBevelWidth == Value) return;
  FBevelWidth = Value;
  BordersChanged();
}

void TCustomPanel::SetBorderWidth(TBorderWidth Value) {
  if (Value < 0 || FBorderWidth == Value) return;
  FBorderWidth = Value;
  BordersChanged();
}

void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
}

void TCustomPanel::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      inherited::Dispatch(M);
      Invalidate();
      return;
    case CM_CTL3DCHANGED:
      inherited::Dispatch(M);
      if (FBorderStyle == bsSingle) RecreateWnd();
      return;
    default: inherited::Dispatch(M);
  }
}

void TPanel::Publish(TPropertyList& L) {
  L.Property("Alignment", &TPanel::Alignment, &TPanel::SetAlignment, taCenter);
  L.Property("BevelInner", &TPanel::BevelInner, &TPanel::SetBevelInner, bvNone);
  L.Property("BevelOuter", &TPanel::BevelOuter, &TPanel::SetBevelOuter, bvRaised);
  L.Property("BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth, 1);
  L.Property("BorderWidth", &TPanel::BorderWidth, &TPanel::SetBorderWidth, 0);
  L.Property("BorderStyle", &TPanel::BorderStyle, &TPanel::SetBorderStyle, bsNone);
  L.Property("Caption", &TPanel::Caption, &TPanel::SetCaption);
  L.Property("ParentColor", &TPanel::ParentColor, &TPanel::SetParentColor, false);
}
