#pragma once
// The customization popups: the toolbars popup, the customizing popup of one link, the quick-customize
// popup of a toolbar's chevron with its items, and the temporary items these menus are made of.

#include <string>

#include "bars/zvBarItems.h"

inline constexpr int SzvBarCustomize = 39300;        // "&Customize..."
inline constexpr int SzvBarAddRemoveButtons = 39301; // "&Add or Remove Buttons"
inline constexpr int SzvBarMoreButtons = 39302;      // "More Buttons"
inline constexpr int SzvBarResetToolbar = 39303;     // "&Reset Toolbar"
inline constexpr int SzvBarCustomizingPopupFirst = 39150;  // "&Reset" .. "&Most recently used"
inline constexpr int SzvBarBlankCommandName = 39010;       // "A command name cannot be blank. ..."
// The Tag of the "&Customize..." entries.
inline constexpr int CustomizeItemTag = 1000;

// Frees, from the last, the temporary items none of whose links is shown.
void FreeTemporaryItems();
// Appends a checked entry per closable, not hidden bar of the links' manager, the manager's own entries
// (OnShowToolbarsPopup) and "&Customize...".
void FillToolbarsPopup(TzvBarItemLinks* ALinks);
// The toolbars popup at the screen point P (a right click on a dock site or a toolbar).
void ShowToolbarsPopup(TzvBarManager* AManager, TPoint P);

// A menu window over a link list of its own, which lives and dies with it.
class TzvBarOwnLinksPopup : public TzvBarSubMenuControl {
  ZV_CLASS(TzvBarOwnLinksPopup, TzvBarSubMenuControl)
  explicit TzvBarOwnLinksPopup(TzvBarManager* AManager);
  ~TzvBarOwnLinksPopup() override;
  bool IsCustomizing() const override { return false; }
};

class TzvBarToolbarsPopup : public TzvBarOwnLinksPopup {
  ZV_CLASS(TzvBarToolbarsPopup, TzvBarOwnLinksPopup)
  explicit TzvBarToolbarsPopup(TzvBarManager* AManager);
};

// The menu of a link's settings while customizing (a right click on the link).
class TzvBarCustomizingPopup : public TzvBarOwnLinksPopup {
  ZV_CLASS(TzvBarCustomizingPopup, TzvBarOwnLinksPopup)
  explicit TzvBarCustomizingPopup(TzvBarManager* AManager);
  void BeforeDestruction() override;
  // Sets the entries from the link about to be edited.
  void LoadFor(TzvBarItemLink* ALink);
  // The entry of Tag I (0 .. EntryCount - 1).
  TzvBarItem* Entry(int I) const { return FEntries[size_t(I)]; }
  int EntryCount() const noexcept { return int(FEntries.size()); }
  void DoCloseUp() override;

 private:
  static void EntryClick(TObject* Sender);
  static void RenameLink(TObject* Sender);
  std::vector<TzvBarItem*> FEntries;
};

// The open customizing popup and the link it edits (nullptr when none).
extern TzvBarCustomizingPopup* CustomizingPopup;
extern TzvBarItemLink* CustomizedLink;
// Opens the customizing popup of ALink at the screen point P.
void ShowCustomizingPopup(TzvBarItemLink* ALink, TPoint P);

// The quick-customize popup of a toolbar's chevron: the toolbar's links that do not fit, and "&Add or
// Remove Buttons" with a check entry per link, "&Reset Toolbar" and "&Customize...". Its links live on a
// hidden bar of the manager made for it.
class TzvBarQuickControl : public TzvBarControl {
  ZV_CLASS(TzvBarQuickControl, TzvBarControl)
  TzvBarQuickControl(TzvBarManager* AManager, TzvBarControl* AOwnerBarControl);
  void BeforeDestruction() override;

  TzvBarControl* OwnerBarControl() const noexcept { return FOwnerBarControl; }
  TzvBarSubItem* AddRemoveItem() const noexcept { return FAddRemoveItem; }
  TzvBarQuickCustItem* QuickCustItem() const noexcept { return FQuickCustItem; }
  // Shows the popup without activation beside ARect, the chevron's screen rectangle.
  void Place(const TRect& ARect);
  bool IsMenu() const override { return true; }
  void CloseAll() override;

 protected:
  void WndProc(TMessage& Message) override;
  void WMRButtonDown(TMessage& Message) override;

 private:
  void FillQuickCustomizeMenu();
  TzvBarControl* FOwnerBarControl = nullptr;
  TzvBarSubItem* FAddRemoveItem = nullptr;
  TzvBarQuickCustItem* FQuickCustItem = nullptr;
  TzvBar* FTempBar = nullptr;
};

// The open quick-customize popup (nullptr when none).
extern TzvBarQuickControl* QuickControl;
// Closes the quick-customize popup 200 ms after a selection moved to another toolbar (a bar window's
// selection change starts it).
void StartQuickCloseTimer();
// The mouse hook's part: a button or wheel message elsewhere closes the popup (not one to the popup, nor a
// left press on the chevron of the toolbar that opened it, which toggles it there).
void CloseQuickControlForClick(UINT Msg, HWND Wnd, TPoint P);

// Registers the texts of the popups (the unit's start-up).
void RegisterBarPopupStrings();
