/*
 * Parses INI text into sections of kept lines, looks values up by case-folded names, edits lines
 * in place and writes the text back; it also holds the integer parser for settings values. Parse
 * builds FSections, with section 0 for the lines before any header, and FSectionIndex, which maps
 * folded names to the first section of each name; value lines store offsets of their name and
 * value. SetValue, AddSection and EraseSection adjust FByteSize step by step so it keeps matching
 * the length of Serialize. Erased sections stay as placeholders until Compact rebuilds the vector
 * and its index. Large sections get a name index on their first lookup.
 */
#include "platform/vcl/SettingsIni.h"

#include <unordered_set>

namespace zv::settings {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// Sections this small are searched line by line; larger ones get an index of their names.
constexpr std::size_t kLinearLines = 16;

bool IsBlankLine(std::string_view Line) { return TrimBlanks(Line).empty(); }

// The view is given length 3 so the NUL after "\n" is in the set; a plain literal would end at it.
bool HoldsLineBreakOrNul(std::string_view S) { return S.find_first_of(std::string_view("\r\n\0", 3)) != S.npos; }

bool BlankAtAnEnd(std::string_view S) { return !S.empty() && (IsBlank(S.front()) || IsBlank(S.back())); }

// A reader trims blanks at both ends and strips one pair of outer quotes. Such values only read
// back intact when written inside one extra pair of quotes.
bool NeedsQuotes(std::string_view Value) {
  return BlankAtAnEnd(Value) || (Value.size() >= 2 && Value.front() == '"' && Value.back() == '"');
}

// Checks shared by section and value names, in this order: empty, longer than kMaxNameSize, a line
// break or NUL, blanks at an end. The first that applies is returned, prefixed with What.
std::optional<std::string> NameProblem(std::string_view What, std::string_view Name) {
  std::string Kind(What);
  if (Name.empty()) return Kind + " is empty";
  if (Name.size() > kMaxNameSize) return Kind + " is longer than 255 bytes";
  if (HoldsLineBreakOrNul(Name)) return Kind + " holds a line break or NUL";
  if (BlankAtAnEnd(Name)) return Kind + " has blanks at an end";
  return std::nullopt;
}

}  // namespace

// After trimming, "0x" or "0X" and one to eight hex digits are read as a 32-bit pattern, so
// "0xFFFFFFFF" gives -1; no sign is allowed there. "0x" alone fails the size test and then fails
// as decimal on the 'x'.
std::optional<int32_t> ParseSettingsInteger(std::string_view Text) {
  Text = TrimBlanks(Text);
  if (Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X')) {
    Text.remove_prefix(2);
    if (Text.size() > 8) return std::nullopt;
    uint32_t Value = 0;
    for (char C : Text) {
      int Digit = C >= '0' && C <= '9' ? C - '0' : C >= 'a' && C <= 'f' ? C - 'a' + 10 : C >= 'A' && C <= 'F' ? C - 'A' + 10 : -1;
      if (Digit < 0) return std::nullopt;
      Value = Value * 16 + uint32_t(Digit);
    }
    return int32_t(Value);
  }
  bool Negative = false;
  if (!Text.empty() && (Text[0] == '-' || Text[0] == '+')) {
    Negative = Text[0] == '-';
    Text.remove_prefix(1);
  }
  if (Text.empty()) return std::nullopt;
  int64_t Value = 0;
  for (char C : Text) {
    if (C < '0' || C > '9') return std::nullopt;
    Value = Value * 10 + (C - '0');
    // The bound INT32_MAX + 1 lets "-2147483648" through; "2147483648" passes this test and is
    // rejected after the sign is applied. Stopping early keeps Value from overflowing on long
    // digit runs.
    if (Value > int64_t(INT32_MAX) + 1) return std::nullopt;
  }
  if (Negative) Value = -Value;
  if (Value > INT32_MAX || Value < INT32_MIN) return std::nullopt;
  return int32_t(Value);
}

// Precondition: Text holds '='. Offsets are taken before Text is moved into the line, and they
// stay right because they are positions, not pointers. For "  Key = v", NameBegin is 2, NameLength
// 3 and ValueBegin 7, one past the first '='.
TIniDocument::TLine TIniDocument::ValueLine(std::string Text) {
  TLine Line;
  const std::size_t Equal = Text.find('=');
  std::string_view Before = std::string_view(Text).substr(0, Equal);
  std::string_view Name = TrimBlanks(Before);
  Line.NameBegin = uint32_t(Name.data() - Text.data());
  Line.NameLength = uint32_t(Name.size());
  Line.ValueBegin = uint32_t(Equal + 1);
  Line.IsValue = true;
  Line.Text = std::move(Text);
  return Line;
}

// Trims the text after the first '=' and drops one pair of enclosing quotes, so ' "a b " ' reads
// as 'a b '. A value that is a single quote character is kept as it is.
std::string TIniDocument::LineValue(const TLine& Line) {
  std::string_view Value = TrimBlanks(std::string_view(Line.Text).substr(Line.ValueBegin));
  if (Value.size() >= 2 && Value.front() == '"' && Value.back() == '"') Value = Value.substr(1, Value.size() - 2);
  return std::string(Value);
}

TIniDocument TIniDocument::Parse(std::string_view Text) {
  TIniDocument Doc;
  Doc.FSections.emplace_back();
  // A leading kBom is cut from the text but remembered and counted, so Serialize writes it back.
  if (Text.substr(0, kBom.size()) == kBom) {
    Doc.FBom = true;
    Doc.FByteSize = kBom.size();
    Text.remove_prefix(kBom.size());
  }
  int Number = 0;
  std::size_t Pos = 0;
  while (Pos < Text.size()) {
    std::size_t End = Text.find('\n', Pos);
    if (End == Text.npos) End = Text.size();
    std::string_view Line = Text.substr(Pos, End - Pos);
    Pos = End + 1;
    ++Number;
    while (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    Doc.FByteSize += Line.size() + 1;

    TSection& Current = Doc.FSections.back();
    // Keeps the line verbatim as a non-value line, recording a problem when one is given. Such
    // lines are written back but never found by name.
    auto Keep = [&](const char* Problem) {
      if (Problem) Doc.FProblems.push_back({Number, Problem});
      Current.Lines.push_back(TLine{std::string(Line)});
    };
    if (Line.size() > kMaxLineSize) {
      Keep("the line is longer than 1 MiB");
      continue;
    }
    std::string_view Trimmed = TrimBlanks(Line);
    if (Trimmed.empty() || Trimmed[0] == ';' || Trimmed[0] == '#') {
      Keep(nullptr);
    } else if (Trimmed[0] == '[' && Trimmed.back() == ']') {
      std::string_view Name = TrimBlanks(Trimmed.substr(1, Trimmed.size() - 2));
      if (Name.empty()) {
        Keep("a section without a name");
        continue;
      }
      TSection Section;
      Section.Header = std::string(Line);
      Section.Name = std::string(Name);
      // emplace keeps the first index entry, so lookups see the first of duplicate sections. The
      // flag tells EraseSection and SectionNames to scan for the others.
      if (!Doc.FSectionIndex.emplace(FoldName(Name), uint32_t(Doc.FSections.size())).second)
        Doc.FDuplicateSections = true;
      Doc.FSections.push_back(std::move(Section));
    } else if (std::size_t Equal = Line.find('='); Equal != Line.npos) {
      // The first '=' splits name from value. Only section 0 exists before the first header, so
      // values found there are kept as plain lines and reported.
      if (TrimBlanks(Line.substr(0, Equal)).empty())
        Keep("a value without a name");
      else if (Doc.FSections.size() == 1)
        Keep("a value before any section");
      else
        Current.Lines.push_back(ValueLine(std::string(Line)));
    } else {
      Keep("the line is neither a section, a value nor a comment");
    }
  }
  return Doc;
}

// Section 0 has no header to write, erased sections are skipped, and every line ends with '\n',
// which matches what Parse counted in FByteSize.
std::string TIniDocument::Serialize() const {
  std::string Out;
  Out.reserve(FByteSize);
  if (FBom) Out += kBom;
  for (const TSection& Section : FSections) {
    if (Section.Erased) continue;
    if (&Section != &FSections.front()) (Out += Section.Header) += '\n';
    for (const TLine& Line : Section.Lines) (Out += Line.Text) += '\n';
  }
  return Out;
}

const TIniDocument::TSection* TIniDocument::FindSection(std::string_view Name) const {
  auto Found = FSectionIndex.find(FoldName(Name));
  return Found == FSectionIndex.end() ? nullptr : &FSections[Found->second];
}

// Does nothing until FindLine has built the section's index. emplace leaves an earlier line of the
// same folded name in place, so the first duplicate keeps winning.
void TIniDocument::IndexLine(TSection& Section, uint32_t At) const {
  if (Section.Index) Section.Index->emplace(FoldName(Section.Lines[At].Name()), At);
}

// The index is built on the first lookup in a section of more than kLinearLines lines and then
// kept as a cache, which is why the const_cast is used. Only value lines are indexed.
int TIniDocument::FindLine(const TSection& Section, std::string_view Name) const {
  if (!Section.Index && Section.Lines.size() > kLinearLines) {
    auto& Mutable = const_cast<TSection&>(Section);
    Mutable.Index = std::make_unique<std::unordered_map<std::string, uint32_t>>();
    for (uint32_t I = 0; I < Section.Lines.size(); ++I)
      if (Section.Lines[I].IsValue) IndexLine(Mutable, I);
  }
  if (Section.Index) {
    auto Found = Section.Index->find(FoldName(Name));
    return Found == Section.Index->end() ? -1 : int(Found->second);
  }
  // In small sections an exact match avoids folding the line's name. The first match in file order
  // wins, as it does in the index.
  const std::string Folded = FoldName(Name);
  for (std::size_t I = 0; I < Section.Lines.size(); ++I) {
    const TLine& Line = Section.Lines[I];
    if (Line.IsValue && (Line.Name() == Name || FoldName(Line.Name()) == Folded)) return int(I);
  }
  return -1;
}

std::optional<std::string> TIniDocument::Value(std::string_view Section, std::string_view Name) const {
  const TSection* Found = FindSection(Section);
  if (!Found) return std::nullopt;
  int At = FindLine(*Found, Name);
  if (At < 0) return std::nullopt;
  return LineValue(Found->Lines[std::size_t(At)]);
}

// Callers only add a name that FindSection did not find, so the index emplace below always takes
// effect. The returned reference points into FSections, so a later push_back can invalidate it.
TIniDocument::TSection& TIniDocument::AddSection(std::string_view Name) {
  // A blank line between sections, unless the text already ends with one.
  for (auto Last = FSections.rbegin(); Last != FSections.rend(); ++Last) {
    if (Last->Erased) continue;
    // A section without lines ends with its header. Section 0 has an empty header, so an empty
    // document gets no leading blank line.
    bool EndsBlank = Last->Lines.empty() ? Last->Header.empty() || IsBlankLine(Last->Header)
                                         : IsBlankLine(Last->Lines.back().Text);
    if (!EndsBlank) {
      Last->Lines.push_back(TLine{});
      FByteSize += 1;
    }
    break;
  }
  TSection Section;
  Section.Header.reserve(Name.size() + 2);
  ((Section.Header += '[') += Name) += ']';
  Section.Name = std::string(Name);
  FByteSize += Section.Header.size() + 1;
  FSectionIndex.emplace(FoldName(Name), uint32_t(FSections.size()));
  FSections.push_back(std::move(Section));
  return FSections.back();
}

void TIniDocument::SetValue(std::string_view SectionName, std::string_view Name, std::string_view Value) {
  TSection* Section = const_cast<TSection*>(FindSection(SectionName));
  if (!Section) Section = &AddSection(SectionName);
  int At = FindLine(*Section, Name);
  if (At >= 0) {
    TLine& Line = Section->Lines[std::size_t(At)];
    if (LineValue(Line) == Value) return;
    // Keeps everything up to the end of the name, so leading blanks and the stored spelling of the
    // name survive, then appends '=' and the encoded value: "  Key = old" becomes "  Key=new".
    std::string Text = Line.Text.substr(0, Line.NameBegin + Line.NameLength);
    Text += EncodeLine("", Value);
    FByteSize = FByteSize - Line.Text.size() + Text.size();
    Line.Text = std::move(Text);
    // ValueBegin points just past the '=' that EncodeLine puts right after the name.
    Line.ValueBegin = Line.NameBegin + Line.NameLength + 1;
    return;
  }
  // After the section's last non-blank line, so blank lines before the next section stay there.
  std::size_t Insert = Section->Lines.size();
  while (Insert > 0 && IsBlankLine(Section->Lines[Insert - 1].Text)) --Insert;
  // Only blank lines sit after Insert, and blank lines are never indexed. Inserting here therefore
  // shifts no index entry, and only the new line has to be added.
  TLine Line = ValueLine(EncodeLine(Name, Value));
  FByteSize += Line.Text.size() + 1;
  Section->Lines.insert(Section->Lines.begin() + std::ptrdiff_t(Insert), std::move(Line));
  IndexLine(*Section, uint32_t(Insert));
}

// Without duplicates the index finds the one section. With duplicates every live section from 1 on
// is compared, so all copies go.
bool TIniDocument::EraseSection(std::string_view Name) {
  const std::string Folded = FoldName(Name);
  std::vector<uint32_t> Doomed;
  if (FDuplicateSections) {
    for (uint32_t I = 1; I < FSections.size(); ++I)
      if (!FSections[I].Erased && FoldName(FSections[I].Name) == Folded) Doomed.push_back(I);
  } else if (auto Found = FSectionIndex.find(Folded); Found != FSectionIndex.end()) {
    Doomed.push_back(Found->second);
  }
  if (Doomed.empty()) return false;
  // Erased sections stay in FSections as empty placeholders so the positions held in FSectionIndex
  // stay valid; their sizes are taken out of FByteSize.
  for (uint32_t I : Doomed) {
    TSection& Section = FSections[I];
    FByteSize -= Section.Header.size() + 1;
    for (const TLine& Line : Section.Lines) FByteSize -= Line.Text.size() + 1;
    Section = TSection{};
    Section.Erased = true;
    ++FErased;
  }
  FSectionIndex.erase(Folded);
  // Compaction waits until more than 64 sections are erased and they outnumber the live ones. With
  // 200 sections, the 101st erasure triggers it.
  if (FErased > 64 && FErased * 2 > FSections.size()) Compact();
  return true;
}

// Drops the placeholders, rebuilds FSectionIndex with the new positions and works out again
// whether duplicates remain. Section 0 is kept and never indexed.
void TIniDocument::Compact() {
  std::vector<TSection> Live;
  Live.reserve(FSections.size() - FErased);
  FSectionIndex.clear();
  FDuplicateSections = false;
  for (std::size_t I = 0; I < FSections.size(); ++I) {
    if (FSections[I].Erased) continue;
    if (I > 0 && !FSectionIndex.emplace(FoldName(FSections[I].Name), uint32_t(Live.size())).second)
      FDuplicateSections = true;
    Live.push_back(std::move(FSections[I]));
  }
  FSections = std::move(Live);
  FErased = 0;
}

// Starts at 1 to skip the lines before the first section. With duplicates, only the first spelling
// of each folded name is listed.
std::vector<std::string> TIniDocument::SectionNames() const {
  std::vector<std::string> Names;
  std::unordered_set<std::string> Seen;
  for (std::size_t I = 1; I < FSections.size(); ++I) {
    const TSection& Section = FSections[I];
    if (Section.Erased) continue;
    if (FDuplicateSections && !Seen.insert(FoldName(Section.Name)).second) continue;
    Names.push_back(Section.Name);
  }
  return Names;
}

// The checks run in order and the first failure is returned. Name[0] exists because NameProblem
// has already rejected an empty name.
std::optional<std::string> TIniDocument::WriteProblem(std::string_view Section, std::string_view Name,
                                                      std::string_view Value) {
  if (auto Problem = NameProblem("the section name", Section)) return Problem;
  if (Section.find(']') != Section.npos) return "the section name holds ']'";
  if (auto Problem = NameProblem("the value name", Name)) return Problem;
  if (Name.find('=') != Name.npos) return "the value name holds '='";
  // A name starting like this would be read back as a header or a comment.
  if (Name[0] == '[' || Name[0] == ';' || Name[0] == '#') return "the value name starts with '[', ';' or '#'";
  if (HoldsLineBreakOrNul(Value)) return "the value holds a line break or NUL";
  if (Value.size() > kMaxValueSize) return "the value is larger than 1 MiB";
  // The 3 counts the '=' and the two quotes EncodeLine may add.
  if (Name.size() + Value.size() + 3 > kMaxLineSize) return "the line would be longer than 1 MiB";
  return std::nullopt;
}

// A value '"a"' is written as '""a""', and LineValue reads it back as '"a"' by stripping one pair.
std::string TIniDocument::EncodeLine(std::string_view Name, std::string_view Value) {
  std::string Line;
  Line.reserve(Name.size() + Value.size() + 3);
  (Line += Name) += '=';
  if (NeedsQuotes(Value))
    ((Line += '"') += Value) += '"';
  else
    Line += Value;
  return Line;
}

}  // namespace zv::settings
