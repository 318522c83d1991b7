// The item controls: the on-screen part of one link in one bar control. Buttons (with drop-down arrows and
// check marks), sub items that open submenus after the shared 400-ms delay, and container items shown as one
// entry.

#include <algorithm>
#include <cstdlib>

#include "bars/zvBar.h"
#include "platform/base/SysUtils.h"
#include "platform/gdi/Classic.h"
#include "platform/vcl/ShortCuts.h"
#include "platform/win/Windows.h"

namespace {
// PtInRect counts the left and top edges as inside and the right and bottom edges as outside.
bool HoldsPoint(const TRect& R, TPoint P) { return PtInRect(&R, P); }

// Milliseconds a menu row waits before it opens or closes its submenu while the pointer moves
// across rows.
constexpr int SubItemDelay = 400;

// One pending open or close serves all sub item controls.
TzvBarSubItemControl* PendingControl = nullptr;
// Tells whether the pending action opens or closes. It is read only together with PendingControl.
bool PendingOpen = false;
UINT_PTR PendingTimer = 0;

// PendingControl is cleared as well, so once the timer is stopped no open or close remains
// pending.
void StopPendingTimer() {
  if (PendingTimer) KillTimer(nullptr, PendingTimer);
  PendingTimer = 0;
  PendingControl = nullptr;
}

void PendingTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  // The control and the direction are copied before StopPendingTimer clears them. The timer is
  // killed before acting, so it fires only once.
  TzvBarSubItemControl* Control = PendingControl;
  bool Open = PendingOpen;
  StopPendingTimer();
  if (!Control) return;
  // Any exception from opening or closing is caught here, inside the timer callback.
  try {
    if (Open)
      Control->ControlActivate(true);
    else
      Control->ControlInactivate(true);
  } catch (...) {
  }
}

void StartPendingTimer(TzvBarSubItemControl* AControl, bool AOpen) {
  StopPendingTimer();
  PendingControl = AControl;
  PendingOpen = AOpen;
  // A thread timer with no window. Its id is kept so that StopPendingTimer can kill it.
  PendingTimer = SetTimer(nullptr, 0, SubItemDelay, &PendingTimerProc);
}

// Cancels a pending open: its control closes at once (a pending close goes ahead now).
void CancelPending() {
  // Whether the pending action was an open or a close, the control is closed immediately and the
  // timer stops.
  TzvBarSubItemControl* Control = PendingControl;
  StopPendingTimer();
  if (!Control) return;
  try {
    Control->ControlInactivate(true);
  } catch (...) {
  }
}

int TextWidth(HDC DC, const std::string& S) {
  TSize Size{};
  GetTextExtentPoint32(DC, S.c_str(), int(S.size()), &Size);
  return Size.cx;
}

// The button as the messages handled so far leave it.
bool LeftButtonDown() { return GetKeyState(VK_LBUTTON) < 0; }
}  // namespace

void CancelSubItemTimer() { StopPendingTimer(); }

// ---- TzvBarItemControl ----

TzvBarItemControl::TzvBarItemControl(TzvBarItemLink* ALink) : FItemLink(ALink) {
  // The parent is the bar control of the link's collection. It stays null when there is no link or
  // no collection.
  if (ALink && ALink->Links()) FParent = ALink->Links()->BarControl();
}

TzvBarItemControl::~TzvBarItemControl() {
  TzvBarManager* M = BarManager();
  // The manager's stored selection is cleared first, so it never points at a freed control.
  if (M && M->SelectedControl() == this) M->StoreSelectedControl(nullptr);
  // The shown index is read before FItemLink is cleared, because it decides whether the bar
  // reselects by mouse.
  int Shown = FItemLink ? FItemLink->ShownIndex() : -1;
  FItemLink = nullptr;
  if (FParent && FParent->SelectedControl() == this) {
    // Reselection by mouse is skipped while the manager is destroying or customizing. The fallback
    // then clears the selection directly if it still names this control.
    if (M && !M->IsDestroying() && !M->IsCustomizing() && Shown != -1) FParent->SelectItemByMouse(nullptr);
    if (FParent->SelectedControl() == this) FParent->SetSelectedItemControl(nullptr);
  }
}

TzvBarItem* TzvBarItemControl::Item() const { return FItemLink ? FItemLink->Item() : nullptr; }

TzvBarManager* TzvBarItemControl::BarManager() const {
  // The parent's manager is preferred. The link's manager is used only without a parent or when
  // the parent has none.
  if (FParent && FParent->BarManager()) return FParent->BarManager();
  return FItemLink ? FItemLink->BarManager() : nullptr;
}

void TzvBarItemControl::SetPressed(bool Value) {
  if (FPressed == Value) return;
  FPressed = Value;
  PressedChanged();
}

bool TzvBarItemControl::HasImage() const {
  TCustomImageList* Images = GetImages();
  int Index = GetImageIndex();
  // The image index must lie inside the list: -1 or an index past the end counts as no image.
  return Images && Index >= 0 && Index < Images->Count();
}

bool TzvBarItemControl::HasGlyph() const {
  TBitmap* Glyph = GetGlyph();
  return (Glyph && !Glyph->Empty()) || HasImage();
}

TRect TzvBarItemControl::ItemRect() const { return FItemLink ? FItemLink->ItemRect() : TRect{}; }

// A menu window's rows; the quick-customize popup answers IsMenu for the chain but shows toolbar buttons.
bool TzvBarItemControl::InMenu() const { return FParent && FParent->IsMenuWindow(); }

void TzvBarItemControl::BeginGroupChanged() {
  // These changes can alter the item's size or its grouping line, so the whole bar is laid out
  // again rather than only this item repainted.
  if (FParent) FParent->Rebuild();
}
void TzvBarItemControl::CaptionChanged() {
  if (FParent) FParent->Rebuild();
}
void TzvBarItemControl::VisibleChanged() {
  if (FParent) FParent->Rebuild();
}

void TzvBarItemControl::EnabledChanged() {
  // A control that becomes disabled loses the selection in its bar before it repaints.
  if (!GetEnabled() && FParent && FParent->SelectedControl() == this) FParent->SetSelectedItemControl(nullptr);
  Repaint();
}

void TzvBarItemControl::GlyphChanged() { Repaint(); }

void TzvBarItemControl::PressedChanged() {
  // Only a release repaints here; the pressed look is painted through ControlPress.
  if (!FPressed) Repaint();
}

void TzvBarItemControl::ShortCutChanged() {
  // Shortcut text is drawn and measured only in menu rows, so toolbars skip the relayout.
  if (FParent && FParent->IsMenu()) FParent->Rebuild();
}

void TzvBarItemControl::PressAndClick(bool AByMouse) {
  if (!GetEnabled()) return;
  bool Shown = FParent != nullptr;
  TBarControlRef Bar = BarControlRef(FParent);
  // The bar reference is taken before the press, because ControlPress can open or close windows
  // and free this control.
  ControlPress(AByMouse);
  // The press may have closed the bar (and freed this control).
  if (Shown && !IsItemControlShown(Bar, this)) return;
  ControlClick(AByMouse);
}

void TzvBarItemControl::ControlActivate(bool) { FActive = true; }
void TzvBarItemControl::ControlInactivate(bool) { FActive = false; }

void TzvBarItemControl::ControlClick(bool) {
  if (TzvBarItem* I = Item()) I->ControlClick(FItemLink);
}

bool TzvBarItemControl::IsSelected() const {
  // A disabled control selected by the mouse does not count as selected. One selected by keyboard
  // still does.
  return FParent && FParent->SelectedControl() == this && (GetEnabled() || !FMouseSelected);
}

std::string TzvBarItemControl::GetCaption() const { return FItemLink ? FItemLink->GetCaption() : std::string(); }

bool TzvBarItemControl::GetEnabled() const { return Item() && Item()->GetEnabled(); }

TBitmap* TzvBarItemControl::GetGlyph() const { return FItemLink ? FItemLink->GetGlyph() : nullptr; }

int TzvBarItemControl::GetImageIndex() const { return Item() ? Item()->ImageIndex() : -1; }

TCustomImageList* TzvBarItemControl::GetImages() const {
  TzvBarManager* M = BarManager();
  return M ? M->Images() : nullptr;
}

std::string TzvBarItemControl::GetHint() const { return Item() ? Item()->Hint() : std::string(); }

TShortCut TzvBarItemControl::GetShortCut() const { return Item() ? Item()->ShortCut() : 0; }

// Hints come only from controls on toolbar windows, and only when the item has hint text.
bool TzvBarItemControl::CanShowHint() const { return !GetHint().empty() && Is<TzvBarControl>(FParent); }

void TzvBarItemControl::Repaint() {
  // Drawing is skipped while the bar has no window handle or is being destroyed.
  if (FParent && FParent->HandleAllocated() && !FParent->ComponentState().Contains(csDestroying))
    FParent->DrawItem(this);
}

// Precondition: FParent is set. Every drawing and measuring path that calls this has a parent.
HDC TzvBarItemControl::CanvasHandle() const { return FParent->Canvas()->Handle(); }

int TzvBarItemControl::CaptionWidth() const {
  std::string S;
  // Accelerator markers are removed first, so they add nothing to the measured width.
  StripAccelChars(GetCaption(), S);
  return TextWidth(CanvasHandle(), S);
}

// ---- drawing shared by buttons and sub items ----

void TzvBarItemControl::DrawGlyphArea(TRect ARect, int AKind, bool NoGlyph, bool Selected, bool Down,
                                      bool APressed) {
  HDC DC = CanvasHandle();
  TzvBarManager* M = BarManager();
  // AKind follows the callers: 1 is a menu row, 2 is a rotated bar, and 0 is a horizontal toolbar.
  bool Menu = AKind == 1;
  bool Enabled = GetEnabled();
  bool Empty = NoGlyph || !HasGlyph();
  // On a toolbar the glyph keeps a button-sized square at the start, while the fill and the edge that show
  // the checked, hot and pressed looks span the whole of ARect, caption included.
  TRect Box = ARect;
  if (AKind == 0 && M) Box.Right = Box.Left + M->ButtonWidth();
  if (AKind == 2 && M) Box.Bottom = Box.Top + M->ButtonHeight();
  HBRUSH Brush = FParent->ItemBrush() ? FParent->ItemBrush() : GetSysColorBrush(COLOR_BTNFACE);
  // A checked item that is not hot gets the checker brush when one exists. A hot menu row without
  // a glyph gets the highlight brush.
  if (Down && !Selected && Enabled)
    Brush = CheckerBrush ? CheckerBrush : Brush;
  else if (Menu && Selected && Empty && !Down)
    Brush = GetSysColorBrush(COLOR_HIGHLIGHT);
  TRect Inner = ARect;
  InflateRect(&Inner, -1, -1);
  bool GlyphDrawn = false;
  if (Empty) {
    FillRect(DC, &Inner, Brush);
    if (Menu && Down) {
      // The check mark, built from strokes so it scales with the font.
      int C = FParent->Font()->Size() < 16 ? 1 : 2;
      // The mark is 9C by 7C and centred in Box. Example: C = 1 and Box from 0 to 20 give X = (20
      // - 9) / 2 = 5.
      int X = (Box.Left + Box.Right - 9 * C) / 2, Y = (Box.Top + Box.Bottom - 7 * C) / 2;
      auto Line = [DC](COLORREF Color, int X1, int Y1, int X2, int Y2, int X3, int Y3, bool Third) {
        HPEN Pen = CreatePen(PS_SOLID, 1, Color);
        HGDIOBJ Old = SelectObject(DC, Pen);
        MoveToEx(DC, X1, Y1, nullptr);
        LineTo(DC, X2, Y2);
        if (Third) LineTo(DC, X3, Y3);
        SelectObject(DC, Old);
        DeleteObject(Pen);
      };
      auto Stroke = [&](COLORREF Color, int K) {
        // Each stroke is a V: down from (X+C, Y+2C) to (X+3C, Y+4C), then up to (X+8C, Y-C). K
        // moves the whole V down one pixel per pass, which thickens it.
        Line(Color, X + C, Y + K + 2 * C, X + 3 * C, Y + K + 4 * C, X + 8 * C, Y + K - C, true);
      };
      if (Enabled) {
        COLORREF Silver = RGB(192, 192, 192), Dark = RGB(0, 0, 0), Light = RGB(255, 255, 255);
        // On a black button face, dark and light swap so the mark stays visible.
        if (GetSysColor(COLOR_BTNFACE) == RGB(0, 0, 0)) std::swap(Dark, Light);
        // Passes 0 to C-1 are silver, C to 3C-1 dark, and 3C to 4C-1 light, followed by two light
        // end lines.
        for (int K = 0; K < C; ++K) Stroke(Silver, K);
        for (int K = C; K < 3 * C; ++K) Stroke(Dark, K);
        for (int K = 3 * C; K < 4 * C; ++K) Stroke(Light, K);
        Line(Light, X + C - 1, Y + 2 * C + 1, X + C - 1, Y + 6 * C - 1, 0, 0, false);
        Line(Light, X + 8 * C, Y - C + 2, X + 8 * C, Y + 3 * C, 0, 0, false);
      } else {
        // A disabled mark is drawn in shadow strokes with highlight lines offset below them,
        // giving the engraved look.
        for (int K = 1; K <= 2 * C; ++K) Stroke(GetSysColor(COLOR_BTNSHADOW), K);
        COLORREF Highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
        for (int J = 0; J < C; ++J) {
          Line(Highlight, X + 3 * C + 1, Y + 7 * C - 1 - J, X + 9 * C, Y + C - J, 0, 0, false);
          Line(Highlight, X + 4 * C, Y + 7 * C - J, X + 9 * C, Y + 2 * C - J, 0, 0, false);
        }
      }
    }
  } else {
    TBitmap* Glyph = GetGlyph();
    bool UseBitmap = Glyph && !Glyph->Empty();
    // Size comes from the bitmap when there is one, otherwise from the image list. With neither it
    // is 0.
    int W = UseBitmap ? Glyph->Width() : (GetImages() ? GetImages()->Width() : 0);
    int H = UseBitmap ? Glyph->Height() : (GetImages() ? GetImages()->Height() : 0);
    if (Menu && M && M->StretchGlyphs()) {
      // Menu glyphs scale by the box size over 19. Example: a 16-pixel glyph in a 38-pixel box
      // becomes 32.
      W = MulDiv(W, Box.Width(), 19);
      H = MulDiv(H, Box.Height(), 19);
    } else if (!Menu && M && M->LargeIcons()) {
      W *= 2;
      H *= 2;
    }
    int GX = (Box.Left + Box.Right - W) / 2, GY = (Box.Top + Box.Bottom - H) / 2;
    // The glyph moves one pixel right and down for checked and one more for pressed, up to 2.
    int Offset = (Down ? 1 : 0) + (APressed ? 1 : 0);
    TRect GlyphRect{GX + Offset, GY + Offset, GX + Offset + W, GY + Offset + H};
    FillRect(DC, &Inner, Brush);
    TRect GlyphBox = Box;
    InflateRect(&GlyphBox, -1, -1);
    DrawGlyph(DC, Brush, GlyphBox, GlyphRect, UseBitmap ? Glyph : nullptr, UseBitmap ? nullptr : GetImages(),
              GetImageIndex(), Enabled, false, M ? M->ImageListBkColor() : clFuchsia);
    GlyphDrawn = true;
  }
  TRect Edge = ARect;
  // Checked items get a sunken edge, as do pressed ones when an edge is drawn. Hot items get a
  // raised edge on toolbars, or in menus when a glyph is drawn. Otherwise the frame is redrawn in
  // the background brush, which erases an earlier edge.
  if (Down || (Selected && (GlyphDrawn || !Menu)))
    DrawEdge(DC, &Edge, Down || APressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  else
    FrameRect(DC, &Edge, Brush);
}

void TzvBarItemControl::DrawMenuRowText(const TRect& ARect, bool Selected, bool GlyphShown, bool Down) {
  HDC DC = CanvasHandle();
  int Box = ARect.Height();
  HBRUSH Highlight = GetSysColorBrush(COLOR_HIGHLIGHT);
  HBRUSH Back = FParent->ItemBrush() ? FParent->ItemBrush() : GetSysColorBrush(COLOR_BTNFACE);
  // The glyph column is a square as wide as the row is high. The 1-pixel column after it is
  // highlighted only on a hot row whose glyph area is not already filled.
  TRect Column{ARect.Left + Box, ARect.Top, ARect.Left + Box + 1, ARect.Bottom};
  FillRect(DC, &Column, Selected && !GlyphShown && !Down ? Highlight : Back);
  TRect Text{ARect.Left + Box + 1, ARect.Top, ARect.Right, ARect.Bottom};
  FillRect(DC, &Text, Selected ? Highlight : Back);
  TRect Caption = Text;
  Caption.Left += 2;
  SetBkMode(DC, TRANSPARENT);
  DrawBarText(DC, GetCaption(), Caption, DT_LEFT | DT_VCENTER | DT_SINGLELINE, GetEnabled(), Selected, false);
  if (TShortCut Short = GetShortCut()) {
    TRect Right = Text;
    // The shortcut is right-aligned, ending Box + 5 pixels short of the row's end.
    Right.Right -= Box + 5;
    DrawBarText(DC, ShortCutToText(Short), Right, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, GetEnabled(),
                Selected, false);
  }
}

// ---- TzvBarButtonControl ----

TzvBarButtonControl::~TzvBarButtonControl() {
  // The drop-down menu outlives no opener it could call back.
  TzvBarButton* B = Button();
  TzvBarPopupMenu* Menu = B ? B->DropDownMenu() : nullptr;
  // If the drop-down menu's window still names this control as its opener, the link is cleared, so
  // the menu does not call back into a freed button.
  if (Menu && Menu->ItemLinks())
    if (auto* Window = dynamic_cast<TzvBarSubMenuControl*>(Menu->ItemLinks()->BarControl());
        Window && Window->OpenerButton() == this)
      Window->SetOpenerButton(nullptr);
}

// By class reference rather than dynamic_cast: the size and look of every button ask for it.
TzvBarButton* TzvBarButtonControl::Button() const {
  TzvBarItem* I = Item();
  // Items of other classes give null. Every caller must handle a control whose item is not a
  // button.
  return I && I->InheritsFrom(TzvBarButton::StaticClass()) ? static_cast<TzvBarButton*>(I) : nullptr;
}

TzvBarButtonStyle TzvBarButtonControl::ButtonStyle() const { return Button() ? Button()->ButtonStyle() : bsDefault; }

bool TzvBarButtonControl::Down() const { return Button() && Button()->Down(); }

TzvBarPaintStyle TzvBarButtonControl::RealPaintStyle() const {
  // A toolbar's measuring pass keeps it: each size query asks for it more than once.
  auto* Toolbar = FParent && FParent->IsToolbarWindow() ? static_cast<TzvBarControl*>(FParent) : nullptr;
  TzvBarPaintStyle Style = psStandard;
  // A style cached by the toolbar's measuring pass is returned as is.
  if (Toolbar && Toolbar->MeasuredStyle(this, Style)) return Style;
  Style = FItemLink ? FItemLink->GetPaintStyle() : psStandard;
  // On a toolbar, a standard button without a glyph is painted as caption only, so it never shows
  // as an empty square.
  if (!InMenu() && Style == psStandard && !HasGlyph()) Style = psCaption;
  if (Toolbar) Toolbar->KeepMeasuredStyle(this, Style);
  return Style;
}

int TzvBarButtonControl::GetArrowWidth() const {
  if (InMenu()) return FParent->MenuArrowWidth();
  TzvBarManager* M = BarManager();
  return M ? M->ArrowWidth() : 0;
}

void TzvBarButtonControl::ButtonStyleChanged() {
  if (FParent) FParent->Rebuild();
}

void TzvBarButtonControl::PaintStyleChanged() {
  if (FParent) FParent->Rebuild();
}

int TzvBarButtonControl::GetDefaultHeight() const {
  if (InMenu()) return FParent->ItemHeight();
  TzvBarManager* M = BarManager();
  // On rotated bars the manager's button width and height swap roles.
  int Button = M ? (IsRotatedBar(FParent) ? M->ButtonWidth() : M->ButtonHeight()) : 0;
  TzvBarPaintStyle Style = RealPaintStyle();
  // Caption styles are at least as high as the bar's item height.
  if (Style == psCaption || Style == psCaptionGlyph) return std::max(FParent->ItemHeight(), Button);
  return Button;
}

int TzvBarButtonControl::GetDefaultWidth() const {
  if (InMenu()) {
    // Example: caption 60 and item height 20 give 60 + 40 + 6 = 106. A 40-pixel shortcut adds 40 +
    // 14, for 160.
    int W = CaptionWidth() + 2 * FParent->ItemHeight() + 6;
    if (TShortCut Short = GetShortCut())
      W += TextWidth(CanvasHandle(), ShortCutToText(Short)) + FParent->ItemHeight() - 6;
    return W;
  }
  TzvBarManager* M = BarManager();
  int ButtonWidth = M ? M->ButtonWidth() : 0;
  switch (RealPaintStyle()) {
    // Example: caption 50 at font size 8 gives 58, half the font size on each side of the text.
    case psCaption: return CaptionWidth() + FParent->Font()->Size();
    case psCaptionGlyph:
      return CaptionWidth() + (IsRotatedBar(FParent) && M ? M->ButtonHeight() : ButtonWidth) + 4;
    default: return ButtonWidth;
  }
}

int TzvBarButtonControl::GetHeight() const {
  TzvBarPaintStyle Style = RealPaintStyle();
  // On rotated bars, caption buttons run along the bar, so their measured width and height trade
  // places.
  bool Swap = IsRotatedBar(FParent) && (Style == psCaption || Style == psCaptionGlyph);
  return Swap ? GetDefaultWidth() : GetDefaultHeight();
}

int TzvBarButtonControl::GetWidth() const {
  TzvBarPaintStyle Style = RealPaintStyle();
  bool Swap = IsRotatedBar(FParent) && (Style == psCaption || Style == psCaptionGlyph);
  int W = Swap ? GetDefaultHeight() : GetDefaultWidth();
  // On toolbars the arrow part widens the button. In menus it is carved out of the row's own
  // width.
  if (!InMenu() && ButtonStyle() == bsDropDown) W += GetArrowWidth();
  return W;
}

bool TzvBarButtonControl::ClosesMenusOnClick() const {
  // A toolbar button always closes open menus. In a menu, its button item may keep the submenu
  // open.
  if (!InMenu()) return true;
  return !Button() || Button()->CloseSubMenuOnClick();
}

bool TzvBarButtonControl::IsSelected() const {
  bool Customizing = FParent && FParent->IsCustomizing();
  // While customizing, the hot look is suppressed. The pressed look still shows.
  return (!Customizing && inherited::IsSelected()) || FPressed;
}

void TzvBarButtonControl::GlyphChanged() {
  // In the standard style the glyph decides the size through RealPaintStyle, so a changed glyph
  // needs a relayout.
  if (FItemLink && FItemLink->GetPaintStyle() == psStandard && FParent)
    FParent->Rebuild();
  else
    Repaint();
}

bool TzvBarButtonControl::MouseOnArrow() const {
  if (ButtonStyle() != bsDropDown || !FParent || !FParent->HandleAllocated()) return false;
  TPoint P{};
  GetCursorPos(&P);
  P = FParent->ScreenToClient(P);
  TRect R = ItemRect();
  // The arrow part is the last GetArrowWidth pixels of the item rectangle.
  return HoldsPoint(R, P) && P.X >= R.Right - GetArrowWidth();
}

void TzvBarButtonControl::ControlPress(bool AByMouse) {
  // A left-button press on the arrow opens the drop-down instead of pressing the button.
  if (ButtonStyle() == bsDropDown && LeftButtonDown() && MouseOnArrow()) {
    DropDown(true);
    return;
  }
  (void)AByMouse;
  if (!InMenu() || ButtonStyle() == bsDropDown) Repaint();
}

void TzvBarButtonControl::ControlClick(bool AByMouse) {
  // While the drop-down is open, a click does nothing.
  if (FDroppedDown) return;
  TBarControlRef Bar = BarControlRef(FParent);
  // A checked-style button toggles Down before the item's click runs.
  if (ButtonStyle() == bsChecked && Button()) Button()->SetDown(!Button()->Down());
  ControlInactivate(true);
  // Inactivating can close the bar, so the item's click runs only if this control is still shown.
  if (!IsItemControlShown(Bar, this)) return;
  inherited::ControlClick(AByMouse);
}

void TzvBarButtonControl::DropDown(bool AByMouse) {
  TzvBarButton* B = Button();
  // The drop-down opens only once at a time, only when enabled, and only when the button allows a
  // drop-down and has a menu.
  if (FDroppedDown || !GetEnabled() || !B || !B->DropDownEnabled() || !B->DropDownMenu()) return;
  FDroppedDown = true;
  if (!FActive) ControlActivate(true);
  Repaint();
  TRect R = ItemRect();
  // In menus and vertical bars the menu opens at the item's right edge, 3 pixels up; on horizontal
  // bars it opens below the item.
  TPoint P = InMenu() || IsVerticalBar(FParent) ? TPoint{R.Right, R.Top - 3} : TPoint{R.Left, R.Bottom};
  P = FParent->ClientToScreen(P);
  B->DropDown(P.X, P.Y, AByMouse);
}

void TzvBarButtonControl::CloseDropDown() {
  FDroppedDown = false;
  // Leaving drop-down mode stops toolbar sub items from opening on hover (see ControlActivate).
  if (auto* Bar = dynamic_cast<TzvBarControl*>(FParent)) Bar->SetDropDownMode(false);
}

void TzvBarButtonControl::DrawArrowPart(TRect ARect, bool InMenuRow, bool Selected) {
  HDC DC = CanvasHandle();
  HBRUSH Back = FParent->ItemBrush() ? FParent->ItemBrush() : GetSysColorBrush(COLOR_BTNFACE);
  FillRect(DC, &ARect, Back);
  if (Selected) {
    TRect E = ARect;
    DrawEdge(DC, &E, FDroppedDown ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  } else if (InMenuRow) {
    // In an idle menu row, a 2-pixel etched line straddles the arrow part's left edge and
    // separates it from the row.
    TRect Strip{ARect.Left - 1, ARect.Top, ARect.Left + 1, ARect.Bottom};
    DrawEdge(DC, &Strip, EDGE_ETCHED, BF_LEFT | BF_RIGHT);
  }
  bool Enabled = GetEnabled() && Button() && Button()->DropDownEnabled();
  int Offset = FDroppedDown ? 1 : 0;
  if (InMenuRow) {
    TRect A = ARect;
    OffsetRect(&A, Offset, Offset);
    DrawMenuArrow(DC, A, FParent->ItemHeight() / 4, false, Enabled);
  } else {
    TRect A = ARect;
    // The pressed offset is applied only when the arrow part is wider than 9 pixels.
    if (A.Width() > 9) OffsetRect(&A, Offset, Offset);
    InflateRect(&A, 2, 0);
    DrawScrollArrow(DC, A, 3, Enabled);
  }
}

void TzvBarButtonControl::Draw(const TRect& ARect, int AKind) {
  // Zero-width rectangles are skipped, and so is a control without a parent.
  if (ARect.Width() == 0 || !FParent) return;
  HDC DC = CanvasHandle();
  bool Selected = IsSelected();
  TzvBarPaintStyle Style = RealPaintStyle();
  bool DropDownStyle = ButtonStyle() == bsDropDown;
  if (AKind == 1) {
    TRect Row = ARect;
    TRect Arrow{};
    if (DropDownStyle) {
      Arrow = Row;
      Arrow.Left = Row.Right - GetArrowWidth();
      Row.Right = Arrow.Left;
    }
    bool GlyphAllowed = Style == psStandard || Style == psCaptionGlyph;
    TRect Box{Row.Left, Row.Top, Row.Left + Row.Height(), Row.Bottom};
    DrawGlyphArea(Box, 1, !GlyphAllowed, Selected, Down(), false);
    DrawMenuRowText(Row, Selected, GlyphAllowed && HasGlyph(), Down());
    if (DropDownStyle) DrawArrowPart(Arrow, true, Selected);
    return;
  }
  TRect Body = ARect;
  TRect Arrow{};
  if (DropDownStyle) {
    Arrow = Body;
    Arrow.Left = Body.Right - GetArrowWidth();
    Body.Right = Arrow.Left;
  }
  // Pressed look: the hot item in an active bar with the left button down, except over the arrow
  // or while dropped down. A pressed control that is not checked-style also counts.
  bool PressedLook = (Selected && FParent->Active() && LeftButtonDown() && !MouseOnArrow() && !FDroppedDown) ||
                     (FPressed && ButtonStyle() != bsChecked);
  HBRUSH Back = FParent->ItemBrush() ? FParent->ItemBrush() : GetSysColorBrush(COLOR_BTNFACE);
  FillRect(DC, &Body, Back);
  DrawGlyphArea(Body, AKind, Style == psCaption, Selected, Down(), PressedLook);
  if (Style == psCaption || Style == psCaptionGlyph) {
    TzvBarManager* M = BarManager();
    TRect Text = Body;
    int Offset = (Down() ? 1 : 0) + (PressedLook ? 1 : 0);
    bool Rotated = AKind == 2;
    // Caption-only text is indented by half the font size. Caption-with-glyph text starts after
    // one button-sized glyph square.
    int Indent = Style == psCaption ? FParent->Font()->Size() / 2
                                    : (M ? (Rotated ? M->ButtonHeight() : M->ButtonWidth()) : 0);
    if (Rotated)
      Text.Top += Indent;
    else
      Text.Left += Indent;
    OffsetRect(&Text, Offset, Offset);
    SetBkMode(DC, TRANSPARENT);
    DrawBarText(DC, GetCaption(), Text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, GetEnabled(), false, Rotated);
  }
  if (DropDownStyle) DrawArrowPart(Arrow, false, Selected);
}

// ---- TzvBarSubItemControl ----

TzvBarSubItemControl::~TzvBarSubItemControl() {
  // The shared timer is stopped, so no pending open or close reaches this control after it is
  // freed.
  StopPendingTimer();
  TzvBarSubMenuControl* Menu = GetSubMenuControl();
  TzvBarItem* I = Item();
  // The submenu is closed only while the item itself survives. Otherwise it is just detached from
  // this control.
  if (Menu && I && !I->ComponentState().Contains(csDestroying)) {
    Menu->SetOpenerControl(nullptr);
    Menu->CloseMenu();
  } else if (Menu) {
    Menu->SetOpenerControl(nullptr);
  }
}

// By class reference rather than dynamic_cast, as for buttons.
TCustomzvBarSubItem* TzvBarSubItemControl::SubItem() const {
  TzvBarItem* I = Item();
  return I && I->InheritsFrom(TCustomzvBarSubItem::StaticClass()) ? static_cast<TCustomzvBarSubItem*>(I) : nullptr;
}

TzvBarSubMenuControl* TzvBarSubItemControl::GetSubMenuControl() const {
  TCustomzvBarSubItem* S = SubItem();
  return S && S->ItemLinks() ? dynamic_cast<TzvBarSubMenuControl*>(S->ItemLinks()->BarControl()) : nullptr;
}

TzvBarSubMenuControl* TzvBarSubItemControl::CreateSubMenuControl() {
  TCustomzvBarSubItem* S = SubItem();
  return S && S->ItemLinks() ? dynamic_cast<TzvBarSubMenuControl*>(S->ItemLinks()->CreateBarControl()) : nullptr;
}

void TzvBarSubItemControl::ControlActivate(bool AImmediately) {
  TCustomzvBarSubItem* S = SubItem();
  TzvBarManager* M = BarManager();
  if (GetSubMenuControl() && S) {
    TzvBarItemLink* ActiveLink = S->ActiveLink();
    // When the submenu is already open for this link, only a pending timer is dropped. When it is
    // open for another link, that link's control is closed first.
    if (!ActiveLink || ActiveLink == FItemLink) {
      if (PendingControl) StopPendingTimer();
      return;
    }
    if (ActiveLink->Control()) ActiveLink->Control()->ControlInactivate(true);
  }
  FActive = true;
  // Disabled sub items open only at design time.
  if (!GetEnabled() && !(M && M->Designing())) return;
  if (!InMenu()) {
    auto* Bar = dynamic_cast<TzvBarControl*>(FParent);
    // On toolbars, hovering alone never opens. The bar must be customizing or in drop-down mode.
    if (!(FParent && FParent->IsCustomizing()) && !(Bar && Bar->DropDownMode())) return;
  } else if (!AImmediately && !FParent->IsCustomizing()) {
    // A different control's pending action is finished now, closing that control, before this row
    // waits SubItemDelay to open.
    if (PendingControl != this) CancelPending();
    StartPendingTimer(this, true);
    return;
  }
  OpenSubMenu();
}

void TzvBarSubItemControl::OpenSubMenu() {
  TCustomzvBarSubItem* S = SubItem();
  if (!S || !FParent) return;
  TBarControlRef Bar = BarControlRef(FParent);
  // The popup and click handlers run before the menu is built, so they can still change its
  // contents.
  S->DoPopup();
  S->DirectClick();
  // The handlers may have rebuilt the bar or freed the item.
  if (!IsItemControlShown(Bar, this)) return;
  TzvBarSubMenuControl* Menu = CreateSubMenuControl();
  if (!Menu) return;
  TRect R = ItemRect();
  TPoint P;
  if (InMenu()) {
    P = {R.Right, R.Top - 3};
    // In menus and vertical bars the submenu learns the opener's width; on horizontal bars it
    // learns the opener's height.
    Menu->SetOwnerWidth(R.Width());
  } else if (IsVerticalBar(FParent)) {
    P = {R.Right, R.Top};
    Menu->SetOwnerWidth(R.Width());
  } else {
    P = {R.Left, R.Bottom};
    Menu->SetOwnerHeight(R.Height());
  }
  P = FParent->ClientToScreen(P);
  Menu->SetOpenerControl(this);
  Menu->SetBounds(P.X, P.Y, Menu->Width(), Menu->Height());
  // The parent records the menu as its child, and the menu records the parent, which links them
  // into the chain.
  FParent->SetChildMenu(Menu);
  Menu->SetParentBarControl(FParent);
  if (!InMenu()) Repaint();
  // Only a mouse opening animates. The flag is reset so the next opening starts from false.
  Menu->SetAnimate(FOpenedByMouse);
  FOpenedByMouse = false;
  Menu->Show();
}

void TzvBarSubItemControl::ControlInactivate(bool AImmediately) {
  // In a menu, a close that is not immediate waits SubItemDelay. This happens only when nothing is
  // pending and the bar is neither destroying nor customizing.
  if (InMenu() && !AImmediately && !PendingControl && !FParent->ComponentState().Contains(csDestroying) &&
      !FParent->IsCustomizing()) {
    StartPendingTimer(this, false);
    return;
  }
  TzvBarSubMenuControl* Menu = GetSubMenuControl();
  if (Menu) Menu->SetOpenerControl(nullptr);
  FActive = false;
  if (PendingControl) StopPendingTimer();
  if (Menu) {
    // The parent's child link is cleared only when it points at this submenu.
    if (FParent && FParent->ChildMenu() == Menu) FParent->SetChildMenu(nullptr);
    Menu->CloseMenu();
  }
  if (!InMenu()) Repaint();
  // DoCloseUp runs after the menu is closed and the control repainted.
  if (TCustomzvBarSubItem* S = SubItem()) S->DoCloseUp();
}

void TzvBarSubItemControl::ControlPress(bool AByMouse) {
  // Pressing an item whose submenu is open closes it, so a press toggles the submenu.
  if (GetSubMenuControl()) {
    ControlInactivate(true);
    return;
  }
  TBarControlRef Bar = BarControlRef(FParent);
  ControlActivate(true);
  // Opening by keyboard also selects the submenu's first selectable item. A mouse opening leaves
  // the selection alone.
  if (AByMouse || !IsBarControlAlive(Bar)) return;
  if (TzvBarSubMenuControl* Menu = GetSubMenuControl(); Menu && Menu->ItemLinks()) {
    if (TzvBarItemLink* First = Menu->ItemLinks()->FirstSelectable(); First && First->Control())
      Menu->SelectItem(First->Control());
  }
}

int TzvBarSubItemControl::GetDefaultHeight() const {
  if (InMenu()) return FParent->ItemHeight();
  TzvBarManager* M = BarManager();
  TCustomzvBarSubItem* S = SubItem();
  bool ShowCaption = !S || S->ShowCaption();
  int H = 0;
  if (HasGlyph() || !ShowCaption) H = M ? (IsRotatedBar(FParent) ? M->ButtonWidth() : M->ButtonHeight()) : 0;
  // The height is at least the item height whenever a caption shows, or when the button size is 0.
  if (H == 0 || (ShowCaption && H < FParent->ItemHeight())) H = FParent->ItemHeight();
  return H;
}

int TzvBarSubItemControl::GetDefaultWidth() const {
  if (InMenu()) return CaptionWidth() + 2 * FParent->ItemHeight() + 3;
  TzvBarManager* M = BarManager();
  TCustomzvBarSubItem* S = SubItem();
  bool ShowCaption = !S || S->ShowCaption();
  int W = ShowCaption ? CaptionWidth() : 0;
  if (HasGlyph() || !ShowCaption) {
    W += M ? (IsRotatedBar(FParent) ? M->ButtonHeight() : M->ButtonWidth()) : 0;
    if (ShowCaption) W += 4;
  } else {
    // Caption only: the signed font height, as the toolbar has always measured it.
    int H = FParent->Font()->Height();
    // Example: H = -11 gives W -= -10, so 10 is added; H = -12 adds 12. A negative height adds its
    // size, rounded down to even.
    W -= H + (H & 1);
  }
  TzvBarManager* Owner = M;
  bool MainMenu = Owner && Owner->MainMenuBar() && FParent->IsToolbarWindow() &&
                  static_cast<TzvBarControl*>(FParent)->Bar() == Owner->MainMenuBar();
  // Bars other than the main menu bar add half the item height for the arrow that Draw paints at
  // the end.
  if (!MainMenu) W += FParent->ItemHeight() / 2;
  return W;
}

int TzvBarSubItemControl::GetHeight() const {
  return IsRotatedBar(FParent) ? GetDefaultWidth() : GetDefaultHeight();
}

int TzvBarSubItemControl::GetWidth() const {
  return IsRotatedBar(FParent) ? GetDefaultHeight() : GetDefaultWidth();
}

void TzvBarSubItemControl::GlyphChanged() {
  if (FParent) FParent->Rebuild();
}

void TzvBarSubItemControl::Draw(const TRect& ARect, int AKind) {
  if (ARect.Width() == 0 || !FParent) return;
  HDC DC = CanvasHandle();
  // The item looks pressed only while it is active and its submenu window exists.
  bool Open = FActive && GetSubMenuControl();
  bool Selected = IsSelected();
  if (AKind == 1) {
    TRect Box{ARect.Left, ARect.Top, ARect.Left + ARect.Height(), ARect.Bottom};
    DrawGlyphArea(Box, 1, false, Selected, false, false);
    DrawMenuRowText(ARect, Selected, HasGlyph(), false);
    int A = FParent->ItemHeight() / 4;
    TRect Strip{ARect.Right - (FParent->ItemHeight() - A), ARect.Top, ARect.Right, ARect.Bottom};
    DrawMenuArrow(DC, Strip, A, Selected, GetEnabled());
    return;
  }
  TzvBarManager* M = BarManager();
  TCustomzvBarSubItem* S = SubItem();
  bool ShowCaption = !S || S->ShowCaption();
  bool Rotated = AKind == 2;
  HBRUSH Back = FParent->ItemBrush() ? FParent->ItemBrush() : GetSysColorBrush(COLOR_BTNFACE);
  TRect Body = ARect;
  FillRect(DC, &Body, Back);
  DrawGlyphArea(Body, AKind, !HasGlyph(), Selected, Open, false);
  // The height's sign is dropped here, so the indent and arrow strip are positive.
  int AbsFontHeight = std::abs(FParent->Font()->Height());
  int Indent = HasGlyph() || !ShowCaption ? (M ? (Rotated ? M->ButtonHeight() : M->ButtonWidth()) : 0)
                                          : AbsFontHeight / 2;
  TRect Text = Body;
  if (Rotated)
    Text.Top += Indent;
  else
    Text.Left += Indent;
  if (Open) OffsetRect(&Text, 1, 1);
  if (ShowCaption) {
    SetBkMode(DC, TRANSPARENT);
    DrawBarText(DC, GetCaption(), Text, DT_LEFT | DT_VCENTER | DT_SINGLELINE, GetEnabled(), false, Rotated);
  }
  bool MainMenu = M && M->MainMenuBar() && FParent->IsToolbarWindow() &&
                  static_cast<TzvBarControl*>(FParent)->Bar() == M->MainMenuBar();
  if (!MainMenu) {
    // The arrow strip is half the item height plus 4, or plus half the font height for
    // caption-only items.
    int A = ShowCaption && !HasGlyph() ? AbsFontHeight / 2 : 4;
    int Strip = FParent->ItemHeight() / 2 + A;
    TRect R = ARect;
    if (Rotated)
      R.Top = R.Bottom - Strip;
    else
      R.Left = R.Right - Strip;
    DrawScrollArrow(DC, R, Rotated ? 1 : 3, GetEnabled());
  }
}

// ---- container item controls ----

TzvBarSubMenuControl* TzvBarContainerItemControl::CreateSubMenuControl() {
  auto* Container = dynamic_cast<TCustomzvBarContainerItem*>(Item());
  TzvBarManager* M = BarManager();
  // While customizing, a container opens no menu.
  if (!Container || !M || M->IsCustomizing()) return nullptr;
  auto* Menu = New<TContainerItemSubMenuControl>(M, Container);
  Menu->SetItemLinks(Container->ItemLinks());
  // The container's links get the new menu as their bar control, and InsertItemLinks then fills
  // them from index 0. DoCloseUp below removes them again.
  Container->ItemLinks()->SetBarControl(Menu);
  Container->InsertItemLinks(Container->ItemLinks(), 0, FItemLink, true);
  return Menu;
}

int TzvBarContainerItemControl::GetDefaultWidth() const {
  if (!InMenu()) return inherited::GetDefaultWidth();
  std::string S;
  StripAccelChars(GetCaption(), S);
  // The width is measured around the caption in parentheses, matching the text Draw paints.
  return TextWidth(CanvasHandle(), "(" + S + ")") + 2 * FParent->ItemHeight() + 3;
}

void TzvBarContainerItemControl::Draw(const TRect& ARect, int AKind) {
  if (AKind != 1) {
    inherited::Draw(ARect, AKind);
    return;
  }
  HDC DC = CanvasHandle();
  TRect R = ARect;
  FillRect(DC, &R, FParent->ItemBrush() ? FParent->ItemBrush() : GetSysColorBrush(COLOR_BTNFACE));
  SetTextColor(DC, GetSysColor(COLOR_BTNTEXT));
  SetBkMode(DC, TRANSPARENT);
  // The caption starts after the glyph column, one item height wide, plus 3 pixels.
  R.Left += FParent->ItemHeight() + 3;
  std::string S;
  StripAccelChars(GetCaption(), S);
  S = "(" + S + ")";
  DrawText(DC, S, &R, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

TContainerItemSubMenuControl::TContainerItemSubMenuControl(TComponent* AOwner, TCustomzvBarContainerItem* AItem)
    : TzvBarSubMenuControl(AOwner), FContainerItem(AItem) {}

void TContainerItemSubMenuControl::DoCloseUp() {
  // The inserted links are removed before the inherited close-up.
  if (FContainerItem && FContainerItem->ItemLinks()) FContainerItem->RemoveItemLinks(FContainerItem->ItemLinks(), 0);
  inherited::DoCloseUp();
}

void TContainerItemSubMenuControl::BeforeDestruction() {
  inherited::BeforeDestruction();
  // The container is marked stale once its menu control is about to be destroyed.
  if (FContainerItem) FContainerItem->SetStale(true);
}
