#include "platform/vcl/Registry.h"

#include <cstring>

#include "platform/base/Guards.h"
#include "platform/vcl/SettingsIni.h"
#include "platform/vcl/SettingsRegistry.h"

using namespace zv::settings;

namespace {

using TRegImages = TImageCache<TRegDocument>;

TRegImages& RegistryImages() {
  static TRegImages Cache;
  return Cache;
}

TRegImages::TImage* RegistryImageOf(void* Image) { return static_cast<TRegImages::TImage*>(Image); }

const char* TypeText(TRegDataType Type) {
  switch (Type) {
    case TRegDataType::String:
      return "is not a string";
    case TRegDataType::Integer:
      return "is not an integer";
    case TRegDataType::Binary:
      break;
  }
  return "is not binary data";
}

std::string IntegerData(int Value) {
  std::string Data(4, '\0');
  std::memcpy(Data.data(), &Value, 4);
  return Data;
}

int32_t IntegerOf(const std::string& Data) {
  int32_t Value = 0;
  std::memcpy(&Value, Data.data(), std::min<std::size_t>(4, Data.size()));
  return Value;
}

std::vector<std::string_view> PartsOf(const std::string& Path) {
  std::vector<std::string_view> Parts;
  if (!Path.empty()) SplitKeyPath(Path, Parts);
  return Parts;
}

}  // namespace

// ---- TRegistry ----

TRegistry::TRegistry() {
  try {
    FPath = RegistryStorePath();
    FPath = ResolveTarget(FPath);
    FImage = RegistryImages().Acquire(FPath, [&] { return TRegDocument::Parse(ReadSettingsFile(FPath).value_or("")); });
  } catch (const ESettingsIO& Error) {
    throw ERegistryException("Cannot read the settings store \"" + FPath + "\": " + Error.what());
  }
}

TRegistry::~TRegistry() {
  // Made without Free (on the stack, say): a last try, silently; Free is the way to hear of a failure.
  if (!FFreeing && !FChanges.empty()) {
    try {
      Flush();
    } catch (...) {
    }
  }
  RegistryImages().Release(RegistryImageOf(FImage));
}

void TRegistry::BeforeDestruction() {
  FFreeing = true;
  if (!FFailureReported) return Flush();
  // Flush has told the program of this failure already: one more try, silently.
  try {
    Flush();
  } catch (const ERegistryException&) {
  }
}

TRegDocument& TRegistry::Document() const { return RegistryImageOf(FImage)->Document; }

const std::vector<TReadProblem>& TRegistry::ReadProblems() const { return Document().Problems(); }

void TRegistry::SetRootKey(HKEY Value) {
  if (Value != HKEY_CURRENT_USER) throw ERegistryException("Only the root key HKEY_CURRENT_USER is available");
}

std::string TRegistry::KeyText(const std::string& Path) {
  return Path.empty() ? std::string(kRootName) : std::string(kRootName) + "\\" + Path;
}

TRegistry::TJoin TRegistry::JoinPath(const std::string& Base, const std::string& Key, std::string& Path) {
  std::string_view Rest = Key;
  std::string_view From = Base;
  if (!Rest.empty() && Rest.front() == '\\') {
    Rest.remove_prefix(1);
    From = {};
    if (Rest.empty()) {
      Path.clear();
      return TJoin::Ok;
    }
  }
  if (Rest.empty() || Rest.front() == '\\' || Rest.back() == '\\' || Rest.find("\\\\") != Rest.npos)
    return TJoin::EmptyPart;
  std::size_t Depth = From.empty() ? 0 : std::size_t(std::count(From.begin(), From.end(), '\\')) + 1;
  std::vector<std::string_view> Parts;
  if (!SplitKeyPath(Rest, Parts, Depth)) return TJoin::BeyondLimits;
  Path = From.empty() ? std::string(Rest) : std::string(From) + "\\" + std::string(Rest);
  return TJoin::Ok;
}

TRegKey* TRegistry::FindKey(const std::string& Path) const {
  const TRegDocument& Doc = Document();
  if (FCachedKey && FCachedGeneration == Doc.Generation() && FCachedPath == Path) return FCachedKey;
  TRegKey* Key = Doc.Find(PartsOf(Path));
  if (Key) {
    FCachedKey = Key;
    FCachedPath = Path;
    FCachedGeneration = Doc.Generation();
  }
  return Key;
}

TRegKey& TRegistry::CreateKey(const std::string& Path) {
  if (TRegKey* Key = FindKey(Path)) return *Key;
  TRegDocument& Doc = Document();
  const std::vector<std::string_view> Parts = PartsOf(Path);
  if (Doc.ByteSize() + Parts.size() * TRegDocument::KeyHeaderSize(Path.size()) > kMaxFileSize)
    throw ERegistryException("Cannot create the key \"" + KeyText(Path) + "\" in \"" + FPath +
                             "\": the store would be larger than 16 MiB");
  TRegKey& Key = Doc.Create(Parts);
  FChanges.push_back({TChangeKind::MakeKey, TRegDataType::String, RecordPath(Path), {}, {}});
  FFailureReported = false;
  return Key;
}

bool TRegistry::RemoveKey(const std::string& Path) {
  if (Path.empty() || !Document().Delete(PartsOf(Path))) return false;
  FChanges.push_back({TChangeKind::DeleteKey, TRegDataType::String, RecordPath(Path), {}, {}});
  FFailureReported = false;
  return true;
}

uint32_t TRegistry::RecordPath(const std::string& Path) {
  if (FChangePaths.empty() || FChangePaths.back() != Path) FChangePaths.push_back(Path);
  return uint32_t(FChangePaths.size() - 1);
}

bool TRegistry::OpenKey(const std::string& Key, bool CanCreate) {
  std::string Path;
  TJoin Join = JoinPath(FCurrentPath, Key, Path);
  if (Join == TJoin::BeyondLimits && CanCreate)
    throw ERegistryException("Cannot create the key \"" + Key + "\": a name is longer than 255 bytes or holds a "
                             "control character, or the path is deeper than 64 levels");
  if (Join != TJoin::Ok) return false;
  TRegKey* Found = FindKey(Path);
  if (!Found) {
    if (!CanCreate) return false;
    Found = &CreateKey(Path);
  }
  FCurrentPath = Found->Path();
  return true;
}

void TRegistry::CloseKey() { FCurrentPath.clear(); }

void TRegistry::GetKeyNames(TStrings* Strings) const {
  TUpdateScope Update(Strings);
  Strings->Clear();
  if (const TRegKey* Key = FindKey(FCurrentPath))
    for (const auto& Sub : Key->SubKeys()) Strings->Add(Sub->Name());
}

bool TRegistry::DeleteKey(const std::string& Key) {
  std::string Path;
  if (JoinPath(FCurrentPath, Key, Path) != TJoin::Ok) return false;
  return RemoveKey(Path);
}

void TRegistry::RaiseValueError(const std::string& Name, const std::string& Reason) const {
  throw ERegistryException("Value \"" + Name + "\" of key \"" + KeyText(FCurrentPath) + "\" " + Reason);
}

const TRegKey& TRegistry::CurrentKeyForRead(const std::string& Name) const {
  const TRegKey* Key = FindKey(FCurrentPath);
  if (!Key) RaiseValueError(Name, "cannot be read: the key does not exist");
  return *Key;
}

TRegKey& TRegistry::CurrentKeyForWrite(const std::string& Name) {
  TRegKey* Key = FindKey(FCurrentPath);
  if (!Key) RaiseValueError(Name, "cannot be written: the key does not exist");
  return *Key;
}

const std::string& TRegistry::ReadTyped(const std::string& Name, TRegDataType Type) const {
  const TRegValue* Value = CurrentKeyForRead(Name).FindValue(Name);
  if (!Value) RaiseValueError(Name, "does not exist");
  if (Value->Type != Type) RaiseValueError(Name, TypeText(Type));
  return Value->Data;
}

void TRegistry::SetValue(TRegKey& Key, const std::string& Name, TRegDataType Type, std::string Data) {
  auto Refuse = [&](const char* Reason) {
    throw ERegistryException("Cannot write value \"" + Name + "\" of key \"" + KeyText(Key.Path()) + "\" in \"" +
                             FPath + "\": " + Reason);
  };
  if (Name.size() > kMaxNameSize) Refuse("the name is longer than 255 bytes");
  if (Data.size() > kMaxValueSize) Refuse("the value is larger than 1 MiB");
  std::size_t Longest = 0;
  std::size_t Size = TRegDocument::ValueSize(Name, Type, Data, &Longest);
  if (Longest > kMaxLineSize) Refuse("its line would be longer than 1 MiB");
  if (Document().ByteSize() + Size > kMaxFileSize) Refuse("the store would be larger than 16 MiB");
  Document().SetValue(Key, Name, Type, Data);
  FChanges.push_back({TChangeKind::SetValue, Type, RecordPath(Key.Path()), Name, std::move(Data)});
  FFailureReported = false;
}

bool TRegistry::ValueExists(const std::string& Name) const {
  const TRegKey* Key = FindKey(FCurrentPath);
  return Key && Key->FindValue(Name);
}

int TRegistry::GetDataSize(const std::string& Name) const {
  const TRegKey* Key = FindKey(FCurrentPath);
  const TRegValue* Value = Key ? Key->FindValue(Name) : nullptr;
  return Value ? int(Value->Data.size()) : -1;
}

std::string TRegistry::ReadString(const std::string& Name) const { return ReadTyped(Name, TRegDataType::String); }

void TRegistry::WriteString(const std::string& Name, const std::string& Value) {
  SetValue(CurrentKeyForWrite(Name), Name, TRegDataType::String, Value);
}

int TRegistry::ReadInteger(const std::string& Name) const {
  return IntegerOf(ReadTyped(Name, TRegDataType::Integer));
}

void TRegistry::WriteInteger(const std::string& Name, int Value) {
  SetValue(CurrentKeyForWrite(Name), Name, TRegDataType::Integer, IntegerData(Value));
}

bool TRegistry::ReadBool(const std::string& Name) const { return ReadInteger(Name) != 0; }

void TRegistry::WriteBool(const std::string& Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }

int TRegistry::ReadBinaryData(const std::string& Name, void* Buffer, int Size) const {
  const std::string& Data = ReadTyped(Name, TRegDataType::Binary);
  if (Size < 0 || Data.size() > std::size_t(Size))
    RaiseValueError(Name, "holds " + std::to_string(Data.size()) + " bytes, more than the buffer's " +
                              std::to_string(Size));
  if (!Data.empty()) std::memcpy(Buffer, Data.data(), Data.size());
  return int(Data.size());
}

void TRegistry::WriteBinaryData(const std::string& Name, const void* Buffer, int Size) {
  if (Size < 0 || (Size > 0 && !Buffer)) RaiseValueError(Name, "cannot be written: no buffer of that size");
  SetValue(CurrentKeyForWrite(Name), Name, TRegDataType::Binary,
           Size ? std::string(static_cast<const char*>(Buffer), std::size_t(Size)) : std::string());
}

void TRegistry::Flush() {
  if (FChanges.empty()) return;
  try {
    WriteSettingsFile(FPath, true, [&](const std::optional<std::string>& Current) {
      TRegDocument Doc = TRegDocument::Parse(Current.value_or(""));
      // A damaged store is kept as it was before its unreadable lines go.
      if (Current && !Doc.Problems().empty()) ReplaceFileContent(FPath + ".bad", *Current);
      for (const TChange& Change : FChanges) {
        const std::vector<std::string_view> Parts = PartsOf(FChangePaths[Change.Path]);
        switch (Change.Kind) {
          case TChangeKind::MakeKey:
            Doc.Create(Parts);
            break;
          case TChangeKind::DeleteKey:
            Doc.Delete(Parts);
            break;
          case TChangeKind::SetValue:
            Doc.SetValue(Doc.Create(Parts), Change.Name, Change.Type, Change.Data);
            break;
        }
      }
      if (Doc.ByteSize() > kMaxFileSize) throw ESettingsIO("the store would be larger than 16 MiB");
      std::string Text = Doc.Serialize();
      return Current && *Current == Text ? std::nullopt : std::optional<std::string>(std::move(Text));
    });
  } catch (const ESettingsIO& Error) {
    FFailureReported = true;
    throw ERegistryException("Cannot write the settings store \"" + FPath + "\": " + Error.what());
  }
  FChanges.clear();
  FChangePaths.clear();
}

// ---- TRegIniFile ----

TRegIniFile::TRegIniFile(const std::string& Key) {
  if (!Key.empty() && Key != "\\" && JoinPath("", Key, FBaseKey) != TJoin::Ok)
    throw ERegistryException("\"" + Key + "\" is no key path");
  FCurrentPath = FBaseKey;
}

bool TRegIniFile::SectionPath(const std::string& Section, std::string& Path) const {
  if (Section.empty()) {
    Path = FBaseKey;
    return true;
  }
  return JoinPath(FBaseKey, Section, Path) == TJoin::Ok;
}

const TRegValue* TRegIniFile::FindSectionValue(const std::string& Section, const std::string& Name) const {
  std::string Path;
  if (!SectionPath(Section, Path)) return nullptr;
  const TRegKey* Key = FindKey(Path);
  return Key ? Key->FindValue(Name) : nullptr;
}

TRegKey& TRegIniFile::SectionForWrite(const std::string& Section, const std::string& Name) {
  std::string Path;
  if (!SectionPath(Section, Path))
    throw ERegistryException("Cannot write value \"" + Name + "\" of section \"" + Section +
                             "\": the section is no key path within the limits");
  return CreateKey(Path);
}

std::string TRegIniFile::ReadString(const std::string& Section, const std::string& Name,
                                    const std::string& Default) const {
  const TRegValue* Value = FindSectionValue(Section, Name);
  return Value && Value->Type == TRegDataType::String ? Value->Data : Default;
}

void TRegIniFile::WriteString(const std::string& Section, const std::string& Name, const std::string& Value) {
  SetValue(SectionForWrite(Section, Name), Name, TRegDataType::String, Value);
}

int TRegIniFile::ReadInteger(const std::string& Section, const std::string& Name, int Default) const {
  const TRegValue* Value = FindSectionValue(Section, Name);
  if (!Value) return Default;
  if (Value->Type == TRegDataType::Integer) return IntegerOf(Value->Data);
  if (Value->Type == TRegDataType::String) return ParseSettingsInteger(Value->Data).value_or(Default);
  return Default;
}

void TRegIniFile::WriteInteger(const std::string& Section, const std::string& Name, int Value) {
  SetValue(SectionForWrite(Section, Name), Name, TRegDataType::Integer, IntegerData(Value));
}

bool TRegIniFile::ReadBool(const std::string& Section, const std::string& Name, bool Default) const {
  return ReadInteger(Section, Name, Default ? 1 : 0) != 0;
}

void TRegIniFile::WriteBool(const std::string& Section, const std::string& Name, bool Value) {
  WriteInteger(Section, Name, Value ? 1 : 0);
}

void TRegIniFile::ReadSections(TStrings* Strings) const {
  TUpdateScope Update(Strings);
  Strings->Clear();
  if (const TRegKey* Key = FindKey(FBaseKey))
    for (const auto& Sub : Key->SubKeys()) Strings->Add(Sub->Name());
}

void TRegIniFile::EraseSection(const std::string& Section) {
  std::string Path;
  if (SectionPath(Section, Path)) RemoveKey(Path);
}
