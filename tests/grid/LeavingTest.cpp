// Leaving the grid for another control with a record being inserted, and double clicks on its rows.

#include "platform/db/DBError.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Input.h"
#include "platform/win/Keys.h"
#include "tests/grid/GridFixture.h"

namespace {

// Four records in a 300-wide grid with an edit at x 320, so that clicking the edit takes the focus
// away from the grid.
class GridLeavingTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    MakeData(4);
    MakeGrid({"Id", "Plain"}, 300, 200);
    Other = New<TEdit>(Form);
    Other->SetBounds(320, 10, 100, 22);
    Other->SetParent(Form);
    Other->OnEnter = [this](TObject*) { ++OtherEntered; };
    // Each exception the application reports is recorded together with whether the grid held the
    // focus at that moment.
    Application->OnException = [this](TObject*, const std::exception& E) {
      Errors.push_back(E.what());
      FocusInGridAtError.push_back(Grid->IsFocusInside());
    };
    Grid->SetFocus();
    Pump();
  }
  void TearDown() override {
    // The handler captures this fixture, so it is removed before the fixture goes away.
    Application->OnException = nullptr;
    GridTest::TearDown();
  }
  // Insert is pressed on the last record; an empty Typed leaves the new record untouched.
  void StartInsert(const std::string& Typed) {
    Data->Last();
    Pump();
    THeadless::KeyPress(VK_INSERT);
    Pump();
    ASSERT_EQ(Data->State(), dsInsert);
    THeadless::TypeText(Typed);
    Pump();
  }
  void ClickOther() {
    TPoint P = Other->ClientToScreen({10, 10});
    // The wait keeps this click from counting as the second half of a double click.
    THeadless::RunFor(GetDoubleClickTime() + 1);
    THeadless::Click(P.X, P.Y);
    Pump();
  }
  TEdit* Other = nullptr;
  int OtherEntered = 0;
  std::vector<std::string> Errors;
  std::vector<bool> FocusInGridAtError;
};

}  // namespace

TEST_F(GridLeavingTest, AnUntouchedInsertIsCancelledAndATypedOnePosted) {
  struct Case {
    const char* Name;
    bool CancelOnExit;
    const char* Typed;
    TDataSetState State;
    int Records;
  };
  // Untouched with egoCancelOnExit: cancelled, still 4 records. Untouched without it: stays in
  // insert. Typed 77: posted, 5 records.
  const Case Cases[] = {
      {"untouched, cancel on exit", true, "", dsBrowse, 4},
      {"untouched, kept", false, "", dsInsert, 4},
      {"typed", true, "77", dsBrowse, 5},
  };
  // With Needed required, the typed case could not post; the next test relies on it being
  // required.
  Data->FieldByName("Needed")->SetRequired(false);
  for (const Case& C : Cases) {
    Grid->SetOptions(C.CancelOnExit ? Grid->Options() + TzvDBGridOptions{egoCancelOnExit}
                                    : Grid->Options() - TzvDBGridOptions{egoCancelOnExit});
    Grid->SetFocus();
    Pump();
    StartInsert(C.Typed);
    ClickOther();
    EXPECT_TRUE(Other->Focused()) << C.Name;
    EXPECT_EQ(Data->State(), C.State) << C.Name;
    EXPECT_EQ(Data->RecordCount(), C.Records) << C.Name;
    // This returns the kept insert to browse before the next case starts.
    Data->Cancel();
  }
  EXPECT_TRUE(Data->Locate("Id", 77, {}));
  EXPECT_EQ(Grid->Count(), 5);
  EXPECT_TRUE(Errors.empty());
}

TEST_F(GridLeavingTest, APostFailingOnARequiredFieldKeepsTheFocusInTheGrid) {
  // Needed is still required here, so posting the typed 77 fails when the edit is clicked.
  StartInsert("77");
  ClickOther();
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_NE(Errors[0].find("Needed"), std::string::npos) << Errors[0];
  EXPECT_EQ(FocusInGridAtError, std::vector<bool>{true});
  EXPECT_TRUE(Grid->IsFocusInside());
  EXPECT_FALSE(Other->Focused());
  EXPECT_EQ(OtherEntered, 0);
  EXPECT_EQ(Data->State(), dsInsert);
  EXPECT_EQ(Data->FieldByName("Id")->AsInteger(), 77);
}

TEST_F(GridLeavingTest, ADoubleClickOnARecordRowReachesDblClickOnlyWithTheOption) {
  Grid->SetOptions(Grid->Options() - TzvDBGridOptions{egoImmediateEditor});
  int Fired = 0;
  Grid->OnDblClick = [&](TObject*) { ++Fired; };
  for (bool On : {false, true}) {
    Grid->SetOptions(On ? Grid->Options() + TzvDBGridOptions{egoDblClick}
                        : Grid->Options() - TzvDBGridOptions{egoDblClick});
    Fired = 0;
    TRect R{};
    // Column 1 of node 2, clicked 5 px in from the cell's left edge.
    Grid->GetCellRect(Grid->Node(2), 1, R);
    TPoint P = Grid->ClientToScreen({R.Left + 5, (R.Top + R.Bottom) / 2});
    THeadless::RunFor(GetDoubleClickTime() + 1);
    THeadless::DoubleClick(P.X, P.Y);
    Pump();
    // Waiting past the double-click time and pumping gives any click-again timer the chance to
    // fire; the check below shows it started no edit.
    THeadless::RunFor(GetDoubleClickTime() + 10);
    Pump();
    EXPECT_EQ(Fired, On ? 1 : 0) << On;
    EXPECT_NE(Grid->State(), tlsEditing) << "the click-again timer was stopped";
    EXPECT_EQ(Grid->FocusedNode(), Grid->Node(2));
  }
}

// Tab without egoTabs is the form's key: with another control to go to, the edit ends and is posted as the
// grid is left; with the grid the only stop, the grid keeps the focus and so does its editor, text and all.
TEST_F(GridLeavingTest, TabWithoutTabsLeavesWithTheEditPostedOrKeepsTheEditor) {
  ASSERT_FALSE(Grid->Options().Contains(egoTabs));
  for (bool OtherIsAStop : {true, false}) {
    SCOPED_TRACE(OtherIsAStop ? "another control" : "the grid alone");
    Other->SetTabStop(OtherIsAStop);
    OtherEntered = 0;
    Grid->SetFocus();
    Pump();
    TRect R{};
    Grid->GetCellRect(Grid->Node(1), 1, R);
    TPoint P = Grid->ClientToScreen({R.Left + 5, (R.Top + R.Bottom) / 2});
    THeadless::RunFor(GetDoubleClickTime() + 1);
    THeadless::Click(P.X, P.Y);
    Pump();
    // Read after the click, which moved the dataset to node 1's record.
    const int Id = Data->FieldByName("Id")->AsInteger();
    THeadless::TypeText("rev3");
    Pump();
    ASSERT_EQ(Grid->State(), tlsEditing);
    THeadless::KeyPress(VK_TAB);
    Pump();
    if (OtherIsAStop) {
      EXPECT_TRUE(Other->Focused());
      EXPECT_EQ(OtherEntered, 1);
      EXPECT_NE(Grid->State(), tlsEditing);
      EXPECT_EQ(Data->State(), dsBrowse);
    } else {
      TzvInplaceEdit* Editor = Grid->InplaceEditor();
      ASSERT_NE(Editor, nullptr);
      EXPECT_EQ(Grid->State(), tlsEditing);
      EXPECT_TRUE(IsWindowVisible(Editor->Handle()));
      EXPECT_EQ(GetFocus(), Editor->Handle()) << "typing reaches the editor shown over the cell";
      // Typing goes on in the editor; Left moves its caret, Down ends the edit and posts the record.
      THeadless::TypeText("!");
      THeadless::KeyPress(VK_LEFT);
      THeadless::KeyPress(VK_DOWN);
      Pump();
      EXPECT_EQ(Data->State(), dsBrowse);
      EXPECT_EQ(OtherEntered, 0);
    }
    ASSERT_TRUE(Data->Locate("Id", Id, {}));
    // The grid-alone case keeps the "!" typed after the Tab.
    EXPECT_EQ(Data->FieldByName("Plain")->AsString(), OtherIsAStop ? "rev3" : "rev3!");
    EXPECT_TRUE(Errors.empty()) << Errors.front();
  }
}
