// The headless backend as tests drive it: reset, scripted input, running the queue, screenshots; and
// the choice of backend.

#include <algorithm>
#include <chrono>

#include "platform/win/server/Backend.h"
#include "platform/win/server/Server.h"

namespace zv::win {

std::unique_ptr<TBackend> CreateX11Backend(const char* Display);
void SetX11DisplayLostHandler(void (*Handler)());

namespace {

std::int64_t ScriptAt() {
  auto& S = Srv();
  S.ScriptTime = std::max(S.ScriptTime, NowMs());
  return S.ScriptTime;
}

void Inject(TInputKind Kind, UINT Button = 0, UINT Vk = 0, int Delta = 0, UINT Char = 0) {
  auto& S = Srv();
  TInputEvent Ev;
  Ev.Kind = Kind;
  Ev.Time = ScriptAt();
  Ev.Pt = S.ScriptCursor;
  Ev.Button = Button;
  Ev.Vk = Vk;
  Ev.Delta = Delta;
  Ev.Char = Char;
  if (Vk) Ev.Scan = ScanCodeOf(Vk, &Ev.Extended);
  if (VirtualClock()) S.LastActivity = std::max(S.LastActivity, Ev.Time);
  InjectInput(Ev);
}

void Modifiers(UINT Mods, bool Down) {
  const std::pair<UINT, UINT> Keys[] = {{THeadless::Ctrl, VK_CONTROL}, {THeadless::Alt, VK_MENU}, {THeadless::Shift, VK_SHIFT}};
  if (Down) {
    for (auto [Flag, Vk] : Keys)
      if (Mods & Flag) Inject(TInputKind::KeyDown, 0, Vk);
  } else {
    for (auto It = std::rbegin(Keys); It != std::rend(Keys); ++It)
      if (Mods & It->first) Inject(TInputKind::KeyUp, 0, It->second);
  }
}

// Lets worker threads that the clock just woke reach their next wait.
void SettleWorkers() {
  const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    bool Busy = false;
    const std::int64_t Now = NowMs();
    TQueue* Me = &MyQueue();
    for (auto& Q : AllQueues()) {
      if (Q.get() == Me || !Q->Alive) continue;
      const std::int64_t Wake = Q->WakeAt;
      if (Q->Waiting && (Wake < 0 || Wake > Now)) continue;
      Busy = true;
    }
    if (!Busy || std::chrono::steady_clock::now() > Until) return;
    TLockReleased Released;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Pixels of R outside Src stay black.
void CopyInto(TSurface& Out, const TSurface& Src, const TRect& R) {
  Out.Reshape(R.Width(), R.Height());
  TRect Inside{};
  const TRect B = Src.BoundsRect();
  if (!IntersectRect(&Inside, &R, &B) || !EqualRect(&Inside, &R)) Out.Fill(0);
  Out.CopyFrom(Src, R, 0, 0);
}

std::unique_ptr<TSurface> CopyOf(const TSurface& Src, const TRect& R) {
  auto Out = std::make_unique<TSurface>(0, 0);
  CopyInto(*Out, Src, R);
  return Out;
}

void StopKeyRepeat() {
  auto& S = Srv();
  S.RepeatVk = 0;
  std::erase_if(S.Input, [](const TInputEvent& Ev) { return Ev.Repeat && !Ev.Promoted; });
}

// The keyboard settings' delay (0..3: 250 ms steps) and speed (0..31: about 2.5 to 30 repeats a second).
std::int64_t RepeatDelay() {
  int Delay = 1;
  SystemParametersInfo(SPI_GETKEYBOARDDELAY, 0, &Delay, 0);
  return (std::clamp(Delay, 0, 3) + 1) * 250;
}

std::int64_t RepeatInterval() {
  int Speed = 31;
  SystemParametersInfo(SPI_GETKEYBOARDSPEED, 0, &Speed, 0);
  return 400 - std::clamp(Speed, 0, 31) * 367 / 31;
}

// Drops from the front of the input what no loop will ever take: a due key while no window has the focus
// or is active (it goes to no window of ours, like a key released after its form closed), and an event
// already routed to a window destroyed since. A loop asked to take such input would only wait in vain.
void DiscardUntakeableInput() {
  auto& S = Srv();
  PromoteDueInput();
  while (!S.Input.empty()) {
    const TInputEvent& Ev = S.Input.front();
    const bool Key = Ev.Kind == TInputKind::KeyDown || Ev.Kind == TInputKind::KeyUp || Ev.Kind == TInputKind::Char;
    const bool Untakeable = Ev.Routed ? Ev.Dropped || !Find(Ev.Cooked.hwnd)
                                      : !Ev.Routing && Key && Ev.Time <= NowMs() && !Find(S.Focus) && !Find(S.Active);
    if (!Untakeable) return;
    S.Input.erase(S.Input.begin());
  }
}

}  // namespace

void KeyRepeatAfter(std::size_t Index) {
  auto& S = Srv();
  const TInputEvent Ev = S.Input[Index];
  if (Ev.Kind == TInputKind::KeyUp) {
    if (Ev.Vk == S.RepeatVk) StopKeyRepeat();
    return;
  }
  if (Ev.Kind != TInputKind::KeyDown) return;
  if (!Ev.Repeat) StopKeyRepeat();  // only the last key pressed repeats
  // A display server repeats keys itself.
  if (!S.KeyRepeat || !VirtualClock()) return;
  S.RepeatVk = Ev.Vk;
  TInputEvent Next;
  Next.Kind = TInputKind::KeyDown;
  Next.Time = Ev.Time + (Ev.Repeat ? RepeatInterval() : RepeatDelay());
  Next.Pt = Ev.Pt;
  Next.Vk = Ev.Vk;
  Next.Scan = Ev.Scan;
  Next.Extended = Ev.Extended;
  Next.Repeat = true;
  // A key left down with nothing else scripted stops repeating, so a waiting loop can still fail.
  if (Next.Time - S.ScriptTime > S.IdleLimit) return;
  Next.Seq = ++S.InputSeq;
  auto Pos = S.Input.begin() + std::ptrdiff_t(Index) + 1;
  while (Pos != S.Input.end() && Pos->Time <= Next.Time) ++Pos;
  S.Input.insert(Pos, Next);
}

}  // namespace zv::win

using namespace zv::win;

void THeadless::Reset() {
  TServerLock L;
  auto& S = Srv();
  std::vector<HWND> Tops;
  for (TWnd* T : S.TopLevels) Tops.push_back(T->Handle);
  for (HWND H : Tops) DestroyWindow(H);
  TQueue& Q = MyQueue();
  {
    std::lock_guard<std::mutex> G(Q.Lock);
    Q.Posted.clear();
    Q.Quit = false;
    Q.NewBits = 0;
  }
  Q.Timers.clear();
  for (auto& H : Q.Hooks) H->Removed = true;
  Q.Hooks.clear();
  RebuildHookChains(Q);
  Q.LastTime = 0;
  Q.LastPos = {};
  for (auto& E : S.DCs) {
    DeleteDC(E.DC);
    if (E.HoldsLock) UnlockServer();
  }
  S.DCs.clear();
  S.Input.clear();
  std::fill(std::begin(S.Keys), std::end(S.Keys), BYTE(0));
  std::fill(std::begin(S.AsyncKeys), std::end(S.AsyncKeys), BYTE(0));
  S.Active = S.Focus = S.Capture = nullptr;
  S.AppActive = false;
  S.CursorPos = S.ScriptCursor = {};
  S.LastClick = TClick{};
  S.MouseWnd = S.Tracked = nullptr;
  S.TrackingAvailable = true;
  S.DoubleClickTime = 500;
  S.SwapButtons = false;
  S.ClipCursor.reset();
  S.VirtualNow = ClockStart;
  S.ScriptTime = ClockStart;
  S.LastActivity = ClockStart;
  S.IdleLimit = 600000;
  S.TickStep = 0;
  S.KeyRepeat = true;
  S.RepeatVk = 0;
  S.IdleContexts.clear();
  if (!Backend()) {
    S.ScreenWidth = 1024;
    S.ScreenHeight = 768;
  }
  S.BitsPerPixel = Backend() ? Backend()->BitsPerPixel() : 32;
  SetScreenBitsPerPixel(S.BitsPerPixel);
  S.WorkArea = {0, 0, S.ScreenWidth, S.ScreenHeight};
  S.Screen.reset();
  S.ScreenDirty = S.PresentDirty = TRegionData();
  EnsureScreen();
  ResetMetrics();
  ResetSysColors();
  ResetClipboard();
  ResetCaret();
  ResetCursors();
  std::lock_guard<std::mutex> G(S.SoundLock);
  S.Sounds.clear();
}

void THeadless::SetScreenSize(int Width, int Height, int BitsPerPixel) {
  TServerLock L;
  auto& S = Srv();
  S.ScreenWidth = std::clamp(Width, 1, TSurface::MaxSide);
  S.ScreenHeight = std::clamp(Height, 1, TSurface::MaxSide);
  S.BitsPerPixel = BitsPerPixel;
  SetScreenBitsPerPixel(BitsPerPixel);
  S.WorkArea = {0, 0, S.ScreenWidth, S.ScreenHeight};
  EnsureScreen();
  BroadcastSystemMessage(WM_DISPLAYCHANGE, WPARAM(BitsPerPixel), MAKELPARAM(WORD(S.ScreenWidth), WORD(S.ScreenHeight)));
}

void THeadless::SetWorkArea(const TRect& Area) {
  TRect A = Area;
  SystemParametersInfo(SPI_SETWORKAREA, 0, &A, SPIF_SENDCHANGE);
}

void THeadless::ActivateOtherApplication() {
  TServerLock L;
  DeactivateApp();
}

void THeadless::ActivateWindow(HWND Wnd) {
  TServerLock L;
  zv::win::ActivateWindow(ActivationTarget(Find(Wnd)), WA_ACTIVE, true);
}

DWORD THeadless::Now() {
  TServerLock L;
  return DWORD(NowMs());
}

void THeadless::SetKeyRepeat(bool On) {
  TServerLock L;
  auto& S = Srv();
  S.KeyRepeat = On;
  if (!On) StopKeyRepeat();
}

void THeadless::SetTickStep(DWORD Milliseconds) {
  TServerLock L;
  Srv().TickStep = Milliseconds;
}

void THeadless::ProcessMessages() {
  TServerLock L;
  MSG M;
  while (PeekMessage(&M, nullptr, 0, 0, PM_REMOVE)) {
    if (M.message == WM_QUIT) {
      PostQuitMessage(int(M.wParam));
      break;
    }
    TranslateMessage(&M);
    DispatchMessage(&M);
  }
}

void THeadless::RunFor(DWORD Milliseconds) {
  TServerLock L;
  const std::int64_t Target = NowMs() + Milliseconds;
  for (;;) {
    SettleWorkers();
    ProcessMessages();
    if (!VirtualClock()) {
      if (NowMs() >= Target) return;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, DWORD(Target - NowMs()), QS_ALLINPUT);
      continue;
    }
    SettleWorkers();
    std::int64_t Next = NextTimerDue();
    auto Earliest = [&](std::int64_t T) {
      if (T >= 0 && (Next < 0 || T < Next)) Next = T;
    };
    Earliest(NextScriptedInput());
    for (auto& Q : AllQueues())
      if (Q.get() != &MyQueue() && Q->Alive) Earliest(Q->WakeAt);
    const std::int64_t Now = NowMs();
    if (Next < 0 || Next > Target || Next <= Now) break;
    SetVirtualNow(Next);
  }
  SetVirtualNow(Target);
  SettleWorkers();
  ProcessMessages();
}

bool THeadless::InputPending() {
  TServerLock L;
  DiscardUntakeableInput();
  return !Srv().Input.empty();
}

void THeadless::MouseMove(int X, int Y) {
  TServerLock L;
  Srv().ScriptCursor = {X, Y};
  Inject(TInputKind::Move);
}

void THeadless::MouseDown(UINT Button) {
  TServerLock L;
  Inject(TInputKind::Down, Button);
}

void THeadless::MouseUp(UINT Button) {
  TServerLock L;
  Inject(TInputKind::Up, Button);
}

void THeadless::Click(int X, int Y, UINT Button, UINT Mods) {
  TServerLock L;
  Modifiers(Mods, true);
  MouseMove(X, Y);
  MouseDown(Button);
  MouseUp(Button);
  Modifiers(Mods, false);
}

void THeadless::DoubleClick(int X, int Y, UINT Button) {
  TServerLock L;
  MouseMove(X, Y);
  MouseDown(Button);
  MouseUp(Button);
  MouseDown(Button);
  MouseUp(Button);
}

void THeadless::Wheel(int Delta) {
  TServerLock L;
  Inject(TInputKind::Wheel, 0, 0, Delta);
}

void THeadless::KeyDown(UINT VirtKey) {
  TServerLock L;
  Inject(TInputKind::KeyDown, 0, VirtKey);
}

void THeadless::KeyUp(UINT VirtKey) {
  TServerLock L;
  Inject(TInputKind::KeyUp, 0, VirtKey);
}

void THeadless::KeyPress(UINT VirtKey, UINT Mods) {
  TServerLock L;
  Modifiers(Mods, true);
  KeyDown(VirtKey);
  KeyUp(VirtKey);
  Modifiers(Mods, false);
}

void THeadless::TypeText(const std::string& Text) {
  TServerLock L;
  for (std::size_t I = 0; I < Text.size();) {
    // UTF-8 decoding; a malformed byte stands for itself.
    unsigned char C = static_cast<unsigned char>(Text[I]);
    UINT Cp = C;
    int Len = C < 0x80 ? 1 : (C >> 5) == 6 ? 2 : (C >> 4) == 14 ? 3 : (C >> 3) == 30 ? 4 : 1;
    if (Len > 1 && I + std::size_t(Len) <= Text.size()) {
      Cp = C & (0xFF >> (Len + 1));
      for (int K = 1; K < Len; ++K) Cp = (Cp << 6) | (static_cast<unsigned char>(Text[I + std::size_t(K)]) & 0x3F);
    } else {
      Len = 1;
    }
    I += std::size_t(Len);
    if (auto Key = KeyForChar(Cp)) {
      if (Key->Shift) Inject(TInputKind::KeyDown, 0, VK_SHIFT);
      Inject(TInputKind::KeyDown, 0, Key->Vk);
      Inject(TInputKind::KeyUp, 0, Key->Vk);
      if (Key->Shift) Inject(TInputKind::KeyUp, 0, VK_SHIFT);
    } else {
      Inject(TInputKind::Char, 0, 0, 0, Cp);
    }
  }
}

void THeadless::Delay(DWORD Milliseconds) {
  TServerLock L;
  Srv().ScriptTime = ScriptAt() + Milliseconds;
}

std::unique_ptr<TSurface> THeadless::Screenshot() {
  TServerLock L;
  Present();
  auto& S = Srv();
  return CopyOf(*S.Screen, S.Screen->BoundsRect());
}

std::unique_ptr<TSurface> THeadless::WindowScreenshot(HWND Wnd) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W) return nullptr;
  TWnd* Top = TopLevelOf(W);
  EnsureSurface(Top);
  TPoint O = SurfaceOrigin(W);
  return CopyOf(*Top->Surface, Bounds(O.X, O.Y, W->Rect.Width(), W->Rect.Height()));
}

bool THeadless::WindowScreenshot(HWND Wnd, TSurface& Into) {
  TServerLock L;
  TWnd* W = Find(Wnd);
  if (!W) return false;
  TWnd* Top = TopLevelOf(W);
  EnsureSurface(Top);
  TPoint O = SurfaceOrigin(W);
  CopyInto(Into, *Top->Surface, Bounds(O.X, O.Y, W->Rect.Width(), W->Rect.Height()));
  return true;
}

bool THeadless::SaveScreenshot(const std::string& FileName) { return Screenshot()->SavePng(FileName); }

bool THeadless::SaveWindowScreenshot(HWND Wnd, const std::string& FileName) {
  auto Shot = WindowScreenshot(Wnd);
  return Shot && Shot->SavePng(FileName);
}

void THeadless::SetMouseTrackingAvailable(bool Available) {
  TServerLock L;
  Srv().TrackingAvailable = Available;
  if (!Available) Srv().Tracked = nullptr;
}

void THeadless::SetIdleLimit(DWORD Milliseconds) {
  TServerLock L;
  Srv().IdleLimit = Milliseconds;
}

std::vector<std::string> THeadless::Sounds() {
  auto& S = Srv();
  std::lock_guard<std::mutex> G(S.SoundLock);
  return S.Sounds;
}

void THeadless::ClearSounds() {
  auto& S = Srv();
  std::lock_guard<std::mutex> G(S.SoundLock);
  S.Sounds.clear();
}

THeadless::TIdleContext::TIdleContext(std::string What) {
  TServerLock L;
  Srv().IdleContexts.push_back(std::move(What));
}

THeadless::TIdleContext::~TIdleContext() {
  TServerLock L;
  if (!Srv().IdleContexts.empty()) Srv().IdleContexts.pop_back();
}

bool UseX11Backend(const char* Display) {
  TServerLock L;
  auto B = CreateX11Backend(Display);
  if (!B) return false;
  auto& S = Srv();
  TSize Size = B->ScreenSize();
  S.Backend = std::move(B);
  S.ScreenWidth = Size.cx;
  S.ScreenHeight = Size.cy;
  S.BitsPerPixel = S.Backend->BitsPerPixel();
  SetScreenBitsPerPixel(S.BitsPerPixel);
  S.WorkArea = {0, 0, Size.cx, Size.cy};
  EnsureScreen();
  return true;
}

void SetDisplayLostHandler(void (*Handler)()) { SetX11DisplayLostHandler(Handler); }

void UseHeadlessBackend() {
  TServerLock L;
  auto& S = Srv();
  if (!S.Backend) return;
  S.VirtualNow = std::max<std::int64_t>(S.VirtualNow, S.Backend->Now());
  S.Backend.reset();
}

bool IsHeadless() {
  TServerLock L;
  return Backend() == nullptr;
}
