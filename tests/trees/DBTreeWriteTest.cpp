// The data-aware tree writes its changes into the dataset: new nodes, renames, moves, dropped copies
// and deletions, each asked of OnDBAction first.

#include <gtest/gtest.h>

#include <algorithm>

#include "DBTreeFixture.h"

namespace {

using TLines = std::vector<std::string>;

// Adding through Items runs the tree's own insert: the new top-level node gets key 31, one past
// the sample's 30 records, and is no longer marked Inserting once its record is posted.
TEST_F(DBTreeTest, ANewNodeAppendsItsRecord) {
  BindSample();
  TTreeNode* Top = Tree->Items()->Add(nullptr, "New Item");
  ASSERT_NE(Top, nullptr);
  auto* DBTop = static_cast<TzvDBTreeNode*>(Top);
  EXPECT_EQ(DBTop->KeyFieldValue(), Variant(31));
  EXPECT_FALSE(DBTop->Inserting);
  // A top-level record without a root value names itself as its parent.
  EXPECT_EQ(ParentOf(31), Variant(31));
  EXPECT_EQ(NameOf(31), Variant("New Item"));
  // A child added with empty text under node 24 becomes record 32; a count of 32 shows both
  // appends were posted, and the new child ends up both selected and current in the dataset.
  TTreeNode* Child = Tree->Items()->AddChild(Node(24), "");
  ASSERT_NE(Child, nullptr);
  EXPECT_EQ(ParentOf(32), Variant(24));
  EXPECT_EQ(NameOf(32), Variant(" "));  // an empty name is stored as one blank
  EXPECT_EQ(RecordCount(), 32);
  EXPECT_EQ(Tree->Selected(), Child);
  EXPECT_EQ(CurrentId(), 32);
}

// Bound with "0" as the root value, a top-level node stores 0 as its parent instead of its own key
// as in the test above.
TEST_F(DBTreeTest, ATopLevelNodeTakesTheRootValueAsParent) {
  BindTree(MakeTreeMemDataSet(Form, {{1, 0, "Root"}}), {trCanDBNavigate}, "0");
  Tree->Items()->Add(nullptr, "Second");
  EXPECT_EQ(ParentOf(2), Variant(0));
  // Outline lists nodes in tree order with indentation; "Second" has none, so it sits beside
  // "Root" at the top level.
  EXPECT_EQ(Outline(Tree), (TLines{"Root", "Second"}));
}

// The key handler gets a null sender and the proposed key, and whatever it leaves in Key is used
// as is: here it is offered 30, sets 100, and the record, OnAddNewItem and the node lookup all use
// 100.
TEST_F(DBTreeTest, NewKeysComeFromTheHandlerWithNoSender) {
  BindSample();
  std::vector<Variant> Offered;
  Tree->OnCreateNewKeyValue = [&](TObject* Sender, Variant& Key) {
    EXPECT_EQ(Sender, nullptr);
    Offered.push_back(Key);
    Key = 100;
  };
  std::vector<int> Added;
  Tree->OnAddNewItem = [&](TObject* Sender, TzvDBTreeNode*& Node) {
    EXPECT_EQ(Sender, nullptr);
    Added.push_back(Node->KeyFieldValue().AsInteger());
  };
  Tree->Items()->AddChild(Node(1), "Hundred");
  EXPECT_EQ(Offered, std::vector<Variant>{Variant(30)});
  EXPECT_EQ(Added, std::vector<int>{100});
  EXPECT_EQ(ParentOf(100), Variant(1));
  EXPECT_EQ(Node(100)->Text(), "Hundred");
}

// OnDBAction is asked before the insert, with the new node as Node1 and the intended parent as
// Node2; clearing Automatic keeps the node in the tree but appends nothing, so the count stays at
// 30.
TEST_F(DBTreeTest, OnDBActionTakesTheInsertOver) {
  BindSample();
  std::vector<TzvDBTreeViewAction> Actions;
  Tree->OnDBAction = [&](TObject* Sender, TzvDBTreeNode* Node1, TzvDBTreeNode* Node2, TzvDBTreeViewAction Action,
                         bool& Automatic) {
    EXPECT_EQ(Sender, Tree);
    EXPECT_EQ(Node1->Text(), "Mine");
    EXPECT_EQ(Node2, Node(9));
    Actions.push_back(Action);
    Automatic = false;
  };
  TTreeNode* Mine = Tree->Items()->AddChild(Node(9), "Mine");
  EXPECT_NE(Mine, nullptr);
  EXPECT_EQ(Actions, std::vector<TzvDBTreeViewAction>{tvaInsert});
  EXPECT_EQ(RecordCount(), 30);
  // The next reload finds no record for it.
  Tree->OnDBAction = nullptr;
  Tree->SetOptions(Tree->Options() - TzvDBTreeViewOptions{trSmartRecordCopy});
  EXPECT_EQ(Tree->Items()->Count(), 30);
}

// ---- a failed insert ----

struct TInsertErrorCase {
  // Name becomes the instance suffix; Handler installs OnInsertNodeError; RaiseOnError goes to
  // SetRaiseOnError; Raised says whether exactly one exception message is expected.
  const char* Name;
  bool Handler;
  bool RaiseOnError;
  bool Raised;
};

class DBTreeInsertError : public DBTreeTest, public testing::WithParamInterface<TInsertErrorCase> {};

// Key 5 already exists, so posting the append fails; in every case the node is removed, the append
// is cancelled, and both dataset and tree still match the sample.
TEST_P(DBTreeInsertError, TheNodeGoesAndNoRecordIsWritten) {
  const TInsertErrorCase& C = GetParam();
  BindSample();
  Tree->SetRaiseOnError(C.RaiseOnError);
  Tree->OnCreateNewKeyValue = [](TObject*, Variant& Key) { Key = 5; };  // taken: a key violation
  int Errors = 0;
  if (C.Handler)
    Tree->OnInsertNodeError = [&](TObject* Sender) {
      EXPECT_EQ(Sender, Tree);
      EXPECT_EQ(D->State(), dsBrowse);  // the append is cancelled first
      ++Errors;
    };
  std::vector<std::string> Raised;
  // The failure can surface through the application's exception handler or out of AddChild itself,
  // so both routes feed Raised and the count covers either.
  Application->OnException = [&](TObject*, Exception& E) { Raised.push_back(E.Message()); };
  TTreeNode* Node = nullptr;
  try {
    Node = Tree->Items()->AddChild(this->Node(1), "Duplicate");
  } catch (const Exception& E) {
    Raised.push_back(E.Message());
  }
  // Pumping lets anything delivered later through the message queue arrive before the counts are
  // checked.
  Pump();
  EXPECT_EQ(Node, nullptr);
  EXPECT_EQ(Errors, C.Handler ? 1 : 0);
  EXPECT_EQ(Raised.size(), C.Raised ? 1u : 0u);
  EXPECT_EQ(D->State(), dsBrowse);
  EXPECT_EQ(RecordCount(), 30);
  EXPECT_EQ(Tree->Items()->Count(), 30);
  // Record 5 keeps its own name, so the failed append did not overwrite the record that owned the
  // key.
  EXPECT_EQ(NameOf(5), Variant("Home Page Mockups"));
  EXPECT_EQ(Outline(Tree), SampleOutline());
}

// A handler takes the error even with RaiseOnError set; without a handler RaiseOnError gives
// exactly one exception; with neither the error is dropped silently.
INSTANTIATE_TEST_SUITE_P(Cases, DBTreeInsertError,
                         testing::Values(TInsertErrorCase{"Handled", true, true, false},
                                         TInsertErrorCase{"Raised", false, true, true},
                                         TInsertErrorCase{"Dropped", false, false, false}),
                         [](const testing::TestParamInfo<TInsertErrorCase>& I) { return std::string(I.param.Name); });

// ---- renames ----

TEST_F(DBTreeTest, RenamingANodeWritesTheListField) {
  // Renaming node 5 while node 20 is selected writes only record 5, then leaves the selection on
  // 20 and the dataset in browse, so the rename was posted at once.
  BindSample();
  Tree->SetSelected(Node(20));
  Node(5)->SetText("Mockups");
  EXPECT_EQ(NameOf(5), Variant("Mockups"));
  EXPECT_EQ(Tree->Selected(), Node(20));
  EXPECT_EQ(D->State(), dsBrowse);
}

// Ctrl+A selects all of the editor's text so the typed word replaces it; Enter ends the edit and
// writes the record.
TEST_F(DBTreeTest, TheLabelEditorWritesWhatIsTyped) {
  BindSample();
  ClickNode(Node(7));
  ASSERT_TRUE(Node(7)->EditText());
  Key('A', THeadless::Ctrl);
  Type("Build");
  Key(VK_RETURN);
  EXPECT_EQ(Node(7)->Text(), "Build");
  EXPECT_EQ(NameOf(7), Variant("Build"));
  EXPECT_EQ(D->State(), dsBrowse);
  // Esc keeps the record.
  ASSERT_TRUE(Node(7)->EditText());
  // Esc cancels the typed "Other", so record 7 still holds "Build".
  Type("Other");
  Key(VK_ESCAPE);
  EXPECT_EQ(NameOf(7), Variant("Build"));
}

// With display fields "Pr_name;Pr_id" the node shows "name - id", yet the editor holds only
// Pr_name; Enter leaves the record in dsEdit, and it is posted only when another node is clicked.
TEST_F(DBTreeTest, TheLabelEditorWithDisplayFieldsEditsTheListFieldAndShowsTheDisplayText) {
  BindSample();
  Tree->SetDisplayField("Pr_name;Pr_id");
  ClickNode(Node(7));
  ASSERT_TRUE(Node(7)->EditText());
  HWND Edit = TreeView_GetEditControl(Tree->Handle());
  char Text[64] = {};
  GetWindowText(Edit, Text, sizeof Text);
  EXPECT_STREQ(Text, "Implementation");  // the list field alone is edited
  Key('A', THeadless::Ctrl);
  Type("Build");
  Key(VK_RETURN);
  EXPECT_EQ(Node(7)->Text(), "Build - 7");
  EXPECT_EQ(D->State(), dsEdit);  // posted when the selection moves
  ClickNode(Node(8));
  EXPECT_EQ(NameOf(7), Variant("Build"));
  EXPECT_EQ(Node(7)->Text(), "Build - 7");
}

// With the numeric Image field as list field, the editor refuses the letter with one beep and
// keeps the digit, giving "1"; Backspace still edits.
TEST_F(DBTreeTest, TheLabelEditorRefusesWhatTheListFieldCannotTake) {
  BindTree(MakeTreeMemDataSet(Form, {{1, 0, "Root"}, {2, 1, "Child"}}), {trCanDBNavigate}, "0");
  Tree->SetListField("Image");  // a numeric list field
  Tree->FullExpand();
  ClickNode(Node(2));
  ASSERT_TRUE(Node(2)->EditText());
  HWND Edit = TreeView_GetEditControl(Tree->Handle());
  // The editor is emptied and the recorded sounds cleared first, so only the typed keys are
  // judged.
  SetWindowText(Edit, "");
  THeadless::ClearSounds();
  Type("x1");
  char Text[16] = {};
  GetWindowText(Edit, Text, sizeof Text);
  EXPECT_STREQ(Text, "1");
  EXPECT_EQ(THeadless::Sounds(), std::vector<std::string>{"Beep:0"});
  Key(VK_BACK);
  GetWindowText(Edit, Text, sizeof Text);
  EXPECT_STREQ(Text, "");
  Key(VK_ESCAPE);
}

// A record that cannot take a label: the editor opens, and whatever Delete did to its text, the node
// shows the record's text again once the edit ends, and the record keeps it.
struct TLabelNotTakenCase {
  // TableReadOnly makes the whole table read-only; otherwise only the Pr_name field is, while the
  // table stays writable.
  const char* Name;
  bool TableReadOnly;  // else the list field is read-only
  bool DisplayFields;
};

class DBTreeLabelNotTaken : public DBTreeTest, public testing::WithParamInterface<TLabelNotTakenCase> {};

// F2 still opens the editor on a record that cannot take the text; after Delete and Enter the node
// shows its old text again, and AnswerDialogs records any dialog, so the empty DialogTexts proves
// none appeared.
TEST_P(DBTreeLabelNotTaken, TheNodeTakesTheRecordsTextBack) {
  const TLabelNotTakenCase& C = GetParam();
  TTable* T = MakeSampleTableComponent(Form, Folder.Path());
  T->SetReadOnly(C.TableReadOnly);
  BindTree(T);
  if (!C.TableReadOnly) D->FieldByName("Pr_name")->SetReadOnly(true);
  if (C.DisplayFields) Tree->SetDisplayField("Pr_name;Pr_id");
  AnswerDialogs(mrOk);
  const std::string Shown = Node(7)->Text();
  ClickNode(Node(7));
  Key(VK_F2);
  ASSERT_TRUE(Tree->IsEditing());
  Key(VK_DELETE);
  Key(VK_RETURN);
  EXPECT_FALSE(Tree->IsEditing());
  EXPECT_EQ(Node(7)->Text(), Shown);
  ClickNode(Node(8));  // an edit left open is posted when the selection moves
  EXPECT_EQ(Node(7)->Text(), Shown);
  // "Implementation" is record 7's name in the sample, so nothing was written to it.
  EXPECT_EQ(NameOf(7), Variant("Implementation"));
  EXPECT_EQ(D->State(), dsBrowse);
  EXPECT_EQ(DialogTexts, std::vector<std::string>{}) << "no error is shown";
}

INSTANTIATE_TEST_SUITE_P(Cases, DBTreeLabelNotTaken,
                         testing::Values(TLabelNotTakenCase{"ReadOnlyTable", true, false},
                                         TLabelNotTakenCase{"ReadOnlyTableWithDisplayFields", true, true},
                                         TLabelNotTakenCase{"ReadOnlyListField", false, false},
                                         TLabelNotTakenCase{"ReadOnlyListFieldWithDisplayFields", false, true}),
                         [](const testing::TestParamInfo<TLabelNotTakenCase>& I) { return std::string(I.param.Name); });

// ---- moves ----

TEST_F(DBTreeTest, MovingANodeRewritesItsParent) {
  // The move locates record 5, writes 24 as its parent, and returns the cursor to record 20;
  // record 6, also under 4, is left alone.
  BindSample();
  Tree->SetSelected(Node(20));
  Node(5)->MoveTo(Node(24), naAddChild);
  EXPECT_EQ(ParentOf(5), Variant(24));
  EXPECT_EQ(ParentOf(6), Variant(4));  // the subtree keeps its own parents
  EXPECT_EQ(Node(5)->Parent(), Node(24));
  EXPECT_EQ(CurrentId(), 20);  // the dataset goes back where it was
  // Moved to the top level with no root value, the record names itself as parent, 5.
  Node(5)->MoveTo(nullptr, naAdd);
  EXPECT_EQ(ParentOf(5), Variant(5));
}

// Automatic drag mode and a full expand make both nodes reachable for DragNode; a plain drag moves
// the record, so the count stays at 30.
TEST_F(DBTreeTest, DraggingANodeMovesItsRecord) {
  BindSample();
  Tree->SetDragMode(dmAutomatic);
  Tree->FullExpand();
  DragNode(Node(10), Node(2));
  EXPECT_EQ(ParentOf(10), Variant(2));
  EXPECT_EQ(Node(10)->Parent(), Node(2));
  EXPECT_EQ(RecordCount(), 30);
}

// "Laptops" takes a node as its only child and gives it to "Company Cars": from then on it shows no
// button, as "Meeting Rooms" beside it.
TEST_F(DBTreeTest, TheOldParentOfADraggedOnlyChildLosesItsButtonAtOnce) {
  // The first drag gives node 26 its only child and expands it; the second takes that child away,
  // and 26 must lose its button at once, drawn in the same column as childless node 25.
  BindSample();
  Tree->SetDragMode(dmAutomatic);
  Tree->FullExpand();
  DragNode(Node(10), Node(26));
  ASSERT_EQ(Node(10)->Parent(), Node(26));
  ASSERT_TRUE(Node(26)->Expanded());
  DragNode(Node(10), Node(30));
  ASSERT_EQ(ParentOf(10), Variant(30));
  EXPECT_FALSE(Node(26)->HasChildren());
  EXPECT_EQ(ButtonColumn(Node(26)), ButtonColumn(Node(25)));
}

// The handler refuses only inserts, which leaves a node with no record; moving it must raise an
// error naming its text and leave the dataset in browse.
TEST_F(DBTreeTest, AMoveThatCannotFindItsRecordRaises) {
  BindSample();
  TTreeNode* Lost = nullptr;
  Tree->OnDBAction = [&](TObject*, TzvDBTreeNode*, TzvDBTreeNode*, TzvDBTreeViewAction Action, bool& Automatic) {
    if (Action == tvaInsert) Automatic = false;  // a node without a record
  };
  Lost = Tree->Items()->AddChild(Node(1), "No record");
  ASSERT_NE(Lost, nullptr);
  Tree->OnDBAction = nullptr;
  std::vector<std::string> Raised;
  Application->OnException = [&](TObject*, Exception& E) { Raised.push_back(E.Message()); };
  try {
    Lost->MoveTo(Node(24), naAddChild);
  } catch (const Exception& E) {
    Raised.push_back(E.Message());
  }
  ASSERT_EQ(Raised.size(), 1u);
  EXPECT_NE(Raised[0].find("No record"), std::string::npos);
  EXPECT_EQ(D->State(), dsBrowse);
  // The current record's stored parent still equals its field value, so nothing half-written is
  // left on it.
  EXPECT_EQ(ParentOf(CurrentId()), D->FieldByName("Pr_parent")->Value());
  // 31 lines: the sample's 30 plus the record-less node, which stays in the tree.
  EXPECT_EQ(Outline(Tree).size(), 31u);
}

// Renaming a record-less node raises, and with node 3 current its name stays "Requirements"; no
// record named "Renamed" exists anywhere, so the rename reached no other record.
TEST_F(DBTreeTest, ARenameThatCannotFindItsRecordRaisesAndWritesNothing) {
  BindSample();
  Tree->OnDBAction = [&](TObject*, TzvDBTreeNode*, TzvDBTreeNode*, TzvDBTreeViewAction Action, bool& Automatic) {
    if (Action == tvaInsert) Automatic = false;
  };
  TTreeNode* Lost = Tree->Items()->AddChild(Node(1), "No record");
  ASSERT_NE(Lost, nullptr);
  Tree->OnDBAction = nullptr;
  Tree->SetSelected(Node(3));
  std::vector<std::string> Raised;
  Application->OnException = [&](TObject*, Exception& E) { Raised.push_back(E.Message()); };
  try {
    Lost->SetText("Renamed");
  } catch (const Exception& E) {
    Raised.push_back(E.Message());
  }
  EXPECT_EQ(Raised.size(), 1u);
  EXPECT_EQ(D->State(), dsBrowse);
  EXPECT_EQ(NameOf(3), Variant("Requirements"));
  EXPECT_TRUE(D->Lookup("Pr_name", "Renamed", "Pr_id").IsNull());
}

// ---- copies ----

TEST_F(DBTreeTest, ACopyDroppedAtTheTopLevelNamesItselfAsParent) {
  // DropNode with no target and true as its last argument copies node 27 and its two children to
  // the top level; keys go parent first, 31 for the copy, which names itself as parent, and 32 and
  // 33 for its children.
  BindSample();
  TTreeNode* Copy = Tree->DropNode(Node(27), nullptr, true);
  ASSERT_NE(Copy, nullptr);
  EXPECT_EQ(Copy->Parent(), nullptr);
  EXPECT_EQ(Copy->Count(), 2);
  EXPECT_EQ(ParentOf(31), Variant(31));
  EXPECT_EQ(ParentOf(32), Variant(31));
  EXPECT_EQ(NameOf(33), Variant("Design Tools"));
  // Copies show their records' images at once, as a reload shows them.
  EXPECT_EQ(Node(31)->ImageIndex(), 1);
  EXPECT_EQ(Node(33)->ImageIndex(), 2);
  // Adding trCheckHasChildren changes the options after the copy; the images stay 1 and 2 either
  // way.
  Tree->SetOptions(Tree->Options() + TzvDBTreeViewOptions{trCheckHasChildren});
  EXPECT_EQ(Node(31)->ImageIndex(), 1);
  EXPECT_EQ(Node(33)->ImageIndex(), 2);
}

// DragNode's last argument true holds Ctrl, so node 4 and its children 5 and 6 are copied under
// 24: 4 becomes 31 with parent 24, 5 and 6 become 32 and 33 under 31, and OnAddNewItem fires in
// that order.
TEST_F(DBTreeTest, DroppingWithCtrlCopiesTheRecords) {
  BindSample();
  Tree->SetDragMode(dmAutomatic);
  Tree->FullExpand();
  std::vector<int> Added;
  Tree->OnAddNewItem = [&](TObject*, TzvDBTreeNode*& Node) { Added.push_back(Node->KeyFieldValue().AsInteger()); };
  DragNode(Node(4), Node(24), true);
  EXPECT_EQ(RecordCount(), 33);
  EXPECT_EQ(Added, (std::vector<int>{31, 32, 33}));
  EXPECT_EQ(ParentOf(31), Variant(24));
  EXPECT_EQ(ParentOf(32), Variant(31));
  EXPECT_EQ(ParentOf(33), Variant(31));
  EXPECT_EQ(NameOf(31), Variant("Visual Design"));
  // "Style Guide" is record 6's name, so 33 is the copy of 6.
  EXPECT_EQ(NameOf(33), Variant("Style Guide"));
  EXPECT_EQ(ParentOf(4), Variant(2));  // the source stays
}

struct TCopyFieldsCase {
  // SmartCopy adds trSmartRecordCopy to the target tree; CopiedNotes is what the copied record's
  // Notes must hold.
  const char* Name;
  bool SmartCopy;
  const char* CopiedNotes;
};

class DBTreeCopyFields : public DBTreeTest, public testing::WithParamInterface<TCopyFieldsCase> {};

// The source set is built with its extra fields, and record 2 gets Notes, a three-byte Picture and
// Image 2 before it is bound to a left-hand tree.
TEST_P(DBTreeCopyFields, ADropFromAnotherTreeCopiesTheOtherFieldsWhenAsked) {
  const TCopyFieldsCase& C = GetParam();
  TDataSet* SourceSet = MakeTreeMemDataSet(Form, {{1, 0, "Left"}, {2, 1, "Note holder"}}, true);
  SourceSet->Open();
  SourceSet->Locate("Pr_id", 2, {});
  SourceSet->Edit();
  SourceSet->FieldByName("Notes")->SetAsString("remember");
  // The explicit length keeps the embedded zero byte, so a copy that cuts the value short shows up
  // in the size check.
  SourceSet->FieldByName("Picture")->SetAsString(std::string("\x01\x00\x02", 3));
  SourceSet->FieldByName("Image")->SetAsInteger(2);
  SourceSet->Post();
  SourceSet->Close();
  auto* SourceTree = BindTree(SourceSet, {trCanDBNavigate}, "0");
  SourceTree->SetAlign(alLeft);
  SourceTree->SetWidth(150);
  SourceTree->SetDragMode(dmAutomatic);
  SourceTree->FullExpand();
  // The next BindTree replaces D, so the source dataset is kept as Left.
  TDataSet* Left = D;

  TzvDBTreeViewOptions Options{trCanDBNavigate};
  if (C.SmartCopy) Options.Include(trSmartRecordCopy);
  // The image field is of another size here: its value comes through the field's conversion.
  BindTree(MakeTreeMemDataSet(Form, {{10, 0, "Right"}}, true, ftInteger), Options, "0");
  Pump();
  // A drop from the other tree appends record 11 under 10; with smart copy Notes, Picture and
  // Image come along too, and without it only key, parent and name are written, so Notes is empty,
  // Picture empty and Image null.
  DragNode(SourceTree->DBTreeNodes()->FindNodeByKey(2), Node(10));
  EXPECT_EQ(Outline(Tree), (TLines{"Right", "  Note holder"}));
  ASSERT_TRUE(D->Locate("Pr_id", 11, {}));
  EXPECT_EQ(D->FieldByName("Pr_parent")->AsInteger(), 10);
  EXPECT_EQ(D->FieldByName("Notes")->AsString(), C.CopiedNotes);
  EXPECT_EQ(D->FieldByName("Picture")->AsString().size(), C.SmartCopy ? 3u : 0u);
  EXPECT_EQ(D->FieldByName("Image")->IsNull(), !C.SmartCopy);
  if (C.SmartCopy) {
    EXPECT_EQ(D->FieldByName("Image")->AsInteger(), 2);
  }
  // A move between trees deletes the source records.
  EXPECT_FALSE(Left->Locate("Pr_id", 2, {}));
}

// Options names the instances AllFields and KeyParentAndName.
INSTANTIATE_TEST_SUITE_P(Options, DBTreeCopyFields,
                         testing::Values(TCopyFieldsCase{"AllFields", true, "remember"},
                                         TCopyFieldsCase{"KeyParentAndName", false, ""}),
                         [](const testing::TestParamInfo<TCopyFieldsCase>& I) { return std::string(I.param.Name); });

// ---- deletes ----

TEST_F(DBTreeTest, TheDeleteKeyDeletesTheSubtreesRecordsChildrenFirst) {
  // BeforeDelete logs each deleted id; node 2 has six descendants, 3 to 8, so seven records go and
  // 30 minus 7 leaves 23.
  BindSample();
  std::vector<int> Deleted;
  D->BeforeDelete = [&](TDataSet* Set) { Deleted.push_back(Set->FieldByName("Pr_id")->AsInteger()); };
  AnswerDialogs(mrOk);
  ClickNode(Node(2));
  Key(VK_DELETE);
  EXPECT_EQ(DialogTexts, TLines{"Do you want to delete the item \"Website Redesign\""});
  ASSERT_EQ(Deleted.size(), 7u);
  // At gives an id's position in the deletion order, so each pair below checks that a child was
  // deleted before its parent.
  auto At = [&](int Id) { return std::find(Deleted.begin(), Deleted.end(), Id) - Deleted.begin(); };
  for (auto [Child, Parent] : {std::pair{3, 2}, {4, 2}, {5, 4}, {6, 4}, {7, 2}, {8, 2}}) EXPECT_LT(At(Child), At(Parent));
  EXPECT_EQ(RecordCount(), 23);
  EXPECT_EQ(Node(2), nullptr);
}

// Refusing only record 6's delete, deleting node 4 removes records 4 and 5, leaving 28, while
// record 6 keeps its name under a parent that no longer exists.
TEST_F(DBTreeTest, OnDBActionCanKeepTheRecordsOfDeletedNodes) {
  BindSample();
  Tree->OnDBAction = [&](TObject*, TzvDBTreeNode* Node, TzvDBTreeNode*, TzvDBTreeViewAction Action,
                         bool& Automatic) {
    if (Action == tvaDelete && Node->KeyFieldValue() == Variant(6)) Automatic = false;
  };
  Node(4)->Delete();
  EXPECT_EQ(RecordCount(), 28);
  EXPECT_EQ(NameOf(6), Variant("Style Guide"));
  EXPECT_TRUE(NameOf(4).IsNull());
}

// With trSmartRecordLoad only the two top-level records are loaded as nodes; deleting Root1 still
// removes C1 and G1 from the dataset, leaving Root2 alone.
TEST_F(DBTreeTest, OneLevelAtATimeADeletedNodeTakesItsUnloadedSubtreeAlong) {
  BindTree(MakeTreeMemDataSet(Form, {{1, 0, "Root1"}, {2, 0, "Root2"}, {3, 1, "C1"}, {4, 3, "G1"}}),
           {trDBCanDelete, trCanDBNavigate, trSmartRecordLoad}, "0");
  ASSERT_EQ(Tree->Items()->Count(), 2);
  Node(1)->Delete();
  EXPECT_EQ(RecordCount(), 1);
  EXPECT_EQ(Outline(Tree), TLines{"Root2"});
}

TEST_F(DBTreeTest, AnAutoIncrementKeyComesFromThePost) {
  // The index on Pr_id is set only while the table is created, then cleared before it opens.
  auto* Table = New<TTable>(Form);
  Table->SetDatabaseName(Folder.Path());
  Table->SetTableName("Auto.db");
  Table->FieldDefs()->Add("Pr_id", ftAutoInc);
  Table->FieldDefs()->Add("Pr_parent", ftInteger);
  Table->FieldDefs()->Add("Pr_name", ftString, 20);
  Table->FieldDefs()->Add("Image", ftSmallint);
  Table->SetIndexFieldNames("Pr_id");
  Table->CreateTable();
  Table->SetIndexFieldNames("");
  Table->Open();
  Table->Append();
  Table->FieldByName("Pr_parent")->SetAsInteger(0);
  Table->FieldByName("Pr_name")->SetAsString("First");
  Table->Post();
  Table->Close();
  BindTree(Table, {trCanDBNavigate}, "0");
  // The auto-increment field ignores the handler's 1000; the key posted by the dataset is read
  // back, and the node is found under it, never under 1000.
  Tree->OnCreateNewKeyValue = [](TObject*, Variant& Key) { Key = 1000; };
  TTreeNode* Added = Tree->Items()->Add(nullptr, "Second");
  ASSERT_NE(Added, nullptr);
  Variant Posted = D->FieldByName("Pr_id")->Value();
  ASSERT_FALSE(Posted.IsNull());
  EXPECT_NE(Posted, Variant(1000));
  EXPECT_EQ(static_cast<TzvDBTreeNode*>(Added)->KeyFieldValue(), Posted);
  EXPECT_EQ(Node(Posted), Added);
  EXPECT_EQ(Node(1000), nullptr);
}

}  // namespace
