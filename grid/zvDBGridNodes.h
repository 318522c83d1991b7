#pragma once
// The grid's record and group nodes with their per-cell value records, the grid's data link, and the
// summary group collections the grid publishes (included by grid/zvDBGrid.h).

#include <cstdint>
#include <memory>
#include <string>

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
};
inline constexpr uint8_t NodeDataValue = 1, NodeDataLookupKey = 2;

// One entry of a group node's summary array.
struct TzvSummaryValue {
  Extended Value = 0;
  bool ValueSet = false;
};

// The common base of the data-aware nodes.
class TzvDBTreeListControlNode : public TzvTreeListTextNode {
  ZV_CLASS(TzvDBTreeListControlNode, TzvTreeListTextNode)
  using TzvTreeListTextNode::TzvTreeListTextNode;
};

// A record row (the record's texts, typed values, key, position and preview text) or a group row (the
// grouping value, the first record's key and position, and the group's summaries).
class TzvDBGridNode : public TzvDBTreeListControlNode {
  ZV_CLASS(TzvDBGridNode, TzvDBTreeListControlNode)
  explicit TzvDBGridNode(TCustomzvTreeList* AOwner);
  ~TzvDBGridNode() override;

  const Variant& Key() const noexcept { return FKey; }
  void SetKey(const Variant& Value) { FKey = Value; }
  const Variant& GroupValue() const noexcept { return FGroupValue; }
  void SetGroupValue(const Variant& Value) { FGroupValue = Value; }
  Extended GroupSummary() const noexcept { return FGroupSummary; }
  bool GroupSummarySet() const noexcept { return FGroupSummarySet; }
  void SetGroupSummary(Extended Value, bool IsSet) noexcept { FGroupSummary = Value, FGroupSummarySet = IsSet; }
  const std::string& PreviewText() const noexcept { return FPreviewText; }
  void SetPreviewText(const std::string& Value) { FPreviewText = Value; }
  int RecordIndex() const noexcept { return FRecordIndex; }
  void SetRecordIndex(int Value) noexcept { FRecordIndex = Value; }
  // The group node's summary entries: Count zeroed entries are made on the first call.
  TzvSummaryValue* SummaryValues() const noexcept { return FSummaryValues.get(); }
  TzvSummaryValue* AllocSummaryValues(int Count);
  void FreeSummaryValues() noexcept { FSummaryValues.reset(); }

  // The cell records by absolute column, kept beside the texts: an index without a record reads flags 0.
  void GetNodeData(int ColumnIndex, TNodeVariantData& Data) const;
  void SetNodeData(int ColumnIndex, const TNodeVariantData& Data);
  bool HasNodeData(int ColumnIndex) const noexcept { return ColumnIndex >= 0 && ColumnIndex < FCellCount; }
  // The cells follow the texts: a deleted column's cell goes and the later ones move down; a moved one moves.
  void DeleteNodeData(int ColumnIndex);
  void MoveNodeData(int FromIndex, int ToIndex);
  int NodeDataCount() const noexcept { return FCellCount; }
  // Makes room for Count cell records at once (a fill writes one per column).
  void ReserveNodeData(int Count) { GrowCells(Count); }
  // Heap bytes the cell records take (for the memory measurements).
  size_t NodeDataBytes() const noexcept;

 private:
  // A cell record as kept: the lookup key lives apart, since only lookup fields have one.
  struct TCell {
    Variant Value;
    std::unique_ptr<Variant> LookupKey;
    uint8_t Flags = 0;
  };
  void GrowCells(int Count);

  Variant FKey;
  Variant FGroupValue;
  Extended FGroupSummary = 0;
  bool FGroupSummarySet = false;
  int FRecordIndex = 0;
  int FCellCount = 0;
  std::string FPreviewText;
  std::unique_ptr<TzvSummaryValue[]> FSummaryValues;
  std::unique_ptr<TCell[]> FCells;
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
};

// ---- summary groups (their sums and texts come with the summaries) ----

class TzvDBGridSummaryItem : public TCollectionItem {
  ZV_CLASS(TzvDBGridSummaryItem, TCollectionItem)
  using TCollectionItem::TCollectionItem;
  static void Publish(TPropertyList& L);
  void Assign(TPersistent* Source) override;

  const std::string& ColumnName() const noexcept { return FColumnName; }
  void SetColumnName(const std::string& Value);
  TzvSummaryType SummaryType() const noexcept { return FSummaryType; }
  void SetSummaryType(TzvSummaryType Value);
  const std::string& SummaryField() const noexcept { return FSummaryField; }
  void SetSummaryField(const std::string& Value);
  const std::string& SummaryFormat() const noexcept { return FSummaryFormat; }
  void SetSummaryFormat(const std::string& Value);
  TField* Field() const noexcept { return FField; }
  void SetField(TField* Value) noexcept { FField = Value; }

  TzvSummaryEvent OnSummary;

 private:
  std::string FColumnName;
  TzvSummaryType FSummaryType = cstNone;
  std::string FSummaryField;
  std::string FSummaryFormat;
  TField* FField = nullptr;
};

class TzvDBGridSummaryItems : public TCollection {
  ZV_CLASS(TzvDBGridSummaryItems, TCollection)
  explicit TzvDBGridSummaryItems(TzvDBGridSummaryGroup* Group);
  TPersistent* GetOwner() override;
  TzvDBGridSummaryGroup* Group() const noexcept { return FGroup; }
  TzvDBGridSummaryItem* Items(int Index) const { return static_cast<TzvDBGridSummaryItem*>(TCollection::Items(Index)); }

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TzvDBGridSummaryGroup* FGroup;
};

class TzvDBGridSummaryGroup : public TCollectionItem {
  ZV_CLASS(TzvDBGridSummaryGroup, TCollectionItem)
  explicit TzvDBGridSummaryGroup(TCollection* Collection);
  ~TzvDBGridSummaryGroup() override;
  static void Publish(TPropertyList& L);
  void Assign(TPersistent* Source) override;

  const std::string& BeginSummaryText() const noexcept { return FBeginSummaryText; }
  void SetBeginSummaryText(const std::string& Value) { FBeginSummaryText = Value; }
  const std::string& EndSummaryText() const noexcept { return FEndSummaryText; }
  void SetEndSummaryText(const std::string& Value) { FEndSummaryText = Value; }
  bool DefaultGroup() const noexcept { return FDefaultGroup; }
  void SetDefaultGroup(bool Value) { FDefaultGroup = Value; }
  TzvDBGridSummaryItems* SummaryItems() const noexcept { return FSummaryItems; }
  void SetSummaryItems(TzvDBGridSummaryItems* Value) { FSummaryItems->Assign(Value); }
  const std::string& Name() const noexcept { return FName; }
  void SetName(const std::string& Value);
  TCustomzvDBGrid* Grid() const;

  TNotifyEvent OnNameChanged;

 private:
  std::string FBeginSummaryText;
  std::string FEndSummaryText;
  bool FDefaultGroup = false;
  TzvDBGridSummaryItems* FSummaryItems = nullptr;
  std::string FName;
};

class TzvDBGridSummaryGroups : public TCollection {
  ZV_CLASS(TzvDBGridSummaryGroups, TCollection)
  explicit TzvDBGridSummaryGroups(TCustomzvDBGrid* Grid);
  TPersistent* GetOwner() override;
  TCustomzvDBGrid* Grid() const noexcept { return FGrid; }
  TzvDBGridSummaryGroup* Items(int Index) const {
    return static_cast<TzvDBGridSummaryGroup*>(TCollection::Items(Index));
  }

 protected:
  void Update(TCollectionItem* Item) override;

 private:
  TCustomzvDBGrid* FGrid;
};
