// The bars of a manager: a bar's persistent description (caption, places, options, links), showing and
// hiding its window, and the collection's docking: the four dock sites, the docking test and the live
// move loop with its wait before a floating bar docks.

#include <algorithm>

#include "bars/zvBar.h"
#include "bars/zvBarCustForm.h"
#include "platform/base/SysUtils.h"
#include "platform/gdi/Objects.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"

namespace {

// The customizing window's row of a bar follows its caption, visibility and closability.
void RefreshCustomizingRow(TzvBar* Bar) {
  // Only a customizing form of the same manager shows this bar's row.
  if (CustomizingForm && Bar->BarManager() && CustomizingForm->BarManager() == Bar->BarManager())
    CustomizingForm->RefreshToolbarRow(Bar);
}

// The move loop runs one bar at a time; its docking timer finds the collection here.
TzvBars* WaitingBars = nullptr;

// Index into the four dock slots. dsNone and any other style give -1.
int DockIndex(TzvBarDockingStyle AStyle) {
  switch (AStyle) {
    case dsLeft: return 0;
    case dsTop: return 1;
    case dsRight: return 2;
    case dsBottom: return 3;
    default: return -1;
  }
}

}  // namespace

// ---- TzvBar ----

TzvBar::TzvBar(TCollection* Collection) : TCollectionItem(Collection) {
  TzvBarManager* M = BarManager();
  FFont = New<TFont>();
  // The manager's font is copied before OnChange is hooked, so the copy does not mark the font as
  // the bar's own.
  if (M && M->Font()) FFont->Assign(M->Font());
  FFont->OnChange = [this](TObject* Sender) { OwnFontChanged(Sender); };
  FItemLinks = New<TzvBarItemLinks>(M, this);
  FItemLinks->OnChange = [this](TObject* Sender) { LinksChanged(Sender); };
}

TzvBar::~TzvBar() {
  FreeAndNil(FItemLinks);
  FreeAndNil(FFont);
  // Frees the GDI font that MakeEditFont built.
  if (FFontHandle) DeleteObject(FFontHandle);
}

void TzvBar::Publish(TPropertyList& L) {
  using B = TzvBar;
  // The last argument of each property is its default.
  L.Property("AllowClose", &B::AllowClose, &B::SetAllowClose, true);
  L.Property("AllowCustomizing", &B::AllowCustomizing, &B::SetAllowCustomizing, true);
  L.Property("AllowQuickCustomizing", &B::AllowQuickCustomizing, &B::SetAllowQuickCustomizing, true);
  L.Property("AllowReset", &B::AllowReset, &B::SetAllowReset, true);
  L.Property("Caption", &B::Caption, &B::SetCaption);
  L.Property("DockedDockingStyle", &B::DockedDockingStyle, &B::SetDockedDockingStyle, dsTop);
  L.Property("DockedLeft", &B::DockedLeft, &B::SetDockedLeft, 0);
  L.Property("DockedTop", &B::DockedTop, &B::SetDockedTop, 0);
  L.Property("DockingStyle", &B::DockingStyle, &B::SetDockingStyle, dsNone);
  L.Property("FloatLeft", &B::FloatLeft, &B::SetFloatLeft, 0);
  L.Property("FloatTop", &B::FloatTop, &B::SetFloatTop, 0);
  L.Property("FloatClientWidth", &B::FloatClientWidth, &B::SetFloatClientWidth, 0);
  L.Property("FloatClientHeight", &B::FloatClientHeight, &B::SetFloatClientHeight, 0);
  L.Property("Font", &B::Font, &B::SetFont).Stored(&B::IsFontStored);
  L.Property("Hidden", &B::Hidden, &B::SetHidden, false);
  L.Property("IsMainMenu", &B::IsMainMenu, &B::SetIsMainMenu, false);
  L.Property("ItemLinks", &B::ItemLinks, &B::SetItemLinks);
  L.Property("Name", &B::Name, &B::SetName);
  L.Property("NotDocking", &B::NotDocking, &B::SetNotDocking, TzvBarDockingStyles{});
  L.Property("OneOnRow", &B::OneOnRow, &B::SetOneOnRow, false);
  L.Property("RotateWhenVertical", &B::RotateWhenVertical, &B::SetRotateWhenVertical, true);
  L.Property("Row", &B::Row, &B::SetRow, 0);
  L.Property("UseOwnFont", &B::UseOwnFont, &B::SetUseOwnFont, false);
  L.Property("UseRecentItems", &B::UseRecentItems, &B::SetUseRecentItems, true);
  L.Property("UseRestSpace", &B::UseRestSpace, &B::SetUseRestSpace, false);
  L.Property("Visible", &B::Visible, &B::SetVisible, false);
  L.Property("WholeRow", &B::WholeRow, &B::SetWholeRow, false);
}

void TzvBar::AfterConstruction() {
  inherited::AfterConstruction();
  TzvBarManager* M = BarManager();
  // While loading, a new bar raises no add event and no change.
  if (!M || M->IsLoading()) return;
  if (M->OnBarAdd) M->OnBarAdd(M, this);
  M->Changed();
}

void TzvBar::BeforeDestruction() {
  TzvBarManager* M = BarManager();
  // A manager that is being destroyed gets no change and no delete event.
  if (M && !M->IsDestroying()) {
    M->Changed();
    if (M->OnBarDelete) M->OnBarDelete(M, this);
  }
  // Frees the window before the manager forgets the bar as main menu and as a bar to restore.
  SetVisible(false);
  if (M && M->FMainMenuBar == this) M->FMainMenuBar = nullptr;
  if (M) M->RemoveBarToRestore(this);
  inherited::BeforeDestruction();
}

// The contents are copied; the bar keeps its own links object.
void TzvBar::SetItemLinks(TzvBarItemLinks* Value) { FItemLinks->Assign(Value); }

TzvBars* TzvBar::Bars() const { return dynamic_cast<TzvBars*>(Collection()); }

TzvBarManager* TzvBar::BarManager() const {
  TzvBars* B = Bars();
  return B ? B->BarManager() : nullptr;
}

void TzvBar::Changed() {
  if (TzvBarManager* M = BarManager()) M->Changed();
}

void TzvBar::LinksChanged(TObject*) {
  Changed();
  // A shown bar shows its new or changed links at once.
  RebuildControl();
}

void TzvBar::RebuildControl() {
  // A bar without a window handle rebuilds later, when its window is made.
  if (FControl && FControl->HandleAllocated()) FControl->Rebuild();
}

void TzvBar::SetCaption(const std::string& Value) {
  FCaption = Value;
  if (FControl) FControl->SetText(Value);
  if (FControl && FControl->HandleAllocated()) FControl->RepaintNC();
  RefreshCustomizingRow(this);
  TzvBarManager* M = BarManager();
  // An unnamed bar outside loading takes its caption as name. The first free suffix from 1 is
  // added: with "Edit" taken, the name becomes "Edit1", then "Edit2".
  if (FName.empty() && M && !M->IsLoading()) {
    std::string Candidate = Value;
    for (int N = 1; M->FindBarByName(Candidate); ++N) Candidate = Value + std::to_string(N);
    FName = Candidate;
  }
  Changed();
}

void TzvBar::SetDockedLeft(int Value) {
  // Docked places stay within 0 to PlaceLimit, so -5 becomes 0. Floating places may be negative,
  // down to -PlaceLimit.
  Value = std::clamp(Value, 0, PlaceLimit);
  if (Value == FDockedLeft) return;
  FDockedLeft = Value;
  Changed();
}

void TzvBar::SetDockedTop(int Value) {
  Value = std::clamp(Value, 0, PlaceLimit);
  if (Value == FDockedTop) return;
  FDockedTop = Value;
  Changed();
}

void TzvBar::SetFloatLeft(int Value) {
  Value = std::clamp(Value, -PlaceLimit, PlaceLimit);
  if (Value == FFloatLeft) return;
  FFloatLeft = Value;
  Changed();
}

void TzvBar::SetFloatTop(int Value) {
  Value = std::clamp(Value, -PlaceLimit, PlaceLimit);
  if (Value == FFloatTop) return;
  FFloatTop = Value;
  Changed();
}

void TzvBar::SetFloatClientWidth(int Value) {
  Value = std::clamp(Value, 0, PlaceLimit);
  if (Value == FFloatClientWidth) return;
  FFloatClientWidth = Value;
  Changed();
}

void TzvBar::SetFloatClientHeight(int Value) {
  Value = std::clamp(Value, 0, PlaceLimit);
  if (Value == FFloatClientHeight) return;
  FFloatClientHeight = Value;
  Changed();
}

void TzvBar::SetDockingStyle(TzvBarDockingStyle Value) {
  if (Value == FDockingStyle) return;
  TzvBarManager* M = BarManager();
  if (M && M->IsLoading()) {
    // While loading, the style is kept for ApplyLoaded and the field is left as is.
    FLoadedDockingStyle = Value;
    return;
  }
  if (FControl && FControl->DockingStyle() != Value) {
    // The window goes away, the bar takes the new place and shows again with all its links.
    FControl->SetVisible(false);
    if (FControl->HandleAllocated()) ::ShowWindow(FControl->Handle(), SW_HIDE);
    // The window leaves its old dock before it takes the new style and is shown again.
    if (TzvBars* B = Bars(); B && FControl->DockingStyle() != dsNone)
      if (TzvDockControl* Dock = B->DockControls(FControl->DockingStyle())) Dock->RemoveBar(FControl, true);
    FDockingStyle = Value;
    FItemLinks->SetRecentItemCount(-1);
    ShowWindow();
  } else {
    FDockingStyle = Value;
  }
  TzvBars* B = Bars();
  // While a layout is being read, no event fires and no change is raised.
  if (!B || !B->ReadingLayout()) {
    if (M && M->OnBarDockingStyleChange) M->OnBarDockingStyleChange(M, this);
    Changed();
  }
}

void TzvBar::SetIsMainMenu(bool Value) {
  TzvBarManager* M = BarManager();
  if (!M) {
    FIsMainMenu = Value;
    return;
  }
  // The update lock is taken for the swap and put back to its old state, also when an exception is
  // thrown.
  bool Locked = M->UpdateLocked();
  M->SetLockUpdate(true);
  try {
    if (Value && M->FMainMenuBar && M->FMainMenuBar != this) {
      TzvBar* Previous = M->FMainMenuBar;
      // Clearing the manager's pointer first lets the old bar's own call skip the manager, so it
      // only drops its flags.
      M->FMainMenuBar = nullptr;
      Previous->SetIsMainMenu(false);
    }
    FIsMainMenu = Value;
    if (Value) {
      M->FMainMenuBar = this;
      // A main menu bar always takes a whole row.
      FWholeRow = true;
    } else {
      if (M->FMainMenuBar == this) M->FMainMenuBar = nullptr;
      FWholeRow = false;
    }
  } catch (...) {
    M->SetLockUpdate(Locked);
    throw;
  }
  M->SetLockUpdate(Locked);
  if (!M->IsLoading() && FControl && FDockingStyle != dsNone) {
    // Re-docked, so the row takes the bar alone (or shares again).
    SetVisible(false);
    SetVisible(true);
  }
}

void TzvBar::SetWholeRow(bool Value) {
  if (Value == FWholeRow) return;
  FWholeRow = Value;
  // A docked window is hidden and shown again, so the dock lays out the rows anew.
  if (FControl && FDockingStyle != dsNone) {
    SetVisible(false);
    SetVisible(true);
  }
  Changed();
}

void TzvBar::SetAllowClose(bool Value) {
  FAllowClose = Value;
  // Only a floating window with a handle rebuilds and repaints its frame for the close button.
  if (FControl && FDockingStyle == dsNone && FControl->HandleAllocated()) {
    FControl->Rebuild();
    FControl->RepaintNC();
  }
  RefreshCustomizingRow(this);
}

void TzvBar::SetAllowQuickCustomizing(bool Value) {
  FAllowQuickCustomizing = Value;
  TzvBarManager* M = BarManager();
  // Only the enhanced style rebuilds for this option.
  if (M && M->Style() == bmsEnhanced) RebuildControl();
}

void TzvBar::SetHidden(bool Value) {
  FHidden = Value;
  Changed();
}

void TzvBar::SetRotateWhenVertical(bool Value) {
  FRotateWhenVertical = Value;
  if (FControl && FControl->HandleAllocated()) FControl->Perform(CM_FONTCHANGED, 0, 0);
}

void TzvBar::SetUseRecentItems(bool Value) {
  FUseRecentItems = Value;
  FItemLinks->SetUseRecentItems(Value);
  RebuildControl();
}

void TzvBar::SetUseRestSpace(bool Value) {
  FUseRestSpace = Value;
  RebuildControl();
}

void TzvBar::SetUseOwnFont(bool Value) {
  FUseOwnFont = Value;
  if (Value) return;
  TzvBarManager* M = BarManager();
  // Assigning the manager's font fires OwnFontChanged, which sets the flag again. It is therefore
  // cleared after, and the bar's font handle is freed.
  if (M && M->Font()) FFont->Assign(M->Font());  // OwnFontChanged sets the flag again
  FUseOwnFont = false;
  if (FFontHandle) DeleteObject(FFontHandle);
  FFontHandle = nullptr;
}

void TzvBar::OwnFontChanged(TObject*) {
  // Any change to the bar's font makes it the bar's own and rebuilds the edit font handle.
  FUseOwnFont = true;
  MakeEditFont(FFont, FFontHandle, false);
  if (FControl && FControl->HandleAllocated()) {
    FControl->Font()->Assign(FFont);
    FControl->Perform(CM_FONTCHANGED, 0, 0);
  }
}

void TzvBar::SetLockUpdate(bool Value) {
  FLockUpdate = Value;
  // Lifting the lock rebuilds the window.
  if (!Value) RebuildControl();
}

void TzvBar::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TzvBar*>(Source);
  if (!S) {
    inherited::Assign(Source);
    return;
  }
  // Goes through the setters, so each side effect runs. The docking style follows the row and
  // whole-row values, and visibility is applied after all the others.
  SetAllowClose(S->FAllowClose);
  SetAllowCustomizing(S->FAllowCustomizing);
  SetAllowQuickCustomizing(S->FAllowQuickCustomizing);
  SetAllowReset(S->FAllowReset);
  SetCaption(S->FCaption);
  SetDockedDockingStyle(S->FDockedDockingStyle);
  SetDockedLeft(S->FDockedLeft);
  SetDockedTop(S->FDockedTop);
  SetFloatLeft(S->FFloatLeft);
  SetFloatTop(S->FFloatTop);
  SetFloatClientWidth(S->FFloatClientWidth);
  SetFloatClientHeight(S->FFloatClientHeight);
  SetHidden(S->FHidden);
  SetIsMainMenu(S->FIsMainMenu);
  FItemLinks->Assign(S->FItemLinks);
  SetNotDocking(S->FNotDocking);
  SetOneOnRow(S->FOneOnRow);
  SetRotateWhenVertical(S->FRotateWhenVertical);
  SetRow(S->FRow);
  SetWholeRow(S->FWholeRow);
  SetDockingStyle(S->FDockingStyle);
  SetUseRecentItems(S->FUseRecentItems);
  SetUseRestSpace(S->FUseRestSpace);
  SetFont(S->FFont);
  SetUseOwnFont(S->FUseOwnFont);
  SetVisible(S->FVisible);
}

void TzvBar::ApplyLoaded() {
  // Applies what was stored while loading. The style is written directly, without
  // SetDockingStyle's re-dock.
  TzvBarDockingStyle Style = FLoadedDockingStyle;
  bool Show = FLoadedVisible;
  FDockingStyle = Style;
  if (Show) SetVisible(true);
}

// ---- showing and hiding ----

void TzvBar::SetVisible(bool Value) {
  TzvBarManager* M = BarManager();
  // A manager that is being destroyed never shows a bar; hiding still works then.
  if ((Value && M && M->IsDestroying()) || Value == FVisible) return;
  FHiddenWhenEmpty = false;
  if (M && M->IsLoading()) {
    FLoadedVisible = Value;
    return;
  }
  if (!Value) {
    TzvBarControl* C = FControl;
    FVisible = false;
    // FControl is cleared before the window is freed, so nothing reached during freeing sees it.
    FControl = nullptr;
    if (C) {
      if (C->HandleAllocated()) ::ShowWindow(C->Handle(), SW_HIDE);
      C->Free();
    }
  } else {
    FVisible = true;
    // Without an owner form, the flag is set but no window appears.
    if (M && M->OwnerForm()) ShowWindow();
  }
  if (M && !M->IsDestroying() && M->OnBarVisibleChange) M->OnBarVisibleChange(M, this);
  RefreshCustomizingRow(this);
  TzvBars* B = Bars();
  if (!B || !B->ReadingLayout()) Changed();
}

void TzvBar::ShowWindow() {
  TzvBarManager* M = BarManager();
  TzvBars* B = Bars();
  if (!M || !B) return;
  if (!FControl) {
    // The window is made on first show and the links are bound to it.
    FControl = New<TzvBarControl>(M, this);
    FItemLinks->SetBarControl(FControl);
  }
  TzvBarControl* C = FControl;
  if (FDockingStyle != dsNone && B->DockControls(FDockingStyle)) {
    TzvDockControl* Dock = B->DockControls(FDockingStyle);
    C->ChangeDockingStyle(FDockingStyle);
    // A layout being read keeps the stored rows of its bars.
    bool Reading = B->ReadingLayout();
    // While reading, FRecreating is set around the insert and cleared also when an exception is
    // thrown.
    if (Reading) C->FRecreating = true;
    try {
      B->DockAt(FDockingStyle, C, Dock->ClientToScreen({FDockedLeft, FDockedTop}));
    } catch (...) {
      C->FRecreating = false;
      throw;
    }
    C->FRecreating = false;
    C->SetVisible(true);
    return;
  }
  // A bar with no dock for its style floats, and its style becomes dsNone.
  FDockingStyle = dsNone;
  C->ChangeDockingStyle(dsNone);
  TSize S = C->GetSizeForStyle(dsNone);
  // The window size is the client size for floating plus the manager's non-client width and
  // height.
  SetWindowPos(C->Handle(), nullptr, FFloatLeft, FFloatTop, S.cx + M->GetBarNonClientWidth(dsNone),
               S.cy + M->GetBarNonClientHeight(dsNone), SWP_NOZORDER | SWP_NOACTIVATE);
  TCustomForm* Form = M->OwnerForm();
  bool FormActive = Form && Form->HandleAllocated() && IsWindowVisible(Form->Handle()) &&
                    GetActiveWindow() == Form->Handle();
  // Otherwise the form's next activation shows it with the other floating bars.
  if (FormActive || M->IsCustomizing())
    SetWindowPos(C->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// ---- TzvBars ----

TzvBars::TzvBars(TzvBarManager* AManager) : TCollection(TzvBar::StaticClass()), FBarManager(AManager) {
  // Docks exist only once the manager has an owner form.
  CreateDockControls();
}

TzvBars::~TzvBars() {
  // A docking timer still pending for this collection is stopped before the docks go.
  if (WaitingBars == this) {
    KillDockingTimer();
    WaitingBars = nullptr;
  }
  for (TzvDockControl*& Dock : FDockControls) {
    if (!Dock) continue;
    TzvDockControl* D = Dock;
    // The slot is emptied and the dock unlinked from the bars before it is freed.
    Dock = nullptr;
    D->SetBars(nullptr);
    D->Free();
  }
  Clear();
}

TPersistent* TzvBars::GetOwner() { return FBarManager; }

void TzvBars::CreateDockControls() {
  TCustomForm* Form = FBarManager ? FBarManager->OwnerForm() : nullptr;
  if (!Form) return;
  const TzvBarDockingStyle Styles[4] = {dsLeft, dsTop, dsRight, dsBottom};
  for (int I = 0; I < 4; ++I) {
    // Only missing docks are made; each is parented to the owner form.
    if (FDockControls[I]) continue;
    auto* Dock = New<TzvDockControl>(nullptr, Styles[I], FBarManager);
    Dock->SetBars(this);
    Dock->SetParent(Form);
    FDockControls[I] = Dock;
  }
}

void TzvBars::ForgetDockControl(TzvDockControl* ADock) {
  // Empties every slot that points to the dock.
  for (TzvDockControl*& Dock : FDockControls)
    if (Dock == ADock) Dock = nullptr;
}

TzvDockControl* TzvBars::DockControls(TzvBarDockingStyle AStyle) const {
  int I = DockIndex(AStyle);
  return I < 0 ? nullptr : FDockControls[I];
}

void TzvBars::DockAt(TzvBarDockingStyle AStyle, TzvBarControl* AControl, TPoint P) {
  if (TzvDockControl* Dock = DockControls(AStyle)) Dock->InsertBar(AControl, P, true);
}

void TzvBars::Undock(TzvBarDockingStyle AStyle, TzvBarControl* AControl) {
  if (TzvDockControl* Dock = DockControls(AStyle)) Dock->RemoveBar(AControl, true);
}

TzvBarDockingStyle TzvBars::GetDockingStyleAt(TzvBar* ABar, TPoint P) const {
  // Side docks are tried before top and bottom, so a point in both zones docks at the side.
  const TzvBarDockingStyle Order[4] = {dsLeft, dsRight, dsTop, dsBottom};
  for (int Pass = 0; Pass < 2; ++Pass) {
    for (TzvBarDockingStyle S : Order) {
      TzvDockControl* Dock = DockControls(S);
      if (!Dock || !FBarManager->CanDocking(ABar, S)) continue;
      TRect Zone = Dock->DockZoneRect();
      if (PtInRect(&Zone, P)) return S;
    }
    // During a live drag, a second pass tests the point minus the grab offset.
    if (!FDragging) break;
    P = {P.X - FGrabOffset.X, P.Y - FGrabOffset.Y};
  }
  return dsNone;
}

void TzvBars::KillDockingTimer() {
  if (FDockingTimer) KillTimer(nullptr, FDockingTimer);
  FDockingTimer = 0;
}

void TzvBars::DockingTimerProc(HWND, UINT, UINT_PTR Id, DWORD) {
  TzvBars* Self = WaitingBars;
  // A timer that no longer matches the waiting collection is killed and ignored.
  if (!Self || Self->FDockingTimer != Id) {
    KillTimer(nullptr, Id);
    return;
  }
  // The timer fires once. MoveBar then runs at the current pointer with FromTimer set, so the dock
  // takes the bar.
  Self->KillDockingTimer();
  if (!Self->FDraggedControl) return;
  TPoint P{};
  GetCursorPos(&P);
  Self->MoveBar(Self->FDraggedControl, {P.X + Self->FGrabOffset.X, P.Y + Self->FGrabOffset.Y}, true);
}

void TzvBars::MoveBar(TzvBarControl* AControl, TPoint P, bool FromTimer) {
  TzvBar* Bar = AControl->Bar();
  if (!Bar) return;
  TzvBarDockingStyle S = GetDockingStyleAt(Bar, P);
  // A style the bar may not take leaves the bar where it is.
  if (!FBarManager->CanDocking(Bar, S)) return;
  TzvBarDockingStyle Current = AControl->DockingStyle();
  if (!FromTimer && Current == dsNone && S != dsNone) {
    // A floating bar docks only once the pointer rests over the dock.
    KillDockingTimer();
    WaitingBars = this;
    FDockingTimer = SetTimer(nullptr, 0, UINT(std::max(FBarManager->WaitForDockingTime(), 0)), &DockingTimerProc);
    S = dsNone;
  }
  // The grab offset is taken off only for floating places.
  if (S == dsNone) P = {P.X - FGrabOffset.X, P.Y - FGrabOffset.Y};
  if (S == Current) {
    if (S != dsNone) {
      if (TzvDockControl* Dock = DockControls(S)) Dock->MoveBar(AControl, P);
    } else {
      // Same place kind: a docked bar moves within its dock, and a floating bar's window follows
      // the pointer less its grab point.
      TPoint G = AControl->GetGrabPoint(dsNone);
      SetWindowPos(AControl->Handle(), nullptr, P.X - G.X, P.Y - G.Y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return;
  }
  ::ShowWindow(AControl->Handle(), SW_HIDE);
  // A change of place hides the window, takes it out of its old dock, and shows it in its new
  // place.
  if (Current != dsNone)
    if (TzvDockControl* Dock = DockControls(Current)) Dock->RemoveBar(AControl, true);
  if (S != dsNone) {
    AControl->ChangeDockingStyle(S);
    DockAt(S, AControl, P);
    AControl->SetVisible(true);
    ::ShowWindow(AControl->Handle(), SW_SHOWNOACTIVATE);
  } else {
    AControl->ChangeDockingStyle(dsNone);
    TSize Size = AControl->GetSizeForStyle(dsNone);
    TPoint G = AControl->GetGrabPoint(dsNone);
    SetWindowPos(AControl->Handle(), HWND_TOP, P.X - G.X, P.Y - G.Y,
                 Size.cx + FBarManager->GetBarNonClientWidth(dsNone),
                 Size.cy + FBarManager->GetBarNonClientHeight(dsNone), SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

void TzvBars::DragBar(TzvBarControl* AControl) {
  TzvBar* Bar = AControl->Bar();
  if (!Bar) return;
  // A bar that no style may take is not dragged.
  if (Bar->NotDocking() == TzvBarDockingStyles{dsNone, dsLeft, dsTop, dsRight, dsBottom}) return;
  TzvDockControl* Dock = DockControls(AControl->DockingStyle());
  if (Dock)
    if (TzvDockCol* Col = Dock->FindCol(AControl)) Col->Pos = {Bar->DockedLeft(), Bar->DockedTop()};
  FDragging = true;
  FDraggedControl = AControl;
  AControl->SetLiveMoving(true);
  FGrabOffset = {0, 0};
  TPoint P0{};
  GetCursorPos(&P0);
  if (Dock) {
    // The pointer's place across the dock is moved to the middle of the bar's row, so the first move
    // keeps the bar in its row.
    int Row = Dock->RowIndexOf(AControl);
    // The bar is taken out and put back at the snapped point. The offset between the two points
    // keeps later moves in the same row.
    Dock->RemoveBar(AControl, false);
    TPoint Q = P0;
    Dock->SnapToRow(Row < 0 ? Bar->Row() : Row, Bar->OneOnRow() || Row < 0, Q);
    if (Dock->IsVertical())
      FGrabOffset.X = Q.X - P0.X;
    else
      FGrabOffset.Y = Q.Y - P0.Y;
    Dock->InsertBar(AControl, Q, false);
  }
  ProcessPaintMessages();
  // Capture goes to the application window when there is one.
  HWND CaptureWnd = Application ? Application->Handle() : AControl->Handle();
  SetCapture(CaptureWnd);
  TBarControlRef Ref = BarControlRef(AControl);
  // Runs on both the normal and the exception path: the timer stops, capture is released, and live
  // moving ends if the bar survived.
  auto Finish = [&] {
    KillDockingTimer();
    if (WaitingBars == this) WaitingBars = nullptr;
    if (GetCapture() == CaptureWnd) ReleaseCapture();
    if (IsBarControlAlive(Ref)) AControl->SetLiveMoving(false);
    FDraggedControl = nullptr;
    FDragging = false;
  };
  try {
    THeadless::TIdleContext Idle("the end of a bar drag");
    TPoint Last = P0;
    MSG Msg;
    // The loop ends when capture is lost or the bar dies.
    while (GetCapture() == CaptureWnd && IsBarControlAlive(Ref)) {
      if (!PeekMessage(&Msg, nullptr, 0, 0, PM_REMOVE)) {
        WaitMessage();
        continue;
      }
      if (Msg.message == WM_QUIT) {
        // The quit message is posted again so the outer loop also ends.
        PostQuitMessage(int(Msg.wParam));
        break;
      }
      // Escape ends the drag; other keys are swallowed.
      if (Msg.message == WM_KEYDOWN || Msg.message == WM_KEYUP) {
        if (Msg.wParam == VK_ESCAPE) break;
        continue;
      }
      if (Msg.message == WM_MOUSEMOVE) {
        TPoint P{};
        GetCursorPos(&P);
        // Only real pointer moves reach MoveBar.
        if (P == Last) continue;
        Last = P;
        MoveBar(AControl, {P.X + FGrabOffset.X, P.Y + FGrabOffset.Y});
        ProcessPaintMessages();
        continue;
      }
      // Releasing the button ends the drag where the bar stands. Other messages are dispatched as
      // usual.
      if (Msg.message == WM_LBUTTONUP) break;
      TranslateMessage(&Msg);
      DispatchMessage(&Msg);
    }
  } catch (...) {
    Finish();
    throw;
  }
  Finish();
}
