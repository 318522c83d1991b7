// A tree drop-down and an in-place drop-down editor on one form: a press on the other closes each, and
// the focus stays where the press put it.

#include "DropDownHost.h"
#include "platform/db/DBUnits.h"
#include "platform/vcl/ComCtrls.h"
#include "trees/zvdbtrel.h"
#include "trees/zvtree.h"

namespace {

class TreeDropDownFocusTest : public DropDownEditTest {
 protected:
  void SetUp() override {
    DropDownEditTest::SetUp();
    static bool Registered = [] {
      RegisterComCtrlsUnit();
      RegisterDbUnits();
      RegisterTreeUnits();
      RegisterDropDownTreeUnits();
      InitializeUnits();
      return true;
    }();
    (void)Registered;
    Tree = New<TzvTreeViewEdit>(Form);
    Tree->SetParent(Form);
    Tree->SetBounds(140, 170, 160, 21);
    TTreeNode* A = Tree->Items()->AddChild(nullptr, "A");
    Tree->Items()->AddChild(A, "B");
    Tree->Items()->AddChild(nullptr, "C");
    Pump();
  }
  static void ClickAt(TPoint P) {
    THeadless::RunFor(GetDoubleClickTime() + 1);
    THeadless::Click(P.X, P.Y);
    Pump();
  }
  TzvTreeViewEdit* Tree = nullptr;
};

TEST_F(TreeDropDownFocusTest, APressOnTheInPlaceEditorClosesTheTreeDropDownAndKeepsTheFocus) {
  auto* E = Open<TListDropDownEdit>();
  ClickAt(Tree->ClientToScreen({Tree->ClientWidth() - 4, Tree->ClientHeight() / 2}));
  ASSERT_TRUE(Tree->DroppedDown());
  ASSERT_EQ(GetFocus(), Tree->TreeView()->Handle());
  ClickAt(E->ClientToScreen({10, 5}));
  EXPECT_FALSE(Tree->DroppedDown());
  EXPECT_FALSE(IsWindowVisible(Tree->TreeView()->Handle()));
  EXPECT_EQ(GetFocus(), E->Handle());
  EXPECT_FALSE(E->Dropped());
  Pump();
  EXPECT_EQ(GetFocus(), E->Handle()) << "and nothing takes it back later";
}

TEST_F(TreeDropDownFocusTest, APressOnTheTreeEditorClosesTheInPlaceListAndKeepsTheFocus) {
  auto* E = Open<TListDropDownEdit>();
  E->DropDown();
  Pump();
  ClickAt(Tree->ClientToScreen({10, 5}));
  EXPECT_FALSE(E->Dropped());
  EXPECT_FALSE(IsWindowVisible(E->List->Handle()));
  EXPECT_EQ(E->Accepts, 0);
  // The press opened the tree's own drop-down, which holds the keyboard.
  EXPECT_EQ(GetFocus(), Tree->DroppedDown() ? Tree->TreeView()->Handle() : Tree->Handle());
  EXPECT_FALSE(E->HasFocus());
}

}  // namespace
