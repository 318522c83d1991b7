#pragma once
// The unit "DBCtrls" (the class-library pieces bound to data); register it before InitializeUnits().

void RegisterDbCtrlsUnits();
