// The image editor: its closed look by sampled pixels, filling and sizing its list, opening and closing
// by keys and mouse, the close-up veto, and an image list freed under it.

#include <memory>

#include "DropDownHost.h"
#include "platform/base/SysUtils.h"
#include "platform/gdi/Surface.h"
#include "platform/vcl/ImgList.h"

namespace {

// An image editor over its own three lists, finding a value's image and description as a grid column
// does: the value's position in the values picks both.
class TTestImageEdit : public TzvInplaceImageEdit {
  ZV_CLASS(TTestImageEdit, TzvInplaceImageEdit)
  explicit TTestImageEdit(TComponent* AOwner) : TzvInplaceImageEdit(AOwner) {}
  // Frees only the three string lists this class creates in its member initialisers. The image
  // lists are not freed here: the tests create them with the form as owner.
  ~TTestImageEdit() override {
    Values->Free();
    Indexes->Free();
    Descriptions->Free();
  }

  TStringList* Values = New<TStringList>();
  TStringList* Indexes = New<TStringList>();
  TStringList* Descriptions = New<TStringList>();
  TCustomImageList* Images = nullptr;
  TCustomImageList* LargeImages = nullptr;
  // With DefaultImages on, a value's position is its image index and Indexes is ignored. Veto
  // makes DoCloseUp refuse every chosen value.
  bool DefaultImages = true, ShowDescription = true, MultiLine = false, Veto = false;
  std::string Replacement;  // put in by DoCloseUp when not empty
  // A ListWidth of 0 leaves the list's width to the editor. ButtonClicks counts DoEditButtonClick
  // calls, so it counts openings of the list.
  int ListWidth = 0, ButtonClicks = 0;
  // Each value DoCloseUp was asked about, in call order.
  std::vector<std::string> CloseUps;
  std::vector<bool> FocusMoves;  // Backward of each FocusNextColumn

  TStrings* GetValues() override { return Values; }
  TStrings* GetImageIndexes() override { return Indexes; }
  TStrings* GetDescriptions() override { return Descriptions; }
  TCustomImageList* GetImages() override { return Images; }
  TCustomImageList* GetLargeImages() override { return LargeImages; }
  bool GetDefaultImages() override { return DefaultImages; }
  bool GetShowDescription() override { return ShowDescription; }
  bool GetMultiLineText() override { return MultiLine; }
  int GetListWidth() override { return ListWidth; }
  void DoEditButtonClick() override { ++ButtonClicks; }
  void FocusNextColumn(bool Backward) override { FocusMoves.push_back(Backward); }
  // Both indexes come from the value's position, found with IndexOf. With "one,two,three,four",
  // "TWO" gives 1, so description "Dos" and image 1. A value not in the list gives -1 for both.
  // Without default images, the Indexes entry is parsed. With "3,x,\"\",-1", positions 0 to 3 give
  // 3, -1, -1 and -1. A position past the end of Indexes parses "" and also gives -1.
  void GetValueIndexes(const std::string& Value, int& ImageIndex, int& DescriptionIndex) override {
    const int I = Values->IndexOf(Value);
    DescriptionIndex = I;
    ImageIndex = I < 0 ? -1 : (DefaultImages ? I : StrToIntDef(I < Indexes->Count() ? Indexes->Strings(I) : "", -1));
  }
  // The two steps are independent: a replacement is written into Value even when Accept is set to
  // false.
  void DoCloseUp(std::string& Value, bool& Accept) override {
    CloseUps.push_back(Value);
    if (Veto) Accept = false;
    if (!Replacement.empty()) Value = Replacement;
  }
};

const COLORREF ImageColours[] = {RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 220), RGB(230, 150, 0)};

class ImageEditTest : public DropDownEditTest {
 protected:
  // Builds a 16 x 16 list with one filled bitmap per colour, in order. Each bitmap is freed right
  // after Add.
  void SetUp() override {
    DropDownEditTest::SetUp();
    Host->SetColor(clWhite);
    Images = New<TImageList>(Form);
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
  }
  // Setup runs after the values and images are set but before SetContainer and InitFromContainer.
  // This lets it change settings such as ShowDescription or MultiLine before the editor is
  // attached and initialised. The default cell is 180 x 18.
  TTestImageEdit* OpenImage(const std::string& Text, TRect Cell = {20, 30, 200, 48}, bool WithImages = true,
                            const std::function<void(TTestImageEdit*)>& Setup = {}) {
    Host->Text = Text;
    auto* E = New<TTestImageEdit>(Host);
    E->Values->SetCommaText("one,two,three,four");
    E->Descriptions->SetCommaText("Uno,Dos,Tres,Cuatro");
    if (WithImages) E->Images = Images;
    if (Setup) Setup(E);
    E->SetContainer(Host);
    E->SetParent(Host);
    Host->Editor = E;
    E->InitFromContainer();
    E->ShowInRect(Cell);
    Pump();
    return E;
  }
  // Dark (text) pixels of the screen in a client rectangle of the editor.
  static int DarkPixels(TControl* E, TRect R) {
    auto Shot = THeadless::Screenshot();
    int N = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) {
        const TPoint P = E->ClientToScreen({X, Y});
        const COLORREF C = Shot->PixelColor(P.X, P.Y);
        N += GetRValue(C) < 100 && GetGValue(C) < 100 && GetBValue(C) < 100;
      }
    return N;
  }
  // The extent of a text in a font, measured on the screen.
  static TSize Extent(TFont* Font, const std::string& Text) {
    TCanvas* C = New<TCanvas>();
    HDC DC = GetDC(nullptr);
    TSize Size;
    {
      TCanvasDCScope Scope(C, DC);
      C->SetFont(Font);
      Size = C->TextExtent(Text);
    }
    ReleaseDC(nullptr, DC);
    C->Free();
    return Size;
  }
  // Takes a fresh screenshot on every call, so it sees what has been painted up to now.
  static COLORREF ScreenAt(TControl* E, TPoint P) {
    const TPoint S = E->ClientToScreen(P);
    return THeadless::Screenshot()->PixelColor(S.X, S.Y);
  }
  TImageList* Images = nullptr;
};

// The image area spans x 2 to 17 and y 1 to 16, so the probe at (9, 8) lies inside it. The text
// area then starts at 19, which is 2 + 16 + 1. Without images the text starts at 1.
TEST_F(ImageEditTest, ClosedLookShowsTheImageCentredAndTheDescriptionOrTheText) {
  struct Case {
    const char* Name;
    const char* Text;
    bool WithImages, ShowDescription;
    TPoint Probe;       // a client point
    COLORREF Expected;  // its colour
    bool TextShown;
    int TextLeft;  // where the text area starts
  };
  // The cell is 18 high: the image area is 16 x 16 from (2, 1) with images.
  const Case Cases[] = {
      {"image of the value and its description", "three", true, true, {9, 8}, ImageColours[2], true, 19},
      {"value case as the values compare", "TWO", true, true, {9, 8}, ImageColours[1], true, 19},
      {"a value not among the values: no image, its own text", "zz", true, true, {9, 8}, RGB(255, 255, 255), true, 19},
      {"no image list: the text starts at the left", "one", false, true, {60, 8}, RGB(255, 255, 255), true, 1},
      {"without description the image is centred, no text", "four", true, false, {0, 8}, RGB(230, 150, 0), false, 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto* E = OpenImage(C.Text, {20, 30, 200, 48}, C.WithImages,
                        [&](TTestImageEdit* T) { T->ShowDescription = C.ShowDescription; });
    // The drawing area ends where the drop-down button begins.
    const int AreaRight = E->ClientWidth() - E->ButtonWidth();
    TPoint Probe = C.Probe;
    // With no description, the probe is moved to the horizontal middle of the area between x 1 and
    // AreaRight - 1, where a centred image must be.
    if (!C.ShowDescription) Probe.X = 1 + (AreaRight - 2) / 2;
    EXPECT_EQ(ScreenAt(E, Probe), C.Expected);
    // Checks rows 1 to 16. The columns run from one pixel past the text start to one pixel short
    // of the button.
    EXPECT_EQ(DarkPixels(E, {C.TextLeft + 1, 1, AreaRight - 1, 17}) > 0, C.TextShown);
    // Left of the text sits only the image, whose colours are never dark. So any dark pixel there
    // would be misplaced text.
    if (C.ShowDescription && C.TextLeft > 1) {
      EXPECT_EQ(DarkPixels(E, {1, 1, C.TextLeft - 1, 17}), 0);
    }
    // The button stays the drop-down base's.
    TRect B;
    E->GetButtonRect(B);
    EXPECT_EQ(B.Left, E->ClientWidth() - E->ButtonWidth());
    E->Free();
  }
}

TEST_F(ImageEditTest, LongTextIsOneCentredLineOrWrapsFromTheTop) {
  for (bool MultiLine : {false, true}) {
    SCOPED_TRACE(MultiLine ? "word-wrapped" : "one line");
    // The cell is 140 x 60, without images, so only the long description is drawn.
    auto* E = OpenImage("one", {20, 30, 160, 90}, false, [&](TTestImageEdit* T) {
      T->Descriptions->SetStrings(0, "a description far too long for one line of this cell");
      T->MultiLine = MultiLine;
    });
    // Stops one pixel short of the button.
    const int Right = E->ClientWidth() - E->ButtonWidth() - 1;
    // One line sits in the middle of the 60 pixel high cell; wrapped text starts at the top and takes
    // two lines.
    EXPECT_EQ(DarkPixels(E, {1, 1, Right, 12}) > 0, MultiLine);
    EXPECT_EQ(DarkPixels(E, {1, 15, Right, 21}) > 0, MultiLine);
    EXPECT_EQ(DarkPixels(E, {1, 29, Right, 34}) > 0, !MultiLine);
    E->Free();
  }
}

// There are four values but only two descriptions, so rows 2 and 3 get empty texts. The search
// text "C" selects row 2, because "c" is the third value.
TEST_F(ImageEditTest, FillingTakesDescriptionsAndImageIndexesAsTheyAre) {
  auto* E = OpenImage("C");
  E->Values->SetCommaText("a,b,c,d");
  E->Descriptions->SetCommaText("A,B");
  E->Indexes->SetCommaText("3,x,\"\",-1");
  struct Row {
    bool DefaultImages;
    int Objects[4];
  };
  // Without default images, the list box reports 3 and then -2 for "x", "" and "-1" alike. This
  // differs from GetValueIndexes, which gives -1 for these. With default images, the position is
  // the index.
  for (const Row& R : {Row{false, {3, -2, -2, -2}}, Row{true, {0, 1, 2, 3}}}) {
    SCOPED_TRACE(R.DefaultImages ? "default images" : "image indexes");
    E->DefaultImages = R.DefaultImages;
    E->FillImageList();
    TzvPopupImageListBox* List = E->ImageListBox();
    ASSERT_EQ(List->Items()->Count(), 4);
    const char* Texts[] = {"A", "B", "", ""};
    for (int I = 0; I < 4; ++I) {
      EXPECT_EQ(List->Items()->Strings(I), Texts[I]) << I;
      EXPECT_EQ(List->ItemImageIndex(I), R.Objects[I]) << I;
    }
    EXPECT_EQ(List->ItemIndex(), 2);  // "C" found as the values compare
  }
  E->Free();
}

TEST_F(ImageEditTest, ListHeightAndWidthFollowRowsItemsTextsAndImages) {
  // There are no images here. The four values each take one text height, so the list is 4 rows
  // high.
  auto* E = OpenImage("one", {20, 30, 120, 48}, false);
  TzvPopupImageListBox* List = E->ImageListBox();
  // Without images an item is as high as "Wg".
  E->FillImageList();
  const int TextHeight = Extent(List->Font(), "Wg").cy;
  EXPECT_EQ(List->MeasuredItemHeight(), TextHeight);
  EXPECT_EQ(List->ClientHeight(), 4 * TextHeight);
  // Narrow texts: as wide as the editor.
  EXPECT_EQ(List->Width(), E->Width());

  // Twelve values, seven rows; images of 16 make items 18 high.
  E->Values->SetCommaText("1,2,3,4,5,6,7,8,9,10,11,12");
  E->Images = Images;
  // Called again so the editor reads the image list assigned just above before the list is
  // refilled.
  E->InitFromContainer();
  E->FillImageList();
  EXPECT_EQ(List->MeasuredItemHeight(), 18);
  EXPECT_EQ(List->ClientHeight(), 7 * 18);

  // A wide text: its width + the image width + 4; the large images are the list's.
  auto* Large = New<TImageList>(Form);
  Large->SetWidth(40);
  Large->SetHeight(30);
  E->LargeImages = Large;
  E->InitFromContainer();
  E->Descriptions->SetStrings(0, "a description wider than the editor itself");
  E->FillImageList();
  EXPECT_EQ(List->Images(), Large);
  EXPECT_EQ(List->MeasuredItemHeight(), 32);
  const int Wide = Extent(List->Font(), "a description wider than the editor itself").cx;
  EXPECT_EQ(List->ClientWidth(), Wide + 40 + 4);
  // A set list width wins.
  E->ListWidth = 300;
  E->FillImageList();
  EXPECT_EQ(List->ClientWidth(), 300);
  E->Free();
}

// Every case starts from "two", at position 1. Down moves to "three" and Up to "one". Enter, a row
// click and Alt+Up take the row; Esc and a release outside the list keep "two".
TEST_F(ImageEditTest, KeysAndMouseOpenTheListBelowAndCloseItTakingOrKeepingTheValue) {
  struct Case {
    const char* Name;
    std::function<void(TTestImageEdit*)> Act;
    const char* Stored;
  };
  // The screen point 10 pixels into item I, vertically centred, so a click lands on that row.
  auto Row = [](TTestImageEdit* E, int I) {
    TzvPopupImageListBox* L = E->ImageListBox();
    const TRect R = L->ItemRect(I);
    return L->ClientToScreen({R.Left + 10, (R.Top + R.Bottom) / 2});
  };
  const Case Cases[] = {
      {"F4, Down, Enter", [](TTestImageEdit*) {
         THeadless::KeyPress(VK_F4);
         THeadless::KeyPress(VK_DOWN);
         THeadless::KeyPress(VK_RETURN);
       }, "three"},
      {"Alt+Down, Up, Alt+Up", [](TTestImageEdit*) {
         THeadless::KeyPress(VK_DOWN, THeadless::Alt);
         THeadless::KeyPress(VK_UP);
         THeadless::KeyPress(VK_UP, THeadless::Alt);
       }, "one"},
      {"F4, Down, Esc", [](TTestImageEdit*) {
         THeadless::KeyPress(VK_F4);
         THeadless::KeyPress(VK_DOWN);
         THeadless::KeyPress(VK_ESCAPE);
       }, "two"},
      {"click on the editor, click on a row", [&](TTestImageEdit* E) {
         const TPoint P = E->ClientToScreen({10, 5});
         THeadless::Click(P.X, P.Y);
         Pump();
         const TPoint R = Row(E, 3);
         THeadless::Click(R.X, R.Y);
       }, "four"},
      {"press on a row, release outside the list", [&](TTestImageEdit* E) {
         THeadless::KeyPress(VK_F4);
         Pump();
         const TPoint R = Row(E, 0);
         THeadless::MouseMove(R.X, R.Y);
         THeadless::MouseDown();
         THeadless::MouseMove(R.X, R.Y - 60);
         THeadless::MouseUp();
       }, "two"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto* E = OpenImage("two");
    C.Act(E);
    Pump();
    if (E->ButtonClicks) {
      // It opened below the editor at its left edge.
      TRect Editor, List;
      GetWindowRect(E->Handle(), &Editor);
      GetWindowRect(E->ImageListBox()->Handle(), &List);
      EXPECT_EQ(List.Left, Editor.Left);
      EXPECT_EQ(List.Top, Editor.Bottom);
    }
    // Every way of closing leaves the list hidden and the focus back on the editor. Only then does
    // EndEdit store the text.
    EXPECT_FALSE(E->Dropped());
    EXPECT_FALSE(IsWindowVisible(E->ImageListBox()->Handle()));
    EXPECT_EQ(GetFocus(), E->Handle());
    ASSERT_TRUE(Host->EndEdit(E));
    EXPECT_EQ(Host->Stored, C.Stored);
    E->Free();
  }
}

// With the veto, DoCloseUp is asked about "three", but the text stays "two". Next, the list opens
// on "two" and is accepted, but the replacement makes the text "four".
TEST_F(ImageEditTest, CloseUpMayVetoOrReplaceTheChosenValue) {
  auto* E = OpenImage("two");
  E->Veto = true;
  THeadless::KeyPress(VK_F4);
  THeadless::KeyPress(VK_DOWN);
  THeadless::KeyPress(VK_RETURN);
  Pump();
  EXPECT_EQ(E->CloseUps, std::vector<std::string>{"three"});
  EXPECT_EQ(E->GetUnmaskedText(), "two");
  E->Veto = false;
  E->Replacement = "four";
  THeadless::KeyPress(VK_F4);
  THeadless::KeyPress(VK_RETURN);
  Pump();
  EXPECT_EQ(E->GetUnmaskedText(), "four");
  // Without a value in the list there is nothing to ask about.
  E->CloseUps.clear();
  // "four" is no longer among the values, so Enter has no chosen value, DoCloseUp is not called
  // and the text is unchanged.
  E->Values->SetCommaText("x,y");
  E->Replacement.clear();
  THeadless::KeyPress(VK_F4);
  THeadless::KeyPress(VK_RETURN);
  Pump();
  EXPECT_TRUE(E->CloseUps.empty());
  EXPECT_EQ(E->GetUnmaskedText(), "four");
  E->Free();
}

// Read-only blocks F4, and an empty value list blocks the click; neither calls DoEditButtonClick.
// Left and Right then go to FocusNextColumn as backward and forward.
TEST_F(ImageEditTest, ReadOnlyOrNoValuesOpensNothingAndArrowsMoveBetweenColumns) {
  auto* E = OpenImage("two");
  E->SetReadOnly(true);
  THeadless::KeyPress(VK_F4);
  Pump();
  EXPECT_FALSE(E->Dropped());
  E->SetReadOnly(false);
  E->Values->Clear();
  const TPoint P = E->ClientToScreen({10, 5});
  THeadless::Click(P.X, P.Y);
  Pump();
  EXPECT_FALSE(E->Dropped());
  EXPECT_EQ(E->ButtonClicks, 0);
  THeadless::KeyPress(VK_LEFT);
  THeadless::KeyPress(VK_RIGHT);
  // A plain window: characters type nothing into the value.
  THeadless::TypeText("x");
  Pump();
  EXPECT_EQ(E->GetUnmaskedText(), "two");
  EXPECT_EQ(E->FocusMoves, (std::vector<bool>{true, false}));
  // The editor claims arrows and all keys through WM_GETDLGCODE, so Left and Right come to it
  // instead of moving dialog focus.
  EXPECT_EQ(E->Perform(WM_GETDLGCODE, 0, 0) & (DLGC_WANTARROWS | DLGC_WANTALLKEYS), DLGC_WANTARROWS | DLGC_WANTALLKEYS);
  E->Free();
}

// The image list is freed, and the list box is expected to drop it. Items then fall back to text
// height, below the 18 of images.
TEST_F(ImageEditTest, AnImageListFreedUnderTheEditorIsForgotten) {
  auto* E = OpenImage("two");
  THeadless::KeyPress(VK_F4);
  Pump();
  EXPECT_EQ(E->ImageListBox()->Images(), Images);
  THeadless::KeyPress(VK_ESCAPE);
  Pump();
  Images->Free();
  Images = nullptr;
  E->Images = nullptr;
  EXPECT_EQ(E->ImageListBox()->Images(), nullptr);
  // Painting and measuring go on without it.
  THeadless::KeyPress(VK_F4);
  Pump();
  EXPECT_TRUE(E->Dropped());
  EXPECT_EQ(E->ImageListBox()->MeasuredItemHeight() < 18, true);
  THeadless::KeyPress(VK_RETURN);
  Pump();
  E->Free();
}

TEST_F(ImageEditTest, ScreenshotsClosedAndOpen) {
  auto* E = OpenImage("three", {20, 30, 200, 50});
  Pump();
  ASSERT_TRUE(THeadless::SaveScreenshot(NextToProgram("editors_image_closed.png")));
  THeadless::KeyPress(VK_F4);
  Pump();
  ASSERT_TRUE(E->Dropped());
  ASSERT_TRUE(THeadless::SaveScreenshot(NextToProgram("editors_image_open.png")));
  // The selected row (the value's) shows its image beside its description.
  TzvPopupImageListBox* L = E->ImageListBox();
  EXPECT_EQ(L->ItemIndex(), 2);
  const TRect R = L->ItemRect(2);
  // The image is drawn 1 pixel in from the row's left edge, and 8 pixels further in is the middle
  // of its 16-pixel width.
  const TPoint P = L->ClientToScreen({R.Left + 1 + 8, (R.Top + R.Bottom) / 2});
  EXPECT_EQ(THeadless::Screenshot()->PixelColor(P.X, P.Y), ImageColours[2]);
  E->Free();
}

}  // namespace
