#pragma once
// TParadoxStore: one Paradox table (Name.db with its primary index Name.px and blob file Name.mb) held
// in memory and written through to its files.
//
// The contract, for the table component and anyone else on top:
// - Opening. Open(Folder, TableName) finds the .db file whose name matches TableName ignoring case
//   (".db" is added when TableName has no extension; "Data", "Data.db" and "DATA.DB" name one file).
//   A missing file raises EDatabaseError "Table does not exist: <path>". Every opener of one file in
//   this process gets the same store (shared_ptr; a registry keyed by the canonical path holds it while
//   anyone does), so each sees the others' changes at once. Another process cannot open the file while
//   we have it open for writing (advisory lock), nor for writing while we read it. Opening and reading
//   write nothing to the table's files: what a change needs (a missing blob or index file, an index
//   that differs from the one the data calls for) is made or rewritten with the first change.
// - A create stopped midway (see CreateTable) is finished, or its files removed, only by an opener
//   or create that holds the table's lock exclusively, never while a create is at work.
// - Validation. Opening checks every number it uses against the file: header and record sizes, field
//   count, types and sizes, block numbers and the block chain (no cycle, no block outside the file),
//   record counts, key order of keyed tables. A damaged or truncated file raises EDatabaseError naming
//   the file and the problem; blob values are checked when read. No input crashes, hangs or makes us
//   allocate more than the file's size.
// - Read-only. A file (or folder) we may not write, or a file without write permission bits, opens
//   read-only: ReadOnly() is true and every change raises EDatabaseError.
// - Rows. A row is a TPxRow of FieldCount() values (see ParadoxTypes.h for each type's representation
//   and Null). Rows have positions 0..RecordCount()-1 in the table's order: key order for keyed tables
//   (KeyFieldCount() > 0: the first fields form a unique key), insertion order otherwise. Each row also
//   has a TPxRowId that stays the same for the store's lifetime whatever happens to other rows; it is
//   what bookmarks are built on. PositionOf is O(log n) for keyed tables; for unkeyed tables the first
//   call after an insert or delete in the middle takes O(n).
// - Changes. Insert, Update, Delete and Empty write the changed data blocks, the header, the primary
//   index and the blob file before they return. A rollback journal (Name.db-journal) makes each change
//   all-or-nothing: if the program or the machine dies in the middle, the next open puts the files back
//   as they were before that change. A key that is already there raises "Key violation" and writes
//   nothing. Update may change the key; the row then moves to its new position. A change that fails
//   before it touched the table leaves the store usable; one that fails later is put back at once (if
//   even that fails, the store refuses changes until it is reopened, which finishes the job).
// - Durability (on by default): a change that returned survives a crash of the machine; the files and
//   their folder are synced in the journal's order. Off, a change survives only the program dying; bulk
//   work may turn it off and turn it on again at the end, which syncs everything once.
// - Batches. Changes between BeginBatch and CommitBatch share one journal: they are committed (and
//   synced) together at CommitBatch, and rolled back together by RollbackBatch, by a failure after the
//   table was touched, or by the program dying. Brackets nest; the outermost one commits. A rolled
//   back batch tells observers Reverted (row ids inserted in it are gone), refuses further changes, and
//   its CommitBatch raises. Empty cannot be part of a batch.
// - Other processes. Creating, deleting or emptying a table that another process has open raises
//   "... is in use by another program" and changes nothing. A change to a store whose files were
//   removed or replaced under it raises instead of writing into files nobody will read again.
// - Alpha and memo text is converted between the table's code page and UTF-8: a character the code page
//   lacks becomes '?', text longer than an alpha field is cut at a character boundary.
// - Autoincrement fields: a Null value on insert takes the next number (the counter lives in the header);
//   a Null value on update keeps the row's number.
// - Observers are called after every change, with the Origin the change was made with, so a component
//   can tell its own changes from another opener's. They must not raise.
//
// Not thread-safe: one thread uses a store (the registry itself is guarded).

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/paradox/ParadoxTypes.h"

class Variant;

struct TPxChange {
  // Reverted: a batch was rolled back; every row may have changed and rows inserted in it are gone.
  enum TKind { Inserted, Updated, Deleted, Emptied, Reverted };
  TKind Kind;
  TPxRowId Row;        // not used for Emptied and Reverted
  size_t Position;     // the row's position after the change (Inserted, Updated) or before it (Deleted)
  size_t OldPosition;  // Updated: the position before the change (differs when the key moved the row)
  const void* Origin;  // as passed to the change
};

class TParadoxStore {
 public:
  using TObserver = std::function<void(const TPxChange&)>;
  static constexpr size_t AtEnd = size_t(-1);

  ~TParadoxStore();
  TParadoxStore(const TParadoxStore&) = delete;
  TParadoxStore& operator=(const TParadoxStore&) = delete;

  // Tables as files.
  static std::shared_ptr<TParadoxStore> Open(const std::string& Folder, const std::string& TableName);
  // The path of the table's .db file, or "" when there is none.
  static std::string FindTable(const std::string& Folder, const std::string& TableName);
  static bool Exists(const std::string& Folder, const std::string& TableName) { return !FindTable(Folder, TableName).empty(); }
  // Creates the table (replacing one of that name), keyed on the first KeyFieldCount fields, with Rows
  // as its first contents, in any order, and syncs it once at the end. Raises, creating nothing, when
  // the table is open in this or another process, a description or value is invalid, or Rows repeat a
  // key ("Key violation"). The new files are written beside the old ones and renamed over them once
  // durable: a crash at any point leaves the old table or the new one, whole (the next open finishes
  // a replacement that had committed, or removes the files of one that had not). It holds the table's
  // lock throughout, so another process's open is refused meanwhile.
  static void CreateTable(const std::string& Folder, const std::string& TableName, const std::vector<TPxFieldDef>& Fields,
                          int KeyFieldCount, const std::vector<TPxRow>& Rows = {}, int CodePage = 1252);
  // Removes the .db, .px and .mb files; raises when the table is missing or open in any process.
  static void DeleteTable(const std::string& Folder, const std::string& TableName);
  // Removes every row (through the shared store when the table is open).
  static void EmptyTable(const std::string& Folder, const std::string& TableName);

  // The table's description.
  const std::string& FileName() const noexcept;
  bool ReadOnly() const noexcept;
  const std::vector<TPxFieldDef>& Fields() const noexcept;
  int FieldCount() const noexcept { return int(Fields().size()); }
  int KeyFieldCount() const noexcept;
  int CodePage() const noexcept;
  // The field's index, matching Name ignoring case, or -1.
  int FindField(std::string_view Name) const noexcept;

  // Rows.
  size_t RecordCount() const noexcept;
  TPxRowId RowAt(size_t Position) const;  // raises when Position is out of range
  std::optional<size_t> PositionOf(TPxRowId Row) const;
  bool Contains(TPxRowId Row) const noexcept;
  TPxValue Value(TPxRowId Row, int Field) const;
  TPxRow Values(TPxRowId Row) const;
  // Values into a row the caller keeps, so that reading row after row makes no row each time.
  void Values(TPxRowId Row, TPxRow& Into) const;
  // The row's values as a dataset's fields hold them (PxVariantOf, PxVariant.h), decoded straight
  // from the record into the first FieldCount() elements of Into (as many as it has). Text goes into
  // the strings Into already holds. A damaged blob raises with some of Into changed.
  void Variants(TPxRowId Row, std::vector<Variant>& Into) const;

  // Keyed tables: Key holds the first Key.size() key fields' values (1..KeyFieldCount). LowerBound is
  // the position of the first row whose key is not less than Key; FindKey the position of the row
  // with exactly Key (all key fields given), if any.
  size_t LowerBound(const TPxRow& Key) const;
  std::optional<size_t> FindKey(const TPxRow& Key) const;

  // Changes, written through before they return. Before: for unkeyed tables the position to insert at
  // (AtEnd appends); keyed tables place the row by its key.
  TPxRowId Insert(const TPxRow& Values, const void* Origin = nullptr, size_t Before = AtEnd);
  void Update(TPxRowId Row, const TPxRow& Values, const void* Origin = nullptr);
  void Delete(TPxRowId Row, const void* Origin = nullptr);
  void Empty(const void* Origin = nullptr);

  // Durability of later changes (see above); turning it on syncs whatever was written without it.
  bool Durable() const noexcept;
  void SetDurable(bool Value);

  // Batches (see above).
  void BeginBatch();
  void CommitBatch();
  void RollbackBatch();
  bool InBatch() const noexcept;

  // Observers, called after each change.
  int AddObserver(TObserver Observer);
  void RemoveObserver(int Id) noexcept;

  struct TImpl;

 private:
  explicit TParadoxStore(std::unique_ptr<TImpl> Impl);
  std::unique_ptr<TImpl> FImpl;
};
