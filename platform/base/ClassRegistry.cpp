#include "platform/base/ClassRegistry.h"

#include <algorithm>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/SysUtils.h"

namespace {

std::vector<TClass>& Registered() {
  static std::vector<TClass> Classes;
  return Classes;
}

}  // namespace

void RegisterClass(TClass AClass) {
  if (!AClass) return;
  if (TClass Known = GetClass(AClass->ClassName())) {
    if (Known == AClass) return;
    throw EFilerError("A class named " + std::string(AClass->ClassName()) + " already exists");
  }
  Registered().push_back(AClass);
}

void RegisterClasses(std::initializer_list<TClass> Classes) {
  for (TClass C : Classes) RegisterClass(C);
}

void UnRegisterClass(TClass AClass) { std::erase(Registered(), AClass); }

TClass GetClass(std::string_view ClassName) {
  for (TClass C : Registered())
    if (SameText(C->ClassName(), ClassName)) return C;
  return nullptr;
}

TClass FindClass(std::string_view ClassName) {
  if (TClass C = GetClass(ClassName)) return C;
  throw EClassNotFound("Class " + std::string(ClassName) + " not found");
}
