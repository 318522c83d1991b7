// Menu items and the popup menu.

#include "platform/vcl/Menus.h"

#include <algorithm>

#include "platform/vcl/native/MenuCtl.h"
#include "platform/win/Windows.h"

// ---- TMenuItem ----

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() = default;

void TMenuItem::BeforeDestruction() {
  if (FParent) FParent->Remove(this);
  Clear();
  TComponent::BeforeDestruction();
}

TMenuItem* TMenuItem::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EMenuError("Menu index out of range (" + std::to_string(Index) + ")");
  return FItems[size_t(Index)];
}

void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (!Item) return;
  if (Item->FParent) throw EMenuError("Menu inserted twice");
  for (const TMenuItem* P = this; P; P = P->FParent)
    if (P == Item) throw EMenuError("A menu item cannot contain itself");
  Index = std::clamp(Index, 0, Count());
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
}

void TMenuItem::Delete(int Index) {
  TMenuItem* Item = Items(Index);
  FItems.erase(FItems.begin() + Index);
  Item->FParent = nullptr;
}

void TMenuItem::Remove(TMenuItem* Item) {
  const int Index = IndexOf(Item);
  if (Index >= 0) Delete(Index);
}

void TMenuItem::Clear() {
  while (!FItems.empty()) FItems.back()->Free();
}

int TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto It = std::find(FItems.begin(), FItems.end(), Item);
  return It == FItems.end() ? -1 : int(It - FItems.begin());
}

void TMenuItem::SetMenuIndex(int Value) {
  if (!FParent) return;
  TMenuItem* P = FParent;
  P->Remove(this);
  P->Insert(Value, this);
}

void TMenuItem::Click() {
  if (FEnabled && OnClick) OnClick(this);
}

TComponent* TMenuItem::GetParentComponent() const {
  if (FParent && FParent->FMenu) return FParent->FMenu;
  return FParent;
}

void TMenuItem::SetParentComponent(TComponent* Value) {
  if (FParent) FParent->Remove(this);
  if (auto* Item = dynamic_cast<TMenuItem*>(Value))
    Item->Add(this);
  else if (auto* Menu = dynamic_cast<TPopupMenu*>(Value))
    Menu->Items()->Add(this);
}

void TMenuItem::GetChildren(TGetChildProc Proc, TComponent* Root) {
  for (TMenuItem* Item : FItems)
    if (Item->Owner() == Root) Proc(Item);
}

void TMenuItem::SetChildOrder(TComponent* Child, int Order) {
  if (auto* Item = dynamic_cast<TMenuItem*>(Child); Item && Item->FParent == this) Item->SetMenuIndex(Order);
}

void TMenuItem::Publish(TPropertyList& L) {
  L.Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
  L.Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked, false);
  L.Property("Default", &TMenuItem::Default, &TMenuItem::SetDefault, false);
  L.Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled, true);
  L.Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
  L.Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut, TShortCut(0));
  L.Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible, true);
  L.Property("OnClick", &TMenuItem::OnClick);
}

std::string StripHotkey(const std::string& Text) {
  std::string R;
  for (std::size_t I = 0; I < Text.size(); ++I) {
    if (Text[I] == '&') {
      if (I + 1 < Text.size() && Text[I + 1] == '&') R += '&';
      ++I;
      if (I < Text.size() && Text[I] != '&') R += Text[I];
      continue;
    }
    R += Text[I];
  }
  return R;
}

// ---- TPopupMenu ----

TPopupMenu::TPopupMenu(TComponent* AOwner) : TPopupMenuBase(AOwner) {
  FItems = New<TMenuItem>(this);
  FItems->FMenu = this;
}

TPopupMenu::~TPopupMenu() {
  if (FWindow) DeallocateHWnd(FWindow);
}

void TPopupMenu::DoPopup(TObject* Sender) {
  if (OnPopup) OnPopup(Sender);
}

namespace {

// Builds the window server's menu from the visible items; Commands[i] is the item of command i + 1.
HMENU BuildMenu(TMenuItem* Parent, std::vector<TMenuItem*>& Commands) {
  HMENU Menu = CreatePopupMenu();
  for (int I = 0; I < Parent->Count(); ++I) {
    TMenuItem* Item = Parent->Items(I);
    if (!Item->Visible()) continue;
    if (Item->IsLine()) {
      AppendMenu(Menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    std::string Text = Item->Caption();
    if (Item->ShortCut()) {
      Text += '\t';
      Text += ShortCutToText(Item->ShortCut());
    }
    UINT Flags = MF_STRING;
    if (!Item->Enabled()) Flags |= MF_GRAYED;
    if (Item->Checked()) Flags |= MF_CHECKED;
    if (Item->Default()) Flags |= MF_DEFAULT;
    if (Item->Count() > 0) {
      HMENU Sub = BuildMenu(Item, Commands);
      AppendMenu(Menu, Flags | MF_POPUP, reinterpret_cast<UINT_PTR>(Sub), Text.c_str());
    } else {
      Commands.push_back(Item);
      AppendMenu(Menu, Flags, Commands.size(), Text.c_str());
    }
  }
  return Menu;
}

TMenuItem* FindShortCut(TMenuItem* Parent, TShortCut ShortCut) {
  for (int I = 0; I < Parent->Count(); ++I) {
    TMenuItem* Item = Parent->Items(I);
    if (Item->ShortCut() == ShortCut && Item->Visible()) return Item;
    if (TMenuItem* Found = FindShortCut(Item, ShortCut)) return Found;
  }
  return nullptr;
}

}  // namespace

void TPopupMenu::Popup(int X, int Y) {
  DoPopup(this);
  if (!FWindow) FWindow = AllocateHWnd([this](TMessage& M) { M.Result = DefWindowProc(FWindow, M.Msg, M.WParam, M.LParam); });
  std::vector<TMenuItem*> Commands;
  HMENU Menu = BuildMenu(FItems, Commands);
  UINT Flags = TPM_RETURNCMD | TPM_RIGHTBUTTON;
  if (FAlignment == paRight) Flags |= TPM_RIGHTALIGN;
  if (FAlignment == paCenter) Flags |= TPM_CENTERALIGN;
  UINT_PTR Command = 0;
  try {
    Command = UINT_PTR(TrackPopupMenu(Menu, Flags, X, Y, 0, FWindow, nullptr));
  } catch (...) {
    DestroyMenu(Menu);
    throw;
  }
  DestroyMenu(Menu);
  if (Command > 0 && Command <= Commands.size()) Commands[Command - 1]->Click();
}

TMenuItem* TPopupMenu::FindItemByShortCut(TShortCut ShortCut) const {
  return ShortCut ? FindShortCut(FItems, ShortCut) : nullptr;
}

bool TPopupMenu::IsShortCut(TMessage& Message) {
  const TShortCut Wanted = ::ShortCut(WORD(Message.WParam), KeyDataToShiftState(Message.LParam));
  TMenuItem* Item = FindItemByShortCut(Wanted);
  if (!Item || !Item->Enabled()) return false;
  Item->Click();
  return true;
}

void TPopupMenu::GetChildren(TGetChildProc Proc, TComponent* Root) { FItems->GetChildren(Proc, Root); }

void TPopupMenu::SetChildOrder(TComponent* Child, int Order) { FItems->SetChildOrder(Child, Order); }

void TPopupMenu::Publish(TPropertyList& L) {
  L.Property("Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment, paLeft);
  L.Property("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup, true);
  L.Property("OnPopup", &TPopupMenu::OnPopup);
}
