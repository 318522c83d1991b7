// Popup menus made of bar item links, their private loop, and the links that bind controls to them.

#include <algorithm>
#include <memory>

#include "bars/zvBar.h"
#include "platform/base/Exceptions.h"
#include "platform/base/StringTable.h"
#include "platform/gdi/Objects.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"

namespace {

// A popup menu needs some manager; the check runs before the component joins its owner.
TComponent* CheckedPopupOwner(TComponent* AOwner) {
  if (!BarManagers || BarManagers->Count() == 0) throw Exception(LoadStr(SzvBarNoManagers));
  return AOwner;
}

}  // namespace

// ---- the popup menu ----

TzvBarPopupMenu::TzvBarPopupMenu(TComponent* AOwner) : TComponent(CheckedPopupOwner(AOwner)) {
  TzvBarManager* Manager = nullptr;
  if (auto* Form = dynamic_cast<TCustomForm*>(AOwner)) Manager = GetBarManagerByForm(Form);
  if (!Manager) Manager = BarManagers->Items(0);
  FFont = New<TFont>();
  FFont->Assign(Manager->Font());
  FFont->OnChange = [this](TObject* Sender) { OwnFontChanged(Sender); };
  FItemLinks = New<TzvBarItemLinks>(Manager, this);
  FItemLinks->SetUseRecentItems(false);
  FAllowAnimation = true;
  SetBarManager(Manager);
}

TzvBarPopupMenu::~TzvBarPopupMenu() {
  FreeAndNil(FItemLinks);
  FreeAndNil(FFont);
  if (FFontHandle) DeleteObject(FFontHandle);
  FFontHandle = nullptr;
}

void TzvBarPopupMenu::BeforeDestruction() {
  inherited::BeforeDestruction();
  *FAlive = false;
  // An open menu window goes first: its links are about to go, and no close-up reaches a dying menu.
  if (auto* Menu = dynamic_cast<TzvBarSubMenuControl*>(FItemLinks->BarControl())) {
    Menu->OnCloseUp = nullptr;
    Menu->OnPopup = nullptr;
    Menu->CloseMenu();
  }
  FShowing = false;
  if (FBarManager) std::erase(FBarManager->FPopupMenus, this);
  FBarManager = nullptr;
}

void TzvBarPopupMenu::Publish(TPropertyList& L) {
  using P = TzvBarPopupMenu;
  L.Property("BarManager", &P::BarManager, &P::SetBarManager);
  L.Property("Font", &P::Font, &P::SetFont).Stored(&P::IsFontStored);
  L.Property<P>("ItemLinks", [](P& Self) -> TzvBarItemLinks* { return Self.ItemLinks(); }, &P::SetItemLinks);
  L.Property("UseOwnFont", &P::UseOwnFont, &P::SetUseOwnFont, false);
  L.Property("UseRecentItems", &P::UseRecentItems, &P::SetUseRecentItems, false);
  L.Property("OnCloseUp", &P::OnCloseUp);
  L.Property("OnPopup", &P::OnPopup);
}

void TzvBarPopupMenu::Loaded() {
  inherited::Loaded();
  FItemLinks->RestoreLoadedState(true);
}

void TzvBarPopupMenu::SetBarManager(TzvBarManager* Value) {
  if (FBarManager == Value) return;
  // Only destruction leaves a menu without a manager.
  if (!Value && !ComponentState().Contains(csDestroying)) return;
  if (FBarManager) std::erase(FBarManager->FPopupMenus, this);
  FBarManager = Value;
  FItemLinks->SetBarManager(Value);
  if (FBarManager) FBarManager->FPopupMenus.push_back(this);
}

void TzvBarPopupMenu::SetItemLinks(TzvBarItemLinks* Value) { FItemLinks->Assign(Value); }

void TzvBarPopupMenu::SetUseOwnFont(bool Value) {
  if (FUseOwnFont == Value) return;
  FUseOwnFont = Value;
  if (Value) {
    // The menu window measures with the handle as soon as the flag is set.
    if (!FFontHandle) MakeEditFont(FFont, FFontHandle, false);
    return;
  }
  ManagerFontChanged();
  if (FFontHandle) DeleteObject(FFontHandle);
  FFontHandle = nullptr;
}

void TzvBarPopupMenu::SetUseRecentItems(bool Value) {
  FUseRecentItems = Value;
  FItemLinks->SetUseRecentItems(Value);
}

void TzvBarPopupMenu::ManagerFontChanged() {
  if (FUseOwnFont) {
    MakeEditFont(FFont, FFontHandle, false);
    return;
  }
  if (!FBarManager) return;
  // The manager's font is taken without turning the own font on.
  TNotifyEvent Handler = std::move(FFont->OnChange);
  FFont->OnChange = nullptr;
  FFont->Assign(FBarManager->Font());
  FFont->OnChange = std::move(Handler);
}

void TzvBarPopupMenu::OwnFontChanged(TObject*) {
  FUseOwnFont = true;
  MakeEditFont(FFont, FFontHandle, false);
}

TCustomForm* TzvBarPopupMenu::PopupOwnerForm() const {
  if (auto* Form = dynamic_cast<TCustomForm*>(Owner())) return Form;
  return FBarManager ? FBarManager->OwnerForm() : nullptr;
}

void TzvBarPopupMenu::MenuClosed() {
  FShowing = false;
  if (OnCloseUp) OnCloseUp(this);
}

void TzvBarPopupMenu::Popup(int X, int Y) {
  if (FItemLinks->BarControl() || !FBarManager) return;
  if (TCustomForm* Form = PopupOwnerForm()) Form->SendCancelMode(nullptr);
  ReleaseCapture();

  auto* Menu = dynamic_cast<TzvBarSubMenuControl*>(FItemLinks->CreateBarControl());
  if (!Menu) return;
  Menu->SetLeft(X);
  Menu->SetTop(Y);
  Menu->SetOwnerWidth(FOwnerWidth);
  Menu->SetOwnerHeight(FOwnerHeight);
  if (auto* Control = dynamic_cast<TWinControl*>(Owner())) Menu->SetOwnerWindow(Control->Handle());
  Menu->OnCloseUp = [this](TObject*) { MenuClosed(); };
  Menu->OnPopup = [this](TObject*) {
    if (OnPopup) OnPopup(this);
  };
  Menu->SetAnimate(FAllowAnimation);
  TBarControlRef MenuRef = BarControlRef(Menu);
  // A handler of the popup notification may free the menu; then there is nothing to wait for.
  std::shared_ptr<bool> Alive = FAlive;
  Menu->Show();
  if (!*Alive || FNoModalLoop) return;
  if (!IsBarControlAlive(MenuRef) || FItemLinks->BarControl() != Menu) return;
  FShowing = true;
  RunLoop();
}

void TzvBarPopupMenu::RunLoop() {
  std::shared_ptr<bool> Alive = FAlive;
  THeadless::TIdleContext Idle("a bar popup menu choice");
  MSG Msg;
  // The hooks may close the menu while a message is being retrieved and swallow that message; the loop
  // then ends without waiting for another one, which might never come.
  while (*Alive && FShowing) {
    if (!PeekMessage(&Msg, nullptr, 0, 0, PM_REMOVE)) {
      if (!*Alive || !FShowing) break;
      WaitMessage();
      continue;
    }
    if (Msg.message == WM_QUIT) {
      // The outer loop must see the quit too; the menu does not outlive its loop.
      PostQuitMessage(int(Msg.wParam));
      if (*Alive && FShowing)
        if (auto* Menu = dynamic_cast<TzvBarSubMenuControl*>(FItemLinks->BarControl())) Menu->CloseAll();
      break;
    }
    // Commands of other windows would act behind the open menu.
    if (*Alive && FShowing && Msg.message == WM_COMMAND) continue;
    // The message that closed the menu is delivered once; nothing further is taken.
    TranslateMessage(&Msg);
    DispatchMessage(&Msg);
  }
}

void TzvBarPopupMenu::PopupEx(int X, int Y, int AOwnerWidth, int AOwnerHeight, bool AAllowAnimation) {
  FOwnerWidth = AOwnerWidth;
  FOwnerHeight = AOwnerHeight;
  FAllowAnimation = AAllowAnimation;
  std::shared_ptr<bool> Alive = FAlive;
  auto Restore = [&] {
    if (!*Alive) return;
    FOwnerWidth = FOwnerHeight = 0;
    FAllowAnimation = true;
  };
  try {
    Popup(X, Y);
  } catch (...) {
    Restore();
    throw;
  }
  Restore();
}

void TzvBarPopupMenu::PopupFromCursorPos() {
  TPoint P;
  GetCursorPos(&P);
  Popup(P.X, P.Y);
}

// ---- popup-menu links ----

void TzvBarPopupMenuLink::Publish(TPropertyList& L) {
  using K = TzvBarPopupMenuLink;
  L.Property("Control", &K::Control, &K::SetControl);
  L.Property("PopupMenu", &K::PopupMenu, &K::SetPopupMenu);
  L.Property("OnAction", &K::OnAction);
}

TzvBarManager* TzvBarPopupMenuLink::Manager() const {
  auto* Links = dynamic_cast<TzvBarPopupMenuLinks*>(Collection());
  return Links ? Links->BarManager() : nullptr;
}

void TzvBarPopupMenuLink::Assign(TPersistent* Source) {
  if (auto* Link = dynamic_cast<TzvBarPopupMenuLink*>(Source)) {
    SetControl(Link->Control());
    SetPopupMenu(Link->PopupMenu());
    return;
  }
  inherited::Assign(Source);
}

void TzvBarPopupMenuLink::SetControl(TWinControl* Value) {
  FControl = Value;
  if (Value && Manager()) Value->FreeNotification(Manager());
}

void TzvBarPopupMenuLink::SetPopupMenu(TzvBarPopupMenu* Value) {
  FPopupMenu = Value;
  if (Value && Manager()) Value->FreeNotification(Manager());
}

bool TzvBarPopupMenuLink::HandleEvent(TWinControl* AControl, TPoint P) {
  HWND Wnd = AControl->Handle();
  MSG Pending;
  while (PeekMessage(&Pending, Wnd, WM_CONTEXTMENU, WM_CONTEXTMENU, PM_REMOVE)) {
  }
  const bool ByMouse = !(P.X == -1 && P.Y == -1);
  if (ByMouse) {
    P = AControl->ScreenToClient(P);
  } else if (GetCaretWindow() == Wnd && IsCaretShown()) {
    GetCaretPos(&P);
  } else {
    P = TPoint{0, 0};
  }
  bool AllowPopup = FPopupMenu != nullptr;
  if (OnAction) OnAction(this, P.X, P.Y, ByMouse, AllowPopup);
  if (AllowPopup && FPopupMenu) {
    if (AControl->Enabled() && AControl->CanFocus()) AControl->SetFocus();
    P = AControl->ClientToScreen(P);
    FPopupMenu->Popup(P.X, P.Y);
  }
  return AllowPopup;
}

TzvBarPopupMenuLinks::TzvBarPopupMenuLinks(TzvBarManager* AManager)
    : TCollection(TzvBarPopupMenuLink::StaticClass()), FBarManager(AManager) {}

TPersistent* TzvBarPopupMenuLinks::GetOwner() { return FBarManager; }

bool TzvBarPopupMenuLinks::ShowForControl(TWinControl* AControl, TPoint P) {
  if (!AControl || (FBarManager && FBarManager->IsDesignState())) return false;
  // The menu's loop may change the list (a handler removes a link); each step looks again.
  for (int I = 0; I < Count(); ++I) {
    TzvBarPopupMenuLink* Link = Items(I);
    if (Link->Control() == AControl && Link->HandleEvent(AControl, P)) return true;
  }
  return false;
}
