// The bar manager: construction checks, destruction order, loading, the fonts, image lists and metrics,
// the designer notifications, and the list of all managers.

#include <algorithm>

#include "bars/zvBar.h"
#include "bars/zvBarCustForm.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Filer.h"
#include "platform/base/StringTable.h"
#include "platform/base/SysUtils.h"
#include "platform/gdi/Objects.h"
#include "platform/win/Windows.h"

// Keeps the global list of bar managers and implements the bar manager, the one component per form
// that owns its bars, items, categories, popup menu links, image lists, font and layout metrics.
// The constructor checks the owner, registers the manager and creates the hint window and hooks,
// which are torn down only when the last manager goes. Property setters store a value, then
// repaint or rebuild the bar windows, mark the designer modified through Changed and refresh an
// open customizing window of this manager. Loaded applies the streamed state of items, bars and
// docks, then reads a saved layout from the registry or an ini file. The GDI menu font is kept in
// step with the system or scaled font through the font's change handler.
TzvBarManagerList* BarManagers = nullptr;

// ---- the list of managers ----

TzvBarManager* TzvBarManagerList::Items(int Index) const {
  // Out-of-range indexes give nullptr instead of failing.
  return Index >= 0 && Index < Count() ? FList[size_t(Index)] : nullptr;
}

// Gives the first listed manager whose customizing mode is on, or nullptr when none is.
TzvBarManager* TzvBarManagerList::CustomizingBarManager() const {
  for (TzvBarManager* M : FList)
    if (M->IsCustomizing()) return M;
  return nullptr;
}

void TzvBarManagerList::Remove(TzvBarManager* AManager) { std::erase(FList, AManager); }

// ---- construction and destruction ----

namespace {

// An open customizing window of this manager shows the options as they are now.
void RefreshCustomizingOptions(TzvBarManager* M) {
  // CustomizingForm is global, so the check on its manager keeps one manager's changes out of
  // another manager's window.
  if (CustomizingForm && CustomizingForm->BarManager() == M) CustomizingForm->RefreshOptions();
}

void RefreshCustomizingHelpButton(TzvBarManager* M) {
  if (CustomizingForm && CustomizingForm->BarManager() == M) CustomizingForm->RefreshHelpButton();
}

// The owner checks run before anything is made, so a refused manager leaves no trace.
TComponent* CheckedOwner(TComponent* AOwner) {
  // A missing owner falls back to the application's main form; if there is no application, the
  // null owner fails the form check below.
  if (!AOwner && Application) AOwner = Application->MainForm();
  // The owner must be a form, and a form already holding a manager refuses a second one.
  auto* Form = dynamic_cast<TCustomForm*>(AOwner);
  if (!Form) throw Exception(LoadStr(SzvBarManagerBadOwner));
  if (GetBarManagerByForm(Form)) throw Exception(LoadStr(SzvBarManagerSingle));
  return AOwner;
}

}  // namespace

// CheckedOwner runs as the base class argument, so a refused owner throws before registration,
// hooks or any member object exist.
TzvBarManager::TzvBarManager(TComponent* AOwner) : TComponent(CheckedOwner(AOwner)) {
  FOwnerForm = static_cast<TCustomForm*>(Owner());
  FCreating = false;
  // Registering first makes this manager count in BarManagers before the shared hint window and
  // hooks are set up.
  if (BarManagers) BarManagers->Add(this);
  CreateBarHintWindow();
  InstallBarHooks();
  FDesigning = ComponentState().Contains(csDesigning);
  FAllowReset = FAutoDockColor = FCanCustomize = true;
  // The collections get this manager as their owner, so they can call back into it.
  FCategories = New<TzvBarManagerCategories>(this);
  FBars = New<TzvBars>(this);
  FDockColor = clBtnFace;
  FFont = New<TFont>();
  FHelpButtonGlyph = New<TBitmap>();
  FHelpButtonGlyph->OnChange = [this](TObject*) { HelpButtonGlyphChanged(); };
  FImageListBkColor = clFuchsia;
  FImagesLink = New<TChangeLink>();
  FImagesLink->OnChange = [this](TObject* Sender) { ImagesChanged(Sender); };
  FLargeImagesLink = New<TChangeLink>();
  FLargeImagesLink->OnChange = [this](TObject* Sender) { LargeImagesChanged(Sender); };
  FHotImagesLink = New<TChangeLink>();
  FHotImagesLink->OnChange = [this](TObject* Sender) { HotImagesChanged(Sender); };
  // The arrow width must be set before CalcMetrics, which derives FArrowWidth from it.
  FButtonArrowWidth = 9;
  FLargeButtonArrowWidth = 14;
  FMenusShowRecentItemsFirst = true;
  // With 95 percent, CalcInitialUseCount below yields 20.
  FMostRecentItemsPercents = 95;
  CalcInitialUseCount();
  FPopupMenuLinks = New<TzvBarPopupMenuLinks>(this);
  FScaled = FShowFullMenusAfterDelay = FShowHint = FShowHintForDisabledItems = FStretchGlyphs = true;
  CalcMetrics();
  // FStyle starts at the other style so that SetStyle passes its equality check and
  // SetStyleMetrics fills the grip and separator sizes.
  FStyle = bmsStandard;
  SetStyle(bmsEnhanced);
  FUseF10ForMenu = true;
  // The change handler is attached before SetUseSystemFont, so loading the system font already
  // runs FontChanged and builds the edit font.
  FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
  SetUseSystemFont(true);
  FWaitForDockingTime = 21;
}

// These three are also freed in BeforeDestruction; FreeAndNil leaves each field null, and the
// destructor covers the early return there while FCreating is set.
TzvBarManager::~TzvBarManager() {
  FreeAndNil(FCategories);
  FreeAndNil(FBars);
  FreeAndNil(FPopupMenuLinks);
}

void TzvBarManager::AfterConstruction() { inherited::AfterConstruction(); }

void TzvBarManager::BeforeDestruction() {
  inherited::BeforeDestruction();
  // A manager still marked as creating has none of the state torn down below.
  if (FCreating) return;
  HideBarHint(this);
  if (FCustomizing) {
    // Customizing ends with the manager: its window goes too, and the forms it disabled come back.
    FCustomizing = false;
    if (CustomizingForm && CustomizingForm->BarManager() == this) HideCustomizingForm(this);
  }
  while (!FPopupMenus.empty()) FPopupMenus.back()->Free();
  // Links are unregistered before they are freed, so an image list that outlives the manager keeps
  // no pointer to a freed link.
  if (FImages) FImages->UnRegisterChanges(FImagesLink);
  if (FLargeImages) FLargeImages->UnRegisterChanges(FLargeImagesLink);
  if (FHotImages) FHotImages->UnRegisterChanges(FHotImagesLink);
  FreeAndNil(FImagesLink);
  FreeAndNil(FLargeImagesLink);
  FreeAndNil(FHotImagesLink);
  FreeAndNil(FHelpButtonGlyph);
  FreeAndNil(FFont);
  if (FEditFontHandle) DeleteObject(FEditFontHandle);
  FEditFontHandle = nullptr;
  // Bars go before the items, so no bar control still shows an item while it is freed.
  FreeAndNil(FBars);
  // Items leave their form owner as they go, so the form frees nothing twice.
  while (!FItemList.empty()) {
    TzvBarItem* Item = FItemList.back();
    FItemList.pop_back();
    // The manager pointer is cleared first, so the freed item does not reach back into this
    // half-destroyed manager.
    Item->FBarManager = nullptr;
    Item->Free();
  }
  if (BarManagers) BarManagers->Remove(this);
  // The hooks and hint window are shared by all managers and go only with the last one.
  if (!BarManagers || BarManagers->Count() == 0) {
    RemoveBarHooks();
    DestroyBarHintWindow();
  }
  FreeAndNil(FCategories);
  FBarsToRestore.clear();
  FreeAndNil(FPopupMenuLinks);
}

// ---- published properties ----

void TzvBarManager::Publish(TPropertyList& L) {
  using M = TzvBarManager;
  // Each default passed here matches the value the constructor sets, so unchanged values are left
  // out of the stream.
  L.Property("AllowCallFromAnotherForm", &M::AllowCallFromAnotherForm, &M::SetAllowCallFromAnotherForm, false);
  L.Property("AllowReset", &M::AllowReset, &M::SetAllowReset, true);
  L.Property("AlwaysMerge", &M::AlwaysMerge, &M::SetAlwaysMerge, false);
  L.Property("AlwaysSaveText", &M::AlwaysSaveText, &M::SetAlwaysSaveText, false);
  L.Property("AutoDockColor", &M::AutoDockColor, &M::SetAutoDockColor, true);
  L.Property("AutoHideEmptyBars", &M::AutoHideEmptyBars, &M::SetAutoHideEmptyBars, false);
  L.Property("Bars", &M::Bars);
  L.Property("ButtonArrowWidth", &M::ButtonArrowWidth, &M::SetButtonArrowWidth, 9);
  L.Property("CanCustomize", &M::CanCustomize, &M::SetCanCustomize, true);
  // Categories is read through a lambda that hands it out as plain TStrings for streaming.
  L.Property<M>("Categories", [](M& Self) -> TStrings* { return Self.Categories(); }, &M::SetCategories);
  // DockColor has no fixed default; IsDockColorStored decides whether it is written.
  L.Property("DockColor", &M::DockColor, &M::SetDockColor).Idents("TColor").Stored(&M::IsDockColorStored);
  L.Property("FlatCloseButton", &M::FlatCloseButton, &M::SetFlatCloseButton, false);
  L.Property("Font", &M::Font, &M::SetFont);
  L.Property("HelpButtonGlyph", &M::HelpButtonGlyph, &M::SetHelpButtonGlyph);
  L.Property("HelpContext", &M::HelpContext, &M::SetHelpContext, 0);
  L.Property("HotImages", &M::HotImages, &M::SetHotImages);
  L.Property("ImageListBkColor", &M::ImageListBkColor, &M::SetImageListBkColor, clFuchsia).Idents("TColor");
  L.Property("Images", &M::Images, &M::SetImages);
  L.Property("IniFileName", &M::IniFileName, &M::SetIniFileName);
  L.Property("LargeButtonArrowWidth", &M::LargeButtonArrowWidth, &M::SetLargeButtonArrowWidth, 14);
  L.Property("LargeIcons", &M::LargeIcons, &M::SetLargeIcons, false);
  L.Property("LargeImages", &M::LargeImages, &M::SetLargeImages);
  L.Property("MenuAnimations", &M::MenuAnimations, &M::SetMenuAnimations, maNone);
  L.Property("MenusShowRecentItemsFirst", &M::MenusShowRecentItemsFirst, &M::SetMenusShowRecentItemsFirst, true);
  L.Property("MostRecentItemsPercents", &M::MostRecentItemsPercents, &M::SetMostRecentItemsPercents, 95);
  L.Property("NotDocking", &M::NotDocking, &M::SetNotDocking, TzvBarDockingStyles{});
  L.Property("PopupMenuLinks", &M::PopupMenuLinks, &M::SetPopupMenuLinks);
  L.Property("RegistryPath", &M::RegistryPath, &M::SetRegistryPath);
  L.Property("Scaled", &M::Scaled, &M::SetScaled, true);
  L.Property("ShowCloseButton", &M::ShowCloseButton, &M::SetShowCloseButton, false);
  L.Property("ShowFullMenusAfterDelay", &M::ShowFullMenusAfterDelay, &M::SetShowFullMenusAfterDelay, true);
  L.Property("ShowHelpButton", &M::ShowHelpButton, &M::SetShowHelpButton, false);
  L.Property("ShowHint", &M::ShowHint, &M::SetShowHint, true);
  L.Property("ShowHintForDisabledItems", &M::ShowHintForDisabledItems, &M::SetShowHintForDisabledItems, true);
  L.Property("ShowShortCutInHint", &M::ShowShortCutInHint, &M::SetShowShortCutInHint, false);
  L.Property("StoreInIniFile", &M::StoreInIniFile, &M::SetStoreInIniFile, false);
  L.Property("StoreInRegistry", &M::StoreInRegistry, &M::SetStoreInRegistry, false);
  L.Property("StretchGlyphs", &M::StretchGlyphs, &M::SetStretchGlyphs, true);
  L.Property("Style", &M::Style, &M::SetStyle, bmsEnhanced);
  L.Property("SunkenBorder", &M::SunkenBorder, &M::SetSunkenBorder, false);
  L.Property("UseF10ForMenu", &M::UseF10ForMenu, &M::SetUseF10ForMenu, true);
  L.Property("UseFullReset", &M::UseFullReset, &M::SetUseFullReset, false);
  // UseSystemFont is given no default, unlike the other flags.
  L.Property("UseSystemFont", &M::UseSystemFont, &M::SetUseSystemFont);
  L.Property("WaitForDockingTime", &M::WaitForDockingTime, &M::SetWaitForDockingTime, 21);
  L.Property("OnBarAdd", &M::OnBarAdd);
  L.Property("OnBarAfterReset", &M::OnBarAfterReset);
  L.Property("OnBarBeforeReset", &M::OnBarBeforeReset);
  L.Property("OnBarClose", &M::OnBarClose);
  L.Property("OnBarDelete", &M::OnBarDelete);
  L.Property("OnBarDockingStyleChange", &M::OnBarDockingStyleChange);
  L.Property("OnBarVisibleChange", &M::OnBarVisibleChange);
  L.Property("OnClickItem", &M::OnClickItem);
  L.Property("OnCloseButtonClick", &M::OnCloseButtonClick);
  L.Property("OnDocking", &M::OnDocking);
  L.Property("OnHelpButtonClick", &M::OnHelpButtonClick);
  L.Property("OnHideCustomizingForm", &M::OnHideCustomizingForm);
  L.Property("OnItemLinkAdd", &M::OnItemLinkAdd);
  L.Property("OnItemLinkChange", &M::OnItemLinkChange);
  L.Property("OnItemLinkDelete", &M::OnItemLinkDelete);
  L.Property("OnMenuMerge", &M::OnMenuMerge);
  L.Property("OnShowCustomizingForm", &M::OnShowCustomizingForm);
  L.Property("OnShowCustomizingPopup", &M::OnShowCustomizingPopup);
  L.Property("OnShowToolbarsPopup", &M::OnShowToolbarsPopup);
}

namespace {

// The four dock sites of a manager that has them.
template <class F>
void ForEachDock(TzvBars* Bars, F Fn) {
  // The sites are visited left, top, right, bottom; a side without a dock control is skipped.
  if (!Bars) return;
  for (TzvBarDockingStyle S : {dsLeft, dsTop, dsRight, dsBottom})
    if (TzvDockControl* D = Bars->DockControls(S)) Fn(D);
}

// The bar controls that have a window.
template <class F>
void ForEachBarWindow(TzvBars* Bars, F Fn) {
  // Bar controls without a window handle have nothing to repaint or rebuild, so they are left out.
  if (!Bars) return;
  for (int I = 0; I < Bars->Count(); ++I)
    if (TzvBarControl* C = Bars->Items(I)->BarControl(); C && C->HandleAllocated()) Fn(C);
}

}  // namespace

void TzvBarManager::SetAutoDockColor(bool Value) {
  if (FAutoDockColor == Value) return;
  FAutoDockColor = Value;
  // Docks paint with DockColor, which changes source when this flag flips.
  ForEachDock(FBars, [](TzvDockControl* D) { D->Invalidate(); });
  Changed();
}

TColor TzvBarManager::DockColor() const {
  // While AutoDockColor is on, the form's color wins over the stored one; with no owner form the
  // stored color is used.
  return FAutoDockColor && FOwnerForm ? FOwnerForm->Color() : FDockColor;
}

void TzvBarManager::SetDockColor(TColor Value) {
  // Setting the same color still goes through while AutoDockColor is on, because that turns the
  // automatic color off.
  if (FDockColor == Value && !FAutoDockColor) return;
  FDockColor = Value;
  FAutoDockColor = false;
  ForEachDock(FBars, [](TzvDockControl* D) { D->Invalidate(); });
  Changed();
}

void TzvBarManager::SetAutoHideEmptyBars(bool Value) {
  if (FAutoHideEmptyBars == Value) return;
  FAutoHideEmptyBars = Value;
  // Turning the option off shows each bar hidden for being empty; turning it on changes no bar
  // here.
  if (!Value && FBars)
    for (int I = 0; I < FBars->Count(); ++I) FBars->Items(I)->SetHiddenWhenEmpty(false);
  Changed();
}

void TzvBarManager::SetBars(TzvBars* Value) { FBars->Assign(Value); }
void TzvBarManager::SetCategories(TStrings* Value) { FCategories->Assign(Value); }

void TzvBarManager::SetButtonArrowWidth(int Value) {
  // Widths below 2 are ignored; CalcMetrics turns the new width into FArrowWidth before the bars
  // rebuild.
  if (Value < 2 || FButtonArrowWidth == Value) return;
  FButtonArrowWidth = Value;
  CalcMetrics();
  RebuildBarControls();
  Changed();
}

void TzvBarManager::SetLargeButtonArrowWidth(int Value) {
  if (Value < 2 || FLargeButtonArrowWidth == Value) return;
  FLargeButtonArrowWidth = Value;
  // Only the rebuild follows, as CalcMetrics reads FButtonArrowWidth alone.
  RebuildBarControls();
  Changed();
}

void TzvBarManager::SetLargeIcons(bool Value) {
  if (FLargeIcons == Value) return;
  FLargeIcons = Value;
  // Large icons double the glyph and button sizes, so all bar windows must be rebuilt.
  CalcMetrics();
  RebuildBarControls();
  Changed();
  RefreshCustomizingOptions(this);
}

void TzvBarManager::SetFlatCloseButton(bool Value) {
  if (FFlatCloseButton == Value) return;
  FFlatCloseButton = Value;
  RebuildMainMenuBar();
  Changed();
}

void TzvBarManager::SetShowCloseButton(bool Value) {
  if (FShowCloseButton == Value) return;
  FShowCloseButton = Value;
  RebuildMainMenuBar();
  Changed();
}

// The close button takes room at the end of the main menu bar, so its links are placed anew; a selection
// there would point at item controls the rebuild replaces.
void TzvBarManager::RebuildMainMenuBar() {
  TzvBarControl* C = GetMainMenuControl();
  if (!C) return;
  // Clearing the selection first means the rebuild never leaves FSelectedControl pointing at a
  // replaced item control.
  if (FSelectedControl && GetItemControlRootToolbar(FSelectedControl) == C) SetSelectedControl(nullptr);
  if (C->HandleAllocated()) C->Rebuild();
}

void TzvBarManager::SetImageListBkColor(TColor Value) {
  if (FImageListBkColor == Value) return;
  FImageListBkColor = Value;
  // Open menus draw glyphs from the same lists as the toolbars.
  if (BarControlList) {
    // The loop runs over a copy of the global list, and each control is checked for being alive,
    // as repainting can create or destroy controls.
    const std::vector<TCustomzvBarControl*> Controls = *BarControlList;
    for (TCustomzvBarControl* C : Controls)
      if (IsBarControlAlive(C) && C->BarManager() == this && C->HandleAllocated()) C->Repaint();
  }
  Changed();
}

void TzvBarManager::SetMenuAnimations(TzvBarMenuAnimations Value) {
  if (FMenuAnimations == Value) return;
  FMenuAnimations = Value;
  Changed();
  RefreshCustomizingOptions(this);
}

void TzvBarManager::SetMenusShowRecentItemsFirst(bool Value) {
  if (FMenusShowRecentItemsFirst == Value) return;
  FMenusShowRecentItemsFirst = Value;
  Changed();
  RefreshCustomizingOptions(this);
}

void TzvBarManager::SetShowFullMenusAfterDelay(bool Value) {
  if (FShowFullMenusAfterDelay == Value) return;
  FShowFullMenusAfterDelay = Value;
  Changed();
  RefreshCustomizingOptions(this);
}

void TzvBarManager::SetShowHint(bool Value) {
  if (FShowHint == Value) return;
  FShowHint = Value;
  Changed();
  RefreshCustomizingOptions(this);
}

void TzvBarManager::SetShowShortCutInHint(bool Value) {
  if (FShowShortCutInHint == Value) return;
  FShowShortCutInHint = Value;
  Changed();
  RefreshCustomizingOptions(this);
}

void TzvBarManager::SetMostRecentItemsPercents(int Value) {
  // Out-of-range values are pulled in, so 150 becomes 100 and -5 becomes 0.
  Value = std::clamp(Value, 0, 100);
  if (FMostRecentItemsPercents == Value) return;
  FMostRecentItemsPercents = Value;
  CalcInitialUseCount();
  Changed();
}

void TzvBarManager::CalcInitialUseCount() {
  // At 100 percent the loop below could never end, as 100 - 100 is zero; no initial use is needed
  // then.
  if (FMostRecentItemsPercents == 100) {
    FInitialUseCount = 0;
    return;
  }
  // Finds the smallest N whose integer share of the remaining percentage is at least one: at 95
  // percent, N * 5 / 100 first exceeds zero at N = 20; at 0 percent, N = 1.
  int N = 1;
  while (N * (100 - FMostRecentItemsPercents) / 100 <= 0) ++N;
  FInitialUseCount = N;
}

void TzvBarManager::SetScaled(bool Value) {
  if (FScaled == Value) return;
  FScaled = Value;
  // Turning scaling on with a user font rebuilds it at the system menu font's size; the system
  // font needs nothing.
  if (FScaled && !FUseSystemFont) UpdateMenuFont();
  Changed();
}

void TzvBarManager::SetShowHelpButton(bool Value) {
  if (FShowHelpButton == Value) return;
  FShowHelpButton = Value;
  RefreshCustomizingHelpButton(this);
  Changed();
}

void TzvBarManager::HelpButtonGlyphChanged() {
  RefreshCustomizingHelpButton(this);
  Changed();
}

void TzvBarManager::SetStyle(TzvBarManagerStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  // The grip sizes change, and GetBarNonClientWidth and GetBarNonClientHeight read FGripSize, so
  // the frames must be recomputed.
  SetStyleMetrics();
  // The grip is part of a docked bar's frame: a bar whose window keeps its size (one as long as its row)
  // keeps its old frame unless told.
  ForEachBarWindow(FBars, [](TzvBarControl* C) {
    SetWindowPos(C->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  });
  RebuildBarControls();
  Changed();
  RefreshCustomizingOptions(this);
}

void TzvBarManager::SetStyleMetrics() {
  // Enhanced style uses a 6-pixel grip at offset 1 and a 12-pixel separator indent; standard style
  // uses 9, 2 and 2.
  if (FStyle == bmsEnhanced) {
    FGripOffset = 1;
    FGripSize = 6;
    FMenuSeparatorIndent = 12;
  } else {
    FGripOffset = 2;
    FGripSize = 9;
    FMenuSeparatorIndent = 2;
  }
}

void TzvBarManager::SetUseSystemFont(bool Value) {
  if (FUseSystemFont == Value) return;
  FUseSystemFont = Value;
  // Turning the system font off keeps the current font as it is.
  if (FUseSystemFont) UpdateMenuFont();
  Changed();
}

void TzvBarManager::SetHelpContext(int Value) {
  if (FHelpContext == Value) return;
  FHelpContext = Value;
  Changed();
}

void TzvBarManager::SetWaitForDockingTime(int Value) {
  // Negative times are ignored.
  if (Value < 0 || FWaitForDockingTime == Value) return;
  FWaitForDockingTime = Value;
  Changed();
}

// ---- image lists ----

void TzvBarManager::SetImageList(TCustomImageList*& Field, TChangeLink* Link, TCustomImageList* Value) {
  // An old list stops calling the link before the new list starts, so only the current list can
  // trigger a glyph refresh.
  if (Field == Value) return;
  if (Field) Field->UnRegisterChanges(Link);
  Field = Value;
  if (Field) {
    Field->RegisterChanges(Link);
    // FreeNotification makes the list report its destruction to Notification, which then clears
    // this field.
    Field->FreeNotification(this);
  }
}

void TzvBarManager::SetImages(TCustomImageList* Value) {
  // The equality check keeps an unchanged assignment from refreshing every item.
  if (FImages == Value) return;
  SetImageList(FImages, FImagesLink, Value);
  ImagesChanged(Value);
}

void TzvBarManager::SetHotImages(TCustomImageList* Value) {
  if (FHotImages == Value) return;
  SetImageList(FHotImages, FHotImagesLink, Value);
  HotImagesChanged(Value);
}

void TzvBarManager::SetLargeImages(TCustomImageList* Value) {
  if (FLargeImages == Value) return;
  SetImageList(FLargeImages, FLargeImagesLink, Value);
  LargeImagesChanged(Value);
}

void TzvBarManager::ImagesChanged(TObject*) {
  // While loading, items get their glyphs after streaming, so per-item refreshes are skipped.
  if (IsLoading()) return;
  // Runs over a copy of the item list, so callbacks that add or remove items do not disturb the
  // loop; only items with an image index refresh.
  for (TzvBarItem* Item : std::vector<TzvBarItem*>(FItemList))
    if (Item->ImageIndex() >= 0) Item->GlyphChanged();
}

void TzvBarManager::HotImagesChanged(TObject*) {
  if (IsLoading()) return;
  for (TzvBarItem* Item : std::vector<TzvBarItem*>(FItemList))
    if (Item->UsesHotImages()) Item->HotImageChanged();
}

void TzvBarManager::LargeImagesChanged(TObject*) {
  if (IsLoading()) return;
  for (TzvBarItem* Item : std::vector<TzvBarItem*>(FItemList))
    if (Item->UsesLargeImages()) Item->LargeImageChanged();
}

void TzvBarManager::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Only removals matter: each freed image list, linked control or popup menu is dropped before
  // its pointer dangles.
  if (Operation != opRemove) return;
  // Going through the setters also unregisters the link and refreshes the items that used the
  // list.
  if (AComponent == FHotImages) SetHotImages(nullptr);
  if (AComponent == FImages) SetImages(nullptr);
  if (AComponent == FLargeImages) SetLargeImages(nullptr);
  if (FPopupMenuLinks) {
    for (int I = 0; I < FPopupMenuLinks->Count(); ++I) {
      TzvBarPopupMenuLink* Link = FPopupMenuLinks->Items(I);
      if (Link->Control() == AComponent) Link->SetControl(nullptr);
      if (Link->PopupMenu() == AComponent) Link->SetPopupMenu(nullptr);
    }
  }
}

void TzvBarManager::SetPopupMenuLinks(TzvBarPopupMenuLinks* Value) { FPopupMenuLinks->Assign(Value); }

// ---- fonts and metrics ----

void TzvBarManager::CalcMetrics() {
  // K doubles every size for large icons: small gives glyph 16, button 23 by 22 and arrow 9; large
  // gives glyph 32, button 39 by 38 and arrow 2 * 9 = 18.
  int K = FLargeIcons ? 2 : 1;
  FGlyphSize = 16 * K;
  FButtonWidth = 16 * K + 7;
  FButtonHeight = 16 * K + 6;
  FArrowWidth = K * FButtonArrowWidth;
  // An even arrow width is made odd, so 18 becomes 19, giving the arrow a middle column.
  if (FArrowWidth % 2 == 0) ++FArrowWidth;
}

void TzvBarManager::RebuildBarControls() {
  ForEachBarWindow(FBars, [](TzvBarControl* C) { C->Rebuild(); });
}

void TzvBarManager::UpdateMenuFont() {
  NONCLIENTMETRICS Metrics{};
  SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(NONCLIENTMETRICS), &Metrics, 0);
  // With the system font the handle comes straight from the system's menu font.
  if (FUseSystemFont) {
    FFont->SetHandle(CreateFontIndirect(&Metrics.lfMenuFont));
    FUseSystemFont = true;  // the font's change handler cleared it
  } else if (FScaled) {
    // Scaled user fonts keep the system menu font's size and settings but take the user's face
    // name.
    LOGFONT Log = Metrics.lfMenuFont;
    // The name is cut to leave room for the terminating zero, and the array is zeroed before the
    // copy.
    std::string Face = FFont->Name().substr(0, sizeof(Log.lfFaceName) - 1);
    std::fill(std::begin(Log.lfFaceName), std::end(Log.lfFaceName), '\0');
    std::copy(Face.begin(), Face.end(), Log.lfFaceName);
    FFont->SetHandle(CreateFontIndirect(&Log));
  }
}

void TzvBarManager::FontChanged(TObject*) {
  // Any change made from outside means the font is no longer the system font.
  FUseSystemFont = false;
  if (FScaled) {
    // The handler is detached so that SetHandle inside UpdateMenuFont does not call FontChanged
    // again; it is put back on both the normal and the exception path.
    TNotifyEvent Handler = std::move(FFont->OnChange);
    FFont->OnChange = nullptr;
    try {
      UpdateMenuFont();
    } catch (...) {
      FFont->OnChange = std::move(Handler);
      throw;
    }
    FFont->OnChange = std::move(Handler);
  }
  // The edit font is rebuilt from the new font, and every popup menu is told, as they draw with
  // it.
  MakeEditFont(FFont, FEditFontHandle, FScaled);
  for (TzvBarPopupMenu* Menu : FPopupMenus) Menu->ManagerFontChanged();
}

int TzvBarManager::GetBarNonClientWidth(TzvBarDockingStyle AStyle) const {
  switch (AStyle) {
    case dsLeft:
    // A side dock puts the grip along the top, so the width holds only the 4-pixel border.
    case dsRight: return 4;
    case dsTop:
    // A top or bottom dock puts the grip on the left: enhanced style gives 6 + 4 = 10, standard 9
    // + 4 = 13.
    case dsBottom: return FGripSize + 4;
    // Any other style is a floating bar, framed like a sizing window.
    default: return 2 * GetSystemMetrics(SM_CXSIZEFRAME) + 8;
  }
}

int TzvBarManager::GetBarNonClientHeight(TzvBarDockingStyle AStyle) const {
  switch (AStyle) {
    case dsLeft:
    case dsRight: return FGripSize + 4;
    case dsTop:
    case dsBottom: return 4;
    // A floating bar adds a small caption to its two sizing frames.
    default: return 2 * GetSystemMetrics(SM_CYSIZEFRAME) + GetSystemMetrics(SM_CYSMCAPTION) + 3;
  }
}

// ---- items ----

TzvBarItem* TzvBarManager::GetItem(int Index) const {
  return Index >= 0 && Index < ItemCount() ? FItemList[size_t(Index)] : nullptr;
}

TzvBarItem* TzvBarManager::FindItemByName(const std::string& AName) const {
  for (TzvBarItem* Item : FItemList)
    if (CompareText(Item->Name(), AName) == 0) return Item;
  return nullptr;
}

TzvBar* TzvBarManager::FindBarByName(const std::string& AName) const {
  for (int I = 0; I < FBars->Count(); ++I)
    if (FBars->Items(I)->Name() == AName) return FBars->Items(I);
  return nullptr;
}

void TzvBarManager::GetCategoryItems(int ACategory, std::vector<TzvBarItem*>& AList) const {
  AList.clear();
  // The list is cleared first, so a bad category gives an empty list instead of stale entries.
  if (ACategory < 0 || ACategory >= FCategories->Count()) return;
  for (TzvBarItem* Item : FItemList)
    if (Item->Category() == ACategory) AList.push_back(Item);
}

void TzvBarManager::GetVisibleCategoryItems(int ACategory, std::vector<TzvBarItem*>& AList) const {
  GetCategoryItems(ACategory, AList);
  // At design time hidden items stay listed so they can still be edited.
  if (FDesigning) return;
  std::erase_if(AList, [](TzvBarItem* Item) { return !Item->IsVisible(); });
}

void TzvBarManager::MoveItem(int CurIndex, int NewIndex) {
  if (CurIndex < 0 || CurIndex >= ItemCount() || NewIndex < 0 || NewIndex >= ItemCount()) return;
  TzvBarItem* Item = FItemList[size_t(CurIndex)];
  // The item is inserted into the shortened list, so moving index 0 to 2 in A B C D gives B C A D.
  FItemList.erase(FItemList.begin() + CurIndex);
  FItemList.insert(FItemList.begin() + NewIndex, Item);
  Changed();
}

void TzvBarManager::ExchangeItems(int Index1, int Index2) {
  if (Index1 < 0 || Index1 >= ItemCount() || Index2 < 0 || Index2 >= ItemCount()) return;
  std::swap(FItemList[size_t(Index1)], FItemList[size_t(Index2)]);
  Changed();
}

// ---- operations ----

TzvBarControl* TzvBarManager::GetMainMenuControl() const {
  // No main menu bar means no control.
  return FMainMenuBar ? FMainMenuBar->Control() : nullptr;
}

void TzvBarManager::CloseActiveMenus() {
  if (TCustomzvBarControl* Active = ActiveBarControl()) Active->CloseAll();
}

void TzvBarManager::SetSelectedControl(TzvBarItemControl* AControl) {
  if (AControl == FSelectedControl) return;
  TzvBarItemControl* Previous = FSelectedControl;
  // The previous bar is captured before anything closes, so IsItemControlShown can still tell
  // whether Previous survived.
  const TBarControlRef PreviousBar = BarControlRef(Previous ? Previous->Parent() : nullptr);
  if (IsCustomizing() && Previous) {
    TCustomzvBarControl* OldRoot = GetItemControlRootToolbar(Previous);
    if (!AControl || GetItemControlRootToolbar(AControl) != OldRoot) {
      // By mouse, so that a sub item selected there closes its menu: otherwise it stays open beside the
      // menu that the new selection opens. The previous control goes with that menu when it lay in it.
      if (OldRoot) OldRoot->SelectItemByMouse(nullptr);
    }
  }
  FSelectedControl = AControl;
  // The previous control is not repainted during a drag or once its bar is gone.
  if (!FDragging && IsItemControlShown(PreviousBar, Previous)) Previous->Repaint();
  // In design state the item behind the new selection is also selected in the form's designer.
  if (IsDesignState() && FOwnerForm && FOwnerForm->Designer() && AControl && AControl->ItemLink())
    FOwnerForm->Designer()->SelectComponent(AControl->ItemLink()->Item());
}

void TzvBarManager::SetLockUpdate(bool Value) {
  if (FUpdateLocked == Value) return;
  FUpdateLocked = Value;
  ForEachDock(FBars, [Value](TzvDockControl* D) {
    // Redraw is switched off on each dock window while locked and back on when unlocked.
    if (D->HandleAllocated()) SendMessage(D->Handle(), WM_SETREDRAW, !Value, 0);
  });
  if (!FBars) return;
  for (int I = 0; I < FBars->Count(); ++I) FBars->Items(I)->SetLockUpdate(Value);
  // On unlocking, the docks lay out again and docked bars repaint to show what changed while
  // locked.
  if (Value) return;
  ForEachDock(FBars, [](TzvDockControl* D) { D->Relayout(); });
  for (int I = 0; I < FBars->Count(); ++I)
    if (TzvBarControl* C = FBars->Items(I)->BarControl(); C && C->DockingStyle() != dsNone) C->Invalidate();
}

void TzvBarManager::SetSunkenBorder(bool Value) {
  if (FSunkenBorder == Value) return;
  FSunkenBorder = Value;
  ForEachDock(FBars, [](TzvDockControl* D) {
    // The sunken border is part of the dock's frame, so the frame is recomputed before the
    // relayout.
    if (D->HandleAllocated())
      SetWindowPos(D->Handle(), nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    D->Relayout();
  });
  Changed();
}

bool TzvBarManager::IsDesignState() const {
  // Ancestor and inline flags are ignored, but any other flag beside csDesigning, such as loading,
  // makes this false.
  TComponentState State = ComponentState() - TComponentState{csAncestor, csInline};
  return State == TComponentState{csDesigning};
}

void TzvBarManager::Changed() {
  // The designer is marked modified only in plain design state, and never while Loaded lays out
  // the docks.
  if (!IsDesignState() || FLoadingDocks || !FOwnerForm) return;
  if (FOwnerForm->Designer()) FOwnerForm->Designer()->Modified();
}

void TzvBarManager::NotifyItemChanged(TzvBarItem* AItem) {
  (void)AItem;
  // The item itself is not used; the customizing window's command list is refreshed whole.
  if (CustomizingForm && CustomizingForm->BarManager() == this) CustomizingForm->RefreshCommands();
}

// ---- virtual and dynamic operations ----

void TzvBarManager::DoClickItem(TzvBarItem* ClickedItem) {
  if (OnClickItem) OnClickItem(this, ClickedItem);
}

bool TzvBarManager::CanDocking(TzvBar* ABar, TzvBarDockingStyle AStyle) {
  // A style refused by the manager or by the bar starts false, and the OnDocking handler may
  // change the result either way.
  bool Result = !FNotDocking.Contains(AStyle) && !(ABar && ABar->NotDocking().Contains(AStyle));
  if (OnDocking) OnDocking(ABar, AStyle, Result);
  return Result;
}

void TzvBarManager::DoBarAfterReset(TzvBar* ABar) {
  if (OnBarAfterReset) OnBarAfterReset(this, ABar);
}
void TzvBarManager::DoBarBeforeReset(TzvBar* ABar) {
  if (OnBarBeforeReset) OnBarBeforeReset(this, ABar);
}
void TzvBarManager::DoBarClose(TzvBar* ABar) {
  if (OnBarClose) OnBarClose(this, ABar);
}
void TzvBarManager::DoCloseButtonClick() {
  if (OnCloseButtonClick) OnCloseButtonClick(this);
}
void TzvBarManager::DoHelpButtonClick() {
  if (OnHelpButtonClick) OnHelpButtonClick(this);
}
void TzvBarManager::DoShowCustomizingPopup(TzvBarItemLinks* PopupItemLinks) {
  if (OnShowCustomizingPopup) OnShowCustomizingPopup(this, PopupItemLinks);
}
void TzvBarManager::DoShowToolbarsPopup(TzvBarItemLinks* PopupItemLinks) {
  if (OnShowToolbarsPopup) OnShowToolbarsPopup(this, PopupItemLinks);
}

// ---- streaming ----

void TzvBarManager::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // The dock sizes are streamed as one integer list under this name, next to the published
  // properties.
  Filer->DefineProperty(
      "DockControlHeights", [this](TReader* R) { ReadDockControlHeights(R); },
      [this](TWriter* W) { WriteDockControlHeights(W); }, true);
}

// Left width, right width, top height, bottom height.
void TzvBarManager::ReadDockControlHeights(TReader* Reader) {
  Reader->ReadListBegin();
  // Only the first four values are kept; extra values are read and dropped, and negatives become
  // 0.
  for (int I = 0; !Reader->EndOfList(); ++I) {
    int Value = Reader->ReadInteger();
    if (I < 4) FDockControlHeights[I] = std::max(Value, 0);
  }
  Reader->ReadListEnd();
  // This order matches WriteDockControlHeights; a vertical dock takes its value as its width,
  // others as their height.
  const TzvBarDockingStyle Order[4] = {dsLeft, dsRight, dsTop, dsBottom};
  for (int I = 0; I < 4; ++I) {
    TzvDockControl* D = FBars ? FBars->DockControls(Order[I]) : nullptr;
    if (!D) continue;
    if (D->IsVertical())
      D->SetBounds(D->Left(), D->Top(), FDockControlHeights[I], D->Height());
    else
      D->SetBounds(D->Left(), D->Top(), D->Width(), FDockControlHeights[I]);
  }
}

void TzvBarManager::WriteDockControlHeights(TWriter* Writer) {
  Writer->WriteListBegin();
  for (TzvBarDockingStyle S : {dsLeft, dsRight, dsTop, dsBottom}) {
    TzvDockControl* D = FBars ? FBars->DockControls(S) : nullptr;
    // A side without a dock is written as 0, so the list always has four values.
    Writer->WriteInteger(D ? (D->IsVertical() ? D->Width() : D->Height()) : 0);
  }
  Writer->WriteListEnd();
}

void TzvBarManager::Loaded() {
  inherited::Loaded();
  // A manager loaded while updates are locked skips applying the streamed state.
  if (FUpdateLocked) return;
  for (TzvBarItem* Item : std::vector<TzvBarItem*>(FItemList)) {
    // Sub items restore their link lists before visibility is applied, and each item takes the
    // visibility it was streamed with.
    if (auto* Sub = dynamic_cast<TCustomzvBarSubItem*>(Item)) Sub->ItemLinks()->RestoreLoadedState(true);
    Item->ApplyVisible(Item->LoadedVisible());
  }
  // The reading-layout flag is cleared on both the normal and the exception path, so a failed bar
  // leaves no bar set reading.
  FBars->SetReadingLayout(true);
  try {
    for (int I = 0; I < FBars->Count(); ++I) {
      TzvBar* Bar = FBars->Items(I);
      Bar->SetFromResource(true);
      Bar->ItemLinks()->RestoreLoadedState(true);
      Bar->ApplyLoaded();
    }
  } catch (...) {
    FBars->SetReadingLayout(false);
    throw;
  }
  FBars->SetReadingLayout(false);
  FCategories->ApplyLoadedItemsVisible();
  // FLoadingDocks keeps Changed from marking the form modified while the docks lay out.
  FLoadingDocks = true;
  ForEachDock(FBars, [](TzvDockControl* D) { D->Relayout(); });
  FLoadingDocks = false;
  // Saved layouts are read only at run time and not for a reset copy; with both stores set, the
  // ini file is read after the registry and wins.
  if (FDesigning || ResetCopy) return;
  if (FStoreInRegistry) LoadFromRegistry(FRegistryPath);
  if (FStoreInIniFile) LoadFromIniFile(FIniFileName);
}

void TzvBarManager::GetChildren(TGetChildProc Proc, TComponent* Root) {
  // Only items owned by the streamed root and in a category are written as children.
  for (TzvBarItem* Item : FItemList)
    if (Item->Owner() == Root && Item->Category() >= 0) Proc(Item);
}

void TzvBarManager::SetName(const TComponentName& NewName) {
  std::string OldName = Name();
  inherited::SetName(NewName);
  // Renaming only happens at design time and needs an old name and an owner.
  if (!ComponentState().Contains(csDesigning) || OldName.empty() || !Owner()) return;
  // Each bar item on the owner whose name starts with the old name, ignoring case, takes the new
  // prefix: renaming BarManager1 to Bars turns BarManager1Button3 into BarsButton3.
  for (int I = 0; I < Owner()->ComponentCount(); ++I) {
    auto* Item = dynamic_cast<TzvBarItem*>(Owner()->Components(I));
    if (!Item || Item->Name().size() < OldName.size()) continue;
    if (CompareText(Item->Name().substr(0, OldName.size()), OldName) != 0) continue;
    try {
      Item->SetName(NewName + Item->Name().substr(OldName.size()));
    } catch (const EComponentError&) {
      // the clashing item keeps its name
    }
  }
}
