// TPicture with the graphic-format registry, and TIcon.

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "GraphicsTestUtil.h"
#include "platform/base/Streams.h"
#include "platform/win/System.h"

namespace {

// A graphic of one colour, stored as its four bytes.
class TSwatch : public TGraphic {
  ZV_CLASS(TSwatch, TGraphic)
  bool Empty() override { return false; }
  int Width() override { return 2; }
  void SetWidth(int) override {}
  int Height() override { return 2; }
  void SetHeight(int) override {}
  void LoadFromStream(TStream* Stream) override { Stream->ReadBuffer(&FColor, 4); }
  void SaveToStream(TStream* Stream) override { Stream->WriteBuffer(&FColor, 4); }
  void Assign(TPersistent* Source) override {
    if (auto* S = dynamic_cast<TSwatch*>(Source))
      FColor = S->FColor;
    else
      inherited::Assign(Source);
  }
  TColor FColor = clRed;

 protected:
  void Draw(TCanvas* ACanvas, const TRect& Rect) override {
    ACanvas->Brush()->SetColor(FColor);
    ACanvas->FillRect(Rect);
  }
};

std::string TempFile(const char* Name) { return ::testing::TempDir() + "zv-graphics-" + Name; }

TEST(GraphicFormats, DefaultsAndRegistration) {
  EXPECT_EQ(GraphicFilter(TGraphic::StaticClass()),
            "All (*.bmp;*.png;*.ico)|*.bmp;*.png;*.ico|Bitmaps (*.bmp)|*.bmp|PNG images (*.png)|*.png|"
            "Icons (*.ico)|*.ico");
  EXPECT_EQ(GraphicFilter(TBitmap::StaticClass()), "Bitmaps (*.bmp)|*.bmp");
  EXPECT_EQ(GraphicFileMask(TGraphic::StaticClass()), "*.bmp;*.png;*.ico");
  EXPECT_EQ(GraphicExtension(TBitmap::StaticClass()), "bmp");
  EXPECT_EQ(GraphicExtension(TIcon::StaticClass()), "ico");
  EXPECT_EQ(GraphicExtension(TGraphic::StaticClass()), "");
  EXPECT_EQ(FindGraphicClass(".BMP"), TBitmap::StaticClass());
  EXPECT_EQ(FindGraphicClass("ico"), TIcon::StaticClass());
  EXPECT_EQ(FindGraphicClass("png"), TPngImage::StaticClass());
  EXPECT_EQ(FindGraphicClass("jpg"), nullptr);  // only the validating readers are offered

  TPicture::RegisterFileFormat("SWT", "Swatches", TSwatch::StaticClass());
  TPicture::RegisterFileFormat("dib", "Device-independent bitmaps", TBitmap::StaticClass());
  EXPECT_EQ(FindGraphicClass("swt"), TSwatch::StaticClass());
  EXPECT_EQ(GraphicFilter(TGraphic::StaticClass()),
            "All (*.dib;*.swt;*.bmp;*.png;*.ico)|*.dib;*.swt;*.bmp;*.png;*.ico|Device-independent bitmaps (*.dib)|*.dib|"
            "Swatches (*.swt)|*.swt|Bitmaps (*.bmp)|*.bmp|PNG images (*.png)|*.png|Icons (*.ico)|*.ico");
  EXPECT_EQ(GraphicFilter(TBitmap::StaticClass()),
            "All (*.dib;*.bmp)|*.dib;*.bmp|Device-independent bitmaps (*.dib)|*.dib|Bitmaps (*.bmp)|*.bmp");
  EXPECT_EQ(GraphicExtension(TBitmap::StaticClass()), "dib");  // the newest registration
  EXPECT_THROW(TPicture::RegisterFileFormat("txt", "Text", TStringStream::StaticClass()), EInvalidGraphic);

  // Pictures read a file through the class of its extension.
  TOwned<TPicture> P(New<TPicture>());
  TOwned<TSwatch> S(New<TSwatch>());
  S->FColor = clTeal;
  S->SaveToFile(TempFile("a.swt"));
  P->LoadFromFile(TempFile("a.swt"));
  ASSERT_NE(dynamic_cast<TSwatch*>(P->Graphic()), nullptr);
  EXPECT_EQ(static_cast<TSwatch*>(P->Graphic())->FColor, clTeal);

  TPicture::UnregisterGraphicClass(TSwatch::StaticClass());
  EXPECT_EQ(FindGraphicClass("swt"), nullptr);
  TPicture::UnregisterGraphicClass(TSwatch::StaticClass());
  std::remove(TempFile("a.swt").c_str());
  // Leave the registry as it was for the other tests (file and clipboard formats, in their order).
  TPicture::UnregisterGraphicClass(TBitmap::StaticClass());
  TPicture::UnregisterGraphicClass(TPngImage::StaticClass());
  EXPECT_FALSE(TPicture::SupportsClipboardFormat(CF_BITMAP));
  TPicture::RegisterFileFormat("png", "PNG images", TPngImage::StaticClass());
  TPicture::RegisterFileFormat("bmp", "Bitmaps", TBitmap::StaticClass());
  TPicture::RegisterClipboardFormat(CF_BITMAP, TBitmap::StaticClass());
  TPicture::RegisterClipboardFormat(WORD(CF_PNG()), TPngImage::StaticClass());
  EXPECT_EQ(GraphicFileMask(TGraphic::StaticClass()), "*.bmp;*.png;*.ico");
}

TEST(Picture, FilesByExtension) {
  TOwned<TPicture> P(New<TPicture>());
  try {
    P->LoadFromFile(TempFile("x.xyz"));
    FAIL() << "no exception";
  } catch (const EInvalidGraphic& E) {
    EXPECT_EQ(E.Message(), "Unknown picture file extension (.xyz)");
  }
  EXPECT_EQ(P->Graphic(), nullptr);

  TOwned<TBitmap> B = WhiteBitmap(3, 2);
  B->Canvas()->SetPixels(1, 1, clMaroon);
  P->SetBitmap(B.get());
  P->SaveToFile(TempFile("p.bmp"));
  TOwned<TPicture> Q(New<TPicture>());
  Q->LoadFromFile(TempFile("p.bmp"));
  ASSERT_NE(dynamic_cast<TBitmap*>(Q->Graphic()), nullptr);
  EXPECT_EQ(PixelOf(Q->Bitmap(), 1, 1), clMaroon);
  EXPECT_EQ(Q->Width(), 3);

  // A damaged file leaves the picture as it was.
  std::FILE* F = std::fopen(TempFile("bad.bmp").c_str(), "wb");
  std::fputs("BM not really", F);
  std::fclose(F);
  EXPECT_THROW(Q->LoadFromFile(TempFile("bad.bmp")), EInvalidGraphic);
  EXPECT_EQ(PixelOf(Q->Bitmap(), 1, 1), clMaroon);
  std::remove(TempFile("p.bmp").c_str());
  std::remove(TempFile("bad.bmp").c_str());
}

TEST(Picture, HoldsOneGraphicAndReportsItsChanges) {
  TOwned<TPicture> P(New<TPicture>());
  int Changes = 0;
  P->OnChange = [&](TObject*) { ++Changes; };
  TBitmap* B = P->Bitmap();  // made on demand
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(P->Bitmap(), B);
  B->SetSize(2, 2);
  EXPECT_EQ(Changes, 2);
  B->Canvas()->SetPixels(0, 0, clRed);
  EXPECT_EQ(Changes, 3);

  // The picture copies what it is given.
  TOwned<TSwatch> S(New<TSwatch>());
  P->SetGraphic(S.get());
  ASSERT_NE(dynamic_cast<TSwatch*>(P->Graphic()), nullptr);
  EXPECT_NE(P->Graphic(), S.get());
  TIcon* I = P->Icon();  // replaces the swatch
  EXPECT_EQ(P->Graphic(), I);

  // Assigning pictures and bitmaps to each other.
  TOwned<TBitmap> Source = WhiteBitmap(2, 1);
  Source->Canvas()->SetPixels(1, 0, clNavy);
  P->Assign(Source.get());
  TOwned<TBitmap> Target(New<TBitmap>());
  Target->Assign(P.get());
  EXPECT_EQ(PixelOf(Target.get(), 1, 0), clNavy);
  TOwned<TPicture> Q(New<TPicture>());
  Q->Assign(P.get());
  EXPECT_EQ(PixelOf(Q->Bitmap(), 1, 0), clNavy);
  Q->Assign(nullptr);
  EXPECT_EQ(Q->Graphic(), nullptr);
}

TEST(Picture, DataOfAnUnknownClassIsRefused) {
  RegisterClass(TGraphicsHolder::StaticClass());
  TOwned<TGraphicsHolder> H(New<TGraphicsHolder>(nullptr));
  // Length 4, "TFoo".
  try {
    ReadComponent("object H: TGraphicsHolder\n  Picture.Data = {0454466F6F}\nend\n", H.get());
    FAIL() << "no exception";
  } catch (const EReadError& E) {
    EXPECT_NE(E.Message().find("Unknown picture format TFoo"), std::string::npos) << E.Message();
  }
  EXPECT_EQ(H->Picture()->Graphic(), nullptr);
}

// An icon file of one 4 x 2 image: 24 bits, AND mask with the right half transparent.
std::vector<std::uint8_t> IconFile() {
  std::vector<std::uint8_t> Dib;
  auto Put32 = [&](std::uint32_t V) {
    for (int K = 0; K < 4; ++K) Dib.push_back(std::uint8_t(V >> (8 * K)));
  };
  Put32(40), Put32(4), Put32(4), Put32(1 | 24 << 16), Put32(0), Put32(0), Put32(0), Put32(0), Put32(0), Put32(0);
  for (int Row = 0; Row < 2; ++Row)
    for (int X = 0; X < 4; ++X) Dib.insert(Dib.end(), {0, 0, std::uint8_t(X < 2 ? 255 : 0)});  // red, red, black, black
  for (int Row = 0; Row < 2; ++Row) Dib.insert(Dib.end(), {0x30, 0, 0, 0});
  std::vector<std::uint8_t> File = {0, 0, 1, 0, 1, 0, 4, 2, 0, 0, 1, 0, 24, 0};
  const std::uint32_t Size = std::uint32_t(Dib.size());
  File.insert(File.end(), {std::uint8_t(Size), std::uint8_t(Size >> 8), 0, 0, 22, 0, 0, 0});
  File.insert(File.end(), Dib.begin(), Dib.end());
  return File;
}

TEST(Icon, ReadsDrawsTransparentlyAndWritesBack) {
  const auto File = IconFile();
  TOwned<TMemoryStream> S(New<TMemoryStream>());
  S->WriteBuffer(File.data(), std::int64_t(File.size()));
  S->SetPosition(0);
  TOwned<TIcon> I(New<TIcon>());
  I->LoadFromStream(S.get());
  EXPECT_EQ(I->Width(), 4);
  EXPECT_EQ(I->Height(), 2);
  EXPECT_TRUE(I->Transparent());
  EXPECT_THROW(I->SetWidth(8), EInvalidGraphicOperation);

  TOwned<TBitmap> B = WhiteBitmap(6, 2);
  B->Canvas()->Brush()->SetColor(clLime);
  B->Canvas()->FillRect(Rect(0, 0, 6, 2));
  B->Canvas()->Draw(1, 0, I.get());
  EXPECT_EQ(RowOf(B.get(), 1, clRed), ".##...");
  EXPECT_EQ(RowOf(B.get(), 1, clLime), "#..###");

  TOwned<TMemoryStream> Out(New<TMemoryStream>());
  I->SaveToStream(Out.get());
  Out->SetPosition(0);
  TOwned<TIcon> Again(New<TIcon>());
  Again->LoadFromStream(Out.get());
  TOwned<TBitmap> C = WhiteBitmap(6, 2);
  C->Canvas()->Brush()->SetColor(clLime);
  C->Canvas()->FillRect(Rect(0, 0, 6, 2));
  C->Canvas()->Draw(1, 0, Again.get());
  EXPECT_EQ(RowOf(C.get(), 0, clRed), ".##...");
  EXPECT_EQ(RowOf(C.get(), 0, clLime), "#..###");

  // Damaged files.
  for (size_t Length : {size_t(3), size_t(10), size_t(30), File.size() - 1}) {
    TOwned<TMemoryStream> Bad(New<TMemoryStream>());
    Bad->WriteBuffer(File.data(), std::int64_t(Length));
    Bad->SetPosition(0);
    EXPECT_THROW(Again->LoadFromStream(Bad.get()), EInvalidGraphic) << Length;
  }
}

}  // namespace
