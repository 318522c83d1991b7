#include "platform/db/paradox/PxVariant.h"

#include <cmath>

namespace zv::detail {

namespace {

constexpr double MSecsPerDayF = 86400000.0;

// Paradox dates count days from 0001-01-01 as day 1; times are milliseconds since midnight.
TDateTime DateTimeOfDays(int64_t Days) { return TDateTime(Days - DateDelta); }

TDateTime DateTimeOfMSecs(double MSecs) {
  double Days = std::floor(MSecs / MSecsPerDayF);
  double TimeOfDay = (MSecs - Days * MSecsPerDayF) / MSecsPerDayF;
  double Date = Days - DateDelta;
  return Date < 0 ? Date - TimeOfDay : Date + TimeOfDay;
}

void SplitDateTime(TDateTime Value, double& Day, double& TimeOfDay) {
  Day = std::trunc(Value);
  TimeOfDay = std::fabs(Value - Day);
}

Variant BcdVariant(double Value) {
  Currency C;
  return Currency::TryFromDouble(Value, C) ? Variant(C) : Variant(Value);
}

}  // namespace

Variant PxVariantOf(const TPxValue& V, TPxFieldType Type) {
  if (V.IsNull()) return Null();
  switch (Type) {
    case TPxFieldType::Alpha:
    case TPxFieldType::Memo:
    case TPxFieldType::Bytes:
    case TPxFieldType::Blob:
    case TPxFieldType::FmtMemo:
    case TPxFieldType::Ole:
    case TPxFieldType::Graphic: return Variant(V.AsText());
    case TPxFieldType::Short:
    case TPxFieldType::Long:
    case TPxFieldType::AutoInc: return Variant(int(V.AsInteger()));
    case TPxFieldType::Number:
    case TPxFieldType::Currency: return Variant(V.AsFloat());
    case TPxFieldType::BCD: return BcdVariant(V.AsFloat());
    case TPxFieldType::Logical: return Variant(V.AsBoolean());
    case TPxFieldType::Date: return VarFromDateTime(DateTimeOfDays(V.AsInteger()));
    case TPxFieldType::Time: return VarFromDateTime(double(V.AsInteger()) / MSecsPerDayF);
    case TPxFieldType::Timestamp: return VarFromDateTime(DateTimeOfMSecs(V.AsFloat()));
  }
  return Null();
}

void AssignPxVariant(Variant& Out, const TPxRawValue& Raw, TPxFieldType Type, const TCodePage& Page) {
  if (Raw.Kind == TPxValueKind::Null) {
    Out = Null();
    return;
  }
  switch (Type) {
    case TPxFieldType::Alpha:
    case TPxFieldType::Memo:
    case TPxFieldType::Bytes:
    case TPxFieldType::Blob:
    case TPxFieldType::FmtMemo:
    case TPxFieldType::Ole:
    case TPxFieldType::Graphic: {
      auto Fill = [&](std::string& Text) {
        if (Raw.Kind == TPxValueKind::Text)
          Page.ToUtf8(Raw.Data, Raw.Size, Text);
        else
          Text.assign(reinterpret_cast<const char*>(Raw.Data), Raw.Size);
      };
      // The string in Out is the Variant's own (StringPointer gives it in place), so it may be
      // written through: the dataset's buffer keeps a record's text where the last one's was.
      if (const std::string* Held = Out.StringPointer()) {
        Fill(*const_cast<std::string*>(Held));
        return;
      }
      std::string Text;
      Fill(Text);
      Out = Variant(std::move(Text));
      return;
    }
    case TPxFieldType::Short:
    case TPxFieldType::Long:
    case TPxFieldType::AutoInc: Out = Variant(int(Raw.Int)); return;
    case TPxFieldType::Number:
    case TPxFieldType::Currency: Out = Variant(Raw.Float); return;
    case TPxFieldType::BCD: Out = BcdVariant(Raw.Float); return;
    case TPxFieldType::Logical: Out = Variant(Raw.Int != 0); return;
    case TPxFieldType::Date: Out = VarFromDateTime(DateTimeOfDays(Raw.Int)); return;
    case TPxFieldType::Time: Out = VarFromDateTime(double(Raw.Int) / MSecsPerDayF); return;
    case TPxFieldType::Timestamp: Out = VarFromDateTime(DateTimeOfMSecs(Raw.Float)); return;
  }
  Out = Null();
}

TPxValue PxValueOf(const Variant& V, TPxFieldType Type) {
  if (V.IsNull() || V.IsEmpty()) return TPxValue();
  double Day, TimeOfDay;
  switch (Type) {
    case TPxFieldType::Alpha:
    case TPxFieldType::Memo: return TPxValue::Text(V.AsString());
    case TPxFieldType::Bytes:
    case TPxFieldType::Blob:
    case TPxFieldType::FmtMemo:
    case TPxFieldType::Ole:
    case TPxFieldType::Graphic: return TPxValue::Bytes(V.AsString());
    case TPxFieldType::Short:
    case TPxFieldType::Long:
    case TPxFieldType::AutoInc: return TPxValue::Integer(V.AsInt64());
    case TPxFieldType::Number:
    case TPxFieldType::Currency: return TPxValue::Float(V.AsDouble());
    case TPxFieldType::BCD: return TPxValue::Float(V.VarType() == varCurrency ? V.AsCurrency().ToDouble() : V.AsDouble());
    case TPxFieldType::Logical: return TPxValue::Boolean(V.AsBoolean());
    case TPxFieldType::Date:
      SplitDateTime(V.AsDateTime(), Day, TimeOfDay);
      return TPxValue::Date(int32_t(Day + DateDelta));
    case TPxFieldType::Time:
      SplitDateTime(V.AsDateTime(), Day, TimeOfDay);
      return TPxValue::Time(int32_t(std::llround(TimeOfDay * MSecsPerDayF)));
    case TPxFieldType::Timestamp:
      SplitDateTime(V.AsDateTime(), Day, TimeOfDay);
      return TPxValue::Timestamp((Day + DateDelta) * MSecsPerDayF + double(std::llround(TimeOfDay * MSecsPerDayF)));
  }
  return TPxValue();
}

}  // namespace zv::detail
