// The bar unit's start-up and shut-down: its unit-level objects in their order, the item classes with
// their control classes, and its texts.

#include "bars/zvBar.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/Modules.h"
#include "platform/base/StringTable.h"
#include "platform/gdi/Objects.h"

namespace {

const TResourceStringEntry BarStrings[] = {
    {SzvBarManagerSingle, "A Form should contain only a single TzvBarManager"},
    {SzvBarManagerBadOwner, "TzvBarManager should have as its Owner - TForm (TCustomForm)"},
    {SzvBarRecursiveSubItems, "You cannot create recursive subitems"},
    {SzvBarDefaultCategory, "Default"},
};

struct TBarClass {
  TClass Item;
  TzvBarItemControlClass Control;
  bool InAddDialog;
};

std::vector<TBarClass> BarClasses() {
  return {
      {TzvBarButton::StaticClass(), BarItemControlClass<TzvBarButtonControl>(), true},
      {TzvBarEdit::StaticClass(), BarItemControlClass<TzvBarEditControl>(), true},
      {TCustomzvBarCombo::StaticClass(), BarItemControlClass<TCustomzvBarComboControl>(), true},
      {TzvBarCombo::StaticClass(), BarItemControlClass<TzvBarComboControl>(), true},
      {TzvBarSubItem::StaticClass(), BarItemControlClass<TzvBarSubItemControl>(), true},
      {TzvBarListItem::StaticClass(), BarItemControlClass<TzvBarContainerItemControl>(), true},
      {TzvBarContainerItem::StaticClass(), BarItemControlClass<TzvBarContainerItemControl>(), true},
      {TzvBarQuickCustExtButton::StaticClass(), BarItemControlClass<TzvBarQuickCustExtButtonControl>(), false},
      {TzvBarQuickCustItem::StaticClass(), BarItemControlClass<TzvBarQuickCustItemControl>(), false},
  };
}

void StartUp() {
  RegisterBarStrings();
  BarManagers = New<TzvBarManagerList>();
  TemporaryItems = new std::vector<TzvBarItem*>;
  UpdateCheckerBrush();
  ItemClassRegistry = new TzvBarItemClassRegistry;
  BarControlList = new std::vector<TCustomzvBarControl*>;
  for (const TBarClass& C : BarClasses()) RegisterBarItemClass(C.Item, C.Control, C.InAddDialog);
  RegisterClasses({TzvBarManager::StaticClass(), TzvBarPopupMenu::StaticClass()});
}

void ShutDown() {
  auto Classes = BarClasses();
  for (auto It = Classes.rbegin(); It != Classes.rend(); ++It) UnregisterBarItemClass(It->Item);
  ResetMouseLeaveTracking();
  delete BarControlList;
  BarControlList = nullptr;
  delete ItemClassRegistry;
  ItemClassRegistry = nullptr;
  if (CheckerBrush) DeleteObject(CheckerBrush);
  CheckerBrush = nullptr;
  delete TemporaryItems;
  TemporaryItems = nullptr;
  FreeAndNil(BarManagers);
  SetActiveBarControl(nullptr);
}

}  // namespace

void RegisterBarStrings() { RegisterResourceStrings(BarStrings); }

void RegisterBarUnits() { RegisterUnit("zvBar", {"Controls", "Forms"}, StartUp, ShutDown); }
