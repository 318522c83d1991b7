// The cell texts a load gives each record: the field's display text (its handler's, its format's, or an
// integer's plain digits) as the column turns it into text, a column's own conversion included, and the
// columns as they stand at each load.

#include <climits>
#include <string>

#include "GridFixture.h"
#include "platform/base/SysUtils.h"

namespace {

// Converts the display text itself, so the fill must ask it.
class TShoutingColumn : public TzvDBGridColumn {
  ZV_CLASS(TShoutingColumn, TzvDBGridColumn)
  using TzvDBGridColumn::TzvDBGridColumn;
  void ValueToText(const Variant& Value, std::string& Text) override { Text = AnsiUpperCase(Value.AsString()) + "!"; }
};

class FillTextsTest : public GridTest {
 protected:
  // Each record's texts in column order, as the grid keeps them.
  std::string Row(int Index) {
    std::string S;
    for (int C = 0; C < Grid->ColumnCount(); ++C) S += (C ? "|" : "") + Grid->Node(Index)->CellText(C);
    return S;
  }
};

}  // namespace

TEST_F(FillTextsTest, LoadedTextsAreTheColumnsTextsOfTheDisplayTexts) {
  MakeData(4);
  // Integers at both ends and a Null; a calculated integer with a display format.
  const int Kinds[] = {INT32_MIN, INT32_MAX, 0, -7};
  Data->First();
  for (int R = 0; R < 4; ++R, Data->Next()) {
    Data->Edit();
    if (R == 2)
      Data->FieldByName("Kind")->Clear();
    else
      Data->FieldByName("Kind")->SetAsInteger(Kinds[R]);
    Data->Post();
  }
  Data->First();
  static_cast<TNumericField*>(Data->FieldByName("Twice"))->SetDisplayFormat("#,##0 'pairs'");
  Grid = New<TTestGrid>(Form);
  Grid->SetName("Grid1");
  Grid->SetBounds(0, 0, 400, 200);
  Grid->SetParent(Form);
  for (const char* Name : {"Id", "Kind", "Twice", "Name", "Plain"}) AddColumn(Name);
  Grid->CreateNamedColumn(TShoutingColumn::StaticClass(), Form)->SetFieldName("Plain");
  Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoLoadAllRecords});
  Grid->SetDataSource(Source);
  Grid->SetKeyField("Id");
  Pump();
  ASSERT_EQ(Grid->Count(), 4);
  EXPECT_EQ(Row(0), "1|-2147483648|2 pairs|<name1>|plain1|PLAIN1!");
  EXPECT_EQ(Row(1), "2|2147483647|4 pairs|<name2>|plain2|PLAIN2!");
  EXPECT_EQ(Row(2), "3||6 pairs|<name3>|plain3|PLAIN3!");
  EXPECT_EQ(Row(3), "4|-7|8 pairs|<name4>|plain4|PLAIN4!");

  // Columns freed and made between loads: the next load asks the columns as they are now.
  Grid->Columns(4)->Free();
  Grid->CreateNamedColumn(TShoutingColumn::StaticClass(), Form)->SetFieldName("Name");
  Grid->RefreshAll();
  Pump();
  ASSERT_EQ(Grid->Count(), 4);
  EXPECT_EQ(Row(0), "1|-2147483648|2 pairs|<name1>|PLAIN1!|<NAME1>!");
  EXPECT_EQ(Row(3), "4|-7|8 pairs|<name4>|PLAIN4!|<NAME4>!");
}
