// The controls of window items: the edit and the combos. Each paints its item's value inside the bar and,
// while the user edits, shows a subclassed child "EDIT" window over its edit area; the child window's focus,
// keys and mouse feed the item's events and the bar's keyboard navigation.

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "bars/zvBar.h"
#include "platform/gdi/Classic.h"
#include "platform/vcl/native/EditCtl.h"
#include "platform/win/Windows.h"

namespace {

// Runs the bar controls of window items: the edit and the combos. CreateWnd stores the control as
// a property of its child edit window and swaps in EditWndProc, which routes each message to the
// control's WndProc; DefaultHandler calls the saved procedure. SetFocused places and shows that
// window over the edit area, and hides it again. Every control gets a serial number in
// LiveWinControls, so a TWinControlRef can tell after each event handler or bar call whether the
// control still exists. Key, focus and mouse messages become item events and selection or closing
// calls on the parent bar.
const char* const WinControlProp = "zvBarWinControl";

bool WinRectHolds(const TRect& R, TPoint P) { return PtInRect(&R, P); }
// GetKeyState returns a negative value when the high bit is set, meaning the key was down when the
// current message was posted.
bool WinKeyHeld(int VirtKey) { return GetKeyState(VirtKey) < 0; }

// Live window item controls with their serial numbers: an event handler may free the control (or the
// whole bar) that is handling a message, and a control made later at the same address is another one.
std::unordered_map<const TzvBarWinControl*, std::uint64_t> LiveWinControls;
std::uint64_t NextWinControlSerial = 0;

// Records the serial the control has at construction. Alive is true only while the same address
// maps to that same serial. Example: a control given serial 5 is freed, and a new one at that
// address gets serial 6; a ref taken earlier still holds 5 and reports dead. A control missing
// from the map gets serial 0, which no live control has.
class TWinControlRef {
 public:
  explicit TWinControlRef(const TzvBarWinControl* C) : FControl(C) {
    auto It = LiveWinControls.find(C);
    FSerial = It == LiveWinControls.end() ? 0 : It->second;
  }
  bool Alive() const {
    auto It = LiveWinControls.find(FControl);
    return It != LiveWinControls.end() && It->second == FSerial;
  }

 private:
  const TzvBarWinControl* FControl;
  std::uint64_t FSerial = 0;
};

// Sets a flag for a scope and puts its former value back on every exit.
class TWinFlagScope {
 public:
  // The destructor restores the saved value, so the flag is reset even when the scope is left by
  // an exception.
  TWinFlagScope(bool& Flag, bool Value) : FFlag(Flag), FSaved(Flag) { Flag = Value; }
  ~TWinFlagScope() { FFlag = FSaved; }
  TWinFlagScope(const TWinFlagScope&) = delete;
  TWinFlagScope& operator=(const TWinFlagScope&) = delete;

 private:
  bool& FFlag;
  bool FSaved;
};

// GET_X_LPARAM and GET_Y_LPARAM sign-extend, so points left of or above the window keep their
// negative coordinates.
TPoint WinPointOf(LPARAM LParam) { return {GET_X_LPARAM(LParam), GET_Y_LPARAM(LParam)}; }

bool IsWinMouseMessage(UINT Msg) { return Msg >= WM_MOUSEFIRST && Msg <= WM_MOUSELAST; }

int WinTextWidth(HDC DC, const std::string& S) {
  TSize Size{};
  GetTextExtentPoint32(DC, S.c_str(), int(S.size()), &Size);
  return Size.cx;
}

void WinFillSolid(HDC DC, TRect R, int SysColor) { FillRect(DC, &R, GetSysColorBrush(SysColor)); }

// Fills a downward triangle whose top edge runs from X to X+W-1 and whose tip is at X+W/2, Y+W/2.
// For W=7 the points are X, X+6 and the tip X+3, three rows down. The old pen and brush are
// selected back before the new ones are deleted.
void DrawWinArrow(HDC DC, int X, int Y, int W, int SysColor) {
  COLORREF Color = GetSysColor(SysColor);
  HPEN Pen = CreatePen(PS_SOLID, 1, Color);
  HBRUSH Brush = CreateSolidBrush(Color);
  HGDIOBJ OldPen = SelectObject(DC, Pen);
  HGDIOBJ OldBrush = SelectObject(DC, Brush);
  TPoint Points[3] = {{X, Y}, {X + W - 1, Y}, {X + W / 2, Y + W / 2}};
  Polygon(DC, Points, 3);
  SelectObject(DC, OldBrush);
  SelectObject(DC, OldPen);
  DeleteObject(Brush);
  DeleteObject(Pen);
}

}  // namespace

// ---- TzvBarWinControl ----

TzvBarWinControl::TzvBarWinControl(TzvBarItemLink* ALink) : TzvBarItemControl(ALink) {
  FWindowControl = true;
  // The pre-increment makes the first serial 1, which keeps 0 free as the "not found" serial in
  // TWinControlRef.
  LiveWinControls[this] = ++NextWinControlSerial;
}

// Erasing the entry makes every outstanding TWinControlRef for this control report dead.
TzvBarWinControl::~TzvBarWinControl() { LiveWinControls.erase(this); }

void TzvBarWinControl::AfterConstruction() {
  inherited::AfterConstruction();
  if (!ParentLiveMoving()) CreateWnd();
}

void TzvBarWinControl::BeforeDestruction() {
  // A window made before a live move began still goes with its control.
  DestroyWnd();
  inherited::BeforeDestruction();
}

bool TzvBarWinControl::ParentLiveMoving() const {
  // A toolbar moved with its window contents has its item windows made again after the move.
  auto* Bar = dynamic_cast<TzvBarControl*>(FParent);
  return Bar && Bar->LiveMoving();
}

// Null when the item is not a TzvBarWindowItem; every caller checks for this.
TzvBarWindowItem* TzvBarWinControl::WindowItem() const { return dynamic_cast<TzvBarWindowItem*>(Item()); }

std::string TzvBarWinControl::ItemText() const {
  TzvBarWindowItem* I = WindowItem();
  return I ? I->Text() : std::string();
}

TRect TzvBarWinControl::EditArea() const {
  TRect R = FEditRect;
  TzvBarWindowItem* I = WindowItem();
  // A hidden editor gets a zero-wide area. The edit window is then sized with no width, and the
  // hit tests in WndProc find no point inside it.
  if (I && I->HideEditor()) R.Right = R.Left;
  return R;
}

// Does nothing until a derived CreateWnd has made FEditWindow. The old procedure is kept in
// FOldWndProc for DefaultHandler and Unsubclass.
void TzvBarWinControl::CreateWnd() {
  if (!FEditWindow) return;
  SetProp(FEditWindow, WinControlProp, reinterpret_cast<HANDLE>(this));
  FOldWndProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(FEditWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TzvBarWinControl::EditWndProc)));
}

// Restores the procedure only while the window still exists. FOldWndProc is cleared in every case,
// so the procedure is never put back twice.
void TzvBarWinControl::Unsubclass() {
  if (!FEditWindow || !FOldWndProc) return;
  if (IsWindow(FEditWindow)) {
    SetWindowLongPtr(FEditWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FOldWndProc));
    RemoveProp(FEditWindow, WinControlProp);
  }
  FOldWndProc = nullptr;
}

// SetFocused(false) runs first, so focus is returned while the window is still subclassed.
// Unsubclassing and clearing FEditWindow before DestroyWindow keep the resulting WM_DESTROY away
// from this control's WndProc.
void TzvBarWinControl::DestroyWnd() {
  if (!FEditWindow) return;
  SetFocused(false);
  HWND Wnd = FEditWindow;
  Unsubclass();
  FEditWindow = nullptr;
  if (IsWindow(Wnd)) DestroyWindow(Wnd);
}

void TzvBarWinControl::GetText(std::string& S) {
  S.clear();
  if (!FEditWindow) return;
  // The whole text: a long typed text is never cut when it is stored.
  int Length = int(SendMessage(FEditWindow, WM_GETTEXTLENGTH, 0, 0));
  if (Length <= 0) return;
  // One extra byte holds the terminator that WM_GETTEXT writes. Got excludes it, so the resize
  // trims it: a length of 3 gives a 4-byte buffer, 3 copied, size 3.
  std::string Buffer(size_t(Length) + 1, '\0');
  int Got = int(SendMessage(FEditWindow, WM_GETTEXT, WPARAM(Buffer.size()), reinterpret_cast<LPARAM>(Buffer.data())));
  if (Got <= 0) return;
  Buffer.resize(size_t(Got));
  S = std::move(Buffer);
}

void TzvBarWinControl::SetText(const std::string& S) {
  if (FEditWindow) SendMessage(FEditWindow, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(S.c_str()));
  TzvBarWindowItem* I = WindowItem();
  // With the editor hidden, the value is shown only by painting, so the new text needs a repaint.
  if (I && I->HideEditor()) Repaint();
}

// On showing, the previous focus is saved: the focused visible window, or else the owner form. The
// font and margins are set and the control is activated. The edit is placed over EditArea and
// loaded with the item text while FSettingText is raised, so EN_CHANGE fires no DoCurChange, and
// then it takes the focus. On hiding, the edit is hidden and the focus given back. The typed text
// is stored when the manager's AlwaysSaveText is set.
void TzvBarWinControl::SetFocused(bool Value) {
  if (FFocused == Value) return;
  // The flag is set before any window call, so a nested SetFocused caused by the focus messages
  // those calls send returns at once.
  FFocused = Value;
  TzvBarManager* M = BarManager();
  TCustomForm* Form = M ? M->OwnerForm() : nullptr;
  HWND FormWnd = Form && Form->HandleAllocated() ? Form->Handle() : nullptr;
  if (Value) {
    HWND Focus = GetFocus();
    FPrevFocus = Focus && IsWindowVisible(Focus) ? Focus : FormWnd;
    if (!FEditWindow) return;
    TWinControlRef Self(this);
    if (FParent) SendMessage(FEditWindow, WM_SETFONT, reinterpret_cast<WPARAM>(FParent->GetEditFontHandle()), 0);
    SendMessage(FEditWindow, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(1, 1));
    if (!FActive) ControlActivate(true);
    // ControlActivate may run handlers that free this control or its window.
    if (!Self.Alive() || !FEditWindow) return;
    TRect R = EditArea();
    SetWindowPos(FEditWindow, HWND_TOP, R.Left, R.Top, R.Width(), R.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
    {
      TWinFlagScope Setting(FSettingText, true);
      SetText(ItemText());
    }
    if (Self.Alive() && FEditWindow) ::SetFocus(FEditWindow);
    return;
  }
  TWinControlRef Self(this);
  HWND Focus = GetFocus();
  // When the focus already went elsewhere (a click on another window), it stays where the user put it.
  bool GiveBack = !Focus || Focus == FEditWindow;
  if (FEditWindow) ShowWindow(FEditWindow, SW_HIDE);
  if (GiveBack) {
    if (FPrevFocus && IsWindow(FPrevFocus) && IsWindowVisible(FPrevFocus))
      ::SetFocus(FPrevFocus);
    else if (FormWnd && IsWindowVisible(FormWnd))
      ::SetFocus(FormWnd);
    else if (FormWnd)
      ::SetFocus(GetNextWindow(FormWnd, GW_HWNDNEXT));
  }
  if (!Self.Alive()) return;
  FPrevFocus = nullptr;
  // Example: Esc held alone drops the typed text; Ctrl+Esc or Alt+Esc still stores it, as does any
  // other way of leaving.
  bool Store = M && M->AlwaysSaveText() && (!WinKeyHeld(VK_ESCAPE) || WinKeyHeld(VK_CONTROL) || WinKeyHeld(VK_MENU));
  TzvBarWindowItem* I = WindowItem();
  // No text is stored into an item that is being destroyed.
  if (Store && I && !I->ComponentState().Contains(csDestroying)) {
    std::string S;
    GetText(S);
    I->SetText(S);
  }
}

bool TzvBarWinControl::CanClick() const { return IsRotatedBar(FParent); }

void TzvBarWinControl::ControlInactivate(bool AImmediately) {
  TWinControlRef Self(this);
  inherited::ControlInactivate(AImmediately);
  // The inherited call may free the control, so the editor is hidden only if the control survived.
  if (Self.Alive()) SetFocused(false);
}

void TzvBarWinControl::ControlPress(bool) { SetFocused(true); }

// Discards the WM_CHAR messages already queued for the edit, so the character that follows a Tab,
// Enter or Esc key-down is never typed into it.
void TzvBarWinControl::RemoveQueuedChars() {
  if (!FEditWindow) return;
  MSG Msg;
  while (PeekMessage(&Msg, FEditWindow, WM_CHAR, WM_CHAR, PM_REMOVE)) {
  }
}

void TzvBarWinControl::DefaultHandler(TMessage& M) {
  // After Unsubclass clears FOldWndProc, messages get only the default window handling.
  M.Result = FOldWndProc ? CallWindowProc(FOldWndProc, FEditWindow, M.Msg, M.WParam, M.LParam)
                         : DefWindowProc(FEditWindow, M.Msg, M.WParam, M.LParam);
}

LRESULT TzvBarWinControl::EditWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  auto* Control = reinterpret_cast<TzvBarWinControl*>(GetProp(Wnd, WinControlProp));
  // A window whose property is missing, or whose control no longer owns it, gets default handling
  // only.
  if (!Control || Control->FEditWindow != Wnd) return DefWindowProc(Wnd, Msg, WParam, LParam);
  TMessage M{Msg, WParam, LParam, 0};
  Control->WndProc(M);
  return M.Result;
}

// While focused, the edit's own handling runs first. Then the bar's chain is closed, the selection
// dropped if still on this control, the editor hidden and DoExit raised. When not focused and the
// focus goes outside the bar window and its children, queued characters are discarded and the
// chain is closed before DoExit. A move within the bar raises only DoExit. Each step after a call
// that can free the control or bar checks both again.
void TzvBarWinControl::HandleKillFocus(TMessage& M) {
  TWinControlRef Self(this);
  TBarControlRef Bar = BarControlRef(FParent);
  auto CloseChain = [&] {
    if (Self.Alive() && FParent && IsBarControlAlive(Bar)) FParent->CloseAll();
  };
  auto Exit = [&] {
    if (!Self.Alive()) return;
    if (TzvBarWindowItem* I = WindowItem()) I->DoExit();
  };
  if (FFocused) {
    DefaultHandler(M);
    CloseChain();
    // A bar that was not in the active chain ends the editing here: the focus has left the edit.
    if (Self.Alive() && FFocused && FParent && IsBarControlAlive(Bar) && FParent->SelectedControl() == this)
      FParent->SelectItem(nullptr);
    if (Self.Alive() && FFocused) SetFocused(false);
    Exit();
    return;
  }
  // For WM_KILLFOCUS, WParam is the window gaining the focus, or null when none does.
  HWND NewFocus = reinterpret_cast<HWND>(M.WParam);
  if (Is<TzvBarControl>(FParent) && FParent->HandleAllocated()) {
    HWND BarWnd = FParent->Handle();
    if (!NewFocus || (NewFocus != BarWnd && !IsChild(BarWnd, NewFocus))) {
      DefaultHandler(M);
      RemoveQueuedChars();
      CloseChain();
      Exit();
      return;
    }
  }
  Exit();
  if (Self.Alive()) DefaultHandler(M);
}

void TzvBarWinControl::HandleSysKey(TMessage& M) {
  WORD Key = WORD(M.WParam);
  // A plain Alt press goes to the edit untouched; every other system key first closes the bar's
  // open menus.
  if (M.Msg == WM_SYSKEYDOWN && Key == VK_MENU) {
    DefaultHandler(M);
    return;
  }
  TWinControlRef Self(this);
  TBarControlRef Bar = BarControlRef(FParent);
  if (FParent && IsBarControlAlive(Bar)) FParent->CloseAll();
  if (!Self.Alive()) return;
  // Shift+F10 is dropped here: it reaches neither the hook nor the edit.
  if (M.Msg == WM_SYSKEYDOWN && Key == VK_F10 && WinKeyHeld(VK_SHIFT)) return;
  if (M.Msg == WM_SYSKEYUP && Key == VK_MENU) AltAlone = true;
  LRESULT Answer = 0;
  {
    TWinFlagScope Direct(DirectHookCall, true);
    // The bar's keyboard hook is called directly with DirectHookCall raised. A result of 1 means
    // the hook took the key, and the edit never sees it.
    Answer = BarKeyboardHook(HC_ACTION, M.WParam, M.LParam);
  }
  if (Answer == 1 || !Self.Alive()) return;
  DefaultHandler(M);
}

void TzvBarWinControl::HandleNavigationKey(TMessage& M) {
  WORD Key = WORD(M.WParam);
  TWinControlRef Self(this);
  TBarControlRef Bar = BarControlRef(FParent);
  auto BarAlive = [&] { return Self.Alive() && FParent && IsBarControlAlive(Bar); };
  // Tab is passed on as a key-down to the bar window, which does the navigation.
  if (Key == VK_TAB) {
    RemoveQueuedChars();
    if (BarAlive() && FParent->HandleAllocated()) SendMessage(FParent->Handle(), WM_KEYDOWN, M.WParam, M.LParam);
    return;
  }
  // Enter and Esc: leaving the control's selection ends editing.
  TCustomzvBarControl* Parent = FParent;
  // Parent is copied because SelectItem can free this control, after which FParent cannot be read.
  // The copy is used only after IsBarControlAlive confirms the bar.
  Parent->SelectItem(nullptr);
  if (!Self.Alive()) {
    if (IsBarControlAlive(Bar) && Key == VK_RETURN) Parent->CloseAll();
    return;
  }
  RemoveQueuedChars();
  if (!BarAlive()) return;
  // Esc leaves the control selected without editing; Enter closes all of the bar's menus.
  if (Key == VK_ESCAPE)
    FParent->SetSelectedControl(this);
  else
    FParent->CloseAll();
}

void TzvBarWinControl::WndProc(TMessage& M) {
  TWinControlRef Self(this);
  TzvBarWindowItem* I = WindowItem();
  switch (M.Msg) {
    case WM_SETFOCUS:
      if (I) I->DoEnter();
      if (Self.Alive()) DefaultHandler(M);
      return;
    case WM_KILLFOCUS: HandleKillFocus(M); return;
    case WM_KEYDOWN:
    case WM_KEYUP: {
      WORD Key = WORD(M.WParam);
      TShiftState Shift = KeyDataToShiftState(M.LParam);
      if (I) {
        if (M.Msg == WM_KEYDOWN)
          I->DoKeyDown(Key, Shift);
        else
          I->DoKeyUp(Key, Shift);
      }
      // A key the handlers left as 0 goes no further; otherwise the key as they left it is written
      // back into the message.
      if (Key == 0 || !Self.Alive()) return;
      M.WParam = Key;
      // Only key-down of Tab, Enter and Esc navigates; their key-up messages reach the edit
      // normally.
      if (M.Msg == WM_KEYDOWN && (Key == VK_TAB || Key == VK_RETURN || Key == VK_ESCAPE) && FParent) {
        HandleNavigationKey(M);
        return;
      }
      DefaultHandler(M);
      return;
    }
    case WM_CHAR: {
      auto Key = char32_t(M.WParam);
      if (I) I->DoKeyPress(Key);
      if (Key == 0 || !Self.Alive()) return;
      M.WParam = WPARAM(Key);
      DefaultHandler(M);
      return;
    }
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP: HandleSysKey(M); return;
    case WM_RBUTTONDOWN:
      if (FParent && FParent->HandleAllocated()) {
        TPoint P = WinPointOf(M.LParam);
        MapWindowPoints(FEditWindow, FParent->Handle(), &P, 1);
        // The right click is resent to the bar in bar client coordinates, and the edit gets none.
        SendMessage(FParent->Handle(), WM_RBUTTONDOWN, M.WParam, MAKELPARAM(P.X, P.Y));
      }
      return;
    // Reached only when the window is destroyed other than by DestroyWnd, which unsubclasses it
    // first.
    case WM_DESTROY: {
      SetFocused(false);
      if (!Self.Alive()) return;
      DefaultHandler(M);
      Unsubclass();
      FEditWindow = nullptr;
      return;
    }
    default: break;
  }
  // WM_MOUSEWHEEL carries screen coordinates, so it is not mapped and always passes to the edit.
  if (IsWinMouseMessage(M.Msg) && M.Msg != WM_MOUSEWHEEL && FParent && FParent->HandleAllocated()) {
    TPoint P = WinPointOf(M.LParam);
    MapWindowPoints(FEditWindow, FParent->Handle(), &P, 1);
    // The frame and the button around the edit area belong to the control, not to the edit.
    if (!WinRectHolds(EditArea(), P) && WinRectHolds(ItemRect(), P)) return;
  }
  DefaultHandler(M);
}

// ---- TzvBarEditControl ----

TzvBarEdit* TzvBarEditControl::Edit() const { return dynamic_cast<TzvBarEdit*>(Item()); }

void TzvBarEditControl::CreateWnd() {
  // A control that already has a window, or has no parent, makes no second one.
  if (!FParent || FEditWindow) return;
  RegisterEditClass();
  // The window is made without WS_VISIBLE at a placeholder size; SetFocused positions and shows
  // it. The text and limit are set before the inherited CreateWnd subclasses it.
  FEditWindow = CreateWindowEx(0, EditClassName, "", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 100, 100, FParent->Handle(),
                               nullptr, nullptr, nullptr);
  if (!FEditWindow) return;
  SendMessage(FEditWindow, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(ItemText().c_str()));
  if (TzvBarEdit* E = Edit()) SendMessage(FEditWindow, EM_LIMITTEXT, WPARAM(E->MaxLength()), 0);
  inherited::CreateWnd();
}

void TzvBarEditControl::ControlPress(bool AByMouse) {
  inherited::ControlPress(AByMouse);
  // Selecting all text after focusing makes typing replace the current value.
  if (FFocused && FEditWindow) SendMessage(FEditWindow, EM_SETSEL, 0, -1);
}

void TzvBarEditControl::SetText(const std::string& S) {
  inherited::SetText(S);
  if (FEditWindow) SendMessage(FEditWindow, EM_SETSEL, 0, -1);
}

bool TzvBarEditControl::IsSelected() const { return !(FParent && FParent->IsCustomizing()) && inherited::IsSelected(); }

int TzvBarEditControl::GetHeight() const {
  if (!FParent) return 0;
  int H = FParent->EditHeight();
  // In a menu the row is never shorter than the bar's item height.
  return InMenu() ? std::max(H, FParent->ItemHeight()) : H;
}

int TzvBarEditControl::GetWidth() const {
  int W = FItemLink ? FItemLink->GetWidth() : 0;
  // The extra 6 matches DrawMenuCaption: 2 pixels added to the caption box and a 4-pixel gap.
  if (InMenu()) W += CaptionWidth() + 6;
  return W;
}

void TzvBarEditControl::SetFocused(bool Value) {
  if (Value && !FFocused && FEditWindow) {
    TzvBarEdit* E = Edit();
    // A hidden editor also makes the edit read-only.
    bool ReadOnly = E && (E->ReadOnly() || E->HideEditor());
    SendMessage(FEditWindow, EM_SETREADONLY, ReadOnly ? 1 : 0, 0);
  }
  inherited::SetFocused(Value);
}

void TzvBarEditControl::WidthChanged() {
  if (FParent) FParent->Rebuild();
}

// The caption box is the accelerator-stripped text width plus 2, highlighted when selected, with
// the caption right-aligned in it and a 4-pixel gap after it. Example: Left 10 and text width 40
// give a box from 10 to 52, a gap from 52 to 56, and a returned rect starting at 56.
TRect TzvBarEditControl::DrawMenuCaption(HDC DC, TRect ARect, bool Selected) {
  std::string Caption;
  StripAccelChars(GetCaption(), Caption);
  HBRUSH Back = FParent->ItemBrush() ? FParent->ItemBrush() : GetSysColorBrush(COLOR_BTNFACE);
  TRect Box{ARect.Left, ARect.Top, ARect.Left + WinTextWidth(DC, Caption) + 2, ARect.Bottom};
  FillRect(DC, &Box, Selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : Back);
  SetBkMode(DC, TRANSPARENT);
  DrawBarText(DC, GetCaption(), Box, DT_RIGHT | DT_VCENTER | DT_SINGLELINE, GetEnabled(), Selected, false);
  TRect Gap{Box.Right, ARect.Top, Box.Right + 4, ARect.Bottom};
  FillRect(DC, &Gap, Back);
  return TRect{Gap.Right, ARect.Top, ARect.Right, ARect.Bottom};
}

// Draws two one-pixel rings and returns the rect shrunk by 2 on each side; 0..100 becomes 2..98.
// The outer ring is a sunken edge when selected; the inner ring is in the highlight color when
// disabled.
TRect TzvBarEditControl::DrawEditBox(HDC DC, TRect R, bool Selected, bool Enabled) {
  HBRUSH Back = FParent->ItemBrush() ? FParent->ItemBrush() : GetSysColorBrush(COLOR_BTNFACE);
  if (Selected)
    DrawEdge(DC, &R, BDR_SUNKENOUTER, BF_RECT);
  else
    FrameRect(DC, &R, Back);
  InflateRect(&R, -1, -1);
  FrameRect(DC, &R, Enabled ? Back : GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  InflateRect(&R, -1, -1);
  return R;
}

void TzvBarEditControl::Draw(const TRect& ARect, int AKind) {
  if (ARect.Width() == 0 || !FParent) return;
  HDC DC = CanvasHandle();
  bool Selected = IsSelected();
  bool Enabled = GetEnabled();
  TRect R = AKind == 1 ? DrawMenuCaption(DC, ARect, Selected) : ARect;
  TRect Inner = DrawEditBox(DC, R, Selected, Enabled);
  // Only an enabled draw moves FEditRect, so a disabled item keeps its last enabled edit area.
  if (Enabled) FEditRect = Inner;
  // When focused, the edit window covers the inner area, so nothing is painted under it.
  if (FFocused && Enabled) return;
  if (!Enabled) {
    HBRUSH Back = FParent->ItemBrush() ? FParent->ItemBrush() : GetSysColorBrush(COLOR_BTNFACE);
    FillRect(DC, &Inner, Back);
    return;
  }
  WinFillSolid(DC, Inner, COLOR_WINDOW);
  TRect Text = Inner;
  Text.Left += 1;
  HGDIOBJ OldFont = SelectObject(DC, FParent->GetEditFontHandle() ? FParent->GetEditFontHandle()
                                                                   : FParent->Font()->Handle());
  std::string Fitted;
  FitTextToRect(DC, ItemText(), Text, Fitted);
  SetBkMode(DC, TRANSPARENT);
  SetTextColor(DC, GetSysColor(COLOR_WINDOWTEXT));
  DrawText(DC, Fitted.c_str(), int(Fitted.size()), &Text, DT_NOPREFIX | DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  SelectObject(DC, OldFont);
}

void TzvBarEditControl::WndProc(TMessage& M) {
  TWinControlRef Self(this);
  // On Enter the usage count goes to the source link when there is one, else to this link. Both
  // Enter and Tab store the text into the item before navigation. The control stops if the
  // handlers freed it or hid its window.
  if (M.Msg == WM_KEYDOWN && (M.WParam == VK_RETURN || M.WParam == VK_TAB)) {
    if (M.WParam == VK_RETURN && FItemLink) {
      TzvBarItemLink* Counted = FItemLink->SourceLink() ? FItemLink->SourceLink() : FItemLink;
      Counted->BumpUsage(true);
    }
    if (TzvBarWindowItem* I = WindowItem()) {
      std::string S;
      GetText(S);
      I->SetText(S);
    }
    if (!Self.Alive() || !FEditWindow || !IsWindowVisible(FEditWindow)) return;
  } else if (M.Msg == WM_COMMAND && HIWORD(M.WParam) == EN_CHANGE) {
    // Text loaded by SetFocused or BrowseTo raises no DoCurChange.
    if (!FSettingText)
      if (TzvBarWindowItem* I = WindowItem()) I->DoCurChange();
    return;
  }
  inherited::WndProc(M);
}

// ---- TCustomzvBarComboControl ----

TCustomzvBarCombo* TCustomzvBarComboControl::Combo() const { return dynamic_cast<TCustomzvBarCombo*>(Item()); }

void TCustomzvBarComboControl::SetDroppedDown(bool Value) {
  TCustomzvBarCombo* C = Combo();
  // A repeated value, a missing combo or a read-only combo changes nothing.
  if (FDroppedDown == Value || !C || C->ReadOnly()) return;
  FDroppedDown = Value;
  Repaint();
  if (!Value) {
    C->CloseUp();
    return;
  }
  if (!FParent || !FParent->HandleAllocated()) return;
  TRect R = ItemRect();
  bool Beside = InMenu() || IsVerticalBar(FParent);
  // The list opens below the item on a horizontal bar, and to its right in a menu or a vertical
  // bar. Mapping to null converts the point to screen coordinates.
  TPoint P = Beside ? TPoint{R.Right, R.Top} : TPoint{R.Left, R.Bottom};
  MapWindowPoints(FParent->Handle(), nullptr, &P, 1);
  C->DropDown(P.X, P.Y);
}

void TCustomzvBarComboControl::ControlInactivate(bool AImmediately) {
  TWinControlRef Self(this);
  // The list is closed before the inherited inactivation, which runs only if closing left the
  // control alive.
  SetDroppedDown(false);
  if (Self.Alive()) inherited::ControlInactivate(AImmediately);
}

void TCustomzvBarComboControl::DrawDropDownButton(HDC DC, const TRect& AInner, bool Selected, bool Enabled) {
  HBRUSH Back = FParent->ItemBrush() ? FParent->ItemBrush() : GetSysColorBrush(COLOR_BTNFACE);
  int Width = FParent->TwoDigitWidth();
  // The button is TwoDigitWidth wide at the right of the inner area. The one-pixel column left of
  // it is the pixel Draw leaves out of the value area.
  FButtonRect = TRect{AInner.Right - Width, AInner.Top, AInner.Right, AInner.Bottom};
  TRect Button = FButtonRect;
  HBRUSH Column = Back;
  if (Selected && Enabled) {
    DrawEdge(DC, &Button, FDroppedDown ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  } else {
    Column = Enabled ? GetSysColorBrush(COLOR_BTNHIGHLIGHT) : Back;
    FrameRect(DC, &Button, Column);
  }
  TRect Left{Button.Left - 1, Button.Top, Button.Left, Button.Bottom};
  FillRect(DC, &Left, Column);
  TRect Inset = Button;
  InflateRect(&Inset, -1, -1);
  FillRect(DC, &Inset, Back);
  if (FDroppedDown) OffsetRect(&Inset, 1, 1);
  // The arrow width is half the inset, made odd so the tip lands on a center pixel: an inset 12
  // wide gives 6, then 7, and the arrow drops 3 rows. When dropped down, the arrow moves 1,1 for a
  // pressed look. When disabled, a highlight copy 1,1 lower sits under a shadow copy.
  int W = Inset.Width() / 2;
  if (W % 2 == 0) ++W;
  int X = (Inset.Left + Inset.Right - W) / 2;
  int Y = (Inset.Top + Inset.Bottom - W / 2) / 2;
  if (Enabled) {
    DrawWinArrow(DC, X, Y, W, COLOR_BTNTEXT);
  } else {
    DrawWinArrow(DC, X + 1, Y + 1, W, COLOR_BTNHIGHLIGHT);
    DrawWinArrow(DC, X, Y, W, COLOR_BTNSHADOW);
  }
}

void TCustomzvBarComboControl::Draw(const TRect& ARect, int AKind) {
  if (ARect.Width() == 0 || !FParent) return;
  HDC DC = CanvasHandle();
  bool Selected = IsSelected();
  bool Enabled = GetEnabled();
  TRect R = AKind == 1 ? DrawMenuCaption(DC, ARect, Selected) : ARect;
  TRect Inner = DrawEditBox(DC, R, Selected, Enabled);
  TRect Value = Inner;
  // The value stops before the button and its one-pixel column: Inner.Right minus TwoDigitWidth
  // minus 1.
  Value.Right -= FParent->TwoDigitWidth() + 1;
  if (Enabled) FEditRect = Value;
  TCustomzvBarCombo* C = Combo();
  bool EditorHidden = C && C->HideEditor();
  if (!Enabled) {
    HBRUSH Back = FParent->ItemBrush() ? FParent->ItemBrush() : GetSysColorBrush(COLOR_BTNFACE);
    FillRect(DC, &Value, Back);
  } else if ((!FFocused || EditorHidden) && C) {
    TCanvas* Canvas = FParent->Canvas();
    TFont* Saved = New<TFont>();
    Saved->Assign(Canvas->Font());
    if (HFONT EditFont = FParent->GetEditFontHandle()) Canvas->Font()->SetHandle(CopyFontHandle(EditFont));
    Canvas->Font()->SetColor(clWindowText);
    Canvas->Brush()->SetColor(clWindow);
    SaveDC(DC);
    IntersectClipRect(DC, Value.Left, Value.Top, Value.Right, Value.Bottom);
    C->SetPaintCanvas(Canvas);
    try {
      C->DrawValue(Value, FItemLink);
    } catch (...) {
      C->SetPaintCanvas(nullptr);
      RestoreDC(DC, -1);
      Canvas->Font()->Assign(Saved);
      Saved->Free();
      throw;
    }
    C->SetPaintCanvas(nullptr);
    RestoreDC(DC, -1);
    Canvas->Font()->Assign(Saved);
    Saved->Free();
  }
  DrawDropDownButton(DC, Inner, Selected, Enabled);
}

void TCustomzvBarComboControl::WndProc(TMessage& M) {
  TWinControlRef Self(this);
  TCustomzvBarCombo* C = Combo();
  WORD Key = WORD(M.WParam);
  // F4 toggles the list. While the list is open, keys the combo accepts go to its drop-down window
  // instead.
  if (M.Msg == WM_KEYDOWN && Key == VK_F4) {
    SetDroppedDown(!FDroppedDown);
    return;
  }
  if (FDroppedDown && C && (M.Msg == WM_KEYDOWN || M.Msg == WM_KEYUP) &&
      C->CheckKeyForDropDownWindow(Key, KeyDataToShiftState(M.LParam))) {
    if (HWND Window = C->GetDropDownWindow()) SendMessage(Window, M.Msg, M.WParam, M.LParam);
    return;
  }
  // Alt+Up or Alt+Down toggles the list on key-down and swallows the key-up.
  if ((M.Msg == WM_SYSKEYDOWN || M.Msg == WM_SYSKEYUP) && (Key == VK_UP || Key == VK_DOWN) && WinKeyHeld(VK_MENU)) {
    if (M.Msg == WM_SYSKEYDOWN) {
      FAltToggled = true;
      SetDroppedDown(!FDroppedDown);
    }
    return;
  }
  if (M.Msg == WM_SYSKEYUP && Key == VK_MENU && FAltToggled) {
    // The Alt that toggled the list was no Alt of its own: its release neither closes the menus nor
    // enters menu mode.
    FAltToggled = false;
    DefaultHandler(M);
    return;
  }
  if (M.Msg == WM_SYSKEYDOWN && Key == VK_MENU) FAltToggled = false;
  inherited::WndProc(M);
  if (!Self.Alive() || !FEditWindow || !IsWindowVisible(FEditWindow)) return;
  // Left clicks are checked after the inherited handling, in bar coordinates. With the editor
  // hidden, the whole value area acts as the button.
  if (M.Msg != WM_LBUTTONDOWN && M.Msg != WM_LBUTTONUP) return;
  TPoint P = WinPointOf(M.LParam);
  if (FParent && FParent->HandleAllocated()) MapWindowPoints(FEditWindow, FParent->Handle(), &P, 1);
  bool OnButton = WinRectHolds(FButtonRect, P) || (C && C->HideEditor() && WinRectHolds(FEditRect, P));
  if (M.Msg == WM_LBUTTONDOWN) {
    // Example: on a closed button, the press opens the list and the release does nothing. While
    // the list is open, the press records true and the release on the button closes it.
    FWasDroppedDown = FDroppedDown;
    if (!FDroppedDown && OnButton) SetDroppedDown(true);
  } else if (FWasDroppedDown && OnButton) {
    SetDroppedDown(!FDroppedDown);
  }
}

// ---- TzvBarComboControl ----

TzvBarCustomCombo* TzvBarComboControl::CustomCombo() const { return dynamic_cast<TzvBarCustomCombo*>(Item()); }

// FCurIndex keeps even an out-of-range index. Such an index, for example -1, shows the combo's own
// text instead of an item.
void TzvBarComboControl::BrowseTo(int Index) {
  FCurIndex = Index;
  TzvBarCustomCombo* C = CustomCombo();
  if (!C) return;
  std::string S = Index >= 0 && Index < C->Items()->Count() ? C->Items()->Strings(Index) : C->Text();
  {
    TWinFlagScope Setting(FSettingText, true);
    SetText(S);
  }
  if (C->HideEditor()) Repaint();
}

void TzvBarComboControl::SetFocused(bool Value) {
  if (Value && !FFocused)
    if (TzvBarCustomCombo* C = CustomCombo()) {
      TWinFlagScope Setting(FSettingText, true);
      // Browsing to the current item index happens before the inherited call shows the editor.
      BrowseTo(C->ItemIndex());
    }
  inherited::SetFocused(Value);
}

void TzvBarComboControl::WndProc(TMessage& M) {
  TzvBarCustomCombo* C = CustomCombo();
  WORD Key = WORD(M.WParam);
  if (C && M.Msg == WM_KEYDOWN && (Key == VK_RETURN || Key == VK_TAB)) {
    std::string S;
    GetText(S);
    // Enter or Tab commits through SetItemIndex only when the text still equals the browsed item.
    // Any other text goes the normal way, which stores it as text.
    if (FCurIndex < 0 || FCurIndex >= C->Items()->Count() || S != C->Items()->Strings(FCurIndex)) {
      inherited::WndProc(M);
      return;
    }
    TWinControlRef Self(this);
    C->SetItemIndex(FCurIndex);
    if (Self.Alive() && FEditWindow && IsWindowVisible(FEditWindow)) inherited::WndProc(M);
    return;
  }
  if (C && !FDroppedDown && M.Msg == WM_KEYDOWN && (Key == VK_UP || Key == VK_DOWN) &&
      KeyDataToShiftState(M.LParam).Empty() && !WinKeyHeld(VK_SHIFT) && !WinKeyHeld(VK_CONTROL)) {
    int Count = C->Items()->Count();
    // Unmodified Up and Down step through the items, clamped to the list. With 3 items, Down from
    // -1 gives 0, Up from -1 or from 0 gives 0, and Down from 2 stays 2.
    if (Count > 0) BrowseTo(Key == VK_UP ? std::max(FCurIndex - 1, 0) : std::min(FCurIndex + 1, Count - 1));
    return;
  }
  inherited::WndProc(M);
}
