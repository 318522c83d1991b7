#include "platform/base/Object.h"

#include "platform/base/Exceptions.h"

bool TClassInfo::InheritsFrom(TClass Other) const noexcept {
  for (TClass C = this; C; C = C->Parent)
    if (C == Other) return true;
  return false;
}

TObject* TClassInfo::Create(void* Arg) const {
  if (!Construct) throw EInvalidOperation(std::string("Cannot create an instance of ") + Name);
  return Construct(Arg);
}

TClass TObject::StaticClass() noexcept {
  static const TClassInfo Info{"TObject", nullptr, zv::detail::ConstructorOf<TObject>(), nullptr, &typeid(TObject),
                               false};
  return &Info;
}

bool TObject::ClassNameIs(std::string_view Name) const noexcept {
  std::string_view Own = ClassType()->Name;
  if (Own.size() != Name.size()) return false;
  for (size_t I = 0; I < Own.size(); ++I) {
    char A = Own[I], B = Name[I];
    if (A >= 'a' && A <= 'z') A = char(A - 32);
    if (B >= 'a' && B <= 'z') B = char(B - 32);
    if (A != B) return false;
  }
  return true;
}

void TObject::Free() {
  // An object whose last step raises is still gone: the exception goes on, the memory does not leak.
  try {
    BeforeDestruction();
  } catch (...) {
    delete this;
    throw;
  }
  delete this;
}

void RaiseInvalidCast() { throw EInvalidCast("Invalid class typecast"); }

void Abort() { throw EAbort("Operation aborted"); }
