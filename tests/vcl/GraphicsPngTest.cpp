// TPngImage: reading, transparency from alpha, drawing, writing back, and damaged data.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GraphicsTestUtil.h"
#include "support/HeapPeak.h"
#include "platform/base/Streams.h"
#include "platform/gdi/Surface.h"

namespace {

using TBytes = std::vector<std::uint8_t>;

void Put32BE(TBytes& Out, std::uint32_t V) {
  for (int K = 3; K >= 0; --K) Out.push_back(std::uint8_t(V >> (8 * K)));
}

std::uint32_t Crc32(const std::uint8_t* P, std::size_t N) {
  std::uint32_t C = 0xFFFFFFFFu;
  for (std::size_t I = 0; I < N; ++I) {
    C ^= P[I];
    for (int K = 0; K < 8; ++K) C = (C >> 1) ^ (0xEDB88320u & (0u - (C & 1)));
  }
  return ~C;
}

void Chunk(TBytes& Out, const char* Type, const TBytes& Data) {
  Put32BE(Out, std::uint32_t(Data.size()));
  TBytes Body(Type, Type + 4);
  Body.insert(Body.end(), Data.begin(), Data.end());
  Out.insert(Out.end(), Body.begin(), Body.end());
  Put32BE(Out, Crc32(Body.data(), Body.size()));
}

// An 8-bit RGBA PNG of the pixels (0xAARRGGBB), row by row, its image data in one stored deflate block.
TBytes RgbaPng(int W, int H, const std::vector<std::uint32_t>& Pixels) {
  TBytes Raw;
  for (int Y = 0; Y < H; ++Y) {
    Raw.push_back(0);  // no filter
    for (int X = 0; X < W; ++X) {
      const std::uint32_t P = Pixels[std::size_t(Y * W + X)];
      Raw.insert(Raw.end(), {std::uint8_t(P >> 16), std::uint8_t(P >> 8), std::uint8_t(P), std::uint8_t(P >> 24)});
    }
  }
  TBytes Z = {0x78, 0x01, 1, std::uint8_t(Raw.size()), std::uint8_t(Raw.size() >> 8),
              std::uint8_t(~Raw.size()), std::uint8_t(~Raw.size() >> 8)};
  Z.insert(Z.end(), Raw.begin(), Raw.end());
  std::uint32_t A = 1, B = 0;
  for (std::uint8_t C : Raw) A = (A + C) % 65521, B = (B + A) % 65521;
  Put32BE(Z, (B << 16) | A);
  TBytes Out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  TBytes Header;
  Put32BE(Header, std::uint32_t(W));
  Put32BE(Header, std::uint32_t(H));
  Header.insert(Header.end(), {8, 6, 0, 0, 0});
  Chunk(Out, "IHDR", Header);
  Chunk(Out, "IDAT", Z);
  Chunk(Out, "IEND", {});
  return Out;
}

TOwned<TMemoryStream> StreamOf(const TBytes& Bytes) {
  TOwned<TMemoryStream> S(New<TMemoryStream>());
  if (!Bytes.empty()) S->WriteBuffer(Bytes.data(), std::int64_t(Bytes.size()));
  S->SetPosition(0);
  return S;
}

TBytes BytesOf(TGraphic* Graphic) {
  TOwned<TMemoryStream> S(New<TMemoryStream>());
  Graphic->SaveToStream(S.get());
  const auto* P = static_cast<const std::uint8_t*>(S->Memory());
  return TBytes(P, P + S->Size());
}

TEST(PngImage, ReadsPixelsAndDrawsThroughItsAlpha) {
  // Red, green / blue, fully transparent.
  const TBytes Png = RgbaPng(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00FFFFFF});
  TOwned<TPngImage> Image(New<TPngImage>());
  Image->LoadFromStream(StreamOf(Png).get());
  EXPECT_EQ(Image->Width(), 2);
  EXPECT_EQ(Image->Height(), 2);
  EXPECT_TRUE(Image->Transparent());
  ASSERT_NE(Image->MaskBitmap(), nullptr);
  // Written back as read: the alpha survives.
  EXPECT_EQ(BytesOf(Image.get()), Png);

  TOwned<TBitmap> Target = WhiteBitmap(4, 4);
  Target->Canvas()->Brush()->SetColor(clYellow);
  Target->Canvas()->FillRect({0, 0, 4, 4});
  Target->Canvas()->StretchDraw({0, 0, 4, 4}, Image.get());
  EXPECT_EQ(PixelOf(Target.get(), 0, 0), clRed);
  EXPECT_EQ(PixelOf(Target.get(), 3, 1), clLime);
  EXPECT_EQ(PixelOf(Target.get(), 1, 3), clBlue);
  EXPECT_EQ(PixelOf(Target.get(), 3, 3), clYellow);  // the transparent pixel shows what lay below

  // An opaque image has no mask; a copy keeps pixels and bytes.
  const TBytes Opaque = RgbaPng(1, 1, {0xFF808000});
  Image->LoadFromStream(StreamOf(Opaque).get());
  EXPECT_FALSE(Image->Transparent());
  EXPECT_EQ(Image->MaskBitmap(), nullptr);
  TOwned<TPngImage> Copy(New<TPngImage>());
  Copy->Assign(Image.get());
  EXPECT_EQ(BytesOf(Copy.get()), Opaque);
  EXPECT_EQ(GetBitmapSurface(Copy->ColorBitmap())->PixelColor(0, 0), COLORREF(0x008080));
}

TEST(PngImage, DamagedDataRaisesAndKeepsTheImage) {
  const TBytes Good = RgbaPng(2, 1, {0xFF112233, 0xFF445566});
  TBytes BadCrc = Good;
  BadCrc[33 + 10] ^= 0xFF;  // inside the image data: its chunk's check fails
  TBytes Huge = RgbaPng(1, 1, {0xFF000000});
  Huge[16] = 0x00, Huge[17] = 0x00, Huge[18] = 0x80, Huge[19] = 0x00;  // 32768 wide: beyond MaxSide
  TBytes TooMany = RgbaPng(1, 1, {0xFF000000});
  TooMany[18] = 0x20, TooMany[19] = 0x00, TooMany[22] = 0x20, TooMany[23] = 0x00;  // 8192 x 8192 > MaxPicturePixels
  const struct {
    const char* Name;
    TBytes Data;
  } Cases[] = {
      {"no signature", TBytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}},
      {"signature only", TBytes(Good.begin(), Good.begin() + 8)},
      {"truncated", TBytes(Good.begin(), Good.end() - 20)},
      {"damaged chunk", BadCrc},
      {"too wide", Huge},
      {"too many pixels", TooMany},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TOwned<TPngImage> Image(New<TPngImage>());
    Image->LoadFromStream(StreamOf(Good).get());
    EXPECT_THROW(Image->LoadFromStream(StreamOf(C.Data).get()), EInvalidGraphic);
    EXPECT_EQ(Image->Width(), 2);
    EXPECT_EQ(BytesOf(Image.get()), Good);
  }
  // Nothing to read empties it.
  TOwned<TPngImage> Image(New<TPngImage>());
  Image->LoadFromStream(StreamOf(Good).get());
  Image->LoadFromStream(StreamOf({}).get());
  EXPECT_TRUE(Image->Empty());
}

TEST(PngImage, AMemoryStreamIsReadIntoOnePixelBuffer) {
  if (!HeapHooksAvailable()) GTEST_SKIP() << "needs the sanitizer's heap hooks";
  const int W = 300, H = 200;
  TSurface Source(W, H);
  Source.Fill({20, 10, 200, 150}, 0x3366CC);
  std::vector<BYTE> File;
  ASSERT_TRUE(Source.SavePng(File));
  TOwned<TMemoryStream> Stream = StreamOf(File);
  TOwned<TPngImage> Image(New<TPngImage>());
  const long long Pixels = 4LL * W * H, Bytes = (long long)File.size();
  THeapPeakMeter Heap;
  Image->LoadFromStream(Stream.get());
  // The pixels decoded become the image's: no decoder's own buffer, no copy into a bitmap. The PNG
  // bytes are kept to be written back; the reader's state is passing.
  EXPECT_LE(Heap.Peak(), Pixels + Bytes + 64 * 1024);
  EXPECT_LE(Heap.Kept(), Pixels + Bytes + 16 * 1024);
  EXPECT_EQ(Stream->Position(), Stream->Size());
  const TSurface& Read = *GetBitmapSurface(Image->ColorBitmap());
  EXPECT_EQ(Read.Pixel(20, 10), 0x3366CCu);
  EXPECT_EQ(Read.Pixel(19, 10), 0u);
  EXPECT_EQ(BytesOf(Image.get()), File);
}

TEST(PngImage, PicturesReadPngFilesAndTakeBitmaps) {
  const std::string File = ::testing::TempDir() + "zv-graphics-p.png";
  TOwned<TBitmap> Bitmap = WhiteBitmap(3, 2);
  Bitmap->Canvas()->SetPixels(2, 1, clNavy);
  TOwned<TPngImage> Png(New<TPngImage>());
  Png->Assign(Bitmap.get());
  Png->SaveToFile(File);
  TOwned<TPicture> Picture(New<TPicture>());
  Picture->LoadFromFile(File);
  auto* Read = dynamic_cast<TPngImage*>(Picture->Graphic());
  ASSERT_NE(Read, nullptr);
  EXPECT_EQ(Picture->Width(), 3);
  EXPECT_EQ(GetBitmapSurface(Read->ColorBitmap())->PixelColor(2, 1), COLORREF(clNavy));
  EXPECT_FALSE(Read->Transparent());
  std::remove(File.c_str());
}

}  // namespace
