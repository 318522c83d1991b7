// Variant properties travel as their text; kept apart so only programs that publish one link Variants.
#include "platform/base/TypInfo.h"
#include "platform/base/Variants.h"

namespace zv::detail {

namespace {

// Adapts a Variant-typed property to the text interface of TPropInfo: reads go through the get
// thunk and VarToStr, and writes wrap the text as a string Variant.
class TVariantProp final : public TPropInfo {
 public:
  TVariantProp(const TPropDecl& Decl, TGetVariantThunk Get, TSetVariantThunk Set)
      : TPropInfo(Decl.Name, pkVariant), FGet(Get), FSet(Set) {
    FGetter = Decl.Getter;
    FSetter = Decl.Setter;
    FWritable = Decl.Writable;
  }
  // Null, Empty and an empty string all read as "" here, so all three count as the default.
  bool IsDefault(TObject* Instance) const override { return GetStr(Instance).empty(); }
  std::string GetStr(TObject* Instance) const override {
    Variant Value;
    FGet(FGetter, Instance, Value);
    return VarToStr(Value);
  }
  void SetStr(TObject* Instance, const std::string& Text) const override {
    // With no set thunk, the write is handed to ReadOnly instead.
    if (!FSet) ReadOnly();
    FSet(FSetter, Instance, Variant(Text));
  }

 private:
  TGetVariantThunk FGet;
  TSetVariantThunk FSet;
};

}  // namespace

TPropInfo& AddVariantProp(TPropertyList& List, const TPropDecl& Decl, TGetVariantThunk Get, TSetVariantThunk Set) {
  return List.Add(std::make_shared<TVariantProp>(Decl, Get, Set));
}

}  // namespace zv::detail
