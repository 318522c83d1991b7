#pragma once
// The layout kept between runs and the way back to the designed one: the reset copy of a manager read from
// its owner form's own definition, the reset of one bar and of the usage data.

#include "bars/zvBarItems.h"

inline constexpr int SzvBarResetBarQuestion = 39001;    // "Are you sure you want to reset the changes ..."
inline constexpr int SzvBarResetUsageQuestion = 39002;  // "This will delete the record of the commands ..."

// Set while a reset copy is read: a manager loaded meanwhile reads no stored layout.
extern bool ResetCopy;
// Set while links are copied from a reset copy: a link takes the component of the same name on the real
// manager's owner form instead of the copy's item.
extern bool Resetting;

// The form a reset copy is read into.
class TzvBarTempForm : public TForm {
  ZV_CLASS(TzvBarTempForm, TForm)
  using TForm::TForm;
};

// A form holding a copy of AManager as its owner form defines it, or nullptr when the form has no
// definition of its own or it holds no such manager; the caller frees it.
TzvBarTempForm* CreateResetCopy(TzvBarManager* AManager);
// Asks first (OK, Cancel), then resets the bar.
void ConfirmResetBar(TzvBar* ABar);
// The usage data of every bar and sub item back to the designed one.
void ResetUsageData(TzvBarManager* AManager);
// Asks first (Yes, No), then resets the usage data.
void ConfirmResetUsageData(TzvBarManager* AManager);

// Registers the texts of the layout (the unit's start-up).
void RegisterBarLayoutStrings();
