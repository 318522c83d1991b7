// The column-based control painted by the window server: its custom-draw events and its columns.

#include "ControlFixture.h"
#include "platform/gdi/Surface.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"

namespace {

// Capture invalidates the whole control, pumps messages so the window server paints it, then
// screenshots the screen; Px maps a client point of the grid to the screen and reads that pixel
// from the last shot, so each Px must follow a Capture.
class PaintControlTest : public TreeListControlTest {
 protected:
  COLORREF Px(int X, int Y) {
    TPoint P = Grid->ClientToScreen({X, Y});
    return Shot->PixelColor(P.X, P.Y);
  }
  void Capture() {
    // Invalidating first makes the control repaint even when nothing changed since the last paint,
    // so the shot always shows a fresh paint.
    Grid->Invalidate();
    Pump();
    Shot = THeadless::Screenshot();
  }
  std::unique_ptr<TSurface> Shot;
};

// The Ex handler runs for every column, but setting Done for First ends that column's chain there,
// so only Second reaches the control's plain handler and then its column's own handler.
TEST_F(PaintControlTest, CellEventsRunInOrderAndDoneStopsTheColumnsDrawing) {
  TzvTreeListColumn* First = AddColumn("First");
  TzvTreeListColumn* Second = AddColumn("Second");
  First->SetWidth(100);
  Second->SetWidth(100);
  TzvTreeListNode* Node = Grid->Add();
  Node->SetStrings(0, "One");
  Node->SetStrings(1, "Two");
  std::vector<std::string> Calls;
  Grid->OnCustomDrawCellEx = [&](TObject*, TCanvas*, const TRect&, TzvTreeListNode*, TzvTreeListColumn* C,
                                 std::string, TFont*, TColor&, bool, bool, bool& Done) {
    Calls.push_back("ex " + C->Caption());
    // Done is true only for First, so that column's chain stops right after the Ex handler.
    Done = C == First;
  };
  Grid->OnCustomDrawCell = [&](TObject*, TCanvas*, const TRect&, TzvTreeListNode*, TzvTreeListColumn* C, bool,
                               bool, bool, std::string&, TColor& Color, TFont*, TAlignment&, bool&) {
    Calls.push_back("cell " + C->Caption());
    Color = clYellow;
  };
  // Both columns get the same recording handler, so a missing "column First" entry shows that Done
  // stopped the chain rather than a handler being absent.
  for (TzvTreeListColumn* C : {First, Second})
    C->OnCustomDrawCell = [&Calls](TObject*, TCanvas*, const TRect&, TzvTreeListNode*, TzvTreeListColumn* Column,
                                   bool, bool, bool, std::string&, TColor&, TFont*, TAlignment&, bool&) {
      Calls.push_back("column " + Column->Caption());
    };
  Capture();
  // Traced order: "ex First" sets Done and stops; "ex Second" leaves Done false, so "cell Second"
  // and then "column Second" follow.
  EXPECT_EQ(Calls, (std::vector<std::string>{"ex First", "ex Second", "cell Second", "column Second"}));
  TRect R;
  Grid->GetCellRect(Node, 1, R);
  // A point 4 pixels inside the second cell's right edge stays clear of the left-aligned "Two", so
  // it shows the yellow set by the plain handler.
  EXPECT_EQ(Px(R.Right - 4, R.Top + 2), ColorToRGB(clYellow));
}

// The control's header handler runs first and renames the caption, and the column's handler then
// sees "Renamed" with the grid as Sender; its aqua fill and the lime returned for level 0 are both
// read back from the screen.
TEST_F(PaintControlTest, ColumnHeaderEventsChainAndLevelColoursComeFromTheEvent) {
  TzvTreeListColumn* Column = AddColumn("Name");
  Column->SetWidth(150);
  Grid->SetGridStyle(true);
  TzvTreeListNode* Root = Grid->Add();
  Root->SetStrings(0, "Root");
  Root->AddChild()->SetStrings(0, "Leaf");
  Root->Expand(false);
  std::vector<std::string> Calls;
  Grid->OnCustomDrawColumnHeader = [&](TObject*, TzvTreeListColumn*, TCanvas*, const TRect&, std::string& Text,
                                       TColor&, TFont*, TAlignment&, TzvTreeListColumnSort&, bool&) {
    Calls.push_back("control");
    Text = "Renamed";
  };
  Column->OnCustomDrawColumnHeader = [&](TObject* Sender, TzvTreeListColumn*, TCanvas*, const TRect&,
                                         std::string& Text, TColor& Color, TFont*, TAlignment&,
                                         TzvTreeListColumnSort&, bool&) {
    Calls.push_back(Sender == Grid ? "column, sent by the tree list" : "column");
    EXPECT_EQ(Text, "Renamed");
    Color = clAqua;
  };
  Grid->OnGetLevelColor = [](TObject*, int Level, TColor& Color) {
    if (Level == 0) Color = clLime;
  };
  Capture();
  EXPECT_EQ(Calls, (std::vector<std::string>{"control", "column, sent by the tree list"}));
  // x = 140 lies in the 150-wide header, right of the caption text, at half the header row's
  // height.
  EXPECT_EQ(Px(140, Grid->HeaderRowHeight() / 2), ColorToRGB(clAqua));
  TRect Row;
  Grid->GetNodeRect(Root->GetFirstChild(), Row);
  // The child row is probed at x = 4, in its indent, where the level-0 colour is expected.
  EXPECT_EQ(Px(4, Row.Top + 3), ColorToRGB(clLime));
}

// The control keeps no selection of its own: without multi-select the focused node is the selected one
// and is drawn so, the whole row in row-select mode, only the focused cell in cell mode.
TEST_F(PaintControlTest, TheClickedRowIsDrawnSelected) {
  // Each case gives the row-select mode and whether the second cell of the clicked row should show
  // the highlight.
  struct TCase {
    const char* Name;
    bool RowSelect;
    bool SecondCellHighlighted;
  } Cases[] = {{"row select", true, true}, {"cell mode", false, false}};
  AddColumn("First")->SetWidth(100);
  AddColumn("Second")->SetWidth(100);
  for (int I = 0; I < 3; ++I) Grid->Add()->SetStrings(0, "W" + std::to_string(I));
  const COLORREF Highlight = GetSysColor(COLOR_HIGHLIGHT), Window = GetSysColor(COLOR_WINDOW);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Only tloRowSelect is toggled; the other options keep their values.
    Grid->SetTLOptions(C.RowSelect ? Grid->TLOptions() | tloRowSelect : Grid->TLOptions() & ~tloRowSelect);
    // Focus goes back to item 0 in each case, so the click always has to move it to item 1.
    Grid->SetFocusedNode(Grid->Items(0), 0, false);
    TRect Row;
    Grid->GetNodeRect(Grid->Items(1), Row);
    const TPoint P = Grid->ClientToScreen({60, (Row.Top + Row.Bottom) / 2});
    // Waiting longer than the double-click time keeps this click from pairing with the previous
    // case's click.
    THeadless::RunFor(GetDoubleClickTime() + 10);  // two single clicks, not a double-click
    THeadless::Click(P.X, P.Y);
    Pump();
    // ASSERT ends the case here, because the pixel checks mean nothing if the click did not move
    // the focus.
    ASSERT_EQ(Grid->FocusedNode(), Grid->Items(1));
    Capture();
    // Right ends of the two cells, clear of text and focus mark.
    EXPECT_EQ(Px(95, Row.Top + 3), Highlight);
    EXPECT_EQ(Px(195, Row.Top + 3), C.SecondCellHighlighted ? Highlight : Window);
    TRect Other;
    Grid->GetNodeRect(Grid->Items(0), Other);
    EXPECT_EQ(Px(95, Other.Top + 3), Window) << "the row left";
  }
}

}  // namespace
