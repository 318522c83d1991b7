// The demonstration table: its layout, the sample tree and the random trees for benchmarks.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "PxTestSupport.h"
#include "platform/db/paradox/ParadoxStore.h"
#include "platform/db/paradox/SampleTable.h"

namespace {

// Checks the tree rules every sample keeps; returns the depth of the deepest record (top level 1).
int ExpectValidTree(const std::vector<TPxRow>& Rows) {
  std::map<int64_t, int64_t> Parent;
  for (const TPxRow& Row : Rows) {
    EXPECT_TRUE(Parent.emplace(Row[0].AsInteger(), Row[1].AsInteger()).second) << "repeated key " << Row[0].AsInteger();
    EXPECT_LE(Row[1].AsInteger(), Row[0].AsInteger()) << "a parent's key is not above its child's";
    EXPECT_GE(Row[3].AsInteger(), 0);
    EXPECT_LE(Row[3].AsInteger(), 2);
    EXPECT_FALSE(Row[2].AsText().empty());
  }
  int Deepest = 0;
  std::map<int64_t, int> Depth;
  for (auto [Id, Up] : Parent) {
    EXPECT_TRUE(Parent.count(Up)) << Id << " has a missing parent";
    Depth[Id] = Up == Id ? 1 : Depth[Up] + 1;
    Deepest = std::max(Deepest, Depth[Id]);
  }
  return Deepest;
}

TEST(SampleTable, IsASmallFourLevelOutlineWithSelfParentedTopRecords) {
  std::vector<TPxRow> Rows = SampleTreeRows();
  EXPECT_GE(Rows.size(), 25u);
  EXPECT_LE(Rows.size(), 35u);
  int Depth = ExpectValidTree(Rows);
  EXPECT_GE(Depth, 3);
  EXPECT_LE(Depth, 4);
  std::set<std::string> Names;
  int TopLevel = 0;
  for (const TPxRow& Row : Rows) {
    Names.insert(Row[2].AsText());
    TopLevel += Row[0] == Row[1];
  }
  EXPECT_EQ(Names.size(), Rows.size()) << "names are distinct";
  EXPECT_GE(TopLevel, 2);
}

TEST(SampleTable, MakesDataDbKeyedOnPrIdTheSameEveryTime) {
  pxtest::TScratchFolder Folder;
  std::string Path = MakeSampleTable(Folder.Path());
  EXPECT_EQ(Path, Folder.File("Data.db"));
  auto First = pxtest::ReadBytes(Path);
  {
    auto Store = TParadoxStore::Open(Folder.Path(), "Data");
    EXPECT_EQ(Store->Fields(), SampleTableFields());
    EXPECT_EQ(Store->Fields()[0].Type, TPxFieldType::Long) << "a plain long integer key, not autoincrement";
    EXPECT_EQ(Store->KeyFieldCount(), 1);
    std::vector<TPxRow> Read;
    for (size_t P = 0; P < Store->RecordCount(); ++P) Read.push_back(Store->Values(Store->RowAt(P)));
    EXPECT_EQ(Read, SampleTreeRows());
  }
  MakeSampleTable(Folder.Path());
  EXPECT_EQ(pxtest::ReadBytes(Path), First);
}

TEST(SampleTable, RandomTreesFollowTheTreeRulesAndRepeat) {
  std::vector<TPxRow> Rows = RandomTreeRows(20000);
  ASSERT_EQ(Rows.size(), 20000u);
  EXPECT_GT(ExpectValidTree(Rows), 5);
  size_t TopLevel = 0;
  for (const TPxRow& Row : Rows) TopLevel += Row[0] == Row[1];
  EXPECT_GT(TopLevel, 5u);
  EXPECT_LT(TopLevel, 100u);
  EXPECT_EQ(RandomTreeRows(20000), Rows);
  EXPECT_NE(RandomTreeRows(20000, 2), Rows);
}

}  // namespace
