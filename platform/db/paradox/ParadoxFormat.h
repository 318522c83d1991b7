#pragma once
// The byte layout of Paradox files: the header of a table (.db) and of its primary index (.px), the
// data block header, and the encoding of field values in a record.
//
// Header numbers are little-endian. Field values are big-endian with the sign bit flipped (floating
// values: the sign bit set when positive, every bit inverted when negative), so that records compare
// as bytes in key order; all-zero bytes mean Null.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/ByteOrder.h"  // the little-endian helpers of the headers
#include "platform/db/paradox/CodePage.h"
#include "platform/db/paradox/ParadoxTypes.h"

namespace zv::detail {

enum : uint8_t { PxFileKeyedTable = 0, PxFilePrimaryIndex = 1, PxFileTable = 2 };

constexpr size_t PxBlockHeaderSize = 6;  // next block, previous block, offset of the last record
constexpr uint8_t PxNewFileVersion = 0x0C;
// Data files from this version on (the 4.x format) carry the longer header with a second encryption
// field at 0x5C; their first one (0x25) may instead hold the marker that sends a reader there.
constexpr uint8_t PxFirstExtendedVersion = 5;
constexpr uint32_t PxEncryptionMarker = 0xFF00FF00;

struct TPxHeader {
  uint16_t RecordSize = 0;
  uint16_t HeaderSize = 0;
  uint8_t FileType = PxFileTable;
  uint8_t MaxTableSize = 4;  // the block size in KB
  uint32_t RecordCount = 0;
  uint16_t FileBlocks = 0;
  uint16_t FirstBlock = 0;
  uint16_t LastBlock = 0;
  uint16_t IndexRoot = 0;  // primary index files only
  uint8_t IndexLevels = 0;
  uint16_t KeyFieldCount = 0;
  uint8_t WriteProtected = 0;
  uint8_t FileVersion = PxNewFileVersion;
  int32_t AutoIncrement = 0;  // the last value given out
  uint16_t CodePage = 1252;
  std::string TableName;
  std::vector<TPxFieldDef> Fields;

  size_t BlockSize() const noexcept { return size_t(MaxTableSize) * 1024; }
  size_t RecordsPerBlock() const noexcept { return (BlockSize() - PxBlockHeaderSize) / RecordSize; }
};

// Reads and checks a table header from the first Size bytes of a file of FileSize bytes; a header that
// is short, inconsistent or of a kind we don't read raises EDatabaseError naming Path.
TPxHeader ReadTableHeader(const uint8_t* Data, size_t Size, uint64_t FileSize, const std::string& Path);

// The encryption value of a header of at least 0x58 bytes (0x60 from PxFirstExtendedVersion on); not
// zero means the file is encrypted. We write 0 at 0x25 in every version: a reader follows the marker
// only when it finds one, so 0 is read as "not encrypted" by old and new readers alike.
uint32_t PxEncryptionOf(const uint8_t* Header, uint8_t FileVersion);

// The header image of a table (HeaderSize is computed and stored in the result's first bytes).
std::vector<uint8_t> BuildTableHeader(const TPxHeader& Header);
// Rewrites the record count, block numbers and autoincrement counter in a BuildTableHeader image.
void PatchTableHeader(std::vector<uint8_t>& Image, const TPxHeader& Header);
// The header image of a primary index whose records are the key fields plus three short numbers.
std::vector<uint8_t> BuildIndexHeader(const TPxHeader& Index);

// Field values. Encode raises EDatabaseError for a value the field cannot hold (naming the field);
// Decode never fails. Neither handles the blob types.
void EncodeFieldValue(const TPxFieldDef& Field, const TPxValue& Value, uint8_t* Out, const TCodePage& CodePage);
TPxValue DecodeFieldValue(const TPxFieldDef& Field, const uint8_t* In, const TCodePage& CodePage);

// A field's value as the record holds it: what DecodeFieldValue makes a TPxValue of, without making
// one. Kind and number as there (Integer, Date, Time and Boolean in Int, 0 or 1 for Boolean; Float and
// Timestamp in Float); Text and Bytes are the Size bytes at Data, in the record, Text still in the
// table's code page and never empty.
struct TPxRawValue {
  TPxValueKind Kind = TPxValueKind::Null;
  int64_t Int = 0;
  double Float = 0;
  const uint8_t* Data = nullptr;
  size_t Size = 0;
};
TPxRawValue ReadFieldValue(const TPxFieldDef& Field, const uint8_t* In);

// A 16-bit number in field encoding (index files keep block numbers and counts this way).
inline void PutFieldWord(uint8_t* P, uint16_t V) noexcept {
  P[0] = uint8_t((V >> 8) ^ 0x80);
  P[1] = uint8_t(V);
}
inline uint16_t GetFieldWord(const uint8_t* P) noexcept { return uint16_t(((P[0] ^ 0x80) << 8) | P[1]); }

}  // namespace zv::detail
