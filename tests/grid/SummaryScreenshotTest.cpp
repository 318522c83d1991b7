// The sample table grouped by two columns with summaries in group rows, a row footer and the bottom footer,
// composed headless and written to a PNG for a person to look at.

#include <filesystem>
#include <string>

#include <unistd.h>

#include "GridFixture.h"
#include "platform/db/Table.h"
#include "platform/db/paradox/SampleTable.h"
#include "platform/gdi/Surface.h"

namespace {

class SummaryScreenshot : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    // The process id keeps the folders of test runs that happen at the same time apart; anything
    // left from an earlier run with the same id is removed first.
    Folder = (std::filesystem::temp_directory_path() / ("grid4-shot-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
  }
  void TearDown() override {
    // The error_code overload of remove_all does not throw, so a folder that cannot be removed
    // does not fail the teardown.
    GridTest::TearDown();
    std::error_code Ignored;
    std::filesystem::remove_all(Folder, Ignored);
  }
  std::string Folder;
};

TEST_F(SummaryScreenshot, TheSampleTableGroupedByTwoColumnsWithSummaries) {
  MakeSampleTable(Folder, 0);
  TTable* Table = OpenSampleTable(Folder);
  Form->SetBounds(20, 20, 620, 560);
  Grid = New<TTestGrid>(Form);
  Grid->SetName("Grid1");
  Grid->SetBounds(0, 0, 600, 520);
  Grid->SetParent(Form);
  // The indicator and load-all options are added on top of the grid's defaults.
  Grid->SetOptions(DefaultGridOptions + TzvDBGridOptions{egoIndicator, egoCanNavigation, egoLoadAllRecords});
  Grid->SetOptionsEx(Grid->OptionsEx() + TzvDBGridOptionsEx{egoNotHideColumn});
  for (const char* Field : {"Pr_id", "Pr_parent", "Pr_name", "Image"}) AddColumn(Field);
  Grid->SetKeyField("Pr_id");
  // The Totals group shows a count of the Pr_name column as "N names" and the sum of Pr_id as "ids
  // N", wrapped in "[" and "]".
  auto* Totals = static_cast<TzvDBGridSummaryGroup*>(Grid->SummaryGroups()->Add());
  Totals->SetName("Totals");
  Totals->SetBeginSummaryText("[");
  Totals->SetEndSummaryText("]");
  auto* Names = static_cast<TzvDBGridSummaryItem*>(Totals->SummaryItems()->Add());
  Names->SetSummaryType(cstCount);
  Names->SetColumnName(Grid->ColumnByFieldName("Pr_name")->Name());
  Names->SetSummaryFormat("0 names");
  auto* Sum = static_cast<TzvDBGridSummaryItem*>(Totals->SummaryItems()->Add());
  Sum->SetSummaryType(cstSum);
  Sum->SetSummaryField("Pr_id");
  Sum->SetSummaryFormat("'ids '0");
  TzvDBTreeListColumn* Image = Grid->ColumnByFieldName("Image");
  TzvDBTreeListColumn* Parent = Grid->ColumnByFieldName("Pr_parent");
  Image->SetSummaryType(cstCount);
  // Pr_parent's group rows use the Totals group; Image's own count summary goes on its group rows.
  Parent->SetSummaryGroupName("Totals");
  Grid->ColumnByFieldName("Pr_id")->SetSummaryFooterType(cstCount);
  Grid->ColumnByFieldName("Pr_name")->SetSummaryFooterType(cstMax);
  Grid->ColumnByFieldName("Pr_name")->SetSummaryFooterField("Pr_id");
  Grid->SetShowSummaryFooter(true);
  Grid->SetShowRowFooter(true);
  Grid->SetDataSource(Source);
  Image->SetGroupIndex(0);
  Parent->SetGroupIndex(1);
  Grid->SetShowGroupPanel(true);
  // Expands each root with true, so the nested group rows and records below it are laid out for
  // the screenshot.
  for (TzvTreeListNode* Root : Grid->RootNodes()) Root->Expand(true);
  Grid->SetFocus();
  Pump();
  ASSERT_EQ(Grid->GroupColumnCount(), 2);
  auto* First = static_cast<TzvDBGridNode*>(Grid->Items(0));
  // The first root is an Image group row and shows Image's count summary. Its first child is a
  // Pr_parent group row and shows the Totals text, starting with "[" and the "ids " sum.
  EXPECT_NE(Grid->GetNodeText(First, 0).find("(COUNT="), std::string::npos);
  EXPECT_NE(Grid->GetNodeText(First->Items(0), 0).find("[ids "), std::string::npos);
  // Pr_id's footer counts all 30 records of the sample table.
  EXPECT_EQ(Grid->GetFooterCellText(nullptr, 0, -1), "30");
  EXPECT_TRUE(Grid->HasRowFooter(1));
  THeadless::SaveScreenshot(ShotFile("grid4-summaries.png"));
  (void)Table;
}

}  // namespace
