#include "platform/vcl/SettingsFiles.h"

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

// Makes Folder and its missing parents with mode 0700.
void MakeFolders(const fs::path& Folder) {
  if (Folder.empty()) return;
  std::error_code Error;
  if (fs::is_directory(Folder, Error)) return;
  MakeFolders(Folder.parent_path());
  if (::mkdir(Folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw ESettingsIO(Reason(("cannot make the folder " + Folder.string()).c_str(), errno));
}

void SyncFolder(const fs::path& Folder) {
  TFileHandle Fd(::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (Fd.Get() >= 0) ::fsync(Fd.Get());  // best effort: the rename itself has happened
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
  for (int Hops = 0; Hops < 40; ++Hops) {
    if (!fs::is_symlink(fs::symlink_status(P, Error))) break;
    fs::path Target = fs::read_symlink(P, Error);
    if (Error) break;
    P = Target.is_absolute() ? Target : P.parent_path() / Target;
  }
  fs::path Folder = fs::weakly_canonical(P.parent_path(), Error);
  if (Error) Folder = P.parent_path();
  return (Folder / P.filename()).lexically_normal().string();
}

std::string ResolveIniPath(const std::string& FileName) {
  if (FileName.find('/') != std::string::npos) return ResolveTarget(FileName);
  return ResolveTarget((fs::path(SettingsFolder()) / FileName).string());
}

std::string RegistryStorePath() {
  return ResolveTarget((fs::path(SettingsFolder()) / (ProgramName() + ".reg")).string());
}

std::optional<std::string> ReadSettingsFile(const std::string& Path) {
  TFileHandle Fd(::open(Path.c_str(), O_RDONLY | O_CLOEXEC));
  if (Fd.Get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    throw ESettingsIO(Reason("cannot open the file", errno));
  }
  struct stat Info {};
  if (::fstat(Fd.Get(), &Info) != 0) throw ESettingsIO(Reason("cannot read the file", errno));
  if (S_ISDIR(Info.st_mode)) throw ESettingsIO("it is a folder");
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
  const fs::path Target(Path);
  const fs::path Folder = Target.parent_path();
  std::string Temp = HiddenBeside(Target, ".tmp.XXXXXX");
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

void WriteSettingsFile(const std::string& Path, bool MakeFolder,
                       const std::function<std::optional<std::string>(const std::optional<std::string>&)>& Merge) {
  const fs::path Target(Path);
  if (MakeFolder) MakeFolders(Target.parent_path());
  const std::string LockPath = HiddenBeside(Target, ".lock");
  int Fd = ::open(LockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (Fd < 0 && (errno == EACCES || errno == EROFS)) Fd = ::open(LockPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (Fd < 0) throw ESettingsIO(Reason("cannot create the lock file", errno));
  TFileHandle Lock(Fd);
  while (::flock(Lock.Get(), LOCK_EX) != 0) {
    if (errno != EINTR) throw ESettingsIO(Reason("cannot lock the file", errno));
  }
  // The lock goes with the descriptor; the lock file stays, empty, for the next writer.
  std::optional<std::string> Content = Merge(ReadSettingsFile(Path));
  if (Content) ReplaceFileContent(Path, *Content);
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
