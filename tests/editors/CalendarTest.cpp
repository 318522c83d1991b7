// The date routines, the calendar's layout, and the date popup driven by keys and the mouse.

#include "CalendarFixture.h"
#include "platform/gdi/Objects.h"
#include "platform/win/Headless.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// ---- date routines ----

TEST(DateRoutines, MonthSteps) {
  // Each case adds Delta months to Year and Month and expects the wrapped result; for example,
  // 2026-02 minus 25 months is two whole years back to 2024-02 and then one more month to 2024-01.
  struct Case {
    int Year, Month, Delta, WantYear, WantMonth;
  } Cases[] = {
      {2026, 3, 1, 2026, 4},    {2026, 12, 1, 2027, 1},   {2026, 1, -1, 2025, 12}, {2026, 3, 12, 2027, 3},
      {2026, 3, -14, 2025, 1},  {2026, 11, 14, 2028, 1},  {2026, 1, -13, 2024, 12}, {2026, 6, 0, 2026, 6},
      {2026, 12, -12, 2025, 12}, {2026, 2, -25, 2024, 1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Year) + "-" + std::to_string(C.Month) + " + " + std::to_string(C.Delta));
    // AddMonths changes Y and M in place, because the checks below read them back. The 16-bit
    // locals match the type it takes.
    std::uint16_t Y = std::uint16_t(C.Year), M = std::uint16_t(C.Month);
    AddMonths(Y, M, C.Delta);
    EXPECT_EQ(Y, C.WantYear);
    EXPECT_EQ(M, C.WantMonth);
  }
  // PrevMonth and NextMonth step one month across the year boundary. Y * 100 + M packs both into
  // one number, so December 2025 compares as 202512.
  std::uint16_t Y = 2026, M = 1;
  PrevMonth(Y, M);
  EXPECT_EQ(Y * 100 + M, 202512);
  NextMonth(Y, M);
  EXPECT_EQ(Y * 100 + M, 202601);
}

TEST(DateRoutines, DaysClampsAndParts) {
  // The Gregorian rule holds: 1900 and 2100 are divisible by 100 but not by 400, so February has
  // 28 days; 2000 is divisible by 400, so it has 29.
  EXPECT_EQ(DaysPerMonth(1900, 2), 28);
  EXPECT_EQ(DaysPerMonth(2000, 2), 29);
  EXPECT_EQ(DaysPerMonth(2100, 2), 28);
  EXPECT_EQ(DaysPerMonth(2024, 2), 29);
  EXPECT_EQ(DaysPerMonth(2026, 4), 30);
  // ClampDay pins a day into 1 .. days of that month: 31 in February 2026 gives 28, 30 in February
  // 2024 gives 29, and 0 gives 1.
  EXPECT_EQ(ClampDay(2026, 2, 31), 28);
  EXPECT_EQ(ClampDay(2024, 2, 30), 29);
  EXPECT_EQ(ClampDay(2026, 4, 0), 1);
  EXPECT_EQ(ClampDay(2026, 4, 17), 17);
  // The .75 fraction is a time of 18:00, which must not disturb the date parts. GetDatePart reads
  // part 1 as the year, 2 as the month and 3 as the day; any other index gives -1.
  const TDateTime Date = D(2026, 3, 5) + 0.75;
  EXPECT_EQ(GetDatePart(1, Date), 2026);
  EXPECT_EQ(GetDatePart(2, Date), 3);
  EXPECT_EQ(GetDatePart(3, Date), 5);
  EXPECT_EQ(GetDatePart(0, Date), -1);
  EXPECT_EQ(GetDatePart(4, Date), -1);
  EXPECT_NEAR(ExtractTime(Date), 0.75, 1e-9);
  // For a negative value the time is the fraction's size: -1.25 gives 0.25, not -0.25 or 0.75.
  EXPECT_NEAR(ExtractTime(-1.25), 0.25, 1e-9);
}

TEST(DateRoutines, TruncDateToleratesAHairBelowAWholeDay) {
  // A value within a hair of the next whole day counts as that day, so 0.99999999999999 gives 1
  // while 0.999 truncates to 0. Negatives truncate toward zero (-1.5 gives -1), and the same
  // tolerance turns -0.99999999999999 into -1.
  EXPECT_EQ(TruncDate(0.99999999999999), 1);
  EXPECT_EQ(TruncDate(0.999), 0);
  EXPECT_EQ(TruncDate(-1.5), -1);
  EXPECT_EQ(TruncDate(-0.99999999999999), -1);
  EXPECT_EQ(TruncDate(46086.5), 46086);
}

TEST(DateRoutines, StartOfWeekFromTheLocalesFirstDay) {
  // 1 = Sunday .. 7 = Saturday in the settings; 0 = Sunday in the calendar.
  for (int Day = 1; Day <= 7; ++Day) EXPECT_EQ(StartOfWeekFromSettings(Day), Day - 1);
  // A settings day outside 1..7 falls back to 0, the calendar's Sunday.
  EXPECT_EQ(StartOfWeekFromSettings(0), 0);
}

// ---- layout ----

TEST(CalendarLayout, GridDatesForMonthsStartingInEachColumn) {
  // Months whose 1st falls on Sunday .. Saturday (2026): Feb, Jun, Sep, Apr, Jan, May, Aug.
  const int Months[7] = {2, 6, 9, 4, 1, 5, 8};
  // FirstDay is in the calendar's numbering, 0 for Sunday and 1 for Monday. Months[Weekday] is a
  // 2026 month whose 1st falls on that weekday.
  for (int FirstDay : {0, 1}) {
    TzvCalendarLayout L;
    L.FirstDay = std::uint8_t(FirstDay);
    for (int Weekday = 0; Weekday < 7; ++Weekday) {
      const TDateTime First = D(2026, Months[Weekday], 1);
      SCOPED_TRACE("first day " + std::to_string(FirstDay) + ", weekday " + std::to_string(Weekday));
      // Adding 7 keeps the difference non-negative: a month starting on Sunday (0) with Monday
      // first (1) lands in column (0 - 1 + 7) % 7 = 6.
      const int Column = (Weekday - FirstDay + 7) % 7;
      EXPECT_EQ(L.DayColumn(First), Column);
      // A month starting in the first column is preceded by a whole week.
      EXPECT_EQ(L.FirstGridDate(First), First - (Column == 0 ? 7 : Column));
      // The grid always holds six rows of seven days, so its last cell is 41 days after its first.
      EXPECT_EQ(L.LastGridDate(First), L.FirstGridDate(First) + 41);
    }
  }
}

TEST(CalendarLayout, DateAtPosOnDaysHeaderAndBand) {
  // Fixed metrics replace font-derived ones, so the client size and every hit rectangle follow
  // from these numbers alone.
  TzvCalendarLayout L;
  L.ColWidth = 20;
  L.SideWidth = 14;
  L.RowHeight = 15;
  L.HeaderHeight = 18;
  L.DaysOfWeekHeight = 16;
  L.ButtonsRegionHeight = 30;
  const TSize Size = L.ClientSize();
  const int CW = Size.cx, CH = Size.cy;
  const TDateTime March = D(2026, 3, 1);  // a Sunday: the grid starts on 22 February
  const TRect Days = L.DayAreaRect(CW);
  auto At = [&](int X, int Y) { return L.DateAtPos({X, Y}, CW, CH, March); };
  // The top-left cell is index 0, 22 February. One column right and one row down is index 8, and
  // 22 February plus 8 days is 2 March.
  EXPECT_EQ(At(Days.Left, Days.Top), D(2026, 2, 22));
  EXPECT_EQ(At(Days.Left + 20, Days.Top + 15), D(2026, 3, 2));
  // The bottom-right cell is index 41: 22 February + 41 = 4 April, since March has 31 days.
  EXPECT_EQ(At(Days.Right - 1, Days.Bottom - 1), D(2026, 4, 4));
  // Points in the header, in the weekday row, in the side margin, in the button band or just
  // outside the client area all map to no date.
  EXPECT_EQ(At(Days.Left, 5), NullDate);                 // header
  EXPECT_EQ(At(Days.Left, Days.Top - 1), NullDate);      // weekday letters
  EXPECT_EQ(At(Days.Left - 1, Days.Top + 20), NullDate);  // side margin
  EXPECT_EQ(At(Days.Left, CH - 5), NullDate);            // button band
  EXPECT_EQ(At(-1, Days.Top), NullDate);
  EXPECT_EQ(At(CW, Days.Top), NullDate);
}

// ---- the popup ----

struct CalendarKeyCase {
  // Case label passed to SCOPED_TRACE so a failure names its row.
  const char* Name;
  // Settings numbering; a change from the previous row restarts the units through
  // SetFirstDayOfWeek.
  int FirstDay;  // 1 Sunday, 2 Monday
  // Shown is the date the popup opens on and so fixes the grid. Selected is then set separately,
  // so it can be a greyed neighbour day.
  TDateTime Shown, Selected;
  UINT Key, Modifiers;
  // WantMonthEnd is the last day of the month still shown after the key.
  TDateTime WantSelected, WantMonthEnd;
  // Whether the popup is still visible after the key.
  bool WantOpen;
};

TEST_F(CalendarTest, KeysMoveTheSelectionAndTheShownMonth) {
  const TDateTime March5 = D(2026, 3, 5), MarchEnd = D(2026, 3, 31);
  // The paging rows show the day clamped to the target month's length (31 March to 28 February, or
  // 29 in 2024). When the target already sits among the greyed days of the current grid, March
  // stays shown. The last two rows show that stepping past the year 1 or the year 9999 leaves both
  // the selection and the month unchanged.
  const CalendarKeyCase Cases[] = {
      {"Left", 1, March5, March5, VK_LEFT, 0, D(2026, 3, 4), MarchEnd, true},
      {"Right", 1, March5, March5, VK_RIGHT, 0, D(2026, 3, 6), MarchEnd, true},
      {"Up", 1, March5, March5, VK_UP, 0, D(2026, 2, 26), MarchEnd, true},
      {"Down", 1, March5, March5, VK_DOWN, 0, D(2026, 3, 12), MarchEnd, true},
      {"Shift+Up is a week too", 1, March5, March5, VK_UP, THeadless::Shift, D(2026, 2, 26), MarchEnd, true},
      // The month before the target's month, with the target among its trailing days.
      {"PgUp", 1, March5, March5, VK_PRIOR, 0, D(2026, 2, 5), D(2026, 1, 31), true},
      {"PgDn", 1, March5, March5, VK_NEXT, 0, D(2026, 4, 5), D(2026, 4, 30), true},
      {"PgUp on 31 March", 1, D(2026, 3, 31), D(2026, 3, 31), VK_PRIOR, 0, D(2026, 2, 28), MarchEnd, true},
      {"PgUp on 31 March of a leap year", 1, D(2024, 3, 31), D(2024, 3, 31), VK_PRIOR, 0, D(2024, 2, 29),
       D(2024, 3, 31), true},
      {"Left from the first cell", 1, March5, D(2026, 2, 22), VK_LEFT, 0, D(2026, 2, 21), D(2026, 2, 28), true},
      {"Home", 1, March5, March5, VK_HOME, 0, D(2026, 3, 1), MarchEnd, true},
      {"End", 1, March5, March5, VK_END, 0, D(2026, 3, 7), MarchEnd, true},
      {"Home, Monday first", 2, March5, March5, VK_HOME, 0, D(2026, 3, 2), MarchEnd, true},
      {"End, Monday first", 2, March5, March5, VK_END, 0, D(2026, 3, 8), MarchEnd, true},
      {"Ctrl+Home", 1, D(2026, 3, 18), D(2026, 3, 18), VK_HOME, THeadless::Ctrl, D(2026, 3, 1), MarchEnd, true},
      {"Ctrl+End", 1, March5, March5, VK_END, THeadless::Ctrl, MarchEnd, MarchEnd, true},
      {"Enter", 1, March5, March5, VK_RETURN, 0, March5, MarchEnd, false},
      {"Esc", 1, March5, March5, VK_ESCAPE, 0, March5, MarchEnd, false},
      {"F4", 1, March5, March5, VK_F4, 0, March5, MarchEnd, false},
      {"Alt+Down", 1, March5, March5, VK_DOWN, THeadless::Alt, March5, MarchEnd, false},
      {"Alt+Up", 1, March5, March5, VK_UP, THeadless::Alt, March5, MarchEnd, false},
      {"Left before the year 1", 1, D(1, 1, 1), D(1, 1, 1), VK_LEFT, 0, D(1, 1, 1), D(1, 1, 31), true},
      {"PgDn after the year 9999", 1, D(9999, 12, 5), D(9999, 12, 5), VK_NEXT, 0, D(9999, 12, 5),
       D(9999, 12, 31), true},
  };
  for (const CalendarKeyCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Restarting the units also builds a fresh form, so each case opens its popup on a clean form.
    SetFirstDayOfWeek(C.FirstDay);
    auto* P = Open(C.Shown);
    // Open already selected Shown. This second call moves only the selection, so the first-cell
    // case can start on 22 February while March stays shown.
    P->StartSelection(C.Selected);
    // Reported counts across all cases through the handler set in Open, so it is zeroed before
    // each key.
    Reported = 0;
    THeadless::KeyPress(C.Key, C.Modifiers);
    Pump();
    EXPECT_EQ(P->GetSelStart(), C.WantSelected);
    EXPECT_EQ(ShownMonthEnd(P), C.WantMonthEnd);
    EXPECT_EQ(IsShown(P), C.WantOpen);
    // Only Enter reports a choice; Esc, F4 and Alt+arrows close the popup without reporting.
    EXPECT_EQ(Reported, C.Key == VK_RETURN ? 1 : 0);
    // Freeing each popup keeps the next case's keys from going to an old window.
    P->Free();
  }
}

TEST_F(CalendarTest, AClickOnADayClosesAndReportsOnce) {
  auto* P = Open(D(2026, 3, 5));
  // DayPoint takes the index from the grid's first date: 10 March is 16 days after 22 February, so
  // it is row 2, column 2.
  const TPoint Day = DayPoint(P, D(2026, 3, 10));
  THeadless::Click(Day.X, Day.Y);
  Pump();
  EXPECT_EQ(P->GetSelStart(), D(2026, 3, 10));
  EXPECT_EQ(Reported, 1);
  EXPECT_FALSE(IsShown(P));
  // A greyed day of the next month can be chosen too.
  P->ShowPopup();
  Pump();
  const TPoint Next = DayPoint(P, D(2026, 4, 2));
  THeadless::Click(Next.X, Next.Y);
  Pump();
  EXPECT_EQ(P->GetSelStart(), D(2026, 4, 2));
  EXPECT_EQ(Reported, 2);
}

TEST_F(CalendarTest, ADragOutOfThePopupRestoresTheSelection) {
  auto* P = Open(D(2026, 3, 5));
  const TPoint From = DayPoint(P, D(2026, 3, 10)), To = DayPoint(P, D(2026, 3, 12));
  // A press on one day and a move to another makes the selection follow the pointer while the
  // button is held.
  THeadless::MouseMove(From.X, From.Y);
  THeadless::MouseDown();
  THeadless::MouseMove(To.X, To.Y);
  Pump();
  EXPECT_EQ(P->GetSelStart(), D(2026, 3, 12));
  // The point lies 40 pixels beyond the popup's right edge; off the popup the selection returns to
  // what it was before the press.
  THeadless::MouseMove(PopupLeft + P->Width() + 40, PopupTop + 10);
  Pump();
  EXPECT_EQ(P->GetSelStart(), D(2026, 3, 5));
  THeadless::MouseUp();
  Pump();
  // A release outside closes nothing and reports nothing.
  EXPECT_TRUE(IsShown(P));
  EXPECT_EQ(Reported, 0);
}

TEST_F(CalendarTest, TodayAndClearAreTrackedUntilTheRelease) {
  auto* P = Open(D(2026, 3, 5), true, true, true);
  const TzvCalendarLayout L = P->Layout();
  // Both button points are the middles of rectangles the layout derives from the client size.
  const TPoint Today = Middle(P, L.TodayButtonRect(P->ClientWidth(), P->ClientHeight()));
  const TPoint Clear = Middle(P, L.ClearButtonRect(P->ClientWidth(), P->ClientHeight()));
  // Off the button at the release: nothing happens.
  THeadless::MouseMove(Today.X, Today.Y);
  THeadless::MouseDown();
  // The release happens 40 pixels above the button, off it, so the press is dropped and the button
  // is no longer shown active.
  THeadless::MouseMove(Today.X, Today.Y - 40);
  THeadless::MouseUp();
  Pump();
  EXPECT_TRUE(IsShown(P));
  EXPECT_FALSE(P->TodayButtonActive());
  EXPECT_EQ(P->GetSelStart(), D(2026, 3, 5));
  EXPECT_EQ(Reported, 0);
  // Back on it before the release: today is chosen.
  THeadless::MouseMove(Today.X, Today.Y);
  THeadless::MouseDown();
  THeadless::MouseMove(Today.X, Today.Y - 40);
  // Coming back onto the button before the release is enough. Today is the fixture's fixed 15
  // March 2026.
  THeadless::MouseMove(Today.X, Today.Y);
  THeadless::MouseUp();
  Pump();
  EXPECT_FALSE(IsShown(P));
  EXPECT_EQ(P->GetSelStart(), D(2026, 3, 15));
  EXPECT_EQ(Reported, 1);
  // Clear chooses no date.
  P->ShowPopup();
  Pump();
  THeadless::Click(Clear.X, Clear.Y);
  Pump();
  EXPECT_FALSE(IsShown(P));
  // Clear reports a choice like any other, with NullDate as the selection.
  EXPECT_EQ(P->GetSelStart(), NullDate);
  EXPECT_EQ(Reported, 2);
}

TEST_F(CalendarTest, WithoutButtonsThereIsNoBandAndTheLastRowIsDays) {
  auto* With = Open(D(2026, 3, 5), true, true, false);
  auto* Without = Open(D(2026, 3, 5), true, false, false);
  // Hiding both buttons removes the whole button band, so the heights differ by exactly
  // ButtonsRegionHeight.
  EXPECT_EQ(With->Height() - Without->Height(), With->Layout().ButtonsRegionHeight);
  With->Free();
  // 4 April is index 41, the bottom-right cell. With no band below, it must still be a hit cell
  // and not part of a margin.
  const TPoint Last = DayPoint(Without, D(2026, 4, 4));
  THeadless::Click(Last.X, Last.Y);
  Pump();
  EXPECT_EQ(Without->GetSelStart(), D(2026, 4, 4));
  EXPECT_EQ(Reported, 1);
}

TEST_F(CalendarTest, ArrowsScrollAtOnceThenEvery170Milliseconds) {
  auto* P = Open(D(2026, 3, 5));
  const TPoint Prev = Middle(P, P->Layout().PrevArrowRect());
  // The press on the previous arrow steps one month at once, March to February, and starts the
  // repeat timer.
  THeadless::MouseMove(Prev.X, Prev.Y);
  THeadless::MouseDown();
  Pump();
  EXPECT_EQ(ShownMonthEnd(P), D(2026, 2, 28));
  EXPECT_TRUE(P->ArrowTimerRunning());
  // The repeat comes at exactly 170 ms: 169 ms changes nothing, and the next millisecond steps to
  // January. After another 170 ms it steps to December 2025.
  THeadless::RunFor(169);
  EXPECT_EQ(ShownMonthEnd(P), D(2026, 2, 28));
  THeadless::RunFor(1);
  EXPECT_EQ(ShownMonthEnd(P), D(2026, 1, 31));
  THeadless::RunFor(170);
  EXPECT_EQ(ShownMonthEnd(P), D(2025, 12, 31));
  // Off the arrow the ticks do nothing; the timer runs on.
  THeadless::MouseMove(Prev.X + 60, Prev.Y + 60);
  THeadless::RunFor(340);
  EXPECT_EQ(ShownMonthEnd(P), D(2025, 12, 31));
  EXPECT_TRUE(P->ArrowTimerRunning());
  // Only the release stops the timer, and scrolling never changes the selection or closes the
  // popup.
  THeadless::MouseUp();
  Pump();
  EXPECT_FALSE(P->ArrowTimerRunning());
  EXPECT_TRUE(IsShown(P));
  EXPECT_EQ(P->GetSelStart(), D(2026, 3, 5));
  EXPECT_EQ(Reported, 0);
  const TPoint Next = Middle(P, P->Layout().NextArrowRect(P->ClientWidth()));
  // Clicking the next arrow from December 2025 steps to January 2026.
  THeadless::Click(Next.X, Next.Y);
  Pump();
  EXPECT_EQ(ShownMonthEnd(P), D(2026, 1, 31));
  // The second press of a double click is a press for the arrows.
  THeadless::DoubleClick(Next.X, Next.Y);
  Pump();
  EXPECT_EQ(ShownMonthEnd(P), D(2026, 3, 31));
  EXPECT_FALSE(P->ArrowTimerRunning());
  EXPECT_EQ(Reported, 0);
}

TEST_F(CalendarTest, SizeFollowsTheFont) {
  auto* P = Open(D(2026, 3, 5));
  const TzvCalendarLayout Small = P->Layout();
  // The client width is two side margins plus seven columns. The height adds the header, the
  // weekday row, six day rows, one pixel and the button band.
  EXPECT_EQ(P->ClientWidth(), 2 * Small.SideWidth + 7 * Small.ColWidth);
  EXPECT_EQ(P->ClientHeight(),
            Small.HeaderHeight + Small.DaysOfWeekHeight + 6 * Small.RowHeight + 1 + Small.ButtonsRegionHeight);
  EXPECT_EQ(Small.ButtonsOffset, 4);  // an 8-point font
  EXPECT_EQ(Small.ButtonsHeight, 20);
  EXPECT_EQ(Small.ButtonsRegionHeight, 30);
  const int Width = P->Width();
  // Changing the font's size makes the popup lay itself out again, so columns and the outer width
  // grow.
  P->Font()->SetSize(14);
  Pump();
  const TzvCalendarLayout Large = P->Layout();
  EXPECT_GT(Large.ColWidth, Small.ColWidth);
  EXPECT_GT(P->Width(), Width);
  EXPECT_EQ(P->ClientWidth(), 2 * Large.SideWidth + 7 * Large.ColWidth);
  // Setting another size does not stick: the font decides.
  P->SetBounds(P->Left(), P->Top(), 50, 50);
  EXPECT_EQ(P->ClientWidth(), 2 * Large.SideWidth + 7 * Large.ColWidth);
  // The 3-D look has a client edge and a one pixel taller body.
  auto* Raised = Open(D(2026, 3, 5), false);
  // The 3-D popup's client height adds Layout().NF() to the flat formula, and the test pins that
  // term at 1.
  EXPECT_EQ(Raised->ClientHeight(), Raised->Layout().NF() + Raised->Layout().HeaderHeight +
                                        Raised->Layout().DaysOfWeekHeight + 6 * Raised->Layout().RowHeight + 1 +
                                        Raised->Layout().ButtonsRegionHeight);
  EXPECT_EQ(Raised->Layout().NF(), 1);
}

// ---- the month list ----

class MonthListTest : public CalendarTest {
 protected:
  // The press on the month name opens the list and the button stays down. Every caller must end
  // with a MouseUp, which the list uses to decide what to show.
  TAMonthListBox* OpenList(TzvGridDatePopup* P) {
    const TPoint Name = Middle(P, P->Layout().MonthNameRect(P->ClientWidth()));
    THeadless::MouseMove(Name.X, Name.Y);
    THeadless::MouseDown();
    Pump();
    // ListBox() is null whenever no list is open, which the tests use to see that it closed.
    return P->ListBox();
  }
  // The window rectangle is in screen coordinates and includes the list's border.
  static TRect ScreenRect(TWinControl* C) {
    TRect R{};
    GetWindowRect(C->Handle(), &R);
    return R;
  }
};

TEST_F(MonthListTest, OpensCentredOnTheMonthNameAboveThePopup) {
  auto* P = Open(D(2026, 3, 5));
  TAMonthListBox* List = OpenList(P);
  ASSERT_NE(List, nullptr);
  EXPECT_TRUE(IsShown(List));
  const TRect R = ScreenRect(List);
  const TRect Name = P->Layout().MonthNameRect(P->ClientWidth());
  const TPoint NameMiddle = Middle(P, Name);
  // The list's middle is within one pixel of the name's middle in both directions; integer halving
  // of odd sizes allows the one-pixel slack.
  EXPECT_LE(std::abs((R.Left + R.Right) / 2 - NameMiddle.X), 1);
  EXPECT_LE(std::abs((R.Top + R.Bottom) / 2 - NameMiddle.Y), 1);
  // The list is a window of its own owned by the popup, and it is what the screen shows there.
  EXPECT_EQ(GetWindow(List->Handle(), GW_OWNER), P->Handle());
  // WindowFromPoint near the top corner and the bottom edge proves nothing else covers the list
  // there.
  EXPECT_EQ(WindowFromPoint({R.Left + 3, R.Top + 3}), List->Handle());
  EXPECT_EQ(WindowFromPoint({(R.Left + R.Right) / 2, R.Bottom - 3}), List->Handle());
  // The middle row is the shown month.
  EXPECT_EQ(List->TopDate(), D(2025, 12, 1));
  // The height is seven rows plus one border at the top and one at the bottom, so no partial row
  // shows.
  EXPECT_EQ(List->Height(), 2 * GetSystemMetrics(SM_CYBORDER) + 7 * List->ItemHeight());
  EXPECT_EQ(List->ItemHeight(), P->Layout().HeaderHeight - 2);
  THeadless::MouseUp();
  Pump();
}

TEST_F(MonthListTest, AReleaseOnARowShowsThatMonthAndChoosesNothing) {
  auto* P = Open(D(2026, 3, 5));
  TAMonthListBox* List = OpenList(P);
  ASSERT_NE(List, nullptr);
  // The point is 2 pixels into row 5; counting from December 2025, row 5 is May 2026.
  const TPoint Row5 = List->ClientToScreen({10, 5 * List->ItemHeight() + 2});
  THeadless::MouseMove(Row5.X, Row5.Y);
  Pump();
  EXPECT_EQ(List->ItemIndex(), 5);
  EXPECT_EQ(List->ListDate(), D(2026, 5, 1));
  THeadless::MouseUp();
  Pump();
  // The release closes the list and shows its month, but it does not choose a date or close the
  // popup.
  EXPECT_EQ(P->ListBox(), nullptr);
  EXPECT_EQ(ShownMonthEnd(P), D(2026, 5, 31));
  EXPECT_EQ(P->GetSelStart(), D(2026, 3, 5));
  EXPECT_TRUE(IsShown(P));
  EXPECT_EQ(Reported, 0);
  // Released beside the list, no row is under the pointer: the month stays.
  List = OpenList(P);
  // The list is now centred on May. The point is 20 pixels right of its client area, so no row is
  // highlighted on release.
  const TPoint Beside = List->ClientToScreen({List->ClientWidth() + 20, 10});
  THeadless::MouseMove(Beside.X, Beside.Y);
  THeadless::MouseUp();
  Pump();
  EXPECT_EQ(P->ListBox(), nullptr);
  EXPECT_EQ(ShownMonthEnd(P), D(2026, 5, 31));
}

TEST_F(MonthListTest, DistanceFromTheListSetsTheScrollInterval) {
  struct Case {
    // Bands are 12 pixels wide: 1..11 pixels away scroll every 500 ms, 12..23 every 250, 24..35
    // every 100, and 36 or more every 50. Above the list it scrolls back a month per tick, below
    // it forward.
    int Distance;  // negative above the list, positive below
    DWORD Interval;
  } Cases[] = {{-1, 500}, {-11, 500}, {-12, 250}, {-23, 250}, {-24, 100}, {-35, 100}, {-36, 50}, {-90, 50},
               {1, 500},  {12, 250},  {36, 50}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Distance);
    auto* P = Open(D(2026, 3, 5));
    TAMonthListBox* List = OpenList(P);
    ASSERT_NE(List, nullptr);
    // Below the list the distance counts from its last client row (ClientHeight - 1); above it the
    // negative distance is itself the client Y.
    const int Y = C.Distance < 0 ? C.Distance : List->ClientHeight() - 1 + C.Distance;
    const TPoint At = List->ClientToScreen({10, Y});
    THeadless::MouseMove(At.X, At.Y);
    Pump();
    // Outside the list no row is highlighted while it scrolls.
    EXPECT_EQ(List->ItemIndex(), -1);
    const TDateTime Top = List->TopDate();
    // The first step comes exactly one interval after the move, and the next one an interval
    // later.
    THeadless::RunFor(C.Interval - 1);
    EXPECT_EQ(List->TopDate(), Top);
    THeadless::RunFor(1);
    const TDateTime Want = C.Distance < 0 ? IncMonth(Top, -1) : IncMonth(Top, 1);
    EXPECT_EQ(List->TopDate(), Want);
    THeadless::RunFor(C.Interval);
    EXPECT_EQ(List->TopDate(), C.Distance < 0 ? IncMonth(Top, -2) : IncMonth(Top, 2));
    // Back inside, the scrolling stops.
    const TPoint Inside = List->ClientToScreen({10, 2});
    THeadless::MouseMove(Inside.X, Inside.Y);
    Pump();
    // Moving back over the rows kills the scroll timer, which shows as a zero id.
    EXPECT_EQ(List->TimerId(), 0u);
    THeadless::MouseUp();
    Pump();
    // Each case frees its popup so the next opens afresh.
    P->Free();
  }
}

TEST_F(MonthListTest, EnterIsIgnoredAndEscClosesWhileTheListIsOpen) {
  auto* P = Open(D(2026, 3, 5));
  ASSERT_NE(OpenList(P), nullptr);
  // Enter is swallowed while the list is open: nothing is chosen and both windows stay.
  THeadless::KeyPress(VK_RETURN);
  Pump();
  EXPECT_TRUE(IsShown(P));
  EXPECT_NE(P->ListBox(), nullptr);
  EXPECT_EQ(Reported, 0);
  // Esc closes the list and the popup together, still reporting nothing.
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(IsShown(P));
  EXPECT_EQ(P->ListBox(), nullptr);
  // The mouse button is still down from OpenList; releasing it after the close must not report
  // either.
  THeadless::MouseUp();
  Pump();
  EXPECT_EQ(Reported, 0);
}

// ---- pixels ----

class CalendarPixelsTest : public CalendarTest {
 protected:
  // The darkest and the brightest grey level inside a date's cell (its frame left out); text is drawn
  // smoothed, so its colour shows as the extreme level rather than as exact pixels.
  std::pair<int, int> Levels(TzvGridDatePopup* P, TDateTime Date) {
    // One screenshot is taken per call, so the levels reflect the screen as it is at that moment.
    auto Shot = THeadless::Screenshot();
    const TzvCalendarLayout L = P->Layout();
    const TPoint Corner = CellTopLeft(P, Date);
    // The start values are inverted so the first pixel sets both extremes.
    int Darkest = 255, Brightest = 0;
    for (int X = Corner.X + 1; X < Corner.X + L.ColWidth - 1; ++X)
      for (int Y = Corner.Y + 1; Y < Corner.Y + L.RowHeight - 1; ++Y) {
        const COLORREF C = Shot->PixelColor(X, Y);
        // The level is the plain mean of the three channels, 0 for black and 255 for white.
        const int Level = (GetRValue(C) + GetGValue(C) + GetBValue(C)) / 3;
        Darkest = std::min(Darkest, Level);
        Brightest = std::max(Brightest, Level);
      }
    return {Darkest, Brightest};
  }
  // CellTopLeft uses the same index arithmetic as DayPoint, without the half-cell offset.
  static TPoint CellTopLeft(TzvGridDatePopup* P, TDateTime Date) {
    const TzvCalendarLayout L = P->Layout();
    const TRect Days = L.DayAreaRect(P->ClientWidth());
    const int Index = int(Date - P->GetFirstDate());
    return P->ClientToScreen({Days.Left + (Index % 7) * L.ColWidth, Days.Top + (Index / 7) * L.RowHeight});
  }
};

TEST_F(CalendarPixelsTest, TodayFramedSelectionFlatAnd3DNeighboursGreyed) {
  // Both looks share today's frame, the greyed neighbours and the header; only the selection
  // colour differs.
  for (bool Flat : {true, false}) {
    SCOPED_TRACE(Flat ? "flat" : "3-D");
    auto* P = Open(D(2026, 3, 5), Flat);
    auto Shot = THeadless::Screenshot();
    // Today's cell: a dark red frame inside the cell.
    const TPoint Today = CellTopLeft(P, D(2026, 3, 15));
    const TzvCalendarLayout L = P->Layout();
    // The frame covers the cell's outermost pixels, top-left and bottom-right alike, so the checks
    // sample both corners.
    EXPECT_EQ(Shot->PixelColor(Today.X, Today.Y), COLORREF(0x000080));
    EXPECT_EQ(Shot->PixelColor(Today.X + L.ColWidth - 1, Today.Y + L.RowHeight - 1), COLORREF(0x000080));
    // Just inside the frame is the plain window colour, because today is not the selected date.
    EXPECT_EQ(Shot->PixelColor(Today.X + 1, Today.Y + 1), GetSysColor(COLOR_WINDOW));
    // The selected cell's background.
    const TPoint Selected = CellTopLeft(P, D(2026, 3, 5));
    // The flat look marks the selection with button face, the 3-D look with the highlight colour.
    const COLORREF Back = GetSysColor(Flat ? COLOR_BTNFACE : COLOR_HIGHLIGHT);
    EXPECT_EQ(Shot->PixelColor(Selected.X + 1, Selected.Y + 1), Back);
    if (!Flat) {
      EXPECT_GT(Levels(P, D(2026, 3, 5)).second, 0xB0);  // white text on the dark highlight
    }
    // Days of the months around are grey (0x80); the month's own are black.
    EXPECT_LT(Levels(P, D(2026, 3, 10)).first, 0x40);
    for (TDateTime Grey : {D(2026, 2, 23), D(2026, 4, 2)}) {
      // Greyed days' darkest level stays within 0x10 of 0x80, which rules out both black text and
      // no text.
      EXPECT_GE(Levels(P, Grey).first, 0x70);
      EXPECT_LE(Levels(P, Grey).first, 0x90);
    }
    // The header is button face with the arrows in button text.
    const TPoint Arrow = Middle(P, L.PrevArrowRect());
    int ArrowPixels = 0;
    // Sixteen pixels across the arrow's middle row are scanned; at least one must have the button
    // text colour.
    for (int X = Arrow.X - 8; X < Arrow.X + 8; ++X)
      ArrowPixels += Shot->PixelColor(X, Arrow.Y) == GetSysColor(COLOR_BTNTEXT);
    EXPECT_GT(ArrowPixels, 0);
    P->Free();
  }
}

TEST_F(CalendarPixelsTest, WeekdayRowBeginsWithTheFirstDayOfTheWeek) {
  // The letters' pixels of the first and last weekday cells: Sunday first gives "S ... S", Monday first
  // "M ... S", the same 'S' as Sunday first's first cell.
  auto Letters = [](TzvGridDatePopup* P, int Cell) {
    const TzvCalendarLayout L = P->Layout();
    // Samples begin at the top of the month body and stop two rows short of the weekday row's
    // height, so only the letters' strip is compared.
    const int Top = L.MonthBodyRect(P->ClientWidth()).Top;
    auto Shot = THeadless::Screenshot();
    std::vector<COLORREF> Pixels;
    for (int Y = Top; Y < Top + L.DaysOfWeekHeight - 2; ++Y)
      for (int X = L.SideWidth + Cell * L.ColWidth; X < L.SideWidth + (Cell + 1) * L.ColWidth; ++X) {
        const TPoint S = P->ClientToScreen({X, Y});
        Pixels.push_back(Shot->PixelColor(S.X, S.Y));
      }
    return Pixels;
  };
  auto* Sunday = Open(D(2026, 3, 5));
  const auto SundayFirst = Letters(Sunday, 0), SundayLast = Letters(Sunday, 6);
  Sunday->Free();
  // Settings day 2 is Monday. The units restart, and TearDown restarts them again back to Sunday.
  SetFirstDayOfWeek(2);
  auto* Monday = Open(D(2026, 3, 5));
  EXPECT_EQ(Monday->Layout().FirstDay, 1);
  const auto MondayFirst = Letters(Monday, 0), MondayLast = Letters(Monday, 6);
  // With Sunday first, the first and last letters are both 'S'. With Monday first the first letter
  // differs, and the last is again 'S' and matches.
  EXPECT_EQ(SundayFirst, SundayLast);
  EXPECT_NE(MondayFirst, SundayFirst);
  EXPECT_EQ(MondayLast, SundayFirst);
  // And the days follow: 2 March 2026, a Monday, stands in the first column.
  const TPoint Monday2 = DayPoint(Monday, D(2026, 3, 2));
  // The screen point is turned back into client X and divided by the column width. It must give
  // the same quotient as the middle of the first column, side margin included.
  EXPECT_EQ(Monday->ScreenToClient(Monday2).X / Monday->Layout().ColWidth,
            (Monday->Layout().SideWidth + Monday->Layout().ColWidth / 2) / Monday->Layout().ColWidth);
}

// Each round opens the month list and runs the arrow timer: their windows and timers go again too.
// (The date editor's test opens and closes the calendar a thousand times as the editor does.)
TEST_F(CalendarTest, RoundsWithTheMonthListAndTheArrowsLeaveNothingBehind) {
  // The popup is reused for every round, so only what each round creates can accumulate.
  auto* P = Open(D(2026, 3, 5));
  const TPoint Name = Middle(P, P->Layout().MonthNameRect(P->ClientWidth()));
  const TPoint Next = Middle(P, P->Layout().NextArrowRect(P->ClientWidth()));
  auto Cycle = [&] {
    P->ShowPopup();
    THeadless::MouseMove(Name.X, Name.Y);
    THeadless::MouseDown();
    // At 200 pixels above the list the 50 ms band applies, so 60 ms gives at least one scroll
    // tick.
    THeadless::MouseMove(Name.X, Name.Y - 200);  // above the list: its scroll timer runs
    THeadless::RunFor(60);
    THeadless::MouseUp();
    THeadless::MouseMove(Next.X, Next.Y);
    THeadless::MouseDown();
    // Holding the arrow for 200 ms gives the immediate step plus one repeat at 170 ms.
    THeadless::RunFor(200);
    THeadless::MouseUp();
    Pump();
    P->ClosePopup();
    Pump();
  };
  // Five warm-up rounds come before the baseline, so one-off allocations are not counted as
  // growth.
  for (int I = 0; I < 5; ++I) Cycle();
  const int Objects = GdiObjectCount(), Windows = TopLevelWindows();
  const std::size_t Heap = LiveHeap();
  for (int I = 0; I < 100; ++I) Cycle();
  EXPECT_EQ(GdiObjectCount(), Objects);
  EXPECT_EQ(TopLevelWindows(), Windows);
  // Handles are never reused: the window server keeps a small slot for each window ever made, and
  // each round makes one month list.
  const auto Grown = std::ptrdiff_t(LiveHeap()) - std::ptrdiff_t(Heap);
  // Up to 64 bytes per round over 100 rounds is allowed for that per-window slot.
  EXPECT_LE(Grown, 100 * 64) << Grown << " bytes more";
  EXPECT_FALSE(P->ArrowTimerRunning());
  EXPECT_EQ(P->ListBox(), nullptr);
}

TEST_F(CalendarTest, PicturesOfTheCalendar) {
  // The 3-D look with both buttons is shown first, then the flat look, then the flat look with the
  // month list held open.
  auto* P = Open(D(2026, 3, 5), false, true, true);
  EXPECT_TRUE(THeadless::SaveScreenshot(NextToProgram("editors_calendar_3d.png")));
  P->Free();
  P = Open(D(2026, 3, 5), true, true, true);
  EXPECT_TRUE(THeadless::SaveScreenshot(NextToProgram("editors_calendar_flat.png")));
  const TPoint Name = Middle(P, P->Layout().MonthNameRect(P->ClientWidth()));
  THeadless::MouseMove(Name.X, Name.Y);
  THeadless::MouseDown();
  Pump();
  // The button is still down, so the list is open in this picture; the release after it closes the
  // list.
  EXPECT_TRUE(THeadless::SaveScreenshot(NextToProgram("editors_calendar_month_list.png")));
  THeadless::MouseUp();
  Pump();
}

}  // namespace
