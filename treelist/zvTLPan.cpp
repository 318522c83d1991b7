// The middle-button pan: a mark at the press point, and a modal loop that scrolls towards the pointer,
// faster the further it is from the mark, until a button, Esc or a release after moving ends it.

#include <algorithm>
#include <cstdlib>

#include "platform/gdi/Draw.h"
#include "platform/gdi/Objects.h"
#include "platform/gdi/Region.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/Queue.h"
#include "platform/win/Window.h"
#include "treelist/zvTL.h"

namespace {

constexpr char PanMarkClass[] = "zvTLPanMark";
// The timer interval in milliseconds, one tick every 20 ms.
constexpr UINT PanTick = 20;
// Capping the speed at 12 keeps the tick divisor 13 - Speed at 1 or more. Speed 12 scrolls on
// every tick, and speed 1 on every 12th tick, which is 240 ms.
constexpr int MaxPanSpeed = 12;

// Told when the watched component is freed, so the loop stops touching it.
class TPanLiveness : public TComponent {
  // The pan loop registers it for free notification on the tree list. It sets Gone on any opRemove
  // it receives.
  ZV_CLASS(TPanLiveness, TComponent)
  using TComponent::TComponent;
  bool Gone = false;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) Gone = true;
  }
};

void RegisterPanMarkClass() {
  // Registration happens once. A failed RegisterClass leaves Registered false, so the next pan
  // tries again.
  static bool Registered = false;
  if (Registered) return;
  WNDCLASS Class;
  Class.lpfnWndProc = &DefWindowProc;
  Class.lpszClassName = PanMarkClass;
  Registered = RegisterClass(&Class) != 0;
}

bool IsMouseMessage(UINT Msg) {
  // The range covers every button press, release and double-click from the left button through the
  // middle button, plus the wheel.
  return (Msg >= WM_LBUTTONDOWN && Msg <= WM_MBUTTONDBLCLK) || Msg == WM_MOUSEWHEEL;
}

}  // namespace

TzvPanStep TCustomzvTreeList::CalcPanStep(TPoint Start, TPoint Point, int MarkWidth, bool HasH, bool HasV) {
  TzvPanStep Step;
  // The dead zone is a MarkWidth square centred on Start. An axis without a scroll bar is
  // stretched to cover everything, so only the scrollable axis can leave the zone.
  TRect Dead{Start.X - MarkWidth / 2, Start.Y - MarkWidth / 2, Start.X - MarkWidth / 2 + MarkWidth,
             Start.Y - MarkWidth / 2 + MarkWidth};
  if (!HasH) Dead.Left = -0x40000000, Dead.Right = 0x40000000;
  if (!HasV) Dead.Top = -0x40000000, Dead.Bottom = 0x40000000;
  bool Inside = Point.X >= Dead.Left && Point.X < Dead.Right && Point.Y >= Dead.Top && Point.Y < Dead.Bottom;
  if (!Inside) {
    Step.Outside = true;
    int DX = Point.X - Start.X, DY = Point.Y - Start.Y;
    int Distance;
    // Without a horizontal bar the vertical axis is always taken. With both bars, vertical wins
    // ties.
    if (!HasH || (HasV && std::abs(DY) >= std::abs(DX))) {
      Step.Direction = DY < 0 ? pdUp : pdDown;
      Distance = std::abs(DY);
    } else {
      Step.Direction = DX < 0 ? pdLeft : pdRight;
      Distance = std::abs(DX);
    }
    // The speed grows by one for every 5 pixels past the zone's edge. For example, MarkWidth 32
    // and DY 60 give (60-16)/5+1 = 9, and the cap is 12.
    Step.Speed = std::min((Distance - MarkWidth / 2) / 5 + 1, MaxPanSpeed);
  }
  switch (Step.Direction) {
    case pdLeft: Step.Cursor = crzvTLLeftScroll; break;
    case pdUp: Step.Cursor = crzvTLUpScroll; break;
    case pdRight: Step.Cursor = crzvTLRightScroll; break;
    case pdDown: Step.Cursor = crzvTLDownScroll; break;
    // This case also covers a point inside the dead zone. The cursor then shows which axes can
    // scroll.
    default: Step.Cursor = HasH && HasV ? crzvTLFullScroll : HasH ? crzvTLHorScroll : crzvTLVerScroll; break;
  }
  return Step;
}

bool TCustomzvTreeList::PanMode() {
  // The result tells the caller whether the tree list still exists afterwards. Without a handle
  // nothing pans and the list is still there.
  if (!HandleAllocated()) return true;
  HWND Wnd = Handle();
  const LONG_PTR Style = GetWindowLong(Wnd, GWL_STYLE);
  const bool HasH = Style & WS_HSCROLL;
  const bool HasV = Style & WS_VSCROLL;
  // Where the press happened: the pointer may have moved on by the time the press is handled.
  const DWORD Pos = GetMessagePos();
  // The short casts keep negative screen coordinates, such as those of a monitor left of the
  // primary one, negative.
  const TPoint Start{short(LOWORD(Pos)), short(HIWORD(Pos))};

  auto* Mark = New<TBitmap>();
  HWND MarkWnd = nullptr;
  UINT_PTR Timer = 0;
  auto* Alive = New<TPanLiveness>(nullptr);
  FreeNotification(Alive);
  bool Survived = true;
  // Finish does the cleanup on both the normal path and the exception path. It touches the tree
  // list, to remove the notification or release capture, only while that list is still alive.
  auto Finish = [&] {
    Survived = !Alive->Gone;
    if (!Alive->Gone) {
      RemoveFreeNotification(Alive);
      if (IsWindow(Wnd) && GetCapture() == Wnd) ReleaseCapture();
    }
    if (Timer) KillTimer(nullptr, Timer);
    if (MarkWnd && IsWindow(MarkWnd)) DestroyWindow(MarkWnd);
    Mark->Free();
    Alive->Free();
  };
  try {
    Mark->LoadFromResourceName(nullptr, !HasH   ? "ZVGRID_VERSCROLLBITMAP"
                                        : !HasV ? "ZVGRID_HORSCROLLBITMAP"
                                                : "ZVGRID_FULLSCROLLBITMAP");
    const int W = Mark->Width(), H = Mark->Height();
    RegisterPanMarkClass();
    // The mark is a popup owned by the tree list's window. It is shown without activation, so
    // focus stays where it was.
    MarkWnd = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, PanMarkClass, "", WS_POPUP, Start.X - W / 2,
                             Start.Y - H / 2, W, H, Wnd, nullptr, nullptr, nullptr);
    if (MarkWnd) {
      // After SetWindowRgn takes the clipping region, the system owns it. The frame is drawn with
      // a second region, which is deleted here.
      SetWindowRgn(MarkWnd, CreateEllipticRgn(0, 0, W + 1, H + 1), TRUE);
      ShowWindow(MarkWnd, SW_SHOWNOACTIVATE);
      HDC DC = GetDC(MarkWnd);
      BitBlt(DC, 0, 0, W, H, Mark->Canvas()->Handle(), 0, 0, SRCCOPY);
      HRGN Frame = CreateEllipticRgn(0, 0, W + 1, H + 1);
      HBRUSH Brush = CreateSolidBrush(ColorToRGB(clWindowText));
      FrameRgn(DC, Frame, Brush, 1, 1);
      DeleteObject(Brush);
      DeleteObject(Frame);
      ReleaseDC(MarkWnd, DC);
    }
    // The pan starts with the no-direction cursor at speed 1.
    TzvPanStep Step = CalcPanStep(Start, Start, W, HasH, HasV);
    Step.Speed = 1;
    ::SetCursor(Screen->Cursors(Step.Cursor));
    Timer = SetTimer(nullptr, 0, PanTick, nullptr);
    SetCapture(Wnd);
    int Count = 0;
    bool Moved = false;
    TPoint Last = Start;
    // The loop ends when the tree list is freed or its window loses capture.
    while (!Alive->Gone && GetCapture() == Wnd) {
      MSG Msg;
      BOOL Got = GetMessage(&Msg, nullptr, 0, 0);
      if (Got == -1) break;
      if (Got == 0) {
        // The quit message is posted again, so the application's own loop also sees it.
        PostQuitMessage(int(Msg.wParam));
        break;
      }
      const UINT M = Msg.message;
      if (M == WM_KEYDOWN || M == WM_KEYUP) {
        // Keys other than Esc are swallowed while panning.
        if (Msg.wParam == VK_ESCAPE) break;
        continue;
      }
      // Only this loop's own thread timer is taken: no window, and the matching id.
      if (M == WM_TIMER && !Msg.hwnd && Msg.wParam == Timer) {
        ++Count;
        // For example, speed 9 scrolls one line on every 4th tick.
        if (Step.Direction != pdNone && Count % (13 - Step.Speed) == 0) {
          switch (Step.Direction) {
            case pdLeft: SendMessage(Wnd, WM_HSCROLL, SB_LINELEFT, 0); break;
            case pdRight: SendMessage(Wnd, WM_HSCROLL, SB_LINERIGHT, 0); break;
            case pdUp: SendMessage(Wnd, WM_VSCROLL, SB_LINEUP, 0); break;
            case pdDown: SendMessage(Wnd, WM_VSCROLL, SB_LINEDOWN, 0); break;
            default: break;
          }
        }
        continue;
      }
      if (M == WM_MOUSEMOVE) {
        const TPoint P = Msg.pt;
        if (P.X == Last.X && P.Y == Last.Y) continue;
        TzvPanStep Next = CalcPanStep(Start, P, W, HasH, HasV);
        // Moved stays set once the pointer has left the dead zone. After that a middle release
        // ends the pan, and before it the release is ignored, so a plain click leaves the pan
        // running.
        Moved = Moved || Next.Outside;
        Step = Next;
        ::SetCursor(Screen->Cursors(Step.Cursor));
        Last = P;
        FPanStep = Step;
        continue;
      }
      if (M == WM_MBUTTONUP) {
        if (Moved) break;
        continue;
      }
      // The mark's paint is validated without drawing, so WM_PAINT does not repeat. The picture
      // drawn at creation stays.
      if (M == WM_PAINT && Msg.hwnd == MarkWnd) {
        PAINTSTRUCT Paint;
        BeginPaint(MarkWnd, &Paint);
        EndPaint(MarkWnd, &Paint);
        continue;
      }
      // Any other mouse button or wheel message ends the pan. Everything else is dispatched as
      // usual.
      if (IsMouseMessage(M)) break;
      TranslateMessage(&Msg);
      DispatchMessage(&Msg);
    }
  } catch (...) {
    Finish();
    // The exception goes on after the cleanup.
    throw;
  }
  Finish();
  return Survived;
}
