// A delete the dataset or a handler refuses leaves the data-aware tree as it was: the node, its
// subtree, the selection, the screen and the records; the tree goes on working.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>

#include "DBTreeFixture.h"
#include "platform/base/SysUtils.h"
#include "platform/db/Table.h"
#include "platform/gdi/Surface.h"
#include "platform/win/Headless.h"

namespace {

using TLines = std::vector<std::string>;

// The tree's part of the composed screen.
std::vector<COLORREF> TreePixels(TzvDBTreeView* Tree) {
  TPoint TopLeft = Tree->ClientToScreen({0, 0});
  auto Screen = THeadless::Screenshot();
  std::vector<COLORREF> Pixels;
  for (int Y = 0; Y < Tree->ClientHeight(); ++Y)
    for (int X = 0; X < Tree->ClientWidth(); ++X) Pixels.push_back(Screen->PixelColor(TopLeft.X + X, TopLeft.Y + Y));
  return Pixels;
}

struct TRefusalCase {
  const char* Name;
  // Makes the delete fail; runs after the tree is bound to the table.
  std::function<void(TDataSet* D, TzvDBTreeView* Tree)> Refuse;
  // The text of the error box, or nullptr when the refusal is silent.
  const char* Error;
};

class DBTreeRefusedDelete : public DBTreeTest, public testing::WithParamInterface<TRefusalCase> {};

TEST_P(DBTreeRefusedDelete, LeavesTheTreeAndTheRecordsAsTheyWere) {
  auto* Table = MakeSampleTableComponent(Form, Folder.Path());
  Table->SetName("T1");
  if (std::string(GetParam().Name) == "ReadOnlyTable") ::chmod((Folder.Path() + "/Data.db").c_str(), 0444);
  BindTree(Table);
  GetParam().Refuse(D, Tree);
  Tree->FullExpand();
  Tree->SetTopItem(Tree->Items()->GetFirstNode());
  ClickNode(Node(1));  // "Projects", with children and grandchildren
  const TLines Before = Outline(Tree);
  const std::vector<COLORREF> ScreenBefore = TreePixels(Tree);
  const int Records = RecordCount();

  AnswerDialogs(mrOk);
  Key(VK_DELETE);
  Pump();

  TLines Expected{"Do you want to delete the item \"Projects\""};
  if (GetParam().Error) Expected.push_back(GetParam().Error);
  EXPECT_EQ(DialogTexts, Expected);
  EXPECT_EQ(RecordCount(), Records);
  EXPECT_EQ(NameOf(3), Variant("Requirements"));
  EXPECT_EQ(Outline(Tree), Before);
  EXPECT_EQ(Tree->Items()->Count(), 30);
  EXPECT_EQ(Tree->DBTreeNodes()->Count(), 30);
  EXPECT_EQ(Tree->Selected(), Node(1));
  EXPECT_EQ(CurrentId(), 1);
  EXPECT_TRUE(TreePixels(Tree) == ScreenBefore) << "the tree looks as it did";
  EXPECT_FALSE(static_cast<TTable*>(D)->InBatch());

  // The tree goes on: a child is picked with the mouse, the window repaints, the dataset follows.
  DialogTexts.clear();
  ClickNode(Node(3));
  Tree->Invalidate();
  Pump();
  EXPECT_EQ(Tree->Selected(), Node(3));
  EXPECT_EQ(CurrentId(), 3);
  EXPECT_TRUE(DialogTexts.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, DBTreeRefusedDelete,
    testing::Values(
        TRefusalCase{"ReadOnlyTable", [](TDataSet*, TzvDBTreeView*) {}, "T1: Cannot modify a read-only dataset."},
        // A record deep in the subtree cannot go (a lock or a key violation): the ones gone before it come back.
        TRefusalCase{"ThirdRecordRefused",
                     [](TDataSet* D, TzvDBTreeView*) {
                       auto Deletes = std::make_shared<int>(0);
                       D->BeforeDelete = [Deletes](TDataSet*) {
                         if (++*Deletes == 3) throw EDatabaseError("Record locked by another user");
                       };
                     },
                     "Record locked by another user."},
        // A handler of OnDBAction stops the delete of one of the nodes.
        TRefusalCase{"HandlerAborts",
                     [](TDataSet*, TzvDBTreeView* Tree) {
                       Tree->OnDBAction = [](TObject*, TzvDBTreeNode* Node, TzvDBTreeNode*, TzvDBTreeViewAction Action,
                                             bool&) {
                         if (Action == tvaDelete && Node->KeyFieldValue() == Variant(5)) Abort();
                       };
                     },
                     nullptr}),
    [](const testing::TestParamInfo<TRefusalCase>& I) { return std::string(I.param.Name); });

// One level at a time the delete reads the node's unread subtree first; refused, it takes that back.
TEST_F(DBTreeTest, ARefusedDeleteOneLevelAtATimeTakesBackTheSubtreeItRead) {
  auto* Rows = MakeTreeMemDataSet(Form, {{1, 0, "Root1"}, {2, 0, "Root2"}, {3, 1, "C1"}, {4, 1, "C2"}, {5, 3, "G1"}});
  Rows->SetName("Rows");
  Rows->SetReadOnly(true);
  BindTree(Rows, {trDBCanDelete, trCanDBNavigate, trSmartRecordLoad, trCheckHasChildren}, "0");
  ClickNode(Node(1));
  AnswerDialogs(mrOk);
  Key(VK_DELETE);
  EXPECT_EQ(DialogTexts, TLines{"Rows: Cannot modify a read-only dataset."});
  EXPECT_EQ(Outline(Tree), (TLines{"Root1", "Root2"}));
  EXPECT_EQ(Tree->DBTreeNodes()->Count(), 2);
  EXPECT_EQ(RecordCount(), 5);
  EXPECT_EQ(Tree->Selected(), Node(1));
  EXPECT_TRUE(Node(1)->HasChildren());
  // Expanded, the node reads its children as ever.
  Key(VK_RIGHT);
  EXPECT_EQ(Outline(Tree), (TLines{"Root1", "  C1", "  C2", "Root2"}));
  ClickNode(Node(4));
  EXPECT_EQ(CurrentId(), 4);
}

}  // namespace
