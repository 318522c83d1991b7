#include "platform/base/TypInfo.h"

#include <map>
#include <optional>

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
void TPropInfo::ReadOnly() const { throw EPropertyError("Property " + FName + " is read-only"); }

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

namespace zv::detail {

// The common part of every kind: name, kind, accessors.
class TKindProp : public TPropInfo {
 public:
  TKindProp(const TPropDecl& Decl, TPropKind Kind) : TPropInfo(Decl.Name, Kind) {
    FGetter = Decl.Getter;
    FSetter = Decl.Setter;
    FWritable = Decl.Writable;
  }
};

// Integers, Booleans, characters, enumerations and sets, all as 64-bit ordinals (a set as its bits).
class TOrdinalProp final : public TKindProp {
 public:
  TOrdinalProp(const TPropDecl& Decl, TPropKind Kind, TEnumNames Names, int64_t Min, int64_t Max, TGetOrdThunk Get,
               TSetOrdThunk Set, const int64_t* Default)
      : TKindProp(Decl, Kind), FGet(Get), FSet(Set) {
    if (Default) FDefault = *Default;
    FNames = Names;
    FMin = Min;
    FMax = Max;
  }
  bool IsDefault(TObject* Instance) const override { return FDefault && FGet(FGetter, Instance) == *FDefault; }
  int64_t GetOrd(TObject* Instance) const override { return FGet(FGetter, Instance); }
  void SetOrd(TObject* Instance, int64_t Value) const override {
    if (!FSet) ReadOnly();
    FSet(FSetter, Instance, Value);
  }

 private:
  TGetOrdThunk FGet;
  TSetOrdThunk FSet;
  std::optional<int64_t> FDefault;  // without one, always written
};

class TFloatProp final : public TKindProp {
 public:
  TFloatProp(const TPropDecl& Decl, TGetFloatThunk Get, TSetFloatThunk Set, double Default)
      : TKindProp(Decl, pkFloat), FGet(Get), FSet(Set), FDefault(Default) {}
  bool IsDefault(TObject* Instance) const override { return FGet(FGetter, Instance) == FDefault; }
  double GetFloat(TObject* Instance) const override { return FGet(FGetter, Instance); }
  void SetFloat(TObject* Instance, double Value) const override {
    if (!FSet) ReadOnly();
    FSet(FSetter, Instance, Value);
  }

 private:
  TGetFloatThunk FGet;
  TSetFloatThunk FSet;
  double FDefault;
};

class TStringProp final : public TKindProp {
 public:
  TStringProp(const TPropDecl& Decl, TGetStrThunk Get, TSetStrThunk Set, const std::string* Default)
      : TKindProp(Decl, pkString), FGet(Get), FSet(Set) {
    if (Default) FDefault = *Default;
  }
  bool IsDefault(TObject* Instance) const override { return FGet(FGetter, Instance) == FDefault; }
  std::string GetStr(TObject* Instance) const override { return FGet(FGetter, Instance); }
  void SetStr(TObject* Instance, const std::string& Value) const override {
    if (!FSet) ReadOnly();
    FSet(FSetter, Instance, Value);
  }

 private:
  TGetStrThunk FGet;
  TSetStrThunk FSet;
  std::string FDefault;  // without one, empty
};

// Nested objects, collections and string lists (read through their own properties) and references to
// components (written by name; nil is the default).
class TObjectProp final : public TKindProp {
 public:
  TObjectProp(const TPropDecl& Decl, TClass PropClass, TGetObjectThunk Get, TSetObjectThunk Set)
      : TKindProp(Decl, ObjectKind(PropClass)), FGet(Get), FSet(Set) {
    FPropClass = PropClass;
  }
  bool IsDefault(TObject* Instance) const override {
    return FKind == pkComponent && FGet(FGetter, Instance) == nullptr;
  }
  TObject* GetObject(TObject* Instance) const override { return FGet(FGetter, Instance); }
  void SetObject(TObject* Instance, TObject* Value) const override {
    if (!FSet) ReadOnly();
    FSet(FSetter, Instance, Value);
  }

 private:
  TGetObjectThunk FGet;
  TSetObjectThunk FSet;
};

// Events: std::function members bound to published methods of the root.
class TEventProp final : public TKindProp {
 public:
  TEventProp(const TPropDecl& Decl, const TEventThunks& Thunks) : TKindProp(Decl, pkMethod), FThunks(Thunks) {}
  bool IsDefault(TObject* Instance) const override { return !FThunks.Assigned(FGetter, Instance); }
  bool BindMethod(TObject* Instance, const TMethodInfo& Method, TObject* Root) const override {
    if (Method.Signature() != *FThunks.Signature) return false;
    if (!FThunks.Assign) ReadOnly();
    FThunks.Assign(FSetter, Instance, &Method, Root);
    return true;
  }
  void ClearMethod(TObject* Instance) const override {
    if (!FThunks.Assign) ReadOnly();
    FThunks.Assign(FSetter, Instance, nullptr, nullptr);
  }
  bool IsBoundTo(TObject* Instance, const TMethodInfo& Method, TObject* Root) const override {
    if (Method.Signature() != *FThunks.Signature) return false;
    return FThunks.Calls(FGetter, Instance, Method, Root);
  }

 private:
  TEventThunks FThunks;
};

TPropInfo& AddOrdinalProp(TPropertyList& List, const TPropDecl& Decl, TPropKind Kind, TEnumNames Names, int64_t Min,
                          int64_t Max, TGetOrdThunk Get, TSetOrdThunk Set, const int64_t* Default) {
  return List.Add(std::make_shared<TOrdinalProp>(Decl, Kind, Names, Min, Max, Get, Set, Default));
}

TPropInfo& AddFloatProp(TPropertyList& List, const TPropDecl& Decl, TGetFloatThunk Get, TSetFloatThunk Set,
                        double Default) {
  return List.Add(std::make_shared<TFloatProp>(Decl, Get, Set, Default));
}

TPropInfo& AddStringProp(TPropertyList& List, const TPropDecl& Decl, TGetStrThunk Get, TSetStrThunk Set,
                         const std::string* Default) {
  return List.Add(std::make_shared<TStringProp>(Decl, Get, Set, Default));
}

TPropInfo& AddObjectProp(TPropertyList& List, const TPropDecl& Decl, TClass PropClass, TGetObjectThunk Get,
                         TSetObjectThunk Set) {
  return List.Add(std::make_shared<TObjectProp>(Decl, PropClass, Get, Set));
}

TPropInfo& AddEventProp(TPropertyList& List, const TPropDecl& Decl, const TEventThunks& Thunks) {
  return List.Add(std::make_shared<TEventProp>(Decl, Thunks));
}

}  // namespace zv::detail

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
