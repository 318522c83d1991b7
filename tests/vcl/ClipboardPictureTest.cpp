// Pictures on the clipboard: ours as bitmaps or PNG images, and pictures another program offers.

#include <string>
#include <vector>

#include "StdCtrlsFixture.h"
#include "platform/base/Streams.h"
#include "platform/gdi/Objects.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Graphics.h"

namespace {

class ClipboardPicture : public StdCtrlsTest {};

TColor PixelOf(TGraphic* Graphic, int X, int Y) {
  HBITMAP Bitmap = nullptr;
  if (auto* B = dynamic_cast<TBitmap*>(Graphic)) Bitmap = B->Handle();
  if (auto* P = dynamic_cast<TPngImage*>(Graphic)) Bitmap = P->ColorBitmap();
  return Bitmap ? TColor(GetBitmapSurface(Bitmap)->PixelColor(X, Y)) : clNone;
}

TOwned<TBitmap> TwoPixels() {
  TOwned<TBitmap> B(New<TBitmap>());
  B->SetSize(2, 1);
  B->Canvas()->SetPixels(0, 0, clRed);
  B->Canvas()->SetPixels(1, 0, clBlue);
  return B;
}

std::vector<BYTE> BytesOf(TGraphic* Graphic) {
  TOwned<TMemoryStream> S(New<TMemoryStream>());
  Graphic->SaveToStream(S.get());
  const auto* P = static_cast<const BYTE*>(S->Memory());
  return {P, P + S->Size()};
}

}  // namespace

TEST_F(ClipboardPicture, OurPicturesGoThroughTheirClassesFormats) {
  TClipboard* C = Clipboard();
  int Changes = 0;
  const auto Id = C->AddChangeListener([&] { ++Changes; });
  C->SetAsText("words");
  Pump();
  Changes = 0;
  EXPECT_FALSE(C->HasFormat(CF_PICTURE));
  TOwned<TPicture> Picture(New<TPicture>());
  EXPECT_THROW(Picture->Assign(C), EInvalidGraphic);

  TOwned<TBitmap> Bitmap = TwoPixels();
  TOwned<TPngImage> Png(New<TPngImage>());
  Png->Assign(Bitmap.get());
  for (TGraphic* Graphic : {static_cast<TGraphic*>(Bitmap.get()), static_cast<TGraphic*>(Png.get())}) {
    SCOPED_TRACE(Graphic->ClassName());
    TOwned<TPicture> Source(New<TPicture>());
    Source->SetGraphic(Graphic);
    C->Assign(Source.get());
    Pump();
    EXPECT_EQ(Changes, 1);
    Changes = 0;
    EXPECT_TRUE(C->HasFormat(CF_PICTURE));
    EXPECT_FALSE(C->HasFormat(CF_TEXT));
    Picture->Assign(C);
    ASSERT_NE(Picture->Graphic(), nullptr);
    EXPECT_EQ(Picture->Graphic()->ClassType(), Graphic->ClassType());
    EXPECT_EQ(PixelOf(Picture->Graphic(), 0, 0), clRed);
    EXPECT_EQ(PixelOf(Picture->Graphic(), 1, 0), clBlue);
  }
  C->RemoveChangeListener(Id);
}

TEST_F(ClipboardPicture, PicturesFromAnotherProgram) {
  TOwned<TBitmap> Bitmap = TwoPixels();
  TOwned<TPngImage> Png(New<TPngImage>());
  Png->Assign(Bitmap.get());
  const std::vector<BYTE> Bmp = BytesOf(Bitmap.get()), PngBytes = BytesOf(Png.get());
  std::vector<BYTE> Truncated(Bmp.begin(), Bmp.end() - 3), Absurd = Bmp;
  Absurd[18] = Absurd[19] = Absurd[20] = 0xFF, Absurd[21] = 0x7F;
  enum TOutcome { Reads, Refused, NoPicture };
  const struct {
    const char* Type;
    std::vector<BYTE> Data;
    TOutcome Outcome;
    TClass Class;
  } Cases[] = {
      {"image/png", PngBytes, Reads, TPngImage::StaticClass()},
      {"image/bmp", Bmp, Reads, TBitmap::StaticClass()},
      {"image/png", {0x89, 'P', 'N', 'G', 1, 2, 3}, Refused, nullptr},
      {"image/bmp", Truncated, Refused, nullptr},
      {"image/bmp", Absurd, Refused, nullptr},
      {"image/jpeg", {0xFF, 0xD8, 0xFF}, NoPicture, nullptr},  // no class of ours reads it
  };
  TClipboard* C = Clipboard();
  int Changes = 0;
  const auto Id = C->AddChangeListener([&] { ++Changes; });
  for (const auto& Case : Cases) {
    SCOPED_TRACE(std::string(Case.Type) + " " + std::to_string(Case.Data.size()));
    C->SetAsText("ours");
    Pump();
    Changes = 0;
    THeadless::SetForeignClipboard(Case.Type, Case.Data);
    Pump();
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(C->AsText(), "");  // what we held went with the clipboard
    EXPECT_EQ(C->HasFormat(CF_PICTURE), Case.Outcome != NoPicture);
    TOwned<TPicture> Picture(New<TPicture>());
    if (Case.Outcome != Reads) {
      EXPECT_THROW(Picture->Assign(C), EInvalidGraphic);
      continue;
    }
    Picture->Assign(C);
    ASSERT_NE(Picture->Graphic(), nullptr);
    EXPECT_EQ(Picture->Graphic()->ClassType(), Case.Class);
    EXPECT_EQ(PixelOf(Picture->Graphic(), 0, 0), clRed);
    EXPECT_EQ(PixelOf(Picture->Graphic(), 1, 0), clBlue);
  }
  C->RemoveChangeListener(Id);
}
