// The calendar base, the date popup and the month list.

#include "editors/zvGrDate.h"

#include <cstdlib>

#include "platform/base/Guards.h"
#include "platform/base/SysUtils.h"
#include "platform/gdi/Classic.h"
#include "platform/gdi/Draw.h"
#include "platform/gdi/Text.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/Queue.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

namespace {

// ScrollToSelection relies on this range test: NullDate (-700000) lies below MinCalendarDate, so a
// cleared selection never moves the shown month.
bool InCalendarYears(TDateTime Date) { return Date >= MinCalendarDate && Date <= MaxCalendarDate; }

}  // namespace

// ---- TCustomzvCalendar ----

TCustomzvCalendar::TCustomzvCalendar(TComponent* AOwner) : TzvInplacePopupControl(AOwner) {
  // With double clicks enabled, a second press arrives carrying ssDouble. MouseDown and MouseUp
  // skip that press for selecting and reporting.
  FControlStyle.Include(csDoubleClicks);
  // The calendar starts on today as a one-day selection. The popup's constructor then moves
  // FFirstDate back to the 1st of the month.
  const TDateTime Today = ::Date();
  FFirstDate = Today;
  FSelAnchor = Today;
  FSelFinish = Today;
}

// Flat decides WS_EX_CLIENTEDGE in the popup's CreateParams, so a change takes effect only through
// a new window. Without a handle, the next CreateWnd picks it up.
void TCustomzvCalendar::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  if (HandleAllocated()) RecreateWnd();
}

// A NullDate finish means StartSelection is still running, so the anchor alone is the start.
// Otherwise the earlier of the two wins: anchor 10 and finish 5 give 5.
TDateTime TCustomzvCalendar::GetSelStart() {
  if (FSelFinish == NullDate) return FSelAnchor;
  return FSelAnchor < FSelFinish ? FSelAnchor : FSelFinish;
}

// No null test is needed here: NullDate sorts below every real date, so the anchor wins over a
// cleared finish.
TDateTime TCustomzvCalendar::GetSelFinish() { return FSelAnchor > FSelFinish ? FSelAnchor : FSelFinish; }

// This only stores the value; callers such as SetSelFinish and ShowMonth repaint.
void TCustomzvCalendar::SetFirstDate(TDateTime Value) {
  if (FFirstDate != Value) FFirstDate = Value;
}

// Clearing the finish first keeps SetSelFinish from returning early. With a finish of 5 and Value
// 5, the equality test would otherwise skip the scroll and the repaint.
void TCustomzvCalendar::StartSelection(TDateTime Value) {
  FSelAnchor = Value;
  FSelFinish = NullDate;
  SetSelFinish(Value);
}

// The shown month is brought to the selection both before and after the finish is stored, then the
// whole window repaints.
void TCustomzvCalendar::SetSelFinish(TDateTime Value) {
  if (Value == FSelFinish) return;
  ScrollToSelection();
  FSelFinish = Value;
  ScrollToSelection();
  Repaint();
}

void TCustomzvCalendar::DoDateSelected() {
  if (OnDateSelected) OnDateSelected(this);
}

// This puts back the start saved at the press when a drag leaves the window. If the anchor lies
// after Value, GetSelFinish differs from Value while FSelFinish already equals it. SetSelFinish
// then changes nothing, hence the explicit repaint.
void TCustomzvCalendar::RestoreSelFinish(TDateTime Value) {
  if (Value == GetSelFinish() || Value == NullDate) return;
  const TDateTime Before = FSelFinish;
  SetSelFinish(Value);
  if (FSelFinish == Before) Repaint();
}

void TCustomzvCalendar::CreateParams(TCreateParams& Params) {
  TzvInplacePopupControl::CreateParams(Params);
  Params.Style |= WS_CLIPCHILDREN;
}

// The font message makes the view measure its sizes and resize the window as soon as a handle
// exists, since AfterMessage measures only with a handle.
void TCustomzvCalendar::CreateWnd() {
  TzvInplacePopupControl::CreateWnd();
  Perform(CM_FONTCHANGED, 0, 0);
}

// Erasing is skipped because PaintCalendar fills every pixel of the client area itself.
void TCustomzvCalendar::WndProc(TMessage& Message) {
  if (Message.Msg == WM_ERASEBKGND) {
    Message.Result = 1;
    return;
  }
  TzvInplacePopupControl::WndProc(Message);
}

bool TCustomzvCalendar::InClient(int X, int Y) {
  const TRect R = ClientRect();
  return PtInRect(&R, {X, Y});
}

// A double click's second press does nothing here, not even the inherited handling. A left press
// saves the current start for RestoreSelFinish, and a press off the days leaves the selection as
// it was.
void TCustomzvCalendar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Shift.Contains(ssDouble)) return;
  TzvInplacePopupControl::MouseDown(Button, Shift, X, Y);
  const TDateTime D = GetDateAtPos({X, Y});
  if (Button == mbLeft) {
    FSaveSelStart = GetSelStart();
    if (D != NullDate) StartSelection(D);
  }
}

// The date is read before the inherited handling runs. While the left button is held, the
// selection follows the day under the pointer. Off the days but inside the window it stays;
// outside the window the saved start comes back. Update paints what these steps invalidated at
// once.
void TCustomzvCalendar::MouseMove(TShiftState Shift, int X, int Y) {
  TDateTime D = NullDate;
  if (Shift.Contains(ssLeft)) D = GetDateAtPos({X, Y});
  TzvInplacePopupControl::MouseMove(Shift, X, Y);
  if (Shift.Contains(ssLeft)) {
    if (D != NullDate)
      SetSelFinish(D);
    else if (!InClient(X, Y))
      RestoreSelFinish(FSaveSelStart);
  }
  Update();
}

// Only a single-click release inside the window reports a choice.
void TCustomzvCalendar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TzvInplacePopupControl::MouseUp(Button, Shift, X, Y);
  if (!Shift.Contains(ssDouble) && InClient(X, Y)) DoDateSelected();
}

// ---- TzvGridDatePopup ----

TzvGridDatePopup::TzvGridDatePopup(TComponent* AOwner) : TCustomzvCalendar(AOwner) {
  // The first date snaps to the 1st of today's month: day 17 gives the 1st of the same month. The
  // 20 x 20 size lasts until the first font change reaches UpdateSize.
  int Y = 0, M = 0, D = 0;
  DecodeDate(FFirstDate, Y, M, D);
  FFirstDate = EncodeDate(Y, M, 1);
  FWidth = 20;
  FHeight = 20;
  SetPopupFlag(true);
}

// Only the measured sizes come from the view; ColCount and RowCount keep their default of 1, so
// the popup shows one month.
TzvCalendarLayout TzvGridDatePopup::Layout() const {
  TzvCalendarLayout L = FView.Metrics();
  L.FirstDay = zvGrDate::StartOfWeek;
  L.Flat = FFlat;
  L.ShowTodayButton = FView.ShowTodayButton();
  L.ShowClearButton = FView.ShowClearButton();
  L.TodayCaption = zvGrDate::TodayText;
  L.ClearCaption = zvGrDate::ClearText;
  return L;
}

// SetFirstDate here is the popup's own, so First is snapped to the 1st before the repaint.
void TzvGridDatePopup::ShowMonth(TDateTime First) {
  SetFirstDate(First);
  Repaint();
}

// The popup is both owner and calendar, so the list's window is owned by the popup's window.
TAMonthListBox* TzvGridDatePopup::NewMonthList(int HeaderHeight, int ColWidth) {
  return New<TAMonthListBox>(this, this, HeaderHeight, ColWidth);
}

// The window keeps its non-client margins and takes the client size the font gives. With a width
// of 200, a client width of 194 and a measured client width of 180, the new width is 6 + 180 =
// 186.
void TzvGridDatePopup::UpdateSize() {
  // The WM_SIZE of the new size comes back here.
  if (FInUpdateSize) return;
  TFlagScope Sizing(FInUpdateSize, true);
  const TRect Client = ClientRect();
  const TSize Size = Layout().ClientSize();
  SetBounds(Left(), Top(), (Width() - Client.Width()) + Size.cx, (Height() - Client.Height()) + Size.cy);
}

// The grid starts on the week row holding the 1st, which may lie in the month before; six rows end
// 41 days later.
TDateTime TzvGridDatePopup::GetFirstDate() { return Layout().FirstGridDate(FFirstDate); }

TDateTime TzvGridDatePopup::GetMonthEndDate() { return MonthEndDate(FFirstDate); }

TDateTime TzvGridDatePopup::GetLastDate() { return GetFirstDate() + 41; }

// The value snaps to the 1st of its month: a serial S on day 17 becomes S - 17 + 1.
void TzvGridDatePopup::SetFirstDate(TDateTime Value) {
  TCustomzvCalendar::SetFirstDate(TruncDate(Value) - GetDatePart(3, Value) + 1);
}

// The anchor follows the finish, so the popup's selection stays a single day; a drag moves that
// day rather than spanning a range.
void TzvGridDatePopup::SetSelFinish(TDateTime Value) {
  if (Value != FSelFinish) FSelAnchor = Value;
  TCustomzvCalendar::SetSelFinish(Value);
}

// Only the anchor counts. Past the grid's end, the anchor's own month is shown, because
// SetFirstDate snaps to the 1st. Before the grid's start, the month that DateInMonthBefore gives
// is shown.
void TzvGridDatePopup::ScrollToSelection() {
  if (!InCalendarYears(FSelAnchor)) return;
  if (TDateTime Before = 0; GetFirstDate() > FSelAnchor && DateInMonthBefore(FSelAnchor, Before)) SetFirstDate(Before);
  if (GetLastDate() < FSelAnchor) SetFirstDate(TruncDate(FSelAnchor));
}

TDateTime TzvGridDatePopup::GetDateAtPos(TPoint P) { return FView.DateAtPos(P, FFirstDate); }

void TzvGridDatePopup::CreateParams(TCreateParams& Params) {
  TCustomzvCalendar::CreateParams(Params);
  // The style is replaced rather than extended. A flat popup gets no client edge and draws its
  // one-pixel border through the view's WM_NCCALCSIZE and WM_NCPAINT handling.
  Params.Style = WS_POPUP | WS_DLGFRAME;
  if (!FFlat) Params.ExStyle |= WS_EX_CLIENTEDGE;
  Params.WindowClass.style |= CS_SAVEBITS;
}

// The WM_SIZE that AfterMessage sends after measuring a new font comes through here too, so a font
// change always ends in UpdateSize.
void TzvGridDatePopup::WndProc(TMessage& Message) {
  if (FView.BeforeMessage(Message)) return;
  TCustomzvCalendar::WndProc(Message);
  FView.AfterMessage(Message, FFlat);
  if (Message.Msg == WM_SIZE) UpdateSize();
}

void TzvGridDatePopup::Paint() { FView.Paint(FFirstDate, GetSelStart(), GetSelFinish()); }

void TzvGridDatePopup::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // A press on the button band never reaches the day selection or the header.
  if (Button == mbLeft && FView.PressButtonBand(X, Y)) return;
  TCustomzvCalendar::MouseDown(Button, Shift, X, Y);
  // A double click's second press counts on the arrows and the month name.
  if (Button == mbLeft) FView.PressHeader(X, Y);
}

void TzvGridDatePopup::MouseMove(TShiftState Shift, int X, int Y) {
  // During arrow repeat, the open month list or a tracked button, moves do not drag the selection.
  if (FView.TrackMove(Shift, X, Y)) return;
  TCustomzvCalendar::MouseMove(Shift, X, Y);
}

void TzvGridDatePopup::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // A release that ended a mode stops here. After a tracked button selected today or no date, the
  // popup closes before the inherited MouseUp reports the choice.
  if (FView.Release()) return;
  if (HandleAllocated() && InClient(X, Y)) ClosePopup();
  TCustomzvCalendar::MouseUp(Button, Shift, X, Y);
}

void TzvGridDatePopup::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomzvCalendar::KeyDown(Key, Shift);
  switch (Key) {
    case VK_RETURN:
      // Enter while the month list is open is ignored, and the list stays open.
      if (FView.ListBox()) return;
      ClosePopup();
      DoDateSelected();
      return;
    case VK_ESCAPE:
    // Escape and F4 close without reporting a choice.
    case VK_F4: ClosePopup(); return;
    case VK_UP:
    case VK_DOWN:
      // Only Alt exactly with Up or Down closes; plain Up or Down falls through to move by a week.
      if (Shift == TShiftState{ssAlt}) {
        ClosePopup();
        return;
      }
      break;
    default: break;
  }
  FView.MoveByKey(Key, Shift);
}

void TzvGridDatePopup::ClosePopup() {
  // While the popup is still visible, capture is released and the arrow timer and the month list
  // are ended before the inherited close runs.
  if (HandleAllocated() && IsWindowVisible(Handle())) {
    if (GetCapture() == Handle()) ReleaseCapture();
    FView.StopTracking();
  }
  TCustomzvCalendar::ClosePopup();
}

// ---- TAMonthListBox ----

TAMonthListBox::TAMonthListBox(TComponent* AOwner, TWinControl* Calendar, int HeaderHeight, int ColWidth)
    : TCustomControl(AOwner), FCalendar(Calendar), FHeaderHeight(HeaderHeight), FColWidth(ColWidth) {
  // The list stays hidden until OpenMonthList positions it and shows it without activation.
  FVisible = false;
}

void TAMonthListBox::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style = WS_POPUP | WS_BORDER;
  Params.ExStyle = WS_EX_TOPMOST;
  Params.WindowClass.style |= CS_SAVEBITS;
  // The calendar's window owns the topmost popup, which floats over the calendar.
  Params.WndParent = FCalendar ? FCalendar->Handle() : nullptr;
}

void TAMonthListBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND: Message.Result = 1; return;
    case CM_FONTCHANGED:
      TCustomControl::WndProc(Message);
      Canvas()->SetFont(Font());
      // Rows are two pixels lower than the calendar's header, the width is six columns and the
      // height seven rows. A header of 20 and columns of 25 give rows of 18, a client of 150 x
      // 126, plus the borders.
      FItemHeight = FHeaderHeight - 2;
      SetBounds(Left(), Top(), 2 * GetSystemMetrics(SM_CXBORDER) + 6 * FColWidth,
                2 * GetSystemMetrics(SM_CYBORDER) + 7 * FItemHeight);
      return;
    case WM_TIMER:
      if (Message.WParam == FTimerId && FTimer != 0) {
        // Scrolls only while all seven rows stay within the calendar's years.
        TDateTime First = 0, Bottom = 0;
        // Ids 1 to 4 mean scrolling up and 6 to 9 scrolling down, one month per tick; the tick
        // interval sets the speed.
        if (ShiftMonth(FTopDate, FTimerId < 6 ? -1 : 1, First) && ShiftMonth(First, 6, Bottom)) SetTopDate(First);
        return;
      }
      break;
    // The timer is killed while the handle still exists.
    case WM_DESTROY: StopTimer(); break;
    default: break;
  }
  TCustomControl::WndProc(Message);
}

void TAMonthListBox::Paint() {
  TCanvas* C = Canvas();
  const TRect Client = ClientRect();
  // The highlighted row is drawn in inverted colours. A row whose month lies outside the years 1
  // to 9999 stays blank.
  for (int I = 0; I < 7; ++I) {
    TRect Row{0, I * FItemHeight, Client.Width(), (I + 1) * FItemHeight};
    const bool Current = I == FItemIndex;
    C->Brush()->SetColor(Current ? clWindowText : clWindow);
    C->FillRect(Row);
    TDateTime Month = 0;
    if (!ShiftMonth(FTopDate, I, Month)) continue;
    int Y = 0, M = 0, D = 0;
    DecodeDate(Month, Y, M, D);
    const std::string Text = FormatSettings().LongMonthNames[std::size_t(M - 1)] + " " + std::to_string(Y);
    C->Font()->SetColor(Current ? clWindow : clWindowText);
    C->Brush()->SetStyle(bsClear);
    DrawText(C->Handle(), Text.c_str(), -1, &Row, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP);
    C->Brush()->SetStyle(bsSolid);
  }
  // Any height below the seven rows is filled so that no stale pixels remain.
  if (7 * FItemHeight < Client.Height()) {
    C->Brush()->SetColor(clWindow);
    C->FillRect({0, 7 * FItemHeight, Client.Width(), Client.Height()});
  }
}

TDateTime TAMonthListBox::ListDate() {
  // No highlighted row, or a month out of range, gives NullDate.
  if (FItemIndex < 0) return NullDate;
  TDateTime Result = NullDate;
  if (!ShiftMonth(FTopDate, FItemIndex, Result)) return NullDate;
  return Result;
}

void TAMonthListBox::SetTopDate(TDateTime Value) {
  if (FTopDate == Value) return;
  FTopDate = Value;
  if (HandleAllocated()) Repaint();
}

void TAMonthListBox::InvalidateRow(int Index) {
  if (!HandleAllocated() || Index < 0) return;
  const TRect R{0, Index * FItemHeight, ClientWidth(), (Index + 1) * FItemHeight};
  InvalidateRect(Handle(), &R, FALSE);
}

// Only the old and new rows are invalidated; -1 invalidates nothing.
void TAMonthListBox::SetItemIndex(int Value) {
  if (FItemIndex == Value) return;
  InvalidateRow(FItemIndex);
  FItemIndex = Value;
  InvalidateRow(FItemIndex);
}

void TAMonthListBox::StopTimer() {
  if (FTimer == 0) return;
  if (HandleAllocated()) KillTimer(Handle(), FTimerId);
  FTimer = 0;
  FTimerId = 0;
}

void TAMonthListBox::MouseMove(TShiftState Shift, int X, int Y) {
  (void)Shift;
  const TRect Client = ClientRect();
  // Inside the list, any auto-scroll stops and the row under the pointer is highlighted.
  if (PtInRect(&Client, {X, Y})) {
    StopTimer();
    if (FItemHeight > 0) SetItemIndex(Y / FItemHeight);
    return;
  }
  SetItemIndex(-1);
  // With the pointer beside the list but level with its rows, nothing scrolls.
  if (Y >= 0 && Y <= Client.Height() - 1) return;
  // D is the distance past the top or bottom edge. Each 12 pixels add one step, up to 4. D = -30
  // gives -1 + (-2) = -3, so id 2 and 100 ms; D = 5 gives 1, so id 6 and 500 ms.
  const int D = Y < 0 ? Y : Y + 1 - Client.Height();
  int Step = (D > 0 ? 1 : -1) + D / 12;
  if (Step > 4) Step = 4;
  if (Step < -4) Step = -4;
  const UINT_PTR Id = UINT_PTR(Step + 5);
  // An unchanged speed keeps the running timer, which is not restarted on every move.
  if (FTimer != 0 && FTimerId == Id) return;
  StopTimer();
  static constexpr UINT Intervals[5] = {0, 500, 250, 100, 50};
  if (SetTimer(Handle(), Id, Intervals[std::abs(Step)], nullptr)) {
    FTimer = 1;
    FTimerId = Id;
  }
}
