// System services: metrics and parameters, monitors, display and colour changes, cursors through
// WM_SETCURSOR, the caret, the clipboard, sounds and drag images over the composed screen.

#include <cstring>

#include "Fixture.h"
#include "platform/gdi/ImageList.h"

namespace {

using Strings = std::vector<std::string>;

class System : public WinTest {};

TEST_F(System, ClassicMetrics) {
  const std::pair<int, int> Cases[] = {
      {SM_CXSCREEN, 1024}, {SM_CYSCREEN, 768}, {SM_CXVSCROLL, 16},  {SM_CYHSCROLL, 16}, {SM_CXSIZE, 18},
      {SM_CYSIZE, 18},     {SM_CXBORDER, 1},   {SM_CXEDGE, 2},      {SM_CXDRAG, 4},     {SM_CYCAPTION, 19},
      {SM_CXFRAME, 4},     {SM_CXDLGFRAME, 3}, {SM_MOUSEWHEELPRESENT, 1}, {SM_CXDOUBLECLK, 4}, {SM_CMONITORS, 1},
  };
  for (auto [Index, Value] : Cases) EXPECT_EQ(GetSystemMetrics(Index), Value) << Index;
  SetSystemMetric(SM_CXVSCROLL, 20);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 20);
  THeadless::Reset();
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 16);
}

TEST_F(System, ParametersMonitorsAndBroadcasts) {
  HWND W = MakeTop("w", WS_POPUP | WS_VISIBLE, Bounds(10, 10, 50, 50));
  NONCLIENTMETRICS M;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof M, &M, 0));
  EXPECT_STREQ(M.lfCaptionFont.lfFaceName, "MS Sans Serif");
  EXPECT_EQ(M.lfCaptionFont.lfWeight, FW_BOLD);
  EXPECT_EQ(M.iScrollWidth, 16);
  BOOL On = FALSE;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETMENUANIMATION, 0, &On, 0));
  EXPECT_TRUE(On);
  ClearLog();
  SystemParametersInfo(SPI_SETMENUANIMATION, 0, reinterpret_cast<void*>(FALSE), SPIF_SENDCHANGE);
  SystemParametersInfo(SPI_GETMENUANIMATION, 0, &On, 0);
  EXPECT_FALSE(On);
  ASSERT_EQ(Seen({WM_SETTINGCHANGE}), (Strings{"SETTINGCHANGE:w"}));
  EXPECT_EQ(Log().back().WParam, WPARAM(SPI_SETMENUANIMATION));

  THeadless::SetWorkArea({0, 0, 1024, 738});
  TRect Work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &Work, 0);
  EXPECT_EQ(Work, TRect(0, 0, 1024, 738));
  MONITORINFO Info;
  ASSERT_TRUE(GetMonitorInfo(MonitorFromWindow(W, MONITOR_DEFAULTTONEAREST), &Info));
  EXPECT_EQ(Info.rcMonitor, TRect(0, 0, 1024, 768));
  EXPECT_EQ(Info.rcWork, Work);
  EXPECT_EQ(MonitorFromPoint({5000, 5000}, MONITOR_DEFAULTTONULL), nullptr);
  EXPECT_NE(MonitorFromPoint({5000, 5000}, MONITOR_DEFAULTTONEAREST), nullptr);

  ClearLog();
  THeadless::SetScreenSize(800, 600, 16);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
  bool Display = false;
  for (auto& E : Log())
    if (E.Msg == WM_DISPLAYCHANGE) Display = E.WParam == 16 && LOWORD(E.LParam) == 800 && HIWORD(E.LParam) == 600;
  EXPECT_TRUE(Display);
}

TEST_F(System, SetCursorFollowsHitTestAndClassCursor) {
  HWND W = MakeTop("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(100, 100, 200, 150));
  THeadless::ProcessMessages();
  struct TCase {
    TPoint At;
    int Shape;
  };
  const TCase Cases[] = {{{200, 180}, 32512}, {{101, 180}, 32644}, {{200, 101}, 32645}, {{101, 101}, 32642}};
  for (const TCase& C : Cases) {
    THeadless::MouseMove(C.At.X, C.At.Y);
    THeadless::ProcessMessages();
    EXPECT_EQ(GetCursorShapeId(GetCursor()), C.Shape) << C.At.X << "," << C.At.Y;
  }
  // A window that answers WM_SETCURSOR itself keeps its own cursor.
  Handlers()[W] = [](HWND, UINT Msg, WPARAM, LPARAM, LRESULT& R) {
    if (Msg != WM_SETCURSOR) return false;
    SetCursor(LoadCursor(nullptr, IDC_HAND));
    R = TRUE;
    return true;
  };
  THeadless::MouseMove(190, 170);
  THeadless::ProcessMessages();
  EXPECT_EQ(GetCursorShapeId(GetCursor()), 32649);
  const DWORD Pixels[4] = {0, 0xFFFFFF, 0xFFFFFF, 0};
  HCURSOR Own = CreateCursorFromPixels(2, 2, Pixels, nullptr, 1, 1);
  TPoint Hot;
  ASSERT_TRUE(GetCursorHotSpot(Own, &Hot));
  EXPECT_EQ(Hot, TPoint(1, 1));
  EXPECT_EQ(GetCursorShapeId(Own), 0);
  EXPECT_TRUE(DestroyCursor(Own));
  EXPECT_FALSE(DestroyCursor(LoadCursor(nullptr, IDC_ARROW)));  // shared ones stay
}

TEST_F(System, CaretBlinksOnTheClockAndHidesForPainting) {
  HWND W = MakeTop("w", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
  THeadless::ProcessMessages();
  const COLORREF Back = GetSysColor(COLOR_WINDOW);
  const COLORREF Inverted = Back ^ 0xFFFFFF;
  auto At = [](int X, int Y) { return THeadless::Screenshot()->PixelColor(X, Y); };
  ASSERT_TRUE(CreateCaret(W, nullptr, 2, 10));
  SetCaretPos(10, 10);
  EXPECT_EQ(At(10, 10), Back);  // created hidden
  ShowCaret(W);
  EXPECT_EQ(At(10, 10), Inverted);
  THeadless::RunFor(GetCaretBlinkTime());
  EXPECT_EQ(At(10, 10), Back);
  THeadless::RunFor(GetCaretBlinkTime());
  EXPECT_EQ(At(11, 19), Inverted);
  // Painting does not leave the caret's inversion in the picture.
  InvalidateRect(W, nullptr, TRUE);
  UpdateWindow(W);
  EXPECT_EQ(At(10, 10), Inverted);
  HideCaret(W);
  EXPECT_EQ(At(10, 10), Back);
  TPoint P;
  GetCaretPos(&P);
  EXPECT_EQ(P, TPoint(10, 10));
  EXPECT_TRUE(DestroyCaret());
  EXPECT_FALSE(DestroyCaret());
}

TEST_F(System, ClipboardTextBitmapsAndPrivateFormats) {
  HWND W = MakeTop("w", WS_POPUP, Bounds(0, 0, 10, 10));
  EXPECT_FALSE(EmptyClipboard());  // not open
  ASSERT_TRUE(OpenClipboard(W));
  EXPECT_FALSE(OpenClipboard(nullptr));
  EXPECT_TRUE(EmptyClipboard());
  HGLOBAL Text = GlobalAlloc(GMEM_MOVEABLE, 6);
  std::memcpy(GlobalLock(Text), "hello", 6);
  GlobalUnlock(Text);
  SetClipboardData(CF_TEXT, Text);
  const UINT Mine = RegisterClipboardFormat("Zv Nodes");
  EXPECT_EQ(RegisterClipboardFormat("zv nodes"), Mine);
  EXPECT_GE(Mine, 0xC000u);
  SetClipboardData(Mine, GlobalAlloc(GMEM_MOVEABLE, 3));
  SetClipboardData(CF_BITMAP, CreateBitmap(4, 4, 1, 32, nullptr));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(Mine));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_DIB));
  EXPECT_EQ(GetClipboardOwner(), W);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT))), "hello");
  GlobalUnlock(GetClipboardData(CF_TEXT));
  EXPECT_EQ(GetObjectType(GetClipboardData(CF_BITMAP)), DWORD(OBJ_BITMAP));
  EXPECT_EQ(CountClipboardFormats(), 3);
  char Name[32];
  EXPECT_EQ(GetClipboardFormatName(Mine, Name, sizeof Name), 8);
  EXPECT_STREQ(Name, "Zv Nodes");
  const int Before = GdiObjectCount();
  EmptyClipboard();  // frees what it held
  EXPECT_EQ(GdiObjectCount(), Before - 1);
  CloseClipboard();
}

TEST_F(System, SoundsAreRecorded) {
  THeadless::ClearSounds();
  MessageBeep(MB_ICONEXCLAMATION);
  PlaySound("MenuPopup", nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT);
  PlaySound("MenuCommand", nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT);
  EXPECT_EQ(THeadless::Sounds(), (Strings{"Beep:48", "MenuPopup", "MenuCommand"}));
}

TEST_F(System, DragImageStaysAboveWindowsRepaints) {
  HWND W = MakeTop("w", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
  THeadless::ProcessMessages();
  HIMAGELIST List = ImageList_Create(8, 8, ILC_COLOR32, 1, 0);
  HBITMAP Bmp = CreateBitmap(8, 8, 1, 32, nullptr);
  HDC Mem = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = SelectObject(Mem, Bmp);
  TRect R = Bounds(0, 0, 8, 8);
  HBRUSH Red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(Mem, &R, Red);
  SelectObject(Mem, Old);
  DeleteDC(Mem);
  ImageList_Add(List, Bmp, nullptr);
  ASSERT_TRUE(ImageList_BeginDrag(List, 0, 0, 0));
  ASSERT_TRUE(ImageList_DragEnter(W, 40, 40));
  auto At = [](int X, int Y) { return THeadless::Screenshot()->PixelColor(X, Y); };
  EXPECT_EQ(At(42, 42), RGB(255, 0, 0));
  RedrawWindow(W, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  EXPECT_EQ(At(42, 42), RGB(255, 0, 0));
  ImageList_DragMove(60, 60);
  EXPECT_EQ(At(42, 42), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(At(62, 62), RGB(255, 0, 0));
  ImageList_DragLeave(W);
  ImageList_EndDrag();
  EXPECT_EQ(At(62, 62), GetSysColor(COLOR_WINDOW));
  ImageList_Destroy(List);
  DeleteObject(Bmp);
  DeleteObject(Red);
}

}  // namespace
