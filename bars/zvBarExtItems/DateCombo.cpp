// The date combo: its value held in Text as the weekday and the locale's short date, the one-month navigator
// that drops down from it, the "Select the date" dialog on a click, and the unit's twins of the calendar
// routines. Layout, hit tests and painting are the editors' calendar rules, fed the unit's own values.

#include <algorithm>
#include <cctype>

#include "bars/zvBarExtItems.h"
#include "platform/base/FormatSettings.h"
#include "platform/base/Guards.h"
#include "platform/base/StringTable.h"
#include "platform/base/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

// ---- routines ----

void zvBarExtItems::PrevMonth(std::uint16_t& Year, std::uint16_t& Month) { ::PrevMonth(Year, Month); }
// These forward unchanged to the global routines of the same names.
void zvBarExtItems::NextMonth(std::uint16_t& Year, std::uint16_t& Month) { ::NextMonth(Year, Month); }
void zvBarExtItems::AddMonths(std::uint16_t& Year, std::uint16_t& Month, int Delta) { ::AddMonths(Year, Month, Delta); }
int zvBarExtItems::GetDatePart(int Part, TDateTime Date) { return ::GetDatePart(Part, Date); }
bool zvBarExtItems::IsLeapYear(int Year) { return ::IsLeapYear(Year); }
int zvBarExtItems::DaysPerMonth(int Year, int Month) { return ::DaysPerMonth(Year, Month); }
int zvBarExtItems::ClampDay(int Year, int Month, int Day) { return ::ClampDay(Year, Month, Day); }

// Tolerant of a hair on the side of the next whole day; before 30 December 1899 that side is the lower
// one, where a whole date plus the hair would read as the day after it.
int BarDayNumber(TDateTime Value) { return TruncDate(Value); }

TDateTime TextToBarDate(const std::string& S) {
  std::string Text = S;
  // Dots become blanks before parsing. A text that fails to parse gives NullDate.
  std::replace(Text.begin(), Text.end(), '.', ' ');
  TDateTime Value = 0;
  return TryParseDateText(Text, Value) ? Value : NullDate;
}

std::string LocaleDateText(TDateTime Value) {
  // NullDate and any conversion exception both give an empty text, which DateText treats as no
  // date.
  if (Value == NullDate) return {};
  try {
    return DateToStr(Value);
  } catch (const Exception&) {
    return {};
  }
}

namespace {

// Both bounds are inclusive.
bool InCalendarYears(TDateTime Date) { return Date >= MinCalendarDate && Date <= MaxCalendarDate; }

bool IsDayName(const std::string& Word) {
  const TFormatSettings& F = FormatSettings();
  // The word is compared case-insensitively with the short and long names of all seven days from
  // the current format settings.
  for (size_t I = 0; I < 7; ++I)
    if (AnsiCompareText(Word, F.ShortDayNames[I]) == 0 || AnsiCompareText(Word, F.LongDayNames[I]) == 0) return true;
  return false;
}

}  // namespace

// ---- TzvBarCustomCalendar ----

TzvBarCustomCalendar::TzvBarCustomCalendar(TComponent* AOwner) : TCustomControl(AOwner) {
  // Double clicks arrive as DblClick, and their second press reaches MouseDown with ssDouble.
  FControlStyle.Include(csDoubleClicks);
  const TDateTime Today = ::Date();
  FFirstDate = Today;
  // Anchor and finish both start on today, a selection of one day.
  FSelAnchor = Today;
  FSelFinish = Today;
}

void TzvBarCustomCalendar::SetFlat(bool Value) {
  if (FFlat == Value) return;
  FFlat = Value;
  // The flat setting changes the window styles chosen in CreateParams, so an existing window is
  // recreated.
  if (HandleAllocated()) RecreateWnd();
}

TDateTime TzvBarCustomCalendar::GetSelStart() {
  // While the finish is NullDate, the anchor alone is the start. Otherwise the start is the
  // earlier of the two ends.
  if (FSelFinish == NullDate) return FSelAnchor;
  return FSelAnchor < FSelFinish ? FSelAnchor : FSelFinish;
}

TDateTime TzvBarCustomCalendar::GetSelFinish() { return FSelAnchor > FSelFinish ? FSelAnchor : FSelFinish; }

void TzvBarCustomCalendar::SetFirstDate(TDateTime Value) { FFirstDate = Value; }

void TzvBarCustomCalendar::StartSelection(TDateTime Value) {
  FSelAnchor = Value;
  // Clearing the finish first keeps SetSelFinish's equality check from skipping. So scrolling and
  // repainting happen even when Value equals the old finish.
  FSelFinish = NullDate;
  SetSelFinish(Value);
}

void TzvBarCustomCalendar::SetSelFinish(TDateTime Value) {
  if (Value == FSelFinish) return;
  // The view is scrolled both before and after the finish changes. Repaint waits until a window
  // exists.
  ScrollToSelection();
  FSelFinish = Value;
  ScrollToSelection();
  if (HandleAllocated()) Repaint();
}

void TzvBarCustomCalendar::CancelTracking() {}

void TzvBarCustomCalendar::DoDateSelected() {
  if (OnDateSelected) OnDateSelected(this);
}

void TzvBarCustomCalendar::RestoreSelFinish(TDateTime Value) {
  // NullDate or the current finish changes nothing. If SetSelFinish left the stored finish as it
  // was, the window is still repainted.
  if (Value == GetSelFinish() || Value == NullDate) return;
  const TDateTime Before = FSelFinish;
  SetSelFinish(Value);
  if (FSelFinish == Before && HandleAllocated()) Repaint();
}

bool TzvBarCustomCalendar::InClient(int X, int Y) {
  const TRect R = ClientRect();
  return PtInRect(&R, {X, Y});
}

void TzvBarCustomCalendar::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  // WS_CLIPCHILDREN keeps this control's painting off its child windows.
  Params.Style |= WS_CLIPCHILDREN;
}

void TzvBarCustomCalendar::CreateWnd() {
  inherited::CreateWnd();
  // A font change is announced again once the handle exists.
  Perform(CM_FONTCHANGED, 0, 0);
}

void TzvBarCustomCalendar::WndProc(TMessage& M) {
  switch (M.Msg) {
    // Background erasing is claimed as done, so nothing is cleared before Paint.
    case WM_ERASEBKGND: M.Result = 1; return;
    case WM_CANCELMODE:
      inherited::WndProc(M);
      CancelTracking();
      return;
    case WM_CAPTURECHANGED: {
      inherited::WndProc(M);
      const auto NewCapture = reinterpret_cast<HWND>(M.LParam);
      // LParam names the window that gains capture. Capture lost to any other window ends
      // tracking.
      if (NewCapture && HandleAllocated() && NewCapture != Handle()) CancelTracking();
      return;
    }
    default: break;
  }
  inherited::WndProc(M);
}

void TzvBarCustomCalendar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The second press of a double click is ignored, since the first press already started the
  // selection.
  if (Shift.Contains(ssDouble)) return;
  inherited::MouseDown(Button, Shift, X, Y);
  const TDateTime D = GetDateAtPos({X, Y});
  if (Button == mbLeft) {
    // Saved so a drag that leaves the control can put the selection back. A press off any day
    // keeps the current selection.
    FSaveSelStart = GetSelStart();
    if (D != NullDate) StartSelection(D);
  }
}

void TzvBarCustomCalendar::MouseMove(TShiftState Shift, int X, int Y) {
  inherited::MouseMove(Shift, X, Y);
  // Only a press that began here drags the selection.
  if (!HandleAllocated() || GetCapture() != Handle()) return;
  const TDateTime D = GetDateAtPos({X, Y});
  // Over a day the selection follows the drag. Outside the client area it goes back to where it
  // was. Inside the client area but off a day, it stays as is.
  if (D != NullDate)
    SetSelFinish(D);
  else if (!InClient(X, Y))
    RestoreSelFinish(FSaveSelStart);
}

// ---- TzvBarDateNavigator ----

TzvBarDateNavigator::TzvBarDateNavigator(TComponent* AOwner) : TzvBarCustomCalendar(AOwner) {
  FVisible = false;
  int Y = 0, M = 0, D = 0;
  DecodeDate(FFirstDate, Y, M, D);
  // The first date moves to day 1 of its month. The 20 x 20 size holds only until UpdateSize
  // applies the layout's size.
  FFirstDate = EncodeDate(Y, M, 1);
  FWidth = 20;
  FHeight = 20;
}

TzvCalendarLayout TzvBarDateNavigator::Layout() const {
  // The layout is rebuilt on every call from the view's metrics plus this navigator's settings, so
  // it always reflects the current flags.
  TzvCalendarLayout L = FView.Metrics();
  L.FirstDay = StartOfWeek;
  L.Flat = FFlat;
  L.ShowTodayButton = FView.ShowTodayButton();
  L.ShowClearButton = FView.ShowClearButton();
  // The button band belongs to the drop-down alone.
  L.HasButtonBand = FIsDropDown;
  L.TodayCaption = TodayText;
  L.ClearCaption = ClearText;
  return L;
}

void TzvBarDateNavigator::ShowMonth(TDateTime First) {
  SetFirstDate(First);
  Repaint();
}

::TAMonthListBox* TzvBarDateNavigator::NewMonthList(int HeaderHeight, int ColWidth) {
  return New<zvBarExtItems::TAMonthListBox>(this, this, HeaderHeight, ColWidth);
}

void TzvBarDateNavigator::UpdateSize() {
  if (FInUpdateSize || !HandleAllocated()) return;
  // Resizing sends WM_SIZE, and WndProc answers that by calling UpdateSize again. The flag stops
  // that recursion.
  TFlagScope Sizing(FInUpdateSize, true);
  const TSize Size = Layout().ClientSize();
  // The frame from the styles: a window sized 0 x 0 (as the dialog places it) has lost its client area,
  // so its window and client sizes no longer tell the frame.
  TRect Frame{0, 0, Size.cx, Size.cy};
  AdjustWindowRectEx(&Frame, DWORD(GetWindowLong(Handle(), GWL_STYLE)), FALSE,
                     DWORD(GetWindowLong(Handle(), GWL_EXSTYLE)));
  // The flat style adds one pixel on each side, so the window is 2 pixels wider and taller than
  // its client size.
  if (FFlat) InflateRect(&Frame, 1, 1);
  const int W = Frame.Width(), H = Frame.Height();
  // The drop-down is sized without moving it or activating it. The dialog's navigator goes through
  // SetBounds, so its VCL bounds follow.
  if (FIsDropDown)
    SetWindowPos(Handle(), nullptr, 0, 0, W, H, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  else
    SetBounds(Left(), Top(), W, H);
}

TDateTime TzvBarDateNavigator::GetFirstDate() { return Layout().FirstGridDate(FFirstDate); }

TDateTime TzvBarDateNavigator::GetMonthEndDate() { return MonthEndDate(FFirstDate); }

// Forty-two days from the grid's first date: six weeks of seven.
TDateTime TzvBarDateNavigator::GetLastDate() { return GetFirstDate() + 41; }

void TzvBarDateNavigator::SetFirstDate(TDateTime Value) {
  if (!InCalendarYears(Value)) return;
  // Dates out of range are ignored. Otherwise Value is moved back by GetDatePart(3, Value) minus
  // one whole days.
  inherited::SetFirstDate(BarDayNumber(Value) - GetDatePart(3, Value) + 1);
}

void TzvBarDateNavigator::SetSelFinish(TDateTime Value) {
  // The anchor follows the finish, so this navigator keeps a selection of one day that moves with
  // the drag instead of spanning it.
  if (Value != FSelFinish) FSelAnchor = Value;
  inherited::SetSelFinish(Value);
}

void TzvBarDateNavigator::ScrollToSelection() {
  if (!InCalendarYears(FSelAnchor)) return;
  // An anchor before the grid scrolls to the month before, when DateInMonthBefore finds one. An
  // anchor past the grid's end jumps to the anchor's own month.
  if (TDateTime Before = 0; GetFirstDate() > FSelAnchor && DateInMonthBefore(FSelAnchor, Before)) SetFirstDate(Before);
  if (GetLastDate() < FSelAnchor) SetFirstDate(BarDayNumber(FSelAnchor));
}

TDateTime TzvBarDateNavigator::GetDateAtPos(TPoint P) { return FView.DateAtPos(P, FFirstDate); }

void TzvBarDateNavigator::CreateParams(TCreateParams& Params) {
  inherited::CreateParams(Params);
  if (FIsDropDown) {
    // Top-level from creation and owned by the manager's form, as the editors' popups are.
    Params.Style = WS_POPUP | WS_DLGFRAME;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    Params.WindowClass.style |= CS_SAVEBITS;
    TCustomForm* Form = FCombo && FCombo->BarManager() ? FCombo->BarManager()->OwnerForm() : nullptr;
    if (!Form && Parent()) Form = GetParentForm(this);
    Params.WndParent = Form && Form->HandleAllocated() ? Form->Handle() : nullptr;
  }
  // The client edge is what UpdateSize later reads back from the styles with AdjustWindowRectEx.
  if (!FFlat) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TzvBarDateNavigator::CreateWnd() {
  inherited::CreateWnd();
  TzvBarItemLink* Link = FCombo ? FCombo->ActiveLink() : nullptr;
  TCustomzvBarControl* Bar = Link && Link->Links() ? Link->Links()->BarControl() : nullptr;
  // The bar's edit font is used when there is one, as a copied handle.
  if (Bar && Bar->GetEditFontHandle()) Font()->SetHandle(CopyFontHandle(Bar->GetEditFontHandle()));
  Font()->SetColor(clWindowText);
  Canvas()->SetFont(Font());
  if (FIsDropDown) {
    // Drawn as focused while the focus stays in the combo's edit.
    TMessage M{WM_SETFOCUS, 0, 0, 0};
    DefaultHandler(M);
  }
}

void TzvBarDateNavigator::WndProc(TMessage& Message) {
  if (Message.Msg == WM_MOUSEACTIVATE && FIsDropDown) {
    // A click in the drop-down does not activate it, so activation stays where it was.
    Message.Result = MA_NOACTIVATE;
    return;
  }
  // The view may consume a message outright, or act after the inherited handling.
  if (FView.BeforeMessage(Message)) return;
  inherited::WndProc(Message);
  FView.AfterMessage(Message, FFlat);
  if (Message.Msg == WM_SIZE) UpdateSize();
}

void TzvBarDateNavigator::Paint() { FView.Paint(FFirstDate, GetSelStart(), GetSelFinish()); }

void TzvBarDateNavigator::CancelTracking() {
  // Only a press in progress has anything to cancel: the release lands outside and puts the selection back.
  if (!HandleAllocated() || !(GetKeyState(VK_LBUTTON) < 0 || FView.Tracking())) return;
  // The release is sent at (-1, -1), a point outside the client area, so MouseUp finds nothing
  // chosen and puts back the saved selection.
  SendMessage(Handle(), WM_LBUTTONUP, 0, MAKELPARAM(-1, -1));
  StopTracking();
}

void TzvBarDateNavigator::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // A press on the button band is handled entirely by the view.
  if (Button == mbLeft && FView.PressButtonBand(X, Y)) return;
  inherited::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft && !Shift.Contains(ssDouble)) FView.PressHeader(X, Y);
}

void TzvBarDateNavigator::MouseMove(TShiftState Shift, int X, int Y) {
  if (FView.TrackMove(Shift, X, Y)) return;
  inherited::MouseMove(Shift, X, Y);
}

void TzvBarDateNavigator::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // A release the view consumes, and the release of a double click, choose nothing.
  if (FView.Release()) return;
  inherited::MouseUp(Button, Shift, X, Y);
  if (Shift.Contains(ssDouble)) return;
  const TRect Client = ClientRect();
  const TzvCalendarLayout L = Layout();
  const TPoint P{X, Y};
  const TRect Today = L.TodayButtonRect(Client.Width(), Client.Height());
  const TRect Clear = L.ClearButtonRect(Client.Width(), Client.Height());
  // A release counts as a choice inside the client area on a day, or on a Today or Clear button
  // that is both shown and visible in the band.
  const bool Chosen = InClient(X, Y) && (GetDateAtPos(P) != NullDate ||
                                         (L.ButtonsShown() && L.ShowTodayButton && PtInRect(&Today, P)) ||
                                         (L.ButtonsShown() && L.ShowClearButton && PtInRect(&Clear, P)));
  // The choice may close the drop-down and destroy this window: nothing of it is touched afterwards.
  if (Chosen)
    DoDateSelected();
  else
    RestoreSelFinish(FSaveSelStart);
}

void TzvBarDateNavigator::DblClick() {
  inherited::DblClick();
  // Only the dialog's navigator reacts. A double click on a day closes its form with OK.
  if (FIsDropDown || !HandleAllocated()) return;
  const TPoint P = ScreenToClient(Mouse()->CursorPos());
  if (GetDateAtPos(P) == NullDate) return;
  if (TCustomForm* Form = GetParentForm(this)) Form->SetModalResult(mrOk);
}

void TzvBarDateNavigator::KeyDown(WORD& Key, TShiftState Shift) {
  inherited::KeyDown(Key, Shift);
  // The dialog's navigator is steered by the mouse alone.
  if (!FIsDropDown) return;
  if (Key == VK_RETURN) {
    // Enter picks the day unless the view's month list is open.
    if (!FView.ListBox()) DoDateSelected();
    return;
  }
  FView.MoveByKey(Key, Shift);
}

// ---- TzvBarDateCombo ----

TzvBarDateCombo::TzvBarDateCombo(TComponent* AOwner) : TCustomzvBarCombo(AOwner) {
  try {
    Glyph()->LoadFromResourceName(nullptr, "ZVBARDATECOMBO");
  } catch (...) {
  }
  // The date is set to today before the navigator exists.
  SetDate(::Date());
  FNavigator = New<TzvBarDateNavigator>(this);
  FNavigator->SetCombo(this);
  FNavigator->SetIsDropDown(true);
  // If the navigator is freed elsewhere, Notification clears FNavigator, so the null checks below
  // hold.
  FNavigator->FreeNotification(this);
}

TzvBarDateCombo::~TzvBarDateCombo() { FreeAndNil(FNavigator); }

void TzvBarDateCombo::Publish(TPropertyList& L) {
  using C = TzvBarDateCombo;
  L.Property("ShowTodayButton", &C::ShowTodayButton, &C::SetShowTodayButton, true);
  L.Property("ShowClearButton", &C::ShowClearButton, &C::SetShowClearButton, true);
}

void TzvBarDateCombo::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FNavigator) FNavigator = nullptr;
}

std::string TzvBarDateCombo::DateText(TDateTime Value) {
  if (Value == NullDate) return {};
  std::string Text = LocaleDateText(Value);
  if (Text.empty()) return {};
  // The short weekday name and a blank go before the locale date. No date, or a failed conversion,
  // gives an empty text.
  return FormatDateTime("ddd ", Value) + Text;
}

TDateTime TzvBarDateCombo::DateOfText(const std::string& S) {
  std::string Rest = S;
  // Every text the combo writes starts with a day name; a typed date may hold blanks of its own.
  const size_t Start = Rest.find_first_not_of(' ');
  if (Start != std::string::npos) {
    const size_t Blank = Rest.find(' ', Start);
    // The first word is dropped, along with the blanks before it, only when it is a day name. Text
    // without one is parsed whole.
    if (Blank != std::string::npos && IsDayName(Rest.substr(Start, Blank - Start))) Rest.erase(0, Blank + 1);
  }
  return TextToBarDate(Rest);
}

// Any text is parsed and written back in the combo's own form. Text that does not parse ends up
// empty.
void TzvBarDateCombo::SetText(const std::string& Value) { inherited::SetText(DateText(DateOfText(Value))); }

bool TzvBarDateCombo::CheckKeyForDropDownWindow(WORD Key, TShiftState Shift) {
  // Enter is routed to the drop-down window as well, where the navigator's KeyDown picks the day.
  return Key == VK_RETURN || inherited::CheckKeyForDropDownWindow(Key, Shift);
}

HWND TzvBarDateCombo::GetDropDownWindow() {
  HWND Window = inherited::GetDropDownWindow();
  // The navigator's handle is the fallback only while it is parented and created.
  if (!Window && FNavigator && FNavigator->Parent() && FNavigator->HandleAllocated()) Window = FNavigator->Handle();
  return Window;
}

void TzvBarDateCombo::DropDown(int X, int Y) {
  TzvBarManager* M = BarManager();
  TCustomForm* Form = M ? M->OwnerForm() : nullptr;
  // Nothing drops down without the manager's owner form. A missing date opens on today.
  if (!Form || !FNavigator) return;
  TDateTime D = Date();
  if (D == NullDate) D = ::Date();
  FNavigator->SetFirstDate(D);
  FNavigator->StartSelection(D);
  // The handler is rebound on every drop-down. The navigator is parented and its window made
  // before the inherited drop-down runs.
  FNavigator->OnDateSelected = [this](TObject* Sender) { DateChosen(Sender); };
  FNavigator->SetShowTodayButton(FShowTodayButton);
  FNavigator->SetShowClearButton(FShowClearButton);
  FNavigator->SetParent(Form);
  FNavigator->HandleNeeded();
  inherited::DropDown(X, Y);
}

void TzvBarDateCombo::CloseUp() {
  // A drag in progress has its capture released and its tracking stopped before the close.
  // Unparenting afterwards is what GetDropDownWindow checks.
  if (FNavigator && FNavigator->HandleAllocated() && IsWindowVisible(FNavigator->Handle())) {
    if (GetCapture() == FNavigator->Handle()) ReleaseCapture();
    FNavigator->StopTracking();
  }
  inherited::CloseUp();
  if (FNavigator) FNavigator->SetParent(nullptr);
}

void TzvBarDateCombo::DateChosen(TObject*) {
  // The chosen day is read first. Usage is counted and menus closed only when there is an active
  // link, and SetDate comes last.
  const TDateTime Chosen = FNavigator ? FNavigator->GetSelStart() : NullDate;
  if (TzvBarItemLink* Link = ActiveLink()) {
    (Link->SourceLink() ? Link->SourceLink() : Link)->BumpUsage(true);
    if (TzvBarManager* M = BarManager()) M->CloseActiveMenus();
  }
  SetDate(Chosen);
}

void TzvBarDateCombo::EditChanged() {
  if (!FEdit || !FDialogNavigator) return;
  const std::string S = FEdit->Text();
  const TDateTime D = DateOfText(S);
  // A half-typed text leaves the calendar alone.
  if (D == NullDate && !S.empty()) return;
  // An empty text clears the calendar's selection to NullDate.
  FDialogNavigator->StartSelection(D);
}

void TzvBarDateCombo::ShowSelectedDate() {
  if (FEdit && FDialogNavigator) FEdit->SetText(DateText(FDialogNavigator->GetSelStart()));
}

void TzvBarDateCombo::DialogButtonClick(TObject* Sender) {
  auto* Button = dynamic_cast<TComponent*>(Sender);
  if (!Button || !FDialogNavigator) return;
  // Tag 1 is the Today button. Any other tag, Clear's 2, gives NullDate.
  FDialogNavigator->StartSelection(Button->Tag() == 1 ? ::Date() : NullDate);
  ShowSelectedDate();
}

void TzvBarDateCombo::DoClick() {
  inherited::DoClick();
  // The dialog opens only when there is no OnClick handler and the item is not read-only.
  if (OnClick || ReadOnly()) return;
  TzvBarManager* M = BarManager();
  TForm* Form = New<TForm>(nullptr, 0);
  FForm = Form;
  // The form is freed on every way out. The fields are cleared as well, so EditChanged and
  // ShowSelectedDate ignore any later call.
  TScopeExit Done([this, Form] {
    FForm = nullptr;
    FEdit = nullptr;
    FDialogNavigator = nullptr;
    Form->Free();
  });
  Form->SetBorderStyle(bsDialog);
  Form->SetCaption(LoadStr(SzvBarSelectDateCaption));
  if (M) Form->Font()->Assign(M->Font());
  Form->SetPosition(poScreenCenter);

  FEdit = New<TEdit>(Form);
  FEdit->SetParent(Form);
  FEdit->OnChange = [this](TObject*) { EditChanged(); };
  FEdit->HandleNeeded();

  auto* Nav = New<TzvBarDateNavigator>(Form);
  FDialogNavigator = Nav;
  Nav->SetParent(Form);
  // Not flat, so the navigator gets a client edge. Not a drop-down, so it has no button band, and
  // the form's own buttons stand in for it.
  Nav->SetFlat(false);
  Nav->SetVisible(true);
  Nav->SetCombo(this);
  Nav->OnDateSelected = [this](TObject*) { ShowSelectedDate(); };
  Nav->HandleNeeded();

  auto AddButton = [Form](const std::string& Caption) {
    auto* B = New<TButton>(Form);
    B->SetParent(Form);
    B->SetCaption(Caption);
    return B;
  };
  TButton* OK = AddButton(LoadStr(SzvBarOKText));
  OK->SetDefault(true);
  OK->SetModalResult(mrOk);
  TButton* Cancel = AddButton(LoadStr(SzvBarCancelText));
  Cancel->SetCancel(true);
  Cancel->SetModalResult(mrCancel);
  TButton* Today = nullptr;
  TButton* Clear = nullptr;
  if (FShowTodayButton) {
    Today = AddButton(TodayText);
    Today->SetTag(1);
    Today->OnClick = [this](TObject* Sender) { DialogButtonClick(Sender); };
  }
  if (FShowClearButton) {
    Clear = AddButton(ClearText);
    Clear->SetTag(2);
    Clear->OnClick = [this](TObject* Sender) { DialogButtonClick(Sender); };
  }

  const TzvCalendarLayout L = Nav->Layout();
  // The buttons are 1.5 times the band's Today width and 7/6 of its height, with a gap of a
  // quarter of its height. For a band height of 24, H is 28 and G is 6.
  const int W = MulDiv(L.TodayButtonWidth, 3, 2);
  const int H = MulDiv(L.ButtonsHeight, 7, 6);
  const int G = L.ButtonsHeight / 4;
  Form->SetClientWidth(Nav->Width() + W + 3 * G);
  // The client area holds three gaps, the edit and the navigator in height, and the navigator, a
  // button column and three gaps in width.
  Form->SetClientHeight(3 * G + FEdit->Height() + Nav->Height());
  FEdit->SetBounds(G, G, Nav->Width(), FEdit->Height());
  // The navigator takes its own size back at once.
  Nav->SetBounds(G, FEdit->Top() + FEdit->Height() + G, 0, 0);
  OK->SetBounds(FEdit->Left() + FEdit->Width() + G, G, W, H);
  Cancel->SetBounds(OK->Left(), OK->Top() + OK->Height() + G, W, H);
  const int CH = Form->ClientHeight();
  // Today and Clear sit at the bottom of the button column, Clear lowest with one gap below it.
  if (Today) Today->SetBounds(OK->Left(), CH - 2 * G - 2 * H, W, H);
  if (Clear) Clear->SetBounds(OK->Left(), CH - G - H, W, H);

  FEdit->SetText(DateText(Date()));
  // OK commits what the edit holds, not the calendar. An empty edit sets NullDate.
  if (Form->ShowModal() == mrOk) SetDate(DateOfText(FEdit->Text()));
}
