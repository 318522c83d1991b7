// The toolbars list: a sub item whose submenu is rebuilt at each opening with one check entry per toolbar
// the user may close, and the customize entry.

#include "bars/zvBar.h"
#include "bars/zvBarExtItems.h"

void TzvBarToolbarsListItem::Publish(TPropertyList& L) { (void)L; }

TzvBarSubMenuControl* TzvBarToolbarsListItemControl::CreateSubMenuControl() {
  TCustomzvBarSubItem* Sub = SubItem();
  TzvBarManager* M = BarManager();
  if (!Sub || !M || M->IsCustomizing()) return nullptr;
  FreeTemporaryItems();
  Sub->ItemLinks()->Clear();
  FillToolbarsPopup(Sub->ItemLinks());
  auto* Menu = New<TzvBarSubMenuControl>(M);
  Menu->SetItemLinks(Sub->ItemLinks());
  Sub->ItemLinks()->SetBarControl(Menu);
  return Menu;
}
