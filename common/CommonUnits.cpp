// The shared units. Neither makes classes known to form definitions; registering them lets the units
// that use them name them.

#include "common/CommonUnits.h"

#include "platform/base/Modules.h"

void RegisterCommonUnits() {
  RegisterUnit("zvdropframe", {}, {});
  RegisterUnit("zvlocate", {"DB"}, {});
}
