// Image lists: adding with masks, the drawing styles, overlays, and the drag image over the screen.

#include "GdiFixture.h"

namespace {

constexpr COLORREF Magenta = RGB(255, 0, 255);
constexpr COLORREF Red = RGB(255, 0, 0);

// Two 4x4 images on magenta: image 0 has a red pixel at (1,1), image 1 a green one at (2,2).
class ImageListFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    TMemoryDC Strip(8, 4, Magenta);
    SetPixel(Strip, 1, 1, Red);
    SetPixel(Strip, 4 + 2, 2, RGB(0, 255, 0));
    List = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 2, 2);
    ASSERT_EQ(ImageList_AddMasked(List, Strip.Bitmap, Magenta), 0);
  }
  void TearDown() override { ImageList_Destroy(List); }
  HIMAGELIST List = nullptr;
};

TEST_F(ImageListFixture, AddMaskedCutsTheStripIntoImages) {
  EXPECT_EQ(ImageList_GetImageCount(List), 2);
  int W = 0, H = 0;
  ImageList_GetIconSize(List, &W, &H);
  EXPECT_EQ(W, 4);
  EXPECT_EQ(H, 4);
  IMAGEINFO Info;
  ASSERT_TRUE(ImageList_GetImageInfo(List, 1, &Info));
  EXPECT_EQ(Info.rcImage, (TRect{4, 0, 8, 4}));
  EXPECT_EQ(GetBitmapSurface(Info.hbmImage)->PixelColor(4 + 2, 2), RGB(0, 255, 0));
  EXPECT_EQ(GetBitmapSurface(Info.hbmImage)->PixelColor(0, 0), 0u);  // masked pixels stored black
  EXPECT_EQ(GetBitmapSurface(Info.hbmMask)->PixelColor(0, 0), RGB(255, 255, 255));
}

struct StyleCase {
  const char* Name;
  UINT Style;
  COLORREF ListBack;
  COLORREF AtInk, AtClear;  // pixel (1,1) and (0,0) after drawing image 0 at the origin on white
};

class DrawStyles : public ImageListFixture, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(DrawStyles, Draw) {
  const auto& C = GetParam();
  ImageList_SetBkColor(List, C.ListBack);
  TMemoryDC Dc(6, 6);
  ASSERT_TRUE(ImageList_DrawEx(List, 0, Dc, 0, 0, 0, 0, CLR_DEFAULT, RGB(0, 0, 255), C.Style));
  EXPECT_EQ(Dc.At(1, 1), C.AtInk);
  EXPECT_EQ(Dc.At(0, 0), C.AtClear);
  EXPECT_EQ(Dc.At(5, 5), RGB(255, 255, 255));  // outside the image
}

INSTANTIATE_TEST_SUITE_P(
    Styles, DrawStyles,
    ::testing::Values(StyleCase{"NormalNoBack", ILD_NORMAL, CLR_NONE, Red, RGB(255, 255, 255)},
                      StyleCase{"NormalWithBack", ILD_NORMAL, RGB(0, 0, 128), Red, RGB(0, 0, 128)},
                      StyleCase{"Transparent", ILD_TRANSPARENT, RGB(0, 0, 128), Red, RGB(255, 255, 255)},
                      StyleCase{"Mask", ILD_MASK, CLR_NONE, RGB(0, 0, 0), RGB(255, 255, 255)},
                      StyleCase{"Image", ILD_IMAGE, CLR_NONE, Red, RGB(0, 0, 0)},
                      StyleCase{"Blend50", ILD_BLEND50 | ILD_TRANSPARENT, CLR_NONE, RGB(128, 0, 128),
                                RGB(255, 255, 255)},
                      StyleCase{"Blend25", ILD_BLEND25 | ILD_TRANSPARENT, CLR_NONE, RGB(191, 0, 64),
                                RGB(255, 255, 255)}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Transparent pixels split a row into runs: every pixel lands where it belongs, the last run
// reaching the image's right edge included.
TEST(ImageListRuns, TransparentHolesInARowStayUntouched) {
  TMemoryDC Strip(4, 4, Magenta);
  for (int X : {0, 1, 3}) SetPixel(Strip, X, 2, Red);
  SetPixel(Strip, 2, 0, Red);
  HIMAGELIST List = ImageList_Create(4, 4, ILC_COLOR24 | ILC_MASK, 1, 1);
  ASSERT_EQ(ImageList_AddMasked(List, Strip.Bitmap, Magenta), 0);
  TMemoryDC Dc(6, 5);
  ASSERT_TRUE(ImageList_Draw(List, 0, Dc, 1, 1, ILD_TRANSPARENT));
  ImageList_Destroy(List);
  const COLORREF W = RGB(255, 255, 255);
  const COLORREF Want[5][6] = {{W, W, W, W, W, W},
                               {W, W, W, Red, W, W},
                               {W, W, W, W, W, W},
                               {W, Red, Red, W, Red, W},
                               {W, W, W, W, W, W}};
  for (int Y = 0; Y < 5; ++Y)
    for (int X = 0; X < 6; ++X) EXPECT_EQ(Dc.At(X, Y), Want[Y][X]) << X << "," << Y;
}

TEST_F(ImageListFixture, OverlayDrawsOnTop) {
  ASSERT_TRUE(ImageList_SetOverlayImage(List, 1, 1));
  TMemoryDC Dc(4, 4);
  ImageList_Draw(List, 0, Dc, 0, 0, ILD_TRANSPARENT | INDEXTOOVERLAYMASK(1));
  EXPECT_EQ(Dc.At(1, 1), Red);
  EXPECT_EQ(Dc.At(2, 2), RGB(0, 255, 0));
}

TEST_F(ImageListFixture, ReplaceRemoveAndResize) {
  TMemoryDC Blue(4, 4, RGB(0, 0, 255));
  ASSERT_TRUE(ImageList_Replace(List, 1, Blue.Bitmap, nullptr));
  TMemoryDC Dc(4, 4);
  ImageList_Draw(List, 1, Dc, 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(Dc.At(0, 0), RGB(0, 0, 255));  // no mask given: all opaque
  EXPECT_TRUE(ImageList_Remove(List, 0));
  EXPECT_EQ(ImageList_GetImageCount(List), 1);
  EXPECT_FALSE(ImageList_Remove(List, 5));
  EXPECT_FALSE(ImageList_Draw(List, 1, Dc, 0, 0, ILD_NORMAL));
  ImageList_SetIconSize(List, 8, 8);
  EXPECT_EQ(ImageList_GetImageCount(List), 0);
  HIMAGELIST Stale = List;
  ImageList_Destroy(List);
  List = nullptr;
  EXPECT_EQ(ImageList_GetImageCount(Stale), 0);
  EXPECT_FALSE(ImageList_Destroy(Stale));
}

// A headless screen: composing puts back white, as if no window drew there.
class DragFixture : public ImageListFixture {
 protected:
  void SetUp() override {
    ImageListFixture::SetUp();
    Screen = std::make_shared<TSurface>(40, 30);
    Screen->Fill(0xFFFFFF);
    TDragScreenHooks H;
    H.GetScreenDC = [this] { return CreateSurfaceDC(Screen, {0, 0}, TRegionData(Screen->BoundsRect())); };
    H.ReleaseScreenDC = [](HDC DC) { DeleteDC(DC); };
    H.RefreshScreen = [this](const TRect& R) {
      Refreshed.push_back(R);
      Screen->Fill(R, 0xFFFFFF);
    };
    H.WindowOrigin = [](HWND) { return TPoint{10, 5}; };
    SetDragScreenHooks(H);
  }
  void TearDown() override {
    ImageList_EndDrag();
    SetDragScreenHooks({});
    ImageListFixture::TearDown();
  }
  std::shared_ptr<TSurface> Screen;
  std::vector<TRect> Refreshed;
};

TEST_F(DragFixture, DragImageFollowsTheMouseAndErasesBehindItself) {
  ASSERT_TRUE(ImageList_BeginDrag(List, 0, 1, 1));
  HWND Window = reinterpret_cast<HWND>(UINT_PTR(0x100));
  ImageList_DragEnter(Window, 5, 5);  // screen (15, 10); the hot spot pixel is the red one
  EXPECT_EQ(Screen->PixelColor(15, 10), Red);
  TRect Shown;
  ASSERT_TRUE(DragImageRect(&Shown));
  EXPECT_EQ(Shown, (TRect{14, 9, 18, 13}));
  ImageList_DragMove(8, 5);
  EXPECT_EQ(Screen->PixelColor(15, 10), RGB(255, 255, 255));
  EXPECT_EQ(Screen->PixelColor(18, 10), Red);
  ASSERT_EQ(Refreshed.size(), 1u);
  EXPECT_EQ(Refreshed[0], (TRect{14, 9, 18, 13}));
  ImageList_DragShowNolock(FALSE);
  EXPECT_FALSE(DragImageRect(nullptr));
  EXPECT_EQ(Screen->PixelColor(18, 10), RGB(255, 255, 255));
  ImageList_DragMove(9, 5);  // hidden: nothing drawn
  EXPECT_EQ(Screen->PixelColor(19, 10), RGB(255, 255, 255));
  ImageList_DragShowNolock(TRUE);
  EXPECT_EQ(Screen->PixelColor(19, 10), Red);
  // The server composed the screen again: it paints the drag image back on top.
  Screen->Fill(0xFFFFFF);
  HDC DC = CreateSurfaceDC(Screen, {0, 0}, TRegionData(Screen->BoundsRect()));
  PaintDragImage(DC);
  DeleteDC(DC);
  EXPECT_EQ(Screen->PixelColor(19, 10), Red);
  ImageList_EndDrag();
  EXPECT_EQ(Screen->PixelColor(19, 10), RGB(255, 255, 255));
  EXPECT_EQ(ImageList_GetDragImage(nullptr, nullptr), nullptr);
}

TEST_F(DragFixture, CursorImageJoinsAtTheHotSpot) {
  ASSERT_TRUE(ImageList_BeginDrag(List, 0, 1, 1));
  ASSERT_TRUE(ImageList_SetDragCursorImage(List, 1, 0, 0));  // green pixel lands 2,2 past the hot spot
  TPoint Hot;
  HIMAGELIST Drag = ImageList_GetDragImage(nullptr, &Hot);
  int W = 0, H = 0;
  ImageList_GetIconSize(Drag, &W, &H);
  EXPECT_EQ(W, 5);
  EXPECT_EQ(H, 5);
  ImageList_DragEnter(nullptr, 20, 20);
  EXPECT_EQ(Screen->PixelColor(20, 20), Red);
  EXPECT_EQ(Screen->PixelColor(22, 22), RGB(0, 255, 0));
}

}  // namespace
