#pragma once
// Every test starts and ends with a new screen and application object, so nothing one test made (forms,
// hints, handlers) reaches the next.

#include "platform/vcl/Forms.h"

inline void RenewApplication() {
  FreeAndNil(Application);
  FreeAndNil(Screen);
  Screen = New<TScreen>(nullptr);
  Application = New<TApplication>(nullptr);
}
