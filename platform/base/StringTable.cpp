#include "platform/base/StringTable.h"

#include <mutex>
#include <unordered_map>

namespace {

struct TStringTable {
  std::mutex Lock;
  std::unordered_map<int, std::string> Texts;
};

// Made on first use, whatever order start-up code runs in.
TStringTable& Table() {
  static TStringTable T;
  return T;
}

}  // namespace

void RegisterResourceString(int Id, std::string Text) {
  TStringTable& T = Table();
  std::lock_guard Guard(T.Lock);
  T.Texts[Id] = std::move(Text);
}

void RegisterResourceStrings(const TResourceStringEntry* Entries, std::size_t Count) {
  TStringTable& T = Table();
  std::lock_guard Guard(T.Lock);
  for (std::size_t I = 0; I < Count; ++I) T.Texts[Entries[I].Id] = Entries[I].Text ? Entries[I].Text : "";
}

std::string LoadStr(int Id) {
  TStringTable& T = Table();
  std::lock_guard Guard(T.Lock);
  auto It = T.Texts.find(Id);
  return It == T.Texts.end() ? std::string() : It->second;
}
