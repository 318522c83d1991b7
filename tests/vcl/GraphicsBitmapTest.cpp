// TBitmap: BMP data in and out, damaged data, the transparent colour, resources, dormant bitmaps,
// sizes, copies and the "Data" property.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "GraphicsTestUtil.h"
#include "support/HeapPeak.h"
#include "platform/base/Resources.h"
#include "platform/base/Streams.h"
#include "platform/win/System.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& B, unsigned V) {
  B.push_back(std::uint8_t(V));
  B.push_back(std::uint8_t(V >> 8));
}
void Put32(Bytes& B, std::uint32_t V) {
  Put16(B, V & 0xFFFF);
  Put16(B, V >> 16);
}

// A BMP file around an info header, optional masks/colour table and pixel bytes.
Bytes BmpFile(int Width, int Height, int BitCount, std::uint32_t Compression, const std::vector<std::uint32_t>& Extra,
              const Bytes& Pixels, std::uint32_t ClrUsed = 0) {
  Bytes Info;
  Put32(Info, 40);
  Put32(Info, std::uint32_t(Width));
  Put32(Info, std::uint32_t(Height));
  Put16(Info, 1);
  Put16(Info, unsigned(BitCount));
  Put32(Info, Compression);
  Put32(Info, std::uint32_t(Pixels.size()));
  Put32(Info, 0);
  Put32(Info, 0);
  Put32(Info, ClrUsed);
  Put32(Info, 0);
  for (std::uint32_t V : Extra) Put32(Info, V);
  Bytes File = {'B', 'M'};
  Put32(File, std::uint32_t(14 + Info.size() + Pixels.size()));
  Put32(File, 0);
  Put32(File, std::uint32_t(14 + Info.size()));
  File.insert(File.end(), Info.begin(), Info.end());
  File.insert(File.end(), Pixels.begin(), Pixels.end());
  return File;
}

TOwned<TMemoryStream> StreamOf(const Bytes& B) {
  TOwned<TMemoryStream> S(New<TMemoryStream>());
  if (!B.empty()) S->WriteBuffer(B.data(), std::int64_t(B.size()));
  S->SetPosition(0);
  return S;
}

Bytes Saved(TGraphic* G) {
  TOwned<TMemoryStream> S(New<TMemoryStream>());
  G->SaveToStream(S.get());
  const auto* P = static_cast<const std::uint8_t*>(S->Memory());
  return Bytes(P, P + S->Size());
}

TOwned<TBitmap> Loaded(const Bytes& B) {
  TOwned<TBitmap> Bmp(New<TBitmap>());
  Bmp->LoadFromStream(StreamOf(B).get());
  return Bmp;
}

// Rows of colours, top first.
std::vector<std::vector<TColor>> PixelsOf(TBitmap* B) {
  std::vector<std::vector<TColor>> Rows;
  for (int Y = 0; Y < B->Height(); ++Y) {
    Rows.emplace_back();
    for (int X = 0; X < B->Width(); ++X) Rows.back().push_back(PixelOf(B, X, Y));
  }
  return Rows;
}

TOwned<TBitmap> Sample(bool ManyColours) {
  TOwned<TBitmap> B = WhiteBitmap(20, 17);
  const TColor Few[] = {clRed, clBlue, clBlack, clWhite, clLime};
  for (int Y = 0; Y < 17; ++Y)
    for (int X = 0; X < 20; ++X)
      B->Canvas()->SetPixels(X, Y, ManyColours ? TColor(RGB(BYTE(X * 12), BYTE(Y * 15), BYTE(X * Y))) : Few[(X + Y) % 5]);
  return B;
}

TEST(BitmapStream, RoundTripsEachPixelFormat) {
  struct Case {
    TPixelFormat Format;
    bool ManyColours;
    int WrittenBits;
    bool Exact;  // more colours than a colour table holds are written as the nearest standard ones
  };
  for (Case C : {Case{pfDevice, true, 24, true}, {pf24bit, true, 24, true}, {pf32bit, true, 32, true},
                 {pf8bit, false, 8, true}, {pf4bit, false, 4, true}, {pf8bit, true, 8, false},
                 {pf15bit, true, 24, true}}) {
    TOwned<TBitmap> B = Sample(C.ManyColours);
    B->SetPixelFormat(C.Format);
    const Bytes Data = Saved(B.get());
    ASSERT_GT(Data.size(), 54u);
    EXPECT_EQ(Data[28], C.WrittenBits) << C.Format;
    TOwned<TBitmap> Copy = Loaded(Data);
    EXPECT_EQ(PixelsOf(Copy.get()) == PixelsOf(B.get()), C.Exact) << C.Format;
    EXPECT_EQ(Copy->PixelFormat(), C.WrittenBits == 24 ? pf24bit : C.Format) << C.Format;
    EXPECT_FALSE(Copy->Monochrome());
  }
  // Monochrome: white stays white, every other colour turns black.
  TOwned<TBitmap> B = Sample(false);
  B->SetMonochrome(true);
  EXPECT_EQ(B->PixelFormat(), pf1bit);
  EXPECT_EQ(PixelOf(B.get(), 3, 0), clWhite);
  EXPECT_EQ(PixelOf(B.get(), 0, 0), clBlack);
  const Bytes Data = Saved(B.get());
  EXPECT_EQ(Data[28], 1);
  TOwned<TBitmap> Copy = Loaded(Data);
  EXPECT_TRUE(Copy->Monochrome());
  EXPECT_EQ(PixelsOf(Copy.get()), PixelsOf(B.get()));
}

TEST(BitmapStream, ReadsTheStoredVariants) {
  const Bytes Palette = {0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 0, 0};  // red, blue, lime (B, G, R, 0)
  struct Case {
    const char* Name;
    Bytes File;
    std::vector<std::vector<TColor>> Expected;
  };
  std::vector<std::uint32_t> Table;
  for (size_t I = 0; I < Palette.size(); I += 4)
    Table.push_back(std::uint32_t(Palette[I]) | Palette[I + 1] << 8 | Palette[I + 2] << 16);
  const Case Cases[] = {
      // Bottom-up 24 bits, rows padded to 4 bytes.
      {"24", BmpFile(2, 2, 24, BI_RGB, {}, {0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0, 255, 0, 255, 0, 0}),
       {{clBlack, clFuchsia}, {clRed, clBlue}}},
      // Top-down.
      {"top-down", BmpFile(1, -2, 24, BI_RGB, {}, {0, 0, 255, 0, 255, 0, 0, 0}), {{clRed}, {clBlue}}},
      // 4 bits with a short colour table.
      {"4", BmpFile(3, 1, 4, BI_RGB, Table, {0x12, 0x00, 0, 0}, 3), {{clBlue, clLime, clRed}}},
      // RLE8: a run of two, an absolute run of three, end of line, delta, end of bitmap; skipped
      // pixels stay black.
      {"rle8", BmpFile(5, 2, 8, BI_RLE8, Table, {2, 1, 0, 3, 2, 0, 1, 0, 0, 0, 0, 2, 1, 0, 1, 1, 0, 1}, 3),
       {{clBlack, clBlue, clBlack, clBlack, clBlack}, {clBlue, clBlue, clLime, clRed, clBlue}}},
      // RLE4: nibbles alternate.
      {"rle4", BmpFile(4, 1, 4, BI_RLE4, Table, {4, 0x12, 0, 1}, 3), {{clBlue, clLime, clBlue, clLime}}},
  };
  for (const Case& C : Cases) {
    TOwned<TBitmap> B;
    ASSERT_NO_THROW(B = Loaded(C.File)) << C.Name;
    EXPECT_EQ(PixelsOf(B.get()), C.Expected) << C.Name;
    // No copy of the data is kept: the pixels are written anew, at the depth they were read at.
    TOwned<TBitmap> Again = Loaded(Saved(B.get()));
    EXPECT_EQ(PixelsOf(Again.get()), C.Expected) << C.Name;
    EXPECT_EQ(Again->PixelFormat(), B->PixelFormat()) << C.Name;
  }
}

TEST(BitmapStream, DrawingOnTheCanvasWritesTheImageAnew) {
  const Bytes File = BmpFile(1, 1, 24, BI_RGB, {}, {0, 0, 255, 0});
  TOwned<TBitmap> B = Loaded(File);
  EXPECT_EQ(B->PixelFormat(), pf24bit);
  B->Canvas()->SetPixels(0, 0, clBlue);
  const Bytes Again = Saved(B.get());
  EXPECT_NE(Again, File);
  EXPECT_EQ(PixelOf(Loaded(Again).get(), 0, 0), clBlue);
}

TEST(BitmapStream, AMemoryStreamIsReadInPlaceIntoOnePixelBuffer) {
  if (!HeapHooksAvailable()) GTEST_SKIP() << "needs the sanitizer's heap hooks";
  const int W = 300, H = 200;
  TOwned<TBitmap> Source = WhiteBitmap(W, H);
  Source->SetPixelFormat(pf24bit);
  for (int Y = 0; Y < H; Y += 7) Source->Canvas()->SetPixels(Y % W, Y, clRed);
  const Bytes File = Saved(Source.get());
  TOwned<TMemoryStream> Stream = StreamOf(File);
  TOwned<TBitmap> B(New<TBitmap>());
  const long long Pixels = 4LL * W * H, Slack = 16 * 1024;
  THeapPeakMeter Heap;
  B->LoadFromStream(Stream.get());
  // Neither a copy of the bytes read nor a second buffer the pixels are copied through.
  EXPECT_LE(Heap.Peak(), Pixels + Slack);
  EXPECT_LE(Heap.Kept(), Pixels + Slack);
  EXPECT_GE(Heap.Kept(), Pixels);
  EXPECT_EQ(Stream->Position(), Stream->Size());  // consumed, as a read would
  EXPECT_EQ(PixelsOf(B.get()), PixelsOf(Source.get()));
  EXPECT_EQ(B->PixelFormat(), pf24bit);
}

TEST(BitmapStream, DamagedDataIsRefusedAndChangesNothing) {
  const Bytes Good = BmpFile(4, 2, 24, BI_RGB, {}, Bytes(24, 0x80));
  auto Patched = [&](size_t At, std::uint32_t V, int Size = 4) {
    Bytes B = Good;
    for (int K = 0; K < Size; ++K) B[At + size_t(K)] = std::uint8_t(V >> (8 * K));
    return B;
  };
  std::vector<std::pair<const char*, Bytes>> Cases = {
      {"magic", Patched(0, 'X', 1)},
      {"header size", Patched(14, 41)},
      {"width 0", Patched(18, 0)},
      {"negative width", Patched(18, 0xFFFFFFFF)},
      {"height 0", Patched(22, 0)},
      {"huge", Patched(18, 30000)},
      {"too many pixels", [&] { Bytes B = Patched(18, 20000); return Patched(22, 20000), B; }()},
      {"planes", Patched(26, 2, 2)},
      {"bit count", Patched(28, 7, 2)},
      {"compression", Patched(30, 4)},
      {"rle with 24 bits", Patched(30, BI_RLE8)},
      {"pixel offset", Patched(10, 0x7FFFFFF0)},
      {"colour table", BmpFile(4, 1, 8, BI_RGB, {0, 0}, {0, 1, 0, 1}, 300)},
      {"16 bits per pixel", BmpFile(1, 1, 16, BI_RGB, {}, {0xE0, 0x03, 0, 0})},
      {"rle run past the end", BmpFile(4, 1, 8, BI_RLE8, {0, 0}, {0, 6, 1, 1}, 2)},
      {"top-down rle", BmpFile(4, -1, 8, BI_RLE8, {0, 0}, {0, 1}, 2)},
  };
  for (size_t Length = 1; Length < Good.size(); Length += 3) Cases.push_back({"truncated", Bytes(Good.begin(), Good.begin() + Length)});
  TOwned<TBitmap> B = WhiteBitmap(3, 3);
  for (const auto& [Name, Data] : Cases) {
    EXPECT_THROW(B->LoadFromStream(StreamOf(Data).get()), EInvalidGraphic) << Name << " " << Data.size();
    EXPECT_EQ(B->Width(), 3) << Name;
    EXPECT_EQ(PixelOf(B.get(), 2, 2), clWhite) << Name;
  }
  // Nothing to read empties the bitmap.
  B->LoadFromStream(StreamOf({}).get());
  EXPECT_TRUE(B->Empty());
}

TEST(BitmapTransparency, AutomaticColourIsTheBottomLeftPixel) {
  TOwned<TBitmap> B = WhiteBitmap(4, 3);
  EXPECT_EQ(B->TransparentMode(), tmAuto);
  B->Canvas()->SetPixels(0, 2, clFuchsia);
  EXPECT_EQ(B->TransparentColor(), clFuchsia);
  B->Canvas()->SetPixels(0, 2, clTeal);
  EXPECT_EQ(B->TransparentColor(), clTeal);

  B->SetTransparentColor(clRed);
  EXPECT_EQ(B->TransparentMode(), tmFixed);
  EXPECT_EQ(B->TransparentColor(), clRed);
  B->SetTransparentMode(tmAuto);
  EXPECT_EQ(B->TransparentColor(), clTeal);
  B->SetTransparentMode(tmFixed);  // keeps the colour it had
  B->Canvas()->SetPixels(0, 2, clNavy);
  EXPECT_EQ(B->TransparentColor(), clTeal);
  B->SetTransparentColor(clDefault);
  EXPECT_EQ(B->TransparentMode(), tmAuto);
  EXPECT_EQ(B->TransparentColor(), clNavy);

  B->SetMonochrome(true);
  EXPECT_EQ(B->TransparentColor(), clWhite);
}

TEST(BitmapResources, LoadByName) {
  static const Bytes File = BmpFile(1, 1, 24, BI_RGB, {}, {255, 0, 0, 0});
  static const Bytes Raw(File.begin() + 14, File.end());  // a bitmap resource without the file header
  static const TResourceEntry Entries[] = {{"ZVTESTGLYPH", "BMP", File.data(), File.size()},
                                           {"ZVTESTRAW", "BITMAP", Raw.data(), Raw.size()}};
  static const TResourceRegistrar Registrar(Entries, 2);
  TOwned<TBitmap> B(New<TBitmap>());
  B->LoadFromResourceName(nullptr, "zvTestGlyph");
  EXPECT_EQ(PixelOf(B.get(), 0, 0), clBlue);
  B->LoadFromResourceName(nullptr, "ZVTESTRAW");
  EXPECT_EQ(PixelOf(B.get(), 0, 0), clBlue);
  EXPECT_THROW(B->LoadFromResourceName(nullptr, "ZVNOSUCHBITMAP"), EResNotFound);
}

TEST(BitmapHandle, DormantReleaseAndSize) {
  TOwned<TBitmap> B = Sample(true);
  const auto Pixels = PixelsOf(B.get());
  B->Dormant();
  EXPECT_FALSE(B->HandleAllocated());
  EXPECT_EQ(B->Width(), 20);
  EXPECT_FALSE(B->Empty());
  EXPECT_EQ(PixelsOf(B.get()), Pixels);  // made again on demand
  B->Dormant();
  B->FreeImage();
  EXPECT_TRUE(B->HandleAllocated());

  // SetSize keeps what stays inside and fills the rest with white.
  B->SetSize(22, 3);
  EXPECT_EQ(PixelOf(B.get(), 5, 2), Pixels[2][5]);
  EXPECT_EQ(PixelOf(B.get(), 21, 0), clWhite);
  B->SetHeight(0);
  EXPECT_TRUE(B->Empty());
  EXPECT_FALSE(B->HandleAllocated());

  TOwned<TBitmap> C = Sample(true);
  HBITMAP H = C->ReleaseHandle();
  EXPECT_TRUE(C->Empty());
  ASSERT_NE(GetBitmapSurface(H), nullptr);
  EXPECT_EQ(TColor(GetBitmapSurface(H)->PixelColor(5, 2)), Pixels[2][5]);
  C->SetHandle(H);  // taken over again
  EXPECT_EQ(C->Width(), 20);
}

// An empty bitmap keeps a side set on its own, so that setting the other one gives the bitmap both.
TEST(BitmapHandle, SidesSetOneAtATime) {
  for (const bool WidthFirst : {true, false}) {
    SCOPED_TRACE(WidthFirst);
    TOwned<TBitmap> B(New<TBitmap>());
    const std::function<void()> SetWidth = [&] { B->SetWidth(16); };
    const std::function<void()> SetHeight = [&] { B->SetHeight(8); };
    (WidthFirst ? SetWidth : SetHeight)();
    EXPECT_EQ(B->Width(), WidthFirst ? 16 : 0);
    EXPECT_EQ(B->Height(), WidthFirst ? 0 : 8);
    EXPECT_TRUE(B->Empty());
    EXPECT_FALSE(B->HandleAllocated());
    (WidthFirst ? SetHeight : SetWidth)();
    EXPECT_EQ(B->Width(), 16);
    EXPECT_EQ(B->Height(), 8);
    ASSERT_FALSE(B->Empty());
    EXPECT_EQ(PixelOf(B.get(), 15, 7), clWhite);
    B->SetHeight(0);
    EXPECT_EQ(B->Width(), 16);
    EXPECT_TRUE(B->Empty());
    EXPECT_FALSE(B->HandleAllocated());
  }
}

TEST(BitmapCopies, AssignAndClipboardCopyThePixels) {
  const int Objects = GdiObjectCount();
  {
    TOwned<TBitmap> A = Sample(false), B(New<TBitmap>());
    A->SetTransparent(true);
    A->SetTransparentColor(clBlue);
    B->Assign(A.get());
    EXPECT_EQ(PixelsOf(B.get()), PixelsOf(A.get()));
    EXPECT_TRUE(B->Transparent());
    EXPECT_EQ(B->TransparentColor(), clBlue);
    B->Canvas()->SetPixels(0, 0, clYellow);
    EXPECT_NE(PixelOf(A.get(), 0, 0), clYellow);
    B->Assign(nullptr);
    EXPECT_TRUE(B->Empty());

    WORD Format = 0;
    std::uintptr_t Data = 0;
    HPALETTE Palette = nullptr;
    A->SaveToClipboardFormat(Format, Data, Palette);
    EXPECT_EQ(Format, CF_BITMAP);
    B->LoadFromClipboardFormat(Format, Data, Palette);
    DeleteObject(reinterpret_cast<HBITMAP>(Data));
    EXPECT_EQ(PixelsOf(B.get()), PixelsOf(A.get()));
    EXPECT_THROW(B->LoadFromClipboardFormat(1, 0, nullptr), EInvalidGraphic);
  }
  EXPECT_EQ(GdiObjectCount(), Objects);
}

TEST(BitmapData, StreamsAsABinaryProperty) {
  RegisterClass(TGraphicsHolder::StaticClass());
  TOwned<TGraphicsHolder> H(New<TGraphicsHolder>(nullptr));
  H->SetName("Holder");
  H->Glyph()->Assign(Sample(false).get());
  H->Glyph()->SetPixelFormat(pf4bit);
  H->Picture()->Bitmap()->Assign(Sample(true).get());
  const std::string Text = WriteComponent(H.get());
  EXPECT_NE(Text.find("Glyph.Data = {"), std::string::npos);
  EXPECT_NE(Text.find("Picture.Data = {"), std::string::npos);
  // The picture's data starts with its class name: length 7, "TBitmap".
  EXPECT_NE(Text.find("Picture.Data = {\n    07544269746D6170"), std::string::npos) << Text.substr(0, 400);

  TOwned<TGraphicsHolder> Copy(New<TGraphicsHolder>(nullptr));
  ReadComponent(Text, Copy.get());
  EXPECT_EQ(PixelsOf(Copy->Glyph()), PixelsOf(H->Glyph()));
  EXPECT_EQ(Copy->Glyph()->PixelFormat(), pf4bit);
  ASSERT_NE(dynamic_cast<TBitmap*>(Copy->Picture()->Graphic()), nullptr);
  EXPECT_EQ(PixelsOf(Copy->Picture()->Bitmap()), PixelsOf(H->Picture()->Bitmap()));

  // An empty glyph writes nothing.
  H->Glyph()->Assign(nullptr);
  EXPECT_EQ(WriteComponent(H.get()).find("Glyph.Data"), std::string::npos);
}

}  // namespace
