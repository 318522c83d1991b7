#pragma once
// A grid test with columns of the kinds, and the user's ways into a cell.

#include "grid/zvGrClms.h"
#include "platform/win/Input.h"
#include "tests/grid/GridFixture.h"

class ColumnKindsTest : public GridTest {
 protected:
  template <class C>
  C* Add(const std::string& FieldName) {
    auto* Column = static_cast<C*>(Grid->CreateNamedColumn(C::StaticClass(), Form));
    Column->SetFieldName(FieldName);
    return Column;
  }
  TPoint CellCenter(int Row, int VisibleColumn) {
    TRect R{};
    Grid->GetCellRect(Grid->Node(Row), VisibleColumn, R);
    return Grid->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  TRect CellRect(int Row, int VisibleColumn) {
    TRect R{};
    Grid->GetCellRect(Grid->Node(Row), VisibleColumn, R);
    TPoint P = Grid->ClientToScreen({R.Left, R.Top});
    return {P.X, P.Y, P.X + R.Width(), P.Y + R.Height()};
  }
  // Clicks the cell, waits out the double-click time and presses F2.
  void StartEditing(int Row, int VisibleColumn) {
    Grid->SetFocus();
    Pump();
    ClickCell(Row, VisibleColumn);
    THeadless::RunFor(GetDoubleClickTime() + 10);
    Pump();
    Key(VK_F2);
  }
  void ClickCell(int Row, int VisibleColumn) {
    TPoint P = CellCenter(Row, VisibleColumn);
    THeadless::Click(P.X, P.Y);
    Pump();
  }
  static void Key(UINT VirtualKey, UINT Modifiers = 0) {
    THeadless::KeyPress(VirtualKey, Modifiers);
    Pump();
  }
};
