// The bar managers' thread hooks: keys to the open menus, item shortcuts and accelerators, the context
// key; clicks that close menus and right clicks that open popup menus; owner-form messages to managers.

#include <strings.h>

#include "bars/zvBar.h"
#include "platform/win/Windows.h"
#include "platform/base/Guards.h"

bool AltAlone = false;
bool WaitKeyUp = false;
WORD WaitedKey = 0;
bool KeysBlocked = false;
bool DirectHookCall = false;
bool InMouseHook = false;

namespace {

HHOOK KeyboardHook = nullptr;
HHOOK MouseHook = nullptr;
HHOOK CallWndProcHook = nullptr;

// The thread's key state: it already holds the key being hooked and the modifiers that came before it,
// on either backend, where the device state may be ahead of the queue.
bool KeyDown(int VirtKey) { return (GetKeyState(VirtKey) & 0x8000) != 0; }

// The shortcut code of a key with the modifiers held right now.
TShortCut CurrentShortCut(WORD Key) {
  TShortCut Code = Key;
  if (KeyDown(VK_SHIFT)) Code |= scShift;
  if (KeyDown(VK_CONTROL)) Code |= scCtrl;
  if (KeyDown(VK_MENU)) Code |= scAlt;
  return Code;
}

TShiftState CurrentShift() {
  TShiftState Shift;
  if (KeyDown(VK_SHIFT)) Shift.Include(ssShift);
  if (KeyDown(VK_CONTROL)) Shift.Include(ssCtrl);
  return Shift;
}

bool NoKeyDown() {
  BYTE State[256];
  GetKeyboardState(State);
  for (BYTE B : State)
    if (B & 0x80) return false;
  return true;
}

bool IsBarShown(TzvBar* Bar) {
  TzvBarControl* Control = Bar ? Bar->Control() : nullptr;
  return Control && Control->HandleAllocated() && IsWindowVisible(Control->Handle());
}

bool MainMenuBarShown(TzvBarManager* M) { return IsBarShown(M->MainMenuBar()); }

TzvBarManager* ManagerOfControl(TControl* Control) {
  return Control ? GetBarManagerByForm(GetParentForm(Control)) : nullptr;
}

TzvBarManager* ManagerOfForm(TCustomForm* Form) { return Form ? GetBarManagerByForm(Form) : nullptr; }

// ---- shortcuts and accelerators ----

bool FireShortCut(TzvBarItemLinks* Links, TShortCut Code) {
  for (int I = 0; I < Links->Count(); ++I) {
    TzvBarItemLink* Link = Links->Items(I);
    TzvBarItem* Item = Link->Item();
    if (!Link->IsAvailable() || !Item->Enabled() || !Item->CanSelect()) continue;
    if (auto* Sub = dynamic_cast<TCustomzvBarSubItem*>(Item)) {
      if (FireShortCut(Sub->ItemLinks(), Code)) return true;
    } else if (Item->ShortCut() == Code) {
      Item->Click();
      return true;
    }
  }
  return false;
}

TzvBarItemLink* FindBarAccel(TzvBarManager* M, WORD Key, TShiftState Shift) {
  TzvBar* Main = M->MainMenuBar();
  if (MainMenuBarShown(M))
    if (TzvBarItemLink* Link = Main->ItemLinks()->FindAccel(Key, Shift, nullptr)) return Link;
  for (int I = 0; I < M->Bars()->Count(); ++I) {
    TzvBar* Bar = M->Bars()->Items(I);
    if (Bar == Main || !IsBarShown(Bar)) continue;
    if (TzvBarItemLink* Link = Bar->ItemLinks()->FindAccel(Key, Shift, nullptr)) return Link;
  }
  return nullptr;
}

bool RunAccelerator(TzvBarManager* M, WORD Key) {
  TShiftState Shift = CurrentShift();
  TzvBarItemLink* Link = FindBarAccel(M, Key, Shift);
  if (!Link) return false;
  if (!Link->Item()->Enabled()) return true;
  TzvBarItemControl* Control = Link->Control();
  auto* Bar = dynamic_cast<TzvBarControl*>(Link->Links()->BarControl());
  if (!Control || !Bar) return true;
  const bool Unique = Link->Links()->FindAccel(Key, Shift, Link) == Link;
  auto* Sub = dynamic_cast<TzvBarSubItemControl*>(Control);
  if (!Unique || (!Sub && !Control->ClosesMenusOnClick())) {
    Bar->EnterMenuMode(Control);
  } else if (Sub) {
    // A title whose letter is its own opens its menu in menu mode, as Down would, so that Esc walks
    // back out the same way and the focus returns where it was.
    TBarControlRef Ref = BarControlRef(Bar);
    Bar->EnterMenuMode(Control);
    if (!IsBarControlAlive(Ref) || Bar->SelectedControl() != Control) return true;
    Bar->SetDropDownMode(true);
    Sub->SetOpenedByMouse(false);
    Sub->PressAndClick(false);
  } else {
    Control->PressAndClick(false);
  }
  return true;
}

// ---- the keyboard hook's steps ----

// The manager whose bars a key outside the menus goes to.
TzvBarManager* KeyTargetManager() {
  auto* Form = dynamic_cast<TCustomForm*>(FindControl(GetActiveWindow()));
  if (!Form || Form->ComponentState().Contains(csDesigning)) return nullptr;
  // An MDI frame stands for its active child.
  if (Form->FormStyle() == fsMDIForm)
    if (TCustomForm* Child = Form->ActiveMDIChild()) Form = Child;
  TzvBarManager* M = ManagerOfForm(Form);
  TCustomForm* Main = Application ? Application->MainForm() : nullptr;
  if (Form->FormStyle() == fsMDIChild && !(M && MainMenuBarShown(M)))
    return Main ? ManagerOfForm(Main) : nullptr;
  const bool Plain = Form->FormStyle() == fsNormal || Form->FormStyle() == fsStayOnTop;
  if (Plain && !M && Main && Main != Form) {
    TzvBarManager* MainManager = ManagerOfForm(Main);
    if (MainManager && MainManager->AllowCallFromAnotherForm() && Main->HandleAllocated() &&
        IsWindowEnabled(Main->Handle()))
      M = MainManager;
  }
  return M;
}

// The selected control of the chain's head is a window item whose edit has the focus.
bool EditOfSelectionFocused(TCustomzvBarControl* Bar) {
  auto* Window = dynamic_cast<TzvBarWindowItemControl*>(Bar->SelectedControl());
  HWND Focus = GetFocus();
  return Window && Focus && Bar->HandleAllocated() && IsChild(Bar->Handle(), Focus);
}

void RemoveQueuedContextMenu(HWND Wnd) {
  if (!Wnd) return;
  MSG Msg;
  while (PeekMessage(&Msg, Wnd, WM_CONTEXTMENU, WM_CONTEXTMENU, PM_REMOVE)) {
  }
}

// Keys while menus are open: the head of the chain handles them.
bool KeyToActiveChain(WORD Key, LPARAM Flags, bool& Handled) {
  TCustomzvBarControl* Head = ActiveBarControl();
  if (!Head) return false;
  const bool Release = (Flags & (LPARAM(1) << 31)) != 0;
  if (Head->IsCustomizing()) {
    if (Key == VK_ESCAPE && Head->HandleAllocated() && GetCapture() == Head->Handle()) {
      ReleaseCapture();
      Handled = true;
      return true;
    }
    return false;
  }
  if (EditOfSelectionFocused(Head)) return false;
  RemoveQueuedContextMenu(GetFocus());
  if (!Release) {
    WaitKeyUp = true;
    WaitedKey = Key;
  }
  SendMessage(Head->Handle(), Release ? WM_KEYUP : WM_KEYDOWN, Key, Flags);
  if (ActiveBarControl() || !KeyDown(Key)) WaitKeyUp = false;
  Handled = true;
  return true;
}

bool ContextKey(WORD Key, bool Release) {
  const bool Apps = Key == VK_APPS && Release;
  const bool ShiftF10 = Key == VK_F10 && !Release && KeyDown(VK_SHIFT) && !KeyDown(VK_CONTROL) && !KeyDown(VK_MENU);
  if (!Apps && !ShiftF10) return false;
  TWinControl* Control = FindControl(GetFocus());
  TzvBarManager* M = ManagerOfControl(Control);
  return M && M->PopupMenuLinks()->ShowForControl(Control, TPoint{-1, -1});
}

bool KeyToBars(WORD Key, LPARAM Flags) {
  const bool Release = (Flags & (LPARAM(1) << 31)) != 0;
  TzvBarManager* M = KeyTargetManager();
  if (!M || M->IsCustomizing() || M->IsInMenuMode()) return false;
  if (!Release) {
    if (Key == VK_MENU) {
      // Only the first press: a held Alt repeats, and a repeat after a click is still no Alt alone.
      if (!(Flags & (LPARAM(1) << 30))) AltAlone = true;
      return false;
    }
    AltAlone = false;
    return HandleBarShortCut(M, Key);
  }
  if (!MainMenuBarShown(M)) {
    AltAlone = false;
    return false;
  }
  const bool AltMenu = Key == VK_MENU && AltAlone && NoKeyDown();
  const bool F10Menu = M->UseF10ForMenu() && Key == VK_F10 && !KeyDown(VK_SHIFT) && !KeyDown(VK_CONTROL) &&
                       !KeyDown(VK_MENU);
  AltAlone = false;
  if (!AltMenu && !F10Menu) return false;
  M->MainMenuBar()->Control()->EnterMenuMode(nullptr);
  return true;
}

// ---- the mouse hook's steps ----

bool IsButtonPress(UINT Msg) {
  switch (Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONDBLCLK:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONDBLCLK: return true;
    default: return false;
  }
}

bool IsButtonMessage(UINT Msg) {
  return IsButtonPress(Msg) || Msg == WM_LBUTTONUP || Msg == WM_RBUTTONUP || Msg == WM_MBUTTONUP ||
         Msg == WM_NCLBUTTONUP || Msg == WM_NCRBUTTONUP || Msg == WM_NCMBUTTONUP;
}

// Whatever moves the focus or takes the input away (another program's grab reaches us as cancel mode)
// makes the next Alt release no longer Alt alone.
bool BreaksAltAlone(UINT Msg) {
  return Msg == WM_SETFOCUS || Msg == WM_KILLFOCUS || Msg == WM_ACTIVATE || Msg == WM_ACTIVATEAPP ||
         Msg == WM_CANCELMODE;
}

bool IsRightOrMiddleRelease(UINT Msg) {
  return Msg == WM_RBUTTONUP || Msg == WM_NCRBUTTONUP || Msg == WM_MBUTTONUP || Msg == WM_NCMBUTTONUP;
}

TCustomzvBarControl* BarControlOfWindow(HWND Wnd) {
  if (!Wnd || !BarControlList) return nullptr;
  for (TCustomzvBarControl* Control : *BarControlList)
    if (Control->HandleAllocated() && Control->Handle() == Wnd) return Control;
  return nullptr;
}

// The item control a mouse message concerns, as the closing step sees it.
TzvBarItemControl* ItemControlUnderPoint(HWND MsgWnd, TPoint P) {
  if (TCustomzvBarControl* Bar = BarControlOfWindow(MsgWnd)) return Bar->SelectedControl();
  TCustomzvBarControl* Head = ActiveBarControl();
  if (GetCapture() && Head && Head->HandleAllocated() && WindowFromPoint(P) == Head->Handle())
    return Head->SelectedControl();
  return nullptr;
}

// Wnd is a window of the chain from Head up, or a child of one.
bool InChainWindow(TCustomzvBarControl* Head, HWND Wnd) {
  for (TCustomzvBarControl* C = Head; C; C = C->ParentBarControl())
    if (C->HandleAllocated() && (C->Handle() == Wnd || IsChild(C->Handle(), Wnd))) return true;
  return false;
}

// A press on a topmost window (a combo's list, a drop-down, the tooltip, another menu) keeps the chain,
// except on the bar that holds the button whose drop-down menu is the head: the press that closes a
// drop-down menu from its own button must reach that button.
bool KeepsChainOpen(TCustomzvBarControl* Head, HWND Under) {
  HWND Root = Under ? GetAncestor(Under, GA_ROOT) : nullptr;
  if (!Root || !(GetWindowLong(Root, GWL_EXSTYLE) & WS_EX_TOPMOST)) return false;
  auto* Menu = dynamic_cast<TzvBarSubMenuControl*>(Head);
  TzvBarButtonControl* Opener = Menu ? Menu->OpenerButton() : nullptr;
  TCustomzvBarControl* OpenerBar = Opener ? Opener->Parent() : nullptr;
  return !(OpenerBar && OpenerBar->HandleAllocated() && OpenerBar->Handle() == Root);
}

// Closes the chain, head by head, for a click outside it; answers whether the message is swallowed.
// OnBarWindow: the message goes to the bar window in Data instead of the disabled form under the pointer.
bool CloseMenusForClick(UINT Msg, const MOUSEHOOKSTRUCT& Data, bool OnBarWindow = false) {
  auto WindowUnder = [&] { return OnBarWindow ? Data.hwnd : WindowFromPoint(Data.pt); };
  const bool OnItem = ItemControlUnderPoint(Data.hwnd, Data.pt) != nullptr;
  if (IsRightOrMiddleRelease(Msg) && !OnItem && !InChainWindow(ActiveBarControl(), WindowUnder())) return true;
  TzvBarManager* M = ActiveBarControl()->BarManager();
  if (M && M->Dragging()) return false;
  for (;;) {
    TCustomzvBarControl* Head = ActiveBarControl();
    if (!Head) break;
    const bool LeftRelease = (Msg == WM_LBUTTONUP || Msg == WM_NCLBUTTONUP) && !OnItem && !Head->IsCustomizing() &&
                             (!Head->IsMenu() || Head->ParentBarControl());
    if (!LeftRelease && !IsButtonPress(Msg)) break;
    HWND Under = WindowUnder();
    if (KeepsChainOpen(Head, Under) || InChainWindow(Head, Under)) break;
    TBarControlRef Before = BarControlRef(Head);
    Head->CloseAll();
    // A head that stays in place would be closed for ever.
    if (IsBarControlAlive(Before) && ActiveBarControl() == Head) break;
  }
  return !IsWindow(Data.hwnd) || !IsWindowVisible(Data.hwnd);
}

// ---- the window-procedure hook's steps ----

bool IsMDIClient(HWND Wnd) {
  char Name[256] = {};
  if (!Wnd || GetClassName(Wnd, Name, sizeof(Name)) <= 0) return false;
  return strcasecmp(Name, "MDICLIENT") == 0;
}

HWND TopLevelFormWindow(HWND Wnd) {
  HWND Top = Wnd;
  for (HWND W = Wnd; W; W = GetParent(W)) {
    if (dynamic_cast<TCustomForm*>(FindControl(W))) return W;
    Top = W;
  }
  return Top;
}

// Every message sent on the thread asks this: the control is matched against the few owner forms by
// address, with no cast of it to a form. Only a form can be one of them.
TzvBarManager* ManagerOfFormWindow(HWND Wnd) {
  const int Count = BarManagers ? BarManagers->Count() : 0;
  if (Count == 0) return nullptr;
  TWinControl* Control = FindControl(Wnd);
  if (!Control) return nullptr;
  for (int I = 0; I < Count; ++I) {
    TzvBarManager* M = BarManagers->Items(I);
    if (TCustomForm* Owner = M->OwnerForm(); Owner && static_cast<TWinControl*>(Owner) == Control) return M;
  }
  return nullptr;
}

LRESULT KeyboardHookProc(int Code, WPARAM WParam, LPARAM LParam) { return BarKeyboardHook(Code, WParam, LParam); }

LRESULT MouseHookProc(int Code, WPARAM WParam, LPARAM LParam) {
  LRESULT Answer = 0;
  const UINT Msg = UINT(WParam);
  auto* Data = reinterpret_cast<MOUSEHOOKSTRUCT*>(LParam);
  // Peeks only look: a non-zero answer there would remove the message.
  if (Code == HC_ACTION && Data) {
    if (IsButtonMessage(Msg)) AltAlone = false;
    bool Done = false;
    UINT BarHitTest = 0;
    HWND Bar = nullptr;
    if (!InMouseHook) Bar = CustomizingMouseTarget(Msg, Data->hwnd, Data->pt, Data->wHitTestCode, BarHitTest);
    if (Bar) {
      // The chain closes for a press on a bar outside it first, as anywhere else; the bar then gets the
      // press, no longer kept from it by the chain.
      MOUSEHOOKSTRUCT OnBar = *Data;
      OnBar.hwnd = Bar;
      OnBar.wHitTestCode = BarHitTest;
      bool Swallowed = false;
      if (ActiveBarControl()) {
        TFlagScope InHook(InMouseHook, true);
        Swallowed = CloseMenusForClick(Msg, OnBar, true);
      }
      if (!Swallowed) SendCustomizingMouse(Msg, Bar, Data->pt);
      return 1;
    }
    if (!InMouseHook && ActiveBarControl()) {
      TFlagScope InHook(InMouseHook, true);
      if (CloseMenusForClick(Msg, *Data)) {
        Answer = 1;
        Done = true;
      }
    }
    if (!Done && QuickControl) CloseQuickControlForClick(Msg, Data->hwnd, Data->pt);
    if (!Done && (Msg == WM_RBUTTONUP || Msg == WM_NCRBUTTONUP)) {
      TWinControl* Control = FindControl(Data->hwnd);
      TzvBarManager* M = ManagerOfControl(Control);
      if (M && M->PopupMenuLinks()->ShowForControl(Control, Data->pt)) Answer = 1;
    }
  }
  LRESULT Next = CallNextHookEx(MouseHook, Code, WParam, LParam);
  return Answer ? Answer : Next;
}

LRESULT CallWndProcHookProc(int Code, WPARAM WParam, LPARAM LParam) {
  auto* Data = reinterpret_cast<CWPSTRUCT*>(LParam);
  HWND Frame = nullptr;
  if (Code >= 0 && Data) {
    const UINT Msg = Data->message;
    if (BreaksAltAlone(Msg)) AltAlone = false;
    HWND Taken = Data->hwnd;
    bool MDIChildMessage = false;
    if ((Msg == WM_DESTROY || Msg == WM_CHILDACTIVATE || Msg == WM_MDIACTIVATE) && IsMDIClient(GetParent(Taken))) {
      Taken = GetParent(GetParent(Taken));
      Frame = Taken;
      MDIChildMessage = true;
    } else if (Msg == WM_HELP && ActiveBarControl()) {
      TzvBarManager* M = ActiveBarControl()->BarManager();
      TCustomForm* Owner = M ? M->OwnerForm() : nullptr;
      if (Owner && Owner->HandleAllocated() && TopLevelFormWindow(Taken) != Owner->Handle()) Taken = Owner->Handle();
    }
    if (TzvBarManager* M = ManagerOfFormWindow(Taken); M && (!MDIChildMessage || Msg == WM_DESTROY)) {
      if (Msg == WM_DESTROY) M->SaveLayoutOnFormDestroy();
      M->OwnerFormMessage(Msg, Data->wParam, Data->lParam);
    }
  }
  LRESULT Result = CallNextHookEx(CallWndProcHook, Code, WParam, LParam);
  // The frame's manager is looked up again: the message may have freed the one seen before.
  if (Frame)
    if (TzvBarManager* M = ManagerOfFormWindow(Frame)) M->UpdateMDIMerge();
  return Result;
}

}  // namespace

bool HandleBarShortCut(TzvBarManager* AManager, WORD Key) {
  const TShortCut Code = CurrentShortCut(Key);
  TzvBar* Main = AManager->MainMenuBar();
  if (Main && FireShortCut(Main->ItemLinks(), Code)) return true;
  for (int I = 0; I < AManager->Bars()->Count(); ++I) {
    TzvBar* Bar = AManager->Bars()->Items(I);
    if (Bar != Main && IsBarShown(Bar) && FireShortCut(Bar->ItemLinks(), Code)) return true;
  }
  if (KeyDown(VK_MENU)) return RunAccelerator(AManager, Key);
  return false;
}

LRESULT BarKeyboardHook(int Code, WPARAM WParam, LPARAM LParam) {
  LRESULT Answer = 0;
  const WORD Key = WORD(WParam);
  const bool Release = (LParam & (LPARAM(1) << 31)) != 0;
  if (KeysBlocked) {
    Answer = 1;
  } else if (Code == HC_ACTION) {
    // A peek (HC_NOREMOVE) never acts: the key is only looked at, and answering would remove it.
    bool Handled = false;
    // Any other key between Alt's press and release, wherever it goes, makes Alt no longer alone.
    if (Key != VK_MENU) AltAlone = false;
    if (WaitKeyUp) {
      if (Release && Key == WaitedKey) WaitKeyUp = false;
      Handled = true;
    } else if (KeyToActiveChain(Key, LParam, Handled)) {
    } else if (!GetCapture()) {
      Handled = ContextKey(Key, Release) || KeyToBars(Key, LParam);
    }
    if (Handled) Answer = 1;
  }
  if (DirectHookCall) return Answer;
  LRESULT Next = CallNextHookEx(KeyboardHook, Code, WParam, LParam);
  return Answer ? Answer : Next;
}

void InstallBarHooks() {
  const DWORD Thread = GetCurrentThreadId();
  if (!KeyboardHook) KeyboardHook = SetWindowsHookEx(WH_KEYBOARD, KeyboardHookProc, nullptr, Thread);
  if (!MouseHook) MouseHook = SetWindowsHookEx(WH_MOUSE, MouseHookProc, nullptr, Thread);
  if (!CallWndProcHook) CallWndProcHook = SetWindowsHookEx(WH_CALLWNDPROC, CallWndProcHookProc, nullptr, Thread);
}

void RemoveBarHooks() {
  if (CallWndProcHook) UnhookWindowsHookEx(CallWndProcHook);
  CallWndProcHook = nullptr;
  if (MouseHook) UnhookWindowsHookEx(MouseHook);
  MouseHook = nullptr;
  if (KeyboardHook) UnhookWindowsHookEx(KeyboardHook);
  KeyboardHook = nullptr;
  // Without the hooks no release would ever clear these.
  AltAlone = WaitKeyUp = false;
  WaitedKey = 0;
}

bool BarHooksInstalled() { return KeyboardHook && MouseHook && CallWndProcHook; }

void ResetBarHookState() {
  RemoveBarHooks();
  KeysBlocked = DirectHookCall = InMouseHook = false;
}
