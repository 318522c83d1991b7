#pragma once
// Shared by the graphics tests: pixels of bitmaps and a component that publishes graphics objects.

#include <string>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Filer.h"
#include "platform/gdi/Objects.h"
#include "platform/vcl/Graphics.h"

// The bitmap's pixel at (X, Y) as a colour.
inline TColor PixelOf(TBitmap* Bitmap, int X, int Y) {
  return TColor(GetBitmapSurface(Bitmap->Handle())->PixelColor(X, Y));
}

// One character per pixel of a row: '#' where the pixel has colour Ink, '.' elsewhere.
inline std::string RowOf(TBitmap* Bitmap, int Y, TColor Ink) {
  std::string S;
  for (int X = 0; X < Bitmap->Width(); ++X) S += PixelOf(Bitmap, X, Y) == Ink ? '#' : '.';
  return S;
}

// A white colour bitmap of the given size.
inline TOwned<TBitmap> WhiteBitmap(int Width, int Height) {
  TOwned<TBitmap> B(New<TBitmap>());
  B->SetSize(Width, Height);
  return B;
}

class TGraphicsHolder : public TComponent {
  ZV_CLASS(TGraphicsHolder, TComponent)
  explicit TGraphicsHolder(TComponent* AOwner) : TComponent(AOwner) {
    FFont = New<TFont>();
    FPen = New<TPen>();
    FBrush = New<TBrush>();
    FGlyph = New<TBitmap>();
    FPicture = New<TPicture>();
  }
  ~TGraphicsHolder() override {
    FFont->Free();
    FPen->Free();
    FBrush->Free();
    FGlyph->Free();
    FPicture->Free();
  }
  static void Publish(TPropertyList& L) {
    L.Property("Color", &TGraphicsHolder::FColor, nullptr, clBtnFace).Idents("TColor");
    L.Property("Font", &TGraphicsHolder::Font, &TGraphicsHolder::SetFont);
    L.Property("Pen", &TGraphicsHolder::Pen, &TGraphicsHolder::SetPen);
    L.Property("Brush", &TGraphicsHolder::Brush, &TGraphicsHolder::SetBrush);
    L.Property("Glyph", &TGraphicsHolder::Glyph, &TGraphicsHolder::SetGlyph);
    L.Property("Picture", &TGraphicsHolder::Picture, &TGraphicsHolder::SetPicture);
  }
  TFont* Font() const { return FFont; }
  void SetFont(TFont* V) { FFont->Assign(V); }
  TPen* Pen() const { return FPen; }
  void SetPen(TPen* V) { FPen->Assign(V); }
  TBrush* Brush() const { return FBrush; }
  void SetBrush(TBrush* V) { FBrush->Assign(V); }
  TBitmap* Glyph() const { return FGlyph; }
  void SetGlyph(TBitmap* V) { FGlyph->Assign(V); }
  TPicture* Picture() const { return FPicture; }
  void SetPicture(TPicture* V) { FPicture->Assign(V); }

  TColor FColor = clBtnFace;

 private:
  TFont* FFont;
  TPen* FPen;
  TBrush* FBrush;
  TBitmap* FGlyph;
  TPicture* FPicture;
};
