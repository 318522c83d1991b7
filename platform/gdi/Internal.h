#pragma once
// Internal to the drawing layer: the handle table, the objects behind handles, the DC and its state,
// and the pixel painters shared by the drawing files. Not for other layers.

#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gdi/DC.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"

namespace zv::detail {

enum class GdiKind { Pen, Brush, Font, Bitmap, Region, Palette, DC, ImageList };

struct GdiObject {
  explicit GdiObject(GdiKind K) : Kind(K) {}
  virtual ~GdiObject() = default;
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;
  GdiKind Kind;
  bool Stock = false;
  // How many DC states (current and saved) hold this object; DeleteObject refuses while any does.
  // Stock objects are not counted: they are never freed.
  std::atomic<int> Selections{0};
};

struct PenObject : GdiObject {
  PenObject() : GdiObject(GdiKind::Pen) {}
  DWORD Style = PS_SOLID;  // full style word (type, end cap, join, style)
  int Width = 1;
  COLORREF Color = 0;
  bool Extended = false;
  LOGBRUSH Brush{};
  int LineStyle() const noexcept { return int(Style & PS_STYLE_MASK); }
};

struct BrushObject : GdiObject {
  BrushObject() : GdiObject(GdiKind::Brush) {}
  UINT Style = BS_SOLID;
  COLORREF Color = 0;
  int Hatch = 0;
  int SysColorIndex = -1;  // a system colour brush follows the table
  std::shared_ptr<TSurface> Pattern;
  bool PatternMono = false;
  HBITMAP PatternSource = nullptr;  // reported by GetObject
  COLORREF CurrentColor() const;
};

struct FontInfo;  // pango side, Text.cpp

struct FontObject : GdiObject {
  FontObject() : GdiObject(GdiKind::Font) {}
  LOGFONT Log{};
  std::shared_ptr<FontInfo> Info;  // made on first use
};

struct BitmapObject : GdiObject {
  BitmapObject() : GdiObject(GdiKind::Bitmap) {}
  TSurfacePtr Surface;
  bool Mono = false;
  bool DIBSection = false;
  HDC SelectedInto = nullptr;
  TSize Dimension{};
};

struct RegionObject : GdiObject {
  RegionObject() : GdiObject(GdiKind::Region) {}
  TRegionData Data;
};

struct PaletteObject : GdiObject {
  PaletteObject() : GdiObject(GdiKind::Palette) {}
  std::vector<COLORREF> Entries;  // empty for the default palette
};

// An object selected into a DC state: its handle, and the object itself, which cannot be freed while a
// state holds it. Copying, assigning and destroying a state keep the objects' selection counts, so
// SaveDC, RestoreDC and DeleteDC need no bookkeeping of their own.
template <class HandleType, class ObjectType>
class TSelected {
 public:
  TSelected() = default;
  TSelected(const TSelected& Other) noexcept : FHandle(Other.FHandle), FObject(Other.FObject) { Retain(FObject); }
  TSelected(TSelected&& Other) noexcept
      : FHandle(std::exchange(Other.FHandle, nullptr)), FObject(std::exchange(Other.FObject, nullptr)) {}
  TSelected& operator=(const TSelected& Other) noexcept {
    Set(Other.FHandle, Other.FObject);
    return *this;
  }
  TSelected& operator=(TSelected&& Other) noexcept {
    if (this != &Other) {
      Release(FObject);
      FHandle = std::exchange(Other.FHandle, nullptr);
      FObject = std::exchange(Other.FObject, nullptr);
    }
    return *this;
  }
  ~TSelected() { Release(FObject); }

  // Object is the live object behind Handle (nullptr with it).
  void Set(HandleType Handle, ObjectType* Object) noexcept {
    Retain(Object);
    Release(FObject);
    FHandle = Handle;
    FObject = Object;
  }
  HandleType Handle() const noexcept { return FHandle; }
  ObjectType* Object() const noexcept { return FObject; }

 private:
  static void Retain(GdiObject* O) noexcept {
    if (O && !O->Stock) O->Selections.fetch_add(1, std::memory_order_relaxed);
  }
  // Released so that a DeleteObject on another thread that sees the count drop sees the uses before it.
  static void Release(GdiObject* O) noexcept {
    if (O && !O->Stock) O->Selections.fetch_sub(1, std::memory_order_release);
  }

  HandleType FHandle = nullptr;
  ObjectType* FObject = nullptr;
};

struct DCState {
  TSelected<HPEN, PenObject> Pen;
  TSelected<HBRUSH, BrushObject> Brush;
  TSelected<HFONT, FontObject> Font;
  TSelected<HBITMAP, BitmapObject> Bitmap;  // memory DCs
  TSelected<HPALETTE, PaletteObject> Palette;
  COLORREF TextColor = 0x000000;
  COLORREF BkColor = 0xFFFFFF;
  int BkMode = OPAQUE;
  int Rop2 = R2_COPYPEN;
  int StretchMode = BLACKONWHITE;
  int PolyFillMode = ALTERNATE;
  UINT TextAlign = TA_LEFT | TA_TOP;
  int CharExtra = 0;
  TPoint BrushOrg{};
  TPoint ViewportOrg{};
  TPoint WindowOrg{};
  TPoint CurrentPos{};
  std::optional<TRegionData> Clip;  // device coordinates
};

struct DCObject : GdiObject {
  DCObject() : GdiObject(GdiKind::DC) {}
  bool Memory = false;
  TSurfacePtr Surface;  // window, screen or the selected bitmap's
  TPoint Origin{};      // surface point of device (0,0)
  TRegionData Visible;  // surface coordinates
  HWND Window = nullptr;
  DCState State;
  std::vector<DCState> Saved;

  // The area drawing may touch, in surface coordinates; recomputed when something it depends on changes.
  const TRegionData& EffectiveClip();
  void InvalidateClip() noexcept { FClipValid = false; }
  bool IsMono() const;

  // Logical to surface coordinates.
  int SX(int X) const noexcept { return X - State.WindowOrg.X + State.ViewportOrg.X + Origin.X; }
  int SY(int Y) const noexcept { return Y - State.WindowOrg.Y + State.ViewportOrg.Y + Origin.Y; }
  TPoint ToSurface(TPoint P) const noexcept { return {SX(P.X), SY(P.Y)}; }
  TRect ToSurface(const TRect& R) const noexcept { return {SX(R.Left), SY(R.Top), SX(R.Right), SY(R.Bottom)}; }
  // Logical to device coordinates.
  TPoint ToDevice(TPoint P) const noexcept {
    return {P.X - State.WindowOrg.X + State.ViewportOrg.X, P.Y - State.WindowOrg.Y + State.ViewportOrg.Y};
  }

 private:
  TRegionData FEffective;
  bool FClipValid = false;
};

// A colour as D draws it: PALETTEINDEX(i) is entry i of the palette selected into D (the default
// palette's colours when that has no such entry), system colours and PALETTERGB plain RGB.
COLORREF ResolveColor(const DCObject* D, COLORREF Color);

// Handle table. Serial numbers start above 256 so small integers (system colour brushes passed as
// COLOR_xxx + 1) are never valid handles.
void* AddObject(std::unique_ptr<GdiObject> Object);
GdiObject* FindObject(const void* Handle);
void RemoveObject(const void* Handle);
template <class T>
T* Find(const void* Handle, GdiKind Kind) {
  GdiObject* O = FindObject(Handle);
  return O && O->Kind == Kind ? static_cast<T*>(O) : nullptr;
}
inline DCObject* FindDC(HDC DC) { return Find<DCObject>(DC, GdiKind::DC); }
inline PenObject* FindPen(const void* H) { return Find<PenObject>(H, GdiKind::Pen); }
inline BrushObject* FindBrush(const void* H) { return Find<BrushObject>(H, GdiKind::Brush); }
inline FontObject* FindFont(const void* H) { return Find<FontObject>(H, GdiKind::Font); }
inline BitmapObject* FindBitmap(const void* H) { return Find<BitmapObject>(H, GdiKind::Bitmap); }
inline RegionObject* FindRegion(const void* H) { return Find<RegionObject>(H, GdiKind::Region); }

HBITMAP StockBitmap();  // the 1x1 monochrome bitmap of fresh memory DCs
// A fresh DC's black pen, white brush, system font and default palette.
void SelectDefaultObjects(DCState& S);
PenObject* CurrentPen(DCObject* D);
BrushObject* CurrentBrush(DCObject* D);
FontObject* CurrentFont(DCObject* D);
// A FillRect-style brush argument: a handle or COLOR_xxx + 1.
BrushObject* BrushArgument(HBRUSH Brush);

// Nearest of black and white, for monochrome targets.
constexpr DWORD MonoPixel(DWORD P) noexcept {
  return ((P >> 16) & 0xFF) + ((P >> 8) & 0xFF) + (P & 0xFF) > 382 ? 0xFFFFFF : 0;
}

// Packed rows of the device-independent layouts (1, 4, 8, 24 and 32 bits per pixel), shared by
// GetDIBits/SetDIBits, CreateBitmap and the BMP codec. A value is a colour-table index up to 8 bits and
// 0x00RRGGBB above; bytes are blue, green, red (and an unused fourth).
inline size_t DibRowBytes(size_t Width, int Bits) noexcept { return (Width * size_t(Bits) + 31) / 32 * 4; }
inline DWORD GetDibValue(const BYTE* Row, size_t X, int Bits) noexcept {
  switch (Bits) {
    case 1: return (Row[X / 8] >> (7 - X % 8)) & 1;
    case 4: return (Row[X / 2] >> (X % 2 ? 0 : 4)) & 0xF;
    case 8: return Row[X];
    case 24: Row += X * 3; break;
    default: Row += X * 4; break;
  }
  return DWORD(Row[0]) | DWORD(Row[1]) << 8 | DWORD(Row[2]) << 16;
}
// Below 8 bits the value is or-ed in, so the row starts zeroed.
inline void PutDibValue(BYTE* Row, size_t X, int Bits, DWORD V) noexcept {
  switch (Bits) {
    case 1:
      if (V) Row[X / 8] |= BYTE(0x80 >> (X % 8));
      return;
    case 4: Row[X / 2] |= X % 2 ? BYTE(V & 0xF) : BYTE(V << 4); return;
    case 8: Row[X] = BYTE(V); return;
    case 24: Row += X * 3; break;
    default: Row += X * 4; break;
  }
  Row[0] = BYTE(V), Row[1] = BYTE(V >> 8), Row[2] = BYTE(V >> 16);
}
// The 16 standard colours, as the 4-bit colour table.
const std::vector<DWORD>& StandardColors16();
// Index of the entry of Table nearest to P (squared RGB distance; the first of equals).
BYTE NearestColorIndex(const std::vector<DWORD>& Table, DWORD P) noexcept;

// Pattern source for fills: solid, hatched or bitmap, aligned to the brush origin.
struct BrushSampler {
  enum class Kind { None, Solid, Pattern, Hatch } Type = Kind::None;
  DWORD Solid = 0;
  const TSurface* Pattern = nullptr;
  bool PatternMono = false;
  DWORD Fore = 0, Back = 0;  // mono pattern 0 bits / hatch lines, and 1 bits / hatch background
  bool TransparentBack = false;  // hatch background skipped in TRANSPARENT mode
  int Hatch = 0;
  int OrgX = 0, OrgY = 0;  // surface point where pattern (0,0) lands
  bool MonoTarget = false;

  // Pattern pixel at surface point (X, Y); Skip set for transparent hatch background.
  DWORD At(int X, int Y, bool& Skip) const noexcept;
  bool IsNull() const noexcept { return Type == Kind::None; }
  // Horizontal repeat of the pattern, and where surface column X falls in it.
  int Period() const noexcept;
  int Phase(int X) const noexcept;
  // One period of row Y: Values[I] and Skips[I] for phase I.
  void RowPeriod(int Y, DWORD* Values, bool* Skips) const noexcept;
};
BrushSampler MakeSampler(DCObject* D, BrushObject* B);

DWORD Rop2Apply(int Rop2, DWORD P, DWORD D) noexcept;
DWORD Rop3Apply(BYTE Rop, DWORD P, DWORD S, DWORD D) noexcept;

// Ternary raster operations without branches per pixel: a multiplexer tree over the truth table.
struct Rop3Eval {
  DWORD M[8];
  explicit Rop3Eval(BYTE Rop) noexcept {
    for (int I = 0; I < 8; ++I) M[I] = (Rop >> I) & 1 ? 0xFFFFFFFFu : 0u;
  }
  static DWORD Mux(DWORD C, DWORD A, DWORD B) noexcept { return B ^ ((A ^ B) & C); }
  DWORD operator()(DWORD P, DWORD S, DWORD D) const noexcept {
    const DWORD P1 = Mux(S, Mux(D, M[7], M[6]), Mux(D, M[5], M[4]));
    const DWORD P0 = Mux(S, Mux(D, M[3], M[2]), Mux(D, M[1], M[0]));
    return Mux(P, P1, P0) & 0xFFFFFF;
  }
};

// Fills a region (surface coordinates, already clipped or not) with the sampler through a mix mode.
void FillRegionWith(DCObject* D, const TRegionData& Area, const BrushSampler& S, int Rop2);
// Pixel with mix mode, clipped.
void PlotPixel(DCObject* D, const TRegionData& Clip, int X, int Y, DWORD P, int Rop2);

}  // namespace zv::detail
