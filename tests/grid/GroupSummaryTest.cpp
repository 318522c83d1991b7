// Summaries of group rows: the group column's own summary, summary groups in the row text and in row
// footer cells, their events, and items added after a load.

#include "RecordGridFixture.h"

namespace {

// Group finds a root group row by its value, and AddItem appends a summary item to a summary
// group.
class GroupSummaryTest : public RecordGridTest {
 protected:
  // Grouped by Grp: groups "" (Ids 5 10 15), A (1 3 7 11 14 17 20), B (2 6 9 13 18), C (4 8 12 16 19).
  void MakeGrouped() {
    MakeRecords();
    MakeRecordGrid();
    Column("Grp")->SetGroupIndex(0);
    Pump();
    ASSERT_EQ(Grid->GroupColumnCount(), 1);
  }
  TzvDBGridNode* Group(const std::string& Value) {
    for (TzvTreeListNode* N : Grid->RootNodes()) {
      auto* G = static_cast<TzvDBGridNode*>(N);
      // A Null group value reads as an empty string, so Group("") finds the Null group.
      std::string Own = G->GroupValue().IsNull() ? std::string() : G->GroupValue().AsString();
      // Count() > 0 skips root rows that are records.
      if (G->Count() > 0 && Own == Value) return G;
    }
    return nullptr;
  }
  std::string RowText(const std::string& Value) { return Grid->GetNodeText(Group(Value), 0); }
  TzvDBGridSummaryItem* AddItem(TzvDBGridSummaryGroup* G, TzvSummaryType Type, const std::string& Field,
                                const std::string& ColumnName = {}) {
    auto* Item = static_cast<TzvDBGridSummaryItem*>(G->SummaryItems()->Add());
    Item->SetSummaryType(Type);
    Item->SetSummaryField(Field);
    Item->SetColumnName(ColumnName);
    return Item;
  }
};

// Comma decimals, dot thousands and day.month.year dates, to show that summary text follows
// FormatSettings.
TFormatSettings Comma() {
  TFormatSettings S;
  S.DecimalSeparator = ',';
  S.ThousandSeparator = '.';
  S.ShortDateFormat = "dd.MM.yyyy";
  S.DateSeparator = '.';
  return S;
}

TEST_F(GroupSummaryTest, AGroupRowShowsItsColumnsSummaryAfterItsValue) {
  MakeGrouped();
  struct TCase {
    TzvSummaryType Type;
    const char* Field;
    const char* Format;
    const char* Point;
    const char* CommaText;
  };
  // Group A: amounts 1.5 2.5 4.5 6.5 8 9.5 11, days 1 3 7 11 14 17 20 February 2003.
  const TCase Cases[] = {
      {cstSum, "Amount", "", "(SUM=43.50) ", "(SUM=43,50) "},
      {cstMin, "Amount", "", "(MIN=1.50) ", "(MIN=1,50) "},
      {cstMax, "Amount", "", "(MAX=11.00) ", "(MAX=11,00) "},
      {cstCount, "Amount", "", "(COUNT=7) ", "(COUNT=7) "},
      {cstAvg, "Amount", "", "(AVG=6.21) ", "(AVG=6,21) "},
      {cstSum, "Amount", "0.0 'in A'", "43.5 in A ", "43,5 in A "},
      {cstMin, "Day", "", "(MIN=2/1/2003) ", "(MIN=01.02.2003) "},
      {cstMax, "Day", "Last: ", "Last: 2/20/2003 ", "Last: 20.02.2003 "},
      {cstSum, "Nowhere", "", "(SUM=0.00) ", "(SUM=0,00) "},
      {cstNone, "Amount", "", "", ""},
  };
  TzvDBTreeListColumn* Grp = Column("Grp");
  for (bool UseComma : {false, true}) {
    FormatSettings() = UseComma ? Comma() : TFormatSettings();
    for (const TCase& C : Cases) {
      SCOPED_TRACE(std::string(C.Field) + " " + std::to_string(int(C.Type)) + " '" + C.Format + "'" +
                   (UseComma ? " comma" : ""));
      Grp->SetSummaryType(C.Type);
      Grp->SetSummaryField(C.Field);
      Grp->SetSummaryFormat(C.Format);
      // A reload is needed before changed summary settings show in the row text.
      Grid->ReloadAll();
      EXPECT_EQ(RowText("A"), std::string("Grp : A ") + (UseComma ? C.CommaText : C.Point));
    }
  }
  Grp->SetSummaryType(cstCount);
  Grid->ReloadAll();
  // The Null group's empty value leaves two spaces after the colon.
  EXPECT_EQ(RowText(""), "Grp :  (COUNT=3) ");
  EXPECT_EQ(RowText("B"), "Grp : B (COUNT=5) ");
  // The handler gets an empty Text, and whatever it sets is appended after the summary.
  Grid->OnGetGroupText = [&](TObject* Sender, TzvTreeListNode* Node, std::string& Text) {
    EXPECT_EQ(Text, "");
    if (Sender == Grid && Node == Group("C")) Text = "own";
  };
  EXPECT_EQ(RowText("C"), "Grp : C (COUNT=5) own");
}

TEST_F(GroupSummaryTest, SummaryGroupsFillTheRowTextAndTheRowFooterCells) {
  MakeGrouped();
  auto* Totals = static_cast<TzvDBGridSummaryGroup*>(Grid->SummaryGroups()->Add());
  Totals->SetName("Totals");
  Totals->SetBeginSummaryText("[");
  Totals->SetEndSummaryText("]");
  std::string AmountName = Column("Amount")->Name();
  // An item tied to a column fills that column's row-footer cell instead of the row text.
  AddItem(Totals, cstMax, "", AmountName);
  AddItem(Totals, cstSum, "Amount");
  AddItem(Totals, cstCount, "Id");
  // The name differs from "Totals" only in case, and it still links the column to the group.
  Column("Grp")->SetSummaryGroupName("totals");
  Grid->SetShowRowFooter(true);
  Grid->ReloadAll();
  Pump();
  EXPECT_EQ(RowText("A"), "Grp : A [(SUM=43.50), (COUNT=7)]");
  // The new separator shows without a reload.
  Grid->SetSummarySeparator(" | ");
  EXPECT_EQ(RowText("B"), "Grp : B [(SUM=29.00) | (COUNT=5)]");

  EXPECT_TRUE(Grid->HasRowFooter(0));
  // Level 0 has a row footer; level 1 has none, since there is only one group level.
  EXPECT_FALSE(Grid->HasRowFooter(1));
  TzvTreeListNode* LastOfA = Group("A")->Items(Group("A")->Count() - 1);
  int Amount = Column("Amount")->GetIndex(), Qty = Column("Qty")->GetIndex();
  EXPECT_TRUE(Grid->HasRowFooterCell(LastOfA, Amount, 0));
  EXPECT_FALSE(Grid->HasRowFooterCell(LastOfA, Qty, 0));
  EXPECT_EQ(Grid->GetFooterCellText(LastOfA, Amount, 0), "MAX=11.00");
  // Group C holds 5 records (4 8 12 16 19); Items(4) is the last of them, with maximum 10.50.
  EXPECT_EQ(Grid->GetFooterCellText(Group("C")->Items(4), Amount, 0), "MAX=10.50");
  EXPECT_EQ(Grid->GetFooterCellText(LastOfA, Qty, 0), "");
  ASSERT_NE(Grid->RowFooterMap(0), nullptr);
  EXPECT_EQ((*Grid->RowFooterMap(0))[size_t(Amount)], 0);
  // The row footer's item last: the separator stays between the row's own texts.
  Totals->SummaryItems()->Items(0)->SetIndex(2);
  Grid->ReloadAll();
  EXPECT_EQ(RowText("B"), "Grp : B [(SUM=29.00) | (COUNT=5)]");
  EXPECT_EQ(Grid->GetFooterCellText(Group("A")->Items(Group("A")->Count() - 1), Amount, 0), "MAX=11.00");

  // A column the group does not name takes the default group only without a summary type of its own.
  Column("Grp")->SetSummaryGroupName("");
  Totals->SetDefaultGroup(true);
  Grid->ReloadAll();
  EXPECT_EQ(RowText("A"), "Grp : A [(SUM=43.50) | (COUNT=7)]");
  // A column summary type of its own overrides the default group, so the row footer goes too.
  Column("Grp")->SetSummaryType(cstCount);
  Grid->ReloadAll();
  EXPECT_EQ(RowText("A"), "Grp : A (COUNT=7) ");
  EXPECT_FALSE(Grid->HasRowFooter(0));
}

TEST_F(GroupSummaryTest, ItemsAddedAfterALoadShowNothingUntilTheNextLoad) {
  MakeGrouped();
  auto* Totals = static_cast<TzvDBGridSummaryGroup*>(Grid->SummaryGroups()->Add());
  Totals->SetName("Totals");
  Totals->SetDefaultGroup(true);
  AddItem(Totals, cstSum, "Amount");
  Grid->ReloadAll();
  EXPECT_EQ(RowText("A"), "Grp : A (SUM=43.50)");
  AddItem(Totals, cstMin, "Amount");
  AddItem(Totals, cstMax, "", Column("Amount")->Name());
  Grid->SetShowRowFooter(true);
  Pump();
  TzvTreeListNode* LastOfA = Group("A")->Items(Group("A")->Count() - 1);
  // The new item's place is kept, empty; the column's item shows only in the row footer.
  EXPECT_EQ(RowText("A"), "Grp : A (SUM=43.50), ");
  EXPECT_EQ(Grid->GetFooterCellText(LastOfA, Column("Amount")->GetIndex(), 0), "");
  Grid->ReloadAll();
  LastOfA = Group("A")->Items(Group("A")->Count() - 1);
  EXPECT_EQ(RowText("A"), "Grp : A (SUM=43.50), (MIN=1.50)");
  EXPECT_EQ(Grid->GetFooterCellText(LastOfA, Column("Amount")->GetIndex(), 0), "MAX=11.00");
}

TEST_F(GroupSummaryTest, SummaryEventsSeeEveryValueWithTheirSenders) {
  MakeGrouped();
  TzvDBTreeListColumn* Grp = Column("Grp");
  Grp->SetSummaryType(cstSum);
  Grp->SetSummaryField("Amount");
  auto* Totals = static_cast<TzvDBGridSummaryGroup*>(Grid->SummaryGroups()->Add());
  Totals->SetName("Totals");
  Grp->SetSummaryGroupName("Totals");
  TzvDBGridSummaryItem* Item = AddItem(Totals, cstAvg, "Qty");
  int ColumnCalls = 0, GridCalls = 0, ItemCalls = 0;
  Grp->OnSummary = [&](TObject* Sender, TDataSet* DataSet, Extended& Value) {
    ColumnCalls += Sender == Grp && DataSet == Data;
    // Each record adds 1. The grid handler then doubles it, so group A with 7 records shows 14,
    // and group B gives 5 × 2 = 10.
    Value = 1;
  };
  Grid->OnGroupSummary = [&](TObject* Sender, TzvTreeListNode* Node, TDataSet*, Extended& Value) {
    GridCalls += Sender == Grid && Node->Count() > 0;
    Value *= 2;
  };
  Item->OnSummary = [&](TObject* Sender, TDataSet*, Extended& Value) {
    // The item event reports the column Grp as its sender, not the item.
    ItemCalls += Sender == Grp;
    Value = 10;
  };
  Grid->ReloadAll();
  EXPECT_EQ(ColumnCalls, 20);
  EXPECT_EQ(GridCalls, 20);
  EXPECT_EQ(ItemCalls, 20);
  EXPECT_EQ(RowText("A"), "Grp : A (SUM=14.00) (AVG=10.00)");
  EXPECT_EQ(Grid->GetNodeGroupSummary(Group("B")), 10);
}

TEST_F(GroupSummaryTest, GroupsSortedBySummaryFollowTheirSumsAfterEveryLoad) {
  MakeGrouped();
  TzvDBTreeListColumn* Grp = Column("Grp");
  Grp->SetSummaryType(cstSum);
  Grp->SetSummaryField("Amount");
  Grp->SetSortBySummary(true);
  Grid->ReloadAll();
  auto Order = [&] {
    std::string S;
    for (TzvTreeListNode* N : Grid->RootNodes()) {
      auto* G = static_cast<TzvDBGridNode*>(N);
      S += (G->GroupValue().IsNull() ? std::string("-") : G->GroupValue().AsString()) + " ";
    }
    return S;
  };
  // Sums: "" 18, A 43.5, B 29, C 34.5.
  EXPECT_EQ(Order(), "- B C A ");
  Grp->SetSummaryType(cstCount);
  Grid->ReloadAll();
  // Counts of 3, 5, 5 and 7 give the same order, with the tie between B and C kept.
  EXPECT_EQ(Order(), "- B C A ");
  Grp->SetSummaryType(cstMin);
  Grid->ReloadAll();
  // Minima: "" 3.5, A 1.5, B 2, C 3.
  EXPECT_EQ(Order(), "A B C - ");
}

TEST_F(GroupSummaryTest, GroupRowsAndRecordsJoinOneSelectionOnlyWithExtendedMultiSelect) {
  for (bool Extended : {false, true}) {
    SCOPED_TRACE(Extended ? "extended" : "plain");
    MakeGrouped();
    if (Extended) Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoExtMultiSelect});
    Group("A")->Expand(false);
    Pump();
    ClickRow(Group("A"));
    ASSERT_TRUE(Group("A")->Selected());
    // Not the group's first record, whose bookmark the group row shares.
    TzvTreeListNode* Record = Group("A")->Items(1);
    ClickRow(Record, THeadless::Ctrl);
    EXPECT_EQ(Record->Selected(), Extended);
    ClickRow(Record);
    // A Ctrl-click on the group row after a plain click on a record.
    ClickRow(Group("A"), THeadless::Ctrl);
    EXPECT_EQ(Group("A")->Selected(), Extended);
    EXPECT_TRUE(Record->Selected());
    // Only the grid, source and data are freed; the form stays, so MakeGrouped can build them
    // again on it in the next pass.
    Grid->Free();
    Grid = nullptr;
    Source->Free();
    Data->Free();
  }
}

TEST_F(GroupSummaryTest, ASelectedGroupRowThatGoesLeavesNoEntryForItsFirstRecord) {
  MakeGrouped();
  Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoExtMultiSelect});
  Grid->SetUseBookmarks(true);
  Group("B")->Expand(false);
  Pump();
  ClickRow(Group(""));
  // Group B's Items(1) is Id 6.
  ClickRow(Group("B")->Items(1), THeadless::Ctrl);
  ASSERT_EQ(Grid->GetSelectedCount(), 2);
  // Every record of the group moves to another: the group row goes.
  for (int Id : {5, 10, 15}) {
    ASSERT_TRUE(Data->Locate("Id", Variant(Id), {}));
    Data->Edit();
    Data->FieldByName("Grp")->SetAsString("A");
    Data->Post();
  }
  Pump();
  ASSERT_EQ(Group(""), nullptr);
  EXPECT_EQ(SelectedIds(), std::vector<int>{6});
}

}  // namespace
