#pragma once
// Basic types shared by the drawing layer and every layer above it: integer typedefs, opaque handles,
// and points, rectangles and sizes with their helpers.
//
// Handles are pointers to incomplete structs carrying a serial number that is never reused, so a stale
// handle never reaches another object: every call given a deleted or unknown handle fails harmlessly.

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using BOOL = int;
using WCHAR = char16_t;
using UINT_PTR = std::uintptr_t;
using INT_PTR = std::intptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using COLORREF = DWORD;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define ZV_DECLARE_HANDLE(Name) \
  struct Name##__;              \
  using Name = Name##__*;

ZV_DECLARE_HANDLE(HDC)
ZV_DECLARE_HANDLE(HBITMAP)
ZV_DECLARE_HANDLE(HBRUSH)
ZV_DECLARE_HANDLE(HPEN)
ZV_DECLARE_HANDLE(HFONT)
ZV_DECLARE_HANDLE(HRGN)
ZV_DECLARE_HANDLE(HPALETTE)
ZV_DECLARE_HANDLE(HIMAGELIST)
ZV_DECLARE_HANDLE(HWND)
ZV_DECLARE_HANDLE(HMENU)
ZV_DECLARE_HANDLE(HICON)
ZV_DECLARE_HANDLE(HINSTANCE)
using HCURSOR = HICON;
using HMODULE = HINSTANCE;
// Any drawing object; typed handles convert to it implicitly.
using HGDIOBJ = void*;

struct TPoint {
  int X = 0;
  int Y = 0;
  friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
  int cx = 0;
  int cy = 0;
  friend constexpr bool operator==(const TSize&, const TSize&) = default;
};

// Right and Bottom are exclusive.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  constexpr int Width() const noexcept { return Right - Left; }
  constexpr int Height() const noexcept { return Bottom - Top; }
  constexpr TPoint TopLeft() const noexcept { return {Left, Top}; }
  constexpr TPoint BottomRight() const noexcept { return {Right, Bottom}; }
  friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

using POINT = TPoint;
using SIZE = TSize;
using RECT = TRect;
using LPRECT = TRect*;
using LPPOINT = TPoint*;

constexpr TPoint Point(int X, int Y) noexcept { return {X, Y}; }
constexpr TRect Rect(int Left, int Top, int Right, int Bottom) noexcept { return {Left, Top, Right, Bottom}; }
constexpr TRect Bounds(int Left, int Top, int Width, int Height) noexcept {
  return {Left, Top, Left + Width, Top + Height};
}

constexpr BOOL SetRect(TRect* R, int Left, int Top, int Right, int Bottom) noexcept {
  if (!R) return FALSE;
  *R = {Left, Top, Right, Bottom};
  return TRUE;
}
constexpr BOOL SetRectEmpty(TRect* R) noexcept { return SetRect(R, 0, 0, 0, 0); }
constexpr BOOL CopyRect(TRect* Dst, const TRect* Src) noexcept {
  if (!Dst || !Src) return FALSE;
  *Dst = *Src;
  return TRUE;
}
constexpr BOOL IsRectEmpty(const TRect* R) noexcept {
  return !R || R->Right <= R->Left || R->Bottom <= R->Top;
}
constexpr BOOL EqualRect(const TRect* A, const TRect* B) noexcept { return A && B && *A == *B; }
constexpr BOOL InflateRect(TRect* R, int Dx, int Dy) noexcept {
  if (!R) return FALSE;
  R->Left -= Dx;
  R->Right += Dx;
  R->Top -= Dy;
  R->Bottom += Dy;
  return TRUE;
}
constexpr BOOL OffsetRect(TRect* R, int Dx, int Dy) noexcept {
  if (!R) return FALSE;
  R->Left += Dx;
  R->Right += Dx;
  R->Top += Dy;
  R->Bottom += Dy;
  return TRUE;
}
constexpr BOOL PtInRect(const TRect* R, TPoint P) noexcept {
  return R && P.X >= R->Left && P.X < R->Right && P.Y >= R->Top && P.Y < R->Bottom;
}
// Empty result (all zero) and FALSE when the rectangles do not overlap.
constexpr BOOL IntersectRect(TRect* Dst, const TRect* A, const TRect* B) noexcept {
  if (!Dst || !A || !B) return FALSE;
  TRect R{A->Left > B->Left ? A->Left : B->Left, A->Top > B->Top ? A->Top : B->Top,
          A->Right < B->Right ? A->Right : B->Right, A->Bottom < B->Bottom ? A->Bottom : B->Bottom};
  if (IsRectEmpty(&R)) {
    *Dst = {};
    return FALSE;
  }
  *Dst = R;
  return TRUE;
}
// An empty rectangle does not contribute; FALSE when both are empty.
constexpr BOOL UnionRect(TRect* Dst, const TRect* A, const TRect* B) noexcept {
  if (!Dst || !A || !B) return FALSE;
  const bool EmptyA = IsRectEmpty(A), EmptyB = IsRectEmpty(B);
  if (EmptyA && EmptyB) {
    *Dst = {};
    return FALSE;
  }
  if (EmptyA) {
    *Dst = *B;
    return TRUE;
  }
  if (EmptyB) {
    *Dst = *A;
    return TRUE;
  }
  *Dst = {A->Left < B->Left ? A->Left : B->Left, A->Top < B->Top ? A->Top : B->Top,
          A->Right > B->Right ? A->Right : B->Right, A->Bottom > B->Bottom ? A->Bottom : B->Bottom};
  return TRUE;
}
// A minus B, which only changes A when B covers A completely in one direction; the result must be a
// rectangle.
constexpr BOOL SubtractRect(TRect* Dst, const TRect* A, const TRect* B) noexcept {
  if (!Dst || !A || !B) return FALSE;
  TRect R = *A;
  if (IsRectEmpty(&R)) {
    *Dst = {};
    return FALSE;
  }
  TRect I{};
  if (IntersectRect(&I, A, B)) {
    if (I.Left == R.Left && I.Right == R.Right) {
      if (I.Top == R.Top)
        R.Top = I.Bottom;
      else if (I.Bottom == R.Bottom)
        R.Bottom = I.Top;
    } else if (I.Top == R.Top && I.Bottom == R.Bottom) {
      if (I.Left == R.Left)
        R.Left = I.Right;
      else if (I.Right == R.Right)
        R.Right = I.Left;
    }
  }
  if (IsRectEmpty(&R)) {
    *Dst = {};
    return FALSE;
  }
  *Dst = R;
  return TRUE;
}

constexpr WORD LOWORD(DWORD_PTR V) noexcept { return static_cast<WORD>(V & 0xFFFF); }
constexpr WORD HIWORD(DWORD_PTR V) noexcept { return static_cast<WORD>((V >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR V) noexcept { return static_cast<BYTE>(V & 0xFF); }
constexpr BYTE HIBYTE(DWORD_PTR V) noexcept { return static_cast<BYTE>((V >> 8) & 0xFF); }
constexpr DWORD MAKELONG(WORD Lo, WORD Hi) noexcept { return DWORD(Lo) | (DWORD(Hi) << 16); }
constexpr WORD MAKEWORD(BYTE Lo, BYTE Hi) noexcept { return WORD(Lo | (WORD(Hi) << 8)); }
