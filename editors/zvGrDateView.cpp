// The calendar view: what the grid's date popup and the bar's date navigator do alike.

#include "editors/zvGrDate.h"

#include <algorithm>

#include "platform/base/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/Queue.h"
#include "platform/win/Window.h"

namespace {

// These ids reach the calendar's own window. The month list's timers go to its own window, so
// their ids do not mix with these.
constexpr UINT_PTR PrevArrowTimer = 1;
constexpr UINT_PTR NextArrowTimer = 2;
constexpr UINT ArrowRepeatInterval = 170;

bool InViewYears(TDateTime Date) { return Date >= MinCalendarDate && Date <= MaxCalendarDate; }

}  // namespace

bool TzvCalendarView::BeforeMessage(TMessage& Message) {
  switch (Message.Msg) {
    case WM_TIMER:
      if (Message.WParam == PrevArrowTimer || Message.WParam == NextArrowTimer) {
        ArrowTick(Message.WParam);
        return true;
      }
      return false;
    // The timer is killed while the handle exists, and the holder's own handling still runs.
    case WM_DESTROY: StopArrowTimer(); return false;
    default: return false;
  }
}

void TzvCalendarView::AfterMessage(TMessage& Message, bool Flat) {
  switch (Message.Msg) {
    case WM_NCCALCSIZE:
      // Shrinking the client by one pixel on each side leaves room for the one-pixel border that
      // WM_NCPAINT draws.
      if (Flat && Message.LParam) InflateRect(reinterpret_cast<TRect*>(Message.LParam), -1, -1);
      break;
    case WM_NCPAINT:
      if (Flat && FControl.HandleAllocated()) PaintFlatCalendarBorder(FControl.Handle());
      break;
    case CM_FONTCHANGED:
      if (FControl.HandleAllocated()) {
        Measure();
        // The WM_SIZE lets the holder fit its window to the new sizes; the popup answers it with
        // UpdateSize.
        FControl.Perform(WM_SIZE, 0, 0);
      }
      break;
    default: break;
  }
}

void TzvCalendarView::Measure() {
  // The measure starts from the holder's layout so that it sees the unit's captions and choices.
  // The canvas gets the font first, because Layout's Measure needs it. Only sizes are copied;
  // counts and choices stay the holder's.
  TzvCalendarLayout L = FHost.CalendarLayout();
  FControl.Canvas()->SetFont(FControl.Font());
  L.Measure(FControl.Canvas(), FControl.Font()->Size());
  FMetrics.ColWidth = L.ColWidth;
  FMetrics.SideWidth = L.SideWidth;
  FMetrics.RowHeight = L.RowHeight;
  FMetrics.HeaderHeight = L.HeaderHeight;
  FMetrics.DaysOfWeekHeight = L.DaysOfWeekHeight;
  FMetrics.TodayButtonWidth = L.TodayButtonWidth;
  FMetrics.ClearButtonWidth = L.ClearButtonWidth;
  FMetrics.ButtonsOffset = L.ButtonsOffset;
  FMetrics.ButtonsHeight = L.ButtonsHeight;
  FMetrics.ButtonsRegionHeight = L.ButtonsRegionHeight;
}

void TzvCalendarView::Paint(TDateTime FirstDate, TDateTime SelStart, TDateTime SelFinish) {
  const TRect Client = FControl.ClientRect();
  TzvCalendarPaintState S;
  S.FirstDate = FirstDate;
  S.SelStart = SelStart;
  S.SelFinish = SelFinish;
  // Today is read at every paint. A button looks pressed only while it is tracked and the pointer
  // is on it.
  S.Today = ::Date();
  S.TodayPressed = FTodayButtonActive && FTodayButtonPressed;
  S.ClearPressed = FClearButtonActive && FClearButtonPressed;
  PaintCalendar(FControl.Canvas(), FHost.CalendarLayout(), S, Client.Width(), Client.Height());
}

TDateTime TzvCalendarView::DateAtPos(TPoint P, TDateTime FirstDate) const {
  const TRect Client = FControl.ClientRect();
  return FHost.CalendarLayout().DateAtPos(P, Client.Width(), Client.Height(), FirstDate);
}

void TzvCalendarView::ScrollMonth(int Delta) {
  TDateTime First = 0;
  // At the ends of the years 1 to 9999, ShiftMonth fails and the shown month stays: month 12 of
  // 9999 with Delta 1 does nothing.
  if (ShiftMonth(FHost.ShownMonth(), Delta, First)) FHost.ShowMonth(First);
}

void TzvCalendarView::ArrowTick(UINT_PTR Id) {
  TPoint P{};
  // WM_TIMER carries no position, so the cursor is read and mapped into the client.
  GetCursorPos(&P);
  P = FControl.ScreenToClient(P);
  const TzvCalendarLayout L = FHost.CalendarLayout();
  const TRect R = Id == PrevArrowTimer ? L.PrevArrowRect() : L.NextArrowRect(FControl.ClientRect().Width());
  // Off its arrow a tick does nothing and the timer runs on.
  if (PtInRect(&R, P)) ScrollMonth(Id == PrevArrowTimer ? -1 : 1);
}

void TzvCalendarView::StopArrowTimer() {
  if (FTimer == 0) return;
  if (FControl.HandleAllocated()) KillTimer(FControl.Handle(), FTimer);
  FTimer = 0;
}

void TzvCalendarView::FreeMonthList() {
  if (!FListBox) return;
  // The field is cleared before the list is freed, so nothing reached during the free sees a freed
  // list.
  TAMonthListBox* List = FListBox;
  FListBox = nullptr;
  List->Free();
}

void TzvCalendarView::StopTracking() {
  StopArrowTimer();
  FreeMonthList();
  // Both buttons are reset, whichever one was tracked.
  FTodayButtonActive = FTodayButtonPressed = false;
  FClearButtonActive = FClearButtonPressed = false;
}

void TzvCalendarView::OpenMonthList(int X, int Y) {
  const TzvCalendarLayout L = FHost.CalendarLayout();
  const TRect Client = FControl.ClientRect();
  // The panel under the press gives FListBoxDelta. With one column and one row it is 0. Release
  // subtracts it, so a chosen month lands in the pressed panel.
  const int PanelWidth = L.ColCount > 0 ? Client.Width() / L.ColCount : 0;
  const int PanelHeight = L.RowCount > 0 ? Client.Height() / L.RowCount : 0;
  const int PanelCol = PanelWidth > 0 ? X / PanelWidth : 0;
  const int PanelRow = PanelHeight > 0 ? Y / PanelHeight : 0;
  FListBoxDelta = PanelRow * L.ColCount + PanelCol;
  FreeMonthList();
  FListBox = FHost.NewMonthList(L.HeaderHeight, L.ColWidth);
  FListBox->SetFont(FControl.Font());
  FListBox->Perform(CM_FONTCHANGED, 0, 0);
  // The panel's month in the middle row; kept so that all seven rows are real months.
  int Year = 0, Month = 0, Day = 0;
  DecodeDate(FHost.ShownMonth(), Year, Month, Day);
  // Months count from year 0. Subtracting 3 puts the panel's month in row 3, the middle of rows 0
  // to 6. The clamp keeps row 0 at or after month 1 of year 1 and row 6 at or before month 12 of
  // 9999. Month 1 of year 1 gives 9, clamped to 12, so that month shows in row 0.
  const int Index = std::clamp(Year * 12 + (Month - 1) + FListBoxDelta - 3, 12, 9999 * 12 + 5);
  FListBox->SetTopDate(EncodeDate(Index / 12, Index % 12 + 1, 1));
  const TRect Name = L.MonthNameRect(Client.Width());
  const TPoint TopLeft = FControl.ClientToScreen({Name.Left, Name.Top});
  const TPoint BottomRight = FControl.ClientToScreen({Name.Right, Name.Bottom});
  // The list is centred on the month name, in screen coordinates, since it is a top-level window.
  FListBox->SetBounds((TopLeft.X + BottomRight.X - FListBox->Width()) / 2,
                      (TopLeft.Y + BottomRight.Y) / 2 - FListBox->Height() / 2, FListBox->Width(),
                      FListBox->Height());
  // Showing without activation keeps the keyboard focus on the calendar; Update paints the list at
  // once.
  ShowWindow(FListBox->Handle(), SW_SHOWNOACTIVATE);
  FListBox->Update();
}

bool TzvCalendarView::PressButtonBand(int X, int Y) {
  const TzvCalendarLayout L = FHost.CalendarLayout();
  // With no band, presses go on to the day and header handling.
  if (!L.ButtonsShown()) return false;
  const TRect Client = FControl.ClientRect();
  const TPoint P{X, Y};
  const TRect Today = L.TodayButtonRect(Client.Width(), Client.Height());
  const TRect Clear = L.ClearButtonRect(Client.Width(), Client.Height());
  if (FShowTodayButton && PtInRect(&Today, P)) {
    FTodayButtonActive = FTodayButtonPressed = true;
    InvalidateRect(FControl.Handle(), &Today, FALSE);
    return true;
  }
  if (FShowClearButton && PtInRect(&Clear, P)) {
    FClearButtonActive = FClearButtonPressed = true;
    InvalidateRect(FControl.Handle(), &Clear, FALSE);
    return true;
  }
  // A press in the band but off both buttons is still taken, so it selects no day.
  return Y >= Client.Height() - L.ButtonsRegionHeight;
}

void TzvCalendarView::PressHeader(int X, int Y) {
  const TzvCalendarLayout L = FHost.CalendarLayout();
  const int CW = FControl.ClientRect().Width();
  const TPoint P{X, Y};
  const TRect Name = L.MonthNameRect(CW);
  if (PtInRect(&Name, P)) {
    OpenMonthList(X, Y);
    return;
  }
  const TRect Prev = L.PrevArrowRect();
  const TRect Next = L.NextArrowRect(CW);
  UINT_PTR Id = 0;
  if (PtInRect(&Prev, P)) {
    ScrollMonth(-1);
    Id = PrevArrowTimer;
  } else if (PtInRect(&Next, P)) {
    ScrollMonth(1);
    Id = NextArrowTimer;
  }
  // The first scroll happens at the press and the timer repeats it. A timer already running is not
  // restarted, and if SetTimer fails, FTimer stays 0 and no repeat follows.
  if (Id != 0 && FTimer == 0) FTimer = SetTimer(FControl.Handle(), Id, ArrowRepeatInterval, nullptr) ? Id : 0;
}

bool TzvCalendarView::TrackMove(TShiftState Shift, int X, int Y) {
  if (FTimer != 0) return true;
  if (FListBox) {
    // The calendar holds the capture: the list sees the moves in its own coordinates.
    const TPoint P = FListBox->ScreenToClient(FControl.ClientToScreen({X, Y}));
    FListBox->MouseMove(Shift, P.X, P.Y);
    return true;
  }
  if (!FTodayButtonActive && !FClearButtonActive) return false;
  const TRect Client = FControl.ClientRect();
  const TzvCalendarLayout L = FHost.CalendarLayout();
  // Only one button is tracked at a time. Its pressed look follows whether the pointer is on it,
  // and a repaint happens only when that changes.
  bool& Pressed = FTodayButtonActive ? FTodayButtonPressed : FClearButtonPressed;
  const TRect R = FTodayButtonActive ? L.TodayButtonRect(Client.Width(), Client.Height())
                                     : L.ClearButtonRect(Client.Width(), Client.Height());
  const bool On = PtInRect(&R, {X, Y});
  if (On != Pressed) {
    Pressed = On;
    InvalidateRect(FControl.Handle(), &R, FALSE);
  }
  return true;
}

bool TzvCalendarView::Release() {
  if (FTimer != 0) {
    StopArrowTimer();
    return true;
  }
  if (FListBox) {
    // The highlight is read before the list is freed. A release with no highlighted row closes the
    // list and changes nothing.
    const TDateTime D = FListBox->ListDate();
    FreeMonthList();
    TDateTime First = 0;
    if (D != NullDate && ShiftMonth(D, -FListBoxDelta, First)) FHost.ShowMonth(First);
    return true;
  }
  if (FTodayButtonActive) {
    const bool On = FTodayButtonPressed;
    FTodayButtonActive = FTodayButtonPressed = false;
    // A release off the button ends its tracking without choosing anything.
    if (!On) return true;
    FHost.SelectDate(::Date());
  } else if (FClearButtonActive) {
    const bool On = FClearButtonPressed;
    FClearButtonActive = FClearButtonPressed = false;
    if (!On) return true;
    FHost.SelectDate(NullDate);
  }
  // False after Today or Clear lets the holder go on: the popup closes and reports the choice.
  return false;
}

void TzvCalendarView::MoveSelection(TDateTime Target) {
  // Targets outside the years 1 to 9999 are ignored: Left on the first day of year 1 does nothing.
  if (!InViewYears(Target)) return;
  FHost.SelectDate(Target);
}

bool TzvCalendarView::MoveByKey(WORD Key, TShiftState Shift) {
  const TDateTime Sel = FHost.SelectedDate();
  switch (Key) {
    case VK_UP: MoveSelection(Sel - 7); return true;
    case VK_DOWN: MoveSelection(Sel + 7); return true;
    case VK_LEFT: MoveSelection(Sel - 1); return true;
    case VK_RIGHT: MoveSelection(Sel + 1); return true;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END: break;
    default: return false;
  }
  // A selection outside those years, such as NullDate after Clear, makes these keys do nothing,
  // yet they still count as handled.
  if (!InViewYears(Sel)) return true;
  int Y = 0, M = 0, D = 0;
  DecodeDate(Sel, Y, M, D);
  const bool CtrlOnly = Shift == TShiftState{ssCtrl};
  const TzvCalendarLayout L = FHost.CalendarLayout();
  switch (Key) {
    case VK_PRIOR:
    case VK_NEXT: {
      const int Months = Y * 12 + (M - 1) + (Key == VK_PRIOR ? -1 : 1);
      if (Months < 12 || Months > 9999 * 12 + 11) return true;
      std::uint16_t Year = std::uint16_t(Y), Month = std::uint16_t(M);
      if (Key == VK_PRIOR)
        PrevMonth(Year, Month);
      else
        NextMonth(Year, Month);
      // The day is clamped into the new month: day 31 moving into month 2 of a non-leap year
      // becomes 28.
      MoveSelection(EncodeDate(Year, Month, ClampDay(Year, Month, D)));
      return true;
    }
    // Ctrl alone jumps to the 1st of the month; otherwise Home goes to the first column of the
    // week row.
    case VK_HOME: MoveSelection(CtrlOnly ? Sel - (D - 1) : Sel - L.DayColumn(Sel)); return true;
    // Ctrl alone jumps to the last day of the month: day 17 of a 30-day month moves 13 days.
    // Otherwise End goes to the row's last column.
    default: MoveSelection(CtrlOnly ? Sel + (DaysPerMonth(Y, M) - D) : Sel + 6 - L.DayColumn(Sel)); return true;
  }
}
