#pragma once
// The tooltip window that every bar manager of the process shares, and the unit state of its timers.

#include <string>

#include "bars/zvBarTypes.h"

class TzvBarHintWindow : public TCustomControl {
  ZV_CLASS(TzvBarHintWindow, TCustomControl)
  explicit TzvBarHintWindow(TComponent* AOwner);

  // Shows AText with its top-left corner at the screen point P, kept inside the work area there.
  virtual void ActivateHint(TPoint P, const std::string& AText, TzvBarManager* ABarManager);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
};

// Unit state, on the user-interface thread. The first manager makes the window, the last one frees it.
extern TzvBarHintWindow* HintWindow;
// The one pending show-or-hide timer (0 when none) and the manager that started it.
extern UINT_PTR HintTimer;
extern TzvBarManager* HintManager;
// While QuickHint is set (400 ms after a tooltip went away), the next tooltip shows at once.
extern UINT_PTR QuickTimer;
extern bool QuickHint;
// The caller's own tooltip text (chevron, expand button); empty for an item's hint.
extern std::string HintText;

inline constexpr UINT HintShowPause = 1000;
inline constexpr UINT HintHidePause = 10000;
inline constexpr UINT HintQuickPause = 400;

// The manager's construction and destruction call these.
void CreateBarHintWindow();
void HideBarHint(TzvBarManager* ALeaving);
void DestroyBarHintWindow();
