// The screen: composing part of it again from the windows' pixels (drawings on the screen DC go, the
// windows are not asked to paint, a drag image stays on top), and its colour depth.

#include "Fixture.h"

namespace {

constexpr COLORREF ScreenRed = RGB(255, 0, 0);
constexpr COLORREF ScreenBlue = RGB(0, 0, 255);
constexpr COLORREF ScreenGreen = RGB(0, 255, 0);

COLORREF At(int X, int Y) { return THeadless::Screenshot()->PixelColor(X, Y); }

void Fill(HDC DC, TRect R, COLORREF C) {
  HBRUSH B = CreateSolidBrush(C);
  FillRect(DC, &R, B);
  DeleteObject(B);
}

class Screen : public WinTest {};

}  // namespace

TEST_F(Screen, ScreenRectangleComesBackFromTheWindowsWithoutPainting) {
  HWND W = MakeTop("w", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
  Handlers()[W] = [](HWND Self, UINT Msg, WPARAM, LPARAM, LRESULT&) {
    if (Msg != WM_PAINT) return false;
    PAINTSTRUCT PS;
    HDC DC = BeginPaint(Self, &PS);
    Fill(DC, Bounds(0, 0, 100, 100), ScreenRed);
    EndPaint(Self, &PS);
    return true;
  };
  THeadless::ProcessMessages();

  // A green 8x8 drag image at (20, 20) on the window.
  HIMAGELIST List = ImageList_Create(8, 8, ILC_COLOR32, 1, 0);
  HBITMAP Bmp = CreateBitmap(8, 8, 1, 32, nullptr);
  HDC Mem = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = SelectObject(Mem, Bmp);
  Fill(Mem, Bounds(0, 0, 8, 8), ScreenGreen);
  SelectObject(Mem, Old);
  DeleteDC(Mem);
  ImageList_Add(List, Bmp, nullptr);
  ASSERT_TRUE(ImageList_BeginDrag(List, 0, 0, 0));
  ASSERT_TRUE(ImageList_DragEnter(W, 20, 20));

  HDC Screen = GetDC(nullptr);
  Fill(Screen, Bounds(0, 0, 200, 100), ScreenBlue);
  ReleaseDC(nullptr, Screen);
  ClearLog();

  const TRect LeftHalf = Bounds(0, 0, 50, 100);
  RecomposeScreen(&LeftHalf);
  struct TProbe {
    int X, Y;
    COLORREF Expected;
  };
  for (const TProbe& P : {TProbe{10, 50, ScreenRed}, TProbe{22, 22, ScreenGreen}, TProbe{49, 99, ScreenRed}, TProbe{50, 50, ScreenBlue},
                          TProbe{150, 50, ScreenBlue}}) {
    SCOPED_TRACE(testing::Message() << P.X << "," << P.Y);
    EXPECT_EQ(At(P.X, P.Y), P.Expected);
  }

  RecomposeScreen(nullptr);
  EXPECT_EQ(At(75, 50), ScreenRed);
  EXPECT_EQ(At(150, 50), GetSysColor(COLOR_BACKGROUND));
  EXPECT_EQ(At(22, 22), ScreenGreen);
  THeadless::ProcessMessages();
  EXPECT_TRUE(Codes(W, {WM_PAINT, WM_ERASEBKGND, WM_NCPAINT}).empty());

  ImageList_DragLeave(W);
  ImageList_EndDrag();
  ImageList_Destroy(List);
  DeleteObject(Bmp);
}

TEST_F(Screen, DeviceDepthFollowsTheScreen) {
  HWND W = MakeTop("w", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
  auto Depth = [&] {
    HDC Screen = GetDC(nullptr), Window = GetDC(W), Memory = CreateCompatibleDC(nullptr);
    const int Bits = GetDeviceCaps(Screen, BITSPIXEL);
    EXPECT_EQ(GetDeviceCaps(Window, BITSPIXEL), Bits);
    EXPECT_EQ(GetDeviceCaps(Memory, BITSPIXEL), Bits);
    DeleteDC(Memory);
    ReleaseDC(W, Window);
    ReleaseDC(nullptr, Screen);
    return Bits;
  };
  EXPECT_EQ(Depth(), 32);
  THeadless::SetScreenSize(800, 600, 16);
  EXPECT_EQ(Depth(), 16);
  THeadless::SetScreenSize(800, 600, 24);
  EXPECT_EQ(Depth(), 24);
  THeadless::Reset();
  W = MakeTop("w", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
  EXPECT_EQ(Depth(), 32);
}
