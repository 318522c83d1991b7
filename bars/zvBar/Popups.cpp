// The customization popups and the temporary items they are made of: the toolbars popup of the dock sites
// and toolbars.

#include <algorithm>

#include "bars/zvBar.h"
#include "platform/base/StringTable.h"
#include "platform/win/Windows.h"

namespace {

const TResourceStringEntry PopupStrings[] = {
    {SzvBarBlankCommandName, "A command name cannot be blank. Please enter a name."},
    {SzvBarCustomizingPopupFirst + 0, "&Reset"},
    {SzvBarCustomizingPopupFirst + 1, "&Delete"},
    {SzvBarCustomizingPopupFirst + 2, "&Name:"},
    {SzvBarCustomizingPopupFirst + 3, "Defa&ult style"},
    {SzvBarCustomizingPopupFirst + 4, "&Text Only (Always)"},
    {SzvBarCustomizingPopupFirst + 5, "Text &Only (in Menus)"},
    {SzvBarCustomizingPopupFirst + 6, "Image &and Text"},
    {SzvBarCustomizingPopupFirst + 7, "Begin a &Group"},
    {SzvBarCustomizingPopupFirst + 8, "&Visible"},
    {SzvBarCustomizingPopupFirst + 9, "&Most recently used"},
    {SzvBarCustomize, "&Customize..."},
    {SzvBarAddRemoveButtons, "&Add or Remove Buttons"},
    {SzvBarMoreButtons, "More Buttons"},
    {SzvBarResetToolbar, "&Reset Toolbar"},
};

bool HasShownLink(TzvBarItem* AItem) {
  for (int I = 0; I < AItem->LinkCount(); ++I)
    if (AItem->Links(I)->Control()) return true;
  return false;
}

// A temporary item of AManager: no owner, listed for FreeTemporaryItems.
template <class T = TzvBarItem>
T* NewTemporaryItem(TClass AClass, TzvBarManager* AManager) {
  auto* Item = static_cast<T*>(AClass->Create(nullptr));
  // Without an owner form the item would join the first manager; it belongs to the one it serves.
  Item->SetParentComponent(AManager);
  TemporaryItems->push_back(Item);
  return Item;
}

}  // namespace

void RegisterBarPopupStrings() { RegisterResourceStrings(PopupStrings); }

void FreeTemporaryItems() {
  if (!TemporaryItems) return;
  // An item's destruction takes it off the list, so the list is walked by index from the end.
  for (size_t I = TemporaryItems->size(); I-- > 0;) {
    if (I >= TemporaryItems->size()) continue;
    TzvBarItem* Item = (*TemporaryItems)[I];
    if (!HasShownLink(Item)) Item->Free();
  }
}

// ---- the manager's entries ----

void TzvBarManager::AddCustomizeItem(TzvBarItemLinks* ALinks, bool ABeginGroup, TClass AItemClass) {
  if (!FCanCustomize || !ALinks) return;
  TzvBarItem* Item = NewTemporaryItem(AItemClass, this);
  Item->SetCaption(LoadStr(SzvBarCustomize));
  Item->SetEnabled(!BarManagers->CustomizingBarManager());
  Item->SetTag(CustomizeItemTag);
  Item->OnClick = [this](TObject* Sender) { ToolbarsPopupClick(Sender); };
  TzvBarItemLink* Link = ALinks->Add();
  Link->SetItem(Item);
  Link->SetBeginGroup(ABeginGroup);
}

void TzvBarManager::ToolbarsPopupClick(TObject* Sender) {
  auto* Item = dynamic_cast<TComponent*>(Sender);
  if (!Item) return;
  if (Item->Tag() == CustomizeItemTag) {
    SetCustomizing(true);
    return;
  }
  if (Item->Tag() >= 0 && Item->Tag() < FBars->Count()) {
    TzvBar* Bar = FBars->Items(int(Item->Tag()));
    Bar->SetVisible(!Bar->Visible());
  }
}

// ---- the toolbars popup ----

void FillToolbarsPopup(TzvBarItemLinks* ALinks) {
  TzvBarManager* M = ALinks->BarManager();
  if (!M) return;
  for (int I = 0; I < M->Bars()->Count(); ++I) {
    TzvBar* Bar = M->Bars()->Items(I);
    if (!Bar->AllowClose() || Bar->IsMainMenu() || Bar->Hidden()) continue;
    auto* Button = NewTemporaryItem<TzvBarButton>(TzvBarButton::StaticClass(), M);
    Button->SetCaption(Bar->Caption());
    Button->SetTag(I);
    Button->OnClick = [M](TObject* Sender) { M->ToolbarsPopupClick(Sender); };
    Button->SetButtonStyle(bsChecked);
    Button->SetDown(Bar->Visible());
    ALinks->Add()->SetItem(Button);
  }
  M->DoShowToolbarsPopup(ALinks);
  M->AddCustomizeItem(ALinks, true, TzvBarButton::StaticClass());
}

void ShowToolbarsPopup(TzvBarManager* AManager, TPoint P) {
  auto* Popup = New<TzvBarToolbarsPopup>(AManager);
  if (Popup->ItemLinks()->Count() == 0) {
    Popup->Free();
    return;
  }
  TBarControlRef Ref = BarControlRef(Popup);
  AManager->CloseActiveMenus();
  if (!IsBarControlAlive(Ref)) return;
  Popup->SetLeft(P.X);
  Popup->SetTop(P.Y);
  Popup->SetAnimate(true);
  Popup->Show();
}

TzvBarOwnLinksPopup::TzvBarOwnLinksPopup(TzvBarManager* AManager) : TzvBarSubMenuControl(AManager) {
  auto* Links = New<TzvBarItemLinks>(AManager, this);
  Links->SetUseRecentItems(false);
  SetItemLinks(Links);
  Links->SetBarControl(this);
}

TzvBarOwnLinksPopup::~TzvBarOwnLinksPopup() {
  // The base's BeforeDestruction has let the links go; they are this window's own.
  FreeAndNil(FItemLinks);
}

TzvBarToolbarsPopup::TzvBarToolbarsPopup(TzvBarManager* AManager) : TzvBarOwnLinksPopup(AManager) {
  FreeTemporaryItems();
  FillToolbarsPopup(FItemLinks);
}

// ---- customizing mode ----

// The switch alone: the customizing window and the rebuilt lists join it with the window.
void TzvBarManager::SetCustomizing(bool Value) {
  if (FCustomizing == Value) return;
  CloseActiveMenus();
  FCustomizing = Value;
}
