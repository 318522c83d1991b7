#pragma once
// A fresh window server and application per test, and a tree list that keeps plain nodes with texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/vcl/Forms.h"
#include "treelist/zvTL.h"

// Keeps texts per node and counts paints.
class TTestTreeList : public TCustomzvTreeList {
  ZV_CLASS(TTestTreeList, TCustomzvTreeList)
  using TCustomzvTreeList::TCustomzvTreeList;

  TzvTreeListNode* CreateNode() override { return New<TzvTreeListNode>(this); }
  int GetNodeImageIndex(TzvTreeListNode*) override { return 0; }
  int GetNodeSelectedIndex(TzvTreeListNode*) override { return -1; }
  int GetNodeStateIndex(TzvTreeListNode*) override { return -1; }
  Variant GetNodeValue(TzvTreeListNode* Node, int Column) override { return Variant(GetNodeText(Node, Column)); }
  std::string GetNodeText(TzvTreeListNode* Node, int Column) override { return Texts[{Node, Column}]; }
  void SetNodeImageIndex(TzvTreeListNode*, int) override {}
  void SetNodeSelectedIndex(TzvTreeListNode*, int) override {}
  void SetNodeStateIndex(TzvTreeListNode*, int) override {}
  void SetNodeText(TzvTreeListNode* Node, int Column, const std::string& Text) override {
    Texts[{Node, Column}] = Text;
  }
  void SetNodeValue(TzvTreeListNode* Node, int Column, const Variant& Value) override {
    SetNodeText(Node, Column, Value.AsString());
  }
  std::string GetCellText(TzvTreeListNode* Node, int Column) override { return GetNodeText(Node, Column); }

  // A declared layout: every band visible; columns in a band's header row in declaration order.
  struct TBand {
    int Width = 100;
  };
  struct TColumn {
    int Band = 0;
    int Row = 0;
    int Width = 100;
    bool Shown = true;
  };
  std::vector<TBand> Bands;
  std::vector<TColumn> Columns;
  // One band holding Count columns of Width each in one header row.
  void SetColumns(int Count, int Width = 100) {
    Bands.assign(1, TBand{Width * Count});
    Columns.assign(size_t(Count), TColumn{0, 0, Width, true});
  }
  int GetBandCount() override { return int(Bands.size()); }
  int GetVisibleBandCount() override { return int(Bands.size()); }
  int GetBandWidth(int Band) override { return Bands.at(size_t(Band)).Width; }
  int GetVisibleBandWidth(int Band) override { return Bands.at(size_t(Band)).Width; }
  int GetTotalColumnCount() override { return int(Columns.size()); }
  bool IsColumnShown(int Column) override { return Columns.at(size_t(Column)).Shown; }
  int GetColumnBandIndex(int Column) override { return Columns.at(size_t(Column)).Band; }
  int GetColumnRowIndex(int Column) override { return Columns.at(size_t(Column)).Row; }
  int GetColumnWidth(int Column) override { return Columns.at(size_t(Column)).Width; }
  int GetColumnColIndex(int Column) override {
    const TColumn& C = Columns.at(size_t(Column));
    for (int P = 0, N = GetHeaderRowColumnCount(C.Band, C.Row); P < N; ++P)
      if (GetHeaderRowColumn(C.Band, C.Row, P) == Column) return P;
    return -1;
  }
  int GetHeaderRowColumnCount(int Band, int Row) override {
    int Count = 0;
    for (const TColumn& C : Columns) Count += C.Shown && C.Band == Band && C.Row == Row;
    return Count;
  }
  int GetHeaderRowColumn(int Band, int Row, int Position) override {
    for (size_t I = 0; I < Columns.size(); ++I)
      if (Columns[I].Shown && Columns[I].Band == Band && Columns[I].Row == Row && Position-- == 0) return int(I);
    return -1;
  }
  int GetHeaderPanelRowCount() override {
    int Rows = 1;
    for (const TColumn& C : Columns) Rows = std::max(Rows, C.Row + 1);
    return Rows;
  }

  std::map<std::pair<TzvTreeListNode*, int>, std::string> Texts;
  int Paints = 0;
  std::function<void()> LayoutHook;  // runs at the start of every layout pass's rebuild
  void PrepareLayout() override {
    if (LayoutHook) LayoutHook();
  }

 protected:
  void Paint() override { ++Paints; }
};

// Keeps its selection in a set.
class TSelectingTreeList : public TTestTreeList {
  ZV_CLASS(TSelectingTreeList, TTestTreeList)
  using TTestTreeList::TTestTreeList;

  std::set<TzvTreeListNode*> Selection;
  int GetSelectedCount() override { return int(Selection.size()); }
  bool IsNodeSelected(TzvTreeListNode* Node) override { return Selection.count(Node) != 0; }
  void SetNodeSelected(TzvTreeListNode* Node, bool Value) override {
    if (Value)
      Selection.insert(Node);
    else
      Selection.erase(Node);
    TTestTreeList::SetNodeSelected(Node, Value);
  }
  void ClearSelection() override {
    Selection.clear();
    TTestTreeList::ClearSelection();
  }
};

class TreeListTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  TForm* NewForm(int Width = 400, int Height = 300);
  // A tree list on a shown form, with the layout pass run.
  TTestTreeList* NewTree(int Width = 250, int Height = 150);
  template <class T>
  T* NewTreeOf(int Width = 250, int Height = 150) {
    auto* Tree = New<T>(NewForm());
    Place(Tree, Width, Height);
    return Tree;
  }
  static void Place(TCustomzvTreeList* Tree, int Width, int Height);
  // The height of "Wg" in a font, as the layout pass measures it.
  static int MeasuredTextHeight(TFont* Font);
  static void Pump();
  // The text of column 0 of every visible node, in display order.
  static std::string Shape(TCustomzvTreeList* Tree);
  // Roots named "a".."", each with children named by parent name and index.
  static void Fill(TTestTreeList* Tree, const std::vector<std::string>& Names);
};
