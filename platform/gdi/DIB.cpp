// GetDIBits/SetDIBits: bitmap rows in the device-independent layouts (1, 4, 8, 24, 32 bits).

#include <algorithm>
#include <cstring>

#include "platform/gdi/Internal.h"
#include "platform/gdi/Objects.h"

using namespace zv::detail;

namespace {

bool SupportedDepth(int Bits) { return Bits == 1 || Bits == 4 || Bits == 8 || Bits == 24 || Bits == 32; }

// The colour table GetDIBits reports for the palette depths.
std::vector<DWORD> TableFor(int Bits) {
  if (Bits == 1) return {0x000000, 0xFFFFFF};
  if (Bits == 4) return StandardColors16();
  // 8 bits: a 6x6x6 colour cube and a grey ramp.
  std::vector<DWORD> T;
  for (int R = 0; R < 6; ++R)
    for (int G = 0; G < 6; ++G)
      for (int B = 0; B < 6; ++B) T.push_back(DWORD(R * 51) << 16 | DWORD(G * 51) << 8 | DWORD(B * 51));
  while (T.size() < 256) {
    const DWORD L = DWORD((T.size() - 216) * 255 / 39);
    T.push_back(L << 16 | L << 8 | L);
  }
  return T;
}

}  // namespace

namespace zv::detail {

const std::vector<DWORD>& StandardColors16() {
  static const std::vector<DWORD> C = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                       0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                       0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  return C;
}

BYTE NearestColorIndex(const std::vector<DWORD>& Table, DWORD P) noexcept {
  size_t Best = 0;
  long BestD = -1;
  for (size_t I = 0; I < Table.size(); ++I) {
    const long Dr = long((P >> 16) & 0xFF) - long((Table[I] >> 16) & 0xFF);
    const long Dg = long((P >> 8) & 0xFF) - long((Table[I] >> 8) & 0xFF);
    const long Db = long(P & 0xFF) - long(Table[I] & 0xFF);
    const long D = Dr * Dr + Dg * Dg + Db * Db;
    if (BestD < 0 || D < BestD) BestD = D, Best = I;
  }
  return BYTE(Best);
}

}  // namespace zv::detail

int GetDIBits(HDC DC, HBITMAP Bitmap, UINT Start, UINT Lines, void* Bits, BITMAPINFO* Info, UINT Usage) {
  (void)Usage;
  auto* B = FindBitmap(Bitmap);
  if (!FindDC(DC) || !B || !Info) return 0;
  auto& H = Info->bmiHeader;
  const TSurface& S = *B->Surface;
  if (!Bits && H.biBitCount == 0) {
    H.biWidth = S.Width();
    H.biHeight = S.Height();
    H.biPlanes = 1;
    H.biBitCount = B->Mono ? 1 : 32;
    H.biCompression = BI_RGB;
    H.biSizeImage = DWORD(DibRowBytes(size_t(S.Width()), H.biBitCount) * size_t(S.Height()));
    return 1;
  }
  const int Depth = H.biBitCount;
  if (!SupportedDepth(Depth) || H.biCompression != BI_RGB) return 0;
  const bool TopDown = H.biHeight < 0;
  H.biWidth = S.Width();
  H.biHeight = TopDown ? -S.Height() : S.Height();
  H.biPlanes = 1;
  H.biSizeImage = DWORD(DibRowBytes(size_t(S.Width()), Depth) * size_t(S.Height()));
  const std::vector<DWORD> Table = Depth <= 8 ? TableFor(Depth) : std::vector<DWORD>{};
  for (size_t I = 0; I < Table.size(); ++I)
    Info->bmiColors[I] = {BYTE(Table[I]), BYTE(Table[I] >> 8), BYTE(Table[I] >> 16), 0};
  if (Depth <= 8) H.biClrUsed = DWORD(Table.size());
  if (!Bits) return 1;
  if (Start >= UINT(S.Height())) return 0;
  const UINT Count = std::min(Lines, UINT(S.Height()) - Start);
  const size_t Stride = DibRowBytes(size_t(S.Width()), Depth);
  auto* Out = static_cast<BYTE*>(Bits);
  for (UINT L = 0; L < Count; ++L) {
    // Line numbers count from the bottom for bottom-up layouts.
    const int Y = TopDown ? int(Start + L) : S.Height() - 1 - int(Start + L);
    BYTE* Row = Out + size_t(L) * Stride;
    std::memset(Row, 0, Stride);
    for (int X = 0; X < S.Width(); ++X) {
      const DWORD P = S.Pixel(X, Y);
      const DWORD V = Depth == 1 ? MonoPixel(P) : Depth <= 8 ? NearestColorIndex(Table, P) : P;
      PutDibValue(Row, size_t(X), Depth, V);
    }
  }
  return int(Count);
}

int SetDIBits(HDC DC, HBITMAP Bitmap, UINT Start, UINT Lines, const void* Bits, const BITMAPINFO* Info,
              UINT Usage) {
  (void)DC;
  auto* B = FindBitmap(Bitmap);
  if (!B || !Info || !Bits || Usage != DIB_RGB_COLORS) return 0;
  const auto& H = Info->bmiHeader;
  const int Depth = H.biBitCount;
  if (!SupportedDepth(Depth) || H.biCompression != BI_RGB || H.biWidth <= 0 || H.biHeight == 0 ||
      H.biHeight == INT32_MIN)
    return 0;
  TSurface& S = *B->Surface;
  const bool TopDown = H.biHeight < 0;
  const int Height = TopDown ? -H.biHeight : H.biHeight;
  const DWORD Colors = Depth <= 8 ? (H.biClrUsed ? std::min<DWORD>(H.biClrUsed, 1u << Depth) : 1u << Depth) : 0;
  if (Start >= UINT(Height)) return 0;
  const UINT Count = std::min(Lines, UINT(Height) - Start);
  const size_t Stride = DibRowBytes(size_t(H.biWidth), Depth);
  const auto* In = static_cast<const BYTE*>(Bits);
  auto Color = [&](DWORD Index) {
    if (Index >= Colors) return DWORD(0);
    const RGBQUAD& Q = Info->bmiColors[Index];
    return DWORD(Q.rgbBlue) | DWORD(Q.rgbGreen) << 8 | DWORD(Q.rgbRed) << 16;
  };
  for (UINT L = 0; L < Count; ++L) {
    const int Line = int(Start + L);
    const int Y = TopDown ? Line : Height - 1 - Line;
    if (Y < 0 || Y >= S.Height()) continue;
    const BYTE* Row = In + size_t(L) * Stride;
    for (int X = 0; X < std::min(H.biWidth, S.Width()); ++X) {
      const DWORD V = GetDibValue(Row, size_t(X), Depth);
      const DWORD P = Depth <= 8 ? Color(V) : V;
      S.SetPixel(X, Y, B->Mono ? MonoPixel(P) : P);
    }
  }
  S.AddDamage(S.BoundsRect());
  return int(Count);
}
