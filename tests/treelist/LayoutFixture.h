/*
 * Declares the band and column geometry as plain vectors and answers every band, column and
 * header-row query of the tree list engine from them, so a test sets a layout with Declare and
 * lets LayoutChanged rerun the sizing arithmetic. Out-of-range band or column indexes read as 0,
 * -1, false or one line instead of touching the vectors. A column's header row and its place in
 * that row come from RowColumns, which collects shown columns in declaration order. The width
 * setters and scaling calls append a line to Log before changing anything, so a test can check
 * what the engine asked for even when a minimum width or a non-sizable column changes what is
 * stored. Preview text, image index and state index are the same for every node.
 */
#pragma once
// A tree list whose bands and columns come from a declared layout, recording what the sizing
// arithmetic gives back to them.

#include <string>
#include <vector>

#include "TreeListFixture.h"

// A band of the declaration; Fixed is read only on the first band (-1 makes it left fixed) and on
// the last (1 makes it right fixed), so a middle band's value has no effect.
struct TBandDecl {
  int Width = 100;
  int MinWidth = 0;
  bool Sizable = true;
  int Fixed = 0;  // -1 left, 1 right
};

// A column placed by Band and Row; its position within that header row is its rank among the shown
// columns of the same band and row, in declaration order.
struct TColumnDecl {
  int Band = 0;
  int Row = 0;
  int Width = 50;
  int MinWidth = 0;
  bool Sizable = true;
  int MaxLines = 1;
  bool Shown = true;
};

class TLayoutTreeList : public TTestTreeList {
  ZV_CLASS(TLayoutTreeList, TTestTreeList)
  using TTestTreeList::TTestTreeList;

  std::vector<TBandDecl> DeclBands;
  std::vector<TColumnDecl> DeclColumns;
  // Header panel rows; a band whose columns use fewer of them reports fewer rows from
  // GetBandHeaderRowCount.
  int PanelRows = 1;
  std::vector<int> FooterLevels;  // levels that have row footers
  std::vector<std::string> Log;   // what the sizing operations set, in order
  int StateIndex = -1;            // of every node
  int ImageIndex = -1;            // of every node

  std::string Preview;            // of every node

  std::string GetPreviewText(TzvTreeListNode*) override { return Preview; }
  int GetNodeImageIndex(TzvTreeListNode*) override { return ImageIndex; }
  int GetNodeStateIndex(TzvTreeListNode*) override { return StateIndex; }

  // Re-runs the layout pass after the declaration changed.
  void Declare(std::vector<TBandDecl> B, std::vector<TColumnDecl> C, int Rows = 1) {
    DeclBands = std::move(B);
    DeclColumns = std::move(C);
    PanelRows = Rows;
    LayoutChanged();
  }

  // The declared bands are all visible, so the visible and the total counts are the same.
  int GetVisibleBandCount() override { return int(DeclBands.size()); }
  int GetBandCount() override { return int(DeclBands.size()); }
  int GetBandWidth(int B) override { return GetVisibleBandWidth(B); }
  int GetVisibleBandWidth(int B) override { return ValidBand(B) ? DeclBands[size_t(B)].Width : 0; }
  int GetVisibleBandMinWidth(int B) override { return ValidBand(B) ? DeclBands[size_t(B)].MinWidth : 0; }
  bool IsBandSizable(int B) override { return ValidBand(B) && DeclBands[size_t(B)].Sizable; }
  // Only the first band can be left fixed and only the last right fixed: bands {-1}, {}, {}, {1}
  // give 0 here and 3 below, and a single band marked 1 is the right fixed band at index 0.
  int GetLeftFixedBandIndex() override { return !DeclBands.empty() && DeclBands.front().Fixed < 0 ? 0 : -1; }
  int GetRightFixedBandIndex() override {
    return !DeclBands.empty() && DeclBands.back().Fixed > 0 ? int(DeclBands.size()) - 1 : -1;
  }
  int GetTotalColumnCount() override { return int(DeclColumns.size()); }
  bool IsColumnShown(int C) override { return ValidColumn(C) && DeclColumns[size_t(C)].Shown; }
  int GetHeaderPanelRowCount() override { return PanelRows; }
  int GetHeaderRowColumnCount(int B, int Row) override { return int(RowColumns(B, Row).size()); }
  int GetHeaderRowColumn(int B, int Row, int Position) override {
    auto Ids = RowColumns(B, Row);
    return Position >= 0 && Position < int(Ids.size()) ? Ids[size_t(Position)] : -1;
  }
  // Counts the panel rows holding at least one shown column of band B: a band whose only column
  // sits in row 0 of a three-row panel reports 1.
  int GetBandHeaderRowCount(int B) override {
    int Rows = 0;
    for (int R = 0; R < PanelRows; ++R) Rows += !RowColumns(B, R).empty();
    return Rows;
  }
  int GetColumnBandIndex(int C) override { return ValidColumn(C) ? DeclColumns[size_t(C)].Band : -1; }
  int GetColumnRowIndex(int C) override { return ValidColumn(C) ? DeclColumns[size_t(C)].Row : 0; }
  // The column's rank among the shown columns of its band and row; a hidden column is not in that
  // list and reads as 0.
  int GetColumnColIndex(int C) override {
    if (!ValidColumn(C)) return 0;
    auto Ids = RowColumns(DeclColumns[size_t(C)].Band, DeclColumns[size_t(C)].Row);
    for (size_t I = 0; I < Ids.size(); ++I)
      if (Ids[I] == C) return int(I);
    return 0;
  }
  int GetColumnWidth(int C) override { return ValidColumn(C) ? DeclColumns[size_t(C)].Width : 0; }
  int GetColumnMinWidth(int C) override {
    if (!ValidColumn(C)) return 0;
    // A column that is not sizable reports its own width as its minimum, so sizing can never
    // shrink it.
    return DeclColumns[size_t(C)].Sizable ? DeclColumns[size_t(C)].MinWidth : DeclColumns[size_t(C)].Width;
  }
  bool IsColumnSizable(int C) override { return ValidColumn(C) && DeclColumns[size_t(C)].Sizable; }
  int GetColumnHeaderMaxLineCount(int C) override { return ValidColumn(C) ? DeclColumns[size_t(C)].MaxLines : 1; }
  bool HasRowFooter(int Level) override {
    for (int L : FooterLevels)
      if (L == Level) return true;
    return false;
  }

  void SetVisibleBandWidth(int B, int Width) override {
    // The requested width is logged before clamping: asking 30 of a band with MinWidth 50 logs
    // "band 0=30" yet stores 50; an invalid index is logged and ignored.
    Log.push_back("band " + std::to_string(B) + "=" + std::to_string(Width));
    if (ValidBand(B)) DeclBands[size_t(B)].Width = std::max(Width, DeclBands[size_t(B)].MinWidth);
  }
  void SetColumnWidth(int C, int Width) override {
    // A non-sizable column logs the request but keeps its width.
    Log.push_back("column " + std::to_string(C) + "=" + std::to_string(Width));
    if (ValidColumn(C) && DeclColumns[size_t(C)].Sizable)
      DeclColumns[size_t(C)].Width = std::max(Width, DeclColumns[size_t(C)].MinWidth);
  }
  // Scaling of hidden bands and columns, and the band and panel row changes below, are only
  // recorded, never applied to the declaration.
  void ScaleHiddenBands(int Numerator, int Denominator) override {
    Log.push_back("hidden bands " + std::to_string(Numerator) + "/" + std::to_string(Denominator));
  }
  void ScaleHiddenColumns(int B, int Numerator, int Denominator) override {
    Log.push_back("hidden columns " + std::to_string(B) + " " + std::to_string(Numerator) + "/" +
                  std::to_string(Denominator));
  }
  void ChangeBandRowCount(int Value) override { Log.push_back("band rows " + std::to_string(Value)); }
  void ChangeHeaderPanelRowCount(int Value) override { Log.push_back("header rows " + std::to_string(Value)); }

 private:
  bool ValidBand(int B) const { return B >= 0 && B < int(DeclBands.size()); }
  bool ValidColumn(int C) const { return C >= 0 && C < int(DeclColumns.size()); }
  // Linear scan over all declared columns, keeping the shown ones of band B and row Row in
  // declaration order.
  std::vector<int> RowColumns(int B, int Row) const {
    std::vector<int> Ids;
    for (size_t I = 0; I < DeclColumns.size(); ++I)
      if (DeclColumns[I].Shown && DeclColumns[I].Band == B && DeclColumns[I].Row == Row) Ids.push_back(int(I));
    return Ids;
  }
};
