// BMP files: round trips at every depth, compressed files, and damaged files rejected.

#include "GdiFixture.h"

#include "platform/gdi/Bmp.h"

namespace {

TSurface Sample(int W, int H, bool BlackWhite = false) {
  TSurface S(W, H);
  for (int Y = 0; Y < H; ++Y)
    for (int X = 0; X < W; ++X)
      S.SetPixel(X, Y, BlackWhite ? (((X + Y) % 3) ? 0xFFFFFF : 0) : DWORD((X * 37) << 16 | (Y * 53) << 8 | ((X ^ Y) * 11)) & 0xFFFFFF);
  return S;
}

bool SamePixels(const TSurface& A, const TSurface& B) {
  if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
  for (int Y = 0; Y < A.Height(); ++Y)
    for (int X = 0; X < A.Width(); ++X)
      if (A.Pixel(X, Y) != B.Pixel(X, Y)) return false;
  return true;
}

class BmpRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(BmpRoundTrip, KeepsThePixels) {
  const int Bits = GetParam();
  // Odd widths exercise row padding; the low depths get few enough colours for their table.
  TSurface S = Bits == 1 ? Sample(13, 5, true) : Sample(Bits <= 8 ? 3 : 13, 5);
  if (Bits == 4) S = Sample(3, 5);  // 15 colours
  std::vector<BYTE> File;
  ASSERT_TRUE(WriteBmp(S, Bits, File));
  TBmpImage Image;
  std::string Error;
  ASSERT_TRUE(ReadBmp(File.data(), File.size(), Image, &Error)) << Error;
  EXPECT_EQ(Image.BitCount, Bits);
  EXPECT_EQ(Image.Monochrome, Bits == 1);
  EXPECT_TRUE(SamePixels(S, *Image.Pixels));
}

INSTANTIATE_TEST_SUITE_P(Depths, BmpRoundTrip, ::testing::Values(1, 4, 8, 24, 32));

TEST(Bmp, TooManyColoursForTheTableMapToNearest) {
  TSurface S(20, 1);
  for (int X = 0; X < 20; ++X) S.SetPixel(X, 0, X < 10 ? 0xFF0000 : 0x0000FE);
  S.SetPixel(0, 0, 0x123456);
  for (int X = 1; X < 20; ++X) S.SetPixel(X, 0, DWORD(X * 12) << 16);
  std::vector<BYTE> File;
  ASSERT_TRUE(WriteBmp(S, 4, File));
  TBmpImage Image;
  ASSERT_TRUE(ReadBmp(File.data(), File.size(), Image));
  EXPECT_EQ(Image.Pixels->Pixel(19, 0), 0xFF0000u);  // 228,0,0 -> standard red
}

// A bottom-up 4x2 RLE8 file: row 0 (bottom) = run of 4 x index 1; row 1 = literal 2,1,2 then end.
std::vector<BYTE> Rle8File(std::vector<BYTE> Codes) {
  std::vector<BYTE> F = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  auto P32 = [&](DWORD V) {
    for (int I = 0; I < 4; ++I) F.push_back(BYTE(V >> (8 * I)));
  };
  auto P16 = [&](WORD V) { F.push_back(BYTE(V)), F.push_back(BYTE(V >> 8)); };
  P32(40), P32(4), P32(2), P16(1), P16(8), P32(BI_RLE8), P32(DWORD(Codes.size())), P32(0), P32(0), P32(3), P32(0);
  P32(0x000000), P32(0xFF0000), P32(0x0000FF);
  const DWORD Offset = DWORD(F.size());
  F.insert(F.end(), Codes.begin(), Codes.end());
  for (int I = 0; I < 4; ++I) F[size_t(2 + I)] = BYTE(F.size() >> (8 * I)), F[size_t(10 + I)] = BYTE(Offset >> (8 * I));
  return F;
}

TEST(Bmp, ReadsRle8) {
  const auto F = Rle8File({4, 1, 0, 0, 0, 3, 2, 1, 2, 0, 0, 1});
  TBmpImage Image;
  std::string Error;
  ASSERT_TRUE(ReadBmp(F.data(), F.size(), Image, &Error)) << Error;
  EXPECT_EQ(Image.Pixels->Pixel(0, 1), 0xFF0000u);  // bottom row
  EXPECT_EQ(Image.Pixels->Pixel(3, 1), 0xFF0000u);
  EXPECT_EQ(Image.Pixels->Pixel(0, 0), 0x0000FFu);
  EXPECT_EQ(Image.Pixels->Pixel(1, 0), 0xFF0000u);
  EXPECT_EQ(Image.Pixels->Pixel(3, 0), 0x000000u);  // never written
}

struct Damage {
  const char* Name;
  size_t Offset;  // where to write
  std::vector<BYTE> Bytes;
  size_t TruncateTo = 0;  // 0: keep the length
};

class DamagedBmp : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedBmp, IsRejected) {
  std::vector<BYTE> File;
  ASSERT_TRUE(WriteBmp(Sample(5, 4), 8, File));
  const auto& D = GetParam();
  std::copy(D.Bytes.begin(), D.Bytes.end(), File.begin() + long(D.Offset));
  if (D.TruncateTo) File.resize(D.TruncateTo);
  TBmpImage Image;
  std::string Error;
  EXPECT_FALSE(ReadBmp(File.data(), File.size(), Image, &Error));
  EXPECT_FALSE(Error.empty());
  EXPECT_EQ(Image.Pixels, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, DamagedBmp,
    ::testing::Values(Damage{"Signature", 0, {'X'}}, Damage{"Truncated", 0, {}, 60},
                      Damage{"FileSizeTooBig", 2, {0xFF, 0xFF, 0, 0}}, Damage{"HeaderSize", 14, {41}},
                      Damage{"ZeroWidth", 18, {0, 0, 0, 0}}, Damage{"HugeWidth", 18, {0xFF, 0xFF, 0xFF, 0x7F}},
                      Damage{"HugeArea", 18, {0, 0x7F, 0, 0}}, Damage{"HeightMin", 22, {0, 0, 0, 0x80}},
                      Damage{"Planes", 26, {2}}, Damage{"BitCount", 28, {7}}, Damage{"Compression", 30, {9}},
                      Damage{"RleDepth", 30, {BI_RLE4}}, Damage{"ColoursUsed", 46, {0, 2}},
                      Damage{"PixelOffsetPastEnd", 10, {0xFF, 0xFF, 0, 0}},
                      Damage{"PixelOffsetInsideTable", 10, {60}}, Damage{"PixelsCut", 0, {}, 100}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(Bmp, DamagedRleIsRejected) {
  TBmpImage Image;
  for (const auto& Codes : std::vector<std::vector<BYTE>>{{4, 1, 0, 0, 0, 9, 1}, {4, 7}, {0, 2, 1}}) {
    const auto F = Rle8File(Codes);
    EXPECT_FALSE(ReadBmp(F.data(), F.size(), Image));
  }
}

TEST(Bmp, BitmapsFromFilesAndMonochromeFiles) {
  std::vector<BYTE> File;
  ASSERT_TRUE(WriteBmp(Sample(9, 3, true), 1, File));
  HBITMAP B = CreateBitmapFromBmp(File.data(), File.size());
  ASSERT_NE(B, nullptr);
  EXPECT_TRUE(IsMonochromeBitmap(B));
  const std::string Path = ::testing::TempDir() + "gdi_bmp_test.bmp";
  ASSERT_TRUE(SaveBitmapFile(B, Path, 24));
  HBITMAP Back = LoadBitmapFile(Path);
  ASSERT_NE(Back, nullptr);
  EXPECT_TRUE(SamePixels(*GetBitmapSurface(B), *GetBitmapSurface(Back)));
  EXPECT_EQ(LoadBitmapFile(Path + ".missing"), nullptr);
  DeleteObject(B);
  DeleteObject(Back);
}

TEST(Bmp, PngRoundTrip) {
  const TSurface S = Sample(7, 6);
  std::vector<BYTE> Png;
  ASSERT_TRUE(S.SavePng(Png));
  auto Back = TSurface::LoadPng(Png.data(), Png.size());
  ASSERT_NE(Back, nullptr);
  EXPECT_TRUE(SamePixels(S, *Back));
  Png.resize(Png.size() / 2);
  EXPECT_EQ(TSurface::LoadPng(Png.data(), Png.size()), nullptr);
}

}  // namespace

namespace {

struct DibInfo {
  BITMAPINFOHEADER Header;
  RGBQUAD Colors[256];
  BITMAPINFO* Get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

TEST(DIBits, GetAndSetRowsAtEveryDepth) {
  TMemoryDC Dc(3, 2);
  SetPixel(Dc, 0, 0, RGB(255, 0, 0));  // top row
  SetPixel(Dc, 2, 1, RGB(0, 0, 255));  // bottom row
  DibInfo Info{};
  Info.Header.biSize = sizeof(BITMAPINFOHEADER);
  ASSERT_EQ(GetDIBits(Dc, Dc.Bitmap, 0, 0, nullptr, Info.Get(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(Info.Header.biWidth, 3);
  EXPECT_EQ(Info.Header.biHeight, 2);
  EXPECT_EQ(Info.Header.biBitCount, 32);
  for (int Bits : {1, 4, 8, 24, 32}) {
    for (int Direction : {1, -1}) {
      Info.Header.biBitCount = WORD(Bits);
      Info.Header.biHeight = 2 * Direction;
      std::vector<BYTE> Rows(64);
      ASSERT_EQ(GetDIBits(Dc, Dc.Bitmap, 0, 2, Rows.data(), Info.Get(), DIB_RGB_COLORS), 2);
      TMemoryDC Copy(3, 2, RGB(9, 9, 9));
      ASSERT_EQ(SetDIBits(Copy, Copy.Bitmap, 0, 2, Rows.data(), Info.Get(), DIB_RGB_COLORS), 2);
      const bool Colour = Bits > 1;
      EXPECT_EQ(Copy.At(0, 0), Colour ? RGB(255, 0, 0) : RGB(0, 0, 0)) << Bits << " " << Direction;
      EXPECT_EQ(Copy.At(2, 1), Colour ? RGB(0, 0, 255) : RGB(0, 0, 0)) << Bits << " " << Direction;
      EXPECT_EQ(Copy.At(1, 0), RGB(255, 255, 255)) << Bits << " " << Direction;
    }
  }
}

}  // namespace
