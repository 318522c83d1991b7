#pragma once
// Benchmark tables written by a child process, as the sample tool writes them: the million rows made and
// freed in the benchmark's own process would leave its heap unlike that of a program that only opens the
// file, and its peak memory no measure of what is timed.

#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

namespace benchchild {

// Runs Write in a child process and waits for it; raises when it raised or the child did not end well.
template <class TWrite>
void WriteInChild(TWrite&& Write) {
  const pid_t Child = fork();
  if (Child == 0) {
    try {
      Write();
      _exit(0);
    } catch (...) {
      _exit(1);
    }
  }
  int Status = 0;
  if (Child < 0 || waitpid(Child, &Status, 0) != Child || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
    throw std::runtime_error("the sample table was not written");
}

}  // namespace benchchild
