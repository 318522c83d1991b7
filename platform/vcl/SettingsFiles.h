#pragma once
// Where the settings files live and how they are read and written: the settings folder, the limits both
// text formats keep, and the write protocol (exclusive lock, read the file as it is now, merge, write a
// temporary file, fsync, rename over the file) that lets several programs save into one file at once.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zv::settings {

// Limits of both formats: what a reader accepts and a writer produces.
constexpr std::size_t kMaxFileSize = 16u << 20;
constexpr std::size_t kMaxValueSize = 1u << 20;
constexpr std::size_t kMaxLineSize = 1u << 20;
constexpr std::size_t kMaxNameSize = 255;
constexpr std::size_t kMaxKeyDepth = 64;

// A line a reader skipped, with its 1-based number.
struct TReadProblem {
  int Line = 0;
  std::string Reason;
  bool operator==(const TReadProblem&) const = default;
};

// Raised by the file functions below with the reason only; the settings classes add the file's name.
class ESettingsIO : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// $XDG_CONFIG_HOME/tallowin when that is an absolute path, else $HOME/.config/tallowin; an override set
// with SetSettingsFolder wins (an empty one restores the default).
std::string SettingsFolder();
void SetSettingsFolder(const std::string& Path);

// Where an INI name lives, links not yet followed: a name without a folder in the settings folder, one
// with a folder as given. The result is absolute.
std::string IniFilePath(const std::string& FileName);
// The registry store of this program, links not yet followed: <settings folder>/<program>.reg.
std::string RegistryStorePath();
// Follows symbolic links of Path to the file a write must replace; the result is absolute. A settings file
// is a regular file or not there yet: anything else at the end of the links (a device, FIFO, socket or
// folder, or a link to nothing) raises ESettingsIO saying what stands there.
std::string ResolveTarget(const std::string& Path);

// The file's bytes; nullopt when it does not exist. Raises ESettingsIO when it cannot be read, is not a
// regular file or is larger than kMaxFileSize; what is not a regular file is never opened for reading.
std::optional<std::string> ReadSettingsFile(const std::string& Path);

// Writes Path under the protocol, symbolic links followed. Merge gets the file as it is now (nullopt when
// missing) and answers the new content, or nullopt to leave the file alone. MakeFolder creates the file's
// folder (mode 0700) first. Raises ESettingsIO naming the reason; the file is then unchanged, and when
// Path is no regular file nothing is made beside it either. Temporary files of writers killed mid-save
// are removed.
void WriteSettingsFile(const std::string& Path, bool MakeFolder,
                       const std::function<std::optional<std::string>(const std::optional<std::string>&)>& Merge);

// Replaces Path with Content through a temporary file; for a copy made while the lock is held that every
// writer of Path takes, so any other temporary file of Path is a dead writer's and goes.
void ReplaceFileContent(const std::string& Path, const std::string& Content);

// For tests: called after the temporary file is synced, before it is renamed over the file.
void SetBeforeRenameHook(std::function<void()> Hook);

// One image of each file per process, shared by the objects that have it open and dropped with the last.
template <class TDocument>
class TImageCache {
 public:
  struct TImage {
    std::string Path;
    TDocument Document;
    int Users = 0;
  };

  // The image of Path, read with Load on first use.
  TImage* Acquire(const std::string& Path, const std::function<TDocument()>& Load) {
    auto Found = FImages.find(Path);
    if (Found != FImages.end()) {
      ++Found->second->Users;
      return Found->second.get();
    }
    auto Image = std::make_unique<TImage>();
    Image->Path = Path;
    Image->Document = Load();
    Image->Users = 1;
    return FImages.emplace(Path, std::move(Image)).first->second.get();
  }
  void Release(TImage* Image) {
    if (Image && --Image->Users == 0) FImages.erase(Image->Path);
  }

 private:
  std::map<std::string, std::unique_ptr<TImage>> FImages;
};

// Case-insensitive keys for name lookups: equal exactly when AnsiSameText says so.
std::string FoldName(std::string_view Name);

// Blanks a reader trims: spaces and control characters.
inline bool IsBlank(char C) { return static_cast<unsigned char>(C) <= ' '; }
std::string_view TrimBlanks(std::string_view S);

}  // namespace zv::settings
