/*
 * Holds a registry store as a tree of keys owned by their parents, each key with named string,
 * integer or binary values. It converts the tree to and from text: a header line, then per key a
 * bracketed path under kRootName, then one quoted name=value line per value. Parse builds the tree
 * through Create and SetValue, skipping and reporting lines it cannot read; Serialize walks the
 * tree depth first in creation order. Create, SetValue and Delete keep FByteSize equal to the
 * length Serialize produces, using ValueSize and KeyHeaderSize. Name lookups ignore case: small
 * keys are searched linearly and large ones through indexes built on first use.
 */
#include "platform/vcl/SettingsRegistry.h"

#include <algorithm>
#include <cstring>

#include "platform/base/SysUtils.h"

namespace zv::settings {

namespace {

// Keys and values this few are searched one by one; more get an index of their names.
constexpr std::size_t kLinearNames = 16;
// Binary values are written 25 bytes to a line.
constexpr std::size_t kBytesPerLine = 25;
constexpr char kHexDigits[] = "0123456789abcdef";

// Gives the length AppendEscaped produces: a backslash or quote takes 2 bytes, and a control
// character below 0x20 takes 4 as \xNN, so 'a"b' gives 4. The two functions must change together,
// or FByteSize drifts from Serialize.
std::size_t EscapedSize(std::string_view Text) {
  std::size_t Size = Text.size();
  for (char C : Text) {
    if (C == '\\' || C == '"')
      Size += 1;
    else if (static_cast<unsigned char>(C) < 0x20)
      Size += 3;
  }
  return Size;
}

// Bytes from 0x80 up pass unchanged because the test is on the unsigned value.
void AppendEscaped(std::string& Out, std::string_view Text) {
  for (char C : Text) {
    auto B = static_cast<unsigned char>(C);
    if (C == '\\' || C == '"') {
      (Out += '\\') += C;
    } else if (B < 0x20) {
      Out += "\\x";
      Out += kHexDigits[B >> 4];
      Out += kHexDigits[B & 15];
    } else {
      Out += C;
    }
  }
}

int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// Reads a quoted text at Text[Pos] (the opening quote), leaving Pos after the closing one.
std::optional<std::string> ReadQuoted(std::string_view Text, std::size_t& Pos, const char*& Problem) {
  if (Pos >= Text.size() || Text[Pos] != '"') {
    Problem = "a quoted text is expected";
    return std::nullopt;
  }
  std::string Out;
  for (++Pos; Pos < Text.size(); ++Pos) {
    char C = Text[Pos];
    if (C == '"') {
      ++Pos;
      return Out;
    }
    if (C != '\\') {
      Out += C;
      continue;
    }
    // A backslash as the last character ends the loop and is reported as a missing closing quote.
    if (++Pos >= Text.size()) break;
    C = Text[Pos];
    if (C == '\\' || C == '"') {
      Out += C;
    } else if (C == 'x' && Pos + 2 < Text.size() && HexDigit(Text[Pos + 1]) >= 0 && HexDigit(Text[Pos + 2]) >= 0) {
      Out += char(HexDigit(Text[Pos + 1]) * 16 + HexDigit(Text[Pos + 2]));
      Pos += 2;
    } else {
      Problem = "a bad escape in a quoted text";
      return std::nullopt;
    }
  }
  Problem = "a quoted text without its closing quote";
  return std::nullopt;
}

// Takes comma-separated items of exactly two hex digits, with blanks allowed around each. An empty
// text is zero bytes, while an empty item, such as one after a trailing comma, fails.
std::optional<std::string> ParseHexBytes(std::string_view Text, const char*& Problem) {
  std::string Out;
  Text = TrimBlanks(Text);
  if (Text.empty()) return Out;
  std::size_t Pos = 0;
  for (;;) {
    std::size_t Comma = Text.find(',', Pos);
    std::string_view Item = TrimBlanks(Text.substr(Pos, Comma == Text.npos ? Text.npos : Comma - Pos));
    if (Item.size() != 2 || HexDigit(Item[0]) < 0 || HexDigit(Item[1]) < 0) {
      Problem = "binary data that is not pairs of hex digits";
      return std::nullopt;
    }
    // The size test comes before each append, so reading stops once kMaxValueSize bytes are held.
    if (Out.size() >= kMaxValueSize) {
      Problem = "a value larger than 1 MiB";
      return std::nullopt;
    }
    Out += char(HexDigit(Item[0]) * 16 + HexDigit(Item[1]));
    if (Comma == Text.npos) return Out;
    Pos = Comma + 1;
  }
}

}  // namespace

// ---- keys ----

int TRegKey::FindValueIndex(std::string_view Name) const {
  // With more than kLinearNames values, an index of folded names is built on the first lookup and
  // kept. emplace keeps the first of duplicates, which matches the linear search; that search uses
  // AnsiSameText, the same equality FoldName gives.
  if (!FValueIndex && FValues.size() > kLinearNames) {
    FValueIndex = std::make_unique<std::unordered_map<std::string, uint32_t>>();
    for (uint32_t I = 0; I < FValues.size(); ++I) FValueIndex->emplace(FoldName(FValues[I].Name), I);
  }
  if (FValueIndex) {
    auto Found = FValueIndex->find(FoldName(Name));
    return Found == FValueIndex->end() ? -1 : int(Found->second);
  }
  for (std::size_t I = 0; I < FValues.size(); ++I)
    if (AnsiSameText(FValues[I].Name, Name)) return int(I);
  return -1;
}

// Subkeys use the same scheme; Create adds new keys to this index and Delete drops it.
int TRegKey::FindSubKeyIndex(std::string_view Name) const {
  if (!FSubKeyIndex && FSubKeys.size() > kLinearNames) {
    FSubKeyIndex = std::make_unique<std::unordered_map<std::string, uint32_t>>();
    for (uint32_t I = 0; I < FSubKeys.size(); ++I) FSubKeyIndex->emplace(FoldName(FSubKeys[I]->FName), I);
  }
  if (FSubKeyIndex) {
    auto Found = FSubKeyIndex->find(FoldName(Name));
    return Found == FSubKeyIndex->end() ? -1 : int(Found->second);
  }
  for (std::size_t I = 0; I < FSubKeys.size(); ++I)
    if (AnsiSameText(FSubKeys[I]->FName, Name)) return int(I);
  return -1;
}

const TRegValue* TRegKey::FindValue(std::string_view Name) const {
  int At = FindValueIndex(Name);
  return At < 0 ? nullptr : &FValues[std::size_t(At)];
}

TRegKey* TRegKey::FindSubKey(std::string_view Name) const {
  int At = FindSubKeyIndex(Name);
  return At < 0 ? nullptr : FSubKeys[std::size_t(At)].get();
}

// Collects the keys below the root, whose own name is left out, and joins their names from the top
// down with backslashes. The root's path is empty.
std::string TRegKey::Path() const {
  std::string Out;
  Out.reserve(FPathSize);
  std::vector<const TRegKey*> Chain;
  for (const TRegKey* Key = this; Key->FParent; Key = Key->FParent) Chain.push_back(Key);
  for (auto It = Chain.rbegin(); It != Chain.rend(); ++It) {
    if (!Out.empty()) Out += '\\';
    Out += (*It)->FName;
  }
  return Out;
}

// Depth is the number of levels already used. Every part must be 1 to kMaxNameSize bytes with no
// control characters, and the total may not exceed kMaxKeyDepth. "A\B" fails at depth 63, and so
// do an empty path and a trailing backslash.
bool SplitKeyPath(std::string_view Path, std::vector<std::string_view>& Parts, std::size_t Depth) {
  Parts.clear();
  std::size_t Pos = 0;
  for (;;) {
    std::size_t Slash = Path.find('\\', Pos);
    std::string_view Part = Path.substr(Pos, Slash == Path.npos ? Path.npos : Slash - Pos);
    if (Part.empty() || Part.size() > kMaxNameSize) return false;
    for (char C : Part)
      if (static_cast<unsigned char>(C) < 0x20) return false;
    Parts.push_back(Part);
    if (Parts.size() + Depth > kMaxKeyDepth) return false;
    if (Slash == Path.npos) return true;
    Pos = Slash + 1;
  }
}

// ---- the document ----

TRegDocument::TRegDocument() : FRoot(std::make_unique<TRegKey>()), FByteSize(kRegistryHeader.size() + 1) {}
TRegDocument::TRegDocument(TRegDocument&&) noexcept = default;
TRegDocument& TRegDocument::operator=(TRegDocument&&) noexcept = default;
TRegDocument::~TRegDocument() = default;

// Lead counts the escaped name, its two quotes and '='. An integer adds "dword:" and eight digits,
// 14 bytes. Binary adds "hex:", two digits per byte, a comma between bytes, and four more bytes
// for each continuation, because ",\\\n  " replaces a plain comma: 30 bytes give 4 + 89 + 4. The
// final +1 is the line's newline.
std::size_t TRegDocument::ValueSize(std::string_view Name, TRegDataType Type, std::string_view Data,
                                    std::size_t* LongestLine) {
  const std::size_t Lead = EscapedSize(Name) + 3;  // "Name"=
  std::size_t Size = 0, Longest = 0;
  switch (Type) {
    case TRegDataType::String:
      Size = Longest = Lead + EscapedSize(Data) + 2;
      break;
    case TRegDataType::Integer:
      Size = Longest = Lead + 14;
      break;
    case TRegDataType::Binary: {
      const std::size_t N = Data.size();
      const std::size_t Lines = N == 0 ? 1 : (N + kBytesPerLine - 1) / kBytesPerLine;
      Size = Lead + 4 + (N == 0 ? 0 : 3 * N - 1 + (Lines - 1) * 4);
      // LongestLine is taken from the first line, which holds up to kBytesPerLine bytes.
      Longest = Lead + 4 + 3 * std::min(N, kBytesPerLine) + 1;
      break;
    }
  }
  if (LongestLine) *LongestLine = Longest;
  return Size + 1;
}

// An empty list gives the root; a missing part gives nullptr.
TRegKey* TRegDocument::Find(const std::vector<std::string_view>& Parts) const {
  TRegKey* Key = FRoot.get();
  for (std::string_view Part : Parts)
    if (!(Key = Key->FindSubKey(Part))) return nullptr;
  return Key;
}

// Creates each missing key on the way and counts its header in FByteSize. FPathSize adds a
// backslash per level, which matches the prefix SerializeKey builds, since that prefix starts with
// a backslash.
TRegKey& TRegDocument::Create(const std::vector<std::string_view>& Parts) {
  TRegKey* Key = FRoot.get();
  for (std::string_view Part : Parts) {
    TRegKey* Sub = Key->FindSubKey(Part);
    if (!Sub) {
      auto Made = std::make_unique<TRegKey>();
      Made->FName = std::string(Part);
      Made->FParent = Key;
      Made->FPathSize = Key->FPathSize + 1 + Part.size();
      Sub = Made.get();
      // Keeps an index that is already built in step with FSubKeys.
      if (Key->FSubKeyIndex) Key->FSubKeyIndex->emplace(FoldName(Part), uint32_t(Key->FSubKeys.size()));
      Key->FSubKeys.push_back(std::move(Made));
      FByteSize += KeyHeaderSize(Sub->FPathSize);
    }
    Key = Sub;
  }
  return *Key;
}

// The root's header is counted only when the root holds values, the same rule SerializeKey
// follows.
std::size_t TRegDocument::SubtreeSize(const TRegKey& Key) const {
  std::size_t Size = Key.FParent || !Key.FValues.empty() ? KeyHeaderSize(Key.FPathSize) : 0;
  for (const TRegValue& Value : Key.FValues) Size += ValueSize(Value.Name, Value.Type, Value.Data);
  for (const auto& Sub : Key.FSubKeys) Size += SubtreeSize(*Sub);
  return Size;
}

// An empty path would name the root, which cannot be deleted. The key's subtree is owned through
// FSubKeys and goes with the erase.
bool TRegDocument::Delete(const std::vector<std::string_view>& Parts) {
  TRegKey* Key = Parts.empty() ? nullptr : Find(Parts);
  if (!Key) return false;
  TRegKey* Parent = Key->FParent;
  FByteSize -= SubtreeSize(*Key);
  int At = Parent->FindSubKeyIndex(Key->FName);
  Parent->FSubKeys.erase(Parent->FSubKeys.begin() + At);
  // Positions after the erased key shift, so the parent's index is dropped and rebuilt on the next
  // large lookup. FGeneration is bumped on every deletion.
  Parent->FSubKeyIndex.reset();
  ++FGeneration;
  return true;
}

// Replacing a value keeps the stored spelling of its name and swaps its old size in FByteSize for
// the new one.
void TRegDocument::SetValue(TRegKey& Key, std::string_view Name, TRegDataType Type, std::string_view Data) {
  int At = Key.FindValueIndex(Name);
  if (At >= 0) {
    TRegValue& Value = Key.FValues[std::size_t(At)];
    FByteSize -= ValueSize(Value.Name, Value.Type, Value.Data);
    Value.Type = Type;
    Value.Data.assign(Data);
    FByteSize += ValueSize(Value.Name, Value.Type, Value.Data);
    return;
  }
  // The root's header line appears in the text together with its first value.
  if (!Key.FParent && Key.FValues.empty()) FByteSize += KeyHeaderSize(0);
  if (Key.FValueIndex) Key.FValueIndex->emplace(FoldName(Name), uint32_t(Key.FValues.size()));
  Key.FValues.push_back(TRegValue{std::string(Name), std::string(Data), Type});
  FByteSize += ValueSize(Name, Type, Data);
}

// ---- writing ----

void TRegDocument::SerializeKey(const TRegKey& Key, std::string& Prefix, std::string& Out) const {
  // Prefix is extended with this key's name and cut back on return, so one buffer serves the whole
  // walk. Each header is preceded by a blank line.
  const std::size_t PrefixSize = Prefix.size();
  if (Key.FParent) (Prefix += '\\') += Key.FName;
  if (Key.FParent || !Key.FValues.empty()) ((((Out += "\n[") += kRootName) += Prefix) += "]\n");
  for (const TRegValue& Value : Key.FValues) {
    Out += '"';
    AppendEscaped(Out, Value.Name);
    Out += "\"=";
    switch (Value.Type) {
      case TRegDataType::String:
        Out += '"';
        AppendEscaped(Out, Value.Data);
        Out += '"';
        break;
      case TRegDataType::Integer: {
        uint32_t Number = 0;
        // Integer data holds the four bytes Parse stored in native order, printed as eight
        // lowercase hex digits.
        std::memcpy(&Number, Value.Data.data(), std::min<std::size_t>(4, Value.Data.size()));
        Out += "dword:";
        for (int Shift = 28; Shift >= 0; Shift -= 4) Out += kHexDigits[(Number >> Shift) & 15];
        break;
      }
      case TRegDataType::Binary:
        Out += "hex:";
        for (std::size_t I = 0; I < Value.Data.size(); ++I) {
          // Every kBytesPerLine-th byte starts a continuation line: a comma, a backslash, a
          // newline and two blanks.
          if (I > 0) Out += I % kBytesPerLine == 0 ? ",\\\n  " : ",";
          auto B = static_cast<unsigned char>(Value.Data[I]);
          Out += kHexDigits[B >> 4];
          Out += kHexDigits[B & 15];
        }
        break;
    }
    Out += '\n';
  }
  for (const auto& Sub : Key.FSubKeys) SerializeKey(*Sub, Prefix, Out);
  Prefix.resize(PrefixSize);
}

std::string TRegDocument::Serialize() const {
  std::string Out;
  Out.reserve(FByteSize);
  (Out += kRegistryHeader) += '\n';
  std::string Prefix;
  SerializeKey(*FRoot, Prefix, Out);
  return Out;
}

// ---- reading ----

TRegDocument TRegDocument::Parse(std::string_view Text) {
  TRegDocument Doc;
  TRegKey* Current = nullptr;
  bool Skipping = false;  // the values of a key that was not read go with it
  std::vector<std::string_view> Parts;
  int Number = 0;
  std::size_t Pos = 0;
  // Splits off the next line the same way the INI reader does, dropping trailing carriage returns.
  // The hex reader below also calls it to take continuation lines.
  auto NextLine = [&](std::string_view& Line) {
    if (Pos >= Text.size()) return false;
    std::size_t End = Text.find('\n', Pos);
    if (End == Text.npos) End = Text.size();
    Line = Text.substr(Pos, End - Pos);
    Pos = End + 1;
    ++Number;
    while (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    return true;
  };
  std::string_view Line;
  while (NextLine(Line)) {
    // Copied so that a binary value spread over several lines is reported at its first line.
    const int LineNumber = Number;
    auto Report = [&](const char* Reason) { Doc.FProblems.push_back({LineNumber, Reason}); };
    if (Line.size() > kMaxLineSize) {
      Report("the line is longer than 1 MiB");
      continue;
    }
    // The header is recognised only as the exact first line; anywhere else it is reported.
    if (LineNumber == 1 && Line == kRegistryHeader) continue;
    std::string_view Trimmed = TrimBlanks(Line);
    if (Trimmed.empty()) continue;

    // A bracketed line always ends the previous key. When the new key cannot be read, Skipping
    // drops its values without a report for each, since the key line was already reported.
    if (Trimmed.front() == '[' && Trimmed.back() == ']') {
      std::string_view Path = Trimmed.substr(1, Trimmed.size() - 2);
      std::string_view Root = Path.substr(0, Path.find('\\'));
      Current = nullptr;
      Skipping = true;
      // The root name compares ignoring case, and a bracketed root name alone names the root key
      // itself.
      if (!AnsiSameText(Root, kRootName)) {
        Report("a key of another root");
      } else if (Root.size() == Path.size()) {
        Current = Doc.FRoot.get();
      } else if (!SplitKeyPath(Path.substr(Root.size() + 1), Parts)) {
        Report("a key path with an empty, over-long or control-character name, or deeper than 64 levels");
      } else {
        Current = &Doc.Create(Parts);
      }
      if (Current) Skipping = false;
      continue;
    }

    if (Trimmed.front() != '"') {
      Report("the line is neither a key nor a value");
      continue;
    }
    // A value; a binary one may continue over the lines that follow.
    const char* Problem = nullptr;
    std::size_t At = 0;
    // The name must be quoted and followed directly by '=', with no blanks in between.
    std::optional<std::string> Name = ReadQuoted(Trimmed, At, Problem);
    std::optional<std::string> Data;
    TRegDataType Type = TRegDataType::String;
    std::string_view Rest = Name ? Trimmed.substr(At) : std::string_view();
    if (Name && Name->size() > kMaxNameSize) {
      Problem = "a value name longer than 255 bytes";
    } else if (Name && Rest.substr(0, 1) != "=") {
      Problem = "a value name without '='";
    } else if (Name) {
      Rest.remove_prefix(1);
      if (Rest.substr(0, 1) == "\"") {
        std::size_t End = 0;
        Data = ReadQuoted(Rest, End, Problem);
        // A quoted value must end the line.
        if (Data && End != Rest.size()) Data.reset(), Problem = "text after a quoted value";
      } else if (Rest.substr(0, 6) == "dword:") {
        std::string_view Digits = Rest.substr(6);
        // Takes exactly eight hex digits and stores the number as four bytes in native order, the
        // layout SerializeKey reads back.
        if (Digits.size() != 8 || !std::all_of(Digits.begin(), Digits.end(), [](char C) { return HexDigit(C) >= 0; })) {
          Problem = "a dword of other than eight hex digits";
        } else {
          uint32_t Number32 = 0;
          for (char C : Digits) Number32 = Number32 * 16 + uint32_t(HexDigit(C));
          Data = std::string(4, '\0');
          std::memcpy(Data->data(), &Number32, 4);
          Type = TRegDataType::Integer;
        }
      } else if (Rest.substr(0, 4) == "hex:") {
        std::string Bytes(Rest.substr(4));
        bool Ended = true;
        // A trailing backslash pulls in the next line's trimmed text. Once more than 4 *
        // kMaxValueSize characters are held, further lines are still consumed but no longer
        // appended, so the whole value is skipped. A file that ends right after a backslash is
        // reported.
        while (!Bytes.empty() && Bytes.back() == '\\') {
          Bytes.pop_back();
          std::string_view More;
          if (!NextLine(More)) {
            Ended = false;
            break;
          }
          if (Bytes.size() <= 4 * kMaxValueSize) Bytes += TrimBlanks(More);
          while (!Bytes.empty() && IsBlank(Bytes.back())) Bytes.pop_back();
        }
        if (!Ended)
          Problem = "binary data that ends early";
        else if (Bytes.size() > 4 * kMaxValueSize)
          Problem = "a value larger than 1 MiB";
        else
          Data = ParseHexBytes(Bytes, Problem), Type = TRegDataType::Binary;
      } else {
        Problem = "a value of an unknown type";
      }
    }
    // Data of any type may reach this cap.
    if (Data && Data->size() > kMaxValueSize) Data.reset(), Problem = "a value larger than 1 MiB";
    if (!Data) {
      Report(Problem ? Problem : "an unreadable value");
    } else if (!Current) {
      // Values under a key that failed to read are dropped silently; values before any key line
      // are reported.
      if (!Skipping) Report("a value before any key");
    } else if (!Current->FindValue(*Name)) {
      Doc.SetValue(*Current, *Name, Type, *Data);  // the first of duplicate names counts
    }
  }
  return Doc;
}

}  // namespace zv::settings
