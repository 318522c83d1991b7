#pragma once
// The customizing window of customizing mode and the unit routines that open and close it.

#include "bars/zvBar.h"
#include "platform/vcl/Forms.h"

class TzvBarCustomizingForm;

// The one customizing window, nil while none is open.
extern TzvBarCustomizingForm* CustomizingForm;

// Opens the window for AManager (nothing when one exists), disabling the owner forms of all managers.
void ShowCustomizingForm(TzvBarManager* AManager);
// Enables the disabled forms again and destroys the window.
void HideCustomizingForm(TzvBarManager* AManager);
// The customizing window's handle, 0 while none is open.
HWND CustomizingFormHandle();
