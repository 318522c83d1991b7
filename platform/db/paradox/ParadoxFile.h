#pragma once
// File access for the table store: positioned reads and writes that raise EDatabaseError naming the
// file, advisory locks, and a rollback journal that makes each change to a table's files
// all-or-nothing across a crash of the program.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zv::detail {

class TPxFile {
 public:
  TPxFile() = default;
  ~TPxFile() { Close(); }
  TPxFile(const TPxFile&) = delete;
  TPxFile& operator=(const TPxFile&) = delete;

  // Opens an existing file, for writing when WantWrite and the file allows it (a file without any write
  // permission bit counts as read-only, whoever we run as), else for reading.
  void Open(const std::string& Path, bool WantWrite);
  // Creates Path, or empties it when it exists, for reading and writing.
  void Create(const std::string& Path);
  void Close() noexcept;

  bool IsOpen() const noexcept { return FHandle >= 0; }
  bool Writable() const noexcept { return FWritable; }
  const std::string& Path() const noexcept { return FPath; }
  uint64_t Size() const noexcept { return FSize; }

  // Reads exactly Count bytes; raises when the file ends first.
  void ReadAt(uint64_t Offset, void* Buffer, size_t Count) const;
  // Reads up to Count bytes, fewer at the end of the file; returns how many.
  size_t ReadSome(uint64_t Offset, void* Buffer, size_t Count) const;
  void WriteAt(uint64_t Offset, const void* Data, size_t Count);
  void Truncate(uint64_t Size);
  // Takes a lock without waiting; false when another process holds a conflicting one.
  bool TryLock(bool Exclusive) noexcept;

 private:
  int FHandle = -1;
  bool FWritable = false;
  std::string FPath;
  uint64_t FSize = 0;
};

// Called, when set, after each table-file write of a change and before the journal is cleared; tests
// use it to stop the program in the middle of a change.
inline void (*PxAfterJournaledWrite)(size_t WriteIndex) = nullptr;

// One write of a change: bytes for a region of one of the table's files (by index).
struct TPxWrite {
  uint8_t File = 0;
  uint64_t Offset = 0;
  std::vector<uint8_t> Data;
};

// Before a change touches the table's files, the bytes it replaces and the files' sizes are saved in
// the journal; after the change the journal is marked cleared. A journal that is complete when a table opens
// means the program died during a change: the saved bytes are put back, so the table is as it was
// before that change. An incomplete journal means it died before touching the table.
class TPxJournal {
 public:
  explicit TPxJournal(std::string Path) : FPath(std::move(Path)) {}
  ~TPxJournal();  // removes the journal file unless it still holds a change to undo

  const std::string& Path() const noexcept { return FPath; }
  // False while the journal holds a change to undo (a failed change that could not be put back).
  bool IsClear() const noexcept { return FClear; }

  // Applies Writes to Files. When a write fails the files are put back as they were and the error
  // raised; if even that fails the journal stays for the next open to finish the job.
  void Apply(TPxFile* const* Files, size_t FileCount, const std::vector<TPxWrite>& Writes);

  // Whether a journal file that is not empty exists at Path (it may be cleared; Recover tells).
  static bool Pending(const std::string& Path);
  // Rolls back what a complete journal at Path saved and removes the journal.
  static void Recover(const std::string& Path, TPxFile* const* Files, size_t FileCount);

 private:
  void Clear();

  std::string FPath;
  TPxFile FFile;
  bool FClear = true;
};

}  // namespace zv::detail
