// The middle-button pan: the step for a pointer offset, and scripted sessions that end it or keep it.

#include "ControlFixture.h"
#include "platform/vcl/Timers.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/Queue.h"
#include "platform/win/Window.h"

namespace {

TEST(TreeListPanStep, DirectionSpeedAndCursorForAnOffset) {
  struct TCase {
    bool HasH, HasV;
    TPoint Offset;
    TzvPanDirection Direction;
    int Speed;
    int Interval;  // milliseconds between steps
    int Cursor;
  } Cases[] = {
      {true, true, {0, 60}, pdDown, 9, 80, crzvTLDownScroll},
      {true, true, {0, -17}, pdUp, 1, 240, crzvTLUpScroll},
      {true, true, {-60, 10}, pdLeft, 9, 80, crzvTLLeftScroll},
      {true, true, {200, 0}, pdRight, 12, 20, crzvTLRightScroll},
      {true, true, {10, 10}, pdNone, 0, 0, crzvTLFullScroll},   // inside the dead zone
      {true, true, {40, 40}, pdDown, 5, 160, crzvTLDownScroll}, // a tie goes vertical
      {false, true, {100, 0}, pdNone, 0, 0, crzvTLVerScroll},   // no horizontal bar: sideways does nothing
      {false, true, {100, 30}, pdDown, 3, 200, crzvTLDownScroll},
      {true, false, {0, 100}, pdNone, 0, 0, crzvTLHorScroll},
      {true, false, {-30, 100}, pdLeft, 3, 200, crzvTLLeftScroll},
  };
  for (const TCase& C : Cases) {
    TzvPanStep S = TCustomzvTreeList::CalcPanStep({500, 400}, {500 + C.Offset.X, 400 + C.Offset.Y}, 32, C.HasH, C.HasV);
    EXPECT_EQ(S.Direction, C.Direction) << C.Offset.X << "," << C.Offset.Y;
    EXPECT_EQ(S.Speed, C.Speed) << C.Offset.X << "," << C.Offset.Y;
    if (C.Speed) {
      EXPECT_EQ((13 - S.Speed) * 20, C.Interval) << C.Offset.X << "," << C.Offset.Y;
    }
    EXPECT_EQ(S.Cursor, C.Cursor) << C.Offset.X << "," << C.Offset.Y;
  }
}

class TreeListPanTest : public TreeListControlTest {
 protected:
  void SetUp() override {
    TreeListControlTest::SetUp();
    AddColumn("a");
    Grid->Columns(0)->SetWidth(600);
    for (int I = 0; I < 100; ++I) Grid->Add()->SetStrings(0, "n" + std::to_string(I));
    Grid->SetFocus();
    Pump();
    Middle = Grid->ClientToScreen({150, 100});
    THeadless::SetIdleLimit(5000);
  }
  // Scripted input from the press on; runs the queue until the pan ends.
  void Run() { Pump(); }
  void PressMiddle() {
    THeadless::MouseMove(Middle.X, Middle.Y);
    THeadless::MouseDown(VK_MBUTTON);
  }
  TPoint Middle;
};

TEST_F(TreeListPanTest, ScriptedSessions) {
  struct TCase {
    const char* Name;
    std::function<void(TPoint)> Script;
    int MinTop, MaxTop;
  };
  auto Move = [](TPoint P, int DX, int DY) { THeadless::MouseMove(P.X + DX, P.Y + DY); };
  TCase Cases[] = {
      {"click, wait, click", [](TPoint) {
         THeadless::MouseUp(VK_MBUTTON);
         THeadless::Delay(500);
         THeadless::MouseDown(VK_MBUTTON);
         THeadless::MouseUp(VK_MBUTTON);
       }, 0, 0},
      {"down 60 for 800 ms, release", [&](TPoint P) {
         Move(P, 0, 60);
         THeadless::Delay(800);
         THeadless::MouseUp(VK_MBUTTON);
       }, 9, 10},
      {"out and back, release", [&](TPoint P) {
         Move(P, 0, 60);
         THeadless::Delay(40);
         Move(P, 0, 0);
         THeadless::Delay(100);
         THeadless::MouseUp(VK_MBUTTON);
       }, 0, 1},
      {"left press", [](TPoint) {
         THeadless::MouseUp(VK_MBUTTON);
         THeadless::Delay(100);
         THeadless::MouseDown(VK_LBUTTON);
         THeadless::MouseUp(VK_LBUTTON);
       }, 0, 0},
      {"wheel", [](TPoint) {
         THeadless::MouseUp(VK_MBUTTON);
         THeadless::Delay(100);
         THeadless::Wheel(-120);
       }, 0, 0},
      {"A then Esc", [&](TPoint P) {
         Move(P, 0, 60);
         THeadless::KeyPress('A');
         THeadless::Delay(400);
         THeadless::KeyPress(VK_ESCAPE);
         THeadless::MouseUp(VK_MBUTTON);
       }, 4, 5},
  };
  for (TCase& C : Cases) {
    Grid->SetTopVisibleIndex(0);
    Pump();
    THeadless::RunFor(GetDoubleClickTime() + 10);
    DWORD Start = THeadless::Now();
    SCOPED_TRACE(C.Name);
    PressMiddle();
    C.Script(Middle);
    Run();
    EXPECT_EQ(GetCapture(), nullptr) << C.Name;
    EXPECT_EQ(FindWindow("zvTLPanMark", nullptr), nullptr) << C.Name;
    EXPECT_GE(Grid->TopVisibleIndex(), C.MinTop) << C.Name;
    EXPECT_LE(Grid->TopVisibleIndex(), C.MaxTop) << C.Name;
    EXPECT_GE(THeadless::Now() - Start, 100u) << C.Name;
  }
}

TEST_F(TreeListPanTest, MarkWindowIsOwnedAndCentredAndATimerMayFreeTheForm) {
  HWND Mark = nullptr;
  TRect MarkRect{};
  HWND Owner = nullptr;
  auto* Timer = New<TTimer>(Application);
  Timer->SetEnabled(false);
  Timer->SetInterval(100);
  Timer->OnTimer = [&](TObject*) {
    Timer->SetEnabled(false);
    Mark = FindWindow("zvTLPanMark", nullptr);
    if (Mark) {
      GetWindowRect(Mark, &MarkRect);
      Owner = GetWindow(Mark, GW_OWNER);
    }
    TForm* F = Form;
    Form = nullptr;
    F->Free();  // the tree list goes with it, inside the loop
  };
  THeadless::RunFor(GetDoubleClickTime() + 10);
  Timer->SetEnabled(true);
  HWND FormWnd = Form->Handle();
  PressMiddle();
  THeadless::MouseUp(VK_MBUTTON);
  Run();
  ASSERT_NE(Mark, nullptr);
  EXPECT_EQ(Owner, FormWnd);  // owned windows belong to the owner's top-level window
  EXPECT_EQ(MarkRect.Left, Middle.X - 16);
  EXPECT_EQ(MarkRect.Top, Middle.Y - 16);
  EXPECT_EQ(MarkRect.Right - MarkRect.Left, 32);
  EXPECT_FALSE(IsWindow(Mark));
  EXPECT_EQ(GetCapture(), nullptr);
  Grid = nullptr;
  Timer->Free();
}

// A quit posted while the pan runs ends it and is posted again for the outer loop; a loop that
// waits for nothing but its own timer is stopped by the headless clock, and the end steps still run.
TEST_F(TreeListPanTest, PostedQuitEndsThePanAndReachesTheOuterLoop) {
  auto* Timer = New<TTimer>(Application);
  Timer->SetEnabled(false);
  Timer->SetInterval(100);
  Timer->OnTimer = [&](TObject*) {
    Timer->SetEnabled(false);
    PostQuitMessage(7);
  };
  THeadless::RunFor(GetDoubleClickTime() + 10);
  Timer->SetEnabled(true);
  PressMiddle();
  THeadless::MouseUp(VK_MBUTTON);
  Run();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(FindWindow("zvTLPanMark", nullptr), nullptr);
  Timer->Free();
}

TEST_F(TreeListPanTest, IdleRaisedInsideThePanStillRunsTheEndSteps) {
  THeadless::RunFor(GetDoubleClickTime() + 10);
  PressMiddle();
  THeadless::MouseUp(VK_MBUTTON);
  EXPECT_THROW(Run(), EHeadlessIdle);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(FindWindow("zvTLPanMark", nullptr), nullptr);
  // The step timer is gone with it: moving the pointer and the clock scrolls nothing.
  const int Top = Grid->TopVisibleIndex();
  THeadless::MouseMove(Middle.X, Middle.Y + 100);
  THeadless::RunFor(500);
  EXPECT_EQ(Grid->TopVisibleIndex(), Top);
  EXPECT_EQ(Grid->State(), tlsNone);
}

}  // namespace
