// The class library's tree view: nodes and their order, events, moves, sorting, saving and loading, the
// window made again, label editing, hit testing, images, custom draw and dragging.

#include <functional>

#include "VclFixture.h"
#include "platform/base/Filer.h"
#include "platform/base/Streams.h"
#include "platform/vcl/ComCtrls.h"

namespace {

class TreeViewWrapperTest : public VclTest {
 protected:
  void SetUp() override {
    VclTest::SetUp();
    Form = NewForm(100, 100, 300, 240);
    Tree = New<TTreeView>(Form);
    Tree->SetName("Tree");
    Tree->SetBounds(10, 10, 200, 160);
    Tree->SetParent(Form);
  }
  void ShowForm() {
    Form->Show();
    Pump();
  }
  // The nodes in tree order as "text(level)" words, checked against the window's items when there is one.
  std::string Dump() {
    std::string S;
    TTreeNodes* Items = Tree->Items();
    for (TTreeNode* N = Items->GetFirstNode(); N; N = N->GetNext()) {
      S += (S.empty() ? "" : " ") + N->Text();
      if (N->Level()) S += "(" + std::to_string(N->Level()) + ")";
    }
    if (Tree->HandleAllocated()) {
      // The window's own order: walk it by messages and map items back to nodes.
      std::string W;
      HWND H = Tree->Handle();
      std::vector<HTREEITEM> Stack;
      for (HTREEITEM I = TreeView_GetRoot(H); I;) {
        TTreeNode* N = Items->GetNode(I);
        EXPECT_TRUE(N);
        if (!N) break;
        EXPECT_EQ(N->ItemId(), I);
        W += (W.empty() ? "" : " ") + N->Text();
        if (N->Level()) W += "(" + std::to_string(N->Level()) + ")";
        if (HTREEITEM C = TreeView_GetChild(H, I)) {
          Stack.push_back(I);
          I = C;
          continue;
        }
        HTREEITEM Next = TreeView_GetNextSibling(H, I);
        while (!Next && !Stack.empty()) {
          Next = TreeView_GetNextSibling(H, Stack.back());
          Stack.pop_back();
        }
        I = Next;
      }
      EXPECT_EQ(W, S) << "the window's items follow the nodes";
    }
    return S;
  }
  // A: A1, A2 (A2a); B: B1; C.
  void AddSample() {
    TTreeNodes* I = Tree->Items();
    TTreeNode* A = I->Add(nullptr, "A");
    I->AddChild(A, "A1");
    I->AddChild(I->AddChild(A, "A2"), "A2a");
    I->AddChild(I->Add(nullptr, "B"), "B1");
    I->Add(nullptr, "C");
  }
  TTreeNode* Node(const std::string& Text) {
    for (TTreeNode* N = Tree->Items()->GetFirstNode(); N; N = N->GetNext())
      if (N->Text() == Text) return N;
    ADD_FAILURE() << "no node " << Text;
    return nullptr;
  }

  TForm* Form = nullptr;
  TTreeView* Tree = nullptr;
};

TEST_F(TreeViewWrapperTest, AddModesBeforeAndAfterTheWindow) {
  for (bool Shown : {false, true}) {
    SCOPED_TRACE(Shown ? "with a window" : "without a window");
    if (Shown) ShowForm();
    TTreeNodes* I = Tree->Items();
    I->Clear();
    TTreeNode* B = I->Add(nullptr, "B");
    I->AddFirst(B, "A");
    I->Insert(B, "AB");
    I->Add(B, "C");
    TTreeNode* B2 = I->AddChild(B, "B2");
    I->AddChildFirst(B, "B1");
    I->InsertObject(B2, "B1b", reinterpret_cast<void*>(7));
    I->AddChildObject(nullptr, "D", nullptr);
    EXPECT_EQ(Dump(), "A AB B B1(1) B1b(1) B2(1) C D");
    EXPECT_EQ(I->Count(), 8);
    EXPECT_EQ(Node("B1b")->Data(), reinterpret_cast<void*>(7));
    EXPECT_EQ(B->Count(), 3);
    EXPECT_EQ(B->Item(2), B2);
    EXPECT_EQ(B2->Index(), 2);
    EXPECT_EQ(B2->Parent(), B);
    EXPECT_EQ(B2->AbsoluteIndex(), 5);
    EXPECT_EQ(B->IndexOf(B2), 2);
    EXPECT_TRUE(B2->HasAsParent(B));
    EXPECT_FALSE(B->HasAsParent(B2));
    EXPECT_THROW(B->Item(3), ETreeViewError);
    // Absolute order, forwards from the last node asked for.
    std::string Order;
    for (int K = 0; K < I->Count(); ++K) Order += I->Item(K)->Text() + " ";
    EXPECT_EQ(Order, "A AB B B1 B1b B2 C D ");
    EXPECT_THROW(I->Item(8), ETreeViewError);
    EXPECT_EQ(B->getFirstChild()->Text(), "B1");
    EXPECT_EQ(B->GetLastChild(), B2);
    EXPECT_EQ(B2->GetPrevSibling()->Text(), "B1b");
    EXPECT_EQ(B->GetNextChild(B2), nullptr);
    EXPECT_EQ(B->GetPrevChild(B2)->Text(), "B1b");
    EXPECT_EQ(Node("C")->GetPrev(), B2);
  }
  EXPECT_EQ(Tree->Items()->GetNode(Node("C")->ItemId()), Node("C"));
  EXPECT_EQ(Tree->Items()->GetNode(nullptr), nullptr);
}

TEST_F(TreeViewWrapperTest, SelectionAndExpansionEvents) {
  AddSample();
  ShowForm();
  std::vector<std::string> Log;
  bool AllowChange = true, AllowExpand = true;
  Tree->OnChanging = [&](TObject*, TTreeNode* N, bool& Allow) {
    Log.push_back("changing " + N->Text());
    Allow = AllowChange;
  };
  Tree->OnChange = [&](TObject*, TTreeNode* N) { Log.push_back("change " + (N ? N->Text() : "-")); };
  Tree->OnExpanding = [&](TObject*, TTreeNode* N, bool& Allow) {
    Log.push_back("expanding " + N->Text());
    Allow = AllowExpand;
  };
  Tree->OnExpanded = [&](TObject*, TTreeNode* N) { Log.push_back("expanded " + N->Text()); };
  Tree->OnCollapsing = [&](TObject*, TTreeNode* N, bool&) { Log.push_back("collapsing " + N->Text()); };
  Tree->OnCollapsed = [&](TObject*, TTreeNode* N) { Log.push_back("collapsed " + N->Text()); };

  Node("B")->SetSelected(true);
  EXPECT_EQ(Tree->Selected(), Node("B"));
  AllowChange = false;
  Tree->SetSelected(Node("C"));
  EXPECT_EQ(Tree->Selected(), Node("B"));
  AllowChange = true;
  EXPECT_EQ(Log, (std::vector<std::string>{"changing B", "change B", "changing C"}));
  Log.clear();

  // Expanding from the nodes runs the events every time, not only the first.
  Node("A")->Expand(false);
  Node("A")->Collapse(false);
  Node("A")->Expand(false);
  EXPECT_EQ(Log, (std::vector<std::string>{"expanding A", "expanded A", "collapsing A", "collapsed A", "expanding A",
                                           "expanded A"}));
  Log.clear();
  AllowExpand = false;
  Node("B")->SetExpanded(true);
  EXPECT_FALSE(Node("B")->Expanded());
  AllowExpand = true;
  Log.clear();
  // A user's expansion reaches the same events.
  Tree->SetFocus();
  Key(VK_ADD);
  EXPECT_TRUE(Node("B")->Expanded());
  EXPECT_EQ(Log, (std::vector<std::string>{"expanding B", "expanded B"}));
  Log.clear();
  Tree->FullExpand();
  EXPECT_TRUE(Node("A2")->Expanded());
  EXPECT_EQ(Log, (std::vector<std::string>{"expanding A2", "expanded A2"})) << "the others were open";
  Tree->FullCollapse();
  EXPECT_FALSE(Node("A")->Expanded());
  EXPECT_FALSE(Node("A2")->Expanded());
  EXPECT_TRUE(Node("A2a")->IsVisible() == false);
}

TEST_F(TreeViewWrapperTest, DeletionTellsEveryNodeChildrenFirst) {
  AddSample();
  ShowForm();
  std::vector<std::string> Gone;
  Tree->OnDeletion = [&](TObject*, TTreeNode* N) { Gone.push_back(N->Text()); };
  Node("A")->Delete();
  EXPECT_EQ(Gone, (std::vector<std::string>{"A1", "A2a", "A2", "A"}));
  EXPECT_EQ(Dump(), "B B1(1) C");
  Gone.clear();
  // An item deleted in the window takes its node along.
  TreeView_DeleteItem(Tree->Handle(), Node("B")->ItemId());
  EXPECT_EQ(Gone, (std::vector<std::string>{"B1", "B"}));
  EXPECT_EQ(Tree->Items()->Count(), 1);
  EXPECT_EQ(Dump(), "C");
  Gone.clear();
  AddSample();
  Node("A")->DeleteChildren();
  EXPECT_EQ(Gone, (std::vector<std::string>{"A1", "A2a", "A2"}));
  EXPECT_FALSE(Node("A")->HasChildren());
  Gone.clear();
  Tree->Items()->Clear();
  EXPECT_EQ(Gone.size(), 5u);
  EXPECT_EQ(Tree->Items()->Count(), 0);
  EXPECT_EQ(Dump(), "");
}

// The button's flag as the window answers it, through every way it changes; a flag set again stays set.
TEST_F(TreeViewWrapperTest, TheChildrenFlagFollowsTheNodeInTheWindow) {
  ShowForm();
  TTreeNodes* I = Tree->Items();
  TTreeNode* A = I->Add(nullptr, "A");
  TTreeNode* B = I->Add(nullptr, "B");
  const auto Window = [&](TTreeNode* N) {
    TVITEM V{};
    V.mask = TVIF_CHILDREN | TVIF_HANDLE;
    V.hItem = N->ItemId();
    EXPECT_TRUE(SendMessage(Tree->Handle(), TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&V)));
    return V.cChildren != 0;
  };
  const struct {
    const char* Step;
    std::function<void()> Do;
    bool Has;
  } Steps[] = {
      {"new node", [] {}, false},
      {"set", [&] { A->SetHasChildren(true); }, true},
      {"set again", [&] { A->SetHasChildren(true); }, true},
      {"a child added", [&] { I->AddChild(A, "A1"); }, true},
      {"the child deleted, the set flag stays", [&] { Node("A1")->Delete(); }, true},
      {"set once more", [&] { A->SetHasChildren(true); }, true},
      {"cleared", [&] { A->SetHasChildren(false); }, false},
      {"a child moved in overrides the cleared flag", [&] { B->MoveTo(A, naAddChild); }, true},
      {"cleared again with the child there", [&] { A->SetHasChildren(false); }, false},
      {"children deleted", [&] { A->DeleteChildren(); }, false},
      {"set after the children went", [&] { A->SetHasChildren(true); }, true},
      {"a new window", [&] { Tree->SetBorderStyle(bsNone); Pump(); }, true},
      {"set in the new window", [&] { A->SetHasChildren(true); }, true},
  };
  for (const auto& S : Steps) {
    S.Do();
    EXPECT_EQ(A->HasChildren(), S.Has) << S.Step;
    EXPECT_EQ(Window(A), S.Has) << S.Step;
  }
}

TEST_F(TreeViewWrapperTest, AnInsertionTakenBackByAHandlerLeavesNoNode) {
  ShowForm();
  TWndMethod Old = Tree->WindowProc;
  Tree->WindowProc = [&](TMessage& M) {
    Old(M);
    if (M.Msg != TVM_INSERTITEM || !M.Result) return;
    // After the window's own handling, as a descendant does when its write fails.
    if (Tree->Items()->GetNode(reinterpret_cast<HTREEITEM>(M.Result))->Text() == "bad")
      TreeView_DeleteItem(Tree->Handle(), reinterpret_cast<HTREEITEM>(M.Result));
  };
  TTreeNode* Good = Tree->Items()->Add(nullptr, "good");
  EXPECT_EQ(Tree->Items()->AddChild(Good, "bad"), nullptr);
  EXPECT_EQ(Tree->Items()->Count(), 1);
  EXPECT_EQ(Good->Count(), 0);
  Tree->WindowProc = Old;
  EXPECT_EQ(Dump(), "good");
}

TEST_F(TreeViewWrapperTest, AssignCopiesTheNodes) {
  AddSample();
  Node("A2")->SetImageIndex(5);
  TOwned<TTreeView> Copy(New<TTreeView>(nullptr));
  Copy->Items()->Add(nullptr, "old");
  Copy->Items()->Assign(Tree->Items());
  std::string Got;
  for (TTreeNode* N = Copy->Items()->GetFirstNode(); N; N = N->GetNext())
    Got += N->Text() + std::to_string(N->Level()) + (N->ImageIndex() ? "*" : "") + " ";
  EXPECT_EQ(Got, "A0 A11 A21* A2a2 B0 B11 C0 ");
}

struct MoveCase {
  TNodeAttachMode Mode;
  const char* Destination;
  const char* Expected;
};

TEST_F(TreeViewWrapperTest, MoveToEachModeKeepsTheNodes) {
  const MoveCase Cases[] = {
      {naAdd, "C", "B B1(1) C A A1(1) A2(1) A2a(2)"},
      {naAddFirst, "B1", "B A(1) A1(2) A2(2) A2a(3) B1(1) C"},
      {naAddChild, "B", "B B1(1) A(1) A1(2) A2(2) A2a(3) C"},
      {naAddChildFirst, "B", "B A(1) A1(2) A2(2) A2a(3) B1(1) C"},
      {naInsert, "C", "B B1(1) A A1(1) A2(1) A2a(2) C"},
      // Onto itself or into its own subtree: refused, and nothing changes.
      {naAddChild, "A2a", "A A1(1) A2(1) A2a(2) B B1(1) C"},
      {naAdd, "A1", "A A1(1) A2(1) A2a(2) B B1(1) C"},
      {naAddChild, "A", "A A1(1) A2(1) A2a(2) B B1(1) C"},
      {naInsert, "A", "A A1(1) A2(1) A2a(2) B B1(1) C"},
  };
  ShowForm();
  for (const MoveCase& C : Cases) {
    SCOPED_TRACE(int(C.Mode));
    Tree->Items()->Clear();
    AddSample();
    Node("A")->Expand(true);
    TTreeNode* A = Node("A");
    TTreeNode* A2a = Node("A2a");
    int Deleted = 0, Inserted = 0;
    TWndMethod Old = Tree->WindowProc;
    Tree->WindowProc = [&](TMessage& M) {
      if (M.Msg == TVM_INSERTITEM) ++Inserted;
      if (M.Msg == CN_NOTIFY && reinterpret_cast<NMHDR*>(M.LParam)->code == TVN_DELETEITEM) ++Deleted;
      Old(M);
    };
    bool Told = false;
    Tree->OnDeletion = [&](TObject*, TTreeNode*) { Told = true; };
    TTreeNode* Destination = Node(C.Destination);
    const bool Refused = Destination == A || Destination->HasAsParent(A);
    if (Refused)
      EXPECT_THROW(A->MoveTo(Destination, C.Mode), ETreeViewError);
    else
      A->MoveTo(Destination, C.Mode);
    Tree->WindowProc = Old;
    Tree->OnDeletion = nullptr;
    EXPECT_FALSE(Told) << "a move deletes no node";
    if (Refused) {
      EXPECT_EQ(Deleted, 0);
      EXPECT_EQ(Inserted, 0);
    } else {
      EXPECT_EQ(Deleted, 4) << "every item of the subtree leaves the window";
      EXPECT_EQ(Inserted, 4) << "and comes back";
      EXPECT_TRUE(A->Expanded()) << "expanded as before";
    }
    EXPECT_EQ(Node("A"), A);
    EXPECT_EQ(Node("A2a"), A2a);
    EXPECT_EQ(Node("A2a")->Parent(), Node("A2"));
    EXPECT_EQ(Dump(), C.Expected);
  }
}

TEST_F(TreeViewWrapperTest, SortingKeepsNodesAndWindowInStep) {
  ShowForm();
  TTreeNodes* I = Tree->Items();
  for (const char* T : {"delta", "Alpha", "charlie", "bravo"}) I->AddChild(I->AddChild(nullptr, T), std::string(T) + "2");
  I->AddChild(Node("charlie"), "charlie1");
  Tree->AlphaSort();
  EXPECT_EQ(Dump(), "Alpha Alpha2(1) bravo bravo2(1) charlie charlie1(1) charlie2(1) delta delta2(1)");
  Tree->OnCompare = [](TObject*, TTreeNode* A, TTreeNode* B, LPARAM, int& Compare) {
    Compare = int(B->Text().size()) - int(A->Text().size());  // longest first
  };
  Tree->AlphaSort(false);
  EXPECT_EQ(Dump(), "charlie charlie1(1) charlie2(1) Alpha Alpha2(1) bravo bravo2(1) delta delta2(1)");
  Tree->OnCompare = nullptr;
  Tree->SetSortType(stText);
  EXPECT_EQ(Node("Alpha")->AbsoluteIndex(), 0);
  I->Add(nullptr, "beta");
  I->AddChild(Node("charlie"), "charlie0");
  EXPECT_EQ(Dump(), "Alpha Alpha2(1) beta bravo bravo2(1) charlie charlie0(1) charlie1(1) charlie2(1) delta delta2(1)");
  Node("beta")->SetText("echo");  // renaming moves it among sorted siblings
  EXPECT_EQ(I->GetFirstNode()->GetNextSibling()->Text(), "bravo");
  EXPECT_EQ(Tree->Items()->GetFirstNode()->GetNextSibling()->GetNextSibling()->GetNextSibling()->GetNextSibling()->Text(),
            "echo");
}

TEST_F(TreeViewWrapperTest, SaveAndLoadTabIndentedText) {
  AddSample();
  auto Out = MakeOwned<TStringStream>();
  Tree->SaveToStream(Out.get());
  EXPECT_EQ(Out->DataString(), "A\r\n\tA1\r\n\tA2\r\n\t\tA2a\r\nB\r\n\tB1\r\nC\r\n");
  // Deeper than one step below the line before hangs under that line; blank lines are skipped.
  auto In = MakeOwned<TStringStream>("x\n\t\t\ty\n\ty2\n\nz\n");
  Tree->LoadFromStream(In.get());
  EXPECT_EQ(Dump(), "x y(1) y2(1) z");
  ShowForm();
  In = MakeOwned<TStringStream>(Out->DataString());
  Tree->LoadFromStream(In.get());
  EXPECT_EQ(Dump(), "A A1(1) A2(1) A2a(2) B B1(1) C");
}

TEST_F(TreeViewWrapperTest, NodesOutliveANewWindow) {
  AddSample();
  ShowForm();
  TTreeNode* A2a = Node("A2a");
  A2a->MakeVisible();
  Node("B")->SetSelected(true);
  Node("C")->SetCut(true);
  HTREEITEM Before = A2a->ItemId();
  int Deleted = 0;
  Tree->OnDeletion = [&](TObject*, TTreeNode*) { ++Deleted; };
  Tree->SetBorderStyle(bsNone);  // makes the window again
  Pump();
  EXPECT_EQ(Deleted, 0);
  EXPECT_EQ(Node("A2a"), A2a);
  EXPECT_EQ(Tree->Items()->GetNode(A2a->ItemId()), A2a) << "the node's item is one of the new window";
  (void)Before;
  EXPECT_TRUE(Node("A")->Expanded());
  EXPECT_TRUE(Node("A2")->Expanded());
  EXPECT_FALSE(Node("B")->Expanded());
  EXPECT_EQ(Tree->Selected(), Node("B"));
  EXPECT_TRUE(Node("C")->Cut());
  EXPECT_EQ(Dump(), "A A1(1) A2(1) A2a(2) B B1(1) C");
}

TEST_F(TreeViewWrapperTest, StreamsItsNodes) {
  AddSample();
  Node("A2")->SetImageIndex(3);
  Node("C")->SetStateIndex(2);
  const std::string Text = WriteComponent(Tree);
  EXPECT_NE(Text.find("Items.Data"), std::string::npos) << Text;
  TOwned<TTreeView> Copy(New<TTreeView>(nullptr));
  ReadComponent(Text, Copy.get());
  std::string Got;
  for (TTreeNode* N = Copy->Items()->GetFirstNode(); N; N = N->GetNext())
    Got += N->Text() + ":" + std::to_string(N->Level()) + ":" + std::to_string(N->ImageIndex()) + ":" +
           std::to_string(N->StateIndex()) + " ";
  EXPECT_EQ(Got, "A:0:0:-1 A1:1:0:-1 A2:1:3:-1 A2a:2:0:-1 B:0:0:-1 B1:1:0:-1 C:0:0:2 ");
  // Damaged data is refused, not followed.
  std::string Bad = Text;
  const std::size_t At = Bad.find("Items.Data = {") + 14;
  Bad.replace(At, 8, "FFFFFF7F");  // a node count far beyond the data
  TOwned<TTreeView> Other(New<TTreeView>(nullptr));
  EXPECT_THROW(ReadComponent(Bad, Other.get()), EReadError);
}

TEST_F(TreeViewWrapperTest, LabelEditingRunsEditingAndEdited) {
  AddSample();
  ShowForm();
  bool Allow = true;
  Tree->OnEditing = [&](TObject*, TTreeNode*, bool& A) { A = Allow; };
  Tree->OnEdited = [](TObject*, TTreeNode*, std::string& S) { S = "[" + S + "]"; };
  Tree->SetFocus();
  ASSERT_TRUE(Node("B")->EditText());
  EXPECT_TRUE(Tree->IsEditing());
  THeadless::TypeText("Bee");
  Key(VK_RETURN);
  EXPECT_FALSE(Tree->IsEditing());
  TTreeNode* B = Tree->Items()->Item(4);
  EXPECT_EQ(B->Text(), "[Bee]");
  EXPECT_EQ(Dump(), "A A1(1) A2(1) A2a(2) [Bee] B1(1) C") << "the window shows the edited text";
  Allow = false;
  EXPECT_FALSE(Node("C")->EditText());
  Allow = true;
  Tree->SetReadOnly(true);
  Tree->Items()->GetFirstNode()->SetSelected(true);
  Key(VK_F2);
  EXPECT_FALSE(Tree->IsEditing()) << "read-only trees edit no labels from the keyboard";
}

// F2's editor grows with what is typed, so the whole text stays in view, up to the tree's client edge.
TEST_F(TreeViewWrapperTest, TheLabelEditorWidensWithItsTextUpToTheClientWidth) {
  AddSample();
  ShowForm();
  Tree->SetFocus();
  Node("B")->SetSelected(true);
  Key(VK_F2);
  ASSERT_TRUE(Tree->IsEditing());
  HWND Edit = TreeView_GetEditControl(Tree->Handle());
  ASSERT_TRUE(Edit);
  const auto WindowRect = [](HWND Wnd) {
    TRect R{};
    GetWindowRect(Wnd, &R);
    return R;
  };
  const auto TextWidth = [&](const std::string& Text) {
    HDC DC = GetDC(Edit);
    HGDIOBJ Old = SelectObject(DC, reinterpret_cast<HGDIOBJ>(SendMessage(Edit, WM_GETFONT, 0, 0)));
    TSize S{};
    GetTextExtentPoint32(DC, Text.data(), int(Text.size()), &S);
    SelectObject(DC, Old);
    ReleaseDC(Edit, DC);
    return S.cx;
  };
  const TRect Start = WindowRect(Edit);
  TRect Client{};
  GetClientRect(Tree->Handle(), &Client);
  const int ClientRight = Tree->ClientToScreen({Client.Right, 0}).X;
  // The frame's colour, at the editor's left edge; the right edge carries it wherever the editor ends.
  const auto FrameAtRight = [&](const TRect& R) {
    auto Shot = THeadless::Screenshot();
    const int Y = (R.Top + R.Bottom) / 2;
    return Shot->PixelColor(R.Right - 1, Y) == Shot->PixelColor(R.Left, Y);
  };
  ASSERT_TRUE(FrameAtRight(Start));

  const std::string Longer = "Bee and a longer";
  THeadless::TypeText(Longer);
  Pump();
  TRect Now = WindowRect(Edit);
  EXPECT_EQ(Now.Left, Start.Left);
  EXPECT_EQ(Now.Height(), Start.Height());
  TRect EditClient{};
  GetClientRect(Edit, &EditClient);
  EXPECT_GT(EditClient.Width(), TextWidth(Longer)) << "the whole text in view";
  EXPECT_GE(SHORT(LOWORD(SendMessage(Edit, EM_POSFROMCHAR, 0, 0))), 0) << "its start not scrolled away";
  EXPECT_LE(Now.Right, ClientRight);
  EXPECT_TRUE(FrameAtRight(Now));

  THeadless::TypeText(" label than the tree has room for");
  Pump();
  Now = WindowRect(Edit);
  EXPECT_EQ(Now.Right, ClientRight) << "no wider than the client area";
  EXPECT_TRUE(FrameAtRight(Now));
  Key(VK_RETURN);
  EXPECT_EQ(Node("Bee and a longer label than the tree has room for")->Level(), 0);
}

TEST_F(TreeViewWrapperTest, HitTestsAndNodeRects) {
  AddSample();
  ShowForm();
  const TRect L = Node("B")->DisplayRect(true);
  ASSERT_FALSE(IsRectEmpty(&L));
  EXPECT_EQ(Tree->GetNodeAt(L.Left + 2, L.Top + 2), Node("B"));
  EXPECT_TRUE(Tree->GetHitTestInfoAt(L.Left + 2, L.Top + 2).Contains(htOnLabel));
  EXPECT_TRUE(Tree->GetHitTestInfoAt(L.Left + 2, L.Top + 2).Contains(htOnItem));
  EXPECT_TRUE(Tree->GetHitTestInfoAt(L.Right + 5, L.Top + 2).Contains(htOnRight));
  EXPECT_TRUE(Tree->GetHitTestInfoAt(5, L.Top + 2).Contains(htOnButton));
  EXPECT_TRUE(Tree->GetHitTestInfoAt(5, 150).Contains(htNowhere));
  EXPECT_EQ(Tree->GetHitTestInfoAt(-4, -4), (THitTests{htAbove, htToLeft}));
  EXPECT_EQ(Tree->GetNodeAt(5, 150), nullptr);
  const TRect Hidden = Node("A1")->DisplayRect(false);
  EXPECT_TRUE(IsRectEmpty(&Hidden)) << "hidden in a collapsed parent";
}

TEST_F(TreeViewWrapperTest, ImagesAreAskedForWhenDrawn) {
  auto* Images = New<TImageList>(Form);
  TOwned<TBitmap> Bits(New<TBitmap>());
  Bits->SetSize(32, 16);
  Images->Add(Bits.get(), nullptr);
  Tree->SetImages(Images);
  AddSample();
  std::vector<std::string> Asked;
  Tree->OnGetImageIndex = [&](TObject*, TTreeNode* N) {
    Asked.push_back(N->Text());
    N->SetImageIndex(1);
  };
  ShowForm();
  Tree->Update();
  EXPECT_EQ(Asked, (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(TreeView_GetImageList(Tree->Handle(), TVSIL_NORMAL), Images->Handle());
  Images->Free();
  EXPECT_EQ(Tree->Images(), nullptr);
  EXPECT_EQ(TreeView_GetImageList(Tree->Handle(), TVSIL_NORMAL), nullptr);
}

TEST_F(TreeViewWrapperTest, CustomDrawItemColoursTheItem) {
  AddSample();
  Tree->OnCustomDrawItem = [](TObject* Sender, TTreeNode* N, TCustomDrawState, bool&) {
    if (N->Text() == "B") static_cast<TCustomTreeView*>(Sender)->Canvas()->Brush()->SetColor(clLime);
  };
  ShowForm();
  Tree->Update();
  const TRect L = Node("B")->DisplayRect(true);
  auto Shot = THeadless::WindowScreenshot(Tree->Handle());
  TRect Client;
  GetClientRect(Tree->Handle(), &Client);
  TPoint Origin{0, 0};
  ClientToScreen(Tree->Handle(), &Origin);
  TRect Window;
  GetWindowRect(Tree->Handle(), &Window);
  const int Dx = Origin.X - Window.Left, Dy = Origin.Y - Window.Top;
  EXPECT_EQ(Shot->PixelColor(L.Left + 1 + Dx, L.Top + 1 + Dy), COLORREF(clLime));
  const TRect LA = Node("A")->DisplayRect(true);
  EXPECT_EQ(Shot->PixelColor(LA.Left + 1 + Dx, LA.Top + 1 + Dy), GetSysColor(COLOR_WINDOW));
}

TEST_F(TreeViewWrapperTest, AutomaticDragMovesTheDropHighlightOfTheTreeUnderThePointer) {
  AddSample();
  auto* Other = New<TTreeView>(Form);
  Other->SetBounds(10, 180, 200, 50);
  Other->SetParent(Form);
  Other->Items()->Add(nullptr, "target");
  TTreeNode* Highlighted = nullptr;
  bool HadImages = false;
  Other->OnDragOver = [&](TObject*, TObject*, int, int, TDragState, bool& Accept) {
    Accept = true;
    if (!Highlighted) Highlighted = Other->DropTarget();
    HadImages = HadImages || Tree->GetDragImages();
  };
  TObject* DroppedOn = nullptr;
  Other->OnDragDrop = [&](TObject* Sender, TObject*, int, int) { DroppedOn = Sender; };
  Tree->SetDragMode(dmAutomatic);
  ShowForm();
  const TRect From = Node("C")->DisplayRect(true);
  const TPoint P = At(Tree, From.Left + 3, From.Top + 5);
  const TRect To = Other->Items()->GetFirstNode()->DisplayRect(true);
  const TPoint Q = At(Other, To.Left + 3, To.Top + 5);
  THeadless::MouseMove(P.X, P.Y);
  THeadless::MouseDown();
  THeadless::MouseMove(P.X + 10, P.Y + 3);
  THeadless::MouseMove(Q.X, Q.Y);
  THeadless::MouseMove(Q.X + 1, Q.Y);
  THeadless::MouseMove(Q.X + 2, Q.Y);
  THeadless::MouseUp();
  Pump();
  EXPECT_EQ(Tree->Selected(), Node("C")) << "the dragged node is selected";
  EXPECT_EQ(Highlighted, Other->Items()->GetFirstNode()) << "the node under the pointer is highlighted";
  EXPECT_TRUE(HadImages) << "the item's drag image follows the pointer";
  EXPECT_EQ(DroppedOn, Other);
  EXPECT_FALSE(Tree->Dragging());
}

}  // namespace
