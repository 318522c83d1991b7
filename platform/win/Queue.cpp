// Sending, posting, retrieving and dispatching messages; waiting for them on either clock.

#include <algorithm>
#include <chrono>

#include "platform/win/server/Backend.h"
#include "platform/win/server/Server.h"

namespace zv::win {

namespace {

// A zero Min and Max together mean no filter, so every message passes; otherwise the range is
// inclusive, so Min = Max = WM_TIMER lets only WM_TIMER through.
bool InRange(UINT Msg, UINT Min, UINT Max) { return (Min == 0 && Max == 0) || (Msg >= Min && Msg <= Max); }

// Queues the message on the target's Sent list, then waits on this thread's own condition. It
// wakes when the message is answered, when a send to this thread arrives, or when the target queue
// dies. A send to this thread is serviced at once, so two threads sending to each other can both
// go on.
LRESULT SendCrossThread(TWndRef W, UINT Msg, WPARAM WParam, LPARAM LParam, DWORD Timeout, bool* TimedOut) {
  auto M = std::make_shared<TSentMessage>();
  M->Wnd = W->Handle;
  M->Msg = Msg;
  M->WParam = WParam;
  M->LParam = LParam;
  M->Sender = MyQueueRef();
  TQueueRef Target = W->Queue;
  // Drops this function's own hold on the window before the wait, so a long wait does not keep the
  // window object alive by itself.
  W.reset();
  {
    std::lock_guard<std::mutex> G(Target->Lock);
    Target->Sent.push_back(M);
    Target->NewBits |= QS_SENDMESSAGE;
  }
  Target->Notify();
  TQueue& Me = *M->Sender;
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(Timeout);
  for (;;) {
    {
      TLockReleased Released;
      std::unique_lock<std::mutex> G(Me.Lock);
      Me.Waiting = true;
      // M is shared with the target's Sent list, so Done and Result stay readable even if the
      // receiver has already popped it.
      auto Ready = [&] { return M->Done || !Me.Sent.empty() || !Target->Alive; };
      if (Timeout == INFINITE) {
        Me.Cond.wait(G, Ready);
      } else if (!Me.Cond.wait_until(G, Deadline, Ready)) {
        // The receiver skips an abandoned message when it pops it (see ServiceSentMessages), so a
        // late answer goes nowhere. The caller sees 0 and TimedOut.
        M->Abandoned = true;
        Me.Waiting = false;
        if (TimedOut) *TimedOut = true;
        return 0;
      }
      Me.Waiting = false;
      if (M->Done) return M->Result;
      if (!Target->Alive) return 0;
    }
    // Incoming sends are handled under the server lock; the loop then waits again for its own
    // answer.
    TServerLock L;
    ServiceSentMessages();
  }
}

// The Done check makes a second reply a no-op. After ReplyMessage answers early, the handler's own
// return value and the guard's Reply(M, 0) are both ignored.
void Reply(TSentMessage* M, LRESULT Result) {
  if (M->Done) return;
  {
    std::lock_guard<std::mutex> G(M->Sender->Lock);
    M->Result = Result;
    M->Done = true;
    // Answered, the sender runs again: a waiting window thread must not take it for idle before it wakes.
    M->Sender->Waiting = false;
  }
  // Wakes every waiter on the sender's queue, not just the one send, since Ready covers several
  // conditions.
  M->Sender->Cond.notify_all();
}

// Front puts the message ahead of all queued ones. The time comes from NowMs, so under the virtual
// clock it is virtual time. This always returns true.
bool PostToQueue(TQueue& Q, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, bool Front = false) {
  MSG M;
  M.hwnd = Wnd;
  M.message = Msg;
  M.wParam = WParam;
  M.lParam = LParam;
  M.time = DWORD(NowMs());
  {
    std::lock_guard<std::mutex> G(Q.Lock);
    if (Front)
      Q.Posted.push_front(M);
    else
      Q.Posted.push_back(M);
    Q.NewBits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  }
  // Only a queue marked as waiting is woken; one that is running finds the message on its next
  // retrieval.
  if (Q.Waiting) Q.Notify();
  return true;
}

}  // namespace

// A null filter matches everything, and -1 matches only thread messages (a null hwnd). Otherwise
// the window matches itself, or a window that IsDescendant places under the filter. An unknown
// handle on either side fails.
bool WindowMatches(HWND Msg, HWND Filter) {
  if (!Filter) return true;
  if (Filter == reinterpret_cast<HWND>(INT_PTR(-1))) return Msg == nullptr;
  if (Msg == Filter) return true;
  TWnd* F = Find(Filter);
  TWnd* W = Find(Msg);
  return F && W && IsDescendant(F, W);
}

namespace {
// Send to a window the caller keeps alive through Hold (under the server lock).
LRESULT SendHeld(const TWndRef& Hold, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // Windows owned by another thread get a cross-thread send with no time limit. Windows on this
  // thread are called directly, with the WH_CALLWNDPROC and WH_CALLWNDPROCRET hooks around the
  // call.
  TWnd* W = Hold.get();
  if (W->Dead) return 0;
  if (W->Queue->Thread != std::this_thread::get_id()) return SendCrossThread(Hold, Msg, WParam, LParam, INFINITE, nullptr);
  TSendingTo Sending(W);
  if (HasHooks(WH_CALLWNDPROC)) {
    CWPSTRUCT C{LParam, WParam, Msg, W->Handle};
    // The hook's wParam is 1 when this thread is not inside a send from another thread.
    CallHooks(WH_CALLWNDPROC, HC_ACTION, MyQueue().Servicing.empty() ? 1 : 0, reinterpret_cast<LPARAM>(&C));
    // A hook may have destroyed the window, so the procedure is not called.
    if (W->Dead) return 0;
  }
  LRESULT R = CallWindowProc(W->Proc, W->Handle, Msg, WParam, LParam);
  if (HasHooks(WH_CALLWNDPROCRET)) {
    CWPRETSTRUCT C{R, LParam, WParam, Msg, W->Handle};
    CallHooks(WH_CALLWNDPROCRET, HC_ACTION, MyQueue().Servicing.empty() ? 1 : 0, reinterpret_cast<LPARAM>(&C));
  }
  return R;
}
}  // namespace

LRESULT Send(TWnd* W, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (!W || W->Dead) return 0;
  // Taking a reference keeps the window object valid even if its own handler destroys it.
  TWndRef Hold = FindRef(W->Handle);
  return Hold ? SendHeld(Hold, Msg, WParam, LParam) : 0;
}

LRESULT SendTo(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) { return Send(Find(Wnd), Msg, WParam, LParam); }

void PostTo(TWnd* W, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (W && !W->Dead) PostToQueue(*W->Queue, W->Handle, Msg, WParam, LParam);
}

// Drains the Sent list in order. Each message is popped under the queue lock and handled without
// it, so handlers can send or post freely. The return is true if anything was popped, abandoned
// messages included.
bool ServiceSentMessages() {
  TQueue& Q = MyQueue();
  bool Any = false;
  for (;;) {
    std::shared_ptr<TSentMessage> M;
    {
      std::lock_guard<std::mutex> G(Q.Lock);
      if (Q.Sent.empty()) break;
      M = Q.Sent.front();
      Q.Sent.pop_front();
    }
    Any = true;
    if (M->Abandoned) continue;
    struct TServicing {
      TQueue& Q;
      TSentMessage* M;
      ~TServicing() {
        Q.Servicing.pop_back();
        // Runs on normal exit too, but Reply then returns at once because Done is already set.
        Reply(M, 0);  // a handler that raised still releases the sender
      }
    };
    Q.Servicing.push_back(M.get());
    TServicing Guard{Q, M.get()};
    LRESULT R = 0;
    // The window is looked up by handle only now. A window destroyed since the send yields a reply
    // of 0.
    if (TWnd* W = Find(M->Wnd)) R = Send(W, M->Msg, M->WParam, M->LParam);
    Reply(M.get(), R);
  }
  return Any;
}

// Answers without removing anything. It checks the same sources RetrieveMessage reads, and both
// timer kinds.
bool QueueHasWork() {
  TQueue& Q = MyQueue();
  {
    std::lock_guard<std::mutex> G(Q.Lock);
    if (!Q.Posted.empty() || !Q.Sent.empty() || Q.Quit) return true;
  }
  if (HasDueInput()) return true;
  if (FindPaintWindow(nullptr)) return true;
  MSG M;
  return FindDueTimer(nullptr, false, &M, false) || FindDueTimer(nullptr, true, &M, false);
}

// The order of priority is: pending sends serviced, passive timers run, then the first matching
// posted message, scripted input, quit, paint, timers and system timers. It returns false only
// when none matches. Without PM_REMOVE, the message found stays where it was.
bool RetrieveMessage(MSG* Msg, HWND Filter, UINT Min, UINT Max, UINT Remove) {
  auto& S = Srv();
  TQueue& Q = MyQueue();
  const bool Removing = Remove & PM_REMOVE;
  for (;;) {
    ServiceSentMessages();
    RunPassiveTimers();
    bool Found = false;
    {
      std::lock_guard<std::mutex> G(Q.Lock);
      // Non-matching messages are skipped but keep their place, so they still come out in order
      // later.
      for (auto It = Q.Posted.begin(); It != Q.Posted.end(); ++It) {
        if (!InRange(It->message, Min, Max)) continue;
        if (Filter && !WindowMatches(It->hwnd, Filter)) continue;
        *Msg = *It;
        if (Removing) Q.Posted.erase(It);
        Found = true;
        break;
      }
    }
    if (Found) {
      // The point is the cursor position now, not at posting time.
      Msg->pt = S.CursorPos;
      if (Removing) {
        // Only a removal updates what GetMessageTime and GetMessagePos report.
        Q.LastTime = Msg->time;
        Q.LastPos = Msg->pt;
        // The activity stamp feeds the idle limit that WaitForWork checks under the virtual clock.
        if (VirtualClock()) S.LastActivity = NowMs();
      }
      return true;
    }

    // Input, in order; each event is routed once, when a retrieval first reaches it.
    PromoteDueInput();
    const std::int64_t Now = NowMs();
    bool Restart = false;
    // The scan stops at the first event whose time is still ahead.
    for (std::size_t I = 0; I < S.Input.size(); ++I) {
      TInputEvent& Ev = S.Input[I];
      if (Ev.Time > Now) break;
      // This event is already being routed further up the stack, so it is skipped here.
      if (Ev.Routing) continue;
      if (!Ev.Routed) {
        RouteInput(Ev);  // may send messages: look again from the start
        Restart = true;
        break;
      }
      if (Ev.Dropped) {
        S.Input.erase(S.Input.begin() + std::ptrdiff_t(I));
        Restart = true;
        break;
      }
      if (!InputMatches(Ev)) continue;
      if (!InRange(Ev.Cooked.message, Min, Max) || !WindowMatches(Ev.Cooked.hwnd, Filter)) continue;
      // Copied because erasing the event invalidates Ev.
      TInputEvent Taken = Ev;
      MSG M = Ev.Cooked;
      if (Removing) {
        S.Input.erase(S.Input.begin() + std::ptrdiff_t(I));
        // A held key alone does not keep a waiting loop from counting as stuck.
        if (VirtualClock() && !Taken.Repeat) S.LastActivity = Now;
        // When TakeInput refuses the event, the scan starts over.
        if (!TakeInput(M, Taken)) {
          Restart = true;
          break;
        }
        Q.LastTime = M.time;
        Q.LastPos = M.pt;
      } else {
        // A hook that swallows a message only peeked at removes it.
        int Kind = (M.message >= WM_KEYFIRST && M.message <= WM_KEYLAST) ? WH_KEYBOARD : WH_MOUSE;
        bool Swallowed = false;
        if (Kind == WH_KEYBOARD && HasHooks(WH_KEYBOARD)) {
          Swallowed = CallHooks(WH_KEYBOARD, HC_NOREMOVE, M.wParam, M.lParam);
        } else if (Kind == WH_MOUSE && HasHooks(WH_MOUSE)) {
          MOUSEHOOKSTRUCT H{M.pt, M.hwnd, UINT(Taken.Hit), 0};
          Swallowed = CallHooks(WH_MOUSE, HC_NOREMOVE, M.message, reinterpret_cast<LPARAM>(&H));
        }
        if (Swallowed) {
          // The hook may have changed S.Input, so the event is looked up again by Seq rather than
          // by index I.
          for (std::size_t J = 0; J < S.Input.size(); ++J)
            if (S.Input[J].Seq == Taken.Seq) {
              S.Input.erase(S.Input.begin() + std::ptrdiff_t(J));
              break;
            }
          Restart = true;
          break;
        }
      }
      *Msg = M;
      return true;
    }
    // Routing or erasing can queue sends or posts, so the whole priority order is checked again.
    if (Restart) continue;

    {
      std::lock_guard<std::mutex> G(Q.Lock);
      // Quit comes only after posted messages and input. A peek leaves the flag set.
      if (Q.Quit && InRange(WM_QUIT, Min, Max)) {
        *Msg = MSG{};
        Msg->message = WM_QUIT;
        Msg->wParam = WPARAM(Q.QuitCode);
        Msg->time = DWORD(Now);
        Msg->pt = S.CursorPos;
        if (Removing) Q.Quit = false;
        return true;
      }
    }
    if (InRange(WM_PAINT, Min, Max)) {
      // WM_PAINT is never removed here; the window keeps being found until it is validated (see
      // DispatchMessage).
      if (TWnd* P = FindPaintWindow(Filter)) {
        *Msg = MSG{P->Handle, WM_PAINT, 0, 0, DWORD(Now), S.CursorPos};
        return true;
      }
    }
    if (InRange(WM_TIMER, Min, Max) && FindDueTimer(Filter, false, Msg, Removing)) return true;
    if (InRange(WM_SYSTIMER, Min, Max) && FindDueTimer(Filter, true, Msg, Removing)) return true;
    return false;
  }
}

// Builds the text of the idle exception. For example: "GetMessage would wait forever: ...; waiting
// in: A > B; active window none, focus none, capture none".
std::string DescribeIdle(const char* Where) {
  auto& S = Srv();
  std::string Text = std::string(Where) +
                     " would wait forever: no message is queued, no timer is due and no input is scripted";
  if (!S.IdleContexts.empty()) {
    Text += "; waiting in: ";
    for (std::size_t I = 0; I < S.IdleContexts.size(); ++I) Text += (I ? " > " : "") + S.IdleContexts[I];
  }
  auto Name = [](HWND H) -> std::string {
    TWnd* W = Find(H);
    if (!W) return "none";
    return W->Class->Name + " \"" + W->Text + "\"";
  };
  Text += "; active window " + Name(S.Active) + ", focus " + Name(S.Focus) + ", capture " + Name(S.Capture);
  return Text;
}

// With a backend, this waits on it until the earliest timer of this queue is due. Without one, it
// runs on the virtual clock: it moves virtual time to the next due event, or throws when nothing
// could ever arrive. It may return with no work queued; callers retry their retrieval.
void WaitForWork(const char* Where) {
  auto& S = Srv();
  TQueue& Q = MyQueue();
  Present();
  if (TBackend* B = Backend()) {
    std::int64_t Next = -1;
    for (auto& T : Q.Timers)
      if (Next < 0 || T.Due < Next) Next = T.Due;
    // Example: a timer due at 1500 with now at 1200 gives 300 ms; an overdue timer gives 0; no
    // timer at all gives -1.
    int Timeout = Next < 0 ? -1 : int(std::clamp<std::int64_t>(Next - NowMs(), 0, 1 << 30));
    {
      std::lock_guard<std::mutex> G(Q.Lock);
      if (!Q.Posted.empty() || !Q.Sent.empty() || Q.Quit) return;
      // Waiting is set under the queue lock so that a post after this point calls Notify.
      Q.Waiting = true;
    }
    {
      TLockReleased Released;
      B->Wait(Timeout);
    }
    Q.Waiting = false;
    return;
  }

  // The virtual clock.
  if (HasDueInput()) return;
  std::chrono::steady_clock::time_point BusySince{};
  bool WasBusy = false;
  bool Grace = false;
  for (;;) {
    {
      std::lock_guard<std::mutex> G(Q.Lock);
      if (!Q.Posted.empty() || !Q.Sent.empty() || Q.Quit) return;
    }
    const std::int64_t Now = NowMs();
    bool Busy = false;
    std::int64_t Next = NextTimerDue();
    auto Earliest = [&](std::int64_t T) {
      if (T >= 0 && (Next < 0 || T < Next)) Next = T;
    };
    Earliest(NextScriptedInput());
    for (auto& Other : AllQueues()) {
      if (Other.get() == &Q || !Other->Alive) continue;
      const std::int64_t Wake = Other->WakeAt;
      // Another live queue counts as busy if it is not waiting, or if its wake time has already
      // come.
      if (!Other->Waiting || (Wake >= 0 && Wake <= Now)) Busy = true;
      Earliest(Wake);
    }
    if (Busy) {
      // A worker thread is running: wait (really) for what it posts or sends, or for it to sleep again.
      auto Real = std::chrono::steady_clock::now();
      if (!WasBusy) {
        WasBusy = true;
        BusySince = Real;
      } else if (Real - BusySince > std::chrono::seconds(20)) {
        throw EHeadlessIdle(DescribeIdle(Where) + " (a worker thread stayed busy for 20 s)");
      }
      TLockReleased Released;
      std::unique_lock<std::mutex> G(Q.Lock);
      Q.Waiting = true;
      Q.Cond.wait_for(G, std::chrono::milliseconds(20),
                      [&] { return !Q.Posted.empty() || !Q.Sent.empty() || Q.Quit; });
      Q.Waiting = false;
      continue;
    }
    WasBusy = false;
    if (Next < 0) {
      // A thread that was just started may not have reached the server yet: give it a moment.
      if (!Grace) {
        Grace = true;
        TLockReleased Released;
        std::unique_lock<std::mutex> G(Q.Lock);
        Q.Cond.wait_for(G, std::chrono::milliseconds(200),
                        [&] { return !Q.Posted.empty() || !Q.Sent.empty() || Q.Quit; });
        continue;
      }
      // The grace wait has passed and there is still no timer, no scripted input and no worker
      // wake time.
      throw EHeadlessIdle(DescribeIdle(Where));
    }
    // Example: LastActivity 0, IdleLimit 60000 and Next 61000 give 61000 > 60000, so it throws.
    // Time that timers alone fill does not count as progress.
    if (Next > Now && Next - S.LastActivity > S.IdleLimit)
      throw EHeadlessIdle(DescribeIdle(Where) + " (only timers fired for " + std::to_string(Next - S.LastActivity) +
                          " ms of virtual time)");
    SetVirtualNow(Next);
    // If Next came from a timer or scripted input, the caller can now retrieve it. Otherwise Next
    // was a worker's wake time, and the worker turns busy on the next round.
    if (Next == NextTimerDue() || Next == NextScriptedInput()) return;
    // A sleeping worker is due: the next round waits for it.
  }
}

// Unlike GetMessage, it takes no filter. On WM_QUIT it sets the quit flag again, so an enclosing
// loop also stops, and returns false.
bool LoopGetMessage(MSG* Msg, const char* Where) {
  for (;;) {
    if (RetrieveMessage(Msg, nullptr, 0, 0, PM_REMOVE)) break;
    WaitForWork(Where);
  }
  if (HasHooks(WH_GETMESSAGE)) CallHooks(WH_GETMESSAGE, HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(Msg));
  if (Msg->message == WM_QUIT) {
    PostQuitMessage(int(Msg->wParam));
    return false;
  }
  return true;
}

}  // namespace zv::win

using namespace zv::win;

LRESULT SendMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Wnd == HWND_BROADCAST) {
    BroadcastSystemMessage(Msg, WParam, LParam);
    return 0;
  }
  // A window thread's send takes the server lock once and finds the window under it. Whoever would have
  // to wait for the lock (a worker, while the window thread works) finds the window under the table's
  // lock and waits for the reply without the server lock, as before.
  if (TryLockServer()) {
    // Unlocks on every return from the fast path while Held is set.
    struct TUnlock {
      bool Held = true;
      ~TUnlock() {
        if (Held) UnlockServer();
      }
    } Unlock;
    TWndRef W = FindRef(Wnd);
    if (W && W->Queue->Thread == std::this_thread::get_id()) return SendHeld(W, Msg, WParam, LParam);
    // Cleared first, so the destructor does not unlock a second time.
    Unlock.Held = false;
    UnlockServer();
  }
  TWndRef W = FindShared(Wnd);
  if (!W) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (W->Queue->Thread != std::this_thread::get_id()) return SendCrossThread(W, Msg, WParam, LParam, INFINITE, nullptr);
  // The lock was busy but the window is this thread's own, so this waits for the lock and calls
  // directly.
  TServerLock L;
  return SendHeld(W, Msg, WParam, LParam);
}

// The flags argument is ignored, and the timeout applies only across threads. The return is 0 for
// an unknown window or a timeout and 1 otherwise; *Result is zeroed first.
LRESULT SendMessageTimeout(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam, UINT, UINT Timeout, DWORD_PTR* Result) {
  TWndRef W = FindShared(Wnd);
  if (Result) *Result = 0;
  if (!W) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LRESULT R;
  if (W->Queue->Thread != std::this_thread::get_id()) {
    bool TimedOut = false;
    R = SendCrossThread(W, Msg, WParam, LParam, Timeout, &TimedOut);
    if (TimedOut) return 0;
  } else {
    TServerLock L;
    R = SendHeld(W, Msg, WParam, LParam);
  }
  if (Result) *Result = DWORD_PTR(R);
  return 1;
}

BOOL PostMessage(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // A null window makes a thread message on the caller's own queue.
  if (!Wnd) return PostToQueue(MyQueue(), nullptr, Msg, WParam, LParam);
  if (Wnd == HWND_BROADCAST) {
    TServerLock L;
    // A broadcast reaches only the top-level windows, each on its own queue.
    for (TWnd* T : Srv().TopLevels) PostToQueue(*T->Queue, T->Handle, Msg, WParam, LParam);
    return TRUE;
  }
  TWndRef W = FindShared(Wnd);
  if (!W) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return PostToQueue(*W->Queue, Wnd, Msg, WParam, LParam);
}

BOOL PostThreadMessage(DWORD ThreadId, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // The message goes to the first live queue with that thread id.
  for (auto& Q : AllQueues())
    if (Q->ThreadId == ThreadId && Q->Alive) return PostToQueue(*Q, nullptr, Msg, WParam, LParam);
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// A flag, not a posted message. A second call only replaces the exit code, and the quit is
// retrieved after posted messages and input.
void PostQuitMessage(int ExitCode) {
  TQueue& Q = MyQueue();
  std::lock_guard<std::mutex> G(Q.Lock);
  Q.Quit = true;
  Q.QuitCode = ExitCode;
}

BOOL InSendMessage() { return MyQueue().Servicing.empty() ? FALSE : TRUE; }

// Answers the innermost cross-thread send. The sender resumes while this handler goes on, and the
// handler's later return value is dropped.
BOOL ReplyMessage(LRESULT Result) {
  TQueue& Q = MyQueue();
  if (Q.Servicing.empty() || Q.Servicing.back()->Done) return FALSE;
  Reply(Q.Servicing.back(), Result);
  return TRUE;
}

// Returns -1 for a null MSG or an unknown window (the -1 filter is allowed), 0 for WM_QUIT, and
// nonzero otherwise.
BOOL GetMessage(MSG* Msg, HWND Wnd, UINT FilterMin, UINT FilterMax) {
  if (!Msg) return -1;
  TServerLock L;
  if (Wnd && Wnd != reinterpret_cast<HWND>(INT_PTR(-1)) && !Find(Wnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  for (;;) {
    if (RetrieveMessage(Msg, Wnd, FilterMin, FilterMax, PM_REMOVE)) break;
    WaitForWork("GetMessage");
  }
  if (HasHooks(WH_GETMESSAGE)) CallHooks(WH_GETMESSAGE, HC_ACTION, PM_REMOVE, reinterpret_cast<LPARAM>(Msg));
  return Msg->message != WM_QUIT;
}

BOOL PeekMessage(MSG* Msg, HWND Wnd, UINT FilterMin, UINT FilterMax, UINT RemoveMsg) {
  if (!Msg) return FALSE;
  TServerLock L;
  bool Got = RetrieveMessage(Msg, Wnd, FilterMin, FilterMax, RemoveMsg);
  if (!Got) {
    // With a backend, one non-blocking wait pulls in its pending events before a second try.
    if (TBackend* B = Backend()) {
      Present();
      {
        TLockReleased Released;
        B->Wait(0);
      }
      Got = RetrieveMessage(Msg, Wnd, FilterMin, FilterMax, RemoveMsg);
    }
  }
  if (!Got) return FALSE;
  if (HasHooks(WH_GETMESSAGE))
    CallHooks(WH_GETMESSAGE, HC_ACTION, RemoveMsg & PM_REMOVE, reinterpret_cast<LPARAM>(Msg));
  return TRUE;
}

BOOL TranslateMessage(const MSG* Msg) {
  if (!Msg || (Msg->message != WM_KEYDOWN && Msg->message != WM_SYSKEYDOWN)) return FALSE;
  TServerLock L;
  auto& S = Srv();
  // Bit 0x80 is the key being down and bit 1 is a toggle. Ctrl counts only without Alt, so
  // Ctrl+Alt combinations map as plain keys.
  const bool Shift = S.Keys[VK_SHIFT] & 0x80;
  const bool Ctrl = S.Keys[VK_CONTROL] & 0x80;
  const bool Alt = S.Keys[VK_MENU] & 0x80;
  const bool Caps = S.Keys[VK_CAPITAL] & 1;
  UINT Ch = CharForKey(UINT(Msg->wParam), Shift, Ctrl && !Alt, Caps);
  if (!Ch) return FALSE;
  UINT CharMsg = Msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  TWnd* W = Find(Msg->hwnd);
  TQueue& Q = W ? *W->Queue : MyQueue();
  // Ahead of everything else, so a WM_KEYDOWN handler can take its own character out of the queue.
  PostToQueue(Q, Msg->hwnd, CharMsg, Ch, Msg->lParam, true);
  {
    std::lock_guard<std::mutex> G(Q.Lock);
    // Gives the character the key message's time instead of the posting time.
    if (!Q.Posted.empty()) Q.Posted.front().time = Msg->time;
  }
  return TRUE;
}

LRESULT DispatchMessage(const MSG* Msg) {
  if (!Msg) return 0;
  TServerLock L;
  // A timer message with a callback in lParam calls the callback, not the window procedure.
  if ((Msg->message == WM_TIMER || Msg->message == WM_SYSTIMER) && Msg->lParam) {
    auto Proc = reinterpret_cast<TIMERPROC>(Msg->lParam);
    Proc(Msg->hwnd, Msg->message, UINT_PTR(Msg->wParam), Msg->time);
    return 0;
  }
  // Thread messages have no window to dispatch to.
  if (!Msg->hwnd) return 0;
  TWndRef W = FindRef(Msg->hwnd);
  if (!W) return 0;
  if (Msg->message == WM_PAINT) {
    LRESULT R = CallWindowProc(W->Proc, Msg->hwnd, Msg->message, Msg->wParam, Msg->lParam);
    // A window that answers WM_PAINT without BeginPaint is taken as painted, so the loop goes on.
    if (!W->Dead && W->NeedsPaint()) {
      ++W->Validations;
      W->Update = TRegionData();
      W->Erase = W->NcDirty = W->InternalPaint = false;
    }
    return R;
  }
  return CallWindowProc(W->Proc, Msg->hwnd, Msg->message, Msg->wParam, Msg->lParam);
}

LRESULT CallWindowProc(WNDPROC Proc, HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  return Proc ? Proc(Wnd, Msg, WParam, LParam) : 0;
}

DWORD GetMessageTime() { return MyQueue().LastTime; }

DWORD GetMessagePos() {
  TPoint P = MyQueue().LastPos;
  // Only the low 16 bits of each coordinate are kept, so X = -5 packs as 0xFFFB.
  return MAKELONG(WORD(P.X), WORD(P.Y));
}

LPARAM GetMessageExtraInfo() { return MyQueue().LastExtra; }

BOOL WaitMessage() {
  TServerLock L;
  // This may return with nothing queued, for example when the backend's timed wait ends.
  if (!QueueHasWork()) WaitForWork("WaitMessage");
  return TRUE;
}

DWORD GetQueueStatus(UINT Flags) {
  TServerLock L;
  TQueue& Q = MyQueue();
  UINT Now = 0;
  UINT New;
  {
    std::lock_guard<std::mutex> G(Q.Lock);
    if (!Q.Posted.empty()) Now |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    if (!Q.Sent.empty()) Now |= QS_SENDMESSAGE;
    New = Q.NewBits;
    // Only the requested bits are cleared from the new set. For example, with QS_POSTMESSAGE
    // pending, a first call reports it in both words and a second call reports it only in the high
    // word.
    Q.NewBits &= ~Flags;
  }
  // Due input is mapped to its QS kinds. Only ordinary timers, not system timers, count toward
  // QS_TIMER.
  for (auto& Ev : Srv().Input) {
    if (Ev.Time > NowMs()) break;
    switch (Ev.Kind) {
      case TInputKind::Move: Now |= QS_MOUSEMOVE; break;
      case TInputKind::Down:
      case TInputKind::Up:
      case TInputKind::Wheel: Now |= QS_MOUSEBUTTON; break;
      default: Now |= QS_KEY; break;
    }
  }
  if (FindPaintWindow(nullptr)) Now |= QS_PAINT;
  MSG M;
  if (FindDueTimer(nullptr, false, &M, false)) Now |= QS_TIMER;
  return MAKELONG(WORD(New & Flags), WORD(Now & Flags));
}

BOOL GetInputState() {
  TServerLock L;
  return HasDueInput() ? TRUE : FALSE;
}
