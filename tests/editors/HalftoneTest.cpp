// The halftone brush and its routines, on memory DCs.

#include "editors/zvHalftone.h"

#include "EditorsFixture.h"
#include "platform/vcl/Graphics.h"

namespace {

// The stripe colours cycle across the canvas's columns.
constexpr COLORREF HalftoneStripes[] = {0x0000C0, 0x00C000, 0xC00000, 0x00C0C0};

// A colour memory DC whose columns are coloured stripes, three pixels wide.
class Canvas {
 public:
  // Members are declared in the order FDC, FBitmap, FOld, so SelectObject runs only after both the
  // DC and the bitmap exist. Reordering the fields would break this.
  Canvas(int Width, int Height)
      : FDC(CreateCompatibleDC(nullptr)), FBitmap(CreateCompatibleBitmap(nullptr, Width, Height)),
        FOld(SelectObject(FDC, FBitmap)), FWidth(Width), FHeight(Height) {
    // Fills one-pixel columns with each column's stripe colour.
    for (int X = 0; X < Width; ++X) {
      HBRUSH B = CreateSolidBrush(Stripe(X));
      TRect R{X, 0, X + 1, Height};
      FillRect(FDC, &R, B);
      DeleteObject(B);
    }
  }
  ~Canvas() {
    // The original object is selected back before the bitmap is deleted, since a bitmap should not
    // be deleted while it is selected into a DC.
    SelectObject(FDC, FOld);
    DeleteObject(FBitmap);
    DeleteDC(FDC);
  }
  // Stripes are three columns wide and four colours long; for example, X = 7 gives 7 / 3 = 2, the
  // third colour.
  static COLORREF Stripe(int X) { return HalftoneStripes[(X / 3) % 4]; }
  HDC DC() const { return FDC; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }

 private:
  HDC FDC;
  HBITMAP FBitmap;
  HGDIOBJ FOld;
  int FWidth, FHeight;
};

class HalftoneTest : public EditorsTest {};

struct HighlightCase {
  TRect Rect;
  TPoint BrushOrg;
};

TEST_F(HalftoneTest, HighlightIsACheckerboardAnchoredAtTheBrushOrigin) {
  const COLORREF Highlight = GetSysColor(COLOR_HIGHLIGHT);
  const HighlightCase Cases[] = {
      {{2, 2, 14, 10}, {0, 0}},   // even corner
      {{3, 5, 16, 12}, {0, 0}},   // odd corner
      {{3, 4, 15, 11}, {1, 0}},   // moved brush origin
      {{0, 1, 20, 2}, {5, 3}},    // a single row
  };
  for (const HighlightCase& C : Cases) {
    SCOPED_TRACE(C.Rect.Left * 1000 + C.Rect.Top * 10 + C.BrushOrg.X);
    Canvas Target(24, 16);
    SetBrushOrgEx(Target.DC(), C.BrushOrg.X, C.BrushOrg.Y, nullptr);
    // Comparing the GDI object count before and after checks that the routine leaves no objects
    // behind.
    const int Objects = GdiObjectCount();
    DrawHalftoneHighlight(Target.DC(), C.Rect);
    EXPECT_EQ(GdiObjectCount(), Objects);
    int Wrong = 0;
    for (int Y = 0; Y < Target.Height(); ++Y)
      for (int X = 0; X < Target.Width(); ++X) {
        TPoint P{X, Y};
        const bool Inside = PtInRect(&C.Rect, P);
        // The parity is taken relative to the brush origin. With origin (1, 0), pixel (3, 4) gives
        // (2 + 4) % 2 = 0, so it is lit.
        const bool Lit = Inside && ((X - C.BrushOrg.X) + (Y - C.BrushOrg.Y)) % 2 == 0;
        const COLORREF Want = Lit ? Highlight : Canvas::Stripe(X);
        // All wrong pixels are counted, but only the first three are reported.
        if (GetPixel(Target.DC(), X, Y) != Want && Wrong++ < 3)
          ADD_FAILURE() << "pixel (" << X << ", " << Y << ") is " << std::hex << GetPixel(Target.DC(), X, Y)
                        << ", expected " << Want;
      }
    EXPECT_EQ(Wrong, 0);
  }
}

TEST_F(HalftoneTest, AdjacentHighlightsJoinWithoutASeam) {
  Canvas Target(21, 9);
  // The four rectangles tile the 21 x 9 canvas exactly. With the default brush origin, each
  // pixel's expected colour depends only on (X + Y) parity, so a seam between rectangles would
  // break the checkerboard.
  const TRect Parts[] = {{0, 0, 7, 9}, {7, 0, 14, 4}, {7, 4, 14, 9}, {14, 0, 21, 9}};
  for (const TRect& R : Parts) DrawHalftoneHighlight(Target.DC(), R);
  const COLORREF Highlight = GetSysColor(COLOR_HIGHLIGHT);
  for (int Y = 0; Y < 9; ++Y)
    for (int X = 0; X < 21; ++X)
      ASSERT_EQ(GetPixel(Target.DC(), X, Y), (X + Y) % 2 == 0 ? Highlight : Canvas::Stripe(X)) << X << "," << Y;
}

// A 4 x 3 picture: fuchsia (transparent) in its middle column pair on the first two rows.
std::unique_ptr<TBitmap> Glyph() {
  auto B = std::make_unique<TBitmap>();
  B->SetSize(4, 3);
  for (int Y = 0; Y < 3; ++Y)
    for (int X = 0; X < 4; ++X) B->Canvas()->SetPixels(X, Y, (Y < 2 && (X == 1 || X == 2)) ? clFuchsia : clNavy);
  B->SetTransparentColor(clFuchsia);
  return B;
}

TEST_F(HalftoneTest, TransparentBitmapPaintsOnlyTheTransparentColourUnscaled) {
  auto Picture = Glyph();
  Picture->Canvas()->Handle();  // the picture's own DC is the picture's, not the routine's
  HBRUSH Green = CreateSolidBrush(0x00FF00);
  struct Case {
    TRect Rect;
    int CopiedWidth, CopiedHeight;
  } Cases[] = {
      {{5, 5, 9, 8}, 4, 3},    // the picture's size
      {{5, 5, 7, 7}, 2, 2},    // smaller: the top-left part only
      {{5, 5, 15, 15}, 4, 3},  // larger: no stretching
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Rect.Width());
    Canvas Target(20, 20);
    const int Objects = GdiObjectCount();
    // The green brush fills the transparent pixels, and the other picture pixels are copied
    // unscaled. In the 2 x 2 case, only U 0..1 and V 0..1 are drawn, so (U 1, V 0) is green and (U
    // 0, V 1) is navy.
    DrawTransparentBitmap(Target.DC(), Green, C.Rect, Picture.get());
    EXPECT_EQ(GdiObjectCount(), Objects);
    for (int Y = 0; Y < 20; ++Y)
      for (int X = 0; X < 20; ++X) {
        const int U = X - C.Rect.Left, V = Y - C.Rect.Top;
        COLORREF Want = Canvas::Stripe(X);
        if (U >= 0 && V >= 0 && U < C.CopiedWidth && V < C.CopiedHeight)
          Want = (V < 2 && (U == 1 || U == 2)) ? 0x00FF00 : ColorToRGB(clNavy);
        ASSERT_EQ(GetPixel(Target.DC(), X, Y), Want) << X << "," << Y;
      }
  }
  DeleteObject(Green);
}

TEST_F(HalftoneTest, EnsureBitmapSizeOnlyGrows) {
  struct Case {
    int W, H, WantW, WantH;
  } Cases[] = {{10, 8, 10, 8}, {4, 4, 10, 8}, {12, 3, 12, 8}, {2, 20, 10, 20}};
  for (const Case& C : Cases) {
    TBitmap B;
    B.SetSize(10, 8);
    EnsureBitmapSize(&B, C.W, C.H);
    EXPECT_EQ(B.Width(), C.WantW);
    EXPECT_EQ(B.Height(), C.WantH);
  }
}

TEST_F(HalftoneTest, UnitRestartLeavesNoGdiObjectBehind) {
  ASSERT_NE(HalftoneBrush(), nullptr);
  FinalizeUnits();
  EXPECT_EQ(HalftoneBrush(), nullptr);
  // Counted after the first finalize, so a second init and finalize must return to this same
  // count.
  const int Objects = GdiObjectCount();
  InitializeUnits();
  HBRUSH Second = HalftoneBrush();
  EXPECT_NE(Second, nullptr);
  FinalizeUnits();
  EXPECT_EQ(GdiObjectCount(), Objects);
  // Initializes the units again because the fixture initializes them only once per process, and
  // later tests expect the brush to exist.
  InitializeUnits();
  EXPECT_NE(HalftoneBrush(), nullptr);
}

}  // namespace
