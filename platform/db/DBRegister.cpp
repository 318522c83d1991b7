// The data-access units and the classes they make known to form definitions.

#include "platform/base/ClassRegistry.h"
#include "platform/base/Modules.h"
#include "platform/db/DBUnits.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Table.h"

void RegisterDbUnits() {
  RegisterUnit("DB", {}, [] {
    RegisterClasses({TDataSource::StaticClass(), TMemDataSet::StaticClass(), TStringField::StaticClass(),
                     TSmallintField::StaticClass(), TIntegerField::StaticClass(), TWordField::StaticClass(),
                     TAutoIncField::StaticClass(), TBooleanField::StaticClass(), TFloatField::StaticClass(),
                     TCurrencyField::StaticClass(), TBCDField::StaticClass(), TDateField::StaticClass(),
                     TTimeField::StaticClass(), TDateTimeField::StaticClass(), TBytesField::StaticClass(),
                     TVarBytesField::StaticClass(), TBlobField::StaticClass(), TMemoField::StaticClass(),
                     TGraphicField::StaticClass()});
  });
  RegisterUnit("DBTables", {"DB"}, [] { RegisterClass(TTable::StaticClass()); });
}
