// ShellExecute: xdg-open through fork and exec, or a record of the request when headless.

#include "platform/vcl/Shell.h"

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

}  // namespace

HINSTANCE ShellExecute(HWND, const char* Operation, const char* File, const char*, const char*, int) {
  // Verbs are matched ignoring case, as callers spell them either way.
  if (Operation && *Operation && ::strcasecmp(Operation, "open") != 0) return Result(SE_ERR_NOASSOC);
  if (!File || !*File) return Result(SE_ERR_FNF);
  // A leading dash would read as an option of the opener.
  std::string Target = File;
  if (Target[0] == '-') Target = "./" + Target;
  if (IsHeadless()) {
    std::lock_guard<std::mutex> Guard(RecordLock);
    Record().push_back(Target);
    return Result(33);
  }
  const std::string Program = FindProgram("xdg-open");
  if (Program.empty()) return Result(SE_ERR_NOASSOC);
  char* const Argv[] = {const_cast<char*>("xdg-open"), Target.data(), nullptr};
  // Fork twice so the opener is nobody's child to wait for; the first child is reaped at once.
  const pid_t Child = ::fork();
  if (Child < 0) return Result(SE_ERR_OOM);
  if (Child == 0) {
    const pid_t Grandchild = ::fork();
    if (Grandchild == 0) {
      ::execv(Program.c_str(), Argv);
      ::_exit(127);
    }
    ::_exit(Grandchild < 0 ? 1 : 0);
  }
  int Status = 0;
  while (::waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) return Result(SE_ERR_OOM);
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
