#pragma once
// Bars and dock sites: the bar and its collection, and the dock control with its rows and columns.

#include <string>
#include <vector>

#include "bars/zvBarControls.h"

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
  // The places and sizes a bar keeps stay within the window system's 16-bit coordinates, so that
  // whatever a stored layout or a form says, placing the bar never overflows.
  static constexpr int PlaceLimit = 32767;
  // Back to the bar of the owner form's own definition (bars/zvBar/Reset.cpp).
  void Reset();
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
  void WndProc(TMessage& Message) override;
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
