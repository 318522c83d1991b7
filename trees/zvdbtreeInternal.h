#pragma once
// Guards shared by the files of the data-aware tree: each sets its state for a scope and puts the old
// one back on every path, exceptions included.

#include <string>
#include <unordered_set>

#include "platform/base/Guards.h"
#include "platform/db/DataSet.h"
#include "trees/zvdbtree.h"

// The tree works on the dataset or its nodes itself: its reactions to notifications are off.
struct TInternalUpdate {
  explicit TInternalUpdate(TzvDBTreeView* ATree, bool Value = true) : Tree(ATree), Old(ATree->FInternalUpdate) {
    Tree->FInternalUpdate = Value;
  }
  ~TInternalUpdate() { Tree->FInternalUpdate = Old; }
  TInternalUpdate(const TInternalUpdate&) = delete;
  TInternalUpdate& operator=(const TInternalUpdate&) = delete;
  TzvDBTreeView* Tree;
  bool Old;
};

// A node's subtree is being deleted: the tree's items are update-locked (no repaint per node) and the
// selection frame waits for the repaint that follows. Nests; nothing for a nil tree.
class TSubtreeDeleting {
 public:
  explicit TSubtreeDeleting(TzvDBTreeView* Tree) : FTree(Tree) {
    if (!FTree) return;
    FTree->Items()->BeginUpdate();
    ++FTree->FSubtreeDeleting;
  }
  ~TSubtreeDeleting() {
    if (!FTree) return;
    --FTree->FSubtreeDeleting;
    FTree->Items()->EndUpdate();
  }
  TSubtreeDeleting(const TSubtreeDeleting&) = delete;
  TSubtreeDeleting& operator=(const TSubtreeDeleting&) = delete;

 private:
  TzvDBTreeView* FTree;
};

namespace zv::detail {

// Disables the dataset's controls unless they already are; enables them again when it did.
class TControlsDisabled {
 public:
  explicit TControlsDisabled(TDataSet* DataSet) : FDataSet(DataSet) {
    if (FDataSet && !FDataSet->ControlsDisabled()) {
      FDataSet->DisableControls();
      FDid = true;
    }
  }
  ~TControlsDisabled() { Release(); }
  void Release() {
    if (FDid) {
      FDid = false;
      FDataSet->EnableControls();
    }
  }
  TControlsDisabled(const TControlsDisabled&) = delete;
  TControlsDisabled& operator=(const TControlsDisabled&) = delete;

 private:
  TDataSet* FDataSet;
  bool FDid = false;
};

// Takes a bookmark and goes back to it (and frees it) at the end of the scope. Going back can fail
// (the record went meanwhile): the dataset then stays where it is.
class TBookmarkHolder {
 public:
  explicit TBookmarkHolder(TDataSet* DataSet) : FDataSet(DataSet) {
    if (FDataSet) FBookmark = FDataSet->GetBookmark();
  }
  ~TBookmarkHolder() {
    if (!FBookmark) return;
    try {
      if (FDataSet->BookmarkValid(FBookmark)) FDataSet->GotoBookmark(FBookmark);
    } catch (...) {
    }
    FDataSet->FreeBookmark(FBookmark);
  }
  TBookmarkHolder(const TBookmarkHolder&) = delete;
  TBookmarkHolder& operator=(const TBookmarkHolder&) = delete;

 private:
  TDataSet* FDataSet;
  TBookmark FBookmark = nullptr;
};

// A key as text with its type, for sets of keys met (keys of one field share one type).
inline std::string KeyText(const Variant& Key) { return std::to_string(Key.VarType()) + ":" + VarToStr(Key); }

// Drops a pending insert or edit after a failed write.
inline void CancelPending(TDataSet* DataSet) {
  try {
    if (DataSet && (DataSet->State() == dsEdit || DataSet->State() == dsInsert)) DataSet->Cancel();
  } catch (...) {
  }
}

}  // namespace zv::detail
