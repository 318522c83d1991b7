#pragma once
// Tests that need a real X server run their own executable again under xvfb-run with only the child tests
// selected (ZV_X11_CHILD set); the child tests skip themselves everywhere else.

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

inline bool OnPath(const char* Program) {
  const char* Path = std::getenv("PATH");
  const std::string P = Path ? Path : "/usr/bin:/bin";
  std::size_t Start = 0;
  while (Start <= P.size()) {
    std::size_t End = P.find(':', Start);
    if (End == std::string::npos) End = P.size();
    if (access((P.substr(Start, End - Start) + "/" + Program).c_str(), X_OK) == 0) return true;
    Start = End + 1;
  }
  return false;
}

struct TXvfbRun {
  int Exit = -1;
  std::string Output;  // stdout and stderr of the child run
};

// Runs this executable under xvfb-run on a screen like "1024x768x24" with the given test filter.
inline TXvfbRun RunSelfUnderXvfb(const char* Screen, const char* Filter) {
  TXvfbRun Run;
  char Self[4096];
  const ssize_t N = readlink("/proc/self/exe", Self, sizeof Self - 1);
  if (N <= 0) {
    Run.Output = "cannot read /proc/self/exe";
    return Run;
  }
  Self[N] = 0;
  // -noreset: between two child tests no client is connected, and a server resetting then refuses the
  // next test's connection.
  const std::string Command = std::string("ZV_X11_CHILD=1 xvfb-run -a -s '-noreset -screen 0 ") + Screen + "' '" + Self +
                              "' --gtest_filter='" + Filter + "' 2>&1";
  FILE* Pipe = popen(Command.c_str(), "r");
  if (!Pipe) {
    Run.Output = "cannot start xvfb-run";
    return Run;
  }
  std::array<char, 4096> Buf;
  while (std::size_t Got = fread(Buf.data(), 1, Buf.size(), Pipe)) Run.Output.append(Buf.data(), Got);
  Run.Exit = pclose(Pipe);
  return Run;
}
