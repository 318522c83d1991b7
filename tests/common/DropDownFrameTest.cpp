// The drop-down frame: the band's height, the grip corner and its hit code, where the close button and
// the grip sit.

#include <gtest/gtest.h>

#include "common/zvdropframe.h"
#include "platform/gdi/Gdi.h"
#include "platform/win/Messages.h"
#include "platform/win/Paint.h"
#include "platform/win/System.h"

namespace {

TEST(DropDownFrame, BandHeightWithStandardMetrics) { EXPECT_EQ(DropDownBandHeight(), 19); }

TEST(DropDownFrame, GripCornerAndHitCode) {
  struct Case {
    TRect Control, DropDown;
    TzvGripCorner Corner;
    int Hit;
  } Cases[] = {
      {{10, 10, 110, 31}, {10, 31, 200, 200}, gcBottomRight, HTBOTTOMRIGHT},
      {{10, 300, 110, 321}, {10, 100, 200, 300}, gcTopRight, HTTOPRIGHT},
      {{300, 300, 400, 321}, {100, 100, 300, 300}, gcTopLeft, HTTOPLEFT},
      {{300, 10, 400, 31}, {100, 31, 300, 200}, gcBottomLeft, HTBOTTOMLEFT},
  };
  for (const Case& C : Cases) {
    TzvGripCorner Corner = CalcGripCorner(C.Control, C.DropDown);
    EXPECT_EQ(Corner, C.Corner);
    EXPECT_EQ(GripCornerHitTest(Corner), C.Hit);
  }
}

TEST(DropDownFrame, CloseButtonSitsOppositeTheGrip) {
  HDC DC = CreateCompatibleDC(nullptr);
  HBITMAP Bitmap = CreateCompatibleBitmap(GetDC(nullptr), 200, 40);
  SelectObject(DC, Bitmap);
  TRect Bottom{0, 0, 200, 19};
  DrawBandCloseButton(DC, Bottom, false, false, gcBottomRight);
  TRect Top{0, 0, 200, 19};
  DrawBandCloseButton(DC, Top, false, false, gcTopLeft);
  EXPECT_EQ(Bottom.Left, 1);
  EXPECT_EQ(Top.Right, 199);
  EXPECT_EQ(Bottom.Top, Top.Top + 1);
  TRect Grip{0, 0, 200, 19};
  DrawCornerSizeGrip(DC, Grip, gcBottomRight);
  EXPECT_EQ(Grip.Right, 200);
  EXPECT_EQ(Grip.Width(), GetSystemMetrics(SM_CXVSCROLL));
  DeleteDC(DC);
  DeleteObject(Bitmap);
}
}  // namespace
