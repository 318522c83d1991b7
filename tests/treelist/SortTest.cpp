// Sorting sibling lists: levels, key chains, handlers, value kinds, failures and the sorted-column list.

#include <random>

#include "ControlFixture.h"

namespace {

// Each test starts with columns A, B and C. SortValue gives the value from Values when the test
// has set one for that node and column, and otherwise the node's text.
class SortTest : public TreeListControlTest {
 protected:
  void SetUp() override {
    TreeListControlTest::SetUp();
    for (int I = 0; I < 3; ++I) AddColumn(std::string(1, char('A' + I)));
    Grid->SortValue = [this](TzvTreeListNode* Node, int Column) {
      auto It = Values.find({Node, Column});
      return It != Values.end() ? It->second : Variant(Grid->GetNodeText(Node, Column));
    };
  }
  // Roots with the given texts in column 0.
  std::vector<TzvTreeListNode*> Roots(const std::vector<std::string>& Texts) {
    std::vector<TzvTreeListNode*> Nodes;
    for (const std::string& T : Texts) {
      Nodes.push_back(Grid->Add());
      Nodes.back()->SetStrings(0, T);
    }
    return Nodes;
  }
  std::string Order(const TzvTreeListNodeList& List, int Column = 0) {
    std::string S;
    for (TzvTreeListNode* N : List) S += (S.empty() ? "" : " ") + N->Strings(Column);
    return S;
  }
  std::map<std::pair<TzvTreeListNode*, int>, Variant> Values;
};

TEST_F(SortTest, LevelsSortTheirListsOnly) {
  struct Case {
    int Level;
    const char* Roots;
    const char* Children;
  };
  // Level -1 sorts every list, level 0 only the roots, and level 1 only the roots' children. Level
  // 2 finds no list here, so both lists keep "c a b" and "z x y".
  for (const Case& C : {Case{-1, "a b c", "x y z"}, Case{0, "a b c", "z x y"}, Case{1, "c a b", "x y z"},
                        Case{2, "c a b", "z x y"}}) {
    SCOPED_TRACE(C.Level);
    Grid->ClearNodes();
    auto R = Roots({"c", "a", "b"});
    for (const char* T : {"z", "x", "y"}) R[0]->AddChild()->SetStrings(0, T);
    Grid->SortNodes(C.Level, 0, false);
    EXPECT_EQ(Order(Grid->RootNodes()), C.Roots);
    std::string Children;
    for (int I = 0; I < R[0]->Count(); ++I) Children += (I ? " " : "") + R[0]->Items(I)->Strings(0);
    EXPECT_EQ(Children, C.Children);
    // Positions and sibling steps follow the new order, whichever list was looked up before.
    for (TzvTreeListNode* Parent : {(TzvTreeListNode*)nullptr, R[0]}) {
      const int Count = Parent ? Parent->Count() : Grid->Count();
      for (int I = Count - 1; I >= 0; --I) {
        TzvTreeListNode* N = Parent ? Parent->Items(I) : Grid->Items(I);
        EXPECT_EQ(N->Index(), I);
        EXPECT_EQ(N->GetNextSibling(), I + 1 < Count ? (Parent ? Parent->Items(I + 1) : Grid->Items(I + 1)) : nullptr);
      }
    }
  }
  // Roots without children: a sort of level 1 has nothing to do.
  Grid->ClearNodes();
  Roots({"b", "a"});
  Grid->SortNodes(1, 0, false);
  EXPECT_EQ(Order(Grid->RootNodes()), "b a");
  Grid->SortNodes(0, 0, true);
  EXPECT_EQ(Order(Grid->RootNodes()), "b a");
}

TEST_F(SortTest, MultiSortFollowsTheSortedColumnsWhateverTheCallerPasses) {
  Grid->SetTLOptionsEx(Grid->TLOptionsEx() | tlxMultiSort);
  Grid->Columns(0)->SetSorted(csUp);
  Grid->Columns(1)->SetSorted(csDown);
  auto R = Roots({"2", "1", "2", "1"});
  const char* Second[] = {"p", "q", "r", "s"};
  for (size_t I = 0; I < R.size(); ++I) R[I]->SetStrings(1, Second[I]);
  // Column 0 ascending puts the 1s first. Column 1 descending then orders q and s as "s q", and p
  // and r as "r p". The column 2 and descending flag passed here are ignored.
  Grid->SortNodes(0, 2, true);
  EXPECT_EQ(Order(Grid->RootNodes(), 1), "s q r p");
  // Without multi-sorting the caller's column decides.
  Grid->SetTLOptionsEx(Grid->TLOptionsEx() & ~tlxMultiSort);
  Grid->SortNodes(0, 1, false);
  EXPECT_EQ(Order(Grid->RootNodes(), 1), "p q r s");
}

TEST_F(SortTest, OnCompareAloneDecidesAndIsNegatedForDescending) {
  auto R = Roots({"3", "1", "2", "1"});
  R[3]->SetStrings(1, "second");
  R[1]->SetStrings(1, "first");
  Grid->OnCompare = [](TObject*, TzvTreeListNode* A, TzvTreeListNode* B, int& Compare) {
    // The handler compares column 0 as numbers. Its result is negated for a descending sort, which
    // gives "3 2 1 1".
    Compare = std::stoi(A->Strings(0)) - std::stoi(B->Strings(0));
  };
  Grid->SortValueReads = 0;
  Grid->SortNodes(0, 0, true);
  EXPECT_EQ(Order(Grid->RootNodes()), "3 2 1 1");
  EXPECT_EQ(Grid->SortValueReads, 4);  // read once per node, not used
  // The two 1s keep "first" before "second" even in a descending sort.
  EXPECT_EQ(Grid->RootNodes()[2]->Strings(1), "first");  // ties keep their order
}

TEST_F(SortTest, TiesEndInTheSameOrderWhateverTheStartingOrder) {
  auto R = Roots({"x", "x", "x", "x", "x"});
  Grid->SortNodes(0, 0, false);
  TzvTreeListNodeList Sorted = Grid->RootNodes();
  std::mt19937 Random(7);
  for (int Round = 0; Round < 5; ++Round) {
    // Five moves of randomly picked roots relative to the first node change the starting order.
    for (int I = 0; I < 5; ++I) R[size_t(Random() % 5)]->MoveTo(Grid->GetFirstNode(), tnaInsert);
    // The equal values must end in the first sorted order whether the sort is ascending or
    // descending.
    Grid->SortNodes(0, 0, Round % 2 == 1);
    EXPECT_EQ(Grid->RootNodes(), Sorted) << Round;
  }
}

TEST_F(SortTest, WholeNumbersSortByValueWithTiesInNodeOrder) {
  auto R = Roots({"1", "3", "1", "2", "1"});
  for (TzvTreeListNode* N : R) Values[{N, 0}] = Variant(std::stoi(N->Strings(0)));
  // R[3] holds a 64-bit 2 among 32-bit values and still sorts between the 1s and the 3.
  Values[{R[3], 0}] = Variant(int64_t(2));  // a wider whole number compares with the others
  for (bool Descending : {true, false}) {
    Grid->SortNodes(0, 0, Descending);
    EXPECT_EQ(Order(Grid->RootNodes()), Descending ? "3 2 1 1 1" : "1 1 1 2 3");
    TzvTreeListNodeList Ones;
    for (TzvTreeListNode* N : Grid->RootNodes())
      if (N->Strings(0) == "1") Ones.push_back(N);
    // The three 1s are in CompareNodes order in both directions, so descending does not reverse
    // ties.
    EXPECT_TRUE(std::is_sorted(Ones.begin(), Ones.end(), [this](TzvTreeListNode* A, TzvTreeListNode* B) {
      return Grid->CompareNodes(A, B) < 0;
    }));
  }
}

TEST_F(SortTest, StringsInCodePointOrderWithAndWithoutAnsiSort) {
  Roots({"b", "B", "a"});
  // "B" is 0x42, "a" is 0x61 and "b" is 0x62, so ascending order is "B a b".
  Grid->SortNodes(0, 0, false);
  EXPECT_EQ(Order(Grid->RootNodes()), "B a b");
  Grid->SetTLOptionsEx(Grid->TLOptionsEx() | tlxAnsiSort);
  Grid->SortNodes(0, 0, true);
  EXPECT_EQ(Order(Grid->RootNodes()), "b a B");
  Grid->SortNodes(0, 0, false);
  EXPECT_EQ(Order(Grid->RootNodes()), "B a b");
}

TEST_F(SortTest, NullComesFirstAndEmptyCountsAsZero) {
  auto R = Roots({"one", "null", "minus", "empty"});
  Values[{R[0], 0}] = Variant(1);
  Values[{R[1], 0}] = Variant::MakeNull();
  Values[{R[2], 0}] = Variant(-1);
  // Variant() is the empty value and counts as 0, between -1 and 1. Null sorts before everything,
  // and last when descending.
  Values[{R[3], 0}] = Variant();
  Grid->SortNodes(0, 0, false);
  EXPECT_EQ(Order(Grid->RootNodes()), "null minus empty one");
  Grid->SortNodes(0, 0, true);
  EXPECT_EQ(Order(Grid->RootNodes()), "one empty minus null");
}

TEST_F(SortTest, AnIncomparablePairRaisesAndLeavesTheOrder) {
  auto R = Roots({"n", "s", "m"});
  Values[{R[0], 0}] = Variant(2);
  Values[{R[1], 0}] = Variant(std::string("text"));
  Values[{R[2], 0}] = Variant(1);
  // An int and a string cannot be compared, so the sort raises and leaves the starting order "n s
  // m".
  EXPECT_THROW(Grid->SortNodes(0, 0, false), EVariantError);
  EXPECT_EQ(Order(Grid->RootNodes()), "n s m");
}

TEST_F(SortTest, TheHourglassIsRestoredWhenTheHandlerRaises) {
  Grid->SetTLOptionsEx(Grid->TLOptionsEx() | tlxShowHourGlass);
  Roots({"b", "a"});
  TCursor Before = Screen->Cursor();
  TCursor During = crDefault;
  Grid->OnCompare = [&](TObject*, TzvTreeListNode*, TzvTreeListNode*, int&) {
    During = Screen->Cursor();
    throw Exception("compare failed");
  };
  // The hourglass shows while the handler runs, the earlier cursor is back after the exception,
  // and the node order is untouched.
  EXPECT_THROW(Grid->SortNodes(-1, 0, false), Exception);
  EXPECT_EQ(During, crHourGlass);
  EXPECT_EQ(Screen->Cursor(), Before);
  EXPECT_EQ(Order(Grid->RootNodes()), "b a");
}

TEST_F(SortTest, ARandomComparatorLeavesAPermutation) {
  Grid->BeginUpdate();
  for (int I = 0; I < 10000; ++I) Grid->Add()->SetStrings(0, std::to_string(I));
  Grid->EndUpdateWithoutLayout();
  std::mt19937 Random(99);
  // Each call answers -1, 0 or 1 at random, so the comparisons contradict each other.
  Grid->OnCompare = [&](TObject*, TzvTreeListNode*, TzvTreeListNode*, int& Compare) {
    Compare = int(Random() % 3) - 1;
  };
  TzvTreeListNodeList Before = Grid->RootNodes();
  Grid->SortNodes(0, 0, false);
  TzvTreeListNodeList After = Grid->RootNodes();
  // Sorting both lists by pointer shows that no node was lost or duplicated, whatever order
  // resulted.
  std::sort(Before.begin(), Before.end());
  std::sort(After.begin(), After.end());
  EXPECT_EQ(After, Before);
}

TEST_F(SortTest, HeaderClicksCycleTheSortAndCtrlDropsIt) {
  TzvTreeListColumn* A = Grid->Columns(0);
  Grid->DoHeaderClick(0);
  EXPECT_EQ(A->Sorted(), csNone) << "without automatic sorting";
  Grid->SetTLOptions(Grid->TLOptions() | tloAutoSort);
  std::vector<TzvTreeListColumnSort> Seen;
  // Three clicks with tloAutoSort go up, down, and up again.
  for (int I = 0; I < 3; ++I) {
    Grid->DoHeaderClick(0);
    Seen.push_back(A->Sorted());
  }
  EXPECT_EQ(Seen, (std::vector<TzvTreeListColumnSort>{csUp, csDown, csUp}));
  // With SetSortKeys(false, true), a click drops the sort and empties the sorted-column list.
  Grid->SetSortKeys(false, true);
  Grid->DoHeaderClick(0);
  EXPECT_EQ(A->Sorted(), csNone);
  EXPECT_EQ(Grid->GetSortedColumnCount(), 0);
  Grid->SetSortKeys(false, false);
  Grid->OnCanColumnSorting = [](TObject*, TzvTreeListColumn*, bool& Allow) { Allow = false; };
  Grid->DoHeaderClick(0);
  EXPECT_EQ(A->Sorted(), csNone);
}

TEST_F(SortTest, TheSortedColumnList) {
  // Setting column 1 three times keeps a single entry for it. Column 0 joins after it, so entry 0
  // is column 1 and entry 1 is column 0.
  Grid->Columns(1)->SetSorted(csUp);
  Grid->Columns(1)->SetSorted(csDown);
  Grid->Columns(1)->SetSorted(csUp);
  Grid->Columns(0)->SetSorted(csDown);
  ASSERT_EQ(Grid->GetSortedColumnCount(), 2);
  EXPECT_EQ(Grid->GetSortedColumnIndex(0), 1);
  EXPECT_EQ(Grid->GetSortedColumn(1), Grid->Columns(0));
  // Clearing column 1 removes its entry, and column 0 moves to the front.
  Grid->Columns(1)->SetSorted(csNone);
  ASSERT_EQ(Grid->GetSortedColumnCount(), 1);
  EXPECT_EQ(Grid->GetSortedColumnIndex(0), 0);
  // Resetting a column stores csNone only; the sort-option changes empty the list.
  Grid->Columns(0)->RestoreDefaults();
  EXPECT_EQ(Grid->GetSortedColumnCount(), 1);
  Grid->SetTLOptionsEx(Grid->TLOptionsEx() ^ tlxAnsiSort);
  EXPECT_EQ(Grid->GetSortedColumnCount(), 0);

  // While loading a column only stores its sort; Loaded lists the sorted columns.
  Form->SetName("Source");
  // The first column reads csUp with no SortedOrder, and the second reads csDown with SortedOrder
  // 0. Both columns are listed once loading ends.
  auto* Read = static_cast<TTestTLForm*>(ReadComponent(
      "object Form1: TTestTLForm\n  object Grid1: TTestTLControl\n"
      "    object Grid1Column1: TzvTreeListColumn\n      Sorted = csUp\n    end\n"
      "    object Grid1Column2: TzvTreeListColumn\n      Sorted = csDown\n      SortedOrder = 0\n    end\n"
      "  end\nend\n",
      New<TTestTLForm>(Application)));
  auto* G = static_cast<TTestTLControl*>(Read->FindComponent("Grid1"));
  ASSERT_EQ(G->GetSortedColumnCount(), 2);
  EXPECT_EQ(G->GetSortedColumnIndex(0), 0);  // no order read counts as -1, first
  EXPECT_EQ(G->GetSortedColumnIndex(1), 1);
  Read->Free();
}

TEST_F(SortTest, PositionAndPointerComparisons) {
  auto R = Roots({"a", "b"});
  TzvTreeListNode* A1 = R[0]->AddChild();
  TzvTreeListNode* A1x = A1->AddChild();
  TzvTreeListNode* B1 = R[1]->AddChild();
  // A child comes after its parent, and a parent before its grandchild. The first root's whole
  // subtree precedes the second root's child, and a node equals itself.
  EXPECT_EQ(CompareNodesByPosition(A1, R[0]), 1);
  EXPECT_EQ(CompareNodesByPosition(R[0], A1x), -1);
  EXPECT_LT(CompareNodesByPosition(A1x, B1), 0);
  EXPECT_GT(CompareNodesByPosition(R[1], A1x), 0);
  EXPECT_EQ(CompareNodesByPosition(B1, B1), 0);
  int Two[2] = {};
  // Pointers compare by address, and array elements lie at rising addresses.
  EXPECT_EQ(ComparePointers(&Two[0], &Two[1]), -1);
  EXPECT_EQ(ComparePointers(&Two[1], &Two[0]), 1);
  EXPECT_EQ(ComparePointers(&Two[1], &Two[1]), 0);
}

}  // namespace
