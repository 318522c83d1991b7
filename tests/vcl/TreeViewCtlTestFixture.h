#pragma once
// A tree-view control on a headless top-level window whose procedure records every notification the
// control sends, by name, with the items it names.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/native/TreeViewCtl.h"

class TreeViewTest : public ::testing::Test {
 public:
  // What the parent answers to a notification (0 unless set).
  std::function<LRESULT(NMHDR*)> Answer;
  // Notifications as "NAME item-old>item-new action" lines; custom draw is logged only when asked.
  std::vector<std::string> Log;
  bool LogCustomDraw = false;

  HWND Parent = nullptr;
  HWND Tree = nullptr;

 protected:
  void SetUp() override;
  void TearDown() override;

  // Makes the control again with these styles (the client area is 200 x 160: ten rows of 16).
  void Create(DWORD Style);
  HTREEITEM Add(HTREEITEM ParentItem, const std::string& Name, HTREEITEM After = TVI_LAST);
  // Root "A" (children A1, A2 (child A2a)), "B" (children B1, B2), "C".
  void AddSample();
  HTREEITEM Item(const std::string& Name) const;
  std::string Name(HTREEITEM Item) const;
  std::string Text(HTREEITEM Item) const;
  HTREEITEM Selected() const { return TreeView_GetSelection(Tree); }
  bool Expanded(HTREEITEM Item) const;
  // The screen point of a client point of the tree.
  TPoint Screen(int X, int Y) const;
  // The middle of an item's label, in screen coordinates.
  TPoint LabelPoint(HTREEITEM Item) const;
  void ClearLog() { Log.clear(); }
  // Notifications logged since the last ClearLog, joined by ", ".
  std::string Logged() const;

  static LRESULT ParentProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);
  void Record(NMHDR* Header);

  std::vector<std::pair<std::string, HTREEITEM>> FItems;
};
