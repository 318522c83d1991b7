#pragma once
// The registry: a tree of keys with typed values under the current user's root, kept per program in the
// store file <settings folder>/<program>.reg. Reads see every change at once; the changes reach the file
// with Flush or Free, merged into the store as it is then, so programs saving other keys keep theirs.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/Strings.h"
#include "platform/vcl/SettingsFiles.h"

ZV_EXCEPTION(ERegistryException, Exception)

using HKEY = std::uintptr_t;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001;

namespace zv::settings {
class TRegDocument;
class TRegKey;
struct TRegValue;
enum class TRegDataType : uint8_t;
}  // namespace zv::settings

class TRegistry : public TObject {
  ZV_CLASS(TRegistry, TObject)
  // Raises ERegistryException when the store exists but cannot be read, is larger than 16 MiB or is no
  // regular file (a device, FIFO, socket, folder or a link to nothing).
  TRegistry();
  ~TRegistry() override;
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  HKEY RootKey() const { return HKEY_CURRENT_USER; }
  void SetRootKey(HKEY Value);  // only HKEY_CURRENT_USER
  // The open key's path below the root ("" for the root itself).
  const std::string& CurrentPath() const { return FCurrentPath; }
  // The store file.
  const std::string& FileName() const { return FPath; }

  // A leading "\" makes Key absolute, else it is relative to the current key. Answers whether the key
  // is open; a failed open changes nothing and creates nothing.
  bool OpenKey(const std::string& Key, bool CanCreate);
  void CloseKey();
  // Clears Strings, then adds the current key's subkeys in creation order.
  void GetKeyNames(TStrings* Strings) const;
  // Deletes the key with all its subkeys; false when it does not exist.
  bool DeleteKey(const std::string& Key);

  // Values of the current key. Reading a missing value, one of another type or binary data larger than
  // the buffer raises ERegistryException.
  bool ValueExists(const std::string& Name) const;
  int GetDataSize(const std::string& Name) const;  // bytes; -1 when missing
  std::string ReadString(const std::string& Name) const;
  void WriteString(const std::string& Name, const std::string& Value);
  int ReadInteger(const std::string& Name) const;
  void WriteInteger(const std::string& Name, int Value);
  bool ReadBool(const std::string& Name) const;  // an integer; any non-zero reads True
  void WriteBool(const std::string& Name, bool Value);
  int ReadBinaryData(const std::string& Name, void* Buffer, int Size) const;  // answers the bytes copied
  void WriteBinaryData(const std::string& Name, const void* Buffer, int Size);

  // Writes this object's changes now; on failure they stay recorded for another try.
  void Flush();
  // The lines the reader could not read when the store was opened.
  const std::vector<zv::settings::TReadProblem>& ReadProblems() const;

  // Writes what is recorded. When that fails, Free raises after the object is gone, unless Flush has
  // raised for these changes already; an owner that frees without raising (TOwned) hears of failures
  // only through Flush.
  void BeforeDestruction() override;

 protected:
  zv::settings::TRegDocument& Document() const;
  // Path is below the root, parts joined by '\'. Find answers nullptr for a missing key.
  zv::settings::TRegKey* FindKey(const std::string& Path) const;
  zv::settings::TRegKey& CreateKey(const std::string& Path);
  bool RemoveKey(const std::string& Path);
  void SetValue(zv::settings::TRegKey& Key, const std::string& Name, zv::settings::TRegDataType Type,
                std::string Data);
  // Joins Key to Base under the path rules: a leading "\" makes Key absolute.
  enum class TJoin { Ok, EmptyPart, BeyondLimits };
  static TJoin JoinPath(const std::string& Base, const std::string& Key, std::string& Path);
  static std::string KeyText(const std::string& Path);

  std::string FCurrentPath;

 private:
  enum class TChangeKind : uint8_t { MakeKey, DeleteKey, SetValue };
  struct TChange {
    TChangeKind Kind;
    zv::settings::TRegDataType Type;
    uint32_t Path;  // into FChangePaths
    std::string Name, Data;
  };

  const zv::settings::TRegKey& CurrentKeyForRead(const std::string& Name) const;
  zv::settings::TRegKey& CurrentKeyForWrite(const std::string& Name);
  const std::string& ReadTyped(const std::string& Name, zv::settings::TRegDataType Type) const;
  uint32_t RecordPath(const std::string& Path);
  [[noreturn]] void RaiseValueError(const std::string& Name, const std::string& Reason) const;

  std::string FPath;
  bool FFreeing = false;
  bool FFailureReported = false;  // Flush raised for the changes recorded now
  void* FImage = nullptr;  // the process's shared image of the store
  std::vector<TChange> FChanges;
  std::vector<std::string> FChangePaths;
  // The last key looked up, valid while the document has deleted nothing since.
  mutable std::string FCachedPath;
  mutable zv::settings::TRegKey* FCachedKey = nullptr;
  mutable uint64_t FCachedGeneration = 0;
};

// A registry whose INI calls address sections as key paths below a base key ("" is the root), whatever
// OpenKey did since. Integers and Booleans are integer values; reads give the default for a missing
// value, another type or a text that is no integer; writes create the keys.
class TRegIniFile : public TRegistry {
  ZV_CLASS(TRegIniFile, TRegistry)
  explicit TRegIniFile(const std::string& Key);

  const std::string& BaseKey() const { return FBaseKey; }

  using TRegistry::ReadBool;
  using TRegistry::ReadInteger;
  using TRegistry::ReadString;
  using TRegistry::WriteBool;
  using TRegistry::WriteInteger;
  using TRegistry::WriteString;
  std::string ReadString(const std::string& Section, const std::string& Name, const std::string& Default) const;
  void WriteString(const std::string& Section, const std::string& Name, const std::string& Value);
  int ReadInteger(const std::string& Section, const std::string& Name, int Default) const;
  void WriteInteger(const std::string& Section, const std::string& Name, int Value);
  bool ReadBool(const std::string& Section, const std::string& Name, bool Default) const;
  void WriteBool(const std::string& Section, const std::string& Name, bool Value);
  // Clears Strings, then adds the base key's subkeys.
  void ReadSections(TStrings* Strings) const;
  // Deletes the section's key with its tree.
  void EraseSection(const std::string& Section);

 private:
  bool SectionPath(const std::string& Section, std::string& Path) const;
  const zv::settings::TRegValue* FindSectionValue(const std::string& Section, const std::string& Name) const;
  zv::settings::TRegKey& SectionForWrite(const std::string& Section, const std::string& Name);

  std::string FBaseKey;
};
