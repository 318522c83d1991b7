#pragma once
// What the bar benchmarks share: the units a bar manager needs, started once, and the heap in use.

#include <malloc.h>

#include <cstddef>

#include "bars/zvBar.h"
#include "platform/base/Modules.h"
#include "platform/win/Windows.h"

namespace barsbench {

inline void Start() {
  static bool Done = [] {
    THeadless::Reset();
    RegisterVclUnits();
    RegisterBarUnits();
    InitializeUnits();
    if (!Screen) Screen = New<TScreen>(nullptr);
    if (!Application) Application = New<TApplication>(nullptr);
    return true;
  }();
  (void)Done;
}

inline size_t HeapInUse() { return mallinfo2().uordblks; }

}  // namespace barsbench
