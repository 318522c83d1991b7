// Pictures as blob values: reading with and without the graphic header, writing into fields, fitted
// drawing, and the blob icons.

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "EditorsFixture.h"
#include "editors/zvExEdtr.h"
#include "editors/zvHalftone.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Table.h"
#include "platform/gdi/Objects.h"
#include "platform/vcl/ImgList.h"
#include "support/BlankPictures.h"
#include "support/HeapPeak.h"

namespace {

// Exercises how pictures move between blob values, fields, files and canvases. Expected bytes are
// built by a few helpers: SampleBitmap and SamplePng make small known images, StreamBytes gives a
// graphic's header-less stream, and Header gives the eight-byte prefix that graphic fields carry.
// LoadPictureFromBlob is checked for its results, its error type and message, and, where the
// sanitizer's heap hooks exist, for the most memory one read holds at once. DrawPictureTest and
// PictureFieldsTest build their canvas, picture or dataset in SetUp, so each test starts from the
// same state. GetAspectFitRect, the field Assign path, a Paradox round trip and the blob icon list
// are covered in the same way.
class PictureValuesTest : public EditorsTest {};

// Reads the pixel from the surface behind the bitmap's handle and turns it into a TColor, so
// results compare directly with the cl constants.
TColor PixelAt(TBitmap* Bitmap, int X, int Y) { return TColor(GetBitmapSurface(Bitmap->Handle())->PixelColor(X, Y)); }

// A 3 x 2 bitmap: maroon at (0, 0), navy at (2, 1), white elsewhere.
TOwned<TBitmap> SampleBitmap() {
  TOwned<TBitmap> B(New<TBitmap>());
  B->SetSize(3, 2);
  B->Canvas()->SetPixels(0, 0, clMaroon);
  B->Canvas()->SetPixels(2, 1, clNavy);
  return B;
}

// Copies exactly Size() bytes from the stream's memory, so zero bytes inside the stream survive;
// the result is the header-less form that fields and blobs are compared with.
std::string StreamBytes(TGraphic* Graphic) {
  TOwned<TMemoryStream> S(New<TMemoryStream>());
  Graphic->SaveToStream(S.get());
  return std::string(static_cast<const char*>(S->Memory()), std::size_t(S->Size()));
}

// Four fixed bytes, then Count in little-endian order; char() keeps only the low byte of each
// shift, so Count 0x1234 ends the header with 0x34, 0x12, 0, 0.
std::string Header(std::uint32_t Count) {
  const char H[8] = {1, 0, 0, 1, char(Count), char(Count >> 8), char(Count >> 16), char(Count >> 24)};
  return std::string(H, 8);
}

// A 4 x 3 surface of a single colour, encoded as PNG and returned as a string so it can go
// straight into a Variant.
std::string SamplePng() {
  TSurface S(4, 3);
  S.Fill(0x00FF00);
  std::vector<BYTE> Bytes;
  S.SavePng(Bytes);
  return std::string(Bytes.begin(), Bytes.end());
}

TEST_F(PictureValuesTest, ReadsBlobValuesWithAndWithoutTheHeader) {
  const std::string Bmp = StreamBytes(SampleBitmap().get());
  std::string AbsurdBmp = Bmp;
  AbsurdBmp[18] = AbsurdBmp[19] = AbsurdBmp[20] = char(0xFF), AbsurdBmp[21] = 0x7F;  // width 2^31 - 1
  std::string AbsurdPng = SamplePng();
  AbsurdPng[16] = AbsurdPng[20] = 0x7F;  // IHDR sides beyond the limits
  // Each case names its expected outcome; Raises cases check only the exception type, and the
  // other outcomes choose which checks the switch below runs.
  enum TResult { Bitmap3x2, PngImage4x3, EmptyBitmap, NoGraphic, Raises };
  const struct {
    const char* Name;
    Variant Value;
    TGraphicClass Class;
    TResult Result;
  } Cases[] = {
      {"bmp without header", Bmp, nullptr, Bitmap3x2},
      {"bmp with header", Header(std::uint32_t(Bmp.size())) + Bmp, nullptr, Bitmap3x2},
      {"bmp with header, bitmap class", Header(std::uint32_t(Bmp.size())) + Bmp, TBitmap::StaticClass(), Bitmap3x2},
      // A count that does not match is no header: the data is read from the start, and is no bitmap.
      {"wrong count", Header(std::uint32_t(Bmp.size() + 1)) + Bmp, nullptr, Raises},
      {"bare header, n = 0", Header(0), nullptr, EmptyBitmap},
      {"7 bytes", std::string("BM\0\0\0\0\0", 7), nullptr, NoGraphic},
      {"empty string", std::string(), nullptr, NoGraphic},
      {"Null", Null(), nullptr, NoGraphic},
      {"Empty", Unassigned(), nullptr, NoGraphic},
      {"integer", Variant(12345678), nullptr, NoGraphic},
      {"png", SamplePng(), TPngImage::StaticClass(), PngImage4x3},
      {"png with header", Header(std::uint32_t(SamplePng().size())) + SamplePng(), TPngImage::StaticClass(), PngImage4x3},
      {"png read as a bitmap", SamplePng(), nullptr, Raises},
      {"truncated bmp", Bmp.substr(0, Bmp.size() - 5), nullptr, Raises},
      {"absurd bmp", AbsurdBmp, nullptr, Raises},
      {"absurd png", AbsurdPng, TPngImage::StaticClass(), Raises},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TOwned<TPicture> Picture(New<TPicture>());
    Picture->Icon();  // something to be replaced
    // For a throwing case the loop moves on without looking at the picture.
    if (C.Result == Raises) {
      EXPECT_THROW(LoadPictureFromBlob(Picture.get(), C.Class, C.Value), EInvalidGraphic);
      continue;
    }
    LoadPictureFromBlob(Picture.get(), C.Class, C.Value);
    switch (C.Result) {
      // Width and three pixels are checked, so a stream read from the wrong offset or with rows
      // flipped would fail.
      case Bitmap3x2: {
        auto* B = dynamic_cast<TBitmap*>(Picture->Graphic());
        ASSERT_NE(B, nullptr);
        EXPECT_EQ(B->Width(), 3);
        EXPECT_EQ(PixelAt(B, 0, 0), clMaroon);
        EXPECT_EQ(PixelAt(B, 2, 1), clNavy);
        EXPECT_EQ(PixelAt(B, 1, 0), clWhite);
        break;
      }
      case PngImage4x3:
        ASSERT_NE(dynamic_cast<TPngImage*>(Picture->Graphic()), nullptr);
        EXPECT_EQ(Picture->Width(), 4);
        EXPECT_EQ(Picture->Height(), 3);
        break;
      case EmptyBitmap:
        ASSERT_NE(dynamic_cast<TBitmap*>(Picture->Graphic()), nullptr);
        EXPECT_TRUE(Picture->Graphic()->Empty());
        break;
      // NoGraphic: the icon set above must be gone, so a value that holds no picture clears the
      // old graphic rather than keeping it.
      default: EXPECT_EQ(Picture->Graphic(), nullptr);
    }
  }
}

TEST_F(PictureValuesTest, LargeValuesAreReadIntoOnePixelBuffer) {
  // The peak and kept figures come from heap hooks, so the test cannot run without them.
  if (!HeapHooksAvailable()) GTEST_SKIP() << "needs the sanitizer's heap hooks";
  const int W = 300, H = 200;
  // Four bytes per pixel: 4 * 300 * 200 = 240000 bytes, the one decoded buffer a read may hold.
  const long long Pixels = 4LL * W * H;
  TOwned<TBitmap> Bitmap(New<TBitmap>());
  Bitmap->SetPixelFormat(pf24bit);
  Bitmap->SetSize(W, H);
  const std::string Bmp = StreamBytes(Bitmap.get());
  TSurface Surface(W, H);
  std::vector<BYTE> Png;
  ASSERT_TRUE(Surface.SavePng(Png));
  struct Case {
    const char* Name;
    TGraphicClass Class;
    Variant Value;
    long long Kept;  // what the graphic keeps beside its pixels: a PNG image its bytes
  };
  const Case Cases[] = {
      {"bitmap with the header", nullptr, Variant(Header(std::uint32_t(Bmp.size())) + Bmp), 0},
      {"bitmap class", TBitmap::StaticClass(), Variant(Bmp), 0},
      {"PNG", TPngImage::StaticClass(), Variant(std::string(Png.begin(), Png.end())), (long long)Png.size()},
  };
  for (const Case& C : Cases) {
    TOwned<TPicture> Picture(New<TPicture>());
    // The meter starts after the picture exists, so only what the load allocates is counted.
    THeapPeakMeter Heap;
    LoadPictureFromBlob(Picture.get(), C.Class, C.Value);
    // Neither the value's bytes nor the decoded pixels are copied on the way into the picture.
    EXPECT_LE(Heap.Peak(), Pixels + C.Kept + 64 * 1024) << C.Name;
    // What stays allocated after the load may exceed pixels and kept bytes by at most 16 KiB, less
    // slack than the 64 KiB allowed at the peak; for the PNG case that is 240000 + Png.size() +
    // 16384.
    EXPECT_LE(Heap.Kept(), Pixels + C.Kept + 16 * 1024) << C.Name;
    // The width shows the bytes were really decoded, not just measured.
    EXPECT_EQ(Picture->Width(), W) << C.Name;
  }
}

// Where a picture comes from: a blob value read by a graphic class (none: a bitmap), or a file whose
// extension names the class.
struct TPictureSource {
  std::string Folder;
  TPictureSource() {
    char Template[] = "/tmp/zv-pictures-XXXXXX";
    // mkdtemp fills in the XXXXXX in place; if it fails, Folder stays empty.
    if (mkdtemp(Template)) Folder = Template;
  }
  // Removes the folder together with every file Load wrote into it.
  ~TPictureSource() { std::filesystem::remove_all(Folder); }
  // A blob is passed on with its class as given, null included; a file is named by the class's
  // extension, with bitmap standing in for null, so both paths read the bytes as the same kind of
  // graphic.
  void Load(TPicture* Picture, bool FromFile, TGraphicClass Class, const blankpictures::TBytes& Bytes) {
    if (!FromFile) {
      LoadPictureFromBlob(Picture, Class, Variant(std::string(Bytes.begin(), Bytes.end())));
      return;
    }
    const std::string Name = Folder + "/picture." + GraphicExtension(Class ? Class : TBitmap::StaticClass());
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // LoadFromFile opens the file.
    std::ofstream(Name, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
    Picture->LoadFromFile(Name);
  }
};

// Files of a few kilobytes that declare pictures of hundreds of megabytes: refused with the reason, from
// their headers, before a pixel buffer is made.
TEST_F(PictureValuesTest, PicturesLargerThanTheirLimitsAreRefusedFromTheirHeaders) {
  using namespace blankpictures;
  // The limit the messages name, 25165824, is 6144 x 4096; one more row, 6144 x 4097, is 25171968
  // pixels and is refused.
  const struct {
    const char* Name;
    TGraphicClass Class;
    TBytes Bytes;
    const char* Reason;
  } Cases[] = {
      {"icon holding an 8192 x 8192 PNG", TIcon::StaticClass(), IconFile(BlankPng(8192, 8192), 0, 0),
       "8192 x 8192 pixels, larger than an icon's 256 x 256"},
      {"icon holding a 257 x 257 PNG", TIcon::StaticClass(), IconFile(BlankPng(257, 257, true), 0, 0), "257 x 257 pixels"},
      {"icon holding a 300 x 300 bitmap", TIcon::StaticClass(), IconFile(BlankIconDib(300, 300), 0, 0), "300 x 300 pixels"},
      {"PNG one row over the pixel limit", TPngImage::StaticClass(), BlankPng(6144, 4097),
       "6144 x 4097 pixels, more than the 25165824 a picture may have"},
      {"transparent 8192 x 8192 PNG", TPngImage::StaticClass(), BlankPng(8192, 8192, true), "8192 x 8192 pixels"},
      {"bitmap one row over the pixel limit", nullptr, BlankRleBmp(6144, 4097, 25 * 1024),
       "more pixels than a picture may have"},
  };
  TPictureSource Source;
  for (const auto& C : Cases)
    for (bool FromFile : {false, true}) {
      SCOPED_TRACE(std::string(C.Name) + (FromFile ? ", from a file" : ", from a blob"));
      // The inputs stay small, so the 1 MiB heap bound below can hold only if no buffer of the
      // declared size is ever made.
      ASSERT_LT(C.Bytes.size(), 64u * 1024);
      TOwned<TPicture> Picture(New<TPicture>());
      THeapPeakMeter Heap;
      try {
        Source.Load(Picture.get(), FromFile, C.Class, C.Bytes);
        // Reached only when the load did not throw; the message reports what size was accepted.
        ADD_FAILURE() << "loaded as " << Picture->Width() << " x " << Picture->Height();
      } catch (const EInvalidGraphic& E) {
        // The refusal must carry its reason as part of the message, not just be an
        // EInvalidGraphic.
        EXPECT_NE(std::string(E.what()).find(C.Reason), std::string::npos) << E.what();
      }
      // Without hooks only the refusal and its reason are checked.
      if (HeapHooksAvailable()) {
        EXPECT_LT(Heap.Peak(), 1024 * 1024);
      }
    }
}

// The largest pictures each reader takes load, and one read holds no more than about 300 MB at once.
TEST_F(PictureValuesTest, TheLargestPicturesLoadWithinTheirMemoryBudget) {
  using namespace blankpictures;
  const struct {
    const char* Name;
    TGraphicClass Class;
    bool FromFile;
    TBytes Bytes;
    int Side;  // width and height, or 0 for 6144 x 4096
  } Cases[] = {
      {"transparent PNG at the pixel limit, from a blob", TPngImage::StaticClass(), false, BlankPng(6144, 4096, true), 0},
      {"bitmap at the pixel limit, from a file", nullptr, true, BlankRleBmp(6144, 4096, 25 * 1024), 0},
      {"icon holding a 256 x 256 PNG", TIcon::StaticClass(), false, IconFile(BlankPng(256, 256, true), 256, 256), 256},
      {"icon holding a 256 x 256 bitmap", TIcon::StaticClass(), true, IconFile(BlankIconDib(256, 256), 256, 256), 256},
  };
  TPictureSource Source;
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TOwned<TPicture> Picture(New<TPicture>());
    THeapPeakMeter Heap;
    Source.Load(Picture.get(), C.FromFile, C.Class, C.Bytes);
    if (HeapHooksAvailable()) {
      // 300 << 20 is 314572800 bytes; a PNG at the limit has 25165824 pixels, so the read may hold
      // the pixels plus working space, but not several full copies.
      EXPECT_LE(Heap.Peak(), 300LL << 20);
    }
    // Side 0 stands for 6144 x 4096, exactly at the pixel limit; the icon cases expect 256 on each
    // side.
    EXPECT_EQ(Picture->Width(), C.Side ? C.Side : 6144);
    EXPECT_EQ(Picture->Height(), C.Side ? C.Side : 4096);
  }
}

TEST_F(PictureValuesTest, TheReadOnlyStreamReadsTheCallersBytesInPlace) {
  const std::string Bytes = "abcdefgh";
  TOwned<TMemoryStreamReadOnly> S(New<TMemoryStreamReadOnly>());
  S->SetBuffer(Bytes.data(), std::int64_t(Bytes.size()));
  // The stream's memory is the caller's buffer itself, not a copy of it.
  EXPECT_EQ(S->Memory(), static_cast<const void*>(Bytes.data()));
  // A write is refused with 0 bytes written, and the caller's string stays as it was.
  EXPECT_EQ(S->Write("xy", 2), 0);
  EXPECT_EQ(Bytes, "abcdefgh");
  char Two[2] = {};
  // Position 6 of 8 leaves two bytes, so the read of five returns 2 and fills only those.
  S->SetPosition(6);
  EXPECT_EQ(S->Read(Two, 5), 2);  // never past the end
  EXPECT_EQ(std::string(Two, 2), "gh");
  // The variant's own string, not a copy of it.
  const Variant V(Bytes);
  // Repeated calls return the same pointer, so the variant hands out its own string.
  EXPECT_EQ(V.StringPointer(), V.StringPointer());
  EXPECT_EQ(V.StringPointer()->data(), V.StringPointer()->data());
  // A variant that holds no string gives a null pointer.
  EXPECT_EQ(Variant(3).StringPointer(), nullptr);
}

// Fits a picture into the bounds at their top-left corner, keeping its proportions. For example,
// 50 x 50 into 100 x 40 scales by min(100 / 50, 40 / 50) = 0.8, giving 40 x 40. A 1 x 1 picture
// grows to fill 20 x 20. A zero side in the picture or the bounds gives an empty rectangle at the
// corner.
TEST_F(PictureValuesTest, AspectFitRectangles) {
  const struct {
    TRect Bounds;
    int Width, Height;
    TRect Expected;
  } Cases[] = {
      {{0, 0, 100, 40}, 50, 50, {0, 0, 40, 40}},
      {{5, 5, 45, 105}, 200, 100, {5, 5, 45, 25}},
      {{0, 0, 40, 40}, 100, 50, {0, 0, 40, 20}},
      {{10, 20, 30, 40}, 1, 1, {10, 20, 30, 40}},
      {{10, 20, 30, 40}, 0, 50, {10, 20, 10, 20}},
      {{10, 20, 30, 40}, 50, 0, {10, 20, 10, 20}},
      {{10, 20, 10, 40}, 50, 50, {10, 20, 10, 20}},  // no bounds width
      {{10, 20, 30, 20}, 50, 50, {10, 20, 10, 20}},  // no bounds height
  };
  for (const auto& C : Cases) {
    // Preset to -1 everywhere, so a case in which GetAspectFitRect left R untouched would fail.
    TRect R{-1, -1, -1, -1};
    GetAspectFitRect(C.Bounds, C.Width, C.Height, R);
    EXPECT_EQ(R, C.Expected) << C.Bounds.Left << "," << C.Bounds.Top << " " << C.Width << "x" << C.Height;
  }
}

// A 40 x 30 canvas of yellow, a 2 x 2 picture of red, green / blue, fuchsia.
class DrawPictureTest : public PictureValuesTest {
 protected:
  void SetUp() override {
    PictureValuesTest::SetUp();
    Target = New<TBitmap>();
    Target->SetSize(40, 30);
    Clear();
    TOwned<TBitmap> B(New<TBitmap>());
    B->SetSize(2, 2);
    B->Canvas()->SetPixels(0, 0, clRed);
    B->Canvas()->SetPixels(1, 0, clLime);
    B->Canvas()->SetPixels(0, 1, clBlue);
    B->Canvas()->SetPixels(1, 1, clFuchsia);
    Picture = New<TPicture>();
    Picture->SetBitmap(B.get());
  }
  void TearDown() override {
    Picture->Free();
    Target->Free();
    PictureValuesTest::TearDown();
  }
  void Clear() {
    Target->Canvas()->Brush()->SetColor(clYellow);
    Target->Canvas()->FillRect({0, 0, 40, 30});
    Target->Canvas()->Brush()->SetColor(clWhite);  // the brush DrawPicture fills with
  }
  TColor At(int X, int Y) { return PixelAt(Target, X, Y); }
  // Maps each pixel to a letter; any colour not in the list becomes '?', which is how blended or
  // highlighted pixels show up.
  std::string Row(int Y, int From, int To) {
    std::string S;
    for (int X = From; X < To; ++X) {
      const TColor C = At(X, Y);
      S += C == clYellow ? 'y' : C == clWhite ? 'w' : C == clRed ? 'r' : C == clLime ? 'g' : C == clBlue ? 'b'
           : C == clFuchsia                                                    ? 'f'
                                                                               : '?';
    }
    return S;
  }
  TBitmap* Target = nullptr;
  TPicture* Picture = nullptr;
};

TEST_F(DrawPictureTest, CentresFitsAndFillsTheRestWithTheBrush) {
  // Unstretched into 6 x 4 at (2, 2): centred at (4, 3), white around, yellow outside the rectangle.
  DrawPicture(Target->Canvas(), {2, 2, 8, 6}, Picture, nullptr, false, false, false);
  // Strings start at x = 1, so 'r' at index 3 is x = 4, the centre (2 + (6 - 2) / 2); x = 8 and
  // row 6 lie just past the rectangle and keep yellow.
  EXPECT_EQ(Row(1, 1, 9), "yyyyyyyy");
  EXPECT_EQ(Row(2, 1, 9), "ywwwwwwy");
  EXPECT_EQ(Row(3, 1, 9), "ywwrgwwy");
  EXPECT_EQ(Row(4, 1, 9), "ywwbfwwy");
  EXPECT_EQ(Row(5, 1, 9), "ywwwwwwy");
  EXPECT_EQ(Row(6, 1, 9), "yyyyyyyy");

  // Stretched into 8 x 4: 4 x 4 at the rectangle's corner, not centred.
  Clear();
  // The 2 x 2 picture is scaled by 4 / 2 = 2 to fit the height of 4, giving 4 x 4 at (10, 10);
  // each source pixel becomes a 2 x 2 block, and the brush fills the rest.
  DrawPicture(Target->Canvas(), {10, 10, 18, 14}, Picture, nullptr, false, false, true);
  EXPECT_EQ(Row(10, 10, 18), "rrggwwww");
  EXPECT_EQ(Row(13, 10, 18), "bbffwwww");
  EXPECT_EQ(Row(14, 10, 18), "yyyyyyyy");

  // No picture: the brush alone.
  Clear();
  TOwned<TPicture> None(New<TPicture>());
  // An empty picture draws nothing, and the brush fills {1, 1, 4, 3}; x = 0 and x = 4 lie outside
  // and stay yellow.
  DrawPicture(Target->Canvas(), {1, 1, 4, 3}, None.get(), nullptr, false, false, true);
  EXPECT_EQ(Row(1, 0, 5), "ywwwy");
}

TEST_F(DrawPictureTest, ALargerPictureIsClippedAndTheClipRegionRestored) {
  TOwned<TBitmap> Large(New<TBitmap>());
  Large->SetSize(20, 20);
  Large->Canvas()->Brush()->SetColor(clRed);
  Large->Canvas()->FillRect({0, 0, 20, 20});
  // A 20 x 20 picture is larger than the 5 x 3 rectangle below, so it must be clipped rather than
  // centred.
  Picture->SetBitmap(Large.get());
  HDC DC = Target->Canvas()->Handle();
  for (bool WithClip : {false, true}) {
    SCOPED_TRACE(WithClip);
    Clear();
    if (WithClip) {
      // The 30 x 30 region is selected into the DC, and SelectClipRgn keeps its own copy, so the
      // handle can be deleted at once.
      HRGN Rgn = CreateRectRgn(0, 0, 30, 30);
      SelectClipRgn(DC, Rgn);
      DeleteObject(Rgn);
    }
    DrawPicture(Target->Canvas(), {5, 5, 10, 8}, Picture, nullptr, false, false, false);
    // Red covers x = 5..9 and stops at the rectangle's right edge; row 8, its bottom edge, stays
    // yellow.
    EXPECT_EQ(Row(5, 4, 11), "yrrrrry");  // from the corner, no further than the rectangle
    EXPECT_EQ(Row(8, 4, 11), "yyyyyyy");
    // The clip in force before is back: a fill reaches as far as it did.
    Target->Canvas()->Brush()->SetColor(clBlue);
    Target->Canvas()->FillRect({0, 20, 40, 21});
    EXPECT_EQ(At(25, 20), clBlue);
    // x = 35 lies outside the 30-wide clip, so it stays yellow only if DrawPicture put back the
    // clip that was in force before it drew.
    EXPECT_EQ(At(35, 20), WithClip ? clYellow : clBlue);
    // Removes the clip so the next pass starts without one.
    SelectClipRgn(DC, nullptr);
  }
}

TEST_F(DrawPictureTest, TheBufferedSelectedLookEqualsTheDirectOne) {
  TOwned<TBitmap> Buffer(New<TBitmap>());
  Buffer->SetSize(2, 2);
  // Each corner places the 9 x 7 rectangle at a different position; at every one, drawing through
  // the buffer must give the same pixels as drawing directly.
  for (TPoint Corner : {TPoint{4, 4}, TPoint{5, 4}, TPoint{4, 7}, TPoint{7, 9}}) {
    // Traced as X * 100 + Y, so the corner (7, 9) shows as 709.
    SCOPED_TRACE(Corner.X * 100 + Corner.Y);
    const TRect R = Bounds(Corner.X, Corner.Y, 9, 7);
    Clear();
    DrawPicture(Target->Canvas(), R, Picture, nullptr, true, false, false);
    std::vector<std::string> Direct;
    // Rows run from one above the rectangle to its bottom edge, and columns from one left of it to
    // one past its right edge, so the border around it is compared too; Direct[1] is row R.Top.
    for (int Y = R.Top - 1; Y <= R.Bottom; ++Y) Direct.push_back(Row(Y, R.Left - 1, R.Right + 1));
    Clear();
    DrawPicture(Target->Canvas(), R, Picture, Buffer.get(), true, false, false);
    for (int Y = R.Top - 1; Y <= R.Bottom; ++Y) EXPECT_EQ(Row(Y, R.Left - 1, R.Right + 1), Direct[std::size_t(Y - R.Top + 1)]) << Y;
    // Highlighted: not every pixel of the rectangle kept its colour.
    EXPECT_NE(Direct[1].find('?'), std::string::npos);
  }
  // The buffer grew to the rectangle and never shrinks.
  EXPECT_EQ(Buffer->Width(), 9);
  // The buffer matches the 9 x 7 rectangle it last drew.
  EXPECT_EQ(Buffer->Height(), 7);
  DrawPicture(Target->Canvas(), {0, 0, 3, 3}, Picture, Buffer.get(), true, false, false);
  // After a 3 x 3 drawing the width is still 9.
  EXPECT_EQ(Buffer->Width(), 9);
}

// A dataset with a graphic and a plain blob field.
class PictureFieldsTest : public PictureValuesTest {
 protected:
  void SetUp() override {
    PictureValuesTest::SetUp();
    Owner.reset(New<TComponent>(nullptr));
    D = New<TMemDataSet>(Owner.get());
    D->FieldDefs()->Add("Scan", ftGraphic, 0);
    D->FieldDefs()->Add("Raw", ftBlob, 0);
    D->FieldDefs()->Add("Name", ftString, 10);
    // Opened and put into append, so every test can assign fields straight away.
    D->Open();
    D->Append();
  }
  TOwned<TComponent> Owner;
  TMemDataSet* D = nullptr;
};

TEST_F(PictureFieldsTest, AssignWritesTheHeaderIntoGraphicFieldsOnly) {
  TOwned<TBitmap> B = SampleBitmap();
  const std::string Bmp = StreamBytes(B.get());
  D->FieldByName("Scan")->Assign(B.get());
  D->FieldByName("Raw")->Assign(B.get());
  // Only the graphic field gets the header, whose count is the stream's own length.
  EXPECT_EQ(D->FieldByName("Scan")->AsString(), Header(std::uint32_t(Bmp.size())) + Bmp);
  EXPECT_EQ(D->FieldByName("Raw")->AsString(), Bmp);
  // A picture holding a bitmap is taken as the bitmap; an empty one clears the field.
  TOwned<TPicture> P(New<TPicture>());
  P->SetBitmap(B.get());
  // Cleared first, so the check below shows the picture was written rather than leftover bytes
  // from the line above.
  D->FieldByName("Raw")->Clear();
  D->FieldByName("Raw")->Assign(P.get());
  EXPECT_EQ(D->FieldByName("Raw")->AsString(), Bmp);
  TOwned<TBitmap> Empty(New<TBitmap>());
  D->FieldByName("Scan")->Assign(Empty.get());
  // An empty bitmap leaves the field null rather than writing an empty stream.
  EXPECT_TRUE(D->FieldByName("Scan")->IsNull());
  // Other graphics are not the hook's: the field refuses them as before.
  TOwned<TIcon> Icon(New<TIcon>());
  EXPECT_ANY_THROW(D->FieldByName("Scan")->Assign(Icon.get()));

  // SaveGraphicToBlob writes the stream alone, and leaves fields that are no blobs alone.
  SaveGraphicToBlob(B.get(), D->FieldByName("Scan"));
  EXPECT_EQ(D->FieldByName("Scan")->AsString(), Bmp);
  SaveGraphicToBlob(B.get(), D->FieldByName("Name"));
  // Name is a string field, and it stays null.
  EXPECT_TRUE(D->FieldByName("Name")->IsNull());
  // Readers take both forms.
  for (const char* Name : {"Scan", "Raw"}) {
    // Raw is reassigned on each pass; Scan still holds what SaveGraphicToBlob wrote.
    D->FieldByName("Raw")->Assign(B.get());
    TOwned<TPicture> Read(New<TPicture>());
    LoadPictureFromBlob(Read.get(), nullptr, D->FieldByName(Name)->Value());
    // Navy at (2, 1) shows the image was decoded from each field's bytes.
    EXPECT_EQ(PixelAt(Read->Bitmap(), 2, 1), clNavy) << Name;
  }
}

TEST_F(PictureFieldsTest, APictureSurvivesAParadoxTable) {
  char Template[] = "/tmp/zv-pictures-XXXXXX";
  ASSERT_NE(mkdtemp(Template), nullptr);
  const std::string Folder = Template;
  TOwned<TBitmap> Original(New<TBitmap>());
  Original->SetSize(17, 9);
  for (int Y = 0; Y < 9; ++Y)
    for (int X = 0; X < 17; ++X) Original->Canvas()->SetPixels(X, Y, TColor(RGB(X * 15, Y * 28, (X * Y) % 256)));
  {
    TTable* T = New<TTable>(Owner.get());
    T->SetDatabaseName(Folder);
    T->SetTableName("Pictures");
    T->FieldDefs()->Add("Id", ftInteger, 0);
    T->FieldDefs()->Add("Scan", ftGraphic, 0);
    T->CreateTable();
    T->Open();
    T->Append();
    T->FieldByName("Id")->SetAsInteger(1);
    T->FieldByName("Scan")->Assign(Original.get());
    T->Post();
    T->Close();
    // Closed and reopened, so the value is read back through the table rather than from the record
    // just posted.
    T->Open();
    TOwned<TPicture> Read(New<TPicture>());
    LoadPictureFromBlob(Read.get(), nullptr, T->FieldByName("Scan")->Value());
    ASSERT_EQ(Read->Width(), 17);
    ASSERT_EQ(Read->Height(), 9);
    int Different = 0;
    for (int Y = 0; Y < 9; ++Y)
      for (int X = 0; X < 17; ++X) Different += PixelAt(Read->Bitmap(), X, Y) != PixelAt(Original.get(), X, Y);
    EXPECT_EQ(Different, 0);
    T->Close();
    T->Free();
  }
  std::filesystem::remove_all(Folder);
}

TEST_F(PictureFieldsTest, BlobIconsByFieldType) {
  const struct {
    TFieldType Type;
    int Index;
  } Cases[] = {{ftMemo, 3},       {ftFmtMemo, 3}, {ftGraphic, 5}, {ftParadoxOle, 7},
               {ftDBaseOle, 7},   {ftBlob, 1},    {ftTypedBinary, 1}, {ftString, 1}};
  for (const auto& C : Cases) {
    TOwned<TField> F(static_cast<TField*>(FieldClassOf(C.Type)->Create(nullptr)));
    // Only blob fields take a blob type; the string field is no TBlobField and gets index 1, the
    // same as a null field.
    if (auto* Blob = dynamic_cast<TBlobField*>(F.get())) Blob->SetBlobType(C.Type);
    EXPECT_EQ(GetBlobImageIndex(F.get()), C.Index) << GetEnumName(C.Type);
  }
  EXPECT_EQ(GetBlobImageIndex(nullptr), 1);

  // Eight icons of the first picture's size, grey as the transparent colour.
  TCustomImageList* Images = BlobImages();
  ASSERT_NE(Images, nullptr);
  EXPECT_EQ(Images->Count(), 8);
  EXPECT_EQ(Images->Width(), 16);
  EXPECT_EQ(Images->Height(), 16);
  TOwned<TBitmap> Cell(New<TBitmap>());
  Cell->SetSize(16, 16);
  Cell->Canvas()->Brush()->SetColor(clAqua);
  Cell->Canvas()->FillRect({0, 0, 16, 16});
  // Icon 5 is the one graphic fields get, and it is drawn onto an aqua cell.
  Images->Draw(Cell->Canvas(), 0, 0, 5);
  EXPECT_EQ(PixelAt(Cell.get(), 0, 0), clAqua);      // the grey corner shows the cell
  EXPECT_EQ(PixelAt(Cell.get(), 1, 1), clBlack);     // the picture's frame

  // All eight on a window-coloured strip, magnified, for a person to look at.
  TOwned<TBitmap> Strip(New<TBitmap>());
  // Each icon gets a 20-pixel cell and is drawn 2 pixels in: 8 * 20 + 4 = 164 pixels wide.
  Strip->SetSize(8 * 20 + 4, 20);
  Strip->Canvas()->Brush()->SetColor(clWindow);
  Strip->Canvas()->FillRect({0, 0, Strip->Width(), 20});
  for (int I = 0; I < 8; ++I) Images->Draw(Strip->Canvas(), 2 + I * 20, 2, I);
  // Three times the strip: 492 x 60.
  TSurface Large(Strip->Width() * 3, 60);
  const TSurface& Small = *GetBitmapSurface(Strip->Handle());
  for (int Y = 0; Y < Large.Height(); ++Y)
    for (int X = 0; X < Large.Width(); ++X) Large.Row(Y)[X] = Small.Row(Y / 3)[X / 3];
  EXPECT_TRUE(Large.SavePng(NextToProgram("editors_blob_icons.png")));
}

}  // namespace
