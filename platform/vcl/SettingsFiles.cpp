#include "platform/vcl/SettingsFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/base/SysUtilsUtf8.h"
#include "platform/vcl/Forms.h"

namespace fs = std::filesystem;

namespace zv::settings {

namespace {

std::string& FolderOverride() {
  static std::string Folder;
  return Folder;
}

std::function<void()>& BeforeRename() {
  static std::function<void()> Hook;
  return Hook;
}

// ".<name><suffix>" beside Target: the lock and temporary files.
std::string HiddenBeside(const fs::path& Target, std::string_view Suffix) {
  std::string Name(".");
  (Name += Target.filename().string()) += Suffix;
  return (Target.parent_path() / Name).string();
}

std::string Reason(const char* What, int Error) { return std::string(What) + ": " + std::strerror(Error); }

constexpr std::string_view kTempSuffix = ".tmp.";
constexpr std::size_t kTempRandomSize = 6;  // mkstemp's XXXXXX

// What stands at a path that is no regular file, in words.
std::string KindText(mode_t Mode) {
  if (S_ISDIR(Mode)) return "a folder";
  if (S_ISFIFO(Mode)) return "a FIFO";
  if (S_ISSOCK(Mode)) return "a socket";
  if (S_ISCHR(Mode)) return "a character device";
  if (S_ISBLK(Mode)) return "a block device";
  if (S_ISLNK(Mode)) return "a symbolic link";
  return "a special file";
}

[[noreturn]] void RaiseNotRegular(mode_t Mode) {
  throw ESettingsIO("it is " + KindText(Mode) + ", not a regular file");
}

// Refuses, before anything is opened or made, a path where something other than a regular file stands.
void CheckRegularOrMissing(const std::string& Path) {
  struct stat Info {};
  if (::lstat(Path.c_str(), &Info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return;
    throw ESettingsIO(Reason("cannot look at the file", errno));
  }
  if (!S_ISREG(Info.st_mode)) RaiseNotRegular(Info.st_mode);
}

// Closes a descriptor on every path.
class TFileHandle {
 public:
  explicit TFileHandle(int Fd) : FFd(Fd) {}
  ~TFileHandle() {
    if (FFd >= 0) ::close(FFd);
  }
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  int Get() const { return FFd; }
  int Release() {
    int Fd = FFd;
    FFd = -1;
    return Fd;
  }

 private:
  int FFd;
};

void WriteAll(int Fd, const std::string& Content) {
  std::size_t Done = 0;
  while (Done < Content.size()) {
    ssize_t N = ::write(Fd, Content.data() + Done, Content.size() - Done);
    if (N < 0) {
      if (errno == EINTR) continue;
      throw ESettingsIO(Reason("cannot write the temporary file", errno));
    }
    Done += std::size_t(N);
  }
}

// Makes a folder's entries durable. A folder we may not read cannot be synced by us at all, and some file
// systems cannot sync folders (EINVAL); any other failure means the entries may be lost.
void SyncFolder(const fs::path& Folder) {
  TFileHandle Fd(::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (Fd.Get() < 0) {
    if (errno == EACCES) return;
    throw ESettingsIO(Reason(("cannot open the folder " + Folder.string() + " to sync it").c_str(), errno));
  }
  if (::fsync(Fd.Get()) != 0 && errno != EINVAL)
    throw ESettingsIO(Reason(("cannot sync the folder " + Folder.string()).c_str(), errno));
}

// Makes Folder and its missing parents with mode 0700; each new folder's entry is synced in its parent.
void MakeFolders(const fs::path& Folder) {
  if (Folder.empty()) return;
  std::error_code Error;
  if (fs::is_directory(Folder, Error)) return;
  MakeFolders(Folder.parent_path());
  if (::mkdir(Folder.c_str(), 0700) != 0) {
    if (errno == EEXIST) return;
    throw ESettingsIO(Reason(("cannot make the folder " + Folder.string()).c_str(), errno));
  }
  SyncFolder(Folder.has_parent_path() ? Folder.parent_path() : fs::path("."));
}

// Temporary files of Target are made only while the lock of Target is held, so the caller, holding it,
// knows every one it finds to be left by a writer that died before its rename. Best effort: a leftover is
// in nobody's way.
void RemoveStaleTemporaries(const fs::path& Target) {
  const fs::path Folder = Target.parent_path();
  std::string Prefix(".");
  (Prefix += Target.filename().string()) += kTempSuffix;
  DIR* Dir = ::opendir(Folder.c_str());
  if (!Dir) return;
  std::vector<std::string> Stale;
  while (const dirent* Entry = ::readdir(Dir)) {
    std::string_view Name = Entry->d_name;
    if (Name.size() == Prefix.size() + kTempRandomSize && Name.starts_with(Prefix)) Stale.emplace_back(Name);
  }
  ::closedir(Dir);
  for (const std::string& Name : Stale) {
    struct stat Info {};
    const std::string Path = (Folder / Name).string();
    if (::lstat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode)) ::unlink(Path.c_str());
  }
}

// Replaces Path with Content through a temporary file made beside it; the caller holds the lock.
void ReplaceContent(const std::string& Path, const std::string& Content) {
  CheckRegularOrMissing(Path);
  const fs::path Target(Path);
  const fs::path Folder = Target.parent_path();
  std::string Temp = HiddenBeside(Target, std::string(kTempSuffix) + std::string(kTempRandomSize, 'X'));
  TFileHandle Fd(::mkstemp(Temp.data()));
  if (Fd.Get() < 0) throw ESettingsIO(Reason("cannot create a temporary file", errno));
  try {
    struct stat Info {};
    mode_t Mode = ::stat(Path.c_str(), &Info) == 0 ? (Info.st_mode & 07777) : 0600;
    if (::fchmod(Fd.Get(), Mode) != 0) throw ESettingsIO(Reason("cannot set the file's mode", errno));
    WriteAll(Fd.Get(), Content);
    if (::fsync(Fd.Get()) != 0) throw ESettingsIO(Reason("cannot sync the temporary file", errno));
    if (::close(Fd.Release()) != 0) throw ESettingsIO(Reason("cannot close the temporary file", errno));
    if (BeforeRename()) BeforeRename()();
    if (::rename(Temp.c_str(), Path.c_str()) != 0) throw ESettingsIO(Reason("cannot replace the file", errno));
  } catch (...) {
    ::unlink(Temp.c_str());
    throw;
  }
  SyncFolder(Folder);
}

std::string ProgramName() {
  std::string Exe = Application ? Application->ExeName() : std::string();
  if (Exe.empty()) {
    std::error_code Error;
    Exe = fs::read_symlink("/proc/self/exe", Error).string();
  }
  std::string Name = fs::path(Exe).filename().string();
  return Name.empty() ? std::string("program") : Name;
}

}  // namespace

std::string SettingsFolder() {
  if (!FolderOverride().empty()) return FolderOverride();
  if (const char* Config = std::getenv("XDG_CONFIG_HOME"); Config && Config[0] == '/')
    return (fs::path(Config) / "tallowin").string();
  std::string Home;
  if (const char* Env = std::getenv("HOME"); Env && *Env) {
    Home = Env;
  } else if (const passwd* User = ::getpwuid(::getuid()); User && User->pw_dir) {
    Home = User->pw_dir;
  }
  if (Home.empty()) throw ESettingsIO("there is no home folder for the settings");
  return (fs::path(Home) / ".config" / "tallowin").string();
}

void SetSettingsFolder(const std::string& Path) { FolderOverride() = Path; }

std::string ResolveTarget(const std::string& Path) {
  std::error_code Error;
  fs::path P = fs::absolute(Path, Error);
  if (Error) P = Path;
  bool Linked = false;
  struct stat Info {};
  for (int Hops = 0;; ++Hops) {
    if (::lstat(P.c_str(), &Info) != 0) {
      if (errno != ENOENT && errno != ENOTDIR) throw ESettingsIO(Reason("cannot look at the file", errno));
      if (Linked) throw ESettingsIO("it links to \"" + P.lexically_normal().string() + "\", which does not exist");
      break;  // a file not made yet
    }
    if (!S_ISLNK(Info.st_mode)) {
      if (S_ISREG(Info.st_mode)) break;
      if (!Linked) RaiseNotRegular(Info.st_mode);
      throw ESettingsIO("it links to \"" + P.lexically_normal().string() + "\", which is " +
                        KindText(Info.st_mode) + ", not a regular file");
    }
    if (Hops == 40) throw ESettingsIO("its symbolic links go round in a loop");
    fs::path Target = fs::read_symlink(P, Error);
    if (Error) throw ESettingsIO("cannot read the symbolic link \"" + P.string() + "\": " + Error.message());
    P = Target.is_absolute() ? Target : P.parent_path() / Target;
    Linked = true;
  }
  fs::path Folder = fs::weakly_canonical(P.parent_path(), Error);
  if (Error) Folder = P.parent_path();
  return (Folder / P.filename()).lexically_normal().string();
}

std::string IniFilePath(const std::string& FileName) {
  fs::path Path = FileName.find('/') != std::string::npos ? fs::path(FileName)
                                                          : fs::path(SettingsFolder()) / FileName;
  std::error_code Error;
  fs::path Absolute = fs::absolute(Path, Error);
  return (Error ? Path : Absolute).string();
}

std::string RegistryStorePath() {
  return IniFilePath((fs::path(SettingsFolder()) / (ProgramName() + ".reg")).string());
}

std::optional<std::string> ReadSettingsFile(const std::string& Path) {
  // Looked at first, so that no device is opened. A FIFO put in the file's place in between cannot block
  // the open (O_NONBLOCK), and the check on the open file settles it.
  CheckRegularOrMissing(Path);
  TFileHandle Fd(::open(Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (Fd.Get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    if (errno == ELOOP) RaiseNotRegular(S_IFLNK);
    throw ESettingsIO(Reason("cannot open the file", errno));
  }
  struct stat Info {};
  if (::fstat(Fd.Get(), &Info) != 0) throw ESettingsIO(Reason("cannot read the file", errno));
  if (!S_ISREG(Info.st_mode)) RaiseNotRegular(Info.st_mode);
  if (std::size_t(Info.st_size) > kMaxFileSize) throw ESettingsIO("the file is larger than 16 MiB");
  std::string Content;
  Content.resize(std::size_t(Info.st_size));
  std::size_t Done = 0;
  for (;;) {
    if (Done == Content.size()) {
      // The file may grow while we read; never beyond the limit.
      if (Content.size() > kMaxFileSize) throw ESettingsIO("the file is larger than 16 MiB");
      Content.resize(Content.size() + 4096);
    }
    ssize_t N = ::read(Fd.Get(), Content.data() + Done, Content.size() - Done);
    if (N < 0) {
      if (errno == EINTR) continue;
      throw ESettingsIO(Reason("cannot read the file", errno));
    }
    if (N == 0) break;
    Done += std::size_t(N);
  }
  Content.resize(Done);
  if (Content.size() > kMaxFileSize) throw ESettingsIO("the file is larger than 16 MiB");
  return Content;
}

void ReplaceFileContent(const std::string& Path, const std::string& Content) {
  RemoveStaleTemporaries(Path);
  ReplaceContent(Path, Content);
}

void WriteSettingsFile(const std::string& Path, bool MakeFolder,
                       const std::function<std::optional<std::string>(const std::optional<std::string>&)>& Merge) {
  // Links are followed again: one may have taken the file's place since it was read. Anything but a
  // regular file is refused here, before a folder or the lock file is made.
  const std::string TargetPath = ResolveTarget(Path);
  const fs::path Target(TargetPath);
  if (MakeFolder) MakeFolders(Target.parent_path());
  const std::string LockPath = HiddenBeside(Target, ".lock");
  int Fd = ::open(LockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  const int CreateError = errno;
  // A lock file we may not write (another user's) still locks. When there is none, the reason it could
  // not be made is the one to tell, not that it is missing.
  if (Fd < 0 && (CreateError == EACCES || CreateError == EROFS))
    Fd = ::open(LockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (Fd < 0) throw ESettingsIO(Reason("cannot create the lock file", CreateError));
  TFileHandle Lock(Fd);
  while (::flock(Lock.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) throw ESettingsIO(Reason("cannot lock the file", errno));
  }
  // The lock goes with the descriptor; the lock file stays, empty, for the next writer.
  RemoveStaleTemporaries(Target);
  std::optional<std::string> Content = Merge(ReadSettingsFile(TargetPath));
  if (Content) ReplaceContent(TargetPath, *Content);
}

void SetBeforeRenameHook(std::function<void()> Hook) { BeforeRename() = std::move(Hook); }

std::string FoldName(std::string_view Name) {
  std::string Out;
  Out.reserve(Name.size());
  std::size_t I = 0;
  while (I < Name.size()) zv::detail::AppendUtf8(Out, zv::detail::FoldCase(zv::detail::DecodeUtf8(Name, I)));
  return Out;
}

std::string_view TrimBlanks(std::string_view S) {
  std::size_t Begin = 0, End = S.size();
  while (Begin < End && IsBlank(S[Begin])) ++Begin;
  while (End > Begin && IsBlank(S[End - 1])) --End;
  return S.substr(Begin, End - Begin);
}

}  // namespace zv::settings
