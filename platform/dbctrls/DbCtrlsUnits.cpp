#include "platform/dbctrls/DbCtrlsUnits.h"

#include "platform/base/ClassRegistry.h"
#include "platform/base/Modules.h"
#include "platform/dbctrls/PopupDataList.h"

void RegisterDbCtrlsUnits() {
  RegisterUnit("DBCtrls", {"Controls", "DB"}, [] { RegisterClass(TPopupDataList::StaticClass()); });
}
