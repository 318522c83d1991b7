#pragma once
// The bar manager with its list and categories, and the keyboard, mouse and window-procedure hooks it installs.

#include <functional>
#include <string>
#include <vector>

#include "bars/zvBarDock.h"

// ---- keyboard, mouse and window-procedure hooks ----

// Unit-level state of the hooks.
extern bool AltAlone;
extern bool WaitKeyUp;
extern WORD WaitedKey;
extern bool KeysBlocked;
extern bool DirectHookCall;
extern bool InMouseHook;

// The first manager installs the three thread hooks, the last one removes them.
void InstallBarHooks();
void RemoveBarHooks();
bool BarHooksInstalled();
// Clears the unit-level hook state (unit shut-down).
void ResetBarHookState();
// The keyboard hook procedure; an edit item calls it directly, with DirectHookCall set, for system keys.
LRESULT BarKeyboardHook(int Code, WPARAM WParam, LPARAM LParam);
// Item shortcuts and accelerator letters of the manager's bars; true when the key was handled.
bool HandleBarShortCut(TzvBarManager* AManager, WORD Key);

// ---- the bar manager ----

class TzvBarManagerList : public TObject {
  ZV_CLASS(TzvBarManagerList, TObject)
  int Count() const noexcept { return int(FList.size()); }
  TzvBarManager* Items(int Index) const;
  TzvBarManager* CustomizingBarManager() const;
  void Add(TzvBarManager* AManager) { FList.push_back(AManager); }
  void Remove(TzvBarManager* AManager);

 private:
  std::vector<TzvBarManager*> FList;
};
extern TzvBarManagerList* BarManagers;

class TzvBarManager : public TComponent {
  ZV_CLASS(TzvBarManager, TComponent)
  explicit TzvBarManager(TComponent* AOwner);
  ~TzvBarManager() override;
  static void Publish(TPropertyList& L);
  void AfterConstruction() override;
  void BeforeDestruction() override;

  // ---- published properties ----
  bool AllowCallFromAnotherForm() const noexcept { return FAllowCallFromAnotherForm; }
  void SetAllowCallFromAnotherForm(bool Value) { FAllowCallFromAnotherForm = Value; }
  bool AllowReset() const noexcept { return FAllowReset; }
  void SetAllowReset(bool Value) { FAllowReset = Value; }
  bool AlwaysMerge() const noexcept { return FAlwaysMerge; }
  void SetAlwaysMerge(bool Value) { FAlwaysMerge = Value; }
  bool AlwaysSaveText() const noexcept { return FAlwaysSaveText; }
  void SetAlwaysSaveText(bool Value) { FAlwaysSaveText = Value; }
  bool AutoDockColor() const noexcept { return FAutoDockColor; }
  void SetAutoDockColor(bool Value);
  bool AutoHideEmptyBars() const noexcept { return FAutoHideEmptyBars; }
  void SetAutoHideEmptyBars(bool Value);
  TzvBars* Bars() const noexcept { return FBars; }
  void SetBars(TzvBars* Value);
  int ButtonArrowWidth() const noexcept { return FButtonArrowWidth; }
  void SetButtonArrowWidth(int Value);
  bool CanCustomize() const noexcept { return FCanCustomize; }
  void SetCanCustomize(bool Value) { FCanCustomize = Value; }
  TzvBarManagerCategories* Categories() const noexcept { return FCategories; }
  void SetCategories(TStrings* Value);
  // The form's colour while AutoDockColor is on.
  TColor DockColor() const;
  void SetDockColor(TColor Value);
  bool FlatCloseButton() const noexcept { return FFlatCloseButton; }
  void SetFlatCloseButton(bool Value);
  TFont* Font() const noexcept { return FFont; }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TBitmap* HelpButtonGlyph() const noexcept { return FHelpButtonGlyph; }
  void SetHelpButtonGlyph(TBitmap* Value) { FHelpButtonGlyph->Assign(Value); }
  int HelpContext() const noexcept { return FHelpContext; }
  void SetHelpContext(int Value);
  TCustomImageList* HotImages() const noexcept { return FHotImages; }
  void SetHotImages(TCustomImageList* Value);
  TCustomImageList* Images() const noexcept { return FImages; }
  void SetImages(TCustomImageList* Value);
  TCustomImageList* LargeImages() const noexcept { return FLargeImages; }
  void SetLargeImages(TCustomImageList* Value);
  TColor ImageListBkColor() const noexcept { return FImageListBkColor; }
  void SetImageListBkColor(TColor Value);
  const std::string& IniFileName() const noexcept { return FIniFileName; }
  void SetIniFileName(const std::string& Value) { FIniFileName = Value; }
  int LargeButtonArrowWidth() const noexcept { return FLargeButtonArrowWidth; }
  void SetLargeButtonArrowWidth(int Value);
  bool LargeIcons() const noexcept { return FLargeIcons; }
  void SetLargeIcons(bool Value);
  TzvBarMenuAnimations MenuAnimations() const noexcept { return FMenuAnimations; }
  void SetMenuAnimations(TzvBarMenuAnimations Value);
  bool MenusShowRecentItemsFirst() const noexcept { return FMenusShowRecentItemsFirst; }
  void SetMenusShowRecentItemsFirst(bool Value);
  int MostRecentItemsPercents() const noexcept { return FMostRecentItemsPercents; }
  void SetMostRecentItemsPercents(int Value);
  TzvBarDockingStyles NotDocking() const noexcept { return FNotDocking; }
  void SetNotDocking(TzvBarDockingStyles Value) { FNotDocking = Value; }
  const std::string& RegistryPath() const noexcept { return FRegistryPath; }
  void SetRegistryPath(const std::string& Value) { FRegistryPath = Value; }
  bool Scaled() const noexcept { return FScaled; }
  void SetScaled(bool Value);
  bool ShowCloseButton() const noexcept { return FShowCloseButton; }
  void SetShowCloseButton(bool Value);
  bool ShowFullMenusAfterDelay() const noexcept { return FShowFullMenusAfterDelay; }
  void SetShowFullMenusAfterDelay(bool Value);
  bool ShowHelpButton() const noexcept { return FShowHelpButton; }
  void SetShowHelpButton(bool Value);
  bool ShowHint() const noexcept { return FShowHint; }
  void SetShowHint(bool Value);
  bool ShowHintForDisabledItems() const noexcept { return FShowHintForDisabledItems; }
  void SetShowHintForDisabledItems(bool Value) { FShowHintForDisabledItems = Value; }
  bool ShowShortCutInHint() const noexcept { return FShowShortCutInHint; }
  void SetShowShortCutInHint(bool Value);
  bool StoreInIniFile() const noexcept { return FStoreInIniFile; }
  void SetStoreInIniFile(bool Value) { FStoreInIniFile = Value; }
  bool StoreInRegistry() const noexcept { return FStoreInRegistry; }
  void SetStoreInRegistry(bool Value) { FStoreInRegistry = Value; }
  bool StretchGlyphs() const noexcept { return FStretchGlyphs; }
  void SetStretchGlyphs(bool Value) { FStretchGlyphs = Value; }
  TzvBarManagerStyle Style() const noexcept { return FStyle; }
  void SetStyle(TzvBarManagerStyle Value);
  bool SunkenBorder() const noexcept { return FSunkenBorder; }
  void SetSunkenBorder(bool Value);
  bool UseF10ForMenu() const noexcept { return FUseF10ForMenu; }
  void SetUseF10ForMenu(bool Value) { FUseF10ForMenu = Value; }
  bool UseFullReset() const noexcept { return FUseFullReset; }
  void SetUseFullReset(bool Value) { FUseFullReset = Value; }
  bool UseSystemFont() const noexcept { return FUseSystemFont; }
  void SetUseSystemFont(bool Value);
  int WaitForDockingTime() const noexcept { return FWaitForDockingTime; }
  void SetWaitForDockingTime(int Value);

  // ---- state and metrics ----
  TCustomForm* OwnerForm() const noexcept { return FOwnerForm; }
  bool Designing() const noexcept { return FDesigning; }
  bool Customizing() const noexcept { return FCustomizing; }
  bool IsCustomizing() const noexcept { return FCustomizing || FDesigning; }
  bool IsPersonalizedMenus() const noexcept { return FStyle == bmsEnhanced && FMenusShowRecentItemsFirst; }
  bool IsLoading() const noexcept { return ComponentState().Contains(csLoading); }
  bool IsDestroying() const noexcept { return ComponentState().Contains(csDestroying); }
  // Design mode alone (an inherited form's designing counts too), the state the designer is told in.
  bool IsDesignState() const;
  int InitialUseCount() const noexcept { return FInitialUseCount; }
  int GlyphSize() const noexcept { return FGlyphSize; }
  int ButtonWidth() const noexcept { return FButtonWidth; }
  int ButtonHeight() const noexcept { return FButtonHeight; }
  int ArrowWidth() const noexcept { return FArrowWidth; }
  int GripOffset() const noexcept { return FGripOffset; }
  int GripSize() const noexcept { return FGripSize; }
  int MenuSeparatorIndent() const noexcept { return FMenuSeparatorIndent; }
  HFONT EditFontHandle() const noexcept { return FEditFontHandle; }
  bool UpdateLocked() const noexcept { return FUpdateLocked; }
  TzvBarItemControl* SelectedControl() const noexcept { return FSelectedControl; }
  TzvBar* MainMenuBar() const noexcept { return FMainMenuBar; }
  TzvBarItem* DragItem() const noexcept { return FDragItem; }
  TzvBarItemLink* DragLink() const noexcept { return FDragLink; }
  // The drag of a link (the customizing drag loop sets these; tests set them directly).
  bool Dragging() const noexcept { return FDragging; }
  void SetDragging(bool Value) noexcept { FDragging = Value; }
  void SetDragItem(TzvBarItem* Value) noexcept { FDragItem = Value; }
  void SetDragLink(TzvBarItemLink* Value) noexcept { FDragLink = Value; }
  // A menu window parked during a drag, destroyed by handle when the drag ends.
  HWND DragMenuWindow() const noexcept { return FDragMenuWindow; }
  void SetDragMenuWindow(HWND Value) noexcept { FDragMenuWindow = Value; }
  // Stores the selected control without repaint or notification.
  void StoreSelectedControl(TzvBarItemControl* Value) noexcept { FSelectedControl = Value; }
  const std::vector<TzvBarPopupMenu*>& PopupMenus() const noexcept { return FPopupMenus; }
  TzvBarPopupMenuLinks* PopupMenuLinks() const noexcept { return FPopupMenuLinks; }
  void SetPopupMenuLinks(TzvBarPopupMenuLinks* Value);

  // ---- items and categories ----
  int ItemCount() const noexcept { return int(FItemList.size()); }
  TzvBarItem* GetItem(int Index) const;
  TzvBarItem* FindItemByName(const std::string& AName) const;
  TzvBar* FindBarByName(const std::string& AName) const;
  void GetCategoryItems(int ACategory, std::vector<TzvBarItem*>& AList) const;
  void GetVisibleCategoryItems(int ACategory, std::vector<TzvBarItem*>& AList) const;
  void MoveItem(int CurIndex, int NewIndex);
  void ExchangeItems(int Index1, int Index2);
  TzvBarItemVisible GetCategoryItemsVisible(int Index) const;
  void SetCategoryItemsVisible(int Index, TzvBarItemVisible Value);
  bool IsCategoryVisible(int Index) const;
  void SetCategoryVisible(int Index, bool Value);
  int GetVisibleCategoryIndex(int ListIndex) const;

  // ---- operations ----
  TzvBarControl* GetMainMenuControl() const;
  bool IsInMenuMode() const noexcept { return FKeyboardBarControl != nullptr; }
  void CloseActiveMenus();
  // Tooltips: the bar windows report selection, chevron and expand-button changes; AText is a fixed text.
  void UpdateHint(bool Show, const std::string& AText = {});
  void ShowHintNow();
  void SetSelectedControl(TzvBarItemControl* AControl);
  void SetLockUpdate(bool Value);
  void Changed();
  void NotifyItemChanged(TzvBarItem* AItem);
  int GetBarNonClientWidth(TzvBarDockingStyle AStyle) const;
  int GetBarNonClientHeight(TzvBarDockingStyle AStyle) const;
  void CalcMetrics();
  // Every bar shown in a window makes its item controls again and takes its size anew.
  void RebuildBarControls();
  void UpdateMenuFont();

  // ---- floating bars and MDI ----
  // Shows the floating bars (Active) or hides them unless OtherWindow keeps them (a window of ours that
  // is no form: a bar, a menu, a combo's list, a message box).
  void ActivateFloatingBars(bool Active, HWND OtherWindow);
  // Moves floating bars back into the work area of the owner form's monitor.
  void CheckBarsInWorkArea();
  // The active MDI child of an MDI owner form; nullptr when none.
  HWND GetMDIActiveChild() const;
  HWND ActiveMDIChild() const noexcept { return FActiveMDIChild; }
  // The active MDI child was maximized at the last look (the main menu bar shows its buttons then).
  bool ChildZoomed() const noexcept { return FChildZoomed; }
  // Copies the maximized (or, with AlwaysMerge, any) child's main menu links to the end of the main menu
  // bar and hides the child's bar (Merge), or removes them and shows it again; the main menu bar's lock
  // is released at the end unless KeepLocked.
  void MergeChildMenu(HWND Child, bool Merge, bool KeepLocked);
  const std::vector<TzvBar*>& BarsToRestore() const noexcept { return FBarsToRestore; }
  // A bar whose window went while its form lives on, shown again when the form's window is made again.
  void AddBarToRestore(TzvBar* ABar);
  void RemoveBarToRestore(TzvBar* ABar);

  // ---- layout storage (bars/zvBar/Storage.cpp); nothing happens for an empty path or file name ----
  void SaveToRegistry(const std::string& ARegistryPath);
  void LoadFromRegistry(const std::string& ARegistryPath);
  void SaveToIniFile(const std::string& AFileName);
  void LoadFromIniFile(const std::string& AFileName);
  // The save of the owner form's last window: registry, then INI file, as the manager's settings ask.
  void SaveLayoutOnFormDestroy();

  // ---- customization popups (bars/zvBar/Popups.cpp) ----
  // Appends "&Customize..." (a temporary item of AItemClass) when the manager can customize.
  void AddCustomizeItem(TzvBarItemLinks* ALinks, bool ABeginGroup, TClass AItemClass);
  // The entries of the toolbars popup: "&Customize..." turns customizing on, the others toggle their bar.
  void ToolbarsPopupClick(TObject* Sender);
  void SetCustomizing(bool Value);
  // The drag loop of customizing mode; ALink is nil for a command dragged from the customizing window.
  void DragItemLink(TzvBarItem* AItem, TzvBarItemLink* ALink);
  // Inverts the insertion mark at AControl: drawn twice at the same place it is gone.
  void DrawInsertMark(TzvBarItemControl* AControl, bool Outside, bool Vertical, bool Before);

  // ---- virtual and dynamic operations ----
  virtual void DoClickItem(TzvBarItem* ClickedItem);
  virtual bool CanDocking(TzvBar* ABar, TzvBarDockingStyle AStyle);
  virtual void DoBarAfterReset(TzvBar* ABar);
  virtual void DoBarBeforeReset(TzvBar* ABar);
  virtual void DoBarClose(TzvBar* ABar);
  virtual void DoCloseButtonClick();
  virtual void DoHelpButtonClick();
  virtual void DoShowCustomizingPopup(TzvBarItemLinks* PopupItemLinks);
  virtual void DoShowToolbarsPopup(TzvBarItemLinks* PopupItemLinks);
  // Messages sent to the owner form, and the MDI children's changes, as the window-procedure hook hands
  // them on: floating bars follow the form, the active MDI child's main menu merges into the main menu.
  virtual void OwnerFormMessage(UINT Msg, WPARAM WParam, LPARAM LParam);
  virtual void UpdateMDIMerge();

  void DefineProperties(TFiler* Filer) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void SetName(const TComponentName& NewName) override;
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;

  // ---- events ----
  TzvBarEvent OnBarAdd, OnBarAfterReset, OnBarBeforeReset, OnBarClose, OnBarDelete, OnBarDockingStyleChange;
  TzvBarVisibleChangeEvent OnBarVisibleChange;
  TzvBarItemLinkEvent OnItemLinkAdd, OnItemLinkChange, OnItemLinkDelete;
  TNotifyEvent OnCloseButtonClick, OnHelpButtonClick, OnHideCustomizingForm, OnShowCustomizingForm;
  TzvBarCanDockingEvent OnDocking;
  TzvBarMenuMergeEvent OnMenuMerge;
  TzvBarShowPopupEvent OnShowCustomizingPopup, OnShowToolbarsPopup;
  TzvBarClickItemEvent OnClickItem;

 private:
  friend class TzvBarItem;
  friend class TzvBarButton;
  friend class TzvBarPopupMenu;
  friend class TzvBarManagerCategories;
  friend class TzvBar;
  friend class TzvBarControl;
  void FontChanged(TObject* Sender);
  void ImagesChanged(TObject* Sender);
  void HotImagesChanged(TObject* Sender);
  void LargeImagesChanged(TObject* Sender);
  void SetImageList(TCustomImageList*& Field, TChangeLink* Link, TCustomImageList* Value);
  void CalcInitialUseCount();
  void SetStyleMetrics();
  void RebuildMainMenuBar();
  void HelpButtonGlyphChanged();
  bool IsDockColorStored() const { return !FAutoDockColor; }
  void ReadDockControlHeights(TReader* Reader);
  void ShowHelpFor(TzvBarItemControl* AControl);
  void ShowBarWindowHelp(TCustomzvBarControl* ABar);
  void AnswerHelp(const HELPINFO* Info);
  void WriteDockControlHeights(TWriter* Writer);

  bool FAllowCallFromAnotherForm = false;
  bool FAllowReset = false;
  bool FAlwaysMerge = false;
  bool FAlwaysSaveText = false;
  bool FAutoDockColor = false;
  bool FAutoHideEmptyBars = false;
  TzvBars* FBars = nullptr;
  int FButtonArrowWidth = 0;
  bool FCanCustomize = false;
  TzvBarManagerCategories* FCategories = nullptr;
  bool FCreating = true;
  bool FDesigning = false;
  TColor FDockColor = clBtnFace;
  bool FDragging = false;
  TzvBarItem* FDragItem = nullptr;
  TzvBarItemLink* FDragLink = nullptr;
  HWND FDragMenuWindow = nullptr;
  HFONT FEditFontHandle = nullptr;
  bool FLoadingDocks = false;
  bool FFlatCloseButton = false;
  TzvBarControl* FKeyboardBarControl = nullptr;
  TFont* FFont = nullptr;
  TBitmap* FHelpButtonGlyph = nullptr;
  int FHelpContext = 0;
  TColor FImageListBkColor = clFuchsia;
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FLargeImages = nullptr;
  TCustomImageList* FHotImages = nullptr;
  TChangeLink* FImagesLink = nullptr;
  TChangeLink* FLargeImagesLink = nullptr;
  TChangeLink* FHotImagesLink = nullptr;
  std::string FIniFileName;
  bool FCustomizing = false;
  std::vector<TzvBarItem*> FItemList;
  int FLargeButtonArrowWidth = 0;
  bool FLargeIcons = false;
  bool FUpdateLocked = false;
  TCustomForm* FOwnerForm = nullptr;
  TzvBar* FMainMenuBar = nullptr;
  TzvBarMenuAnimations FMenuAnimations = maNone;
  bool FMenusShowRecentItemsFirst = false;
  int FMostRecentItemsPercents = 0;
  int FInitialUseCount = 0;
  TzvBarDockingStyles FNotDocking;
  std::vector<TzvBarPopupMenu*> FPopupMenus;
  TzvBarPopupMenuLinks* FPopupMenuLinks = nullptr;
  HWND FActiveMDIChild = nullptr;
  std::string FRegistryPath;
  bool FScaled = false;
  TzvBarItemControl* FSelectedControl = nullptr;
  bool FShowCloseButton = false;
  bool FShowFullMenusAfterDelay = false;
  bool FShowHelpButton = false;
  bool FShowHint = false;
  bool FShowHintForDisabledItems = false;
  bool FShowShortCutInHint = false;
  bool FStoreInIniFile = false;
  bool FStoreInRegistry = false;
  bool FStretchGlyphs = false;
  TzvBarManagerStyle FStyle = bmsStandard;
  bool FSunkenBorder = false;
  std::vector<TzvBar*> FBarsToRestore;
  bool FInActivation = false;
  bool FUseF10ForMenu = false;
  bool FUseFullReset = false;
  bool FUseSystemFont = false;
  int FWaitForDockingTime = 0;
  bool FChildZoomed = false;
  int FGripOffset = 0, FGripSize = 0, FMenuSeparatorIndent = 0;
  int FGlyphSize = 0, FButtonWidth = 0, FButtonHeight = 0, FArrowWidth = 0;
  int FDockControlHeights[4] = {0, 0, 0, 0};
};

// ---- categories ----

class TzvBarManagerCategories : public TStringList {
  ZV_CLASS(TzvBarManagerCategories, TStringList)
  explicit TzvBarManagerCategories(TzvBarManager* AManager);
  ~TzvBarManagerCategories() override;

  TzvBarManager* BarManager() const noexcept { return FBarManager; }
  void Delete(int Index) override;
  void InsertObject(int Index, const std::string& S, TObject* AObject) override;
  void Exchange(int Index1, int Index2) override;
  void Move(int CurIndex, int NewIndex) override;
  void Clear() override;
  void DefineProperties(TFiler* Filer) override;

 private:
  friend class TzvBarManager;
  struct TCategoryInfo : public TObject {
    ZV_CLASS(TCategoryInfo, TObject)
    TzvBarItemVisible ItemsVisible = ivAlways;
    TzvBarItemVisible LoadedItemsVisible = ivAlways;
    bool Visible = true;
  };
  TCategoryInfo* Info(int Index) const;
  TCategoryInfo* NeededInfo(int Index);
  void FreeInfo(int Index);
  void ReadItemsVisibles(TReader* Reader);
  void WriteItemsVisibles(TWriter* Writer);
  void ReadVisibles(TReader* Reader);
  void WriteVisibles(TWriter* Writer);
  void ApplyLoadedItemsVisible();

  bool FMoving = false;
  TzvBarManager* FBarManager;
  std::vector<bool> FLoadedRead;  // categories whose items visibility was read while loading
};
