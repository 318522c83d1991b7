// Form texts of grids: every published property written and read back to the same state, and nothing
// written for a grid left at its defaults.

#include <sstream>

#include "GridFixture.h"

namespace {

using StreamingTest = GridTest;

// Collects the property names written directly inside the object named Object, ignoring nested
// objects and collection items. Depth stays -1 until the line starting "object <Object>:" is
// found. From then on, depth 0 means the object's own level. A line that opens a nested object, an
// "item", or a collection ending in '<' goes one level deeper. "end" comes back one level. "end>"
// closes both the last item and its collection, so it comes back two. The loop stops at the "end"
// that brings depth back to 0.
std::vector<std::string> PropertyLines(const std::string& Text, const std::string& Object) {
  // The names of the properties written directly inside "object <Object>: ...".
  std::vector<std::string> Lines;
  std::istringstream In(Text);
  std::string Line;
  // -1 means the object's header line has not been reached yet.
  int Depth = -1;
  while (std::getline(In, Line)) {
    std::string T = Line.substr(Line.find_first_not_of(' '));
    if (Depth < 0) {
      // rfind with position 0 only matches at the start, so this is a prefix test; the trailing
      // ':' keeps "Grid1" from matching "Grid1Column2".
      if (T.rfind("object " + Object + ":", 0) == 0) Depth = 0;
      continue;
    }
    bool Closes = T == "end" || T == "end>";
    if (Depth == 0 && T == "end") break;
    if (Depth == 0 && !Closes && T.rfind("object ", 0) != 0) Lines.push_back(T.substr(0, T.find_first_of(" .")));
    if (T.rfind("object ", 0) == 0 || T == "item" || T.back() == '<') ++Depth;
    if (T == "end") --Depth;
    // For example, "Bands = <", "item", "end", "item", "end>" goes from depth 0 to 1, 2, 1, 2 and
    // then back to 0.
    if (T == "end>") Depth -= 2;
  }
  return Lines;
}

// A form whose grid colours its in-place editor through a handler of the form.
class TEditColorForm : public TForm {
  ZV_CLASS(TEditColorForm, TForm)
  explicit TEditColorForm(TComponent* AOwner) : TForm(AOwner, 0) {}
  // Publishes GridEditColor by name, so "OnEditColor = GridEditColor" in a form text can be bound
  // to this method when read and written back under the same name.
  static void Publish(TPropertyList& L) { L.Method("GridEditColor", &TEditColorForm::GridEditColor); }
  // Records each call's sender and the colour it was offered, then overrides the colour. The test
  // expects to see clYellow on the in-place editor.
  void GridEditColor(TObject* Sender, TColor& Color) {
    Senders.push_back(Sender);
    Offered.push_back(Color);
    Color = clYellow;
  }
  std::vector<TObject*> Senders;
  std::vector<TColor> Offered;
};

}  // namespace

TEST_F(StreamingTest, AFreshGridWritesOnlyItsPlace) {
  MakeGrid();
  // The data source, key field and options are put back to their defaults, so none of them appears
  // in the text.
  Grid->SetDataSource(nullptr);
  Grid->SetKeyField("");
  Grid->SetOptions(DefaultGridOptions);
  std::vector<std::string> Lines = PropertyLines(WriteComponent(Form), "Grid1");
  // The tree list always writes its layout flag and, unless sized automatically, its header rows.
  EXPECT_EQ(Lines, (std::vector<std::string>{"Left", "Top", "Width", "Height", "TabOrder", "Bands",
                                             "DefaultLayout", "HeaderPanelRowCount"}));
}

TEST_F(StreamingTest, EveryPublishedPropertyRoundTrips) {
  // Read once, Form1 is a form other forms' texts can name.
  ReadComponent("object Form1: TTestGridForm\nend\n", Form);
  // Creates the data on Form1; the grids later reach it as "Form1.DS1".
  MakeData(2);
  // The grids stand on a form of their own and reach the data source on Form1.
  TTestGridForm* DataForm = Form;
  Form = New<TTestGridForm>(Application);
  Form->SetName("GridForm");
  Form->Show();
  MakeGrid({"Id", "Plain"});
  TzvDBGrid* G = Grid;
  G->SetKeyField("Id");
  G->SetPartialLoadBufferCount(50);
  G->SetShowGroupPanel(true);
  G->SetShowSummaryFooter(true);
  // A named default group with one count item, so the summary group collection is written with an
  // item inside it.
  auto* Group = static_cast<TzvDBGridSummaryGroup*>(G->SummaryGroups()->Add());
  Group->SetName("Totals");
  Group->SetBeginSummaryText("[");
  Group->SetEndSummaryText("]");
  Group->SetDefaultGroup(true);
  auto* Item = static_cast<TzvDBGridSummaryItem*>(Group->SummaryItems()->Add());
  Item->SetColumnName("Grid1Column1");
  Item->SetSummaryType(cstCount);
  Item->SetSummaryField("Id");
  Item->SetSummaryFormat("0");
  G->SetSummarySeparator("; ");
  G->SetUseBookmarks(false);
  G->SetGrIndicatorWidth(16);
  G->SetGroupPanelColor(clRed);
  G->SetGroupPanelFontColor(clBlue);
  G->SetIniFileName("grid.ini");
  G->SetIniSectionName("Grid");
  G->SetRegistryPath("Software\\Grid");
  G->SetOptions(TzvDBGridOptions{egoColumnSizing, egoIndicator, egoLoadAllRecords, egoSeekDetail});
  G->SetOptionsEx(TzvDBGridOptionsEx{egoAutoSearch, egoBandSizing});
  G->SetPreviewFieldName("Notes");
  G->SetPreviewMaxLength(40);
  G->SetPartialLoad(true);
  G->SetArrowsColor(clGreen);
  G->SetAutoExpandOnSearch(false);
  G->SetAutoSearchColor(clYellow);
  G->SetAutoSearchTextColor(clNavy);
  G->SetBandColor(clSilver);
  G->SetParentFont(false);
  G->BandFont()->SetSize(12);
  G->HeaderFont()->SetSize(11);
  G->PreviewFont()->SetSize(7);
  G->SetCustomizingRowCount(5);
  G->SetDefaultRowHeight(22);
  G->SetDblClkExpanding(false);
  G->SetFixedBandLineColor(clMaroon);
  G->SetFixedBandLineWidth(3);
  G->SetGridLineColor(clGray);
  G->SetGroupNodeColor(clAqua);
  G->SetGroupNodeTextColor(clPurple);
  G->SetHeaderColor(clTeal);
  G->SetHideFocusRect(true);
  G->SetHideSelection(true);
  G->SetHideSelectionColor(clOlive);
  G->SetHideSelectionTextColor(clLime);
  G->SetHighlightColor(clFuchsia);
  G->SetHighlightTextColor(clBlack);
  G->SetIndentDesc(25);
  G->SetLookAndFeel(lfFlat);
  G->SetMaxRowLineCount(3);
  G->SetPreviewLines(4);
  G->SetRowFooterColor(clWhite);
  G->SetRowFooterTextColor(clRed);
  G->SetRowSeparatorLineWidth(2);
  G->SetScrollBars(ssVertical);
  G->SetShowBands(true);
  G->SetShowGrid(false);
  G->SetShowHeader(false);
  G->SetShowHiddenInCustomizeBox(true);
  G->SetShowNewItemRow(true);
  G->SetShowPreviewGrid(false);
  G->SetShowRowFooter(true);
  G->SetSimpleCustomizeBox(true);
  G->SetWaitForExpandNodeTime(300);
  G->SetColor(clInfoBk);
  G->SetTabStop(false);
  G->SetBorderStyle(bsNone);
  // A second band lets the column below be moved to band index 1.
  G->Bands()->Add()->SetCaption("Second");
  auto* C = static_cast<TzvDBTreeListColumn*>(G->Columns(1));
  C->SetBandIndex(1);
  C->SetDisableGrouping(true);
  C->SetSummaryType(cstAvg);
  C->SetSummaryField("Amount");
  C->SetSummaryFormat("0.0");
  C->SetSortBySummary(true);
  C->SetSummaryGroupName("Totals");
  C->SetSummaryFooterType(cstMax);
  C->SetSummaryFooterField("Price");
  C->SetSummaryFooterFormat("#.#");

  // A second grid whose columns follow the dataset.
  auto* Follower = New<TTestGrid>(Form);
  Follower->SetName("Grid2");
  Follower->SetParent(Form);
  Follower->SetDataSource(Source);
  Follower->SetDefaultFields(true);
  // Confirms the follower really took columns from the dataset; without them, DefaultFields would
  // be checked on an empty grid.
  ASSERT_GT(Follower->ColumnCount(), 0);

  std::string Once = WriteComponent(Form);
  EXPECT_NE(Once.find("DefaultFields = True"), std::string::npos);
  // Every property the grid publishes beyond the control's own is in the text.
  std::vector<std::string> Lines = PropertyLines(Once, "Grid1");
  EXPECT_NE(Once.find("DataSource = Form1.DS1"), std::string::npos);
  Lines.push_back("DefaultFields");  // written for Grid2, checked above
  const TPropertyList& Props = GetPropList(TzvDBGrid::StaticClass());
  const TPropertyList& Control = GetPropList(TWinControl::StaticClass());
  for (const auto& P : Props.Properties()) {
    if (P->Kind() == pkMethod || (Control.Find(P->Name()) && P->Name() != "Color" && P->Name() != "TabStop"))
      continue;
    if (P->Name() == "DefaultLayout" || P->Name() == "BandMaxRowCount" || P->Name() == "BandRowCount" || P->Name() == "HeaderMinRowCount" ||
        P->Name() == "HeaderPanelMaxRowCount")
      continue;  // the tree list's own, covered by its tests
    // The streamed message names the property missing from Grid1's text.
    EXPECT_NE(std::find(Lines.begin(), Lines.end(), P->Name()), Lines.end()) << P->Name();
  }
  std::vector<std::string> ColumnLines = PropertyLines(Once, "Grid1Column2");
  for (const char* Name : {"DisableGrouping", "SummaryType", "SummaryField", "SummaryFormat", "SortBySummary",
                           "SummaryGroupName", "SummaryFooterType", "SummaryFooterField", "SummaryFooterFormat"})
    EXPECT_NE(std::find(ColumnLines.begin(), ColumnLines.end(), Name), ColumnLines.end()) << Name;

  // GridForm is freed before its text is read into a fresh form. Form1 stays alive so "Form1.DS1"
  // still resolves to the same Source.
  Form->Free();
  Form = DataForm;
  auto* Again = New<TTestGridForm>(Application);
  try {
    ReadComponent(Once, Again);
  } catch (const Exception& E) {
    // A read failure ends the test with the exception message and the whole text, so the line the
    // reader choked on can be found.
    FAIL() << E.Message() << "\n" << Once;
  }
  // The re-read form must write exactly the same text: every property read back to the state it
  // was written from.
  EXPECT_EQ(WriteComponent(Again), Once);
  auto* Read = static_cast<TzvDBGrid*>(Again->FindComponent("Grid1"));
  ASSERT_NE(Read, nullptr);
  EXPECT_EQ(Read->Options(), (TzvDBGridOptions{egoColumnSizing, egoIndicator, egoLoadAllRecords, egoSeekDetail}));
  // Of the four grid options, only egoColumnSizing has a tree list counterpart in TLOptions.
  // egoIndicator shows up as ShowIndicator instead.
  EXPECT_EQ(Read->TLOptions(), tloColumnSizing);
  // OptionsEx {egoAutoSearch, egoBandSizing} maps to the tree list's extended flags tlxAutoSearch
  // and tlxBandSizing.
  EXPECT_EQ(Read->TLOptionsEx(), tlxBandSizing | tlxAutoSearch);
  EXPECT_TRUE(Read->ShowIndicator());
  EXPECT_EQ(Read->DataSource(), Source);
  EXPECT_EQ(Read->SummaryGroups()->Count(), 1);
  auto* ReadColumn = static_cast<TzvDBTreeListColumn*>(Again->FindComponent("Grid1Column2"));
  ASSERT_NE(ReadColumn, nullptr);
  EXPECT_TRUE(ReadColumn->SortBySummary());
  EXPECT_EQ(ReadColumn->SummaryFooterType(), cstMax);
  Again->Free();
}

TEST_F(StreamingTest, AGridUnderDefaultFieldsKeepsItsOwnBandLayout) {
  MakeGrid();
  Grid->SetDefaultFields(true);
  Grid->Bands()->Add()->SetCaption("Second");
  Grid->Bands()->Delete(1);
  ASSERT_FALSE(Grid->DefaultLayout());
  std::string Once = WriteComponent(Form);
  auto* Again = New<TTestGridForm>(Application);
  // Form gives up its name before the read, which names Again from the text.
  Form->SetName("Form0");
  ReadComponent(Once, Again);
  auto* Read = static_cast<TzvDBGrid*>(Again->FindComponent("Grid1"));
  ASSERT_NE(Read, nullptr);
  EXPECT_TRUE(Read->DefaultFields());
  // DefaultFields must not bring back the default layout when the grid is read.
  EXPECT_FALSE(Read->DefaultLayout());
  EXPECT_EQ(WriteComponent(Again), Once);
  Again->Free();
}

TEST_F(StreamingTest, OnEditColorStreamsWithTheFormAndColoursTheEditor) {
  // Registers the form class named in the text so the reader knows it.
  RegisterClass(TEditColorForm::StaticClass());
  // Form1 with DS1 must exist before the read, so the text's "DataSource = Form1.DS1" can resolve.
  ReadComponent("object Form1: TTestGridForm\nend\n", Form);
  MakeData(3);
  const std::string Text =
      "object EditColorForm: TEditColorForm\n"
      "  Left = 0\n  Top = 0\n  Width = 300\n  Height = 200\n"
      "  object Grid1: TzvDBGrid\n"
      "    Left = 0\n    Top = 0\n    Width = 280\n    Height = 150\n"
      "    DataSource = Form1.DS1\n    KeyField = 'Id'\n"
      "    Options = [egoEditing, egoCanNavigation, egoLoadAllRecords]\n"
      "    OnEditColor = GridEditColor\n"
      "    object Grid1Plain: TzvDBGridColumn\n      Color = clAqua\n      Width = 120\n"
      "      FieldName = 'Plain'\n    end\n"
      "  end\n"
      "end\n";
  auto* F = New<TEditColorForm>(Application);
  ReadComponent(Text, F);
  auto* G = static_cast<TzvDBGrid*>(F->FindComponent("Grid1"));
  ASSERT_NE(G, nullptr);
  // The text's handler name was bound to F's published method.
  ASSERT_TRUE(G->OnEditColor);
  EXPECT_NE(WriteComponent(F).find("OnEditColor = GridEditColor"), std::string::npos);
  TColor SeenAfter = clNone;
  // Stores the colour this event receives. Seeing clYellow proves it runs after the form's
  // OnEditColor handler has replaced the offered colour.
  G->OnGetEditColor = [&](TObject*, TzvTreeListNode*, TzvDBTreeListColumn*, TColor& Color) { SeenAfter = Color; };
  F->Show();
  G->SetFocus();
  Pump();
  THeadless::KeyPress(VK_F2);
  Pump();
  ASSERT_EQ(G->State(), tlsEditing);
  TzvInplaceEdit* Editor = G->InplaceEditor();
  ASSERT_NE(Editor, nullptr);
  ASSERT_FALSE(F->Senders.empty());
  EXPECT_EQ(F->Senders.back(), G);
  // The column in the text has Color = clAqua, so that is what the handler receives before it
  // changes it.
  EXPECT_EQ(F->Offered.back(), clAqua) << "the handler is offered the column's colour";
  EXPECT_EQ(SeenAfter, clYellow) << "the data-aware event comes after it";
  EXPECT_EQ(Editor->Color(), clYellow);
  // On the composed screen, right of the text.
  RECT R;
  GetWindowRect(Editor->Handle(), &R);
  auto Screen = THeadless::Screenshot();
  // Samples a point 4 pixels inside the editor's right edge at half its height, away from the
  // text, and compares only the low 24 bits of the pixel.
  EXPECT_EQ(Screen->Pixel(R.Right - 4, (R.Top + R.Bottom) / 2) & 0xFFFFFF, 0xFFFF00u);
  F->Free();
}
