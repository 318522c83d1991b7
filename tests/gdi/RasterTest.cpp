// Raster operations, monochrome/colour conversion and brush pattern alignment.

#include "GdiFixture.h"

namespace {

struct RopCase {
  const char* Name;
  DWORD Rop;
};

// With pattern 0xF0, source 0xCC and destination 0xAA in every channel, a raster operation's result is
// its own truth-table byte.
class RopTruthTable : public ::testing::TestWithParam<RopCase> {};

TEST_P(RopTruthTable, BitBltGivesTheTruthTableByte) {
  const DWORD Rop = GetParam().Rop;
  const BYTE Expected = BYTE(Rop >> 16);
  TMemoryDC Dst(4, 4, RGB(0xAA, 0xAA, 0xAA)), Src(4, 4, RGB(0xCC, 0xCC, 0xCC));
  HBRUSH Brush = CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0));
  HGDIOBJ Old = SelectObject(Dst, Brush);
  ASSERT_TRUE(BitBlt(Dst, 1, 1, 2, 2, Src, 0, 0, Rop));
  EXPECT_EQ(Dst.At(1, 1), RGB(Expected, Expected, Expected));
  EXPECT_EQ(Dst.At(2, 2), RGB(Expected, Expected, Expected));
  EXPECT_EQ(Dst.At(0, 0), RGB(0xAA, 0xAA, 0xAA));  // outside the block
  EXPECT_EQ(Dst.At(3, 3), RGB(0xAA, 0xAA, 0xAA));
  SelectObject(Dst, Old);
  DeleteObject(Brush);
}

INSTANTIATE_TEST_SUITE_P(
    Rops, RopTruthTable,
    ::testing::Values(RopCase{"SRCCOPY", SRCCOPY}, RopCase{"SRCPAINT", SRCPAINT}, RopCase{"SRCAND", SRCAND},
                      RopCase{"SRCINVERT", SRCINVERT}, RopCase{"SRCERASE", SRCERASE},
                      RopCase{"NOTSRCCOPY", NOTSRCCOPY}, RopCase{"NOTSRCERASE", NOTSRCERASE},
                      RopCase{"MERGECOPY", MERGECOPY}, RopCase{"MERGEPAINT", MERGEPAINT},
                      RopCase{"PATCOPY", PATCOPY}, RopCase{"PATPAINT", PATPAINT}, RopCase{"PATINVERT", PATINVERT},
                      RopCase{"DSTINVERT", DSTINVERT}, RopCase{"BLACKNESS", BLACKNESS},
                      RopCase{"WHITENESS", WHITENESS}, RopCase{"DSPDxax", 0x00E20746},
                      RopCase{"PSDPxax", 0x00B8074A}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Raster, PatBltWithoutSourceAndRefusesSourceRops) {
  TMemoryDC Dst(2, 1, RGB(0xAA, 0xAA, 0xAA));
  HBRUSH Brush = CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0));
  HGDIOBJ Old = SelectObject(Dst, Brush);
  EXPECT_TRUE(PatBlt(Dst, 0, 0, 1, 1, PATINVERT));
  EXPECT_EQ(Dst.At(0, 0), RGB(0x5A, 0x5A, 0x5A));
  EXPECT_TRUE(PatBlt(Dst, 2, 1, -1, -1, DSTINVERT));  // negative extents reach back
  EXPECT_EQ(Dst.At(1, 0), RGB(0x55, 0x55, 0x55));
  EXPECT_FALSE(PatBlt(Dst, 0, 0, 1, 1, SRCCOPY));
  SelectObject(Dst, Old);
  DeleteObject(Brush);
}

TEST(Raster, MonochromeSourceTakesDestinationTextAndBackgroundColours) {
  TMemoryDC Mono(2, 1, RGB(255, 255, 255), true), Dst(2, 1);
  SetPixel(Mono, 0, 0, RGB(0, 0, 0));
  SetTextColor(Dst, RGB(255, 0, 0));
  SetBkColor(Dst, RGB(0, 0, 255));
  BitBlt(Dst, 0, 0, 2, 1, Mono, 0, 0, SRCCOPY);
  EXPECT_EQ(Dst.At(0, 0), RGB(255, 0, 0));  // 0 bits: text colour
  EXPECT_EQ(Dst.At(1, 0), RGB(0, 0, 255));  // 1 bits: background colour
}

TEST(Raster, ColourSourceBecomesMonochromeBySourceBackground) {
  TMemoryDC Src(3, 1, RGB(0, 255, 0)), Mono(3, 1, RGB(0, 0, 0), true);
  SetPixel(Src, 1, 0, RGB(255, 255, 255));
  SetPixel(Src, 2, 0, RGB(0, 254, 0));
  SetBkColor(Src, RGB(0, 255, 0));
  BitBlt(Mono, 0, 0, 3, 1, Src, 0, 0, SRCCOPY);
  EXPECT_EQ(Mono.At(0, 0), RGB(255, 255, 255));  // the background colour: white
  EXPECT_EQ(Mono.At(1, 0), RGB(0, 0, 0));        // anything else: black, even white
  EXPECT_EQ(Mono.At(2, 0), RGB(0, 0, 0));
}

TEST(Raster, MaskFromColourThenTransparentDraw) {
  // The classic two-step transparent draw: a mask from the colour, then SRCINVERT/SRCAND/SRCINVERT.
  TMemoryDC Img(2, 1, RGB(255, 0, 255)), Mask(2, 1, RGB(0, 0, 0), true), Dst(2, 1, RGB(10, 20, 30));
  SetPixel(Img, 1, 0, RGB(1, 2, 3));
  SetBkColor(Img, RGB(255, 0, 255));
  BitBlt(Mask, 0, 0, 2, 1, Img, 0, 0, SRCCOPY);
  SetTextColor(Dst, RGB(0, 0, 0));
  SetBkColor(Dst, RGB(255, 255, 255));
  BitBlt(Dst, 0, 0, 2, 1, Img, 0, 0, SRCINVERT);
  BitBlt(Dst, 0, 0, 2, 1, Mask, 0, 0, SRCAND);
  BitBlt(Dst, 0, 0, 2, 1, Img, 0, 0, SRCINVERT);
  EXPECT_EQ(Dst.At(0, 0), RGB(10, 20, 30));
  EXPECT_EQ(Dst.At(1, 0), RGB(1, 2, 3));
}

TEST(Raster, TransparentBltAndMaskBlt) {
  TMemoryDC Src(2, 1, RGB(255, 0, 255)), Dst(2, 1, RGB(10, 20, 30)), Mask(2, 1, RGB(0, 0, 0), true);
  SetPixel(Src, 1, 0, RGB(1, 2, 3));
  TransparentBlt(Dst, 0, 0, 2, 1, Src, 0, 0, 2, 1, RGB(255, 0, 255));
  EXPECT_EQ(Dst.At(0, 0), RGB(10, 20, 30));
  EXPECT_EQ(Dst.At(1, 0), RGB(1, 2, 3));
  SetPixel(Mask, 0, 0, RGB(255, 255, 255));
  MaskBlt(Dst, 0, 0, 2, 1, Src, 0, 0, Mask.Bitmap, 0, 0, MAKEROP4(SRCCOPY, BLACKNESS));
  EXPECT_EQ(Dst.At(0, 0), RGB(255, 0, 255));  // mask 1: foreground operation
  EXPECT_EQ(Dst.At(1, 0), RGB(0, 0, 0));      // mask 0: background operation
}

TEST(Raster, StretchMirrorsAndScales) {
  TMemoryDC Src(2, 1), Dst(4, 2);
  SetPixel(Src, 0, 0, RGB(255, 0, 0));
  SetPixel(Src, 1, 0, RGB(0, 0, 255));
  SetStretchBltMode(Dst, COLORONCOLOR);
  StretchBlt(Dst, 0, 0, 4, 1, Src, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ(Dst.Row(0, RGB(255, 0, 0)), "##..");
  StretchBlt(Dst, 4, 1, -4, 1, Src, 0, 0, 2, 1, SRCCOPY);  // mirrored
  EXPECT_EQ(Dst.Row(1, RGB(0, 0, 255)), "##..");
  SetStretchBltMode(Dst, HALFTONE);
  StretchBlt(Dst, 0, 0, 1, 1, Src, 0, 0, 2, 1, SRCCOPY);  // two pixels averaged into one
  EXPECT_EQ(Dst.At(0, 0), RGB(128, 0, 128));
}

TEST(Raster, OverlappingBlitWithinOneSurfaceScrolls) {
  TMemoryDC Dc(4, 1);
  for (int X = 0; X < 4; ++X) SetPixel(Dc, X, 0, RGB(X, 0, 0));
  BitBlt(Dc, 1, 0, 3, 1, Dc, 0, 0, SRCCOPY);
  EXPECT_EQ(Dc.At(1, 0), RGB(0, 0, 0));
  EXPECT_EQ(Dc.At(2, 0), RGB(1, 0, 0));
  EXPECT_EQ(Dc.At(3, 0), RGB(2, 0, 0));
}

// An 8x8 monochrome pattern with one black pixel at its origin: the pixel must land on the brush origin
// (counted from the DC's device origin) and repeat every 8 pixels.
TEST(Raster, PatternBrushFollowsBrushOriginAndDCOrigin) {
  std::vector<BYTE> Bits(16, 0xFF);
  Bits[0] = 0x7F;  // row 0, pixel 0 black
  HBITMAP Pat = CreateBitmap(8, 8, 1, 1, Bits.data());
  HBRUSH Brush = CreatePatternBrush(Pat);
  DeleteObject(Pat);  // the brush keeps its own copy

  auto Surface = std::make_shared<TSurface>(24, 24);
  HDC Dc = CreateSurfaceDC(Surface, {5, 3}, TRegionData(Surface->BoundsRect()));
  SetTextColor(Dc, RGB(255, 0, 0));
  SetBkColor(Dc, RGB(0, 255, 0));
  SetBrushOrgEx(Dc, 2, 1, nullptr);
  const TRect R{-5, -3, 19, 21};
  FillRect(Dc, &R, Brush);
  for (int Y = 0; Y < 24; ++Y)
    for (int X = 0; X < 24; ++X) {
      const bool Dot = (X - 5 - 2) % 8 == 0 && (Y - 3 - 1) % 8 == 0;
      ASSERT_EQ(Surface->PixelColor(X, Y), Dot ? RGB(255, 0, 0) : RGB(0, 255, 0)) << X << "," << Y;
    }
  DeleteDC(Dc);
  DeleteObject(Brush);
}

TEST(Raster, HatchBrushTransparentModeKeepsBackground) {
  TMemoryDC Dc(8, 8, RGB(1, 1, 1));
  HBRUSH Brush = CreateHatchBrush(HS_CROSS, RGB(255, 0, 0));
  SetBkColor(Dc, RGB(0, 0, 255));
  SetBkMode(Dc, TRANSPARENT);
  HGDIOBJ Old = SelectObject(Dc, Brush);
  PatBlt(Dc, 0, 0, 8, 8, PATCOPY);
  int Lines = 0, Kept = 0;
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X) {
      if (Dc.At(X, Y) == RGB(255, 0, 0)) ++Lines;
      if (Dc.At(X, Y) == RGB(1, 1, 1)) ++Kept;
    }
  EXPECT_EQ(Lines, 15);  // one row and one column of the cell
  EXPECT_EQ(Kept, 49);
  SetBkMode(Dc, OPAQUE);
  PatBlt(Dc, 0, 0, 8, 8, PATCOPY);
  EXPECT_EQ(Dc.Row(0, RGB(0, 0, 255)), "#######.");
  SelectObject(Dc, Old);
  DeleteObject(Brush);
}

}  // namespace
