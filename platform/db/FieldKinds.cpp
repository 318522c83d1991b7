// The kinds of field: how each reads, writes, converts and shows its value.

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/base/Format.h"
#include "platform/base/Streams.h"
#include "platform/base/Strings.h"
#include "platform/base/SysUtils.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"

namespace {

TGraphicFieldAssignHook GraphicHook = nullptr;

// The value pointer of a field when it holds a value of the kind's type; nullptr for Null.
const Variant* Held(const Variant* P) { return P && !P->IsNull() && !P->IsEmpty() ? P : nullptr; }

}  // namespace

void SetGraphicFieldAssignHook(TGraphicFieldAssignHook Hook) { GraphicHook = Hook; }

// ---- TStringField ----

TStringField::TStringField(TComponent* AOwner) : TField(AOwner) {
  SetDataType(ftString);
  SetSize(20);
}

void TStringField::Publish(TPropertyList& L) { L.Property("Size", &TField::Size, &TField::SetSize, 20); }

std::string TStringField::AsString() const {
  const Variant* P = Held(ValuePtr());
  return P ? P->AsString() : std::string();
}

void TStringField::SetAsString(const std::string& Value) {
  if (Value.empty())
    Clear();
  else
    SetData(Variant(Utf8Truncate(Value, size_t(Size()))));
}

int TStringField::AsInteger() const {
  std::string S = AsString();
  return S.empty() ? 0 : StrToInt(S);
}
void TStringField::SetAsInteger(int Value) { SetAsString(IntToStr(Value)); }

double TStringField::AsFloat() const {
  std::string S = AsString();
  return S.empty() ? 0 : StrToFloat(S);
}
void TStringField::SetAsFloat(double Value) { SetAsString(FloatToStr(Value)); }

bool TStringField::AsBoolean() const {
  std::string S = AsString();
  if (S.empty()) return false;
  switch (S[0]) {
    case 'T': case 't': case 'Y': case 'y': return true;
    case 'F': case 'f': case 'N': case 'n': return false;
    default: throw EConvertError(Format("'%s' is not a valid boolean value", {S}));
  }
}
void TStringField::SetAsBoolean(bool Value) { SetAsString(Value ? "T" : "F"); }

TDateTime TStringField::AsDateTime() const {
  std::string S = AsString();
  return S.empty() ? 0 : StrToDateTime(S);
}
void TStringField::SetAsDateTime(TDateTime Value) { SetAsString(DateTimeToStr(Value)); }

Currency TStringField::AsCurrency() const {
  std::string S = AsString();
  return S.empty() ? Currency() : StrToCurr(S);
}
void TStringField::SetAsCurrency(Currency Value) { SetAsString(CurrToStr(Value)); }

// ---- TNumericField ----

TNumericField::TNumericField(TComponent* AOwner) : TField(AOwner) { SetAlignment(taRightJustify); }

void TNumericField::Publish(TPropertyList& L) {
  L.Property("Alignment", &TField::Alignment, &TField::SetAlignment, taRightJustify);
  L.Property("DisplayFormat", &TNumericField::DisplayFormat, &TNumericField::SetDisplayFormat);
  L.Property("EditFormat", &TNumericField::EditFormat, &TNumericField::SetEditFormat);
}

void TNumericField::SetDisplayFormat(const std::string& Value) {
  if (Value == FDisplayFormat) return;
  FDisplayFormat = Value;
  PropertyChanged(false);
}

void TNumericField::SetEditFormat(const std::string& Value) {
  if (Value == FEditFormat) return;
  FEditFormat = Value;
  PropertyChanged(false);
}

bool TNumericField::IsValidChar(char32_t Ch) const { return IsDigit(Ch) || Ch == '+' || Ch == '-'; }

// ---- TIntegerField and its narrower kinds ----

TIntegerField::TIntegerField(TComponent* AOwner) : TIntegerField(AOwner, ftInteger, INT32_MIN, INT32_MAX) {}

TIntegerField::TIntegerField(TComponent* AOwner, TFieldType DataType, int64_t TypeMin, int64_t TypeMax)
    : TNumericField(AOwner), FTypeMin(TypeMin), FTypeMax(TypeMax) {
  SetDataType(DataType);
}

void TIntegerField::Publish(TPropertyList& L) {
  L.Property("MaxValue", &TIntegerField::MaxValue, &TIntegerField::SetMaxValue, 0);
  L.Property("MinValue", &TIntegerField::MinValue, &TIntegerField::SetMinValue, 0);
}

void TIntegerField::CheckRange(int64_t Value) const {
  int64_t Min = FTypeMin, Max = FTypeMax;
  if (FMinValue != 0 || FMaxValue != 0) {
    Min = std::max<int64_t>(Min, FMinValue);
    Max = std::min<int64_t>(Max, FMaxValue);
  }
  if (Value < Min || Value > Max) RangeError(IntToStr(Value), IntToStr(Min), IntToStr(Max));
}

int TIntegerField::AsInteger() const {
  const Variant* P = Held(ValuePtr());
  return P ? P->AsInteger() : 0;
}

void TIntegerField::SetAsInteger(int Value) {
  CheckRange(Value);
  SetData(Variant(Value));
}

std::string TIntegerField::AsString() const {
  const Variant* P = Held(ValuePtr());
  return P ? IntToStr(P->AsInteger()) : std::string();
}

void TIntegerField::SetAsString(const std::string& Value) {
  if (Value.empty()) {
    Clear();
    return;
  }
  int64_t I = StrToInt64(Value);
  CheckRange(I);
  SetData(Variant(int(I)));
}

double TIntegerField::AsFloat() const { return AsInteger(); }

void TIntegerField::SetAsFloat(double Value) {
  if (!std::isfinite(Value)) throw EConvertError(Format("'%s' is not a valid integer value", {FloatToStr(Value)}));
  double R = std::round(Value);
  if (R < double(INT64_MIN) || R > double(INT64_MAX)) RangeError(FloatToStr(Value), IntToStr(FTypeMin), IntToStr(FTypeMax));
  CheckRange(int64_t(R));
  SetData(Variant(int(R)));
}

Currency TIntegerField::AsCurrency() const { return Currency(AsInteger()); }
void TIntegerField::SetAsCurrency(Currency Value) { SetAsFloat(Value.ToDouble()); }

void TIntegerField::GetText(std::string& Text, bool DisplayText) const {
  const Variant* P = Held(ValuePtr());
  if (!P) {
    Text.clear();
    return;
  }
  const std::string& Fmt = DisplayText ? DisplayFormat() : EditFormat();
  if (!Fmt.empty()) {
    Text = FormatFloat(Fmt, P->AsInteger());
    return;
  }
  // IntToStr's digits, written in place.
  char Digits[16];
  Text.assign(Digits, std::to_chars(Digits, Digits + sizeof Digits, P->AsInteger()).ptr);
}

// ---- TFloatField ----

TFloatField::TFloatField(TComponent* AOwner) : TNumericField(AOwner) { SetDataType(ftFloat); }

void TFloatField::Publish(TPropertyList& L) {
  L.Property("Currency", &TFloatField::Currency, &TFloatField::SetCurrency, false);
  L.Property("MaxValue", &TFloatField::MaxValue, &TFloatField::SetMaxValue);
  L.Property("MinValue", &TFloatField::MinValue, &TFloatField::SetMinValue);
  L.Property("Precision", &TFloatField::Precision, &TFloatField::SetPrecision, 15);
}

void TFloatField::SetCurrency(bool Value) {
  if (Value == FCurrency) return;
  FCurrency = Value;
  PropertyChanged(false);
}

void TFloatField::SetPrecision(int Value) {
  Value = std::clamp(Value, 2, 15);
  if (Value == FPrecision) return;
  FPrecision = Value;
  PropertyChanged(false);
}

double TFloatField::AsFloat() const {
  const Variant* P = Held(ValuePtr());
  return P ? P->AsDouble() : 0;
}

void TFloatField::SetAsFloat(double Value) {
  if ((FMinValue != 0 || FMaxValue != 0) && (Value < FMinValue || Value > FMaxValue))
    RangeError(FloatToStr(Value), FloatToStr(FMinValue), FloatToStr(FMaxValue));
  SetData(Variant(Value));
}

std::string TFloatField::AsString() const {
  const Variant* P = Held(ValuePtr());
  return P ? FloatToStr(P->AsDouble()) : std::string();
}

void TFloatField::SetAsString(const std::string& Value) {
  if (Value.empty())
    Clear();
  else
    SetAsFloat(StrToFloat(Value));
}

int TFloatField::AsInteger() const {
  double D = std::round(AsFloat());
  if (D < INT32_MIN || D > INT32_MAX) throw EConvertError(Format("'%s' is not a valid integer value", {AsString()}));
  return int(D);
}
void TFloatField::SetAsInteger(int Value) { SetAsFloat(Value); }

::Currency TFloatField::AsCurrency() const { return ::Currency::FromDouble(AsFloat()); }
void TFloatField::SetAsCurrency(::Currency Value) { SetAsFloat(Value.ToDouble()); }

bool TFloatField::IsValidChar(char32_t Ch) const {
  return TNumericField::IsValidChar(Ch) || Ch == char32_t(uint8_t(FormatSettings().DecimalSeparator)) || Ch == 'E' ||
         Ch == 'e';
}

void TFloatField::GetText(std::string& Text, bool DisplayText) const {
  const Variant* P = Held(ValuePtr());
  if (!P) {
    Text.clear();
    return;
  }
  double V = P->AsDouble();
  const std::string& Fmt = DisplayText ? DisplayFormat() : EditFormat();
  if (!Fmt.empty())
    Text = FormatFloat(Fmt, V);
  else if (FCurrency)
    Text = FloatToStrF(V, DisplayText ? ffCurrency : ffFixed, FPrecision, FormatSettings().CurrencyDecimals);
  else
    Text = FloatToStrF(V, ffGeneral, FPrecision, 0);
}

TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner) {
  SetDataType(ftCurrency);
  SetCurrency(true);
}

// ---- TBCDField ----

TBCDField::TBCDField(TComponent* AOwner) : TNumericField(AOwner) {
  SetDataType(ftBCD);
  SetSize(4);
}

void TBCDField::Publish(TPropertyList& L) {
  L.Property("Currency", &TBCDField::Currency, &TBCDField::SetCurrency, false);
  L.Property("Precision", &TBCDField::Precision, &TBCDField::SetPrecision, 0);
  L.Property("Size", &TField::Size, &TField::SetSize, 4);
}

void TBCDField::SetCurrency(bool Value) {
  if (Value == FCurrency) return;
  FCurrency = Value;
  PropertyChanged(false);
}

void TBCDField::SetPrecision(int Value) {
  Value = std::clamp(Value, 0, 32);
  if (Value == FPrecision) return;
  FPrecision = Value;
  PropertyChanged(false);
}

::Currency TBCDField::AsCurrency() const {
  const Variant* P = Held(ValuePtr());
  return P ? P->AsCurrency() : ::Currency();
}

void TBCDField::SetAsCurrency(::Currency Value) {
  if ((FMinValue != ::Currency() || FMaxValue != ::Currency()) && (Value < FMinValue || Value > FMaxValue))
    RangeError(CurrToStr(Value), CurrToStr(FMinValue), CurrToStr(FMaxValue));
  SetData(Variant(Value));
}

std::string TBCDField::AsString() const {
  const Variant* P = Held(ValuePtr());
  return P ? CurrToStr(P->AsCurrency()) : std::string();
}

void TBCDField::SetAsString(const std::string& Value) {
  if (Value.empty())
    Clear();
  else
    SetAsCurrency(StrToCurr(Value));
}

int TBCDField::AsInteger() const {
  double D = std::round(AsFloat());
  if (D < INT32_MIN || D > INT32_MAX) throw EConvertError(Format("'%s' is not a valid integer value", {AsString()}));
  return int(D);
}
void TBCDField::SetAsInteger(int Value) { SetAsCurrency(::Currency(Value)); }
double TBCDField::AsFloat() const { return AsCurrency().ToDouble(); }

void TBCDField::SetAsFloat(double Value) {
  ::Currency C;
  if (!::Currency::TryFromDouble(Value, C))
    throw EConvertError(Format("'%s' is not a valid BCD value", {FloatToStr(Value)}));
  SetAsCurrency(C);
}

bool TBCDField::IsValidChar(char32_t Ch) const {
  return TNumericField::IsValidChar(Ch) || Ch == char32_t(uint8_t(FormatSettings().DecimalSeparator));
}

void TBCDField::GetText(std::string& Text, bool DisplayText) const {
  const Variant* P = Held(ValuePtr());
  if (!P) {
    Text.clear();
    return;
  }
  ::Currency C = P->AsCurrency();
  const std::string& Fmt = DisplayText ? DisplayFormat() : EditFormat();
  if (!Fmt.empty())
    Text = FormatFloat(Fmt, C.ToDouble());
  else if (FCurrency)
    Text = FloatToStrF(C.ToDouble(), DisplayText ? ffCurrency : ffFixed, 18, FormatSettings().CurrencyDecimals);
  else
    Text = CurrToStr(C);
}

// ---- TBooleanField ----

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftBoolean); }

void TBooleanField::Publish(TPropertyList& L) {
  L.Property("DisplayValues", &TBooleanField::DisplayValues, &TBooleanField::SetDisplayValues, "True;False");
}

void TBooleanField::SetDisplayValues(const std::string& Value) {
  size_t Semi = Value.find(';');
  std::string TrueText = Value.substr(0, Semi);
  std::string FalseText = Semi == std::string::npos ? std::string() : Value.substr(Semi + 1);
  if (TrueText.empty() && FalseText.empty()) DatabaseError(Format("'%s' is not a valid boolean format", {Value}));
  FDisplayValues = Value;
  FTrueText = TrueText;
  FFalseText = FalseText;
  PropertyChanged(true);
}

bool TBooleanField::AsBoolean() const {
  const Variant* P = Held(ValuePtr());
  return P && P->AsBoolean();
}

void TBooleanField::SetAsBoolean(bool Value) { SetData(Variant(Value)); }

std::string TBooleanField::AsString() const {
  const Variant* P = Held(ValuePtr());
  if (!P) return std::string();
  return P->AsBoolean() ? FTrueText : FFalseText;
}

void TBooleanField::SetAsString(const std::string& Value) {
  if (Value.empty()) {
    Clear();
    return;
  }
  // A typed prefix of either text is enough ("t", "Tr").
  auto Starts = [&](const std::string& Text) {
    return !Text.empty() && AnsiStrLIComp(Text, Value, Utf8Length(Value)) == 0 && Utf8Length(Value) <= Utf8Length(Text);
  };
  if (Starts(FTrueText))
    SetAsBoolean(true);
  else if (Starts(FFalseText))
    SetAsBoolean(false);
  else
    throw EConvertError(Format("'%s' is not a valid boolean value for field '%s'", {Value, DisplayName()}));
}

int TBooleanField::DefaultDisplayWidth() const {
  return int(std::max(Utf8Length(FTrueText), Utf8Length(FFalseText)));
}

// ---- TDateTimeField and its date and time kinds ----

TDateTimeField::TDateTimeField(TComponent* AOwner) : TDateTimeField(AOwner, ftDateTime) {}

TDateTimeField::TDateTimeField(TComponent* AOwner, TFieldType DataType) : TField(AOwner) { SetDataType(DataType); }

void TDateTimeField::Publish(TPropertyList& L) {
  L.Property("DisplayFormat", &TDateTimeField::DisplayFormat, &TDateTimeField::SetDisplayFormat);
}

void TDateTimeField::SetDisplayFormat(const std::string& Value) {
  if (Value == FDisplayFormat) return;
  FDisplayFormat = Value;
  PropertyChanged(false);
}

TDateTime TDateTimeField::AsDateTime() const {
  const Variant* P = Held(ValuePtr());
  return P ? P->AsDateTime() : 0;
}

void TDateTimeField::SetAsDateTime(TDateTime Value) {
  if (!std::isfinite(Value)) throw EConvertError("Invalid date and time value");
  // A date keeps the day (the whole part, towards zero as the encoding counts), a time the time of day.
  if (DataType() == ftDate) Value = std::trunc(Value);
  if (DataType() == ftTime) Value = std::fabs(Value - std::trunc(Value));
  SetData(VarFromDateTime(Value));
}

double TDateTimeField::AsFloat() const { return AsDateTime(); }
void TDateTimeField::SetAsFloat(double Value) { SetAsDateTime(Value); }

std::string TDateTimeField::AsString() const {
  std::string S;
  GetText(S, false);
  return S;
}

void TDateTimeField::SetAsString(const std::string& Value) {
  if (Value.empty()) {
    Clear();
    return;
  }
  switch (DataType()) {
    case ftDate: SetAsDateTime(StrToDate(Value)); break;
    case ftTime: SetAsDateTime(StrToTime(Value)); break;
    default: SetAsDateTime(StrToDateTime(Value)); break;
  }
}

void TDateTimeField::GetText(std::string& Text, bool DisplayText) const {
  const Variant* P = Held(ValuePtr());
  if (!P) {
    Text.clear();
    return;
  }
  TDateTime V = P->AsDateTime();
  if (DisplayText && !FDisplayFormat.empty()) {
    Text = FormatDateTime(FDisplayFormat, V);
    return;
  }
  switch (DataType()) {
    case ftDate: Text = DateToStr(V); break;
    case ftTime: Text = TimeToStr(V); break;
    default: Text = DateTimeToStr(V); break;
  }
}

// ---- binary fields ----

TBinaryField::TBinaryField(TComponent* AOwner, TFieldType DataType) : TField(AOwner) {
  SetDataType(DataType);
  SetSize(16);
}

void TBinaryField::Publish(TPropertyList& L) { L.Property("Size", &TField::Size, &TField::SetSize, 16); }

std::string TBinaryField::AsString() const {
  const Variant* P = Held(ValuePtr());
  return P ? P->AsString() : std::string();
}

void TBinaryField::SetAsString(const std::string& Value) {
  if (Value.empty())
    Clear();
  else
    SetData(Variant(Value.substr(0, size_t(Size()))));
}

// ---- blob fields ----

TBlobField::TBlobField(TComponent* AOwner) : TField(AOwner) { SetDataType(ftBlob); }

void TBlobField::Publish(TPropertyList& L) { L.Property("BlobType", &TBlobField::BlobType, &TBlobField::SetBlobType); }

void TBlobField::SetBlobType(TBlobType Value) {
  if (Value < ftBlob || Value > ftTypedBinary) DatabaseError(Format("Field '%s' cannot hold that kind of blob", {DisplayName()}));
  CheckInactive();
  SetDataType(Value);
}

int TBlobField::BlobSize() const {
  const Variant* P = Held(ValuePtr());
  return P ? int(P->AsString().size()) : 0;
}

std::string TBlobField::AsString() const {
  const Variant* P = Held(ValuePtr());
  return P ? P->AsString() : std::string();
}

void TBlobField::SetAsString(const std::string& Value) {
  if (Value.empty())
    Clear();
  else
    SetData(Variant(Value));
}

void TBlobField::LoadFromStream(TStream* Stream) {
  std::string Data;
  char Chunk[16384];
  for (;;) {
    int64_t N = Stream->Read(Chunk, sizeof Chunk);
    if (N <= 0) break;
    Data.append(Chunk, size_t(N));
  }
  SetAsString(Data);
}

void TBlobField::SaveToStream(TStream* Stream) const {
  std::string Data = AsString();
  Stream->WriteBuffer(Data.data(), int64_t(Data.size()));
}

void TBlobField::LoadFromFile(const std::string& FileName) {
  TOwned<TFileStream> Stream(New<TFileStream>(FileName, fmOpenRead));
  LoadFromStream(Stream.get());
}

void TBlobField::SaveToFile(const std::string& FileName) const {
  TOwned<TFileStream> Stream(New<TFileStream>(FileName, fmCreate));
  SaveToStream(Stream.get());
}

void TBlobField::Assign(TPersistent* Source) {
  if (auto* Blob = dynamic_cast<TBlobField*>(Source)) {
    SetAsString(Blob->AsString());
    return;
  }
  if (auto* Lines = dynamic_cast<TStrings*>(Source)) {
    SetAsString(Lines->Text());
    return;
  }
  std::string Data;
  if (Source && GraphicHook && GraphicHook(Source, Data)) {
    if (Data.empty()) {
      Clear();
      return;
    }
    // A graphic field keeps its bitmap behind a header: 1, 0x0100, then the byte count that follows.
    if (DataType() == ftGraphic) {
      const auto Count = std::uint32_t(Data.size());
      const char Header[8] = {1, 0, 0, 1, char(Count & 0xFF), char((Count >> 8) & 0xFF), char((Count >> 16) & 0xFF),
                              char(Count >> 24)};
      Data.insert(0, Header, sizeof(Header));
    }
    SetAsString(Data);
    return;
  }
  TField::Assign(Source);
}

void TBlobField::GetText(std::string& Text, bool) const {
  std::string Name = ClassDescription();
  Text = '(';
  Text += IsNull() ? Name : UpperCase(Name);
  Text += ')';
}

TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner) { SetDataType(ftMemo); }

TGraphicField::TGraphicField(TComponent* AOwner) : TBlobField(AOwner) { SetDataType(ftGraphic); }
