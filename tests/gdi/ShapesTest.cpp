// Lines, shapes and rectangle fills: exact pixels, end points, mix modes.

#include "GdiFixture.h"

#include <vector>

namespace {

struct LineCase {
  TPoint From, To;
  std::vector<TPoint> Pixels;  // exactly these, in any order
};

class Lines : public ::testing::TestWithParam<LineCase> {};

TEST_P(Lines, DrawExactlyThePixelsWithoutTheEndPoint) {
  const auto& C = GetParam();
  TMemoryDC Dc(8, 8);
  MoveToEx(Dc, C.From.X, C.From.Y, nullptr);
  LineTo(Dc, C.To.X, C.To.Y);
  int Black = 0;
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 8; ++X) Black += Dc.At(X, Y) == 0;
  EXPECT_EQ(Black, int(C.Pixels.size()));
  for (auto P : C.Pixels) EXPECT_EQ(Dc.At(P.X, P.Y), 0u) << P.X << "," << P.Y;
  TPoint Pos;
  GetCurrentPositionEx(Dc, &Pos);
  EXPECT_EQ(Pos, C.To);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Lines,
    ::testing::Values(LineCase{{1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
                      LineCase{{5, 1}, {1, 1}, {{5, 1}, {4, 1}, {3, 1}, {2, 1}}},
                      LineCase{{2, 6}, {2, 3}, {{2, 6}, {2, 5}, {2, 4}}},
                      LineCase{{0, 0}, {4, 4}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
                      LineCase{{6, 0}, {2, 4}, {{6, 0}, {5, 1}, {4, 2}, {3, 3}}},
                      LineCase{{4, 4}, {0, 0}, {{4, 4}, {3, 3}, {2, 2}, {1, 1}}},
                      LineCase{{0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
                      LineCase{{3, 3}, {3, 3}, {}}));

TEST(Shapes, PolylineSharesVerticesOnceSoXorIsClean) {
  TMemoryDC Dc(8, 8);
  SetROP2(Dc, R2_NOT);
  const TPoint Pts[] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}, {1, 1}};
  Polyline(Dc, Pts, 5);
  // The closed outline: every pixel inverted once, corners included.
  EXPECT_EQ(Dc.Row(1), ".#####..");
  EXPECT_EQ(Dc.Row(3), ".#...#..");
  EXPECT_EQ(Dc.Row(5), ".#####..");
}

TEST(Shapes, NotXorPenTwiceRestores) {
  TMemoryDC Dc(16, 16);
  for (int Y = 0; Y < 16; ++Y)
    for (int X = 0; X < 16; ++X) SetPixel(Dc, X, Y, RGB(X * 16, Y * 16, (X ^ Y) * 16));
  const TSurface Before = *Dc.Surface();
  HPEN Pen = CreatePen(PS_SOLID, 1, RGB(200, 100, 50));
  HGDIOBJ Old = SelectObject(Dc, Pen);
  SetROP2(Dc, R2_NOTXORPEN);
  for (int Pass = 0; Pass < 2; ++Pass) {
    MoveToEx(Dc, 1, 2, nullptr);
    LineTo(Dc, 14, 11);
    LineTo(Dc, 3, 15);
  }
  EXPECT_EQ(std::vector<DWORD>(Before.Bits(), Before.Bits() + 256),
            std::vector<DWORD>(Dc.Surface()->Bits(), Dc.Surface()->Bits() + 256));
  SelectObject(Dc, Old);
  DeleteObject(Pen);
}

TEST(Shapes, DrawFocusRectInvertsEveryOtherPixelAndTwiceRestores) {
  TMemoryDC Dc(8, 6);
  const TRect R{1, 1, 7, 5};
  DrawFocusRect(Dc, &R);
  EXPECT_EQ(Dc.Row(1), ".#.#.#..");
  EXPECT_EQ(Dc.Row(2), "......#.");
  EXPECT_EQ(Dc.Row(3), ".#......");
  EXPECT_EQ(Dc.Row(0), "........");
  DrawFocusRect(Dc, &R);
  for (int Y = 0; Y < 6; ++Y) EXPECT_EQ(Dc.Row(Y), "........");
}

TEST(Shapes, RectangleOutlinesWithPenAndFillsWithBrush) {
  TMemoryDC Dc(8, 8);
  HBRUSH Brush = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ Old = SelectObject(Dc, Brush);
  Rectangle(Dc, 1, 1, 6, 5);
  EXPECT_EQ(Dc.Row(1), ".#####..");
  EXPECT_EQ(Dc.Row(2), ".#...#..");
  EXPECT_EQ(Dc.Row(2, RGB(255, 0, 0)), "..###...");
  EXPECT_EQ(Dc.Row(4), ".#####..");
  EXPECT_EQ(Dc.Row(5), "........");
  // A null pen leaves out the right and bottom edge.
  SelectObject(Dc, GetStockObject(NULL_PEN));
  Dc.Surface()->Fill(0xFFFFFF);
  Rectangle(Dc, 1, 1, 6, 5);
  EXPECT_EQ(Dc.Row(1, RGB(255, 0, 0)), ".####...");
  EXPECT_EQ(Dc.Row(3, RGB(255, 0, 0)), ".####...");
  EXPECT_EQ(Dc.Row(4, RGB(255, 0, 0)), "........");
  SelectObject(Dc, Old);
  DeleteObject(Brush);
}

TEST(Shapes, EllipseIsSymmetricAndInsideItsBounds) {
  TMemoryDC Dc(12, 12);
  SelectObject(Dc, GetStockObject(BLACK_BRUSH));
  Ellipse(Dc, 1, 1, 11, 9);
  for (int Y = 0; Y < 12; ++Y) {
    for (int X = 0; X < 12; ++X)
      if (Dc.At(X, Y) == 0) {
        EXPECT_GE(X, 1);
        EXPECT_LT(X, 11);
        EXPECT_GE(Y, 1);
        EXPECT_LT(Y, 9);
        EXPECT_EQ(Dc.At(11 - X, Y), 0u);  // mirror around x = 6
        EXPECT_EQ(Dc.At(X, 9 - Y), 0u);   // mirror around y = 5
      }
  }
  EXPECT_EQ(Dc.At(6, 5), 0u);
  EXPECT_EQ(Dc.At(1, 1), RGB(255, 255, 255));
}

TEST(Shapes, FillFrameAndInvertRect) {
  TMemoryDC Dc(6, 4);
  const TRect R{1, 0, 5, 4};
  FrameRect(Dc, &R, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(Dc.Row(0), ".####.");
  EXPECT_EQ(Dc.Row(1), ".#..#.");
  const TRect Inner{2, 1, 4, 3};
  FillRect(Dc, &Inner, HBRUSH(UINT_PTR(COLOR_BTNFACE + 1)));
  EXPECT_EQ(Dc.At(2, 1), GetSysColor(COLOR_BTNFACE));
  InvertRect(Dc, &R);
  EXPECT_EQ(Dc.Row(0, RGB(255, 255, 255)), "######");
  EXPECT_EQ(Dc.At(2, 1), GetSysColor(COLOR_BTNFACE) ^ 0xFFFFFF);
}

TEST(Shapes, PolygonFillModes) {
  // A pentagram: the centre is outside with ALTERNATE and inside with WINDING.
  const TPoint Star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
  for (int Mode : {ALTERNATE, WINDING}) {
    TMemoryDC Dc(21, 21);
    SelectObject(Dc, GetStockObject(NULL_PEN));
    SelectObject(Dc, GetStockObject(BLACK_BRUSH));
    SetPolyFillMode(Dc, Mode);
    Polygon(Dc, Star, 5);
    EXPECT_EQ(Dc.At(10, 11) == 0, Mode == WINDING);
    EXPECT_EQ(Dc.At(10, 3), 0u);
  }
}

TEST(Shapes, WidePenAndDashedPen) {
  TMemoryDC Dc(30, 8);
  HPEN Wide = CreatePen(PS_SOLID, 3, 0);
  HGDIOBJ Old = SelectObject(Dc, Wide);
  MoveToEx(Dc, 5, 4, nullptr);
  LineTo(Dc, 20, 4);
  EXPECT_EQ(Dc.At(10, 3), 0u);
  EXPECT_EQ(Dc.At(10, 5), 0u);
  EXPECT_NE(Dc.At(10, 6), 0u);
  SelectObject(Dc, Old);
  DeleteObject(Wide);

  TMemoryDC D2(30, 1);
  HPEN Dot = CreatePen(PS_DOT, 1, 0);
  Old = SelectObject(D2, Dot);
  SetBkMode(D2, TRANSPARENT);
  MoveToEx(D2, 0, 0, nullptr);
  LineTo(D2, 12, 0);
  EXPECT_EQ(D2.Row(0).substr(0, 13), "###...###....");
  SelectObject(D2, Old);
  DeleteObject(Dot);
}

}  // namespace

namespace {

TEST(Shapes, PieFillsTheSweptSector) {
  TMemoryDC Dc(20, 20);
  SelectObject(Dc, GetStockObject(BLACK_BRUSH));
  SelectObject(Dc, GetStockObject(NULL_PEN));
  // From the right-hand point counter-clockwise to the top: the upper-right quarter.
  Pie(Dc, 0, 0, 21, 21, 20, 10, 10, 0);
  EXPECT_EQ(Dc.At(15, 5), 0u);
  EXPECT_EQ(Dc.At(5, 5), RGB(255, 255, 255));
  EXPECT_EQ(Dc.At(5, 15), RGB(255, 255, 255));
  EXPECT_EQ(Dc.At(15, 15), RGB(255, 255, 255));
}

TEST(Shapes, InsideFramePenStaysInsideAndRoundRectKeepsCorners) {
  TMemoryDC Dc(12, 12, RGB(1, 1, 1));
  HPEN Pen = CreatePen(PS_INSIDEFRAME, 3, RGB(255, 0, 0));
  HGDIOBJ Old = SelectObject(Dc, Pen);
  SelectObject(Dc, GetStockObject(WHITE_BRUSH));
  Rectangle(Dc, 1, 1, 11, 11);
  EXPECT_EQ(Dc.Row(5, RGB(255, 0, 0)), ".###....###.");
  EXPECT_EQ(Dc.At(0, 0), RGB(1, 1, 1));
  SelectObject(Dc, Old);
  DeleteObject(Pen);
  TMemoryDC R(12, 12, RGB(1, 1, 1));
  SelectObject(R, GetStockObject(BLACK_BRUSH));
  RoundRect(R, 0, 0, 12, 12, 6, 6);
  EXPECT_EQ(R.At(0, 0), RGB(1, 1, 1));  // the corner is cut
  EXPECT_EQ(R.At(6, 0), 0u);
  EXPECT_EQ(R.At(0, 6), 0u);
}

}  // namespace
