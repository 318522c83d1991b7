// The blob, memo, graphic and hyperlink columns: icons and texts of blobs, the popup kinds and size,
// memo texts, pictures from untrusted bytes, and links painted and opened.

#include "platform/vcl/Shell.h"
#include "tests/grid/ColumnKindsFixture.h"

namespace {

class BlobColumnTest : public ColumnKindsTest {
 protected:
  // The cell's pixels inside a one-pixel margin.
  std::vector<COLORREF> CellPixels(int Row, int Column) {
    TRect R = CellRect(Row, Column);
    auto Shot = THeadless::Screenshot();
    std::vector<COLORREF> Pixels;
    for (int Y = R.Top + 1; Y < R.Bottom - 2; ++Y)
      for (int X = R.Left + 1; X < R.Right - 2; ++X) Pixels.push_back(Shot->PixelColor(X, Y));
    return Pixels;
  }
  // A 24-bit BMP of W x H in two colours, as its file bytes.
  static std::string BmpBytes(int W, int H) {
    auto* B = New<TBitmap>();
    B->SetSize(W, H);
    B->Canvas()->Brush()->SetColor(clRed);
    B->Canvas()->FillRect({0, 0, W, H});
    B->Canvas()->Brush()->SetColor(clBlue);
    B->Canvas()->FillRect({0, 0, W / 2, H / 2});
    TStringStream S;
    B->SaveToStream(&S);
    B->Free();
    return S.DataString();
  }
  static std::string WithHeader(const std::string& Bmp) {
    const uint32_t Size = uint32_t(Bmp.size());
    std::string H = {1, 0, 0, 1, char(Size & 0xFF), char((Size >> 8) & 0xFF), char((Size >> 16) & 0xFF),
                     char(Size >> 24)};
    return H + Bmp;
  }
  void SetRow(int Row, const char* Field, const std::string& Value, bool Null = false) {
    Data->SetRecNo(Row + 1);
    Data->Edit();
    if (Null)
      Data->FieldByName(Field)->Clear();
    else
      Data->FieldByName(Field)->SetAsString(Value);
    Data->Post();
  }
};

}  // namespace

TEST_F(BlobColumnTest, IconsAndPopupKindsByBlobKindDataAndPaintStyle) {
  MakeData(3);
  SetRow(1, "Notes", "", true);
  Data->First();
  MakeGrid();
  auto* Blob = Add<TzvDBGridBlobColumn>("Notes");
  Blob->SetWidth(80);
  Pump();
  struct Case {
    TzvBlobKind Kind;
    int IconWithData, IconNull, PopupKind;
  };
  // A memo field: bkAuto reads its icon (memo, 3) from the field.
  const Case Cases[] = {{bkAuto, 3, 2, bpkMemo},  {bkBlob, 1, 0, -1},       {bkMemo, 3, 2, bpkMemo},
                        {bkPict, 5, 4, bpkPicture}, {bkOle, 7, 6, -1}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(int(C.Kind));
    Blob->SetBlobKind(C.Kind);
    for (int Row : {0, 1}) {
      StartEditing(Row, 0);
      ASSERT_EQ(Grid->State(), tlsEditing);
      auto* Editor = dynamic_cast<TzvInplaceDBTreeListBlobEdit*>(Grid->InplaceEditor());
      ASSERT_NE(Editor, nullptr);
      EXPECT_EQ(Editor->GetIconIndex(), Row == 0 ? C.IconWithData : C.IconNull) << Row;
      EXPECT_EQ(Editor->GetPopupKind(), C.PopupKind);
      Key(VK_ESCAPE);
    }
  }
  // In the cells: the icon of data and the null icon differ; the text style paints text instead.
  Blob->SetBlobKind(bkAuto);
  Grid->Invalidate();
  Pump();
  const auto WithData = CellPixels(2, 0), Null = CellPixels(1, 0);
  EXPECT_NE(WithData, Null);
  Blob->SetBlobPaintStyle(bpsText);
  Pump();
  EXPECT_NE(CellPixels(2, 0), WithData);
}

TEST_F(BlobColumnTest, TextsAreCutToTheDisplayLengthAndMemoTextsRoundTrip) {
  MakeData(2);
  const std::string Long(300, 'x');
  SetRow(0, "Notes", Long);
  Data->First();
  MakeGrid();
  auto* Blob = Add<TzvDBGridBlobColumn>("Notes");
  auto* Memo = Add<TzvDBGridMemoColumn>("Notes");
  std::string Text;
  Blob->SetBlobPaintStyle(bpsText);
  Blob->GetFieldDisplayText(Text);
  EXPECT_EQ(Text, std::string(255, 'x'));
  Blob->SetMaxDisplayLength(-1);
  Blob->GetFieldDisplayText(Text);
  EXPECT_EQ(Text, Long);
  Memo->SetMaxDisplayLength(10);
  Memo->GetFieldDisplayText(Text);
  EXPECT_EQ(Text, std::string(10, 'x'));
  EXPECT_TRUE(Memo->IsMultiLine());
  // Line breaks go into the field and come back.
  TField* Notes = Data->FieldByName("Notes");
  Data->Edit();
  Memo->SetFieldEditText(Notes, "first\r\nsecond\r\n");
  Data->Post();
  Memo->GetFieldEditText(Notes, Text);
  EXPECT_EQ(Text, "first\r\nsecond\r\n");
  EXPECT_EQ(Memo->HeaderMaxLineCount(), 0);
}

TEST_F(BlobColumnTest, ThePopupReopensAtTheSizeTheUserGaveIt) {
  MakeData(2);
  MakeGrid({}, 600, 200);
  auto* Blob = Add<TzvDBGridBlobColumn>("Notes");
  Blob->SetWidth(80);
  Blob->SetMemoWantTabs(false);
  // Wide enough that a click into the last column lands right of the popup.
  AddColumn("Id")->SetWidth(300);
  auto* Other = Add<TzvDBGridBlobColumn>("Notes");
  Other->SetWidth(80);
  Pump();
  auto OpenPopup = [&](int Row) -> TCustomzvBlobPopup* {
    StartEditing(Row, 0);
    auto* Editor = dynamic_cast<TzvInplaceDBTreeListBlobEdit*>(Grid->InplaceEditor());
    if (!Editor) return nullptr;
    // The click that starts the editing may have dropped the popup already.
    if (!Editor->Dropped()) Key(VK_F4);
    TCustomzvBlobPopup* P = Editor->BlobPopup();
    return P && IsWindowVisible(P->Handle()) ? P : nullptr;
  };
  struct Case {
    const char* Closed;
    std::function<void()> Close;
  };
  const Case Cases[] = {
      {"by Esc", [&] { Key(VK_ESCAPE); }},
      {"by the drop-down key", [&] { Key(VK_F4); }},
      {"by Ctrl+Enter", [&] { Key(VK_RETURN, THeadless::Ctrl); }},
      {"by Tab, to the next column", [&] { Key(VK_TAB); }},
  };
  // The grip at the bottom-right corner, dragged 20 right and 10 down.
  auto DragGrip = [](TCustomzvBlobPopup* P) {
    TRect R;
    GetWindowRect(P->Handle(), &R);
    const TPoint Grip{R.Right - 4, R.Bottom - 4};
    THeadless::MouseMove(Grip.X, Grip.Y);
    THeadless::MouseDown();
    THeadless::MouseMove(Grip.X + 10, Grip.Y + 5);
    THeadless::MouseMove(Grip.X + 20, Grip.Y + 10);
    THeadless::MouseUp();
    Pump();
  };
  int Width = 200, Height = 140;
  TRect R;
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Closed);
    TCustomzvBlobPopup* P = OpenPopup(0);
    ASSERT_NE(P, nullptr);
    GetWindowRect(P->Handle(), &R);
    EXPECT_EQ(R.Width(), Width);
    EXPECT_EQ(R.Height(), Height);
    DragGrip(P);
    Width += 20, Height += 10;
    GetWindowRect(P->Handle(), &R);
    ASSERT_EQ(R.Width(), Width);
    ASSERT_EQ(R.Height(), Height);
    C.Close();
    EXPECT_FALSE(IsWindowVisible(P->Handle()));
    if (Grid->State() == tlsEditing) Key(VK_ESCAPE);
    // Opened again, on the other row: the size the user gave it.
    P = OpenPopup(1);
    ASSERT_NE(P, nullptr);
    GetWindowRect(P->Handle(), &R);
    EXPECT_EQ(R.Width(), Width);
    EXPECT_EQ(R.Height(), Height);
    Key(VK_ESCAPE);
    Key(VK_ESCAPE);
  }
  // Closed by a click into the other blob column: the size is the first column's, and the popup the click
  // drops there has the other column's size.
  TCustomzvBlobPopup* P = OpenPopup(0);
  ASSERT_NE(P, nullptr);
  DragGrip(P);
  Width += 20, Height += 10;
  ClickCell(1, 2);
  EXPECT_EQ(Blob->PopupWidth(), Width);
  EXPECT_EQ(Blob->PopupHeight(), Height);
  ASSERT_TRUE(IsWindowVisible(P->Handle()));
  GetWindowRect(P->Handle(), &R);
  EXPECT_EQ(R.Width(), 200);
  EXPECT_EQ(R.Height(), 140);
  Key(VK_ESCAPE);
  Key(VK_ESCAPE);
  EXPECT_EQ(Other->PopupWidth(), 200);
  EXPECT_EQ(Other->PopupHeight(), 140);
}

TEST_F(BlobColumnTest, ColumnsAddedAfterTheLoadShowTheirTextOnEveryRow) {
  MakeData(3);
  MakeGrid({}, 600, 200);
  AddColumn("Id");
  auto* Memo = Add<TzvDBGridMemoColumn>("Notes");
  Memo->SetWidth(200);
  auto* Blob = Add<TzvDBGridBlobColumn>("Notes");
  Blob->SetBlobPaintStyle(bpsText);
  Blob->SetWidth(200);
  Pump();
  auto Shot = THeadless::Screenshot();
  for (int Row = 0; Row < 3; ++Row) {
    const std::string Text = "notes of record " + std::to_string(Row + 1);
    for (int Column : {1, 2}) {
      TRect Cell = CellRect(Row, Column);
      // Inside the grid lines and the focus frame.
      EXPECT_TRUE(ShowsText(*Shot, {Cell.Left + 1, Cell.Top + 1, Cell.Right - 1, Cell.Bottom - 2}, Text))
          << Row << ", " << Column;
    }
  }
}

TEST_F(BlobColumnTest, PicturesWithAndWithoutTheHeaderPaintAlikeAndBadBytesPaintTheBackground) {
  MakeData(6);
  const std::string Bmp = BmpBytes(16, 12);
  SetRow(1, "Picture", WithHeader(Bmp));
  SetRow(2, "Picture", Bmp);
  SetRow(3, "Picture", Bmp.substr(0, Bmp.size() / 2));
  SetRow(4, "Picture", std::string(200, '\x42'));
  SetRow(5, "Picture", "", true);
  Data->First();
  MakeGrid();
  // Added after the load: binding it reads the pictures into the rows.
  auto* Graphic = Add<TzvDBGridGraphicColumn>("Picture");
  Graphic->SetWidth(60);
  Graphic->SetStretch(false);
  Pump();
  const auto Headered = CellPixels(1, 0);
  EXPECT_EQ(CellPixels(2, 0), Headered);
  EXPECT_NE(std::count(Headered.begin(), Headered.end(), RGB(255, 0, 0)), 0)
      << "no picture";
  const COLORREF Background = ColorToRGB(Grid->Color());
  for (int Row : {3, 4, 5}) {
    const auto Cell = CellPixels(Row, 0);
    EXPECT_EQ(std::count(Cell.begin(), Cell.end(), Background), std::ptrdiff_t(Cell.size())) << Row;
  }
  EXPECT_TRUE(Graphic->NeedsFieldValue());
  Graphic->SetShadowSelection(false);
  Graphic->SetStretch(false);
  Graphic->RestoreDefaults();
  EXPECT_TRUE(Graphic->Stretch());
  EXPECT_TRUE(Graphic->ShadowSelection());
}

TEST_F(BlobColumnTest, ALinkIsUnderlinedColouredOnItsBackgroundAndOpened) {
  MakeData(3);
  // Within the field's 20 characters.
  const std::string Url = "a b;$(rm x)|&`'\"<>";
  SetRow(1, "Plain", Url);
  Data->First();
  MakeGrid();
  Grid->SetColor(clWhite);
  auto* Link = Add<TzvDBGridHyperLinkColumn>("Plain");
  Link->SetWidth(300);
  Link->SetSingleClick(true);
  Pump();
  // Row 1 on the white background: underlined in EditFontColor (blue).
  auto Shot = THeadless::Screenshot();
  TRect Cell = CellRect(1, 0);
  int Blue = 0;
  for (int Y = Cell.Top; Y < Cell.Bottom; ++Y)
    for (int X = Cell.Left; X < Cell.Right; ++X) Blue += Shot->PixelColor(X, Y) == RGB(0, 0, 255);
  EXPECT_GT(Blue, 20);
  // The focused row has the highlight colour: underlined only, no link colour.
  Grid->SetFocus();
  Pump();
  Cell = CellRect(0, 0);
  Shot = THeadless::Screenshot();
  int FocusedBlue = 0;
  for (int Y = Cell.Top; Y < Cell.Bottom; ++Y)
    for (int X = Cell.Left; X < Cell.Right; ++X) FocusedBlue += Shot->PixelColor(X, Y) == RGB(0, 0, 255);
  EXPECT_EQ(FocusedBlue, 0);

  // Ctrl+Enter opens the text as one argument; with OnStartClick the event instead.
  // A single click on the cell opens the link already.
  ClearShellOpenRecord();
  StartEditing(1, 0);
  ASSERT_EQ(Grid->State(), tlsEditing);
  EXPECT_EQ(ShellOpenRecord(), std::vector<std::string>{Url});
  ClearShellOpenRecord();
  Key(VK_RETURN, THeadless::Ctrl);
  EXPECT_EQ(ShellOpenRecord(), std::vector<std::string>{Url});
  int Started = 0;
  Link->OnStartClick = [&](TObject* Sender) {
    EXPECT_EQ(Sender, Link);
    ++Started;
  };
  Key(VK_RETURN, THeadless::Ctrl);
  EXPECT_EQ(Started, 1);
  EXPECT_EQ(ShellOpenRecord().size(), 1u);
}

