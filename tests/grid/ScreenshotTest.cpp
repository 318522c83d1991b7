// The sample table in a grid, composed headless and written to a PNG for a person to look at: two bands of
// two columns each with captions and widths from the fields, one row per record, the edit glyph on the
// focused row while its record is edited, and one header drawn by its column's handler.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "GridFixture.h"
#include "platform/db/Table.h"
#include "platform/db/paradox/SampleTable.h"
#include "platform/gdi/Colors.h"
#include "platform/win/Paint.h"

namespace {

using GridScreenshot = GridTest;

}  // namespace

TEST_F(GridScreenshot, SampleTableInTwoBands) {
  std::string Folder = (std::filesystem::temp_directory_path() / ("grid1-sample-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(Folder);
  MakeSampleTable(Folder);
  TTable* Table = OpenSampleTable(Folder);

  Form->SetBounds(40, 40, 700, 330);
  Grid = New<TTestGrid>(Form);
  Grid->SetName("Grid1");
  Grid->SetBounds(0, 0, 680, 290);
  Grid->SetParent(Form);
  Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoIndicator, egoLoadAllRecords});
  Grid->SetShowBands(true);
  Grid->Bands()->Items(0)->SetCaption("Record");
  Grid->Bands()->Add()->SetCaption("Tree");
  const std::pair<const char*, int> Columns[] = {{"Pr_id", 0}, {"Pr_name", 0}, {"Pr_parent", 1}, {"Image", 1}};
  for (auto [Field, Band] : Columns) {
    TzvDBTreeListColumn* C = AddColumn(Field);
    C->SetBandIndex(Band);
  }
  auto* Named = Grid->ColumnByFieldName("Pr_name");
  Named->OnCustomDrawHeader = [](TObject*, TCanvas* Canvas, TRect& Rect, TzvDBTreeListColumn* Column, bool& Done) {
    Canvas->Brush()->SetColor(clYellow);
    Canvas->FillRect(Rect);
    Canvas->Font()->SetColor(clNavy);
    Canvas->TextOut(Rect.Left + 4, Rect.Top + 2, "* " + Column->Caption());
    Done = true;
  };
  Grid->SetDataSource(Source);
  Grid->SetKeyField("Pr_id");
  ASSERT_GT(Grid->Count(), 10);
  Grid->Node(2)->SetFocused(true);
  Table->First();
  Table->MoveBy(2);
  Table->Edit();
  Grid->Invalidate();
  Pump();

  std::string File = ShotFile("grid1-sample.png");
  ASSERT_TRUE(THeadless::SaveScreenshot(File)) << File;
  auto Shot = THeadless::Screenshot();
  TzvTreeListDrawInfo Info;
  Grid->CalcDrawInfo(Info);
  TRect Header{};
  for (const TzvDrawHeaderCell& Cell : Info.HeaderCells)
    if (Cell.Column == Named->GetIndex()) Header = Cell.CellRect;
  TRect Indicator = Info.IndicatorRect;
  std::vector<TzvDrawRow> Rows = Info.Rows;
  int RowsTop = Info.RowsRect.Top;
  Grid->FreeDrawInfo(Info);
  auto Pixel = [&](int X, int Y) {
    TPoint P = Grid->ClientToScreen({X, Y});
    return Shot->PixelColor(P.X, P.Y);
  };
  EXPECT_EQ(Pixel(Header.Right - 3, Header.Bottom - 3), ColorToRGB(clYellow));
  // The glyph stands in the focused row's indicator cell only.
  auto DarkInIndicator = [&](int Row) {
    int Top = RowsTop;
    for (int R = 0; R < Row; ++R) Top += Rows[size_t(R)].Height;
    int Dark = 0;
    for (int Y = Top; Y < Top + Rows[size_t(Row)].Height; ++Y)
      for (int X = Indicator.Left + 1; X < Indicator.Right - 1; ++X) Dark += Pixel(X, Y) == RGB(0, 0, 0);
    return Dark;
  };
  ASSERT_GT(Rows.size(), 4u);
  // The cells' own edges are dark in every row; the glyph adds to them in the focused one.
  EXPECT_GT(DarkInIndicator(2), DarkInIndicator(3) + 3);
  EXPECT_EQ(DarkInIndicator(3), DarkInIndicator(4));
  Table->Cancel();
  std::error_code Ignored;
  std::filesystem::remove_all(Folder, Ignored);
}
