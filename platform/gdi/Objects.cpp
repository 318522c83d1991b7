#include "platform/gdi/Objects.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/gdi/Internal.h"

using namespace zv::detail;

// Handle table.

namespace {

struct HandleTable {
  std::mutex Lock;
  std::unordered_map<std::uintptr_t, std::unique_ptr<GdiObject>> Objects;
  std::uintptr_t NextSerial = 0x1000;
};

HandleTable& Table() {
  static HandleTable* T = new HandleTable;  // lives to the end; stock objects are never freed
  return *T;
}

}  // namespace

namespace zv::detail {

void* AddObject(std::unique_ptr<GdiObject> Object) {
  auto& T = Table();
  std::lock_guard<std::mutex> G(T.Lock);
  const std::uintptr_t Serial = T.NextSerial;
  T.NextSerial += 4;
  T.Objects.emplace(Serial, std::move(Object));
  return reinterpret_cast<void*>(Serial);
}

GdiObject* FindObject(const void* Handle) {
  auto& T = Table();
  std::lock_guard<std::mutex> G(T.Lock);
  auto It = T.Objects.find(reinterpret_cast<std::uintptr_t>(Handle));
  return It == T.Objects.end() ? nullptr : It->second.get();
}

void RemoveObject(const void* Handle) {
  std::unique_ptr<GdiObject> Dead;
  auto& T = Table();
  {
    std::lock_guard<std::mutex> G(T.Lock);
    auto It = T.Objects.find(reinterpret_cast<std::uintptr_t>(Handle));
    if (It == T.Objects.end()) return;
    Dead = std::move(It->second);
    T.Objects.erase(It);
  }
}

COLORREF BrushObject::CurrentColor() const { return SysColorIndex >= 0 ? GetSysColor(SysColorIndex) : Color; }

}  // namespace zv::detail

int GdiObjectCount() {
  auto& T = Table();
  std::lock_guard<std::mutex> G(T.Lock);
  return int(std::count_if(T.Objects.begin(), T.Objects.end(), [](auto& P) { return !P.second->Stock; }));
}

// Stock objects.

namespace {

HGDIOBJ MakeStockPen(int Style, COLORREF Color) {
  auto P = std::make_unique<PenObject>();
  P->Stock = true;
  P->Style = DWORD(Style);
  P->Color = Color;
  return AddObject(std::move(P));
}

HGDIOBJ MakeStockBrush(UINT Style, COLORREF Color) {
  auto B = std::make_unique<BrushObject>();
  B->Stock = true;
  B->Style = Style;
  B->Color = Color;
  return AddObject(std::move(B));
}

HGDIOBJ MakeStockFont(const char* Face, int Height, int Weight, BYTE Pitch) {
  auto F = std::make_unique<FontObject>();
  F->Stock = true;
  F->Log.lfHeight = Height;
  F->Log.lfWeight = Weight;
  F->Log.lfPitchAndFamily = Pitch;
  std::strncpy(F->Log.lfFaceName, Face, LF_FACESIZE - 1);
  return AddObject(std::move(F));
}

struct StockObjects {
  HGDIOBJ Items[DEFAULT_GUI_FONT + 1] = {};
  HBITMAP MonoBitmap = nullptr;
  // A fresh DC's objects, found once.
  PenObject* DefaultPen = nullptr;
  BrushObject* DefaultBrush = nullptr;
  FontObject* DefaultFont = nullptr;
  PaletteObject* DefaultPalette = nullptr;
  StockObjects() {
    Items[WHITE_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    Items[LTGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
    Items[GRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
    Items[DKGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
    Items[BLACK_BRUSH] = MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
    Items[NULL_BRUSH] = MakeStockBrush(BS_NULL, 0);
    Items[WHITE_PEN] = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
    Items[BLACK_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
    Items[NULL_PEN] = MakeStockPen(PS_NULL, 0);
    Items[OEM_FIXED_FONT] = MakeStockFont("Courier New", -13, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    Items[ANSI_FIXED_FONT] = MakeStockFont("Courier New", -13, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    Items[ANSI_VAR_FONT] = MakeStockFont("MS Sans Serif", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    Items[SYSTEM_FONT] = MakeStockFont("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
    Items[DEVICE_DEFAULT_FONT] = MakeStockFont("System", 16, FW_BOLD, VARIABLE_PITCH | FF_SWISS);
    Items[SYSTEM_FIXED_FONT] = MakeStockFont("Courier New", -13, FW_NORMAL, FIXED_PITCH | FF_MODERN);
    Items[DEFAULT_GUI_FONT] = MakeStockFont("MS Sans Serif", -11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS);
    auto Pal = std::make_unique<PaletteObject>();
    Pal->Stock = true;
    Items[DEFAULT_PALETTE] = AddObject(std::move(Pal));
    auto Bmp = std::make_unique<BitmapObject>();
    Bmp->Stock = true;
    Bmp->Mono = true;
    Bmp->Surface = std::make_shared<TSurface>(1, 1);
    MonoBitmap = static_cast<HBITMAP>(AddObject(std::move(Bmp)));
    DefaultPen = FindPen(Items[BLACK_PEN]);
    DefaultBrush = FindBrush(Items[WHITE_BRUSH]);
    DefaultFont = FindFont(Items[SYSTEM_FONT]);
    DefaultPalette = Find<PaletteObject>(Items[DEFAULT_PALETTE], GdiKind::Palette);
  }
};

StockObjects& Stock() {
  static StockObjects S;
  return S;
}

}  // namespace

HGDIOBJ GetStockObject(int Index) {
  if (Index < 0 || Index > DEFAULT_GUI_FONT) return nullptr;
  return Stock().Items[Index];
}

namespace zv::detail {

HBITMAP StockBitmap() { return Stock().MonoBitmap; }

void SelectDefaultObjects(DCState& S) {
  const StockObjects& K = Stock();
  S.Pen.Set(static_cast<HPEN>(K.Items[BLACK_PEN]), K.DefaultPen);
  S.Brush.Set(static_cast<HBRUSH>(K.Items[WHITE_BRUSH]), K.DefaultBrush);
  S.Font.Set(static_cast<HFONT>(K.Items[SYSTEM_FONT]), K.DefaultFont);
  S.Palette.Set(static_cast<HPALETTE>(K.Items[DEFAULT_PALETTE]), K.DefaultPalette);
}

PenObject* CurrentPen(DCObject* D) {
  if (auto* P = D->State.Pen.Object()) return P;
  return FindPen(GetStockObject(BLACK_PEN));
}

BrushObject* CurrentBrush(DCObject* D) {
  if (auto* B = D->State.Brush.Object()) return B;
  return FindBrush(GetStockObject(WHITE_BRUSH));
}

FontObject* CurrentFont(DCObject* D) {
  if (auto* F = D->State.Font.Object()) return F;
  return FindFont(GetStockObject(SYSTEM_FONT));
}

BrushObject* BrushArgument(HBRUSH Brush) {
  const auto V = reinterpret_cast<std::uintptr_t>(Brush);
  if (V >= 1 && V <= COLOR_ENDCOLORS + 1) return FindBrush(GetSysColorBrush(int(V - 1)));
  return FindBrush(Brush);
}

}  // namespace zv::detail

// Pens and brushes keep a PALETTEINDEX colour as such: the DC they draw on resolves it.
static COLORREF KeptColor(COLORREF Color) { return (Color >> 24) == 1 ? Color & 0x0100FFFF : Color & 0xFFFFFF; }

// Pens.

HPEN CreatePen(int Style, int Width, COLORREF Color) {
  if (Style < 0 || DWORD(Style) > PS_INSIDEFRAME) return nullptr;
  auto P = std::make_unique<PenObject>();
  P->Style = DWORD(Style);
  P->Width = std::clamp(Width, 0, 4096);
  P->Color = KeptColor(Color);
  // Styled lines are only drawn one pixel wide; wider ones draw solid.
  if (P->Width > 1 && DWORD(Style) >= PS_DASH && DWORD(Style) <= PS_DASHDOTDOT) P->Style = PS_SOLID;
  return static_cast<HPEN>(AddObject(std::move(P)));
}

HPEN CreatePenIndirect(const LOGPEN* Pen) {
  return Pen ? CreatePen(int(Pen->lopnStyle), Pen->lopnWidth.X, Pen->lopnColor) : nullptr;
}

HPEN ExtCreatePen(DWORD Style, DWORD Width, const LOGBRUSH* Brush, DWORD StyleCount, const DWORD* Styles) {
  (void)StyleCount;
  (void)Styles;
  if (!Brush) return nullptr;
  const DWORD Line = Style & PS_STYLE_MASK;
  if (Line > PS_ALTERNATE || Line == PS_USERSTYLE) return nullptr;
  const bool Cosmetic = (Style & PS_TYPE_MASK) == PS_COSMETIC;
  if (Cosmetic && Width != 1) return nullptr;
  if (!Cosmetic && Line == PS_ALTERNATE) return nullptr;
  auto P = std::make_unique<PenObject>();
  P->Style = Style;
  P->Width = int(std::min<DWORD>(Width, 4096));
  P->Color = KeptColor(Brush->lbColor);
  P->Extended = true;
  P->Brush = *Brush;
  return static_cast<HPEN>(AddObject(std::move(P)));
}

// Brushes.

HBRUSH CreateSolidBrush(COLORREF Color) {
  auto B = std::make_unique<BrushObject>();
  B->Color = KeptColor(Color);
  return static_cast<HBRUSH>(AddObject(std::move(B)));
}

HBRUSH CreateHatchBrush(int Hatch, COLORREF Color) {
  if (Hatch < HS_HORIZONTAL || Hatch > HS_DIAGCROSS) return nullptr;
  auto B = std::make_unique<BrushObject>();
  B->Style = BS_HATCHED;
  B->Hatch = Hatch;
  B->Color = KeptColor(Color);
  return static_cast<HBRUSH>(AddObject(std::move(B)));
}

HBRUSH CreatePatternBrush(HBITMAP Bitmap) {
  auto* Bmp = FindBitmap(Bitmap);
  if (!Bmp || !Bmp->Surface || Bmp->Surface->Width() == 0 || Bmp->Surface->Height() == 0) return nullptr;
  auto B = std::make_unique<BrushObject>();
  B->Style = BS_PATTERN;
  B->Pattern = std::make_shared<TSurface>(*Bmp->Surface);
  B->PatternMono = Bmp->Mono;
  B->PatternSource = Bitmap;
  return static_cast<HBRUSH>(AddObject(std::move(B)));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* Brush) {
  if (!Brush) return nullptr;
  switch (Brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(Brush->lbColor);
    case BS_NULL: {
      auto B = std::make_unique<BrushObject>();
      B->Style = BS_NULL;
      return static_cast<HBRUSH>(AddObject(std::move(B)));
    }
    case BS_HATCHED: return CreateHatchBrush(int(Brush->lbHatch), Brush->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(Brush->lbHatch));
    default: return nullptr;
  }
}

// Fonts.

HFONT CreateFontIndirect(const LOGFONT* Font) {
  if (!Font) return nullptr;
  auto F = std::make_unique<FontObject>();
  F->Log = *Font;
  F->Log.lfFaceName[LF_FACESIZE - 1] = 0;
  return static_cast<HFONT>(AddObject(std::move(F)));
}

HFONT CreateFont(int Height, int Width, int Escapement, int Orientation, int Weight, DWORD Italic,
                 DWORD Underline, DWORD StrikeOut, DWORD CharSet, DWORD OutPrecision, DWORD ClipPrecision,
                 DWORD Quality, DWORD PitchAndFamily, const char* FaceName) {
  LOGFONT L;
  L.lfHeight = Height;
  L.lfWidth = Width;
  L.lfEscapement = Escapement;
  L.lfOrientation = Orientation;
  L.lfWeight = Weight;
  L.lfItalic = BYTE(Italic != 0);
  L.lfUnderline = BYTE(Underline != 0);
  L.lfStrikeOut = BYTE(StrikeOut != 0);
  L.lfCharSet = BYTE(CharSet);
  L.lfOutPrecision = BYTE(OutPrecision);
  L.lfClipPrecision = BYTE(ClipPrecision);
  L.lfQuality = BYTE(Quality);
  L.lfPitchAndFamily = BYTE(PitchAndFamily);
  if (FaceName) std::strncpy(L.lfFaceName, FaceName, LF_FACESIZE - 1);
  return CreateFontIndirect(&L);
}

// Bitmaps.

namespace {

HBITMAP NewBitmap(int Width, int Height, bool Mono) {
  if (Width < 0 || Height < 0 || Width > TSurface::MaxSide || Height > TSurface::MaxSide ||
      (long long)Width * Height > TSurface::MaxPixels)
    return nullptr;
  auto B = std::make_unique<BitmapObject>();
  B->Mono = Mono;
  B->Surface = std::make_shared<TSurface>(Width, Height);
  return static_cast<HBITMAP>(AddObject(std::move(B)));
}

}  // namespace

HBITMAP CreateCompatibleBitmap(HDC Like, int Width, int Height) {
  bool Mono = false;
  if (auto* D = FindDC(Like)) Mono = D->Memory && D->IsMono();
  return NewBitmap(Width, Height, Mono);
}

HBITMAP CreateBitmap(int Width, int Height, UINT Planes, UINT BitsPerPixel, const void* Bits) {
  if (Planes != 1 || (BitsPerPixel != 1 && BitsPerPixel != 24 && BitsPerPixel != 32)) return nullptr;
  HBITMAP H = NewBitmap(Width, Height, BitsPerPixel == 1);
  auto* B = FindBitmap(H);
  if (!B || !Bits) return H;
  const auto* Src = static_cast<const BYTE*>(Bits);
  const int RowBytes = ((Width * int(BitsPerPixel) + 15) / 16) * 2;
  for (int Y = 0; Y < Height; ++Y) {
    const BYTE* R = Src + size_t(Y) * RowBytes;
    DWORD* Dst = B->Surface->Row(Y);
    for (int X = 0; X < Width; ++X) {
      const DWORD V = GetDibValue(R, size_t(X), int(BitsPerPixel));
      Dst[X] = BitsPerPixel == 1 ? (V ? 0xFFFFFF : 0) : V;
    }
  }
  return H;
}

HBITMAP CreateDIBSection(HDC DC, const BITMAPINFO* Info, UINT Usage, void** Bits, void* Section, DWORD Offset) {
  (void)DC;
  (void)Usage;
  (void)Section;
  (void)Offset;
  if (Bits) *Bits = nullptr;
  if (!Info) return nullptr;
  const auto& H = Info->bmiHeader;
  if (H.biCompression != BI_RGB || (H.biBitCount != 32 && H.biBitCount != 1) || H.biWidth <= 0 || H.biHeight == 0 ||
      H.biHeight == INT32_MIN)
    return nullptr;
  HBITMAP Handle = NewBitmap(H.biWidth, H.biHeight < 0 ? -H.biHeight : H.biHeight, H.biBitCount == 1);
  auto* B = FindBitmap(Handle);
  if (!B) return nullptr;
  B->DIBSection = true;
  if (Bits) *Bits = B->Surface->Bits();
  return Handle;
}

HBITMAP CreateBitmapFromSurface(const TSurface& Surface, bool Monochrome) {
  HBITMAP H = NewBitmap(Surface.Width(), Surface.Height(), Monochrome);
  if (auto* B = FindBitmap(H)) {
    *B->Surface = Surface;
    B->Surface->TakeDamage();
    if (Monochrome)
      for (int Y = 0; Y < Surface.Height(); ++Y)
        for (DWORD* P = B->Surface->Row(Y); P != B->Surface->Row(Y) + Surface.Width(); ++P) *P = MonoPixel(*P);
  }
  return H;
}

HBITMAP CreateBitmapFromSurface(std::unique_ptr<TSurface> Surface, bool Monochrome) {
  if (!Surface) return nullptr;
  const int W = Surface->Width(), H = Surface->Height();
  if ((long long)W * H > TSurface::MaxPixels) return nullptr;
  auto B = std::make_unique<BitmapObject>();
  B->Mono = Monochrome;
  B->Surface = std::move(Surface);
  B->Surface->TakeDamage();
  if (Monochrome)
    for (int Y = 0; Y < H; ++Y)
      for (DWORD* P = B->Surface->Row(Y); P != B->Surface->Row(Y) + W; ++P) *P = MonoPixel(*P);
  return static_cast<HBITMAP>(AddObject(std::move(B)));
}

TSurface* GetBitmapSurface(HBITMAP Bitmap) {
  auto* B = FindBitmap(Bitmap);
  return B ? B->Surface.get() : nullptr;
}

bool IsMonochromeBitmap(HBITMAP Bitmap) {
  auto* B = FindBitmap(Bitmap);
  return B && B->Mono;
}

BOOL GetBitmapDimensionEx(HBITMAP Bitmap, TSize* Size) {
  auto* B = FindBitmap(Bitmap);
  if (!B || !Size) return FALSE;
  *Size = B->Dimension;
  return TRUE;
}

// Selection and lifetime.

HGDIOBJ SelectObject(HDC DC, HGDIOBJ Object) {
  DCObject* D = FindDC(static_cast<HDC>(DC));
  GdiObject* O = FindObject(Object);
  if (!D || !O) return nullptr;
  auto& S = D->State;
  switch (O->Kind) {
    case GdiKind::Pen: {
      HGDIOBJ Old = S.Pen.Handle();
      S.Pen.Set(static_cast<HPEN>(Object), static_cast<PenObject*>(O));
      return Old;
    }
    case GdiKind::Brush: {
      HGDIOBJ Old = S.Brush.Handle();
      S.Brush.Set(static_cast<HBRUSH>(Object), static_cast<BrushObject*>(O));
      return Old;
    }
    case GdiKind::Font: {
      HGDIOBJ Old = S.Font.Handle();
      S.Font.Set(static_cast<HFONT>(Object), static_cast<FontObject*>(O));
      return Old;
    }
    case GdiKind::Region: {
      const int Kind = SelectClipRgn(static_cast<HDC>(DC), static_cast<HRGN>(Object));
      return reinterpret_cast<HGDIOBJ>(std::uintptr_t(Kind));
    }
    case GdiKind::Bitmap: {
      auto* B = static_cast<BitmapObject*>(O);
      if (!D->Memory) return nullptr;
      if (B->SelectedInto && B->SelectedInto != DC && !B->Stock) return nullptr;  // in another DC
      HGDIOBJ Old = S.Bitmap.Handle();
      if (auto* OldB = S.Bitmap.Object(); OldB && OldB != B) OldB->SelectedInto = nullptr;
      B->SelectedInto = B->Stock ? nullptr : static_cast<HDC>(DC);
      S.Bitmap.Set(static_cast<HBITMAP>(Object), B);
      D->Surface = B->Surface;
      D->Visible = TRegionData(B->Surface->BoundsRect());
      D->InvalidateClip();
      return Old;
    }
    case GdiKind::Palette: return SelectPalette(static_cast<HDC>(DC), static_cast<HPALETTE>(Object), FALSE);
    default: return nullptr;
  }
}

BOOL DeleteObject(HGDIOBJ Object) {
  GdiObject* O = FindObject(Object);
  if (!O || O->Kind == GdiKind::DC || O->Kind == GdiKind::ImageList) return FALSE;
  if (O->Stock) return TRUE;
  // Still held by a DC's current or saved state (a bitmap in a DC is always so held; regions never are,
  // the DC copies them).
  if (O->Selections.load(std::memory_order_acquire) > 0) return FALSE;
  RemoveObject(Object);
  return TRUE;
}

HGDIOBJ GetCurrentObject(HDC DC, UINT Type) {
  DCObject* D = FindDC(DC);
  if (!D) return nullptr;
  switch (Type) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return D->State.Pen.Handle();
    case OBJ_BRUSH: return D->State.Brush.Handle();
    case OBJ_FONT: return D->State.Font.Handle();
    case OBJ_BITMAP: return D->State.Bitmap.Handle();
    case OBJ_PAL: return D->State.Palette.Handle();
    default: return nullptr;
  }
}

DWORD GetObjectType(HGDIOBJ Object) {
  GdiObject* O = FindObject(Object);
  if (!O) return 0;
  switch (O->Kind) {
    case GdiKind::Pen: return static_cast<PenObject*>(O)->Extended ? OBJ_EXTPEN : OBJ_PEN;
    case GdiKind::Brush: return OBJ_BRUSH;
    case GdiKind::Font: return OBJ_FONT;
    case GdiKind::Bitmap: return OBJ_BITMAP;
    case GdiKind::Region: return OBJ_REGION;
    case GdiKind::Palette: return OBJ_PAL;
    case GdiKind::DC: return static_cast<DCObject*>(O)->Memory ? OBJ_MEMDC : OBJ_DC;
    case GdiKind::ImageList: return 0;
  }
  return 0;
}

namespace {

template <class T>
int CopyOut(const T& Value, int Size, void* Buffer) {
  if (!Buffer) return int(sizeof(T));
  if (Size <= 0) return 0;
  const int N = std::min(Size, int(sizeof(T)));
  std::memcpy(Buffer, &Value, size_t(N));
  return N;
}

}  // namespace

int GetObject(HGDIOBJ Object, int Size, void* Buffer) {
  GdiObject* O = FindObject(Object);
  if (!O) return 0;
  switch (O->Kind) {
    case GdiKind::Pen: {
      auto* P = static_cast<PenObject*>(O);
      if (P->Extended) {
        EXTLOGPEN E;
        E.elpPenStyle = P->Style;
        E.elpWidth = DWORD(P->Width);
        E.elpBrushStyle = P->Brush.lbStyle;
        E.elpColor = P->Color;
        E.elpHatch = P->Brush.lbHatch;
        return CopyOut(E, Size, Buffer);
      }
      LOGPEN L;
      L.lopnStyle = P->Style;
      L.lopnWidth = {P->Width, 0};
      L.lopnColor = P->Color;
      return CopyOut(L, Size, Buffer);
    }
    case GdiKind::Brush: {
      auto* B = static_cast<BrushObject*>(O);
      LOGBRUSH L;
      L.lbStyle = B->Style;
      L.lbColor = B->CurrentColor();
      L.lbHatch = B->Style == BS_HATCHED   ? ULONG_PTR(B->Hatch)
                  : B->Style == BS_PATTERN ? reinterpret_cast<ULONG_PTR>(B->PatternSource)
                                           : 0;
      return CopyOut(L, Size, Buffer);
    }
    case GdiKind::Font: return CopyOut(static_cast<FontObject*>(O)->Log, Size, Buffer);
    case GdiKind::Bitmap: {
      auto* B = static_cast<BitmapObject*>(O);
      BITMAP M;
      M.bmWidth = B->Surface->Width();
      M.bmHeight = B->Surface->Height();
      M.bmBitsPixel = B->Mono ? 1 : 32;
      M.bmWidthBytes = B->Mono ? ((M.bmWidth + 15) / 16) * 2 : M.bmWidth * 4;
      M.bmBits = B->DIBSection ? B->Surface->Bits() : nullptr;
      return CopyOut(M, Size, Buffer);
    }
    default: return 0;
  }
}
