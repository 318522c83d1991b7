#pragma once
// The INI text as a document: sections of lines that keep comments, blank and unreadable lines in place,
// so a rewrite changes only the values that were set. Names compare ignoring case; the first of
// duplicates counts.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/vcl/SettingsFiles.h"

namespace zv::settings {

class TIniDocument {
 public:
  // Never fails: lines that do not parse are kept and reported in Problems().
  static TIniDocument Parse(std::string_view Text);
  std::string Serialize() const;
  const std::vector<TReadProblem>& Problems() const { return FProblems; }
  // The length of Serialize(), kept as the document changes.
  std::size_t ByteSize() const { return FByteSize; }

  std::optional<std::string> Value(std::string_view Section, std::string_view Name) const;
  // Rewrites the value in its line, or adds a line at the end of its section (a new section at the end).
  // The caller has checked the names and the value with WriteProblem.
  void SetValue(std::string_view Section, std::string_view Name, std::string_view Value);
  // Removes every section of that name with its lines; false when there was none.
  bool EraseSection(std::string_view Section);
  // Section names in file order, each once.
  std::vector<std::string> SectionNames() const;

  // Why a value cannot be written as given (nullopt when it can).
  static std::optional<std::string> WriteProblem(std::string_view Section, std::string_view Name,
                                                 std::string_view Value);
  // The text of a value line: quoted when blanks at an end or outer quotes would not read back.
  static std::string EncodeLine(std::string_view Name, std::string_view Value);

 private:
  struct TLine {
    std::string Text;
    uint32_t NameBegin = 0, NameLength = 0, ValueBegin = 0;
    bool IsValue = false;
    std::string_view Name() const { return std::string_view(Text).substr(NameBegin, NameLength); }
  };
  struct TSection {
    std::string Header;  // the line as read; empty for the lines before the first section
    std::string Name;
    std::vector<TLine> Lines;
    std::unique_ptr<std::unordered_map<std::string, uint32_t>> Index;  // folded name -> line, once large
    bool Erased = false;
  };

  static TLine ValueLine(std::string Text);
  static std::string LineValue(const TLine& Line);
  const TSection* FindSection(std::string_view Name) const;
  int FindLine(const TSection& Section, std::string_view Name) const;
  void IndexLine(TSection& Section, uint32_t At) const;
  TSection& AddSection(std::string_view Name);
  void Compact();

  bool FBom = false;
  std::vector<TSection> FSections;  // [0] holds the lines before the first section
  std::unordered_map<std::string, uint32_t> FSectionIndex;  // folded name -> first live section
  bool FDuplicateSections = false;
  std::size_t FErased = 0;
  std::size_t FByteSize = 0;
  std::vector<TReadProblem> FProblems;
};

// A 32-bit integer: decimal with an optional sign or "0x" hex; nullopt for anything else.
std::optional<int32_t> ParseSettingsInteger(std::string_view Text);

}  // namespace zv::settings
