#pragma once
// A file layer for the store's tests: records every change it is asked for, can fail one of them or
// stop the "machine" at one, and remembers what each unsynced change replaced so a test can lose
// what a power cut would lose.

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/db/paradox/ParadoxFile.h"

namespace pxtest {

class TFileLayer : public zv::detail::TPxFileSystem {
 public:
  enum TKind { Created, Wrote, Truncated, Synced, FolderSynced, Removed, Renamed };
  struct TEvent {
    TKind Kind;
    std::string Name;  // the file's name without its folder
    uint64_t Offset = 0, Size = 0;
  };
  std::vector<TEvent> Events;
  long FailAt = -1;  // this event fails with ENOSPC
  long StopAt = -1;  // this event and every later one fail with EIO, doing nothing
  std::function<void(size_t Index)> Before;  // called before each event happens

  TFileLayer() { FPrevious = zv::detail::PxSetFileSystem(this); }
  ~TFileLayer() override { zv::detail::PxSetFileSystem(FPrevious); }

  // How often Kind happened to the file named Name.
  size_t Count(TKind Kind, const std::string& Name) const {
    size_t N = 0;
    for (const TEvent& E : Events) N += E.Kind == Kind && E.Name == Name;
    return N;
  }

  // A power cut: the unsynced changes of the files Lose picks are undone, newest first; files created
  // since their folder was last synced disappear.
  template <class TPick>
  void LoseUnsynced(TPick Lose) {
    for (auto It = FUndo.rbegin(); It != FUndo.rend(); ++It) {
      if (!Lose(Name(It->Path))) continue;
      int Handle = ::open(It->Path.c_str(), O_RDWR);
      if (Handle < 0) continue;
      if (::pwrite(Handle, It->Old.data(), It->Old.size(), off_t(It->Offset)) < 0 || ::ftruncate(Handle, off_t(It->Size)) != 0) Fail();
      ::close(Handle);
    }
    for (const std::string& Path : FCreated)
      if (Lose(Name(Path))) ::unlink(Path.c_str());
    FUndo.clear();
    FCreated.clear();
  }

  int Create(const std::string& Path) override {
    if (!Happen({Created, Name(Path)})) return -1;
    bool Existed = std::filesystem::exists(Path);
    int Handle = TPxFileSystem::Create(Path);
    if (Handle >= 0 && !Existed) FCreated.insert(Path);
    return Handle;
  }
  ssize_t Write(const std::string& Path, int Handle, const void* Data, size_t Count, uint64_t Offset) override {
    if (!Happen({Wrote, Name(Path), Offset, Count})) return -1;
    Remember(Path, Handle, Offset, Count);
    return TPxFileSystem::Write(Path, Handle, Data, Count, Offset);
  }
  int Truncate(const std::string& Path, int Handle, uint64_t Size) override {
    if (!Happen({Truncated, Name(Path), 0, Size})) return -1;
    Remember(Path, Handle, Size, SIZE_MAX);
    return TPxFileSystem::Truncate(Path, Handle, Size);
  }
  // Syncs only in the model: the real disk is not asked to, which keeps the tests fast.
  int Sync(const std::string& Path, int) override {
    if (!Happen({Synced, Name(Path)})) return -1;
    std::erase_if(FUndo, [&](const TUndo& U) { return U.Path == Path; });
    return 0;
  }
  int SyncFolder(const std::string& Folder) override {
    if (!Happen({FolderSynced, Folder})) return -1;
    std::erase_if(FCreated, [&](const std::string& Path) { return std::filesystem::path(Path).parent_path() == Folder; });
    return 0;
  }
  int Remove(const std::string& Path) override {
    if (!Happen({Removed, Name(Path)})) return -1;
    return TPxFileSystem::Remove(Path);
  }
  // A rename counts as durable once done (what it replaced is gone); the power-cut model keeps no
  // unsynced folder entries beyond files created.
  int Rename(const std::string& From, const std::string& To) override {
    if (!Happen({Renamed, Name(To)})) return -1;
    int Result = TPxFileSystem::Rename(From, To);
    if (Result == 0) {
      std::erase_if(FUndo, [&](const TUndo& U) { return U.Path == From || U.Path == To; });
      if (FCreated.erase(From)) FCreated.insert(To);
    }
    return Result;
  }

 private:
  struct TUndo {
    std::string Path;
    uint64_t Offset, Size;  // the bytes at Offset and the file's size before the change
    std::vector<uint8_t> Old;
  };
  static std::string Name(const std::string& Path) { return std::filesystem::path(Path).filename().string(); }
  static void Fail() { throw std::runtime_error("undoing an unsynced write failed"); }

  bool Happen(TEvent Event) {
    long Index = long(Events.size());
    if (Before) Before(size_t(Index));
    Events.push_back(std::move(Event));
    if (StopAt >= 0 && Index >= StopAt) {
      errno = EIO;
      return false;
    }
    if (Index == FailAt) {
      errno = ENOSPC;
      return false;
    }
    return true;
  }
  void Remember(const std::string& Path, int Handle, uint64_t Offset, size_t Count) {
    struct stat Info;
    if (::fstat(Handle, &Info) != 0) Fail();
    uint64_t Size = uint64_t(Info.st_size);
    TUndo U{Path, Offset, Size, {}};
    if (Offset < Size) {
      U.Old.resize(size_t(std::min<uint64_t>(Count, Size - Offset)));
      if (::pread(Handle, U.Old.data(), U.Old.size(), off_t(Offset)) != ssize_t(U.Old.size())) Fail();
    }
    FUndo.push_back(std::move(U));
  }

  zv::detail::TPxFileSystem* FPrevious;
  std::vector<TUndo> FUndo;
  std::set<std::string> FCreated;
};

}  // namespace pxtest
