// The "LISTBOX" window class.

#include "platform/vcl/native/ListBoxCtl.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/base/SysUtilsUtf8.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Windows.h"

// The window procedure's helpers carry the short names every built-in window class uses (Get, Paint,
// KeyDown ...); a namespace of their own keeps them apart from the others' when files share a unit.
namespace {
namespace listbox {

// Text is used when the list keeps strings. Otherwise Data holds the LPARAM passed when the item
// was added. Height is read only for LBS_OWNERDRAWVARIABLE lists.
struct TItem {
  std::string Text;
  ULONG_PTR Data = 0;
  bool Selected = false;
  int Height = 0;
};

// Per-window state is allocated at WM_NCCREATE, kept in window extra slot 0 and deleted at
// WM_NCDESTROY. Top is the first visible item, Caret the focus item and Anchor the start of a
// shift range; -1 means none.
struct TListBox {
  HWND Wnd = nullptr;
  DWORD CreateStyle = 0;
  std::vector<TItem> Items;
  int Top = 0;
  int Caret = -1;
  int Anchor = -1;
  int ItemHeight = 13;
  // Once a height comes from WM_MEASUREITEM or LB_SETITEMHEIGHT, font changes no longer overwrite
  // ItemHeight.
  bool HeightSet = false;
  HFONT Font = nullptr;
  bool Focused = false;
  bool Tracking = false;
  // Set when a press or drag hit an item; only then does the button release send LBN_SELCHANGE.
  bool PressOnItem = false;
  int HorizontalExtent = 0;
  // The type-ahead prefix, and the tick count of the character that last extended it.
  std::string Typed;
  DWORD TypedAt = 0;
};

TListBox* Get(HWND Wnd) { return reinterpret_cast<TListBox*>(GetWindowLongPtr(Wnd, 0)); }
DWORD Style(const TListBox& L) { return DWORD(GetWindowLongPtr(L.Wnd, GWL_STYLE)); }
int Count(const TListBox& L) { return int(L.Items.size()); }
// The owner-draw and selection modes read the style the window was created with, so a later style
// change does not switch them. Style() reads the current style.
bool Variable(const TListBox& L) { return L.CreateStyle & LBS_OWNERDRAWVARIABLE; }
bool OwnerDraw(const TListBox& L) { return L.CreateStyle & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE); }
// Strings are kept unless the list is owner drawn without LBS_HASSTRINGS.
bool HasStrings(const TListBox& L) { return !OwnerDraw(L) || (L.CreateStyle & LBS_HASSTRINGS); }
bool Multiple(const TListBox& L) { return L.CreateStyle & LBS_MULTIPLESEL; }
bool Extended(const TListBox& L) { return L.CreateStyle & LBS_EXTENDEDSEL; }
bool SingleSel(const TListBox& L) { return !Multiple(L) && !Extended(L); }
bool Valid(const TListBox& L, INT_PTR Index) { return Index >= 0 && Index < INT_PTR(L.Items.size()); }

void Notify(HWND Wnd, WORD Code) {
  TListBox* L = Get(Wnd);
  if (!L || !(Style(*L) & LBS_NOTIFY)) return;
  // The notification carries the control ID in the low word of wParam and the list's handle in
  // lParam.
  if (HWND Parent = GetParent(Wnd))
    SendMessage(Parent, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(Wnd)), Code), reinterpret_cast<LPARAM>(Wnd));
}

int HeightOf(const TListBox& L, int Index) {
  if (Variable(L) && Valid(L, Index)) return std::max(1, L.Items[std::size_t(Index)].Height);
  return std::max(1, L.ItemHeight);
}

int ClientHeight(const TListBox& L) {
  TRect R;
  GetClientRect(L.Wnd, &R);
  return R.Height();
}

int ClientWidth(const TListBox& L) {
  TRect R;
  GetClientRect(L.Wnd, &R);
  return R.Width();
}

// Items that show whole from First on (at least one).
int PageFrom(const TListBox& L, int First) {
  // Fixed heights: a 100-pixel client with 13-pixel items shows 7 items. Variable heights: items
  // from First are counted while they still fit whole.
  if (!Variable(L)) return std::max(1, ClientHeight(L) / std::max(1, L.ItemHeight));
  int H = ClientHeight(L), N = 0;
  for (int I = First; I < Count(L); ++I) {
    H -= HeightOf(L, I);
    if (H < 0) break;
    ++N;
  }
  return std::max(1, N);
}

// The largest top index that still fills the client area.
int MaxTop(const TListBox& L) {
  // Example: 20 fixed items with a page of 7 give 13. With variable heights, items are taken from
  // the end while their heights still fit. An empty list gives 0.
  if (!Variable(L)) return std::max(0, Count(L) - PageFrom(L, 0));
  int H = ClientHeight(L), I = Count(L);
  while (I > 0 && H - HeightOf(L, I - 1) >= 0) H -= HeightOf(L, --I);
  return std::min(I, std::max(0, Count(L) - 1));
}

TRect ItemRect(const TListBox& L, int Index) {
  int Y = 0;
  if (!Variable(L)) {
    // Items above Top get negative Y values, so their rectangles lie above the client area.
    Y = (Index - L.Top) * L.ItemHeight;
  } else if (Index >= L.Top) {
    for (int I = L.Top; I < Index; ++I) Y += HeightOf(L, I);
  } else {
    for (int I = Index; I < L.Top; ++I) Y -= HeightOf(L, I);
  }
  return {0, Y, ClientWidth(L), Y + HeightOf(L, Index)};
}

// The item under a client point; Outside tells that the point is beyond the items.
int ItemFromPoint(const TListBox& L, TPoint P, bool* Outside = nullptr) {
  if (Outside) *Outside = true;
  // An empty list reports index 0 with Outside left true.
  if (L.Items.empty()) return 0;
  // A point above the client area gives the item just above Top, so dragging upward scrolls by one
  // item.
  if (P.Y < 0) return std::max(0, L.Top - 1);
  int Y = 0;
  for (int I = L.Top; I < Count(L); ++I) {
    const int H = HeightOf(L, I);
    if (P.Y < Y + H) {
      if (Outside) *Outside = P.X < 0 || P.X >= ClientWidth(L) || P.Y >= ClientHeight(L);
      return I;
    }
    Y += H;
  }
  // A point below the last item gives the last item, with Outside still true.
  return Count(L) - 1;
}

void UpdateScrollBar(TListBox& L) {
  // Hiding the bar takes WS_VSCROLL away, so ask how the list was made.
  if (!(L.CreateStyle & WS_VSCROLL)) return;
  SCROLLINFO SI;
  SI.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | ((Style(L) & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0);
  SI.nMin = 0;
  SI.nMax = std::max(0, Count(L) - 1);
  SI.nPage = UINT(Count(L) > 0 ? PageFrom(L, L.Top) : 1);
  // When every item fits, the page spans the whole range, so the bar shows nothing to scroll.
  if (Count(L) <= PageFrom(L, 0) && MaxTop(L) == 0) SI.nPage = UINT(SI.nMax + 1);
  SI.nPos = L.Top;
  SetScrollInfo(L.Wnd, SB_VERT, &SI, TRUE);
}

void Changed(HWND Wnd) {
  TListBox* L = Get(Wnd);
  if (!L) return;
  // Top is clamped again on every change, since deletions, resizes and height changes can lower
  // MaxTop.
  L->Top = std::clamp(L->Top, 0, MaxTop(*L));
  UpdateScrollBar(*L);
  // L is fetched again after the scroll-bar update, and the repaint is skipped if the state is
  // gone.
  if (L = Get(Wnd); L) InvalidateRect(Wnd, nullptr, TRUE);
}

void SetTop(TListBox& L, int Top) {
  Top = std::clamp(Top, 0, MaxTop(L));
  if (Top == L.Top) return;
  L.Top = Top;
  Changed(L.Wnd);
}

void EnsureVisible(TListBox& L, int Index) {
  if (!Valid(L, Index)) return;
  if (Index < L.Top) {
    SetTop(L, Index);
    return;
  }
  // Index already shows whole below Top, so nothing scrolls.
  if (Index < L.Top + PageFrom(L, L.Top)) return;
  if (!Variable(L)) {
    // Example: with a page of 7, item 20 is scrolled to the bottom row by Top 14.
    SetTop(L, Index - PageFrom(L, 0) + 1);
    return;
  }
  // With variable heights, the walk goes back from Index, adding earlier items while they fit, so
  // Index ends at the bottom.
  int Top = Index, H = ClientHeight(L) - HeightOf(L, Index);
  while (Top > 0 && H - HeightOf(L, Top - 1) >= 0) H -= HeightOf(L, --Top);
  SetTop(L, Top);
}

// ---- selection ----

bool SelectOnly(TListBox& L, int Index) {
  // An Index of -1 clears every item. The result tells callers whether to send LBN_SELCHANGE.
  bool Change = false;
  for (int I = 0; I < Count(L); ++I) {
    const bool Want = I == Index;
    if (L.Items[std::size_t(I)].Selected != Want) {
      L.Items[std::size_t(I)].Selected = Want;
      Change = true;
    }
  }
  return Change;
}

// The ends may come in either order. ClearOthers deselects everything outside [From, To].
bool SelectRange(TListBox& L, int From, int To, bool Value, bool ClearOthers) {
  if (From > To) std::swap(From, To);
  bool Change = false;
  for (int I = 0; I < Count(L); ++I) {
    const bool In = I >= From && I <= To;
    if (!In && !ClearOthers) continue;
    const bool Want = In ? Value : false;
    if (L.Items[std::size_t(I)].Selected != Want) {
      L.Items[std::size_t(I)].Selected = Want;
      Change = true;
    }
  }
  return Change;
}

int CurSel(const TListBox& L) {
  // Multiple- and extended-select lists report the caret; a single-select list reports its first
  // selected item.
  if (!SingleSel(L)) return L.Caret;
  for (int I = 0; I < Count(L); ++I)
    if (L.Items[std::size_t(I)].Selected) return I;
  return -1;
}

// ---- items ----

int InsertAt(HWND Wnd, INT_PTR Index, LPARAM Value, bool Sorted) {
  TListBox* L = Get(Wnd);
  TItem Item;
  // For string lists, Value is a NUL-terminated string, and a null pointer stores an empty string.
  // Otherwise Value itself is stored as the item data.
  if (HasStrings(*L))
    Item.Text = Value ? reinterpret_cast<const char*>(Value) : "";
  else
    Item.Data = ULONG_PTR(Value);
  if (Sorted && HasStrings(*L)) {
    Index = 0;
    while (Index < Count(*L) && AnsiCompareText(L->Items[std::size_t(Index)].Text, Item.Text) <= 0) ++Index;
  } else if (Index < 0 || Index > Count(*L)) {
    if (Index > Count(*L)) return int(LB_ERR);
    Index = Count(*L);
  }
  Item.Height = L->ItemHeight;
  L->Items.insert(L->Items.begin() + Index, std::move(Item));
  // The caret and anchor shift with the insertion so they keep pointing at the same items.
  if (L->Caret >= Index) ++L->Caret;
  if (L->Anchor >= Index) ++L->Anchor;
  if (Variable(*L)) {
    MEASUREITEMSTRUCT MI;
    MI.CtlType = ODT_LISTBOX;
    MI.CtlID = UINT(GetDlgCtrlID(Wnd));
    MI.itemID = UINT(Index);
    MI.itemWidth = UINT(ClientWidth(*L));
    MI.itemHeight = UINT(L->ItemHeight);
    MI.itemData = L->Items[std::size_t(Index)].Data;
    // The parent may change itemHeight. The result is stored only if the window's state and the
    // item still exist after SendMessage.
    if (HWND Parent = GetParent(Wnd)) SendMessage(Parent, WM_MEASUREITEM, MI.CtlID, reinterpret_cast<LPARAM>(&MI));
    if ((L = Get(Wnd)) && Valid(*L, Index)) L->Items[std::size_t(Index)].Height = std::max(1, int(MI.itemHeight));
  }
  Changed(Wnd);
  return int(Index);
}

LRESULT Delete(HWND Wnd, INT_PTR Index) {
  TListBox* L = Get(Wnd);
  if (!Valid(*L, Index)) return LB_ERR;
  L->Items.erase(L->Items.begin() + Index);
  // Later items shift down. A caret on the removed last item moves to the new last one, or to -1
  // once the list is empty. Example: 3 items, caret 2, deleting 2 gives caret 1.
  if (L->Caret > Index || L->Caret >= Count(*L)) --L->Caret;
  if (L->Anchor > Index || L->Anchor >= Count(*L)) --L->Anchor;
  Changed(Wnd);
  return Count(*L);
}

// Case-insensitive search from the item after Start, wrapping round.
int Find(const TListBox& L, INT_PTR Start, const char* Text, bool Exact) {
  if (!Text || L.Items.empty()) return -1;
  const std::string_view Key(Text);
  const int N = Count(L);
  // Example: with 5 items and Start 3, the search order is 4, 0, 1, 2, 3. A Start of -1 or one out
  // of range begins at 0.
  const int First = (Start < 0 || Start >= N) ? 0 : int(Start) + 1;
  for (int K = 0; K < N; ++K) {
    const int I = (First + K) % N;
    const std::string& S = L.Items[std::size_t(I)].Text;
    // Prefix matching compares only the first Key.size() bytes, case-insensitively; items shorter
    // than the key never match.
    if (Exact ? AnsiCompareText(S, Key) == 0 : (S.size() >= Key.size() && AnsiStrLIComp(S, Key, Key.size()) == 0))
      return I;
  }
  return -1;
}

// ---- painting ----

HBRUSH CtlColor(const TListBox& L, HDC DC) {
  HWND Parent = GetParent(L.Wnd);
  LRESULT R = Parent ? SendMessage(Parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(L.Wnd)) : 0;
  // If the parent returns no brush, the default window procedure supplies one.
  if (!R) R = DefWindowProc(L.Wnd, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(L.Wnd));
  return reinterpret_cast<HBRUSH>(R);
}

bool DrawOwner(const TListBox& L, HDC DC, int Index, const TRect& R, UINT Action, UINT State) {
  DRAWITEMSTRUCT DI;
  DI.CtlType = ODT_LISTBOX;
  DI.CtlID = UINT(GetDlgCtrlID(L.Wnd));
  DI.itemID = UINT(Index);
  DI.itemAction = Action;
  DI.itemState = State;
  DI.hwndItem = L.Wnd;
  DI.hDC = DC;
  DI.rcItem = R;
  DI.itemData = Valid(L, Index) ? L.Items[std::size_t(Index)].Data : 0;
  HWND Parent = GetParent(L.Wnd);
  if (!Parent) return false;
  // The DC is saved and restored around WM_DRAWITEM so the parent's changes to it do not carry
  // into later items.
  const int Saved = SaveDC(DC);
  SendMessage(Parent, WM_DRAWITEM, DI.CtlID, reinterpret_cast<LPARAM>(&DI));
  RestoreDC(DC, Saved);
  return true;
}

// Paints into Given when the message brings a context, else between BeginPaint and EndPaint.
void Paint(HWND Wnd, HDC Given) {
  PAINTSTRUCT PS;
  HDC DC = Given ? Given : BeginPaint(Wnd, &PS);
  // A DC that came with the message is saved and restored, so the caller gets its state back
  // unchanged.
  const int SavedGiven = Given ? SaveDC(Given) : 0;
  auto Done = [&] {
    if (Given)
      RestoreDC(Given, SavedGiven);
    else
      EndPaint(Wnd, &PS);
  };
  TListBox* L = Get(Wnd);
  if (L) {
    TRect Client;
    GetClientRect(Wnd, &Client);
    if (L->Font) SelectObject(DC, L->Font);
    HBRUSH Brush = CtlColor(*L, DC);
    // The parent's WM_CTLCOLORLISTBOX reply may leave no state behind; then the paint is only
    // finished.
    if (!(L = Get(Wnd))) {
      Done();
      return;
    }
    FillRect(DC, &Client, Brush ? Brush : GetSysColorBrush(COLOR_WINDOW));
    // The text color is read after WM_CTLCOLORLISTBOX, so a color the parent set on the DC applies
    // to normal items.
    const COLORREF Text = IsWindowEnabled(Wnd) ? GetTextColor(DC) : GetSysColor(COLOR_GRAYTEXT);
    const bool Enabled = IsWindowEnabled(Wnd);
    for (int I = L->Top; I < Count(*L); ++I) {
      const TRect R = ItemRect(*L, I);
      // Painting stops at the first item that starts below the client area.
      if (R.Top >= Client.Bottom) break;
      const TItem& Item = L->Items[std::size_t(I)];
      const bool Focus = L->Focused && I == L->Caret;
      if (OwnerDraw(*L)) {
        UINT State = (Item.Selected ? UINT(ODS_SELECTED) : 0u) | (Focus ? UINT(ODS_FOCUS) : 0u) | (Enabled ? 0u : UINT(ODS_DISABLED));
        DrawOwner(*L, DC, I, R, ODA_DRAWENTIRE, State);
        // Owner-drawn items skip the built-in text painting, and the loop ends if the state is
        // gone after WM_DRAWITEM.
        if (!(L = Get(Wnd))) break;
        continue;
      }
      if (Item.Selected) {
        FillRect(DC, &R, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(DC, GetSysColor(COLOR_HIGHLIGHTTEXT));
      } else {
        SetTextColor(DC, Text);
      }
      SetBkMode(DC, TRANSPARENT);
      TRect T = R;
      T.Left += 2;
      const UINT Format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX |
                          ((Style(*L) & LBS_USETABSTOPS) ? UINT(DT_EXPANDTABS) : 0u);
      DrawText(DC, Item.Text.c_str(), int(Item.Text.size()), &T, Format);
      if (Focus) DrawFocusRect(DC, &R);
    }
    // An empty list still shows where the focus is.
    if (L && L->Items.empty() && L->Focused) {
      // An empty list shows its focus rectangle one item height tall at the top.
      TRect R{0, 0, Client.Right, L->ItemHeight};
      if (OwnerDraw(*L))
        DrawOwner(*L, DC, -1, R, ODA_FOCUS, ODS_FOCUS);
      else
        DrawFocusRect(DC, &R);
    }
  }
  Done();
}

// ---- input ----

void MoveCaretTo(HWND Wnd, int Index, bool Shift, bool Ctrl) {
  TListBox* L = Get(Wnd);
  if (!L || L->Items.empty()) return;
  Index = std::clamp(Index, 0, Count(*L) - 1);
  bool Change = false;
  // With LBS_NOSEL only the caret moves. In multiple-select lists, and in extended lists with
  // Ctrl, the selection stays as it is.
  if (Style(*L) & LBS_NOSEL) {
  } else if (SingleSel(*L)) {
    Change = SelectOnly(*L, Index);
  } else if (Extended(*L) && !Ctrl) {
    // Shift extends from the anchor and clears everything else. A plain move selects one item and
    // makes it the new anchor.
    if (!Shift || L->Anchor < 0) L->Anchor = Index;
    Change = Shift ? SelectRange(*L, L->Anchor, Index, true, true) : SelectOnly(*L, Index);
  }
  L->Caret = Index;
  EnsureVisible(*L, Index);
  InvalidateRect(Wnd, nullptr, TRUE);
  if (Change) Notify(Wnd, LBN_SELCHANGE);
}

void KeyDown(HWND Wnd, UINT Key) {
  TListBox* L = Get(Wnd);
  if (!L) return;
  if (Style(*L) & LBS_WANTKEYBOARDINPUT) {
    HWND Parent = GetParent(Wnd);
    // WM_VKEYTOITEM gets the key in its low word and the caret (0 if none) in its high word. A
    // reply of -2 means the parent handled the key, 0 or more is an item to move to, and -1 falls
    // through to the default keys.
    const LRESULT R = Parent ? SendMessage(Parent, WM_VKEYTOITEM, MAKEWPARAM(WORD(Key), WORD(std::max(0, L->Caret))),
                                           reinterpret_cast<LPARAM>(Wnd))
                             : -1;
    if (!(L = Get(Wnd)) || R == -2) return;
    if (R >= 0) {
      MoveCaretTo(Wnd, int(R), false, false);
      return;
    }
  }
  const bool Shift = GetKeyState(VK_SHIFT) < 0, Ctrl = GetKeyState(VK_CONTROL) < 0;
  const int Caret = std::max(0, L->Caret);
  const int Page = PageFrom(*L, L->Top);
  switch (Key) {
    // With no caret, any arrow key starts at item 0.
    case VK_UP: MoveCaretTo(Wnd, L->Caret < 0 ? 0 : Caret - 1, Shift, Ctrl); return;
    case VK_LEFT: MoveCaretTo(Wnd, L->Caret < 0 ? 0 : Caret - 1, Shift, Ctrl); return;
    case VK_DOWN: MoveCaretTo(Wnd, L->Caret < 0 ? 0 : Caret + 1, Shift, Ctrl); return;
    case VK_RIGHT: MoveCaretTo(Wnd, L->Caret < 0 ? 0 : Caret + 1, Shift, Ctrl); return;
    case VK_HOME: MoveCaretTo(Wnd, 0, Shift, Ctrl); return;
    case VK_END: MoveCaretTo(Wnd, Count(*L) - 1, Shift, Ctrl); return;
    // Page keys move one item less than a page, and at least one, so one item stays in view.
    // Example: a page of 7 moves 6.
    case VK_PRIOR: MoveCaretTo(Wnd, Caret - std::max(1, Page - 1), Shift, Ctrl); return;
    case VK_NEXT: MoveCaretTo(Wnd, Caret + std::max(1, Page - 1), Shift, Ctrl); return;
    case VK_SPACE:
      // Space toggles the caret item in multiple-select lists, or in extended lists while Ctrl is
      // held, and moves the anchor there.
      if (Valid(*L, L->Caret) && (Multiple(*L) || (Extended(*L) && Ctrl))) {
        TItem& Item = L->Items[std::size_t(L->Caret)];
        Item.Selected = !Item.Selected;
        L->Anchor = L->Caret;
        InvalidateRect(Wnd, nullptr, TRUE);
        Notify(Wnd, LBN_SELCHANGE);
      }
      return;
    default: return;
  }
}

// Typing selects the next item starting with what was typed within a second.
void Char(HWND Wnd, char32_t Ch) {
  TListBox* L = Get(Wnd);
  // Control characters, values past U+10FFFF and surrogate halves are ignored.
  if (!L || Ch < 0x20 || Ch > 0x10FFFF || (Ch >= 0xD800 && Ch <= 0xDFFF) || !HasStrings(*L)) return;
  const DWORD Now = GetTickCount();
  // Unsigned subtraction keeps the one-second test right across the tick counter's wrap.
  if (Now - L->TypedAt > 1000) L->Typed.clear();
  L->TypedAt = Now;
  std::string Add;
  zv::detail::AppendUtf8(Add, Ch);
  // Typing the same letter again steps through the items with that letter.
  const bool Repeat = L->Typed == Add;
  if (!Repeat) L->Typed += Add;
  // While the prefix grows, the search starts at the caret itself (Find looks after Start), so the
  // current item can keep matching. A repeated single letter starts after the caret and so
  // advances. Example: caret 4 on "apple" and typing "ap" gives Start 3, and Find tries item 4
  // first.
  const int Start = (L->Typed.size() > Add.size() || !Valid(*L, L->Caret)) ? L->Caret - 1 : L->Caret;
  const int Index = Find(*L, Start, L->Typed.c_str(), false);
  if (Index >= 0) MoveCaretTo(Wnd, Index, false, false);
}

void Press(HWND Wnd, WPARAM Keys, TPoint P, bool Double) {
  if (GetFocus() != Wnd) SetFocus(Wnd);
  TListBox* L = Get(Wnd);
  if (!L) return;
  bool Outside = false;
  const int Index = ItemFromPoint(*L, P, &Outside);
  // The capture is taken even for a press off the items, so the release is seen; PressOnItem stays
  // false and the release sends nothing.
  L->PressOnItem = !L->Items.empty() && !Outside;
  L->Tracking = true;
  SetCapture(Wnd);
  if (!L->PressOnItem) return;
  const bool Shift = Keys & MK_SHIFT, Ctrl = Keys & MK_CONTROL;
  if (Style(*L) & LBS_NOSEL) {
  } else if (SingleSel(*L)) {
    SelectOnly(*L, Index);
  } else if (Multiple(*L)) {
    // A double click's second press does not toggle back what its first press toggled.
    if (!Double) L->Items[std::size_t(Index)].Selected = !L->Items[std::size_t(Index)].Selected;
  } else if (Ctrl && !Shift) {
    L->Items[std::size_t(Index)].Selected = !L->Items[std::size_t(Index)].Selected;
    L->Anchor = Index;
  } else {
    if (!Shift || L->Anchor < 0) L->Anchor = Index;
    // This covers plain, Shift and Ctrl+Shift presses: a range from the anchor is selected.
    // Ctrl+Shift adds it to the selection, and the others clear the rest.
    SelectRange(*L, L->Anchor, Index, true, !Ctrl);
  }
  L->Caret = Index;
  EnsureVisible(*L, Index);
  InvalidateRect(Wnd, nullptr, TRUE);
  // A press itself sends only LBN_DBLCLK; LBN_SELCHANGE comes from Release.
  if (Double) Notify(Wnd, LBN_DBLCLK);
}

// Selection follows the pointer while the left button is down, also when the press began in another
// window that handed the capture over.
void Track(HWND Wnd, WPARAM Keys, TPoint P) {
  TListBox* L = Get(Wnd);
  // Multiple-select and LBS_NOSEL lists do not select by dragging.
  if (!L || !(Keys & MK_LBUTTON) || L->Items.empty() || Multiple(*L) || (Style(*L) & LBS_NOSEL)) return;
  if (!L->Tracking && GetCapture() != Wnd) return;
  bool Outside = false;
  int Index = ItemFromPoint(*L, P, &Outside);
  // Below the client area, the target is the item just past the last whole one shown. Each move
  // then scrolls the list by one item.
  if (P.Y >= ClientHeight(*L)) Index = std::min(Count(*L) - 1, L->Top + PageFrom(*L, L->Top));
  // Points beside the list, within its height, are ignored.
  if (Outside && P.Y >= 0 && P.Y < ClientHeight(*L)) return;
  L->PressOnItem = true;
  if (SingleSel(*L))
    SelectOnly(*L, Index);
  else
    SelectRange(*L, L->Anchor < 0 ? Index : L->Anchor, Index, true, !(Keys & MK_CONTROL));
  L->Caret = Index;
  EnsureVisible(*L, Index);
  InvalidateRect(Wnd, nullptr, TRUE);
}

void Release(HWND Wnd) {
  TListBox* L = Get(Wnd);
  if (!L) return;
  // Only a press this list tracked, or one whose capture it holds, leads to a notification.
  const bool Notifies = L->Tracking || GetCapture() == Wnd;
  const bool OnItem = L->PressOnItem;
  L->Tracking = false;
  L->PressOnItem = false;
  if (GetCapture() == Wnd) ReleaseCapture();
  if (Notifies && OnItem) Notify(Wnd, LBN_SELCHANGE);
}

// ---- messages ----

void ApplyFont(TListBox& L, HFONT Font) {
  L.Font = Font;
  if (L.HeightSet) return;
  HDC DC = CreateCompatibleDC(nullptr);
  // A memory DC measures the font. With no font, the stock SYSTEM_FONT is measured.
  HGDIOBJ Old = SelectObject(DC, Font ? Font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
  TEXTMETRIC TM;
  GetTextMetrics(DC, &TM);
  SelectObject(DC, Old);
  DeleteDC(DC);
  L.ItemHeight = std::max<int>(1, TM.tmHeight);
}

void Create(HWND Wnd, const CREATESTRUCT* CS) {
  auto* L = new TListBox;
  L->Wnd = Wnd;
  // The create-time style is kept because hiding the scroll bar changes the live style.
  L->CreateStyle = CS ? DWORD(CS->style) : 0;
  SetWindowLongPtr(Wnd, 0, reinterpret_cast<LONG_PTR>(L));
  ApplyFont(*L, nullptr);
}

void AfterCreate(HWND Wnd) {
  TListBox* L = Get(Wnd);
  // Only fixed owner-draw lists ask the parent once, at WM_CREATE, for the height every item
  // shares.
  if (!L || !(L->CreateStyle & LBS_OWNERDRAWFIXED)) return;
  MEASUREITEMSTRUCT MI;
  MI.CtlType = ODT_LISTBOX;
  MI.CtlID = UINT(GetDlgCtrlID(Wnd));
  MI.itemWidth = UINT(ClientWidth(*L));
  MI.itemHeight = UINT(L->ItemHeight);
  if (HWND Parent = GetParent(Wnd)) SendMessage(Parent, WM_MEASUREITEM, MI.CtlID, reinterpret_cast<LPARAM>(&MI));
  if ((L = Get(Wnd))) {
    L->ItemHeight = std::max(1, int(MI.itemHeight));
    L->HeightSet = true;
  }
}

// Without LBS_NOINTEGRALHEIGHT the height shows whole items only.
void IntegralHeight(TListBox& L, WINDOWPOS* Pos) {
  if (!Pos || (Pos->flags & SWP_NOSIZE) || (L.CreateStyle & LBS_NOINTEGRALHEIGHT) || Variable(L)) return;
  TRect W, C;
  GetWindowRect(L.Wnd, &W);
  GetClientRect(L.Wnd, &C);
  const int Frame = W.Height() - C.Height();
  const int Client = Pos->cy - Frame;
  // The height is trimmed down to a multiple of ItemHeight. Example: items 13 pixels tall and a
  // new client height of 100 give 9 pixels less, 91 for 7 items. A client of one item or less is
  // left alone.
  if (Client > L.ItemHeight) Pos->cy -= Client % L.ItemHeight;
}

LRESULT ListBoxWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_NCCREATE) {
    Create(Wnd, reinterpret_cast<const CREATESTRUCT*>(LParam));
    return DefWindowProc(Wnd, Msg, WParam, LParam);
  }
  TListBox* L = Get(Wnd);
  if (!L) return DefWindowProc(Wnd, Msg, WParam, LParam);
  switch (Msg) {
    case WM_CREATE: AfterCreate(Wnd); return 0;
    case WM_NCDESTROY:
      // The slot is cleared before the delete, so any later message finds no state and goes to
      // DefWindowProc.
      SetWindowLongPtr(Wnd, 0, 0);
      delete L;
      return DefWindowProc(Wnd, Msg, WParam, LParam);
    case WM_PAINT:
    case WM_PRINTCLIENT: Paint(Wnd, reinterpret_cast<HDC>(WParam)); return 0;
    // Paint fills the whole background itself, so erasing is reported as done.
    case WM_ERASEBKGND: return 1;
    case WM_WINDOWPOSCHANGING:
      IntegralHeight(*L, reinterpret_cast<WINDOWPOS*>(LParam));
      return DefWindowProc(Wnd, Msg, WParam, LParam);
    case WM_SIZE: Changed(Wnd); return 0;
    case WM_ENABLE:
    case WM_STYLECHANGED: InvalidateRect(Wnd, nullptr, TRUE); return 0;
    case WM_SETFONT:
      ApplyFont(*L, reinterpret_cast<HFONT>(WParam));
      Changed(Wnd);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(L->Font);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      L->Focused = true;
      InvalidateRect(Wnd, nullptr, TRUE);
      Notify(Wnd, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      L->Focused = false;
      InvalidateRect(Wnd, nullptr, TRUE);
      Notify(Wnd, LBN_KILLFOCUS);
      return 0;
    case WM_KEYDOWN: KeyDown(Wnd, UINT(WParam)); return 0;
    case WM_CHAR: Char(Wnd, char32_t(WParam)); return 0;
    case WM_LBUTTONDOWN: Press(Wnd, WParam, LParamToPoint(LParam), false); return 0;
    case WM_LBUTTONDBLCLK: Press(Wnd, WParam, LParamToPoint(LParam), true); return 0;
    case WM_MOUSEMOVE: Track(Wnd, WParam, LParamToPoint(LParam)); return 0;
    case WM_LBUTTONUP: Release(Wnd); return 0;
    case WM_CAPTURECHANGED:
      L->Tracking = false;
      return 0;
    case WM_MOUSEWHEEL:
      // Each WHEEL_DELTA of rotation scrolls three items, and forward rotation moves up. Integer
      // division turns a delta below one notch into no scroll.
      SetTop(*L, L->Top - GET_WHEEL_DELTA_WPARAM(WParam) / WHEEL_DELTA * 3);
      return 0;
    case WM_VSCROLL: {
      const int Page = PageFrom(*L, L->Top);
      switch (LOWORD(WParam)) {
        case SB_LINEUP: SetTop(*L, L->Top - 1); break;
        case SB_LINEDOWN: SetTop(*L, L->Top + 1); break;
        case SB_PAGEUP: SetTop(*L, L->Top - Page); break;
        case SB_PAGEDOWN: SetTop(*L, L->Top + Page); break;
        case SB_TOP: SetTop(*L, 0); break;
        // Count is past any valid top; SetTop clamps it to MaxTop.
        case SB_BOTTOM: SetTop(*L, Count(*L)); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
          SCROLLINFO SI;
          SI.fMask = SIF_TRACKPOS;
          GetScrollInfo(Wnd, SB_VERT, &SI);
          SetTop(*L, SI.nTrackPos);
          break;
        }
        default: break;
      }
      return 0;
    }
    // An index of -1 appends, unless LBS_SORT puts the item in its sorted place.
    case LB_ADDSTRING: return InsertAt(Wnd, -1, LParam, Style(*L) & LBS_SORT);
    case LB_INSERTSTRING: return InsertAt(Wnd, INT_PTR(WParam), LParam, false);
    case LB_DELETESTRING: return Delete(Wnd, INT_PTR(WParam));
    case LB_RESETCONTENT:
      L->Items.clear();
      L->Top = 0;
      L->Caret = L->Anchor = -1;
      Changed(Wnd);
      return 0;
    case LB_GETCOUNT: return Count(*L);
    case LB_GETTEXT: {
      if (!Valid(*L, INT_PTR(WParam)) || !LParam) return LB_ERR;
      // Strings are copied with their terminating NUL, so the buffer needs LB_GETTEXTLEN + 1
      // bytes. Lists without strings get the item data's bytes.
      const TItem& Item = L->Items[WParam];
      if (!HasStrings(*L)) {
        std::memcpy(reinterpret_cast<void*>(LParam), &Item.Data, sizeof(Item.Data));
        return sizeof(Item.Data);
      }
      std::memcpy(reinterpret_cast<char*>(LParam), Item.Text.c_str(), Item.Text.size() + 1);
      return LRESULT(Item.Text.size());
    }
    case LB_GETTEXTLEN:
      if (!Valid(*L, INT_PTR(WParam))) return LB_ERR;
      return HasStrings(*L) ? LRESULT(L->Items[WParam].Text.size()) : LRESULT(sizeof(ULONG_PTR));
    case LB_GETITEMDATA:
      if (!Valid(*L, INT_PTR(WParam))) return LB_ERR;
      return LRESULT(L->Items[WParam].Data);
    case LB_SETITEMDATA:
      if (!Valid(*L, INT_PTR(WParam))) return LB_ERR;
      L->Items[WParam].Data = ULONG_PTR(LParam);
      return LB_OKAY;
    case LB_SETCURSEL: {
      if (!SingleSel(*L)) return LB_ERR;
      const INT_PTR Index = INT_PTR(WParam);
      // An invalid index such as -1 clears the selection and returns LB_ERR.
      SelectOnly(*L, Valid(*L, Index) ? int(Index) : -1);
      if (Valid(*L, Index)) {
        L->Caret = int(Index);
        EnsureVisible(*L, int(Index));
      }
      InvalidateRect(Wnd, nullptr, TRUE);
      return Valid(*L, Index) ? LRESULT(Index) : LB_ERR;
    }
    case LB_GETCURSEL: {
      const int Index = CurSel(*L);
      return Index < 0 ? LB_ERR : Index;
    }
    case LB_SETSEL: {
      if (SingleSel(*L)) return LB_ERR;
      const INT_PTR Index = LParam;
      // Index -1 selects or deselects every item and leaves the caret and anchor as they are.
      if (Index == -1) {
        SelectRange(*L, 0, Count(*L) - 1, WParam != 0, false);
      } else {
        if (!Valid(*L, Index)) return LB_ERR;
        L->Items[std::size_t(Index)].Selected = WParam != 0;
        if (WParam) L->Caret = L->Anchor = int(Index);
      }
      InvalidateRect(Wnd, nullptr, TRUE);
      return LB_OKAY;
    }
    case LB_GETSEL:
      if (!Valid(*L, INT_PTR(WParam))) return LB_ERR;
      return L->Items[WParam].Selected ? 1 : 0;
    case LB_GETSELCOUNT: {
      if (SingleSel(*L)) return LB_ERR;
      return LRESULT(std::count_if(L->Items.begin(), L->Items.end(), [](const TItem& I) { return I.Selected; }));
    }
    case LB_GETSELITEMS: {
      if (SingleSel(*L)) return LB_ERR;
      auto* Out = reinterpret_cast<int*>(LParam);
      int N = 0;
      // At most WParam indices are written, in ascending order. A null buffer only counts them.
      for (int I = 0; I < Count(*L) && N < int(WParam); ++I)
        if (L->Items[std::size_t(I)].Selected) {
          if (Out) Out[N] = I;
          ++N;
        }
      return N;
    }
    case LB_SELITEMRANGE:
      if (SingleSel(*L)) return LB_ERR;
      // The low word of LParam is the first item and the high word the last, clamped to the last
      // item.
      SelectRange(*L, LOWORD(DWORD_PTR(LParam)), std::min(int(HIWORD(DWORD_PTR(LParam))), Count(*L) - 1), WParam != 0, false);
      InvalidateRect(Wnd, nullptr, TRUE);
      return LB_OKAY;
    case LB_SELITEMRANGEEX: {
      if (SingleSel(*L)) return LB_ERR;
      const INT_PTR First = INT_PTR(WParam), Last = LParam;
      // First <= Last selects the range, and the other order deselects Last..First.
      SelectRange(*L, int(std::min(First, Last)), int(std::max(First, Last)), First <= Last, false);
      InvalidateRect(Wnd, nullptr, TRUE);
      return LB_OKAY;
    }
    case LB_SETTOPINDEX:
      // Top index 0 is accepted on an empty list.
      if (!Valid(*L, INT_PTR(WParam)) && !(WParam == 0 && L->Items.empty())) return LB_ERR;
      SetTop(*L, int(WParam));
      return LB_OKAY;
    case LB_GETTOPINDEX: return L->Top;
    case LB_GETITEMRECT: {
      auto* R = reinterpret_cast<TRect*>(LParam);
      if (!R || (!Valid(*L, INT_PTR(WParam)) && !(WParam == 0 && L->Items.empty()))) return LB_ERR;
      *R = ItemRect(*L, int(WParam));
      return LB_OKAY;
    }
    case LB_SETITEMHEIGHT: {
      const int H = int(LOWORD(DWORD_PTR(LParam)));
      // Heights must lie between 1 and 255.
      if (H <= 0 || H > 255) return LB_ERR;
      if (Variable(*L)) {
        if (!Valid(*L, INT_PTR(WParam))) return LB_ERR;
        L->Items[WParam].Height = H;
      } else {
        L->ItemHeight = H;
        L->HeightSet = true;
      }
      Changed(Wnd);
      return LB_OKAY;
    }
    case LB_GETITEMHEIGHT:
      if (Variable(*L) && Valid(*L, INT_PTR(WParam))) return L->Items[WParam].Height;
      return L->ItemHeight;
    case LB_FINDSTRING: return Find(*L, INT_PTR(WParam), reinterpret_cast<const char*>(LParam), false);
    case LB_FINDSTRINGEXACT: return Find(*L, INT_PTR(WParam), reinterpret_cast<const char*>(LParam), true);
    case LB_SELECTSTRING: {
      const int Index = Find(*L, INT_PTR(WParam), reinterpret_cast<const char*>(LParam), false);
      if (Index < 0) return LB_ERR;
      if (SingleSel(*L)) SelectOnly(*L, Index);
      L->Caret = Index;
      EnsureVisible(*L, Index);
      InvalidateRect(Wnd, nullptr, TRUE);
      return Index;
    }
    case LB_SETCARETINDEX:
      if (!Valid(*L, INT_PTR(WParam))) return LB_ERR;
      L->Caret = int(WParam);
      EnsureVisible(*L, L->Caret);
      InvalidateRect(Wnd, nullptr, TRUE);
      return LB_OKAY;
    // With no caret, 0 is reported rather than -1; the anchor query below does the same.
    case LB_GETCARETINDEX: return L->Caret < 0 ? 0 : L->Caret;
    case LB_SETANCHORINDEX:
      if (!Valid(*L, INT_PTR(WParam))) return LB_ERR;
      L->Anchor = int(WParam);
      return LB_OKAY;
    case LB_GETANCHORINDEX: return L->Anchor < 0 ? 0 : L->Anchor;
    case LB_ITEMFROMPOINT: {
      bool Outside = true;
      const int Index = ItemFromPoint(*L, LParamToPoint(LParam), &Outside);
      // The low word is the item index, and the high word is 1 when the point lies outside the
      // items.
      return LRESULT(MAKELONG(WORD(Index), WORD(Outside ? 1 : 0)));
    }
    case LB_SETHORIZONTALEXTENT: L->HorizontalExtent = int(WParam); return 0;
    case LB_GETHORIZONTALEXTENT: return L->HorizontalExtent;
    case LB_SETTABSTOPS: return TRUE;
    case LB_INITSTORAGE:
      // The extra reservation is capped at 1 << 20 items; the reply is the current count.
      L->Items.reserve(L->Items.size() + std::min<std::size_t>(WParam, 1u << 20));
      return Count(*L);
    case LB_SETCOUNT: return LB_ERR;
    default: return DefWindowProc(Wnd, Msg, WParam, LParam);
  }
}

}  // namespace listbox
}  // namespace

ATOM RegisterListBoxClass() {
  // Function-local static initialization runs the registration once, and every later call returns
  // the same atom. CS_DBLCLKS enables WM_LBUTTONDBLCLK, and the extra bytes hold the TListBox
  // pointer.
  static ATOM Atom = [] {
    WNDCLASS WC;
    WC.style = CS_DBLCLKS;
    WC.lpfnWndProc = listbox::ListBoxWndProc;
    WC.cbWndExtra = sizeof(void*);
    WC.hCursor = LoadCursor(nullptr, IDC_ARROW);
    WC.lpszClassName = ListBoxClassName;
    return RegisterClass(&WC);
  }();
  return Atom;
}
