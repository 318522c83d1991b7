/*
 * Reads, checks and builds the fixed-layout headers of Paradox table and primary-index files, and
 * converts single field values between TPxValue and their bytes in a record. ReadTableHeader
 * checks a header image against the file's size and returns a TPxHeader whose field definitions
 * and names have been converted through the table's code page. BuildTableHeader and
 * BuildIndexHeader lay out a fresh image from a TPxHeader, and both finish with PatchTableHeader,
 * which writes only the counts and block pointers and so can also refresh an existing image.
 * Numbers are stored big-endian with the sign bit flipped, or with every bit inverted for negative
 * doubles, so the byte order of stored values follows numeric order. A field whose bytes are all
 * zero reads as null, so the encoders keep every non-null value away from all-zero bytes.
 */
#include "platform/db/paradox/ParadoxFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/db/DBError.h"

namespace zv::detail {

namespace {

// Fixed header offsets (the first 0x58 bytes are common to every version and file type).
enum : size_t {
  HRecordSize = 0x00,
  HHeaderSize = 0x02,
  HFileType = 0x04,
  HMaxTableSize = 0x05,
  HRecordCount = 0x06,
  HUsedBlocks = 0x0A,
  HFileBlocks = 0x0C,
  HFirstBlock = 0x0E,
  HLastBlock = 0x10,
  HIndexRoot = 0x1E,
  HIndexLevels = 0x20,
  HFieldCount = 0x21,
  HKeyFieldCount = 0x23,
  HEncryption1 = 0x25,
  HWriteProtected = 0x38,
  HFileVersion = 0x39,
  HMaxBlocks = 0x3A,
  HAutoIncrement = 0x49,
  HCommonEnd = 0x58,
  // Data files of version 4 and later continue with these.
  HFileVersion2 = 0x58,
  HFileVersion3 = 0x5A,
  HEncryption2 = 0x5C,
  HHighFieldId = 0x64,
  HFieldCount2 = 0x68,
  HCodePage = 0x6A,
  HExtendedEnd = 0x78,
};

// Header images are sized in whole multiples of this: an end offset of 0x19C becomes 0x800, and
// one of 0x900 becomes 0x1000.
constexpr size_t HeaderGranule = 0x800;
// Written after the field numbers; sizeof counts the terminating NUL, so six bytes are copied.
constexpr const char SortOrderName[] = "ascii";

[[noreturn]] void Damaged(const std::string& Path, const std::string& Problem) {
  DatabaseError("Table '" + Path + "' is damaged or not a Paradox table: " + Problem);
}

// Only these codes pass; any other value in the header's block-size byte makes the table count as
// damaged.
bool ValidBlockSizeCode(uint8_t Code) { return Code == 1 || Code == 2 || Code == 3 || Code == 4 || Code == 8 || Code == 16 || Code == 32; }

// Length of the table-name area that precedes the field names: 261 bytes from version 0x0C on, 79
// before.
size_t TableNameLength(uint8_t Version) { return Version >= 0x0C ? 261 : 79; }

// Field names follow the field descriptors, a table-name pointer, one pointer per field and the table
// name itself; the name area's length depends on the version, so both lengths are tried.
bool ReadNames(const uint8_t* Data, size_t Limit, size_t Start, size_t Count, std::vector<std::string>& Names) {
  // Cleared so that the second attempt, with the other name-area length, does not keep names from
  // the first.
  Names.clear();
  size_t Pos = Start;
  for (size_t I = 0; I < Count; ++I) {
    if (Pos >= Limit) return false;
    const void* End = std::memchr(Data + Pos, 0, Limit - Pos);
    if (!End) return false;
    size_t Length = static_cast<const uint8_t*>(End) - (Data + Pos);
    // An empty name, a missing NUL before Limit or a control byte below 0x20 all reject the
    // attempt; this is what lets a wrong guess of the name-area length be caught.
    if (Length == 0) return false;
    for (size_t J = 0; J < Length; ++J)
      if (Data[Pos + J] < 0x20) return false;
    Names.emplace_back(reinterpret_cast<const char*>(Data + Pos), Length);
    Pos += Length + 1;
  }
  return true;
}

// Folds only ASCII a–z, so names that differ only in the case of other characters count as
// different.
bool SameNameIgnoringCase(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I) {
    char X = A[I], Y = B[I];
    if (X >= 'a' && X <= 'z') X = char(X - 32);
    if (Y >= 'a' && Y <= 'z') Y = char(Y - 32);
    if (X != Y) return false;
  }
  return true;
}

[[noreturn]] void CannotHold(const TPxFieldDef& Field, const char* What) {
  DatabaseError("Field '" + Field.Name + "' (" + PxFieldTypeName(Field.Type) + ") cannot hold " + What);
}

int64_t IntegerOf(const TPxFieldDef& Field, const TPxValue& Value) {
  switch (Value.Kind()) {
    case TPxValueKind::Integer:
    case TPxValueKind::Boolean:
    case TPxValueKind::Date:
    case TPxValueKind::Time:
      return Value.AsInteger();
    case TPxValueKind::Float: {
      double F = Value.AsFloat();
      // A float is accepted only when it is whole and below about 2^63 in size, so the conversion
      // to int64_t stays in range: 3.0 gives 3, while 3.5 or infinity raises.
      if (std::isfinite(F) && F == std::trunc(F) && std::fabs(F) < 9.2e18) return int64_t(F);
      CannotHold(Field, "a fractional value");
    }
    default:
      CannotHold(Field, "this kind of value");
  }
}

// Integer, Float and Timestamp values are accepted; Date, Time and Boolean values raise here.
double FloatOf(const TPxFieldDef& Field, const TPxValue& Value) {
  switch (Value.Kind()) {
    case TPxValueKind::Integer:
    case TPxValueKind::Float:
    case TPxValueKind::Timestamp: {
      double F = Value.AsFloat();
      if (!std::isfinite(F)) CannotHold(Field, "an infinite or undefined number");
      return F;
    }
    default:
      CannotHold(Field, "this kind of value");
  }
}

void PutSigned(uint8_t* Out, int64_t V, int Bytes, const TPxFieldDef& Field) {
  // The range is symmetric, so the most negative value is refused: for 2 bytes Limit is 32767, and
  // -32768 would encode as 00 00, which reads back as null.
  int64_t Limit = (int64_t(1) << (Bytes * 8 - 1)) - 1;
  if (V < -Limit || V > Limit) CannotHold(Field, ("the value " + std::to_string(V)).c_str());
  // Flipping the top bit of the width makes the encoding order-preserving: with 2 bytes, 1 becomes
  // 80 01 and -1 becomes 7F FF (only the low Bytes bytes of U are written).
  uint64_t U = uint64_t(V) ^ (uint64_t(1) << (Bytes * 8 - 1));
  for (int I = Bytes - 1; I >= 0; --I, U >>= 8) Out[I] = uint8_t(U);
}

// The size byte of a field descriptor.
uint8_t DescriptorSize(const TPxFieldDef& F) {
  // Blob types store their size plus 10 (ReadTableHeader subtracts 10 again), BCD stores its
  // digits after the point, and every other type stores its width.
  if (PxIsBlobType(F.Type)) return uint8_t(F.Size + 10);
  if (F.Type == TPxFieldType::BCD) return uint8_t(F.Size);
  return uint8_t(PxFieldWidth(F.Type, F.Size));
}

bool AllZero(const uint8_t* P, size_t Count) {
  for (size_t I = 0; I < Count; ++I)
    if (P[I]) return false;
  return true;
}

// Undoes PutSigned: 80 01 gives 0x8001, which the flip turns into 1; 7F FF gives 0xFFFF, which
// sign-extends to -1.
int64_t GetSigned(const uint8_t* In, int Bytes) {
  uint64_t U = 0;
  for (int I = 0; I < Bytes; ++I) U = (U << 8) | In[I];
  U ^= uint64_t(1) << (Bytes * 8 - 1);
  // Sign-extend from Bytes*8 bits.
  int Shift = 64 - Bytes * 8;
  return int64_t(U << Shift) >> Shift;
}

void PutDouble(uint8_t* Out, double F) {
  uint64_t Bits;
  std::memcpy(&Bits, &F, 8);
  // A negative double has every bit inverted, and any other double has its sign bit set: 1.0
  // (0x3FF0…) is stored as BF F0 00…, and +0.0 as 80 00…, so zero is never all-zero and never
  // reads as null.
  Bits = (Bits >> 63) ? ~Bits : Bits | (uint64_t(1) << 63);
  for (int I = 7; I >= 0; --I, Bits >>= 8) Out[I] = uint8_t(Bits);
}

double GetDouble(const uint8_t* In) {
  uint64_t Bits = 0;
  for (int I = 0; I < 8; ++I) Bits = (Bits << 8) | In[I];
  // A set top bit marks a value stored as non-negative, so only that bit is cleared; otherwise the
  // bits were inverted and are inverted back.
  Bits = (Bits >> 63) ? Bits & ~(uint64_t(1) << 63) : ~Bits;
  double F;
  std::memcpy(&F, &Bits, 8);
  return F;
}

// BCD: a sign-and-scale byte (bit 7 set when positive, the low six bits the digits after the point),
// then 32 decimal digits as nibbles, most significant first; a negative value has its nibbles inverted.
constexpr int BcdDigits = 32;

void PutBcd(uint8_t* Out, double F, const TPxFieldDef& Field) {
  int Scale = Field.Size;
  char Text[400];
  // Formats the magnitude with Scale digits after the point and keeps only the digits: with Scale
  // 2, -12.5 gives "12.50" and then "1250".
  int Length = std::snprintf(Text, sizeof Text, "%.*f", Scale, std::fabs(F));
  if (Length <= 0 || Length >= int(sizeof Text)) CannotHold(Field, "this number");
  std::string Digits;
  for (int I = 0; I < Length; ++I)
    if (Text[I] >= '0' && Text[I] <= '9') Digits += Text[I];
  size_t First = Digits.find_first_not_of('0');
  // More than 32 significant digits raises; beyond that limit only leading zeros can be dropped,
  // which the next line does.
  if (First != std::string::npos && Digits.size() - First > size_t(BcdDigits)) CannotHold(Field, "a number this large");
  if (Digits.size() > size_t(BcdDigits)) Digits.erase(0, Digits.size() - BcdDigits);
  Digits.insert(0, BcdDigits - Digits.size(), '0');
  // Negative only when a nonzero digit remains, so -0.0, or a value that rounds to zero, is stored
  // with the positive sign byte.
  bool Negative = std::signbit(F) && First != std::string::npos;
  Out[0] = uint8_t((Negative ? 0x00 : 0x80) | Scale);
  for (int I = 0; I < BcdDigits; I += 2) {
    int Hi = Digits[I] - '0', Lo = Digits[I + 1] - '0';
    // For a negative value each nibble is inverted, so 1250 padded to 32 digits is stored as
    // F…FEDAF after a first byte of 0x02.
    if (Negative) Hi = 15 - Hi, Lo = 15 - Lo;
    Out[1 + I / 2] = uint8_t((Hi << 4) | Lo);
  }
}

double GetBcd(const uint8_t* In) {
  bool Negative = !(In[0] & 0x80);
  int Scale = In[0] & 0x3F;
  // Clamped so the point's position, 32 - Scale, never falls before the first digit; with Scale 0
  // no point is added at all.
  if (Scale > BcdDigits) Scale = BcdDigits;
  std::string Text = Negative ? "-" : "";
  for (int I = 0; I < BcdDigits; ++I) {
    int Nibble = (In[1 + I / 2] >> (I % 2 ? 0 : 4)) & 0x0F;
    if (Negative) Nibble = 15 - Nibble;
    if (Nibble > 9) Nibble = 9;  // damaged digit: keep the value finite
    // With Scale 2 the point goes before digit index 30, leaving the last two digits as the
    // fraction; strtod then parses the text.
    if (I == BcdDigits - Scale) Text += '.';
    Text += char('0' + Nibble);
  }
  return std::strtod(Text.c_str(), nullptr);
}

}  // namespace

uint32_t PxEncryptionOf(const uint8_t* Header, uint8_t FileVersion) {
  uint32_t Value = GetLE32(Header + HEncryption1);
  // In extended versions a marker in the first encryption slot means the value to use is in the
  // second one.
  if (FileVersion >= PxFirstExtendedVersion && Value == PxEncryptionMarker) Value = GetLE32(Header + HEncryption2);
  return Value;
}

TPxHeader ReadTableHeader(const uint8_t* Data, size_t Size, uint64_t FileSize, const std::string& Path) {
  // Size is how many bytes of Data are available and FileSize the file's length; the common part
  // is checked first so the header size can be read before it is trusted.
  if (Size < HCommonEnd) Damaged(Path, "the header is truncated");
  TPxHeader H;
  H.RecordSize = GetLE16(Data + HRecordSize);
  H.HeaderSize = GetLE16(Data + HHeaderSize);
  H.FileType = Data[HFileType];
  H.MaxTableSize = Data[HMaxTableSize];
  H.RecordCount = GetLE32(Data + HRecordCount);
  H.FileBlocks = GetLE16(Data + HFileBlocks);
  H.FirstBlock = GetLE16(Data + HFirstBlock);
  H.LastBlock = GetLE16(Data + HLastBlock);
  H.KeyFieldCount = GetLE16(Data + HKeyFieldCount);
  H.WriteProtected = Data[HWriteProtected];
  H.FileVersion = Data[HFileVersion];
  H.AutoIncrement = int32_t(GetLE32(Data + HAutoIncrement));
  size_t FieldCount = GetLE16(Data + HFieldCount);

  if (H.FileType != PxFileKeyedTable && H.FileType != PxFileTable)
    Damaged(Path, "file type " + std::to_string(H.FileType) + " is not a table");
  if (H.FileVersion < 3 || H.FileVersion > 0x0C) Damaged(Path, "unknown file version " + std::to_string(H.FileVersion));
  bool Extended = H.FileVersion >= PxFirstExtendedVersion;
  size_t Base = Extended ? size_t(HExtendedEnd) : size_t(HCommonEnd);
  if (H.HeaderSize < Base || H.HeaderSize > FileSize) Damaged(Path, "header size " + std::to_string(H.HeaderSize) + " does not fit the file");
  if (Size < H.HeaderSize) Damaged(Path, "the header is truncated");
  if (!ValidBlockSizeCode(H.MaxTableSize)) Damaged(Path, "invalid block size code " + std::to_string(H.MaxTableSize));
  if (PxEncryptionOf(Data, H.FileVersion) != 0)
    DatabaseError("Table '" + Path + "' is password protected; encrypted tables cannot be read");
  if (FieldCount < 1 || FieldCount > 255) Damaged(Path, "field count " + std::to_string(FieldCount) + " is out of range");
  if (H.KeyFieldCount > FieldCount) Damaged(Path, "more key fields than fields");
  // A keyed file type must have key fields, and a plain table file type must have none.
  if ((H.FileType == PxFileKeyedTable) != (H.KeyFieldCount > 0)) Damaged(Path, "key field count does not match the file type");
  // Versions without the extended part have no code-page field, so code page 437 is assumed.
  H.CodePage = Extended ? GetLE16(Data + HCodePage) : 437;

  size_t Limit = H.HeaderSize;
  if (Base + 2 * FieldCount > Limit) Damaged(Path, "field descriptors run past the header");
  size_t Width = 0;
  H.Fields.resize(FieldCount);
  for (size_t I = 0; I < FieldCount; ++I) {
    uint8_t Code = Data[Base + 2 * I], RawSize = Data[Base + 2 * I + 1];
    if (!PxIsFieldTypeCode(Code)) Damaged(Path, "field " + std::to_string(I + 1) + " has unknown type " + std::to_string(Code));
    TPxFieldDef& F = H.Fields[I];
    F.Type = TPxFieldType(Code);
    // Blob sizes are stored plus 10; a width of 0 from PxFieldWidth is taken as an invalid size.
    F.Size = PxIsBlobType(F.Type) ? int(RawSize) - 10 : RawSize;
    int FieldWidth = PxFieldWidth(F.Type, F.Size);
    if (FieldWidth == 0) Damaged(Path, "field " + std::to_string(I + 1) + " has invalid size " + std::to_string(RawSize));
    if (I < H.KeyFieldCount && PxIsBlobType(F.Type)) Damaged(Path, "a memo or blob field is part of the key");
    Width += FieldWidth;
  }
  // The field widths must add up exactly to the stored record size.
  if (Width != H.RecordSize) Damaged(Path, "record size " + std::to_string(H.RecordSize) + " does not match its fields");
  if (H.BlockSize() < PxBlockHeaderSize + H.RecordSize) Damaged(Path, "records do not fit a block");

  // After the descriptors come a 4-byte table-name pointer and one 4-byte pointer per field; with
  // Base 0x78 and 3 fields the name area starts at 0x96, and the field names, after a 261-byte
  // name area, start at 0x19B.
  size_t NameArea = Base + 2 * FieldCount + 4 + 4 * FieldCount;
  size_t Preferred = TableNameLength(H.FileVersion), Other = Preferred == 261 ? 79 : 261;
  std::vector<std::string> Names;
  size_t NameLength = Preferred;
  // The version's name-area length is tried first and the other one as a fallback; NameLength
  // records which one matched, for reading the table name below.
  if (!ReadNames(Data, Limit, NameArea + Preferred, FieldCount, Names)) {
    NameLength = Other;
    if (!ReadNames(Data, Limit, NameArea + Other, FieldCount, Names)) Damaged(Path, "field names are missing or run past the header");
  }
  TCodePage Page(H.CodePage);
  for (size_t I = 0; I < FieldCount; ++I)
    H.Fields[I].Name = Page.ToUtf8(reinterpret_cast<const uint8_t*>(Names[I].data()), Names[I].size());
  // The table name is read only when its whole area lies inside the header, stopping at its first
  // NUL; otherwise TableName keeps its default.
  if (NameArea + NameLength <= Limit) {
    const uint8_t* Name = Data + NameArea;
    size_t Length = 0;
    while (Length < NameLength && Name[Length]) ++Length;
    H.TableName = Page.ToUtf8(Name, Length);
  }
  return H;
}

// Always uses the extended layout (descriptors at 0x78), while the name-area length still follows
// H.FileVersion; names must be non-empty, unique ignoring ASCII case and free of NUL after
// code-page conversion.
std::vector<uint8_t> BuildTableHeader(const TPxHeader& H) {
  TCodePage Page(H.CodePage);
  size_t Count = H.Fields.size();
  std::vector<std::string> Names;
  size_t NamesSize = 0;
  for (size_t I = 0; I < Count; ++I) {
    const TPxFieldDef& F = H.Fields[I];
    if (F.Name.empty()) DatabaseError("Field " + std::to_string(I + 1) + " has no name");
    for (size_t J = 0; J < I; ++J)
      if (SameNameIgnoringCase(F.Name, H.Fields[J].Name)) DatabaseError("Duplicate field name '" + F.Name + "'");
    Names.push_back(Page.FromUtf8(F.Name));
    if (Names.back().find('\0') != std::string::npos) DatabaseError("Field name '" + F.Name + "' contains a NUL character");
    NamesSize += Names.back().size() + 1;
  }
  size_t NameLength = TableNameLength(H.FileVersion);
  size_t Base = HExtendedEnd;
  size_t NamesAt = Base + 2 * Count + 4 + 4 * Count + NameLength;
  // For 2 fields named "A" and "BC" at version 0x0C: NamesAt is 0x78 + 4 + 4 + 8 + 261 = 397, and
  // End is 397 + 5 + 4 + 6 = 412, which rounds up to a 0x800-byte header.
  size_t End = NamesAt + NamesSize + 2 * Count + sizeof SortOrderName;
  size_t HeaderSize = (End + HeaderGranule - 1) / HeaderGranule * HeaderGranule;
  // 0xF800 is the largest multiple of 0x800 that fits the 16-bit header-size field.
  if (HeaderSize > 0xF800) DatabaseError("Too many fields or field names too long for one table");

  std::vector<uint8_t> Image(HeaderSize, 0);
  uint8_t* P = Image.data();
  PutLE16(P + HRecordSize, H.RecordSize);
  PutLE16(P + HHeaderSize, uint16_t(HeaderSize));
  P[HFileType] = H.FileType;
  P[HMaxTableSize] = H.MaxTableSize;
  PutLE16(P + HFieldCount, uint16_t(Count));
  PutLE16(P + HKeyFieldCount, H.KeyFieldCount);
  P[HWriteProtected] = H.WriteProtected;
  P[HFileVersion] = H.FileVersion;
  PutLE16(P + HFileVersion2, 0x0106);
  PutLE16(P + HFileVersion3, 0x0106);
  PutLE16(P + HHighFieldId, uint16_t(Count + 1));
  PutLE16(P + HFieldCount2, uint16_t(Count));
  PutLE16(P + HCodePage, H.CodePage);
  for (size_t I = 0; I < Count; ++I) {
    const TPxFieldDef& F = H.Fields[I];
    P[Base + 2 * I] = uint8_t(F.Type);
    P[Base + 2 * I + 1] = DescriptorSize(F);
  }
  // At most NameLength - 1 bytes are written into the zero-filled image, so the table name always
  // ends with a NUL.
  Page.FromUtf8(H.TableName, P + NamesAt - NameLength, NameLength - 1);
  size_t Pos = NamesAt;
  for (const std::string& Name : Names) {
    // Names are written one after another; the zero-filled image supplies each one's NUL
    // terminator.
    std::memcpy(P + Pos, Name.data(), Name.size());
    Pos += Name.size() + 1;
  }
  // Field numbers 1 to Count follow the names, two bytes each, and the sort order name follows
  // them.
  for (size_t I = 0; I < Count; ++I, Pos += 2) PutLE16(P + Pos, uint16_t(I + 1));
  std::memcpy(P + Pos, SortOrderName, sizeof SortOrderName);
  PatchTableHeader(Image, H);
  return Image;
}

// Writes only fixed offsets below HCommonEnd, so Image must hold at least that many bytes; the
// used and maximum block counts are both set to FileBlocks.
void PatchTableHeader(std::vector<uint8_t>& Image, const TPxHeader& H) {
  uint8_t* P = Image.data();
  PutLE32(P + HRecordCount, H.RecordCount);
  PutLE16(P + HUsedBlocks, H.FileBlocks);
  PutLE16(P + HFileBlocks, H.FileBlocks);
  PutLE16(P + HFirstBlock, H.FirstBlock);
  PutLE16(P + HLastBlock, H.LastBlock);
  PutLE16(P + HMaxBlocks, H.FileBlocks);
  PutLE32(P + HAutoIncrement, uint32_t(H.AutoIncrement));
  // The index root and levels are written only for a primary-index file type.
  if (H.FileType == PxFilePrimaryIndex) {
    PutLE16(P + HIndexRoot, H.IndexRoot);
    P[HIndexLevels] = H.IndexLevels;
  }
}

// One granule with only the common layout: descriptors start at HCommonEnd and no names follow.
// The file type is forced to primary index, so PatchTableHeader also writes the root and the
// levels.
std::vector<uint8_t> BuildIndexHeader(const TPxHeader& H) {
  std::vector<uint8_t> Image(HeaderGranule, 0);
  uint8_t* P = Image.data();
  size_t Count = H.Fields.size();
  PutLE16(P + HRecordSize, H.RecordSize);
  PutLE16(P + HHeaderSize, uint16_t(HeaderGranule));
  P[HFileType] = PxFilePrimaryIndex;
  P[HMaxTableSize] = H.MaxTableSize;
  PutLE16(P + HFieldCount, uint16_t(Count));
  PutLE16(P + HKeyFieldCount, H.KeyFieldCount);
  P[HFileVersion] = H.FileVersion;
  for (size_t I = 0; I < Count; ++I) {
    const TPxFieldDef& F = H.Fields[I];
    P[HCommonEnd + 2 * I] = uint8_t(F.Type);
    P[HCommonEnd + 2 * I + 1] = DescriptorSize(F);
  }
  PatchTableHeader(Image, H);
  return Image;
}

void EncodeFieldValue(const TPxFieldDef& Field, const TPxValue& Value, uint8_t* Out, const TCodePage& CodePage) {
  int Width = PxFieldWidth(Field.Type, Field.Size);
  // The field is zero-filled first, so a null value leaves all-zero bytes, which ReadFieldValue
  // reads back as null.
  std::memset(Out, 0, Width);
  if (Value.IsNull()) return;
  switch (Field.Type) {
    case TPxFieldType::Alpha:
      if (Value.Kind() != TPxValueKind::Text && Value.Kind() != TPxValueKind::Bytes) CannotHold(Field, "this kind of value");
      CodePage.FromUtf8(Value.AsText(), Out, Width);
      return;
    case TPxFieldType::Bytes:
      if (Value.Kind() != TPxValueKind::Text && Value.Kind() != TPxValueKind::Bytes) CannotHold(Field, "this kind of value");
      // Bytes fields get a copy truncated to the width; the rest of the field stays zero.
      std::memcpy(Out, Value.AsText().data(), std::min<size_t>(Width, Value.AsText().size()));
      return;
    case TPxFieldType::Short:
      PutSigned(Out, IntegerOf(Field, Value), 2, Field);
      return;
    case TPxFieldType::Long:
    case TPxFieldType::AutoInc:
    case TPxFieldType::Date:
      PutSigned(Out, IntegerOf(Field, Value), 4, Field);
      return;
    case TPxFieldType::Time: {
      int64_t Ms = IntegerOf(Field, Value);
      // Milliseconds within one day, 0 to 86399999; anything else raises.
      if (Ms < 0 || Ms >= 86400000) CannotHold(Field, "a time outside the day");
      PutSigned(Out, Ms, 4, Field);
      return;
    }
    case TPxFieldType::Logical:
      if (Value.Kind() != TPxValueKind::Boolean && Value.Kind() != TPxValueKind::Integer) CannotHold(Field, "this kind of value");
      // True is 0x81 and false 0x80, keeping 0 free to mean null.
      Out[0] = Value.AsInteger() ? 0x81 : 0x80;
      return;
    case TPxFieldType::Number:
    case TPxFieldType::Currency:
    case TPxFieldType::Timestamp:
      PutDouble(Out, FloatOf(Field, Value));
      return;
    case TPxFieldType::BCD:
      PutBcd(Out, FloatOf(Field, Value), Field);
      return;
    default:
      CannotHold(Field, "a value here (memo and blob values go to the blob file)");
  }
}

TPxRawValue ReadFieldValue(const TPxFieldDef& Field, const uint8_t* In) {
  TPxRawValue V;
  // Data in the result points into In and is not copied, so In must outlive the returned value; an
  // all-zero field leaves V at its default kind.
  auto Integer = [&](TPxValueKind Kind, int Bytes) {
    if (AllZero(In, size_t(Bytes))) return;
    V.Kind = Kind;
    V.Int = GetSigned(In, Bytes);
  };
  auto Float = [&](TPxValueKind Kind) {
    if (AllZero(In, 8)) return;
    V.Kind = Kind;
    V.Float = GetDouble(In);
  };
  switch (Field.Type) {
    case TPxFieldType::Alpha: {
      const int Width = PxFieldWidth(Field.Type, Field.Size);
      const void* Nul = std::memchr(In, 0, Width);
      size_t Length = Nul ? static_cast<const uint8_t*>(Nul) - In : size_t(Width);
      // Text runs up to the first NUL or the full width; an empty string reads as null.
      if (Length == 0) break;
      V.Kind = TPxValueKind::Text;
      V.Data = In;
      V.Size = Length;
      break;
    }
    case TPxFieldType::Bytes: {
      const int Width = PxFieldWidth(Field.Type, Field.Size);
      if (AllZero(In, Width)) break;
      V.Kind = TPxValueKind::Bytes;
      V.Data = In;
      V.Size = size_t(Width);
      break;
    }
    case TPxFieldType::Short: Integer(TPxValueKind::Integer, 2); break;
    case TPxFieldType::Long:
    case TPxFieldType::AutoInc: Integer(TPxValueKind::Integer, 4); break;
    case TPxFieldType::Date: Integer(TPxValueKind::Date, 4); break;
    case TPxFieldType::Time: Integer(TPxValueKind::Time, 4); break;
    case TPxFieldType::Logical:
      if (In[0] == 0) break;
      V.Kind = TPxValueKind::Boolean;
      // Any nonzero byte other than 0x80 reads as true.
      V.Int = In[0] != 0x80;
      break;
    case TPxFieldType::Number:
    case TPxFieldType::Currency: Float(TPxValueKind::Float); break;
    case TPxFieldType::Timestamp: Float(TPxValueKind::Timestamp); break;
    case TPxFieldType::BCD:
      // 17 bytes: the sign-and-scale byte plus 32 digits at two per byte.
      if (AllZero(In, 17)) break;
      V.Kind = TPxValueKind::Float;
      V.Float = GetBcd(In);
      break;
    default: break;
  }
  return V;
}

TPxValue DecodeFieldValue(const TPxFieldDef& Field, const uint8_t* In, const TCodePage& CodePage) {
  // Copies the raw value into a TPxValue, converting text through the table's code page, so the
  // result no longer depends on In.
  const TPxRawValue V = ReadFieldValue(Field, In);
  switch (V.Kind) {
    case TPxValueKind::Null: return {};
    case TPxValueKind::Integer: return TPxValue::Integer(V.Int);
    case TPxValueKind::Float: return TPxValue::Float(V.Float);
    case TPxValueKind::Boolean: return TPxValue::Boolean(V.Int != 0);
    case TPxValueKind::Text: return TPxValue::Text(CodePage.ToUtf8(V.Data, V.Size));
    case TPxValueKind::Bytes: return TPxValue::Bytes(std::string(reinterpret_cast<const char*>(V.Data), V.Size));
    case TPxValueKind::Date: return TPxValue::Date(int32_t(V.Int));
    case TPxValueKind::Time: return TPxValue::Time(int32_t(V.Int));
    case TPxValueKind::Timestamp: return TPxValue::Timestamp(V.Float);
  }
  return {};
}

}  // namespace zv::detail
