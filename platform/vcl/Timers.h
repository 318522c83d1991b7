#pragma once
// TTimer: OnTimer every Interval milliseconds of the platform clock while Enabled.

#include "platform/base/Component.h"
#include "platform/base/TypInfo.h"
#include "platform/win/Types.h"

class TTimer : public TComponent {
  ZV_CLASS(TTimer, TComponent)
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  static void Publish(TPropertyList& L);
  void BeforeDestruction() override;

  bool Enabled() const noexcept { return FEnabled; }
  void SetEnabled(bool Value);
  // Milliseconds; 0 stops the timer.
  unsigned Interval() const noexcept { return FInterval; }
  void SetInterval(unsigned Value);
  TNotifyEvent OnTimer;

 protected:
  virtual void Timer();
  void Loaded() override;

 private:
  void UpdateTimer();
  void WndProc(TMessage& Message);

  bool FEnabled = true;
  unsigned FInterval = 1000;
  HWND FWindow = nullptr;
  bool FRunning = false;
};
