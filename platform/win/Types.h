#pragma once
// Types of the window server on top of the drawing layer's integer typedefs and handles: kernel-style
// handles, procedure types of windows, timers and hooks, and the message record.

#include "platform/gdi/Types.h"

using HANDLE = void*;
using HGLOBAL = HANDLE;
using ATOM = WORD;
using LPCSTR = const char*;
using LPSTR = char*;

ZV_DECLARE_HANDLE(HHOOK)
ZV_DECLARE_HANDLE(HMONITOR)

// A window procedure. Call a procedure taken from GWL_WNDPROC through CallWindowProc.
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
using HOOKPROC = LRESULT (*)(int, WPARAM, LPARAM);

constexpr WPARAM MAKEWPARAM(WORD Lo, WORD Hi) noexcept { return WPARAM(MAKELONG(Lo, Hi)); }
constexpr LPARAM MAKELPARAM(WORD Lo, WORD Hi) noexcept { return LPARAM(MAKELONG(Lo, Hi)); }
constexpr LRESULT MAKELRESULT(WORD Lo, WORD Hi) noexcept { return LRESULT(MAKELONG(Lo, Hi)); }
// Signed coordinates packed in an LPARAM.
constexpr int GET_X_LPARAM(LPARAM L) noexcept { return int(SHORT(LOWORD(DWORD_PTR(L)))); }
constexpr int GET_Y_LPARAM(LPARAM L) noexcept { return int(SHORT(HIWORD(DWORD_PTR(L)))); }
constexpr LPARAM PointToLParam(TPoint P) noexcept { return MAKELPARAM(WORD(P.X), WORD(P.Y)); }
constexpr TPoint LParamToPoint(LPARAM L) noexcept { return {GET_X_LPARAM(L), GET_Y_LPARAM(L)}; }
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM W) noexcept { return int(SHORT(HIWORD(W))); }
inline const char* MAKEINTRESOURCE(WORD Id) noexcept { return reinterpret_cast<const char*>(UINT_PTR(Id)); }
inline bool IS_INTRESOURCE(const void* P) noexcept { return (UINT_PTR(P) >> 16) == 0; }

// The message record of a queue.
struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  TPoint pt{};
};
using TMsg = MSG;
using LPMSG = MSG*;

// A message as the class library's window procedures see it.
struct TMessage {
  UINT Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  LRESULT Result = 0;

  WORD WParamLo() const noexcept { return LOWORD(WParam); }
  WORD WParamHi() const noexcept { return HIWORD(WParam); }
  WORD LParamLo() const noexcept { return LOWORD(DWORD_PTR(LParam)); }
  WORD LParamHi() const noexcept { return HIWORD(DWORD_PTR(LParam)); }
  WORD ResultLo() const noexcept { return LOWORD(DWORD_PTR(Result)); }
  WORD ResultHi() const noexcept { return HIWORD(DWORD_PTR(Result)); }
};
