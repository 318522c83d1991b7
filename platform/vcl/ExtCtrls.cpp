// TCustomPanel and Frame3D.

#include "platform/vcl/ExtCtrls.h"

#include <algorithm>

#include "platform/win/Windows.h"

// Each ring's top line stops one pixel short of the right edge and its left line one short of the
// bottom, so the bottom and right lines drawn next own both far corners. R is passed by reference
// and ends up shrunk by one pixel per ring drawn: for R {0,0,10,10} and Width 2, rings are drawn
// at {0,0,10,10} and {1,1,9,9}, and R ends as {2,2,8,8}. The brush's colour and style are restored
// afterwards, so the caller's brush is left as it was.
void Frame3D(TCanvas* Canvas, TRect& R, TColor TopColor, TColor BottomColor, int Width) {
  TBrush* Brush = Canvas->Brush();
  const TColor OldColor = Brush->Color();
  const TBrushStyle OldStyle = Brush->Style();
  Brush->SetStyle(bsSolid);
  // The loop stops once R is empty, so a Width larger than the rectangle cannot turn it inside
  // out. A 4x4 rectangle with Width 5 stops after two rings, at {2,2,2,2}.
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

// SetParentColor(false) comes before the colour is set, and the control's brush gets the same
// clBtnFace as FColor.
TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks,
                   csReplicatable};
  FWidth = 185;
  FHeight = 41;
  SetParentColor(false);
  FColor = clBtnFace;
  Brush()->SetColor(clBtnFace);
}

// A frame is added only for bsSingle, as a window style: a sunken client edge when Ctl3D is on, a
// plain border otherwise. Because this choice depends on Ctl3D, Dispatch recreates the window when
// Ctl3D changes.
void TCustomPanel::CreateParams(TCreateParams& P) {
  TCustomControl::CreateParams(P);
  if (FBorderStyle == bsSingle) {
    if (Ctl3D())
      P.ExStyle |= WS_EX_CLIENTEDGE;
    else
      P.Style |= WS_BORDER;
  }
}

// The inset equals what Paint draws inside the client area: the border width, plus BevelWidth for
// each bevel that is not bvNone. With BorderWidth 2, both bevels present and BevelWidth 1,
// children are kept 4 pixels in from each side. The bsSingle frame is a window style, so it is not
// counted here.
void TCustomPanel::AdjustClientRect(TRect& R) {
  TCustomControl::AdjustClientRect(R);
  int Inset = FBorderWidth;
  if (FBevelOuter != bvNone) Inset += FBevelWidth;
  if (FBevelInner != bvNone) Inset += FBevelWidth;
  InflateRect(&R, -Inset, -Inset);
}

namespace {
// Lowered puts the shadow on the top and left, raised puts the highlight there, and bvSpace fills
// the width in the face colour. bvNone returns without shrinking R, so an absent bevel takes no
// space, as in AdjustClientRect.
void Bevel(TCanvas* C, TRect& R, TBevelCut Cut, TColor Face, int Width) {
  switch (Cut) {
    case bvNone: return;
    case bvLowered: Frame3D(C, R, clBtnShadow, clBtnHighlight, Width); return;
    case bvRaised: Frame3D(C, R, clBtnHighlight, clBtnShadow, Width); return;
    case bvSpace: Frame3D(C, R, Face, Face, Width); return;
  }
}
}  // namespace

// Each Frame3D call shrinks R in place, so the outer bevel, the border and the inner bevel nest
// inward in that order. The face fill and the caption then use whatever is left. This order must
// match the inset computed by AdjustClientRect.
void TCustomPanel::Paint() {
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  Bevel(C, R, FBevelOuter, Color(), FBevelWidth);
  Frame3D(C, R, Color(), Color(), FBorderWidth);
  Bevel(C, R, FBevelInner, Color(), FBevelWidth);
  C->Brush()->SetColor(Color());
  C->Brush()->SetStyle(bsSolid);
  C->FillRect(R);
  // The caption is drawn on one line, vertically centred in the inner rectangle. Left alignment
  // adds no flag because left is DrawText's default.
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

// Bevels and border change the client inset, so children are realigned before the panel is
// repainted.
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

// Widths below 1 are ignored without an error, so a bevel that is present is always at least one
// pixel wide.
void TCustomPanel::SetBevelWidth(TBevelWidth Value) {
  if (Value < 1 || FBevelWidth == Value) return;
  FBevelWidth = Value;
  BordersChanged();
}

// Negative values are ignored; 0 is allowed and leaves the outer and inner bevels touching.
void TCustomPanel::SetBorderWidth(TBorderWidth Value) {
  if (Value < 0 || FBorderWidth == Value) return;
  FBorderWidth = Value;
  BordersChanged();
}

// The border style is read only in CreateParams, so the window must be recreated for a change to
// show.
void TCustomPanel::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
}

// Text and font changes repaint the caption after the inherited handling. A Ctl3D change matters
// only with bsSingle, whose window style depends on it.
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

// The defaults given here match the field initialisers and the constructor, so properties left at
// these values are not written when streaming.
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

// ---- TBevel ----

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle.Include(csReplicatable);
  FWidth = 50;
  FHeight = 50;
}

void TBevel::SetShape(TBevelShape Value) {
  if (FShape == Value) return;
  FShape = Value;
  Invalidate();
}

void TBevel::SetStyle(TBevelStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  Invalidate();
}

// A spacer draws nothing at run time; while designing, a dotted outline with a clear brush makes
// it visible.
void TBevel::Paint() {
  TCanvas* C = Canvas();
  const TRect R = ClientRect();
  const int W = R.Width(), H = R.Height();
  if (FShape == bsSpacer) {
    if (ComponentState().Contains(csDesigning)) {
      C->Pen()->SetStyle(psDot);
      C->Pen()->SetColor(clBlack);
      C->Brush()->SetStyle(bsClear);
      C->Rectangle(R);
    }
    return;
  }
  const TColor Shadow = clBtnShadow, Light = clBtnHighlight;
  // Lowered puts the shadow colour on the first, top or left, line and the highlight on the
  // second; raised swaps them.
  const TColor First = FStyle == bsLowered ? Shadow : Light;
  const TColor Second = FStyle == bsLowered ? Light : Shadow;
  // Each fill sets a solid brush in the given colour and converts the width and height into an
  // exclusive right and bottom edge.
  auto Fill = [&](int X, int Y, int Width, int Height, TColor Color) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color);
    C->FillRect(TRect{X, Y, X + Width, Y + Height});
  };
  // A rectangle whose top and left lines are in TopLeft, the others in BottomRight.
  auto Box = [&](TRect B, TColor TopLeft, TColor BottomRight) {
    Fill(B.Left, B.Top, B.Width() - 1, 1, TopLeft);
    Fill(B.Left, B.Top, 1, B.Height() - 1, TopLeft);
    Fill(B.Left, B.Bottom - 1, B.Width(), 1, BottomRight);
    Fill(B.Right - 1, B.Top, 1, B.Height(), BottomRight);
  };
  switch (FShape) {
    case bsBox: Box(R, First, Second); break;
    case bsFrame:
      // Two rectangles one pixel apart, the second colour's below and right of the first's, drawn under it.
      Box({R.Left + 1, R.Top + 1, R.Right, R.Bottom}, Second, Second);
      Box({R.Left, R.Top, R.Right - 1, R.Bottom - 1}, First, First);
      break;
    case bsTopLine:
      Fill(R.Left, R.Top, W, 1, First);
      Fill(R.Left, R.Top + 1, W, 1, Second);
      break;
    case bsBottomLine:
      // Bottom and right lines use the last two pixels of the client area. In a 50-pixel-high
      // bevel these are rows 48 and 49.
      Fill(R.Left, R.Bottom - 2, W, 1, First);
      Fill(R.Left, R.Bottom - 1, W, 1, Second);
      break;
    case bsLeftLine:
      Fill(R.Left, R.Top, 1, H, First);
      Fill(R.Left + 1, R.Top, 1, H, Second);
      break;
    case bsRightLine:
      Fill(R.Right - 2, R.Top, 1, H, First);
      Fill(R.Right - 1, R.Top, 1, H, Second);
      break;
    case bsSpacer: break;
  }
}

// Shape and style defaults match the field initialisers in the header.
void TBevel::Publish(TPropertyList& L) {
  L.Property("Shape", &TBevel::Shape, &TBevel::SetShape, bsBox);
  L.Property("Style", &TBevel::Style, &TBevel::SetStyle, bsLowered);
}
