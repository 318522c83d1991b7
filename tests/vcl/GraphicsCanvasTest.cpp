// The canvas drawing through a bitmap: lines, shapes, fills, text, pen modes, copies, and the lazy
// selection of its objects.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "GraphicsTestUtil.h"
#include "platform/gdi/Text.h"

namespace {

class CanvasTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Bmp.reset();
    EXPECT_EQ(GdiObjectCount(), Objects) << "drawing objects leaked";
  }
  TCanvas* C() { return Bmp->Canvas(); }
  int Objects = GdiObjectCount();
  TOwned<TBitmap> Bmp = WhiteBitmap(12, 8);
};

TEST_F(CanvasTest, LinesLeaveOutTheirEndPointAndMoveThePen) {
  C()->MoveTo(1, 2);
  C()->LineTo(8, 2);
  EXPECT_EQ(RowOf(Bmp.get(), 2, clBlack), ".#######....");
  EXPECT_EQ(C()->PenPos(), (TPoint{8, 2}));
  const std::array<TPoint, 3> Points{{{0, 5}, {3, 5}, {3, 7}}};
  C()->Pen()->SetColor(clRed);
  C()->Polyline(Points);
  EXPECT_EQ(RowOf(Bmp.get(), 5, clRed), "####........");
  EXPECT_EQ(PixelOf(Bmp.get(), 3, 6), clRed);
  EXPECT_EQ(PixelOf(Bmp.get(), 3, 7), clWhite);
}

TEST_F(CanvasTest, ShapesUsePenAndBrushAndFillsUseTheBrushAlone) {
  C()->Brush()->SetColor(clYellow);
  C()->Rectangle(1, 1, 6, 5);
  EXPECT_EQ(RowOf(Bmp.get(), 1, clBlack), ".#####......");
  EXPECT_EQ(RowOf(Bmp.get(), 2, clBlack), ".#...#......");
  EXPECT_EQ(RowOf(Bmp.get(), 2, clYellow), "..###.......");
  EXPECT_EQ(RowOf(Bmp.get(), 4, clBlack), ".#####......");

  C()->Brush()->SetColor(clBlue);
  C()->FillRect(Rect(7, 1, 10, 3));
  EXPECT_EQ(RowOf(Bmp.get(), 1, clBlue), ".......###..");
  C()->Brush()->SetColor(clGreen);
  C()->FrameRect(Rect(7, 4, 11, 8));
  EXPECT_EQ(RowOf(Bmp.get(), 4, clGreen), ".......####.");
  EXPECT_EQ(RowOf(Bmp.get(), 5, clGreen), ".......#..#.");

  // A clear brush leaves the inside alone.
  C()->Brush()->SetStyle(bsClear);
  C()->Pen()->SetColor(clRed);
  C()->Rectangle(0, 0, 12, 8);
  EXPECT_EQ(PixelOf(Bmp.get(), 8, 2), clBlue);
  EXPECT_EQ(PixelOf(Bmp.get(), 0, 0), clRed);
}

TEST_F(CanvasTest, PixelsReadAndWriteColours) {
  C()->SetPixels(3, 4, clBtnFace);
  EXPECT_EQ(C()->Pixels(3, 4), TColor(GetSysColor(COLOR_BTNFACE)));
  EXPECT_EQ(C()->Pixels(4, 4), clWhite);
  EXPECT_EQ(C()->ClipRect(), Rect(0, 0, 12, 8));
}

TEST_F(CanvasTest, NotXorPenTwiceRestoresThePixels) {
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 12; ++X) C()->SetPixels(X, Y, TColor(RGB(BYTE(X * 20), BYTE(Y * 30), BYTE(X * Y))));
  std::vector<TColor> Before;
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 12; ++X) Before.push_back(C()->Pixels(X, Y));
  C()->Pen()->SetMode(pmNotXor);
  C()->Pen()->SetColor(clRed);
  C()->Brush()->SetStyle(bsClear);
  C()->Rectangle(1, 1, 10, 7);
  EXPECT_NE(C()->Pixels(1, 1), Before[1 * 12 + 1]);
  C()->Rectangle(1, 1, 10, 7);
  std::vector<TColor> After;
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 12; ++X) After.push_back(C()->Pixels(X, Y));
  EXPECT_EQ(After, Before);

  C()->DrawFocusRect(Rect(2, 2, 9, 6));
  EXPECT_NE(C()->Pixels(2, 2), Before[2 * 12 + 2]);
  C()->DrawFocusRect(Rect(2, 2, 9, 6));
  EXPECT_EQ(C()->Pixels(2, 2), Before[2 * 12 + 2]);
}

TEST_F(CanvasTest, CopyRectCombinesThroughTheCopyMode) {
  const COLORREF Src = RGB(0x30, 0xC0, 0x0F), Dst = RGB(0x5A, 0x0F, 0xF0);
  struct Case {
    TCopyMode Mode;
    COLORREF Expected;
  };
  const Case Cases[] = {
      {cmSrcCopy, Src},
      {cmNotSrcCopy, ~Src & 0xFFFFFF},
      {cmSrcInvert, Src ^ Dst},
      {cmSrcAnd, Src & Dst},
      {cmSrcPaint, Src | Dst},
      {cmSrcErase, Src & ~Dst & 0xFFFFFF},
      {cmDstInvert, ~Dst & 0xFFFFFF},
      {cmBlackness, 0},
      {cmWhiteness, 0xFFFFFF},
      {cmPatCopy, RGB(255, 0, 0)},  // the destination's brush
  };
  TOwned<TBitmap> Source = WhiteBitmap(4, 4);
  Source->Canvas()->Brush()->SetColor(TColor(Src));
  Source->Canvas()->FillRect(Rect(0, 0, 4, 4));
  for (const Case& K : Cases) {
    C()->Brush()->SetColor(TColor(Dst));
    C()->FillRect(Rect(0, 0, 12, 8));
    C()->Brush()->SetColor(clRed);
    C()->SetCopyMode(K.Mode);
    C()->CopyRect(Rect(2, 2, 6, 6), Source->Canvas(), Rect(0, 0, 4, 4));
    EXPECT_EQ(PixelOf(Bmp.get(), 3, 3), TColor(K.Expected)) << std::hex << K.Mode;
    EXPECT_EQ(PixelOf(Bmp.get(), 6, 6), TColor(Dst)) << std::hex << K.Mode;
  }
  // Stretched: one source pixel covers two destination pixels.
  Source->Canvas()->SetPixels(0, 0, clRed);
  C()->SetCopyMode(cmSrcCopy);
  C()->CopyRect(Rect(0, 0, 8, 8), Source->Canvas(), Rect(0, 0, 4, 4));
  EXPECT_EQ(RowOf(Bmp.get(), 1, clRed), "##..........");
}

TEST_F(CanvasTest, TextUsesTheFontColourOverTheBrushAndMovesThePen) {
  TOwned<TBitmap> Wide = WhiteBitmap(60, 20);
  TCanvas* W = Wide->Canvas();
  W->Font()->SetColor(clRed);
  W->Brush()->SetColor(clYellow);
  W->TextOut(2, 2, "Ho ");
  const int Width = W->TextWidth("Ho ");
  EXPECT_GT(Width, 10);
  EXPECT_EQ(W->PenPos(), (TPoint{2 + Width, 2}));
  EXPECT_EQ(W->TextHeight("Ho"), 13) << "the classic height of the default font";
  // The opaque cell shows the brush; the ink is reddish and only inside the cell.
  EXPECT_EQ(PixelOf(Wide.get(), 2 + Width - 1, 3), clYellow);
  int Ink = 0;
  for (int Y = 0; Y < 20; ++Y)
    for (int X = 0; X < 60; ++X) {
      const COLORREF P = COLORREF(PixelOf(Wide.get(), X, Y));
      const bool Inside = X >= 2 && X < 2 + Width && Y >= 2 && Y < 15;
      if (!Inside) {
        EXPECT_EQ(P, RGB(255, 255, 255)) << X << "," << Y;
      } else if (P != RGB(255, 255, 0)) {
        ++Ink;
        EXPECT_GT(GetRValue(P), GetBValue(P)) << X << "," << Y;
      }
    }
  EXPECT_GT(Ink, 5);
}

TEST_F(CanvasTest, TextRectClipsAndFillsUnlessTheBrushIsClear) {
  TOwned<TBitmap> Wide = WhiteBitmap(60, 20);
  TCanvas* W = Wide->Canvas();
  W->Brush()->SetColor(clAqua);
  W->TextRect(Rect(5, 2, 15, 16), 3, 2, "WWWWWW");
  for (int Y = 0; Y < 20; ++Y)
    for (int X = 0; X < 60; ++X) {
      const bool Inside = X >= 5 && X < 15 && Y >= 2 && Y < 16;
      if (!Inside) {
        EXPECT_EQ(PixelOf(Wide.get(), X, Y), clWhite) << X << "," << Y;
      }
    }
  EXPECT_EQ(PixelOf(Wide.get(), 5, 15), clAqua);
  W->Brush()->SetStyle(bsClear);
  W->TextRect(Rect(30, 2, 40, 16), 30, 16, "W");  // nothing of the text falls inside
  EXPECT_EQ(PixelOf(Wide.get(), 35, 10), clWhite);
}

TEST_F(CanvasTest, ChangingObjectsBetweenCallsSelectsTheNewHandles) {
  TOwned<TBitmap> Wide = WhiteBitmap(40, 20);
  TCanvas* W = Wide->Canvas();
  const int Narrow = W->TextWidth("MMMM");
  W->Font()->SetSize(16);
  EXPECT_GT(W->TextWidth("MMMM"), Narrow);
  for (int K = 0; K < 5; ++K) {
    W->Pen()->SetColor(TColor(RGB(BYTE(K), 0, 0)));
    W->Brush()->SetColor(TColor(RGB(0, BYTE(K), 0)));
    W->LineTo(K, 10);
    W->TextOut(0, 0, "x");
    W->Font()->SetStyle(K % 2 ? TFontStyles{fsBold} : TFontStyles{});
  }
  W->Brush()->SetColor(clRed);
  W->FillRect(Rect(0, 0, 2, 2));
  EXPECT_EQ(PixelOf(Wide.get(), 1, 1), clRed);
  // TearDown checks that every replaced handle could be deleted (none stayed selected).
}

TEST_F(CanvasTest, DrawingTellsTheCanvasAndTheBitmap) {
  std::vector<std::string> Events;
  C()->OnChanging = [&](TObject*) { Events.push_back("changing"); };
  C()->OnChange = [&](TObject*) { Events.push_back("change"); };
  Bmp->OnChange = [&](TObject*) { Events.push_back("bitmap"); };
  C()->FillRect(Rect(0, 0, 2, 2));
  EXPECT_EQ(Events, (std::vector<std::string>{"changing", "change"}));
  // The bitmap's own canvas tells the bitmap.
  TOwned<TBitmap> Other = WhiteBitmap(2, 2);
  int Changes = 0;
  Other->OnChange = [&](TObject*) { ++Changes; };
  Other->Canvas()->LineTo(1, 1);
  Other->Canvas()->SetPixels(0, 0, clRed);
  EXPECT_EQ(Changes, 2);
}

TEST_F(CanvasTest, DrawAndStretchDrawGraphics) {
  TOwned<TBitmap> Glyph = WhiteBitmap(3, 2);
  Glyph->Canvas()->SetPixels(0, 1, clFuchsia);  // bottom-left: the automatic transparent colour
  Glyph->Canvas()->SetPixels(1, 1, clFuchsia);
  Glyph->Canvas()->SetPixels(2, 0, clBlue);
  C()->Brush()->SetColor(clGreen);
  C()->FillRect(Rect(0, 0, 12, 8));
  C()->Draw(1, 1, Glyph.get());
  EXPECT_EQ(PixelOf(Bmp.get(), 1, 2), clFuchsia);
  Glyph->SetTransparent(true);
  C()->Draw(5, 1, Glyph.get());
  EXPECT_EQ(RowOf(Bmp.get(), 1, clWhite), ".##..##.....");
  EXPECT_EQ(RowOf(Bmp.get(), 2, clGreen), "#...###.####");
  C()->StretchDraw(Rect(0, 4, 6, 8), Glyph.get());
  EXPECT_EQ(RowOf(Bmp.get(), 4, clBlue), "....##......");
  EXPECT_EQ(RowOf(Bmp.get(), 6, clGreen), "####..######");

  // A monochrome graphic draws 0 bits in the font colour and 1 bits in the brush colour.
  TOwned<TBitmap> Mono = WhiteBitmap(2, 1);
  Mono->Canvas()->SetPixels(0, 0, clBlack);
  Mono->SetMonochrome(true);
  C()->Font()->SetColor(clRed);
  C()->Brush()->SetColor(clYellow);
  C()->Draw(0, 7, Mono.get());
  EXPECT_EQ(PixelOf(Bmp.get(), 0, 7), clRed);
  EXPECT_EQ(PixelOf(Bmp.get(), 1, 7), clYellow);
}

TEST_F(CanvasTest, BrushCopyPaintsOneColourWithTheBrush) {
  TOwned<TBitmap> Glyph = WhiteBitmap(4, 1);
  Glyph->Canvas()->SetPixels(1, 0, clFuchsia);
  Glyph->Canvas()->SetPixels(2, 0, clBlue);
  C()->Brush()->SetColor(clLime);
  C()->BrushCopy(Rect(0, 0, 4, 1), Glyph.get(), Rect(0, 0, 4, 1), clFuchsia);
  EXPECT_EQ(PixelOf(Bmp.get(), 0, 0), clWhite);
  EXPECT_EQ(PixelOf(Bmp.get(), 1, 0), clLime);
  EXPECT_EQ(PixelOf(Bmp.get(), 2, 0), clBlue);
}

TEST(Canvas, WithoutAContextRefusesToDraw) {
  TOwned<TCanvas> C(New<TCanvas>());
  EXPECT_FALSE(C->HandleAllocated());
  EXPECT_THROW(C->FillRect(Rect(0, 0, 1, 1)), EInvalidOperation);
  EXPECT_THROW(C->Handle(), EInvalidOperation);
}

TEST(Canvas, MeasuresWithoutAWindowLikeTheDrawingLayer) {
  TOwned<TMeasureCanvas> C(New<TMeasureCanvas>());
  C->Font()->SetName("Arial");
  C->Font()->SetSize(10);
  HDC DC = C->Handle();
  TSize Expected{};
  GetTextExtentPoint32(DC, "Measure me", 10, &Expected);
  EXPECT_EQ(C->TextExtent("Measure me"), Expected);
  EXPECT_GT(Expected.cx, 40);
  TEXTMETRIC TM;
  GetTextMetrics(DC, &TM);
  EXPECT_EQ(C->TextHeight("x"), TM.tmHeight);
}

TEST(Canvas, PenPositionSurvivesANewContext) {
  TOwned<TBitmap> A = WhiteBitmap(4, 4), B = WhiteBitmap(4, 4);
  TOwned<TCanvas> C(New<TCanvas>());
  C->SetHandle(A->Canvas()->Handle());
  C->MoveTo(3, 2);
  C->SetHandle(nullptr);
  C->SetHandle(B->Canvas()->Handle());
  EXPECT_EQ(C->PenPos(), (TPoint{3, 2}));
  C->SetHandle(nullptr);
}

TEST(Canvas, LockCounts) {
  TOwned<TCanvas> C(New<TCanvas>());
  C->Lock();
  EXPECT_TRUE(C->TryLock());
  EXPECT_EQ(C->LockCount(), 2);
  C->Unlock();
  C->Unlock();
  EXPECT_EQ(C->LockCount(), 0);
}

}  // namespace
