// The registry store's text: reading never fails, and what is written reads back, without problems, as
// the same document.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/vcl/SettingsRegistry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  using zv::settings::TRegDocument;
  TRegDocument First = TRegDocument::Parse(std::string_view(reinterpret_cast<const char*>(Data), Size));
  std::string Text = First.Serialize();
  if (Text.size() != First.ByteSize()) std::abort();
  TRegDocument Second = TRegDocument::Parse(Text);
  if (!Second.Problems().empty() || Second.Serialize() != Text || Second.ByteSize() != Text.size()) std::abort();
  return 0;
}
