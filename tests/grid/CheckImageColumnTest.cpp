// The check column (texts to states, toggling, the box in its styles) and the image column (values to
// images and descriptions, the image list's life).

#include "platform/gdi/Region.h"
#include "tests/grid/ColumnKindsFixture.h"

namespace {

const COLORREF ImageColours[] = {RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 220)};

// Builds grids of check and image columns for the tests below; after CheckGrid, grid row I + 1
// holds Texts[I] and row 0 holds the focus.
class CheckImageColumnTest : public ColumnKindsTest {
 protected:
  // Plain holds Texts row by row, after a first row that takes the focus.
  TzvDBGridCheckColumn* CheckGrid(const std::vector<std::string>& Texts) {
    // One record more than Texts: record 1 keeps what MakeData put there and records 2 onwards get
    // Texts, so {"Y", "N"} makes three records with "Y" in the second.
    MakeData(int(Texts.size()) + 1);
    int Row = 1;
    for (const std::string& Text : Texts) {
      // SetRecNo counts from 1 and grid rows from 0, so Texts[0] lands in record 2, which the
      // tests read as grid row 1.
      Data->SetRecNo(Row + 1);
      Data->Edit();
      Data->FieldByName("Plain")->SetAsString(Text);
      Data->Post();
      ++Row;
    }
    // Back to the first record before the grid is made, so the focus starts on row 0 and the
    // keyboard test reaches Texts[0] with one Down.
    Data->First();
    MakeGrid();
    auto* Check = Add<TzvDBGridCheckColumn>("Plain");
    Check->SetWidth(60);
    // These are the exact strings a toggle writes: the first test expects "Y" and "N" back from
    // Space, whatever case the field held before.
    Check->SetValueChecked("Y");
    Check->SetValueUnchecked("N");
    // Lets the grid paint, so screenshots taken next show the column.
    Pump();
    return Check;
  }
  // The pixels of the rectangle on the composed screen, row by row.
  static std::vector<COLORREF> Pixels(const TRect& R) {
    // One screenshot, read row by row and left to right; two rectangles of the same size give
    // vectors that compare element by element, and an empty rectangle gives an empty vector.
    auto Shot = THeadless::Screenshot();
    std::vector<COLORREF> Result;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) Result.push_back(Shot->PixelColor(X, Y));
    return Result;
  }
  // The check box of a flat box cell: centred in the square as high as the cell inside its 1-pixel margin.
  TRect FlatBox(int Row) {
    TRect Cell = CellRect(Row, 0);
    InflateRect(&Cell, -1, -1);
    const int Left = Cell.Left + Cell.Width() / 2 - Cell.Height() / 2;
    const TSize Box = CheckBoxSize();
    TRect R;
    R.Left = Left + (Cell.Height() - Box.cx) / 2;
    R.Top = Cell.Top + (Cell.Height() - Box.cy) / 2;
    R.Right = R.Left + Box.cx;
    R.Bottom = R.Top + Box.cy;
    return R;
  }
  TImageList* MakeImages() {
    auto* Images = New<TImageList>(Form);
    Images->SetWidth(16);
    Images->SetHeight(16);
    for (COLORREF Colour : ImageColours) {
      auto* B = New<TBitmap>();
      B->SetSize(16, 16);
      B->Canvas()->Brush()->SetColor(TColor(Colour));
      B->Canvas()->FillRect({0, 0, 16, 16});
      Images->Add(B, nullptr);
      B->Free();
    }
    return Images;
  }
};

}  // namespace

TEST_F(CheckImageColumnTest, TextsGiveStatesIgnoringCaseButToggleComparesExactly) {
  auto* Check = CheckGrid({"y", "Y", "N", "", "maybe"});
  const std::pair<const char*, TzvCheckBoxState> States[] = {
      {"y", cbsChecked}, {"Y", cbsChecked}, {"n", cbsUnchecked}, {"", cbsGrayed}, {"maybe", cbsGrayed}};
  // Reading ignores case: "y" and "Y" are checked and "n" is unchecked, while any text matching
  // neither value, the empty one included, is grayed.
  for (auto [Text, State] : States) EXPECT_EQ(Check->GetCheckState(Text), State) << Text;
  std::string Shown;
  // A text matching neither value shows as empty, while "y" shows in the column's own spelling
  // "Y".
  Check->GetDisplayText(nullptr, Variant(std::string("YES")), Shown);
  EXPECT_EQ(Shown, "");
  Check->GetDisplayText(nullptr, Variant(std::string("y")), Shown);
  EXPECT_EQ(Shown, "Y");

  std::vector<std::pair<std::string, TzvCheckBoxState>> Toggled;
  // Records each toggle with its sender, so the count and order of the calls can be checked after
  // the loop.
  Check->OnToggleClick = [&](TObject* Sender, const std::string& Text, TzvCheckBoxState State) {
    EXPECT_EQ(Sender, Check);
    Toggled.emplace_back(Text, State);
  };
  // Row by row: the text before a Space and after it.
  const std::pair<const char*, const char*> Cases[] = {
      {"y", "Y"}, {"Y", "N"}, {"N", "Y"}, {"", "Y"}, {"maybe", "Y"}};
  // By the keyboard only: a click on a check cell is a toggle of its own.
  Grid->SetFocus();
  Pump();
  // Toggling compares exactly: "y" reads as checked, yet it is not the text "Y", so Space turns it
  // into "Y" rather than "N"; only the row holding exactly "Y" becomes "N".
  for (auto [Before, After] : Cases) {
    // Each Down moves one row on from the previous case's row, and the first moves from row 0 to
    // row 1, where Texts[0] is.
    Key(VK_DOWN);
    // F2 opens the cell for editing; the check below shows that nothing was written before Space.
    Key(VK_F2);
    ASSERT_EQ(Grid->State(), tlsEditing) << Before;
    EXPECT_EQ(Data->FieldByName("Plain")->AsString(), Before);
    Key(VK_SPACE);
    // Return ends the edit, so the field then holds the toggled text.
    Key(VK_RETURN);
    EXPECT_EQ(Data->FieldByName("Plain")->AsString(), After) << Before;
  }
  // There is one event per Space. The second case, "Y", reports the new text "N" and the state
  // unchecked, and the fourth, the empty text, reports "Y" checked, so each event carries the
  // value after the toggle.
  ASSERT_EQ(Toggled.size(), 5u);
  EXPECT_EQ(Toggled[1], std::make_pair(std::string("N"), cbsUnchecked));
  EXPECT_EQ(Toggled[3], std::make_pair(std::string("Y"), cbsChecked));
}

TEST_F(CheckImageColumnTest, TheNullStylesAndTheBoxStylesInPixels) {
  auto* Check = CheckGrid({"Y", "N", ""});
  // Texts[0..2] sit on rows 1 to 3: checked, unchecked, and a text matching neither value.
  const int CheckedRow = 1, UncheckedRow = 2, NullRow = 3;
  // The bounds of the pixels of the cell that Match picks.
  auto Bounds = [&](int Row, const std::function<bool(COLORREF)>& Match) {
    // Inside the grid lines.
    TRect Cell = CellRect(Row, 0);
    // Two pixels off the right and bottom keep the grid lines out of the match.
    Cell.Right -= 2, Cell.Bottom -= 2;
    auto Shot = THeadless::Screenshot();
    // Starts inverted, with the right edge on the left, so the first match sets every side; with
    // no match it stays inverted and its width is negative.
    TRect B{Cell.Right, Cell.Bottom, Cell.Left, Cell.Top};
    for (int Y = Cell.Top; Y < Cell.Bottom; ++Y)
      for (int X = Cell.Left; X < Cell.Right; ++X)
        if (Match(Shot->PixelColor(X, Y)))
          B = {std::min(B.Left, X), std::min(B.Top, Y), std::max(B.Right, X + 1), std::max(B.Bottom, Y + 1)};
    return B;
  };
  const TRect Cell = CellRect(UncheckedRow, 0);
  // Sampled two pixels in from the cell's corner, where the box does not reach; this is the colour
  // the raised box is told apart from.
  const COLORREF Background = THeadless::Screenshot()->PixelColor(Cell.Left + 2, Cell.Top + 2);
  const COLORREF Shadow = GetSysColor(COLOR_BTNSHADOW);
  // The flat box: the system size, framed in the shadow colour, centred.
  TRect Frame = Bounds(UncheckedRow, [&](COLORREF C) { return C == Shadow; });
  EXPECT_EQ(Frame.Width(), CheckBoxSize().cx);
  EXPECT_EQ(Frame.Height(), CheckBoxSize().cy);
  // Sums of left and right compare doubled centres, so a difference of 3 lets the box sit 1.5
  // pixels off the cell's centre; e.g. a frame 123..136 (sum 259) in a cell 100..160 (sum 260)
  // passes.
  EXPECT_LE(std::abs((Frame.Left + Frame.Right) - (Cell.Left + Cell.Right)), 3);
  auto Box = [&](int Row) {
    TRect R = Frame;
    // Shifts the frame down by the row's offset from the unchecked row, so every row is sampled at
    // the same spot and the vectors compare.
    OffsetRect(&R, 0, CellRect(Row, 0).Top - Cell.Top);
    return Pixels(R);
  };
  // Checked and unchecked must draw different boxes at that spot.
  EXPECT_NE(Box(CheckedRow), Box(UncheckedRow));
  // nsUnchecked: a null value looks unchecked.
  EXPECT_EQ(Box(NullRow), Box(UncheckedRow));
  // nsInactive gives the null value a look of its own, unlike either state.
  Check->SetShowNullFieldStyle(nsInactive);
  Pump();
  EXPECT_NE(Box(NullRow), Box(UncheckedRow));
  EXPECT_NE(Box(NullRow), Box(CheckedRow));
  const auto Inactive = Box(NullRow);
  // nsGrayedChecked is a third look, apart from both states and from the inactive one saved above.
  Check->SetShowNullFieldStyle(nsGrayedChecked);
  Pump();
  EXPECT_NE(Box(NullRow), Box(UncheckedRow));
  EXPECT_NE(Box(NullRow), Box(CheckedRow));
  EXPECT_NE(Box(NullRow), Inactive);

  // Border3D: the raised box drawn into the square, centred in the cell like the flat one, in other pixels.
  const auto Flat = Box(UncheckedRow);
  Check->SetBorder3D(true);
  Pump();
  // The raised box is every pixel unlike the background; its doubled centre must be within 2 of
  // the flat frame's, so at most one pixel apart.
  TRect Raised = Bounds(UncheckedRow, [&](COLORREF C) { return C != Background; });
  EXPECT_LE(std::abs((Raised.Left + Raised.Right) - (Frame.Left + Frame.Right)), 2);
  EXPECT_NE(Box(UncheckedRow), Flat);
}

TEST_F(CheckImageColumnTest, PaintingACheckCellKeepsTheClipRegion) {
  auto* Check = CheckGrid({"Y"});
  auto* Bitmap = New<TBitmap>();
  Bitmap->SetSize(80, 24);
  TCanvas* Canvas = Bitmap->Canvas();
  HDC DC = Canvas->Handle();
  // Painted twice into a memory bitmap, once with no clip region and once clipped to its left 50
  // pixels; the column's drawing must leave the device context as it found it.
  for (bool Clipped : {false, true}) {
    HRGN Clip = CreateRectRgn(0, 0, 50, 24);
    // SelectClipRgn keeps a copy of the region, so the handle can be deleted at once; nullptr
    // removes any clip.
    SelectClipRgn(DC, Clipped ? Clip : nullptr);
    DeleteObject(Clip);
    TRect R{0, 0, 80, 24};
    std::string Text = "Y";
    TColor Color = clWindow;
    TAlignment Alignment = taLeftJustify;
    bool Done = false;
    // Done set by the call means the column drew the cell itself.
    Check->DoCustomDrawCell(Canvas, R, nullptr, false, false, false, true, true, Canvas->Brush()->Handle(), Text,
                            Color, Canvas->Font(), Alignment, Done);
    EXPECT_TRUE(Done);
    HRGN After = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 0 when the context has no clip region and 1 when it has one, so an
    // unclipped paint must not leave a region behind.
    EXPECT_EQ(GetClipRgn(DC, After), Clipped ? 1 : 0);
    if (Clipped) {
      TRect Box{};
      GetRgnBox(After, &Box);
      // The remaining clip must be the same 50-pixel rectangle, neither narrowed nor widened by
      // the drawing.
      EXPECT_EQ(Box, (TRect{0, 0, 50, 24}));
    }
    DeleteObject(After);
  }
  Bitmap->Free();
}

TEST_F(CheckImageColumnTest, GroupRowTextsOfTheGridKinds) {
  auto* Check = CheckGrid({"Y"});
  Check->SetDisplayChecked("done");
  // With ValueChecked "Y", "y" matches ignoring case and shows DisplayChecked. "N", the unchecked
  // value, keeps its text because no unchecked display is set. The empty text and an unknown text
  // show as they are while DisplayNull is empty.
  const std::pair<const char*, const char*> Cases[] = {{"y", "done"}, {"N", "N"}, {"", ""}, {"what", "what"}};
  for (auto [Value, Expected] : Cases) {
    std::string Text;
    Check->GetGroupValueText(Value, Text);
    EXPECT_EQ(Text, Expected) << Value;
  }
  // Once DisplayNull is set, a text matching neither value shows it instead.
  Check->SetDisplayNull("unknown");
  std::string Text;
  Check->GetGroupValueText("what", Text);
  EXPECT_EQ(Text, "unknown");

  auto* Image = Add<TzvDBGridImageColumn>("Kind");
  Image->Values()->SetCommaText("0,1,2");
  // Descriptions is one shorter than Values: "1", at index 1, shows "two"; "2", at index 2, has no
  // description and shows itself; "7" is not a value and shows itself too.
  Image->Descriptions()->SetCommaText("one,two");
  for (auto [Value, Expected] : {std::pair{"1", "two"}, std::pair{"2", "2"}, std::pair{"7", "7"}}) {
    Image->GetGroupValueText(Value, Text);
    EXPECT_EQ(Text, Expected) << Value;
  }
}

TEST_F(CheckImageColumnTest, ImageNumbersFromValuesAndIndexes) {
  MakeData(2);
  MakeGrid();
  auto* Image = Add<TzvDBGridImageColumn>("Kind");
  Image->Values()->SetCommaText("a,b,c,d");
  Image->Descriptions()->SetCommaText("A,B");
  struct Case {
    bool DefaultImages;
    const char* Value;
    int Image, Description;
  };
  // ImageIndexes, read without DefaultImages: "5", a non-number, "-5"; shorter than Values.
  Image->ImageIndexes()->SetCommaText("5,x,-5");
  // With DefaultImages, a value's image is its index in Values, so "c" gives 2, with no third
  // description and so -1. Without it, the image comes from ImageIndexes at that index: "a" reads
  // "5", while "b" (the non-number) and "c" (the negative) give -1. "d", past the list's end,
  // falls back to its own index 3.
  const Case Cases[] = {{true, "c", 2, -1}, {true, "B", 1, 1},  {true, "zz", -1, -1}, {false, "a", 5, 0},
                        {false, "b", -1, 1}, {false, "c", -1, -1}, {false, "d", 3, -1}, {false, "zz", -1, -1}};
  for (const Case& C : Cases) {
    Image->SetDefaultImages(C.DefaultImages);
    // Both outputs start at 0, so a call that left them alone would fail against the -1 and other
    // expectations.
    int ImageIndex = 0, Description = 0;
    Image->GetValueIndexes(C.Value, ImageIndex, Description);
    EXPECT_EQ(ImageIndex, C.Image) << C.Value << C.DefaultImages;
    EXPECT_EQ(Description, C.Description) << C.Value;
    // GetImageIndex must agree with the image index GetValueIndexes returns.
    EXPECT_EQ(Image->GetImageIndex(C.Value), C.Image) << C.Value << C.DefaultImages;
  }
}

TEST_F(CheckImageColumnTest, AnImageCellShowsItsImageCentredAndItsDescriptionBesideIt) {
  MakeData(3);
  MakeGrid();
  auto* Images = MakeImages();
  auto* Image = Add<TzvDBGridImageColumn>("Kind");
  Image->SetWidth(120);
  Image->SetImages(Images);
  Image->Values()->SetCommaText("1,2,3");
  Image->Descriptions()->SetCommaText("one,two,three");
  Pump();
  // Row 1 holds Kind 2: image 1, centred.
  TRect Cell = CellRect(1, 0);
  auto Shot = THeadless::Screenshot();
  const int MidX = (Cell.Left + Cell.Right) / 2, MidY = (Cell.Top + Cell.Bottom) / 2;
  // The cell's centre shows image 1's colour while a point three pixels in from the left does not,
  // so the image is centred rather than drawn from the left.
  EXPECT_EQ(Shot->PixelColor(MidX, MidY), ImageColours[1]);
  EXPECT_NE(Shot->PixelColor(Cell.Left + 3, MidY), ImageColours[1]);

  // For each x, the first pixel darker than 100 in every channel marks the column as holding text,
  // and the scan moves on to the next x.
  auto DarkColumns = [&](const TRect& R) {
    // The columns of R holding text pixels.
    auto S = THeadless::Screenshot();
    std::vector<int> Xs;
    for (int X = R.Left; X < R.Right; ++X)
      for (int Y = R.Top; Y < R.Bottom; ++Y)
        if (GetRValue(S->PixelColor(X, Y)) < 100 && GetGValue(S->PixelColor(X, Y)) < 100 &&
            GetBValue(S->PixelColor(X, Y)) < 100) {
          Xs.push_back(X);
          break;
        }
    return Xs;
  };
  Image->SetShowDescription(true);
  Pump();
  Shot = THeadless::Screenshot();
  // With a description the image moves to the left: x = Left + 10 falls inside the 16-pixel image
  // after the margin.
  EXPECT_EQ(Shot->PixelColor(Cell.Left + 1 + 1 + 8, MidY), ImageColours[1]);  // from the left, inside the margin
  // The text area starts right of the image, at Left + 1 + 16 + 2, and stops 2 pixels short of the
  // grid lines.
  TRect TextArea{Cell.Left + 1 + 16 + 2, Cell.Top + 1, Cell.Right - 2, Cell.Bottom - 2};
  std::vector<int> Left = DarkColumns(TextArea);
  ASSERT_FALSE(Left.empty());
  const int Width = TextWidth(Grid->Font(), "two");
  // Left-aligned: the last dark column lies within the width of "two", the description of Kind 2,
  // plus 2.
  EXPECT_LT(Left.back(), TextArea.Left + Width + 2);
  Image->SetAlignment(taRightJustify);
  Pump();
  std::vector<int> Right = DarkColumns(TextArea);
  ASSERT_FALSE(Right.empty());
  // Right-aligned: the first dark column lies within that width, plus 3, of the area's right end.
  EXPECT_GT(Right.front(), TextArea.Right - Width - 3);
  // The width for "2" is its description's text width plus the 16-pixel image.
  EXPECT_EQ(Image->GetTextWidth(Grid->Canvas(), "2"), Width + 16);
  // The minimum row height is the image height.
  EXPECT_EQ(Image->GetMinRowHeight(Grid->Canvas()), 16);
}

TEST_F(CheckImageColumnTest, FreeingTheImageListLeavesTheColumnWithoutImages) {
  MakeData(3);
  MakeGrid();
  auto* Images = MakeImages();
  auto* Image = Add<TzvDBGridImageColumn>("Kind");
  Image->SetImages(Images);
  Image->SetLargeImages(Images);
  Image->Values()->SetCommaText("1,2,3");
  Pump();
  // Freeing the list clears both of the column's references to it.
  Images->Free();
  EXPECT_EQ(Image->Images(), nullptr);
  EXPECT_EQ(Image->LargeImages(), nullptr);
  // Repainted after the free, the centre must no longer show image 1's colour.
  Grid->Invalidate();
  Pump();
  TRect Cell = CellRect(1, 0);
  auto Shot = THeadless::Screenshot();
  EXPECT_NE(Shot->PixelColor((Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2), ImageColours[1]);
}
