// Columns bound to fields: defaults from the field, naming and renaming with the grid, the grouping and
// summary settings, copying, finding by field name, and writing cell texts into fields.

#include <algorithm>

#include "GridFixture.h"
#include "platform/base/DateTime.h"
#include "platform/vcl/Forms.h"

namespace {

using ColumnsTest = GridTest;

// A column whose every name is refused, for reasons other than a taken name.
class TRefusingColumn : public TzvDBGridColumn {
  ZV_CLASS(TRefusingColumn, TzvDBGridColumn)
  using TzvDBGridColumn::TzvDBGridColumn;
  // Every name is refused with an EComponentError, so naming fails for a reason other than a name
  // already in use.
  void SetName(const TComponentName&) override { throw EComponentError("refused"); }
};

// One expected binding: the field name to bind, then the caption, alignment, read-only flag and
// value variant type the column should take from that field.
struct TBindingCase {
  const char* FieldName;
  const char* Caption;
  TAlignment Alignment;
  bool ReadOnly;
  int VarType;
};

}  // namespace

TEST_F(ColumnsTest, BindingTakesCaptionAlignmentReadOnlyWidthAndTypeFromTheField) {
  MakeData();
  // These settings are made on the fields before the grid exists, so the new columns must read
  // them from the fields when they are bound.
  Data->FieldByName("Amount")->SetDisplayLabel("Sum");
  Data->FieldByName("Plain")->SetReadOnly(true);
  Data->FieldByName("Plain")->SetAlignment(taCenter);
  Data->FieldByName("Plain")->SetDisplayWidth(7);
  MakeGrid();
  // Amount's caption comes from its display label, and Plain's centring and read-only flag come
  // from the settings above; Missing names no field in the data, yet it still gets a column with a
  // null Field.
  const TBindingCase Cases[] = {
      {"Id", "Id", taRightJustify, false, 3},      {"Code", "Code", taLeftJustify, false, 256},
      {"Plain", "Plain", taCenter, true, 256}, {"Amount", "Sum", taRightJustify, false, 5},
      {"Price", "Price", taRightJustify, false, 6}, {"Exact", "Exact", taRightJustify, false, 6},
      {"Day", "Day", taLeftJustify, false, 7},      {"Clock", "Clock", taLeftJustify, false, 7},
      {"Stamp", "Stamp", taLeftJustify, false, 7},  {"Flag", "Flag", taLeftJustify, false, 11},
      {"Notes", "Notes", taLeftJustify, false, 256}, {"KindName", "KindName", taLeftJustify, false, 256},
      {"Missing", "Missing", taLeftJustify, false, 13},
  };
  TFont* Font = Grid->Font();
  // The width of one digit in the grid font is the unit that a field's display width is counted
  // in.
  int Zero = TextWidth(Font, "0");
  for (const TBindingCase& C : Cases) {
    SCOPED_TRACE(C.FieldName);
    TzvDBTreeListColumn* Column = AddColumn(C.FieldName);
    TField* Field = Data->FindField(C.FieldName);
    EXPECT_EQ(Column->Field(), Field);
    EXPECT_EQ(Column->Caption(), C.Caption);
    EXPECT_EQ(Column->Alignment(), C.Alignment);
    EXPECT_EQ(Column->ReadOnly(), C.ReadOnly);
    EXPECT_EQ(Column->GetValueVarType(), C.VarType);
    // The default width is the larger of the caption's width in the header font plus 6 and the
    // field's width in digits plus 4. For Plain that is max(TextWidth("Plain") + 6, 7 * Zero + 4);
    // a column without a field is measured by its caption alone.
    int CaptionWidth = TextWidth(Grid->HeaderFont(), C.Caption) + 6;
    int Expected = Field ? std::max(CaptionWidth, Zero * Field->DisplayWidth() + 4) : CaptionWidth;
    EXPECT_EQ(Column->GetDefaultWidth(), Expected);
  }
  // Without a field the text is empty; without a caption the width is the bare 64.
  TzvDBTreeListColumn* Unbound = Grid->ColumnByFieldName("missing");
  // Text starts non-empty, so the check shows that the call clears the text rather than leaving it
  // as it was.
  std::string Text = "x";
  Unbound->GetFieldDisplayText(Text);
  EXPECT_EQ(Text, "");
  Unbound->SetFieldName("");
  EXPECT_EQ(Unbound->GetDefaultWidth(), 64);
  // A column without a grid is 64 wide; a grid without a window measures on the screen.
  auto* Loose = New<TzvDBGridColumn>(Form);
  EXPECT_EQ(Loose->GetDefaultWidth(), 64);
  Loose->Free();
  auto* Hidden = New<TTestGrid>(Form);
  Hidden->SetDataSource(Source);
  // The form owns this column, but it belongs to a grid that has no parent yet, so the grid has no
  // window.
  auto* C = static_cast<TzvDBTreeListColumn*>(Hidden->CreateColumn(TzvDBGridColumn::StaticClass(), Form));
  C->SetFieldName("Plain");
  // The handle is checked before and after the measurement to show that asking for the default
  // width does not create the grid's window. The expected value uses Plain's display width of 7,
  // set at the top of the test.
  ASSERT_FALSE(Hidden->HandleAllocated());
  EXPECT_EQ(C->GetDefaultWidth(), std::max(TextWidth(Hidden->HeaderFont(), "Plain") + 6, Zero * 7 + 4));
  EXPECT_FALSE(Hidden->HandleAllocated());
}

TEST_F(ColumnsTest, AGroupedColumnRenamedToAMissingFieldLosesItsGroupIndex) {
  MakeData();
  MakeGrid({"Plain", "Kind"});
  // Read from a form text, the index is stored as it was written.
  ReadComponent(R"(object Form1: TTestGridForm
  object Grid2: TTestGrid
    DataSource = DS1
    object Grid2Column1: TzvDBGridColumn
      FieldName = 'Kind'
      GroupIndex = 0
    end
  end
end)",
                Form);
  // This column belongs to the second grid read from the form text, is bound to Kind through DS1
  // and has its group index of 0 stored.
  auto* Column = static_cast<TzvDBTreeListColumn*>(Form->FindComponent("Grid2Column1"));
  ASSERT_NE(Column, nullptr);
  ASSERT_EQ(Column->GroupIndex(), 0);
  ASSERT_EQ(Column->Field(), Data->FieldByName("Kind"));
  // The dataset has no field named Nowhere, so the column ends unbound and ungrouped, with group
  // index -1.
  Column->SetFieldName("Nowhere");
  EXPECT_EQ(Column->GroupIndex(), -1);
  EXPECT_EQ(Column->Field(), nullptr);
  // A grouped column outside any grid takes a new name without looking for a field.
  auto* Loose = New<TzvDBGridColumn>(Form);
  // StoreGroupIndex sets the index directly, the way a form text leaves it.
  Loose->StoreGroupIndex(1);
  Loose->SetFieldName("Kind");
  EXPECT_EQ(Loose->Field(), nullptr);
  EXPECT_EQ(Loose->GroupIndex(), 1);
  Loose->Free();
}

TEST_F(ColumnsTest, NewColumnsAreNumberedAfterTheGridAndSkipTakenNames) {
  MakeData();
  MakeGrid({"Id", "Plain", "Amount"});
  // Three columns already exist, so the next one is numbered 4 after the grid's name.
  EXPECT_EQ(AddColumn("Day")->Name(), "Grid1Column4");
  // A component named Grid1Column6 that the form owns makes the numbering take 5, then skip 6 and
  // take 7.
  auto* Taken = New<TComponent>(Form);
  Taken->SetName("Grid1Column6");
  EXPECT_EQ(AddColumn("Day")->Name(), "Grid1Column5");
  EXPECT_EQ(AddColumn("Day")->Name(), "Grid1Column7");

  // A refusal other than a taken name frees the column and reaches the caller.
  int Before = Grid->ColumnCount();
  int Owned = Form->ComponentCount();
  // The error from SetName must reach the caller, and the unchanged column and component counts
  // show that the half-made column was freed.
  EXPECT_THROW(Grid->CreateNamedColumn(TRefusingColumn::StaticClass(), Form), EComponentError);
  EXPECT_EQ(Grid->ColumnCount(), Before);
  EXPECT_EQ(Form->ComponentCount(), Owned);
}

namespace {
// Counts what the grid tells the form designer.
class TRecordingDesigner : public TFormDesigner {
 public:
  // The rename at design time is expected to report one modification for the whole set of columns.
  int Modifications = 0;
  void Modified() override { ++Modifications; }
  // Selection is not recorded by these tests.
  void SelectComponent(TPersistent*) override {}
};
}  // namespace

TEST_F(ColumnsTest, RenamingTheGridAtDesignTimeRenamesItsColumns) {
  MakeData();
  MakeGrid({"Id", "Plain", "Amount"});
  // GRID1Extra, Grid and Grid1Blocked test the prefix rule. The expected names show that the
  // prefix Grid1 is matched without regard to case and replaced, and that a name shorter than the
  // prefix is kept. Grid1Blocked keeps its name because the form already owns a component named
  // OrdersBlocked.
  auto* Odd = AddColumn("Day");
  Odd->SetName("GRID1Extra");
  auto* Short = AddColumn("Day");
  Short->SetName("Grid");
  auto* Blocked = AddColumn("Day");
  Blocked->SetName("Grid1Blocked");
  auto* Taken = New<TComponent>(Form);
  Taken->SetName("OrdersBlocked");
  int NameEvents = 0;
  // Each column counts its own name events, so the check after the rename can show that none of
  // them fired.
  for (int I = 0; I < Grid->ColumnCount(); ++I) Grid->Columns(I)->OnNameChanged = [&](TObject*) { ++NameEvents; };

  // Outside the designing state the columns keep their names.
  Grid->SetName("Sales");
  EXPECT_EQ(Grid->Columns(0)->Name(), "Grid1Column1");
  // The grid gets back the name Grid1, so the column names start with the prefix again for the
  // design-time rename.
  Grid->SetName("Grid1");

  // A designer is attached and the form is put in the designing state before the rename. Both are
  // undone at the end, so later tests work with a running form.
  TRecordingDesigner Designer;
  Form->SetDesigner(&Designer);
  Form->SetDesigning(true);
  Grid->SetName("Orders");
  std::vector<std::string> Names;
  for (int I = 0; I < Grid->ColumnCount(); ++I) Names.push_back(Grid->Columns(I)->Name());
  EXPECT_EQ(Names, (std::vector<std::string>{"OrdersColumn1", "OrdersColumn2", "OrdersColumn3", "OrdersExtra",
                                             "Grid", "Grid1Blocked"}));
  EXPECT_EQ(Designer.Modifications, 1);
  EXPECT_EQ(NameEvents, 0) << "the columns' own name events are set aside while they follow the grid";
  Form->SetDesigning(false);
  Form->SetDesigner(nullptr);
}

TEST_F(ColumnsTest, GroupingAndSummarySettings) {
  MakeData();
  MakeGrid({"Id", "Amount"});
  auto* C = static_cast<TzvDBTreeListColumn*>(Grid->Columns(1));
  // Sorting by summary is refused while the summary type is still cstNone.
  C->SetSortBySummary(true);
  EXPECT_FALSE(C->SortBySummary()) << "no summary to sort by";
  C->SetSummaryType(cstSum);
  EXPECT_FALSE(C->SortBySummary()) << "what was refused is not kept";
  C->SetSortBySummary(true);
  EXPECT_TRUE(C->SortBySummary());
  // Passing through cstNone clears the flag, so the flag stays off after the next type is set.
  C->SetSummaryType(cstNone);
  C->SetSummaryType(cstMax);
  EXPECT_FALSE(C->SortBySummary()) << "clearing the type forgets the flag";

  // A group index below -1 is stored as -1.
  C->SetGroupIndex(-2);
  EXPECT_EQ(C->GroupIndex(), -1);
  // An indicator width of 5 reads back as 12, while 20 is kept as set.
  Grid->SetGrIndicatorWidth(5);
  EXPECT_EQ(Grid->GrIndicatorWidth(), 12);
  Grid->SetGrIndicatorWidth(20);
  EXPECT_EQ(Grid->GetGrIndicatorWidth(), 20);

  // First in column order, the name compared ignoring case; nil for none.
  auto* Second = AddColumn("AMOUNT");
  EXPECT_EQ(Grid->ColumnByFieldName("amount"), C);
  Second->SetIndex(0);
  EXPECT_EQ(Grid->ColumnByFieldName("amount"), Second);
  EXPECT_EQ(Grid->ColumnByFieldName("Plain"), nullptr);
}

TEST_F(ColumnsTest, AssignCopiesTheBindingButNotTheGroupingOrSummaries) {
  MakeData();
  MakeGrid({"Id", "Amount"});
  // Each grouping and summary property is set on From, so the cases below can tell what was copied
  // from what was not. SortBySummary comes after SummaryType so that it is accepted.
  auto* From = static_cast<TzvDBTreeListColumn*>(Grid->Columns(1));
  From->SetCaption("Sum");
  From->SetDisableGrouping(true);
  From->SetSummaryGroupName("Totals");
  From->SetSummaryType(cstSum);
  From->SetSummaryField("Amount");
  From->SetSummaryFormat("0.0");
  From->SetSortBySummary(true);
  From->SetSummaryFooterType(cstAvg);
  From->SetSummaryFooterField("Price");
  From->SetSummaryFooterFormat("#");
  auto* To = static_cast<TzvDBTreeListColumn*>(Grid->Columns(0));
  // To is column 0 and is bound to Id, so a copied FieldName shows up as rebinding To to Amount.
  To->Assign(From);
  // One named check; each one is evaluated when the array is built, right after Assign.
  struct TCopied {
    const char* What;
    bool Equal;
  };
  const TCopied Cases[] = {
      {"Caption", To->Caption() == "Sum"},
      {"FieldName", To->FieldName() == "Amount" && To->Field() == Data->FieldByName("Amount")},
      {"DisableGrouping", To->DisableGrouping()},
      {"SummaryGroupName", To->SummaryGroupName() == "Totals"},
      {"SummaryType not copied", To->SummaryType() == cstNone},
      {"SummaryField not copied", To->SummaryField().empty()},
      {"SummaryFormat not copied", To->SummaryFormat().empty()},
      {"SortBySummary not copied", !To->SortBySummary()},
      {"SummaryFooterType not copied", To->SummaryFooterType() == cstNone},
      {"SummaryFooterField not copied", To->SummaryFooterField().empty()},
      {"SummaryFooterFormat not copied", To->SummaryFooterFormat().empty()},
  };
  for (const TCopied& C : Cases) EXPECT_TRUE(C.Equal) << C.What;
  // Restoring the defaults drops what Assign brought beyond the tree list's own settings.
  To->RestoreDefaults();
  EXPECT_FALSE(To->DisableGrouping());
  EXPECT_EQ(To->SummaryGroupName(), "");
}

namespace {
// A text to write into one field under a given short date format, whether the field should end
// null, and the date-time value expected otherwise.
struct TEditTextCase {
  const char* Field;
  const char* Text;
  const char* DateFormat;
  bool Null;
  TDateTime Expected;
};
}  // namespace

TEST_F(ColumnsTest, EditTextsWrittenIntoDateTimeAndOtherFields) {
  MakeData();
  MakeGrid({"Day"});
  auto* Column = static_cast<TzvDBTreeListColumn*>(Grid->Columns(0));
  // Now is fixed, so the Stamp text that holds no date expects the date part of now, 7 June 2024,
  // without the 9:00 time.
  SetNowProvider([] { return EncodeDate(2024, 6, 7) + EncodeTime(9, 0, 0, 0); });
  // Empty text makes every date and time field null. "1.2.2003" reads as 1 February under d/M/yyyy
  // and as 2 January under M/d/yyyy, so the order of day and month follows ShortDateFormat.
  const TEditTextCase Cases[] = {
      {"Day", "", "M/d/yyyy", true, 0},
      {"Clock", "", "M/d/yyyy", true, 0},
      {"Stamp", "", "M/d/yyyy", true, 0},
      {"Clock", "13:45", "M/d/yyyy", false, EncodeTime(13, 45, 0, 0)},
      {"Day", "1.2.2003", "d/M/yyyy", false, EncodeDate(2003, 2, 1)},
      {"Day", "1.2.2003", "M/d/yyyy", false, EncodeDate(2003, 1, 2)},
      {"Stamp", "no date", "M/d/yyyy", false, EncodeDate(2024, 6, 7)},
  };
  for (const TEditTextCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Field) + " '" + C.Text + "' " + C.DateFormat);
    FormatSettings().ShortDateFormat = C.DateFormat;
    // Each case edits the record and then cancels, so no value carries over into the next case.
    Data->Edit();
    TField* Field = Data->FieldByName(C.Field);
    Column->SetFieldEditText(Field, C.Text);
    EXPECT_EQ(Field->IsNull(), C.Null);
    if (!C.Null) {
      EXPECT_DOUBLE_EQ(Field->AsDateTime(), C.Expected);
    }
    Data->Cancel();
  }
  // An invalid time raises the conversion's error; other fields take their text through OnSetText.
  Data->Edit();
  EXPECT_THROW(Column->SetFieldEditText(Data->FieldByName("Clock"), "25:99"), EConvertError);
  std::string Seen;
  // The handler gets the typed text unchanged, and the field ends with what the handler wrote,
  // "typed!", not with the typed text.
  Data->FieldByName("Plain")->OnSetText = [&](TField* F, const std::string& Text) {
    Seen = Text;
    F->SetAsString(Text + "!");
  };
  Column->SetFieldEditText(Data->FieldByName("Plain"), "typed");
  EXPECT_EQ(Seen, "typed");
  EXPECT_EQ(Data->FieldByName("Plain")->AsString(), "typed!");
  Data->Cancel();
}

TEST_F(ColumnsTest, SortStatesOfUngroupedColumnsAndTheEditColour) {
  MakeData();
  MakeGrid({"Id", "Plain", "Amount", "Price"});
  // Each column adds one character, taken from "n-^v" at the position of its Sorted value, so an
  // expected string reads left to right by column.
  auto Sorts = [&] {
    std::string S;
    for (int I = 0; I < Grid->ColumnCount(); ++I) S += "n-^v"[int(Grid->Columns(I)->Sorted())];
    return S;
  };
  auto SortAll = [&] {
    Grid->BeginSortUpdate();
    // Odd columns get csUp and even columns csDown, all inside one sort update.
    for (int I = 0; I < Grid->ColumnCount(); ++I) Grid->Columns(I)->SetSorted(I % 2 ? csUp : csDown);
    Grid->EndSortUpdate();
  };
  // A grouped column (its index as a form text left it) keeps its sort through both clean-ups.
  static_cast<TzvDBTreeListColumn*>(Grid->Columns(3))->StoreGroupIndex(0);
  Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoLoadAllRecords});
  Grid->SetOptionsEx(Grid->OptionsEx() - TzvDBGridOptionsEx{egoAutoSort});
  SortAll();
  ASSERT_EQ(Sorts(), "-^-^");
  Grid->SetOptionsEx(Grid->OptionsEx() + TzvDBGridOptionsEx{egoMultiSort});
  // With egoMultiSort on, all four columns keep their sort.
  Grid->KeepSingleSortedColumn();
  EXPECT_EQ(Sorts(), "-^-^") << "several columns may sort";
  Grid->SetOptionsEx(Grid->OptionsEx() - TzvDBGridOptionsEx{egoMultiSort});
  SortAll();
  // Without multi-sort, only column 0 and the grouped column 3 stay sorted, which gives the count
  // of 2.
  Grid->KeepSingleSortedColumn();
  EXPECT_EQ(Sorts(), "-nn^");
  EXPECT_EQ(Grid->GetSortedColumnCount(), 2);
  SortAll();
  // ClearSorting clears column 0 as well, but the grouped column 3 keeps its sort.
  Grid->ClearSorting();
  EXPECT_EQ(Sorts(), "nnn^");

  // The edit colour can be changed per cell.
  Grid->Node(1)->SetFocused(true);
  Grid->SetFocusedColumn(2);
  TzvTreeListNode* SeenNode = nullptr;
  TzvDBTreeListColumn* SeenColumn = nullptr;
  Grid->OnGetEditColor = [&](TObject* Sender, TzvTreeListNode* Node, TzvDBTreeListColumn* Column, TColor& Color) {
    EXPECT_EQ(Sender, Grid);
    SeenNode = Node;
    SeenColumn = Column;
    Color = clYellow;
  };
  // GetEditColor returns the colour the handler chose, not the default.
  EXPECT_EQ(Grid->GetEditColor(), clYellow);
  EXPECT_EQ(SeenNode, Grid->Node(1));
  EXPECT_EQ(SeenColumn, Grid->Columns(2));
}
