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

TEST_F(HeadlessTime, HeldKeysRepeatOnTheVirtualClock) {
  struct TCase {
    const char* Name;
    int Delay, Speed;  // keyboard settings
    bool Repeat;
    UINT Vk;
    DWORD HeldMs;
    size_t KeyDowns, Chars;
  };
  // Delay 1 and speed 31: the first repeat after 500 ms, then every 33 ms; delay 0 and speed 0: 250, 400.
  const TCase Cases[] = {
      {"released before the delay", 1, 31, true, 'A', 499, 1, 1},
      {"at the delay", 1, 31, true, 'A', 500, 2, 2},
      {"then at the speed", 1, 31, true, 'A', 600, 5, 5},
      {"slowest settings", 0, 0, true, 'A', 1000, 3, 3},
      {"a modifier repeats too", 1, 31, true, VK_SHIFT, 520, 2, 0},
      {"repeat off", 1, 31, false, 'A', 1000, 1, 1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    SystemParametersInfo(SPI_SETKEYBOARDDELAY, UINT(C.Delay), nullptr, 0);
    SystemParametersInfo(SPI_SETKEYBOARDSPEED, UINT(C.Speed), nullptr, 0);
    THeadless::SetKeyRepeat(C.Repeat);
    SetFocus(W);
    ClearLog();
    THeadless::KeyDown(C.Vk);
    THeadless::Delay(C.HeldMs);
    THeadless::KeyUp(C.Vk);
    THeadless::RunFor(C.HeldMs + 2000);
    std::vector<LPARAM> Downs;
    size_t Chars = 0;
    for (const TLogged& L : Log()) {
      if (L.Wnd == W && L.Msg == WM_KEYDOWN && L.WParam == C.Vk) Downs.push_back(L.LParam);
      if (L.Wnd == W && L.Msg == WM_CHAR) ++Chars;
    }
    ASSERT_EQ(Downs.size(), C.KeyDowns);
    EXPECT_EQ(Chars, C.Chars);
    for (size_t I = 0; I < Downs.size(); ++I) EXPECT_EQ((Downs[I] >> 30) & 1, I > 0 ? 1 : 0) << I;
  }
}

TEST_F(HeadlessTime, OnlyTheLastKeyPressedRepeats) {
  SetFocus(W);
  THeadless::KeyDown('A');
  THeadless::Delay(100);
  THeadless::KeyDown('B');
  THeadless::Delay(520);  // B repeats once, 500 ms after its press
  THeadless::KeyUp('B');
  THeadless::Delay(600);  // A is still down but no longer repeats
  THeadless::KeyUp('A');
  THeadless::RunFor(2000);
  EXPECT_EQ(Codes(W, {WM_KEYDOWN}), (std::vector<UINT>{'A', 'B', 'B'}));
  // A loop waiting with a key held still counts as stuck once only repeats happen.
  THeadless::SetIdleLimit(2000);
  THeadless::KeyDown('C');
  MSG M;
  EXPECT_THROW(
      for (;;) {
        GetMessage(&M, nullptr, 0, 0);
        DispatchMessage(&M);
      },
      EHeadlessIdle);
}
