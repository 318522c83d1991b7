// Multi-selection: kept by bookmark in record-buffer mode while the rows scroll, by key or bookmark across
// reloads, ranges in every mode, the record runs that Shift with page keys selects, and the list's upkeep.

#include <algorithm>
#include <map>

#include "RecordGridFixture.h"
#include "platform/win/Window.h"
#include "support/HeapPeak.h"

namespace {

class SelectionTest : public RecordGridTest {
 protected:
  // The vertical scroll bar's arrows and track, in screen coordinates.
  struct TBar {
    int X, UpperTrack, LowerTrack;
  };
  TBar ScrollBar() {
    TRect Window;
    GetWindowRect(Grid->Handle(), &Window);
    int HBar = (GetWindowLong(Grid->Handle(), GWL_STYLE) & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0;
    int Arrow = GetSystemMetrics(SM_CYVSCROLL);
    return {Window.Right - 2 - GetSystemMetrics(SM_CXVSCROLL) / 2, Window.Top + 2 + Arrow + 2,
            Window.Bottom - 2 - HBar - Arrow - 2};
  }
  // The Ids of the rows shown selected.
  std::vector<int> SelectedRows() {
    std::vector<int> Ids;
    for (int I = 0; I < Grid->Count(); ++I)
      if (Grid->Items(I)->Selected()) Ids.push_back(std::stoi(Grid->GetNodeText(Grid->Items(I), 0)));
    return Ids;
  }
  TzvTreeListNode* RowOf(int Id) {
    for (TzvTreeListNode* N = Grid->GetFirstNode(); N; N = N->GetNext())
      if (Grid->GetNodeText(N, 0) == std::to_string(Id)) return N;
    return nullptr;
  }
  static std::vector<int> Sorted(std::vector<int> V) {
    std::sort(V.begin(), V.end());
    return V;
  }
};

TEST_F(SelectionTest, RecordBufferSelectionOutlivesItsRowsWhileScrollingFarAndBack) {
  MakeRecords(100);
  MakeRecordGrid(true);
  ASSERT_TRUE(Grid->IsBufferMode());
  ClickRow(Grid->Items(1));
  ClickRow(Grid->Items(3), THeadless::Ctrl);
  EXPECT_EQ(SelectedIds(), (std::vector<int>{2, 4}));
  EXPECT_EQ(SelectedRows(), (std::vector<int>{2, 4}));
  TBar Bar = ScrollBar();
  for (int I = 0; I < 5; ++I) THeadless::Click(Bar.X, Bar.LowerTrack);
  Pump();
  EXPECT_GT(CurrentId(), 30);
  EXPECT_EQ(Grid->GetSelectedCount(), 2);
  EXPECT_EQ(SelectedRows(), std::vector<int>{});
  for (int I = 0; I < 8; ++I) THeadless::Click(Bar.X, Bar.UpperTrack);
  Pump();
  EXPECT_EQ(CurrentId(), 1);
  EXPECT_EQ(Grid->GetSelectedCount(), 2);
  EXPECT_EQ(SelectedRows(), (std::vector<int>{2, 4}));
  // A second Ctrl+click takes a record out again.
  ClickRow(Grid->Items(1), THeadless::Ctrl);
  EXPECT_EQ(SelectedIds(), (std::vector<int>{4}));
}

TEST_F(SelectionTest, AReloadKeepsTheRecordsThatSurviveByKeyOrBookmark) {
  for (bool Bookmarks : {false, true}) {
    SCOPED_TRACE(Bookmarks ? "by bookmark" : "by key");
    MakeRecords(10);
    MakeRecordGrid();
    Grid->SetUseBookmarks(Bookmarks);
    ClickRow(RowOf(2));
    ClickRow(RowOf(5), THeadless::Ctrl);
    ClickRow(RowOf(7), THeadless::Ctrl);
    ASSERT_EQ(Sorted(SelectedIds()), (std::vector<int>{2, 5, 7}));
    // Another record's change and a delete both reload every node.
    Data->Locate("Id", Variant(3), {});
    Data->Edit();
    Data->FieldByName("Grp")->SetAsString("Z");
    Data->Post();
    Pump();
    EXPECT_EQ(Sorted(SelectedIds()), (std::vector<int>{2, 5, 7}));
    Data->Locate("Id", Variant(5), {});
    Data->Delete();
    Pump();
    EXPECT_EQ(Sorted(SelectedIds()), (std::vector<int>{2, 7}));
    for (int I = 0; I < Grid->GetSelectedCount(); ++I) {
      TzvTreeListNode* N = Grid->GetSelectedNode(I);
      ASSERT_NE(N, nullptr);
      EXPECT_TRUE(N->Selected());
    }
    EXPECT_TRUE(RowOf(2)->Selected());
    EXPECT_FALSE(RowOf(3)->Selected());
    Grid->Free();
    Grid = nullptr;
    Source->Free();
    Data->Free();
  }
}

TEST_F(SelectionTest, ShiftClickSelectsTheRangeInEveryMode) {
  struct TCase {
    const char* Name;
    bool Buffer, Partial, Bookmarks;
  };
  const TCase Cases[] = {{"load-all by bookmark", false, false, true},
                         {"load-all by node", false, false, false},
                         {"partial load", true, true, true}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    MakeRecords(150);
    MakeRecordGrid(C.Buffer, 300);
    Grid->SetUseBookmarks(C.Bookmarks);
    Grid->SetPartialLoad(C.Partial);
    Pump();
    ClickRow(RowOf(2));
    ClickRow(RowOf(5), THeadless::Shift);
    EXPECT_EQ(Sorted(SelectedIds()), (std::vector<int>{2, 3, 4, 5}));
    EXPECT_EQ(CurrentId(), 5);
    // Back up to the anchor's other side.
    ClickRow(RowOf(1), THeadless::Shift);
    EXPECT_EQ(Sorted(SelectedIds()), (std::vector<int>{1, 2}));
    Grid->Free();
    Grid = nullptr;
    Source->Free();
    Data->Free();
  }
}

TEST_F(SelectionTest, APartialLoadReachesBackToTheSelectedRecordsAndToARangesAnchor) {
  MakeRecords(400);
  MakeRecordGrid(true);
  Grid->SetPartialLoad(true);
  Pump();
  ClickRow(RowOf(2));
  ClickRow(RowOf(5), THeadless::Ctrl);
  ASSERT_EQ(SelectedIds(), (std::vector<int>{2, 5}));
  // Far past the loaded window: the new window takes in the selected records again, with their rows.
  ASSERT_TRUE(Data->Locate("Id", Variant(390), {}));
  Pump();
  ASSERT_NE(RowOf(390), nullptr);
  ASSERT_NE(RowOf(2), nullptr);
  EXPECT_TRUE(RowOf(2)->Selected());
  EXPECT_TRUE(RowOf(5)->Selected());
  EXPECT_FALSE(RowOf(3)->Selected());
  ASSERT_EQ(Grid->GetSelectedCount(), 2);
  EXPECT_EQ(Grid->GetSelectedNode(0), RowOf(2));
  EXPECT_EQ(Grid->GetSelectedNode(1), RowOf(5));
  EXPECT_EQ(CurrentId(), 390);
  // After the window: its usual share of records beyond the current one.
  EXPECT_NE(RowOf(400), nullptr);

  Grid->Free();
  Grid = nullptr;
  Source->Free();
  Data->Free();

  // A Shift+click far below the anchor reloads around the clicked record; the window reaches back to the
  // anchor, so that every record between is selected.
  MakeRecords(400);
  MakeRecordGrid(true);
  Grid->SetPartialLoad(true);
  Pump();
  ClickRow(RowOf(3));
  TBar Bar = ScrollBar();
  // Paging down with the scroll bar loads more records as it goes; the focus stays on the anchor.
  auto Shown = [&](int Id) {
    int Row = RowOf(Id) ? Grid->GetVisibleIndex(RowOf(Id)) - Grid->TopVisibleIndex() : -1;
    return Row >= 0 && Row < Grid->GetVisibleRowCount();
  };
  for (int I = 0; I < 60 && !Shown(200); ++I) {
    THeadless::Click(Bar.X, Bar.LowerTrack);
    Pump();
  }
  ASSERT_TRUE(Shown(200));
  ASSERT_EQ(CurrentId(), 3);
  ClickRow(RowOf(200), THeadless::Shift);
  EXPECT_EQ(CurrentId(), 200);
  std::vector<int> Range;
  for (int Id = 3; Id <= 200; ++Id) Range.push_back(Id);
  EXPECT_EQ(SelectedIds(), Range);
  ASSERT_NE(RowOf(3), nullptr);
  EXPECT_TRUE(RowOf(3)->Selected() && RowOf(100)->Selected() && RowOf(200)->Selected());
}

TEST_F(SelectionTest, RecordRunsFromTheAnchorAsShiftWithPageKeysAsks) {
  MakeRecords(50);
  MakeRecordGrid(true);
  ClickRow(Grid->Items(2));
  ASSERT_EQ(CurrentId(), 3);
  struct TStep {
    bool Backward;
    int Count;
    int First, Last, Current;
  };
  const TStep Steps[] = {{false, 4, 3, 7, 7}, {true, 0, 1, 3, 1}, {false, 0, 3, 50, 50}, {true, 2, 3, 48, 48},
                         {true, 46, 2, 3, 2}};
  for (const TStep& S : Steps) {
    SCOPED_TRACE(std::to_string(S.Backward) + " " + std::to_string(S.Count));
    Grid->SelectRecords(S.Backward, S.Count);
    std::vector<int> Expected;
    for (int Id = S.First; Id <= S.Last; ++Id) Expected.push_back(Id);
    EXPECT_EQ(SelectedIds(), Expected);
    EXPECT_EQ(CurrentId(), S.Current);
    EXPECT_TRUE(Grid->SelectionExtended());
    EXPECT_TRUE(Grid->FocusedNode()->Selected());
  }
  Grid->ClearSelection();
  EXPECT_FALSE(Grid->SelectionExtended());
  EXPECT_EQ(Grid->GetSelectedCount(), 0);
  // A range of rows (the mouse has none here: the anchor is a bookmark) is the rows in visible order.
  Grid->SelectRange(Grid->Items(3), Grid->Items(1));
  EXPECT_EQ(SelectedIds().size(), 3u);
  EXPECT_TRUE(Grid->Items(1)->Selected() && Grid->Items(2)->Selected() && Grid->Items(3)->Selected());
}

TEST_F(SelectionTest, TheListDropsRepeatsAndItsSearchCacheFollowsChanges) {
  MakeRecords(6);
  MakeRecordGrid();
  auto Mark = [&](int Id) {
    Data->Locate("Id", Variant(Id), {});
    return Data->Bookmark();
  };
  std::string B2 = Mark(2), B4 = Mark(4);
  int Index = -1;
  EXPECT_FALSE(Grid->FindBookmark(B4, Index));
  EXPECT_EQ(Index, 0);
  ClickRow(RowOf(4));
  // A stale cache would answer "not found" here.
  EXPECT_TRUE(Grid->FindBookmark(B4, Index));
  EXPECT_EQ(Index, 0);
  EXPECT_FALSE(Grid->FindBookmark(B2, Index));
  EXPECT_EQ(Index, 0);
  Grid->ClearSelection();
  Grid->AddSelectionEntry(B2, RowOf(2));
  Grid->AddSelectionEntry(B2, RowOf(2));
  Grid->AddSelectionEntry(B4, RowOf(4));
  Grid->AddSelectionEntry(B4, RowOf(3));
  Grid->CompactSelection(false);
  ASSERT_EQ(Grid->GetSelectedCount(), 2);
  EXPECT_EQ(Grid->GetSelectedNode(0), RowOf(2));
  EXPECT_EQ(Grid->GetSelectedNode(1), RowOf(4));
  Grid->CompactSelection(true);
  EXPECT_EQ(Grid->GetSelectedCount(), 2);
  EXPECT_EQ(Grid->GetSelectedNode(0), nullptr);
  EXPECT_EQ(Grid->GetSelectedNode(1), nullptr);
  EXPECT_EQ(Grid->GetSelectedBookmark(1), B4);
}

TEST_F(SelectionTest, TheListKeepsBookmarksByteForByteInLittleMemory) {
  MakeRecords(6);
  MakeRecordGrid(true);
  TzvBookmarkList* List = Grid->SelectionList();
  // Bookmarks are bytes: case and embedded zero bytes count.
  const std::string Zero("a\0b", 3);
  List->AddObject("ab", Grid->Items(0));
  List->AddObject("AB", nullptr);
  List->AddObject(Zero, Grid->Items(1));
  EXPECT_EQ(List->IndexOf("AB"), 1);
  EXPECT_EQ(List->IndexOf(std::string("a\0c", 3)), -1);
  EXPECT_EQ(List->Strings(2), Zero);
  EXPECT_EQ(List->Objects(2), Grid->Items(1));
  // Many deletes and replacements pack the shared buffer without mixing up the entries.
  for (int I = 0; I < 300; ++I) List->InsertObject(1, "long bookmark " + std::to_string(I), nullptr);
  for (int I = 0; I < 300; I += 2) List->SetStrings(1 + I, "r" + std::to_string(I));
  for (int I = 0; I < 290; ++I) List->Delete(1);
  ASSERT_EQ(List->Count(), 13);
  EXPECT_EQ(List->Strings(0), "ab");
  EXPECT_EQ(List->Strings(1), "r290");
  EXPECT_EQ(List->Strings(2), "long bookmark 8");
  EXPECT_EQ(List->Strings(9), "r298");
  EXPECT_EQ(List->Strings(10), "long bookmark 0");
  EXPECT_EQ(List->Strings(11), "AB");
  EXPECT_EQ(List->Strings(12), Zero);
  EXPECT_EQ(List->Objects(12), Grid->Items(1));
  // Entries deleted one by one leave their room until the capacity is cut or the list cleared.
  List->SetCapacity(64);
  while (List->Count() > 0) List->Delete(0);
  EXPECT_GE(List->Capacity(), 64);
  List->SetCapacity(0);
  EXPECT_EQ(List->Capacity(), 0);
  List->Add("");
  List->Delete(0);
  List->Clear();
  EXPECT_EQ(List->Capacity(), 0);
  Grid->ClearSelection();

  if (!HeapHooksAvailable()) GTEST_SKIP() << "no heap hooks in this build";
  // Just past a doubling, where a list of string objects holds twice the room it needs.
  const int Entries = 1025;
  std::vector<std::string> Marks;
  for (int I = 0; I < Entries; ++I) Marks.push_back(std::string(reinterpret_cast<const char*>(&I), 4));
  THeapPeakMeter Meter;
  for (const std::string& B : Marks) Grid->AddSelectionEntry(B, nullptr);
  EXPECT_LE(Meter.Kept(), Entries * (48 + 4));
  Grid->ClearSelection();
  // The list gives all of it back; what is left is the repaint's own.
  EXPECT_LT(Meter.Kept(), 256);
}

TEST_F(SelectionTest, ADeletedNodeLeavesNoReferenceInTheSelection) {
  MakeRecords(6);
  MakeRecordGrid();
  ClickRow(RowOf(3));
  ClickRow(RowOf(4), THeadless::Ctrl);
  ASSERT_EQ(Grid->GetSelectedCount(), 2);
  TzvTreeListNode* Three = RowOf(3);
  Three->Free();
  ASSERT_EQ(Grid->GetSelectedCount(), 1);
  EXPECT_EQ(Grid->GetSelectedNode(0), RowOf(4));
  Grid->SetUseBookmarks(false);
  Grid->ReloadAll();
  ClickRow(RowOf(2));
  ClickRow(RowOf(5), THeadless::Ctrl);
  RowOf(5)->Free();
  ASSERT_EQ(Grid->GetSelectedCount(), 1);
  EXPECT_EQ(Grid->GetSelectedNode(0), RowOf(2));
}

}  // namespace

// The saved list marks what a reload takes out instead of erasing it; every position must still answer what
// erasing would have left, through appends, takes anywhere, and a rebuild by a middle insert.
TEST(SavedSelectionList, AnswersAsErasingWould) {
  struct TCase {
    const char* Name;
    int Appended;
    std::vector<int> Takes;  // positions among the entries left, taken in turn
  };
  const TCase Cases[] = {
      {"from the front, as a load in dataset order takes", 37, std::vector<int>(37, 0)},
      {"from the back", 16, {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {"scattered", 33, {16, 0, 30, 7, 7, 7, 20, 1, 24, 12, 3, 0, 0, 18}},
      {"one entry", 1, {0}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TzvSavedBookmarks* Saved = New<TzvSavedBookmarks>();
    std::vector<std::string> Expected;
    for (int I = 0; I < C.Appended; ++I) {
      Saved->Add("b" + std::to_string(I));
      Expected.push_back("b" + std::to_string(I));
    }
    for (int Take : C.Takes) {
      Saved->Delete(Take);
      Expected.erase(Expected.begin() + Take);
      ASSERT_EQ(Saved->Count(), int(Expected.size()));
      for (int I = 0; I < Saved->Count(); ++I) ASSERT_EQ(Saved->Strings(I), Expected[size_t(I)]) << I;
    }
    EXPECT_THROW(Saved->Delete(Saved->Count()), EStringListError);
    // Appends after takes, and an insert among the entries left.
    Saved->Add("tail");
    Expected.push_back("tail");
    Saved->Insert(Saved->Count() / 2, "middle");
    Expected.insert(Expected.begin() + std::ptrdiff_t(Expected.size() / 2), "middle");
    ASSERT_EQ(Saved->Count(), int(Expected.size()));
    for (int I = 0; I < Saved->Count(); ++I) EXPECT_EQ(Saved->Strings(I), Expected[size_t(I)]) << I;
    Saved->Free();
  }
}

// A refresh keeps exactly the selection it found: the same records in the same order, each with the node
// that now shows it.
TEST_F(SelectionTest, ARefreshRestoresTheSameEntriesInTheSameOrder) {
  struct TCase {
    const char* Name;
    bool Bookmarks;
    std::vector<int> Clicked;  // Ctrl+clicked in turn
    std::vector<int> Entries;  // or put into the list as they stand
    std::vector<int> After;
  };
  const TCase Cases[] = {
      {"by bookmark, scattered", true, {7, 2, 5}, {}, {2, 5, 7}},
      {"by bookmark, first and last", true, {10, 1}, {}, {1, 10}},
      {"by bookmark, every record", true, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"by key, scattered", false, {7, 2, 5}, {}, {2, 5, 7}},
      {"by key, every record", false, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      // Out of dataset order the saved list's search finds what it finds; taking entries out must not
      // change which.
      {"by bookmark, out of order", true, {}, {7, 2, 5, 9, 1}, {5, 9}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    MakeRecords(10);
    MakeRecordGrid();
    Grid->SetUseBookmarks(C.Bookmarks);
    std::map<int, std::string> BookmarkOf;
    for (const auto& [B, Id] : IdOfBookmark) BookmarkOf[Id] = B;
    for (size_t I = 0; I < C.Clicked.size(); ++I) ClickRow(RowOf(C.Clicked[I]), I ? UINT(THeadless::Ctrl) : 0u);
    for (int Id : C.Entries) Grid->AddSelectionEntry(BookmarkOf[Id], RowOf(Id));
    if (C.Entries.empty()) {
      ASSERT_EQ(Sorted(SelectedIds()), C.After);
    }
    Grid->RefreshAll();
    Pump();
    // By key the list is in node order, and the nodes are new.
    std::vector<int> Ids = SelectedIds();
    EXPECT_EQ(C.Bookmarks ? Ids : Sorted(Ids), C.After);
    for (int I = 0; I < Grid->GetSelectedCount(); ++I) {
      auto* N = dynamic_cast<TzvDBGridNode*>(Grid->GetSelectedNode(I));
      ASSERT_NE(N, nullptr);
      EXPECT_EQ(N, RowOf(Ids[size_t(I)]));
      EXPECT_TRUE(N->Selected());
    }
    Grid->Free();
    Grid = nullptr;
    Source->Free();
    Data->Free();
  }
}
