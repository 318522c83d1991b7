#pragma once
// Paradox values as the Variants a dataset's fields hold, and back:
//   Alpha, Memo                         string (UTF-8)
//   Bytes, Blob, FmtMemo, Ole, Graphic  string (the raw bytes)
//   Short, Long, AutoInc                integer
//   Number, Currency                    double
//   BCD                                 currency, or double when the value does not fit one
//   Logical                             Boolean
//   Date, Time, Timestamp               date (TDateTime)
// A Null value is Null; Null and Empty Variants become Null values.

#include "platform/base/Variants.h"
#include "platform/db/paradox/CodePage.h"
#include "platform/db/paradox/ParadoxFormat.h"
#include "platform/db/paradox/ParadoxTypes.h"

namespace zv::detail {

Variant PxVariantOf(const TPxValue& Value, TPxFieldType Type);
TPxValue PxValueOf(const Variant& Value, TPxFieldType Type);

// Sets Out to what PxVariantOf gives for the value Raw stands for, without making that value first:
// Raw as ReadFieldValue reads it, or a blob field's bytes as Text (memo) or Bytes. Text and bytes go
// into the string Out holds when it holds one, which keeps its capacity.
void AssignPxVariant(Variant& Out, const TPxRawValue& Raw, TPxFieldType Type, const TCodePage& Page);

}  // namespace zv::detail
