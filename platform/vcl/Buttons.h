#pragma once
// The speed button: a windowless button with a glyph and a caption, flat or raised, that can stay down
// as one of a group; and the bit button, a push button with a glyph beside its caption.

#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
ZV_ENUM_NAMES(TButtonLayout, "blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom")
enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };
using TNumGlyphs = int;

class TSpeedButton : public TGraphicControl {
  ZV_CLASS(TSpeedButton, TGraphicControl)
  explicit TSpeedButton(TComponent* AOwner);
  ~TSpeedButton() override;
  static void Publish(TPropertyList& L);

  // In a group (GroupIndex not 0) a button stays down until another of the group goes down, or, with
  // AllowAllUp, until it is clicked again.
  bool AllowAllUp() const noexcept { return FAllowAllUp; }
  void SetAllowAllUp(bool Value);
  bool Down() const noexcept { return FDown; }
  void SetDown(bool Value);
  int GroupIndex() const noexcept { return FGroupIndex; }
  void SetGroupIndex(int Value);
  // Drawn without a frame until the pointer is over it.
  bool Flat() const noexcept { return FFlat; }
  void SetFlat(bool Value);
  // Up to four images side by side: up, disabled, down, stays-down. The bottom-left pixel's colour is
  // transparent.
  TBitmap* Glyph() const noexcept { return FGlyph; }
  void SetGlyph(TBitmap* Value) { FGlyph->Assign(Value); }
  TNumGlyphs NumGlyphs() const noexcept { return FNumGlyphs; }
  void SetNumGlyphs(TNumGlyphs Value);
  TButtonLayout Layout() const noexcept { return FLayout; }
  void SetLayout(TButtonLayout Value);
  // Pixels from the edge to the glyph; -1 centres glyph and caption.
  int Margin() const noexcept { return FMargin; }
  void SetMargin(int Value);
  // Pixels between glyph and caption.
  int Spacing() const noexcept { return FSpacing; }
  void SetSpacing(int Value);
  bool Transparent() const noexcept { return FTransparent; }
  void SetTransparent(bool Value);
  TButtonState State() const noexcept { return FState; }
  void Click() override;

 protected:
  void Paint() override;
  void Dispatch(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  void GlyphChanged(TObject* Sender);
  void UpdateExclusive();
  void DrawGlyph(HDC DC, TPoint At, TButtonState State);

  TBitmap* FGlyph = nullptr;
  TButtonState FState = bsUp;
  bool FAllowAllUp = false;
  bool FDown = false;
  bool FDragging = false;
  bool FFlat = false;
  bool FMouseInControl = false;
  bool FTransparent = true;
  int FGroupIndex = 0;
  TNumGlyphs FNumGlyphs = 1;
  TButtonLayout FLayout = blGlyphLeft;
  int FMargin = -1;
  int FSpacing = 4;
};

// A push button with a glyph: up to three images side by side (up, disabled, down), the bottom-left
// pixel's colour transparent; without a disabled image the glyph is drawn embossed.
class TBitBtn : public TButton {
  ZV_CLASS(TBitBtn, TButton)
  explicit TBitBtn(TComponent* AOwner);
  ~TBitBtn() override;
  static void Publish(TPropertyList& L);

  TBitmap* Glyph() const noexcept { return FGlyph; }
  void SetGlyph(TBitmap* Value) { FGlyph->Assign(Value); }
  TNumGlyphs NumGlyphs() const noexcept { return FNumGlyphs; }
  void SetNumGlyphs(TNumGlyphs Value);
  TButtonLayout Layout() const noexcept { return FLayout; }
  void SetLayout(TButtonLayout Value);
  // Pixels from the edge to the glyph; -1 centres glyph and caption.
  int Margin() const noexcept { return FMargin; }
  void SetMargin(int Value);
  int Spacing() const noexcept { return FSpacing; }
  void SetSpacing(int Value);

 protected:
  void PaintWindow(HDC DC) override;

 private:
  TBitmap* FGlyph = nullptr;
  TNumGlyphs FNumGlyphs = 1;
  TButtonLayout FLayout = blGlyphLeft;
  int FMargin = -1;
  int FSpacing = 4;
};
