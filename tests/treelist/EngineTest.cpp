// The tree list engine: update locks, focus, the collapse hand-over, option words and the layout pass.

#include "TreeListFixture.h"

#include "platform/win/Paint.h"

TEST_F(TreeListTest, NestedBracketsPaintOnceAtTheOutermostEnd) {
  auto* Tree = NewTree();
  Tree->Paints = 0;
  Tree->BeginUpdate();
  TzvTreeListNode* Root = Tree->Add();
  Tree->BeginUpdate();
  for (int I = 0; I < 1000; ++I) Root->AddChild();
  Tree->EndUpdate();
  Pump();
  EXPECT_EQ(Tree->Paints, 0);
  Tree->EndUpdate();
  Pump();
  EXPECT_EQ(Tree->Paints, 1);
  EXPECT_EQ(Tree->LockCount(), 0);
  EXPECT_TRUE(Tree->CachesValid());
}

// Each case arms a handler that raises EAbort and runs an operation that reaches it. Afterwards no
// update lock and no clearing flag may be left, and a plain Add must still repaint exactly once
// and leave the caches valid.
TEST_F(TreeListTest, RaisingHandlersReleaseEveryLock) {
  struct Case {
    const char* Name;
    std::function<void(TTestTreeList*)> Arm;
    std::function<void(TTestTreeList*)> Run;
  };
  const Case Cases[] = {
      {"deletion in ClearNodes",
       [](TTestTreeList* T) { T->OnDeletion = [](TObject*, TzvTreeListNode*) { throw EAbort("stop"); }; },
       [](TTestTreeList* T) { T->ClearNodes(); }},
      {"expanding in Expand(True)",
       [](TTestTreeList* T) { T->OnExpanding = [](TObject*, TzvTreeListNode*, bool&) { throw EAbort("stop"); }; },
       [](TTestTreeList* T) { T->Items(0)->Expand(true); }},
      {"layout hook",
       [](TTestTreeList* T) { T->LayoutHook = [] { throw EAbort("stop"); }; },
       [](TTestTreeList* T) { T->SetShowGrid(true); }},
      {"change of focus in a bracket",
       [](TTestTreeList* T) { T->OnChangeNode = [](TObject*, TzvTreeListNode*, TzvTreeListNode*) { throw EAbort("x"); }; },
       [](TTestTreeList* T) {
         T->BeginUpdate();
         // The destructor of End calls EndUpdate while the exception unwinds, so the raise from
         // OnChangeNode passes through a bracket the test closes itself; the lock count reaching
         // zero shows the engine kept no extra lock of its own.
         struct End { TTestTreeList* T; ~End() { T->EndUpdate(); } } E{T};
         T->SetFocusedNode(T->Items(1), 0, false);
       }},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto* Tree = NewTree();
    // "a/a1" makes a1 a child of a, so Items(0) has a child for the Expand(true) case and Items(1)
    // is the root b for the focus case.
    Fill(Tree, {"a", "a/a1", "b"});
    C.Arm(Tree);
    EXPECT_THROW(C.Run(Tree), EAbort);
    EXPECT_EQ(Tree->LockCount(), 0);
    EXPECT_FALSE(Tree->Clearing());
    // All four handlers are cleared before the recovery check, so the Add below cannot raise again
    // whichever case ran.
    Tree->OnDeletion = nullptr;
    Tree->OnExpanding = nullptr;
    Tree->OnChangeNode = nullptr;
    Tree->LayoutHook = nullptr;
    Pump();
    // The count is reset after pumping, so the single paint expected below comes from Add alone; a
    // paint shows the lock count really dropped to zero.
    Tree->Paints = 0;
    Tree->Add();
    Pump();
    EXPECT_TRUE(Tree->CachesValid());
    EXPECT_EQ(Tree->Paints, 1);
    // Freeing the owning form in each case keeps the trees from piling up across iterations.
    Tree->Owner()->Free();
  }
}

TEST_F(TreeListTest, SelectedCountChangeFiresOncePerBracketOnlyOnAChange) {
  // Overriding GetSelectedCount lets the test set the count through Selected without selecting any
  // nodes.
  struct TCountingTree : TTestTreeList {
    using TTestTreeList::TTestTreeList;
    int Selected = 0;
    int GetSelectedCount() override { return Selected; }
  };
  auto* Tree = New<TCountingTree>(NewForm());
  int Fired = 0;
  Tree->OnSelectedCountChange = [&](TObject*) { ++Fired; };
  Tree->BeginSelectionUpdate();
  Tree->BeginSelectionUpdate();
  Tree->Selected = 3;
  // This is called inside two selection brackets, so the notification is held back until the
  // outermost EndSelectionUpdate.
  Tree->DoSelectedCountChange();
  Tree->EndSelectionUpdate();
  EXPECT_EQ(Fired, 0);
  Tree->EndSelectionUpdate();
  EXPECT_EQ(Fired, 1);
  // The count is still 3 here, so a plain update bracket must not fire the event a second time.
  Tree->BeginUpdate();
  Tree->EndUpdate();
  EXPECT_EQ(Fired, 1);  // no change
  Tree->Owner()->Free();  // before the handlers' captured locals go
}

TEST_F(TreeListTest, FocusUnderTheLockFiresEventsAndPaintsNothing) {
  auto* Tree = NewTree();
  Tree->SetColumns(3);
  Fill(Tree, {"a", "b", "c"});
  Pump();
  std::vector<std::string> Events;
  Tree->OnChangeNode = [&](TObject*, TzvTreeListNode*, TzvTreeListNode* N) { Events.push_back("node " + N->Strings(0)); };
  Tree->OnChangeColumn = [&](TObject*, TzvTreeListNode*, int C) { Events.push_back("column " + std::to_string(C)); };
  // Row select is cleared so the column part of the focus is kept; the cases below show that with
  // row select the column reads 0.
  Tree->SetTLOptions(Tree->TLOptions() & ~tloRowSelect);
  Pump();
  Tree->Paints = 0;
  Tree->BeginUpdate();
  // Inside the bracket the focus moves to row 2, column 2. Both events fire, node before column,
  // yet EndUpdateWithoutLayout followed by a pump paints nothing.
  Tree->SetFocusedNode(Tree->Items(2), 2, false);
  Tree->EndUpdateWithoutLayout();
  Pump();
  EXPECT_EQ(Events, (std::vector<std::string>{"node c", "column 2"}));
  EXPECT_EQ(Tree->Paints, 0);
  // The stored column reads 0 outside the visible columns and with row select.
  struct Case { int Stored; bool RowSelect; int Reads; };
  // With SetColumns(3) the visible columns are 0 to 2. So -1 and 7 read 0, a stored 2 reads 2, and
  // with row select even a stored 2 reads 0.
  for (const Case& C : {Case{-1, false, 0}, Case{7, false, 0}, Case{2, false, 2}, Case{2, true, 0}}) {
    Tree->SetTLOptions(C.RowSelect ? Tree->TLOptions() | tloRowSelect : Tree->TLOptions() & ~tloRowSelect);
    Tree->BeginUpdate();
    Tree->SetFocusedNode(Tree->Items(0), C.Stored, false);
    Tree->EndUpdate();
    EXPECT_EQ(Tree->FocusedColumn(), C.Reads) << C.Stored;
  }
  Events.clear();
  // A null node raises neither change event, even with the last argument true.
  Tree->SetFocusedNode(nullptr, 0, true);
  EXPECT_TRUE(Events.empty());
  // The visible index is clamped: -5 gives the first row, and 1000 gives the third root, which is
  // the last row.
  Tree->SetFocusedVisibleIndex(-5);
  EXPECT_EQ(Tree->FocusedNode(), Tree->Items(0));
  Tree->SetFocusedVisibleIndex(1000);
  EXPECT_EQ(Tree->FocusedNode(), Tree->Items(2));
  Tree->Owner()->Free();  // before the handlers' captured locals go
}

TEST_F(TreeListTest, CollapseHandsTheFocusOverAndCanBeVetoed) {
  auto* Tree = NewTree();
  Fill(Tree, {"a", "a/a1", "a/a2", "b"});
  Tree->Items(0)->Expand(false);
  // Both the focus (a2) and the top row (a1) lie inside the subtree that is about to collapse.
  Tree->SetFocusedNode(Tree->Items(0)->Items(1), 0, false);
  Tree->SetTopVisibleNode(Tree->Items(0)->Items(0));
  std::vector<std::string> Events;
  Tree->OnCollapsing = [&](TObject*, TzvTreeListNode*, bool&) { Events.push_back("collapsing"); };
  Tree->OnChangeTopVisibleNode = [&](TObject*) { Events.push_back("top"); };
  Tree->OnChangeNode = [&](TObject*, TzvTreeListNode*, TzvTreeListNode*) { Events.push_back("node"); };
  Tree->OnCollapsed = [&](TObject*, TzvTreeListNode*) { Events.push_back("collapsed"); };
  // Collapsing hides a1 and a2, so the top row and the focus both move to a. The top and node
  // events come after collapsing, where a veto is still possible, and before collapsed.
  Tree->Items(0)->SetExpanded(false);
  EXPECT_EQ(Events, (std::vector<std::string>{"collapsing", "top", "node", "collapsed"}));
  EXPECT_EQ(Tree->FocusedNode(), Tree->Items(0));
  EXPECT_EQ(Tree->TopVisibleNode(), Tree->Items(0));
  Tree->Items(0)->Expand(false);
  // Setting Allow to false in OnCollapsing vetoes the collapse, so the node stays expanded.
  Tree->OnCollapsing = [](TObject*, TzvTreeListNode*, bool& Allow) { Allow = false; };
  Tree->Items(0)->SetExpanded(false);
  EXPECT_TRUE(Tree->Items(0)->Expanded());
  Tree->Owner()->Free();  // before the handlers' captured locals go
}

TEST_F(TreeListTest, MakeNodeVisibleExpandsAndEndsOnTheLastFullRow) {
  auto* Tree = NewTree(250, 150);
  Tree->BeginUpdate();
  for (int I = 0; I < 30; ++I) Tree->Add()->SetStrings(0, std::to_string(I));
  // Deep is a grandchild of root 20, so making it visible has to expand two collapsed nodes, root
  // 20 and its child; hence the two OnExpanded calls.
  TzvTreeListNode* Deep = Tree->Items(20)->AddChild()->AddChild();
  Tree->EndUpdate();
  int Expanded = 0;
  Tree->OnExpanded = [&](TObject*, TzvTreeListNode*) { ++Expanded; };
  Tree->Paints = 0;
  Pump();
  // The count is reset after the pump, so the one paint expected below is MakeVisible's alone.
  Tree->Paints = 0;
  Deep->MakeVisible();
  Pump();
  EXPECT_EQ(Expanded, 2);
  EXPECT_TRUE(Deep->IsVisible());
  int Row = Tree->GetVisibleIndex(Deep);
  // The scroll puts Deep on the last full row of the page: its index is the top index plus the
  // page's row count minus 1.
  EXPECT_EQ(Row, Tree->TopVisibleIndex() + Tree->PageRowCount() - 1);
  EXPECT_EQ(Tree->Paints, 1);

  // The page above the row reaches into an expanded subtree and out of a parent: rows are counted
  // upwards through both while the caches are down.
  Tree->BeginUpdate();
  // Root 27 gets Inner with two children, and root 29 gets Last, which is still hidden because
  // root 29 is collapsed.
  TzvTreeListNode* Inner = Tree->Items(27)->AddChild();
  Inner->AddChild();
  Inner->AddChild();
  TzvTreeListNode* Last = Tree->Items(29)->AddChild();
  Tree->EndUpdate();
  Tree->Items(27)->Expand(true);
  // Last's index of 35 counts every row above it: 30 roots, the child and Deep under root 20, and
  // Inner with its two children under root 27.
  Last->MakeVisible();
  EXPECT_EQ(Tree->GetVisibleIndex(Last), Tree->TopVisibleIndex() + Tree->PageRowCount() - 1);
  EXPECT_EQ(Tree->GetVisibleIndex(Last), 30 + 2 + 3);  // the last row: below 30 roots and 5 children

  Tree->Owner()->Free();  // before the handlers' captured locals go
}

TEST_F(TreeListTest, OptionWordsExcludeRowAndInvertSelect) {
  auto* Tree = NewTree();
  // The default words are compared as raw numbers; only the flags named below are read by name.
  EXPECT_EQ(Tree->TLOptions(), 0x37);
  EXPECT_EQ(Tree->TLOptionsEx(), 0x303Eu);
  // Row select and invert select exclude each other: the flag set last wins, and the other one
  // then reads false.
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() | tlxInvertSelect);
  EXPECT_FALSE(Tree->IsRowSelect());
  EXPECT_TRUE(Tree->IsInvertSelect());
  Tree->SetTLOptions(Tree->TLOptions() | tloRowSelect);
  EXPECT_TRUE(Tree->IsRowSelect());
  EXPECT_FALSE(Tree->IsInvertSelect());
}

TEST_F(TreeListTest, LayoutPassRowHeightsAndDefaultRowHeight) {
  auto* Tree = NewTree();
  TCanvas* Canvas = New<TCanvas>();
  HDC DC = GetDC(nullptr);
  Canvas->SetHandle(DC);
  Canvas->Font()->Assign(Tree->Font());
  // The expected height is measured on a screen DC with the tree's own font, using "Wg" as the
  // text.
  int Text = Canvas->TextHeight("Wg");
  // The canvas lets go of the handle before it is freed and before the DC is released.
  Canvas->SetHandle(nullptr);
  Canvas->Free();
  ReleaseDC(nullptr, DC);
  // For example, a text height of 13 gives max(16, 16) = 16, and a text height of 15 gives 18.
  int Expected = std::max(Text + 3, 16);
  EXPECT_EQ(Tree->RowHeight(), Expected);
  EXPECT_EQ(Tree->DefaultRowHeight(), Expected);
  EXPECT_FALSE(Tree->IsDefaultRowHeightStored());
  Tree->SetDefaultRowHeight(Expected - 4);  // raised to the computed height, then no longer stored
  EXPECT_EQ(Tree->DefaultRowHeight(), Expected);
  EXPECT_FALSE(Tree->IsDefaultRowHeightStored());
  // A value above the computed height is kept and reported as stored.
  Tree->SetDefaultRowHeight(Expected + 10);
  EXPECT_EQ(Tree->DefaultRowHeight(), Expected + 10);
  EXPECT_TRUE(Tree->IsDefaultRowHeightStored());
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() | tlxInvertSelect);
  // With invert select, RowHeight reads the computed height plus 2, for example 18 when the
  // computed height is 16.
  EXPECT_EQ(Tree->RowHeight(), Expected + 2);
}

namespace {
// The subclass only exposes the protected BuildCaches, so the test can compare rows added in place
// with a full rebuild.
class TRebuildingTreeList : public TTestTreeList {
  ZV_CLASS(TRebuildingTreeList, TTestTreeList)
  using TTestTreeList::TTestTreeList;

 public:
  using TTestTreeList::BuildCaches;
};
}  // namespace

// A node added to a shown tree joins the visible rows in place; the rows must match a full rebuild.
TEST_F(TreeListTest, AnAddedNodeTakesTheRowsARebuildWouldGiveIt) {
  auto* Tree = NewTreeOf<TRebuildingTreeList>();
  Tree->SetColumns(1);
  // a and a/1 are expanded while b stays collapsed, so b/1 is hidden, as the asserted shape shows.
  Fill(Tree, {"a", "a/1", "a/1/x", "a/2", "b", "b/1", "c"});
  Tree->BeginUpdate();
  Tree->Items(0)->SetExpanded(true);
  Tree->Items(0)->Items(0)->SetExpanded(true);
  Tree->EndUpdate();
  ASSERT_EQ(Shape(Tree), "a 1 x 2 b c");
  TzvTreeListNode* A = Tree->Items(0);
  TzvTreeListNode* B = Tree->Items(1);
  TzvTreeListNode* C = Tree->Items(2);
  struct Case {
    const char* Name;
    std::function<TzvTreeListNode*()> Add;
    const char* Shape;
  };
  // The cases build on each other, so each expected shape includes the nodes added by the earlier
  // cases.
  const Case Cases[] = {
      {"root before an expanded subtree", [&] { return Tree->Insert(A); }, "n a 1 x 2 b c"},
      {"root after an expanded subtree", [&] { return Tree->Insert(B); }, "n a 1 x 2 n b c"},
      {"last root", [&] { return Tree->Add(); }, "n a 1 x 2 n b c n"},
      {"first child", [&] { return A->InsertChild(A->Items(0)); }, "n a n 1 x 2 n b c n"},
      {"child after a deeper subtree", [&] { return A->InsertChild(A->Items(2)); }, "n a n 1 x n 2 n b c n"},
      {"under a collapsed node", [&] { return B->AddChild(); }, "n a n 1 x n 2 n b c n"},
      {"a childless node's first child", [&] { return C->AddChild(); }, "n a n 1 x n 2 n b c n"},
  };
  for (const Case& K : Cases) {
    TzvTreeListNode* Node = K.Add();
    Node->SetStrings(0, "n");
    EXPECT_EQ(Shape(Tree), K.Shape) << K.Name;
    std::vector<TzvTreeListNode*> Rows;
    // Every visible row must report its own position back through GetVisibleIndex.
    for (int I = 0; I < Tree->GetVisibleNodeCount(); ++I) {
      Rows.push_back(Tree->GetVisibleNode(I));
      EXPECT_EQ(Tree->GetVisibleIndex(Rows.back()), I) << K.Name;
    }
    auto Row = std::find(Rows.begin(), Rows.end(), Node);
    // A hidden node must read -1, and a visible one its position among the rows.
    EXPECT_EQ(Tree->GetVisibleIndex(Node), Node->IsVisible() ? int(Row - Rows.begin()) : -1) << K.Name;
    // The caches are rebuilt from scratch; the rows built in place must match them one for one and
    // in number.
    Tree->BuildCaches();
    for (int I = 0; I < Tree->GetVisibleNodeCount(); ++I) EXPECT_EQ(Tree->GetVisibleNode(I), Rows[size_t(I)]) << K.Name;
    EXPECT_EQ(Tree->GetVisibleNodeCount(), int(Rows.size())) << K.Name;
  }
}
