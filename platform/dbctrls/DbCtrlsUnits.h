#pragma once
// The data-aware controls' unit "DBCtrls": registering it makes their classes known to form definitions
// once the program runs InitializeUnits.

void RegisterDbCtrlsUnits();
