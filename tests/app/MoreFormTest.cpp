// The "Additional Components..." window: its four drop-down tree editors over the main window's data.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/MainForm.h"
#include "app/MoreForm.h"
#include "tests/app/ProgramFixture.h"
#include "platform/base/Modules.h"
#include "platform/base/SysUtils.h"
#include "platform/db/paradox/SampleTable.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"

namespace {

// Fixture for the window's tests. MainForm is created before MoreForm, whose editors are expected
// to point at MainForm's ImageList, DS1 and DS2.
class MoreFormTest : public TProgramTest {
 protected:
  // The base SetUp supplies a fresh application and the sample Data.db. Pump then handles the
  // messages queued by creating and showing both windows before any test acts on them.
  void SetUp() override {
    TProgramTest::SetUp();
    Application->CreateForm(MainForm);
    Application->CreateForm(MoreForm);
    MainForm->Show();
    MoreForm->Show();
    Pump();
  }
  // This Key hides the base class's Key(Vk, Modifiers) of the same name. It only pumps and does
  // not wait out the double-click time. The derived LookupBesideLabelEditTest therefore also gets
  // this version.
  static void Key(UINT VirtKey) {
    THeadless::KeyPress(VirtKey);
    Pump();
  }
  // Returns the first node, in GetNext order, whose text matches exactly, so the earliest of
  // several equal texts wins. Returns nullptr when no node matches.
  static TTreeNode* Find(TCustomzvVTreeViewEdit* E, const std::string& Text) {
    for (TTreeNode* N = E->TreeView()->Items()->GetFirstNode(); N; N = N->GetNext())
      if (N->Text() == Text) return N;
    return nullptr;
  }
  // Text(image,selected) of every own node, children in brackets.
  static std::string Dump(TTreeNodes* Items) {
    std::string S;
    // Nodes are joined by spaces, and each is prefixed with one '>' per level. For example, a
    // level-1 node "Item 1.1" with image 1 and selected image 1 becomes ">Item 1.1(1,1)". ",state"
    // is added only when StateIndex is not -1.
    for (TTreeNode* N = Items->GetFirstNode(); N; N = N->GetNext()) {
      if (!S.empty()) S += ' ';
      S += std::string(size_t(N->Level()), '>') + N->Text() + "(" + std::to_string(N->ImageIndex()) + "," +
           std::to_string(N->SelectedIndex()) + (N->StateIndex() == -1 ? "" : ",state") + ")";
    }
    return S;
  }
  // Opens E's drop-down, selects the node Text and paints the tree.
  static TTreeNode* DropAndSelect(TCustomzvVTreeViewEdit* E, const std::string& Text) {
    E->SetFocus();
    Pump();
    Key(VK_F4);
    EXPECT_TRUE(E->DroppedDown());
    // Expanded before the search, so that the chosen node is showing however deep it lies when it
    // is selected and painted.
    E->TreeView()->FullExpand();
    TTreeNode* Node = Find(E, Text);
    EXPECT_NE(Node, nullptr) << Text;
    // The EXPECT above has already reported a missing node. Returning nullptr leaves callers free
    // to ASSERT on it.
    if (!Node) return nullptr;
    E->TreeView()->SetSelected(Node);
    // Invalidate followed by Update paints the tree now rather than at the next pump, so callers
    // inspect the node after a paint with it selected.
    E->TreeView()->Invalidate();
    E->TreeView()->Update();
    return Node;
  }
  // Key of the main window's current record in T1.
  static int CurrentId() { return MainForm->T1->FieldByName("Pr_id")->AsInteger(); }
};

TEST_F(MoreFormTest, TheWindowLoadsWithItsEditorsOnTheMainWindowsData) {
  TMoreForm* F = MoreForm;
  EXPECT_EQ(F->Caption(), "Additional Components...");
  EXPECT_EQ(F->Width(), 261);
  EXPECT_EQ(F->Height(), 209);
  EXPECT_EQ(F->BorderIcons(), TBorderIcons{biSystemMenu});
  EXPECT_EQ(F->Position(), poScreenCenter);

  TCustomzvVTreeViewEdit* Editors[] = {F->zvTreeViewEdit1, F->zvDBTreeViewEdit1, F->zvLookupTreeView,
                                       F->zvDBLookupTreeView};
  const char* Captions[] = {"zvTreeViewEdit", "zvDBTreeViewEdit", "zvLookupTreeView", "zvDBLookupTreeView"};
  for (int I = 0; I < 4; ++I) {
    TCustomzvVTreeViewEdit* E = Editors[I];
    SCOPED_TRACE(E->Name());
    // The editors are 44 pixels apart. For I = 2, Top is 108, the editor spans {4,108,249,129},
    // and Label3 must sit at 92.
    const int Top = 20 + 44 * I;
    EXPECT_EQ(E->BoundsRect(), (TRect{4, Top, 249, Top + 21}));
    EXPECT_EQ(E->TabOrder(), I);
    EXPECT_TRUE(E->CanSelectParents());
    EXPECT_FALSE(E->ParentColor());
    EXPECT_EQ(E->Alignment(), taLeftJustify);
    EXPECT_EQ(E->TreeViewImages(), MainForm->ImageList);
    EXPECT_EQ(E->TreeViewIndent(), 19);
    EXPECT_EQ(E->TreeViewFont()->Height(), -11);
    EXPECT_TRUE(E->TreeViewShowButtons() && E->TreeViewShowLines() && E->TreeViewShowRoot());
    EXPECT_FALSE(E->TreeViewReadOnly() || E->TreeViewShowHint());
    EXPECT_EQ(E->DividedChar(), '.');
    EXPECT_EQ(E->TextStyle(), tvtsShort);
    // Labels are found by name, Label1 to Label4, matching the editors in order.
    auto* Label = dynamic_cast<TLabel*>(F->FindComponent("Label" + std::to_string(I + 1)));
    ASSERT_NE(Label, nullptr);
    EXPECT_EQ(Label->Caption(), Captions[I]);
    EXPECT_EQ(Label->Top(), Top - 16);
  }

  EXPECT_EQ(Dump(F->zvTreeViewEdit1->Items()),
            "Item 1(0,0) >Item 1.1(1,1) >Item 1.2(1,1) >Item 1.3(1,1) Item 2(0,0) >Item 2.1(2,3) >Item 2.2(2,3) "
            "Item 3(0,0) Item 4(0,0)");
  // Unlike the plain editor above, this editor's nodes all have a selected index of 0.
  EXPECT_EQ(Dump(F->zvDBTreeViewEdit1->Items()),
            "Item 1(0,0) >Item 1.1(1,0) >Item 1.2(1,0) >Item 1.3(1,0) Item 2(0,0) >Item 2.1(1,0) >Item 2.2(1,0) "
            ">Item 2.3(1,0) >Item 2.4(1,0) Item 3(2,0)");

  EXPECT_EQ(F->zvDBTreeViewEdit1->DataSource(), MainForm->DS1);
  EXPECT_EQ(F->zvDBTreeViewEdit1->DataField(), "Pr_name");
  // Shows Pr_name of DS1's current record, which is "Projects" right after start.
  EXPECT_EQ(F->zvDBTreeViewEdit1->Text(), "Projects");
  // The casts give the braced list one element type, so both lookups can be checked by one loop
  // over their shared list settings.
  for (TCustomzvLookupTreeView* L : {static_cast<TCustomzvLookupTreeView*>(F->zvLookupTreeView),
                                     static_cast<TCustomzvLookupTreeView*>(F->zvDBLookupTreeView)}) {
    SCOPED_TRACE(L->Name());
    EXPECT_EQ(L->ListSource(), MainForm->DS2);
    EXPECT_EQ(L->KeyField(), "Pr_id");
    EXPECT_EQ(L->ParentField(), "Pr_parent");
    EXPECT_EQ(L->ListField(), "Pr_name");
    EXPECT_EQ(L->ImageIndexField(), "Image");
    EXPECT_EQ(L->Options(), (TzvDBTreeViewOptions{trDBCanDelete, trDBConfirmDelete, trCanDBNavigate,
                                                   trSmartRecordCopy, trCheckHasChildren}));
  }
  // Only the DB lookup also has AssignField and a binding to the main window's record.
  EXPECT_EQ(F->zvDBLookupTreeView->AssignField(), "Pr_name");
  EXPECT_EQ(F->zvDBLookupTreeView->DataSource(), MainForm->DS1);
  EXPECT_EQ(F->zvDBLookupTreeView->DataField(), "Pr_name");
}

TEST_F(MoreFormTest, ChoosingANodeInTheFieldEditorWritesItsTextAndImage) {
  TzvDBTreeViewEdit* E = MoreForm->zvDBTreeViewEdit1;
  MainForm->T1->Locate("Pr_id", 9, {});  // a record whose image is 1
  Pump();
  DropAndSelect(E, "Item 3");
  // Escape closes the drop-down. The record must keep its original name "Mobile App".
  Key(VK_ESCAPE);
  EXPECT_EQ(MainForm->T1->FieldByName("Pr_name")->AsString(), "Mobile App") << "a cancelled choice writes";

  DropAndSelect(E, "Item 3");
  // Enter accepts "Item 3". The record is posted back to browse state and stays on key 9, and it
  // takes the node's text and image 2. The main window's tree node for key 9 is renamed with it.
  Key(VK_RETURN);
  EXPECT_FALSE(E->DroppedDown());
  TTable* T1 = MainForm->T1;
  EXPECT_EQ(T1->State(), dsBrowse);
  EXPECT_EQ(CurrentId(), 9);
  EXPECT_EQ(T1->FieldByName("Pr_name")->AsString(), "Item 3");
  EXPECT_EQ(T1->FieldByName("Image")->AsInteger(), 2);
  EXPECT_EQ(MainForm->DBTreeView->DBTreeNodes()->FindNodeByKey(9)->Text(), "Item 3");
}

TEST_F(MoreFormTest, EverySelectedNodeShowsItsOwnImage) {
  struct Case {
    TCustomzvVTreeViewEdit* Edit;
    const char* Node;
  } Cases[] = {{MoreForm->zvTreeViewEdit1, "Item 2.1"},
               {MoreForm->zvDBTreeViewEdit1, "Item 3"},
               {MoreForm->zvLookupTreeView, "Home Page Mockups"},
               {MoreForm->zvDBLookupTreeView, "Backend Team"}};
  // In the initial lists, "Item 2.1" has selected index 3 and "Item 3" has 0. Each case checks
  // that a selected node shows its own image 2 in both indices.
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Node);
    TTreeNode* Node = DropAndSelect(C.Edit, C.Node);
    ASSERT_NE(Node, nullptr);
    EXPECT_EQ(Node->ImageIndex(), 2);
    EXPECT_EQ(Node->SelectedIndex(), 2);
    Key(VK_ESCAPE);
    EXPECT_FALSE(C.Edit->DroppedDown());
  }
}

// A choice in the lookup editor leaves the main window's record open; closing this window and then the
// program by their close keys writes it to Data.db.
TEST_F(MoreFormTest, AChoiceInTheLookupEditorIsSavedWhenTheProgramCloses) {
  MainForm->T1->Locate("Pr_id", 9, {});
  Pump();
  DropAndSelect(MoreForm->zvDBLookupTreeView, "Backend Team");
  Key(VK_RETURN);
  ASSERT_EQ(MainForm->T1->FieldByName("Pr_name")->AsString(), "Backend Team");
  // The first Alt+F4 closes only this window, leaving the application running. The second one
  // closes the main window and terminates it.
  THeadless::KeyPress(VK_F4, THeadless::Alt);
  Pump();
  EXPECT_FALSE(IsWindowVisible(MoreForm->Handle()));
  EXPECT_FALSE(Application->Terminated());
  THeadless::KeyPress(VK_F4, THeadless::Alt);
  Pump();
  EXPECT_TRUE(Application->Terminated());
  // A separate table reads Data.db from disk, so the check sees what was written rather than the
  // main window's buffer.
  TOwned<TTable> T(New<TTable>(nullptr));
  T->SetDatabaseName(ExeFolder());
  T->SetTableName("Data.db");
  T->Open();
  ASSERT_TRUE(T->Locate("Pr_id", 9, {}));
  EXPECT_EQ(T->FieldByName("Pr_name")->AsString(), "Backend Team");
}

// A value picked below the drop-down's first screenful is in view when the drop-down opens again, below
// the editor (opened by key) and above it near the bottom of the screen (opened by its button).
TEST_F(MoreFormTest, ReopeningALookupShowsTheChosenNode) {
  for (bool Above : {false, true}) {
    // This puts the window's bottom at the screen's bottom, so there is no room for the drop-down
    // below the editor.
    if (Above) MoreForm->SetTop(GetSystemMetrics(SM_CYSCREEN) - MoreForm->Height());
    Pump();
    for (TCustomzvLookupTreeView* L : {static_cast<TCustomzvLookupTreeView*>(MoreForm->zvLookupTreeView),
                                       static_cast<TCustomzvLookupTreeView*>(MoreForm->zvDBLookupTreeView)}) {
      SCOPED_TRACE(L->Name() + (Above ? " above" : " below"));
      // Clicked 4 pixels inside the right edge, at mid-height, where the drop-down is opened by
      // mouse.
      const TPoint Button = L->ClientToScreen({L->ClientWidth() - 4, L->ClientHeight() / 2});
      auto Open = [&] {
        if (Above) {
          THeadless::Click(Button.X, Button.Y);
          // Waiting out the double-click time keeps the reopening click from being read as a
          // double click.
          THeadless::RunFor(GetDoubleClickTime() + 1);
          Pump();
        } else {
          L->SetFocus();
          Key(VK_F4);
        }
      };
      Open();
      ASSERT_TRUE(L->DroppedDown());
      // End goes to the last visible node, Right expands it, End goes to the new last visible
      // node, and Return accepts it.
      for (UINT Vk : {UINT(VK_END), UINT(VK_RIGHT), UINT(VK_END), UINT(VK_RETURN)}) Key(Vk);
      ASSERT_FALSE(L->DroppedDown());
      Open();
      ASSERT_TRUE(L->DroppedDown());
      TCustomzvTreeView* Tree = L->TreeView();
      TRect Window{};
      GetWindowRect(Tree->Handle(), &Window);
      // The tree lies wholly above the button point only in the case opened near the screen's
      // bottom.
      EXPECT_EQ(Window.Bottom <= Button.Y, Above);
      TTreeNode* Chosen = Tree->Selected();
      ASSERT_NE(Chosen, nullptr);
      EXPECT_EQ(Chosen->Text(), L->Text());
      // A top item other than the first node shows that the tree was scrolled. The next checks
      // require the chosen row to lie fully inside the client area.
      EXPECT_NE(Tree->TopItem(), Tree->Items()->GetFirstNode());
      const TRect Row = Chosen->DisplayRect(false);
      EXPECT_GE(Row.Top, 0);
      EXPECT_LE(Row.Bottom, Tree->ClientHeight());
      Key(VK_ESCAPE);
    }
  }
}

// The lookup's list table and the main window's table share one store, so a label edited in either
// tree posts one table while the lookup, told through the other, reads its list table for the text.
enum class TLabelEditEnd {
  EnterInTheDropDown,
  // The main tree's label edit is left unfinished by clicking the lookup box.
  MainTreeLeftForTheLookup,
  // The drop-down's label edit is left unfinished by clicking a row of the main window's tree.
  DropDownLeftForTheMainTree,
  EnterInThePlainLookupsDropDown
};

class LookupBesideLabelEditTest : public MoreFormTest, public ::testing::WithParamInterface<TLabelEditEnd> {
 protected:
  // Settle after the click keeps the next click from pairing with this one as a double click.
  static void ClickAt(TControl* C, TPoint P) {
    P = C->ClientToScreen(P);
    THeadless::Click(P.X, P.Y);
    Settle();
  }
  static void ClickBox(TCustomzvLookupTreeView* E) { ClickAt(E, {E->Width() / 2, E->Height() / 2}); }
  static void ClickLookupBox() { ClickBox(MoreForm->zvDBLookupTreeView); }
  static void ClickMainTreeRow(int Id) {
    TTreeNode* Node = MainForm->DBTreeView->DBTreeNodes()->FindNodeByKey(Id);
    // The row is clicked at the centre of its text rectangle, given by DisplayRect(true).
    const TRect R = Node->DisplayRect(true);
    ClickAt(MainForm->DBTreeView, {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
};

TEST_P(LookupBesideLabelEditTest, TheLabelIsPostedOnceAndTheLookupShowsIt) {
  TzvDBLookupTreeView* E = MoreForm->zvDBLookupTreeView;
  MoreForm->SetLeft(0);  // moved aside, so that the main window's tree shows beside it
  Settle();
  ASSERT_EQ(E->Text(), "Projects");
  int ListPosts = 0;
  // The handler refers to the local counter, which is why it is cleared again before the test
  // returns.
  MainForm->T2->AfterPost = [&](TDataSet*) { ++ListPosts; };
  switch (GetParam()) {
    case TLabelEditEnd::EnterInTheDropDown:
      ClickLookupBox();
      ASSERT_TRUE(E->DroppedDown());
      Key(VK_F2);
      THeadless::TypeText("X");
      Key(VK_RETURN);
      break;
    case TLabelEditEnd::MainTreeLeftForTheLookup:
      ClickMainTreeRow(2);
      // The edit is made on record 1's node, the record whose stored name is checked below.
      ClickMainTreeRow(1);
      Key(VK_F2);
      THeadless::TypeText("X");
      ClickLookupBox();
      break;
    case TLabelEditEnd::DropDownLeftForTheMainTree:
      ClickLookupBox();
      ASSERT_TRUE(E->DroppedDown());
      Key(VK_F2);
      THeadless::TypeText("X");
      ClickMainTreeRow(2);
      break;
    case TLabelEditEnd::EnterInThePlainLookupsDropDown:
      ClickBox(MoreForm->zvLookupTreeView);
      ASSERT_TRUE(MoreForm->zvLookupTreeView->DroppedDown());
      Key(VK_F2);
      THeadless::TypeText("X");
      Key(VK_RETURN);
      break;
  }
  EXPECT_EQ(MainForm->T1->State(), dsBrowse);
  EXPECT_EQ(MainForm->T2->State(), dsBrowse);
  // At most one post of the list table is allowed. Zero is accepted, since both tables share one
  // store and the post may go through T1.
  EXPECT_LE(ListPosts, 1);
  EXPECT_EQ(std::get<1>(DataRecords()[1]), "X");
  // The lookup shows Pr_name of T1's current record, so its text is checked only when that record
  // is 1.
  if (CurrentId() == 1) {
    EXPECT_EQ(E->Text(), "X");
  }
  MainForm->T2->AfterPost = nullptr;
}

// Runs the test once for each way of ending the label edit.
INSTANTIATE_TEST_SUITE_P(Ways, LookupBesideLabelEditTest,
                         ::testing::Values(TLabelEditEnd::EnterInTheDropDown, TLabelEditEnd::MainTreeLeftForTheLookup,
                                           TLabelEditEnd::DropDownLeftForTheMainTree,
                                           TLabelEditEnd::EnterInThePlainLookupsDropDown));

}  // namespace
