#include "platform/gdi/Colors.h"

#include <array>
#include <memory>

#include "platform/gdi/Internal.h"

using namespace zv::detail;

namespace {

constexpr int SysColorCount = COLOR_ENDCOLORS + 1;

// The classic standard scheme.
constexpr std::array<COLORREF, SysColorCount> DefaultSysColors = {
    RGB(192, 192, 192),  // scroll bar
    RGB(0, 128, 128),    // desktop
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(192, 192, 192),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // application workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(0, 0, 0),        // 3-D dark shadow
    RGB(223, 223, 223),  // 3-D light
    RGB(0, 0, 0),        // info text
    RGB(255, 255, 225),  // info background
    RGB(192, 192, 192),  // (unused)
    RGB(0, 0, 255),      // hot-tracked item
    RGB(16, 132, 208),   // active caption gradient
    RGB(181, 181, 181),  // inactive caption gradient
    RGB(0, 0, 128),      // menu highlight
    RGB(192, 192, 192),  // menu bar
};

std::array<COLORREF, SysColorCount>& SysColors() {
  static std::array<COLORREF, SysColorCount> Colors = DefaultSysColors;
  return Colors;
}

// The 20 colours of the default palette, for PALETTEINDEX.
constexpr std::array<COLORREF, 20> DefaultPalette = {
    RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 0, 128),
    RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192), RGB(192, 220, 192), RGB(166, 202, 240),
    RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),
    RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255),
};

}  // namespace

COLORREF GetSysColor(int Index) {
  if (Index < 0 || Index >= SysColorCount) return 0;
  return SysColors()[size_t(Index)];
}

HBRUSH GetSysColorBrush(int Index) {
  if (Index < 0 || Index >= SysColorCount) return nullptr;
  static std::array<HBRUSH, SysColorCount> Brushes{};
  HBRUSH& B = Brushes[size_t(Index)];
  if (!B) {
    auto Obj = std::make_unique<BrushObject>();
    Obj->Stock = true;
    Obj->SysColorIndex = Index;
    B = static_cast<HBRUSH>(AddObject(std::move(Obj)));
  }
  return B;
}

void SetSysColorValue(int Index, COLORREF Color) {
  if (Index < 0 || Index >= SysColorCount) return;
  SysColors()[size_t(Index)] = Color & 0xFFFFFF;
}

void ResetSysColors() { SysColors() = DefaultSysColors; }

COLORREF ColorToRGB(TColor Color) {
  if (Color < 0) return GetSysColor(Color & 0xFF);
  if (Color == clNone || Color == clDefault) return COLORREF(Color);
  const COLORREF C = COLORREF(Color);
  switch (C >> 24) {
    case 1: return DefaultPalette[(C & 0xFFFF) < DefaultPalette.size() ? (C & 0xFFFF) : 0];
    case 2: return C & 0xFFFFFF;
    default: return C & 0xFFFFFF;
  }
}

COLORREF zv::detail::ResolveColor(const DCObject* D, COLORREF Color) {
  if ((Color >> 24) == 1 && D)
    if (auto* P = D->State.Palette.Object(); P && (Color & 0xFFFF) < P->Entries.size())
      return P->Entries[Color & 0xFFFF];
  return ColorToRGB(TColor(Color & 0x03FFFFFF));
}

COLORREF GetNearestColor(HDC DC, COLORREF Color) {
  DCObject* D = FindDC(DC);
  if (!D) return CLR_INVALID;
  return ResolveColor(D, Color);
}
