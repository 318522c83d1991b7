// Telling a drag from a click (DragDetect), asking about the caret, and the icon title font setting.

#include <cstring>

#include "Fixture.h"

namespace {

using Strings = std::vector<std::string>;

class InputQuery : public WinTest {
 protected:
  HWND W = nullptr;
  void SetUp() override {
    WinTest::SetUp();
    W = MakeTop("w", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
    THeadless::ProcessMessages();
    ClearLog();
  }
};

}  // namespace

TEST_F(InputQuery, DragDetectDecidesOnLeavingTheRectangleOrRelease) {
  // The drag rectangle is 4x4 around the press at (50, 50): x and y from 48 to 51 stay a click.
  struct TCase {
    const char* Name;
    std::vector<TPoint> Moves;
    bool Escape;
    BOOL Expected;
    UINT Deciding;
    TPoint DecidingAt;
  };
  const TCase Cases[] = {
      {"moves inside, then released", {{51, 51}, {48, 49}}, false, FALSE, WM_LBUTTONUP, {48, 49}},
      {"one pixel beyond", {{51, 50}, {52, 50}}, false, TRUE, WM_MOUSEMOVE, {52, 50}},
      {"left and up", {{50, 47}}, false, TRUE, WM_MOUSEMOVE, {50, 47}},
      {"far outside the window: the capture keeps it", {{300, 300}}, false, TRUE, WM_MOUSEMOVE, {300, 300}},
      {"Esc", {{49, 49}}, true, FALSE, WM_KEYDOWN, {49, 49}},
  };
  SetFocus(W);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    BOOL Result = -1;
    MSG Next{};
    Handlers()[W] = [&](HWND Self, UINT Msg, WPARAM, LPARAM, LRESULT&) {
      if (Msg != WM_LBUTTONDOWN) return false;
      Result = DragDetect(Self, {50, 50});
      PeekMessage(&Next, nullptr, 0, 0, PM_NOREMOVE);
      return true;
    };
    THeadless::Delay(GetDoubleClickTime() + 1);
    THeadless::MouseMove(50, 50);
    THeadless::MouseDown();
    for (TPoint P : C.Moves) THeadless::MouseMove(P.X, P.Y);
    if (C.Escape) THeadless::KeyPress(VK_ESCAPE);
    THeadless::MouseUp();
    THeadless::RunFor(GetDoubleClickTime() + 10);
    EXPECT_EQ(Result, C.Expected);
    EXPECT_EQ(Next.message, C.Deciding);
    EXPECT_EQ(Next.pt, C.DecidingAt);
    EXPECT_EQ(GetCapture(), nullptr);
    Handlers().erase(W);
  }
}

TEST_F(InputQuery, CaretWindowAndShownState) {
  EXPECT_EQ(GetCaretWindow(), nullptr);
  EXPECT_FALSE(IsCaretShown());
  ASSERT_TRUE(CreateCaret(W, nullptr, 2, 12));
  EXPECT_EQ(GetCaretWindow(), W);
  EXPECT_FALSE(IsCaretShown());  // made hidden
  ShowCaret(W);
  EXPECT_TRUE(IsCaretShown());
  THeadless::RunFor(GetCaretBlinkTime());  // blinking off is still shown
  EXPECT_TRUE(IsCaretShown());
  HideCaret(W);
  EXPECT_FALSE(IsCaretShown());
  ShowCaret(W);
  DestroyCaret();
  EXPECT_EQ(GetCaretWindow(), nullptr);
  EXPECT_FALSE(IsCaretShown());
}

TEST_F(InputQuery, IconTitleFontIsSetAndBroadcast) {
  LOGFONT Font;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof Font, &Font, 0));
  Font.lfHeight = -15;
  std::strcpy(Font.lfFaceName, "Arial");
  EXPECT_FALSE(SystemParametersInfo(SPI_SETICONTITLELOGFONT, sizeof Font, nullptr, SPIF_SENDCHANGE));
  ASSERT_TRUE(SystemParametersInfo(SPI_SETICONTITLELOGFONT, sizeof Font, &Font, SPIF_SENDCHANGE));
  ASSERT_EQ(Seen({WM_SETTINGCHANGE}), (Strings{"SETTINGCHANGE:w"}));
  EXPECT_EQ(Log().back().WParam, WPARAM(SPI_SETICONTITLELOGFONT));
  LOGFONT Read;
  SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof Read, &Read, 0);
  EXPECT_EQ(Read.lfHeight, -15);
  EXPECT_STREQ(Read.lfFaceName, "Arial");
}
