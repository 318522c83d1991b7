// TSpeedButton and TBitBtn.

#include "platform/vcl/Buttons.h"

#include <algorithm>

#include "platform/win/Windows.h"

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle = {csCaptureMouse, csDoubleClicks};
  FWidth = 23;
  FHeight = 22;
  FGlyph = New<TBitmap>();
  // The glyph's OnChange is routed to GlyphChanged, so NumGlyphs is derived again and the button
  // repainted whenever the bitmap reports a change.
  FGlyph->OnChange = [this](TObject* Sender) { GlyphChanged(Sender); };
}

TSpeedButton::~TSpeedButton() { FGlyph->Free(); }

// Derives the image count from the bitmap's shape only when the width is an exact multiple of the
// height. For example, 64x16 gives 4 images. 80x16 gives 5, which falls back to 1. For 50x16 the
// ratio is not whole, so FNumGlyphs is left as it was. The repaint happens in every case.
void TSpeedButton::GlyphChanged(TObject*) {
  const int W = FGlyph->Width(), H = FGlyph->Height();
  if (W > 0 && H > 0 && W % H == 0) {
    const int N = W / H;
    FNumGlyphs = N > 4 ? 1 : N;
  }
  Invalidate();
}

void TSpeedButton::SetAllowAllUp(bool Value) {
  if (FAllowAllUp == Value) return;
  FAllowAllUp = Value;
  // Broadcasts to the group so that each sibling copies this AllowAllUp value in Dispatch, keeping
  // one setting per group.
  UpdateExclusive();
}

void TSpeedButton::SetDown(bool Value) {
  // An ungrouped button can never be down, so a request to go down is turned into false.
  if (FGroupIndex == 0) Value = false;
  if (Value == FDown) return;
  // Value differs from FDown here, so this blocks releasing a down button unless AllowAllUp is
  // set. Without it, only a sibling's CM_BUTTONPRESSED in Dispatch clears FDown.
  if (FDown && !FAllowAllUp) return;
  FDown = Value;
  FState = Value ? bsExclusive : bsUp;
  Invalidate();
  // Only going down notifies the group, which makes a down sibling release.
  if (Value) UpdateExclusive();
}

void TSpeedButton::SetGroupIndex(int Value) {
  if (FGroupIndex == Value) return;
  FGroupIndex = Value;
  UpdateExclusive();
}

// Tells the other buttons of the group on the same parent.
void TSpeedButton::UpdateExclusive() {
  if (FGroupIndex == 0 || !FParent) return;
  // WParam carries the group index and LParam this button's address; Dispatch on each sibling
  // compares both before acting.
  TMessage M{CM_BUTTONPRESSED, WPARAM(FGroupIndex), LPARAM(this), 0};
  FParent->Broadcast(M);
}

void TSpeedButton::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  Invalidate();
}

void TSpeedButton::SetNumGlyphs(TNumGlyphs Value) {
  // Out-of-range counts are pulled into 1..4, e.g. 6 becomes 4 and 0 becomes 1, before the
  // equality check.
  Value = std::clamp(Value, 1, 4);
  if (FNumGlyphs == Value) return;
  FNumGlyphs = Value;
  Invalidate();
}

void TSpeedButton::SetLayout(TButtonLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  Invalidate();
}

void TSpeedButton::SetMargin(int Value) {
  // Values below -1 are ignored without error; -1 is the centring value that LayOutGlyphAndCaption
  // tests as Margin < 0.
  if (FMargin == Value || Value < -1) return;
  FMargin = Value;
  Invalidate();
}

void TSpeedButton::SetSpacing(int Value) {
  if (FSpacing == Value) return;
  FSpacing = Value;
  Invalidate();
}

void TSpeedButton::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Invalidate();
}

void TSpeedButton::Click() { TGraphicControl::Click(); }

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  // Only the left button on an enabled control starts tracking. A button that is already down
  // keeps its bsExclusive look instead of showing bsDown.
  if (Button != mbLeft || !Enabled()) return;
  if (!FDown) {
    FState = bsDown;
    Invalidate();
  }
  FDragging = true;
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!FDragging) return;
  // Hit-tests against the control's own size in client coordinates. Inside shows bsDown, outside
  // shows the resting state, and a down button stays bsExclusive either way. Repaints only when
  // the state actually changes.
  const bool Inside = X >= 0 && X < FWidth && Y >= 0 && Y < FHeight;
  TButtonState NewState = FDown ? bsExclusive : bsUp;
  if (Inside) NewState = FDown ? bsExclusive : bsDown;
  if (NewState != FState) {
    FState = NewState;
    Invalidate();
  }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!FDragging) return;
  FDragging = false;
  // Releasing inside the bounds counts as a click; releasing outside cancels it.
  const bool DoClick = X >= 0 && X < FWidth && Y >= 0 && Y < FHeight;
  if (FGroupIndex == 0) {
    FState = bsUp;
    Invalidate();
  } else if (DoClick) {
    // SetDown may refuse to release when AllowAllUp is off. FDown then stays true and FState keeps
    // the bsExclusive set during the drag.
    SetDown(!FDown);
    if (!FDown) FState = bsUp;
    Invalidate();
  } else {
    FState = FDown ? bsExclusive : bsUp;
    Invalidate();
  }
  // Click fires after the state update, so click handlers already see the new Down value.
  if (DoClick) Click();
}

void TSpeedButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case CM_BUTTONPRESSED: {
      auto* Sender = reinterpret_cast<TSpeedButton*>(M.LParam);
      // Acts only on messages for this group that were sent by another button, read back from
      // LParam as UpdateExclusive packed it.
      if (int(M.WParam) == FGroupIndex && Sender != this && Sender) {
        // Releases by writing the fields directly rather than through SetDown, which would refuse
        // without AllowAllUp and broadcast again.
        if (Sender->FDown && FDown) {
          FDown = false;
          FState = bsUp;
          Invalidate();
        }
        FAllowAllUp = Sender->FAllowAllUp;
      }
      // Returns without passing the message on to inherited::Dispatch.
      return;
    }
    case CM_MOUSEENTER:
      FMouseInControl = true;
      // Only flat buttons draw a hover frame (see Paint), so only they repaint on enter and leave.
      if (FFlat && Enabled()) Invalidate();
      break;
    case CM_MOUSELEAVE:
      FMouseInControl = false;
      if (FFlat && Enabled()) Invalidate();
      break;
    case CM_DIALOGCHAR:
      // The accelerator fires only when the character matches the caption and the button, and its
      // parent, can be seen. Result 1 marks it handled and skips inherited::Dispatch.
      if (IsAccel(WORD(M.WParam), GetText()) && Enabled() && Visible() && FParent && FParent->Showing()) {
        Click();
        M.Result = 1;
        return;
      }
      break;
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      // The default handling runs first, then a repaint, since each of these changes the button's
      // look.
      inherited::Dispatch(M);
      Invalidate();
      return;
    default: break;
  }
  inherited::Dispatch(M);
}

namespace {

// The checkered face of a button that stays down.
void FillChecked(HDC DC, const TRect& R) {
  const COLORREF Face = GetSysColor(COLOR_BTNFACE), Light = GetSysColor(COLOR_BTNHIGHLIGHT);
  HBITMAP Pattern = CreateBitmap(8, 8, 1, 32, nullptr);
  HDC Mem = CreateCompatibleDC(DC);
  HGDIOBJ Old = SelectObject(Mem, Pattern);
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X) SetPixelV(Mem, X, Y, ((X + Y) & 1) ? Face : Light);
  // Restoring the old object first means the bitmap is no longer selected into a DC when it is
  // later deleted; GDI does not delete selected objects.
  SelectObject(Mem, Old);
  DeleteDC(Mem);
  HBRUSH Brush = CreatePatternBrush(Pattern);
  FillRect(DC, &R, Brush);
  DeleteObject(Brush);
  DeleteObject(Pattern);
}

}  // namespace

namespace {

void DrawButtonGlyph(HDC DC, TBitmap* Glyph, int NumGlyphs, TPoint At, TButtonState State) {
  if (Glyph->Empty()) return;
  // Each image is one equal-width cell, e.g. 64 wide with 4 images gives 16-pixel cells, and image
  // 3 starts at x=48.
  const int W = Glyph->Width() / NumGlyphs, H = Glyph->Height();
  int Index = 0;
  switch (State) {
    case bsUp: Index = 0; break;
    // Index -1 means no disabled image, which is handled by the emboss below. Down and stays-down
    // fall back to lower images when fewer exist.
    case bsDisabled: Index = NumGlyphs > 1 ? 1 : -1; break;
    case bsDown: Index = NumGlyphs > 2 ? 2 : 0; break;
    case bsExclusive: Index = NumGlyphs > 3 ? 3 : (NumGlyphs > 2 ? 2 : 0); break;
  }
  HDC Src = Glyph->Canvas()->Handle();
  const COLORREF Clear = ColorToRGB(Glyph->TransparentColor());
  if (Index >= 0) {
    // Pixels of the glyph's transparent colour are not copied, so the face shows through.
    TransparentBlt(DC, At.X, At.Y, W, H, Src, Index * W, 0, W, H, Clear);
    return;
  }
  // No disabled image: emboss the first one, a light copy below a shadow one.
  const COLORREF Light = GetSysColor(COLOR_BTNHIGHLIGHT), Shadow = GetSysColor(COLOR_BTNSHADOW);
  // Two passes: first a highlight copy shifted by (1,1), then a shadow copy in place on top. Both
  // read from the first cell, since X runs only over 0..W.
  for (int Pass = 0; Pass < 2; ++Pass)
    for (int Y = 0; Y < H; ++Y)
      for (int X = 0; X < W; ++X) {
        const COLORREF C = GetPixel(Src, X, Y);
        if (C == Clear) continue;
        // Brightness is weighted 30/59/11 per cent. Pixels at 192 or above are skipped, e.g. white
        // (255) is skipped and mid grey (128) drawn, so only the darker parts form the embossed
        // shape.
        const int Luma = (GetRValue(C) * 30 + GetGValue(C) * 59 + GetBValue(C) * 11) / 100;
        if (Luma >= 192) continue;
        if (Pass == 0)
          SetPixelV(DC, At.X + X + 1, At.Y + Y + 1, Light);
        else
          SetPixelV(DC, At.X + X, At.Y + Y, Shadow);
      }
}

void LayOutGlyphAndCaption(const TRect& Client, TSize Glyph, TSize Text, TButtonLayout Layout, int Margin,
                           int Spacing, TPoint& GlyphAt, TPoint& TextAt) {
  const bool Horizontal = Layout == blGlyphLeft || Layout == blGlyphRight;
  // The gap counts only when both glyph and text have width, and a negative Spacing counts as 0.
  const int Gap = (Glyph.cx && Text.cx) ? std::max(0, Spacing) : 0;
  const int Along = Horizontal ? Client.Width() : Client.Height();
  const int Total = Horizontal ? Glyph.cx + Gap + Text.cx : Glyph.cy + Gap + Text.cy;
  // With Margin -1 the whole glyph-gap-text block is centred. Example: width 100, glyph 16, text
  // 40, gap 4 gives total 60 and Start 20, so glyph-left puts the glyph at 20 and the text at 40.
  const int Start = Margin < 0 ? (Along - Total) / 2 : Margin;
  if (Horizontal) {
    GlyphAt.Y = Client.Top + (Client.Height() - Glyph.cy) / 2;
    TextAt.Y = Client.Top + (Client.Height() - Text.cy) / 2;
    if (Layout == blGlyphLeft) {
      GlyphAt.X = Start;
      TextAt.X = Start + Glyph.cx + Gap;
    } else {
      // For right and bottom layouts Start is measured from the far edge and the text goes before
      // the glyph. With the numbers above, the glyph is at 100-20-16=64 and the text at
      // 64-4-40=20.
      GlyphAt.X = Along - Start - Glyph.cx;
      TextAt.X = GlyphAt.X - Gap - Text.cx;
    }
    GlyphAt.X += Client.Left;
    TextAt.X += Client.Left;
  } else {
    GlyphAt.X = Client.Left + (Client.Width() - Glyph.cx) / 2;
    TextAt.X = Client.Left + (Client.Width() - Text.cx) / 2;
    if (Layout == blGlyphTop) {
      GlyphAt.Y = Start;
      TextAt.Y = Start + Glyph.cy + Gap;
    } else {
      GlyphAt.Y = Along - Start - Glyph.cy;
      TextAt.Y = GlyphAt.Y - Gap - Text.cy;
    }
    GlyphAt.Y += Client.Top;
    TextAt.Y += Client.Top;
  }
}

void DrawButtonCaption(HDC DC, const std::string& Caption, TRect R, bool Disabled, TColor Color) {
  // Transparent background mode lets the face and checkers show behind the letters.
  SetBkMode(DC, TRANSPARENT);
  if (Disabled) {
    // Disabled text is drawn twice: highlight shifted by (1,1), then shadow in place over it,
    // giving an etched look.
    TRect Light = R;
    OffsetRect(&Light, 1, 1);
    SetTextColor(DC, GetSysColor(COLOR_BTNHIGHLIGHT));
    ::DrawText(DC, Caption.c_str(), int(Caption.size()), &Light, DT_SINGLELINE);
    SetTextColor(DC, GetSysColor(COLOR_BTNSHADOW));
  } else {
    SetTextColor(DC, ColorToRGB(Color));
  }
  ::DrawText(DC, Caption.c_str(), int(Caption.size()), &R, DT_SINGLELINE);
}

}  // namespace

void TSpeedButton::DrawGlyph(HDC DC, TPoint At, TButtonState State) { DrawButtonGlyph(DC, FGlyph, FNumGlyphs, At, State); }

void TSpeedButton::Paint() {
  TCanvas* C = Canvas();
  HDC DC = C->Handle();
  const TRect Client = ClientRect();
  TButtonState State = Enabled() ? FState : bsDisabled;
  if (!Enabled() && FDown) State = bsDisabled;
  // Pushed comes from FState, not State, so a disabled button that is down is still drawn sunken.
  const bool Pushed = FState == bsDown || FState == bsExclusive;
  TRect Face = Client;
  if (FFlat) {
    // A transparent flat button fills its face only while pushed.
    if (!FTransparent || Pushed) {
      C->Brush()->SetColor(Color());
      C->Brush()->SetStyle(bsSolid);
      C->FillRect(Face);
    }
    if (FState == bsExclusive) FillChecked(DC, Face);
    if (Pushed) {
      DrawEdge(DC, &Face, BDR_SUNKENOUTER, BF_RECT);
    } else if (FMouseInControl && Enabled()) {
      DrawEdge(DC, &Face, BDR_RAISEDINNER, BF_RECT);
    }
  } else {
    DrawFrameControl(DC, &Face, DFC_BUTTON, DFCS_BUTTONPUSH | (Pushed ? DFCS_PUSHED : 0u));
    if (FState == bsExclusive) {
      TRect Inner = Client;
      // Insets the checkers by 2 pixels so the frame drawn by DrawFrameControl stays visible.
      InflateRect(&Inner, -2, -2);
      FillChecked(DC, Inner);
    }
  }

  // Glyph and caption, laid out together.
  const std::string Caption = GetText();
  C->SetFont(Font());
  TSize Text{};
  if (!Caption.empty()) {
    // With DT_CALCRECT, DrawText only measures: it widens the rectangle to fit the single line and
    // draws nothing.
    TRect Calc{0, 0, Client.Width(), 0};
    ::DrawText(DC, Caption.c_str(), int(Caption.size()), &Calc, DT_SINGLELINE | DT_CALCRECT);
    Text = {Calc.Width(), Calc.Height()};
  }
  // An empty glyph has zero size, so the gap drops out and the caption is laid out alone.
  const TSize Glyph = FGlyph->Empty() ? TSize{} : TSize{FGlyph->Width() / FNumGlyphs, FGlyph->Height()};
  TPoint GlyphAt, TextAt;
  LayOutGlyphAndCaption(Client, Glyph, Text, FLayout, FMargin, FSpacing, GlyphAt, TextAt);
  // Pushed content moves one pixel down and right to follow the sunken face.
  if (Pushed) {
    GlyphAt.X += 1;
    GlyphAt.Y += 1;
    TextAt.X += 1;
    TextAt.Y += 1;
  }
  DrawGlyph(DC, GlyphAt, State);
  if (!Caption.empty()) DrawButtonCaption(DC, Caption, Bounds(TextAt.X, TextAt.Y, Text.cx, Text.cy), State == bsDisabled, Font()->Color());
}

void TSpeedButton::Publish(TPropertyList& L) {
  // Each property is registered with its getter, setter and a default equal to the field
  // initialiser. Caption and Glyph are registered without a default.
  L.Property("AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp, false);
  L.Property("Caption", &TSpeedButton::Caption, &TSpeedButton::SetCaption);
  L.Property("Down", &TSpeedButton::Down, &TSpeedButton::SetDown, false);
  L.Property("Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat, false);
  L.Property("Glyph", &TSpeedButton::Glyph, &TSpeedButton::SetGlyph);
  L.Property("GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex, 0);
  L.Property("Layout", &TSpeedButton::Layout, &TSpeedButton::SetLayout, blGlyphLeft);
  L.Property("Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin, -1);
  L.Property("NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs, 1);
  L.Property("Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing, 4);
  L.Property("Transparent", &TSpeedButton::Transparent, &TSpeedButton::SetTransparent, true);
}

// ---- TBitBtn ----

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner) {
  FGlyph = New<TBitmap>();
  FGlyph->OnChange = [this](TObject*) {
    const int W = FGlyph->Width(), H = FGlyph->Height();
    // Unlike the speed button, a ratio above 3 leaves the count unchanged instead of resetting it
    // to 1, e.g. 64x16 keeps the earlier count.
    if (W > 0 && H > 0 && W % H == 0 && W / H <= 3) FNumGlyphs = W / H;
    Invalidate();
  };
}

TBitBtn::~TBitBtn() { FGlyph->Free(); }

void TBitBtn::SetNumGlyphs(TNumGlyphs Value) {
  // Counts are pulled into 1..3, since this button has no stays-down image.
  Value = std::clamp(Value, 1, 3);
  if (FNumGlyphs == Value) return;
  FNumGlyphs = Value;
  Invalidate();
}

void TBitBtn::SetLayout(TButtonLayout Value) {
  if (FLayout == Value) return;
  FLayout = Value;
  Invalidate();
}

void TBitBtn::SetMargin(int Value) {
  if (FMargin == Value || Value < -1) return;
  FMargin = Value;
  Invalidate();
}

void TBitBtn::SetSpacing(int Value) {
  if (FSpacing == Value) return;
  FSpacing = Value;
  Invalidate();
}

void TBitBtn::PaintWindow(HDC DC) {
  // The base face is drawn first. The glyph and caption go inside a 2-pixel inset, and the focus
  // rectangle is drawn last so it lies on top.
  TButton::PaintFace(DC);
  TRect R = ClientRect();
  InflateRect(&R, -2, -2);
  // The button looks pushed while held by the mouse or by the space bar.
  const bool Down = FPressed || FSpaceDown;
  const bool Disabled = !Enabled();
  const std::string Caption = GetText();
  // The button font is selected for both measuring and drawing, and the old font is restored
  // before the focus rectangle.
  HGDIOBJ OldFont = SelectObject(DC, Font()->Handle());
  TSize Text{};
  if (!Caption.empty()) {
    TRect Calc{0, 0, R.Width(), 0};
    ::DrawText(DC, Caption.c_str(), int(Caption.size()), &Calc, DT_SINGLELINE | DT_CALCRECT);
    Text = {Calc.Width(), Calc.Height()};
  }
  const TSize Glyph = FGlyph->Empty() ? TSize{} : TSize{FGlyph->Width() / FNumGlyphs, FGlyph->Height()};
  TPoint GlyphAt, TextAt;
  LayOutGlyphAndCaption(R, Glyph, Text, FLayout, FMargin, FSpacing, GlyphAt, TextAt);
  if (Down) {
    GlyphAt = {GlyphAt.X + 1, GlyphAt.Y + 1};
    TextAt = {TextAt.X + 1, TextAt.Y + 1};
  }
  // Disabled takes precedence over down; bsExclusive is never used here.
  DrawButtonGlyph(DC, FGlyph, FNumGlyphs, GlyphAt, Disabled ? bsDisabled : Down ? bsDown : bsUp);
  if (!Caption.empty())
    DrawButtonCaption(DC, Caption, Bounds(TextAt.X, TextAt.Y, Text.cx, Text.cy), Disabled, Font()->Color());
  SelectObject(DC, OldFont);
  TButton::PaintFocus(DC);
}

void TBitBtn::Publish(TPropertyList& L) {
  L.Property("Glyph", &TBitBtn::Glyph, &TBitBtn::SetGlyph);
  L.Property("Layout", &TBitBtn::Layout, &TBitBtn::SetLayout, blGlyphLeft);
  L.Property("Margin", &TBitBtn::Margin, &TBitBtn::SetMargin, -1);
  L.Property("NumGlyphs", &TBitBtn::NumGlyphs, &TBitBtn::SetNumGlyphs, 1);
  L.Property("Spacing", &TBitBtn::Spacing, &TBitBtn::SetSpacing, 4);
}
