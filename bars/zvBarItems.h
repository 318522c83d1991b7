/*
 * Declares the bar items and the links that place them in link collections, as headers only. A
 * link points at its item through Item(), and the item keeps its own list of the links that show
 * it. A TzvBarItemLinks collection owns its links and derives non-owning lists from them:
 * available, visible and shown links plus a recent-use order. Each link caches its place in those
 * lists. Combo items own a drop-down list box that forwards drawing and picks back to them. Sub
 * items own a further links collection, and container items add generated links into other
 * collections.
 */
#pragma once
// The bar items and their links: links and link collections, buttons, window items (edit, combo and its
// list), sub items, container and list items.

#include <functional>
#include <string>
#include <vector>

#include "bars/zvBarManager.h"

// ---- item links ----

class TzvBarItemLink : public TCollectionItem {
  ZV_CLASS(TzvBarItemLink, TCollectionItem)
  explicit TzvBarItemLink(TCollection* Collection);
  ~TzvBarItemLink() override;
  static void Publish(TPropertyList& L);
  void AfterConstruction() override;
  void BeforeDestruction() override;
  void Assign(TPersistent* Source) override;

  TzvBarItemLinks* Links() const;
  TzvBarManager* BarManager() const;

  // published
  bool BeginGroup() const;
  // The flag exactly as set; BeginGroup() is computed out of line, so the two can differ.
  bool StoredBeginGroup() const noexcept { return FBeginGroup; }
  void SetBeginGroup(bool Value);
  // A free integer that is not interpreted here. The quick-customize check entries store in it the
  // index of the toolbar link they stand for.
  int Data() const noexcept { return FData; }
  void SetData(int Value) { FData = Value; }
  TzvBarItem* Item() const noexcept { return FItem; }
  void SetItem(TzvBarItem* Value);
  bool MostRecentlyUsed() const noexcept { return FMostRecentlyUsed; }
  void SetMostRecentlyUsed(bool Value);
  // The User* values and UserDefine are per-link settings, held apart from the item's own caption,
  // glyph, paint style and width.
  const std::string& UserCaption() const noexcept { return FUserCaption; }
  void SetUserCaption(const std::string& Value);
  TzvBarUserDefines UserDefine() const noexcept { return FUserDefine; }
  void SetUserDefine(TzvBarUserDefines Value);
  TBitmap* UserGlyph() const noexcept { return FUserGlyph; }
  void SetUserGlyph(TBitmap* Value);
  TzvBarPaintStyle UserPaintStyle() const noexcept { return FUserPaintStyle; }
  void SetUserPaintStyle(TzvBarPaintStyle Value);
  int UserWidth() const noexcept { return FUserWidth; }
  void SetUserWidth(int Value);
  bool Visible() const noexcept { return FVisible; }
  void SetVisible(bool Value);

  // effective values
  std::string GetCaption() const;
  TBitmap* GetGlyph() const;
  TzvBarPaintStyle GetPaintStyle() const;
  int GetWidth() const;

  // Positions in the collection's AvailableItems, VisibleItems and ShownItems. After links change,
  // these are current only once the collection has rebuilt its lists.
  int AvailableIndex() const;
  int VisibleIndex() const;
  int ShownIndex() const;
  bool IsAvailable() const;
  bool ContainsItem(TzvBarItem* AItem) const;
  bool HasAccelMatch(WORD Key, TShiftState Shift) const;

  // nullptr until CreateControl makes the window-side control; DestroyControl removes it again.
  TzvBarItemControl* Control() const noexcept { return FControl; }
  void CreateControl();
  void DestroyControl();
  // The rectangle last given by layout; the collection's ClearItemRects resets these for all its
  // links.
  TRect ItemRect() const noexcept { return FItemRect; }
  void SetItemRect(const TRect& Value) noexcept { FItemRect = Value; }
  // A plain pointer to another link, not owned; nothing here keeps it valid when that link is
  // freed.
  TzvBarItemLink* SourceLink() const noexcept { return FSourceLink; }
  void SetSourceLink(TzvBarItemLink* Value) noexcept { FSourceLink = Value; }
  int UseCount() const noexcept { return FUseCount; }
  void SetUseCount(int Value) noexcept { FUseCount = Value; }
  // The Loaded* values hold what streaming read; they start at -1, 0 and true. The collection's
  // RestoreLoadedState is the step that applies them.
  int LoadedRecentIndex() const noexcept { return FLoadedRecentIndex; }
  void SetLoadedRecentIndex(int Value) noexcept { FLoadedRecentIndex = Value; }
  int LoadedUseCount() const noexcept { return FLoadedUseCount; }
  void SetLoadedUseCount(int Value) noexcept { FLoadedUseCount = Value; }
  bool LoadedVisible() const noexcept { return FLoadedVisible; }
  void SetLoadedVisible(bool Value) noexcept { FLoadedVisible = Value; }
  // SaveRecentIndex keeps the current value in FSavedRecentIndex (starting at -1) so that
  // RestoreRecentIndex can bring it back after the order is changed.
  int RecentIndex() const;
  void SetRecentIndex(int Value);
  void SaveRecentIndex();
  void RestoreRecentIndex();
  // The per-link step of the collection's CopyUsage.
  void CopyUsageFrom(TzvBarItemLink* ALink);

  // Change the usage record: UseCount and this link's place in the collection's RecentOrder.
  void BumpUsage(bool Count);
  void MoveToRecentEnd();
  void ResetUsage();

 private:
  // Friends so the collection can write the cached list positions and the item can reach the
  // private fields.
  friend class TzvBarItemLinks;
  friend class TzvBarItem;
  void LinkChanged();
  // Loading state is asked of the manager, not of the link itself.
  bool IsManagerLoading() const;

  bool FBeginGroup = false;
  TzvBarItemControl* FControl = nullptr;
  int FData = 0;
  TzvBarItem* FItem = nullptr;
  TRect FItemRect{};
  // The -1 starts mean no position was read or saved.
  int FLoadedRecentIndex = -1;
  int FLoadedUseCount = 0;
  bool FLoadedVisible = true;
  // Starts true, so a new link counts among the recently used.
  bool FMostRecentlyUsed = true;
  TzvBarItemLink* FSourceLink = nullptr;
  int FSavedRecentIndex = -1;
  int FUseCount = 0;
  std::string FUserCaption;
  TzvBarUserDefines FUserDefine;
  TBitmap* FUserGlyph = nullptr;
  // The user fields start empty: no caption, nullptr glyph, standard paint style and width 0.
  TzvBarPaintStyle FUserPaintStyle = psStandard;
  int FUserWidth = 0;
  bool FVisible = true;
  // Places in the derived lists, set by each rebuild; -1 when absent.
  int FAvailableIndex = -1, FVisibleIndex = -1, FShownIndex = -1;
};

class TzvBarItemLinks : public TCollection {
  ZV_CLASS(TzvBarItemLinks, TCollection)
  TzvBarItemLinks(TzvBarManager* AManager, TPersistent* AOwner);
  ~TzvBarItemLinks() override;
  void Assign(TPersistent* Source) override;
  TPersistent* GetOwner() override { return FOwner; }

  // The static_casts assume every collection item is a TzvBarItemLink; no type check is made.
  TzvBarItemLink* Items(int Index) const { return static_cast<TzvBarItemLink*>(TCollection::Items(Index)); }
  TzvBarItemLink* Add() { return static_cast<TzvBarItemLink*>(TCollection::Add()); }
  TzvBarItemLink* Insert(int Index) { return static_cast<TzvBarItemLink*>(TCollection::Insert(Index)); }
  TzvBarManager* BarManager() const noexcept { return FBarManager; }
  void SetBarManager(TzvBarManager* Value) noexcept { FBarManager = Value; }
  TPersistent* Owner() const noexcept { return FOwner; }
  TCustomzvBarControl* BarControl() const noexcept { return FBarControl; }
  void SetBarControl(TCustomzvBarControl* Value) noexcept { FBarControl = Value; }
  // True while Assign copies from another collection, so hooks that run meanwhile can tell a copy
  // from a user edit.
  bool Assigning() const noexcept { return FAssigning; }

  int AvailableCount() const noexcept { return int(FAvailableLinks.size()); }
  TzvBarItemLink* AvailableItems(int I) const { return FAvailableLinks[size_t(I)]; }
  int VisibleCount() const noexcept { return int(FVisibleLinks.size()); }
  TzvBarItemLink* VisibleItems(int I) const { return FVisibleLinks[size_t(I)]; }
  int ShownCount() const noexcept { return int(FShownLinks.size()); }
  TzvBarItemLink* ShownItems(int I) const { return FShownLinks[size_t(I)]; }
  // Non-owning pointers ordered by recent use; CompactRecentOrder and MoveInRecentOrder reshape
  // it.
  const std::vector<TzvBarItemLink*>& RecentOrder() const noexcept { return FRecentOrder; }
  int FittingCount() const;

  TzvBarItemLink* FirstSelectable() const;
  TzvBarItemLink* LastSelectable() const;
  TzvBarItemLink* NextSelectable(TzvBarItemLink* ALink) const;
  TzvBarItemLink* PrevSelectable(TzvBarItemLink* ALink) const;

  // FRecentItemCount and FSavedRecentItemCount both start at -1. RestoreRecentItemCount returns to
  // the kept value.
  int RecentItemCount() const noexcept { return FRecentItemCount; }
  void SetRecentItemCount(int Value);
  void RestoreRecentItemCount();
  bool UseRecentItems() const noexcept { return FUseRecentItems; }
  void SetUseRecentItems(bool Value) noexcept { FUseRecentItems = Value; }
  int CalcRecentItemCount() const;
  // Refills the derived vectors, after which each link's cached positions must be renumbered.
  void RebuildLists();
  void ClearItemRects();
  bool ContainsItem(TzvBarItem* AItem) const;
  TzvBarItemLink* FindAccel(WORD Key, TShiftState Shift, TzvBarItemLink* From) const;
  // Applies each link's Loaded* values; ApplyVisible chooses whether LoadedVisible is applied as
  // well.
  void RestoreLoadedState(bool ApplyVisible);
  void CompactRecentOrder();
  // Copies usage link by link through CopyUsageFrom.
  void CopyUsage(TzvBarItemLinks* Source);
  bool IsDesigning() const;
  // Makes the window that shows the links (a menu window for all but a bar's links).
  TCustomzvBarControl* CreateBarControl();

  TNotifyEvent OnChange;

 protected:
  // TCollection calls these as each link joins or is about to leave. A leaving link must not stay
  // in the derived vectors, which hold plain pointers.
  void Added(TCollectionItem* Item) override;
  void Deleting(TCollectionItem* Item) override;

 private:
  friend class TzvBarItemLink;
  void MoveInRecentOrder(TzvBarItemLink* ALink, int Position);
  void RenumberLists();
  void NotifyOwner();

  bool FAssigning = false;
  // Non-owning; the collection itself owns the links these point to.
  std::vector<TzvBarItemLink*> FAvailableLinks, FVisibleLinks, FShownLinks, FRecentOrder;
  TCustomzvBarControl* FBarControl = nullptr;
  TzvBarManager* FBarManager = nullptr;
  TPersistent* FOwner = nullptr;
  int FSavedRecentItemCount = -1;
  int FRecentItemCount = -1;
  // Starts true; RecentItemCount and RecentOrder come into play only while this is on.
  bool FUseRecentItems = true;
};

// ---- items ----

class TzvBarItem : public TComponent {
  ZV_CLASS(TzvBarItem, TComponent)
  explicit TzvBarItem(TComponent* AOwner);
  ~TzvBarItem() override;
  // Static and not virtual: each class lists only its own published properties in its own Publish.
  static void Publish(TPropertyList& L);
  void BeforeDestruction() override;

  TzvBarManager* BarManager() const noexcept { return FBarManager; }
  const std::string& Caption() const noexcept { return FCaption; }
  virtual void SetCaption(const std::string& Value);
  int Category() const noexcept { return FCategory; }
  // The notifying setter; StoreCategory below writes the same field silently.
  void SetCategory(int Value);
  // Writes the category without any notification (the category list renumbers through it).
  void StoreCategory(int Value) noexcept { FCategory = Value; }
  TzvBarItemLink* ClickItemLink() const noexcept { return FClickItemLink; }
  const std::string& Description() const noexcept { return FDescription; }
  void SetDescription(const std::string& Value);
  bool Enabled() const noexcept { return FEnabled; }
  void SetEnabled(bool Value);
  TBitmap* Glyph() const noexcept { return FGlyph; }
  void SetGlyph(TBitmap* Value);
  int HelpContext() const noexcept { return FHelpContext; }
  void SetHelpContext(int Value) { FHelpContext = Value; }
  const std::string& Hint() const noexcept { return FHint; }
  void SetHint(const std::string& Value) { FHint = Value; }
  int ImageIndex() const noexcept { return FImageIndex; }
  void SetImageIndex(int Value);
  // Every link in any collection that shows this item. The pointers are not owned; the collections
  // own the links.
  int LinkCount() const noexcept { return int(FLinks.size()); }
  TzvBarItemLink* Links(int Index) const { return FLinks[size_t(Index)]; }
  // The visibility read while streaming, kept apart from Visible until it is applied.
  TzvBarItemVisible LoadedVisible() const noexcept { return FLoadedVisible; }
  TShortCut ShortCut() const noexcept { return FShortCut; }
  void SetShortCut(TShortCut Value);
  bool UnclickAfterDoing() const noexcept { return FUnclickAfterDoing; }
  void SetUnclickAfterDoing(bool Value) { FUnclickAfterDoing = Value; }
  TzvBarItemVisible Visible() const noexcept { return FVisible; }
  void SetVisible(TzvBarItemVisible Value);

  // IsVisible and GetEnabled are computed, while Visible() and Enabled() return only the item's
  // own fields.
  bool IsVisible() const;
  bool GetEnabled() const;
  TzvBarItemLink* ActiveLink() const;
  bool IsLoading() const noexcept { return ComponentState().Contains(csLoading); }
  bool IsDesignState() const;
  // Applies a visibility now, also while the item is still marked loading (the manager's Loaded and the
  // category cascade use it).
  void ApplyVisible(TzvBarItemVisible Value);

  // streaming
  TComponent* GetParentComponent() const override;
  bool HasParent() const override;
  void SetParentComponent(TComponent* Value) override;
  void SetName(const TComponentName& NewName) override;

  // virtual operations
  virtual void BarManagerChanged() {}
  virtual bool CanClick() const { return true; }
  virtual bool CanSelect() const { return true; }
  virtual void CaptionChanged();
  virtual void EnabledChanged();
  virtual void GlyphChanged();
  virtual bool HasAccel(TzvBarItemLink* ALink) const;
  virtual void HotImageChanged() {}
  virtual void LargeImageChanged() {}
  virtual void ShortCutChanged();
  virtual void RepaintControls();
  virtual void SizeChanged();
  // False by default, so the hot and large image hooks matter only for subclasses that return true
  // here.
  virtual bool UsesHotImages() const { return false; }
  virtual bool UsesLargeImages() const { return false; }
  virtual void VisibleChanged();
  // Three separately overridable click steps: buttons override Click, list items DirectClick and
  // quick-customize items DoClick.
  virtual void Click();
  virtual void DirectClick();
  virtual void DoClick();
  // The click of a link's control: the click road from the pressed control to the events.
  void ControlClick(TzvBarItemLink* ALink);

  TNotifyEvent OnClick;
  TNotifyEvent OnDestroy;

 protected:
  friend class TzvBarItemLink;
  friend class TzvBarManager;
  void SetBarManager(TzvBarManager* Value);
  // Proc is called with a link together with its control; change handlers can reach the item's
  // windows this way.
  void ForEachControl(const std::function<void(TzvBarItemLink*, TzvBarItemControl*)>& Proc) const;

  TzvBarManager* FBarManager = nullptr;
  std::string FCaption;
  // -1 until a category is set.
  int FCategory = -1;
  TzvBarItemLink* FClickItemLink = nullptr;
  std::string FDescription;
  bool FEnabled = true;
  TBitmap* FGlyph = nullptr;
  int FHelpContext = 0;
  std::string FHint;
  // -1 means no image from the manager's image lists.
  int FImageIndex = -1;
  std::vector<TzvBarItemLink*> FLinks;
  TzvBarItemVisible FLoadedVisible = ivAlways;
  TShortCut FShortCut = 0;
  bool FUnclickAfterDoing = true;
  TzvBarItemVisible FVisible = ivAlways;
};

class TzvBarButton : public TzvBarItem {
  ZV_CLASS(TzvBarButton, TzvBarItem)
  explicit TzvBarButton(TComponent* AOwner) : TzvBarItem(AOwner) {}
  static void Publish(TPropertyList& L);
  // The VCL removal hook; FDropDownMenu is the component reference this class holds.
  void Notification(TComponent* AComponent, TOperation Operation) override;

  bool AllowAllUp() const noexcept { return FAllowAllUp; }
  void SetAllowAllUp(bool Value);
  TzvBarButtonStyle ButtonStyle() const noexcept { return FButtonStyle; }
  void SetButtonStyle(TzvBarButtonStyle Value);
  bool CloseSubMenuOnClick() const noexcept { return FCloseSubMenuOnClick; }
  void SetCloseSubMenuOnClick(bool Value) { FCloseSubMenuOnClick = Value; }
  bool Down() const noexcept { return FDown; }
  void SetDown(bool Value);
  bool DropDownEnabled() const noexcept { return FDropDownEnabled; }
  void SetDropDownEnabled(bool Value);
  TzvBarPopupMenu* DropDownMenu() const noexcept { return FDropDownMenu; }
  void SetDropDownMenu(TzvBarPopupMenu* Value);
  int GroupIndex() const noexcept { return FGroupIndex; }
  void SetGroupIndex(int Value);
  // The item-wide paint style; a link's UserPaintStyle is kept separately next to it.
  TzvBarPaintStyle PaintStyle() const noexcept { return FPaintStyle; }
  void SetPaintStyle(TzvBarPaintStyle Value);

  bool HasAccel(TzvBarItemLink* ALink) const override;
  void Click() override;
  virtual void ButtonStyleChanged();
  // True by default; subclasses can refuse paint style changes.
  virtual bool CanChangePaintStyle() const { return true; }
  virtual void DownChanged();
  virtual void DropDownEnabledChanged();
  virtual void PaintStyleChanged();
  // AByMouse tells a mouse drop-down from a keyboard one.
  virtual void DropDown(int X, int Y, bool AByMouse);

 private:
  bool FAllowAllUp = false;
  // Starts as a plain button (bsDefault), not down, with group index 0 and its drop-down enabled.
  TzvBarButtonStyle FButtonStyle = bsDefault;
  bool FCloseSubMenuOnClick = true;
  bool FDown = false;
  bool FDropDownEnabled = true;
  TzvBarPopupMenu* FDropDownMenu = nullptr;
  int FGroupIndex = 0;
  TzvBarPaintStyle FPaintStyle = psStandard;
};

class TzvBarWindowItem : public TzvBarItem {
  ZV_CLASS(TzvBarWindowItem, TzvBarItem)
  explicit TzvBarWindowItem(TComponent* AOwner) : TzvBarItem(AOwner) {}
  static void Publish(TPropertyList& L);

  // Text is the stored value. CurText is computed out of line, changed through SetCurText and
  // announced by DoCurChange.
  const std::string& Text() const noexcept { return FText; }
  virtual void SetText(const std::string& Value);
  std::string CurText() const;
  void SetCurText(const std::string& Value);
  // Combo items expose this inverted as ShowEditor.
  bool HideEditor() const noexcept { return FHideEditor; }
  TzvBarItemLink* EditingLink() const;

  bool CanClick() const override { return false; }
  virtual void DoChange();
  virtual void DoCurChange();
  virtual void DoEnter();
  virtual void DoExit();
  // Key is passed by reference, so a handler can change the key before the default handling sees
  // it.
  virtual void DoKeyDown(WORD& Key, TShiftState Shift);
  virtual void DoKeyPress(char32_t& Key);
  virtual void DoKeyUp(WORD& Key, TShiftState Shift);

  TNotifyEvent OnChange, OnCurChange, OnEnter, OnExit;
  TKeyEvent OnKeyDown, OnKeyUp;
  TKeyPressEvent OnKeyPress;

 protected:
  // Protected so the combo can map ShowEditor onto it.
  bool FHideEditor = false;
  std::string FText;
};

class TzvBarEdit : public TzvBarWindowItem {
  ZV_CLASS(TzvBarEdit, TzvBarWindowItem)
  explicit TzvBarEdit(TComponent* AOwner) : TzvBarWindowItem(AOwner) {}
  static void Publish(TPropertyList& L);

  int MaxLength() const noexcept { return FMaxLength; }
  void SetMaxLength(int Value);
  bool ReadOnly() const noexcept { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  int Width() const noexcept { return FWidth; }
  void SetWidth(int Value);
  bool HasAccel(TzvBarItemLink* ALink) const override;
  virtual void WidthChanged();

 private:
  int FMaxLength = 0;
  bool FReadOnly = false;
  // Starts at width 100, with MaxLength 0 and editable.
  int FWidth = 100;
};

class TCustomzvBarCombo : public TzvBarEdit {
  ZV_CLASS(TCustomzvBarCombo, TzvBarEdit)
  explicit TCustomzvBarCombo(TComponent* AOwner) : TzvBarEdit(AOwner) {}
  ~TCustomzvBarCombo() override;
  static void Publish(TPropertyList& L);

  // The inverse of HideEditor: SetShowEditor(false) stores FHideEditor = true, so HideEditor()
  // then reads true.
  bool ShowEditor() const noexcept { return !FHideEditor; }
  void SetShowEditor(bool Value) { FHideEditor = !Value; }
  TCanvas* PaintCanvas() const noexcept { return FPaintCanvas; }
  void SetPaintCanvas(TCanvas* Value) noexcept { FPaintCanvas = Value; }

  // Lets the combo decide whether a key belongs to its drop-down window; the matching event can
  // take part.
  virtual bool CheckKeyForDropDownWindow(WORD Key, TShiftState Shift);
  virtual void DrawValue(TRect ARect, TzvBarItemLink* ALink);
  virtual HWND GetDropDownWindow();
  virtual TCanvas* GetCanvas();
  virtual void AfterDropDown() {}
  virtual void CloseUp();
  virtual void DropDown(int X, int Y);
  // Where a drop-down window of DW x DH opens for a point, fitted to the work area.
  TPoint AdjustDropDownPoint(TPoint P, int DW, int DH) const;
  bool IsDroppedDown() const;

  TzvBarCheckKeyForDropDownWindowEvent OnCheckKeyForDropDownWindow;
  TNotifyEvent OnCloseUp, OnDropDown;
  TzvBarGetDropDownWindowEvent OnGetDropDownWindow;

 protected:
  TCanvas* FPaintCanvas = nullptr;
  // Canvases used while drawing and measuring values and rows.
  TMeasureCanvas* FMeasureCanvas = nullptr;
};

// The list a combo item drops below its control: a topmost tool window owned by the manager's form that
// never takes the focus, draws its rows through the combo, follows the pointer with its selection and hands
// a picked row back to the combo.
class TzvBarDropDownListBox : public TCustomListBox {
  ZV_CLASS(TzvBarDropDownListBox, TCustomListBox)
  explicit TzvBarDropDownListBox(TComponent* AOwner);

  // A plain back pointer, set by the combo that shows this list.
  TzvBarCustomCombo* Combo() const noexcept { return FCombo; }
  void SetCombo(TzvBarCustomCombo* Value) noexcept { FCombo = Value; }
  // The list was dropped by a press on the combo control that has not reached the list yet.
  bool PressPending() const noexcept { return FPressPending; }
  void SetPressPending(bool Value) noexcept { FPressPending = Value; }

  // Reacts to the selection of a row; the class comment says how a picked row goes back to the
  // combo.
  void Click() override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  // Passes pointer moves and button releases to MouseMoved and ButtonReleased, so the selection
  // can follow the pointer.
  void WndProc(TMessage& Message) override;
  void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
  void MeasureItem(int Index, int& Height) override;

 private:
  void MouseMoved(TMessage& Message);
  void ButtonReleased(TMessage& Message);
  void PaintFrame();

  TzvBarCustomCombo* FCombo = nullptr;
  bool FPressPending = false;
};

class TzvBarCustomCombo : public TCustomzvBarCombo {
  ZV_CLASS(TzvBarCustomCombo, TCustomzvBarCombo)
  explicit TzvBarCustomCombo(TComponent* AOwner);
  ~TzvBarCustomCombo() override;
  static void Publish(TPropertyList& L);

  // Starts at 8 rows, with drop-down width 0 and item height 0; CalcDropDownWidth and ItemHeights
  // compute the sizes in use.
  int DropDownCount() const noexcept { return FDropDownCount; }
  void SetDropDownCount(int Value) { FDropDownCount = Value; }
  int DropDownWidth() const noexcept { return FDropDownWidth; }
  void SetDropDownWidth(int Value) { FDropDownWidth = Value; }
  int ItemHeight() const noexcept { return FItemHeight; }
  void SetItemHeight(int Value) { FItemHeight = Value; }
  int ItemIndex() const noexcept { return FItemIndex; }
  // ItemIndex is the stored choice; CurItemIndex is computed separately, like CurText.
  void SetItemIndex(int Value);
  TStrings* Items() const noexcept { return FItems; }
  // Assign copies the strings into the combo's own FItems, so the caller keeps its own list.
  void SetItems(TStrings* Value) { FItems->Assign(Value); }
  bool Sorted() const noexcept { return FSorted; }
  void SetSorted(bool Value);
  int CurItemIndex() const;
  // Not const: the height can come from MeasureItem and OnMeasureItem.
  int ItemHeights(int AIndex);

  // The list (made again when the form it was shown on freed it).
  TzvBarDropDownListBox* ListBox();
  // Keeps the editing control's browsed index and the open list in step with the edit text.
  void SyncListSelection();

  void SetText(const std::string& Value) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DoCurChange() override;
  bool CheckKeyForDropDownWindow(WORD Key, TShiftState Shift) override;
  void DrawValue(TRect ARect, TzvBarItemLink* ALink) override;
  HWND GetDropDownWindow() override;
  TCanvas* GetCanvas() override;
  void AfterDropDown() override;
  void CloseUp() override;
  void DropDown(int X, int Y) override;
  // The list box forwards its own DrawItem and MeasureItem here, and OnDrawItem and OnMeasureItem
  // can take part.
  virtual void DrawItem(int AIndex, TRect ARect, TOwnerDrawState AState);
  virtual int CalcDropDownWidth();
  virtual void MeasureItem(int AIndex, int& AHeight);
  virtual void MeasureItemWidth(int AIndex, int& AWidth);
  int FindItem(const std::string& S) const;

  TzvBarDrawItemEvent OnDrawItem;
  TzvBarMeasureItemEvent OnMeasureItem;

 protected:
  void ItemsChanged(TObject* Sender);

  int FDropDownCount = 8;
  int FDropDownWidth = 0;
  int FItemHeight = 0;
  int FItemIndex = -1;
  TStringList* FItems = nullptr;
  // Filled lazily by ListBox().
  TzvBarDropDownListBox* FListBox = nullptr;
  bool FSorted = false;
  int FMeasuringRowHeight = 0;  // the font's row height while a drop-down measures its rows, else 0
};

class TzvBarCombo : public TzvBarCustomCombo {
  ZV_CLASS(TzvBarCombo, TzvBarCustomCombo)
  explicit TzvBarCombo(TComponent* AOwner) : TzvBarCustomCombo(AOwner) {}
  static void Publish(TPropertyList& L);
};

class TCustomzvBarSubItem : public TzvBarItem {
  ZV_CLASS(TCustomzvBarSubItem, TzvBarItem)
  explicit TCustomzvBarSubItem(TComponent* AOwner);
  ~TCustomzvBarSubItem() override;
  void BeforeDestruction() override;
  static void Publish(TPropertyList& L);

  TzvBarItemLinks* ItemLinks() const noexcept { return FItemLinks; }
  // Assign copies the given links into the item's own collection instead of adopting it.
  void SetItemLinks(TzvBarItemLinks* Value) { FItemLinks->Assign(Value); }
  bool ShowCaption() const noexcept { return FShowCaption; }
  void SetShowCaption(bool Value);
  bool CanHoldItem(TzvBarItem* AItem) const;

  // Overrides the empty base hook, so the owned collection can follow a new manager.
  void BarManagerChanged() override;
  bool CanClick() const override { return false; }
  // DoCloseUp and DoPopup are the overridable steps around the OnCloseUp and OnPopup events.
  virtual void DoCloseUp();
  virtual void DoPopup();

  TNotifyEvent OnCloseUp, OnPopup;

 protected:
  TzvBarItemLinks* FItemLinks = nullptr;
  bool FShowCaption = true;
};

class TzvBarSubItem : public TCustomzvBarSubItem {
  ZV_CLASS(TzvBarSubItem, TCustomzvBarSubItem)
  explicit TzvBarSubItem(TComponent* AOwner) : TCustomzvBarSubItem(AOwner) {}
  static void Publish(TPropertyList& L);
  bool AllowCustomizing() const noexcept { return FAllowCustomizing; }
  void SetAllowCustomizing(bool Value) { FAllowCustomizing = Value; }

 private:
  // Starts true, so customizing is allowed unless it is switched off.
  bool FAllowCustomizing = true;
};

class TCustomzvBarContainerItem : public TCustomzvBarSubItem {
  ZV_CLASS(TCustomzvBarContainerItem, TCustomzvBarSubItem)
  explicit TCustomzvBarContainerItem(TComponent* AOwner) : TCustomzvBarSubItem(AOwner) {}
  void BeforeDestruction() override;
  static void Publish(TPropertyList& L);

  // A flag that is only stored here and set from outside.
  bool Stale() const noexcept { return FStale; }
  void SetStale(bool Value) noexcept { FStale = Value; }
  // AContainerLink is the link of this container item in ALinks, and AFirst marks the first
  // insertion.
  virtual void InsertItemLinks(TzvBarItemLinks* ALinks, int AIndex, TzvBarItemLink* AContainerLink, bool AFirst);
  virtual void RemoveItemLinks(TzvBarItemLinks* ALinks, int AIndex);
  // Removes the items made for the links this container inserts.
  virtual void ClearGeneratedItems();

  TNotifyEvent OnGetData;

 protected:
  bool FStale = false;
};

class TzvBarContainerItem : public TCustomzvBarContainerItem {
  ZV_CLASS(TzvBarContainerItem, TCustomzvBarContainerItem)
  explicit TzvBarContainerItem(TComponent* AOwner) : TCustomzvBarContainerItem(AOwner) {}
  static void Publish(TPropertyList& L);
  void InsertItemLinks(TzvBarItemLinks* ALinks, int AIndex, TzvBarItemLink* AContainerLink, bool AFirst) override;
  void RemoveItemLinks(TzvBarItemLinks* ALinks, int AIndex) override;
};

class TzvBarListItem : public TCustomzvBarContainerItem {
  ZV_CLASS(TzvBarListItem, TCustomzvBarContainerItem)
  explicit TzvBarListItem(TComponent* AOwner);
  ~TzvBarListItem() override;
  static void Publish(TPropertyList& L);

  int ItemIndex() const noexcept { return FItemIndex; }
  void SetItemIndex(int Value) { FItemIndex = Value; }
  TStrings* Items() const noexcept { return FItems; }
  void SetItems(TStrings* Value) { FItems->Assign(Value); }
  bool ShowCheck() const noexcept { return FShowCheck; }
  void SetShowCheck(bool Value) { FShowCheck = Value; }
  bool ShowNumbers() const noexcept { return FShowNumbers; }
  void SetShowNumbers(bool Value) { FShowNumbers = Value; }
  // The buttons made for the list's strings; the list item owns them.
  const std::vector<TzvBarButton*>& GeneratedButtons() const noexcept { return FGeneratedButtons; }

  void InsertItemLinks(TzvBarItemLinks* ALinks, int AIndex, TzvBarItemLink* AContainerLink, bool AFirst) override;
  void RemoveItemLinks(TzvBarItemLinks* ALinks, int AIndex) override;
  void ClearGeneratedItems() override;
  void DirectClick() override;
  // Removal of a component must also drop its pointer from FGeneratedButtons, which holds plain
  // pointers.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void BeforeDestruction() override;

 private:
  // Has the TNotifyEvent shape; Sender tells which generated button was clicked.
  void ButtonClick(TObject* Sender);

  int FItemIndex = -1;
  std::vector<TzvBarButton*> FGeneratedButtons;
  TStringList* FItems = nullptr;
  bool FShowCheck = false;
  // Numbering starts on and the check mark off, with no item chosen (ItemIndex -1).
  bool FShowNumbers = true;
};

// Quick-customize popup items: a check entry per toolbar link (its link's Data is that link's index in
// the toolbar's links), and the popup's own entries with a blank square at their left.
class TzvBarQuickCustExtButton : public TzvBarButton {
  ZV_CLASS(TzvBarQuickCustExtButton, TzvBarButton)
  explicit TzvBarQuickCustExtButton(TComponent* AOwner) : TzvBarButton(AOwner) {}
};
class TzvBarQuickCustItem : public TzvBarButton {
  ZV_CLASS(TzvBarQuickCustItem, TzvBarButton)
  explicit TzvBarQuickCustItem(TComponent* AOwner) : TzvBarButton(AOwner) {}
  // The toolbar link that ALink of this item stands for (nullptr when it is gone).
  static TzvBarItemLink* BarLinkOf(const TzvBarItemLink* ALink);
  // Overrides the last click step only; the base Click and DirectClick steps still lead to it.
  void DoClick() override;
};
class TzvBarQuickCustExtButtonControl : public TzvBarButtonControl {
  ZV_CLASS(TzvBarQuickCustExtButtonControl, TzvBarButtonControl)
  using TzvBarButtonControl::TzvBarButtonControl;
  // Width and drawing are overridden to show the blank square at the left of the popup's own
  // entries.
  int GetDefaultWidth() const override;
  void Draw(const TRect& ARect, int AKind) override;
};
class TzvBarQuickCustItemControl : public TzvBarButtonControl {
  ZV_CLASS(TzvBarQuickCustItemControl, TzvBarButtonControl)
  using TzvBarButtonControl::TzvBarButtonControl;
  // These getters are overridden so the entry can show values other than its item's own, such as
  // those of the toolbar link that BarLinkOf finds.
  std::string GetCaption() const override;
  TBitmap* GetGlyph() const override;
  int GetImageIndex() const override;
  TCustomImageList* GetImages() const override;
  std::string GetHint() const override;
  TShortCut GetShortCut() const override;
  // Returns false, so a click on a check entry does not ask for the open menus to close.
  bool ClosesMenusOnClick() const override { return false; }
  void ControlClick(bool AByMouse) override;
  int GetDefaultWidth() const override;
  void Draw(const TRect& ARect, int AKind) override;
};
