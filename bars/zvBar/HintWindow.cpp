// Tooltips of the bars: the one tooltip window all managers share, its show, hide and quick-reshow timers,
// and the manager's side (what to show, and when).

#include "bars/zvBar.h"
#include "platform/base/StringTable.h"
#include "platform/gdi/Classic.h"
#include "platform/gdi/Text.h"
#include "platform/win/Windows.h"

// The one tooltip window every manager shares. CreateBarHintWindow makes it on first use and
// DestroyBarHintWindow frees and nulls it, so each user tests it for null first.
TzvBarHintWindow* HintWindow = nullptr;
// Holds the id of the one pending show or hide timer, or zero when none is pending. One id is
// enough because UpdateHint and ShowHintNow kill it before they set the next one.
UINT_PTR HintTimer = 0;
// The manager that set HintTimer. The timer procedures reach it only through ManagerUsable, and
// HideBarHint drops it when that manager leaves.
TzvBarManager* HintManager = nullptr;
UINT_PTR QuickTimer = 0;
// True for HintQuickPause after a show request found nothing to show. While it is true, UpdateHint
// shows the next tooltip at once instead of waiting HintShowPause.
bool QuickHint = false;
// The text given to the last UpdateHint. When it is empty, ShowHintNow shows the selected item's
// own hint instead.
std::string HintText;

namespace {

// The tooltip sits this far below the pointer, clear of the cursor's shape.
constexpr int CursorMargin = 20;
// Near the work area's bottom it goes this far above its usual place, so above the pointer.
constexpr int FlipDistance = 50;

bool HintShowing() { return HintWindow && HintWindow->HandleAllocated() && IsWindowVisible(HintWindow->Handle()); }

void HideHintWindow() {
  if (HintShowing()) ShowWindow(HintWindow->Handle(), SW_HIDE);
}

void KillHintTimer() {
  if (HintTimer) KillTimer(nullptr, HintTimer);
  HintTimer = 0;
}

void KillQuickTimer() {
  if (QuickTimer) KillTimer(nullptr, QuickTimer);
  QuickTimer = 0;
}

// The manager is used only while it still appears in BarManagers and is not being destroyed,
// because a timer can fire after it has gone.
bool ManagerUsable(TzvBarManager* M) {
  if (!M || M->IsDestroying() || !BarManagers) return false;
  for (int I = 0; I < BarManagers->Count(); ++I)
    if (BarManagers->Items(I) == M) return true;
  return false;
}

void ShowTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  // SetTimer repeats until killed, so each procedure kills its timer first and so fires once.
  KillHintTimer();
  if (ManagerUsable(HintManager)) HintManager->ShowHintNow();
}

void HideTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  KillHintTimer();
  if (ManagerUsable(HintManager)) HintManager->UpdateHint(false);
}

void QuickTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  KillQuickTimer();
  QuickHint = false;
}

// The selected control's bar window, when it shows tooltips (menus in the active chain never do).
TCustomzvBarControl* HintBarControl(TzvBarItemControl* C) {
  if (!C || !C->Parent() || C->Parent()->Active()) return nullptr;
  return C->Parent();
}

}  // namespace

// ---- the window ----

TzvBarHintWindow::TzvBarHintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  SetParentColor(false);
  SetColor(clInfoBk);
  SetParentFont(false);
  Canvas()->Brush()->SetStyle(bsClear);
}

void TzvBarHintWindow::CreateParams(TCreateParams& P) {
  TCustomControl::CreateParams(P);
  // The window is disabled, so it never takes input. Tool-window style keeps it off the taskbar,
  // and topmost keeps it above the bars' forms.
  P.Style = WS_POPUP | WS_DISABLED;
  P.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  P.WindowClass.style |= CS_SAVEBITS;
  P.WndParent = nullptr;
}

void TzvBarHintWindow::Paint() {
  TRect R = ClientRect();
  Canvas()->Font()->Assign(Font());
  Canvas()->Brush()->SetStyle(bsClear);
  // The canvas selects its font and brush when its handle is asked for.
  HDC DC = Canvas()->Handle();
  DrawEdge(DC, &R, BDR_RAISEDOUTER, BF_RECT);
  InflateRect(&R, -1, -1);
  // After the one-pixel edge and the 2-pixel inset, the text starts 3 pixels in from the left and
  // top. This matches the 6 that ActivateHint adds to the measured size.
  R.Left += 2;
  R.Top += 2;
  std::string Text = Caption();
  SetBkMode(DC, TRANSPARENT);
  DrawText(DC, Text, &R, DT_NOPREFIX | DT_NOCLIP | DT_WORDBREAK);
}

void TzvBarHintWindow::ActivateHint(TPoint P, const std::string& AText, TzvBarManager* ABarManager) {
  SetCaption(AText);
  NONCLIENTMETRICS Metrics{};
  // Font order: the manager's own font, unless it uses the system font; then the system status
  // font; and if that query fails, a default font sized 8.
  if (ABarManager && !ABarManager->UseSystemFont())
    Font()->Assign(ABarManager->Font());
  else if (SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(NONCLIENTMETRICS), &Metrics, 0))
    Font()->SetHandle(CreateFontIndirect(&Metrics.lfStatusFont));
  else {
    TFont* Fallback = New<TFont>();
    Fallback->SetSize(8);
    Font()->Assign(Fallback);
    Fallback->Free();
  }
  // The colour is set after the font is assigned, so the assignment cannot overwrite it.
  Font()->SetColor(clInfoText);

  TRect W{};
  GetWorkArea(P, W);
  // HandleNeeded gives the canvas a device context before the text is measured.
  HandleNeeded();
  Canvas()->Font()->Assign(Font());
  // The measuring rectangle is as wide as the work area, so word breaks wrap long text to the
  // screen width and DT_CALCRECT returns the height.
  TRect R{0, 0, W.Width(), 0};
  std::string Text = AText;
  DrawText(Canvas()->Handle(), Text, &R, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  int Width = R.Width() + 6, Height = R.Height() + 6;

  int Left = P.X, Top = P.Y;
  // Example: pointer X 1800, width 200, work-area right edge 1920. Then 2000 > 1920, so Left
  // becomes 1720.
  if (Left + Width > W.Right) Left = W.Right - Width;
  // P.Y already includes CursorMargin, so this puts the tooltip's top 30 pixels above the pointer.
  if (Top + Height > W.Bottom) Top = P.Y - FlipDistance;
  // The left and top clamps run last, so a tooltip wider or taller than the work area keeps its
  // left and top edges on screen.
  if (Left < W.Left) Left = W.Left;
  if (Top < W.Top) Top = W.Top;

  SetBounds(Left, Top, Width, Height);
  Invalidate();
  // The size comes from SetBounds. This call only shows the window at that place, topmost, without
  // taking activation.
  SetWindowPos(Handle(), HWND_TOPMOST, Left, Top, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE);
}

// ---- unit state ----

void CreateBarHintWindow() {
  if (!HintWindow) HintWindow = New<TzvBarHintWindow>(nullptr);
}

// The window is hidden only while a show or hide timer is pending. The quick-reshow timer is
// stopped either way.
void HideBarHint(TzvBarManager* ALeaving) {
  if (HintTimer) {
    KillHintTimer();
    HideHintWindow();
  }
  KillQuickTimer();
  if (HintManager == ALeaving) HintManager = nullptr;
}

void DestroyBarHintWindow() {
  KillHintTimer();
  KillQuickTimer();
  QuickHint = false;
  HintManager = nullptr;
  HintText.clear();
  FreeAndNil(HintWindow);
}

// ---- the manager's side ----

void TzvBarManager::UpdateHint(bool Show, const std::string& AText) {
  // While customizing, with hints off, or during destruction, nothing changes: not the text, not
  // the timers.
  if (IsCustomizing() || !FShowHint || IsDestroying()) return;
  HintText = AText;
  // A show needs either explicit text or a selected item whose bar shows tooltips.
  bool WantShow = Show && (HintBarControl(FSelectedControl) || !HintText.empty());
  KillHintTimer();
  if (WantShow) {
    // While a tooltip is already up, or during the quick period, the new one replaces it with no
    // show delay.
    if (HintShowing() || QuickHint) {
      ShowHintNow();
    } else {
      HintManager = this;
      HintTimer = SetTimer(nullptr, 0, HintShowPause, &ShowTimerProc);
    }
    return;
  }
  // A hide request when nothing is showing leaves the quick state untouched.
  if (!HintShowing()) return;
  HideHintWindow();
  if (Show) {
    // A show request that found nothing to show: the next item's tooltip comes at once for a while.
    KillQuickTimer();
    QuickHint = true;
    QuickTimer = SetTimer(nullptr, 0, HintQuickPause, &QuickTimerProc);
  }
}

void TzvBarManager::ShowHintNow() {
  if (!HintWindow) return;
  TzvBarItemControl* C = FSelectedControl;
  // Explicit text takes precedence; only an item hint needs the bar under the pointer.
  TCustomzvBarControl* Bar = HintText.empty() ? HintBarControl(C) : nullptr;
  if (HintText.empty() && !Bar) return;
  TPoint P{};
  GetCursorPos(&P);
  // An item hint shows only if the pointer is still over that same item in its bar's window.
  if (Bar && (!Bar->HandleAllocated() || Bar->ItemAtPos(Bar->ScreenToClient(P)) != C)) return;
  P.Y += CursorMargin;
  std::string Text = HintText.empty() ? GetShortHint(C->GetHint()) : HintText;
  if (Text.empty()) {
    // An empty hint hides any shown tooltip instead of showing an empty window.
    UpdateHint(false);
    return;
  }
  if (Bar) {
    // Disabled items show no hint unless FShowHintForDisabledItems is set.
    if (!C->GetEnabled() && !FShowHintForDisabledItems) {
      UpdateHint(false);
      return;
    }
    if (FShowShortCutInHint)
      if (std::string Keys = ShortCutToText(C->GetShortCut()); !Keys.empty()) Text += " (" + Keys + ")";
  }
  HintWindow->ActivateHint(P, Text, this);
  KillHintTimer();
  HintManager = this;
  // Every tooltip shown here gets a hide timer, and HideTimerProc calls UpdateHint(false) after
  // HintHidePause.
  HintTimer = SetTimer(nullptr, 0, HintHidePause, &HideTimerProc);
}
