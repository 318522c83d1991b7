// The grid class: its defaults, the two option sets and their bits in the tree list's option words, the
// options that exclude each other, the column lock under DefaultFields, the grid line colour, horizontal
// scrolling by column edges, the designer's hit test and a node drag out of an edited record.

#include "GridFixture.h"
#include "platform/base/StringTable.h"
#include "platform/gdi/Colors.h"
#include "platform/vcl/Messages.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/Queue.h"
#include "platform/win/Styles.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

namespace {

using GridClassTest = GridTest;

// One Options case: the option set alone, the bits it should give the tree list's Options and Ex
// words, and whether it shows the indicator.
struct TOptionCase {
  TzvDBGridOption Option;
  TzvTreeListOptions Word;
  TzvTreeListOptionsEx WordEx;
  bool Indicator;
};

// One OptionsEx case and the Ex-word bits it should give; a 0 means the option has no tree-list
// bit.
struct TOptionExCase {
  TzvDBGridOptionEx Option;
  TzvTreeListOptionsEx WordEx;
};

}  // namespace

// A grid made with New and no setter must carry every default. The hexadecimal words pin both
// option sets at once, so any change to a default fails here.
TEST_F(GridClassTest, AGridMadeInCodeHasItsDefaultsWithoutAnySetter) {
  auto* G = New<TzvDBGrid>(Form);
  EXPECT_EQ(G->Options().Bits(), 0x3B97u);
  EXPECT_EQ(G->OptionsEx().Bits(), 0x2014B6u);
  EXPECT_EQ(G->TLOptions(), 0x97);
  EXPECT_EQ(G->TLOptionsEx(), 0x14B6u);
  EXPECT_FALSE(G->ShowIndicator());
  EXPECT_TRUE(G->ShowGrid());
  EXPECT_TRUE(G->GridStyle());
  EXPECT_FALSE(G->HideFocusRect());
  EXPECT_FALSE(G->HideSelection());
  EXPECT_EQ(G->HideSelectionColor(), G->HighlightColor());
  EXPECT_EQ(G->HideSelectionTextColor(), G->HighlightTextColor());
  EXPECT_EQ(G->GroupPanelColor(), clBtnShadow);
  EXPECT_EQ(G->GroupPanelFontColor(), clBtnFace);
  EXPECT_EQ(G->SummarySeparator(), ", ");
  EXPECT_EQ(G->PartialLoadBufferCount(), 100);
  EXPECT_TRUE(G->UseBookmarks());
  EXPECT_EQ(G->LastDataColumn(), -1);
  EXPECT_EQ(G->GrIndicatorWidth(), 12);
  // Each new grid is appended to the class-wide GridList, and Free removes it again, shrinking the
  // list by one.
  EXPECT_EQ(TCustomzvDBGrid::GridList().back(), G);
  size_t Count = TCustomzvDBGrid::GridList().size();
  G->Free();
  EXPECT_EQ(TCustomzvDBGrid::GridList().size(), Count - 1);
}

// Each option is set alone to prove it maps only to its own bit. Options with 0 in both words live
// only in the grid, egoIndicator only shows the indicator, and egoShowHourGlass lands in the Ex
// word although it belongs to Options.
TEST_F(GridClassTest, EachOptionAloneSetsItsBitsInTheTreeListsWords) {
  const TOptionCase Cases[] = {
      {egoColumnSizing, tloColumnSizing, 0, false},   {egoColumnMoving, tloColumnMoving, 0, false},
      {egoEditing, tloEditing, 0, false},             {egoTabs, tloTabs, 0, false},
      {egoTabThrough, tloTabThrough, 0, false},       {egoRowSelect, tloRowSelect, 0, false},
      {egoMultiSelect, tloMultiSelect, 0, false},     {egoCanDelete, 0, 0, false},
      {egoConfirmDelete, 0, 0, false},                {egoCanNavigation, 0, 0, false},
      {egoCanAppend, 0, 0, false},                    {egoCancelOnExit, 0, 0, false},
      {egoImmediateEditor, tloImmediateEditor, 0, false}, {egoCanInsert, 0, 0, false},
      {egoLoadAllRecords, 0, 0, false},               {egoPreview, tloPreview, 0, false},
      {egoDrawEndEllipsis, tloDrawEndEllipsis, 0, false}, {egoStoreToRegistry, 0, 0, false},
      {egoAutoWidth, tloAutoWidth, 0, false},         {egoShowHourGlass, 0, tlxShowHourGlass, false},
      {egoCaseInsensitive, tloCaseInsensitive, 0, false}, {egoDblClick, 0, 0, false},
      {egoIndicator, 0, 0, true},                     {egoExtMultiSelect, tloExtMultiSelect, 0, false},
      {egoResetColumnFocus, 0, 0, false},             {egoExtCustomizing, tloExtCustomizing, 0, false},
      {egoHideFocusRect, tloHideFocusRect, 0, false}, {egoStoreToIniFile, 0, 0, false},
      {egoUseLocate, 0, 0, false},                    {egoSmartReload, 0, 0, false},
      {egoSmartRefresh, 0, 0, false},                 {egoSeekDetail, 0, 0, false},
  };
  const TOptionExCase CasesEx[] = {
      {egoInvertSelect, tlxInvertSelect},         {egoUseBitmap, tlxUseBitmap},
      {egoBandHeaderWidth, tlxBandHeaderWidth},   {egoAutoCalcPreviewLines, tlxAutoCalcPreviewLines},
      {egoBandSizing, tlxBandSizing},             {egoBandMoving, tlxBandMoving},
      {egoHorzThrough, tlxHorzThrough},           {egoVertThrough, tlxVertThrough},
      {egoCellMultiSelect, tlxCellMultiSelect},   {egoEnterThrough, tlxEnterThrough},
      {egoEnterShowEditor, tlxEnterShowEditor},   {egoFullSizing, tlxFullSizing},
      {egoDragScroll, tlxDragScroll},             {egoDragExpand, tlxDragExpand},
      {egoDragCollapse, tlxDragCollapse},         {egoRowAutoHeight, tlxRowAutoHeight},
      {egoBandButtonClicking, tlxBandButtonClicking}, {egoBandPanelSizing, tlxBandPanelSizing},
      {egoHeaderButtonClicking, tlxHeaderButtonClicking}, {egoHeaderPanelSizing, tlxHeaderPanelSizing},
      {egoRowSizing, tlxRowSizing},               {egoAutoSort, 0},
      {egoNotHideColumn, 0},                      {egoMultiSort, 0},
      {egoShowButtonAlways, tlxShowButtonAlways}, {egoAutoHeaderPanelHeight, tlxAutoHeaderPanelHeight},
      {egoKeepColumnWidth, tlxKeepColumnWidth},   {egoSyncSelection, 0},
      {egoCollapsedReload, 0},                    {egoAnsiSort, tlxAnsiSort},
      {egoMouseScroll, tlxMouseScroll},           {egoAutoSearch, tlxAutoSearch},
  };
  MakeGrid();
  for (const TOptionCase& C : Cases) {
    SCOPED_TRACE(GetEnumName(C.Option));
    // OptionsEx is emptied every time, so the Ex word can hold only what the single Options member
    // puts there.
    Grid->SetOptionsEx({});
    Grid->SetOptions({C.Option});
    EXPECT_EQ(Grid->Options(), TzvDBGridOptions{C.Option});
    EXPECT_EQ(Grid->TLOptions(), C.Word);
    EXPECT_EQ(Grid->TLOptionsEx(), C.WordEx);
    EXPECT_EQ(Grid->ShowIndicator(), C.Indicator);
    // No Options member alone turns on the tree list's automatic sorting.
    EXPECT_FALSE(Grid->TLOptions() & tloAutoSort);
  }
  // Options is emptied so that TLOptions must stay 0 through the whole OptionsEx loop.
  Grid->SetOptions({});
  for (const TOptionExCase& C : CasesEx) {
    SCOPED_TRACE(GetEnumName(C.Option));
    Grid->SetOptionsEx({C.Option});
    EXPECT_EQ(Grid->OptionsEx(), TzvDBGridOptionsEx{C.Option});
    EXPECT_EQ(Grid->TLOptionsEx(), C.WordEx);
    EXPECT_EQ(Grid->TLOptions(), 0);
    // Neither multi-sorting nor bit 23 may come from any OptionsEx member set alone.
    EXPECT_FALSE(Grid->TLOptionsEx() & (tlxMultiSort | tlxBit23));
  }
}

TEST_F(GridClassTest, OptionsThatExcludeEachOther) {
  MakeData(2);
  MakeGrid({"Id"});
  // A selected row is never edited, and row selection and inverted selection exclude each other.
  Grid->SetOptionsEx(Grid->OptionsEx() + TzvDBGridOptionsEx{egoInvertSelect});
  // With egoInvertSelect already set, adding row selection drops inverted selection. egoEditing
  // stays in Options but is kept out of the tree list's word while rows are selected.
  Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoRowSelect, egoEditing});
  EXPECT_FALSE(Grid->OptionsEx().Contains(egoInvertSelect));
  EXPECT_FALSE(Grid->TLOptionsEx() & tlxInvertSelect);
  EXPECT_TRUE(Grid->TLOptions() & tloRowSelect);
  EXPECT_FALSE(Grid->TLOptions() & tloEditing);
  // Setting egoInvertSelect afterwards drops egoRowSelect instead, and the kept egoEditing reaches
  // the word again.
  Grid->SetOptionsEx(Grid->OptionsEx() + TzvDBGridOptionsEx{egoInvertSelect});
  EXPECT_FALSE(Grid->Options().Contains(egoRowSelect));
  EXPECT_FALSE(Grid->TLOptions() & tloRowSelect);
  EXPECT_TRUE(Grid->TLOptions() & tloEditing);

  // The hourglass follows Options whichever set is assigned last.
  for (bool ExFirst : {true, false}) {
    // Both orders must end with the same Ex word: the hourglass bit from Options joined with the
    // two OptionsEx bits. OptionsEx is emptied at the end so the next order starts clean.
    SCOPED_TRACE(ExFirst ? "OptionsEx first" : "Options first");
    Grid->SetOptions({});
    TzvDBGridOptionsEx Ex{egoAutoSearch, egoRowSizing};
    if (ExFirst) Grid->SetOptionsEx(Ex);
    Grid->SetOptions({egoShowHourGlass});
    if (!ExFirst) Grid->SetOptionsEx(Ex);
    EXPECT_TRUE(Grid->IsShowHourGlass());
    EXPECT_EQ(Grid->TLOptionsEx(), tlxShowHourGlass | tlxAutoSearch | tlxRowSizing);
    Grid->SetOptionsEx({});
  }

  // DefaultFields and egoLoadAllRecords: the one set last stays.
  Grid->SetOptions({egoLoadAllRecords, egoCanNavigation});
  // Turning DefaultFields on removes egoLoadAllRecords. Setting Options with it again turns
  // DefaultFields back off.
  Grid->SetDefaultFields(true);
  EXPECT_TRUE(Grid->DefaultFields());
  EXPECT_FALSE(Grid->Options().Contains(egoLoadAllRecords));
  Grid->SetOptions({egoLoadAllRecords, egoCanNavigation});
  EXPECT_FALSE(Grid->DefaultFields());
  EXPECT_TRUE(Grid->Options().Contains(egoLoadAllRecords));
  // Under DefaultFields a column made in code is refused with the unit's text.
  Grid->SetDefaultFields(true);
  // The message is compared both with the literal and with the string resource, so the two cannot
  // drift apart.
  try {
    Grid->CreateNamedColumn(TzvDBGridColumn::StaticClass(), Form);
    ADD_FAILURE() << "no exception";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "Columns cannot be changed while DefaultFields is set");
    EXPECT_EQ(E.Message(), LoadStr(SzvGridColumnsLocked));
  }
  // A negative preview length is clamped to 0.
  Grid->SetPreviewMaxLength(-5);
  EXPECT_EQ(Grid->PreviewMaxLength(), 0);
  // Sorting by several columns only outside the record-buffer mode, automatic sorting only in load-all mode.
  Grid->SetDefaultFields(false);
  // With the same OptionsEx, multi-sort and auto-sort are reported off without egoLoadAllRecords
  // and on with it.
  Grid->SetOptions({egoCanNavigation});
  Grid->SetOptionsEx({egoMultiSort, egoAutoSort});
  EXPECT_FALSE(Grid->IsMultiSort());
  EXPECT_FALSE(Grid->IsAutoSort());
  Grid->SetOptions({egoCanNavigation, egoLoadAllRecords});
  EXPECT_TRUE(Grid->IsMultiSort());
  EXPECT_TRUE(Grid->IsAutoSort());
  // CanDblClick follows egoDblClick alone; the set before this lacks it.
  EXPECT_FALSE(Grid->CanDblClick());
  Grid->SetOptions({egoDblClick});
  EXPECT_TRUE(Grid->CanDblClick());
}

// The line colour for a background depends on the system button face. The table expects clBtnFace
// for a grey face on a window background, and clBtnShadow when the background is the face itself
// or the face is black or white. A GridLineColor of the grid's own is used as it stands.
TEST_F(GridClassTest, GridLinesContrastWithTheButtonFace) {
  MakeGrid();
  struct TLineCase {
    const char* Name;
    COLORREF Face;
    TColor Background;
    TColor GridLineColor;
    TColor Expected;
  };
  const TLineCase Cases[] = {
      {"grey face", RGB(212, 208, 200), clWindow, clNone, clBtnFace},
      {"background of the face", RGB(212, 208, 200), clBtnFace, clNone, clBtnShadow},
      {"black face", RGB(0, 0, 0), clWindow, clNone, clBtnShadow},
      {"white face", RGB(255, 255, 255), clWindow, clNone, clBtnShadow},
      {"own colour", RGB(0, 0, 0), clWindow, clRed, clRed},
  };
  // The button face is system-wide state, so it is saved here and restored after the loop for
  // later tests.
  COLORREF Saved = GetSysColor(COLOR_BTNFACE);
  int Element = COLOR_BTNFACE;
  for (const TLineCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetSysColors(1, &Element, &C.Face);
    Grid->SetGridLineColor(C.GridLineColor);
    EXPECT_EQ(Grid->GetGridLineColorFor(C.Background), C.Expected);
  }
  SetSysColors(1, &Element, &Saved);
  // With no colour of its own and a window-coloured grid, the restored face is expected to give
  // clBtnFace.
  Grid->SetGridLineColor(clNone);
  Grid->SetColor(clWindow);
  EXPECT_EQ(Grid->GetGridLineColor(), clBtnFace);
}

// Arrow clicks and thumb tracking move LeftCoord by the column edges of the scrolling bands; the
// fixed left band is not counted.
TEST_F(GridClassTest, HorizontalScrollingStopsAtColumnEdges) {
  MakeGrid({}, 260, 150);
  // A left fixed band and two scrolling bands of 150 (80 + 70) and 200 (120 + 80).
  Grid->Bands()->Add();
  // Band 0 is fixed at 60, and the two scrolling bands give 150 + 200 = 350 of scrollable width.
  Grid->Bands()->Add();
  Grid->Bands()->Items(0)->SetFixed(bfLeft);
  Grid->Bands()->Items(0)->SetWidth(60);
  Grid->Bands()->Items(1)->SetWidth(150);
  Grid->Bands()->Items(2)->SetWidth(200);
  Grid->SetOptionsEx({});
  struct TColumnPlace {
    int Band;
    int Width;
  };
  // The column widths fill each band exactly: 60, then 80 + 70 = 150, then 120 + 80 = 200.
  for (TColumnPlace P : {TColumnPlace{0, 60}, {1, 80}, {1, 70}, {2, 120}, {2, 80}}) {
    auto* C = Grid->CreateNamedColumn(TzvDBGridColumn::StaticClass(), Form);
    C->SetBandIndex(P.Band);
    C->SetWidth(P.Width);
  }
  Grid->SetFocus();
  Pump();
  ASSERT_EQ(Grid->GetScrollableBandsWidth(), 350);
  // A position far past the end is clamped to the largest LeftCoord, kept as Last. Every expected
  // position is capped by it, because the area may be too wide to scroll all the way to a later
  // edge.
  Grid->SetLeftCoord(1000);
  int Last = Grid->LeftCoord();
  int Area = Grid->GetScrollableAreaWidth();
  TRect Window;
  GetWindowRect(Grid->Handle(), &Window);
  // These are screen points in the middle of the horizontal bar's arrow buttons, half a system bar
  // size in from the window's edges. The right arrow point moves left past a vertical bar when the
  // style shows one.
  int Y = Window.Bottom - 2 - GetSystemMetrics(SM_CYHSCROLL) / 2;
  int LeftArrow = Window.Left + 2 + GetSystemMetrics(SM_CXHSCROLL) / 2;
  bool VerticalBar = GetWindowLong(Grid->Handle(), GWL_STYLE) & WS_VSCROLL;
  int RightArrow =
      Window.Right - 2 - (VerticalBar ? GetSystemMetrics(SM_CXVSCROLL) : 0) - GetSystemMetrics(SM_CXHSCROLL) / 2;
  struct TClickCase {
    int From;
    bool Right;
    int To;
  };
  // Column spans from the left of the scrolling bands: 0-80, 80-150, 150-270, 270-350.
  const TClickCase Clicks[] = {{0, true, 80}, {80, true, 150}, {100, true, 150}, {150, false, 80},
                               {100, false, 0}, {0, false, 0}};
  // Right moves to the right edge of the column holding LeftCoord (0→80, 80→150, 100→150). Left
  // moves to the start of the column before it (150→80, 100→0), and 0 stays at 0.
  for (const TClickCase& C : Clicks) {
    SCOPED_TRACE(std::to_string(C.From) + (C.Right ? " right" : " left"));
    Grid->SetLeftCoord(C.From);
    THeadless::Click(C.Right ? RightArrow : LeftArrow, Y);
    Pump();
    EXPECT_EQ(Grid->LeftCoord(), std::min(C.To, Last));
  }
  struct TThumbCase {
    int From;
    int Track;
    int To;
  };
  // Tracking is expected to snap to the right edge of the column holding the track, except that 0
  // is expected when Area plus the track is below half of 350. For example, with Area 60 and track
  // 100, 160 < 175 gives 0; with Area 100 the sum is 200, which gives 150.
  auto Backwards = [&](int T) { return Area + T < 350 / 2; };
  const TThumbCase Thumbs[] = {
      {100, 0, 0},                                       // below 1
      {0, 400, Last},                                    // past the width
      {80, 80, 80},                                      // equal to LeftCoord: nothing
      {0, 100, Backwards(100) ? 0 : 150},                // inside the second column
      {0, 20, Backwards(20) ? 0 : 80},                   // inside the first
  };
  for (const TThumbCase& C : Thumbs) {
    SCOPED_TRACE("thumb at " + std::to_string(C.Track));
    Grid->SetLeftCoord(C.From);
    // Only the position is written, with no redraw, before the tracking message makes the grid
    // read it.
    SCROLLINFO Info{};
    Info.fMask = SIF_POS;
    Info.nPos = C.Track;
    SetScrollInfo(Grid->Handle(), SB_HORZ, &Info, FALSE);
    SendMessage(Grid->Handle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
    EXPECT_EQ(Grid->LeftCoord(), std::min(C.To, Last));
  }
  // Other codes scroll as the tree list does.
  Grid->SetLeftCoord(100);
  // SB_LEFT is not snapped to an edge; from 100 it goes straight to 0.
  SendMessage(Grid->Handle(), WM_HSCROLL, MAKEWPARAM(SB_LEFT, 0), 0);
  EXPECT_EQ(Grid->LeftCoord(), 0);
}

// CM_DESIGNHITTEST answers 1 where the grid takes the mouse at design time. That means a header
// while designing, never a cell, and nothing at all when not designing.
TEST_F(GridClassTest, TheDesignerPassesHeaderPressesAndRunningHeaderDragsToTheGrid) {
  MakeData(3);
  MakeGrid({"Id", "Plain", "Amount"});
  TzvTreeListDrawInfo Info;
  Grid->CalcDrawInfo(Info);
  TRect Header = Info.HeaderCells.at(1).CellRect;
  TRect Rows = Info.RowsRect;
  Grid->FreeDrawInfo(Info);
  TPoint OnHeader{(Header.Left + Header.Right) / 2, (Header.Top + Header.Bottom) / 2};
  TPoint OnCell{OnHeader.X, Rows.Top + 5};
  // Perform delivers the hit test directly, with the client point packed into lParam.
  auto Hit = [&](TPoint P) { return Grid->Perform(CM_DESIGNHITTEST, 0, MAKELPARAM(P.X, P.Y)); };
  EXPECT_EQ(Hit(OnHeader), 0) << "not designing";
  Grid->SetDesigning(true);
  EXPECT_EQ(Hit(OnHeader), 1);
  EXPECT_EQ(Hit(OnCell), 0);
  // While a header is dragged every point belongs to the grid.
  Grid->SetDesigning(false);
  // A real mouse drag from the header's middle, 40 pixels across, puts the grid into header
  // dragging. Designing is turned on only after that, so the cell point answers 1 until the button
  // is released.
  TPoint Start = Grid->ClientToScreen(OnHeader);
  THeadless::MouseMove(Start.X, Start.Y);
  THeadless::MouseDown();
  THeadless::MouseMove(Start.X + 20, Start.Y);
  THeadless::MouseMove(Start.X + 40, Start.Y + 2);
  Pump();
  ASSERT_EQ(Grid->State(), tlsHeaderDragging);
  Grid->SetDesigning(true);
  EXPECT_EQ(Hit(OnCell), 1);
  THeadless::MouseUp();
  Pump();
  EXPECT_EQ(Hit(OnCell), 0);
  Grid->SetDesigning(false);
}

TEST_F(GridClassTest, DraggingANodeOutOfAnEditedRecordPostsItFirst) {
  MakeData(2);
  MakeGrid({"Id", "Plain"});
  Data->Edit();
  Data->FieldByName("Plain")->SetAsString("posted");
  // BeginDrag must post the pending edit and leave browse state. The posted text is then found on
  // the first record after the drag ends.
  Grid->BeginDrag(true);
  EXPECT_EQ(Data->State(), dsBrowse);
  Grid->EndDrag(false);
  Pump();
  Data->First();
  EXPECT_EQ(Data->FieldByName("Plain")->AsString(), "posted");
  // While a record is edited the grid does not scroll by dragging.
  Grid->SetOptionsEx(Grid->OptionsEx() + TzvDBGridOptionsEx{egoDragScroll});
  // Drag scrolling is reported on only while the dataset is not being edited.
  EXPECT_TRUE(Grid->IsDragScroll());
  Data->Edit();
  EXPECT_FALSE(Grid->IsDragScroll());
  Data->Cancel();
}

// Compares GetIndicatorKind for each row state with the expected kind numbers as they stand.
TEST_F(GridClassTest, TheIndicatorShowsTheRecordsState) {
  MakeData(2);
  MakeGrid({"Id", "Plain"});
  // Rows by index: a reload after a cancel makes new nodes.
  Grid->Node(0)->SetFocused(true);
  struct TIndicatorCase {
    const char* Name;
    std::function<void()> Setup;
    int Row;
    bool Selected;
    bool MultiSelect;
    uint8_t Kind;
  };
  // The setups run in order and build on each other: the editing case leaves the dataset in
  // dsEdit, and the inserting case cancels that edit before inserting.
  const TIndicatorCase Cases[] = {
      {"other row", [] {}, 1, false, false, 0},
      {"other row selected", [] {}, 1, true, false, 4},
      {"focused", [] {}, 0, false, false, 1},
      {"focused selected", [] {}, 0, true, false, 1},
      {"focused selected multi", [] {}, 0, true, true, 5},
      {"editing", [&] { Data->Edit(); }, 0, true, true, 2},
      {"inserting", [&] { Data->Cancel(); Data->Insert(); }, 0, true, true, 3},
  };
  for (const TIndicatorCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    C.Setup();
    TzvDBGridOptions O = Grid->Options();
    // Multi-select is set or cleared for each case. Row 0 is focused again each time so the
    // focused cases always test a live node.
    Grid->SetOptions(C.MultiSelect ? O + TzvDBGridOptions{egoMultiSelect} : O - TzvDBGridOptions{egoMultiSelect});
    Grid->Node(0)->SetFocused(true);
    EXPECT_EQ(Grid->GetIndicatorKind(Grid->Node(C.Row), C.Selected), C.Kind);
  }
  // Takes the dataset out of insert state before tear-down.
  Data->Cancel();
}
