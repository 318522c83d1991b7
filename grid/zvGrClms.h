/*
 * Declares the grid's column kinds and the in-place editors that serve them. Each editor kind
 * holds no settings of its own: it finds its column through GridEditorColumnAs, which checks the
 * host's focused column against the kind's column class, and answers every setting query
 * (read-only state, popup border, drop-down rows and so on) from that column's fields. Columns
 * that return true from IsCustomDrawCell paint their cells in DoCustomDrawCell, and GetEditorClass
 * links each column to its editor kind. The published grid columns are thin subclasses that add
 * their own Publish; only the check and image grid columns add members beyond that.
 */
#pragma once
// The grid's column kinds: columns that paint their cells their own way (a button, a check box, an image,
// an icon, a picture) and edit them with one of the in-place editor kinds. Every kind is a triple: an
// editor that answers its settings from the column being edited, a column holding the settings, and the
// published grid column. The kinds' implementations live in zvGrClms*.cpp, one file per group.

#include <cstdint>
#include <functional>
#include <string>

#include "editors/zvDBEdtr.h"
#include "editors/zvExEdtr.h"
#include "grid/zvDBGrid.h"
#include "grid/zvDBGridColumnClasses.h"
#include "platform/vcl/ImgList.h"

// The unit's texts: the check column's default checked and unchecked values.
inline constexpr int SzvGridTrueText = 38901, SzvGridFalseText = 38902;
const std::string& GridTrueText();
const std::string& GridFalseText();

// The column class each field type gets from this unit (a lookup field a lookup column); always
// priority 1, whatever the entry held.
void DefaultColumnClassForFieldType(TFieldType FieldType, TFieldKind FieldKind, TzvColumnClassEntry& Entry);

// Three choices for when a column shows its edit button. Both the button column and the drop-down
// base start at sbDefault.
enum TzvShowButtonStyle { sbDefault, sbAlways, sbNone };
// The names follow the enumerators' declaration order. Keep any new enumerator and its name at the
// same position.
ZV_ENUM_NAMES(TzvShowButtonStyle, "sbDefault", "sbAlways", "sbNone")
ZV_ENUM_NAMES(TzvPopupBorder, "pbDefault", "pbSingle", "pbFrame3D")
ZV_ENUM_NAMES(TzvEditButtonStyle, "ebsSimple", "ebsEllipsis", "ebsDown", "ebsGlyph")
ZV_ENUM_NAMES(TzvShowNullFieldStyle, "nsUnchecked", "nsInactive", "nsGrayedChecked")
ZV_ENUM_NAMES(TDateOnError, "deToday", "deNull")
ZV_ENUM_NAMES(TDateButton, "btnToday", "btnClear")
ZV_ENUM_NAMES(TzvButtonStyle, "bsStandard", "bsFlat", "bsExtraFlat")
ZV_ENUM_NAMES(TzvBlobKind, "bkAuto", "bkBlob", "bkMemo", "bkPict", "bkOle")
ZV_ENUM_NAMES(TzvBlobPaintStyle, "bpsDefault", "bpsIcon", "bpsText")

using TzvPickColumnCloseUp = std::function<void(TObject* Sender, Variant& Value, bool& Accept)>;
using TzvImageColumnCloseUp = std::function<void(TObject* Sender, std::string& Value, bool& Accept)>;
using TzvGraphicEditGetGraphicClassEvent =
    std::function<void(TObject* Sender, TzvTreeListNode* Node, TGraphicClass& GraphicClass)>;
using TzvGraphicEditAssignPictureEvent = std::function<void(TObject* Sender, TPicture*& Picture)>;

// The column an editor of the grid works for: the host's column at its focused position, which must be
// of class C (EInvalidCast otherwise); nil without a host.
TzvTreeListColumn* GridEditorColumn(TzvInplaceEdit* Editor, TClass ColumnClass);
// C must provide a static StaticClass(), as every ZV_CLASS column kind here does. The static_cast
// relies on GridEditorColumn having already checked the class. A nullptr from an editor without a
// host passes through unchanged, so callers of the editors' GetColumn must allow for it.
template <class C>
C* GridEditorColumnAs(TzvInplaceEdit* Editor) {
  return static_cast<C*>(GridEditorColumn(Editor, C::StaticClass()));
}
// Ends the editing and moves the host's focus one column left or right (ignored past either edge).
void GridEditorFocusNextColumn(TzvInplaceEdit* Editor, bool Backward);

// ==== the button column and the drop-down base ====

class TzvDBTreeListButtonColumn : public TzvDBTreeListColumn {
  // A plain column with an edit button in its cells that paints every cell itself
  // (IsCustomDrawCell is always true). TzvInplaceDBTreeListButtonEdit reads its button-only flag,
  // style, glyph, click key and cursor setting back from it. This class does not share code with
  // the drop-down base below, although both declare IsButtonVisible, DoEditButtonClick and
  // ShowButtonStyle.
  ZV_CLASS(TzvDBTreeListButtonColumn, TzvDBTreeListColumn)
  explicit TzvDBTreeListButtonColumn(TComponent* AOwner);
  ~TzvDBTreeListButtonColumn() override;
  static void Publish(TPropertyList& L);

  // The inline setters only store the value and are noexcept. SetButtonOnly, SetGlyph and
  // SetShowButtonStyle are defined out of line and are not noexcept, so they may throw.
  bool ButtonOnly() const noexcept { return FButtonOnly; }
  void SetButtonOnly(bool Value);
  TzvEditButtonStyle EditButtonStyle() const noexcept { return FEditButtonStyle; }
  void SetEditButtonStyle(TzvEditButtonStyle Value) noexcept { FEditButtonStyle = Value; }
  // A shortcut value, fixed by FClickKey's initializer. The hyperlink column's FStartKey starts at
  // the same number.
  TShortCut ClickKey() const noexcept { return FClickKey; }
  void SetClickKey(TShortCut Value) noexcept { FClickKey = Value; }
  // Returns the raw pointer held in FGlyph. It is nullptr until a glyph has been set.
  TBitmap* Glyph() const noexcept { return FGlyph; }
  void SetGlyph(TBitmap* Value);
  bool HideEditCursor() const noexcept { return FHideEditCursor; }
  void SetHideEditCursor(bool Value) noexcept { FHideEditCursor = Value; }
  TzvShowButtonStyle ShowButtonStyle() const noexcept { return FShowButtonStyle; }
  void SetShowButtonStyle(TzvShowButtonStyle Value);

  // DoEditButtonClick is the virtual entry for a button click, which lets subclasses change what a
  // click does. The Sender it receives is passed on as an object pointer.
  TNotifyEvent OnEditButtonClick;

  // Answers per node, so the button can be shown on some rows and hidden on others. It is virtual
  // so that subclasses can decide this by row.
  virtual bool IsButtonVisible(TzvTreeListNode* Node);
  virtual void DoEditButtonClick(TObject* Sender);

  // Takes its settings from another persistent object. Any field added to this class is copied
  // only if Assign is extended to handle it, and it is reset only if RestoreDefaults is extended
  // as well.
  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;
  TClass GetEditorClass() override;
  // Tests a point against the edit button. Focused lets the answer differ between the focused cell
  // and the others.
  bool IsEditButtonHit(int X, int Y, bool Focused) override;
  bool IsCustomDrawCell() override { return true; }
  // AText, AColor and AAlignment are passed by reference, so the column can change what the grid
  // paints for the cell. ADone reports back whether the column has finished with the cell.
  // FirstColumn and LastColumn let the painting treat the grid's outer edges differently, as
  // BeginWholeCell does.
  void DoCustomDrawCell(TCanvas* ACanvas, TRect& ARect, TzvTreeListNode* ANode, bool ASelected, bool AFocused,
                        bool ANewItemRow, bool FirstColumn, bool LastColumn, HBRUSH Brush, std::string& AText,
                        TColor& AColor, TFont* AFont, TAlignment& AAlignment, bool& ADone) override;

 private:
  bool FButtonOnly = false;
  TzvEditButtonStyle FEditButtonStyle = ebsEllipsis;
  TShortCut FClickKey = 16397;
  TBitmap* FGlyph = nullptr;
  bool FHideEditCursor = false;
  TzvShowButtonStyle FShowButtonStyle = sbDefault;
};

class TzvDBTreeListDropDownColumn : public TzvDBTreeListColumn {
  // The base of the drop-down editor kinds. The lookup, pick, image, date, calculator and blob
  // columns all derive from it. It holds the drop-down row count, the immediate drop-down flag,
  // the popup border and the button style, which editors such as the image, lookup and pick
  // editors report through GetDropDownRows, GetImmediateDropDown and GetPopupBorder.
  ZV_CLASS(TzvDBTreeListDropDownColumn, TzvDBTreeListColumn)
  explicit TzvDBTreeListDropDownColumn(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  TzvShowButtonStyle ShowButtonStyle() const noexcept { return FShowButtonStyle; }
  void SetShowButtonStyle(TzvShowButtonStyle Value);
  // The number of rows in the drop-down list, 7 from FDropDownRows' initializer. The value is
  // unsigned, so a negative number converted in becomes a very large count.
  unsigned DropDownRows() const noexcept { return FDropDownRows; }
  void SetDropDownRows(unsigned Value) noexcept { FDropDownRows = Value; }
  bool ImmediateDropDown() const noexcept { return FImmediateDropDown; }
  void SetImmediateDropDown(bool Value) noexcept { FImmediateDropDown = Value; }
  TzvPopupBorder PopupBorder() const noexcept { return FPopupBorder; }
  void SetPopupBorder(TzvPopupBorder Value) noexcept { FPopupBorder = Value; }

  TNotifyEvent OnEditButtonClick;

  // Declared again rather than inherited, because this base derives directly from
  // TzvDBTreeListColumn and not from the button column.
  virtual bool IsButtonVisible(TzvTreeListNode* Node);
  virtual void DoEditButtonClick(TObject* Sender);

  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;
  TClass GetEditorClass() override;
  bool IsEditButtonHit(int X, int Y, bool Focused) override;
  bool IsCustomDrawCell() override { return true; }
  void DoCustomDrawCell(TCanvas* ACanvas, TRect& ARect, TzvTreeListNode* ANode, bool ASelected, bool AFocused,
                        bool ANewItemRow, bool FirstColumn, bool LastColumn, HBRUSH Brush, std::string& AText,
                        TColor& AColor, TFont* AFont, TAlignment& AAlignment, bool& ADone) override;

 protected:
  // Published by the kinds that use them.
  static void PublishDropDownRows(TPropertyList& L);
  // Static and protected, so each derived kind's Publish can add these properties one by one
  // rather than all together.
  static void PublishImmediateDropDown(TPropertyList& L);
  static void PublishPopupBorder(TPropertyList& L);

 private:
  unsigned FDropDownRows = 7;
  bool FImmediateDropDown = false;
  TzvPopupBorder FPopupBorder = pbDefault;
  TzvShowButtonStyle FShowButtonStyle = sbDefault;
};

// The whole-cell kinds' background: the cell filled with Color, shrunk by a pixel and framed under the
// grid's invert-select.
void BeginWholeCell(TzvDBTreeListColumn* Column, TCanvas* Canvas, TRect& Rect, bool FirstColumn, bool LastColumn,
                    TColor Color);

// ==== the lookup and pick columns ====

class TzvDBTreeListLookupColumn : public TzvDBTreeListDropDownColumn {
  // A drop-down kind answered by TzvInplaceDBTreeListLookupEdit. It inherits the drop-down base's
  // constructors and declares none of its own, so its fields start at their initializers: no clear
  // key, an empty list field name, list field index 0 and list width 0.
  ZV_CLASS(TzvDBTreeListLookupColumn, TzvDBTreeListDropDownColumn)
  using TzvDBTreeListDropDownColumn::TzvDBTreeListDropDownColumn;
  static void Publish(TPropertyList& L);

  TShortCut ClearKey() const noexcept { return FClearKey; }
  void SetClearKey(TShortCut Value) noexcept { FClearKey = Value; }
  const std::string& ListFieldName() const noexcept { return FListFieldName; }
  void SetListFieldName(const std::string& Value) { FListFieldName = Value; }
  int ListFieldIndex() const noexcept { return FListFieldIndex; }
  void SetListFieldIndex(int Value) noexcept { FListFieldIndex = Value; }
  int ListWidth() const noexcept { return FListWidth; }
  void SetListWidth(int Value) noexcept { FListWidth = Value; }

  // Value and Accept are passed by reference, so a handler can replace the value being closed up
  // or reject it by setting Accept to false.
  TzvPickColumnCloseUp OnCloseUp;

  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;
  TClass GetEditorClass() override;

 private:
  TShortCut FClearKey = 0;
  std::string FListFieldName;
  int FListFieldIndex = 0;
  int FListWidth = 0;
};

class TzvDBTreeListPickColumn : public TzvDBTreeListDropDownColumn {
  // A drop-down kind with its own item list. It declares a constructor and a destructor because it
  // holds FItems, a TStringList pointer that starts as nullptr.
  ZV_CLASS(TzvDBTreeListPickColumn, TzvDBTreeListDropDownColumn)
  explicit TzvDBTreeListPickColumn(TComponent* AOwner);
  ~TzvDBTreeListPickColumn() override;
  static void Publish(TPropertyList& L);

  // Returns the column's FItems pointer as a TStrings pointer.
  // TzvInplaceDBTreeListPickEdit::GetItems hands the list to the editor.
  TStrings* Items() const noexcept { return FItems; }
  void SetItems(TStrings* Value);
  // Passed to the editor through GetDropDownListStyle. It is false by default.
  bool DropDownListStyle() const noexcept { return FDropDownListStyle; }
  void SetDropDownListStyle(bool Value) noexcept { FDropDownListStyle = Value; }

  TzvPickColumnCloseUp OnCloseUp;

  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;
  TClass GetEditorClass() override;

 private:
  TStringList* FItems = nullptr;
  bool FDropDownListStyle = false;
};

// ==== the check and image columns ====

class TzvDBTreeListCheckColumn : public TzvDBTreeListColumn {
  // A column that paints a check box in every cell (IsCustomDrawCell is always true).
  // GetCheckState turns a cell's text into a TzvCheckBoxState, and GetStateText turns a state back
  // into text through its out parameter. ValueChecked and ValueUnchecked are the texts these
  // conversions compare with.
  ZV_CLASS(TzvDBTreeListCheckColumn, TzvDBTreeListColumn)
  explicit TzvDBTreeListCheckColumn(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  bool Border3D() const noexcept { return FBorder3D; }
  // SetBorder3D, SetShowNullFieldStyle and the two value setters are out of line and not noexcept,
  // unlike the inline setters elsewhere in this header.
  void SetBorder3D(bool Value);
  TzvShowNullFieldStyle ShowNullFieldStyle() const noexcept { return FShowNullFieldStyle; }
  void SetShowNullFieldStyle(TzvShowNullFieldStyle Value);
  const std::string& ValueChecked() const noexcept { return FValueChecked; }
  void SetValueChecked(const std::string& Value);
  const std::string& ValueUnchecked() const noexcept { return FValueUnchecked; }
  void SetValueUnchecked(const std::string& Value);

  // Decide whether the checked and unchecked texts are written out when the column is streamed.
  // Both are out of line and not noexcept.
  bool IsValueCheckedStored() const;
  bool IsValueUncheckedStored() const;

  // The handler for a toggle of the cell's check box. TzvInplaceDBTreeListCheckEdit overrides
  // Toggle.
  TzvToggleEvent OnToggleClick;

  TzvCheckBoxState GetCheckState(const std::string& Text);
  void GetStateText(TzvCheckBoxState State, std::string& Text);

  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;
  TClass GetEditorClass() override;
  // Writes into Text what the grid shows for Value at Node, so the shown text can differ from the
  // stored value.
  void GetDisplayText(TzvTreeListNode* Node, const Variant& Value, std::string& Text) override;
  bool IsCustomDrawCell() override { return true; }
  void DoCustomDrawCell(TCanvas* ACanvas, TRect& ARect, TzvTreeListNode* ANode, bool ASelected, bool AFocused,
                        bool ANewItemRow, bool FirstColumn, bool LastColumn, HBRUSH Brush, std::string& AText,
                        TColor& AColor, TFont* AFont, TAlignment& AAlignment, bool& ADone) override;

 private:
  bool FBorder3D = false;
  TzvShowNullFieldStyle FShowNullFieldStyle = nsUnchecked;
  std::string FValueChecked;
  std::string FValueUnchecked;
};

class TzvDBTreeListImageColumn : public TzvDBTreeListDropDownColumn {
  // A drop-down kind that maps cell values to images and descriptions. GetImageIndex and
  // GetValueIndexes look a value up, GetDescriptionText gives its description, and the Values,
  // ImageIndexes and Descriptions string lists hold the data. It follows two image lists through
  // change links, with ImageListChange as their handler and Notification overridden for component
  // notifications.
  ZV_CLASS(TzvDBTreeListImageColumn, TzvDBTreeListDropDownColumn)
  explicit TzvDBTreeListImageColumn(TComponent* AOwner);
  ~TzvDBTreeListImageColumn() override;
  static void Publish(TPropertyList& L);

  TCustomImageList* Images() const noexcept { return FImages; }
  // SetImages and SetLargeImages are out of line. AttachImages takes a list field by reference
  // together with its change link, which matches what each of these two setters needs.
  void SetImages(TCustomImageList* Value);
  TCustomImageList* LargeImages() const noexcept { return FLargeImages; }
  void SetLargeImages(TCustomImageList* Value);
  int ListWidth() const noexcept { return FListWidth; }
  void SetListWidth(int Value) noexcept { FListWidth = Value; }
  // ImageIndexes, Values and Descriptions each return the column's own TStringList pointer as
  // TStrings. The editor reads the same lists through GetImageIndexes, GetValues and
  // GetDescriptions.
  TStrings* ImageIndexes() const noexcept { return FImageIndexes; }
  void SetImageIndexes(TStrings* Value);
  bool MultiLineText() const noexcept { return FMultiLineText; }
  void SetMultiLineText(bool Value);
  TStrings* Values() const noexcept { return FValues; }
  void SetValues(TStrings* Value);
  TStrings* Descriptions() const noexcept { return FDescriptions; }
  void SetDescriptions(TStrings* Value);
  bool ShowDescription() const noexcept { return FShowDescription; }
  void SetShowDescription(bool Value);
  // True from the initializer. The editor reports this setting through GetDefaultImages.
  bool DefaultImages() const noexcept { return FDefaultImages; }
  void SetDefaultImages(bool Value);

  // Value is a std::string passed by reference together with Accept. A handler can rewrite the
  // chosen value or refuse it, just as the pick and lookup handlers do with a Variant.
  TzvImageColumnCloseUp OnCloseUp;

  int GetImageIndex(const std::string& Value);
  // Reports two indexes for Value through out parameters: one for the image and one for the
  // description.
  void GetValueIndexes(const std::string& Value, int& ImageIndex, int& DescriptionIndex);
  // The description of Value, or Value itself without one.
  std::string GetDescriptionText(const std::string& Value);

  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;
  TClass GetEditorClass() override;
  void GetDisplayText(TzvTreeListNode* Node, const Variant& Value, std::string& Text) override;
  // Overridden so that this column, rather than the base, measures its cells' text width and
  // minimum row height.
  int GetTextWidth(TCanvas* Canvas, const std::string& Text) override;
  int GetMinRowHeight(TCanvas* Canvas) override;
  void DoCustomDrawCell(TCanvas* ACanvas, TRect& ARect, TzvTreeListNode* ANode, bool ASelected, bool AFocused,
                        bool ANewItemRow, bool FirstColumn, bool LastColumn, HBRUSH Brush, std::string& AText,
                        TColor& AColor, TFont* AFont, TAlignment& AAlignment, bool& ADone) override;

 protected:
  // The standard component notification. It is overridden here because the column refers to two
  // image-list components.
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // One handler serves both FImageChangeLink and FLargeImageChangeLink; Sender tells it which link
  // raised the change.
  void ImageListChange(TObject* Sender);
  void AttachImages(TCustomImageList*& Field, TChangeLink* Link, TCustomImageList* Value);

  TChangeLink* FImageChangeLink = nullptr;
  TChangeLink* FLargeImageChangeLink = nullptr;
  TCustomImageList* FImages = nullptr;
  TCustomImageList* FLargeImages = nullptr;
  int FListWidth = 0;
  TStringList* FImageIndexes = nullptr;
  bool FMultiLineText = false;
  TStringList* FValues = nullptr;
  TStringList* FDescriptions = nullptr;
  bool FShowDescription = false;
  bool FDefaultImages = true;
};

// ==== the date, time, spin, currency and calculator columns ====

class TzvDBTreeListDateColumn : public TzvDBTreeListDropDownColumn {
  // A drop-down kind for dates whose settings are reported by TzvInplaceDBTreeListDateEdit.
  // DateButtons starts with both btnToday and btnClear, DateOnError starts at deToday, and
  // SaveTime starts true.
  ZV_CLASS(TzvDBTreeListDateColumn, TzvDBTreeListDropDownColumn)
  explicit TzvDBTreeListDateColumn(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  TDateButtons DateButtons() const noexcept { return FDateButtons; }
  void SetDateButtons(TDateButtons Value) noexcept { FDateButtons = Value; }
  TDateOnError DateOnError() const noexcept { return FDateOnError; }
  void SetDateOnError(TDateOnError Value) noexcept { FDateOnError = Value; }
  bool DateValidation() const noexcept { return FDateValidation; }
  void SetDateValidation(bool Value) noexcept { FDateValidation = Value; }
  bool SaveTime() const noexcept { return FSaveTime; }
  void SetSaveTime(bool Value) noexcept { FSaveTime = Value; }
  bool UseEditMask() const noexcept { return FUseEditMask; }
  void SetUseEditMask(bool Value) noexcept { FUseEditMask = Value; }

  // The column's handler for checking typed input. The editor's DoDateValidateInput has the same
  // parameters: the text, plus a date, a message and an error flag passed by reference.
  TzvDateValidateInput OnDateValidateInput;

  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;
  TClass GetEditorClass() override;

 private:
  TDateButtons FDateButtons{btnToday, btnClear};
  TDateOnError FDateOnError = deToday;
  bool FDateValidation = false;
  bool FSaveTime = true;
  bool FUseEditMask = false;
};

class TzvDBTreeListTimeColumn : public TzvDBTreeListColumn {
  // A time kind that derives from the plain column, not the drop-down base, so it has no drop-down
  // rows or popup border. It overrides GetFieldEditText and SetFieldEditText so that the column
  // controls the text passed between the field and the editor.
  ZV_CLASS(TzvDBTreeListTimeColumn, TzvDBTreeListColumn)
  using TzvDBTreeListColumn::TzvDBTreeListColumn;
  static void Publish(TPropertyList& L);

  bool UseCtrlIncrement() const noexcept { return FUseCtrlIncrement; }
  void SetUseCtrlIncrement(bool Value) noexcept { FUseCtrlIncrement = Value; }

  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;
  TClass GetEditorClass() override;
  void GetFieldEditText(TField* AField, std::string& Text) override;
  void SetFieldEditText(TField* AField, const std::string& Text) override;

 private:
  bool FUseCtrlIncrement = false;
};

// The bounds of the spin and currency columns: the field's until the column's own are set.
struct TzvColumnBounds {
  // MinValue and MaxValue count only when their bit in Assigned is set. For example, after
  // Set(true, 100) on a fresh struct, Assigned is 2 and Get(Field, true) gives 100, while
  // Get(Field, false) still gives the field's minimum.
  double MinValue = 0;
  double MaxValue = 0;
  uint8_t Assigned = 0;  // bit 0: MinValue, bit 1: MaxValue

  // Static, so the columns' GetFieldMinValue and GetFieldMaxValue can read the field's own bounds
  // without looking at the column's assigned values.
  static double FieldBound(TField* Field, bool Max);
  double Get(TField* Field, bool Max) const;
  void Set(bool Max, double Value) noexcept;
  // Written when assigned and different from the field's bound.
  bool IsStored(TField* Field, bool Max) const;
  // Assigning {} restores all three members to their initializers: both bounds become 0 and no bit
  // is set. After that, both bounds read through to the field again.
  void Reset() noexcept { *this = {}; }
};

class TzvDBTreeListSpinColumn : public TzvDBTreeListColumn {
  // Holds its bounds in FBounds. The bound getters pass the current Field(), so an unassigned
  // bound follows whatever field the column is bound to at the moment of the call.
  ZV_CLASS(TzvDBTreeListSpinColumn, TzvDBTreeListColumn)
  explicit TzvDBTreeListSpinColumn(TComponent* AOwner);
  static void Publish(TPropertyList& L);
  // Not const, unlike IsMinValueStored. The spin editor reports the result through its long double
  // GetMinValue.
  double GetMinValue() { return FBounds.Get(Field(), false); }
  double GetMaxValue() { return FBounds.Get(Field(), true); }
  void SetMinValue(double Value) noexcept { FBounds.Set(false, Value); }
  void SetMaxValue(double Value) noexcept { FBounds.Set(true, Value); }
  double GetFieldMinValue() { return TzvColumnBounds::FieldBound(Field(), false); }
  double GetFieldMaxValue() { return TzvColumnBounds::FieldBound(Field(), true); }
  // Declared const and calls Field() on the const column, so it depends on Field() being callable
  // from a const member.
  bool IsMinValueStored() const { return FBounds.IsStored(Field(), false); }
  bool IsMaxValueStored() const { return FBounds.IsStored(Field(), true); }
  // Bit tests on FBounds.Assigned, 1 for the minimum and 2 for the maximum, converted to bool.
  bool MinValueAssigned() const noexcept { return FBounds.Assigned & 1; }
  bool MaxValueAssigned() const noexcept { return FBounds.Assigned & 2; }

  bool EditorEnabled() const noexcept { return FEditorEnabled; }
  void SetEditorEnabled(bool Value) noexcept { FEditorEnabled = Value; }
  double Increment() const noexcept { return FIncrement; }
  void SetIncrement(double Value) noexcept { FIncrement = Value; }
  // Only a value other than the initializer's 1.0 is written out. For example, 0.5 is stored but
  // 1.0 is not; the test is an exact double comparison.
  bool IsIncrementStored() const noexcept { return FIncrement != 1.0; }
  bool UseCtrlIncrement() const noexcept { return FUseCtrlIncrement; }
  void SetUseCtrlIncrement(bool Value) noexcept { FUseCtrlIncrement = Value; }
  TzvSpinValueType GetValueType();

  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;
  TClass GetEditorClass() override;

 private:
  TzvColumnBounds FBounds;
  double FIncrement = 1.0;
  bool FEditorEnabled = true;
  bool FUseCtrlIncrement = false;
};

class TzvDBTreeListCurrencyColumn : public TzvDBTreeListColumn {
  // Uses the same bounds logic as the spin column, through a TzvColumnBounds of its own. It adds
  // DecimalPlaces (2 by default) and has no increment.
  ZV_CLASS(TzvDBTreeListCurrencyColumn, TzvDBTreeListColumn)
  explicit TzvDBTreeListCurrencyColumn(TComponent* AOwner);
  static void Publish(TPropertyList& L);
  double GetMinValue() { return FBounds.Get(Field(), false); }
  double GetMaxValue() { return FBounds.Get(Field(), true); }
  void SetMinValue(double Value) noexcept { FBounds.Set(false, Value); }
  void SetMaxValue(double Value) noexcept { FBounds.Set(true, Value); }
  double GetFieldMinValue() { return TzvColumnBounds::FieldBound(Field(), false); }
  double GetFieldMaxValue() { return TzvColumnBounds::FieldBound(Field(), true); }
  bool IsMinValueStored() const { return FBounds.IsStored(Field(), false); }
  bool IsMaxValueStored() const { return FBounds.IsStored(Field(), true); }
  bool MinValueAssigned() const noexcept { return FBounds.Assigned & 1; }
  bool MaxValueAssigned() const noexcept { return FBounds.Assigned & 2; }

  // Unsigned here, while the currency editor's GetDecimalPlaces returns int.
  unsigned DecimalPlaces() const noexcept { return FDecimalPlaces; }
  void SetDecimalPlaces(unsigned Value) noexcept { FDecimalPlaces = Value; }

  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;
  TClass GetEditorClass() override;

 private:
  unsigned FDecimalPlaces = 2;
  TzvColumnBounds FBounds;
};

class TzvDBTreeListCalcColumn : public TzvDBTreeListDropDownColumn {
  // A drop-down kind for the calculator, whose settings TzvInplaceDBTreeListCalcEdit reports.
  // Precision starts at 13 and ButtonStyle at bsStandard.
  ZV_CLASS(TzvDBTreeListCalcColumn, TzvDBTreeListDropDownColumn)
  explicit TzvDBTreeListCalcColumn(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  // Stored and streamed only: the calculator always beeps on an error.
  bool BeepOnError() const noexcept { return FBeepOnError; }
  void SetBeepOnError(bool Value) noexcept { FBeepOnError = Value; }
  TzvButtonStyle ButtonStyle() const noexcept { return FButtonStyle; }
  void SetButtonStyle(TzvButtonStyle Value) noexcept { FButtonStyle = Value; }
  // An 8-bit value, so any number above 255 converted into SetPrecision wraps around.
  uint8_t Precision() const noexcept { return FPrecision; }
  void SetPrecision(uint8_t Value) noexcept { FPrecision = Value; }
  bool ShowButtonFrame() const noexcept { return FShowButtonFrame; }
  void SetShowButtonFrame(bool Value) noexcept { FShowButtonFrame = Value; }
  bool QuickClose() const noexcept { return FQuickClose; }
  void SetQuickClose(bool Value) noexcept { FQuickClose = Value; }

  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;
  TClass GetEditorClass() override;

 private:
  bool FBeepOnError = true;
  TzvButtonStyle FButtonStyle = bsStandard;
  uint8_t FPrecision = 13;
  bool FShowButtonFrame = false;
  bool FQuickClose = false;
};

// ==== the blob, memo, graphic and hyperlink columns ====

class TzvDBTreeListBlobColumn : public TzvDBTreeListDropDownColumn {
  // A drop-down kind for blob fields whose settings cover memo and picture popups alike. BlobKind
  // starts at bkAuto and BlobPaintStyle at bpsIcon. TzvInplaceDBTreeListBlobEdit reports nearly
  // all of these settings and sends popup size changes back through StorePopupSize.
  ZV_CLASS(TzvDBTreeListBlobColumn, TzvDBTreeListDropDownColumn)
  explicit TzvDBTreeListBlobColumn(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  TzvBlobPaintStyle BlobPaintStyle() const noexcept { return FBlobPaintStyle; }
  void SetBlobPaintStyle(TzvBlobPaintStyle Value);
  TzvBlobKind BlobKind() const noexcept { return FBlobKind; }
  void SetBlobKind(TzvBlobKind Value);
  bool AlwaysSaveText() const noexcept { return FAlwaysSaveText; }
  void SetAlwaysSaveText(bool Value) noexcept { FAlwaysSaveText = Value; }
  bool ImmediatePopup() const noexcept { return FImmediatePopup; }
  void SetImmediatePopup(bool Value) noexcept { FImmediatePopup = Value; }
  int MemoMaxLength() const noexcept { return FMemoMaxLength; }
  void SetMemoMaxLength(int Value) noexcept { FMemoMaxLength = Value; }
  TScrollStyle MemoScrollBars() const noexcept { return FMemoScrollBars; }
  void SetMemoScrollBars(TScrollStyle Value) noexcept { FMemoScrollBars = Value; }
  bool MemoWantTabs() const noexcept { return FMemoWantTabs; }
  void SetMemoWantTabs(bool Value) noexcept { FMemoWantTabs = Value; }
  bool MemoWordWrap() const noexcept { return FMemoWordWrap; }
  void SetMemoWordWrap(bool Value) noexcept { FMemoWordWrap = Value; }
  bool PictureAutoSize() const noexcept { return FPictureAutoSize; }
  void SetPictureAutoSize(bool Value) noexcept { FPictureAutoSize = Value; }
  // The popup starts at 200 by 140 from the initializers. The editor's StorePopupSize receives a
  // width and a height.
  int PopupWidth() const noexcept { return FPopupWidth; }
  void SetPopupWidth(int Value) noexcept { FPopupWidth = Value; }
  int PopupHeight() const noexcept { return FPopupHeight; }
  void SetPopupHeight(int Value) noexcept { FPopupHeight = Value; }
  bool SizeablePopup() const noexcept { return FSizeablePopup; }
  void SetSizeablePopup(bool Value) noexcept { FSizeablePopup = Value; }
  int MaxDisplayLength() const noexcept { return FMaxDisplayLength; }
  void SetMaxDisplayLength(int Value) noexcept { FMaxDisplayLength = Value; }
  bool ShowExPopupItems() const noexcept { return FShowExPopupItems; }
  void SetShowExPopupItems(bool Value) noexcept { FShowExPopupItems = Value; }
  bool ShowPicturePopup() const noexcept { return FShowPicturePopup; }
  void SetShowPicturePopup(bool Value) noexcept { FShowPicturePopup = Value; }

  TzvGraphicEditGetGraphicClassEvent OnGetGraphicClass;
  TzvGraphicEditAssignPictureEvent OnAssignPicture;

  // Virtual and takes the node, so the graphic class can be chosen per row. OnGetGraphicClass has
  // the matching node and class-by-reference parameters.
  virtual TGraphicClass DoGetGraphicClass(TzvTreeListNode* Node);

  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;
  TClass GetEditorClass() override;
  // Unlike GetFieldEditText, this takes no field, only the Text to write.
  void GetFieldDisplayText(std::string& Text) override;
  void GetFieldEditText(TField* AField, std::string& Text) override;
  // Always true, as it is for the memo and graphic columns.
  bool CanEditBlob() override { return true; }
  // An empty body. The void casts only mark both parameters as used, and nothing happens to the
  // field through this call.
  void SetFieldEditText(TField* AField, const std::string& Text) override { (void)AField, (void)Text; }
  void DoCustomDrawCell(TCanvas* ACanvas, TRect& ARect, TzvTreeListNode* ANode, bool ASelected, bool AFocused,
                        bool ANewItemRow, bool FirstColumn, bool LastColumn, HBRUSH Brush, std::string& AText,
                        TColor& AColor, TFont* AFont, TAlignment& AAlignment, bool& ADone) override;

 private:
  TzvBlobPaintStyle FBlobPaintStyle = bpsIcon;
  TzvBlobKind FBlobKind = bkAuto;
  bool FAlwaysSaveText = false;
  bool FImmediatePopup = false;
  int FMemoMaxLength = 0;
  TScrollStyle FMemoScrollBars = ssBoth;
  bool FMemoWantTabs = true;
  bool FMemoWordWrap = true;
  bool FPictureAutoSize = true;
  int FPopupWidth = 200;
  int FPopupHeight = 140;
  bool FSizeablePopup = true;
  int FMaxDisplayLength = 255;
  bool FShowExPopupItems = false;
  bool FShowPicturePopup = false;
};

class TzvDBTreeListMemoColumn : public TzvDBTreeListColumn {
  // A plain multi-line column (IsMultiLine is always true) that can edit blobs. Unlike the blob
  // column, it defines SetFieldEditText out of line, and its ScrollBars start at ssNone rather
  // than ssBoth.
  ZV_CLASS(TzvDBTreeListMemoColumn, TzvDBTreeListColumn)
  explicit TzvDBTreeListMemoColumn(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  // 255 from the initializer, the same start value as the blob column's MaxDisplayLength.
  int MaxDisplayLength() const noexcept { return FMaxDisplayLength; }
  void SetMaxDisplayLength(int Value) noexcept { FMaxDisplayLength = Value; }
  TScrollStyle ScrollBars() const noexcept { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value) noexcept { FScrollBars = Value; }
  bool WordWrap() const noexcept { return FWordWrap; }
  void SetWordWrap(bool Value) noexcept { FWordWrap = Value; }

  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;
  TClass GetEditorClass() override;
  bool IsMultiLine() override { return true; }
  void GetFieldDisplayText(std::string& Text) override;
  void GetFieldEditText(TField* AField, std::string& Text) override;
  bool CanEditBlob() override { return true; }
  void SetFieldEditText(TField* AField, const std::string& Text) override;

 private:
  int FMaxDisplayLength = 255;
  TScrollStyle FScrollBars = ssNone;
  bool FWordWrap = true;
};

class TzvDBTreeListGraphicColumn : public TzvDBTreeListColumn {
  // A column that paints its cells as pictures (IsCustomDrawCell is always true) and always needs
  // the field value. It holds FPicture and FPopupToolBar as pointers, which is why it declares a
  // destructor. Its editor reads the toolbar, its position and the stretch setting back from it.
  ZV_CLASS(TzvDBTreeListGraphicColumn, TzvDBTreeListColumn)
  explicit TzvDBTreeListGraphicColumn(TComponent* AOwner);
  ~TzvDBTreeListGraphicColumn() override;
  static void Publish(TPropertyList& L);

  bool CustomGraphic() const noexcept { return FCustomGraphic; }
  void SetCustomGraphic(bool Value);
  TzvPopupToolBarWindow* PopupToolBar() const noexcept { return FPopupToolBar; }
  // Assigns into the column's existing toolbar window instead of replacing the pointer.
  // FPopupToolBar must therefore point to a window before this runs, since it starts as nullptr.
  void SetPopupToolBar(TzvPopupToolBarWindow* Value) { FPopupToolBar->Assign(Value); }
  bool PopupToolbarPosStored() const noexcept { return FPopupToolbarPosStored; }
  void SetPopupToolbarPosStored(bool Value);
  // The editor reads the position into a TPoint passed by reference and writes it back as separate
  // X and Y values.
  TPoint PopupToolbarPos() const noexcept { return FPopupToolbarPos; }
  void SetPopupToolbarPos(TPoint Value) noexcept { FPopupToolbarPos = Value; }
  bool QuickDraw() const noexcept { return FQuickDraw; }
  void SetQuickDraw(bool Value);
  bool ShadowSelection() const noexcept { return FShadowSelection; }
  void SetShadowSelection(bool Value);
  bool Stretch() const noexcept { return FStretch; }
  void SetStretch(bool Value);

  // Run by the graphic editor's DoCustomClick path. Like the other events here, it is empty unless
  // a handler is assigned.
  TNotifyEvent OnCustomClick;
  TzvGraphicEditGetGraphicClassEvent OnGetGraphicClass;
  TzvGraphicEditAssignPictureEvent OnAssignPicture;

  virtual TGraphicClass DoGetGraphicClass(TzvTreeListNode* Node);

  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;
  TClass GetEditorClass() override;
  // Always true, so the grid has to supply this column with its field's value.
  bool NeedsFieldValue() override { return true; }
  bool CanEditBlob() override { return true; }
  // An empty body like the blob column's, so edit text never reaches the field through this call.
  void SetFieldEditText(TField* AField, const std::string& Text) override { (void)AField, (void)Text; }
  bool IsCustomDrawCell() override { return true; }
  void DoCustomDrawCell(TCanvas* ACanvas, TRect& ARect, TzvTreeListNode* ANode, bool ASelected, bool AFocused,
                        bool ANewItemRow, bool FirstColumn, bool LastColumn, HBRUSH Brush, std::string& AText,
                        TColor& AColor, TFont* AFont, TAlignment& AAlignment, bool& ADone) override;

 private:
  bool FCustomGraphic = false;
  TPicture* FPicture = nullptr;
  TzvPopupToolBarWindow* FPopupToolBar = nullptr;
  bool FQuickDraw = false;
  bool FShadowSelection = true;
  bool FStretch = true;
  TPoint FPopupToolbarPos{-10000, -10000};
  bool FPopupToolbarPosStored = true;
};

class TzvDBTreeListHyperLinkColumn : public TzvDBTreeListColumn {
  // A column that paints its own cells (IsCustomDrawCell is always true). Its edit colours start
  // at clWhite for the background and clBlue for the font, and its start key uses the same number
  // as the button column's click key.
  ZV_CLASS(TzvDBTreeListHyperLinkColumn, TzvDBTreeListColumn)
  explicit TzvDBTreeListHyperLinkColumn(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  TColor EditBackgroundColor() const noexcept { return FEditBackgroundColor; }
  void SetEditBackgroundColor(TColor Value);
  TColor EditFontColor() const noexcept { return FEditFontColor; }
  void SetEditFontColor(TColor Value);
  bool SingleClick() const noexcept { return FSingleClick; }
  void SetSingleClick(bool Value);
  TShortCut StartKey() const noexcept { return FStartKey; }
  void SetStartKey(TShortCut Value) noexcept { FStartKey = Value; }

  // The column's event for starting the link. The editor's StartLink is the override that responds
  // to a start.
  TNotifyEvent OnStartClick;

  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;
  TClass GetEditorClass() override;
  bool IsCustomDrawCell() override { return true; }
  void DoCustomDrawCell(TCanvas* ACanvas, TRect& ARect, TzvTreeListNode* ANode, bool ASelected, bool AFocused,
                        bool ANewItemRow, bool FirstColumn, bool LastColumn, HBRUSH Brush, std::string& AText,
                        TColor& AColor, TFont* AFont, TAlignment& AAlignment, bool& ADone) override;

 private:
  TColor FEditBackgroundColor = clWhite;
  TColor FEditFontColor = clBlue;
  bool FSingleClick = false;
  TShortCut FStartKey = 16397;
};

// ==== the editors ====

class TzvInplaceDBTreeListButtonEdit : public TzvInplaceButtonEdit {
  // Inherits its base's constructors and holds no state. Each Get override answers from
  // GetColumn(), which returns nullptr when the editor has no host.
  ZV_CLASS(TzvInplaceDBTreeListButtonEdit, TzvInplaceButtonEdit)
  using TzvInplaceButtonEdit::TzvInplaceButtonEdit;
  TzvDBTreeListButtonColumn* GetColumn() { return GridEditorColumnAs<TzvDBTreeListButtonColumn>(this); }

  TShortCut GetClickKey() override;
  TzvEditButtonStyle GetEditButtonStyle() override;
  TBitmap* GetGlyph() override;
  void DoEditButtonClick() override;
  bool GetHideEditCursor() override;
  bool GetButtonOnly() override;
  // Five editor kinds here send this call to the shared helper: the button, check, image, blob and
  // graphic editors. The others keep their base's behaviour.
  void FocusNextColumn(bool Backward) override { GridEditorFocusNextColumn(this, Backward); }
  // Every editor kind in this header overrides GetReadOnly, so each kind decides its read-only
  // state with its own column at hand.
  bool GetReadOnly() override;
};

// Answers the date editor's queries from TzvDBTreeListDateColumn. HasTodayButton and
// HasClearButton correspond to the two members of the column's DateButtons set.
class TzvInplaceDBTreeListDateEdit : public TzvInplaceDateEdit {
  ZV_CLASS(TzvInplaceDBTreeListDateEdit, TzvInplaceDateEdit)
  using TzvInplaceDateEdit::TzvInplaceDateEdit;
  TzvDBTreeListDateColumn* GetColumn() { return GridEditorColumnAs<TzvDBTreeListDateColumn>(this); }

  void ApplyPickedDate(TObject* Sender) override;
  // Text comes in by const reference. Date, Message and Error come back by reference, matching the
  // column's OnDateValidateInput.
  void DoDateValidateInput(const std::string& Text, TDateTime& Date, std::string& Message, bool& Error) override;
  TDateOnError GetDateOnError() override;
  bool GetDateValidation() override;
  bool HasTodayButton() override;
  bool HasClearButton() override;
  bool GetUseEditMask() override;
  TzvPopupBorder GetPopupBorder() override;
  void DoEditButtonClick() override;
  bool GetReadOnly() override;
};

// Answers the check editor from TzvDBTreeListCheckColumn. Unlike the other editors, it also
// overrides GetBackgroundColor and Toggle.
class TzvInplaceDBTreeListCheckEdit : public TzvInplaceCheckEdit {
  ZV_CLASS(TzvInplaceDBTreeListCheckEdit, TzvInplaceCheckEdit)
  using TzvInplaceCheckEdit::TzvInplaceCheckEdit;
  TzvDBTreeListCheckColumn* GetColumn() { return GridEditorColumnAs<TzvDBTreeListCheckColumn>(this); }

  TColor GetBackgroundColor() override;
  // The editor's counterpart to the column's GetCheckState, with the same text-to-state signature.
  TzvCheckBoxState GetCheckState(const std::string& Text) override;
  bool GetBorder3D() override;
  TzvShowNullFieldStyle GetShowNullFieldStyle() override;
  void FocusNextColumn(bool Backward) override { GridEditorFocusNextColumn(this, Backward); }
  void Toggle() override;
  bool GetReadOnly() override;
};

// Answers the image editor from TzvDBTreeListImageColumn. Its lists, indexes, image lists and list
// width come from the image column, and its drop-down rows and popup border come from the
// drop-down base.
class TzvInplaceDBTreeListImageEdit : public TzvInplaceImageEdit {
  ZV_CLASS(TzvInplaceDBTreeListImageEdit, TzvInplaceImageEdit)
  using TzvInplaceImageEdit::TzvInplaceImageEdit;
  TzvDBTreeListImageColumn* GetColumn() { return GridEditorColumnAs<TzvDBTreeListImageColumn>(this); }

  bool GetDefaultImages() override;
  // Value is a std::string here, matching TzvImageColumnCloseUp rather than the Variant used by
  // the pick and lookup close-ups.
  void DoCloseUp(std::string& Value, bool& Accept) override;
  bool GetShowDescription() override;
  TCustomImageList* GetImages() override;
  TCustomImageList* GetLargeImages() override;
  int GetListWidth() override;
  int GetImageIndex(const std::string& Value) override;
  void GetValueIndexes(const std::string& Value, int& ImageIndex, int& DescriptionIndex) override;
  TStrings* GetImageIndexes() override;
  TStrings* GetValues() override;
  TStrings* GetDescriptions() override;
  int GetDropDownRows() override;
  bool GetMultiLineText() override;
  void FocusNextColumn(bool Backward) override { GridEditorFocusNextColumn(this, Backward); }
  TzvPopupBorder GetPopupBorder() override;
  void DoEditButtonClick() override;
  bool GetReadOnly() override;
};

// Answers the spin editor from TzvDBTreeListSpinColumn. The column keeps its increment and bounds
// as double, while these overrides return long double.
class TzvInplaceDBTreeListSpinEdit : public TzvInplaceSpinEdit {
  ZV_CLASS(TzvInplaceDBTreeListSpinEdit, TzvInplaceSpinEdit)
  using TzvInplaceSpinEdit::TzvInplaceSpinEdit;
  TzvDBTreeListSpinColumn* GetColumn() { return GridEditorColumnAs<TzvDBTreeListSpinColumn>(this); }

  bool GetEditorEnabled() override;
  TzvSpinValueType GetValueType() override;
  long double GetIncrement() override;
  long double GetMinValue() override;
  long double GetMaxValue() override;
  bool GetUseCtrlIncrement() override;
  bool GetReadOnly() override;
};

// Answers the lookup editor from TzvDBTreeListLookupColumn. It also overrides GetField, and it
// returns the list field name through an out parameter instead of a return value.
class TzvInplaceDBTreeListLookupEdit : public TzvInplaceLookupEdit {
  ZV_CLASS(TzvInplaceDBTreeListLookupEdit, TzvInplaceLookupEdit)
  using TzvInplaceLookupEdit::TzvInplaceLookupEdit;
  TzvDBTreeListLookupColumn* GetColumn() { return GridEditorColumnAs<TzvDBTreeListLookupColumn>(this); }

  void DoCloseUp(Variant& Value, bool& Accept) override;
  TShortCut GetClearKey() override;
  TField* GetField() override;
  bool GetImmediateDropDown() override;
  int GetListWidth() override;
  int GetDropDownRows() override;
  void GetListFieldName(std::string& Name) override;
  int GetListFieldIndex() override;
  TzvPopupBorder GetPopupBorder() override;
  void DoEditButtonClick() override;
  bool GetReadOnly() override;
};

// Answers the pick editor from TzvDBTreeListPickColumn. StoreValue and GetValueDisplayText are the
// overrides through which a picked value and its displayed text pass.
class TzvInplaceDBTreeListPickEdit : public TzvInplacePickEdit {
  ZV_CLASS(TzvInplaceDBTreeListPickEdit, TzvInplacePickEdit)
  using TzvInplacePickEdit::TzvInplacePickEdit;
  TzvDBTreeListPickColumn* GetColumn() { return GridEditorColumnAs<TzvDBTreeListPickColumn>(this); }

  void DoCloseUp(Variant& Value, bool& Accept) override;
  void GetValueDisplayText(std::string& Text) override;
  bool GetImmediateDropDown() override;
  TStrings* GetItems() override;
  int GetDropDownRows() override;
  void StoreValue(const Variant& Value) override;
  bool GetDropDownListStyle() override;
  TzvPopupBorder GetPopupBorder() override;
  void DoEditButtonClick() override;
  bool GetReadOnly() override;
};

// Answers the calculator editor from TzvDBTreeListCalcColumn. The column's BeepOnError has no
// getter here.
class TzvInplaceDBTreeListCalcEdit : public TzvInplaceCalcEdit {
  ZV_CLASS(TzvInplaceDBTreeListCalcEdit, TzvInplaceCalcEdit)
  using TzvInplaceCalcEdit::TzvInplaceCalcEdit;
  TzvDBTreeListCalcColumn* GetColumn() { return GridEditorColumnAs<TzvDBTreeListCalcColumn>(this); }

  TzvButtonStyle GetButtonStyle() override;
  bool GetShowButtonFrame() override;
  std::uint8_t GetPrecision() override;
  bool GetQuickClose() override;
  TzvPopupBorder GetPopupBorder() override;
  void DoEditButtonClick() override;
  bool GetReadOnly() override;
};

// Answers the blob editor from TzvDBTreeListBlobColumn, with the most overrides of any editor
// here. StorePopupSize is the one override that passes values back rather than reading them.
class TzvInplaceDBTreeListBlobEdit : public TzvInplaceBlobEdit {
  ZV_CLASS(TzvInplaceDBTreeListBlobEdit, TzvInplaceBlobEdit)
  using TzvInplaceBlobEdit::TzvInplaceBlobEdit;
  TzvDBTreeListBlobColumn* GetColumn() { return GridEditorColumnAs<TzvDBTreeListBlobColumn>(this); }

  void DoAssignPicture(TPicture*& Picture) override;
  bool GetAlwaysSaveText() override;
  bool GetPictureAutoSize() override;
  int GetPopupKind() override;
  TField* GetField() override;
  int GetIconIndex() override;
  TzvBlobPaintStyle GetBlobPaintStyle() override;
  TGraphicClass GetGraphicClass() override;
  int GetMemoMaxLength() override;
  int GetPopupWidth() override;
  int GetPopupHeight() override;
  TScrollStyle GetMemoScrollBars() override;
  bool GetMemoWantTabs() override;
  bool GetMemoWordWrap() override;
  bool GetSizeablePopup() override;
  void FocusNextColumn(bool Backward) override { GridEditorFocusNextColumn(this, Backward); }
  // Receives the popup's width and height, the values the column exposes as PopupWidth and
  // PopupHeight.
  void StorePopupSize(int Width, int Height) override;
  bool GetShowExPopupItems() override;
  bool GetShowPicturePopup() override;
  bool IsImmediatePopup() override;
  TzvPopupBorder GetPopupBorder() override;
  void DoEditButtonClick() override;
  bool GetReadOnly() override;
};

// Answers the hyperlink editor from TzvDBTreeListHyperLinkColumn: colours, single-click mode and
// start key. StartLink is the override that starts the link.
class TzvInplaceDBTreeListHyperLinkEdit : public TzvInplaceHyperLinkEdit {
  ZV_CLASS(TzvInplaceDBTreeListHyperLinkEdit, TzvInplaceHyperLinkEdit)
  using TzvInplaceHyperLinkEdit::TzvInplaceHyperLinkEdit;
  TzvDBTreeListHyperLinkColumn* GetColumn() { return GridEditorColumnAs<TzvDBTreeListHyperLinkColumn>(this); }

  void StartLink() override;
  TColor GetEditFontColor() override;
  TColor GetEditBackgroundColor() override;
  bool GetSingleClick() override;
  TShortCut GetStartKey() override;
  bool GetReadOnly() override;
};

// Answers the time editor from TzvDBTreeListTimeColumn. Only the Ctrl increment and the read-only
// state come from the column.
class TzvInplaceDBTreeListTimeEdit : public TzvInplaceTimeEdit {
  ZV_CLASS(TzvInplaceDBTreeListTimeEdit, TzvInplaceTimeEdit)
  using TzvInplaceTimeEdit::TzvInplaceTimeEdit;
  TzvDBTreeListTimeColumn* GetColumn() { return GridEditorColumnAs<TzvDBTreeListTimeColumn>(this); }

  bool GetUseCtrlIncrement() override;
  bool GetReadOnly() override;
};

// Answers the currency editor from TzvDBTreeListCurrencyColumn. The column's unsigned decimal
// places come out as int, and its double bounds come out as long double.
class TzvInplaceDBTreeListCurrencyEdit : public TzvInplaceCurrencyEdit {
  ZV_CLASS(TzvInplaceDBTreeListCurrencyEdit, TzvInplaceCurrencyEdit)
  using TzvInplaceCurrencyEdit::TzvInplaceCurrencyEdit;
  TzvDBTreeListCurrencyColumn* GetColumn() { return GridEditorColumnAs<TzvDBTreeListCurrencyColumn>(this); }

  int GetDecimalPlaces() override;
  long double GetMinValue() override;
  long double GetMaxValue() override;
  bool GetReadOnly() override;
};

// Answers the memo editor from TzvDBTreeListMemoColumn: only scroll bars, word wrap and the
// read-only state.
class TzvInplaceDBTreeListMemoEdit : public TzvInplaceMemoEdit {
  ZV_CLASS(TzvInplaceDBTreeListMemoEdit, TzvInplaceMemoEdit)
  using TzvInplaceMemoEdit::TzvInplaceMemoEdit;
  TzvDBTreeListMemoColumn* GetColumn() { return GridEditorColumnAs<TzvDBTreeListMemoColumn>(this); }

  TScrollStyle GetScrollBars() override;
  bool GetWordWrap() override;
  bool GetReadOnly() override;
};

// Answers the graphic editor from TzvDBTreeListGraphicColumn. It also handles the value
// (GetGraphicValue, StorePicture, ClearValue, IsValueNull) and the toolbar position, which it gets
// as a TPoint by reference and sets as separate X and Y values.
class TzvInplaceDBTreeListGraphicEdit : public TzvInplaceGraphicEdit {
  ZV_CLASS(TzvInplaceDBTreeListGraphicEdit, TzvInplaceGraphicEdit)
  using TzvInplaceGraphicEdit::TzvInplaceGraphicEdit;
  TzvDBTreeListGraphicColumn* GetColumn() { return GridEditorColumnAs<TzvDBTreeListGraphicColumn>(this); }

  TGraphicClass GetGraphicClass() override;
  bool GetStretch() override;
  void GetGraphicValue(Variant& Value) override;
  void FocusNextColumn(bool Backward) override { GridEditorFocusNextColumn(this, Backward); }
  void StorePicture(TPicture* Picture) override;
  void ClearValue() override;
  bool IsValueNull() override;
  void DoCustomClick() override;
  TzvPopupToolBarWindow* GetPopupToolBar() override;
  void GetPopupToolbarPos(TPoint& Pos) override;
  void SetPopupToolbarPos(int X, int Y) override;
  bool GetPopupToolbarPosStored() override;
  bool GetReadOnly() override;
};

// ==== the published grid columns ====

#define ZV_GRID_COLUMN_KIND(Name, Parent)      \
  class Name : public Parent {                 \
    ZV_CLASS(Name, Parent)                     \
    using Parent::Parent;                      \
    static void Publish(TPropertyList& L);     \
  };

// Each expansion declares a class that inherits its parent's constructors and adds only a static
// Publish. Twelve kinds are declared this way. The check and image grid columns are written out in
// full below because they add members, and the #undef keeps the macro out of any file that
// includes this header.
ZV_GRID_COLUMN_KIND(TzvDBGridButtonColumn, TzvDBTreeListButtonColumn)
ZV_GRID_COLUMN_KIND(TzvDBGridDateColumn, TzvDBTreeListDateColumn)
ZV_GRID_COLUMN_KIND(TzvDBGridSpinColumn, TzvDBTreeListSpinColumn)
ZV_GRID_COLUMN_KIND(TzvDBGridLookupColumn, TzvDBTreeListLookupColumn)
ZV_GRID_COLUMN_KIND(TzvDBGridPickColumn, TzvDBTreeListPickColumn)
ZV_GRID_COLUMN_KIND(TzvDBGridCalcColumn, TzvDBTreeListCalcColumn)
ZV_GRID_COLUMN_KIND(TzvDBGridBlobColumn, TzvDBTreeListBlobColumn)
ZV_GRID_COLUMN_KIND(TzvDBGridHyperLinkColumn, TzvDBTreeListHyperLinkColumn)
ZV_GRID_COLUMN_KIND(TzvDBGridTimeColumn, TzvDBTreeListTimeColumn)
ZV_GRID_COLUMN_KIND(TzvDBGridCurrencyColumn, TzvDBTreeListCurrencyColumn)
ZV_GRID_COLUMN_KIND(TzvDBGridMemoColumn, TzvDBTreeListMemoColumn)
ZV_GRID_COLUMN_KIND(TzvDBGridGraphicColumn, TzvDBTreeListGraphicColumn)
#undef ZV_GRID_COLUMN_KIND

class TzvDBGridCheckColumn : public TzvDBTreeListCheckColumn {
  // The grid's check column, with display texts for checked, unchecked and null values on top of
  // its parent's stored values. GetGroupValueText writes a group row's text for a value into its
  // out parameter.
  ZV_CLASS(TzvDBGridCheckColumn, TzvDBTreeListCheckColumn)
  using TzvDBTreeListCheckColumn::TzvDBTreeListCheckColumn;
  static void Publish(TPropertyList& L);

  // DisplayChecked, DisplayUnChecked and DisplayNull start as empty strings. Their setters are out
  // of line and not noexcept.
  const std::string& DisplayChecked() const noexcept { return FDisplayChecked; }
  void SetDisplayChecked(const std::string& Value);
  const std::string& DisplayUnChecked() const noexcept { return FDisplayUnChecked; }
  void SetDisplayUnChecked(const std::string& Value);
  const std::string& DisplayNull() const noexcept { return FDisplayNull; }
  void SetDisplayNull(const std::string& Value);

  void Assign(TPersistent* Source) override;
  void RestoreDefaults() override;
  void GetGroupValueText(const std::string& Value, std::string& Text) override;

 private:
  std::string FDisplayChecked;
  std::string FDisplayUnChecked;
  std::string FDisplayNull;
};

class TzvDBGridImageColumn : public TzvDBTreeListImageColumn {
  // The grid's image column. It inherits the image column's constructors and adds only its own
  // Publish and the group value text.
  ZV_CLASS(TzvDBGridImageColumn, TzvDBTreeListImageColumn)
  using TzvDBTreeListImageColumn::TzvDBTreeListImageColumn;
  static void Publish(TPropertyList& L);

  // Overridden so that a group row's text for a value comes from this column, which has
  // descriptions available through GetDescriptionText.
  void GetGroupValueText(const std::string& Value, std::string& Text) override;
};

// Registers the unit "zvGrClms" (the column kinds) with the units it uses; RegisterGridUnits calls it.
void RegisterColumnKindsUnit();
