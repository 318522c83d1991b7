// The menu window: rows and separators, placement on the work area, scrolling with arrow rows, keys,
// container items expanded in place, closing, and parking the window while one of its links is dragged.

#include <algorithm>
#include <limits>

#include "bars/zvBar.h"
#include "platform/base/Guards.h"
#include "platform/base/StringTable.h"
#include "platform/gdi/Classic.h"
#include "platform/win/Windows.h"

namespace {
// PtInRect counts the left and top edges as inside and the right and bottom edges as outside.
bool RowHolds(const TRect& R, TPoint P) { return PtInRect(&R, P); }

constexpr UINT_PTR ScrollTimerId = 1;
// While the pointer stays on an arrow row, the menu scrolls one row every 80 ms.
constexpr UINT ScrollInterval = 80;
// Personalized menus: make the expand button hot, or expand.
constexpr UINT_PTR HotTimerId = 2;
constexpr UINT_PTR ExpandTimerId = 3;
// Expanding waits 4 s, and the hot timer uses the same 4 s (see SetSelectedControl). A hot button
// under the pointer expands after 1 s.
constexpr UINT ExpandDelay = 4000;
constexpr UINT HotExpandDelay = 1000;
// The vertical space a group separator takes above its row.
constexpr int GroupSeparatorHeight = 10;

// Button face made lighter for rarely used rows.
COLORREF RareColor() {
  COLORREF Face = GetSysColor(COLOR_BTNFACE);
  // Each channel lightens by 20 and is capped at 255 once above 235, so 200 becomes 220 and 240
  // becomes 255.
  auto Lighter = [](int C) { return C > 235 ? 255 : C + 20; };
  return RGB(Lighter(GetRValue(Face)), Lighter(GetGValue(Face)), Lighter(GetBValue(Face)));
}

// Selects the rare palette into DC for the life of the object (nothing without one).
class TRarePaletteScope {
 public:
  TRarePaletteScope(HDC DC, HPALETTE Palette) : FDC(DC) {
    // A null palette selects nothing, and then the destructor restores nothing.
    if (!Palette) return;
    FOld = SelectPalette(DC, Palette, FALSE);
    RealizePalette(DC);
  }
  ~TRarePaletteScope() {
    if (FOld) SelectPalette(FDC, FOld, FALSE);
  }
  TRarePaletteScope(const TRarePaletteScope&) = delete;
  TRarePaletteScope& operator=(const TRarePaletteScope&) = delete;

 private:
  HDC FDC;
  HPALETTE FOld = nullptr;
};

bool IsPersonalized(TzvBarManager* M) { return M && M->IsPersonalizedMenus(); }

// Signed extraction keeps coordinates left of or above the window negative.
TPoint MessagePoint(const TMessage& M) { return {GET_X_LPARAM(M.LParam), GET_Y_LPARAM(M.LParam)}; }

// A filled triangle pointing up (Dir -1) or down (Dir 1) with its base centred on X at Y.
void DrawScrollTriangle(HDC DC, int X, int Y, int B, int Dir) {
  // The base runs from X-(B-1) to X+B-1 and the tip lies B-1 pixels past Y. With B 4, X 50, Y 10
  // and Dir 1 this gives (47,10), (53,10) and (50,13).
  TPoint Points[3] = {{X - (B - 1), Y}, {X + B - 1, Y}, {X, Y + Dir * (B - 1)}};
  HPEN Pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ OldPen = SelectObject(DC, Pen);
  // The outline and the fill are both in button text colour; the old objects go back before the
  // pen is deleted.
  HGDIOBJ OldBrush = SelectObject(DC, GetSysColorBrush(COLOR_BTNTEXT));
  Polygon(DC, Points, 3);
  SelectObject(DC, OldBrush);
  SelectObject(DC, OldPen);
  DeleteObject(Pen);
}

// Fills R with button face, leaving the arrow's triangle out.
void FillArrowRow(HDC DC, const TRect& R, int X, int Y, int B, int Dir) {
  DrawScrollTriangle(DC, X, Y, B, Dir);
  // The excluded box spans the triangle. Region rights and bottoms are exclusive, hence X+B and
  // the +1, which cover the base's last column and the tip's last row.
  int Top = std::min(Y, Y + Dir * (B - 1)), Bottom = std::max(Y, Y + Dir * (B - 1)) + 1;
  HRGN Row = CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
  HRGN Arrow = CreateRectRgn(X - (B - 1), Top, X + B, Bottom);
  CombineRgn(Row, Row, Arrow, RGN_DIFF);
  FillRgn(DC, Row, GetSysColorBrush(COLOR_BTNFACE));
  DeleteObject(Arrow);
  DeleteObject(Row);
}
}  // namespace

// ---- the links' window ----

TCustomzvBarControl* TzvBarItemLinks::CreateBarControl() {
  // An existing control is returned as it is.
  if (FBarControl) return FBarControl;
  // A bar's links are shown by its toolbar window.
  if (dynamic_cast<TzvBar*>(FOwner)) return nullptr;
  TzvBarManager* M = FBarManager;
  // A sub item's menu takes the manager of the bar control that shows its active link, when there
  // is one, and otherwise the links' own manager.
  if (auto* Sub = dynamic_cast<TCustomzvBarSubItem*>(FOwner))
    if (TzvBarItemLink* Active = Sub->ActiveLink())
      if (Active->Links() && Active->Links()->BarControl() && Active->Links()->BarControl()->BarManager())
        M = Active->Links()->BarControl()->BarManager();
  auto* Menu = New<TzvBarSubMenuControl>(M);
  Menu->SetItemLinks(this);
  FBarControl = Menu;
  return Menu;
}

// ---- construction ----

TzvBarSubMenuControl::TzvBarSubMenuControl(TComponent* AOwner) : TCustomzvBarControl(AOwner) {
  FWidth = 0;
  FMenuWindow = true;
}

// FContainerLinks is owned here; DestroyControls frees and clears it when it restores the
// containers.
TzvBarSubMenuControl::~TzvBarSubMenuControl() { delete FContainerLinks; }

// Children close first. The parent's pointer is cleared only if it still names this menu, so a
// parent that has opened another menu keeps that one.
void TzvBarSubMenuControl::BeforeDestruction() {
  if (auto* Child = dynamic_cast<TzvBarSubMenuControl*>(FChildMenu)) Child->CloseMenu();
  FChildMenu = nullptr;
  if (IsBarControlAlive(FParentBarControl) && FParentBarControl->ChildMenu() == this)
    FParentBarControl->SetChildMenu(nullptr);
  inherited::BeforeDestruction();
}

void TzvBarSubMenuControl::CreateParams(TCreateParams& P) {
  inherited::CreateParams(P);
  // A top-most popup with no Windows caption or border; the 1-pixel frame comes from WMNCCalcSize
  // and WMNCPaint.
  P.Style = WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  P.ExStyle = WS_EX_TOPMOST;
  P.WindowClass.style |= CS_VREDRAW | CS_HREDRAW | CS_OWNDC | CS_SAVEBITS;
  // Owned by the given window, or else by the manager's owner form, so the menu stays above that
  // form.
  P.WndParent = FOwnerWindow;
  if (!P.WndParent) {
    TzvBarManager* M = BarManager();
    if (M && M->OwnerForm()) P.WndParent = M->OwnerForm()->Handle();
  }
}

// ---- fonts and metrics ----

void TzvBarSubMenuControl::UpdateFont() {
  // A child menu takes its parent's font, and a first-level menu takes the manager's font.
  if (FParentBarControl)
    Font()->Assign(FParentBarControl->Font());
  else if (TzvBarManager* M = BarManager())
    Font()->Assign(M->Font());
}

HFONT TzvBarSubMenuControl::GetEditFontHandle() const {
  if (FParentBarControl) return FParentBarControl->GetEditFontHandle();
  return inherited::GetEditFontHandle();
}

void TzvBarSubMenuControl::CalcDrawingConsts() {
  inherited::CalcDrawingConsts();
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Font()->Handle());
  TSize Size{};
  GetTextExtentPoint32(DC, "0", 1, &Size);
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  int H = Size.cy + 1;
  // The chevrons need an even stroke count.
  if ((H - 6) / 2 % 2 == 1) H = 2 * ((H - 6) / 2) + 4;
  FExpandButtonHeight = H;
}

void TzvBarSubMenuControl::CMFontChanged(TMessage& M) {
  inherited::CMFontChanged(M);
  // Both the canvas font and the expand button height follow the new font.
  Canvas()->SetFont(Font());
  CalcDrawingConsts();
}

bool TzvBarSubMenuControl::IsCustomizable() const {
  if (inherited::IsCustomizable()) return true;
  // Otherwise only sub items that allow customizing and popup menus are customizable; a missing
  // link list or any other owner is not.
  TPersistent* Owner = FItemLinks ? FItemLinks->Owner() : nullptr;
  if (auto* Sub = dynamic_cast<TzvBarSubItem*>(Owner)) return Sub->AllowCustomizing();
  return dynamic_cast<TzvBarPopupMenu*>(Owner) != nullptr;
}

// ---- layout ----

TSize TzvBarSubMenuControl::CalcLayout(bool AMeasure) {
  FRowCount = 0;
  FLastRowIndex = -1;
  // With no links the size is a default 100 wide and one row plus 4 high.
  if (!FItemLinks) return {100, 4 + FItemHeight};
  FItemLinks->RebuildLists();
  // Before a window exists, the client area is taken as the bounds less the 1-pixel frame on each
  // side.
  TRect Client = HandleAllocated() ? ClientRect() : TRect{0, 0, std::max(0, Width() - 2), std::max(0, Height() - 2)};
  // Measuring lays out every row. A real layout stops where rows no longer fit above the bottom
  // frame and the expand button.
  int Limit = AMeasure ? std::numeric_limits<int>::max()
                       : Client.Bottom - 2 - (HasExpandButton() ? FItemHeight : 0);
  // Rects are cleared first, so a row that does not fit keeps an empty rect, which drawing skips.
  for (int I = 0; I < FItemLinks->Count(); ++I) FItemLinks->Items(I)->SetItemRect(TRect{});
  // Rare rows show only once the menus are shown in full.
  bool ShowRare = IsPersonalized(BarManager()) && MenusShownInFull;
  int RareFrom = ShowRare ? FItemLinks->CalcRecentItemCount() : 0;
  // A recent count of -1 is treated as the visible count.
  if (RareFrom == -1) RareFrom = FItemLinks->VisibleCount();
  int Y = 2, Widest = 0, Bottom = 0;
  // Widths measure text: only a measuring layout asks for them.
  for (int I = 0; AMeasure && I < FItemLinks->ShownCount(); ++I) {
    TzvBarItemControl* C = FItemLinks->ShownItems(I)->Control();
    if (C) Widest = std::max(Widest, C->GetWidth());
  }
  bool PreviousRare = false;
  // Rows start at FTopIndex, so rows scrolled off above take no room.
  for (int I = FTopIndex; I < FItemLinks->ShownCount(); ++I) {
    TzvBarItemLink* Link = FItemLinks->ShownItems(I);
    TzvBarItemControl* C = Link->Control();
    if (!C) continue;
    bool Rare = ShowRare && Link->RecentIndex() >= RareFrom;
    bool RareBefore = ShowRare && I > FTopIndex && Rare != PreviousRare;
    PreviousRare = Rare;
    C->SetRare(Rare);
    C->SetRareBefore(RareBefore);
    // No separator goes above the first laid-out row, nor above the second one when scrolled,
    // because the first then holds the up arrow.
    bool Separated = I > FTopIndex && !(FTopIndex > 0 && I == FTopIndex + 1) && Link->BeginGroup();
    // For example, with Y 22, a change of rarity and BeginGroup set, Top = 22 + 1 + 10 = 33.
    int Top = Y + (RareBefore ? 1 : 0) + (Separated ? GroupSeparatorHeight : 0);
    int H = C->GetHeight();
    // The first row that does not fit ends the layout, so later rows stay empty even if they are
    // shorter.
    if (Top + H > Limit) break;
    Link->SetItemRect(TRect{2, Top, Client.Right - 2, Top + H});
    Y = Bottom = Top + H;
    ++FRowCount;
    FLastRowIndex = I;
  }
  // A real layout only sets the rects and the row counts.
  if (!AMeasure) return {};
  int W = FItemLinks->ShownCount() ? Widest + 6 : 100;
  // For example, rows ending at 80 with an expand button and an item height of 18 give H = 80 + 18
  // + 4 = 102.
  int H = (FRowCount ? Bottom : 2 + FItemHeight) + (HasExpandButton() ? FItemHeight : 0) + 4;
  if (!FRowCount) W = 100;
  return {W, H};
}

bool TzvBarSubMenuControl::MoreRowsBelow() const {
  // False as well when the last layout found no row.
  return FItemLinks && FLastRowIndex >= 0 && FLastRowIndex < FItemLinks->ShownCount() - 1;
}

void TzvBarSubMenuControl::Place() {
  // Measured first at full height; the real layout after SetBounds fits the rows to the chosen
  // height.
  TSize Size = CalcLayout(true);
  int W = Size.cx, H = Size.cy, L = Left(), T = Top();
  TRect WA{};
  GetWorkArea({L, T}, WA);
  FFlippedLeft = FFlippedUp = false;
  // Too wide on the right: a menu with no owner width shifts left, and a submenu flips to its
  // owner's left only when there is more room there. With a work area from 0 to 1000, L 900, W 200
  // and owner width 150, the right room of 100 is less than the left room of 750, so L = 550.
  if (WA.Right < L + W) {
    if (FOwnerWidth == 0) {
      L = WA.Right - W;
    } else if (WA.Right - L < L - FOwnerWidth - WA.Left) {
      L = L - FOwnerWidth - W;
      FFlippedLeft = true;
    }
  }
  if (L < WA.Left && FOwnerWidth == 0) L = WA.Left;
  // Too tall below an owner of known height: the menu flips above when that side has more room,
  // and is otherwise cut at the bottom.
  if (WA.Bottom < T + H) {
    if (FOwnerHeight) {
      if (WA.Bottom - T < T - FOwnerHeight - WA.Top) {
        T = T - FOwnerHeight - H;
        FFlippedUp = true;
      } else {
        H = WA.Bottom - T;
      }
    } else if (FOwnerWidth) {
      T = WA.Bottom - H;
    } else if (T - H >= WA.Top) {
      T = T - H;
      FFlippedUp = true;
    } else {
      T = WA.Bottom - H;
    }
  }
  // Above the top: a menu below its owner is cut by the overflow, and any other menu just moves
  // down.
  if (T < WA.Top) {
    if (FOwnerHeight) H -= WA.Top - T;
    T = WA.Top;
  }
  // Never taller than the work area, never past its bottom: the rest scrolls.
  if (H > WA.Height()) H = WA.Height();
  if (T + H > WA.Bottom) T = std::max(WA.Top, WA.Bottom - H);
  // One row with both arrow rows stays, moving up when the cut would leave less.
  int MinHeight = std::min(Size.cy, 3 * FItemHeight + 4);
  if (H < MinHeight) {
    H = MinHeight;
    if (T + H > WA.Bottom) T = WA.Bottom - H;
  }
  SetBounds(L, T, W, H);
  CalcLayout(false);
}

void TzvBarSubMenuControl::SetTopIndex(int Value) {
  // Negative values clamp to 0 and there is no upper bound; an index past the end simply lays out
  // no rows.
  Value = std::max(0, Value);
  if (FTopIndex == Value) return;
  FTopIndex = Value;
  if (HandleAllocated()) {
    CalcLayout(false);
    Invalidate();
  }
}

// ---- showing and closing ----

void TzvBarSubMenuControl::DoPopup() {
  if (OnPopup) OnPopup(this);
}

void TzvBarSubMenuControl::DoCloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

void TzvBarSubMenuControl::Show() {
  // OnPopup may close and free the menu; the reference tells whether it survived.
  TBarControlRef Self = BarControlRef(this);
  DoPopup();
  if (!IsBarControlAlive(Self)) return;
  TzvBarManager* Root = nullptr;
  // The animation setting comes from the manager of the toolbar that starts the menu chain, or
  // else from this menu's own manager.
  if (TCustomzvBarControl* Toolbar = GetRootToolbarControl(this)) Root = Toolbar->BarManager();
  if (!Root) Root = BarManager();
  FMenuAnimations = Root ? Root->MenuAnimations() : maNone;
  // Animates only when asked, enabled, with visible links, and when not customizing.
  FAnimate = FAnimate && FMenuAnimations != maNone && FItemLinks && FItemLinks->VisibleCount() > 0 &&
             !IsCustomizing();
  HandleNeeded();
  // An animated menu is shown by its animation.
  if (!FAnimate && HandleAllocated())
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  ProcessPaintMessages();
}

void TzvBarSubMenuControl::CloseMenu() {
  // FDrawLock also guards re-entry: a second call during DestroyHandle returns at once, so Free
  // runs only once.
  if (FDrawLock) return;
  FDrawLock = true;
  DestroyHandle();
  // The object is gone after this, so nothing may touch it once CloseMenu returns.
  Free();
}

void TzvBarSubMenuControl::CloseAll() {
  // A child menu closes through the inherited handling. A menu without a parent closes itself and
  // processes pending paints for what it uncovered.
  if (FParentBarControl) {
    inherited::CloseAll();
    return;
  }
  CloseMenu();
  ProcessPaintMessages();
}

void TzvBarSubMenuControl::SetActive(bool Value) {
  // A member leaves the chain after its children.
  if (!Value && FActive)
    if (auto* Child = dynamic_cast<TzvBarSubMenuControl*>(FChildMenu); Child && Child->Active()) Child->CloseMenu();
  // Taken before inherited::SetActive changes FActive.
  bool Activating = Value && !FActive;
  TBarControlRef Self = BarControlRef(this);
  inherited::SetActive(Value);
  if (!IsBarControlAlive(Self)) return;  // its deselection closed it
  TzvBarManager* M = BarManager();
  // In personalized menus that are not yet shown in full, activation starts the 4-second expand
  // when the manager shows full menus after a delay.
  if (Activating && IsPersonalized(M) && !MenusShownInFull && M->ShowFullMenusAfterDelay() && HandleAllocated())
    StartExpandTimer(ExpandTimerId, ExpandDelay);
}

void TzvBarSubMenuControl::SetMarkState(int Value) {
  if (IsCustomizing()) return;
  // While the selected row is being edited, the button cannot turn hot.
  if (Value == 1 && SelectedIsEditing()) Value = 0;
  bool Changed = Value != FMarkState;
  // Hovering the hot button again restarts its delay; anything else acts on a change only.
  if (!Changed && Value != 1) return;
  TBarControlRef Self = BarControlRef(this);
  if (Changed) {
    FMarkState = Value;
    // State 2 expands at once, and Expand destroys and re-creates the window.
    if (Value == 2) {
      Expand();
      if (!IsBarControlAlive(Self)) return;
    } else if (HandleAllocated()) {
      TRect R = ExpandButtonRect();
      InvalidateRect(Handle(), &R, FALSE);
    }
  }
  TzvBarManager* M = BarManager();
  // With delayed full menus the timer restarts, so a hot button under the pointer expands after 1
  // s. Without that option, the manager's hint shows the expand hint while the button is hot and
  // is cleared otherwise.
  if (M && M->ShowFullMenusAfterDelay()) {
    StopExpandTimer();
    TPoint P{};
    GetCursorPos(&P);
    TRect R = ExpandButtonRect();
    if (FMarkState == 1 && HandleAllocated() && PtInRect(&R, ScreenToClient(P)))
      StartExpandTimer(ExpandTimerId, HotExpandDelay);
    } else if (M) {
    M->UpdateHint(FMarkState == 1, FMarkState == 1 ? LoadStr(SzvBarExpandHint) : std::string());
  }
}

// ---- personalized menus ----

bool TzvBarSubMenuControl::HasExpandButton() const {
  // The button exists only in personalized menus, and only when fewer links are shown than are
  // visible.
  return FItemLinks && IsPersonalized(BarManager()) && FItemLinks->ShownCount() < FItemLinks->VisibleCount();
}

TRect TzvBarSubMenuControl::ExpandButtonRect() const {
  TRect Client = HandleAllocated() ? const_cast<TzvBarSubMenuControl*>(this)->ClientRect() : TRect{};
  // A strip of the expand button's height above the bottom frame. Without a window the client rect
  // is empty and the strip lies at negative y.
  return {2, Client.Bottom - 2 - FExpandButtonHeight, Client.Right - 2, Client.Bottom - 2};
}

void TzvBarSubMenuControl::Expand() {
  if (!HasExpandButton()) return;
  MenusShownInFull = true;
  FAnimate = true;
  // The selection is remembered by its link, because the controls are re-created with the window.
  TzvBarItemLink* Selected = FSelectedControl ? FSelectedControl->ItemLink() : nullptr;
  TBarControlRef Self = BarControlRef(this);
  {
    // FExpanding is set while the handle goes, which keeps DestroyWnd from deactivating, closing
    // the opener and firing OnCloseUp.
    TFlagScope Expanding(FExpanding, true);
    DestroyHandle();
  }
  if (!IsBarControlAlive(Self)) return;
  // Moves back to where the window was first created, so Place measures the taller menu from the
  // same point.
  SetBounds(FSavedLeft, FSavedTop, Width(), Height());
  Show();
  // The row that was selected stays selected, so a key sent again moves on from it.
  if (IsBarControlAlive(Self) && HandleAllocated() && Selected && Selected->Control() &&
      Selected->Links() == FItemLinks)
    SelectItem(Selected->Control());
}

void TzvBarSubMenuControl::MakeRareBrush() {
  FreeRareBrush();
  COLORREF Color = RareColor();
  HDC ScreenDC = GetDC(nullptr);
  int Bits = GetDeviceCaps(ScreenDC, BITSPIXEL);
  ReleaseDC(nullptr, ScreenDC);
  // At 8 bits per pixel or fewer, the brush uses index 0 of a one-entry palette holding the rare
  // colour, selected while rare rows paint.
  if (IsPersonalized(BarManager()) && Bits <= 8) {
    LOGPALETTE Log{0x300, 1, {{GetRValue(Color), GetGValue(Color), GetBValue(Color), 0}}};
    FRarePalette = CreatePalette(&Log);
    FRareBrush = CreateSolidBrush(PALETTEINDEX(0));
  } else {
    FRareBrush = CreateSolidBrush(Color);
  }
}

void TzvBarSubMenuControl::FreeRareBrush() {
  if (FRareBrush) DeleteObject(FRareBrush);
  if (FRarePalette) DeleteObject(FRarePalette);
  FRareBrush = nullptr;
  FRarePalette = nullptr;
}

void TzvBarSubMenuControl::StartExpandTimer(UINT_PTR Id, UINT Elapse) {
  StopExpandTimer();
  // FExpandTimer holds the id only when SetTimer succeeded, so a later stop never kills a timer
  // that never started.
  if (HandleAllocated()) FExpandTimer = SetTimer(Handle(), Id, Elapse, nullptr) ? Id : 0;
}

void TzvBarSubMenuControl::StopExpandTimer() {
  if (FExpandTimer && HandleAllocated()) KillTimer(Handle(), FExpandTimer);
  FExpandTimer = 0;
}

void TzvBarSubMenuControl::ExpandTimerFired(UINT_PTR Id) {
  StopExpandTimer();
  // The expand timer expands, and the hot timer makes the button hot unless a child menu is open.
  if (Id == ExpandTimerId)
    SetMarkState(2);
  else if (!FChildMenu)
    SetMarkState(1);
}

bool TzvBarSubMenuControl::ExpandKey(WORD Key) {
  if (!HasExpandButton()) return false;
  TShiftState Shift = GetShiftState();
  bool Ctrl = Shift.Contains(ssCtrl), Other = Shift.Contains(ssShift) || Shift.Contains(ssAlt);
  // Ctrl+Down with no other modifier expands at once.
  if (Key == VK_DOWN && Ctrl && !Other) {
    Expand();
    return true;
  }
  if ((Key != VK_TAB && Key != VK_DOWN) || Ctrl || Other) return false;
  TzvBarItemLink* Selected = FSelectedControl ? FSelectedControl->ItemLink() : nullptr;
  // Tab or Down on the last shown row expands the menu, then sends the key again so the selection
  // moves into the rows just revealed.
  if (!Selected || Selected->ShownIndex() != FItemLinks->ShownCount() - 1) return false;
  TBarControlRef Self = BarControlRef(this);
  Expand();
  if (IsBarControlAlive(Self) && HandleAllocated()) SendMessage(Handle(), WM_KEYDOWN, Key, 0);
  return true;
}

void TzvBarSubMenuControl::CreateWnd() {
  ProcessPaintMessages();
  MakeRareBrush();
  inherited::CreateWnd();
  // The first position is saved; Expand and Rebuild return to it before placing the menu again.
  FSavedLeft = Left();
  FSavedTop = Top();
  SetActive(true);
  TzvBarManager* M = BarManager();
  if (FItemLinks) {
    // Without personalization, or once menus are shown in full, the recent count is -1; otherwise
    // it is the computed count.
    if (!M || !M->IsPersonalizedMenus() || MenusShownInFull)
      FItemLinks->SetRecentItemCount(-1);
    else
      FItemLinks->SetRecentItemCount(FItemLinks->CalcRecentItemCount());
  }
  FTopIndex = 0;
  Place();
  Invalidate();
  PlayMenuSound(0);
  // Show checks FAnimate after the handle exists, so a failed start ends in a plain SetWindowPos
  // show.
  if (FAnimate && !StartAnimation()) FAnimate = false;
}

void TzvBarSubMenuControl::DestroyWnd() {
  {
    // The window is going: the animation's end neither shows nor repaints it.
    TFlagScope Destroying(FDrawLock, true);
    WaitForAnimation();
  }
  // The timers are killed while the handle still exists.
  StopScroll();
  StopExpandTimer();
  if (auto* Child = dynamic_cast<TzvBarSubMenuControl*>(FChildMenu)) Child->CloseMenu();
  FChildMenu = nullptr;
  TBarControlRef Self = BarControlRef(this);
  // An expand only re-creates the window, so the menu stays active and its opener keeps its
  // drop-down.
  if (!FExpanding) {
    SetActive(false);
    if (TzvBarButtonControl* Opener = FOpenerButton) {
      FOpenerButton = nullptr;
      TCustomzvBarControl* Bar = Opener->Parent();
      if (IsBarControlAlive(Bar) && Bar->HandleAllocated()) {
        TBarControlRef BarRef = BarControlRef(Bar);
        Opener->CloseDropDown();
        Opener->Repaint();
        TPoint P{};
        GetCursorPos(&P);
        P = Bar->ScreenToClient(P);
        TRect R = Opener->ItemRect();
        // With the button held on the opener, a press on its arrow part sets the bar to skip its
        // next click, and a toolbar's chain closes.
        if (GetKeyState(VK_LBUTTON) < 0 && RowHolds(R, P)) {
          if (P.X >= R.Right - Opener->GetArrowWidth()) Bar->SetSkipNextClick(true);
          if (!Bar->IsMenu()) Bar->CloseAll();
        } else if (GetKeyState(VK_ESCAPE) >= 0 && IsBarControlAlive(BarRef)) {
          Bar->CloseAll();
        }
      }
    }
  }
  // SetActive(false) or the opener's handling may have freed this menu.
  if (!IsBarControlAlive(Self)) return;
  inherited::DestroyWnd();
  // Expanding shows the menu again at once: it does not close up.
  if (!FExpanding) DoCloseUp();
  FreeRareBrush();
}

void TzvBarSubMenuControl::DestroyWindowHandle() {
  TzvBarManager* M = BarManager();
  TzvBarItemLink* Dragged = M ? M->DragLink() : nullptr;
  // Only one window is parked at a time; another menu's handle is destroyed normally.
  if (M && M->Dragging() && Dragged && Dragged->Links() == FItemLinks && !M->DragMenuWindow()) {
    // Parked: the drag still needs the window under the pointer; the manager destroys it when the drag ends.
    HWND Wnd = Handle();
    M->SetDragMenuWindow(Wnd);
    // WM_DESTROY is sent by hand and the controls are destroyed, while the window itself survives
    // hidden and detached.
    SendMessage(Wnd, WM_DESTROY, 0, 0);
    DestroyControls();
    ShowWindow(Wnd, SW_HIDE);
    DetachHandle();
    return;
  }
  inherited::DestroyWindowHandle();
}

// ---- container items ----

void TzvBarSubMenuControl::CreateControls() {
  // While customizing, links are shown as they are; containers expand only in a normal menu.
  if (FItemLinks && !IsCustomizing() && !FRestoringContainers) {
    // Taking links out and putting generated ones in must not rebuild the menu half-way.
    bool Saved = FDrawLock;
    FDrawLock = true;
    std::vector<TzvBarItemLink*> Visible;
    for (int I = 0; I < FItemLinks->VisibleCount(); ++I) Visible.push_back(FItemLinks->VisibleItems(I));
    std::vector<TzvBarItem*> Seen;
    // Walked backwards, so inserting links after a container does not shift the indexes of the
    // containers before it.
    for (auto It = Visible.rbegin(); It != Visible.rend(); ++It) {
      TzvBarItemLink* Link = *It;
      auto* Container = dynamic_cast<TCustomzvBarContainerItem*>(Link->Item());
      if (!Container) continue;
      int Index = Link->Index();
      // Maps each container link's original index to that link, grown to fit the highest index.
      if (!FContainerLinks) FContainerLinks = new std::vector<TzvBarItemLink*>(size_t(Index + 1), nullptr);
      if (size_t(Index) >= FContainerLinks->size()) FContainerLinks->resize(size_t(Index + 1), nullptr);
      (*FContainerLinks)[size_t(Index)] = Link;
      // The recent index is saved so it can be given back when the container link returns.
      Link->SaveRecentIndex();
      // The item's first occurrence in this menu is the last one met walking backwards.
      bool First = true;
      for (auto Before = It + 1; Before != Visible.rend(); ++Before)
        if ((*Before)->Item() == Container) First = false;
      Container->InsertItemLinks(FItemLinks, Index + 1, Link, First);
      Link->MoveToRecentEnd();
      // The container link leaves the collection, and its generated links take its place.
      Link->SetCollection(nullptr);
    }
    FDrawLock = Saved;
  }
  inherited::CreateControls();
}

void TzvBarSubMenuControl::DestroyControls() {
  inherited::DestroyControls();
  // Only a menu that expanded containers restores them. The flag also keeps CreateControls and
  // Rebuild from re-entering meanwhile.
  if (IsCustomizing() || !FContainerLinks || FRestoringContainers || !FItemLinks) return;
  FRestoringContainers = true;
  std::vector<TzvBarItemLink*>* Links = FContainerLinks;
  // Restored in rising index order, so each link returns to its position with the links before it
  // already back.
  for (size_t Index = 0; Index < Links->size(); ++Index) {
    TzvBarItemLink* Link = (*Links)[Index];
    if (!Link) continue;
    if (auto* Container = dynamic_cast<TCustomzvBarContainerItem*>(Link->Item()))
      Container->RemoveItemLinks(FItemLinks, int(Index));
    // UseCount is read before SetCollection and set again after it, so it survives the move back.
    int UseCount = Link->UseCount();
    Link->SetCollection(FItemLinks);
    Link->SetIndex(int(Index));
    Link->SetUseCount(UseCount);
    Link->RestoreRecentIndex();
  }
  // Containers are marked stale only after all of them are back.
  for (TzvBarItemLink* Link : *Links)
    if (Link)
      if (auto* Container = dynamic_cast<TCustomzvBarContainerItem*>(Link->Item())) Container->SetStale(true);
  FContainerLinks = nullptr;
  delete Links;
  FRestoringContainers = false;
}

void TzvBarSubMenuControl::Rebuild() {
  // Skipped while drawing is locked, while containers are being restored, or when there is no
  // window.
  if (FDrawLock || FRestoringContainers || !HandleAllocated()) return;
  TzvBarManager* M = BarManager();
  TzvBarItemLink* Remembered = nullptr;
  // While customizing, the manager's selection is remembered by its link, so it survives the
  // re-creation of the controls.
  if (IsCustomizing() && M && M->SelectedControl() && M->SelectedControl()->Parent() == this)
    Remembered = M->SelectedControl()->ItemLink();
  DestroyControls();
  CreateControls();
  // A menu that placement moved is hidden and put back at its first position, so Place can choose
  // again.
  bool Moved = Left() != FSavedLeft || Top() != FSavedTop;
  if (Moved) {
    ShowWindow(Handle(), SW_HIDE);
    SetBounds(FSavedLeft, FSavedTop, Width(), Height());
  }
  Place();
  // A scrolled menu whose rows fit again scrolls back up as far as they keep fitting.
  while (FTopIndex > 0) {
    --FTopIndex;
    CalcLayout(false);
    if (MoreRowsBelow()) {
      ++FTopIndex;
      CalcLayout(false);
      break;
    }
  }
  Show();
  // An unmoved window was never hidden, so its rows are laid out and repainted in place.
  if (!Moved) {
    CalcLayout(false);
    Invalidate();
  }
  if (Remembered && Remembered->Control()) SetSelectedControl(Remembered->Control());
}

// ---- painting ----

void TzvBarSubMenuControl::WMNCCalcSize(TMessage& M) {
  // With WParam set this is the first rectangle of NCCALCSIZE_PARAMS, otherwise a plain RECT;
  // either one loses 1 pixel on each side for the frame.
  TRect* R = M.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(M.LParam)->rgrc[0] : reinterpret_cast<TRect*>(M.LParam);
  InflateRect(R, -1, -1);
  M.Result = 0;
}

void TzvBarSubMenuControl::WMNCPaint(TMessage&) {
  TRect Window{};
  GetWindowRect(Handle(), &Window);
  // Window coordinates: the DC from GetWindowDC has its origin at the window's top-left corner.
  TRect R{0, 0, Window.Width(), Window.Height()};
  HDC DC = GetWindowDC(Handle());
  // The left and top edges are drawn in button face, and the right and bottom get the raised outer
  // edge.
  TRect Left{R.Left, R.Top, R.Left + 1, R.Bottom}, Top{R.Left, R.Top, R.Right, R.Top + 1};
  FillRect(DC, &Left, GetSysColorBrush(COLOR_BTNFACE));
  FillRect(DC, &Top, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(DC, &R, BDR_RAISEDOUTER, BF_RIGHT | BF_BOTTOM);
  ReleaseDC(Handle(), DC);
}

void TzvBarSubMenuControl::Paint() {
  // A running animation paints its own frames.
  if (FDrawLock || FAnimate) return;
  HDC DC = Canvas()->Handle();
  TRect Client = ClientRect();
  TRect Edge = Client;
  DrawEdge(DC, &Edge, BDR_RAISEDINNER, BF_RECT);
  TRect Frame = Client;
  InflateRect(&Frame, -1, -1);
  FrameRect(DC, &Frame, GetSysColorBrush(COLOR_BTNFACE));
  if (!FItemLinks || FItemLinks->VisibleCount() == 0) {
    TRect Inside = Client;
    InflateRect(&Inside, -2, -2);
    FillRect(DC, &Inside, GetSysColorBrush(COLOR_BTNFACE));
    return;
  }
  // Laid out for every paint, so the row rects match the current size and scroll.
  CalcLayout(false);
  int First = FTopIndex, Last = FLastRowIndex;
  // For example, item height 21 gives B 6, a triangle 11 wide and 6 rows tall.
  int B = FItemHeight / 3 - 1, X = Client.Width() / 2;
  TRect Rows{2, 2, Client.Right - 2, Client.Bottom - 2 - (HasExpandButton() ? FItemHeight : 0)};
  // What lies below the last row stays button face.
  if (FLastRowIndex >= 0) {
    TRect Below = Rows;
    // The fill starts at the last row's bottom, so it also covers the gap where a taller row did
    // not fit.
    Below.Top = FItemLinks->ShownItems(FLastRowIndex)->ItemRect().Bottom;
    FillRect(DC, &Below, GetSysColorBrush(COLOR_BTNFACE));
  } else {
    FillRect(DC, &Rows, GetSysColorBrush(COLOR_BTNFACE));
  }
  // When scrolled, the first laid-out row becomes the up arrow and is not drawn.
  if (FTopIndex > 0 && FRowCount > 0) {
    TRect R = FItemLinks->ShownItems(FTopIndex)->ItemRect();
    FillArrowRow(DC, R, X, (FItemHeight - B) / 2 + B - 1, B, -1);
    ++First;
  }
  // With more rows below, the last laid-out row becomes the down arrow, stretched to the bottom of
  // the rows area.
  if (MoreRowsBelow()) {
    TzvBarItemLink* ArrowLink = FItemLinks->ShownItems(FLastRowIndex);
    TRect R = ArrowLink->ItemRect();
    // A change of rarity at that row keeps its transition line above the arrow.
    if (ArrowLink->Control() && ArrowLink->Control()->RareBefore())
      DrawRareTransition(DC, R.Top - 1, R.Right, ArrowLink->Control()->Rare());
    R.Bottom = Rows.Bottom;
    int Y = (HasExpandButton() ? ArrowLink->ItemRect().Bottom : Client.Bottom) - (FItemHeight - B) / 2 - B;
    FillArrowRow(DC, R, X, Y, B, 1);
    --Last;
  }
  if (HasExpandButton()) DrawExpandButton(DC);
  for (int I = First; I <= Last; ++I) {
    TzvBarItemControl* C = FItemLinks->ShownItems(I)->Control();
    if (!C) continue;
    C->SetRowEnd(I == Last);
    DrawItem(C);
  }
}

void TzvBarSubMenuControl::DrawItem(TzvBarItemControl* AControl) {
  if (FDrawLock || !AControl || !HandleAllocated()) return;
  inherited::DrawItem(AControl);
  TzvBarItemLink* Link = AControl->ItemLink();
  TRect R = AControl->ItemRect();
  // A row that did not fit has an empty rect: nothing is drawn and its separator rect is cleared.
  if (!Link || R.Width() <= 0 || R.Height() <= 0) {
    AControl->SetSeparatorRect(TRect{});
    return;
  }
  int Shown = Link->ShownIndex();
  // Rows hidden under the scroll arrows are not drawn.
  if (Shown < FTopIndex || (FTopIndex > 0 && Shown == FTopIndex) || (MoreRowsBelow() && Shown == FLastRowIndex))
    return;
  HDC DC = Canvas()->Handle();
  bool Rare = AControl->Rare(), RareBefore = AControl->RareBefore();
  // For a rare row, the rare brush replaces the item brush for this draw.
  if (Rare && FRareBrush) FItemBrush = FRareBrush;
  TRarePaletteScope Palette(DC, Rare ? FRarePalette : nullptr);
  bool Separated = Shown > FTopIndex && !(FTopIndex > 0 && Shown == FTopIndex + 1) && Link->BeginGroup();
  if (Separated) {
    TzvBarManager* M = BarManager();
    int Indent = M ? M->MenuSeparatorIndent() : 2;
    // A rare row after a normal one: the band lies above the transition line, in button face.
    bool AfterNormal = Rare && RareBefore;
    // For example, a rare row at top 40 after a normal one gets a band from 29 to 39, leaving y 39
    // for the transition line.
    int Bottom = AfterNormal ? R.Top - 1 : R.Top;
    TRect Band{R.Left, Bottom - GroupSeparatorHeight, R.Right, Bottom};
    AControl->SetSeparatorRect(Band);
    // Rare separators widen by 1 pixel on the left and 2 on the right, to meet the rare band drawn
    // beside the row.
    int Wide = Rare && !AfterNormal ? 1 : 0;
    HBRUSH Back = AfterNormal ? GetSysColorBrush(COLOR_BTNFACE) : FItemBrush;
    // The 4 rows above and below and the two indents are filled, and the etched line takes the 2
    // rows between them, inset by the indent.
    TRect Upper{Band.Left - Wide, Band.Top, Band.Right + 2 * Wide, Band.Top + 4};
    TRect Lower{Band.Left - Wide, Band.Bottom - 4, Band.Right + 2 * Wide, Band.Bottom};
    TRect LeftIndent{Band.Left - Wide, Band.Top + 4, Band.Left + Indent, Band.Top + 6};
    TRect RightIndent{Band.Right - Indent, Band.Top + 4, Band.Right + 2 * Wide, Band.Top + 6};
    for (TRect* F : {&Upper, &Lower, &LeftIndent, &RightIndent}) FillRect(DC, F, Back);
    TRect Line{Band.Left + Indent, Band.Top + 4, Band.Right - Indent, Band.Top + 6};
    DrawEdge(DC, &Line, EDGE_ETCHED, BF_TOP);
  } else {
    AControl->SetSeparatorRect(TRect{});
  }
  if (RareBefore) {
    // Above a normal row the line lies above its separator.
    int Y = !Rare && Separated ? R.Top - GroupSeparatorHeight - 1 : R.Top - 1;
    DrawRareTransition(DC, Y, R.Right, Rare);
  }
  if (Rare) {
    // The band reaches 1 pixel left and 2 right of the row, and the menu's ends at the list's ends.
    TRect LeftEdge{R.Left - 1, R.Top, R.Left, R.Bottom}, RightEdge{R.Right, R.Top, R.Right + 2, R.Bottom};
    FillRect(DC, &LeftEdge, FItemBrush);
    FillRect(DC, &RightEdge, FItemBrush);
    // The first row of an unscrolled list also fills the pixel row above it and lights a corner
    // pixel.
    if (Link->ShownIndex() == 0 && FTopIndex == 0) {
      TRect Above{R.Left - 1, R.Top - 1, R.Right + 2, R.Top};
      FillRect(DC, &Above, FItemBrush);
      SetPixel(DC, R.Right + 1, R.Top - 2, GetSysColor(COLOR_BTNHIGHLIGHT));
    }
    if (Link->ShownIndex() == FItemLinks->ShownCount() - 1) {
      int ClientBottom = ClientRect().Bottom;
      TRect Below{R.Left - 1, R.Bottom, R.Right + 2, ClientBottom};
      FillRect(DC, &Below, FItemBrush);
      SetPixel(DC, R.Left - 2, ClientBottom - 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    }
  }
  // As on a toolbar: the saved state holds none of the canvas's objects, so the item may change them.
  Canvas()->Refresh();
  // Clipped to the row for the item's own drawing; RestoreDC then brings back the clip and the
  // selected objects.
  SaveDC(DC);
  IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
  AControl->Draw(R, 1);
  RestoreDC(DC, -1);
  Canvas()->Refresh();
  DrawCustomizingFrame(AControl);
}

void TzvBarSubMenuControl::DrawRareTransition(HDC DC, int Y, int Right, bool AboveRare) {
  // Shadow over a rare row and highlight over a normal one, drawn from x 1 through Right.
  HPEN Pen = CreatePen(PS_SOLID, 1, GetSysColor(AboveRare ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT));
  HGDIOBJ Old = SelectObject(DC, Pen);
  MoveToEx(DC, 1, Y, nullptr);
  LineTo(DC, Right + 1, Y);
  SelectObject(DC, Old);
  DeleteObject(Pen);
}

void TzvBarSubMenuControl::DrawExpandButton(HDC DC) {
  TRect Client = ClientRect();
  TRect R = ExpandButtonRect();
  // The strip between the rows area and the button; it is empty unless the button is shorter than
  // an item.
  TRect Above{R.Left, Client.Bottom - 2 - FItemHeight, R.Right, R.Top};
  if (!IsRectEmpty(&Above)) FillRect(DC, &Above, GetSysColorBrush(COLOR_BTNFACE));
  // When hot, the button gets a raised edge and its inside is filled with the rare brush, or with
  // button face when there is none.
  if (FMarkState == 1) {
    TRarePaletteScope Palette(DC, FRarePalette);
    TRect Inside = R;
    DrawEdge(DC, &Inside, BDR_RAISEDINNER, BF_RECT | BF_ADJUST);
    FillRect(DC, &Inside, FRareBrush ? FRareBrush : GetSysColorBrush(COLOR_BTNFACE));
  } else {
    FillRect(DC, &R, GetSysColorBrush(COLOR_BTNFACE));
  }
  // Two downward chevrons, n strokes in all, a gap of n div 2 lines between them.
  int N = (FExpandButtonHeight - 6) / 2;
  if (N <= 0) return;
  // For example, N 4 in a rect from 2 to 98 with a button height of 14 gives X0 = (100-5)/2 = 47
  // and Y0 = top + (14-8)/2 = top + 3.
  int X0 = (R.Left + R.Right - N - 1) / 2, Y0 = R.Top + (FExpandButtonHeight - 2 * N) / 2;
  HPEN Pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ Old = SelectObject(DC, Pen);
  for (int I = 0; I < N; ++I) {
    // Strokes 0 to N/2-1 form the upper chevron and the rest form the lower one, shifted down by
    // N/2. With N 4 the strokes land on rows 0, 1, 4 and 5.
    int Y = Y0 + I + (I >= N / 2 ? N / 2 : 0);
    MoveToEx(DC, X0, Y, nullptr);
    // Each stroke is a V: it goes down N/2 to the centre, then up to one row above its start at
    // X0+N+1.
    LineTo(DC, X0 + N / 2, Y + N / 2);
    LineTo(DC, X0 + N + 1, Y - 1);
  }
  SelectObject(DC, Old);
  DeleteObject(Pen);
}

TRect TzvBarSubMenuControl::GetItemRectWithSeparator(TzvBarItemControl* AControl, bool AWithSeparator) const {
  TRect R = inherited::GetItemRectWithSeparator(AControl, AWithSeparator);
  if (!AControl || IsRectEmpty(&R)) return R;
  // The transition line above a row belongs to that row, and so does the separator band when it is
  // asked for.
  if (AControl->RareBefore()) --R.Top;
  TRect Separator = AControl->SeparatorRect();
  if (AWithSeparator && !IsRectEmpty(&Separator)) R.Top -= GroupSeparatorHeight;
  return R;
}

TzvBarItemControl* TzvBarSubMenuControl::GetDropTarget(TPoint P, bool& Outside, bool& Vertical, bool& Before) {
  // Nothing can be dropped on an arrow row.
  if (const_cast<TzvBarSubMenuControl*>(this)->ScrollArrowAt(P) != 0) return nullptr;
  return inherited::GetDropTarget(P, Outside, Vertical, Before);
}

// ---- selection and scrolling ----

void TzvBarSubMenuControl::SetSelectedControl(TzvBarItemControl* AControl) {
  // Selecting a row that the arrows hide scrolls it into view before the selection changes.
  if (AControl && AControl != FSelectedControl && AControl->ItemLink() && HandleAllocated()) {
    int A = AControl->ItemLink()->ShownIndex();
    int OldTop = FTopIndex;
    CalcLayout(false);
    if (A >= 0) {
      // A row at or above the top row, which is the up arrow, brings FTopIndex to one row before
      // it.
      if (FTopIndex > 0 && A <= FTopIndex) {
        FTopIndex = std::max(0, A - 1);
        CalcLayout(false);
      } else {
        // Scrolls down until the row lies before the down arrow row. With FTopIndex 0 and 5 rows
        // laid out, row 4 (the arrow) moves the top to 1.
        while (MoreRowsBelow() && A >= FTopIndex + FRowCount - 1) {
          ++FTopIndex;
          CalcLayout(false);
        }
      }
    }
    if (FTopIndex != OldTop) Invalidate();
  }
  bool Changed = AControl != FSelectedControl;
  inherited::SetSelectedControl(AControl);
  // Moving in the menu trades the expand-after-delay for hot-after-delay.
  if (Changed && FMarkState == 0 && !IsCustomizing()) {
    StopExpandTimer();
    if (FActive && HasExpandButton()) StartExpandTimer(HotTimerId, ExpandDelay);
  }
}

int TzvBarSubMenuControl::ScrollArrowAt(TPoint P) {
  // Returns -1 over the up arrow row, 1 over the down arrow row, and 0 elsewhere or when no rows
  // are laid out.
  if (!FItemLinks || FRowCount == 0) return 0;
  if (FTopIndex > 0 && RowHolds(FItemLinks->ShownItems(FTopIndex)->ItemRect(), P)) return -1;
  if (MoreRowsBelow() && RowHolds(FItemLinks->ShownItems(FLastRowIndex)->ItemRect(), P)) return 1;
  return 0;
}

void TzvBarSubMenuControl::StartScroll(int Direction) {
  if (FScrollTimer) return;
  TzvBarManager* M = BarManager();
  if (FSelectedControl) {
    // The selection is dropped from the manager's store and then from the menu, so no row stays
    // highlighted while scrolling.
    if (M && M->SelectedControl() == FSelectedControl) M->StoreSelectedControl(nullptr);
    SelectItem(nullptr);
  }
  FScrollDirection = Direction;
  // FScrollTimer is non-zero only when SetTimer succeeded, and StartScroll returns early while it
  // runs.
  FScrollTimer = SetTimer(Handle(), ScrollTimerId, ScrollInterval, nullptr);
}

void TzvBarSubMenuControl::StopScroll() {
  if (FScrollTimer && HandleAllocated()) KillTimer(Handle(), ScrollTimerId);
  FScrollTimer = 0;
  FScrollDirection = 0;
}

void TzvBarSubMenuControl::ScrollTick() {
  TPoint Cursor{};
  GetCursorPos(&Cursor);
  TPoint P = ScreenToClient(Cursor);
  CalcLayout(false);
  int Direction = FScrollDirection;
  bool Room = Direction < 0 ? FTopIndex > 0 : MoreRowsBelow();
  // Scrolls one row per tick while the pointer stays on the arrow of the same direction and there
  // is room.
  if (ScrollArrowAt(P) == Direction && Room) {
    SetTopIndex(FTopIndex + Direction);
    Update();
    return;
  }
  StopScroll();
  FLastCursorPos = {-1, -1};
  TzvBarManager* M = BarManager();
  // Once scrolling stops, a mouse move is sent to the owner form while dragging, so the drag sees
  // the pointer, and otherwise to this menu.
  HWND Target = M && M->Dragging() && M->OwnerForm() ? M->OwnerForm()->Handle() : Handle();
  TPoint Q = Cursor;
  ::ScreenToClient(Target, &Q);
  // The WORD casts pack negative coordinates as 16-bit values, which GET_X_LPARAM reads back as
  // signed.
  SendMessage(Target, WM_MOUSEMOVE, 0, MAKELPARAM(WORD(Q.X), WORD(Q.Y)));
}

// ---- messages ----

void TzvBarSubMenuControl::Dispatch(TMessage& M) {
  switch (M.Msg) {
    // Activation goes straight to the default handler, bypassing the inherited dispatch.
    case WM_ACTIVATE: DefaultHandler(M); return;
    case WM_NCCALCSIZE: WMNCCalcSize(M); return;
    case WM_NCPAINT: WMNCPaint(M); return;
    case WM_TIMER: WMTimer(M); return;
    case WM_ERASEBKGND:
      // The animation copies its frames in; erasing would wipe them.
      if (FAnimate) {
        M.Result = 1;
        return;
      }
      break;
    case WM_DESTROY: {
      // Freed, or gone with its owner window, the menu may never reach DestroyWnd: its animation ends here.
      TFlagScope Destroying(FDrawLock, true);
      WaitForAnimation();
      break;
    }
    case WM_MENUANIMATIONFRAME: AnimationFrame(int(M.WParam)); return;
    case WM_MENUANIMATIONEND:
      // Only the end message of this menu's current animation finishes it; any other end message
      // is dropped.
      if (AnimatedMenu() == this && IsCurrentMenuAnimationEnd(M.WParam)) FinishMenuAnimation();
      return;
    default: break;
  }
  inherited::Dispatch(M);
}

void TzvBarSubMenuControl::WMTimer(TMessage& M) {
  // Each timer id acts only while its timer is recorded as running; any other timer message goes
  // to the default handler.
  if (M.WParam == ScrollTimerId && FScrollTimer)
    ScrollTick();
  else if ((M.WParam == HotTimerId || M.WParam == ExpandTimerId) && FExpandTimer == M.WParam)
    ExpandTimerFired(M.WParam);
  else
    DefaultHandler(M);
}

void TzvBarSubMenuControl::WMKeyDown(TMessage& M) {
  // A key press first ends a running animation.
  WaitForAnimation();
  TBarControlRef Self = BarControlRef(this);
  WORD Key = WORD(M.WParam);
  // Expand keys are consumed before the inherited handling sees them.
  if (ExpandKey(Key)) return;
  inherited::WMKeyDown(M);
  // The inherited handling may close the menu or end the chain.
  if (!IsBarControlAlive(Self) || !ActiveBarControl()) return;
  TCustomzvBarControl* Parent = FParentBarControl;
  switch (Key) {
    case VK_RETURN:
      if (FSelectedControl) FSelectedControl->PressAndClick(false);
      break;
    case VK_ESCAPE:
      // Escape with a selected opener closes through that opener and turns off the toolbar's
      // drop-down mode; otherwise the menu closes itself.
      if (Parent && Parent->SelectedControl()) {
        Parent->SelectedControl()->ControlInactivate(true);
        if (auto* Bar = dynamic_cast<TzvBarControl*>(Parent); Bar && IsBarControlAlive(Bar)) Bar->SetDropDownMode(false);
      } else {
        CloseMenu();
      }
      break;
    case VK_LEFT:
      if (!Parent || !Parent->SelectedControl()) break;
      // Left in a submenu goes back one level, and in a menu off a toolbar it is passed to the
      // toolbar.
      if (Parent->IsMenu()) {
        Parent->SelectedControl()->ControlInactivate(true);
      } else if (TCustomzvBarControl* Root = GetRootToolbarControl(this)) {
        SendMessage(Root->Handle(), WM_KEYDOWN, VK_LEFT, 0);
      }
      break;
    case VK_RIGHT:
      // Right opens a sub item or a drop-down button's list, and otherwise is passed to the
      // toolbar.
      if (auto* Sub = dynamic_cast<TzvBarSubItemControl*>(FSelectedControl)) {
        Sub->PressAndClick(false);
      } else if (auto* Button = dynamic_cast<TzvBarButtonControl*>(FSelectedControl);
                 Button && Button->ButtonStyle() == bsDropDown) {
        Button->DropDown(false);
      } else if (TCustomzvBarControl* Root = GetRootToolbarControl(this)) {
        SendMessage(Root->Handle(), WM_KEYDOWN, VK_RIGHT, 0);
      }
      break;
    default: break;
  }
}

void TzvBarSubMenuControl::WMLButtonDown(TMessage& M) {
  // An arrow row covers a row that is not shown: a press there clicks nothing.
  if (FScrollTimer || ScrollArrowAt(MessagePoint(M)) != 0) return;
  TBarControlRef Self = BarControlRef(this);
  inherited::WMLButtonDown(M);
  // FSkipNextClick, set by the opener's close, ends the press here.
  if (!IsBarControlAlive(Self) || FSkipNextClick) return;
  WaitForAnimation();
  TRect Button = ExpandButtonRect();
  if (!HasExpandButton() || !PtInRect(&Button, MessagePoint(M))) return;
  // A press on a hot button expands the menu, and a first press makes it hot.
  if (FMarkState != 0) {
    SetMarkState(2);
  } else {
    SelectItem(nullptr);
    if (IsBarControlAlive(Self)) SetMarkState(1);
  }
}

void TzvBarSubMenuControl::WMMouseMove(TMessage& M) {
  TPoint P = MessagePoint(M);
  if (AnimatedMenu() == this) {
    // The growing window moves under a still pointer: only a real move stops the animation.
    if (IsMouseUnmoved(P)) return;
    WaitForAnimation();
  }
  TBarControlRef Self = BarControlRef(this);
  // With the pointer inside the menu, the parent reselects the opener so it stays highlighted.
  if (FOpenerControl && FParentBarControl && RowHolds(ClientRect(), P)) {
    FParentBarControl->SelectItemByMouse(FOpenerControl);
    if (!IsBarControlAlive(Self)) return;
  }
  if (HasExpandButton()) {
    TRect Button = ExpandButtonRect();
    SetMarkState(PtInRect(&Button, P) ? 1 : 0);
    if (!IsBarControlAlive(Self)) return;
  }
  int Arrow = ScrollArrowAt(P);
  if (Arrow != 0) {
    // Scrolling starts only on a real move, and the position is kept in screen coordinates for
    // that test.
    if (!IsMouseUnmoved(P)) StartScroll(Arrow);
    FLastCursorPos = ClientToScreen(P);
    return;
  }
  // Leaving the arrow rows stops any scrolling before the inherited handling runs.
  if (FScrollTimer) StopScroll();
  inherited::WMMouseMove(M);
}
