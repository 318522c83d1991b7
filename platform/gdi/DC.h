#pragma once
// Device contexts: the drawing state (pen, brush, font, colours, modes, origins, clip region) over a
// surface.
//
// How the window server uses this layer:
//  - It owns one TSurface per top-level window and one for the composed screen (std::shared_ptr, so a DC
//    still held by a careless caller never outlives its pixels).
//  - Window DCs (GetDC, GetWindowDC, BeginPaint) and the screen DC (GetDC(0)) are made with
//    CreateSurfaceDC(Surface, Origin, Visible): logical (0,0) lands on surface point Origin, and nothing
//    is drawn outside Visible (surface coordinates: the window's visible part, for BeginPaint also
//    intersected with the update region). An empty TRegionData means "nothing visible".
//  - When windows move, resize or change z-order the server calls SetDCVisibleRegion (same origin or a
//    new one), or SetDCSurface when the window got a new surface; the application's clip region
//    (SelectClipRgn, device coordinates) is kept and applied on top.
//  - ReleaseDC/EndPaint end with DeleteDC. SetDCWindow/WindowFromDC keep the window a DC belongs to.
//  - Drawing adds to TSurface::Damage, which the server reads (TakeDamage) to compose or present.
//  - Memory DCs (CreateCompatibleDC) draw into the bitmap selected into them; every other layer only
//    draws through HDC functions.

#include "platform/gdi/Colors.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/Types.h"

// Background modes.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };
// Mix modes (binary raster operations of the pen and brush with the destination).
enum : int {
  R2_BLACK = 1,
  R2_NOTMERGEPEN = 2,
  R2_MASKNOTPEN = 3,
  R2_NOTCOPYPEN = 4,
  R2_MASKPENNOT = 5,
  R2_NOT = 6,
  R2_XORPEN = 7,
  R2_NOTMASKPEN = 8,
  R2_MASKPEN = 9,
  R2_NOTXORPEN = 10,
  R2_NOP = 11,
  R2_MERGENOTPEN = 12,
  R2_COPYPEN = 13,
  R2_MERGEPENNOT = 14,
  R2_MERGEPEN = 15,
  R2_WHITE = 16,
};
// Text alignment.
enum : UINT {
  TA_NOUPDATECP = 0,
  TA_UPDATECP = 1,
  TA_LEFT = 0,
  TA_RIGHT = 2,
  TA_CENTER = 6,
  TA_TOP = 0,
  TA_BOTTOM = 8,
  TA_BASELINE = 24,
};
// Stretch modes.
enum : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };
// GetDeviceCaps indexes.
enum : int {
  HORZRES = 8,
  VERTRES = 10,
  BITSPIXEL = 12,
  PLANES = 14,
  NUMCOLORS = 24,
  RASTERCAPS = 38,
  LOGPIXELSX = 88,
  LOGPIXELSY = 90,
  SIZEPALETTE = 104,
};
constexpr int ScreenDpi = 96;
// The screen's colour depth, which GetDeviceCaps(BITSPIXEL) answers for every DC; the window server sets it.
void SetScreenBitsPerPixel(int Bits);

// Made by the window server: see the comment at the top.
HDC CreateSurfaceDC(TSurfacePtr Surface, TPoint Origin, const TRegionData& Visible);
BOOL SetDCVisibleRegion(HDC DC, TPoint Origin, const TRegionData& Visible);
BOOL SetDCSurface(HDC DC, TSurfacePtr Surface, TPoint Origin, const TRegionData& Visible);
BOOL SetDCWindow(HDC DC, HWND Window);
HWND WindowFromDC(HDC DC);
// The surface a DC draws on (the selected bitmap's for a memory DC); nullptr for an invalid handle.
TSurface* GetDCSurface(HDC DC);
// Where logical (0,0) of a fresh DC lands on its surface.
BOOL GetDCOrgEx(HDC DC, TPoint* Origin);

// A memory DC with a 1x1 monochrome bitmap selected; Like may be 0.
HDC CreateCompatibleDC(HDC Like);
BOOL DeleteDC(HDC DC);
int SaveDC(HDC DC);
// Negative Level counts back from the last SaveDC; positive restores that level.
BOOL RestoreDC(HDC DC, int Level);
int GetDeviceCaps(HDC DC, int Index);

COLORREF SetTextColor(HDC DC, COLORREF Color);
COLORREF GetTextColor(HDC DC);
COLORREF SetBkColor(HDC DC, COLORREF Color);
COLORREF GetBkColor(HDC DC);
int SetBkMode(HDC DC, int Mode);
int GetBkMode(HDC DC);
int SetROP2(HDC DC, int Mode);
int GetROP2(HDC DC);
int SetStretchBltMode(HDC DC, int Mode);
int GetStretchBltMode(HDC DC);
int SetPolyFillMode(HDC DC, int Mode);
int GetPolyFillMode(HDC DC);
UINT SetTextAlign(HDC DC, UINT Align);
UINT GetTextAlign(HDC DC);
int SetTextCharacterExtra(HDC DC, int Extra);
int GetTextCharacterExtra(HDC DC);

BOOL SetBrushOrgEx(HDC DC, int X, int Y, TPoint* Old);
BOOL GetBrushOrgEx(HDC DC, TPoint* Org);
BOOL SetViewportOrgEx(HDC DC, int X, int Y, TPoint* Old);
BOOL GetViewportOrgEx(HDC DC, TPoint* Org);
BOOL OffsetViewportOrgEx(HDC DC, int Dx, int Dy, TPoint* Old);
BOOL SetWindowOrgEx(HDC DC, int X, int Y, TPoint* Old);
BOOL GetWindowOrgEx(HDC DC, TPoint* Org);
BOOL OffsetWindowOrgEx(HDC DC, int Dx, int Dy, TPoint* Old);
BOOL LPtoDP(HDC DC, TPoint* Points, int Count);
BOOL DPtoLP(HDC DC, TPoint* Points, int Count);
BOOL MoveToEx(HDC DC, int X, int Y, TPoint* Old);
BOOL GetCurrentPositionEx(HDC DC, TPoint* Pos);

// Clipping. Regions given to these are in device coordinates; the DC keeps a copy.
int SelectClipRgn(HDC DC, HRGN Rgn);  // 0 removes the clip region
int ExtSelectClipRgn(HDC DC, HRGN Rgn, int Mode);
// 1 and a copy in Rgn when the DC has a clip region, 0 when it has none, -1 on error.
int GetClipRgn(HDC DC, HRGN Rgn);
int IntersectClipRect(HDC DC, int Left, int Top, int Right, int Bottom);  // logical coordinates
int ExcludeClipRect(HDC DC, int Left, int Top, int Right, int Bottom);
int OffsetClipRgn(HDC DC, int Dx, int Dy);
// The smallest rectangle around what can be drawn, in logical coordinates.
int GetClipBox(HDC DC, TRect* R);
BOOL RectVisible(HDC DC, const TRect* R);
BOOL PtVisible(HDC DC, int X, int Y);

// Palettes are accepted and do nothing at 32 bits per pixel.
struct PALETTEENTRY {
  BYTE peRed, peGreen, peBlue, peFlags;
};
struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
HPALETTE CreatePalette(const LOGPALETTE* Palette);
HPALETTE SelectPalette(HDC DC, HPALETTE Palette, BOOL ForceBackground);
UINT RealizePalette(HDC DC);
BOOL UpdateColors(HDC DC);
