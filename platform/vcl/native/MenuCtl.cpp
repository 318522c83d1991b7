// Popup menus: the menu handle table, the menu windows and the modal menu loop.

#include "platform/vcl/native/MenuCtl.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/SysUtilsUtf8.h"
#include "platform/win/Windows.h"

namespace {

struct TMenuEntry {
  UINT Flags = 0;
  UINT_PTR Id = 0;
  std::string Text;
  HMENU Sub = nullptr;
};

struct TMenuData {
  std::vector<TMenuEntry> Items;
  int DefaultPos = -1;
};

std::map<UINT_PTR, std::unique_ptr<TMenuData>>& MenuTable() {
  static auto* T = new std::map<UINT_PTR, std::unique_ptr<TMenuData>>;
  return *T;
}
UINT_PTR NextMenuSerial = 1;

TMenuData* FindMenu(HMENU Menu) {
  auto It = MenuTable().find(reinterpret_cast<UINT_PTR>(Menu));
  return It == MenuTable().end() ? nullptr : It->second.get();
}

// By position, or by command searching submenus too.
TMenuEntry* FindEntry(HMENU Menu, UINT Item, UINT Flags, HMENU* Owner = nullptr, int* Position = nullptr) {
  TMenuData* M = FindMenu(Menu);
  if (!M) return nullptr;
  if (Flags & MF_BYPOSITION) {
    if (Item >= M->Items.size()) return nullptr;
    if (Owner) *Owner = Menu;
    if (Position) *Position = int(Item);
    return &M->Items[Item];
  }
  for (std::size_t I = 0; I < M->Items.size(); ++I) {
    TMenuEntry& E = M->Items[I];
    if (E.Sub) {
      if (TMenuEntry* Found = FindEntry(E.Sub, Item, Flags, Owner, Position)) return Found;
    } else if (!(E.Flags & MF_SEPARATOR) && E.Id == Item) {
      if (Owner) *Owner = Menu;
      if (Position) *Position = int(I);
      return &E;
    }
  }
  return nullptr;
}

// The mnemonic character of an item's caption (lower case), 0 when it has none.
char32_t Mnemonic(const std::string& Text) {
  for (std::size_t I = 0; I + 1 < Text.size(); ++I) {
    if (Text[I] != '&') continue;
    if (Text[I + 1] == '&') {
      ++I;
      continue;
    }
    std::size_t P = I + 1;
    return zv::detail::FoldCase(zv::detail::DecodeUtf8(Text, P));
  }
  return 0;
}

bool Selectable(const TMenuEntry& E) { return !(E.Flags & MF_SEPARATOR); }
bool Enabled(const TMenuEntry& E) { return !(E.Flags & (MF_GRAYED | MF_DISABLED)); }

// ---- the menu loop ----

struct TLevel {
  HMENU Menu = nullptr;
  HWND Wnd = nullptr;
  int Hot = -1;
  std::vector<TRect> Rects;  // item rectangles, client coordinates
};

struct TLoop {
  HWND Owner = nullptr;
  UINT Flags = 0;
  std::vector<TLevel> Levels;
  bool Done = false;
  UINT_PTR Chosen = 0;
  bool ButtonPressed = false;
  bool MouseMoved = false;
  TPoint StartPos{};
  HFONT Font = nullptr;
  HFONT BoldFont = nullptr;
  int ItemHeight = 17;
  int SeparatorHeight = 8;
};

TLoop* CurrentLoop = nullptr;

constexpr int Border = 3;

bool Notify(const TLoop& L) { return !(L.Flags & TPM_NONOTIFY) && IsWindow(L.Owner); }

void MakeFonts(TLoop& L) {
  NONCLIENTMETRICS NCM;
  SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(NCM), &NCM, 0);
  L.Font = CreateFontIndirect(&NCM.lfMenuFont);
  LOGFONT Bold = NCM.lfMenuFont;
  Bold.lfWeight = FW_BOLD;
  L.BoldFont = CreateFontIndirect(&Bold);
  HDC DC = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, L.Font);
  TEXTMETRIC TM;
  GetTextMetrics(DC, &TM);
  SelectObject(DC, Old);
  DeleteDC(DC);
  L.ItemHeight = std::max<int>(TM.tmHeight + 4, GetSystemMetrics(SM_CYMENUCHECK) + 4);
  L.SeparatorHeight = std::max(8, L.ItemHeight / 2);
}

// Splits "Caption\tShortCut".
void SplitText(const std::string& Text, std::string& Caption, std::string& Shortcut) {
  auto Tab = Text.find('\t');
  Caption = Text.substr(0, Tab);
  Shortcut = Tab == std::string::npos ? std::string() : Text.substr(Tab + 1);
}

TSize Measure(HDC DC, const std::string& Text, bool Prefix) {
  TRect R{0, 0, 0, 0};
  DrawText(DC, Text.c_str(), int(Text.size()), &R, DT_SINGLELINE | DT_CALCRECT | (Prefix ? 0u : UINT(DT_NOPREFIX)));
  return {R.Width(), R.Height()};
}

int CheckColumn() { return GetSystemMetrics(SM_CXMENUCHECK) + 6; }
int ArrowColumn() { return 16; }

// Lays the items out and returns the window size.
TSize Layout(TLoop& L, TLevel& Lv) {
  TMenuData* M = FindMenu(Lv.Menu);
  HDC DC = CreateCompatibleDC(nullptr);
  int CaptionW = 0, ShortcutW = 0;
  for (std::size_t I = 0; M && I < M->Items.size(); ++I) {
    const TMenuEntry& E = M->Items[I];
    if (E.Flags & MF_SEPARATOR) continue;
    HGDIOBJ Old = SelectObject(DC, int(I) == M->DefaultPos ? L.BoldFont : L.Font);
    std::string Caption, Shortcut;
    SplitText(E.Text, Caption, Shortcut);
    CaptionW = std::max(CaptionW, Measure(DC, Caption, true).cx);
    if (!Shortcut.empty()) ShortcutW = std::max(ShortcutW, Measure(DC, Shortcut, false).cx);
    SelectObject(DC, Old);
  }
  DeleteDC(DC);
  const int Width = CheckColumn() + CaptionW + (ShortcutW ? 16 + ShortcutW : 0) + ArrowColumn();
  Lv.Rects.clear();
  int Y = Border;
  for (std::size_t I = 0; M && I < M->Items.size(); ++I) {
    const int H = (M->Items[I].Flags & MF_SEPARATOR) ? L.SeparatorHeight : L.ItemHeight;
    Lv.Rects.push_back({Border, Y, Border + Width, Y + H});
    Y += H;
  }
  return {Width + 2 * Border, Y + Border};
}

TLevel* LevelOf(HWND Wnd) {
  if (!CurrentLoop) return nullptr;
  for (auto& Lv : CurrentLoop->Levels)
    if (Lv.Wnd == Wnd) return &Lv;
  return nullptr;
}

// Paints a black-on-white frame-control glyph in Color.
void DrawMenuGlyph(HDC DC, const TRect& R, UINT State, COLORREF Color) {
  HDC Mem = CreateCompatibleDC(DC);
  HBITMAP Bmp = CreateCompatibleBitmap(DC, R.Width(), R.Height());
  HGDIOBJ OldBmp = SelectObject(Mem, Bmp);
  TRect G{0, 0, R.Width(), R.Height()};
  DrawFrameControl(Mem, &G, DFC_MENU, State);
  HBRUSH Brush = CreateSolidBrush(Color);
  HGDIOBJ OldBrush = SelectObject(DC, Brush);
  // Source black: the brush; source white: the destination.
  BitBlt(DC, R.Left, R.Top, R.Width(), R.Height(), Mem, 0, 0, 0x00B8074A);
  SelectObject(DC, OldBrush);
  DeleteObject(Brush);
  SelectObject(Mem, OldBmp);
  DeleteObject(Bmp);
  DeleteDC(Mem);
}

void PaintItem(HDC DC, const TLoop& L, const TLevel& Lv, int Index, const TMenuEntry& E, bool IsDefault) {
  TRect R = Lv.Rects[std::size_t(Index)];
  if (E.Flags & MF_SEPARATOR) {
    TRect Line{R.Left + 1, R.Top + R.Height() / 2 - 1, R.Right - 1, R.Top + R.Height() / 2 + 1};
    DrawEdge(DC, &Line, EDGE_ETCHED, BF_TOP);
    return;
  }
  const bool Hot = Index == Lv.Hot;
  const bool Disabled = !Enabled(E);
  FillRect(DC, &R, GetSysColorBrush(Hot ? COLOR_HIGHLIGHT : COLOR_MENU));
  COLORREF Text = GetSysColor(Hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
  if (Disabled) Text = GetSysColor(Hot ? COLOR_GRAYTEXT : COLOR_BTNSHADOW);
  const int Glyph = GetSystemMetrics(SM_CXMENUCHECK);
  if (E.Flags & MF_CHECKED) {
    TRect G = Bounds(R.Left + 3, R.Top + (R.Height() - Glyph) / 2, Glyph, Glyph);
    if (Disabled && !Hot) {
      OffsetRect(&G, 1, 1);
      DrawMenuGlyph(DC, G, DFCS_MENUCHECK, GetSysColor(COLOR_BTNHIGHLIGHT));
      OffsetRect(&G, -1, -1);
    }
    DrawMenuGlyph(DC, G, DFCS_MENUCHECK, Text);
  }
  if (E.Sub) {
    TRect G = Bounds(R.Right - ArrowColumn() + 2, R.Top + (R.Height() - Glyph) / 2, Glyph, Glyph);
    DrawMenuGlyph(DC, G, DFCS_MENUARROW, Text);
  }
  std::string Caption, Shortcut;
  SplitText(E.Text, Caption, Shortcut);
  HGDIOBJ OldFont = SelectObject(DC, IsDefault ? L.BoldFont : L.Font);
  SetBkMode(DC, TRANSPARENT);
  TRect TextR{R.Left + CheckColumn(), R.Top, R.Right - ArrowColumn(), R.Bottom};
  auto Draw = [&](int Dx, COLORREF C) {
    SetTextColor(DC, C);
    TRect T = TextR;
    OffsetRect(&T, Dx, Dx);
    DrawText(DC, Caption.c_str(), int(Caption.size()), &T, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    if (!Shortcut.empty())
      DrawText(DC, Shortcut.c_str(), int(Shortcut.size()), &T, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
  };
  if (Disabled && !Hot) Draw(1, GetSysColor(COLOR_BTNHIGHLIGHT));
  Draw(0, Text);
  SelectObject(DC, OldFont);
}

void PaintMenu(HWND Wnd) {
  PAINTSTRUCT PS;
  HDC DC = BeginPaint(Wnd, &PS);
  TLevel* Lv = LevelOf(Wnd);
  TRect Client;
  GetClientRect(Wnd, &Client);
  FillRect(DC, &Client, GetSysColorBrush(COLOR_MENU));
  DrawEdge(DC, &Client, EDGE_RAISED, BF_RECT);
  if (Lv && CurrentLoop) {
    if (TMenuData* M = FindMenu(Lv->Menu))
      for (std::size_t I = 0; I < M->Items.size() && I < Lv->Rects.size(); ++I)
        PaintItem(DC, *CurrentLoop, *Lv, int(I), M->Items[I], int(I) == M->DefaultPos);
  }
  EndPaint(Wnd, &PS);
}

LRESULT MenuWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_PAINT: PaintMenu(Wnd); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_CAPTURECHANGED:
      // Losing the capture to anything but another of our menu windows ends the loop.
      if (CurrentLoop && !LevelOf(reinterpret_cast<HWND>(LParam))) CurrentLoop->Done = true;
      return 0;
    case WM_CANCELMODE:
      if (CurrentLoop) CurrentLoop->Done = true;
      return 0;
    default: return DefWindowProc(Wnd, Msg, WParam, LParam);
  }
}

void RegisterMenuClass() {
  WNDCLASS WC;
  if (GetClassInfo(nullptr, PopupMenuClassName, &WC)) return;
  WC = {};
  WC.style = CS_SAVEBITS;
  WC.lpfnWndProc = MenuWndProc;
  WC.hCursor = LoadCursor(nullptr, IDC_ARROW);
  WC.lpszClassName = PopupMenuClassName;
  RegisterClass(&WC);
}

void SendSelect(TLoop& L, TLevel& Lv) {
  if (!Notify(L)) return;
  TMenuData* M = FindMenu(Lv.Menu);
  if (!M || Lv.Hot < 0 || std::size_t(Lv.Hot) >= M->Items.size()) {
    SendMessage(L.Owner, WM_MENUSELECT, MAKEWPARAM(0, 0), reinterpret_cast<LPARAM>(Lv.Menu));
    return;
  }
  const TMenuEntry& E = M->Items[std::size_t(Lv.Hot)];
  WORD Item = E.Sub ? WORD(Lv.Hot) : WORD(E.Id);
  WORD Flags = WORD((E.Flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) | MF_HILITE | (E.Sub ? MF_POPUP : 0));
  SendMessage(L.Owner, WM_MENUSELECT, MAKEWPARAM(Item, Flags), reinterpret_cast<LPARAM>(Lv.Menu));
}

void InvalidateItem(const TLevel& Lv, int Index) {
  if (Index >= 0 && std::size_t(Index) < Lv.Rects.size()) InvalidateRect(Lv.Wnd, &Lv.Rects[std::size_t(Index)], FALSE);
}

void SetHot(TLoop& L, std::size_t LevelIndex, int Index) {
  TLevel& Lv = L.Levels[LevelIndex];
  if (Lv.Hot == Index) return;
  InvalidateItem(Lv, Lv.Hot);
  Lv.Hot = Index;
  InvalidateItem(Lv, Index);
  SendSelect(L, Lv);
}

void CloseLevelsAbove(TLoop& L, std::size_t Keep) {
  while (L.Levels.size() > Keep) {
    HWND Wnd = L.Levels.back().Wnd;
    L.Levels.pop_back();
    if (Wnd) DestroyWindow(Wnd);
  }
}

// Shows Menu with its top-left corner at Pos (screen), flipped to stay on the screen; Avoid is the
// parent item a submenu opens beside.
void OpenLevel(TLoop& L, HMENU Menu, TPoint Pos, UINT Align, const TRect* Avoid, int ParentPos) {
  if (Notify(L))
    SendMessage(L.Owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(Menu), MAKELPARAM(WORD(ParentPos), FALSE));
  if (L.Done || !FindMenu(Menu)) return;
  TLevel Lv;
  Lv.Menu = Menu;
  TSize Size = Layout(L, Lv);
  TRect Work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &Work, 0);
  int X = Pos.X, Y = Pos.Y;
  if (Align & TPM_RIGHTALIGN)
    X -= Size.cx;
  else if (Align & TPM_CENTERALIGN)
    X -= Size.cx / 2;
  if (Align & TPM_BOTTOMALIGN)
    Y -= Size.cy;
  else if (Align & TPM_VCENTERALIGN)
    Y -= Size.cy / 2;
  // Past the right edge a menu opens to the left of its point (of its parent item for a submenu).
  if (X + Size.cx > Work.Right) {
    const int Flipped = Avoid ? Avoid->Left - Size.cx + Border : Pos.X - Size.cx;
    X = Flipped >= Work.Left ? Flipped : Work.Right - Size.cx;
  }
  if (Y + Size.cy > Work.Bottom) Y = Avoid ? Work.Bottom - Size.cy : std::max(Work.Top, Y - Size.cy);
  X = std::max(X, Work.Left);
  Y = std::max(Y, Work.Top);
  Lv.Wnd = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, PopupMenuClassName, "", WS_POPUP, X, Y,
                          Size.cx, Size.cy, L.Owner, nullptr, nullptr, nullptr);
  L.Levels.push_back(std::move(Lv));
  SetWindowPos(L.Levels.back().Wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(L.Levels.back().Wnd);
  PlaySound("MenuPopup", nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT);
}

// Opens the submenu of the hot item of level LevelIndex (closing deeper ones); FirstHot selects its
// first item, as keyboard opening does.
void OpenSubmenu(TLoop& L, std::size_t LevelIndex, bool FirstHot) {
  CloseLevelsAbove(L, LevelIndex + 1);
  TLevel& Lv = L.Levels[LevelIndex];
  TMenuData* M = FindMenu(Lv.Menu);
  if (!M || Lv.Hot < 0) return;
  const TMenuEntry& E = M->Items[std::size_t(Lv.Hot)];
  if (!E.Sub || !Enabled(E)) return;
  TRect R = Lv.Rects[std::size_t(Lv.Hot)];
  TPoint TopLeft{R.Left, R.Top}, BottomRight{R.Right, R.Bottom};
  ClientToScreen(Lv.Wnd, &TopLeft);
  ClientToScreen(Lv.Wnd, &BottomRight);
  TRect Item{TopLeft.X, TopLeft.Y, BottomRight.X, BottomRight.Y};
  const int ParentPos = Lv.Hot;
  OpenLevel(L, E.Sub, {Item.Right + Border, Item.Top - Border}, 0, &Item, ParentPos);
  if (FirstHot && L.Levels.size() == LevelIndex + 2) {
    TMenuData* S = FindMenu(L.Levels.back().Menu);
    for (std::size_t I = 0; S && I < S->Items.size(); ++I)
      if (Selectable(S->Items[I])) {
        SetHot(L, L.Levels.size() - 1, int(I));
        break;
      }
  }
}

// Level and item under a screen point, innermost level first; item -1 on a border.
bool HitTest(TLoop& L, TPoint Screen, std::size_t& LevelIndex, int& Item) {
  for (std::size_t K = L.Levels.size(); K-- > 0;) {
    TLevel& Lv = L.Levels[K];
    TRect W;
    GetWindowRect(Lv.Wnd, &W);
    if (!PtInRect(&W, Screen)) continue;
    TPoint P = Screen;
    ScreenToClient(Lv.Wnd, &P);
    LevelIndex = K;
    Item = -1;
    for (std::size_t I = 0; I < Lv.Rects.size(); ++I)
      if (PtInRect(&Lv.Rects[I], P)) Item = int(I);
    return true;
  }
  return false;
}

void Choose(TLoop& L, std::size_t LevelIndex, int Index) {
  TMenuData* M = FindMenu(L.Levels[LevelIndex].Menu);
  if (!M || Index < 0 || std::size_t(Index) >= M->Items.size()) return;
  const TMenuEntry& E = M->Items[std::size_t(Index)];
  if (!Selectable(E) || !Enabled(E)) return;
  if (E.Sub) {
    OpenSubmenu(L, LevelIndex, true);
    return;
  }
  L.Chosen = E.Id;
  L.Done = true;
}

void MouseMessage(TLoop& L, const MSG& M) {
  const TPoint Screen = M.pt;
  std::size_t LevelIndex = 0;
  int Item = -1;
  const bool Inside = HitTest(L, Screen, LevelIndex, Item);
  if (Item >= 0) {
    TMenuData* Data = FindMenu(L.Levels[LevelIndex].Menu);
    if (Data && !Selectable(Data->Items[std::size_t(Item)])) Item = -1;
  }
  switch (M.message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE: {
      if (Screen != L.StartPos) L.MouseMoved = true;
      if (!Inside) {
        if (!L.Levels.empty() && L.Levels.size() == 1) SetHot(L, 0, -1);
        return;
      }
      if (Item < 0) return;
      SetHot(L, LevelIndex, Item);
      TMenuData* Data = FindMenu(L.Levels[LevelIndex].Menu);
      const bool Sub = Data && Data->Items[std::size_t(Item)].Sub;
      const bool OpenAlready = L.Levels.size() > LevelIndex + 1;
      if (Sub && !OpenAlready)
        OpenSubmenu(L, LevelIndex, false);
      else if (!Sub)
        CloseLevelsAbove(L, LevelIndex + 1);
      return;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
      if (!Inside) {
        L.Done = true;
        return;
      }
      L.ButtonPressed = true;
      if (Item >= 0) {
        SetHot(L, LevelIndex, Item);
        OpenSubmenu(L, LevelIndex, false);
      }
      return;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP: {
      const bool Right = M.message == WM_RBUTTONUP || M.message == WM_NCRBUTTONUP;
      if (Right && !(L.Flags & TPM_RIGHTBUTTON)) return;
      if (!Inside || Item < 0 || !(L.ButtonPressed || L.MouseMoved)) return;
      TMenuData* Data = FindMenu(L.Levels[LevelIndex].Menu);
      if (Data && !Data->Items[std::size_t(Item)].Sub) Choose(L, LevelIndex, Item);
      return;
    }
    default: return;
  }
}

void MoveHot(TLoop& L, int Step) {
  const std::size_t K = L.Levels.size() - 1;
  TLevel& Lv = L.Levels[K];
  TMenuData* M = FindMenu(Lv.Menu);
  if (!M || M->Items.empty()) return;
  const int N = int(M->Items.size());
  int I = Lv.Hot < 0 ? (Step > 0 ? -1 : N) : Lv.Hot;
  for (int Tries = 0; Tries < N; ++Tries) {
    I = (I + Step + N) % N;
    if (Selectable(M->Items[std::size_t(I)])) {
      SetHot(L, K, I);
      return;
    }
  }
}

// Returns true when the key was a menu key (no character should come of it).
bool KeyMessage(TLoop& L, UINT Key) {
  const std::size_t K = L.Levels.size() - 1;
  switch (Key) {
    case VK_UP: MoveHot(L, -1); return true;
    case VK_DOWN: MoveHot(L, 1); return true;
    case VK_RIGHT: OpenSubmenu(L, K, true); return true;
    case VK_LEFT:
      if (K > 0) CloseLevelsAbove(L, K);
      return true;
    case VK_RETURN:
      Choose(L, K, L.Levels[K].Hot);
      return true;
    case VK_ESCAPE:
      if (K > 0)
        CloseLevelsAbove(L, K);
      else
        L.Done = true;
      return true;
    case VK_MENU:
    case VK_F10: L.Done = true; return true;
    default: return false;
  }
}

void CharMessage(TLoop& L, char32_t Ch) {
  const std::size_t K = L.Levels.size() - 1;
  TLevel& Lv = L.Levels[K];
  TMenuData* M = FindMenu(Lv.Menu);
  if (!M) return;
  Ch = zv::detail::FoldCase(Ch);
  std::vector<int> Matches;
  for (std::size_t I = 0; I < M->Items.size(); ++I)
    if (Selectable(M->Items[I]) && Mnemonic(M->Items[I].Text) == Ch) Matches.push_back(int(I));
  if (Matches.empty()) {
    MessageBeep(0);
    return;
  }
  if (Matches.size() == 1) {
    SetHot(L, K, Matches[0]);
    Choose(L, K, Matches[0]);
    return;
  }
  auto Next = std::upper_bound(Matches.begin(), Matches.end(), Lv.Hot);
  SetHot(L, K, Next == Matches.end() ? Matches[0] : *Next);
}

// Puts the menu windows and capture away however the loop ends.
struct TLoopGuard {
  TLoop& L;
  explicit TLoopGuard(TLoop& Loop) : L(Loop) { CurrentLoop = &L; }
  ~TLoopGuard() {
    CloseLevelsAbove(L, 0);
    if (GetCapture() && !IsWindow(GetCapture())) ReleaseCapture();
    CurrentLoop = nullptr;
    if (L.Font) DeleteObject(L.Font);
    if (L.BoldFont) DeleteObject(L.BoldFont);
  }
};

}  // namespace

HMENU CreatePopupMenu() {
  UINT_PTR Serial = NextMenuSerial++;
  MenuTable()[Serial] = std::make_unique<TMenuData>();
  return reinterpret_cast<HMENU>(Serial);
}

BOOL DestroyMenu(HMENU Menu) {
  auto It = MenuTable().find(reinterpret_cast<UINT_PTR>(Menu));
  if (It == MenuTable().end()) return FALSE;
  std::unique_ptr<TMenuData> Data = std::move(It->second);
  MenuTable().erase(It);
  for (auto& E : Data->Items)
    if (E.Sub) DestroyMenu(E.Sub);
  return TRUE;
}

BOOL IsMenu(HMENU Menu) { return FindMenu(Menu) ? TRUE : FALSE; }

BOOL AppendMenu(HMENU Menu, UINT Flags, UINT_PTR Id, LPCSTR Text) {
  TMenuData* M = FindMenu(Menu);
  if (!M) return FALSE;
  TMenuEntry E;
  E.Flags = Flags & ~(MF_BYPOSITION | MF_POPUP | MF_DEFAULT);
  if (Flags & MF_POPUP) {
    E.Sub = reinterpret_cast<HMENU>(Id);
    if (!FindMenu(E.Sub) || E.Sub == Menu) return FALSE;
  } else {
    E.Id = Id;
  }
  if (!(Flags & MF_SEPARATOR) && Text) E.Text = Text;
  M->Items.push_back(std::move(E));
  if (Flags & MF_DEFAULT) M->DefaultPos = int(M->Items.size()) - 1;
  return TRUE;
}

BOOL DeleteMenu(HMENU Menu, UINT Item, UINT Flags) {
  HMENU Owner = nullptr;
  int Pos = -1;
  if (!FindEntry(Menu, Item, Flags, &Owner, &Pos)) return FALSE;
  TMenuData* M = FindMenu(Owner);
  const HMENU Sub = M->Items[std::size_t(Pos)].Sub;
  M->Items.erase(M->Items.begin() + Pos);
  if (M->DefaultPos == Pos)
    M->DefaultPos = -1;
  else if (M->DefaultPos > Pos)
    --M->DefaultPos;
  if (Sub) DestroyMenu(Sub);
  return TRUE;
}

UINT EnableMenuItem(HMENU Menu, UINT Item, UINT Enable) {
  TMenuEntry* E = FindEntry(Menu, Item, Enable);
  if (!E) return UINT(-1);
  UINT Old = E->Flags & (MF_GRAYED | MF_DISABLED);
  E->Flags = (E->Flags & ~(MF_GRAYED | MF_DISABLED)) | (Enable & (MF_GRAYED | MF_DISABLED));
  return Old;
}

DWORD CheckMenuItem(HMENU Menu, UINT Item, UINT Check) {
  TMenuEntry* E = FindEntry(Menu, Item, Check);
  if (!E) return DWORD(-1);
  DWORD Old = E->Flags & MF_CHECKED;
  E->Flags = (E->Flags & ~MF_CHECKED) | (Check & MF_CHECKED);
  return Old;
}

BOOL SetMenuDefaultItem(HMENU Menu, UINT Item, UINT ByPosition) {
  TMenuData* M = FindMenu(Menu);
  if (!M) return FALSE;
  if (Item == UINT(-1)) {
    M->DefaultPos = -1;
    return TRUE;
  }
  HMENU Owner = nullptr;
  int Pos = -1;
  if (!FindEntry(Menu, Item, ByPosition ? MF_BYPOSITION : MF_BYCOMMAND, &Owner, &Pos) || Owner != Menu) return FALSE;
  M->DefaultPos = Pos;
  return TRUE;
}

int GetMenuItemCount(HMENU Menu) {
  TMenuData* M = FindMenu(Menu);
  return M ? int(M->Items.size()) : -1;
}

UINT GetMenuItemID(HMENU Menu, int Position) {
  TMenuData* M = FindMenu(Menu);
  if (!M || Position < 0 || std::size_t(Position) >= M->Items.size()) return UINT(-1);
  const TMenuEntry& E = M->Items[std::size_t(Position)];
  return E.Sub ? UINT(-1) : UINT(E.Id);
}

HMENU GetSubMenu(HMENU Menu, int Position) {
  TMenuData* M = FindMenu(Menu);
  if (!M || Position < 0 || std::size_t(Position) >= M->Items.size()) return nullptr;
  return M->Items[std::size_t(Position)].Sub;
}

UINT GetMenuState(HMENU Menu, UINT Item, UINT Flags) {
  HMENU Owner = nullptr;
  int Pos = -1;
  TMenuEntry* E = FindEntry(Menu, Item, Flags, &Owner, &Pos);
  if (!E) return UINT(-1);
  UINT State = E->Flags;
  if (TMenuData* O = FindMenu(Owner); O && O->DefaultPos == Pos) State |= MF_DEFAULT;
  if (E->Sub) State |= MF_POPUP | (UINT(std::min(255, GetMenuItemCount(E->Sub))) << 8);
  return State;
}

int GetMenuString(HMENU Menu, UINT Item, LPSTR Buffer, int MaxCount, UINT Flags) {
  TMenuEntry* E = FindEntry(Menu, Item, Flags);
  if (!E) return 0;
  if (!Buffer || MaxCount <= 0) return int(E->Text.size());
  const std::size_t N = std::min<std::size_t>(E->Text.size(), std::size_t(MaxCount - 1));
  std::memcpy(Buffer, E->Text.data(), N);
  Buffer[N] = 0;
  return int(N);
}

BOOL TrackPopupMenu(HMENU Menu, UINT Flags, int X, int Y, int, HWND Owner, const TRect*) {
  if (!FindMenu(Menu) || CurrentLoop || !IsWindow(Owner)) return FALSE;
  RegisterMenuClass();
  TLoop L;
  L.Owner = Owner;
  L.Flags = Flags;
  GetCursorPos(&L.StartPos);
  TLoopGuard Guard(L);
  MakeFonts(L);
  if (Notify(L)) SendMessage(Owner, WM_ENTERMENULOOP, TRUE, 0);
  OpenLevel(L, Menu, {X, Y}, Flags, nullptr, 0);
  if (!L.Levels.empty() && !L.Done) {
    SetCapture(L.Levels.front().Wnd);
    THeadless::TIdleContext Idle("a popup menu choice");
    while (!L.Done && !L.Levels.empty()) {
      MSG M;
      if (!GetMessage(&M, nullptr, 0, 0)) {
        PostQuitMessage(int(M.wParam));
        break;
      }
      if (!IsWindow(L.Owner)) break;
      if ((M.message >= WM_MOUSEFIRST && M.message <= WM_MOUSELAST) ||
          (M.message >= WM_NCMOUSEMOVE && M.message <= WM_NCMBUTTONDBLCLK)) {
        MouseMessage(L, M);
      } else if (M.message == WM_KEYDOWN || M.message == WM_SYSKEYDOWN) {
        if (!KeyMessage(L, UINT(M.wParam))) TranslateMessage(&M);
      } else if (M.message == WM_CHAR || M.message == WM_SYSCHAR) {
        CharMessage(L, char32_t(M.wParam));
      } else if (M.message >= WM_KEYFIRST && M.message <= WM_KEYLAST) {
        // Key releases and dead keys belong to the menu while it is open.
      } else {
        TranslateMessage(&M);
        DispatchMessage(&M);
      }
      if (!L.Levels.empty() && GetCapture() != L.Levels.front().Wnd && !L.Done) L.Done = true;
    }
  }
  const UINT_PTR Chosen = L.Chosen;
  if (!L.Levels.empty() && GetCapture() == L.Levels.front().Wnd) ReleaseCapture();
  CloseLevelsAbove(L, 0);
  if (Notify(L)) {
    SendMessage(Owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessage(Owner, WM_EXITMENULOOP, TRUE, 0);
  }
  if (Chosen) PlaySound("MenuCommand", nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT);
  if (Flags & TPM_RETURNCMD) return BOOL(Chosen);
  if (!Chosen) return FALSE;
  if (IsWindow(Owner)) PostMessage(Owner, WM_COMMAND, MAKEWPARAM(WORD(Chosen), 0), 0);
  return TRUE;
}

BOOL EndMenu() {
  if (!CurrentLoop) return FALSE;
  CurrentLoop->Done = true;
  return TRUE;
}

BOOL GetMenuItemRect(HWND Wnd, HMENU Menu, UINT Item, TRect* Rect) {
  if (!CurrentLoop || !Rect) return FALSE;
  for (auto& Lv : CurrentLoop->Levels) {
    if ((Menu ? Lv.Menu != Menu : Lv.Wnd != Wnd) || Item >= Lv.Rects.size()) continue;
    TRect R = Lv.Rects[Item];
    TPoint A{R.Left, R.Top}, B{R.Right, R.Bottom};
    ClientToScreen(Lv.Wnd, &A);
    ClientToScreen(Lv.Wnd, &B);
    *Rect = {A.X, A.Y, B.X, B.Y};
    return TRUE;
  }
  return FALSE;
}

HWND GetOpenMenuWindow() {
  if (!CurrentLoop || CurrentLoop->Levels.empty()) return nullptr;
  return CurrentLoop->Levels.back().Wnd;
}

// ---- the system menu ----

namespace {

std::map<HWND, HMENU>& SystemMenus() {
  static auto* M = new std::map<HWND, HMENU>;
  return *M;
}

HMENU StandardSystemMenu() {
  HMENU Menu = CreatePopupMenu();
  AppendMenu(Menu, MF_STRING, SC_RESTORE, "&Restore");
  AppendMenu(Menu, MF_STRING, SC_MOVE, "&Move");
  AppendMenu(Menu, MF_STRING, SC_SIZE, "&Size");
  AppendMenu(Menu, MF_STRING, SC_MINIMIZE, "Mi&nimize");
  AppendMenu(Menu, MF_STRING, SC_MAXIMIZE, "Ma&ximize");
  AppendMenu(Menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(Menu, MF_STRING | MF_DEFAULT, SC_CLOSE, "&Close\tAlt+F4");
  return Menu;
}

// The entries that follow the window's state and styles. Close is the program's to grey; the class's
// CS_NOCLOSE greys it as well, and nothing here enables it again.
void EnableSystemCommands(HWND Wnd, HMENU Menu) {
  const DWORD Style = DWORD(GetWindowLong(Wnd, GWL_STYLE));
  const bool Minimized = Style & WS_MINIMIZE, Maximized = Style & WS_MAXIMIZE;
  auto Enable = [Menu](UINT Cmd, bool On) { EnableMenuItem(Menu, Cmd, On ? MF_ENABLED : MF_GRAYED); };
  Enable(SC_RESTORE, Minimized || Maximized);
  Enable(SC_MOVE, !Maximized);
  Enable(SC_SIZE, (Style & WS_THICKFRAME) && !Minimized && !Maximized);
  Enable(SC_MINIMIZE, (Style & WS_MINIMIZEBOX) && !Minimized);
  Enable(SC_MAXIMIZE, (Style & WS_MAXIMIZEBOX) && !Maximized);
  if (GetClassLong(Wnd, GCL_STYLE) & CS_NOCLOSE) EnableMenuItem(Menu, SC_CLOSE, MF_GRAYED);
}

UINT TrackSystemMenu(HWND Wnd, TPoint At) {
  HMENU Own = GetSystemMenu(Wnd, FALSE);  // its entries follow the window as it is now
  if (!Own) return 0;
  return UINT(TrackPopupMenu(Own, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD, At.X, At.Y, 0,
                             Wnd, nullptr));
}

void ForgetSystemMenu(HWND Wnd) {
  auto It = SystemMenus().find(Wnd);
  if (It == SystemMenus().end()) return;
  DestroyMenu(It->second);
  SystemMenus().erase(It);
}

}  // namespace

HMENU GetSystemMenu(HWND Wnd, BOOL Revert) {
  if (Revert) {
    ForgetSystemMenu(Wnd);
    return nullptr;
  }
  if (!IsWindow(Wnd) || !(GetWindowLong(Wnd, GWL_STYLE) & WS_SYSMENU)) return nullptr;
  HMENU& Menu = SystemMenus()[Wnd];
  if (!Menu) Menu = StandardSystemMenu();
  // States are set whenever the menu is asked for, so that one never opened reports them too.
  EnableSystemCommands(Wnd, Menu);
  return Menu;
}

void RegisterSystemMenuHandler() {
  TSystemMenuHandler Handler;
  Handler.Track = &TrackSystemMenu;
  Handler.Forget = &ForgetSystemMenu;
  SetSystemMenuHandler(Handler);
}
