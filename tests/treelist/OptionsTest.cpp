// The tree list engine: option predicates, property setters and clamps, window styles, the metrics of
// the layout pass and row heights.

#include "TreeListFixture.h"

#include "platform/vcl/ImgList.h"
#include "platform/win/Styles.h"
#include "platform/win/Window.h"

// Table-driven check: each predicate must read false with both option sets cleared and true once
// its single bit is set. Predicates that also depend on other state are checked after the loop.
TEST_F(TreeListTest, EachOptionBitAnswersItsPredicate) {
  // Ex picks the set that gets the bit (true for TLOptionsEx, false for TLOptions), and Predicate
  // is a member pointer called through ->*.
  struct Case {
    const char* Name;
    bool Ex;
    uint32_t Bit;
    bool (TCustomzvTreeList::*Predicate)();
  };
  const Case Cases[] = {
      {"AnsiSort", true, tlxAnsiSort, &TCustomzvTreeList::IsAnsiSort},
      {"AutoCalcPreviewLines", true, tlxAutoCalcPreviewLines, &TCustomzvTreeList::IsAutoCalcPreviewLines},
      {"AutoHeaderPanelHeight", true, tlxAutoHeaderPanelHeight, &TCustomzvTreeList::IsAutoHeaderPanelHeight},
      {"AutoSearch", true, tlxAutoSearch, &TCustomzvTreeList::IsAutoSearch},
      {"AutoSort", false, tloAutoSort, &TCustomzvTreeList::IsAutoSort},
      {"Bit23", true, tlxBit23, &TCustomzvTreeList::IsOptionExBit23},
      {"AutoWidth", false, tloAutoWidth, &TCustomzvTreeList::IsAutoWidth},
      {"BandHeaderWidth", true, tlxBandHeaderWidth, &TCustomzvTreeList::IsBandHeaderWidth},
      {"CaseInsensitive", false, tloCaseInsensitive, &TCustomzvTreeList::IsCaseInsensitive},
      {"CellMultiSelect", true, tlxCellMultiSelect, &TCustomzvTreeList::IsCellMultiSelect},
      {"DragCollapse", true, tlxDragCollapse, &TCustomzvTreeList::IsDragCollapse},
      {"DrawEndEllipsis", false, tloDrawEndEllipsis, &TCustomzvTreeList::IsDrawEndEllipsis},
      {"DragExpand", true, tlxDragExpand, &TCustomzvTreeList::IsDragExpand},
      {"DragScroll", true, tlxDragScroll, &TCustomzvTreeList::IsDragScroll},
      {"Editing", false, tloEditing, &TCustomzvTreeList::IsEditingEnabled},
      {"EnterShowEditor", true, tlxEnterShowEditor, &TCustomzvTreeList::IsEnterShowEditor},
      {"ExtCustomizing", false, tloExtCustomizing, &TCustomzvTreeList::IsExtCustomizing},
      {"ExtMultiSelect", false, tloExtMultiSelect, &TCustomzvTreeList::IsExtMultiSelect},
      {"HorzThrough", true, tlxHorzThrough, &TCustomzvTreeList::IsHorzThrough},
      {"MultiSelect", false, tloMultiSelect, &TCustomzvTreeList::IsMultiSelect},
      {"MultiSort", true, tlxMultiSort, &TCustomzvTreeList::IsMultiSort},
      {"RowAutoHeight", true, tlxRowAutoHeight, &TCustomzvTreeList::IsRowAutoHeight},
      {"RowSelect", false, tloRowSelect, &TCustomzvTreeList::IsRowSelect},
      {"ShowHourGlass", true, tlxShowHourGlass, &TCustomzvTreeList::IsShowHourGlass},
      {"Preview", false, tloPreview, &TCustomzvTreeList::IsShowPreview},
      {"TabThrough", false, tloTabThrough, &TCustomzvTreeList::IsTabThrough},
      {"VertThrough", true, tlxVertThrough, &TCustomzvTreeList::IsVertThrough},
      {"UseBitmap", true, tlxUseBitmap, &TCustomzvTreeList::IsUseBitmap},
      {"BandButtonClicking", true, tlxBandButtonClicking, &TCustomzvTreeList::IsBandButtonClicking},
      {"BandPanelSizing", true, tlxBandPanelSizing, &TCustomzvTreeList::IsBandPanelSizing},
      {"HeaderButtonClicking", true, tlxHeaderButtonClicking, &TCustomzvTreeList::IsHeaderButtonClicking},
      {"HeaderPanelSizing", true, tlxHeaderPanelSizing, &TCustomzvTreeList::IsHeaderPanelSizing},
      {"RowSizing", true, tlxRowSizing, &TCustomzvTreeList::IsRowSizing},
      {"InvertSelect", true, tlxInvertSelect, &TCustomzvTreeList::IsInvertSelect},
      {"ImmediateEditor", false, tloImmediateEditor, &TCustomzvTreeList::IsImmediateEditor},
      {"ShowButtonAlways", true, tlxShowButtonAlways, &TCustomzvTreeList::IsShowButtonAlways},
      {"HideFocusRect", false, tloHideFocusRect, &TCustomzvTreeList::IsHideFocusRect},
      {"Tabs", false, tloTabs, &TCustomzvTreeList::IsTabKeyWanted},
  };
  auto* Tree = NewTree();
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Both sets are cleared on every pass, so a bit left over from the previous case cannot make
    // this case's predicate true.
    Tree->SetTLOptions(0);
    Tree->SetTLOptionsEx(0);
    // Checking false first proves that the true which follows comes from this case's bit alone.
    EXPECT_FALSE((Tree->*C.Predicate)());
    if (C.Ex)
      Tree->SetTLOptionsEx(C.Bit);
    else
      Tree->SetTLOptions(TzvTreeListOptions(C.Bit));
    EXPECT_TRUE((Tree->*C.Predicate)());
  }
  // Predicates that read more than their bit.
  Tree->SetTLOptions(0);
  // tlxEnterThrough alone is not enough; IsEnterThrough also needs tlxEnterShowEditor.
  Tree->SetTLOptionsEx(tlxEnterThrough);
  EXPECT_FALSE(Tree->IsEnterThrough());
  Tree->SetTLOptionsEx(tlxEnterThrough | tlxEnterShowEditor);
  EXPECT_TRUE(Tree->IsEnterThrough());
  Tree->SetTLOptionsEx(tlxMouseScroll);
  // TLOptionsEx still holds tlxMouseScroll here. With tloEditing alone IsMouseScroll stays false,
  // and adding tloRowSelect makes it true.
  Tree->SetTLOptions(tloEditing);
  EXPECT_FALSE(Tree->IsMouseScroll());
  Tree->SetTLOptions(tloEditing | tloRowSelect);
  EXPECT_TRUE(Tree->IsMouseScroll());
  Tree->SetTLOptionsEx(tlxRowAutoHeight);
  // With the bit set, a MaxRowLineCount of 0 turns automatic height off, while -1 leaves it on.
  Tree->SetMaxRowLineCount(0);
  EXPECT_FALSE(Tree->IsRowAutoHeight());
  Tree->SetMaxRowLineCount(-1);
  EXPECT_TRUE(Tree->IsRowAutoHeight());
  Tree->SetTLOptions(tloPreview);
  // tloPreview is set, but zero preview lines make IsShowPreview false.
  Tree->SetPreviewLines(0);
  EXPECT_FALSE(Tree->IsShowPreview());
  // The band-header-width bit sizes bands by their headers only while bands are hidden; showing
  // them turns the answer to false.
  Tree->SetTLOptionsEx(tlxBandHeaderWidth);
  EXPECT_TRUE(Tree->IsBandSizedByHeaders());
  Tree->SetShowBands(true);
  EXPECT_FALSE(Tree->IsBandSizedByHeaders());
  Tree->SetTLOptions(tloColumnSizing);
  EXPECT_TRUE(Tree->CanSizeColumn(0));
  // ssVertical gives a vertical bar and no horizontal one.
  Tree->SetScrollBars(ssVertical);
  EXPECT_TRUE(Tree->HasVertScrollBar());
  EXPECT_FALSE(Tree->HasHorzScrollBar());
}

// The two selection modes never stay on together, whether they are set inside an update bracket or
// outside one.
TEST_F(TreeListTest, RowSelectAndInvertSelectExcludeEachOther) {
  auto* Tree = NewTree();
  // Both in one bracket: the one set last stays.
  Tree->BeginUpdate();
  Tree->SetTLOptions(Tree->TLOptions() | tloRowSelect);
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() | tlxInvertSelect);
  Tree->EndUpdate();
  EXPECT_FALSE(Tree->IsRowSelect());
  EXPECT_TRUE(Tree->IsInvertSelect());
  // Setting RowSelect again afterwards drops InvertSelect, so the mode set last wins here too.
  Tree->SetTLOptions(Tree->TLOptions() | tloRowSelect | tloMultiSelect);
  EXPECT_TRUE(Tree->IsRowSelect());
  EXPECT_FALSE(Tree->IsInvertSelect());
  // The bracket is balanced, so the lock count is back to zero.
  EXPECT_EQ(Tree->LockCount(), 0);
}

TEST_F(TreeListTest, ChangingTheOptionsReducesTheSelectionToTheFocusedNode) {
  auto* Tree = NewTreeOf<TSelectingTreeList>();
  Fill(Tree, {"a", "b", "c"});
  // The focused node b is left out of the selection on purpose, so the reduction visibly replaces
  // the selection rather than trimming it.
  Tree->SetFocusedNode(Tree->Items(1), 0, false);
  Tree->Selection = {Tree->Items(0), Tree->Items(2)};
  int Fired = 0;
  Tree->OnSelectedCountChange = [&](TObject*) { ++Fired; };
  // Turning on multi-select reduces the selection to just the focused node {b} and fires
  // OnSelectedCountChange exactly once.
  Tree->SetTLOptions(Tree->TLOptions() | tloMultiSelect);
  EXPECT_EQ(Tree->Selection, (std::set<TzvTreeListNode*>{Tree->Items(1)}));
  EXPECT_EQ(Fired, 1);
  // Writing the same options again changes nothing and fires no event.
  Tree->SetTLOptions(Tree->TLOptions());  // unchanged: nothing happens
  EXPECT_EQ(Fired, 1);
  Tree->Owner()->Free();
}

// Each case writes Value and expects Reads. For example, CustomizingRowCount 1 reads back as 2 but
// 7 as written, and PreviewLines -5 reads -1 but 4 as written.
TEST_F(TreeListTest, SettersClampAndStore) {
  auto* Tree = NewTree();
  struct Case {
    const char* Name;
    void (TCustomzvTreeList::*Set)(int);
    int (TCustomzvTreeList::*Get)() const noexcept;
    int Value, Reads;
  };
  const Case Cases[] = {
      {"CustomizingRowCount", &TCustomzvTreeList::SetCustomizingRowCount, &TCustomzvTreeList::CustomizingRowCount, 1, 2},
      {"CustomizingRowCount", &TCustomzvTreeList::SetCustomizingRowCount, &TCustomzvTreeList::CustomizingRowCount, 7, 7},
      {"FixedBandLineWidth", &TCustomzvTreeList::SetFixedBandLineWidth, &TCustomzvTreeList::FixedBandLineWidth, 0, 1},
      {"IndentDesc", &TCustomzvTreeList::SetIndentDesc, &TCustomzvTreeList::IndentDesc, -3, 0},
      {"MaxRowLineCount", &TCustomzvTreeList::SetMaxRowLineCount, &TCustomzvTreeList::MaxRowLineCount, -9, -1},
      {"PreviewLines", &TCustomzvTreeList::SetPreviewLines, &TCustomzvTreeList::PreviewLines, -5, -1},
      {"PreviewLines", &TCustomzvTreeList::SetPreviewLines, &TCustomzvTreeList::PreviewLines, 4, 4},
      {"RowSeparatorLineWidth", &TCustomzvTreeList::SetRowSeparatorLineWidth,
       &TCustomzvTreeList::RowSeparatorLineWidth, -2, 1},
  };
  // Cases run in order on one tree, so each write starts from the value the previous case left
  // behind.
  for (const Case& C : Cases) {
    (Tree->*C.Set)(C.Value);
    EXPECT_EQ((Tree->*C.Get)(), C.Reads) << C.Name << " := " << C.Value;
  }
  // A new tree reports four as its header panel maximum row count.
  EXPECT_EQ(Tree->GetHeaderPanelMaxRowCount(), 4);
  Tree->SetBandColor(clRed);
  EXPECT_EQ(Tree->BandColor(), clRed);
  // Before any write, the grid line colour reads clBtnShadow.
  EXPECT_EQ(Tree->GetGridLineColor(), clBtnShadow);
  Tree->SetGridLineColor(clGreen);
  EXPECT_EQ(Tree->GetGridLineColor(), clGreen);
}

TEST_F(TreeListTest, NewEngineDefaults) {
  auto* Tree = NewTree();
  EXPECT_EQ(Tree->Width(), 250);
  EXPECT_EQ(Tree->Height(), 150);
  EXPECT_EQ(Tree->Color(), clWindow);
  EXPECT_TRUE(Tree->TabStop());
  EXPECT_EQ(Tree->ArrowsColor(), clLime);
  EXPECT_EQ(Tree->BorderStyle(), bsSingle);
  EXPECT_EQ(Tree->ScrollBars(), ssBoth);
  EXPECT_EQ(Tree->LookAndFeel(), lfStandard);
  EXPECT_TRUE(Tree->ShowHeader());
  EXPECT_FALSE(Tree->ShowBands());
  EXPECT_FALSE(Tree->ShowGrid());
  EXPECT_TRUE(Tree->ShowPreviewGrid());
  EXPECT_TRUE(Tree->HideSelection());
  EXPECT_TRUE(Tree->DblClkExpanding());
  EXPECT_EQ(Tree->PreviewFont()->Color(), clBlue);
  EXPECT_EQ(Tree->FixedBandLineWidth(), 2);
  EXPECT_EQ(Tree->IndentDesc(), 20);
  EXPECT_EQ(Tree->PreviewLines(), 2);
  EXPECT_EQ(Tree->MaxRowLineCount(), -1);
  EXPECT_EQ(Tree->WaitForExpandNodeTime(), 500);
  EXPECT_EQ(Tree->CustomizingRowCount(), 11);
  EXPECT_EQ(Tree->FocusedNode(), nullptr);
  EXPECT_EQ(Tree->FocusedColumn(), 0);
  EXPECT_EQ(Tree->LeftCoord(), 0);
  EXPECT_EQ(Tree->State(), tlsNone);
  EXPECT_FALSE(Tree->IsCustomizing());
  // A tree that is not customizing reports no customize box under the point.
  EXPECT_FALSE(Tree->PointInCustomizeBox({10, 10}));
  EXPECT_EQ(Tree->GetNodeDragImageWidth(0), 100);
}

TEST_F(TreeListTest, LookBorderAndScrollBarsMakeANewWindow) {
  auto* Tree = NewTree();
  struct Case {
    const char* Name;
    std::function<void(TCustomzvTreeList*)> Change;
  };
  const Case Cases[] = {
      {"look", [](TCustomzvTreeList* T) { T->SetLookAndFeel(lfFlat); }},
      {"border", [](TCustomzvTreeList* T) { T->SetBorderStyle(bsNone); }},
      {"scroll bars", [](TCustomzvTreeList* T) { T->SetScrollBars(ssNone); }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    int Created = 0;
    // The wrapper counts WM_CREATE and forwards every message to the previous handler, so the
    // control keeps working. It captures Created and Previous by reference, which is why it is
    // removed at the end of each pass, before those locals go.
    auto Previous = Tree->WindowProc;
    Tree->WindowProc = [&](TMessage& M) {
      if (M.Msg == WM_CREATE) ++Created;
      Previous(M);
    };
    C.Change(Tree);
    // Messages are pumped so that any pending window recreation has happened before the handle is
    // inspected.
    Pump();
    EXPECT_TRUE(Tree->HandleAllocated());
    // Each change rebuilds the window exactly once.
    EXPECT_EQ(Created, 1);
    Tree->WindowProc = Previous;
  }
}

TEST_F(TreeListTest, WindowStylesFollowLookBorderAndCtl3D) {
  struct Case {
    TzvLookAndFeel Look;
    TBorderStyle Border;
    bool Ctl3D;
    bool Border1, ClientEdge;
  };
  // For example, standard look with a single border and Ctl3D gives a client edge but no
  // WS_BORDER. Without Ctl3D it gives WS_BORDER instead, and the flat look gives neither.
  const Case Cases[] = {
      {lfStandard, bsSingle, true, false, true},  {lfStandard, bsSingle, false, true, false},
      {lfStandard, bsNone, true, false, false},   {lfFlat, bsSingle, true, false, false},
      {lfFlat, bsNone, false, false, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Look << " " << C.Border << " " << C.Ctl3D);
    // A fresh form and tree per case, with all three properties set before Place, so the styles
    // checked come from this case only.
    auto* Tree = New<TTestTreeList>(NewForm());
    Tree->SetCtl3D(C.Ctl3D);
    Tree->SetLookAndFeel(C.Look);
    Tree->SetBorderStyle(C.Border);
    Place(Tree, 250, 150);
    auto Style = GetWindowLong(Tree->Handle(), GWL_STYLE);
    auto ExStyle = GetWindowLong(Tree->Handle(), GWL_EXSTYLE);
    EXPECT_EQ((Style & WS_BORDER) != 0, C.Border1);
    EXPECT_EQ((ExStyle & WS_EX_CLIENTEDGE) != 0, C.ClientEdge);
    // Clip-children and tab-stop are expected in every case, whatever the look or border.
    EXPECT_NE(Style & WS_CLIPCHILDREN, 0);
    EXPECT_NE(Style & WS_TABSTOP, 0);
    Tree->Owner()->Free();
  }
}

// In the standard look the panels add 6 to their font's text height and the flat look adds 5. A
// 13-pixel header font, for instance, gives 19, then 18.
TEST_F(TreeListTest, PanelFooterAndNewItemRowHeights) {
  auto* Tree = NewTree();
  Tree->SetColumns(2);
  int Header = MeasuredTextHeight(Tree->HeaderFont());
  int Band = MeasuredTextHeight(Tree->BandFont());
  int Text = MeasuredTextHeight(Tree->Font());
  EXPECT_EQ(Tree->HeaderPanelHeight(), Header + 6);
  // Hidden bands take no height at all.
  EXPECT_EQ(Tree->BandPanelHeight(), 0);
  Tree->SetShowBands(true);
  EXPECT_EQ(Tree->BandPanelHeight(), Band + 6);
  Tree->SetShowFooter(true);
  // The footer adds 7 to the text height plus 4, and a row footer adds 7 plus 2; showing the grid
  // raises the row footer to plus 3.
  EXPECT_EQ(Tree->FooterHeight(), Text + 7 + 4);
  EXPECT_EQ(Tree->RowFooterHeight(), Text + 7 + 2);
  Tree->SetShowGrid(true);
  EXPECT_EQ(Tree->RowFooterHeight(), Text + 7 + 3);
  Tree->SetShowNewItemRow(true);
  EXPECT_EQ(Tree->NewItemRowHeight(), Tree->DefaultRowHeight() + 6);
  EXPECT_TRUE(Tree->IsNewItemRowVisible());
  Tree->SetLookAndFeel(lfFlat);
  EXPECT_EQ(Tree->BandPanelHeight(), Band + 5);
  EXPECT_EQ(Tree->HeaderPanelHeight(), Header + 5);
  EXPECT_EQ(Tree->NewItemRowHeight(), Tree->DefaultRowHeight() + 5);
  // A second header row leaves no room for the new-item row.
  Tree->Columns[1].Row = 1;
  // After column 1 moves to header row 1, the header doubles to 2*(Header+5) and the footer to
  // 2*(Text+7)+3. The new-item row collapses to 0 and is reported invisible.
  Tree->LayoutChanged();
  EXPECT_EQ(Tree->HeaderPanelHeight(), 2 * (Header + 5));
  EXPECT_EQ(Tree->FooterHeight(), 2 * (Text + 7) + 3);
  EXPECT_EQ(Tree->NewItemRowHeight(), 0);
  EXPECT_FALSE(Tree->IsNewItemRowVisible());
  Tree->SetShowHeader(false);
  EXPECT_EQ(Tree->HeaderPanelHeight(), 0);
}

TEST_F(TreeListTest, ImageListsRaiseTheRowAndLeaveWhenFreed) {
  auto* Tree = NewTree();
  int Plain = Tree->RowHeight();
  auto* Images = New<TImageList>(Tree->Owner());
  Images->SetWidth(20);
  // An image taller than the plain row raises the row height to the image height, Plain+9 here.
  Images->SetHeight(Plain + 9);
  Tree->SetImages(Images);
  EXPECT_EQ(Tree->RowHeight(), Plain + 9);
  Images->SetHeight(Plain + 4);  // a change of the list lays out again
  EXPECT_EQ(Tree->RowHeight(), Plain + 4);
  // Freeing the list clears the tree's reference to it, and the next layout returns the row to its
  // plain height.
  Images->Free();
  EXPECT_EQ(Tree->Images(), nullptr);
  Tree->LayoutChanged();
  EXPECT_EQ(Tree->RowHeight(), Plain);
  // Both lists set when the form goes: each side is told of the other in whatever order they go.
  auto* States = New<TImageList>(Tree->Owner());
  // Both lists and the tree share one owner, so freeing it runs the free notifications in whatever
  // order the owner frees them.
  Tree->SetStateImages(States);
  Tree->SetImages(New<TImageList>(Tree->Owner()));
  Tree->Owner()->Free();
}

namespace {
// Rows with previews, row footers on levels 0 and 1, and texts per node.
class TRowTree : public TTestTreeList {
  ZV_CLASS(TRowTree, TTestTreeList)
  using TTestTreeList::TTestTreeList;
  // Only levels 0 and 1 have row footers, so a deep leaf can collect at most two.
  bool HasRowFooter(int Level) override { return Level == 0 || Level == 1; }
};
}  // namespace

TEST_F(TreeListTest, RowHeightsWithPreviewFootersAndAutomaticHeight) {
  auto* Tree = NewTreeOf<TRowTree>();
  Tree->SetColumns(1);
  Fill(Tree, {"a", "a/b", "a/b/c", "a/b/c/d", "z"});
  int Line = Tree->DefaultRowHeight();
  TzvTreeListNode* D = Tree->Items(0)->Items(0)->Items(0)->Items(0);
  // D is the level-3 leaf a/b/c/d, with no footers or preview, so it takes one plain line.
  EXPECT_EQ(Tree->CalcRowHeight(D), Line);

  // A leaf that is the last child at three levels gets the footers of levels 1 and 0; its parents none.
  Tree->SetShowRowFooter(true);
  // D closes levels 1 and 0, so it carries both footers. Its parent c carries none and stays one
  // line high.
  EXPECT_EQ(Tree->GetRowFooterCount(D), 2);
  EXPECT_EQ(Tree->CalcRowHeight(D), Line + 2 * Tree->RowFooterHeight());
  EXPECT_EQ(Tree->CalcRowHeight(D->Parent()), Line);
  Tree->SetShowRowFooter(false);

  // Preview of two lines with grid lines.
  Tree->SetShowGrid(true);
  // With automatic preview lines off, the fixed default count of two preview lines is used.
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() & ~tlxAutoCalcPreviewLines);
  Tree->SetTLOptions(Tree->TLOptions() | tloPreview);
  int G = Tree->RowSeparatorLineWidth();
  // The line height is read again after the grid goes on, so the sum uses the current value.
  Line = Tree->DefaultRowHeight();
  // Separator width, one text line and two preview lines, plus a net 2 from the +1 +2 -1 terms.
  EXPECT_EQ(Tree->CalcRowHeight(D), G + Line + 2 * Tree->PreviewLineHeight() + 1 + 2 - 1);
  Tree->SetTLOptions(Tree->TLOptions() & ~tloPreview);
  Tree->SetShowGrid(false);

  // Automatic height: a three-line text adds two text lines.
  Line = Tree->DefaultRowHeight();
  Tree->SetTLOptionsEx(Tree->TLOptionsEx() | tlxRowAutoHeight);
  Tree->Items(1)->SetStrings(0, "x\ny\nz");
  // Size caches are cleared so that the new three-line text is measured instead of a cached
  // height.
  Tree->ClearSizeCaches();
  // Three text lines add two TextHeight steps over the one-line row.
  EXPECT_EQ(Tree->CalcRowHeight(Tree->Items(1)), Line + 2 * Tree->TextHeight());
  // A maximum of two lines caps the row at one extra TextHeight, while the one-line node a stays
  // at Line.
  Tree->SetMaxRowLineCount(2);
  EXPECT_EQ(Tree->CalcRowHeight(Tree->Items(1)), Line + Tree->TextHeight());
  EXPECT_EQ(Tree->CalcRowHeight(Tree->Items(0)), Line);
  Tree->Owner()->Free();
}

TEST_F(TreeListTest, WrappedLineCounts) {
  auto* Tree = NewTree();
  int Th = MeasuredTextHeight(Tree->Font());
  struct Case {
    const char* Text;
    int Max, Lines, Height;
  };
  const Case Cases[] = {
      {"", -1, 0, -7}, {"x\ny", 0, 0, -7}, {"x\ny", -1, 2, 2 * Th + 3}, {"x\ny", 1, 1, Th + 3},
      {"x", -1, 1, Th + 3},
  };
  for (const Case& C : Cases) {
    // Height is preset to -7 so the cases can show when it is left unwritten. Empty text, or a
    // maximum of 0, returns 0 lines and leaves it at -7.
    int Height = -7;
    // A counted text sets Height to lines times Th plus 3. For example, "x\ny" unlimited gives 2
    // lines and 2*Th+3, while a maximum of 1 gives 1 line and Th+3.
    EXPECT_EQ(Tree->CalcTextLineCount(C.Text, 200, Th, C.Max, Tree->Font(), false, false, Height), C.Lines)
        << C.Text << " max " << C.Max;
    EXPECT_EQ(Height, C.Height) << C.Text << " max " << C.Max;
  }
  // A long text in a narrow width wraps onto more lines than in a wide one.
  int Height = 0;
  std::string Long = "one two three four five six seven eight nine ten";
  // The same long text wraps onto more lines at width 60 than at width 600.
  EXPECT_GT(Tree->CalcTextLineCount(Long, 60, 0, -1, Tree->Font(), false, false, Height),
            Tree->CalcTextLineCount(Long, 600, 0, -1, Tree->Font(), false, false, Height));
}
