#pragma once
// A date popup shown on its own at a known screen place, "today" fixed at Sunday 15 March 2026, and the
// week starting on the day a test chooses (the unit reads it at start-up).

#include <cstddef>

#include "EditorsFixture.h"
#include "support/FreshApplication.h"
#include "support/LiveHeap.h"
#include "editors/zvGrDate.h"
#include "platform/base/DateTime.h"
#include "platform/win/Windows.h"

class CalendarTest : public EditorsTest {
 protected:
  static constexpr int PopupLeft = 200;
  static constexpr int PopupTop = 150;

  void SetUp() override {
    EditorsTest::SetUp();
    FormatSettings() = TFormatSettings::Defaults();
    SetNowProvider([] { return EncodeDate(2026, 3, 15) + 0.5; });
    SetFirstDayOfWeek(1);
  }
  void TearDown() override {
    EditorsTest::TearDown();
    SetNowProvider({});
    if (zvGrDate::StartOfWeek != 0) RestartUnits(1);
  }
  // 1 = Sunday, as the locale settings count; the units start again to read it, with a fresh
  // application and form.
  void SetFirstDayOfWeek(int Day) {
    if (StartOfWeekFromSettings(Day) != zvGrDate::StartOfWeek) RestartUnits(Day);
    Form = NewForm(100, 100, 300, 200);
  }
  static void RestartUnits(int Day) {
    FormatSettings().FirstDayOfWeek = Day;
    FinalizeUnits();
    InitializeUnits();
    RenewApplication();
  }

  TzvGridDatePopup* Open(TDateTime Selected, bool Flat = true, bool Today = true, bool Clear = false) {
    auto* P = New<TzvGridDatePopup>(Form);
    P->SetFlat(Flat);
    P->SetShowTodayButton(Today);
    P->SetShowClearButton(Clear);
    P->SetFirstDate(Selected);
    P->StartSelection(Selected);
    P->OnDateSelected = [this](TObject*) { ++Reported; };
    P->HandleNeeded();
    P->UpdateSize();
    P->SetBounds(PopupLeft, PopupTop, P->Width(), P->Height());
    P->ShowPopup();
    ::SetFocus(P->Handle());
    Pump();
    return P;
  }
  // The screen point at the middle of a date's cell in the shown grid.
  static TPoint DayPoint(TzvGridDatePopup* P, TDateTime Date) {
    const TzvCalendarLayout L = P->Layout();
    const TRect Days = L.DayAreaRect(P->ClientWidth());
    const int Index = int(Date - P->GetFirstDate());
    return P->ClientToScreen({Days.Left + (Index % 7) * L.ColWidth + L.ColWidth / 2,
                              Days.Top + (Index / 7) * L.RowHeight + L.RowHeight / 2});
  }
  static TPoint Middle(TzvGridDatePopup* P, const TRect& R) {
    return P->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  static bool IsShown(TWinControl* C) { return C->HandleAllocated() && IsWindowVisible(C->Handle()); }
  // The month shown, as its last day.
  static TDateTime ShownMonthEnd(TzvGridDatePopup* P) { return P->GetMonthEndDate(); }

  TForm* Form = nullptr;
  int Reported = 0;
};

inline TDateTime D(int Y, int M, int Day) { return EncodeDate(Y, M, Day); }

inline int TopLevelWindows() {
  int N = 0;
  EnumWindows([](HWND, LPARAM P) -> BOOL { ++*reinterpret_cast<int*>(P); return TRUE; }, LPARAM(&N));
  return N;
}
