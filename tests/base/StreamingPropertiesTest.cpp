#include <gtest/gtest.h>

#include "platform/base/ClassRegistry.h"
#include "platform/base/Filer.h"
#include "platform/base/TypInfo.h"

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
