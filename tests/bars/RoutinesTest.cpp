// The shared bar routines: accelerator texts, fitting, captions, arrows, glyphs, the checker brush,
// clamps, edit fonts and the mouse-leave poll.

#include <vector>

#include "BarFixture.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Draw.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Text.h"

namespace {

// A memory DC over a white bitmap of W x H, with the default GUI font.
struct TPaper {
  HDC DC;
  HBITMAP Bitmap;
  // The DC's own bitmap from before; the destructor selects it back before DeleteDC so that Bitmap
  // is no longer selected when it is deleted.
  HGDIOBJ Old;
  // Fill is a COLORREF, so the default 0xFFFFFF is white.
  TPaper(int W, int H, COLORREF Fill = 0xFFFFFF) {
    HDC Screen = GetDC(nullptr);
    DC = CreateCompatibleDC(Screen);
    Bitmap = CreateCompatibleBitmap(Screen, W, H);
    ReleaseDC(nullptr, Screen);
    Old = SelectObject(DC, Bitmap);
    // The fill brush is only needed during FillRect, so it is deleted straight after.
    HBRUSH B = CreateSolidBrush(Fill);
    TRect R{0, 0, W, H};
    FillRect(DC, &R, B);
    DeleteObject(B);
    SelectObject(DC, GetStockObject(DEFAULT_GUI_FONT));
  }
  ~TPaper() {
    SelectObject(DC, Old);
    DeleteDC(DC);
    DeleteObject(Bitmap);
  }
  COLORREF At(int X, int Y) const { return GetPixel(DC, X, Y); }
  // Scans R row by row and stops at the first pixel exactly equal to C; an empty R gives false,
  // and a blended pixel near C does not count.
  bool Holds(const TRect& R, COLORREF C) const {
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X)
        if (At(X, Y) == C) return true;
    return false;
  }
};

// Stripped drops every single mark and turns each "&&" into "&"; Pos is the 1-based place, in the
// stripped text, of the last marked character, or 0 without one. For "a&b&c" the stripped text is
// "abc", and c is third, so Pos is 3. A lone trailing '&' marks nothing and stays in the text, as
// "End&" and "&" show.
TEST_F(BarTest, AcceleratorTexts) {
  struct {
    const char* Text;
    const char* Stripped;
    int Pos;
  } Cases[] = {
      {"&File", "File", 1},    {"Save &As", "Save As", 6}, {"Fish && Chips", "Fish & Chips", 0},
      {"a&b&c", "abc", 3},     {"End&", "End&", 0},        {"&&&x", "&x", 2},
      {"", "", 0},             {"&", "&", 0},              {"No marks", "No marks", 0},
  };
  for (const auto& C : Cases) {
    std::string Stripped;
    StripAccelChars(C.Text, Stripped);
    EXPECT_EQ(Stripped, C.Stripped) << C.Text;
    EXPECT_EQ(GetAccelCharPos(C.Text), C.Pos) << C.Text;
  }
}

TEST_F(BarTest, FitTextToRectKeepsTheLongestPrefixThatFits) {
  TPaper P(10, 10);
  // W.cx is the width of "Hello" in the default GUI font, so the widths below sit exactly at and
  // just past that prefix.
  TSize W{};
  GetTextExtentPoint32(P.DC, "Hello", 5, &W);
  struct {
    int Width;
    const char* Expected;
  } Cases[] = {{1000, "Hello world"}, {W.cx, "Hello"}, {W.cx + 1, "Hello"}, {1, ""}, {0, ""}};
  for (const auto& C : Cases) {
    // Result starts as "junk" so that each case shows it is overwritten, down to the empty result
    // for widths 1 and 0.
    std::string Result = "junk";
    // The rectangle starts at Left 5, so only its width decides the fit.
    FitTextToRect(P.DC, "Hello world", TRect{5, 0, 5 + C.Width, 10}, Result);
    EXPECT_EQ(Result, C.Expected) << C.Width;
  }
}

TEST_F(BarTest, MakeGrayGlyphLeavesTheTransparentColour) {
  // COLORREF holds 0x00BBGGRR, so Red is 0x0000FF and Olive has red and green at 0x80. Each pass
  // makes a different one of the four pixels transparent.
  constexpr COLORREF Fuchsia = 0xFF00FF, Olive = 0x008080, Red = 0x0000FF, Green = 0x00C800;
  for (COLORREF Transparent : {Fuchsia, Olive}) {
    TPaper P(4, 1);
    COLORREF Colors[] = {Fuchsia, Red, Olive, Green};
    for (int X = 0; X < 4; ++X) SetPixelV(P.DC, X, 0, Colors[X]);
    // The bitmap is taken out of P.DC before MakeGrayGlyph works on it, then selected again so
    // that its pixels can be read.
    SelectObject(P.DC, P.Old);
    MakeGrayGlyph(P.DC, P.Bitmap, 4, Transparent, 1);
    SelectObject(P.DC, P.Bitmap);
    for (int X = 0; X < 4; ++X) {
      COLORREF C = Colors[X];
      // The expected grey is the integer mean of the three channels: Red gives 255 / 3 = 85, Green
      // gives 200 / 3 = 66.
      BYTE G = BYTE((GetRValue(C) + GetGValue(C) + GetBValue(C)) / 3);
      COLORREF Expected = C == Transparent ? C : RGB(G, G, G);
      EXPECT_EQ(P.At(X, 0), Expected) << std::hex << Transparent << " pixel " << X;
    }
  }
}

TEST_F(BarTest, MenuArrowIsATriangleWithALightEdgeWhenDisabled) {
  for (bool Enabled : {true, false}) {
    TPaper P(20, 20, GetSysColor(COLOR_BTNFACE));
    DrawMenuArrow(P.DC, TRect{0, 0, 20, 20}, 4, false, Enabled);
    COLORREF Ink = GetSysColor(Enabled ? COLOR_BTNTEXT : COLOR_BTNSHADOW);
    // Corners (8, 6), (8, 12) and (11, 9).
    for (TPoint In : {TPoint{8, 6}, TPoint{8, 12}, TPoint{11, 9}, TPoint{9, 9}}) EXPECT_EQ(P.At(In.X, In.Y), Ink);
    // Just right of the tip and just left of the base, the face shows through.
    EXPECT_EQ(P.At(12, 9), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(P.At(7, 9), GetSysColor(COLOR_BTNFACE));
    // Below the lower edge, only the disabled arrow adds its highlight.
    EXPECT_EQ(P.At(10, 11), Enabled ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_BTNHIGHLIGHT));
  }
  // Selected, on white paper, the arrow takes the highlight text colour.
  TPaper Selected(20, 20);
  DrawMenuArrow(Selected.DC, TRect{0, 0, 20, 20}, 4, true, true);
  EXPECT_EQ(Selected.At(9, 9), GetSysColor(COLOR_HIGHLIGHTTEXT));
}

TEST_F(BarTest, BarTextColoursPerState) {
  struct {
    bool Enabled, Selected;
    // Present is a colour the state must draw and Absent one it must not; the disabled selected
    // caption uses grey text without the highlight copy.
    int Present, Absent;
  } Cases[] = {
      {true, false, COLOR_BTNTEXT, COLOR_BTNHIGHLIGHT},
      {true, true, COLOR_HIGHLIGHTTEXT, COLOR_BTNTEXT},
      {false, true, COLOR_GRAYTEXT, COLOR_BTNHIGHLIGHT},
      {false, false, COLOR_BTNSHADOW, COLOR_BTNTEXT},
  };
  for (const auto& C : Cases) {
    // A background none of the colours has.
    TPaper P(80, 20, RGB(10, 120, 30));
    SetBkMode(P.DC, OPAQUE);
    DrawBarText(P.DC, "&Wide", TRect{2, 0, 78, 20}, DT_LEFT, C.Enabled, C.Selected, false);
    TRect All{0, 0, 80, 20};
    EXPECT_TRUE(P.Holds(All, GetSysColor(C.Present))) << C.Enabled << C.Selected;
    EXPECT_FALSE(P.Holds(All, GetSysColor(C.Absent))) << C.Enabled << C.Selected;
    // DrawBarText hands the DC back with the background mode the caller set.
    EXPECT_EQ(GetBkMode(P.DC), OPAQUE);
  }
  // Disabled and not selected is embossed: a highlight copy one pixel right and down.
  TPaper P(80, 20, RGB(10, 120, 30));
  // Without an '&', the embossed copy is still drawn.
  DrawBarText(P.DC, "Wide", TRect{2, 0, 78, 20}, DT_LEFT, false, false, false);
  EXPECT_TRUE(P.Holds(TRect{0, 0, 80, 20}, GetSysColor(COLOR_BTNHIGHLIGHT)));
}

TEST_F(BarTest, VerticalBarTextDrawsItsOwnUnderline) {
  TPaper P(30, 100);
  LOGFONT Log{};
  Log.lfHeight = -11;
  // 2700 tenths of a degree turn the text to run downwards, so extents measured along the text
  // (cx) are distances in Y.
  Log.lfEscapement = Log.lfOrientation = 2700;
  std::string Face = "MS Sans Serif";
  std::copy(Face.begin(), Face.end(), Log.lfFaceName);
  HFONT Font = CreateFontIndirect(&Log);
  HGDIOBJ Old = SelectObject(P.DC, Font);
  TRect R{0, 0, 30, 100};
  DrawBarText(P.DC, "F&ile", R, 0, true, false, true);
  TSize Whole{}, Before{}, Upto{};
  GetTextExtentPoint32(P.DC, "File", 4, &Whole);
  GetTextExtentPoint32(P.DC, "F", 1, &Before);
  GetTextExtentPoint32(P.DC, "Fi", 2, &Upto);
  TEXTMETRIC M{};
  GetTextMetrics(P.DC, &M);
  // Half of (30 - Whole.cy) centres the text's height across the paper; the descent minus 2 then
  // places the underline's column. Its Y span runs from the end of "F" to the end of "Fi", the
  // marked i.
  int X = (R.Left + R.Right - Whole.cy) / 2 + M.tmDescent - 2;
  for (int Y = Before.cx; Y < Upto.cx; ++Y) EXPECT_EQ(P.At(X, Y), GetSysColor(COLOR_BTNTEXT)) << Y;
  // The text itself lies across the rectangle's middle, left of the line (glyph tops face right).
  int Inked = 0;
  for (int Y = 0; Y < 100; ++Y)
    for (int Xp = 0; Xp < 60; ++Xp)
      if (Xp != X && GetRValue(P.At(Xp, Y)) < 128) ++Inked;
  EXPECT_GT(Inked, 20);
  SelectObject(P.DC, Old);
  DeleteObject(Font);
}

TEST_F(BarTest, ScrollArrowLeavesTheClipAsItWas) {
  TPaper P(40, 40);
  // This first call is on a DC with no clip region; GetClipRgn returning 0 afterwards shows none
  // was left behind.
  DrawScrollArrow(P.DC, TRect{0, 0, 20, 20}, 3, true);
  HRGN Probe = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(P.DC, Probe), 0);  // none stays none
  // Nothing is drawn on the 4-pixel side strips: the button border is clipped away.
  EXPECT_FALSE(P.Holds(TRect{0, 0, 4, 20}, GetSysColor(COLOR_BTNTEXT)));
  EXPECT_TRUE(P.Holds(TRect{4, 3, 16, 17}, GetSysColor(COLOR_BTNTEXT)));
  // With a clip already set, the call must restore that exact region: its box stays 0, 0, 30, 30.
  IntersectClipRect(P.DC, 0, 0, 30, 30);
  DrawScrollArrow(P.DC, TRect{20, 20, 40, 40}, 0, false);
  EXPECT_EQ(GetClipRgn(P.DC, Probe), 1);
  TRect Box{};
  GetRgnBox(Probe, &Box);
  EXPECT_EQ(Box, (TRect{0, 0, 30, 30}));
  DeleteObject(Probe);
}

TEST_F(BarTest, CheckerBrushTilesAcrossAdjacentRectangles) {
  TPaper P(16, 8);
  // Left is 5 pixels wide, so Right starts at an odd X; the check below still follows the parity
  // of absolute X and Y, so the pattern does not restart with each rectangle.
  TRect Left{0, 0, 5, 8}, Right{5, 0, 16, 8};
  FillRect(P.DC, &Left, CheckerBrush);
  FillRect(P.DC, &Right, CheckerBrush);
  for (int Y = 0; Y < 8; ++Y)
    for (int X = 0; X < 16; ++X)
      ASSERT_EQ(P.At(X, Y), GetSysColor((X % 2) == (Y % 2) ? COLOR_BTNFACE : COLOR_BTNHIGHLIGHT)) << X << "," << Y;
}

TEST_F(BarTest, ClampsAndEditFonts) {
  // CheckUserWidth clamps into 20..600: -5 and 19 become 20, 601 becomes 600, and values in range
  // stay as they are.
  for (auto [In, Out] : {std::pair{-5, 20}, {19, 20}, {20, 20}, {300, 300}, {600, 600}, {601, 600}}) {
    int W = In;
    CheckUserWidth(W);
    EXPECT_EQ(W, Out) << In;
  }
  // The icon title font is a system-wide setting, so it is saved here and put back at the end.
  LOGFONT Saved{};
  SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof(LOGFONT), &Saved, 0);
  auto* Font = New<TFont>();
  Font->SetName("Arial");
  Font->SetHeight(-20);
  // The scaled height follows the icon title font but is never smaller in magnitude than 11: -8
  // and -10 give -11, while -14 gives -14. The face is always the font's own.
  for (auto [IconHeight, Expected] : {std::pair{-8, -11}, {-10, -11}, {-11, -11}, {-14, -14}}) {
    LOGFONT Icon = Saved;
    Icon.lfHeight = IconHeight;
    SystemParametersInfo(SPI_SETICONTITLELOGFONT, sizeof(LOGFONT), &Icon, 0);
    HFONT Handle = nullptr;
    MakeEditFont(Font, Handle, true);
    LOGFONT Made{};
    GetObject(Handle, sizeof(LOGFONT), &Made);
    EXPECT_EQ(Made.lfHeight, Expected) << IconHeight;
    EXPECT_STREQ(Made.lfFaceName, "Arial");
    // Not scaled: a copy of the font itself; the old handle is deleted first.
    MakeEditFont(Font, Handle, false);
    GetObject(Handle, sizeof(LOGFONT), &Made);
    EXPECT_EQ(Made.lfHeight, -20);
    DeleteObject(Handle);
  }
  SystemParametersInfo(SPI_SETICONTITLELOGFONT, sizeof(LOGFONT), &Saved, 0);
  Font->Free();
}

// Logs its name on each WM_MOUSELEAVE before normal dispatch, so the test sees which form was told
// and in what order; with Log null nothing is logged.
class TLeaveForm : public TForm {
  ZV_CLASS(TLeaveForm, TForm)
  explicit TLeaveForm(TComponent* AOwner) : TForm(AOwner, 0) {}
  std::vector<std::string>* Log = nullptr;

 protected:
  void Dispatch(TMessage& M) override {
    if (M.Msg == WM_MOUSELEAVE && Log) Log->push_back(Name());
    TForm::Dispatch(M);
  }
};

TEST_F(BarTest, MouseLeavePollStandsInForTracking) {
  // With tracking unavailable the poll is used instead; the setting is restored at the end.
  THeadless::SetMouseTrackingAvailable(false);
  std::vector<std::string> Log;
  auto MakeForm = [&](const char* Name, int Left) {
    auto* F = New<TLeaveForm>(Application);
    F->SetName(Name);
    F->Log = &Log;
    F->SetBounds(Left, 100, 100, 100);
    F->Show();
    return F;
  };
  TLeaveForm* A = MakeForm("A", 100);
  TLeaveForm* B = MakeForm("B", 300);
  Application->ProcessMessages();
  THeadless::MouseMove(150, 150);
  Application->ProcessMessages();
  // The mouse at 150, 150 is inside A, whose bounds run from 100 to 200.
  StartMouseLeaveTracking(A->Handle());
  EXPECT_TRUE(IsMouseLeaveTracked(A->Handle()));
  THeadless::MouseMove(350, 150);
  // No messages are processed after the move, yet A's leave is already logged by the time B's
  // tracking starts, and from then on only B is tracked.
  StartMouseLeaveTracking(B->Handle());
  EXPECT_EQ(Log, (std::vector<std::string>{"A"}));
  EXPECT_FALSE(IsMouseLeaveTracked(A->Handle()));
  EXPECT_TRUE(IsMouseLeaveTracked(B->Handle()));
  // Leaving B is seen within one tick of the poll.
  THeadless::MouseMove(700, 600);
  // 700, 600 lies outside both forms; 60 ms of virtual clock lets the poll see the leave, and
  // ProcessMessages delivers it.
  THeadless::RunFor(60);
  Application->ProcessMessages();
  EXPECT_EQ(Log, (std::vector<std::string>{"A", "B"}));
  EXPECT_FALSE(IsMouseLeaveTracked(B->Handle()));
  THeadless::SetMouseTrackingAvailable(true);
}

}  // namespace
