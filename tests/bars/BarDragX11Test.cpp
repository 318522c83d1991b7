// A floating bar dragged by its caption on the X11 backend under Xvfb, with real X input from another
// client: a quick drag that docks and floats the bar again on its way across the form and is released
// over the desktop ends at that release, and the next click is a click of its own.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "ToolbarFixture.h"
#include "X11ChildFixture.h"
#include "XSecondClient.h"
#include "support/XvfbChild.h"

TEST(BarDragX11, ADragReleasedOverTheDesktopEndsThere) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed: a bar drag under a real X server is skipped";
  const TXvfbRun Run = RunSelfUnderXvfb("1024x768x24", "BarDragX11Child.*");
  EXPECT_EQ(Run.Exit, 0) << Run.Output;
  EXPECT_NE(Run.Output.find("[  PASSED  ] 1 test"), std::string::npos) << Run.Output;
}

namespace {

class BarDragX11Child : public TX11ChildTest<ToolbarTest> {
 protected:
  static TRect WindowRect(TzvBar* Bar) {
    TRect R{};
    if (Bar->BarControl() && Bar->BarControl()->HandleAllocated()) GetWindowRect(Bar->BarControl()->Handle(), &R);
    return R;
  }
};

}  // namespace

TEST_F(BarDragX11Child, AQuickDragAcrossTheFormsEdgesEndsAtTheReleaseOverTheDesktop) {
  TzvBar* Mine = Manager->Bars()->Add();
  Mine->SetCaption("My Bar");
  Mine->SetFloatLeft(780);
  Mine->SetFloatTop(200);
  Mine->SetDockingStyle(dsNone);
  Mine->SetVisible(true);
  IdleUntil([] { return false; }, 500);
  const TRect Start = WindowRect(Mine);
  ASSERT_EQ(Start.Left, 780);
  const TPoint Caption{Start.Left + 24, Start.Top + GetSystemMetrics(SM_CYSIZEFRAME) + 4};
  const TPoint Desktop{40, 300};
  ASSERT_EQ(WindowFromPoint(Desktop), nullptr);
  ASSERT_EQ(WindowFromPoint(Caption), Mine->BarControl()->Handle());
  const TPoint OnForm = Client->ClientToScreen({Client->Width() / 2, Client->Height() - 20});
  const int FormLeft = Form->Left(), FormRight = Form->Left() + Form->Width();

  // The user's hand, on its own clock: a press on the caption, a quick sweep that rests on the right and
  // the left dock long enough to dock there, the release over the desktop, and later a click on the form.
  enum { Moving, Released, Looked, Clicked };
  std::atomic<int> Stage{Moving};
  std::atomic<bool> DockedLeft{false};
  std::thread Hand([&] {
    TXSecondClient X;
    if (!X.Opened()) {
      Stage = Clicked;
      return;
    }
    auto Pause = [](int Ms) { std::this_thread::sleep_for(std::chrono::milliseconds(Ms)); };
    X.MovePointer(Caption);
    Pause(150);
    X.LeftButton(true);
    Pause(100);
    X.MovePointer({740, 250});
    Pause(10);
    X.MovePointer({FormRight - 6, 300});  // on the right dock's zone
    Pause(120);
    for (int XPos = FormRight - 60; XPos > FormLeft + 20; XPos -= 60) {
      X.MovePointer({XPos, 300});
      Pause(10);
    }
    X.MovePointer({FormLeft + 6, 300});  // on the left dock's zone, until the bar docks there
    for (int I = 0; I < 250 && !DockedLeft; ++I) Pause(20);
    Pause(20);
    // Off the form and released at once, before the bar can follow the pointer there.
    X.ReleaseAt(Desktop);
    Stage = Released;
    // The program looks at the drag a while after the release; then the user clicks on the form.
    for (int I = 0; I < 250 && Stage != Looked; ++I) Pause(20);
    X.MovePointer(OnForm);
    Pause(50);
    X.LeftButton(true);
    Pause(30);
    X.LeftButton(false);
    Stage = Clicked;
  });
  bool DraggingAfterRelease = true;
  TRect AfterRelease{};
  // Looks from a timer, so that it runs inside the drag's own loop as well.
  std::chrono::steady_clock::time_point ReleasedAt{};
  std::function<void()> Look = [&] {
    if (Mine->DockingStyle() == dsLeft) DockedLeft = true;
    if (Stage == Released) {
      if (ReleasedAt == std::chrono::steady_clock::time_point{}) ReleasedAt = std::chrono::steady_clock::now();
      if (std::chrono::steady_clock::now() - ReleasedAt > std::chrono::milliseconds(400)) {
        DraggingAfterRelease = Manager->Bars()->Dragging();
        AfterRelease = WindowRect(Mine);
        Stage = Looked;
        return;
      }
    }
    if (Stage < Looked) After(20, Look);
  };
  After(20, Look);
  IdleUntil([&] { return Stage == Clicked; }, 15000);
  IdleUntil([] { return false; }, 400);
  Hand.join();
  ASSERT_EQ(Stage, Clicked);
  ASSERT_TRUE(DockedLeft) << "the bar never docked on its way";

  EXPECT_FALSE(DraggingAfterRelease) << "the drag went on past the release over the desktop";
  EXPECT_FALSE(Manager->Bars()->Dragging());
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Mine->DockingStyle(), dsNone);
  // Left where it was released, under the pointer by its caption; the click on the form moved nothing.
  const TRect End = WindowRect(Mine);
  EXPECT_EQ(End, AfterRelease);
  EXPECT_TRUE(PtInRect(&End, Desktop));
  EXPECT_LT(Desktop.Y - End.Top, GetSystemMetrics(SM_CYSIZEFRAME) + GetSystemMetrics(SM_CYSMCAPTION));
}
