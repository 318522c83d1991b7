#include <gtest/gtest.h>

#include "TreeTestSupport.h"
#include "trees/zvlocate.h"

namespace {

struct TLocateCase {
  const char* Fields;
  Variant Values;
  bool Found;
  int IdAfter;  // the current record afterwards
};

class LocateTest : public testing::TestWithParam<TLocateCase> {};

TEST_P(LocateTest, PositionsOnTheMatchOrStays) {
  TTreeTempFolder Folder;
  TOwned<TComponent> Owner(New<TComponent>(nullptr));
  TTable* T = MakeSampleTableComponent(Owner.get(), Folder.Path());
  T->Open();
  T->MoveBy(4);  // Pr_id 5
  const TLocateCase& C = GetParam();
  EXPECT_EQ(DataSetLocate(T, C.Fields, C.Values, {}), C.Found);
  EXPECT_EQ(T->FieldByName("Pr_id")->AsInteger(), C.IdAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LocateTest,
    testing::Values(TLocateCase{"Pr_id", 17, true, 17}, TLocateCase{"Pr_parent", 24, true, 24},
                    TLocateCase{"Pr_id", 999, false, 5}, TLocateCase{"Pr_id", Null(), false, 5},
                    TLocateCase{"Pr_parent;Pr_name", VarArrayOf({27, "Design Tools"}), true, 29}));

}  // namespace
