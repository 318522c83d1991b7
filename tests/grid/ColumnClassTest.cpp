// The column class per field type, the grid's mask column and the texts the unit loads.

#include "grid/zvDBGridColumnClasses.h"
#include "grid/zvGrClms.h"
#include "platform/base/StringTable.h"
#include "tests/grid/GridFixture.h"

namespace {

// Grid tests run against an empty column-class table, which the kinds' proposal refills on the way
// out.
class ColumnClassTest : public GridTest {
 protected:
  // The table without the column kinds' proposal, which the kinds' unit made at start-up and gets back.
  void SetUp() override {
    GridTest::SetUp();
    // Clears the table after the base set-up, so a field's class comes only from the proposals a
    // test registers.
    ResetDefaultColumnClasses();
  }
  void TearDown() override {
    // Clears this test's proposals first, since one at a higher priority would keep its entry
    // against the re-registered kinds at priority 1.
    ResetDefaultColumnClasses();
    RegisterDefaultColumnClasses(DefaultColumnClassForFieldType);
    GridTest::TearDown();
  }
  std::string ClassOf(const char* FieldName) {
    TClass C = Grid->GetColumnClassForField(Data->FieldByName(FieldName));
    // Gives "nil" when the grid returns no class.
    return C ? std::string(C->ClassName()) : "nil";
  }
  // A proposal of Priority giving Class to the string and Boolean data types and to lookup fields.
  static TzvColumnClassProposal Proposal(TClass Class, int Priority) {
    return [=](TFieldType Type, TFieldKind Kind, TzvColumnClassEntry& Entry) {
      // Only lookup fields and the string and Boolean types are written; entries of other types
      // and kinds stay as they were.
      if (Kind == fkLookup || Type == ftString || Type == ftBoolean) Entry = {Class, Priority};
    };
  }
};

}  // namespace

TEST_F(ColumnClassTest, EveryFieldGetsTheGridColumnWithoutProposals) {
  MakeData();
  MakeGrid();
  for (const char* Name : {"Id", "Code", "Amount", "Exact", "Stamp", "Flag", "Notes", "Picture", "KindName", "Twice"})
    EXPECT_EQ(ClassOf(Name), "TzvDBGridColumn") << Name;
  // In the table itself, ftUnknown has no class while ftTypedBinary holds the grid column.
  EXPECT_EQ(DefaultColumnClassEntry(ftUnknown).ColumnClass, nullptr);
  EXPECT_EQ(DefaultColumnClassEntry(ftTypedBinary).ColumnClass, TzvDBGridColumn::StaticClass());
}

TEST_F(ColumnClassTest, AProposalReplacesAnEntryOnlyWithAHigherPriority) {
  MakeData();
  MakeGrid();
  TClass Mask = TzvDBGridMaskColumn::StaticClass(), Plain = TzvDBTreeListColumn::StaticClass();
  struct Step {
    TClass Class;
    int Priority;
    const char* Expected;
  };
  // The proposals build on one another with no reset between: priority 0 loses to the reset
  // entries, 1 wins, another class at the same 1 loses, and 2 wins.
  const Step Steps[] = {{Mask, 0, "TzvDBGridColumn"},
                        {Mask, 1, "TzvDBGridMaskColumn"},
                        {Plain, 1, "TzvDBGridMaskColumn"},
                        {Plain, 2, "TzvDBTreeListColumn"}};
  for (const Step& S : Steps) {
    RegisterDefaultColumnClasses(Proposal(S.Class, S.Priority));
    // Code, Flag and KindName are the string, Boolean and lookup fields the proposal covers.
    for (const char* Name : {"Code", "Flag", "KindName"}) EXPECT_EQ(ClassOf(Name), S.Expected) << Name;
    // Id's type is not proposed, so it keeps the grid column.
    EXPECT_EQ(ClassOf("Id"), "TzvDBGridColumn");
    EXPECT_EQ(ClassOf("Twice"), "TzvDBGridColumn");  // calculated: never from the table
  }
  ResetDefaultColumnClasses();
  EXPECT_EQ(ClassOf("Code"), "TzvDBGridColumn");
  // After a reset the lookup entry is back at priority 0, so a proposal at 1 would win again.
  EXPECT_EQ(LookupColumnClassEntry().Priority, 0);
}

TEST_F(ColumnClassTest, AnUnknownFieldWithoutAClassGetsTheGridColumn) {
  MakeData();
  MakeGrid();
  // A field with no owner, for which the table gives no class.
  TField Unknown(nullptr);
  EXPECT_EQ(ColumnClassForField(&Unknown), nullptr);
  // The grid falls back to its own column where the table gives none.
  EXPECT_EQ(Grid->GetColumnClassForField(&Unknown), TzvDBGridColumn::StaticClass());
}

TEST_F(ColumnClassTest, DefaultFieldsAndCreatedColumnsUseTheTable) {
  // Registered before the grid exists, so the default fields built by SetDefaultFields use it: the
  // string Code gets the mask column and Id does not.
  RegisterDefaultColumnClasses(Proposal(TzvDBGridMaskColumn::StaticClass(), 1));
  MakeData();
  MakeGrid();
  Grid->SetDefaultFields(true);
  ASSERT_NE(Grid->ColumnByFieldName("Code"), nullptr);
  EXPECT_EQ(Grid->ColumnByFieldName("Code")->ClassName(), "TzvDBGridMaskColumn");
  EXPECT_EQ(Grid->ColumnByFieldName("Id")->ClassName(), "TzvDBGridColumn");
  Grid->SetDefaultFields(false);
  // The columns are dropped and rebuilt by CreateColumnsFromFields, which uses the table too: the
  // Boolean Flag gets the mask column and the calculated Twice the plain one.
  Grid->DestroyColumns();
  Grid->CreateColumnsFromFields(Data, Form);
  ASSERT_NE(Grid->ColumnByFieldName("Flag"), nullptr);
  EXPECT_EQ(Grid->ColumnByFieldName("Flag")->ClassName(), "TzvDBGridMaskColumn");
  EXPECT_EQ(Grid->ColumnByFieldName("Twice")->ClassName(), "TzvDBGridColumn");
}

TEST_F(ColumnClassTest, TheMaskColumnFollowsItsFieldUntilSet) {
  MakeData();
  MakeGrid();
  auto* Column = static_cast<TzvDBTreeListMaskColumn*>(Grid->CreateColumnObject(TzvDBGridMaskColumn::StaticClass()));
  EXPECT_EQ(Column->EditMask(), "");
  Column->SetFieldName("Code");
  // Once bound to Code, the mask is the field's own without being assigned.
  EXPECT_EQ(Column->EditMask(), "999;0;_");
  EXPECT_FALSE(Column->EditMaskAssigned());
  Column->SetEditMask("");  // the stored text: nothing changes
  EXPECT_FALSE(Column->EditMaskAssigned());
  EXPECT_EQ(Column->EditMask(), "999;0;_");
  // Changing the field's mask shows through until the column gets a mask of its own, and nothing
  // is stored.
  Data->FieldByName("Code")->SetEditMask("00;0;_");
  EXPECT_EQ(Column->EditMask(), "00;0;_");
  EXPECT_FALSE(Column->IsEditMaskStored());

  Column->SetEditMask("00;0;_");  // assigned, but the field's own mask: not written
  EXPECT_TRUE(Column->EditMaskAssigned());
  EXPECT_FALSE(Column->IsEditMaskStored());
  // A mask unlike the field's is stored, and from then on it hides the field's changes.
  Column->SetEditMask("AAA;0;_");
  EXPECT_TRUE(Column->IsEditMaskStored());
  Data->FieldByName("Code")->SetEditMask("9;0;_");
  EXPECT_EQ(Column->EditMask(), "AAA;0;_");

  auto* Copy = static_cast<TzvDBTreeListMaskColumn*>(Grid->CreateColumnObject(TzvDBGridMaskColumn::StaticClass()));
  // Assign copies both the mask and the assigned flag.
  Copy->Assign(Column);
  EXPECT_EQ(Copy->EditMask(), "AAA;0;_");
  EXPECT_TRUE(Copy->EditMaskAssigned());
  // Not a mask column: the inherited copy restores the defaults first, so the mask follows the field again.
  Copy->Assign(Grid->CreateColumnObject(TzvDBGridColumn::StaticClass()));
  EXPECT_FALSE(Copy->EditMaskAssigned());

  // RestoreDefaults drops the column's mask, so it shows the field's "9;0;_" set above and follows
  // the next change.
  Column->RestoreDefaults();
  EXPECT_FALSE(Column->EditMaskAssigned());
  EXPECT_EQ(Column->EditMask(), "9;0;_");
  Data->FieldByName("Code")->SetEditMask("99;0;_");
  EXPECT_EQ(Column->EditMask(), "99;0;_");
  // Editing goes through the mask editor.
  EXPECT_EQ(Column->GetEditorClass(), TzvInplaceDBTreeListMaskEdit::StaticClass());
}

TEST_F(ColumnClassTest, StartUpAndShutDownTwiceThroughTheUnitRegistry) {
  // The five texts are loaded at start-up, cleared by FinalizeUnits and loaded again, twice over.
  auto ExpectTexts = [](bool Loaded) {
    const std::pair<const std::string&, const char*> Texts[] = {
        {GridConfirmCaptionText(), "Confirm"},
        {GridDeleteRecordText(), "Delete record?"},
        {GridDeleteSelectedText(), "Delete all selected records?"},
        {GridRecordGoneText(), "The record of the focused row no longer exists"},
        {GridGroupPanelHintText(), "Drag a column header here to group by that column"}};
    for (const auto& [Text, Expected] : Texts) EXPECT_EQ(Text, Loaded ? Expected : "") << Expected;
  };
  ExpectTexts(true);
  Form->Free();
  Form = nullptr;
  // Two rounds of shutdown and start-up, each ending with the texts loaded.
  for (int Round = 0; Round < 2; ++Round) {
    RenewApplication();
    FinalizeUnits();
    ExpectTexts(false);
    InitializeUnits();
    InitializeUnits();  // already started: nothing runs twice
    RenewApplication();
    ExpectTexts(true);
  }
  // After the restarts, a form text naming the mask column still reads back: its mask comes from
  // the text and counts as assigned.
  RegisterClasses({TTestGrid::StaticClass(), TTestGridForm::StaticClass()});
  const std::string Text =
      "object Form1: TTestGridForm\n"
      "  object Grid1: TTestGrid\n"
      "    object Grid1Column1: TzvDBGridMaskColumn\n"
      "      EditMask = '99/99'\n"
      "      GroupIndex = -1\n"
      "    end\n"
      "  end\n"
      "end\n";
  auto* Read = static_cast<TTestGridForm*>(ReadComponent(Text, New<TTestGridForm>(Application)));
  auto* G = static_cast<TTestGrid*>(Read->FindComponent("Grid1"));
  ASSERT_NE(G, nullptr);
  ASSERT_EQ(G->ColumnCount(), 1);
  auto* Mask = dynamic_cast<TzvDBGridMaskColumn*>(G->Columns(0));
  ASSERT_NE(Mask, nullptr);
  EXPECT_EQ(Mask->EditMask(), "99/99");
  EXPECT_TRUE(Mask->EditMaskAssigned());
  Read->Free();
}
