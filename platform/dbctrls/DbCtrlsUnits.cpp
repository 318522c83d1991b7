/*
 * Registers the unit "DBCtrls", naming "Controls" and "DB" with it.
 */
#include "platform/dbctrls/DbCtrlsUnits.h"

#include "platform/base/Modules.h"

void RegisterDbCtrlsUnits() { RegisterUnit("DBCtrls", {"Controls", "DB"}, {}); }
