// INI text: reading never fails, and what is written reads back as the same document.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/vcl/SettingsIni.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using zv::settings::TIniDocument;
  TIniDocument First = TIniDocument::Parse(std::string_view(reinterpret_cast<const char*>(Data), Size));
  std::string Text = First.Serialize();
  if (Text.size() != First.ByteSize()) std::abort();
  TIniDocument Second = TIniDocument::Parse(Text);
  if (Second.Serialize() != Text || Second.SectionNames() != First.SectionNames()) std::abort();
  // Values set through the writer read back equal, and the text still reads back the same.
  for (const std::string& Section : First.SectionNames()) {
    std::string Value = Section.substr(0, 8) + " ";
    if (TIniDocument::WriteProblem(Section, "Fuzz", Value)) continue;
    Second.SetValue(Section, "Fuzz", Value);
    if (Second.Value(Section, "fuzz") != Value) std::abort();
  }
  std::string Written = Second.Serialize();
  if (Written.size() != Second.ByteSize() || TIniDocument::Parse(Written).Serialize() != Written) std::abort();
  return 0;
}
