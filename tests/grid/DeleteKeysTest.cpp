// Ctrl+Delete in the grid: the question asked, one record or every selected one, records that refuse to
// go, and the table's batch that makes one Ctrl+Delete one commit.

#include <filesystem>

#include <unistd.h>

#include "platform/db/DBError.h"
#include "platform/db/Table.h"
#include "platform/db/paradox/SampleTable.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Input.h"
#include "platform/win/Keys.h"
#include "platform/win/System.h"
#include "tests/grid/GridFixture.h"

namespace {

// Collects the exceptions and the dialog questions a delete produces, and can build a grid over a
// Paradox sample table kept in a temporary folder named per process.
class GridDeleteKeysTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    // Exceptions that reach the application are collected in Errors instead of being shown.
    Application->OnException = [this](TObject*, const std::exception& E) { Errors.push_back(E.what()); };
  }
  void TearDown() override {
    // The responder and the exception handler are removed before the base teardown. The sample
    // folder is removed last, with any removal error ignored.
    SetMessageDialogResponder(nullptr);
    Application->OnException = nullptr;
    GridTest::TearDown();
    std::error_code Ignored;
    if (!Folder.empty()) std::filesystem::remove_all(Folder, Ignored);
  }
  void Answer(TModalResult Result) {
    // Every dialog shown from here on is recorded in Asked and answered with Result, with no user
    // involved.
    SetMessageDialogResponder([this, Result](const TMessageDialogInfo& Info) {
      Asked.push_back(Info);
      return Result;
    });
  }
  // Focuses the row of the record whose key field is Key and presses Ctrl+Delete.
  void CtrlDeleteOn(const char* KeyField, int Key) {
    ASSERT_TRUE(DataSet()->Locate(KeyField, Key, {}));
    Grid->SetFocus();
    Pump();
    THeadless::KeyPress(VK_DELETE, THeadless::Ctrl);
    Pump();
  }
  // Selection entries by bookmark, as a user's selection makes them.
  void Select(const char* KeyField, std::initializer_list<int> Keys) {
    Grid->SelectionList()->Clear();
    for (int Key : Keys) {
      ASSERT_TRUE(DataSet()->Locate(KeyField, Key, {}));
      // The bookmark is taken at the located record, so each entry matches the row of its key.
      Grid->AddSelectionEntry(DataSet()->Bookmark(), Grid->FindKeyNode(Key));
    }
  }
  TDataSet* DataSet() { return Source->DataSet(); }
  std::vector<int> Keys(TDataSet* D, const char* KeyField) {
    std::vector<int> Result;
    for (D->First(); !D->Eof(); D->Next()) Result.push_back(D->FieldByName(KeyField)->AsInteger());
    return Result;
  }
  TTable* OpenSample(const std::string& Name = "Table1") {
    // The sample table is made once per test; later calls open another component on the same file.
    if (Folder.empty()) {
      Folder = (std::filesystem::temp_directory_path() / ("grid-delete-" + std::to_string(getpid()))).string();
      std::filesystem::remove_all(Folder);
      std::filesystem::create_directories(Folder);
      MakeSampleTable(Folder);
    }
    auto* T = New<TTable>(Form);
    T->SetName(Name);
    T->SetDatabaseName(Folder);
    T->SetTableName("Data.db");
    T->Open();
    return T;
  }
  TTestGrid* MakeTableGrid(TTable* T, TzvDBGridOptions Extra = {}) {
    Source = New<TDataSource>(Form);
    Source->SetDataSet(T);
    Grid = New<TTestGrid>(Form);
    Grid->SetBounds(0, 0, 400, 300);
    Grid->SetParent(Form);
    Grid->SetOptions(DefaultGridOptions + TzvDBGridOptions{egoLoadAllRecords} + Extra);
    AddColumn("Pr_id");
    AddColumn("Pr_name");
    // With Pr_id as the grid's key field, FindKeyNode can find rows by Pr_id.
    Grid->SetKeyField("Pr_id");
    Grid->SetDataSource(Source);
    Pump();
    return Grid;
  }
  std::vector<TMessageDialogInfo> Asked;
  std::vector<std::string> Errors;
  std::string Folder;
};

// Inclusive range: Range(1, 5) gives 1, 2, 3, 4, 5.
std::vector<int> Range(int From, int To) {
  std::vector<int> R;
  for (int I = From; I <= To; ++I) R.push_back(I);
  return R;
}

}  // namespace

TEST_F(GridDeleteKeysTest, CtrlDeleteAsksAndDeletesTheFocusedRecordOrTheSelection) {
  MakeData(6);
  MakeGrid({"Id", "Name"});
  struct Case {
    const char* Name;
    std::vector<int> Selected;
    TModalResult Answer;
    bool Confirm;
    const char* Question;  // nullptr: no question
    std::vector<int> Left;
  };
  // The cases run in order on one dataset. With nothing selected, OK deletes the focused record 3.
  // With 1, 5 and 6 selected, OK deletes those three. Without confirmation, the focused record 4
  // goes without a question, which leaves only 2.
  const Case Cases[] = {
      {"one, cancel", {}, mrCancel, true, "Delete record?", {1, 2, 3, 4, 5, 6}},
      {"one, ok", {}, mrOk, true, "Delete record?", {1, 2, 4, 5, 6}},
      {"three, cancel", {1, 5, 6}, mrCancel, true, "Delete all selected records?", {1, 2, 4, 5, 6}},
      {"three, ok", {1, 5, 6}, mrOk, true, "Delete all selected records?", {2, 4}},
      {"no confirmation", {}, mrCancel, false, nullptr, {2}},
  };
  for (const Case& C : Cases) {
    Grid->SetOptions(C.Confirm ? Grid->Options() + TzvDBGridOptions{egoConfirmDelete}
                               : Grid->Options() - TzvDBGridOptions{egoConfirmDelete});
    // The selection is cleared first, then entries are added directly for the case's keys.
    Select("Id", std::initializer_list<int>{});
    for (int Key : C.Selected) {
      ASSERT_TRUE(Data->Locate("Id", Key, {}));
      Grid->AddSelectionEntry(Data->Bookmark(), Grid->FindKeyNode(Key));
    }
    Asked.clear();
    Answer(C.Answer);
    // In the selection cases the focus is on 2, which is not selected, so the delete acts on the
    // selection and not on the focused record.
    CtrlDeleteOn("Id", C.Selected.empty() ? (C.Confirm ? 3 : 4) : 2);
    if (C.Question) {
      ASSERT_EQ(Asked.size(), 1u) << C.Name;
      EXPECT_EQ(Asked[0].Text, C.Question) << C.Name;
      EXPECT_EQ(Asked[0].Caption, "Confirm");
      EXPECT_EQ(Asked[0].Icon, MB_ICONQUESTION);
      EXPECT_EQ(Asked[0].Owner, Grid->Handle());
      EXPECT_EQ(Asked[0].Results, (std::vector<TModalResult>{mrOk, mrCancel}));
    } else {
      EXPECT_TRUE(Asked.empty()) << C.Name;
    }
    EXPECT_EQ(Keys(Data, "Id"), C.Left) << C.Name;
    EXPECT_EQ(Grid->Count(), int(C.Left.size())) << C.Name;
    // The emptied selection is checked only after a confirmed delete of several records.
    if (C.Answer == mrOk && C.Selected.size() > 1) {
      EXPECT_EQ(Grid->SelectionList()->Count(), 0) << C.Name;
      // The selection's storage goes with it.
      EXPECT_EQ(Grid->SelectionList()->Capacity(), 0) << C.Name;
    }
  }
  EXPECT_TRUE(Errors.empty());
}

TEST_F(GridDeleteKeysTest, NothingIsAskedOrDeletedWhereNothingCanGo) {
  MakeData(3);
  MakeGrid({"Id", "Name"});
  Answer(mrOk);
  // On a read-only dataset, Ctrl+Delete asks nothing and deletes nothing.
  Data->SetReadOnly(true);
  Pump();
  CtrlDeleteOn("Id", 2);
  EXPECT_EQ(Keys(Data, "Id"), (std::vector<int>{1, 2, 3}));
  Data->SetReadOnly(false);
  Pump();
  // An emptied dataset: the editor is read-only without egoCanInsert, the dataset empty with it.
  for (int Key : {1, 2, 3}) {
    ASSERT_TRUE(Data->Locate("Id", Key, {}));
    Data->Delete();
  }
  Pump();
  // Ctrl+Delete on the emptied dataset is tried both without and with egoCanInsert.
  for (bool CanInsert : {false, true}) {
    Grid->SetOptions(CanInsert ? Grid->Options() + TzvDBGridOptions{egoCanInsert}
                               : Grid->Options() - TzvDBGridOptions{egoCanInsert});
    Grid->SetFocus();
    THeadless::KeyPress(VK_DELETE, THeadless::Ctrl);
    Pump();
  }
  EXPECT_TRUE(Asked.empty());
  EXPECT_TRUE(Errors.empty());
}

TEST_F(GridDeleteKeysTest, ARefusingRecordStopsTheDeletesOrIsPassedOver) {
  struct Case {
    const char* Name;
    bool Table;
    bool GoOn;
    std::vector<int> Left;
  };
  // Entries go last to first: 6, then 4 (refused), then 2.
  const Case Cases[] = {
      {"memory, stop", false, false, {1, 2, 3, 4, 5}},
      {"memory, go on", false, true, {1, 3, 4, 5}},
      {"table, stop", true, false, Range(1, 5)},
      {"table, go on", true, true, {1, 3, 4, 5}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case starts with a new application and a new form, so no handlers or components remain
    // from the previous case.
    RenewApplication();
    Form = New<TTestGridForm>(Application);
    Form->SetBounds(50, 50, 600, 400);
    Form->Show();
    Application->OnException = [this](TObject*, const std::exception& E) { Errors.push_back(E.what()); };
    Errors.clear();
    TDataSet* D;
    TTable* T = nullptr;
    const char* KeyField = C.Table ? "Pr_id" : "Id";
    if (C.Table) {
      // The table cases begin from a fresh sample file, so the previous case's deletes do not
      // carry over.
      if (!Folder.empty()) std::filesystem::remove_all(Folder);
      Folder.clear();
      T = OpenSample();
      // Keep the first six records only.
      for (T->Last(); T->FieldByName("Pr_id")->AsInteger() > 6;) T->Delete();
      MakeTableGrid(T);
      D = T;
    } else {
      Source = nullptr;
      MakeData(5);
      MakeGrid({"Id", "Name"});
      Data->Append();
      Data->FieldByName("Id")->SetAsInteger(6);
      // Needed is filled in so that the sixth record can be posted.
      Data->FieldByName("Needed")->SetAsString("n");
      Data->Post();
      D = Data;
    }
    // Without confirmation nothing is asked. egoExtMultiSelect is the option under which the
    // refused record is passed over instead of stopping the deletes.
    Grid->SetOptions(Grid->Options() - TzvDBGridOptions{egoConfirmDelete} +
                     (C.GoOn ? TzvDBGridOptions{egoExtMultiSelect} : TzvDBGridOptions{}));
    std::vector<bool> InBatch;
    // For the table, this records whether each delete runs inside the batch, and it refuses record
    // 4 with an EDatabaseError.
    D->BeforeDelete = [&, KeyField](TDataSet* Set) {
      if (T) InBatch.push_back(T->InBatch());
      if (Set->FieldByName(KeyField)->AsInteger() == 4) throw EDatabaseError("record 4 stays");
    };
    Select(KeyField, {2, 4, 6});
    CtrlDeleteOn(KeyField, 3);
    D->BeforeDelete = nullptr;
    // In every case the error reaches the application once, the selection is emptied and record 3
    // is current again. Stopping deletes only 6, after two BeforeDelete calls; going on also
    // deletes 2, after three calls.
    EXPECT_EQ(Errors, std::vector<std::string>{"record 4 stays"});
    EXPECT_EQ(Grid->SelectionList()->Count(), 0);
    EXPECT_EQ(D->FieldByName(KeyField)->AsInteger(), 3) << "the focused record again";
    EXPECT_EQ(Keys(D, KeyField), C.Left);
    EXPECT_EQ(Grid->Count(), int(C.Left.size()));
    if (T) {
      EXPECT_FALSE(T->InBatch());
      EXPECT_EQ(InBatch, std::vector<bool>(C.GoOn ? 3 : 2, true)) << "every delete inside the one batch";
      // What was committed is what a fresh component reads.
      TTable* Again = OpenSample("Again");
      EXPECT_EQ(Keys(Again, "Pr_id"), C.Left);
    }
  }
}

TEST_F(GridDeleteKeysTest, ARowWhoseRecordAnotherComponentDeletedSaysSoAndDeletesNothing) {
  TTable* T = OpenSample();
  MakeTableGrid(T, {egoCanNavigation});
  Answer(mrOk);
  ASSERT_TRUE(T->Locate("Pr_id", 7, {}));
  Pump();
  TzvTreeListNode* Row = Grid->FocusedNode();
  ASSERT_EQ(static_cast<TzvDBGridNode*>(Row)->Key().AsInteger(), 7);
  // With controls disabled, the grid hears nothing of the changes below.
  T->DisableControls();
  // A second table component on the same file deletes record 7, which the grid still shows and
  // focuses.
  TTable* Other = OpenSample("Table2");
  ASSERT_TRUE(Other->Locate("Pr_id", 7, {}));
  Other->Delete();
  T->First();  // the grid, deaf meanwhile, still focuses the row of 7
  Grid->SetFocus();
  THeadless::KeyPress(VK_DELETE, THeadless::Ctrl);
  Pump();
  // The missing record is reported as a single error, and no question is answered into a delete.
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], "The record of the focused row no longer exists");
  T->EnableControls();
  Pump();
  // The count, taken once controls are enabled again, shows that Ctrl+Delete removed no record of
  // its own.
  EXPECT_EQ(Keys(T, "Pr_id").size(), 29u);
}
