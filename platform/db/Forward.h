#pragma once
// Forward declarations of the data-access classes, so headers can name them without including them.

class TDataSet;
class TDataSource;
class TDataLink;
class TFieldDataLink;
class TField;
class TFields;
class TFieldDef;
class TFieldDefs;
class TMemDataSet;
class TTable;
