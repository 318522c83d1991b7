// A floating toolbar on the X11 backend under Xvfb: its X window carries the bar's caption as WM_NAME
// and _NET_WM_NAME, as tools and window managers that list windows read them, and follows a new caption.

#include <cstdlib>
#include <string>

#include "ToolbarFixture.h"
#include "X11ChildFixture.h"
#include "XSecondClient.h"
#include "support/XvfbChild.h"

TEST(FloatingBarX11, TheXWindowIsNamedForTheCaption) {
  if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed: floating bars under a real X server are skipped";
  const TXvfbRun Run = RunSelfUnderXvfb("1024x768x24", "FloatingBarX11Child.*");
  EXPECT_EQ(Run.Exit, 0) << Run.Output;
  EXPECT_NE(Run.Output.find("[  PASSED  ] 1 test"), std::string::npos) << Run.Output;
}

namespace {

using FloatingBarX11Child = TX11ChildTest<ToolbarTest>;

}  // namespace

TEST_F(FloatingBarX11Child, FloatingBarsAreNamedForTheirCaptions) {
  TXSecondClient X;
  ASSERT_TRUE(X.Opened());
  TzvBar* Floating = NewBar("Formatting", dsNone, 2);
  TzvBar* Docked = NewBar("Standard", dsTop, 2);
  Docked->SetDockingStyle(dsNone);  // floated from its dock: a window of the other kind
  Idle();
  for (TzvBar* Bar : {Floating, Docked}) {
    SCOPED_TRACE(Bar->Caption());
    const unsigned long Id = X.FindNamed(Bar->Caption());
    ASSERT_NE(Id, 0u) << "no X window named for the caption";
    EXPECT_EQ(X.NetName(Id), Bar->Caption());
    EXPECT_EQ(X.Geometry(Id), ScreenRect(Bar->BarControl()));
    Bar->SetCaption(Bar->Caption() + " bar");
    Idle();
    EXPECT_EQ(X.FindNamed(Bar->Caption()), Id);
    EXPECT_EQ(X.NetName(Id), Bar->Caption());
  }
  EXPECT_EQ(X.FindNamed("TzvBarControl"), 0u);
}
