// Label editing with a child EDIT control, the tooltip that shows the whole text of a truncated item,
// and drag images.

#include <cstring>
#include <vector>

#include "platform/base/Guards.h"
#include "platform/vcl/native/EditCtl.h"
#include "platform/vcl/native/TreeViewCtlImpl.h"

namespace zv::detail {

namespace {

// The longest label the editor accepts.
constexpr WPARAM MaxLabelText = 259;

// The owner pointer and the previous window procedure are stored on the editor as window
// properties, so StaticEditProc can find both; both are removed on WM_NCDESTROY.
constexpr const char* EditOwnerProp = "zvTreeViewEditOwner";
constexpr const char* EditPrevProp = "zvTreeViewEditPrev";

// The buffer has room for the reported length plus a NUL, and a negative length is clamped to
// zero; the string is then cut at the first NUL because GetWindowText may copy fewer bytes than
// GetWindowTextLength reported.
std::string WindowText(HWND Wnd) {
  const int Length = GetWindowTextLength(Wnd);
  std::string Text(std::size_t(std::max(Length, 0)) + 1, '\0');
  GetWindowText(Wnd, Text.data(), int(Text.size()));
  Text.resize(std::strlen(Text.c_str()));
  return Text;
}

}  // namespace

// --- Label editing

HWND TTreeViewCtl::EditLabel(TIndex I) {
  // A running edit is committed, not cancelled, before a new one starts.
  if (FEdit) EndEdit(false);
  if (!Alive() || I == None) return nullptr;
  // The handle is kept because notification handlers can insert or delete items and shift indexes;
  // after each call that may notify, the index is found again from the handle.
  const HTREEITEM H = HandleOf(I);
  // Cancels a delayed edit so its timer cannot open a second editor.
  if (FEditPending) {
    KillTimer(FWnd, TimerEdit);
    FEditPending = nullptr;
  }
  HideTip();
  EnsureVisible(I);
  if (!Alive() || (I = FItems.Find(H)) == None) return nullptr;
  std::string Text = ItemText(I);
  if (!Alive() || (I = FItems.Find(H)) == None) return nullptr;
  TRect R;
  if (!GetItemRect(I, true, R)) return nullptr;
  TRect C;
  GetClientRect(FWnd, &C);
  // Label width plus two item heights, cut at the client's right edge, but at least two item
  // heights: a 40-pixel label with FItemHeight 16 at Left 200 in a 250-wide client gives min(72,
  // 50) = 50.
  const int Width = std::max(std::min(R.Width() + 2 * FItemHeight, C.Right - R.Left), 2 * FItemHeight);
  // Created without WS_VISIBLE, so TVN_BEGINLABELEDIT can refuse before anything appears.
  HWND E = CreateWindowEx(0, EditClassName, Text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, R.Left, R.Top, Width,
                          R.Height(), FWnd, nullptr, nullptr, nullptr);
  if (!E) return nullptr;
  SendMessage(E, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  SendMessage(E, EM_LIMITTEXT, MaxLabelText, 0);
  // Our procedure sits under whatever a notification handler puts on top (it may subclass the editor).
  SetProp(E, EditPrevProp, reinterpret_cast<HANDLE>(GetWindowLongPtr(E, GWLP_WNDPROC)));
  SetProp(E, EditOwnerProp, this);
  SetWindowLongPtr(E, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TTreeViewCtl::StaticEditProc));
  // The editor state is set before the notification, so a handler already sees the edit in
  // progress.
  FEdit = E;
  FEditItem = H;
  FEditMinWidth = Width;
  TVDISPINFO D;
  FillItem(D.item, I);
  D.item.mask |= TVIF_TEXT;
  D.item.pszText = Text.data();
  D.item.cchTextMax = int(Text.size() + 1);
  // A nonzero answer refuses the edit.
  const LRESULT Refused = Notify(D.hdr, TVN_BEGINLABELEDIT);
  if (!Alive()) return nullptr;
  // The edit is also abandoned if a handler ended or replaced the editor or deleted the item.
  if (Refused || FEdit != E || (I = FItems.Find(H)) == None) {
    // Clears the state only if it still belongs to this editor, not to one a handler opened
    // meanwhile.
    if (FEdit == E) {
      FEdit = nullptr;
      FEditItem = nullptr;
    }
    if (IsWindow(E)) DestroyWindow(E);
    return nullptr;
  }
  InvalidateItem(I);
  ShowWindow(E, SW_SHOW);
  SetFocus(E);
  // Focus changes can run handlers that end the edit, so the editor is checked again before
  // selecting all its text.
  if (!Alive() || FEdit != E) return nullptr;
  SendMessage(E, EM_SETSEL, 0, -1);
  return E;
}

bool TTreeViewCtl::EndEdit(bool Cancel) {
  // While FEditEnding is set, re-entry returns false: SetFocus and DestroyWindow below send
  // WM_KILLFOCUS to the editor, and EditProc answers that by calling EndEdit.
  if (!FEdit || FEditEnding) return false;
  TFlagScope Ending(FEditEnding, true);
  HWND E = FEdit;
  const HTREEITEM H = FEditItem;
  // The typed text is read before notifying, since a handler may destroy the editor.
  const std::string Typed = WindowText(E);
  TIndex I = FItems.Find(H);
  if (I != None) {
    std::vector<char> Buffer(Typed.begin(), Typed.end());
    // At least MaxLabelText + 1 = 260 bytes, so a handler can rewrite up to 259 characters in
    // place; typing "abc" gives "abc" followed by NULs.
    Buffer.resize(std::max<std::size_t>(Buffer.size() + 1, MaxLabelText + 1), '\0');
    TVDISPINFO D;
    FillItem(D.item, I);
    D.item.mask |= TVIF_TEXT;
    // On cancel the handler gets a null text and zero length.
    D.item.pszText = Cancel ? nullptr : Buffer.data();
    D.item.cchTextMax = Cancel ? 0 : int(Buffer.size());
    const LRESULT Accepted = Notify(D.hdr, TVN_ENDLABELEDIT);
    if (!Alive()) return false;
    I = FItems.Find(H);
    if (!Cancel && Accepted && I != None && D.item.pszText) {
      // If pszText still points into Buffer, the text ends at the first NUL within the buffer;
      // otherwise the handler supplied its own NUL-terminated string.
      const std::string Text = D.item.pszText == Buffer.data()
                                   ? std::string(Buffer.data(), strnlen(Buffer.data(), Buffer.size()))
                                   : std::string(D.item.pszText);
      // The control does not store text for callback items, so the new text goes to the owner
      // through TVN_SETDISPINFO in a writable copy.
      if (FItems[I].TextCallback) {
        std::string Copy = Text;
        TVDISPINFO S;
        FillItem(S.item, I);
        S.item.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_PARAM;
        S.item.pszText = Copy.data();
        S.item.cchTextMax = int(Copy.size() + 1);
        Notify(S.hdr, TVN_SETDISPINFO);
        if (!Alive()) return false;
        I = FItems.Find(H);
      } else {
        FItems.SetText(I, Text);
      }
    }
  }
  if (FEdit == E) {
    FEdit = nullptr;
    FEditItem = nullptr;
  }
  // If the editor holds focus, focus returns to the tree before the editor is destroyed.
  if (GetFocus() == E) SetFocus(FWnd);
  // The edit counts as ended even when the tree died during the notifications.
  if (!Alive()) return true;
  if (IsWindow(E)) DestroyWindow(E);
  if (I != None) InvalidateItem(I);
  return true;
}

void TTreeViewCtl::FitEditToText() {
  HWND E = FEdit;
  if (!E || !IsWindow(E)) return;
  const std::string Text = WindowText(E);
  auto* EditFont = reinterpret_cast<HFONT>(SendMessage(E, WM_GETFONT, 0, 0));
  SelectObject(FMeasureDC, EditFont ? EditFont : Font());
  TSize S{};
  GetTextExtentPoint32(FMeasureDC, Text.data(), int(Text.size()), &S);
  TEXTMETRIC TM{};
  GetTextMetrics(FMeasureDC, &TM);
  TRect Outside, Inside, Client;
  GetWindowRect(E, &Outside);
  GetClientRect(E, &Inside);
  GetClientRect(FWnd, &Client);
  TPoint At{Outside.Left, Outside.Top};
  ScreenToClient(FWnd, &At);
  const auto Margins = DWORD(SendMessage(E, EM_GETMARGINS, 0, 0));
  // Border width (window minus client width) plus the editor's left and right margins.
  const int Frame = Outside.Width() - Inside.Width() + LOWORD(Margins) + HIWORD(Margins);
  // The text, the caret behind it and room for the next character, so that typing does not scroll
  // the start of the text away; never narrower than the editor opened, never past the client area.
  const int Wanted = S.cx + 1 + TM.tmAveCharWidth + Frame;
  // Example: text 100 wide, average character 7, Frame 10 gives Wanted 118; at X 150 in a 250-wide
  // client this is cut to 100, then raised to FEditMinWidth if that is larger.
  const int Width = std::max(FEditMinWidth, std::min(Wanted, int(Client.Right) - At.X));
  // Resizes only when the width actually changes.
  if (Width != Outside.Width())
    SetWindowPos(E, nullptr, 0, 0, Width, Outside.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT TTreeViewCtl::StaticEditProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  auto* C = static_cast<TTreeViewCtl*>(GetProp(Wnd, EditOwnerProp));
  auto Prev = reinterpret_cast<WNDPROC>(GetProp(Wnd, EditPrevProp));
  // Without an owner, or with a destroyed owner, messages go to the previous procedure (or
  // DefWindowProc), and the properties are still removed on WM_NCDESTROY.
  if (!C || !Prev || C->FDestroyed) {
    if (Msg == WM_NCDESTROY) {
      RemoveProp(Wnd, EditOwnerProp);
      RemoveProp(Wnd, EditPrevProp);
    }
    return Prev ? CallWindowProc(Prev, Wnd, Msg, WParam, LParam) : DefWindowProc(Wnd, Msg, WParam, LParam);
  }
  TGuard G(C);
  return C->EditProc(Wnd, Msg, WParam, LParam);
}

LRESULT TTreeViewCtl::EditProc(HWND E, UINT Msg, WPARAM WParam, LPARAM LParam) {
  auto Prev = reinterpret_cast<WNDPROC>(GetProp(E, EditPrevProp));
  switch (Msg) {
    // DLGC_WANTALLKEYS keeps Enter and Escape from dialog processing, so they arrive as WM_KEYDOWN
    // here.
    case WM_GETDLGCODE: return CallWindowProc(Prev, E, Msg, WParam, LParam) | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      // Enter commits and Escape cancels, but only for the current editor.
      if (E == FEdit && (WParam == VK_RETURN || WParam == VK_ESCAPE)) {
        EndEdit(WParam == VK_ESCAPE);
        return 0;
      }
      break;
    case WM_CHAR:
      if (WParam == '\r' || WParam == 0x1B) return 0;  // taken by the key itself; no beep
      break;
    case WM_KILLFOCUS: {
      // The previous procedure handles the focus loss first; losing focus then commits the edit.
      const LRESULT R = CallWindowProc(Prev, E, Msg, WParam, LParam);
      if (E == FEdit) EndEdit(false);
      return R;
    }
    case WM_NCDESTROY:
      RemoveProp(E, EditOwnerProp);
      RemoveProp(E, EditPrevProp);
      // Covers an editor destroyed by other code: the tree forgets it, so no later call uses a
      // dead window.
      if (E == FEdit) {
        FEdit = nullptr;
        FEditItem = nullptr;
      }
      return CallWindowProc(Prev, E, Msg, WParam, LParam);
    default: break;
  }
  return CallWindowProc(Prev, E, Msg, WParam, LParam);
}

// --- Tooltips

void TTreeViewCtl::EnsureTip() {
  // Creates a hidden, zero-sized popup owned by the tree, and only when none exists or the old one
  // was destroyed.
  if (FTip && IsWindow(FTip)) return;
  FTip = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, TreeViewTipClass, "",
                        WS_POPUP | WS_BORDER, 0, 0, 0, 0, FWnd, nullptr, nullptr, nullptr);
}

namespace {

// FTip may hold a window of another class; only a window of TreeViewTipClass is positioned and
// shown by this code.
bool IsOurTip(HWND Tip) {
  char Name[32] = {};
  return Tip && GetClassName(Tip, Name, int(sizeof(Name))) > 0 && std::strcmp(Name, TreeViewTipClass) == 0;
}

}  // namespace

// Hovering the same item again does nothing; a new item hides the old tip and arms one only if its
// label is clipped.
void TTreeViewCtl::TrackTip(TIndex I) {
  const HTREEITEM H = HandleOf(I);
  if (H == FTipItem) return;
  HideTip();
  FTipItem = nullptr;
  if (I == None || (GetWindowLong(FWnd, GWL_STYLE) & TVS_NOTOOLTIPS) || !IsOurTip(FTip)) return;
  TRect R, C;
  if (!GetItemRect(I, true, R)) return;
  GetClientRect(FWnd, &C);
  if (R.Right <= C.Right && R.Left >= 0) return;  // nothing hidden, nothing to show
  FTipItem = H;
  // The tip appears after the double-click time, through TimerTip.
  SetTimer(FWnd, TimerTip, GetDoubleClickTime(), nullptr);
}

void TTreeViewCtl::ShowTip() {
  TIndex I = FItems.Find(FTipItem);
  if (I == None || !IsOurTip(FTip) || (GetWindowLong(FWnd, GWL_STYLE) & TVS_NOTOOLTIPS)) return;
  const HTREEITEM H = FTipItem;
  NMTTDISPINFO T;
  T.hdr.hwndFrom = FTip;
  T.hdr.idFrom = reinterpret_cast<UINT_PTR>(FWnd);
  T.hdr.code = TTN_NEEDTEXT;
  T.uFlags = TTF_IDISHWND;
  T.lParam = reinterpret_cast<LPARAM>(H);
  // The request goes to the tree's own window, not to the parent.
  SendMessage(FWnd, WM_NOTIFY, T.hdr.idFrom, reinterpret_cast<LPARAM>(&T));
  // Handlers may delete the item or move the tip to another one, so both are checked again.
  if (!Alive() || (I = FItems.Find(H)) == None || FTipItem != H) return;
  std::string Text;
  // A pointer into szText is read within szText's bounds; another pointer is read as a C string; a
  // null or callback pointer falls back to szText.
  if (T.lpszText && T.lpszText != LPSTR_TEXTCALLBACK)
    Text = T.lpszText == T.szText ? std::string(T.szText, strnlen(T.szText, sizeof(T.szText))) : std::string(T.lpszText);
  else
    Text.assign(T.szText, strnlen(T.szText, sizeof(T.szText)));
  if (Text.empty()) return;  // the answer "no text" shows no tooltip
  TRect R;
  if (!GetItemRect(I, true, R)) return;
  SelectObject(FMeasureDC, (FItems[I].State & TVIS_BOLD) ? BoldFont() : Font());
  TSize S;
  GetTextExtentPoint32(FMeasureDC, Text.data(), int(Text.size()), &S);
  TPoint At{R.Left, R.Top};
  ClientToScreen(FWnd, &At);
  // The tip's text lands exactly on the label's text.
  SetWindowText(FTip, Text.c_str());
  SendMessage(FTip, WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  // Placed one pixel up and left of the label for the border. Example: text 80 wide and a 16-pixel
  // row give an 86 by 18 tip, which includes the 2-pixel inset the paint code adds.
  SetWindowPos(FTip, HWND_TOPMOST, At.X - 1, At.Y - 1, S.cx + 4 + 2, R.Height() + 2,
               SWP_NOACTIVATE | SWP_SHOWWINDOW);
  InvalidateRect(FTip, nullptr, TRUE);
  FTipShown = true;
}

void TTreeViewCtl::HideTip() {
  // Killing the timer too means a pending tip never appears.
  KillTimer(FWnd, TimerTip);
  if (FTipShown && FTip && IsWindow(FTip)) ShowWindow(FTip, SW_HIDE);
  FTipShown = false;
}

LRESULT TTreeViewCtl::NeedTipText(NMTTDISPINFO* Info) {
  const TIndex I = FItems.Find(FTipItem);
  // The text is kept in FTipText so the returned pointer stays valid after this returns.
  FTipText = ItemText(I);
  Info->lpszText = FTipText.data();
  return 0;
}

LRESULT TTreeViewCtl::StaticTipProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    // HTTRANSPARENT passes mouse input to the window underneath, so the tree keeps receiving hover
    // and clicks over the tip.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    // The tip stores its font as a window property, which WM_GETFONT and painting read.
    case WM_SETFONT: SetProp(Wnd, "zvTreeViewTipFont", reinterpret_cast<HANDLE>(WParam)); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(GetProp(Wnd, "zvTreeViewTipFont"));
    case WM_NCDESTROY: RemoveProp(Wnd, "zvTreeViewTipFont"); break;
    case WM_PAINT: {
      PAINTSTRUCT PS;
      HDC DC = BeginPaint(Wnd, &PS);
      TRect R;
      GetClientRect(Wnd, &R);
      FillColor(DC, R, GetSysColor(COLOR_INFOBK));
      if (HANDLE F = GetProp(Wnd, "zvTreeViewTipFont")) SelectObject(DC, F);
      SetTextColor(DC, GetSysColor(COLOR_INFOTEXT));
      SetBkMode(DC, TRANSPARENT);
      const std::string Text = WindowText(Wnd);
      R.Left += 2;
      DrawText(DC, Text.data(), int(Text.size()), &R, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      EndPaint(Wnd, &PS);
      return 0;
    }
    default: break;
  }
  return DefWindowProc(Wnd, Msg, WParam, LParam);
}

// --- Drag images

HIMAGELIST TTreeViewCtl::CreateDragImage(TIndex I) {
  // Icon and label are drawn on a 32-bit bitmap filled with the back colour, which then serves as
  // the mask colour, so the background becomes transparent.
  if (I == None) return nullptr;
  const HTREEITEM H = HandleOf(I);
  const std::string Text = ItemText(I);
  // Text and image lookups may notify handlers, so the tree and the item are checked after each
  // one.
  if (!Alive() || (I = FItems.Find(H)) == None) return nullptr;
  const int Image = FImages ? ItemImage(I, false) : -1;
  if (!Alive() || (I = FItems.Find(H)) == None) return nullptr;
  HFONT ItemFont = (FItems[I].State & TVIS_BOLD) ? BoldFont() : Font();
  SelectObject(FMeasureDC, ItemFont);
  TSize S;
  GetTextExtentPoint32(FMeasureDC, Text.data(), int(Text.size()), &S);
  int IW = 0, IH = 0;
  if (FImages) ImageList_GetIconSize(FImages, &IW, &IH);
  // Example: a 16-pixel icon and 60-pixel text give W = 80; the height is one row.
  const int W = IW + S.cx + 4, Ht = FItemHeight;
  HDC Mem = CreateCompatibleDC(nullptr);
  HBITMAP Bits = CreateBitmap(W, Ht, 1, 32, nullptr);
  HGDIOBJ OldBits = SelectObject(Mem, Bits);
  const COLORREF Back = BackColor();
  FillColor(Mem, {0, 0, W, Ht}, Back);
  if (FImages && Image >= 0) ImageList_Draw(FImages, Image, Mem, 0, (Ht - IH) / 2, ILD_TRANSPARENT);
  HGDIOBJ OldFont = SelectObject(Mem, ItemFont);
  SetBkMode(Mem, TRANSPARENT);
  SetTextColor(Mem, TextColor());
  // The text starts 2 pixels right of the icon.
  TRect TextR{IW + 2, 0, W, Ht};
  DrawText(Mem, Text.data(), int(Text.size()), &TextR, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  SelectObject(Mem, OldFont);
  // Bits is deselected and the DC deleted before the bitmap goes to ImageList_AddMasked.
  SelectObject(Mem, OldBits);
  DeleteDC(Mem);
  HIMAGELIST List = ImageList_Create(W, Ht, ILC_COLOR32 | ILC_MASK, 1, 1);
  // If adding fails, the list is destroyed and null returned; Bits is deleted either way, and the
  // caller owns a returned list.
  if (List && ImageList_AddMasked(List, Bits, Back) < 0) {
    ImageList_Destroy(List);
    List = nullptr;
  }
  DeleteObject(Bits);
  return List;
}

}  // namespace zv::detail
