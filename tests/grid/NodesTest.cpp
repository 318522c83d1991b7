// Record nodes filled from the dataset: cell texts and typed values, lookup keys, the preview text, cell
// records following their columns; and the grid's data link with its field list and notifications.

#include "GridFixture.h"
#include "platform/win/Keys.h"

namespace {

using NodesTest = GridTest;

// A column that keeps the field's value whatever the field's type.
class TValueColumn : public TzvDBGridColumn {
  ZV_CLASS(TValueColumn, TzvDBGridColumn)
  using TzvDBGridColumn::TzvDBGridColumn;
  // Returning true makes a node keep the typed value even where a plain column keeps none. In the
  // cases below, "Plain" and "Notes" get NodeDataValue only through this class, while their
  // plain-column cases get flag 0.
  bool NeedsFieldValue() override { return true; }
};

// One expected cell: the field, which column class to use, and the shown text, flags, value and
// lookup key. An empty Variant in Value or LookupKey means the node must hold none; only its type
// is then compared.
struct TCellCase {
  const char* Field;
  bool ValueColumn;
  const char* Text;
  uint8_t Flags;
  Variant Value;
  Variant LookupKey;
};

}  // namespace

TEST_F(NodesTest, ANodeKeepsTextsTypedValuesLookupKeysAndTheRecordKey) {
  MakeData(2);
  MakeGrid();
  // Every case reads the second record, so every node's key must come out as 2.
  Data->Next();  // the second record: Id 2
  const TCellCase Cases[] = {
      {"Id", false, "2", NodeDataValue, Variant(2), {}},
      {"Code", false, "102", NodeDataValue, Variant("102"), {}},        // an edit mask keeps the value
      {"Name", false, "<name2>", NodeDataValue, Variant("name2"), {}},  // so does OnGetText
      {"Plain", false, "plain2", 0, {}, {}},                          // a plain string is its text
      {"Plain", true, "plain2", NodeDataValue, Variant("plain2"), {}},
      {"Amount", false, "3", NodeDataValue, Variant(3.0), {}},
      {"Flag", false, "False", NodeDataValue, Variant(false), {}},
      {"Day", false, "2/2/2003", NodeDataValue, Variant::FromDateTime(EncodeDate(2003, 2, 2)), {}},
      {"Notes", false, "(MEMO)", 0, {}, {}},
      {"Notes", true, "(MEMO)", NodeDataValue, Variant("notes of record 2"), {}},
      {"KindName", false, "kind2", NodeDataLookupKey, {}, Variant(2)},
      {"Twice", false, "4", NodeDataValue, Variant(4), {}},
  };
  // Each case rebuilds the grid with a single column, so cell index 0 always belongs to the case's
  // field.
  for (const TCellCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Field) + (C.ValueColumn ? " (value column)" : ""));
    while (Grid->ColumnCount()) Grid->Columns(0)->Free();
    auto* Column = Grid->CreateNamedColumn(C.ValueColumn ? TValueColumn::StaticClass() : TzvDBGridColumn::StaticClass(),
                                           Form);
    Column->SetFieldName(C.Field);
    // Stops the case when the field name does not resolve, since every later check would read a
    // missing field.
    ASSERT_NE(Column->Field(), nullptr);
    // The key field is bound again after the columns change, because the key check at the end of
    // the loop expects the key of record 2 for every column.
    Grid->BindKeyField();
    auto* Node = static_cast<TzvDBGridNode*>(Grid->Add());
    // Fills texts, values, lookup keys and the key from the current dataset record.
    Grid->FillNodeFromRecord(Node);
    EXPECT_EQ(Node->CellText(0), C.Text);
    TNodeVariantData D;
    GetNodeData(Node, 0, D);
    EXPECT_EQ(D.Flags, C.Flags);
    // Types are compared first so an expected empty value still proves the node stored nothing;
    // values are compared only when one is expected.
    EXPECT_EQ(D.Value.VarType(), C.Value.VarType());
    if (!C.Value.IsEmpty()) {
      EXPECT_EQ(D.Value, C.Value);
    }
    EXPECT_EQ(D.LookupKey.VarType(), C.LookupKey.VarType());
    if (!C.LookupKey.IsEmpty()) {
      EXPECT_EQ(D.LookupKey, C.LookupKey);
    }
    EXPECT_EQ(Node->Key(), Variant(2));
    // The node is freed so the next case starts from an empty grid.
    Node->Free();
  }
}

// (A key field the dataset lacks cannot reach the grid: reading the lookup field raises first.)
TEST_F(NodesTest, ALookupOverSeveralKeyFieldsKeepsNoKey) {
  MakeData(1);
  MakeGrid({"KindName"});
  // With two key fields the lookup key is not stored and the flags stay 0. A single key field
  // gives NodeDataLookupKey and a non-empty key.
  for (auto [Keys, LookupKeys] : {std::pair{"Kind;Id", "KindId;KindId"}, {"Kind", "KindId"}}) {
    SCOPED_TRACE(Keys);
    // The lookup's key fields are changed only while the dataset is closed, then it is reopened.
    Data->Close();
    Data->FieldByName("KindName")->SetKeyFields(Keys);
    Data->FieldByName("KindName")->SetLookupKeyFields(LookupKeys);
    Data->Open();
    // The column is replaced after reopening so it is bound afresh to the lookup field.
    Grid->Columns(0)->Free();
    AddColumn("KindName");
    auto* Node = static_cast<TzvDBGridNode*>(Grid->Add());
    Grid->FillNodeFromRecord(Node);
    TNodeVariantData D;
    GetNodeData(Node, 0, D);
    bool Single = std::string(Keys) == "Kind";
    EXPECT_EQ(D.Flags, Single ? NodeDataLookupKey : 0);
    EXPECT_EQ(D.LookupKey.IsEmpty(), !Single);
    Node->Free();
  }
}

TEST_F(NodesTest, NodeDataOutsideTheTextsAndSettingItFarOut) {
  MakeData(1);
  MakeGrid();
  auto* Node = static_cast<TzvDBGridNode*>(Grid->Add());
  TNodeVariantData D;
  // Nonzero flags and non-empty values are preset so the read past the texts can be seen to clear
  // them.
  D.Flags = 3;
  D.Value = Variant(7);
  D.LookupKey = Variant("k");
  // Index 5 lies past every text of a node fresh from a grid without columns.
  GetNodeData(Node, 5, D);
  EXPECT_EQ(D.Flags, 0) << "reading past the texts clears the record";
  EXPECT_TRUE(D.Value.IsEmpty());
  D = {NodeDataValue, Variant(7), {}};
  // Setting index 4 grows the node to five texts; indices 0 to 3 become empty fillers.
  SetNodeData(Node, 4, D);
  EXPECT_EQ(Node->CellTextCount(), 5) << "empty texts are added up to the index";
  TNodeVariantData Back;
  GetNodeData(Node, 4, Back);
  EXPECT_EQ(Back.Value, Variant(7));
  // Index 2 is one of those fillers and carries no record, so its flags read 0.
  GetNodeData(Node, 2, Back);
  EXPECT_EQ(Back.Flags, 0);
  // A node's value for a cell without a record is its text (a node made after the columns: adding a
  // column reloads the records).
  AddColumn("Id");
  // With five columns, index 4 ("Flag") has a column and index 9 has none.
  AddColumn("Plain");
  AddColumn("Amount");
  AddColumn("Day");
  AddColumn("Flag");
  Node = static_cast<TzvDBGridNode*>(Grid->Add());
  // Cell 2 gets only a text, while cell 4 gets a stored value. GetNodeValue returns the text "two"
  // for the first and the stored 7 for the second.
  Node->SetCellText(2, "two");
  SetNodeData(Node, 4, {NodeDataValue, Variant(7), {}});
  EXPECT_EQ(Grid->GetNodeValue(Node, 2), Variant("two"));
  EXPECT_EQ(Grid->GetNodeValue(Node, 4), Variant(7));
  EXPECT_TRUE(Grid->GetNodeValue(Node, 9).IsEmpty()) << "no column there";
}

TEST_F(NodesTest, DeletingAColumnMovesTheLaterTextsAndRecordsOfEveryNodeDown) {
  MakeData(2);
  MakeGrid({"Id", "Amount", "Price"});
  // Load-all mode is switched on before the nodes are added by hand.
  Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoLoadAllRecords});
  auto* Root = static_cast<TzvDBGridNode*>(Grid->Add());
  Grid->FillNodeFromRecord(Root);
  Data->Next();
  // A child filled from the second record checks that nested nodes are shifted too, not only
  // roots.
  auto* Child = static_cast<TzvDBGridNode*>(Root->AddChild());
  Grid->FillNodeFromRecord(Child);
  // Freeing "Amount" (index 1) drops each node from three texts and records to two, so "Price"
  // moves to index 1. The expected prices are those of records one and two.
  Grid->Columns(1)->Free();
  for (auto [Node, Price] : {std::pair{Root, 2.25}, {Child, 4.5}}) {
    SCOPED_TRACE(Price);
    EXPECT_EQ(Node->CellTextCount(), 2);
    EXPECT_EQ(Node->NodeDataCount(), 2);
    TNodeVariantData D;
    GetNodeData(Node, 1, D);
    EXPECT_EQ(D.Value, Variant(Price));
    EXPECT_EQ(Grid->GetNodeValue(Child, 1).VarType(), Variant(1.0).VarType());
  }
  // A moved column takes its record along.
  Grid->Columns(1)->SetIndex(0);
  // After "Price" moves to the front, the child's record 0 holds its price 4.5 and record 1 holds
  // its Id 2.
  TNodeVariantData D;
  GetNodeData(Child, 0, D);
  EXPECT_EQ(D.Value, Variant(4.5));
  GetNodeData(Child, 1, D);
  EXPECT_EQ(D.Value, Variant(2));
}

TEST_F(NodesTest, ThePreviewTextIsCutByCharactersAndSurvivesAFailingField) {
  MakeData(1);
  MakeGrid({"Id"});
  Grid->SetPreviewFieldName("Notes");
  // The preview field resolves only after this bind; setting the name alone is not checked.
  Grid->BindPreviewField();
  ASSERT_EQ(Grid->PreviewField(), Data->FieldByName("Notes"));
  struct TCutCase {
    int Max;
    const char* Text;
    const char* Cut;
  };
  // With Max 0 there is no limit. A text exactly Max long is kept without an ellipsis, and a
  // longer one is cut to Max characters plus "...". The last two cases hold multi-byte UTF-8
  // sequences, and the cut counts whole characters, not bytes.
  const TCutCase Cuts[] = {
      {0, "unlimited text", "unlimited text"},
      {10, "0123456789", "0123456789"},
      {10, "0123456789abcdefghijklmno", "0123456789..."},
      {3, "\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F", "\xC3\xA4\xC3\xB6\xC3\xBC..."},  // never inside a character
      {2, "a\xE2\x82\xAC" "b", "a\xE2\x82\xAC..."},
  };
  for (const TCutCase& C : Cuts) {
    SCOPED_TRACE(C.Text);
    Grid->SetPreviewMaxLength(C.Max);
    EXPECT_EQ(Grid->CutPreviewText(C.Text), C.Cut);
  }
  // A limit of 6 cuts the record's notes to their first six characters, "notes ", plus "...".
  Grid->SetPreviewMaxLength(6);
  auto* Node = static_cast<TzvDBGridNode*>(Grid->Add());
  Grid->FillNodeFromRecord(Node);
  EXPECT_EQ(Node->PreviewText(), "notes ...");
  // From here reading the field's text throws. Filling must swallow that and leave the earlier
  // preview in place.
  Data->FieldByName("Notes")->OnGetText = [](TField*, std::string&, bool) { throw EConvertError("unreadable"); };
  EXPECT_NO_THROW(Grid->FillNodeFromRecord(Node));
  EXPECT_EQ(Node->PreviewText(), "notes ...");
  // A graphic gives no preview.
  Grid->SetPreviewFieldName("Picture");
  // A graphic field is refused as the preview field, so PreviewField stays null.
  Grid->BindPreviewField();
  EXPECT_EQ(Grid->PreviewField(), nullptr);
}

// ---- data link ----

TEST_F(NodesTest, TheFieldListGrowsFromEightByDoublingAndMarksMissingFields) {
  MakeData(1);
  MakeGrid();
  TzvGridDataLink* Link = Grid->DataLink();
  // Clearing releases the storage: capacity 0, not just count 0.
  Link->ClearFields();
  EXPECT_EQ(Link->Capacity(), 0);
  const char* Names[] = {"Id", "Missing", "Plain", "Amount", "Price", "Exact", "Day", "Clock", "Stamp"};
  // The first add allocates 8 slots, which last through the eighth field. The ninth doubles the
  // capacity to 16.
  const int Capacities[] = {8, 8, 8, 8, 8, 8, 8, 8, 16};
  for (int I = 0; I < 9; ++I) {
    Link->AddField(Names[I]);
    EXPECT_EQ(Link->Capacity(), Capacities[I]) << I;
    EXPECT_EQ(Link->FieldCount(), I + 1);
  }
  // "Missing" is not in the dataset; it still takes a slot, with index -1 and a null field.
  EXPECT_EQ(Link->FieldIndex(1), -1);
  EXPECT_EQ(Link->FieldByIndex(1), nullptr);
  EXPECT_EQ(Link->FieldByIndex(0), Data->FieldByName("Id"));
  EXPECT_EQ(Link->FieldByIndex(8), Data->FieldByName("Stamp"));
  // Indices past the count or below zero give null rather than failing.
  EXPECT_EQ(Link->FieldByIndex(9), nullptr);
  EXPECT_EQ(Link->FieldByIndex(-1), nullptr);
  Link->ClearFields();
  EXPECT_EQ(Link->Capacity(), 0);
  EXPECT_EQ(Link->FieldCount(), 0);
}

TEST_F(NodesTest, NotificationsReachTheGridAndClearTheModifiedFlag) {
  MakeData(3);
  MakeGrid({"Id", "Plain"});
  TzvGridDataLink* Link = Grid->DataLink();
  struct TNotifyCase {
    const char* Name;
    std::function<void()> Act;
    const char* Hook;
    bool ModifiedAfter;
  };
  // A null Hook means only the modified flag is checked. Scrolling keeps the flag; reopening, a
  // field change and a state change clear it.
  const TNotifyCase Cases[] = {
      // The grid hears the opposite of the link's window distance; a scroll keeps the editor's change.
      {"scroll", [&] { Data->Next(); }, "scrolled -1", true},
      {"scroll back", [&] { Data->Prior(); }, "scrolled 1", true},
      {"close and open", [&] { Data->Close(); Data->Open(); }, "reload", false},
      {"field change", [&] { Data->Edit(); Data->FieldByName("Plain")->SetAsString("x"); }, nullptr, false},
      {"editing state", [&] { Data->Cancel(); }, nullptr, false},
  };
  for (const TNotifyCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Grid->Hooks.clear();
    // Each case starts with the flag set, so a false result shows the action cleared it.
    Link->SetModified();
    C.Act();
    if (C.Hook) {
      // The hook is searched for, not compared to the whole list, since other hooks may be
      // recorded as well. On failure the list is printed.
      EXPECT_NE(std::find(Grid->Hooks.begin(), Grid->Hooks.end(), C.Hook), Grid->Hooks.end())
          << ::testing::PrintToString(Grid->Hooks);
    }
    EXPECT_EQ(Link->Modified(), C.ModifiedAfter);
  }
}

TEST_F(NodesTest, EscCancelsAnUnchangedRecordAndOnlyShowsTheFieldAgainAfterAChange) {
  MakeData(2);
  MakeGrid({"Id", "Plain"});
  TzvGridDataLink* Link = Grid->DataLink();
  Data->Edit();
  Data->FieldByName("Plain")->SetAsString("changed");
  Link->SetModified();
  // With the flag set, Reset only resets the editor: the dataset stays in dsEdit and the flag is
  // cleared.
  Link->Reset();
  EXPECT_EQ(Data->State(), dsEdit) << "after a change of the editor only the editor is reset";
  EXPECT_FALSE(Link->Modified());
  // With the flag now clear, Reset cancels the record: the dataset returns to browse and the field
  // to "plain1".
  Link->Reset();
  EXPECT_EQ(Data->State(), dsBrowse);
  EXPECT_EQ(Data->FieldByName("Plain")->AsString(), "plain1");
}

TEST_F(NodesTest, WritingTheRecordEndsAnEditorThatChangedIt) {
  MakeData(2);
  MakeGrid({"Id", "Plain"});
  Grid->SetFocus();
  Pump();
  Grid->Node(0)->SetFocused(true);
  // F2 opens the in-place editor on the focused first row.
  THeadless::KeyPress(VK_F2);
  Pump();
  ASSERT_EQ(Grid->State(), tlsEditing);
  // The dataset is put in edit so UpdateRecord has a record to write.
  Data->Edit();
  Grid->DataLink()->UpdateRecord();
  EXPECT_EQ(Grid->State(), tlsEditing) << "an unchanged editor stays";
  Grid->DataLink()->SetModified();
  // With the flag set, UpdateRecord ends editing and clears the flag.
  Grid->DataLink()->UpdateRecord();
  EXPECT_EQ(Grid->State(), tlsNone);
  EXPECT_FALSE(Grid->DataLink()->Modified());
}

TEST_F(NodesTest, AFailedPostFocusesTheColumnOfTheMissingField) {
  MakeData(2);
  struct TFocusCase {
    const char* Name;
    TzvDBGridOptions Remove;
    TzvDBGridOptions Add;
    int Column;
    bool Editor;
  };
  // With the default options, focus moves to column 2 ("Needed") and the editor opens. Without
  // egoCanNavigation, or with egoRowSelect, focus stays on column 0 and no editor opens.
  const TFocusCase Cases[] = {
      {"focus and editor", {}, {}, 2, true},
      {"without navigation", {egoCanNavigation}, {}, 0, false},
      {"row select", {}, {egoRowSelect}, 0, false},
  };
  for (const TFocusCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // A fresh grid per case, since options and focus from the previous case would carry over.
    MakeGrid({"Id", "Plain", "Needed"});
    Grid->SetOptions(Grid->Options() - C.Remove + C.Add);
    Grid->Node(0)->SetFocused(true);
    Grid->SetFocusedColumn(0);
    Data->First();
    Data->Edit();
    // With "Needed" cleared, Post is expected to raise EDatabaseError.
    Data->FieldByName("Needed")->Clear();
    EXPECT_THROW(Data->Post(), EDatabaseError);
    Pump();
    EXPECT_EQ(Grid->GetFocusedAbsoluteIndex(), C.Column);
    EXPECT_EQ(Grid->State() == tlsEditing, C.Editor);
    // Cancel leaves the failed edit before the grid is freed.
    Data->Cancel();
    Grid->Free();
    // Set to null after Free so nothing later holds the freed grid.
    Grid = nullptr;
  }
}

TEST_F(NodesTest, ALayoutChangeOfTheDatasetRebuildsOnceThroughTheGroupBracket) {
  MakeData(2);
  MakeGrid({"Id", "Plain"});
  Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoLoadAllRecords});
  // Outside a group update the bracket's end refreshes the nodes (the grouped fields did not change).
  Grid->Hooks.clear();
  const std::vector<std::string> Refresh{"refresh", "load"};
  // Outside a group update, moving a field records exactly "refresh" then "load", and the grid is
  // not left in a layout change.
  Data->FieldByName("Plain")->SetIndex(0);
  EXPECT_EQ(Grid->Hooks, Refresh);
  EXPECT_FALSE(Grid->LayoutChanging());
  // Inside an open one the bracket waits until it closes; the link's own handling runs, and that is the
  // dataset-changed refresh.
  Grid->Hooks.clear();
  // Inside an open group update the same pair is recorded at the move, and again when
  // EndGroupUpdate closes the bracket.
  Grid->BeginGroupUpdate();
  Data->FieldByName("Plain")->SetIndex(3);
  EXPECT_EQ(Grid->Hooks, Refresh);
  Grid->Hooks.clear();
  Grid->EndGroupUpdate();
  EXPECT_EQ(Grid->Hooks, Refresh);
}

TEST_F(NodesTest, ADeletedNodeLeavesTheFocusGuardAndTheSelection) {
  MakeData(3);
  MakeGrid({"Id"});
  Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoLoadAllRecords});
  TzvTreeListNode* First = Grid->Node(0);
  TzvTreeListNode* Doomed = Grid->Node(2);
  // Focusing the first node succeeds before the handler below is installed.
  EXPECT_TRUE(Grid->TryFocusNode(First));
  // A node freed while it is being focused (as a reload caused by moving the dataset would) is not reached.
  Grid->OnChangeNode = [&](TObject*, TzvTreeListNode*, TzvTreeListNode* Node) {
    // Frees the node while it is the one being focused.
    if (Node == Doomed) Doomed->Free();
  };
  Grid->AddSelectionEntry("b", Doomed);
  // TryFocusNode reports failure for the freed node, and neither node stays in the focus guard.
  EXPECT_FALSE(Grid->TryFocusNode(Doomed));
  EXPECT_FALSE(Grid->InFocusGuard(Doomed));
  EXPECT_FALSE(Grid->InFocusGuard(First)) << "the list holds only nodes being focused";
  ASSERT_EQ(Grid->SelectionList()->Count(), 1);
  // The selection entry survives with its object cleared, and the grid holds two nodes instead of
  // three.
  EXPECT_EQ(Grid->SelectionList()->Objects(0), nullptr);
  EXPECT_EQ(Grid->Count(), 2);
}

TEST_F(NodesTest, InRecordBufferModeAValueIsReadFromItsRowAndTheActiveRecordComesBack) {
  MakeData(3);
  MakeGrid({"Id", "Plain"});
  TzvDBGridOptions O = Grid->Options();
  // Dropping load-all puts the grid in record-buffer mode.
  O.Exclude(egoLoadAllRecords);
  Grid->SetOptions(O);
  ASSERT_TRUE(Grid->IsBufferMode());
  TzvGridDataLink* Link = Grid->DataLink();
  Link->SetBufferCount(3);
  Data->First();
  Data->Next();
  // The active record is kept so each read can be compared against it and restored.
  int Active = Link->ActiveRecord();
  // Bounded by both counts, so no row is read without a node or without a buffered record.
  for (int Row = 0; Row < Link->RecordCount() && Row < Grid->Count(); ++Row) {
    SCOPED_TRACE(Row);
    // The expected Id is read by switching to the row, then the original active record is restored
    // before GetNodeValue is called.
    Link->SetActiveRecord(Row);
    Variant Expected = Data->FieldByName("Id")->Value();
    Link->SetActiveRecord(Active);
    EXPECT_EQ(Grid->GetNodeValue(Grid->Node(Row), 0), Expected);
    // GetNodeValue must itself leave the active record as it found it.
    EXPECT_EQ(Link->ActiveRecord(), Active);
  }
  EXPECT_TRUE(Grid->GetNodeValue(Grid->Node(0), 5).IsEmpty()) << "no column";
}

TEST_F(NodesTest, ColumnsMadeFromTheFieldsOfADataset) {
  MakeData(1);
  // "Plain" is hidden so each column's visibility can be seen to follow its field.
  Data->FieldByName("Plain")->SetVisible(false);
  MakeGrid();
  Grid->CreateColumnsFromFields(Data, nullptr);
  ASSERT_EQ(Grid->ColumnCount(), Data->FieldCount());
  for (int I = 0; I < Grid->ColumnCount(); ++I) {
    auto* C = static_cast<TzvDBTreeListColumn*>(Grid->Columns(I));
    TField* F = Data->Fields()->Fields(I);
    SCOPED_TRACE(F->FieldName());
    EXPECT_EQ(C->Owner(), Grid);
    // Names are the grid's name plus "Column" and the 1-based position: Grid1Column1, Grid1Column2
    // and so on.
    EXPECT_EQ(C->Name(), "Grid1Column" + std::to_string(I + 1));
    EXPECT_EQ(C->Field(), F);
    EXPECT_EQ(C->Visible(), F->Visible());
  }
}

TEST_F(NodesTest, TheKeyIndexFindsTheFirstRecordNodeWithAKeyOfTheSameType) {
  MakeData(1);
  MakeGrid();
  Grid->ClearNodes();
  // Keys far apart by a power of two, which a hash taken straight from its low bits puts in one slot.
  const int Records = 3000;
  std::vector<TzvDBGridNode*> Nodes;
  Grid->BeginUpdate();
  for (int I = 0; I < Records; ++I) {
    auto* N = static_cast<TzvDBGridNode*>(Grid->Add());
    N->SetKey(Variant(int64_t(I) << 32));
    Nodes.push_back(N);
  }
  // A second node with the key of Nodes[5], added later; lookups must return Nodes[5].
  auto* Twin = static_cast<TzvDBGridNode*>(Grid->Add());
  Twin->SetKey(Variant(int64_t(5) << 32));
  auto* Text = static_cast<TzvDBGridNode*>(Grid->Add());
  Text->SetKey(Variant("7"));
  auto* Group = static_cast<TzvDBGridNode*>(Grid->Add());
  Group->SetKey(Variant("group"));
  // The group node gets a child, so it becomes a group row; its own key is not found, but its
  // child's is.
  static_cast<TzvDBGridNode*>(Group->AddChild())->SetKey(Variant("child"));
  Grid->EndUpdate();
  // The index is rebuilt only when told, after the batch of adds.
  Grid->KeyChanged();

  // Every seventh key is checked for its node.
  for (int I = 0; I < Records; I += 7) EXPECT_EQ(Grid->FindKeyNode(Variant(int64_t(I) << 32)), Nodes[size_t(I)]) << I;
  const struct {
    Variant Key;
    TzvDBGridNode* Found;
  } Cases[] = {
      {Variant(int64_t(5) << 32), Nodes[5]},  // the first in tree order, not its twin
      {Variant("7"), Text},
      {Variant(7), nullptr},                  // a number does not find a text key
      {Variant(int64_t(Records) << 32), nullptr},
      {Variant("group"), nullptr},            // a group row is no record
      {Variant("child"), static_cast<TzvDBGridNode*>(Group->Items(0))},
      {Null(), nullptr},
      {Variant(), nullptr},
  };
  // A number does not find a text key, and null or empty keys find nothing.
  for (const auto& C : Cases) EXPECT_EQ(Grid->FindKeyNode(C.Key), C.Found) << C.Key.AsString();
  // The index holds pointers, not copies of the keys.
  EXPECT_LE(Grid->KeyIndexBytes(), size_t(Records + 4) * 4 * sizeof(void*));

  // A changed key is found once the grid is told.
  Nodes[3]->SetKey(Variant("moved"));
  // After the key changes, KeyChanged lets the new key be found and drops the old one.
  Grid->KeyChanged();
  EXPECT_EQ(Grid->FindKeyNode(Variant("moved")), Nodes[3]);
  EXPECT_EQ(Grid->FindKeyNode(Variant(int64_t(3) << 32)), nullptr);
}
