#include "platform/db/paradox/ParadoxFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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

constexpr char JournalMagic[8] = {'Z', 'V', 'P', 'X', 'J', 'N', 'L', '1'};
constexpr uint64_t JournalLimit = uint64_t(1) << 30;

uint64_t Checksum(const uint8_t* Data, size_t Count) {
  uint64_t H = 0x9E3779B97F4A7C15ull ^ Count;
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

struct TSaved {
  uint8_t File;
  uint64_t Offset;
  std::vector<uint8_t> Data;
};

// Puts saved bytes back and cuts each file to its old size.
void Restore(TPxFile* const* Files, size_t FileCount, const std::vector<uint64_t>& Sizes, const std::vector<TSaved>& Saved) {
  for (const TSaved& S : Saved)
    if (Files[S.File] && Files[S.File]->IsOpen()) Files[S.File]->WriteAt(S.Offset, S.Data.data(), S.Data.size());
  for (size_t I = 0; I < FileCount && I < Sizes.size(); ++I)
    if (Files[I] && Files[I]->IsOpen() && Files[I]->Size() != Sizes[I]) Files[I]->Truncate(Sizes[I]);
}

}  // namespace

void TPxFile::Open(const std::string& Path, bool WantWrite) {
  Close();
  FPath = Path;
  struct stat Info;
  if (::stat(Path.c_str(), &Info) != 0) IoError("open", Path, errno);
  if (!S_ISREG(Info.st_mode)) DatabaseError("Cannot open '" + Path + "': not a regular file");
  bool Write = WantWrite && (Info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  FHandle = Write ? ::open(Path.c_str(), O_RDWR | O_CLOEXEC) : -1;
  if (FHandle < 0) {
    Write = false;
    FHandle = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (FHandle < 0) IoError("open", Path, errno);
  }
  FWritable = Write;
  struct stat Opened;
  if (::fstat(FHandle, &Opened) != 0) {
    int Error = errno;
    Close();
    IoError("open", Path, Error);
  }
  FSize = uint64_t(Opened.st_size);
}

void TPxFile::Create(const std::string& Path) {
  Close();
  FPath = Path;
  FHandle = ::open(Path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (FHandle < 0) IoError("create", Path, errno);
  FWritable = true;
  FSize = 0;
}

void TPxFile::Close() noexcept {
  if (FHandle >= 0) ::close(FHandle);
  FHandle = -1;
  FWritable = false;
  FSize = 0;
}

size_t TPxFile::ReadSome(uint64_t Offset, void* Buffer, size_t Count) const {
  size_t Done = 0;
  while (Done < Count) {
    ssize_t N = ::pread(FHandle, static_cast<uint8_t*>(Buffer) + Done, Count - Done, off_t(Offset + Done));
    if (N < 0) {
      if (errno == EINTR) continue;
      IoError("read", FPath, errno);
    }
    if (N == 0) break;
    Done += size_t(N);
  }
  return Done;
}

void TPxFile::ReadAt(uint64_t Offset, void* Buffer, size_t Count) const {
  if (ReadSome(Offset, Buffer, Count) != Count) DatabaseError("Cannot read '" + FPath + "': the file ends early");
}

void TPxFile::WriteAt(uint64_t Offset, const void* Data, size_t Count) {
  if (!FWritable) DatabaseError("Cannot write '" + FPath + "': the file is read-only");
  size_t Done = 0;
  while (Done < Count) {
    ssize_t N = ::pwrite(FHandle, static_cast<const uint8_t*>(Data) + Done, Count - Done, off_t(Offset + Done));
    if (N < 0) {
      if (errno == EINTR) continue;
      IoError("write", FPath, errno);
    }
    Done += size_t(N);
  }
  if (Offset + Count > FSize) FSize = Offset + Count;
}

void TPxFile::Truncate(uint64_t Size) {
  if (::ftruncate(FHandle, off_t(Size)) != 0) IoError("resize", FPath, errno);
  FSize = Size;
}

bool TPxFile::TryLock(bool Exclusive) noexcept {
  while (::flock(FHandle, (Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
    if (errno != EINTR) return false;
  return true;
}

TPxJournal::~TPxJournal() {
  if (FFile.IsOpen()) {
    FFile.Close();
    if (FClear) ::unlink(FPath.c_str());
  }
}

void TPxJournal::Clear() {
  static const uint8_t Zeros[8] = {};
  FFile.WriteAt(0, Zeros, sizeof Zeros);
  FClear = true;
}

void TPxJournal::Apply(TPxFile* const* Files, size_t FileCount, const std::vector<TPxWrite>& Writes) {
  std::vector<uint64_t> Sizes(FileCount);
  for (size_t I = 0; I < FileCount; ++I) Sizes[I] = Files[I] && Files[I]->IsOpen() ? Files[I]->Size() : 0;
  std::vector<TSaved> Saved;
  for (const TPxWrite& W : Writes) {
    uint64_t Size = Sizes[W.File];
    if (W.Offset >= Size || W.Data.empty()) continue;
    TSaved S{W.File, W.Offset, std::vector<uint8_t>(size_t(std::min<uint64_t>(W.Data.size(), Size - W.Offset)))};
    Files[W.File]->ReadAt(S.Offset, S.Data.data(), S.Data.size());
    Saved.push_back(std::move(S));
  }

  std::vector<uint8_t> Image(JournalMagic, JournalMagic + 8);
  AppendLE64(Image, 0);  // the length, filled in below
  AppendLE32(Image, uint32_t(FileCount));
  for (uint64_t Size : Sizes) AppendLE64(Image, Size);
  AppendLE32(Image, uint32_t(Saved.size()));
  for (const TSaved& S : Saved) {
    Image.push_back(S.File);
    AppendLE64(Image, S.Offset);
    AppendLE32(Image, uint32_t(S.Data.size()));
    Image.insert(Image.end(), S.Data.begin(), S.Data.end());
  }
  uint64_t Length = Image.size();
  for (int I = 0; I < 8; ++I) Image[8 + I] = uint8_t(Length >> (8 * I));
  AppendLE64(Image, Checksum(Image.data(), Image.size()));

  // Whatever an earlier, longer journal left after this one is outside its length and ignored.
  if (!FFile.IsOpen()) FFile.Create(FPath);
  FClear = false;
  FFile.WriteAt(0, Image.data(), Image.size());

  try {
    for (size_t I = 0; I < Writes.size(); ++I) {
      const TPxWrite& W = Writes[I];
      Files[W.File]->WriteAt(W.Offset, W.Data.data(), W.Data.size());
      if (PxAfterJournaledWrite) PxAfterJournaledWrite(I);
    }
  } catch (...) {
    try {
      Restore(Files, FileCount, Sizes, Saved);
      Clear();
    } catch (...) {
      // The journal stays; the next open rolls back.
    }
    throw;
  }
  Clear();
}

bool TPxJournal::Pending(const std::string& Path) {
  struct stat Info;
  return ::stat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode) && Info.st_size > 0;
}

void TPxJournal::Recover(const std::string& Path, TPxFile* const* Files, size_t FileCount) {
  TPxFile Journal;
  Journal.Open(Path, false);
  uint64_t Size = Journal.Size();
  bool Complete = false;
  std::vector<uint64_t> Sizes;
  std::vector<TSaved> Saved;
  if (Size >= 16 + 4 + 4 + 8 && Size <= JournalLimit) {
    std::vector<uint8_t> Image(Size);
    Journal.ReadAt(0, Image.data(), Image.size());
    const uint8_t* P = Image.data();
    uint64_t Length = GetLE64(P + 8);
    Complete = std::memcmp(P, JournalMagic, 8) == 0 && Length >= 16 + 4 + 4 && Length <= Size - 8 &&
               GetLE64(P + Length) == Checksum(P, size_t(Length));
    const uint8_t* End = P + (Complete ? Length : 16);
    P += 16;
    uint32_t Count = Complete ? GetLE32(P) : 0;
    P += 4;
    if (Count != FileCount || uint64_t(End - P) < 8ull * Count + 4) Complete = false;
    for (uint32_t I = 0; Complete && I < Count; ++I, P += 8) Sizes.push_back(GetLE64(P));
    uint32_t Entries = Complete ? GetLE32(P) : 0;
    P += Complete ? 4 : 0;
    for (uint32_t I = 0; Complete && I < Entries; ++I) {
      if (End - P < 13) {
        Complete = false;
        break;
      }
      TSaved S{P[0], GetLE64(P + 1), {}};
      uint32_t Bytes = GetLE32(P + 9);
      P += 13;
      if (S.File >= FileCount || uint64_t(End - P) < Bytes) {
        Complete = false;
        break;
      }
      S.Data.assign(P, P + Bytes);
      P += Bytes;
      Saved.push_back(std::move(S));
    }
  }
  Journal.Close();
  if (Complete) {
    for (size_t I = 0; I < FileCount; ++I)
      if (Files[I] && Files[I]->IsOpen() && !Files[I]->Writable())
        DatabaseError("Table '" + Files[0]->Path() + "' was left half-written and needs recovery, but it is read-only");
    Restore(Files, FileCount, Sizes, Saved);
  }
  if (::unlink(Path.c_str()) != 0 && errno != ENOENT) IoError("remove", Path, errno);
}

}  // namespace zv::detail
