// The check editor: an owner-drawn check box over a cell; Space or a click toggles through the Toggle
// slot, the state shown comes from the cell text through GetCheckState.

#include "editors/zvExEdtr.h"
#include "platform/gdi/Bmp.h"
#include "platform/gdi/Classic.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/Windows.h"

namespace {
// Falls back to 13 by 13 until InitializeExEdtr measures the system check box bitmap.
TSize CheckBox{13, 13};
}

TSize CheckBoxSize() noexcept { return CheckBox; }

void InitializeExEdtr() {
  HBITMAP Boxes = LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_CHECKBOXES));
  BITMAP Info{};
  // OBM_CHECKBOXES lays its images out in four columns and three rows, so one box is a quarter of
  // the width and a third of the height. For example, 52 by 39 gives 13 by 13.
  if (Boxes && GetObject(Boxes, sizeof(Info), &Info)) CheckBox = {Info.bmWidth / 4, Info.bmHeight / 3};
  if (Boxes) DeleteObject(Boxes);
}

void FinalizeExEdtr() {}

// Maps the state to DrawFrameControl flags. Grayed draws a three-state box, which the null style
// can also make inactive or checked. Pressed adds pushed, and a missing 3D border adds flat.
UINT CheckBoxFrameFlags(TzvCheckBoxState State, TzvShowNullFieldStyle NullStyle, bool Pressed, bool Border3D) {
  UINT Flags = DFCS_BUTTONCHECK;
  if (State == cbsChecked) Flags |= DFCS_CHECKED;
  if (State == cbsGrayed) {
    Flags |= DFCS_BUTTON3STATE;
    if (NullStyle == nsInactive) Flags |= DFCS_INACTIVE;
    if (NullStyle == nsGrayedChecked) Flags |= DFCS_CHECKED;
  }
  if (Pressed) Flags |= DFCS_PUSHED;
  if (!Border3D) Flags |= DFCS_FLAT;
  return Flags;
}

TzvInplaceCheckEdit::TzvInplaceCheckEdit(TComponent* AOwner) : TzvInplaceEdit(AOwner) {
  SetControlStyle({csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight});
  SetParentColor(false);
}

void TzvInplaceCheckEdit::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  RecreateWnd();
}

void TzvInplaceCheckEdit::InitFromContainer() {
  TzvInplaceEdit::InitFromContainer();
  std::string Value;
  GetContainerEditText(Value);
  SetText(Value);
}

void TzvInplaceCheckEdit::CreateParams(TCreateParams& P) {
  TzvInplaceEdit::CreateParams(P);
  if (FBorderStyle == bsSingle) P.Style |= WS_BORDER;
  // A single border uses WS_BORDER, which Ctl3D swaps for a sunken client edge.
  if (Ctl3D() && FBorderStyle == bsSingle) {
    P.Style &= ~WS_BORDER;
    P.ExStyle |= WS_EX_CLIENTEDGE;
  }
}

// ---- painting ----

void TzvInplaceCheckEdit::PaintBox(HDC DC, TRect R, UINT Flags) {
  HRGN Saved = CreateRectRgn(0, 0, 0, 0);
  // GetClipRgn returns 1 only when the DC has its own clip region. The clip is restored to that
  // region, or to none, after the box is drawn.
  const bool HadClip = GetClipRgn(DC, Saved) == 1;
  const TSize Box = CheckBoxSize();
  // Centres the box in R. For a 20 by 18 rectangle and a 13 by 13 box, Left moves by 3 and Top by
  // 2.
  R.Left += (R.Width() - Box.cx) / 2;
  R.Top += (R.Height() - Box.cy) / 2;
  R.Right = R.Left + Box.cx;
  R.Bottom = R.Top + Box.cy;
  HRGN Clip = CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
  SelectClipRgn(DC, Clip);
  DeleteObject(Clip);
  // The box's own outer edge falls outside the clip: the flat look has a one-pixel shadow frame instead.
  TRect Grown = R;
  InflateRect(&Grown, 1, 1);
  DrawFrameControl(DC, &Grown, DFC_BUTTON, Flags);
  SelectClipRgn(DC, HadClip ? Saved : nullptr);
  DeleteObject(Saved);
  // Drawn after the clip is restored so the shadow frame lies over the box's outer edge.
  FrameRect(DC, &R, GetSysColorBrush(COLOR_BTNSHADOW));
}

void TzvInplaceCheckEdit::PaintWindow(HDC DC) {
  TRect Client = ClientRect();
  HBRUSH Background = CreateSolidBrush(ColorToRGB(GetBackgroundColor()));
  FillRect(DC, &Client, Background);
  DeleteObject(Background);
  TRect R = Client;
  InflateRect(&R, -1, -1);
  // Makes a square as tall as the inset client area, centred horizontally. For a 40 by 20 client,
  // R becomes 1,1,39,19, then Left = 1 + 19 - 9 = 11 and Right = 29.
  R.Left += R.Width() / 2 - R.Height() / 2;
  R.Right = R.Left + R.Height();
  const bool Border3D = GetBorder3D();
  const UINT Flags = CheckBoxFrameFlags(GetCheckState(Text()), GetShowNullFieldStyle(), FPressed, Border3D);
  if (Border3D)
    DrawFrameControl(DC, &R, DFC_BUTTON, Flags);
  else
    PaintBox(DC, R, Flags);
}

// ---- keys and the mouse ----

void TzvInplaceCheckEdit::SetPressed(bool Value) {
  if (FPressed == Value) return;
  FPressed = Value;
  Invalidate();
}

void TzvInplaceCheckEdit::StopTracking() {
  if (!FTracking) return;
  FTracking = false;
  if (GetCapture() == Handle()) ReleaseCapture();
}

void TzvInplaceCheckEdit::KeyDown(WORD& Key, TShiftState Shift) {
  // Space only shows the press; the toggle waits for the release in KeyUp, like a button. Left and
  // Right move focus between columns but are still passed to the base.
  if (Key == VK_SPACE && !FPressed) SetPressed(true);
  if (Key == VK_LEFT) FocusNextColumn(true);
  if (Key == VK_RIGHT) FocusNextColumn(false);
  TzvInplaceEdit::KeyDown(Key, Shift);
}

void TzvInplaceCheckEdit::KeyUp(WORD& Key, TShiftState Shift) {
  // Toggles on Space release only if the box is still shown pressed, and never when read-only.
  if (Key == VK_SPACE && FPressed) {
    SetPressed(false);
    if (!FReadOnly) Toggle();
  }
  TzvInplaceEdit::KeyUp(Key, Shift);
}

void TzvInplaceCheckEdit::WMGetDlgCode(TMessage& M) {
  TzvInplaceEdit::WMGetDlgCode(M);
  // DLGC_WANTALLKEYS keeps Space, the arrows and other keys from being taken by dialog handling.
  M.Result |= DLGC_WANTARROWS | DLGC_WANTALLKEYS;
}

void TzvInplaceCheckEdit::WMCancelMode(TMessage& M) {
  StopTracking();
  SetPressed(false);
  TzvInplaceEdit::WMCancelMode(M);
}

void TzvInplaceCheckEdit::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_LBUTTONDOWN: {
      // Any press in the window starts tracking and captures the mouse. The pressed look then
      // follows whether the pointer is inside the client rectangle.
      if (GetFocus() != Handle()) ::SetFocus(Handle());
      FTracking = true;
      SetCapture(Handle());
      TRect R = ClientRect();
      TPoint P = LParamToPoint(M.LParam);
      SetPressed(PtInRect(&R, P));
      return;
    }
    case WM_MOUSEMOVE:
      if (FTracking) {
        TRect R = ClientRect();
        TPoint P = LParamToPoint(M.LParam);
        SetPressed(PtInRect(&R, P));
        return;
      }
      break;
    case WM_LBUTTONUP:
      if (FTracking) {
        // The click is read before SetPressed(false) clears FPressed, so releasing outside the box
        // does not toggle.
        const bool Click = FPressed && !FReadOnly;
        StopTracking();
        SetPressed(false);
        if (Click) Toggle();
        return;
      }
      break;
    case WM_CAPTURECHANGED:
      // Losing capture to another window ends tracking and clears the pressed look.
      if (FTracking && HWND(M.LParam) != Handle()) {
        StopTracking();
        SetPressed(false);
      }
      break;
  }
  TzvInplaceEdit::WndProc(M);
}
