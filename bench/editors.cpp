// Editors' hot paths: the halftone highlight and transparent copy, and the edit-mask engine's fitting
// and extraction of a 200-position value.

#include <benchmark/benchmark.h>

#include <string>

#include "editors/zvEditorMask.h"
#include "editors/zvHalftone.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Graphics.h"

namespace {

struct Memory {
  HDC DC = CreateCompatibleDC(nullptr);
  HBITMAP Bitmap = CreateCompatibleBitmap(nullptr, 1024, 768);
  HGDIOBJ Old = SelectObject(DC, Bitmap);
  Memory() { InitializeHalftone(); }
  ~Memory() {
    SelectObject(DC, Old);
    DeleteObject(Bitmap);
    DeleteDC(DC);
    FinalizeHalftone();
  }
};

void BM_HalftoneHighlight(benchmark::State& State) {
  Memory M;
  const TRect R{0, 0, int(State.range(0)), int(State.range(1))};
  for (auto _ : State) DrawHalftoneHighlight(M.DC, R);
}
BENCHMARK(BM_HalftoneHighlight)->Args({1024, 20})->Args({200, 18})->Args({1024, 768});

void BM_TransparentBitmap(benchmark::State& State) {
  Memory M;
  TBitmap Glyph;
  Glyph.SetSize(16, 16);
  Glyph.SetTransparentColor(clFuchsia);
  Glyph.Canvas()->Handle();
  HBRUSH Brush = CreateSolidBrush(0x00FF00);
  const TRect R{10, 10, 26, 26};
  for (auto _ : State) DrawTransparentBitmap(M.DC, Brush, R, &Glyph);
  DeleteObject(Brush);
}
BENCHMARK(BM_TransparentBitmap);

std::string Mask200() {
  std::string Mask;
  for (int I = 0; I < 40; ++I) Mask += "0000-";
  return Mask + ";1;_";
}

void BM_MaskFitAndExtract(benchmark::State& State) {
  TzvEditMask M(Mask200());
  std::u32string Value;
  for (int I = 0; I < 40; ++I) Value += U"1234-";
  for (auto _ : State) {
    std::u32string Text = M.Fit(Value);
    benchmark::DoNotOptimize(M.Extract(Text));
  }
}
BENCHMARK(BM_MaskFitAndExtract);

}  // namespace
