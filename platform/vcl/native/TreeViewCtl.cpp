// The tree-view window class: creation, the message switch, items, expanding, selection, layout and
// scrolling.

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/vcl/native/EditCtl.h"
#include "platform/vcl/native/TreeViewCtlImpl.h"

namespace zv::detail {

namespace {

// Scroll bars catch up with the items once the queue runs, not after every insert.
constexpr UINT WM_TV_SYNCSCROLL = TV_FIRST + 0xFE;
// TVM_SETINDENT never stores an indent below this, so a request of 2 or of a negative width
// becomes 5.
constexpr int MinIndent = 5;

// Copies UTF-8 text into a caller's buffer without cutting a character in two.
void CopyText(const std::string& Text, char* Buffer, int Size) {
  // A null buffer or a size of zero or less gets nothing written, not even the terminator.
  if (!Buffer || Size <= 0) return;
  // N leaves one byte for the terminator; if the cut lands inside a multi-byte character it steps
  // back to that character's first byte. Example: text bytes 61 C3 A9 with Size 3 gives N = 2,
  // byte 2 is a continuation byte, so N drops to 1 and the buffer holds just the first letter.
  // When the whole text fits, N equals its size and nothing is trimmed.
  std::size_t N = std::min(Text.size(), std::size_t(Size - 1));
  while (N > 0 && N < Text.size() && (BYTE(Text[N]) & 0xC0) == 0x80) --N;
  std::memcpy(Buffer, Text.data(), N);
  Buffer[N] = '\0';
}

// Maps a cChildren value to the stored kind: I_CHILDRENCALLBACK asks the parent each time, any
// positive count means Yes, and zero or any other value means No.
TTreeItems::TChildren ChildrenFrom(int C) {
  if (C == I_CHILDRENCALLBACK) return TTreeItems::TChildren::Callback;
  return C > 0 ? TTreeItems::TChildren::Yes : TTreeItems::TChildren::No;
}

}  // namespace

// The measuring DC is shared by TextWidth and UpdateItemHeight. UpdateItemHeight runs last, so
// FItemHeight is at least 1 before the first message arrives; every row computation divides by it.
TTreeViewCtl::TTreeViewCtl(HWND Wnd) : FWnd(Wnd) {
  FMeasureDC = CreateCompatibleDC(nullptr);
  // The dotted line pattern: alternate pixels, drawn with the DC's text and background colours.
  const BYTE Bits[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  // Only the brush is kept: the bitmap is deleted right after the brush is made, and the
  // destructor frees the brush.
  HBITMAP Pattern = CreateBitmap(8, 8, 1, 1, Bits);
  FDotBrush = CreatePatternBrush(Pattern);
  DeleteObject(Pattern);
  UpdateItemHeight();
}

// Frees the GDI objects the control holds; each is checked first because the bold font may never
// have been created.
TTreeViewCtl::~TTreeViewCtl() {
  if (FMeasureDC) DeleteDC(FMeasureDC);
  if (FBoldFont) DeleteObject(FBoldFont);
  if (FDotBrush) DeleteObject(FDotBrush);
}

// The controller lives in the window's first extra slot, which InitTreeViewClass reserves.
// Messages that arrive before WM_NCCREATE get default handling, and the controller is created on
// WM_NCCREATE itself. After WM_NCDESTROY has set FDestroyed, every later message also gets default
// handling.
LRESULT TTreeViewCtl::StaticWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  auto* C = reinterpret_cast<TTreeViewCtl*>(GetWindowLongPtr(Wnd, 0));
  if (!C) {
    if (Msg != WM_NCCREATE) return DefWindowProc(Wnd, Msg, WParam, LParam);
    C = new TTreeViewCtl(Wnd);
    SetWindowLongPtr(Wnd, 0, reinterpret_cast<LONG_PTR>(C));
  }
  TGuard G(C);
  if (C->FDestroyed) return DefWindowProc(Wnd, Msg, WParam, LParam);
  return C->WndProc(Msg, WParam, LParam);
}

LRESULT TTreeViewCtl::WndProc(UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_CREATE:
      // The tooltip window is made at creation unless the style opts out; WM_STYLECHANGED makes it
      // or hides it later.
      if (!(GetWindowLong(FWnd, GWL_STYLE) & TVS_NOTOOLTIPS)) EnsureTip();
      return 0;
    case WM_DESTROY:
      // The label edit is ended first, then the tip is hidden, then the items go. DeleteAll(false)
      // sends no selection notifications, but it still sends TVN_DELETEITEM for each item while
      // the parent can answer.
      EndEdit(true);
      HideTip();
      DeleteAll(false);
      if (FTip && IsWindow(FTip)) DestroyWindow(FTip);
      FTip = nullptr;
      return 0;
    case WM_NCDESTROY:
      // Clearing the slot makes StaticWndProc treat any later message as one for a window without
      // a controller.
      FDestroyed = true;
      SetWindowLongPtr(FWnd, 0, 0);
      return DefWindowProc(FWnd, Msg, WParam, LParam);
    // Claims arrow keys and characters so a dialog does not use them for navigation.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
      // A new font changes every measured width and the automatic row height. AfterRowsRemoved
      // then pulls the top row back into range, and the low word of LParam says whether to repaint
      // now.
      FFont = reinterpret_cast<HFONT>(WParam);
      ResetTextWidths();
      UpdateItemHeight();
      AfterRowsRemoved();
      if (LOWORD(LParam)) InvalidateAll();
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(FFont);
    case WM_SETREDRAW:
      // While redraw is off, the invalidate helpers and ScheduleScrollBars do nothing. Turning it
      // back on marks the bars dirty, updates them at once and repaints everything.
      FRedraw = WParam != 0;
      if (FRedraw) {
        ScheduleScrollBars();
        SyncScrollBars();
        InvalidateAll();
      }
      return 0;
    case WM_ERASEBKGND: return 1;  // every row paints its own background
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      // The scroll bars are brought up to date before drawing. A DC passed in WParam, as
      // WM_PRINTCLIENT does, gets the whole client area painted.
      SyncScrollBars();
      if (WParam) {
        TRect R;
        GetClientRect(FWnd, &R);
        Paint(reinterpret_cast<HDC>(WParam), R);
        return 0;
      }
      PAINTSTRUCT PS;
      HDC DC = BeginPaint(FWnd, &PS);
      if (DC) Paint(DC, PS.rcPaint);
      EndPaint(FWnd, &PS);
      return 0;
    }
    case WM_SIZE:
      // The size is already known here, so the bars are synced directly instead of waiting for the
      // posted message. A taller window lowers MaxTopRow, which AfterRowsRemoved enforces.
      FScrollDirty = true;
      SyncScrollBars();
      AfterRowsRemoved();
      InvalidateAll();
      return 0;
    case WM_STYLECHANGED:
      // Switching TVS_EDITLABELS off or on ends a running edit. FMaxWidth is cleared because the
      // root column, and with it every indent, may have changed.
      if (WParam == WPARAM(GWL_STYLE)) {
        const auto* S = reinterpret_cast<const STYLESTRUCT*>(LParam);
        if ((S->styleOld ^ S->styleNew) & TVS_EDITLABELS) EndEdit(true);
        if (S->styleNew & TVS_NOTOOLTIPS)
          HideTip();
        else
          EnsureTip();
        FMaxWidth = 0;
        ScheduleScrollBars();
        InvalidateAll();
      }
      return 0;
    case WM_ENABLE: InvalidateAll(); return 0;
    case WM_VSCROLL:
      // Scrolling ends a label edit the same way TVM_ENDEDITLABELNOW does when its WParam is zero.
      EndEdit(false);
      OnVScroll(LOWORD(WParam));
      return 0;
    case WM_HSCROLL:
      EndEdit(false);
      OnHScroll(LOWORD(WParam));
      return 0;
    case WM_MOUSEWHEEL: {
      UINT Lines = 3;
      SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &Lines, 0);
      EndEdit(false);
      // The row is computed in long long and ScrollToRow clamps it. Example: a delta of 120 with 3
      // lines gives FTopRow - 3, and a delta of -240 gives FTopRow + 6.
      ScrollToRow(FTopRow - (long long)GET_WHEEL_DELTA_WPARAM(WParam) * int(Lines) / WHEEL_DELTA);
      return 0;
    }
    case WM_TV_SYNCSCROLL:
      // The flag is cleared first, so a ScheduleScrollBars call made during the sync posts a new
      // message.
      FScrollPosted = false;
      SyncScrollBars();
      return 0;
    case WM_SETFOCUS: OnFocus(true); return 0;
    case WM_KILLFOCUS: OnFocus(false); return 0;
    case WM_LBUTTONDOWN: OnButtonDown(false, LParamToPoint(LParam)); return 0;
    case WM_RBUTTONDOWN: OnButtonDown(true, LParamToPoint(LParam)); return 0;
    case WM_LBUTTONUP: OnButtonUp(false, LParamToPoint(LParam)); return 0;
    case WM_RBUTTONUP: OnButtonUp(true, LParamToPoint(LParam)); return 0;
    case WM_LBUTTONDBLCLK: OnDoubleClick(false, LParamToPoint(LParam)); return 0;
    case WM_RBUTTONDBLCLK: OnDoubleClick(true, LParamToPoint(LParam)); return 0;
    case WM_MOUSEMOVE: OnMouseMove(WParam, LParamToPoint(LParam)); return 0;
    case WM_MOUSELEAVE:
      // Leaving the window drops the hot item and the tooltip, and clears FTracking.
      FTracking = false;
      SetHot(None);
      HideTip();
      FTipItem = nullptr;
      return 0;
    case WM_CAPTURECHANGED:
      // Only a capture taken by another window cancels a press; a change to this window itself
      // keeps it.
      if (reinterpret_cast<HWND>(LParam) != FWnd) CancelPress();
      return 0;
    case WM_CANCELMODE:
      CancelPress();
      if (GetCapture() == FWnd) ReleaseCapture();
      return 0;
    case WM_KEYDOWN: OnKeyDown(UINT(WParam)); return 0;
    case WM_CHAR: OnChar(UINT(WParam)); return 0;
    case WM_TIMER: OnTimer(WParam); return 0;
    case WM_COMMAND:
      // The edit's own notifications arrive here: losing focus ends the edit, and each text update
      // resizes the edit to fit its text.
      if (FEdit && reinterpret_cast<HWND>(LParam) == FEdit) {
        if (HIWORD(WParam) == EN_KILLFOCUS) EndEdit(false);
        if (HIWORD(WParam) == EN_UPDATE) FitEditToText();
      }
      return 0;
    case WM_NOTIFY: {
      auto* H = reinterpret_cast<NMHDR*>(LParam);
      // Only TTN_NEEDTEXT from this control's own tip is answered; every other notification
      // returns 0.
      if (H && H->code == TTN_NEEDTEXT && FTip && H->hwndFrom == FTip)
        return NeedTipText(reinterpret_cast<NMTTDISPINFO*>(LParam));
      return 0;
    }

    case TVM_INSERTITEM: return InsertItem(reinterpret_cast<const TVINSERTSTRUCT*>(LParam));
    case TVM_DELETEITEM: {
      const auto H = reinterpret_cast<HTREEITEM>(LParam);
      // A null handle or TVI_ROOT clears the whole tree, sending selection notifications first,
      // and always reports success.
      if (!H || H == TVI_ROOT) {
        DeleteAll(true);
        return TRUE;
      }
      const TIndex I = ItemOf(LParam);
      return I != None && DeleteItem(I);
    }
    case TVM_EXPAND: return Expand(ItemOf(LParam), UINT(WParam), false);
    case TVM_GETITEMRECT: {
      auto* R = reinterpret_cast<TRect*>(LParam);
      if (!R) return FALSE;
      HTREEITEM Asked = nullptr;
      // The caller passes the item handle in the first bytes of the rectangle itself. It is read
      // out here, and the same memory then receives the result.
      std::memcpy(&Asked, R, sizeof(Asked));
      const TIndex I = FItems.Find(Asked);
      return I != None && GetItemRect(I, WParam != 0, *R);
    }
    case TVM_GETCOUNT: return LRESULT(FItems.Count());
    case TVM_GETINDENT: return FIndent;
    case TVM_SETINDENT: {
      const int Old = FIndent;
      // Any change of indent moves every label, so the widest width is measured again and the bars
      // are scheduled.
      FIndent = std::max(int(INT_PTR(WParam)), MinIndent);
      if (FIndent != Old) {
        FMaxWidth = 0;
        ScheduleScrollBars();
        InvalidateAll();
      }
      return TRUE;
    }
    case TVM_GETIMAGELIST:
      // A list type other than the normal or state list returns null.
      return reinterpret_cast<LRESULT>(WParam == TVSIL_STATE ? FStateImages : WParam == TVSIL_NORMAL ? FImages : nullptr);
    case TVM_SETIMAGELIST: {
      // The reference is bound before the type check, but it is written only after the check
      // passes; an unknown type returns 0 and changes nothing.
      HIMAGELIST& Slot = WParam == TVSIL_STATE ? FStateImages : FImages;
      if (WParam != TVSIL_STATE && WParam != TVSIL_NORMAL) return 0;
      HIMAGELIST Old = Slot;
      Slot = reinterpret_cast<HIMAGELIST>(LParam);
      // Icon sizes affect the automatic row height and every label's left edge, so height, widest
      // width, top row and bars are all recomputed.
      UpdateItemHeight();
      FMaxWidth = 0;
      AfterRowsRemoved();
      ScheduleScrollBars();
      InvalidateAll();
      return reinterpret_cast<LRESULT>(Old);
    }
    case TVM_GETNEXTITEM: return reinterpret_cast<LRESULT>(NextItem(UINT(WParam), ItemOf(LParam)));
    case TVM_SELECTITEM: {
      const TIndex I = ItemOf(LParam);
      // A nonzero LParam that names no item fails. A zero LParam gives None, which clears the
      // caret or the drop highlight.
      if (LParam && I == None) return FALSE;
      switch (WParam) {
        case TVGN_CARET: return Select(I, TVC_UNKNOWN);
        case TVGN_DROPHILITE: SetDropHilite(I); return TRUE;
        case TVGN_FIRSTVISIBLE:
          // EnsureVisible also returns false when the item is already on screen, so failure falls
          // back to checking that the item sits in an expanded branch. Either way the item is then
          // scrolled to the top row, which ScrollToRow clamps to MaxTopRow.
          if (I == None || !EnsureVisible(I)) {
            if (I == None || !FItems.Visible(I)) return FALSE;
          }
          ScrollToRow(FItems.RowOf(I));
          return TRUE;
        default: return FALSE;
      }
    }
    case TVM_GETITEMA: return GetItem(reinterpret_cast<TVITEM*>(LParam));
    case TVM_SETITEMA: return SetItem(reinterpret_cast<const TVITEM*>(LParam));
    case TVM_EDITLABELA: return reinterpret_cast<LRESULT>(EditLabel(ItemOf(LParam)));
    case TVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(FEdit);
    case TVM_ENDEDITLABELNOW: return EndEdit(WParam != 0);
    // Counts only whole rows; a partly shown last row is left out.
    case TVM_GETVISIBLECOUNT: return FullRows();
    case TVM_HITTEST: {
      auto* Info = reinterpret_cast<TVHITTESTINFO*>(LParam);
      if (!Info) return 0;
      // HitTest sets the flags in place, and the stored handle is null when the point misses every
      // item.
      Info->hItem = HandleOf(HitTest(Info->pt, Info->flags));
      return reinterpret_cast<LRESULT>(Info->hItem);
    }
    case TVM_CREATEDRAGIMAGE: return reinterpret_cast<LRESULT>(CreateDragImage(ItemOf(LParam)));
    case TVM_SORTCHILDREN: {
      const TIndex P = ItemOf(LParam);
      // A null LParam or TVI_ROOT sorts the roots; a handle that names no item fails.
      if (P == None && LParam && reinterpret_cast<HTREEITEM>(LParam) != TVI_ROOT) return FALSE;
      return SortChildren(P, WParam != 0, nullptr, 0);
    }
    case TVM_SORTCHILDRENCB: {
      const auto* S = reinterpret_cast<const TVSORTCB*>(LParam);
      if (!S) return FALSE;
      const TIndex P = FItems.Find(S->hParent);
      // The parent is resolved by the same rule as TVM_SORTCHILDREN: null or TVI_ROOT for the
      // roots, an unknown handle fails.
      if (P == None && S->hParent && S->hParent != TVI_ROOT) return FALSE;
      return SortChildren(P, WParam != 0, S->lpfnCompare, S->lParam);
    }
    case TVM_ENSUREVISIBLE: {
      const TIndex I = ItemOf(LParam);
      return I != None && EnsureVisible(I);
    }
    case TVM_SETTOOLTIPS: {
      // Only the handle is swapped. The previous tip window is hidden and returned to the caller,
      // not destroyed here.
      HWND Old = FTip;
      HideTip();
      FTip = reinterpret_cast<HWND>(WParam);
      return reinterpret_cast<LRESULT>(Old);
    }
    case TVM_GETTOOLTIPS: return reinterpret_cast<LRESULT>(FTip);
    case TVM_SETITEMHEIGHT: {
      const int Old = FItemHeight;
      int H = int(INT_PTR(WParam));
      // -1 gives back automatic sizing from the font and icons.
      if (H == -1) {
        FItemHeightSet = false;
        UpdateItemHeight();
      } else {
        // An explicit height is at least 1. Odd heights above 1 are lowered to even unless
        // TVS_NONEVENHEIGHT is set, so 17 becomes 16; automatic heights round up instead.
        H = std::max(H, 1);
        if ((H & 1) && H > 1 && !(GetWindowLong(FWnd, GWL_STYLE) & TVS_NONEVENHEIGHT)) --H;
        FItemHeight = H;
        FItemHeightSet = true;
      }
      AfterRowsRemoved();
      ScheduleScrollBars();
      InvalidateAll();
      // Returns the height in force before the call.
      return Old;
    }
    case TVM_GETITEMHEIGHT: return FItemHeight;
    case TVM_SETBKCOLOR:
    case TVM_SETTEXTCOLOR: {
      COLORREF& Slot = Msg == TVM_SETBKCOLOR ? FBkColor : FTextColor;
      const COLORREF Old = Slot;
      Slot = COLORREF(LParam);
      InvalidateAll();
      // Colours go through int32 so an all-ones value comes back as -1 in a 64-bit LRESULT, the
      // same as on 32 bits.
      return LRESULT(LONG_PTR(std::int32_t(Old)));
    }
    case TVM_GETBKCOLOR: return LRESULT(LONG_PTR(std::int32_t(FBkColor)));
    case TVM_GETTEXTCOLOR: return LRESULT(LONG_PTR(std::int32_t(FTextColor)));
    case TVM_SETRIGHTCLICKSELECT: {
      const bool Old = FRightClickSelect;
      FRightClickSelect = WParam != 0;
      // Returns the previous setting as 0 or 1.
      return Old;
    }
    case TVM_GETRIGHTCLICKSELECT: return FRightClickSelect;
    case TVM_GETITEMPREFETCH: {
      auto* Into = reinterpret_cast<TVITEMPREFETCH*>(LParam);
      if (!Into) return FALSE;
      // The caller gets a function and this control's own item store, so what it reads stays valid
      // only while the control exists.
      Into->Prefetch = &TTreeItems::Prefetch;
      Into->Items = &FItems;
      return TRUE;
    }
    default: return DefWindowProc(FWnd, Msg, WParam, LParam);
  }
}

// --- Notifications

LRESULT TTreeViewCtl::Notify(NMHDR& Header, UINT Code) {
  // Fills the header from this window and its id, then sends synchronously. Without a parent the
  // result is 0, which never vetoes a selection or expand.
  Header.hwndFrom = FWnd;
  Header.idFrom = UINT_PTR(GetWindowLongPtr(FWnd, GWLP_ID));
  Header.code = Code;
  HWND Parent = GetParent(FWnd);
  if (!Parent) return 0;
  return SendMessage(Parent, WM_NOTIFY, Header.idFrom, reinterpret_cast<LPARAM>(&Header));
}

void TTreeViewCtl::FillItem(TVITEM& Item, TIndex I) const {
  // None yields an all-zero item with a null handle. A real item carries its handle, its full
  // 16-bit state and its lParam.
  Item = TVITEM{};
  if (I == None) return;
  Item.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  Item.hItem = HandleOf(I);
  Item.state = FItems[I].State;
  Item.stateMask = 0xFFFF;
  Item.lParam = FItems[I].Param;
}

// Every tree notification goes through here: the old and new items are described by FillItem, and
// the parent's reply is returned unchanged.
LRESULT TTreeViewCtl::NotifyTreeView(UINT Code, UINT Action, TIndex Old, TIndex New, TPoint Drag) {
  NMTREEVIEW N;
  N.action = Action;
  FillItem(N.itemOld, Old);
  FillItem(N.itemNew, New);
  N.ptDrag = Drag;
  return Notify(N.hdr, Code);
}

void TTreeViewCtl::GetDispInfo(TIndex I, UINT Mask, TVITEM& Answer, std::string& Text) {
  // Runs for every painted callback item: the answer goes to the stack, zeroed so that a handler that
  // leaves its text unterminated still yields a bounded string.
  char Buffer[1024] = {};
  // The handle is saved before the notification because the parent may delete or move items while
  // answering. The answer is read again by handle afterwards.
  TVDISPINFO D;
  FillItem(D.item, I);
  D.item.mask = Mask | TVIF_HANDLE;
  D.item.pszText = Buffer;
  D.item.cchTextMax = int(sizeof(Buffer));
  const HTREEITEM H = HandleOf(I);
  Notify(D.hdr, TVN_GETDISPINFO);
  Answer = D.item;
  Text.clear();
  // The handler may leave its text in the buffer, point pszText at its own string, or answer
  // LPSTR_TEXTCALLBACK, which counts as empty text.
  if (D.item.pszText == Buffer)
    Text.assign(Buffer, strnlen(Buffer, sizeof(Buffer)));
  else if (D.item.pszText && D.item.pszText != LPSTR_TEXTCALLBACK)
    Text = D.item.pszText;
  const TIndex Now = FItems.Find(H);
  // With TVIF_DI_SETITEM the answers are stored and no longer asked for. Example: an item whose
  // image is I_IMAGECALLBACK and whose answer is 4 keeps 4 from then on. This only happens if the
  // item still exists.
  if (!(D.item.mask & TVIF_DI_SETITEM) || Now == None) return;
  TTreeItems::TItem& Item = FItems[Now];
  if ((Mask & TVIF_TEXT) && Item.TextCallback) {
    Item.TextCallback = false;
    FItems.SetText(Now, Text);
  }
  if ((Mask & TVIF_IMAGE) && Item.Image == I_IMAGECALLBACK) Item.Image = D.item.iImage;
  if ((Mask & TVIF_SELECTEDIMAGE) && Item.SelectedImage == I_IMAGECALLBACK) Item.SelectedImage = D.item.iSelectedImage;
  // An answer that is still I_CHILDRENCALLBACK is stored as No, so it is not asked again.
  if ((Mask & TVIF_CHILDREN) && Item.Children == TTreeItems::TChildren::Callback)
    Item.Children = ChildrenFrom(D.item.cChildren == I_CHILDRENCALLBACK ? 0 : D.item.cChildren);
}

// --- Items

std::string TTreeViewCtl::ItemText(TIndex I) {
  // None yields empty text; stored text is returned without asking the parent.
  if (I == None) return {};
  if (!FItems[I].TextCallback) return FItems.Text(I);
  TVITEM Answer;
  std::string Text;
  GetDispInfo(I, TVIF_TEXT, Answer, Text);
  return Text;
}

// Only the one image field the caller needs is asked for, selected or normal.
int TTreeViewCtl::ItemImage(TIndex I, bool Selected) {
  const int Stored = Selected ? FItems[I].SelectedImage : FItems[I].Image;
  if (Stored != I_IMAGECALLBACK) return Stored;
  TVITEM Answer;
  std::string Text;
  GetDispInfo(I, Selected ? TVIF_SELECTEDIMAGE : TVIF_IMAGE, Answer, Text);
  return Selected ? Answer.iSelectedImage : Answer.iImage;
}

// Auto counts real children. Callback asks the parent on every call unless an earlier answer was
// stored with TVIF_DI_SETITEM.
bool TTreeViewCtl::HasChildren(TIndex I) {
  if (I == None) return false;
  switch (FItems[I].Children) {
    case TTreeItems::TChildren::Auto: return FItems[I].FirstChild != None;
    case TTreeItems::TChildren::No: return false;
    case TTreeItems::TChildren::Yes: return true;
    case TTreeItems::TChildren::Callback: {
      TVITEM Answer;
      std::string Text;
      GetDispInfo(I, TVIF_CHILDREN, Answer, Text);
      return Answer.cChildren > 0;
    }
  }
  return false;
}

// Returns the new item's handle, or 0 when the parent or the insert-after item is not valid.
LRESULT TTreeViewCtl::InsertItem(const TVINSERTSTRUCT* Insert) {
  if (!Insert) return 0;
  TIndex Parent = None;
  // Null and TVI_ROOT both mean a root item; a parent handle that names no item makes the insert
  // fail.
  if (Insert->hParent && Insert->hParent != TVI_ROOT) {
    Parent = FItems.Find(Insert->hParent);
    if (Parent == None) return 0;
  }
  const TVITEM& V = Insert->item;
  // A callback item keeps empty stored text and gets its text from the parent when it is shown.
  const bool Callback = (V.mask & TVIF_TEXT) && V.pszText == LPSTR_TEXTCALLBACK;
  std::string Text;
  if ((V.mask & TVIF_TEXT) && V.pszText && !Callback) Text = V.pszText;

  TIndex Prev;
  const HTREEITEM After = Insert->hInsertAfter;
  // TVI_FIRST puts the item before all its siblings; null and TVI_LAST put it after the last one.
  if (After == TVI_FIRST) {
    Prev = None;
  } else if (!After || After == TVI_LAST) {
    Prev = FItems[Parent].LastChild;
  } else if (After == TVI_SORT) {
    Prev = FItems[Parent].LastChild;
    if (!Callback)
      for (TIndex C = FItems[Parent].FirstChild; C != None; C = FItems[C].Next)
        if (AnsiCompareText(Text, ItemText(C)) < 0) {
          Prev = FItems[C].Prev;
          break;
        }
  } else {
    Prev = FItems.Find(After);
    // An explicit insert-after item must be a live sibling under the same parent.
    if (Prev == None || FItems[Prev].Parent != Parent || FItems[Prev].Detached) return 0;
  }

  const TIndex I = FItems.Insert(Parent, Prev);
  TTreeItems::TItem& Item = FItems[I];
  FItems.SetText(I, std::move(Text));
  Item.TextCallback = Callback;
  if (V.mask & TVIF_IMAGE) Item.Image = V.iImage;
  if (V.mask & TVIF_SELECTEDIMAGE) Item.SelectedImage = V.iSelectedImage;
  if (V.mask & TVIF_PARAM) Item.Param = V.lParam;
  if (V.mask & TVIF_CHILDREN) Item.Children = ChildrenFrom(V.cChildren);
  if (V.mask & TVIF_STATE) {
    // The expanded bit is applied through SetExpanded so the item store can keep its row counts.
    // The drop highlight goes through SetDropHilite so only one item holds it at a time.
    Item.State = std::uint16_t((V.state & V.stateMask) & ~UINT(TVIS_EXPANDED));
    if (V.state & V.stateMask & TVIS_EXPANDED) FItems.SetExpanded(I, true);
    if (Item.State & TVIS_DROPHILITED) {
      Item.State &= ~UINT(TVIS_DROPHILITED);
      SetDropHilite(I);
    }
  }
  // A real child overrides an explicit "no children".
  if (Parent != None && FItems[Parent].Children == TTreeItems::TChildren::No)
    FItems[Parent].Children = TTreeItems::TChildren::Auto;

  // Rows are counted and repainted only when every ancestor is expanded.
  if (FItems.Visible(I)) {
    RowsInserted(I, 1);
    InvalidateSiblingLines(I);
  }
  if (Parent != None && FItems[Parent].FirstChild == I && FItems[Parent].LastChild == I)
    InvalidateItem(Parent);  // its button appears
  return reinterpret_cast<LRESULT>(HandleOf(I));
}

// Before an item's TVN_DELETEITEM goes out, every pointer the control keeps to it is cleared: drop
// highlight, hot item, press, pending edit timer and tooltip.
void TTreeViewCtl::ReleaseItem(TIndex I) {
  const HTREEITEM H = HandleOf(I);
  if (FDropHilite == I) FDropHilite = None;
  if (FHot == I) FHot = None;
  if (FPressItem == H) CancelPress();
  if (FEditPending == H) {
    KillTimer(FWnd, TimerEdit);
    FEditPending = nullptr;
  }
  if (FTipItem == H) {
    HideTip();
    FTipItem = nullptr;
  }
}

bool TTreeViewCtl::DeleteItem(TIndex I) {
  // Inside is true for the item being deleted and for anything below it.
  auto Inside = [&](TIndex X) { return X != None && (X == I || FItems.IsAncestor(I, X)); };
  // A label edit inside the subtree is cancelled first. Handlers run during this, so the control
  // and the item are checked again before going on.
  if (FEditItem && Inside(FItems.Find(FEditItem))) EndEdit(true);
  if (!Alive() || !FItems[I].Alive) return false;
  const HTREEITEM H = HandleOf(I);
  if (Inside(FCaret)) {
    // The selection moves to the next sibling, else the previous one, else the parent. A lone root
    // gives None, which clears the selection. If a handler vetoes the change, the caret is dropped
    // without any notification.
    TIndex Next = FItems[I].Next != None ? FItems[I].Next : FItems[I].Prev != None ? FItems[I].Prev : FItems[I].Parent;
    if (!Select(Next, TVC_UNKNOWN) && Alive()) {
      if (FCaret != None) FItems[FCaret].State &= ~UINT(TVIS_SELECTED);
      FCaret = None;
    }
    if (!Alive()) return false;
    I = FItems.Find(H);
    if (I == None) return true;  // a handler deleted it meanwhile
  }

  const TIndex Parent = FItems[I].Parent;
  bool TopInside = false;
  TIndex NewTop = FTop;
  // With the top row inside the deleted subtree, the new top is the first item after the subtree,
  // found by climbing to the first ancestor with a next sibling, or else the item just before the
  // subtree. Example: roots A(B(C)) and D with C at the top; deleting B makes D the new top.
  // Otherwise a subtree lying above the top lowers FTopRow by its row count.
  if (FItems.Visible(I)) {
    TopInside = Inside(FTop);
    if (TopInside) {
      // The first item after the subtree, or the one before it.
      NewTop = None;
      for (TIndex J = I; J != None; J = FItems[J].Parent)
        if (FItems[J].Next != None) {
          NewTop = FItems[J].Next;
          break;
        }
      if (NewTop == None) NewTop = FItems.PrevVisible(I);
      InvalidateAll();
    } else {
      if (FTop != None && FItems.CompareOrder(I, FTop) < 0) FTopRow -= FItems.Rows(I);
      InvalidateFrom(I);
      InvalidateSiblingLines(I);
    }
  }
  // Detach returns the handles in announcement order. The top row is computed only after this,
  // because RowOf counts the remaining rows.
  const std::vector<HTREEITEM> Order = FItems.Detach(I);
  if (TopInside) {
    FTop = NewTop;
    FTopRow = NewTop == None ? 0 : FItems.RowOf(NewTop);
  }
  ScheduleScrollBars();
  // Children are announced before their parent; each stays answerable until its own announcement ends.
  for (HTREEITEM Gone : Order) {
    // Each handle is looked up again because a handler may already have freed it. Each item is
    // freed only after its own notification returns.
    const TIndex G = FItems.Find(Gone);
    if (G == None) continue;
    ReleaseItem(G);
    NotifyTreeView(TVN_DELETEITEM, 0, G, None);
    if (!Alive()) return false;
    FItems.Free(FItems.Find(Gone));
  }
  // A parent that lost its last child is repainted so its button disappears.
  if (Parent != None && FItems[Parent].Alive && FItems[Parent].FirstChild == None) InvalidateItem(Parent);
  AfterRowsRemoved();
  return true;
}

// Clears the whole tree. Selection notifications are sent only when NotifySelection is set;
// TVN_DELETEITEM is sent for every item either way.
void TTreeViewCtl::DeleteAll(bool NotifySelection) {
  EndEdit(true);
  if (!Alive()) return;
  HideTip();
  FTipItem = nullptr;
  CancelPress();
  if (FEditPending) {
    KillTimer(FWnd, TimerEdit);
    FEditPending = nullptr;
  }
  // A veto of this selection change does not matter: the next lines clear the caret regardless.
  if (FCaret != None && NotifySelection) {
    Select(None, TVC_UNKNOWN);
    if (!Alive()) return;
  }
  if (FCaret != None) FItems[FCaret].State &= ~UINT(TVIS_SELECTED);
  FCaret = FDropHilite = FHot = None;
  std::vector<HTREEITEM> All;
  All.reserve(FItems.Count());
  // Every root is detached before any notification, so handlers see an empty tree.
  while (FItems.FirstRoot() != None) {
    std::vector<HTREEITEM> Part = FItems.Detach(FItems.FirstRoot());
    All.insert(All.end(), Part.begin(), Part.end());
  }
  FTop = None;
  FTopRow = 0;
  FScrollX = 0;
  FMaxWidth = 0;
  for (HTREEITEM Gone : All) {
    const TIndex G = FItems.Find(Gone);
    if (G == None) continue;
    NotifyTreeView(TVN_DELETEITEM, 0, G, None);
    if (!Alive()) return;
    FItems.Free(FItems.Find(Gone));
  }
  // The store is cleared only if no handler added roots during the notifications; if one did, the
  // first of them becomes the top.
  if (FItems.FirstRoot() == None) FItems.Clear();
  FTop = FItems.FirstRoot();
  InvalidateAll();
  ScheduleScrollBars();
}

// Text goes through ItemText, so a callback item's text is asked for. The image fields return
// stored values, which may be I_IMAGECALLBACK. A stateMask of zero returns every state bit.
BOOL TTreeViewCtl::GetItem(TVITEM* V) {
  if (!V) return FALSE;
  const TIndex I = FItems.Find(V->hItem);
  if (I == None) return FALSE;
  const TTreeItems::TItem& Item = FItems[I];
  if (V->mask & TVIF_TEXT) CopyText(ItemText(I), V->pszText, V->cchTextMax);
  if (V->mask & TVIF_IMAGE) V->iImage = Item.Image;
  if (V->mask & TVIF_SELECTEDIMAGE) V->iSelectedImage = Item.SelectedImage;
  if (V->mask & TVIF_PARAM) V->lParam = Item.Param;
  if (V->mask & TVIF_STATE) V->state = Item.State & (V->stateMask ? V->stateMask : 0xFFFFu);
  if (V->mask & TVIF_CHILDREN) {
    switch (Item.Children) {
      case TTreeItems::TChildren::Auto: V->cChildren = Item.FirstChild != None ? 1 : 0; break;
      case TTreeItems::TChildren::No: V->cChildren = 0; break;
      case TTreeItems::TChildren::Yes: V->cChildren = 1; break;
      case TTreeItems::TChildren::Callback: V->cChildren = I_CHILDRENCALLBACK; break;
    }
  }
  return TRUE;
}

// Only the fields named in mask change, and the item's row is repainted afterwards.
BOOL TTreeViewCtl::SetItem(const TVITEM* V) {
  if (!V) return FALSE;
  const TIndex I = FItems.Find(V->hItem);
  if (I == None) return FALSE;
  TTreeItems::TItem& Item = FItems[I];
  if (V->mask & TVIF_TEXT) {
    // LPSTR_TEXTCALLBACK switches the item to callback text with an empty stored text; a null
    // pointer also stores empty text.
    Item.TextCallback = V->pszText == LPSTR_TEXTCALLBACK;
    FItems.SetText(I, V->pszText && !Item.TextCallback ? V->pszText : "");
  }
  if (V->mask & TVIF_IMAGE) Item.Image = V->iImage;
  if (V->mask & TVIF_SELECTEDIMAGE) Item.SelectedImage = V->iSelectedImage;
  if (V->mask & TVIF_PARAM) Item.Param = V->lParam;
  if (V->mask & TVIF_CHILDREN) Item.Children = ChildrenFrom(V->cChildren);
  if (V->mask & TVIF_STATE) {
    const UINT Mask = V->stateMask;
    // New takes the masked bits from the caller and the rest from the item. Changed holds the bits
    // that actually differ.
    const UINT New = (Item.State & ~Mask) | (V->state & Mask);
    const UINT Changed = Item.State ^ New;
    if (Changed & TVIS_BOLD) FItems.SetTextWidth(I, -1);  // measured in the other weight
    // The expanded and drop-highlighted bits keep their old values here. The calls below apply
    // them, so the item store and FDropHilite stay in step. Example: a state mask of TVIS_EXPANDED
    // with state 0 on an expanded item collapses it silently, with no TVN_ITEMEXPANDING.
    Item.State = std::uint16_t((New & ~UINT(TVIS_EXPANDED | TVIS_DROPHILITED)) | (Item.State & (TVIS_EXPANDED | TVIS_DROPHILITED)));
    if (Changed & TVIS_DROPHILITED) SetDropHilite((New & TVIS_DROPHILITED) ? I : None);
    if (Changed & TVIS_EXPANDED) SetExpandedState(I, New & TVIS_EXPANDED);
  }
  InvalidateItem(I);
  return TRUE;
}

// Root, caret, drop highlight, first visible and last visible ignore I. With no item only
// TVGN_CHILD answers, with the first root.
HTREEITEM TTreeViewCtl::NextItem(UINT Code, TIndex I) {
  switch (Code) {
    case TVGN_ROOT: return HandleOf(FItems.FirstRoot());
    case TVGN_CARET: return HandleOf(FCaret);
    case TVGN_DROPHILITE: return HandleOf(FDropHilite);
    case TVGN_FIRSTVISIBLE: return HandleOf(FTop);
    case TVGN_LASTVISIBLE: return HandleOf(FItems.LastVisible());
    default: break;
  }
  if (I == None) return Code == TVGN_CHILD ? HandleOf(FItems.FirstRoot()) : nullptr;
  const TTreeItems::TItem& Item = FItems[I];
  switch (Code) {
    // A detached item reports no siblings. The visible-order codes answer only for items in
    // expanded branches.
    case TVGN_NEXT: return Item.Detached ? nullptr : HandleOf(Item.Next);
    case TVGN_PREVIOUS: return Item.Detached ? nullptr : HandleOf(Item.Prev);
    case TVGN_PARENT: return HandleOf(Item.Parent);
    case TVGN_CHILD: return HandleOf(Item.FirstChild);
    case TVGN_NEXTVISIBLE: return FItems.Visible(I) ? HandleOf(FItems.NextVisible(I)) : nullptr;
    case TVGN_PREVIOUSVISIBLE: return FItems.Visible(I) ? HandleOf(FItems.PrevVisible(I)) : nullptr;
    default: return nullptr;
  }
}

// --- Expanding

void TTreeViewCtl::SetExpandedState(TIndex I, bool Expand) {
  // Changes the expanded state without sending any notification. A caret inside a collapsed branch
  // moves to the collapsed item, also without notification.
  if (FItems.Expanded(I) == Expand) return;
  // For an item in a collapsed branch only the flag changes; no rows are on screen, so nothing is
  // counted or repainted.
  if (!FItems.Visible(I)) {
    if (!Expand && FCaret != None && FItems.IsAncestor(I, FCaret)) {
      FItems[FCaret].State &= ~UINT(TVIS_SELECTED);
      FCaret = I;
      FItems[I].State |= TVIS_SELECTED;
    }
    FItems.SetExpanded(I, Expand);
    return;
  }
  if (Expand) {
    FItems.SetExpanded(I, true);
    InvalidateItem(I);
    // Expanding adds the item's child rows right after it, starting at its first child.
    if (FItems[I].ChildRows) RowsInserted(FItems[I].FirstChild, FItems[I].ChildRows);
    return;
  }
  // The selection may not hide inside a collapsed item: it moves to the item, silently here.
  if (FCaret != None && FItems.IsAncestor(I, FCaret)) {
    InvalidateItem(FCaret);
    FItems[FCaret].State &= ~UINT(TVIS_SELECTED);
    FCaret = I;
    FItems[I].State |= TVIS_SELECTED;
  }
  const std::uint32_t Count = FItems[I].ChildRows;
  const bool TopInside = FTop != None && FItems.IsAncestor(I, FTop);
  // The check runs before SetExpanded while the child rows still count. Example: an item at row 2
  // with 5 child rows and FTopRow 20 leaves FTopRow at 15.
  if (!TopInside && Count && FTop != None && FItems.CompareOrder(I, FTop) < 0) FTopRow -= Count;
  if (TopInside)
    InvalidateAll();
  else
    InvalidateFrom(I);
  FItems.SetExpanded(I, false);
  if (TopInside) {
    // With the top inside the collapsed branch, the collapsed item becomes the top.
    FTop = I;
    FTopRow = FItems.RowOf(I);
  }
  AfterRowsRemoved();
  ScheduleScrollBars();
}

// TVE_TOGGLE picks the opposite of the current state. User actions always notify; programmatic
// ones notify only until the item has once been expanded. A nonzero reply to TVN_ITEMEXPANDING
// vetoes the change.
bool TTreeViewCtl::Expand(TIndex I, UINT Code, bool User) {
  if (I == None) return false;
  UINT Action = Code & TVE_TOGGLE;
  if (Action == TVE_TOGGLE) Action = FItems.Expanded(I) ? TVE_COLLAPSE : TVE_EXPAND;
  const bool Reset = (Code & TVE_COLLAPSERESET) && Action == TVE_COLLAPSE;
  const HTREEITEM H = HandleOf(I);
  const bool Announce = User || !(FItems[I].State & TVIS_EXPANDEDONCE);
  if (Action == TVE_EXPAND) {
    // Nothing happens for an expanded item or for one without children; an item whose children
    // come from a callback asks the parent here.
    if (FItems.Expanded(I) || !HasChildren(I)) return false;
    if (Announce && NotifyTreeView(TVN_ITEMEXPANDING, TVE_EXPAND, None, I)) return false;
    if (!Alive() || (I = FItems.Find(H)) == None) return false;
    SetExpandedState(I, true);
    FItems[I].State |= TVIS_EXPANDEDONCE;
    if (User && FItems.Visible(I) && FItems[I].ChildRows) {
      // Show as many of the new children as fit, the item itself staying in view.
      const long long ItemRow = RowFromTop(I);
      const long long LastRow = ItemRow + FItems[I].ChildRows;
      const int Full = std::max(FullRows(), 1);
      if (LastRow >= Full) ScrollToRow(FTopRow + std::min(LastRow - Full + 1, ItemRow));
    }
    if (Announce) NotifyTreeView(TVN_ITEMEXPANDED, TVE_EXPAND, None, I);
    return true;
  }
  if (Action != TVE_COLLAPSE) return false;
  // TVE_COLLAPSERESET lets an item that is already collapsed be reset.
  if (!FItems.Expanded(I) && !Reset) return false;
  const UINT Notified = Reset ? UINT(TVE_COLLAPSE | TVE_COLLAPSERESET) : UINT(TVE_COLLAPSE);
  if (Announce && NotifyTreeView(TVN_ITEMEXPANDING, Notified, None, I)) return false;
  if (!Alive() || (I = FItems.Find(H)) == None) return false;
  // A user collapse with the caret inside moves the selection to the item, with the usual
  // notifications, before the rows go.
  if (User && FCaret != None && FItems.IsAncestor(I, FCaret)) {
    Select(I, TVC_UNKNOWN);
    if (!Alive() || (I = FItems.Find(H)) == None) return false;
  }
  SetExpandedState(I, false);
  if (Reset) {
    // Children are deleted one at a time, each with its own notification. EXPANDEDONCE is cleared
    // so the next expansion is announced again.
    while (FItems[I].FirstChild != None) {
      if (!DeleteItem(FItems[I].FirstChild) || !Alive()) return false;
      if ((I = FItems.Find(H)) == None) return false;
    }
    FItems[I].State &= ~UINT(TVIS_EXPANDEDONCE);
  }
  if (Announce) NotifyTreeView(TVN_ITEMEXPANDED, Notified, None, I);
  return true;
}

// Expands Top and everything below it in preorder, as user actions. The walk climbs back up until
// it returns to Top, so Top's siblings are never visited.
void TTreeViewCtl::ExpandAllBelow(TIndex Top) {
  const HTREEITEM TopHandle = HandleOf(Top);
  TIndex J = Top;
  while (J != None) {
    const HTREEITEM H = HandleOf(J);
    Expand(J, TVE_EXPAND, true);
    // After each expansion both handles are looked up again, because handlers may have deleted or
    // moved items.
    if (!Alive() || (Top = FItems.Find(TopHandle)) == None || (J = FItems.Find(H)) == None) return;
    if (FItems[J].FirstChild != None) {
      J = FItems[J].FirstChild;
      continue;
    }
    for (;;) {
      if (J == Top) return;
      if (FItems[J].Next != None) {
        J = FItems[J].Next;
        break;
      }
      J = FItems[J].Parent;
    }
  }
}

// --- Selection

bool TTreeViewCtl::Select(TIndex I, UINT Action) {
  // Selecting the current item only scrolls it into view and sends nothing.
  if (I == FCaret) {
    if (I != None) EnsureVisible(I);
    return true;
  }
  const HTREEITEM H = HandleOf(I);
  // A nonzero reply to TVN_SELCHANGING vetoes the change. The new item is then looked up again in
  // case the handler deleted it.
  if (NotifyTreeView(TVN_SELCHANGING, Action, FCaret, I)) return false;
  if (!Alive()) return false;
  if (H && (I = FItems.Find(H)) == None) return false;
  const TIndex Old = FCaret;
  if (Old != None) {
    FItems[Old].State &= ~UINT(TVIS_SELECTED);
    InvalidateItem(Old);
  }
  FCaret = I;
  if (I != None) {
    FItems[I].State |= TVIS_SELECTED;
    // EnsureVisible may expand ancestors and run handlers, so the control and the item are checked
    // once more before repainting.
    EnsureVisible(I);
    if (!Alive()) return false;
    if ((I = FItems.Find(H)) == None) return false;
    InvalidateItem(I);
  }
  const HTREEITEM OldHandle = HandleOf(Old);
  // The old item is found again by handle, so SELCHANGED describes it as None if it was deleted
  // meanwhile.
  NotifyTreeView(TVN_SELCHANGED, Action, FItems.Find(OldHandle), I);
  return true;
}

// At most one item is drop-highlighted; moving the highlight clears the previous item's bit.
void TTreeViewCtl::SetDropHilite(TIndex I) {
  if (I == FDropHilite) return;
  if (FDropHilite != None) {
    FItems[FDropHilite].State &= ~UINT(TVIS_DROPHILITED);
    InvalidateItem(FDropHilite);
  }
  FDropHilite = I;
  if (I != None) {
    FItems[I].State |= TVIS_DROPHILITED;
    InvalidateItem(I);
  }
  if (FCaret != None) InvalidateItem(FCaret);  // the selection hides while something is drop-highlighted
}

// A caller's comparator sees the items' lParam values. The default order compares texts ignoring
// case, asking callback items for their text while sorting. FTopRow is recomputed because the top
// item's row may have moved.
bool TTreeViewCtl::SortChildren(TIndex Parent, bool Recurse, PFNTVCOMPARE Compare, LPARAM SortParam) {
  if (Compare) {
    FItems.SortChildren(Parent, Recurse, [&](TIndex A, TIndex B) {
      return Compare(FItems[A].Param, FItems[B].Param, SortParam) < 0;
    });
  } else {
    FItems.SortChildren(Parent, Recurse, [&](TIndex A, TIndex B) {
      if (FItems[A].TextCallback || FItems[B].TextCallback) return AnsiCompareText(ItemText(A), ItemText(B)) < 0;
      return AnsiCompareText(FItems.Text(A), FItems.Text(B)) < 0;
    });
  }
  if (FTop != None) FTopRow = FItems.RowOf(FTop);
  InvalidateAll();
  ScheduleScrollBars();
  return true;
}

// --- Layout

int TTreeViewCtl::FullRows() const noexcept {
  TRect R;
  GetClientRect(FWnd, &R);
  return std::max(R.Height(), 0) / FItemHeight;
}

// Counts a partly shown last row too, so a height of 100 with 16-pixel rows gives 7.
int TTreeViewCtl::PartialRows() const noexcept {
  TRect R;
  GetClientRect(FWnd, &R);
  return (std::max(R.Height(), 0) + FItemHeight - 1) / FItemHeight;
}

// At least one row is treated as visible. Example: 50 rows with 6 full rows gives 44; fewer rows
// than fit gives 0.
std::uint32_t TTreeViewCtl::MaxTopRow() const noexcept {
  const std::uint32_t Total = FItems.TotalRows();
  const auto Full = std::uint32_t(std::max(FullRows(), 1));
  return Total > Full ? Total - Full : 0;
}

// Walks from the top item for at most PartialRows steps, so its cost follows the window's height.
// It returns -1 for items off screen.
int TTreeViewCtl::ScreenRow(TIndex I) const noexcept {
  if (I == None) return -1;
  TIndex J = FTop;
  const int Rows = PartialRows();
  for (int R = 0; R < Rows && J != None; ++R, J = FItems.NextVisible(J))
    if (J == I) return R;
  return -1;
}

// Rows below the top item, negative above it. The store's row numbers are used only when the item
// is off screen.
long long TTreeViewCtl::RowFromTop(TIndex I) const noexcept {
  const int R = ScreenRow(I);
  if (R >= 0) return R;
  return (long long)FItems.RowOf(I) - (long long)FTopRow;
}

TRect TTreeViewCtl::RowRect(int Row) const noexcept {
  TRect C;
  GetClientRect(FWnd, &C);
  return {0, Row * FItemHeight, C.Right, (Row + 1) * FItemHeight};
}

// One indent per level, plus one more when root items get lines or buttons, minus the horizontal
// scroll. Example: indent 19, a root column, level 1 and FScrollX 10 gives (1+1)*19-10 = 28.
int TTreeViewCtl::ItemIndentLeft(TIndex I) const noexcept {
  const DWORD Style = DWORD(GetWindowLong(FWnd, GWL_STYLE));
  const bool RootColumn = (Style & TVS_LINESATROOT) && (Style & (TVS_HASLINES | TVS_HASBUTTONS));
  return int(FItems.Level(I) + (RootColumn ? 1 : 0)) * FIndent - FScrollX;
}

TTreeViewCtl::TItemGeometry TTreeViewCtl::Geometry(TIndex I, int Row, HDC MeasureDC) {
  TItemGeometry G;
  G.Row = RowRect(Row);
  int X = ItemIndentLeft(I);
  G.ButtonCenter = X - FIndent / 2;
  const int Top = G.Row.Top, H = FItemHeight;
  // The state image index is the state bits from bit 12 up; zero means none. Absent images give
  // zero-width rectangles, so later parts start at the same X.
  const UINT StateIndex = (FItems[I].State & TVIS_STATEIMAGEMASK) >> 12;
  int W = 0, IH = 0;
  if (FStateImages && StateIndex > 0 && ImageList_GetIconSize(FStateImages, &W, &IH)) {
    G.StateImage = {X, Top + (H - IH) / 2, X + W, Top + (H - IH) / 2 + IH};
    X += W;
  } else {
    G.StateImage = {X, Top, X, Top + H};
  }
  if (FImages && ImageList_GetIconSize(FImages, &W, &IH)) {
    G.Image = {X, Top + (H - IH) / 2, X + W, Top + (H - IH) / 2 + IH};
    X += W;
  } else {
    G.Image = {X, Top, X, Top + H};
  }
  G.Text = ItemText(I);
  // A DC passed in is measured directly; otherwise TextWidth's cached widths are used. The label
  // is 4 pixels wider than the text.
  if (MeasureDC) {
    TSize S;
    GetTextExtentPoint32(MeasureDC, G.Text.data(), int(G.Text.size()), &S);
    G.TextWidth = S.cx;
  } else {
    G.TextWidth = TextWidth(I, G.Text);
  }
  G.Label = {X, Top, X + G.TextWidth + 4, Top + H};
  return G;
}

namespace {

// Tells apart the texts (and faces) a callback item's width was measured for: FNV-1a over the text,
// the weight folded in.
std::uint32_t WidthKey(const std::string& Text, bool Bold) noexcept {
  std::uint32_t H = Bold ? 0x9E3779B9u : 2166136261u;
  for (const char C : Text) H = (H ^ static_cast<unsigned char>(C)) * 16777619u;
  return H ^ std::uint32_t(Text.size());
}

}  // namespace

int TTreeViewCtl::TextWidth(TIndex I, const std::string& Text) {
  const TTreeItems::TItem& Item = FItems[I];
  const bool Bold = Item.State & TVIS_BOLD;
  // A stored-text item caches one width; a callback item caches its width under a key, so a
  // different answer or weight is measured afresh.
  const std::uint32_t Key = Item.TextCallback ? WidthKey(Text, Bold) : 0;
  const int Known = Item.TextCallback ? FItems.CallbackWidth(I, Key) : FItems.TextWidth(I);
  // A negative cached value means not yet measured.
  if (Known >= 0) return Known;
  SelectObject(FMeasureDC, Bold ? BoldFont() : Font());
  TSize S;
  GetTextExtentPoint32(FMeasureDC, Text.data(), int(Text.size()), &S);
  if (Item.TextCallback)
    FItems.SetCallbackWidth(I, Key, S.cx);
  else
    FItems.SetTextWidth(I, S.cx);
  return S.cx;
}

void TTreeViewCtl::ResetTextWidths() {
  FItems.ResetTextWidths();
  FMaxWidth = 0;
}

// An explicit height set by TVM_SETITEMHEIGHT is kept as it is. Otherwise the height is the text
// height plus 3, at least as tall as either icon, rounded up to even unless TVS_NONEVENHEIGHT.
// Example: tmHeight 13 gives 16, tmHeight 14 gives 18.
void TTreeViewCtl::UpdateItemHeight() {
  if (FItemHeightSet) return;
  SelectObject(FMeasureDC, Font());
  TEXTMETRIC TM;
  GetTextMetrics(FMeasureDC, &TM);
  int H = TM.tmHeight + 3;
  int W = 0, IH = 0;
  if (FImages && ImageList_GetIconSize(FImages, &W, &IH)) H = std::max(H, IH);
  if (FStateImages && ImageList_GetIconSize(FStateImages, &W, &IH)) H = std::max(H, IH);
  if ((H & 1) && !(GetWindowLong(FWnd, GWL_STYLE) & TVS_NONEVENHEIGHT)) ++H;
  FItemHeight = std::max(H, 1);
}

bool TTreeViewCtl::GetItemRect(TIndex I, bool TextOnly, TRect& R) {
  if (!FItems.Visible(I)) return false;
  const long long Row = RowFromTop(I);
  // Rows far outside the window are refused; within this range row times height stays inside int
  // for heights up to 64.
  if (Row < INT_MIN / 64 || Row > INT_MAX / 64) return false;
  const TItemGeometry G = Geometry(I, int(Row));
  R = TextOnly ? G.Label : G.Row;
  return true;
}

TTreeViewCtl::TIndex TTreeViewCtl::HitTest(TPoint P, UINT& Flags) {
  TRect C;
  GetClientRect(FWnd, &C);
  Flags = 0;
  // Outside points may carry two flags, such as left and above, and return no item.
  if (P.X < 0) Flags |= TVHT_TOLEFT;
  if (P.X >= C.Right) Flags |= TVHT_TORIGHT;
  if (P.Y < 0) Flags |= TVHT_ABOVE;
  if (P.Y >= C.Bottom) Flags |= TVHT_BELOW;
  if (Flags) return None;
  const int Row = P.Y / FItemHeight;
  TIndex J = FTop;
  for (int R = 0; R < Row && J != None; ++R) J = FItems.NextVisible(J);
  // A point below the last item gets TVHT_NOWHERE.
  if (J == None) {
    Flags = TVHT_NOWHERE;
    return None;
  }
  const TItemGeometry G = Geometry(J, Row);
  const DWORD Style = DWORD(GetWindowLong(FWnd, GWL_STYLE));
  const int Left = G.StateImage.Left;
  if (P.X < Left) {
    // The button zone is the one indent left of the state image. It counts only with
    // TVS_HASBUTTONS, an item that has children, and a button column, which child items always
    // have and roots have with a root column.
    const bool ButtonColumn = FItems[J].Parent != None || ((Style & TVS_LINESATROOT) && (Style & (TVS_HASLINES | TVS_HASBUTTONS)));
    if ((Style & TVS_HASBUTTONS) && ButtonColumn && P.X >= Left - FIndent && HasChildren(J))
      Flags = TVHT_ONITEMBUTTON;
    else
      Flags = TVHT_ONITEMINDENT;
  } else if (P.X < G.StateImage.Right) {
    Flags = TVHT_ONITEMSTATEICON;
  } else if (P.X < G.Image.Right) {
    Flags = TVHT_ONITEMICON;
  } else if (P.X < G.Label.Right) {
    Flags = TVHT_ONITEMLABEL;
  } else {
    Flags = TVHT_ONITEMRIGHT;
  }
  return J;
}

// --- Rows appearing and disappearing, scrolling

void TTreeViewCtl::RowsInserted(TIndex First, std::uint32_t Count) {
  // The first row ever shown makes the first root the top. Example: 3 rows inserted above a top at
  // row 10 move FTopRow to 13, and the screen is unchanged.
  if (!Count) return;
  if (FTop == None) {
    FTop = FItems.FirstRoot();
    FTopRow = 0;
  } else if (FItems.CompareOrder(First, FTop) < 0) {
    FTopRow += Count;  // the view keeps showing the same items
  }
  InvalidateFrom(First);
  ScheduleScrollBars();
}

// Pulls the top back when removals left fewer rows below it than the window can show.
void TTreeViewCtl::AfterRowsRemoved() {
  if (FTop == None) {
    FTop = FItems.FirstRoot();
    FTopRow = 0;
  }
  if (FTop != None && FTopRow > MaxTopRow()) ScrollToRow(MaxTopRow());
  ScheduleScrollBars();
}

void TTreeViewCtl::ScrollToRow(long long Row) {
  Row = std::clamp<long long>(Row, 0, MaxTopRow());
  if (FTop == None || Row == FTopRow) return;
  const long long Delta = Row - FTopRow;
  TIndex J = FTop;
  // Short moves walk the visible list from the current top; long ones ask the store for the item
  // at the row.
  if (std::llabs(Delta) <= 4096) {
    for (long long K = 0; K < Delta && J != None; ++K) J = FItems.NextVisible(J);
    for (long long K = 0; K > Delta && J != None; --K) J = FItems.PrevVisible(J);
  } else {
    J = FItems.ItemAtRow(std::uint32_t(Row));
  }
  if (J == None) return;
  EndEdit(false);
  HideTip();
  FTop = J;
  FTopRow = std::uint32_t(Row);
  if (FRedraw) {
    // Pixels are moved only when no repaint is pending and the move is shorter than the screen.
    // Otherwise everything is repainted.
    const bool Pending = GetUpdateRect(FWnd, nullptr, FALSE);
    if (!Pending) FInvalid.Forget();
    if (!Pending && std::llabs(Delta) < PartialRows() && IsWindowVisible(FWnd)) {
      ScrollWindowEx(FWnd, 0, int(-Delta * FItemHeight), nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
      if (Delta > 0) {
        // Only rows wholly inside the uncovered strip count as invalid: a row it cuts keeps its old top
        // half and must still be invalidated when it changes.
        TRect C;
        GetClientRect(FWnd, &C);
        // Example: height 100, rows of 16, moving down 2 rows uncovers from 68; row 4 spans 64 to
        // 80 and is cut, so row 5 is recorded as the first invalid row.
        const int Uncovered = C.Bottom - int(Delta) * FItemHeight;
        FInvalid.Set(FWnd, std::max(0, (Uncovered + FItemHeight - 1) / FItemHeight));
      }
    } else {
      InvalidateAll();
    }
  }
  ScheduleScrollBars();
}

// Clamps to 0 through the widest label minus the client width, and ends any label edit before
// moving.
void TTreeViewCtl::ScrollHorizontal(int X) {
  TRect C;
  GetClientRect(FWnd, &C);
  X = std::clamp(X, 0, std::max(0, FMaxWidth - C.Width()));
  if (X == FScrollX) return;
  EndEdit(false);
  HideTip();
  FScrollX = X;
  InvalidateAll();
  ScheduleScrollBars();
}

bool TTreeViewCtl::EnsureVisible(TIndex I) {
  const HTREEITEM H = HandleOf(I);
  // Collapsed ancestors are collected innermost first and expanded outermost first. These are
  // programmatic expansions, so each notifies only the first time.
  std::vector<HTREEITEM> Closed;
  for (TIndex P = FItems[I].Parent; P != None; P = FItems[P].Parent)
    if (!FItems.Expanded(P)) Closed.push_back(HandleOf(P));
  for (auto It = Closed.rbegin(); It != Closed.rend(); ++It) {
    const TIndex P = FItems.Find(*It);
    if (P != None) Expand(P, TVE_EXPAND, false);
    if (!Alive()) return false;
  }
  if ((I = FItems.Find(H)) == None || !FItems.Visible(I)) return false;
  const int Row = ScreenRow(I);
  const int Full = std::max(FullRows(), 1);
  // An item already fully on screen leaves the view as it is and returns false. A scroll returns
  // true only when no ancestor had to be expanded.
  if (Row >= 0 && Row < Full) return false;
  if (Row < 0 && FItems.CompareOrder(I, FTop) < 0) {
    ScrollToRow(FItems.RowOf(I));
  } else {
    const long long ItemRow = Row >= 0 ? FTopRow + Row : FItems.RowOf(I);
    // An item below the view ends on the last full row. Example: 10 full rows and an item at row
    // 30 makes row 21 the top.
    ScrollToRow(ItemRow - (Full - 1));
  }
  return Closed.empty();
}

void TTreeViewCtl::ScheduleScrollBars() {
  FScrollDirty = true;
  // Many changes share one posted message. If posting fails the flag stays false, and the next
  // call tries again.
  if (!FScrollPosted && FRedraw) FScrollPosted = PostMessage(FWnd, WM_TV_SYNCSCROLL, 0, 0);
}

void TTreeViewCtl::SyncScrollBars() {
  // Setting a bar can show or hide it and so resize the client area, which sends WM_SIZE and marks
  // the bars dirty again. The guard stops recursion, and up to four passes let the sizes settle.
  if (!FScrollDirty || FInScrollSync || !FRedraw) return;
  FInScrollSync = true;
  for (int Pass = 0; Pass < 4 && FScrollDirty; ++Pass) {
    FScrollDirty = false;
    SCROLLINFO V;
    V.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    const std::uint32_t Total = FItems.TotalRows();
    V.nMin = 0;
    V.nMax = Total ? int(Total - 1) : 0;
    V.nPage = UINT(std::max(FullRows(), 1));
    V.nPos = int(FTopRow);
    SetScrollInfo(FWnd, SB_VERT, &V, TRUE);
    TRect C;
    GetClientRect(FWnd, &C);
    if (FScrollX > std::max(0, FMaxWidth - C.Width())) {
      FScrollX = std::max(0, FMaxWidth - C.Width());
      InvalidateAll();
    }
    SCROLLINFO H;
    H.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    H.nMin = 0;
    H.nMax = FMaxWidth > 0 ? FMaxWidth - 1 : 0;
    H.nPage = UINT(std::max(C.Width(), 0));
    H.nPos = FScrollX;
    SetScrollInfo(FWnd, SB_HORZ, &H, TRUE);
  }
  FInScrollSync = false;
}

void TTreeViewCtl::InvalidateFrom(TIndex I) {
  if (!FRedraw) return;
  // Rows already marked invalid from an earlier row are skipped. Otherwise everything from the
  // item's row to the bottom is invalidated and recorded.
  const int Invalid = FInvalid.From(FWnd);
  if (Invalid == 0) return;
  const int Row = ScreenRow(I);
  if (Row < 0 || Row >= Invalid) return;
  TRect R = RowRect(Row);
  TRect C;
  GetClientRect(FWnd, &C);
  R.Bottom = C.Bottom;
  InvalidateRect(FWnd, &R, FALSE);
  FInvalid.Set(FWnd, Row);
}

// Repaints the tree lines that an item appearing or going changes in its siblings' rows.
void TTreeViewCtl::InvalidateSiblingLines(TIndex I) {
  const TTreeItems::TItem& Item = FItems[I];
  if (!FRedraw || FTop == None) return;
  // The line of the root after a first root starts at the row's top or at its middle.
  if (Item.Parent == None && Item.Prev == None && Item.Next != None) InvalidateItem(Item.Next);
  if (Item.Prev == None || Item.Next != None) return;
  // The previous sibling's corner turns into a tee or back, and the line beside its open subtree, which
  // lies between it and I, goes on or ends; from the top of the screen when it starts above.
  if (FItems.CompareOrder(Item.Prev, FTop) >= 0)
    InvalidateFrom(Item.Prev);
  else if (FItems.CompareOrder(I, FTop) >= 0)
    InvalidateFrom(FTop);
}

void TTreeViewCtl::InvalidateItem(TIndex I) {
  // A repaint asked for an item may be for a new answer to its text callback: measure it afresh.
  if (I != None && FItems[I].TextCallback) FItems.ForgetCallbackWidth(I);
  // Only the item's row is repainted, and only when it is on screen and not already inside the
  // invalid area.
  if (!FRedraw) return;
  const int Invalid = FInvalid.From(FWnd);
  if (Invalid == 0) return;
  const int Row = ScreenRow(I);
  if (Row < 0 || Row >= Invalid) return;
  const TRect R = RowRect(Row);
  InvalidateRect(FWnd, &R, FALSE);
}

void TTreeViewCtl::InvalidateAll() {
  if (!FRedraw) return;
  InvalidateRect(FWnd, nullptr, FALSE);
  // Records row 0 as the first invalid row, so the other helpers add no more rectangles until the
  // paint.
  FInvalid.Set(FWnd, 0);
}

void TTreeViewCtl::OnVScroll(WORD Code) {
  // A page is one less than the full rows so one row stays in view. Example: 10 full rows page by
  // 9.
  const int Page = std::max(FullRows() - 1, 1);
  long long Row = FTopRow;
  switch (Code) {
    case SB_LINEUP: --Row; break;
    case SB_LINEDOWN: ++Row; break;
    case SB_PAGEUP: Row -= Page; break;
    case SB_PAGEDOWN: Row += Page; break;
    case SB_TOP: Row = 0; break;
    case SB_BOTTOM: Row = MaxTopRow(); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO S;
      S.fMask = SIF_TRACKPOS;
      GetScrollInfo(FWnd, SB_VERT, &S);
      Row = S.nTrackPos;
      break;
    }
    default: return;
  }
  ScrollToRow(Row);
  SyncScrollBars();
}

void TTreeViewCtl::OnHScroll(WORD Code) {
  TRect C;
  GetClientRect(FWnd, &C);
  int X = FScrollX;
  switch (Code) {
    // A line step is one row height; a page step is the client width. ScrollHorizontal clamps the
    // result.
    case SB_LINELEFT: X -= FItemHeight; break;
    case SB_LINERIGHT: X += FItemHeight; break;
    case SB_PAGELEFT: X -= C.Width(); break;
    case SB_PAGERIGHT: X += C.Width(); break;
    case SB_LEFT: X = 0; break;
    case SB_RIGHT: X = FMaxWidth; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO S;
      S.fMask = SIF_TRACKPOS;
      GetScrollInfo(FWnd, SB_HORZ, &S);
      X = S.nTrackPos;
      break;
    }
    default: return;
  }
  ScrollHorizontal(X);
  SyncScrollBars();
}

}  // namespace zv::detail

using zv::detail::TTreeViewCtl;

BOOL InitTreeViewClass() {
  // Registration happens at most once per process. A failure leaves the flag false so a later call
  // tries again.
  static BOOL Registered = FALSE;
  if (Registered) return TRUE;
  if (!RegisterEditClass()) return FALSE;  // labels are edited in one
  WNDCLASS C;
  C.style = CS_DBLCLKS;
  C.lpfnWndProc = TTreeViewCtl::StaticWndProc;
  // The extra window bytes hold the controller pointer that StaticWndProc reads.
  C.cbWndExtra = sizeof(void*);
  C.hCursor = LoadCursor(nullptr, IDC_ARROW);
  C.hbrBackground = reinterpret_cast<HBRUSH>(INT_PTR(COLOR_WINDOW + 1));
  C.lpszClassName = WC_TREEVIEW;
  WNDCLASS Tip;
  Tip.style = CS_SAVEBITS;
  Tip.lpfnWndProc = TTreeViewCtl::StaticTipProc;
  Tip.hCursor = LoadCursor(nullptr, IDC_ARROW);
  Tip.hbrBackground = reinterpret_cast<HBRUSH>(INT_PTR(COLOR_INFOBK + 1));
  Tip.lpszClassName = zv::detail::TreeViewTipClass;
  WNDCLASS Probe;
  const bool Have = GetClassInfo(nullptr, WC_TREEVIEW, &Probe);
  const bool HaveTip = GetClassInfo(nullptr, zv::detail::TreeViewTipClass, &Probe);
  // Classes that already exist are reused instead of registered again.
  Registered = (Have || RegisterClass(&C)) && (HaveTip || RegisterClass(&Tip));
  return Registered;
}
