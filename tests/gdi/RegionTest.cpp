// Regions: exact sets of pixels under the combine operations.

#include "GdiFixture.h"

namespace {

struct CombineCase {
  int Mode;
  int Kind;
  std::vector<TRect> Rects;
};

class CombineRegions : public ::testing::TestWithParam<CombineCase> {};

TEST_P(CombineRegions, GiveTheBandedRectangles) {
  const auto& C = GetParam();
  HRGN A = CreateRectRgn(0, 0, 10, 10), B = CreateRectRgn(5, 5, 15, 15), Out = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(Out, A, B, C.Mode), C.Kind);
  TRegionData Data;
  ASSERT_TRUE(GetRegionData(Out, Data));
  EXPECT_EQ(Data.Rects(), C.Rects);
  for (HRGN R : {A, B, Out}) DeleteObject(R);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, CombineRegions,
    ::testing::Values(CombineCase{RGN_AND, SIMPLEREGION, {{5, 5, 10, 10}}},
                      CombineCase{RGN_OR, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 15, 10}, {5, 10, 15, 15}}},
                      CombineCase{RGN_XOR, COMPLEXREGION,
                                  {{0, 0, 10, 5}, {0, 5, 5, 10}, {10, 5, 15, 10}, {5, 10, 15, 15}}},
                      CombineCase{RGN_DIFF, COMPLEXREGION, {{0, 0, 10, 5}, {0, 5, 5, 10}}},
                      CombineCase{RGN_COPY, SIMPLEREGION, {{0, 0, 10, 10}}}));

TEST(Regions, CombineIntoASourceAndBackToEmpty) {
  HRGN A = CreateRectRgn(0, 0, 10, 10), B = CreateRectRgn(0, 0, 10, 10);
  EXPECT_EQ(CombineRgn(A, A, B, RGN_DIFF), NULLREGION);
  TRect Box{1, 1, 1, 1};
  EXPECT_EQ(GetRgnBox(A, &Box), NULLREGION);
  EXPECT_EQ(Box, TRect{});
  // Two touching halves make the whole again, as one rectangle.
  SetRectRgn(A, 0, 0, 5, 10);
  HRGN Right = CreateRectRgn(5, 0, 10, 10);
  EXPECT_EQ(CombineRgn(A, A, Right, RGN_OR), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(A, B));
  for (HRGN R : {A, B, Right}) DeleteObject(R);
}

TEST(Regions, PointAndRectTests) {
  HRGN R = CreateRectRgn(2, 2, 6, 6);
  EXPECT_TRUE(PtInRegion(R, 2, 2));
  EXPECT_FALSE(PtInRegion(R, 6, 2));  // right and bottom are outside
  EXPECT_FALSE(PtInRegion(R, 2, 6));
  const TRect Touching{6, 0, 9, 9}, Overlap{5, 5, 9, 9};
  EXPECT_FALSE(RectInRegion(R, &Touching));
  EXPECT_TRUE(RectInRegion(R, &Overlap));
  OffsetRgn(R, 10, 0);
  EXPECT_TRUE(PtInRegion(R, 12, 2));
  DeleteObject(R);
}

TEST(Regions, EllipseAndPolygon) {
  HRGN E = CreateEllipticRgn(0, 0, 10, 6);
  TRect Box;
  EXPECT_EQ(GetRgnBox(E, &Box), COMPLEXREGION);
  EXPECT_EQ(Box, (TRect{0, 0, 10, 6}));
  EXPECT_TRUE(PtInRegion(E, 5, 3));
  EXPECT_FALSE(PtInRegion(E, 0, 0));
  EXPECT_FALSE(PtInRegion(E, 9, 5));
  const TPoint Tri[] = {{0, 0}, {8, 0}, {0, 8}};
  HRGN T = CreatePolygonRgn(Tri, 3, ALTERNATE);
  EXPECT_TRUE(PtInRegion(T, 0, 0));
  EXPECT_TRUE(PtInRegion(T, 5, 1));
  EXPECT_FALSE(PtInRegion(T, 6, 1));  // its centre lies on the slanted edge
  EXPECT_FALSE(PtInRegion(T, 8, 0));
  DeleteObject(E);
  DeleteObject(T);
}

TEST(Regions, FillFrameAndInvertRegionPaintThroughTheDC) {
  TMemoryDC Dc(8, 3);
  HRGN R = CreateRectRgn(1, 0, 7, 3);
  HBRUSH Red = CreateSolidBrush(RGB(255, 0, 0));
  FrameRgn(Dc, R, Red, 1, 1);
  EXPECT_EQ(Dc.Row(0, RGB(255, 0, 0)), ".######.");
  EXPECT_EQ(Dc.Row(1, RGB(255, 0, 0)), ".#....#.");
  FillRgn(Dc, R, Red);
  EXPECT_EQ(Dc.Row(1, RGB(255, 0, 0)), ".######.");
  InvertRgn(Dc, R);
  EXPECT_EQ(Dc.Row(1, RGB(0, 255, 255)), ".######.");
  DeleteObject(R);
  DeleteObject(Red);
}

TEST(Regions, DeletedOrForeignHandlesFailHarmlessly) {
  HRGN R = CreateRectRgn(0, 0, 1, 1);
  DeleteObject(R);
  TRect Box;
  EXPECT_EQ(GetRgnBox(R, &Box), ERROR);
  EXPECT_EQ(CombineRgn(R, R, R, RGN_OR), ERROR);
  EXPECT_FALSE(PtInRegion(R, 0, 0));
  EXPECT_FALSE(DeleteObject(R));
  HBRUSH B = CreateSolidBrush(0);
  EXPECT_EQ(OffsetRgn(reinterpret_cast<HRGN>(B), 1, 1), ERROR);  // a brush is not a region
  DeleteObject(B);
}

}  // namespace
