// Summaries: the summary group collections, the bottom footer's texts and events, and what a load sums.

#include <functional>

#include "RecordGridFixture.h"
#include "treelist/zvTL.h"

namespace {

class SummaryTest : public RecordGridTest {};

// Decimal comma, dot as thousands separator and day-first dates, so each footer text is checked
// under a second set of format settings.
TFormatSettings Comma() {
  TFormatSettings S;
  S.DecimalSeparator = ',';
  S.ThousandSeparator = '.';
  S.ShortDateFormat = "dd.MM.yyyy";
  S.DateSeparator = '.';
  return S;
}

TEST_F(SummaryTest, FooterTextsByTypeFieldAndFormatUnderBothSeparators) {
  MakeRecords();
  MakeRecordGrid();
  Grid->SetShowSummaryFooter(true);
  struct TCase {
    const char* Field;
    TzvSummaryType Type;
    const char* Format;
    const char* Point;
    const char* CommaText;
  };
  // Amount runs 1.5 .. 11 (sum 125), Day 1 .. 20 February 2003.
  const TCase Cases[] = {
      {"Amount", cstSum, "", "125.00", "125,00"},
      {"Amount", cstMin, "", "MIN=1.50", "MIN=1,50"},
      {"Amount", cstMax, "", "MAX=11.00", "MAX=11,00"},
      {"Amount", cstCount, "", "20", "20"},
      {"Amount", cstAvg, "", "AVG=6.25", "AVG=6,25"},
      {"Amount", cstSum, "#,##0.0 'in all'", "125.0 in all", "125,0 in all"},
      {"Qty", cstSum, "", "21.00", "21,00"},
      {"Day", cstMin, "", "MIN=2/1/2003", "MIN=01.02.2003"},
      {"Day", cstMax, "", "MAX=2/20/2003", "MAX=20.02.2003"},
      {"Day", cstMin, "Earliest: ", "Earliest: 2/1/2003", "Earliest: 01.02.2003"},
      {"Day", cstCount, "", "20", "20"},
      {"Id", cstNone, "", "", ""},
  };
  for (bool UseComma : {false, true}) {
    // The global format settings are replaced, so every footer text produced below follows them.
    FormatSettings() = UseComma ? Comma() : TFormatSettings();
    for (const TCase& C : Cases) {
      SCOPED_TRACE(std::string(C.Field) + " " + std::to_string(int(C.Type)) + " '" + C.Format + "'" +
                   (UseComma ? " comma" : ""));
      Column(C.Field)->SetSummaryFooterType(C.Type);
      Column(C.Field)->SetSummaryFooterFormat(C.Format);
      // Changing the footer type or format does not recompute by itself here; the reload sums
      // again before the text is read.
      Grid->ReloadAll();
      EXPECT_EQ(FooterText(C.Field), UseComma ? C.CommaText : C.Point);
      // A column has a footer cell only when its footer type is not cstNone.
      EXPECT_EQ(Grid->HasFooterCell(Column(C.Field)->GetIndex()), C.Type != cstNone);
    }
  }
}

TEST_F(SummaryTest, AFooterFieldOfItsOwnAMissingFieldAndNullsCountZero) {
  MakeRecords(4);
  Data->First();
  Data->Edit();
  Data->FieldByName("Amount")->Clear();
  Data->Post();
  MakeRecordGrid();
  TzvDBTreeListColumn* Id = Column("Id");
  // Id's footer sums another field, Amount: 2 + 2.5 + 3 = 7.5, with the cleared value adding
  // nothing.
  Id->SetSummaryFooterType(cstSum);
  Id->SetSummaryFooterField("Amount");
  TzvDBTreeListColumn* Grp = Column("Grp");
  Grp->SetSummaryFooterType(cstMax);
  // A field that does not exist gives no values, so the maximum stays 0.
  Grp->SetSummaryFooterField("Nowhere");
  // The null Amount counts as 0, so the minimum is 0 rather than 2.
  Column("Amount")->SetSummaryFooterType(cstMin);
  Column("Qty")->SetSummaryFooterType(cstAvg);
  // Text is no number: it counts 0 as a missing field does, and the load goes on.
  Column("Day")->SetSummaryFooterType(cstSum);
  Column("Day")->SetSummaryFooterField("Grp");
  Grid->ReloadAll();
  // Amounts: empty, 2, 2.5, 3.
  EXPECT_EQ(FooterText("Id"), "7.50");
  EXPECT_EQ(FooterText("Grp"), "MAX=0.00");
  EXPECT_EQ(FooterText("Amount"), "MIN=0.00");
  EXPECT_EQ(FooterText("Qty"), "AVG=1.00");
  EXPECT_EQ(FooterText("Day"), "0.00");
}

TEST_F(SummaryTest, FooterEventsSeeEveryValueAndBracketTheLoad) {
  MakeRecords(5);
  MakeRecordGrid();
  std::vector<std::string> Seen;
  // Each event records its name only when the grid is the sender; anything else becomes "?" and
  // breaks the expected sequence.
  Grid->OnSummaryBegin = [&](TObject* Sender) { Seen.push_back(Sender == Grid ? "begin" : "?"); };
  Grid->OnSummaryEnd = [&](TObject* Sender) { Seen.push_back(Sender == Grid ? "end" : "?"); };
  TzvDBTreeListColumn* Amount = Column("Amount");
  Amount->SetSummaryFooterType(cstSum);
  // Called once per record between begin and end, with the column and the dataset. The handler may
  // change Value before it is added, which is why the total is ten times the amounts.
  Amount->OnSummaryFooter = [&](TObject* Sender, TDataSet* DataSet, Extended& Value) {
    Seen.push_back(Sender == Amount && DataSet == Data ? "value" : "?");
    Value *= 10;
  };
  Grid->ReloadAll();
  EXPECT_EQ(Seen, (std::vector<std::string>{"begin", "value", "value", "value", "value", "value", "end"}));
  // 10 x (1.5 + 2 + 2.5 + 3 + 3.5)
  EXPECT_EQ(FooterText("Amount"), "125.00");
}

TEST_F(SummaryTest, ASmartRefreshSumsTheFooterAgainFromTheNodes) {
  MakeRecords(4);
  MakeRecordGrid();
  // With egoSmartRefresh, a post is expected to update the footer from the grid's nodes; no
  // ReloadAll follows the edit.
  Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoSmartRefresh});
  Column("Amount")->SetSummaryFooterType(cstSum);
  Column("Qty")->SetSummaryFooterType(cstAvg);
  Column("Id")->SetSummaryFooterType(cstCount);
  Grid->ReloadAll();
  // 1.5 + 2 + 2.5 + 3 = 9.
  EXPECT_EQ(FooterText("Amount"), "9.00");
  Data->Locate("Id", Variant(2), {});
  Data->Edit();
  Data->FieldByName("Amount")->SetAsFloat(12);
  Data->FieldByName("Qty")->SetAsInteger(6);
  Data->Post();
  Pump();
  // Amounts 1.5 12 2.5 3; Qty 1 6 0 1.
  EXPECT_EQ(FooterText("Amount"), "19.00");
  EXPECT_EQ(FooterText("Qty"), "AVG=2.00");
  EXPECT_EQ(FooterText("Id"), "4");
}

TEST_F(SummaryTest, GroupNamesAreValidatedAndTheDefaultGroupIsUnique) {
  MakeRecords(3);
  MakeRecordGrid();
  TzvDBGridSummaryGroups* Groups = Grid->SummaryGroups();
  auto* First = static_cast<TzvDBGridSummaryGroup*>(Groups->Add());
  auto* Second = static_cast<TzvDBGridSummaryGroup*>(Groups->Add());
  int Renamed = 0;
  // Counts only name changes reported with First as the sender.
  First->OnNameChanged = [&](TObject* Sender) { Renamed += Sender == First; };
  First->SetName("Totals");
  EXPECT_EQ(Renamed, 1);
  struct TRefusal {
    const char* Name;
    const char* Message;
  };
  // An empty name and a name that is already taken are each refused with their own message, and
  // Second keeps its empty name.
  for (const TRefusal& R : {TRefusal{"", "invalidate group name !"}, TRefusal{"Totals", "invalidate group name duplicate!"}}) {
    try {
      Second->SetName(R.Name);
      ADD_FAILURE() << "accepted '" << R.Name << "'";
    } catch (const EInvalidzvTreeListOperation& E) {
      EXPECT_STREQ(E.what(), R.Message);
    }
    EXPECT_EQ(Second->Name(), "");
  }
  EXPECT_THROW(First->SetName(""), EInvalidzvTreeListOperation);
  // "TOTALS" is accepted next to "Totals", so the duplicate check tells case apart.
  Second->SetName("TOTALS");
  First->SetName("Totals");
  EXPECT_EQ(Renamed, 2);
  EXPECT_EQ(Second->Name(), "TOTALS");

  EXPECT_EQ(Groups->GetDefaultGroup(), nullptr);
  // Making Second the default group takes the flag away from First, so there is at most one
  // default. Clearing it leaves no default group at all.
  First->SetDefaultGroup(true);
  Second->SetDefaultGroup(true);
  EXPECT_FALSE(First->DefaultGroup());
  EXPECT_EQ(Groups->GetDefaultGroup(), Second);
  Second->SetDefaultGroup(false);
  EXPECT_EQ(Groups->GetDefaultGroup(), nullptr);
}

TEST_F(SummaryTest, AssigningAGroupTakesOnlyItsItems) {
  MakeRecords(3);
  MakeRecordGrid();
  auto* From = static_cast<TzvDBGridSummaryGroup*>(Grid->SummaryGroups()->Add());
  From->SetName("From");
  From->SetBeginSummaryText("[");
  From->SetDefaultGroup(true);
  auto* Item = static_cast<TzvDBGridSummaryItem*>(From->SummaryItems()->Add());
  Item->SetColumnName("Grid1Column4");
  Item->SetSummaryType(cstAvg);
  Item->SetSummaryField("Amount");
  Item->SetSummaryFormat("0.0");
  Item->OnSummary = [](TObject*, TDataSet*, Extended&) {};
  auto* To = static_cast<TzvDBGridSummaryGroup*>(Grid->SummaryGroups()->Add());
  To->SetName("To");
  // Assign copies only the items. The target keeps its own name, begin text and default flag.
  To->Assign(From);
  EXPECT_EQ(To->Name(), "To");
  EXPECT_EQ(To->BeginSummaryText(), "");
  EXPECT_FALSE(To->DefaultGroup());
  ASSERT_EQ(To->SummaryItems()->Count(), 1);
  TzvDBGridSummaryItem* Copy = To->SummaryItems()->Items(0);
  EXPECT_EQ(Copy->ColumnName(), "Grid1Column4");
  EXPECT_EQ(Copy->SummaryType(), cstAvg);
  EXPECT_EQ(Copy->SummaryField(), "Amount");
  EXPECT_EQ(Copy->SummaryFormat(), "0.0");
  // The item's settings are copied, but its OnSummary handler is not.
  EXPECT_FALSE(Copy->OnSummary);
}

TEST_F(SummaryTest, AddedGroupsRegroupWhileItemChangesOnlyLayOutAgain) {
  MakeRecords(3);
  MakeRecordGrid();
  int Reloads = 0;
  Grid->OnReloadGroupList = [&](TObject*) { ++Reloads; };
  auto* Group = static_cast<TzvDBGridSummaryGroup*>(Grid->SummaryGroups()->Add());
  // Adding a group fires the regroup event once.
  EXPECT_EQ(Reloads, 1);
  Group->SetName("Totals");
  auto* Item = static_cast<TzvDBGridSummaryItem*>(Group->SummaryItems()->Add());
  // Naming the group, adding an item and setting its type (twice, with the same value) and its
  // field do not fire the event again.
  Item->SetSummaryType(cstSum);
  Item->SetSummaryType(cstSum);
  Item->SetSummaryField("Amount");
  EXPECT_EQ(Reloads, 1);
}

TEST_F(SummaryTest, ItemsFollowTheirColumnsNameAndForgetADestroyedOne) {
  MakeRecords(3);
  MakeRecordGrid();
  TzvDBTreeListColumn* Amount = Column("Amount");
  std::string OldName = Amount->Name();
  auto* Group = static_cast<TzvDBGridSummaryGroup*>(Grid->SummaryGroups()->Add());
  Group->SetName("Totals");
  auto* Named = static_cast<TzvDBGridSummaryItem*>(Group->SummaryItems()->Add());
  auto* Other = static_cast<TzvDBGridSummaryItem*>(Group->SummaryItems()->Add());
  // The column name is given in upper case, yet the item still follows the column when it is
  // renamed, so matching does not depend on case.
  Named->SetColumnName(AnsiUpperCase(OldName));
  Other->SetColumnName(Column("Qty")->Name());
  Amount->SetName("AmountColumn");
  EXPECT_EQ(Named->ColumnName(), "AmountColumn");
  EXPECT_EQ(Other->ColumnName(), Column("Qty")->Name());
  // Freeing the column clears the name only in the item that referred to it.
  Amount->Free();
  EXPECT_EQ(Named->ColumnName(), "");
  EXPECT_EQ(Other->ColumnName(), Column("Qty")->Name());
}

}  // namespace
