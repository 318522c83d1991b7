#pragma once
// Streams: the abstract TStream and its memory, file, string and resource forms.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/Object.h"

ZV_EXCEPTION(EResNotFound, Exception)

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream : public TObject {
  ZV_CLASS(TStream, TObject)
  // Each returns how many bytes it moved, which may be fewer than asked (at the end, on an error).
  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  // Returns the new position.
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

  int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(int64_t Value) { Seek(Value, soBeginning); }
  virtual int64_t Size();
  virtual void SetSize(int64_t NewSize);

  // All or nothing: a short transfer raises EReadError "Stream read error" / EWriteError "Stream write error".
  void ReadBuffer(void* Buffer, int64_t Count);
  void WriteBuffer(const void* Buffer, int64_t Count);
  // Copies Count bytes from Source's position; 0 copies the whole of Source from its start.
  int64_t CopyFrom(TStream* Source, int64_t Count);
};

// A stream over a block of memory it does not necessarily own.
class TCustomMemoryStream : public TStream {
  ZV_CLASS(TCustomMemoryStream, TStream)
  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return FSize; }

  void* Memory() const noexcept { return FMemory; }
  void SaveToStream(TStream* Stream);
  void SaveToFile(const std::string& FileName);

 protected:
  void SetPointer(void* Ptr, int64_t Size) noexcept {
    FMemory = static_cast<uint8_t*>(Ptr);
    FSize = Size;
  }
  uint8_t* FMemory = nullptr;
  int64_t FSize = 0;
  int64_t FPosition = 0;
};

class TMemoryStream : public TCustomMemoryStream {
  ZV_CLASS(TMemoryStream, TCustomMemoryStream)
  int64_t Write(const void* Buffer, int64_t Count) override;
  void SetSize(int64_t NewSize) override;

  void Clear();
  void LoadFromStream(TStream* Stream);  // the whole of Stream, from its start
  void LoadFromFile(const std::string& FileName);

 private:
  void Reserve(int64_t Needed);
  std::vector<uint8_t> FBuffer;
};

// A stream over a string; DataString holds what was written.
class TStringStream : public TStream {
  ZV_CLASS(TStringStream, TStream)
  explicit TStringStream(std::string AString = {}) : FDataString(std::move(AString)) {}

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return int64_t(FDataString.size()); }
  void SetSize(int64_t NewSize) override;

  const std::string& DataString() const noexcept { return FDataString; }
  std::string ReadString(int64_t Count);
  void WriteString(const std::string& AString) { Write(AString.data(), int64_t(AString.size())); }

 private:
  std::string FDataString;
  int64_t FPosition = 0;
};

// Open modes of TFileStream: one access mode, optionally or-ed with one share mode, or fmCreate.
constexpr unsigned fmOpenRead = 0x0000;
constexpr unsigned fmOpenWrite = 0x0001;
constexpr unsigned fmOpenReadWrite = 0x0002;
constexpr unsigned fmShareCompat = 0x0000;
constexpr unsigned fmShareExclusive = 0x0010;
constexpr unsigned fmShareDenyWrite = 0x0020;
constexpr unsigned fmShareDenyRead = 0x0030;
constexpr unsigned fmShareDenyNone = 0x0040;
constexpr unsigned fmCreate = 0xFFFF;  // create or empty the file, open for reading and writing

// A stream over an open file descriptor, which it does not close.
class THandleStream : public TStream {
  ZV_CLASS(THandleStream, TStream)
  explicit THandleStream(int AHandle) : FHandle(AHandle) {}

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  void SetSize(int64_t NewSize) override;
  int Handle() const noexcept { return FHandle; }

 protected:
  int FHandle;
};

// A file opened by name. Share modes are accepted and not enforced. A file that cannot be opened raises
// EFOpenError (EFCreateError for fmCreate) naming the file and the system's reason.
class TFileStream : public THandleStream {
  ZV_CLASS(TFileStream, THandleStream)
  TFileStream(const std::string& FileName, unsigned Mode);
  ~TFileStream() override;

  const std::string& FileName() const noexcept { return FFileName; }

 private:
  std::string FFileName;
};

// Read-only stream over a resource embedded in the program; EResNotFound when there is none.
class TResourceStream : public TCustomMemoryStream {
  ZV_CLASS(TResourceStream, TCustomMemoryStream)
  TResourceStream(const std::string& ResName, const std::string& ResType);
  int64_t Write(const void* Buffer, int64_t Count) override;  // raises EStreamError
};
