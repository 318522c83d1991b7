#pragma once
// Settings in an INI file. A bare file name lives in the settings folder. Reads see every change at once;
// the changes reach the file with UpdateFile or Free, merged into the file as it is then, so programs
// saving other values into the same file keep theirs.

#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/Strings.h"
#include "platform/vcl/SettingsFiles.h"

ZV_EXCEPTION(EIniFileException, Exception)

namespace zv::settings {
class TIniDocument;
}

class TIniFile : public TObject {
  ZV_CLASS(TIniFile, TObject)
  // Raises EIniFileException when the file exists but cannot be read, is larger than 16 MiB or is no
  // regular file (a device, FIFO, socket, folder or a link to nothing).
  explicit TIniFile(const std::string& FileName);
  ~TIniFile() override;
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const std::string& FileName() const { return FFileName; }
  // The file actually read and written: symbolic links followed.
  const std::string& Path() const { return FPath; }

  std::string ReadString(const std::string& Section, const std::string& Name, const std::string& Default) const;
  void WriteString(const std::string& Section, const std::string& Name, const std::string& Value);
  int ReadInteger(const std::string& Section, const std::string& Name, int Default) const;
  void WriteInteger(const std::string& Section, const std::string& Name, int Value);
  bool ReadBool(const std::string& Section, const std::string& Name, bool Default) const;
  void WriteBool(const std::string& Section, const std::string& Name, bool Value);
  // Clears Strings, then adds the section names in file order, each once.
  void ReadSections(TStrings* Strings) const;
  void EraseSection(const std::string& Section);
  // Writes this object's changes now; on failure they stay recorded for another try.
  void UpdateFile();
  // The lines the reader could not read when the file was opened.
  const std::vector<zv::settings::TReadProblem>& ReadProblems() const;

  // Writes what is recorded. When that fails, Free raises after the object is gone, unless UpdateFile has
  // raised for these changes already; an owner that frees without raising (TOwned) hears of failures
  // only through UpdateFile.
  void BeforeDestruction() override;

 private:
  struct TChange {
    bool Erase = false;
    std::string Section, Name, Value;
  };

  zv::settings::TIniDocument& Document() const;
  [[noreturn]] void RaiseFileError(const std::string& Reason) const;

  std::string FFileName, FPath;
  bool FInSettingsFolder = false;
  bool FFreeing = false;
  bool FFailureReported = false;  // UpdateFile raised for the changes recorded now
  void* FImage = nullptr;  // the process's shared image of the file
  std::vector<TChange> FChanges;
};
