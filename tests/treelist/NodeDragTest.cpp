// Dragging nodes in automatic drag mode: the start after the press square, the picture, the focus that
// follows, expanding by hovering a button, Esc, the numeric-pad keys, and the auto-scroll at the top.

#include "ControlFixture.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"

namespace {

class TreeListNodeDragTest : public TreeListControlTest {
 protected:
  void SetUp() override {
    TreeListControlTest::SetUp();
    AddColumn("a");
    Grid->SetDragMode(dmAutomatic);
    for (int I = 0; I < 20; ++I) {
      TzvTreeListNode* N = Grid->Add();
      N->SetStrings(0, "node " + std::to_string(I));
      if (I % 2 == 0) N->AddChild()->SetStrings(0, "child");
    }
    Grid->OnBeginDragNode = [this](TObject*, TzvTreeListNode* N) { Begun.push_back(N); };
    Grid->SetFocus();
    Pump();
  }
  TPoint Screen(TPoint C) { return Grid->ClientToScreen(C); }
  void MoveTo(TPoint C) {
    TPoint P = Screen(C);
    THeadless::MouseMove(P.X, P.Y);
    Pump();
  }
  TPoint RowPoint(int Row) {
    TRect R;
    Grid->GetCellRect(Grid->GetVisibleNode(Row), 0, R);
    return {R.Left + 60, (R.Top + R.Bottom) / 2};
  }
  TPoint ButtonPoint(int Row) {
    TPoint P = RowPoint(Row);
    for (int X = 0; X < 60; ++X) {
      TzvTreeListHitInfo Hit;
      Grid->GetHitInfo({X, P.Y}, Hit);
      if (Hit.HitTest == thtButton) return {X + 2, P.Y};
    }
    return {-1, -1};
  }
  // Press on a row and move past the press square and the drag threshold.
  void StartDrag(int Row) {
    TPoint P = RowPoint(Row);
    MoveTo(P);
    THeadless::MouseDown(VK_LBUTTON);
    Pump();
    MoveTo({P.X + 6, P.Y});
    MoveTo({P.X + 10, P.Y});
  }
  std::vector<TzvTreeListNode*> Begun;
};

TEST_F(TreeListNodeDragTest, StartsAfterThePressSquareThenFollowsWithPictureAndFocus) {
  TPoint P = RowPoint(2);
  MoveTo(P);
  THeadless::MouseDown(VK_LBUTTON);
  Pump();
  EXPECT_FALSE(Grid->Dragging());
  MoveTo({P.X + 5, P.Y});
  EXPECT_TRUE(Begun.empty());
  MoveTo({P.X + 6, P.Y});
  ASSERT_EQ(Begun.size(), 1u);
  EXPECT_EQ(Begun[0], Grid->GetVisibleNode(2));
  EXPECT_EQ(Grid->State(), tlsNodeDragging);
  ASSERT_NE(Grid->DragImages(), nullptr);
  EXPECT_EQ(Grid->DragImages()->Width(), 126);
  MoveTo({P.X + 10, P.Y});
  EXPECT_TRUE(Grid->DragImages()->Dragging());
  MoveTo(RowPoint(4));
  EXPECT_EQ(Grid->FocusedNode(), Grid->GetVisibleNode(4));
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  EXPECT_EQ(Grid->State(), tlsNone);
  EXPECT_EQ(Grid->DragImages(), nullptr);
  THeadless::MouseUp(VK_LBUTTON);
  Pump();
}

TEST_F(TreeListNodeDragTest, HoveringAButtonExpandsAndWithCollapseCollapsesAgain) {
  Grid->SetTLOptionsEx(Grid->TLOptionsEx() | tlxDragExpand | tlxDragCollapse);
  StartDrag(1);
  TzvTreeListNode* Target = Grid->GetVisibleNode(4);
  MoveTo(ButtonPoint(4));
  THeadless::RunFor(450);
  EXPECT_FALSE(Target->Expanded());
  THeadless::RunFor(100);
  EXPECT_TRUE(Target->Expanded());
  THeadless::RunFor(900);  // 1000 ms after the expand comes the collapse
  EXPECT_TRUE(Target->Expanded());
  THeadless::RunFor(100);
  EXPECT_FALSE(Target->Expanded());

  // The hovered node deleted before the tick: the tick does nothing.
  TzvTreeListNode* Other = Grid->GetVisibleNode(6);
  MoveTo(ButtonPoint(6));
  Other->Free();
  THeadless::RunFor(600);
  EXPECT_EQ(Grid->State(), tlsNodeDragging);
  THeadless::KeyPress(VK_ESCAPE);
  THeadless::MouseUp(VK_LBUTTON);
  Pump();
}

TEST_F(TreeListNodeDragTest, TopRowScrollsUpEveryTickToTheFirstNode) {
  Grid->SetTopVisibleIndex(4);
  Pump();
  StartDrag(6);
  MoveTo(RowPoint(4));
  EXPECT_EQ(TCustomzvTreeList::AutoScrollKind(), 2);
  int Start = Grid->FocusedVisibleIndex();
  THeadless::RunFor(100);
  EXPECT_EQ(Grid->FocusedVisibleIndex(), Start - 1);
  THeadless::RunFor(100 * 8);
  EXPECT_EQ(Grid->FocusedVisibleIndex(), 0);
  EXPECT_EQ(Grid->TopVisibleIndex(), 0);
  // Leaving the control stops it.
  MoveTo({-30, RowPoint(0).Y});
  THeadless::RunFor(110);
  EXPECT_EQ(TCustomzvTreeList::AutoScrollKind(), 0);
  THeadless::KeyPress(VK_ESCAPE);
  THeadless::MouseUp(VK_LBUTTON);
  Pump();
}

// The numeric-pad keys open and close the node under the pointer while a node is dragged; the main
// keyboard's + and - and other keys do nothing, and the drag goes on.
TEST_F(TreeListNodeDragTest, PadPlusAndMinusOpenAndCloseTheNodeUnderThePointer) {
  struct Case {
    WORD Key;
    bool ExpandedAfter;
  };
  StartDrag(1);
  MoveTo(RowPoint(4));
  TzvTreeListNode* Node = Grid->GetVisibleNode(4);
  ASSERT_TRUE(Node->HasChildren());
  for (const Case& C : {Case{VK_OEM_PLUS, false}, Case{VK_ADD, true}, Case{VK_OEM_MINUS, true}, Case{'A', true},
                        Case{VK_SUBTRACT, false}}) {
    THeadless::KeyPress(C.Key);
    Pump();
    EXPECT_EQ(Node->Expanded(), C.ExpandedAfter) << C.Key;
    EXPECT_EQ(Grid->State(), tlsNodeDragging) << C.Key;
  }
  // A node without children stays as it is.
  MoveTo(RowPoint(3));
  TzvTreeListNode* Leaf = Grid->GetVisibleNode(3);
  ASSERT_FALSE(Leaf->HasChildren());
  THeadless::KeyPress(VK_ADD);
  Pump();
  EXPECT_FALSE(Leaf->Expanded());
  EXPECT_FALSE(Node->Expanded());
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  EXPECT_EQ(Grid->State(), tlsNone);
  THeadless::MouseUp(VK_LBUTTON);
  Pump();
}

// A list box's item dragged over the control: without OnDragOver the control takes no part (no focus
// moving, the no-drop cursor); with it the focus follows the pointer and the handler's answer shows.
TEST_F(TreeListNodeDragTest, ForeignDragFromAListBoxFollowsOnlyWithOnDragOver) {
  auto* List = New<TListBox>(Form);
  List->SetBounds(410, 10, 80, 100);
  List->SetParent(Form);
  List->Items()->Add("item");
  List->SetDragMode(dmAutomatic);
  Pump();
  for (bool Handler : {false, true}) {
    SCOPED_TRACE(Handler ? "with OnDragOver" : "without OnDragOver");
    if (Handler)
      Grid->OnDragOver = [](TObject*, TObject* Source, int, int, TDragState, bool& Accept) {
        Accept = dynamic_cast<TListBox*>(Source) != nullptr;
      };
    Grid->SetFocusedNode(Grid->GetVisibleNode(0), 0, true);
    Pump();
    TPoint P = List->ClientToScreen({20, 5});
    THeadless::MouseMove(P.X, P.Y);
    THeadless::MouseDown(VK_LBUTTON);
    Pump();
    THeadless::MouseMove(P.X + 10, P.Y);
    Pump();
    ASSERT_TRUE(List->Dragging());
    MoveTo(RowPoint(3));
    EXPECT_EQ(Grid->FocusedNode() == Grid->GetVisibleNode(3), Handler);
    EXPECT_EQ(GetCursor(), GetCursorHandle(Handler ? crDrag : crNoDrop));
    EXPECT_EQ(Grid->State(), tlsNone);
    THeadless::KeyPress(VK_ESCAPE);
    THeadless::MouseUp(VK_LBUTTON);
    Pump();
    EXPECT_FALSE(List->Dragging());
    EXPECT_TRUE(Begun.empty());
  }
}

}  // namespace
