#pragma once
// A fresh window server, application and screen for each tree test, the tree units initialized once,
// and helpers that drive a tree with the mouse and keys the way a user does.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Modules.h"
#include "platform/db/DBUnits.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "trees/zvdbtree.h"

class TreeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A form owned by the application, shown at a known place.
  TForm* NewForm(int Left = 100, int Top = 100, int Width = 300, int Height = 400);
  // A tree on Form filling its client area.
  template <class T>
  T* NewTree(TForm* Form) {
    auto* Tree = New<T>(Form);
    Tree->SetParent(Form);
    Tree->SetAlign(alClient);
    return Tree;
  }

  static void Pump();
  // The screen point in the middle of a node's text.
  static TPoint NodePoint(TTreeNode* Node);
  static void ClickNode(TTreeNode* Node, UINT Modifiers = 0);
  // Presses on Source, moves over Target (with Ctrl when Copy) and releases there.
  static void DragNode(TTreeNode* Source, TTreeNode* Target, bool Copy = false);
  static void DragNodeTo(TTreeNode* Source, TPoint ScreenTarget, bool Copy = false);
  static void Key(UINT VirtKey, UINT Modifiers = 0);
  static void Type(const std::string& Text);

  // Answers every dialog with Answer and records the texts shown.
  void AnswerDialogs(TModalResult Answer);
  std::vector<std::string> DialogTexts;

  // The texts of the nodes in tree order, each indented by two blanks a level.
  static std::vector<std::string> Outline(TCustomTreeView* Tree);
  // The composed screen in the column of a node's expand button, over the node's row (trees without
  // images).
  static std::vector<COLORREF> ButtonColumn(TTreeNode* Node);
};
