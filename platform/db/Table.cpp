// TTable: the dataset over the shared Paradox table store.

#include "platform/db/Table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>

#include "platform/base/Format.h"
#include "platform/base/Guards.h"
#include "platform/base/Strings.h"
#include "platform/db/paradox/ParadoxStore.h"
#include "platform/db/paradox/PxVariant.h"

using zv::detail::PxValueOf;

namespace {

// Who has which store open, so that an exclusive opener is alone with it.
struct TOpeners {
  int Count = 0;
  bool Exclusive = false;
};
std::map<const TParadoxStore*, TOpeners>& Openers() {
  static std::map<const TParadoxStore*, TOpeners> Map;
  return Map;
}

TFieldType FieldTypeOf(TPxFieldType Type) {
  switch (Type) {
    case TPxFieldType::Alpha: return ftString;
    case TPxFieldType::Date: return ftDate;
    case TPxFieldType::Short: return ftSmallint;
    case TPxFieldType::Long: return ftInteger;
    case TPxFieldType::Currency: return ftCurrency;
    case TPxFieldType::Number: return ftFloat;
    case TPxFieldType::Logical: return ftBoolean;
    case TPxFieldType::Memo: return ftMemo;
    case TPxFieldType::Blob: return ftBlob;
    case TPxFieldType::FmtMemo: return ftFmtMemo;
    case TPxFieldType::Ole: return ftParadoxOle;
    case TPxFieldType::Graphic: return ftGraphic;
    case TPxFieldType::Time: return ftTime;
    case TPxFieldType::Timestamp: return ftDateTime;
    case TPxFieldType::AutoInc: return ftAutoInc;
    case TPxFieldType::BCD: return ftBCD;
    case TPxFieldType::Bytes: return ftBytes;
  }
  return ftUnknown;
}

TPxFieldDef PxFieldOf(const TFieldDef* Def) {
  TPxFieldDef F;
  F.Name = Def->Name();
  F.Size = 0;
  switch (Def->DataType()) {
    case ftString: F.Type = TPxFieldType::Alpha; F.Size = Def->Size(); break;
    case ftSmallint: F.Type = TPxFieldType::Short; break;
    case ftInteger:
    case ftWord: F.Type = TPxFieldType::Long; break;
    case ftBoolean: F.Type = TPxFieldType::Logical; break;
    case ftFloat: F.Type = TPxFieldType::Number; break;
    case ftCurrency: F.Type = TPxFieldType::Currency; break;
    case ftBCD: F.Type = TPxFieldType::BCD; F.Size = Def->Size(); break;
    case ftDate: F.Type = TPxFieldType::Date; break;
    case ftTime: F.Type = TPxFieldType::Time; break;
    case ftDateTime: F.Type = TPxFieldType::Timestamp; break;
    case ftBytes: F.Type = TPxFieldType::Bytes; F.Size = Def->Size(); break;
    case ftAutoInc: F.Type = TPxFieldType::AutoInc; break;
    case ftBlob: F.Type = TPxFieldType::Blob; F.Size = Def->Size(); break;
    case ftMemo: F.Type = TPxFieldType::Memo; F.Size = Def->Size(); break;
    case ftGraphic: F.Type = TPxFieldType::Graphic; F.Size = Def->Size(); break;
    case ftFmtMemo: F.Type = TPxFieldType::FmtMemo; F.Size = Def->Size(); break;
    case ftParadoxOle: F.Type = TPxFieldType::Ole; F.Size = Def->Size(); break;
    default:
      DatabaseError(Format("Field '%s': a Paradox table has no %s fields", {Def->Name(), GetEnumName(Def->DataType())}));
  }
  return F;
}

int ComparePx(const TPxValue& A, const TPxValue& B) {
  if (A.IsNull() || B.IsNull()) return A.IsNull() == B.IsNull() ? 0 : A.IsNull() ? -1 : 1;
  switch (A.Kind()) {
    case TPxValueKind::Text: {
      int C = AnsiCompareText(A.AsText(), B.AsText());
      return C != 0 ? C : AnsiCompareStr(A.AsText(), B.AsText());
    }
    case TPxValueKind::Bytes: return A.AsText().compare(B.AsText());
    case TPxValueKind::Float:
    case TPxValueKind::Timestamp: return A.AsFloat() < B.AsFloat() ? -1 : A.AsFloat() > B.AsFloat() ? 1 : 0;
    default: return A.AsInteger() < B.AsInteger() ? -1 : A.AsInteger() > B.AsInteger() ? 1 : 0;
  }
}

// Sorts Entries by their bits From..To-1, keeping the order of entries whose bits there are equal: a
// radix sort, 11 bits a pass, that skips the passes where every entry has the same digit.
void SortByKeyBits(std::vector<uint64_t>& Entries, int From, int To) {
  constexpr int DigitBits = 11;
  constexpr size_t Buckets = size_t(1) << DigitBits;
  std::vector<uint64_t> Other(Entries.size());
  std::vector<size_t> Starts(Buckets);
  for (int Shift = From; Shift < To; Shift += DigitBits) {
    const uint64_t Mask = (uint64_t(1) << std::min(DigitBits, To - Shift)) - 1;
    std::fill(Starts.begin(), Starts.end(), 0);
    for (uint64_t E : Entries) ++Starts[(E >> Shift) & Mask];
    if (!Entries.empty() && Starts[(Entries[0] >> Shift) & Mask] == Entries.size()) continue;
    size_t Sum = 0;
    for (size_t& S : Starts) Sum += std::exchange(S, Sum);
    for (uint64_t E : Entries) Other[Starts[(E >> Shift) & Mask]++] = E;
    Entries.swap(Other);
  }
}

std::vector<std::string> SplitNames(const std::string& Names) {
  std::vector<std::string> Result;
  size_t Start = 0;
  while (Start <= Names.size()) {
    size_t End = Names.find(';', Start);
    if (End == std::string::npos) End = Names.size();
    std::string Name = Trim(std::string_view(Names).substr(Start, End - Start));
    if (!Name.empty()) Result.push_back(Name);
    Start = End + 1;
  }
  return Result;
}

}  // namespace

TTable::TTable(TComponent* AOwner) : TDataSet(AOwner) {}

TTable::~TTable() { ReleaseStore(); }

void TTable::Publish(TPropertyList& L) {
  L.Property("DatabaseName", &TTable::DatabaseName, &TTable::SetDatabaseName);
  L.Property("Exclusive", &TTable::Exclusive, &TTable::SetExclusive, false);
  L.Property("IndexFieldNames", &TTable::IndexFieldNames, &TTable::SetIndexFieldNames);
  L.Property<TTable>("ReadOnly", &TDataSet::ReadOnly, &TTable::SetReadOnly, false);
  L.Property("TableName", &TTable::TableName, &TTable::SetTableName);
}

void TTable::SetDatabaseName(const std::string& Value) {
  if (Value == FDatabaseName) return;
  CheckInactive();
  FDatabaseName = Value;
}

void TTable::SetTableName(const std::string& Value) {
  if (Value == FTableName) return;
  CheckInactive();
  FTableName = Value;
}

void TTable::SetExclusive(bool Value) {
  if (Value == FExclusive) return;
  CheckInactive();
  FExclusive = Value;
}

void TTable::SetReadOnly(bool Value) {
  if (Value == ReadOnly()) return;
  CheckInactive();
  TDataSet::SetReadOnly(Value);
}

void TTable::SetIndexFieldNames(const std::string& Value) {
  if (Value == FIndexFieldNames) return;
  if (!Active()) {
    FIndexFieldNames = Value;
    return;
  }
  CheckBrowseMode();
  std::string Old = FIndexFieldNames;
  FIndexFieldNames = Value;
  try {
    SetupOrder();
  } catch (...) {
    FIndexFieldNames = Old;
    SetupOrder();
    throw;
  }
  Refresh();
}

bool TTable::Exists() const { return !FTableName.empty() && TParadoxStore::Exists(FDatabaseName, FTableName); }

void TTable::CreateTable() {
  CheckInactive();
  if (FTableName.empty()) DatabaseError(Format("%s: No table name given", {Name()}));
  std::vector<TPxFieldDef> Fields;
  for (int I = 0; I < FieldDefs()->Count(); ++I) Fields.push_back(PxFieldOf(FieldDefs()->Items(I)));
  int KeyCount = 0;
  for (const std::string& N : SplitNames(FIndexFieldNames)) {
    if (KeyCount >= int(Fields.size()) || !AnsiSameText(Fields[size_t(KeyCount)].Name, N)) break;
    ++KeyCount;
  }
  TParadoxStore::CreateTable(FDatabaseName, FTableName, Fields, KeyCount);
}

void TTable::EmptyTable() {
  if (!Active()) {
    TParadoxStore::EmptyTable(FDatabaseName, FTableName);
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  FStore->Empty(this);
  Resync(std::nullopt, 0);
}

void TTable::DeleteTable() {
  CheckInactive();
  TParadoxStore::DeleteTable(FDatabaseName, FTableName);
}

// ---- batches ----

void TTable::BeginBatch() {
  CheckActive();
  FStore->BeginBatch();
}

void TTable::EndBatch() {
  CheckActive();
  FStore->CommitBatch();
}

void TTable::RollbackBatch() {
  CheckActive();
  FStore->RollbackBatch();
}

bool TTable::InBatch() const noexcept { return FStore && FStore->InBatch(); }

bool TTable::Durable() const noexcept { return FStore ? FStore->Durable() : true; }

void TTable::SetDurable(bool Value) {
  CheckActive();
  FStore->SetDurable(Value);
}

TTableBatch::TTableBatch(TDataSet* DataSet) : FTable(dynamic_cast<TTable*>(DataSet)) {
  if (FTable && FTable->Active())
    FTable->BeginBatch();
  else
    FTable = nullptr;
}

TTableBatch::~TTableBatch() {
  if (!FTable) return;
  try {
    FTable->RollbackBatch();
  } catch (...) {
    // Raised while the caller's own failure is on its way; the store refuses changes until reopened.
  }
}

void TTableBatch::Commit() {
  TTable* Table = std::exchange(FTable, nullptr);
  if (Table) Table->EndBatch();
}

// ---- opening ----

void TTable::InternalOpen() {
  if (FTableName.empty()) DatabaseError(Format("%s: No table name given", {Name()}));
  auto Store = TParadoxStore::Open(FDatabaseName, FTableName);
  TOpeners& O = Openers()[Store.get()];
  if (O.Count > 0 && (O.Exclusive || FExclusive)) {
    DatabaseError(Format("Table is busy: %s", {Store->FileName()}));
  }
  ++O.Count;
  O.Exclusive = FExclusive;
  FStore = std::move(Store);
  try {
    FieldDefs()->Clear();
    for (const TPxFieldDef& F : FStore->Fields()) {
      TFieldDef* Def = FieldDefs()->AddFieldDef();
      Def->SetName(F.Name);
      Def->SetDataType(FieldTypeOf(F.Type));
      bool Sized = F.Type == TPxFieldType::Alpha || F.Type == TPxFieldType::Bytes || F.Type == TPxFieldType::BCD ||
                   PxIsBlobType(F.Type);
      Def->SetSize(Sized ? F.Size : 0);
    }
    SetupOrder();
    FObserver = FStore->AddObserver([this](const TPxChange& Change) { StoreChanged(Change); });
  } catch (...) {
    ReleaseStore();
    throw;
  }
}

void TTable::InternalClose() { ReleaseStore(); }

std::string TTable::SourceFileName() const { return FStore ? FStore->FileName() : std::string(); }

void TTable::ReleaseStore() {
  if (!FStore) return;
  if (FObserver) FStore->RemoveObserver(FObserver);
  FObserver = 0;
  auto It = Openers().find(FStore.get());
  if (It != Openers().end() && --It->second.Count <= 0) Openers().erase(It);
  else if (It != Openers().end()) It->second.Exclusive = false;
  FStore.reset();
  FOrder.Clear();
  FCustomOrder = false;
  FValueIndexes.clear();
}

// ---- order ----

void TTable::SetupOrder() {
  RowsChanged();
  FOrderFields.clear();
  FCustomOrder = false;
  FOrder.Clear();
  if (!FStore) return;
  bool KeyOrder = true;
  for (const std::string& N : SplitNames(FIndexFieldNames)) {
    int F = FStore->FindField(N);
    if (F < 0) DatabaseError(Format("%s: Field '%s' not found", {Name(), N}));
    if (F != int(FOrderFields.size()) || F >= FStore->KeyFieldCount()) KeyOrder = false;
    FOrderFields.push_back(F);
  }
  if (FOrderFields.empty() || KeyOrder) {
    // The table's own order already is this order.
    FOrderFields.clear();
    return;
  }
  FCustomOrder = true;
  if (FOrderFields.size() == 1 && OrderByIntegerField(FOrderFields[0])) return;
  size_t Count = FStore->RecordCount();
  struct TEntry {
    TRowId Row;
    std::vector<TPxValue> Key;
  };
  std::vector<TEntry> Entries(Count);
  for (size_t P = 0; P < Count; ++P) {
    Entries[P].Row = FStore->RowAt(P);
    for (int F : FOrderFields) Entries[P].Key.push_back(FStore->Value(Entries[P].Row, F));
  }
  std::stable_sort(Entries.begin(), Entries.end(), [](const TEntry& A, const TEntry& B) {
    for (size_t I = 0; I < A.Key.size(); ++I)
      if (int C = ComparePx(A.Key[I], B.Key[I])) return C < 0;
    return false;
  });
  std::vector<TRowId> Rows;
  Rows.reserve(Count);
  for (const TEntry& E : Entries) Rows.push_back(E.Row);
  FOrder.Assign(Rows);
}

// One field whose values are integers: a sort of the integer keys with each row's position beside
// them, which is the order of the comparison below (Null first, ties by the table's order) at a fraction
// of its cost. False, ordering nothing, when a value does not fit.
bool TTable::OrderByIntegerField(int Field) {
  switch (FStore->Fields()[size_t(Field)].Type) {
    case TPxFieldType::Short:
    case TPxFieldType::Long:
    case TPxFieldType::AutoInc:
    case TPxFieldType::Date:
    case TPxFieldType::Time:
    case TPxFieldType::Logical: break;
    default: return false;
  }
  const size_t Count = FStore->RecordCount();
  constexpr int PositionBits = 31;
  if (Count >= (size_t(1) << PositionBits)) return false;
  // Each entry: the key moved to 1..2^32 (0 for Null) above the position.
  std::vector<uint64_t> Entries(Count);
  for (size_t P = 0; P < Count; ++P) {
    const TPxValue V = FStore->Value(FStore->RowAt(P), Field);
    uint64_t Key = 0;
    if (!V.IsNull()) {
      const int64_t I = V.AsInteger();
      if (I < INT32_MIN || I > INT32_MAX) return false;
      Key = uint64_t(I - int64_t(INT32_MIN)) + 1;
    }
    Entries[P] = Key << PositionBits | P;
  }
  SortByKeyBits(Entries, PositionBits, 64);
  std::vector<TRowId> Rows(Count);
  constexpr uint64_t PositionMask = (uint64_t(1) << PositionBits) - 1;
  for (size_t I = 0; I < Count; ++I) Rows[I] = FStore->RowAt(size_t(Entries[I] & PositionMask));
  FOrder.Assign(Rows);
  return true;
}

// By the order fields, ties by the table's own order.
int TTable::CompareRows(TRowId A, TRowId B) const {
  for (int F : FOrderFields)
    if (int C = ComparePx(FStore->Value(A, F), FStore->Value(B, F))) return C;
  auto PA = FStore->PositionOf(A), PB = FStore->PositionOf(B);
  if (PA && PB && *PA != *PB) return *PA < *PB ? -1 : 1;
  return A < B ? -1 : A > B ? 1 : 0;
}

void TTable::InsertInOrder(TRowId Row) {
  FOrder.Insert(FOrder.PartitionPoint([&](TRowId Other) { return CompareRows(Row, Other) >= 0; }), Row);
}

void TTable::RemoveFromOrder(TRowId Row) {
  const int P = FOrder.PositionOf(Row);
  if (P >= 0) FOrder.Erase(size_t(P));
}

void TTable::StoreChanged(const TPxChange& Change) {
  if (!Active()) return;
  ValueIndexesFollow(Change);
  RowsChanged();
  TRowId Current;
  bool HasCurrent = CurrentRow(Current);
  // Where the current record stood, for when it is the one that went.
  int Hint = 0;
  if (FCustomOrder) {
    if (HasCurrent) Hint = std::max(FOrder.PositionOf(Current), 0);
    switch (Change.Kind) {
      case TPxChange::Inserted: InsertInOrder(Change.Row); break;
      case TPxChange::Updated:
        RemoveFromOrder(Change.Row);
        InsertInOrder(Change.Row);
        break;
      case TPxChange::Deleted: RemoveFromOrder(Change.Row); break;
      case TPxChange::Emptied: FOrder.Clear(); break;
      case TPxChange::Reverted: SetupOrder(); break;
    }
  } else if (HasCurrent) {
    if (Change.Kind == TPxChange::Deleted && Change.Row == Current)
      Hint = int(Change.Position);
    else if (auto P = FStore->PositionOf(Current))
      Hint = int(*P);
  }
  // Our own changes are followed by the dataset itself.
  if (Change.Origin == this) return;
  if (State() == dsEdit && HasCurrent && InternalPositionOf(Current) < 0) {
    // The record being edited went with the other table's change: there is nothing left to post to.
    // The links hear once, of the record now at its place.
    DisableControls();
    TScopeExit Enable([this] { EnableControls(); });
    Cancel();
    Resync(std::nullopt, Hint);
    return;
  }
  if (State() == dsBrowse) Resync(HasCurrent ? std::optional<TRowId>(Current) : std::nullopt, Hint);
}

// ---- rows ----

int TTable::InternalRowCount() { return FCustomOrder ? int(FOrder.Count()) : int(FStore->RecordCount()); }

TDataSet::TRowId TTable::InternalRowAt(int Position) {
  if (FCustomOrder) {
    if (Position < 0 || size_t(Position) >= FOrder.Count()) ListIndexError(Position);
    return FOrder[size_t(Position)];
  }
  return FStore->RowAt(size_t(Position));
}

int TTable::InternalPositionOf(TRowId Row) {
  if (FCustomOrder) return FOrder.PositionOf(Row);
  auto P = FStore->PositionOf(Row);
  return P ? int(*P) : -1;
}

void TTable::InternalReadRow(TRowId Row, std::vector<Variant>& Values) { FStore->Variants(Row, Values); }

namespace {

TPxRow PxRowOf(const std::vector<TPxFieldDef>& Fields, const std::vector<Variant>& Values) {
  TPxRow Row;
  Row.reserve(Fields.size());
  for (size_t I = 0; I < Fields.size(); ++I)
    Row.push_back(PxValueOf(I < Values.size() ? Values[I] : Variant(), Fields[I].Type));
  return Row;
}

}  // namespace

TDataSet::TRowId TTable::InternalInsertRow(const std::vector<Variant>& Values, int Position) {
  size_t Before = TParadoxStore::AtEnd;
  if (!FCustomOrder && FStore->KeyFieldCount() == 0 && Position >= 0) Before = size_t(Position);
  return FStore->Insert(PxRowOf(FStore->Fields(), Values), this, Before);
}

void TTable::InternalUpdateRow(TRowId Row, const std::vector<Variant>& Values) {
  if (!FStore->Contains(Row)) DatabaseError(Format("%s: Record/key deleted", {Name()}));
  FStore->Update(Row, PxRowOf(FStore->Fields(), Values), this);
}

void TTable::InternalDeleteRow(TRowId Row) {
  if (!FStore->Contains(Row)) DatabaseError(Format("%s: Record/key deleted", {Name()}));
  FStore->Delete(Row, this);
}

bool TTable::InternalCanModify() const { return FStore && !FStore->ReadOnly(); }

// The leading key fields with exact values: a search of the key instead of a scan.
bool TTable::InternalFind(const std::vector<TField*>& Fields, const std::vector<Variant>& Values,
                          TLocateOptions Options, int& Found) {
  if (!Options.Empty()) return false;
  return FindByKey(Fields, Values, Found) || FindByScan(Fields, Values, Found);
}

bool TTable::FindByKey(const std::vector<TField*>& Fields, const std::vector<Variant>& Values, int& Found) {
  if (int(Fields.size()) > FStore->KeyFieldCount()) return false;
  // In another order a whole key still names one record, found by the key and placed by the order;
  // the first of several records that share a leading part of the key is the order's to say.
  if (FCustomOrder && int(Fields.size()) != FStore->KeyFieldCount()) return false;
  TPxRow Key;
  try {
    for (size_t I = 0; I < Fields.size(); ++I) {
      if (Fields[I]->FieldKind() != fkData || Fields[I]->FieldNo() != int(I) + 1) return false;
      if (Values[I].IsNull() || Values[I].IsEmpty()) return false;
      TPxFieldType Type = FStore->Fields()[I].Type;
      if (Type == TPxFieldType::Alpha && !Values[I].IsArray() && Values[I].VarType() != varString) return false;
      Key.push_back(PxValueOf(Values[I], Type));
    }
    size_t P = FStore->LowerBound(Key);
    Found = -1;
    if (P < FStore->RecordCount()) {
      TRowId Row = FStore->RowAt(P);
      bool Match = true;
      for (size_t I = 0; I < Key.size() && Match; ++I) Match = FStore->Value(Row, int(I)) == Key[I];
      if (Match) Found = FCustomOrder ? FOrder.PositionOf(Row) : int(P);
    }
    return true;
  } catch (Exception&) {
    return false;  // a value the key cannot hold: let the scan decide
  }
}

bool TTable::FindByScan(const std::vector<TField*>& Fields, const std::vector<Variant>& Values, int& Found) {
  // Compares the stored values of the searched fields alone, without reading whole records, where a
  // stored value equals the search value exactly when the fields' comparison would say so: integers
  // in integer fields and non-empty text in text fields. Anything else takes the dataset's scan.
  std::vector<std::pair<int, TPxValue>> Wanted;
  for (size_t I = 0; I < Fields.size(); ++I) {
    const TField* F = Fields[I];
    const Variant& V = Values[I];
    if (F->FieldKind() != fkData || F->FieldNo() < 1 || F->FieldNo() > FStore->FieldCount()) return false;
    const int Index = F->FieldNo() - 1;
    const TPxFieldType Type = FStore->Fields()[size_t(Index)].Type;
    const TVarType VT = V.VarType();
    const bool IntegerValue = VT == varSmallint || VT == varInteger || VT == varByte || VT == varInt64;
    const bool IntegerField =
        Type == TPxFieldType::Short || Type == TPxFieldType::Long || Type == TPxFieldType::AutoInc;
    const bool Text = Type == TPxFieldType::Alpha && VT == varString && !V.AsString().empty();
    if (!(IntegerField && IntegerValue) && !Text) return false;
    Wanted.emplace_back(Index, PxValueOf(V, Type));
  }
  if (FindInOrder(Wanted, Found)) return true;
  Found = -1;
  const int Count = InternalRowCount();
  auto Matches = [&](TRowId Row) {
    for (const auto& [Field, Value] : Wanted)
      if (FStore->Value(Row, Field) != Value) return false;
    return true;
  };
  // A record near the start is found sooner by looking than through the index, which a table then
  // never needs to build (a form showing its first record searches so).
  constexpr int ScanFirst = 4096;
  int P = 0;
  for (; P < Count && P < ScanFirst; ++P)
    if (Matches(InternalRowAt(P))) {
      Found = P;
      return true;
    }
  if (P < Count && FindInValueIndex(Wanted, Found)) return true;
  for (; P < Count; ++P)
    if (Matches(InternalRowAt(P))) {
      Found = P;
      break;
    }
  return true;
}

// The first record in the table's order among the candidates the index of the first searched field
// gives; false when the field's values are too alike for an index, or this value has too many rows.
bool TTable::FindInValueIndex(const std::vector<std::pair<int, TPxValue>>& Wanted, int& Found) {
  const int Field = Wanted.front().first;
  auto It = FValueIndexes.find(Field);
  if (It == FValueIndexes.end() || It->second.Worn()) {
    It = FValueIndexes.insert_or_assign(Field, TTableValueIndex{}).first;
    It->second.Build(*FStore, Field);
  }
  const TTableValueIndex& Index = It->second;
  if (!Index.Selective()) return false;
  constexpr size_t MostCandidates = 64;
  std::vector<TTableValueIndex::TRowId> Rows;
  if (!Index.Candidates(Wanted.front().second, MostCandidates, Rows)) return false;
  Found = -1;
  for (TRowId Row : Rows) {
    if (!FStore->Contains(Row)) continue;
    bool Match = true;
    for (size_t I = 0; I < Wanted.size() && Match; ++I) Match = FStore->Value(Row, Wanted[I].first) == Wanted[I].second;
    if (!Match) continue;
    int Position = -1;
    if (FCustomOrder)
      Position = FOrder.PositionOf(Row);
    else if (const auto P = FStore->PositionOf(Row))
      Position = int(*P);
    if (Position >= 0 && (Found < 0 || Position < Found)) Found = Position;
  }
  return true;
}

void TTable::ValueIndexesFollow(const TPxChange& Change) {
  if (FValueIndexes.empty()) return;
  if (Change.Kind == TPxChange::Emptied || Change.Kind == TPxChange::Reverted) {
    FValueIndexes.clear();
    return;
  }
  for (auto& [Field, Index] : FValueIndexes) {
    if (Change.Kind != TPxChange::Inserted) Index.Unfiled();
    if (Change.Kind != TPxChange::Deleted) Index.Filed(Change.Row, FStore->Value(Change.Row, Field));
  }
}

// Ordered by other fields that the searched ones lead, the first match in the order is found by binary
// search: the first row that compares equal, then, past rows that compare equal but differ (text
// differing in ways the comparison ignores), the first one whose stored values are the searched ones.
bool TTable::FindInOrder(const std::vector<std::pair<int, TPxValue>>& Wanted, int& Found) {
  if (!FCustomOrder || Wanted.size() > FOrderFields.size()) return false;
  for (size_t I = 0; I < Wanted.size(); ++I)
    if (Wanted[I].first != FOrderFields[I]) return false;
  auto Compare = [&](TRowId Row) {
    for (const auto& [Field, Value] : Wanted)
      if (int C = ComparePx(FStore->Value(Row, Field), Value)) return C;
    return 0;
  };
  Found = -1;
  for (size_t P = FOrder.PartitionPoint([&](TRowId Row) { return Compare(Row) < 0; });
       P < FOrder.Count() && Compare(FOrder[P]) == 0; ++P) {
    bool Match = true;
    for (size_t I = 0; I < Wanted.size() && Match; ++I) Match = FStore->Value(FOrder[P], Wanted[I].first) == Wanted[I].second;
    if (Match) {
      Found = int(P);
      break;
    }
  }
  return true;
}
