#pragma once
// The bar model: the bar manager with its categories, the bar items and their links, the unit-level
// registries and lookups, and the drawing and system routines every bar, menu and item shares.
//
// The windows that show links (bar controls, menu windows) and the item controls are declared here with
// what the model asks of them; their behaviour belongs to the bar windows.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Collection.h"
#include "platform/base/Component.h"
#include "platform/base/Strings.h"
#include "platform/base/TypInfo.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/ShortCuts.h"
#include "platform/vcl/StdCtrls.h"

class TzvBarManager;
class TzvBarItem;
class TzvBarItemLink;
class TzvBarItemLinks;
class TzvBarItemControl;
class TCustomzvBarControl;
class TzvBarControl;
class TzvBar;
class TzvBars;
class TzvBarPopupMenu;
class TzvBarManagerCategories;
class TzvBarButton;
class TCustomzvBarSubItem;
class TCustomzvBarContainerItem;

// ---- texts ----

inline constexpr int SzvBarManagerSingle = 39003;       // "A Form should contain only a single TzvBarManager"
inline constexpr int SzvBarManagerBadOwner = 39004;     // "TzvBarManager should have as its Owner - TForm ..."
inline constexpr int SzvBarNoManagers = 39005;          // "There are no TzvBarManagers available"
inline constexpr int SzvBarRecursiveSubItems = 39009;   // "You cannot create recursive subitems"
inline constexpr int SzvBarDefaultCategory = 39101;     // "Default"
void RegisterBarStrings();

// ---- enumerations ----

enum TzvBarItemVisible { ivNever, ivInCustomizing, ivAlways };
ZV_ENUM_NAMES(TzvBarItemVisible, "ivNever", "ivInCustomizing", "ivAlways")
enum TzvBarManagerStyle { bmsStandard, bmsEnhanced };
ZV_ENUM_NAMES(TzvBarManagerStyle, "bmsStandard", "bmsEnhanced")
enum TzvBarDockingStyle { dsNone, dsLeft, dsTop, dsRight, dsBottom };
ZV_ENUM_NAMES(TzvBarDockingStyle, "dsNone", "dsLeft", "dsTop", "dsRight", "dsBottom")
using TzvBarDockingStyles = zv::TEnumSet<TzvBarDockingStyle>;
enum TzvBarMenuAnimations { maNone, maRandom, maUnfold, maSlide, maFade };
ZV_ENUM_NAMES(TzvBarMenuAnimations, "maNone", "maRandom", "maUnfold", "maSlide", "maFade")
enum TzvBarButtonStyle { bsDefault, bsChecked, bsDropDown };
ZV_ENUM_NAMES(TzvBarButtonStyle, "bsDefault", "bsChecked", "bsDropDown")
enum TzvBarPaintStyle { psStandard, psCaption, psCaptionInMenu, psCaptionGlyph };
ZV_ENUM_NAMES(TzvBarPaintStyle, "psStandard", "psCaption", "psCaptionInMenu", "psCaptionGlyph")
enum TzvBarUserDefine { udCaption, udGlyph, udPaintStyle, udWidth };
ZV_ENUM_NAMES(TzvBarUserDefine, "udCaption", "udGlyph", "udPaintStyle", "udWidth")
using TzvBarUserDefines = zv::TEnumSet<TzvBarUserDefine>;

// ---- events ----

using TzvBarEvent = std::function<void(TObject* Sender, TzvBar* ABar)>;
using TzvBarVisibleChangeEvent = std::function<void(TObject* Sender, TzvBar* ABar)>;
using TzvBarItemLinkEvent = std::function<void(TObject* Sender, TzvBarItemLink* AItemLink)>;
using TzvBarCanDockingEvent = std::function<void(TObject* Sender, TzvBarDockingStyle Style, bool& CanDocking)>;
using TzvBarMenuMergeEvent = std::function<void(TObject* Sender, TzvBarManager* ChildBarManager)>;
using TzvBarShowPopupEvent = std::function<void(TObject* Sender, TzvBarItemLinks* PopupItemLinks)>;
using TzvBarClickItemEvent = std::function<void(TObject* Sender, TzvBarItem* ClickedItem)>;
using TzvBarCheckKeyForDropDownWindowEvent =
    std::function<void(TObject* Sender, WORD Key, TShiftState Shift, bool& AcceptKey)>;
using TzvBarGetDropDownWindowEvent = std::function<void(TObject* Sender, HWND& Window)>;
using TzvBarDrawItemEvent = std::function<void(TObject* Sender, int AIndex, TRect ARect, TOwnerDrawState AState)>;
using TzvBarMeasureItemEvent = std::function<void(TObject* Sender, int AIndex, int& AHeight)>;

// ---- item controls ----

class TzvBarSubMenuControl;
class TzvBarButtonControl;
class TzvBarWindowItem;
class TzvBarEdit;
class TCustomzvBarCombo;
class TzvBarCustomCombo;

// One shown link's control on a toolbar or in a menu: a plain object its bar control paints, hit-tests and
// feeds selection, pressing and clicking. It lives as long as its bar control's window.
class TzvBarItemControl : public TObject {
  ZV_CLASS(TzvBarItemControl, TObject)
  TzvBarItemControl() = default;
  explicit TzvBarItemControl(TzvBarItemLink* ALink);
  ~TzvBarItemControl() override;

  TzvBarItemLink* ItemLink() const noexcept { return FItemLink; }
  // The bar control that shows the control.
  TCustomzvBarControl* Parent() const noexcept { return FParent; }
  void SetParent(TCustomzvBarControl* Value) noexcept { FParent = Value; }
  TzvBarItem* Item() const;
  TzvBarManager* BarManager() const;
  bool Active() const noexcept { return FActive; }
  void SetActive(bool Value) noexcept { FActive = Value; }
  bool Pressed() const noexcept { return FPressed; }
  void SetPressed(bool Value);
  bool MouseSelected() const noexcept { return FMouseSelected; }
  void SetMouseSelected(bool Value) noexcept { FMouseSelected = Value; }
  bool WindowControl() const noexcept { return FWindowControl; }
  TRect SeparatorRect() const noexcept { return FSeparatorRect; }
  void SetSeparatorRect(const TRect& Value) noexcept { FSeparatorRect = Value; }
  bool LineBreak() const noexcept { return FLineBreak; }
  void SetLineBreak(bool Value) noexcept { FLineBreak = Value; }
  bool RareBefore() const noexcept { return FRareBefore; }
  void SetRareBefore(bool Value) noexcept { FRareBefore = Value; }
  bool Rare() const noexcept { return FRare; }
  void SetRare(bool Value) noexcept { FRare = Value; }
  bool RowEnd() const noexcept { return FRowEnd; }
  void SetRowEnd(bool Value) noexcept { FRowEnd = Value; }
  // The paint style the control shows (buttons answer their link's, caption-only on a toolbar without glyph).
  virtual TzvBarPaintStyle RealPaintStyle() const { return psStandard; }
  bool HasImage() const;
  bool HasGlyph() const;
  // The rectangle stored in the link (bar client coordinates).
  TRect ItemRect() const;
  bool InMenu() const;

  // virtual operations, in slot order
  virtual void BeginGroupChanged();
  virtual void CaptionChanged();
  virtual void EnabledChanged();
  virtual void GlyphChanged();
  virtual void PressedChanged();
  virtual void ShortCutChanged();
  virtual void VisibleChanged();
  virtual bool CanClick() const { return true; }
  virtual void PressAndClick(bool AByMouse);
  virtual void ControlActivate(bool AImmediately);
  virtual void ControlInactivate(bool AImmediately);
  virtual void ControlPress(bool AByMouse) { (void)AByMouse; }
  virtual void ControlClick(bool AByMouse);
  virtual bool IsSelected() const;
  virtual std::string GetCaption() const;
  virtual bool GetEnabled() const;
  virtual TBitmap* GetGlyph() const;
  virtual int GetImageIndex() const;
  virtual TCustomImageList* GetImages() const;
  virtual std::string GetHint() const;
  virtual TShortCut GetShortCut() const;
  virtual int GetHeight() const { return 0; }
  virtual int GetWidth() const { return 0; }
  virtual bool CanShowHint() const;
  virtual bool ClosesMenusOnClick() const { return true; }
  // AKind: 0 toolbar, 1 menu row, 2 rotated vertical toolbar.
  virtual void Draw(const TRect& ARect, int AKind) { (void)ARect, (void)AKind; }
  virtual void Repaint();

 protected:
  // The glyph box shared by buttons and sub items.
  void DrawGlyphArea(TRect ARect, int AKind, bool NoGlyph, bool Selected, bool Down, bool Pressed);
  // The caption column of a menu row (text area, separator column, caption), from the glyph box on.
  void DrawMenuRowText(const TRect& ARect, bool Selected, bool GlyphShown, bool Down);
  HDC CanvasHandle() const;
  int CaptionWidth() const;

  TRect FSeparatorRect{};
  bool FLineBreak = false;
  bool FRareBefore = false;
  bool FWindowControl = false;
  bool FActive = false;
  TzvBarItemLink* FItemLink = nullptr;
  bool FRowEnd = false;
  bool FRare = false;
  TCustomzvBarControl* FParent = nullptr;
  bool FPressed = false;
  bool FMouseSelected = false;
};

class TzvBarButtonControl : public TzvBarItemControl {
  ZV_CLASS(TzvBarButtonControl, TzvBarItemControl)
  using TzvBarItemControl::TzvBarItemControl;
  ~TzvBarButtonControl() override;

  TzvBarButton* Button() const;
  bool DroppedDown() const noexcept { return FDroppedDown; }
  bool PressedByMouse() const noexcept { return FPressedByMouse; }
  void SetPressedByMouse(bool Value) noexcept { FPressedByMouse = Value; }
  TzvBarPaintStyle RealPaintStyle() const override;
  // The link's button style (bsDefault for a window item shown as a button).
  TzvBarButtonStyle ButtonStyle() const;
  bool Down() const;
  // Whether the left button is held on the arrow part of a drop-down button.
  bool MouseOnArrow() const;

  virtual int GetArrowWidth() const;
  virtual void ButtonStyleChanged();
  virtual void DownChanged() { Repaint(); }
  virtual void DropDownEnabledChanged() { Repaint(); }
  virtual int GetDefaultHeight() const;
  virtual int GetDefaultWidth() const;
  virtual void PaintStyleChanged();
  virtual void CloseDropDown();
  virtual void DropDown(bool AByMouse);

  void GlyphChanged() override;
  void ControlPress(bool AByMouse) override;
  void ControlClick(bool AByMouse) override;
  bool IsSelected() const override;
  int GetHeight() const override;
  int GetWidth() const override;
  bool ClosesMenusOnClick() const override;
  void Draw(const TRect& ARect, int AKind) override;

 protected:
  // The arrow part of a drop-down button, shared with the larger buttons.
  void DrawArrowPart(TRect ARect, bool InMenuRow, bool Selected);

 private:
  bool FDroppedDown = false;
  bool FPressedByMouse = false;
};

// The control of a window item: the item's value painted in the bar, and while the user edits, a child
// "EDIT" window placed over the edit area. The child window is subclassed so that its focus, keys and mouse
// feed the item's events and the bar's keyboard navigation.
class TzvBarWinControl : public TzvBarItemControl {
  ZV_CLASS(TzvBarWinControl, TzvBarItemControl)
  TzvBarWinControl() = default;
  explicit TzvBarWinControl(TzvBarItemLink* ALink);
  ~TzvBarWinControl() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  TzvBarWindowItem* WindowItem() const;
  HWND EditWindow() const noexcept { return FEditWindow; }
  // The edit area inside the control (bar client coordinates), as the last enabled paint left it.
  TRect PaintedEditRect() const noexcept { return FEditRect; }
  // The edit area, with zero width while the item's editor is hidden.
  TRect EditArea() const;
  // What the bar treats as the edit's rectangle: the edit area.
  TRect EditRect() const { return EditArea(); }
  bool Focused() const noexcept { return FFocused; }
  bool Editing() const noexcept { return FFocused; }
  bool SettingText() const noexcept { return FSettingText; }
  HWND PrevFocus() const noexcept { return FPrevFocus; }

  // virtual operations, in slot order
  virtual void CreateWnd();
  virtual void DestroyWnd();
  virtual void GetText(std::string& S);
  virtual void SetFocused(bool Value);
  virtual void SetText(const std::string& S);

  bool CanClick() const override;
  void ControlInactivate(bool AImmediately) override;
  void ControlPress(bool AByMouse) override;
  bool ClosesMenusOnClick() const override { return false; }

 protected:
  // The child window's messages, ahead of its own procedure.
  virtual void WndProc(TMessage& Message);
  // The child window's own procedure.
  void DefaultHandler(TMessage& Message);
  // Drops the edit's queued characters, so that no beep or stray character follows Tab, Enter or Esc.
  void RemoveQueuedChars();
  // The bar control's window is being moved live: the control then has no child window.
  bool ParentLiveMoving() const;
  void SetEditRect(const TRect& Value) noexcept { FEditRect = Value; }
  std::string ItemText() const;

  bool FFocused = false;
  bool FSettingText = false;
  HWND FEditWindow = nullptr;
  WNDPROC FOldWndProc = nullptr;
  HWND FPrevFocus = nullptr;
  TRect FEditRect{};

 private:
  static LRESULT EditWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
  void Unsubclass();
  void HandleKillFocus(TMessage& Message);
  void HandleSysKey(TMessage& Message);
  void HandleNavigationKey(TMessage& Message);
};
// The name the bar windows know window item controls by.
using TzvBarWindowItemControl = TzvBarWinControl;

class TzvBarEditControl : public TzvBarWinControl {
  ZV_CLASS(TzvBarEditControl, TzvBarWinControl)
  using TzvBarWinControl::TzvBarWinControl;

  TzvBarEdit* Edit() const;
  virtual void WidthChanged();

  void ControlPress(bool AByMouse) override;
  bool IsSelected() const override;
  int GetHeight() const override;
  int GetWidth() const override;
  void Draw(const TRect& ARect, int AKind) override;
  void CreateWnd() override;
  void SetFocused(bool Value) override;
  void SetText(const std::string& S) override;

 protected:
  void WndProc(TMessage& Message) override;
  // The edit box of a toolbar entry or a menu row's right part: its frames; answers the inner area.
  TRect DrawEditBox(HDC DC, TRect ARect, bool Selected, bool Enabled);
  // A menu row's caption box and gap; answers the rest of the row.
  TRect DrawMenuCaption(HDC DC, TRect ARect, bool Selected);
};

class TCustomzvBarComboControl : public TzvBarEditControl {
  ZV_CLASS(TCustomzvBarComboControl, TzvBarEditControl)
  using TzvBarEditControl::TzvBarEditControl;

  TCustomzvBarCombo* Combo() const;
  TRect ButtonRect() const noexcept { return FButtonRect; }
  bool DroppedDown() const noexcept { return FDroppedDown; }
  bool WasDroppedDown() const noexcept { return FWasDroppedDown; }
  virtual void SetDroppedDown(bool Value);

  void ControlInactivate(bool AImmediately) override;
  void Draw(const TRect& ARect, int AKind) override;

 protected:
  void WndProc(TMessage& Message) override;
  void DrawDropDownButton(HDC DC, const TRect& AInner, bool Selected, bool Enabled);

  TRect FButtonRect{};
  bool FWasDroppedDown = false;
  bool FDroppedDown = false;
  bool FAltToggled = false;
};

class TzvBarComboControl : public TCustomzvBarComboControl {
  ZV_CLASS(TzvBarComboControl, TCustomzvBarComboControl)
  using TCustomzvBarComboControl::TCustomzvBarComboControl;

  TzvBarCustomCombo* CustomCombo() const;
  // The item being browsed while editing; -1 none.
  int CurIndex() const noexcept { return FCurIndex; }
  void SetCurIndex(int Value) noexcept { FCurIndex = Value; }
  void BrowseTo(int Index);

  void SetFocused(bool Value) override;

 protected:
  void WndProc(TMessage& Message) override;
  int FCurIndex = -1;
};

class TzvBarSubItemControl : public TzvBarItemControl {
  ZV_CLASS(TzvBarSubItemControl, TzvBarItemControl)
  using TzvBarItemControl::TzvBarItemControl;
  ~TzvBarSubItemControl() override;

  TCustomzvBarSubItem* SubItem() const;
  bool OpenedByMouse() const noexcept { return FOpenedByMouse; }
  void SetOpenedByMouse(bool Value) noexcept { FOpenedByMouse = Value; }

  virtual TzvBarSubMenuControl* GetSubMenuControl() const;
  virtual TzvBarSubMenuControl* CreateSubMenuControl();
  virtual int GetDefaultHeight() const;
  virtual int GetDefaultWidth() const;

  void GlyphChanged() override;
  bool CanClick() const override { return false; }
  void ControlActivate(bool AImmediately) override;
  void ControlInactivate(bool AImmediately) override;
  void ControlPress(bool AByMouse) override;
  int GetHeight() const override;
  int GetWidth() const override;
  bool ClosesMenusOnClick() const override { return false; }
  void Draw(const TRect& ARect, int AKind) override;

 private:
  void OpenSubMenu();
  bool FOpenedByMouse = false;
};

// A list or container item shown as one entry (on toolbars, or while customizing).
class TzvBarContainerItemControl : public TzvBarSubItemControl {
  ZV_CLASS(TzvBarContainerItemControl, TzvBarSubItemControl)
  using TzvBarSubItemControl::TzvBarSubItemControl;
  void Draw(const TRect& ARect, int AKind) override;
  TzvBarSubMenuControl* CreateSubMenuControl() override;
  int GetDefaultWidth() const override;
};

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

 private:
  std::uint64_t FGeneration = 0;
};

class TzvDockControl;

class TzvBarControl : public TCustomzvBarControl {
  ZV_CLASS(TzvBarControl, TCustomzvBarControl)
  explicit TzvBarControl(TComponent* AOwner) : TCustomzvBarControl(AOwner) {}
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
  void WMLButtonDblClk(TMessage& Message);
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
  void SetLoneCloseButtonHot(bool Value);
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

  HWND FPrevFocus = nullptr;
  bool FHasCaption = true;
  int FLastHitTest = 0;
  bool FRecreating = false;
  int FDockMinLength = 0, FDockMaxLength = 0;
  bool FLiveMoving = false;
  bool FTruncated = false;
  bool FInLayout = false;
  HWND FDockedHandle = nullptr, FFloatingHandle = nullptr;  // kept while live moving
  bool FCloseButtonDown = false, FCloseButtonHot = false;
  bool FEditSizing = false, FEditSizingFromRight = false;
  int FEditSizingWidth = 0;
  TRect FEditSizingFrame{};  // screen rectangle of the inverted frame, empty when none shows
  int FDockPos = 0, FDockTop = 0, FDockLength = 0, FDockThickness = 0;
  int FGrabOffsetX = 0, FGrabSizeX = 1, FGrabOffsetY = 0, FGrabSizeY = 1;
  std::vector<int> FRowHeights;  // per shown link: the height of its row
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
  // Stops a running animation (the animation comes with the personalized menus).
  void StopAnimation() {}
  // The personalized menu's expand button (inert until the personalized display exists).
  bool HasExpandButton() const { return false; }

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
  int FRowCount = 0;
  int FScrollDirection = 0;
  int FLastRowIndex = -1;  // shown index of the last row placed
};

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

// ---- unit state of the bar windows ----

// A bar control as a liveness check sees it: the address with its generation, so a control made where a
// freed one lay is never taken for it.
struct TBarControlRef {
  TCustomzvBarControl* Control = nullptr;
  std::uint64_t Generation = 0;
};
TBarControlRef BarControlRef(TCustomzvBarControl* AControl);
bool IsBarControlAlive(const TBarControlRef& ARef);
// Whether AControl is still one of the live bar control's item controls (a handler may have freed it).
bool IsItemControlShown(const TBarControlRef& ABar, const TzvBarItemControl* AControl);
// Menus made while set show all their links.
extern bool MenusShownInFull;
// Cancels the sub items' shared open/close timer (unit shut-down).
void CancelSubItemTimer();
// ---- the item-class registry and lookups ----

// Makes the item control of a link; one per control class.
using TzvBarItemControlFactory = TzvBarItemControl* (*)(TzvBarItemLink* ALink);
struct TzvBarItemControlClass {
  TClass Class = nullptr;
  TzvBarItemControlFactory Create = nullptr;
};
template <class T>
TzvBarItemControlClass BarItemControlClass() {
  return {T::StaticClass(), [](TzvBarItemLink* ALink) -> TzvBarItemControl* { return New<T>(ALink); }};
}

struct TzvBarItemRegistration {
  TClass ItemClass;
  TzvBarItemControlClass ControlClass;
  bool ShowInAddDialog;
};

using TzvBarItemClassRegistry = std::vector<std::unique_ptr<TzvBarItemRegistration>>;
extern TzvBarItemClassRegistry* ItemClassRegistry;

void RegisterBarItemClass(TClass AItemClass, TzvBarItemControlClass AControlClass, bool AShowInAddDialog);
void UnregisterBarItemClass(TClass AItemClass);
int GetAddableItemClassCount();
TClass GetAddableItemClass(int AIndex);
// The control class registered for exactly AItemClass (no inheritance); empty when there is none.
TzvBarItemControlClass GetItemControlClass(TClass AItemClass);

extern std::vector<TCustomzvBarControl*>* BarControlList;
void AddBarControl(TCustomzvBarControl* AControl);
void RemoveBarControl(TCustomzvBarControl* AControl);
bool IsBarControlAlive(TCustomzvBarControl* AControl);
TCustomzvBarControl* ActiveBarControl();
void SetActiveBarControl(TCustomzvBarControl* AControl);

// Items made for the popups of the customizing machinery; they have no form owner.
extern std::vector<TzvBarItem*>* TemporaryItems;

TzvBarManager* GetBarManagerByForm(TCustomForm* AForm);
void NotifyBarManagerChanged(TzvBarManager* AManager);
TCustomzvBarControl* GetRootBarControl(TCustomzvBarControl* AControl);
TCustomzvBarControl* GetRootToolbarControl(TCustomzvBarControl* AControl);
TCustomzvBarControl* GetItemControlRoot(TzvBarItemControl* AItemControl);
TCustomzvBarControl* GetItemControlRootToolbar(TzvBarItemControl* AItemControl);

// ---- shared drawing and system routines ----

extern HBRUSH CheckerBrush;
// Always false: no system we run on reports itself as that old one.
inline constexpr bool IsWindows95 = false;

void StripAccelChars(const std::string& S, std::string& Result);
int GetAccelCharPos(const std::string& S);
void FitTextToRect(HDC DC, const std::string& Text, const TRect& Rect, std::string& Result);
void DrawBarText(HDC DC, const std::string& Text, TRect Rect, UINT Format, bool Enabled, bool Selected,
                 bool Vertical);
void DrawScrollArrow(HDC DC, TRect Rect, int Direction, bool Enabled);
void DrawMenuArrow(HDC DC, const TRect& Rect, int Size, bool Selected, bool Enabled);
void MakeGrayGlyph(HDC DC, HBITMAP Bitmap, int Width, COLORREF TransparentColor, int Height);
void DrawGlyph(HDC DC, HBRUSH Brush, const TRect& Rect, TRect GlyphRect, TBitmap* Glyph, TCustomImageList* Images,
               int ImageIndex, bool Enabled, bool Gray, TColor BkColor);
void UpdateCheckerBrush();
void GetWorkArea(TPoint P, TRect& R);
void CheckUserWidth(int& W);
bool IsVerticalBar(TCustomzvBarControl* AControl);
bool IsRotatedBar(TCustomzvBarControl* AControl);
void PumpMouseMessages();
void ProcessPaintMessages();
void PlayMenuSound(int Kind);
HFONT CopyFontHandle(HFONT Handle);
void MakeEditFont(TFont* Font, HFONT& Handle, bool Scaled);
bool IsMouseLeaveTracked(HWND Wnd);
void StartMouseLeaveTracking(HWND Wnd);
void EndMouseLeaveTracking(HWND Wnd);
// Unit shut-down: stops a running poll.
void ResetMouseLeaveTracking();

// ---- bars ----

class TzvBar : public TCollectionItem {
  ZV_CLASS(TzvBar, TCollectionItem)
  explicit TzvBar(TCollection* Collection);
  ~TzvBar() override;
  static void Publish(TPropertyList& L);
  void AfterConstruction() override;
  void BeforeDestruction() override;
  void Assign(TPersistent* Source) override;

  TzvBars* Bars() const;
  TzvBarManager* BarManager() const;
  TzvBarItemLinks* ItemLinks() const noexcept { return FItemLinks; }
  void SetItemLinks(TzvBarItemLinks* Value);
  // The window of the bar's links (nullptr while hidden).
  TzvBarControl* BarControl() const noexcept { return FControl; }
  TzvBarControl* Control() const noexcept { return FControl; }

  bool AllowClose() const noexcept { return FAllowClose; }
  void SetAllowClose(bool Value);
  bool AllowCustomizing() const noexcept { return FAllowCustomizing; }
  void SetAllowCustomizing(bool Value) { FAllowCustomizing = Value; }
  bool AllowQuickCustomizing() const noexcept { return FAllowQuickCustomizing; }
  void SetAllowQuickCustomizing(bool Value);
  bool AllowReset() const noexcept { return FAllowReset; }
  void SetAllowReset(bool Value) { FAllowReset = Value; }
  const std::string& Caption() const noexcept { return FCaption; }
  void SetCaption(const std::string& Value);
  TzvBarDockingStyle DockedDockingStyle() const noexcept { return FDockedDockingStyle; }
  void SetDockedDockingStyle(TzvBarDockingStyle Value) { FDockedDockingStyle = Value; }
  int DockedLeft() const noexcept { return FDockedLeft; }
  void SetDockedLeft(int Value);
  int DockedTop() const noexcept { return FDockedTop; }
  void SetDockedTop(int Value);
  TzvBarDockingStyle DockingStyle() const noexcept { return FDockingStyle; }
  void SetDockingStyle(TzvBarDockingStyle Value);
  int FloatLeft() const noexcept { return FFloatLeft; }
  void SetFloatLeft(int Value);
  int FloatTop() const noexcept { return FFloatTop; }
  void SetFloatTop(int Value);
  int FloatClientWidth() const noexcept { return FFloatClientWidth; }
  void SetFloatClientWidth(int Value);
  int FloatClientHeight() const noexcept { return FFloatClientHeight; }
  void SetFloatClientHeight(int Value);
  TFont* Font() const noexcept { return FFont; }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  HFONT FontHandle() const noexcept { return FFontHandle; }
  bool Hidden() const noexcept { return FHidden; }
  void SetHidden(bool Value);
  bool HiddenWhenEmpty() const noexcept { return FHiddenWhenEmpty; }
  void SetHiddenWhenEmpty(bool Value) noexcept { FHiddenWhenEmpty = Value; }
  bool IsMainMenu() const noexcept { return FIsMainMenu; }
  void SetIsMainMenu(bool Value);
  bool FromResource() const noexcept { return FFromResource; }
  void SetFromResource(bool Value) noexcept { FFromResource = Value; }
  TzvBarDockingStyle LoadedDockingStyle() const noexcept { return FLoadedDockingStyle; }
  bool LoadedVisible() const noexcept { return FLoadedVisible; }
  bool LockUpdate() const noexcept { return FLockUpdate; }
  void SetLockUpdate(bool Value);
  const std::string& Name() const noexcept { return FName; }
  void SetName(const std::string& Value) { FName = Value; }
  TzvBarDockingStyles NotDocking() const noexcept { return FNotDocking; }
  void SetNotDocking(TzvBarDockingStyles Value) { FNotDocking = Value; }
  bool OneOnRow() const noexcept { return FOneOnRow; }
  void SetOneOnRow(bool Value) { FOneOnRow = Value; }
  bool RotateWhenVertical() const noexcept { return FRotateWhenVertical; }
  void SetRotateWhenVertical(bool Value);
  int Row() const noexcept { return FRow; }
  void SetRow(int Value) { FRow = Value < 0 ? 0 : Value; }
  bool UseOwnFont() const noexcept { return FUseOwnFont; }
  void SetUseOwnFont(bool Value);
  bool UseRecentItems() const noexcept { return FUseRecentItems; }
  void SetUseRecentItems(bool Value);
  bool UseRestSpace() const noexcept { return FUseRestSpace; }
  void SetUseRestSpace(bool Value);
  bool Visible() const noexcept { return FVisible; }
  void SetVisible(bool Value);
  bool WholeRow() const noexcept { return FWholeRow; }
  void SetWholeRow(bool Value);

  // The manager's Loaded: the loaded docking style and visibility take effect.
  void ApplyLoaded();
  // The window of the bar with its place: docked through its dock site, floating at the float place.
  void ShowWindow();

 protected:
  void Changed();
  void LinksChanged(TObject* Sender);
  void OwnFontChanged(TObject* Sender);
  void RebuildControl();
  bool IsFontStored() const noexcept { return FUseOwnFont; }

  bool FAllowClose = true;
  bool FAllowCustomizing = true;
  bool FAllowQuickCustomizing = true;
  bool FAllowReset = true;
  std::string FCaption;
  TzvBarDockingStyle FDockedDockingStyle = dsTop;
  int FDockedLeft = 0, FDockedTop = 0;
  TzvBarDockingStyle FDockingStyle = dsNone;
  HFONT FFontHandle = nullptr;
  int FFloatLeft = 0, FFloatTop = 0, FFloatClientWidth = 0, FFloatClientHeight = 0;
  TFont* FFont = nullptr;
  bool FHidden = false;
  bool FHiddenWhenEmpty = false;
  bool FIsMainMenu = false;
  bool FFromResource = false;
  TzvBarItemLinks* FItemLinks = nullptr;
  TzvBarDockingStyle FLoadedDockingStyle = dsNone;
  bool FLoadedVisible = false;
  bool FLockUpdate = false;
  std::string FName;
  TzvBarDockingStyles FNotDocking;
  bool FOneOnRow = false;
  bool FRotateWhenVertical = true;
  int FRow = 0;
  bool FUseOwnFont = false;
  bool FUseRecentItems = true;
  bool FUseRestSpace = false;
  bool FVisible = false;
  bool FWholeRow = false;
  TzvBarControl* FControl = nullptr;
  bool FWasDocked = false;  // a bar never docked docks on top in a row of its own
  friend class TzvBarControl;
};

class TzvDockControl;

class TzvBars : public TCollection {
  ZV_CLASS(TzvBars, TCollection)
  explicit TzvBars(TzvBarManager* AManager);
  ~TzvBars() override;
  TzvBarManager* BarManager() const noexcept { return FBarManager; }
  TzvBar* Items(int Index) const { return static_cast<TzvBar*>(TCollection::Items(Index)); }
  TzvBar* Add() { return static_cast<TzvBar*>(TCollection::Add()); }
  TPersistent* GetOwner() override;

  // The dock site of a side (nullptr for dsNone or before the sites are made).
  TzvDockControl* DockControls(TzvBarDockingStyle AStyle) const;
  // Makes the four dock sites on the manager's form (the manager calls it once it is set up).
  void CreateDockControls();
  void ForgetDockControl(TzvDockControl* ADock);
  int DockZoneSize() const noexcept { return FDockZoneSize; }
  bool ReadingLayout() const noexcept { return FReadingLayout; }
  void SetReadingLayout(bool Value) noexcept { FReadingLayout = Value; }
  bool Dragging() const noexcept { return FDragging; }
  TzvBarControl* DraggedControl() const noexcept { return FDraggedControl; }
  TPoint GrabOffset() const noexcept { return FGrabOffset; }

  void DockAt(TzvBarDockingStyle AStyle, TzvBarControl* AControl, TPoint P);
  void Undock(TzvBarDockingStyle AStyle, TzvBarControl* AControl);
  // The side a bar dragged to the screen point P would dock on (dsNone: floating).
  TzvBarDockingStyle GetDockingStyleAt(TzvBar* ABar, TPoint P) const;
  void MoveBar(TzvBarControl* AControl, TPoint P, bool FromTimer = false);
  // The live move loop, until the left button is released or Esc pressed.
  void DragBar(TzvBarControl* AControl);

 private:
  static void DockingTimerProc(HWND Wnd, UINT Msg, UINT_PTR Id, DWORD Time);
  void KillDockingTimer();

  TzvDockControl* FDockControls[4] = {nullptr, nullptr, nullptr, nullptr};
  int FDockZoneSize = 23;
  TzvBarManager* FBarManager;
  bool FReadingLayout = false;
  bool FDragging = false;
  TzvBarControl* FDraggedControl = nullptr;
  TPoint FGrabOffset{0, 0};
  UINT_PTR FDockingTimer = 0;
};

// ---- dock sites ----

class TzvDockRow;

// One bar in a dock row, with the place it asked for.
class TzvDockCol : public TObject {
  ZV_CLASS(TzvDockCol, TObject)
  TzvDockCol(TzvDockRow* ARow, TzvBarControl* AControl) : BarControl(AControl), Row(ARow) {}
  TzvBarControl* BarControl;
  TzvDockRow* Row;
  TPoint Pos{0, 0};  // dock client coordinates; the along coordinate is what the layout uses
};

class TzvDockRow : public TObject {
  ZV_CLASS(TzvDockRow, TObject)
  explicit TzvDockRow(TzvDockControl* ADockControl) : DockControl(ADockControl) {}
  ~TzvDockRow() override;
  std::vector<TzvDockCol*> Cols;
  TzvDockControl* DockControl;
};

// The aligned child of the form that holds the docked bars of one side in rows.
class TzvDockControl : public TCustomControl {
  ZV_CLASS(TzvDockControl, TCustomControl)
  TzvDockControl(TComponent* AOwner, TzvBarDockingStyle AStyle, TzvBarManager* AManager);
  ~TzvDockControl() override;
  void BeforeDestruction() override;

  TzvBarManager* BarManager() const noexcept { return FBarManager; }
  TzvBars* Bars() const noexcept { return FBars; }
  void SetBars(TzvBars* Value) noexcept { FBars = Value; }
  TzvBarDockingStyle DockingStyle() const noexcept { return FDockingStyle; }
  bool IsVertical() const noexcept { return FDockingStyle == dsLeft || FDockingStyle == dsRight; }
  int RowCount() const noexcept { return int(FRows.size()); }
  TzvDockRow* Rows(int Index) const { return FRows[size_t(Index)]; }
  TzvDockCol* FindCol(TzvBarControl* AControl) const;
  int RowIndexOf(TzvBarControl* AControl) const;

  void InsertBar(TzvBarControl* AControl, TPoint P, bool AUpdate);
  void RemoveBar(TzvBarControl* AControl, bool AUpdate);
  void RemoveCol(TzvDockCol* ACol, bool AUpdate);
  void MoveBar(TzvBarControl* AControl, TPoint P);
  // The row a screen point drops on, and whether it makes a new row there.
  int RowAtPos(TPoint P, bool& NewRow);
  int ColIndexAtPos(TzvDockRow* ARow, TPoint P);
  TRect DockZoneRect();
  void SnapToRow(int ARow, bool NewRow, TPoint& P);
  void Relayout();
  void LayoutRows();
  void UpdateSize();
  int RowThickness(int ARow) const;
  int TotalThickness() const;
  // The across span (start, end) of zone part APart (0..2) of row n (-1 before the rows, RowCount after).
  std::pair<int, int> RowZone(int ARow, int APart);

 protected:
  void CreateParams(TCreateParams& Params) override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void Dispatch(TMessage& Message) override;
  void WMEraseBkgnd(TMessage& Message) override;

 private:
  std::pair<int, int> RowSpan(int ARow);
  int AcrossOf(TPoint Client) const { return IsVertical() ? Client.X : Client.Y; }
  int AlongOf(TPoint Client) const { return IsVertical() ? Client.Y : Client.X; }
  int ClientLength();
  void LayoutRow(TzvDockRow* ARow, int AcrossStart, int& Thickness);

  TzvBarManager* FBarManager;
  TzvBars* FBars = nullptr;
  TzvBarDockingStyle FDockingStyle;
  std::vector<TzvDockRow*> FRows;
  bool FInLayout = false;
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

// ---- cursors ----

inline constexpr TCursor crzvBarDrag = 1041;
inline constexpr TCursor crzvBarDragCopy = 1042;
inline constexpr TCursor crzvBarDragNoDrop = 1043;
inline constexpr TCursor crzvBarEditSizing = 1044;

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
  void SetHelpContext(int Value) { FHelpContext = Value; }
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
  void SetShowHelpButton(bool Value) { FShowHelpButton = Value; }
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
  void SetSelectedControl(TzvBarItemControl* AControl);
  void SetLockUpdate(bool Value);
  void Changed();
  void NotifyItemChanged(TzvBarItem* AItem);
  int GetBarNonClientWidth(TzvBarDockingStyle AStyle) const;
  int GetBarNonClientHeight(TzvBarDockingStyle AStyle) const;
  void CalcMetrics();
  void UpdateMenuFont();

  // ---- virtual and dynamic operations ----
  virtual void DoClickItem(TzvBarItem* ClickedItem);
  virtual bool CanDocking(TzvBar* ABar, TzvBarDockingStyle AStyle);
  virtual void DoBarAfterReset();
  virtual void DoBarBeforeReset();
  virtual void DoBarClose(TzvBar* ABar);
  virtual void DoCloseButtonClick();
  virtual void DoHelpButtonClick();
  virtual void DoShowCustomizingPopup(TzvBarItemLinks* PopupItemLinks);
  virtual void DoShowToolbarsPopup(TzvBarItemLinks* PopupItemLinks);
  // Messages sent to the owner form, and the MDI children's changes, as the window-procedure hook hands
  // them on; the reactions come with the floating bars and the MDI merge.
  virtual void OwnerFormMessage(UINT Msg, WPARAM WParam, LPARAM LParam) { (void)Msg, (void)WParam, (void)LParam; }
  virtual void UpdateMDIMerge() {}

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
  bool IsDockColorStored() const { return !FAutoDockColor; }
  void ReadDockControlHeights(TReader* Reader);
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
  bool StoredBeginGroup() const noexcept { return FBeginGroup; }
  void SetBeginGroup(bool Value);
  int Data() const noexcept { return FData; }
  void SetData(int Value) { FData = Value; }
  TzvBarItem* Item() const noexcept { return FItem; }
  void SetItem(TzvBarItem* Value);
  bool MostRecentlyUsed() const noexcept { return FMostRecentlyUsed; }
  void SetMostRecentlyUsed(bool Value);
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

  int AvailableIndex() const;
  int VisibleIndex() const;
  int ShownIndex() const;
  bool IsAvailable() const;
  bool ContainsItem(TzvBarItem* AItem) const;
  bool HasAccelMatch(WORD Key, TShiftState Shift) const;

  TzvBarItemControl* Control() const noexcept { return FControl; }
  void CreateControl();
  void DestroyControl();
  TRect ItemRect() const noexcept { return FItemRect; }
  void SetItemRect(const TRect& Value) noexcept { FItemRect = Value; }
  TzvBarItemLink* SourceLink() const noexcept { return FSourceLink; }
  void SetSourceLink(TzvBarItemLink* Value) noexcept { FSourceLink = Value; }
  int UseCount() const noexcept { return FUseCount; }
  void SetUseCount(int Value) noexcept { FUseCount = Value; }
  int LoadedRecentIndex() const noexcept { return FLoadedRecentIndex; }
  void SetLoadedRecentIndex(int Value) noexcept { FLoadedRecentIndex = Value; }
  int LoadedUseCount() const noexcept { return FLoadedUseCount; }
  void SetLoadedUseCount(int Value) noexcept { FLoadedUseCount = Value; }
  bool LoadedVisible() const noexcept { return FLoadedVisible; }
  int RecentIndex() const;
  void SetRecentIndex(int Value);
  void SaveRecentIndex();
  void RestoreRecentIndex();
  void CopyUsageFrom(TzvBarItemLink* ALink);

  void BumpUsage(bool Count);
  void MoveToRecentEnd();
  void ResetUsage();

 private:
  friend class TzvBarItemLinks;
  friend class TzvBarItem;
  void LinkChanged();
  bool IsManagerLoading() const;

  bool FBeginGroup = false;
  TzvBarItemControl* FControl = nullptr;
  int FData = 0;
  TzvBarItem* FItem = nullptr;
  TRect FItemRect{};
  int FLoadedRecentIndex = -1;
  int FLoadedUseCount = 0;
  bool FLoadedVisible = true;
  bool FMostRecentlyUsed = true;
  TzvBarItemLink* FSourceLink = nullptr;
  int FSavedRecentIndex = -1;
  int FUseCount = 0;
  std::string FUserCaption;
  TzvBarUserDefines FUserDefine;
  TBitmap* FUserGlyph = nullptr;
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

  TzvBarItemLink* Items(int Index) const { return static_cast<TzvBarItemLink*>(TCollection::Items(Index)); }
  TzvBarItemLink* Add() { return static_cast<TzvBarItemLink*>(TCollection::Add()); }
  TzvBarItemLink* Insert(int Index) { return static_cast<TzvBarItemLink*>(TCollection::Insert(Index)); }
  TzvBarManager* BarManager() const noexcept { return FBarManager; }
  void SetBarManager(TzvBarManager* Value) noexcept { FBarManager = Value; }
  TPersistent* Owner() const noexcept { return FOwner; }
  TCustomzvBarControl* BarControl() const noexcept { return FBarControl; }
  void SetBarControl(TCustomzvBarControl* Value) noexcept { FBarControl = Value; }
  bool Assigning() const noexcept { return FAssigning; }

  int AvailableCount() const noexcept { return int(FAvailableLinks.size()); }
  TzvBarItemLink* AvailableItems(int I) const { return FAvailableLinks[size_t(I)]; }
  int VisibleCount() const noexcept { return int(FVisibleLinks.size()); }
  TzvBarItemLink* VisibleItems(int I) const { return FVisibleLinks[size_t(I)]; }
  int ShownCount() const noexcept { return int(FShownLinks.size()); }
  TzvBarItemLink* ShownItems(int I) const { return FShownLinks[size_t(I)]; }
  const std::vector<TzvBarItemLink*>& RecentOrder() const noexcept { return FRecentOrder; }
  int FittingCount() const;

  TzvBarItemLink* FirstSelectable() const;
  TzvBarItemLink* LastSelectable() const;
  TzvBarItemLink* NextSelectable(TzvBarItemLink* ALink) const;
  TzvBarItemLink* PrevSelectable(TzvBarItemLink* ALink) const;

  int RecentItemCount() const noexcept { return FRecentItemCount; }
  void SetRecentItemCount(int Value);
  void RestoreRecentItemCount();
  bool UseRecentItems() const noexcept { return FUseRecentItems; }
  void SetUseRecentItems(bool Value) noexcept { FUseRecentItems = Value; }
  int CalcRecentItemCount() const;
  void RebuildLists();
  void ClearItemRects();
  bool ContainsItem(TzvBarItem* AItem) const;
  TzvBarItemLink* FindAccel(WORD Key, TShiftState Shift, TzvBarItemLink* From) const;
  void RestoreLoadedState(bool ApplyVisible);
  void CompactRecentOrder();
  void CopyUsage(TzvBarItemLinks* Source);
  bool IsDesigning() const;
  // Makes the window that shows the links (a menu window for all but a bar's links).
  TCustomzvBarControl* CreateBarControl();

  TNotifyEvent OnChange;

 protected:
  void Added(TCollectionItem* Item) override;
  void Deleting(TCollectionItem* Item) override;

 private:
  friend class TzvBarItemLink;
  void MoveInRecentOrder(TzvBarItemLink* ALink, int Position);
  void RenumberLists();
  void NotifyOwner();

  bool FAssigning = false;
  std::vector<TzvBarItemLink*> FAvailableLinks, FVisibleLinks, FShownLinks, FRecentOrder;
  TCustomzvBarControl* FBarControl = nullptr;
  TzvBarManager* FBarManager = nullptr;
  TPersistent* FOwner = nullptr;
  int FSavedRecentItemCount = -1;
  int FRecentItemCount = -1;
  bool FUseRecentItems = true;
};

// ---- items ----

class TzvBarItem : public TComponent {
  ZV_CLASS(TzvBarItem, TComponent)
  explicit TzvBarItem(TComponent* AOwner);
  ~TzvBarItem() override;
  static void Publish(TPropertyList& L);
  void BeforeDestruction() override;

  TzvBarManager* BarManager() const noexcept { return FBarManager; }
  const std::string& Caption() const noexcept { return FCaption; }
  virtual void SetCaption(const std::string& Value);
  int Category() const noexcept { return FCategory; }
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
  int LinkCount() const noexcept { return int(FLinks.size()); }
  TzvBarItemLink* Links(int Index) const { return FLinks[size_t(Index)]; }
  TzvBarItemVisible LoadedVisible() const noexcept { return FLoadedVisible; }
  TShortCut ShortCut() const noexcept { return FShortCut; }
  void SetShortCut(TShortCut Value);
  bool UnclickAfterDoing() const noexcept { return FUnclickAfterDoing; }
  void SetUnclickAfterDoing(bool Value) { FUnclickAfterDoing = Value; }
  TzvBarItemVisible Visible() const noexcept { return FVisible; }
  void SetVisible(TzvBarItemVisible Value);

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
  virtual bool UsesHotImages() const { return false; }
  virtual bool UsesLargeImages() const { return false; }
  virtual void VisibleChanged();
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
  void ForEachControl(const std::function<void(TzvBarItemLink*, TzvBarItemControl*)>& Proc) const;

  TzvBarManager* FBarManager = nullptr;
  std::string FCaption;
  int FCategory = -1;
  TzvBarItemLink* FClickItemLink = nullptr;
  std::string FDescription;
  bool FEnabled = true;
  TBitmap* FGlyph = nullptr;
  int FHelpContext = 0;
  std::string FHint;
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
  TzvBarPaintStyle PaintStyle() const noexcept { return FPaintStyle; }
  void SetPaintStyle(TzvBarPaintStyle Value);

  bool HasAccel(TzvBarItemLink* ALink) const override;
  void Click() override;
  virtual void ButtonStyleChanged();
  virtual bool CanChangePaintStyle() const { return true; }
  virtual void DownChanged();
  virtual void DropDownEnabledChanged();
  virtual void PaintStyleChanged();
  virtual void DropDown(int X, int Y, bool AByMouse);

 private:
  bool FAllowAllUp = false;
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

  const std::string& Text() const noexcept { return FText; }
  virtual void SetText(const std::string& Value);
  std::string CurText() const;
  void SetCurText(const std::string& Value);
  bool HideEditor() const noexcept { return FHideEditor; }
  TzvBarItemLink* EditingLink() const;

  bool CanClick() const override { return false; }
  virtual void DoChange();
  virtual void DoCurChange();
  virtual void DoEnter();
  virtual void DoExit();
  virtual void DoKeyDown(WORD& Key, TShiftState Shift);
  virtual void DoKeyPress(char32_t& Key);
  virtual void DoKeyUp(WORD& Key, TShiftState Shift);

  TNotifyEvent OnChange, OnCurChange, OnEnter, OnExit;
  TKeyEvent OnKeyDown, OnKeyUp;
  TKeyPressEvent OnKeyPress;

 protected:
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
  int FWidth = 100;
};

class TCustomzvBarCombo : public TzvBarEdit {
  ZV_CLASS(TCustomzvBarCombo, TzvBarEdit)
  explicit TCustomzvBarCombo(TComponent* AOwner) : TzvBarEdit(AOwner) {}
  ~TCustomzvBarCombo() override;
  static void Publish(TPropertyList& L);

  bool ShowEditor() const noexcept { return !FHideEditor; }
  void SetShowEditor(bool Value) { FHideEditor = !Value; }
  TCanvas* PaintCanvas() const noexcept { return FPaintCanvas; }
  void SetPaintCanvas(TCanvas* Value) noexcept { FPaintCanvas = Value; }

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
  TMeasureCanvas* FMeasureCanvas = nullptr;
};

// The list a combo item drops below its control: a topmost tool window owned by the manager's form that
// never takes the focus, draws its rows through the combo, follows the pointer with its selection and hands
// a picked row back to the combo.
class TzvBarDropDownListBox : public TCustomListBox {
  ZV_CLASS(TzvBarDropDownListBox, TCustomListBox)
  explicit TzvBarDropDownListBox(TComponent* AOwner);

  TzvBarCustomCombo* Combo() const noexcept { return FCombo; }
  void SetCombo(TzvBarCustomCombo* Value) noexcept { FCombo = Value; }
  // The list was dropped by a press on the combo control that has not reached the list yet.
  bool PressPending() const noexcept { return FPressPending; }
  void SetPressPending(bool Value) noexcept { FPressPending = Value; }

  void Click() override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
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

  int DropDownCount() const noexcept { return FDropDownCount; }
  void SetDropDownCount(int Value) { FDropDownCount = Value; }
  int DropDownWidth() const noexcept { return FDropDownWidth; }
  void SetDropDownWidth(int Value) { FDropDownWidth = Value; }
  int ItemHeight() const noexcept { return FItemHeight; }
  void SetItemHeight(int Value) { FItemHeight = Value; }
  int ItemIndex() const noexcept { return FItemIndex; }
  void SetItemIndex(int Value);
  TStrings* Items() const noexcept { return FItems; }
  void SetItems(TStrings* Value) { FItems->Assign(Value); }
  bool Sorted() const noexcept { return FSorted; }
  void SetSorted(bool Value);
  int CurItemIndex() const;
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
  void SetItemLinks(TzvBarItemLinks* Value) { FItemLinks->Assign(Value); }
  bool ShowCaption() const noexcept { return FShowCaption; }
  void SetShowCaption(bool Value);
  bool CanHoldItem(TzvBarItem* AItem) const;

  void BarManagerChanged() override;
  bool CanClick() const override { return false; }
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
  bool FAllowCustomizing = true;
};

class TCustomzvBarContainerItem : public TCustomzvBarSubItem {
  ZV_CLASS(TCustomzvBarContainerItem, TCustomzvBarSubItem)
  explicit TCustomzvBarContainerItem(TComponent* AOwner) : TCustomzvBarSubItem(AOwner) {}
  void BeforeDestruction() override;
  static void Publish(TPropertyList& L);

  bool Stale() const noexcept { return FStale; }
  void SetStale(bool Value) noexcept { FStale = Value; }
  virtual void InsertItemLinks(TzvBarItemLinks* ALinks, int AIndex, TzvBarItemLink* AContainerLink, bool AFirst);
  virtual void RemoveItemLinks(TzvBarItemLinks* ALinks, int AIndex);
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
  const std::vector<TzvBarButton*>& GeneratedButtons() const noexcept { return FGeneratedButtons; }

  void InsertItemLinks(TzvBarItemLinks* ALinks, int AIndex, TzvBarItemLink* AContainerLink, bool AFirst) override;
  void RemoveItemLinks(TzvBarItemLinks* ALinks, int AIndex) override;
  void ClearGeneratedItems() override;
  void DirectClick() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void BeforeDestruction() override;

 private:
  void ButtonClick(TObject* Sender);

  int FItemIndex = -1;
  std::vector<TzvBarButton*> FGeneratedButtons;
  TStringList* FItems = nullptr;
  bool FShowCheck = false;
  bool FShowNumbers = true;
};

// Quick-customize popup items (the popups come with the customizing machinery).
class TzvBarQuickCustExtButton : public TzvBarButton {
  ZV_CLASS(TzvBarQuickCustExtButton, TzvBarButton)
  explicit TzvBarQuickCustExtButton(TComponent* AOwner) : TzvBarButton(AOwner) {}
};
class TzvBarQuickCustItem : public TzvBarButton {
  ZV_CLASS(TzvBarQuickCustItem, TzvBarButton)
  explicit TzvBarQuickCustItem(TComponent* AOwner) : TzvBarButton(AOwner) {}
};
class TzvBarQuickCustExtButtonControl : public TzvBarButtonControl {
  ZV_CLASS(TzvBarQuickCustExtButtonControl, TzvBarButtonControl)
  using TzvBarButtonControl::TzvBarButtonControl;
};
class TzvBarQuickCustItemControl : public TzvBarButtonControl {
  ZV_CLASS(TzvBarQuickCustItemControl, TzvBarButtonControl)
  using TzvBarButtonControl::TzvBarButtonControl;
};

// The unit: its objects, item classes and texts; run by InitializeUnits.
void RegisterBarUnits();
