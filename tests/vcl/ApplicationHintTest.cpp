#include "VclFixture.h"

#include "platform/base/Strings.h"
#include "platform/vcl/Timers.h"

namespace {

class Hints : public VclTest {
 protected:
  TForm* Form = nullptr;
  TTestControl* A = nullptr;
  TTestControl* B = nullptr;
  void SetUp() override {
    VclTest::SetUp();
    Form = NewForm(50, 50, 400, 300);
    A = New<TTestControl>(Form);
    A->SetBounds(10, 10, 80, 30);
    A->SetHint("Save|Saves the document");
    A->SetShowHint(true);
    A->SetParent(Form);
    B = New<TTestControl>(Form);
    B->SetBounds(10, 100, 80, 30);
    B->SetParent(Form);
    Form->Show();
    Pump();
  }
  void MoveTo(TControl* C) {
    TPoint P = At(C, 5, 5);
    THeadless::MouseMove(P.X, P.Y);
    Pump();
  }
  bool HintVisible() {
    THintWindow* W = Application->HintWindow();
    return W && W->HandleAllocated() && IsWindowVisible(W->Handle());
  }
};

TEST(HintText, ShortAndLongParts) {
  EXPECT_EQ(GetShortHint("Save|Saves the document"), "Save");
  EXPECT_EQ(GetLongHint("Save|Saves the document"), "Saves the document");
  EXPECT_EQ(GetShortHint("Plain"), "Plain");
  EXPECT_EQ(GetLongHint("Plain"), "Plain");
}

TEST_F(Hints, AppearsAfterThePauseAndHidesAfterTheHidePause) {
  std::vector<std::string> Hints;
  Application->OnHint = [&](TObject*) { Hints.push_back(Application->Hint()); };
  MoveTo(A);
  EXPECT_EQ(Hints, (std::vector<std::string>{"Saves the document"}));
  THeadless::RunFor(Application->HintPause() - 10);
  EXPECT_FALSE(HintVisible());
  THeadless::RunFor(20);
  ASSERT_TRUE(HintVisible());
  EXPECT_EQ(Application->HintWindow()->Caption(), "Save");
  TRect R;
  GetWindowRect(Application->HintWindow()->Handle(), &R);
  EXPECT_GT(R.Top, At(A, 5, 5).Y);  // below the pointer
  THeadless::RunFor(Application->HintHidePause() + 10);
  EXPECT_FALSE(HintVisible());
}

TEST_F(Hints, CancelledByAPressAndByLeavingTheControl) {
  MoveTo(A);
  THeadless::RunFor(Application->HintPause() + 10);
  ASSERT_TRUE(HintVisible());
  ClickOn(A);
  EXPECT_FALSE(HintVisible());
  MoveTo(B);
  THeadless::RunFor(Application->HintPause() + 10);
  EXPECT_FALSE(HintVisible());
}

TEST_F(Hints, OnShowHintCanChangeTheText) {
  Application->OnShowHint = [](std::string& Text, bool&, THintInfo& Info) {
    Text = "Changed";
    EXPECT_EQ(Info.CursorPos, Point(5, 5));
  };
  MoveTo(A);
  THeadless::RunFor(Application->HintPause() + 10);
  ASSERT_TRUE(HintVisible());
  EXPECT_EQ(Application->HintWindow()->Caption(), "Changed");
}

TEST_F(Hints, AControlAnsweringCMHintShowKeepsItsHintHidden) {
  A->WindowProc = [Old = A->WindowProc](TMessage& M) {
    if (M.Msg == CM_HINTSHOW) {
      M.Result = 1;
      return;
    }
    Old(M);
  };
  MoveTo(A);
  THeadless::RunFor(Application->HintPause() + 10);
  EXPECT_FALSE(HintVisible());
}

TEST_F(Hints, NoHintsWhenTheApplicationShowsNone) {
  Application->SetShowHint(false);
  MoveTo(A);
  THeadless::RunFor(Application->HintPause() + 10);
  EXPECT_FALSE(HintVisible());
}

// ---- timers ----

TEST_F(VclTest, TimerFiresOnThePlatformClockWhileEnabled) {
  auto* Timer = New<TTimer>(Application);
  std::vector<DWORD> Times;
  DWORD Start = THeadless::Now();
  Timer->SetInterval(100);
  Timer->OnTimer = [&](TObject*) { Times.push_back(THeadless::Now() - Start); };
  THeadless::RunFor(350);
  EXPECT_EQ(Times, (std::vector<DWORD>{100, 200, 300}));
  Timer->SetEnabled(false);
  THeadless::RunFor(300);
  EXPECT_EQ(Times.size(), 3u);
  Timer->SetEnabled(true);
  Timer->SetInterval(0);
  THeadless::RunFor(300);
  EXPECT_EQ(Times.size(), 3u);
  Timer->Free();
}

TEST_F(VclTest, ScreenKnowsItsSizeFormsAndCursors) {
  THeadless::SetScreenSize(800, 600);
  EXPECT_EQ(Screen->Width(), 800);
  EXPECT_EQ(Screen->Height(), 600);
  THeadless::SetWorkArea(Rect(0, 0, 800, 570));
  EXPECT_EQ(Screen->WorkAreaHeight(), 570);
  TForm* Form = NewForm();
  EXPECT_EQ(Screen->FormCount(), 1);
  EXPECT_EQ(Screen->Forms(0), Form);
  EXPECT_EQ(GetCursorShapeId(Screen->Cursors(crIBeam)), 32513);
  EXPECT_EQ(GetCursorShapeId(Screen->Cursors(crDrag)), 32700);
  // Units add their own cursors under negative ids.
  DWORD Pixels[4] = {0, 0xFFFFFF, 0xFFFFFF, 0};
  HCURSOR Custom = CreateCursorFromPixels(2, 2, Pixels, nullptr, 0, 0);
  Screen->SetCursors(-1000, Custom);
  EXPECT_EQ(Screen->Cursors(-1000), Custom);
  EXPECT_FALSE(Screen->Fonts()->Count() == 0);
  Form->Free();
  EXPECT_EQ(Screen->FormCount(), 0);
  Screen->SetCursors(-1000, nullptr);
  DestroyCursor(Custom);
}

}  // namespace
