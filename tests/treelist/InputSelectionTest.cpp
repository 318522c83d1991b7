// The selection rules of the tree list engine, kept by a descendant that stores the selection in a set.

#include "InputFixture.h"

// Counts OnSelectedCountChange firings, so tests can check how often a selection change is
// announced.
class InputSelectionTest : public InputTest {
 public:
  void SetUp() override {
    InputTest::SetUp();
    MakeInput(14, {80, 80}, 250, 300);
    In->OnSelectedCountChange = [this](TObject*) { ++CountChanges; };
  }
  int CountChanges = 0;
};

// r1 is expanded so the range crosses its children c0 to c2, which appear between r1 and r2 in
// both directions.
TEST_F(InputSelectionTest, SelectRangeTakesTheSameRowsBothWays) {
  In->SetTLOptions(In->TLOptions() | tloExtMultiSelect);
  Named("r1")->SetExpanded(true);
  for (bool Reversed : {false, true}) {
    SCOPED_TRACE(Reversed);
    In->ClearSelection();
    CountChanges = 0;
    if (Reversed)
      In->SelectRange(Named("r3"), Named("r0"));
    else
      In->SelectRange(Named("r0"), Named("r3"));
    EXPECT_EQ(Selected(), "r0 r1 c0 c1 c2 r2 r3");
    EXPECT_EQ(CountChanges, 1);  // once, when the bracket closes
  }
}

TEST_F(InputSelectionTest, ARefusalStopsTheRangeAndTheBracketCloses) {
  struct Case {
    const char* Name;
    std::function<void()> Raise;
    bool Propagates;
  };
  const Case Cases[] = {
      {"abort", [] { throw EAbort(""); }, false},
      {"list error", [] { throw EListError("list index out of bounds"); }, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    In->ClearSelection();
    CountChanges = 0;
    int Seen = 0;
    // The third node offered is refused by raising: r2 and r3 were taken, r4 throws, so the range
    // stops there.
    In->OnSelecting = [&](TzvTreeListNode*) {
      if (++Seen == 3) C.Raise();
    };
    // EAbort is swallowed by SelectRange while EListError passes out of it; in both cases the
    // count change is announced once.
    if (C.Propagates)
      EXPECT_THROW(In->SelectRange(Named("r2"), Named("r6")), EListError);
    else
      EXPECT_NO_THROW(In->SelectRange(Named("r2"), Named("r6")));
    In->OnSelecting = nullptr;
    EXPECT_EQ(Selected(), "r2 r3");
    EXPECT_EQ(CountChanges, 1);
    // The bracket is closed: a later change is announced at once.
    Named("r9")->SetSelected(true);
    EXPECT_EQ(CountChanges, 2);
  }
}

TEST_F(InputSelectionTest, WithoutExtendedSelectionAllSelectedNodesShareAParent) {
  Named("r1")->SetExpanded(true);
  for (bool Extended : {false, true}) {
    SCOPED_TRACE(Extended);
    TzvTreeListOptions O = In->TLOptions();
    In->SetTLOptions(Extended ? O | tloExtMultiSelect : O & ~tloExtMultiSelect);
    // Visible rows 0, 2 and 6 are r0, c0 and r3 with r1 expanded.
    TPoint A = CellPoint(0), B = CellPoint(2), C = CellPoint(6);
    ClickAt(A.X, A.Y);
    ClickAt(B.X, B.Y, Ctrl);  // c0, under r1
    ClickAt(C.X, C.Y, Ctrl);  // r3, a root
    // Without extended selection c0 is refused because its parent differs from that of r0, the
    // first selected node; the level node stays r0 either way.
    EXPECT_EQ(Selected(), Extended ? "r0 c0 r3" : "r0 r3");
    EXPECT_EQ(In->GetSelectionLevelNode(), Named("r0"));
  }
}

TEST_F(InputSelectionTest, LosingTheFocusRepaintsTheSelectionRowByRowUpToTen) {
  // Up to ten selected rows the focus loss invalidates only their rows; at eleven the whole client
  // is invalidated.
  for (int Count : {10, 11}) {
    SCOPED_TRACE(Count);
    In->SetFocus();
    Pump();
    In->ClearSelection();
    In->SelectRange(In->GetVisibleNode(0), In->GetVisibleNode(Count - 1));
    Pump();
    In->ClipBoxes.clear();
    Settle();
    FocusOther();
    ASSERT_FALSE(In->ClipBoxes.empty());
    // The first clip box recorded after the focus change is the one checked.
    TRect Clip = In->ClipBoxes.front();
    TzvTreeListDrawInfo D = Areas();
    if (Count == 10) {
      // The selected rows only: neither the header nor the rows below them.
      EXPECT_GE(Clip.Top, D.RowsRect.Top);
      TRect Last;
      In->GetNodeRect(In->GetVisibleNode(9), Last);
      EXPECT_EQ(Clip.Bottom, Last.Bottom);
    } else {
      EXPECT_EQ(Clip, In->ClientRect());
    }
  }
}

// Selecting and unselecting r5 inside one update leaves the count as it was, so nothing is
// announced; a real net change is announced once at EndUpdate.
TEST_F(InputSelectionTest, ABulkChangeThatEndsWhereItStartedAnnouncesNothing) {
  Named("r2")->SetSelected(true);
  CountChanges = 0;
  In->BeginUpdate();
  Named("r5")->SetSelected(true);
  Named("r5")->SetSelected(false);
  In->EndUpdate();
  EXPECT_EQ(CountChanges, 0);
  In->BeginUpdate();
  Named("r5")->SetSelected(true);
  In->EndUpdate();
  EXPECT_EQ(CountChanges, 1);
}

TEST_F(InputSelectionTest, TheAnchorMovesOffADeletedNodeAndShiftClicksFromThere) {
  TPoint A = CellPoint(4);
  ClickAt(A.X, A.Y);
  ASSERT_EQ(In->SelectionAnchor(), Named("r4"));
  // Freeing the anchor moves it to the row above, r3.
  Named("r4")->Free();
  Pump();
  EXPECT_EQ(In->SelectionAnchor(), Named("r3"));
  TPoint B = CellPoint(5);  // now r6
  ClickAt(B.X, B.Y, Shift);
  // With r4 gone, shift-clicking visible row 5 (r6) selects from r3 down to r6.
  EXPECT_EQ(Selected(), "r3 r5 r6");
}
