// Image lists and the drag image.

#include "platform/gdi/ImageList.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/gdi/Bmp.h"
#include "platform/gdi/Draw.h"
#include "platform/gdi/Internal.h"

using namespace zv::detail;

namespace {

struct ImageListObject : GdiObject {
  ImageListObject() : GdiObject(GdiKind::ImageList) { Overlays.fill(-1); }
  ~ImageListObject() override { FreeStrips(); }
  ImageListObject(const ImageListObject& O)
      : GdiObject(GdiKind::ImageList), Width(O.Width), Height(O.Height), Flags(O.Flags), Back(O.Back),
        Images(O.Images), Masks(O.Masks), Overlays(O.Overlays) {}

  int Width = 16, Height = 16;
  UINT Flags = 0;
  COLORREF Back = CLR_NONE;
  std::vector<TSurface> Images;
  std::vector<TSurface> Masks;  // white: transparent; only with ILC_MASK
  std::array<int, 16> Overlays{};
  HBITMAP StripImage = nullptr, StripMask = nullptr;  // for GetImageInfo

  bool HasMask() const { return Flags & ILC_MASK; }
  int Count() const { return int(Images.size()); }
  bool Valid(int I) const { return I >= 0 && I < Count(); }
  void FreeStrips() {
    if (StripImage) DeleteObject(StripImage);
    if (StripMask) DeleteObject(StripMask);
    StripImage = StripMask = nullptr;
  }
};

ImageListObject* FindList(HIMAGELIST H) { return Find<ImageListObject>(H, GdiKind::ImageList); }

// The image-sized piece of S starting at X (missing pixels: Fill).
TSurface Cut(const TSurface& S, int X, int W, int H, DWORD Fill) {
  TSurface Out(W, H);
  Out.Fill(Fill);
  Out.CopyFrom(S, Bounds(X, 0, W, H), 0, 0);
  Out.TakeDamage();
  return Out;
}

// Cuts Image (and Mask) into list images; with Masked, pixels of that colour become the mask.
int AddImages(ImageListObject* L, HBITMAP Image, HBITMAP Mask, bool Masked, COLORREF MaskColor) {
  const TSurface* S = GetBitmapSurface(Image);
  if (!S) return -1;
  const TSurface* M = Mask ? GetBitmapSurface(Mask) : nullptr;
  const int N = S->Width() / L->Width;
  if (N <= 0) return -1;
  const int First = L->Count();
  const DWORD Key = ColorToPixel(MaskColor & 0xFFFFFF);
  for (int K = 0; K < N; ++K) {
    TSurface Img = Cut(*S, K * L->Width, L->Width, L->Height, 0);
    TSurface Msk = M ? Cut(*M, K * L->Width, L->Width, L->Height, 0) : TSurface(L->Width, L->Height);
    if (Masked) {
      for (int Y = 0; Y < L->Height; ++Y)
        for (int X = 0; X < L->Width; ++X) {
          const bool Clear = Img.Pixel(X, Y) == Key;
          Msk.SetPixel(X, Y, Clear ? 0xFFFFFF : 0);
          if (Clear) Img.SetPixel(X, Y, 0);
        }
    }
    L->Images.push_back(std::move(Img));
    if (L->HasMask()) L->Masks.push_back(std::move(Msk));
  }
  L->FreeStrips();
  return First;
}

DWORD Blend(DWORD P, DWORD C, int Percent) {
  auto Mix = [&](int Shift) {
    const int A = int((P >> Shift) & 0xFF), B = int((C >> Shift) & 0xFF);
    return DWORD((A * (100 - Percent) + B * Percent + 50) / 100) << Shift;
  };
  return Mix(16) | Mix(8) | Mix(0);
}

}  // namespace

HIMAGELIST ImageList_Create(int Width, int Height, UINT Flags, int Initial, int Grow) {
  (void)Initial;
  (void)Grow;
  if (Width <= 0 || Height <= 0 || Width > 4096 || Height > 4096) return nullptr;
  auto L = std::make_unique<ImageListObject>();
  L->Width = Width;
  L->Height = Height;
  L->Flags = Flags;
  return static_cast<HIMAGELIST>(AddObject(std::move(L)));
}

BOOL ImageList_Destroy(HIMAGELIST List) {
  if (!FindList(List)) return FALSE;
  RemoveObject(List);
  return TRUE;
}

HIMAGELIST ImageList_Duplicate(HIMAGELIST List) {
  auto* L = FindList(List);
  if (!L) return nullptr;
  return static_cast<HIMAGELIST>(AddObject(std::make_unique<ImageListObject>(*L)));
}

HIMAGELIST ImageList_LoadBitmap(HINSTANCE Instance, const char* Name, int Width, int Grow, COLORREF Mask) {
  HBITMAP B = LoadBitmap(Instance, Name);
  const TSurface* S = GetBitmapSurface(B);
  if (!S) return nullptr;
  HIMAGELIST List = ImageList_Create(Width, S->Height(), Mask == CLR_NONE ? ILC_COLOR : ILC_MASK, 0, Grow);
  if (List) {
    if (Mask == CLR_NONE)
      ImageList_Add(List, B, nullptr);
    else
      ImageList_AddMasked(List, B, Mask == CLR_DEFAULT ? S->PixelColor(0, S->Height() - 1) : Mask);
  }
  DeleteObject(B);
  return List;
}

int ImageList_Add(HIMAGELIST List, HBITMAP Image, HBITMAP Mask) {
  auto* L = FindList(List);
  return L ? AddImages(L, Image, Mask, false, 0) : -1;
}

int ImageList_AddMasked(HIMAGELIST List, HBITMAP Image, COLORREF Mask) {
  auto* L = FindList(List);
  if (!L) return -1;
  return AddImages(L, Image, nullptr, L->HasMask(), Mask);
}

BOOL ImageList_Replace(HIMAGELIST List, int Index, HBITMAP Image, HBITMAP Mask) {
  auto* L = FindList(List);
  const TSurface* S = GetBitmapSurface(Image);
  if (!L || !L->Valid(Index) || !S) return FALSE;
  L->Images[size_t(Index)] = Cut(*S, 0, L->Width, L->Height, 0);
  if (L->HasMask()) {
    const TSurface* M = Mask ? GetBitmapSurface(Mask) : nullptr;
    L->Masks[size_t(Index)] = M ? Cut(*M, 0, L->Width, L->Height, 0) : TSurface(L->Width, L->Height);
  }
  L->FreeStrips();
  return TRUE;
}

BOOL ImageList_Remove(HIMAGELIST List, int Index) {
  auto* L = FindList(List);
  if (!L || (Index != -1 && !L->Valid(Index))) return FALSE;
  if (Index == -1) {
    L->Images.clear();
    L->Masks.clear();
  } else {
    L->Images.erase(L->Images.begin() + Index);
    if (L->HasMask()) L->Masks.erase(L->Masks.begin() + Index);
  }
  L->FreeStrips();
  return TRUE;
}

BOOL ImageList_RemoveAll(HIMAGELIST List) { return ImageList_Remove(List, -1); }

int ImageList_GetImageCount(HIMAGELIST List) {
  auto* L = FindList(List);
  return L ? L->Count() : 0;
}

BOOL ImageList_SetImageCount(HIMAGELIST List, UINT Count) {
  auto* L = FindList(List);
  if (!L || Count > 65536) return FALSE;
  L->Images.resize(Count, TSurface(L->Width, L->Height));
  if (L->HasMask()) L->Masks.resize(Count, TSurface(L->Width, L->Height));
  L->FreeStrips();
  return TRUE;
}

BOOL ImageList_GetIconSize(HIMAGELIST List, int* Width, int* Height) {
  auto* L = FindList(List);
  if (!L || !Width || !Height) return FALSE;
  *Width = L->Width;
  *Height = L->Height;
  return TRUE;
}

BOOL ImageList_SetIconSize(HIMAGELIST List, int Width, int Height) {
  auto* L = FindList(List);
  if (!L || Width <= 0 || Height <= 0 || Width > 4096 || Height > 4096) return FALSE;
  L->Width = Width;
  L->Height = Height;
  return ImageList_Remove(List, -1);
}

COLORREF ImageList_SetBkColor(HIMAGELIST List, COLORREF Color) {
  auto* L = FindList(List);
  if (!L) return CLR_NONE;
  return std::exchange(L->Back, Color == CLR_NONE ? CLR_NONE : Color & 0xFFFFFF);
}

COLORREF ImageList_GetBkColor(HIMAGELIST List) {
  auto* L = FindList(List);
  return L ? L->Back : CLR_NONE;
}

BOOL ImageList_SetOverlayImage(HIMAGELIST List, int Image, int Overlay) {
  auto* L = FindList(List);
  if (!L || Overlay < 1 || Overlay > 15 || (Image != -1 && !L->Valid(Image))) return FALSE;
  L->Overlays[size_t(Overlay)] = Image;
  return TRUE;
}

BOOL ImageList_GetImageInfo(HIMAGELIST List, int Index, IMAGEINFO* Info) {
  auto* L = FindList(List);
  if (!L || !L->Valid(Index) || !Info) return FALSE;
  // Four images to a row, as the strips are usually laid out.
  if (!L->StripImage) {
    const int Rows = (L->Count() + 3) / 4;
    TSurface Img(L->Width * 4, L->Height * Rows), Msk(L->Width * 4, L->Height * Rows);
    for (int I = 0; I < L->Count(); ++I) {
      const int X = (I % 4) * L->Width, Y = (I / 4) * L->Height;
      Img.CopyFrom(L->Images[size_t(I)], L->Images[size_t(I)].BoundsRect(), X, Y);
      if (L->HasMask()) Msk.CopyFrom(L->Masks[size_t(I)], L->Masks[size_t(I)].BoundsRect(), X, Y);
    }
    L->StripImage = CreateBitmapFromSurface(Img);
    if (L->HasMask()) L->StripMask = CreateBitmapFromSurface(Msk, true);
  }
  Info->hbmImage = L->StripImage;
  Info->hbmMask = L->StripMask;
  Info->rcImage = Bounds((Index % 4) * L->Width, (Index / 4) * L->Height, L->Width, L->Height);
  return TRUE;
}

BOOL ImageList_Copy(HIMAGELIST Dst, int DstIndex, HIMAGELIST Src, int SrcIndex, UINT Flags) {
  auto* D = FindList(Dst);
  auto* S = FindList(Src);
  if (!D || D != S || !D->Valid(DstIndex) || !S->Valid(SrcIndex)) return FALSE;
  if (Flags & 1) {  // swap
    std::swap(D->Images[size_t(DstIndex)], D->Images[size_t(SrcIndex)]);
    if (D->HasMask()) std::swap(D->Masks[size_t(DstIndex)], D->Masks[size_t(SrcIndex)]);
  } else {
    D->Images[size_t(DstIndex)] = D->Images[size_t(SrcIndex)];
    if (D->HasMask()) D->Masks[size_t(DstIndex)] = D->Masks[size_t(SrcIndex)];
  }
  D->FreeStrips();
  return TRUE;
}

BOOL ImageList_Draw(HIMAGELIST List, int Index, HDC DC, int X, int Y, UINT Style) {
  return ImageList_DrawEx(List, Index, DC, X, Y, 0, 0, CLR_DEFAULT, CLR_DEFAULT, Style);
}

BOOL ImageList_DrawEx(HIMAGELIST List, int Index, HDC DC, int X, int Y, int Width, int Height, COLORREF Back,
                      COLORREF Fore, UINT Style) {
  auto* L = FindList(List);
  DCObject* D = FindDC(DC);
  if (!L || !D || !L->Valid(Index)) return FALSE;
  if (!D->Surface) return TRUE;
  const int W = Width > 0 ? std::min(Width, L->Width) : L->Width;
  const int H = Height > 0 ? std::min(Height, L->Height) : L->Height;
  const TSurface& Img = L->Images[size_t(Index)];
  const TSurface* Msk = L->HasMask() ? &L->Masks[size_t(Index)] : nullptr;
  if (Back == CLR_DEFAULT) Back = L->Back;
  const bool Transparent = (Style & ILD_TRANSPARENT) || Back == CLR_NONE;
  const int Percent = (Style & ILD_BLEND50) ? 50 : (Style & ILD_BLEND25) ? 25 : 0;
  const DWORD BlendColor = ColorToPixel(Fore == CLR_DEFAULT || Fore == CLR_NONE ? GetSysColor(COLOR_HIGHLIGHT) : Fore & 0xFFFFFF);

  // The pixels to write and their colours, then one pattern fill aligned to (X, Y).
  TSurface Out(W, H);
  // The written pixels go into the area as runs along each row: one rectangle per run, not per pixel.
  std::vector<TRect> Area;
  for (int Row = 0; Row < H; ++Row) {
    int RunStart = -1;
    for (int Col = 0; Col < W; ++Col) {
      const bool Clear = Msk && !(Style & ILD_IMAGE) && Msk->Pixel(Col, Row) != 0;
      DWORD P;
      if (Style & ILD_MASK) {
        // The mask itself: through the DC's text (opaque) and background (clear) colours.
        P = ColorToPixel(Clear ? D->State.BkColor : D->State.TextColor);
      } else if (Clear) {
        if (Transparent) {
          if (RunStart >= 0) Area.push_back({RunStart, Row, Col, Row + 1});
          RunStart = -1;
          continue;
        }
        P = ColorToPixel(Back & 0xFFFFFF);
      } else {
        P = Img.Pixel(Col, Row);
        if (Percent) P = Blend(P, BlendColor, Percent);
      }
      Out.SetPixel(Col, Row, P);
      if (RunStart < 0) RunStart = Col;
    }
    if (RunStart >= 0) Area.push_back({RunStart, Row, W, Row + 1});
  }
  const TPoint Org = D->ToSurface(TPoint{X, Y});
  TRegionData Region = TRegionData::FromRects(Area);
  Region.Offset(Org.X, Org.Y);
  BrushSampler S;
  S.Type = BrushSampler::Kind::Pattern;
  S.Pattern = &Out;
  S.OrgX = Org.X;
  S.OrgY = Org.Y;
  S.MonoTarget = D->IsMono();
  FillRegionWith(D, Region, S, R2_COPYPEN);

  const UINT Overlay = (Style & ILD_OVERLAYMASK) >> 8;
  if (Overlay && !(Style & ILD_MASK)) {
    const int O = L->Overlays[Overlay];
    if (L->Valid(O)) ImageList_DrawEx(List, O, DC, X, Y, Width, Height, CLR_NONE, Fore, ILD_TRANSPARENT | (Style & (ILD_BLEND25 | ILD_BLEND50)));
  }
  return TRUE;
}

// Drag images.

namespace {

struct DragState {
  TDragScreenHooks Hooks;
  HIMAGELIST List = nullptr;  // our own copy of the dragged image
  TPoint HotSpot{};
  HWND Lock = nullptr;
  TPoint Position{};  // relative to Lock's top-left corner
  bool Entered = false;
  bool Shown = false;
  TRect Drawn{};
};

DragState& Drag() {
  static DragState S;
  return S;
}

TRect DragScreenRect() {
  auto& S = Drag();
  int W = 0, H = 0;
  ImageList_GetIconSize(S.List, &W, &H);
  const TPoint O = S.Hooks.WindowOrigin && S.Lock ? S.Hooks.WindowOrigin(S.Lock) : TPoint{};
  return Bounds(O.X + S.Position.X - S.HotSpot.X, O.Y + S.Position.Y - S.HotSpot.Y, W, H);
}

void ShowDrag() {
  auto& S = Drag();
  if (!S.List) return;
  S.Shown = true;
  S.Drawn = DragScreenRect();
  if (!S.Hooks.GetScreenDC) return;
  HDC DC = S.Hooks.GetScreenDC();
  if (!DC) return;
  PaintDragImage(DC);
  if (S.Hooks.ReleaseScreenDC) S.Hooks.ReleaseScreenDC(DC);
}

void HideDrag() {
  auto& S = Drag();
  if (!S.Shown) return;
  S.Shown = false;  // before the refresh, so the server does not draw it back
  if (S.Hooks.RefreshScreen) S.Hooks.RefreshScreen(S.Drawn);
}

}  // namespace

TDragScreenHooks SetDragScreenHooks(TDragScreenHooks Hooks) { return std::exchange(Drag().Hooks, std::move(Hooks)); }

BOOL ImageList_BeginDrag(HIMAGELIST List, int Index, int HotX, int HotY) {
  auto* L = FindList(List);
  if (!L || !L->Valid(Index)) return FALSE;
  ImageList_EndDrag();
  auto& S = Drag();
  S.List = ImageList_Create(L->Width, L->Height, L->Flags | ILC_MASK, 1, 0);
  auto* Own = FindList(S.List);
  Own->Images.push_back(L->Images[size_t(Index)]);
  Own->Masks.push_back(L->HasMask() ? L->Masks[size_t(Index)] : TSurface(L->Width, L->Height));
  S.HotSpot = {HotX, HotY};
  return TRUE;
}

BOOL ImageList_DragEnter(HWND Lock, int X, int Y) {
  auto& S = Drag();
  if (!S.List) return FALSE;
  HideDrag();
  S.Lock = Lock;
  S.Position = {X, Y};
  S.Entered = true;
  ShowDrag();
  return TRUE;
}

BOOL ImageList_DragMove(int X, int Y) {
  auto& S = Drag();
  if (!S.List) return FALSE;
  const bool Was = S.Shown;
  HideDrag();
  S.Position = {X, Y};
  if (Was) ShowDrag();
  return TRUE;
}

BOOL ImageList_DragShowNolock(BOOL Show) {
  auto& S = Drag();
  if (!S.List) return FALSE;
  if (Show && !S.Shown) ShowDrag();
  if (!Show) HideDrag();
  return TRUE;
}

BOOL ImageList_DragLeave(HWND Lock) {
  (void)Lock;
  auto& S = Drag();
  if (!S.List) return FALSE;
  HideDrag();
  S.Entered = false;
  return TRUE;
}

void ImageList_EndDrag() {
  auto& S = Drag();
  HideDrag();
  if (S.List) ImageList_Destroy(S.List);
  S.List = nullptr;
  S.Lock = nullptr;
  S.Entered = false;
}

BOOL ImageList_SetDragCursorImage(HIMAGELIST List, int Index, int HotX, int HotY) {
  auto& S = Drag();
  auto* Cursor = FindList(List);
  auto* Own = FindList(S.List);
  if (!Cursor || !Cursor->Valid(Index) || !Own || Own->Images.empty()) return FALSE;
  const bool Was = S.Shown;
  HideDrag();
  // The cursor image goes where its hot spot meets the drag image's hot spot.
  const TRect DragR = Bounds(0, 0, Own->Width, Own->Height);
  const TRect CurR = Bounds(S.HotSpot.X - HotX, S.HotSpot.Y - HotY, Cursor->Width, Cursor->Height);
  TRect All{};
  UnionRect(&All, &DragR, &CurR);
  TSurface Img(All.Width(), All.Height()), Msk(All.Width(), All.Height());
  Msk.Fill(0xFFFFFF);
  auto Put = [&](const TSurface& I, const TSurface* M, TPoint At) {
    for (int Y = 0; Y < I.Height(); ++Y)
      for (int X = 0; X < I.Width(); ++X)
        if (!M || M->Pixel(X, Y) == 0) {
          Img.SetPixel(At.X + X, At.Y + Y, I.Pixel(X, Y));
          Msk.SetPixel(At.X + X, At.Y + Y, 0);
        }
  };
  Put(Own->Images[0], &Own->Masks[0], {-All.Left, -All.Top});
  Put(Cursor->Images[size_t(Index)], Cursor->HasMask() ? &Cursor->Masks[size_t(Index)] : nullptr,
      {CurR.Left - All.Left, CurR.Top - All.Top});
  Own->Width = All.Width();
  Own->Height = All.Height();
  Own->Images[0] = std::move(Img);
  Own->Masks[0] = std::move(Msk);
  S.HotSpot = {S.HotSpot.X - All.Left, S.HotSpot.Y - All.Top};
  if (Was) ShowDrag();
  return TRUE;
}

HIMAGELIST ImageList_GetDragImage(TPoint* Position, TPoint* HotSpot) {
  auto& S = Drag();
  if (!S.List) return nullptr;
  if (Position) *Position = S.Position;
  if (HotSpot) *HotSpot = S.HotSpot;
  return S.List;
}

bool DragImageRect(TRect* ScreenRect) {
  auto& S = Drag();
  if (!S.List || !S.Shown) return false;
  if (ScreenRect) *ScreenRect = S.Drawn;
  return true;
}

void PaintDragImage(HDC ScreenDC) {
  auto& S = Drag();
  if (!S.List || !S.Shown) return;
  ImageList_Draw(S.List, 0, ScreenDC, S.Drawn.Left, S.Drawn.Top, ILD_TRANSPARENT);
}
