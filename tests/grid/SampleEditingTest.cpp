// Editing the sample table in the grid as a user does, read from the composed screen: a clicked cell's
// editor shows the field's text; an appended row being edited and the delete question over the grid are
// written to PNGs for a person to look at.

#include <filesystem>
#include <string>

#include <unistd.h>

#include "editors/zvCntner.h"
#include "platform/db/Table.h"
#include "platform/db/paradox/SampleTable.h"
#include "platform/gdi/Surface.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Input.h"
#include "platform/win/Keys.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"
#include "tests/grid/GridFixture.h"

namespace {

class GridSampleEditingTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    Folder = (std::filesystem::temp_directory_path() / ("grid3-sample-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    MakeSampleTable(Folder);
    Table = OpenSampleTable(Folder);
    Form->SetBounds(40, 40, 520, 330);
    Grid = New<TTestGrid>(Form);
    Grid->SetName("Grid1");
    Grid->SetBounds(0, 0, 500, 290);
    Grid->SetParent(Form);
    Grid->SetOptions(DefaultGridOptions + TzvDBGridOptions{egoIndicator, egoLoadAllRecords, egoCanAppend});
    for (const char* Field : {"Pr_id", "Pr_parent", "Pr_name", "Image"}) AddColumn(Field);
    Grid->SetKeyField("Pr_id");
    Grid->SetDataSource(Source);
    Grid->SetFocus();
    Pump();
  }
  void TearDown() override {
    SetMessageDialogResponder(nullptr);
    GridTest::TearDown();
    std::error_code Ignored;
    std::filesystem::remove_all(Folder, Ignored);
  }
  // Pixels of the window's rectangle on the screen that differ from Background.
  static int InkIn(const TSurface& Shot, const TRect& R, DWORD Background) {
    int Ink = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) Ink += Shot.Pixel(X, Y) != Background;
    return Ink;
  }
  static TRect ScreenRect(TWinControl* Control) {
    TRect R{};
    GetWindowRect(Control->Handle(), &R);
    return R;
  }
  static DWORD Rgb(TColor Color) {
    COLORREF C = ColorToRGB(Color);
    return (DWORD(GetRValue(C)) << 16) | (DWORD(GetGValue(C)) << 8) | GetBValue(C);
  }
  std::string Folder;
  TTable* Table = nullptr;
};

}  // namespace

TEST_F(GridSampleEditingTest, AClickedCellsEditorShowsTheFieldsText) {
  TRect Cell{};
  Grid->GetCellRect(Grid->Items(4), 2, Cell);
  TPoint P = Grid->ClientToScreen({Cell.Left + 60, (Cell.Top + Cell.Bottom) / 2});
  THeadless::Click(P.X, P.Y);
  Pump();
  ASSERT_EQ(Grid->State(), tlsEditing);
  TzvInplaceEdit* Editor = Grid->InplaceEditor();
  ASSERT_TRUE(Editor && IsWindowVisible(Editor->Handle()));
  EXPECT_EQ(Table->FieldByName("Pr_id")->AsInteger(), 5);
  EXPECT_EQ(Editor->Text(), Table->FieldByName("Pr_name")->AsString());
  // On the screen the editor shows the text: far more ink than an empty editor's caret.
  auto Shot = THeadless::Screenshot();
  EXPECT_GT(InkIn(*Shot, ScreenRect(Editor), Rgb(clWindow)), 100);
}

TEST_F(GridSampleEditingTest, AnAppendedRowBeingEditedLooksSo) {
  Table->Last();
  Pump();
  THeadless::KeyPress(VK_DOWN);
  Pump();
  ASSERT_EQ(Table->State(), dsInsert);
  Grid->SetFocusedColumn(2);
  THeadless::TypeText("New row");
  Pump();
  ASSERT_EQ(Grid->State(), tlsEditing);
  TzvTreeListNode* Appended = Grid->FocusedNode();
  EXPECT_EQ(Appended, Grid->GetVisibleNode(Grid->GetVisibleNodeCount() - 1));
  EXPECT_EQ(Grid->InplaceEditor()->Text(), "New row");
  // The indicator of the appended row differs from the one above it (its insert glyph).
  auto Shot = THeadless::WindowScreenshot(Grid->Handle());
  ASSERT_TRUE(Shot);
  TRect Row, Above;
  Grid->GetNodeRect(Appended, Row);
  Grid->GetNodeRect(Grid->GetVisibleNode(Grid->GetVisibleNodeCount() - 2), Above);
  int Differ = 0;
  for (int Y = 0; Y < Row.Height(); ++Y)
    for (int X = 0; X < 10; ++X) Differ += Shot->Pixel(X, Row.Top + Y) != Shot->Pixel(X, Above.Top + Y);
  EXPECT_GT(Differ, 4);
  EXPECT_TRUE(THeadless::SaveWindowScreenshot(Form->Handle(), ShotFile("grid3-append-edit.png")));
  Table->Cancel();
}

TEST_F(GridSampleEditingTest, TheDeleteQuestionIsPaintedOverTheGrid) {
  ASSERT_TRUE(Table->Locate("Pr_id", 3, {}));
  Pump();
  bool Seen = false;
  SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
    HWND Box = GetActiveWindow();
    EXPECT_NE(Box, Form->Handle());
    char Caption[64] = {};
    GetWindowText(Box, Caption, sizeof Caption);
    EXPECT_STREQ(Caption, "Confirm");
    EXPECT_EQ(Info.Text, "Delete record?");
    TRect R{};
    GetWindowRect(Box, &R);
    auto Shot = THeadless::Screenshot();
    // The box lies over the grid and is drawn: face colour with text and buttons on it.
    TRect GridRect = ScreenRect(Grid);
    TRect Over{};
    EXPECT_TRUE(IntersectRect(&Over, &R, &GridRect));
    EXPECT_GT(InkIn(*Shot, R, Rgb(clBtnFace)), 200);
    EXPECT_LT(InkIn(*Shot, R, Rgb(clBtnFace)), R.Width() * R.Height() / 2);
    EXPECT_TRUE(THeadless::SaveScreenshot(ShotFile("grid3-delete-confirm.png")));
    Seen = true;
    return mrCancel;
  });
  THeadless::KeyPress(VK_DELETE, THeadless::Ctrl);
  Pump();
  EXPECT_TRUE(Seen);
  EXPECT_EQ(Grid->Count(), 30);
}
