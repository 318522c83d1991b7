// The manager's look set by the program while the bars are shown: the style's grip, the main menu bar's
// close button, the image lists' background and the customizing window's help button follow at once;
// the settings that change nothing on the screen still tell the designer.

#include <functional>
#include <vector>

#include "ToolbarFixture.h"
#include "bars/zvBarCustForm.h"
#include "platform/gdi/Surface.h"
#include "platform/vcl/Buttons.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"

namespace {

class ManagerSettersTest : public ToolbarTest {
 protected:
  void TearDown() override {
    Manager->SetCustomizing(false);
    ToolbarTest::TearDown();
  }
  // How many pixels of Color the screen shows inside R.
  static int PixelsOf(const TRect& R, TColor Color) {
    auto Shot = THeadless::Screenshot();
    int N = 0;
    for (int Y = R.Top; Y < R.Bottom; ++Y)
      for (int X = R.Left; X < R.Right; ++X) N += Shot->PixelColor(X, Y) == ColorToRGB(Color);
    return N;
  }
  static COLORREF PixelAt(TPoint P) { return THeadless::Screenshot()->PixelColor(P.X, P.Y); }
  static TPoint Middle(const TRect& R) { return {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}; }
  static TRect ScreenOf(TWinControl* C, TRect R) {
    const TPoint O = C->ClientToScreen({0, 0});
    OffsetRect(&R, O.X, O.Y);
    return R;
  }
};

// The grip belongs to a docked bar's frame: a new style gives every docked bar the frame the manager
// reports, with its buttons right after the new grip, and the bars stay usable.
TEST_F(ManagerSettersTest, TheStyleGivesDockedBarsTheirNewGripAtOnce) {
  TzvBar* Top = NewBar("Top", dsTop, 3);
  TzvBar* Left = NewBar("Left", dsLeft, 3);
  // As long as its row whatever its frame: only the frame changes.
  TzvBar* Row = NewBar("Row", dsBottom, 3);
  Row->SetWholeRow(true);
  THeadless::ProcessMessages();
  for (TzvBarManagerStyle Style : {bmsStandard, bmsEnhanced, bmsStandard}) {
    SCOPED_TRACE(Style == bmsStandard ? "standard" : "enhanced");
    Manager->SetStyle(Style);
    THeadless::ProcessMessages();
    for (TzvBar* Bar : {Top, Left, Row}) {
      SCOPED_TRACE(Bar->Caption());
      TzvBarControl* C = Bar->BarControl();
      const TRect Window = ScreenRect(C);
      TRect Client{};
      GetClientRect(C->Handle(), &Client);
      EXPECT_EQ(Window.Width() - Client.Width(), Manager->GetBarNonClientWidth(Bar->DockingStyle()));
      EXPECT_EQ(Window.Height() - Client.Height(), Manager->GetBarNonClientHeight(Bar->DockingStyle()));
      const TRect First = ScreenOf(C, Bar->ItemLinks()->Items(0)->ItemRect());
      if (Bar != Left)
        EXPECT_EQ(First.Left, Window.Left + 2 + Manager->GripSize());
      else
        EXPECT_EQ(First.Top, Window.Top + 2 + Manager->GripSize());
      const TRect Last = ScreenOf(C, Bar->ItemLinks()->Items(2)->ItemRect());
      EXPECT_LE(Last.Right, Window.Right - 2);
      EXPECT_LE(Last.Bottom, Window.Bottom - 2);
    }
  }
  // A grip drag still floats the rebuilt bar.
  const TPoint O = Form->ClientToScreen({0, 0});
  Drag(GripPoint(Top), {{O.X + 200, O.Y + 150}, {O.X + 220, O.Y + 160}}, 3);
  EXPECT_EQ(Top->DockingStyle(), dsNone);
}

// The close button shows, changes its look and goes at once; a selection on the main menu bar is
// dropped, one on another bar stays.
TEST_F(ManagerSettersTest, TheCloseButtonFollowsItsSettersOnTheMainMenuBar) {
  TzvBar* Menu = NewBar("Menu", dsTop, 3);
  Menu->SetIsMainMenu(true);
  TzvBar* Other = NewBar("Other", dsBottom, 2);
  THeadless::ProcessMessages();
  Manager->SetCustomizing(true);
  THeadless::ProcessMessages();
  ASSERT_NE(CustomizingForm, nullptr);
  auto Select = [&](TzvBar* Bar) {
    const TPoint P = Middle(ScreenOf(Bar->BarControl(), Bar->ItemLinks()->Items(1)->ItemRect()));
    THeadless::Click(P.X, P.Y);
    THeadless::ProcessMessages();
    return Bar->ItemLinks()->Items(1)->Control();
  };
  struct TCase {
    const char* Name;
    std::function<void()> Set;
    bool Shown, Flat;
  };
  const TCase Cases[] = {
      {"shown", [&] { Manager->SetShowCloseButton(true); }, true, false},
      {"flat", [&] { Manager->SetFlatCloseButton(true); }, true, true},
      {"raised again", [&] { Manager->SetFlatCloseButton(false); }, true, false},
      {"hidden", [&] { Manager->SetShowCloseButton(false); }, false, false},
  };
  // Where the button stands while shown, on the screen.
  TRect Button{};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    ASSERT_NE(Select(Menu), nullptr);
    C.Set();
    THeadless::ProcessMessages();
    EXPECT_EQ(Manager->SelectedControl(), nullptr);
    TzvBarControl* Bar = Menu->BarControl();
    const TRect R = Bar->LoneCloseButtonRect();
    ASSERT_EQ(IsRectEmpty(&R), !C.Shown);
    if (C.Shown) {
      Button = ScreenOf(Bar, R);
      for (int I = 0; I < 3; ++I) EXPECT_LE(Menu->ItemLinks()->Items(I)->ItemRect().Right, R.Left) << I;
    }
    ASSERT_FALSE(IsRectEmpty(&Button));
    if (!C.Shown) {
      EXPECT_EQ(PixelsOf(Button, clBtnHighlight), 0);
      continue;
    }
    TRect Glyph = Button;
    InflateRect(&Glyph, -2, -2);
    EXPECT_GE(PixelsOf(Glyph, clBtnText), 20);  // the cross
    // The rim: lit at the top left; its bottom-right corner dark on the raised button, in shadow on the flat.
    EXPECT_EQ(PixelAt({Button.Left, Button.Top}), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(PixelAt({Button.Right - 1, Button.Bottom - 1}), GetSysColor(C.Flat ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW));
  }
  TzvBarItemControl* Kept = Select(Other);
  Manager->SetShowCloseButton(true);
  EXPECT_EQ(Manager->SelectedControl(), Kept);
}

// Glyphs drawn from an image list show the manager's background colour where the image is see-through:
// a new colour reaches the docked and the floating bar and an open menu at once, with the pointer still.
TEST_F(ManagerSettersTest, TheImageListBackgroundReachesTheBarsAtOnce) {
  // An opaque navy frame round a see-through middle.
  auto* Picture = New<TBitmap>();
  Picture->SetSize(16, 16);
  Picture->Canvas()->Brush()->SetColor(clNavy);
  Picture->Canvas()->FillRect(TRect{0, 0, 16, 16});
  Picture->Canvas()->Brush()->SetColor(clFuchsia);
  Picture->Canvas()->FillRect(TRect{4, 4, 12, 12});
  auto* Images = New<TImageList>(Form);
  Images->AddMasked(Picture, clFuchsia);
  Picture->Free();
  Manager->SetImages(Images);
  std::vector<TzvBar*> Bars;
  for (TzvBarDockingStyle Style : {dsTop, dsNone}) {
    TzvBar* Bar = NewBar(Style == dsTop ? "Docked" : "Floating", Style, 1);
    static_cast<TzvBarButton*>(Bar->ItemLinks()->Items(0)->Item())->SetImageIndex(0);
    Bars.push_back(Bar);
  }
  // A menu of the docked bar with a glyph from the list, opened by a click on its title.
  auto* Sub = New<TzvBarSubItem>(Form);
  Sub->SetCategory(0);
  Sub->SetCaption("Menu");
  TzvBarButton* Row = NewButton(Manager, "Row");
  Row->SetImageIndex(0);
  Sub->ItemLinks()->Add()->SetItem(Row);
  TzvBarItemLink* Title = Bars[0]->ItemLinks()->Add();
  Title->SetItem(Sub);
  // Shown again with its new link.
  Bars[0]->SetVisible(false);
  Bars[0]->SetVisible(true);
  THeadless::ProcessMessages();
  const TPoint T = Middle(ScreenOf(Bars[0]->BarControl(), Title->ItemRect()));
  THeadless::Click(T.X, T.Y);
  THeadless::ProcessMessages();
  TCustomzvBarControl* Menu = Sub->ItemLinks()->BarControl();
  ASSERT_NE(Menu, nullptr);
  // The glyph stands centred in the square at the row's left.
  const TRect RowRect = ScreenOf(Menu, Sub->ItemLinks()->Items(0)->ItemRect());
  const TPoint InMenu{RowRect.Left + RowRect.Height() / 2, RowRect.Top + RowRect.Height() / 2};
  for (TColor Color : {clLime, clTeal}) {
    SCOPED_TRACE(Color);
    Manager->SetImageListBkColor(Color);
    THeadless::ProcessMessages();
    for (TzvBar* Bar : Bars) {
      SCOPED_TRACE(Bar->Caption());
      const TPoint P = Middle(ScreenOf(Bar->BarControl(), Bar->ItemLinks()->Items(0)->ItemRect()));
      EXPECT_EQ(PixelAt(P), ColorToRGB(Color));
    }
    EXPECT_EQ(PixelAt(InMenu), ColorToRGB(Color)) << "menu";
  }
  ASSERT_EQ(Sub->ItemLinks()->BarControl(), Menu);
}

// The customizing window's help button takes each new glyph, goes and comes back while the window is open.
TEST_F(ManagerSettersTest, TheHelpButtonFollowsTheManagerWhileTheWindowIsOpen) {
  Manager->SetShowHelpButton(true);
  Manager->SetCustomizing(true);
  THeadless::ProcessMessages();
  ASSERT_NE(CustomizingForm, nullptr);
  auto* Help = CustomizingForm->Part<TBitBtn>("BHelp");
  ASSERT_TRUE(Help->HandleAllocated() && IsWindowVisible(Help->Handle()));
  for (TColor Color : {clRed, clBlue}) {
    SCOPED_TRACE(Color);
    TBitmap* Glyph = NewSquareGlyph(Color);
    Manager->SetHelpButtonGlyph(Glyph);
    Glyph->Free();
    THeadless::ProcessMessages();
    const TRect R = ScreenRect(Help);
    EXPECT_EQ(PixelsOf(R, Color), 100);
    EXPECT_EQ(PixelsOf(R, Color == clRed ? clBlue : clRed), 0);
  }
  for (bool Shown : {false, true}) {
    Manager->SetShowHelpButton(Shown);
    THeadless::ProcessMessages();
    EXPECT_EQ(bool(IsWindowVisible(Help->Handle())), Shown);
  }
}

struct TSetterDesigner : TFormDesigner {
  int Modifications = 0;
  void Modified() override { ++Modifications; }
  void SelectComponent(TPersistent*) override {}
};

// In design mode every setter that changes its value tells the designer once; the same value again
// tells it nothing.
TEST_F(ManagerSettersTest, EachChangeTellsTheDesigner) {
  TzvBar* Bar = NewBar("Top", dsTop, 2);
  TSetterDesigner Designer;
  Form->SetDesigner(&Designer);
  Form->SetDesigning(true);
  TBitmap* Glyph = New<TBitmap>();
  Glyph->SetSize(8, 8);
  struct TCase {
    const char* Name;
    std::function<void(TzvBarManager*)> Set;
  };
  const TCase Cases[] = {
      {"Scaled", [](auto* M) { M->SetScaled(!M->Scaled()); }},
      {"SunkenBorder", [](auto* M) { M->SetSunkenBorder(!M->SunkenBorder()); }},
      {"WaitForDockingTime", [](auto* M) { M->SetWaitForDockingTime(M->WaitForDockingTime() + 10); }},
      {"ShowHelpButton", [](auto* M) { M->SetShowHelpButton(!M->ShowHelpButton()); }},
      {"HelpButtonGlyph", [Glyph](auto* M) { M->SetHelpButtonGlyph(Glyph); }},
      {"Style", [](auto* M) { M->SetStyle(M->Style() == bmsStandard ? bmsEnhanced : bmsStandard); }},
      {"ShowCloseButton", [](auto* M) { M->SetShowCloseButton(!M->ShowCloseButton()); }},
      {"ImageListBkColor", [](auto* M) { M->SetImageListBkColor(M->ImageListBkColor() == clLime ? clTeal : clLime); }},
      {"HelpContext", [](auto* M) { M->SetHelpContext(M->HelpContext() + 7); }},
      // Off, then on again, which reads the menu font anew.
      {"UseSystemFont off", [](auto* M) { M->SetUseSystemFont(!M->UseSystemFont()); }},
      {"UseSystemFont on", [](auto* M) { M->SetUseSystemFont(!M->UseSystemFont()); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Designer.Modifications = 0;
    C.Set(Manager);
    EXPECT_EQ(Designer.Modifications, 1);
  }
  // The same values once more.
  Designer.Modifications = 0;
  Manager->SetScaled(Manager->Scaled());
  Manager->SetSunkenBorder(Manager->SunkenBorder());
  Manager->SetWaitForDockingTime(Manager->WaitForDockingTime());
  Manager->SetShowHelpButton(Manager->ShowHelpButton());
  Manager->SetHelpContext(Manager->HelpContext());
  Manager->SetUseSystemFont(Manager->UseSystemFont());
  EXPECT_EQ(Designer.Modifications, 0);
  EXPECT_TRUE(Bar->Visible());
  Glyph->Free();
  Form->SetDesigning(false);
  Form->SetDesigner(nullptr);
}

}  // namespace
