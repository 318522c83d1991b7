// The unit-level registries: item classes and their control classes, live bar controls, the active
// chain, and the lookups from a form to its manager and from a bar control to the top of its chain.

#include <algorithm>

#include "bars/zvBar.h"
#include "platform/base/ClassRegistry.h"

// Holds the unit's global registries: item classes with their control classes, the live bar
// controls, and the active bar. RegisterBarItemClass creates the class list on first use.
// AddBarControl records nothing until BarControlList exists. Lookups return null, zero or an empty
// class when a list is missing. RemoveBarControl also moves the active slot down the chain when
// the removed control held it. The root lookups climb ParentBarControl links to the top.
TzvBarItemClassRegistry* ItemClassRegistry = nullptr;
std::vector<TCustomzvBarControl*>* BarControlList = nullptr;
std::vector<TzvBarItem*>* TemporaryItems = nullptr;

namespace {
TCustomzvBarControl* TheActiveBarControl = nullptr;
}

// Duplicates are not checked, so registering a class twice adds a second entry; the lookups return
// the first match.
void RegisterBarItemClass(TClass AItemClass, TzvBarItemControlClass AControlClass, bool AShowInAddDialog) {
  if (!ItemClassRegistry) ItemClassRegistry = new TzvBarItemClassRegistry;
  ItemClassRegistry->push_back(
      std::make_unique<TzvBarItemRegistration>(TzvBarItemRegistration{AItemClass, AControlClass, AShowInAddDialog}));
  RegisterClass(AItemClass);
}

// Only the first matching registration is removed, and UnRegisterClass runs only when one was
// found.
void UnregisterBarItemClass(TClass AItemClass) {
  if (!ItemClassRegistry) return;
  auto It = std::find_if(ItemClassRegistry->begin(), ItemClassRegistry->end(),
                         [&](const auto& R) { return R->ItemClass == AItemClass; });
  if (It == ItemClassRegistry->end()) return;
  ItemClassRegistry->erase(It);
  UnRegisterClass(AItemClass);
}

int GetAddableItemClassCount() {
  if (!ItemClassRegistry) return 0;
  return int(std::count_if(ItemClassRegistry->begin(), ItemClassRegistry->end(),
                           [](const auto& R) { return R->ShowInAddDialog; }));
}

// AIndex counts only entries shown in the add dialog. With A (shown), B (hidden) and C (shown),
// index 1 yields C; an index past the shown count gives nullptr.
TClass GetAddableItemClass(int AIndex) {
  if (!ItemClassRegistry || AIndex < 0) return nullptr;
  for (const auto& R : *ItemClassRegistry) {
    if (!R->ShowInAddDialog) continue;
    if (AIndex-- == 0) return R->ItemClass;
  }
  return nullptr;
}

TzvBarItemControlClass GetItemControlClass(TClass AItemClass) {
  if (ItemClassRegistry)
    for (const auto& R : *ItemClassRegistry)
      if (R->ItemClass == AItemClass) return R->ControlClass;
  return {};
}

void AddBarControl(TCustomzvBarControl* AControl) {
  if (BarControlList) BarControlList->push_back(AControl);
}

void RemoveBarControl(TCustomzvBarControl* AControl) {
  if (!BarControlList) return;
  auto It = std::find(BarControlList->begin(), BarControlList->end(), AControl);
  if (It != BarControlList->end()) BarControlList->erase(It);
  // A bar freed while it still heads the chain (a menu its own closing frees) leaves the chain to the bar
  // below it, never to freed memory.
  if (TheActiveBarControl == AControl) {
    // NextActive is read while AControl is still listed. The successor takes the slot only if it
    // is still alive and reports Active.
    TCustomzvBarControl* Next = AControl->NextActive();
    TheActiveBarControl = IsBarControlAlive(Next) && Next->Active() ? Next : nullptr;
  }
}

bool IsBarControlAlive(TCustomzvBarControl* AControl) {
  return AControl && BarControlList &&
         std::find(BarControlList->begin(), BarControlList->end(), AControl) != BarControlList->end();
}

TCustomzvBarControl* ActiveBarControl() { return TheActiveBarControl; }
void SetActiveBarControl(TCustomzvBarControl* AControl) { TheActiveBarControl = AControl; }

TzvBarManager* GetBarManagerByForm(TCustomForm* AForm) {
  if (!AForm || !BarManagers) return nullptr;
  for (int I = 0; I < BarManagers->Count(); ++I)
    if (BarManagers->Items(I)->OwnerForm() == AForm) return BarManagers->Items(I);
  return nullptr;
}

void NotifyBarManagerChanged(TzvBarManager* AManager) {
  if (AManager) AManager->Changed();
}

// A control being destroyed stops the climb and is itself returned, so its parent link is never
// followed.
TCustomzvBarControl* GetRootBarControl(TCustomzvBarControl* AControl) {
  TCustomzvBarControl* Current = AControl;
  while (Current && !Current->ComponentState().Contains(csDestroying) && Current->ParentBarControl())
    Current = Current->ParentBarControl();
  return Current;
}

TCustomzvBarControl* GetRootToolbarControl(TCustomzvBarControl* AControl) {
  TCustomzvBarControl* Root = GetRootBarControl(AControl);
  // A chain whose top is a submenu has no toolbar root.
  return Is<TzvBarSubMenuControl>(Root) ? nullptr : Root;
}

TCustomzvBarControl* GetItemControlRoot(TzvBarItemControl* AItemControl) {
  return AItemControl ? GetRootBarControl(AItemControl->Parent()) : nullptr;
}

TCustomzvBarControl* GetItemControlRootToolbar(TzvBarItemControl* AItemControl) {
  TCustomzvBarControl* Root = GetItemControlRoot(AItemControl);
  return Is<TzvBarSubMenuControl>(Root) ? nullptr : Root;
}
