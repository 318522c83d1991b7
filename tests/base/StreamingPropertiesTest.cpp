#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Filer.h"
#include "platform/base/TypInfo.h"
#include "platform/base/Variants.h"

namespace {

enum TShade { shLight, shDark };
ZV_ENUM_NAMES(TShade, "shLight", "shDark")

class TBaseThing : public TComponent {
  ZV_CLASS(TBaseThing, TComponent)
  using TComponent::TComponent;
  int FWidth = 10;
  int FHeight = 20;
  TShade FShade = shLight;
  int Version() const { return 3; }

  static void Publish(TPropertyList& L) {
    L.Property("Width", &TBaseThing::FWidth, nullptr, 10);
    L.Property("Height", &TBaseThing::FHeight, nullptr, 20);
    L.Property("Version", &TBaseThing::Version);
  }
};

// Redeclares Width with another default and adds a property through callables.
class TWideThing : public TBaseThing {
  ZV_CLASS(TWideThing, TBaseThing)
  explicit TWideThing(TComponent* AOwner) : TBaseThing(AOwner) { FWidth = 100; }

  static void Publish(TPropertyList& L) {
    L.Property("Width", &TWideThing::FWidth, nullptr, 100);
    L.Property<TWideThing>(
        "Dark", [](TWideThing& T) { return T.FShade == shDark; },
        [](TWideThing& T, bool Dark) { T.FShade = Dark ? shDark : shLight; }, false);
  }
};

// One property of every value kind, reached through every form of accessor.
enum TFacing { fcNorth, fcEast, fcSouth };
ZV_ENUM_NAMES(TFacing, "fcNorth", "fcEast", "fcSouth")
using TFacings = zv::TEnumSet<TFacing>;

class TKinds : public TComponent {
  ZV_CLASS(TKinds, TComponent)
  using TComponent::TComponent;
  uint8_t FSmall = 5;
  bool FOn = false;
  char32_t FGlyph = U'a';
  TFacing FFacing = fcNorth;
  TFacings FFacings{fcEast};
  double FRatio = 0;
  float FScale = 1.5f;
  std::string FCaption;
  Variant FValue;
  TComponent* FBuddy = nullptr;
  TNotifyEvent OnPing;
  bool FShowScale = true;

  uint8_t Small() const noexcept { return FSmall; }
  void SetSmall(uint8_t Value) noexcept { FSmall = Value; }
  TFacing Facing() { return FFacing; }  // not const
  void SetFacing(TFacing Value) { FFacing = Value; }
  const TFacings& Facings() const { return FFacings; }
  void SetFacings(const TFacings& Value) { FFacings = Value; }
  float Scale() const { return FScale; }
  void SetScale(float Value) { FScale = Value; }
  const std::string& Caption() const noexcept { return FCaption; }
  void SetCaption(const std::string& Value) { FCaption = Value; }
  Variant Value() const { return FValue; }
  void SetValue(const Variant& V) { FValue = V; }
  bool IsScaleStored() const { return FShowScale; }
  void Ping(TObject*) {}

  static void Publish(TPropertyList& L) {
    L.Property("Small", &TKinds::Small, &TKinds::SetSmall, uint8_t(5));
    L.Property("On", &TKinds::FOn, nullptr, false);
    L.Property<TKinds>(
        "Glyph", [](TKinds& K) { return K.FGlyph; }, [](TKinds& K, char32_t G) { K.FGlyph = G; }, U'a');
    L.Property("Facing", &TKinds::Facing, &TKinds::SetFacing, fcNorth);
    L.Property("Facings", &TKinds::Facings, &TKinds::SetFacings, TFacings{fcEast});
    L.Property("Ratio", &TKinds::FRatio);
    L.Property("Scale", &TKinds::Scale, &TKinds::SetScale, 1.5f).Stored(&TKinds::IsScaleStored);
    L.Property("Caption", &TKinds::Caption, &TKinds::SetCaption);
    L.Property("Value", &TKinds::Value, &TKinds::SetValue);
    L.Property("Buddy", &TKinds::FBuddy);
    L.Property("OnPing", &TKinds::OnPing);
    L.Property<TKinds>("Number", &TComponent::Tag, &TComponent::SetTag, intptr_t(0));  // an ancestor's accessors
    L.Property<TKinds>("Doubled", [](TKinds& K) { return int(K.FSmall) * 2; });      // read-only
    L.Method("Ping", &TKinds::Ping);
  }
};

class TOtherThing : public TComponent {
  ZV_CLASS(TOtherThing, TComponent)
  using TComponent::TComponent;
};

namespace elsewhere {
class TBaseThing : public TComponent {
  ZV_CLASS(TBaseThing, TComponent)
  using TComponent::TComponent;
};
}  // namespace elsewhere

}  // namespace

TEST(ClassRegistry, FindsRegisteredClassesByName) {
  RegisterClass(TBaseThing::StaticClass());
  RegisterClass(TBaseThing::StaticClass());  // harmless
  EXPECT_EQ(GetClass("tbasething"), TBaseThing::StaticClass());
  EXPECT_EQ(FindClass("TBaseThing"), TBaseThing::StaticClass());
  EXPECT_EQ(GetClass("TNowhere"), nullptr);
  EXPECT_THROW(RegisterClass(elsewhere::TBaseThing::StaticClass()), EFilerError);  // another class, same name
  try {
    FindClass("TNowhere");
    ADD_FAILURE();
  } catch (const EClassNotFound& E) {
    EXPECT_EQ(E.Message(), "Class TNowhere not found");
  }
  UnRegisterClass(TBaseThing::StaticClass());
  EXPECT_EQ(GetClass("TBaseThing"), nullptr);
}

TEST(PublishedProperties, AncestorsFirstAndRedeclaredInPlace) {
  const TPropertyList& Base = GetPropList(TBaseThing::StaticClass());
  const TPropertyList& Wide = GetPropList(TWideThing::StaticClass());
  const int Own = GetPropList(TComponent::StaticClass()).Count();  // what TComponent itself publishes
  ASSERT_EQ(Base.Count(), Own + 3);
  ASSERT_EQ(Wide.Count(), Own + 4);
  EXPECT_EQ(Wide.Props(Own).Name(), "Width");
  EXPECT_EQ(Wide.Props(Own + 3).Name(), "Dark");
  EXPECT_EQ(Wide.Props(Own + 3).Kind(), pkBoolean);
  EXPECT_EQ(GetPropInfo(TWideThing::StaticClass(), "height"), &Base.Props(Own + 1));
  EXPECT_EQ(GetPropInfo(TWideThing::StaticClass(), "Depth"), nullptr);
  EXPECT_EQ(GetEnumName(shDark), "shDark");
  EXPECT_EQ(GetEnumValue(EnumNamesOf(shLight), "SHDARK"), 1);
  EXPECT_EQ(GetEnumValue(EnumNamesOf(shLight), "shGrey"), -1);

  TOwned<TWideThing> Thing(New<TWideThing>(nullptr));
  EXPECT_TRUE(Wide.Props(Own).IsDefault(Thing.get()));   // 100, the descendant's default
  EXPECT_FALSE(Base.Props(Own).IsDefault(Thing.get()));  // not the ancestor's 10
  EXPECT_THROW(Wide.Props(Own).GetStr(Thing.get()), EPropertyError);
}

TEST(PublishedProperties, ReadOnlyAndCallableProperties) {
  RegisterClasses({TWideThing::StaticClass(), TOtherThing::StaticClass()});
  TOwned<TComponent> Thing(ReadComponent("object T: TWideThing\n  Width = 100\n  Dark = True\nend\n"));
  EXPECT_EQ(static_cast<TWideThing*>(Thing.get())->FShade, shDark);
  // Version is read-only, so it is not written; Width equals the default.
  EXPECT_EQ(WriteComponent(Thing.get()), "object T: TWideThing\n  Dark = True\nend\n");
  try {
    TOwned<TComponent> Bad(ReadComponent("object B: TWideThing\n  Version = 4\nend\n"));
    ADD_FAILURE();
  } catch (const EReadError& E) {
    EXPECT_EQ(E.Message(), "Line 2, column 13: Property B.Version is read-only");
  }
  // A class that the text names differently from the existing root: the root keeps its class.
  TOwned<TOtherThing> Other(New<TOtherThing>(nullptr));
  EXPECT_EQ(ReadComponent("object Renamed: TSomethingElse\nend\n", Other.get()), Other.get());
  EXPECT_EQ(Other->Name(), "Renamed");
}

TEST(PublishedProperties, EveryKindThroughEveryFormOfAccessor) {
  TOwned<TKinds> K(New<TKinds>(nullptr));
  TKinds* Object = K.get();
  auto Prop = [](const char* Name) {
    const TPropInfo* P = GetPropInfo(TKinds::StaticClass(), Name);
    if (!P) throw std::runtime_error(std::string("no property ") + Name);
    return P;
  };

  struct TOrdinalCase {
    const char* Name;
    TPropKind Kind;
    int64_t Value;  // written, then read back
    int64_t Min, Max;
  };
  const TOrdinalCase Ordinals[] = {
      {"Small", pkInteger, 200, 0, 255},
      {"On", pkBoolean, 1, 0, 1},
      {"Glyph", pkChar, 0x1F600, 0, 0xFFFFFFFF},
      {"Facing", pkEnumeration, fcSouth, 0, 2},
      {"Facings", pkSet, (1 << fcNorth) | (1 << fcSouth), std::numeric_limits<int64_t>::min(),
       std::numeric_limits<int64_t>::max()},
      {"Number", pkInteger, -3, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()},
  };
  for (const TOrdinalCase& C : Ordinals) {
    SCOPED_TRACE(C.Name);
    const TPropInfo* P = Prop(C.Name);
    EXPECT_EQ(P->Kind(), C.Kind);
    EXPECT_TRUE(P->Writable());
    EXPECT_TRUE(P->IsDefault(Object));
    P->SetOrd(Object, C.Value);
    EXPECT_EQ(P->GetOrd(Object), C.Value);
    EXPECT_FALSE(P->IsDefault(Object));
    EXPECT_TRUE(P->InRange(C.Min) && P->InRange(C.Max));
    if (C.Max < std::numeric_limits<int64_t>::max()) {
      EXPECT_FALSE(P->InRange(C.Max + 1));
    }
    EXPECT_THROW(P->GetStr(Object), EPropertyError);
  }
  EXPECT_EQ(Object->FFacings, (TFacings{fcNorth, fcSouth}));
  EXPECT_EQ(Object->Tag(), -3);
  EXPECT_EQ(Prop("Facings")->Names().size(), 3u);

  // Floats: without a default 0 is the default; a float keeps its own default.
  EXPECT_TRUE(Prop("Ratio")->IsDefault(Object));
  Prop("Ratio")->SetFloat(Object, 2.25);
  EXPECT_EQ(Object->FRatio, 2.25);
  EXPECT_TRUE(Prop("Scale")->IsDefault(Object));
  Prop("Scale")->SetFloat(Object, 0.5);
  EXPECT_EQ(Prop("Scale")->GetFloat(Object), 0.5);
  EXPECT_TRUE(Prop("Scale")->IsStored(Object));
  Object->FShowScale = false;
  EXPECT_FALSE(Prop("Scale")->IsStored(Object));

  // Strings and variants (as their text): empty is the default.
  EXPECT_TRUE(Prop("Caption")->IsDefault(Object));
  Prop("Caption")->SetStr(Object, "Hello");
  EXPECT_EQ(Prop("Caption")->GetStr(Object), "Hello");
  EXPECT_EQ(Prop("Value")->Kind(), pkVariant);
  EXPECT_TRUE(Prop("Value")->IsDefault(Object));
  Prop("Value")->SetStr(Object, "12");
  EXPECT_EQ(VarToStr(Object->FValue), "12");
  EXPECT_FALSE(Prop("Value")->IsDefault(Object));

  // A reference written straight to the data member.
  TOwned<TOtherThing> Other(New<TOtherThing>(nullptr));
  const TPropInfo* Buddy = Prop("Buddy");
  EXPECT_EQ(Buddy->Kind(), pkComponent);
  EXPECT_EQ(Buddy->PropClass(), TComponent::StaticClass());
  EXPECT_TRUE(Buddy->IsDefault(Object));
  Buddy->SetObject(Object, Other.get());
  EXPECT_EQ(Buddy->GetObject(Object), Other.get());
  EXPECT_FALSE(Buddy->IsDefault(Object));
  EXPECT_THROW(Prop("Caption")->SetObject(Object, Other.get()), EPropertyError);

  // An event binds to a published method of the root, and is recognised and cleared again.
  const TPropInfo* Ping = Prop("OnPing");
  const TMethodInfo* Method = FindPublishedMethod(TKinds::StaticClass(), "ping");
  ASSERT_NE(Method, nullptr);
  EXPECT_TRUE(Ping->IsDefault(Object));
  EXPECT_TRUE(Ping->BindMethod(Object, *Method, Object));
  EXPECT_TRUE(Ping->IsBoundTo(Object, *Method, Object));
  EXPECT_FALSE(Ping->IsBoundTo(Object, *Method, Other.get()));
  EXPECT_FALSE(Ping->IsDefault(Object));
  Ping->ClearMethod(Object);
  EXPECT_TRUE(Ping->IsDefault(Object));

  // A read-only property reads, refuses writes and is never written.
  const TPropInfo* Doubled = Prop("Doubled");
  EXPECT_FALSE(Doubled->Writable());
  EXPECT_EQ(Doubled->GetOrd(Object), 400);
  try {
    Doubled->SetOrd(Object, 1);
    ADD_FAILURE();
  } catch (const EPropertyError& E) {
    EXPECT_EQ(E.Message(), "Property Doubled is read-only");
  }
  try {
    Doubled->SetFloat(Object, 1);
    ADD_FAILURE();
  } catch (const EPropertyError& E) {
    EXPECT_EQ(E.Message(), "Invalid property type for Doubled");
  }
}
