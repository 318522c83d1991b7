#pragma once
// Image lists: equal-sized images with optional masks, drawn transparent, blended, masked or with an
// overlay; and the drag image that follows the mouse over the screen.
//
// The drag image is drawn on the composed screen through hooks the window server fills in
// (SetDragScreenHooks): a DC on the screen and a way to put back the screen under an area. When the
// server composes the screen again while a drag image is shown, it calls PaintDragImage afterwards.

#include <functional>

#include "platform/gdi/Colors.h"
#include "platform/gdi/Types.h"

enum : UINT {
  ILC_MASK = 0x0001,
  ILC_COLOR = 0x0000,
  ILC_COLORDDB = 0x00FE,
  ILC_COLOR4 = 0x0004,
  ILC_COLOR8 = 0x0008,
  ILC_COLOR16 = 0x0010,
  ILC_COLOR24 = 0x0018,
  ILC_COLOR32 = 0x0020,
};

enum : UINT {
  ILD_NORMAL = 0x0000,
  ILD_TRANSPARENT = 0x0001,
  ILD_BLEND25 = 0x0002,
  ILD_FOCUS = 0x0002,
  ILD_BLEND50 = 0x0004,
  ILD_SELECTED = 0x0004,
  ILD_BLEND = 0x0004,
  ILD_MASK = 0x0010,
  ILD_IMAGE = 0x0020,
  ILD_OVERLAYMASK = 0x0F00,
};
constexpr UINT INDEXTOOVERLAYMASK(UINT Index) noexcept { return Index << 8; }

struct IMAGEINFO {
  HBITMAP hbmImage = nullptr;  // all images, four to a row
  HBITMAP hbmMask = nullptr;   // nullptr without ILC_MASK
  int Unused1 = 0, Unused2 = 0;
  TRect rcImage{};
};

HIMAGELIST ImageList_Create(int Width, int Height, UINT Flags, int Initial, int Grow);
BOOL ImageList_Destroy(HIMAGELIST List);
// A list of the images cut from a bitmap resource (or system image), masked by a colour (CLR_NONE: no
// mask, CLR_DEFAULT: the colour of the bottom-left pixel).
HIMAGELIST ImageList_LoadBitmap(HINSTANCE Instance, const char* Name, int Width, int Grow, COLORREF Mask);
HIMAGELIST ImageList_Duplicate(HIMAGELIST List);

// Adds every image in the bitmap (its width divided by the image width); returns the first index or -1.
// A mask bitmap: white (1) is transparent.
int ImageList_Add(HIMAGELIST List, HBITMAP Image, HBITMAP Mask);
// The mask is made from the colour; those pixels of the stored image become black.
int ImageList_AddMasked(HIMAGELIST List, HBITMAP Image, COLORREF Mask);
BOOL ImageList_Replace(HIMAGELIST List, int Index, HBITMAP Image, HBITMAP Mask);
// -1 removes every image.
BOOL ImageList_Remove(HIMAGELIST List, int Index);
BOOL ImageList_RemoveAll(HIMAGELIST List);
int ImageList_GetImageCount(HIMAGELIST List);
BOOL ImageList_SetImageCount(HIMAGELIST List, UINT Count);
BOOL ImageList_GetIconSize(HIMAGELIST List, int* Width, int* Height);
// Changes the size and removes every image.
BOOL ImageList_SetIconSize(HIMAGELIST List, int Width, int Height);
COLORREF ImageList_SetBkColor(HIMAGELIST List, COLORREF Color);
COLORREF ImageList_GetBkColor(HIMAGELIST List);
BOOL ImageList_SetOverlayImage(HIMAGELIST List, int Image, int Overlay);
BOOL ImageList_GetImageInfo(HIMAGELIST List, int Index, IMAGEINFO* Info);
BOOL ImageList_Copy(HIMAGELIST Dst, int DstIndex, HIMAGELIST Src, int SrcIndex, UINT Flags);

BOOL ImageList_Draw(HIMAGELIST List, int Index, HDC DC, int X, int Y, UINT Style);
// Width/Height 0 draw the whole image; Back: CLR_NONE transparent, CLR_DEFAULT the list's colour;
// Fore: the blend colour, CLR_DEFAULT the highlight colour.
BOOL ImageList_DrawEx(HIMAGELIST List, int Index, HDC DC, int X, int Y, int Width, int Height, COLORREF Back,
                      COLORREF Fore, UINT Style);

// Drag images.
struct TDragScreenHooks {
  std::function<HDC()> GetScreenDC;                  // a DC over the composed screen, screen coordinates
  std::function<void(HDC)> ReleaseScreenDC;
  std::function<void(const TRect&)> RefreshScreen;   // compose this screen area again from the windows
  std::function<TPoint(HWND)> WindowOrigin;          // screen position of a window's top-left corner
};
// Returns the hooks it replaces, for whoever sets its own for a while and puts them back.
TDragScreenHooks SetDragScreenHooks(TDragScreenHooks Hooks);

BOOL ImageList_BeginDrag(HIMAGELIST List, int Index, int HotX, int HotY);
// X, Y relative to the window's top-left corner (the screen when Lock is 0).
BOOL ImageList_DragEnter(HWND Lock, int X, int Y);
BOOL ImageList_DragMove(int X, int Y);
BOOL ImageList_DragShowNolock(BOOL Show);
BOOL ImageList_DragLeave(HWND Lock);
void ImageList_EndDrag();
// Combines a cursor image with the drag image, its hot spot at (HotX, HotY) of the drag image.
BOOL ImageList_SetDragCursorImage(HIMAGELIST List, int Index, int HotX, int HotY);
// The drag image list (owned by the drag; do not destroy), its position and hot spot.
HIMAGELIST ImageList_GetDragImage(TPoint* Position, TPoint* HotSpot);
// For the window server: the screen area the shown drag image covers (false when none is shown), and
// drawing it again after the server composed the screen.
bool DragImageRect(TRect* ScreenRect);
void PaintDragImage(HDC ScreenDC);
