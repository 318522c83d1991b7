// Text: metrics of the mapped faces, extents, TextOut modes and DrawText layout.

#include "GdiFixture.h"

#include <algorithm>

namespace {

// Builds a font from a face name and a LOGFONT height. The FaceMetrics cases show the height
// convention: a negative height such as -11 asks for that character height, and a positive one
// asks for the whole cell height. Escapement is in tenths of a degree, so -900 turns the baseline
// a quarter turn clockwise.
HFONT MakeFont(const char* Face, int Height, int Escapement = 0) {
  LOGFONT L;
  L.lfHeight = Height;
  L.lfEscapement = Escapement;
  std::strncpy(L.lfFaceName, Face, LF_FACESIZE - 1);
  return CreateFontIndirect(&L);
}

// A white memory DC with a font selected.
class TextDC : public TMemoryDC {
 public:
  // Selects the font at construction, so every later measurement and drawing call on this DC uses
  // it. The object it replaces is kept in Old for the destructor.
  TextDC(int W, int H, const char* Face = "MS Sans Serif", int Height = -11, int Escapement = 0)
      : TMemoryDC(W, H), Font(MakeFont(Face, Height, Escapement)) {
    Old = SelectObject(DC, Font);
  }
  ~TextDC() {
    // The previous object goes back into the DC first, because a font should not be deleted while
    // it is still selected into a DC.
    SelectObject(DC, Old);
    DeleteObject(Font);
  }
  // Width in pixels of S with the selected font. It includes any character extra set on the DC,
  // and an empty string gives 0.
  int Extent(const char* S) {
    TSize Sz{};
    GetTextExtentPoint32(DC, S, int(std::strlen(S)), &Sz);
    return Sz.cx;
  }
  // The smallest rectangle around non-white pixels.
  TRect Ink() const {
    // Starts inverted, with a huge left and top and -1 right and bottom, so the first inked pixel
    // sets all four edges. Right and Bottom are exclusive, one past the last inked pixel.
    TRect R{1 << 20, 1 << 20, -1, -1};
    for (int Y = 0; Y < Surface()->Height(); ++Y)
      for (int X = 0; X < Surface()->Width(); ++X)
        if (At(X, Y) != RGB(255, 255, 255)) {
          R.Left = std::min(R.Left, X), R.Top = std::min(R.Top, Y);
          R.Right = std::max(R.Right, X + 1), R.Bottom = std::max(R.Bottom, Y + 1);
        }
    // If every pixel is white, Right is still -1, and an empty rectangle is returned instead of
    // the inverted start values.
    return R.Right < 0 ? TRect{} : R;
  }
  HFONT Font;
  HGDIOBJ Old;
};

// A face, the LOGFONT height requested for it, and the tmHeight expected back.
struct MetricCase {
  const char* Face;
  int Height;
  int TmHeight;
};

class FaceMetrics : public ::testing::TestWithParam<MetricCase> {};

TEST_P(FaceMetrics, GiveTheClassicTextHeight) {
  const auto& C = GetParam();
  TextDC Dc(4, 4, C.Face, C.Height);
  TEXTMETRIC T;
  ASSERT_TRUE(GetTextMetrics(Dc, &T));
  EXPECT_EQ(T.tmHeight, C.TmHeight);
  // The cell must split exactly into ascent and descent.
  EXPECT_EQ(T.tmAscent + T.tmDescent, T.tmHeight);
  EXPECT_EQ(T.tmOverhang, 0);
  // Only a negative request fixes the character height. -11 must give a 13-pixel cell with 2
  // pixels of internal leading, so 13 - 2 = 11. A positive height is the cell height itself, as in
  // 16 to 16.
  if (C.Height < 0) {
    EXPECT_EQ(T.tmHeight - T.tmInternalLeading, -C.Height);
  }
}

INSTANTIATE_TEST_SUITE_P(Faces, FaceMetrics,
                         ::testing::Values(MetricCase{"MS Sans Serif", -11, 13}, MetricCase{"Tahoma", -11, 13},
                                           MetricCase{"Arial", -11, 13}, MetricCase{"MS Shell Dlg", -11, 13},
                                           MetricCase{"Times New Roman", -11, 13},
                                           MetricCase{"MS Sans Serif", 16, 16}, MetricCase{"Courier New", 20, 20}));

TEST(Text, FaceMappingTable) {
  // Mapping ignores case. Unknown faces fall back to the sans family, an installed family maps to
  // itself, and an empty name with FIXED_PITCH picks the mono family.
  EXPECT_EQ(MapFontFace("MS Sans Serif"), "Liberation Sans");
  EXPECT_EQ(MapFontFace("ms sans serif"), "Liberation Sans");
  EXPECT_EQ(MapFontFace("Times New Roman"), "Liberation Serif");
  EXPECT_EQ(MapFontFace("Courier New"), "Liberation Mono");
  EXPECT_EQ(MapFontFace("DejaVu Sans"), "DejaVu Sans");  // installed: itself
  EXPECT_EQ(MapFontFace("No Such Face"), "Liberation Sans");
  EXPECT_EQ(MapFontFace("", FIXED_PITCH), "Liberation Mono");
  // The System face at height 16 must come back bold.
  TextDC Dc(4, 4, "System", 16);
  TEXTMETRIC T;
  GetTextMetrics(Dc, &T);
  EXPECT_EQ(T.tmWeight, FW_BOLD);
  EXPECT_TRUE(T.tmPitchAndFamily & TMPF_FIXED_PITCH);  // set: variable pitch
}

TEST(Text, ExtentsAreStableAndAdditive) {
  TextDC Dc(4, 4);
  const int Hello = Dc.Extent("Hello");
  EXPECT_GT(Hello, 15);
  EXPECT_EQ(Dc.Extent("Hello"), Hello);
  // Twice the text may differ from twice the single extent by one pixel, so the check allows that.
  EXPECT_NEAR(Dc.Extent("HelloHello"), 2 * Hello, 1);
  EXPECT_EQ(Dc.Extent(""), 0);
  int Fit = 0, Dx[5] = {};
  TSize Size;
  // The limit is the width of "He", so exactly two characters fit. Dx receives cumulative extents,
  // so its last entry is the width of all five characters and equals Size.cx.
  GetTextExtentExPoint(Dc, "Hello", 5, Dc.Extent("He"), &Fit, Dx, &Size);
  EXPECT_EQ(Fit, 2);
  EXPECT_EQ(Dx[4], Hello);
  EXPECT_EQ(Size.cx, Hello);
  // 13 is the cell height of the -11 font, as FaceMetrics expects.
  EXPECT_EQ(Size.cy, 13);
  int W[2];
  // The character range is inclusive, so 'H' to 'I' fills two entries.
  GetCharWidth32(Dc, 'H', 'I', W);
  EXPECT_EQ(W[0], Dc.Extent("H"));
  // Two extra pixels are added after each of the five characters: 5 * 2 = 10.
  SetTextCharacterExtra(Dc, 2);
  EXPECT_EQ(Dc.Extent("Hello"), Hello + 10);
}

TEST(Text, TextOutOpaqueAndTransparent) {
  TextDC Dc(60, 20);
  SetBkColor(Dc, RGB(255, 0, 0));
  // In the default opaque mode, each character cell is filled with the red background from its
  // top-left corner (2,3). The cell covers rows 3 to 15, 13 rows, so row 16 and column 1 stay
  // white.
  TextOut(Dc, 2, 3, "Ab", 2);
  EXPECT_EQ(Dc.At(2, 3), RGB(255, 0, 0));  // cell background
  EXPECT_EQ(Dc.At(2, 3 + 12), RGB(255, 0, 0));
  EXPECT_EQ(Dc.At(2, 3 + 13), RGB(255, 255, 255));
  EXPECT_EQ(Dc.At(1, 3), RGB(255, 255, 255));
  // A fresh white DC for transparent drawing: only glyph pixels change. They must stay inside the
  // cell, with one pixel of slack on the right.
  TextDC T(60, 20);
  SetBkMode(T, TRANSPARENT);
  TextOut(T, 2, 3, "Ab", 2);
  const TRect Ink = T.Ink();
  EXPECT_GE(Ink.Left, 2);
  EXPECT_GE(Ink.Top, 3);
  EXPECT_LE(Ink.Bottom, 3 + 13);
  EXPECT_LE(Ink.Right, 2 + T.Extent("Ab") + 1);
  EXPECT_GT(Ink.Width(), 8);
}

TEST(Text, TextAlignAndCurrentPosition) {
  TextDC Dc(100, 40);
  SetBkMode(Dc, TRANSPARENT);
  // With TA_RIGHT | TA_BASELINE the point (80,20) is the right end of the baseline. The ink must
  // end near x 80, and a capital's bottom must stop at row 20, exclusive.
  SetTextAlign(Dc, TA_RIGHT | TA_BASELINE);
  TextOut(Dc, 80, 20, "W", 1);
  const TRect Ink = Dc.Ink();
  EXPECT_LE(Ink.Right, 81);
  EXPECT_GE(Ink.Right, 78);
  EXPECT_EQ(Ink.Bottom, 20);  // capital letters sit on the baseline
  // This call replaces all alignment flags, so left and top alignment return. TextOut then ignores
  // its own x and y, starts at the current position set by MoveToEx, and moves it on by the text
  // width: 5 + extent of "ab".
  SetTextAlign(Dc, TA_UPDATECP);
  MoveToEx(Dc, 5, 0, nullptr);
  TextOut(Dc, 0, 0, "ab", 2);
  TPoint P;
  GetCurrentPositionEx(Dc, &P);
  EXPECT_EQ(P.X, 5 + Dc.Extent("ab"));
}

TEST(Text, VerticalTextReadsDownwards) {
  // An escapement of -900 runs the string downwards from (20,5), so the ink is tall and narrow.
  TextDC Dc(40, 120, "MS Sans Serif", -11, -900);
  SetBkMode(Dc, TRANSPARENT);
  TextOut(Dc, 20, 5, "Vertical", 8);
  const TRect Ink = Dc.Ink();
  EXPECT_GT(Ink.Height(), 30);
  EXPECT_LT(Ink.Width(), 14);
  EXPECT_GE(Ink.Top, 5);
  EXPECT_LE(Ink.Right, 21);  // the top of the glyphs faces right, so they lie left of the point
}

TEST(Text, MonochromeTargetsStayBlackAndWhite) {
  TMemoryDC Mono(40, 16, RGB(255, 255, 255), true);
  HFONT F = MakeFont("MS Sans Serif", -11);
  HGDIOBJ Old = SelectObject(Mono, F);
  TextOut(Mono, 1, 1, "Mono", 4);
  int Black = 0;
  for (int Y = 0; Y < 16; ++Y)
    for (int X = 0; X < 40; ++X) {
      const COLORREF C = Mono.At(X, Y);
      // On the monochrome target every pixel must be exactly black or white, with no grey. More
      // than ten black pixels show that text was drawn.
      ASSERT_TRUE(C == 0 || C == 0xFFFFFF);
      Black += C == 0;
    }
  EXPECT_GT(Black, 10);
  // The old object is restored before the font is deleted, as in TextDC.
  SelectObject(Mono, Old);
  DeleteObject(F);
}

TEST(DrawTextLayout, CalcRectSingleAndMultiLine) {
  TextDC Dc(4, 4);
  TRect R{10, 20, 10, 20};
  // DT_CALCRECT draws nothing. It sets R's size from its left and top and returns the text height:
  // 13 for one line.
  EXPECT_EQ(DrawText(Dc, "Hello", -1, &R, DT_CALCRECT | DT_SINGLELINE), 13);
  EXPECT_EQ(R, (TRect{10, 20, 10 + Dc.Extent("Hello"), 33}));
  R = {0, 0, 0, 0};
  // Both "\r\n" and "\n" end a line, so there are three lines, 3 * 13 = 39, and the width is that
  // of the widest line.
  EXPECT_EQ(DrawText(Dc, "a\r\nlonger\nb", -1, &R, DT_CALCRECT), 39);
  EXPECT_EQ(R.Right, Dc.Extent("longer"));
  R = {0, 0, 0, 0};
  // "&&" is an escaped ampersand and is measured as a single "&". DT_NOPREFIX keeps both
  // characters.
  EXPECT_EQ(DrawText(Dc, "a&&b", -1, &R, DT_CALCRECT), 13);
  EXPECT_EQ(R.Right, Dc.Extent("a&b"));
  R = {0, 0, 0, 0};
  DrawText(Dc, "a&&b", -1, &R, DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(R.Right, Dc.Extent("a&&b"));
  R = {0, 0, 50, 0};
  // Empty text has height 0.
  EXPECT_EQ(DrawText(Dc, "", -1, &R, DT_CALCRECT), 0);
}

TEST(DrawTextLayout, WordBreak) {
  TextDC Dc(4, 4);
  // The width fits "one two" with 2 pixels to spare, so "three" wraps to a second line (26).
  // R.Right shrinks to the widest line, not the width given.
  const int Width = Dc.Extent("one two") + 2;
  TRect R{0, 0, Width, 0};
  EXPECT_EQ(DrawText(Dc, "one two three", -1, &R, DT_CALCRECT | DT_WORDBREAK), 26);
  EXPECT_EQ(R.Right, Dc.Extent("one two"));
  // A word wider than the line stays whole and widens the rectangle; edit-control mode breaks it.
  R = {0, 0, Dc.Extent("abc"), 0};
  EXPECT_EQ(DrawText(Dc, "abcdefgh ij", -1, &R, DT_CALCRECT | DT_WORDBREAK), 26);
  EXPECT_EQ(R.Right, Dc.Extent("abcdefgh"));
  R = {0, 0, Dc.Extent("abc"), 0};
  // With DT_EDITCONTROL the overlong word is broken within the width given. Here it takes three
  // lines, 39, and the rectangle does not grow.
  EXPECT_EQ(DrawText(Dc, "abcdefgh", -1, &R, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL), 39);
  EXPECT_LE(R.Right, Dc.Extent("abc"));
}

TEST(DrawTextLayout, EllipsesShortenToFit) {
  TextDC Dc(4, 4);
  // The width only fits "Some long te". DT_MODIFYSTRING writes the shortened text, ending in
  // "...", back into S.
  const int Width = Dc.Extent("Some long te");
  std::string S = "Some long text that does not fit";
  TRect R{0, 0, Width, 13};
  DrawText(Dc, S, &R, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
  EXPECT_EQ(S.substr(S.size() - 3), "...");
  EXPECT_EQ(S.substr(0, 4), "Some");
  EXPECT_LE(Dc.Extent(S.c_str()), Width);
  std::string Path = "C:\\Program Files\\Some Folder\\file.txt";
  // The width allows one form that keeps the drive and the final name and replaces the middle with
  // "...". The result must keep both ends and still fit.
  R = {0, 0, Dc.Extent("C:\\Prog...\\file.txt"), 13};
  DrawText(Dc, Path, &R, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING);
  EXPECT_EQ(Path.substr(Path.size() - 9), "\\file.txt");
  EXPECT_NE(Path.find("..."), std::string::npos);
  EXPECT_EQ(Path.substr(0, 3), "C:\\");
  EXPECT_LE(Dc.Extent(Path.c_str()), R.Right);
  // The buffer is bigger than its text because DT_MODIFYSTRING may write into it. Text that fits
  // comes back unchanged.
  char Buf[40] = "Short";
  R = {0, 0, 200, 13};
  DrawText(Dc, Buf, -1, &R, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
  EXPECT_STREQ(Buf, "Short");  // fits: unchanged
}

struct AlignCase {
  UINT Format;
  int ExpectedLeft;  // -1: centred
};

class DrawTextAlign : public ::testing::TestWithParam<AlignCase> {};

TEST_P(DrawTextAlign, PlacesTheLine) {
  TextDC Dc(100, 40);
  SetBkMode(Dc, TRANSPARENT);
  const int W = Dc.Extent("Mm");
  TRect R{0, 0, 100, 40};
  DrawText(Dc, "Mm", -1, &R, GetParam().Format | DT_SINGLELINE);
  const TRect Ink = Dc.Ink();
  // An ExpectedLeft of -1 centres the line at (100 - W) / 2, 100 puts it flush right at 100 - W,
  // and anything else puts it at 0.
  const int Left = GetParam().ExpectedLeft < 0 ? (100 - W) / 2 : GetParam().ExpectedLeft == 100 ? 100 - W : 0;
  EXPECT_NEAR(Ink.Left, Left, 2);
  // DT_SINGLELINE is always added, so the vertical flags take effect. The 13-pixel cell is taken
  // as 10 pixels of ascent and 3 of descent. Centred, the top is (40 - 13) / 2 = 13 and the
  // baseline 23. At the bottom, the baseline is 40 - 3 = 37. At the top, it is 10.
  if (GetParam().Format & DT_VCENTER) {
    EXPECT_NEAR(Ink.Bottom, (40 - 13) / 2 + 10, 1);
  } else if (GetParam().Format & DT_BOTTOM) {
    EXPECT_NEAR(Ink.Bottom, 40 - 3, 1);
  } else {
    EXPECT_NEAR(Ink.Bottom, 10, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Alignments, DrawTextAlign,
                         ::testing::Values(AlignCase{DT_LEFT, 0}, AlignCase{DT_CENTER, -1}, AlignCase{DT_RIGHT, 100},
                                           AlignCase{DT_CENTER | DT_VCENTER, -1}, AlignCase{DT_RIGHT | DT_BOTTOM, 100}));

TEST(DrawTextLayout, PrefixUnderlinesTheAcceleratorUnlessHidden) {
  // Draws "&File" with the '&' as prefix and returns the row just under the baseline at 10. The
  // underline below 'F' must start in column 0 there, and DT_HIDEPREFIX must drop it.
  auto UnderlineRow = [](UINT Format) {
    TextDC Dc(60, 20);
    SetBkMode(Dc, TRANSPARENT);
    TRect R{0, 0, 60, 20};
    DrawText(Dc, "&File", -1, &R, Format | DT_SINGLELINE);
    return Dc.Row(10 + 1);  // one below the baseline
  };
  const std::string Shown = UnderlineRow(0);
  EXPECT_NE(Shown.find('#'), std::string::npos);
  EXPECT_EQ(Shown.find('#'), 0u);
  EXPECT_EQ(UnderlineRow(DT_HIDEPREFIX).find('#'), std::string::npos);
}

TEST(DrawTextLayout, ClipsToTheRectangleUnlessNoClip) {
  TextDC Dc(100, 20);
  SetBkMode(Dc, TRANSPARENT);
  TRect R{0, 0, 6, 20};
  // R is only 6 pixels wide, so without DT_NOCLIP the ink stops at 6. The second draw on the same
  // DC must spill beyond 20.
  DrawText(Dc, "WWWW", -1, &R, DT_SINGLELINE);
  EXPECT_LE(Dc.Ink().Right, 6);
  DrawText(Dc, "WWWW", -1, &R, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(Dc.Ink().Right, 20);
}

// Enumeration callback. Data carries the address of the name vector, and returning 1 keeps the
// enumeration going. Every family listed must be TrueType.
int CollectFamily(const LOGFONT* Font, const TEXTMETRIC*, DWORD Type, LPARAM Data) {
  EXPECT_EQ(Type, DWORD(TRUETYPE_FONTTYPE));
  reinterpret_cast<std::vector<std::string>*>(Data)->push_back(Font->lfFaceName);
  return 1;
}

TEST(Text, EnumFontFamiliesListsInstalledFamilies) {
  std::vector<std::string> Names;
  TMemoryDC Dc(1, 1);
  // With no name, one entry per family comes back, sorted. With a family name, only that family
  // comes back.
  EnumFontFamilies(Dc, nullptr, CollectFamily, LPARAM(&Names));
  EXPECT_NE(std::find(Names.begin(), Names.end(), "Liberation Sans"), Names.end());
  EXPECT_NE(std::find(Names.begin(), Names.end(), "DejaVu Sans"), Names.end());
  EXPECT_TRUE(std::is_sorted(Names.begin(), Names.end()));
  Names.clear();
  EnumFontFamilies(Dc, "Liberation Mono", CollectFamily, LPARAM(&Names));
  EXPECT_EQ(Names, std::vector<std::string>{"Liberation Mono"});
}

}  // namespace

namespace {

TEST(Text, ExtTextOutOpaqueClippedAndSpacing) {
  TextDC Dc(60, 20);
  SetBkColor(Dc, RGB(0, 0, 255));
  SetBkMode(Dc, TRANSPARENT);
  const TRect R{0, 0, 10, 20};
  // Even in transparent mode, ETO_OPAQUE fills R with the blue background. ETO_CLIPPED keeps the
  // glyphs within x < 10, so (30,10) stays white.
  ExtTextOut(Dc, 2, 2, ETO_OPAQUE | ETO_CLIPPED, &R, "WWWW", 4, nullptr);
  EXPECT_EQ(Dc.At(0, 0), RGB(0, 0, 255));  // the rectangle is filled
  EXPECT_EQ(Dc.At(30, 10), RGB(255, 255, 255));  // text clipped to it
  TextDC Spaced(80, 20);
  SetBkMode(Spaced, TRANSPARENT);
  // Dx overrides the font's advances: the second 'i' starts at x 30, and its narrow ink must end
  // by 36.
  const int Dx[2] = {30, 30};
  ExtTextOut(Spaced, 0, 0, 0, nullptr, "ii", 2, Dx);
  const TRect Ink = Spaced.Ink();
  EXPECT_GE(Ink.Right, 31);  // the second i starts 30 pixels in
  EXPECT_LE(Ink.Right, 36);
}

TEST(DrawTextLayout, ExpandTabsToEightAverageCharacters) {
  TextDC Dc(4, 4);
  TEXTMETRIC T;
  GetTextMetrics(Dc, &T);
  TRect R{0, 0, 0, 0};
  // The tab advances to eight average character widths. "a" is narrower than that, so 'b' starts
  // exactly at the stop.
  DrawText(Dc, "a\tb", -1, &R, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS);
  EXPECT_EQ(R.Right, 8 * T.tmAveCharWidth + Dc.Extent("b"));
}

// Drawn runs land where TextOut puts each one at its tab stop, the run after two tabs and the last too.
TEST(DrawTextLayout, TabbedRunsDrawAtTheirStops) {
  for (const char* Text : {"ab\tcd", "ab\t\tcd", "abcdefghijk\tW"}) {
    SCOPED_TRACE(Text);
    TextDC Drawn(240, 20), Placed(240, 20);
    SetBkMode(Drawn, TRANSPARENT);
    SetBkMode(Placed, TRANSPARENT);
    // The rectangle starts at x 3, so stops count from its left edge. The reference drawing adds
    // the same 3.
    TRect R{3, 0, 240, 20};
    DrawText(Drawn, Text, -1, &R, DT_SINGLELINE | DT_EXPANDTABS | DT_NOPREFIX);
    TEXTMETRIC T;
    GetTextMetrics(Placed, &T);
    const int Tab = 8 * T.tmAveCharWidth;
    const std::string S = Text;
    int X = 0;
    for (size_t Start = 0;;) {
      // find gives npos once no tab is left, and the min turns that into the string's end, so the
      // last run is drawn too.
      const size_t End = std::min(S.find('\t', Start), S.size());
      // Two tabs in a row give an empty run. It is not drawn, but its tab still advances X.
      if (End > Start) {
        TextOut(Placed, 3 + X, 0, S.data() + Start, int(End - Start));
        X += Placed.Extent(S.substr(Start, End - Start).c_str());
      }
      if (End == S.size()) break;
      // Moves X to the next multiple of Tab strictly beyond it. With Tab 32, X 20 becomes 32 and X
      // 32 becomes 64.
      X = (X / Tab + 1) * Tab;
      Start = End + 1;
    }
    int Differ = 0;
    for (int Y = 0; Y < 20; ++Y)
      for (int Px = 0; Px < 240; ++Px) Differ += Drawn.At(Px, Y) != Placed.At(Px, Y);
    // The two surfaces must match pixel for pixel.
    EXPECT_EQ(Differ, 0);
    // Some ink must lie past the first stop, which shows that the tab really advanced.
    EXPECT_GT(Drawn.Ink().Right, Tab);
  }
}

}  // namespace
