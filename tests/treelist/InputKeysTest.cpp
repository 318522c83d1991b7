// Keys typed into a focused tree list: navigation, tab stops, row mode, ranges and expansion.

#include "InputFixture.h"

namespace {

using TKeys = std::vector<std::pair<UINT, UINT>>;
// Most cases run with these options; a few clear tloTabThrough or add tloRowSelect. Unlike the
// options MakeInput sets, they include tloTabs.
constexpr TzvTreeListOptions Base =
    tloColumnSizing | tloColumnMoving | tloEditing | tloTabs | tloTabThrough | tloMultiSelect;

}  // namespace

// The cases share one tree list and run in order. Each case resets the options, collapses r1,
// focuses and selects its start cell, makes that row the anchor, types its keys, then checks
// focus, column, selection, state, visible row count and whether the editor is shown. With r1
// collapsed there are 12 visible rows, and expanding r1 shows c0..c2, which gives 15.
TEST_F(InputTest, KeysMoveFocusSelectionAndExpansion) {
  struct Case {
    const char* Name;
    TzvTreeListOptions Options;
    TzvTreeListOptionsEx OptionsEx;
    // Row is a visible index. Because r1 starts collapsed, visible index N is root rN.
    int Row, Column;  // start: that row focused, selected and the anchor
    TKeys Keys;
    const char* Focused;
    int FocusedColumn;
    const char* Selection;
    TzvTreeListState State;
    int VisibleRows;  // after the keys
  };
  // Each case ORs its extra flags, such as tlxHorzThrough or tlxEnterThrough, into these defaults.
  const TzvTreeListOptionsEx X = DefaultTLOptionsEx;
  const Case Cases[] = {
      {"down", Base, X, 0, 0, {{VK_DOWN, 0}}, "r1", 0, "r1", tlsNone, 12},
      {"up", Base, X, 2, 0, {{VK_UP, 0}}, "r1", 0, "r1", tlsNone, 12},
      {"ctrl+end", Base, X, 4, 0, {{VK_END, Ctrl}}, "r11", 0, "r4", tlsNone, 12},
      {"ctrl+home", Base, X, 4, 0, {{VK_HOME, Ctrl}}, "r0", 0, "r4", tlsNone, 12},
      {"end and home move the column", Base, X, 3, 0, {{VK_END, 0}}, "r3", 1, "r3", tlsNone, 12},
      {"home", Base, X, 3, 1, {{VK_HOME, 0}}, "r3", 0, "r3", tlsNone, 12},
      {"shift+end selects the range", Base, X, 9, 0, {{VK_END, Shift}}, "r11", 0, "r9 r10 r11", tlsNone, 12},
      {"tab to the next column", Base, X, 0, 0, {{VK_TAB, 0}}, "r0", 1, "r0", tlsNone, 12},
      {"tab through to the next row", Base, X, 0, 1, {{VK_TAB, 0}}, "r1", 0, "r1", tlsNone, 12},
      {"tab stays without tab-through", Base & ~tloTabThrough, X, 0, 1, {{VK_TAB, 0}}, "r0", 1, "r0", tlsNone, 12},
      {"shift+tab back to the row above", Base, X, 2, 0, {{VK_TAB, Shift}}, "r1", 1, "r1", tlsNone, 12},
      {"enter through opens the next cell", Base, X | tlxEnterThrough | tlxEnterShowEditor, 0, 0, {{VK_RETURN, 0}},
       "r0", 1, "r0", tlsEditing, 12},
      {"enter without enter-through", Base, X, 0, 0, {{VK_RETURN, 0}}, "r0", 0, "r0", tlsNone, 12},
      {"right through to the next row", Base, X | tlxHorzThrough, 4, 1, {{VK_RIGHT, 0}}, "r5", 0, "r5", tlsNone, 12},
      {"left through to the row above", Base, X | tlxHorzThrough, 4, 0, {{VK_LEFT, 0}}, "r3", 1, "r3", tlsNone, 12},
      {"right stops at the last column", Base, X, 4, 1, {{VK_RIGHT, 0}}, "r4", 1, "r4", tlsNone, 12},
      {"row mode: right expands", Base | tloRowSelect, X, 1, 0, {{VK_RIGHT, 0}}, "r1", 0, "r1", tlsNone, 15},
      {"row mode: right again to the first child", Base | tloRowSelect, X, 1, 0, {{VK_RIGHT, 0}, {VK_RIGHT, 0}},
       "c0", 0, "c0", tlsNone, 15},
      {"row mode: left from a first child to its parent", Base | tloRowSelect, X, 1, 0,
       {{VK_RIGHT, 0}, {VK_RIGHT, 0}, {VK_LEFT, 0}}, "r1", 0, "r1", tlsNone, 15},
      {"row mode: left collapses", Base | tloRowSelect, X, 1, 0, {{VK_RIGHT, 0}, {VK_LEFT, 0}}, "r1", 0, "r1",
       tlsNone, 12},
      {"row mode: right on a leaf goes down", Base | tloRowSelect, X, 3, 0, {{VK_RIGHT, 0}}, "r4", 0, "r4", tlsNone,
       12},
      {"shift+down three times, shift+up", Base, X, 2, 0,
       {{VK_DOWN, Shift}, {VK_DOWN, Shift}, {VK_DOWN, Shift}, {VK_UP, Shift}}, "r4", 0, "r2 r3 r4", tlsNone, 12},
      {"ctrl+down keeps the selection, ctrl+space adds", Base | tloRowSelect, X, 3, 0,
       {{VK_DOWN, Ctrl}, {VK_SPACE, Ctrl}}, "r4", 0, "r3 r4", tlsNone, 12},
      {"ctrl+space does nothing while cells are edited", Base, X, 3, 0, {{VK_DOWN, Ctrl}, {VK_SPACE, Ctrl}}, "r4",
       0, "r3", tlsNone, 12},
      {"f2 opens the editor", Base, X, 3, 1, {{VK_F2, 0}}, "r3", 1, "r3", tlsEditing, 12},
      {"f2 does nothing in row mode", Base | tloRowSelect, X, 3, 0, {{VK_F2, 0}}, "r3", 0, "r3", tlsNone, 12},
      {"pad plus expands", Base, X, 1, 0, {{VK_ADD, 0}}, "r1", 0, "r1", tlsNone, 15},
      {"plus expands", Base, X, 1, 0, {{VK_OEM_PLUS, Shift}}, "r1", 0, "r1", tlsNone, 15},
      {"pad minus collapses", Base, X, 1, 0, {{VK_ADD, 0}, {VK_SUBTRACT, 0}}, "r1", 0, "r1", tlsNone, 12},
      {"minus collapses", Base, X, 1, 0, {{VK_ADD, 0}, {VK_OEM_MINUS, 0}}, "r1", 0, "r1", tlsNone, 12},
      {"pad star expands", Base, X, 1, 0, {{VK_MULTIPLY, 0}}, "r1", 0, "r1", tlsNone, 15},
      {"star expands", Base, X, 1, 0, {{'8', Shift}}, "r1", 0, "r1", tlsNone, 15},
  };
  // MakeInput runs only once, so any state a case leaves behind would leak into the next case
  // unless the steps below reset it.
  MakeInput();
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    In->SetTLOptions(C.Options);
    In->SetTLOptionsEx(C.OptionsEx);
    // Collapsing r1 first keeps visible indexes equal to root numbers. It also makes every case
    // start from 12 visible rows, even after an earlier case expanded r1.
    Named("r1")->Collapse(true);
    In->SetFocusedNode(In->GetVisibleNode(C.Row), C.Column, true);
    // The selection is cleared before the start row is reselected and anchored. Shift ranges then
    // count from this row: Shift+End from r9 gives r9 r10 r11.
    In->ClearSelection();
    In->FocusedNode()->SetSelected(true);
    In->SetSelectionAnchor(In->FocusedNode());
    In->SetFocus();
    for (auto [K, M] : C.Keys) Key(K, M);
    EXPECT_EQ(FocusedName(), C.Focused);
    EXPECT_EQ(In->FocusedColumn(), C.FocusedColumn);
    EXPECT_EQ(Selected(), C.Selection);
    EXPECT_EQ(In->State(), C.State);
    EXPECT_EQ(In->GetVisibleNodeCount(), C.VisibleRows);
    // The editor must be shown exactly when the state is tlsEditing, so an editor that exists but
    // is hidden counts as not shown.
    EXPECT_EQ(In->InplaceEditor() && In->InplaceEditor()->Shown(), C.State == tlsEditing);
    // An editor opened by the F2 or Enter cases is hidden here, so the next case starts with no
    // editor open.
    In->HideEditor();
  }
  // MakeInput routes exceptions that reach the application into Errors, so this checks that no key
  // raised.
  EXPECT_TRUE(Errors.empty());
}

// Giving c1 the child g0 tests whether the star key expands below r1's own level.
TEST_F(InputTest, StarExpandsTheWholeSubtree) {
  MakeInput();
  Named("c1")->AddChild()->SetStrings(0, "g0");
  In->SetFocusedNode(Named("r1"), 0, true);
  Key(VK_MULTIPLY);
  EXPECT_TRUE(Named("c1")->Expanded());
  // 12 roots, plus c0..c2, plus g0 gives 16 visible rows, so c1 was expanded as well as r1.
  EXPECT_EQ(In->GetVisibleNodeCount(), 16);
}

// The expected rows are derived from P. For example, with P = 5: Page Down from row 0 or 1 lands
// on 4, Page Down from 4 lands on 8, and Page Up from 2 lands on 0.
TEST_F(InputTest, PageKeysJumpInsideThePageThenByPages) {
  MakeInput(40);
  int P = In->PageRowCount();
  // P must be at least 3 so that rows 1 and 2 lie strictly inside the first page, and the "inside
  // the page" cases differ from the edge cases.
  ASSERT_GE(P, 3);
  struct Case {
    int Row;
    UINT Key;
    int Expected;
  };
  const Case Cases[] = {
      {0, VK_NEXT, P - 1},         // from the top: a page less one
      {1, VK_NEXT, P - 1},         // inside the page: its last full row
      {P - 1, VK_NEXT, 2 * P - 2}, // at the bottom: a page on
      {2, VK_PRIOR, 0},            // inside the page: its top row
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Row);
    // Scrolling back to the top before each case keeps page boundaries measured from row 0.
    In->SetTopVisibleIndex(0);
    In->SetFocusedNode(In->GetVisibleNode(C.Row), 0, true);
    Key(C.Key);
    EXPECT_EQ(In->FocusedVisibleIndex(), C.Expected);
  }
}

// With the new item row shown, Ctrl+Up from r0 moves onto it, and a plain Down comes back to r0
// with r0 alone selected.
TEST_F(InputTest, CtrlUpReachesTheNewItemRowAndDownLeavesIt) {
  MakeInput();
  In->SetShowNewItemRow(true);
  In->SetFocusedNode(Named("r0"), 0, true);
  Key(VK_UP, Ctrl);
  EXPECT_TRUE(In->IsNewItemRowActive());
  Key(VK_DOWN);
  EXPECT_FALSE(In->IsNewItemRowActive());
  EXPECT_EQ(FocusedName(), "r0");
  EXPECT_EQ(Selected(), "r0");
}

TEST_F(InputTest, UpAndDownWalkTheHeaderRowsOfABand) {
  // The band is redeclared with three columns: a and b side by side in header row 0, and c below
  // them spanning 160. tlxVertThrough lets Up and Down step between these rows and wrap to the
  // next node.
  MakeInput();
  // One band with two header rows: a b over c.
  In->Declare({{160}}, {{0, 0, 80}, {0, 0, 80}, {0, 1, 160}}, 2);
  In->SetTLOptionsEx(DefaultTLOptionsEx | tlxVertThrough);
  In->SetTLOptions(Base);
  // The focus starts on column b, which is absolute index 1 and is looked up by its visible index.
  In->SetFocusedNode(Named("r3"), In->GetVisibleColumnIndex(1), true);
  Key(VK_DOWN);  // to the row below in the band: the last column there
  EXPECT_EQ(FocusedName(), "r3");
  EXPECT_EQ(In->GetFocusedAbsoluteIndex(), 2);
  Key(VK_DOWN);  // wraps to the band's first row, on the next node
  EXPECT_EQ(FocusedName(), "r4");
  EXPECT_EQ(In->GetFocusedAbsoluteIndex(), 0);
  Key(VK_UP);  // wraps back
  EXPECT_EQ(FocusedName(), "r3");
  EXPECT_EQ(In->GetFocusedAbsoluteIndex(), 2);
}

// Three columns 60 pixels wide, and GetColumnTabStop reports column 1 as no tab stop. From r4
// column 0: Tab goes to 2, Tab goes through to r5 column 0, Shift+Tab goes back to r4 column 2,
// then to r4 column 0. Column 1 is skipped in both directions.
TEST_F(InputTest, TabSkipsColumnsThatAreNoTabStops) {
  MakeInput(12, {60, 60, 60});
  In->SetTLOptions(Base);
  In->NoTabStop = {1};
  struct Step {
    UINT Modifiers;
    const char* Focused;
    int Column;
  };
  In->SetFocusedNode(Named("r4"), 0, true);
  In->SetFocus();
  for (const Step& S : {Step{0, "r4", 2}, Step{0, "r5", 0}, Step{Shift, "r4", 2}, Step{Shift, "r4", 0}}) {
    Key(VK_TAB, S.Modifiers);
    EXPECT_EQ(FocusedName(), S.Focused);
    EXPECT_EQ(In->FocusedColumn(), S.Column);
  }
}
