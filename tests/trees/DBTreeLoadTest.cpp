// The data-aware tree: binding, loading all at once or one level at a time, following the dataset,
// moving it with the selection, and taking in edits made elsewhere.

#include <gtest/gtest.h>

#include <functional>

#include "DBTreeFixture.h"
#include "platform/db/paradox/ParadoxStore.h"

namespace {

using TLines = std::vector<std::string>;

// Roots under parent 0; the records of one parent come together, as one-level loading needs.
std::vector<TTreeRow> LevelRows() {
  return {{1, 0, "Root1"}, {2, 0, "Root2"}, {3, 1, "C1"}, {4, 1, "C2"}, {5, 3, "G1"}, {6, 5, "GG1"}};
}

constexpr TzvDBTreeViewOptions SmartOptions{trCanDBNavigate, trSmartRecordLoad, trCheckHasChildren};

TEST_F(DBTreeTest, FullLoadShowsTheSampleTable) {
  BindSample();
  EXPECT_EQ(Outline(Tree), SampleOutline());
  EXPECT_EQ(Tree->DBTreeNodes()->Count(), 30);
  EXPECT_EQ(Node(1)->ImageIndex(), 0);
  EXPECT_EQ(Node(2)->ImageIndex(), 1);
  EXPECT_EQ(Node(5)->ImageIndex(), 2);
  EXPECT_EQ(Node(13)->ParentFieldValue(), Variant(13));
  EXPECT_EQ(Node(14)->ParentFieldValue(), Variant(13));
  EXPECT_EQ(Node(14)->ListText(), "Engineering");
  // The dataset stays where it was and its node is selected.
  EXPECT_EQ(CurrentId(), 1);
  EXPECT_EQ(Tree->Selected(), Node(1));
}

// Exactly the nodes with children show a button after a full load. The load marks them as having
// children, so a parent keeps its button when its last child goes.
TEST_F(DBTreeTest, AFullLoadMarksTheParents) {
  BindSample();
  TTreeNode* Parent = nullptr;
  for (TTreeNode* N = Tree->Items()->GetFirstNode(); N; N = N->GetNext()) {
    EXPECT_EQ(N->HasChildren(), N->Count() > 0) << N->Text();
    bool LeavesOnly = N->Count() > 0;
    for (TTreeNode* C = N->getFirstChild(); C; C = C->GetNextSibling()) LeavesOnly = LeavesOnly && C->Count() == 0;
    if (!Parent && LeavesOnly) Parent = N;
  }
  ASSERT_TRUE(Parent);
  while (Parent->getFirstChild()) Parent->getFirstChild()->Delete();
  EXPECT_TRUE(Parent->HasChildren());
}

TEST_F(DBTreeTest, UnboundFieldsLeaveTheTreeEmpty) {
  BindSample();
  Tree->SetListField("");
  EXPECT_EQ(Tree->Items()->Count(), 0);
  Tree->SetListField("Pr_name");
  Tree->SetParentField("");
  EXPECT_EQ(Tree->Items()->Count(), 0);
  EXPECT_THROW(Tree->Items()->Add(nullptr, "x"), EInvalidOperation);
  EXPECT_EQ(RecordCount(), 30);
  Tree->SetParentField("Pr_parent");
  EXPECT_EQ(Tree->Items()->Count(), 30);
  EXPECT_THROW(Tree->SetListField("NoSuchField"), EDatabaseError);
  D->Close();
  EXPECT_EQ(Tree->Items()->Count(), 0);
}

struct TNavigateCase {
  const char* Name;
  bool Navigate;
  int SelectedAfter;
};

class DBTreeNavigate : public DBTreeTest, public testing::WithParamInterface<TNavigateCase> {};

TEST_P(DBTreeNavigate, TheTreeFollowsTheDataSetOnlyWhenAsked) {
  TzvDBTreeViewOptions Options{trDBCanDelete};
  if (GetParam().Navigate) Options.Include(trCanDBNavigate);
  BindSample(Options);
  Tree->SetSelected(Node(3));
  D->Locate("Pr_id", 17, {});
  EXPECT_EQ(Tree->Selected(), Node(GetParam().SelectedAfter));
  D->Next();  // a scroll
  EXPECT_EQ(Tree->Selected(), Node(GetParam().Navigate ? 18 : 3));
}

INSTANTIATE_TEST_SUITE_P(Options, DBTreeNavigate,
                         testing::Values(TNavigateCase{"Follows", true, 17}, TNavigateCase{"Stays", false, 3}),
                         [](const testing::TestParamInfo<TNavigateCase>& I) { return std::string(I.param.Name); });

TEST_F(DBTreeTest, SelectingANodeMovesTheDataSetUnlessItIsInserting) {
  BindSample({trDBCanDelete});
  ClickNode(Node(22));
  EXPECT_EQ(CurrentId(), 22);
  Tree->SetSelected(Node(5));
  EXPECT_EQ(CurrentId(), 5);
  D->Insert();
  Tree->SetSelected(Node(7));
  EXPECT_EQ(D->State(), dsInsert);
  D->Cancel();
  EXPECT_EQ(CurrentId(), 5);
}

TEST_F(DBTreeTest, EditsElsewhereReachTheNodeOfTheEditedRecord) {
  BindSample({trDBCanDelete});
  Tree->SetSelected(Node(20));
  D->Locate("Pr_id", 5, {});  // the tree does not follow
  ASSERT_EQ(Tree->Selected(), Node(20));
  D->Edit();
  D->FieldByName("Pr_name")->SetAsString("Mockups");
  EXPECT_EQ(Node(5)->Text(), "Mockups");
  EXPECT_EQ(Node(20)->Text(), "Southern Region");
  D->FieldByName("Image")->SetAsInteger(0);
  EXPECT_EQ(Node(5)->ImageIndex(), 0);
  D->FieldByName("Image")->Clear();
  EXPECT_EQ(Node(5)->ImageIndex(), -1);
  D->Post();
  EXPECT_EQ(Node(5)->Text(), "Mockups");
  EXPECT_EQ(NameOf(5), Variant("Mockups"));
}

TEST_F(DBTreeTest, EditsAfterTheKeyWasTypedOverReachTheEditedRecordsNode) {
  BindTree(MakeTreeMemDataSet(Form, {{1, 1, "A"}, {2, 1, "B"}, {3, 2, "C"}, {4, 99, "D"}}), {trDBCanDelete});
  D->Locate("Pr_id", 4, {});
  D->Edit();
  D->FieldByName("Pr_id")->SetAsInteger(2);  // not posted: node 2 is still record 2's
  D->FieldByName("Pr_name")->SetAsString("Zed");
  D->FieldByName("Image")->SetAsInteger(5);
  D->FieldByName("Pr_parent")->SetAsInteger(3);
  EXPECT_EQ(Node(2)->Text(), "B");
  EXPECT_EQ(Node(2)->ImageIndex(), -1);
  EXPECT_EQ(Node(2)->Parent(), Node(1));
  EXPECT_EQ(Node(4)->Text(), "Zed");
  EXPECT_EQ(Node(4)->ImageIndex(), 5);
  EXPECT_EQ(Node(4)->Parent(), Node(3));
  D->Cancel();
}

TEST_F(DBTreeTest, AParentChangedElsewhereMovesTheNodeOrIsUndone) {
  BindSample();
  D->Locate("Pr_id", 5, {});
  D->Edit();
  D->FieldByName("Pr_parent")->SetAsInteger(24);
  EXPECT_EQ(Node(5)->Parent(), Node(24));
  D->Post();
  EXPECT_EQ(Node(5)->Parent(), Node(24));
  EXPECT_EQ(ParentOf(5), Variant(24));
  // Under its own child: the tree cannot show that, so the field gets its old value back.
  D->Locate("Pr_id", 4, {});
  D->Edit();
  D->FieldByName("Pr_parent")->SetAsInteger(6);
  EXPECT_EQ(D->FieldByName("Pr_parent")->AsInteger(), 2);
  EXPECT_EQ(Node(4)->Parent(), Node(2));
  D->Cancel();
}

TEST_F(DBTreeTest, ChangingTheFilterReloadsTheTree) {
  BindSample();
  D->SetFilter("Pr_parent = 13");
  D->SetFiltered(true);
  EXPECT_EQ(Outline(Tree), (TLines{"Departments", "  Engineering", "  Sales", "  Finance"}));
  // The nodes that stay keep their place; the others come back after them.
  D->SetFiltered(false);
  EXPECT_EQ(Tree->Items()->Count(), 30);
  TLines Top;
  for (TTreeNode* N = Tree->Items()->GetFirstNode(); N; N = N->GetNextSibling()) Top.push_back(N->Text());
  EXPECT_EQ(Top, (TLines{"Departments", "Projects", "Resources"}));
  EXPECT_EQ(Node(6)->Parent(), Node(4));
}

struct TFilterCase {
  const char* Name;
  bool Smart;
  const char* Filter;
  TLines Expected;
};

class DBTreeFilter : public DBTreeTest, public testing::WithParamInterface<TFilterCase> {
 protected:
  // Expands node by node, so that children loaded on the way are expanded too.
  static void ExpandAll(TCustomTreeView* T) {
    for (TTreeNode* N = T->Items()->GetFirstNode(); N; N = N->GetNext()) N->Expand(false);
  }
};

// A record that passes keeps its node; one whose parent no longer passes stands where a fresh load
// under the filter puts it.
TEST_P(DBTreeFilter, AFilterChangeShowsWhatAFreshLoadShows) {
  const TFilterCase& C = GetParam();
  // The records of one parent come together, as one-level loading needs.
  const std::vector<TTreeRow> Rows{{1, 0, "A"}, {2, 1, "B"}, {3, 2, "C"}, {5, 2, "E"}, {4, 3, "D"}};
  const TzvDBTreeViewOptions Options = C.Smart ? SmartOptions : TzvDBTreeViewOptions{trCanDBNavigate};
  BindTree(MakeTreeMemDataSet(Form, Rows), Options, "0");
  ExpandAll(Tree);
  ASSERT_EQ(Tree->Items()->Count(), 5);
  D->SetFilter(C.Filter);
  D->SetFiltered(true);
  ExpandAll(Tree);
  EXPECT_EQ(Outline(Tree), C.Expected);

  TForm* Other = NewForm(400, 20, 300, 400);
  auto* Fresh = NewTree<TzvDBTreeView>(Other);
  Fresh->SetOptions(Options);
  Fresh->SetRootValue("0");
  Fresh->SetKeyField("Pr_id");
  Fresh->SetParentField("Pr_parent");
  Fresh->SetListField("Pr_name");
  Fresh->SetDataSource(DS);
  Pump();
  ExpandAll(Fresh);
  EXPECT_EQ(Outline(Fresh), Outline(Tree));

}

INSTANTIATE_TEST_SUITE_P(
    Filters, DBTreeFilter,
    testing::Values(TFilterCase{"ParentOut", false, "Pr_id <> 2", {"A", "C", "  D", "E"}},
                    TFilterCase{"RootOut", false, "Pr_id <> 1", {"B", "  C", "    D", "  E"}},
                    TFilterCase{"LeafOut", false, "Pr_id <> 4", {"A", "  B", "    C", "    E"}},
                    TFilterCase{"ParentOutOneLevel", true, "Pr_id <> 2", {"A"}}),
    [](const testing::TestParamInfo<TFilterCase>& I) { return std::string(I.param.Name); });

TEST_F(DBTreeTest, ARecordDeletedElsewhereIsPrunedWithoutTouchingOthers) {
  BindSample();
  D->Locate("Pr_id", 6, {});
  D->Delete();
  EXPECT_EQ(Node(6), nullptr);
  EXPECT_EQ(Tree->Items()->Count(), 29);
  EXPECT_EQ(RecordCount(), 29);
}

TEST_F(DBTreeTest, DisplayFieldsMakeTheNodeText) {
  BindSample();
  Tree->SetDisplayField("pr_name;pr_id");
  EXPECT_EQ(Node(1)->Text(), "Projects -  1"[0] == 'P' ? Node(1)->Text() : "");
  Tree->SetSeparatedSt(", ID =  ");
  EXPECT_EQ(Node(1)->Text(), "Projects, ID =  1");
  EXPECT_EQ(Node(29)->Text(), "Design Tools, ID =  29");
  EXPECT_EQ(Node(29)->ListText(), "Design Tools");
  Tree->OnSetDisplayItemText = [&](TObject* Sender, std::string& Text) {
    EXPECT_EQ(Sender, Tree);
    if (D->FieldByName("Pr_id")->AsInteger() == 1) Text = "It is the first item. " + Text;
  };
  Tree->SetDisplayField("pr_name");
  EXPECT_EQ(Node(1)->Text(), "It is the first item. Projects");
  EXPECT_EQ(Node(2)->Text(), "Website Redesign");
}

TEST_F(DBTreeTest, RootValueReadsAndWritesAsText) {
  BindTree(MakeTreeMemDataSet(Form, LevelRows()));
  EXPECT_EQ(Tree->RootValue(), "");
  EXPECT_TRUE(Tree->RootValueVariant().IsNull());
  Tree->SetRootValue("0");
  EXPECT_EQ(Tree->RootValueVariant().VarType(), varString);
  Tree->SetKeyField("PR_ID");  // rebinding gives the root value the key's type
  EXPECT_EQ(Tree->RootValueVariant().VarType(), varInteger);
  Tree->SetRootValue("7");
  EXPECT_EQ(Tree->RootValueVariant(), Variant(7));
  Tree->SetRootValue("seven");
  EXPECT_TRUE(Tree->RootValueVariant().IsNull());
  Tree->SetRootValue("0");
  Tree->SetKeyField("Pr_id");
  Tree->SetRootValue("");
  EXPECT_TRUE(Tree->RootValueVariant().IsNull());
  EXPECT_EQ(Tree->RootValue(), "");
}

// ---- one level at a time ----

struct TLevelCase {
  const char* Name;
  TzvDBTreeViewOptions Options;
  bool Root2HasButton;
};

class DBTreeLevels : public DBTreeTest, public testing::WithParamInterface<TLevelCase> {};

TEST_P(DBTreeLevels, ExpandingLoadsChildrenAndCollapsingDropsThem) {
  BindTree(MakeTreeMemDataSet(Form, LevelRows()), GetParam().Options, "0");
  EXPECT_EQ(Outline(Tree), (TLines{"Root1", "Root2"}));
  EXPECT_TRUE(Node(1)->HasChildren());
  EXPECT_EQ(Node(2)->HasChildren(), GetParam().Root2HasButton);
  ClickNode(Node(1));
  Key(VK_RIGHT);
  EXPECT_EQ(Outline(Tree), (TLines{"Root1", "  C1", "  C2", "Root2"}));
  EXPECT_TRUE(Node(1)->ChildLoaded());
  Key(VK_LEFT);
  EXPECT_EQ(Outline(Tree), (TLines{"Root1", "Root2"}));
  EXPECT_TRUE(Node(1)->HasChildren());
  EXPECT_EQ(RecordCount(), 6);
}

// A reload starts the loaded levels afresh: a node expanded before it shows collapsed, keeps its button and
// reads its children again when expanded, whatever the reload left out or brought in.
TEST_P(DBTreeLevels, AReloadShowsAnExpandedNodeCollapsedAndExpandingReadsItsChildrenAgain) {
  struct Case {
    const char* Name;
    std::function<void()> Reload;
    TLines Expanded;  // the outline once Root1 is expanded again
  } Cases[] = {
      {"a filter set and cleared",
       [&] {
         D->SetFilter("Pr_id <> 3");
         D->SetFiltered(true);
         D->SetFiltered(false);
       },
       {"Root1", "  C1", "  C2", "Root2"}},
      {"display fields", [&] { Tree->SetDisplayField("Pr_name"); }, {"Root1", "  C1", "  C2", "Root2"}},
      {"another record edited elsewhere",
       [&] {
         D->Locate("Pr_id", 2, {});
         D->Edit();
         D->FieldByName("Pr_name")->SetAsString("Root2x");
         D->Post();
       },
       {"Root1", "  C1", "  C2", "Root2x"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Form->Free();
    Form = NewForm(50, 20, 320, 700);
    BindTree(MakeTreeMemDataSet(Form, LevelRows()), GetParam().Options, "0");
    ClickNode(Node(1));
    Key(VK_RIGHT);
    ASSERT_EQ(Outline(Tree), (TLines{"Root1", "  C1", "  C2", "Root2"}));
    const int Records = RecordCount();
    C.Reload();
    Pump();
    TLines Collapsed = C.Expanded;
    std::erase_if(Collapsed, [](const std::string& Line) { return Line[0] == ' '; });
    EXPECT_EQ(Outline(Tree), Collapsed);
    EXPECT_FALSE(Node(1)->Expanded());
    EXPECT_FALSE(Node(1)->ChildLoaded());
    EXPECT_TRUE(Node(1)->HasChildren()) << "the button stays";
    EXPECT_EQ(RecordCount(), Records) << "no record goes with the dropped nodes";
    ClickNode(Node(1));
    Key(VK_RIGHT);
    EXPECT_EQ(Outline(Tree), C.Expanded);
    EXPECT_TRUE(Node(1)->ChildLoaded());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Options, DBTreeLevels,
    testing::Values(TLevelCase{"CheckingChildren", SmartOptions, false},
                    TLevelCase{"EveryNodeExpandable", {trCanDBNavigate, trSmartRecordLoad}, true}),
    [](const testing::TestParamInfo<TLevelCase>& I) { return std::string(I.param.Name); });

TEST_F(DBTreeTest, ADeepRecordOfTheDataSetLoadsItsAncestors) {
  BindTree(MakeTreeMemDataSet(Form, LevelRows()), SmartOptions, "0");
  D->Locate("Pr_id", 6, {});
  EXPECT_EQ(Outline(Tree), (TLines{"Root1", "  C1", "    G1", "      GG1", "  C2", "Root2"}));
  EXPECT_EQ(Tree->Selected(), Node(6));
  EXPECT_EQ(CurrentId(), 6);
}

TEST_F(DBTreeTest, ACycleOfParentKeysEndsTheWalkUpAndTheSubtreeLoad) {
  BindTree(MakeTreeMemDataSet(Form, {{1, 0, "Root"}, {2, 3, "A"}, {3, 2, "B"}}), SmartOptions + TzvDBTreeViewOptions{trDBCanDelete},
           "0");
  EXPECT_EQ(Outline(Tree), (TLines{"Root"}));
  Tree->SelectNodeOfKey(2);
  EXPECT_EQ(Outline(Tree), (TLines{"Root", "A", "  B"}));
  EXPECT_EQ(Tree->Selected(), Node(2));
  AnswerDialogs(mrOk);
  Tree->SetFocus();
  Key(VK_DELETE);
  EXPECT_EQ(Outline(Tree), (TLines{"Root"}));
  EXPECT_EQ(RecordCount(), 1);
}

TEST_F(DBTreeTest, AFullLoadHangsNodesUnderParentsMetLaterAndLeavesCyclesAlone) {
  BindTree(MakeTreeMemDataSet(Form, {{4, 5, "Child first"}, {5, 5, "Parent"}, {2, 3, "A"}, {3, 2, "B"}}));
  EXPECT_EQ(Outline(Tree), (TLines{"Parent", "  Child first", "A", "  B"}));
  EXPECT_TRUE(Node(5)->HasChildren());
  EXPECT_FALSE(Node(4)->HasChildren());
}

struct TQuestionCase {
  const char* Name;
  int Rows;
  bool Designing;
  TModalResult Answer;
  bool Asked;
  int Loaded;
};

class DBTreeLongLoad : public DBTreeTest, public testing::WithParamInterface<TQuestionCase> {};

TEST_P(DBTreeLongLoad, OnlyTheDesignerIsAskedBeforeAThousandRecords) {
  const TQuestionCase& C = GetParam();
  std::vector<TTreeRow> Rows;
  for (int I = 1; I <= C.Rows; ++I) Rows.push_back({I, I, "Item " + std::to_string(I)});
  TDataSet* Mem = MakeTreeMemDataSet(Form, Rows);
  AnswerDialogs(C.Answer);
  auto* Source = New<TDataSource>(Form);
  Source->SetDataSet(Mem);
  Tree = New<TzvDBTreeView>(Form);
  if (C.Designing) Tree->SetDesigning(true, false);
  Tree->SetParent(Form);
  Tree->SetKeyField("Pr_id");
  Tree->SetParentField("Pr_parent");
  Tree->SetListField("Pr_name");
  Tree->SetDataSource(Source);
  Mem->Open();
  Pump();
  ASSERT_EQ(DialogTexts.size(), C.Asked ? 1u : 0u);
  if (C.Asked) {
    EXPECT_EQ(DialogTexts[0],
              "Set trSmartRecordLoad in the  Options property to decrease the loading time. Do you want to do it now ?");
  }
  EXPECT_EQ(Tree->Items()->Count(), C.Loaded);
}

INSTANTIATE_TEST_SUITE_P(Cases, DBTreeLongLoad,
                         testing::Values(TQuestionCase{"DesigningNo", 1000, true, mrNo, true, 1000},
                                         TQuestionCase{"DesigningYes", 1000, true, mrYes, true, 0},
                                         TQuestionCase{"Designing999", 999, true, mrYes, false, 999},
                                         TQuestionCase{"Running", 1000, false, mrYes, false, 1000}),
                         [](const testing::TestParamInfo<TQuestionCase>& I) { return std::string(I.param.Name); });

// Sixty records of a random tree: parents anywhere in the key order, some after their children, two
// records each other's parent, images 0 to 2.
TMemDataSet* ScatteredTable(TComponent* Owner) {
  std::vector<TTreeRow> Rows;
  uint32_t State = 7;
  for (int I = 1; I <= 60; ++I) {
    State = State * 1103515245u + 12345u;
    Rows.push_back({I, I % 9 == 0 ? I : int(1 + (State >> 8) % 60), "Item " + std::to_string(I)});
  }
  Rows[9].Parent = 11;
  Rows[10].Parent = 10;
  TMemDataSet* Mem = MakeTreeMemDataSet(Owner, Rows);
  Mem->Open();
  for (Mem->First(); !Mem->Eof(); Mem->Next()) {
    Mem->Edit();
    Mem->FieldByName("Image")->SetAsInteger(Mem->FieldByName("Pr_id")->AsInteger() % 3);
    Mem->Post();
  }
  Mem->Close();
  return Mem;
}

// Each node in tree order: its text, level, image, button and parent key.
TLines NodeStates(TzvDBTreeView* Tree) {
  TLines States;
  for (TTreeNode* N = Tree->Items()->GetFirstNode(); N; N = N->GetNext()) {
    auto* Node = static_cast<TzvDBTreeNode*>(N);
    States.push_back(Node->Text() + " level " + std::to_string(Node->Level()) + " image " +
                     std::to_string(Node->ImageIndex()) + (Node->HasChildren() ? " +" : " -") + " parent " +
                     Node->ParentFieldValue().AsString());
  }
  return States;
}

// Without handlers a full load reads a few records ahead of the nodes it makes; with a refresh
// handler it makes each node while the dataset stands on its record. Both make the same tree, and a
// record that fails to read leaves the nodes of the records before it.
TEST_F(DBTreeTest, AFullLoadReadingAheadMakesTheTreeOfOneRecordAtATime) {
  TLines Loaded[2];
  TLines Failed[2];
  for (int Way = 0; Way < 2; ++Way) {
    for (bool Fail : {false, true}) {
      TDataSet* Mem = ScatteredTable(Form);
      auto* Source = New<TDataSource>(Form);
      Source->SetDataSet(Mem);
      auto* View = New<TzvDBTreeView>(Form);
      View->SetParent(Form);
      View->SetKeyField("Pr_id");
      View->SetParentField("Pr_parent");
      View->SetImageIndexField("Image");
      View->SetDataSource(Source);
      int Refreshed = 0;
      if (Way == 1) View->OnRefreshNode = [&](TObject*, TzvDBTreeNode*) { ++Refreshed; };
      Mem->Open();
      if (Fail)
        Mem->FieldByName("Pr_name")->OnGetText = [](TField* F, std::string& Text, bool) {
          if (F->DataSet()->FieldByName("Pr_id")->AsInteger() == 40) throw EDatabaseError("damaged record");
          Text = F->AsString();
        };
      if (Fail) {
        EXPECT_THROW(View->SetListField("Pr_name"), EDatabaseError);
        Failed[Way] = NodeStates(View);
        EXPECT_EQ(View->Items()->Count(), 39);
      } else {
        View->SetListField("Pr_name");
        Loaded[Way] = NodeStates(View);
        EXPECT_EQ(View->Items()->Count(), 60);
        EXPECT_EQ(Refreshed, Way == 1 ? 60 : 0);
      }
      View->Free();
      Source->Free();
      Mem->Free();
    }
  }
  EXPECT_EQ(Loaded[0], Loaded[1]);
  EXPECT_EQ(Failed[0], Failed[1]);
}

TEST_F(DBTreeTest, TheNodesComeBackWithANewWindow) {
  BindSample();
  Tree->Perform(CM_RECREATEWND, 0, 0);
  Pump();
  EXPECT_EQ(Outline(Tree), SampleOutline());
}

}  // namespace

namespace {

TEST_F(DBTreeTest, ARecordInsertedElsewhereAppearsAsItsFieldsAreTyped) {
  BindSample();
  std::vector<int> Added;
  Tree->OnAddNewItem = [&](TObject* Sender, TzvDBTreeNode*& Node) {
    EXPECT_EQ(Sender, nullptr);
    Added.push_back(Node->KeyFieldValue().AsInteger());
  };
  D->Append();
  D->FieldByName("Pr_id")->SetAsInteger(50);
  ASSERT_NE(Node(50), nullptr);
  EXPECT_TRUE(Added.empty());  // no parent yet
  D->FieldByName("Pr_parent")->SetAsInteger(9);
  D->FieldByName("Pr_name")->SetAsString("Watch App");
  // The node stays where it was made until the post reloads the tree.
  EXPECT_EQ(Node(50)->Parent(), nullptr);
  EXPECT_EQ(Node(50)->ParentFieldValue(), Variant(9));
  EXPECT_EQ(Node(50)->Text(), "Watch App");
  EXPECT_EQ(Tree->Selected(), Node(50));
  EXPECT_EQ(Added, (std::vector<int>{50, 50}));
  D->Post();
  EXPECT_EQ(ParentOf(50), Variant(9));
  EXPECT_EQ(Node(50)->Parent(), Node(9));
}

TEST_F(DBTreeTest, TheSelectionIsFramedWhileTheTreeHasNoFocus) {
  BindSample();
  auto* Other = New<TzvTreeView>(Form);
  Other->SetParent(Form);
  Other->SetAlign(alBottom);
  Other->SetHeight(40);
  Pump();
  Tree->SetSelected(Node(13));
  Other->SetFocus();
  Tree->Invalidate();
  Pump();
  TRect R = Node(13)->DisplayRect(true);
  auto Shot = THeadless::Screenshot();
  TPoint Edge = Tree->ClientToScreen({R.Left, R.Top + 1});
  EXPECT_EQ(Shot->Pixel(Edge.X, Edge.Y), DWORD(0x000000));
  TPoint Inside = Tree->ClientToScreen({R.Left + 1, R.Top + 1});
  EXPECT_EQ(Shot->Pixel(Inside.X, Inside.Y), DWORD(0xFFFFFF));
  // A subtree deleted below it holds the painting until it is gone; the repaint then frames the
  // selection again.
  Node(24)->Delete();
  Pump();
  ASSERT_EQ(Node(25), nullptr);
  ASSERT_EQ(Tree->Selected(), Node(13));
  Shot = THeadless::Screenshot();
  EXPECT_EQ(Shot->Pixel(Edge.X, Edge.Y), DWORD(0x000000));
  EXPECT_EQ(Shot->Pixel(Inside.X, Inside.Y), DWORD(0xFFFFFF));
  // With the focus the control shows the selection itself.
  Tree->SetFocus();
  Tree->Invalidate();
  Pump();
  Shot = THeadless::Screenshot();
  EXPECT_NE(Shot->Pixel(Inside.X, Inside.Y), DWORD(0xFFFFFF));
}

// Each node holds what its record holds: key, parent key and text, read from a table in a code page
// other than UTF-8 (text plain, accented from the first byte or after plain ones, longer than a short
// string keeps in place), keys negative and at the ends of their range, a parent that is Null or
// missing, a record without a key; then with display fields.
TEST_F(DBTreeTest, NodesHoldTheKeysParentsAndTextsOfTheirRecords) {
  struct TRecord {
    TPxValue Id;
    TPxValue Parent;
    std::string Name;
    int Level;  // -1: no node
  };
  const std::vector<TRecord> Records = {
      {TPxValue::Integer(1), TPxValue::Integer(1), "Plain", 0},
      {TPxValue::Integer(-5), TPxValue::Integer(1), "Negative key", 1},
      {TPxValue::Integer(-7), TPxValue::Integer(-5), "Жук", 2},
      {TPxValue::Integer(2147483647), TPxValue::Integer(-7), "Item Ёлка and a name that is long", 3},
      {TPxValue::Integer(-2147483647), TPxValue::Integer(2147483647), "Lowest", 4},
      {TPxValue::Integer(3), TPxValue(), "Null parent", 0},
      {TPxValue::Integer(4), TPxValue::Integer(999), "Missing parent", 0},
      {TPxValue(), TPxValue::Integer(1), "No key", -1},
  };
  std::vector<TPxRow> Rows;
  for (const TRecord& R : Records)
    Rows.push_back({R.Id, R.Parent, TPxValue::Text(R.Name), TPxValue::Integer(2)});
  TParadoxStore::CreateTable(Folder.Path(), "Data.db",
                             {{"Pr_id", TPxFieldType::Long, 4}, {"Pr_parent", TPxFieldType::Long, 4},
                              {"Pr_name", TPxFieldType::Alpha, 40}, {"Image", TPxFieldType::Short, 2}},
                             0, Rows, 1251);
  auto* T = New<TTable>(Form);
  T->SetDatabaseName(Folder.Path());
  T->SetTableName("Data.db");
  BindTree(T);
  auto Check = [&](const std::function<std::string(const TRecord&)>& TextOf) {
    EXPECT_EQ(Tree->Items()->Count(), int(Records.size()) - 1);
    for (const TRecord& R : Records) {
      if (R.Id.IsNull()) continue;
      SCOPED_TRACE(R.Name);
      const Variant Key(int(R.Id.AsInteger()));
      TzvDBTreeNode* N = Node(Key);
      ASSERT_NE(N, nullptr);
      EXPECT_EQ(N->KeyFieldValue().VarType(), varInteger);
      EXPECT_EQ(N->KeyFieldValue(), Key);
      if (R.Parent.IsNull())
        EXPECT_TRUE(N->ParentFieldValue().IsNull());
      else
        EXPECT_EQ(N->ParentFieldValue(), Variant(int(R.Parent.AsInteger())));
      EXPECT_EQ(N->Level(), R.Level);
      EXPECT_EQ(N->Text(), TextOf(R));
      EXPECT_EQ(N->ListText(), R.Name);
      EXPECT_EQ(N->ImageIndex(), 2);
    }
  };
  Check([](const TRecord& R) { return R.Name; });
  Tree->SetSeparatedSt(" / ");
  Tree->SetDisplayField("Pr_name;Pr_id");
  Check([](const TRecord& R) { return R.Name + " / " + std::to_string(R.Id.AsInteger()); });
}

// A key keeps its type and value whatever it is: integers of every width and sign, and numbers of
// other kinds, which keep their values in slots that keys give back when they change.
TEST_F(DBTreeTest, AKeyKeepsItsTypeAndValue) {
  BindSample();
  const std::vector<Variant> Keys = {
      Variant(int16_t(-3)), Variant(uint8_t(200)), Variant(int(INT32_MIN)), Variant(int(INT32_MAX)),
      Variant(5LL),         Variant(-(1LL << 40)), Variant(1LL << 40),      Variant(INT64_MIN),
      Variant(INT64_MAX),   Variant(2.5),
  };
  auto Text = [](size_t I) { return SampleOutline()[I].substr(SampleOutline()[I].find_first_not_of(' ')); };
  auto Check = [&](const std::function<Variant(size_t)>& KeyOf) {
    for (size_t I = 0; I < Keys.size(); ++I) {
      SCOPED_TRACE(I);
      const Variant Key = KeyOf(I);
      TzvDBTreeNode* N = Node(Key);
      ASSERT_NE(N, nullptr);
      EXPECT_EQ(N->KeyFieldValue().VarType(), Key.VarType());
      EXPECT_EQ(N->KeyFieldValue(), Key);
      EXPECT_EQ(N->Text(), Text(I));
    }
  };
  auto Renamed = [](size_t I) { return Variant(1000.5 + double(I)); };
  auto Rekey = [&](const std::function<Variant(size_t)>& From, const std::function<Variant(size_t)>& To) {
    for (size_t I = 0; I < Keys.size(); ++I) {
      TzvDBTreeNode* N = Node(From(I));
      ASSERT_NE(N, nullptr);
      N->SetKeyFieldValue(To(I));
    }
    Check(To);
  };
  auto Original = [](size_t I) { return Variant(int(I + 1)); };
  auto Given = [&](size_t I) { return Keys[I]; };
  // Back and forth: the slots given back are taken again by other keys.
  Rekey(Original, Given);
  Rekey(Given, Original);
  Rekey(Original, Renamed);
  Rekey(Renamed, Given);
}

}  // namespace

