#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/Modules.h"

namespace {

struct Units : ::testing::Test {
  TUnitRegistry Registry;
  std::vector<std::string> Log;

  void Add(const std::string& Name, std::vector<std::string> Uses) {
    Registry.Register({Name, std::move(Uses), [this, Name] { Log.push_back("init " + Name); },
                       [this, Name] { Log.push_back("fin " + Name); }});
  }
};

}  // namespace

TEST_F(Units, DependencyOrderAndReverseFinalization) {
  // Registered in an order that C++ static initialization could produce: users before used.
  Add("Forms", {"Controls", "Graphics"});
  Add("Controls", {"Graphics", "Classes"});
  Add("Graphics", {"Classes"});
  Add("Classes", {});
  Add("Extra", {});
  Add("Classes", {"Forms"});  // a second registration is ignored
  Registry.Initialize();
  EXPECT_EQ(Log, (std::vector<std::string>{"init Classes", "init Graphics", "init Controls", "init Forms",
                                           "init Extra"}));
  EXPECT_TRUE(Registry.IsInitialized("Forms"));

  Log.clear();
  Registry.Initialize();  // once only
  EXPECT_TRUE(Log.empty());

  // A unit registered later runs at the next Initialize, and finalization mirrors the real order.
  Add("Late", {"Forms"});
  Registry.Initialize();
  Log.clear();
  Registry.Finalize();
  EXPECT_EQ(Log, (std::vector<std::string>{"fin Late", "fin Extra", "fin Forms", "fin Controls", "fin Graphics",
                                           "fin Classes"}));
  EXPECT_FALSE(Registry.IsInitialized("Classes"));
  Log.clear();
  Registry.Finalize();
  EXPECT_TRUE(Log.empty());
}

TEST_F(Units, CyclesAndMissingUnitsAreNamedBeforeAnythingRuns) {
  Add("A", {});
  Add("B", {"C"});
  Add("C", {"D"});
  Add("D", {"B"});
  try {
    Registry.Initialize();
    ADD_FAILURE();
  } catch (EInvalidOperation& E) {
    EXPECT_EQ(E.Message(), "Circular unit reference: B -> C -> D -> B");
  }
  EXPECT_TRUE(Log.empty());

  TUnitRegistry Other;
  Other.Register({"Grid", {"DB"}, {}, {}});
  try {
    Other.Initialize();
    ADD_FAILURE();
  } catch (EInvalidOperation& E) {
    EXPECT_EQ(E.Message(), "Unit Grid uses unknown unit DB");
  }
}

TEST_F(Units, FailuresKeepWhatRanAndFinalizeEverything) {
  Add("A", {});
  Registry.Register({"B", {"A"}, [] { throw EConvertError("bad start"); }, {}});
  Add("C", {"B"});
  EXPECT_THROW(Registry.Initialize(), EConvertError);
  EXPECT_TRUE(Registry.IsInitialized("A"));
  EXPECT_FALSE(Registry.IsInitialized("C"));

  TUnitRegistry R;
  R.Register({"X", {}, [] {}, [&] { Log.push_back("fin X"); }});
  R.Register({"Y", {"X"}, [] {}, [] { throw EConvertError("bad end"); }});
  R.Initialize();
  Log.clear();
  EXPECT_THROW(R.Finalize(), EConvertError);
  EXPECT_EQ(Log, (std::vector<std::string>{"fin X"}));

  // An initialization that starts the units again is refused.
  TUnitRegistry Nested;
  Nested.Register({"N", {}, [&] { Nested.Initialize(); }, {}});
  EXPECT_THROW(Nested.Initialize(), EInvalidOperation);
}
