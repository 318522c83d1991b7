// Editing a cell by typing: what the grid lets the editor do and where the typed text goes.

#include "platform/win/Input.h"
#include "tests/grid/GridFixture.h"

namespace {

class GridEditingTest : public GridTest {
 protected:
  // Clicks the cell of row Row in visible column Column, waits out the double-click time and presses F2.
  void StartEditing(int Row, int Column) {
    Grid->SetFocus();
    Pump();
    TRect R{};
    Grid->GetCellRect(Grid->Node(Row), Column, R);
    TPoint P = Grid->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    THeadless::Click(P.X, P.Y);
    Pump();
    THeadless::RunFor(GetDoubleClickTime() + 10);
    Pump();
    THeadless::KeyPress(VK_F2);
    Pump();
  }
  void Enter() {
    THeadless::KeyPress(VK_RETURN);
    Pump();
  }
};

}  // namespace

TEST_F(GridEditingTest, TypedTextGoesIntoTheFieldWithinItsLimits) {
  struct Case {
    const char* Field;
    const char* Typed;
    const char* Stored;
  };
  MakeData(5);
  MakeGrid({"Id", "Plain", "Amount"});
  const Case Cases[] = {
      {"Plain", "hello", "hello"},
      {"Plain", "abcdefghijklmnopqrstuvwxy", "abcdefghijklmnopqrst"},  // Size 20
      {"Plain", "ééééééééééééééééééééééé", "éééééééééééééééééééé"},  // counted in characters
      {"Amount", "1x2", "12"},                                          // a letter is refused
  };
  int Row = 0;
  for (const Case& C : Cases) {
    StartEditing(Row++, std::string(C.Field) == "Plain" ? 1 : 2);
    ASSERT_EQ(Grid->State(), tlsEditing) << C.Typed;
    for (int I = 0; I < 30; ++I) THeadless::KeyPress(VK_BACK);
    THeadless::TypeText(C.Typed);
    Pump();
    Enter();
    EXPECT_EQ(Data->FieldByName(C.Field)->AsString(), C.Stored) << C.Typed;
    EXPECT_EQ(Grid->LastEditText(), C.Stored) << C.Typed;
    Data->Cancel();
  }
}

TEST_F(GridEditingTest, TheEditorStaysReadOnlyWhereTheDataCannotChange) {
  MakeData(4);
  MakeGrid({"Id", "Plain"});
  TField* Plain = Data->FieldByName("Plain");
  struct Case {
    const char* Name;
    std::function<void(bool)> Set;
  };
  const Case Cases[] = {
      {"read-only field", [&](bool On) { Plain->SetReadOnly(On); }},
      {"read-only link", [&](bool On) { Grid->DataLink()->SetReadOnly(On); }},
      {"read-only column", [&](bool On) { Grid->ColumnByFieldName("Plain")->SetReadOnly(On); }},
  };
  int Row = 0;
  for (const Case& C : Cases) {
    C.Set(true);
    StartEditing(Row++, 1);
    std::string Before = Plain->AsString();
    THeadless::TypeText("zz");
    Pump();
    Enter();
    EXPECT_EQ(Plain->AsString(), Before) << C.Name;
    EXPECT_EQ(Data->State(), dsBrowse) << C.Name;
    C.Set(false);
  }
  // The same row takes the text once nothing is read-only.
  StartEditing(Row, 1);
  THeadless::TypeText("zz");
  Pump();
  Enter();
  EXPECT_EQ(Plain->AsString().substr(Plain->AsString().size() - 2), "zz");
}
