// The toolbar window: a bar's links laid out in rows, docked on a side of the form or floating with a
// small caption; its sizes for each docking style, the grip and caption that start a move, the chevron,
// the floating close button, floating sizing in whole rows, and keyboard menu mode.

#include <algorithm>

#include "bars/zvBar.h"
#include "platform/base/Guards.h"
#include "platform/base/StringTable.h"
#include "platform/base/SysUtils.h"
#include "platform/gdi/Classic.h"
#include "platform/gdi/Objects.h"
#include "platform/vcl/native/MenuCtl.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"

namespace {

// Builds the window of one bar: it measures the bar's links to give a size for each docking side,
// lays them out in one clipped row when docked or in wrapped rows when floating, and paints the
// links, separators, chevron, grip or caption, and the MDI or close buttons. Measuring calls open
// a TMeasuring scope, and the outermost scope starts a pass that caches each visible link's size
// and style and the row totals, so nested MinWidth, MaxWidth, GetDockedSize and WrapLines calls
// share one set of extents. Hit testing stores its verdict in FLastHitTest, and the mouse handlers
// use it to choose between starting a drag, pressing a button, opening the chevron, sizing an edit
// item or entering menu mode. A change of docking side makes the window again, or during a live
// move swaps in a window of the other kind that was parked in advance. Menu mode registers the bar
// as the manager's FKeyboardBarControl and gives focus back when it ends.
constexpr int Chevron = 11;
// The gap before a link that begins a group. It is counted along a row and between wrapped rows,
// and Paint draws the separator inside it.
constexpr int GroupSpace = 6;
// The highest screen top a floating window may be sized to. WMSizing moves the whole rectangle
// down to it, so a top of -40 becomes -15.
constexpr int CaptionTopLimit = -15;

// The last measuring pass begun, over all toolbars.
std::uint64_t LastMeasureStamp = 0;

// The sizing-frame width. With FrameY it sets the edge zones of floating hit testing and the inset
// of the caption.
int FrameX() { return GetSystemMetrics(SM_CXSIZEFRAME); }
int FrameY() { return GetSystemMetrics(SM_CYSIZEFRAME); }
// The height of the caption band of a floating bar.
int SmallCaption() { return GetSystemMetrics(SM_CYSMCAPTION); }

// Wnd lies in the manager's form: the form, one of its children, or a floating bar of the manager.
bool FocusInForm(TzvBarManager* M, HWND Wnd) {
  TCustomForm* Form = M->OwnerForm();
  // GA_ROOT gives the top-level window, so any child of the form or of a floating bar maps to the
  // form or to that bar.
  HWND Root = Wnd ? GetAncestor(Wnd, GA_ROOT) : nullptr;
  if (!Root || !Form || !Form->HandleAllocated()) return false;
  if (Root == Form->Handle()) return true;
  // A floating bar is a top-level window of its own, so a root that is not the form counts only if
  // it is a bar control of this same manager.
  auto* Bar = dynamic_cast<TCustomzvBarControl*>(FindControl(Root));
  return Bar && Bar->BarManager() == M;
}

}  // namespace

// ---- construction ----

TzvBarControl::TzvBarControl(TComponent* AOwner, TzvBar* ABar) : TCustomzvBarControl(AOwner), FBar(ABar) {
  // Without a bar, FItemLinks and FDockingStyle keep their declared values, and WndProc passes
  // every message to the base class.
  FToolbarWindow = true;
  FHasCaption = true;
  if (ABar) {
    FItemLinks = ABar->ItemLinks();
    FDockingStyle = ABar->DockingStyle();
  }
}

TzvBarControl::~TzvBarControl() = default;

void TzvBarControl::BeforeDestruction() {
  // During a live move a window of the other kind is parked; it is destroyed before the control
  // goes.
  if (FLiveMoving) FreeKeptWindow();
  // The dock forgets this bar before teardown, so a later dock layout never reaches a destroyed
  // control.
  if (TzvDockControl* Dock = DockControl()) Dock->RemoveBar(this, false);
  // The bar's back pointer is cleared only if it still points here, so a bar that already has a
  // newer control keeps it.
  if (FBar && FBar->FControl == this) FBar->FControl = nullptr;
  TzvBarManager* M = BarManager();
  // The manager must not keep a destroyed control as its keyboard bar.
  if (M && M->FKeyboardBarControl == this) M->FKeyboardBarControl = nullptr;
  inherited::BeforeDestruction();
}

TzvDockControl* TzvBarControl::DockControl() const {
  // Floating bars, and bars outside a bars collection, have no dock.
  if (!FBar || !FBar->Bars() || FDockingStyle == dsNone) return nullptr;
  return FBar->Bars()->DockControls(FDockingStyle);
}

void TzvBarControl::CreateParams(TCreateParams& P) {
  inherited::CreateParams(P);
  // CS_DBLCLKS makes Windows send the double-click messages that WndProc routes to
  // WMLButtonDblClk, where a caption double-click toggles docking.
  P.WindowClass.style |= CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
  P.ExStyle = WS_EX_TOOLWINDOW;
  if (FBar) P.Caption = FBar->Caption();
  if (FDockingStyle != dsNone) {
    // Docked: a child of the dock control, with no frame of its own. WMNCCalcSize reserves the
    // edge and the grip.
    P.Style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  } else {
    // Floating: a popup with a thick frame, so Windows sends the WM_SIZING that WMSizing snaps to
    // whole rows.
    P.Style = WS_POPUP | WS_BORDER | WS_SYSMENU | WS_THICKFRAME | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    TzvBarManager* M = BarManager();
    // The form's window is the owner, so the floating bar stays above the form.
    P.WndParent = M && M->OwnerForm() ? M->OwnerForm()->Handle() : nullptr;
  }
}

void TzvBarControl::CreateWnd() {
  {
    // The font taken at creation needs no rebuild: one made now would free the controls a dock
    // layout may be measuring (its measuring is what asked for this window).
    TFlagScope Creating(FCreatingWindow, true);
    inherited::CreateWnd();
  }
  // WndProc answers WM_NCACTIVATE by repainting the non-client area, so the grip or the caption
  // shows as soon as the window exists.
  SendMessage(Handle(), WM_NCACTIVATE, 1, 0);
}

void TzvBarControl::CreateWindowHandle(const TCreateParams& Params) {
  // While live moving the window of the current kind is already made: it is taken over.
  HWND Kept = FDockingStyle == dsNone ? FFloatingHandle : FDockedHandle;
  // The kept handle is used only while it is still a window that no control owns, which
  // FindControl checks. Otherwise a fresh window is made.
  if (FLiveMoving && FRecreating && Kept && IsWindow(Kept) && !FindControl(Kept)) {
    AdoptHandle(Kept);
    return;
  }
  inherited::CreateWindowHandle(Params);
}

void TzvBarControl::SetGrab(int OffsetX, int OffsetY, int SizeX, int SizeY) noexcept {
  FGrabOffsetX = OffsetX;
  FGrabOffsetY = OffsetY;
  // Sizes of at least 1 keep the MulDiv in GetGrabPoint from dividing by zero.
  FGrabSizeX = std::max(SizeX, 1);
  FGrabSizeY = std::max(SizeY, 1);
}

// ---- fonts and constants ----

void TzvBarControl::UpdateFont() {
  // The window font follows the bar's font.
  if (FBar) Font()->Assign(FBar->Font());
}

HFONT TzvBarControl::GetEditFontHandle() const {
  // Edit items use the bar's own font handle when the bar has one; otherwise the inherited one.
  if (FBar && FBar->UseOwnFont() && FBar->FontHandle()) return FBar->FontHandle();
  return inherited::GetEditFontHandle();
}

bool TzvBarControl::IsCustomizable() const {
  // A bar that allows customizing makes its window customizable even when the base class says no.
  return inherited::IsCustomizable() || (FBar && FBar->AllowCustomizing());
}

void TzvBarControl::CalcDrawingConsts() {
  // New metrics (the window was made while measuring) start a new pass: what was measured goes.
  if (FMeasureStamp) StartMeasuring();
  inherited::CalcDrawingConsts();
  // The MDI buttons are sized from the system's menu-bar button metrics, trimmed by 2 and 4
  // pixels.
  FMDIButtonWidth = GetSystemMetrics(SM_CXMENUSIZE) - 2;
  FMDIButtonHeight = GetSystemMetrics(SM_CYMENUSIZE) - 4;
}

void TzvBarControl::SetDockingStyle(TzvBarDockingStyle Value) {
  // Truncation was measured for the old side, so it is cleared when the side changes.
  if (Value != FDockingStyle) FTruncated = false;
  inherited::SetDockingStyle(Value);
}

// A main menu never shows the floating close button, whatever AllowClose says.
bool TzvBarControl::CanClose() const { return FBar && FBar->AllowClose() && !FBar->IsMainMenu(); }

bool TzvBarControl::HasChevron() const {
  TzvBarManager* M = BarManager();
  // The chevron shows when links were cut off, or always on an enhanced-style manager for a bar
  // that allows quick customizing.
  return FTruncated || (M && M->Style() == bmsEnhanced && FBar && FBar->AllowQuickCustomizing());
}

// ---- the MDI buttons and the lone close button ----

// One button of one main menu bar is held at a time.
bool MDIButtonDown = false;
// Whether the pointer is over the held button. The button draws pushed only while both this and
// MDIButtonDown are set.
bool MDIButtonHot = false;
int MDIButtonIndex = 0;  // -1 for the lone close button

namespace {

// Indexed like the MDI buttons. WMLButtonUp sends the entry for the released button to the active
// MDI child as WM_SYSCOMMAND.
constexpr WPARAM MDICommands[3] = {SC_MINIMIZE, SC_RESTORE, SC_CLOSE};

}  // namespace

HWND TzvBarControl::MDIChild() const {
  TzvBarManager* M = BarManager();
  // Without a manager there is no child, and so no MDI buttons.
  return M ? M->ActiveMDIChild() : nullptr;
}

bool TzvBarControl::ShowsMDIButtons() const {
  TzvBarManager* M = BarManager();
  HWND Child = MDIChild();
  // MDI buttons show only on a main menu bar while the active MDI child is maximized, still exists
  // and has a system menu.
  return FBar && FBar->IsMainMenu() && M && M->ChildZoomed() && Child && IsWindow(Child) &&
         (GetWindowLong(Child, GWL_STYLE) & WS_SYSMENU);
}

bool TzvBarControl::ShowsLoneCloseButton() const {
  TzvBarManager* M = BarManager();
  // The lone close button and the MDI buttons never show together.
  return FBar && FBar->IsMainMenu() && M && M->ShowCloseButton() && !ShowsMDIButtons();
}

// The room the buttons take at the end of the bar: three buttons along it, else one.
int TzvBarControl::MDIAreaWidth() const {
  const bool MDI = ShowsMDIButtons();
  if (!MDI && !ShowsLoneCloseButton()) return 0;
  // With a button width of 16, a horizontal bar with MDI buttons needs 3*16+2 = 50; the 2 is the
  // gap before the close button. A vertical bar stacks the buttons, so its width is one button.
  return MDI && !IsVertical() ? 3 * FMDIButtonWidth + 2 : FMDIButtonWidth;
}

int TzvBarControl::MDIAreaHeight() const {
  const bool MDI = ShowsMDIButtons();
  if (!MDI && !ShowsLoneCloseButton()) return 0;
  // With a button height of 14, a vertical bar with MDI buttons needs 3*14+2 = 44; a horizontal
  // bar needs one button height.
  return MDI && IsVertical() ? 3 * FMDIButtonHeight + 2 : FMDIButtonHeight;
}

TRect TzvBarControl::MDIButtonRect(int Index) const {
  // The rectangle is empty for an index outside 0..2 or when the buttons are hidden, so hit tests
  // against it fail.
  if (!HandleAllocated() || !ShowsMDIButtons() || Index < 0 || Index > 2) return TRect{};
  TRect C = const_cast<TzvBarControl*>(this)->ClientRect();
  const int W = FMDIButtonWidth, H = FMDIButtonHeight;
  const int Gap = Index == 2 ? 2 : 0;  // the close button stands apart
  if (IsVertical()) {
    int L = (C.Width() - W) / 2;
    // The buttons fill the last MDIAreaHeight pixels. With height 14 and a client height of 200,
    // the area is 44 and index 2 starts at 200+28-44+2 = 186.
    int T = C.Height() + Index * H - MDIAreaHeight() + Gap;
    return TRect{L, T, L + W, T + H};
  }
  // With width 16 and a client width of 300, the area is 50: index 0 sits at 250, index 1 at 266,
  // and index 2 at 284 after the gap.
  int L = C.Width() + Index * W - MDIAreaWidth() + Gap;
  // Floating, the buttons sit on the client bottom, below the wrapped links; docked, they are
  // centred across the bar.
  int T = FDockingStyle == dsNone ? C.Bottom - H : (C.Height() - H) / 2;
  return TRect{L, T, L + W, T + H};
}

int TzvBarControl::MDIButtonAt(TPoint P) const {
  for (int I = 0; I < 3; ++I)
    if (TRect R = MDIButtonRect(I); PtInRect(&R, P)) return I;
  return -1;
}

bool TzvBarControl::MDIButtonEnabled(int Index) const {
  // Restore is always enabled. Minimize and close follow the grey state of the child's system
  // menu, and count as enabled when there is no menu.
  if (Index == 1) return true;
  HWND Child = MDIChild();
  HMENU Menu = Child ? GetSystemMenu(Child, FALSE) : nullptr;
  return !Menu || !(GetMenuState(Menu, UINT(MDICommands[Index]), MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
}

void TzvBarControl::DrawMDIButtons(HDC DC) {
  if (!ShowsMDIButtons()) return;
  static constexpr UINT Glyphs[3] = {DFCS_CAPTIONMIN, DFCS_CAPTIONRESTORE, DFCS_CAPTIONCLOSE};
  for (int I = 0; I < 3; ++I) {
    TRect R = MDIButtonRect(I);
    UINT State = Glyphs[I];
    // A button draws pushed only while it is held and the pointer is over it.
    if (MDIButtonDown && MDIButtonHot && MDIButtonIndex == I) State |= DFCS_PUSHED;
    // A greyed system-menu command draws its button inactive; WMLButtonDown also refuses to press
    // it.
    if (!MDIButtonEnabled(I)) State |= DFCS_INACTIVE;
    DrawFrameControl(DC, &R, DFC_CAPTION, State);
  }
}

void TzvBarControl::SetMDIButtonHot(bool Value) {
  if (MDIButtonHot == Value) return;
  MDIButtonHot = Value;
  // Only the held button is invalidated; index -1 selects the lone close button.
  TRect R = MDIButtonIndex < 0 ? LoneCloseButtonRect() : MDIButtonRect(MDIButtonIndex);
  if (HandleAllocated()) InvalidateRect(Handle(), &R, FALSE);
}

void TzvBarControl::ReleaseMDIButton() {
  MDIButtonDown = false;
  // Lifts the key block set when the press began.
  KeysBlocked = false;
  // Capture is released only when this window holds it, so another window's capture is left alone.
  if (HandleAllocated() && GetCapture() == Handle()) ReleaseCapture();
}

TRect TzvBarControl::LoneCloseButtonRect() const {
  if (!ShowsLoneCloseButton() || !HandleAllocated()) return TRect{};
  const int W = FMDIButtonWidth, H = FMDIButtonHeight;
  TRect C = const_cast<TzvBarControl*>(this)->ClientRect();
  if (IsVertical()) {
    int L = (C.Width() - W) / 2;
    // Vertical: the button is centred across the bar at its bottom end.
    return TRect{L, C.Bottom - H, L + W, C.Bottom};
  }
  // Horizontal: the button sits at the right end, on the client bottom when floating and centred
  // when docked.
  int T = FDockingStyle == dsNone ? C.Bottom - H : (C.Height() - H) / 2;
  return TRect{C.Right - W, T, C.Right, T + H};
}

// ---- measuring ----

// The outermost one opens the pass and ends it; those within it measure in the same pass.
TzvBarControl::TMeasuring::TMeasuring(TzvBarControl* AControl)
    : FControl(AControl), FOutermost(AControl->FMeasureStamp == 0) {
  // A stamp of zero means no pass is open; the scope that finds it zero owns the pass.
  if (FOutermost) FControl->StartMeasuring();
}

TzvBarControl::TMeasuring::~TMeasuring() {
  if (!FOutermost) return;
  // Ending the pass drops every entry, so the next outermost scope measures the controls again.
  FControl->FMeasureStamp = 0;
  FControl->FMeasured = {};
}

void TzvBarControl::ShowAllLinks() {
  // Runs at most once per pass, because a second call with the same stamp returns at once. Outside
  // a pass the stamp is 0, and it runs on every call.
  if (!FItemLinks || (FMeasureStamp && FAllShownStamp == FMeasureStamp)) return;
  // Passes -1 to the link list and records the pass; the visible list may change, so the cached
  // totals are dropped below.
  FItemLinks->SetRecentItemCount(-1);
  FAllShownStamp = FMeasureStamp;
  // The lists were made again: totals over them are worked out again too.
  FMeasuredTallest = FMeasuredWidest = -1;
  FMeasuredRow[0] = FMeasuredRow[1] = TSize{-1, -1};
}

// A new pass: one entry per visible link, made now so that none moves while the pass runs.
void TzvBarControl::StartMeasuring() {
  // Stamps are global and only rise, so a stamp from an earlier pass, on any bar, never matches a
  // new one.
  FMeasureStamp = ++LastMeasureStamp;
  // Each entry starts empty and is filled the first time Extent or KeepMeasuredStyle reaches it.
  FMeasured.assign(FItemLinks ? size_t(FItemLinks->VisibleCount()) : 0, TMeasured{});
  FMeasuredTallest = FMeasuredWidest = -1;
  FMeasuredRow[0] = FMeasuredRow[1] = TSize{-1, -1};
}

TzvBarControl::TMeasured* TzvBarControl::Measured(const TzvBarItemControl* AControl) {
  // The entry is found by the link's visible index. Outside a pass, for a control with no link, or
  // past the end of the list there is no entry, and callers then measure directly.
  const int I = FMeasureStamp && AControl->ItemLink() ? AControl->ItemLink()->VisibleIndex() : -1;
  if (I < 0 || size_t(I) >= FMeasured.size()) return nullptr;
  TMeasured& M = FMeasured[size_t(I)];
  // A different control at that index, as after a rebuild, gets a fresh entry, so a stale size or
  // style is never returned for it.
  if (M.Control != AControl) M = TMeasured{const_cast<TzvBarItemControl*>(AControl)};
  return &M;
}

bool TzvBarControl::MeasuredStyle(const TzvBarItemControl* AControl, TzvBarPaintStyle& AStyle) {
  TMeasured* M = Measured(AControl);
  // False when nothing was kept for this control in the current pass.
  if (!M || !M->HasStyle) return false;
  AStyle = M->Style;
  return true;
}

void TzvBarControl::KeepMeasuredStyle(const TzvBarItemControl* AControl, TzvBarPaintStyle AStyle) {
  // With no entry, for example outside a pass, the style is simply not kept.
  if (TMeasured* M = Measured(AControl)) {
    M->Style = AStyle;
    M->HasStyle = true;
  }
}

TSize TzvBarControl::Extent(TzvBarItemLink* ALink) {
  // Controls are made on demand, since measuring can come before the first layout.
  if (!ALink->Control()) ALink->CreateControl();
  TzvBarItemControl* C = ALink->Control();
  if (!C) return TSize{0, 0};
  TMeasured* M = Measured(C);
  // A size kept earlier in the pass is reused without asking the control again.
  if (M && M->HasSize) return M->Size;
  // The control measures itself; this is the slow path that the cache avoids.
  const TSize Size{C->GetWidth(), C->GetHeight()};
  // The entry stays where it is: the pass's entries were all made at its start.
  if (M && M->Control == C) {
    M->Size = Size;
    M->HasSize = true;
  }
  return Size;
}

int TzvBarControl::WidestControl() {
  TzvBarManager* M = BarManager();
  // An empty bar falls back to the manager's button width, so it still has a size.
  if (!FItemLinks || FItemLinks->VisibleCount() == 0) return M ? M->ButtonWidth() : 0;
  TMeasuring Measuring(this);
  // -1 means not yet worked out in this pass. StartMeasuring and ShowAllLinks reset it.
  if (FMeasuredWidest < 0) {
    int W = 0;
    for (int I = 0; I < FItemLinks->VisibleCount(); ++I) W = std::max<int>(W, Extent(FItemLinks->VisibleItems(I)).cx);
    FMeasuredWidest = W;
  }
  return FMeasuredWidest;
}

int TzvBarControl::TallestControl() {
  TzvBarManager* M = BarManager();
  // An empty bar falls back to the manager's button height.
  if (!FItemLinks || FItemLinks->VisibleCount() == 0) return M ? M->ButtonHeight() : 0;
  TMeasuring Measuring(this);
  if (FMeasuredTallest < 0) {
    int H = 0;
    for (int I = 0; I < FItemLinks->VisibleCount(); ++I) H = std::max<int>(H, Extent(FItemLinks->VisibleItems(I)).cy);
    FMeasuredTallest = H;
  }
  return FMeasuredTallest;
}

// Length along the bar and the tallest across of the first Count visible links as one row, with the
// group space before every link that begins a group.
TSize TzvBarControl::RowSize(int Count, bool, bool Vertical) {
  TSize S{0, 0};
  if (!FItemLinks) return S;
  TMeasuring Measuring(this);
  // Count is clamped to the visible links, so passing a large count asks for the full row.
  Count = std::min(Count, FItemLinks->VisibleCount());
  const bool All = Count == FItemLinks->VisibleCount();
  // Only the full row is cached, one slot per orientation: 0 is horizontal and 1 is vertical.
  TSize& Kept = FMeasuredRow[Vertical ? 1 : 0];
  if (All && Kept.cx >= 0) return Kept;
  for (int I = 0; I < Count; ++I) {
    TzvBarItemLink* L = FItemLinks->VisibleItems(I);
    if (!L->Control()) L->CreateControl();
    // A link whose control cannot be made adds nothing to the row.
    if (!L->Control()) continue;
    const TSize E = Extent(L);
    // Links 23, 23 and 40 long, the third beginning a group, give 23+23+40+6 = 92 along. A first
    // link that begins a group also adds 6, which the minimum sizes take back off.
    S.cx += (Vertical ? E.cy : E.cx) + (L->BeginGroup() ? GroupSpace : 0);
    // Across is the thickest link: width on a vertical bar, height on a horizontal one.
    S.cy = std::max<int>(S.cy, Vertical ? E.cx : E.cy);
  }
  if (All) Kept = S;
  return S;
}

int TzvBarControl::MinWidth(TzvBarDockingStyle AStyle) {
  TMeasuring Measuring(this);
  TzvBarManager* M = BarManager();
  int MdiW = MDIAreaWidth();
  if (AStyle == dsTop || AStyle == dsBottom) {
    // Along a horizontal dock the minimum is the first link, the MDI area and the chevron. A first
    // link 23 long, an MDI area of 50 and a chevron give 23+50+11 = 84.
    int First = FItemLinks && FItemLinks->VisibleCount() > 0 ? RowSize(1, true, false).cx : (M ? M->ButtonWidth() : 0);
    // RowSize counted a group space before the first link; a lone first link has no gap before it.
    if (FItemLinks && FItemLinks->VisibleCount() > 0 && FItemLinks->VisibleItems(0)->BeginGroup()) First -= GroupSpace;
    return First + MdiW + (HasChevron() ? Chevron : 0);
  }
  // On the other sides and floating, the minimum width is the widest link, or the MDI area if that
  // is wider.
  return std::max(WidestControl(), MdiW);
}

int TzvBarControl::MinHeight(TzvBarDockingStyle AStyle) {
  TMeasuring Measuring(this);
  TzvBarManager* M = BarManager();
  int MdiH = MDIAreaHeight();
  if (AStyle == dsLeft || AStyle == dsRight) {
    // Same as MinWidth, along the height of a vertical dock.
    int First = FItemLinks && FItemLinks->VisibleCount() > 0 ? RowSize(1, true, true).cx : (M ? M->ButtonHeight() : 0);
    if (FItemLinks && FItemLinks->VisibleCount() > 0 && FItemLinks->VisibleItems(0)->BeginGroup()) First -= GroupSpace;
    return First + MdiH + (HasChevron() ? Chevron : 0);
  }
  // Floating, the MDI strip sits below the links, so the heights add up.
  if (AStyle == dsNone) return TallestControl() + MdiH;
  // Docked on top or bottom, the MDI buttons sit beside the links, so the taller of the two wins.
  return std::max(TallestControl(), MdiH);
}

int TzvBarControl::MaxWidth(TzvBarDockingStyle AStyle) {
  TMeasuring Measuring(this);
  int MdiW = MDIAreaWidth();
  int W;
  if (AStyle == dsLeft || AStyle == dsRight) {
    W = std::max(WidestControl(), MdiW);
  } else {
    // Every link is shown before the full row is measured, so the maximum counts all of them.
    ShowAllLinks();
    W = FItemLinks ? RowSize(FItemLinks->VisibleCount(), true, false).cx : 0;
    // Docked, the full row adds the MDI area and the chevron. Floating, the MDI buttons sit on
    // their own line, so only the wider of the two counts.
    if (AStyle != dsNone)
      W += MdiW + (HasChevron() ? Chevron : 0);
    else
      W = std::max(W, MdiW);
  }
  // The maximum is never below the minimum, for example when the chevron makes the minimum longer
  // than a short row.
  return std::max(W, MinWidth(AStyle));
}

int TzvBarControl::MaxHeight(TzvBarDockingStyle AStyle) {
  TMeasuring Measuring(this);
  int MdiH = MDIAreaHeight();
  int H;
  if (AStyle == dsTop || AStyle == dsBottom) {
    H = std::max(TallestControl(), MdiH);
  } else {
    ShowAllLinks();
    // On a vertical dock or floating, the MDI strip adds to the length of the links.
    H = (FItemLinks ? RowSize(FItemLinks->VisibleCount(), true, true).cx : 0) + MdiH;
    if (AStyle != dsNone && HasChevron()) H += Chevron;
  }
  return std::max(H, MinHeight(AStyle));
}

TSize TzvBarControl::GetDockedSize(TzvBarDockingStyle AStyle, int ALength) {
  TMeasuring Measuring(this);
  bool Vertical = AStyle == dsLeft || AStyle == dsRight;
  int MinAlong = Vertical ? MinHeight(AStyle) : MinWidth(AStyle);
  int MinAcross = Vertical ? MinWidth(AStyle) : MinHeight(AStyle);
  int MdiAlong = Vertical ? MDIAreaHeight() : MDIAreaWidth();
  int MdiAcross = Vertical ? MDIAreaWidth() : MDIAreaHeight();
  // ALength becomes the room for the links alone: it is raised to the minimum, then the MDI strip
  // is taken off. Asking for 300 with a minimum of 84 and an MDI area of 50 leaves 250.
  ALength = std::max(ALength, MinAlong) - MdiAlong;
  ShowAllLinks();
  auto Answer = [&](int Along, int Across) {
    return Vertical ? TSize{Across, Along} : TSize{Along, Across};
  };
  if (!FItemLinks || FItemLinks->VisibleCount() == 0) return Answer(MinAlong, MinAcross);
  TzvBarManager* M = BarManager();
  bool Chev = HasChevron();
  TSize Row{0, 0};
  // Only enhanced managers that use recent items, outside design time, truncate the row; otherwise
  // the full row is reported whatever the length.
  if (M && M->Style() == bmsEnhanced && FItemLinks->UseRecentItems() && !M->IsDesignState()) {
    // As many leading links as fit; the rest are reached through the chevron.
    int Room = ALength - (Chev ? Chevron : 0);
    int N = FItemLinks->VisibleCount();
    // The row grows one link at a time; the first link that passes the room ends it.
    int Shown = N;
    TSize Grown{0, 0};
    for (int I = 0; I < N; ++I) {
      TzvBarItemLink* L = FItemLinks->VisibleItems(I);
      const TSize E = Extent(L);
      int Along = Vertical ? E.cy : E.cx;
      int Across = Vertical ? E.cx : E.cy;
      TSize Next{Grown.cx + Along + (L->BeginGroup() ? GroupSpace : 0), std::max<int>(Grown.cy, Across)};
      // Links 23, 23, 40 and 200 long in a room of 239 keep the first three (86), and the fourth
      // would pass 239, so Shown is 3.
      if (Next.cx > Room) {
        Shown = I;
        break;
      }
      Grown = Next;
    }
    if (Shown == 0)
      Row = {MinAlong - Chevron, MinAcross};
    else
      Row = Grown;
    if (Chev) Row.cx += Chevron;
  } else {
    // Without truncation the full row is the answer at any length.
    Row = RowSize(FItemLinks->VisibleCount(), true, Vertical);
  }
  // The answer is never shorter than the minimum.
  int Along = std::max<int>(MinAlong, Row.cx);
  int Across = Row.cy;
  // The MDI buttons add length and can make the bar thicker than its links.
  if (MdiAlong) {
    Along += MdiAlong;
    Across = std::max(Across, MdiAcross);
  }
  return Answer(Along, Across);
}

TSize TzvBarControl::WrapLines(int AWidth) {
  TSize S{0, 0};
  if (!FItemLinks) return S;
  TMeasuring Measuring(this);
  int N = FItemLinks->VisibleCount();
  // Each extent is taken once, through the pass cache, and both loops below use it.
  std::vector<TSize> Extents(static_cast<size_t>(N));
  for (int I = 0; I < N; ++I) Extents[size_t(I)] = Extent(FItemLinks->VisibleItems(I));
  auto Width = [&](int I) { return int(Extents[size_t(I)].cx); };
  auto Height = [&](int I) { return int(Extents[size_t(I)].cy); };
  auto Group = [&](int I) { return FItemLinks->VisibleItems(I)->BeginGroup(); };
  std::vector<bool> Break(size_t(N), false);
  int LineStart = 0, LineLength = 0, LastGroup = -1;
  for (int I = 0; I < N; ++I) {
    // The group space counts only inside a line; a group link that starts a line has no gap before
    // it.
    int Add = Width(I) + (Group(I) && I > LineStart ? GroupSpace : 0);
    // The first link of a line always stays, so a link wider than AWidth takes a line of its own
    // instead of looping.
    if (I > LineStart && LineLength + Add > AWidth) {
      // The whole group moves down: the line is cut before its latest group link.
      int Cut = LastGroup > LineStart ? LastGroup : I;
      Break[size_t(Cut)] = true;
      LineStart = Cut;
      LineLength = 0;
      LastGroup = -1;
      // The loop goes on at the cut, so the moved links are measured again as the start of the new
      // line.
      I = Cut - 1;
      continue;
    }
    if (Group(I) && I > LineStart) LastGroup = I;
    LineLength += Add;
  }
  // Sizes of the lines, and the line breaks for the layout.
  int Width0 = 0, Height0 = 0, Line = 0, LineH = 0;
  for (int I = 0; I < N; ++I) {
    bool Starts = I == 0 || Break[size_t(I)];
    // Layout reads these line breaks on a floating bar, so wrapping here decides where its rows
    // start.
    FItemLinks->VisibleItems(I)->Control() ? FItemLinks->VisibleItems(I)->Control()->SetLineBreak(I > 0 && Starts)
                                           : void();
    if (Starts && I > 0) {
      Width0 = std::max(Width0, Line);
      // A group link that starts a line puts the group space between the two lines.
      Height0 += LineH + (Group(I) ? GroupSpace : 0);
      Line = LineH = 0;
    }
    Line += Width(I) + (Group(I) && !Starts ? GroupSpace : 0);
    LineH = std::max(LineH, Height(I));
  }
  Width0 = std::max(Width0, Line);
  Height0 += LineH;
  // The result is never narrower or lower than the floating minimum.
  S.cx = std::max(Width0, MinWidth(dsNone));
  // An empty bar is still a button high: its body is where commands are dropped onto it.
  S.cy = std::max(Height0 + MDIAreaHeight(), MinHeight(dsNone));
  return S;
}

TSize TzvBarControl::GetFloatingSizeForWidth(int AWidth) {
  TMeasuring Measuring(this);
  ShowAllLinks();
  // Besides the size, this sets the controls' line breaks for the width that is used.
  return WrapLines(std::max(AWidth, MinWidth(dsNone)));
}

TSize TzvBarControl::GetFloatingSizeForHeight(int AHeight) {
  TMeasuring Measuring(this);
  int Min = MinWidth(dsNone);
  // Starts from the widest layout (one line if it fits) and narrows until the wrapped height
  // reaches AHeight.
  TSize S = GetFloatingSizeForWidth(MaxWidth(dsNone));
  while (S.cy < AHeight) {
    // Each try is one pixel narrower than the last wrapped width. Links 40, 40, 40 wrapped at 120
    // give 120; trying 119 wraps to 80 wide and two lines high.
    int W = S.cx - 1;
    if (W < Min) break;
    TSize Next = GetFloatingSizeForWidth(W);
    // When narrowing no longer changes the wrapped width, nothing narrower helps.
    if (Next.cx == S.cx) break;
    S = Next;
  }
  // The layout follows the answer's line breaks.
  GetFloatingSizeForWidth(S.cx);
  return S;
}

TSize TzvBarControl::GetFloatingSizeForClient(TSize AClient) {
  TSize S = GetFloatingSizeForWidth(AClient.cx);
  // A height of zero or less, or one already matched by wrapping at the width, takes the width's
  // answer.
  if (AClient.cy <= 0 || S.cy == AClient.cy) return S;
  // Sized by its height, a bar may wrap narrower than its window, whose width the caption holds: the
  // rows then follow the height, which the width alone would not give back.
  TSize H = GetFloatingSizeForHeight(AClient.cy);
  // The height's answer is used only when it reaches that height exactly and fits within the
  // client width.
  if (H.cy == AClient.cy && H.cx <= AClient.cx) return H;
  // Otherwise the width decides again, which also sets the line breaks back to it.
  return GetFloatingSizeForWidth(AClient.cx);
}

TSize TzvBarControl::GetSizeForStyle(TzvBarDockingStyle AStyle) {
  if (AStyle == dsNone) {
    // A floating bar with a stored client size is laid out for it again.
    if (FBar && FBar->FloatClientWidth() > 0)
      return GetFloatingSizeForClient({FBar->FloatClientWidth(), FBar->FloatClientHeight()});
    return GetFloatingSizeForWidth(MaxWidth(dsNone));
  }
  bool Vertical = AStyle == dsLeft || AStyle == dsRight;
  // Docked, the size is asked at the longest length, which is the full row.
  return GetDockedSize(AStyle, Vertical ? MaxHeight(AStyle) : MaxWidth(AStyle));
}

TPoint TzvBarControl::GetGrabPoint(TzvBarDockingStyle AStyle) {
  TzvBarManager* M = BarManager();
  TSize S = GetSizeForStyle(AStyle);
  int W = S.cx + (M ? M->GetBarNonClientWidth(AStyle) : 0);
  int H = S.cy + (M ? M->GetBarNonClientHeight(AStyle) : 0);
  // The grab point scales to the new shape. Grabbed 30 pixels into a 120-wide window, a 60-wide
  // shape puts the pointer at 15.
  return {MulDiv(W, FGrabOffsetX, FGrabSizeX), MulDiv(H, FGrabOffsetY, FGrabSizeY)};
}

void TzvBarControl::SetDockPlace(int APos, int ATop, int ALength, int AThickness, int AMinLength, int AMaxLength) {
  // Stores the place and the length limits that the dock worked out for this bar.
  FDockPos = APos;
  FDockTop = ATop;
  FDockLength = ALength;
  FDockThickness = AThickness;
  FDockMinLength = AMinLength;
  FDockMaxLength = AMaxLength;
}

// ---- layout ----

void TzvBarControl::Layout() {
  // FInLayout blocks re-entry, since measuring or setting item rectangles can lead back here.
  if (!FItemLinks || !HandleAllocated() || FInLayout) return;
  TFlagScope<bool> Guard(FInLayout, true);
  TMeasuring Measuring(this);
  TRect Client = ClientRect();
  bool Floating = FDockingStyle == dsNone;
  bool Vertical = IsVertical();
  // Docked, the room along leaves out the chevron and the MDI area. A 300-wide top bar with a
  // chevron and MDI buttons leaves 300-11-50 = 239.
  int Avail = Floating ? Client.Width()
              : Vertical ? Client.Height() - (HasChevron() ? Chevron : 0) - MDIAreaHeight()
                         : Client.Width() - (HasChevron() ? Chevron : 0) - MDIAreaWidth();
  // Docked links are centred in the bar's thickness; floating rows are stacked from the top.
  int Across = Floating ? 0 : Vertical ? Client.Width() : Client.Height();
  int N = FItemLinks->ShownCount();
  // One row height per shown link. GetItemRect and Paint read these to span and centre floating
  // items.
  FRowHeights.assign(size_t(N), 0);
  int RowLength = 0, RowTop = 0, RowHeight = 0, RowFirst = 0;
  bool Stopped = false;
  // Centres each link of a finished floating row in the row's height: a 16-high link in a 22-high
  // row moves down 3.
  auto FinishRow = [&](int End) {
    for (int J = RowFirst; J < End; ++J) {
      TzvBarItemLink* L = FItemLinks->ShownItems(J);
      TRect R = L->ItemRect();
      OffsetRect(&R, 0, (RowHeight - R.Height()) / 2);
      L->SetItemRect(R);
      FRowHeights[size_t(J)] = RowHeight;
    }
  };
  for (int I = 0; I < N; ++I) {
    TzvBarItemLink* L = FItemLinks->ShownItems(I);
    // Once a docked row overflows, every later link gets an empty rectangle, which Paint and hit
    // testing skip.
    if (Stopped) {
      L->SetItemRect(TRect{});
      continue;
    }
    if (!L->Control()) L->CreateControl();
    TzvBarItemControl* C = L->Control();
    if (!C) continue;
    // Cleared before layout; the row ends are marked below.
    C->SetRowEnd(false);
    const TSize E = Extent(L);
    int W = E.cx, H = E.cy;
    int Along = Vertical ? H : W;
    int Sep = L->BeginGroup() && RowLength > 0 ? GroupSpace : 0;
    // A new row starts when the link would overflow, or, when floating, where WrapLines set a line
    // break. A link starting an empty row never overflows.
    bool NewRow = RowLength > 0 && (RowLength + Sep + Along > Avail || (Floating && C->LineBreak()));
    if (NewRow) {
      // A docked bar has only one row: the overflowing link and all after it are hidden.
      if (!Floating) {
        Stopped = true;
        L->SetItemRect(TRect{});
        continue;
      }
      // The link before the break ends its row, which GetDropTarget uses for drops in the free
      // space beside it.
      FItemLinks->ShownItems(I - 1)->Control()->SetRowEnd(true);
      FinishRow(I);
      // A group link that starts a row adds the group space between the rows.
      RowTop += RowHeight + (L->BeginGroup() ? GroupSpace : 0);
      RowLength = RowHeight = 0;
      RowFirst = I;
      Sep = 0;
    }
    TRect R;
    if (Floating)
      R = Bounds(RowLength + Sep, RowTop, W, H);
    else if (Vertical)
      R = Bounds((Across - W) / 2, RowLength + Sep, W, H);
    else
      R = Bounds(RowLength + Sep, (Across - H) / 2, W, H);
    L->SetItemRect(R);
    RowLength += Sep + Along;
    // Docked, every link spans the bar's thickness; floating, the row is as high as its tallest
    // link.
    RowHeight = std::max(RowHeight, Floating ? H : Across);
    FRowHeights[size_t(I)] = RowHeight;
  }
  // The last link that got a place ends the last row.
  for (int I = N - 1; I >= 0; --I) {
    TRect Shown = FItemLinks->ShownItems(I)->ItemRect();
    if (TzvBarItemControl* C = FItemLinks->ShownItems(I)->Control(); C && !IsRectEmpty(&Shown)) {
      C->SetRowEnd(true);
      break;
    }
  }
  // The last floating row is centred here, since no later link finishes it.
  if (Floating) FinishRow(N);
}

// After a size change of a fully painted window, the links drawn where they are laid out now keep their
// pixels: only the rest of the window (the chevron, what moved, what the change uncovered) is painted.
void TzvBarControl::KeepPaintedItems() {
  if (!FItemLinks || !HandleAllocated()) return;
  // Layout runs first, so GetItemRect returns the new places to compare with the painted ones.
  Layout();
  const int N = FItemLinks->ShownCount();
  for (int I = 0; I < N && size_t(I) < FPaintedItems.size(); ++I) {
    TzvBarItemLink* L = FItemLinks->ShownItems(I);
    const TPaintedItem& P = FPaintedItems[size_t(I)];
    // An entry is skipped when its link or control changed since the paint, or when it was not
    // drawn.
    if (P.Link != L || P.Control != L->Control() || !P.Control || IsRectEmpty(&P.Rect)) continue;
    // A link that has not moved is taken out of the update region, so its pixels are kept and not
    // drawn again.
    if (GetItemRect(P.Control) == P.Rect) ValidateRect(Handle(), &P.Rect);
  }
}

TRect TzvBarControl::GetItemRect(TzvBarItemControl* AControl) const {
  TRect R = inherited::GetItemRect(AControl);
  if (!FBar || !AControl || IsRectEmpty(&R) || !HandleAllocated()) return R;
  TRect Client = const_cast<TzvBarControl*>(this)->ClientRect();
  // Docked vertically, an item spans the bar's full width; horizontally, its full height.
  if (FDockingStyle == dsLeft || FDockingStyle == dsRight) {
    R.Left = 0;
    R.Right = Client.Right;
  } else if (FDockingStyle != dsNone) {
    R.Top = 0;
    R.Bottom = Client.Bottom;
  } else if (int I = AControl->ItemLink() ? AControl->ItemLink()->ShownIndex() : -1;
             I >= 0 && size_t(I) < FRowHeights.size()) {
    // Floating, an item spans its row's height. A 16-high item in a 22-high row gets Extra = 6,
    // its top moves up 3, and its bottom is set 22 below that.
    int Extra = FRowHeights[size_t(I)] - R.Height();
    R.Top -= Extra / 2;
    R.Bottom = R.Top + FRowHeights[size_t(I)];
  }
  return R;
}

// The separator band before a link belongs to it: a drop there goes beside the separator, not past it.
HRGN TzvBarControl::GetItemRegion(TzvBarItemControl* AControl) const {
  HRGN Region = inherited::GetItemRegion(AControl);
  TRect Band = AControl ? AControl->SeparatorRect() : TRect{};
  if (!IsRectEmpty(&Band)) {
    // The band is joined to the item's region, and the temporary band region is freed; the caller
    // owns the result.
    HRGN BandRegion = CreateRectRgn(Band.Left, Band.Top, Band.Right, Band.Bottom);
    CombineRgn(Region, Region, BandRegion, RGN_OR);
    DeleteObject(BandRegion);
  }
  return Region;
}

// The free space beside a row takes a drop after the row's last link. A docked bar has one row.
TzvBarItemControl* TzvBarControl::GetDropTarget(TPoint P, bool& Outside, bool& Vertical, bool& Before) {
  // A hit on an item wins; the free space is tried only when the base class finds nothing.
  if (TzvBarItemControl* C = inherited::GetDropTarget(P, Outside, Vertical, Before)) return C;
  const TRect Client = ClientRect();
  if (!FItemLinks || !PtInRect(&Client, P)) return nullptr;
  for (int I = 0; I < FItemLinks->ShownCount(); ++I) {
    TzvBarItemControl* C = FItemLinks->ShownItems(I)->Control();
    // Only links that end a row take drops in the space after them.
    if (!C || !C->RowEnd()) continue;
    // Floating, the item rectangle spans its row's height.
    const TRect Row = GetItemRect(C);
    // Docked, any point in the client area means the one row; floating, the point must lie within
    // that row's height.
    if (FDockingStyle != dsNone || (P.Y >= Row.Top && P.Y < Row.Bottom)) {
      Outside = false;
      Before = false;
      return C;
    }
  }
  return nullptr;
}

void TzvBarControl::Rebuild() {
  // Nothing is rebuilt while drawing or the bar is locked, or before the window exists.
  if (FDrawLock || (FBar && FBar->LockUpdate()) || !HandleAllocated()) return;
  TzvBarManager* M = BarManager();
  TzvBarItemLink* Remembered = nullptr;
  // The selected control is destroyed below, so the selection is kept by its link and handed to
  // the new control afterwards.
  if (IsCustomizing() && M && M->SelectedControl() && M->SelectedControl()->Parent() == this) {
    Remembered = M->SelectedControl()->ItemLink();
    M->SetSelectedControl(nullptr);
  }
  DestroyControls();
  if (FMeasureStamp) StartMeasuring();  // the new controls are measured anew
  CreateControls();
  if (Remembered && Remembered->Control() && M) M->SetSelectedControl(Remembered->Control());
  if (FDockingStyle != dsNone) {
    // Docked, the dock lays out all its bars again, since this bar's size may have changed.
    if (TzvDockControl* Dock = DockControl()) Dock->Relayout();
  } else {
    const TRect Client = ClientRect();
    // Floating, the window is resized to the size wrapped for its current client, plus the
    // manager's non-client sizes.
    TSize S = GetFloatingSizeForClient({Client.Width(), Client.Height()});
    if (M)
      SetWindowPos(Handle(), nullptr, 0, 0, S.cx + M->GetBarNonClientWidth(dsNone),
                   S.cy + M->GetBarNonClientHeight(dsNone), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  Layout();
  Invalidate();
}

void TzvBarControl::Repaint() {
  // A locked bar does not repaint.
  if (FBar && FBar->LockUpdate()) return;
  inherited::Repaint();
}

void TzvBarControl::RepaintNC() {
  // WMNCPaint ignores the region in WParam and paints the whole frame.
  if (HandleAllocated()) SendMessage(Handle(), WM_NCPAINT, 0, 0);
}

// ---- docking style ----

void TzvBarControl::ChangeDockingStyle(TzvBarDockingStyle AStyle) {
  // A bar outside a bars collection, or a control being destroyed, does not change its side.
  if (!FBar || !FBar->Bars() || ComponentState().Contains(csDestroying)) return;
  // FRecreating keeps WMWindowPosChanged from storing a place, WMDestroy from queueing a restore,
  // and WM_SIZE and font changes from laying out the half-made window.
  TFlagScope<bool> Guard(FRecreating, true);
  if (FLiveMoving) {
    // The window in use is parked and the kept one of the new kind taken over.
    if (HandleAllocated()) DetachHandle();
    SetDockingStyle(AStyle);
    SetParent(AStyle == dsNone ? nullptr : FBar->Bars()->DockControls(AStyle));
    // The parked docked window leaves the dock while the bar floats.
    if (AStyle == dsNone && FDockedHandle) ::SetParent(FDockedHandle, nullptr);
    // HandleNeeded goes through CreateWindowHandle, which takes over the kept window of the new
    // kind.
    HandleNeeded();
    // SWP_FRAMECHANGED makes Windows send WM_NCCALCSIZE, so the frame of the new kind takes
    // effect.
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Rebuild();
    return;
  }
  // Outside a live move the window is destroyed and made again with the new style and parent.
  if (HandleAllocated()) DestroyHandle();
  SetDockingStyle(AStyle);
  if (AStyle == dsNone) {
    SetParent(nullptr);
    HandleNeeded();
  } else {
    SetParent(FBar->Bars()->DockControls(AStyle));
    HandleNeeded();
  }
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
               SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TzvBarControl::SetLiveMoving(bool Value) {
  if (FLiveMoving == Value) return;
  // The flag is set before MakeKeptWindows, so CreateWindowHandle takes kept windows over.
  FLiveMoving = Value;
  // Item edit windows do not survive the window changes of a move; the rebuild at its end makes them
  // again.
  if (Value && FItemLinks)
    for (int I = 0; I < FItemLinks->VisibleCount(); ++I)
      if (auto* W = dynamic_cast<TzvBarWinControl*>(FItemLinks->VisibleItems(I)->Control())) W->DestroyWnd();
  if (Value) {
    // Both kinds of window are made at the start of the move, so changing sides while moving never
    // creates a window.
    MakeKeptWindows();
    return;
  }
  // At the end the parked window goes, the final place is stored, and the edit windows are made
  // again by the rebuild.
  FreeKeptWindow();
  StorePlace();
  Rebuild();
}

void TzvBarControl::MakeKeptWindows() {
  // Needs an existing window and a bars collection to find a dock for the docked kind.
  if (!HandleAllocated() || !FBar || !FBar->Bars()) return;
  TFlagScope<bool> Guard(FRecreating, true);
  TzvBarDockingStyle Style = FDockingStyle;
  TWinControl* OldParent = Parent();
  // The current window is detached from the control, still live, while the other kind is made.
  HWND Current = DetachHandle();
  // The other kind, made at once and parked hidden: a docked window is made as for the left side and
  // then taken off any parent.
  SetDockingStyle(Style == dsNone ? dsLeft : dsNone);
  SetParent(Style == dsNone ? FBar->Bars()->DockControls(dsLeft) : nullptr);
  HandleNeeded();
  // The new window of the other kind is detached too, and hidden until a side change takes it
  // over.
  HWND Other = DetachHandle();
  ShowWindow(Other, SW_HIDE);
  if (Style == dsNone) {
    ::SetParent(Other, nullptr);
    // Floating now: the current window is the floating one, and the unparented window is the
    // docked one.
    FFloatingHandle = Current;
    FDockedHandle = Other;
  } else {
    FDockedHandle = Current;
    FFloatingHandle = Other;
  }
  // The original side and parent come back, and HandleNeeded takes the current window over again
  // through CreateWindowHandle, since FLiveMoving and FRecreating are both set.
  SetDockingStyle(Style);
  SetParent(OldParent);
  HandleNeeded();
  Rebuild();
}

void TzvBarControl::FreeKeptWindow() {
  HWND InUse = HandleAllocated() ? Handle() : nullptr;
  // Both kept handles are cleared on every call, whether or not their windows were destroyed.
  for (HWND* Kept : {&FDockedHandle, &FFloatingHandle}) {
    // The parked window has its class procedure back: destroying it reaches no control.
    if (*Kept && *Kept != InUse && IsWindow(*Kept) && !FindControl(*Kept)) DestroyWindow(*Kept);
    *Kept = nullptr;
  }
}

void TzvBarControl::StorePlace() {
  if (!FBar || !HandleAllocated()) return;
  if (FDockingStyle != dsNone) {
    // Docked: the side, the row, whether the bar is alone on its row, and the position within the
    // dock are recorded.
    FBar->SetDockedDockingStyle(FDockingStyle);
    // FWasDocked lets ToggleDocking return the bar to this side instead of the top.
    FBar->FWasDocked = true;
    if (TzvDockControl* Dock = DockControl()) {
      int Row = Dock->RowIndexOf(this);
      if (Row >= 0) {
        FBar->SetRow(Row);
        FBar->SetOneOnRow(Dock->Rows(Row)->Cols.size() == 1);
      }
    }
    FBar->SetDockedLeft(Left());
    FBar->SetDockedTop(Top());
  } else {
    // Floating: the screen position and the client size are recorded; GetSizeForStyle lays the bar
    // out for that size again.
    TRect R{};
    GetWindowRect(Handle(), &R);
    FBar->SetFloatLeft(R.Left);
    FBar->SetFloatTop(R.Top);
    TRect C = ClientRect();
    FBar->SetFloatClientWidth(C.Width());
    FBar->SetFloatClientHeight(C.Height());
  }
}

// ---- painting ----

void TzvBarControl::DrawItem(TzvBarItemControl* AControl) {
  inherited::DrawItem(AControl);
  // A locked bar draws only what the base class draws.
  if (FBar && FBar->LockUpdate()) return;
  HDC DC = Canvas()->Handle();
  TRect R = GetItemRect(AControl);
  // The saved state holds none of the canvas's objects, so the item may change them (a state that
  // holds an object keeps it from being deleted), and the canvas selects its own again afterwards.
  Canvas()->Refresh();
  int Saved = SaveDC(DC);
  // The item draws clipped to its rectangle, so it cannot paint over its neighbours.
  IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
  AControl->Draw(R, IsRotatedBar(this) ? 2 : 0);
  RestoreDC(DC, Saved);
  Canvas()->Refresh();
  // The customizing frame is drawn after the restore, outside the item's clip.
  DrawCustomizingFrame(AControl);
}

TRect TzvBarControl::ChevronRect() const {
  // No window means no rectangle.
  if (!HandleAllocated()) return TRect{};
  TRect C = const_cast<TzvBarControl*>(this)->ClientRect();
  TzvBarManager* M = BarManager();
  bool Enhanced = M && M->Style() == bmsEnhanced;
  switch (FDockingStyle) {
    case dsTop:
    case dsBottom: {
      int R = C.Right - MDIAreaWidth();
      // Along the bottom, the chevron sits just before the MDI area: full thickness on an enhanced
      // manager, else only the top 9 pixels.
      return TRect{R - Chevron, 0, R, Enhanced ? C.Bottom : 9};
    }
    case dsLeft:
    case dsRight: {
      int B = C.Bottom - MDIAreaHeight();
      // On a vertical bar it sits above the MDI area: across the full width when enhanced, else in
      // the right 9 pixels.
      return TRect{Enhanced ? 0 : C.Right - 9, B - Chevron, C.Right, B};
    }
    // Floating bars have no chevron in the client area; DrawNonClient draws theirs in the caption.
    default: return TRect{};
  }
}

void TzvBarControl::DrawChevron(HDC DC) {
  // Nothing is drawn for a floating bar, whose chevron lives in the caption.
  if (!HasChevron() || FDockingStyle == dsNone) return;
  TRect R = ChevronRect();
  TzvBarManager* M = BarManager();
  FillRect(DC, &R, GetSysColorBrush(COLOR_BTNFACE));
  bool Vertical = IsVertical();
  if (M && M->Style() == bmsEnhanced) {
    // FMarkState 1 is hot (raised edge) and 2 is pressed (sunken edge).
    if (FMarkState == 1) DrawEdge(DC, &R, BDR_RAISEDINNER, BF_RECT);
    if (FMarkState == 2) DrawEdge(DC, &R, BDR_SUNKENOUTER, BF_RECT);
    // The brush and pen are selected so the polygon below is filled and outlined in text colour.
    HBRUSH B = GetSysColorBrush(COLOR_BTNTEXT);
    HGDIOBJ OldBrush = SelectObject(DC, B);
    HPEN Pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ OldPen = SelectObject(DC, Pen);
    TPoint T[3];
    if (Vertical)
      T[0] = {R.Left + 5, R.Top + 3}, T[1] = {R.Left + 5, R.Top + 7}, T[2] = {R.Left + 3, R.Top + 5};
    else
      T[0] = {R.Left + 3, R.Bottom - 7}, T[1] = {R.Left + 7, R.Bottom - 7}, T[2] = {R.Left + 5, R.Bottom - 5};
    // A small filled arrow, pointing down on horizontal bars.
    Polygon(DC, T, 3);
    SelectObject(DC, OldPen);
    SelectObject(DC, OldBrush);
    DeleteObject(Pen);
  }
  // The stroke mark shows only when links were cut off.
  if (!FTruncated) return;
  // The hidden-links mark: two small chevron strokes.
  HPEN Pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ Old = SelectObject(DC, Pen);
  auto Line = [&](std::initializer_list<TPoint> Pts) {
    auto It = Pts.begin();
    MoveToEx(DC, It->X, It->Y, nullptr);
    for (++It; It != Pts.end(); ++It) LineTo(DC, It->X, It->Y);
  };
  if (!Vertical) {
    for (int P : {R.Left + 2, R.Left + 6}) {
      Line({{P, 4}, {P + 2, 6}, {P - 1, 9}});
      Line({{P + 1, 4}, {P + 3, 6}, {P, 9}});
    }
  } else {
    // Vertical: the strokes sit 8 pixels from the right edge of the client area.
    int X0 = ClientRect().Width() - 8;
    for (int P : {R.Bottom - 9, R.Bottom - 5}) {
      Line({{X0, P}, {X0 + 2, P + 2}, {X0 + 5, P - 1}});
      Line({{X0, P + 1}, {X0 + 2, P + 3}, {X0 + 5, P}});
    }
  }
  SelectObject(DC, Old);
  DeleteObject(Pen);
}

void TzvBarControl::Paint() {
  TzvBarManager* M = BarManager();
  TCustomForm* Form = M ? M->OwnerForm() : nullptr;
  // Rebuilt on every paint; KeepPaintedItems compares a later layout with this list.
  FPaintedItems.clear();
  // Nothing is painted while drawing is locked or while the form's window is hidden.
  if (FDrawLock || (Form && Form->HandleAllocated() && !IsWindowVisible(Form->Handle()))) return;
  // Layout runs first, so the item rectangles match the current client size.
  Layout();
  HDC DC = Canvas()->Handle();
  TRect Client = ClientRect();
  FillRect(DC, &Client, GetSysColorBrush(COLOR_BTNFACE));
  if (!FItemLinks) return;
  bool Vertical = IsVertical();
  FPaintedItems.reserve(size_t(FItemLinks->ShownCount()));
  for (int I = 0; I < FItemLinks->ShownCount(); ++I) {
    TzvBarItemLink* L = FItemLinks->ShownItems(I);
    TzvBarItemControl* C = L->Control();
    TRect R = L->ItemRect();
    // Each shown link is recorded, even one outside the paint region, so the list lines up with
    // the shown indexes KeepPaintedItems walks.
    FPaintedItems.push_back({L, C, C && !IsRectEmpty(&R) ? GetItemRect(C) : TRect{}});
    if (!C || IsRectEmpty(&R)) continue;
    // Only what the paint region reaches is drawn again; the rest of the window keeps its pixels.
    if (RectVisible(DC, &FPaintedItems.back().Rect)) DrawItem(C);
    // The separator band is cleared and set again below only where a separator is drawn;
    // GetItemRegion reads it.
    C->SetSeparatorRect(TRect{});
    if (!L->BeginGroup()) continue;
    // The separator lies across the bar on a vertical bar, and floating when the link starts a
    // later row at the left edge; otherwise it stands upright before the link.
    bool Horizontal = (FDockingStyle == dsNone && R.Left == 0 && R.Top > 0) || Vertical;
    TRect Band;
    if (Horizontal) {
      int Bottom = R.Top;
      // Floating, the band sits above the row, not above the centred link, so the row's centring
      // offset is taken back.
      if (FDockingStyle == dsNone && size_t(I) < FRowHeights.size()) Bottom -= (FRowHeights[size_t(I)] - R.Height()) / 2;
      Band = TRect{0, Bottom - GroupSpace, Client.Right, Bottom};
      // A vertical bar's first link with no room above it gets no separator.
      if (I == 0 && Vertical && R.Top < GroupSpace) continue;
    } else {
      // A link with less than the group space to its left gets no separator.
      if (R.Left < GroupSpace) continue;
      int H = size_t(I) < FRowHeights.size() && FDockingStyle == dsNone ? FRowHeights[size_t(I)] : Client.Height();
      // Floating, the band spans the row's height; docked, the full client height.
      int Top = FDockingStyle == dsNone ? R.Top - (H - R.Height()) / 2 : 0;
      Band = TRect{R.Left - GroupSpace, Top, R.Left, Top + H};
    }
    TRect Etch = Band;
    if (Horizontal)
      InflateRect(&Etch, 0, -2);
    else
      InflateRect(&Etch, -2, 0);
    // The etched line is inset 2 pixels from the band's ends.
    DrawEdge(DC, &Etch, EDGE_ETCHED, Horizontal ? BF_TOP : BF_LEFT);
    C->SetSeparatorRect(Band);
  }
  // The chevron and buttons are drawn after the links, over anything a link painted in their
  // place.
  DrawChevron(DC);
  DrawLoneCloseButton(DC);
  DrawMDIButtons(DC);
}

void TzvBarControl::DrawLoneCloseButton(HDC DC) {
  TRect R = LoneCloseButtonRect();
  if (IsRectEmpty(&R)) return;
  // Pushed only while this lone button, index -1, is held and hot.
  bool Pushed = MDIButtonDown && MDIButtonHot && MDIButtonIndex < 0;
  UINT State = UINT(DFCS_CAPTIONCLOSE) | (Pushed ? UINT(DFCS_PUSHED) : 0u);
  TzvBarManager* M = BarManager();
  // Classic managers draw the standard caption button.
  if (!M || !M->FlatCloseButton()) {
    DrawFrameControl(DC, &R, DFC_CAPTION, State);
    return;
  }
  // Flat: the glyph without its own 3-D rim, under a thin raised (or, held, sunken) edge.
  FillRect(DC, &R, GetSysColorBrush(COLOR_BTNFACE));
  int Saved = SaveDC(DC);
  // The 1-pixel inset clip cuts off the frame control's own rim before a thinner edge is drawn
  // around it.
  IntersectClipRect(DC, R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1);
  DrawFrameControl(DC, &R, DFC_CAPTION, State);
  RestoreDC(DC, Saved);
  DrawEdge(DC, &R, Pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
}


// ---- non-client area ----

TRect TzvBarControl::CaptionRect() const {
  TRect W{};
  GetWindowRect(const_cast<TzvBarControl*>(this)->Handle(), &W);
  // In window coordinates: inside the sizing frame, one small caption high.
  return TRect{FrameX(), FrameY(), W.Width() - FrameX(), FrameY() + SmallCaption()};
}

TRect TzvBarControl::CloseButtonRect() const {
  if (!CanClose()) return TRect{};
  TRect C = CaptionRect();
  int S = GetSystemMetrics(SM_CXSMSIZE);
  // A square button one small-caption button wide at the right end of the caption; empty when the
  // bar cannot close.
  return TRect{C.Right - S, C.Top, C.Right, C.Bottom};
}

void TzvBarControl::DrawCloseButton(HDC DC, bool Pushed) {
  // Nothing is drawn for a bar that cannot close.
  TRect R = CloseButtonRect();
  if (IsRectEmpty(&R)) return;
  HBRUSH Frame = CreateSolidBrush(GetSysColor(COLOR_ACTIVECAPTION));
  FrameRect(DC, &R, Frame);
  DeleteObject(Frame);
  TRect Inner = R;
  InflateRect(&Inner, -1, -1);
  DrawFrameControl(DC, &Inner, DFC_CAPTION, UINT(DFCS_CAPTIONCLOSE) | (Pushed ? UINT(DFCS_PUSHED) : 0u));
}

void TzvBarControl::DrawNonClient(HDC DC) {
  TRect W{};
  GetWindowRect(Handle(), &W);
  TRect R{0, 0, W.Width(), W.Height()};
  TzvBarManager* M = BarManager();
  // Docked: a raised edge and the grip on the leading side.
  if (FDockingStyle != dsNone) {
    TRect Band = R;
    // The band inside the edge is filled first, so the edge is drawn over a clean face.
    InflateRect(&Band, -1, -1);
    FillRect(DC, &Band, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(DC, &R, BDR_RAISEDINNER, BF_RECT);
    int GripSize = M ? M->GripSize() : 9;
    int Offset = M ? M->GripOffset() : 2;
    bool Enhanced = M && M->Style() == bmsEnhanced;
    auto Grip = [&](int Pos) {
      TRect G;
      // On a vertical bar the grip lies across the top; otherwise it stands upright at the left.
      if (IsVertical())
        G = TRect{2 + (Enhanced ? 1 : 0), 2 + Pos, R.Right - 2 - (Enhanced ? 1 : 0), 2 + Pos + 3};
      else
        G = TRect{2 + Pos, 2 + (Enhanced ? 1 : 0), 2 + Pos + 3, R.Bottom - 2 - (Enhanced ? 1 : 0)};
      DrawEdge(DC, &G, BDR_RAISEDINNER, BF_RECT);
      if (!Enhanced) {
        if (IsVertical())
          SetPixel(DC, G.Right - 1, G.Top, GetSysColor(COLOR_BTNHIGHLIGHT));
        else
          SetPixel(DC, G.Left, G.Bottom - 1, GetSysColor(COLOR_BTNHIGHLIGHT));
      }
    };
    (void)GripSize;
    Grip(Offset);
    // Classic managers draw two grip bars 3 pixels apart; enhanced managers draw one.
    if (!Enhanced) Grip(Offset + 3);
    return;
  }
  // Floating: frame, caption band, caption text, close button.
  FillRect(DC, &R, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(DC, &R, EDGE_RAISED, BF_RECT);
  // Without a caption, only the raised frame is drawn.
  if (!FHasCaption) return;
  TRect Cap = CaptionRect();
  HBRUSH CapBrush = CreateSolidBrush(GetSysColor(COLOR_ACTIVECAPTION));
  FillRect(DC, &Cap, CapBrush);
  DeleteObject(CapBrush);
  // The caption text leaves 16 pixels for the chevron arrow when there is one.
  int TextLeft = Cap.Left + (HasChevron() ? 16 : 2);
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, GetSysColor(COLOR_CAPTIONTEXT));
  HGDIOBJ OldFont = SelectObject(DC, Font()->Handle());
  // The text stops before the close button and is cut off with an ellipsis.
  TRect Text{TextLeft, Cap.Top, Cap.Right - (CanClose() ? GetSystemMetrics(SM_CXSMSIZE) : 0), Cap.Bottom};
  std::string Caption = FBar ? FBar->Caption() : std::string();
  DrawText(DC, Caption.c_str(), int(Caption.size()), &Text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  SelectObject(DC, OldFont);
  if (HasChevron()) {
    int Y = (Cap.Top + Cap.Bottom) / 2 - 1;
    HPEN Pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_CAPTIONTEXT));
    HGDIOBJ OldPen = SelectObject(DC, Pen);
    HGDIOBJ OldBrush = SelectObject(DC, GetSysColorBrush(COLOR_CAPTIONTEXT));
    // The caption arrow lies in the left 12 pixels, which hit testing and the hot timer treat as
    // the chevron.
    TPoint T[3] = {{Cap.Left + 3, Y}, {Cap.Left + 9, Y}, {Cap.Left + 6, Y + 3}};
    Polygon(DC, T, 3);
    SelectObject(DC, OldBrush);
    SelectObject(DC, OldPen);
    DeleteObject(Pen);
  }
  // The close button is drawn at rest; RunCloseButtonLoop redraws it pushed while held.
  DrawCloseButton(DC, false);
}

void TzvBarControl::WMNCCalcSize(TMessage& M) {
  auto* R = reinterpret_cast<TRect*>(M.LParam);
  // Result 0 keeps the adjusted rectangle as the new client area.
  M.Result = 0;
  if (!R) return;
  if (FDockingStyle != dsNone) {
    // Docked: a 2-pixel edge all round, then the grip on the leading side. The grip size is 9
    // without a manager.
    InflateRect(R, -2, -2);
    TzvBarManager* Mgr = BarManager();
    int Grip = Mgr ? Mgr->GripSize() : 9;
    if (IsVertical())
      R->Top += Grip;
    else
      R->Left += Grip;
    return;
  }
  // Floating: the sizing frame, then the caption band plus 2 pixels above the client and small
  // margins on the other sides.
  InflateRect(R, -FrameX(), -FrameY());
  if (FHasCaption) {
    R->Left += 4;
    R->Right -= 4;
    R->Top += SmallCaption() + 2;
    R->Bottom -= 1;
  }
}

void TzvBarControl::WMNCPaint(TMessage& M) {
  M.Result = 0;
  if (!HandleAllocated()) return;
  HDC DC = GetWindowDC(Handle());
  TPoint O = ClientToScreen({0, 0});
  TRect W{};
  GetWindowRect(Handle(), &W);
  TRect C = ClientRect();
  // The client rectangle is moved into window coordinates and clipped out, so the frame drawing
  // never covers the links.
  OffsetRect(&C, O.X - W.Left, O.Y - W.Top);
  int Saved = SaveDC(DC);
  ExcludeClipRect(DC, C.Left, C.Top, C.Right, C.Bottom);
  DrawNonClient(DC);
  RestoreDC(DC, Saved);
  ReleaseDC(Handle(), DC);
}

// ---- hit testing ----

void TzvBarControl::WMNCHitTest(TMessage& M) {
  if (!FBar) {
    inherited::WMNCHitTest(M);
    return;
  }
  // LParam holds signed screen coordinates, negative on monitors left of or above the primary one.
  TPoint S{short(LOWORD(M.LParam)), short(HIWORD(M.LParam))};
  TRect W{};
  GetWindowRect(Handle(), &W);
  TPoint P = ScreenToClient(S);
  TRect Client = ClientRect();
  // FLastHitTest is the real verdict that the mouse handlers read; M.Result may still say HTCLIENT
  // so the control gets the messages itself.
  FLastHitTest = 0;
  auto ClientAnswer = [&] {
    M.Result = HTCLIENT;
    TzvBarItemControl* C = ItemAtPos(P);
    // An item counts as selectable when customizing (anything can be picked) or when its item can
    // be selected.
    bool Selectable = C && (IsCustomizing() || (C->Item() && C->Item()->CanSelect()));
    TRect Chev = ChevronRect();
    TzvBarManager* Mgr = BarManager();
    TRect Close = LoneCloseButtonRect();
    // Buttons, the enhanced chevron and selectable items keep the press; empty space counts as
    // caption, so a press there starts a drag.
    if (Selectable || PtInRect(&Close, P) || MDIButtonAt(P) >= 0)
      FLastHitTest = HTCLIENT;
    else if ((Mgr && Mgr->Style() == bmsEnhanced && HasChevron() && PtInRect(&Chev, P)))
      FLastHitTest = HTCLIENT;
    else
      FLastHitTest = HTCAPTION;
  };
  if (FDockingStyle != dsNone) {
    if (PtInRect(&Client, P)) {
      ClientAnswer();
    } else {
      bool Grip = IsVertical() ? P.Y < 0 : P.X < 0;
      FLastHitTest = Grip ? HTCAPTION : HTBORDER;
      // Docked, Windows always sees client; only FLastHitTest separates the grip, which starts a
      // drag, from the edge.
      M.Result = HTCLIENT;
    }
    return;
  }
  TPoint WP{S.X - W.Left, S.Y - W.Top};
  int FX = FrameX(), FY = FrameY();
  // The sizing frame of a floating bar.
  if (WP.X < FX || WP.X >= W.Width() - FX || WP.Y < FY || WP.Y >= W.Height() - FY) {
    // Corners size along one axis only.
    if (WP.Y < FY)
      M.Result = HTTOP;
    else if (WP.Y >= W.Height() - FY)
      M.Result = HTBOTTOM;
    else
      M.Result = WP.X < FX ? HTLEFT : HTRIGHT;
    // Floating, the sizing edges are real results, so Windows does the sizing and sends WM_SIZING.
    FLastHitTest = int(M.Result);
    return;
  }
  TRect Cap = CaptionRect();
  if (FHasCaption && PtInRect(&Cap, WP)) {
    TRect Close = CloseButtonRect();
    if (PtInRect(&Close, WP)) {
      // The close button is the one real non-client answer inside the caption, so a press reaches
      // WMNCLButtonDown.
      M.Result = HTCLOSE;
      FLastHitTest = HTCLOSE;
      return;
    }
    M.Result = HTCLIENT;
    // The left 12 pixels of the caption are the chevron outside customizing; the rest of the
    // caption drags.
    FLastHitTest = HasChevron() && !IsCustomizing() && WP.X < Cap.Left + 12 ? HTCLIENT : HTCAPTION;
    return;
  }
  if (PtInRect(&Client, P)) {
    ClientAnswer();
    return;
  }
  // Any other part of the window, such as the caption margins, also drags.
  M.Result = HTCLIENT;
  FLastHitTest = HTCAPTION;
}

// ---- mouse ----

void TzvBarControl::WMMouseActivate(TMessage& M) {
  inherited::WMMouseActivate(M);
  // An inactive bar comes to the top of the z-order without being activated.
  if (!FActive && HandleAllocated())
    SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TzvBarControl::WMLButtonDown(TMessage& M) {
  // A press that should be skipped is dropped here and not passed to the base class.
  if (FSkipNextClick) return;
  TPoint P{short(LOWORD(M.LParam)), short(HIWORD(M.LParam))};
  TzvBarManager* Mgr = BarManager();
  // A press on an edit item's sizing edge starts width sizing with capture; WMMouseMove tracks it.
  if (FEditSizing && IsCustomizing()) {
    FEditSizingWidth = 0;
    SetCapture(Handle());
    return;
  }
  const int MDIButton = MDIButtonAt(P);
  TRect Close = LoneCloseButtonRect();
  const bool OnClose = PtInRect(&Close, P);
  if (!IsCustomizing() && (OnClose || MDIButton >= 0)) {
    // A greyed button takes no press.
    if (MDIButton >= 0 && !MDIButtonEnabled(MDIButton)) return;
    // SetActive(false) may close menus and destroy this control, so it is checked before any field
    // is used.
    TBarControlRef Self = BarControlRef(this);
    if (FActive) SetActive(false);
    if (!IsBarControlAlive(Self)) return;
    MDIButtonDown = true;
    MDIButtonIndex = MDIButton;
    MDIButtonHot = false;
    KeysBlocked = true;  // no key may act while the button is held
    SetMDIButtonHot(true);
    SetCapture(Handle());
    return;
  }
  // A press on caption space with no item under it starts a drag of the bar.
  if (FLastHitTest == HTCAPTION && !ItemAtPos(P)) {
    if (!FBar || !FBar->Bars()) return;
    // The grab point is kept as a fraction of the window, so the pointer keeps its place on the bar
    // when the bar changes its shape.
    TPoint S{};
    GetCursorPos(&S);
    TRect W{};
    GetWindowRect(Handle(), &W);
    // A press 30 pixels into a 120-wide window is kept as 30 of 120, and GetGrabPoint scales it to
    // the bar's new size.
    SetGrab(S.X - W.Left, S.Y - W.Top, W.Width(), W.Height());
    // Open menus close before the drag starts.
    if (ActiveBarControl()) CloseAll();
    FBar->Bars()->DragBar(this);
    return;
  }
  TRect Chev = ChevronRect();
  if (Mgr && Mgr->Style() == bmsEnhanced && HasChevron() && PtInRect(&Chev, P)) {
    // A press on the enhanced chevron toggles it: pressed (2) goes back to hot, and anything else
    // presses it and opens the quick control.
    SetMarkState(FMarkState == 2 ? 1 : 2);
    return;
  }
  TBarControlRef Self = BarControlRef(this);
  TzvBarItemControl* C = ItemAtPos(P);
  const bool Selectable = C && !IsCustomizing() && C->GetEnabled() && C->Item() && C->Item()->CanSelect();
  // In menu mode, a press on another selectable control moves the selection to it first.
  if (Selectable && FActive && C != FSelectedControl) {
    // Selected outside drop-down mode, so the selection alone opens nothing; the press below does.
    FDropDownMode = false;
    SelectItem(C);
    if (!IsBarControlAlive(Self)) return;
  }
  // A press on a control of an idle bar enters menu mode first: the press then opens a title's menu at
  // once, the release over a button clicks it, and a pick from a combo's list closes the list with the
  // chain.
  if (Selectable && !FActive) {
    EnterMenuMode(C);
    if (!IsBarControlAlive(Self)) return;
  }
  // Before the base handling: its press opens a title's menu only in drop-down mode, so one click on a
  // title opens it also when Alt or F10 had made the bar active.
  if (FActive && C && !C->WindowControl()) FDropDownMode = true;
  inherited::WMLButtonDown(M);
}

void TzvBarControl::WMLButtonUp(TMessage& M) {
  TPoint P{short(LOWORD(M.LParam)), short(HIWORD(M.LParam))};
  TBarControlRef Self = BarControlRef(this);
  // A skipped click still lets the base class finish its release.
  if (FSkipNextClick) {
    inherited::WMLButtonUp(M);
    return;
  }
  // The end of width sizing: the frame is removed and capture released before the width is
  // applied.
  if (FEditSizing) {
    int Width = FEditSizingWidth;
    TzvBarItemControl* C = EditSizingControl();
    HideEditSizingFrame();
    FEditSizingWidth = 0;
    FEditSizing = false;
    if (GetCapture() == Handle()) ReleaseCapture();
    if (!IsBarControlAlive(Self)) return;
    if (Width > 0 && C && C->ItemLink()) {
      // The same width only needs a repaint to clear the frame marks; a new width goes to the
      // link.
      if (C->ItemLink()->GetWidth() == Width)
        C->Repaint();
      else
        C->ItemLink()->SetUserWidth(Width);
    }
  } else if (MDIButtonDown) {
    // The index is copied before ReleaseMDIButton clears the pressed state.
    const int Pressed = MDIButtonIndex;
    ReleaseMDIButton();
    if (!IsBarControlAlive(Self)) return;
    // The lone close button acts only if released over itself.
    if (Pressed < 0) {
      TRect Close = LoneCloseButtonRect();
      InvalidateRect(Handle(), &Close, FALSE);
      if (PtInRect(&Close, P))
        if (TzvBarManager* Mgr = BarManager()) Mgr->DoCloseButtonClick();
    } else if (const int Under = MDIButtonAt(P); Under >= 0) {
      Invalidate();
      // An MDI command is sent only when released over the button that was pressed; releasing over
      // another one only repaints.
      if (Under == Pressed)
        if (HWND Child = MDIChild()) SendMessage(Child, WM_SYSCOMMAND, MDICommands[Pressed], 0);
    }
  }
  // The base class sees every release unless this control was destroyed.
  if (IsBarControlAlive(Self)) inherited::WMLButtonUp(M);
}

void TzvBarControl::WMMouseLeave(TMessage& M) {
  // In menu mode (a button held, a title open) the selection stays when the pointer leaves.
  if (!FActive) {
    inherited::WMMouseLeave(M);
    return;
  }
  // In menu mode the leave is handled by the default handler only, so the selection is not
  // cleared.
  DefaultHandler(M);
  // A selected button repaints to keep its look after the pointer leaves.
  if (Is<TzvBarButtonControl>(FSelectedControl)) FSelectedControl->Repaint();
}

void TzvBarControl::WMCaptureChanged(TMessage& M) {
  inherited::WMCaptureChanged(M);
  // Losing capture cancels a held button without its command, and lifts the key block.
  if (MDIButtonDown) {
    MDIButtonDown = false;
    KeysBlocked = false;
    if (HandleAllocated()) Invalidate();
  }
  // Losing capture also ends width sizing, with no width applied.
  if (FEditSizing) EndEditSizing();
}

void TzvBarControl::WMMouseMove(TMessage& M) {
  TPoint P{short(LOWORD(M.LParam)), short(HIWORD(M.LParam))};
  // While a button is held, moves only change whether it draws pushed.
  if (MDIButtonDown) {
    TRect R = MDIButtonIndex < 0 ? LoneCloseButtonRect() : MDIButtonRect(MDIButtonIndex);
    SetMDIButtonHot(PtInRect(&R, P));
    return;
  }
  if (FEditSizing && GetCapture() == Handle()) {
    TzvBarItemControl* C = EditSizingControl();
    if (!C) return;
    TRect R = GetItemRect(C);
    // Width is measured from the edge that stays put. With the item's left at 100, dragging the
    // right edge to 180 gives 80.
    int Width = FEditSizingFromRight ? P.X - R.Left : R.Right - P.X;
    CheckUserWidth(Width);
    // The frame is redrawn only when the width changed.
    if (Width != FEditSizingWidth) ShowEditSizingFrame(Width);
    return;
  }
  inherited::WMMouseMove(M);
  TzvBarManager* Mgr = BarManager();
  // The chevron hover shows only on enhanced managers, with no bar in menu mode and the chevron
  // not pressed.
  if (!Mgr || Mgr->Style() != bmsEnhanced || ActiveBarControl() || FMarkState == 2 || !HasChevron()) return;
  TRect Chev = ChevronRect();
  SetMarkState(PtInRect(&Chev, P) ? 1 : 0);
}

// ---- edit-width sizing (customizing) ----

TzvBarItemControl* TzvBarControl::EditSizingControl() const {
  TzvBarManager* M = BarManager();
  // Width sizing needs customizing on a horizontal bar.
  if (!M || !IsCustomizing() || IsVertical()) return nullptr;
  auto* C = dynamic_cast<TzvBarEditControl*>(M->SelectedControl());
  // Only the manager's selected edit item, when it belongs to this bar and has a link, can be
  // sized.
  return C && C->Parent() == this && C->ItemLink() ? C : nullptr;
}

bool TzvBarControl::EditSizingEdgeUnder(TPoint P, bool& FromRight) const {
  TzvBarItemControl* C = EditSizingControl();
  if (!C) return false;
  constexpr int Grip = 7;
  TRect R = GetItemRect(C);
  if (P.Y < R.Top || P.Y >= R.Bottom) return false;
  // Grips 7 pixels wide sit inside each edge; the right one is checked first, so it wins on an
  // item narrower than two grips.
  if (P.X < R.Right && P.X >= R.Right - Grip) {
    FromRight = true;
    return true;
  }
  if (P.X >= R.Left && P.X < R.Left + Grip) {
    FromRight = false;
    return true;
  }
  return false;
}

void TzvBarControl::WMSetCursor(TMessage& M) {
  // The sizing mode is chosen only while no window holds capture, so it stays fixed during a drag.
  if (!GetCapture()) {
    TPoint S{};
    GetCursorPos(&S);
    // FEditSizingFromRight records which edge the drag will move.
    FEditSizing = EditSizingEdgeUnder(ScreenToClient(S), FEditSizingFromRight);
  }
  if (FEditSizing) {
    ::SetCursor(GetCursorHandle(crzvBarEditSizing));
    // Result 1 tells Windows the cursor was set.
    M.Result = 1;
    return;
  }
  inherited::WMSetCursor(M);
}

// The frame is inverted straight on the screen; putting the screen's own pixels back erases it, so
// whatever repaints beneath it meanwhile is never left inverted.
void TzvBarControl::ShowEditSizingFrame(int AWidth) {
  TzvBarItemControl* C = EditSizingControl();
  if (!C) return;
  // An old frame is erased first; with none yet, the item repaints, which clears any sizing marks.
  if (!IsRectEmpty(&FEditSizingFrame))
    HideEditSizingFrame();
  else
    C->Repaint();
  TRect R = GetItemRect(C);
  if (FEditSizingFromRight)
    R.Right = R.Left + AWidth;
  else
    R.Left = R.Right - AWidth;
  // The rectangle is moved to screen coordinates, because the frame is drawn on the screen's DC.
  MapWindowPoints(Handle(), nullptr, reinterpret_cast<TPoint*>(&R), 2);
  constexpr int Thick = 2;
  HDC DC = GetDC(nullptr);
  // Four inverted bands 2 pixels thick form the outline without overlapping at the corners.
  PatBlt(DC, R.Left, R.Top, R.Width(), Thick, DSTINVERT);
  PatBlt(DC, R.Left, R.Bottom - Thick, R.Width(), Thick, DSTINVERT);
  PatBlt(DC, R.Left, R.Top + Thick, Thick, R.Height() - 2 * Thick, DSTINVERT);
  PatBlt(DC, R.Right - Thick, R.Top + Thick, Thick, R.Height() - 2 * Thick, DSTINVERT);
  ReleaseDC(nullptr, DC);
  FEditSizingFrame = R;
  FEditSizingWidth = AWidth;
}

void TzvBarControl::HideEditSizingFrame() {
  // Without a frame there is nothing to erase.
  if (IsRectEmpty(&FEditSizingFrame)) return;
  TRect R = FEditSizingFrame;
  FEditSizingFrame = TRect{};
  // The field is cleared before the screen is restored, so a repaint during that restore sees no
  // frame.
  RecomposeScreen(&R);
}

void TzvBarControl::EndEditSizing() {
  TzvBarItemControl* C = EditSizingControl();
  HideEditSizingFrame();
  FEditSizing = false;
  FEditSizingWidth = 0;
  // The item repaints to remove any trace of the frame.
  if (C) C->Repaint();
}

void TzvBarControl::WMRButtonDown(TMessage& M) {
  // A right press ends any capture this bar holds, such as a held button.
  if (GetCapture() == Handle()) ReleaseCapture();
  if (IsCustomizing()) SetActive(false);
  TBarControlRef Self = BarControlRef(this);
  inherited::WMRButtonDown(M);
  // While customizing the base class handles the press alone.
  if (!IsBarControlAlive(Self) || IsCustomizing()) return;
  // Outside customizing a right press shows the manager's list of toolbars at the press point on
  // the screen.
  if (TzvBarManager* Mgr = BarManager())
    ShowToolbarsPopup(Mgr, ClientToScreen(TPoint{short(LOWORD(M.LParam)), short(HIWORD(M.LParam))}));
}

void TzvBarControl::WMLButtonDblClk(TMessage& Msg) {
  // A quick second press on the close button is a press of its own.
  TPoint P{short(LOWORD(Msg.LParam)), short(HIWORD(Msg.LParam))};
  if (TRect Close = LoneCloseButtonRect(); !IsCustomizing() && PtInRect(&Close, P)) {
    // Treated as a fresh press, so a fast second click presses the button again.
    WMLButtonDown(Msg);
    return;
  }
  TzvBarManager* M = BarManager();
  // Only a caption double-click toggles, and never at design time.
  if (FLastHitTest != HTCAPTION || !FBar || !M || M->IsDesignState()) return;
  ToggleDocking();
}

void TzvBarControl::ToggleDocking() {
  TzvBar* Bar = FBar;
  TzvBarManager* M = BarManager();
  TzvBars* Bars = Bar->Bars();
  // A docked bar floats; a floating bar goes to the side it last docked on, or to the top if it
  // never docked.
  TzvBarDockingStyle Target = FDockingStyle != dsNone ? dsNone : Bar->FWasDocked ? Bar->DockedDockingStyle() : dsTop;
  // The manager can refuse the target side.
  if (!M->CanDocking(Bar, Target)) return;
  if (Target == dsNone) {
    Bar->SetDockingStyle(dsNone);
    return;
  }
  if (!Bar->FWasDocked) {
    // A bar never docked takes a new last row of its own.
    TzvDockControl* Dock = Bars->DockControls(Target);
    // A bar that never docked gets a new last row (the current row count), alone on it, at the far
    // edge of the dock.
    Bar->SetRow(Dock ? Dock->RowCount() : 0);
    Bar->SetOneOnRow(true);
    Bar->SetDockedLeft(0);
    Bar->SetDockedTop(Dock ? Dock->TotalThickness() : 0);
  }
  Bar->SetDockingStyle(Target);
}

void TzvBarControl::WMNCLButtonDown(TMessage& M) {
  // Open menus close for any non-client press.
  CloseAll();
  if (M.WParam != HTCLOSE) {
    // Other non-client presses, such as sizing edges, go to the default handler.
    DefaultHandler(M);
    return;
  }
  RunCloseButtonLoop();
}

void TzvBarControl::RunCloseButtonLoop() {
  TBarControlRef Self = BarControlRef(this);
  HWND Wnd = Handle();
  // Capture keeps the release within this loop even when the pointer leaves the window.
  SetCapture(Wnd);
  auto Inside = [&] {
    TPoint S{};
    GetCursorPos(&S);
    TRect W{};
    GetWindowRect(Wnd, &W);
    TRect R = CloseButtonRect();
    OffsetRect(&R, W.Left, W.Top);
    return bool(PtInRect(&R, S));
  };
  auto Draw = [&](bool Pushed) {
    HDC DC = GetWindowDC(Wnd);
    DrawCloseButton(DC, Pushed);
    ReleaseDC(Wnd, DC);
  };
  bool Pushed = true;
  Draw(true);
  bool Released = false;
  {
    // The idle context runs while this loop waits for the button's release.
    THeadless::TIdleContext Idle("the release of a toolbar's close button");
    MSG Msg;
    while (GetCapture() == Wnd) {
      // With no message waiting, the loop sleeps until one arrives.
      if (!PeekMessage(&Msg, nullptr, 0, 0, PM_REMOVE)) {
        WaitMessage();
        continue;
      }
      if (Msg.message == WM_QUIT) {
        // WM_QUIT is posted again, so the application's main loop still ends.
        PostQuitMessage(int(Msg.wParam));
        break;
      }
      if (Msg.message == WM_MOUSEMOVE) {
        // The button is redrawn only when the pointer crosses its edge.
        if (Inside() != Pushed) {
          Pushed = !Pushed;
          Draw(Pushed);
        }
        continue;
      }
      // The release decides: the bar closes only when released over the button.
      if (Msg.message == WM_LBUTTONUP) {
        Released = Inside();
        break;
      }
      TranslateMessage(&Msg);
      DispatchMessage(&Msg);
      // Dispatching other messages may destroy this control, so the loop stops at once if it has
      // gone.
      if (!IsBarControlAlive(Self)) return;
    }
  }
  if (GetCapture() == Wnd) ReleaseCapture();
  if (!IsBarControlAlive(Self)) return;
  // A release outside, or a loss of capture, closes nothing; a pushed look is cleared.
  if (!Released) {
    if (Pushed) Draw(false);
    return;
  }
  TzvBar* Bar = FBar;
  TzvBarManager* M = BarManager();
  // The bar is hidden, then the manager is told of the close.
  Bar->SetVisible(false);
  if (M) M->DoBarClose(Bar);
}

// ---- floating size and place ----

void TzvBarControl::WMSizing(TMessage& M) {
  // Result 1 tells Windows the rectangle may have been changed.
  M.Result = 1;
  TzvBarManager* Mgr = BarManager();
  auto* R = reinterpret_cast<TRect*>(M.LParam);
  if (FDockingStyle != dsNone || !Mgr || !R) return;
  int NW = Mgr->GetBarNonClientWidth(dsNone), NH = Mgr->GetBarNonClientHeight(dsNone);
  WPARAM Edge = M.WParam;
  if (Edge == WMSZ_LEFT || Edge == WMSZ_RIGHT) {
    // Left and right edges wrap the links at the new width, and the height follows the rows.
    // Dragged to 130 client pixels, links 40, 40, 40 and 40 wrap to 120 on two rows, and the
    // window snaps to that.
    TSize S = GetFloatingSizeForWidth(R->Width() - NW);
    if (Edge == WMSZ_LEFT)
      R->Left = R->Right - NW - S.cx;
    else
      R->Right = R->Left + NW + S.cx;
    R->Bottom = R->Top + NH + S.cy;
  } else if (Edge == WMSZ_TOP || Edge == WMSZ_BOTTOM) {
    // Top and bottom edges look for the widest layout that reaches the height. Corner edges never
    // occur, since hit testing reports no corners.
    TSize S = GetFloatingSizeForHeight(R->Height() - NH);
    R->Right = R->Left + NW + S.cx;
    if (Edge == WMSZ_TOP)
      R->Top = R->Bottom - NH - S.cy;
    else
      R->Bottom = R->Top + NH + S.cy;
  }
  // The window is moved down so its top stays below CaptionTopLimit.
  if (R->Top < CaptionTopLimit) OffsetRect(R, 0, CaptionTopLimit - R->Top);
}

void TzvBarControl::WMWindowPosChanging(TMessage& M) {
  auto* WP = reinterpret_cast<WINDOWPOS*>(M.LParam);
  if (WP && HandleAllocated()) {
    // Sized where it stands with nothing left to paint: the layout that follows may keep links' pixels.
    const bool Sized = !(WP->flags & SWP_NOSIZE) && (WP->cx != Width() || WP->cy != Height());
    const bool Moved = !(WP->flags & SWP_NOMOVE) && (WP->x != Left() || WP->y != Top());
    // A resize counts as already painted only when the window stays in place, its frame is
    // unchanged and nothing is waiting to be painted; WM_SIZE reads and clears this.
    FResizedPainted = Sized && !Moved && !(WP->flags & SWP_FRAMECHANGED) && !GetUpdateRect(Handle(), nullptr, FALSE);
  }
  // Only floating windows are kept on the screen.
  if (FDockingStyle != dsNone || !WP || !HandleAllocated()) return;
  if ((WP->flags & SWP_NOMOVE) && (WP->flags & SWP_NOSIZE)) return;
  TRect Cur{};
  GetWindowRect(Handle(), &Cur);
  // Missing position or size values come from the current window rectangle.
  int X = WP->flags & SWP_NOMOVE ? Cur.Left : WP->x;
  int Y = WP->flags & SWP_NOMOVE ? Cur.Top : WP->y;
  int W = WP->flags & SWP_NOSIZE ? Cur.Width() : WP->cx;
  int H = WP->flags & SWP_NOSIZE ? Cur.Height() : WP->cy;
  TPoint P{};
  GetCursorPos(&P);
  TRect Area{};
  // The work area of the monitor under the pointer, where the drag is.
  GetWorkArea(P, Area);
  int NX = X, NY = Y;
  // The window is pulled back only when it lies fully off one side: a 100-wide window at x = -150
  // with the area's left at 0 moves to x = 0.
  if (X + W <= Area.Left) NX = Area.Left;
  if (X >= Area.Right) NX = Area.Right - W;
  if (Y + H <= Area.Top) NY = Area.Top;
  if (Y >= Area.Bottom) NY = Area.Bottom - H;
  if (NX == X && NY == Y) return;
  WP->x = NX;
  WP->y = NY;
  // The position change is enforced even for a call that asked not to move.
  WP->flags &= ~UINT(SWP_NOMOVE);
  // With SWP_NOSIZE still set, the size is filled in as well, so the window keeps its current
  // size.
  if (WP->flags & SWP_NOSIZE) WP->cx = W, WP->cy = H;
}

void TzvBarControl::WMWindowPosChanged(TMessage& M) {
  inherited::WMWindowPosChanged(M);
  // A window being made again, or a destroyed control or bar, stores nothing.
  if (FRecreating || ComponentState().Contains(csDestroying) || !FBar) return;
  // Through the bar's setter, which tells the manager: a drag changes the style only here.
  if (FBar->DockingStyle() != FDockingStyle) FBar->SetDockingStyle(FDockingStyle);
  // The setter may free this control's bar link, so it is checked again.
  if (!FBar) return;
  TzvBarManager* Mgr = BarManager();
  // Places are stored only for visible bars, and not during a live move (the move's end stores the
  // final place) or while the manager is being destroyed.
  if (FBar->Visible() && !FLiveMoving && Mgr && !Mgr->IsDestroying()) StorePlace();
}

void TzvBarControl::WMDestroy(TMessage& M) {
  // Timer 1 is the floating chevron's hover timer set by SetMarkState.
  if (HandleAllocated()) KillTimer(Handle(), 1);
  inherited::WMDestroy(M);
  // A floating window that went while its form lives on (the form's window is being made anew) comes
  // back with the form's new window; docked windows are the dock's children and are made again with it.
  TzvBarManager* Mgr = BarManager();
  TCustomForm* Form = Mgr ? Mgr->OwnerForm() : nullptr;
  if (!FRecreating && FBar && FDockingStyle == dsNone && Mgr && !Mgr->IsDestroying() && Form && !Form->ComponentState().Contains(csDestroying) &&
      !ComponentState().Contains(csDestroying))
    Mgr->AddBarToRestore(FBar);
}

// ---- keyboard and menu mode ----

void TzvBarControl::WMKeyDown(TMessage& M) {
  TBarControlRef Self = BarControlRef(this);
  inherited::WMKeyDown(M);
  // The keys below act only while a bar is in menu mode.
  if (!IsBarControlAlive(Self) || !ActiveBarControl()) return;
  WORD Key = WORD(M.WParam);
  TzvBarItemControl* C = FSelectedControl;
  if (Key == VK_ESCAPE) {
    CloseAll();
    return;
  }
  // Only Enter, Up and Down act on the selected control.
  if (!C || (Key != VK_RETURN && Key != VK_UP && Key != VK_DOWN)) return;
  if (auto* Sub = dynamic_cast<TzvBarSubItemControl*>(C)) {
    // An enabled title enters drop-down mode, so moving to another title opens it at once.
    if (C->GetEnabled()) FDropDownMode = true;
    Sub->PressAndClick(false);
  } else if (Key == VK_RETURN) {
    // Other controls act on Enter only.
    C->PressAndClick(false);
  }
}

void TzvBarControl::EnterMenuMode(TzvBarItemControl* AControl) {
  TzvBarManager* M = BarManager();
  if (!FItemLinks || !M) return;
  TzvBarItemLink* First = FItemLinks->FirstSelectable();
  // Without a control the first selectable link is selected; a bar with none does not enter menu
  // mode.
  if (!AControl) AControl = First ? First->Control() : nullptr;
  if (!AControl) return;
  TCustomForm* Form = M->OwnerForm();
  // Cancel mode ends any capture or mouse operation in the form before menu mode starts.
  if (Form) Form->SendCancelMode(nullptr);
  // The focus is kept so ExitMenuMode can give it back.
  FPrevFocus = GetFocus();
  // The form comes forward below, so its own focused control is what gets the focus back: a window of
  // another form would bring that form forward again when menu mode ends.
  if (!M->IsCustomizing() && Form && Form->HandleAllocated() && !FocusInForm(M, FPrevFocus))
    FPrevFocus = Form->ActiveControl() && Form->ActiveControl()->HandleAllocated() ? Form->ActiveControl()->Handle()
                                                                                    : Form->Handle();
  if (!M->IsCustomizing() && Form && Form->HandleAllocated()) {
    // Outside customizing the form comes forward and is activated, so its key messages reach menu
    // mode.
    SetWindowPos(Form->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetActiveWindow(Form->Handle());
  }
  SelectItem(AControl);
  SetActive(true);
  // The manager records this bar as the one driving the keyboard.
  M->FKeyboardBarControl = this;
}

void TzvBarControl::ExitMenuMode() {
  TzvBarManager* M = BarManager();
  // Only the bar that the manager records as the keyboard bar leaves menu mode; calls on any other
  // return at once.
  if (!M || M->FKeyboardBarControl != this) return;
  M->FKeyboardBarControl = nullptr;
  SelectItem(nullptr);
  SetActive(false);
  // Focus goes back only to a visible window and only while the application is active.
  if (FPrevFocus && IsWindowVisible(FPrevFocus) && Application && Application->Active()) ::SetFocus(FPrevFocus);
  FPrevFocus = nullptr;
}

void TzvBarControl::CloseAll() {
  TBarControlRef Self = BarControlRef(this);
  ExitMenuMode();
  // ExitMenuMode may destroy this control, so the base class runs only if it still exists.
  if (IsBarControlAlive(Self)) inherited::CloseAll();
}

void TzvBarControl::SetActive(bool Value) {
  if (!Value && IsCustomizing()) {
    // Also when the bar is not in the chain: a title that a click or a drag opened closes its menu with
    // the chain that menu was the head of, and is drawn at rest again.
    TBarControlRef Self = BarControlRef(this);
    // Clearing the selection may destroy this control.
    SelectItem(nullptr);
    if (!IsBarControlAlive(Self)) return;
  }
  if (!Value && FActive) {
    // An open drop-down closes with the bar.
    if (auto* B = dynamic_cast<TzvBarButtonControl*>(FSelectedControl); B && B->DroppedDown()) B->ControlInactivate(true);
    FDropDownMode = false;
    if (!IsCustomizing()) ExitMenuMode();
    // ExitMenuMode calls SetActive(false) again; when that nested call has already deactivated the
    // bar, nothing is left to do.
    if (!FActive) return;
  }
  inherited::SetActive(Value);
}

void TzvBarControl::SelectItem(TzvBarItemControl* AControl) {
  TzvBarItemControl* Previous = FSelectedControl;
  TBarControlRef Self = BarControlRef(this);
  inherited::SelectItem(AControl);
  // Nothing opens when the control did not change, is already active, or while customizing.
  if (!IsBarControlAlive(Self) || !AControl || AControl == Previous || AControl->Active() || IsCustomizing()) return;
  // In drop-down mode moving to another title opens it at once.
  if (!FDropDownMode) return;
  // Sub-items open their menus by being pressed; other controls are activated.
  if (dynamic_cast<TzvBarSubItemControl*>(AControl))
    AControl->ControlPress(false);
  else
    AControl->ControlActivate(true);
}

void TzvBarControl::SetMarkState(int Value) {
  // The mark does not change while customizing or when the state is the same.
  if (IsCustomizing() || Value == FMarkState) return;
  // The hover timer stops on every change and is set again only for a hot floating chevron.
  if (HandleAllocated()) KillTimer(Handle(), 1);
  FMarkState = Value;
  if (FDockingStyle != dsNone && HandleAllocated()) {
    TRect R = ChevronRect();
    // Docked, only the chevron repaints.
    InvalidateRect(Handle(), &R, FALSE);
  }
  // Floating bars get no mouse move over the caption, so a 50-millisecond timer checks when the
  // pointer leaves the chevron.
  if (Value == 1 && FDockingStyle == dsNone && HandleAllocated()) SetTimer(Handle(), 1, 50, nullptr);
  // The hot chevron shows its hint; going back to rest hides the hint only when no item here or
  // elsewhere is hot.
  if (TzvBarManager* M = BarManager(); M && Value == 1)
    M->UpdateHint(true, LoadStr(SzvBarMoreButtons));
  else if (M && Value == 0 && !FSelectedControl && !HotItemElsewhere())
    M->UpdateHint(false);
  if (Value == 2) {
    TzvBarManager* M = BarManager();
    if (!M || !HandleAllocated()) return;
    // Only one quick control exists at a time; the old one is freed first.
    if (QuickControl) QuickControl->Free();
    TRect R = ChevronRect();
    TPoint TopLeft = ClientToScreen(TPoint{R.Left, R.Top}), BottomRight = ClientToScreen(TPoint{R.Right, R.Bottom});
    // The quick control is placed at the chevron's rectangle in screen coordinates.
    New<TzvBarQuickControl>(M, this)->Place(TRect{TopLeft.X, TopLeft.Y, BottomRight.X, BottomRight.Y});
  } else if (QuickControl && QuickControl->OwnerBarControl() == this) {
    // Leaving the pressed state frees the quick control only if it belongs to this bar.
    QuickControl->Free();
  }
}

// ---- the window procedure ----

void TzvBarControl::WndProc(TMessage& M) {
  // A window made without a bar (a bare link window) keeps the plain frame and hit testing.
  if (!FBar) {
    inherited::WndProc(M);
    return;
  }
  switch (M.Msg) {
    case WM_NCCALCSIZE: WMNCCalcSize(M); return;
    case WM_NCPAINT: WMNCPaint(M); return;
    // Result 1 allows the change, and the frame is repainted in the one style it has, active or
    // not.
    case WM_NCACTIVATE: M.Result = 1; RepaintNC(); return;
    case WM_NCLBUTTONDOWN: WMNCLButtonDown(M); return;
    case WM_NCLBUTTONDBLCLK:
      // A quick second press on the close button is a press of its own.
      if (M.WParam == HTCLOSE) {
        WMNCLButtonDown(M);
        return;
      }
      break;
    case WM_LBUTTONDBLCLK: WMLButtonDblClk(M); return;
    case WM_SIZING: WMSizing(M); return;
    case WM_CANCELMODE:
      // Cancel mode lets go of a held button; the rebuild clears its pushed look.
      if (MDIButtonDown) {
        ReleaseMDIButton();
        Rebuild();
      }
      break;
    case WM_WINDOWPOSCHANGING:
      // After the bounds checks the message still goes to the base class.
      WMWindowPosChanging(M);
      break;
    case WM_GETDLGCODE: M.Result = 7; return;
    case WM_SIZE: {
      // The flag holds for this one WM_SIZE only.
      const bool Painted = FResizedPainted;
      FResizedPainted = false;
      inherited::WndProc(M);
      // A floating bar is laid out again and fully repainted, since its rows may wrap differently.
      if (FDockingStyle == dsNone && !FRecreating) {
        Layout();
        Invalidate();
      } else if (Painted && !FRecreating) {
        // A docked resize of a fully painted window keeps the pixels of links that did not move.
        KeepPaintedItems();
      }
      return;
    }
    case WM_TIMER:
      // Timer 1 is the chevron hover timer.
      if (M.WParam == 1) {
        // The hot chevron of a floating bar ends when the pointer leaves it.
        TPoint S{};
        GetCursorPos(&S);
        TRect W{};
        GetWindowRect(Handle(), &W);
        TRect Cap = CaptionRect();
        // The chevron area is the left 12 pixels of the caption, in screen coordinates.
        TRect Chev{Cap.Left + W.Left, Cap.Top + W.Top, Cap.Left + W.Left + 12, Cap.Bottom + W.Top};
        if (!PtInRect(&Chev, S) || !IsWindowVisible(Handle())) {
          KillTimer(Handle(), 1);
          // The state is set directly; SetMarkState would only kill the timer again.
          if (FMarkState == 1) {
            FMarkState = 0;
            // The chevron's tooltip goes with the pointer.
            if (TzvBarManager* Mgr = BarManager(); Mgr && !FSelectedControl && !HotItemElsewhere())
              Mgr->UpdateHint(false);
          }
        }
        return;
      }
      break;
    case CM_FONTCHANGED:
      if (IsRotatedBar(this)) {
        LOGFONT LF{};
        GetObject(Font()->Handle(), sizeof(LF), &LF);
        // Escapement is in tenths of a degree, so -900 turns the text a quarter turn clockwise for
        // a rotated bar; TrueType precision asks for a font that can rotate.
        LF.lfEscapement = LF.lfOrientation = -900;
        LF.lfOutPrecision = OUT_TT_PRECIS;
        Canvas()->Font()->Assign(Font());
        Canvas()->Font()->SetHandle(CreateFontIndirect(&LF));
      } else {
        Canvas()->SetFont(Font());
      }
      // The drawing constants depend on the font.
      CalcDrawingConsts();
      // No rebuild while the window is being made again or created, since the dock may be
      // measuring the controls a rebuild would free.
      if (!FRecreating && !FCreatingWindow && HandleAllocated()) {
        SelectItemByMouse(nullptr);
        Rebuild();
      }
      return;
    default: break;
  }
  inherited::WndProc(M);
}
