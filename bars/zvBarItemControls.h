#pragma once
// The item controls: the objects a bar control paints, hit-tests and feeds input for each shown link.

#include <string>

#include "bars/zvBarRoutines.h"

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
