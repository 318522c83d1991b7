#pragma once
// A grid over twenty records with groups, ties, empty grouping values, dates and repeated keys of
// their own, and a way to read the tree the grid built as text.

#include <string>

#include "GridFixture.h"

class GroupTest : public GridTest {
 protected:
  // "Items": Id (key), City (repeated, two empty), Qty (ties), Day (dates), Name (mixed case); 20 rows.
  void MakeGroupData();
  // A grid over Items loading every record, with columns Id, City, Qty, Day, Name.
  TTestGrid* MakeGroupGrid(int Width = 500, int Height = 300);
  TzvDBTreeListColumn* Col(const std::string& FieldName) { return Grid->ColumnByFieldName(FieldName); }
  // The tree as text: a group row is its value (Null "-") followed by its children in brackets, a record
  // row its Id; siblings are separated by spaces.
  std::string Shape();
  static std::string Shape(TzvTreeListNode* Node);
  // The record Ids in tree order.
  std::string Ids();
  // Injected input in the grid's client coordinates.
  void Press(int X, int Y);
  void Release(int X, int Y);
  void MoveTo(int X, int Y);
  // A click, with Shift held when asked.
  void Click(int X, int Y, bool Shift = false);
  void Drag(TPoint From, TPoint To);
  TPoint Screen(int X, int Y);
  int Reloads = 0;
};
