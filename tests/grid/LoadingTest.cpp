// The grid's three ways of filling itself, driven as a user would: a form of known size, clicks on rows and
// on the scroll bar, keys and the wheel.

#include <stdexcept>

#include "platform/gdi/Surface.h"

#include "GridFixture.h"
#include "platform/win/Input.h"
#include "platform/win/Paint.h"
#include "platform/win/Window.h"

namespace {

class LoadingTest : public GridTest {
 protected:
  // "Data": Id 1..Rows, Plain "plainN", Needed (required).
  void MakeRows(int Rows) {
    // The dataset is owned by Form. Its fields exist only once it is open, which is why Required
    // is set after Open.
    Data = New<TMemDataSet>(Form);
    Data->SetName("Data");
    Data->FieldDefs()->Add("Id", ftInteger);
    Data->FieldDefs()->Add("Plain", ftString, 20);
    Data->FieldDefs()->Add("Needed", ftString, 10);
    Data->Open();
    Data->FieldByName("Needed")->SetRequired(true);
    for (int R = 1; R <= Rows; ++R) {
      Data->Append();
      Data->FieldByName("Id")->SetAsInteger(R);
      Data->FieldByName("Plain")->SetAsString("plain" + std::to_string(R));
      Data->FieldByName("Needed")->SetAsString("n");
      Data->Post();
    }
    // Back at the first record, so the grid opens on Id 1.
    Data->First();
    Source = New<TDataSource>(Form);
    Source->SetName("DS1");
    Source->SetDataSet(Data);
  }
  // A grid of Width x Height on Rows records, in the mode Options and PartialLoad give.
  void MakeModeGrid(int Rows, TzvDBGridOptions Options, bool Partial, int Height = 200) {
    // The grid is freed before the source and dataset it is bound to.
    for (TComponent* Old : std::initializer_list<TComponent*>{Grid, Source, Data, Kinds})
      if (Old) Old->Free();
    // The pointers are nulled so a later call does not free these objects a second time.
    Grid = nullptr, Source = nullptr, Data = nullptr, Kinds = nullptr;
    MakeRows(Rows);
    Grid = New<TTestGrid>(Form);
    Grid->SetName("Grid1");
    Grid->SetBounds(0, 0, 400, Height);
    Grid->SetParent(Form);
    // The options and PartialLoad are set before DataSource, so the first load already runs in the
    // chosen mode.
    Grid->SetOptions(Options);
    Grid->SetPartialLoad(Partial);
    AddColumn("Id");
    AddColumn("Plain");
    Grid->SetKeyField("Id");
    Grid->SetDataSource(Source);
    Grid->SetFocus();
    Pump();
  }
  // The height of row 0, used to turn the rows area into a row count.
  int RowHeight() { return Grid->CalcRowHeight(Grid->Items(0)); }
  int RowsArea() {
    TRect Rows;
    Grid->GetRowsRect(Rows);
    return Rows.Height();
  }
  TPoint RowPoint(TzvTreeListNode* Node) {
    TRect R;
    Grid->GetNodeRect(Node, R);
    // A point 40 px in from the row's left edge, at mid height.
    return Grid->ClientToScreen({R.Left + 40, (R.Top + R.Bottom) / 2});
  }
  void ClickRow(TzvTreeListNode* Node) {
    TPoint P = RowPoint(Node);
    THeadless::Click(P.X, P.Y);
    Pump();
  }
  int CurrentId() { return Data->FieldByName("Id")->AsInteger(); }
  static TzvDBGridOptions Navigating() { return DefaultGridOptions + TzvDBGridOptions{egoCanNavigation}; }
};

TEST_F(LoadingTest, TheModeFollowsTheLinkTheLoadAllOptionAndPartialLoad) {
  struct TModeCase {
    bool Active;
    bool LoadAll;
    bool Partial;
    bool Buffer, PartialMode, LoadAllMode;
  };
  // egoLoadAllRecords wins over PartialLoad, and buffer mode applies only when neither is set. The
  // dataset being open or closed does not change the mode.
  const TModeCase Cases[] = {
      {true, false, false, true, false, false},  {true, false, true, false, true, false},
      {true, true, false, false, false, true},   {true, true, true, false, false, true},
      {false, false, false, true, false, false}, {false, false, true, false, true, false},
      {false, true, false, false, false, true},
  };
  for (const TModeCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Active ? "active" : "inactive") + (C.LoadAll ? " load-all" : "") +
                 (C.Partial ? " partial" : ""));
    TzvDBGridOptions O = Navigating();
    if (C.LoadAll) O.Include(egoLoadAllRecords);
    MakeModeGrid(5, O, C.Partial);
    // Closing after the grid is built shows that the mode comes from the options, not from the
    // data.
    if (!C.Active) Data->Close();
    EXPECT_EQ(Grid->IsBufferMode(), C.Buffer);
    EXPECT_EQ(Grid->IsPartialMode(), C.PartialMode);
    EXPECT_EQ(Grid->IsLoadAllMode(), C.LoadAllMode);
    Grid->Free();
    Grid = nullptr;
  }
}

TEST_F(LoadingTest, EachSetterThatChangesTheModeReloadsOnce) {
  MakeModeGrid(20, Navigating(), false);
  int Cleared = 0, Regrouped = 0;
  Grid->OnClearNodeData = [&](TObject*) { ++Cleared; };
  Grid->OnReloadGroupList = [&](TObject*) { ++Regrouped; };
  struct TStep {
    const char* Name;
    std::function<void()> Act;
    int Count;  // root nodes afterwards
  };
  const TStep Steps[] = {
      {"load-all on", [&] { Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoLoadAllRecords}); }, 20},
      {"load-all off", [&] { Grid->SetOptions(Grid->Options() - TzvDBGridOptions{egoLoadAllRecords}); }, -1},
      {"partial on", [&] { Grid->SetPartialLoad(true); }, 20},
      {"partial off", [&] { Grid->SetPartialLoad(false); }, -1},
  };
  for (const TStep& S : Steps) {
    SCOPED_TRACE(S.Name);
    Cleared = Regrouped = 0;
    S.Act();
    Pump();
    EXPECT_LE(Cleared + Regrouped, 1) << "one reload";
    // Entering load-all or partial mode requires one reload, seen as either the clear or the
    // regroup event.
    EXPECT_GE(Cleared + Regrouped, Grid->IsBufferMode() ? 0 : 1);
    if (S.Count >= 0) {
      EXPECT_EQ(Grid->Count(), S.Count);
    }
  }
}

// ---- record-buffer mode ----

TEST_F(LoadingTest, RecordBufferRowsFollowTheWindowHeightAndReadTheirOwnRecords) {
  MakeModeGrid(50, Navigating(), false);
  int H = RowHeight();
  ASSERT_GT(H, 0);
  for (int Height : {200, 120, 333, 200}) {
    SCOPED_TRACE(Height);
    Grid->SetHeight(Height);
    Pump();
    // Only whole rows count: a rows area of 180 with a row height of 18 gives 10 rows.
    int Full = RowsArea() / H;
    EXPECT_EQ(Grid->Count(), Full);
    EXPECT_EQ(Grid->DataLink()->BufferCount(), Full);
    EXPECT_EQ(Grid->GetVisibleRowCount(), Full);
    for (int I = 0; I < Grid->Count(); ++I)
      EXPECT_EQ(Grid->GetNodeText(Grid->Items(I), 0), std::to_string(I + 1)) << "row " << I;
  }
  // A custom draw handler reads each row's own record.
  std::vector<std::string> Drawn;
  // The handler reads the dataset's current field, so it sees plain1 and plain3 only if the grid
  // moves the dataset to each row's record while drawing.
  Grid->OnCustomDraw = [&](TObject*, TCanvas*, TRect, TzvTreeListNode*, TzvDBTreeListColumn* Column,
                           const std::string&, TFont*, int&, bool, bool, bool&) {
    if (Column && Column->FieldName() == "Plain") Drawn.push_back(Data->FieldByName("Plain")->AsString());
  };
  Grid->Invalidate();
  Pump();
  ASSERT_GE(Drawn.size(), size_t(3));
  EXPECT_EQ(Drawn[0], "plain1");
  EXPECT_EQ(Drawn[2], "plain3");
  EXPECT_EQ(CurrentId(), 1) << "reading rows leaves the current record";
}

TEST_F(LoadingTest, AnEmptyTableShowsOneEmptyRecordBufferRow) {
  MakeModeGrid(0, Navigating(), false);
  // Even with no records the grid keeps one row, and its text is empty.
  EXPECT_EQ(Grid->Count(), 1);
  EXPECT_EQ(Grid->GetNodeText(Grid->Items(0), 0), "");
}

TEST_F(LoadingTest, RecordBufferScrollBarReportsPositionsSequencedOrFiltered) {
  MakeModeGrid(40, Navigating(), false);
  int Page = Grid->GetVisibleRowCount();
  struct TPosCase {
    bool Filtered;
    std::function<void()> Move;
    int Min, Max, Page, Pos;
  };
  // Unfiltered, the position is the record number (MoveBy(10) from 1 gives 11) in a range of 1 to
  // 40+Page-1. Filtered, the range is 0 to 4 with no page: 0 at the first record, 2 in between, 4
  // at the last.
  const TPosCase Cases[] = {
      {false, [&] { Data->First(); }, 1, 40 + Page - 1, Page, 1},
      {false, [&] { Data->MoveBy(10); }, 1, 40 + Page - 1, Page, 11},
      {false, [&] { Data->Last(); }, 1, 40 + Page - 1, Page, 40},
      {true, [&] { Data->First(); }, 0, 4, 0, 0},
      {true, [&] { Data->MoveBy(10); }, 0, 4, 0, 2},
      {true, [&] { Data->Last(); }, 0, 4, 0, 4},
  };
  for (const TPosCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Filtered ? "filtered " : "") + std::to_string(C.Pos));
    if (C.Filtered && !Data->Filtered()) {
      // A filter that accepts every record still makes the dataset filtered, which is enough to
      // switch the scroll bar to the coarse positions.
      Data->OnFilterRecord = [](TDataSet*, bool& Accept) { Accept = true; };
      Data->SetFiltered(true);
    }
    C.Move();
    Pump();
    SCROLLINFO Info{};
    Info.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(Grid->Handle(), SB_VERT, &Info));
    EXPECT_EQ(Info.nMin, C.Min);
    EXPECT_EQ(Info.nMax, C.Max);
    EXPECT_EQ(int(Info.nPage), C.Page);
    EXPECT_EQ(Info.nPos, C.Pos);
  }
}

TEST_F(LoadingTest, RecordBufferScrollBarClicksMoveTheDataset) {
  MakeModeGrid(60, Navigating(), false);
  int Page = Grid->GetVisibleRowCount();
  TRect Window;
  GetWindowRect(Grid->Handle(), &Window);
  // This is the middle of the vertical bar; the 2 px allow for the window border that
  // GetWindowRect includes.
  int X = Window.Right - 2 - GetSystemMetrics(SM_CXVSCROLL) / 2;
  // A horizontal bar, when there is one, raises the bottom of the vertical bar.
  int HBar = (GetWindowLong(Grid->Handle(), GWL_STYLE) & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0;
  int UpArrow = Window.Top + 2 + GetSystemMetrics(SM_CYVSCROLL) / 2;
  int DownArrow = Window.Bottom - 2 - HBar - GetSystemMetrics(SM_CYVSCROLL) / 2;
  // This point is in the track just above the down arrow and below the thumb, so a click there
  // pages down.
  int LowerTrack = DownArrow - GetSystemMetrics(SM_CYVSCROLL) - 2;
  struct TClick {
    const char* Name;
    int Y;
    int Id;      // current record afterwards
    int TopId;   // the record in the top row
  };
  // After a line down the top row is Id 2, so the current record lands on the bottom row, Page+1.
  // A TopId of 0 means the top row is not checked.
  const TClick Clicks[] = {
      {"line down at the top", DownArrow, Page + 1, 2},
      {"line up", UpArrow, 1, 1},
      {"line up at the first", UpArrow, 1, 1},
      {"page down", LowerTrack, 1 + Page, 0},
      {"page down again", LowerTrack, 1 + 2 * Page, 0},
  };
  for (const TClick& C : Clicks) {
    SCOPED_TRACE(C.Name);
    THeadless::Click(X, C.Y);
    Pump();
    EXPECT_EQ(CurrentId(), C.Id);
    if (C.TopId) {
      EXPECT_EQ(Grid->GetNodeText(Grid->Items(0), 0), std::to_string(C.TopId));
    }
    // The focused node is the row the data link's active record sits in.
    EXPECT_EQ(Grid->Items(Grid->DataLink()->ActiveRecord()), Grid->FocusedNode()) << "the focus follows";
  }
  // Dragging the thumb to the bottom reaches the last record; back to the top, the first.
  SCROLLINFO Info{};
  Info.fMask = SIF_ALL;
  GetScrollInfo(Grid->Handle(), SB_VERT, &Info);
  // The thumb's offset is its position's share of the range times the track length, plus 3 px so
  // the press lands inside the thumb.
  int Track = DownArrow - UpArrow - 2 * GetSystemMetrics(SM_CYVSCROLL);
  int ThumbY = UpArrow + GetSystemMetrics(SM_CYVSCROLL) / 2 + 2 +
               int(double(Info.nPos - Info.nMin) / double(Info.nMax - Info.nMin + 1) * Track) + 3;
  THeadless::MouseMove(X, ThumbY);
  THeadless::MouseDown();
  // The thumb is dragged well past the down arrow, to the bottom.
  THeadless::MouseMove(X, DownArrow + 40);
  THeadless::MouseUp();
  Pump();
  EXPECT_EQ(CurrentId(), 60);
  EXPECT_TRUE(Data->Eof() || Grid->IsLastNode(Grid->FocusedNode()));
}

TEST_F(LoadingTest, ClickingARecordBufferRowMovesTheDatasetThere) {
  MakeModeGrid(30, Navigating(), false);
  ClickRow(Grid->Items(3));
  EXPECT_EQ(CurrentId(), 4);
  EXPECT_EQ(Grid->FocusedNode(), Grid->Items(3));
  THeadless::KeyPress(VK_DOWN);
  Pump();
  EXPECT_EQ(CurrentId(), 5);
  EXPECT_EQ(Grid->FocusedNode(), Grid->Items(4));
}

TEST_F(LoadingTest, ScrollingRecordBufferRowsComposesWhatAFullRepaintShows) {
  MakeModeGrid(60, Navigating(), false);
  int Page = Grid->GetVisibleRowCount();
  // Page+2 presses of Down move the current record past the first page, so the moves below scroll
  // the rows.
  for (int I = 0; I < Page + 2; ++I) {
    THeadless::KeyPress(VK_DOWN);
    Pump();
  }
  // The moves are one line down, a page back, then three lines.
  for (auto Move : {+1, -Page, +3}) {
    SCOPED_TRACE(Move);
    Data->MoveBy(Move);
    Pump();
    auto Scrolled = THeadless::WindowScreenshot(Grid->Handle());
    Grid->Invalidate();
    Pump();
    auto Full = THeadless::WindowScreenshot(Grid->Handle());
    ASSERT_TRUE(Scrolled && Full);
    ASSERT_EQ(Scrolled->Width(), Full->Width());
    ASSERT_EQ(Scrolled->Height(), Full->Height());
    int Differing = 0;
    for (int Y = 0; Y < Full->Height(); ++Y)
      for (int X = 0; X < Full->Width(); ++X) Differing += Scrolled->Pixel(X, Y) != Full->Pixel(X, Y);
    EXPECT_EQ(Differing, 0) << "the scrolled window differs from a full repaint";
  }
}

// ---- partial load ----

TEST_F(LoadingTest, APartialLoadReadsAWindowAroundTheCurrentRecord) {
  struct TWindowCase {
    int BufferCount;
    int RowsPerPage;  // rows area / row height + 1 is the page
    int Current;      // current record's Id before the load
    int Back, Forward;
    bool FirstReached, LastReached;
  };
  // Buffer 100, page 9, at 500: 451 to 550. At 20: only 20 back are available, so 80 go forward.
  // At 990: only 10 remain forward. A 29-row page gives 150 and a buffer of 10 gives 50, so the
  // window can exceed the buffer count.
  const TWindowCase Cases[] = {
      {100, 9, 500, 50, 50, false, false},  {100, 9, 20, 20, 80, true, false},
      {100, 9, 990, 50, 10, false, true},   {100, 29, 500, 75, 75, false, false},
      {10, 9, 500, 25, 25, false, false},
  };
  for (const TWindowCase& C : Cases) {
    SCOPED_TRACE(std::to_string(C.BufferCount) + " x " + std::to_string(C.RowsPerPage) + " at " +
                 std::to_string(C.Current));
    MakeModeGrid(1000, Navigating(), true);
    int H = RowHeight();
    // The rows area holds RowsPerPage full rows plus half a row; with H 18 and 9 rows, that is
    // 171.
    Grid->SetHeight(Grid->Height() - RowsArea() + C.RowsPerPage * H + H / 2);
    Grid->SetPartialLoadBufferCount(C.BufferCount);
    Data->Locate("Id", C.Current, {});
    Pump();
    Grid->PartialLoadRecords(0, 0, false);
    ASSERT_EQ(Grid->Count(), C.Back + C.Forward);
    // The first key is Current-Back+1, for example 500-50+1 = 451.
    EXPECT_EQ(Grid->Node(0)->Key(), Variant(C.Current - C.Back + 1));
    for (int I = 1; I < Grid->Count(); ++I)
      ASSERT_EQ(Grid->Node(I)->RecordIndex(), Grid->Node(I - 1)->RecordIndex() + 1);
    EXPECT_EQ(Grid->FirstRecordReached(), C.FirstReached);
    EXPECT_EQ(Grid->LastRecordReached(), C.LastReached);
    EXPECT_EQ(CurrentId(), C.Current) << "the dataset stays on its record";
    EXPECT_EQ(static_cast<TzvDBGridNode*>(Grid->FocusedNode())->Key(), Variant(C.Current));
    Grid->Free();
    Grid = nullptr;
  }
}

TEST_F(LoadingTest, AnEmptyTableReachesBothEndsInPartialLoad) {
  MakeModeGrid(0, Navigating(), true);
  EXPECT_EQ(Grid->Count(), 0);
  EXPECT_TRUE(Grid->FirstRecordReached());
  EXPECT_TRUE(Grid->LastRecordReached());
}

TEST_F(LoadingTest, ScrollingNearTheWindowsEndLoadsTheNextRecords) {
  // The window is 451 to 550. Page Down is pressed at most 20 times until the window grows at its
  // end, and the new node is key 551.
  MakeModeGrid(1000, Navigating(), true);
  Grid->SetPartialLoadBufferCount(100);
  Data->Locate("Id", 500, {});
  Pump();
  Grid->PartialLoadRecords(0, 0, false);
  Pump();
  ASSERT_EQ(Grid->Count(), 100);
  int Last = Grid->Node(99)->RecordIndex();
  // Page Down until the window grows at its end; the indexes continue.
  for (int I = 0; I < 20 && Grid->Count() == 100; ++I) {
    THeadless::KeyPress(VK_NEXT);
    Pump();
  }
  ASSERT_GT(Grid->Count(), 100);
  EXPECT_EQ(Grid->Node(100)->RecordIndex(), Last + 1);
  EXPECT_EQ(Grid->Node(100)->Key(), Variant(551));
  EXPECT_EQ(static_cast<TzvDBGridNode*>(Grid->FocusedNode())->Key(), Variant(CurrentId()));
  // The wheel near the start loads the records before the window, numbered downwards.
  int Before = Grid->Count();
  int First = Grid->Node(0)->RecordIndex();
  // Wheel-up at the top row asks for records before the window.
  Grid->SetTopVisibleIndex(0);
  Pump();
  for (int I = 0; I < 5 && Grid->Count() == Before; ++I) {
    TPoint P = RowPoint(Grid->TopVisibleNode());
    THeadless::MouseMove(P.X, P.Y);
    THeadless::Wheel(120);
    Pump();
  }
  ASSERT_GT(Grid->Count(), Before);
  int Added = Grid->Count() - Before;
  // The new nodes go in at the front with falling indexes; with Added 50, node 0 is key 401.
  EXPECT_EQ(Grid->Node(Added)->RecordIndex(), First);
  EXPECT_EQ(Grid->Node(Added - 1)->RecordIndex(), First - 1);
  EXPECT_EQ(Grid->Node(0)->Key(), Variant(451 - Added));
}

TEST_F(LoadingTest, ThePartialTopModesPlaceTheCurrentRow) {
  MakeModeGrid(1000, Navigating(), true);
  Data->Locate("Id", 500, {});
  Pump();
  int Full = Grid->PageRowCount();
  struct TTopCase {
    int Mode;
    int Row;  // the current record's row on screen
  };
  // Mode 1 puts the current row at the top; mode 2 puts it on the last full row.
  for (TTopCase C : {TTopCase{1, 0}, TTopCase{2, Full - 1}}) {
    SCOPED_TRACE(C.Mode);
    Grid->PartialLoadRecords(0, C.Mode, false);
    Pump();
    EXPECT_EQ(Grid->FocusedVisibleIndex() - Grid->TopVisibleIndex(), C.Row);
  }
  // Mode 0 keeps the row where it was.
  Grid->SetTopVisibleIndex(Grid->FocusedVisibleIndex() - 3);
  Pump();
  Grid->PartialLoadRecords(0, 0, false);
  Pump();
  EXPECT_EQ(Grid->FocusedVisibleIndex() - Grid->TopVisibleIndex(), 3);
  // Mode 3 reads everything.
  Grid->PartialLoadRecords(3, 0, false);
  EXPECT_EQ(Grid->Count(), 1000);
  EXPECT_EQ(static_cast<TzvDBGridNode*>(Grid->FocusedNode())->Key(), Variant(500));
}

// ---- load-all ----

TEST_F(LoadingTest, LoadAllReadsEveryRecordInOrderAndKeepsTheTopRowAcrossARefresh) {
  MakeModeGrid(60, Navigating() + TzvDBGridOptions{egoLoadAllRecords}, false);
  ASSERT_EQ(Grid->Count(), 60);
  for (int I = 0; I < 60; ++I) {
    ASSERT_EQ(Grid->Node(I)->RecordIndex(), I);
    ASSERT_EQ(Grid->Node(I)->Key(), Variant(I + 1));
  }
  EXPECT_EQ(Grid->RecordCount(), 60);
  // A locate from code refreshes every node; the top row stays, the focus goes to the record.
  Grid->SetTopVisibleIndex(17);
  Pump();
  MarkRoots(Grid);
  Data->Locate("Id", 20, {});
  Pump();
  EXPECT_EQ(MarkedRoots(Grid), 0) << "the nodes were made again";
  EXPECT_EQ(static_cast<TzvDBGridNode*>(Grid->TopVisibleNode())->Key(), Variant(18));
  EXPECT_EQ(static_cast<TzvDBGridNode*>(Grid->FocusedNode())->Key(), Variant(20));
}

TEST_F(LoadingTest, AnUnknownKeyFieldLoadsNothingWhenNavigating) {
  // With navigation, an unknown key field loads nothing; without navigation, RefreshAll loads
  // every record.
  MakeModeGrid(10, Navigating() + TzvDBGridOptions{egoLoadAllRecords}, false);
  Grid->SetKeyField("Nope");
  EXPECT_EQ(Grid->Count(), 0);
  Grid->SetOptions(Grid->Options() - TzvDBGridOptions{egoCanNavigation});
  Grid->RefreshAll();
  EXPECT_EQ(Grid->Count(), 10) << "without navigation no key is needed";
}

TEST_F(LoadingTest, LoadAllFiresItsEventsInOrderAndRestoresEverythingWhenAHandlerRaises) {
  MakeModeGrid(10, Navigating() + TzvDBGridOptions{egoLoadAllRecords, egoShowHourGlass}, false);
  Data->Locate("Id", 4, {});
  Pump();
  std::vector<std::string> Events;
  Grid->OnClearNodeData = [&](TObject*) { Events.push_back("clear"); };
  Grid->OnSummaryBegin = [&](TObject*) { Events.push_back("summary"); };
  TCursor Seen = crDefault;
  bool Raise = false;
  Grid->OnRefreshNodeData = [&](TObject*, TzvTreeListNode*) {
    // Clear and summary are already recorded, so only the first node event is kept.
    if (Events.size() < 3) Events.push_back("node");
    Seen = Screen->Cursor();
    // The handler throws when it runs with five nodes in the grid.
    if (Raise && Grid->Count() == 5) throw std::runtime_error("stop");
  };
  Grid->OnReloadGroupList = [&](TObject*) { Events.push_back("groups"); };
  Grid->ReloadAll();
  EXPECT_EQ(Events, (std::vector<std::string>{"clear", "summary", "node", "groups"}));
  EXPECT_EQ(Seen, crHourGlass);
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_EQ(CurrentId(), 4);
  Raise = true;
  // After the throw, the cursor, reading flag, controls, bookmark and lock count are all back as
  // they were.
  EXPECT_THROW(Grid->RefreshAll(), std::runtime_error);
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_FALSE(Grid->ReadingRecords());
  EXPECT_FALSE(Data->ControlsDisabled());
  EXPECT_EQ(CurrentId(), 4) << "the bookmark comes back";
  EXPECT_EQ(Grid->LockCount(), 0);
}

// ---- loads never drop typed values ----

TEST_F(LoadingTest, ALoadPostsAnEditFirstAndAFailingPostChangesNothing) {
  MakeModeGrid(1000, Navigating(), true);
  Grid->SetPartialLoadBufferCount(100);
  Data->Locate("Id", 500, {});
  Pump();
  Grid->PartialLoadRecords(0, 0, false);
  // A changed field is posted, then the window loads once.
  Data->Edit();
  Data->FieldByName("Plain")->SetAsString("typed");
  // The changed field is posted before the load, so the focused node shows "typed".
  Grid->PartialLoadRecords(1, 0, false);
  EXPECT_EQ(Data->State(), dsBrowse);
  EXPECT_EQ(Data->FieldByName("Plain")->AsString(), "typed");
  EXPECT_EQ(Grid->Count(), 200) << "one window read";
  EXPECT_EQ(Grid->GetNodeText(Grid->FocusedNode(), 1), "typed");
  // An untouched edit is cancelled.
  Data->Edit();
  // An edit with no changes is cancelled, not posted.
  Grid->PartialLoadRecords(0, 0, false);
  EXPECT_EQ(Data->State(), dsBrowse);
  // A required field emptied: the post fails and nothing changes.
  TzvTreeListNode* Focused = Grid->FocusedNode();
  int Count = Grid->Count();
  Data->Edit();
  // Needed is required, so clearing it makes the post throw. The load never starts: the state,
  // focus and node count are unchanged.
  Data->FieldByName("Needed")->Clear();
  EXPECT_THROW(Grid->PartialLoadRecords(0, 0, false), EDatabaseError);
  EXPECT_EQ(Data->State(), dsEdit);
  EXPECT_EQ(Grid->FocusedNode(), Focused);
  EXPECT_EQ(Grid->Count(), Count);
  EXPECT_FALSE(Grid->ReadingRecords());
  // Cancelling returns the dataset to browse.
  Data->Cancel();
}

}  // namespace
