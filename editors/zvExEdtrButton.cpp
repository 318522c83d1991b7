// The button editor: a mask editor with a button at its right (three dots, a combo arrow or a glyph),
// or, in button-only mode, a plain window that is all button.

#include <algorithm>

#include "editors/zvExEdtr.h"
#include "editors/zvHalftone.h"
#include "platform/gdi/Classic.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/Windows.h"

// Draws the button face into R for the given style. ebsSimple draws nothing and ebsDown draws the
// system combo arrow. ebsGlyph draws a raised edge and then the bitmap inset by two pixels. Any
// other style draws a raised edge with three dots. When Pressed, the edge is drawn flat and the
// glyph or dots move one pixel right and down.
void DrawEditButton(HDC DC, TRect R, TzvEditButtonStyle Style, bool Pressed, TBitmap* Glyph) {
  if (Style == ebsSimple) return;
  if (Style == ebsDown) {
    DrawFrameControl(DC, &R, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (Pressed ? UINT(DFCS_PUSHED | DFCS_FLAT) : 0u));
    return;
  }
  const TRect Button = R;
  DrawEdge(DC, &R, EDGE_RAISED, BF_RECT | BF_MIDDLE | (Pressed ? UINT(BF_FLAT) : 0u));
  const int Shift = Pressed ? 1 : 0;
  if (Style == ebsGlyph) {
    if (!Glyph) return;
    TRect Inner = Button;
    InflateRect(&Inner, -2, -2);
    OffsetRect(&Inner, Shift, Shift);
    DrawTransparentBitmap(DC, GetSysColorBrush(COLOR_BTNFACE), Inner, Glyph);
    return;
  }
  const int W = Button.Width(), H = Button.Height();
  // Sets the dot size: one pixel up to a width of 7, otherwise W/8 capped at 2. For example, W=12
  // gives 1, W=17 gives 2, and W=30 gives 3, which the cap turns into 2.
  const int Side = std::min(W > 7 ? W / 8 : 1, 2);
  // The minus one centres the middle dot. With Left=0, W=17 and Side=2, X=7, so the dots cover x
  // 3..5, 7..9 and 11..13, with a gap of one Side between them.
  const int X = Button.Left + W / 2 + Shift - 1, Y = Button.Top + H / 2 + Shift - 1;
  HBRUSH Black = HBRUSH(GetStockObject(BLACK_BRUSH));
  for (int Dot = -1; Dot <= 1; ++Dot) {
    TRect Square{X + Dot * 2 * Side, Y, X + Dot * 2 * Side + Side, Y + Side};
    FillRect(DC, &Square, Black);
  }
}

// ---- properties and slots ----

void TzvInplaceButtonEdit::SetButtonOnly(bool Value) {
  // The early return avoids recreating the window when the mode does not change. RecreateWnd
  // rebuilds the window so that the new mode takes effect.
  if (FButtonOnly == Value) return;
  FButtonOnly = Value;
  RecreateWnd();
}

bool TzvInplaceButtonEdit::IsHostPointOnButton(int X, int Y) {
  // Only counts when the container always shows the button and this window exists. The point
  // arrives in the container's client coordinates and is mapped through the screen into this
  // window's coordinates.
  if (!Container() || !Container()->IsShowButtonAlways() || !HandleAllocated()) return false;
  TPoint P = ScreenToClient(Container()->ClientToScreen({X, Y}));
  TRect R;
  GetButtonRect(R);
  return PtInRect(&R, P);
}

// Ctrl+Enter is the keyboard way to click the button, as checked in KeyDown.
TShortCut TzvInplaceButtonEdit::GetClickKey() { return ShortCut(VK_RETURN, {ssCtrl}); }

// ---- contract ----

void TzvInplaceButtonEdit::InitFromContainer() {
  // The style must be read before SetButtonOnly because button-only mode is refused for ebsSimple,
  // which has no button to fill the window.
  FButtonStyle = GetEditButtonStyle();
  SetButtonOnly(GetButtonOnly() && FButtonStyle != ebsSimple);
  TzvInplaceMaskEdit::InitFromContainer();
}

void TzvInplaceButtonEdit::UpdateLayout() {
  // In button-only mode the button takes the whole client width. Otherwise it is as wide as a
  // vertical scroll bar.
  FButtonWidth = FButtonOnly ? ClientWidth() : GetSystemMetrics(SM_CXVSCROLL);
  if (FButtonStyle == ebsSimple) {
    TzvInplaceMaskEdit::UpdateLayout();
  } else if (!FButtonOnly) {
    // Widens the editor to make room for the button, then narrows the edit's formatting rectangle
    // by the button width so text never runs under it. EM_SETRECTNP sets the rectangle without
    // redrawing, and EM_SCROLLCARET keeps the caret in view inside the smaller area.
    SetBounds(Left(), Top(), GetWidthWithButton(FButtonWidth), Height());
    TRect R = GetBorderStyle() == bsSingle ? TRect{1, 2, Width() - 2, Height()} : TRect{2, 1, Width() - 2, Height()};
    R.Right -= FButtonWidth;
    SendMessage(Handle(), EM_SETRECTNP, 0, LPARAM(&R));
    SendMessage(Handle(), EM_SCROLLCARET, 0, 0);
  }
  // This runs in every mode, so with the edit cursor hidden the text cannot be typed, even for
  // ebsSimple.
  SendMessage(Handle(), EM_SETREADONLY, GetHideEditCursor() ? TRUE : FALSE, 0);
}

void TzvInplaceButtonEdit::GetButtonRect(TRect& Rect) {
  Rect = ClientRect();
  // Button-only mode uses the whole client area. Otherwise the rectangle is inset by the single
  // border and, when a button exists, cut down to its rightmost FButtonWidth pixels.
  if (FButtonOnly) return;
  if (GetBorderStyle() == bsSingle) InflateRect(&Rect, -1, -1);
  if (FButtonStyle != ebsSimple) Rect.Left = Rect.Right - FButtonWidth;
}

bool TzvInplaceButtonEdit::IsPointOnButton(TPoint P) {
  // Without a button style there is no button, though the rectangle spans the editor.
  if (FButtonStyle == ebsSimple) return false;
  TRect R;
  GetButtonRect(R);
  return PtInRect(&R, P);
}

void TzvInplaceButtonEdit::GetSel(int& SelStart, int& SelStop) {
  if (FButtonOnly) {
    // Button-only mode has no text to select, so it always reports an empty selection at 0.
    SelStart = SelStop = 0;
    return;
  }
  TzvInplaceMaskEdit::GetSel(SelStart, SelStop);
}

void TzvInplaceButtonEdit::ContainerMouseDown(int X, int Y) {
  if (!IsHostPointOnButton(X, Y)) return;
  TPoint P = ScreenToClient(Container()->ClientToScreen({X, Y}));
  // Replays the host's press as a left-button-down on this window, so WndProc starts tracking the
  // button press.
  SendMessage(Handle(), WM_LBUTTONDOWN, MK_LBUTTON, PointToLParam(P));
}

void TzvInplaceButtonEdit::KeyDown(WORD& Key, TShiftState Shift) {
  // In button-only mode there is no caret to move, so Left and Right move focus to the
  // neighbouring column.
  if (FButtonOnly && (Key == VK_LEFT || Key == VK_RIGHT)) {
    FocusNextColumn(Key == VK_LEFT);
    return;
  }
  if (FButtonStyle != ebsSimple && ShortCut(Key, Shift) == GetClickKey() && !GetReadOnly()) {
    // Removes the WM_CHAR that Ctrl+Enter would queue so it never reaches the edit. Key = 0 stops
    // the base from handling the key.
    DiscardMessage(Handle(), WM_CHAR);
    Key = 0;
    DoEditButtonClick();
    return;
  }
  TzvInplaceMaskEdit::KeyDown(Key, Shift);
}

// ---- painting and the mouse ----

void TzvInplaceButtonEdit::InvalidateButton() {
  if (!HandleAllocated()) return;
  TRect R;
  GetButtonRect(R);
  // FALSE skips erasing because PaintWindow redraws the whole button area.
  InvalidateRect(Handle(), &R, FALSE);
}

void TzvInplaceButtonEdit::SetPressed(bool Value) {
  if (FPressed == Value) return;
  FPressed = Value;
  InvalidateButton();
}

void TzvInplaceButtonEdit::StopTracking() {
  if (!FTracking) return;
  // The flag is cleared before ReleaseCapture. The WM_CAPTURECHANGED that ReleaseCapture sends
  // then finds FTracking false in WndProc and does not re-enter.
  FTracking = false;
  SetPressed(false);
  if (GetCapture() == Handle()) ReleaseCapture();
}

void TzvInplaceButtonEdit::PaintWindow(HDC DC) {
  if (FButtonStyle != ebsSimple) {
    TRect R;
    GetButtonRect(R);
    const int Saved = SaveDC(DC);
    // Clipping keeps the drawing inside the button. Afterwards the button is excluded so the base
    // edit painting cannot paint over it.
    IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
    DrawEditButton(DC, R, FButtonStyle, FPressed, FButtonStyle == ebsGlyph ? GetGlyph() : nullptr);
    RestoreDC(DC, Saved);
    ExcludeClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
  }
  TzvInplaceMaskEdit::PaintWindow(DC);
}

void TzvInplaceButtonEdit::WMEraseBkgnd(TMessage& M) {
  if (FButtonStyle == ebsSimple) {
    TzvInplaceMaskEdit::WMEraseBkgnd(M);
    return;
  }
  // Erases only the area beside the button, so the button is not wiped before PaintWindow draws
  // it.
  EraseBesideButton(M, FButtonWidth);
}

void TzvInplaceButtonEdit::WMSetCursor(TMessage& M) {
  if (!ArrowCursorOverButton(M, GetHideEditCursor())) TzvInplaceMaskEdit::WMSetCursor(M);
}

void TzvInplaceButtonEdit::WMGetDlgCode(TMessage& M) {
  TzvInplaceMaskEdit::WMGetDlgCode(M);
  // Asking for arrow keys keeps dialog navigation from taking them, so KeyDown sees VK_LEFT and
  // VK_RIGHT.
  M.Result |= DLGC_WANTARROWS;
}

void TzvInplaceButtonEdit::WMCancelMode(TMessage& M) {
  StopTracking();
  TzvInplaceMaskEdit::WMCancelMode(M);
}

void TzvInplaceButtonEdit::WndProc(TMessage& M) {
  switch (M.Msg) {
    case WM_PAINT:
      // While the edit cursor is hidden, the caret is hidden and moved to the end before each
      // paint.
      if (GetHideEditCursor() && HandleAllocated()) {
        HideCaret(Handle());
        MoveCaretToEnd();
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A press on the button takes focus and captures the mouse so moves and the release outside
      // the window are still seen. Returning early keeps the edit from starting a text selection.
      if (IsPointOnButton(LParamToPoint(M.LParam))) {
        if (GetFocus() != Handle()) ::SetFocus(Handle());
        FTracking = true;
        SetCapture(Handle());
        SetPressed(true);
        return;
      }
      break;
    case WM_MOUSEMOVE:
      if (FTracking) {
        // While tracking, the pressed look follows the pointer, so dragging off the button
        // releases it visually.
        SetPressed(IsPointOnButton(LParamToPoint(M.LParam)));
        return;
      }
      break;
    case WM_LBUTTONUP:
      if (FTracking) {
        // The click is decided before StopTracking clears FPressed. It fires only when the release
        // happens over the button and the editor is not read-only.
        const bool Click = FPressed && FButtonStyle != ebsSimple && !GetReadOnly();
        StopTracking();
        if (Click) DoEditButtonClick();
        return;
      }
      break;
    case WM_CAPTURECHANGED:
      // LParam is the window gaining capture. Losing capture to another window ends tracking.
      if (FTracking && HWND(M.LParam) != Handle()) StopTracking();
      break;
  }
  TzvInplaceMaskEdit::WndProc(M);
}
