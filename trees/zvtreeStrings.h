#pragma once
// String-table ids of the tree components' texts (registered when the units start).

inline constexpr int SzvTreeDeleteItem = 37201;      // "Do you want to delete the item"
inline constexpr int SzvTreeSmartLoadQuestion = 37202;  // the design-time question before a long full load

// Registers the texts above; the units' start-up calls it.
void RegisterTreeStrings();
