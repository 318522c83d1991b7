// The graphic editor's toolbox under a real X server and window manager: shown without activation it
// is mapped above its form, and the form keeps the activation and the X input focus.
//
// GraphicEditX11.ToolBoxStaysUnfocusedAboveItsForm runs this executable again under xvfb-run with only
// the child test selected; the child does the work and is skipped everywhere else.

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "EditorHost.h"
#include "editors/zvExEdtr.h"
#include "XQueries.h"
#include "support/FreshApplication.h"
#include "support/XWindowManager.h"
#include "support/XvfbChild.h"

namespace {

TEST(GraphicEditX11, ToolBoxStaysUnfocusedAboveItsForm) {
  if (!OnPath("xvfb-run") || !OnPath("openbox"))
    GTEST_SKIP() << "xvfb-run or openbox is not installed: the window manager test is skipped";
  const TXvfbRun Run = RunSelfUnderXvfb("1024x768x24", "GraphicEditX11Child.*");
  EXPECT_EQ(Run.Exit, 0) << Run.Output;
  EXPECT_NE(Run.Output.find("[  PASSED  ] 1 test"), std::string::npos) << Run.Output;
}

class GraphicEditX11Child : public ::testing::Test {
 protected:
  void TearDown() override {
    StopWindowManager(WindowManager);
  }
  template <class F>
  bool RunUntil(F Done, int Ms = 5000) {
    const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (!Done()) {
      if (std::chrono::steady_clock::now() > Until) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      Application->ProcessMessages();
    }
    return true;
  }
  pid_t WindowManager = -1;
};

TEST_F(GraphicEditX11Child, ToolBoxMapsUnfocusedAboveItsForm) {
  if (!std::getenv("ZV_X11_CHILD")) GTEST_SKIP() << "runs only under xvfb-run, started by GraphicEditX11.*";
  void* D = xq::Open();
  ASSERT_NE(D, nullptr);
  ASSERT_TRUE(StartWindowManager(D, WindowManager));
  ASSERT_TRUE(UseX11Backend(nullptr));
  THeadless::Reset();
  static bool Initialized = [] {
    RegisterVclUnits();
    RegisterEditorUnits();
    InitializeUnits();
    return true;
  }();
  (void)Initialized;
  RenewApplication();

  auto* Form = New<TForm>(Application, 0);
  Form->SetCaption("Graphic form");
  Form->SetBounds(100, 100, 300, 200);
  auto* Host = New<TTestHost>(Form);
  Host->SetParent(Form);
  Host->SetBounds(10, 10, 260, 140);
  Form->Show();
  unsigned long FormX = 0;
  ASSERT_TRUE(RunUntil([&] {
    FormX = FindXWindowDeep(D, "Graphic form");
    return FormX && xq::FocusedWindow(D) == FormX;
  })) << "the form never had the X focus";

  auto* E = New<TzvInplaceGraphicEdit>(Host);
  E->SetContainer(Host);
  E->SetParent(Host);
  E->InitFromContainer();
  E->ShowInRect({40, 30, 120, 70});
  E->SetFocus();
  unsigned long BoxX = 0;
  ASSERT_TRUE(RunUntil([&] {
    BoxX = FindXWindowDeep(D, "Toolbox");
    return xq::Viewable(D, BoxX);
  })) << "the toolbox was never mapped";
  RunUntil([] { return false; }, 500);  // whatever the window manager does with it, it has done
  EXPECT_EQ(xq::FocusedWindow(D), FormX) << "the X focus left the form";
  EXPECT_EQ(GetActiveWindow(), Form->Handle());
  EXPECT_EQ(GetFocus(), E->Handle());
  EXPECT_GT(xq::StackIndex(D, BoxX), xq::StackIndex(D, FormX)) << "the toolbox is not above its form";

  E->Free();
  Form->Free();
  FreeAndNil(Application);
  FreeAndNil(Screen);
  xq::Close(D);
  THeadless::Reset();
  UseHeadlessBackend();
  RenewApplication();
}

}  // namespace
