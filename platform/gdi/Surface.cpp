#include "platform/gdi/Surface.h"

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/base/ByteOrder.h"

namespace {

int ClampSide(int V) { return std::clamp(V, 0, TSurface::MaxSide); }

// Keeps both sides small enough that the pixel count stays in bounds.
void ClampSize(int& W, int& H) {
  W = ClampSide(W);
  H = ClampSide(H);
  if (W > 0 && (long long)W * H > TSurface::MaxPixels) H = int(TSurface::MaxPixels / W);
}

cairo_status_t AppendBytes(void* Closure, const unsigned char* Data, unsigned int Length) {
  auto* Out = static_cast<std::vector<BYTE>*>(Closure);
  Out->insert(Out->end(), Data, Data + Length);
  return CAIRO_STATUS_SUCCESS;
}

struct ReadState {
  const BYTE* Data;
  size_t Size;
  size_t Pos;
};

cairo_status_t ReadBytes(void* Closure, unsigned char* Data, unsigned int Length) {
  auto* S = static_cast<ReadState*>(Closure);
  if (S->Size - S->Pos < Length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(Data, S->Data + S->Pos, Length);
  S->Pos += Length;
  return CAIRO_STATUS_SUCCESS;
}

// A cairo view of the pixels; cairo's RGB24 rows are exactly ours (width * 4 bytes).
cairo_surface_t* Wrap(const TSurface& S) {
  return cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<DWORD*>(S.Bits())), CAIRO_FORMAT_RGB24, S.Width(), S.Height(),
      S.Stride() * 4);
}

// Whether the size a PNG's header declares fits a surface, read before cairo allocates for it: the
// signature (8 bytes), the first chunk's length and type "IHDR" (8), then width and height, big-endian.
bool PngSizeFits(const BYTE* Data, size_t Size) {
  if (Size < 24 || std::memcmp(Data + 12, "IHDR", 4) != 0) return false;
  const std::uint32_t W = zv::detail::GetBE32(Data + 16), H = zv::detail::GetBE32(Data + 20);
  return W > 0 && H > 0 && W <= std::uint32_t(TSurface::MaxSide) && H <= std::uint32_t(TSurface::MaxSide) &&
         std::uint64_t(W) * H <= std::uint64_t(TSurface::MaxPixels);
}

std::unique_ptr<TSurface> FromCairo(cairo_surface_t* Img, std::vector<BYTE>* Alpha = nullptr) {
  if (cairo_surface_status(Img) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(Img);
    return nullptr;
  }
  const int W = cairo_image_surface_get_width(Img), H = cairo_image_surface_get_height(Img);
  if (W <= 0 || H <= 0 || W > TSurface::MaxSide || H > TSurface::MaxSide || (long long)W * H > TSurface::MaxPixels) {
    cairo_surface_destroy(Img);
    return nullptr;
  }
  if (Alpha && cairo_image_surface_get_format(Img) == CAIRO_FORMAT_ARGB32) {
    cairo_surface_flush(Img);
    const unsigned char* Data = cairo_image_surface_get_data(Img);
    const int Stride = cairo_image_surface_get_stride(Img);
    bool Translucent = false;
    for (int Y = 0; Y < H && !Translucent; ++Y) {
      const auto* Row = reinterpret_cast<const std::uint32_t*>(Data + std::ptrdiff_t(Y) * Stride);
      for (int X = 0; X < W && !Translucent; ++X) Translucent = (Row[X] >> 24) != 0xFF;
    }
    if (Translucent) {
      Alpha->resize(size_t(W) * size_t(H));
      for (int Y = 0; Y < H; ++Y) {
        const auto* Row = reinterpret_cast<const std::uint32_t*>(Data + std::ptrdiff_t(Y) * Stride);
        for (int X = 0; X < W; ++X) (*Alpha)[size_t(Y) * size_t(W) + size_t(X)] = BYTE(Row[X] >> 24);
      }
    }
  }
  auto Out = std::make_unique<TSurface>(W, H, TSurface::NoFill);  // painted black whole just below
  cairo_surface_t* Dst = Wrap(*Out);
  cairo_t* Cr = cairo_create(Dst);
  cairo_set_source_rgb(Cr, 0, 0, 0);
  cairo_paint(Cr);
  cairo_set_source_surface(Cr, Img, 0, 0);
  cairo_paint(Cr);
  cairo_destroy(Cr);
  cairo_surface_flush(Dst);
  cairo_surface_destroy(Dst);
  cairo_surface_destroy(Img);
  for (int Y = 0; Y < H; ++Y) {
    DWORD* Row = Out->Row(Y);
    for (int X = 0; X < W; ++X) Row[X] &= 0xFFFFFF;
  }
  return Out;
}

}  // namespace

TSurface::TSurface(int Width, int Height) {
  ClampSize(Width, Height);
  FWidth = Width;
  FHeight = Height;
  FPixels.assign(size_t(Width) * size_t(Height), 0);
}

TSurface::TSurface(int Width, int Height, TNoFill) {
  ClampSize(Width, Height);
  FWidth = Width;
  FHeight = Height;
  FPixels.resize(size_t(Width) * size_t(Height));
}

DWORD TSurface::Pixel(int X, int Y) const noexcept {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return 0;
  return FPixels[size_t(Y) * FWidth + X] & 0xFFFFFF;
}

void TSurface::SetPixel(int X, int Y, DWORD Value) noexcept {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
  FPixels[size_t(Y) * FWidth + X] = Value & 0xFFFFFF;
}

COLORREF TSurface::PixelColor(int X, int Y) const noexcept { return PixelToColor(Pixel(X, Y)); }

void TSurface::Resize(int Width, int Height) {
  ClampSize(Width, Height);
  if (Width == FWidth && Height == FHeight) return;
  decltype(FPixels) New(size_t(Width) * size_t(Height), 0);
  const int W = std::min(Width, FWidth), H = std::min(Height, FHeight);
  for (int Y = 0; Y < H; ++Y) std::copy_n(FPixels.data() + size_t(Y) * FWidth, W, New.data() + size_t(Y) * Width);
  FPixels.swap(New);
  FWidth = Width;
  FHeight = Height;
  FDamage = BoundsRect();
}

void TSurface::Reshape(int Width, int Height) {
  ClampSize(Width, Height);
  if (Width != FWidth || Height != FHeight) {
    // A fresh buffer rather than a resize: a resize would copy the old pixels for nothing.
    decltype(FPixels) New;
    New.resize(size_t(Width) * size_t(Height));
    FPixels.swap(New);
    FWidth = Width;
    FHeight = Height;
  }
  FDamage = BoundsRect();
}

void TSurface::Fill(DWORD Value) noexcept {
  std::fill(FPixels.begin(), FPixels.end(), Value & 0xFFFFFF);
  AddDamage(BoundsRect());
}

void TSurface::Fill(const TRect& R, DWORD Value) noexcept {
  TRect C{};
  const TRect B = BoundsRect();
  if (!IntersectRect(&C, &R, &B)) return;
  for (int Y = C.Top; Y < C.Bottom; ++Y) std::fill(Row(Y) + C.Left, Row(Y) + C.Right, Value & 0xFFFFFF);
  AddDamage(C);
}

void TSurface::CopyFrom(const TSurface& Src, const TRect& SrcRect, int X, int Y) noexcept {
  TRect S{};
  const TRect SB = Src.BoundsRect();
  if (!IntersectRect(&S, &SrcRect, &SB)) return;
  X += S.Left - SrcRect.Left;
  Y += S.Top - SrcRect.Top;
  TRect D = Bounds(X, Y, S.Width(), S.Height()), C{};
  const TRect DB = BoundsRect();
  if (!IntersectRect(&C, &D, &DB)) return;
  const int SX = S.Left + (C.Left - D.Left), SY = S.Top + (C.Top - D.Top);
  const bool Same = &Src == this;
  for (int I = 0; I < C.Height(); ++I) {
    const int Row0 = (Same && SY < C.Top) ? C.Height() - 1 - I : I;  // overlapping copies go the safe way
    std::memmove(Row(C.Top + Row0) + C.Left, Src.Row(SY + Row0) + SX, size_t(C.Width()) * 4);
  }
  AddDamage(C);
}

void TSurface::AddDamage(const TRect& R) noexcept {
  TRect C{};
  const TRect B = BoundsRect();
  if (!IntersectRect(&C, &R, &B)) return;
  UnionRect(&FDamage, &FDamage, &C);
}

TRect TSurface::TakeDamage() noexcept {
  const TRect R = FDamage;
  FDamage = {};
  return R;
}

bool TSurface::SavePng(std::vector<BYTE>& Data) const {
  Data.clear();
  if (FWidth <= 0 || FHeight <= 0) return false;
  cairo_surface_t* S = Wrap(*this);
  const bool Ok = cairo_surface_write_to_png_stream(S, AppendBytes, &Data) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(S);
  if (!Ok) Data.clear();
  return Ok;
}

bool TSurface::SavePng(const std::string& FileName) const {
  if (FWidth <= 0 || FHeight <= 0) return false;
  cairo_surface_t* S = Wrap(*this);
  const bool Ok = cairo_surface_write_to_png(S, FileName.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(S);
  return Ok;
}

std::unique_ptr<TSurface> TSurface::LoadPng(const std::string& FileName) {
  std::ifstream In(FileName, std::ios::binary);
  const std::vector<BYTE> Data{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
  return LoadPng(Data.data(), Data.size());
}

std::unique_ptr<TSurface> TSurface::LoadPng(const BYTE* Data, size_t Size) {
  if (!Data || !PngSizeFits(Data, Size)) return nullptr;
  ReadState S{Data, Size, 0};
  return FromCairo(cairo_image_surface_create_from_png_stream(ReadBytes, &S));
}

std::unique_ptr<TSurface> TSurface::LoadPng(const BYTE* Data, size_t Size, std::vector<BYTE>& Alpha) {
  Alpha.clear();
  if (!Data || !PngSizeFits(Data, Size)) return nullptr;
  ReadState S{Data, Size, 0};
  auto Out = FromCairo(cairo_image_surface_create_from_png_stream(ReadBytes, &S), &Alpha);
  if (!Out) Alpha.clear();
  return Out;
}
