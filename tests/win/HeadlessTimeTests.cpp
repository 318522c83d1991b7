// The headless clock as code that polls it sees it (the tick step), and keys held down while virtual
// time passes.

#include "Fixture.h"

namespace {

class HeadlessTime : public WinTest {
 protected:
  HWND W = nullptr;
  void SetUp() override {
    WinTest::SetUp();
    W = MakeTop("w", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
    THeadless::ProcessMessages();
    ClearLog();
  }
};

}  // namespace

TEST_F(HeadlessTime, TickStepMovesTheClockOnEachRead) {
  const DWORD Start = THeadless::Now();
  SetTimer(W, 7, 100, nullptr);
  THeadless::SetTickStep(60);
  EXPECT_EQ(GetTickCount(), Start + 60);
  THeadless::ProcessMessages();
  EXPECT_TRUE(Codes(W, {WM_TIMER}).empty());
  EXPECT_EQ(GetTickCount(), Start + 120);
  EXPECT_EQ(THeadless::Now(), Start + 120);  // looking does not step
  THeadless::ProcessMessages();
  EXPECT_EQ(Codes(W, {WM_TIMER}), (std::vector<UINT>{7}));

  THeadless::SetTickStep(0);
  EXPECT_EQ(GetTickCount(), Start + 120);
  THeadless::SetTickStep(5);
  THeadless::Reset();
  const DWORD Fresh = GetTickCount();
  EXPECT_EQ(GetTickCount(), Fresh);
}
