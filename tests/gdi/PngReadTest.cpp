// Reading PNG data into a surface: every colour type and depth, transparency, interlacing, damaged
// data, and the one pixel buffer a picture costs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/Surface.h"
#include "support/BlankPictures.h"
#include "support/HeapPeak.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

void Put32BE(TBytes& Out, std::uint32_t V) {
  for (int K = 3; K >= 0; --K) Out.push_back(std::uint8_t(V >> (8 * K)));
}

std::uint32_t Crc32(const TBytes& Data) {
  std::uint32_t C = 0xFFFFFFFFu;
  for (std::uint8_t B : Data) {
    C ^= B;
    for (int K = 0; K < 8; ++K) C = (C >> 1) ^ (0xEDB88320u & (0u - (C & 1)));
  }
  return ~C;
}

void Chunk(TBytes& Out, const char* Type, const TBytes& Data) {
  Put32BE(Out, std::uint32_t(Data.size()));
  TBytes Body(Type, Type + 4);
  Body.insert(Body.end(), Data.begin(), Data.end());
  Out.insert(Out.end(), Body.begin(), Body.end());
  Put32BE(Out, Crc32(Body));
}

// A zlib stream of stored blocks.
TBytes Stored(const TBytes& Raw) {
  TBytes Z = {0x78, 0x01};
  std::size_t At = 0;
  do {
    const std::size_t N = std::min<std::size_t>(Raw.size() - At, 65535);
    const bool Last = At + N == Raw.size();
    Z.insert(Z.end(), {std::uint8_t(Last), std::uint8_t(N), std::uint8_t(N >> 8), std::uint8_t(~N), std::uint8_t(~N >> 8)});
    Z.insert(Z.end(), Raw.begin() + std::ptrdiff_t(At), Raw.begin() + std::ptrdiff_t(At + N));
    At += N;
  } while (At < Raw.size());
  std::uint32_t A = 1, B = 0;
  for (std::uint8_t C : Raw) A = (A + C) % 65521, B = (B + A) % 65521;
  Put32BE(Z, (B << 16) | A);
  return Z;
}

// An image as a PNG file: Samples holds each pixel's channels (grey; grey, alpha; R, G, B; R, G, B, A;
// or a palette index), row by row; Palette RGB triples; Trns the tRNS chunk's bytes.
struct TPngPicture {
  int Width, Height, Depth, ColorType;
  std::vector<unsigned> Samples;
  TBytes Palette = {}, Trns = {};
  bool Interlaced = false;

  int Channels() const { return ColorType == 2 ? 3 : ColorType == 4 ? 2 : ColorType == 6 ? 4 : 1; }

  // One scanline (with its filter byte) of the pixels Xs of row Y.
  void Row(TBytes& Raw, int Y, const std::vector<int>& Xs) const {
    Raw.push_back(0);
    std::uint32_t Bits = 0;
    int Count = 0;
    for (int X : Xs)
      for (int C = 0; C < Channels(); ++C) {
        const unsigned V = Samples[std::size_t((Y * Width + X) * Channels() + C)];
        if (Depth == 16) {
          Raw.insert(Raw.end(), {std::uint8_t(V >> 8), std::uint8_t(V)});
          continue;
        }
        Bits = (Bits << Depth) | V;
        Count += Depth;
        if (Count == 8) Raw.push_back(std::uint8_t(Bits)), Bits = 0, Count = 0;
      }
    if (Count > 0) Raw.push_back(std::uint8_t(Bits << (8 - Count)));
  }

  TBytes File() const {
    TBytes Raw;
    if (!Interlaced) {
      std::vector<int> All;
      for (int X = 0; X < Width; ++X) All.push_back(X);
      for (int Y = 0; Y < Height; ++Y) Row(Raw, Y, All);
    } else {
      // Adam7: the seven passes' starts and steps.
      const int Pass[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
      for (const auto& P : Pass) {
        std::vector<int> Xs;
        for (int X = P[0]; X < Width; X += P[2]) Xs.push_back(X);
        if (Xs.empty()) continue;
        for (int Y = P[1]; Y < Height; Y += P[3]) Row(Raw, Y, Xs);
      }
    }
    TBytes Out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    TBytes Header;
    Put32BE(Header, std::uint32_t(Width));
    Put32BE(Header, std::uint32_t(Height));
    Header.insert(Header.end(), {std::uint8_t(Depth), std::uint8_t(ColorType), 0, 0, std::uint8_t(Interlaced)});
    Chunk(Out, "IHDR", Header);
    if (!Palette.empty()) Chunk(Out, "PLTE", Palette);
    if (!Trns.empty()) Chunk(Out, "tRNS", Trns);
    Chunk(Out, "IDAT", Stored(Raw));
    Chunk(Out, "IEND", {});
    return Out;
  }
};

std::vector<DWORD> PixelsOf(const TSurface& S) {
  std::vector<DWORD> Out;
  for (int Y = 0; Y < S.Height(); ++Y)
    for (int X = 0; X < S.Width(); ++X) Out.push_back(S.Pixel(X, Y));
  return Out;
}

// Pixels come out as painted over black: colour times alpha, rounded; 16-bit samples keep their high
// byte; grey and palettes expand to colour. Alpha is given only when some pixel is not opaque.
TEST(PngRead, EveryColourTypeAndDepth) {
  struct Case {
    const char* Name;
    TPngPicture Picture;
    std::vector<DWORD> Pixels;
    TBytes Alpha;
  };
  std::vector<unsigned> Ramp;  // 9 x 9, each pixel its own colour, for interlacing
  std::vector<DWORD> RampPixels;
  for (int Y = 0; Y < 9; ++Y)
    for (int X = 0; X < 9; ++X) {
      Ramp.insert(Ramp.end(), {unsigned(X * 28), unsigned(Y * 28), unsigned(X + Y)});
      RampPixels.push_back(DWORD(X * 28) << 16 | DWORD(Y * 28) << 8 | DWORD(X + Y));
    }
  const Case Cases[] = {
      {"grey 1 bit", {3, 1, 1, 0, {0, 1, 0}}, {0, 0xFFFFFF, 0}, {}},
      {"grey 2 bits", {4, 1, 2, 0, {0, 1, 2, 3}}, {0, 0x555555, 0xAAAAAA, 0xFFFFFF}, {}},
      {"grey 16 bits", {2, 1, 16, 0, {0x12FF, 0xAB00}}, {0x121212, 0xABABAB}, {}},
      {"grey with a transparent value", {2, 1, 8, 0, {0x40, 0x80}, {}, {0, 0x40}}, {0, 0x808080}, {0, 255}},
      {"grey and alpha", {2, 1, 8, 4, {0xFF, 0x80, 0x40, 0xFF}}, {0x808080, 0x404040}, {0x80, 0xFF}},
      {"palette 2 bits with alpha", {3, 1, 2, 3, {0, 1, 2}, {255, 0, 0, 0, 255, 0, 0, 0, 255}, {255, 0}},
       {0xFF0000, 0, 0x0000FF}, {255, 0, 255}},
      {"palette 8 bits", {2, 1, 8, 3, {1, 0}, {1, 2, 3, 200, 100, 50}}, {0xC86432, 0x010203}, {}},
      {"RGB", {2, 1, 8, 2, {1, 2, 3, 250, 251, 252}}, {0x010203, 0xFAFBFC}, {}},
      {"RGB 16 bits", {1, 1, 16, 2, {0x1234, 0x56FF, 0x9A00}}, {0x12569A}, {}},
      {"RGBA", {2, 1, 8, 6, {200, 100, 50, 0x80, 10, 20, 30, 0xFF}}, {0x643219, 0x0A141E}, {0x80, 0xFF}},
      {"RGBA 16 bits, opaque", {1, 1, 16, 6, {0xFF00, 0x8000, 0x0000, 0xFFFF}}, {0xFF8000}, {}},
      {"RGB interlaced", {9, 9, 8, 2, Ramp, {}, {}, true}, RampPixels, {}},
  };
  for (const Case& C : Cases) {
    const TBytes File = C.Picture.File();
    std::vector<BYTE> Alpha = {1, 2, 3};
    const auto S = TSurface::LoadPng(File.data(), File.size(), Alpha);
    ASSERT_NE(S, nullptr) << C.Name;
    EXPECT_EQ(S->Width(), C.Picture.Width) << C.Name;
    EXPECT_EQ(S->Height(), C.Picture.Height) << C.Name;
    EXPECT_EQ(PixelsOf(*S), C.Pixels) << C.Name;
    EXPECT_EQ(Alpha, C.Alpha) << C.Name;
  }
}

// The file with a byte of the header changed and the header's CRC made right again.
TBytes WithHeaderByte(TBytes File, std::size_t At, std::uint8_t V) {
  File[At] = V;
  const std::uint32_t Crc = Crc32(TBytes(File.begin() + 12, File.begin() + 29));
  for (int K = 0; K < 4; ++K) File[std::size_t(29 + K)] = std::uint8_t(Crc >> (24 - 8 * K));
  return File;
}

TEST(PngRead, DamagedDataReadsAsNothing) {
  const TPngPicture Good{5, 4, 8, 2, std::vector<unsigned>(60, 7)};
  const TBytes File = Good.File();
  ASSERT_NE(TSurface::LoadPng(File.data(), File.size()), nullptr);
  TBytes BadCrc = File;
  BadCrc[29] ^= 1;
  std::vector<std::pair<std::string, TBytes>> Cases = {
      {"header CRC", BadCrc},
      {"bit depth 3", WithHeaderByte(File, 24, 3)},
      {"colour type 5", WithHeaderByte(File, 25, 5)},
      {"more rows than the data holds", WithHeaderByte(File, 23, 8)},
      {"too wide", TPngPicture{40000, 1, 8, 0, std::vector<unsigned>(40000, 0)}.File()},
      {"one row over the pixel limit", blankpictures::BlankPng(6144, 4097)},
  };
  for (std::size_t Length : {std::size_t(8), std::size_t(33), File.size() / 2, File.size() - 12})
    Cases.push_back({"truncated to " + std::to_string(Length), TBytes(File.begin(), File.begin() + std::ptrdiff_t(Length))});
  for (const auto& [Name, Data] : Cases) {
    std::vector<BYTE> Alpha;
    EXPECT_EQ(TSurface::LoadPng(Data.data(), Data.size(), Alpha), nullptr) << Name;
    EXPECT_TRUE(Alpha.empty()) << Name;
  }
}

TEST(PngRead, APictureCostsOnePixelBuffer) {
  if (!HeapHooksAvailable()) GTEST_SKIP() << "needs the sanitizer's heap hooks";
  TSurface Source(400, 300);
  Source.Fill({10, 10, 390, 290}, 0x00FF80);
  std::vector<BYTE> File;
  ASSERT_TRUE(Source.SavePng(File));
  const long long Pixels = 4LL * 400 * 300;
  THeapPeakMeter Heap;
  const auto Read = TSurface::LoadPng(File.data(), File.size());
  // The rows are decoded into the surface itself: no decoder's image beside it.
  EXPECT_LE(Heap.Peak(), Pixels + 64 * 1024);
  ASSERT_NE(Read, nullptr);
  EXPECT_EQ(PixelsOf(*Read), PixelsOf(Source));
}

}  // namespace
