// The date, time, spin, currency and calculator columns with their editors.

#include "grid/zvGrClms.h"

#include "editors/zvGrDate.h"
#include "platform/base/DateTime.h"
#include "platform/base/Format.h"
#include "platform/base/Guards.h"

// ==== the date column ====

TzvDBTreeListDateColumn::TzvDBTreeListDateColumn(TComponent* AOwner) : TzvDBTreeListDropDownColumn(AOwner) {}

void TzvDBTreeListDateColumn::Publish(TPropertyList& L) {
  using C = TzvDBTreeListDateColumn;
  L.Property("DateButtons", &C::DateButtons, &C::SetDateButtons, TDateButtons{btnToday, btnClear});
  L.Property("DateOnError", &C::DateOnError, &C::SetDateOnError, deToday);
  L.Property("DateValidation", &C::DateValidation, &C::SetDateValidation, false);
  L.Property("SaveTime", &C::SaveTime, &C::SetSaveTime, true);
  L.Property("UseEditMask", &C::UseEditMask, &C::SetUseEditMask, false);
  PublishPopupBorder(L);
  L.Property("OnDateValidateInput", &C::OnDateValidateInput);
}

void TzvDBTreeListDateColumn::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TzvDBTreeListDateColumn*>(Source);
  if (!Other) {
    TzvDBTreeListDropDownColumn::Assign(Source);
    return;
  }
  TUpdateScope<TCustomzvTreeListControl> Update(TreeList());
  TzvDBTreeListDropDownColumn::Assign(Source);
  FDateButtons = Other->FDateButtons;
  FDateOnError = Other->FDateOnError;
  FDateValidation = Other->FDateValidation;
  FUseEditMask = Other->FUseEditMask;
  FSaveTime = Other->FSaveTime;
}

void TzvDBTreeListDateColumn::RestoreDefaults() {
  TzvDBTreeListDropDownColumn::RestoreDefaults();
  FDateButtons = {btnToday, btnClear};
  FDateOnError = deToday;
  FDateValidation = false;
  FSaveTime = true;
  FUseEditMask = false;
}

TClass TzvDBTreeListDateColumn::GetEditorClass() { return TzvInplaceDBTreeListDateEdit::StaticClass(); }

// ==== the time column ====

void TzvDBTreeListTimeColumn::Publish(TPropertyList& L) {
  using C = TzvDBTreeListTimeColumn;
  L.Property("UseCtrlIncrement", &C::UseCtrlIncrement, &C::SetUseCtrlIncrement, false);
}

void TzvDBTreeListTimeColumn::Assign(TPersistent* Source) {
  TzvDBTreeListColumn::Assign(Source);
  if (auto* Other = dynamic_cast<TzvDBTreeListTimeColumn*>(Source)) FUseCtrlIncrement = Other->FUseCtrlIncrement;
}

void TzvDBTreeListTimeColumn::RestoreDefaults() {
  TzvDBTreeListColumn::RestoreDefaults();
  FUseCtrlIncrement = false;
}

TClass TzvDBTreeListTimeColumn::GetEditorClass() { return TzvInplaceDBTreeListTimeEdit::StaticClass(); }

void TzvDBTreeListTimeColumn::GetFieldEditText(TField* AField, std::string& Text) {
  if (AField && (AField->DataType() == ftTime || AField->DataType() == ftDateTime)) {
    Text = AField->IsNull() ? std::string() : FormatDateTime("hh:nn:ss", AField->AsDateTime());
    return;
  }
  TzvDBTreeListColumn::GetFieldEditText(AField, Text);
}

void TzvDBTreeListTimeColumn::SetFieldEditText(TField* AField, const std::string& Text) {
  if (AField->DataType() == ftDateTime && !Text.empty()) {
    // The date part of the record stays; only the time is typed.
    const TDateTime Time = StrToTime(Text);
    const TDateTime Day = AField->IsNull() ? 0 : TDateTime(TruncDate(AField->AsDateTime()));
    AField->SetAsDateTime(Day + Time);
    return;
  }
  TzvDBTreeListColumn::SetFieldEditText(AField, Text);
}

// ==== bounds of the spin and currency columns ====

double TzvColumnBounds::FieldBound(TField* Field, bool Max) {
  if (auto* I = dynamic_cast<TIntegerField*>(Field)) return Max ? I->MaxValue() : I->MinValue();
  if (auto* F = dynamic_cast<TFloatField*>(Field)) {
    // No more digits than the field shows.
    const double Value = Max ? F->MaxValue() : F->MinValue();
    return StrToFloat(FloatToStrF(Value, ffGeneral, F->Precision(), F->Precision()));
  }
  if (auto* B = dynamic_cast<TBCDField*>(Field)) return (Max ? B->MaxValue() : B->MinValue()).ToDouble();
  return 0;
}

double TzvColumnBounds::Get(TField* Field, bool Max) const {
  if (Assigned & (Max ? 2 : 1)) return Max ? MaxValue : MinValue;
  return FieldBound(Field, Max);
}

void TzvColumnBounds::Set(bool Max, double Value) noexcept {
  const uint8_t Bit = Max ? 2 : 1;
  double& Stored = Max ? MaxValue : MinValue;
  if ((Assigned & Bit) && Stored == Value) return;
  Stored = Value;
  Assigned |= Bit;
}

bool TzvColumnBounds::IsStored(TField* Field, bool Max) const {
  if (!(Assigned & (Max ? 2 : 1))) return false;
  return (Max ? MaxValue : MinValue) != FieldBound(Field, Max);
}

// ==== the spin column ====

TzvDBTreeListSpinColumn::TzvDBTreeListSpinColumn(TComponent* AOwner) : TzvDBTreeListColumn(AOwner) {}

void TzvDBTreeListSpinColumn::Publish(TPropertyList& L) {
  using C = TzvDBTreeListSpinColumn;
  L.Property("EditorEnabled", &C::EditorEnabled, &C::SetEditorEnabled, true);
  L.Property("Increment", &C::Increment, &C::SetIncrement).Stored(&C::IsIncrementStored);
  L.Property("MinValue", &C::GetMinValue, &C::SetMinValue).Stored(&C::IsMinValueStored);
  L.Property("MaxValue", &C::GetMaxValue, &C::SetMaxValue).Stored(&C::IsMaxValueStored);
  L.Property("UseCtrlIncrement", &C::UseCtrlIncrement, &C::SetUseCtrlIncrement, false);
}

TzvSpinValueType TzvDBTreeListSpinColumn::GetValueType() {
  return dynamic_cast<TFloatField*>(Field()) || dynamic_cast<TBCDField*>(Field()) ? spvFloat : spvInteger;
}

void TzvDBTreeListSpinColumn::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TzvDBTreeListSpinColumn*>(Source);
  if (!Other) {
    TzvDBTreeListColumn::Assign(Source);
    return;
  }
  TUpdateScope<TCustomzvTreeListControl> Update(TreeList());
  TzvDBTreeListColumn::Assign(Source);
  // The source's effective bounds become this column's own.
  SetMinValue(Other->GetMinValue());
  SetMaxValue(Other->GetMaxValue());
  FEditorEnabled = Other->FEditorEnabled;
  FIncrement = Other->FIncrement;
  FUseCtrlIncrement = Other->FUseCtrlIncrement;
}

void TzvDBTreeListSpinColumn::RestoreDefaults() {
  TzvDBTreeListColumn::RestoreDefaults();
  FBounds.Reset();
  FIncrement = 1.0;
  FEditorEnabled = true;
  FUseCtrlIncrement = false;
}

TClass TzvDBTreeListSpinColumn::GetEditorClass() { return TzvInplaceDBTreeListSpinEdit::StaticClass(); }

// ==== the currency column ====

TzvDBTreeListCurrencyColumn::TzvDBTreeListCurrencyColumn(TComponent* AOwner) : TzvDBTreeListColumn(AOwner) {}

void TzvDBTreeListCurrencyColumn::Publish(TPropertyList& L) {
  using C = TzvDBTreeListCurrencyColumn;
  L.Property("DecimalPlaces", &C::DecimalPlaces, &C::SetDecimalPlaces, 2u);
  L.Property("MinValue", &C::GetMinValue, &C::SetMinValue).Stored(&C::IsMinValueStored);
  L.Property("MaxValue", &C::GetMaxValue, &C::SetMaxValue).Stored(&C::IsMaxValueStored);
}

void TzvDBTreeListCurrencyColumn::Assign(TPersistent* Source) {
  TzvDBTreeListColumn::Assign(Source);
  auto* Other = dynamic_cast<TzvDBTreeListCurrencyColumn*>(Source);
  if (!Other) return;
  FDecimalPlaces = Other->FDecimalPlaces;
  SetMinValue(Other->GetMinValue());
  SetMaxValue(Other->GetMaxValue());
}

void TzvDBTreeListCurrencyColumn::RestoreDefaults() {
  TzvDBTreeListColumn::RestoreDefaults();
  FDecimalPlaces = 2;
  FBounds.Reset();
}

TClass TzvDBTreeListCurrencyColumn::GetEditorClass() { return TzvInplaceDBTreeListCurrencyEdit::StaticClass(); }

// ==== the calculator column ====

TzvDBTreeListCalcColumn::TzvDBTreeListCalcColumn(TComponent* AOwner) : TzvDBTreeListDropDownColumn(AOwner) {}

void TzvDBTreeListCalcColumn::Publish(TPropertyList& L) {
  using C = TzvDBTreeListCalcColumn;
  L.Property("BeepOnError", &C::BeepOnError, &C::SetBeepOnError, true);
  L.Property("ButtonStyle", &C::ButtonStyle, &C::SetButtonStyle, bsStandard);
  L.Property("Precision", &C::Precision, &C::SetPrecision, uint8_t(13));
  L.Property("ShowButtonFrame", &C::ShowButtonFrame, &C::SetShowButtonFrame, false);
  PublishPopupBorder(L);
  L.Property("QuickClose", &C::QuickClose, &C::SetQuickClose, false);
}

void TzvDBTreeListCalcColumn::Assign(TPersistent* Source) {
  TzvDBTreeListDropDownColumn::Assign(Source);
  auto* Other = dynamic_cast<TzvDBTreeListCalcColumn*>(Source);
  if (!Other) return;
  FBeepOnError = Other->FBeepOnError;
  FButtonStyle = Other->FButtonStyle;
  FPrecision = Other->FPrecision;
  FShowButtonFrame = Other->FShowButtonFrame;
  FQuickClose = Other->FQuickClose;
}

void TzvDBTreeListCalcColumn::RestoreDefaults() {
  TzvDBTreeListDropDownColumn::RestoreDefaults();
  FBeepOnError = true;
  FButtonStyle = bsStandard;
  FPrecision = 13;
  FShowButtonFrame = false;
  FQuickClose = false;
}

TClass TzvDBTreeListCalcColumn::GetEditorClass() { return TzvInplaceDBTreeListCalcEdit::StaticClass(); }

// ==== the editors ====

// The date editor.
void TzvInplaceDBTreeListDateEdit::ApplyPickedDate(TObject* Sender) {
  auto* C = GetColumn();
  if (!C || Sender != DatePopup() || !C->GetField() || !CanModify()) return;
  TDateTime D = DatePopup()->GetSelStart();
  if (D != NullDate) {
    TField* Field = C->GetField();
    if (Field->DataType() == ftDateTime && C->SaveTime() && !Field->IsNull()) D += ExtractTime(Field->AsDateTime());
    SetUnmaskedText(DateTimeToStr(D));
  } else {
    SetUnmaskedText(std::string());
  }
  SetModified(true);
}
void TzvInplaceDBTreeListDateEdit::DoDateValidateInput(const std::string& Text, TDateTime& Date,
                                                       std::string& Message, bool& Error) {
  auto* C = GetColumn();
  if (C && C->OnDateValidateInput) C->OnDateValidateInput(C, Text, Date, Message, Error);
}
TDateOnError TzvInplaceDBTreeListDateEdit::GetDateOnError() {
  auto* C = GetColumn();
  return C ? C->DateOnError() : TzvInplaceDateEdit::GetDateOnError();
}
bool TzvInplaceDBTreeListDateEdit::GetDateValidation() {
  auto* C = GetColumn();
  return C ? C->DateValidation() : TzvInplaceDateEdit::GetDateValidation();
}
bool TzvInplaceDBTreeListDateEdit::HasTodayButton() {
  auto* C = GetColumn();
  return C ? C->DateButtons().Contains(btnToday) : TzvInplaceDateEdit::HasTodayButton();
}
bool TzvInplaceDBTreeListDateEdit::HasClearButton() {
  auto* C = GetColumn();
  if (!C) return TzvInplaceDateEdit::HasClearButton();
  return C->DateButtons().Contains(btnClear) && !(C->GetField() && C->GetField()->Required());
}
bool TzvInplaceDBTreeListDateEdit::GetUseEditMask() {
  auto* C = GetColumn();
  return C ? C->UseEditMask() : TzvInplaceDateEdit::GetUseEditMask();
}
TzvPopupBorder TzvInplaceDBTreeListDateEdit::GetPopupBorder() {
  auto* C = GetColumn();
  return C ? C->PopupBorder() : TzvInplaceDateEdit::GetPopupBorder();
}
void TzvInplaceDBTreeListDateEdit::DoEditButtonClick() {
  if (auto* C = GetColumn()) C->DoEditButtonClick(C);
}
bool TzvInplaceDBTreeListDateEdit::GetReadOnly() {
  if (TzvInplaceDateEdit::GetReadOnly()) return true;
  auto* C = GetColumn();
  return C && C->ReadOnly();
}

// The time editor.
bool TzvInplaceDBTreeListTimeEdit::GetUseCtrlIncrement() {
  auto* C = GetColumn();
  return C ? C->UseCtrlIncrement() : TzvInplaceTimeEdit::GetUseCtrlIncrement();
}
bool TzvInplaceDBTreeListTimeEdit::GetReadOnly() {
  if (TzvInplaceTimeEdit::GetReadOnly()) return true;
  auto* C = GetColumn();
  return C && C->ReadOnly();
}

// The spin editor.
bool TzvInplaceDBTreeListSpinEdit::GetEditorEnabled() {
  auto* C = GetColumn();
  return C ? C->EditorEnabled() : TzvInplaceSpinEdit::GetEditorEnabled();
}
TzvSpinValueType TzvInplaceDBTreeListSpinEdit::GetValueType() {
  auto* C = GetColumn();
  return C ? C->GetValueType() : TzvInplaceSpinEdit::GetValueType();
}
long double TzvInplaceDBTreeListSpinEdit::GetIncrement() {
  auto* C = GetColumn();
  return C ? C->Increment() : TzvInplaceSpinEdit::GetIncrement();
}
long double TzvInplaceDBTreeListSpinEdit::GetMinValue() {
  auto* C = GetColumn();
  return C ? C->GetMinValue() : TzvInplaceSpinEdit::GetMinValue();
}
long double TzvInplaceDBTreeListSpinEdit::GetMaxValue() {
  auto* C = GetColumn();
  return C ? C->GetMaxValue() : TzvInplaceSpinEdit::GetMaxValue();
}
bool TzvInplaceDBTreeListSpinEdit::GetUseCtrlIncrement() {
  auto* C = GetColumn();
  return C ? C->UseCtrlIncrement() : TzvInplaceSpinEdit::GetUseCtrlIncrement();
}
bool TzvInplaceDBTreeListSpinEdit::GetReadOnly() {
  if (TzvInplaceSpinEdit::GetReadOnly()) return true;
  auto* C = GetColumn();
  return C && C->ReadOnly();
}

// The currency editor.
int TzvInplaceDBTreeListCurrencyEdit::GetDecimalPlaces() {
  auto* C = GetColumn();
  return C ? int(C->DecimalPlaces()) : TzvInplaceCurrencyEdit::GetDecimalPlaces();
}
long double TzvInplaceDBTreeListCurrencyEdit::GetMinValue() {
  auto* C = GetColumn();
  return C ? C->GetMinValue() : TzvInplaceCurrencyEdit::GetMinValue();
}
long double TzvInplaceDBTreeListCurrencyEdit::GetMaxValue() {
  auto* C = GetColumn();
  return C ? C->GetMaxValue() : TzvInplaceCurrencyEdit::GetMaxValue();
}
bool TzvInplaceDBTreeListCurrencyEdit::GetReadOnly() {
  if (TzvInplaceCurrencyEdit::GetReadOnly()) return true;
  auto* C = GetColumn();
  return C && C->ReadOnly();
}

// The calculator editor.
TzvButtonStyle TzvInplaceDBTreeListCalcEdit::GetButtonStyle() {
  auto* C = GetColumn();
  return C ? C->ButtonStyle() : TzvInplaceCalcEdit::GetButtonStyle();
}
bool TzvInplaceDBTreeListCalcEdit::GetShowButtonFrame() {
  auto* C = GetColumn();
  return C ? C->ShowButtonFrame() : TzvInplaceCalcEdit::GetShowButtonFrame();
}
std::uint8_t TzvInplaceDBTreeListCalcEdit::GetPrecision() {
  auto* C = GetColumn();
  return C ? C->Precision() : TzvInplaceCalcEdit::GetPrecision();
}
bool TzvInplaceDBTreeListCalcEdit::GetQuickClose() {
  auto* C = GetColumn();
  return C ? C->QuickClose() : TzvInplaceCalcEdit::GetQuickClose();
}
TzvPopupBorder TzvInplaceDBTreeListCalcEdit::GetPopupBorder() {
  auto* C = GetColumn();
  return C ? C->PopupBorder() : TzvInplaceCalcEdit::GetPopupBorder();
}
void TzvInplaceDBTreeListCalcEdit::DoEditButtonClick() {
  if (auto* C = GetColumn()) C->DoEditButtonClick(C);
}
bool TzvInplaceDBTreeListCalcEdit::GetReadOnly() {
  if (TzvInplaceCalcEdit::GetReadOnly()) return true;
  auto* C = GetColumn();
  return C && C->ReadOnly();
}
