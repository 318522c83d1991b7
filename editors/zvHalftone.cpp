// The halftone brush and its drawing routines.

#include "editors/zvHalftone.h"

#include "platform/vcl/Graphics.h"

namespace {

// The shared brush; null until InitializeHalftone makes it and again after FinalizeHalftone
// deletes it.
HBRUSH Halftone = nullptr;

// A memory DC with a bitmap of its own selected, freed together.
class TMemoryBitmap {
 public:
  // Mono gives a one-bit bitmap; otherwise the bitmap matches Like's format. The bitmap is
  // selected at construction, and FOld keeps what it replaced.
  TMemoryBitmap(HDC Like, int Width, int Height, bool Mono)
      : FDC(CreateCompatibleDC(Like)),
        FBitmap(Mono ? CreateBitmap(Width, Height, 1, 1, nullptr) : CreateCompatibleBitmap(Like, Width, Height)),
        FOld(SelectObject(FDC, FBitmap)) {}
  ~TMemoryBitmap() {
    // Puts the old object back first, so the bitmap is no longer selected when it is deleted.
    SelectObject(FDC, FOld);
    DeleteObject(FBitmap);
    DeleteDC(FDC);
  }
  TMemoryBitmap(const TMemoryBitmap&) = delete;
  TMemoryBitmap& operator=(const TMemoryBitmap&) = delete;
  HDC DC() const noexcept { return FDC; }

 private:
  HDC FDC;
  HBITMAP FBitmap;
  HGDIOBJ FOld;
};

}  // namespace

HBRUSH HalftoneBrush() { return Halftone; }

void InitializeHalftone() {
  // A second call keeps the existing brush and makes no new one.
  if (Halftone) return;
  HBITMAP Pattern = CreateBitmap(8, 8, 1, 1, nullptr);
  HDC DC = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Pattern);
  TRect All{0, 0, 8, 8};
  FillRect(DC, &All, HBRUSH(GetStockObject(WHITE_BRUSH)));
  // Pixels with even X + Y become black and the rest stay white. For example, (0,0) and (1,1) are
  // black, and (1,0) is white.
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X)
      if ((X + Y) % 2 == 0) SetPixel(DC, X, Y, 0);
  SelectObject(DC, Old);
  DeleteDC(DC);
  Halftone = CreatePatternBrush(Pattern);
  DeleteObject(Pattern);
}

void FinalizeHalftone() {
  if (Halftone) DeleteObject(Halftone);
  Halftone = nullptr;
}

void EnsureBitmapSize(TBitmap* Bitmap, int Width, int Height) {
  if (Bitmap->Width() < Width) Bitmap->SetWidth(Width);
  if (Bitmap->Height() < Height) Bitmap->SetHeight(Height);
}

void DrawHalftoneHighlight(HDC DC, const TRect& Rect) {
  const int W = Rect.Width(), H = Rect.Height();
  // Does nothing for an empty rectangle or before the brush exists.
  if (W <= 0 || H <= 0 || !Halftone) return;
  TMemoryBitmap Memory(DC, W, H, false);
  // The memory pattern takes the target's phase: its (0, 0) is the rectangle's corner on the device.
  TPoint Org{}, Corner{Rect.Left, Rect.Top};
  GetBrushOrgEx(DC, &Org);
  LPtoDP(DC, &Corner, 1);
  // Example: brush origin (0,0) and a corner at device (3,5) give a memory origin of (-3,-5), so
  // the two parities match.
  SetBrushOrgEx(Memory.DC(), Org.X - Corner.X, Org.Y - Corner.Y, nullptr);
  HGDIOBJ OldMemoryBrush = SelectObject(Memory.DC(), Halftone);
  PatBlt(Memory.DC(), 0, 0, W, H, PATCOPY);
  // Memory keeps the device's pixels where the pattern bit is 1 (odd parity) and black where it is
  // 0.
  BitBlt(Memory.DC(), 0, 0, W, H, DC, Rect.Left, Rect.Top, SRCAND);
  SelectObject(Memory.DC(), OldMemoryBrush);

  COLORREF OldText = SetTextColor(DC, GetSysColor(COLOR_HIGHLIGHT));
  COLORREF OldBack = SetBkColor(DC, 0);
  HGDIOBJ OldBrush = SelectObject(DC, Halftone);
  // Pattern 0 bits take the text colour (the highlight) and 1 bits take black; the OR then brings
  // back the saved pixels at odd parity.
  PatBlt(DC, Rect.Left, Rect.Top, W, H, PATCOPY);
  BitBlt(DC, Rect.Left, Rect.Top, W, H, Memory.DC(), 0, 0, SRCPAINT);
  SelectObject(DC, OldBrush);
  SetBkColor(DC, OldBack);
  SetTextColor(DC, OldText);
}

void DrawTransparentBitmap(HDC DC, HBRUSH Brush, const TRect& Rect, TBitmap* Bitmap) {
  const int W = Bitmap->Width(), H = Bitmap->Height();
  if (W <= 0 || H <= 0) return;
  TMemoryBitmap Colour(DC, W, H, false);
  BitBlt(Colour.DC(), 0, 0, W, H, Bitmap->Canvas()->Handle(), 0, 0, SRCCOPY);
  // Mask bits are 1 where the picture has the transparent colour.
  TMemoryBitmap Mask(DC, W, H, true);
  COLORREF OldColourBack = SetBkColor(Colour.DC(), ColorToRGB(Bitmap->TransparentColor()));
  // In a colour-to-mono copy, pixels equal to the background colour become 1 and all others 0.
  BitBlt(Mask.DC(), 0, 0, W, H, Colour.DC(), 0, 0, SRCCOPY);
  SetBkColor(Colour.DC(), OldColourBack);

  // When copied from mono, mask 0 bits read as black and 1 bits as white, so the raster operation
  // below takes the brush only where the picture had the transparent colour.
  SetTextColor(Colour.DC(), 0);
  SetBkColor(Colour.DC(), 0xFFFFFF);
  HGDIOBJ OldBrush = SelectObject(Colour.DC(), Brush);
  BitBlt(Colour.DC(), 0, 0, W, H, Mask.DC(), 0, 0, 0xE20746);  // ((D ^ P) & S) ^ D: the brush where S is 1
  SelectObject(Colour.DC(), OldBrush);
  BitBlt(DC, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(), Colour.DC(), 0, 0, SRCCOPY);
}
