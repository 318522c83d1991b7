// Two grids composed headless and written to PNGs for a person to look at: the sample table read whole,
// after a click on a row (the indicator arrow moves there), and a 100,000-record table read from the record
// buffer with the scroll thumb dragged to the middle.

#include <filesystem>
#include <string>

#include <unistd.h>

#include "GridFixture.h"
#include "platform/db/Table.h"
#include "platform/db/paradox/SampleTable.h"
#include "platform/gdi/Surface.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

namespace {

class ModesScreenshot : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    // The folder name carries the process id, so test processes running side by side never share a
    // sample table. Anything left from an earlier run is removed before the folder is made anew.
    Folder = (std::filesystem::temp_directory_path() / ("grid2-shot-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
  }
  void TearDown() override {
    GridTest::TearDown();
    std::error_code Ignored;
    // The error_code overload keeps a failed delete from throwing during teardown.
    std::filesystem::remove_all(Folder, Ignored);
  }
  // With Random 0 the first test expects 30 rows; with 100000 the second test expects the grid to
  // be in buffer mode.
  TTable* OpenSample(size_t Random) {
    MakeSampleTable(Folder, Random);
    return OpenSampleTable(Folder);
  }
  // Extra is added on top of the default options plus the indicator and navigation. The grid is
  // 500 by 290 and sits inside a 520 by 330 form.
  void MakeShotGrid(TzvDBGridOptions Extra) {
    Form->SetBounds(40, 40, 520, 330);
    Grid = New<TTestGrid>(Form);
    Grid->SetName("Grid1");
    Grid->SetBounds(0, 0, 500, 290);
    Grid->SetParent(Form);
    Grid->SetOptions(DefaultGridOptions + TzvDBGridOptions{egoIndicator, egoCanNavigation} + Extra);
    for (const char* Field : {"Pr_id", "Pr_parent", "Pr_name", "Image"}) AddColumn(Field);
    Grid->SetKeyField("Pr_id");
    Grid->SetDataSource(Source);
    Grid->SetFocus();
    Pump();
  }
  std::string Folder;
};

TEST_F(ModesScreenshot, TheSampleTableReadWholeAfterAClickOnARow) {
  TTable* Table = OpenSample(0);
  MakeShotGrid({egoLoadAllRecords});
  Grid->SetOptions(Grid->Options() - TzvDBGridOptions{egoEditing});
  ASSERT_EQ(Grid->Count(), 30);
  TRect R;
  Grid->GetNodeRect(Grid->Items(4), R);
  // The click lands 120 pixels right of row 4's left edge, halfway down the row, and is turned
  // into screen coordinates for THeadless::Click.
  TPoint P = Grid->ClientToScreen({R.Left + 120, (R.Top + R.Bottom) / 2});
  THeadless::Click(P.X, P.Y);
  Pump();
  EXPECT_EQ(Grid->FocusedNode(), Grid->Items(4));
  EXPECT_EQ(Table->FieldByName("Pr_id")->Value(), static_cast<TzvDBGridNode*>(Grid->Items(4))->Key());
  // The indicator column shows a mark on the clicked row only: its cell differs from its neighbours',
  // which equal each other.
  auto Shot = THeadless::WindowScreenshot(Grid->Handle());
  ASSERT_TRUE(Shot);
  // Counts the pixels that differ between two rows in the leftmost 10 columns, the indicator's
  // cells, compared line by line over the first row's height.
  auto Differ = [&](int RowA, int RowB) {
    TRect A, B;
    Grid->GetNodeRect(Grid->Items(RowA), A);
    Grid->GetNodeRect(Grid->Items(RowB), B);
    int Count = 0;
    for (int Y = 0; Y < A.Height(); ++Y)
      for (int X = A.Left; X < A.Left + 10; ++X) Count += Shot->Pixel(X, A.Top + Y) != Shot->Pixel(X, B.Top + Y);
    return Count;
  };
  EXPECT_GT(Differ(4, 3), 4);
  EXPECT_EQ(Differ(3, 2), 0);
  EXPECT_TRUE(THeadless::SaveWindowScreenshot(Form->Handle(), ShotFile("grid2-loadall-click.png")));
}

TEST_F(ModesScreenshot, AHundredThousandRecordsFromTheRecordBufferWithTheThumbInTheMiddle) {
  TTable* Table = OpenSample(100000);
  MakeShotGrid({});
  ASSERT_TRUE(Grid->IsBufferMode());
  TRect Window;
  GetWindowRect(Grid->Handle(), &Window);
  // X is the middle of the vertical scroll bar, 2 pixels in from the window's right border. The
  // track runs between the two arrow buttons, and HBar lifts its bottom above a horizontal bar if
  // there is one.
  int X = Window.Right - 2 - GetSystemMetrics(SM_CXVSCROLL) / 2;
  int HBar = (GetWindowLong(Grid->Handle(), GWL_STYLE) & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0;
  int TrackTop = Window.Top + 2 + GetSystemMetrics(SM_CYVSCROLL);
  int TrackBottom = Window.Bottom - 2 - HBar - GetSystemMetrics(SM_CYVSCROLL);
  // The press lands just below the top arrow, on the thumb, which drags it to the track's middle
  // and then one pixel further.
  THeadless::MouseMove(X, TrackTop + 4);
  THeadless::MouseDown();
  THeadless::MouseMove(X, (TrackTop + TrackBottom) / 2);
  THeadless::MouseMove(X, (TrackTop + TrackBottom) / 2 + 1);
  THeadless::MouseUp();
  Pump();
  int RecNo = Table->RecNo();
  // A middle thumb out of 100,000 records should land near 50,000, give or take 10,000.
  EXPECT_GT(RecNo, 40000);
  EXPECT_LT(RecNo, 60000);
  // In buffer mode the grid holds only the visible rows, and the focused one is the data link's
  // active record.
  EXPECT_EQ(Grid->Count(), Grid->GetVisibleRowCount());
  int Active = Grid->DataLink()->ActiveRecord();
  EXPECT_EQ(Grid->FocusedNode(), Grid->Items(Active));
  EXPECT_EQ(Grid->GetNodeText(Grid->Items(Active), 0), Table->FieldByName("Pr_id")->AsString());
  SCROLLINFO Info{};
  Info.fMask = SIF_POS;
  GetScrollInfo(Grid->Handle(), SB_VERT, &Info);
  EXPECT_EQ(Info.nPos, RecNo);
  EXPECT_TRUE(THeadless::SaveWindowScreenshot(Form->Handle(), ShotFile("grid2-buffer-thumb.png")));
}

}  // namespace
