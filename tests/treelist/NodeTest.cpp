// Tree list nodes: creation, navigation, moves and deletion through a tree list that keeps texts.

#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "TreeListFixture.h"
#include "platform/base/StringTable.h"

namespace {

// Walks every node in pre-order through GetFirstNode and GetNext and compares the text of column
// 0, so hidden nodes are found too; it returns the first match, or nullptr when no node has that
// text.
TzvTreeListNode* Find(TCustomzvTreeList* Tree, const std::string& Name) {
  for (TzvTreeListNode* N = Tree->GetFirstNode(); N; N = N->GetNext())
    if (N->Strings(0) == Name) return N;
  return nullptr;
}

// Calls Expand(true) on each root between BeginUpdate and EndUpdate, so the expansions are applied
// as one update.
void ExpandAll(TCustomzvTreeList* Tree) {
  Tree->BeginUpdate();
  for (int I = 0; I < Tree->Count(); ++I) Tree->Items(I)->Expand(true);
  Tree->EndUpdate();
}

}  // namespace

// A node constructed without an owner must raise EInvalidzvTreeListOperation with this exact
// message. A text node owned by a tree starts with stored image index 0, selected and state
// indexes of -1 and an empty text list.
TEST_F(TreeListTest, NodeWithoutOwnerRaisesTheUnitText) {
  try {
    New<TzvTreeListNode>(nullptr);
    // Reached only when the constructor returned instead of throwing.
    FAIL() << "no exception";
  } catch (const EInvalidzvTreeListOperation& E) {
    EXPECT_EQ(E.Message(), "Invalid Owner TzvTreeListNode");
  }
  auto* Tree = NewTree();
  auto* Text = New<TzvTreeListTextNode>(Tree);
  EXPECT_EQ(Text->StoredImageIndex(), 0);
  EXPECT_EQ(Text->StoredSelectedIndex(), -1);
  EXPECT_EQ(Text->StoredStateIndex(), -1);
  EXPECT_EQ(Text->TextList()->Count(), 0);
  Text->Free();
}

// Each attach mode is checked on a small tree, including moves onto the node itself and into its
// own subtree, which leave the shape as it was.
TEST_F(TreeListTest, MovesByAttachMode) {
  struct Case {
    const char* Node;
    const char* Destination;
    TzvTreeListNodeAttachMode Mode;
    const char* Shape;  // visible nodes after the move, everything expanded before it
  };
  const Case Cases[] = {
      {"a1", "b1", tnaAdd, "a a2 b b1 a1 c"},
      {"a2", "b1", tnaAddFirst, "a a1 b a2 b1 c"},
      {"a1", "c", tnaAddChild, "a a2 b b1 c a1"},
      {"c", "a", tnaAddChildFirst, "a c a1 a2 b b1"},
      {"c", "b", tnaInsert, "a a1 a2 c b b1"},
      {"a1", "a1", tnaAdd, "a a2 a1 b b1 c"},       // onto itself: last among its siblings
      {"a2", "a2", tnaAddFirst, "a a2 a1 b b1 c"},  // onto itself: first among its siblings
      {"a1", "a1", tnaInsert, "a a1 a2 b b1 c"},    // refused
      {"a1", "a1", tnaAddChild, "a a1 a2 b b1 c"},  // refused
      {"a", "a2", tnaAddChild, "a a1 a2 b b1 c"},   // into its own subtree: refused
      {"b1", "a", tnaAdd, "a a1 a2 b c b1"},        // only child leaves: b collapses
      {"a", "c", tnaAdd, "b b1 c a a1 a2"},         // roots
  };
  // Each case builds a fresh tree, so one case's move cannot affect the next.
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Node) + " -> " + C.Destination + " mode " + std::to_string(C.Mode));
    auto* Tree = NewTree();
    Fill(Tree, {"a", "a/a1", "a/a2", "b", "b/b1", "c"});
    ExpandAll(Tree);
    int Changes = 0;
    Tree->OnChangeNode = [&](TObject*, TzvTreeListNode*, TzvTreeListNode*) { ++Changes; };
    TzvTreeListNode* Node = Find(Tree, C.Node);
    // The focus before the move tells a refused move apart from one that happened.
    TzvTreeListNode* Old = Tree->FocusedNode();
    Node->MoveTo(Find(Tree, C.Destination), C.Mode);
    // b shows the collapsed state when its only child left.
    for (TzvTreeListNode* N = Tree->GetFirstNode(); N; N = N->GetNext()) N->Expand(false);
    EXPECT_EQ(Shape(Tree), C.Shape);
    // A move counts as refused when the focus stayed and the shape is still the starting one. For
    // example, a1 onto a1 with tnaInsert leaves "a a1 a2 b b1 c" and is not checked for focus. a1
    // onto a1 with tnaAdd gives "a a2 a1 ..." and must focus a1.
    bool Refused = Old == Tree->FocusedNode() && std::string(C.Shape) == "a a1 a2 b b1 c";
    if (!Refused) {
      EXPECT_EQ(Tree->FocusedNode(), Node);
    }
    EXPECT_EQ(Changes, 0);  // the focus is stored directly
    TzvTreeListNode* B = Find(Tree, "b");
    // The has-children flag must follow the real child count. After b1 moves to the roots, b has
    // no children, and it must also be collapsed.
    EXPECT_EQ(B->HasChildren(), B->Count() > 0);
    if (B->Count() == 0) {
      EXPECT_FALSE(B->Expanded());
    }
    // Frees the tree's owner, and the tree with it, before the next case.
    Tree->Owner()->Free();
  }
}

namespace {

// A plain tree the node operations are replayed on: the shape, and the has-children and expanded flags as
// the operations leave them.
class TNodeModel {
 public:
  // Replays what the tree is expected to hold for one node: its parent, its ordered children, and
  // the two flags.
  struct TEntry {
    TzvTreeListNode* Parent = nullptr;
    std::vector<TzvTreeListNode*> Children;
    bool HasChildren = false;
    bool Expanded = false;
  };
  std::vector<TzvTreeListNode*> Roots;
  // Keyed by node pointer, so iteration order is pointer order. Any() in the random test picks
  // nodes by this order.
  std::map<TzvTreeListNode*, TEntry> Entries;

  // A null parent means the root list. operator[] creates an empty entry for a parent that has
  // none yet.
  std::vector<TzvTreeListNode*>& SiblingsOf(TzvTreeListNode* Parent) {
    return Parent ? Entries[Parent].Children : Roots;
  }
  // Clamps At to the list size, so a too-large place appends. A parent gains the has-children flag
  // but is not expanded.
  void Link(TzvTreeListNode* Node, TzvTreeListNode* Parent, size_t At) {
    auto& List = SiblingsOf(Parent);
    List.insert(List.begin() + std::ptrdiff_t(std::min(At, List.size())), Node);
    Entries[Node].Parent = Parent;
    if (Parent) Entries[Parent].HasChildren = true;
  }
  // A parent left without children loses the flag and collapses.
  void Unlink(TzvTreeListNode* Node) {
    // The node must be in its parent's list, since the result of find is erased without a check.
    // Parent stays set in the entry, and Move relies on that.
    TzvTreeListNode* Parent = Entries[Node].Parent;
    auto& List = SiblingsOf(Parent);
    List.erase(std::find(List.begin(), List.end(), Node));
    if (Parent && List.empty()) Entries[Parent].HasChildren = Entries[Parent].Expanded = false;
  }
  // Resets the entry before linking, so a node always starts with no children and both flags
  // false.
  void Add(TzvTreeListNode* Node, TzvTreeListNode* Parent, size_t At) {
    Entries[Node] = {};
    Link(Node, Parent, At);
  }
  // Deletes depth-first, front child first, then unlinks the node itself. When a parent's last
  // child goes, Unlink clears that parent's flags.
  void Delete(TzvTreeListNode* Node) {
    while (!Entries[Node].Children.empty()) Delete(Entries[Node].Children.front());
    Unlink(Node);
    Entries.erase(Node);
  }
  // Starts from the node's parent, so a node is never Inside itself.
  bool Inside(TzvTreeListNode* Node, TzvTreeListNode* Ancestor) {
    for (TzvTreeListNode* P = Entries[Node].Parent; P; P = Entries[P].Parent)
      if (P == Ancestor) return true;
    return false;
  }
  // Returns the list size when the node is not among its parent's children.
  size_t IndexOf(TzvTreeListNode* Node) {
    auto& List = SiblingsOf(Entries[Node].Parent);
    return size_t(std::find(List.begin(), List.end(), Node) - List.begin());
  }
  // A node without the has-children flag ignores expansion, as the tree is expected to.
  void SetExpanded(TzvTreeListNode* Node, bool Value) {
    if (Entries[Node].HasChildren) Entries[Node].Expanded = Value;
  }
  // Refused moves are a destination inside the node's subtree, or the node itself as destination
  // with a child mode or tnaInsert. Onto itself with tnaAdd, siblings [a1, a2] become [a2] after
  // Unlink, and a1 is then linked at End 1, giving [a2, a1].
  void Move(TzvTreeListNode* Node, TzvTreeListNode* Destination, TzvTreeListNodeAttachMode Mode) {
    const bool ChildMode = Mode == tnaAddChild || Mode == tnaAddChildFirst;
    if (Inside(Destination, Node) || (Destination == Node && (ChildMode || Mode == tnaInsert))) return;
    Unlink(Node);
    TzvTreeListNode* Parent = ChildMode ? Destination : Entries[Destination].Parent;
    // The end is measured after Unlink, so a node moved among its own siblings is not counted
    // twice.
    const size_t End = SiblingsOf(Parent).size();
    // tnaInsert takes the destination's index after the unlink, which puts the node just before
    // it. tnaAddFirst and tnaAddChildFirst place it at 0.
    Link(Node, Parent, Mode == tnaAdd || Mode == tnaAddChild ? End : Mode == tnaInsert ? IndexOf(Destination) : 0);
    // The moved node is made visible: its closed ancestors open.
    for (TzvTreeListNode* P = Parent; P; P = Entries[P].Parent) SetExpanded(P, true);
  }
  // Roots are always emitted. With VisibleOnly, only expanded entries have their children visited,
  // which gives the order of the visible rows.
  void PreOrder(const std::vector<TzvTreeListNode*>& List, bool VisibleOnly, std::vector<TzvTreeListNode*>& Out) {
    for (TzvTreeListNode* N : List) {
      Out.push_back(N);
      if (!VisibleOnly || Entries[N].Expanded) PreOrder(Entries[N].Children, VisibleOnly, Out);
    }
  }
};

// Walks the model and the tree side by side; the first difference, or "" when they agree.
std::string CompareWithModel(TCustomzvTreeList* Tree, TNodeModel& Model) {
  // Every mismatch found is appended, one per line. An empty result means the tree and the model
  // agree.
  std::ostringstream Out;
  // Held in a std::function so the lambda can call itself for each level.
  std::function<void(const std::vector<TzvTreeListNode*>&, TzvTreeListNode*, int)> Walk =
      [&](const std::vector<TzvTreeListNode*>& List, TzvTreeListNode* Parent, int Level) {
        // A null parent compares the tree's root count.
        if ((Parent ? Parent->Count() : Tree->Count()) != int(List.size()))
          Out << "count under " << Parent << ": " << (Parent ? Parent->Count() : Tree->Count()) << " not "
              << List.size() << "\n";
        for (size_t I = 0; I < List.size(); ++I) {
          TzvTreeListNode* N = List[I];
          const TNodeModel::TEntry& E = Model.Entries[N];
          if ((Parent ? Parent->Items(int(I)) : Tree->Items(int(I))) != N) Out << "item " << I << " of " << Parent << "\n";
          if (N->Parent() != Parent) Out << N << ": parent\n";
          if (N->Index() != int(I)) Out << N << ": index " << N->Index() << " not " << I << "\n";
          if (N->Level() != Level) Out << N << ": level\n";
          if (N->HasChildren() != E.HasChildren) Out << N << ": has children " << N->HasChildren() << "\n";
          if (N->Expanded() != E.Expanded) Out << N << ": expanded " << N->Expanded() << "\n";
          // Descends through the model's children even after a mismatch at this node, so deeper
          // differences are reported too.
          Walk(E.Children, N, Level + 1);
        }
      };
  Walk(Model.Roots, nullptr, 0);
  std::vector<TzvTreeListNode*> All, Visible, Walked;
  Model.PreOrder(Model.Roots, false, All);
  Model.PreOrder(Model.Roots, true, Visible);
  // Stops once one node more than the model holds has been collected. That is enough to differ,
  // and it ends the loop if GetNext never returns null.
  for (TzvTreeListNode* N = Tree->GetFirstNode(); N && Walked.size() <= All.size(); N = N->GetNext()) Walked.push_back(N);
  if (Walked != All) Out << "pre-order walk differs\n";
  if (Tree->GetVisibleNodeCount() != int(Visible.size()))
    Out << "visible count " << Tree->GetVisibleNodeCount() << " not " << Visible.size() << "\n";
  // Each row of the model's visible order must have the same visible index in the tree.
  for (size_t I = 0; I < Visible.size(); ++I)
    if (Tree->GetVisibleIndex(Visible[I]) != int(I)) Out << Visible[I] << ": visible index\n";
  return Out.str();
}

}  // namespace

// Random adds, inserts, moves in every mode, deletions and expansions, each replayed on a plain model
// and compared with it after every step.
TEST_F(TreeListTest, NodeOperationsKeepTheTreeAsAPlainModelDoes) {
  const TzvTreeListNodeAttachMode Modes[] = {tnaAdd, tnaAddFirst, tnaAddChild, tnaAddChildFirst, tnaInsert};
  // Each seed runs on its own tree and its own model.
  for (unsigned Seed : {1u, 2u}) {
    auto* Tree = NewTree();
    TNodeModel Model;
    std::mt19937 Random(Seed);
    // Picks a random node that the model knows. It is only called when Entries is not empty,
    // because Kind is 0 on an empty model.
    auto Any = [&] {
      auto It = Model.Entries.begin();
      std::advance(It, std::ptrdiff_t(Random() % Model.Entries.size()));
      return It->first;
    };
    for (int Step = 0; Step < 600; ++Step) {
      // Kinds 0 to 9 are: add root, insert root, insert child, move (3 to 6), expand, delete
      // children, delete. Above 40 nodes the range is 12, so kinds 9 to 11 all delete. That raises
      // deletions from 1 in 10 to 3 in 12 and keeps the tree small.
      const unsigned Kind = Model.Entries.empty() ? 0 : Random() % (Model.Entries.size() > 40 ? 12 : 10);
      std::ostringstream Did;
      if (Kind == 0) {
        Did << "add root";
        Model.Add(Tree->Add(), nullptr, Model.Roots.size());
      } else if (Kind == 1) {
        TzvTreeListNode* Before = Model.Roots[Random() % Model.Roots.size()];
        const size_t At = Model.IndexOf(Before);
        // Every other step by place, as a caller that knows it inserts.
        Did << "insert root before " << Before << (Step % 2 ? " by place" : "");
        // Odd steps insert by place with InsertAt, even steps before a node with Insert. Both are
        // expected to land at the model's index At.
        Model.Add(Step % 2 ? Tree->InsertAt(nullptr, int(At)) : Tree->Insert(Before), nullptr, At);
      } else if (Kind == 2) {
        TzvTreeListNode* Parent = Any();
        auto& Children = Model.Entries[Parent].Children;
        // With no children, or on half of the draws, Before is null and the child is appended.
        TzvTreeListNode* Before = Children.empty() || Random() % 2 ? nullptr : Children[Random() % Children.size()];
        Did << "insert child of " << Parent << " before " << Before << (Step % 2 ? " by place" : "");
        const size_t At = Before ? Model.IndexOf(Before) : Children.size();
        // InsertChild(nullptr) appends, matching At equal to the children count.
        Model.Add(Step % 2 ? Tree->InsertAt(Parent, int(At)) : Parent->InsertChild(Before), Parent, At);
      } else if (Kind <= 6) {
        TzvTreeListNode* Node = Any();
        // Onto itself, onto a neighbour or anywhere: the edges of the rules come up often.
        const unsigned Near = Random() % 5;
        auto& Siblings = Model.SiblingsOf(Model.Entries[Node].Parent);
        // The siblings always include the node itself, so the list is never empty.
        TzvTreeListNode* Destination = Near == 0 ? Node : Near == 1 ? Siblings[Random() % Siblings.size()] : Any();
        const TzvTreeListNodeAttachMode Mode = Modes[Random() % 5];
        Did << "move " << Node << " to " << Destination << " mode " << Mode;
        // The tree and the model get the same move, including the refused ones.
        Node->MoveTo(Destination, Mode);
        Model.Move(Node, Destination, Mode);
      } else if (Kind == 7) {
        TzvTreeListNode* Node = Any();
        // Expands on two of three draws and collapses on the rest.
        const bool Value = Random() % 3 != 0;
        Did << (Value ? "expand " : "collapse ") << Node;
        Node->SetExpanded(Value);
        Model.SetExpanded(Node, Value);
      } else if (Kind == 8) {
        TzvTreeListNode* Node = Any();
        Did << "delete children of " << Node;
        // The model removes each front child in turn, and the last removal clears the parent's
        // has-children and expanded flags.
        Node->DeleteChildren();
        while (!Model.Entries[Node].Children.empty()) Model.Delete(Model.Entries[Node].Children.front());
      } else {
        TzvTreeListNode* Node = Any();
        Did << "delete " << Node;
        // After Free, the pointer is only used as a model key and is never dereferenced.
        Node->Free();
        Model.Delete(Node);
      }
      // Compared after every step. ASSERT stops the run at the first step that differs and reports
      // the seed, the step and the operation.
      const std::string Differences = CompareWithModel(Tree, Model);
      ASSERT_EQ(Differences, "") << "seed " << Seed << ", step " << Step << ": " << Did.str();
    }
    Tree->Owner()->Free();
  }
}

// Navigation answers recorded while the caches are valid must match the answers computed after
// ClearCaches.
TEST_F(TreeListTest, NavigationWithAndWithoutCachesAgrees) {
  std::mt19937 Random(1234);
  auto* Tree = NewTree();
  Tree->BeginUpdate();
  std::vector<TzvTreeListNode*> All;
  for (int I = 0; I < 300; ++I) {
    // The first node is always a root. After that, one in four is a root and the rest are children
    // of a random earlier node.
    TzvTreeListNode* Node = All.empty() || Random() % 4 == 0 ? Tree->Add() : All[Random() % All.size()]->AddChild();
    All.push_back(Node);
  }
  for (auto* N : All)
    if (Random() % 3 && N->HasChildren()) N->SetExpanded(true);
  Tree->EndUpdate();
  ASSERT_TRUE(Tree->CachesValid());
  int Count = Tree->GetVisibleNodeCount();
  std::vector<int> Rows;
  std::vector<TzvTreeListNode*> Prev, Next;
  for (auto* N : All) {
    Rows.push_back(Tree->GetVisibleIndex(N));
    Prev.push_back(N->GetPrevVisible());
    Next.push_back(N->GetNextVisible());
  }
  std::vector<TzvTreeListNode*> ByRow;
  for (int I = 0; I < Count; ++I) ByRow.push_back(Tree->GetVisibleNode(I));
  Tree->ClearCaches();
  ASSERT_FALSE(Tree->CachesValid());
  EXPECT_EQ(Tree->GetVisibleNodeCount(), Count);
  for (size_t I = 0; I < All.size(); ++I) {
    EXPECT_EQ(Tree->GetVisibleIndex(All[I]), Rows[I]);
    // Previous and next visible nodes are compared only for nodes that have a row.
    if (Rows[I] >= 0) {
      EXPECT_EQ(All[I]->GetPrevVisible(), Prev[I]);  // the rows above and below, for a node on a row
      EXPECT_EQ(All[I]->GetNextVisible(), Next[I]);
    }
    EXPECT_EQ(Rows[I] >= 0, All[I]->IsVisible());
  }
  for (int I = 0; I < Count; ++I) EXPECT_EQ(Tree->GetVisibleNode(I), ByRow[size_t(I)]);
  // Pre-order over all nodes visits each once, and GetPrev walks it back.
  int Seen = 0;
  TzvTreeListNode* Last = nullptr;
  // GetPrev of each node must be the node visited just before it, and null for the first node.
  for (TzvTreeListNode* N = Tree->GetFirstNode(); N; N = N->GetNext(), ++Seen) {
    EXPECT_EQ(N->GetPrev(), Last);
    Last = N;
  }
  EXPECT_EQ(Seen, int(All.size()));
}

// Out-of-range Items give nullptr, a node is not its own parent, and x is hidden under the
// collapsed a, so its visible index is -1.
TEST_F(TreeListTest, ShapeQueries) {
  auto* Tree = NewTree();
  Fill(Tree, {"a", "a/a1", "a/a1/x", "b"});
  TzvTreeListNode* X = Find(Tree, "x");
  EXPECT_EQ(X->Level(), 2);
  EXPECT_EQ(Find(Tree, "b")->Level(), 0);
  EXPECT_EQ(Find(Tree, "b")->Index(), 1);
  EXPECT_TRUE(X->HasAsParent(Find(Tree, "a")));
  EXPECT_FALSE(X->HasAsParent(X));
  EXPECT_EQ(Find(Tree, "a")->Items(5), nullptr);
  EXPECT_EQ(Find(Tree, "a")->Items(-1), nullptr);
  EXPECT_TRUE(Find(Tree, "b")->IsLast());
  EXPECT_FALSE(X->IsVisible());
  EXPECT_EQ(X->VisibleIndex(), -1);
  // Expanded with the flag but no children: no visible children.
  TzvTreeListNode* B = Find(Tree, "b");
  // A node flagged as having children but holding none can be expanded, yet shows no rows below
  // it.
  B->SetHasChildren(true);
  B->SetExpanded(true);
  EXPECT_TRUE(B->Expanded());
  EXPECT_EQ(Tree->GetNextVisibleNode(B), nullptr);
}

// Freeing b deletes its children first, b1 then b2, and then b itself. Focus, selection anchor and
// top row, which all pointed into b's subtree, move to the visible node above, a.
TEST_F(TreeListTest, DeletionOrderAndHandOver) {
  auto* Tree = NewTree();
  Fill(Tree, {"a", "b", "b/b1", "b/b2", "c"});
  ExpandAll(Tree);
  std::vector<std::string> Deleted;
  std::vector<bool> ParentDeleting;
  Tree->OnDeletion = [&](TObject*, TzvTreeListNode* Node) {
    Deleted.push_back(Node->Strings(0));  // texts stay readable in the handler
  };
  Tree->SetFocusedNode(Find(Tree, "b2"), 0, false);
  Tree->SetSelectionAnchor(Find(Tree, "b"));
  Tree->SetTopVisibleNode(Find(Tree, "b"));
  Find(Tree, "b")->Free();
  EXPECT_EQ(Deleted, (std::vector<std::string>{"b1", "b2", "b"}));
  EXPECT_EQ(Tree->TopVisibleNode(), Find(Tree, "a"));
  EXPECT_EQ(Tree->FocusedNode(), Find(Tree, "a"));
  EXPECT_EQ(Tree->SelectionAnchor(), Find(Tree, "a"));
  EXPECT_EQ(Shape(Tree), "a c");
  // The first root hands over to the next visible node.
  Find(Tree, "a")->Free();
  EXPECT_EQ(Tree->TopVisibleNode(), Find(Tree, "c"));
  EXPECT_EQ(Tree->FocusedNode(), Find(Tree, "c"));
  // Removing the last node leaves focus, top row and anchor all null.
  Find(Tree, "c")->Free();
  EXPECT_EQ(Tree->TopVisibleNode(), nullptr);
  EXPECT_EQ(Tree->FocusedNode(), nullptr);
  EXPECT_EQ(Tree->SelectionAnchor(), nullptr);
}

// b is not a child of a, and a1 is not a root. Place -1 is below range, 2 is past a's single
// child, and 4 is past the three roots. Each call must raise and add nothing.
TEST_F(TreeListTest, InvalidInsertAndRootMovesRaiseAndChangeNothing) {
  auto* Tree = NewTree();
  Fill(Tree, {"a", "a/a1", "b", "c"});
  TzvTreeListNode* A = Find(Tree, "a");
  TzvTreeListNode* A1 = Find(Tree, "a1");
  int Made = 0;
  Tree->OnChangeTopVisibleNode = [&](TObject*) { ++Made; };
  EXPECT_THROW(A->InsertChild(Find(Tree, "b")), EInvalidzvTreeListOperation);
  EXPECT_THROW(Tree->Insert(A1), EInvalidzvTreeListOperation);
  for (auto [Parent, Place] : {std::pair{A, -1}, {A, 2}, {static_cast<TzvTreeListNode*>(nullptr), 4}})
    EXPECT_THROW(Tree->InsertAt(Parent, Place), EInvalidzvTreeListOperation);
  EXPECT_EQ(A->Count(), 1);
  EXPECT_EQ(Tree->Count(), 3);
  // MoveRootUnder needs a root that is not placed under itself or its own subtree.
  EXPECT_THROW(A1->MoveRootUnder(A, 0), EInvalidzvTreeListOperation);  // no root
  EXPECT_THROW(A->MoveRootUnder(A1, 0), EInvalidzvTreeListOperation);  // into its own subtree
  EXPECT_THROW(A->MoveRootUnder(A, 0), EInvalidzvTreeListOperation);
  // A wrong index is searched; the root at that index stays.
  TzvTreeListNode* C = Find(Tree, "c");
  // c sits at root index 2, not 1. The root is searched for, so b at index 1 stays and c becomes
  // a's second child.
  C->MoveRootUnder(A, 1);
  EXPECT_EQ(Tree->Count(), 2);
  EXPECT_EQ(Tree->Items(1), Find(Tree, "b"));
  EXPECT_EQ(C->Parent(), A);
  // a's two children, a1 and c, become roots, so the count goes from 2 to 4.
  A->MoveChildrenToRoot();
  EXPECT_EQ(Tree->Count(), 4);
  EXPECT_FALSE(A->HasChildren());
  EXPECT_EQ(Tree->FocusedNode(), A);
  // Nil still appends.
  TzvTreeListNode* Root = Tree->Insert(nullptr);
  EXPECT_EQ(Root, Tree->Items(4));
  TzvTreeListNode* Child = A->InsertChild(nullptr);
  EXPECT_EQ(Child, A->Items(0));
}

// Freeing the control must report each of the four nodes, at every level, to OnDeletion.
TEST_F(TreeListTest, FreeingTheControlFiresDeletionPerNode) {
  auto* Tree = NewTree();
  Fill(Tree, {"a", "a/a1", "a/a1/x", "b"});
  int Deleted = 0;
  Tree->OnDeletion = [&](TObject*, TzvTreeListNode*) { ++Deleted; };
  Tree->Free();
  EXPECT_EQ(Deleted, 4);
}

namespace {
// Keeps texts in text nodes, as the column-based control does.
class TTextTree : public TTestTreeList {
  ZV_CLASS(TTextTree, TTestTreeList)
  using TTestTreeList::TTestTreeList;
  // Creates text nodes, so the static_cast in both text overrides holds for every node of this
  // tree.
  TzvTreeListNode* CreateNode() override { return New<TzvTreeListTextNode>(this); }
  std::string GetNodeText(TzvTreeListNode* Node, int Column) override {
    TStringList* List = static_cast<TzvTreeListTextNode*>(Node)->TextList();
    // A column past the list's end reads as an empty string.
    return Column < List->Count() ? List->Get(Column) : std::string();
  }
  void SetNodeText(TzvTreeListNode* Node, int Column, const std::string& Text) override {
    TStringList* List = static_cast<TzvTreeListTextNode*>(Node)->TextList();
    while (List->Count() <= Column) List->Add("");
    List->Put(Column, Text);
  }
};

// Keeps texts through the node's own text operations, without the text list.
class TCellTextTree : public TTestTreeList {
  ZV_CLASS(TCellTextTree, TTestTreeList)
  using TTestTreeList::TTestTreeList;
  // The same text nodes as TTextTree, so the casts below hold as well.
  TzvTreeListNode* CreateNode() override { return New<TzvTreeListTextNode>(this); }
  std::string GetNodeText(TzvTreeListNode* Node, int Column) override {
    return static_cast<TzvTreeListTextNode*>(Node)->CellText(Column);
  }
  void SetNodeText(TzvTreeListNode* Node, int Column, const std::string& Text) override {
    static_cast<TzvTreeListTextNode*>(Node)->SetCellText(Column, Text);
  }
};

// Dropping column 1 shifts the later texts left. On a, "a2" moves from 2 to 1, and on a1 "a1-2"
// moves to 1, leaving column 2 empty.
void KeepTextsThroughDeletionAndDropColumns(TCustomzvTreeList* Tree) {
  TzvTreeListNode* A = Tree->Add();
  TzvTreeListNode* A1 = A->AddChild();
  A->SetStrings(0, "a");
  A->SetStrings(2, "a2");
  A1->SetStrings(1, "a1-1");
  A1->SetStrings(2, "a1-2");
  Tree->DeleteColumnData(A, 1);
  EXPECT_EQ(A->Strings(1), "a2");
  EXPECT_EQ(A1->Strings(1), "a1-2");
  EXPECT_EQ(A1->Strings(2), "");
  std::vector<std::string> Seen;
  Tree->OnDeletion = [&](TObject*, TzvTreeListNode* Node) { Seen.push_back(Node->Strings(0) + Node->Strings(1)); };
  A->Free();
  // The child is reported before its parent, and both still read their shifted texts: a1 gives ""
  // + "a1-2", and a gives "a" + "a2".
  EXPECT_EQ(Seen, (std::vector<std::string>{"a1-2", "aa2"}));
  Tree->Owner()->Free();
}
}  // namespace

// Both ways of keeping texts must give the same results.
TEST_F(TreeListTest, TextNodesKeepTheirTextsThroughDeletionAndDropColumns) {
  KeepTextsThroughDeletionAndDropColumns(NewTreeOf<TTextTree>());
  KeepTextsThroughDeletionAndDropColumns(NewTreeOf<TCellTextTree>());
}

// The node's text operations (one text, the first texts at once, delete, move) against a plain model of
// (text, object) entries, over random steps; the text list is asked for at a random step and must hold
// what the node held, objects and all.
TEST_F(TreeListTest, TextNodeCellTextsFollowAModelBeforeAndAfterTheListIsMade) {
  auto* Tree = NewTree();
  // The addresses of these ints serve only as distinct object values and are never dereferenced.
  int Markers[4] = {};
  // Covers an empty text, a NUL kept by giving the length 10 explicitly, and a very long text.
  const std::string Texts[] = {"", "a", "twelve chars", "a text of twenty ch", std::string("nul\0inside", 10),
                               std::string(70000, 'w')};
  std::mt19937 Random(3);
  for (int Run = 0; Run < 40; ++Run) {
    SCOPED_TRACE(testing::Message() << "run " << Run);
    auto* Node = static_cast<TzvTreeListTextNode*>(New<TzvTreeListTextNode>(Tree));
    std::vector<std::pair<std::string, TObject*>> Model;
    // ListAt runs from 0 to 59 while steps run from 0 to 49. In about one run of six the list is
    // first made after the loop.
    int ListAt = int(Random() % 60);
    for (int Step = 0; Step < 50; ++Step) {
      if (Step == ListAt) {
        TStringList* List = Node->TextList();
        ASSERT_EQ(List->Count(), int(Model.size()));
        for (int I = 0; I < List->Count(); ++I) EXPECT_EQ(List->Get(I), Model[size_t(I)].first);
        if (!Model.empty()) {
          // Gives one entry an object through the list. Later steps must move and keep it with its
          // text.
          int At = int(Random() % Model.size());
          auto* Object = reinterpret_cast<TObject*>(&Markers[Random() % 4]);
          List->PutObject(At, Object);
          Model[size_t(At)].second = Object;
        }
      }
      // Indexes reach 11, often past the count, to test growing and out-of-range handling.
      int Index = int(Random() % 12);
      switch (Random() % 5) {
        case 0:
        case 1: {
          const std::string& Text = Texts[Random() % std::size(Texts)];
          // Setting past the count is expected to pad with empty entries, as the model's resize
          // does.
          Node->SetCellText(Index, Text);
          if (Model.size() <= size_t(Index)) Model.resize(size_t(Index) + 1);
          Model[size_t(Index)].first = Text;
          break;
        }
        case 2:
          // Deleting past the count changes nothing.
          Node->DeleteCellText(Index);
          if (size_t(Index) < Model.size()) Model.erase(Model.begin() + Index);
          break;
        case 3: {
          // The first Index texts at once; the entries past them stay.
          std::vector<std::string> First;
          for (int I = 0; I < Index; ++I) First.push_back(Texts[Random() % std::size(Texts)]);
          // With Index 0 the array is empty. Entries past the first Index keep their texts and
          // objects.
          Node->SetCellTexts(First.data(), Index);
          if (Model.size() < First.size()) Model.resize(First.size());
          for (size_t I = 0; I < First.size(); ++I) Model[I].first = First[I];
          break;
        }
        default: {
          int To = int(Random() % 12);
          // A move with either end past the count first grows the list. For example, with size 2,
          // Index 5 and To 1, the list grows to 6, and the empty entry 5 then goes to place 1.
          Node->MoveCellText(Index, To);
          if (Model.size() <= size_t(std::max(Index, To))) Model.resize(size_t(std::max(Index, To)) + 1);
          auto Moved = Model[size_t(Index)];
          Model.erase(Model.begin() + Index);
          Model.insert(Model.begin() + To, Moved);
        }
      }
      ASSERT_EQ(Node->CellTextCount(), int(Model.size())) << "step " << Step;
      // Indexes -1 and the count itself must read as empty. The cast makes -1 huge, so the model
      // test fails for it.
      for (int I = -1; I <= int(Model.size()); ++I)
        ASSERT_EQ(Node->CellText(I), size_t(I) < Model.size() ? Model[size_t(I)].first : "") << "step " << Step;
    }
    // Asks for the list after all steps. It must hold every text and object the node held, whether
    // made now or earlier.
    TStringList* List = Node->TextList();
    ASSERT_EQ(List->Count(), int(Model.size()));
    for (int I = 0; I < List->Count(); ++I) {
      EXPECT_EQ(List->Get(I), Model[size_t(I)].first);
      EXPECT_EQ(List->Objects(I), Model[size_t(I)].second);
    }
    // A second request returns the same list, not a new one.
    EXPECT_EQ(Node->TextList(), List);
    Node->Free();
  }
  // Negative indexes raise EListError for set and move, with or without the list made. Deleting at
  // -1, or at 0 on an empty node, does nothing.
  for (bool WithList : {false, true}) {
    auto* Node = static_cast<TzvTreeListTextNode*>(New<TzvTreeListTextNode>(Tree));
    if (WithList) Node->TextList();
    EXPECT_THROW(Node->SetCellText(-1, "x"), EListError);
    EXPECT_THROW(Node->MoveCellText(-1, 0), EListError);
    EXPECT_THROW(Node->MoveCellText(0, -1), EListError);
    Node->DeleteCellText(-1);
    Node->DeleteCellText(0);
    EXPECT_EQ(Node->CellTextCount(), 0);
    Node->Free();
  }
}
