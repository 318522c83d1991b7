// The date routines, the shared calendar layout and painting, and the unit's start-up.

#include "editors/zvGrDate.h"

#include "editors/zvExEdtr.h"

#include <cmath>

#include "platform/base/Format.h"
#include "platform/base/Modules.h"
#include "platform/base/StringTable.h"
#include "platform/base/SysUtils.h"
#include "platform/gdi/Classic.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Draw.h"
#include "platform/gdi/Region.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

namespace zvGrDate {
// StartOfWeek is a column offset from 0 to 6, set from the locale at start-up. The two captions
// are loaded at start-up and cleared at shut-down.
std::uint8_t StartOfWeek = 0;
std::string TodayText;
std::string ClearText;
}  // namespace zvGrDate

using zvGrDate::ClearText;
using zvGrDate::StartOfWeek;
using zvGrDate::TodayText;

namespace {

// These are the resource string ids for the two captions, registered with their default text in
// InitializeGrDate.
constexpr int SToday = 38903;
constexpr int SClear = 38904;
// Entry 0 is unused so that a month number indexes the table directly. February holds 28;
// DaysPerMonth adds the leap day.
constexpr int DaysPerMonthTable[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

// ---- date routines ----

void PrevMonth(std::uint16_t& Year, std::uint16_t& Month) {
  // Month 1 or less wraps to December of the year before. From January of year 1 the year becomes
  // 0, which DateInMonthBefore refuses.
  if (Month <= 1) {
    Month = 12;
    --Year;
  } else {
    --Month;
  }
}

void NextMonth(std::uint16_t& Year, std::uint16_t& Month) {
  if (Month >= 12) {
    Month = 1;
    ++Year;
  } else {
    ++Month;
  }
}

void AddMonths(std::uint16_t& Year, std::uint16_t& Month, int Delta) {
  // C++ division truncates toward zero. Year 2024, month 11, Delta 3 gives M=14, so month 2 of
  // 2025. Year 2024, month 2, Delta -5 gives Delta/12=0 and Delta%12=-5, so M=-3, which becomes
  // month 9 of 2023.
  int Y = Year + Delta / 12;
  int M = Month + Delta % 12;
  if (M < 1) {
    M += 12;
    --Y;
  } else if (M > 12) {
    M -= 12;
    ++Y;
  }
  Year = std::uint16_t(Y);
  Month = std::uint16_t(M);
}

int GetDatePart(int Part, TDateTime Date) {
  // Part 1 is the year, 2 the month and 3 the day; any other part gives -1.
  if (Part < 1 || Part > 3) return -1;
  int Y = 0, M = 0, D = 0;
  DecodeDate(Date, Y, M, D);
  return Part == 1 ? Y : Part == 2 ? M : D;
}

int DaysPerMonth(int Year, int Month) {
  // A month outside 1 to 12 gives 0 days, and ClampDay then returns 0 for any day of 1 or more.
  if (Month < 1 || Month > 12) return 0;
  return DaysPerMonthTable[Month] + ((Month == 2 && IsLeapYear(Year)) ? 1 : 0);
}

int ClampDay(int Year, int Month, int Day) {
  // ClampDay(2023, 2, 31) gives 28, and ClampDay(2024, 2, 31) gives 29.
  if (Day < 1) return 1;
  const int Days = DaysPerMonth(Year, Month);
  return Day > Days ? Days : Day;
}

int TruncDate(TDateTime Value) {
  // This truncates toward zero after a tiny push away from zero, so a value a few trillionths
  // below a whole day counts as that day: 5e-12 below 45000 gives 45000.
  return Value >= 0 ? int(std::trunc(Value + 1e-11)) : int(std::trunc(Value - 1e-11));
}

TDateTime ExtractTime(TDateTime Value) {
  int H = 0, N = 0, S = 0, MS = 0;
  DecodeTime(Value, H, N, S, MS);
  // Decoding and re-encoding keeps only the time of day and drops the whole days.
  return EncodeTime(H, N, S, MS);
}

std::uint8_t StartOfWeekFromSettings(int FirstDayOfWeek) {
  // FirstDayOfWeek values 1 to 7 become 0 to 6 (2 becomes 1); any other value becomes 0.
  const int Day = FirstDayOfWeek - 1;
  return std::uint8_t(Day >= 0 && Day <= 6 ? Day : 0);
}

// ---- the shared layout ----

bool ShiftMonth(TDateTime Date, int Delta, TDateTime& Result) {
  if (Date < MinCalendarDate || Date > MaxCalendarDate) return false;
  int Y = 0, M = 0, D = 0;
  DecodeDate(Date, Y, M, D);
  // Months are counted from year 0. March 2024 with Delta 10 gives 2024*12+2+10 = 24300, which
  // falls inside the range checked next.
  const int Months = Y * 12 + (M - 1) + Delta;
  if (Months < 12 || Months > 9999 * 12 + 11) return false;
  std::uint16_t Year = std::uint16_t(Y), Month = std::uint16_t(M);
  AddMonths(Year, Month, Delta);
  // On success the result is always the first day of the shifted month.
  Result = EncodeDate(Year, Month, 1);
  return true;
}

TDateTime MonthEndDate(TDateTime FirstOfMonth) {
  int Y = 0, M = 0, D = 0;
  DecodeDate(FirstOfMonth, Y, M, D);
  // The argument must be the first of a month: 1 Feb 2024 + 29 - 1 gives 29 Feb.
  return FirstOfMonth + DaysPerMonth(Y, M) - 1;
}

bool DateInMonthBefore(TDateTime Date, TDateTime& Result) {
  int Y = 0, M = 0, D = 0;
  DecodeDate(Date, Y, M, D);
  std::uint16_t Year = std::uint16_t(Y), Month = std::uint16_t(M);
  PrevMonth(Year, Month);
  if (Year < 1) return false;
  // The day is clamped into the shorter month, so 31 March 2024 gives 29 February.
  Result = EncodeDate(Year, Month, ClampDay(Year, Month, D));
  return true;
}

void TzvCalendarLayout::Measure(TCanvas* Canvas, int FontSize) {
  const int DigitWidth = Canvas->TextWidth("0");
  const int DigitHeight = Canvas->TextHeight("0");
  // The grid sizes come from the width and height of the digit "0": a column is three digits wide
  // and each side margin two.
  ColWidth = 3 * DigitWidth;
  SideWidth = 2 * DigitWidth;
  RowHeight = DigitHeight + 2;
  HeaderHeight = DigitHeight + 4 + (Flat ? 1 : 0);
  DaysOfWeekHeight = DigitHeight + 3;
  TodayButtonWidth = Canvas->TextWidth(TodayCaption) + ColWidth;
  ClearButtonWidth = Canvas->TextWidth(ClearCaption) + ColWidth;
  // The button sizes come from FontSize. For 8: the offset is 4, the height MulDiv(8,5,2)=20, and
  // the region 6+20+4=30.
  ButtonsOffset = FontSize / 2;
  ButtonsHeight = MulDiv(FontSize, 5, 2);
  ButtonsRegionHeight = FontSize * 3 / 4 + ButtonsHeight + ButtonsOffset;
}

TSize TzvCalendarLayout::ClientSize() const {
  // The width is the two margins plus seven columns. The height stacks the header, the weekday
  // row, six day rows and one more pixel, plus the button region when buttons are shown.
  int H = NF() + HeaderHeight + DaysOfWeekHeight + 6 * RowHeight + 1;
  if (ButtonsShown()) H += ButtonsRegionHeight;
  return {2 * SideWidth + 7 * ColWidth, H};
}

TRect TzvCalendarLayout::MonthBodyRect(int CW) const {
  const int Top = HeaderHeight + NF();
  return {0, Top, CW, Top + DaysOfWeekHeight + 6 * RowHeight + 1};
}

TRect TzvCalendarLayout::DayAreaRect(int CW) const {
  const int Top = MonthBodyRect(CW).Top + DaysOfWeekHeight;
  return {SideWidth, Top, CW - SideWidth, Top + 6 * RowHeight};
}

TRect TzvCalendarLayout::TodayButtonRect(int CW, int CH) const {
  const int S = ShowClearButton ? 1 : 0;
  // The buttons sit with equal gaps. With CW 200 and widths 50 and 40 the gap is (200-90)/3=36, so
  // Today starts at 36 and Clear at 124. With Today alone it starts at (200-50)/2=75, centred.
  const int Left = (CW - TodayButtonWidth - S * ClearButtonWidth) / (2 + S);
  const int Top = CH - ButtonsRegionHeight + ButtonsOffset;
  return {Left, Top, Left + TodayButtonWidth, Top + ButtonsHeight};
}

TRect TzvCalendarLayout::ClearButtonRect(int CW, int CH) const {
  const int T = ShowTodayButton ? 1 : 0;
  const int G = (CW - T * TodayButtonWidth - ClearButtonWidth) / (2 + T);
  const int Left = CW - ClearButtonWidth - G;
  const int Top = CH - ButtonsRegionHeight + ButtonsOffset;
  return {Left, Top, Left + ClearButtonWidth, Top + ButtonsHeight};
}

int TzvCalendarLayout::DayColumn(TDateTime Date) const {
  // DayOfWeek is moved down by 1 and by FirstDay, and the outer modulo keeps the result in 0 to 6
  // when the difference is negative: DayOfWeek 1 with FirstDay 1 gives (-1%7+7)%7 = 6.
  return ((DayOfWeek(Date) - 1 - FirstDay) % 7 + 7) % 7;
}

TDateTime TzvCalendarLayout::FirstGridDate(TDateTime MonthStart) const {
  const int Column = DayColumn(MonthStart);
  // A month that starts in column 0 gets a whole row of the previous month, so the first row
  // always shows at least one earlier day. A start in column 3 goes back 3 days.
  return MonthStart - (Column == 0 ? 7 : Column);
}

TDateTime TzvCalendarLayout::DateAtPos(TPoint P, int CW, int CH, TDateTime FirstDate) const {
  const TRect Client{0, 0, CW, CH};
  if (!PtInRect(&Client, P) || ColWidth <= 0 || RowHeight <= 0) return NullDate;
  const int PanelWidth = CW / ColCount, PanelHeight = CH / RowCount;
  const int PanelCol = PanelWidth > 0 ? P.X / PanelWidth : 0;
  const int PanelRow = PanelHeight > 0 ? P.Y / PanelHeight : 0;
  const TRect Days = DayAreaRect(CW);
  if (!PtInRect(&Days, P)) return NullDate;
  const int C = (P.X - Days.Left) / ColWidth, R = (P.Y - Days.Top) / RowHeight;
  if (C > 6) return NullDate;
  const int Panel = PanelCol + PanelRow * ColCount;
  const bool First = Panel == 0, Last = Panel == ColCount * RowCount - 1;
  TDateTime F = 0;
  if (!ShiftMonth(FirstDate, Panel, F)) return NullDate;
  // D is the grid start (F less its column) plus 7 days per row plus the column. With F in column
  // 3, row 0 and column 3 give F itself.
  TDateTime D = F - DayColumn(F) + 7 * R + C;
  // On the first panel a month starting in column 0 goes back a week, to match the extra row from
  // FirstGridDate and DrawDays.
  if (First && DayColumn(FirstDate) == 0) D -= 7;
  int Y = 0, M = 0, Day = 0;
  DecodeDate(F, Y, M, Day);
  if (D < MinCalendarDate || D > MaxCalendarDate) return NullDate;
  // D is kept when it lies in the panel's month; the first panel also keeps earlier days and the
  // last panel later ones. Anything else gives NullDate.
  if ((D >= F || First) && (D < F + DaysPerMonth(Y, M) || Last)) return D;
  return NullDate;
}

// ---- painting ----

namespace {

// TPaintRegion starts as the whole client area, and each drawn piece is cut out of it, so the
// final FillRgn paints only what nothing else painted. Copying is deleted because the destructor
// deletes the region.
class TPaintRegion {
 public:
  TPaintRegion(int CW, int CH) : FRgn(CreateRectRgn(0, 0, CW, CH)) {}
  ~TPaintRegion() { DeleteObject(FRgn); }
  TPaintRegion(const TPaintRegion&) = delete;
  TPaintRegion& operator=(const TPaintRegion&) = delete;
  void Exclude(const TRect& R) {
    HRGN Part = CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom);
    CombineRgn(FRgn, FRgn, Part, RGN_DIFF);
    DeleteObject(Part);
  }
  HRGN Handle() const noexcept { return FRgn; }

 private:
  HRGN FRgn;
};

void Line(TCanvas* C, TColor Color, int X1, int Y1, int X2, int Y2) {
  C->Pen()->SetColor(Color);
  C->MoveTo(X1, Y1);
  C->LineTo(X2, Y2);
}

// Text in R at (X, Y), the brush filling R, clipped to it.
void OpaqueText(TCanvas* C, const TRect& R, int X, int Y, const std::string& Text, TColor Fore, TColor Back) {
  C->Brush()->SetColor(Back);
  C->Font()->SetColor(Fore);
  // TextRect fills R with the brush colour and clips the text to R.
  C->TextRect(R, X, Y, Text);
}

std::string MonthCaption(TDateTime MonthStart) {
  int Y = 0, M = 0, D = 0;
  DecodeDate(MonthStart, Y, M, D);
  // LongMonthNames counts from 0, hence M - 1.
  return FormatSettings().LongMonthNames[std::size_t(M - 1)] + " " + std::to_string(Y);
}

void DrawArrow(TCanvas* C, const TzvCalendarLayout& L, const TRect& R, bool Left, int S) {
  const int X0 = Left ? R.Left - 1 : R.Right;
  const int D = Left ? 1 : -1;
  // The arrow's base sits SideWidth-1 pixels in from the header's outer edge, and its tip points
  // outward by half of S.
  const int X = X0 + (L.SideWidth - 1) * D;
  const int Y0 = (R.Top + R.Bottom - S) / 2;
  const int Tip = X - (S * D) / 2;
  const TPoint Points[3] = {{X, Y0}, {X, Y0 + S - 1}, {Tip, Y0 + S / 2}};
  C->Brush()->SetColor(clBtnText);
  C->Pen()->SetColor(clBtnText);
  C->Polygon(Points);
  // The triangle widened by the pixels a region's right and bottom edges leave out.
  const TPoint Outline[3] = {{Left ? X + 1 : X, Y0}, {Left ? X + 1 : X, Y0 + S}, {Left ? Tip : Tip + 1, Y0 + S / 2}};
  HRGN Arrow = CreatePolygonRgn(Outline, 3, ALTERNATE);
  // Cutting the arrow out of the canvas clip region keeps the caption fill from painting over it.
  // This clip change is why PaintCalendar saves and restores the DC around DrawHeader.
  ExtSelectClipRgn(C->Handle(), Arrow, RGN_DIFF);
  DeleteObject(Arrow);
}

void DrawButton(TCanvas* C, TPaintRegion& Rgn, TRect R, const std::string& Caption, bool Pressed) {
  // The button's area comes out of the background region before it is drawn.
  Rgn.Exclude(R);
  if (Pressed) {
    DrawFrameControl(C->Handle(), &R, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED);
  } else {
    // An unpressed button gets a hand-drawn raised frame: dark bottom and right outer lines,
    // face-coloured top and left, an inner shadow, and an inner highlight.
    Line(C, clBtnText, R.Left, R.Bottom - 1, R.Right, R.Bottom - 1);
    Line(C, clBtnText, R.Right - 1, R.Top, R.Right - 1, R.Bottom - 1);
    Line(C, clBtnFace, R.Left, R.Top, R.Right - 1, R.Top);
    Line(C, clBtnFace, R.Left, R.Top, R.Left, R.Bottom - 1);
    Line(C, clBtnShadow, R.Left + 1, R.Bottom - 2, R.Right - 1, R.Bottom - 2);
    Line(C, clBtnShadow, R.Right - 2, R.Top + 1, R.Right - 2, R.Bottom - 2);
    Line(C, clBtnHighlight, R.Left + 1, R.Top + 1, R.Left + 1, R.Bottom - 2);
    Line(C, clBtnHighlight, R.Left + 1, R.Top + 1, R.Right - 2, R.Top + 1);
    C->SetPixels(R.Right - 2, R.Top + 1, clBtnFace);
  }
  InflateRect(&R, -2, -2);
  const TSize Size = C->TextExtent(Caption);
  // A pressed button moves its caption one pixel down and right.
  const int Shift = Pressed ? 1 : 0;
  OpaqueText(C, R, (R.Left + R.Right - Size.cx) / 2 + Shift, (R.Top + R.Bottom - Size.cy) / 2 + Shift, Caption,
             clBtnText, clBtnFace);
}

void DrawHeader(TCanvas* C, const TzvCalendarLayout& L, TPaintRegion& Rgn, TRect Header, int PanelCol, int PanelRow,
                TDateTime Month) {
  HDC DC = C->Handle();
  // S is half the header height made odd, so the triangle has one middle row for its tip:
  // HeaderHeight 16 gives 8, then 9; HeaderHeight 18 gives 9.
  const int S = L.HeaderHeight / 2 + ((L.HeaderHeight / 2) % 2 == 0 ? 1 : 0);
  TRect Removed = Header;
  // A raised header also draws a line just under itself, so that row is removed from the
  // background region too.
  if (!L.Flat) ++Removed.Bottom;
  Rgn.Exclude(Removed);
  C->Brush()->SetColor(clBtnFace);
  C->Pen()->SetColor(clBtnText);
  const bool FirstCol = PanelCol == 0, LastCol = PanelCol == L.ColCount - 1;
  if (!L.Flat) {
    Line(C, clBtnText, Header.Left, L.HeaderHeight, Header.Right, L.HeaderHeight);
    if (LastCol) {
      Line(C, clBtnText, Header.Right - 1, Header.Top, Header.Right - 1, Header.Bottom + 1);
      // The last column's right edge line is drawn, and the header is narrowed so the raised edge
      // lies inside it.
      --Header.Right;
    }
  }
  UINT Sides = BF_TOP | BF_BOTTOM;
  // Only the outer panels get left and right edges, so neighbouring headers join into one strip.
  if (FirstCol) Sides |= BF_LEFT;
  if (LastCol) Sides |= BF_RIGHT;
  TRect Edge = Header;
  DrawEdge(DC, &Edge, BDR_RAISEDINNER, Sides);
  if (!LastCol) {
    // Between panels: an etched line with one pixel of face above and below it.
    TRect Etched{Header.Right - 2, Header.Top + 2, Header.Right, Header.Bottom - 2};
    DrawEdge(DC, &Etched, EDGE_ETCHED, BF_LEFT);
    C->Brush()->SetColor(clBtnFace);
    C->FillRect({Header.Right - 2, Header.Top + 1, Header.Right, Header.Top + 2});
    C->FillRect({Header.Right - 2, Header.Bottom - 2, Header.Right, Header.Bottom - 1});
  }
  InflateRect(&Header, -1, -1);
  // Arrows appear only on the top row of panels, on its first and last columns; a single panel
  // gets both.
  if (PanelRow == 0) {
    if (FirstCol) DrawArrow(C, L, Header, true, S);
    if (LastCol) DrawArrow(C, L, Header, false, S);
  }
  const std::string Caption = MonthCaption(Month);
  const TSize Size = C->TextExtent(Caption);
  OpaqueText(C, Header, (Header.Left + Header.Right - Size.cx) / 2, (Header.Top + Header.Bottom - Size.cy) / 2,
             Caption, clBtnText, clBtnFace);
}

void DrawWeekdays(TCanvas* C, const TzvCalendarLayout& L, int CW, int BodyTop) {
  // The weekday row is two pixels shorter than DaysOfWeekHeight; those two rows take the shadow
  // line and the window-coloured line drawn below.
  const TRect Row{L.SideWidth, BodyTop, CW - L.SideWidth, BodyTop + L.DaysOfWeekHeight - 2};
  for (int I = 0; I < 7; ++I) {
    const TRect Cell{Row.Left + I * L.ColWidth, Row.Top, Row.Left + (I + 1) * L.ColWidth, Row.Bottom};
    // The names start at FirstDay and wrap modulo 7. Each column shows only the first character of
    // its short name.
    const std::string& Name = FormatSettings().ShortDayNames[std::size_t((L.FirstDay + I) % 7)];
    const std::string Letter = Name.empty() ? std::string() : Utf8Copy(Name, 1, 1);
    const TSize Size = C->TextExtent(Letter);
    OpaqueText(C, Cell, Cell.Right - 3 - Size.cx, (Cell.Top + Cell.Bottom - Size.cy) / 2, Letter, clBtnText,
               clWindow);
  }
  C->Brush()->SetColor(clWindow);
  // The strip right of the seven columns is filled with the window colour.
  C->FillRect({Row.Left + 7 * L.ColWidth, Row.Top, Row.Right, Row.Bottom});
  Line(C, clBtnShadow, Row.Left, Row.Bottom, Row.Right, Row.Bottom);
  Line(C, clWindow, Row.Left, Row.Bottom + 1, Row.Right, Row.Bottom + 1);
}

void DrawDays(TCanvas* C, const TzvCalendarLayout& L, const TzvCalendarPaintState& S, int CW, int BodyTop,
              TDateTime F, bool First, bool Last, TDateTime MonthEnd) {
  int Y = 0, M = 0, Day = 0;
  DecodeDate(F, Y, M, Day);
  const int Days = DaysPerMonth(Y, M);
  const int D = L.DayColumn(F);
  // FirstNumber is the day number in the first cell. Column 3 gives -2, so three cells belong to
  // the previous month. Column 0 on the first panel gives -6, one extra week.
  const int FirstNumber = (D == 0 && First) ? -6 : 1 - D;
  const int Top = BodyTop + L.DaysOfWeekHeight;
  for (int Col = 0; Col < 7; ++Col)
    for (int Row = 0; Row < 6; ++Row) {
      TRect Cell{L.SideWidth + Col * L.ColWidth, Top + Row * L.RowHeight, 0, 0};
      Cell.Right = Cell.Left + L.ColWidth;
      Cell.Bottom = Cell.Top + L.RowHeight;
      const int N = 7 * Row + FirstNumber + Col;
      // Cells outside the month are left blank, except earlier days on the first panel and later
      // days on the last panel.
      if ((N <= 0 && !First) || (N > Days && !Last)) {
        C->Brush()->SetColor(clWindow);
        C->FillRect(Cell);
        continue;
      }
      // N of 0 or less counts back from F: N=0 is F-1.
      const TDateTime Date = F - 1 + N;
      if (Date < MinCalendarDate || Date > MaxCalendarDate) {
        C->Brush()->SetColor(clWindow);
        C->FillRect(Cell);
        continue;
      }
      const bool Selected = S.SelStart <= Date && Date <= S.SelFinish;
      const TColor Back = Selected ? (L.Flat ? clBtnFace : clHighlight) : clWindow;
      TRect Area = Cell;
      // Today's cell is framed, and its text area shrinks by one pixel so the text fill does not
      // cover the frame.
      if (Date == S.Today) {
        C->Brush()->SetColor(TColor(0x000080));
        C->FrameRect(Cell);
        InflateRect(&Area, -1, -1);
      }
      TColor Fore = Selected ? clHighlightText : clWindowText;
      // Days from neighbouring months are grey unless they are selected.
      if (!Selected && ((First && Date < F) || (Last && Date > MonthEnd))) Fore = clGrayText;
      int DY = 0, DM = 0, DD = 0;
      DecodeDate(Date, DY, DM, DD);
      const std::string Text = std::to_string(DD);
      const TSize Size = C->TextExtent(Text);
      OpaqueText(C, Area, Cell.Right - 3 - Size.cx, (Cell.Top + Cell.Bottom - Size.cy) / 2, Text, Fore, Back);
    }
  C->Brush()->SetColor(clWindow);
  C->FillRect({L.SideWidth + 7 * L.ColWidth, Top, CW - L.SideWidth, Top + 6 * L.RowHeight});
}

}  // namespace

void PaintCalendar(TCanvas* Canvas, const TzvCalendarLayout& L, const TzvCalendarPaintState& S, int CW, int CH) {
  HDC DC = Canvas->Handle();
  TPaintRegion Rgn(CW, CH);
  const int Panels = L.ColCount * L.RowCount;
  int Y = 0, M = 0, D = 0;
  DecodeDate(S.FirstDate, Y, M, D);
  // MonthEnd is worked out once, from the month of S.FirstDate, and passed to every panel.
  const TDateTime MonthEnd = S.FirstDate + DaysPerMonth(Y, M) - 1;
  for (int PanelRow = 0; PanelRow < L.RowCount; ++PanelRow)
    for (int PanelCol = 0; PanelCol < L.ColCount; ++PanelCol) {
      const int Panel = PanelRow * L.ColCount + PanelCol;
      TDateTime Month = 0;
      // A panel whose month is out of range is skipped, and the final background fill covers it.
      if (!ShiftMonth(S.FirstDate, Panel, Month)) continue;
      const TRect Body = L.MonthBodyRect(CW);
      // The day area is removed from the background region first, so the fill at the end leaves it
      // alone.
      Rgn.Exclude({L.SideWidth, Body.Top, CW - L.SideWidth, Body.Bottom - 1});
      // The arrows leave the clip region smaller; only the header may see that.
      Canvas->Refresh();
      const int Saved = SaveDC(DC);
      DrawHeader(Canvas, L, Rgn, L.HeaderRect(CW), PanelCol, PanelRow, Month);
      Canvas->Refresh();
      RestoreDC(DC, Saved);
      DrawWeekdays(Canvas, L, CW, Body.Top);
      DrawDays(Canvas, L, S, CW, Body.Top, Month, Panel == 0, Panel == Panels - 1, MonthEnd);
    }
  if (L.ButtonsShown()) {
    // The separator is the row just above the button region.
    const int Y0 = CH - L.ButtonsRegionHeight - 1;
    Line(Canvas, clBtnShadow, L.SideWidth, Y0, CW - L.SideWidth, Y0);
    Rgn.Exclude({L.SideWidth, Y0, CW - L.SideWidth, Y0 + 1});
    if (L.ShowTodayButton) DrawButton(Canvas, Rgn, L.TodayButtonRect(CW, CH), L.TodayCaption, S.TodayPressed);
    if (L.ShowClearButton) DrawButton(Canvas, Rgn, L.ClearButtonRect(CW, CH), L.ClearCaption, S.ClearPressed);
  }
  Canvas->Brush()->SetColor(clWindow);
  // Whatever is left of the region, such as the margins and the gaps around the buttons, is filled
  // last with the window colour.
  FillRgn(DC, Rgn.Handle(), Canvas->Brush()->Handle());
}

void PaintFlatCalendarBorder(HWND Wnd) {
  TRect Window{}, Client{};
  GetWindowRect(Wnd, &Window);
  GetClientRect(Wnd, &Client);
  OffsetRect(&Window, -Window.Left, -Window.Top);
  // The window DC is used because the border lies outside the client area. A window 204 wide with
  // a client 200 wide gives an inset of (204-200)/2-1 = 1.
  const int Inset = (Window.Width() - Client.Width()) / 2 - 1;
  InflateRect(&Window, -Inset, -Inset);
  HDC DC = GetWindowDC(Wnd);
  DrawEdge(DC, &Window, BDR_SUNKENOUTER, BF_RECT);
  ReleaseDC(Wnd, DC);
}

// ---- start-up ----

void InitializeGrDate() {
  RegisterResourceString(SToday, "Today");
  RegisterResourceString(SClear, "Clear");
  // The default texts are registered under the two ids before being loaded into the captions.
  TodayText = LoadStr(SToday);
  ClearText = LoadStr(SClear);
  // The week start comes from the locale's first-day setting.
  StartOfWeek = StartOfWeekFromSettings(FormatSettings().FirstDayOfWeek);
}

void FinalizeGrDate() {
  TodayText.clear();
  ClearText.clear();
}

void RegisterDateEditorUnits() {
  // Each unit is registered with the names listed beside it and its start-up routine; only
  // zvGrDate also gets a shut-down routine.
  RegisterUnit("zvGrDate", {"zvCntner"}, InitializeGrDate, FinalizeGrDate);
  RegisterUnit("zvExEdtrDateTime", {"zvExEdtr", "zvGrDate"}, InitializeDateTimeEditors);
}
