#pragma once
// The blob file (.mb) of a table: memo, binary, formatted memo, OLE and graphic values too long for
// the record's leading bytes.
//
// The file is a header block followed by blocks of 4 KB chunks. A value we write takes a block of its
// own (type 2: a 9-byte header with the length, then the data); a freed block becomes type 4 and is
// reused. Values other programs packed several to a block (type 3) are read too.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/paradox/ParadoxFile.h"

namespace zv::detail {

// The last 10 bytes of a blob field in a record: where the value is and how long it is.
struct TPxBlobRef {
  uint32_t Pointer = 0;  // block offset | slot (0xFF: a block of its own); 0: the value is in the record
  uint32_t Length = 0;
  uint16_t Modification = 0;

  static TPxBlobRef Read(const uint8_t* P);
  void Write(uint8_t* P) const;
};

class TPxBlobFile {
 public:
  static constexpr uint32_t ChunkSize = 4096;
  static constexpr uint32_t MaxLength = 64u * 1024 * 1024;

  TPxBlobFile(TPxFile& File, uint8_t FileIndex) : FFile(File), FFileIndex(FileIndex) {}

  // The header block of a new blob file.
  static std::vector<uint8_t> EmptyImage();

  // Reads the value Ref points to; a pointer or block that does not hold up raises EDatabaseError.
  std::string Read(const TPxBlobRef& Ref) const;

  // Plans storing Data in a block: adds the writes to Writes and returns the pointer.
  uint32_t Store(const std::string& Data, std::vector<TPxWrite>& Writes);
  // Plans freeing the value Pointer names; the space is reused after Commit.
  void Release(uint32_t Pointer, std::vector<TPxWrite>& Writes);
  // Makes what Store and Release planned final, or forgets it when the writes failed.
  void Commit();
  void Rollback();
  // Forgets what it knows of the file's free space (the file was put back or emptied under it).
  void Forget();

 private:
  void EnsureScanned();
  void AddFree(uint32_t First, uint32_t Chunks);
  void SaveState();

  TPxFile& FFile;
  uint8_t FFileIndex;
  bool FScanned = false;
  uint32_t FEndChunk = 0;                  // chunks in the file
  std::map<uint32_t, uint32_t> FFree;      // first chunk -> chunk count of free blocks
  std::vector<std::pair<uint32_t, uint32_t>> FReleased;  // freed by the change in progress
  std::optional<std::pair<uint32_t, std::map<uint32_t, uint32_t>>> FSaved;
};

}  // namespace zv::detail
