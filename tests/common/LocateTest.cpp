// The dataset locate over the sample table.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "common/zvlocate.h"
#include "platform/base/Component.h"
#include "platform/db/Table.h"
#include "platform/db/paradox/SampleTable.h"

namespace {

// A fresh folder with the sample table, removed with its contents when the holder goes.
class TSampleFolder {
 public:
  TSampleFolder() {
    static std::atomic<int> Counter{0};
    FPath = (std::filesystem::current_path() /
             ("common-tmp-" + std::to_string(getpid()) + "-" + std::to_string(Counter++)))
                .string();
    std::filesystem::remove_all(FPath);
    std::filesystem::create_directories(FPath);
    MakeSampleTable(FPath);
  }
  ~TSampleFolder() {
    std::error_code Ignored;
    std::filesystem::remove_all(FPath, Ignored);
  }
  const std::string& Path() const { return FPath; }

 private:
  std::string FPath;
};

struct TLocateCase {
  const char* Fields;
  Variant Values;
  bool Found;
  int IdAfter;  // the current record afterwards
};

class LocateTest : public testing::TestWithParam<TLocateCase> {};

TEST_P(LocateTest, PositionsOnTheMatchOrStays) {
  TSampleFolder Folder;
  TOwned<TComponent> Owner(New<TComponent>(nullptr));
  auto* T = New<TTable>(Owner.get());
  T->SetDatabaseName(Folder.Path());
  T->SetTableName("Data.db");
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
