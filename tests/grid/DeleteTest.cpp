// Deleting records from the grid: the confirmation and the delete of one row's record.

#include "grid/zvDBGridColumnClasses.h"
#include "platform/db/DBError.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/System.h"
#include "tests/grid/GridFixture.h"

namespace {

// Fixture that answers the grid's message dialogs itself and keeps each dialog it was asked.
class GridDeleteTest : public GridTest {
 protected:
  // The responder's lambda captures this fixture, so it is removed first; otherwise a later dialog
  // would call into a destroyed object.
  void TearDown() override {
    SetMessageDialogResponder(nullptr);
    GridTest::TearDown();
  }
  std::vector<TMessageDialogInfo> Asked;
  // From here on, every dialog is appended to Asked and answered with Result until another
  // responder replaces this one.
  void Answer(TModalResult Result) {
    SetMessageDialogResponder([this, Result](const TMessageDialogInfo& Info) {
      Asked.push_back(Info);
      return Result;
    });
  }
  // Counts records by walking from First to Eof, so it leaves the cursor at Eof.
  int Ids() {
    int Count = 0;
    for (Data->First(); !Data->Eof(); Data->Next()) ++Count;
    return Count;
  }
};

}  // namespace

TEST_F(GridDeleteTest, TheConfirmationAsksOnTheGridAndCancelRefuses) {
  MakeData();
  MakeGrid({"Id", "Name"});
  struct Case {
    int Entries;
    TModalResult Result;
    const char* Text;
    bool Confirmed;
  };
  const Case Cases[] = {{0, mrOk, "Delete record?", true},
                        {0, mrCancel, "Delete record?", false},
                        {3, mrCancel, "Delete all selected records?", false},
                        {3, mrOk, "Delete all selected records?", true}};
  // Each case starts from an empty selection and an empty Asked, so each call should ask exactly
  // one dialog. With none selected it asks about one record, with three selected it asks about all
  // of them, and only mrOk confirms.
  for (const Case& C : Cases) {
    Grid->SelectionList()->Clear();
    for (int E = 0; E < C.Entries; ++E) Grid->AddSelectionEntry(std::to_string(E), Grid->Node(E));
    Asked.clear();
    Answer(C.Result);
    EXPECT_EQ(Grid->ConfirmDelete(), C.Confirmed) << C.Text;
    ASSERT_EQ(Asked.size(), 1u);
    const TMessageDialogInfo& Info = Asked[0];
    EXPECT_EQ(Info.Text, C.Text);
    EXPECT_EQ(Info.Caption, "Confirm");
    EXPECT_EQ(Info.Icon, MB_ICONQUESTION);
    EXPECT_TRUE(Info.IsMessageBox);
    EXPECT_EQ(Info.Owner, Grid->Handle());
    EXPECT_EQ(Info.Results, (std::vector<TModalResult>{mrOk, mrCancel}));
  }
  Grid->SelectionList()->Clear();
  Asked.clear();
  // Once egoConfirmDelete is removed, the delete counts as confirmed and no dialog is asked.
  Grid->SetOptions(Grid->Options() - TzvDBGridOptions{egoConfirmDelete});
  EXPECT_TRUE(Grid->ConfirmDelete());
  EXPECT_TRUE(Asked.empty());
}

TEST_F(GridDeleteTest, DeleteNodeRecordDeletesThatRowsRecord) {
  MakeData(4);
  MakeGrid({"Id", "Name"});
  TzvDBGridNode* Third = Grid->Node(2);
  // The key is read while the node still stands for its record. Pump lets the grid follow the
  // dataset before both counts fall from 4 to 3.
  Variant Key = Third->Key();
  Grid->DeleteNodeRecord(Third);
  Pump();
  EXPECT_EQ(Ids(), 3);
  EXPECT_FALSE(Data->Locate("Id", Key, {}));
  EXPECT_EQ(Grid->Count(), 3);
}

TEST_F(GridDeleteTest, AFailingDeleteClearsThePendingNodeAndPassesOn) {
  MakeData(3);
  MakeGrid({"Id", "Name"});
  // BeforeDelete throws, so the dataset refuses the delete. The grid must clear its pending node
  // and pass the error on, and all 3 records remain.
  Data->BeforeDelete = [](TDataSet*) { throw EDatabaseError("refused"); };
  EXPECT_THROW(Grid->DeleteNodeRecord(Grid->Node(1)), EDatabaseError);
  EXPECT_EQ(Grid->PendingNode(), nullptr);
  EXPECT_EQ(Ids(), 3);
}

TEST_F(GridDeleteTest, ARowWhoseRecordWentAwayDeletesNothing) {
  MakeData(4);
  MakeGrid({"Id", "Name"});
  ASSERT_NE(Grid->KeyFieldObject(), nullptr);
  TzvDBGridNode* Second = Grid->Node(1);
  // With controls disabled, the grid misses this delete and keeps Second's node, and 4 records
  // become 3. The grid's own delete then finds no record for that key and raises instead of
  // deleting another record.
  Data->DisableControls();
  ASSERT_TRUE(Data->Locate("Id", Second->Key(), {}));
  Data->Delete();  // behind the grid's back
  try {
    Grid->DeleteNodeRecord(Second);
    ADD_FAILURE() << "no error";
  } catch (const EDatabaseError& E) {
    EXPECT_STREQ(E.what(), "The record of the focused row no longer exists");
  }
  EXPECT_EQ(Ids(), 3);
  Data->EnableControls();
}
