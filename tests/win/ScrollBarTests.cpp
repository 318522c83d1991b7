// Window scroll bars: clicks and drags sending SB_ codes, auto-repeat, showing and hiding by range.

#include "Fixture.h"

namespace {

class ScrollBars : public WinTest {
 protected:
  HWND W = nullptr;
  // A 100x200 window whose vertical bar is at x 84..100: arrows at y 0..16 and 184..200, the thumb
  // (16 pixels for a page of 10 in 0..100) starting at y 16.
  void SetUp() override {
    WinTest::SetUp();
    W = MakeTop("w", WS_POPUP | WS_VISIBLE | WS_VSCROLL, Bounds(0, 0, 100, 200));
    SCROLLINFO Info;
    Info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    Info.nMin = 0;
    Info.nMax = 100;
    Info.nPage = 10;
    Info.nPos = 0;
    SetScrollInfo(W, SB_VERT, &Info, TRUE);
    THeadless::ProcessMessages();
    ClearLog();
  }
  std::vector<std::pair<UINT, int>> Scrolls() {
    std::vector<std::pair<UINT, int>> Out;
    for (auto& E : Log())
      if (E.Msg == WM_VSCROLL) Out.push_back({LOWORD(E.WParam), SHORT(HIWORD(E.WParam))});
    return Out;
  }
};

using P = std::pair<UINT, int>;

TEST_F(ScrollBars, ClicksSendTheirCodes) {
  struct TCase {
    int Y;
    UINT Code;
  };
  const TCase Cases[] = {{190, SB_LINEDOWN}, {100, SB_PAGEDOWN}, {5, SB_LINEUP}};
  for (const TCase& C : Cases) {
    ClearLog();
    THeadless::Click(92, C.Y);
    THeadless::ProcessMessages();
    EXPECT_EQ(Scrolls(), (std::vector<P>{{C.Code, 0}, {SB_ENDSCROLL, 0}})) << C.Y;
  }
  EXPECT_EQ(SendMessage(W, WM_NCHITTEST, 0, MAKELPARAM(92, 100)), HTVSCROLL);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ScrollBars, ArrowRepeatsWhileHeld) {
  THeadless::MouseMove(92, 190);
  THeadless::MouseDown();
  THeadless::Delay(1000);
  THeadless::MouseUp();
  THeadless::RunFor(2000);
  auto S = Scrolls();
  ASSERT_GE(S.size(), 3u);
  // The first at once, then after the repeat delay every 50 ms until the button comes up.
  EXPECT_EQ(S.size(), 1u + 12u + 1u);
  for (std::size_t I = 0; I + 1 < S.size(); ++I) EXPECT_EQ(S[I].first, UINT(SB_LINEDOWN));
  EXPECT_EQ(S.back().first, UINT(SB_ENDSCROLL));
}

TEST_F(ScrollBars, ThumbDragTracksAndEndsWithPosition) {
  Handlers()[W] = [](HWND Self, UINT Msg, WPARAM WParam, LPARAM, LRESULT&) {
    if (Msg == WM_VSCROLL && LOWORD(WParam) == SB_THUMBTRACK) {
      SCROLLINFO Info;
      Info.fMask = SIF_TRACKPOS | SIF_POS;
      GetScrollInfo(Self, SB_VERT, &Info);
      EXPECT_EQ(Info.nTrackPos, int(HIWORD(WParam)));
      EXPECT_EQ(Info.nPos, 0);  // the application moves the position itself
    }
    return false;
  };
  THeadless::MouseMove(92, 20);
  THeadless::MouseDown();
  THeadless::MouseMove(92, 60);
  THeadless::MouseMove(92, 100);
  THeadless::MouseUp();
  THeadless::ProcessMessages();
  // Moves merge while nobody takes them; the thumb's start went from 16 to 96 of 152 pixels.
  EXPECT_EQ(Scrolls(), (std::vector<P>{{SB_THUMBTRACK, 48}, {SB_THUMBPOSITION, 48}, {SB_ENDSCROLL, 0}}));
}

TEST_F(ScrollBars, RangeShowsHidesOrDisables) {
  TRect C;
  GetClientRect(W, &C);
  EXPECT_EQ(C.Width(), 84);
  SCROLLINFO Info;
  Info.fMask = SIF_RANGE | SIF_PAGE;
  Info.nMin = 0;
  Info.nMax = 9;
  Info.nPage = 10;  // everything fits
  SetScrollInfo(W, SB_VERT, &Info, TRUE);
  EXPECT_FALSE(GetWindowLong(W, GWL_STYLE) & WS_VSCROLL);
  GetClientRect(W, &C);
  EXPECT_EQ(C.Width(), 100);
  Info.fMask |= SIF_DISABLENOSCROLL;
  SetScrollInfo(W, SB_VERT, &Info, TRUE);
  EXPECT_TRUE(GetWindowLong(W, GWL_STYLE) & WS_VSCROLL);
  ClearLog();
  THeadless::Click(92, 190);  // a disabled bar does nothing
  THeadless::ProcessMessages();
  EXPECT_TRUE(Scrolls().empty());
  Info.fMask = SIF_RANGE | SIF_POS;
  Info.nMax = 200;
  Info.nPos = 500;
  EXPECT_EQ(SetScrollInfo(W, SB_VERT, &Info, TRUE), 200 - 9);  // clamped to max - page + 1
  EXPECT_EQ(SetScrollPos(W, SB_VERT, 7, TRUE), 191);
  EXPECT_EQ(GetScrollPos(W, SB_VERT), 7);
}

}  // namespace
