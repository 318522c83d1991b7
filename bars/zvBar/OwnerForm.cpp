// What the bar manager does with its owner form's messages: floating bars follow the form's activation,
// minimizing and restoring and stay inside the work area; colours, the menu font and context help; and the
// main menu bar of the active MDI child merged into the frame's main menu bar.

#include <algorithm>

#include "bars/zvBar.h"
#include "bars/zvBarCustForm.h"
#include "bars/zvBarPopupMenuEd.h"
#include "platform/base/Guards.h"
#include "platform/win/Windows.h"

namespace {

bool IsFloatingWithWindow(TzvBar* Bar) {
  return Bar->DockingStyle() == dsNone && Bar->Control() && Bar->Control()->HandleAllocated();
}

// C is the head of the active chain or one of the bars it was opened from.
bool InActiveChain(TCustomzvBarControl* C) {
  for (TCustomzvBarControl* A = ActiveBarControl(); A; A = A->ParentBarControl())
    if (A == C) return true;
  return false;
}

TCustomzvBarControl* BarControlWithHandle(HWND Wnd) {
  if (!Wnd || !BarControlList) return nullptr;
  for (TCustomzvBarControl* C : *BarControlList)
    if (C->HandleAllocated() && C->Handle() == Wnd) return C;
  return nullptr;
}

// A window of ours that is not a form of the program keeps the floating bars: a bar, a menu, a combo's
// list, or a message box (the platform's message box is a form, but it stands for the system's); so does
// the customizing window while customizing.
bool KeepsFloatingBars(HWND Other, HWND OwnerWnd, bool Customizing) {
  if (!Other || (Application && Other == Application->Handle())) return false;
  DWORD OtherProcess = 0, OwnProcess = 0;
  GetWindowThreadProcessId(Other, &OtherProcess);
  GetWindowThreadProcessId(OwnerWnd, &OwnProcess);
  if (OtherProcess != OwnProcess) return false;
  if (Customizing && Other == CustomizingFormHandle()) return true;
  auto* Form = dynamic_cast<TCustomForm*>(FindControl(Other));
  return !Form || Form->ClassNameIs("TMessageForm");
}

// While customizing, a chain of the customizing window's manager closes as one of the form's own would.
bool OfCustomizingManager(const TzvBarManager* M, TCustomzvBarControl* Chain) {
  return M->Customizing() && CustomizingForm && Chain->BarManager() == CustomizingForm->BarManager();
}

int HelpContextOf(TzvBarItemControl* C) {
  TzvBarItem* Item = C ? C->Item() : nullptr;
  return Item ? Item->HelpContext() : 0;
}

}  // namespace

// ---- bars to show again ----

void TzvBarManager::AddBarToRestore(TzvBar* ABar) {
  if (ABar && std::find(FBarsToRestore.begin(), FBarsToRestore.end(), ABar) == FBarsToRestore.end())
    FBarsToRestore.push_back(ABar);
}

void TzvBarManager::RemoveBarToRestore(TzvBar* ABar) { std::erase(FBarsToRestore, ABar); }

// ---- the owner form's messages ----

void TzvBarManager::OwnerFormMessage(UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (!FOwnerForm) return;
  // The layout save on the form's last WM_DESTROY comes with the layout storage.
  if (FOwnerForm->ComponentState().Contains(csDestroying) || IsDestroying() || FOwnerForm == CustomizingForm) return;
  switch (Msg) {
    case WM_CREATE: {
      // The bars whose windows went with the form's old window, last to first; a bar still holding its
      // dead control is shown through a new one.
      std::vector<TzvBar*> Bars;
      Bars.swap(FBarsToRestore);
      for (auto It = Bars.rbegin(); It != Bars.rend(); ++It) {
        TzvBar* Bar = *It;
        if (Bar->Control() && !Bar->Control()->HandleAllocated()) Bar->SetVisible(false);
        Bar->SetVisible(true);
      }
      break;
    }
    case WM_ACTIVATE: {
      const bool Active = LOWORD(WParam) != WA_INACTIVE;
      HWND Other = reinterpret_cast<HWND>(LParam);
      if (!Active)
        if (TCustomzvBarControl* C = BarControlWithHandle(Other); C && C->BarManager() == this && InActiveChain(C)) break;
      ActivateFloatingBars(Active, Other);
      if (FInActivation) break;
      if (FOwnerForm->FormStyle() == fsMDIForm && (!Active || !IsCustomizing()))
        if (HWND Child = GetMDIActiveChild()) SendMessage(Child, WM_ACTIVATE, WParam, LParam);
      // The form customizing mode disabled came back: the customizing window takes the activation, and
      // with it the keyboard.
      if (Active && FCustomizing && FOwnerForm->HandleAllocated() && !IsWindowEnabled(FOwnerForm->Handle()))
        if (HWND Customizing = CustomizingFormHandle())
          SendMessage(Customizing, WM_ACTIVATE, WParam, reinterpret_cast<LPARAM>(FOwnerForm->Handle()));
      break;
    }
    case WM_ACTIVATEAPP:
      if (WParam) {
        // Back from another program through the customizing window: the form, disabled meanwhile, hears
        // no activation of its own, so its floating bars come back here as they would with it.
        if (HWND Customizing = CustomizingFormHandle(); FCustomizing && Customizing && GetActiveWindow() == Customizing)
          ActivateFloatingBars(true, nullptr);
        break;
      }
      ActivateFloatingBars(false, nullptr);
      if (FSelectedControl) {
        TCustomzvBarControl* Bar = FSelectedControl->Parent();
        if (Bar && Bar->HandleAllocated()) SendMessage(Bar->Handle(), WM_MOUSELEAVE, 0, 0);
      }
      SetSelectedControl(nullptr);
      break;
    case WM_SYSCOLORCHANGE: UpdateCheckerBrush(); break;
    case WM_WININICHANGE:
      if (WParam == SPI_SETNONCLIENTMETRICS) UpdateMenuFont();
      if (WParam == SPI_SETWORKAREA) CheckBarsInWorkArea();
      break;
    case WM_DISPLAYCHANGE: CheckBarsInWorkArea(); break;
    case WM_WINDOWPOSCHANGING:
      if (auto* Pos = reinterpret_cast<WINDOWPOS*>(LParam); Pos && (Pos->flags & SWP_HIDEWINDOW))
        ActivateFloatingBars(false, nullptr);
      break;
    case WM_WINDOWPOSCHANGED:
      // The customizing window and the submenu editor come and go with the form; the editor comes back
      // without taking the activation.
      if (auto* Pos = reinterpret_cast<WINDOWPOS*>(LParam); Pos && FCustomizing) {
        HWND Customizing = CustomizingFormHandle();
        HWND Editor = SubMenuEditor && SubMenuEditor->HandleAllocated() ? SubMenuEditor->Handle() : nullptr;
        if (Pos->flags & SWP_SHOWWINDOW) {
          if (Customizing) ShowWindow(Customizing, SW_SHOW);
          if (Editor) ShowWindow(Editor, SW_SHOWNOACTIVATE);
        }
        if (Pos->flags & SWP_HIDEWINDOW) {
          if (Editor) ShowWindow(Editor, SW_HIDE);
          if (Customizing) ShowWindow(Customizing, SW_HIDE);
        }
      }
      break;
    case WM_HELP:
      if (!IsDesignState()) AnswerHelp(reinterpret_cast<const HELPINFO*>(LParam));
      break;
    case WM_SYSCOMMAND: {
      // Masked: the platform sends moves and sizes with the hit-test or edge in the low bits.
      const WPARAM Command = WParam & 0xFFF0;
      if (IsDesignState() && Command == SC_CLOSE)
        if (TCustomzvBarControl* Head = ActiveBarControl(); Head && Head->BarManager() == this) Head->CloseAll();
      const bool Hide = Command == SC_MINIMIZE || Command == SC_CLOSE;
      const bool Show = Command == SC_MAXIMIZE || Command == SC_RESTORE;
      if (!Hide && !Show) break;
      for (int I = 0; I < FBars->Count(); ++I) {
        TzvBar* Bar = FBars->Items(I);
        if (!Bar->Visible() || !IsFloatingWithWindow(Bar)) continue;
        HWND Wnd = Bar->Control()->Handle();
        ShowWindow(Wnd, Hide ? SW_HIDE : SW_SHOWNOACTIVATE);
        if (Show) UpdateWindow(Wnd);
      }
      break;
    }
    case WM_MDIACTIVATE:
      if (FOwnerForm->FormStyle() == fsMDIChild && FOwnerForm->HandleAllocated())
        ActivateFloatingBars(reinterpret_cast<HWND>(LParam) == FOwnerForm->Handle(), nullptr);
      break;
    default: break;
  }
}

void TzvBarManager::ActivateFloatingBars(bool Active, HWND OtherWindow) {
  if (FInActivation || !FOwnerForm || !FBars) return;
  TFlagScope Guard(FInActivation, true);
  const HWND OwnerWnd = FOwnerForm->HandleAllocated() ? FOwnerForm->Handle() : nullptr;
  if (Active) {
    if (OwnerWnd && IsIconic(OwnerWnd)) return;
    for (int I = 0; I < FBars->Count(); ++I) {
      TzvBar* Bar = FBars->Items(I);
      if (!Bar->Visible() || !IsFloatingWithWindow(Bar)) continue;
      ShowWindow(Bar->Control()->Handle(), SW_SHOWNOACTIVATE);
      UpdateWindow(Bar->Control()->Handle());
    }
    return;
  }
  if (TCustomzvBarControl* Head = ActiveBarControl(); Head && (Head->BarManager() == this || OfCustomizingManager(this, Head)))
    Head->CloseAll();
  if (OwnerWnd && KeepsFloatingBars(OtherWindow, OwnerWnd, FCustomizing)) return;
  for (int I = 0; I < FBars->Count(); ++I) {
    TzvBar* Bar = FBars->Items(I);
    if (IsFloatingWithWindow(Bar)) ShowWindow(Bar->Control()->Handle(), SW_HIDE);
  }
  if (OwnerWnd) SendMessage(OwnerWnd, WM_NCACTIVATE, 0, 0);
}

void TzvBarManager::CheckBarsInWorkArea() {
  if (!FOwnerForm || !FBars) return;
  TRect F = FOwnerForm->BoundsRect();
  if (FOwnerForm->HandleAllocated()) GetWindowRect(FOwnerForm->Handle(), &F);
  TRect W{};
  GetWorkArea(TPoint{(F.Left + F.Right) / 2, (F.Top + F.Bottom) / 2}, W);
  for (int I = 0; I < FBars->Count(); ++I) {
    TzvBar* Bar = FBars->Items(I);
    if (Bar->DockingStyle() != dsNone) continue;
    const bool HasWindow = IsFloatingWithWindow(Bar);
    TRect R{};
    if (HasWindow)
      GetWindowRect(Bar->Control()->Handle(), &R);
    else
      R = Bounds(Bar->FloatLeft(), Bar->FloatTop(), Bar->FloatClientWidth() + GetBarNonClientWidth(dsNone),
                 Bar->FloatClientHeight() + GetBarNonClientHeight(dsNone));
    // In this order, so that a bar larger than the area ends at its top-left corner.
    if (R.Bottom > W.Bottom) OffsetRect(&R, 0, W.Bottom - R.Bottom);
    if (R.Top < W.Top) OffsetRect(&R, 0, W.Top - R.Top);
    if (R.Right > W.Right) OffsetRect(&R, W.Right - R.Right, 0);
    if (R.Left < W.Left) OffsetRect(&R, W.Left - R.Left, 0);
    if (HasWindow) {
      SetWindowPos(Bar->Control()->Handle(), nullptr, R.Left, R.Top, R.Width(), R.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      Bar->SetFloatLeft(R.Left);
      Bar->SetFloatTop(R.Top);
    }
  }
}

// ---- context help ----

void TzvBarManager::AnswerHelp(const HELPINFO* Info) {
  if (!Info || Info->iContextType != HELPINFO_WINDOW) return;
  TzvBarItemControl* Taken = nullptr;
  if (TCustomzvBarControl* Head = ActiveBarControl()) {
    if (HelpContextOf(Head->SelectedControl())) Taken = Head->SelectedControl();
    TCustomzvBarControl* Top = Head;
    for (TCustomzvBarControl* C = Head; !Taken && C;) {
      auto* Menu = dynamic_cast<TzvBarSubMenuControl*>(C);
      if (!Menu || !C->ParentBarControl()) {
        Top = C;
        break;
      }
      if (HelpContextOf(Menu->OpenerControl())) Taken = Menu->OpenerControl();
      C = C->ParentBarControl();
      Top = C;
    }
    if (!Taken) {
      ShowBarWindowHelp(Top);
      return;
    }
  } else {
    TCustomzvBarControl* Bar = BarControlWithHandle(reinterpret_cast<HWND>(Info->hItemHandle));
    if (!Bar) return;
    Taken = Bar->ItemAtPos(Bar->ScreenToClient(Info->MousePos));
    if (!Taken) return;
  }
  ShowHelpFor(Taken);
}

// No entry of the chain has a topic: the bar the chain started from may have one of its own.
void TzvBarManager::ShowBarWindowHelp(TCustomzvBarControl* ABar) {
  const int Context = ABar ? ABar->HelpContext() : 0;
  TBarControlRef Ref = BarControlRef(ABar);
  CloseActiveMenus();
  if (!Context || !Application || !IsBarControlAlive(Ref)) return;
  if (FOwnerForm->BorderIcons().Contains(biHelp))
    Application->HelpCommand(HELP_CONTEXTPOPUP, Context);
  else
    Application->HelpContext(Context);
}

void TzvBarManager::ShowHelpFor(TzvBarItemControl* AControl) {
  const int Context = HelpContextOf(AControl);
  TCustomzvBarControl* Bar = AControl->Parent();
  TRect R = AControl->ItemRect();
  TPoint P{(R.Left + R.Right) / 2, R.Bottom};
  if (Bar && Bar->HandleAllocated()) P = Bar->ClientToScreen(P);
  CloseActiveMenus();
  if (!Context || !Application) return;
  if (FOwnerForm->BorderIcons().Contains(biHelp)) {
    Application->HelpCommand(HELP_SETPOPUP_POS, intptr_t(MAKELONG(WORD(P.X), WORD(P.Y))));
    Application->HelpCommand(HELP_CONTEXTPOPUP, Context);
  } else {
    Application->HelpContext(Context);
  }
}

// ---- MDI ----

HWND TzvBarManager::GetMDIActiveChild() const {
  if (!FOwnerForm || FOwnerForm->FormStyle() != fsMDIForm || !FOwnerForm->ClientHandle()) return nullptr;
  return reinterpret_cast<HWND>(SendMessage(FOwnerForm->ClientHandle(), WM_MDIGETACTIVE, 0, 0));
}

void TzvBarManager::UpdateMDIMerge() {
  HWND C = GetMDIActiveChild();
  const bool Zoomed = C && IsZoomed(C);
  const bool Old = FChildZoomed;
  FChildZoomed = Zoomed;
  if (C != FActiveMDIChild) {
    HWND Previous = FActiveMDIChild;
    // Recorded first: the merge may run handlers that bring the hook back here.
    FActiveMDIChild = C;
    MergeChildMenu(Previous, false, true);
    MergeChildMenu(C, true, false);
  } else if (!FAlwaysMerge && Zoomed != Old) {
    MergeChildMenu(C, Zoomed, false);
  }
  if (Zoomed != Old)
    if (TzvBarControl* Main = GetMainMenuControl(); Main && Main->HandleAllocated() && IsWindowVisible(Main->Handle()))
      Main->Rebuild();
  FActiveMDIChild = C;
}

void TzvBarManager::MergeChildMenu(HWND Child, bool Merge, bool KeepLocked) {
  TzvBar* Main = FMainMenuBar;
  if (!Main) return;
  struct TUnlock {
    TzvBar* Bar;
    bool Keep;
    ~TUnlock() {
      if (!Keep) Bar->SetLockUpdate(false);
    }
  } Unlock{Main, KeepLocked};
  auto* ChildForm = dynamic_cast<TCustomForm*>(FindControl(Child));
  TzvBarManager* ChildManager = ChildForm ? GetBarManagerByForm(ChildForm) : nullptr;
  TzvBar* ChildMain = ChildManager ? ChildManager->MainMenuBar() : nullptr;
  if (!ChildMain) return;
  if (Merge) {
    if (!FAlwaysMerge && !IsZoomed(Child)) return;
    if (OnMenuMerge) {
      OnMenuMerge(this, ChildManager);
    } else {
      Main->SetLockUpdate(true);
      TzvBarItemLinks* From = ChildMain->ItemLinks();
      for (int I = 0; I < From->VisibleCount(); ++I) Main->ItemLinks()->Add()->Assign(From->VisibleItems(I));
      Main->SetLockUpdate(false);
    }
    ChildMain->SetVisible(false);
    return;
  }
  Main->SetLockUpdate(true);
  TzvBarItemLinks* Links = Main->ItemLinks();
  for (int I = Links->VisibleCount() - 1; I >= 0; --I) {
    TzvBarItemLink* Link = Links->VisibleItems(I);
    if (Link->Item() && Link->Item()->BarManager() == ChildManager) Link->Free();
  }
  if (!FAlwaysMerge) ChildMain->SetVisible(true);
}
