// The layout pass binding columns to fields: columns that follow the dataset's fields under DefaultFields,
// columns rebound otherwise, and references to freed fields and data sources cleared.

#include "GridFixture.h"
#include "platform/win/Input.h"

namespace {

class LayoutTest : public GridTest {
 protected:
  std::string ColumnFields() {
    std::string S;
    for (int I = 0; I < Grid->ColumnCount(); ++I) {
      auto* C = static_cast<TzvDBTreeListColumn*>(Grid->Columns(I));
      S += (I ? "," : "") + C->FieldName() + (C->Field() ? "" : "?");
    }
    return S;
  }
  std::string VisibleFields() {
    std::string S;
    for (int I = 0; I < Data->FieldCount(); ++I) {
      TField* F = Data->Fields()->Fields(I);
      if (F->Visible()) S += (S.empty() ? "" : ",") + F->FieldName();
    }
    return S;
  }
  // Drags the header of column From by the mouse and drops it on the left half of column To's header.
  void DragHeader(int From, int To) {
    TzvTreeListDrawInfo Info;
    Grid->CalcDrawInfo(Info);
    TRect A{}, B{};
    for (const TzvDrawHeaderCell& Cell : Info.HeaderCells) {
      if (Cell.Column == From) A = Cell.CellRect;
      if (Cell.Column == To) B = Cell.CellRect;
    }
    Grid->FreeDrawInfo(Info);
    TPoint Start = Grid->ClientToScreen({(A.Left + A.Right) / 2, (A.Top + A.Bottom) / 2});
    TPoint End = Grid->ClientToScreen({B.Left + 3, (B.Top + B.Bottom) / 2});
    THeadless::MouseMove(Start.X, Start.Y);
    THeadless::MouseDown();
    for (int Step = 1; Step <= 4; ++Step)
      THeadless::MouseMove(Start.X + (End.X - Start.X) * Step / 4, Start.Y + (End.Y - Start.Y) * Step / 4);
    THeadless::MouseUp();
    Pump();
  }
};

}  // namespace

TEST_F(LayoutTest, UnderDefaultFieldsTheColumnsFollowTheFields) {
  MakeData(2);
  Data->FieldByName("Picture")->SetVisible(false);
  MakeGrid({}, 560, 200);
  Grid->SetDefaultFields(true);
  Pump();
  EXPECT_EQ(ColumnFields(), VisibleFields());
  EXPECT_EQ(Grid->DataLink()->FieldCount(), Data->FieldCount() - 1);
  for (int I = 0; I < Grid->ColumnCount(); ++I) {
    EXPECT_EQ(Grid->Columns(I)->Owner(), Grid) << I;
    EXPECT_EQ(Grid->Columns(I)->Width(), Grid->Columns(I)->GetDefaultWidth()) << I;
  }

  // A field moved to the front takes its column along.
  Data->FieldByName("Plain")->SetIndex(0);
  EXPECT_EQ(ColumnFields(), VisibleFields());
  EXPECT_EQ(ColumnFields().substr(0, 9), "Plain,Id,");
  // A header dragged to the front moves its field.
  DragHeader(2, 0);
  EXPECT_EQ(Data->Fields()->Fields(0)->FieldName(), "Code");
  EXPECT_EQ(ColumnFields(), VisibleFields());
  // A field made invisible loses its column; shown again it gets a new one.
  Data->FieldByName("Amount")->SetVisible(false);
  EXPECT_EQ(ColumnFields(), VisibleFields());
  EXPECT_EQ(Grid->ColumnByFieldName("Amount"), nullptr);
  Data->FieldByName("Amount")->SetVisible(true);
  EXPECT_NE(Grid->ColumnByFieldName("Amount"), nullptr);
  // Closing the dataset takes every column away; opening brings them back.
  Data->Close();
  EXPECT_EQ(Grid->ColumnCount(), 0);
  Data->Open();
  EXPECT_EQ(ColumnFields(), VisibleFields());
  // Columns cannot be made while the fields decide them; clearing DefaultFields frees them.
  EXPECT_THROW(Grid->CreateNamedColumn(TzvDBGridColumn::StaticClass(), Form), Exception);
  Grid->SetDefaultFields(false);
  EXPECT_EQ(Grid->ColumnCount(), 0);
}

TEST_F(LayoutTest, WithoutDefaultFieldsEveryColumnIsBoundAgain) {
  MakeData(2);
  MakeGrid();
  auto* Plain = AddColumn("Plain");
  auto* Later = AddColumn("Later");
  EXPECT_EQ(ColumnFields(), "Plain,Later?");
  Data->Close();
  Pump();
  EXPECT_EQ(Plain->Field(), Data->FieldByName("Plain")) << "persistent fields stay while closed";
  Later->SetFieldName("Amount");
  Data->FieldByName("Amount")->SetDisplayLabel("Sum");
  Data->Open();
  EXPECT_EQ(ColumnFields(), "Plain,Amount");
  EXPECT_EQ(Later->Caption(), "Sum");
  EXPECT_EQ(Grid->DataLink()->FieldCount(), 2);
}

TEST_F(LayoutTest, FreedFieldsAndDataSourcesLeaveNoReferenceBehind) {
  for (bool Disabled : {false, true}) {
    SCOPED_TRACE(Disabled ? "controls disabled" : "controls enabled");
    MakeData(2);
    MakeGrid({"Id", "Plain", "Notes"});
    Grid->SetPreviewFieldName("Notes");
    Grid->BindPreviewField();
    Grid->BindKeyField();
    ASSERT_NE(Grid->KeyFieldObject(), nullptr);
    ASSERT_NE(Grid->PreviewField(), nullptr);
    if (Disabled) Data->DisableControls();
    Grid->Hooks.clear();
    Data->FieldByName("Plain")->Free();
    Data->FieldByName("Id")->Free();
    Data->FieldByName("Notes")->Free();
    EXPECT_EQ(static_cast<TzvDBTreeListColumn*>(Grid->Columns(0))->Field(), nullptr);
    EXPECT_EQ(static_cast<TzvDBTreeListColumn*>(Grid->Columns(1))->Field(), nullptr);
    EXPECT_EQ(Grid->KeyFieldObject(), nullptr);
    EXPECT_EQ(Grid->PreviewField(), nullptr);
    // Reading the columns' defaults and painting touch no freed field.
    EXPECT_EQ(Grid->Columns(1)->Caption(), "Plain");
    Grid->Invalidate();
    Pump();
    if (Disabled) Data->EnableControls();
    Source->Free();
    Source = nullptr;
    EXPECT_EQ(Grid->DataSource(), nullptr);
    Grid->LayoutChanged();
    Pump();
    Form->Free();
    Form = New<TTestGridForm>(Application);
    Form->Show();
  }
}
