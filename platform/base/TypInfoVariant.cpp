// Variant properties travel as their text; kept apart so only programs that publish one link Variants.
#include "platform/base/TypInfo.h"
#include "platform/base/Variants.h"

namespace zv::detail {

std::string VariantText(const Variant& Value) { return VarToStr(Value); }

void AssignVariantText(Variant& Target, const std::string& Text) { Target = Variant(Text); }

}  // namespace zv::detail
