#pragma once
// The shared units: "zvdropframe" (the drop-down frame and its band) and "zvlocate" (the dataset locate).
// The component folders that use them register them too, so registering them again is harmless.

void RegisterCommonUnits();
