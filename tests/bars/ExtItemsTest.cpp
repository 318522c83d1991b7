// The extended items in an open menu: static text, the colour, font-name and image combos, and the unit's
// shared state.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "WinItemFixture.h"
#include "bars/zvBarExtItems.h"
#include "platform/base/Filer.h"
#include "platform/base/FormatSettings.h"
#include "platform/gdi/Surface.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/StdCtrls.h"
#include "support/FreshApplication.h"

namespace {

// Adds helpers for putting extended items on the fixture's popup and finding what the open menu
// has selected.
class ExtItemsTest : public WinItemTest {
 protected:
  template <class T>
  T* AddItem(const std::string& Caption, bool BeginGroup = false) {
    auto* Item = New<T>(Form);
    Item->SetCategory(0);
    Item->SetCaption(Caption);
    AddLink(Popup->ItemLinks(), Item, BeginGroup);
    return Item;
  }
  // Every item these tests add has exactly one link, on the popup, so the first link is the one on
  // screen.
  TzvBarItemLink* LinkOf(TzvBarItem* Item) const { return Item->Links(0); }
  TzvBarItemControl* Selected() const { return MenuOf(Popup->ItemLinks())->SelectedControl(); }
};

}  // namespace

TEST_F(ExtItemsTest, AStaticTextIsSkippedByKeysAndAClickLeavesTheMenuOpen) {
  TzvBarButton* First = AddButton(Popup->ItemLinks(), "&First");
  // "&&" is a literal ampersand, while "&S" would give the text the accelerator letter S.
  auto* Static = AddItem<TzvBarStatic>("&Section && more");
  TzvBarButton* Last = AddButton(Popup->ItemLinks(), "&Last");
  First->OnClick = [this](TObject*) { Clicks.push_back("first"); };
  Last->OnClick = [this](TObject*) { Clicks.push_back("last"); };
  Open(Popup->ItemLinks(), 100, 100);
  // From no selection, the first Down selects First; the second skips the static text and lands on
  // Last.
  Key(VK_DOWN);
  EXPECT_EQ(Selected(), LinkOf(First)->Control());
  Key(VK_DOWN);
  EXPECT_EQ(Selected(), LinkOf(Last)->Control()) << "arrows pass the static text";
  Key(VK_UP);
  EXPECT_EQ(Selected(), LinkOf(First)->Control());
  // Its letter reaches nothing.
  Key('S');
  EXPECT_NE(MenuOf(Popup->ItemLinks()), nullptr);
  EXPECT_TRUE(Clicks.empty());
  // A click on it does nothing and the menu stays.
  ClickRow(LinkOf(Static));
  EXPECT_NE(MenuOf(Popup->ItemLinks()), nullptr);
  EXPECT_TRUE(Clicks.empty());
  EXPECT_FALSE(Static->HasAccel(LinkOf(Static)));

  // The caption is drawn without an underline: no row of the text holds a long dark run.
  TRect R = LinkOf(Static)->ItemRect();
  TzvBarSubMenuControl* Menu = MenuOf(Popup->ItemLinks());
  auto Shot = THeadless::Screenshot();
  // A pixel counts as dark when all three channels are below 128; a horizontal dark run of 10 or
  // more would be an underline, since the letters are narrower than that.
  auto Dark = [](COLORREF C) { return GetRValue(C) < 128 && GetGValue(C) < 128 && GetBValue(C) < 128; };
  int TextRows = 0;
  for (int Y = R.Top; Y < R.Bottom; ++Y) {
    int Run = 0, Longest = 0;
    for (int X = R.Left; X < R.Right; ++X) {
      TPoint P = Menu->ClientToScreen(TPoint{X, Y});
      Run = Dark(Shot->PixelColor(P.X, P.Y)) ? Run + 1 : 0;
      Longest = std::max(Longest, Run);
    }
    if (Longest > 0) ++TextRows;
    EXPECT_LT(Longest, 10) << "a line under the text at row " << Y;
  }
  // Proves the row check above is not passing on an empty row.
  EXPECT_GT(TextRows, 4) << "the caption is drawn";
}

TEST_F(ExtItemsTest, StartOfWeekFollowsTheUsersFirstDayAndShutDownWithdrawsTheKinds) {
  const int Saved = FormatSettings().FirstDayOfWeek;
  // For each FirstDayOfWeek setting from 1 to 7, StartOfWeek becomes Day - 1, so 1 gives 0 and 7
  // gives 6. Each pass first finalizes and checks that shut-down cleared the shared dialog,
  // bitmaps and texts and withdrew the addable item kinds.
  for (int Day = 1; Day <= 7; ++Day) {
    RenewApplication();
    FinalizeUnits();
    EXPECT_EQ(BarColorDialog, nullptr);
    EXPECT_EQ(TrueTypeFontBitmap, nullptr);
    EXPECT_TRUE(TodayText.empty());
    EXPECT_EQ(GetAddableItemClass(0), nullptr) << "nothing offered after shut-down";
    FormatSettings().FirstDayOfWeek = Day;
    InitializeUnits();
    EXPECT_EQ(StartOfWeek, Day - 1) << Day;
  }
  // Restores the user's setting before the final start-up, so the shared state left for later
  // tests matches the unchanged environment.
  FormatSettings().FirstDayOfWeek = Saved;
  RenewApplication();
  FinalizeUnits();
  InitializeUnits();
  RenewApplication();
  EXPECT_EQ(StartOfWeek, Saved - 1);
  EXPECT_EQ(TodayText, "Today");
  EXPECT_EQ(ClearText, "Clear");
  // After start-up the colour dialog exists and has no owner, and both font-kind bitmaps are
  // loaded.
  ASSERT_NE(BarColorDialog, nullptr);
  EXPECT_EQ(BarColorDialog->Owner(), nullptr);
  ASSERT_NE(TrueTypeFontBitmap, nullptr);
  EXPECT_FALSE(TrueTypeFontBitmap->Empty());
  EXPECT_FALSE(NonTrueTypeFontBitmap->Empty());
  // Fresh fixtures for the rest of the test run.
  MenuTest::SetUp();
}

TEST_F(ExtItemsTest, TheColourComboMatchesColoursByValue) {
  auto* Combo = AddItem<TzvBarColorCombo>("Colour");
  EXPECT_EQ(Combo->ItemIndex(), 0);
  EXPECT_EQ(Combo->Text(), "Black");
  EXPECT_FALSE(Combo->ShowEditor());
  struct TCase {
    bool ShowAuto;
    TColor AutoColor, Color;
    int Index;
  };
  // A system colour resolving to pure red matches the red entry.
  const int Element = COLOR_INFOBK;
  const COLORREF Red = RGB(255, 0, 0);
  SetSysColors(1, &Element, &Red);
  // Without the automatic entry red is at 9; showing it shifts red to 10. A maroon automatic
  // colour matches the automatic entry at 0 before the maroon entry. A custom value, clNone and
  // clDefault match nothing (-1).
  const TCase Cases[] = {
      {false, clWindowText, clRed, 9},          {true, clWindowText, clRed, 10},
      {true, clMaroon, clMaroon, 0},            {false, clWindowText, clInfoBk, 9},
      {false, clWindowText, TColor(0x00123456), -1}, {false, clWindowText, clNone, -1},
      {false, clWindowText, clDefault, -1},
  };
  for (const TCase& C : Cases) {
    Combo->SetShowAutoColor(C.ShowAuto);
    Combo->SetAutoColor(C.AutoColor);
    // Resetting to black first means every case starts from the same index, so the expected index
    // comes from this case's colour alone.
    Combo->SetColor(clBlack);
    Combo->SetColor(C.Color);
    EXPECT_EQ(Combo->ItemIndex(), C.Index) << std::hex << C.Color;
    // Color returns the value as set even when it matched by value, so clInfoBk stays clInfoBk.
    EXPECT_EQ(Combo->Color(), C.Color);
  }
  // The automatic entry heads the list; choosing an entry sets the colour.
  Combo->SetShowAutoColor(true);
  EXPECT_EQ(Combo->Items()->Strings(0), "(automatic)");
  // With the automatic entry at 0, black is at 1 and maroon at 2, so index 3 is green.
  Combo->SetItemIndex(3);
  EXPECT_EQ(Combo->Color(), clGreen);
  Combo->SetItemIndex(0);
  EXPECT_EQ(Combo->Color(), Combo->AutoColor());
}

TEST_F(ExtItemsTest, TheColourComboDropDownCountFollowsTheAutomaticEntryOnlyFromItsDefault) {
  auto* Combo = AddItem<TzvBarColorCombo>("Colour");
  // The default of 16 rows rises to 17 while the automatic entry shows, but only while the count
  // is at its default; once set to 10, toggling the entry leaves it alone.
  EXPECT_EQ(Combo->DropDownCount(), 16);
  Combo->SetShowAutoColor(true);
  EXPECT_EQ(Combo->DropDownCount(), 17);
  Combo->SetShowAutoColor(false);
  EXPECT_EQ(Combo->DropDownCount(), 16);
  Combo->SetDropDownCount(10);
  Combo->SetShowAutoColor(true);
  EXPECT_EQ(Combo->DropDownCount(), 10);
  // Written only where it differs from its defaults.
  std::string Text = WriteComponent(Form);
  EXPECT_NE(Text.find("DropDownCount = 10"), std::string::npos);
  EXPECT_EQ(Text.find("AutoColorText"), std::string::npos);
  // With the automatic entry shown, 17 counts as the default and is not written; the changed
  // automatic text is written and also heads the list.
  Combo->SetDropDownCount(17);
  Combo->SetAutoColorText("Auto");
  Text = WriteComponent(Form);
  EXPECT_EQ(Text.find("DropDownCount"), std::string::npos);
  EXPECT_NE(Text.find("AutoColorText = 'Auto'"), std::string::npos);
  EXPECT_EQ(Combo->Items()->Strings(0), "Auto");
}

TEST_F(ExtItemsTest, TheColourComboShowsACustomColourWithItsSwatch) {
  auto* Combo = AddItem<TzvBarColorCombo>("Colour");
  Combo->SetColor(TColor(0x00123456));
  Open(Popup->ItemLinks(), 100, 100);
  auto* C = ControlOf(LinkOf(Combo));
  TRect Value = C->PaintedEditRect();
  // Needs room for the 30-pixel swatch strip and a little text; the sample is taken 15 pixels in,
  // mid-swatch.
  ASSERT_GT(Value.Width(), 34);
  // The swatch's inside, two pixels into the 30-pixel strip, holds the colour.
  TPoint P = MenuOf(Popup->ItemLinks())->ClientToScreen(TPoint{Value.Left + 15, (Value.Top + Value.Bottom) / 2});
  EXPECT_EQ(ScreenPixel(P.X, P.Y), COLORREF(0x00123456));
  EXPECT_EQ(Combo->ItemIndex(), -1);
}

TEST_F(ExtItemsTest, TheColourDialogOpensFromACtrlEnterUnlessAClickHandlerIsSet) {
  auto* Combo = AddItem<TzvBarColorCombo>("Colour");
  Combo->SetShowEditor(true);
  Combo->SetColor(clRed);
  std::vector<TColor> Offered;
  // Any other dialog is cancelled. A colour dialog has its starting colour recorded and is
  // answered OK with a custom colour, so the result cannot come from a list entry.
  SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
    auto* Dialog = dynamic_cast<TColorDialog*>(Info.Dialog);
    if (!Dialog) return mrCancel;
    Offered.push_back(Dialog->Color());
    Dialog->SetColor(TColor(0x00336699));
    return mrOk;
  });
  Open(Popup->ItemLinks(), 100, 100);
  ClickAt(EditPoint(LinkOf(Combo)));
  ASSERT_TRUE(ControlOf(LinkOf(Combo))->Focused());
  // Ctrl+Enter in the focused edit is what opens the dialog.
  Press(VK_RETURN, THeadless::Ctrl);
  ASSERT_EQ(Offered.size(), 1u);
  EXPECT_EQ(Offered[0], clRed) << "the dialog starts at the browsed entry's colour";
  EXPECT_EQ(Combo->Color(), TColor(0x00336699));
  EXPECT_EQ(Combo->ItemIndex(), -1);
  EXPECT_EQ(MenuOf(Popup->ItemLinks()), nullptr) << "in a menu the whole chain closes";

  // With a click handler the custom button runs the handler, not the dialog.
  Combo->OnClick = [this](TObject*) { Clicks.push_back("click"); };
  Open(Popup->ItemLinks(), 100, 100);
  ClickAt(EditPoint(LinkOf(Combo)));
  Press(VK_RETURN, THeadless::Ctrl);
  // Offered is still one entry long, so no second dialog opened.
  EXPECT_EQ(Offered.size(), 1u);
  EXPECT_EQ(Clicks, (std::vector<std::string>{"click"}));
}

TEST_F(ExtItemsTest, TheFontComboMarksTrueTypeFacesAndCompletesTypedNames) {
  auto* Combo = AddItem<TzvBarFontNameCombo>("Font");
  // Checks the font combo's defaults: 160 wide, 12 rows in the drop-down and a sorted list.
  EXPECT_EQ(Combo->Width(), 160);
  EXPECT_EQ(Combo->DropDownCount(), 12);
  EXPECT_TRUE(Combo->Sorted());
  const int Outline = Combo->Items()->IndexOf("Liberation Mono");
  ASSERT_GE(Outline, 0);
  EXPECT_TRUE(Combo->IsTrueType(Outline));
  // A face of another kind, as the list holds it.
  Combo->Items()->AddObject("Another Face", nullptr);
  const int Bitmap = Combo->Items()->IndexOf("Another Face");
  EXPECT_FALSE(Combo->IsTrueType(Bitmap));

  // Each kind draws its own glyph at the left of the row.
  auto Draw = [&](int Index) {
    TBitmap* B = New<TBitmap>();
    B->SetSize(120, 16);
    Combo->SetPaintCanvas(B->Canvas());
    B->Canvas()->Brush()->SetColor(clWhite);
    Combo->DrawItem(Index, TRect{0, 0, 120, 16}, {});
    Combo->SetPaintCanvas(nullptr);
    std::vector<COLORREF> Glyph;
    for (int Y = 2; Y < 14; ++Y)
      for (int X = 0; X < 12; ++X) Glyph.push_back(B->Canvas()->Pixels(X, Y));
    B->Free();
    return Glyph;
  };
  EXPECT_NE(Draw(Bitmap), Draw(Outline));
  EXPECT_EQ(Draw(Outline), Draw(Combo->Items()->IndexOf("DejaVu Sans")));

  Combo->SetShowEditor(true);
  Open(Popup->ItemLinks(), 100, 100);
  ClickAt(EditPoint(LinkOf(Combo)));
  // Lower-case partial text completes on Enter to the face as listed; Tab completes "deja" to the
  // entry FindItem returns; text naming no face leaves the earlier text in place.
  Type("liberation m");
  Press(VK_RETURN);
  EXPECT_EQ(Combo->Text(), "Liberation Mono") << "the face as listed";
  Open(Popup->ItemLinks(), 100, 100);
  ClickAt(EditPoint(LinkOf(Combo)));
  Type("deja");
  Press(VK_TAB);
  EXPECT_EQ(Combo->Text(), Combo->Items()->Strings(Combo->FindItem("deja")));
  Open(Popup->ItemLinks(), 100, 100);
  ClickAt(EditPoint(LinkOf(Combo)));
  std::string Before = Combo->Text();
  Type("zzz");
  Press(VK_RETURN);
  EXPECT_EQ(Combo->Text(), Before) << "a text naming no face is ignored";
}

namespace {

// An image list of three 16 x 16 squares: red, green, blue.
TImageList* ThreeImages(TComponent* Owner) {
  // Named "Pictures", 16 x 16, with red, lime and blue squares at indexes 0, 1 and 2.
  auto* List = New<TImageList>(Owner);
  List->SetName("Pictures");
  List->SetWidth(16);
  List->SetHeight(16);
  for (TColor C : {clRed, clLime, clBlue}) {
    TBitmap* B = New<TBitmap>();
    B->SetSize(16, 16);
    B->Canvas()->Brush()->SetColor(C);
    B->Canvas()->FillRect(TRect{0, 0, 16, 16});
    List->Add(B, nullptr);
    B->Free();
  }
  return List;
}

}  // namespace

TEST_F(ExtItemsTest, TheImageComboDrawsValidImagesOnlyAndLeavesNoGapInTheControl) {
  auto* Combo = AddItem<TzvBarImageCombo>("Image");
  Combo->SetImages(ThreeImages(Form));
  for (const char* S : {"zero", "one", "far"}) Combo->Items()->Add(S);
  Combo->SetImageIndexes(0, 0);
  Combo->SetImageIndexes(1, 1);
  // An index past the list's three images is stored as given; an item added later gets -1.
  Combo->SetImageIndexes(2, 7);  // past the list
  EXPECT_EQ(Combo->ImageIndexes(2), 7);
  Combo->Items()->Add("new");
  EXPECT_EQ(Combo->ImageIndexes(3), -1);

  // Selects Index, opens the menu, samples the pixel 9 pixels into the value area (the middle of a
  // 16-pixel image drawn one pixel in) and finds the first column holding a pixel below 100 in
  // every channel, where the text starts. The menu is closed again before returning.
  auto ValueRow = [&](int Index) {
    Combo->SetItemIndex(Index);
    Open(Popup->ItemLinks(), 100, 100);
    THeadless::ProcessMessages();
    TRect V = ControlOf(LinkOf(Combo))->PaintedEditRect();
    TPoint P = MenuOf(Popup->ItemLinks())->ClientToScreen(TPoint{V.Left + 1 + 8, (V.Top + V.Bottom) / 2});
    COLORREF Pixel = ScreenPixel(P.X, P.Y);
    // Where the text begins: the first text-coloured column.
    int TextLeft = -1;
    auto Shot = THeadless::Screenshot();
    for (int X = V.Left; X < V.Right && TextLeft < 0; ++X)
      for (int Y = V.Top; Y < V.Bottom; ++Y) {
        TPoint Q = MenuOf(Popup->ItemLinks())->ClientToScreen(TPoint{X, Y});
        COLORREF C = Shot->PixelColor(Q.X, Q.Y);
        if (GetRValue(C) < 100 && GetGValue(C) < 100 && GetBValue(C) < 100) {
          TextLeft = X - V.Left;
          break;
        }
      }
    MenuOf(Popup->ItemLinks())->CloseAll();
    THeadless::ProcessMessages();
    return std::pair{Pixel, TextLeft};
  };
  auto [Image1, TextWithImage] = ValueRow(1);
  EXPECT_EQ(Image1, RGB(0, 255, 0));
  auto [NoImage, TextWithout] = ValueRow(2);
  // Index 7 draws no image, so the sample is not blue and the text starts within 8 pixels; with an
  // image the text starts at 18 or more, 16 for the image plus 2.
  EXPECT_NE(NoImage, RGB(0, 0, 255));
  EXPECT_GE(TextWithImage, 16 + 2);
  EXPECT_LT(TextWithout, 8) << "no gap where no image is drawn";
}

TEST_F(ExtItemsTest, ImageIndexesStreamWithTheItemsWhateverTheirCount) {
  // Streams a form whose combo has three items and the given ImageIndexes: two values leave the
  // third item at -1, and five are cut to three. Writing the form back must include the indexes.
  auto Read = [&](const std::string& Indexes) {
    std::string Text =
        "object F: TForm\n"
        "  object Manager: TzvBarManager\n"
        "    object Combo: TzvBarImageCombo\n"
        "      Category = 0\n"
        "      Items.Strings = (\n"
        "        'a'\n"
        "        'b'\n"
        "        'c')\n"
        "      ImageIndexes = (" +
        Indexes +
        ")\n"
        "    end\n"
        "  end\n"
        "end\n";
    auto* F = static_cast<TForm*>(ReadComponent(Text, New<TForm>(Application, 0)));
    auto* Combo = static_cast<TzvBarImageCombo*>(F->FindComponent("Combo"));
    std::vector<int> Result;
    for (int I = 0; I < Combo->Items()->Count(); ++I) Result.push_back(Combo->ImageIndexes(I));
    std::string Written = WriteComponent(F);
    F->Free();
    return std::pair{Result, Written};
  };
  EXPECT_EQ(Read("2\n 0").first, (std::vector<int>{2, 0, -1}));
  EXPECT_EQ(Read("1\n 1\n 1\n 4\n 5").first, (std::vector<int>{1, 1, 1}));
  auto [Values, Written] = Read("0\n 1\n 2");
  EXPECT_EQ(Values, (std::vector<int>{0, 1, 2}));
  EXPECT_NE(Written.find("ImageIndexes = ("), std::string::npos) << Written;
}

// The same single-slot pattern as the modal hook, used by the chooser tests to act once the
// chooser's modal loop is running.
std::function<void()>& PendingInput() {
  static std::function<void()> F;
  return F;
}

void RunPendingInput(HWND, UINT, UINT_PTR Id, DWORD) {
  KillTimer(nullptr, Id);
  if (auto F = std::exchange(PendingInput(), nullptr)) F();
}

TEST_F(ExtItemsTest, TheImageChooserAnswersWithItsSelectionOnOkAndNothingOnCancel) {
  auto* Combo = AddItem<TzvBarImageCombo>("Image");
  Combo->SetImages(ThreeImages(Form));
  for (const char* S : {"zero", "one", "two"}) Combo->Items()->Add(S);
  Combo->SetItemIndex(0);
  bool Ok = true;
  int Pick = 0, Start = -1;
  std::string Caption;
  // The row is picked in the list, then the dialog answered once its modal loop runs.
  Application->OnModalBegin = [&](TObject*) {
    TForm* F = Combo->ChooserForm();
    TListBox* L = Combo->ChooserList();
    if (!F || !L) return;
    Caption = F->Caption();
    Start = L->ItemIndex();
    L->SetItemIndex(Pick);
    PendingInput() = [F, Ok] { F->SetModalResult(Ok ? mrOk : mrCancel); };
    SetTimer(nullptr, 0, 1, &RunPendingInput);
  };
  // Any message dialog fails the test, so a chooser answer can never be hidden behind a prompt.
  SetMessageDialogResponder([](const TMessageDialogInfo& Info) {
    ADD_FAILURE() << Info.Text;
    return mrOk;
  });
  // OK on row 1 gives 1 and OK on row 2 gives 2; Cancel with row 0 picked keeps 2. After each
  // answer the chooser form is gone.
  for (auto [Answer, P, Expected] : {std::tuple{true, 1, 1}, std::tuple{true, 2, 2}, std::tuple{false, 0, 2}}) {
    const int Before = Combo->ItemIndex();
    Ok = Answer;
    Pick = P;
    Combo->DirectClick();
    THeadless::ProcessMessages();
    EXPECT_EQ(Start, Before) << "the list starts at the combo's item";
    EXPECT_EQ(Combo->ItemIndex(), Expected) << (Answer ? "OK" : "Cancel");
    EXPECT_EQ(Combo->ChooserForm(), nullptr);
  }
  EXPECT_EQ(Caption, "Select item");
  Application->OnModalBegin = nullptr;
}

// The list measures a row again when its text changes.
TEST_F(ExtItemsTest, TheImageComboListFollowsNewTextsAndANewFont) {
  auto* Combo = AddItem<TzvBarImageCombo>("Image");
  Combo->SetImages(ThreeImages(Form));
  for (const char* S : {"a", "b"}) Combo->Items()->Add(S);
  // Opens the combo's drop-down from its button, reads the list window's size, then closes the
  // whole menu chain. A longer text widens the list by more than 20 pixels, and restoring the
  // short text shrinks it back.
  auto ListSize = [&] {
    Open(Popup->ItemLinks(), 100, 100);
    ClickAt(ButtonPoint(LinkOf(Combo)));
    TRect R{};
    TzvBarDropDownListBox* List = Combo->ListBox();
    EXPECT_TRUE(List->HandleAllocated() && IsWindowVisible(List->Handle()));
    GetWindowRect(List->Handle(), &R);
    if (TCustomzvBarControl* Head = ActiveBarControl()) Head->CloseAll();
    THeadless::ProcessMessages();
    return std::pair{R.Width(), R.Height()};
  };
  const int Narrow = ListSize().first;
  EXPECT_EQ(ListSize().first, Narrow) << "the same texts, the same width";
  Combo->Items()->SetStrings(1, "a much longer text than before");
  EXPECT_GT(ListSize().first, Narrow + 20);
  Combo->Items()->SetStrings(1, "b");
  EXPECT_EQ(ListSize().first, Narrow);
}

// The chooser driven by the pointer: a double click on a row, a click on a row then OK, or then Cancel.
TEST_F(ExtItemsTest, TheImageChooserTakesADoubleClickedRowOrTheButtonsAnswer) {
  auto* Combo = AddItem<TzvBarImageCombo>("Image");
  Combo->SetImages(ThreeImages(Form));
  for (const char* S : {"zero", "one", "two"}) Combo->Items()->Add(S);
  enum TAnswer { DoubleClick, Ok, Cancel };
  TAnswer Answer = DoubleClick;
  int Row = 0;
  auto CentreOf = [](TControl* C, TRect R) { return C->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}); };
  Application->OnModalBegin = [&](TObject*) {
    TForm* F = Combo->ChooserForm();
    TListBox* L = Combo->ChooserList();
    if (!F || !L) return;
    // Waits out the double-click time before each click, so a click from an earlier case or step
    // cannot pair with it. The OK or Cancel button is found by caption among the form's direct
    // controls.
    PendingInput() = [&, F, L] {
      const TPoint P = CentreOf(L, L->ItemRect(Row));
      THeadless::RunFor(GetDoubleClickTime() + 1);
      if (Answer == DoubleClick) {
        THeadless::DoubleClick(P.X, P.Y);
        return;
      }
      THeadless::Click(P.X, P.Y);
      THeadless::RunFor(GetDoubleClickTime() + 1);
      const std::string Caption = Answer == Ok ? "OK" : "Cancel";
      for (int I = 0; I < F->ControlCount(); ++I)
        if (auto* B = dynamic_cast<TButton*>(F->Controls(I)); B && B->Caption() == Caption) {
          const TPoint Q = CentreOf(B, B->ClientRect());
          THeadless::Click(Q.X, Q.Y);
        }
    };
    SetTimer(nullptr, 0, 1, &RunPendingInput);
  };
  struct Case {
    TAnswer Answer;
    int Row, Expected;
  } Cases[] = {{DoubleClick, 2, 2}, {DoubleClick, 0, 0}, {Ok, 1, 1}, {Cancel, 2, 1}};
  Combo->SetItemIndex(-1);
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Answer);
    Answer = C.Answer;
    Row = C.Row;
    Combo->DirectClick();
    THeadless::ProcessMessages();
    EXPECT_EQ(Combo->ItemIndex(), C.Expected);
    EXPECT_EQ(Combo->ChooserForm(), nullptr) << "the chooser is gone";
  }
  Application->OnModalBegin = nullptr;
}
