// The date, time, spin and currency columns: a date picked in the calendar, the Clear button, times
// typed into a date-time field, and bounds taken from the field until set.

#include "editors/zvGrDate.h"
#include "tests/grid/ColumnKindsFixture.h"

namespace {

// Adds a helper that picks a date with the mouse in the popup calendar of the grid's date cell.
class DateNumberColumnTest : public ColumnKindsTest {
 protected:
  // Opens the calendar of the date cell of Row and clicks Date in it.
  void PickDate(int Row, TDateTime Date) {
    // Each test places its date column at index 0, so editing starts there.
    StartEditing(Row, 0);
    ASSERT_EQ(Grid->State(), tlsEditing);
    auto* Editor = dynamic_cast<TzvInplaceDBTreeListDateEdit*>(Grid->InplaceEditor());
    ASSERT_NE(Editor, nullptr);
    // Alt+Down opens the popup calendar.
    Key(VK_DOWN, THeadless::Alt);
    TzvGridDatePopup* P = Editor->DatePopup();
    ASSERT_NE(P, nullptr);
    P->SetFirstDate(Date - 10);
    P->StartSelection(Date - 10);
    Pump();
    const TzvCalendarLayout L = P->Layout();
    const TRect Days = L.DayAreaRect(P->ClientWidth());
    // Index is counted from the first date the popup reports back. When that date is Date - 10,
    // Index is 10, which puts the day in row 10 / 7 = 1 and column 10 % 7 = 3. The click lands at
    // the centre of that cell.
    const int Index = int(Date - P->GetFirstDate());
    const TPoint At = P->ClientToScreen({Days.Left + (Index % 7) * L.ColWidth + L.ColWidth / 2,
                                         Days.Top + (Index / 7) * L.RowHeight + L.RowHeight / 2});
    THeadless::Click(At.X, At.Y);
    Pump();
    // Return ends the edit with the picked date.
    Key(VK_RETURN);
  }
};

}  // namespace

TEST_F(DateNumberColumnTest, APickedDateKeepsTheTimeOfADateTimeOnlyWithSaveTime) {
  struct Case {
    const char* Field;
    bool SaveTime;
    double Time;  // of the stored value after the pick
  };
  const TDateTime Picked = EncodeDate(2003, 3, 20);
  // The stored Stamp value carries 14:30, which is 14.5 / 24 of a day. Only the Stamp column with
  // SaveTime expects that time kept after the pick; every other case expects midnight.
  const Case Cases[] = {{"Stamp", true, 14.5 / 24}, {"Stamp", false, 0}, {"Day", true, 0}, {"Day", false, 0}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.Field) + (C.SaveTime ? " SaveTime" : ""));
    MakeData(3);
    Data->Edit();
    Data->FieldByName("Stamp")->SetAsDateTime(EncodeDate(2003, 2, 1) + EncodeTime(14, 30, 0, 0));
    Data->Post();
    MakeGrid();
    Add<TzvDBGridDateColumn>(C.Field)->SetSaveTime(C.SaveTime);
    Pump();
    PickDate(0, Picked);
    Data->First();
    EXPECT_NEAR(Data->FieldByName(C.Field)->AsDateTime(), Picked + C.Time, 1e-6);
    // The grid and the data are freed at the end of each case, so the next MakeData and MakeGrid
    // start fresh.
    Grid->Free();
    Grid = nullptr;
    Data->Free();
    Kinds->Free();
    Source->Free();
  }
}

TEST_F(DateNumberColumnTest, ClearEmptiesTheDateAndARequiredFieldOffersNone) {
  MakeData(3);
  MakeGrid();
  auto* Date = Add<TzvDBGridDateColumn>("Day");
  Add<TzvDBGridDateColumn>("Needed");
  Pump();
  StartEditing(0, 0);
  auto* Editor = dynamic_cast<TzvInplaceDBTreeListDateEdit*>(Grid->InplaceEditor());
  ASSERT_NE(Editor, nullptr);
  // By default the editor for Day offers a Clear button.
  EXPECT_TRUE(Editor->HasClearButton());
  Key(VK_DOWN, THeadless::Alt);
  TzvGridDatePopup* P = Editor->DatePopup();
  ASSERT_NE(P, nullptr);
  ASSERT_TRUE(P->ShowClearButton());
  const TzvCalendarLayout L = P->Layout();
  const TRect R = L.ClearButtonRect(P->ClientWidth(), P->ClientHeight());
  const TPoint At = P->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  THeadless::Click(At.X, At.Y);
  Pump();
  Key(VK_RETURN);
  EXPECT_TRUE(Data->FieldByName("Day")->IsNull());
  // Leaving only Today in DateButtons removes Clear from the open editor at once.
  Date->SetDateButtons({btnToday});
  EXPECT_FALSE(Editor->HasClearButton());
  Key(VK_ESCAPE);
  // Column 1 is bound to the required field Needed. The same inplace editor is reused, and there
  // it offers Today but no Clear button.
  StartEditing(1, 1);
  EXPECT_EQ(Grid->InplaceEditor(), Editor);
  EXPECT_FALSE(Editor->HasClearButton());
  EXPECT_TRUE(Editor->HasTodayButton());
}

TEST_F(DateNumberColumnTest, ATimeColumnOverADateTimeKeepsTheDate) {
  MakeData(2);
  MakeGrid();
  auto* Time = Add<TzvDBGridTimeColumn>("Stamp");
  TField* Stamp = Data->FieldByName("Stamp");
  std::string Text;
  // Through the time column, a date-time field is read as its time part only.
  Time->GetFieldEditText(Stamp, Text);
  EXPECT_EQ(Text, "01:00:00");
  Data->Edit();
  // Writing a time keeps the record's date, 1 February 2003, and replaces only the time.
  Time->SetFieldEditText(Stamp, "17:45:10");
  EXPECT_NEAR(Stamp->AsDateTime(), EncodeDate(2003, 2, 1) + EncodeTime(17, 45, 10, 0), 1e-8);
  try {
    Time->SetFieldEditText(Stamp, "abc");
    ADD_FAILURE() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "'abc' is not a valid time");
  }
  // Empty text makes the field null.
  Time->SetFieldEditText(Stamp, "");
  EXPECT_TRUE(Stamp->IsNull());
  Data->Cancel();
  // A time field keeps the inherited conversion.
  TField* Clock = Data->FieldByName("Clock");
  Time->GetFieldEditText(Clock, Text);
  EXPECT_EQ(Text, "01:30:00");
}

TEST_F(DateNumberColumnTest, BoundsFollowTheFieldUntilSetAndAssignMakesThemOwn) {
  MakeData(2);
  auto* Id = static_cast<TIntegerField*>(Data->FieldByName("Id"));
  Id->SetMinValue(1);
  Id->SetMaxValue(10);
  auto* Amount = static_cast<TFloatField*>(Data->FieldByName("Amount"));
  Amount->SetPrecision(3);
  Amount->SetMaxValue(12.3456);
  MakeGrid();
  auto* Spin = Add<TzvDBGridSpinColumn>("Id");
  EXPECT_EQ(Spin->GetMinValue(), 1);
  EXPECT_EQ(Spin->GetMaxValue(), 10);
  Spin->SetMaxValue(10);  // equal to the field's: assigned, yet not written
  EXPECT_TRUE(Spin->MaxValueAssigned());
  EXPECT_FALSE(Spin->IsMaxValueStored());
  Spin->SetMaxValue(8);
  EXPECT_TRUE(Spin->IsMaxValueStored());
  // After SetMaxValue(8), the column keeps its own maximum when the field's maximum changes to 20,
  // while its minimum, never set, still follows the field's 1.
  Id->SetMaxValue(20);
  EXPECT_EQ(Spin->GetMaxValue(), 8);
  EXPECT_EQ(Spin->GetMinValue(), 1);

  // The field's float bound with no more digits than the field shows.
  auto* Money = Add<TzvDBGridCurrencyColumn>("Amount");
  // 12.3456 with a precision of 3 becomes 12.3.
  EXPECT_DOUBLE_EQ(Money->GetMaxValue(), 12.3);
  // Assign: the source's effective bounds become the target's own.
  auto* Other = Add<TzvDBGridCurrencyColumn>("Price");
  Other->Assign(Money);
  EXPECT_TRUE(Other->MaxValueAssigned());
  EXPECT_DOUBLE_EQ(Other->GetMaxValue(), 12.3);
  auto* Copy = Add<TzvDBGridSpinColumn>("Plain");
  // Copying the spin column gives Copy a minimum of 1 and a maximum of 8 as its own assigned
  // values.
  Copy->Assign(Spin);
  EXPECT_EQ(Copy->GetMinValue(), 1);
  EXPECT_EQ(Copy->GetMaxValue(), 8);
  EXPECT_TRUE(Copy->MinValueAssigned());
  // Assign took the source's field as well: restored, the bounds are that field's again.
  Copy->RestoreDefaults();
  EXPECT_FALSE(Copy->MinValueAssigned());
  // With its own bounds dropped, Copy reads Id's maximum, which is now 20.
  EXPECT_EQ(Copy->GetMaxValue(), 20);

  // Amount, Exact and Price give spvFloat; Id and Plain give spvInteger.
  const std::pair<const char*, TzvSpinValueType> Types[] = {
      {"Amount", spvFloat}, {"Exact", spvFloat}, {"Price", spvFloat}, {"Id", spvInteger}, {"Plain", spvInteger}};
  for (auto [Field, Type] : Types) {
    auto* Column = Add<TzvDBGridSpinColumn>(Field);
    EXPECT_EQ(Column->GetValueType(), Type) << Field;
  }
}
