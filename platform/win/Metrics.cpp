// System metrics and parameters, monitors, system colour changes, broadcasts, sounds and movable
// memory blocks.

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "platform/win/server/Backend.h"
#include "platform/win/server/Server.h"

namespace zv::win {

namespace {

int Metrics[SM_CMETRICS];

struct TParams {
  std::map<UINT, int> Values;  // GET codes of plain values
  NONCLIENTMETRICS NonClient;
  LOGFONT IconFont;
};
// Made on first use: another file's start-up may ask for parameters before this file's initialisers run.
TParams& Params() {
  static TParams P;
  return P;
}

LOGFONT UiFont(bool Bold) {
  LOGFONT F;
  F.lfHeight = -11;
  F.lfWeight = Bold ? FW_BOLD : FW_NORMAL;
  F.lfCharSet = DEFAULT_CHARSET;
  std::strcpy(F.lfFaceName, "MS Sans Serif");
  return F;
}

const HMONITOR TheMonitor = reinterpret_cast<HMONITOR>(std::uintptr_t(0x1000));

}  // namespace

void ResetMetrics() {
  std::fill(std::begin(Metrics), std::end(Metrics), 0);
  const std::pair<int, int> Classic[] = {
      {SM_CXVSCROLL, 16},   {SM_CYHSCROLL, 16},    {SM_CYCAPTION, 19},    {SM_CXBORDER, 1},
      {SM_CYBORDER, 1},     {SM_CXDLGFRAME, 3},    {SM_CYDLGFRAME, 3},    {SM_CYVTHUMB, 16},
      {SM_CXHTHUMB, 16},    {SM_CXICON, 32},       {SM_CYICON, 32},       {SM_CXCURSOR, 32},
      {SM_CYCURSOR, 32},    {SM_CYMENU, 19},       {SM_MOUSEPRESENT, 1},  {SM_CYVSCROLL, 16},
      {SM_CXHSCROLL, 16},   {SM_CXMIN, 112},       {SM_CYMIN, 27},        {SM_CXSIZE, 18},
      {SM_CYSIZE, 18},      {SM_CXFRAME, 4},       {SM_CYFRAME, 4},       {SM_CXMINTRACK, 112},
      {SM_CYMINTRACK, 27},  {SM_CXDOUBLECLK, 4},   {SM_CYDOUBLECLK, 4},   {SM_CXICONSPACING, 75},
      {SM_CYICONSPACING, 75}, {SM_CMOUSEBUTTONS, 3}, {SM_CXEDGE, 2},      {SM_CYEDGE, 2},
      {SM_CXMINSPACING, 160}, {SM_CYMINSPACING, 24}, {SM_CXSMICON, 16},   {SM_CYSMICON, 16},
      {SM_CYSMCAPTION, 15}, {SM_CXSMSIZE, 12},     {SM_CYSMSIZE, 14},     {SM_CXMENUSIZE, 18},
      {SM_CYMENUSIZE, 18},  {SM_ARRANGE, 8},       {SM_CXMINIMIZED, 160}, {SM_CYMINIMIZED, 24},
      {SM_CXDRAG, 4},       {SM_CYDRAG, 4},        {SM_CXMENUCHECK, 13},  {SM_CYMENUCHECK, 13},
      {SM_MOUSEWHEELPRESENT, 1}, {SM_CMONITORS, 1}, {SM_SAMEDISPLAYFORMAT, 1}, {SM_NETWORK, 1},
  };
  for (auto [I, V] : Classic) Metrics[I] = V;

  Params().Values = {
      {SPI_GETBEEP, TRUE},
      {SPI_GETBORDER, 1},
      {SPI_GETKEYBOARDSPEED, 31},
      {SPI_GETKEYBOARDDELAY, 1},
      {SPI_ICONHORIZONTALSPACING, 75},
      {SPI_ICONVERTICALSPACING, 75},
      {SPI_GETICONTITLEWRAP, TRUE},
      {SPI_GETMENUDROPALIGNMENT, FALSE},
      {SPI_GETDRAGFULLWINDOWS, TRUE},
      {SPI_GETKEYBOARDPREF, FALSE},
      {SPI_GETSCREENREADER, FALSE},
      {SPI_GETFONTSMOOTHING, FALSE},
      {SPI_GETMOUSEHOVERWIDTH, 4},
      {SPI_GETMOUSEHOVERHEIGHT, 4},
      {SPI_GETMOUSEHOVERTIME, 400},
      {SPI_GETWHEELSCROLLLINES, 3},
      {SPI_GETMENUSHOWDELAY, 400},
      {SPI_GETSHOWIMEUI, FALSE},
      {SPI_GETMOUSESPEED, 10},
      {SPI_GETSCREENSAVERRUNNING, FALSE},
      {SPI_GETACTIVEWINDOWTRACKING, FALSE},
      {SPI_GETMENUANIMATION, TRUE},
      {SPI_GETCOMBOBOXANIMATION, TRUE},
      {SPI_GETLISTBOXSMOOTHSCROLLING, TRUE},
      {SPI_GETGRADIENTCAPTIONS, TRUE},
      {SPI_GETKEYBOARDCUES, TRUE},
      {SPI_GETACTIVEWNDTRKZORDER, FALSE},
      {SPI_GETHOTTRACKING, TRUE},
      {SPI_GETMENUFADE, FALSE},
      {SPI_GETSELECTIONFADE, FALSE},
      {SPI_GETTOOLTIPANIMATION, TRUE},
      {SPI_GETTOOLTIPFADE, FALSE},
      {SPI_GETCURSORSHADOW, FALSE},
      {SPI_GETFLATMENU, FALSE},
      {SPI_GETDROPSHADOW, FALSE},
      {SPI_GETUIEFFECTS, TRUE},
      {SPI_GETFOREGROUNDLOCKTIMEOUT, 200000},
      {SPI_GETCARETWIDTH, 1},
      {SPI_GETSCREENSAVETIMEOUT, 0},
  };
  NONCLIENTMETRICS& M = Params().NonClient;
  M = NONCLIENTMETRICS{};
  M.iBorderWidth = 1;
  M.iScrollWidth = 16;
  M.iScrollHeight = 16;
  M.iCaptionWidth = 18;
  M.iCaptionHeight = 18;
  M.lfCaptionFont = UiFont(true);
  M.iSmCaptionWidth = 12;
  M.iSmCaptionHeight = 14;
  M.lfSmCaptionFont = UiFont(true);
  M.iMenuWidth = 18;
  M.iMenuHeight = 18;
  M.lfMenuFont = UiFont(false);
  M.lfStatusFont = UiFont(false);
  M.lfMessageFont = UiFont(false);
  Params().IconFont = UiFont(false);
}

void BroadcastToTopLevels(UINT Msg, WPARAM WParam, LPARAM LParam) {
  std::vector<HWND> List;
  for (TWnd* T : Srv().TopLevels) List.push_back(T->Handle);
  for (HWND H : List) SendTo(H, Msg, WParam, LParam);
}

void RecordSound(std::string Sound) {
  auto& S = Srv();
  std::lock_guard<std::mutex> G(S.SoundLock);
  S.Sounds.push_back(std::move(Sound));
}

}  // namespace zv::win

using namespace zv::win;

int GetSystemMetrics(int Index) {
  TServerLock L;
  static bool Ready = [] {
    ResetMetrics();
    return true;
  }();
  (void)Ready;
  auto& S = Srv();
  const int Frame = Metrics[SM_CXFRAME];
  switch (Index) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN: return S.ScreenWidth;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return S.ScreenHeight;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN: return 0;
    case SM_CXFULLSCREEN: return S.WorkArea.Width();
    case SM_CYFULLSCREEN: return S.WorkArea.Height() - Metrics[SM_CYCAPTION];
    case SM_CXMAXIMIZED: return S.WorkArea.Width() + 2 * Frame;
    case SM_CYMAXIMIZED: return S.WorkArea.Height() + 2 * Frame;
    case SM_CXMAXTRACK: return S.ScreenWidth + 12;
    case SM_CYMAXTRACK: return S.ScreenHeight + 12;
    case SM_SWAPBUTTON: return S.SwapButtons ? 1 : 0;
    default: return Index >= 0 && Index < SM_CMETRICS ? Metrics[Index] : 0;
  }
}

void SetSystemMetric(int Index, int Value) {
  TServerLock L;
  GetSystemMetrics(0);
  if (Index >= 0 && Index < SM_CMETRICS) Metrics[Index] = Value;
}

BOOL SystemParametersInfo(UINT Action, UINT UIParam, void* Param, UINT WinIni) {
  TServerLock L;
  GetSystemMetrics(0);
  auto& S = Srv();
  bool Set = false;
  switch (Action) {
    case SPI_GETWORKAREA:
      if (!Param) return FALSE;
      *static_cast<TRect*>(Param) = S.WorkArea;
      return TRUE;
    case SPI_SETWORKAREA:
      S.WorkArea = Param ? *static_cast<const TRect*>(Param) : TRect{0, 0, S.ScreenWidth, S.ScreenHeight};
      Set = true;
      break;
    case SPI_GETNONCLIENTMETRICS:
      if (!Param) return FALSE;
      *static_cast<NONCLIENTMETRICS*>(Param) = Params().NonClient;
      return TRUE;
    case SPI_SETNONCLIENTMETRICS:
      if (!Param) return FALSE;
      Params().NonClient = *static_cast<const NONCLIENTMETRICS*>(Param);
      Set = true;
      break;
    case SPI_GETICONTITLELOGFONT:
      if (!Param) return FALSE;
      *static_cast<LOGFONT*>(Param) = Params().IconFont;
      return TRUE;
    case SPI_SETICONTITLELOGFONT:
      if (!Param) return FALSE;
      Params().IconFont = *static_cast<const LOGFONT*>(Param);
      Set = true;
      break;
    case SPI_GETICONMETRICS: {
      if (!Param) return FALSE;
      auto* M = static_cast<ICONMETRICS*>(Param);
      M->iHorzSpacing = Params().Values[SPI_ICONHORIZONTALSPACING];
      M->iVertSpacing = Params().Values[SPI_ICONVERTICALSPACING];
      M->iTitleWrap = Params().Values[SPI_GETICONTITLEWRAP];
      M->lfFont = Params().IconFont;
      return TRUE;
    }
    case SPI_GETANIMATION:
      if (!Param) return FALSE;
      static_cast<int*>(Param)[1] = 0;  // iMinAnimate after cbSize
      return TRUE;
    case SPI_GETHIGHCONTRAST:
      if (!Param) return FALSE;
      static_cast<UINT*>(Param)[1] = 0;  // dwFlags after cbSize: off
      return TRUE;
    case SPI_SETDOUBLECLICKTIME:
      S.DoubleClickTime = UIParam ? UIParam : 500;
      Set = true;
      break;
    case SPI_GETMOUSE:
      if (!Param) return FALSE;
      static_cast<int*>(Param)[0] = 6;
      static_cast<int*>(Param)[1] = 10;
      static_cast<int*>(Param)[2] = 1;
      return TRUE;
    default: {
      auto It = Params().Values.find(Action);
      if (It != Params().Values.end()) {
        if (!Param) return FALSE;
        if (Action == SPI_GETMENUSHOWDELAY || Action == SPI_GETWHEELSCROLLLINES || Action == SPI_GETMOUSEHOVERTIME ||
            Action == SPI_GETMOUSEHOVERWIDTH || Action == SPI_GETMOUSEHOVERHEIGHT || Action == SPI_GETCARETWIDTH ||
            Action == SPI_GETFOREGROUNDLOCKTIMEOUT)
          *static_cast<UINT*>(Param) = UINT(It->second);
        else
          *static_cast<int*>(Param) = It->second;
        return TRUE;
      }
      // The setting codes of the on/off parameters follow their getting codes: the value in Param
      // (as the platform passes it for the 0x1000 range) or in UIParam.
      auto Get = Params().Values.find(Action - 1);
      if (Get == Params().Values.end()) return FALSE;
      Get->second = Action >= 0x1000 ? int(reinterpret_cast<std::intptr_t>(Param)) : int(UIParam);
      Set = true;
      break;
    }
  }
  if (Set && (WinIni & SPIF_SENDCHANGE)) BroadcastToTopLevels(WM_SETTINGCHANGE, Action, 0);
  return Set ? TRUE : FALSE;
}

HMONITOR MonitorFromPoint(TPoint Point, DWORD Flags) {
  TServerLock L;
  auto& S = Srv();
  TRect R{0, 0, S.ScreenWidth, S.ScreenHeight};
  if (!PtInRect(&R, Point) && Flags == MONITOR_DEFAULTTONULL) return nullptr;
  return TheMonitor;
}

HMONITOR MonitorFromRect(const TRect* Rect, DWORD Flags) {
  TServerLock L;
  auto& S = Srv();
  TRect R{0, 0, S.ScreenWidth, S.ScreenHeight}, I;
  if ((!Rect || !IntersectRect(&I, Rect, &R)) && Flags == MONITOR_DEFAULTTONULL) return nullptr;
  return TheMonitor;
}

HMONITOR MonitorFromWindow(HWND Wnd, DWORD Flags) {
  TRect R;
  if (!GetWindowRect(Wnd, &R)) return Flags == MONITOR_DEFAULTTONULL ? nullptr : TheMonitor;
  return MonitorFromRect(&R, Flags);
}

BOOL GetMonitorInfo(HMONITOR Monitor, MONITORINFO* Info) {
  if (Monitor != TheMonitor || !Info) return FALSE;
  TServerLock L;
  auto& S = Srv();
  Info->rcMonitor = {0, 0, S.ScreenWidth, S.ScreenHeight};
  Info->rcWork = S.WorkArea;
  Info->dwFlags = MONITORINFOF_PRIMARY;
  return TRUE;
}

BOOL SetSysColors(int Count, const int* Elements, const COLORREF* Values) {
  if (Count < 0 || (Count && (!Elements || !Values))) return FALSE;
  TServerLock L;
  for (int I = 0; I < Count; ++I) SetSysColorValue(Elements[I], Values[I]);
  BroadcastToTopLevels(WM_SYSCOLORCHANGE, 0, 0);
  RedrawWindow(nullptr, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
  MarkScreenDirty({0, 0, Srv().ScreenWidth, Srv().ScreenHeight});
  return TRUE;
}

void BroadcastSystemMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
  TServerLock L;
  BroadcastToTopLevels(Msg, WParam, LParam);
}

BOOL MessageBeep(UINT Type) {
  RecordSound(std::string("Beep:").append(std::to_string(Type)));
  TServerLock L;
  if (auto* B = Backend()) B->Beep();
  return TRUE;
}

BOOL PlaySound(LPCSTR Sound, HINSTANCE, DWORD Flags) {
  if (!Sound || (Flags & SND_PURGE)) return TRUE;
  if (Flags & SND_MEMORY) {
    RecordSound("Memory");
    return TRUE;
  }
  RecordSound(IS_INTRESOURCE(Sound) ? std::string("#").append(std::to_string(reinterpret_cast<std::uintptr_t>(Sound)))
                                     : std::string(Sound));
  return TRUE;
}

// ---- Movable memory -----------------------------------------------------------------------------------

namespace {
struct TBlock {
  std::vector<char> Data;
  int Locks = 0;
};
std::mutex BlockLock;
// Made on first use, as memory may be allocated by another file's start-up.
std::set<TBlock*>& Blocks() {
  static std::set<TBlock*> S;
  return S;
}

TBlock* BlockOf(HGLOBAL Mem) {
  auto* B = static_cast<TBlock*>(Mem);
  return Blocks().count(B) ? B : nullptr;
}
}  // namespace

HGLOBAL GlobalAlloc(UINT, size_t Bytes) {
  if (Bytes > (size_t(1) << 31)) return nullptr;
  auto* B = new TBlock;
  B->Data.assign(Bytes, 0);
  std::lock_guard<std::mutex> G(BlockLock);
  Blocks().insert(B);
  return B;
}

void* GlobalLock(HGLOBAL Mem) {
  std::lock_guard<std::mutex> G(BlockLock);
  TBlock* B = BlockOf(Mem);
  if (!B) return nullptr;
  ++B->Locks;
  return B->Data.data();
}

BOOL GlobalUnlock(HGLOBAL Mem) {
  std::lock_guard<std::mutex> G(BlockLock);
  TBlock* B = BlockOf(Mem);
  if (!B || B->Locks == 0) return FALSE;
  return --B->Locks > 0;
}

size_t GlobalSize(HGLOBAL Mem) {
  std::lock_guard<std::mutex> G(BlockLock);
  TBlock* B = BlockOf(Mem);
  return B ? B->Data.size() : 0;
}

HGLOBAL GlobalFree(HGLOBAL Mem) {
  std::lock_guard<std::mutex> G(BlockLock);
  TBlock* B = BlockOf(Mem);
  if (!B) return Mem;
  Blocks().erase(B);
  delete B;
  return nullptr;
}
