#pragma once
// More item kinds of the bar manager: static text, the large button, the colour, font-name and image
// combos, the spin edit, the date combo with its calendar, the tree-view combo and the toolbars list, with
// the unit's shared objects (font glyphs, colour dialog, calendar week start, date texts).

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bars/zvBar.h"
#include "common/zvdropframe.h"
#include "editors/zvGrDate.h"
#include "platform/vcl/ComCtrls.h"

class TColorDialog;
class TChangeLink;
class TCustomImageList;
class TListBox;
class TEdit;
class TButton;

// ---- unit state ----

extern TBitmap* TrueTypeFontBitmap;
extern TBitmap* NonTrueTypeFontBitmap;
// One colour dialog for every colour combo; it has no owner.
extern TColorDialog* BarColorDialog;
// First day of the calendar week: 0 = Sunday ... 6 = Saturday.
extern BYTE StartOfWeek;
extern std::string TodayText;
extern std::string ClearText;

inline constexpr int SzvBarColorFirst = 39400;         // "Black" .. 39415 "White"
inline constexpr int SzvBarAutoColorText = 39416;      // "(automatic)"
inline constexpr int SzvBarCustomColorText = 39417;    // "(custom)"
inline constexpr int SzvBarTodayText = 39450;          // "Today"
inline constexpr int SzvBarClearText = 39451;          // "Clear"
inline constexpr int SzvBarSelectDateCaption = 39452;  // "Select the date"
inline constexpr int SzvBarOKText = 39453;             // "OK"
inline constexpr int SzvBarCancelText = 39454;         // "Cancel"
inline constexpr int SzvBarTreeChooserCaption = 39455;   // "Select item"
inline constexpr int SzvBarImageChooserCaption = 39458;  // "Select item"

// The unit's start-up (after the bar unit's) and its shut-down in reverse.
void RegisterBarExtItemsUnit();

// ---- static text ----

class TzvBarStatic : public TzvBarItem {
  ZV_CLASS(TzvBarStatic, TzvBarItem)
  explicit TzvBarStatic(TComponent* AOwner) : TzvBarItem(AOwner) {}
  static void Publish(TPropertyList& L);

  bool CanClick() const override { return false; }
  bool CanSelect() const override { return false; }
  bool HasAccel(TzvBarItemLink*) const override { return false; }
};

class TzvBarStaticControl : public TzvBarItemControl {
  ZV_CLASS(TzvBarStaticControl, TzvBarItemControl)
  using TzvBarItemControl::TzvBarItemControl;

  bool CanClick() const override { return false; }
  bool ClosesMenusOnClick() const override { return false; }
  int GetHeight() const override;
  int GetWidth() const override;
  void Draw(const TRect& ARect, int AKind) override;

 private:
  int TextExtent() const;
};

// ---- large button ----

enum TzvBarGlyphLayout { glLeft, glRight, glTop, glBottom };
ZV_ENUM_NAMES(TzvBarGlyphLayout, "glLeft", "glRight", "glTop", "glBottom")

class TzvBarLargeButton : public TzvBarButton {
  ZV_CLASS(TzvBarLargeButton, TzvBarButton)
  explicit TzvBarLargeButton(TComponent* AOwner);
  ~TzvBarLargeButton() override;
  static void Publish(TPropertyList& L);

  bool AutoGrayScale() const noexcept { return FAutoGrayScale; }
  void SetAutoGrayScale(bool Value);
  TzvBarGlyphLayout GlyphLayout() const noexcept { return FGlyphLayout; }
  void SetGlyphLayout(TzvBarGlyphLayout Value);
  int Height() const noexcept { return FHeight; }
  void SetHeight(int Value);
  TBitmap* HotGlyph() const noexcept { return FHotGlyph; }
  void SetHotGlyph(TBitmap* Value);
  int HotImageIndex() const noexcept { return FHotImageIndex; }
  void SetHotImageIndex(int Value);
  TBitmap* LargeGlyph() const noexcept { return FLargeGlyph; }
  void SetLargeGlyph(TBitmap* Value);
  int LargeImageIndex() const noexcept { return FLargeImageIndex; }
  void SetLargeImageIndex(int Value);
  bool ShowCaption() const noexcept { return FShowCaption; }
  void SetShowCaption(bool Value);
  int Width() const noexcept { return FWidth; }
  void SetWidth(int Value);

  virtual void GlyphLayoutChanged();
  virtual void HeightChanged();
  virtual void ShowCaptionChanged();
  virtual void WidthChanged();

  bool HasAccel(TzvBarItemLink* ALink) const override;
  void HotImageChanged() override;
  void LargeImageChanged() override;
  bool UsesHotImages() const override { return FHotImageIndex >= 0; }
  bool UsesLargeImages() const override { return FLargeImageIndex >= 0; }

 private:
  bool FAutoGrayScale = true;
  TzvBarGlyphLayout FGlyphLayout = glTop;
  int FHeight = 0;
  TBitmap* FHotGlyph = nullptr;
  int FHotImageIndex = -1;
  TBitmap* FLargeGlyph = nullptr;
  int FLargeImageIndex = -1;
  bool FShowCaption = true;
  int FWidth = 0;
};

class TzvBarLargeButtonControl : public TzvBarButtonControl {
  ZV_CLASS(TzvBarLargeButtonControl, TzvBarButtonControl)
  using TzvBarButtonControl::TzvBarButtonControl;

  TzvBarLargeButton* LargeButton() const;

  virtual void GlyphLayoutChanged() { RebuildOnToolbar(); }
  virtual void HeightChanged() { RebuildOnToolbar(); }
  virtual void HotImageChanged() { RebuildOnToolbar(); }
  virtual void LargeImageChanged() { RebuildOnToolbar(); }
  virtual void ShowCaptionChanged() { RebuildOnToolbar(); }
  virtual void WidthChanged() { RebuildOnToolbar(); }

  int GetArrowWidth() const override;
  int GetDefaultHeight() const override;
  int GetDefaultWidth() const override;
  int GetHeight() const override;
  int GetWidth() const override;
  void Draw(const TRect& ARect, int AKind) override;

 private:
  // A picture to measure or draw: a bitmap, or an image of a list; empty when neither.
  struct TGlyphSource {
    TBitmap* Glyph = nullptr;
    TCustomImageList* Images = nullptr;
    int Index = -1;
    bool Empty() const { return !Glyph && !Images; }
    TSize Size() const;
  };
  TGlyphSource LargeSource() const;
  TGlyphSource HotSource() const;
  TGlyphSource SizingSource() const;
  bool OnToolbar() const;
  bool RotatedWithCaption() const;
  void RebuildOnToolbar();
};

// ---- colour combo ----

class TzvBarColorCombo : public TzvBarCustomCombo {
  ZV_CLASS(TzvBarColorCombo, TzvBarCustomCombo)
  explicit TzvBarColorCombo(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  TColor AutoColor() const noexcept { return FAutoColor; }
  void SetAutoColor(TColor Value);
  const std::string& AutoColorText() const noexcept { return FAutoColorText; }
  void SetAutoColorText(const std::string& Value);
  TColor Color() const noexcept { return FColor; }
  void SetColor(TColor Value);
  const std::string& CustomColorText() const noexcept { return FCustomColorText; }
  void SetCustomColorText(const std::string& Value);
  bool ShowAutoColor() const noexcept { return FShowAutoColor; }
  void SetShowAutoColor(bool Value);
  bool ShowCustomColorButton() const noexcept { return FShowCustomColorButton; }
  void SetShowCustomColorButton(bool Value);

  TColor ColorOfIndex(int Index) const;
  int IndexOfColor(TColor Value) const;
  // The custom colour button was used: the dialog then starts with the colour it recorded.
  void CustomButtonClicked(TColor StartColor);

  void DoChange() override;
  void DoClick() override;
  void DrawItem(int AIndex, TRect ARect, TOwnerDrawState AState) override;
  void MeasureItem(int AIndex, int& AHeight) override;
  void MeasureItemWidth(int AIndex, int& AWidth) override;

 private:
  int EntryCount() const { return 16 + (FShowAutoColor ? 1 : 0); }
  void FillItems();
  bool AutoColorTextStored() const;
  bool CustomColorTextStored() const;
  bool DropDownCountStored() const;

  TColor FAutoColor = clWindowText;
  std::string FAutoColorText;
  TColor FColor = clBlack;
  std::string FCustomColorText;
  TColor FDialogColor = clBlack;
  bool FCustomButtonClick = false;
  bool FUpdating = false;
  bool FShowAutoColor = false;
  bool FShowCustomColorButton = false;
};

class TzvBarColorComboControl : public TzvBarComboControl {
  ZV_CLASS(TzvBarColorComboControl, TzvBarComboControl)
  using TzvBarComboControl::TzvBarComboControl;

  TzvBarColorCombo* ColorCombo() const;
  // Bar client coordinates; empty when no button shows.
  TRect CustomButtonRect() const noexcept { return FCustomButtonRect; }

  bool IsSelected() const override;
  void PressedChanged() override { Repaint(); }
  void Draw(const TRect& ARect, int AKind) override;

 protected:
  void WndProc(TMessage& Message) override;

 private:
  void ClickCustomButton();
  TRect FCustomButtonRect{};
};

// ---- font name combo ----

class TzvBarFontNameCombo : public TzvBarCustomCombo {
  ZV_CLASS(TzvBarFontNameCombo, TzvBarCustomCombo)
  explicit TzvBarFontNameCombo(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  // The item's object: 1 for a TrueType face, 0 for any other.
  bool IsTrueType(int Index) const;

  void SetText(const std::string& Value) override;
  void DoClick() override;
  void DrawItem(int AIndex, TRect ARect, TOwnerDrawState AState) override;
  void MeasureItemWidth(int AIndex, int& AWidth) override;

 private:
  void FillItems();
};

// ---- image combo ----

class TzvBarImageCombo : public TzvBarCustomCombo {
  ZV_CLASS(TzvBarImageCombo, TzvBarCustomCombo)
  explicit TzvBarImageCombo(TComponent* AOwner);
  ~TzvBarImageCombo() override;
  static void Publish(TPropertyList& L);
  void DefineProperties(TFiler* Filer) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TCustomImageList* Images() const noexcept { return FImages; }
  void SetImages(TCustomImageList* Value);
  bool ShowText() const noexcept { return FShowText; }
  void SetShowText(bool Value);
  // Items keep their image as index + 1 in the object, so an item without one has -1.
  int ImageIndexes(int Index) const;
  void SetImageIndexes(int Index, int Value);
  // The chooser while it is open.
  TForm* ChooserForm() const noexcept { return FForm; }
  TListBox* ChooserList() const noexcept { return FListBox; }

  virtual void ImagesChanged();

  void DoClick() override;
  void DrawItem(int AIndex, TRect ARect, TOwnerDrawState AState) override;
  void MeasureItem(int AIndex, int& AHeight) override;
  void MeasureItemWidth(int AIndex, int& AWidth) override;

 private:
  void ReadImageIndexes(TReader* Reader);
  void WriteImageIndexes(TWriter* Writer);
  // The list measures every row each time it drops down; the text metrics are kept while the font and the
  // items' texts stay as they were.
  struct TTextMeasures {
    std::string FontName;
    int FontHeight = 0;
    TFontStyles FontStyle;
    int TextHeight = -1;
    std::vector<std::pair<std::string, int>> Widths;  // text and its width, -1 not measured
  };
  TTextMeasures& Measures(TCanvas* Canvas);
  int TextHeight();
  int TextWidth(int AIndex);

  TTextMeasures FMeasures;
  TForm* FForm = nullptr;
  TListBox* FListBox = nullptr;
  TChangeLink* FImageChangeLink = nullptr;
  TCustomImageList* FImages = nullptr;
  bool FShowText = true;
};

class TzvBarImageComboControl : public TzvBarComboControl {
  ZV_CLASS(TzvBarImageComboControl, TzvBarComboControl)
  using TzvBarComboControl::TzvBarComboControl;

  virtual void ImagesChanged();
  int GetHeight() const override;
};

// ---- spin edit ----

enum TzvBarSpinEditValueType { svtInteger, svtFloat };
ZV_ENUM_NAMES(TzvBarSpinEditValueType, "svtInteger", "svtFloat")
enum TzvBarSpinEditPrefixPlace { ppStart, ppEnd };
ZV_ENUM_NAMES(TzvBarSpinEditPrefixPlace, "ppStart", "ppEnd")
enum TzvBarSpinEditButton { sebNone, sebUp, sebDown };

class TzvBarSpinEdit;
class TzvBarSpinEditControl;
using TzvBarSpinEditButtonClickEvent = std::function<void(TzvBarSpinEdit*, TzvBarSpinEditButton)>;

// An edit for a number: its text is always the prefix (or suffix) and a clamped number in canonical form.
class TzvBarSpinEdit : public TzvBarEdit {
  ZV_CLASS(TzvBarSpinEdit, TzvBarEdit)
  explicit TzvBarSpinEdit(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  double Increment() const noexcept { return FIncrement; }
  void SetIncrement(double Value);
  double MaxValue() const noexcept { return FMaxValue; }
  void SetMaxValue(double Value);
  double MinValue() const noexcept { return FMinValue; }
  void SetMinValue(double Value);
  const std::string& Prefix() const noexcept { return FPrefix; }
  void SetPrefix(const std::string& Value);
  TzvBarSpinEditPrefixPlace PrefixPlace() const noexcept { return FPrefixPlace; }
  void SetPrefixPlace(TzvBarSpinEditPrefixPlace Value);
  TzvBarSpinEditValueType ValueType() const noexcept { return FValueType; }
  void SetValueType(TzvBarSpinEditValueType Value);
  double Value() const;
  void SetValue(double Value);
  double CurValue() const;
  void SetCurValue(double Value);

  // Limits hold unless MinValue and MaxValue are both 0.
  bool LimitsActive() const noexcept { return FMinValue != FMaxValue || FMinValue != 0; }
  void RemovePrefix(std::string& S) const;
  void AddPrefix(std::string& S) const;
  // Raises EConvertError for a text that is no number of the value type.
  double ValueOfText(const std::string& S) const;
  std::string ValueText(double X) const;
  double Clamp(double X) const;
  void Step(TzvBarSpinEditButton Button);

  void SetText(const std::string& Value) override;
  void DoKeyDown(WORD& Key, TShiftState Shift) override;
  void DoKeyUp(WORD& Key, TShiftState Shift) override;
  void DoKeyPress(char32_t& Key) override;

  TzvBarSpinEditButtonClickEvent OnButtonClick;

 private:
  TzvBarSpinEditControl* EditingControl() const;
  // The number the live text holds, or Value when the live text is none.
  double StepBase() const;

  double FIncrement = 1;
  double FMaxValue = 0;
  double FMinValue = 0;
  std::string FPrefix;
  TzvBarSpinEditPrefixPlace FPrefixPlace = ppEnd;
  TzvBarSpinEditValueType FValueType = svtInteger;
};

class TzvBarSpinEditControl : public TzvBarEditControl {
  ZV_CLASS(TzvBarSpinEditControl, TzvBarEditControl)
  using TzvBarEditControl::TzvBarEditControl;
  ~TzvBarSpinEditControl() override;

  TzvBarSpinEdit* SpinEdit() const;
  TzvBarSpinEditButton PressedButton() const noexcept { return FPressedButton; }
  void SetPressedButton(TzvBarSpinEditButton Value);
  bool ButtonDownLook() const noexcept { return FButtonDownLook; }
  void SetButtonDownLook(bool Value);
  // Bar client coordinates; empty when no buttons show.
  TRect ButtonArea() const noexcept { return FButtonArea; }
  // P in the edit window's coordinates.
  TzvBarSpinEditButton ButtonAtPos(TPoint P) const;
  bool Repeating() const noexcept { return FTimer != 0; }
  void StopRepeat();

  void Draw(const TRect& ARect, int AKind) override;

 protected:
  void WndProc(TMessage& Message) override;

 private:
  void StepPressed();
  TzvBarSpinEditButton FPressedButton = sebNone;
  bool FButtonDownLook = false;
  TRect FButtonArea{};
  UINT_PTR FTimer = 0;
};

// ---- toolbars list ----

// A sub item whose submenu lists the manager's toolbars as check buttons.
class TzvBarToolbarsListItem : public TCustomzvBarSubItem {
  ZV_CLASS(TzvBarToolbarsListItem, TCustomzvBarSubItem)
  explicit TzvBarToolbarsListItem(TComponent* AOwner) : TCustomzvBarSubItem(AOwner) {}
  static void Publish(TPropertyList& L);
};

class TzvBarToolbarsListItemControl : public TzvBarSubItemControl {
  ZV_CLASS(TzvBarToolbarsListItemControl, TzvBarSubItemControl)
  using TzvBarSubItemControl::TzvBarSubItemControl;
  TzvBarSubMenuControl* CreateSubMenuControl() override;
};

// ---- tree-view combo ----

class TzvBarTreeViewCombo;
using TzvBarTreeViewComboCanSelectNodeEvent = std::function<void(TzvBarTreeViewCombo*, TTreeNode*, bool&)>;

// The combo's drop-down tree (a top-level resizable popup with the band of grip and close button), and the
// tree of its chooser dialog.
class TzvBarTreeView : public TCustomTreeView {
  ZV_CLASS(TzvBarTreeView, TCustomTreeView)
  explicit TzvBarTreeView(TComponent* AOwner);

  TzvBarTreeViewCombo* Combo() const noexcept { return FCombo; }
  void SetCombo(TzvBarTreeViewCombo* Value) noexcept { FCombo = Value; }
  bool IsDropDown() const noexcept { return FIsDropDown; }
  void SetIsDropDown(bool Value) noexcept { FIsDropDown = Value; }
  const TzvDropDownBand& Band() const noexcept { return FBand; }
  // The first node in depth-first order whose text equals Text without regard to case.
  TTreeNode* FindNodeByText(const std::string& Text) const;
  void ChooseSelected();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void WndProc(TMessage& Message) override;
  void Change(TTreeNode* Node) override;
  void Delete(TTreeNode* Node) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void DblClick() override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // The drop-down passes its tree events on to the combo's events of the same names.
  bool CanExpand(TTreeNode* Node) override;
  bool CanCollapse(TTreeNode* Node) override;
  bool CanChange(TTreeNode* Node) override;
  void Expand(TTreeNode* Node) override;
  void Collapse(TTreeNode* Node) override;
  void GetImageIndex(TTreeNode* Node) override;
  void GetSelectedIndex(TTreeNode* Node) override;
  int CompareNodes(TTreeNode* Node1, TTreeNode* Node2, LPARAM Data) override;

 private:
  // The combo whose tree events this tree passes on: the drop-down's, not the chooser's.
  TzvBarTreeViewCombo* EventCombo() const noexcept { return FIsDropDown ? FCombo : nullptr; }
  bool OnNode(int X, int Y);
  bool BandShown() const;
  void CalcBand(TMessage& Message);

  TzvDropDownBand FBand;
  TzvBarTreeViewCombo* FCombo = nullptr;
  bool FIsDropDown = false;
};

class TzvBarTreeViewCombo : public TCustomzvBarCombo {
  ZV_CLASS(TzvBarTreeViewCombo, TCustomzvBarCombo)
  explicit TzvBarTreeViewCombo(TComponent* AOwner);
  ~TzvBarTreeViewCombo() override;
  static void Publish(TPropertyList& L);
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  bool AllowResizing() const noexcept { return FAllowResizing; }
  void SetAllowResizing(bool Value) noexcept { FAllowResizing = Value; }
  bool ChooseByDblClick() const noexcept { return FChooseByDblClick; }
  void SetChooseByDblClick(bool Value) noexcept { FChooseByDblClick = Value; }
  int DropDownHeight() const;
  void SetDropDownHeight(int Value);
  int DropDownWidth() const;
  void SetDropDownWidth(int Value);
  bool FullExpand() const noexcept { return FFullExpand; }
  void SetFullExpand(bool Value) noexcept { FFullExpand = Value; }
  TCustomImageList* Images() const;
  void SetImages(TCustomImageList* Value);
  TCustomImageList* StateImages() const;
  void SetStateImages(TCustomImageList* Value);
  TTreeNodes* Items() const;
  void SetItems(TTreeNodes* Value);
  // The drop-down tree's settings.
  int Indent() const { return FTreeView ? FTreeView->Indent() : -1; }
  void SetIndent(int Value) {
    if (FTreeView) FTreeView->SetIndent(Value);
  }
  bool ShowButtons() const { return FTreeView && FTreeView->ShowButtons(); }
  void SetShowButtons(bool Value) {
    if (FTreeView) FTreeView->SetShowButtons(Value);
  }
  bool ShowLines() const { return FTreeView && FTreeView->ShowLines(); }
  void SetShowLines(bool Value) {
    if (FTreeView) FTreeView->SetShowLines(Value);
  }
  bool ShowRoot() const { return FTreeView && FTreeView->ShowRoot(); }
  void SetShowRoot(bool Value) {
    if (FTreeView) FTreeView->SetShowRoot(Value);
  }
  TSortType SortType() const { return FTreeView ? FTreeView->SortType() : stNone; }
  void SetSortType(TSortType Value) {
    if (FTreeView) FTreeView->SetSortType(Value);
  }
  TTreeNode* SelectedNode() const noexcept { return FSelectedNode; }
  void SetSelectedNode(TTreeNode* Value);
  // The drop-down tree.
  TzvBarTreeView* TreeView() const noexcept { return FTreeView; }
  // The chooser while it is open.
  TForm* ChooserForm() const noexcept { return FForm; }
  TzvBarTreeView* ChooserTree() const noexcept { return FDialogTree; }

  bool CanSelectNode(TTreeNode* Node);
  virtual void SelectedNodeChanged();

  void SetText(const std::string& Value) override;
  bool CheckKeyForDropDownWindow(WORD Key, TShiftState Shift) override;
  HWND GetDropDownWindow() override;
  void DropDown(int X, int Y) override;
  void CloseUp() override;
  void DrawValue(TRect ARect, TzvBarItemLink* ALink) override;
  void DoClick() override;

  TzvBarTreeViewComboCanSelectNodeEvent OnCanSelectNode;
  // The drop-down tree's events (the tree is their sender); OnTreeViewChange is its OnChange.
  TTVChangingEvent OnChanging;
  TTVCollapsingEvent OnCollapsing;
  TTVExpandedEvent OnCollapsed;
  TTVCompareEvent OnCompare;
  TTVExpandingEvent OnExpanding;
  TTVExpandedEvent OnExpanded;
  TTVExpandedEvent OnGetImageIndex;
  TTVExpandedEvent OnGetSelectedIndex;
  TTVChangedEvent OnTreeViewChange;

 private:
  friend class TzvBarTreeView;
  void LayoutChooser();

  bool FAllowResizing = true;
  TButton* FOK = nullptr;
  TButton* FCancel = nullptr;
  bool FChooseByDblClick = true;
  TForm* FForm = nullptr;
  TzvBarTreeView* FDialogTree = nullptr;
  TzvBarTreeView* FTreeView = nullptr;
  bool FFullExpand = false;
  std::string FLoadedText;
  TTreeNode* FSelectedNode = nullptr;
};

class TzvBarTreeViewComboControl : public TCustomzvBarComboControl {
  ZV_CLASS(TzvBarTreeViewComboControl, TCustomzvBarComboControl)
  using TCustomzvBarComboControl::TCustomzvBarComboControl;
  int GetHeight() const override;
  void SetFocused(bool Value) override;
};

// ---- date combo and its calendar ----

// The unit's own twins of the calendar routines and month list; the rules are the editors' ones.
namespace zvBarExtItems {
void PrevMonth(std::uint16_t& Year, std::uint16_t& Month);
void NextMonth(std::uint16_t& Year, std::uint16_t& Month);
void AddMonths(std::uint16_t& Year, std::uint16_t& Month, int Delta);
int GetDatePart(int Part, TDateTime Date);
bool IsLeapYear(int Year);
int DaysPerMonth(int Year, int Month);
int ClampDay(int Year, int Month, int Day);

class TAMonthListBox : public ::TAMonthListBox {
  ZV_CLASS(TAMonthListBox, ::TAMonthListBox)
  using ::TAMonthListBox::TAMonthListBox;
};
}  // namespace zvBarExtItems

// The whole-day part of any date value; a whole date before 1900 stays that date.
int BarDayNumber(TDateTime Value);
// A date as text is typed or written ('.' read as a blank); NullDate when it is none.
TDateTime TextToBarDate(const std::string& S);
// The locale's short date; empty for NullDate.
std::string LocaleDateText(TDateTime Value);

class TzvBarDateCombo;

class TzvBarCustomCalendar : public TCustomControl {
  ZV_CLASS(TzvBarCustomCalendar, TCustomControl)
  explicit TzvBarCustomCalendar(TComponent* AOwner);

  bool Flat() const noexcept { return FFlat; }
  void SetFlat(bool Value);
  TzvBarDateCombo* Combo() const noexcept { return FCombo; }
  void SetCombo(TzvBarDateCombo* Value) noexcept { FCombo = Value; }

  virtual TDateTime GetFirstDate() { return FFirstDate; }
  virtual TDateTime GetLastDate() { return GetMonthEndDate(); }
  virtual TDateTime GetMonthEndDate() = 0;
  virtual TDateTime GetSelStart();
  virtual TDateTime GetSelFinish();
  virtual void SetFirstDate(TDateTime Value);
  virtual void StartSelection(TDateTime Value);
  virtual void SetSelFinish(TDateTime Value);
  virtual void ScrollToSelection() = 0;
  virtual TDateTime GetDateAtPos(TPoint P) = 0;

  TNotifyEvent OnDateSelected;  // FOnDateSelected

 protected:
  virtual void CancelTracking();
  virtual void DoDateSelected();
  void RestoreSelFinish(TDateTime Value);
  bool InClient(int X, int Y);
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void WndProc(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;

  TDateTime FSaveSelStart = 0.0;
  bool FFlat = true;
  TDateTime FFirstDate = 0;
  TDateTime FSelAnchor = 0;
  TDateTime FSelFinish = 0;
  TzvBarDateCombo* FCombo = nullptr;
};

class TzvBarDateNavigator : public TzvBarCustomCalendar, private TzvCalendarHost {
  ZV_CLASS(TzvBarDateNavigator, TzvBarCustomCalendar)
  explicit TzvBarDateNavigator(TComponent* AOwner);

  bool IsDropDown() const noexcept { return FIsDropDown; }
  void SetIsDropDown(bool Value) noexcept { FIsDropDown = Value; }
  bool ShowTodayButton() const noexcept { return FView.ShowTodayButton(); }
  void SetShowTodayButton(bool Value) noexcept { FView.SetShowTodayButton(Value); }
  bool ShowClearButton() const noexcept { return FView.ShowClearButton(); }
  void SetShowClearButton(bool Value) noexcept { FView.SetShowClearButton(Value); }
  TzvCalendarLayout Layout() const;
  zvBarExtItems::TAMonthListBox* ListBox() const noexcept {
    return static_cast<zvBarExtItems::TAMonthListBox*>(FView.ListBox());
  }
  bool ArrowTimerRunning() const noexcept { return FView.ArrowTimerRunning(); }
  void UpdateSize();
  // Ends every mouse mode: the arrow timer, the month list, the button tracking.
  void StopTracking() { FView.StopTracking(); }

  TDateTime GetFirstDate() override;
  TDateTime GetMonthEndDate() override;
  TDateTime GetLastDate() override;
  void SetFirstDate(TDateTime Value) override;
  void SetSelFinish(TDateTime Value) override;
  void ScrollToSelection() override;
  TDateTime GetDateAtPos(TPoint P) override;
  void KeyDown(WORD& Key, TShiftState Shift) override;

 protected:
  void CancelTracking() override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void WndProc(TMessage& Message) override;
  void Paint() override;
  void DblClick() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  TzvCalendarLayout CalendarLayout() const override { return Layout(); }
  TDateTime ShownMonth() const override { return FFirstDate; }
  void ShowMonth(TDateTime First) override;
  TDateTime SelectedDate() override { return GetSelStart(); }
  void SelectDate(TDateTime Value) override { StartSelection(Value); }
  ::TAMonthListBox* NewMonthList(int HeaderHeight, int ColWidth) override;

  TzvCalendarView FView{*this, *this};
  bool FIsDropDown = false;
  bool FInUpdateSize = false;
};

// A combo whose value is a date, held only in Text as the short weekday name, a blank and the short date.
class TzvBarDateCombo : public TCustomzvBarCombo {
  ZV_CLASS(TzvBarDateCombo, TCustomzvBarCombo)
  explicit TzvBarDateCombo(TComponent* AOwner);
  ~TzvBarDateCombo() override;
  static void Publish(TPropertyList& L);
  void Notification(TComponent* AComponent, TOperation Operation) override;

  bool ShowTodayButton() const noexcept { return FShowTodayButton; }
  void SetShowTodayButton(bool Value) noexcept { FShowTodayButton = Value; }
  bool ShowClearButton() const noexcept { return FShowClearButton; }
  void SetShowClearButton(bool Value) noexcept { FShowClearButton = Value; }
  TDateTime Date() const { return DateOfText(FText); }
  void SetDate(TDateTime Value) { SetText(DateText(Value)); }
  TzvBarDateNavigator* Navigator() const noexcept { return FNavigator; }
  // The dialog's parts while it is open.
  TForm* DialogForm() const noexcept { return FForm; }
  TEdit* DialogEdit() const noexcept { return FEdit; }
  TzvBarDateNavigator* DialogNavigator() const noexcept { return FDialogNavigator; }

  static std::string DateText(TDateTime Value);
  static TDateTime DateOfText(const std::string& S);

  void SetText(const std::string& Value) override;
  bool CheckKeyForDropDownWindow(WORD Key, TShiftState Shift) override;
  HWND GetDropDownWindow() override;
  void DropDown(int X, int Y) override;
  void CloseUp() override;
  void DoClick() override;

 private:
  void DateChosen(TObject* Sender);
  void EditChanged();
  void ShowSelectedDate();
  void DialogButtonClick(TObject* Sender);

  TzvBarDateNavigator* FNavigator = nullptr;
  TForm* FForm = nullptr;
  TEdit* FEdit = nullptr;
  TzvBarDateNavigator* FDialogNavigator = nullptr;
  bool FShowTodayButton = true;
  bool FShowClearButton = true;
};
