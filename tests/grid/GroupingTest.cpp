// Group columns, filing records into group rows, regrouping without reading and the group rows' texts.

#include <functional>

#include "GroupFixture.h"
#include "platform/base/Guards.h"

namespace {

// Joins the field names of the group columns in group order, separated by single spaces. With no
// group columns it returns an empty string, which is what the "remove" and "clear" cases expect.
std::string GroupNames(TCustomzvDBGrid* Grid) {
  std::string S;
  for (int I = 0; I < Grid->GroupColumnCount(); ++I) S += (I ? " " : "") + Grid->GroupColumns(I)->FieldName();
  return S;
}

// Turns a sort mark into text so EXPECT_STREQ can compare it with the table. Any value other than
// csUp or csDown reads "none".
const char* SortName(TzvTreeListColumnSort S) { return S == csUp ? "up" : S == csDown ? "down" : "none"; }

}  // namespace

// Each case builds a fresh grid and runs its steps. It then checks the order of the group columns,
// whether City and Qty are visible, City's sort mark and how many group-list reloads were counted.
// Last, it checks that every column's GroupIndex matches its place in the group list.
TEST_F(GroupTest, GroupColumnOperationsGiveOrderVisibilitySortMarksAndReloads) {
  struct TCase {
    const char* Name;
    bool NotHide;
    std::function<void()> Run;
    const char* Groups;
    bool CityVisible, QtyVisible;
    const char* CitySort;
    int Reloads;
  };
  // With the default options, grouping hides the column and sorts it up. Each SetGroupIndex or
  // ClearGroupColumns call made outside a bracket counts one reload, so "insert before" (two
  // calls) expects 2 and "clear" (three calls) expects 3.
  const TCase Cases[] = {
      {"insert", false, [this] { Col("City")->SetGroupIndex(0); }, "City", false, true, "up", 1},
      {"insert kept visible", true, [this] { Col("City")->SetGroupIndex(0); }, "City", true, true, "up",
       1},
      {"insert before", false,
       [this] {
         Col("City")->SetGroupIndex(0);
         // Index 0 is taken by City, so Qty goes in at 0 and pushes City to 1, giving "Qty City".
         Col("Qty")->SetGroupIndex(0);
       },
       "Qty City", false, false, "up", 2},
      {"index past the end appends", false,
       [this] {
         Col("City")->SetGroupIndex(0);
         // Only one group exists, so index 7 is past the end and Qty is placed at 1, after City.
         Col("Qty")->SetGroupIndex(7);
       },
       "City Qty", false, false, "up", 2},
      {"remove", false,
       [this] {
         Col("City")->SetGroupIndex(0);
         // Index -1 ungroups City, which shows it again and drops its sort mark back to none.
         Col("City")->SetGroupIndex(-1);
       },
       "", true, true, "none", 2},
      {"move", false,
       [this] {
         Col("City")->SetGroupIndex(0);
         Col("Qty")->SetGroupIndex(1);
         // Moving City from 0 to 1 shifts Qty down to 0, so the order becomes "Qty City".
         Col("City")->SetGroupIndex(1);
       },
       "Qty City", false, false, "up", 3},
      {"clear", false,
       [this] {
         Col("City")->SetGroupIndex(0);
         Col("Qty")->SetGroupIndex(1);
         Grid->ClearGroupColumns();
       },
       "", true, true, "none", 3},
      {"one reload at a bracket's end", false,
       [this] {
         // The bracket holds back the reloads of both inserts: the count is still 0 inside and
         // becomes 1 at EndGroupUpdate.
         Grid->BeginGroupUpdate();
         Col("City")->SetGroupIndex(0);
         Col("Qty")->SetGroupIndex(1);
         EXPECT_EQ(Reloads, 0);
         Grid->EndGroupUpdate();
       },
       "City Qty", false, false, "up", 1},
      {"a sort-only change reloads nothing", false,
       [this] {
         Col("City")->SetGroupIndex(0);
         // Re-sorting a group column changes only its mark, so the count stays at the 1 from the
         // insert.
         Col("City")->SetSorted(csDown);
       },
       "City", false, true, "down", 1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // SetUp and TearDown are called by hand so that each case starts from a fresh fixture.
    SetUp();
    MakeGroupGrid();
    // egoNotHideColumn keeps a grouped column visible, which is why "insert kept visible" expects
    // City to still be shown.
    if (C.NotHide) Grid->SetOptionsEx(Grid->OptionsEx() + TzvDBGridOptionsEx{egoNotHideColumn});
    // The counter is reset after the grid is built, so only reloads caused by the case's own steps
    // are counted.
    Reloads = 0;
    C.Run();
    EXPECT_EQ(GroupNames(Grid), C.Groups);
    EXPECT_EQ(Col("City")->Visible(), C.CityVisible);
    EXPECT_EQ(Col("Qty")->Visible(), C.QtyVisible);
    EXPECT_STREQ(SortName(Col("City")->Sorted()), C.CitySort);
    EXPECT_EQ(Reloads, C.Reloads);
    for (int I = 0; I < Grid->ColumnCount(); ++I) {
      auto* Column = static_cast<TzvDBTreeListColumn*>(Grid->Columns(I));
      // -1 stands for a column that is not in the group list, which is the GroupIndex an ungrouped
      // column must report.
      int Place = -1;
      for (int G = 0; G < Grid->GroupColumnCount(); ++G)
        if (Grid->GroupColumns(G) == Column) Place = G;
      EXPECT_EQ(Column->GroupIndex(), Place) << Column->FieldName();
    }
    TearDown();
  }
  // This leaves a set-up fixture for the TearDown that the test framework runs after the body.
  SetUp();
}

// Each case prepares a column that must refuse grouping. SetGroupIndex(0) must then leave its
// index at -1 and leave the group list, its visibility and the tree's shape unchanged.
TEST_F(GroupTest, AColumnThatCannotBeGroupedKeepsIndexMinusOneAndNothingChanges) {
  struct TCase {
    const char* Name;
    std::function<TzvDBTreeListColumn*()> Prepare;
  };
  const TCase Cases[] = {
      {"disabled grouping",
       [this] {
         Col("Qty")->SetDisableGrouping(true);
         return Col("Qty");
       }},
      {"the only visible column",
       [this] {
         // All four other columns are hidden, so Qty is the only visible column, and grouping
         // would normally hide it.
         for (const char* F : {"Id", "City", "Day", "Name"}) Col(F)->SetVisible(false);
         return Col("Qty");
       }},
      {"a vetoing OnAddGroupColumn",
       [this] {
         // The handler refuses every column by setting Allow to false.
         Grid->OnAddGroupColumn = [](TObject*, TzvDBTreeListColumn*, bool& Allow) { Allow = false; };
         return Col("Qty");
       }},
      {"a second column on a grouped field",
       [this] {
         Col("City")->SetGroupIndex(0);
         // City is already grouped, so this second column on the same field is the one that is
         // tried.
         TzvDBTreeListColumn* Twin = AddColumn("City");
         return Twin;
       }},
      {"no field name",
       [this] {
         TzvDBTreeListColumn* Bare = AddColumn("");
         return Bare;
       }},
      {"a field the dataset lacks",
       [this] {
         TzvDBTreeListColumn* Missing = AddColumn("Nowhere");
         return Missing;
       }},
      {"default fields",
       [this] {
         TzvDBTreeListColumn* C = Col("Qty");
         Grid->SetDefaultFields(true);
         // After the switch to default fields, the grid's own Qty column is used if it has one;
         // otherwise the pointer taken before is kept.
         return Grid->ColumnByFieldName("Qty") ? Grid->ColumnByFieldName("Qty") : C;
       }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetUp();
    MakeGroupGrid();
    TzvDBTreeListColumn* Column = C.Prepare();
    // The tree's shape and the group names are captured before the attempt so that both can be
    // compared afterwards.
    std::string Before = Shape();
    std::string GroupsBefore = GroupNames(Grid);
    bool Visible = Column->Visible();
    Column->SetGroupIndex(0);
    EXPECT_EQ(Column->GroupIndex(), -1);
    EXPECT_EQ(GroupNames(Grid), GroupsBefore);
    EXPECT_EQ(Column->Visible(), Visible);
    EXPECT_EQ(Shape(), Before);
    TearDown();
  }
  SetUp();
}

// A grid is written to text, GroupIndex lines are added for City (5) and Qty (2), and the text is
// read into a new grid. The indexes are applied in order, lowest first, so Qty becomes 0 and City
// becomes 1.
TEST_F(GroupTest, StreamedGroupIndexesAreAppliedOnceInIndexOrderByLoaded) {
  MakeGroupData();
  auto* Written = New<TTestGrid>(Form);
  Written->SetName("Grid1");
  for (const char* F : {"Id", "City", "Qty"})
    Written->CreateNamedColumn(TzvDBGridColumn::StaticClass(), Written)->SetFieldName(F);
  Written->SetKeyField("Id");
  Written->SetOptions(Written->Options() + TzvDBGridOptions{egoLoadAllRecords});
  std::string Text = WriteComponent(Written);
  Written->Free();
  auto AddIndex = [&](const std::string& Field, int Index) {
    // The extra line goes right after the column's FieldName line, so it belongs to that column's
    // block.
    size_t At = Text.find("FieldName = '" + Field + "'");
    ASSERT_NE(At, std::string::npos);
    Text.insert(Text.find('\n', At) + 1, "    GroupIndex = " + std::to_string(Index) + "\n");
  };
  AddIndex("City", 5);
  AddIndex("Qty", 2);
  Grid = New<TTestGrid>(Form);
  Grid->SetParent(Form);
  ReadComponent(Text, Grid);
  EXPECT_EQ(GroupNames(Grid), "Qty City");
  EXPECT_EQ(Grid->ColumnByFieldName("City")->GroupIndex(), 1);
  // The handler is attached only after reading, so the single expected reload is the one that
  // follows connecting the data.
  Grid->OnReloadGroupList = [this](TObject*) { ++Reloads; };
  Grid->SetDataSource(Source);
  Pump();
  EXPECT_EQ(Reloads, 1);
  // The first Qty group (value 1) holds City subgroups, each listing its record Ids.
  EXPECT_EQ(Shape(Grid->Items(0)), "1(Paris(14) Rome(5))");
}

// ---- filing ----

TEST_F(GroupTest, RecordsAreFiledIntoGroupRowsInValueOrderOneAndTwoLevels) {
  MakeGroupGrid();
  Col("City")->SetGroupIndex(0);
  // Shape prints each group value followed by its record Ids in brackets. "-" is the group of
  // records with no City, which comes first going up and last going down.
  EXPECT_EQ(Shape(), "-(4 9) Berlin(2 6 11 17) Madrid(12 15 20) Oslo(8 13 18) Paris(1 3 7 14 19) Rome(5 10 16)");
  Col("City")->SetSorted(csDown);
  EXPECT_EQ(Shape(), "Rome(5 10 16) Paris(1 3 7 14 19) Oslo(8 13 18) Madrid(12 15 20) Berlin(2 6 11 17) -(4 9)");
  // A full reload keeps the descending order, so the sort mark survives ReloadAll.
  Grid->ReloadAll();
  EXPECT_EQ(Shape(), "Rome(5 10 16) Paris(1 3 7 14 19) Oslo(8 13 18) Madrid(12 15 20) Berlin(2 6 11 17) -(4 9)");
  Col("City")->SetSorted(csUp);
  Col("Qty")->SetGroupIndex(1);
  EXPECT_EQ(Shape(),
            "-(7(4) 8(9)) Berlin(3(2 11) 7(17) 9(6)) Madrid(2(12) 5(20) 6(15)) Oslo(2(18) 5(13) 6(8)) "
            "Paris(1(14) 2(3) 4(7) 5(1) 9(19)) Rome(1(5) 3(10) 4(16))");
  // A group row holds its first record's key and position.
  auto* Berlin = static_cast<TzvDBGridNode*>(Grid->Items(1));
  // Berlin's first record is Id 2, so the group row carries key 2 and record position 1.
  EXPECT_EQ(Berlin->Key().AsInteger(), 2);
  EXPECT_EQ(Berlin->RecordIndex(), 1);
  // Only the record rows are counted here: 20 records, however many group rows there are.
  EXPECT_EQ(Grid->RecordCount(), 20);
  // With two group levels, the first band is indented by two indent widths.
  EXPECT_EQ(Grid->GetFirstBandIndent(), 2 * Grid->IndentWidth());
}

TEST_F(GroupTest, FindGroupNodeAnswersFoundAndThePlaceToInsert) {
  MakeGroupGrid();
  Col("Qty")->SetGroupIndex(0);
  // Qty groups: 1 2 3 4 5 6 7 8 9 ascending.
  struct TCase {
    bool Descending;
    bool BySummary;
    Variant Value;
    bool Found;
    const char* Position;  // the group value at Position, "nil" for none
  };
  Variant Null = ::Null();
  // For example, going up, 4.5 is not found and its place is the group 5; Null's place is the
  // group 1; and 10 gets nil, meaning past the end. Going down, 0 and Null get nil. When sorting
  // by summary, both 10 and 4.5 have their place at the group 9.
  const TCase Cases[] = {
      {false, false, Variant(0), false, "1"},     {false, false, Variant(1), true, "1"},
      {false, false, Variant(5), true, "5"},      {false, false, Variant(10), false, "nil"},
      {false, false, Variant(4.5), false, "5"},   {false, false, Null, false, "1"},
      {true, false, Variant(10), false, "9"},     {true, false, Variant(9), true, "9"},
      {true, false, Variant(4.5), false, "4"},    {true, false, Variant(0), false, "nil"},
      {true, false, Null, false, "nil"},          {false, true, Variant(3), true, "3"},
      {false, true, Variant(10), false, "9"},     {false, true, Variant(4.5), false, "9"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << (C.Value.IsNull() ? "Null" : C.Value.AsString()) << (C.Descending ? " down" : " up")
                                    << (C.BySummary ? " by summary" : ""));
    // The summary is turned off while the groups are sorted, so the nodes are put in order by
    // value before the search settings are applied.
    Col("Qty")->SetSummaryType(cstNone);
    {
      TUpdateScope<TCustomzvTreeList> Update(Grid);
      Col("Qty")->StoreSorted(C.Descending ? csDown : csUp);
      // The groups in the order the search expects.
      Grid->TCustomzvDBTreeListControl::SortNodes(0, Col("Qty")->GetIndex(), C.Descending);
    }
    // The summary type and the sort-by-summary flag are set only after sorting, so they affect the
    // search alone.
    Col("Qty")->SetSummaryType(C.BySummary ? cstSum : cstNone);
    Col("Qty")->SetSortBySummary(C.BySummary);
    TzvTreeListNode* Position = nullptr;
    bool Found = Grid->FindGroupNode(Grid->Items(0), C.Value, Position, C.Descending, 0);
    EXPECT_EQ(Found, C.Found);
    EXPECT_EQ(Position ? static_cast<TzvDBGridNode*>(Position)->GroupValue().AsString() : std::string("nil"),
              C.Position);
  }
  // From skips the nodes before it.
  Col("Qty")->SetSummaryType(cstNone);
  TzvTreeListNode* Position = nullptr;
  // Starting the search at node 3 passes over the earlier nodes, so the value 1 is reported as not
  // found.
  EXPECT_FALSE(Grid->FindGroupNode(Grid->Items(0), Variant(1), Position, true, 3));
}

TEST_F(GroupTest, RegroupMovesAChangedRecordAndAnEmptiedGroupGoes) {
  MakeGroupGrid();
  // egoSmartRefresh lets a posted change move a record between groups without rebuilding the tree,
  // as this test's name says.
  Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoSmartRefresh});
  Col("City")->SetGroupIndex(0);
  ASSERT_TRUE(Data->Locate("Id", Variant(5), {}));
  Data->Edit();
  // Athens is a new value, so a new group is created and placed in value order, between "-" and
  // Berlin.
  Data->FieldByName("City")->SetAsString("Athens");
  Data->Post();
  Pump();
  EXPECT_EQ(Shape(), "-(4 9) Athens(5) Berlin(2 6 11 17) Madrid(12 15 20) Oslo(8 13 18) Paris(1 3 7 14 19) Rome(10 16)");
  // All three Madrid records move to Oslo. The emptied Madrid group disappears, and the moved
  // records follow Oslo's existing ones in the order they were posted.
  for (int Id : {12, 15, 20}) {
    ASSERT_TRUE(Data->Locate("Id", Variant(Id), {}));
    Data->Edit();
    Data->FieldByName("City")->SetAsString("Oslo");
    Data->Post();
  }
  Pump();
  EXPECT_EQ(Shape(), "-(4 9) Athens(5) Berlin(2 6 11 17) Oslo(8 13 18 12 15 20) Paris(1 3 7 14 19) Rome(10 16)");
  EXPECT_EQ(Grid->RecordCount(), 20);
  // The group takes its first record again.
  auto* Rome = static_cast<TzvDBGridNode*>(Grid->Items(5));
  EXPECT_EQ(Rome->Key().AsInteger(), 10);
}

TEST_F(GroupTest, ASmartReloadRegroupsFromTheNodesWithoutMovingTheDataset) {
  MakeGroupGrid();
  // egoSmartReload regroups from the existing nodes, so the dataset cursor (Id 7) must not scroll.
  Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoSmartReload});
  Col("City")->SetGroupIndex(0);
  ASSERT_TRUE(Data->Locate("Id", Variant(7), {}));
  int Scrolls = 0;
  Data->AfterScroll = [&](TDataSet*) { ++Scrolls; };
  // Putting Qty at index 0 places it before City, so Qty groups hold City subgroups.
  Col("Qty")->SetGroupIndex(0);
  EXPECT_EQ(Scrolls, 0);
  EXPECT_EQ(Data->FieldByName("Id")->AsInteger(), 7);
  EXPECT_EQ(Shape(Grid->Items(0)), "1(Paris(14) Rome(5))");
  EXPECT_EQ(Shape(Grid->Items(8)), "9(Berlin(6) Paris(19))");
  EXPECT_EQ(Grid->RecordCount(), 20);
  // Back to no groups: the record nodes become roots in the order they hung.
  std::string Order = Ids();
  Grid->ClearGroupColumns();
  EXPECT_EQ(Scrolls, 0);
  EXPECT_EQ(Ids(), Order);
  EXPECT_EQ(Shape(), Order);
  // Once no groups remain, the record nodes carry no group value.
  EXPECT_TRUE(static_cast<TzvDBGridNode*>(Grid->Items(0))->GroupValue().IsNull());
}

// ---- texts ----

TEST_F(GroupTest, AGroupRowReadsCaptionValueAndTheHandlersTexts) {
  MakeGroupGrid();
  Col("City")->SetGroupIndex(0);
  auto* Berlin = Grid->Items(1);
  // A group row's text is the column caption, " : ", the value, a space and then the group
  // handler's text, which is empty until a handler is set.
  EXPECT_EQ(Grid->GetNodeText(Berlin, 0), "City : Berlin ");
  // The column handler also runs for group rows; a node with children gets the "*" mark.
  Col("City")->OnGetText = [](TObject*, TzvTreeListNode* Node, std::string& Text) {
    Text = "<" + Text + (Node->Count() ? "*" : "") + ">";
  };
  Grid->OnGetGroupText = [](TObject*, TzvTreeListNode* Node, std::string& Text) {
    Text = "[" + std::to_string(Node->Count()) + "]";
  };
  EXPECT_EQ(Grid->GetNodeText(Berlin, 0), "City : <Berlin*> [4]");
  // Items(0) is the no-City group, so its value is empty, and its two records (4 and 9) give
  // "[2]". Asked for column 3, the group row still shows the City caption text.
  EXPECT_EQ(Grid->GetNodeText(Grid->Items(0), 3), "City : <*> [2]");
  // Record rows keep their own texts.
  EXPECT_EQ(Grid->GetNodeText(Berlin->Items(0), Col("City")->GetIndex()), "<Berlin>");
}

// ---- the grouped cases of moving through the records ----

TEST_F(GroupTest, CollapsedGroupRowsStandForTheirFirstRecord) {
  MakeGroupGrid();
  Col("City")->SetGroupIndex(0);
  Grid->SetFocus();
  Pump();
  THeadless::KeyDown(VK_CONTROL);
  THeadless::KeyPress(VK_HOME);
  THeadless::KeyUp(VK_CONTROL);
  Pump();
  EXPECT_EQ(Grid->FocusedNode(), Grid->Items(0));
  // A collapsed group row stands for its first record: the "-" group holds 4 and 9, so the dataset
  // moves to 4.
  EXPECT_EQ(Data->FieldByName("Id")->AsInteger(), 4);
  THeadless::KeyPress(VK_DOWN);
  Pump();
  EXPECT_EQ(Grid->FocusedNode(), Grid->Items(1));
  // Down reaches the Berlin row, whose first record is Id 2.
  EXPECT_EQ(Data->FieldByName("Id")->AsInteger(), 2);
}

TEST_F(GroupTest, ADatasetMoveFocusesTheGroupRowOrWithSeekDetailTheRecord) {
  for (bool Seek : {false, true}) {
    SCOPED_TRACE(Seek ? "seek detail" : "group row");
    SetUp();
    MakeGroupGrid();
    if (Seek) Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoSeekDetail});
    Col("City")->SetGroupIndex(0);
    ASSERT_TRUE(Data->Locate("Id", Variant(2), {}));
    Pump();
    TzvTreeListNode* Berlin = Grid->Items(1);
    // Without egoSeekDetail, the dataset's record focuses its group row; with it, the record row
    // itself is focused.
    EXPECT_EQ(Grid->FocusedNode(), Seek ? Berlin->Items(0) : Berlin);
    // A record that is not the group's first opens its group.
    ASSERT_TRUE(Data->Locate("Id", Variant(11), {}));
    Pump();
    // Id 11 is Berlin's third record, so focusing it opens the group and focuses that row in both
    // modes.
    EXPECT_EQ(Grid->FocusedNode(), Berlin->Items(2));
    TearDown();
  }
  SetUp();
}

TEST_F(GroupTest, ACollapsedReloadPutsTheDatasetOnTheGroupsFirstRecord) {
  MakeGroupGrid();
  Grid->SetOptionsEx(Grid->OptionsEx() + TzvDBGridOptionsEx{egoCollapsedReload});
  Col("City")->SetGroupIndex(0);
  ASSERT_TRUE(Data->Locate("Id", Variant(11), {}));
  Pump();
  Grid->Items(1)->Collapse(false);
  Grid->ReloadAll();
  // After Berlin is collapsed, the reload moves the dataset from 11 to Berlin's first record, 2.
  EXPECT_EQ(Data->FieldByName("Id")->AsInteger(), 2);
}

TEST_F(GroupTest, AnInsertInsideAGroupTakesTheGroupsValues) {
  MakeGroupGrid();
  Col("City")->SetGroupIndex(0);
  Col("Qty")->SetGroupIndex(1);
  ASSERT_TRUE(Data->Locate("Id", Variant(11), {}));
  Grid->SetFocus();
  Pump();
  // Id 11 sits in Berlin, then in its Qty 3 subgroup, as the second record.
  ASSERT_EQ(Grid->FocusedNode(), Grid->Items(1)->Items(0)->Items(1));
  // Inserted from the program: the grid's keys are not this test's subject.
  Data->Insert();
  Pump();
  ASSERT_EQ(Data->State(), dsInsert);
  // The new record takes the values of both enclosing groups, City and Qty, and leaves the other
  // fields such as Name empty.
  EXPECT_EQ(Data->FieldByName("City")->AsString(), "Berlin");
  EXPECT_EQ(Data->FieldByName("Qty")->AsInteger(), 3);
  EXPECT_TRUE(Data->FieldByName("Name")->IsNull());
  Data->Cancel();
}

TEST_F(GroupTest, AReloadKeepsTheTopRowAtItsGroupLevel) {
  // The Oslo group row and its second record: the group row's key is its first record's (8).
  struct TCase {
    const char* Name;
    int Group, Child;  // Child -1: the group row itself
  };
  for (const TCase& C : {TCase{"group row", 3, -1}, TCase{"record row", 3, 1}, TCase{"first record row", 3, 0}}) {
    SCOPED_TRACE(C.Name);
    SetUp();
    MakeGroupGrid(500, 120);
    Col("City")->SetGroupIndex(0);
    // Every group is expanded so that record rows can become the top visible row.
    for (int I = 0; I < Grid->Count(); ++I) Grid->Items(I)->Expand(false);
    TzvTreeListNode* Group = Grid->Items(C.Group);
    TzvTreeListNode* Top = C.Child < 0 ? Group : Group->Items(C.Child);
    std::string Key = static_cast<TzvDBGridNode*>(Top)->Key().AsString();
    Grid->SetTopVisibleIndex(Grid->GetVisibleIndex(Top));
    ASSERT_EQ(Grid->TopVisibleNode(), Top);
    // Another record's change reloads every node.
    ASSERT_TRUE(Data->Locate("Id", Variant(1), {}));
    Data->Edit();
    Data->FieldByName("Name")->SetAsString("bobby");
    Data->Post();
    Pump();
    ASSERT_EQ(Grid->Items(C.Group)->Count(), 3);
    auto* NewTop = static_cast<TzvDBGridNode*>(Grid->TopVisibleNode());
    ASSERT_NE(NewTop, nullptr);
    // The top row is found again by its key, and its level tells a group row (0) from a record row
    // (1).
    EXPECT_EQ(NewTop->Key().AsString(), Key);
    EXPECT_EQ(NewTop->Level(), C.Child < 0 ? 0 : 1);
    TearDown();
  }
  SetUp();
}

TEST_F(GroupTest, AnInsertDoesNotWriteAGroupedCalculatedField) {
  // Twice (calculated, Id x 2) and Flag (data) as group columns; the calculated one cannot take a value.
  // Flag is filled first, from the deepest level up, so a value written into Twice would stay.
  MakeData(4);
  MakeGrid({"Id", "Plain", "Flag", "Twice"});
  Grid->ColumnByFieldName("Twice")->SetGroupIndex(0);
  Grid->ColumnByFieldName("Flag")->SetGroupIndex(1);
  ASSERT_TRUE(Data->Locate("Id", Variant(3), {}));
  Grid->SetFocus();
  Pump();
  ASSERT_EQ(static_cast<TzvDBGridNode*>(Grid->FocusedNode())->Key().AsInteger(), 3);
  Data->Insert();
  Pump();
  ASSERT_EQ(Data->State(), dsInsert);
  EXPECT_TRUE(Data->FieldByName("Flag")->AsBoolean());
  // What the dataset calculated for the new record, not the group's 6.
  EXPECT_EQ(Data->FieldByName("Twice")->AsInteger(), 0);
  Data->Cancel();
}

TEST_F(GroupTest, AGroupColumnDestroyedLeavesTheOthersNumberedAndRegrouped) {
  MakeGroupGrid();
  Col("City")->SetGroupIndex(0);
  Col("Qty")->SetGroupIndex(1);
  Col("City")->Free();
  // Freeing the City column takes it out of the group list.
  ASSERT_EQ(Grid->GroupColumnCount(), 1);
  EXPECT_EQ(Col("Qty")->GroupIndex(), 0);
  // Qty moves up to index 0 and the tree is regrouped by Qty alone, giving 9 groups, one per value
  // from 1 to 9.
  EXPECT_EQ(Shape(Grid->Items(0)), "1(5 14)");
  EXPECT_EQ(Grid->Count(), 9);
}
