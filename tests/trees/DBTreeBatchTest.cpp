// The data-aware tree changes a subtree's records in one batch of the table: one commit for all of
// them, and the records of a copy that fails part-way go again.

#include <gtest/gtest.h>

#include "DBTreeFixture.h"
#include "db/paradox/PxFileLayer.h"
#include "platform/db/Table.h"

using pxtest::TFileLayer;

namespace {

TEST_F(DBTreeTest, ASubtreesDeleteAndCopyCommitOnce) {
  BindSample();
  Tree->SetDragMode(dmAutomatic);
  Tree->FullExpand();
  {
    TFileLayer Layer;
    DragNode(Node(4), Node(24), true);
    ASSERT_EQ(RecordCount(), 33);
    EXPECT_EQ(Layer.Count(TFileLayer::Synced, "Data.db"), 1u) << "three records copied";
  }
  {
    TFileLayer Layer;
    AnswerDialogs(mrOk);
    ClickNode(Node(2));
    Key(VK_DELETE);
    ASSERT_EQ(RecordCount(), 26);
    EXPECT_EQ(Layer.Count(TFileLayer::Synced, "Data.db"), 1u) << "seven records deleted";
  }
  EXPECT_FALSE(static_cast<TTable*>(D)->InBatch());
}

TEST_F(DBTreeTest, ACopyThatFailsPartWayLeavesNoneOfItsRecords) {
  BindSample();
  Tree->SetDragMode(dmAutomatic);
  Tree->FullExpand();
  int Posts = 0;
  D->BeforePost = [&](TDataSet*) {
    if (++Posts == 3) throw EDatabaseError("no room for the third record");
  };
  try {
    DragNode(Node(4), Node(24), true);
  } catch (const Exception&) {
    // Raised or reported: either way the copy is undone.
  }
  D->BeforePost = nullptr;
  EXPECT_EQ(RecordCount(), 30);
  EXPECT_TRUE(ParentOf(31).IsNull());
  EXPECT_TRUE(ParentOf(32).IsNull());
  EXPECT_FALSE(static_cast<TTable*>(D)->InBatch());
}

}  // namespace
