// Columns bound to fields: defaults from the field, naming and renaming with the grid, the grouping and
// summary settings, copying, finding by field name, and writing cell texts into fields.

#include <algorithm>

#include "GridFixture.h"
#include "platform/base/DateTime.h"
#include "platform/vcl/Forms.h"

namespace {

using ColumnsTest = GridTest;

// A column whose every name is refused, for reasons other than a taken name.
class TRefusingColumn : public TzvDBGridColumn {
  ZV_CLASS(TRefusingColumn, TzvDBGridColumn)
  using TzvDBGridColumn::TzvDBGridColumn;
  void SetName(const TComponentName&) override { throw EComponentError("refused"); }
};

struct TBindingCase {
  const char* FieldName;
  const char* Caption;
  TAlignment Alignment;
  bool ReadOnly;
  int VarType;
};

}  // namespace

TEST_F(ColumnsTest, BindingTakesCaptionAlignmentReadOnlyWidthAndTypeFromTheField) {
  MakeData();
  Data->FieldByName("Amount")->SetDisplayLabel("Sum");
  Data->FieldByName("Plain")->SetReadOnly(true);
  Data->FieldByName("Plain")->SetAlignment(taCenter);
  Data->FieldByName("Plain")->SetDisplayWidth(7);
  MakeGrid();
  const TBindingCase Cases[] = {
      {"Id", "Id", taRightJustify, false, 3},      {"Code", "Code", taLeftJustify, false, 256},
      {"Plain", "Plain", taCenter, true, 256}, {"Amount", "Sum", taRightJustify, false, 5},
      {"Price", "Price", taRightJustify, false, 6}, {"Exact", "Exact", taRightJustify, false, 6},
      {"Day", "Day", taLeftJustify, false, 7},      {"Clock", "Clock", taLeftJustify, false, 7},
      {"Stamp", "Stamp", taLeftJustify, false, 7},  {"Flag", "Flag", taLeftJustify, false, 11},
      {"Notes", "Notes", taLeftJustify, false, 256}, {"KindName", "KindName", taLeftJustify, false, 256},
      {"Missing", "Missing", taLeftJustify, false, 13},
  };
  TFont* Font = Grid->Font();
  int Zero = TextWidth(Font, "0");
  for (const TBindingCase& C : Cases) {
    SCOPED_TRACE(C.FieldName);
    TzvDBTreeListColumn* Column = AddColumn(C.FieldName);
    TField* Field = Data->FindField(C.FieldName);
    EXPECT_EQ(Column->Field(), Field);
    EXPECT_EQ(Column->Caption(), C.Caption);
    EXPECT_EQ(Column->Alignment(), C.Alignment);
    EXPECT_EQ(Column->ReadOnly(), C.ReadOnly);
    EXPECT_EQ(Column->GetValueVarType(), C.VarType);
    int CaptionWidth = TextWidth(Grid->HeaderFont(), C.Caption) + 6;
    int Expected = Field ? std::max(CaptionWidth, Zero * Field->DisplayWidth() + 4) : CaptionWidth;
    EXPECT_EQ(Column->GetDefaultWidth(), Expected);
  }
  // Without a field the text is empty; without a caption the width is the bare 64.
  TzvDBTreeListColumn* Unbound = Grid->ColumnByFieldName("missing");
  std::string Text = "x";
  Unbound->GetFieldDisplayText(Text);
  EXPECT_EQ(Text, "");
  Unbound->SetFieldName("");
  EXPECT_EQ(Unbound->GetDefaultWidth(), 64);
  // A column without a grid is 64 wide; a grid without a window measures on the screen.
  auto* Loose = New<TzvDBGridColumn>(Form);
  EXPECT_EQ(Loose->GetDefaultWidth(), 64);
  Loose->Free();
  auto* Hidden = New<TTestGrid>(Form);
  Hidden->SetDataSource(Source);
  auto* C = static_cast<TzvDBTreeListColumn*>(Hidden->CreateColumn(TzvDBGridColumn::StaticClass(), Form));
  C->SetFieldName("Plain");
  ASSERT_FALSE(Hidden->HandleAllocated());
  EXPECT_EQ(C->GetDefaultWidth(), std::max(TextWidth(Hidden->HeaderFont(), "Plain") + 6, Zero * 7 + 4));
  EXPECT_FALSE(Hidden->HandleAllocated());
}

TEST_F(ColumnsTest, AGroupedColumnRenamedToAMissingFieldLosesItsGroupIndex) {
  MakeData();
  MakeGrid({"Plain", "Kind"});
  // Read from a form text, the index is stored as it was written.
  ReadComponent(R"(object Form1: TTestGridForm
  object Grid2: TTestGrid
    DataSource = DS1
    object Grid2Column1: TzvDBGridColumn
      FieldName = 'Kind'
      GroupIndex = 0
    end
  end
end)",
                Form);
  auto* Column = static_cast<TzvDBTreeListColumn*>(Form->FindComponent("Grid2Column1"));
  ASSERT_NE(Column, nullptr);
  ASSERT_EQ(Column->GroupIndex(), 0);
  ASSERT_EQ(Column->Field(), Data->FieldByName("Kind"));
  Column->SetFieldName("Nowhere");
  EXPECT_EQ(Column->GroupIndex(), -1);
  EXPECT_EQ(Column->Field(), nullptr);
}

TEST_F(ColumnsTest, NewColumnsAreNumberedAfterTheGridAndSkipTakenNames) {
  MakeData();
  MakeGrid({"Id", "Plain", "Amount"});
  EXPECT_EQ(AddColumn("Day")->Name(), "Grid1Column4");
  auto* Taken = New<TComponent>(Form);
  Taken->SetName("Grid1Column6");
  EXPECT_EQ(AddColumn("Day")->Name(), "Grid1Column5");
  EXPECT_EQ(AddColumn("Day")->Name(), "Grid1Column7");

  // A refusal other than a taken name frees the column and reaches the caller.
  int Before = Grid->ColumnCount();
  int Owned = Form->ComponentCount();
  EXPECT_THROW(Grid->CreateNamedColumn(TRefusingColumn::StaticClass(), Form), EComponentError);
  EXPECT_EQ(Grid->ColumnCount(), Before);
  EXPECT_EQ(Form->ComponentCount(), Owned);
}
