// The column-based control: defaults, row counts, the default layout, naming, best fit, text moves,
// the header-row and width caches, index checks and a form round trip.

#include <random>

#include "ControlFixture.h"

namespace {

using ControlTest = TreeListControlTest;

// Tests the column-based control as a whole: default counts and flags, header row counts and their
// limits, the normalising of header rows after a form is read, the default layout, CreateColumn
// naming and its failure paths, best-fit widths, moving node texts along with columns, agreement
// between cached header-row and width answers and uncached scans, index checks, and form round
// trips. Several tests build their input as form text and read it with ReadComponent, so
// properties arrive as streaming delivers them and Loaded settles them. Source forms are renamed
// "Source" first, which frees the name Form1 for the form being read.
TEST_F(ControlTest, Defaults) {
  EXPECT_EQ(Grid->Bands()->Count(), 1);
  EXPECT_TRUE(Grid->Bands()->Items(0)->Visible());
  EXPECT_TRUE(Grid->DefaultLayout());
  EXPECT_EQ(Grid->HeaderPanelRowCount(), 1);
  // Both maximum row counts default to 5, the cap the next test runs into.
  EXPECT_EQ(Grid->HeaderPanelMaxRowCount(), 5);
  EXPECT_EQ(Grid->BandRowCount(), 1);
  EXPECT_EQ(Grid->BandMaxRowCount(), 5);
  EXPECT_EQ(Grid->HeaderMinRowCount(), 1);
  EXPECT_EQ(Grid->ColumnCount(), 0);
  EXPECT_TRUE(Grid->IsBandHeaderWidth());  // while the default layout holds
  EXPECT_TRUE(Grid->EditorCache().empty());
}

TEST_F(ControlTest, HeaderPanelRowCountSwitchesAutomaticHeightAndDefaultLayoutOff) {
  // Automatic header-panel height is turned on first, to show that an explicit row count turns it
  // off.
  Grid->SetTLOptionsEx(Grid->TLOptionsEx() | tlxAutoHeaderPanelHeight);
  Grid->SetHeaderPanelRowCount(2);
  EXPECT_EQ(Grid->HeaderPanelRowCount(), 2);
  EXPECT_FALSE(Grid->DefaultLayout());
  EXPECT_FALSE(Grid->TLOptionsEx() & tlxAutoHeaderPanelHeight);
  // 9 is clamped to the maximum of 5.
  Grid->SetHeaderPanelRowCount(9);
  EXPECT_EQ(Grid->HeaderPanelRowCount(), 5);
  // Lowering the maximum to 3 pulls the current count down with it.
  Grid->SetHeaderPanelMaxRowCount(3);
  EXPECT_EQ(Grid->HeaderPanelRowCount(), 3);
  // Zero band rows is raised to 1.
  Grid->SetBandRowCount(0);
  EXPECT_EQ(Grid->BandRowCount(), 1);
}

TEST_F(ControlTest, NormalizingClosesEmptyHeaderRows) {
  struct Case {
    std::vector<int> Rows;      // of the columns, all in band 0
    std::vector<bool> Visible;  // empty: all visible
    std::vector<int> Expected;
  };
  // Rows are given per column in reading order; {1,1,3} has rows 0 and 2 empty and closes up to
  // 0,0,1. A row holding only hidden columns counts as empty: in {0,3} with the second hidden,
  // that column ends in row 0, while in {0,2,2} the hidden one shares row 2 with a shown one and
  // moves with it to row 1.
  const Case Cases[] = {
      {{0, 2}, {}, {0, 1}},
      {{2}, {}, {0}},
      {{1, 1, 3}, {}, {0, 0, 1}},
      {{0, 2, 2}, {true, false, true}, {0, 1, 1}},
      {{0, 3}, {true, false}, {0, 0}},
  };
  Form->SetName("Source");
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::PrintToString(C.Rows));
    // Read from form text, so that the rows arrive unnormalised and Loaded settles them.
    std::string Text = "object Form1: TTestTLForm\n  object Grid1: TTestTLControl\n    HeaderPanelRowCount = 4\n";
    // Columns are named Grid1Column1 onward, as CreateColumn would name them; the panel has 4
    // rows, so rows up to 3 are valid while reading.
    for (size_t I = 0; I < C.Rows.size(); ++I) {
      Text += "    object Grid1Column" + std::to_string(I + 1) + ": TzvTreeListColumn\n";
      Text += "      RowIndex = " + std::to_string(C.Rows[I]) + "\n";
      if (!C.Visible.empty() && !C.Visible[I]) Text += "      Visible = False\n";
      Text += "    end\n";
    }
    Text += "  end\nend\n";
    auto* Read = static_cast<TTestTLForm*>(ReadComponent(Text, New<TTestTLForm>(Application)));
    auto* G = static_cast<TTestTLControl*>(Read->FindComponent("Grid1"));
    std::vector<int> Rows;
    for (int I = 0; I < G->ColumnCount(); ++I) Rows.push_back(G->Columns(I)->RowIndex());
    EXPECT_EQ(Rows, C.Expected);
    // Freed each round so the next read form can take the same names.
    Read->Free();
  }
}

TEST_F(ControlTest, DefaultLayoutResetsThreeBandsToOne) {
  AddBands(3);
  AddColumn("a", 2);
  Grid->SetShowBands(true);
  Grid->Bands()->Items(0)->SetVisible(false);
  ASSERT_FALSE(Grid->DefaultLayout());
  // Setting the default layout back removes bands 1 and 2, makes the remaining band visible, hides
  // band captions and moves the column from band 2 to band 0.
  Grid->SetDefaultLayout(true);
  EXPECT_TRUE(Grid->DefaultLayout());
  EXPECT_EQ(Grid->Bands()->Count(), 1);
  EXPECT_TRUE(Grid->Bands()->Items(0)->Visible());
  EXPECT_FALSE(Grid->ShowBands());
  EXPECT_EQ(Grid->Columns(0)->BandIndex(), 0);
}

// A column kind whose names are never accepted.
class TUnnameableColumn : public TzvTreeListColumn {
  ZV_CLASS(TUnnameableColumn, TzvTreeListColumn)
  using TzvTreeListColumn::TzvTreeListColumn;
  // Throws for any name, so CreateColumn's naming step fails for this class.
  void SetName(const TComponentName& Value) override { throw EComponentError("Invalid name '" + Value + "'"); }
};

TEST_F(ControlTest, CreateColumnSkipsTakenNamesAndFreesAColumnItCannotName) {
  AddColumn("a");
  AddColumn("b");
  auto* Taken = New<TzvTreeListColumn>(Form);
  // A component outside the grid already holds the next name, Grid1Column3, so CreateColumn moves
  // on to Grid1Column4.
  Taken->SetName("Grid1Column3");
  TzvTreeListColumn* C = Grid->CreateColumn(TzvTreeListColumn::StaticClass(), Form);
  EXPECT_EQ(C->Name(), "Grid1Column4");
  EXPECT_EQ(C->TreeList(), Grid);
  // The lookup by name ignores case.
  EXPECT_EQ(Grid->FindColumnByName("GRID1COLUMN4"), C);

  int Components = Form->ComponentCount();
  EXPECT_THROW(Grid->CreateColumn(TUnnameableColumn::StaticClass(), Form), EComponentError);
  EXPECT_EQ(Grid->ColumnCount(), 3);
  // A column that cannot be named is not kept: both the column count and the form's component
  // count are the same as before the call.
  EXPECT_EQ(Form->ComponentCount(), Components);
  // A class that is not a column is refused with EInvalidCast.
  EXPECT_THROW(Grid->CreateColumn(TForm::StaticClass(), Form), EInvalidCast);
}

TEST_F(ControlTest, BestFitMeasuresTextsLevelsAndCaption) {
  TzvTreeListColumn* First = AddColumn("x");
  TzvTreeListColumn* Second = AddColumn("Second caption wide");
  TzvTreeListNode* Root = Grid->Add();
  Root->SetStrings(0, "root");
  Root->SetStrings(1, "r");
  TzvTreeListNode* Child = Root->AddChild();
  Child->SetStrings(0, "a longer child");
  Child->SetStrings(1, "c");
  TMeasureCanvas* Canvas = New<TMeasureCanvas>();
  Canvas->Font()->Assign(Grid->Font());
  // Z, the width of "0", is added twice as padding to each expected width.
  int Z = Canvas->TextWidth("0");
  // The leftmost column: the child's level adds one indent besides the root level's; image index 0 counts
  // no image without an image list.
  int Leftmost = std::max(Canvas->TextWidth("root") + 16, Canvas->TextWidth("a longer child") + 32);
  int Caption = Canvas->TextWidth("Second caption wide");
  Canvas->Free();

  Grid->BestFit(First);
  EXPECT_EQ(First->Width(), Leftmost + 2 * Z);
  Second->SetSizing(false);
  Second->SetWidth(77);
  Grid->BestFit(nullptr);
  // BestFit over all columns leaves the non-sizing column at 77.
  EXPECT_EQ(Second->Width(), 77);
  Second->SetSizing(true);
  Grid->BestFitColumn(1);
  // Once sizing is back on, the second column fits its caption, which is wider than its texts r
  // and c.
  EXPECT_EQ(Second->Width(), Caption + 2 * Z);
}

TEST_F(ControlTest, MoveNodeTextsMatchesAReferenceMoveForEveryPair) {
  for (int I = 0; I < 4; ++I) AddColumn(std::string(1, char('a' + I)));
  // Distinct addresses used only as markers, so each text's object can be told apart after the
  // move.
  int Markers[4] = {};
  for (int From = 0; From < 4; ++From)
    for (int To = 0; To < 4; ++To) {
      SCOPED_TRACE(testing::Message() << From << " -> " << To);
      Grid->ClearNodes();
      TzvTreeListNode* Node = Grid->Add()->AddChild();
      auto* List = static_cast<TzvTreeListTextNode*>(Node)->TextList();
      std::vector<std::pair<std::string, TObject*>> Expected;
      for (int I = 0; I < 4; ++I) {
        auto* Object = reinterpret_cast<TObject*>(&Markers[I]);
        List->AddObject(std::string(1, char('a' + I)), Object);
        Expected.emplace_back(std::string(1, char('a' + I)), Object);
      }
      // The reference move removes the item at From and inserts it at To; From 0, To 2 on abcd
      // gives bcad.
      auto Moved = Expected[size_t(From)];
      Expected.erase(Expected.begin() + From);
      Expected.insert(Expected.begin() + To, Moved);
      Grid->MoveNodeTexts(From, To);
      ASSERT_EQ(List->Count(), 4);
      for (int I = 0; I < 4; ++I) {
        EXPECT_EQ(List->Strings(I), Expected[size_t(I)].first);
        EXPECT_EQ(List->Objects(I), Expected[size_t(I)].second);
      }
    }
  // A short list is padded first.
  Grid->ClearNodes();
  TzvTreeListNode* Node = Grid->Add();
  Node->SetStrings(0, "a");
  // A one-text list is padded to four before the move, so "a" at index 0 moves to index 2: ",,a,".
  Grid->MoveNodeTexts(0, 2);
  EXPECT_EQ(ColumnTexts(Node), ",,a,");
  // Moving a column moves its texts with it.
  Node->SetStrings(1, "b");
  Grid->Columns(1)->SetIndex(3);
  // Moving column 1 to index 3 takes its text b along: ",b,a," becomes ",a,,b".
  EXPECT_EQ(ColumnTexts(Node), ",a,,b");
}

TEST_F(ControlTest, CachedRowListsAndWidthsAnswerAsTheScansDo) {
  // A fixed seed makes every round's layout repeat from run to run.
  std::mt19937 Random(2026);
  for (int Round = 0; Round < 40; ++Round) {
    SCOPED_TRACE(Round);
    Grid->BeginUpdate();
    Grid->DestroyColumns();
    Grid->Bands()->Clear();
    int BandCount = 1 + int(Random() % 4);
    AddBands(BandCount);
    Grid->SetHeaderPanelRowCount(1 + int(Random() % 4));
    // About one band in four is hidden.
    for (int B = 0; B < BandCount; ++B) Grid->Bands()->Items(B)->SetVisible(Random() % 4 != 0);
    int Rows = Grid->HeaderPanelRowCount();
    for (int I = 0, N = int(Random() % 12); I < N; ++I) {
      // Band picks run from -1 to BandCount-1, so some columns have no band.
      TzvTreeListColumn* C = AddColumn("c", int(Random() % unsigned(BandCount + 1)) - 1, int(Random() % unsigned(Rows)));
      // About one column in five is hidden.
      C->SetVisible(Random() % 5 != 0);
      C->SetWidth(20 + int(Random() % 100));
    }
    Grid->EndUpdate();
    Grid->NormalizeHeaderRows();

    // Snapshot asks every query one step past each end (visible band -1 to count, row -1 to count,
    // position -1 to column count), so out-of-range answers are compared too.
    auto Snapshot = [&] {
      std::vector<int> S;
      int Visible = Grid->GetVisibleBandCount();
      S.push_back(Visible);
      for (int V = -1; V <= Visible; ++V) {
        S.push_back(Grid->GetBandHeaderRowCount(V));
        S.push_back(Grid->GetAbsoluteBandIndex(V));
        for (int R = -1; R <= Rows; ++R) {
          S.push_back(Grid->GetHeaderRowColumnCount(V, R));
          for (int P = -1; P <= Grid->ColumnCount(); ++P) S.push_back(Grid->GetHeaderRowColumn(V, R, P));
        }
      }
      for (int B = -1; B <= BandCount; ++B) S.push_back(Grid->GetVisibleBandIndex(B));
      return S;
    };
    Grid->BuildCaches();
    // Cached answers are taken first and compared with the answers after ClearCaches.
    std::vector<int> Cached = Snapshot();
    std::vector<int> Widths;
    for (int I = 0; I < Grid->ColumnCount(); ++I) Widths.push_back(Grid->GetColumnDisplayWidth(I));
    Grid->ClearCaches();
    Grid->BeginUpdate();  // keeps the width cache from filling itself
    EXPECT_EQ(Snapshot(), Cached);
    for (int I = 0; I < Grid->ColumnCount(); ++I)
      EXPECT_EQ(Widths[size_t(I)], Grid->IsColumnShown(I) ? Grid->GetColumnDisplayWidth(I) : 0) << I;
    // Closes the lock opened before the scan without a new layout.
    Grid->EndUpdateWithoutLayout();
  }
}

TEST_F(ControlTest, QueriesCheckTheirIndexes) {
  AddColumn("a");
  // Each call must throw EListError for an out-of-range index, such as column 1 or band 1 when
  // only one of each exists, or sorted position 0 with nothing sorted.
  const std::vector<std::function<void()>> Raising = {
      [&] { Grid->Columns(-1); },
      [&] { Grid->GetColumnWidth(1); },
      [&] { Grid->GetColumnDisplayWidth(5); },
      [&] { Grid->IsColumnShown(-2); },
      [&] { Grid->GetBandWidth(1); },
      [&] { Grid->GetBandCaption(-1); },
      [&] { Grid->GetVisibleBandWidth(1); },
      [&] { Grid->GetVisibleBandMinWidth(-1); },
      [&] { Grid->GetSortedColumnIndex(0); },
      [&] { Grid->DoHeaderClick(3); },
  };
  for (size_t I = 0; I < Raising.size(); ++I) EXPECT_THROW(Raising[I](), EListError) << I;
  // These queries answer -1, 0 or false for out-of-range input instead of throwing.
  EXPECT_EQ(Grid->GetHeaderRowColumn(-1, 0, 0), -1);
  EXPECT_EQ(Grid->GetHeaderRowColumn(0, 0, 1), -1);
  EXPECT_EQ(Grid->GetHeaderRowColumnCount(-1, 0), 0);
  EXPECT_EQ(Grid->GetBandHeaderRowCount(7), 0);
  EXPECT_FALSE(Grid->GetVisibleBandOnlyOwnColumns(3));
  EXPECT_FALSE(Grid->IsBandSizable(-1));
  EXPECT_EQ(Grid->GetAbsoluteBandIndex(4), -1);
  EXPECT_EQ(Grid->GetVisibleBandIndex(-4), -1);
}

// The control overrides the slot that shows a hidden column; the property of the same name stays reachable.
TEST_F(ControlTest, ShowHeaderReadsThroughTheControlBesideTheShowSlot) {
  TzvTreeListColumn* A = AddColumn("a");
  A->SetVisible(false);
  std::vector<std::string> Shown;
  Grid->OnShowHeader = [&](TObject*, TzvTreeListColumn* C) { Shown.push_back(C->Caption()); };
  // The four-argument ShowHeader makes the hidden column A visible and raises OnShowHeader for it.
  Grid->ShowHeader(0, 0, 0, A->GetIndex());
  EXPECT_TRUE(A->Visible());
  EXPECT_EQ(Shown, std::vector<std::string>{"a"});
  // The argument-free ShowHeader reads the property, true by default.
  EXPECT_TRUE(Grid->ShowHeader());
  Grid->SetShowHeader(false);
  EXPECT_FALSE(Grid->ShowHeader());
}

TEST_F(ControlTest, AFormRoundTripKeepsTheLayout) {
  // Multi-sort is switched on so that both sort settings below stay in effect.
  Grid->SetTLOptionsEx(Grid->TLOptionsEx() | tlxMultiSort);
  AddBands(3);
  Grid->Bands()->Items(1)->SetCaption("Middle");
  Grid->Bands()->Items(1)->SetWidth(180);
  // Fixing band 2 left moves it to the front, so after reading it is band 0 and "Middle" is band
  // 2.
  Grid->Bands()->Items(2)->SetFixed(bfLeft);
  Grid->SetHeaderPanelRowCount(2);
  AddColumn("a", 0);
  AddColumn("b", 1, 0);
  AddColumn("c", 1, 1);
  auto* Mask = static_cast<TzvTreeListMaskColumn*>(AddColumn("m", 2, 0, TzvTreeListMaskColumn::StaticClass()));
  Mask->SetEditMask("99/99");
  // A glyph size is set so the header glyph's width becomes part of the written text.
  Mask->HeaderGlyph()->SetSize(4, 3);
  Grid->Columns(2)->SetSorted(csDown);
  // Column 2 is sorted before column 0, and the read control keeps that order in its sorted list.
  Grid->Columns(0)->SetSorted(csUp);
  std::string Text = WriteComponent(Form);
  EXPECT_NE(Text.find("SortedOrder = 1"), std::string::npos) << Text;
  Form->SetName("Source");

  auto* Read = static_cast<TTestTLForm*>(ReadComponent(Text, New<TTestTLForm>(Application)));
  auto* G = static_cast<TTestTLControl*>(Read->FindComponent("Grid1"));
  ASSERT_NE(G, nullptr);
  // Writing the read form again must give exactly the same text.
  EXPECT_EQ(WriteComponent(Read), Text);
  ASSERT_EQ(G->ColumnCount(), 4);
  EXPECT_EQ(G->Bands()->Count(), 3);
  EXPECT_EQ(G->Bands()->Items(0)->Fixed(), bfLeft);
  EXPECT_EQ(G->Bands()->Items(2)->Caption(), "Middle");
  EXPECT_EQ(G->Bands()->Items(2)->Width(), 180);
  EXPECT_EQ(G->Columns(2)->RowIndex(), 1);
  EXPECT_EQ(G->Columns(2)->BandIndex(), 1);
  EXPECT_EQ(static_cast<TzvTreeListMaskColumn*>(G->Columns(3))->EditMask(), "99/99");
  EXPECT_EQ(G->Columns(3)->HeaderGlyph()->Width(), 4);
  ASSERT_EQ(G->GetSortedColumnCount(), 2);
  EXPECT_EQ(G->GetSortedColumnIndex(0), 2);
  EXPECT_TRUE(G->IsSortedColumnDown(0));
  EXPECT_EQ(G->GetSortedColumnIndex(1), 0);
  Read->Free();
}

// A control whose bands were all removed reads back without bands, though a new control starts with one.
TEST_F(ControlTest, NoBandsReadBackAsNoBands) {
  Form->SetName("Source");
  // The only grid property in this text empties the band collection.
  const std::string Text = "object Form1: TTestTLForm\n  object Grid1: TTestTLControl\n    Bands = <>\n  end\nend\n";
  auto* First = static_cast<TTestTLForm*>(ReadComponent(Text, New<TTestTLForm>(Application)));
  auto* G = static_cast<TTestTLControl*>(First->FindComponent("Grid1"));
  ASSERT_EQ(G->Bands()->Count(), 0);
  // With no bands, the default layout reads off.
  EXPECT_FALSE(G->DefaultLayout());
  const std::string Written = WriteComponent(First);
  First->Free();
  auto* Again = static_cast<TTestTLForm*>(ReadComponent(Written, New<TTestTLForm>(Application)));
  EXPECT_EQ(static_cast<TTestTLControl*>(Again->FindComponent("Grid1"))->Bands()->Count(), 0) << Written;
  // A second read of the written text must keep zero bands and write the same text again.
  EXPECT_EQ(WriteComponent(Again), Written);
  Again->Free();
}

}  // namespace
