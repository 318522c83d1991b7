/*
 * Provides the file layer under the table files, and a rollback journal over them. TPxFile wraps a
 * descriptor with positional reads and writes and tracks the file's size; it can also hold writes
 * in memory, so that reads see them laid over the disk's bytes until they are flushed or dropped.
 * Before any write reaches a table file, TPxJournal saves the bytes it will replace that lie
 * inside the files' starting sizes, in checksummed groups chained each to the one before. Commit
 * syncs the files and empties the journal. Rollback, or a failure after touching the files, writes
 * the saved bytes back and cuts the files to their starting sizes. Recover undoes a journal left
 * on disk, using only whole groups whose checksums chain.
 */
#include "platform/db/paradox/ParadoxFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db/DBError.h"
#include "platform/db/paradox/ParadoxFormat.h"

namespace zv::detail {

namespace {

[[noreturn]] void IoError(const char* What, const std::string& Path, int Error) {
  DatabaseError(std::string("Cannot ") + What + " '" + Path + "': " + std::strerror(Error));
}

constexpr char JournalMagic[8] = {'Z', 'V', 'P', 'X', 'J', 'N', 'L', '2'};
// Recover reads a journal whole into memory; one larger than 2 GiB is reported as not matching its
// files.
constexpr uint64_t JournalLimit = uint64_t(1) << 31;

// Mixes 8-byte words first, then any leftover bytes one at a time. The count is folded into the
// start value, and Seed carries the previous group's checksum, so each group's sum depends on
// every group before it.
uint64_t Checksum(uint64_t Seed, const uint8_t* Data, size_t Count) {
  uint64_t H = 0x9E3779B97F4A7C15ull ^ Seed ^ (uint64_t(Count) * 0xD6E8FEB86659FD93ull);
  size_t I = 0;
  for (; I + 8 <= Count; I += 8) {
    uint64_t W;
    std::memcpy(&W, Data + I, 8);
    H = (H ^ W) * 0xFF51AFD7ED558CCDull;
    H ^= H >> 32;
  }
  for (; I < Count; ++I) {
    H = (H ^ Data[I]) * 0xC4CEB9FE1A85EC53ull;
    H ^= H >> 29;
  }
  return H;
}

// Checksum over bytes given in pieces, their total Count known at the start; the same value.
class TChecksumStream {
 public:
  // Must give exactly Checksum(Seed, all bytes). The total count is needed up front because
  // Checksum folds it into the start value, and bytes wait in FWord so that words are mixed at the
  // same 8-byte boundaries whatever the piece sizes. With pieces of 3 and 6 bytes, the 3 wait, 5
  // of the next complete a word, and 1 is left for Finish.
  TChecksumStream(uint64_t Seed, uint64_t Count) : FHash(0x9E3779B97F4A7C15ull ^ Seed ^ (Count * 0xD6E8FEB86659FD93ull)) {}
  void Add(const uint8_t* Data, size_t Count) {
    if (FPending > 0) {
      size_t Take = std::min(8 - FPending, Count);
      std::memcpy(FWord + FPending, Data, Take);
      FPending += Take;
      Data += Take;
      Count -= Take;
      if (FPending < 8) return;
      Mix(FWord);
      FPending = 0;
    }
    for (; Count >= 8; Data += 8, Count -= 8) Mix(Data);
    std::memcpy(FWord, Data, Count);
    FPending = Count;
  }
  uint64_t Finish() {
    for (size_t I = 0; I < FPending; ++I) {
      FHash = (FHash ^ FWord[I]) * 0xC4CEB9FE1A85EC53ull;
      FHash ^= FHash >> 29;
    }
    FPending = 0;
    return FHash;
  }

 private:
  void Mix(const uint8_t* P) {
    uint64_t W;
    std::memcpy(&W, P, 8);
    FHash = (FHash ^ W) * 0xFF51AFD7ED558CCDull;
    FHash ^= FHash >> 32;
  }
  uint64_t FHash;
  uint8_t FWord[8] = {};
  size_t FPending = 0;
};

bool ChecksumMatches(uint64_t Stored, uint64_t Computed) {
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
  // A fuzzer cannot forge checksums; let it reach the parser behind them.
  (void)Stored;
  (void)Computed;
  return true;
#else
  return Stored == Computed;
#endif
}

using TRanges = std::map<uint64_t, uint64_t>;

// The parts of [Lo, Hi) that Ranges does not cover.
std::vector<std::pair<uint64_t, uint64_t>> Gaps(const TRanges& Ranges, uint64_t Lo, uint64_t Hi) {
  std::vector<std::pair<uint64_t, uint64_t>> Out;
  // Starts past any range that begins at or before Lo and reaches beyond it. For example, ranges
  // {[0,10), [20,30)} and the span [5,25) give the single gap [10,20).
  auto It = Ranges.upper_bound(Lo);
  if (It != Ranges.begin() && std::prev(It)->second > Lo) Lo = std::prev(It)->second;
  while (Lo < Hi) {
    if (It == Ranges.end() || It->first >= Hi) {
      Out.emplace_back(Lo, Hi);
      break;
    }
    if (It->first > Lo) Out.emplace_back(Lo, It->first);
    Lo = std::max(Lo, It->second);
    ++It;
  }
  return Out;
}

void AddRange(TRanges& Ranges, uint64_t Lo, uint64_t Hi) {
  // Keeps the ranges disjoint and never touching: a new range absorbs the one before it if that
  // ends at or after its start, and every range that starts at or before its end. Adding [10,20)
  // to {[0,10), [20,30)} leaves {[0,30)}.
  auto It = Ranges.upper_bound(Lo);
  if (It != Ranges.begin() && std::prev(It)->second >= Lo) {
    It = std::prev(It);
    Lo = It->first;
    Hi = std::max(Hi, It->second);
    It = Ranges.erase(It);
  }
  while (It != Ranges.end() && It->first <= Hi) {
    Hi = std::max(Hi, It->second);
    It = Ranges.erase(It);
  }
  Ranges[Lo] = Hi;
}

TPxFileSystem RealFileSystem;
// File creation, writes, truncation, syncs, removal and renaming go through this pointer.
// PxSetFileSystem swaps it, and passing null restores the real one.
TPxFileSystem* Installed = &RealFileSystem;

}  // namespace

// ---- the file layer ----

int TPxFileSystem::Create(const std::string& Path) { return ::open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644); }

ssize_t TPxFileSystem::Write(const std::string&, int Handle, const void* Data, size_t Count, uint64_t Offset) {
  return ::pwrite(Handle, Data, Count, off_t(Offset));
}

int TPxFileSystem::Truncate(const std::string&, int Handle, uint64_t Size) { return ::ftruncate(Handle, off_t(Size)); }

int TPxFileSystem::Sync(const std::string&, int Handle) { return ::fdatasync(Handle); }

int TPxFileSystem::SyncFolder(const std::string& Folder) {
  int Handle = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Handle < 0) return -1;
  int Result = ::fsync(Handle);
  // Keeps fsync's errno across close, so the caller reports the sync's failure and not the
  // close's.
  int Error = errno;
  ::close(Handle);
  errno = Error;
  return Result;
}

int TPxFileSystem::Remove(const std::string& Path) { return ::unlink(Path.c_str()); }

int TPxFileSystem::Rename(const std::string& From, const std::string& To) { return ::rename(From.c_str(), To.c_str()); }

TPxFileSystem& PxFileSystem() { return *Installed; }

TPxFileSystem* PxSetFileSystem(TPxFileSystem* System) {
  TPxFileSystem* Previous = Installed;
  Installed = System ? System : &RealFileSystem;
  return Previous;
}

void PxSyncFolderOf(const std::string& Path) {
  std::string Folder = std::filesystem::path(Path).parent_path().string();
  // A bare file name has an empty parent path, so the current folder is synced instead.
  if (Folder.empty()) Folder = '.';
  if (PxFileSystem().SyncFolder(Folder) != 0) IoError("sync", Folder, errno);
}

void PxRemoveFile(const std::string& Path) {
  // A file that is already gone counts as removed.
  if (PxFileSystem().Remove(Path) != 0 && errno != ENOENT) IoError("remove", Path, errno);
}

void PxRenameFile(const std::string& From, const std::string& To) {
  if (PxFileSystem().Rename(From, To) != 0) IoError("rename", From, errno);
}

// ---- files ----

void TPxFile::Open(const std::string& Path, bool WantWrite) {
  Close();
  FPath = Path;
  struct stat Info;
  if (::stat(Path.c_str(), &Info) != 0) IoError("open", Path, errno);
  if (!S_ISREG(Info.st_mode)) DatabaseError("Cannot open '" + Path + "': not a regular file");
  // A read-write open is tried only when some write permission bit is set. If it still fails, the
  // file is opened read-only and FWritable records that.
  bool Write = WantWrite && (Info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  FHandle = Write ? ::open(Path.c_str(), O_RDWR | O_CLOEXEC) : -1;
  if (FHandle < 0) {
    Write = false;
    FHandle = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (FHandle < 0) IoError("open", Path, errno);
  }
  FWritable = Write;
  FCreated = false;
  Opened();
}

void TPxFile::Create(const std::string& Path) {
  Close();
  FPath = Path;
  struct stat Info;
  bool Existed = ::stat(Path.c_str(), &Info) == 0;
  FHandle = PxFileSystem().Create(Path);
  if (FHandle < 0) IoError("create", Path, errno);
  FWritable = true;
  // FCreated is true only when nothing existed at the path before.
  FCreated = !Existed;
  Opened();
}

void TPxFile::Opened() {
  struct stat Info;
  if (::fstat(FHandle, &Info) != 0) {
    int Error = errno;
    Close();
    IoError("open", FPath, Error);
  }
  FSize = uint64_t(Info.st_size);
  // Device and inode let StillAtPath tell whether the path still names this same file.
  FDevice = Info.st_dev;
  FInode = Info.st_ino;
  FUnsynced = false;
}

void TPxFile::Close() noexcept {
  if (FHandle >= 0) ::close(FHandle);
  FHandle = -1;
  FWritable = false;
  FUnsynced = false;
  FSize = 0;
  DropHeld();
}

size_t TPxFile::ReadDisk(uint64_t Offset, void* Buffer, size_t Count) const {
  size_t Done = 0;
  while (Done < Count) {
    ssize_t N = ::pread(FHandle, static_cast<uint8_t*>(Buffer) + Done, Count - Done, off_t(Offset + Done));
    if (N < 0) {
      if (errno == EINTR) continue;
      IoError("read", FPath, errno);
    }
    // A read reaching the end returns what it got; ReadAt turns a short count into an error.
    if (N == 0) break;
    Done += size_t(N);
  }
  return Done;
}

size_t TPxFile::ReadSome(uint64_t Offset, void* Buffer, size_t Count) const {
  // While holding, the file reads as its disk bytes up to FDiskSize and zeros from there up to
  // FSize, with every held region copied over. With disk size 100 and a 20-byte region held at 90,
  // reading 80..110 takes 80..100 from disk and then 90..110 from the region.
  if (!FHolding) return ReadDisk(Offset, Buffer, Count);
  if (Offset >= FSize) return 0;
  const uint64_t End = std::min<uint64_t>(Offset + Count, FSize);
  uint8_t* Out = static_cast<uint8_t*>(Buffer);
  const size_t Total = size_t(End - Offset);
  size_t FromDisk = Offset < FDiskSize ? size_t(std::min(End, FDiskSize) - Offset) : 0;
  FromDisk = ReadDisk(Offset, Out, FromDisk);
  std::memset(Out + FromDisk, 0, Total - FromDisk);  // grown past the disk's end: zeros until written
  auto It = FHeld.upper_bound(Offset);
  // Steps back one region, because the region starting before Offset may reach into the range.
  if (It != FHeld.begin()) --It;
  for (; It != FHeld.end() && It->first < End; ++It) {
    const uint64_t Lo = std::max(Offset, It->first), Hi = std::min<uint64_t>(End, It->first + It->second.Size);
    if (Lo < Hi) std::memcpy(Out + (Lo - Offset), It->second.Data + (Lo - It->first), size_t(Hi - Lo));
  }
  return Total;
}

void TPxFile::ReadAt(uint64_t Offset, void* Buffer, size_t Count) const {
  if (ReadSome(Offset, Buffer, Count) != Count) DatabaseError("Cannot read '" + FPath + "': the file ends early");
}

void TPxFile::WriteAt(uint64_t Offset, const void* Data, size_t Count) {
  if (!FWritable) DatabaseError("Cannot write '" + FPath + "': the file is read-only");
  if (FHolding) {
    HoldWrite(Offset, static_cast<const uint8_t*>(Data), Count);
    return;
  }
  size_t Done = 0;
  while (Done < Count) {
    // Set before writing, so that even a partial or failed write leaves the file marked for Sync.
    FUnsynced = true;
    ssize_t N = PxFileSystem().Write(FPath, FHandle, static_cast<const uint8_t*>(Data) + Done, Count - Done, Offset + Done);
    if (N < 0) {
      if (errno == EINTR) continue;
      IoError("write", FPath, errno);
    }
    Done += size_t(N);
    if (Offset + Done > FSize) FSize = Offset + Done;
  }
}

void TPxFile::Truncate(uint64_t Size) {
  if (FHolding) {
    // While holding, only the size is tracked: growth is recorded and reads past the disk's end
    // see zeros, but shrinking is refused.
    if (Size < FSize) DatabaseError("Cannot shrink '" + FPath + "' while its writes are held");
    FSize = Size;
    return;
  }
  FUnsynced = true;
  if (PxFileSystem().Truncate(FPath, FHandle, Size) != 0) IoError("resize", FPath, errno);
  FSize = Size;
}

void TPxFile::Hold() {
  if (FHolding) return;
  FHolding = true;
  // The disk size when holding starts marks which bytes ReadSome takes from disk and which ones
  // Flush compares against.
  FDiskSize = FSize;
}

uint8_t* TPxFile::HeldSpace(size_t Count) {
  constexpr size_t SlabSize = size_t(1) << 20;
  // A request over a quarter slab gets its own allocation. Smaller ones are cut from the current 1
  // MiB slab, and what is left of a slab too small for the request is abandoned. FSlabs owns all
  // of it until DropHeld.
  if (Count > SlabSize / 4) return FSlabs.emplace_back(new uint8_t[Count]).get();
  if (Count > FSlabLeft) {
    FSlabs.emplace_back(new uint8_t[SlabSize]);
    FSlabLeft = SlabSize;
    FSlabCurrent = FSlabs.back().get();
  }
  uint8_t* Space = FSlabCurrent + (SlabSize - FSlabLeft);
  FSlabLeft -= Count;
  return Space;
}

// Joins the write with every held region it overlaps; a write inside one region is copied in place.
void TPxFile::HoldWrite(uint64_t Offset, const uint8_t* Data, size_t Count) {
  if (Count == 0) return;
  const uint64_t Lo = Offset, Hi = Offset + Count;
  auto First = FHeld.upper_bound(Lo);
  // The region before Lo is joined only if it reaches past Lo, and the loop stops at regions
  // starting at or after Hi. A region that merely touches the write at either end therefore stays
  // separate.
  if (First != FHeld.begin() && std::prev(First)->first + std::prev(First)->second.Size > Lo) --First;
  auto Last = First;
  uint64_t Start = Lo, End = Hi;
  for (; Last != FHeld.end() && Last->first < Hi; ++Last) {
    Start = std::min(Start, Last->first);
    End = std::max<uint64_t>(End, Last->first + Last->second.Size);
  }
  // When exactly one region overlaps and already spans the whole write, its bytes are overwritten
  // in place with no allocation. Otherwise the overlapped regions and the write are copied into
  // one new block, and the old blocks stay in their slabs until DropHeld.
  if (First != Last && std::next(First) == Last && First->first == Start && First->first + First->second.Size == End) {
    std::memcpy(const_cast<uint8_t*>(First->second.Data) + (Lo - Start), Data, Count);
  } else {
    uint8_t* Joined = HeldSpace(size_t(End - Start));
    for (auto It = First; It != Last; ++It) {
      std::memcpy(Joined + (It->first - Start), It->second.Data, It->second.Size);
      // FHeldBytes counts only the bytes of live regions; Apply compares this total with
      // PxHeldBatchLimit.
      FHeldBytes -= It->second.Size;
    }
    std::memcpy(Joined + (Lo - Start), Data, Count);
    FHeldBytes += size_t(End - Start);
    FHeld.erase(First, Last);
    FHeld.emplace(Start, THeldRegion{Joined, size_t(End - Start)});
  }
  if (Hi > FSize) FSize = Hi;
}

void TPxFile::DropHeld() noexcept {
  FHeld.clear();
  FSlabs.clear();
  FSlabLeft = 0;
  FSlabCurrent = nullptr;
  FHeldBytes = 0;
  // Dropping held writes also puts the size back to the disk's.
  if (FHolding) FSize = FDiskSize;
  FHolding = false;
}

void TPxFile::Sync() {
  if (FHandle < 0 || !FUnsynced) return;
  if (PxFileSystem().Sync(FPath, FHandle) != 0) IoError("sync", FPath, errno);
  FUnsynced = false;
}

bool TPxFile::TryLock(bool Exclusive) noexcept {
  // A non-blocking flock, retried only when a signal interrupts it. A lock that another holder
  // keeps makes this return false.
  while (::flock(FHandle, (Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
    if (errno != EINTR) return false;
  return true;
}

bool TPxFile::StillAtPath() const noexcept {
  struct stat Info;
  return FHandle >= 0 && ::stat(FPath.c_str(), &Info) == 0 && Info.st_dev == FDevice && Info.st_ino == FInode;
}

// ---- the journal ----

TPxJournal::TPxJournal(std::string Path, TPxFile* const* Files, size_t FileCount)
    : FPath(std::move(Path)), FFiles(Files, Files + FileCount) {}

TPxJournal::~TPxJournal() {
  // A batch never committed goes, as it would if the program died.
  if (FLive || FHolding) {
    try {
      Rollback();
    } catch (...) {
    }
  }
  if (FFile.IsOpen()) {
    FFile.Close();
    // A journal left Stuck stays on disk, so its saved bytes are still there for Recover.
    if (FFailure != Stuck) PxFileSystem().Remove(FPath);
  }
}

void TPxJournal::Start() {
  if (FFile.IsOpen() && !FFile.StillAtPath()) FFile.Close();  // removed under us: it would protect nothing
  if (!FFile.IsOpen()) {
    FFolderSynced = false;
    FFile.Create(FPath);
    // Create opens an existing file without emptying it, so its old bytes are cut here.
    if (FFile.Size() != 0) FFile.Truncate(0);
  }
  // When durable, the folder is synced once per journal file, so the journal's directory entry
  // survives a crash.
  if (FDurable && !FFolderSynced) {
    PxSyncFolderOf(FPath);
    FFolderSynced = true;
  }
  FSizes.assign(FFiles.size(), 0);
  // The sizes at the start of the change. Restore cuts the files back to these, and SaveFor saves
  // nothing beyond them.
  for (size_t I = 0; I < FFiles.size(); ++I) FSizes[I] = FFiles[I] && FFiles[I]->IsOpen() ? FFiles[I]->Size() : 0;
  FCovered.assign(FFiles.size(), {});
  FSaved.clear();
  FLength = 0;
}

// What Writes replace that the live journal has not saved yet: bytes inside the files' sizes at the
// start (what lies beyond is cut off on rollback).
std::vector<TPxJournal::TSaved> TPxJournal::SaveFor(const std::vector<TWriteView>& Writes, std::vector<TRanges>& Added) const {
  std::vector<TSaved> Saved;
  Added.assign(FFiles.size(), {});
  for (const TWriteView& W : Writes) {
    // Bytes at or past the starting size need no saving, because Restore truncates them. Gaps are
    // taken against what earlier groups saved and then against what this call has already saved,
    // so each byte is saved once per change. If 100..150 was saved before, a write to 100..200
    // saves only 150..200.
    uint64_t Lo = W.Offset, Hi = std::min<uint64_t>(W.Offset + W.Size, FSizes[W.File]);
    if (Lo >= Hi) continue;
    for (auto [GapLo, GapHi] : Gaps(FCovered[W.File], Lo, Hi)) {
      for (auto [From, To] : Gaps(Added[W.File], GapLo, GapHi)) {
        TSaved S{W.File, From, std::vector<uint8_t>(size_t(To - From))};
        FFiles[W.File]->ReadAt(From, S.Data.data(), S.Data.size());
        Saved.push_back(std::move(S));
        AddRange(Added[W.File], From, To);
      }
    }
  }
  return Saved;
}

void TPxJournal::Apply(std::vector<TPxWrite> Writes, bool InBatch) {
  // Refused until a table byte has been written; this is how Flush and Commit tell whether the
  // files were touched.
  FFailure = Refused;
  std::vector<TWriteView> Views;
  Views.reserve(Writes.size());
  size_t Bytes = 0;
  for (const TPxWrite& W : Writes) {
    Views.push_back({W.File, W.Offset, W.Data.data(), W.Data.size()});
    Bytes += W.Data.size();
  }
  if (InBatch) {
    // Within a batch, writes are held in memory while the held total stays within
    // PxHeldBatchLimit. Past that, what is held is flushed through the journal and this write goes
    // straight through too, leaving the batch live.
    if (HeldBytes() + Bytes <= PxHeldBatchLimit) {
      Hold(Views);
      return;
    }
    Flush();
  }
  Write(Views);
  // Outside a batch, each Apply is a change of its own and is committed at once.
  if (!InBatch) Commit();
}

void TPxJournal::Hold(const std::vector<TWriteView>& Writes) {
  // Every write is checked before any is held, so a refused batch leaves nothing half-held.
  for (const TWriteView& W : Writes)
    if (W.File >= FFiles.size() || !FFiles[W.File] || !FFiles[W.File]->Writable())
      DatabaseError("Cannot write table file " + std::to_string(W.File) + " of '" + FFiles[0]->Path() + "'");
  FHolding = true;
  for (const TWriteView& W : Writes) {
    FFiles[W.File]->Hold();
    FFiles[W.File]->WriteAt(W.Offset, W.Data, W.Size);
  }
}

size_t TPxJournal::HeldBytes() const noexcept {
  size_t Bytes = 0;
  for (const TPxFile* File : FFiles)
    if (File) Bytes += File->HeldBytes();
  return Bytes;
}

// Writes what the files hold through the journal; the batch goes on live. Only the parts that differ
// from the disk are journaled and written: a block that lost one record changes from that record on.
void TPxJournal::Flush() {
  if (!FHolding) return;
  // Held bytes and disk bytes are compared 512 at a time. Inside a piece that differs, the run is
  // trimmed to its first and last differing bytes.
  constexpr size_t Piece = 512;
  struct TSpan {
    uint8_t File;
    uint64_t Offset;
    size_t At, Size;  // in Changed
  };
  std::vector<uint8_t> Changed;
  std::vector<TSpan> Spans;
  std::vector<uint8_t> Old;
  // Spans of a file that lie close together go as one write, with the unchanged bytes between them:
  // the system then takes each page once, not once per record block or index entry in it, and the
  // journal saves one region for them.
  constexpr uint64_t Near = 512;
  auto Keep = [&](uint8_t File, uint64_t Offset, const uint8_t* Data, size_t Size) {
    if (!Spans.empty()) {
      TSpan& Last = Spans.back();
      const uint64_t End = Last.Offset + Last.Size;
      // Joins the previous span of the same file when the gap after it is at most 512 bytes and
      // the new span starts within the disk. The gap is filled with the disk's bytes (zeros past
      // its end), so writing it changes nothing there. A span ending at 1000 and a 50-byte span at
      // 1300 become one span running to 1350.
      if (Last.File == File && Offset >= End && Offset - End <= Near && Offset <= FFiles[File]->DiskSize()) {
        const size_t Gap = size_t(Offset - End), At = Changed.size();
        Changed.resize(At + Gap);
        std::fill(Changed.begin() + ptrdiff_t(At + FFiles[File]->ReadDisk(End, Changed.data() + At, Gap)), Changed.end(), uint8_t(0));
        Changed.insert(Changed.end(), Data, Data + Size);
        Last.Size += Gap + Size;
        return;
      }
    }
    Spans.push_back({File, Offset, Changed.size(), Size});
    Changed.insert(Changed.end(), Data, Data + Size);
  };
  for (size_t F = 0; F < FFiles.size(); ++F) {
    if (!FFiles[F] || !FFiles[F]->Holding()) continue;
    TPxFile& File = *FFiles[F];
    Changed.reserve(Changed.size() + File.HeldBytes());
    for (const auto& [Offset, Region] : File.Held()) {
      const uint8_t* Data = Region.Data;
      const uint64_t At0 = Offset;  // a structured binding cannot be captured by every compiler we build with
      const uint64_t DiskSize = File.DiskSize();
      // Only the part of a region inside the disk's old size is compared; the part past it is new
      // and is kept whole after the loop.
      const size_t Common = Offset < DiskSize ? size_t(std::min<uint64_t>(Region.Size, DiskSize - Offset)) : 0;
      if (Common > 0) {
        Old.resize(Common);
        std::fill(Old.begin() + ptrdiff_t(File.ReadDisk(Offset, Old.data(), Common)), Old.end(), uint8_t(0));
      }
      // Changed spans, one per run of pieces that differ.
      size_t SpanStart = 0, SpanEnd = 0;
      auto Emit = [&] {
        if (SpanEnd > SpanStart) Keep(uint8_t(F), At0 + SpanStart, Data + SpanStart, SpanEnd - SpanStart);
      };
      for (size_t At = 0; At < Common; At += Piece) {
        const size_t End = std::min(At + Piece, Common);
        if (std::memcmp(Old.data() + At, Data + At, End - At) == 0) continue;
        // The piece differs somewhere, so both trims stop inside it. A run whose first differing
        // byte is within one piece of the current span's end extends that span: a span ending at
        // 700 and a change first found at 1100 make one span up to the change's end.
        size_t First = At, Last = End;
        while (Old[First] == Data[First]) ++First;
        while (Old[Last - 1] == Data[Last - 1]) --Last;
        if (SpanEnd > SpanStart && First <= SpanEnd + Piece) {
          SpanEnd = Last;
        } else {
          Emit();
          SpanStart = First;
          SpanEnd = Last;
        }
      }
      Emit();
      if (Common < Region.Size) Keep(uint8_t(F), Offset + Common, Data + Common, Region.Size - Common);
    }
  }
  // Every byte to write was copied into Changed before this point, because DropHeld frees the
  // slabs the regions point into.
  DropHeld();
  std::vector<TWriteView> Writes;
  Writes.reserve(Spans.size());
  for (const TSpan& S : Spans) Writes.push_back({S.File, S.Offset, Changed.data() + S.At, S.Size});
  try {
    Write(Writes);
  } catch (...) {
    if (FFailure == Refused) Hold(Writes);  // nothing reached the files: they stay held
    throw;
  }
}

void TPxJournal::DropHeld() noexcept {
  for (TPxFile* File : FFiles)
    if (File) File->DropHeld();
  FHolding = false;
}

// Journals the bytes Writes replace, then writes them to the table files.
void TPxJournal::Write(const std::vector<TWriteView>& Writes) {
  FFailure = Refused;
  // The first Write of a change starts the journal and writes its header: the magic, the file
  // count, each file's starting size, and a checksum over those that seeds the chain.
  bool Starting = !FLive;
  std::vector<TRanges> Added;
  std::vector<TSaved> Saved;
  uint64_t Chain = FChain;
  try {
    if (Starting) Start();
    Saved = SaveFor(Writes, Added);
    // Written through a bounded buffer: a batch's group can be tens of megabytes.
    constexpr size_t BufferSize = size_t(1) << 20;
    std::vector<uint8_t> Buffer;
    Buffer.reserve(std::min(BufferSize, size_t(4096)));
    uint64_t At = FLength;
    auto Out = [&](const uint8_t* P, size_t N) {
      while (N > 0) {
        size_t Take = std::min(N, BufferSize - Buffer.size());
        Buffer.insert(Buffer.end(), P, P + Take);
        P += Take;
        N -= Take;
        if (Buffer.size() == BufferSize) {
          FFile.WriteAt(At, Buffer.data(), Buffer.size());
          At += Buffer.size();
          Buffer.clear();
        }
      }
    };
    if (Starting) {
      std::vector<uint8_t> Head(JournalMagic, JournalMagic + 8);
      AppendLE32(Head, uint32_t(FSizes.size()));
      for (uint64_t Size : FSizes) AppendLE64(Head, Size);
      Chain = Checksum(0, Head.data(), Head.size());
      AppendLE64(Head, Chain);
      Out(Head.data(), Head.size());
    }
    // A group is its 4-byte entry count plus, for each saved region, a 13-byte entry (file, offset
    // in two halves, length) and its bytes. TChecksumStream needs that total up front: regions of
    // 100 and 20 bytes make 4 + 113 + 33 = 150 bytes.
    uint64_t GroupBytes = 4;
    for (const TSaved& S : Saved) GroupBytes += 13 + S.Data.size();
    TChecksumStream Sum(Chain, GroupBytes);
    auto Group = [&](const uint8_t* P, size_t N) {
      Sum.Add(P, N);
      Out(P, N);
    };
    uint8_t Entry[13];
    PutLE32(Entry, uint32_t(Saved.size()));
    Group(Entry, 4);
    for (const TSaved& S : Saved) {
      Entry[0] = S.File;
      PutLE32(Entry + 1, uint32_t(S.Offset));
      PutLE32(Entry + 5, uint32_t(S.Offset >> 32));
      PutLE32(Entry + 9, uint32_t(S.Data.size()));
      Group(Entry, 13);
      Group(S.Data.data(), S.Data.size());
    }
    // The group's checksum, seeded with the previous one, follows the group and becomes the new
    // chain value. Recover recomputes the same chain to find where the whole groups end.
    Chain = Sum.Finish();
    PutLE32(Entry, uint32_t(Chain));
    PutLE32(Entry + 4, uint32_t(Chain >> 32));
    Out(Entry, 8);
    if (!Buffer.empty()) FFile.WriteAt(At, Buffer.data(), Buffer.size());
    At += Buffer.size();
    // When durable, the group is on disk before any table byte it protects is overwritten below.
    if (FDurable) FFile.Sync();
    FLength = At;
  } catch (...) {
    // Nothing of the table was touched by this change: take its part out of the journal again.
    try {
      // Cuts the journal back to its last whole group, so this change's partial group is gone.
      if (FFile.IsOpen() && FFile.Size() != FLength) FFile.Truncate(FLength);
    } catch (...) {
      // What is left past the live part is not a whole group, so it never counts.
    }
    throw;
  }
  // The covered ranges and saved bytes join the live state only after the group is fully written,
  // so a failed journal write leaves them as they were.
  FChain = Chain;
  FLive = true;
  for (size_t F = 0; F < Added.size(); ++F)
    for (auto [Lo, Hi] : Added[F]) AddRange(FCovered[F], Lo, Hi);
  std::move(Saved.begin(), Saved.end(), std::back_inserter(FSaved));

  try {
    // From the first table write on, a failure undoes the change from FSaved through
    // FailAfterTouching. PxAfterJournaledWrite, when set, is called after each write with its
    // index.
    for (size_t I = 0; I < Writes.size(); ++I) {
      const TWriteView& W = Writes[I];
      FFiles[W.File]->WriteAt(W.Offset, W.Data, W.Size);
      if (PxAfterJournaledWrite) PxAfterJournaledWrite(I);
    }
  } catch (...) {
    FailAfterTouching();
  }
}

// Flushes held writes, syncs every open table file when durable, then empties the journal, which
// is the point where the change becomes final.
void TPxJournal::Commit() {
  try {
    Flush();
  } catch (...) {
    // A batch that cannot be written whole is not written at all.
    DropHeld();
    if (FLive) FailAfterTouching();
    // A failure that touched no table file still ends as RolledBack, since the held writes are
    // gone.
    if (FFailure == Refused) FFailure = RolledBack;
    throw;
  }
  if (!FLive) return;
  try {
    if (FDurable)
      for (TPxFile* File : FFiles)
        if (File && File->IsOpen()) File->Sync();
    Empty();
  } catch (...) {
    FailAfterTouching();
  }
}

// Held writes never reached the disk and are simply dropped. A live change is restored and the
// journal emptied; if restoring fails, the journal file is left as it is and marked Stuck.
void TPxJournal::Rollback() {
  DropHeld();
  if (!FLive) return;
  try {
    Restore();
    Empty();
  } catch (...) {
    FFailure = Stuck;
    FLive = false;
    throw;
  }
}

// Called while an exception is being handled; raises it again.
void TPxJournal::FailAfterTouching() {
  // Ends as RolledBack when restoring and emptying succeed, or as Stuck when either fails. Both
  // ways the change is no longer live.
  try {
    Restore();
    Empty();
    FFailure = RolledBack;
  } catch (...) {
    FFailure = Stuck;
  }
  FLive = false;
  throw;
}

void TPxJournal::Restore() {
  // Within one change the saved regions never overlap, so the order they are written back in does
  // not matter.
  for (const TSaved& S : FSaved) FFiles[S.File]->WriteAt(S.Offset, S.Data.data(), S.Data.size());
  for (size_t I = 0; I < FFiles.size(); ++I)
    if (FFiles[I] && FFiles[I]->IsOpen() && FFiles[I]->Size() != FSizes[I]) FFiles[I]->Truncate(FSizes[I]);
  if (FDurable)
    for (TPxFile* File : FFiles)
      if (File && File->IsOpen()) File->Sync();
}

// The commit point: an empty journal holds nothing to undo.
void TPxJournal::Empty() {
  FFile.Truncate(0);
  if (FDurable) FFile.Sync();
  FLive = false;
  FLength = 0;
  FSaved.clear();
  FCovered.clear();
}

bool TPxJournal::Pending(const std::string& Path) {
  struct stat Info;
  // Only a non-empty regular file counts, because an emptied journal belongs to a change that was
  // committed or undone.
  return ::stat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode) && Info.st_size > 0;
}

void TPxJournal::Recover(const std::string& Path, TPxFile* const* Files, size_t FileCount) {
  const std::string& Table = Files[0]->Path();
  auto Mismatch = [&] { DatabaseError("Table '" + Table + "' cannot be recovered: its journal does not match its files"); };
  TPxFile Journal;
  // Opened writable only when the table's first file is writable, so the journal of a read-only
  // table can still be checked.
  Journal.Open(Path, Files[0]->Writable());
  uint64_t Size = Journal.Size();
  if (Size > JournalLimit) Mismatch();
  std::vector<uint8_t> Image(Size);
  Journal.ReadAt(0, Image.data(), Image.size());
  const uint8_t* P = Image.data();
  const uint8_t* End = P + Image.size();
  size_t HeaderSize = 8 + 4 + 8 * FileCount;
  // The header counts only when the magic, the file count and the header checksum all match. A
  // journal whose header fails undoes nothing and is just removed.
  bool Live = Image.size() >= HeaderSize + 8 && std::memcmp(P, JournalMagic, 8) == 0 && GetLE32(P + 8) == FileCount &&
              ChecksumMatches(GetLE64(P + HeaderSize), Checksum(0, P, HeaderSize));
  std::vector<uint64_t> Sizes;
  std::vector<TSaved> Saved;
  if (Live) {
    for (size_t I = 0; I < FileCount; ++I) Sizes.push_back(GetLE64(P + 12 + 8 * I));
    uint64_t Chain = GetLE64(P + HeaderSize);
    P += HeaderSize + 8;
    // Whole groups only: the first that is cut short or does not add up ends the journal.
    while (End - P >= 4) {
      const uint8_t* Group = P;
      uint32_t Entries = GetLE32(P);
      P += 4;
      std::vector<TSaved> Found;
      bool Whole = true;
      for (uint32_t I = 0; Whole && I < Entries; ++I) {
        if (End - P < 13) {
          Whole = false;
          break;
        }
        // The file offset is read as one 64-bit value from the two 32-bit halves Write stored.
        TSaved S{P[0], GetLE64(P + 1), {}};
        uint32_t Bytes = GetLE32(P + 9);
        P += 13;
        if (S.File >= FileCount || uint64_t(End - P) < Bytes) {
          Whole = false;
          break;
        }
        S.Data.assign(P, P + Bytes);
        P += Bytes;
        Found.push_back(std::move(S));
      }
      // An incomplete group, or a group with no room left for its checksum, ends the journal here.
      if (!Whole || End - P < 8) break;
      uint64_t Sum = Checksum(Chain, Group, size_t(P - Group));
      if (!ChecksumMatches(GetLE64(P), Sum)) break;
      Chain = Sum;
      P += 8;
      std::move(Found.begin(), Found.end(), std::back_inserter(Saved));
    }
    // A change never shrinks the files, and saves only bytes inside their sizes at its start.
    for (size_t I = 0; I < FileCount; ++I) {
      bool Open = Files[I] && Files[I]->IsOpen();
      // A table file smaller than its recorded starting size cannot come from this journal's
      // change.
      if (Sizes[I] > (Open ? Files[I]->Size() : 0)) Mismatch();
    }
    for (const TSaved& S : Saved)
      if (S.Offset > Sizes[S.File] || S.Data.size() > Sizes[S.File] - S.Offset) Mismatch();
    for (size_t I = 0; I < FileCount; ++I)
      if (Files[I] && Files[I]->IsOpen() && !Files[I]->Writable())
        DatabaseError("Table '" + Table + "' was left half-written and needs recovery, but it is read-only");
    // Writes the regions back starting from the last group.
    for (auto It = Saved.rbegin(); It != Saved.rend(); ++It) Files[It->File]->WriteAt(It->Offset, It->Data.data(), It->Data.size());
    for (size_t I = 0; I < FileCount; ++I)
      if (Files[I] && Files[I]->IsOpen() && Files[I]->Size() != Sizes[I]) Files[I]->Truncate(Sizes[I]);
    for (size_t I = 0; I < FileCount; ++I)
      if (Files[I] && Files[I]->IsOpen()) Files[I]->Sync();
  }
  // Emptied before it goes, so a removal the disk loses leaves nothing to undo twice.
  if (Journal.Writable()) {
    Journal.Truncate(0);
    Journal.Sync();
  }
  Journal.Close();
  PxRemoveFile(Path);
}

}  // namespace zv::detail
