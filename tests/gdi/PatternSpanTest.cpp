// Pattern blits narrower than the pattern (the dotted lines of trees) against the same blit drawn wide:
// every pixel inside the narrow rectangle must match.

#include "GdiFixture.h"

#include <vector>

namespace {

// A background where every pixel differs, so that a wrong or missed pixel shows.
void Noise(TSurface& S) {
  for (int Y = 0; Y < S.Height(); ++Y)
    for (int X = 0; X < S.Width(); ++X) S.SetPixel(X, Y, DWORD(X * 2654435761u ^ Y * 40503u) & 0xFFFFFF);
}

struct BrushKind {
  const char* Name;
  HBRUSH (*Make)();
  int BkMode;
};

HBRUSH TreeDots() {
  const BYTE Bits[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  HBITMAP Pattern = CreateBitmap(8, 8, 1, 1, Bits);
  HBRUSH B = CreatePatternBrush(Pattern);
  DeleteObject(Pattern);
  return B;
}

HBRUSH ColourPattern() {
  HDC Dc = CreateCompatibleDC(0);
  HBITMAP Pattern = CreateCompatibleBitmap(0, 5, 3);  // a period that is not a power of two
  TSurface* S = GetBitmapSurface(Pattern);
  for (int Y = 0; Y < 3; ++Y)
    for (int X = 0; X < 5; ++X) S->SetPixel(X, Y, DWORD(0x103050 * (X + 1) + 0x070301 * Y));
  HBRUSH B = CreatePatternBrush(Pattern);
  DeleteObject(Pattern);
  DeleteDC(Dc);
  return B;
}

HBRUSH Hatch() { return CreateHatchBrush(HS_DIAGCROSS, RGB(200, 10, 10)); }

TEST(PatternSpans, NarrowBlitsMatchTheWideOnes) {
  const std::vector<BrushKind> Brushes{{"tree dots", TreeDots, OPAQUE},
                                       {"colour pattern", ColourPattern, OPAQUE},
                                       {"hatch, opaque", Hatch, OPAQUE},
                                       {"hatch, transparent", Hatch, TRANSPARENT}};
  const std::vector<DWORD> Rops{PATCOPY, PATINVERT, 0x00A000C9 /* pattern and destination */};
  const std::vector<TPoint> Orgs{{0, 0}, {3, 5}, {7, 1}};
  for (const auto& K : Brushes) {
    for (DWORD Rop : Rops) {
      for (TPoint Org : Orgs) {
        for (int W = 1; W <= 9; ++W) {
          for (int X : {0, 5, 13}) {
            TMemoryDC Narrow(40, 24), Wide(40, 24);
            Noise(*Narrow.Surface());
            Noise(*Wide.Surface());
            HBRUSH B = K.Make();
            for (HDC Dc : {Narrow.DC, Wide.DC}) {
              SelectObject(Dc, B);
              SetBrushOrgEx(Dc, Org.X, Org.Y, nullptr);
              SetTextColor(Dc, RGB(128, 128, 128));
              SetBkColor(Dc, RGB(250, 240, 230));
              SetBkMode(Dc, K.BkMode);
            }
            PatBlt(Narrow, X, 2, W, 19, Rop);
            PatBlt(Wide, 0, 2, 40, 19, Rop);
            for (HDC Dc : {Narrow.DC, Wide.DC}) SelectObject(Dc, GetStockObject(WHITE_BRUSH));
            DeleteObject(B);
            for (int Y = 2; Y < 21; ++Y)
              for (int Px = X; Px < X + W; ++Px)
                ASSERT_EQ(Narrow.At(Px, Y), Wide.At(Px, Y))
                    << K.Name << " rop " << std::hex << Rop << std::dec << " org " << Org.X << "," << Org.Y
                    << " width " << W << " at " << Px << "," << Y;
          }
        }
      }
    }
  }
}

// Region fills with a patterned brush: the whole rectangle at once against one column at a time.
TEST(PatternSpans, WideFillsMatchColumnByColumn) {
  const std::vector<BrushKind> Brushes{{"tree dots", TreeDots, OPAQUE},
                                       {"colour pattern", ColourPattern, OPAQUE},
                                       {"hatch, transparent", Hatch, TRANSPARENT}};
  for (const auto& K : Brushes) {
    for (int Rop2 : {R2_COPYPEN, R2_XORPEN, R2_MASKPEN}) {
      for (TPoint Org : {TPoint{0, 0}, TPoint{5, 3}}) {
        TMemoryDC Whole(40, 24), Columns(40, 24);
        Noise(*Whole.Surface());
        Noise(*Columns.Surface());
        HBRUSH B = K.Make();
        for (HDC Dc : {Whole.DC, Columns.DC}) {
          SelectObject(Dc, B);
          SetBrushOrgEx(Dc, Org.X, Org.Y, nullptr);
          SetTextColor(Dc, RGB(128, 128, 128));
          SetBkColor(Dc, RGB(250, 240, 230));
          SetBkMode(Dc, K.BkMode);
          SetROP2(Dc, Rop2);
        }
        // Two spans a row (the second region rectangle beside the first), of 29 and 8 pixels.
        HRGN Rgn = CreateRectRgn(3, 2, 32, 21);
        HRGN Second = CreateRectRgn(33, 2, 41, 21);
        CombineRgn(Rgn, Rgn, Second, RGN_OR);
        PaintRgn(Whole, Rgn);
        for (int X = 3; X < 41; ++X) {
          HRGN Column = CreateRectRgn(X, 2, X + 1, 21);
          CombineRgn(Column, Column, Rgn, RGN_AND);
          PaintRgn(Columns, Column);
          DeleteObject(Column);
        }
        DeleteObject(Second);
        DeleteObject(Rgn);
        for (HDC Dc : {Whole.DC, Columns.DC}) SelectObject(Dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(B);
        for (int Y = 0; Y < 24; ++Y)
          for (int X = 0; X < 40; ++X)
            ASSERT_EQ(Whole.At(X, Y), Columns.At(X, Y))
                << K.Name << " rop2 " << Rop2 << " org " << Org.X << "," << Org.Y << " at " << X << "," << Y;
      }
    }
  }
}

}  // namespace
