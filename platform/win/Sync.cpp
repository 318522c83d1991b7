// Kernel-style events, waits that also wake on messages, and Sleep, on either clock.

#include <chrono>
#include <map>

#include "platform/win/server/Backend.h"
#include "platform/win/server/Server.h"

namespace zv::win {

namespace {

struct TEvent {
  bool Manual = false;
  bool Signalled = false;
};

std::mutex EventLock;
// Made on first use: another file's start-up may make an event before this file's initialisers run.
std::condition_variable& EventCond() {
  static std::condition_variable C;
  return C;
}
std::map<HANDLE, std::shared_ptr<TEvent>>& Events() {
  static std::map<HANDLE, std::shared_ptr<TEvent>> M;
  return M;
}

void WakeWaiters() {
  EventCond().notify_all();
  for (auto& Q : AllQueues())
    if (Q->Waiting) Q->Notify();
}

// Index of the signalled object (all of them for WaitAll, answered with 0), -1 for none, -2 when a
// handle is not an event. Auto-reset events are consumed.
int TakeSignalled(DWORD Count, const HANDLE* Objects, bool WaitAll) {
  std::lock_guard<std::mutex> G(EventLock);
  std::vector<TEvent*> List;
  for (DWORD I = 0; I < Count; ++I) {
    auto It = Events().find(Objects[I]);
    if (It == Events().end()) return -2;
    List.push_back(It->second.get());
  }
  if (WaitAll) {
    for (TEvent* E : List)
      if (!E->Signalled) return -1;
    for (TEvent* E : List)
      if (!E->Manual) E->Signalled = false;
    return 0;
  }
  for (std::size_t I = 0; I < List.size(); ++I)
    if (List[I]->Signalled) {
      if (!List[I]->Manual) List[I]->Signalled = false;
      return int(I);
    }
  return -1;
}

bool MessagesFor(DWORD WakeMask) {
  if (!WakeMask) return false;
  TQueue& Q = MyQueue();
  {
    std::lock_guard<std::mutex> G(Q.Lock);
    if ((WakeMask & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) && (!Q.Posted.empty() || Q.Quit)) return true;
    if ((WakeMask & QS_SENDMESSAGE) && !Q.Sent.empty()) return true;
  }
  if ((WakeMask & QS_INPUT) && HasDueInput()) return true;
  if ((WakeMask & QS_PAINT) && FindPaintWindow(nullptr)) return true;
  MSG M;
  if ((WakeMask & QS_TIMER) && FindDueTimer(nullptr, false, &M, false)) return true;
  return false;
}

bool SentPending() {
  TQueue& Q = MyQueue();
  std::lock_guard<std::mutex> G(Q.Lock);
  return !Q.Sent.empty();
}

bool OthersBusy() {
  TQueue* Me = &MyQueue();
  const std::int64_t Now = NowMs();
  for (auto& Q : AllQueues()) {
    if (Q.get() == Me || !Q->Alive) continue;
    const std::int64_t Wake = Q->WakeAt;
    if (!Q->Waiting || (Wake >= 0 && Wake <= Now)) return true;
  }
  return false;
}

// Waits (really) a little for another thread's post, send or event; the server lock is released.
void WaitSlice(int Ms) {
  TQueue& Q = MyQueue();
  TLockReleased Released;
  std::unique_lock<std::mutex> G(EventLock);
  Q.Waiting = true;
  EventCond().wait_for(G, std::chrono::milliseconds(Ms));
  Q.Waiting = false;
}

DWORD Wait(DWORD Count, const HANDLE* Objects, bool WaitAll, DWORD Timeout, DWORD WakeMask) {
  TServerLock L;
  const std::int64_t Start = NowMs();
  const std::int64_t Deadline = Timeout == INFINITE ? -1 : Start + Timeout;
  TQueue& Q = MyQueue();
  bool Grace = false;
  for (;;) {
    ServiceSentMessages();
    int I = TakeSignalled(Count, Objects, WaitAll);
    if (I == -2) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    if (I >= 0) return WAIT_OBJECT_0 + DWORD(I);
    if (MessagesFor(WakeMask)) return WAIT_OBJECT_0 + Count;
    const std::int64_t Now = NowMs();
    if (Deadline >= 0 && Now >= Deadline) return WAIT_TIMEOUT;
    if (!VirtualClock()) {
      if (TBackend* B = Backend(); B && WakeMask && Q.OwnsWindows) {
        Present();
        Q.Waiting = true;
        {
          TLockReleased Released;
          B->Wait(Deadline < 0 ? 20 : int(std::min<std::int64_t>(20, Deadline - Now)));
        }
        Q.Waiting = false;
      } else {
        WaitSlice(Deadline < 0 ? 20 : int(std::min<std::int64_t>(20, Deadline - Now)));
      }
      continue;
    }
    // The virtual clock: real waiting only while another thread works; otherwise time moves.
    if (OthersBusy()) {
      WaitSlice(20);
      continue;
    }
    if (!Q.OwnsWindows) {
      // A worker waits for the window thread to move the clock (or for an event).
      Q.WakeAt = Deadline;
      WaitSlice(20);
      Q.WakeAt = -1;
      continue;
    }
    std::int64_t Next = Deadline;
    auto Earliest = [&](std::int64_t T) {
      if (T >= 0 && (Next < 0 || T < Next)) Next = T;
    };
    if (WakeMask & QS_TIMER) Earliest(NextTimerDue());
    if (WakeMask & QS_INPUT) Earliest(NextScriptedInput());
    for (auto& Other : AllQueues())
      if (Other.get() != &Q && Other->Alive) Earliest(Other->WakeAt);
    if (Next < 0) {
      // A worker waiting for its send to be served is no reason to wait: its message is queued before it
      // waits, so it is seen here.
      if (SentPending()) continue;
      // A thread that was just started may not have reached the server yet: give it a moment.
      if (!Grace) {
        Grace = true;
        for (int I = 0; I < 25 && TakeSignalled(Count, Objects, WaitAll) == -1 && !OthersBusy() && !SentPending(); ++I)
          WaitSlice(20);
        continue;
      }
      throw EHeadlessIdle(DescribeIdle("A wait for objects"));
    }
    SetVirtualNow(std::max(Next, Now));
  }
}

}  // namespace

}  // namespace zv::win

using namespace zv::win;

HANDLE CreateEvent(void*, BOOL ManualReset, BOOL InitialState, LPCSTR) {
  auto E = std::make_shared<TEvent>();
  E->Manual = ManualReset;
  E->Signalled = InitialState;
  auto H = reinterpret_cast<HANDLE>(NextSerial());
  std::lock_guard<std::mutex> G(EventLock);
  Events()[H] = E;
  return H;
}

BOOL SetEvent(HANDLE Event) {
  {
    std::lock_guard<std::mutex> G(EventLock);
    auto It = Events().find(Event);
    if (It == Events().end()) return FALSE;
    It->second->Signalled = true;
  }
  WakeWaiters();
  return TRUE;
}

BOOL ResetEvent(HANDLE Event) {
  std::lock_guard<std::mutex> G(EventLock);
  auto It = Events().find(Event);
  if (It == Events().end()) return FALSE;
  It->second->Signalled = false;
  return TRUE;
}

BOOL CloseHandle(HANDLE Object) {
  std::lock_guard<std::mutex> G(EventLock);
  return Events().erase(Object) ? TRUE : FALSE;
}

DWORD WaitForSingleObject(HANDLE Object, DWORD Timeout) { return Wait(1, &Object, false, Timeout, 0); }

DWORD WaitForMultipleObjects(DWORD Count, const HANDLE* Objects, BOOL WaitAll, DWORD Timeout) {
  return Wait(Count, Objects, WaitAll, Timeout, 0);
}

DWORD MsgWaitForMultipleObjects(DWORD Count, const HANDLE* Objects, BOOL WaitAll, DWORD Timeout, DWORD WakeMask) {
  return Wait(Count, Objects, WaitAll, Timeout, WakeMask ? WakeMask : QS_SENDMESSAGE);
}

DWORD MsgWaitForMultipleObjectsEx(DWORD Count, const HANDLE* Objects, DWORD Timeout, DWORD WakeMask, DWORD Flags) {
  return Wait(Count, Objects, Flags & MWMO_WAITALL, Timeout, WakeMask ? WakeMask : QS_SENDMESSAGE);
}

void Sleep(DWORD Milliseconds) {
  if (!VirtualClock()) {
    TLockReleased Released;
    std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
    return;
  }
  TQueue& Q = MyQueue();
  if (Q.OwnsWindows) {
    TServerLock L;
    SetVirtualNow(NowMs() + Milliseconds);
    return;
  }
  // A worker sleeps until the window thread's clock reaches its time.
  const std::int64_t Until = NowMs() + Milliseconds;
  TLockReleased Released;
  Q.WakeAt = Until;
  Q.Waiting = true;
  WakeWaiters();
  {
    std::unique_lock<std::mutex> G(Q.Lock);
    while (Srv().VirtualNow.load() < Until && !Backend()) Q.Cond.wait_for(G, std::chrono::milliseconds(10));
  }
  Q.Waiting = false;
  Q.WakeAt = -1;
}
