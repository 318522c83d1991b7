#include "platform/db/paradox/ParadoxTypes.h"

int PxFieldWidth(TPxFieldType Type, int Size) noexcept {
  auto Fixed = [Size](int Width) { return Size == 0 || Size == Width ? Width : 0; };
  switch (Type) {
    case TPxFieldType::Alpha:
    case TPxFieldType::Bytes:
      return Size >= 1 && Size <= 255 ? Size : 0;
    case TPxFieldType::Memo:
    case TPxFieldType::Blob:
    case TPxFieldType::FmtMemo:
    case TPxFieldType::Ole:
    case TPxFieldType::Graphic:
      return Size >= 0 && Size <= 240 ? Size + 10 : 0;
    case TPxFieldType::BCD:
      return Size >= 0 && Size <= 32 ? 17 : 0;
    case TPxFieldType::Logical:
      return Fixed(1);
    case TPxFieldType::Short:
      return Fixed(2);
    case TPxFieldType::Date:
    case TPxFieldType::Long:
    case TPxFieldType::Time:
    case TPxFieldType::AutoInc:
      return Fixed(4);
    case TPxFieldType::Currency:
    case TPxFieldType::Number:
    case TPxFieldType::Timestamp:
      return Fixed(8);
  }
  return 0;
}

bool PxIsBlobType(TPxFieldType Type) noexcept {
  switch (Type) {
    case TPxFieldType::Memo:
    case TPxFieldType::Blob:
    case TPxFieldType::FmtMemo:
    case TPxFieldType::Ole:
    case TPxFieldType::Graphic:
      return true;
    default:
      return false;
  }
}

bool PxIsFieldTypeCode(uint8_t Code) noexcept {
  switch (Code) {
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x09: case 0x0C: case 0x0D:
    case 0x0E: case 0x0F: case 0x10: case 0x14: case 0x15: case 0x16: case 0x17: case 0x18:
      return true;
    default:
      return false;
  }
}

const char* PxFieldTypeName(TPxFieldType Type) noexcept {
  switch (Type) {
    case TPxFieldType::Alpha: return "alpha";
    case TPxFieldType::Date: return "date";
    case TPxFieldType::Short: return "short";
    case TPxFieldType::Long: return "long integer";
    case TPxFieldType::Currency: return "currency";
    case TPxFieldType::Number: return "number";
    case TPxFieldType::Logical: return "logical";
    case TPxFieldType::Memo: return "memo";
    case TPxFieldType::Blob: return "binary";
    case TPxFieldType::FmtMemo: return "formatted memo";
    case TPxFieldType::Ole: return "OLE";
    case TPxFieldType::Graphic: return "graphic";
    case TPxFieldType::Time: return "time";
    case TPxFieldType::Timestamp: return "timestamp";
    case TPxFieldType::AutoInc: return "autoincrement";
    case TPxFieldType::BCD: return "BCD";
    case TPxFieldType::Bytes: return "bytes";
  }
  return "unknown";
}
