// The customization popups and the temporary items they are made of: the toolbars popup of the dock sites
// and toolbars.

#include <algorithm>

#include "bars/zvBar.h"
#include "platform/base/StringTable.h"
#include "platform/win/Windows.h"

namespace {

// Default texts for string identifiers. The customizing entries sit at SzvBarCustomizingPopupFirst
// plus an offset that follows the order of TCustomizingEntry, so
// LoadStr(SzvBarCustomizingPopupFirst + I) in the customizing popup yields the caption of entry I.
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
    {SzvBarResetToolbar, "&Reset Toolbar"},
};

// An item counts as shown while any of its links has a control; FreeTemporaryItems keeps such
// items for a later call.
bool HasShownLink(TzvBarItem* AItem) {
  for (int I = 0; I < AItem->LinkCount(); ++I)
    if (AItem->Links(I)->Control()) return true;
  return false;
}

// A temporary item of AManager: no owner, listed for FreeTemporaryItems.
template <class T = TzvBarItem>
T* NewTemporaryItem(TClass AClass, TzvBarManager* AManager) {
  // The static_cast assumes AClass creates a T, so callers pass a class whose instances are T.
  // Without an owner, nothing frees the item except FreeTemporaryItems or its own Free.
  auto* Item = static_cast<T*>(AClass->Create(nullptr));
  // Without an owner form the item would join the first manager; it belongs to the one it serves.
  Item->SetParentComponent(AManager);
  TemporaryItems->push_back(Item);
  return Item;
}

}  // namespace

void RegisterBarPopupStrings() { RegisterResourceStrings(PopupStrings); }

// Frees each listed item that is not currently shown. Every popup constructor calls this first, so
// the items of an earlier popup go before new ones are made.
void FreeTemporaryItems() {
  if (!TemporaryItems) return;
  // An item's destruction takes it off the list, so the list is walked by index from the end.
  for (size_t I = TemporaryItems->size(); I-- > 0;) {
    // If earlier frees shrank the list below I, this index is gone and is skipped rather than read
    // past the end.
    if (I >= TemporaryItems->size()) continue;
    TzvBarItem* Item = (*TemporaryItems)[I];
    if (!HasShownLink(Item)) Item->Free();
  }
}

// ---- the manager's entries ----

void TzvBarManager::AddCustomizeItem(TzvBarItemLinks* ALinks, bool ABeginGroup, TClass AItemClass) {
  // Nothing is added when customizing is off or no links are given.
  if (!FCanCustomize || !ALinks) return;
  TzvBarItem* Item = NewTemporaryItem(AItemClass, this);
  Item->SetCaption(LoadStr(SzvBarCustomize));
  // Disabled while some manager is already customizing.
  Item->SetEnabled(!BarManagers->CustomizingBarManager());
  // The tag marks the Customize entry; the toolbar entries carry bar indexes instead, and
  // ToolbarsPopupClick tells them apart by it.
  Item->SetTag(CustomizeItemTag);
  Item->OnClick = [this](TObject* Sender) { ToolbarsPopupClick(Sender); };
  TzvBarItemLink* Link = ALinks->Add();
  Link->SetItem(Item);
  Link->SetBeginGroup(ABeginGroup);
}

// The tag is either CustomizeItemTag or an index into FBars. For example, tag 2 toggles the
// visibility of FBars->Items(2). CustomizeItemTag is tested first, so it wins over any index.
void TzvBarManager::ToolbarsPopupClick(TObject* Sender) {
  auto* Item = dynamic_cast<TComponent*>(Sender);
  if (!Item) return;
  if (Item->Tag() == CustomizeItemTag) {
    SetCustomizing(true);
    return;
  }
  // The range check ignores a tag that no longer names a bar, for example after bars were removed
  // once the popup was filled.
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
    // Skipped bars still use up their index. The tag is the bar's position in Bars(), not the
    // entry's position: if bar 0 is the main menu, the first button gets tag 1.
    if (!Bar->AllowClose() || Bar->IsMainMenu() || Bar->Hidden()) continue;
    auto* Button = NewTemporaryItem<TzvBarButton>(TzvBarButton::StaticClass(), M);
    Button->SetCaption(Bar->Caption());
    Button->SetTag(I);
    Button->OnClick = [M](TObject* Sender) { M->ToolbarsPopupClick(Sender); };
    Button->SetButtonStyle(bsChecked);
    Button->SetDown(Bar->Visible());
    ALinks->Add()->SetItem(Button);
  }
  // The manager may change the links first; the Customize entry is then appended with a group
  // separator.
  M->DoShowToolbarsPopup(ALinks);
  M->AddCustomizeItem(ALinks, true, TzvBarButton::StaticClass());
}

void ShowToolbarsPopup(TzvBarManager* AManager, TPoint P) {
  // The constructor fills the links; with no entries, the window is freed at once and nothing is
  // shown.
  auto* Popup = New<TzvBarToolbarsPopup>(AManager);
  if (Popup->ItemLinks()->Count() == 0) {
    Popup->Free();
    return;
  }
  TBarControlRef Ref = BarControlRef(Popup);
  // Closing the other menus may destroy the new popup, so the reference is checked before the
  // popup is used.
  AManager->CloseActiveMenus();
  if (!IsBarControlAlive(Ref)) return;
  Popup->SetLeft(P.X);
  Popup->SetTop(P.Y);
  Popup->SetAnimate(true);
  Popup->Show();
}

TzvBarOwnLinksPopup::TzvBarOwnLinksPopup(TzvBarManager* AManager) : TzvBarSubMenuControl(AManager) {
  // The popup creates these links itself and binds them to its own window; the destructor frees
  // them.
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
  // The temporary items of the last popup are freed before the fill makes new ones.
  FillToolbarsPopup(FItemLinks);
}

// ---- the customizing popup ----

TzvBarCustomizingPopup* CustomizingPopup = nullptr;
// Shared with the static click and change handlers. LoadFor sets it, and the Delete entry clears
// it.
TzvBarItemLink* CustomizedLink = nullptr;

namespace {
enum TCustomizingEntry {
  ceReset, ceDelete, ceName, ceDefaultStyle, ceTextOnly, ceTextInMenus, ceImageAndText, ceBeginGroup, ceVisible,
  ceMostRecentlyUsed
};
}  // namespace

TzvBarCustomizingPopup::TzvBarCustomizingPopup(TzvBarManager* AManager) : TzvBarOwnLinksPopup(AManager) {
  FreeTemporaryItems();
  SetAnimate(false);
  // Eight entries run from ceReset to ceBeginGroup. At design time Visible is added (9), and with
  // bmsEnhanced Most recently used as well (10).
  int Count = 8;
  if (AManager->Designing()) Count = AManager->Style() == bmsEnhanced ? 10 : 9;
  for (int I = 0; I < Count; ++I) {
    // The Name entry is an edit box; every other entry is a button.
    TClass Class = I == ceName ? TzvBarEdit::StaticClass() : TzvBarButton::StaticClass();
    TzvBarItem* Item = NewTemporaryItem(Class, AManager);
    Item->SetCaption(LoadStr(SzvBarCustomizingPopupFirst + I));
    Item->SetTag(I);
    // The menu closes before a click is handled: the handlers reach only unit state.
    Item->OnClick = &EntryClick;
    // The style entries and those after them are check buttons. The three paint styles share one
    // group index, so only one of them is down at a time.
    if (auto* Button = dynamic_cast<TzvBarButton*>(Item); Button && I >= ceDefaultStyle) {
      Button->SetButtonStyle(bsChecked);
      if (I <= ceImageAndText) Button->SetGroupIndex(-1000);
    }
    TzvBarItemLink* Link = FItemLinks->Add();
    Link->SetItem(Item);
    // Separators start the name, the style group and the Begin a Group entry.
    Link->SetBeginGroup(I == ceName || I == ceDefaultStyle || I == ceBeginGroup);
    FEntries.push_back(Item);
  }
  // Registered so that RenameLink can close this popup.
  CustomizingPopup = this;
  AManager->DoShowCustomizingPopup(FItemLinks);
}

void TzvBarCustomizingPopup::BeforeDestruction() {
  // Cleared only if it still points here, so a newer popup stays registered.
  if (CustomizingPopup == this) CustomizingPopup = nullptr;
  inherited::BeforeDestruction();
}

void TzvBarCustomizingPopup::LoadFor(TzvBarItemLink* ALink) {
  CustomizedLink = ALink;
  // FEntries is filled in enum order, so each TCustomizingEntry value indexes its own item.
  auto* Edit = static_cast<TzvBarEdit*>(FEntries[ceName]);
  // The handler is detached while the text is loaded, so loading does not rename the link.
  Edit->OnChange = nullptr;
  Edit->SetText(ALink->GetCaption());
  Edit->OnChange = &RenameLink;
  auto* Button = dynamic_cast<TzvBarButton*>(ALink->Item());
  const bool Styles = Button && Button->CanChangePaintStyle();
  for (int I = ceDefaultStyle; I <= ceImageAndText; ++I) FEntries[size_t(I)]->SetEnabled(Styles);
  // The link's paint style, taken as an int, is an offset from ceDefaultStyle. Without changeable
  // styles, Default style is shown down.
  int Down = Styles ? ceDefaultStyle + int(ALink->GetPaintStyle()) : ceDefaultStyle;
  static_cast<TzvBarButton*>(FEntries[size_t(Down)])->SetDown(true);
  // Begin a Group is offered only for links after the first.
  FEntries[ceBeginGroup]->SetEnabled(ALink->Index() > 0);
  static_cast<TzvBarButton*>(FEntries[ceBeginGroup])->SetDown(ALink->BeginGroup());
  // Visible and Most recently used exist only when the constructor's count included them.
  if (EntryCount() > ceVisible) static_cast<TzvBarButton*>(FEntries[ceVisible])->SetDown(ALink->Visible());
  if (EntryCount() > ceMostRecentlyUsed)
    static_cast<TzvBarButton*>(FEntries[ceMostRecentlyUsed])->SetDown(ALink->MostRecentlyUsed());
}

void TzvBarCustomizingPopup::RenameLink(TObject* Sender) {
  auto* Edit = static_cast<TzvBarEdit*>(Sender);
  // A non-empty name renames the link. An empty one closes the popup and shows an error, and the
  // link keeps its caption.
  if (!Edit->Text().empty()) {
    if (CustomizedLink) CustomizedLink->SetUserCaption(Edit->Text());
    return;
  }
  if (CustomizingPopup) CustomizingPopup->CloseAll();
  Application->MessageBox(LoadStr(SzvBarBlankCommandName), Application->Title(), MB_ICONERROR);
}

void TzvBarCustomizingPopup::EntryClick(TObject* Sender) {
  TzvBarItemLink* Link = CustomizedLink;
  auto* Item = dynamic_cast<TzvBarItem*>(Sender);
  // Nothing happens unless a link was loaded and the sender is an item.
  if (!Link || !Item) return;
  switch (Item->Tag()) {
    case ceReset: Link->SetUserDefine({}); break;
    case ceDelete:
      // Cleared before the free, so no handler later reaches the freed link.
      CustomizedLink = nullptr;
      Link->Free();
      break;
    case ceDefaultStyle: Link->SetUserPaintStyle(psStandard); break;
    case ceTextOnly: Link->SetUserPaintStyle(psCaption); break;
    case ceTextInMenus: Link->SetUserPaintStyle(psCaptionInMenu); break;
    case ceImageAndText: Link->SetUserPaintStyle(psCaptionGlyph); break;
    case ceBeginGroup: Link->SetBeginGroup(!Link->BeginGroup()); break;
    case ceVisible: Link->SetVisible(!Link->Visible()); break;
    case ceMostRecentlyUsed: Link->SetMostRecentlyUsed(!Link->MostRecentlyUsed()); break;
    default: break;
  }
}

void TzvBarCustomizingPopup::DoCloseUp() {
  TzvBarManager* M = BarManager();
  // At design time, a selected control of the customized link is deselected on close-up.
  if (M && M->Designing() && CustomizedLink && CustomizedLink->Control()) {
    TzvBarItemControl* C = CustomizedLink->Control();
    TCustomzvBarControl* Bar = C->Parent();
    if (Bar && Bar->SelectedControl() == C) {
      // The control may lie in a menu that closes with the selection.
      TBarControlRef BarRef = BarControlRef(Bar);
      M->SetSelectedControl(nullptr);
      // Clearing the manager's selection may have destroyed the bar.
      if (IsBarControlAlive(BarRef)) Bar->SetSelectedControl(nullptr);
    }
  }
  inherited::DoCloseUp();
}

void ShowCustomizingPopup(TzvBarItemLink* ALink, TPoint P) {
  TzvBarManager* M = ALink->BarManager();
  if (!M) return;
  auto* Popup = New<TzvBarCustomizingPopup>(M);
  // The entries are loaded before Show, so the first paint matches the link.
  Popup->LoadFor(ALink);
  Popup->SetLeft(P.X);
  Popup->SetTop(P.Y);
  Popup->Show();
}
