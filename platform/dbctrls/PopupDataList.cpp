// The data-aware popup list: its data link, painting, keys, mouse and typed search.

#include "platform/dbctrls/PopupDataList.h"

#include <algorithm>

#include "platform/base/SysUtilsUtf8.h"
#include "platform/db/DBError.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Windows.h"

namespace {

// Milliseconds, as GetTickCount counts them; the unsigned subtraction in KeyPress still measures
// the pause correctly when the tick counter wraps.
constexpr DWORD SearchPause = 1000;  // a longer pause between typed characters starts a new search

// The fields named in Names (';'-separated); EDatabaseError for a missing one.
std::vector<TField*> FieldsNamed(TDataSet* D, const std::string& Names) {
  std::vector<TField*> Result;
  std::size_t Start = 0;
  // Using <= rather than < also visits the piece after a trailing ';'. For example, "Name; Code;"
  // yields "Name", "Code" and an empty piece, and the empty piece is skipped below. An empty Names
  // yields no fields.
  while (Start <= Names.size()) {
    std::size_t End = Names.find(';', Start);
    if (End == std::string::npos) End = Names.size();
    std::string Name = Names.substr(Start, End - Start);
    // A name of only spaces becomes empty here, because find_first_not_of returns npos. The next
    // line then erases from 0, which leaves it empty.
    Name.erase(0, Name.find_first_not_of(' '));
    Name.erase(Name.find_last_not_of(' ') + 1);
    if (!Name.empty()) Result.push_back(D->FieldByName(Name));
    Start = End + 1;
  }
  return Result;
}

// Drops the last UTF-8 character.
void DropLastCharacter(std::string& S) {
  if (S.empty()) return;
  std::size_t I = S.size() - 1;
  while (I > 0 && (static_cast<unsigned char>(S[I]) & 0xC0) == 0x80) --I;
  S.erase(I);
}

}  // namespace

// ---- the link ----

void TPopupDataListLink::ActiveChanged() { FList->LinkActiveChanged(); }
// A connect, a disconnect or a layout change looks the fields up again. Data changes and scrolls
// only refresh the scroll bar and repaint.
void TPopupDataListLink::DataSetChanged() { FList->LinkDataChanged(); }
void TPopupDataListLink::DataSetScrolled(int) { FList->LinkDataChanged(); }
void TPopupDataListLink::LayoutChanged() { FList->LinkActiveChanged(); }

// ---- the list ----

TPopupDataList::TPopupDataList(TComponent* AOwner)
    : TCustomControl(AOwner), FLink(std::make_unique<TPopupDataListLink>(this)) {
  FControlStyle.Include(csOpaque);
  FControlStyle.Exclude(csDoubleClicks);
  // The link buffers exactly as many records as the list shows rows, so ActiveRecord is the
  // current record's row on screen.
  FLink->SetBufferCount(FRowCount);
  SetColor(clWindow);
  SetTabStop(false);
  UpdateRowHeight();
  FWidth = 121;
}

TPopupDataList::~TPopupDataList() = default;

void TPopupDataList::BeforeDestruction() {
  // Detaches the link while the list is still a whole object, so link callbacks that reach FList
  // find it intact.
  FLink->SetDataSource(nullptr);
  TCustomControl::BeforeDestruction();
}

TDataSource* TPopupDataList::ListSource() const { return FLink->DataSource(); }

void TPopupDataList::SetListSource(TDataSource* Value) {
  if (Value == FLink->DataSource()) return;
  // Moves the free notification from the old source to the new one, so Notification hears when the
  // connected source is freed.
  if (TDataSource* Old = FLink->DataSource()) Old->RemoveFreeNotification(this);
  FLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  // This may throw from FindFields. In that case the list has already disconnected itself before
  // the exception reaches the caller.
  LinkActiveChanged();
}

void TPopupDataList::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // A freed data source disconnects the list instead of leaving the link pointing at it.
  if (Operation == opRemove && AComponent == FLink->DataSource()) SetListSource(nullptr);
}

void TPopupDataList::SetKeyField(const std::string& Value) {
  if (FKeyField == Value) return;
  FKeyField = Value;
  LinkActiveChanged();
}

void TPopupDataList::SetListField(const std::string& Value) {
  if (FListField == Value) return;
  FListField = Value;
  LinkActiveChanged();
}

// Negative values become 0. An index past the last list field is handled by Search, which falls
// back to the last field.
void TPopupDataList::SetListFieldIndex(int Value) { FListFieldIndex = std::max(0, Value); }

void TPopupDataList::SetRowCount(int Value) {
  // Keeps the row count in the range 1..100. For example, 0 becomes 1 and 500 becomes 100.
  Value = std::clamp(Value, 1, 100);
  if (FRowCount == Value) return;
  FRowCount = Value;
  FLink->SetBufferCount(Value);
  UpdateRowHeight();
  LinkDataChanged();
}

void TPopupDataList::UpdateRowHeight() {
  // Measures the font on a screen-compatible memory DC, so this works before the window has a
  // handle.
  HDC DC = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Font()->Handle());
  TEXTMETRIC TM;
  GetTextMetrics(DC, &TM);
  SelectObject(DC, Old);
  DeleteDC(DC);
  // The extra 2 pixels give one pixel above and one below the text; Paint draws text at R.Top + 1.
  FRowHeight = TM.tmHeight + 2;
  const int Border = 2 * GetSystemMetrics(SM_CYBORDER);
  // For example, tmHeight 16, 7 rows and a 1-pixel border give 7 * 18 + 2 = 128 pixels of height.
  SetBounds(FLeft, FTop, FWidth, FRowCount * FRowHeight + Border);
}

// A connection with a missing field is undone before the error goes on.
void TPopupDataList::FindFields() {
  FKey = nullptr;
  FListFields.clear();
  if (!FLink->Active()) return;
  TDataSet* D = FLink->DataSet();
  try {
    if (!FKeyField.empty()) FKey = D->FieldByName(FKeyField);
    FListFields = FieldsNamed(D, FListField);
    // When no list field is named, the key field is shown as the only column.
    if (FListFields.empty() && FKey) FListFields.push_back(FKey);
  } catch (...) {
    FKey = nullptr;
    FListFields.clear();
    // The nested LinkActiveChanged finds the link inactive, so its FindFields returns at once.
    // Then the original error is rethrown.
    SetListSource(nullptr);
    throw;
  }
}

void TPopupDataList::LinkActiveChanged() {
  // After a reconnect the current record is shown highlighted again, whatever SetKeyValue had
  // left.
  FNoRow = false;
  ResetSearch();
  FindFields();
  LinkDataChanged();
}

void TPopupDataList::LinkDataChanged() {
  UpdateScrollBar();
  Invalidate();
}

void TPopupDataList::UpdateScrollBar() {
  // Without a window there is nothing to set. The next data change after the handle exists sets
  // the bar.
  if (!HandleAllocated()) return;
  TDataSet* D = FLink->Active() ? FLink->DataSet() : nullptr;
  SCROLLINFO SI;
  SI.fMask = SIF_ALL;
  // RecNo and RecordCount are only meaningful for a sequenced dataset, so other datasets get no
  // scroll position.
  if (D && !D->IsEmpty() && D->IsSequenced()) {
    const int Count = D->RecordCount();
    if (Count > FRowCount) {
      SI.nMax = Count - 1;
      SI.nPage = UINT(FRowCount);
      // RecNo - 1 is the zero-based current record, and ActiveRecord is its row in the window, so
      // the result is the record at the top row. For example, RecNo 10 and ActiveRecord 3 give 6.
      SI.nPos = std::max(0, D->RecNo() - 1 - FLink->ActiveRecord());
    }
  }
  const bool Show = SI.nMax > 0;
  ShowScrollBar(Handle(), SB_VERT, Show);
  if (Show) SetScrollInfo(Handle(), SB_VERT, &SI, TRUE);
}

Variant TPopupDataList::KeyValue() const {
  // Null when a key set by code matched nothing, when there is no key field, or when the dataset
  // has no records. FKey is only set while the link is active.
  if (FNoRow || !FKey || FLink->DataSet()->IsEmpty()) return Variant::MakeNull();
  return FKey->AsVariant();
}

void TPopupDataList::SetKeyValue(const Variant& Value) {
  ResetSearch();
  FNoRow = true;
  // Locate with no options looks for an exact match and makes the match the current record.
  if (FKey && !Value.IsNull() && FLink->DataSet()->Locate(FKey->FieldName(), Value, {})) FNoRow = false;
  Invalidate();
}

void TPopupDataList::CreateParams(TCreateParams& P) {
  TCustomControl::CreateParams(P);
  // A bordered popup. The tool-window style keeps it off the taskbar, topmost keeps it above the
  // form, and CS_SAVEBITS lets the system restore what it covered.
  P.Style = WS_POPUP | WS_BORDER;
  P.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  P.WindowClass.style |= CS_SAVEBITS;
  // The list floats over the form in screen coordinates; the form owns it.
  TCustomForm* Form = Parent() ? GetParentForm(this) : nullptr;
  P.WndParent = Form && Form->HandleAllocated() ? Form->Handle() : (Parent() ? Parent()->Handle() : nullptr);
}

void TPopupDataList::WndProc(TMessage& M) {
  switch (M.Msg) {
    // Clicks never activate the list, so the editor's form keeps activation and focus.
    case WM_MOUSEACTIVATE: M.Result = MA_NOACTIVATE; return;
    case WM_NCCREATE:
    case WM_CREATE: break;
    case WM_VSCROLL:
      switch (LOWORD(M.WParam)) {
        // One record above the top row: the window scrolls up by one. With ActiveRecord 3, this
        // moves -4.
        case SB_LINEUP: MoveBy(-FLink->ActiveRecord() - 1); break;
        // One record past the bottom row: the window scrolls down by one. With 7 rows and
        // ActiveRecord 3, this moves +4.
        case SB_LINEDOWN: MoveBy(FLink->RecordCount() - FLink->ActiveRecord()); break;
        // RowCount - 1 records above the top row. With 7 rows and ActiveRecord 3, this moves -9.
        case SB_PAGEUP: MoveBy(-FLink->ActiveRecord() - FRowCount + 1); break;
        // RowCount - 1 records past the last buffered row.
        case SB_PAGEDOWN: MoveBy(FLink->RecordCount() - FLink->ActiveRecord() + FRowCount - 2); break;
        case SB_THUMBPOSITION:
          if (FLink->Active() && FLink->DataSet()->IsSequenced()) {
            FNoRow = false;
            // The scroll position is zero-based and RecNo is one-based.
            FLink->DataSet()->SetRecNo(HIWORD(M.WParam) + 1);
          }
          break;
        // A distance far beyond any row count; the dataset stops at its first or last record.
        case SB_TOP: MoveBy(-0x7FFFFFF); break;
        case SB_BOTTOM: MoveBy(0x7FFFFFF); break;
        default: break;
      }
      M.Result = 0;
      return;
    case WM_MOUSEWHEEL: {
      const int Delta = SHORT(HIWORD(M.WParam));
      // Each wheel message moves one record, whatever the size of the delta; a positive delta
      // (wheel turned away from the user) moves up.
      if (Delta) MoveBy(Delta > 0 ? -1 : 1);
      M.Result = 1;
      return;
    }
    case CM_FONTCHANGED:
      // The base class applies the new font first, so the row height is measured from it and the
      // window is resized to fit.
      TCustomControl::WndProc(M);
      UpdateRowHeight();
      Invalidate();
      return;
    default: break;
  }
  TCustomControl::WndProc(M);
}

void TPopupDataList::Paint() {
  TCanvas* C = Canvas();
  C->Font()->Assign(Font());
  const int Width = ClientWidth();
  const int Rows = FLink->Active() ? FLink->RecordCount() : 0;
  const int Current = FLink->Active() ? FLink->ActiveRecord() : -1;
  // The width of "0" turns a field's DisplayWidth, counted in characters, into pixels.
  int AveChar = C->TextWidth("0");
  for (int Row = 0; Row < FRowCount; ++Row) {
    TRect R{0, Row * FRowHeight, Width, (Row + 1) * FRowHeight};
    // A row past the buffered records or a list with no selected row is never highlighted.
    const bool Selected = Row == Current && !FNoRow && Row < Rows;
    C->Brush()->SetColor(Selected ? clHighlight : Color());
    C->Font()->SetColor(Selected ? clHighlightText : Font()->Color());
    if (Row >= Rows) {
      C->FillRect(R);
      continue;
    }
    // Points the link's fields at this buffered row for DisplayText. The last line of Paint
    // restores the active record, so painting leaves the dataset's current record unchanged.
    FLink->SetActiveRecord(Row);
    int Left = 0;
    for (std::size_t Col = 0; Col < FListFields.size(); ++Col) {
      TField* F = FListFields[Col];
      const bool Last = Col + 1 == FListFields.size();
      // The last column takes the rest of the width. For example, DisplayWidth 10 with a 7-pixel
      // "0" gives 74 pixels, clipped at the client width.
      const int Right = Last ? Width : std::min(Width, Left + F->DisplayWidth() * AveChar + 4);
      TRect Cell{Left, R.Top, Right, R.Bottom};
      C->TextRect(Cell, Left + 2, R.Top + 1, F->DisplayText());
      // A clBtnFace line on the column's right edge separates it from the next column, drawn only
      // when the column ends inside the list.
      if (!Last && Right < Width) {
        C->Pen()->SetColor(clBtnFace);
        C->MoveTo(Right - 1, R.Top);
        C->LineTo(Right - 1, R.Bottom);
      }
      Left = Right;
    }
  }
  if (Current >= 0) FLink->SetActiveRecord(Current);
}

void TPopupDataList::MoveBy(int Distance) {
  if (!FLink->Active() || FLink->DataSet()->IsEmpty()) return;
  // MoveBy(0) still clears FNoRow. Since no scroll event follows a zero move, this repaint is what
  // makes the current record highlighted.
  const bool WasNoRow = FNoRow;
  FNoRow = false;
  if (Distance) FLink->DataSet()->MoveBy(Distance);
  if (WasNoRow) Invalidate();
}

void TPopupDataList::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (!FLink->Active()) return;
  // Captured before any move, because the page arithmetic below depends on the row the record
  // started on.
  const int Active = FLink->ActiveRecord();
  switch (Key) {
    case VK_UP: MoveBy(FNoRow ? 0 : -1); break;
    case VK_DOWN: MoveBy(FNoRow ? 0 : 1); break;
    // A page key goes to the window's edge first, then a page on.
    case VK_PRIOR: MoveBy(Active > 0 ? -Active : 1 - FRowCount); break;
    case VK_NEXT: MoveBy(Active < FRowCount - 1 ? FRowCount - 1 - Active : FRowCount - 1); break;
    case VK_HOME:
      FNoRow = false;
      FLink->DataSet()->First();
      break;
    case VK_END:
      FNoRow = false;
      FLink->DataSet()->Last();
      break;
    // Other keys leave Key unchanged, so they go on to the other handlers.
    default: return;
  }
  // Any navigation key ends the typed search, so the next character starts a new one.
  ResetSearch();
  Key = 0;
}

void TPopupDataList::KeyPress(char32_t& Key) {
  TCustomControl::KeyPress(Key);
  if (!FLink->Active() || Key == 0) return;
  const DWORD Now = GetTickCount();
  if (Now - FSearchTick > SearchPause) ResetSearch();
  FSearchTick = Now;
  // Backspace shortens the text, searches again with what remains, and beeps only if that fails.
  // When nothing remains it just clears the search.
  if (Key == U'\b') {
    std::string Shorter = FSearchText;
    DropLastCharacter(Shorter);
    FSearchText = Shorter;
    if (!Shorter.empty()) Search(Shorter);
    Key = 0;
    return;
  }
  // Control characters other than backspace are left for other handlers.
  if (Key < U' ') return;
  std::string Text = FSearchText;
  zv::detail::AppendUtf8(Text, Key);
  // The text is stored only if Search finds a match. For example, typing "x" after "ab" finds
  // nothing, beeps, and keeps "ab".
  Search(Text);
  Key = 0;
}

void TPopupDataList::Search(const std::string& Text) {
  const std::size_t Index = std::size_t(FListFieldIndex);
  // An index past the fields falls back to the last field. With no fields F stays null, and the
  // search beeps.
  TField* F = Index < FListFields.size() ? FListFields[Index] : (FListFields.empty() ? nullptr : FListFields.back());
  bool Found = false;
  if (F) {
    try {
      // A case-insensitive prefix match, so typing narrows to the first record that starts with
      // the text.
      Found = FLink->DataSet()->Locate(F->FieldName(), Variant(Text), {loCaseInsensitive, loPartialKey});
    } catch (const EDatabaseError&) {
      Found = false;
    }
  }
  if (!Found) {
    MessageBeep(0);
    return;
  }
  FSearchText = Text;
  if (FNoRow) {
    FNoRow = false;
    Invalidate();
  }
}

void TPopupDataList::SelectRowAt(int Y) {
  if (!FLink->Active() || FLink->RecordCount() == 0) return;
  if (Y < 0) {
    // A press above the list moves to the record above the top row, so dragging upward keeps
    // scrolling.
    MoveBy(-FLink->ActiveRecord() - 1);
    return;
  }
  // max(1, ...) avoids dividing by zero when no row height has been measured.
  const int Row = Y / std::max(1, FRowHeight);
  if (Row >= FRowCount) {
    // Below the window the list scrolls down by one, the same move as SB_LINEDOWN.
    MoveBy(FLink->RecordCount() - FLink->ActiveRecord());
    return;
  }
  // A press below the last filled row selects the last row. For example, Y 40 with an 18-pixel
  // height is row 2; from ActiveRecord 5 this moves -3.
  MoveBy(std::min(Row, FLink->RecordCount() - 1) - FLink->ActiveRecord());
}

void TPopupDataList::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    ResetSearch();
    SelectRowAt(Y);
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TPopupDataList::MouseMove(TShiftState Shift, int X, int Y) {
  // Dragging with the left button tracks the row under the pointer and scrolls past either edge.
  if (Shift.Contains(ssLeft)) SelectRowAt(Y);
  TCustomControl::MouseMove(Shift, X, Y);
}
