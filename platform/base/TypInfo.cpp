#include "platform/base/TypInfo.h"

#include <map>

#include "platform/base/Collection.h"
#include "platform/base/Strings.h"
#include "platform/base/SysUtils.h"

int GetEnumValue(TEnumNames Names, std::string_view Name) {
  for (size_t I = 0; I < Names.size(); ++I)
    if (SameText(Names[I], Name)) return int(I);
  return -1;
}

bool TPropInfo::InRange(int64_t Value) const noexcept { return Value >= FMin && Value <= FMax; }

void TPropInfo::WrongKind() const { throw EPropertyError("Invalid property type for " + FName); }

int64_t TPropInfo::GetOrd(TObject*) const { WrongKind(); }
void TPropInfo::SetOrd(TObject*, int64_t) const { WrongKind(); }
double TPropInfo::GetFloat(TObject*) const { WrongKind(); }
void TPropInfo::SetFloat(TObject*, double) const { WrongKind(); }
std::string TPropInfo::GetStr(TObject*) const { WrongKind(); }
void TPropInfo::SetStr(TObject*, const std::string&) const { WrongKind(); }
TObject* TPropInfo::GetObject(TObject*) const { WrongKind(); }
void TPropInfo::SetObject(TObject*, TObject*) const { WrongKind(); }
bool TPropInfo::BindMethod(TObject*, const TMethodInfo&, TObject*) const { WrongKind(); }
void TPropInfo::ClearMethod(TObject*) const { WrongKind(); }
bool TPropInfo::IsBoundTo(TObject*, const TMethodInfo&, TObject*) const { WrongKind(); }

const TPropInfo* TPropertyList::Find(std::string_view Name) const {
  for (const auto& P : FProps)
    if (SameText(P->Name(), Name)) return P.get();
  return nullptr;
}

const TMethodInfo* TPropertyList::FindMethod(std::string_view Name) const {
  for (const auto& M : FMethods)
    if (SameText(M->Name(), Name)) return M.get();
  return nullptr;
}

TPropInfo& TPropertyList::Add(std::shared_ptr<TPropInfo> Prop) {
  for (auto& P : FProps)
    if (SameText(P->Name(), Prop->Name())) {
      P = std::move(Prop);
      return *P;
    }
  FProps.push_back(std::move(Prop));
  return *FProps.back();
}

void TPropertyList::AddMethod(std::shared_ptr<TMethodInfo> Method) {
  for (auto& M : FMethods)
    if (SameText(M->Name(), Method->Name())) {
      M = std::move(Method);
      return;
    }
  FMethods.push_back(std::move(Method));
}

const TPropertyList& GetPropList(TClass Class) {
  static std::map<TClass, TPropertyList> Lists;
  static const TPropertyList Empty;
  if (!Class) return Empty;
  auto Found = Lists.find(Class);
  if (Found != Lists.end()) return Found->second;
  TPropertyList List = GetPropList(Class->Parent);
  if (Class->Publish) Class->Publish(List);
  return Lists.emplace(Class, std::move(List)).first->second;
}

const TPropInfo* GetPropInfo(TClass Class, std::string_view Name) { return GetPropList(Class).Find(Name); }

const TMethodInfo* FindPublishedMethod(TClass Class, std::string_view Name) {
  return GetPropList(Class).FindMethod(Name);
}

namespace zv::detail {

TPropKind ObjectKind(TClass Class) {
  if (Class->InheritsFrom(TComponent::StaticClass())) return pkComponent;
  if (Class->InheritsFrom(TCollection::StaticClass())) return pkCollection;
  if (Class->InheritsFrom(TStrings::StaticClass())) return pkStrings;
  return pkClass;
}

}  // namespace zv::detail
