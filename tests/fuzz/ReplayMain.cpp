// Runs a fuzz target without the fuzzer, as an ordinary test: the empty input, then every file under the
// folders named on the command line (a seed corpus, saved findings), in name order. A target reports a
// fault by crashing or aborting, so the file being run is named before it runs; a folder named on the
// command line that is missing or holds no file fails the run, so a moved corpus cannot pass unnoticed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size);

namespace {

namespace fs = std::filesystem;

// Like the fuzzer, hand the target a buffer of exactly the input's size, so a read past its end is caught.
void Run(const std::vector<char>& Input) {
  const auto Buffer = std::make_unique<std::uint8_t[]>(Input.size());
  std::copy(Input.begin(), Input.end(), Buffer.get());
  LLVMFuzzerTestOneInput(Buffer.get(), Input.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> Files;
  for (int I = 1; I < argc; ++I) {
    std::error_code Error;
    const std::size_t Before = Files.size();
    for (fs::recursive_directory_iterator It(argv[I], Error), End; !Error && It != End; It.increment(Error))
      if (It->is_regular_file()) Files.push_back(It->path());
    if (Error || Files.size() == Before) {
      std::fprintf(stderr, "no input files in %s%s%s\n", argv[I], Error ? ": " : "", Error ? Error.message().c_str() : "");
      return 1;
    }
  }
  std::sort(Files.begin(), Files.end());

  std::fprintf(stderr, "running the empty input\n");
  Run({});
  for (const fs::path& File : Files) {
    std::fprintf(stderr, "running %s\n", File.c_str());
    std::ifstream In(File, std::ios::binary);
    const std::vector<char> Input{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    if (!In.good() && !In.eof()) {
      std::fprintf(stderr, "cannot read %s\n", File.c_str());
      return 1;
    }
    Run(Input);
  }
  std::printf("%zu inputs ran without a fault\n", Files.size() + 1);
  return 0;
}
