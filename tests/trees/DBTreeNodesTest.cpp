// The node index of the data-aware tree: its order by key and the binary search.

#include <gtest/gtest.h>

#include "DBTreeFixture.h"

namespace {

// A tree whose nodes have the given keys and no records.
class DBTreeIndexTest : public DBTreeTest {
 protected:
  void AddKeys(const std::vector<Variant>& Keys) {
    BindTree(MakeTreeMemDataSet(Form, {}), {trCanDBNavigate}, "0");
    Tree->OnDBAction = [](TObject*, TzvDBTreeNode*, TzvDBTreeNode*, TzvDBTreeViewAction, bool& Automatic) {
      Automatic = false;
    };
    for (const Variant& Key : Keys) {
      Tree->OnCreateNewKeyValue = [Key](TObject*, Variant& New) { New = Key; };
      ASSERT_NE(Tree->Items()->Add(nullptr, VarToStr(Key)), nullptr);
    }
  }
  std::vector<std::string> Order() {
    std::vector<std::string> Keys;
    for (int I = 0; I < Tree->DBTreeNodes()->Count(); ++I) Keys.push_back(Tree->DBTreeNodes()->Items(I)->Text());
    return Keys;
  }
};

TEST_F(DBTreeIndexTest, NodesAreFiledInKeyOrder) {
  AddKeys({30, 10, 20, 5, 40, 25});
  EXPECT_EQ(Order(), (std::vector<std::string>{"5", "10", "20", "25", "30", "40"}));
  TzvDBTreeNodes* Index = Tree->DBTreeNodes();
  struct TFind {
    Variant Key;
    bool Found;
    int Index;
  };
  for (const TFind& F : {TFind{5, true, 0}, TFind{40, true, 5}, TFind{25, true, 3}, TFind{1, false, -1},
                         TFind{22, false, 3}, TFind{41, false, 6}, TFind{Null(), false, -1}, TFind{"x", false, 5}}) {
    int At = 99;
    EXPECT_EQ(Index->FindIndex(F.Key, At), F.Found) << F.Key;
    if (F.Key.VarType() != varString) {
      EXPECT_EQ(At, F.Index) << F.Key;
    }
  }
  EXPECT_EQ(Index->FindNodeByKey(Null()), nullptr);
  EXPECT_EQ(Index->FindNodeByKey("25"), Index->Items(3));  // text that is a number compares as one
  Variant Last;
  Index->GetLastKey(Last);
  EXPECT_EQ(Last, Variant(40));
  EXPECT_EQ(Index->Items(6), nullptr);
  EXPECT_EQ(Index->Items(-1), nullptr);
}

TEST_F(DBTreeIndexTest, KeysOfOtherKindsAreSearchedByTheirComparisons) {
  AddKeys({"pear", "apple", "fig"});
  EXPECT_EQ(Order(), (std::vector<std::string>{"apple", "fig", "pear"}));
  EXPECT_NE(Tree->DBTreeNodes()->FindNodeByKey("fig"), nullptr);
  EXPECT_EQ(Tree->DBTreeNodes()->FindNodeByKey(7), nullptr);
  // A node's key changes: it is filed again.
  auto* Fig = Tree->DBTreeNodes()->FindNodeByKey("fig");
  Fig->SetKeyFieldValue("zucchini");
  EXPECT_EQ(Tree->DBTreeNodes()->Items(2), Fig);
  EXPECT_EQ(Tree->DBTreeNodes()->FindNodeByKey("fig"), nullptr);
}

TEST_F(DBTreeIndexTest, AnEmptyIndexFindsNothing) {
  AddKeys({});
  int At = 7;
  EXPECT_FALSE(Tree->DBTreeNodes()->FindIndex(3, At));
  EXPECT_EQ(At, -1);
  Variant Last = 1;
  Tree->DBTreeNodes()->GetLastKey(Last);
  EXPECT_TRUE(Last.IsNull());
  // The first new key is 0 without a handler.
  Tree->OnCreateNewKeyValue = nullptr;
  TTreeNode* First = Tree->Items()->Add(nullptr, "first");
  EXPECT_EQ(static_cast<TzvDBTreeNode*>(First)->KeyFieldValue(), Variant(0));
}

TEST_F(DBTreeIndexTest, ANodesOwnColoursStayItsOwn) {
  AddKeys({1, 2});
  TzvDBTreeNodes* Index = Tree->DBTreeNodes();
  TzvDBTreeNode* One = Index->FindNodeByKey(1);
  TzvDBTreeNode* Two = Index->FindNodeByKey(2);
  One->SetBkColor(clYellow);
  One->SetHasOwnColors(true);
  EXPECT_EQ(Index->CustomDrawCount(), 1);
  // Nodes made before and after keep the tree font's look, also when the first node changes again.
  Tree->OnCreateNewKeyValue = [](TObject*, Variant& New) { New = 3; };
  auto* Three = static_cast<TzvDBTreeNode*>(Tree->Items()->Add(nullptr, "3"));
  One->SetColor(clBlue);
  for (TzvDBTreeNode* Plain : {Two, Three}) {
    EXPECT_EQ(Plain->Color(), Tree->Font()->Color());
    EXPECT_EQ(Plain->BkColor(), clWindow);
    EXPECT_FALSE(Plain->HasOwnColors());
  }
  EXPECT_EQ(One->Color(), clBlue);
  EXPECT_EQ(One->BkColor(), clYellow);
  One->Delete();
  EXPECT_EQ(Index->CustomDrawCount(), 0);
}

// More nodes than one slab of the nodes' store holds, all freed (the store lets its slabs go) and
// loaded afresh: every node keeps its own key, text and place.
TEST_F(DBTreeTest, NodesAcrossManySlabsKeepTheirRecords) {
  constexpr int Rows = 30000;
  std::vector<TTreeRow> Data;
  for (int Id = 1; Id <= Rows; ++Id) Data.push_back({Id, Id <= 10 ? Variant(0) : Variant((Id - 1) / 3), "N" + std::to_string(Id)});
  BindTree(MakeTreeMemDataSet(Form, Data), {trCanDBNavigate}, "0");
  auto Check = [&](int Expected) {
    ASSERT_EQ(Tree->Items()->Count(), Expected);
    for (int Id = 1; Id <= Rows; Id += 997) {
      TzvDBTreeNode* N = Node(Id);
      ASSERT_NE(N, nullptr) << Id;
      EXPECT_EQ(N->Text(), "N" + std::to_string(Id));
      EXPECT_EQ(N->KeyFieldValue(), Variant(Id));
      EXPECT_EQ(N->Parent(), Id <= 10 ? nullptr : Node((Id - 1) / 3)) << Id;
    }
  };
  Check(Rows);
  Tree->SetListField("");
  EXPECT_EQ(Tree->Items()->Count(), 0);
  Tree->SetListField("Pr_name");
  Check(Rows);
  EXPECT_EQ(RecordCount(), Rows);
}

}  // namespace
