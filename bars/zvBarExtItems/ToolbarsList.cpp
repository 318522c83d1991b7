// The toolbars list: a sub item whose submenu is rebuilt at each opening with one check entry per toolbar
// the user may close, and the customize entry.

#include <vector>

#include "bars/zvBarExtItems.h"

namespace {

// The entries of an earlier popup that no window shows any more.
void FreeUnshownTemporaryItems() {
  if (!TemporaryItems) return;
  for (size_t I = TemporaryItems->size(); I-- > 0;) {
    if (I >= TemporaryItems->size()) continue;
    TzvBarItem* Item = (*TemporaryItems)[I];
    bool Shown = false;
    for (int L = 0; L < Item->LinkCount() && !Shown; ++L) Shown = Item->Links(L)->Control() != nullptr;
    // Freeing takes the item off the list.
    if (!Shown) Item->Free();
  }
}

// The manager fills a toolbars popup's links where it can.
template <class TManager>
void FillToolbarsPopupOf(TManager* Manager, TzvBarItemLinks* Links) {
  if constexpr (requires { Manager->FillToolbarsPopup(Links); }) Manager->FillToolbarsPopup(Links);
}

}  // namespace

void TzvBarToolbarsListItem::Publish(TPropertyList& L) { (void)L; }

TzvBarSubMenuControl* TzvBarToolbarsListItemControl::CreateSubMenuControl() {
  TCustomzvBarSubItem* Sub = SubItem();
  TzvBarManager* M = BarManager();
  if (!Sub || !M || M->IsCustomizing()) return nullptr;
  FreeUnshownTemporaryItems();
  Sub->ItemLinks()->Clear();
  FillToolbarsPopupOf(M, Sub->ItemLinks());
  auto* Menu = New<TzvBarSubMenuControl>(M);
  Menu->SetItemLinks(Sub->ItemLinks());
  Sub->ItemLinks()->SetBarControl(Menu);
  return Menu;
}
