#pragma once
// The real program run as a process of its own, beside a Data.db of the test's making.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

// A folder of its own, named Name beside the test program, with the program in it: the program opens the
// Data.db beside itself.
inline std::filesystem::path ProgramFolderNamed(const char* Name) {
  namespace fs = std::filesystem;
  const fs::path F = fs::read_symlink("/proc/self/exe").parent_path() / Name;
  fs::create_directories(F);
  const fs::path Exe = F / "tallowin";
  std::error_code Ignored;
  fs::remove(Exe, Ignored);
  std::error_code Linked;
  fs::create_hard_link(ZV_TALLOWIN, Exe, Linked);
  if (Linked) fs::copy_file(ZV_TALLOWIN, Exe);
  return F;
}

inline std::string ReadWholeFile(const std::filesystem::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

// The exit status; -1 when killed by a signal, -2 when still running after Seconds (it is killed then).
inline int WaitForExit(pid_t Pid, int Seconds = 30) {
  const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(Seconds);
  int Result = 0;
  while (waitpid(Pid, &Result, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > Until) {
      kill(Pid, SIGKILL);
      waitpid(Pid, &Result, 0);
      return -2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(Result) ? WEXITSTATUS(Result) : -1;
}
