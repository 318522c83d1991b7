#pragma once
// Windows: classes, creation and destruction, the window tree, styles and long values, positions,
// showing, z-order, text, properties and window regions.
//
// Handles are never reused; every call given a destroyed or unknown handle does nothing and fails.

#include <string>

#include "platform/gdi/Region.h"
#include "platform/win/Messages.h"
#include "platform/win/Styles.h"
#include "platform/win/Types.h"

struct WNDCLASS {
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;  // a brush, or a system colour index + 1
  LPCSTR lpszMenuName = nullptr;
  LPCSTR lpszClassName = nullptr;
};
struct WNDCLASSEX {
  UINT cbSize = sizeof(WNDCLASSEX);
  UINT style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int cbClsExtra = 0;
  int cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  LPCSTR lpszMenuName = nullptr;
  LPCSTR lpszClassName = nullptr;
  HICON hIconSm = nullptr;
};
using TWndClass = WNDCLASS;

struct CREATESTRUCT {
  void* lpCreateParams = nullptr;
  HINSTANCE hInstance = nullptr;
  HMENU hMenu = nullptr;
  HWND hwndParent = nullptr;
  int cy = 0;
  int cx = 0;
  int y = 0;
  int x = 0;
  LONG style = 0;
  LPCSTR lpszName = nullptr;
  LPCSTR lpszClass = nullptr;
  DWORD dwExStyle = 0;
};
using TCreateStruct = CREATESTRUCT;

struct WINDOWPOS {
  HWND hwnd = nullptr;
  HWND hwndInsertAfter = nullptr;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  UINT flags = 0;
};
using TWindowPos = WINDOWPOS;

struct NCCALCSIZE_PARAMS {
  TRect rgrc[3];  // new window rect (becomes the new client rect), old window rect, old client rect
  WINDOWPOS* lppos = nullptr;
};

struct MINMAXINFO {
  TPoint ptReserved;
  TPoint ptMaxSize;
  TPoint ptMaxPosition;
  TPoint ptMinTrackSize;
  TPoint ptMaxTrackSize;
};

struct STYLESTRUCT {
  DWORD styleOld = 0;
  DWORD styleNew = 0;
};

struct WINDOWPLACEMENT {
  UINT length = sizeof(WINDOWPLACEMENT);
  UINT flags = 0;
  UINT showCmd = 0;
  TPoint ptMinPosition;
  TPoint ptMaxPosition;
  TRect rcNormalPosition;
};

// Classes. Names compare without case. Registering a name twice fails.
ATOM RegisterClass(const WNDCLASS* Class);
ATOM RegisterClassEx(const WNDCLASSEX* Class);
// Registers "MDICLIENT" (once): the area of a frame window holding its MDI children; it answers
// WM_MDIGETACTIVE, WM_MDIACTIVATE, WM_MDIMAXIMIZE, WM_MDIRESTORE and WM_MDIDESTROY.
ATOM RegisterMDIClientClass();
BOOL UnregisterClass(LPCSTR ClassName, HINSTANCE Instance);
BOOL GetClassInfo(HINSTANCE Instance, LPCSTR ClassName, WNDCLASS* Class);
BOOL GetClassInfoEx(HINSTANCE Instance, LPCSTR ClassName, WNDCLASSEX* Class);
int GetClassName(HWND Wnd, LPSTR Buffer, int MaxCount);
ULONG_PTR GetClassLong(HWND Wnd, int Index);
ULONG_PTR SetClassLong(HWND Wnd, int Index, LONG_PTR Value);
inline ULONG_PTR GetClassLongPtr(HWND Wnd, int Index) { return GetClassLong(Wnd, Index); }
inline ULONG_PTR SetClassLongPtr(HWND Wnd, int Index, LONG_PTR Value) { return SetClassLong(Wnd, Index, Value); }

// Creation and destruction.
HWND CreateWindowEx(DWORD ExStyle, LPCSTR ClassName, LPCSTR WindowName, DWORD Style, int X, int Y, int Width,
                    int Height, HWND Parent, HMENU Menu, HINSTANCE Instance, void* Param);
inline HWND CreateWindow(LPCSTR ClassName, LPCSTR WindowName, DWORD Style, int X, int Y, int Width, int Height,
                         HWND Parent, HMENU Menu, HINSTANCE Instance, void* Param) {
  return CreateWindowEx(0, ClassName, WindowName, Style, X, Y, Width, Height, Parent, Menu, Instance, Param);
}
BOOL DestroyWindow(HWND Wnd);

// The system menu is a menu, and menus live above this layer: they register these at start-up. Without
// them Alt+Space and a press on the caption's icon place open nothing.
struct TSystemMenuHandler {
  // Shows Wnd's system menu with its top-left at the screen point and runs it; the chosen SC_ command, or 0.
  UINT (*Track)(HWND Wnd, TPoint At) = nullptr;
  // Wnd is being destroyed: its own copy of the menu goes with it.
  void (*Forget)(HWND Wnd) = nullptr;
};
void SetSystemMenuHandler(const TSystemMenuHandler& Handler);
BOOL IsWindow(HWND Wnd);

// Window procedures.
LRESULT DefWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
LRESULT CallWindowProc(WNDPROC Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

// Long values; GWL_WNDPROC replaces the procedure (subclassing) and returns the previous one.
LONG_PTR GetWindowLong(HWND Wnd, int Index);
LONG_PTR SetWindowLong(HWND Wnd, int Index, LONG_PTR Value);
inline LONG_PTR GetWindowLongPtr(HWND Wnd, int Index) { return GetWindowLong(Wnd, Index); }
inline LONG_PTR SetWindowLongPtr(HWND Wnd, int Index, LONG_PTR Value) { return SetWindowLong(Wnd, Index, Value); }
WORD GetWindowWord(HWND Wnd, int Index);
WORD SetWindowWord(HWND Wnd, int Index, WORD Value);
DWORD GetWindowThreadProcessId(HWND Wnd, DWORD* ProcessId);

// The tree.
HWND GetParent(HWND Wnd);
HWND SetParent(HWND Wnd, HWND NewParent);
HWND GetAncestor(HWND Wnd, UINT Flags);
HWND GetWindow(HWND Wnd, UINT Cmd);
HWND GetTopWindow(HWND Wnd);
HWND GetNextWindow(HWND Wnd, UINT Cmd);
HWND GetDesktopWindow();
BOOL IsChild(HWND Parent, HWND Wnd);
HWND FindWindow(LPCSTR ClassName, LPCSTR WindowName);
HWND GetDlgItem(HWND Dialog, int Id);
int GetDlgCtrlID(HWND Wnd);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
BOOL EnumWindows(WNDENUMPROC Proc, LPARAM Param);
BOOL EnumChildWindows(HWND Parent, WNDENUMPROC Proc, LPARAM Param);
BOOL EnumThreadWindows(DWORD ThreadId, WNDENUMPROC Proc, LPARAM Param);
// The last active popup owned by Wnd (or Wnd itself).
HWND GetLastActivePopup(HWND Wnd);

// State.
BOOL IsWindowVisible(HWND Wnd);
BOOL IsWindowEnabled(HWND Wnd);
BOOL EnableWindow(HWND Wnd, BOOL Enable);
BOOL IsIconic(HWND Wnd);
BOOL IsZoomed(HWND Wnd);

// Text (UTF-8).
int GetWindowText(HWND Wnd, LPSTR Buffer, int MaxCount);
int GetWindowTextLength(HWND Wnd);
BOOL SetWindowText(HWND Wnd, LPCSTR Text);

// Showing and positions.
BOOL ShowWindow(HWND Wnd, int Cmd);
BOOL ShowOwnedPopups(HWND Owner, BOOL Show);
BOOL SetWindowPos(HWND Wnd, HWND InsertAfter, int X, int Y, int Width, int Height, UINT Flags);
BOOL MoveWindow(HWND Wnd, int X, int Y, int Width, int Height, BOOL Repaint);
BOOL BringWindowToTop(HWND Wnd);
using HDWP = HANDLE;
HDWP BeginDeferWindowPos(int Count);
HDWP DeferWindowPos(HDWP Info, HWND Wnd, HWND InsertAfter, int X, int Y, int Width, int Height, UINT Flags);
BOOL EndDeferWindowPos(HDWP Info);
BOOL GetWindowPlacement(HWND Wnd, WINDOWPLACEMENT* Placement);
BOOL SetWindowPlacement(HWND Wnd, const WINDOWPLACEMENT* Placement);
BOOL CloseWindow(HWND Wnd);  // minimizes
BOOL OpenIcon(HWND Wnd);     // restores

// Geometry.
BOOL GetWindowRect(HWND Wnd, TRect* Rect);
BOOL GetClientRect(HWND Wnd, TRect* Rect);
BOOL ClientToScreen(HWND Wnd, TPoint* Point);
BOOL ScreenToClient(HWND Wnd, TPoint* Point);
// Returns the offset packed as MAKELONG(dx, dy).
int MapWindowPoints(HWND From, HWND To, TPoint* Points, UINT Count);
BOOL AdjustWindowRect(TRect* Rect, DWORD Style, BOOL Menu);
BOOL AdjustWindowRectEx(TRect* Rect, DWORD Style, BOOL Menu, DWORD ExStyle);
// The deepest visible window under a screen point, honouring HTTRANSPARENT.
HWND WindowFromPoint(TPoint Point);
// Point in the parent's client coordinates; the parent itself when no child contains it, 0 when the
// point is outside the parent.
HWND ChildWindowFromPoint(HWND Parent, TPoint Point);
HWND ChildWindowFromPointEx(HWND Parent, TPoint Point, UINT Flags);
HWND RealChildWindowFromPoint(HWND Parent, TPoint Point);

// Window regions; the window owns Rgn afterwards (0 removes the region).
int SetWindowRgn(HWND Wnd, HRGN Rgn, BOOL Redraw);
// Copies the region (window coordinates) into Rgn; ERROR when the window has none.
int GetWindowRgn(HWND Wnd, HRGN Rgn);

// Properties.
BOOL SetProp(HWND Wnd, LPCSTR Name, HANDLE Data);
HANDLE GetProp(HWND Wnd, LPCSTR Name);
HANDLE RemoveProp(HWND Wnd, LPCSTR Name);

// Thread-local error code of the last failing call.
DWORD GetLastError();
void SetLastError(DWORD Error);
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
inline constexpr DWORD ERROR_INVALID_HOOK_HANDLE = 1404;
inline constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
inline constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
inline constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_CLIPBOARD_NOT_OPEN = 1418;
