// Tooltips of the bars as a user meets them: the rest before one shows, how long it stays, moving from item
// to item, the texts, where it is placed, and the one shared window outliving every manager but the last.

#include "ToolbarFixture.h"
#include "platform/vcl/ShortCuts.h"

namespace {

class HintTest : public ToolbarTest {
 protected:
  static bool Showing() { return HintWindow && HintWindow->HandleAllocated() && IsWindowVisible(HintWindow->Handle()); }
  static std::string Shown() { return Showing() ? HintWindow->Caption() : std::string("<none>"); }
  static TRect HintRect() { return ScreenRect(HintWindow); }
  static TPoint ItemPoint(TzvBar* Bar, int I) {
    TRect R = Bar->ItemLinks()->Items(I)->ItemRect();
    return Bar->BarControl()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  static void MoveTo(TPoint P) {
    THeadless::MouseMove(P.X, P.Y);
    THeadless::ProcessMessages();
  }
  // Somewhere on the form's client panel, away from every bar.
  TPoint Away() const { return Client->ClientToScreen({Client->Width() / 2, Client->Height() / 2}); }
};

TEST_F(HintTest, ARestOfASecondShowsTheShortHintUnderThePointerForTenSeconds) {
  TzvBar* Bar = NewBar("Tools", dsTop, 3);
  TPoint P = ItemPoint(Bar, 0);
  MoveTo(P);
  THeadless::RunFor(900);
  EXPECT_EQ(Shown(), "<none>");
  EXPECT_NE(HintTimer, 0u);
  THeadless::RunFor(100);
  ASSERT_EQ(Shown(), "B0");
  EXPECT_EQ(HintManager, Manager);
  TRect R = HintRect();
  EXPECT_EQ(R.Left, P.X);
  EXPECT_EQ(R.Top, P.Y + 20);
  THeadless::RunFor(9900);
  EXPECT_EQ(Shown(), "B0");
  THeadless::RunFor(100);
  EXPECT_EQ(Shown(), "<none>");
  EXPECT_EQ(HintTimer, 0u);
}

TEST_F(HintTest, MovingOnReplacesItAtOnceAndForFourHundredMillisecondsTheNextComesAtOnce) {
  TzvBar* Bar = NewBar("Tools", dsTop, 3);
  MoveTo(ItemPoint(Bar, 0));
  THeadless::RunFor(1000);
  ASSERT_EQ(Shown(), "B0");
  // Item to item: replaced with no pause.
  MoveTo(ItemPoint(Bar, 1));
  EXPECT_EQ(Shown(), "B1");
  EXPECT_EQ(HintRect().Left, ItemPoint(Bar, 1).X);
  // Off the bar, then back within the quick window: at once.
  MoveTo(Away());
  THeadless::RunFor(10);
  EXPECT_EQ(Shown(), "<none>");
  EXPECT_TRUE(QuickHint);
  THeadless::RunFor(300);
  MoveTo(ItemPoint(Bar, 2));
  EXPECT_EQ(Shown(), "B2");
  // Back after the quick window has closed: the full rest again.
  MoveTo(Away());
  THeadless::RunFor(500);
  EXPECT_FALSE(QuickHint);
  MoveTo(ItemPoint(Bar, 0));
  THeadless::RunFor(900);
  EXPECT_EQ(Shown(), "<none>");
  THeadless::RunFor(100);
  EXPECT_EQ(Shown(), "B0");
}

TEST_F(HintTest, TheTextTakesTheShortPartAndTheShortcutAndDisabledItemsFollowTheManager) {
  struct Case {
    const char* Hint;
    TShortCut Keys;
    bool WithKeys, Enabled, ForDisabled;
    const char* Expected;
  } Cases[] = {
      {"Save|Saves the file", TextToShortCut("Ctrl+S"), false, true, true, "Save"},
      {"Save|Saves the file", TextToShortCut("Ctrl+S"), true, true, true, "Save (Ctrl+S)"},
      {"Save|Saves the file", 0, true, true, true, "Save"},
      {"Save", 0, false, false, true, "Save"},
      {"Save", 0, false, false, false, "<none>"},
      {"|Only the long part", 0, false, true, true, "<none>"},
  };
  TzvBar* Bar = NewBar("Tools", dsTop, 2);
  auto* Item = static_cast<TzvBarButton*>(Bar->ItemLinks()->Items(0)->Item());
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::string(C.Hint) + (C.Enabled ? " enabled" : " disabled"));
    MoveTo(Away());
    THeadless::RunFor(1000);
    Item->SetHint(C.Hint);
    Item->SetShortCut(C.Keys);
    Item->SetEnabled(C.Enabled);
    Manager->SetShowShortCutInHint(C.WithKeys);
    Manager->SetShowHintForDisabledItems(C.ForDisabled);
    THeadless::ProcessMessages();
    MoveTo(ItemPoint(Bar, 0));
    THeadless::RunFor(1000);
    EXPECT_EQ(Shown(), C.Expected);
  }
}

TEST_F(HintTest, NothingShowsAndNoTimerRunsWithoutShowHintOrWhileDesigning) {
  TzvBar* Bar = NewBar("Tools", dsTop, 2);
  Manager->SetShowHint(false);
  MoveTo(ItemPoint(Bar, 0));
  EXPECT_EQ(HintTimer, 0u);
  THeadless::RunFor(1500);
  EXPECT_EQ(Shown(), "<none>");

  TForm* Design = NewForm();
  Design->SetDesigning(true);
  Design->SetBounds(100, 520, 400, 200);
  Design->Show();
  TzvBarManager* DesignManager = NewManager(Design);
  DesignManager->UpdateHint(true, "More Buttons");
  EXPECT_EQ(HintTimer, 0u);
  THeadless::RunFor(1500);
  EXPECT_EQ(Shown(), "<none>");
}

TEST_F(HintTest, MenuRowsGetNoTooltipButTheChevronAndTheExpandButtonGetTheirTexts) {
  auto* Sub = New<TzvBarSubItem>(Form);
  Sub->SetCategory(0);
  Sub->SetCaption("File");
  for (const char* Caption : {"Open", "Close"}) Sub->ItemLinks()->Add()->SetItem(NewButton(Manager, Caption));
  TzvBar* Bar = Manager->Bars()->Add();
  Bar->ItemLinks()->Add()->SetItem(Sub);
  for (int I = 1; I < 30; ++I) Bar->ItemLinks()->Add()->SetItem(NewButton(Manager, "B" + std::to_string(I)));
  Bar->SetDockingStyle(dsTop);
  Bar->SetVisible(true);
  THeadless::ProcessMessages();

  // The chevron of a truncated bar.
  TzvBarControl* C = Bar->BarControl();
  ASSERT_TRUE(C->Truncated());
  TRect Chevron = C->ChevronRect();
  MoveTo(C->ClientToScreen({(Chevron.Left + Chevron.Right) / 2, (Chevron.Top + Chevron.Bottom) / 2}));
  THeadless::RunFor(1000);
  EXPECT_EQ(Shown(), "More Buttons");
  MoveTo(ItemPoint(Bar, 1));
  EXPECT_EQ(Shown(), "B1");

  // A menu opened from the bar: its rows never show one.
  TPoint FileAt = ItemPoint(Bar, 0);
  THeadless::Click(FileAt.X, FileAt.Y);
  THeadless::ProcessMessages();
  EXPECT_EQ(Shown(), "<none>");
  auto* Menu = dynamic_cast<TzvBarSubMenuControl*>(Sub->ItemLinks()->BarControl());
  ASSERT_NE(Menu, nullptr);
  TRect Row = Sub->ItemLinks()->Items(1)->ItemRect();
  MoveTo(Menu->ClientToScreen({(Row.Left + Row.Right) / 2, (Row.Top + Row.Bottom) / 2}));
  THeadless::RunFor(1500);
  EXPECT_EQ(Shown(), "<none>");

  // The expand button going hot shows its text inside the menu, unless menus expand by themselves.
  Manager->SetShowFullMenusAfterDelay(false);
  Menu->SetMarkState(1);
  THeadless::RunFor(1000);
  EXPECT_EQ(Shown(), "Expand (Ctrl-Down)");
  Menu->SetMarkState(0);
  EXPECT_EQ(Shown(), "<none>");
  Manager->SetShowFullMenusAfterDelay(true);
  Menu->SetMarkState(1);
  THeadless::RunFor(1500);
  EXPECT_EQ(Shown(), "<none>");
}

TEST_F(HintTest, PlacementKeepsTheTooltipInsideAWorkAreaAwayFromTheOrigin) {
  THeadless::SetWorkArea({100, 50, 900, 650});
  HintWindow->ActivateHint({200, 200}, "Paste the clipboard", Manager);
  const int W = HintRect().Width(), H = HintRect().Height();
  ASSERT_GT(W, 6);
  ASSERT_GT(H, 6);
  struct Case {
    TPoint P;
    int Left, Top;
  } Cases[] = {
      {{200, 200}, 200, 200},
      {{880, 200}, 900 - W, 200},         // past the right edge: flush with it
      {{200, 640}, 200, 590},             // past the bottom: 50 above the given point
      {{880, 640}, 900 - W, 590},
      {{20, 10}, 100, 50},                // left of and above the work area
      {{200, 60}, 200, 60},               // fits just below the top
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(std::to_string(C.P.X) + "," + std::to_string(C.P.Y));
    HintWindow->ActivateHint(C.P, "Paste the clipboard", Manager);
    EXPECT_TRUE(Showing());
    EXPECT_EQ(HintRect(), (TRect{C.Left, C.Top, C.Left + W, C.Top + H}));
  }
}

TEST_F(HintTest, UnderAButtonNearTheBottomTheTooltipGoesAboveThePointer) {
  THeadless::SetWorkArea({0, 0, 1024, 740});
  Form->SetBounds(300, 560, 500, 180);
  TzvBar* Bar = NewBar("Bottom", dsBottom, 4);
  Bar->ItemLinks()->Items(2)->Item()->SetHint("Print the document|Prints it on the default printer");
  THeadless::ProcessMessages();
  TPoint P = ItemPoint(Bar, 2);
  ASSERT_GT(P.Y + 20 + 19, 740);  // the usual place would cross the work area's bottom
  MoveTo(P);
  THeadless::RunFor(1100);
  ASSERT_EQ(Shown(), "Print the document");
  TRect R = HintRect();
  EXPECT_EQ(R.Left, P.X);
  EXPECT_EQ(R.Top, P.Y - 30);
  // Painted on the screen: the info colour inside, and the text, measured in the font it is drawn in,
  // spanning the window from its first quarter to its last.
  auto Shot = THeadless::Screenshot();
  EXPECT_EQ(Shot->PixelColor(R.Right - 2, R.Top + 2), ColorToRGB(clInfoBk));
  auto InkIn = [&](int X0, int X1) {
    int Ink = 0;
    for (int Y = R.Top + 2; Y < R.Bottom - 2; ++Y)
      for (int X = X0; X < X1; ++X) {
        COLORREF Px = Shot->PixelColor(X, Y);
        if (GetRValue(Px) + GetGValue(Px) + GetBValue(Px) < 300) ++Ink;
      }
    return Ink;
  };
  EXPECT_GT(InkIn(R.Left + 2, R.Left + R.Width() / 4), 10);
  EXPECT_GT(InkIn(R.Right - R.Width() / 4, R.Right - 2), 10);
  THeadless::SaveScreenshot("tooltip.png");
}

TEST_F(HintTest, TheWindowIsSharedAndGoesWithTheLastManagerEvenWhileShowing) {
  TzvBarHintWindow* Shared = HintWindow;
  ASSERT_NE(Shared, nullptr);
  TForm* Second = NewForm();
  Second->SetBounds(100, 520, 400, 200);
  Second->Show();
  NewManager(Second);
  EXPECT_EQ(HintWindow, Shared);

  TzvBar* Bar = NewBar("Tools", dsTop, 2);
  MoveTo(ItemPoint(Bar, 0));
  THeadless::RunFor(1000);
  ASSERT_EQ(Shown(), "B0");
  // Another manager leaving keeps the window.
  Second->Free();
  THeadless::ProcessMessages();
  EXPECT_EQ(HintWindow, Shared);
  // The last one leaving with the tooltip up frees it and every timer; the clock running on finds nothing.
  MoveTo(ItemPoint(Bar, 1));
  THeadless::RunFor(1000);
  MoveTo(Away());
  MoveTo(ItemPoint(Bar, 0));
  ASSERT_EQ(Shown(), "B0");
  EXPECT_NE(QuickTimer, 0u);
  EXPECT_NE(HintTimer, 0u);
  Form->Free();
  Form = nullptr;
  EXPECT_EQ(HintWindow, nullptr);
  EXPECT_EQ(HintTimer, 0u);
  EXPECT_EQ(QuickTimer, 0u);
  EXPECT_EQ(HintManager, nullptr);
  THeadless::RunFor(11000);
}

}  // namespace

namespace {

TEST_F(HintTest, TheChevronOfAFloatingBarTakesItsTooltipAlongWhenThePointerLeaves) {
  TzvBar* Bar = NewBar("Float", dsNone, 3);
  TzvBarControl* C = Bar->BarControl();
  TRect W = ScreenRect(C);
  // The chevron: the caption's left 12 pixels, inside the sizing frame. Its hot tracking comes with quick
  // customizing, so the state is set here as that tracking will.
  MoveTo({W.Left + GetSystemMetrics(SM_CXSIZEFRAME) + 5, GripPoint(Bar).Y});
  C->SetMarkState(1);
  THeadless::RunFor(1000);
  ASSERT_EQ(Shown(), "More Buttons");
  MoveTo({W.Left - 40, W.Top - 40});
  THeadless::RunFor(100);
  EXPECT_EQ(C->MarkState(), 0);
  EXPECT_EQ(Shown(), "<none>");
}

}  // namespace

namespace {

// The pointer going straight from an item of one bar window onto an item of another: the old window's
// leave arrives after the new window has taken the hot item, and must leave that item and its tooltip
// alone.
TEST_F(HintTest, StraightFromOneBarOntoAnotherTheNewItemStaysHotWithItsTooltip) {
  // Enhanced: every bar has a chevron that goes hot under the pointer.
  Manager->SetStyle(bmsEnhanced);
  TzvBar* Left = NewBar("Left", dsLeft, 3);
  TzvBar* Top = NewBar("Top", dsTop, 3);
  Top->ItemLinks()->Items(2)->Item()->SetHint("Paste");
  TzvBarControl* From = Left->BarControl();
  const TRect Chevron = From->ChevronRect();
  const TPoint OnChevron = From->ClientToScreen({(Chevron.Left + Chevron.Right) / 2, (Chevron.Top + Chevron.Bottom) / 2});
  struct Case {
    const char* Name;
    bool FromChevron;  // else from the first item
    int RestFirst;     // ms there before moving on
    int Then;          // ms after reaching the second item
  } Cases[] = {
      {"a tooltip showing: replaced at once", false, 1000, 0},
      {"before any tooltip: the usual rest", false, 300, 1000},
      {"the chevron's tooltip showing: replaced at once", true, 1000, 0},
      {"the chevron hot, no tooltip yet: the usual rest", true, 300, 1000},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    MoveTo(Away());
    THeadless::RunFor(1000);
    MoveTo(C.FromChevron ? OnChevron : ItemPoint(Left, 0));
    THeadless::RunFor(C.RestFirst);
    if (C.FromChevron)
      ASSERT_EQ(From->MarkState(), 1);
    else
      ASSERT_EQ(Manager->SelectedControl(), Left->ItemLinks()->Items(0)->Control());
    MoveTo(ItemPoint(Top, 2));
    THeadless::RunFor(C.Then);
    TzvBarItemControl* Hot = Top->ItemLinks()->Items(2)->Control();
    EXPECT_EQ(Manager->SelectedControl(), Hot);
    EXPECT_EQ(Top->BarControl()->SelectedControl(), Hot);
    EXPECT_EQ(Left->BarControl()->SelectedControl(), nullptr);
    EXPECT_EQ(Shown(), "Paste");
    if (Showing()) {
      EXPECT_EQ(HintRect().Left, ItemPoint(Top, 2).X);
    }
  }
}

}  // namespace
