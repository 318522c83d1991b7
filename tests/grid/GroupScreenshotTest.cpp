// The sample table grouped by two columns, composed headless and written to a PNG for a person to look
// at: the group panel with its two boxes and their connector, and the group rows over the records.

#include <filesystem>
#include <string>

#include "GroupFixture.h"
#include "platform/db/Table.h"
#include "platform/db/paradox/SampleTable.h"
#include "platform/gdi/Colors.h"
#include "platform/gdi/Surface.h"

namespace {

using GroupScreenshot = GroupTest;

}  // namespace

TEST_F(GroupScreenshot, SampleTableGroupedByTwoColumns) {
  std::string Folder = (std::filesystem::temp_directory_path() / ("grid4-sample-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(Folder);
  MakeSampleTable(Folder);
  OpenSampleTable(Folder);

  Form->SetBounds(40, 40, 620, 480);
  Grid = New<TTestGrid>(Form);
  Grid->SetName("Grid1");
  Grid->SetBounds(0, 0, 600, 440);
  Grid->SetParent(Form);
  Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoIndicator, egoLoadAllRecords});
  for (const char* Field : {"Pr_id", "Pr_name", "Pr_parent", "Image"}) AddColumn(Field);
  Grid->ColumnByFieldName("Pr_name")->SetWidth(220);
  Grid->SetDataSource(Source);
  Grid->SetKeyField("Pr_id");
  Grid->SetShowGroupPanel(true);
  Grid->ColumnByFieldName("Image")->SetGroupIndex(0);
  Grid->ColumnByFieldName("Pr_parent")->SetGroupIndex(1);
  for (int I = 0; I < Grid->Count(); ++I) Grid->Items(I)->Expand(true);
  Grid->SetTopVisibleIndex(0);
  Pump();
  ASSERT_EQ(Grid->GroupColumnCount(), 2);
  ASSERT_EQ(Grid->Count(), 3);

  std::string File = ShotFile("grid4-grouped.png");
  ASSERT_TRUE(THeadless::SaveScreenshot(File)) << File;
  auto Shot = THeadless::Screenshot();
  auto Pixel = [&](int X, int Y) {
    TPoint P = Grid->ClientToScreen({X, Y});
    return Shot->PixelColor(P.X, P.Y);
  };
  // Two boxes in the header colour on the panel, joined by the connector.
  TRect Box0 = Grid->GroupBoxRect(0), Box1 = Grid->GroupBoxRect(1);
  EXPECT_EQ(Pixel(Box0.Right - 4, Box0.Top + 4), ColorToRGB(Grid->HeaderColor()));
  EXPECT_EQ(Pixel(Box1.Right - 4, Box1.Top + 4), ColorToRGB(Grid->HeaderColor()));
  EXPECT_EQ(Pixel(Box1.Right + 20, Box0.Top + 2), ColorToRGB(Grid->GroupPanelColor()));
  EXPECT_EQ(Pixel((Box0.Left + Box0.Right) / 2, Box0.Bottom + 2), ColorToRGB(clBtnText));
  EXPECT_EQ(Pixel(Box1.Left - 2, Box0.Bottom + 2), ColorToRGB(clBtnText));
  // The first row is a group row of the first level.
  EXPECT_EQ(Grid->GetNodeText(Grid->Items(0), 0).rfind("Image : 0 ", 0), 0u);
  std::filesystem::remove_all(Folder);
}
