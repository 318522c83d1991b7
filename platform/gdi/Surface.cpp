#include "platform/gdi/Surface.h"

#include <cairo.h>
#include <png.h>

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
         std::uint64_t(W) * H <= std::uint64_t(TSurface::MaxPicturePixels);
}

// ---- PNG reading ----
// libpng writes the rows straight into the surface, so a picture costs one pixel buffer. The pixels come
// out as a cairo image surface painted over black would hold them: palettes, grey and transparency
// expanded, 16-bit samples cut to 8, colour multiplied by alpha.

struct PngSource {
  const BYTE* Data;
  size_t Size;
  size_t Pos;
};

void PngRead(png_structp Png, png_bytep Out, size_t Length) {
  auto* S = static_cast<PngSource*>(png_get_io_ptr(Png));
  if (S->Size - S->Pos < Length) png_error(Png, "truncated");
  std::memcpy(Out, S->Data + S->Pos, Length);
  S->Pos += Length;
}

void PngFail(png_structp Png, png_const_charp) { png_longjmp(Png, 1); }
void PngIgnore(png_structp, png_const_charp) {}

// Cairo's rounding of colour times alpha.
inline DWORD Premultiply(DWORD Alpha, DWORD Color) {
  const DWORD T = Alpha * Color + 0x80;
  return (T + (T >> 8)) >> 8;
}

// What the reader keeps between setjmp and a longjmp: no C++ object with a destructor may live in the
// frame that calls setjmp, so everything is owned here.
struct PngRun {
  png_structp Png = nullptr;
  png_infop Info = nullptr;
  std::unique_ptr<TSurface> Out;
  std::vector<png_bytep> Rows;
  ~PngRun() { png_destroy_read_struct(&Png, Info ? &Info : nullptr, nullptr); }
};

// Fills Run.Out; false for damaged data.
bool DecodePng(PngRun& Run, PngSource& Source) {
  png_structp Png = Run.Png;
  png_infop Info = Run.Info;
  if (setjmp(png_jmpbuf(Png))) return false;
  png_set_read_fn(Png, &Source, PngRead);
  png_set_user_limits(Png, TSurface::MaxSide, TSurface::MaxSide);
  png_read_info(Png, Info);
  png_uint_32 W = 0, H = 0;
  int Depth = 0, ColorType = 0, Interlace = 0;
  png_get_IHDR(Png, Info, &W, &H, &Depth, &ColorType, &Interlace, nullptr, nullptr);
  if (W == 0 || H == 0 || std::uint64_t(W) * H > std::uint64_t(TSurface::MaxPicturePixels)) return false;
  if (ColorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(Png);
  if (ColorType == PNG_COLOR_TYPE_GRAY && Depth < 8) png_set_expand_gray_1_2_4_to_8(Png);
  if (png_get_valid(Png, Info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(Png);
  if (Depth == 16) png_set_strip_16(Png);
  if (Depth < 8) png_set_packing(Png);
  if (ColorType == PNG_COLOR_TYPE_GRAY || ColorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(Png);
  if (Interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(Png);
  png_set_filler(Png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(Png);  // B, G, R, A in memory: our pixel with alpha in the top byte
  png_read_update_info(Png, Info);
  if (png_get_bit_depth(Png, Info) != 8 || png_get_rowbytes(Png, Info) != size_t(W) * 4) return false;
  Run.Out = std::make_unique<TSurface>(int(W), int(H), TSurface::NoFill);
  Run.Rows.resize(H);
  for (png_uint_32 Y = 0; Y < H; ++Y) Run.Rows[Y] = reinterpret_cast<png_bytep>(Run.Out->Row(int(Y)));
  png_read_image(Png, Run.Rows.data());
  png_read_end(Png, nullptr);
  return true;
}

// Splits the alpha in the pixels' top byte off into Alpha (when some pixel is not opaque) and multiplies
// the colours by it, as painting over black would.
void TakeAlpha(TSurface& S, std::vector<BYTE>* Alpha) {
  const int W = S.Width(), H = S.Height();
  bool Translucent = false;
  for (int Y = 0; Y < H && !Translucent; ++Y) {
    const DWORD* Row = S.Row(Y);
    for (int X = 0; X < W && !Translucent; ++X) Translucent = (Row[X] >> 24) != 0xFF;
  }
  if (Translucent && Alpha) Alpha->resize(size_t(W) * size_t(H));
  for (int Y = 0; Y < H; ++Y) {
    DWORD* Row = S.Row(Y);
    for (int X = 0; X < W; ++X) {
      const DWORD P = Row[X], A = P >> 24;
      if (Translucent && Alpha) (*Alpha)[size_t(Y) * size_t(W) + size_t(X)] = BYTE(A);
      if (A == 0xFF)
        Row[X] = P & 0xFFFFFF;
      else
        Row[X] = Premultiply(A, (P >> 16) & 0xFF) << 16 | Premultiply(A, (P >> 8) & 0xFF) << 8 | Premultiply(A, P & 0xFF);
    }
  }
}

std::unique_ptr<TSurface> ReadPng(const BYTE* Data, size_t Size, std::vector<BYTE>* Alpha) {
  if (Alpha) Alpha->clear();
  if (!Data || !PngSizeFits(Data, Size)) return nullptr;
  PngRun Run;
  Run.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngIgnore);
  if (!Run.Png) return nullptr;
  Run.Info = png_create_info_struct(Run.Png);
  if (!Run.Info) return nullptr;
  PngSource Source{Data, Size, 0};
  if (!DecodePng(Run, Source)) return nullptr;
  TakeAlpha(*Run.Out, Alpha);
  return std::move(Run.Out);
}

}  // namespace

TSurface::TSurface(int Width, int Height) {
  ClampSize(Width, Height);
  FWidth = FStride = Width;
  FHeight = Height;
  FPixels.assign(size_t(Width) * size_t(Height), 0);
}

TSurface::TSurface(int Width, int Height, TNoFill) {
  ClampSize(Width, Height);
  FWidth = FStride = Width;
  FHeight = Height;
  FPixels.resize(size_t(Width) * size_t(Height));
}

DWORD TSurface::Pixel(int X, int Y) const noexcept {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return 0;
  return Row(Y)[X] & 0xFFFFFF;
}

void TSurface::SetPixel(int X, int Y, DWORD Value) noexcept {
  if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight) return;
  Row(Y)[X] = Value & 0xFFFFFF;
}

COLORREF TSurface::PixelColor(int X, int Y) const noexcept { return PixelToColor(Pixel(X, Y)); }

void TSurface::Resize(int Width, int Height) {
  ClampSize(Width, Height);
  if (Width == FWidth && Height == FHeight) return;
  const int W = std::min(Width, FWidth), H = std::min(Height, FHeight);
  // A window sized by a few pixels keeps its buffer (while it holds at most twice the pixels needed): the
  // kept pixels stay where they are, and only what they do not cover is cleared.
  const size_t Need = size_t(Width) * size_t(Height);
  if (Width <= FStride && size_t(FStride) * size_t(Height) <= FPixels.size() && FPixels.size() <= 2 * Need) {
    for (int Y = 0; Y < H; ++Y) std::fill(Row(Y) + W, Row(Y) + Width, DWORD(0));
    for (int Y = H; Y < Height; ++Y) std::fill(Row(Y), Row(Y) + Width, DWORD(0));
  } else {
    decltype(FPixels) New;
    New.resize(Need);
    for (int Y = 0; Y < H; ++Y) {
      DWORD* To = New.data() + size_t(Y) * Width;
      std::copy_n(Row(Y), W, To);
      std::fill(To + W, To + Width, DWORD(0));
    }
    std::fill(New.begin() + std::ptrdiff_t(size_t(H) * size_t(Width)), New.end(), DWORD(0));
    FPixels.swap(New);
    FStride = Width;
  }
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
    FWidth = FStride = Width;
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

std::unique_ptr<TSurface> TSurface::LoadPng(const BYTE* Data, size_t Size) { return ReadPng(Data, Size, nullptr); }

std::unique_ptr<TSurface> TSurface::LoadPng(const BYTE* Data, size_t Size, std::vector<BYTE>& Alpha) {
  auto Out = ReadPng(Data, Size, &Alpha);
  if (!Out) Alpha.clear();
  return Out;
}
