// The tree view base: Delete key, selected image, node hints, custom draw and node drags.

#include <gtest/gtest.h>

#include "TreeFixture.h"
#include "trees/zvtree.h"

namespace {

class ZvTreeTest : public TreeTest {
 protected:
  void SetUp() override {
    TreeTest::SetUp();
    Form = NewForm();
    Tree = NewTree<TzvTreeView>(Form);
    // A: A1 (A1a, A1b), A2; B: B1
    A = Tree->Items()->Add(nullptr, "A");
    A1 = Tree->Items()->AddChild(A, "A1");
    A1a = Tree->Items()->AddChild(A1, "A1a");
    A1b = Tree->Items()->AddChild(A1, "A1b");
    A2 = Tree->Items()->AddChild(A, "A2");
    B = Tree->Items()->Add(nullptr, "B");
    B1 = Tree->Items()->AddChild(B, "B1");
    Tree->FullExpand();
    Tree->SetFocus();
    Pump();
  }

  TForm* Form = nullptr;
  TzvTreeView* Tree = nullptr;
  TTreeNode *A, *A1, *A1a, *A1b, *A2, *B, *B1;
};

TEST_F(ZvTreeTest, NodesAreOfTheTreesClassAndTakeTheSelectedIndex) {
  EXPECT_TRUE(Is<TzvTreeNode>(A1a));
  EXPECT_EQ(Tree->SelectedIndex(), -1);
  Tree->SetSelectedIndex(3);
  for (TTreeNode* N : {A, A1, A1a, A1b, A2, B, B1}) EXPECT_EQ(N->SelectedIndex(), 3);
  EXPECT_EQ(Tree->Items()->AddChild(B, "B2")->SelectedIndex(), 3);
  Tree->SetSelectedIndex(-1);
  EXPECT_EQ(B1->SelectedIndex(), -1);
}

struct TDeleteCase {
  const char* Name;
  TzvTreeViewOptions Options;
  bool ReadOnly;
  TModalResult Answer;
  bool Asked;
  bool Deleted;
};

class ZvTreeDeleteKey : public ZvTreeTest, public testing::WithParamInterface<TDeleteCase> {};

TEST_P(ZvTreeDeleteKey, DeletesTheSelectedSubtreeAsTheOptionsSay) {
  const TDeleteCase& C = GetParam();
  Tree->SetOptions(C.Options);
  Tree->SetReadOnly(C.ReadOnly);
  std::vector<WORD> KeysSeen;
  Tree->OnKeyDown = [&](TObject*, WORD& Key, TShiftState) { KeysSeen.push_back(Key); };
  AnswerDialogs(C.Answer);
  ClickNode(A1);
  Key(VK_DELETE);
  EXPECT_EQ(!DialogTexts.empty(), C.Asked);
  if (C.Asked) {
    EXPECT_EQ(DialogTexts[0], "Do you want to delete the item \"A1\"");
  }
  EXPECT_EQ(Tree->Items()->Count(), C.Deleted ? 4 : 7);
  EXPECT_EQ(KeysSeen, std::vector<WORD>{VK_DELETE});
}

INSTANTIATE_TEST_SUITE_P(
    Options, ZvTreeDeleteKey,
    testing::Values(TDeleteCase{"Confirmed", {trCanDelete, trConfirmDelete}, false, mrOk, true, true},
                    TDeleteCase{"Cancelled", {trCanDelete, trConfirmDelete}, false, mrCancel, true, false},
                    TDeleteCase{"WithoutQuestion", {trCanDelete}, false, mrCancel, false, true},
                    TDeleteCase{"NotAllowed", {trConfirmDelete}, false, mrOk, false, false},
                    TDeleteCase{"ReadOnly", {trCanDelete}, true, mrOk, false, false}),
    [](const testing::TestParamInfo<TDeleteCase>& I) { return std::string(I.param.Name); });

TEST_F(ZvTreeTest, DeleteKeyLeavesALabelBeingEdited) {
  Tree->SetOptions({trCanDelete});
  ClickNode(A2);
  ASSERT_TRUE(A2->EditText());
  Key(VK_DELETE);
  EXPECT_EQ(Tree->Items()->Count(), 7);
  EXPECT_TRUE(Tree->IsEditing());
}

TEST_F(ZvTreeTest, AfterTheQuestionOnlyTheStillSelectedNodeIsDeleted) {
  ClickNode(A1);
  // The handler of the question moves the selection elsewhere.
  SetMessageDialogResponder([&](const TMessageDialogInfo&) {
    Tree->SetSelected(B1);
    return mrOk;
  });
  Key(VK_DELETE);
  EXPECT_EQ(Tree->Items()->Count(), 7);
}

TEST_F(ZvTreeTest, NodeHintsAreAnsweredEmptyWhenSwitchedOff) {
  NMTTDISPINFO Info;
  Info.hdr.code = TTN_NEEDTEXTA;
  std::string Stored = "keep";
  Info.lpszText = Stored.data();
  Tree->Perform(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&Info));
  EXPECT_EQ(Info.lpszText, Stored.data());  // the platform's answer stands
  Tree->SetShowNodeHint(false);
  Info.hdr.code = TTN_NEEDTEXTW;
  EXPECT_EQ(Tree->Perform(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&Info)), 0);
  EXPECT_EQ(std::string(Info.lpszText), "");
}

// The custom-draw notifications the control sends, answered by the tree.
struct TDrawAnswer {
  LRESULT Result;
  COLORREF Text;
  COLORREF Back;
};

TDrawAnswer SendItemDraw(TCustomTreeView* Tree, TTreeNode* Node, UINT State) {
  NMTVCUSTOMDRAW D;
  D.nmcd.hdr.code = NM_CUSTOMDRAW;
  D.nmcd.dwDrawStage = CDDS_ITEMPREPAINT;
  D.nmcd.hdc = GetDC(Tree->Handle());
  D.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(Node->ItemId());
  D.nmcd.uItemState = State;
  D.clrText = 1;
  D.clrTextBk = 2;
  LRESULT R = Tree->Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&D));
  ReleaseDC(Tree->Handle(), D.nmcd.hdc);
  return {R, D.clrText, D.clrTextBk};
}

LRESULT SendPrePaint(TCustomTreeView* Tree) {
  NMTVCUSTOMDRAW D;
  D.nmcd.hdr.code = NM_CUSTOMDRAW;
  D.nmcd.dwDrawStage = CDDS_PREPAINT;
  return Tree->Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&D));
}

TEST_F(ZvTreeTest, CustomDrawAsksPerItemOnlyWithAHandlerAndKeepsTheSelectionColours) {
  EXPECT_EQ(SendPrePaint(Tree), CDRF_DODEFAULT);
  std::vector<std::string> Drawn;
  Tree->OnCustomDraw = [&](TObject* Sender, TTreeNode* Node, TFont* Font, TColor& Color, TColor& BkColor) {
    EXPECT_EQ(Sender, Tree);
    EXPECT_EQ(Color, Tree->Font()->Color());
    EXPECT_EQ(BkColor, clWindow);
    Drawn.push_back(Node->Text());
    Font->SetStyle({fsBold});
    Color = TColor(0x0000FF);
    BkColor = TColor(0x00FF00);
  };
  EXPECT_EQ(SendPrePaint(Tree), CDRF_NOTIFYITEMDRAW);
  TDrawAnswer Plain = SendItemDraw(Tree, A1, 0);
  EXPECT_EQ(Plain.Result, CDRF_NEWFONT);
  EXPECT_EQ(Plain.Text, COLORREF(0x0000FF));
  EXPECT_EQ(Plain.Back, COLORREF(0x00FF00));
  for (UINT State : {UINT(CDIS_SELECTED), UINT(CDIS_CHECKED)}) {
    TDrawAnswer Selected = SendItemDraw(Tree, A1, State);
    EXPECT_EQ(Selected.Result, CDRF_NEWFONT);
    EXPECT_EQ(Selected.Text, COLORREF(1));
    EXPECT_EQ(Selected.Back, COLORREF(2));
  }
  EXPECT_EQ(Drawn, (std::vector<std::string>{"A1", "A1", "A1"}));
}

TEST_F(ZvTreeTest, CustomDrawColoursShowOnTheScreen) {
  Tree->OnCustomDraw = [&](TObject*, TTreeNode* Node, TFont*, TColor& Color, TColor& BkColor) {
    if (Node == B1) {
      Color = clWhite;
      BkColor = TColor(0x0000FF);
    }
  };
  Tree->Invalidate();
  Pump();
  TRect R = B1->DisplayRect(true);
  auto Shot = THeadless::Screenshot();
  TPoint P = Tree->ClientToScreen({R.Left + 1, R.Top + 1});
  EXPECT_EQ(Shot->Pixel(P.X, P.Y), DWORD(0xFF0000));  // red background behind the text
}

// ---- dragging ----

class ZvTreeDragTest : public ZvTreeTest {
 protected:
  void SetUp() override {
    ZvTreeTest::SetUp();
    Tree->SetDragMode(dmAutomatic);
  }
};

TEST_F(ZvTreeDragTest, DropMovesTheSubtreeUnderTheTarget) {
  DragNode(A1, B1);
  EXPECT_EQ(Outline(Tree), (std::vector<std::string>{"A", "  A2", "B", "  B1", "    A1", "      A1a", "      A1b"}));
  EXPECT_EQ(Tree->Selected(), A1);
  EXPECT_EQ(DragSourceNode, nullptr);
  EXPECT_EQ(DragTargetNode, nullptr);
  EXPECT_EQ(DragImageList, nullptr);
}

TEST_F(ZvTreeDragTest, DropWithCtrlCopiesTheSubtree) {
  DragNode(A1, B1, true);
  EXPECT_EQ(Outline(Tree), (std::vector<std::string>{"A", "  A1", "    A1a", "    A1b", "  A2", "B", "  B1", "    A1",
                                                     "      A1a", "      A1b"}));
  TTreeNode* Copy = B1->getFirstChild();
  ASSERT_NE(Copy, nullptr);
  EXPECT_NE(Copy, A1);
  EXPECT_EQ(Tree->Selected(), Copy);
}

TEST_F(ZvTreeDragTest, RefusedDropsChangeNothing) {
  auto Before = Outline(Tree);
  DragNode(A1, A1b);  // into its own subtree
  EXPECT_EQ(Outline(Tree), Before);
  DragNode(A1, A);  // onto its parent as a move
  EXPECT_EQ(Outline(Tree), Before);
  Tree->OnDragDropTreeNode = [](TTreeNode*, TTreeNode*, bool& Accept) { Accept = false; };
  DragNode(A1, B);
  EXPECT_EQ(Outline(Tree), Before);
  EXPECT_EQ(DragSourceNode, nullptr);
}

TEST_F(ZvTreeDragTest, OnEndDragTreeNodeChoosesTheAttachModeEvenOverTheParent) {
  std::vector<std::string> Asked;
  Tree->OnEndDragTreeNode = [&](TTreeNode* Destination, TTreeNode* Source, TNodeAttachMode& Mode) {
    Asked.push_back(Source->Text() + ">" + Destination->Text());
    Mode = naAddChildFirst;
  };
  DragNode(A2, A);
  EXPECT_EQ(Asked, std::vector<std::string>{"A2>A"});
  EXPECT_EQ(Outline(Tree),
            (std::vector<std::string>{"A", "  A2", "  A1", "    A1a", "    A1b", "B", "  B1"}));
}

TEST_F(ZvTreeDragTest, OnDragDropIsCopyTurnsAMoveIntoACopy) {
  Tree->OnDragDropIsCopy = [](TTreeNode*, TTreeNode*, bool& IsCopy) { IsCopy = true; };
  DragNode(A2, B);
  EXPECT_EQ(Tree->Items()->Count(), 8);
  EXPECT_EQ(A2->Parent(), A);
}

TEST_F(ZvTreeDragTest, TheCursorShowsCopyWhileCtrlIsHeldAndNoDropOverTheOwnSubtree) {
  TPoint From = NodePoint(A2);
  THeadless::MouseMove(From.X, From.Y);
  THeadless::MouseDown();
  Pump();
  auto CursorAt = [&](TTreeNode* Over) {
    TPoint P = NodePoint(Over);
    THeadless::MouseMove(P.X, P.Y + 1);
    Pump();
    THeadless::MouseMove(P.X, P.Y);
    Pump();
    return GetCursor();
  };
  EXPECT_EQ(CursorAt(B1), GetCursorHandle(crDrag));
  THeadless::KeyDown(VK_CONTROL);
  Pump();
  EXPECT_EQ(CursorAt(B), GetCursorHandle(crzvTreeDragCopy));
  THeadless::KeyUp(VK_CONTROL);
  Pump();
  EXPECT_EQ(CursorAt(A2), GetCursorHandle(crNoDrop));
  THeadless::KeyPress(VK_ESCAPE);
  THeadless::MouseUp();
  Pump();
  EXPECT_EQ(DragSourceNode, nullptr);
  EXPECT_EQ(DragTargetNode, nullptr);
  EXPECT_EQ(Tree->Items()->Count(), 7);
}

TEST_F(ZvTreeDragTest, ANodeFreedDuringTheDragLeavesTheDragState) {
  TPoint From = NodePoint(A2);
  THeadless::MouseMove(From.X, From.Y);
  THeadless::MouseDown();
  Pump();
  TPoint To = NodePoint(B1);
  THeadless::MouseMove(To.X, To.Y + 1);
  Pump();
  THeadless::MouseMove(To.X, To.Y);
  Pump();
  EXPECT_EQ(DragSourceNode, A2);
  EXPECT_EQ(DragTargetNode, B1);
  B1->Delete();
  A2->Delete();
  EXPECT_EQ(DragSourceNode, nullptr);
  EXPECT_EQ(DragTargetNode, nullptr);
  THeadless::MouseUp();
  Pump();
  EXPECT_EQ(Tree->Items()->Count(), 5);
}

TEST_F(ZvTreeDragTest, DragsBetweenTreesMoveUnlessTheSourceIsReadOnlyOrCtrlIsHeld) {
  auto* Other = New<TzvTreeView>(Form);
  Other->SetParent(Form);
  Other->SetAlign(alRight);
  Other->SetWidth(140);
  Other->SetDragMode(dmAutomatic);
  TTreeNode* X = Other->Items()->Add(nullptr, "X");
  Pump();
  Tree->FullExpand();
  Pump();
  DragNode(A1, X);
  EXPECT_EQ(Outline(Other), (std::vector<std::string>{"X", "  A1", "    A1a", "    A1b"}));
  EXPECT_EQ(Outline(Tree), (std::vector<std::string>{"A", "  A2", "B", "  B1"}));
  DragNode(A2, X, true);
  EXPECT_EQ(Tree->Items()->Count(), 4);
  EXPECT_EQ(Other->Items()->Count(), 5);
  Tree->SetReadOnly(true);
  DragNode(B1, X);
  EXPECT_EQ(Tree->Items()->Count(), 4);
  EXPECT_EQ(Other->Items()->Count(), 6);
}

// A node whose only child is dragged away shows no expand button from then on, in this tree or in
// the tree the child left for; a leaf in the same place is the picture of "no button".
TEST_F(ZvTreeDragTest, TheOldParentOfADraggedOnlyChildLosesItsButtonAtOnce) {
  DragNode(B1, A2);  // A2 takes B1 as its only child
  ASSERT_EQ(B1->Parent(), A2);
  ASSERT_TRUE(A2->Expanded());
  DragNode(B1, B);  // and gives it back
  ASSERT_EQ(B1->Parent(), B);
  EXPECT_FALSE(A2->HasChildren());
  EXPECT_EQ(ButtonColumn(A2), ButtonColumn(B1)) << "both the last child of their parent, neither with a button";

  auto* Other = New<TzvTreeView>(Form);
  Other->SetParent(Form);
  Other->SetAlign(alRight);
  Other->SetWidth(140);
  TTreeNode* X = Other->Items()->Add(nullptr, "X");
  Pump();
  DragNode(B1, X);  // B1 leaves for the other tree
  EXPECT_EQ(Outline(Other), (std::vector<std::string>{"X", "  B1"}));
  EXPECT_FALSE(B->HasChildren());
}

TEST_F(ZvTreeTest, DropNodeRefusesAMoveIntoTheOwnSubtree) {
  EXPECT_THROW(Tree->DropNode(A1, A1a, false), ETreeViewError);
  EXPECT_EQ(A1->Parent(), A);
  EXPECT_EQ(Tree->Copying(), false);
  // Copying into the own subtree copies what was there before.
  TTreeNode* Copy = Tree->DropNode(A1, A1a, true);
  ASSERT_NE(Copy, nullptr);
  EXPECT_EQ(Copy->Parent(), A1a);
  EXPECT_EQ(Copy->Count(), 2);
}

}  // namespace
