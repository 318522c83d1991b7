// A form disabled by the window it owns (the customizing window, a message box), activated through a
// window manager (openbox under Xvfb, real X input): the owned window takes the activation and the
// keyboard instead, shows itself active, and with customizing the floating bars come back.

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "ToolbarFixture.h"
#include "X11ChildFixture.h"
#include "XSecondClient.h"
#include "bars/zvBarCustForm.h"
#include "support/XScreenshot.h"
#include "support/XvfbChild.h"

TEST(DisabledFormX11, TheWindowManagerActivatingADisabledFormActivatesTheWindowItOwns) {
  if (!OnPath("xvfb-run") || !OnPath("openbox"))
    GTEST_SKIP() << "xvfb-run or openbox is not installed: the window manager test is skipped";
  const TXvfbRun Run = RunSelfUnderXvfb("1024x768x24", "DisabledFormX11Child.*");
  EXPECT_EQ(Run.Exit, 0) << Run.Output;
  EXPECT_NE(Run.Output.find("[  PASSED  ] 2 tests"), std::string::npos) << Run.Output;
}

namespace {

class DisabledFormX11Child : public TX11ChildTest<ToolbarTest> {
 protected:
  void SetUp() override {
    if (!std::getenv("ZV_X11_CHILD")) GTEST_SKIP() << "runs only under xvfb-run, started by its parent test";
    Other = std::make_unique<TXSecondClient>();
    ASSERT_TRUE(Other->Opened());
    ASSERT_TRUE(Other->StartWindowManager());
    TX11ChildTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Form->SetCaption("Disabled form");
    Floating = NewBar("Floating", dsNone, 3);
    Idle();
  }
  void TearDown() override {
    TX11ChildTest::TearDown();
    Other.reset();
  }

  // The window's caption as the X server shows it: most pixels of its middle row, short of the caption
  // buttons, are nearer the active caption's colours (its gradient's ends) than the inactive one's.
  static bool CaptionLooksActive(HWND Wnd) {
    TRect R{};
    GetWindowRect(Wnd, &R);
    const int Y = R.Top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    const auto Row = XScreenPicture(TRect{R.Left + 8, Y, R.Right - 60, Y + 1});
    if (!Row) return false;
    auto Distance = [](COLORREF C, int Index) {
      const COLORREF To = GetSysColor(Index);
      return std::abs(int(GetRValue(C)) - int(GetRValue(To))) + std::abs(int(GetGValue(C)) - int(GetGValue(To))) +
             std::abs(int(GetBValue(C)) - int(GetBValue(To)));
    };
    int Active = 0;
    for (int X = 0; X < Row->Width(); ++X) {
      const COLORREF C = Row->PixelColor(X, 0);
      if (std::min(Distance(C, COLOR_ACTIVECAPTION), Distance(C, COLOR_GRADIENTACTIVECAPTION)) <
          std::min(Distance(C, COLOR_INACTIVECAPTION), Distance(C, COLOR_GRADIENTINACTIVECAPTION)))
        ++Active;
    }
    return Active * 2 > Row->Width();
  }
  static bool HasFocusIn(HWND Wnd) {
    HWND F = GetFocus();
    return F && (F == Wnd || IsChild(Wnd, F));
  }
  void ActivateAsPager(unsigned long Window) {
    Other->ActivateAsPager(Window);
    Idle(300);
  }

  // Each way a user has of activating the disabled form, from another program or from Owned itself:
  // Owned ends active with the keyboard, on the X server too, and drawn so; the form stays inactive.
  void ExpectTheFormsActivationToGoTo(HWND Owned, const std::string& OwnedTitle) {
    const unsigned long FormX = Other->FindNamed("Disabled form");
    const unsigned long OwnedX = Other->FindNamed(OwnedTitle);
    const unsigned long ElsewhereX = Other->OpenWindow("Another program");
    ASSERT_NE(FormX, 0u);
    ASSERT_NE(OwnedX, 0u);
    ASSERT_NE(ElsewhereX, 0u);
    ASSERT_FALSE(IsWindowEnabled(Form->Handle()));
    struct Case {
      const char* Name;
      bool FromAnotherProgram;
      std::function<void()> Back;
    };
    const Case Cases[] = {
        {"a pager activating the form", true, [&] { ActivateAsPager(FormX); }},
        {"Alt+Tab to the form", false,
         [&] {
           Other->Key("Alt_L", true);
           Other->Key("Tab", true);
           Other->Key("Tab", false);
           Idle(300);
           Other->Key("Alt_L", false);
         }},
        {"a click on the form's caption", true,
         [&] {
           TRect R{};
           GetWindowRect(Form->Handle(), &R);
           Other->MovePointer({R.Left + 60, R.Top + GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2});
           Other->LeftButton(true);
           Other->LeftButton(false);
         }},
        {"a pager restoring the form from an icon", true,
         [&] {
           Other->IconifyAsPager(FormX);
           Idle(500);
           ActivateAsPager(FormX);
         }},
    };
    for (const Case& C : Cases) {
      SCOPED_TRACE(C.Name);
      ActivateAsPager(C.FromAnotherProgram ? ElsewhereX : OwnedX);
      IdleUntil([&] { return (GetActiveWindow() == nullptr) == C.FromAnotherProgram; }, 2000);
      ASSERT_EQ(GetActiveWindow(), C.FromAnotherProgram ? nullptr : Owned);
      C.Back();
      Idle(500);  // the window manager's turn
      IdleUntil([&] { return Other->FocusWindow() == OwnedX && CaptionLooksActive(Owned); }, 2000);
      EXPECT_EQ(GetActiveWindow(), Owned);
      EXPECT_TRUE(HasFocusIn(Owned));
      EXPECT_EQ(Other->FocusWindow(), OwnedX) << "the form's is " << FormX;
      EXPECT_TRUE(CaptionLooksActive(Owned));
      EXPECT_FALSE(CaptionLooksActive(Form->Handle()));
      EXPECT_FALSE(IsWindowEnabled(Form->Handle()));
      if (Manager->Customizing()) {
        EXPECT_TRUE(Other->Viewable(Other->FindNamed("Floating"))) << "the floating bar is shown";
      }
    }
  }

  std::unique_ptr<TXSecondClient> Other;
  TzvBar* Floating = nullptr;
};

}  // namespace

TEST_F(DisabledFormX11Child, TheCustomizingWindowTakesTheFormsActivation) {
  Manager->SetCanCustomize(true);
  Manager->SetCustomizing(true);
  ASSERT_NE(CustomizingForm, nullptr);
  Idle();
  ExpectTheFormsActivationToGoTo(CustomizingForm->Handle(), CustomizingForm->Caption());
}

TEST_F(DisabledFormX11Child, AMessageBoxTakesTheActivationOfTheFormBelow) {
  bool Answered = false;
  SetMessageDialogResponder([&](const TMessageDialogInfo& Info) {
    ExpectTheFormsActivationToGoTo(GetActiveWindow(), Info.Caption);
    Answered = true;
    return mrOk;
  });
  EXPECT_EQ(MessageBox(Form->Handle(), "Keep the changes?", "Disabled form's question", MB_OKCANCEL), IDOK);
  EXPECT_TRUE(Answered);
}
