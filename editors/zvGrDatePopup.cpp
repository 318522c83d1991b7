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

constexpr UINT_PTR PrevArrowTimer = 1;
constexpr UINT_PTR NextArrowTimer = 2;
constexpr UINT ArrowRepeatInterval = 170;

bool InCalendarYears(TDateTime Date) { return Date >= MinCalendarDate && Date <= MaxCalendarDate; }

}  // namespace

// ---- TCustomzvCalendar ----

TCustomzvCalendar::TCustomzvCalendar(TComponent* AOwner) : TzvInplacePopupControl(AOwner) {
  FControlStyle.Include(csDoubleClicks);
  const TDateTime Today = ::Date();
  FFirstDate = Today;
  FSelAnchor = Today;
  FSelFinish = Today;
}

void TCustomzvCalendar::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  if (HandleAllocated()) RecreateWnd();
}

TDateTime TCustomzvCalendar::GetSelStart() {
  if (FSelFinish == NullDate) return FSelAnchor;
  return FSelAnchor < FSelFinish ? FSelAnchor : FSelFinish;
}

TDateTime TCustomzvCalendar::GetSelFinish() { return FSelAnchor > FSelFinish ? FSelAnchor : FSelFinish; }

void TCustomzvCalendar::SetFirstDate(TDateTime Value) {
  if (FFirstDate != Value) FFirstDate = Value;
}

void TCustomzvCalendar::StartSelection(TDateTime Value) {
  FSelAnchor = Value;
  FSelFinish = NullDate;
  SetSelFinish(Value);
}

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

void TCustomzvCalendar::CreateWnd() {
  TzvInplacePopupControl::CreateWnd();
  Perform(CM_FONTCHANGED, 0, 0);
}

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

void TCustomzvCalendar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Shift.Contains(ssDouble)) return;
  TzvInplacePopupControl::MouseDown(Button, Shift, X, Y);
  const TDateTime D = GetDateAtPos({X, Y});
  if (Button == mbLeft) {
    FSaveSelStart = GetSelStart();
    if (D != NullDate) StartSelection(D);
  }
}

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

void TCustomzvCalendar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TzvInplacePopupControl::MouseUp(Button, Shift, X, Y);
  if (!Shift.Contains(ssDouble) && InClient(X, Y)) DoDateSelected();
}

// ---- TzvGridDatePopup ----

TzvGridDatePopup::TzvGridDatePopup(TComponent* AOwner) : TCustomzvCalendar(AOwner) {
  int Y = 0, M = 0, D = 0;
  DecodeDate(FFirstDate, Y, M, D);
  FFirstDate = EncodeDate(Y, M, 1);
  FWidth = 20;
  FHeight = 20;
  SetPopupFlag(true);
}

TzvCalendarLayout TzvGridDatePopup::Layout() const {
  TzvCalendarLayout L;
  L.ColWidth = FColWidth;
  L.SideWidth = FSideWidth;
  L.RowHeight = FRowHeight;
  L.HeaderHeight = FHeaderHeight;
  L.DaysOfWeekHeight = FDaysOfWeekHeight;
  L.TodayButtonWidth = FTodayButtonWidth;
  L.ClearButtonWidth = FClearButtonWidth;
  L.ButtonsOffset = FButtonsOffset;
  L.ButtonsHeight = FButtonsHeight;
  L.ButtonsRegionHeight = FButtonsRegionHeight;
  L.ColCount = FColCount;
  L.RowCount = FRowCount;
  L.FirstDay = zvGrDate::StartOfWeek;
  L.Flat = FFlat;
  L.ShowTodayButton = FShowTodayButton;
  L.ShowClearButton = FShowClearButton;
  L.TodayCaption = zvGrDate::TodayText;
  L.ClearCaption = zvGrDate::ClearText;
  return L;
}

void TzvGridDatePopup::MeasureFont() {
  TzvCalendarLayout L = Layout();
  Canvas()->SetFont(Font());
  L.Measure(Canvas(), Font()->Size());
  FColWidth = L.ColWidth;
  FSideWidth = L.SideWidth;
  FRowHeight = L.RowHeight;
  FHeaderHeight = L.HeaderHeight;
  FDaysOfWeekHeight = L.DaysOfWeekHeight;
  FTodayButtonWidth = L.TodayButtonWidth;
  FClearButtonWidth = L.ClearButtonWidth;
  FButtonsOffset = L.ButtonsOffset;
  FButtonsHeight = L.ButtonsHeight;
  FButtonsRegionHeight = L.ButtonsRegionHeight;
}

void TzvGridDatePopup::UpdateSize() {
  // The WM_SIZE of the new size comes back here.
  if (FInUpdateSize) return;
  TFlagScope Sizing(FInUpdateSize, true);
  const TRect Client = ClientRect();
  const TSize Size = Layout().ClientSize();
  SetBounds(Left(), Top(), (Width() - Client.Width()) + Size.cx, (Height() - Client.Height()) + Size.cy);
}

TDateTime TzvGridDatePopup::GetFirstDate() { return Layout().FirstGridDate(FFirstDate); }

TDateTime TzvGridDatePopup::GetMonthEndDate() {
  int Y = 0, M = 0, D = 0;
  DecodeDate(FFirstDate, Y, M, D);
  return FFirstDate + DaysPerMonth(Y, M) - 1;
}

TDateTime TzvGridDatePopup::GetLastDate() { return GetFirstDate() + 41; }

void TzvGridDatePopup::SetFirstDate(TDateTime Value) {
  TCustomzvCalendar::SetFirstDate(TruncDate(Value) - GetDatePart(3, Value) + 1);
}

void TzvGridDatePopup::SetSelFinish(TDateTime Value) {
  if (Value != FSelFinish) FSelAnchor = Value;
  TCustomzvCalendar::SetSelFinish(Value);
}

void TzvGridDatePopup::ScrollToSelection() {
  if (!InCalendarYears(FSelAnchor)) return;
  if (GetFirstDate() > FSelAnchor) {
    int Y = 0, M = 0, D = 0;
    DecodeDate(FSelAnchor, Y, M, D);
    std::uint16_t Year = std::uint16_t(Y), Month = std::uint16_t(M);
    PrevMonth(Year, Month);
    if (Year >= 1) SetFirstDate(EncodeDate(Year, Month, ClampDay(Year, Month, D)));
  }
  if (GetLastDate() < FSelAnchor) SetFirstDate(TruncDate(FSelAnchor));
}

TDateTime TzvGridDatePopup::GetDateAtPos(TPoint P) {
  const TRect Client = ClientRect();
  return Layout().DateAtPos(P, Client.Width(), Client.Height(), FFirstDate);
}

void TzvGridDatePopup::CreateParams(TCreateParams& Params) {
  TCustomzvCalendar::CreateParams(Params);
  Params.Style = WS_POPUP | WS_DLGFRAME;
  if (!FFlat) Params.ExStyle |= WS_EX_CLIENTEDGE;
  Params.WindowClass.style |= CS_SAVEBITS;
}

void TzvGridDatePopup::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCCALCSIZE:
      TCustomzvCalendar::WndProc(Message);
      if (FFlat && Message.LParam) InflateRect(reinterpret_cast<TRect*>(Message.LParam), -1, -1);
      return;
    case WM_NCPAINT:
      TCustomzvCalendar::WndProc(Message);
      if (FFlat && HandleAllocated()) PaintFlatCalendarBorder(Handle());
      return;
    case WM_SIZE:
      TCustomzvCalendar::WndProc(Message);
      UpdateSize();
      return;
    case CM_FONTCHANGED:
      TCustomzvCalendar::WndProc(Message);
      if (HandleAllocated()) {
        MeasureFont();
        Perform(WM_SIZE, 0, 0);
      }
      return;
    case WM_TIMER:
      if (Message.WParam == PrevArrowTimer || Message.WParam == NextArrowTimer) {
        ArrowTimer(Message.WParam);
        return;
      }
      break;
    case WM_DESTROY:
      StopArrowTimer();
      break;
    default: break;
  }
  TCustomzvCalendar::WndProc(Message);
}

void TzvGridDatePopup::Paint() {
  const TRect Client = ClientRect();
  TzvCalendarPaintState S;
  S.FirstDate = FFirstDate;
  S.SelStart = GetSelStart();
  S.SelFinish = GetSelFinish();
  S.Today = ::Date();
  S.TodayPressed = FTodayButtonActive && FTodayButtonPressed;
  S.ClearPressed = FClearButtonActive && FClearButtonPressed;
  PaintCalendar(Canvas(), Layout(), S, Client.Width(), Client.Height());
}

void TzvGridDatePopup::ScrollPrevMonth() {
  TDateTime First = 0;
  if (!ShiftMonth(FFirstDate, -1, First)) return;
  SetFirstDate(First);
  Repaint();
}

void TzvGridDatePopup::ScrollNextMonth() {
  TDateTime First = 0;
  if (!ShiftMonth(FFirstDate, 1, First)) return;
  SetFirstDate(First);
  Repaint();
}

void TzvGridDatePopup::ArrowTimer(UINT_PTR Id) {
  TPoint P{};
  GetCursorPos(&P);
  P = ScreenToClient(P);
  const TzvCalendarLayout L = Layout();
  const TRect Client = ClientRect();
  if (Id == PrevArrowTimer) {
    const TRect R = L.PrevArrowRect();
    if (PtInRect(&R, P)) ScrollPrevMonth();
  } else {
    const TRect R = L.NextArrowRect(Client.Width());
    if (PtInRect(&R, P)) ScrollNextMonth();
  }
}

void TzvGridDatePopup::StopArrowTimer() {
  if (FTimer == 0) return;
  if (HandleAllocated()) KillTimer(Handle(), FTimer);
  FTimer = 0;
}

void TzvGridDatePopup::FreeMonthList() {
  if (!FListBox) return;
  TAMonthListBox* List = FListBox;
  FListBox = nullptr;
  List->Free();
}

void TzvGridDatePopup::OpenMonthList(int X, int Y) {
  const TRect Client = ClientRect();
  const int PanelWidth = FColCount > 0 ? Client.Width() / FColCount : 0;
  const int PanelHeight = FRowCount > 0 ? Client.Height() / FRowCount : 0;
  const int PanelCol = PanelWidth > 0 ? X / PanelWidth : 0;
  const int PanelRow = PanelHeight > 0 ? Y / PanelHeight : 0;
  FListBoxDelta = PanelRow * FColCount + PanelCol;
  FreeMonthList();
  FListBox = New<TAMonthListBox>(this, this, FHeaderHeight, FColWidth);
  FListBox->SetFont(Font());
  FListBox->Perform(CM_FONTCHANGED, 0, 0);
  // The panel's month in the middle row; kept so that all seven rows are real months.
  int Year = 0, Month = 0, Day = 0;
  DecodeDate(FFirstDate, Year, Month, Day);
  int Index = Year * 12 + (Month - 1) + FListBoxDelta - 3;
  if (Index < 12) Index = 12;
  if (Index > 9999 * 12 + 5) Index = 9999 * 12 + 5;
  FListBox->SetTopDate(EncodeDate(Index / 12, Index % 12 + 1, 1));
  const TRect Name = Layout().MonthNameRect(Client.Width());
  const TPoint TopLeft = ClientToScreen({Name.Left, Name.Top});
  const TPoint BottomRight = ClientToScreen({Name.Right, Name.Bottom});
  FListBox->SetBounds((TopLeft.X + BottomRight.X - FListBox->Width()) / 2,
                      (TopLeft.Y + BottomRight.Y) / 2 - FListBox->Height() / 2, FListBox->Width(),
                      FListBox->Height());
  ShowWindow(FListBox->Handle(), SW_SHOWNOACTIVATE);
  FListBox->Update();
}

void TzvGridDatePopup::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const TRect Client = ClientRect();
  const TzvCalendarLayout L = Layout();
  const TPoint P{X, Y};
  if (Button == mbLeft) {
    const TRect Today = L.TodayButtonRect(Client.Width(), Client.Height());
    const TRect Clear = L.ClearButtonRect(Client.Width(), Client.Height());
    if (FShowTodayButton && PtInRect(&Today, P)) {
      FTodayButtonActive = FTodayButtonPressed = true;
      InvalidateRect(Handle(), &Today, FALSE);
      return;
    }
    if (FShowClearButton && PtInRect(&Clear, P)) {
      FClearButtonActive = FClearButtonPressed = true;
      InvalidateRect(Handle(), &Clear, FALSE);
      return;
    }
    if (L.ButtonsShown() && Y >= Client.Height() - FButtonsRegionHeight) return;
  }
  TCustomzvCalendar::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  const TRect Name = L.MonthNameRect(Client.Width());
  if (PtInRect(&Name, P)) {
    OpenMonthList(X, Y);
    return;
  }
  const TRect Prev = L.PrevArrowRect();
  const TRect Next = L.NextArrowRect(Client.Width());
  UINT_PTR Id = 0;
  if (PtInRect(&Prev, P)) {
    ScrollPrevMonth();
    Id = PrevArrowTimer;
  } else if (PtInRect(&Next, P)) {
    ScrollNextMonth();
    Id = NextArrowTimer;
  }
  if (Id != 0 && FTimer == 0) FTimer = SetTimer(Handle(), Id, ArrowRepeatInterval, nullptr) ? Id : 0;
}

void TzvGridDatePopup::MouseMove(TShiftState Shift, int X, int Y) {
  if (FTimer != 0) return;
  if (FListBox) {
    const TPoint P = FListBox->ScreenToClient(ClientToScreen({X, Y}));
    FListBox->MouseMove(Shift, P.X, P.Y);
    return;
  }
  const TRect Client = ClientRect();
  const TzvCalendarLayout L = Layout();
  if (FTodayButtonActive) {
    const TRect R = L.TodayButtonRect(Client.Width(), Client.Height());
    const bool On = PtInRect(&R, {X, Y});
    if (On != FTodayButtonPressed) {
      FTodayButtonPressed = On;
      InvalidateRect(Handle(), &R, FALSE);
    }
    return;
  }
  if (FClearButtonActive) {
    const TRect R = L.ClearButtonRect(Client.Width(), Client.Height());
    const bool On = PtInRect(&R, {X, Y});
    if (On != FClearButtonPressed) {
      FClearButtonPressed = On;
      InvalidateRect(Handle(), &R, FALSE);
    }
    return;
  }
  TCustomzvCalendar::MouseMove(Shift, X, Y);
}

void TzvGridDatePopup::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (FTimer != 0) {
    StopArrowTimer();
    return;
  }
  if (FListBox) {
    const TDateTime D = FListBox->ListDate();
    FreeMonthList();
    TDateTime First = 0;
    if (D != NullDate && ShiftMonth(D, -FListBoxDelta, First)) {
      SetFirstDate(First);
      Repaint();
    }
    return;
  }
  if (FTodayButtonActive) {
    const bool On = FTodayButtonPressed;
    FTodayButtonActive = FTodayButtonPressed = false;
    if (!On) return;
    StartSelection(::Date());
  } else if (FClearButtonActive) {
    const bool On = FClearButtonPressed;
    FClearButtonActive = FClearButtonPressed = false;
    if (!On) return;
    StartSelection(NullDate);
  }
  if (HandleAllocated() && InClient(X, Y)) ClosePopup();
  TCustomzvCalendar::MouseUp(Button, Shift, X, Y);
}

void TzvGridDatePopup::MoveSelection(TDateTime Target) {
  if (!InCalendarYears(Target)) return;
  StartSelection(Target);
}

void TzvGridDatePopup::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomzvCalendar::KeyDown(Key, Shift);
  const TDateTime Sel = GetSelStart();
  const bool AltOnly = Shift == TShiftState{ssAlt};
  const bool CtrlOnly = Shift == TShiftState{ssCtrl};
  const TzvCalendarLayout L = Layout();
  switch (Key) {
    case VK_RETURN:
      if (FListBox) return;
      ClosePopup();
      DoDateSelected();
      return;
    case VK_ESCAPE:
    case VK_F4: ClosePopup(); return;
    case VK_UP:
    case VK_DOWN:
      if (AltOnly) {
        ClosePopup();
        return;
      }
      MoveSelection(Key == VK_UP ? Sel - 7 : Sel + 7);
      return;
    case VK_LEFT: MoveSelection(Sel - 1); return;
    case VK_RIGHT: MoveSelection(Sel + 1); return;
    default: break;
  }
  if (!InCalendarYears(Sel)) return;
  int Y = 0, M = 0, D = 0;
  DecodeDate(Sel, Y, M, D);
  switch (Key) {
    case VK_PRIOR:
    case VK_NEXT: {
      const int Months = Y * 12 + (M - 1) + (Key == VK_PRIOR ? -1 : 1);
      if (Months < 12 || Months > 9999 * 12 + 11) return;
      std::uint16_t Year = std::uint16_t(Y), Month = std::uint16_t(M);
      if (Key == VK_PRIOR)
        PrevMonth(Year, Month);
      else
        NextMonth(Year, Month);
      MoveSelection(EncodeDate(Year, Month, ClampDay(Year, Month, D)));
      return;
    }
    case VK_HOME: MoveSelection(CtrlOnly ? Sel - (D - 1) : Sel - L.DayColumn(Sel)); return;
    case VK_END: MoveSelection(CtrlOnly ? Sel + (DaysPerMonth(Y, M) - D) : Sel + 6 - L.DayColumn(Sel)); return;
    default: break;
  }
}

void TzvGridDatePopup::ClosePopup() {
  if (HandleAllocated() && IsWindowVisible(Handle())) {
    if (GetCapture() == Handle()) ReleaseCapture();
    StopArrowTimer();
    FreeMonthList();
    FTodayButtonActive = FTodayButtonPressed = false;
    FClearButtonActive = FClearButtonPressed = false;
  }
  TCustomzvCalendar::ClosePopup();
}

// ---- TAMonthListBox ----

TAMonthListBox::TAMonthListBox(TComponent* AOwner, TWinControl* Calendar, int HeaderHeight, int ColWidth)
    : TCustomControl(AOwner), FCalendar(Calendar), FHeaderHeight(HeaderHeight), FColWidth(ColWidth) {
  FVisible = false;
}

void TAMonthListBox::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style = WS_POPUP | WS_BORDER;
  Params.ExStyle = WS_EX_TOPMOST;
  Params.WindowClass.style |= CS_SAVEBITS;
  Params.WndParent = FCalendar ? FCalendar->Handle() : nullptr;
}

void TAMonthListBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_ERASEBKGND: Message.Result = 1; return;
    case CM_FONTCHANGED:
      TCustomControl::WndProc(Message);
      Canvas()->SetFont(Font());
      FItemHeight = FHeaderHeight - 2;
      SetBounds(Left(), Top(), 2 * GetSystemMetrics(SM_CXBORDER) + 6 * FColWidth,
                2 * GetSystemMetrics(SM_CYBORDER) + 7 * FItemHeight);
      return;
    case WM_TIMER:
      if (Message.WParam == FTimerId && FTimer != 0) {
        // Scrolls only while all seven rows stay within the calendar's years.
        TDateTime First = 0, Bottom = 0;
        if (ShiftMonth(FTopDate, FTimerId < 6 ? -1 : 1, First) && ShiftMonth(First, 6, Bottom)) SetTopDate(First);
        return;
      }
      break;
    case WM_DESTROY: StopTimer(); break;
    default: break;
  }
  TCustomControl::WndProc(Message);
}

void TAMonthListBox::Paint() {
  TCanvas* C = Canvas();
  const TRect Client = ClientRect();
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
  if (7 * FItemHeight < Client.Height()) {
    C->Brush()->SetColor(clWindow);
    C->FillRect({0, 7 * FItemHeight, Client.Width(), Client.Height()});
  }
}

TDateTime TAMonthListBox::ListDate() {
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
  if (PtInRect(&Client, {X, Y})) {
    StopTimer();
    if (FItemHeight > 0) SetItemIndex(Y / FItemHeight);
    return;
  }
  SetItemIndex(-1);
  if (Y >= 0 && Y <= Client.Height() - 1) return;
  const int D = Y < 0 ? Y : Y + 1 - Client.Height();
  int Step = (D > 0 ? 1 : -1) + D / 12;
  if (Step > 4) Step = 4;
  if (Step < -4) Step = -4;
  const UINT_PTR Id = UINT_PTR(Step + 5);
  if (FTimer != 0 && FTimerId == Id) return;
  StopTimer();
  static constexpr UINT Intervals[5] = {0, 500, 250, 100, 50};
  if (SetTimer(Handle(), Id, Intervals[std::abs(Step)], nullptr)) {
    FTimer = 1;
    FTimerId = Id;
  }
}
