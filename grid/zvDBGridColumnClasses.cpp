// The column class table, the grid's mask column and the texts the grid unit loads.

#include "grid/zvDBGridColumnClasses.h"

#include <array>

#include "platform/base/Guards.h"
#include "platform/base/StringTable.h"
#include "platform/db/Fields.h"

namespace {

// Holds one column-class entry per data field type, indexed by the TFieldType value, plus one
// entry shared by every lookup field. Each entry pairs a class with the priority that a later
// proposal must beat to replace it.
struct TColumnClassTable {
  std::array<TzvColumnClassEntry, ColumnClassTypeCount> Types;
  TzvColumnClassEntry Lookup;
  TColumnClassTable() { Reset(); }
  void Reset() {
    // Every data type and the lookup entry start at the plain grid column with priority 0.
    // ftUnknown is then emptied, so ColumnClassForField returns nil for an ftUnknown data field
    // until a proposal fills that entry.
    for (auto& Entry : Types) Entry = {TzvDBGridColumn::StaticClass(), 0};
    Types[ftUnknown] = {nullptr, 0};
    Lookup = {TzvDBGridColumn::StaticClass(), 0};
  }
};

// A function-local static is built on its first call, so even the earliest caller finds the table
// already reset.
TColumnClassTable& Table() {
  static TColumnClassTable T;
  return T;
}

// The proposal edits a copy of the stored entry, and the copy is kept only when its priority rises
// above the stored one. Example: with the stored priority at 0, a proposal of class X at priority
// 0 is dropped, while X at 1 is stored; a later proposal then needs 2 or more. On a tie the
// earlier entry stays.
void Propose(const TzvColumnClassProposal& Proposal, TFieldType Type, TFieldKind Kind, TzvColumnClassEntry& Stored) {
  TzvColumnClassEntry Entry = Stored;
  Proposal(Type, Kind, Entry);
  if (Entry.Priority > Stored.Priority) Stored = Entry;
}

// These are the cached texts that the Grid...Text accessors return by reference. LoadGridTexts
// fills them and ClearGridTexts empties them.
std::string ConfirmCaption, DeleteRecord, DeleteSelected, RecordGone, GroupPanelHint;

}  // namespace

void RegisterDefaultColumnClasses(const TzvColumnClassProposal& Proposal) {
  // An empty std::function is skipped, because calling it would throw std::bad_function_call.
  if (!Proposal) return;
  for (int T = 0; T < ColumnClassTypeCount; ++T)
    Propose(Proposal, TFieldType(T), fkData, Table().Types[size_t(T)]);
  // Data types are offered as fkData; the lookup entry gets one extra call as ftUnknown with
  // fkLookup, so a proposal can tell the two apart by the kind.
  Propose(Proposal, ftUnknown, fkLookup, Table().Lookup);
}

// Discards every registered entry and returns to the plain-column defaults.
void ResetDefaultColumnClasses() { Table().Reset(); }

TzvColumnClassEntry DefaultColumnClassEntry(TFieldType FieldType) {
  int T = int(FieldType);
  // An out-of-range type yields a value-initialized entry: a null class with priority 0.
  return T >= 0 && T < ColumnClassTypeCount ? Table().Types[size_t(T)] : TzvColumnClassEntry{};
}

TzvColumnClassEntry LookupColumnClassEntry() { return Table().Lookup; }

// Order of checks: no field gives the plain column, a lookup field gives the lookup entry, any
// other non-data kind gives the plain column, and a data field gives its type's entry. A type
// outside the table falls back to the plain column. The result is nil only where the chosen entry
// holds no class.
TClass ColumnClassForField(TField* Field) {
  if (!Field) return TzvDBGridColumn::StaticClass();
  if (Field->FieldKind() == fkLookup) return Table().Lookup.ColumnClass;
  if (Field->FieldKind() != fkData) return TzvDBGridColumn::StaticClass();
  int T = int(Field->DataType());
  if (T >= 0 && T < ColumnClassTypeCount) return Table().Types[size_t(T)].ColumnClass;
  return TzvDBGridColumn::StaticClass();
}

const std::string& GridConfirmCaptionText() { return ConfirmCaption; }
const std::string& GridDeleteRecordText() { return DeleteRecord; }
const std::string& GridDeleteSelectedText() { return DeleteSelected; }
const std::string& GridRecordGoneText() { return RecordGone; }
const std::string& GridGroupPanelHintText() { return GroupPanelHint; }

void LoadGridTexts() {
  // Each id is registered before the reads below, so each LoadStr reads an id that has been given
  // a text.
  RegisterResourceString(SzvGridConfirmCaption, "Confirm");
  RegisterResourceString(SzvGridDeleteRecord, "Delete record?");
  RegisterResourceString(SzvGridDeleteSelected, "Delete all selected records?");
  RegisterResourceString(SzvGridRecordGone, "The record of the focused row no longer exists");
  RegisterResourceString(SzvGridGroupPanelHint, "Drag a column header here to group by that column");
  ConfirmCaption = LoadStr(SzvGridConfirmCaption);
  DeleteRecord = LoadStr(SzvGridDeleteRecord);
  DeleteSelected = LoadStr(SzvGridDeleteSelected);
  RecordGone = LoadStr(SzvGridRecordGone);
  GroupPanelHint = LoadStr(SzvGridGroupPanelHint);
}

void ClearGridTexts() {
  // The strings are emptied rather than released, so the references handed out stay valid.
  for (std::string* S : {&ConfirmCaption, &DeleteRecord, &DeleteSelected, &RecordGone, &GroupPanelHint}) S->clear();
}

// ---- the mask column ----

void TzvDBTreeListMaskColumn::Publish(TPropertyList& L) {
  using C = TzvDBTreeListMaskColumn;
  // EditMask is written out only when IsEditMaskStored says so.
  L.Property("EditMask", &C::EditMask, &C::SetEditMask).Stored(&C::IsEditMaskStored);
}

std::string TzvDBTreeListMaskColumn::EditMask() const {
  if (FEditMaskAssigned) return FEditMask;
  return Field() ? Field()->EditMask() : std::string();
}

void TzvDBTreeListMaskColumn::SetEditMask(const std::string& Value) {
  // Setting the text already held in FEditMask changes nothing and does not mark the mask as
  // assigned. After RestoreDefaults copies the field's mask into FEditMask, setting that same mask
  // therefore leaves the column still following the field.
  if (Value == FEditMask) return;
  FEditMask = Value;
  FEditMaskAssigned = true;
}

bool TzvDBTreeListMaskColumn::IsEditMaskStored() const {
  // Example: an assigned "000" over a field whose mask is "000" is not stored. The same mask over
  // a field with an empty mask is stored, and with no field an assigned mask is always stored.
  return FEditMaskAssigned && (!Field() || FEditMask != Field()->EditMask());
}

// A source that is not a mask column copies only the base properties and leaves this mask alone. A
// mask source copies the base properties and the mask inside one update scope. Other->EditMask()
// is its effective mask, which may be its field's mask.
void TzvDBTreeListMaskColumn::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TzvDBTreeListMaskColumn*>(Source);
  if (!Other) {
    TzvDBTreeListColumn::Assign(Source);
    return;
  }
  TUpdateScope<TCustomzvTreeListControl> Update(TreeList());
  TzvDBTreeListColumn::Assign(Source);
  SetEditMask(Other->EditMask());
}

// The in-place editor created for this column is the mask edit, which reads its mask back from the
// editing column.
TClass TzvDBTreeListMaskColumn::GetEditorClass() { return TzvInplaceDBTreeListMaskEdit::StaticClass(); }

void TzvDBTreeListMaskColumn::RestoreDefaults() {
  TzvDBTreeListColumn::RestoreDefaults();
  // The mask resets to the field's current mask and the assigned flag is cleared, so EditMask
  // follows the field again.
  FEditMask = Field() ? Field()->EditMask() : std::string();
  FEditMaskAssigned = false;
}

void TzvDBGridMaskColumn::Publish(TPropertyList& L) { PublishGridColumnSummaryProperties(L); }

void TzvInplaceDBTreeListMaskEdit::GetEditMask(std::string& Mask) {
  // The editor starts from the base class's mask and replaces it only with a non-empty mask from
  // the editing mask column. An empty column mask never clears the base mask.
  TzvInplaceMaskEdit::GetEditMask(Mask);
  auto* Tree = dynamic_cast<TCustomzvTreeListControl*>(Container());
  if (!Tree) return;
  int Visible = Tree->EditingColumn();
  if (Visible < 0) return;
  // EditingColumn gives a visible index, and Columns() needs the absolute one. A negative or
  // out-of-range index at either step leaves the base mask in place.
  int Absolute = Tree->GetAbsoluteColumnIndex(Visible);
  if (Absolute < 0 || Absolute >= Tree->ColumnCount()) return;
  if (auto* Column = dynamic_cast<TzvDBTreeListMaskColumn*>(Tree->Columns(Absolute))) {
    std::string Own = Column->EditMask();
    if (!Own.empty()) Mask = Own;
  }
}
