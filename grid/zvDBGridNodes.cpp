// The grid's nodes and their cell records, and the grid's data link.

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "grid/zvDBGrid.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Guards.h"

// ---- nodes ----

TzvDBGridNode::TzvDBGridNode(TCustomzvTreeList* AOwner) : TzvDBTreeListControlNode(AOwner) {}

TzvDBGridNode::~TzvDBGridNode() {
  FreeCells();
  ReleaseTexts();
}

// Apart is true, so once the pool holds a second slab the texts are bumped off slabs of their own,
// away from the nodes. Of(this) works because operator new puts every node in a slab.
void* TzvDBGridNode::AllocateTexts(size_t Size) { return TzvDBGridNodePool::Of(this)->Allocate(Size, true); }

void TzvDBGridNode::FreeTexts(void* Block, size_t Size) noexcept { TzvDBGridNodePool::Release(Block, Size); }

void* TzvDBGridNode::operator new(std::size_t Size, TzvDBGridNodePool& Pool) {
  // Allocate gives blocks only at multiples of Step past a 64-aligned header, so a node needing
  // more than Step alignment could not lie in a slot.
  static_assert(alignof(TzvDBGridNode) <= TzvDBGridNodePool::Step);
  // A node must lie in a slab: its cells find the pool from the node's address.
  if (Size > TzvDBGridNodePool::MaxSlot) throw std::bad_alloc();
  return Pool.Allocate(Size);
}

// The language calls this only when the constructor raises after the pool operator new; Release
// finds the pool from the block's address, so the pool argument goes unused.
void TzvDBGridNode::operator delete(void* Node, TzvDBGridNodePool&) noexcept {
  TzvDBGridNodePool::Release(Node, sizeof(TzvDBGridNode));
}

// The sized form gets the size the node was made with, which Release rounds to the same slot class
// that Allocate used.
void TzvDBGridNode::operator delete(void* Node, std::size_t Size) noexcept { TzvDBGridNodePool::Release(Node, Size); }

TzvDBGridNode::TGroupData& TzvDBGridNode::Group() {
  if (!FGroup) FGroup = std::make_unique<TGroupData>();
  return *FGroup;
}

const Variant& TzvDBGridNode::GroupValue() const noexcept {
  static const Variant NoGroup = Null();
  return FGroup ? FGroup->Value : NoGroup;
}

// A node without the block already reads Null, so a Null write makes no block; once the block
// exists, every write goes into it, Null included.
void TzvDBGridNode::SetGroupValue(const Variant& Value) {
  if (FGroup)
    FGroup->Value = Value;
  else if (!Value.IsNull())
    Group().Value = Value;
}

void TzvDBGridNode::SetGroupSummary(Extended Value, bool IsSet) {
  // Zero and not set is what a node without the block reads, so nothing is made. In the next line
  // the comma sequences Group() before FGroup is read, so FGroup is never null there.
  if (!FGroup && Value == 0 && !IsSet) return;
  Group().Summary = Value, FGroup->SummarySet = IsSet;
}

const std::string& TzvDBGridNode::PreviewText() const noexcept {
  static const std::string Empty;
  return FPreviewText ? *FPreviewText : Empty;
}

void TzvDBGridNode::SetPreviewText(const std::string& Value) {
  if (FPreviewText)
    *FPreviewText = Value;
  else if (!Value.empty())
    FPreviewText = std::make_unique<std::string>(Value);
}

// A second call does nothing, even with another Count. Layout for Count 3: three Extended values
// from byte 0, then three bools from byte 3*sizeof(Extended).
void TzvDBGridNode::AllocSummaryValues(int Count) {
  if (HasSummaryValues() || Count <= 0) return;
  TGroupData& G = Group();
  // Operator new aligns for every fundamental type, so the values at the start are aligned.
  size_t Bytes = size_t(Count) * (sizeof(Extended) + sizeof(bool));
  G.SummaryValues.reset(new std::byte[Bytes]);
  // The parentheses value-initialise each entry, so every value starts at 0 and every flag at
  // false.
  new (G.SummaryValues.get()) Extended[size_t(Count)]();
  new (G.SummaryValues.get() + size_t(Count) * sizeof(Extended)) bool[size_t(Count)]();
  G.SummaryValueCount = Count;
}

namespace {

// A value that a cell keeps in place: its 8 bytes, and whether it has such a form.
bool PackValue(const Variant& Value, int64_t& Int, double& Real) {
  // Strings and any other type return false, and their cell is boxed. Empty and Null keep Int 0,
  // and the cell's Type tells them apart.
  switch (Value.VarType()) {
    case varEmpty:
    case varNull:
      Int = 0;
      return true;
    case varSmallint:
    case varInteger:
    case varByte:
    case varInt64:
      Int = Value.AsInt64();
      return true;
    case varBoolean:
      Int = Value.AsBoolean();
      return true;
    case varCurrency:
      // The raw 64-bit form is kept, so Currency::FromRaw gives back the same amount exactly.
      Int = Value.AsCurrency().Raw();
      return true;
    case varSingle:
    case varDouble:
    case varDate:
      Real = Value.AsDouble();
      return true;
    default:
      return false;
  }
}

// The inverse of PackValue, keyed by the Type stored in the cell. The narrowing casts are exact
// because Int came from a value of that same type. varEmpty falls to the default Variant().
Variant UnpackValue(TVarType Type, int64_t Int, double Real) {
  switch (Type) {
    case varNull:
      return Null();
    case varSmallint:
      return Variant(int16_t(Int));
    case varInteger:
      return Variant(int(Int));
    case varByte:
      return Variant(uint8_t(Int));
    case varInt64:
      return Variant(static_cast<long long>(Int));
    case varBoolean:
      return Variant(Int != 0);
    case varCurrency:
      return Variant(Currency::FromRaw(Int));
    case varSingle:
      return Variant(float(Real));  // held as the float's double: exact
    case varDouble:
      return Variant(Real);
    case varDate:
      return Variant::FromDateTime(Real);
    default:
      return Variant();
  }
}

}  // namespace

// Never shrinks. Example: 3 records grown to 5 allocates 80 bytes, copies 48 bytes, sets two Empty
// records with flags 0, then frees the 48-byte block. The new block is made before the old one
// goes, so a raise leaves the node unchanged. With no records yet, FCells is null and Release
// returns at once.
void TzvDBGridNode::GrowCells(int Count) {
  static_assert(alignof(TCell) <= TzvDBGridNodePool::Step && sizeof(TCell) == 16);
  static_assert(std::is_trivially_copyable_v<TCell>);  // a box moves with its cell
  if (Count <= FCellCount) return;
  auto* Cells = static_cast<TCell*>(TzvDBGridNodePool::Of(this)->Allocate(sizeof(TCell) * size_t(Count)));
  if (FCellCount) std::memcpy(Cells, FCells, sizeof(TCell) * size_t(FCellCount));
  for (int I = FCellCount; I < Count; ++I) Cells[I] = TCell{{0}, varEmpty, 0, false};
  TzvDBGridNodePool::Release(FCells, sizeof(TCell) * size_t(FCellCount));
  FCells = Cells;
  FCellCount = Count;
}

// Int is zeroed with Boxed, so the cell no longer holds the freed pointer and reads as a zero of
// its Type.
void TzvDBGridNode::FreeBox(TCell& Cell) noexcept {
  if (!Cell.Boxed) return;
  Cell.Box->~TBox();
  TzvDBGridNodePool::Release(Cell.Box, sizeof(TBox));
  Cell.Boxed = false;
  Cell.Int = 0;
}

void TzvDBGridNode::FreeCells() noexcept {
  if (!FCells) return;
  for (int I = 0; I < FCellCount; ++I) FreeBox(FCells[I]);
  TzvDBGridNodePool::Release(FCells, sizeof(TCell) * size_t(FCellCount));
  FCells = nullptr;
  FCellCount = 0;
}

// An index must lie below both the text count and the record count; otherwise Data stays cleared
// and reads flags 0.
void TzvDBGridNode::GetNodeData(int ColumnIndex, TNodeVariantData& Data) const {
  Data.Clear();
  if (ColumnIndex < 0 || ColumnIndex >= CellTextCount() || ColumnIndex >= FCellCount) return;
  const TCell& Cell = FCells[ColumnIndex];
  Data.Flags = Cell.Flags;
  if (Cell.Boxed) {
    Data.Value = Cell.Box->Value;
    Data.LookupKey = Cell.Box->LookupKey;
  } else {
    Data.Value = UnpackValue(Cell.Type, Cell.Int, Cell.Real);
  }
}

void TzvDBGridNode::PrefetchNodeData(int ColumnIndex) const noexcept {
  if (ColumnIndex >= 0 && ColumnIndex < FCellCount) __builtin_prefetch(FCells + ColumnIndex);
  PrefetchCellTexts();
}

// A boxed cell, a cell without NodeDataValue, Empty and real types all give -1. Null gives 0 and
// leaves Value unwritten.
int TzvDBGridNode::WholeNodeValue(int ColumnIndex, int64_t& Value) const noexcept {
  if (ColumnIndex < 0 || ColumnIndex >= FCellCount || ColumnIndex >= CellTextCount()) return -1;
  const TCell& Cell = FCells[ColumnIndex];
  if (!(Cell.Flags & NodeDataValue) || Cell.Boxed) return -1;
  switch (Cell.Type) {
    case varNull: return 0;
    case varSmallint:
    case varInteger:
    case varByte:
    case varInt64: Value = Cell.Int; return 1;
    default: return -1;
  }
}

void TzvDBGridNode::SetNodeData(int ColumnIndex, const TNodeVariantData& Data) {
  StoreCell(ColumnIndex, Data.Flags, Data.Value, Data.LookupKey);
}

// NoKey is an Empty Variant, so a packable value is kept in place rather than boxed.
void TzvDBGridNode::SetNodeValue(int ColumnIndex, uint8_t Flags, const Variant& Value) {
  static const Variant NoKey;
  StoreCell(ColumnIndex, Flags, Value, NoKey);
}

// The empty text written past the end keeps the text count at least ColumnIndex + 1, which
// GetNodeData requires.
void TzvDBGridNode::StoreCell(int ColumnIndex, uint8_t Flags, const Variant& Value, const Variant& LookupKey) {
  if (ColumnIndex < 0) throw EListError("List index out of bounds (" + std::to_string(ColumnIndex) + ")");
  if (ColumnIndex >= CellTextCount()) SetCellText(ColumnIndex, std::string());
  GrowCells(ColumnIndex + 1);
  TCell Cell{{0}, Value.VarType(), Flags, false};
  int64_t Int = 0;
  double Real = 0;
  // A lookup key always forces a box, as does any value that PackValue cannot keep in place.
  if (LookupKey.IsEmpty() && PackValue(Value, Int, Real)) {
    if (Cell.Type == varSingle || Cell.Type == varDouble || Cell.Type == varDate)
      Cell.Real = Real;
    else
      Cell.Int = Int;
  } else {
    void* Block = TzvDBGridNodePool::Of(this)->Allocate(sizeof(TBox));
    // If copying the Variants raises, the block goes back to the pool and the old cell is
    // untouched.
    try {
      Cell.Box = new (Block) TBox{Value, LookupKey};
    } catch (...) {
      TzvDBGridNodePool::Release(Block, sizeof(TBox));
      throw;
    }
    Cell.Boxed = true;
  }
  // The old box is freed only after the new record is fully built, so a raise above leaves the
  // cell as it was.
  FreeBox(FCells[ColumnIndex]);
  FCells[ColumnIndex] = Cell;
}

// Example: 4 records, deleting index 1. A 3-record block is allocated, record 0 is copied, then
// records 2 and 3 become 1 and 2. The allocation comes first, so a raise changes nothing. Deleting
// the only record frees the block instead.
void TzvDBGridNode::DeleteNodeData(int ColumnIndex) {
  if (ColumnIndex < 0 || ColumnIndex >= FCellCount) return;
  if (FCellCount == 1) {
    FreeCells();
    return;
  }
  // A block's size is its count, so the records move to a smaller block.
  const int Count = FCellCount - 1;
  auto* Cells = static_cast<TCell*>(TzvDBGridNodePool::Of(this)->Allocate(sizeof(TCell) * size_t(Count)));
  FreeBox(FCells[ColumnIndex]);
  std::memcpy(Cells, FCells, sizeof(TCell) * size_t(ColumnIndex));
  std::memcpy(Cells + ColumnIndex, FCells + ColumnIndex + 1, sizeof(TCell) * size_t(Count - ColumnIndex));
  TzvDBGridNodePool::Release(FCells, sizeof(TCell) * size_t(FCellCount));
  FCells = Cells;
  FCellCount = Count;
}

// Example: From 1, To 3. Records 2 and 3 shift down to 1 and 2, and the moved record lands at 3.
// Missing records are first grown as Empty.
void TzvDBGridNode::MoveNodeData(int FromIndex, int ToIndex) {
  if (FromIndex < 0 || ToIndex < 0 || FromIndex == ToIndex) return;
  GrowCells(std::max(FromIndex, ToIndex) + 1);
  const TCell Moving = FCells[FromIndex];
  if (FromIndex < ToIndex)
    std::memmove(FCells + FromIndex, FCells + FromIndex + 1, sizeof(TCell) * size_t(ToIndex - FromIndex));
  else
    std::memmove(FCells + ToIndex + 1, FCells + ToIndex, sizeof(TCell) * size_t(FromIndex - ToIndex));
  FCells[ToIndex] = Moving;
}

size_t TzvDBGridNode::NodeDataBytes() const noexcept {
  size_t Bytes = FCells ? sizeof(TCell) * size_t(FCellCount) : 0;
  for (int I = 0; I < FCellCount; ++I)
    if (FCells[I].Boxed) Bytes += sizeof(TBox);
  return Bytes;
}

// Nodes of other classes read flags 0 and ignore writes.
void GetNodeData(TzvTreeListNode* Node, int ColumnIndex, TNodeVariantData& Data) {
  Data.Clear();
  if (auto* N = dynamic_cast<TzvDBGridNode*>(Node)) N->GetNodeData(ColumnIndex, Data);
}

void SetNodeData(TzvTreeListNode* Node, int ColumnIndex, const TNodeVariantData& Data) {
  if (auto* N = dynamic_cast<TzvDBGridNode*>(Node)) N->SetNodeData(ColumnIndex, Data);
}

// ---- data link ----

TzvGridDataLink::TzvGridDataLink(TCustomzvDBGrid* Grid) : FGrid(Grid) {}

TzvGridDataLink::~TzvGridDataLink() { ClearFields(); }

// Capacity goes 8, 16, 32 and so on, capped at MaxFieldCount; a full array at the cap raises
// before anything is stored. The new array is filled before the old one is deleted.
void TzvGridDataLink::AddField(const std::string& Name) {
  TDataSet* Set = DataSet();
  TField* Field = Set ? Set->FindField(Name) : nullptr;
  if (FFieldCount == FCapacity) {
    if (FCapacity >= MaxFieldCount) throw EOutOfResources("Too many fields for the grid's data link");
    int64_t NewCapacity = FCapacity == 0 ? 8 : int64_t(FCapacity) * 2;
    if (NewCapacity <= FFieldCount) NewCapacity = FFieldCount + 1;
    NewCapacity = std::min<int64_t>(NewCapacity, MaxFieldCount);
    int* Grown = new int[size_t(NewCapacity)];
    if (FFieldCount) std::memcpy(Grown, FFieldIndexes, sizeof(int) * size_t(FFieldCount));
    delete[] FFieldIndexes;
    FFieldIndexes = Grown;
    FCapacity = int(NewCapacity);
  }
  if (Field) {
    FFieldIndexes[FFieldCount] = Field->Index();
    Field->FreeNotification(FGrid);
  } else {
    FFieldIndexes[FFieldCount] = -1;
  }
  ++FFieldCount;
}

void TzvGridDataLink::ClearFields() {
  delete[] FFieldIndexes;
  FFieldIndexes = nullptr;
  FFieldCount = 0;
  FCapacity = 0;
}

// The stored index is checked against the dataset's current field count, since the fields may have
// changed since AddField.
TField* TzvGridDataLink::FieldByIndex(int Index) const {
  if (Index < 0 || Index >= FFieldCount || FFieldIndexes[Index] < 0) return nullptr;
  TDataSet* Set = DataSet();
  if (!Set || FFieldIndexes[Index] >= Set->FieldCount()) return nullptr;
  return Set->Fields()->Fields(FFieldIndexes[Index]);
}

void TzvGridDataLink::Reset() {
  if (FModified)
    RecordChanged(nullptr);
  else if (TDataSet* Set = DataSet())
    Set->Cancel();
}

// Both missed flags are cleared even when only one is acted on: a reload covers the scroll. A
// scroll is passed on only while active, with distance 0.
void TzvGridDataLink::Release() {
  if (!FHeld) return;
  FHeld = false;
  const bool Change = std::exchange(FMissedChange, false);
  const bool Scroll = std::exchange(FMissedScroll, false);
  if (Change)
    FGrid->DataLinkActiveChanged(Active());
  else if (Scroll && Active())
    FGrid->DataLinkDataSetScrolled(0);
}

void TzvGridDataLink::ActiveChanged() {
  if (FHeld) {
    FMissedChange = true;
    return;
  }
  FGrid->DataLinkActiveChanged(Active());
}

// FModified is cleared whether the change was passed on or only marked.
void TzvGridDataLink::DataSetChanged() {
  if (FHeld)
    FMissedChange = true;
  else
    FGrid->DataLinkDataSetChanged();
  FModified = false;
}

// The grid gets the distance negated.
void TzvGridDataLink::DataSetScrolled(int Distance) {
  if (FHeld) {
    FMissedScroll = true;
    return;
  }
  FGrid->DataLinkDataSetScrolled(-Distance);
}

// Focus requests made while held are dropped, not remembered for Release.
void TzvGridDataLink::FocusControl(TField*& Field) {
  if (!FHeld) FGrid->DataLinkFocusControl(Field);
}

// Outside buffer mode, the grid's LayoutChanged runs inside a group update that TScopeExit ends
// even when it raises, with FLayoutChanging set only for that scope. The base class is told only
// in buffer mode or while an outer group update is still open.
void TzvGridDataLink::LayoutChanged() {
  if (FHeld) {
    FMissedChange = true;
    return;
  }
  bool Buffer = FGrid->IsBufferMode();
  if (!Buffer) FGrid->BeginGroupUpdate();
  {
    TFlagScope Changing(FGrid->FLayoutChanging, true);
    TScopeExit CloseGroup([&] {
      if (!Buffer) FGrid->EndGroupUpdate();
    });
    FGrid->LayoutChanged();
  }
  if (Buffer || FGrid->GroupUpdateCount() > 0) TDataLink::LayoutChanged();
}

void TzvGridDataLink::RecordChanged(TField* Field) {
  if (FHeld)
    FMissedChange = true;
  else
    FGrid->DataLinkRecordChanged(Field);
  FModified = false;
}

// A modified editor is hidden, and the flag is cleared either way.
void TzvGridDataLink::UpdateData() {
  if (FModified) FGrid->HideEditor();
  FModified = false;
}
