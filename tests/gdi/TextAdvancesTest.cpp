// Text measured from a font's advances must measure exactly as shaped text: every extent, for faces
// with kerning, with ligatures, monospaced, bold, italic, stretched, and with character extra.

#include "GdiFixture.h"

#include <memory>
#include <random>
#include <vector>

namespace {

struct TFace {
  const char* Face;
  int Height;
  int Width;
  int Weight;
  bool Italic;
  int Extra;
};

// Every character, a character followed by each other one, and runs with pairs fonts often kern or join.
std::vector<std::string> Samples() {
  std::vector<std::string> S = {"AVAT To Ly P. Yo", "ffi fl ff fj", "11 1/7 L' r, y.", "Line 12345 xxxxxxxxxxxxxxxxxxxx",
                                " leading and trailing ", "Wa We Wo Va Ve Vo Ta Te To Tr Tu Tw Ty"};
  for (char A = 0x20; A < 0x7F; ++A) {
    std::string Pairs;
    for (char B = 0x20; B < 0x7F; ++B) Pairs += std::string{A, B, ' '};
    S.push_back(Pairs);
  }
  std::mt19937 Random(42);
  for (int I = 0; I < 300; ++I) {
    std::string T(1 + Random() % 24, ' ');
    for (char& C : T) C = char(0x20 + Random() % 95);
    S.push_back(T);
  }
  return S;
}

struct TMeasure {
  std::vector<int> Dx;
  int Fit = 0;
  TSize Size{};
  TSize Plain{};
  bool operator==(const TMeasure&) const = default;
};

TMeasure Measure(HDC DC, const std::string& S) {
  TMeasure M;
  M.Dx.assign(S.size() + 1, -1);
  GetTextExtentExPoint(DC, S.data(), int(S.size()), 40, &M.Fit, M.Dx.data(), &M.Size);
  GetTextExtentPoint32(DC, S.data(), int(S.size()), &M.Plain);
  return M;
}

TEST(TextAdvances, MeasureAsShapedTextDoes) {
  const TFace Faces[] = {
      {"MS Sans Serif", -11, 0, FW_NORMAL, false, 0},   {"Arial", -13, 0, FW_BOLD, false, 0},
      {"Times New Roman", -15, 0, FW_NORMAL, true, 0},  {"Courier New", -12, 0, FW_NORMAL, false, 0},
      {"Verdana", -12, 0, FW_NORMAL, false, 0},          {"DejaVu Serif", 20, 0, FW_NORMAL, false, 0},
      {"MS Sans Serif", -11, 9, FW_NORMAL, false, 0},   {"Arial", -17, 0, FW_NORMAL, false, 2},
  };
  const std::vector<std::string> Texts = Samples();
  TMemoryDC DC(8, 8);
  for (const TFace& F : Faces) {
    SCOPED_TRACE(std::string(F.Face) + " " + std::to_string(F.Height) + " width " + std::to_string(F.Width));
    HFONT Font = CreateFont(F.Height, F.Width, 0, 0, F.Weight, F.Italic, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, F.Face);
    HGDIOBJ Old = SelectObject(DC, Font);
    SetTextCharacterExtra(DC, F.Extra);
    // A font reads its tables only once it has measured many texts.
    for (const std::string& S : Texts) Measure(DC, S);
    for (const std::string& S : Texts) {
      SetMeasureFromAdvances(true);
      const TMeasure Fast = Measure(DC, S);
      SetMeasureFromAdvances(false);
      const TMeasure Shaped = Measure(DC, S);
      EXPECT_TRUE(Fast == Shaped) << "\"" << S << "\"";
    }
    SetMeasureFromAdvances(true);
    SetTextCharacterExtra(DC, 0);
    SelectObject(DC, Old);
    DeleteObject(Font);
  }
}

// Drawing shapes the text it draws whatever measuring did before, in either order.
TEST(TextAdvances, TextDrawsTheSameOnceAFontMeasuresFromAdvances) {
  const std::vector<std::string> Texts = Samples();
  const std::size_t Drawn = 40;
  auto Draw = [&](bool FromAdvances, const char* Face) {
    SetMeasureFromAdvances(FromAdvances);
    auto DC = std::make_unique<TMemoryDC>(300, 20 * int(Drawn));
    HFONT Font = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, Face);
    HGDIOBJ Old = SelectObject(*DC, Font);
    for (const std::string& S : Texts) Measure(*DC, S);
    SetBkColor(*DC, RGB(255, 0, 0));
    SetTextAlign(*DC, TA_RIGHT);
    for (std::size_t I = 0; I < Drawn; ++I) {
      const std::string S = Texts[I].substr(0, 30);
      TSize Size;
      GetTextExtentPoint32(*DC, S.data(), int(S.size()), &Size);
      TextOut(*DC, 290, 20 * int(I), S.data(), int(S.size()));
    }
    SelectObject(*DC, Old);
    DeleteObject(Font);
    SetMeasureFromAdvances(true);
    return DC;
  };
  for (const char* Face : {"Arial", "Verdana"}) {
    SCOPED_TRACE(Face);
    const auto Fast = Draw(true, Face), Shaped = Draw(false, Face);
    int Differ = 0;
    for (int Y = 0; Y < Fast->Surface()->Height(); ++Y)
      for (int X = 0; X < Fast->Surface()->Width(); ++X) Differ += Fast->At(X, Y) != Shaped->At(X, Y);
    EXPECT_EQ(Differ, 0);
  }
}

}  // namespace
