#include "platform/gdi/DC.h"

#include <atomic>
#include <utility>

#include "platform/gdi/Internal.h"

using namespace zv::detail;

namespace zv::detail {

const TRegionData& DCObject::EffectiveClip() {
  if (!FClipValid) {
    const TRect Bounds = Surface ? Surface->BoundsRect() : TRect{};
    FEffective = Visible.Intersect(Bounds);
    if (State.Clip) {
      TRegionData C = *State.Clip;
      C.Offset(Origin.X, Origin.Y);
      FEffective = FEffective.Intersect(C);
    }
    FClipValid = true;
  }
  return FEffective;
}

bool DCObject::IsMono() const {
  if (!Memory) return false;
  auto* B = State.Bitmap.Object();
  return !B || B->Mono;
}

}  // namespace zv::detail

namespace {

DCObject* NewDC(bool Memory, HDC& Handle) {
  auto D = std::make_unique<DCObject>();
  D->Memory = Memory;
  SelectDefaultObjects(D->State);
  DCObject* Raw = D.get();
  Handle = static_cast<HDC>(AddObject(std::move(D)));
  return Raw;
}

// The clip region given in logical coordinates, as device coordinates.
TRect LogicalToDevice(DCObject* D, int Left, int Top, int Right, int Bottom) {
  const TPoint A = D->ToDevice({Left, Top}), B = D->ToDevice({Right, Bottom});
  return {std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y)};
}

// The current clip as a region in device coordinates: the DC's clip region, or everything visible.
TRegionData ClipOrVisible(DCObject* D) {
  if (D->State.Clip) return *D->State.Clip;
  TRegionData V = D->EffectiveClip();
  V.Offset(-D->Origin.X, -D->Origin.Y);
  return V;
}

int SetClip(DCObject* D, std::optional<TRegionData> Clip) {
  D->State.Clip = std::move(Clip);
  D->InvalidateClip();
  return D->EffectiveClip().Kind();
}

}  // namespace

HDC CreateSurfaceDC(TSurfacePtr Surface, TPoint Origin, const TRegionData& Visible) {
  HDC H = nullptr;
  DCObject* D = NewDC(false, H);
  D->Surface = std::move(Surface);
  D->Origin = Origin;
  D->Visible = Visible;
  return H;
}

BOOL SetDCVisibleRegion(HDC DC, TPoint Origin, const TRegionData& Visible) {
  DCObject* D = FindDC(DC);
  if (!D || D->Memory) return FALSE;
  D->Origin = Origin;
  D->Visible = Visible;
  D->InvalidateClip();
  return TRUE;
}

BOOL SetDCSurface(HDC DC, TSurfacePtr Surface, TPoint Origin, const TRegionData& Visible) {
  DCObject* D = FindDC(DC);
  if (!D || D->Memory) return FALSE;
  D->Surface = std::move(Surface);
  return SetDCVisibleRegion(DC, Origin, Visible);
}

BOOL SetDCWindow(HDC DC, HWND Window) {
  DCObject* D = FindDC(DC);
  if (!D) return FALSE;
  D->Window = Window;
  return TRUE;
}

HWND WindowFromDC(HDC DC) {
  DCObject* D = FindDC(DC);
  return D ? D->Window : nullptr;
}

TSurface* GetDCSurface(HDC DC) {
  DCObject* D = FindDC(DC);
  return D ? D->Surface.get() : nullptr;
}

BOOL GetDCOrgEx(HDC DC, TPoint* Origin) {
  DCObject* D = FindDC(DC);
  if (!D || !Origin) return FALSE;
  *Origin = D->Origin;
  return TRUE;
}

HDC CreateCompatibleDC(HDC Like) {
  if (Like && !FindDC(Like)) return nullptr;
  HDC H = nullptr;
  NewDC(true, H);
  SelectObject(H, StockBitmap());
  return H;
}

BOOL DeleteDC(HDC DC) {
  DCObject* D = FindDC(DC);
  if (!D) return FALSE;
  auto Release = [](const DCState& S) {
    if (auto* B = S.Bitmap.Object()) B->SelectedInto = nullptr;
  };
  Release(D->State);
  for (const auto& S : D->Saved) Release(S);
  RemoveObject(DC);  // its states let go of their objects
  return TRUE;
}

int SaveDC(HDC DC) {
  DCObject* D = FindDC(DC);
  if (!D) return 0;
  D->Saved.push_back(D->State);
  return int(D->Saved.size());
}

BOOL RestoreDC(HDC DC, int Level) {
  DCObject* D = FindDC(DC);
  if (!D) return FALSE;
  const int N = int(D->Saved.size());
  const int Target = Level < 0 ? N + Level + 1 : Level;  // the SaveDC number to go back to
  if (Target < 1 || Target > N) return FALSE;
  DCState S = std::move(D->Saved[size_t(Target - 1)]);
  D->Saved.resize(size_t(Target - 1));
  // A memory DC changes bitmaps through SelectObject, which keeps track of the DC a bitmap is in.
  const auto OldBitmap = D->State.Bitmap;
  const HBITMAP Wanted = S.Bitmap.Handle();
  D->State = std::move(S);
  if (D->Memory && Wanted != OldBitmap.Handle()) {
    D->State.Bitmap = OldBitmap;
    SelectObject(DC, Wanted);
  }
  D->InvalidateClip();
  return TRUE;
}

namespace {
std::atomic<int> ScreenBitsPerPixel{32};
}

void SetScreenBitsPerPixel(int Bits) { ScreenBitsPerPixel = Bits > 0 ? Bits : 32; }

int GetDeviceCaps(HDC DC, int Index) {
  DCObject* D = FindDC(DC);
  if (!D) return 0;
  switch (Index) {
    case HORZRES: return D->Surface ? D->Surface->Width() : 0;
    case VERTRES: return D->Surface ? D->Surface->Height() : 0;
    case BITSPIXEL: return ScreenBitsPerPixel;  // the screen's, even for a memory DC holding a monochrome bitmap
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case RASTERCAPS: return 0x0001 | 0x0008 | 0x0800;  // bit blits, bitmaps over 64K, stretch blits
    case LOGPIXELSX:
    case LOGPIXELSY: return ScreenDpi;
    case SIZEPALETTE: return 0;
    default: return 0;
  }
}

#define ZV_DC_SETTER(Name, GetName, Type, Field, Invalid)  \
  Type Name(HDC DC, Type Value) {                          \
    DCObject* D = FindDC(DC);                              \
    if (!D) return Invalid;                                \
    return std::exchange(D->State.Field, Value);           \
  }                                                        \
  Type GetName(HDC DC) {                                   \
    DCObject* D = FindDC(DC);                              \
    return D ? D->State.Field : Invalid;                   \
  }

ZV_DC_SETTER(SetTextAlign, GetTextAlign, UINT, TextAlign, UINT(0xFFFFFFFF))
ZV_DC_SETTER(SetTextCharacterExtra, GetTextCharacterExtra, int, CharExtra, 0x80000000)
#undef ZV_DC_SETTER

COLORREF SetTextColor(HDC DC, COLORREF Color) {
  DCObject* D = FindDC(DC);
  if (!D) return CLR_INVALID;
  return std::exchange(D->State.TextColor, ResolveColor(D, Color));
}
COLORREF GetTextColor(HDC DC) {
  DCObject* D = FindDC(DC);
  return D ? D->State.TextColor : CLR_INVALID;
}
COLORREF SetBkColor(HDC DC, COLORREF Color) {
  DCObject* D = FindDC(DC);
  if (!D) return CLR_INVALID;
  return std::exchange(D->State.BkColor, ResolveColor(D, Color));
}
COLORREF GetBkColor(HDC DC) {
  DCObject* D = FindDC(DC);
  return D ? D->State.BkColor : CLR_INVALID;
}

namespace {

int SetMode(HDC DC, int DCState::*Field, int Value, int Min, int Max) {
  DCObject* D = FindDC(DC);
  if (!D || Value < Min || Value > Max) return 0;
  return std::exchange(D->State.*Field, Value);
}

int GetMode(HDC DC, int DCState::*Field) {
  DCObject* D = FindDC(DC);
  return D ? D->State.*Field : 0;
}

BOOL SetPoint(HDC DC, TPoint DCState::*Field, TPoint Value, TPoint* Old) {
  DCObject* D = FindDC(DC);
  if (!D) return FALSE;
  if (Old) *Old = D->State.*Field;
  D->State.*Field = Value;
  return TRUE;
}

BOOL GetPoint(HDC DC, TPoint DCState::*Field, TPoint* Out) {
  DCObject* D = FindDC(DC);
  if (!D || !Out) return FALSE;
  *Out = D->State.*Field;
  return TRUE;
}

}  // namespace

int SetBkMode(HDC DC, int Mode) { return SetMode(DC, &DCState::BkMode, Mode, TRANSPARENT, OPAQUE); }
int GetBkMode(HDC DC) { return GetMode(DC, &DCState::BkMode); }
int SetROP2(HDC DC, int Mode) { return SetMode(DC, &DCState::Rop2, Mode, R2_BLACK, R2_WHITE); }
int GetROP2(HDC DC) { return GetMode(DC, &DCState::Rop2); }
int SetStretchBltMode(HDC DC, int Mode) { return SetMode(DC, &DCState::StretchMode, Mode, BLACKONWHITE, HALFTONE); }
int GetStretchBltMode(HDC DC) { return GetMode(DC, &DCState::StretchMode); }
int SetPolyFillMode(HDC DC, int Mode) { return SetMode(DC, &DCState::PolyFillMode, Mode, ALTERNATE, WINDING); }
int GetPolyFillMode(HDC DC) { return GetMode(DC, &DCState::PolyFillMode); }

BOOL SetBrushOrgEx(HDC DC, int X, int Y, TPoint* Old) { return SetPoint(DC, &DCState::BrushOrg, {X, Y}, Old); }
BOOL GetBrushOrgEx(HDC DC, TPoint* Org) { return GetPoint(DC, &DCState::BrushOrg, Org); }
BOOL SetViewportOrgEx(HDC DC, int X, int Y, TPoint* Old) { return SetPoint(DC, &DCState::ViewportOrg, {X, Y}, Old); }
BOOL GetViewportOrgEx(HDC DC, TPoint* Org) { return GetPoint(DC, &DCState::ViewportOrg, Org); }
BOOL OffsetViewportOrgEx(HDC DC, int Dx, int Dy, TPoint* Old) {
  DCObject* D = FindDC(DC);
  if (!D) return FALSE;
  return SetViewportOrgEx(DC, D->State.ViewportOrg.X + Dx, D->State.ViewportOrg.Y + Dy, Old);
}
BOOL SetWindowOrgEx(HDC DC, int X, int Y, TPoint* Old) { return SetPoint(DC, &DCState::WindowOrg, {X, Y}, Old); }
BOOL GetWindowOrgEx(HDC DC, TPoint* Org) { return GetPoint(DC, &DCState::WindowOrg, Org); }
BOOL OffsetWindowOrgEx(HDC DC, int Dx, int Dy, TPoint* Old) {
  DCObject* D = FindDC(DC);
  if (!D) return FALSE;
  return SetWindowOrgEx(DC, D->State.WindowOrg.X + Dx, D->State.WindowOrg.Y + Dy, Old);
}
BOOL MoveToEx(HDC DC, int X, int Y, TPoint* Old) { return SetPoint(DC, &DCState::CurrentPos, {X, Y}, Old); }
BOOL GetCurrentPositionEx(HDC DC, TPoint* Pos) { return GetPoint(DC, &DCState::CurrentPos, Pos); }

BOOL LPtoDP(HDC DC, TPoint* Points, int Count) {
  DCObject* D = FindDC(DC);
  if (!D || (!Points && Count > 0)) return FALSE;
  for (int I = 0; I < Count; ++I) Points[I] = D->ToDevice(Points[I]);
  return TRUE;
}

BOOL DPtoLP(HDC DC, TPoint* Points, int Count) {
  DCObject* D = FindDC(DC);
  if (!D || (!Points && Count > 0)) return FALSE;
  const int Dx = D->State.WindowOrg.X - D->State.ViewportOrg.X, Dy = D->State.WindowOrg.Y - D->State.ViewportOrg.Y;
  for (int I = 0; I < Count; ++I) Points[I] = {Points[I].X + Dx, Points[I].Y + Dy};
  return TRUE;
}

// Clipping.

int SelectClipRgn(HDC DC, HRGN Rgn) { return ExtSelectClipRgn(DC, Rgn, RGN_COPY); }

int ExtSelectClipRgn(HDC DC, HRGN Rgn, int Mode) {
  DCObject* D = FindDC(DC);
  if (!D || Mode < RGN_AND || Mode > RGN_COPY) return ERROR;
  auto* R = FindRegion(Rgn);
  if (!R) {
    if (Mode != RGN_COPY || Rgn) return ERROR;
    return SetClip(D, std::nullopt);
  }
  if (Mode == RGN_COPY) return SetClip(D, R->Data);
  return SetClip(D, ClipOrVisible(D).Combine(R->Data, Mode));
}

int GetClipRgn(HDC DC, HRGN Rgn) {
  DCObject* D = FindDC(DC);
  if (!D || !FindRegion(Rgn)) return -1;
  if (!D->State.Clip) return 0;
  SetRegionData(Rgn, *D->State.Clip);
  return 1;
}

int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom) {
  DCObject* D = FindDC(DC);
  if (!D) return ERROR;
  return SetClip(D, ClipOrVisible(D).Intersect(LogicalToDevice(D, Left, Top, Right, Bottom)));
}

int ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom) {
  DCObject* D = FindDC(DC);
  if (!D) return ERROR;
  return SetClip(D, ClipOrVisible(D).Subtract(TRegionData(LogicalToDevice(D, Left, Top, Right, Bottom))));
}

int OffsetClipRgn(HDC DC, int Dx, int Dy) {
  DCObject* D = FindDC(DC);
  if (!D) return ERROR;
  if (!D->State.Clip) return D->EffectiveClip().Kind();
  TRegionData C = *D->State.Clip;
  C.Offset(Dx, Dy);
  return SetClip(D, std::move(C));
}

int GetClipBox(HDC DC, TRect* R) {
  DCObject* D = FindDC(DC);
  if (!D || !R) return ERROR;
  const TRegionData& C = D->EffectiveClip();
  TRect B = C.Box();
  // Surface to logical.
  const int Dx = -D->Origin.X - D->State.ViewportOrg.X + D->State.WindowOrg.X;
  const int Dy = -D->Origin.Y - D->State.ViewportOrg.Y + D->State.WindowOrg.Y;
  if (C.IsEmpty())
    *R = {};
  else
    *R = {B.Left + Dx, B.Top + Dy, B.Right + Dx, B.Bottom + Dy};
  return C.Kind();
}

BOOL RectVisible(HDC DC, const TRect* R) {
  DCObject* D = FindDC(DC);
  if (!D || !R) return FALSE;
  const TPoint A = D->ToSurface(TPoint{R->Left, R->Top}), B = D->ToSurface(TPoint{R->Right, R->Bottom});
  return D->EffectiveClip().Intersects({std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y)});
}

BOOL PtVisible(HDC DC, int X, int Y) {
  DCObject* D = FindDC(DC);
  if (!D) return FALSE;
  return D->EffectiveClip().Contains(D->SX(X), D->SY(Y));
}

// Palettes: realizing has nothing to do at 32 bits per pixel; the selected palette's entries are what
// PALETTEINDEX colours draw with.

HPALETTE CreatePalette(const LOGPALETTE* Palette) {
  if (!Palette) return nullptr;
  auto P = std::make_unique<PaletteObject>();
  // The entries run past the declared one-element array, as the structure is meant to be used.
  const PALETTEENTRY* Entry = Palette->palPalEntry;
  for (WORD I = 0; I < Palette->palNumEntries; ++I)
    P->Entries.push_back(RGB(Entry[I].peRed, Entry[I].peGreen, Entry[I].peBlue));
  return static_cast<HPALETTE>(AddObject(std::move(P)));
}

HPALETTE SelectPalette(HDC DC, HPALETTE Palette, BOOL ForceBackground) {
  (void)ForceBackground;
  DCObject* D = FindDC(DC);
  auto* P = Find<PaletteObject>(Palette, GdiKind::Palette);
  if (!D || !P) return nullptr;
  const HPALETTE Old = D->State.Palette.Handle();
  D->State.Palette.Set(Palette, P);
  return Old;
}

UINT RealizePalette(HDC DC) { return FindDC(DC) ? 0 : UINT(-1); }

BOOL UpdateColors(HDC DC) { return FindDC(DC) ? TRUE : FALSE; }
