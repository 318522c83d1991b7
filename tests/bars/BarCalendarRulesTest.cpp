// The bar's date navigator and the editors' date popup follow one set of calendar rules: the same size,
// grid, hit tests and pixels for the same month and font; the bar's dialog navigator differs by having no
// button band.

#include <string>

#include "WinItemFixture.h"
#include "bars/zvBarExtItems.h"
#include "editors/zvGrDate.h"
#include "platform/gdi/Surface.h"

namespace {

class BarCalendarRulesTest : public WinItemTest {
 protected:
  void SetUp() override {
    WinItemTest::SetUp();
    // The editors' unit is not started here: its calendar takes the bar unit's values.
    zvGrDate::StartOfWeek = StartOfWeek;
    zvGrDate::TodayText = TodayText;
    zvGrDate::ClearText = ClearText;
    SetNowProvider([] { return EncodeDate(2024, 3, 5) + 0.5; });
  }
  void TearDown() override {
    SetNowProvider(nullptr);
    WinItemTest::TearDown();
  }
  template <class T>
  static void ShowAt(T* C, int X, int Y) {
    C->HandleNeeded();
    SetWindowPos(C->Handle(), HWND_TOP, X, Y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    THeadless::ProcessMessages();
  }
};

}  // namespace

TEST_F(BarCalendarRulesTest, TheNavigatorAndTheGridPopupShareSizeGridHitsAndPixels) {
  auto* Grid = New<TzvGridDatePopup>(Form);
  Grid->SetParent(Form);
  Grid->SetShowTodayButton(true);
  Grid->SetShowClearButton(true);
  auto* Nav = New<TzvBarDateNavigator>(Form);
  Nav->SetIsDropDown(true);
  Nav->SetShowClearButton(true);
  Nav->SetParent(Form);
  Grid->Font()->Assign(Nav->Font());
  for (TDateTime Month : {EncodeDate(2024, 2, 1), EncodeDate(2024, 3, 1), EncodeDate(1500, 6, 1)}) {
    SCOPED_TRACE(Month);
    Grid->SetFirstDate(Month);
    Grid->StartSelection(Month + 9);
    Nav->SetFirstDate(Month);
    Nav->StartSelection(Month + 9);
    ShowAt(Grid, 420, 100);
    ShowAt(Nav, 620, 100);
    const TRect G = Grid->ClientRect(), N = Nav->ClientRect();
    ASSERT_EQ(G.Width(), N.Width());
    ASSERT_EQ(G.Height(), N.Height());
    EXPECT_EQ(Grid->GetFirstDate(), Nav->GetFirstDate());
    EXPECT_EQ(Grid->GetLastDate(), Nav->GetLastDate());
    for (int Y = 0; Y < G.Height(); Y += 3)
      for (int X = 0; X < G.Width(); X += 3)
        ASSERT_EQ(Grid->GetDateAtPos({X, Y}), Nav->GetDateAtPos({X, Y})) << X << "," << Y;
    auto Shot = THeadless::Screenshot();
    const TPoint GO = Grid->ClientToScreen({0, 0}), NO = Nav->ClientToScreen({0, 0});
    int Different = 0, Drawn = 0;
    for (int Y = 0; Y < G.Height(); ++Y)
      for (int X = 0; X < G.Width(); ++X) {
        Different += Shot->PixelColor(GO.X + X, GO.Y + Y) != Shot->PixelColor(NO.X + X, NO.Y + Y);
        Drawn += Shot->PixelColor(NO.X + X, NO.Y + Y) != GetSysColor(COLOR_WINDOW);
      }
    EXPECT_EQ(Different, 0);
    EXPECT_GT(Drawn, G.Width() * G.Height() / 10) << "both are painted";
  }
  // The dialog's navigator has no band: it is that much lower, and its lowest week takes presses.
  auto* Dialog = New<TzvBarDateNavigator>(Form);
  Dialog->SetParent(Form);
  Dialog->SetVisible(true);
  Dialog->HandleNeeded();
  THeadless::ProcessMessages();
  EXPECT_EQ(Dialog->ClientHeight(), Nav->ClientHeight() - Nav->Layout().ButtonsRegionHeight);
  EXPECT_EQ(Dialog->ClientWidth(), Nav->ClientWidth());
}

// Without a combo the drop-down windows are owned by their parent's form all the same, so that freeing the
// form takes every window with it.
TEST_F(BarCalendarRulesTest, DropDownWindowsWithoutAComboGoWithTheirForm) {
  TForm* Other = NewForm();
  Other->SetBounds(300, 300, 200, 150);
  Other->Show();
  for (int I = 0; I < 2; ++I) {
    auto* Nav = New<TzvBarDateNavigator>(Other);
    Nav->SetIsDropDown(true);
    Nav->SetParent(Other);
    auto* Tree = New<TzvBarTreeView>(Other);
    Tree->SetIsDropDown(true);
    Tree->SetParent(Other);
    for (TWinControl* C : {static_cast<TWinControl*>(Nav), static_cast<TWinControl*>(Tree)}) {
      C->HandleNeeded();
      EXPECT_EQ(GetWindow(C->Handle(), GW_OWNER), Other->Handle());
    }
  }
  THeadless::ProcessMessages();
  const HWND Wnd = Other->Handle();
  Other->Free();
  EXPECT_FALSE(IsWindow(Wnd));
}
