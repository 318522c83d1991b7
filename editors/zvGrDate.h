#pragma once
// The calendar that drops down from the date editor: a month of six weeks under a header with two
// scroll arrows and the month name, the weekday letters, and optional Today and Clear buttons; the month
// list that opens on the month name; and the date routines the editors and the grid's date columns share.
//
// The layout, hit tests, painting and the month list are written once over TzvCalendarLayout, which
// carries what differs between calendars (first day of the week, button texts, flat look, whether a
// button band exists), so the bar's date navigator can reuse them with its own unit state.

#include <cstdint>
#include <string>

#include "editors/zvCntner.h"
#include "platform/base/DateTime.h"

// No date at all.
constexpr TDateTime NullDate = -700000.0;
// The first and last days a calendar moves to: 1 January 0001 and 31 December 9999.
constexpr TDateTime MinCalendarDate = -693593.0;
constexpr TDateTime MaxCalendarDate = 2958465.0;

// The unit's state, set by its initialization: the first day of the week (0 = Sunday .. 6 = Saturday)
// and the button captions. The bar's date navigator keeps its own.
namespace zvGrDate {
extern std::uint8_t StartOfWeek;
extern std::string TodayText;
extern std::string ClearText;
}  // namespace zvGrDate

void PrevMonth(std::uint16_t& Year, std::uint16_t& Month);
void NextMonth(std::uint16_t& Year, std::uint16_t& Month);
// Moves by Delta months; the month is corrected once into 1..12.
void AddMonths(std::uint16_t& Year, std::uint16_t& Month, int Delta);
// Part 1 the year, 2 the month, 3 the day of Date; -1 for any other Part.
int GetDatePart(int Part, TDateTime Date);
// IsLeapYear is the platform's (platform/base/DateTime.h): the same rule.
int DaysPerMonth(int Year, int Month);
int ClampDay(int Year, int Month, int Day);
// The whole-day part, tolerant of values a hair below a whole day.
int TruncDate(TDateTime Value);
TDateTime ExtractTime(TDateTime Value);
// The 1st of the month Delta months after Date's month; false when that month or Date lies outside
// the years 1 to 9999.
bool ShiftMonth(TDateTime Date, int Delta, TDateTime& Result);
// The last day of the month that starts at FirstOfMonth.
TDateTime MonthEndDate(TDateTime FirstOfMonth);
// Date's day, clamped, in the month before Date's; false before the year 1.
bool DateInMonthBefore(TDateTime Date, TDateTime& Result);
// The first day of the week the locale settings name (1 = Sunday), counted from 0 = Sunday.
std::uint8_t StartOfWeekFromSettings(int FirstDayOfWeek);

// Everything the shared calendar rules need besides the dates: measured sizes and the unit's choices.
struct TzvCalendarLayout {
  int ColWidth = 0;
  int SideWidth = 0;
  int RowHeight = 0;
  int HeaderHeight = 0;
  int DaysOfWeekHeight = 0;
  int TodayButtonWidth = 0;
  int ClearButtonWidth = 0;
  int ButtonsOffset = 0;
  int ButtonsHeight = 0;
  int ButtonsRegionHeight = 0;
  int ColCount = 1;
  int RowCount = 1;
  std::uint8_t FirstDay = 0;  // the StartOfWeek of the calendar's unit
  bool Flat = true;
  bool ShowTodayButton = true;
  bool ShowClearButton = false;
  bool HasButtonBand = true;  // the bar's dialog navigator has none
  std::string TodayCaption;
  std::string ClearCaption;

  // The sizes from the canvas's font (the canvas must have it already).
  void Measure(TCanvas* Canvas, int FontSize);
  bool ButtonsShown() const noexcept { return HasButtonBand && (ShowTodayButton || ShowClearButton); }
  int NF() const noexcept { return Flat ? 0 : 1; }
  // The client size the font gives.
  TSize ClientSize() const;

  // Rectangles in client coordinates of a client CW x CH.
  TRect HeaderRect(int CW) const { return {0, 0, CW, HeaderHeight}; }
  TRect MonthBodyRect(int CW) const;
  TRect PrevArrowRect() const { return {1, 1, ColWidth - 1, HeaderHeight - 1}; }
  TRect NextArrowRect(int CW) const { return {CW - ColWidth, 1, CW - NF() - 1, HeaderHeight - 1}; }
  TRect MonthNameRect(int CW) const { return {ColWidth, 1, CW - NF() - ColWidth, HeaderHeight - 1}; }
  TRect DayAreaRect(int CW) const;
  TRect TodayButtonRect(int CW, int CH) const;
  TRect ClearButtonRect(int CW, int CH) const;

  // The column of Date in a week row, 0..6.
  int DayColumn(TDateTime Date) const;
  // The first and last dates of the grid of the month that starts at MonthStart.
  TDateTime FirstGridDate(TDateTime MonthStart) const;
  TDateTime LastGridDate(TDateTime MonthStart) const { return FirstGridDate(MonthStart) + 41; }
  // The date under P in a client CW x CH whose first panel shows the month starting at FirstDate;
  // NullDate off the days.
  TDateTime DateAtPos(TPoint P, int CW, int CH, TDateTime FirstDate) const;
};

// What a paint needs besides the layout.
struct TzvCalendarPaintState {
  TDateTime FirstDate = 0;  // the 1st of the first panel's month
  TDateTime SelStart = 0;
  TDateTime SelFinish = 0;
  TDateTime Today = 0;
  bool TodayPressed = false;  // tracked and under the pointer
  bool ClearPressed = false;
};

// Paints the whole client area: every part drawn is taken out of one region and what is left is filled
// with clWindow, so no pixel is painted twice.
void PaintCalendar(TCanvas* Canvas, const TzvCalendarLayout& L, const TzvCalendarPaintState& S, int CW, int CH);
// The flat border: a one-pixel sunken line in the non-client area.
void PaintFlatCalendarBorder(HWND Wnd);

class TAMonthListBox;

// What the calendar view below asks of the calendar window that holds it.
class TzvCalendarHost {
 public:
  // The measured sizes with the unit's choices.
  virtual TzvCalendarLayout CalendarLayout() const = 0;
  // The stored first date: the 1st of the shown month.
  virtual TDateTime ShownMonth() const = 0;
  // Stores First as the first date and repaints; the selection stays.
  virtual void ShowMonth(TDateTime First) = 0;
  virtual TDateTime SelectedDate() = 0;
  virtual void SelectDate(TDateTime Value) = 0;
  // A month list of the calendar's unit, owned by the calendar.
  virtual TAMonthListBox* NewMonthList(int HeaderHeight, int ColWidth) = 0;

 protected:
  ~TzvCalendarHost() = default;
};

// What a one-month calendar window does besides keeping its selection and reporting a choice: the sizes
// measured from its font, the arrows with their repeat timer, the month list, the Today and Clear buttons
// tracked from press to release, the selection moved by keys, and painting. The grid's date popup and the
// bar's date navigator each hold one and keep only what their rules do differently.
class TzvCalendarView {
 public:
  TzvCalendarView(TCustomControl& Control, TzvCalendarHost& Host) : FControl(Control), FHost(Host) {}
  TzvCalendarView(const TzvCalendarView&) = delete;
  TzvCalendarView& operator=(const TzvCalendarView&) = delete;

  // The sizes of the last measure; counts and choices are the holder's.
  const TzvCalendarLayout& Metrics() const noexcept { return FMetrics; }
  bool ShowTodayButton() const noexcept { return FShowTodayButton; }
  void SetShowTodayButton(bool Value) noexcept { FShowTodayButton = Value; }
  bool ShowClearButton() const noexcept { return FShowClearButton; }
  void SetShowClearButton(bool Value) noexcept { FShowClearButton = Value; }
  TAMonthListBox* ListBox() const noexcept { return FListBox; }
  bool ArrowTimerRunning() const noexcept { return FTimer != 0; }
  bool TodayButtonActive() const noexcept { return FTodayButtonActive; }
  bool ClearButtonActive() const noexcept { return FClearButtonActive; }
  // A mouse mode is running: arrow repeat, the month list or a tracked button.
  bool Tracking() const noexcept { return FTimer || FListBox || FTodayButtonActive || FClearButtonActive; }

  // Before the holder's inherited handling: true when the message was an arrow tick, handled here.
  bool BeforeMessage(TMessage& Message);
  // After the holder's inherited handling: the flat border and the metrics of a new font.
  void AfterMessage(TMessage& Message, bool Flat);
  void Paint(TDateTime FirstDate, TDateTime SelStart, TDateTime SelFinish);
  TDateTime DateAtPos(TPoint P, TDateTime FirstDate) const;

  // A left press on the button band: true when the band took it (a button tracked, or a press below the
  // buttons ignored).
  bool PressButtonBand(int X, int Y);
  // A left press in the header: the month list on the month name, a scroll and its repeat on an arrow.
  void PressHeader(int X, int Y);
  // True when a running mouse mode took the move.
  bool TrackMove(TShiftState Shift, int X, int Y);
  // Ends a mouse mode at the release: true when nothing more is to happen; a tracked button released on
  // it selects today or no date and answers false.
  bool Release();
  // Left, Right, Up, Down, Page Up, Page Down, Home and End move the selection; true when Key was one.
  bool MoveByKey(WORD Key, TShiftState Shift);
  // Ends every mouse mode: the arrow timer, the month list, the button tracking.
  void StopTracking();
  void StopArrowTimer();
  void FreeMonthList();

 private:
  void Measure();
  void ScrollMonth(int Delta);
  void ArrowTick(UINT_PTR Id);
  void OpenMonthList(int X, int Y);
  void MoveSelection(TDateTime Target);

  TCustomControl& FControl;
  TzvCalendarHost& FHost;
  TzvCalendarLayout FMetrics;
  TAMonthListBox* FListBox = nullptr;
  int FListBoxDelta = 0;
  UINT_PTR FTimer = 0;
  bool FTodayButtonActive = false;
  bool FTodayButtonPressed = false;
  bool FClearButtonActive = false;
  bool FClearButtonPressed = false;
  bool FShowTodayButton = true;
  bool FShowClearButton = false;
};

// A month calendar keeping a date selection; the popup below is its one kind.
class TCustomzvCalendar : public TzvInplacePopupControl {
  ZV_CLASS(TCustomzvCalendar, TzvInplacePopupControl)
  explicit TCustomzvCalendar(TComponent* AOwner);

  bool Flat() const noexcept { return FFlat; }
  void SetFlat(bool Value);

  virtual TDateTime GetFirstDate() { return FFirstDate; }
  virtual TDateTime GetLastDate() { return GetMonthEndDate(); }
  virtual TDateTime GetMonthEndDate() = 0;
  virtual TDateTime GetSelStart();
  virtual TDateTime GetSelFinish();
  virtual void SetFirstDate(TDateTime Value);
  virtual void StartSelection(TDateTime Value);
  virtual void SetSelFinish(TDateTime Value);
  virtual void ScrollToSelection() = 0;
  virtual TDateTime GetDateAtPos(TPoint P) = 0;

  TNotifyEvent OnDateSelected;  // FOnDateSelected

 protected:
  virtual void DoDateSelected();
  void RestoreSelFinish(TDateTime Value);
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void WndProc(TMessage& Message) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  bool InClient(int X, int Y);

  TDateTime FSaveSelStart = 0.0;
  bool FFlat = true;
  TDateTime FFirstDate = 0;
  TDateTime FSelAnchor = 0;
  TDateTime FSelFinish = 0;
};

class TzvGridDatePopup : public TCustomzvCalendar, private TzvCalendarHost {
  ZV_CLASS(TzvGridDatePopup, TCustomzvCalendar)
  explicit TzvGridDatePopup(TComponent* AOwner);

  bool ShowTodayButton() const noexcept { return FView.ShowTodayButton(); }
  void SetShowTodayButton(bool Value) noexcept { FView.SetShowTodayButton(Value); }
  bool ShowClearButton() const noexcept { return FView.ShowClearButton(); }
  void SetShowClearButton(bool Value) noexcept { FView.SetShowClearButton(Value); }
  // The sizes measured at the last font change, with the unit's choices.
  TzvCalendarLayout Layout() const;
  TAMonthListBox* ListBox() const noexcept { return FView.ListBox(); }
  bool ArrowTimerRunning() const noexcept { return FView.ArrowTimerRunning(); }
  bool TodayButtonActive() const noexcept { return FView.TodayButtonActive(); }
  bool ClearButtonActive() const noexcept { return FView.ClearButtonActive(); }
  // Sets the size the font gives.
  void UpdateSize();

  TDateTime GetFirstDate() override;
  TDateTime GetMonthEndDate() override;
  TDateTime GetLastDate() override;
  void SetFirstDate(TDateTime Value) override;
  void SetSelFinish(TDateTime Value) override;
  void ScrollToSelection() override;
  TDateTime GetDateAtPos(TPoint P) override;
  void ClosePopup() override;
  void KeyDown(WORD& Key, TShiftState Shift) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  TzvCalendarLayout CalendarLayout() const override { return Layout(); }
  TDateTime ShownMonth() const override { return FFirstDate; }
  void ShowMonth(TDateTime First) override;
  TDateTime SelectedDate() override { return GetSelStart(); }
  void SelectDate(TDateTime Value) override { StartSelection(Value); }
  TAMonthListBox* NewMonthList(int HeaderHeight, int ColWidth) override;

  TzvCalendarView FView{*this, *this};
  bool FInUpdateSize = false;
};

// The month pick list: seven consecutive months, a top-level window owned by the calendar that opened
// it, fed the calendar's mouse moves while the calendar holds the capture.
class TAMonthListBox : public TCustomControl {
  ZV_CLASS(TAMonthListBox, TCustomControl)
  // HeaderHeight and ColWidth are the calendar's: the rows and the width follow them.
  TAMonthListBox(TComponent* AOwner, TWinControl* Calendar, int HeaderHeight, int ColWidth);

  TDateTime TopDate() const noexcept { return FTopDate; }
  void SetTopDate(TDateTime Value);
  int ItemIndex() const noexcept { return FItemIndex; }
  void SetItemIndex(int Value);
  int ItemHeight() const noexcept { return FItemHeight; }
  // The 1st of the highlighted month; NullDate when no row is.
  TDateTime ListDate();
  UINT_PTR TimerId() const noexcept { return FTimer ? FTimerId : 0; }
  // The calendar hands its moves on here, in the list's client coordinates.
  void MouseMove(TShiftState Shift, int X, int Y) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void Paint() override;

 private:
  void StopTimer();
  void InvalidateRow(int Index);

  TWinControl* FCalendar;
  int FHeaderHeight;
  int FColWidth;
  TDateTime FTopDate = NullDate;
  int FItemHeight = 0;
  int FItemIndex = 0;
  UINT_PTR FTimer = 0;
  UINT_PTR FTimerId = 0;
};

void InitializeGrDate();
void FinalizeGrDate();
// Registers the units of the calendar and the date, spin and time editors (RegisterEditorUnits calls it).
void RegisterDateEditorUnits();
