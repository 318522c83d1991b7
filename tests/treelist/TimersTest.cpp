// The auto-scroll timer's one record: arming, ticks and stops per kind, and controls freed while armed.

#include "ControlFixture.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"

namespace {

class TreeListTimersTest : public TreeListControlTest {
 protected:
  void SetUp() override {
    TreeListControlTest::SetUp();
    Pump();
  }
  void TearDown() override {
    ResetTreeListTimerRecords();
    TreeListControlTest::TearDown();
  }
};

TEST_F(TreeListTimersTest, OneRecordForEveryKind) {
  enum TStep { ArmLeft, ArmRight, ArmUp, StopHorz, StopVert, Tick };
  struct TCase {
    std::vector<TStep> Steps;
    int Kind;
    bool Backward;
  } Cases[] = {
      {{ArmLeft}, 1, true},
      {{ArmRight}, 1, false},
      {{ArmLeft, ArmUp}, 2, true},        // arming replaces
      {{ArmUp, StopHorz}, 2, true},       // stopping another kind keeps it
      {{ArmUp, StopVert}, 0, false},
      {{ArmLeft, ArmUp, StopHorz}, 2, true},
      {{ArmLeft, Tick}, 0, false},        // a tick with nothing dragged ends it
      {{ArmUp, Tick}, 0, false},
  };
  for (const TCase& C : Cases) {
    ResetTreeListTimerRecords();
    for (TStep S : C.Steps) {
      switch (S) {
        case ArmLeft: Grid->StartHorzAutoScroll(true); break;
        case ArmRight: Grid->StartHorzAutoScroll(false); break;
        case ArmUp: Grid->StartVertAutoScroll(true); break;
        case StopHorz: Grid->StopHorzAutoScroll(); break;
        case StopVert: Grid->StopVertAutoScroll(); break;
        case Tick: THeadless::RunFor(110); break;
      }
    }
    EXPECT_EQ(TCustomzvTreeList::AutoScrollKind(), C.Kind) << C.Steps.size() << " steps ending " << C.Steps.back();
    if (C.Kind) {
      EXPECT_EQ(TCustomzvTreeList::AutoScrollBackward(), C.Backward);
      EXPECT_EQ(TCustomzvTreeList::AutoScrollWindow(), Grid->Handle());
    }
  }
}

TEST_F(TreeListTimersTest, FreedControlLeavesNoTimerAndAnotherArmsAgain) {
  Grid->StartHorzAutoScroll(false);
  Grid->Free();
  Grid = nullptr;
  EXPECT_EQ(TCustomzvTreeList::AutoScrollKind(), 0);
  THeadless::RunFor(500);
  auto* Other = NewGrid(Form);
  Pump();
  Other->StartVertAutoScroll(false);
  EXPECT_EQ(TCustomzvTreeList::AutoScrollWindow(), Other->Handle());
  THeadless::RunFor(150);
  EXPECT_EQ(TCustomzvTreeList::AutoScrollKind(), 0);  // nothing dragged: the tick ended it
}

TEST_F(TreeListTimersTest, HeldRowAboveTheRowsMovesTheFocusEvery60Ms) {
  AddColumn("a");
  for (int I = 0; I < 40; ++I) Grid->Add()->SetStrings(0, "n" + std::to_string(I));
  Grid->SetTLOptions((Grid->TLOptions() & ~tloEditing) | tloRowSelect);
  Grid->SetTLOptionsEx(Grid->TLOptionsEx() | tlxMouseScroll);
  Grid->SetFocus();
  Pump();
  Grid->SetTopVisibleIndex(20);
  Pump();
  TRect Rows;
  Grid->GetRowsRect(Rows);
  auto At = [&](int Y) { return Grid->ClientToScreen({40, Y}); };
  TPoint P = At(Rows.Top + 30);
  THeadless::RunFor(GetDoubleClickTime() + 10);
  THeadless::MouseMove(P.X, P.Y);
  THeadless::MouseDown(VK_LBUTTON);
  Pump();
  P = At(Rows.Top - 5);
  THeadless::MouseMove(P.X, P.Y);
  Pump();
  EXPECT_EQ(TCustomzvTreeList::AutoScrollKind(), 3);
  EXPECT_TRUE(TCustomzvTreeList::AutoScrollBackward());
  const int Start = Grid->FocusedVisibleIndex();
  EXPECT_EQ(Start, 20);  // the top row first
  THeadless::RunFor(60);
  EXPECT_EQ(Grid->FocusedVisibleIndex(), 19);
  THeadless::RunFor(60 * 3);
  EXPECT_EQ(Grid->FocusedVisibleIndex(), 16);
  // Back inside the rows: it stops.
  P = At(Rows.Top + 30);
  THeadless::MouseMove(P.X, P.Y);
  Pump();
  EXPECT_EQ(TCustomzvTreeList::AutoScrollKind(), 0);
  const int Inside = Grid->FocusedVisibleIndex();
  THeadless::RunFor(300);
  EXPECT_EQ(Grid->FocusedVisibleIndex(), Inside);
  THeadless::MouseUp(VK_LBUTTON);
  Pump();
}

}  // namespace
