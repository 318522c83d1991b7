#pragma once
// TTable: a dataset over a Paradox table (DatabaseName is the folder, TableName the file, matched
// ignoring case, ".db" optional).
//
// Records come in key order for keyed tables, in file order otherwise, or ordered by IndexFieldNames
// (ties keep the table's order). Every Post and Delete is written to the files before it returns; a
// duplicate key raises "Key violation" and leaves the dataset in its edit or insert state with nothing
// written. All tables of one file in this process share one store: a change made through one is seen
// by the others at once, and an other table in dsBrowse re-reads its window and tells its links with
// DataSetChanged (keeping its current record, or the one at its place when it went).
//
// Field types map to field kinds: alpha TStringField, short TSmallintField, long TIntegerField,
// autoincrement TAutoIncField, number TFloatField, currency TCurrencyField, BCD TBCDField, date
// TDateField, time TTimeField, timestamp TDateTimeField, logical TBooleanField, memo and formatted memo
// TMemoField, blob and OLE TBlobField, graphic TGraphicField, bytes TBytesField.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/TableOrder.h"
#include "platform/db/TableSearch.h"
#include "platform/db/paradox/ParadoxTypes.h"

class TParadoxStore;
struct TPxChange;
class TPxValue;

class TTable : public TDataSet {
  ZV_CLASS(TTable, TDataSet)
  explicit TTable(TComponent* AOwner);
  ~TTable() override;
  static void Publish(TPropertyList& L);

  const std::string& DatabaseName() const noexcept { return FDatabaseName; }
  void SetDatabaseName(const std::string& Value);
  const std::string& TableName() const noexcept { return FTableName; }
  void SetTableName(const std::string& Value);
  // No other table component in this process may have the file open at the same time.
  bool Exclusive() const noexcept { return FExclusive; }
  void SetExclusive(bool Value);
  void SetReadOnly(bool Value) override;
  // Field names separated by ';' that order the records.
  const std::string& IndexFieldNames() const noexcept { return FIndexFieldNames; }
  void SetIndexFieldNames(const std::string& Value);

  bool Exists() const;
  // Creates the table from FieldDefs (replacing one of that name), keyed on the leading fields that
  // IndexFieldNames names (unkeyed when it names none of them). Raises while open.
  void CreateTable();
  // Removes every record (through the open table, or in the file).
  void EmptyTable();
  // Removes the table's files; raises while open.
  void DeleteTable();
  // The open table's file.
  std::string SourceFileName() const override;

  // A batch: the posts and deletes between BeginBatch and EndBatch are written to the files as they
  // happen but committed together at EndBatch, which makes them durable in one go. RollbackBatch, a
  // failure after the files were touched, or the program dying puts the table back as it was at
  // BeginBatch (every table on the file then re-reads its records). Brackets nest; the outermost
  // EndBatch commits; EndBatch raises when the batch was rolled back. TTableBatch brackets a scope.
  void BeginBatch();
  void EndBatch();
  void RollbackBatch();
  bool InBatch() const noexcept;
  // Whether a posted change survives a crash of the machine, not only of the program (on by default;
  // shared by every table on the file). Turning it on syncs what was written without it.
  bool Durable() const noexcept;
  void SetDurable(bool Value);

 protected:
  void InternalOpen() override;
  void InternalClose() override;
  int InternalRowCount() override;
  TRowId InternalRowAt(int Position) override;
  int InternalPositionOf(TRowId Row) override;
  void InternalReadRow(TRowId Row, std::vector<Variant>& Values) override;
  TRowId InternalInsertRow(const std::vector<Variant>& Values, int Position) override;
  void InternalUpdateRow(TRowId Row, const std::vector<Variant>& Values) override;
  void InternalDeleteRow(TRowId Row) override;
  bool InternalCanModify() const override;
  // Every change to the shared store, from whichever table, reaches StoreChanged.
  bool StampsRows() const override { return true; }
  bool InternalFind(const std::vector<TField*>& Fields, const std::vector<Variant>& Values, TLocateOptions Options,
                    int& Found) override;

 private:
  // Locate without options: through the primary key when the fields lead it, by binary search when
  // they lead the order of IndexFieldNames, else by comparing the stored values of the searched fields
  // (in a large table through an index of the first searched field's values); false when none applies.
  bool FindByKey(const std::vector<TField*>& Fields, const std::vector<Variant>& Values, int& Found);
  bool FindByScan(const std::vector<TField*>& Fields, const std::vector<Variant>& Values, int& Found);
  bool FindInOrder(const std::vector<std::pair<int, TPxValue>>& Wanted, int& Found);
  bool FindInValueIndex(const std::vector<std::pair<int, TPxValue>>& Wanted, int& Found);
  void ValueIndexesFollow(const TPxChange& Change);
  void StoreChanged(const TPxChange& Change);
  void SetupOrder();
  bool OrderByIntegerField(int Field);
  int CompareRows(TRowId A, TRowId B) const;
  void InsertInOrder(TRowId Row);
  void RemoveFromOrder(TRowId Row);
  void ReleaseStore();

  std::string FDatabaseName;
  std::string FTableName;
  std::string FIndexFieldNames;
  bool FExclusive = false;

  std::shared_ptr<TParadoxStore> FStore;
  int FObserver = 0;
  // Records ordered by fields other than the key: the order's fields and the row ids in that order.
  std::vector<int> FOrderFields;
  bool FCustomOrder = false;
  TTableOrder FOrder;
  // By field: the value indexes searches have built, kept up while the table is open.
  std::map<int, TTableValueIndex> FValueIndexes;
};

// Brackets a scope as one batch of the dataset's changes when it is an open TTable (else does
// nothing): Commit ends it; leaving the scope without Commit (an exception) rolls it back.
class TTableBatch {
 public:
  explicit TTableBatch(TDataSet* DataSet);
  ~TTableBatch();
  TTableBatch(const TTableBatch&) = delete;
  TTableBatch& operator=(const TTableBatch&) = delete;
  void Commit();

 private:
  TTable* FTable;
};
