// Painting: update regions, BeginPaint, clipping of window DCs, the composed screen, the screen DC,
// redraw switching, scrolling pixels, the default frame and system colour changes.

#include <algorithm>

#include "Fixture.h"

namespace {

using Strings = std::vector<std::string>;

constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF Blue = RGB(0, 0, 255);

class Paint : public WinTest {
 protected:
  static COLORREF At(int X, int Y) { return THeadless::Screenshot()->PixelColor(X, Y); }
  static void Fill(HDC DC, TRect R, COLORREF C) {
    HBRUSH B = CreateSolidBrush(C);
    FillRect(DC, &R, B);
    DeleteObject(B);
  }
  // Paints the whole client area in one colour on WM_PAINT and remembers the paint rectangles.
  void PaintIn(HWND W, COLORREF C, std::vector<TRect>* Rects = nullptr) {
    Handlers()[W] = [=](HWND Self, UINT Msg, WPARAM, LPARAM, LRESULT&) {
      if (Msg != WM_PAINT) return false;
      PAINTSTRUCT PS;
      HDC DC = BeginPaint(Self, &PS);
      if (Rects) Rects->push_back(PS.rcPaint);
      Fill(DC, Bounds(0, 0, 1000, 1000), C);
      EndPaint(Self, &PS);
      return true;
    };
  }
};

TEST_F(Paint, InvalidRectanglesMergeIntoOnePaint) {
  HWND W = MakeTop("w", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
  std::vector<TRect> Rects;
  PaintIn(W, Red, &Rects);
  THeadless::ProcessMessages();
  Rects.clear();
  ClearLog();
  TRect A = Bounds(10, 10, 10, 10), B = Bounds(50, 60, 5, 5);
  InvalidateRect(W, &A, TRUE);
  InvalidateRect(W, &B, FALSE);
  TRect U;
  EXPECT_TRUE(GetUpdateRect(W, &U, FALSE));
  EXPECT_EQ(U, TRect(10, 10, 55, 65));
  THeadless::ProcessMessages();
  EXPECT_EQ(Rects, (std::vector<TRect>{TRect(10, 10, 55, 65)}));
  EXPECT_EQ(Seen({WM_PAINT, WM_ERASEBKGND}), (Strings{"PAINT:w", "ERASEBKGND:w"}));
  EXPECT_FALSE(GetUpdateRect(W, &U, FALSE));
  // Validating what was invalidated leaves nothing to paint.
  InvalidateRect(W, &A, FALSE);
  ValidateRect(W, nullptr);
  ClearLog();
  THeadless::ProcessMessages();
  EXPECT_TRUE(Seen({WM_PAINT}).empty());
}

TEST_F(Paint, ChildrenAreInvalidatedUnlessClipped) {
  struct TCase {
    DWORD ParentStyle;
    UINT Flags;
    bool ChildPainted;
  };
  const TCase Cases[] = {
      {0, RDW_INVALIDATE, true},
      {WS_CLIPCHILDREN, RDW_INVALIDATE, false},
      {WS_CLIPCHILDREN, RDW_INVALIDATE | RDW_ALLCHILDREN, true},
      {0, RDW_INVALIDATE | RDW_NOCHILDREN, false},
  };
  for (const TCase& C : Cases) {
    HWND P = MakeTop("p", WS_POPUP | WS_VISIBLE | C.ParentStyle, Bounds(0, 0, 100, 100));
    HWND Child = MakeChild(P, Bounds(10, 10, 20, 20));
    Name(Child, "child");
    THeadless::ProcessMessages();
    ClearLog();
    RedrawWindow(P, nullptr, nullptr, C.Flags);
    THeadless::ProcessMessages();
    EXPECT_EQ(Seen({WM_PAINT}).size(), C.ChildPainted ? 2u : 1u) << C.ParentStyle << " " << C.Flags;
    DestroyWindow(P);
  }
}

TEST_F(Paint, UpdateWindowPaintsAtOnceAndSetRedrawHolds) {
  HWND W = MakeTop("w", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 50, 50));
  PaintIn(W, Red);
  THeadless::ProcessMessages();
  ClearLog();
  InvalidateRect(W, nullptr, FALSE);
  UpdateWindow(W);
  EXPECT_EQ(Seen({WM_PAINT}), (Strings{"PAINT:w"}));
  SendMessage(W, WM_SETREDRAW, FALSE, 0);
  EXPECT_FALSE(IsWindowVisible(W));
  InvalidateRect(W, nullptr, TRUE);
  ClearLog();
  THeadless::ProcessMessages();
  EXPECT_TRUE(Seen({WM_PAINT}).empty());
  EXPECT_EQ(At(10, 10), Red);  // still on screen
  SendMessage(W, WM_SETREDRAW, TRUE, 0);
  EXPECT_TRUE(IsWindowVisible(W));
  RedrawWindow(W, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(Seen({WM_PAINT}), (Strings{"PAINT:w"}));
}

TEST_F(Paint, ComposedScreenFollowsZOrderAndClipping) {
  THeadless::SetScreenSize(300, 200);
  HWND Back = MakeTop("back", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
  HWND Front = MakeTop("front", WS_POPUP | WS_VISIBLE, Bounds(50, 50, 100, 100));
  HWND Child = MakeChild(Back, Bounds(10, 10, 20, 20));
  PaintIn(Back, Red);
  PaintIn(Front, Blue);
  PaintIn(Child, RGB(0, 255, 0));
  THeadless::ProcessMessages();
  auto Shot = THeadless::Screenshot();
  EXPECT_EQ(Shot->Width(), 300);
  EXPECT_EQ(Shot->PixelColor(5, 5), Red);
  EXPECT_EQ(Shot->PixelColor(60, 60), Blue);  // the front window covers the back one
  EXPECT_EQ(Shot->PixelColor(15, 15), RGB(0, 255, 0));
  EXPECT_EQ(Shot->PixelColor(250, 180), GetSysColor(COLOR_BACKGROUND));
  // The back window's own picture is whole, under the front window too.
  auto Own = THeadless::WindowScreenshot(Back);
  EXPECT_EQ(Own->PixelColor(60, 60), Red);
  // Moving the front window away uncovers the back one without painting it again.
  ClearLog();
  SetWindowPos(Front, nullptr, 200, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  THeadless::ProcessMessages();
  EXPECT_TRUE(Seen({WM_PAINT}).empty());
  EXPECT_EQ(At(60, 60), Red);
  EXPECT_EQ(At(210, 110), Blue);
}

// An owner brought to the top takes its owned windows up with it in the order they had among themselves,
// and the screen shows them above what they now cover, outside the owner too.
TEST_F(Paint, OwnedWindowsComeUpWithTheirOwnerInTheirOrder) {
  THeadless::SetScreenSize(300, 200);
  constexpr COLORREF Green = RGB(0, 255, 0), Grey = RGB(128, 128, 128);
  HWND Owner = MakeTop("owner", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 60, 60));
  HWND Lower = MakeTop("lower", WS_POPUP | WS_VISIBLE, Bounds(100, 50, 80, 80), 0, Owner);
  HWND Upper = MakeTop("upper", WS_POPUP | WS_VISIBLE, Bounds(140, 90, 80, 80), 0, Owner);
  HWND Other = MakeTop("other", WS_POPUP | WS_VISIBLE, Bounds(120, 0, 150, 70));
  PaintIn(Owner, Grey);
  PaintIn(Lower, Red);
  PaintIn(Upper, Blue);
  PaintIn(Other, Green);
  THeadless::ProcessMessages();
  ASSERT_EQ(At(150, 60), Green);
  SetWindowPos(Owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  THeadless::ProcessMessages();
  std::vector<HWND> Order;
  for (HWND H = GetTopWindow(nullptr); H; H = GetWindow(H, GW_HWNDNEXT)) Order.push_back(H);
  EXPECT_EQ(Order, (std::vector<HWND>{Upper, Lower, Owner, Other}));
  EXPECT_EQ(At(150, 100), Blue);
  EXPECT_EQ(At(150, 60), Red);  // the lower owned window now covers the other one
}

// A window given an owner goes above it, and the screen shows it there.
TEST_F(Paint, AWindowGivenAnOwnerShowsAboveWhatItNowCovers) {
  THeadless::SetScreenSize(300, 200);
  HWND Owned = MakeTop("owned", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
  HWND Owner = MakeTop("owner", WS_POPUP | WS_VISIBLE, Bounds(50, 50, 100, 100));
  PaintIn(Owned, Red);
  PaintIn(Owner, Blue);
  THeadless::ProcessMessages();
  ASSERT_EQ(At(60, 60), Blue);
  SetWindowLongPtr(Owned, GWL_HWNDPARENT, reinterpret_cast<LONG_PTR>(Owner));
  THeadless::ProcessMessages();
  EXPECT_EQ(WindowFromPoint({60, 60}), Owned);
  EXPECT_EQ(At(60, 60), Red);
}

// A window sized where it stands draws itself again, and of its children only those its own painting
// covers (no WS_CLIPCHILDREN) or that it uncovers: the others keep their pixels.
TEST_F(Paint, SizingInPlacePaintsOnlyTheChildrenItUncoversOrCovers) {
  struct TCase {
    const char* Name;
    DWORD ParentStyle;
    int Grow;  // pixels added to the parent's width, which cuts the child "cut" at its right edge
    Strings Painted;
  };
  const TCase Cases[] = {
      {"narrower", WS_CLIPCHILDREN, -1, {"PAINT:p"}},
      {"wider, uncovering part of a child", WS_CLIPCHILDREN, 20, {"PAINT:cut", "PAINT:p"}},
      {"narrower, painting over its children", 0, -1, {"PAINT:a", "PAINT:cut", "PAINT:p"}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    HWND P = MakeTop("p", WS_POPUP | WS_VISIBLE | C.ParentStyle, Bounds(0, 0, 200, 100));
    HWND A = MakeChild(P, Bounds(10, 10, 50, 50), WS_VISIBLE | WS_CLIPSIBLINGS);
    HWND Cut = MakeChild(P, Bounds(170, 10, 60, 50), WS_VISIBLE | WS_CLIPSIBLINGS);
    Name(P, "p");
    Name(A, "a");
    Name(Cut, "cut");
    PaintIn(P, Red);
    PaintIn(A, Blue);
    PaintIn(Cut, Blue);
    THeadless::ProcessMessages();
    ClearLog();
    SetWindowPos(P, nullptr, 0, 0, 200 + C.Grow, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    THeadless::ProcessMessages();
    Strings Painted = Seen({WM_PAINT});
    std::sort(Painted.begin(), Painted.end());
    EXPECT_EQ(Painted, C.Painted);
    EXPECT_EQ(At(20, 20), Blue);
    EXPECT_EQ(At(C.Grow > 0 ? 210 : 198, 20), Blue) << "the cut child shows up to the parent's edge";
    DestroyWindow(P);
  }
}

// A child that gets smaller where it stands leaves its parent to paint the place it gave up.
TEST_F(Paint, AChildSizedSmallerLeavesItsParentToPaintWhatItUncovered) {
  HWND P = MakeTop("p", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, Bounds(0, 0, 200, 100));
  HWND A = MakeChild(P, Bounds(10, 10, 100, 50), WS_VISIBLE | WS_CLIPSIBLINGS);
  Name(P, "p");
  Name(A, "a");
  PaintIn(P, Red);
  PaintIn(A, Blue);
  THeadless::ProcessMessages();
  ClearLog();
  SetWindowPos(A, nullptr, 0, 0, 60, 50, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  THeadless::ProcessMessages();
  EXPECT_EQ(Seen({WM_PAINT}), (Strings{"PAINT:p", "PAINT:a"}));
  EXPECT_EQ(At(30, 30), Blue);
  EXPECT_EQ(At(90, 30), Red);
}

TEST_F(Paint, WindowDCClipsChildrenAndSiblings) {
  HWND P = MakeTop("p", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, Bounds(0, 0, 100, 100));
  HWND A = MakeChild(P, Bounds(0, 0, 50, 50), WS_VISIBLE | WS_CLIPSIBLINGS);
  HWND B = MakeChild(P, Bounds(25, 25, 50, 50), WS_VISIBLE | WS_CLIPSIBLINGS);
  THeadless::ProcessMessages();
  // B is above A (created later, at the top): drawing all of A leaves B's part alone.
  HDC DC = GetDC(A);
  Fill(DC, Bounds(0, 0, 50, 50), Red);
  ReleaseDC(A, DC);
  DC = GetDC(P);
  Fill(DC, Bounds(0, 0, 100, 100), Blue);
  ReleaseDC(P, DC);
  auto Shot = THeadless::Screenshot();
  EXPECT_EQ(Shot->PixelColor(10, 10), Red);
  EXPECT_EQ(Shot->PixelColor(30, 30), GetSysColor(COLOR_WINDOW));  // B's own background
  EXPECT_EQ(Shot->PixelColor(90, 90), Blue);
  (void)B;
}

TEST_F(Paint, ScreenDCDrawsAboveWindowsUntilTheyRedraw) {
  HWND W = MakeTop("w", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
  PaintIn(W, Red);
  THeadless::ProcessMessages();
  HDC Screen = GetDC(nullptr);
  TRect Line = Bounds(20, 0, 2, 100);
  InvertRect(Screen, &Line);
  ReleaseDC(nullptr, Screen);
  EXPECT_EQ(At(20, 50), RGB(0, 255, 255));
  EXPECT_EQ(At(30, 50), Red);
  // The caller's own second inversion removes it ...
  Screen = GetDC(nullptr);
  InvertRect(Screen, &Line);
  ReleaseDC(nullptr, Screen);
  EXPECT_EQ(At(20, 50), Red);
  // ... and so does the window's redraw.
  Screen = GetDC(nullptr);
  InvertRect(Screen, &Line);
  ReleaseDC(nullptr, Screen);
  RedrawWindow(W, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(At(20, 50), Red);
}

TEST_F(Paint, ScrollWindowMovesPixelsAndInvalidatesTheRest) {
  HWND W = MakeTop("w", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
  THeadless::ProcessMessages();
  HDC DC = GetDC(W);
  for (int Y = 0; Y < 100; Y += 10) Fill(DC, Bounds(0, Y, 100, 5), RGB(Y, 0, 0));
  ReleaseDC(W, DC);
  HRGN Update = CreateRectRgn(0, 0, 0, 0);
  TRect Box;
  EXPECT_EQ(ScrollWindowEx(W, 0, -20, nullptr, nullptr, Update, &Box, SW_INVALIDATE), SIMPLEREGION);
  EXPECT_EQ(Box, TRect(0, 80, 100, 100));
  EXPECT_EQ(At(50, 0), RGB(20, 0, 0));
  EXPECT_EQ(At(50, 70), RGB(90, 0, 0));
  TRect U;
  GetUpdateRect(W, &U, FALSE);
  EXPECT_EQ(U, Box);
  DeleteObject(Update);
  // Children move with the pixels.
  HWND Child = MakeChild(W, Bounds(10, 50, 10, 10));
  ScrollWindow(W, 5, 0, nullptr, nullptr);
  TRect R;
  GetWindowRect(Child, &R);
  EXPECT_EQ(R, Bounds(15, 50, 10, 10));
}

TEST_F(Paint, DefaultFrameFollowsActivationAndColours) {
  HWND W = MakeTop("Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(10, 10, 200, 120));
  THeadless::ProcessMessages();
  const int CaptionY = 10 + 4 + 5;
  EXPECT_EQ(At(10 + 4, CaptionY), GetSysColor(COLOR_ACTIVECAPTION));
  EXPECT_EQ(At(10, 60), GetSysColor(COLOR_3DLIGHT));        // outer raised edge
  EXPECT_EQ(At(10 + 1, 60), GetSysColor(COLOR_3DHILIGHT));  // inner raised edge
  EXPECT_EQ(At(10 + 3, 60), GetSysColor(COLOR_ACTIVEBORDER));
  // Telling an active caption it is active changes nothing, so the frame is not painted again.
  ClearLog();
  SendMessage(W, WM_NCACTIVATE, TRUE, 0);
  THeadless::ProcessMessages();
  EXPECT_TRUE(Seen({WM_NCPAINT}).empty());
  HWND Other = MakeTop("other", WS_POPUP | WS_VISIBLE, Bounds(400, 400, 10, 10));
  THeadless::ProcessMessages();
  EXPECT_EQ(At(10 + 4, CaptionY), GetSysColor(COLOR_INACTIVECAPTION));
  (void)Other;
  // A colour change is broadcast and shows after the repaint.
  ClearLog();
  const int Index = COLOR_INACTIVECAPTION;
  const COLORREF Green = RGB(0, 128, 0);
  SetSysColors(1, &Index, &Green);
  EXPECT_EQ(Seen({WM_SYSCOLORCHANGE}).size(), 2u);
  THeadless::ProcessMessages();
  EXPECT_EQ(At(10 + 4, CaptionY), Green);
  // Clicking the close button closes the window through WM_SYSCOMMAND and WM_CLOSE.
  ClearLog();
  THeadless::Click(10 + 200 - 4 - 2 - 8, 10 + 4 + 8);
  THeadless::ProcessMessages();
  EXPECT_EQ(Seen({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}), (Strings{"SYSCOMMAND:Frame", "CLOSE:Frame", "DESTROY:Frame"}));
  EXPECT_FALSE(IsWindow(W));
}

TEST_F(Paint, CaptionDragMovesAndBorderDragSizes) {
  HWND W = MakeTop("w", WS_OVERLAPPEDWINDOW | WS_VISIBLE, Bounds(100, 100, 200, 150));
  THeadless::ProcessMessages();
  ClearLog();
  THeadless::MouseMove(150, 110);
  THeadless::MouseDown();
  THeadless::MouseMove(170, 140);
  THeadless::MouseUp();
  THeadless::ProcessMessages();
  TRect R;
  GetWindowRect(W, &R);
  EXPECT_EQ(R, Bounds(120, 130, 200, 150));
  Strings Loop = Seen({WM_ENTERSIZEMOVE, WM_MOVING, WM_EXITSIZEMOVE});
  EXPECT_EQ(Loop.front(), "ENTERSIZEMOVE:w");
  EXPECT_EQ(Loop.back(), "EXITSIZEMOVE:w");
  // The bottom-right corner sizes, never below the minimum tracking size.
  THeadless::MouseMove(R.Right - 1, R.Bottom - 1);
  THeadless::MouseDown();
  THeadless::MouseMove(R.Right - 500, R.Bottom + 30);
  THeadless::MouseUp();
  THeadless::ProcessMessages();
  GetWindowRect(W, &R);
  EXPECT_EQ(R, Bounds(120, 130, GetSystemMetrics(SM_CXMINTRACK), 181));
  EXPECT_FALSE(Seen({WM_SIZING}).empty());
}

// The caption bar of a window with a sizing frame (window coordinates, without its last row).
TRect SizableCaptionRect(int WindowWidth) {
  const int B = GetSystemMetrics(SM_CXFRAME);
  return {B, B, WindowWidth - B, B + GetSystemMetrics(SM_CYCAPTION) - 1};
}

// The gradient as a caption was always drawn: one solid fill per column.
void FillCaptionByColumns(HDC DC, TRect Cap, COLORREF From, COLORREF To) {
  const int N = Cap.Width();
  for (int X = 0; X < N; ++X) {
    auto Mix = [&](int Shift) {
      int A = int((From >> Shift) & 0xFF), B = int((To >> Shift) & 0xFF);
      return COLORREF(A + (B - A) * X / N) << Shift;
    };
    HBRUSH Brush = CreateSolidBrush(Mix(0) | Mix(8) | Mix(16));
    const TRect Column{Cap.Left + X, Cap.Top, Cap.Left + X + 1, Cap.Bottom};
    FillRect(DC, &Column, Brush);
    DeleteObject(Brush);
  }
}

// The caption's pixels as shown on the screen match the column fills, active and inactive, before and
// after the user sizes the window.
TEST_F(Paint, GradientCaptionOnScreenMatchesColumnFills) {
  const TPoint At{20, 30};
  HWND W = MakeTop("", WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, Bounds(At.X, At.Y, 300, 100));
  THeadless::ProcessMessages();
  auto Expect = [&](bool Active) {
    TRect R;
    GetWindowRect(W, &R);
    const TRect Cap = SizableCaptionRect(R.Width());
    HDC Ref = CreateCompatibleDC(nullptr);
    HBITMAP Bitmap = CreateCompatibleBitmap(nullptr, R.Width(), R.Height());
    HGDIOBJ Old = SelectObject(Ref, Bitmap);
    FillCaptionByColumns(Ref, Cap, GetSysColor(Active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION),
                         GetSysColor(Active ? COLOR_GRADIENTACTIVECAPTION : COLOR_GRADIENTINACTIVECAPTION));
    auto Shot = THeadless::Screenshot();
    int Wrong = 0;
    for (int Y = Cap.Top; Y < Cap.Bottom; ++Y)
      for (int X = Cap.Left; X < Cap.Right; ++X)
        if (Shot->PixelColor(R.Left + X, R.Top + Y) != GetPixel(Ref, X, Y) && Wrong++ < 3)
          ADD_FAILURE() << "caption pixel " << X << "," << Y << ": " << std::hex << Shot->PixelColor(R.Left + X, R.Top + Y)
                        << " instead of " << GetPixel(Ref, X, Y);
    EXPECT_EQ(Wrong, 0) << "width " << R.Width();
    SelectObject(Ref, Old);
    DeleteObject(Bitmap);
    DeleteDC(Ref);
  };
  Expect(true);
  // The right border dragged out to an odd width.
  THeadless::MouseMove(At.X + 299, At.Y + 50);
  THeadless::MouseDown();
  THeadless::MouseMove(At.X + 299 + 217, At.Y + 50);
  THeadless::MouseUp();
  THeadless::ProcessMessages();
  TRect R;
  GetWindowRect(W, &R);
  ASSERT_EQ(R.Width(), 517);
  Expect(true);
  MakeTop("other", WS_POPUP | WS_VISIBLE, Bounds(600, 600, 10, 10));
  THeadless::ProcessMessages();
  Expect(false);
}

// Printed into a memory DC (as a control paints itself into an image) through a moved origin and a clip
// rectangle, the caption comes out as the column fills would draw it there; in a monochrome bitmap each
// column's colour becomes black or white as its fill's would.
TEST_F(Paint, GradientCaptionPrintedMatchesColumnFills) {
  // Dark to light, so that a monochrome target shows both.
  const int Indexes[2] = {COLOR_ACTIVECAPTION, COLOR_GRADIENTACTIVECAPTION};
  const COLORREF Colors[2] = {RGB(10, 40, 90), RGB(250, 230, 200)};
  SetSysColors(2, Indexes, Colors);
  HWND W = MakeTop("", WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, Bounds(0, 0, 211, 60));
  THeadless::ProcessMessages();
  const TRect Cap = SizableCaptionRect(211);
  const TPoint Offset{5, 3};
  for (bool Mono : {false, true}) {
    SCOPED_TRACE(Mono ? "monochrome" : "colour");
    struct TTarget {
      HDC DC;
      HBITMAP Bitmap;
      HGDIOBJ Old;
    } Printed{}, Ref{};
    for (TTarget* T : {&Printed, &Ref}) {
      T->DC = CreateCompatibleDC(nullptr);
      T->Bitmap = Mono ? CreateBitmap(230, 40, 1, 1, nullptr) : CreateCompatibleBitmap(nullptr, 230, 40);
      T->Old = SelectObject(T->DC, T->Bitmap);
      GetBitmapSurface(T->Bitmap)->Fill(Mono ? 0xFFFFFF : 0x808080);
      SetViewportOrgEx(T->DC, Offset.X, Offset.Y, nullptr);
      IntersectClipRect(T->DC, 0, 0, 150, 40);
    }
    SendMessage(W, WM_PRINT, WPARAM(Printed.DC), PRF_NONCLIENT);
    FillCaptionByColumns(Ref.DC, Cap, Colors[0], Colors[1]);
    const TSurface* P = GetBitmapSurface(Printed.Bitmap);
    const TSurface* E = GetBitmapSurface(Ref.Bitmap);
    int Wrong = 0, Black = 0;
    for (int Y = Cap.Top + Offset.Y; Y < Cap.Bottom + Offset.Y; ++Y)
      for (int X = Cap.Left + Offset.X; X < 230; ++X) {  // past the clip both stay as filled
        Black += E->Pixel(X, Y) == 0;
        if (P->Pixel(X, Y) != E->Pixel(X, Y) && Wrong++ < 3)
          ADD_FAILURE() << "pixel " << X << "," << Y << ": " << std::hex << P->Pixel(X, Y) << " instead of "
                        << E->Pixel(X, Y);
      }
    EXPECT_EQ(Wrong, 0);
    if (Mono) {
      EXPECT_GT(Black, 0);
    }
    for (TTarget* T : {&Printed, &Ref}) {
      SelectObject(T->DC, T->Old);
      DeleteObject(T->Bitmap);
      DeleteDC(T->DC);
    }
  }
}

}  // namespace
