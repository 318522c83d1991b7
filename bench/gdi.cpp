// Drawing hot paths: text lines, full-surface fills, copies and raster-operation blits.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gdi/Gdi.h"

namespace {

// The repository's fontconfig setup, so the text measured is the text the tests see.
const bool FontsConfigured = [] {
  std::string Here = __FILE__;
  Here = Here.substr(0, Here.find_last_of('/'));
  setenv("FONTCONFIG_FILE", (Here + "/../tests/fonts.conf").c_str(), 0);
  return true;
}();

struct Screen {
  std::shared_ptr<TSurface> Surface = std::make_shared<TSurface>(1024, 768);
  HDC DC = CreateSurfaceDC(Surface, {0, 0}, TRegionData(Surface->BoundsRect()));
  ~Screen() { DeleteDC(DC); }
};

struct Memory {
  HDC DC = CreateCompatibleDC(nullptr);
  HBITMAP Bitmap = CreateCompatibleBitmap(nullptr, 1024, 768);
  HGDIOBJ Old = SelectObject(DC, Bitmap);
  ~Memory() {
    SelectObject(DC, Old);
    DeleteObject(Bitmap);
    DeleteDC(DC);
  }
};

void TextLines(benchmark::State& State) {
  Screen S;
  LOGFONT L;
  L.lfHeight = -11;
  std::strcpy(L.lfFaceName, "MS Sans Serif");
  HFONT Font = CreateFontIndirect(&L);
  SelectObject(S.DC, Font);
  SetBkMode(S.DC, TRANSPARENT);
  const std::string Line = "Node 12345 - The quick brown fox jumps over the lazy dog";
  for (auto _ : State) {
    for (int I = 0; I < 1000; ++I)
      TextOut(S.DC, 4 + (I / 59) * 4, (I % 59) * 13, Line.c_str(), int(Line.size()));
  }
  State.SetItemsProcessed(State.iterations() * 1000);
  SelectObject(S.DC, GetStockObject(SYSTEM_FONT));
  DeleteObject(Font);
}
BENCHMARK(TextLines)->Unit(benchmark::kMillisecond);

void FillRectFullSurface(benchmark::State& State) {
  Screen S;
  HBRUSH Brush = CreateSolidBrush(RGB(192, 192, 192));
  const TRect All{0, 0, 1024, 768};
  for (auto _ : State) FillRect(S.DC, &All, Brush);
  DeleteObject(Brush);
}
BENCHMARK(FillRectFullSurface)->Unit(benchmark::kMicrosecond);

void BitBltCopyFullSurface(benchmark::State& State) {
  Screen S;
  Memory M;
  for (auto _ : State) BitBlt(S.DC, 0, 0, 1024, 768, M.DC, 0, 0, SRCCOPY);
}
BENCHMARK(BitBltCopyFullSurface)->Unit(benchmark::kMicrosecond);

// The ternary operation that paints a source through a pattern brush (PSDPxax).
void RopBlitFullSurface(benchmark::State& State) {
  Screen S;
  Memory M;
  HBRUSH Brush = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 0, 128));
  SelectObject(S.DC, Brush);
  for (auto _ : State) BitBlt(S.DC, 0, 0, 1024, 768, M.DC, 0, 0, 0x00B8074A);
  SelectObject(S.DC, GetStockObject(WHITE_BRUSH));
  DeleteObject(Brush);
}
BENCHMARK(RopBlitFullSurface)->Unit(benchmark::kMicrosecond);

}  // namespace
