// Cursors: the standard shapes and cursors made from our own images, the current cursor.

#include <algorithm>
#include <map>
#include <vector>

#include "platform/base/Resources.h"
#include "platform/gdi/Bmp.h"
#include "platform/win/server/Backend.h"
#include "platform/win/server/Server.h"

namespace zv::win {

namespace {

std::map<HCURSOR, TCursorRec>& Cursors() {
  static auto* M = new std::map<HCURSOR, TCursorRec>;
  return *M;
}

bool IsStandardId(int Id) {
  return (Id >= 32512 && Id <= 32516) || (Id >= 32640 && Id <= 32651 && Id != 32647) || (Id >= 32700 && Id <= 32705);
}

}  // namespace

HCURSOR StandardCursor(int Id) {
  static std::map<int, HCURSOR> Shared;
  auto It = Shared.find(Id);
  if (It != Shared.end()) return It->second;
  auto H = reinterpret_cast<HCURSOR>(NextSerial());
  TCursorRec R;
  R.ShapeId = Id;
  R.Shared = true;
  R.Width = R.Height = 32;
  Cursors()[H] = R;
  Shared[Id] = H;
  return H;
}

const TCursorRec* CursorInfo(HCURSOR Cursor) {
  auto It = Cursors().find(Cursor);
  return It == Cursors().end() ? nullptr : &It->second;
}

void ResetCursors() {
  auto& S = Srv();
  S.Cursor = StandardCursor(32512);
  S.CursorCount = 0;
}

}  // namespace zv::win

using namespace zv::win;

HCURSOR LoadCursor(HINSTANCE Instance, LPCSTR Name) {
  TServerLock L;
  if (Instance || !IS_INTRESOURCE(Name)) return nullptr;
  int Id = int(reinterpret_cast<UINT_PTR>(Name));
  return IsStandardId(Id) ? StandardCursor(Id) : nullptr;
}

HCURSOR CreateCursorFromPixels(int Width, int Height, const DWORD* Pixels, const BYTE* Mask, int HotX, int HotY) {
  if (Width <= 0 || Height <= 0 || Width > 256 || Height > 256 || !Pixels) return nullptr;
  TServerLock L;
  TCursorRec R;
  R.Width = Width;
  R.Height = Height;
  R.Pixels.assign(Pixels, Pixels + Width * Height);
  if (Mask) R.Mask.assign(Mask, Mask + Width * Height);
  R.Hot = {std::clamp(HotX, 0, Width - 1), std::clamp(HotY, 0, Height - 1)};
  auto H = reinterpret_cast<HCURSOR>(NextSerial());
  Cursors()[H] = std::move(R);
  return H;
}

HCURSOR LoadCursorPicture(const char* Resource, int HotX, int HotY) {
  constexpr DWORD Transparent = 0x00FF00FF;
  auto Bytes = FindResource(Resource, "BMP");
  TBmpImage Image;
  if (!Bytes || !ReadBmp(Bytes->data(), Bytes->size(), Image) || !Image.Pixels) return nullptr;
  const int W = Image.Pixels->Width();
  const int H = Image.Pixels->Height();
  std::vector<DWORD> Pixels(size_t(W) * size_t(H));
  std::vector<BYTE> Mask(Pixels.size());
  for (int Y = 0; Y < H; ++Y) {
    for (int X = 0; X < W; ++X) {
      const DWORD P = Image.Pixels->Pixel(X, Y) & 0x00FFFFFF;
      const size_t I = size_t(Y) * size_t(W) + size_t(X);
      Pixels[I] = P;
      Mask[I] = P == Transparent ? 1 : 0;
    }
  }
  return CreateCursorFromPixels(W, H, Pixels.data(), Mask.data(), HotX < 0 ? W / 2 : HotX, HotY < 0 ? H / 2 : HotY);
}

BOOL DestroyCursor(HCURSOR Cursor) {
  TServerLock L;
  auto It = Cursors().find(Cursor);
  if (It == Cursors().end() || It->second.Shared) return FALSE;
  Cursors().erase(It);
  if (Srv().Cursor == Cursor) Srv().Cursor = nullptr;
  return TRUE;
}

HCURSOR SetCursor(HCURSOR Cursor) {
  TServerLock L;
  auto& S = Srv();
  HCURSOR Old = S.Cursor;
  if (Cursor && !CursorInfo(Cursor)) return Old;
  S.Cursor = Cursor;
  if (Old != Cursor)
    if (auto* B = Backend()) B->SetCursor(Cursor);
  return Old;
}

HCURSOR GetCursor() {
  TServerLock L;
  return Srv().Cursor;
}

int ShowCursor(BOOL Show) {
  TServerLock L;
  return Show ? ++Srv().CursorCount : --Srv().CursorCount;
}

int GetCursorShapeId(HCURSOR Cursor) {
  TServerLock L;
  const TCursorRec* R = CursorInfo(Cursor);
  return R ? R->ShapeId : 0;
}

BOOL GetCursorHotSpot(HCURSOR Cursor, TPoint* HotSpot) {
  TServerLock L;
  const TCursorRec* R = CursorInfo(Cursor);
  if (!R || !HotSpot) return FALSE;
  *HotSpot = R->Hot;
  return TRUE;
}

HICON CreateIconFromPixels(int Width, int Height, const DWORD* Pixels, const BYTE* Mask) {
  return CreateCursorFromPixels(Width, Height, Pixels, Mask, Width / 2, Height / 2);
}

BOOL DestroyIcon(HICON Icon) { return DestroyCursor(Icon); }

BOOL DrawIconEx(HDC DC, int X, int Y, HICON Icon, int Width, int Height, UINT, HBRUSH, UINT Flags) {
  TCursorRec R;
  {
    TServerLock L;
    const TCursorRec* Found = CursorInfo(Icon);
    if (!Found || Found->ShapeId) return FALSE;
    R = *Found;
  }
  if (Width <= 0) Width = R.Width;
  if (Height <= 0) Height = R.Height;
  // The classic pair: AND the mask (white where transparent), then XOR the colour (black there).
  TSurface Colour(R.Width, R.Height), Mask(R.Width, R.Height);
  for (int Row = 0; Row < R.Height; ++Row)
    for (int Col = 0; Col < R.Width; ++Col) {
      const size_t I = size_t(Row) * size_t(R.Width) + size_t(Col);
      const bool Transparent = !R.Mask.empty() && R.Mask[I];
      Colour.Row(Row)[Col] = Transparent ? 0 : R.Pixels[I] & 0xFFFFFF;
      Mask.Row(Row)[Col] = Transparent ? 0xFFFFFF : 0;
    }
  HBITMAP ColourBitmap = CreateBitmapFromSurface(Colour, false);
  HBITMAP MaskBitmap = CreateBitmapFromSurface(Mask, true);
  HDC Source = CreateCompatibleDC(nullptr);
  const COLORREF OldText = SetTextColor(DC, RGB(0, 0, 0));
  const COLORREF OldBack = SetBkColor(DC, RGB(255, 255, 255));
  HGDIOBJ Old = SelectObject(Source, MaskBitmap);
  if (Flags & DI_MASK) StretchBlt(DC, X, Y, Width, Height, Source, 0, 0, R.Width, R.Height, SRCAND);
  SelectObject(Source, ColourBitmap);
  if (Flags & DI_IMAGE)
    StretchBlt(DC, X, Y, Width, Height, Source, 0, 0, R.Width, R.Height, (Flags & DI_MASK) ? SRCINVERT : SRCCOPY);
  SelectObject(Source, Old);
  DeleteDC(Source);
  SetTextColor(DC, OldText);
  SetBkColor(DC, OldBack);
  DeleteObject(ColourBitmap);
  DeleteObject(MaskBitmap);
  return TRUE;
}
