#include "platform/base/IdentMaps.h"

#include <vector>

#include "platform/base/SysUtils.h"

namespace {

struct TIntConsts {
  std::string TypeName;
  TIdentToInt ToInt;
  TIntToIdent ToIdent;
};

std::vector<TIntConsts>& IntConsts() {
  static std::vector<TIntConsts> List;
  return List;
}

TIntConsts* Find(std::string_view TypeName) {
  for (TIntConsts& C : IntConsts())
    if (SameText(C.TypeName, TypeName)) return &C;
  return nullptr;
}

}  // namespace

bool IdentToInt(std::string_view Ident, int& Int, std::span<const TIdentMapEntry> Map) {
  for (const TIdentMapEntry& E : Map)
    if (SameText(E.Name, Ident)) {
      Int = E.Value;
      return true;
    }
  return false;
}

bool IntToIdent(int Int, std::string& Ident, std::span<const TIdentMapEntry> Map) {
  for (const TIdentMapEntry& E : Map)
    if (E.Value == Int) {
      Ident = E.Name;
      return true;
    }
  return false;
}

void RegisterIntegerConsts(std::string_view TypeName, TIdentToInt IdentToIntFn, TIntToIdent IntToIdentFn) {
  if (TIntConsts* C = Find(TypeName)) {
    C->ToInt = IdentToIntFn;
    C->ToIdent = IntToIdentFn;
  } else {
    IntConsts().push_back({std::string(TypeName), IdentToIntFn, IntToIdentFn});
  }
}

void UnRegisterIntegerConsts(std::string_view TypeName) {
  std::erase_if(IntConsts(), [&](const TIntConsts& C) { return SameText(C.TypeName, TypeName); });
}

TIdentToInt FindIdentToInt(std::string_view TypeName) {
  TIntConsts* C = Find(TypeName);
  return C ? C->ToInt : nullptr;
}

TIntToIdent FindIntToIdent(std::string_view TypeName) {
  TIntConsts* C = Find(TypeName);
  return C ? C->ToIdent : nullptr;
}
