// Menu animation: the frames of slide and unfold with their anchors, input and closing during the
// animation, the cases that show at once, a second menu opening meanwhile, and the random mode.

#include <string>
#include <vector>

#include "MenuFixture.h"
#include "platform/base/SysUtils.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"

namespace {

// Every move that shows a window of the user-interface thread, as window rectangles.
struct TPositionLog {
  std::vector<std::pair<HWND, TRect>> Moves;
  std::vector<TRect> Of(HWND Wnd) const {
    std::vector<TRect> Out;
    for (const auto& [W, R] : Moves)
      if (W == Wnd) Out.push_back(R);
    return Out;
  }
};
TPositionLog* Log = nullptr;

LRESULT RecordPositions(int Code, WPARAM WParam, LPARAM LParam) {
  auto* C = reinterpret_cast<CWPSTRUCT*>(LParam);
  if (Code == HC_ACTION && Log && C->message == WM_WINDOWPOSCHANGED) {
    auto* P = reinterpret_cast<WINDOWPOS*>(C->lParam);
    // The placement moves the hidden window; the frames and the end show it.
    if (IsWindowVisible(C->hwnd)) Log->Moves.push_back({C->hwnd, TRect{P->x, P->y, P->x + P->cx, P->y + P->cy}});
  }
  return CallNextHookEx(nullptr, Code, WParam, LParam);
}

class MenuAnimationTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    Manager->SetScaled(false);
    Manager->Font()->SetHeight(-14);  // rows 22 high
    Log = &Positions;
    Hook = SetWindowsHookEx(WH_CALLWNDPROC, RecordPositions, nullptr, GetCurrentThreadId());
  }
  void TearDown() override {
    UnhookWindowsHookEx(Hook);
    Log = nullptr;
    MenuTest::TearDown();
    EXPECT_EQ(AnimatedMenu(), nullptr);
    EXPECT_FALSE(MenuAnimationThreadRunning());
  }
  // Opens the links' menu as the mouse or a popup menu would: animated.
  TzvBarSubMenuControl* OpenAnimated(TzvBarItemLinks* L, int X, int Y, int OwnerWidth = 0, int OwnerHeight = 0) {
    auto* Menu = static_cast<TzvBarSubMenuControl*>(L->CreateBarControl());
    Menu->SetOwnerWidth(OwnerWidth);
    Menu->SetOwnerHeight(OwnerHeight);
    Menu->SetBounds(X, Y, Menu->Width(), Menu->Height());
    Menu->SetAnimate(true);
    Menu->Show();
    return Menu;
  }
  // Eight rows and two separators: a client area 200 high.
  void TallRows(TzvBarItemLinks* L) {
    for (int I = 0; I < 8; ++I) AddButton(L, "Row " + std::to_string(I), I == 3 || I == 6);
  }
  // Client sizes of the menu's moves, in order.
  std::vector<TSize> ClientSizes(TzvBarSubMenuControl* Menu) {
    std::vector<TSize> Out;
    for (const TRect& R : Positions.Of(Menu->Handle())) Out.push_back({R.Width() - 2, R.Height() - 2});
    return Out;
  }

  TPositionLog Positions;
  HHOOK Hook = nullptr;
};

TEST_F(MenuAnimationTest, FramesOfSlideAndUnfold) {
  struct TCase {
    TzvBarMenuAnimations Mode;
    bool Tall;
  } Cases[] = {{maSlide, true}, {maUnfold, true}, {maUnfold, false}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Mode) + (C.Tall ? " tall" : " wide"));
    Manager->SetMenuAnimations(C.Mode);
    TzvBarItemLinks* L = Popup->ItemLinks();
    L->Clear();
    if (C.Tall)
      TallRows(L);
    else
      AddButton(L, "One row with a caption much wider than the menu is high");
    Positions.Moves.clear();
    TzvBarSubMenuControl* Menu = OpenAnimated(L, 100, 100);
    EXPECT_TRUE(MenuAnimationThreadRunning());
    Run(1000);
    EXPECT_EQ(AnimatedMenu(), nullptr);
    EXPECT_FALSE(Menu->Animate());
    int W = Menu->ClientWidth(), H = Menu->ClientHeight();
    if (C.Tall) {
      ASSERT_EQ(H, 200);
    }
    std::vector<TSize> Expected;
    if (C.Mode == maSlide) {
      for (int I = 1; I <= 200 / 17; ++I) Expected.push_back({W, 17 * I});  // 11 frames of 17
    } else if (H > W) {
      for (int I = 1; I <= W / 8; ++I) Expected.push_back({8 * I, H - W + 8 * I});  // the height ahead
    } else {
      for (int I = 1; I <= H / 8; ++I) Expected.push_back({W - H + 8 * I, 8 * I});  // the width ahead
    }
    Expected.push_back({W, H});  // then it snaps to its size
    std::vector<TSize> Sizes = ClientSizes(Menu);
    ASSERT_EQ(Sizes.size(), Expected.size());
    for (size_t I = 0; I < Sizes.size(); ++I)
      EXPECT_TRUE(Sizes[I].cx == Expected[I].cx && Sizes[I].cy == Expected[I].cy)
          << "frame " << I + 1 << ": " << Sizes[I].cx << "x" << Sizes[I].cy;
    // Growing downwards from a fixed top-left corner.
    for (const TRect& R : Positions.Of(Menu->Handle())) EXPECT_EQ((TPoint{R.Left, R.Top}), (TPoint{100, 100}));
    // The finished image is the menu's own painting.
    TRect Row = L->Items(0)->ItemRect();
    TPoint P = Menu->ClientToScreen({Row.Left + 1, Row.Top + 1});
    EXPECT_EQ(ScreenPixel(P.X, P.Y), GetSysColor(COLOR_BTNFACE));
    Menu->CloseAll();
  }
}

TEST_F(MenuAnimationTest, MenusFlippedLeftOrUpGrowFromTheirFarCorner) {
  Manager->SetMenuAnimations(maUnfold);
  TzvBarItemLinks* L = Popup->ItemLinks();
  TallRows(L);
  struct TCase {
    TPoint At;
    int OwnerWidth;
    bool Left, Up;
  } Cases[] = {
      {{980, 100}, 200, true, false},  // beside an owner near the right edge: left of it
      {{300, 700}, 0, false, true},    // at a point near the bottom: upwards from it
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::to_string(C.At.X) + "," + std::to_string(C.At.Y));
    Positions.Moves.clear();
    TzvBarSubMenuControl* Menu = OpenAnimated(L, C.At.X, C.At.Y, C.OwnerWidth);
    EXPECT_EQ(Menu->FlippedLeft(), C.Left);
    EXPECT_EQ(Menu->FlippedUp(), C.Up);
    Run(1000);
    TRect Final = Menu->BoundsRect();
    std::vector<TRect> Moves = Positions.Of(Menu->Handle());
    ASSERT_GT(Moves.size(), 2u);
    for (const TRect& R : Moves) {
      EXPECT_EQ(C.Left ? R.Right : R.Left, C.Left ? Final.Right : Final.Left);
      EXPECT_EQ(C.Up ? R.Bottom : R.Top, C.Up ? Final.Bottom : Final.Top);
    }
    Menu->CloseAll();
  }
}

TEST_F(MenuAnimationTest, InputDuringTheAnimationCompletesItFirst) {
  Manager->SetMenuAnimations(maSlide);
  TzvBarItemLinks* L = Popup->ItemLinks();
  TallRows(L);
  // A key.
  TzvBarSubMenuControl* Menu = OpenAnimated(L, 100, 100);
  Run(20);
  ASSERT_EQ(AnimatedMenu(), Menu);
  Key(VK_DOWN);
  EXPECT_EQ(AnimatedMenu(), nullptr);
  EXPECT_FALSE(MenuAnimationThreadRunning());
  EXPECT_EQ(Menu->ClientHeight(), 200);
  EXPECT_EQ(Menu->SelectedControl(), L->Items(0)->Control()) << "and then the key is handled";
  Menu->CloseAll();
  // A mouse move onto a row.
  Menu = OpenAnimated(L, 100, 100);
  Run(20);
  ASSERT_EQ(AnimatedMenu(), Menu);
  THeadless::MouseMove(150, 100 + 1 + 2 + 22 + 11);
  THeadless::ProcessMessages();
  EXPECT_EQ(AnimatedMenu(), nullptr);
  EXPECT_EQ(Menu->ClientHeight(), 200);
  EXPECT_EQ(Menu->SelectedControl(), L->Items(1)->Control());
  Menu->CloseAll();
}

TEST_F(MenuAnimationTest, ClosingDuringTheAnimationLeavesNoWindowAndNoThread) {
  Manager->SetMenuAnimations(maUnfold);
  TzvBarItemLinks* L = Popup->ItemLinks();
  TallRows(L);
  TzvBarSubMenuControl* Menu = OpenAnimated(L, 100, 100);
  Run(30);
  // A frame part way, as the screen shows it, beside the test program.
  THeadless::SaveScreenshot("menus-unfold-frame.png");
  HWND Wnd = Menu->Handle();
  ASSERT_TRUE(MenuAnimationThreadRunning());
  Menu->CloseAll();
  EXPECT_FALSE(IsWindow(Wnd));
  EXPECT_EQ(MenuOf(L), nullptr);
  EXPECT_EQ(AnimatedMenu(), nullptr);
  EXPECT_FALSE(MenuAnimationThreadRunning());
  Run(1000);  // nothing left to come
}

TEST_F(MenuAnimationTest, AMenuGoneDuringItsAnimationLeavesNothingForTheNextOne) {
  Manager->SetMenuAnimations(maSlide);
  TzvBarItemLinks* L = Popup->ItemLinks();
  TallRows(L);
  struct TCase {
    const char* Name;
    bool ByOwner;
  } Cases[] = {{"freed with its window", false}, {"its window gone with its owner, then freed", true}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TForm* Owner = C.ByOwner ? NewForm() : nullptr;
    auto* Menu = static_cast<TzvBarSubMenuControl*>(L->CreateBarControl());
    if (Owner) Menu->SetOwnerWindow(Owner->Handle());
    Menu->SetBounds(100, 100, Menu->Width(), Menu->Height());
    Menu->SetAnimate(true);
    Menu->Show();
    Run(20);
    ASSERT_EQ(AnimatedMenu(), Menu);
    HWND Wnd = Menu->Handle();
    if (Owner) {
      Owner->Free();
      EXPECT_FALSE(IsWindow(Wnd));
    }
    Menu->Free();
    EXPECT_FALSE(IsWindow(Wnd));
    EXPECT_EQ(AnimatedMenu(), nullptr);
    EXPECT_FALSE(MenuAnimationThreadRunning());
    // The next menu starts its own animation without looking at the one that went.
    TzvBarSubMenuControl* Next = OpenAnimated(L, 100, 100);
    EXPECT_EQ(AnimatedMenu(), Next);
    Run(1000);
    EXPECT_EQ(AnimatedMenu(), nullptr);
    EXPECT_EQ(Next->ClientHeight(), 200);
    Next->CloseAll();
  }
}

TEST_F(MenuAnimationTest, TheProcessEndsWhileAMenuAnimates) {
  Manager->SetMenuAnimations(maSlide);
  TzvBarItemLinks* L = Popup->ItemLinks();
  TallRows(L);
  // The worker is still in the animation state when the process's static objects go.
  EXPECT_EXIT(
      {
        OpenAnimated(L, 100, 100);
        Run(20);
        if (!MenuAnimationThreadRunning()) std::exit(2);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(MenuAnimationTest, NoneAnEmptyMenuAndCustomizingShowAtOnce) {
  TzvBarItemLinks* L = Popup->ItemLinks();
  struct TCase {
    const char* Name;
    TzvBarMenuAnimations Mode;
    bool Rows;
  } Cases[] = {{"none", maNone, true}, {"empty", maUnfold, false}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Manager->SetMenuAnimations(C.Mode);
    L->Clear();
    if (C.Rows) TallRows(L);
    TzvBarSubMenuControl* Menu = OpenAnimated(L, 100, 100);
    EXPECT_FALSE(MenuAnimationThreadRunning());
    EXPECT_TRUE(IsWindowVisible(Menu->Handle()));
    EXPECT_FALSE(Menu->Animate());
    Menu->CloseAll();
  }
}

TEST_F(MenuAnimationTest, ASecondMenuWaitsForTheRunningAnimation) {
  Manager->SetMenuAnimations(maSlide);
  TzvBarItemLinks* L = Popup->ItemLinks();
  TallRows(L);
  TzvBarSubItem* Sub = AddSubItem(L, "More");
  TallRows(Sub->ItemLinks());
  TzvBarSubMenuControl* First = OpenAnimated(L, 100, 100);
  Run(20);
  ASSERT_EQ(AnimatedMenu(), First);
  auto* Second = static_cast<TzvBarSubMenuControl*>(Sub->ItemLinks()->CreateBarControl());
  Second->SetBounds(400, 100, Second->Width(), Second->Height());
  Second->SetAnimate(true);
  Second->Show();
  EXPECT_EQ(First->ClientHeight(), First->BoundsRect().Height() - 2);
  EXPECT_FALSE(First->Animate()) << "the first one finished";
  EXPECT_EQ(AnimatedMenu(), Second);
  Run(1000);
  EXPECT_EQ(AnimatedMenu(), nullptr);
  EXPECT_EQ(Second->ClientHeight(), 200);
  Second->CloseMenu();
  First->CloseAll();
}

TEST_F(MenuAnimationTest, RandomPicksSlideOrUnfoldBySeed) {
  Manager->SetMenuAnimations(maRandom);
  TzvBarItemLinks* L = Popup->ItemLinks();
  TallRows(L);
  struct TCase {
    uint32_t Seed;
    bool Slide;
  } Cases[] = {{0, false}, {1000, true}};
  for (const TCase& C : Cases) {
    RandSeed = C.Seed;
    Positions.Moves.clear();
    TzvBarSubMenuControl* Menu = OpenAnimated(L, 100, 100);
    Run(1000);
    std::vector<TSize> Sizes = ClientSizes(Menu);
    ASSERT_FALSE(Sizes.empty());
    // A slide starts at the full width, an unfold at one step.
    EXPECT_EQ(Sizes.front().cx == Menu->ClientWidth(), C.Slide) << C.Seed;
    Menu->CloseAll();
  }
}

}  // namespace
