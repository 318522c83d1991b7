#include "platform/base/Resources.h"

#include <map>
#include <utility>

namespace {

std::string Upper(std::string_view S) {
  std::string R(S);
  for (char& C : R)
    if (C >= 'a' && C <= 'z') C = char(C - 32);
  return R;
}

using TKey = std::pair<std::string, std::string>;  // type, name

// Made on first use: registrars run during static initialization in any order.
std::map<TKey, const TResourceEntry*>& ResourceRegistry() {
  static std::map<TKey, const TResourceEntry*> Map;
  return Map;
}

}  // namespace

void RegisterResources(const TResourceEntry* Entries, std::size_t Count) {
  auto& Map = ResourceRegistry();
  for (std::size_t I = 0; I < Count; ++I) Map.emplace(TKey{Upper(Entries[I].Type), Upper(Entries[I].Name)}, &Entries[I]);
}

std::optional<TResourceBytes> FindResource(std::string_view Name, std::string_view Type) {
  auto& Map = ResourceRegistry();
  auto It = Map.find(TKey{Upper(Type), Upper(Name)});
  if (It == Map.end()) return std::nullopt;
  return TResourceBytes(reinterpret_cast<const std::uint8_t*>(It->second->Data), It->second->Size);
}
