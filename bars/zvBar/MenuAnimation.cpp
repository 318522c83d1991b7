// Menu animation: a menu unfolds or slides open from its anchor corner while its finished image is
// revealed. A worker thread paces the frames; every window operation runs on the user-interface thread,
// which the worker reaches through sent messages, so neither Xlib nor cairo is driven from two threads.

#include <atomic>
#include <memory>

#include "bars/zvBar.h"
#include "platform/base/SysUtils.h"
#include "platform/vcl/Threads.h"
#include "platform/win/Windows.h"

namespace {

constexpr int UnfoldStep = 8;
constexpr int SlideStep = 17;

// One animation at a time. The user-interface thread writes all of it before the worker starts and
// clears it after the worker has ended; the worker reads only the stop flag.
struct TMenuAnimationState {
  TzvBarSubMenuControl* AnimatedMenu = nullptr;
  HWND Wnd = nullptr;
  WPARAM Serial = 0;  // tells a stale end message from the current animation's
  std::shared_ptr<TWorkerThread> AnimationThread;
  std::atomic<bool> StopAnimation{false};
  int FinalLeft = 0, FinalTop = 0, FinalClientWidth = 0, FinalClientHeight = 0;
  int FrameWidth = 0, FrameHeight = 0;
  bool Slide = false;
  bool FromRight = false, FromBottom = false;
  int UnfoldOffset = 0, Total = 0, Step = 1;
  HDC ImageDC = nullptr;
  HBITMAP ImageBitmap = nullptr;
  HGDIOBJ OldBitmap = nullptr;
  TRect ShownRect{};
};

TMenuAnimationState& State() {
  // Never destroyed: a worker still running when the process ends is not joined from a static destructor,
  // where the window server's tables it would wait on may be gone already.
  static auto* S = new TMenuAnimationState;
  return *S;
}

// The client size of frame I.
TSize FrameSize(const TMenuAnimationState& A, int I) {
  if (A.Slide) return {A.FinalClientWidth, I * A.Step};
  if (A.UnfoldOffset < 0) return {-A.UnfoldOffset + I * A.Step, I * A.Step};
  return {I * A.Step, A.UnfoldOffset + I * A.Step};
}

// The part of the image a client of size S shows: the columns uncovered in place, the rows sliding out of
// the top edge (or up out of the bottom one).
TRect ImagePart(const TMenuAnimationState& A, TSize S) {
  int Left = A.FromRight ? A.FinalClientWidth - S.cx : 0;
  int Top = A.FromBottom ? 0 : A.FinalClientHeight - S.cy;
  return {Left, Top, Left + S.cx, Top + S.cy};
}

void WorkerPacesFrames(HWND Wnd, int Frames, WPARAM Serial) {
  TMenuAnimationState& A = State();
  for (int I = 1; I <= Frames && !A.StopAnimation.load(); ++I) {
    DWORD Tick = GetTickCount();
    SendMessage(Wnd, WM_MENUANIMATIONFRAME, WPARAM(I), 0);
    WaitForNextTick(Tick);
  }
  PostMessage(Wnd, WM_MENUANIMATIONEND, Serial, 0);
}

}  // namespace

TzvBarSubMenuControl* AnimatedMenu() { return State().AnimatedMenu; }

bool MenuAnimationThreadRunning() { return State().AnimationThread != nullptr; }

bool TzvBarSubMenuControl::StartAnimation() {
  TMenuAnimationState& A = State();
  // A second menu waits for the running animation to end before it starts its own.
  if (A.AnimatedMenu && A.AnimatedMenu != this) {
    TBarControlRef Self = BarControlRef(this);
    A.AnimatedMenu->WaitForAnimation();
    if (!IsBarControlAlive(Self) || !HandleAllocated()) return false;
  }
  if (A.AnimatedMenu) return false;
  TRect Window{};
  GetWindowRect(Handle(), &Window);
  TRect Client = ClientRect();
  TPoint Origin = ClientToScreen({0, 0});
  A.FinalLeft = Window.Left;
  A.FinalTop = Window.Top;
  A.FinalClientWidth = Client.Width();
  A.FinalClientHeight = Client.Height();
  A.FrameWidth = Window.Width() - Client.Width();
  A.FrameHeight = Window.Height() - Client.Height();
  A.FromRight = FFlippedLeft;
  A.FromBottom = FFlippedUp;
  TzvBarMenuAnimations Mode = FMenuAnimations;
  if (Mode == maRandom) Mode = Random(100) >= 50 ? maSlide : maUnfold;
  A.Slide = Mode == maSlide;
  if (A.Slide) {
    A.ShownRect = {0, 0, A.FinalClientWidth, 0};
    A.Total = A.FinalClientHeight;
    A.Step = SlideStep;
    A.UnfoldOffset = 0;
  } else {
    int D = A.FinalClientHeight - A.FinalClientWidth;
    A.UnfoldOffset = D;
    // The longer side starts ahead by the difference: both reach full size in the same frame.
    A.ShownRect = D <= 0 ? TRect{0, 0, -D, 0} : TRect{0, 0, 0, D};
    A.Total = D <= 0 ? A.FinalClientHeight : A.FinalClientWidth;
    A.Step = UnfoldStep;
  }

  // The finished image, painted with the animation flag cleared for that paint only.
  HDC CanvasDC = Canvas()->Handle();
  A.ImageDC = CreateCompatibleDC(CanvasDC);
  A.ImageBitmap = CreateCompatibleBitmap(CanvasDC, std::max(1, A.FinalClientWidth), std::max(1, A.FinalClientHeight));
  A.OldBitmap = SelectObject(A.ImageDC, A.ImageBitmap);
  FAnimate = false;
  PaintTo(A.ImageDC, Window.Left - Origin.X, Window.Top - Origin.Y);
  FAnimate = true;
  MakeRareBrush();

  // Moves the frames cause under a still pointer are not the user's.
  GetCursorPos(&FLastCursorPos);
  A.AnimatedMenu = this;
  A.Wnd = Handle();
  A.StopAnimation = false;
  HWND Wnd = A.Wnd;
  int Frames = A.Total / A.Step;
  WPARAM Serial = ++A.Serial;
  A.AnimationThread = std::make_shared<TWorkerThread>([Wnd, Frames, Serial] { WorkerPacesFrames(Wnd, Frames, Serial); });
  A.AnimationThread->Start();
  return true;
}

bool IsCurrentMenuAnimationEnd(WPARAM Serial) { return State().AnimatedMenu && State().Serial == Serial; }

void TzvBarSubMenuControl::AnimationFrame(int Frame) {
  TMenuAnimationState& A = State();
  if (A.AnimatedMenu != this || !HandleAllocated() || FDrawLock) return;
  TSize Size = FrameSize(A, Frame);
  int X = A.FromRight ? A.FinalLeft + A.FinalClientWidth - Size.cx : A.FinalLeft;
  int Y = A.FromBottom ? A.FinalTop + A.FinalClientHeight - Size.cy : A.FinalTop;
  SetWindowPos(Handle(), nullptr, X, Y, Size.cx + A.FrameWidth, Size.cy + A.FrameHeight,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  TRect Part = ImagePart(A, Size);
  TRect Previous = A.ShownRect;
  HDC DC = GetDC(Handle());
  HPALETTE OldPalette = nullptr;
  if (FRarePalette) {
    OldPalette = SelectPalette(DC, FRarePalette, FALSE);
    RealizePalette(DC);
  }
  // What the last frame showed moves with the growth; only the uncovered strips come from the image.
  int DX = Previous.Left - Part.Left, DY = Previous.Top - Part.Top;
  int OldWidth = std::min(Previous.Width(), Size.cx), OldHeight = std::min(Previous.Height(), Size.cy);
  bool Kept = OldWidth > 0 && OldHeight > 0;
  if (Kept && (DX || DY)) BitBlt(DC, DX, DY, OldWidth, OldHeight, DC, 0, 0, SRCCOPY);
  if (!Kept) {
    BitBlt(DC, 0, 0, Size.cx, Size.cy, A.ImageDC, Part.Left, Part.Top, SRCCOPY);
  } else {
    // New rows along the moving edge, then new columns, each over the full other side.
    int RowsTop = A.FromBottom ? OldHeight : 0, Rows = Size.cy - OldHeight;
    if (Rows > 0) BitBlt(DC, 0, RowsTop, Size.cx, Rows, A.ImageDC, Part.Left, Part.Top + RowsTop, SRCCOPY);
    int ColumnsLeft = A.FromRight ? 0 : OldWidth, Columns = Size.cx - OldWidth;
    if (Columns > 0)
      BitBlt(DC, ColumnsLeft, 0, Columns, Size.cy, A.ImageDC, Part.Left + ColumnsLeft, Part.Top, SRCCOPY);
  }
  A.ShownRect = Part;
  if (OldPalette) SelectPalette(DC, OldPalette, FALSE);
  UpdateColors(DC);
  ReleaseDC(Handle(), DC);
  // The copies are the frame: no paint is owed for it.
  ValidateRect(Handle(), nullptr);
}

void FinishMenuAnimation() {
  TMenuAnimationState& A = State();
  if (!A.AnimatedMenu) return;
  A.StopAnimation = true;
  std::shared_ptr<TWorkerThread> Thread = A.AnimationThread;
  if (Thread) Thread->Join();
  TzvBarSubMenuControl* Menu = A.AnimatedMenu;
  if (!A.AnimatedMenu) return;  // ended while joining
  SelectObject(A.ImageDC, A.OldBitmap);
  DeleteObject(A.ImageBitmap);
  DeleteDC(A.ImageDC);
  A.ImageDC = nullptr;
  A.ImageBitmap = nullptr;
  A.OldBitmap = nullptr;
  bool Destroying = Menu->DrawLock() || !Menu->HandleAllocated();
  if (!Destroying)
    SetWindowPos(Menu->Handle(), nullptr, A.FinalLeft, A.FinalTop, A.FinalClientWidth + A.FrameWidth,
                 A.FinalClientHeight + A.FrameHeight, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  A.AnimatedMenu = nullptr;
  A.Wnd = nullptr;
  A.AnimationThread.reset();
  A.StopAnimation = false;
  Menu->FAnimate = false;
  if (!Destroying) Menu->Repaint();
}

void TzvBarSubMenuControl::WaitForAnimation() {
  TMenuAnimationState& A = State();
  if (A.AnimatedMenu != this) return;
  A.StopAnimation = true;
  // Our own references: the state may be cleared by a message dispatched while waiting.
  std::shared_ptr<TWorkerThread> Thread = A.AnimationThread;
  HWND Wnd = A.Wnd;
  TBarControlRef Self = BarControlRef(this);
  if (Thread) {
    HANDLE Ended = Thread->Ended();
    while (MsgWaitForMultipleObjects(1, &Ended, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
      MSG Msg;
      if (!PeekMessage(&Msg, Wnd, 0, 0, PM_REMOVE)) continue;
      // The end is done below, once; the menu's other messages go to it while it lives.
      if (Msg.message == WM_MENUANIMATIONEND) continue;
      if (IsBarControlAlive(Self) && !FDrawLock) {
        TranslateMessage(&Msg);
        DispatchMessage(&Msg);
      }
    }
  }
  if (State().AnimatedMenu == this && State().AnimationThread == Thread) FinishMenuAnimation();
  ProcessPaintMessages();
}
