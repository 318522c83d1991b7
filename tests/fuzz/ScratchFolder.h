#pragma once
// A folder of its own in the temporary folder for the files of one input, removed with what it holds when
// the input is done. Like a test, a fuzz target leaves nothing behind. Made per input, not once per run:
// each input starts from an empty folder, so that no file one input left changes what the next one does,
// and no cleanup waits for the end of the run, which libFuzzer reaches through _Exit on a crash, a
// timeout or an interrupt (leaving only the folder of the input it stopped in).

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class TFuzzScratchFolder {
 public:
  explicit TFuzzScratchFolder(const char* Prefix) {
    std::string Pattern = (std::filesystem::temp_directory_path() / (std::string(Prefix) + "-XXXXXX")).string();
    if (!::mkdtemp(Pattern.data())) std::abort();
    FPath = Pattern;
  }
  ~TFuzzScratchFolder() {
    std::error_code Ignored;
    std::filesystem::remove_all(FPath, Ignored);
  }
  TFuzzScratchFolder(const TFuzzScratchFolder&) = delete;
  TFuzzScratchFolder& operator=(const TFuzzScratchFolder&) = delete;

  const std::string& Path() const noexcept { return FPath; }
  std::string File(const char* Name) const { return FPath + "/" + Name; }

 private:
  std::string FPath;
};
