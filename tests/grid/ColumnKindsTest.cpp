// The column kinds' frame: the kind each field type gets, the form text of every kind, Assign and
// RestoreDefaults, and how one editor answers for the column the user is in.

#include <filesystem>

#include "tests/grid/ColumnKindsFixture.h"

namespace {

// Gives "nil" for a null class, so failure messages stay readable.
std::string ClassName(TClass Class) { return Class ? std::string(Class->Name) : "nil"; }

// The form text of a column with its name replaced, so two columns' settings compare as text.
std::string SettingsText(TComponent* Column) {
  std::string Text = WriteComponent(Column);
  std::string Name = Column->Name();
  // Every occurrence of the name becomes X, so "object Column3: ..." turns into "object X: ..."
  // and two columns of one kind with different names compare equal when their settings do.
  for (size_t At; (At = Text.find(Name)) != std::string::npos;) Text.replace(At, Name.size(), "X");
  return Text;
}

}  // namespace

TEST_F(ColumnKindsTest, EachFieldTypeProposesItsKind) {
  const char* Mask = "TzvDBGridMaskColumn";
  const char* Blob = "TzvDBGridBlobColumn";
  const std::pair<TFieldType, const char*> Cases[] = {
      {ftUnknown, Mask},  {ftString, Mask},   {ftSmallint, Mask}, {ftInteger, Mask},
      {ftWord, Mask},     {ftBoolean, "TzvDBGridCheckColumn"},    {ftFloat, Mask},
      {ftCurrency, "TzvDBGridCurrencyColumn"}, {ftBCD, Mask},     {ftDate, "TzvDBGridDateColumn"},
      {ftTime, "TzvDBGridTimeColumn"},         {ftDateTime, "TzvDBGridDateColumn"},
      {ftBytes, Blob},    {ftVarBytes, Blob}, {ftAutoInc, Mask},  {ftBlob, Blob},
      {ftMemo, "TzvDBGridMemoColumn"},         {ftGraphic, "TzvDBGridGraphicColumn"},
      {ftFmtMemo, Blob},  {ftParadoxOle, Blob}, {ftDBaseOle, Blob}, {ftTypedBinary, Blob}};
  // There is one case per field type the table holds, so a type added without a case fails to
  // compile.
  static_assert(std::size(Cases) == ColumnClassTypeCount);
  for (auto [Type, Expected] : Cases) {
    // Whatever the entry held, the proposal is the type's kind at priority 1.
    TzvColumnClassEntry Entry{TzvDBGridColumn::StaticClass(), 7};
    DefaultColumnClassForFieldType(Type, fkData, Entry);
    EXPECT_EQ(ClassName(Entry.ColumnClass), Expected) << int(Type);
    EXPECT_EQ(Entry.Priority, 1);
    // The unit's start-up put it into the grid's table.
    EXPECT_EQ(ClassName(DefaultColumnClassEntry(Type).ColumnClass), Expected) << int(Type);
  }
  TzvColumnClassEntry Lookup;
  // The kind beats the type: a Boolean lookup field gets the lookup column, not the check one.
  DefaultColumnClassForFieldType(ftBoolean, fkLookup, Lookup);
  EXPECT_EQ(ClassName(Lookup.ColumnClass), "TzvDBGridLookupColumn");

  MakeData();
  MakeGrid();
  const std::pair<const char*, const char*> Fields[] = {{"Flag", "TzvDBGridCheckColumn"},
                                                        {"Clock", "TzvDBGridTimeColumn"},
                                                        {"Id", Mask},
                                                        {"KindName", "TzvDBGridLookupColumn"},
                                                        {"Twice", "TzvDBGridColumn"}};
  // Through the grid, the calculated Twice gets no kind and stays a plain grid column.
  for (auto [Name, Expected] : Fields)
    EXPECT_EQ(ClassName(Grid->GetColumnClassForField(Data->FieldByName(Name))), Expected) << Name;
}

TEST_F(ColumnKindsTest, AFormTextNamingEveryKindReadsBackTheSame) {
  // Read once, Form1 is a form other forms' texts can name; the grid stands on a form of its own.
  ReadComponent("object Form1: TTestGridForm\nend\n", Form);
  MakeData(2);
  // DataForm keeps the form holding the data while a new GridForm takes Form, so the grid's text
  // refers to components on another form.
  TTestGridForm* DataForm = Form;
  Form = New<TTestGridForm>(Application);
  Form->SetName("GridForm");
  MakeGrid();
  Add<TzvDBGridButtonColumn>("Plain")->SetEditButtonStyle(ebsDown);
  Add<TzvDBGridDateColumn>("Day")->SetDateOnError(deNull);
  auto* Check = Add<TzvDBGridCheckColumn>("Flag");
  Check->SetValueChecked("Y");
  Check->SetDisplayNull("none");
  auto* Image = Add<TzvDBGridImageColumn>("Kind");
  Image->Values()->Add("1");
  Image->SetShowDescription(true);
  auto* Spin = Add<TzvDBGridSpinColumn>("Amount");
  Spin->SetMaxValue(9.5);
  Spin->SetIncrement(0.5);
  Add<TzvDBGridLookupColumn>("KindName")->SetListFieldName("Title");
  Add<TzvDBGridPickColumn>("Code")->Items()->Add("101");
  Add<TzvDBGridCalcColumn>("Exact")->SetPrecision(9);
  Add<TzvDBGridBlobColumn>("Notes")->SetBlobPaintStyle(bpsText);
  Add<TzvDBGridHyperLinkColumn>("Name")->SetSingleClick(true);
  Add<TzvDBGridTimeColumn>("Clock")->SetUseCtrlIncrement(true);
  Add<TzvDBGridCurrencyColumn>("Price")->SetDecimalPlaces(3);
  Add<TzvDBGridMemoColumn>("Notes")->SetWordWrap(false);
  Add<TzvDBGridGraphicColumn>("Picture")->SetStretch(false);

  // The form text written once; each kind's class must appear in it.
  const std::string Once = WriteComponent(Form);
  for (const char* Kind : {"Button", "Date", "Check", "Image", "Spin", "Lookup", "Pick", "Calc", "Blob", "HyperLink",
                           "Time", "Currency", "Memo", "Graphic"})
    EXPECT_NE(Once.find(std::string("TzvDBGrid") + Kind + "Column"), std::string::npos) << Kind;
  // Some of the settings changed above, in the form in which they are written.
  for (const char* Setting : {"EditButtonStyle = ebsDown", "DisplayNull = 'none'", "MaxValue = 9.5",
                              "BlobPaintStyle = bpsText", "Stretch = False", "DecimalPlaces = 3"})
    EXPECT_NE(Once.find(Setting), std::string::npos) << Setting << "\n" << Once;

  // GridForm is freed and Form set back to the data form the text refers to before the text is
  // read back.
  Form->Free();
  Form = DataForm;
  auto* Again = New<TTestGridForm>(Application);
  try {
    // A read failure is reported together with the text that failed.
    ReadComponent(Once, Again);
  } catch (const Exception& E) {
    FAIL() << E.Message() << "\n" << Once;
  }
  // Writing what was read must give the same text, character for character.
  EXPECT_EQ(WriteComponent(Again), Once);
  Again->Free();
}

TEST_F(ColumnKindsTest, AssignCopiesAKindsSettingsAndRestoreDefaultsDropsThem) {
  MakeData(2);
  MakeGrid();
  struct Case {
    TClass Class;
    std::function<void(TzvDBTreeListColumn*)> Change;
  };
  const Case Cases[] = {
      {TzvDBGridButtonColumn::StaticClass(),
       [](auto* C) {
         auto* B = static_cast<TzvDBGridButtonColumn*>(C);
         B->SetButtonOnly(true), B->SetClickKey(0x2041), B->SetShowButtonStyle(sbAlways);
       }},
      {TzvDBGridDateColumn::StaticClass(),
       [](auto* C) {
         auto* D = static_cast<TzvDBGridDateColumn*>(C);
         D->SetDateButtons({btnClear}), D->SetSaveTime(false), D->SetPopupBorder(pbSingle);
       }},
      {TzvDBGridCheckColumn::StaticClass(),
       [](auto* C) {
         auto* K = static_cast<TzvDBGridCheckColumn*>(C);
         K->SetValueChecked("Y"), K->SetBorder3D(true), K->SetShowNullFieldStyle(nsInactive);
         K->SetDisplayChecked("yes");
       }},
      {TzvDBGridImageColumn::StaticClass(),
       [](auto* C) {
         auto* I = static_cast<TzvDBGridImageColumn*>(C);
         I->SetListWidth(80), I->SetMultiLineText(true);
       }},
      {TzvDBGridSpinColumn::StaticClass(),
       [](auto* C) {
         auto* S = static_cast<TzvDBGridSpinColumn*>(C);
         S->SetMinValue(-3), S->SetIncrement(2), S->SetEditorEnabled(false);
       }},
      {TzvDBGridLookupColumn::StaticClass(),
       [](auto* C) {
         auto* L = static_cast<TzvDBGridLookupColumn*>(C);
         L->SetListFieldName("Title"), L->SetListWidth(90), L->SetClearKey(VK_DELETE);
       }},
      {TzvDBGridPickColumn::StaticClass(),
       [](auto* C) {
         auto* P = static_cast<TzvDBGridPickColumn*>(C);
         P->SetDropDownListStyle(true), P->SetImmediateDropDown(false);
       }},
      {TzvDBGridCalcColumn::StaticClass(),
       [](auto* C) {
         auto* K = static_cast<TzvDBGridCalcColumn*>(C);
         K->SetBeepOnError(false), K->SetQuickClose(true), K->SetButtonStyle(bsFlat);
       }},
      {TzvDBGridBlobColumn::StaticClass(),
       [](auto* C) {
         auto* B = static_cast<TzvDBGridBlobColumn*>(C);
         B->SetBlobKind(bkMemo), B->SetPopupWidth(300), B->SetMaxDisplayLength(-1);
       }},
      {TzvDBGridHyperLinkColumn::StaticClass(),
       [](auto* C) {
         auto* H = static_cast<TzvDBGridHyperLinkColumn*>(C);
         H->SetEditFontColor(clRed), H->SetSingleClick(true), H->SetStartKey(VK_F9);
       }},
      {TzvDBGridTimeColumn::StaticClass(),
       [](auto* C) { static_cast<TzvDBGridTimeColumn*>(C)->SetUseCtrlIncrement(true); }},
      {TzvDBGridCurrencyColumn::StaticClass(),
       [](auto* C) {
         auto* M = static_cast<TzvDBGridCurrencyColumn*>(C);
         M->SetDecimalPlaces(4), M->SetMaxValue(100);
       }},
      {TzvDBGridMemoColumn::StaticClass(),
       [](auto* C) {
         auto* M = static_cast<TzvDBGridMemoColumn*>(C);
         M->SetScrollBars(ssVertical), M->SetMaxDisplayLength(10);
       }},
      {TzvDBGridGraphicColumn::StaticClass(),
       [](auto* C) {
         auto* G = static_cast<TzvDBGridGraphicColumn*>(C);
         G->SetStretch(false), G->SetShadowSelection(false), G->SetQuickDraw(true);
       }},
  };
  // For each kind, Fresh gives the defaults, Source takes the changes and Target copies it.
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Class->Name);
    auto* Fresh = Grid->CreateNamedColumn(K.Class, Form);
    auto* Source = Grid->CreateNamedColumn(K.Class, Form);
    auto* Target = Grid->CreateNamedColumn(K.Class, Form);
    const std::string Made = SettingsText(Fresh);
    // The image column's constructor assigns its alignment; restoring the defaults leaves it.
    if (K.Class != TzvDBGridImageColumn::StaticClass()) {
      // A new column of any other kind writes no Width setting.
      EXPECT_EQ(Made.find("Width"), std::string::npos) << Made;
    }
    Fresh->RestoreDefaults();
    // Defaults is taken after RestoreDefaults; it is the text Target must return to.
    const std::string Defaults = SettingsText(Fresh);
    Source->SetCaption("Source");
    K.Change(Source);
    // The change must show in the text, or the checks below would pass for any Assign.
    ASSERT_NE(SettingsText(Source), Defaults);
    Target->Assign(Source);
    // Assign carries every setting, the caption included.
    EXPECT_EQ(SettingsText(Target), SettingsText(Source));
    Target->RestoreDefaults();
    // RestoreDefaults drops them all, the caption as well.
    EXPECT_EQ(SettingsText(Target), Defaults);
  }

  // A plain column's settings go into a check column without the check settings.
  auto* Plain = Grid->CreateNamedColumn(TzvDBGridColumn::StaticClass(), Form);
  Plain->SetCaption("Plain one");
  auto* Check = static_cast<TzvDBGridCheckColumn*>(Grid->CreateNamedColumn(TzvDBGridCheckColumn::StaticClass(), Form));
  Check->SetValueChecked("Y");
  Check->SetBorder3D(true);
  // From a plain column only the common settings come across: the caption does, while the check
  // settings go back to their defaults, "True" and no 3D border.
  Check->Assign(Plain);
  EXPECT_EQ(Check->Caption(), "Plain one");
  EXPECT_EQ(Check->ValueChecked(), "True");
  EXPECT_FALSE(Check->Border3D());
}

TEST_F(ColumnKindsTest, OneEditorAnswersForTheDateColumnTheUserIsIn) {
  MakeData(3);
  MakeGrid();
  Add<TzvDBGridDateColumn>("Day")->SetDateOnError(deNull);
  Add<TzvDBGridDateColumn>("Stamp");
  Pump();
  // Row 0 of the first date column, which is set to deNull.
  StartEditing(0, 0);
  ASSERT_EQ(Grid->State(), tlsEditing);
  auto* Editor = dynamic_cast<TzvInplaceDBTreeListDateEdit*>(Grid->InplaceEditor());
  ASSERT_NE(Editor, nullptr);
  EXPECT_EQ(Editor->GetDateOnError(), deNull);
  Key(VK_ESCAPE);
  StartEditing(1, 1);
  ASSERT_EQ(Grid->State(), tlsEditing);
  // Row 1 of the second date column reuses the same editor, which now answers with that column's
  // deToday.
  EXPECT_EQ(Grid->InplaceEditor(), Editor);
  EXPECT_EQ(Editor->GetDateOnError(), deToday);
  // Without a host the editor kind's own default.
  Key(VK_ESCAPE);
  // Detached from its column, the editor gives deToday and shows its clear button.
  Editor->SetContainer(nullptr);
  EXPECT_EQ(Editor->GetDateOnError(), deToday);
  EXPECT_TRUE(Editor->HasClearButton());
}

TEST_F(ColumnKindsTest, AnEditorOfAnotherColumnClassIsRefused) {
  MakeData(2);
  MakeGrid();
  Add<TzvDBGridDateColumn>("Day");
  Add<TzvDBGridCheckColumn>("Flag");
  Pump();
  StartEditing(0, 0);
  ASSERT_EQ(Grid->State(), tlsEditing);
  auto* Editor = dynamic_cast<TzvInplaceDBTreeListDateEdit*>(Grid->InplaceEditor());
  ASSERT_NE(Editor, nullptr);
  Key(VK_ESCAPE);
  // The focus moves to the check column while the date editor still exists.
  ClickCell(0, 1);
  // Asked for its column while a check column has the focus, the date editor throws EInvalidCast
  // rather than answering for it.
  EXPECT_THROW(Editor->GetColumn(), EInvalidCast);
}

TEST_F(ColumnKindsTest, LeftAndRightInACheckCellMoveTheFocusButNotPastTheEdges) {
  MakeData(2);
  MakeGrid();
  Add<TzvDBGridCheckColumn>("Flag");
  AddColumn("Plain");
  Add<TzvDBGridCheckColumn>("Flag");
  Pump();
  struct Case {
    int From;
    UINT Key;
    int To;
  };
  // The columns are check, plain, check: Left from 0 and Right from 2 stay put, the other two keys
  // move one column, and each key ends editing.
  for (const Case& C : {Case{0, VK_LEFT, 0}, Case{0, VK_RIGHT, 1}, Case{2, VK_RIGHT, 2}, Case{2, VK_LEFT, 1}}) {
    StartEditing(0, C.From);
    ASSERT_EQ(Grid->State(), tlsEditing) << C.From;
    Key(C.Key);
    EXPECT_NE(Grid->State(), tlsEditing) << C.From;
    EXPECT_EQ(Grid->FocusedColumn(), C.To) << C.From;
  }
}

TEST_F(ColumnKindsTest, GroupRowsOfEachKindShowTheirTextsOnTheScreen) {
  MakeData(3);
  MakeGrid({}, 700, 300);
  Form->SetBounds(10, 10, 720, 330);
  auto* Check = Add<TzvDBGridCheckColumn>("Flag");
  Check->SetDisplayChecked("done");
  auto* Image = Add<TzvDBGridImageColumn>("Kind");
  Image->Values()->SetCommaText("1,2,3");
  Image->Descriptions()->SetCommaText("one,two");
  struct Case {
    TzvDBTreeListColumn* Column;
    std::vector<std::string> Groups;  // the group rows' texts in order; none: the column cannot group
  };
  // The check column groups into its unchecked text "False" and the DisplayChecked "done"; the
  // image column shows descriptions where they exist and the value 3 where none does.
  const Case Cases[] = {
      {Check, {"Flag : False", "Flag : done"}},
      {Image, {"Kind : one", "Kind : two", "Kind : 3"}},
      {Add<TzvDBGridDateColumn>("Day"), {"Day : 2/1/2003", "Day : 2/2/2003", "Day : 2/3/2003"}},
      {Add<TzvDBGridTimeColumn>("Clock"), {"Clock : 1:30:00 AM", "Clock : 2:30:00 AM", "Clock : 3:30:00 AM"}},
      {Add<TzvDBGridCurrencyColumn>("Price"), {"Price : $2.25", "Price : $4.50", "Price : $6.75"}},
      {Add<TzvDBGridCalcColumn>("Amount"), {"Amount : 1.5", "Amount : 3", "Amount : 4.5"}},
      {Add<TzvDBGridSpinColumn>("Exact"), {"Exact : 0.5", "Exact : 1", "Exact : 1.5"}},
      {Add<TzvDBGridPickColumn>("Code"), {"Code : 101", "Code : 102", "Code : 103"}},
      {Add<TzvDBGridLookupColumn>("KindName"), {"KindName : kind1", "KindName : kind2", "KindName : kind3"}},
      {Add<TzvDBGridButtonColumn>("Plain"), {"Plain : plain1", "Plain : plain2", "Plain : plain3"}},
      {Add<TzvDBGridHyperLinkColumn>("Name"), {"Name : <name1>", "Name : <name2>", "Name : <name3>"}},
      {Add<TzvDBGridBlobColumn>("Notes"), {}},
      {Add<TzvDBGridMemoColumn>("Notes"), {}},
      {Add<TzvDBGridGraphicColumn>("Picture"), {}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Column->ClassName());
    // Groups by this column alone, since the previous case set its column back to -1.
    C.Column->SetGroupIndex(0);
    Pump();
    if (C.Groups.empty()) {
      // Blob, memo and graphic columns refuse grouping: the index stays -1 and the grid has no
      // group column.
      EXPECT_EQ(C.Column->GroupIndex(), -1);
      EXPECT_EQ(Grid->GroupColumnCount(), 0);
      continue;
    }
    // One top-level node per expected group.
    ASSERT_EQ(Grid->Count(), int(C.Groups.size()));
    for (int I = 0; I < Grid->Count(); ++I) Grid->Items(I)->Expand(true);
    // The focus on the last record, away from the group rows.
    TzvTreeListNode* Last = Grid->Items(Grid->Count() - 1);
    Last->Items(Last->Count() - 1)->SetFocused(true);
    Pump();
    auto Shot = THeadless::Screenshot();
    // Every group row shows one of the texts, each text once, whatever order the values sort in.
    std::vector<std::string> Shown;
    for (int I = 0; I < Grid->Count(); ++I) {
      TRect Row{};
      Grid->GetNodeRect(Grid->Items(I), Row);
      int Indent = 0, Content = 0;
      // Content is the offset at which the row's content starts; the area begins there and leaves
      // out the row's last pixel row.
      Grid->GetNodeIndent(Grid->Items(I), Indent, Content);
      const TPoint From = Grid->ClientToScreen({Row.Left + Content, Row.Top});
      const TRect Area{From.X, From.Y, From.X + Row.Width() - Content, From.Y + Row.Height() - 1};
      for (const std::string& Text : C.Groups)
        if (ShowsText(*Shot, Area, Text)) Shown.push_back(Text);
    }
    std::sort(Shown.begin(), Shown.end());
    std::vector<std::string> Expected = C.Groups;
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(Shown, Expected);
    // Ungroups before the next case.
    C.Column->SetGroupIndex(-1);
  }
}

TEST_F(ColumnKindsTest, AScreenOfEveryKindWithACellBeingEdited) {
  MakeData(6);
  MakeGrid({}, 1000, 300);
  Form->SetBounds(10, 10, 1010, 330);
  Grid->SetOptionsEx(Grid->OptionsEx() + TzvDBGridOptionsEx{egoShowButtonAlways});
  Add<TzvDBGridButtonColumn>("Plain");
  Add<TzvDBGridDateColumn>("Day");
  Add<TzvDBGridCheckColumn>("Flag");
  auto* Image = Add<TzvDBGridImageColumn>("Kind");
  Image->Values()->SetCommaText("1,2,3");
  Image->Descriptions()->SetCommaText("one,two,three");
  Image->SetShowDescription(true);
  Add<TzvDBGridSpinColumn>("Id");
  Add<TzvDBGridLookupColumn>("KindName");
  Add<TzvDBGridPickColumn>("Code")->Items()->SetCommaText("101,102,103");
  Add<TzvDBGridCalcColumn>("Amount");
  Add<TzvDBGridBlobColumn>("Notes");
  Add<TzvDBGridHyperLinkColumn>("Name");
  Add<TzvDBGridTimeColumn>("Clock");
  Add<TzvDBGridCurrencyColumn>("Price");
  Add<TzvDBGridMemoColumn>("Notes");
  Add<TzvDBGridGraphicColumn>("Picture");
  // Column 3, the image column with descriptions, is 80 wide and the other thirteen are 66, which
  // makes 13 x 66 + 80 = 938 pixels for a grid 1000 wide.
  for (int I = 0; I < Grid->ColumnCount(); ++I) Grid->Columns(I)->SetWidth(I == 3 ? 80 : 66);
  Pump();
  // Edits row 2 of the date column, visible column 1.
  StartEditing(2, 1);
  ASSERT_EQ(Grid->State(), tlsEditing);
  auto* Editor = dynamic_cast<TzvInplaceDBTreeListDateEdit*>(Grid->InplaceEditor());
  ASSERT_NE(Editor, nullptr);
  TRect Button;
  // The editor's button must have a width, so the saved screen shows it.
  Editor->GetButtonRect(Button);
  EXPECT_GT(Button.Width(), 0);
  const std::string File = ShotFile("grid5-kinds.png");
  // The screen is saved for viewing; this check fails only if the file cannot be written.
  EXPECT_TRUE(THeadless::SaveScreenshot(File)) << File;
}
