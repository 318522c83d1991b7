// The focused row and the table's current record in step, both ways, on the sample table: clicks and keys
// move the table, code and other components move it back, a second table component changes the file.

#include <atomic>
#include <filesystem>

#include <unistd.h>

#include "GridFixture.h"
#include "platform/db/Table.h"
#include "platform/db/paradox/SampleTable.h"

namespace {

class SyncTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    static std::atomic<int> Counter{0};
    // The process id and a per-process counter give each test its own folder under the current
    // directory, so tables from different tests never share a file.
    Folder = (std::filesystem::current_path() /
              ("grid-sync-" + std::to_string(getpid()) + "-" + std::to_string(Counter++)))
                 .string();
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directories(Folder);
    MakeSampleTable(Folder);
    Table = OpenTable("Table1");
    Source = New<TDataSource>(Form);
    Source->SetDataSet(Table);
  }
  void TearDown() override {
    GridTest::TearDown();
    std::error_code Ignored;
    std::filesystem::remove_all(Folder, Ignored);
  }
  // Each call opens another table component on the same Data.db; a second one lets the file change
  // without the grid's table seeing it.
  TTable* OpenTable(const std::string& Name) {
    auto* T = New<TTable>(Form);
    T->SetName(Name);
    T->SetDatabaseName(Folder);
    T->SetTableName("Data.db");
    T->Open();
    return T;
  }
  // Builds a grid with Pr_id and Pr_name columns keyed on Pr_id. It is bound to On when that is
  // given, otherwise to the fixture's Source. Left places a second grid beside the first.
  TTestGrid* MakeSyncGrid(TzvDBGridOptions Extra = {}, TDataSource* On = nullptr, int Left = 0) {
    auto* G = New<TTestGrid>(Form);
    G->SetBounds(Left, 0, 280, 300);
    G->SetParent(Form);
    G->SetOptions(DefaultGridOptions + TzvDBGridOptions{egoCanNavigation, egoLoadAllRecords} + Extra);
    for (const char* Name : {"Pr_id", "Pr_name"}) {
      TzvDBTreeListColumn* C = G->CreateNamedColumn(TzvDBGridColumn::StaticClass(), Form);
      C->SetFieldName(Name);
    }
    G->SetKeyField("Pr_id");
    G->SetDataSource(On ? On : Source);
    Pump();
    return G;
  }
  void ClickRow(TCustomzvDBGrid* G, int Row) {
    TRect R;
    G->GetNodeRect(G->GetVisibleNode(Row), R);
    // Clicks 40 pixels right of the row's left edge, at half its height, converted to screen
    // coordinates for the headless click.
    TPoint P = G->ClientToScreen({R.Left + 40, (R.Top + R.Bottom) / 2});
    THeadless::Click(P.X, P.Y);
    Pump();
  }
  // The node's key, compared with the table's current Pr_id to check that the two are in step.
  static Variant KeyOf(TzvTreeListNode* Node) { return static_cast<TzvDBGridNode*>(Node)->Key(); }
  Variant CurrentKey() { return Table->FieldByName("Pr_id")->Value(); }
  std::vector<TzvTreeListNode*> Roots(TCustomzvDBGrid* G) { return {G->RootNodes().begin(), G->RootNodes().end()}; }

  std::string Folder;
  TTable* Table = nullptr;
};

TEST_F(SyncTest, TheGridFollowsTheTableMovedFromCode) {
  Grid = MakeSyncGrid();
  ASSERT_EQ(Grid->Count(), 30);
  struct TStep {
    const char* Name;
    std::function<void()> Move;
    bool SameNodes;  // a scroll only refocuses; a change reloads (no smart refresh)
  };
  const TStep Steps[] = {
      {"Next", [&] { Table->Next(); }, true},
      {"MoveBy", [&] { Table->MoveBy(5); }, true},
      {"Locate", [&] { Table->Locate("Pr_id", 17, {}); }, false},
      {"Last", [&] { Table->Last(); }, false},
      {"Prior", [&] { Table->Prior(); }, true},
  };
  for (const TStep& S : Steps) {
    SCOPED_TRACE(S.Name);
    std::vector<TzvTreeListNode*> Before = Roots(Grid);
    MarkRoots(Grid);
    S.Move();
    Pump();
    EXPECT_EQ(KeyOf(Grid->FocusedNode()), CurrentKey());
    // MarkedRoots must equal the full count when the move kept the grid's nodes, and must be 0
    // after a reload.
    EXPECT_EQ(MarkedRoots(Grid), S.SameNodes ? Grid->Count() : 0);
    if (S.SameNodes) {
      EXPECT_EQ(Roots(Grid), Before);
    }
  }
}

TEST_F(SyncTest, ClickingARowMovesTheTableByIndexOrByKey) {
  for (bool UseLocate : {false, true}) {
    SCOPED_TRACE(UseLocate ? "locate" : "by rows");
    Grid = MakeSyncGrid(UseLocate ? TzvDBGridOptions{egoUseLocate} : TzvDBGridOptions{});
    Grid->SetFocus();
    // The first click focuses row 0 before the handler is attached, so only the move to row 2 is
    // counted.
    ClickRow(Grid, 0);
    int Moved = 0;
    Grid->OnChangeNode = [&](TObject*, TzvTreeListNode*, TzvTreeListNode*) { ++Moved; };
    ClickRow(Grid, 2);
    EXPECT_EQ(Moved, 1);
    EXPECT_EQ(Grid->FocusedNode(), Grid->GetVisibleNode(2));
    EXPECT_EQ(CurrentKey(), KeyOf(Grid->FocusedNode()));
    // A click while the table is being edited posts the change first.
    Table->Edit();
    Table->FieldByName("Pr_name")->SetAsString("Renamed");
    Variant Edited = CurrentKey();
    ClickRow(Grid, 5);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(CurrentKey(), KeyOf(Grid->FocusedNode()));
    ASSERT_TRUE(Table->Locate("Pr_id", Edited, {}));
    EXPECT_EQ(Table->FieldByName("Pr_name")->AsString(), "Renamed");
    Grid->Free();
    Grid = nullptr;
  }
}

TEST_F(SyncTest, AMoveByRowsChecksTheKeyWhenTheFileChangedUnseen) {
  Grid = MakeSyncGrid();
  Grid->SetFocus();
  ClickRow(Grid, 0);
  TTable* Other = OpenTable("Table2");
  // The program holds the grid's table still while another component deletes a record before row 4.
  Table->DisableControls();
  ASSERT_TRUE(Other->Locate("Pr_id", KeyOf(Grid->GetVisibleNode(1)), {}));
  Other->Delete();
  Variant Clicked = KeyOf(Grid->GetVisibleNode(4));
  ClickRow(Grid, 4);
  EXPECT_EQ(CurrentKey(), Clicked) << "record indexes alone would land one record further";
  Table->EnableControls();
  Pump();
  // After controls are enabled again, the grid keeps its focus on the clicked record.
  EXPECT_EQ(KeyOf(Grid->FocusedNode()), Clicked);
}

TEST_F(SyncTest, TwoGridsOnOneTableTheOtherFollowsALocateWithoutReloading) {
  Grid = MakeSyncGrid();
  // The second grid uses egoUseLocate and sits 300 pixels to the right of the first, on the same
  // Source.
  TTestGrid* Locating = MakeSyncGrid({egoUseLocate}, nullptr, 300);
  Locating->SetFocus();
  std::vector<TzvTreeListNode*> Before = Roots(Grid);
  MarkRoots(Grid);
  ClickRow(Locating, 7);
  EXPECT_EQ(CurrentKey(), KeyOf(Locating->FocusedNode()));
  EXPECT_EQ(KeyOf(Grid->FocusedNode()), CurrentKey());
  // The first grid follows the locate by refocusing; its marked roots and node list are unchanged.
  EXPECT_EQ(MarkedRoots(Grid), Grid->Count()) << "the following grid kept its nodes";
  EXPECT_EQ(Roots(Grid), Before);
}

TEST_F(SyncTest, InsertAndAppendFromCodePlaceThePendingNode) {
  struct TInsertCase {
    bool Append;
    int FocusRow;
    int NewRow;  // the new node's row
  };
  // An insert at row 3 puts the pending node at row 3, an append puts it after the 30 rows at
  // index 30, and an insert at row 0 puts it first.
  for (TInsertCase C : {TInsertCase{false, 3, 3}, TInsertCase{true, 3, 30}, TInsertCase{false, 0, 0}}) {
    SCOPED_TRACE(std::string(C.Append ? "append" : "insert") + " at " + std::to_string(C.FocusRow));
    Grid = MakeSyncGrid();
    Table->First();
    Table->MoveBy(C.FocusRow);
    Pump();
    if (C.Append)
      Table->Append();
    else
      Table->Insert();
    Pump();
    // While the record is pending, the grid shows one extra node.
    ASSERT_EQ(Grid->Count(), 31);
    EXPECT_EQ(Grid->PendingNode(), Grid->Items(C.NewRow));
    EXPECT_EQ(Grid->FocusedNode(), Grid->PendingNode());
    Table->FieldByName("Pr_id")->SetAsInteger(1000);
    Table->FieldByName("Pr_parent")->SetAsInteger(1000);
    Table->FieldByName("Pr_name")->SetAsString("New");
    Table->Post();
    Pump();
    // Posting turns the pending node into a normal one: the count stays 31, there is no pending
    // node, and the focus is on key 1000.
    EXPECT_EQ(Grid->Count(), 31);
    EXPECT_EQ(Grid->PendingNode(), nullptr);
    EXPECT_EQ(KeyOf(Grid->FocusedNode()), Variant(1000));
    Table->Delete();
    Pump();
    EXPECT_EQ(Grid->Count(), 30);
    Grid->Free();
    Grid = nullptr;
  }
}

TEST_F(SyncTest, ASmartRefreshRefillsOnlyTheChangedRecordsNode) {
  for (bool Smart : {false, true}) {
    SCOPED_TRACE(Smart ? "smart" : "plain");
    Grid = MakeSyncGrid(Smart ? TzvDBGridOptions{egoSmartRefresh} : TzvDBGridOptions{});
    // Focuses record 5 before the rename, so the focused node is the one that changes.
    Table->Locate("Pr_id", 5, {});
    Pump();
    std::vector<TzvTreeListNode*> Before = Roots(Grid);
    MarkRoots(Grid);
    std::string OtherText = Grid->GetNodeText(Grid->Items(0), 1);
    // Renaming as the data-aware tree does: edit, write, post.
    Table->Edit();
    Table->FieldByName("Pr_name")->SetAsString("Renamed");
    Table->Post();
    Pump();
    EXPECT_EQ(Grid->GetNodeText(Grid->FocusedNode(), 1), "Renamed");
    EXPECT_EQ(KeyOf(Grid->FocusedNode()), Variant(5));
    EXPECT_EQ(MarkedRoots(Grid), Smart ? Grid->Count() : 0) << "only a smart refresh keeps the nodes";
    if (Smart) {
      EXPECT_EQ(Roots(Grid), Before);
    }
    // Row 0's text is the same in both modes; only the renamed record's node differs.
    EXPECT_EQ(Grid->GetNodeText(Grid->Items(0), 1), OtherText);
    Grid->Free();
    Grid = nullptr;
  }
}

TEST_F(SyncTest, OnChangeNodeExReportsOnceForAMoveAndNeverForNothing) {
  // With egoUseLocate the table follows the focus by a locate, which reports a change of the data set.
  for (bool Locate : {false, true}) {
    SCOPED_TRACE(Locate ? "egoUseLocate" : "moving by distance");
    Grid = MakeSyncGrid(Locate ? TzvDBGridOptions{egoUseLocate} : TzvDBGridOptions{});
    Grid->SetFocus();
    ClickRow(Grid, 0);
    int Reports = 0;
    Grid->OnChangeNodeEx = [&](TObject*) { ++Reports; };
    struct TInput {
      const char* Name;
      std::function<void()> Act;
      int Reports;
    };
    const TInput Inputs[] = {
        {"Up at the first row", [] { THeadless::KeyPress(VK_UP); }, 0},
        {"Down", [] { THeadless::KeyPress(VK_DOWN); }, 1},
        {"click on another row", [&] { ClickRow(Grid, 4); }, 1},
        {"click on the same row", [&] { ClickRow(Grid, 4); }, 0},
        {"Right", [] { THeadless::KeyPress(VK_RIGHT); }, 0},
        {"Up", [] { THeadless::KeyPress(VK_UP); }, 1},
    };
    for (const TInput& I : Inputs) {
      SCOPED_TRACE(I.Name);
      Reports = 0;
      I.Act();
      Pump();
      EXPECT_EQ(Reports, I.Reports);
    }
    EXPECT_EQ(CurrentKey(), KeyOf(Grid->FocusedNode()));
    Grid->Free();
    Grid = nullptr;
  }
}

}  // namespace
