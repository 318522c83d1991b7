// Dock sites: drop rows, whole-row bars, truncation from the right, far docks growing inward, the
// sunken border, stored rows, open menus closing when a dock's thickness changes, and the chevron of a
// bar cut where it stands.

#include "ToolbarFixture.h"
#include "platform/base/Filer.h"

TEST_F(ToolbarTest, ADockedBarMovesToAnotherDockAtOnceAndTurnsThere) {
  TzvBar* Bar = NewBar("Standard", dsTop, 4);
  TPoint O = Form->ClientToScreen({0, 0});
  Drag(GripPoint(Bar), {{O.X + 1, O.Y + 200}}, 1);
  EXPECT_EQ(Bar->DockingStyle(), dsLeft);
  TzvBarControl* C = Bar->BarControl();
  EXPECT_GT(C->Height(), C->Width());
  EXPECT_EQ(Dock(dsLeft)->Width(), C->Width());
  EXPECT_EQ(Dock(dsTop)->Height(), 0);
  EXPECT_EQ(Client->Left(), Dock(dsLeft)->Width());
}

TEST_F(ToolbarTest, DropRowsOverOneAndTwoRowDocks) {
  TzvBar* A = NewBar("A", dsTop, 2);
  TzvDockControl* D = Dock(dsTop);
  int T = D->RowThickness(0);
  int Z = Manager->Bars()->DockZoneSize();
  int Band = (Z - 5) / 2;
  auto At = [&](int Across) { return D->ClientToScreen({50, Across}); };
  struct Case {
    int Across;
    int Row;
    bool NewRow;
  } OneRow[] = {
      {-Z + 1, -1, false},            // far before the rows: part 0 of the zone before them
      {-Z + Band + 2, 0, true},       // the band before row 0: a new first row
      {-1, 0, false},                 // just above the dock: joins row 0
      {1, 0, false},                  // row 0's part 0
      {Band + 2, 1, true},            // row 0's band: a new row after it
      {T - 1, 1, true},               // row 0's part 2: the row after it, a new one past the last
      {T + Band + 2, 1, true},        // past the rows, the band: new
      {T + Z + 5, 1, true},           // beyond every zone
  };
  for (const Case& C : OneRow) {
    bool NewRow = false;
    EXPECT_EQ(D->RowAtPos(At(C.Across), NewRow), C.Row) << C.Across;
    EXPECT_EQ(NewRow, C.NewRow) << C.Across;
  }
  // A second row: joining it, and a new row between the two through row 0's band.
  TzvBar* B = NewBar("B", dsTop, 2);
  B->SetVisible(false);
  B->SetDockedTop(T + Band + 2);
  B->SetVisible(true);
  THeadless::ProcessMessages();
  ASSERT_EQ(D->RowCount(), 2);
  EXPECT_EQ(D->RowIndexOf(B->BarControl()), 1);
  EXPECT_EQ(D->RowIndexOf(A->BarControl()), 0);
  bool NewRow = false;
  EXPECT_EQ(D->RowAtPos(At(T + D->RowThickness(1) - 1), NewRow), 2);
  EXPECT_TRUE(NewRow) << "no row 2 to join";
  EXPECT_EQ(D->RowAtPos(At(T + 1), NewRow), 1);
  EXPECT_FALSE(NewRow);
}

TEST_F(ToolbarTest, ShrinkingTheFormTruncatesBarsFromTheRightBeforeAnyGoesBelowItsMinimum) {
  TzvBar* A = NewBar("A", dsTop, 6);
  TzvBar* B = NewBar("B", dsTop, 6);
  B->SetVisible(false);
  B->SetDockedLeft(A->BarControl()->Width() + 5);
  B->SetDockedTop(2);
  B->SetVisible(true);
  THeadless::ProcessMessages();
  TzvDockControl* D = Dock(dsTop);
  ASSERT_EQ(D->RowCount(), 1);
  TzvBarControl* CA = A->BarControl();
  TzvBarControl* CB = B->BarControl();
  EXPECT_FALSE(CA->Truncated());
  EXPECT_FALSE(CB->Truncated());
  int Full = CA->Width() + CB->Width();
  // A little too short: only the right bar gives way.
  Form->SetClientWidth(Full - 20);
  THeadless::ProcessMessages();
  EXPECT_FALSE(CA->Truncated());
  EXPECT_TRUE(CB->Truncated());
  EXPECT_EQ(CB->BoundsRect().Right, D->ClientWidth());
  EXPECT_GE(CB->Width(), CB->DockMinLength());
  // Much shorter: the right bar stops at its minimum and the left one is cut too.
  Form->SetClientWidth(CA->DockMinLength() + CB->DockMinLength() + 10);
  THeadless::ProcessMessages();
  EXPECT_TRUE(CA->Truncated());
  EXPECT_TRUE(CB->Truncated());
  EXPECT_GE(CA->Width(), CA->DockMinLength());
  EXPECT_GE(CB->Width(), CB->DockMinLength());
  EXPECT_LE(CA->BoundsRect().Right, CB->Left());
  // Wide again: nothing truncated.
  Form->SetClientWidth(Full + 100);
  THeadless::ProcessMessages();
  EXPECT_FALSE(CA->Truncated());
  EXPECT_FALSE(CB->Truncated());
}

TEST_F(ToolbarTest, BottomAndRightDocksGrowInwardAndTheClientShrinks) {
  int ClientBottom = Client->BoundsRect().Bottom, ClientRight = Client->BoundsRect().Right;
  TzvBar* Bottom = NewBar("Bottom", dsBottom, 3);
  TzvDockControl* D = Dock(dsBottom);
  EXPECT_EQ(D->BoundsRect().Bottom, Form->ClientHeight());
  EXPECT_EQ(Client->BoundsRect().Bottom, ClientBottom - D->Height());
  int OneRow = D->Height();
  // A second row: the far edge stays, the dock reaches further up.
  TzvBar* Second = NewBar("Second", dsBottom, 3);
  Second->SetVisible(false);
  Second->SetDockedTop(OneRow + 12);
  Second->SetVisible(true);
  THeadless::ProcessMessages();
  EXPECT_EQ(D->RowCount(), 2);
  EXPECT_EQ(D->Height(), 2 * OneRow);
  EXPECT_EQ(D->BoundsRect().Bottom, Form->ClientHeight());
  EXPECT_EQ(Client->BoundsRect().Bottom, ClientBottom - 2 * OneRow);
  (void)Bottom;
  TzvBar* Right = NewBar("Right", dsRight, 3);
  EXPECT_EQ(Dock(dsRight)->BoundsRect().Right, Form->ClientWidth());
  EXPECT_EQ(Client->BoundsRect().Right, ClientRight - Right->BarControl()->Width());
}

TEST_F(ToolbarTest, ASunkenBorderAddsTwoPixelsToADockInUse) {
  Manager->SetSunkenBorder(true);
  TzvBar* Bar = NewBar("A", dsTop, 3);
  EXPECT_EQ(Dock(dsTop)->Height(), Bar->BarControl()->Height() + 2);
  EXPECT_EQ(Dock(dsBottom)->Height(), 0);  // an empty dock stays flat
}

TEST_F(ToolbarTest, ALayoutBeingReadKeepsStoredRowsPastTheLast) {
  TzvBar* A = NewBar("A", dsTop, 2);
  // Bars not shown yet, whose stored rows the empty ones keep.
  Manager->Bars()->Add()->SetCaption("C");
  Manager->Bars()->Add()->SetCaption("D");
  TzvBar* B = Manager->Bars()->Add();
  B->SetCaption("B");
  B->ItemLinks()->Add()->SetItem(NewButton(Manager, "X"));
  B->SetDockingStyle(dsTop);
  B->SetRow(3);
  Manager->Bars()->SetReadingLayout(true);
  B->SetVisible(true);
  Manager->Bars()->SetReadingLayout(false);
  TzvDockControl* D = Dock(dsTop);
  ASSERT_EQ(D->RowCount(), 4);
  EXPECT_EQ(D->RowIndexOf(B->BarControl()), 3);
  EXPECT_EQ(D->RowIndexOf(A->BarControl()), 0);
  // The empty rows take no room.
  D->Relayout();
  EXPECT_EQ(D->RowThickness(1), 0);
  EXPECT_EQ(D->Height(), A->BarControl()->Height() + B->BarControl()->Height());
  EXPECT_EQ(B->BarControl()->Top(), A->BarControl()->Height());
}

// No dock has more rows than there are bars: a row past that, from a form definition (or any layout read),
// goes one row past the last, and places past every screen leave the bars on their docks.
TEST_F(ToolbarTest, AFormDefinitionWithPlacesPastEveryScreenLoadsItsBarsWhereTheyCanBe) {
  const std::string Text = R"(object F: TForm
  Left = 100
  Top = 100
  Width = 500
  Height = 300
  object BarManager: TzvBarManager
    Bars = <
      item
        Caption = 'Far'
        DockedDockingStyle = dsTop
        DockedLeft = 2147483647
        DockedTop = 2147483647
        DockingStyle = dsTop
        ItemLinks = <
          item
            Item = bbOne
            Visible = True
          end>
        Row = 2147483647
        Visible = True
      end
      item
        Caption = 'Down'
        DockingStyle = dsLeft
        DockedTop = 2147483647
        ItemLinks = <
          item
            Item = bbOne
            Visible = True
          end>
        Visible = True
      end>
    object bbOne: TzvBarButton
      Caption = 'One'
      Category = 0
    end
  end
end
)";
  auto* Read = static_cast<TForm*>(ReadComponent(Text, New<TForm>(Application, 0)));
  Read->Show();
  THeadless::ProcessMessages();
  TzvBarManager* M = GetBarManagerByForm(Read);
  ASSERT_NE(M, nullptr);
  for (int I = 0; I < 2; ++I) {
    TzvBar* Bar = M->Bars()->Items(I);
    SCOPED_TRACE(Bar->Caption());
    ASSERT_NE(Bar->BarControl(), nullptr);
    TzvDockControl* D = M->Bars()->DockControls(Bar->DockingStyle());
    ASSERT_EQ(Bar->BarControl()->Parent(), D);
    EXPECT_EQ(D->RowCount(), 1);
    TRect Inside{}, Bounds = Bar->BarControl()->BoundsRect(), Client = D->ClientRect();
    EXPECT_TRUE(IntersectRect(&Inside, &Bounds, &Client) && Inside == Bounds);
  }
  Read->Free();
}

TEST_F(ToolbarTest, AThicknessChangeClosesAnOpenMenu) {
  NewBar("A", dsTop, 2);
  auto* Popup = New<TzvBarPopupMenu>(Form);
  Popup->ItemLinks()->Add()->SetItem(NewButton(Manager, "Cut"));
  Popup->SetNoModalLoop(true);
  Popup->Popup(300, 300);
  ASSERT_NE(ActiveBarControl(), nullptr);
  ASSERT_NE(Popup->ItemLinks()->BarControl(), nullptr);
  NewBar("B", dsBottom, 2);
  EXPECT_EQ(ActiveBarControl(), nullptr);
  EXPECT_EQ(Popup->ItemLinks()->BarControl(), nullptr);
}

TEST_F(ToolbarTest, WholeRowAndRestSpaceBarsStretchAlongTheirRow) {
  TzvBar* Whole = NewBar("Whole", dsTop, 3);
  Whole->SetWholeRow(true);
  TzvBar* Rest = NewBar("Rest", dsTop, 3);
  Rest->SetVisible(false);
  Rest->SetDockedTop(Whole->BarControl()->Height() + 12);
  Rest->SetUseRestSpace(true);
  Rest->SetVisible(true);
  THeadless::ProcessMessages();
  TzvDockControl* D = Dock(dsTop);
  ASSERT_EQ(D->RowCount(), 2);
  EXPECT_EQ(Whole->BarControl()->Left(), 0);
  EXPECT_EQ(Whole->BarControl()->Width(), D->ClientWidth());
  EXPECT_EQ(Rest->BarControl()->Left(), 0);
  EXPECT_EQ(Rest->BarControl()->Width(), D->ClientWidth());
  // A bar dropped on the whole-row bar's row gets a row of its own.
  TzvBar* Third = NewBar("Third", dsTop, 2);
  EXPECT_EQ(D->RowCount(), 3);
  EXPECT_EQ(D->Rows(D->RowIndexOf(Whole->BarControl()))->Cols.size(), 1u);
  (void)Third;
}

TEST_F(ToolbarTest, ADoubleClickOnAnEmptyPartOfADockStartsCustomizingWhenTheManagerAllowsIt) {
  NewBar("Standard", dsTop, 2);
  TzvDockControl* D = Dock(dsTop);
  const TPoint Empty = D->ClientToScreen({D->Width() - 5, D->Height() / 2});
  ASSERT_EQ(FindControl(WindowFromPoint(Empty)), D);
  for (const bool Can : {false, true}) {
    Manager->SetCanCustomize(Can);
    THeadless::DoubleClick(Empty.X, Empty.Y);
    THeadless::ProcessMessages();
    EXPECT_EQ(Manager->Customizing(), Can);
  }
  Manager->SetCustomizing(false);
}

namespace {

// Pixels of the button-text colour the screen shows in the upper part of a docked bar's chevron: the
// hidden-links mark, which the chevron's triangle (at its bottom) never reaches.
int HiddenLinksMarkPixels(TzvBarControl* C) {
  const TRect R = C->ChevronRect();
  const TPoint O = C->ClientToScreen({R.Left, R.Top});
  auto Shot = THeadless::Screenshot();
  int N = 0;
  for (int Y = 0; Y < 10; ++Y)
    for (int X = 0; X < R.Width(); ++X) N += Shot->PixelColor(O.X + X, O.Y + Y) == GetSysColor(COLOR_BTNTEXT);
  return N;
}

// Drags the form's right frame edge by Delta pixels, as a user sizes it.
void DragFormRightEdge(TForm* Form, int Delta) {
  TRect R{};
  GetWindowRect(Form->Handle(), &R);
  const TPoint From{R.Right - 2, R.Top + R.Height() / 2};
  THeadless::MouseMove(From.X, From.Y);
  THeadless::MouseDown();
  THeadless::Delay(1);
  THeadless::MouseMove(From.X + Delta, From.Y);
  THeadless::Delay(1);
  THeadless::MouseUp();
  THeadless::ProcessMessages();
}

}  // namespace

// Bars of three buttons docked at the top as a stored layout places them: row and left edge.
class RestSpaceRowTest : public ToolbarTest {
 protected:
  TzvBar* PlacedBar(const char* Caption, int Row, int Left) {
    TzvBar* Bar = Manager->Bars()->Add();
    Bar->SetCaption(Caption);
    for (int I = 0; I < 3; ++I) Bar->ItemLinks()->Add()->SetItem(NewButton(Manager, "B" + std::to_string(I)));
    Manager->Bars()->SetReadingLayout(true);
    Bar->SetRow(Row);
    Bar->SetDockedLeft(Left);
    Bar->SetDockingStyle(dsTop);
    Bar->SetVisible(true);
    Manager->Bars()->SetReadingLayout(false);
    return Bar;
  }
  // Links added by a program: each link first, then its item.
  void AddLinks(TzvBar* Bar, int Count, const std::string& Caption = "Added") {
    for (int I = 0; I < Count; ++I) Bar->ItemLinks()->Add()->SetItem(NewButton(Manager, Caption));
  }
};

// A bar that takes the rest of its row between two others and has gained links is cut where it stands
// when the form is dragged as narrow as the row: its window keeps its bounds, and its chevron shows the
// hidden links at once.
TEST_F(RestSpaceRowTest, CutBetweenTwoBarsByANarrowerFormItShowsItsHiddenLinksMark) {
  PlacedBar("A", 0, 0);
  TzvBar* Rest = PlacedBar("Rest", 0, 150);
  TzvBar* C = PlacedBar("C", 0, 300);
  Rest->SetUseRestSpace(true);
  Dock(dsTop)->Relayout();
  THeadless::ProcessMessages();
  AddLinks(Rest, 4);
  THeadless::ProcessMessages();
  const TRect Before = Rest->BarControl()->BoundsRect();
  DragFormRightEdge(Form, C->BarControl()->BoundsRect().Right - Dock(dsTop)->ClientWidth());
  ASSERT_TRUE(Rest->BarControl()->Truncated());
  EXPECT_EQ(Rest->BarControl()->BoundsRect(), Before);
  EXPECT_GE(HiddenLinksMarkPixels(Rest->BarControl()), 10);
}

// Alone in its row the bar spans the dock whatever it holds. A link given its item after it was added
// is not laid out until the rows are: when another bar's rebuild lays them out anew, the bar is cut
// where it stands, and its chevron shows the hidden links at once.
TEST_F(RestSpaceRowTest, CutAloneInItsRowByAnotherBarsRebuildItShowsItsHiddenLinksMark) {
  TzvBar* Other = PlacedBar("Other", 0, 0);
  TzvBar* Rest = PlacedBar("Rest", 1, 0);
  Rest->SetUseRestSpace(true);
  Dock(dsTop)->Relayout();
  THeadless::ProcessMessages();
  TzvBarControl* R = Rest->BarControl();
  // Links as long as the first until the last one added, not laid out yet, passes the dock's end.
  const int Step = Rest->ItemLinks()->Items(0)->ItemRect().Width();
  do {
    AddLinks(Rest, 1, "B0");
  } while (R->DockMaxLength() + Step <= Dock(dsTop)->ClientWidth());
  THeadless::ProcessMessages();
  ASSERT_FALSE(R->Truncated());
  const TRect Before = R->BoundsRect();
  Other->ItemLinks()->Items(0)->Item()->SetCaption("A longer caption");
  THeadless::ProcessMessages();
  ASSERT_TRUE(R->Truncated());
  EXPECT_EQ(R->BoundsRect(), Before);
  EXPECT_GE(HiddenLinksMarkPixels(R), 10);
}
