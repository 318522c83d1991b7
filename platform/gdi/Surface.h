#pragma once
// A 32-bit top-down pixel buffer: each pixel a DWORD 0x00RRGGBB in native byte order (B, G, R, x in
// memory), the layout cairo's RGB24 image surfaces use. Bitmaps, window surfaces and the composed screen
// are all surfaces. A surface remembers the area drawn since the owner last took it (Damage), so a
// presenter copies only what changed.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/Types.h"

class TSurface {
 public:
  // Width and height are clamped to 0..MaxSide; the pixels start black.
  TSurface(int Width, int Height);
  // The same, with the pixels left unset: for a surface that is about to be overwritten whole.
  struct TNoFill {};
  static constexpr TNoFill NoFill{};
  TSurface(int Width, int Height, TNoFill);
  static constexpr int MaxSide = 32767;
  // Largest pixel count a single surface may hold.
  static constexpr long long MaxPixels = 64LL * 1024 * 1024;
  // Largest picture that data from outside (a file, a blob value, the clipboard) may hold: 24 megapixels,
  // a camera's 6000 x 4000. Reading one holds at most 9 bytes a pixel at once (the pixels, their alpha
  // and a mask: 216 MB), so that with its compressed bytes a picture stays within about 300 MB.
  static constexpr long long MaxPicturePixels = 24LL * 1024 * 1024;

  int Width() const noexcept { return FWidth; }
  int Height() const noexcept { return FHeight; }
  // Pixels from one row to the next (bytes = Stride() * 4): the width, or more in a window's surface that
  // was made narrower and kept its buffer.
  int Stride() const noexcept { return FStride; }
  TRect BoundsRect() const noexcept { return {0, 0, FWidth, FHeight}; }

  DWORD* Bits() noexcept { return FPixels.data(); }
  const DWORD* Bits() const noexcept { return FPixels.data(); }
  DWORD* Row(int Y) noexcept { return FPixels.data() + size_t(Y) * size_t(FStride); }
  const DWORD* Row(int Y) const noexcept { return FPixels.data() + size_t(Y) * size_t(FStride); }
  // 0x00RRGGBB; 0 outside the surface.
  DWORD Pixel(int X, int Y) const noexcept;
  void SetPixel(int X, int Y, DWORD Value) noexcept;
  // Same as Pixel, as a COLORREF ($00BBGGRR).
  COLORREF PixelColor(int X, int Y) const noexcept;

  // Changes the size; keeps the overlapping pixels, new ones black. The buffer (and its stride) is kept
  // while it holds the new size in at most twice the pixels.
  void Resize(int Width, int Height);
  // Changes the size with the pixels left unset, keeping the buffer when the size is unchanged.
  void Reshape(int Width, int Height);
  void Fill(DWORD Value) noexcept;
  void Fill(const TRect& R, DWORD Value) noexcept;
  // Plain copy of a rectangle of Src to (X, Y), clipped to both surfaces.
  void CopyFrom(const TSurface& Src, const TRect& SrcRect, int X, int Y) noexcept;

  void AddDamage(const TRect& R) noexcept;
  TRect Damage() const noexcept { return FDamage; }
  // Returns and clears the area drawn since the last call.
  TRect TakeDamage() noexcept;

  // PNG through cairo; false (and nothing written) on failure.
  bool SavePng(const std::string& FileName) const;
  bool SavePng(std::vector<BYTE>& Data) const;
  // Nullptr when the file is missing or not a readable PNG, or holds more than MaxPicturePixels. Alpha is
  // blended over black.
  static std::unique_ptr<TSurface> LoadPng(const std::string& FileName);
  static std::unique_ptr<TSurface> LoadPng(const BYTE* Data, size_t Size);
  // The same; when the image has pixels that are not fully opaque, Alpha gets one byte a pixel (row by
  // row, 255 opaque), else it is left empty.
  static std::unique_ptr<TSurface> LoadPng(const BYTE* Data, size_t Size, std::vector<BYTE>& Alpha);

 private:
  int FWidth = 0;
  int FHeight = 0;
  int FStride = 0;
  // Grows without zeroing: every constructor and resize that promises black fills explicitly.
  template <class T>
  struct TNoInitAlloc : std::allocator<T> {
    template <class U>
    struct rebind {
      using other = TNoInitAlloc<U>;
    };
    TNoInitAlloc() = default;
    template <class U>
    TNoInitAlloc(const TNoInitAlloc<U>&) noexcept {}
    template <class U>
    void construct(U* P) noexcept {
      ::new (static_cast<void*>(P)) U;
    }
    template <class U, class... A>
    void construct(U* P, A&&... Args) {
      ::new (static_cast<void*>(P)) U(std::forward<A>(Args)...);
    }
  };
  std::vector<DWORD, TNoInitAlloc<DWORD>> FPixels;
  TRect FDamage{};
};

using TSurfacePtr = std::shared_ptr<TSurface>;

constexpr DWORD ColorToPixel(COLORREF C) noexcept {
  return ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF);
}
constexpr COLORREF PixelToColor(DWORD P) noexcept {
  return ((P & 0xFF) << 16) | (P & 0xFF00) | ((P >> 16) & 0xFF);
}
