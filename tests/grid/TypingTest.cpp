// Typing into cells: which fields and grids take the text (the first character replaces the selected
// text), characters a field refuses, and text typed into a cell before the wheel loads the next window.

#include "platform/win/Input.h"
#include "platform/win/Keys.h"
#include "tests/grid/GridFixture.h"

namespace {

// A column that lets its blob field be edited as text.
class TBlobEditColumn : public TzvDBGridColumn {
  ZV_CLASS(TBlobEditColumn, TzvDBGridColumn)
  using TzvDBGridColumn::TzvDBGridColumn;
  // Returning true is what lets the first test type into Notes through the blob column at index 4.
  bool CanEditBlob() override { return true; }
};

class GridTypingTest : public GridTest {
 protected:
  // Focuses the cell of the current record in visible column Column and types Text there, then Enter.
  void TypeInto(int Column, const std::string& Text) {
    Grid->SetFocus();
    Grid->SetFocusedColumn(Column);
    // Pumping lets the focus and column change settle before the keys arrive.
    Pump();
    THeadless::TypeText(Text);
    // Enter ends the edit, so the typed text reaches the field before it is read back.
    THeadless::KeyPress(VK_RETURN);
    Pump();
  }
};

}  // namespace

TEST_F(GridTypingTest, TheCellTakesTheTextOnlyWhereTheFieldAndGridAllowIt) {
  struct Case {
    const char* Name;
    const char* Field;
    std::function<void()> Set;
    const char* Typed;
    const char* Stored;  // nullptr: the field keeps its text
    bool Beeps;
  };
  MakeData(8);
  MakeGrid({"Id", "Notes", "Exact", "Amount"});
  TzvDBTreeListColumn* Blob = Grid->CreateNamedColumn(TBlobEditColumn::StaticClass(), Form);
  Blob->SetFieldName("Notes");
  TField* Notes = Data->FieldByName("Notes");
  // Each case's Set runs in order, and its change stays for the cases after it. The OnSetText
  // handler exists only for the second case, and the last case still has the empty key field from
  // the case before it.
  const Case Cases[] = {
      {"memo without OnSetText", "Notes", [] {}, "x", nullptr, false},
      {"memo with OnSetText", "Notes",
       [&] { Notes->OnSetText = [](TField* F, const std::string& Text) { F->SetAsString("set:" + Text); }; },
       "x", "set:x", false},
      {"memo through a column that edits blobs", "Notes", [&] { Notes->OnSetText = nullptr; }, "y",
       "y", false},
      {"BCD refuses an exponent", "Exact", [] {}, "E7", "7", true},
      {"float refuses a letter", "Amount", [] {}, "q5", "5", true},
      {"load-all without a key field", "Amount", [&] { Grid->SetKeyField(""); }, "9", nullptr, false},
      {"record buffer without a key field", "Amount",
       [&] { Grid->SetOptions(Grid->Options() - TzvDBGridOptions{egoLoadAllRecords}); }, "9", "9", false},
  };
  int Row = 0;
  for (const Case& C : Cases) {
    C.Set();
    Data->First();
    // Each case works on its own record, the Row-th from the first, so one case's text never sits
    // in the next case's field.
    Data->MoveBy(Row++);
    Pump();
    std::string Before = Data->FieldByName(C.Field)->AsString();
    // The grid's columns are Id, Notes, Exact and Amount at 0 to 3, with the blob column at 4. The
    // Notes case whose name mentions a column types through 4, and the other Notes cases type
    // through 1.
    int Column = std::string(C.Field) == "Notes" ? (std::string(C.Name).find("column") != std::string::npos ? 4 : 1)
                 : std::string(C.Field) == "Exact" ? 2
                                                   : 3;
    // Sounds are cleared so that only this case's refused keys count.
    THeadless::ClearSounds();
    TypeInto(Column, C.Typed);
    std::string Now = Data->FieldByName(C.Field)->AsString();
    // A nullptr Stored means the field must still hold what it held before typing.
    EXPECT_EQ(Now, C.Stored ? C.Stored : Before) << C.Name;
    EXPECT_EQ(!THeadless::Sounds().empty(), C.Beeps) << C.Name << ": a refused key beeps";
    // Cancel drops any edit the case left open, so the next case starts in browse state.
    Data->Cancel();
  }
}

TEST_F(GridTypingTest, AnEmptyDatasetTakesANewRecordOnlyWithInsert) {
  MakeData(0);
  MakeGrid({"Id", "Plain"});
  // Needed is not among the grid's columns, so it is made optional; otherwise the Post at the end
  // could not go through.
  Data->FieldByName("Needed")->SetRequired(false);
  Grid->SetOptions(Grid->Options() - TzvDBGridOptions{egoCanInsert});
  // Without egoCanInsert the editor of an empty dataset is read-only, so the Insert and the typing
  // below must leave no record.
  EXPECT_TRUE(Grid->IsEditReadOnly());
  Grid->SetFocus();
  THeadless::KeyPress(VK_INSERT);
  TypeInto(1, "first");
  EXPECT_EQ(Data->State(), dsBrowse);
  EXPECT_EQ(Grid->Count(), 0);
  Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoCanInsert});
  EXPECT_FALSE(Grid->IsEditReadOnly());
  Grid->SetFocus();
  THeadless::KeyPress(VK_INSERT);
  // The editor opens on the new row's first cell; Enter, Right and typing fill the second.
  THeadless::KeyPress(VK_RETURN);
  THeadless::KeyPress(VK_RIGHT);
  THeadless::TypeText("first");
  THeadless::KeyPress(VK_RETURN);
  Pump();
  // This is asserted because the field and Post checks below only make sense while the record is
  // still being inserted.
  ASSERT_EQ(Data->State(), dsInsert);
  EXPECT_EQ(Data->FieldByName("Plain")->AsString(), "first");
  Data->Post();
  EXPECT_EQ(Data->RecordCount(), 1);
}

TEST_F(GridTypingTest, TextTypedBeforeTheWheelLoadsTheNextWindowIsPosted) {
  Data = New<TMemDataSet>(Form);
  Data->FieldDefs()->Add("Id", ftInteger);
  Data->FieldDefs()->Add("Plain", ftString, 20);
  Data->Open();
  // There are 1000 records, ten times the partial-load buffer set below, so the grid holds only a
  // window of them.
  for (int R = 1; R <= 1000; ++R) {
    Data->Append();
    Data->FieldByName("Id")->SetAsInteger(R);
    Data->FieldByName("Plain")->SetAsString("plain" + std::to_string(R));
    Data->Post();
  }
  Source = New<TDataSource>(Form);
  Source->SetDataSet(Data);
  Grid = New<TTestGrid>(Form);
  Grid->SetBounds(0, 0, 400, 200);
  Grid->SetParent(Form);
  Grid->SetOptions(DefaultGridOptions + TzvDBGridOptions{egoCanNavigation});
  Grid->SetPartialLoad(true);
  Grid->SetPartialLoadBufferCount(100);
  AddColumn("Id");
  AddColumn("Plain");
  Grid->SetKeyField("Id");
  Grid->SetDataSource(Source);
  // Record 500 is made current before the grid's window is loaded, and it is the record the typed
  // text is checked on.
  Data->Locate("Id", 500, {});
  Pump();
  Grid->PartialLoadRecords(0, 0, false);
  Pump();
  // Before is the size of the loaded window; a larger count later shows that the wheel loaded the
  // next one.
  int Before = Grid->Count();
  Grid->SetFocus();
  Grid->SetFocusedColumn(1);
  Pump();
  THeadless::TypeText("typed");
  Pump();
  // Typing alone opened the editor. Enter is never pressed, so only the window load can post the
  // text.
  ASSERT_EQ(Grid->State(), tlsEditing);
  TRect Cell{};
  Grid->GetCellRect(Grid->FocusedNode(), 1, Cell);
  TPoint P = Grid->ClientToScreen({Cell.Left + 5, Cell.Top + 5});
  // The pointer rests on the edited cell so that the wheel messages reach the grid.
  THeadless::MouseMove(P.X, P.Y);
  // The wheel turns one notch down (-120) at a time, for at most 100 notches, until the count
  // grows.
  for (int I = 0; I < 100 && Grid->Count() == Before; ++I) {
    THeadless::Wheel(-120);
    Pump();
  }
  ASSERT_GT(Grid->Count(), Before) << "the next window loaded";
  // Browse state together with the stored text shows that the edit was posted rather than
  // cancelled.
  EXPECT_EQ(Data->State(), dsBrowse);
  ASSERT_TRUE(Data->Locate("Id", 500, {}));
  EXPECT_EQ(Data->FieldByName("Plain")->AsString(), "typed");
}
