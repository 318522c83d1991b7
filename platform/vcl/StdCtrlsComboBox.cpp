// TCustomComboBox: an edit or a drawn text, a button, and a "LISTBOX" popup the combo drives itself.
// While the list is open the combo holds the mouse capture, so a press anywhere else closes it and the
// list never takes the activation or the keyboard.

#include <algorithm>

#include "platform/base/SysUtils.h"
#include "platform/base/SysUtilsUtf8.h"
#include "platform/gdi/Classic.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/native/ListBoxCtl.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/Windows.h"

// The edit of a csDropDown combo: its keys reach the combo through CM_CHILDKEY, its changes through
// EditChanged.
class TComboEdit : public TCustomEdit {
  ZV_CLASS(TComboEdit, TCustomEdit)
  explicit TComboEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
    // The edit has no border, no height of its own and no tab stop. The combo draws the frame,
    // PlaceEdit sizes the edit, and tabbing lands on the combo, whose WM_SETFOCUS passes the focus
    // on to the edit.
    SetBorderStyle(bsNone);
    SetAutoSize(false);
    SetTabStop(false);
  }

 protected:
  void Change() override {
    TCustomEdit::Change();
    // Every change is forwarded, including changes the combo makes itself; EditChanged drops those
    // while FSettingText is set.
    Combo()->EditChanged();
  }
  void Dispatch(TMessage& M) override {
    switch (M.Msg) {
      case WM_KILLFOCUS:
        TCustomEdit::Dispatch(M);
        // After the edit's own handling, the combo learns where the focus went, so an open list
        // stays open only if the focus moved to the combo.
        Combo()->FocusLeft(HWND(M.WParam));
        return;
      case WM_MOUSEWHEEL:
        if (Combo()->DroppedDown()) {
          // The wheel over an edit with the list open scrolls the list, not the edit.
          M.Result = SendMessage(Combo()->ListHandle(), M.Msg, M.WParam, M.LParam);
          return;
        }
        break;
      default: break;
    }
    TCustomEdit::Dispatch(M);
  }

 private:
  // The edit is always created with the combo as its owner, in the constructor and in SetStyle.
  TCustomComboBox* Combo() const { return static_cast<TCustomComboBox*>(Owner()); }
};

namespace {

// Whether S starts with the character Letter (UTF-8), ignoring case.
bool StartsWithNoCase(const std::string& S, const std::string& Letter) {
  // Only the first Letter.size() bytes of S are compared. "apple" starts with "A", and a string
  // shorter than Letter never matches.
  return S.size() >= Letter.size() && AnsiSameText(std::string_view(S).substr(0, Letter.size()), Letter);
}

// Keeps a flag set for a scope, whatever way it is left.
struct TFlagScope {
  // The scope restores the saved value instead of clearing it, so in nested scopes on one flag it
  // stays set until the outermost scope ends.
  explicit TFlagScope(bool& F) : Flag(F), Saved(F) { Flag = true; }
  ~TFlagScope() { Flag = Saved; }
  bool& Flag;
  bool Saved;
};

}  // namespace

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csFixedHeight, csDoubleClicks};
  FWidth = 145;
  FHeight = 21;
  SetTabStop(true);
  SetParentColor(false);
  FColor = clWindow;
  Brush()->SetColor(clWindow);
  FItems = New<TStringList>();
  // Items compare case-insensitively, so IndexOf finds "Apple" for a typed "apple".
  FItems->SetCaseSensitive(false);
  FItems->OnChange = [this](TObject* Sender) { ItemsChanged(Sender); };
  // The default csDropDown style has an edit from the start.
  FEdit = New<TComboEdit>(this);
  FEdit->SetParent(this);
}

// Only the item list is freed here; the edit was created with this combo as its owner.
TCustomComboBox::~TCustomComboBox() { FItems->Free(); }

void TCustomComboBox::CreateParams(TCreateParams& P) {
  TCustomControl::CreateParams(P);
  // WS_CLIPCHILDREN keeps the combo's field painting from covering the edit.
  P.Style |= WS_CLIPCHILDREN;
  if (Ctl3D())
    P.ExStyle |= WS_EX_CLIENTEDGE;
  else
    P.Style |= WS_BORDER;
}

void TCustomComboBox::CreateWnd() {
  TCustomControl::CreateWnd();
  AdjustHeight();
  PlaceEdit();
  if (FEdit) {
    // The edit receives the text and limit set before the window existed. The flag keeps
    // EditChanged from echoing the text back and firing OnChange.
    TFlagScope Setting(FSettingText);
    FEdit->SetText(Text());
    FEdit->SetMaxLength(FMaxLength);
  }
}

void TCustomComboBox::DestroyWnd() {
  // The list is a separate top-level window, so it is destroyed here. Marking it stale makes the
  // next drop fill the new window.
  if (FListWnd) {
    if (IsWindow(FListWnd)) DestroyWindow(FListWnd);
    FListWnd = nullptr;
    FListStale = true;
  }
  TCustomControl::DestroyWnd();
}

void TCustomComboBox::Loaded() {
  TCustomControl::Loaded();
  // An ItemIndex read from form text may be past the items; it becomes -1. A valid one sets Text
  // to that item without counting as a user edit.
  if (FItemIndex >= FItems->Count()) FItemIndex = -1;
  if (FItemIndex >= 0) {
    TFlagScope Setting(FSettingText);
    SetText(FItems->Get(FItemIndex));
  }
  // AdjustHeight returns early while loading, so it is applied here once loading ends.
  AdjustHeight();
}

void TCustomComboBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  PlaceEdit();
}

void TCustomComboBox::AdjustHeight() {
  if (ComponentState().Contains(csLoading)) return;
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Font()->Handle());
  TEXTMETRIC TM;
  GetTextMetrics(DC, &TM);
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  // For example, a tmHeight of 13 gives 13 + 8 = 21 with a 3D border, or 19 with a plain one.
  const int Height = TM.tmHeight + (Ctl3D() ? 8 : 6);
  // SetBounds runs only on a real change, since it also moves the edit.
  if (Height != FHeight) SetBounds(Left(), Top(), Width(), Height);
}

TRect TCustomComboBox::ButtonRect() {
  TRect R = ClientRect();
  // The button is a strip on the right as wide as a vertical scroll bar, but never starting left
  // of the client. A client 141 wide with a 17-pixel scroll bar gives Left = 124.
  R.Left = std::max(R.Left, R.Right - GetSystemMetrics(SM_CXVSCROLL));
  return R;
}

void TCustomComboBox::PlaceEdit() {
  if (!FEdit || !HandleAllocated()) return;
  const TRect C = ClientRect();
  const TRect B = ButtonRect();
  // The edit sits at (2,1) and ends 3 pixels before the button. With the button at 124, the edit
  // is 121 wide. std::max keeps a tiny control from giving negative sizes.
  FEdit->SetBounds(2, 1, std::max(0, B.Left - 3), std::max(0, C.Height() - 2));
}

// ---- properties ----

void TCustomComboBox::SetStyle(TComboBoxStyle Value) {
  if (FStyle == Value) return;
  FStyle = Value;
  // csDropDownList has no edit, and Paint draws the text itself. Going back to csDropDown makes a
  // new edit carrying the current text and MaxLength.
  if (Value == csDropDownList) {
    FreeAndNil(FEdit);
  } else {
    FEdit = New<TComboEdit>(this);
    FEdit->SetParent(this);
    PlaceEdit();
    TFlagScope Setting(FSettingText);
    FEdit->SetText(Text());
    FEdit->SetMaxLength(FMaxLength);
  }
  Invalidate();
}

void TCustomComboBox::SetItems(TStrings* Value) { FItems->Assign(Value); }

void TCustomComboBox::SetItemIndex(int Value) {
  // While loading, the value is stored as given; Loaded checks it against Items afterwards.
  if (ComponentState().Contains(csLoading)) {
    FItemIndex = Value;
    return;
  }
  // Any out-of-range value becomes -1 and clears Text. For example, 5 with three items gives -1.
  if (Value < -1 || Value >= FItems->Count()) Value = -1;
  FItemIndex = Value;
  {
    TFlagScope Setting(FSettingText);
    SetText(Value >= 0 ? FItems->Get(Value) : std::string());
  }
  if (DroppedDown()) SetListIndex(Value);
  Invalidate();
}

void TCustomComboBox::SetSorted(bool Value) {
  if (FSorted == Value) return;
  FSorted = Value;
  // The same string stays chosen across the reordering: it is remembered before sorting and looked
  // up again afterwards.
  const std::string Chosen = FItemIndex >= 0 ? FItems->Get(FItemIndex) : std::string();
  FItems->SetSorted(Value);
  if (FItemIndex >= 0) FItemIndex = FItems->IndexOf(Chosen);
}

void TCustomComboBox::SetMaxLength(int Value) {
  // A negative value becomes 0, no limit.
  FMaxLength = std::max(0, Value);
  if (FEdit) FEdit->SetMaxLength(FMaxLength);
}

void TCustomComboBox::SetDroppedDown(bool Value) {
  if (Value)
    DoDropDown();
  else
    DoCloseUp(false);
}

void TCustomComboBox::ItemsChanged(TObject*) {
  // An open list is refilled at once; a closed one is refilled on the next drop.
  FListStale = true;
  if (FItemIndex >= FItems->Count()) FItemIndex = -1;
  if (DroppedDown()) FillList();
}

// ---- events ----

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

void TCustomComboBox::EditChanged() {
  // Text the combo itself pushed into the edit is ignored here.
  if (FSettingText) return;
  {
    TFlagScope Setting(FSettingText);
    SetText(FEdit->Text());
  }
  // ItemIndex follows the typed text: the index of the item that matches without regard to case,
  // or -1 when none does.
  FItemIndex = FItems->IndexOf(Text());
  Change();
}

void TCustomComboBox::Choose(int Index) {
  // An invalid index, such as -1 from a list with nothing selected, changes nothing and fires
  // nothing.
  if (Index < 0 || Index >= FItems->Count()) return;
  const std::string S = FItems->Get(Index);
  // The choice counts as a change when the index differs or the text was edited away from the
  // item. Typing "app" while "apple" is chosen, then choosing "apple" again, fires the events.
  const bool Changed = Index != FItemIndex || S != Text();
  FItemIndex = Index;
  {
    TFlagScope Setting(FSettingText);
    SetText(S);
  }
  if (FEdit && FEdit->HandleAllocated() && FEdit->Focused()) FEdit->SelectAll();
  Invalidate();
  if (!Changed) return;
  Click();
  Change();
}

// ---- the list ----

void TCustomComboBox::FillList() {
  // Redrawing is off during the refill so the list does not repaint for each item. LB_INITSTORAGE
  // reserves room for all of them.
  SendMessage(FListWnd, WM_SETREDRAW, FALSE, 0);
  SendMessage(FListWnd, LB_RESETCONTENT, 0, 0);
  SendMessage(FListWnd, LB_INITSTORAGE, WPARAM(FItems->Count()), 0);
  for (int I = 0; I < FItems->Count(); ++I) SendMessage(FListWnd, LB_ADDSTRING, 0, LPARAM(FItems->Get(I).c_str()));
  SendMessage(FListWnd, WM_SETREDRAW, TRUE, 0);
  FListStale = false;
}

// ListIndex gives -1 without a list window, as LB_GETCURSEL does with nothing selected.
int TCustomComboBox::ListIndex() const { return FListWnd ? int(SendMessage(FListWnd, LB_GETCURSEL, 0, 0)) : -1; }

void TCustomComboBox::SetListIndex(int Index) {
  if (FListWnd) SendMessage(FListWnd, LB_SETCURSEL, WPARAM(Index), 0);
}

bool TCustomComboBox::InList(TPoint Screen) const {
  TRect R{};
  return DroppedDown() && GetWindowRect(FListWnd, &R) && PtInRect(&R, Screen);
}

void TCustomComboBox::DoDropDown() {
  // DropDown fires before the fill below, so items that OnDropDown changes show in the list.
  if (DroppedDown() || !CanFocus()) return;
  DropDown();
  // A list window destroyed elsewhere is forgotten and created again.
  if (FListWnd && !IsWindow(FListWnd)) FListWnd = nullptr;
  if (!FListWnd) {
    RegisterListBoxClass();
    HWND Owner = nullptr;
    if (TCustomForm* Form = GetParentForm(this)) Owner = Form->Handle();
    // The popup is owned by the parent form's window. It is topmost, never activated, and a tool
    // window, so it stays off the taskbar.
    FListWnd = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, ListBoxClassName, "",
                              WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, 0, 0, 0, 0,
                              Owner, nullptr, nullptr, nullptr);
    FListStale = true;
  }
  // The font is sent on every drop, since it may have changed since the last one.
  SendMessage(FListWnd, WM_SETFONT, WPARAM(Font()->Handle()), 0);
  if (FListStale) FillList();

  // The row count runs from 1 to DropDownCount: 20 items with 8 give 8 rows, and no items give 1.
  // A row height of 16 and 1-pixel borders make 8*16+2 = 130.
  const int Rows = std::clamp(FItems->Count(), 1, FDropDownCount);
  const int RowHeight = int(SendMessage(FListWnd, LB_GETITEMHEIGHT, 0, 0));
  const int Border = GetSystemMetrics(SM_CYBORDER);
  const int Height = Rows * RowHeight + 2 * Border;
  TRect Combo{};
  GetWindowRect(Handle(), &Combo);
  TRect Work{};
  SystemParametersInfo(SPI_GETWORKAREA, 0, &Work, 0);
  int Y = Combo.Bottom;
  // The list opens above the combo only when it does not fit below but does fit above; otherwise
  // it opens below.
  if (Y + Height > Work.Bottom && Combo.Top - Height >= Work.Top) Y = Combo.Top - Height;
  // The list is kept inside the work area horizontally. If the combo is wider than the work area,
  // the list is pinned to its left edge.
  const int X = std::clamp(int(Combo.Left), int(Work.Left), std::max(int(Work.Left), int(Work.Right) - Combo.Width()));

  // With no ItemIndex, the item matching the typed text is preselected.
  const int Index = FItemIndex >= 0 ? FItemIndex : FItems->IndexOf(Text());
  SetListIndex(Index);
  // The selection becomes the bottom visible row. Index 10 with 8 rows puts row 3 at the top.
  if (Index >= 0) SendMessage(FListWnd, LB_SETTOPINDEX, WPARAM(std::max(0, Index - Rows + 1)), 0);
  else SendMessage(FListWnd, LB_SETTOPINDEX, 0, 0);
  SetWindowPos(FListWnd, HWND_TOPMOST, X, Y, Combo.Width(), Height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  SetCapture(Handle());
  Invalidate();
}

void TCustomComboBox::DoCloseUp(bool Accept) {
  if (!DroppedDown()) return;
  // The selection is read before hiding. Choose runs after the capture is released, and CloseUp
  // runs last, so OnCloseUp sees the new ItemIndex.
  const int Index = ListIndex();
  ShowWindow(FListWnd, SW_HIDE);
  if (GetCapture() == Handle()) ReleaseCapture();
  FButtonPressed = false;
  FTracking = false;
  Invalidate();
  if (Accept) Choose(Index);
  CloseUp();
}

void TCustomComboBox::FocusLeft(HWND To) {
  if (!DroppedDown() || !HandleAllocated()) return;
  // Moving the focus between the combo and its edit keeps the list open.
  if (To == Handle() || (FEdit && FEdit->HandleAllocated() && To == FEdit->Handle())) return;
  DoCloseUp(false);
}

// ---- keys ----

bool TCustomComboBox::ComboKey(WORD Key) {
  // Alt is read from the keyboard state because only the key code arrives here.
  const bool Alt = GetKeyState(VK_MENU) < 0;
  const bool Open = DroppedDown();
  if (Key == VK_F4 && !Alt) {
    // F4 opens the list, or closes it and takes the highlighted item.
    if (Open)
      DoCloseUp(true);
    else
      DoDropDown();
    return true;
  }
  // Alt+Down opens and Alt+Up closes and accepts. Both are taken even when there is nothing to do.
  if (Alt && (Key == VK_DOWN || Key == VK_UP)) {
    if (Key == VK_DOWN && !Open) DoDropDown();
    if (Key == VK_UP && Open) DoCloseUp(true);
    return true;
  }
  if (Alt) return false;
  if (Open && (Key == VK_ESCAPE || Key == VK_RETURN)) {
    DoCloseUp(Key == VK_RETURN);
    return true;
  }
  // Home and End stay with the edit's caret in csDropDown.
  const bool EditKeys = FEdit && !Open;
  const int Count = FItems->Count();
  // While the list is open, keys move only its highlight. When it is closed, they choose at once
  // and fire the events.
  const int Current = Open ? ListIndex() : FItemIndex;
  // A page is one less than the visible rows: 8 rows and 20 items give 7. It is never below 1.
  const int Page = std::max(1, std::min(FDropDownCount, Count) - 1);
  int Next;
  switch (Key) {
    case VK_UP: Next = Current - 1; break;
    case VK_DOWN: Next = Current + 1; break;
    case VK_PRIOR: Next = Current - Page; break;
    case VK_NEXT: Next = Current + Page; break;
    case VK_HOME:
      if (EditKeys) return false;
      Next = 0;
      break;
    case VK_END:
      if (EditKeys) return false;
      Next = Count - 1;
      break;
    default: return false;
  }
  // Navigation keys are still taken when the list is empty.
  if (Count == 0) return true;
  // With nothing selected, any move picks the first item, and End picks the last.
  if (Current < 0) Next = Key == VK_END ? Count - 1 : 0;
  // For example, Current 2 and a page of 7 give -5 for PgUp, which is clamped to 0.
  Next = std::clamp(Next, 0, Count - 1);
  if (Open)
    SetListIndex(Next);
  else if (Next != Current)
    Choose(Next);
  return true;
}

void TCustomComboBox::KeyPress(char32_t& Key) {
  TCustomControl::KeyPress(Key);
  // Type-to-find applies only in csDropDownList, where there is no edit; control characters are
  // skipped.
  if (FEdit || Key < U' ') return;
  std::string Letter;
  zv::detail::AppendUtf8(Letter, Key);
  const int Count = FItems->Count();
  const int Current = DroppedDown() ? ListIndex() : FItemIndex;
  for (int Step = 1; Step <= Count; ++Step) {
    // The search starts after the current item and wraps around. Current 3 of 5 tries 4, 0, 1, 2,
    // 3, so pressing a letter again steps through the matching items. With no items the loop never
    // runs.
    const int I = ((Current < 0 ? -1 : Current) + Step) % Count;
    if (!StartsWithNoCase(FItems->Get(I), Letter)) continue;
    if (DroppedDown())
      SetListIndex(I);
    else
      Choose(I);
    break;
  }
  // The character is taken whether or not an item matched.
  Key = 0;
}

// ---- mouse ----

void TCustomComboBox::MouseMessage(TMessage& M) {
  const TPoint Client = LParamToPoint(M.LParam);
  const TPoint Screen = ClientToScreen(Client);
  const TRect Button = ButtonRect();
  const TRect Whole = ClientRect();
  // Without an edit, the whole client area acts as the button.
  const bool OnButton = PtInRect(&Button, Client) || (!FEdit && PtInRect(&Whole, Client));
  switch (M.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (DroppedDown()) {
        TRect ListClient{};
        GetClientRect(FListWnd, &ListClient);
        TPoint InListClient = Screen;
        ::ScreenToClient(FListWnd, &InListClient);
        // A press on the list's non-client part, such as its scroll bar, is forwarded with its
        // hit-test code. Presses inside the list's client area are handled on release.
        if (InList(Screen) && !PtInRect(&ListClient, InListClient)) {
          // The list's scroll bar tracks with its own capture; ours comes back afterwards.
          TFlagScope Scrolling(FTracking);
          SendMessage(FListWnd, WM_NCLBUTTONDOWN,
                      WPARAM(SendMessage(FListWnd, WM_NCHITTEST, 0, PointToLParam(Screen))), PointToLParam(Screen));
          if (DroppedDown()) SetCapture(Handle());
        } else if (!InList(Screen)) {
          DoCloseUp(false);
        }
      } else if (OnButton) {
        // The combo or its edit must hold the focus first; if the focus is refused, the list does
        // not open.
        if (!Focused() && !(FEdit && FEdit->Focused())) SetFocus();
        if (!Focused() && !(FEdit && FEdit->Focused())) return;
        DoDropDown();
        FTracking = true;
        FButtonPressed = true;
        Invalidate();
      }
      return;
    case WM_MOUSEMOVE:
      if (DroppedDown() && InList(Screen)) {
        TPoint P = Screen;
        ::ScreenToClient(FListWnd, &P);
        const LRESULT Hit = SendMessage(FListWnd, LB_ITEMFROMPOINT, 0, PointToLParam(P));
        // The highlight follows the pointer. A nonzero high word from LB_ITEMFROMPOINT means the
        // point is outside the items.
        if (HIWORD(Hit) == 0 && int(LOWORD(Hit)) != ListIndex()) SetListIndex(int(LOWORD(Hit)));
      }
      // While the button is held, its pushed look follows the pointer in and out.
      if (FTracking && FButtonPressed != OnButton) {
        FButtonPressed = OnButton;
        Invalidate();
      }
      return;
    case WM_LBUTTONUP: {
      const bool WasTracking = FTracking;
      FTracking = false;
      if (FButtonPressed) {
        FButtonPressed = false;
        Invalidate();
      }
      // A release over an item chooses it and closes the list. A release elsewhere, such as on the
      // button just pressed, leaves the list open.
      if (DroppedDown() && InList(Screen)) {
        TPoint P = Screen;
        ::ScreenToClient(FListWnd, &P);
        const LRESULT Hit = SendMessage(FListWnd, LB_ITEMFROMPOINT, 0, PointToLParam(P));
        if (HIWORD(Hit) == 0) {
          SetListIndex(int(LOWORD(Hit)));
          DoCloseUp(true);
        }
      }
      (void)WasTracking;
      return;
    }
    default: return;
  }
}

// ---- messages ----

void TCustomComboBox::Dispatch(TMessage& M) {
  switch (M.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
      MouseMessage(M);
      // Mouse moves with the list open are not passed on; every other mouse message is passed
      // after MouseMessage.
      if (M.Msg != WM_MOUSEMOVE || !DroppedDown()) TCustomControl::Dispatch(M);
      return;
    case WM_MOUSEWHEEL:
      if (DroppedDown()) {
        M.Result = SendMessage(FListWnd, M.Msg, M.WParam, M.LParam);
        return;
      }
      break;
    case WM_CAPTURECHANGED:
      // Losing the capture to another window closes the list, but not during scroll-bar tracking
      // or when the capture passes to the combo itself.
      if (DroppedDown() && !FTracking && HWND(M.LParam) != Handle()) DoCloseUp(false);
      break;
    case WM_CANCELMODE:
      DoCloseUp(false);
      break;
    case WM_SETFOCUS:
      TCustomControl::Dispatch(M);
      // The focus is handed on to the edit, so typing goes there.
      if (FEdit && FEdit->HandleAllocated()) ::SetFocus(FEdit->Handle());
      Invalidate();
      return;
    case WM_KILLFOCUS:
      TCustomControl::Dispatch(M);
      FocusLeft(HWND(M.WParam));
      Invalidate();
      return;
    // The combo asks for arrows and characters, so dialog navigation leaves them to the combo.
    case WM_GETDLGCODE: M.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case CM_CHILDKEY:
      // Keys from the combo and its edit go through ComboKey, and a taken key answers 1.
      if (ComboKey(WORD(M.WParam))) {
        M.Result = 1;
        return;
      }
      break;
    case CM_EXIT: DoCloseUp(false); break;
    case CM_ENABLEDCHANGED:
      if (!Enabled()) DoCloseUp(false);
      // The edit's enabled state follows the combo's.
      if (FEdit) FEdit->SetEnabled(Enabled());
      break;
    case CM_FONTCHANGED:
      TCustomControl::Dispatch(M);
      AdjustHeight();
      PlaceEdit();
      // A new font changes the list's font and row height, so the list is refilled on the next
      // drop.
      FListStale = true;
      return;
    case WM_SIZE:
      TCustomControl::Dispatch(M);
      PlaceEdit();
      return;
    case WM_SETTEXT:
      TCustomControl::Dispatch(M);
      if (!FSettingText) {
        // Text set from outside, in code or from form text, looks up ItemIndex again, except while
        // loading.
        FItemIndex = ComponentState().Contains(csLoading) ? FItemIndex : FItems->IndexOf(Text());
      }
      // The edit mirrors the combo's text, with the flag guarding against its echo.
      if (FEdit && FEdit->HandleAllocated() && FEdit->Text() != Text()) {
        TFlagScope Setting(FSettingText);
        FEdit->SetText(Text());
      }
      Invalidate();
      return;
    default: break;
  }
  TCustomControl::Dispatch(M);
}

void TCustomComboBox::Paint() {
  TCanvas* C = Canvas();
  HDC DC = C->Handle();
  const TRect Client = ClientRect();
  const TRect Button = ButtonRect();
  TRect Field{Client.Left, Client.Top, Button.Left, Client.Bottom};
  C->Brush()->SetColor(Color());
  C->FillRect(Field);
  if (!FEdit) {
    TRect Text = Field;
    InflateRect(&Text, -1, -1);
    // A focused csDropDownList combo draws its text highlighted with a focus rectangle, but not
    // while the list is open.
    const bool Selected = Focused() && !DroppedDown();
    if (Selected) {
      FillRect(DC, &Text, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(DC, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
      SetTextColor(DC, ColorToRGB(Enabled() ? Font()->Color() : clGrayText));
    }
    SetBkMode(DC, TRANSPARENT);
    SelectObject(DC, Font()->Handle());
    TRect T = Text;
    T.Left += 2;
    const std::string S = this->Text();
    // DT_NOPREFIX shows '&' as it is; a text too long is cut with an ellipsis.
    DrawText(DC, S.c_str(), -1, &T, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (Selected) DrawFocusRect(DC, &Text);
  }
  TRect B = Button;
  UINT State = DFCS_SCROLLCOMBOBOX;
  if (FButtonPressed) State |= DFCS_PUSHED | DFCS_FLAT;
  if (!Enabled()) State |= DFCS_INACTIVE;
  DrawFrameControl(DC, &B, DFC_SCROLL, State);
}

// While loading, ItemIndex is stored as given whatever its order against Items, and Loaded then
// sets Text from it, so a valid ItemIndex read from form text wins over Text.
void TComboBox::Publish(TPropertyList& L) {
  L.Property("Style", &TComboBox::Style, &TComboBox::SetStyle, csDropDown);
  L.Property("DropDownCount", &TComboBox::DropDownCount, &TComboBox::SetDropDownCount, 8);
  L.Property("MaxLength", &TComboBox::MaxLength, &TComboBox::SetMaxLength, 0);
  L.Property("ParentColor", &TComboBox::ParentColor, &TComboBox::SetParentColor, false);
  L.Property("Sorted", &TComboBox::Sorted, &TComboBox::SetSorted, false);
  L.Property("TabStop", &TComboBox::TabStop, &TComboBox::SetTabStop, true);
  L.Property("Text", &TComboBox::Text, &TComboBox::SetText);
  L.Property("Items", &TComboBox::Items, &TComboBox::SetItems);
  L.Property("ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex, -1);
  L.Property("OnChange", &TComboBox::OnChange);
  L.Property("OnDropDown", &TComboBox::OnDropDown);
  L.Property("OnCloseUp", &TComboBox::OnCloseUp);
}
