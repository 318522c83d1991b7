// The bar unit's start-up and shut-down: its unit-level objects in their order, the item classes with
// their control classes, its cursors, and its texts.

#include <cstdint>
#include <vector>

#include "bars/zvBar.h"
#include "bars/zvBarExtItems.h"
#include "platform/base/ClassRegistry.h"
#include "platform/base/Modules.h"
#include "platform/base/StringTable.h"
#include "platform/gdi/Objects.h"
#include "platform/win/Windows.h"

namespace {

// Starts up and shuts down the bar unit. StartUp registers the unit's strings, builds the
// unit-wide lists, brush and item class registry, and registers each item class with its control
// class. It then installs the cursors. ShutDown undoes this in roughly the reverse order: cursors
// first, then item classes from last to first, then the unit objects. RegisterBarUnits hands both
// routines to RegisterUnit and then registers the extension items unit.
const TResourceStringEntry BarStrings[] = {
    {SzvBarManagerSingle, "A Form should contain only a single TzvBarManager"},
    {SzvBarManagerBadOwner, "TzvBarManager should have as its Owner - TForm (TCustomForm)"},
    {SzvBarNoManagers, "There are no TzvBarManagers available"},
    {SzvBarRecursiveSubItems, "You cannot create recursive subitems"},
    {SzvBarDefaultCategory, "Default"},
};

// Ties an item class to the control class that shows it on a bar. InAddDialog is passed as the
// third argument to RegisterBarItemClass; it is false only for the two quick-customize items.
struct TBarClass {
  TClass Item;
  TzvBarItemControlClass Control;
  bool InAddDialog;
};

// The item classes in the order they register, the quick-customize items last.
std::vector<TBarClass> BarClasses() {
  // A new list is built on each call, so StartUp registers and ShutDown unregisters exactly the
  // same classes, and ShutDown can walk it from the end.
  return {
      {TzvBarButton::StaticClass(), BarItemControlClass<TzvBarButtonControl>(), true},
      {TzvBarEdit::StaticClass(), BarItemControlClass<TzvBarEditControl>(), true},
      {TCustomzvBarCombo::StaticClass(), BarItemControlClass<TCustomzvBarComboControl>(), true},
      {TzvBarCombo::StaticClass(), BarItemControlClass<TzvBarComboControl>(), true},
      {TzvBarSubItem::StaticClass(), BarItemControlClass<TzvBarSubItemControl>(), true},
      {TzvBarListItem::StaticClass(), BarItemControlClass<TzvBarContainerItemControl>(), true},
      {TzvBarContainerItem::StaticClass(), BarItemControlClass<TzvBarContainerItemControl>(), true},
      {TzvBarQuickCustItem::StaticClass(), BarItemControlClass<TzvBarQuickCustItemControl>(), false},
      {TzvBarQuickCustExtButton::StaticClass(), BarItemControlClass<TzvBarQuickCustExtButtonControl>(), false},
  };
}

struct TBarCursor {
  TCursor Id;
  const char* Resource;
  int HotX, HotY;
};
// HotX and HotY give each picture's hot spot; only the edit-sizing cursor has a hot spot away from
// 0,0.
const TBarCursor BarCursors[] = {
    {crzvBarDrag, "ZVBARDRAGCURSOR", 0, 0},
    {crzvBarDragCopy, "ZVBARDRAGCOPYCURSOR", 0, 0},
    {crzvBarDragNoDrop, "ZVBARDRAGNODROPCURSOR", 0, 0},
    {crzvBarEditSizing, "ZVBAREDITSIZINGCURSOR", 15, 15},
};
// Matches BarCursors index for index and holds the handle each picture loaded as, or null when
// loading failed, so ShutDown destroys only cursors this unit made.
HCURSOR LoadedCursors[std::size(BarCursors)] = {};

void StartUp() {
  RegisterBarStrings();
  RegisterBarPopupStrings();
  RegisterBarLayoutStrings();
  BarManagers = New<TzvBarManagerList>();
  TemporaryItems = new std::vector<TzvBarItem*>;
  UpdateCheckerBrush();
  ItemClassRegistry = new TzvBarItemClassRegistry;
  BarControlList = new std::vector<TCustomzvBarControl*>;
  // Runs after ItemClassRegistry has been made; ShutDown unregisters these classes before it
  // deletes that registry.
  for (const TBarClass& C : BarClasses()) RegisterBarItemClass(C.Item, C.Control, C.InAddDialog);
  RegisterClasses({TzvBarManager::StaticClass(), TzvBarPopupMenu::StaticClass()});
  // A missing picture leaves the standard drag cursor in its place rather than no cursor at all.
  for (size_t I = 0; I < std::size(BarCursors); ++I) {
    LoadedCursors[I] = LoadCursorPicture(BarCursors[I].Resource, BarCursors[I].HotX, BarCursors[I].HotY);
    SetCursorHandle(BarCursors[I].Id, LoadedCursors[I] ? LoadedCursors[I] : GetCursorHandle(crDrag));
  }
}

void ShutDown() {
  // The countdown I-- > 0 visits the last cursor first and stops after index 0. Each id is reset
  // to null before its picture is destroyed, so the id never names a freed handle.
  for (size_t I = std::size(BarCursors); I-- > 0;) {
    SetCursorHandle(BarCursors[I].Id, nullptr);
    if (LoadedCursors[I]) DestroyCursor(LoadedCursors[I]);
    LoadedCursors[I] = nullptr;
  }
  auto Classes = BarClasses();
  for (auto It = Classes.rbegin(); It != Classes.rend(); ++It) UnregisterBarItemClass(It->Item);
  ResetMouseLeaveTracking();
  // Each object is set to null after it is freed, so running these lines again frees nothing
  // twice.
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
  ResetBarHookState();
}

}  // namespace

void RegisterBarStrings() { RegisterResourceStrings(BarStrings); }

void RegisterBarUnits() {
  RegisterUnit("zvBar", {"Controls", "Forms"}, StartUp, ShutDown);
  RegisterBarExtItemsUnit();
}
