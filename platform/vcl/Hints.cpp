// The hint machinery: a pause after the pointer settles on a control with ShowHint, the hint window
// under the pointer, hidden again after HintHidePause or when the pointer leaves the control.

#include <algorithm>

#include "platform/vcl/ControlsInternal.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"

namespace {
constexpr UINT_PTR HintTimerId = 1;
// The hint sits this far below the pointer, clear of the cursor's shape.
constexpr int CursorHeightMargin = 20;

TControl* GetHintControl(TControl* Control) {
  while (Control && !Control->ShowHint()) Control = Control->Parent();
  return Control;
}

std::string GetHintOf(TControl* Control) {
  for (; Control; Control = Control->Parent())
    if (!Control->Hint().empty()) return Control->Hint();
  return {};
}
}  // namespace

std::string GetShortHint(const std::string& Hint) {
  size_t Bar = Hint.find('|');
  return Bar == std::string::npos ? Hint : Hint.substr(0, Bar);
}

std::string GetLongHint(const std::string& Hint) {
  size_t Bar = Hint.find('|');
  return Bar == std::string::npos ? Hint : Hint.substr(Bar + 1);
}

// ---- THintWindow ----

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  FColor = clInfoBk;
  Brush()->SetColor(FColor);
  SetParentColor(false);
  Font()->SetColor(clInfoText);
  SetParentFont(false);
}

void THintWindow::CreateParams(TCreateParams& P) {
  TCustomControl::CreateParams(P);
  P.Style = WS_POPUP | WS_BORDER;
  P.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  P.WindowClass.style |= CS_SAVEBITS;
  P.WndParent = nullptr;
}

TRect THintWindow::CalcHintRect(int MaxWidth, const std::string& AHint) {
  TRect R = Rect(0, 0, MaxWidth, 0);
  std::string Text = AHint;
  DrawText(Canvas()->Handle(), Text, &R, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  R.Right += 6;
  R.Bottom += 2;
  return R;
}

void THintWindow::ActivateHint(TRect R, const std::string& AHint) {
  SetCaption(AHint);
  R.Bottom += 4;
  int ScreenWidth = GetSystemMetrics(SM_CXSCREEN), ScreenHeight = GetSystemMetrics(SM_CYSCREEN);
  if (R.Right > ScreenWidth) OffsetRect(&R, ScreenWidth - R.Right, 0);
  if (R.Left < 0) OffsetRect(&R, -R.Left, 0);
  if (R.Bottom > ScreenHeight) OffsetRect(&R, 0, ScreenHeight - R.Bottom);
  SetBounds(R.Left, R.Top, R.Width(), R.Height());
  SetWindowPos(Handle(), HWND_TOPMOST, R.Left, R.Top, R.Width(), R.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
  Invalidate();
}

void THintWindow::ReleaseHandle() { DestroyHandle(); }

void THintWindow::Paint() {
  TRect R = ClientRect();
  R.Left += 2;
  R.Top += 2;
  std::string Text = Caption();
  Canvas()->Font()->SetColor(clInfoText);
  HDC DC = Canvas()->Handle();
  SetBkMode(DC, TRANSPARENT);
  DrawText(DC, Text, &R, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}

void THintWindow::Dispatch(TMessage& M) {
  if (M.Msg == WM_NCHITTEST) {
    M.Result = HTTRANSPARENT;
    return;
  }
  TCustomControl::Dispatch(M);
}

// ---- the application's part ----

void TApplication::SetShowHint(bool Value) {
  if (FShowHint == Value) return;
  FShowHint = Value;
  if (!Value) {
    CancelHint();
    FreeAndNil(FHintWindow);
  }
}

void TApplication::SetHint(const std::string& Value) {
  if (FHint == Value) return;
  FHint = Value;
  if (OnHint) OnHint(this);
}

void TApplication::StartHintTimer(int Pause, bool Hides) {
  StopHintTimer();
  FHintTimerHides = Hides;
  FHintTimerRunning = SetTimer(Handle(), HintTimerId, UINT(std::max(Pause, 1)), nullptr) != 0;
}

void TApplication::StopHintTimer() {
  if (!FHintTimerRunning) return;
  FHintTimerRunning = false;
  if (FHandle && IsWindow(FHandle)) KillTimer(FHandle, HintTimerId);
}

void TApplication::HintTimerExpired() {
  StopHintTimer();
  if (FHintTimerHides) {
    HideHintNow();
  } else {
    TPoint P;
    GetCursorPos(&P);
    ActivateHint(P);
  }
}

void TApplication::HideHintNow() {
  if (FHintWindow && FHintWindow->HandleAllocated() && IsWindowVisible(FHintWindow->Handle()))
    ShowWindow(FHintWindow->Handle(), SW_HIDE);
}

void TApplication::CancelHint() {
  if (!FHintControl) return;
  HideHintNow();
  FHintControl = nullptr;
  FHintActive = false;
  StopHintTimer();
}

void TApplication::HintMouseMessage(TControl* Control, TMessage& Message) {
  if (!FShowHint) return;
  TPoint P = Control->ClientToScreen(TWMMouse(Message).Pos());
  TControl* NewHintControl = GetHintControl(FindDragTarget(P, true));
  if (!NewHintControl) {
    CancelHint();
    return;
  }
  if (NewHintControl != FHintControl || !PtInRect(&FHintCursorRect, P)) {
    int Pause = FHintActive ? FHintShortPause : FHintPause;
    StartHintTimer(Pause, false);
    FHintControl = NewHintControl;
  }
}

void TApplication::ActivateHint(TPoint CursorPos) {
  FHintActive = false;
  if (FShowHint && FHintControl && FHintControl == GetHintControl(FindDragTarget(CursorPos, true))) {
    THintInfo Info;
    Info.HintControl = FHintControl;
    Info.HintPos = {CursorPos.X, CursorPos.Y + CursorHeightMargin};
    Info.HintMaxWidth = GetSystemMetrics(SM_CXSCREEN);
    Info.HintColor = FHintColor;
    Info.CursorRect = FHintControl->ClientRect();
    Info.CursorPos = FHintControl->ScreenToClient(CursorPos);
    Info.HintStr = GetShortHint(GetHintOf(FHintControl));
    Info.HideTimeout = FHintHidePause;
    bool CanShow = FHintControl->Perform(CM_HINTSHOW, 0, LPARAM(&Info)) == 0;
    if (CanShow && OnShowHint) OnShowHint(Info.HintStr, CanShow, Info);
    FHintActive = CanShow && FHintControl;
    if (FHintActive && !Info.HintStr.empty()) {
      if (!FHintWindow) FHintWindow = New<THintWindow>(this);
      FHintWindow->SetColor(Info.HintColor);
      TRect R = FHintWindow->CalcHintRect(Info.HintMaxWidth, Info.HintStr);
      OffsetRect(&R, Info.HintPos.X, Info.HintPos.Y);
      FHintWindow->ActivateHint(R, Info.HintStr);
      TPoint Origin = FHintControl->ClientOrigin();
      FHintCursorRect = Info.CursorRect;
      OffsetRect(&FHintCursorRect, Origin.X, Origin.Y);
      if (Info.ReshowTimeout > 0)
        StartHintTimer(Info.ReshowTimeout, false);
      else
        StartHintTimer(Info.HideTimeout, true);
      return;
    }
  }
  CancelHint();
}
