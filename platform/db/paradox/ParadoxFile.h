#pragma once
// File access for the table store: positioned reads and writes that raise EDatabaseError naming the
// file, advisory locks, and a rollback journal that makes each change (or batch of changes) to a
// table's files all-or-nothing across a crash of the program or of the machine.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zv::detail {

// The calls that change files on disk. Everything the store writes goes through the one installed
// here, so tests can record every write and sync, or make any of them fail or stop the "machine".
// Each call returns what the system call would: -1 with errno set on failure.
class TPxFileSystem {
 public:
  virtual ~TPxFileSystem() = default;
  // Opens Path for reading and writing, creating it (mode 0644) when missing; never empties it.
  virtual int Create(const std::string& Path);
  virtual ssize_t Write(const std::string& Path, int Handle, const void* Data, size_t Count, uint64_t Offset);
  virtual int Truncate(const std::string& Path, int Handle, uint64_t Size);
  // Makes the file's data (and its size) durable.
  virtual int Sync(const std::string& Path, int Handle);
  // Makes the folder's entries (files created, renamed or removed in it) durable.
  virtual int SyncFolder(const std::string& Folder);
  virtual int Remove(const std::string& Path);
  // Puts From in To's place in one step (both in one folder).
  virtual int Rename(const std::string& From, const std::string& To);
};

TPxFileSystem& PxFileSystem();
// Installs System (nullptr: the real one) and returns the one installed before.
TPxFileSystem* PxSetFileSystem(TPxFileSystem* System);

// Makes the entries of the folder holding Path durable; raises on failure.
void PxSyncFolderOf(const std::string& Path);
// Removes Path through the file layer; a missing file is no error.
void PxRemoveFile(const std::string& Path);
// Renames From over To through the file layer; raises on failure.
void PxRenameFile(const std::string& From, const std::string& To);

class TPxFile {
 public:
  TPxFile() = default;
  ~TPxFile() { Close(); }
  TPxFile(const TPxFile&) = delete;
  TPxFile& operator=(const TPxFile&) = delete;

  // Opens an existing file, for writing when WantWrite and the file allows it (a file without any write
  // permission bit counts as read-only, whoever we run as), else for reading.
  void Open(const std::string& Path, bool WantWrite);
  // Opens Path for reading and writing, creating it when missing; an existing file keeps its bytes
  // (truncate after taking the lock). Created() tells whether the file is new.
  void Create(const std::string& Path);
  void Close() noexcept;

  bool IsOpen() const noexcept { return FHandle >= 0; }
  bool Writable() const noexcept { return FWritable; }
  bool Created() const noexcept { return FCreated; }
  const std::string& Path() const noexcept { return FPath; }
  uint64_t Size() const noexcept { return FSize; }

  // Reads exactly Count bytes; raises when the file ends first.
  void ReadAt(uint64_t Offset, void* Buffer, size_t Count) const;
  // Reads up to Count bytes, fewer at the end of the file; returns how many.
  size_t ReadSome(uint64_t Offset, void* Buffer, size_t Count) const;
  void WriteAt(uint64_t Offset, const void* Data, size_t Count);
  void Truncate(uint64_t Size);
  // Makes what was written since the last Sync durable; nothing to do when nothing was.
  void Sync();
  // Takes a lock without waiting; false when another process holds a conflicting one.
  bool TryLock(bool Exclusive) noexcept;
  // Whether Path still names the file we opened (not removed, not replaced by another file).
  bool StillAtPath() const noexcept;

  // Holding: writes stay in memory, where reads and Size() see them, until DropHeld forgets them
  // and the file reads as it is on disk again. The size cannot shrink while writes are held.
  struct THeldRegion {
    const uint8_t* Data;
    size_t Size;
  };
  void Hold();
  bool Holding() const noexcept { return FHolding; }
  size_t HeldBytes() const noexcept { return FHeldBytes; }
  // The held regions by offset; they do not overlap.
  const std::map<uint64_t, THeldRegion>& Held() const noexcept { return FHeld; }
  void DropHeld() noexcept;
  // The file as it is on disk, beneath what is held: its size, and up to Count bytes at Offset.
  uint64_t DiskSize() const noexcept { return FHolding ? FDiskSize : FSize; }
  size_t ReadDisk(uint64_t Offset, void* Buffer, size_t Count) const;

 private:
  void Opened();
  void HoldWrite(uint64_t Offset, const uint8_t* Data, size_t Count);
  uint8_t* HeldSpace(size_t Count);

  int FHandle = -1;
  bool FWritable = false;
  bool FCreated = false;
  bool FUnsynced = false;
  std::string FPath;
  uint64_t FSize = 0;
  dev_t FDevice = 0;
  ino_t FInode = 0;
  bool FHolding = false;
  std::map<uint64_t, THeldRegion> FHeld;
  size_t FHeldBytes = 0;
  // Held bytes live in large slabs: a batch holds thousands of blocks, and a heap that serves a big
  // program is slow to hand out that many pieces one by one.
  std::vector<std::unique_ptr<uint8_t[]>> FSlabs;
  size_t FSlabLeft = 0;
  uint8_t* FSlabCurrent = nullptr;
  uint64_t FDiskSize = 0;  // the size on disk while holding
};

// Called, when set, after each table-file write of a change and before the change is committed; tests
// use it to stop the program in the middle of a change.
inline void (*PxAfterJournaledWrite)(size_t WriteIndex) = nullptr;

// One write of a change: bytes for a region of one of the table's files (by index).
struct TPxWrite {
  uint8_t File = 0;
  uint64_t Offset = 0;
  std::vector<uint8_t> Data;
};

// Bytes of writes a batch holds in memory before it writes them through the journal.
inline size_t PxHeldBatchLimit = size_t(64) << 20;

// A rollback journal (Name.db-journal). Before a change touches the table's files, the bytes it
// replaces and the files' sizes are written to the journal and made durable; the table files are then
// written, made durable, and the journal is emptied: that is the commit.
//
// A batch holds its changes' writes in memory, where the files' reads see them, and journals them once
// at its end: one journal write and sync for the whole batch, then the table files, then their syncs.
// Until then the files are untouched, so dying or rolling back costs nothing. A batch holding more
// than PxHeldBatchLimit writes what it holds through the journal and goes on, the journal staying
// live across those groups until the commit.
//
// On disk: a header (magic, file count, the files' sizes, its checksum) and groups, each with the
// saved regions and a checksum chained to the one before. Only whole groups count,
// and the file is emptied at every commit, so nothing a torn write leaves (nor anything an older
// journal left) can pass for a change to undo. A journal found when a table opens means the program or
// the machine died mid-change: the saved bytes are put back and the files cut to their old sizes.
class TPxJournal {
 public:
  // How the last failed Apply left things.
  enum TFailure {
    Refused,     // the change touched nothing; earlier changes of the batch stand
    RolledBack,  // the table had been touched: the files are back as they were before the batch
    Stuck,       // even putting them back failed: the journal stays for the next open to finish
  };

  TPxJournal(std::string Path, TPxFile* const* Files, size_t FileCount);
  ~TPxJournal();  // removes the journal file unless it still holds a change to undo

  const std::string& Path() const noexcept { return FPath; }
  bool Durable() const noexcept { return FDurable; }
  void SetDurable(bool Value) noexcept { FDurable = Value; }
  // Whether a change or batch is live in the journal (written but not committed or rolled back).
  bool Live() const noexcept { return FLive; }
  TFailure LastFailure() const noexcept { return FFailure; }

  // Writes one change through the journal. Outside a batch it is committed before Apply returns;
  // inside one it is held (or live) until Commit. A failure raises, leaving LastFailure() to tell.
  void Apply(std::vector<TPxWrite> Writes, bool InBatch);
  // Writes what is held, makes the changes durable and empties the journal; a failure rolls all of
  // them back and raises.
  void Commit();
  // Puts the files back as they were before the live changes; a failure leaves the journal
  // (Stuck) and raises.
  void Rollback();

  // Whether a journal file that is not empty exists at Path (it may hold nothing valid; Recover tells).
  static bool Pending(const std::string& Path);
  // Rolls back what the journal at Path holds, if anything whole, and removes it.
  static void Recover(const std::string& Path, TPxFile* const* Files, size_t FileCount);

 private:
  struct TSaved {
    uint8_t File;
    uint64_t Offset;
    std::vector<uint8_t> Data;
  };
  void Start();
  // A write whose bytes live elsewhere.
  struct TWriteView {
    uint8_t File;
    uint64_t Offset;
    const uint8_t* Data;
    size_t Size;
  };
  void Hold(const std::vector<TWriteView>& Writes);
  size_t HeldBytes() const noexcept;
  void Flush();
  void Write(const std::vector<TWriteView>& Writes);
  void DropHeld() noexcept;
  std::vector<TSaved> SaveFor(const std::vector<TWriteView>& Writes, std::vector<std::map<uint64_t, uint64_t>>& Covered) const;
  void Restore();
  void Empty();
  [[noreturn]] void FailAfterTouching();

  std::string FPath;
  std::vector<TPxFile*> FFiles;
  TPxFile FFile;
  bool FDurable = true;
  bool FLive = false;
  bool FHolding = false;  // the files hold writes of the batch in memory
  bool FFolderSynced = false;  // the journal file's entry in its folder is durable
  TFailure FFailure = Refused;
  uint64_t FLength = 0;  // bytes of the live journal
  uint64_t FChain = 0;   // the last checksum written
  std::vector<uint64_t> FSizes;
  std::vector<TSaved> FSaved;
  std::vector<std::map<uint64_t, uint64_t>> FCovered;  // by file: saved regions, start -> end
};

}  // namespace zv::detail
