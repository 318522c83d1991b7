#pragma once
// A fresh window server and application per test, and a tree list that keeps plain nodes with texts.

#include <gtest/gtest.h>

#include <map>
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
  int GetVisibleColumnCount() override { return VisibleColumns; }

  std::map<std::pair<TzvTreeListNode*, int>, std::string> Texts;
  int VisibleColumns = 0;
  int Paints = 0;

 protected:
  void Paint() override { ++Paints; }
};

class TreeListTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  TForm* NewForm(int Width = 400, int Height = 300);
  // A tree list on a shown form, with the layout pass run.
  TTestTreeList* NewTree(int Width = 250, int Height = 150);
  static void Pump();
  // The text of column 0 of every visible node, in display order.
  static std::string Shape(TCustomzvTreeList* Tree);
  // Roots named "a".."", each with children named by parent name and index.
  static void Fill(TTestTreeList* Tree, const std::vector<std::string>& Names);
};
