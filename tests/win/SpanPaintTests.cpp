// Screen copies into reused surfaces, and the dotted focus frame against a dot-by-dot reference, both on a
// child window that reaches past its parent's edge.

#include "Fixture.h"

#include <vector>

#include "platform/gdi/Surface.h"
#include "platform/win/Headless.h"

namespace {

class SpanPaint : public WinTest {
 protected:
  static constexpr int ChildW = 41, ChildH = 33, ChildX = 3, ChildY = 5, ParentW = 40;
  HWND Parent = nullptr, Child = nullptr;

  void SetUp() override {
    WinTest::SetUp();
    Parent = MakeTop("p", WS_POPUP | WS_VISIBLE, Bounds(0, 0, ParentW, 50));
    Child = MakeChild(Parent, Bounds(ChildX, ChildY, ChildW, ChildH));  // 4 columns past the parent
    THeadless::ProcessMessages();
    HDC Dc = GetDC(Child);
    for (int Y = 0; Y < ChildH; ++Y)
      for (int X = 0; X < ChildW; ++X)
        SetPixelV(Dc, X, Y, RGB((X * 37 + Y * 11) & 0xFF, (X * 5 ^ Y * 29) & 0xFF, (X + Y) * 3 & 0xFF));
    ReleaseDC(Child, Dc);
  }

  static bool SamePixels(const TSurface& A, const TSurface& B) {
    if (A.Width() != B.Width() || A.Height() != B.Height()) return false;
    for (int Y = 0; Y < A.Height(); ++Y)
      for (int X = 0; X < A.Width(); ++X)
        if (A.Pixel(X, Y) != B.Pixel(X, Y)) return false;
    return true;
  }
};

TEST_F(SpanPaint, CopyIntoAReusedSurfaceIsWholeAndBlackPastTheParent) {
  auto Fresh = THeadless::WindowScreenshot(Child);
  ASSERT_TRUE(Fresh);
  TSurface Into(ChildW, ChildH);
  Into.Fill(0xFFFFFF);  // what an earlier copy could have left there
  const DWORD* Buffer = Into.Bits();
  ASSERT_TRUE(THeadless::WindowScreenshot(Child, Into));
  EXPECT_EQ(Into.Bits(), Buffer);  // same size: the buffer is kept
  EXPECT_TRUE(SamePixels(Into, *Fresh));
  for (int Y = 0; Y < ChildH; ++Y)
    for (int X = ParentW - ChildX; X < ChildW; ++X) ASSERT_EQ(Into.Pixel(X, Y), 0u) << X << "," << Y;
  EXPECT_EQ(Into.Pixel(0, 0), Fresh->Pixel(0, 0));
  EXPECT_NE(Into.Pixel(ParentW - ChildX - 1, 1), 0u);

  // Another size: the surface takes the window's, pixels whole.
  TSurface Small(3, 2);
  ASSERT_TRUE(THeadless::WindowScreenshot(Parent, Small));
  auto Whole = THeadless::WindowScreenshot(Parent);
  EXPECT_TRUE(SamePixels(Small, *Whole));
  // An unknown window leaves the surface alone.
  EXPECT_FALSE(THeadless::WindowScreenshot(reinterpret_cast<HWND>(0x7777), Small));
  EXPECT_EQ(Small.Width(), ParentW);
}

struct FocusCase {
  TRect R;         // logical
  TPoint Viewport;  // logical (0,0) on the window
  TRect Clip;      // window coordinates; empty for none
};

TEST_F(SpanPaint, FocusFrameInvertsTheSameDotsAsDotByDot) {
  const std::vector<FocusCase> Cases{
      {{2, 3, 30, 20}, {0, 0}, {}},
      {{2, 3, 31, 21}, {1, 0}, {}},      // odd corners, odd viewport
      {{-5, -4, 50, 40}, {0, 0}, {}},    // past every edge and the parent's
      {{4, 4, 5, 20}, {0, 0}, {}},       // one column wide
      {{4, 4, 30, 6}, {0, 1}, {}},       // two rows tall
      {{4, 4, 6, 6}, {0, 0}, {}},        // two by two
      {{1, 1, 40, 32}, {0, 0}, {}},
      {{1, 1, 40, 32}, {0, 0}, {7, 2, 23, 30}},
      {{1, 2, 39, 31}, {-1, 1}, {8, 3, 9, 31}},  // a one-column clip
      {{5, 5, 5, 20}, {0, 0}, {}},       // empty
  };
  for (const auto& C : Cases) {
    auto Before = THeadless::WindowScreenshot(Child);
    HDC Dc = GetDC(Child);
    SetViewportOrgEx(Dc, C.Viewport.X, C.Viewport.Y, nullptr);
    if (!IsRectEmpty(&C.Clip)) {
      HRGN Rgn = CreateRectRgnIndirect(&C.Clip);
      SelectClipRgn(Dc, Rgn);
      DeleteObject(Rgn);
    }
    DrawFocusRect(Dc, &C.R);
    ReleaseDC(Child, Dc);
    auto After = THeadless::WindowScreenshot(Child);

    TRect F = C.R;
    OffsetRect(&F, C.Viewport.X, C.Viewport.Y);
    for (int Y = 0; Y < ChildH; ++Y) {
      for (int X = 0; X < ChildW; ++X) {
        const TPoint P{X, Y};
        const bool InFrame = !IsRectEmpty(&C.R) && PtInRect(&F, P) &&
                             (X == F.Left || X == F.Right - 1 || Y == F.Top || Y == F.Bottom - 1);
        const bool Shown = X + ChildX < ParentW && (IsRectEmpty(&C.Clip) || PtInRect(&C.Clip, P));
        const DWORD Want = Before->Pixel(X, Y) ^ (InFrame && Shown && ((X + Y) & 1) == 0 ? 0xFFFFFFu : 0u);
        ASSERT_EQ(After->Pixel(X, Y), Want) << "case " << (&C - Cases.data()) << " at " << X << "," << Y;
      }
    }
  }
}

}  // namespace
