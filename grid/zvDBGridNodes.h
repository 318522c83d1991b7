#pragma once
// The grid's record and group nodes with their per-cell value records and the grid's data link (included by
// grid/zvDBGrid.h).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "grid/zvDBGridNodePool.h"
#include "grid/zvDBTreeListControl.h"
#include "platform/base/Collection.h"

class TCustomzvDBGrid;

// ---- nodes ----

// One cell's typed values: bit 0 of Flags, Value holds the field's value; bit 1, LookupKey holds the value
// of the key field of a lookup field.
struct TNodeVariantData {
  uint8_t Flags = 0;
  Variant Value;
  Variant LookupKey;

  // Empties the record where it stands; assigning a whole new record leaves GCC (optimising, with the
  // sanitizers) unsure of the values it moves and warning of uninitialised reads.
  void Clear() {
    Flags = 0;
    VarClear(Value);
    VarClear(LookupKey);
  }
};
inline constexpr uint8_t NodeDataValue = 1, NodeDataLookupKey = 2;


// The common base of the data-aware nodes.
class TzvDBTreeListControlNode : public TzvTreeListTextNode {
  ZV_CLASS(TzvDBTreeListControlNode, TzvTreeListTextNode)
  using TzvTreeListTextNode::TzvTreeListTextNode;
};

// A record row (the record's texts, typed values, key, position and preview text) or a group row (the
// grouping value, the first record's key and position, and the group's summaries). Made in its grid's
// pool only (CreateNode), its cell records beside it.
class TzvDBGridNode : public TzvDBTreeListControlNode {
  ZV_CLASS(TzvDBGridNode, TzvDBTreeListControlNode)
  explicit TzvDBGridNode(TCustomzvTreeList* AOwner);
  ~TzvDBGridNode() override;

  static void* operator new(std::size_t Size, TzvDBGridNodePool& Pool);
  // For a constructor that raises.
  static void operator delete(void* Node, TzvDBGridNodePool& Pool) noexcept;
  static void operator delete(void* Node, std::size_t Size) noexcept;

  const Variant& Key() const noexcept { return FKey; }
  void SetKey(const Variant& Value) { FKey = Value; }
  // The group fields live in a block made on the first write that needs it, so a record node does not
  // carry them: a node without the block reads a Null group value (a record's).
  const Variant& GroupValue() const noexcept;
  void SetGroupValue(const Variant& Value);
  Extended GroupSummary() const noexcept { return FGroup ? FGroup->Summary : 0; }
  bool GroupSummarySet() const noexcept { return FGroup && FGroup->SummarySet; }
  void SetGroupSummary(Extended Value, bool IsSet);
  // Made on the first non-empty write, since most grids show no preview.
  const std::string& PreviewText() const noexcept;
  void SetPreviewText(const std::string& Value);
  int RecordIndex() const noexcept { return FRecordIndex; }
  void SetRecordIndex(int Value) noexcept { FRecordIndex = Value; }
  // The group node's summary entries, one per summary item: a value and whether it holds one. Count zeroed
  // entries are made on the first call; the values lie in one block with their flags after them, so an
  // entry takes no padding.
  bool HasSummaryValues() const noexcept { return FGroup && FGroup->SummaryValues; }
  int SummaryValueCount() const noexcept { return HasSummaryValues() ? FGroup->SummaryValueCount : 0; }
  void AllocSummaryValues(int Count);
  void FreeSummaryValues() noexcept {
    if (FGroup) FGroup->SummaryValues.reset(), FGroup->SummaryValueCount = 0;
  }
  // Index must lie below SummaryValueCount.
  Extended& SummaryValue(int Index) const noexcept {
    return reinterpret_cast<Extended*>(FGroup->SummaryValues.get())[Index];
  }
  bool& SummaryValueSet(int Index) const noexcept {
    return reinterpret_cast<bool*>(FGroup->SummaryValues.get() +
                                   size_t(FGroup->SummaryValueCount) * sizeof(Extended))[Index];
  }

  // The cell records by absolute column, kept beside the texts: an index without a record reads flags 0.
  void GetNodeData(int ColumnIndex, TNodeVariantData& Data) const;
  void SetNodeData(int ColumnIndex, const TNodeVariantData& Data);
  // SetNodeData without a lookup key: a fill writes a value per cell without making a record of it.
  void SetNodeValue(int ColumnIndex, uint8_t Flags, const Variant& Value);
  bool HasNodeData(int ColumnIndex) const noexcept { return ColumnIndex >= 0 && ColumnIndex < FCellCount; }
  // The cells follow the texts: a deleted column's cell goes and the later ones move down; a moved one moves.
  void DeleteNodeData(int ColumnIndex);
  void MoveNodeData(int FromIndex, int ToIndex);
  int NodeDataCount() const noexcept { return FCellCount; }
  // Makes room for Count cell records at once (a fill writes one per column).
  void ReserveNodeData(int Count) { GrowCells(Count); }
  // Bytes the cell records take (for the memory measurements).
  size_t NodeDataBytes() const noexcept;
  // The value GetNodeData would give when it is a whole number or Null kept in place, read without a
  // Variant (a sort reads a million): 1 a whole number in Value, 0 Null, -1 anything else.
  int WholeNodeValue(int ColumnIndex, int64_t& Value) const noexcept;
  // Asks the memory for the cell record and the texts' count early, ahead of a WholeNodeValue.
  void PrefetchNodeData(int ColumnIndex) const noexcept;

 protected:
  // The texts' block lies in the node's pool, with the other nodes' texts: a million of them from the
  // heap cost its bookkeeping and a fault per small page.
  void* AllocateTexts(size_t Size) override;
  void FreeTexts(void* Block, size_t Size) noexcept override;

 private:
  // A cell record as kept, 16 bytes: a number, date, Boolean or Null value in place; any other value, and
  // every record with a lookup key, in a box. A million rows of a few columns are mostly numbers.
  struct TBox {
    Variant Value;
    Variant LookupKey;
  };
  struct TCell {
    union {
      int64_t Int;
      double Real;
      TBox* Box;
    };
    TVarType Type;  // of the value in place
    uint8_t Flags;
    bool Boxed;
  };
  struct TGroupData {
    // Null, as read before the block was made.
    Variant Value = Null();
    Extended Summary = 0;
    bool SummarySet = false;
    int SummaryValueCount = 0;
    std::unique_ptr<std::byte[]> SummaryValues;
  };
  void StoreCell(int ColumnIndex, uint8_t Flags, const Variant& Value, const Variant& LookupKey);
  void GrowCells(int Count);
  void FreeCells() noexcept;
  void FreeBox(TCell& Cell) noexcept;
  TGroupData& Group();

  Variant FKey;
  int FRecordIndex = 0;
  int FCellCount = 0;
  std::unique_ptr<TGroupData> FGroup;
  std::unique_ptr<std::string> FPreviewText;
  // FCellCount records in the node's pool.
  TCell* FCells = nullptr;
};

void GetNodeData(TzvTreeListNode* Node, int ColumnIndex, TNodeVariantData& Data);
void SetNodeData(TzvTreeListNode* Node, int ColumnIndex, const TNodeVariantData& Data);

// ---- data link ----

class TzvGridDataLink : public TDataLink {
  ZV_CLASS(TzvGridDataLink, TDataLink)
  explicit TzvGridDataLink(TCustomzvDBGrid* Grid);
  ~TzvGridDataLink() override;

  static constexpr int MaxFieldCount = 0x0FFFFFFF;

  TCustomzvDBGrid* Grid() const noexcept { return FGrid; }
  // Looks the field up; stores its Index (and asks it to tell the grid when freed), or -1 when not found.
  void AddField(const std::string& Name);
  void ClearFields();
  TField* FieldByIndex(int Index) const;
  int FieldCount() const noexcept { return FFieldCount; }
  int Capacity() const noexcept { return FCapacity; }
  // The stored dataset index of entry Index (unchecked range: callers iterate FieldCount).
  int FieldIndex(int Index) const noexcept { return FFieldIndexes[Index]; }
  bool Modified() const noexcept { return FModified; }
  void SetModified() noexcept { FModified = true; }
  // Esc: a changed editor shows the field again; an unchanged one cancels the dataset.
  void Reset();
  // While held, the grid does not follow its dataset: what would reload or refresh it only marks it out of
  // date, so a grid nobody sees costs a change of the table nothing. Release catches up: one reload when
  // anything was missed, else the focused row found for a current record that moved.
  void Hold() noexcept { FHeld = true; }
  void Release();
  bool Held() const noexcept { return FHeld; }
  bool OutOfDate() const noexcept { return FMissedChange; }
  // A reload asked for while held.
  void MissChange() noexcept { FMissedChange = true; }

 protected:
  void ActiveChanged() override;
  void DataSetChanged() override;
  void DataSetScrolled(int Distance) override;
  void FocusControl(TField*& Field) override;
  void EditingChanged() override {}
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void UpdateData() override;

 private:
  TCustomzvDBGrid* FGrid;
  int FFieldCount = 0;
  int* FFieldIndexes = nullptr;
  int FCapacity = 0;
  bool FModified = false;
  bool FHeld = false;
  bool FMissedChange = false;
  bool FMissedScroll = false;
};
