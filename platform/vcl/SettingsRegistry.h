#pragma once
// The registry store as a document: a tree of keys under the current user's root, each with typed values,
// read from and written to the exported-registry text form. Keys and values keep their creation order;
// names compare ignoring case and keep the case first written.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/vcl/SettingsFiles.h"

namespace zv::settings {

enum class TRegDataType : uint8_t { String, Integer, Binary };

struct TRegValue {
  std::string Name;
  std::string Data;  // an integer as its 4 bytes, little-endian
  TRegDataType Type = TRegDataType::String;
};

class TRegKey {
 public:
  const std::string& Name() const { return FName; }
  TRegKey* Parent() const { return FParent; }
  const std::vector<TRegValue>& Values() const { return FValues; }
  const std::vector<std::unique_ptr<TRegKey>>& SubKeys() const { return FSubKeys; }
  const TRegValue* FindValue(std::string_view Name) const;
  TRegKey* FindSubKey(std::string_view Name) const;
  // The path below the root, parts joined by '\' ("" for the root).
  std::string Path() const;

 private:
  friend class TRegDocument;
  int FindValueIndex(std::string_view Name) const;
  int FindSubKeyIndex(std::string_view Name) const;

  std::string FName;
  TRegKey* FParent = nullptr;
  std::size_t FPathSize = 0;  // bytes of "\part\part" in the key's header
  std::vector<TRegValue> FValues;
  std::vector<std::unique_ptr<TRegKey>> FSubKeys;
  mutable std::unique_ptr<std::unordered_map<std::string, uint32_t>> FValueIndex, FSubKeyIndex;
};

class TRegDocument {
 public:
  TRegDocument();
  TRegDocument(TRegDocument&&) noexcept;
  TRegDocument& operator=(TRegDocument&&) noexcept;
  ~TRegDocument();

  // Never fails: lines that do not parse are skipped and reported in Problems().
  static TRegDocument Parse(std::string_view Text);
  std::string Serialize() const;
  const std::vector<TReadProblem>& Problems() const { return FProblems; }
  // The length of Serialize(), kept as the document changes.
  std::size_t ByteSize() const { return FByteSize; }
  // Counts deletions, so a remembered key can be checked for still being there.
  uint64_t Generation() const { return FGeneration; }

  TRegKey& Root() { return *FRoot; }
  const TRegKey& Root() const { return *FRoot; }
  // Path parts are checked by SplitKeyPath.
  TRegKey* Find(const std::vector<std::string_view>& Parts) const;
  TRegKey& Create(const std::vector<std::string_view>& Parts);
  bool Delete(const std::vector<std::string_view>& Parts);
  void SetValue(TRegKey& Key, std::string_view Name, TRegDataType Type, std::string_view Data);

  // The bytes a value adds to the text, and the length of its longest line.
  static std::size_t ValueSize(std::string_view Name, TRegDataType Type, std::string_view Data,
                               std::size_t* LongestLine = nullptr);
  static std::size_t KeyHeaderSize(std::size_t PathSize) { return PathSize + 21; }

 private:
  std::size_t SubtreeSize(const TRegKey& Key) const;
  void SerializeKey(const TRegKey& Key, std::string& Prefix, std::string& Out) const;

  std::unique_ptr<TRegKey> FRoot;
  std::size_t FByteSize = 0;
  uint64_t FGeneration = 0;
  std::vector<TReadProblem> FProblems;
};

// Splits "a\b\c" into its parts; false for an empty part, a part over 255 bytes or holding a control
// character, or more than 64 levels (with Depth levels above it).
bool SplitKeyPath(std::string_view Path, std::vector<std::string_view>& Parts, std::size_t Depth = 0);

constexpr std::string_view kRegistryHeader = "TALLOWIN-SETTINGS 1";
constexpr std::string_view kRootName = "HKEY_CURRENT_USER";

}  // namespace zv::settings
