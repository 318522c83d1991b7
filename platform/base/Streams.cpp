#include "platform/base/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/base/Resources.h"

namespace {

// New position for a seek, or -1 when it would be negative or overflow.
int64_t SeekTarget(int64_t Position, int64_t Size, int64_t Offset, TSeekOrigin Origin) {
  int64_t Base = Origin == soBeginning ? 0 : Origin == soCurrent ? Position : Size;
  if ((Offset > 0 && Base > std::numeric_limits<int64_t>::max() - Offset) || Base + Offset < 0) return -1;
  return Base + Offset;
}

std::string SystemReason(int Error) { return std::strerror(Error); }

}  // namespace

// ---- TStream ----

int64_t TStream::Size() {
  int64_t Pos = Seek(0, soCurrent);
  int64_t Result = Seek(0, soEnd);
  Seek(Pos, soBeginning);
  return Result;
}

void TStream::SetSize(int64_t) {}

void TStream::ReadBuffer(void* Buffer, int64_t Count) {
  if (Count != 0 && Read(Buffer, Count) != Count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, int64_t Count) {
  if (Count != 0 && Write(Buffer, Count) != Count) throw EWriteError("Stream write error");
}

int64_t TStream::CopyFrom(TStream* Source, int64_t Count) {
  if (Count == 0) {
    Source->SetPosition(0);
    Count = Source->Size();
  }
  constexpr int64_t ChunkSize = 64 * 1024;
  std::vector<uint8_t> Chunk(size_t(std::min(Count, ChunkSize)));
  int64_t Left = Count;
  while (Left > 0) {
    int64_t N = std::min(Left, ChunkSize);
    Source->ReadBuffer(Chunk.data(), N);
    WriteBuffer(Chunk.data(), N);
    Left -= N;
  }
  return Count;
}

// ---- TCustomMemoryStream ----

int64_t TCustomMemoryStream::Read(void* Buffer, int64_t Count) {
  if (Count <= 0 || FPosition >= FSize) return 0;
  int64_t N = std::min(Count, FSize - FPosition);
  std::memcpy(Buffer, FMemory + FPosition, size_t(N));
  FPosition += N;
  return N;
}

int64_t TCustomMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t Target = SeekTarget(FPosition, FSize, Offset, Origin);
  if (Target < 0) throw EStreamError("Invalid stream position");
  FPosition = Target;
  return FPosition;
}

void TCustomMemoryStream::SaveToStream(TStream* Stream) { Stream->WriteBuffer(FMemory, FSize); }

void TCustomMemoryStream::SaveToFile(const std::string& FileName) {
  TOwned<TFileStream> File(New<TFileStream>(FileName, fmCreate));
  SaveToStream(File.get());
}

// ---- TMemoryStream ----

void TMemoryStream::Reserve(int64_t Needed) {
  if (Needed <= int64_t(FBuffer.size())) return;
  // Grow geometrically so a run of small writes stays linear.
  size_t NewCapacity = std::max<size_t>(size_t(Needed), FBuffer.size() + FBuffer.size() / 2);
  NewCapacity = (NewCapacity + 0xFFF) & ~size_t(0xFFF);
  FBuffer.resize(NewCapacity);
  SetPointer(FBuffer.data(), FSize);
}

int64_t TMemoryStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  if (FPosition > std::numeric_limits<int64_t>::max() - Count) return 0;
  int64_t End = FPosition + Count;
  if (End > FSize) {
    Reserve(End);
    // A gap left by seeking past the end reads as zeros.
    if (FPosition > FSize) std::memset(FMemory + FSize, 0, size_t(FPosition - FSize));
    FSize = End;
  }
  std::memcpy(FMemory + FPosition, Buffer, size_t(Count));
  FPosition = End;
  return Count;
}

void TMemoryStream::SetSize(int64_t NewSize) {
  if (NewSize < 0) throw EStreamError("Invalid stream size");
  int64_t OldSize = FSize;
  Reserve(NewSize);
  if (NewSize > OldSize) std::memset(FMemory + OldSize, 0, size_t(NewSize - OldSize));
  FSize = NewSize;
  if (FPosition > NewSize) FPosition = NewSize;
}

void TMemoryStream::Clear() {
  std::vector<uint8_t>().swap(FBuffer);
  SetPointer(nullptr, 0);
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
  Stream->SetPosition(0);
  int64_t Count = Stream->Size();
  SetSize(Count);
  if (Count != 0) Stream->ReadBuffer(FMemory, Count);
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::string& FileName) {
  TOwned<TFileStream> File(New<TFileStream>(FileName, fmOpenRead | fmShareDenyWrite));
  LoadFromStream(File.get());
}

// ---- TStringStream ----

int64_t TStringStream::Read(void* Buffer, int64_t Count) {
  int64_t Size = int64_t(FDataString.size());
  if (Count <= 0 || FPosition >= Size) return 0;
  int64_t N = std::min(Count, Size - FPosition);
  std::memcpy(Buffer, FDataString.data() + FPosition, size_t(N));
  FPosition += N;
  return N;
}

int64_t TStringStream::Write(const void* Buffer, int64_t Count) {
  if (Count <= 0) return 0;
  if (FPosition > std::numeric_limits<int64_t>::max() - Count) return 0;
  int64_t End = FPosition + Count;
  if (End > int64_t(FDataString.size())) FDataString.resize(size_t(End), '\0');
  std::memcpy(FDataString.data() + FPosition, Buffer, size_t(Count));
  FPosition = End;
  return Count;
}

int64_t TStringStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int64_t Target = SeekTarget(FPosition, int64_t(FDataString.size()), Offset, Origin);
  if (Target < 0) throw EStreamError("Invalid stream position");
  FPosition = Target;
  return FPosition;
}

void TStringStream::SetSize(int64_t NewSize) {
  if (NewSize < 0) throw EStreamError("Invalid stream size");
  FDataString.resize(size_t(NewSize), '\0');
  if (FPosition > NewSize) FPosition = NewSize;
}

std::string TStringStream::ReadString(int64_t Count) {
  int64_t Size = int64_t(FDataString.size());
  int64_t N = std::clamp<int64_t>(Size - FPosition, 0, std::max<int64_t>(Count, 0));
  std::string Result = N > 0 ? FDataString.substr(size_t(FPosition), size_t(N)) : std::string();
  FPosition += N;
  return Result;
}

// ---- THandleStream ----

int64_t THandleStream::Read(void* Buffer, int64_t Count) {
  int64_t Done = 0;
  auto* Out = static_cast<uint8_t*>(Buffer);
  while (Done < Count) {
    ssize_t N = ::read(FHandle, Out + Done, size_t(std::min<int64_t>(Count - Done, 1 << 30)));
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) break;
    Done += N;
  }
  return Done;
}

int64_t THandleStream::Write(const void* Buffer, int64_t Count) {
  int64_t Done = 0;
  auto* In = static_cast<const uint8_t*>(Buffer);
  while (Done < Count) {
    ssize_t N = ::write(FHandle, In + Done, size_t(std::min<int64_t>(Count - Done, 1 << 30)));
    if (N < 0 && errno == EINTR) continue;
    if (N <= 0) break;
    Done += N;
  }
  return Done;
}

int64_t THandleStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  int Whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
  off_t Result = ::lseek(FHandle, off_t(Offset), Whence);
  if (Result < 0) throw EStreamError("Invalid stream position: " + SystemReason(errno));
  return int64_t(Result);
}

void THandleStream::SetSize(int64_t NewSize) {
  int64_t Pos = Position();
  if (::ftruncate(FHandle, off_t(NewSize)) != 0) throw EWriteError("Stream write error: " + SystemReason(errno));
  if (Pos > NewSize) SetPosition(NewSize);
}

// ---- TFileStream ----

namespace {

int OpenFile(const std::string& FileName, unsigned Mode) {
  if ((Mode & fmCreate) == fmCreate) {
    int Fd = ::open(FileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (Fd < 0) throw EFCreateError("Cannot create file \"" + FileName + "\". " + SystemReason(errno));
    return Fd;
  }
  int Flags = (Mode & 3) == fmOpenWrite ? O_WRONLY : (Mode & 3) == fmOpenReadWrite ? O_RDWR : O_RDONLY;
  int Fd = ::open(FileName.c_str(), Flags | O_CLOEXEC);
  int Error = errno;
  if (Fd >= 0) {
    struct stat St;
    if (::fstat(Fd, &St) == 0 && S_ISDIR(St.st_mode)) {
      ::close(Fd);
      Fd = -1;
      Error = EISDIR;
    }
  }
  if (Fd < 0) throw EFOpenError("Cannot open file \"" + FileName + "\". " + SystemReason(Error));
  return Fd;
}

}  // namespace

TFileStream::TFileStream(const std::string& FileName, unsigned Mode)
    : THandleStream(OpenFile(FileName, Mode)), FFileName(FileName) {}

TFileStream::~TFileStream() {
  if (FHandle >= 0) ::close(FHandle);
}

// ---- TResourceStream ----

TResourceStream::TResourceStream(const std::string& ResName, const std::string& ResType) {
  auto Bytes = FindResource(ResName, ResType);
  if (!Bytes) throw EResNotFound("Resource " + ResName + " not found");
  SetPointer(const_cast<uint8_t*>(Bytes->data()), int64_t(Bytes->size()));
}

int64_t TResourceStream::Write(const void*, int64_t) {
  throw EStreamError("Can't write to a read-only resource stream");
}
