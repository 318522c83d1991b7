#include "platform/vcl/Timers.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/ControlsInternal.h"
#include "platform/win/Windows.h"

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() = default;

void TTimer::BeforeDestruction() {
  FEnabled = false;
  UpdateTimer();
  if (FWindow) DeallocateHWnd(FWindow);
  FWindow = nullptr;
  TComponent::BeforeDestruction();
}

void TTimer::Publish(TPropertyList& L) {
  L.Property("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true);
  L.Property("Interval", &TTimer::Interval, &TTimer::SetInterval, 1000u);
  L.Property("OnTimer", &TTimer::OnTimer);
}

void TTimer::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned Value) {
  if (FInterval == Value) return;
  FInterval = Value;
  UpdateTimer();
}

void TTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  if (FRunning && FWindow && IsWindow(FWindow)) KillTimer(FWindow, 1);
  FRunning = false;
  // The form reader sets the properties one by one; the timer starts once they are all in.
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  if (!FEnabled || FInterval == 0) return;
  if (!FWindow || !IsWindow(FWindow)) FWindow = AllocateHWnd([this](TMessage& M) { WndProc(M); });
  FRunning = SetTimer(FWindow, 1, FInterval, nullptr) != 0;
  if (!FRunning) throw EOutOfResources("Not enough timers available");
}

void TTimer::WndProc(TMessage& M) {
  if (M.Msg != WM_TIMER) {
    M.Result = DefWindowProc(FWindow, M.Msg, M.WParam, M.LParam);
    return;
  }
  try {
    Timer();
  } catch (...) {
    zv::detail::HandleWindowException(this);
  }
}

void TTimer::Timer() {
  if (OnTimer) OnTimer(this);
}
