// TButton and TCheckBox: windowed controls that draw the classic push button and check box.

#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

// ---- TButtonControl ----

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) {
  FControlStyle = {csSetCaption, csDoubleClicks, csOpaque, csCaptureMouse};
  SetTabStop(true);
}

// When disabled, the caption is drawn twice to look embossed: first in the highlight colour
// shifted one pixel right and down, then in the shadow colour at R. When enabled, it is drawn once
// in the font colour. The old font is put back afterwards, but the text colour and background mode
// stay changed in DC.
void TButtonControl::DrawCaption(HDC DC, TRect R, UINT Format) {
  const std::string Caption = GetText();
  HGDIOBJ OldFont = SelectObject(DC, Font()->Handle());
  // Transparent text lets the face painted beforehand show between the letters.
  SetBkMode(DC, TRANSPARENT);
  if (!Enabled()) {
    TRect Light = R;
    OffsetRect(&Light, 1, 1);
    SetTextColor(DC, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawText(DC, Caption.c_str(), int(Caption.size()), &Light, Format);
    SetTextColor(DC, GetSysColor(COLOR_BTNSHADOW));
  } else {
    SetTextColor(DC, ColorToRGB(Font()->Color()));
  }
  DrawText(DC, Caption.c_str(), int(Caption.size()), &R, Format);
  SelectObject(DC, OldFont);
}

// Holds the pressed state that push buttons and check boxes share. A mouse press sets FTracking
// and FPressed, moves turn FPressed on and off as the pointer leaves and re-enters, and Space down
// sets FSpaceDown. The subclasses handle the matching release and decide whether it is a click.
void TButtonControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The button takes the focus first, so the focus rectangle shows while it is held. A double
      // click counts as another press, so each click of a quick pair can click.
      if (CanFocus() && !Focused()) SetFocus();
      FTracking = FPressed = true;
      Invalidate();
      break;
    case WM_MOUSEMOVE:
      if (FTracking) {
        TRect R = ClientRect();
        const bool Inside = PtInRect(&R, LParamToPoint(M.LParam));
        // The button repaints only when inside-or-outside changes. Dragging out sets FPressed
        // false once, not on every move.
        if (Inside != FPressed) {
          FPressed = Inside;
          Invalidate();
        }
      }
      break;
    case WM_CAPTURECHANGED:
      // Losing the capture in the middle of a press cancels it. The release handlers then see
      // FTracking false and do not click.
      if (FTracking || FSpaceDown) {
        FTracking = FPressed = FSpaceDown = false;
        Invalidate();
      }
      break;
    case WM_KILLFOCUS:
      // The focus rectangle goes with the focus, to whatever window or program it went.
      FTracking = FPressed = FSpaceDown = false;
      Invalidate();
      break;
    case WM_KEYDOWN:
      // The FSpaceDown test ignores auto-repeat, so holding Space repaints only once.
      if (M.WParam == VK_SPACE && !FSpaceDown) {
        FSpaceDown = true;
        Invalidate();
      }
      break;
    case WM_SETFOCUS:
    // Each of these changes what is painted. The repaint comes after the inherited handler applies
    // the change, and the early return keeps the message from being dispatched twice.
    case CM_TEXTCHANGED:
    case CM_ENABLEDCHANGED:
    case CM_FONTCHANGED:
      inherited::Dispatch(M);
      Invalidate();
      return;
    default: break;
  }
  inherited::Dispatch(M);
}

// ---- TButton ----

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
  FWidth = 75;
  FHeight = 25;
  SetParentColor(false);
  FColor = clBtnFace;
  Brush()->SetColor(clBtnFace);
}

// The default look moves here only when the form's active control is not a button. A focused
// button keeps the look itself, and CM_FOCUSCHANGED hands it back to the Default button once the
// focus leaves the buttons.
void TButton::SetDefault(bool Value) {
  FDefault = Value;
  TCustomForm* Form = GetParentForm(this);
  TWinControl* Active = Form ? Form->ActiveControl() : nullptr;
  if (!dynamic_cast<TButton*>(Active) && FActive != Value) {
    FActive = Value;
    Invalidate();
  }
}

void TButton::Click() {
  // The form's ModalResult is set before the inherited Click runs, and it is set even when
  // FModalResult is mrNone.
  if (TCustomForm* Form = GetParentForm(this)) Form->SetModalResult(FModalResult);
  TButtonControl::Click();
}

void TButton::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_LBUTTONUP: {
      // A click needs the release to come while still pressed over the button. Pressing, dragging
      // out and releasing gives no click. The state is cleared before Click, so Click sees the
      // button released.
      const bool Clicked = FTracking && FPressed;
      FTracking = FPressed = false;
      Invalidate();
      inherited::Dispatch(M);
      if (Clicked) Click();
      return;
    }
    case WM_KEYUP:
      // Space clicks on release, and only when this button saw the matching key-down.
      if (M.WParam == VK_SPACE && FSpaceDown) {
        FSpaceDown = false;
        Invalidate();
        inherited::Dispatch(M);
        Click();
        return;
      }
      break;
    case WM_GETDLGCODE: M.Result = DLGC_BUTTON | (FActive ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON); return;
    case CM_DIALOGKEY:
      // Enter clicks only the button that shows the default look, and Esc clicks a Cancel button.
      // A held modifier, or a button that cannot take the focus, lets the key pass on.
      if (((M.WParam == VK_RETURN && FActive) || (M.WParam == VK_ESCAPE && FCancel)) &&
          KeyDataToShiftState(M.LParam).Empty() && CanFocus()) {
        Click();
        M.Result = 1;
        return;
      }
      break;
    case CM_DIALOGCHAR:
      if (IsAccel(WORD(M.WParam), GetText()) && CanFocus()) {
        Click();
        M.Result = 1;
        return;
      }
      break;
    case CM_FOCUSCHANGED: {
      TControl* Sender = MessageControl(M);
      // When the focus lands on a button, only that button is active. Anywhere else, each button
      // goes back to its Default flag. Example: OK is Default and the focus goes to Cancel, so
      // Cancel shows the look; then the focus moves to an edit, and OK shows it again.
      const bool Active = dynamic_cast<TButton*>(Sender) ? Sender == this : FDefault;
      if (Active != FActive) {
        FActive = Active;
        Invalidate();
      }
      break;
    }
    default: break;
  }
  inherited::Dispatch(M);
}

void TButton::PaintFace(HDC DC) {
  TRect R = ClientRect();
  if (FActive) {
    // The default button wears a black frame.
    FrameRect(DC, &R, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    InflateRect(&R, -1, -1);
  }
  const bool Down = FPressed || FSpaceDown;
  // A pressed default button is drawn flat, with its face filled and a shadow frame inside the
  // black one, instead of a sunken 3D frame.
  if (Down && FActive) {
    FillRect(DC, &R, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(DC, &R, GetSysColorBrush(COLOR_BTNSHADOW));
  } else {
    TRect Face = R;
    DrawFrameControl(DC, &Face, DFC_BUTTON, DFCS_BUTTONPUSH | (Down ? DFCS_PUSHED : 0u));
  }
}

void TButton::PaintFocus(HDC DC) {
  if (!Focused()) return;
  TRect Focus = ClientRect();
  // The inset is 4 pixels with the black frame and 3 without, so the focus rectangle stays inside
  // the raised edge either way.
  InflateRect(&Focus, FActive ? -4 : -3, FActive ? -4 : -3);
  DrawFocusRect(DC, &Focus);
}

void TButton::PaintWindow(HDC DC) {
  PaintFace(DC);
  TRect Text = ClientRect();
  if (FActive) InflateRect(&Text, -1, -1);
  // The text shifts one pixel down and right while pushed, to match the sunken face.
  if (FPressed || FSpaceDown) OffsetRect(&Text, 1, 1);
  DrawCaption(DC, Text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  PaintFocus(DC);
}

void TButton::Publish(TPropertyList& L) {
  L.Property("Cancel", &TButton::Cancel, &TButton::SetCancel, false);
  L.Property("Caption", &TButton::Caption, &TButton::SetCaption);
  L.Property("Default", &TButton::Default, &TButton::SetDefault, false);
  L.Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult, mrNone);
  L.Property("ParentColor", &TButton::ParentColor, &TButton::SetParentColor, false);
  L.Property("TabStop", &TButton::TabStop, &TButton::SetTabStop, true);
}

// ---- TCustomCheckBox ----

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
  FWidth = 97;
  FHeight = 17;
  FColor = clBtnFace;
  Brush()->SetColor(clBtnFace);
}

void TCustomCheckBox::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

// Setting the same state returns early and never clicks. A real change repaints and clicks, except
// while loading, so state read from form text fires no event.
void TCustomCheckBox::SetState(TCheckBoxState Value) {
  if (FState == Value) return;
  FState = Value;
  Invalidate();
  if (!ComponentState().Contains(csLoading)) Click();
}

// With AllowGrayed the cycle is Unchecked, Grayed, Checked, back to Unchecked. Without it, the box
// goes between Unchecked and Checked only.
void TCustomCheckBox::Toggle() {
  switch (FState) {
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_LBUTTONUP: {
      // As in TButton, the release counts only if the pointer is still over the control.
      const bool Clicked = FTracking && FPressed;
      FTracking = FPressed = false;
      Invalidate();
      // The toggle is the click; no second one from the mouse.
      FControlState.Exclude(csClicked);
      inherited::Dispatch(M);
      if (Clicked) Toggle();
      return;
    }
    case WM_KEYUP:
      if (M.WParam == VK_SPACE && FSpaceDown) {
        FSpaceDown = false;
        Invalidate();
        inherited::Dispatch(M);
        Toggle();
        return;
      }
      break;
    case WM_GETDLGCODE: M.Result = DLGC_BUTTON; return;
    case CM_DIALOGCHAR:
      if (IsAccel(WORD(M.WParam), GetText()) && CanFocus()) {
        SetFocus();
        // The box toggles only if the focus actually arrived after SetFocus.
        if (Focused()) Toggle();
        M.Result = 1;
        return;
      }
      break;
    default: break;
  }
  inherited::Dispatch(M);
}

void TCustomCheckBox::PaintWindow(HDC DC) {
  TRect R = ClientRect();
  FillRect(DC, &R, Brush()->Handle());
  const int Box = 13;
  const bool BoxLeft = FAlignment == taRightJustify;
  // The 13-pixel box is centred vertically. With the default height of 17, its top is (17-13)/2 =
  // 2.
  TRect BoxR = Bounds(BoxLeft ? 0 : R.Right - Box, (R.Height() - Box) / 2, Box, Box);
  UINT State = DFCS_BUTTONCHECK;
  if (FState == cbChecked) State |= DFCS_CHECKED;
  // The grayed state replaces the flags with a checked three-state box instead of adding to them.
  if (FState == cbGrayed) State = DFCS_BUTTON3STATE | DFCS_CHECKED;
  // A disabled box is also drawn pushed, so its face comes out grey together with DFCS_INACTIVE.
  if (FPressed || FSpaceDown || !Enabled()) State |= DFCS_PUSHED;
  if (!Enabled()) State |= DFCS_INACTIVE;
  DrawFrameControl(DC, &BoxR, DFC_BUTTON, State);
  // The text starts after the box and a 4-pixel gap. With the box on the left, it begins at x =
  // 17.
  TRect Text = BoxLeft ? TRect{Box + 4, R.Top, R.Right, R.Bottom} : TRect{R.Left, R.Top, R.Right - Box - 4, R.Bottom};
  const std::string Caption = GetText();
  HGDIOBJ OldFont = SelectObject(DC, Font()->Handle());
  TRect Extent = Text;
  // DT_CALCRECT only measures the text into Extent. The focus rectangle below is built from that
  // size, and nothing is drawn here.
  DrawText(DC, Caption.c_str(), int(Caption.size()), &Extent, DT_SINGLELINE | DT_CALCRECT);
  SelectObject(DC, OldFont);
  DrawCaption(DC, Text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  if (Focused() && !Caption.empty()) {
    // The focus rectangle hugs the text with one pixel to spare, centred as DT_VCENTER centres it,
    // and is clipped to the client. For a client 17 high and text 13 high, it runs from y = 1 to
    // 16.
    TRect Focus{Text.Left - 1, (R.Height() - Extent.Height()) / 2 - 1, Text.Left + Extent.Width() + 1,
                (R.Height() + Extent.Height()) / 2 + 1};
    IntersectRect(&Focus, &Focus, &R);
    DrawFocusRect(DC, &Focus);
  }
}

// Checked and State are both published, and both read and write FState.
void TCheckBox::Publish(TPropertyList& L) {
  L.Property("Alignment", &TCheckBox::Alignment, &TCheckBox::SetAlignment, taRightJustify);
  L.Property("AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed, false);
  L.Property("Caption", &TCheckBox::Caption, &TCheckBox::SetCaption);
  L.Property("Checked", &TCheckBox::Checked, &TCheckBox::SetChecked, false);
  L.Property("State", &TCheckBox::State, &TCheckBox::SetState, cbUnchecked);
  L.Property("TabStop", &TCheckBox::TabStop, &TCheckBox::SetTabStop, true);
}
