// The caret: one per thread, drawn inverted in its window's client area, blinking on the platform clock.

#include "platform/win/server/Server.h"

namespace zv::win {

namespace {

// DestroyCaret removes the timer by this same id, written there as the number itself.
constexpr UINT_PTR BlinkTimer = 0xFFF6;
// This flag is set while a window's paint has taken the caret off the screen; blinking and showing
// wait until CaretShowAfterPaint clears it.
bool PaintHidden = false;

// Both ways invert the pixels, so a second call restores them, and Drawn tracks which of the two
// is on screen. A Bitmap of nullptr or 1 inverts a plain block instead.
void Invert() {
  auto& C = Srv().Caret;
  TWnd* W = Find(C.Wnd);
  if (!W) return;
  HDC DC = GetDC(C.Wnd);
  if (C.Bitmap && C.Bitmap != reinterpret_cast<HBITMAP>(1)) {
    HDC Mem = CreateCompatibleDC(DC);
    HGDIOBJ Old = SelectObject(Mem, C.Bitmap);
    BitBlt(DC, C.Pos.X, C.Pos.Y, C.Width, C.Height, Mem, 0, 0, SRCINVERT);
    SelectObject(Mem, Old);
    DeleteDC(Mem);
  } else {
    PatBlt(DC, C.Pos.X, C.Pos.Y, C.Width, C.Height, DSTINVERT);
  }
  ReleaseDC(C.Wnd, DC);
  C.Drawn = !C.Drawn;
}

void Undraw() {
  if (Srv().Caret.Drawn) Invert();
}

// Each tick flips the caret between drawn and undrawn, but only while it is shown and no paint has
// hidden it.
void Blink(HWND, UINT, UINT_PTR, DWORD) {
  auto& C = Srv().Caret;
  if (C.HideCount == 0 && !PaintHidden) Invert();
}

void RestartBlink() {
  auto& C = Srv().Caret;
  if (C.Wnd) AddTimer(C.Wnd, BlinkTimer, C.BlinkTime, &Blink, true, true);
}

}  // namespace

// The caret is undrawn before the window paints, so re-inverting afterwards does not spoil the
// freshly painted pixels.
void CaretHideForPaint(TWnd* W) {
  auto& C = Srv().Caret;
  if (C.Wnd != W->Handle) return;
  Undraw();
  PaintHidden = true;
}

void CaretShowAfterPaint(TWnd* W) {
  auto& C = Srv().Caret;
  if (C.Wnd != W->Handle || !PaintHidden) return;
  PaintHidden = false;
  if (C.HideCount == 0) {
    Invert();
    RestartBlink();
  }
}

void CaretWindowGone(HWND Wnd) {
  auto& C = Srv().Caret;
  if (C.Wnd != Wnd) return;
  UINT Blink = C.BlinkTime;
  // The blink time outlives the caret's window; everything else is reset.
  C = TCaret{};
  C.BlinkTime = Blink;
  PaintHidden = false;
}

void ResetCaret() {
  Srv().Caret = TCaret{};
  PaintHidden = false;
}

}  // namespace zv::win

using namespace zv::win;

BOOL CreateCaret(HWND Wnd, HBITMAP Bitmap, int Width, int Height) {
  TServerLock L;
  if (!Find(Wnd)) return FALSE;
  // A thread has one caret, so creating a caret replaces the previous one.
  DestroyCaret();
  auto& C = Srv().Caret;
  C.Wnd = Wnd;
  C.Bitmap = Bitmap;
  if (Bitmap && Bitmap != reinterpret_cast<HBITMAP>(1)) {
    BITMAP Info;
    if (GetObject(Bitmap, sizeof Info, &Info)) {
      Width = Info.bmWidth;
      Height = Info.bmHeight;
    }
  }
  C.Width = Width > 0 ? Width : GetSystemMetrics(SM_CXBORDER);
  C.Height = Height > 0 ? Height : GetSystemMetrics(SM_CYBORDER);
  C.Pos = {0, 0};
  // A new caret starts hidden, and one ShowCaret brings HideCount to 0.
  C.HideCount = 1;
  C.Drawn = false;
  return TRUE;
}

BOOL DestroyCaret() {
  TServerLock L;
  auto& C = Srv().Caret;
  if (!C.Wnd) return FALSE;
  Undraw();
  RemoveTimer(C.Wnd, 0xFFF6, true);
  CaretWindowGone(C.Wnd);
  return TRUE;
}

BOOL ShowCaret(HWND Wnd) {
  TServerLock L;
  auto& C = Srv().Caret;
  // Hides nest, so each HideCaret needs its own ShowCaret; a show when the count is already 0
  // fails instead of going below 0.
  if (!C.Wnd || (Wnd && Wnd != C.Wnd) || C.HideCount == 0) return FALSE;
  if (--C.HideCount == 0) {
    if (!PaintHidden && !C.Drawn) Invert();
    RestartBlink();
  }
  return TRUE;
}

BOOL HideCaret(HWND Wnd) {
  TServerLock L;
  auto& C = Srv().Caret;
  if (!C.Wnd || (Wnd && Wnd != C.Wnd)) return FALSE;
  ++C.HideCount;
  Undraw();
  return TRUE;
}

BOOL SetCaretPos(int X, int Y) {
  TServerLock L;
  auto& C = Srv().Caret;
  if (!C.Wnd) return FALSE;
  // A move undraws at the old place and, when shown, draws at the new one at once, with the blink
  // restarted so the caret stays visible for a full period.
  if (C.Pos.X == X && C.Pos.Y == Y) return TRUE;
  const bool WasDrawn = C.Drawn;
  Undraw();
  C.Pos = {X, Y};
  if (C.HideCount == 0 && !PaintHidden && (WasDrawn || true)) {
    Invert();
    RestartBlink();
  }
  return TRUE;
}

BOOL GetCaretPos(TPoint* Point) {
  if (!Point) return FALSE;
  TServerLock L;
  *Point = Srv().Caret.Pos;
  return TRUE;
}

HWND GetCaretWindow() {
  TServerLock L;
  return Srv().Caret.Wnd;
}

BOOL IsCaretShown() {
  TServerLock L;
  const auto& C = Srv().Caret;
  return C.Wnd && C.HideCount == 0;
}

UINT GetCaretBlinkTime() {
  TServerLock L;
  return Srv().Caret.BlinkTime;
}

BOOL SetCaretBlinkTime(UINT Milliseconds) {
  TServerLock L;
  // Zero falls back to 530 ms.
  Srv().Caret.BlinkTime = Milliseconds ? Milliseconds : 530;
  RestartBlink();
  return TRUE;
}
