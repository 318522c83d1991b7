#pragma once
// Input state kept by the window server: capture, focus, activation, keys, the mouse position, mouse
// leave tracking, cursors and the caret.

#include "platform/win/Keys.h"
#include "platform/win/Types.h"

// Capture: every loss sends WM_CAPTURECHANGED to the window that had it.
HWND SetCapture(HWND Wnd);
BOOL ReleaseCapture();
HWND GetCapture();
// Holds the capture until the mouse leaves the SM_CXDRAG x SM_CYDRAG rectangle centred on ScreenPoint
// (TRUE) or a button is released or Esc pressed (FALSE). The deciding message stays queued.
BOOL DragDetect(HWND Wnd, TPoint ScreenPoint);

// Focus and activation.
HWND SetFocus(HWND Wnd);
HWND GetFocus();
HWND SetActiveWindow(HWND Wnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND Wnd);
HWND GetForegroundWindow();

// Keys: GetKeyState follows the messages the thread has retrieved, GetAsyncKeyState the devices.
// Bit 15 set while down; bit 0 of GetKeyState toggles on every press.
SHORT GetKeyState(int VirtKey);
SHORT GetAsyncKeyState(int VirtKey);
BOOL GetKeyboardState(BYTE* State);
BOOL SetKeyboardState(const BYTE* State);
// The US layout: LOBYTE the virtual key, HIBYTE the shift state (1 Shift, 2 Ctrl, 4 Alt); -1 when no key.
SHORT VkKeyScan(char Ch);
inline constexpr UINT MAPVK_VK_TO_VSC = 0;
inline constexpr UINT MAPVK_VSC_TO_VK = 1;
inline constexpr UINT MAPVK_VK_TO_CHAR = 2;
inline constexpr UINT MAPVK_VSC_TO_VK_EX = 3;
UINT MapVirtualKey(UINT Code, UINT MapType);
// The character a key gives with the keyboard state; 1 and *Char set, or 0 for none.
int ToAscii(UINT VirtKey, UINT ScanCode, const BYTE* KeyState, WORD* Char, UINT Flags);
int GetKeyNameText(LONG LParam, LPSTR Buffer, int Size);

// Double clicks.
UINT GetDoubleClickTime();
BOOL SetDoubleClickTime(UINT Interval);
BOOL SwapMouseButton(BOOL Swap);

// The mouse position and cursor confinement (screen coordinates).
BOOL GetCursorPos(TPoint* Point);
BOOL SetCursorPos(int X, int Y);
BOOL ClipCursor(const TRect* Rect);
BOOL GetClipCursor(TRect* Rect);

// Mouse leave tracking.
inline constexpr DWORD TME_HOVER = 0x00000001;
inline constexpr DWORD TME_LEAVE = 0x00000002;
inline constexpr DWORD TME_NONCLIENT = 0x00000010;
inline constexpr DWORD TME_QUERY = 0x40000000;
inline constexpr DWORD TME_CANCEL = 0x80000000;
constexpr DWORD HOVER_DEFAULT = 0xFFFFFFFFu;
struct TRACKMOUSEEVENT {
  DWORD cbSize = sizeof(TRACKMOUSEEVENT);
  DWORD dwFlags = 0;
  HWND hwndTrack = nullptr;
  DWORD dwHoverTime = 0;
};
// FALSE (and nothing tracked) while the server runs as if the platform had no mouse tracking.
BOOL TrackMouseEvent(TRACKMOUSEEVENT* Event);

// Cursors: the standard shapes by id, and cursors made from our own images with a hot spot. The ids are
// macros, as a pointer constant made by MAKEINTRESOURCE would be set only when its file starts up.
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDC_UPARROW MAKEINTRESOURCE(32516)
#define IDC_SIZE MAKEINTRESOURCE(32640)
#define IDC_ICON MAKEINTRESOURCE(32641)
#define IDC_SIZENWSE MAKEINTRESOURCE(32642)
#define IDC_SIZENESW MAKEINTRESOURCE(32643)
#define IDC_SIZEWE MAKEINTRESOURCE(32644)
#define IDC_SIZENS MAKEINTRESOURCE(32645)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_NO MAKEINTRESOURCE(32648)
#define IDC_HAND MAKEINTRESOURCE(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE(32650)
#define IDC_HELP MAKEINTRESOURCE(32651)
// The drag and multi-drag shapes of the class library.
#define IDC_DRAG MAKEINTRESOURCE(32700)
#define IDC_MULTIDRAG MAKEINTRESOURCE(32701)
#define IDC_NODROP MAKEINTRESOURCE(32702)
#define IDC_HSPLIT MAKEINTRESOURCE(32703)
#define IDC_VSPLIT MAKEINTRESOURCE(32704)
#define IDC_SQLWAIT MAKEINTRESOURCE(32705)

// Instance 0 with one of the ids above gives a shared standard cursor (never destroyed).
HCURSOR LoadCursor(HINSTANCE Instance, LPCSTR Name);
// A cursor from 32-bit pixels (0x00RRGGBB per pixel) and a mask (non-zero = transparent) with a hot
// spot; Mask may be nullptr for an opaque cursor.
HCURSOR CreateCursorFromPixels(int Width, int Height, const DWORD* Pixels, const BYTE* Mask, int HotX, int HotY);
// A cursor from a picture among the resources (type "BMP"), its magenta pixels (0x00FF00FF)
// transparent; a negative hot spot coordinate stands for the middle. nullptr when the picture is
// missing or unreadable.
HCURSOR LoadCursorPicture(const char* Resource, int HotX, int HotY);
BOOL DestroyCursor(HCURSOR Cursor);

// Icons live beside the cursors: pictures of 32-bit pixels (0x00RRGGBB) and a mask (non-zero =
// transparent, nullptr = opaque), shown in captions and handed to a window manager.
HICON CreateIconFromPixels(int Width, int Height, const DWORD* Pixels, const BYTE* Mask);
BOOL DestroyIcon(HICON Icon);
inline constexpr UINT DI_MASK = 0x0001;
inline constexpr UINT DI_IMAGE = 0x0002;
inline constexpr UINT DI_NORMAL = 0x0003;
// Draws Icon at X, Y stretched to Width x Height (0: its own size); its transparent pixels leave the
// DC as it was.
BOOL DrawIconEx(HDC DC, int X, int Y, HICON Icon, int Width, int Height, UINT Step, HBRUSH FlickerFree, UINT Flags);
HCURSOR SetCursor(HCURSOR Cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL Show);
// The standard shape id of a cursor (32512 ...) or 0 for one made from pixels or an invalid handle.
int GetCursorShapeId(HCURSOR Cursor);
BOOL GetCursorHotSpot(HCURSOR Cursor, TPoint* HotSpot);

// The caret (one per thread), drawn inverted in the owner's client area and blinking.
BOOL CreateCaret(HWND Wnd, HBITMAP Bitmap, int Width, int Height);
BOOL DestroyCaret();
BOOL ShowCaret(HWND Wnd);
BOOL HideCaret(HWND Wnd);
BOOL SetCaretPos(int X, int Y);
BOOL GetCaretPos(TPoint* Point);
HWND GetCaretWindow();  // the window that owns the caret, nullptr without one
BOOL IsCaretShown();    // a caret exists and is not hidden (whatever its blink phase)
UINT GetCaretBlinkTime();
BOOL SetCaretBlinkTime(UINT Milliseconds);
