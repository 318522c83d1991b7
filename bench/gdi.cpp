// Drawing hot paths: text lines, full-surface fills, copies and raster-operation blits; the life of a
// drawing object among many.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// The objects alive around the deletes, made as the runs ask for more and kept to the end of the
// process: 500 memory DCs, each holding one of them and a saved state, and brushes, pens and fonts.
struct AliveObjects {
  std::vector<HGDIOBJ> Objects;
  std::vector<HDC> DCs;
  void Grow(size_t Count) {
    for (size_t I = Objects.size(); I < Count; ++I) {
      switch (I % 3) {
        case 0: Objects.push_back(CreateSolidBrush(RGB(I & 0xFF, 1, 2))); break;
        case 1: Objects.push_back(CreatePen(PS_SOLID, 1, RGB(I & 0xFF, 3, 4))); break;
        default: Objects.push_back(CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial")); break;
      }
    }
    for (size_t I = DCs.size(); I < 500; ++I) {
      HDC DC = CreateCompatibleDC(nullptr);
      SelectObject(DC, Objects[I % Objects.size()]);
      SaveDC(DC);
      DCs.push_back(DC);
    }
  }
};

// One brush's life as a control paints with it; apart, so a profiler can count it alone.
[[gnu::noinline]] BOOL BrushLife(HDC DC, COLORREF Color) {
  HBRUSH Brush = CreateSolidBrush(Color);
  HGDIOBJ Old = SelectObject(DC, Brush);
  SelectObject(DC, Old);
  return DeleteObject(Brush);
}

// A brush made, selected into a DC and out again, and deleted, 100 times, with range(0) other objects and
// 500 DCs alive.
void DeleteObjectAmongMany(benchmark::State& State) {
  static AliveObjects Alive;
  Alive.Grow(size_t(State.range(0)));
  Screen S;
  for (auto _ : State)
    for (int I = 0; I < 100; ++I) benchmark::DoNotOptimize(BrushLife(S.DC, RGB(I, 0, 0)));
  State.SetItemsProcessed(State.iterations() * 100);
}
BENCHMARK(DeleteObjectAmongMany)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
