#pragma once
// The bar unit's one include: the bar manager with its categories, the bar items and their links, the bars
// and dock sites, the bar windows and item controls, the unit-level registries and the shared routines. Each
// header below holds one class family and includes the ones it builds on.

#include "bars/zvBarTypes.h"
#include "bars/zvBarRoutines.h"
#include "bars/zvBarItemControls.h"
#include "bars/zvBarControls.h"
#include "bars/zvBarDock.h"
#include "bars/zvBarManager.h"
#include "bars/zvBarItems.h"
#include "bars/zvBarPopups.h"
#include "bars/zvBarLayout.h"

// The unit: its objects, item classes and texts; run by InitializeUnits.
void RegisterBarUnits();
