// DragDetect: a short modal loop that watches the mouse after a button went down and tells whether the
// user is dragging. The message that decides stays queued for the caller's own loop.

#include "platform/win/server/Server.h"

namespace zv::win {

namespace {

bool IsMouseOrKey(UINT M) {
  return (M >= WM_MOUSEFIRST && M <= WM_MOUSELAST) || (M >= WM_NCMOUSEMOVE && M <= WM_NCMBUTTONDBLCLK) ||
         (M >= WM_KEYFIRST && M <= WM_KEYLAST);
}

bool IsButtonUp(UINT M) { return M == WM_LBUTTONUP || M == WM_RBUTTONUP || M == WM_MBUTTONUP; }

struct TDetectContext {
  TDetectContext() { Srv().IdleContexts.push_back("detecting a drag"); }
  ~TDetectContext() { Srv().IdleContexts.pop_back(); }
  TDetectContext(const TDetectContext&) = delete;
  TDetectContext& operator=(const TDetectContext&) = delete;
};

}  // namespace

}  // namespace zv::win

using namespace zv::win;

BOOL DragDetect(HWND Wnd, TPoint ScreenPoint) {
  TServerLock L;
  TWndRef W = FindRef(Wnd);
  if (!W) return FALSE;
  const int Cx = GetSystemMetrics(SM_CXDRAG), Cy = GetSystemMetrics(SM_CYDRAG);
  const TRect Still = Bounds(ScreenPoint.X - Cx / 2, ScreenPoint.Y - Cy / 2, Cx, Cy);
  const bool HadCapture = Srv().Capture == Wnd;
  if (!HadCapture) SetCapture(Wnd);
  BOOL Dragging = FALSE;
  {
    TDetectContext Context;
    MSG M;
    for (;;) {
      if (W->Dead || Srv().Capture != Wnd) break;
      if (!RetrieveMessage(&M, nullptr, 0, 0, PM_NOREMOVE)) {
        WaitForWork("DragDetect");
        continue;
      }
      if (M.message == WM_QUIT) break;
      if (M.message == WM_MOUSEMOVE && !PtInRect(&Still, M.pt)) {
        Dragging = TRUE;
        break;
      }
      if (IsButtonUp(M.message) || (M.message == WM_KEYDOWN && M.wParam == VK_ESCAPE)) break;
      // Not deciding: taken off the queue; anything but input still runs (painting, timers).
      if (!RetrieveMessage(&M, nullptr, M.message, M.message, PM_REMOVE)) continue;
      if (!IsMouseOrKey(M.message)) {
        TranslateMessage(&M);
        DispatchMessage(&M);
      }
    }
  }
  if (!HadCapture && !W->Dead && Srv().Capture == Wnd) ReleaseCapture();
  return Dragging;
}
