#include "platform/vcl/IniFiles.h"

#include "platform/base/Guards.h"
#include "platform/vcl/SettingsIni.h"

using namespace zv::settings;

namespace {

using TIniImages = TImageCache<TIniDocument>;

TIniImages& IniImages() {
  static TIniImages Cache;
  return Cache;
}

TIniImages::TImage* IniImageOf(void* Image) { return static_cast<TIniImages::TImage*>(Image); }

}  // namespace

TIniFile::TIniFile(const std::string& FileName) : FFileName(FileName) {
  if (FileName.empty()) throw EIniFileException("An INI file needs a name");
  try {
    FInSettingsFolder = FileName.find('/') == std::string::npos;
    FPath = IniFilePath(FileName);
    FPath = ResolveTarget(FPath);
    FImage = IniImages().Acquire(FPath, [&] { return TIniDocument::Parse(ReadSettingsFile(FPath).value_or("")); });
  } catch (const ESettingsIO& Error) {
    throw EIniFileException("Cannot read the settings file \"" + (FPath.empty() ? FileName : FPath) +
                            "\": " + Error.what());
  }
}

TIniFile::~TIniFile() {
  // Made without Free (on the stack, say): a last try, silently; Free is the way to hear of a failure.
  if (!FFreeing && !FChanges.empty()) {
    try {
      UpdateFile();
    } catch (...) {
    }
  }
  IniImages().Release(IniImageOf(FImage));
}

void TIniFile::BeforeDestruction() {
  FFreeing = true;
  if (!FFailureReported) return UpdateFile();
  // UpdateFile has told the program of this failure already: one more try, silently.
  try {
    UpdateFile();
  } catch (const EIniFileException&) {
  }
}

TIniDocument& TIniFile::Document() const { return IniImageOf(FImage)->Document; }

const std::vector<TReadProblem>& TIniFile::ReadProblems() const { return Document().Problems(); }

void TIniFile::RaiseFileError(const std::string& Reason) const {
  throw EIniFileException("Cannot write the settings file \"" + FPath + "\": " + Reason);
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Name,
                                 const std::string& Default) const {
  return Document().Value(Section, Name).value_or(Default);
}

void TIniFile::WriteString(const std::string& Section, const std::string& Name, const std::string& Value) {
  if (auto Problem = TIniDocument::WriteProblem(Section, Name, Value))
    throw EIniFileException("Cannot write \"" + Name + "\" in section \"" + Section + "\" of \"" + FPath +
                            "\": " + *Problem);
  TIniDocument& Doc = Document();
  if (Doc.ByteSize() + Section.size() + Name.size() + Value.size() + 8 > kMaxFileSize)
    throw EIniFileException("Cannot write \"" + Name + "\" in section \"" + Section + "\" of \"" + FPath +
                            "\": the file would be larger than 16 MiB");
  Doc.SetValue(Section, Name, Value);
  FChanges.push_back({false, Section, Name, Value});
  FFailureReported = false;
}

int TIniFile::ReadInteger(const std::string& Section, const std::string& Name, int Default) const {
  auto Text = Document().Value(Section, Name);
  if (!Text) return Default;
  return ParseSettingsInteger(*Text).value_or(Default);
}

void TIniFile::WriteInteger(const std::string& Section, const std::string& Name, int Value) {
  WriteString(Section, Name, std::to_string(Value));
}

bool TIniFile::ReadBool(const std::string& Section, const std::string& Name, bool Default) const {
  return ReadInteger(Section, Name, Default ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const std::string& Section, const std::string& Name, bool Value) {
  WriteString(Section, Name, Value ? "1" : "0");
}

void TIniFile::ReadSections(TStrings* Strings) const {
  TUpdateScope Update(Strings);
  Strings->Clear();
  for (const std::string& Name : Document().SectionNames()) Strings->Add(Name);
}

void TIniFile::EraseSection(const std::string& Section) {
  if (Document().EraseSection(Section)) {
    FChanges.push_back({true, Section, {}, {}});
    FFailureReported = false;
  }
}

void TIniFile::UpdateFile() {
  if (FChanges.empty()) return;
  try {
    WriteSettingsFile(FPath, FInSettingsFolder, [&](const std::optional<std::string>& Current) {
      TIniDocument Doc = TIniDocument::Parse(Current.value_or(""));
      for (const TChange& Change : FChanges) {
        if (Change.Erase)
          Doc.EraseSection(Change.Section);
        else
          Doc.SetValue(Change.Section, Change.Name, Change.Value);
      }
      if (Doc.ByteSize() > kMaxFileSize) throw ESettingsIO("the file would be larger than 16 MiB");
      std::string Text = Doc.Serialize();
      return Current && *Current == Text ? std::nullopt : std::optional<std::string>(std::move(Text));
    });
  } catch (const ESettingsIO& Error) {
    FFailureReported = true;
    RaiseFileError(Error.what());
  }
  FChanges.clear();
}
