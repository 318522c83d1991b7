/*
 * Defines the tree view's public interface as constants, structures and inline wrappers. Each
 * wrapper is one SendMessage call: it puts a code or flag in wParam and an item handle or
 * structure pointer in lParam, then casts the LRESULT back to a handle, BOOL, count or window. The
 * TVITEM mask selects which fields a call reads or writes. TVINSERTSTRUCT embeds a TVITEM, and the
 * notification structures start with an NMHDR, usually followed by TVITEM data. InitTreeViewClass
 * must succeed before a window of WC_TREEVIEW can be created.
 */
#pragma once
// The tree-view window class: messages, styles, notifications and structures with the platform's values,
// and the call that registers the class. Text is UTF-8; the ANSI message numbers carry it.
//
// Item handles are never reused: a handle of a deleted item is refused by every message.

#include <cstring>

#include "platform/vcl/native/CommCtrl.h"
#include "platform/win/Windows.h"

// The class name to pass to CreateWindowEx.
constexpr const char* WC_TREEVIEW = "zvTreeView";
// Registers the tree-view class (and its tooltip class) once; later calls do nothing. TRUE on success.
BOOL InitTreeViewClass();

ZV_DECLARE_HANDLE(HTREEITEM)

// Special handles of TVM_INSERTITEM and TVM_DELETEITEM.
inline const HTREEITEM TVI_ROOT = reinterpret_cast<HTREEITEM>(ULONG_PTR(-0x10000));
// TVI_FIRST, TVI_LAST and TVI_SORT are consecutive values just above TVI_ROOT and only make sense
// as TVINSERTSTRUCT::hInsertAfter.
inline const HTREEITEM TVI_FIRST = reinterpret_cast<HTREEITEM>(ULONG_PTR(-0x0FFFF));
inline const HTREEITEM TVI_LAST = reinterpret_cast<HTREEITEM>(ULONG_PTR(-0x0FFFE));
inline const HTREEITEM TVI_SORT = reinterpret_cast<HTREEITEM>(ULONG_PTR(-0x0FFFD));

// Styles.
enum : DWORD {
  TVS_HASBUTTONS = 0x0001,
  TVS_HASLINES = 0x0002,
  TVS_LINESATROOT = 0x0004,
  TVS_EDITLABELS = 0x0008,
  TVS_DISABLEDRAGDROP = 0x0010,
  TVS_SHOWSELALWAYS = 0x0020,
  TVS_RTLREADING = 0x0040,
  // The tooltip code reads this bit from GWL_STYLE each time it tracks or shows a tip, so setting
  // or clearing it with SetWindowLong takes effect on the next hover.
  TVS_NOTOOLTIPS = 0x0080,
  TVS_TRACKSELECT = 0x0200,
  TVS_FULLROWSELECT = 0x1000,
  TVS_NONEVENHEIGHT = 0x4000,
};

// Messages.
enum : UINT {
  // Each message is TV_FIRST plus an offset; offsets 3, 23 and 26 are not assigned here.
  TV_FIRST = 0x1100,
  TVM_INSERTITEMA = TV_FIRST + 0,
  TVM_DELETEITEM = TV_FIRST + 1,
  TVM_EXPAND = TV_FIRST + 2,
  TVM_GETITEMRECT = TV_FIRST + 4,
  TVM_GETCOUNT = TV_FIRST + 5,
  TVM_GETINDENT = TV_FIRST + 6,
  TVM_SETINDENT = TV_FIRST + 7,
  TVM_GETIMAGELIST = TV_FIRST + 8,
  TVM_SETIMAGELIST = TV_FIRST + 9,
  TVM_GETNEXTITEM = TV_FIRST + 10,
  TVM_SELECTITEM = TV_FIRST + 11,
  TVM_GETITEMA = TV_FIRST + 12,
  TVM_SETITEMA = TV_FIRST + 13,
  TVM_EDITLABELA = TV_FIRST + 14,
  TVM_GETEDITCONTROL = TV_FIRST + 15,
  TVM_GETVISIBLECOUNT = TV_FIRST + 16,
  TVM_HITTEST = TV_FIRST + 17,
  TVM_CREATEDRAGIMAGE = TV_FIRST + 18,
  TVM_SORTCHILDREN = TV_FIRST + 19,
  TVM_ENSUREVISIBLE = TV_FIRST + 20,
  TVM_SORTCHILDRENCB = TV_FIRST + 21,
  TVM_ENDEDITLABELNOW = TV_FIRST + 22,
  TVM_SETTOOLTIPS = TV_FIRST + 24,
  TVM_GETTOOLTIPS = TV_FIRST + 25,
  TVM_SETITEMHEIGHT = TV_FIRST + 27,
  TVM_GETITEMHEIGHT = TV_FIRST + 28,
  TVM_SETBKCOLOR = TV_FIRST + 29,
  TVM_SETTEXTCOLOR = TV_FIRST + 30,
  TVM_GETBKCOLOR = TV_FIRST + 31,
  TVM_GETTEXTCOLOR = TV_FIRST + 32,
  // The unsuffixed names alias the A numbers, so code using either set sends the same message.
  TVM_INSERTITEM = TVM_INSERTITEMA,
  TVM_GETITEM = TVM_GETITEMA,
  TVM_SETITEM = TVM_SETITEMA,
  TVM_EDITLABEL = TVM_EDITLABELA,
  // Our own: wParam TRUE makes a right click select the item it hits before NM_RCLICK.
  TVM_SETRIGHTCLICKSELECT = TV_FIRST + 0xF0,
  TVM_GETRIGHTCLICKSELECT = TV_FIRST + 0xF1,
  // Our own: lParam points to a TVITEMPREFETCH that the control fills; returns TRUE.
  TVM_GETITEMPREFETCH = TV_FIRST + 0xF2,
};

// TVITEM masks.
enum : UINT {
  // Independent bits; TVITEM::mask is an OR of them, and only the fields it names are read or
  // written.
  TVIF_TEXT = 0x0001,
  TVIF_IMAGE = 0x0002,
  TVIF_PARAM = 0x0004,
  TVIF_STATE = 0x0008,
  TVIF_HANDLE = 0x0010,
  TVIF_SELECTEDIMAGE = 0x0020,
  TVIF_CHILDREN = 0x0040,
  TVIF_DI_SETITEM = 0x1000,
};
// Item states.
enum : UINT {
  TVIS_FOCUSED = 0x0001,
  TVIS_SELECTED = 0x0002,
  TVIS_CUT = 0x0004,
  TVIS_DROPHILITED = 0x0008,
  TVIS_BOLD = 0x0010,
  TVIS_EXPANDED = 0x0020,
  TVIS_EXPANDEDONCE = 0x0040,
  // The overlay index sits in bits 8 to 11 and the state image index in bits 12 to 15;
  // TVIS_USERMASK covers the same bits as the state image mask.
  TVIS_OVERLAYMASK = 0x0F00,
  TVIS_STATEIMAGEMASK = 0xF000,
  TVIS_USERMASK = 0xF000,
};
// Shifts a state image index into bits 12 to 15, e.g. index 2 gives 0x2000; indexes above 15 leave
// TVIS_STATEIMAGEMASK.
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT Index) noexcept { return Index << 12; }
constexpr int I_CHILDRENCALLBACK = -1;
constexpr int I_IMAGECALLBACK = -1;
// A marker compared by value and never dereferenced; the tooltip code checks for it before reading
// a returned text pointer.
inline const LPSTR LPSTR_TEXTCALLBACK = reinterpret_cast<LPSTR>(LONG_PTR(-1));

// TVM_EXPAND actions.
enum : UINT { TVE_COLLAPSE = 0x0001, TVE_EXPAND = 0x0002, TVE_TOGGLE = 0x0003, TVE_COLLAPSERESET = 0x8000 };
// TVM_GETNEXTITEM and TVM_SELECTITEM.
enum : UINT {
  // The wrappers below send ROOT, FIRSTVISIBLE, LASTVISIBLE, CARET and DROPHILITE with a null item
  // and the other codes relative to a given item.
  TVGN_ROOT = 0x0000,
  TVGN_NEXT = 0x0001,
  TVGN_PREVIOUS = 0x0002,
  TVGN_PARENT = 0x0003,
  TVGN_CHILD = 0x0004,
  TVGN_FIRSTVISIBLE = 0x0005,
  TVGN_NEXTVISIBLE = 0x0006,
  TVGN_PREVIOUSVISIBLE = 0x0007,
  TVGN_DROPHILITE = 0x0008,
  TVGN_CARET = 0x0009,
  TVGN_LASTVISIBLE = 0x000A,
};
// TVM_SETIMAGELIST / TVM_GETIMAGELIST.
enum : WPARAM { TVSIL_NORMAL = 0, TVSIL_STATE = 2 };
// TVM_HITTEST results.
enum : UINT {
  TVHT_NOWHERE = 0x0001,
  TVHT_ONITEMICON = 0x0002,
  TVHT_ONITEMLABEL = 0x0004,
  TVHT_ONITEMINDENT = 0x0008,
  TVHT_ONITEMBUTTON = 0x0010,
  TVHT_ONITEMRIGHT = 0x0020,
  TVHT_ONITEMSTATEICON = 0x0040,
  // TVHT_ONITEM combines several bits, so test with &, not ==: a label hit (0x0004) matches it,
  // while an indent, button or right-side hit does not.
  TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON,
  TVHT_ABOVE = 0x0100,
  TVHT_BELOW = 0x0200,
  TVHT_TORIGHT = 0x0400,
  TVHT_TOLEFT = 0x0800,
};
// Why the selection changed (NMTREEVIEW::action of TVN_SELCHANGING/TVN_SELCHANGED).
enum : UINT { TVC_UNKNOWN = 0x0000, TVC_BYMOUSE = 0x0001, TVC_BYKEYBOARD = 0x0002 };

// Notifications.
enum : UINT {
  // The codes count down from TVN_FIRST; TVN_KEYDOWN has no A form because its structure carries
  // no text.
  TVN_FIRST = NotifyCode(-400),
  TVN_SELCHANGINGA = NotifyCode(-401),
  TVN_SELCHANGEDA = NotifyCode(-402),
  TVN_GETDISPINFOA = NotifyCode(-403),
  TVN_SETDISPINFOA = NotifyCode(-404),
  TVN_ITEMEXPANDINGA = NotifyCode(-405),
  TVN_ITEMEXPANDEDA = NotifyCode(-406),
  TVN_BEGINDRAGA = NotifyCode(-407),
  TVN_BEGINRDRAGA = NotifyCode(-408),
  TVN_DELETEITEMA = NotifyCode(-409),
  TVN_BEGINLABELEDITA = NotifyCode(-410),
  TVN_ENDLABELEDITA = NotifyCode(-411),
  TVN_KEYDOWN = NotifyCode(-412),
  TVN_SELCHANGING = TVN_SELCHANGINGA,
  TVN_SELCHANGED = TVN_SELCHANGEDA,
  TVN_GETDISPINFO = TVN_GETDISPINFOA,
  TVN_SETDISPINFO = TVN_SETDISPINFOA,
  TVN_ITEMEXPANDING = TVN_ITEMEXPANDINGA,
  TVN_ITEMEXPANDED = TVN_ITEMEXPANDEDA,
  TVN_BEGINDRAG = TVN_BEGINDRAGA,
  TVN_BEGINRDRAG = TVN_BEGINRDRAGA,
  TVN_DELETEITEM = TVN_DELETEITEMA,
  TVN_BEGINLABELEDIT = TVN_BEGINLABELEDITA,
  TVN_ENDLABELEDIT = TVN_ENDLABELEDITA,
};

// Every field defaults to zero or null, so a fresh TVITEM asks for nothing until mask is set.
struct TVITEM {
  UINT mask = 0;
  HTREEITEM hItem = nullptr;
  UINT state = 0;
  UINT stateMask = 0;
  LPSTR pszText = nullptr;  // UTF-8; LPSTR_TEXTCALLBACK asks TVN_GETDISPINFO
  int cchTextMax = 0;       // bytes of pszText, the terminating NUL included
  int iImage = 0;
  int iSelectedImage = 0;
  int cChildren = 0;  // 0, 1 or I_CHILDRENCALLBACK
  LPARAM lParam = 0;
};
using TTVItem = TVITEM;
using LPTVITEM = TVITEM*;

struct TVINSERTSTRUCT {
  HTREEITEM hParent = nullptr;       // nullptr or TVI_ROOT for a root item
  HTREEITEM hInsertAfter = nullptr;  // TVI_FIRST, TVI_LAST, TVI_SORT or a child of hParent
  // The mask of this item picks which of its fields initialize the new item.
  TVITEM item;
};
using TTVInsertStruct = TVINSERTSTRUCT;
using LPTVINSERTSTRUCT = TVINSERTSTRUCT*;

// For selection changes, action holds a TVC_ value, and itemOld and itemNew describe the old and
// new selection.
struct NMTREEVIEW {
  NMHDR hdr;
  UINT action = 0;
  TVITEM itemOld;
  TVITEM itemNew;
  TPoint ptDrag{};
};
using TNMTreeView = NMTREEVIEW;
using PNMTreeView = NMTREEVIEW*;
using LPNMTREEVIEW = NMTREEVIEW*;

struct NMTVCUSTOMDRAW {
  NMCUSTOMDRAW nmcd;
  COLORREF clrText = 0;
  COLORREF clrTextBk = 0;
  int iLevel = 0;
};
using TNMTVCustomDraw = NMTVCUSTOMDRAW;
using PNMTVCustomDraw = NMTVCUSTOMDRAW*;
using LPNMTVCUSTOMDRAW = NMTVCUSTOMDRAW*;

// For TVN_ENDLABELEDIT, item.pszText points to a buffer owned by the control for the length of the
// notification; a handler may rewrite the text in place within cchTextMax or point pszText at its
// own NUL-terminated string, and the control reads either.
struct TVDISPINFO {
  NMHDR hdr;
  TVITEM item;
};
using TTVDispInfo = TVDISPINFO;
using PTVDispInfo = TVDISPINFO*;
using LPNMTVDISPINFO = TVDISPINFO*;

// The caller sets pt; the control fills flags with TVHT_ bits and hItem with the hit item, which
// TVM_HITTEST also returns.
struct TVHITTESTINFO {
  TPoint pt{};
  UINT flags = 0;
  HTREEITEM hItem = nullptr;
};
using TTVHitTestInfo = TVHITTESTINFO;
using LPTVHITTESTINFO = TVHITTESTINFO*;

struct NMTVKEYDOWN {
  NMHDR hdr;
  WORD wVKey = 0;
  UINT flags = 0;
};
using TTVKeyDown = NMTVKEYDOWN;
using LPNMTVKEYDOWN = NMTVKEYDOWN*;

using PFNTVCOMPARE = int (*)(LPARAM Param1, LPARAM Param2, LPARAM SortParam);
// hParent names the item whose children are ordered by lpfnCompare; the Recurse flag of
// TreeView_SortChildrenCB travels separately in wParam.
struct TVSORTCB {
  HTREEITEM hParent = nullptr;
  PFNTVCOMPARE lpfnCompare = nullptr;
  LPARAM lParam = 0;
};
using TTVSortCB = TVSORTCB;
using LPTVSORTCB = TVSORTCB*;

// A hint for code that changes many items in scattered order: Prefetch(Items, Item) starts fetching
// the memory of Item into the cache, reading nothing else and changing nothing (a stale or unknown
// handle is ignored). Valid while the window that gave it exists.
struct TVITEMPREFETCH {
  // Call as P.Prefetch(P.Items, Handle), passing Items back unchanged as the first argument.
  void (*Prefetch)(const void* Items, HTREEITEM Item) noexcept = nullptr;
  // Opaque to the caller; it is only handed back to Prefetch.
  const void* Items = nullptr;
};

// The message calls in function form.
inline HTREEITEM TreeView_InsertItem(HWND Wnd, const TVINSERTSTRUCT* Insert) {
  // The new item's handle comes back through the LRESULT.
  return reinterpret_cast<HTREEITEM>(SendMessage(Wnd, TVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(Insert)));
}
inline BOOL TreeView_DeleteItem(HWND Wnd, HTREEITEM Item) {
  return BOOL(SendMessage(Wnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(Item)));
}
// Deleting TVI_ROOT stands for removing every item.
inline BOOL TreeView_DeleteAllItems(HWND Wnd) { return TreeView_DeleteItem(Wnd, TVI_ROOT); }
inline BOOL TreeView_Expand(HWND Wnd, HTREEITEM Item, UINT Code) {
  return BOOL(SendMessage(Wnd, TVM_EXPAND, Code, reinterpret_cast<LPARAM>(Item)));
}
// A null Rect returns FALSE without sending anything.
inline BOOL TreeView_GetItemRect(HWND Wnd, HTREEITEM Item, TRect* Rect, BOOL TextOnly) {
  if (!Rect) return FALSE;
  // The message has only one pointer argument, so the handle is copied into the first bytes of the
  // rectangle and the control overwrites them with the result; memcpy is used because TRect has no
  // handle member.
  std::memcpy(static_cast<void*>(Rect), &Item, sizeof(Item));  // the item goes where the rectangle comes back
  return BOOL(SendMessage(Wnd, TVM_GETITEMRECT, WPARAM(TextOnly), reinterpret_cast<LPARAM>(Rect)));
}
inline UINT TreeView_GetCount(HWND Wnd) { return UINT(SendMessage(Wnd, TVM_GETCOUNT, 0, 0)); }
inline UINT TreeView_GetIndent(HWND Wnd) { return UINT(SendMessage(Wnd, TVM_GETINDENT, 0, 0)); }
inline BOOL TreeView_SetIndent(HWND Wnd, int Indent) { return BOOL(SendMessage(Wnd, TVM_SETINDENT, WPARAM(Indent), 0)); }
inline HIMAGELIST TreeView_GetImageList(HWND Wnd, WPARAM Which) {
  return reinterpret_cast<HIMAGELIST>(SendMessage(Wnd, TVM_GETIMAGELIST, Which, 0));
}
inline HIMAGELIST TreeView_SetImageList(HWND Wnd, HIMAGELIST List, WPARAM Which) {
  return reinterpret_cast<HIMAGELIST>(SendMessage(Wnd, TVM_SETIMAGELIST, Which, reinterpret_cast<LPARAM>(List)));
}
inline HTREEITEM TreeView_GetNextItem(HWND Wnd, HTREEITEM Item, UINT Code) {
  return reinterpret_cast<HTREEITEM>(SendMessage(Wnd, TVM_GETNEXTITEM, Code, reinterpret_cast<LPARAM>(Item)));
}
// ROOT, like the other absolute codes, needs no starting item, so nullptr is passed.
inline HTREEITEM TreeView_GetRoot(HWND Wnd) { return TreeView_GetNextItem(Wnd, nullptr, TVGN_ROOT); }
inline HTREEITEM TreeView_GetChild(HWND Wnd, HTREEITEM Item) { return TreeView_GetNextItem(Wnd, Item, TVGN_CHILD); }
inline HTREEITEM TreeView_GetNextSibling(HWND Wnd, HTREEITEM Item) { return TreeView_GetNextItem(Wnd, Item, TVGN_NEXT); }
inline HTREEITEM TreeView_GetPrevSibling(HWND Wnd, HTREEITEM Item) {
  return TreeView_GetNextItem(Wnd, Item, TVGN_PREVIOUS);
}
inline HTREEITEM TreeView_GetParent(HWND Wnd, HTREEITEM Item) { return TreeView_GetNextItem(Wnd, Item, TVGN_PARENT); }
inline HTREEITEM TreeView_GetFirstVisible(HWND Wnd) { return TreeView_GetNextItem(Wnd, nullptr, TVGN_FIRSTVISIBLE); }
inline HTREEITEM TreeView_GetNextVisible(HWND Wnd, HTREEITEM Item) {
  return TreeView_GetNextItem(Wnd, Item, TVGN_NEXTVISIBLE);
}
inline HTREEITEM TreeView_GetPrevVisible(HWND Wnd, HTREEITEM Item) {
  return TreeView_GetNextItem(Wnd, Item, TVGN_PREVIOUSVISIBLE);
}
inline HTREEITEM TreeView_GetLastVisible(HWND Wnd) { return TreeView_GetNextItem(Wnd, nullptr, TVGN_LASTVISIBLE); }
// The selection is the TVGN_CARET item.
inline HTREEITEM TreeView_GetSelection(HWND Wnd) { return TreeView_GetNextItem(Wnd, nullptr, TVGN_CARET); }
inline HTREEITEM TreeView_GetDropHilight(HWND Wnd) { return TreeView_GetNextItem(Wnd, nullptr, TVGN_DROPHILITE); }
inline BOOL TreeView_Select(HWND Wnd, HTREEITEM Item, UINT Code) {
  return BOOL(SendMessage(Wnd, TVM_SELECTITEM, Code, reinterpret_cast<LPARAM>(Item)));
}
// The three Select wrappers differ only in the TVGN code placed in wParam.
inline BOOL TreeView_SelectItem(HWND Wnd, HTREEITEM Item) { return TreeView_Select(Wnd, Item, TVGN_CARET); }
inline BOOL TreeView_SelectDropTarget(HWND Wnd, HTREEITEM Item) { return TreeView_Select(Wnd, Item, TVGN_DROPHILITE); }
inline BOOL TreeView_SelectSetFirstVisible(HWND Wnd, HTREEITEM Item) {
  return TreeView_Select(Wnd, Item, TVGN_FIRSTVISIBLE);
}
inline BOOL TreeView_GetItem(HWND Wnd, TVITEM* Item) {
  return BOOL(SendMessage(Wnd, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(Item)));
}
inline BOOL TreeView_SetItem(HWND Wnd, const TVITEM* Item) {
  return BOOL(SendMessage(Wnd, TVM_SETITEM, 0, reinterpret_cast<LPARAM>(Item)));
}
// Returns the editor window, or null when the edit could not start or was refused.
inline HWND TreeView_EditLabel(HWND Wnd, HTREEITEM Item) {
  return reinterpret_cast<HWND>(SendMessage(Wnd, TVM_EDITLABEL, 0, reinterpret_cast<LPARAM>(Item)));
}
inline HWND TreeView_GetEditControl(HWND Wnd) { return reinterpret_cast<HWND>(SendMessage(Wnd, TVM_GETEDITCONTROL, 0, 0)); }
// A nonzero Cancel ends the edit without applying the typed text.
inline BOOL TreeView_EndEditLabelNow(HWND Wnd, BOOL Cancel) {
  return BOOL(SendMessage(Wnd, TVM_ENDEDITLABELNOW, WPARAM(Cancel), 0));
}
inline UINT TreeView_GetVisibleCount(HWND Wnd) { return UINT(SendMessage(Wnd, TVM_GETVISIBLECOUNT, 0, 0)); }
inline HTREEITEM TreeView_HitTest(HWND Wnd, TVHITTESTINFO* Info) {
  return reinterpret_cast<HTREEITEM>(SendMessage(Wnd, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(Info)));
}
inline HIMAGELIST TreeView_CreateDragImage(HWND Wnd, HTREEITEM Item) {
  return reinterpret_cast<HIMAGELIST>(SendMessage(Wnd, TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(Item)));
}
// Recurse goes in wParam and the parent item in lParam; the callback form passes a TVSORTCB
// pointer instead.
inline BOOL TreeView_SortChildren(HWND Wnd, HTREEITEM Item, BOOL Recurse) {
  return BOOL(SendMessage(Wnd, TVM_SORTCHILDREN, WPARAM(Recurse), reinterpret_cast<LPARAM>(Item)));
}
inline BOOL TreeView_SortChildrenCB(HWND Wnd, const TVSORTCB* Sort, BOOL Recurse) {
  return BOOL(SendMessage(Wnd, TVM_SORTCHILDRENCB, WPARAM(Recurse), reinterpret_cast<LPARAM>(Sort)));
}
inline BOOL TreeView_EnsureVisible(HWND Wnd, HTREEITEM Item) {
  return BOOL(SendMessage(Wnd, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(Item)));
}
inline HWND TreeView_GetToolTips(HWND Wnd) { return reinterpret_cast<HWND>(SendMessage(Wnd, TVM_GETTOOLTIPS, 0, 0)); }
inline HWND TreeView_SetToolTips(HWND Wnd, HWND Tip) {
  return reinterpret_cast<HWND>(SendMessage(Wnd, TVM_SETTOOLTIPS, reinterpret_cast<WPARAM>(Tip), 0));
}
inline int TreeView_GetItemHeight(HWND Wnd) { return int(SendMessage(Wnd, TVM_GETITEMHEIGHT, 0, 0)); }
inline int TreeView_SetItemHeight(HWND Wnd, int Height) {
  return int(SendMessage(Wnd, TVM_SETITEMHEIGHT, WPARAM(Height), 0));
}
