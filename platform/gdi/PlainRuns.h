#pragma once
// Internal to the drawing layer: text that shaping leaves alone. For a font, the printable ASCII
// characters whose glyphs no rule of the font substitutes or positions, pair kerning aside, and the
// pairs of them no kerning rule names. Pango lays out a text made only of those characters, with no
// such pair, at the sum of its characters' own advances, so the text can be measured without shaping.

#include <pango/pango.h>

#include <array>
#include <bitset>
#include <functional>
#include <string_view>

namespace zv::detail {

class TPlainRuns {
 public:
  // Reads the font pango picks for Desc in Context. Advance answers one character's width in pango
  // units as pango lays out that character alone; it is asked once per character, when first needed.
  TPlainRuns(PangoContext* Context, const PangoFontDescription* Desc, std::function<int(char)> Advance);

  // Whether every character of S and every pair of neighbours in it is plain (an empty S is).
  bool IsPlain(std::string_view S) const noexcept;
  // The right edge of each character of a plain S, in pango units from its start: S.size() entries.
  void RightEdges(std::string_view S, int* Right);
  // The width of a plain S in pango units.
  int Width(std::string_view S);

 private:
  static constexpr int First = 0x20, Count = 0x7F - 0x20;
  static bool InRange(char C) noexcept { return C >= First && C < First + Count; }
  static int Index(char C) noexcept { return C - First; }
  bool IsPlainChar(char C) const noexcept { return InRange(C) && FPlain[std::size_t(Index(C))]; }

  int AdvanceOf(char C);

  std::function<int(char)> FMeasure;
  std::array<int, Count> FAdvance{};
  std::bitset<Count> FKnown;  // the advances measured so far
  std::bitset<Count> FPlain;
  std::bitset<Count * Count> FKerned;
};

}  // namespace zv::detail
