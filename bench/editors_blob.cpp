// Pictures read from blob values: 40 graphic cells, each a 64 x 64 BMP value read and drawn stretched;
// one 640 x 480 picture read and drawn scaled into a 200 x 150 cell; a 1920 x 1080 24-bit BMP value read
// (its bytes should not be copied: one pixel buffer); a 1920 x 1080 PNG read (one pixel buffer). Memory
// comes from a replaced global operator new: bytes requested per picture, the most held at once while
// reading (peak) and what stays held (kept), beside the size of one pixel buffer (width x height x 4).
// Run with FONTCONFIG_FILE=tests/fonts.conf for the test fonts.
//
// Large pictures, each read once in a child process of its own, from a blob value or a file: the growth
// of the child's peak resident size while it reads (ru_maxrss), the heap's peak, and the time. The files
// are a few kilobytes that declare pictures of 8192 x 8192 and 6144 x 4096 pixels (the largest a picture
// may have), opaque or with a transparent colour; a refused picture reports loaded = 0.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/EditorsBench.h"
#include "editors/zvExEdtr/Pictures.h"
#include "platform/base/Streams.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/Surface.h"
#include "platform/vcl/Graphics.h"
#include "tests/support/BlankPictures.h"

namespace {

using editorsbench::InitializeOnce;
using editorsbench::THeapMeter;

// Something with detail in it, so that compressed formats have work to do: bands of colour and a
// moving pattern. Seed varies it.
void Paint(TSurface& S, int Seed) {
  for (int Y = 0; Y < S.Height(); ++Y) {
    DWORD* Row = S.Row(Y);
    for (int X = 0; X < S.Width(); ++X) {
      const unsigned R = unsigned(X * 255 / std::max(S.Width() - 1, 1));
      const unsigned G = unsigned(Y * 255 / std::max(S.Height() - 1, 1));
      const unsigned B = unsigned((X * 7 + Y * 13 + Seed * 31) ^ (X * Y)) & 0xFF;
      Row[X] = (R << 16) | (G << 8) | B;
    }
  }
}

std::string BytesOf(TGraphic* Graphic) {
  TOwned<TMemoryStream> Stream(New<TMemoryStream>());
  Graphic->SaveToStream(Stream.get());
  return std::string(static_cast<const char*>(Stream->Memory()), std::size_t(Stream->Size()));
}

// The value a graphic field holds: the 8-byte header, then the BMP.
Variant BmpBlob(int Width, int Height, int Seed) {
  TOwned<TBitmap> Bitmap(New<TBitmap>());
  Bitmap->SetPixelFormat(pf24bit);
  Bitmap->SetSize(Width, Height);
  Paint(*GetBitmapSurface(Bitmap->Handle()), Seed);
  const std::string Bmp = BytesOf(Bitmap.get());
  std::string Value(GraphicHeaderSize, '\0');
  const std::uint32_t Length = std::uint32_t(Bmp.size());
  Value[0] = 1, Value[3] = 1;
  for (int K = 0; K < 4; ++K) Value[std::size_t(4 + K)] = char(Length >> (8 * K));
  return Variant(Value + Bmp);
}

Variant PngBlob(int Width, int Height) {
  TSurface Pixels(Width, Height);
  Paint(Pixels, 0);
  std::vector<BYTE> Png;
  Pixels.SavePng(Png);
  return Variant(std::string(Png.begin(), Png.end()));
}

// A drawing target the size of the screen.
struct TTarget {
  TOwned<TBitmap> Bitmap{New<TBitmap>()};
  TTarget() {
    InitializeOnce();
    Bitmap->SetSize(1024, 768);
    Bitmap->Canvas()->Brush()->SetColor(clWindow);
  }
  TCanvas* Canvas() { return Bitmap->Canvas(); }
};

void Report(benchmark::State& State, const THeapMeter& Heap, long long Pictures, int Width, int Height) {
  const double Requested = Heap.RequestedBytes() / double(Pictures), Peak = Heap.PeakBytes(),
               Kept = Heap.KeptBytes();
  State.counters["requested_bytes_per_picture"] = Requested;
  State.counters["peak_bytes"] = Peak;
  State.counters["kept_bytes"] = Kept;
  State.counters["pixel_buffer_bytes"] = double(Width) * Height * 4;
}

void BM_GraphicCells40(benchmark::State& State) {
  TTarget Target;
  std::vector<Variant> Values;
  for (int I = 0; I < 40; ++I) Values.push_back(BmpBlob(64, 64, I));
  TOwned<TPicture> Picture(New<TPicture>());
  // 8 columns by 5 rows of 120 x 80 cells.
  const auto Cell = [](int I) { return Bounds(I % 8 * 120, I / 8 * 80, 120, 80); };
  for (int I = 0; I < 40; ++I) {
    LoadPictureFromBlob(Picture.get(), nullptr, Values[std::size_t(I)]);
    DrawPicture(Target.Canvas(), Cell(I), Picture.get(), nullptr, false, false, true);
  }
  THeapMeter Heap;
  long long Pictures = 0;
  for (auto _ : State) {
    for (int I = 0; I < 40; ++I) {
      LoadPictureFromBlob(Picture.get(), nullptr, Values[std::size_t(I)]);
      DrawPicture(Target.Canvas(), Cell(I), Picture.get(), nullptr, false, false, true);
    }
    Pictures += 40;
  }
  Report(State, Heap, Pictures, 64, 64);
}
BENCHMARK(BM_GraphicCells40)->Unit(benchmark::kMillisecond);

// The picture starts empty; afterwards it holds the one bitmap, which is all that should stay.
void BM_GraphicCell640x480Scaled(benchmark::State& State) {
  TTarget Target;
  const Variant Value = BmpBlob(640, 480, 0);
  TOwned<TPicture> Picture(New<TPicture>());
  const TRect Cell = Bounds(10, 10, 200, 150);
  LoadPictureFromBlob(Picture.get(), nullptr, Value);
  DrawPicture(Target.Canvas(), Cell, Picture.get(), nullptr, false, false, true);
  Picture->Assign(nullptr);
  THeapMeter Heap;
  long long Pictures = 0;
  for (auto _ : State) {
    LoadPictureFromBlob(Picture.get(), nullptr, Value);
    DrawPicture(Target.Canvas(), Cell, Picture.get(), nullptr, false, false, true);
    ++Pictures;
  }
  Report(State, Heap, Pictures, 640, 480);
}
BENCHMARK(BM_GraphicCell640x480Scaled)->Unit(benchmark::kMillisecond);

// Each read replaces the picture read before, which is freed once the new one is in: the peak counts
// what one read holds beyond the picture it replaces.
void ReadRepeatedly(benchmark::State& State, TGraphicClass Class, const Variant& Value, int Width, int Height) {
  InitializeOnce();
  TOwned<TPicture> Picture(New<TPicture>());
  LoadPictureFromBlob(Picture.get(), Class, Value);
  if (Picture->Width() != Width || Picture->Height() != Height) State.SkipWithError("the picture did not load");
  THeapMeter Heap;
  long long Pictures = 0;
  for (auto _ : State) {
    LoadPictureFromBlob(Picture.get(), Class, Value);
    ++Pictures;
  }
  Report(State, Heap, Pictures, Width, Height);
  State.counters["blob_bytes"] = double(Value.StringPointer()->size());
}

void BM_BmpBlob1920x1080(benchmark::State& State) {
  ReadRepeatedly(State, nullptr, BmpBlob(1920, 1080, 0), 1920, 1080);
}
BENCHMARK(BM_BmpBlob1920x1080)->Unit(benchmark::kMillisecond);

void BM_PngBlob1920x1080(benchmark::State& State) {
  ReadRepeatedly(State, TPngImage::StaticClass(), PngBlob(1920, 1080), 1920, 1080);
}
BENCHMARK(BM_PngBlob1920x1080)->Unit(benchmark::kMillisecond);

struct TLargeRead {
  double Seconds = 0, ResidentGrowthMB = 0, HeapPeakMB = 0;
  bool Loaded = false;
};

double MaxResidentMB() {
  struct rusage Usage {};
  getrusage(RUSAGE_SELF, &Usage);
  return double(Usage.ru_maxrss) / 1024.0;
}

TLargeRead ReadLargePicture(const blankpictures::TBytes& Bytes, TGraphicClass Class, bool FromFile) {
  TLargeRead Read;
  const Variant Value(std::string(Bytes.begin(), Bytes.end()));
  const std::string File = "/tmp/zv-bench-large-picture." + std::to_string(getpid()) + "." + GraphicExtension(Class);
  if (FromFile) std::ofstream(File, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
  int Pipe[2];
  if (pipe(Pipe) != 0) return Read;
  const pid_t Child = fork();
  if (Child == 0) {
    close(Pipe[0]);
    TLargeRead Out;
    TOwned<TPicture> Picture(New<TPicture>());
    const double Before = MaxResidentMB();
    THeapMeter Heap;
    const auto Start = std::chrono::steady_clock::now();
    try {
      if (FromFile)
        Picture->LoadFromFile(File);
      else
        LoadPictureFromBlob(Picture.get(), Class, Value);
      Out.Loaded = Picture->Width() > 0;
    } catch (const EInvalidGraphic&) {
    }
    Out.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    Out.ResidentGrowthMB = MaxResidentMB() - Before;
    Out.HeapPeakMB = Heap.PeakBytes() / (1024.0 * 1024.0);
    if (write(Pipe[1], &Out, sizeof Out) != ssize_t(sizeof Out)) _exit(1);
    _exit(0);
  }
  close(Pipe[1]);
  if (Child > 0 && read(Pipe[0], &Read, sizeof Read) != ssize_t(sizeof Read)) Read = {};
  close(Pipe[0]);
  if (Child > 0) waitpid(Child, nullptr, 0);
  if (FromFile) std::remove(File.c_str());
  return Read;
}

// Arguments: width, height, transparent (0, 1), from a file (0, 1), the PNG inside an icon file (0, 1).
void BM_LargePngRead(benchmark::State& State) {
  InitializeOnce();
  const int Width = int(State.range(0)), Height = int(State.range(1));
  const bool Icon = State.range(4) != 0;
  auto Bytes = blankpictures::BlankPng(std::uint32_t(Width), std::uint32_t(Height), State.range(2) != 0);
  if (Icon) Bytes = blankpictures::IconFile(Bytes, Width, Height);
  TLargeRead Read;
  for (auto _ : State) {
    Read = ReadLargePicture(Bytes, Icon ? TIcon::StaticClass() : TPngImage::StaticClass(), State.range(3) != 0);
    State.SetIterationTime(Read.Seconds);
  }
  State.counters["loaded"] = Read.Loaded;
  State.counters["resident_growth_MB"] = Read.ResidentGrowthMB;
  State.counters["heap_peak_MB"] = Read.HeapPeakMB;
  State.counters["file_bytes"] = double(Bytes.size());
}
BENCHMARK(BM_LargePngRead)
    ->ArgsProduct({{8192}, {8192}, {0, 1}, {0, 1}, {0}})
    ->Args({8192, 8192, 0, 0, 1})
    ->Args({6144, 4096, 0, 0, 0})
    ->Args({6144, 4096, 1, 0, 0})
    ->Args({6144, 4096, 1, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace
