#pragma once
// The data-aware base of the column-based tree list (included by grid/zvDBGrid.h): columns bound to dataset
// fields by name, with grouping and summary settings and the conversions between field values and cell
// texts, and the control they belong to, which reaches its data link, grouping and summaries through
// virtual operations its descendants answer.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/db/DataLink.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "treelist/zvTLControl.h"

class TCustomzvDBTreeListControl;
class TzvDBTreeListColumn;
class TzvDBGridSummaryGroup;

using Extended = long double;

ZV_ENUM_NAMES(TzvLookAndFeel, "lfStandard", "lfFlat")

enum TzvSummaryType : uint8_t { cstNone, cstSum, cstMin, cstMax, cstCount, cstAvg };
ZV_ENUM_NAMES(TzvSummaryType, "cstNone", "cstSum", "cstMin", "cstMax", "cstCount", "cstAvg")

using TzvSummaryEvent = std::function<void(TObject* Sender, TDataSet* DataSet, Extended& Value)>;
using TColumnGetText = std::function<void(TObject* Sender, TzvTreeListNode* ANode, std::string& AText)>;
using TCustomDrawEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, TzvTreeListNode* ANode,
                                            TzvDBTreeListColumn* AColumn, const std::string& AText, TFont* AFont,
                                            TColor& AColor, bool ASelected, bool AFocused, bool& ADone)>;
using TCustomDrawHeaderEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, TRect& ARect,
                                                  TzvDBTreeListColumn* AColumn, bool& ADone)>;
using TzvDrawSummaryFooter =
    std::function<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, std::string& AText, TAlignment& AAlignment,
                       TFont* AFont, TColor& AColor, bool& ADone)>;
using TzvGetEditColor = std::function<void(TObject* Sender, TzvTreeListNode* ANode, TzvDBTreeListColumn* AColumn,
                                           TColor& AColor)>;

// The Variant type codes a column sorts and compares by.
inline constexpr int ColumnVarUnknown = 13, ColumnVarSmallint = 2, ColumnVarInteger = 3, ColumnVarBoolean = 11,
                     ColumnVarDouble = 5, ColumnVarCurrency = 6, ColumnVarDate = 7, ColumnVarString = 256;

// ---- columns ----

class TzvDBTreeListColumn : public TzvTreeListColumn {
  ZV_CLASS(TzvDBTreeListColumn, TzvTreeListColumn)
  explicit TzvDBTreeListColumn(TComponent* AOwner);
  static void Publish(TPropertyList& L);

  void Assign(TPersistent* Source) override;
  void SetName(const TComponentName& Value) override;
  TField* GetField() const noexcept { return FField; }
  TField* Field() const noexcept { return FField; }
  TCustomzvDBTreeListControl* GetDBTreeListControl() const;
  // Asks the control to check the grouping of this column (or of all) after a setting that decides it.
  void CheckGrouping(bool AllColumns);
  // Forgets the bound field without rebinding (the field is being freed).
  void ClearField() noexcept { FField = nullptr; }

  const std::string& FieldName() const noexcept { return FFieldName; }
  bool DisableGrouping() const noexcept { return FDisableGrouping; }
  void SetDisableGrouping(bool Value);
  int GroupIndex() const noexcept { return FGroupIndex; }
  void SetGroupIndex(int Value);
  // Written straight by the grid's group-column list, without any notification.
  void StoreGroupIndex(int Value) noexcept { FGroupIndex = Value; }
  TzvSummaryType SummaryType() const noexcept { return FSummaryType; }
  void SetSummaryType(TzvSummaryType Value);
  const std::string& SummaryField() const noexcept { return FSummaryField; }
  void SetSummaryField(const std::string& Value) { FSummaryField = Value; }
  const std::string& SummaryFormat() const noexcept { return FSummaryFormat; }
  void SetSummaryFormat(const std::string& Value) { FSummaryFormat = Value; }
  bool SortBySummary() const noexcept { return FSortBySummary && FSummaryType != cstNone; }
  void SetSortBySummary(bool Value) noexcept { FSortBySummary = Value && FSummaryType != cstNone; }
  const std::string& SummaryGroupName() const noexcept { return FSummaryGroupName; }
  void SetSummaryGroupName(const std::string& Value) { FSummaryGroupName = Value; }
  TzvSummaryType SummaryFooterType() const noexcept { return FSummaryFooterType; }
  void SetSummaryFooterType(TzvSummaryType Value);
  const std::string& SummaryFooterField() const noexcept { return FSummaryFooterField; }
  void SetSummaryFooterField(const std::string& Value) { FSummaryFooterField = Value; }
  const std::string& SummaryFooterFormat() const noexcept { return FSummaryFooterFormat; }
  void SetSummaryFooterFormat(const std::string& Value) { FSummaryFooterFormat = Value; }
  // Resolved by the grid when it binds its columns and recomputes its footer.
  TField* GroupSummaryField() const noexcept { return FGroupSummaryField; }
  void SetGroupSummaryField(TField* Value) noexcept { FGroupSummaryField = Value; }
  TzvDBGridSummaryGroup* SummaryGroup() const noexcept { return FSummaryGroup; }
  void SetSummaryGroup(TzvDBGridSummaryGroup* Value) noexcept { FSummaryGroup = Value; }
  Extended FooterValue() const noexcept { return FFooterValue; }
  bool FooterValueSet() const noexcept { return FFooterValueSet; }
  void SetFooterValue(Extended Value, bool IsSet) noexcept { FFooterValue = Value, FFooterValueSet = IsSet; }
  TField* FooterField() const noexcept { return FFooterField; }
  void SetFooterField(TField* Value) noexcept { FFooterField = Value; }

  TzvSummaryEvent OnSummary;
  TColumnGetText OnGetText;
  TzvSummaryEvent OnSummaryFooter;
  TCustomDrawEvent OnCustomDraw;
  TCustomDrawHeaderEvent OnCustomDrawHeader;
  TzvDrawSummaryFooter OnDrawSummaryFooter;

  // ---- Virtual operations the column kinds override, in slot order. ----
  virtual void SetFieldName(const std::string& Value);
  virtual bool NeedsFieldValue() { return false; }
  virtual void GetFieldDisplayText(std::string& Text);
  virtual void GetFieldEditText(TField* AField, std::string& Text);
  virtual void GetGroupValueText(const std::string& Value, std::string& Text) { Text = Value; }
  virtual void GetSummaryFooterText(std::string& Text);
  virtual void ValueToText(const Variant& Value, std::string& Text);
  virtual int GetValueVarType();
  virtual bool CanEditBlob() { return false; }
  virtual void SetFieldEditText(TField* AField, const std::string& Text);

  // ValueToText of a Variant the caller gives up: its string moves into Text unless a descendant's
  // ValueToText makes the text itself (a grid's fill turns a million display texts into cell texts).
  void ValueToTextTaking(Variant&& Value, std::string& Text);

  // ---- Column operations answered from the bound field. ----
  bool IsCustomDrawCell() override { return TzvTreeListColumn::IsCustomDrawCell() || bool(OnCustomDraw); }
  void DoCustomDrawCell(TCanvas* ACanvas, TRect& ARect, TzvTreeListNode* ANode, bool ASelected, bool AFocused,
                        bool ANewItemRow, bool FirstColumn, bool LastColumn, HBRUSH Brush, std::string& AText,
                        TColor& AColor, TFont* AFont, TAlignment& AAlignment, bool& ADone) override;
  void SetIndex(int Value) override;
  TAlignment GetDefaultAlignment() override { return FField ? FField->Alignment() : taLeftJustify; }
  std::string GetDefaultCaption() override { return FField ? FField->DisplayLabel() : FFieldName; }
  bool GetDefaultReadOnly() override { return FField && FField->ReadOnly(); }
  int GetDefaultWidth() override;
  void RestoreDefaults() override;

 protected:
  void BeforeDestruction() override;

 private:
  TField* FField = nullptr;
  std::string FFieldName;
  bool FDisableGrouping = false;
  int FGroupIndex = -1;
  TzvSummaryType FSummaryType = cstNone;
  std::string FSummaryField;
  std::string FSummaryFormat;
  TField* FGroupSummaryField = nullptr;
  bool FSortBySummary = false;
  std::string FSummaryGroupName;
  TzvDBGridSummaryGroup* FSummaryGroup = nullptr;
  TzvSummaryType FSummaryFooterType = cstNone;
  std::string FSummaryFooterField;
  std::string FSummaryFooterFormat;
  Extended FFooterValue = 0;
  bool FFooterValueSet = false;
  TField* FFooterField = nullptr;
  // The Variant that ValueToTextTaking hands to ValueToText, whose string the plain conversion may take.
  const Variant* FTakeableValue = nullptr;
};

// The column as a data-aware one, or nil. A walk up the class chain: the loops over every column of every
// record call this, and a dynamic_cast there compares type names.
inline TzvDBTreeListColumn* DBColumnOf(TzvTreeListColumn* Column) noexcept {
  return Column && Column->InheritsFrom(TzvDBTreeListColumn::StaticClass()) ? static_cast<TzvDBTreeListColumn*>(Column)
                                                                            : nullptr;
}

// The grid's default column: publishes the grouping and summary settings.
class TzvDBGridColumn : public TzvDBTreeListColumn {
  ZV_CLASS(TzvDBGridColumn, TzvDBTreeListColumn)
  using TzvDBTreeListColumn::TzvDBTreeListColumn;
  static void Publish(TPropertyList& L);
};

// The twelve grouping and summary properties that the grid's column kinds publish: the seven of grouping
// and the group summary, then the five of the footer summary (a kind with properties of its own puts
// them between the two).
void PublishGridColumnSummaryProperties(TPropertyList& L);
void PublishGridColumnGroupSummary(TPropertyList& L);
void PublishGridColumnFooterSummary(TPropertyList& L);

// The summary text of a value: Format (or the type's default) applied to Value; a date, time or date-time
// DataType prints the value as such after the default's prefix. InGroupRow picks the group row's defaults.
std::string GetSummaryText(TzvSummaryType Type, const std::string& Format, Extended Value, bool InGroupRow,
                           TFieldType DataType);

// ---- the control ----

class TCustomzvDBTreeListControl : public TCustomzvTreeListControl {
  ZV_CLASS(TCustomzvDBTreeListControl, TCustomzvTreeListControl)
  explicit TCustomzvDBTreeListControl(TComponent* AOwner);
  void BeforeDestruction() override;

  int GrIndicatorWidth() const noexcept { return FIndicatorWidth; }
  void SetGrIndicatorWidth(int Value);
  bool GroupLoading() const noexcept { return FGroupLoading; }
  TzvDBTreeListColumn* ColumnByName(std::string_view Name) const;
  TzvDBTreeListColumn* ColumnByFieldName(std::string_view Name) const;
  // Drops the sort state of every ungrouped sorted column but the first, unless several columns sort.
  void KeepSingleSortedColumn();
  // Selects the focused node alone while the control is not focused (multi-select only).
  void SyncSelectionWithFocus();
  void SetName(const TComponentName& Value) override;

  TzvGetEditColor OnGetEditColor;

  // ---- Virtual operations, in slot order. ----
  virtual TDataLink* GetDataLink() = 0;
  virtual TDataSource* GetDataSource() = 0;
  virtual bool GetDefaultFields() = 0;
  virtual void ValidateColumnGroupIndex(TzvDBTreeListColumn* Column) { (void)Column; }
  virtual void ChangeColumnGroupIndex(TzvDBTreeListColumn* Column, int NewGroupIndex) { (void)Column, (void)NewGroupIndex; }
  virtual void BindColumnFields() = 0;
  virtual Extended GetNodeGroupSummary(TzvTreeListNode* Node) = 0;
  virtual void ColumnNameChanged(const std::string& OldName, const std::string& NewName) { (void)OldName, (void)NewName; }
  virtual void ClearGroupColumns() {}
  virtual TzvDBTreeListColumn* CreateNamedColumn(TClass ColumnClass, TComponent* AOwner);

  // ---- Tree list operations answered here. ----
  int GetGrIndicatorWidth() override { return FIndicatorWidth; }
  TColor GetEditColor() override;
  uint8_t GetIndicatorKind(TzvTreeListNode* Node, bool Selected) override;
  void ClearSorting() override;
  bool IsCustomDrawCell(TzvTreeListNode* Node, int ColumnIndex) override;
  bool IsCustomDrawFooter(TzvTreeListNode* Node, int ColumnIndex, int FooterIndex) override;
  bool IsCustomDrawHeader(int ColumnIndex) override;
  void DoCustomDrawFooter(TCanvas* Canvas, const TRect& Rect, TzvTreeListNode* Node, int ColumnIndex, int FooterIndex,
                          std::string& Text, TColor& Color, TFont* Font, TAlignment& Alignment, bool& Done) override;
  void DoCustomDrawHeader(int ColumnIndex, TCanvas* Canvas, const TRect& Rect, const TRect& ClipRect,
                          std::string& Text, TColor& Color, TFont* Font, TAlignment& Alignment,
                          TzvTreeListColumnSort& Sorted, bool& Done) override;

 protected:
  void DoStartDrag(TDragObject*& DragObject) override;
  // The dataset behind the data link; nil without one.
  TDataSet* LinkDataSet();
  bool LinkActive();
  // Set by the grid's Loaded while it applies the streamed group indexes.
  bool& GroupLoadingFlag() noexcept { return FGroupLoading; }
  // Column naming sets OnNameChanged aside while it renames.
  static void RenameColumn(TzvTreeListColumn* Column, const std::string& NewName);

 private:
  int FIndicatorWidth = 12;
  bool FGroupLoading = false;
};
