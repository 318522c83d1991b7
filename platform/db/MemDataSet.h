#pragma once
// TMemDataSet: a dataset whose rows live in memory, in the order they were inserted (Insert puts a row
// in front of the current one, Append at the end). Its FieldDefs are given in code before Open; the rows
// stay while it is closed and are dropped when it opens with different definitions.

#include <cstdint>
#include <vector>

#include "platform/db/DataSet.h"

class TMemDataSet : public TDataSet {
  ZV_CLASS(TMemDataSet, TDataSet)
  explicit TMemDataSet(TComponent* AOwner) : TDataSet(AOwner) {}

 protected:
  void InternalOpen() override;
  void InternalClose() override {}
  int InternalRowCount() override { return int(FOrder.size()); }
  TRowId InternalRowAt(int Position) override;
  int InternalPositionOf(TRowId Row) override;
  void InternalReadRow(TRowId Row, std::vector<Variant>& Values) override;
  TRowId InternalInsertRow(const std::vector<Variant>& Values, int Position) override;
  void InternalUpdateRow(TRowId Row, const std::vector<Variant>& Values) override;
  void InternalDeleteRow(TRowId Row) override;
  // The rows change only through the operations above.
  bool StampsRows() const override { return true; }

 private:
  struct TDefShape {
    std::string Name;
    TFieldType DataType;
    int Size;
    bool operator==(const TDefShape&) const = default;
  };
  std::vector<TDefShape> CurrentShape() const;
  void CheckRow(TRowId Row) const;

  std::vector<TDefShape> FShape;
  std::vector<std::vector<Variant>> FRows;  // by row id; a deleted row is empty
  std::vector<bool> FAlive;
  std::vector<TRowId> FOrder;
  std::vector<int> FPositions;  // by row id; rebuilt after a change in the middle
  bool FPositionsValid = true;
};
