// Columns bound to dataset fields: binding by name, defaults taken from the field, the grouping and summary
// settings, and the conversions between field values and cell texts.

#include <algorithm>

#include "editors/zvCntner.h"
#include "grid/zvDBGridNodes.h"
#include "platform/base/DateTime.h"
#include "platform/base/Format.h"
#include "platform/base/Guards.h"
#include "platform/gdi/Text.h"
#include "platform/win/Paint.h"

// Adds no state beyond the base column; the fields keep their declared initial values.
TzvDBTreeListColumn::TzvDBTreeListColumn(TComponent* AOwner) : TzvTreeListColumn(AOwner) {}

void TzvDBTreeListColumn::Publish(TPropertyList& L) {
  using C = TzvDBTreeListColumn;
  L.Property("DisableGrouping", &C::DisableGrouping, &C::SetDisableGrouping, false);
  // FieldName's setter is a lambda that forwards the string to SetFieldName, rather than a member
  // pointer like the other setters.
  L.Property("FieldName", &C::FieldName, [](C& Column, const std::string& Value) { Column.SetFieldName(Value); });
  L.Property("OnGetText", &C::OnGetText);
  L.Property("OnCustomDraw", &C::OnCustomDraw);
  L.Property("OnCustomDrawHeader", &C::OnCustomDrawHeader);
}

// Publishes the group summary set and then the footer summary set. TzvDBGridColumn::Publish uses
// it.
void PublishGridColumnSummaryProperties(TPropertyList& L) {
  PublishGridColumnGroupSummary(L);
  PublishGridColumnFooterSummary(L);
}

void PublishGridColumnGroupSummary(TPropertyList& L) {
  using C = TzvDBTreeListColumn;
  // The explicit <C> gives the class these free functions otherwise lack. GroupIndex -1 means
  // ungrouped, the value the column code tests against.
  L.Property<C>("GroupIndex", &C::GroupIndex, &C::SetGroupIndex, -1);
  L.Property<C>("SummaryType", &C::SummaryType, &C::SetSummaryType, cstNone);
  L.Property<C>("SummaryField", &C::SummaryField, &C::SetSummaryField);
  L.Property<C>("SummaryFormat", &C::SummaryFormat, &C::SetSummaryFormat);
  L.Property<C>("SortBySummary", &C::SortBySummary, &C::SetSortBySummary, false);
  L.Property<C>("OnSummary", &C::OnSummary);
  L.Property<C>("SummaryGroupName", &C::SummaryGroupName, &C::SetSummaryGroupName);
}

void PublishGridColumnFooterSummary(TPropertyList& L) {
  using C = TzvDBTreeListColumn;
  L.Property<C>("SummaryFooterType", &C::SummaryFooterType, &C::SetSummaryFooterType, cstNone);
  L.Property<C>("SummaryFooterField", &C::SummaryFooterField, &C::SetSummaryFooterField);
  L.Property<C>("SummaryFooterFormat", &C::SummaryFooterFormat, &C::SetSummaryFooterFormat);
  L.Property<C>("OnSummaryFooter", &C::OnSummaryFooter);
  L.Property<C>("OnDrawSummaryFooter", &C::OnDrawSummaryFooter);
}

// Grid columns publish only the summary properties here, through the shared helper.
void TzvDBGridColumn::Publish(TPropertyList& L) { PublishGridColumnSummaryProperties(L); }

TCustomzvDBTreeListControl* TzvDBTreeListColumn::GetDBTreeListControl() const {
  // Static cast of TreeList(). If there is no tree list, the null passes through, which is why
  // callers test the result.
  return static_cast<TCustomzvDBTreeListControl*>(TreeList());
}

// ---- life ----

void TzvDBTreeListColumn::BeforeDestruction() {
  // When the control itself is not being destroyed, the column first leaves its group through the
  // control. It then reports its name changing to empty, so the control drops references to it,
  // before the base teardown runs.
  TCustomzvDBTreeListControl* Control = GetDBTreeListControl();
  if (Control && !Control->ComponentState().Contains(csDestroying)) {
    if (FGroupIndex != -1) Control->ChangeColumnGroupIndex(this, -1);
    Control->ColumnNameChanged(Name(), std::string());
  }
  TzvTreeListColumn::BeforeDestruction();
}

void TzvDBTreeListColumn::Assign(TPersistent* Source) {
  // A source that is not a DB column gets only the base copy.
  auto* Other = dynamic_cast<TzvDBTreeListColumn*>(Source);
  if (!Other) {
    TzvTreeListColumn::Assign(Source);
    return;
  }
  // The update scope spans the base copy and the three DB fields. FSummaryGroupName is written
  // directly and skips any setter work.
  TUpdateScope<TCustomzvTreeListControl> Update(TreeList());
  TzvTreeListColumn::Assign(Source);
  SetDisableGrouping(Other->FDisableGrouping);
  SetFieldName(Other->FFieldName);
  FSummaryGroupName = Other->FSummaryGroupName;
}

void TzvDBTreeListColumn::SetName(const TComponentName& Value) {
  // While loading, a rename is a plain rename and the control is not told.
  if (ComponentState().Contains(csLoading)) {
    TzvTreeListColumn::SetName(Value);
    return;
  }
  std::string OldName = Name();
  // OnNameChanged is detached while the base SetName runs and put back on every path, including a
  // throw. The handler therefore runs only at the end, after the control has heard of the rename:
  // "Col1" to "Price" calls ColumnNameChanged("Col1","Price") and then OnNameChanged.
  TNotifyEvent Saved = std::move(OnNameChanged);
  OnNameChanged = nullptr;
  try {
    TzvTreeListColumn::SetName(Value);
  } catch (...) {
    OnNameChanged = std::move(Saved);
    throw;
  }
  OnNameChanged = std::move(Saved);
  if (OldName != Name() && TreeList()) GetDBTreeListControl()->ColumnNameChanged(OldName, Name());
  if (OnNameChanged) OnNameChanged(this);
}

// ---- grouping and summaries ----

void TzvDBTreeListColumn::CheckGrouping(bool AllColumns) {
  TCustomzvDBTreeListControl* Control = GetDBTreeListControl();
  // Nothing happens without a control, while it loads, or when its data link is missing or
  // inactive. Passing nullptr asks the control to validate every column.
  if (!Control || Control->ComponentState().Contains(csLoading)) return;
  TDataLink* Link = Control->GetDataLink();
  if (Link && Link->Active()) Control->ValidateColumnGroupIndex(AllColumns ? nullptr : this);
}

void TzvDBTreeListColumn::SetDisableGrouping(bool Value) {
  if (FDisableGrouping == Value) return;
  FDisableGrouping = Value;
  // Turning grouping off while grouped goes through SetGroupIndex(-1), so the control is told and
  // ungroups the column.
  if (Value && FGroupIndex != -1)
    SetGroupIndex(-1);
  else
    Changed(true);
}

void TzvDBTreeListColumn::SetGroupIndex(int Value) {
  // Values below -1 are ignored without error.
  if (Value < -1) return;
  TCustomzvDBTreeListControl* Control = GetDBTreeListControl();
  // A streamed value waits for the control's Loaded, which applies them all at once. Once the control is
  // loaded (its stored layout is read there, while its columns still load), a value goes through it.
  if (ComponentState().Contains(csLoading) && (!Control || Control->ComponentState().Contains(csLoading))) {
    FGroupIndex = Value;
    return;
  }
  // Outside loading, the control owns the change. A column with no control keeps its old index.
  if (Control) Control->ChangeColumnGroupIndex(this, Value);
}

void TzvDBTreeListColumn::SetSummaryType(TzvSummaryType Value) {
  if (FSummaryType == Value) return;
  FSummaryType = Value;
  // Clearing the group summary also clears SortBySummary directly.
  if (Value == cstNone) FSortBySummary = false;
  Changed(false);
}

void TzvDBTreeListColumn::SetSummaryFooterType(TzvSummaryType Value) {
  if (FSummaryFooterType == Value) return;
  FSummaryFooterType = Value;
  Changed(false);
}

// ---- binding ----

void TzvDBTreeListColumn::SetFieldName(const std::string& Value) {
  TCustomzvDBTreeListControl* Control = GetDBTreeListControl();
  TDataLink* Link = Control ? Control->GetDataLink() : nullptr;
  TDataSet* DataSet = Link ? Link->DataSet() : nullptr;
  // Binding needs a dataset and a control that is not loading. Link is non-null whenever DataSet
  // is.
  bool CanBind = DataSet && !Control->ComponentState().Contains(csLoading);
  // Binding needs a grid with a dataset: a column outside one has no link to ask.
  if (FGroupIndex != -1 && CanBind && Link->Active() && !DataSet->FindField(Value))
    Control->ChangeColumnGroupIndex(this, -1);
  TField* NewField = nullptr;
  // A field is looked up only for a non-empty name, and only when the dataset is active or does
  // not use default fields. Otherwise FField becomes null.
  if (CanBind && !Value.empty() && (DataSet->Active() || !DataSet->DefaultFields()))
    NewField = DataSet->FindField(Value);
  // Compared before FFieldName is overwritten, so only a real rename triggers revalidation below.
  bool Renamed = FFieldName != Value;
  FFieldName = Value;
  FField = NewField;
  // A change notice is sent only when the control is not locked.
  if (Control && Control->LockCount() == 0) Changed(false);
  if (Control && !Control->ComponentState().Contains(csLoading) && Renamed) Control->ValidateColumnGroupIndex(this);
}

// ---- texts and values ----

void TzvDBTreeListColumn::GetFieldDisplayText(std::string& Text) {
  // Without a bound field the display text is empty.
  if (FField)
    FField->GetDisplayText(Text);
  else
    Text.clear();
}

void TzvDBTreeListColumn::ValueToText(const Variant& Value, std::string& Text) {
  // A non-string Variant is converted. A string is moved out only when it is the Variant handed to
  // ValueToTextTaking, and copied in every other case.
  const std::string* S = Value.StringPointer();
  if (!S)
    Text = Value.AsString();
  else if (&Value == FTakeableValue)
    // The caller's own Variant, given up: nothing else sees the string.
    Text = std::move(*const_cast<std::string*>(S));
  else
    Text = *S;
}

void TzvDBTreeListColumn::ValueToTextTaking(Variant&& Value, std::string& Text) {
  // FTakeableValue marks Value as takeable only during this call. The scope guard clears it even
  // if ValueToText throws.
  FTakeableValue = &Value;
  TScopeExit Forget([this] { FTakeableValue = nullptr; });
  ValueToText(Value, Text);
}

void TzvDBTreeListColumn::GetFieldEditText(TField* AField, std::string& Text) {
  Text.clear();
  if (!AField) return;
  // The field's OnGetText handler, when set, replaces Text() entirely. false is passed as its
  // third argument.
  if (AField->OnGetText)
    AField->OnGetText(AField, Text, false);
  else
    Text = AField->Text();
}

void TzvDBTreeListColumn::GetSummaryFooterText(std::string& Text) {
  Text.clear();
  // A date-kind format is used only for non-count footers whose footer field is a date, time or
  // date-time. Every other footer formats as a number.
  if (FSummaryFooterType == cstNone) return;
  TFieldType Kind = ftUnknown;
  if (FSummaryFooterType != cstCount && FFooterField) {
    TFieldType T = FFooterField->DataType();
    if (T == ftDate || T == ftTime || T == ftDateTime) Kind = T;
  }
  Text = GetSummaryText(FSummaryFooterType, FSummaryFooterFormat, FFooterValue, false, Kind);
}

namespace {
// The group and footer format patterns and the date prefixes for one summary type. The row order
// must match the TzvSummaryType values.
struct TSummaryDefaults {
  const char* GroupFormat;
  const char* FooterFormat;
  const char* GroupPrefix;
  const char* FooterPrefix;
};
// By summary type, cstNone first.
constexpr TSummaryDefaults SummaryDefaults[] = {
    {"", "", "", ""},
    {"(SUM=0.00)", "0.00", "(SUM=", ""},
    {"(MIN=0.00)", "MIN=0.00", "(MIN=", "MIN="},
    {"(MAX=0.00)", "MAX=0.00", "(MAX=", "MAX="},
    {"(COUNT=0)", "0", "", ""},
    {"(AVG=0.00)", "AVG=0.00", "(AVG=", "AVG="},
};
}  // namespace

std::string GetSummaryText(TzvSummaryType Type, const std::string& Format, Extended Value, bool InGroupRow,
                           TFieldType DataType) {
  // Types outside the table give empty text, just as cstNone does.
  if (Type == cstNone || size_t(Type) >= std::size(SummaryDefaults)) return {};
  const TSummaryDefaults& D = SummaryDefaults[Type];
  bool IsDate = DataType == ftDate || DataType == ftTime || DataType == ftDateTime;
  // Counts and non-dates use FormatFloat. A non-empty Format overrides the table pattern.
  if (Type == cstCount || !IsDate)
    return FormatFloat(Format.empty() ? (InGroupRow ? D.GroupFormat : D.FooterFormat) : Format, double(Value));
  // For dates, a non-empty Format is a literal prefix, not a pattern. Example: cstMin, ftDate,
  // group row, empty Format gives "(MIN=" + DateToStr(value) + ")". In a footer it gives "MIN=" +
  // date with no ")".
  std::string Prefix = Format.empty() ? (InGroupRow ? D.GroupPrefix : D.FooterPrefix) : Format;
  std::string Suffix = InGroupRow && Format.empty() ? ")" : "";
  TDateTime When = double(Value);
  std::string Body = DataType == ftDate ? DateToStr(When) : DataType == ftTime ? TimeToStr(When) : DateTimeToStr(When);
  return Prefix + Body + Suffix;
}

int TzvDBTreeListColumn::GetValueVarType() {
  // No field reports unknown. Any field type not listed falls to string.
  if (!FField) return ColumnVarUnknown;
  switch (FField->DataType()) {
    case ftSmallint: return ColumnVarSmallint;
    case ftInteger:
    case ftWord:
    case ftAutoInc: return ColumnVarInteger;
    case ftBoolean: return ColumnVarBoolean;
    case ftFloat: return ColumnVarDouble;
    case ftCurrency:
    case ftBCD: return ColumnVarCurrency;
    case ftDate:
    case ftTime:
    case ftDateTime: return ColumnVarDate;
    default: return ColumnVarString;
  }
}

void TzvDBTreeListColumn::SetFieldEditText(TField* AField, const std::string& Text) {
  // AField must be non-null, since it is used at once. Non-date fields parse through SetText.
  TFieldType Type = AField->DataType();
  if (Type != ftDate && Type != ftTime && Type != ftDateTime) {
    AField->SetText(Text);
    return;
  }
  // Empty text clears a date field. Time fields parse with StrToTime. Date and date-time fields
  // use TextToDateOrToday.
  if (Text.empty())
    AField->Clear();
  else if (Type == ftTime)
    AField->SetAsDateTime(StrToTime(Text));
  else
    AField->SetAsDateTime(TextToDateOrToday(Text));
}

// ---- column operations ----

void TzvDBTreeListColumn::DoCustomDrawCell(TCanvas* ACanvas, TRect& ARect, TzvTreeListNode* ANode,
                                           bool ASelected, bool AFocused, bool ANewItemRow, bool FirstColumn,
                                           bool LastColumn, HBRUSH Brush, std::string& AText, TColor& AColor,
                                           TFont* AFont, TAlignment& AAlignment, bool& ADone) {
  // If the column's handler sets Done, the base drawing is skipped and ADone is reported to the
  // caller.
  if (OnCustomDraw) {
    bool Done = false;
    OnCustomDraw(this, ACanvas, ARect, ANode, this, AText, AFont, AColor, ASelected, AFocused, Done);
    if (Done) {
      ADone = true;
      return;
    }
  }
  TzvTreeListColumn::DoCustomDrawCell(ACanvas, ARect, ANode, ASelected, AFocused, ANewItemRow, FirstColumn,
                                      LastColumn, Brush, AText, AColor, AFont, AAlignment, ADone);
}

void TzvDBTreeListColumn::SetIndex(int Value) {
  TCustomzvDBTreeListControl* Control = GetDBTreeListControl();
  TDataLink* Link = Control ? Control->GetDataLink() : nullptr;
  // Under DefaultFields the columns follow the fields: the field moves first.
  if (Control && Control->GetDefaultFields() && Link && Link->Active() && FField) {
    auto* GridLink = dynamic_cast<TzvGridDataLink*>(Link);
    TField* At = GridLink ? GridLink->FieldByIndex(Value) : nullptr;
    FField->SetIndex(At ? At->Index() : FField->DataSet()->FieldCount() - 1);
  }
  TzvTreeListColumn::SetIndex(Value);
}

int TzvDBTreeListColumn::GetDefaultWidth() {
  TCustomzvDBTreeListControl* Control = GetDBTreeListControl();
  // Without a control the width falls back to 64, which is also the result when there is no
  // caption and no field.
  if (!Control) return 64;
  TCanvas* Canvas = Control->Canvas();
  HDC ScreenDC = nullptr;
  // Without a window handle the canvas borrows the screen DC. The guard detaches and releases it
  // on every exit.
  if (!Control->HandleAllocated()) {
    ScreenDC = GetDC(nullptr);
    Canvas->SetHandle(ScreenDC);
  }
  TScopeExit Release([&] {
    if (!ScreenDC) return;
    Canvas->SetHandle(nullptr);
    ReleaseDC(nullptr, ScreenDC);
  });
  int Result = 64;
  Canvas->Font()->Assign(Control->HeaderFont());
  std::string Text = Caption();
  // Caption width plus 6 for the header.
  if (!Text.empty()) Result = Canvas->TextWidth(Text) + 6;
  if (FField) {
    Canvas->Font()->Assign(IsFontAssigned() ? Font() : Control->Font());
    TEXTMETRIC Metric{};
    GetTextMetrics(Canvas->Handle(), &Metric);
    // Average digit width times the field's DisplayWidth, plus overhang and 4. Example: "0" 7 px
    // wide, overhang 0, DisplayWidth 10 gives 7*10+0+4 = 74, kept if it exceeds the caption width.
    int W = (Canvas->TextWidth("0") - Metric.tmOverhang) * FField->DisplayWidth() + Metric.tmOverhang + 4;
    Result = std::max(Result, W);
  }
  return Result;
}

void TzvDBTreeListColumn::RestoreDefaults() {
  // DisableGrouping is reset directly, without SetDisableGrouping, so no group change or Changed
  // call follows.
  TzvTreeListColumn::RestoreDefaults();
  FDisableGrouping = false;
  FSummaryGroupName.clear();
}
