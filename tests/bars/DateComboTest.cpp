// The date combo under two locales: its text as the weekday and the locale's short date, the navigator that
// drops down from it (mouse, keys, the button band, capture loss, closing), and the "Select the date" dialog.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "WinItemFixture.h"
#include "bars/zvBarExtItems.h"
#include "platform/base/DateTime.h"
#include "platform/base/FormatSettings.h"
#include "platform/vcl/StdCtrls.h"
#include "support/FreshApplication.h"

namespace {

struct TLocale {
  const char* Name;
  const char* ShortDate;
  char DateSeparator;
  int FirstDayOfWeek;  // 1 = Sunday
  char DecimalSeparator;
};
const TLocale DayMonthYear{"DayMonthYear", "dd/mm/yyyy", '.', 2, ','};
const TLocale MonthDayYear{"MonthDayYear", "m/d/yyyy", '/', 1, '.'};

std::vector<std::function<void()>>& Script() {
  static std::vector<std::function<void()>> Steps;
  return Steps;
}

// Runs the next step of the script, and the one after it 200 ms later.
void RunScript(HWND, UINT, UINT_PTR Id, DWORD) {
  KillTimer(nullptr, Id);
  if (Script().empty()) return;
  auto Step = std::move(Script().front());
  Script().erase(Script().begin());
  Step();
  if (!Script().empty()) SetTimer(nullptr, 0, 200, &RunScript);
}

// Tuesday, 5 March 2024, ten o'clock.
const TDateTime Today = EncodeDate(2024, 3, 5);

class DateComboTest : public WinItemTest, public ::testing::WithParamInterface<TLocale> {
 protected:
  void SetUp() override {
    Saved = FormatSettings();
    RestartUnitsWith([this] {
      FormatSettings().ShortDateFormat = GetParam().ShortDate;
      FormatSettings().DateSeparator = GetParam().DateSeparator;
      FormatSettings().FirstDayOfWeek = GetParam().FirstDayOfWeek;
      FormatSettings().DecimalSeparator = GetParam().DecimalSeparator;
    });
    SetNowProvider([] { return Today + 10.0 / 24; });
    WinItemTest::SetUp();
    Combo = New<TzvBarDateCombo>(Form);
    Combo->SetCategory(0);
    Combo->SetCaption("&Date");
    Link = AddLink(Popup->ItemLinks(), Combo);
    AddButton(Popup->ItemLinks(), "Other");
  }
  void TearDown() override {
    Application->OnModalBegin = nullptr;
    WinItemTest::TearDown();
    SetNowProvider(nullptr);
    RestartUnitsWith([this] { FormatSettings() = Saved; });
  }
  static void RestartUnitsWith(const std::function<void()>& Change) {
    RenewApplication();
    FinalizeUnits();
    Change();
    InitializeUnits();
  }
  static std::string Expected(TDateTime D) { return FormatDateTime("ddd ", D) + DateToStr(D); }
  TzvBarDateNavigator* Nav() const { return Combo->Navigator(); }
  bool Shown() const { return Nav()->HandleAllocated() && IsWindowVisible(Nav()->Handle()); }
  void DropDown() {
    Open(Popup->ItemLinks(), 100, 100);
    ClickAt(ButtonPoint(Link));
    ASSERT_TRUE(Shown());
  }
  // The screen point in the middle of a day's cell.
  static TPoint DayPoint(TzvBarDateNavigator* N, TDateTime D) {
    const TRect C = N->ClientRect();
    int Left = -1, Right = -1, Top = -1, Bottom = -1;
    for (int Y = 0; Y < C.Bottom; ++Y)
      for (int X = 0; X < C.Right; ++X)
        if (N->GetDateAtPos({X, Y}) == D) {
          if (Left < 0 || X < Left) Left = X;
          if (X > Right) Right = X;
          if (Top < 0) Top = Y;
          Bottom = Y;
        }
    EXPECT_GE(Left, 0) << "no cell for " << D;
    return N->ClientToScreen(TPoint{(Left + Right) / 2, (Top + Bottom) / 2});
  }
  TPoint BandButton(bool TodayButton) const {
    const TRect C = Nav()->ClientRect();
    const TzvCalendarLayout L = Nav()->Layout();
    const TRect R = TodayButton ? L.TodayButtonRect(C.Width(), C.Height()) : L.ClearButtonRect(C.Width(), C.Height());
    return Nav()->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }

  TFormatSettings Saved;
  TzvBarDateCombo* Combo = nullptr;
  TzvBarItemLink* Link = nullptr;
};

}  // namespace

TEST_P(DateComboTest, TextIsTheWeekdayAndTheLocalesShortDate) {
  const bool DMY = GetParam().DateSeparator == '.';
  const std::string Fifth = Expected(EncodeDate(2024, 3, 5));
  struct TCase {
    const char* Given;
    std::string Stored;
  };
  const std::vector<TCase> Cases = {
      {DMY ? "5.3.2024" : "3.5.2024", Fifth},
      {DMY ? "5/3/2024" : "3/5/2024", Fifth},
      {DMY ? "5-3-2024" : "3-5-2024", Fifth},
      {DMY ? "Tue 05.03.2024" : "Tue 3/5/2024", Fifth},
      {DMY ? "saturday 5.3.2024" : "SAT 3/5/2024", Fifth},  // any day name goes, whatever the date's
      {DMY ? "on 5.3.2024" : "on 3/5/2024", ""},            // another first word stays and spoils it
      {DMY ? "5 3 2024" : "3 5 2024", Fifth},
      {DMY ? "5 March 2024" : "March 5 2024", Fifth},
      {"march", ""},
      {"", ""},
      {DMY ? "31.2.2024" : "2/31/2024", ""},
  };
  for (const TCase& C : Cases) {
    Combo->SetText(C.Given);
    EXPECT_EQ(Combo->Text(), C.Stored) << C.Given;
  }
  EXPECT_EQ(Combo->Date(), NullDate);
  // Every date it writes reads back: a leap year, and years before 1601 down to the first.
  for (TDateTime D = EncodeDate(2024, 1, 1); D <= EncodeDate(2024, 12, 31); D += 1)
    ASSERT_EQ(TzvBarDateCombo::DateOfText(TzvBarDateCombo::DateText(D)), D) << TzvBarDateCombo::DateText(D);
  for (TDateTime D : {EncodeDate(1500, 6, 15), EncodeDate(1, 1, 1), EncodeDate(9999, 12, 31)}) {
    Combo->SetDate(D);
    EXPECT_FALSE(Combo->Text().empty());
    EXPECT_EQ(Combo->Date(), D) << Combo->Text();
  }
  EXPECT_EQ(LocaleDateText(NullDate), "");
  EXPECT_EQ(TextToBarDate("not a date"), NullDate);
}

TEST_P(DateComboTest, AnEmptyComboDropsDownOnTodayAndADragOutChoosesNothing) {
  Combo->SetText("");
  DropDown();
  EXPECT_EQ(Nav()->GetSelStart(), Today);
  EXPECT_LE(Nav()->GetFirstDate(), Today);
  EXPECT_EQ(Nav()->GetMonthEndDate(), EncodeDate(2024, 3, 31));
  // Its weekday row starts with the locale's first day.
  const TzvCalendarLayout L = Nav()->Layout();
  EXPECT_EQ(DayOfWeek(Nav()->GetFirstDate()), GetParam().FirstDayOfWeek);
  EXPECT_TRUE(L.ButtonsShown());

  // A press on a day and a drag follow the pointer; out of the navigator and released over the menu,
  // the selection goes back and nothing is chosen.
  const TPoint Tenth = DayPoint(Nav(), EncodeDate(2024, 3, 10));
  THeadless::MouseMove(Tenth.X, Tenth.Y);
  THeadless::MouseDown();
  THeadless::ProcessMessages();
  EXPECT_EQ(Nav()->GetSelStart(), EncodeDate(2024, 3, 10));
  const TPoint Twelfth = DayPoint(Nav(), EncodeDate(2024, 3, 12));
  THeadless::MouseMove(Twelfth.X, Twelfth.Y);
  THeadless::ProcessMessages();
  EXPECT_EQ(Nav()->GetSelStart(), EncodeDate(2024, 3, 12)) << "one day is selected";
  const TPoint OnMenu = RowPoint(Popup->ItemLinks()->Items(1));
  THeadless::MouseMove(OnMenu.X, OnMenu.Y);
  THeadless::MouseUp();
  THeadless::ProcessMessages();
  EXPECT_EQ(Nav()->GetSelStart(), Today);
  EXPECT_EQ(Combo->Text(), "");
  EXPECT_TRUE(Shown());
}

TEST_P(DateComboTest, TodayAndClearChooseCountTheUseAndCloseTheMenus) {
  Combo->SetDate(EncodeDate(2023, 7, 14));
  for (bool TodayButton : {true, false}) {
    DropDown();
    const int Uses = Link->UseCount();
    ClickAt(BandButton(TodayButton));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(MenuOf(Popup->ItemLinks()), nullptr);
    EXPECT_EQ(Link->UseCount(), Uses + 1);
    EXPECT_EQ(Combo->Text(), TodayButton ? Expected(Today) : "");
  }
  // A click on a day chooses it.
  DropDown();
  ClickAt(DayPoint(Nav(), EncodeDate(2024, 3, 21)));
  EXPECT_FALSE(Shown());
  EXPECT_EQ(Combo->Date(), EncodeDate(2024, 3, 21));

  // Without the band the lowest week row takes presses like the others.
  Combo->SetShowTodayButton(false);
  Combo->SetShowClearButton(false);
  DropDown();
  EXPECT_FALSE(Nav()->Layout().ButtonsShown());
  const TDateTime Last = Nav()->GetLastDate();
  ClickAt(DayPoint(Nav(), Last));
  EXPECT_EQ(Combo->Date(), Last);
}

TEST_P(DateComboTest, KeysMoveTheSelectionAndEnterChooses) {
  struct TCase {
    TDateTime From;
    UINT Key;
    UINT Modifiers;
    TDateTime To;
  };
  const TDateTime Wednesday = EncodeDate(2024, 3, 6);
  const TCase Cases[] = {
      {EncodeDate(2024, 1, 31), VK_NEXT, 0, EncodeDate(2024, 2, 29)},
      {EncodeDate(2023, 1, 31), VK_NEXT, 0, EncodeDate(2023, 2, 28)},
      {EncodeDate(2024, 3, 31), VK_PRIOR, 0, EncodeDate(2024, 2, 29)},
      {Wednesday, VK_HOME, 0, Wednesday - (GetParam().FirstDayOfWeek == 2 ? 2 : 3)},
      {Wednesday, VK_END, 0, Wednesday + (GetParam().FirstDayOfWeek == 2 ? 4 : 3)},
      {Wednesday, VK_HOME, THeadless::Ctrl, EncodeDate(2024, 3, 1)},
      {Wednesday, VK_UP, 0, Wednesday - 7},
      {Wednesday, VK_DOWN, 0, Wednesday + 7},
      {Wednesday, VK_LEFT, 0, Wednesday - 1},
  };
  for (const TCase& C : Cases) {
    Combo->SetDate(C.From);
    DropDown();
    Press(C.Key, C.Modifiers);
    EXPECT_EQ(Nav()->GetSelStart(), C.To) << Combo->Text() << " key " << C.Key;
    Press(VK_RETURN);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Combo->Date(), C.To);
  }
  // Alt+Down closes through the combo without choosing.
  Combo->SetDate(Wednesday);
  DropDown();
  Press(VK_RIGHT);
  Press(VK_DOWN, THeadless::Alt);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(Combo->Date(), Wednesday);
  EXPECT_NE(MenuOf(Popup->ItemLinks()), nullptr) << "the menu stays";
}

// Months of the 19th century whose 1st stands in the first or the last column of the week row: the grid
// starts where the painting rules put it, and a click on a cell chooses the date painted there.
TEST_P(DateComboTest, AClickInAnOldMonthChoosesTheDayPaintedUnderIt) {
  const int First = GetParam().FirstDayOfWeek;  // 1 = Sunday
  for (int LeadColumn : {0, 6}) {
    int Month = 1;
    while (DayOfWeek(EncodeDate(1850, Month, 1)) != (First - 1 + LeadColumn) % 7 + 1) ++Month;
    const TDateTime FirstOfMonth = EncodeDate(1850, Month, 1);
    SCOPED_TRACE(DateToStr(FirstOfMonth));
    Combo->SetDate(FirstOfMonth + 9);
    DropDown();
    const TDateTime GridStart = FirstOfMonth - (LeadColumn == 0 ? 7 : LeadColumn);
    EXPECT_EQ(Nav()->GetFirstDate(), GridStart);
    EXPECT_EQ(Nav()->GetLastDate(), GridStart + 41);
    const TDateTime Target = FirstOfMonth + 14;
    const int Cell = int(Target - GridStart);
    const TzvCalendarLayout L = Nav()->Layout();
    const TRect Days = L.DayAreaRect(Nav()->ClientRect().Width());
    ClickAt(Nav()->ClientToScreen(TPoint{Days.Left + (Cell % 7) * L.ColWidth + L.ColWidth / 2,
                                         Days.Top + (Cell / 7) * L.RowHeight + L.RowHeight / 2}));
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Combo->Date(), Target);
  }
}

TEST_P(DateComboTest, APressOnAnotherControlClosesTheDropDownAndKeepsTheFocusThere) {
  auto* Other = New<TEdit>(Form);
  Other->SetParent(Form);
  Other->SetBounds(10, 250, 80, 24);
  THeadless::ProcessMessages();
  // Away from the menu, which opens at 100, 100.
  Combo->SetDate(EncodeDate(1500, 6, 15));
  DropDown();
  EXPECT_EQ(Nav()->GetMonthEndDate(), EncodeDate(1500, 6, 30)) << "a month before 1601";
  ClickAt(Other->ClientToScreen(TPoint{5, 5}));
  EXPECT_FALSE(Shown());
  EXPECT_EQ(GetFocus(), Other->Handle());
  EXPECT_EQ(Combo->Date(), EncodeDate(1500, 6, 15));
}

TEST_P(DateComboTest, TheDialogFromARotatedToolbar) {
  TzvBar* Bar = Manager->Bars()->Add();
  Bar->SetCaption("Side");
  TzvBarItemLink* OnBar = Bar->ItemLinks()->Add();
  OnBar->SetItem(Combo);
  Bar->SetDockingStyle(dsLeft);
  Bar->SetVisible(true);
  THeadless::ProcessMessages();
  const TRect R = OnBar->ItemRect();
  const TPoint Item = Bar->BarControl()->ClientToScreen(TPoint{(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});

  const bool DMY = GetParam().DateSeparator == '.';
  Combo->SetDate(EncodeDate(2024, 3, 5));
  // Each step runs inside the dialog's loop once the input of the step before was taken.
  Application->OnModalBegin = [&](TObject*) {
    if (Combo->DialogForm()) SetTimer(nullptr, 0, 1, &RunScript);
  };
  auto Form = [this] { return Combo->DialogForm(); };
  auto Edit = [this] { return Combo->DialogEdit(); };
  auto Navigator = [this] { return Combo->DialogNavigator(); };
  auto ClearEdit = [] {
    THeadless::KeyPress(VK_END);
    for (int I = 0; I < 20; ++I) THeadless::KeyPress(VK_BACK);
  };

  // Typing moves the calendar; a half-typed text leaves it; a double click on a day is OK with it.
  Script() = {
      [&] {
        EXPECT_EQ(Form()->Caption(), "Select the date");
        EXPECT_EQ(Edit()->Text(), Expected(EncodeDate(2024, 3, 5)));
        EXPECT_FALSE(Navigator()->Layout().ButtonsShown()) << "the dialog's navigator has no band";
        // Placed at 0 x 0, it takes back its whole size, frame included.
        const TSize Size = Navigator()->Layout().ClientSize();
        EXPECT_EQ(Navigator()->ClientWidth(), Size.cx);
        EXPECT_EQ(Navigator()->ClientHeight(), Size.cy);
        ClearEdit();
        THeadless::TypeText(DMY ? "17.4.2024" : "4/17/2024");
      },
      [&] {
        EXPECT_EQ(Navigator()->GetSelStart(), EncodeDate(2024, 4, 17)) << Edit()->Text();
        THeadless::TypeText(DMY ? "." : "/");
      },
      [&] {
        EXPECT_EQ(Navigator()->GetSelStart(), EncodeDate(2024, 4, 17));
        const TPoint P = DayPoint(Navigator(), EncodeDate(2024, 4, 24));
        THeadless::RunFor(GetDoubleClickTime() + 1);
        THeadless::DoubleClick(P.X, P.Y);
      },
  };
  ClickAt(Item);
  EXPECT_TRUE(Script().empty());
  EXPECT_EQ(Combo->DialogForm(), nullptr);
  EXPECT_EQ(Combo->Date(), EncodeDate(2024, 4, 24));

  // An emptied edit removes the selection, and OK empties the combo.
  Script() = {
      ClearEdit,
      [&] {
        EXPECT_EQ(Edit()->Text(), "");
        EXPECT_EQ(Navigator()->GetSelStart(), NullDate);
        THeadless::KeyPress(VK_RETURN);
      },
  };
  Run(GetDoubleClickTime() + 1);
  ClickAt(Item);
  EXPECT_TRUE(Script().empty());
  EXPECT_EQ(Combo->Text(), "");

  // Today in the dialog writes the edit; Esc changes nothing.
  Combo->SetDate(EncodeDate(2020, 1, 1));
  std::string Shown;
  auto ClickButton = [&](const std::string& Caption) {
    TForm* F = Form();
    for (int I = 0; I < F->ControlCount(); ++I)
      if (auto* B = dynamic_cast<TButton*>(F->Controls(I)); B && B->Caption() == Caption) {
        const TPoint Q = B->ClientToScreen(TPoint{B->Width() / 2, B->Height() / 2});
        THeadless::Click(Q.X, Q.Y);
      }
  };
  Script() = {
      [&] { ClickButton("Today"); },
      [&] {
        Shown = Edit()->Text();
        EXPECT_EQ(Navigator()->GetSelStart(), Today);
        ClickButton("Clear");
      },
      [&] {
        EXPECT_EQ(Edit()->Text(), "");
        THeadless::KeyPress(VK_ESCAPE);
      },
  };
  Run(GetDoubleClickTime() + 1);
  ClickAt(Item);
  EXPECT_TRUE(Script().empty());
  EXPECT_EQ(Shown, Expected(Today));
  EXPECT_EQ(Combo->Date(), EncodeDate(2020, 1, 1));
}

INSTANTIATE_TEST_SUITE_P(Locales, DateComboTest, ::testing::Values(DayMonthYear, MonthDayYear),
                         [](const auto& Info) { return std::string(Info.param.Name); });
