// TMemDataSet: rows in memory.

#include "platform/db/MemDataSet.h"

#include <algorithm>

#include "platform/base/Format.h"

std::vector<TMemDataSet::TDefShape> TMemDataSet::CurrentShape() const {
  std::vector<TDefShape> Shape;
  for (int I = 0; I < FieldDefs()->Count(); ++I) {
    TFieldDef* D = FieldDefs()->Items(I);
    Shape.push_back({D->Name(), D->DataType(), D->Size()});
  }
  return Shape;
}

void TMemDataSet::InternalOpen() {
  if (FieldDefs()->Count() == 0) DatabaseError(Format("%s: No fields defined", {Name()}));
  std::vector<TDefShape> Shape = CurrentShape();
  if (Shape != FShape) {
    FShape = std::move(Shape);
    FRows.clear();
    FAlive.clear();
    FOrder.clear();
    FPositions.clear();
    FPositionsValid = true;
  }
}

void TMemDataSet::CheckRow(TRowId Row) const {
  if (Row >= FRows.size() || !FAlive[Row]) DatabaseError(Format("%s: Record/key deleted", {Name()}));
}

TDataSet::TRowId TMemDataSet::InternalRowAt(int Position) {
  if (Position < 0 || size_t(Position) >= FOrder.size()) ListIndexError(Position);
  return FOrder[size_t(Position)];
}

int TMemDataSet::InternalPositionOf(TRowId Row) {
  if (Row >= FRows.size() || !FAlive[Row]) return -1;
  if (!FPositionsValid) {
    FPositions.assign(FRows.size(), -1);
    for (size_t P = 0; P < FOrder.size(); ++P) FPositions[FOrder[P]] = int(P);
    FPositionsValid = true;
  }
  return FPositions[Row];
}

void TMemDataSet::InternalReadRow(TRowId Row, std::vector<Variant>& Values) {
  CheckRow(Row);
  const std::vector<Variant>& Stored = FRows[Row];
  std::copy(Stored.begin(), Stored.end(), Values.begin());
}

TDataSet::TRowId TMemDataSet::InternalInsertRow(const std::vector<Variant>& Values, int Position) {
  auto Row = TRowId(FRows.size());
  FRows.push_back(Values);
  FAlive.push_back(true);
  if (Position < 0 || size_t(Position) >= FOrder.size()) {
    FOrder.push_back(Row);
    if (FPositionsValid) FPositions.push_back(int(FOrder.size() - 1));
  } else {
    FOrder.insert(FOrder.begin() + Position, Row);
    FPositions.push_back(-1);
    FPositionsValid = false;
  }
  return Row;
}

void TMemDataSet::InternalUpdateRow(TRowId Row, const std::vector<Variant>& Values) {
  CheckRow(Row);
  FRows[Row] = Values;
}

void TMemDataSet::InternalDeleteRow(TRowId Row) {
  int P = InternalPositionOf(Row);
  CheckRow(Row);
  FOrder.erase(FOrder.begin() + P);
  FRows[Row].clear();
  FRows[Row].shrink_to_fit();
  FAlive[Row] = false;
  FPositionsValid = false;
}
