#pragma once
// The shared 8 x 8 halftone brush and the drawing routines built on it: growing an off-screen bitmap,
// a 50 % highlight over a rectangle, and a bitmap copy with its transparent colour painted by a brush.
// The brush lives from the unit's start-up to its shut-down (RegisterEditorUnits).

#include "platform/gdi/Gdi.h"

class TBitmap;

// The halftone brush: a checkerboard of single pixels, 0 where x and y have the same parity; nullptr
// while the unit is not started.
HBRUSH HalftoneBrush();

// Grows the bitmap to at least Width x Height; never shrinks it.
void EnsureBitmapSize(TBitmap* Bitmap, int Width, int Height);
// Overlays Rect with the highlight colour on every other pixel: a pixel takes it when its distance
// from the DC's brush origin, x plus y, is even, and keeps its colour otherwise; so separate calls join
// without a seam.
void DrawHalftoneHighlight(HDC DC, const TRect& Rect);
// Copies the bitmap unscaled to Rect's top-left corner, no more than Rect's size, with every pixel of
// its transparent colour painted with Brush.
void DrawTransparentBitmap(HDC DC, HBRUSH Brush, const TRect& Rect, TBitmap* Bitmap);

// Unit start-up and shut-down (the unit registry runs each once).
void InitializeHalftone();
void FinalizeHalftone();
