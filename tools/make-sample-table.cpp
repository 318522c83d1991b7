// make-sample-table [FOLDER] [--rows N] [--force]
// Writes the demonstration table Data.db into FOLDER (default: the current folder): the small sample
// tree, or with --rows a random tree of N records for benchmarks. The output is the same every run.
// An existing Data.db is replaced only with --force, and never while a program has it open.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/db/paradox/ParadoxStore.h"
#include "platform/db/paradox/SampleTable.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: make-sample-table [FOLDER] [--rows N] [--force]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string Folder = ".";
  size_t Rows = 0;
  bool HaveFolder = false;
  bool Force = false;
  for (int I = 1; I < argc; ++I) {
    std::string Arg = argv[I];
    if (Arg == "--rows") {
      if (++I >= argc) return Usage();
      char* End = nullptr;
      unsigned long long N = std::strtoull(argv[I], &End, 10);
      if (!End || *End || N == 0 || N > 2000000) {
        std::fprintf(stderr, "make-sample-table: --rows takes a number from 1 to 2000000\n");
        return 2;
      }
      Rows = size_t(N);
    } else if (Arg == "--force") {
      Force = true;
    } else if (Arg == "-h" || Arg == "--help") {
      Usage();
      return 0;
    } else if (!Arg.empty() && Arg[0] == '-') {
      return Usage();
    } else if (!HaveFolder) {
      Folder = Arg;
      HaveFolder = true;
    } else {
      return Usage();
    }
  }
  try {
    if (!Force && TParadoxStore::Exists(Folder, "Data.db")) {
      std::fprintf(stderr, "make-sample-table: %s exists; --force replaces it\n", TParadoxStore::FindTable(Folder, "Data.db").c_str());
      return 1;
    }
    std::string Path = MakeSampleTable(Folder, Rows, Force);
    std::printf("Wrote %zu records to %s\n", Rows ? Rows : SampleTreeRows().size(), Path.c_str());
  } catch (const std::exception& Error) {
    std::fprintf(stderr, "make-sample-table: %s\n", Error.what());
    return 1;
  }
  return 0;
}
