// Queues: priorities, filters, key translation order, timers on the virtual clock, nested loops and
// WM_QUIT, the idle failure, messages between threads.

#include <atomic>
#include <thread>

#include "Fixture.h"

namespace {

using Strings = std::vector<std::string>;

// Each test starts with the popup W already shown, with its creation messages handled and the log
// cleared, so that Seen, Codes and Log hold only what the test itself causes.
class Queue : public WinTest {
 protected:
  HWND W = nullptr;
  void SetUp() override {
    WinTest::SetUp();
    W = MakeTop("w", WS_POPUP | WS_VISIBLE, Bounds(0, 0, 100, 100));
    // The creation-time messages, painting among them, are handled here so that ClearLog removes
    // them from every test's log.
    THeadless::ProcessMessages();
    ClearLog();
  }
};

// The four sources are queued in nearly the opposite order: timer first, then paint, then input,
// then the post. Retrieval still returns the posted message, then the scripted click as move, down
// and up, then WM_PAINT, and WM_TIMER last.
TEST_F(Queue, PostedBeforeInputBeforePaintBeforeTimers) {
  SetTimer(W, 1, 10, nullptr);
  Sleep(10);  // the timer is due now
  InvalidateRect(W, nullptr, FALSE);
  THeadless::Click(5, 5);
  PostMessage(W, WM_USER, 0, 0);
  std::vector<UINT> Order;
  MSG M;
  while (PeekMessage(&M, nullptr, 0, 0, PM_REMOVE)) {
    // The timer is killed as soon as its message is taken, so that Order ends with exactly one
    // WM_TIMER.
    if (M.message == WM_TIMER) KillTimer(W, 1);
    Order.push_back(M.message);
    DispatchMessage(&M);
  }
  EXPECT_EQ(Order, (std::vector<UINT>{WM_USER, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_PAINT, WM_TIMER}));
}

TEST_F(Queue, PeekFiltersByWindowAndRange) {
  HWND Child = MakeChild(W, Bounds(0, 0, 10, 10), 0);
  HWND Other = MakeTop("o", WS_POPUP, Bounds(0, 0, 10, 10));
  PostMessage(Other, WM_USER, 1, 0);
  PostMessage(Child, WM_USER + 1, 2, 0);
  PostMessage(nullptr, WM_USER + 2, 3, 0);
  MSG M;
  // The filter W matches the message posted to its child. The message for Other was posted first
  // but belongs to a different window, and PM_NOREMOVE leaves the child's message queued.
  EXPECT_TRUE(PeekMessage(&M, W, 0, 0, PM_NOREMOVE));  // children count as the window
  EXPECT_EQ(M.wParam, 2u);
  // A window filter of -1 selects only messages posted with a null window, which here is the
  // thread message with wParam 3.
  EXPECT_TRUE(PeekMessage(&M, reinterpret_cast<HWND>(INT_PTR(-1)), 0, 0, PM_REMOVE));
  EXPECT_EQ(M.wParam, 3u);
  EXPECT_FALSE(PeekMessage(&M, nullptr, WM_USER + 5, WM_USER + 9, PM_REMOVE));
  // Setting the range minimum equal to the maximum selects a single message code, which skips
  // Other's earlier WM_USER.
  EXPECT_TRUE(PeekMessage(&M, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE));
  EXPECT_EQ(M.hwnd, Child);
  EXPECT_TRUE(PeekMessage(&M, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(M.hwnd, Other);
  // All three posts have been removed by now, so the queue is empty.
  EXPECT_FALSE(PeekMessage(&M, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue, KeyDownHandlerCanTakeItsCharacter) {
  SetFocus(W);
  Handlers()[W] = [](HWND, UINT Msg, WPARAM WParam, LPARAM, LRESULT&) {
    // The WM_CHAR for 'B' is already queued when its WM_KEYDOWN is dispatched. The handler removes
    // it, so it never reaches the window.
    if (Msg == WM_KEYDOWN && WParam == 'B') {
      MSG M;
      EXPECT_TRUE(PeekMessage(&M, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE));
      EXPECT_EQ(M.wParam, WPARAM('B'));
    }
    return false;
  };
  // Typing "aB" needs Shift only for the capital letter, so VK_SHIFT goes down just before 'B' and
  // comes up after it.
  THeadless::TypeText("aB");
  THeadless::ProcessMessages();
  std::vector<std::pair<UINT, WPARAM>> Keys;
  for (auto& E : Log())
    if (E.Msg == WM_KEYDOWN || E.Msg == WM_CHAR || E.Msg == WM_KEYUP) Keys.push_back({E.Msg, E.WParam});
  using P = std::pair<UINT, WPARAM>;
  // No {WM_CHAR, 'B'} entry appears because the WM_KEYDOWN handler took that character out of the
  // queue.
  EXPECT_EQ(Keys, (std::vector<P>{{WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}, {WM_KEYUP, 'A'}, {WM_KEYDOWN, VK_SHIFT},
                                  {WM_KEYDOWN, 'B'}, {WM_KEYUP, 'B'}, {WM_KEYUP, VK_SHIFT}}));
}

TEST_F(Queue, KeyMessagesCarryStateBits) {
  SetFocus(W);
  THeadless::KeyDown('X');
  THeadless::KeyDown('X');  // auto-repeat
  THeadless::KeyUp('X');
  THeadless::KeyPress('C', THeadless::Ctrl);
  THeadless::KeyPress(VK_F4, THeadless::Alt);
  THeadless::ProcessMessages();
  std::vector<std::pair<UINT, DWORD>> Got;
  WPARAM CtrlChar = 0;
  for (auto& E : Log()) {
    // The mask keeps lParam bits 29 to 31: 0x20000000 is the Alt context, 0x40000000 the previous
    // key state, and 0x80000000 the transition bit for a release.
    if (E.Msg >= WM_KEYFIRST && E.Msg <= WM_KEYLAST) Got.push_back({E.Msg, DWORD(E.LParam) & 0xE0000000u});
    if (E.Msg == WM_CHAR) CtrlChar = E.WParam;
  }
  using P = std::pair<UINT, DWORD>;
  // The second KeyDown('X') carries 0x40000000 because the key was already down. Each key-up
  // carries 0xC0000000. Ctrl+C gives Ctrl down, C down, a WM_CHAR, then both ups. Alt+F4 sends
  // both of its downs as WM_SYSKEYDOWN with 0x20000000.
  EXPECT_EQ(Got, (std::vector<P>{{WM_KEYDOWN, 0}, {WM_CHAR, 0}, {WM_KEYDOWN, 0x40000000}, {WM_CHAR, 0x40000000},
                                 {WM_KEYUP, 0xC0000000}, {WM_KEYDOWN, 0}, {WM_KEYDOWN, 0}, {WM_CHAR, 0},
                                 {WM_KEYUP, 0xC0000000}, {WM_KEYUP, 0xC0000000}, {WM_SYSKEYDOWN, 0x20000000},
                                 {WM_SYSKEYDOWN, 0x20000000}}));
  // Ctrl+C translates to the control character 3, not to 'c'.
  EXPECT_EQ(CtrlChar, 3u);
  // Alt+F4 reached the default procedure, which closed the window; the rest of the keys went nowhere.
  EXPECT_FALSE(IsWindow(W));
}

TEST_F(Queue, TimersFireInVirtualTime) {
  static std::vector<DWORD> ProcTimes;
  ProcTimes.clear();
  const DWORD Start = GetTickCount();
  SetTimer(W, 5, 100, nullptr);
  UINT_PTR Thread = SetTimer(nullptr, 0, 250, [](HWND, UINT, UINT_PTR, DWORD Time) { ProcTimes.push_back(Time); });
  EXPECT_NE(Thread, 0u);
  // At 99 ms the 100 ms timer is not due; one more millisecond makes it due.
  THeadless::RunFor(99);
  EXPECT_TRUE(Codes(W, {WM_TIMER}).empty());
  THeadless::RunFor(1);
  EXPECT_EQ(Codes(W, {WM_TIMER}), (std::vector<UINT>{5}));
  // After 500 ms in all, the 100 ms timer has fired at 100, 200, 300, 400 and 500, which is five
  // messages. The 250 ms callback has run at 250 and 500.
  THeadless::RunFor(400);
  EXPECT_EQ(Codes(W, {WM_TIMER}).size(), 5u);
  EXPECT_EQ(ProcTimes, (std::vector<DWORD>{Start + 250, Start + 500}));
  // Re-arming replaces; killing stops; elapses missed while nobody looked give one message.
  SetTimer(W, 5, 1000, nullptr);
  ClearLog();
  // Re-arming with 1000 ms restarts the interval, so 999 ms pass with no message.
  THeadless::RunFor(999);
  EXPECT_TRUE(Codes(W, {WM_TIMER}).empty());
  KillTimer(nullptr, Thread);
  KillTimer(W, 5);
  THeadless::RunFor(5000);
  EXPECT_TRUE(Codes(W, {WM_TIMER}).empty());
  // With a 10 ms interval, a 95 ms sleep lets nine elapses pass unseen, yet only one WM_TIMER is
  // delivered.
  SetTimer(W, 6, 10, nullptr);
  Sleep(95);  // the window thread's Sleep moves the virtual clock without running messages
  THeadless::ProcessMessages();
  EXPECT_EQ(Codes(W, {WM_TIMER}).size(), 1u);
  // The clock has moved 500, then 999, then 5000, then 95 ms since Start.
  EXPECT_EQ(GetTickCount(), Start + 500 + 1000 - 1 + 5000 + 95);
  // Timers die with their window.
  DestroyWindow(W);
  // KillTimer fails because timer 6 was removed together with W.
  EXPECT_FALSE(KillTimer(W, 6));
}

TEST_F(Queue, NestedLoopsAndQuit) {
  // A handler runs a modal loop until a message arrives, then quits the application while nested: the
  // inner loop re-posts WM_QUIT so the outer one ends too.
  Handlers()[W] = [](HWND Self, UINT Msg, WPARAM, LPARAM, LRESULT&) {
    if (Msg != WM_USER) return false;
    MSG M;
    int Depth = 0;
    // The inner loop dispatches WM_USER+1 and posts quit code 7. Its next GetMessage returns false
    // with WM_QUIT in M, so M.wParam is the exit code.
    while (GetMessage(&M, nullptr, 0, 0)) {
      if (M.message == WM_USER + 1) {
        ++Depth;
        PostQuitMessage(7);
      }
      DispatchMessage(&M);
    }
    EXPECT_EQ(M.wParam, 7u);
    EXPECT_EQ(Depth, 1);
    // The inner loop consumed the WM_QUIT, so without this re-post the outer loop would keep
    // waiting.
    PostQuitMessage(int(M.wParam));
    (void)Self;
    return true;
  };
  PostMessage(W, WM_USER, 0, 0);
  PostMessage(W, WM_USER + 1, 0, 0);
  MSG M;
  int Outer = 0;
  while (GetMessage(&M, nullptr, 0, 0)) {
    ++Outer;
    DispatchMessage(&M);
  }
  EXPECT_EQ(M.message, UINT(WM_QUIT));
  EXPECT_EQ(M.wParam, 7u);
  // The outer loop dispatches only WM_USER, because the nested loop took WM_USER+1.
  EXPECT_EQ(Outer, 1);
}

TEST_F(Queue, IdleLoopJumpsToTheNextTimer) {
  SetTimer(W, 1, 5000, nullptr);
  const DWORD Start = GetTickCount();
  MSG M;
  // With nothing queued and one timer pending, GetMessage moves the virtual clock straight to the
  // timer's due time, which is 5000 ms later.
  ASSERT_TRUE(GetMessage(&M, nullptr, 0, 0));
  EXPECT_EQ(M.message, UINT(WM_TIMER));
  EXPECT_EQ(GetTickCount(), Start + 5000);
}

TEST_F(Queue, ModalLoopWithNothingScriptedFailsCleanly) {
  // The text given to TIdleContext is included in the EHeadlessIdle message, together with the
  // name of the call that found nothing to wait for.
  THeadless::TIdleContext Context("waiting for the user to answer");
  MSG M;
  try {
    GetMessage(&M, nullptr, 0, 0);
    FAIL() << "GetMessage returned";
  } catch (const EHeadlessIdle& E) {
    EXPECT_NE(std::string(E.what()).find("waiting for the user to answer"), std::string::npos) << E.what();
    EXPECT_NE(std::string(E.what()).find("GetMessage"), std::string::npos) << E.what();
  }
  // Scripted input later on is what such a loop waits for: the clock moves to it.
  THeadless::Delay(300);
  // The click is scripted 300 ms ahead, so GetMessage advances the clock by exactly 300 and
  // returns the click's WM_MOUSEMOVE first.
  THeadless::Click(5, 5);
  const DWORD Start = GetTickCount();
  ASSERT_TRUE(GetMessage(&M, nullptr, 0, 0));
  EXPECT_EQ(M.message, UINT(WM_MOUSEMOVE));
  EXPECT_EQ(GetTickCount(), Start + 300);
  // A loop with only a repeating timer counts as stuck after the idle limit.
  THeadless::ProcessMessages();
  THeadless::SetIdleLimit(2000);
  SetTimer(W, 9, 100, nullptr);
  // This loop has no other way out: a 100 ms timer keeps it fed, and only the 2000 ms idle limit
  // ends it with a throw.
  EXPECT_THROW(
      while (GetMessage(&M, nullptr, 0, 0)) DispatchMessage(&M), EHeadlessIdle);
}

TEST_F(Queue, SendFromAnotherThreadWaitsForTheWindowThread) {
  std::atomic<LRESULT> Result{0};
  std::atomic<bool> InSend{false};
  Handlers()[W] = [&](HWND, UINT Msg, WPARAM WParam, LPARAM, LRESULT& R) {
    if (Msg != WM_USER) return false;
    // InSendMessage reports true here because the message was sent from the worker thread.
    InSend = InSendMessage();
    R = LRESULT(WParam * 2);
    return true;
  };
  std::thread Worker([&] {
    Result = SendMessage(W, WM_USER, 21, 0);
    // The post comes after the send has returned, so when the main loop sees WM_USER+1 the send
    // has already been serviced.
    PostMessage(W, WM_USER + 1, 0, 0);
  });
  // The window thread services the send while it waits for messages.
  MSG M;
  while (GetMessage(&M, nullptr, 0, 0)) {
    DispatchMessage(&M);
    if (M.message == WM_USER + 1) break;
  }
  Worker.join();
  EXPECT_EQ(Result.load(), 42);
  EXPECT_TRUE(InSend.load());
  // Outside the handler, the window thread is no longer handling a sent message.
  EXPECT_FALSE(InSendMessage());
}

TEST_F(Queue, WorkerSleepsOnTheVirtualClock) {
  const DWORD Start = GetTickCount();
  HANDLE Started = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  std::thread Worker([&] {
    // The worker attaches to the server before its Sleep calls, so those sleeps run on the virtual
    // clock. Started tells the main thread that this has happened.
    AttachThreadToServer();
    SetEvent(Started);
    for (int I = 0; I < 3; ++I) {
      Sleep(100);
      PostMessage(W, WM_USER, GetTickCount() - Start, 0);
    }
  });
  WaitForSingleObject(Started, INFINITE);
  // RunFor advances the clock 1000 ms; the worker wakes at 100, 200 and 300 and posts the elapsed
  // time as wParam.
  THeadless::RunFor(1000);
  Worker.join();
  CloseHandle(Started);
  THeadless::ProcessMessages();
  // Codes returns the wParam of each WM_USER, which here is the worker's elapsed time.
  std::vector<UINT> Times = Codes(W, {WM_USER});
  EXPECT_EQ(Times, (std::vector<UINT>{100, 200, 300}));
}

TEST_F(Queue, MessageAwareWaitWakesOnEventsAndMessages) {
  HANDLE Event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
  std::atomic<bool> Attached{false};
  std::thread Worker([&] {
    AttachThreadToServer();
    Attached = true;
    Sleep(50);
    SetEvent(Event);
  });
  // Until the worker is known to the server, a wait with nothing due would count as waiting forever.
  while (!Attached) std::this_thread::yield();
  // The worker's 50 ms sleep ends and it sets the event, so the wait returns index 0.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &Event, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0);
  Worker.join();
  EXPECT_EQ(WaitForSingleObject(Event, 0), WAIT_TIMEOUT);  // auto-reset
  PostMessage(W, WM_USER, 0, 0);
  // With one handle, a matching queued message is reported as WAIT_OBJECT_0 + 1.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &Event, FALSE, 1000, QS_POSTMESSAGE), WAIT_OBJECT_0 + 1);
  THeadless::ProcessMessages();
  const DWORD Start = GetTickCount();
  // Nothing arrives, so the wait times out and advances the virtual clock by exactly the 250 ms
  // given.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &Event, FALSE, 250, QS_ALLINPUT), DWORD(WAIT_TIMEOUT));
  EXPECT_EQ(GetTickCount(), Start + 250);
  CloseHandle(Event);
}

}  // namespace

namespace {

TEST_F(Queue, WorkerDrawsThroughAWindowDCAndPosts) {
  HANDLE Started = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  std::thread Worker([&] {
    AttachThreadToServer();
    SetEvent(Started);
    Sleep(30);
    HDC DC = GetDC(W);
    TRect R = Bounds(0, 0, 10, 10);
    HBRUSH B = CreateSolidBrush(RGB(0, 0, 255));
    FillRect(DC, &R, B);
    DeleteObject(B);
    ReleaseDC(W, DC);
    PostMessage(W, WM_USER, 0, 0);
  });
  WaitForSingleObject(Started, INFINITE);
  MSG M;
  while (GetMessage(&M, nullptr, 0, 0)) {
    DispatchMessage(&M);
    // The loop breaks on the worker's post instead of waiting for WM_QUIT. By then the worker's
    // fill has finished.
    if (M.message == WM_USER) break;
  }
  Worker.join();
  CloseHandle(Started);
  EXPECT_EQ(THeadless::Screenshot()->PixelColor(5, 5), RGB(0, 0, 255));
  EXPECT_GE(GetMessageTime(), M.time);
}

// Sent-message hooks changed from inside a hook call: the call under way finishes the chain it began with
// (skipping hooks removed meanwhile), the next send sees the change.
enum class THookAct { None, RemoveSelf, RemoveOlder, RemoveCalled, RemoveAll, Install, InstallThenSend, DestroyWindow };

struct THookCase {
  const char* Name;
  // Who is turned into a hook index in HookStep by subtracting 'A'.
  char Who;  // the hook that acts on the first send: 'A' oldest .. 'C' newest
  THookAct Act;
  // First and Second are the expected Seen entries for the first and second send. A primed name
  // marks a call caused by the nested WM_USER+2.
  Strings First, Second;
};

struct THookRun {
  HWND Wnd = nullptr;
  // The indexes match HookStep's Who: 0 to 2 are installed by the test, and 3 is installed by the
  // Install actions.
  HHOOK Hooks[4] = {};  // A, B, C and a late D
  const THookCase* Case = nullptr;
  // Acted limits the case's action to the first matching hook call of the run, so the second send
  // shows only its effect.
  bool Acted = false;
  Strings Seen;
};
// Hook procedures are captureless lambdas converted to HOOKPROC, so they reach the run's state
// only through this global.
THookRun* Running = nullptr;

LRESULT HookStep(int Who, int Code, WPARAM WParam, LPARAM LParam) {
  auto* C = reinterpret_cast<CWPSTRUCT*>(LParam);
  const std::string Name(1, char('A' + Who));
  if (C->message == WM_USER + 2) Running->Seen.push_back(Name + "'");
  // Any message other than WM_USER+1 is passed down the chain untouched, including the nested
  // WM_USER+2 after it is recorded.
  if (C->message != WM_USER + 1) return CallNextHookEx(Running->Hooks[Who], Code, WParam, LParam);
  Running->Seen.push_back(Name);
  if (!Running->Acted && Who == Running->Case->Who - 'A') {
    Running->Acted = true;
    // D is a captureless lambda, so it converts to HOOKPROC and runs the shared step as index 3.
    const HOOKPROC D = [](int Code, WPARAM W, LPARAM L) { return HookStep(3, Code, W, L); };
    switch (Running->Case->Act) {
      case THookAct::None: break;
      case THookAct::RemoveSelf: UnhookWindowsHookEx(Running->Hooks[Who]); break;
      // Hooks are called newest first (C, B, A), so when C acts, A has not yet been called.
      case THookAct::RemoveOlder: UnhookWindowsHookEx(Running->Hooks[0]); break;
      // Index 2 is C, which has already run by the time B acts.
      case THookAct::RemoveCalled: UnhookWindowsHookEx(Running->Hooks[2]); break;
      case THookAct::RemoveAll:
        for (int I = 0; I < 3; ++I) UnhookWindowsHookEx(Running->Hooks[I]);
        break;
      case THookAct::Install: Running->Hooks[3] = SetWindowsHookEx(WH_CALLWNDPROC, D, nullptr, 0); break;
      case THookAct::InstallThenSend:
        Running->Hooks[3] = SetWindowsHookEx(WH_CALLWNDPROC, D, nullptr, 0);
        SendMessage(Running->Wnd, WM_USER + 2, 0, 0);
        break;
      case THookAct::DestroyWindow:
        DestroyWindow(Running->Wnd);
        EXPECT_FALSE(IsWindow(Running->Wnd));  // gone at once, though its send is under way
        break;
    }
  }
  // The hook passes on with its own handle even after unhooking itself; the RemoveSelf case
  // expects A and the procedure to still be reached.
  return CallNextHookEx(Running->Hooks[Who], Code, WParam, LParam);
}

TEST_F(Queue, SentMessageHooksChangedDuringTheirCall) {
  const THookCase Cases[] = {
      {"nothing changes", 'C', THookAct::None, {"C", "B", "A", "proc"}, {"C", "B", "A", "proc"}},
      {"a hook removes itself and passes on", 'C', THookAct::RemoveSelf, {"C", "B", "A", "proc"}, {"B", "A", "proc"}},
      {"a hook removes one not yet called", 'C', THookAct::RemoveOlder, {"C", "B", "proc"}, {"C", "B", "proc"}},
      {"a hook removes one already called", 'B', THookAct::RemoveCalled, {"C", "B", "A", "proc"}, {"B", "A", "proc"}},
      {"a hook removes them all", 'B', THookAct::RemoveAll, {"C", "B", "proc"}, {"proc"}},
      {"a hook installs another", 'C', THookAct::Install, {"C", "B", "A", "proc"}, {"D", "C", "B", "A", "proc"}},
      {"a hook installs another and sends", 'C', THookAct::InstallThenSend,
       {"C", "D'", "C'", "B'", "A'", "proc'", "B", "A", "proc"}, {"D", "C", "B", "A", "proc"}},
      {"a hook destroys the window", 'B', THookAct::DestroyWindow, {"C", "B", "A"}, {}},
  };
  for (const THookCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    THookRun R;
    Running = &R;
    R.Case = &Case;
    R.Wnd = MakeTop("hooked", WS_POPUP, Bounds(0, 0, 50, 50));
    Handlers()[R.Wnd] = [](HWND, UINT Msg, WPARAM, LPARAM, LRESULT& Result) {
      if (Msg == WM_USER + 1) Running->Seen.push_back("proc");
      if (Msg == WM_USER + 2) Running->Seen.push_back("proc'");
      Result = 7;
      return Msg == WM_USER + 1 || Msg == WM_USER + 2;
    };
    const HOOKPROC Procs[] = {[](int C, WPARAM W, LPARAM L) { return HookStep(0, C, W, L); },
                              [](int C, WPARAM W, LPARAM L) { return HookStep(1, C, W, L); },
                              [](int C, WPARAM W, LPARAM L) { return HookStep(2, C, W, L); }};
    // A, B and C are installed in that order, so C, the newest, is called first.
    for (int I = 0; I < 3; ++I) R.Hooks[I] = SetWindowsHookEx(WH_CALLWNDPROC, Procs[I], nullptr, 0);
    const bool Destroys = Case.Act == THookAct::DestroyWindow;
    // The handler returns 7; a send whose window was destroyed during the call returns 0.
    EXPECT_EQ(SendMessage(R.Wnd, WM_USER + 1, 0, 0), Destroys ? 0 : 7);
    EXPECT_EQ(R.Seen, Case.First);
    R.Seen.clear();
    SetLastError(0);
    EXPECT_EQ(SendMessage(R.Wnd, WM_USER + 1, 0, 0), Destroys ? 0 : 7);
    EXPECT_EQ(R.Seen, Case.Second);
    if (Destroys) {
      EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
    } else {
      DestroyWindow(R.Wnd);
    }
    for (HHOOK H : R.Hooks)
      if (H) UnhookWindowsHookEx(H);
    Running = nullptr;
  }
}

// A handle outlives its window: a send to it reaches nobody, not the window that took its place.
TEST_F(Queue, SendToAGoneWindowReachesNoOther) {
  HWND Gone = MakeTop("gone", WS_POPUP, Bounds(0, 0, 50, 50));
  DestroyWindow(Gone);
  HWND Next = MakeTop("next", WS_POPUP, Bounds(0, 0, 50, 50));
  // The check only means something if the new window did not reuse the old handle.
  ASSERT_NE(Next, Gone);
  ClearLog();
  // The error is cleared so that the check below can only see the value set by this send.
  SetLastError(0);
  EXPECT_EQ(SendMessage(Gone, WM_USER, 0, 0), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_TRUE(Codes(Next, {WM_USER}).empty());
  DestroyWindow(Next);
}

TEST_F(Queue, ThreadMessagesAndRetrievalHooks) {
  static std::vector<UINT> Seen;
  Seen.clear();
  // These are statics so that the captureless hook lambdas can pass their own handles to
  // CallNextHookEx.
  static HHOOK First = nullptr, Second = nullptr, Late = nullptr;
  First = SetWindowsHookEx(
      WH_GETMESSAGE,
      [](int Code, WPARAM WParam, LPARAM LParam) -> LRESULT {
        auto* M = reinterpret_cast<MSG*>(LParam);
        if (M->message == WM_USER + 5) Seen.push_back(1);
        return CallNextHookEx(First, Code, WParam, LParam);
      },
      nullptr, 0);
  Second = SetWindowsHookEx(
      WH_GETMESSAGE,
      [](int Code, WPARAM WParam, LPARAM LParam) -> LRESULT {
        auto* M = reinterpret_cast<MSG*>(LParam);
        if (M->message == WM_USER + 5) {
          Seen.push_back(2);
          M->wParam = 99;  // a retrieval hook may change the message
          if (!Late)       // hooks may be installed from inside hooks
            Late = SetWindowsHookEx(
                WH_GETMESSAGE,
                [](int C, WPARAM Wp, LPARAM Lp) -> LRESULT {
                  if (reinterpret_cast<MSG*>(Lp)->message == WM_USER + 5) Seen.push_back(3);
                  return CallNextHookEx(Late, C, Wp, Lp);
                },
                nullptr, 0);
        }
        return CallNextHookEx(Second, Code, WParam, LParam);
      },
      nullptr, 0);
  PostThreadMessage(GetCurrentThreadId(), WM_USER + 5, 1, 0);
  MSG M;
  // Second runs first (newest): it records 2, sets wParam to 99 and installs Late. First then
  // records 1. Late is not called during this retrieval.
  ASSERT_TRUE(GetMessage(&M, nullptr, 0, 0));
  EXPECT_EQ(M.hwnd, nullptr);
  EXPECT_EQ(M.wParam, 99u);
  PostThreadMessage(GetCurrentThreadId(), WM_USER + 5, 1, 0);
  // PeekMessage runs the retrieval hooks too, now Late, Second, First, which records 3, 2, 1.
  ASSERT_TRUE(PeekMessage(&M, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(Seen, (std::vector<UINT>{2, 1, 3, 2, 1}));  // newest first
  for (HHOOK H : {First, Second, Late}) UnhookWindowsHookEx(H);
  // Late is reset so that a later run of this test installs it again.
  Late = nullptr;
  EXPECT_FALSE(PostThreadMessage(12345, WM_USER, 0, 0));
}

}  // namespace
