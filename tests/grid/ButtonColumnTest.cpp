// The button column and the drop-down kinds' button: when it shows, what it paints, what a click on it
// does; the pick and lookup columns' settings and choices.

#include <set>

#include "platform/win/System.h"
#include "tests/grid/ColumnKindsFixture.h"

namespace {

class ButtonColumnTest : public ColumnKindsTest {
 protected:
  void ShowButtonsAlways(bool On) {
    // The extended options are read, changed and written back as a whole. Pump then lets the grid
    // repaint.
    TzvDBGridOptionsEx Options = Grid->OptionsEx();
    if (On)
      Options.Include(egoShowButtonAlways);
    else
      Options.Exclude(egoShowButtonAlways);
    Grid->SetOptionsEx(Options);
    Pump();
  }
  // The black pixels of the right-most scroll-bar width of the cell, inside the button's raised edge.
  std::vector<TPoint> BlackInButton(int Row, int Column) {
    // Scans the right-most scroll-bar width of the cell, 3 pixels below its top and 4 short of its
    // right and bottom, and never left of the cell. It collects pixels that are exactly black.
    TRect Cell = CellRect(Row, Column);
    const int W = GetSystemMetrics(SM_CXVSCROLL);
    auto Shot = THeadless::Screenshot();
    std::vector<TPoint> Black;
    for (int Y = Cell.Top + 3; Y < Cell.Bottom - 4; ++Y)
      for (int X = std::max(Cell.Left, Cell.Right - W + 2); X < Cell.Right - 4; ++X)
        if (Shot->PixelColor(X, Y) == RGB(0, 0, 0)) Black.push_back({X, Y});
    return Black;
  }
};

}  // namespace

TEST_F(ButtonColumnTest, AButtonShowsOnlyWithTheOptionOnTheFocusedRowOrAlways) {
  MakeData(3);
  MakeGrid();
  auto* Button = Add<TzvDBGridButtonColumn>("Plain");
  auto* Pick = Add<TzvDBGridPickColumn>("Code");
  Pump();
  TzvTreeListNode* Focused = Grid->FocusedNode();
  TzvTreeListNode* Other = Grid->Node(2);
  // The rows must differ, or the focused and unfocused cases would test the same node.
  ASSERT_NE(Focused, Other);
  for (bool Option : {false, true}) {
    ShowButtonsAlways(Option);
    for (TzvShowButtonStyle Style : {sbDefault, sbAlways, sbNone}) {
      Button->SetShowButtonStyle(Style);
      Pick->SetShowButtonStyle(Style);
      for (bool OnFocused : {false, true}) {
        // The buttons show only with the grid option on and a style other than sbNone. sbDefault
        // limits them to the focused row, and sbAlways shows them on every row. The button and
        // pick columns must agree.
        const bool Expected = Option && Style != sbNone && (OnFocused || Style == sbAlways);
        TzvTreeListNode* Node = OnFocused ? Focused : Other;
        EXPECT_EQ(Button->IsButtonVisible(Node), Expected) << Option << Style << OnFocused;
        EXPECT_EQ(Pick->IsButtonVisible(Node), Expected) << Option << Style << OnFocused;
      }
    }
  }
}

TEST_F(ButtonColumnTest, TheButtonsPaintDotsAnArrowOrTheGlyphAndNothingInANarrowCell) {
  MakeData(3);
  MakeGrid();
  ShowButtonsAlways(true);
  auto* Button = Add<TzvDBGridButtonColumn>("Plain");
  Button->SetWidth(90);
  Button->SetShowButtonStyle(sbAlways);
  Pump();
  // Ellipsis: three d-by-d black squares in one row, 2d apart, d = w div 8 (1 or 2).
  std::vector<TPoint> Dots = BlackInButton(1, 0);
  const int W = GetSystemMetrics(SM_CXVSCROLL);
  // The dot size D is W / 8 kept within 1..2, so W 17 gives 2 and W 12 gives 1. Three D-by-D dots
  // make 3 * D * D black pixels over 3 * D distinct columns.
  const int D = std::clamp(W / 8, 1, 2);
  ASSERT_EQ(Dots.size(), size_t(3 * D * D));
  std::set<int> Xs;
  for (TPoint P : Dots) {
    Xs.insert(P.X);
    // Every dot pixel lies within D rows of the first one, so all three dots share one row band.
    EXPECT_LT(std::abs(P.Y - Dots.front().Y), D);
  }
  ASSERT_EQ(Xs.size(), size_t(3 * D));
  // The dots start 2D apart, at 0, 2D and 4D, so the last column is 4D + D - 1. With D 2 that is
  // 9.
  EXPECT_EQ(*Xs.rbegin() - *Xs.begin(), 4 * D + D - 1);

  Button->SetEditButtonStyle(ebsDown);
  Grid->Invalidate();
  Pump();
  std::vector<TPoint> Arrow = BlackInButton(1, 0);
  // The arrow must paint more than four black pixels, and a different count from the dots.
  EXPECT_GT(Arrow.size(), 4u);
  EXPECT_NE(Arrow.size(), Dots.size());

  auto* Glyph = New<TBitmap>();
  Glyph->SetSize(6, 6);
  Glyph->Canvas()->Brush()->SetColor(clRed);
  Glyph->Canvas()->FillRect({0, 0, 6, 6});
  // The bottom-left pixel is the glyph's transparent colour.
  Glyph->Canvas()->SetPixels(0, 5, clWhite);
  Button->SetGlyph(Glyph);
  Glyph->Free();
  Button->SetEditButtonStyle(ebsGlyph);
  Grid->Invalidate();
  Pump();
  TRect Cell = CellRect(1, 0);
  auto Shot = THeadless::Screenshot();
  int Red = 0;
  for (int Y = Cell.Top; Y < Cell.Bottom; ++Y)
    for (int X = Cell.Right - W; X < Cell.Right; ++X) Red += Shot->PixelColor(X, Y) == RGB(255, 0, 0);
  // The glyph is a 6 by 6 red square minus one transparent pixel, so more than nine red pixels in
  // the button strip show that it was painted.
  EXPECT_GT(Red, 9);

  // ebsSimple: no button, even with sbAlways.
  Button->SetEditButtonStyle(ebsSimple);
  Grid->Invalidate();
  Pump();
  EXPECT_TRUE(BlackInButton(1, 0).empty());

  // A cell narrower than the button gets none and keeps its whole width for the text; a wide one loses
  // the button's width.
  Button->SetEditButtonStyle(ebsEllipsis);
  auto* Bitmap = New<TBitmap>();
  Bitmap->SetSize(100, 20);
  TCanvas* Canvas = Bitmap->Canvas();
  // W - 2 is narrower than the button, and 60 is wide. Only the wide cell loses W from its right
  // edge: with W 17, 60 becomes 43 and 15 stays 15. Done stays false, so default painting still
  // follows.
  for (int Width : {W - 2, 60}) {
    TRect R{0, 0, Width, 18};
    std::string Text = "x";
    TColor Color = clWindow;
    TAlignment Alignment = taLeftJustify;
    bool Done = false;
    Button->DoCustomDrawCell(Canvas, R, Grid->Node(1), false, false, false, true, true, Canvas->Brush()->Handle(),
                             Text, Color, Canvas->Font(), Alignment, Done);
    EXPECT_EQ(R.Right, Width < W ? Width : Width - W) << Width;
    EXPECT_FALSE(Done);
  }
  Bitmap->Free();
}

TEST_F(ButtonColumnTest, TheEditButtonFiresFromAClickAndFromTheClickKey) {
  MakeData(3);
  MakeGrid();
  auto* Button = Add<TzvDBGridButtonColumn>("Plain");
  Button->SetWidth(120);
  std::vector<TObject*> Senders;
  Button->OnEditButtonClick = [&](TObject* Sender) { Senders.push_back(Sender); };
  Pump();
  StartEditing(1, 0);
  ASSERT_EQ(Grid->State(), tlsEditing);
  auto* Editor = dynamic_cast<TzvInplaceDBTreeListButtonEdit*>(Grid->InplaceEditor());
  ASSERT_NE(Editor, nullptr);
  TRect R;
  Editor->GetButtonRect(R);
  ASSERT_GT(R.Width(), 0);
  // The button rectangle is in editor client coordinates. It is turned into a screen point at its
  // centre for the headless click.
  TPoint P = Editor->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  THeadless::Click(P.X, P.Y);
  Pump();
  EXPECT_EQ(Senders.size(), 1u);
  // Ctrl+Enter must fire the same event again, with the column itself as Sender.
  Key(VK_RETURN, THeadless::Ctrl);
  ASSERT_EQ(Senders.size(), 2u);
  EXPECT_EQ(Senders[1], Button);
  // ButtonOnly: the whole editor is the button.
  Key(VK_ESCAPE);
  TRect Whole;
  Grid->GetEditorRect(Grid->FocusedNode(), Grid->FocusedColumn(), Whole);
  // The left point lies 2 pixels inside the editor, away from the normal button, and the right
  // point lies on it. ButtonOnly must make the left point a hit when the third argument is true.
  // With it false, the hit needs sbAlways, and DisableEditor must turn the hit off again.
  const int Left = Whole.Left + 2, Y = (Whole.Top + Whole.Bottom) / 2;
  EXPECT_FALSE(Button->IsEditButtonHit(Left, Y, true));
  EXPECT_TRUE(Button->IsEditButtonHit(Whole.Right - 2, Y, true));
  Button->SetButtonOnly(true);
  EXPECT_TRUE(Button->IsEditButtonHit(Left, Y, true));
  EXPECT_FALSE(Button->IsEditButtonHit(Left, Y, false));
  Button->SetShowButtonStyle(sbAlways);
  EXPECT_TRUE(Button->IsEditButtonHit(Left, Y, false));
  Button->SetDisableEditor(true);
  EXPECT_FALSE(Button->IsEditButtonHit(Left, Y, true));
}

TEST_F(ButtonColumnTest, APickChoiceWritesTheFieldAtOnceUnlessTheCloseUpVetoes) {
  MakeData(3);
  MakeGrid();
  auto* Pick = Add<TzvDBGridPickColumn>("Plain");
  Pick->SetWidth(120);
  Pick->Items()->SetCommaText("alpha,beta,gamma");
  bool Accept = true;
  // The handler's third argument decides whether the choice is accepted. The loop first vetoes,
  // then accepts.
  Pick->OnCloseUp = [&](TObject* Sender, Variant&, bool& A) {
    EXPECT_EQ(Sender, Pick);
    A = Accept;
  };
  Pump();
  for (bool Veto : {true, false}) {
    Accept = !Veto;
    StartEditing(1, 0);
    ASSERT_EQ(Grid->State(), tlsEditing);
    auto* Editor = dynamic_cast<TzvInplaceDBTreeListPickEdit*>(Grid->InplaceEditor());
    ASSERT_NE(Editor, nullptr);
    // The click that starts editing may already drop the list, so Alt+Down is sent only when it is
    // closed.
    if (!Editor->Dropped()) Key(VK_DOWN, THeadless::Alt);
    ASSERT_TRUE(Editor->Dropped());
    // Item 1 is "beta".
    TRect R = Editor->PickList()->ItemRect(1);
    TPoint P = Editor->PickList()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    THeadless::Click(P.X, P.Y);
    Pump();
    if (Veto) {
      // After the veto the field keeps its stored value. The two Escapes that follow must leave
      // the grid out of editing for the next round.
      EXPECT_EQ(Data->FieldByName("Plain")->AsString(), "plain2");
      Key(VK_ESCAPE);
      Key(VK_ESCAPE);
    } else {
      // Written before the editing ends: the dataset is in edit mode with the choice.
      EXPECT_EQ(Data->State(), dsEdit);
      EXPECT_EQ(Data->FieldByName("Plain")->AsString(), "beta");
    }
  }
  // Restoring the defaults brings ImmediateDropDown back, the items stay.
  Pick->SetImmediateDropDown(false);
  // Restoring defaults must bring back ImmediateDropDown but leave the items as they are.
  Pick->RestoreDefaults();
  EXPECT_TRUE(Pick->ImmediateDropDown());
  EXPECT_EQ(Pick->Items()->CommaText(), "alpha,beta,gamma");
}

TEST_F(ButtonColumnTest, LookupSettingsReachTheEditor) {
  MakeData(3);
  MakeGrid();
  // Each setting is made on the column before editing and must be read back unchanged from the
  // lookup editor.
  auto* Lookup = Add<TzvDBGridLookupColumn>("KindName");
  Lookup->SetWidth(120);
  Lookup->SetListWidth(150);
  Lookup->SetDropDownRows(4);
  Lookup->SetClearKey(VK_DELETE);
  Lookup->SetListFieldName("Title");
  Lookup->SetPopupBorder(pbSingle);
  Pump();
  StartEditing(1, 0);
  ASSERT_EQ(Grid->State(), tlsEditing);
  auto* Editor = dynamic_cast<TzvInplaceDBTreeListLookupEdit*>(Grid->InplaceEditor());
  ASSERT_NE(Editor, nullptr);
  EXPECT_EQ(Editor->GetListWidth(), 150);
  EXPECT_EQ(Editor->GetDropDownRows(), 4);
  EXPECT_EQ(Editor->GetClearKey(), TShortCut(VK_DELETE));
  std::string Name;
  Editor->GetListFieldName(Name);
  EXPECT_EQ(Name, "Title");
  EXPECT_EQ(Editor->GetPopupBorder(), pbSingle);
  EXPECT_EQ(Editor->GetField(), Data->FieldByName("KindName"));
  // ImmediateDropDown is not set on this column and must read false in the editor.
  EXPECT_FALSE(Editor->GetImmediateDropDown());
}

TEST_F(ButtonColumnTest, APressOnAButtonOfAnotherRowOpensTheEditorWithItsButtonDown) {
  MakeData(3);
  MakeGrid();
  ShowButtonsAlways(true);
  auto* Pick = Add<TzvDBGridPickColumn>("Plain");
  Pick->SetWidth(120);
  Pick->SetShowButtonStyle(sbAlways);
  Pick->Items()->SetCommaText("alpha,beta");
  Pump();
  Grid->SetFocus();
  Pump();
  TRect Cell = CellRect(2, 0);
  // Half a scroll-bar width left of the cell's right edge, vertically centred, lies on the
  // always-shown button of row 2, which does not have the focus.
  const TPoint P{Cell.Right - GetSystemMetrics(SM_CXVSCROLL) / 2 - 1, (Cell.Top + Cell.Bottom) / 2};
  THeadless::MouseMove(P.X, P.Y);
  THeadless::MouseDown();
  Pump();
  const bool Opened = Grid->State() == tlsEditing;
  // The mouse is released before the assertion can fail, so the headless mouse is not left held
  // down.
  if (!Opened) THeadless::MouseUp();
  ASSERT_TRUE(Opened) << "a press on the button of an unfocused row opens the editor";
  auto* Editor = dynamic_cast<TzvInplaceDBTreeListPickEdit*>(Grid->InplaceEditor());
  ASSERT_NE(Editor, nullptr);
  EXPECT_EQ(Grid->FocusedNode(), Grid->Node(2));
  // The press may either leave the button shown down or drop the list at once, so either state
  // passes.
  EXPECT_TRUE(Editor->Pressed() || Editor->Dropped());
  THeadless::MouseUp();
  Pump();
}
