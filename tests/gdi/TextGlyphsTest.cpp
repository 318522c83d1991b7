// Text drawn from a font's glyphs without shaping must give the pixels shaped text gives, whatever
// the font, alignment, clipping, background and colours.

#include "GdiFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

struct TFont {
  const char* Face;
  int Height;
  int Width;
  int Weight;
  bool Italic, Underline, StrikeOut;
  int Escapement;
};

struct TMode {
  const char* Name;
  UINT Align;
  UINT Options;
  bool Clip;    // a rectangle cutting through the text
  int BkMode;
  COLORREF Ink, Back;
};

// Plain texts, texts with kerned pairs or ligatures, and text outside ASCII, mixed as a screen mixes them.
const std::vector<std::string> Texts = {"Name",        "Line 12345",     "Total: 1,234.50", " spaced  out ",
                                        "AVAT To Ly",  "office ffi",     "Gr\xC3\xB6\xC3\x9F" "e",  "x",
                                        "[a-z]{3}?!",  "Wo Va Te Yo",    "#include <x>",    "~`|\\_^"};

std::unique_ptr<TMemoryDC> Draw(const TFont& F, const TMode& M, bool FromGlyphs, bool Mono = false) {
  SetDrawFromAdvances(FromGlyphs);
  auto DC = std::make_unique<TMemoryDC>(260, 22 * int(Texts.size()), RGB(240, 250, 200), Mono);
  HFONT Font = CreateFont(F.Height, F.Width, F.Escapement, 0, F.Weight, F.Italic, F.Underline, F.StrikeOut,
                          DEFAULT_CHARSET, 0, 0, 0, 0, F.Face);
  HGDIOBJ Old = SelectObject(*DC, Font);
  // A font draws its plain texts from glyphs once it has measured enough texts to read its tables.
  for (int I = 0; I < 120; ++I) {
    TSize Size;
    const std::string& S = Texts[std::size_t(I) % Texts.size()];
    GetTextExtentPoint32(*DC, S.data(), int(S.size()), &Size);
  }
  SetTextAlign(*DC, M.Align);
  SetBkMode(*DC, M.BkMode);
  SetTextColor(*DC, M.Ink);
  SetBkColor(*DC, M.Back);
  for (std::size_t I = 0; I < Texts.size(); ++I) {
    const int Y = 22 * int(I);
    const int X = (M.Align & TA_CENTER) == TA_CENTER ? 130 : (M.Align & TA_RIGHT) ? 250 : 6;
    const TRect R = M.Clip ? TRect{40, Y + 3, 200, Y + 12} : TRect{2, Y, 258, Y + 21};
    const std::string& S = Texts[I];
    ExtTextOut(*DC, X, Y + ((M.Align & TA_BASELINE) == TA_BASELINE ? 15 : (M.Align & TA_BOTTOM) ? 20 : 2), M.Options,
               M.Options ? &R : nullptr, S.data(), UINT(S.size()), nullptr);
  }
  SelectObject(*DC, Old);
  DeleteObject(Font);
  SetDrawFromAdvances(true);
  return DC;
}

int Differences(const TMemoryDC& A, const TMemoryDC& B) {
  int N = 0;
  for (int Y = 0; Y < A.Surface()->Height(); ++Y)
    for (int X = 0; X < A.Surface()->Width(); ++X) N += A.At(X, Y) != B.At(X, Y);
  return N;
}

TEST(TextGlyphs, DrawTheShapedPixels) {
  const TFont Fonts[] = {
      {"MS Sans Serif", -11, 0, FW_NORMAL, false, false, false, 0}, {"MS Sans Serif", -16, 0, FW_BOLD, false, false, false, 0},
      {"Arial", -13, 0, FW_NORMAL, true, false, false, 0},          {"Times New Roman", -15, 0, FW_BOLD, true, false, false, 0},
      {"Courier New", -12, 0, FW_NORMAL, false, false, false, 0},   {"Verdana", -12, 0, FW_NORMAL, false, true, true, 0},
      {"MS Sans Serif", -11, 8, FW_NORMAL, false, false, false, 0}, {"Arial", -14, 0, FW_NORMAL, false, false, false, 300},
  };
  const TMode Modes[] = {
      {"left top, transparent", TA_LEFT | TA_TOP, 0, false, TRANSPARENT, RGB(0, 0, 0), RGB(255, 255, 255)},
      {"right baseline, opaque", TA_RIGHT | TA_BASELINE, 0, false, OPAQUE, RGB(0, 0, 128), RGB(255, 255, 0)},
      {"center bottom, clipped", TA_CENTER | TA_BOTTOM, ETO_CLIPPED, true, TRANSPARENT, RGB(200, 0, 0), RGB(0, 0, 0)},
      {"left, clipped and opaque rectangle", TA_LEFT, ETO_CLIPPED | ETO_OPAQUE, true, TRANSPARENT, RGB(255, 255, 255),
       RGB(10, 36, 106)},
      {"right, opaque rectangle unclipped", TA_RIGHT, ETO_OPAQUE, true, OPAQUE, RGB(0, 128, 0), RGB(220, 220, 220)},
  };
  for (const TFont& F : Fonts)
    for (const TMode& M : Modes) {
      SCOPED_TRACE(std::string(F.Face) + " " + std::to_string(F.Height) + " weight " + std::to_string(F.Weight) +
                   (F.Italic ? " italic" : "") + " angle " + std::to_string(F.Escapement) + ", " + M.Name);
      EXPECT_EQ(Differences(*Draw(F, M, true), *Draw(F, M, false)), 0);
    }
  const TMode Mono = {"monochrome", TA_LEFT, ETO_CLIPPED | ETO_OPAQUE, true, OPAQUE, RGB(0, 0, 0), RGB(255, 255, 255)};
  EXPECT_EQ(Differences(*Draw(Fonts[0], Mono, true, true), *Draw(Fonts[0], Mono, false, true)), 0);
}

}  // namespace
