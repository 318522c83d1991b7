// The classic look: edge colours, frame controls and embossed drawing.

#include "GdiFixture.h"

namespace {

struct EdgeCase {
  UINT Edge;
  COLORREF OuterTopLeft, OuterBottomRight, InnerTopLeft, InnerBottomRight;
};

class Edges : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(Edges, UseTheSystemColours) {
  const auto& C = GetParam();
  TMemoryDC Dc(10, 10, RGB(1, 2, 3));
  TRect R{0, 0, 10, 10};
  DrawEdge(Dc, &R, C.Edge, BF_RECT | BF_ADJUST);
  EXPECT_EQ(R, (TRect{2, 2, 8, 8}));
  EXPECT_EQ(Dc.At(0, 5), C.OuterTopLeft);
  EXPECT_EQ(Dc.At(5, 0), C.OuterTopLeft);
  EXPECT_EQ(Dc.At(9, 5), C.OuterBottomRight);
  EXPECT_EQ(Dc.At(5, 9), C.OuterBottomRight);
  EXPECT_EQ(Dc.At(9, 0), C.OuterBottomRight);  // the far corners belong to the bottom-right side
  EXPECT_EQ(Dc.At(0, 9), C.OuterBottomRight);
  EXPECT_EQ(Dc.At(1, 5), C.InnerTopLeft);
  EXPECT_EQ(Dc.At(8, 5), C.InnerBottomRight);
  EXPECT_EQ(Dc.At(5, 5), RGB(1, 2, 3));  // no BF_MIDDLE
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, Edges,
    ::testing::Values(EdgeCase{EDGE_RAISED, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW),
                               GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW)},
                      EdgeCase{EDGE_SUNKEN, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT),
                               GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT)},
                      EdgeCase{EDGE_ETCHED, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT),
                               GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW)},
                      EdgeCase{EDGE_BUMP, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW),
                               GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT)}));

TEST(Classic, EdgeSidesMiddleAndFlat) {
  TMemoryDC Dc(10, 10, RGB(1, 2, 3));
  TRect R{0, 0, 10, 10};
  DrawEdge(Dc, &R, BDR_RAISEDINNER, BF_TOP | BF_BOTTOM | BF_MIDDLE | BF_ADJUST);
  EXPECT_EQ(R, (TRect{0, 1, 10, 9}));
  EXPECT_EQ(Dc.At(0, 5), GetSysColor(COLOR_BTNFACE));  // no left side: middle reaches the edge
  EXPECT_EQ(Dc.At(5, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
  TRect F{0, 0, 10, 10};
  DrawEdge(Dc, &F, EDGE_SUNKEN, BF_RECT | BF_FLAT);
  EXPECT_EQ(Dc.At(0, 0), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(Dc.At(9, 9), GetSysColor(COLOR_BTNSHADOW));
}

int Count(const TMemoryDC& Dc, COLORREF C) {
  int N = 0;
  for (int Y = 0; Y < Dc.Surface()->Height(); ++Y)
    for (int X = 0; X < Dc.Surface()->Width(); ++X) N += Dc.At(X, Y) == C;
  return N;
}

TEST(Classic, CheckBoxShowsTheMarkOnlyWhenChecked) {
  TMemoryDC Plain(13, 13), Checked(13, 13), Greyed(13, 13);
  TRect R{0, 0, 13, 13};
  DrawFrameControl(Plain, &R, DFC_BUTTON, DFCS_BUTTONCHECK);
  DrawFrameControl(Checked, &R, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
  DrawFrameControl(Greyed, &R, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED | DFCS_INACTIVE);
  EXPECT_EQ(Plain.At(6, 6), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(Plain.At(0, 0), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(Count(Checked, GetSysColor(COLOR_WINDOWTEXT)) - Count(Plain, GetSysColor(COLOR_WINDOWTEXT)), 21);
  EXPECT_EQ(Greyed.At(3, 3), GetSysColor(COLOR_BTNFACE));
  EXPECT_GT(Count(Greyed, GetSysColor(COLOR_BTNSHADOW)), Count(Plain, GetSysColor(COLOR_BTNSHADOW)));
}

TEST(Classic, PushButtonAdjustsAndPressesIn) {
  TMemoryDC Dc(20, 10);
  TRect R{0, 0, 20, 10};
  DrawFrameControl(Dc, &R, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT);
  EXPECT_EQ(R, (TRect{2, 2, 18, 8}));
  EXPECT_EQ(Dc.At(19, 9), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(Dc.At(10, 5), GetSysColor(COLOR_BTNFACE));
  R = {0, 0, 20, 10};
  DrawFrameControl(Dc, &R, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
  EXPECT_EQ(Dc.At(19, 9), GetSysColor(COLOR_BTNHIGHLIGHT));
}

TEST(Classic, ScrollArrowPointsTheRightWay) {
  TMemoryDC Up(16, 16), Down(16, 16);
  TRect R{0, 0, 16, 16};
  DrawFrameControl(Up, &R, DFC_SCROLL, DFCS_SCROLLUP);
  DrawFrameControl(Down, &R, DFC_SCROLL, DFCS_SCROLLDOWN);
  auto InkRows = [](const TMemoryDC& Dc) {
    std::vector<int> Widths;
    for (int Y = 2; Y < 14; ++Y) {  // inside the button's edge
      int N = 0;
      for (int X = 2; X < 14; ++X) N += Dc.At(X, Y) == GetSysColor(COLOR_BTNTEXT);
      if (N) Widths.push_back(N);
    }
    return Widths;
  };
  EXPECT_EQ(InkRows(Up), (std::vector<int>{1, 3, 5, 7}));
  EXPECT_EQ(InkRows(Down), (std::vector<int>{7, 5, 3, 1}));
}

TEST(Classic, HalfHeightSpinArrowsStillPoint) {
  // A spin button's halves are about 8 pixels high; a one-pixel arrow would not say which way it points.
  TMemoryDC Up(16, 8), Down(16, 8);
  TRect R{0, 0, 16, 8};
  DrawFrameControl(Up, &R, DFC_SCROLL, DFCS_SCROLLUP);
  DrawFrameControl(Down, &R, DFC_SCROLL, DFCS_SCROLLDOWN);
  auto InkRows = [](const TMemoryDC& Dc) {
    std::vector<int> Widths;
    for (int Y = 1; Y < 7; ++Y) {  // inside the button's edge
      int N = 0;
      for (int X = 2; X < 14; ++X) N += Dc.At(X, Y) == GetSysColor(COLOR_BTNTEXT);
      if (N) Widths.push_back(N);
    }
    return Widths;
  };
  EXPECT_EQ(InkRows(Up), (std::vector<int>{1, 3}));
  EXPECT_EQ(InkRows(Down), (std::vector<int>{3, 1}));
}

TEST(Classic, DisabledStateIsEmbossed) {
  TMemoryDC Dc(20, 20, RGB(1, 2, 3));
  std::vector<BYTE> Bits(40, 0xFF);
  Bits[4] = 0x0F;  // row 2: pixels 0..3 black
  HBITMAP Glyph = CreateBitmap(16, 16, 1, 1, Bits.data());
  DrawState(Dc, nullptr, nullptr, LPARAM(Glyph), 0, 2, 2, 0, 0, DST_BITMAP | DSS_DISABLED);
  EXPECT_EQ(Dc.Row(4, GetSysColor(COLOR_BTNSHADOW)).substr(0, 8), "..####..");
  EXPECT_EQ(Dc.Row(5, GetSysColor(COLOR_BTNHIGHLIGHT)).substr(0, 8), "...####.");
  EXPECT_EQ(Count(Dc, RGB(1, 2, 3)), 400 - 8);
  DeleteObject(Glyph);
}

TEST(Classic, SystemCheckBoxesBitmapMeasuresFourByThree) {
  HBITMAP B = LoadBitmap(nullptr, reinterpret_cast<const char*>(UINT_PTR(OBM_CHECKBOXES)));
  BITMAP Info;
  ASSERT_EQ(GetObject(B, sizeof Info, &Info), int(sizeof Info));
  EXPECT_EQ(Info.bmWidth / 4, 13);
  EXPECT_EQ(Info.bmHeight / 3, 13);
  DeleteObject(B);
  EXPECT_EQ(LoadBitmap(nullptr, "NO_SUCH_BITMAP_RESOURCE"), nullptr);
}

}  // namespace
