#pragma once
// Where tests leave files for a person to look at: beside the test program.

#include <linux/limits.h>
#include <unistd.h>

#include <string>

inline std::string NextToProgram(const std::string& Name) {
  char Path[PATH_MAX] = {};
  const ssize_t N = readlink("/proc/self/exe", Path, sizeof(Path) - 1);
  std::string Dir = N > 0 ? std::string(Path, size_t(N)) : std::string("./x");
  return Dir.substr(0, Dir.rfind('/') + 1) + Name;
}
