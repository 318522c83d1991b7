// Window surfaces sized again and again: what they keep, and drawing on one that kept a wider buffer.

#include <algorithm>
#include <memory>
#include <vector>

#include "GdiFixture.h"

namespace {

DWORD Patterned(int X, int Y) { return DWORD((X * 7 + Y * 131) & 0xFFFFFF) | 1; }

// What a resize promises, on a plain picture of the pixels: the overlap kept, the rest black.
struct TExpected {
  int Width, Height;
  std::vector<DWORD> Pixels;
  void Resize(int W, int H) {
    std::vector<DWORD> New(size_t(W) * H, 0);
    for (int Y = 0; Y < std::min(H, Height); ++Y)
      for (int X = 0; X < std::min(W, Width); ++X) New[size_t(Y) * W + X] = Pixels[size_t(Y) * Width + X];
    Width = W, Height = H, Pixels.swap(New);
  }
};

TEST(Surface, ResizingKeepsTheOverlapAndBlackensTheRest) {
  // Narrower and back by a pixel keep the buffer; taller, much narrower, much shorter and wider than the
  // buffer take a new one. Pixels drawn between the steps must survive the steps that keep the buffer.
  const TSize Steps[] = {{39, 30}, {40, 30}, {36, 28}, {40, 30}, {40, 31}, {18, 31}, {19, 31},
                         {19, 12}, {25, 12}, {25, 0}, {10, 5}};
  TSurface S(40, 30);
  TExpected E{40, 30, std::vector<DWORD>(40 * 30)};
  for (int Y = 0; Y < 30; ++Y)
    for (int X = 0; X < 40; ++X) S.SetPixel(X, Y, E.Pixels[size_t(Y) * 40 + X] = Patterned(X, Y));
  int Step = 0;
  for (const TSize& To : Steps) {
    SCOPED_TRACE(testing::Message() << "step " << Step++ << ": " << To.cx << "x" << To.cy);
    S.Resize(To.cx, To.cy);
    E.Resize(To.cx, To.cy);
    ASSERT_EQ(S.Width(), To.cx);
    ASSERT_EQ(S.Height(), To.cy);
    ASSERT_GE(S.Stride(), S.Width());
    for (int Y = 0; Y < To.cy; ++Y)
      for (int X = 0; X < To.cx; ++X) ASSERT_EQ(S.Pixel(X, Y), E.Pixels[size_t(Y) * To.cx + X]) << X << "," << Y;
    EXPECT_EQ(S.Pixel(To.cx, 0), 0u) << "outside the width";
    // Draw into the first column so that later steps have new pixels to keep.
    for (int Y = 0; Y < To.cy; ++Y) S.SetPixel(0, Y, E.Pixels[size_t(Y) * To.cx] = Patterned(Step, Y));
  }
}

TEST(Surface, ANarrowedSurfaceDrawsAndSavesAsAFreshOne) {
  auto Narrowed = std::make_shared<TSurface>(70, 24);
  Narrowed->Resize(60, 24);
  ASSERT_EQ(Narrowed->Stride(), 70) << "the buffer is kept";
  auto Fresh = std::make_shared<TSurface>(60, 24);
  for (const TSurfacePtr& S : {Narrowed, Fresh}) {
    HDC DC = CreateSurfaceDC(S, {0, 0}, TRegionData(S->BoundsRect()));
    TRect All{0, 0, 60, 24};
    HBRUSH White = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(DC, &All, White);
    DeleteObject(White);
    SetBkMode(DC, TRANSPARENT);
    TextOut(DC, 2, 2, "Wg Ay", 5);
    MoveToEx(DC, 0, 20, nullptr);
    LineTo(DC, 60, 23);
    DeleteDC(DC);
  }
  std::vector<BYTE> Png;
  ASSERT_TRUE(Narrowed->SavePng(Png));
  auto Loaded = TSurface::LoadPng(Png.data(), Png.size());
  ASSERT_TRUE(Loaded);
  int Ink = 0;
  for (int Y = 0; Y < 24; ++Y)
    for (int X = 0; X < 60; ++X) {
      ASSERT_EQ(Narrowed->Pixel(X, Y), Fresh->Pixel(X, Y)) << X << "," << Y;
      ASSERT_EQ(Loaded->Pixel(X, Y), Fresh->Pixel(X, Y)) << X << "," << Y;
      Ink += Fresh->Pixel(X, Y) != 0xFFFFFF;
    }
  EXPECT_GT(Ink, 20) << "the text and the line were drawn";
}

}  // namespace
