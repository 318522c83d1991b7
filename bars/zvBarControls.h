#pragma once
// The bar windows: the bar control, the toolbar, the menu window and its container kind, and the popup
// menus with their control links.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bars/zvBarItemControls.h"

// ---- bar windows ----

// The window that shows a link collection: a toolbar (TzvBarControl) or a menu window. It never keeps the
// keyboard focus and is never activated by a click; its owner is the bar manager.
class TCustomzvBarControl : public TCustomControl {
  ZV_CLASS(TCustomzvBarControl, TCustomControl)
  explicit TCustomzvBarControl(TComponent* AOwner);
  ~TCustomzvBarControl() override;
  void BeforeDestruction() override;

  TzvBarManager* BarManager() const;
  TCustomzvBarControl* ParentBarControl() const noexcept { return FParentBarControl; }
  void SetParentBarControl(TCustomzvBarControl* Value) noexcept { FParentBarControl = Value; }
  TCustomzvBarControl* ChildMenu() const noexcept { return FChildMenu; }
  void SetChildMenu(TCustomzvBarControl* Value) noexcept { FChildMenu = Value; }
  TCustomzvBarControl* NextActive() const noexcept { return FNextActive; }
  TzvBarItemControl* SelectedControl() const noexcept { return FSelectedControl; }
  // Stores the selection without repaint or notification (a freed control clears itself this way).
  void SetSelectedItemControl(TzvBarItemControl* Value) noexcept { FSelectedControl = Value; }
  TzvBarItemControl* PressedControl() const noexcept { return FPressedControl; }
  bool PressedUnderCursor() const noexcept { return FPressedUnderCursor; }
  TzvBarItemLinks* ItemLinks() const noexcept { return FItemLinks; }
  void SetItemLinks(TzvBarItemLinks* Value) noexcept { FItemLinks = Value; }
  bool Active() const noexcept { return FActive; }
  bool DrawLock() const noexcept { return FDrawLock; }
  bool DragPending() const noexcept { return FDragPending; }
  // Where the last press of a link was, in client coordinates: a customizing drag measures from there.
  TPoint DownPoint() const noexcept { return {FDownX, FDownY}; }
  bool SkipNextClick() const noexcept { return FSkipNextClick; }
  void SetSkipNextClick(bool Value) noexcept { FSkipNextClick = Value; }
  TzvBarDockingStyle DockingStyle() const noexcept { return FDockingStyle; }
  int MarkState() const noexcept { return FMarkState; }
  HBRUSH ItemBrush() const noexcept { return FItemBrush; }
  void SetItemBrush(HBRUSH Value) noexcept { FItemBrush = Value; }
  int ItemHeight() const noexcept { return FItemHeight; }
  int EditHeight() const noexcept { return FEditHeight; }
  int MenuArrowWidth() const noexcept { return FMenuArrowWidth; }
  int TwoDigitWidth() const noexcept { return FTwoDigitWidth; }
  TPoint LastCursorPos() const noexcept { return FLastCursorPos; }
  void SetLastCursorPos(TPoint Value) noexcept { FLastCursorPos = Value; }
  // Serial number of this control; a control made later at the same address has another.
  std::uint64_t Generation() const noexcept { return FGeneration; }

  // visual operations, in slot order
  virtual void CreateControls();
  virtual void DestroyControls();
  virtual void CalcDrawingConsts();
  virtual bool IsCustomizable() const;
  virtual HFONT GetEditFontHandle() const;
  virtual TRect GetItemRect(TzvBarItemControl* AControl) const;
  virtual bool IsCustomizing() const;
  virtual TRect GetItemRectWithSeparator(TzvBarItemControl* AControl, bool AWithSeparator) const;
  virtual HRGN GetItemRegion(TzvBarItemControl* AControl) const;
  virtual bool IsMenu() const { return false; }
  // The kind of window, for what every measure and draw of a link asks: a toolbar (TzvBarControl and
  // its descendants) or a menu window (TzvBarSubMenuControl and its descendants).
  bool IsToolbarWindow() const noexcept { return FToolbarWindow; }
  bool IsMenuWindow() const noexcept { return FMenuWindow; }
  virtual bool IsParentOf(TCustomzvBarControl* AControl) const;
  virtual TzvBarItemControl* ItemAtPos(TPoint P) const;
  virtual TzvBarItemControl* GetDropTarget(TPoint P, bool& Outside, bool& Vertical, bool& Before);
  virtual bool IsMouseUnmoved(TPoint P) const;
  virtual void DrawItem(TzvBarItemControl* AControl);
  virtual void RepaintSelection(TzvBarItemControl* APrevious);
  virtual void SetDockingStyle(TzvBarDockingStyle Value);
  virtual void UpdateFont() = 0;
  virtual void SetActive(bool Value);
  virtual void SelectItem(TzvBarItemControl* AControl);
  virtual void SetMarkState(int Value) = 0;
  virtual void SelectItemByMouse(TzvBarItemControl* AControl);
  virtual void SetSelectedControl(TzvBarItemControl* AControl);
  virtual void CloseAll();
  virtual void Rebuild() {}

  // Draws the frame of the selected (or dragged) control while customizing.
  void DrawCustomizingFrame(TzvBarItemControl* AControl);

 protected:
  void WndProc(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;
  void CreateWindowHandle(const TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWindowHandle() override;
  void WMEraseBkgnd(TMessage& Message) override;
  void WMKeyDown(TMessage& Message) override;
  void WMLButtonDown(TMessage& Message) override;
  void WMLButtonUp(TMessage& Message) override;
  void WMMouseMove(TMessage& Message) override;
  void WMRButtonDown(TMessage& Message) override;
  virtual void WMCaptureChanged(TMessage& Message);
  virtual void WMDestroy(TMessage& Message);
  virtual void WMMouseActivate(TMessage& Message);
  virtual void WMMouseLeave(TMessage& Message);
  virtual void WMNCHitTest(TMessage& Message);
  virtual void WMUserRebuild(TMessage& Message);
  // A mouse message for a bar control outside the active chain is dropped.
  bool MouseBlocked() const;
  // Keeps the handle of a control's edit while it is being typed in.
  bool SelectedIsEditing() const;
  // The manager's hot item lies on another bar window: its selection and tooltip are not this bar's to end.
  bool HotItemElsewhere() const;

  HBRUSH FItemBrush = nullptr;
  TCustomzvBarControl* FChildMenu = nullptr;
  TzvBarItemControl* FPressedControl = nullptr;
  bool FDrawLock = false;
  TzvBarDockingStyle FDockingStyle = dsNone;
  bool FDragPending = false;
  int FDownX = 0, FDownY = 0;
  bool FSkipNextClick = false;
  bool FActive = false;
  TzvBarItemLinks* FItemLinks = nullptr;
  int FMarkState = 0;
  bool FPressedUnderCursor = false;
  TCustomzvBarControl* FParentBarControl = nullptr;
  TCustomzvBarControl* FNextActive = nullptr;
  std::uint64_t FNextActiveGeneration = 0;
  TzvBarItemControl* FSelectedControl = nullptr;
  int FItemHeight = 0;
  int FEditHeight = 0;
  int FMenuArrowWidth = 0;
  int FTwoDigitWidth = 0;
  TPoint FLastCursorPos{-1, -1};
  bool FToolbarWindow = false;
  bool FMenuWindow = false;

 private:
  std::uint64_t FGeneration = 0;
  // The owner's cast to the manager, made again only when the owner changes.
  mutable TComponent* FManagerOwner = nullptr;
  mutable TzvBarManager* FManager = nullptr;
};

class TzvDockControl;

class TzvBarControl : public TCustomzvBarControl {
  ZV_CLASS(TzvBarControl, TCustomzvBarControl)
  explicit TzvBarControl(TComponent* AOwner) : TCustomzvBarControl(AOwner) { FToolbarWindow = true; }
  // The window of ABar, owned by its manager.
  TzvBarControl(TComponent* AOwner, TzvBar* ABar);
  ~TzvBarControl() override;
  void BeforeDestruction() override;

  TzvBar* Bar() const noexcept { return FBar; }
  // Set while a title's menu is open and the next title opens on a hover.
  bool DropDownMode() const noexcept { return FDropDownMode; }
  void SetDropDownMode(bool Value) noexcept { FDropDownMode = Value; }
  bool Truncated() const noexcept { return FTruncated; }
  void SetTruncated(bool Value) noexcept { FTruncated = Value; }
  bool Recreating() const noexcept { return FRecreating; }
  bool LiveMoving() const noexcept { return FLiveMoving; }
  bool HasCaption() const noexcept { return FHasCaption; }
  int LastHitTest() const noexcept { return FLastHitTest; }
  int DockMinLength() const noexcept { return FDockMinLength; }
  int DockMaxLength() const noexcept { return FDockMaxLength; }
  int DockPos() const noexcept { return FDockPos; }
  int DockLength() const noexcept { return FDockLength; }
  int DockThickness() const noexcept { return FDockThickness; }
  int GrabOffsetX() const noexcept { return FGrabOffsetX; }
  int GrabOffsetY() const noexcept { return FGrabOffsetY; }
  int GrabSizeX() const noexcept { return FGrabSizeX; }
  int GrabSizeY() const noexcept { return FGrabSizeY; }
  void SetGrab(int OffsetX, int OffsetY, int SizeX, int SizeY) noexcept;
  // The dock control of the current side (nullptr floating).
  TzvDockControl* DockControl() const;
  bool IsVertical() const noexcept { return FDockingStyle == dsLeft || FDockingStyle == dsRight; }
  bool HasChevron() const;
  TRect ChevronRect() const;
  bool CanClose() const;
  // The close button of a main menu bar when the manager shows one (client coordinates; empty without).
  TRect LoneCloseButtonRect() const;
  // The minimize, restore and close buttons of a maximized MDI child on the frame's main menu bar.
  bool ShowsMDIButtons() const;
  bool ShowsLoneCloseButton() const;
  int MDIButtonWidth() const noexcept { return FMDIButtonWidth; }
  int MDIButtonHeight() const noexcept { return FMDIButtonHeight; }
  // Index 0 minimize, 1 restore, 2 close (client coordinates; empty when not shown).
  TRect MDIButtonRect(int Index) const;
  int MDIButtonAt(TPoint P) const;
  // The child's system menu greys the command (restore never is).
  bool MDIButtonEnabled(int Index) const;
  // Edit-width sizing while customizing: armed by the cursor on a selected edit's edge; the width its
  // frame shows (0 while none does).
  bool EditSizing() const noexcept { return FEditSizing; }
  int EditSizingWidth() const noexcept { return FEditSizingWidth; }

  // ---- sizes, in client pixels ----
  int MinWidth(TzvBarDockingStyle AStyle);
  int MinHeight(TzvBarDockingStyle AStyle);
  int MaxWidth(TzvBarDockingStyle AStyle);
  int MaxHeight(TzvBarDockingStyle AStyle);
  // The client size of a floating bar for a client width (wrapping the links into lines) or height.
  TSize GetFloatingSizeForWidth(int AWidth);
  TSize GetFloatingSizeForHeight(int AHeight);
  // The floating size that reproduces a client size the user gave by sizing the width or the height.
  TSize GetFloatingSizeForClient(TSize AClient);
  // The client size of a bar docked on AStyle for a length along the dock.
  TSize GetDockedSize(TzvBarDockingStyle AStyle, int ALength);
  // The client size the window takes for AStyle (floating: the stored client size, else the maximum).
  TSize GetSizeForStyle(TzvBarDockingStyle AStyle);
  // The grab point recorded at the move's start, scaled to the window's size for AStyle.
  TPoint GetGrabPoint(TzvBarDockingStyle AStyle);
  // While one lives, each link's control is measured once: a layout asks for the same sizes many times.
  class TMeasuring {
   public:
    explicit TMeasuring(TzvBarControl* AControl);
    ~TMeasuring();
    TMeasuring(const TMeasuring&) = delete;
    TMeasuring& operator=(const TMeasuring&) = delete;

   private:
    TzvBarControl* FControl;
    bool FOutermost;
  };
  // All links shown, as for measuring (the recent-items count off); once per measuring pass.
  void ShowAllLinks();
  // The paint style a button measures by, kept for the measuring pass: its size queries ask for it
  // several times over. False when no pass keeps it.
  bool MeasuredStyle(const TzvBarItemControl* AControl, TzvBarPaintStyle& AStyle);
  void KeepMeasuredStyle(const TzvBarItemControl* AControl, TzvBarPaintStyle AStyle);
  void SetDockPlace(int APos, int ATop, int ALength, int AThickness, int AMinLength, int AMaxLength);
  void SetDockLimits(int AMinLength, int AMaxLength) noexcept { FDockMinLength = AMinLength, FDockMaxLength = AMaxLength; }
  // Lays the shown links out in rows.
  void Layout();
  // The window takes a new docking style, remade as a child of the dock or as a floating popup.
  void ChangeDockingStyle(TzvBarDockingStyle AStyle);
  // The move loop's state: item edit windows are taken down and made again around it, and the bar keeps
  // a docked and a floating window, taking over the one its docking style needs.
  void SetLiveMoving(bool Value);
  HWND DockedHandle() const noexcept { return FDockedHandle; }
  HWND FloatingHandle() const noexcept { return FFloatingHandle; }
  // Writes the window's place into the bar (docked row and position, or floating place and size).
  void StorePlace();

  // virtual operations
  virtual void RepaintNC();
  virtual void EnterMenuMode(TzvBarItemControl* AControl);
  virtual void ExitMenuMode();

  void CalcDrawingConsts() override;
  bool IsCustomizable() const override;
  HFONT GetEditFontHandle() const override;
  TRect GetItemRect(TzvBarItemControl* AControl) const override;
  HRGN GetItemRegion(TzvBarItemControl* AControl) const override;
  TzvBarItemControl* GetDropTarget(TPoint P, bool& Outside, bool& Vertical, bool& Before) override;
  void DrawItem(TzvBarItemControl* AControl) override;
  void SetDockingStyle(TzvBarDockingStyle Value) override;
  void UpdateFont() override;
  void SetActive(bool Value) override;
  void SelectItem(TzvBarItemControl* AControl) override;
  void SetMarkState(int Value) override;
  void CloseAll() override;
  void Rebuild() override;
  void Repaint() override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void CreateWindowHandle(const TCreateParams& Params) override;
  void Paint() override;
  void WndProc(TMessage& Message) override;
  void WMDestroy(TMessage& Message) override;
  void WMKeyDown(TMessage& Message) override;
  void WMLButtonDown(TMessage& Message) override;
  void WMLButtonUp(TMessage& Message) override;
  void WMMouseMove(TMessage& Message) override;
  void WMNCHitTest(TMessage& Message) override;
  void WMMouseActivate(TMessage& Message) override;
  void WMRButtonDown(TMessage& Message) override;
  void WMCaptureChanged(TMessage& Message) override;
  void WMSetCursor(TMessage& Message) override;
  void WMMouseLeave(TMessage& Message) override;

  TzvBar* FBar = nullptr;
  bool FDropDownMode = false;

 private:
  void WMNCCalcSize(TMessage& Message);
  void WMNCPaint(TMessage& Message);
  void WMNCLButtonDown(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message) override;
  void WMSizing(TMessage& Message);
  void WMWindowPosChanging(TMessage& Message);
  void WMWindowPosChanged(TMessage& Message) override;
  void DrawNonClient(HDC DC);
  void DrawChevron(HDC DC);
  TRect CaptionRect() const;      // window coordinates
  TRect CloseButtonRect() const;  // window coordinates
  void DrawCloseButton(HDC DC, bool Pushed);
  void RunCloseButtonLoop();
  void DrawLoneCloseButton(HDC DC);
  void DrawMDIButtons(HDC DC);
  void SetMDIButtonHot(bool Value);
  void ReleaseMDIButton();
  HWND MDIChild() const;
  int MDIAreaWidth() const;
  int MDIAreaHeight() const;
  void ToggleDocking();
  // Live moving: the window of the other kind made and parked, the parked one freed at the end.
  void MakeKeptWindows();
  void FreeKeptWindow();
  // Edit-width sizing while customizing: the selected edit under the cursor's edge, the inverted frame.
  TzvBarItemControl* EditSizingControl() const;
  bool EditSizingEdgeUnder(TPoint ClientPoint, bool& FromRight) const;
  void ShowEditSizingFrame(int AWidth);
  void HideEditSizingFrame();
  void EndEditSizing();
  // The links wrapped into lines for a width; sets LineBreak and answers the size.
  TSize WrapLines(int AWidth);
  // Measures one row of the first Count visible links.
  TSize RowSize(int Count, bool AllVisible, bool Vertical);
  int WidestControl();
  int TallestControl();
  // The width and height of a link's control (made when missing), once per measuring pass.
  TSize Extent(TzvBarItemLink* ALink);
  struct TMeasured;
  // The pass's entry for a control (nullptr outside a pass); a control it does not hold takes it over.
  TMeasured* Measured(const TzvBarItemControl* AControl);
  void StartMeasuring();
  // Lays the links out for the new size and takes the links that kept their place out of the update.
  void KeepPaintedItems();

  HWND FPrevFocus = nullptr;
  bool FHasCaption = false;  // the window of a bar has one (CreateForBar)
  int FLastHitTest = 0;
  bool FRecreating = false;
  bool FCreatingWindow = false;
  int FDockMinLength = 0, FDockMaxLength = 0;
  bool FLiveMoving = false;
  bool FTruncated = false;
  bool FInLayout = false;
  HWND FDockedHandle = nullptr, FFloatingHandle = nullptr;  // kept while live moving
  int FMDIButtonWidth = 0, FMDIButtonHeight = 0;
  bool FEditSizing = false, FEditSizingFromRight = false;
  int FEditSizingWidth = 0;
  TRect FEditSizingFrame{};  // screen rectangle of the inverted frame, empty when none shows
  int FDockPos = 0, FDockTop = 0, FDockLength = 0, FDockThickness = 0;
  int FGrabOffsetX = 0, FGrabSizeX = 1, FGrabOffsetY = 0, FGrabSizeY = 1;
  std::vector<int> FRowHeights;  // per shown link: the height of its row
  // The measuring pass under way (0 when none), what it found per visible link, its totals over all
  // visible links (-1: not yet worked out: the tallest and widest control, the row of all of them for
  // horizontal (0) and vertical (1) bars), and the pass that has shown all the links.
  std::uint64_t FMeasureStamp = 0;
  struct TMeasured {
    TzvBarItemControl* Control = nullptr;
    TSize Size{};
    TzvBarPaintStyle Style = psStandard;
    bool HasSize = false, HasStyle = false;
  };
  std::vector<TMeasured> FMeasured;
  int FMeasuredTallest = -1, FMeasuredWidest = -1;
  TSize FMeasuredRow[2] = {{-1, -1}, {-1, -1}};
  std::uint64_t FAllShownStamp = 0;
  // What the last paint drew, per shown link: a resize keeps the pixels of the links whose place it
  // leaves alone.
  struct TPaintedItem {
    TzvBarItemLink* Link;
    TzvBarItemControl* Control;
    TRect Rect;
  };
  std::vector<TPaintedItem> FPaintedItems;
  // Set by a size change that found the window fully painted, until its WM_SIZE.
  bool FResizedPainted = false;
  friend class TzvBar;
};

// The popup window of a menu: a submenu, a popup menu, a drop-down button's menu. It places itself on the
// work area, scrolls when taller than it, expands container items in place and closes its children.
class TzvBarSubMenuControl : public TCustomzvBarControl {
  ZV_CLASS(TzvBarSubMenuControl, TCustomzvBarControl)
  explicit TzvBarSubMenuControl(TComponent* AOwner);
  ~TzvBarSubMenuControl() override;
  void BeforeDestruction() override;

  TzvBarButtonControl* OpenerButton() const noexcept { return FOpenerButton; }
  void SetOpenerButton(TzvBarButtonControl* Value) noexcept { FOpenerButton = Value; }
  TzvBarSubItemControl* OpenerControl() const noexcept { return FOpenerControl; }
  void SetOpenerControl(TzvBarSubItemControl* Value) noexcept { FOpenerControl = Value; }
  bool Expanding() const noexcept { return FExpanding; }
  bool Animate() const noexcept { return FAnimate; }
  void SetAnimate(bool Value) noexcept { FAnimate = Value; }
  TzvBarMenuAnimations MenuAnimations() const noexcept { return FMenuAnimations; }
  int OwnerWidth() const noexcept { return FOwnerWidth; }
  void SetOwnerWidth(int Value) noexcept { FOwnerWidth = Value; }
  int OwnerHeight() const noexcept { return FOwnerHeight; }
  void SetOwnerHeight(int Value) noexcept { FOwnerHeight = Value; }
  HWND OwnerWindow() const noexcept { return FOwnerWindow; }
  void SetOwnerWindow(HWND Value) noexcept { FOwnerWindow = Value; }
  int TopIndex() const noexcept { return FTopIndex; }
  void SetTopIndex(int Value);
  bool Scrolling() const noexcept { return FScrollTimer != 0; }
  int ExpandButtonHeight() const noexcept { return FExpandButtonHeight; }
  // The number of rows the last layout placed.
  int RowCount() const noexcept { return FRowCount; }

  // Creates the window, places it at (Left, Top) and shows it without activation.
  void Show();
  // Destroys the window and frees the menu.
  void CloseMenu();
  // Lays the rows out; with AMeasure answers the size the menu needs.
  TSize CalcLayout(bool AMeasure);
  // Fits the menu to the work area at its origin.
  void Place();
  // Stops this menu's running animation and waits for it to end, dispatching the menu's messages
  // meanwhile; nothing when it is not the animated menu.
  void WaitForAnimation();
  // The placement flipped the menu left of its owner, or above it or the point: the animation's anchor.
  bool FlippedLeft() const noexcept { return FFlippedLeft; }
  bool FlippedUp() const noexcept { return FFlippedUp; }
  // The personalized menu's expand button: shown while some visible links are not shown.
  bool HasExpandButton() const;
  // Client rectangle of the expand button.
  TRect ExpandButtonRect() const;
  // Shows every link: the window is made again in place (only with the expand button).
  void Expand();
  // Background of rarely used rows; the palette is made on screens of 8 bits or fewer.
  HBRUSH RareBrush() const noexcept { return FRareBrush; }
  HPALETTE RarePalette() const noexcept { return FRarePalette; }

  void CreateControls() override;
  void DestroyControls() override;
  void CalcDrawingConsts() override;
  bool IsCustomizable() const override;
  HFONT GetEditFontHandle() const override;
  TRect GetItemRectWithSeparator(TzvBarItemControl* AControl, bool AWithSeparator) const override;
  bool IsMenu() const override { return true; }
  TzvBarItemControl* GetDropTarget(TPoint P, bool& Outside, bool& Vertical, bool& Before) override;
  void DrawItem(TzvBarItemControl* AControl) override;
  void UpdateFont() override;
  void SetActive(bool Value) override;
  void SetMarkState(int Value) override;
  void SetSelectedControl(TzvBarItemControl* AControl) override;
  void CloseAll() override;
  void Rebuild() override;
  virtual void DoCloseUp();
  virtual void DoPopup();

  TNotifyEvent OnCloseUp, OnPopup;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWindowHandle() override;
  void DestroyWnd() override;
  void Paint() override;
  void Dispatch(TMessage& Message) override;
  void WMKeyDown(TMessage& Message) override;
  void WMLButtonDown(TMessage& Message) override;
  void WMMouseMove(TMessage& Message) override;
  void WMGetDlgCode(TMessage& Message) override { Message.Result = 7; }
  void CMFontChanged(TMessage& Message) override;
  void WMNCCalcSize(TMessage& Message);
  void WMNCPaint(TMessage& Message);
  void WMTimer(TMessage& Message);

  bool FRestoringContainers = false;
  TzvBarButtonControl* FOpenerButton = nullptr;
  bool FExpanding = false;
  UINT_PTR FExpandTimer = 0;
  HBRUSH FRareBrush = nullptr;
  HPALETTE FRarePalette = nullptr;
  int FExpandButtonHeight = 0;
  TzvBarMenuAnimations FMenuAnimations = maNone;
  int FSavedLeft = 0, FSavedTop = 0;
  int FOwnerWidth = 0, FOwnerHeight = 0;
  // Container links taken out while their generated links show, at their former collection index.
  std::vector<TzvBarItemLink*>* FContainerLinks = nullptr;
  UINT_PTR FScrollTimer = 0;
  bool FAnimate = false;
  int FTopIndex = 0;
  TzvBarSubItemControl* FOpenerControl = nullptr;
  HWND FOwnerWindow = nullptr;

 private:
  // The row that shows the scroll arrow under P: -1 the up arrow, 1 the down arrow, 0 none.
  int ScrollArrowAt(TPoint P);
  void StartScroll(int Direction);
  void StopScroll();
  void ScrollTick();
  bool MoreRowsBelow() const;
  // The animation (its unit-level state lives with it).
  // Starts the animation; false when it could not start (the menu then shows at once).
  bool StartAnimation();
  void AnimationFrame(int Frame);
  void MakeRareBrush();
  void FreeRareBrush();
  void StartExpandTimer(UINT_PTR Id, UINT Elapse);
  void StopExpandTimer();
  void ExpandTimerFired(UINT_PTR Id);
  // The 1-pixel line between a normal and a rare row, just above Y.
  void DrawRareTransition(HDC DC, int Y, int Right, bool AboveRare);
  void DrawExpandButton(HDC DC);
  // Handles the keys that expand the menu; true when the key was taken.
  bool ExpandKey(WORD Key);
  int FRowCount = 0;
  int FScrollDirection = 0;
  int FLastRowIndex = -1;  // shown index of the last row placed
  bool FFlippedLeft = false, FFlippedUp = false;
  friend void FinishMenuAnimation();
};

// The menu whose animation runs (nullptr when none), and whether its worker thread exists.
TzvBarSubMenuControl* AnimatedMenu();
bool MenuAnimationThreadRunning();
// The animation's end steps, on the user-interface thread once its worker has ended or been stopped.
void FinishMenuAnimation();
// The end message with this serial belongs to the running animation.
bool IsCurrentMenuAnimationEnd(WPARAM Serial);
// Sent by the animation's worker to the menu: draw frame WParam; posted when it has drawn its last.
inline constexpr UINT WM_MENUANIMATIONFRAME = WM_USER + 0x120;
inline constexpr UINT WM_MENUANIMATIONEND = WM_USER + 0x121;

// The menu of a container item shown as one entry; it fills itself with the item's generated links.
class TContainerItemSubMenuControl : public TzvBarSubMenuControl {
  ZV_CLASS(TContainerItemSubMenuControl, TzvBarSubMenuControl)
  TContainerItemSubMenuControl(TComponent* AOwner, TCustomzvBarContainerItem* AItem);
  void BeforeDestruction() override;
  TCustomzvBarContainerItem* ContainerItem() const noexcept { return FContainerItem; }
  bool IsCustomizing() const override { return false; }
  void DoCloseUp() override;

 private:
  TCustomzvBarContainerItem* FContainerItem;
};

// ---- popup menus ----

class TzvBarPopupMenuLink;
// OnAction of a popup-menu link: may move the client point (X, Y) or veto the menu.
using TzvBarPopupMenuLinkActionEvent =
    std::function<void(TObject* Sender, int& X, int& Y, bool ClickedByMouse, bool& AllowPopup)>;

// A context menu made of item links of a bar manager; it opens as a menu window at a screen point and,
// unless NoModalLoop is set, runs a private loop until the menu closes.
class TzvBarPopupMenu : public TComponent {
  ZV_CLASS(TzvBarPopupMenu, TComponent)
  explicit TzvBarPopupMenu(TComponent* AOwner);
  ~TzvBarPopupMenu() override;
  static void Publish(TPropertyList& L);
  void BeforeDestruction() override;
  void Loaded() override;

  TzvBarManager* BarManager() const noexcept { return FBarManager; }
  void SetBarManager(TzvBarManager* Value);
  TFont* Font() const noexcept { return FFont; }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TzvBarItemLinks* ItemLinks() const noexcept { return FItemLinks; }
  void SetItemLinks(TzvBarItemLinks* Value);
  bool UseOwnFont() const noexcept { return FUseOwnFont; }
  void SetUseOwnFont(bool Value);
  bool UseRecentItems() const noexcept { return FUseRecentItems; }
  void SetUseRecentItems(bool Value);
  // The edit font made from Font while UseOwnFont is set.
  HFONT FontHandle() const noexcept { return FFontHandle; }
  bool NoModalLoop() const noexcept { return FNoModalLoop; }
  void SetNoModalLoop(bool Value) noexcept { FNoModalLoop = Value; }
  int OwnerWidth() const noexcept { return FOwnerWidth; }
  int OwnerHeight() const noexcept { return FOwnerHeight; }
  bool AllowAnimation() const noexcept { return FAllowAnimation; }
  // The private loop runs.
  bool Showing() const noexcept { return FShowing; }

  void Popup(int X, int Y);
  void PopupEx(int X, int Y, int AOwnerWidth, int AOwnerHeight, bool AAllowAnimation);
  void PopupFromCursorPos();
  // The manager's font changed: a menu without its own font takes it.
  void ManagerFontChanged();

  TNotifyEvent OnCloseUp, OnPopup;

 private:
  void OwnFontChanged(TObject* Sender);
  bool IsFontStored() const { return FUseOwnFont; }
  // The form whose modes a popup cancels: the owner when it is a form, else the manager's form.
  TCustomForm* PopupOwnerForm() const;
  void MenuClosed();
  void RunLoop();

  bool FNoModalLoop = false;
  TzvBarManager* FBarManager = nullptr;
  HFONT FFontHandle = nullptr;
  TFont* FFont = nullptr;
  TzvBarItemLinks* FItemLinks = nullptr;
  int FOwnerWidth = 0, FOwnerHeight = 0;
  bool FShowing = false;
  bool FAllowAnimation = true;
  bool FUseOwnFont = false;
  bool FUseRecentItems = false;
  // Cleared by destruction; the show and the loop keep a share, so they never touch a freed menu.
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// Binds a windowed control to a popup menu: a right click or the context key in it opens the menu.
class TzvBarPopupMenuLink : public TCollectionItem {
  ZV_CLASS(TzvBarPopupMenuLink, TCollectionItem)
  explicit TzvBarPopupMenuLink(TCollection* Collection) : TCollectionItem(Collection) {}
  static void Publish(TPropertyList& L);
  void Assign(TPersistent* Source) override;

  TWinControl* Control() const noexcept { return FControl; }
  void SetControl(TWinControl* Value);
  TzvBarPopupMenu* PopupMenu() const noexcept { return FPopupMenu; }
  void SetPopupMenu(TzvBarPopupMenu* Value);
  // Opens the menu for AControl at the screen point P, or (-1, -1) for the keyboard; answers whether the
  // click or key was taken.
  bool HandleEvent(TWinControl* AControl, TPoint P);

  TzvBarPopupMenuLinkActionEvent OnAction;

 private:
  TzvBarManager* Manager() const;
  TWinControl* FControl = nullptr;
  TzvBarPopupMenu* FPopupMenu = nullptr;
};

class TzvBarPopupMenuLinks : public TCollection {
  ZV_CLASS(TzvBarPopupMenuLinks, TCollection)
  explicit TzvBarPopupMenuLinks(TzvBarManager* AManager);
  TPersistent* GetOwner() override;

  TzvBarManager* BarManager() const noexcept { return FBarManager; }
  TzvBarPopupMenuLink* Items(int Index) const {
    return static_cast<TzvBarPopupMenuLink*>(TCollection::Items(Index));
  }
  TzvBarPopupMenuLink* Add() { return static_cast<TzvBarPopupMenuLink*>(TCollection::Add()); }
  // Tries every link of AControl in order with P until one takes the event.
  bool ShowForControl(TWinControl* AControl, TPoint P);

 private:
  TzvBarManager* FBarManager;
};
