// ShellExecute: xdg-open through fork and exec, or a record of the request when headless.

#include "platform/vcl/Shell.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/win/Headless.h"

namespace {

std::mutex RecordLock;
std::vector<std::string>& Record() {
  static std::vector<std::string> R;
  return R;
}

// The opener's full path from PATH, found before forking so the child only calls exec.
std::string FindProgram(const char* Name) {
  const char* Path = std::getenv("PATH");
  std::string Dirs = Path ? Path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t P = 0;
  while (P <= Dirs.size()) {
    std::size_t E = Dirs.find(':', P);
    if (E == std::string::npos) E = Dirs.size();
    std::string Dir = Dirs.substr(P, E - P);
    if (Dir.empty()) Dir = '.';
    std::string Full = Dir + "/" + Name;
    struct stat St {};
    if (::stat(Full.c_str(), &St) == 0 && S_ISREG(St.st_mode) && ::access(Full.c_str(), X_OK) == 0) return Full;
    P = E + 1;
  }
  return {};
}

HINSTANCE Result(INT_PTR Code) { return reinterpret_cast<HINSTANCE>(Code); }

thread_local std::string LastError;

HINSTANCE Failed(INT_PTR Code, std::string Why) {
  LastError = std::move(Why);
  return Result(Code);
}

// Reads the errno an exec that failed wrote; 0 when the pipe closed on a successful exec.
int ExecError(int Fd) {
  int Error = 0;
  ssize_t Got;
  while ((Got = ::read(Fd, &Error, sizeof Error)) < 0 && errno == EINTR) {
  }
  return Got == ssize_t(sizeof Error) ? Error : 0;
}

}  // namespace

std::string ShellExecuteError() { return LastError; }

HINSTANCE ShellExecute(HWND, const char* Operation, const char* File, const char*, const char*, int) {
  LastError.clear();
  // Verbs are matched ignoring case, as callers spell them either way.
  if (Operation && *Operation && ::strcasecmp(Operation, "open") != 0)
    return Failed(SE_ERR_NOASSOC, std::string("the operation \"") + Operation + "\" is not supported");
  if (!File || !*File) return Failed(SE_ERR_FNF, "nothing to open");
  // A leading dash would read as an option of the opener.
  std::string Target = File;
  if (Target[0] == '-') Target = "./" + Target;
  if (IsHeadless()) {
    std::lock_guard<std::mutex> Guard(RecordLock);
    Record().push_back(Target);
    return Result(33);
  }
  const std::string Command = "xdg-open " + Target;
  const std::string Program = FindProgram("xdg-open");
  if (Program.empty())
    return Failed(SE_ERR_NOASSOC, Command + ": xdg-open was not found on the PATH (the package xdg-utils has it)");
  char* const Argv[] = {const_cast<char*>("xdg-open"), Target.data(), nullptr};
  // An exec that fails writes its errno into the pipe; a successful one closes it.
  int Pipe[2];
  if (::pipe2(Pipe, O_CLOEXEC) != 0) return Failed(SE_ERR_OOM, Command + ": " + std::strerror(errno));
  // Fork twice so the opener is nobody's child to wait for; the first child is reaped at once.
  const pid_t Child = ::fork();
  if (Child < 0) {
    const int Error = errno;
    ::close(Pipe[0]);
    ::close(Pipe[1]);
    return Failed(SE_ERR_OOM, Command + ": " + std::strerror(Error));
  }
  if (Child == 0) {
    ::close(Pipe[0]);
    const pid_t Grandchild = ::fork();
    if (Grandchild == 0) {
      ::execv(Program.c_str(), Argv);
      const int Error = errno;
      (void)!::write(Pipe[1], &Error, sizeof Error);
      ::_exit(127);
    }
    if (Grandchild < 0) {
      const int Error = errno;
      (void)!::write(Pipe[1], &Error, sizeof Error);
    }
    ::_exit(Grandchild < 0 ? 1 : 0);
  }
  ::close(Pipe[1]);
  const int Error = ExecError(Pipe[0]);
  ::close(Pipe[0]);
  int Status = 0;
  while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
  }
  if (Error) return Failed(SE_ERR_OOM, Command + ": " + std::strerror(Error));
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
    return Failed(SE_ERR_OOM, Command + ": the process could not be started");
  return Result(33);
}

std::vector<std::string> ShellOpenRecord() {
  std::lock_guard<std::mutex> Guard(RecordLock);
  return Record();
}

void ClearShellOpenRecord() {
  std::lock_guard<std::mutex> Guard(RecordLock);
  Record().clear();
}
