// Glyphs drawn from a bitmap and from an image list, and one picture of the shared routines' output for a
// person to look at (written next to the test program as BarRoutines.png).

#include <linux/limits.h>
#include <unistd.h>

#include <string>

#include "BarFixture.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Draw.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/Surface.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"

namespace {

std::string NextToProgram(const std::string& Name) {
  char Path[PATH_MAX] = {};
  const ssize_t N = readlink("/proc/self/exe", Path, sizeof(Path) - 1);
  std::string Dir = N > 0 ? std::string(Path, size_t(N)) : std::string("./x");
  return Dir.substr(0, Dir.rfind('/') + 1) + Name;
}

// A memory DC over a bitmap of W x H filled with the button face, with the default GUI font.
struct TSheet {
  HDC DC;
  HBITMAP Bitmap;
  HGDIOBJ Old;
  TSheet(int W, int H) {
    HDC Screen = GetDC(nullptr);
    DC = CreateCompatibleDC(Screen);
    Bitmap = CreateCompatibleBitmap(Screen, W, H);
    ReleaseDC(nullptr, Screen);
    Old = SelectObject(DC, Bitmap);
    TRect R{0, 0, W, H};
    FillRect(DC, &R, GetSysColorBrush(COLOR_BTNFACE));
    SelectObject(DC, GetStockObject(DEFAULT_GUI_FONT));
  }
  ~TSheet() {
    SelectObject(DC, Old);
    DeleteDC(DC);
    DeleteObject(Bitmap);
  }
  COLORREF At(int X, int Y) const { return GetPixel(DC, X, Y); }
};

// A 16 x 16 glyph: a navy square with a red corner on fuchsia (the transparent colour, bottom-left).
TBitmap* NewGlyph() {
  auto* Glyph = New<TBitmap>();
  Glyph->SetSize(16, 16);
  Glyph->Canvas()->Brush()->SetColor(clFuchsia);
  Glyph->Canvas()->FillRect(TRect{0, 0, 16, 16});
  Glyph->Canvas()->Brush()->SetColor(clNavy);
  Glyph->Canvas()->FillRect(TRect{3, 3, 13, 13});
  Glyph->Canvas()->Brush()->SetColor(clRed);
  Glyph->Canvas()->FillRect(TRect{3, 3, 7, 7});
  return Glyph;
}

}  // namespace

TEST_F(BarTest, DrawGlyphFromBitmapOrImageList) {
  TBitmap* Glyph = NewGlyph();
  TBitmap* EmptyGlyph = New<TBitmap>();
  TForm* Form = NewForm();
  auto* Images = New<TImageList>(Form);
  Images->AddMasked(Glyph, clFuchsia);
  const COLORREF Face = GetSysColor(COLOR_BTNFACE);
  struct {
    const char* Name;
    TBitmap* Glyph;
    TCustomImageList* Images;
    bool Enabled;
    bool DrawsSomething;
  } Cases[] = {
      {"bitmap", Glyph, nullptr, true, true},
      {"bitmap disabled", Glyph, nullptr, false, true},
      {"image list", nullptr, Images, true, true},
      {"image list disabled", nullptr, Images, false, true},
      // An assigned glyph without pixels counts as none: the image list's image is drawn.
      {"empty glyph, image list", EmptyGlyph, Images, true, true},
      {"empty glyph alone", EmptyGlyph, nullptr, true, false},
      {"nothing", nullptr, nullptr, true, false},
  };
  for (const auto& C : Cases) {
    TSheet S(24, 24);
    HBRUSH Brush = CreateSolidBrush(RGB(0, 128, 0));
    DrawGlyph(S.DC, Brush, TRect{2, 2, 22, 22}, TRect{4, 4, 20, 20}, C.Glyph, C.Images, 0, C.Enabled, false,
              clFuchsia);
    DeleteObject(Brush);
    if (!C.DrawsSomething) {
      // Nothing at all is drawn, not even the brush.
      EXPECT_EQ(S.At(3, 3), Face) << C.Name;
      EXPECT_EQ(S.At(12, 12), Face) << C.Name;
      continue;
    }
    // The rectangle around the glyph takes the brush; the glyph's transparent pixels show the brush too.
    EXPECT_EQ(S.At(3, 3), RGB(0, 128, 0)) << C.Name;
    EXPECT_EQ(S.At(5, 5), RGB(0, 128, 0)) << C.Name;
    EXPECT_EQ(S.At(22, 22), Face) << C.Name;  // outside Rect nothing changes
    if (C.Enabled) {
      EXPECT_EQ(S.At(12, 12), ColorToRGB(clNavy)) << C.Name;
      EXPECT_EQ(S.At(8, 8), ColorToRGB(clRed)) << C.Name;
    } else {
      // Disabled: the shape in shadow and highlight, no glyph colour left.
      EXPECT_NE(S.At(12, 12), ColorToRGB(clNavy)) << C.Name;
      EXPECT_NE(S.At(12, 12), RGB(0, 128, 0)) << C.Name;
    }
  }
  Glyph->Free();
  EmptyGlyph->Free();
}

TEST_F(BarTest, PictureOfTheSharedRoutines) {
  TSheet S(320, 200);
  HDC DC = S.DC;
  SetBkMode(DC, TRANSPARENT);
  int Y = 6;
  // Captions enabled, selected, disabled and disabled selected.
  struct {
    bool Enabled, Selected;
  } Looks[] = {{true, false}, {true, true}, {false, false}, {false, true}};
  for (const auto& L : Looks) {
    TRect Row{6, Y, 200, Y + 18};
    if (L.Selected) FillRect(DC, &Row, GetSysColorBrush(COLOR_HIGHLIGHT));
    DrawBarText(DC, "&Open Recent File", TRect{10, Y + 2, 200, Y + 16}, DT_LEFT, L.Enabled, L.Selected, false);
    DrawMenuArrow(DC, TRect{180, Y, 198, Y + 18}, 4, L.Selected, L.Enabled);
    Y += 20;
  }
  // A vertical caption (a font turned by 270 degrees, as rotated bars select) with its underline.
  LOGFONT Log{};
  Log.lfHeight = -11;
  Log.lfEscapement = Log.lfOrientation = 2700;
  const std::string FaceName = "MS Sans Serif";
  std::copy(FaceName.begin(), FaceName.end(), Log.lfFaceName);
  HFONT Rotated = CreateFontIndirect(&Log);
  HGDIOBJ OldFont = SelectObject(DC, Rotated);
  DrawBarText(DC, "&Vertical", TRect{214, 6, 234, 110}, 0, true, false, true);
  SelectObject(DC, OldFont);
  DeleteObject(Rotated);
  // Scroll arrows up and down, enabled and disabled.
  DrawScrollArrow(DC, TRect{250, 6, 270, 22}, 2, true);
  DrawScrollArrow(DC, TRect{250, 26, 270, 42}, 3, true);
  DrawScrollArrow(DC, TRect{280, 6, 300, 22}, 2, false);
  DrawScrollArrow(DC, TRect{280, 26, 300, 42}, 3, false);
  // A glyph enabled, grey and disabled.
  TBitmap* Glyph = NewGlyph();
  HBRUSH Face = GetSysColorBrush(COLOR_BTNFACE);
  DrawGlyph(DC, Face, TRect{6, 100, 28, 122}, TRect{9, 103, 25, 119}, Glyph, nullptr, 0, true, false, clFuchsia);
  DrawGlyph(DC, Face, TRect{34, 100, 56, 122}, TRect{37, 103, 53, 119}, Glyph, nullptr, 0, true, true, clFuchsia);
  DrawGlyph(DC, Face, TRect{62, 100, 84, 122}, TRect{65, 103, 81, 119}, Glyph, nullptr, 0, false, false, clFuchsia);
  Glyph->Free();
  // The checker brush over two adjacent rectangles.
  TRect Left{100, 100, 140, 140}, Right{140, 100, 180, 140};
  FillRect(DC, &Left, CheckerBrush);
  FillRect(DC, &Right, CheckerBrush);

  const TSurface* Surface = GetBitmapSurface(S.Bitmap);
  ASSERT_NE(Surface, nullptr);
  const std::string File = NextToProgram("BarRoutines.png");
  EXPECT_TRUE(Surface->SavePng(File)) << File;
  // A few pixels: the selected row's highlight, the glyph's navy, the checker's two colours side by side.
  EXPECT_EQ(Surface->PixelColor(8, 28), GetSysColor(COLOR_HIGHLIGHT));
  EXPECT_EQ(Surface->PixelColor(17, 111), ColorToRGB(clNavy));
  EXPECT_NE(Surface->PixelColor(140, 100), Surface->PixelColor(141, 100));
}
