#pragma once
// What the common controls share: the WM_NOTIFY header and the generic notification codes, custom draw,
// and the tooltip text request. Values are the platform's.

#include "platform/vcl/Messages.h"  // NMHDR, the header every WM_NOTIFY carries in its lParam
#include "platform/win/Types.h"

using LPNMHDR = NMHDR*;

// Notification codes are negative numbers carried in an unsigned field.
constexpr UINT NotifyCode(int Code) noexcept { return UINT(Code); }

enum : UINT {
  NM_FIRST = 0u,
  NM_OUTOFMEMORY = NotifyCode(-1),
  NM_CLICK = NotifyCode(-2),
  NM_DBLCLK = NotifyCode(-3),
  NM_RETURN = NotifyCode(-4),
  NM_RCLICK = NotifyCode(-5),
  NM_RDBLCLK = NotifyCode(-6),
  NM_SETFOCUS = NotifyCode(-7),
  NM_KILLFOCUS = NotifyCode(-8),
  NM_CUSTOMDRAW = NotifyCode(-12),
  NM_HOVER = NotifyCode(-13),
};

// Custom draw: stages, results and item states.
enum : DWORD {
  CDDS_PREPAINT = 0x00000001,
  CDDS_POSTPAINT = 0x00000002,
  CDDS_PREERASE = 0x00000003,
  CDDS_POSTERASE = 0x00000004,
  CDDS_ITEM = 0x00010000,
  CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT,
  CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT,
  CDDS_ITEMPREERASE = CDDS_ITEM | CDDS_PREERASE,
  CDDS_ITEMPOSTERASE = CDDS_ITEM | CDDS_POSTERASE,
  CDDS_SUBITEM = 0x00020000,
};
enum : LRESULT {
  CDRF_DODEFAULT = 0x00000000,
  CDRF_NEWFONT = 0x00000002,
  CDRF_SKIPDEFAULT = 0x00000004,
  CDRF_NOTIFYPOSTPAINT = 0x00000010,
  CDRF_NOTIFYITEMDRAW = 0x00000020,
  CDRF_NOTIFYSUBITEMDRAW = 0x00000020,
  CDRF_NOTIFYPOSTERASE = 0x00000040,
};
enum : UINT {
  CDIS_SELECTED = 0x0001,
  CDIS_GRAYED = 0x0002,
  CDIS_DISABLED = 0x0004,
  CDIS_CHECKED = 0x0008,
  CDIS_FOCUS = 0x0010,
  CDIS_DEFAULT = 0x0020,
  CDIS_HOT = 0x0040,
  CDIS_MARKED = 0x0080,
  CDIS_INDETERMINATE = 0x0100,
};

struct NMCUSTOMDRAW {
  NMHDR hdr;
  DWORD dwDrawStage = 0;
  HDC hdc = nullptr;
  TRect rc{};
  DWORD_PTR dwItemSpec = 0;
  UINT uItemState = 0;
  LPARAM lItemlParam = 0;
};
using TNMCustomDraw = NMCUSTOMDRAW;
using PNMCustomDraw = NMCUSTOMDRAW*;
using LPNMCUSTOMDRAW = NMCUSTOMDRAW*;

// Tooltips: the text request a tooltip sends to the window it serves.
enum : UINT {
  TTN_FIRST = NotifyCode(-520),
  TTN_GETDISPINFOA = NotifyCode(-520),
  TTN_SHOW = NotifyCode(-521),
  TTN_POP = NotifyCode(-522),
  TTN_GETDISPINFOW = NotifyCode(-530),
  TTN_NEEDTEXTA = TTN_GETDISPINFOA,
  TTN_NEEDTEXTW = TTN_GETDISPINFOW,
  TTN_GETDISPINFO = TTN_GETDISPINFOA,
  TTN_NEEDTEXT = TTN_NEEDTEXTA,
};
// uFlags of the text request: idFrom is the window the tip serves.
enum : UINT { TTF_IDISHWND = 0x0001 };

struct NMTTDISPINFO {
  NMHDR hdr;
  LPSTR lpszText = nullptr;  // the answer: points at szText or at text that outlives the call
  char szText[80] = {};
  HINSTANCE hinst = nullptr;
  UINT uFlags = 0;
  LPARAM lParam = 0;
};
using TNMTTDispInfo = NMTTDISPINFO;
using LPNMTTDISPINFO = NMTTDISPINFO*;
using TOOLTIPTEXT = NMTTDISPINFO;
