#pragma once
// TDataSet: the state machine, the record-buffer window, the data-link notifications, bookmarks,
// filtering, Locate/Lookup and the events of a dataset. TMemDataSet and TTable derive from it and only
// keep rows (the Internal... operations below).
//
// States: dsInactive < dsBrowse < dsEdit < dsInsert < dsSetKey < dsCalcFields < dsFilter < dsNewValue <
// dsOldValue < dsCurValue (callers compare them). dsCalcFields and dsFilter are temporary states while
// OnCalcFields and the filter run; no link hears of them.
//
// The notification contract (what every data source and data link of the dataset receives):
// - Open and Close: ActiveChanged (the state passes through deUpdateState). Open fills the window
//   before the links hear of it.
// - Every move and every start of an edit (Insert, Append, Edit, the moves and jumps below, Filter)
//   first sends CheckBrowseMode to the links, so a control can hand over what it holds.
// - Insert and Append: EditingChanged, then DataSetChanged in dsInsert. After Append Eof is True and the
//   new record is the last row of the window; Insert puts it in front of the current record.
// - Edit: EditingChanged, then RecordChanged(nullptr). Edit of an empty dataset is an Insert.
// - A field write: RecordChanged(Field), once per write (not to a link that is inside its own
//   UpdateData).
// - Post: UpdateData first (UpdateRecord), CheckBrowseMode, then, once stored, EditingChanged and
//   DataSetChanged with the state back in dsBrowse and the posted record current.
// - Cancel: CheckBrowseMode, EditingChanged, DataSetChanged. Delete: CheckBrowseMode, (EditingChanged
//   when it was editing), DataSetChanged; the record after the deleted one becomes current (the one
//   before when it was the last).
// - MoveBy, Next, Prior: DataSetScrolled(distance) where distance is how many rows the link's window
//   moved (0 when the current record stays inside it). Nothing happens at Eof for a move forward or at
//   Bof for a move back. When the number of rows in the window changes, DataSetChanged instead.
// - First, Last, Locate, setting Bookmark or RecNo, GotoBookmark: DataSetChanged (a jump refills the
//   window; Locate, bookmarks and RecNo centre the current record in it).
// - A field's Index, Visible, ReadOnly, DisplayLabel or DisplayWidth change: LayoutChanged (whose
//   default calls DataSetChanged); fields join or leave only a closed dataset (freeing a field of an
//   open one closes it). Alignment, edit masks and display formats: DataSetChanged.
// - A required field left Null on Post: FocusControl(Field), then EDatabaseError; the state stays.
// - DisableControls/EnableControls nest; while disabled no link hears anything, except that an open or
//   close still reaches them as ActiveChanged at once (closing frees default fields that links hold).
//   At the outermost EnableControls: EditingChanged when the state differs from the one at the
//   outermost DisableControls, then, when the dataset is open (and was at DisableControls) and anything
//   was held back, one LayoutChanged (when a layout change was among it) or DataSetChanged.
// - Changing Filter or Filtered of an open dataset: DataSetChanged (a filtered dataset moves to its
//   first record).
// - A move (MoveBy, First, Last, Locate, bookmarks, RecNo, Insert, Append, Filter) in dsEdit or dsInsert
//   first calls CheckBrowseMode: UpdateRecord, then Post when modified, else Cancel. Close drops an
//   edit in progress.
//
// The record-buffer window: the dataset keeps BufferCount consecutive records, BufferCount being the
// largest BufferCount of its links (at least 1); ActiveRecord is the current record's row in it.
// Each link sees its own window of its own BufferCount rows inside that buffer, positioned so that it
// holds the current record and moves as little as possible; the link's ActiveRecord is the current
// record's row in its window, its RecordCount the rows its window holds. Moving inside the buffer moves
// no record; moving beyond it shifts the buffer by one record per step. Setting a link's ActiveRecord
// selects which buffered record fields read (without any notification), so a grid can paint every row.
//
// Bookmarks name a record by its storage row id: they stay valid while other records are inserted and
// deleted and compare in the dataset's order.
//
// Events: BeforeOpen, AfterOpen (then AfterScroll when not empty); BeforeClose, AfterClose; Before/After
// Insert with OnNewRecord between (and BeforeScroll/AfterScroll around); Before/AfterEdit;
// Before/AfterPost; Before/AfterCancel; Before/AfterDelete (with the scroll events); Before/AfterScroll
// around every move; OnPostError, OnDeleteError, OnEditError decide with daFail (raise), daAbort
// (silent abort) or daRetry (try again); OnCalcFields fills calculated fields in dsCalcFields.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Component.h"
#include "platform/base/Lists.h"
#include "platform/base/TypInfo.h"
#include "platform/base/Variants.h"
#include "platform/db/DBError.h"
#include "platform/db/Fields.h"
#include "platform/db/Forward.h"

namespace zv::detail {
class TFilterExpression;
}

enum TDataSetState {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsOldValue,
  dsCurValue
};
ZV_ENUM_NAMES(TDataSetState, "dsInactive", "dsBrowse", "dsEdit", "dsInsert", "dsSetKey", "dsCalcFields", "dsFilter",
              "dsNewValue", "dsOldValue", "dsCurValue")

enum TDataEvent {
  deFieldChange,
  deRecordChange,
  deDataSetChange,
  deDataSetScroll,
  deLayoutChange,
  deUpdateRecord,
  deUpdateState,
  deCheckBrowseMode,
  dePropertyChange,
  deFieldListChange,
  deFocusControl
};

enum TDataAction { daFail, daAbort, daRetry };
ZV_ENUM_NAMES(TDataAction, "daFail", "daAbort", "daRetry")

enum TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = zv::TEnumSet<TLocateOption>;
ZV_ENUM_NAMES(TLocateOption, "loCaseInsensitive", "loPartialKey")

// The bytes of a bookmark; empty means none.
using TBookmarkStr = std::string;
// A bookmark made by GetBookmark and released with FreeBookmark.
using TBookmark = TBookmarkStr*;

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TDataSetErrorEvent = std::function<void(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;

class TDataSet : public TComponent {
  ZV_CLASS(TDataSet, TComponent)
  explicit TDataSet(TComponent* AOwner);
  ~TDataSet() override;
  void BeforeDestruction() override;
  static void Publish(TPropertyList& L);

  // ---- opening and state ----
  bool Active() const noexcept { return FState != dsInactive; }
  void SetActive(bool Value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const noexcept { return FState; }
  // Raises EDatabaseError unless open / closed.
  void CheckActive() const;
  void CheckInactive() const;

  // ---- navigation ----
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Returns how far the cursor moved (negative backwards).
  int MoveBy(int Distance);
  bool Eof() const noexcept { return FEOF; }
  bool Bof() const noexcept { return FBOF; }
  bool IsEmpty() const noexcept { return FRecordCount == 0; }
  // 1-based position of the current record in the dataset's order; 0 when empty, -1 while inserting.
  int RecNo();
  void SetRecNo(int Value);
  // Records in the dataset (those the filter accepts when filtered).
  int RecordCount();
  // Whether RecNo is a cheap, exact position (not when filtered).
  bool IsSequenced() const { return !IsFiltering(); }

  // ---- editing ----
  void Insert();
  void Append();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  bool Modified() const noexcept { return FModified; }
  virtual bool CanModify() const;
  bool ReadOnly() const noexcept { return FReadOnly; }
  virtual void SetReadOnly(bool Value);
  // Posts a modified edit or insert and cancels an unmodified one.
  void CheckBrowseMode();
  // Asks the links to write their pending edits into the record (UpdateData).
  void UpdateRecord();

  // ---- searching ----
  // KeyFields: one name or several separated by ';'; KeyValues: one value or a Variant array with one
  // element per field. The cursor moves to the first match in the dataset's order; unchanged on failure.
  bool Locate(const std::string& KeyFields, const Variant& KeyValues, TLocateOptions Options);
  // The ResultFields values (one value, or an array for several) of the first match; Null when none.
  Variant Lookup(const std::string& KeyFields, const Variant& KeyValues, const std::string& ResultFields);
  // The values of the named fields of the current record (an array for several names).
  Variant FieldValues(const std::string& FieldNames) const;
  void SetFieldValues(const std::string& FieldNames, const Variant& Value);

  // ---- bookmarks ----
  TBookmarkStr Bookmark() const;
  void SetBookmark(const TBookmarkStr& Value) { GotoBookmark(Value); }
  TBookmark GetBookmark() const;
  void GotoBookmark(TBookmark Bookmark);
  void GotoBookmark(const TBookmarkStr& Bookmark);  // EDatabaseError "Record not found" when invalid
  void FreeBookmark(TBookmark Bookmark);
  bool BookmarkValid(TBookmark Bookmark);
  bool BookmarkValid(const TBookmarkStr& Bookmark);
  // <0, 0, >0 in the dataset's order; an empty bookmark sorts first.
  int CompareBookmarks(TBookmark Bookmark1, TBookmark Bookmark2);
  int CompareBookmarks(const TBookmarkStr& Bookmark1, const TBookmarkStr& Bookmark2);

  // ---- controls ----
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const noexcept { return FDisableCount != 0; }

  // ---- filtering ----
  // An expression of comparisons (= <> < > <= >=) between fields and constants joined with and, or,
  // not and parentheses; 'text*' compared with = or <> matches text at the start.
  const std::string& Filter() const noexcept { return FFilterText; }
  void SetFilter(const std::string& Value);
  bool Filtered() const noexcept { return FFiltered; }
  void SetFiltered(bool Value);
  TFilterRecordEvent OnFilterRecord;

  // ---- fields ----
  TFields* Fields() const noexcept { return FFields; }
  int FieldCount() const noexcept { return FFields->Count(); }
  TField* FieldByName(std::string_view FieldName) const { return FFields->FieldByName(FieldName); }
  TField* FindField(std::string_view FieldName) const { return FFields->FindField(FieldName); }
  // Adds the fields named in "a;b" to List; EDatabaseError for a missing one.
  void GetFieldList(TList* List, const std::string& FieldNames) const;
  std::vector<TField*> GetFieldList(const std::string& FieldNames) const;
  // The file the records come from, named in messages; empty for a dataset that has none.
  virtual std::string SourceFileName() const { return {}; }
  TFieldDefs* FieldDefs() const noexcept { return FFieldDefs; }
  // True while the fields are the ones the dataset made itself on open.
  bool DefaultFields() const noexcept { return FDefaultFields; }
  bool AutoCalcFields() const noexcept { return FAutoCalcFields; }
  void SetAutoCalcFields(bool Value) { FAutoCalcFields = Value; }

  // A stream over a blob field of the current record. Writing needs dsEdit or dsInsert; what is written
  // becomes the field's value when the stream is freed. The caller frees the stream.
  TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode);

  // ---- links ----
  // Sends Event to every data source (unless controls are disabled); public for fields and links. A
  // dataset or layout change sent from outside counts as a change of the data (see DataStamp).
  void DataEvent(TDataEvent Event, intptr_t Info);
  // A number that changes whenever what the dataset shows may have changed: which records, their
  // values or their order (open and close, edits, posts, deletes, Refresh, filter and order changes,
  // another opener's changes, field display settings). Numbers are never reused, not even by another
  // dataset. 0 when the dataset cannot vouch for its data (closed, a descendant that does not follow
  // every change of its rows, calculated or lookup fields, a filter or text handler, which may answer
  // from anything): every call then counts as a change. Moving the cursor changes nothing.
  uint64_t DataStamp() const;
  // The master data source in a master/detail link; none here.
  virtual TDataSource* GetDataSource() const { return nullptr; }
  bool IsLinkedTo(TDataSource* DataSource) const;
  int BufferCount() const noexcept { return FBufferCount; }
  int ActiveRecord() const noexcept { return FActiveRecord; }

  // ---- events ----
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent OnNewRecord, OnCalcFields;
  TDataSetErrorEvent OnPostError, OnDeleteError, OnEditError;

  void Loaded() override;
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  // ---- what a descendant provides: rows in the dataset's order, named by stable row ids ----
  using TRowId = uint32_t;
  // Prepares the rows and fills FieldDefs (raising EDatabaseError when that fails).
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual int InternalRowCount() = 0;
  virtual TRowId InternalRowAt(int Position) = 0;
  // The row's position in the order, or -1 when it no longer exists.
  virtual int InternalPositionOf(TRowId Row) = 0;
  // Values of the FieldDefs' fields, in their types (see Fields.h).
  virtual void InternalReadRow(TRowId Row, std::vector<Variant>& Values) = 0;
  // Stores a new row (raising EDatabaseError on a key violation, storing nothing); Position is where
  // the record was inserted in an unordered set (-1: at the end). Returns its id.
  virtual TRowId InternalInsertRow(const std::vector<Variant>& Values, int Position) = 0;
  virtual void InternalUpdateRow(TRowId Row, const std::vector<Variant>& Values) = 0;
  virtual void InternalDeleteRow(TRowId Row) = 0;
  virtual bool InternalCanModify() const { return true; }
  // A fast search for Locate and Lookup; false when the descendant cannot search so (the dataset then
  // scans). Found is -1 when there is no match.
  virtual bool InternalFind(const std::vector<TField*>& Fields, const std::vector<Variant>& Values,
                            TLocateOptions Options, int& Found);

  // Re-reads the rows after a change made behind the dataset's back, keeping Row (or, when it is gone,
  // the row now at Position) current, and tells the links with DataSetChanged. Only in dsBrowse.
  void Resync(std::optional<TRowId> Row, int Position);
  // Re-reads the window after the order changed, keeping the current record current (in dsBrowse).
  void Refresh();
  // Rows changed other than through the Internal... operations the dataset called itself (another
  // opener's change, a new order): what was counted under the filter is counted again when asked for.
  void RowsChanged() noexcept {
    ++FRowsVersion;
    DataChanged();
  }
  // Whether every change of the rows reaches RowsChanged (or Resync), so that DataStamp may vouch.
  virtual bool StampsRows() const { return false; }
  // The current record's row id; false when there is none or it is being inserted.
  bool CurrentRow(TRowId& Row) const;

  void SetState(TDataSetState Value);
  virtual void DoBeforeOpen();
  virtual void DoAfterOpen();
  virtual void DoBeforeClose();
  virtual void DoAfterClose();
  void CheckCanModify() const;
  bool IsFiltering() const noexcept { return FFiltered && (FFilter != nullptr || OnFilterRecord); }

 private:
  friend class TField;
  friend class TFields;
  friend class TDataSource;
  friend class TDataLink;

  enum TBufferKind : uint8_t { bkRow, bkInserted, bkAppended };
  struct TRecordBuffer {
    TBufferKind Kind = bkRow;
    // A row's values are read when a field first asks for them: moving the window over rows nobody
    // looks at (a Locate, a delete that refills it) then reads one record instead of a hundred.
    bool Decoded = true;
    TRowId Row = 0;  // bkRow: the record; bkInserted: the row it was inserted in front of
    std::vector<Variant> Values;  // data fields by definition, then calculated and lookup fields
  };
  // A temporary state (dsCalcFields, dsFilter) that no link hears of, undone on every path.
  struct TStateSaver {
    TStateSaver(TDataSet* DataSet, TDataSetState State)
        : FDataSet(DataSet), FState(DataSet->FState), FCalc(DataSet->FCalcBuffer), FFilter(DataSet->FFilterBuffer) {
      DataSet->FState = State;
    }
    ~TStateSaver() {
      FDataSet->FState = FState;
      FDataSet->FCalcBuffer = FCalc;
      FDataSet->FFilterBuffer = FFilter;
    }
    TStateSaver(const TStateSaver&) = delete;
    TStateSaver& operator=(const TStateSaver&) = delete;
    TDataSet* FDataSet;
    TDataSetState FState;
    TRecordBuffer* FCalc;
    TRecordBuffer* FFilter;
  };

  // Opening and closing.
  void OpenCursor();
  void CloseCursor();
  void CreateFields();
  void BindFields(bool Binding);
  void DestroyDefaultFields();
  void FieldListChanged();
  // Filtering.
  void UpdateFilter();
  bool RecordAccepted(TRecordBuffer& Buffer);
  bool RowAccepted(TRowId Row);
  void FilterChanged(bool Refill);
  // Buffers and moves.
  // Points Buffer at Row; its values are read at once only when calculated fields need them.
  void LoadBuffer(TRecordBuffer& Buffer, TRowId Row);
  void ReadBuffer(TRecordBuffer& Buffer, TRowId Row);
  // Reads a buffer's values when they were left for later.
  TRecordBuffer& Decode(TRecordBuffer& Buffer);
  void CalculateFields(TRecordBuffer& Buffer);
  bool NextRow(const TRecordBuffer& From, TRowId& Row);
  bool PriorRow(const TRecordBuffer& From, TRowId& Row);
  bool FirstRow(TRowId& Row);
  bool LastRow(TRowId& Row);
  bool RowNear(int Position, TRowId& Row);
  bool AcceptedFrom(int Position, int Step, TRowId& Row);
  int PositionOfRow(TRowId Row);
  void ClearBuffers();
  int FillForward();
  int FillBackward();
  void FillWindow(TRowId Row, bool Center);
  bool CloseDeletedGap(TRowId Row);
  void SetBufferCount(int Value);
  void UpdateBufferCount();
  TRecordBuffer* ActiveBuffer();
  const TRecordBuffer* ActiveBuffer() const;
  // The buffer's record at Index (0 <= Index < FBufferCount); FBuffers is a ring starting at FFirstBuffer.
  TRecordBuffer& Slot(int Index) {
    size_t P = FFirstBuffer + size_t(Index);
    return FBuffers[P >= FBuffers.size() ? P - FBuffers.size() : P];
  }
  const TRecordBuffer& Slot(int Index) const { return const_cast<TDataSet*>(this)->Slot(Index); }
  // Turns the ring back so that the first record is FBuffers[0].
  void LinearizeBuffers();
  // Moves the ring's start one slot back / forward: the slot before the first record becomes the first.
  void RingBack() { FFirstBuffer = FFirstBuffer == 0 ? FBuffers.size() - 1 : FFirstBuffer - 1; }
  void RingForward() { FFirstBuffer = FFirstBuffer + 1 == FBuffers.size() ? 0 : FFirstBuffer + 1; }
  void InsertFront(TRowId Row);
  // Selects a buffered record for field reads, without notification (data links use it).
  void SetActiveRecord(int Value);
  void MoveFirst();
  void LoadFirstWindow();  // buffers from the first accepted row on, at BOF
  void JumpTo(TRowId Row);
  void Fire(const TDataSetNotifyEvent& Event) {
    if (Event) Event(this);
  }
  // Editing.
  void BeginInsertAppend();
  void EndInsertAppend();
  void CheckRequiredFields();
  void CheckOperation(const std::function<void()>& Operation, const TDataSetErrorEvent& ErrorEvent);
  TRecordBuffer NewRecordBuffer() const;
  // Searching.
  bool FindRecord(const std::string& KeyFields, const Variant& KeyValues, TLocateOptions Options, TRowId& Row);
  bool MatchesKey(const std::vector<TField*>& Fields, const std::vector<Variant>& Values, TLocateOptions Options);
  // Fields.
  const Variant* FieldValue(const TField* Field) const;
  Variant OldFieldValue(const TField* Field);
  void SetFieldData(TField* Field, const Variant& Value);
  void AddField(TField* Field);
  void RemoveField(TField* Field);
  // Bookmarks.
  static TBookmarkStr RowBookmark(TRowId Row);
  static bool BookmarkRow(const TBookmarkStr& Bookmark, TRowId& Row);
  // Links.
  void AddDataSource(TDataSource* DataSource);
  void RemoveDataSource(TDataSource* DataSource);
  void NotifyDataSources(TDataEvent Event, intptr_t Info);
  // DataEvent for the dataset's own notices, which stamp a change themselves where there was one.
  void SendEvent(TDataEvent Event, intptr_t Info);
  void DataChanged() noexcept { FDataStamp = NewDataStamp(); }
  static uint64_t NewDataStamp() noexcept;

  TDataSetState FState = dsInactive;
  bool FStreamedActive = false;
  bool FReadOnly = false;
  bool FModified = false;
  bool FBOF = true;
  bool FEOF = true;
  bool FDefaultFields = false;
  bool FAutoCalcFields = true;
  bool FInEvent = false;
  TFields* FFields = nullptr;
  TFieldDefs* FFieldDefs = nullptr;
  int FCalcFieldCount = 0;  // calculated and lookup fields

  std::vector<TRecordBuffer> FBuffers;  // FBufferCount allocated, FRecordCount filled (a ring, see Slot)
  size_t FFirstBuffer = 0;
  int FBufferCount = 1;
  int FRecordCount = 0;
  int FActiveRecord = 0;
  TRecordBuffer* FCalcBuffer = nullptr;    // the record dsCalcFields reads and writes
  TRecordBuffer* FFilterBuffer = nullptr;  // the record dsFilter reads
  TRecordBuffer FTempBuffer;                // rows looked at by the filter and searches
  bool FHasInsertOrigin = false;            // the record current before Insert or Append
  TRowId FInsertOrigin = 0;
  TRowId FPosRow = 0;                       // the last position looked up, for sequential moves
  int FPosPos = -1;
  // The positions of the rows the filter accepts, in order: RecNo and RecordCount under a filter are
  // asked for on every scroll, so the rows are walked once per state of the rows and the filter. A
  // filter handler whose answers follow anything else is asked again after Refresh.
  const std::vector<int>& AcceptedPositions();
  uint64_t FRowsVersion = 1;
  uint64_t FDataStamp = NewDataStamp();
  uint64_t FAcceptedVersion = 0;
  std::vector<int> FAcceptedPositions;

  int FDisableCount = 0;
  TDataSetState FDisableState = dsInactive;
  bool FDisabledChange = false;
  bool FDisabledLayout = false;

  std::string FFilterText;
  bool FFiltered = false;
  zv::detail::TFilterExpression* FFilter = nullptr;

  std::vector<TDataSource*> FDataSources;
};
