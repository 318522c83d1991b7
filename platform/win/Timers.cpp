// Timers of windows and threads on the platform clock.

#include <algorithm>

#include "platform/win/server/Server.h"

namespace zv::win {

namespace {

TQueue& QueueOf(HWND Wnd) {
  TWnd* W = Find(Wnd);
  return W ? *W->Queue : MyQueue();
}

// The next elapse after Now on the timer's own schedule (elapses missed while nobody looked merge).
void Reschedule(TTimer& T, std::int64_t Now) {
  if (T.Due > Now) return;
  T.Due += std::int64_t(T.Elapse) * ((Now - T.Due) / T.Elapse + 1);
}

}  // namespace

UINT_PTR AddTimer(HWND Wnd, UINT_PTR Id, UINT Elapse, TIMERPROC Proc, bool System, bool Passive) {
  TQueue& Q = QueueOf(Wnd);
  Elapse = std::clamp<UINT>(Elapse, USER_TIMER_MINIMUM, 0x7FFFFFFF);
  // Setting a timer again restarts it with the new values; a new thread timer gets an id of its own.
  auto Same = [&](const TTimer& T) { return T.Wnd == Wnd && T.Id == Id && T.System == System; };
  auto It = std::find_if(Q.Timers.begin(), Q.Timers.end(), Same);
  if (!Wnd && It == Q.Timers.end()) Id = Q.NextThreadTimer++;
  TTimer& T = It != Q.Timers.end() ? *It : Q.Timers.emplace_back();
  T.Wnd = Wnd;
  T.Id = Id;
  T.Elapse = Elapse;
  T.Proc = Proc;
  T.Due = NowMs() + Elapse;
  T.System = System;
  T.Passive = Passive;
  return Wnd ? (Id ? Id : 1) : Id;
}

void RemoveTimer(HWND Wnd, UINT_PTR Id, bool System) {
  auto& V = QueueOf(Wnd).Timers;
  std::erase_if(V, [&](const TTimer& T) { return T.Wnd == Wnd && T.Id == Id && T.System == System; });
}

void KillWindowTimers(HWND Wnd) {
  TWnd* W = Find(Wnd);
  auto& V = W ? W->Queue->Timers : MyQueue().Timers;
  std::erase_if(V, [&](const TTimer& T) { return T.Wnd == Wnd; });
}

std::int64_t NextTimerDue() {
  std::int64_t Next = -1;
  for (auto& T : MyQueue().Timers)
    if (!T.Passive && (Next < 0 || T.Due < Next)) Next = T.Due;
  return Next;
}

bool FindDueTimer(HWND Filter, bool System, MSG* Msg, bool Remove) {
  TQueue& Q = MyQueue();
  const std::int64_t Now = NowMs();
  TTimer* Best = nullptr;
  for (auto& T : Q.Timers) {
    if (T.System != System || T.Passive || T.Due > Now) continue;
    if (Filter && !WindowMatches(T.Wnd, Filter)) continue;
    if (T.Wnd && !Find(T.Wnd)) continue;
    if (!Best || T.Due < Best->Due) Best = &T;
  }
  if (!Best) return false;
  *Msg = MSG{};
  Msg->hwnd = Best->Wnd;
  Msg->message = System ? WM_SYSTIMER : WM_TIMER;
  Msg->wParam = Best->Id;
  Msg->lParam = reinterpret_cast<LPARAM>(Best->Proc);
  Msg->time = DWORD(Now);
  Msg->pt = Srv().CursorPos;
  if (Remove) {
    Reschedule(*Best, Now);
    Q.LastTime = Msg->time;
    Q.LastPos = Msg->pt;
  }
  return true;
}

void RunPassiveTimers() {
  TQueue& Q = MyQueue();
  const std::int64_t Now = NowMs();
  for (std::size_t I = 0; I < Q.Timers.size(); ++I) {
    TTimer& T = Q.Timers[I];
    if (!T.Passive || T.Due > Now) continue;
    Reschedule(T, Now);
    TIMERPROC Proc = T.Proc;
    HWND Wnd = T.Wnd;
    UINT_PTR Id = T.Id;
    if (Proc) Proc(Wnd, WM_SYSTIMER, Id, DWORD(Now));  // may change the list
  }
}

}  // namespace zv::win

using namespace zv::win;

UINT_PTR SetTimer(HWND Wnd, UINT_PTR Id, UINT Elapse, TIMERPROC Proc) {
  TServerLock L;
  if (Wnd && !Find(Wnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return AddTimer(Wnd, Id, Elapse, Proc, false);
}

BOOL KillTimer(HWND Wnd, UINT_PTR Id) {
  TServerLock L;
  auto& V = Find(Wnd) ? Find(Wnd)->Queue->Timers : MyQueue().Timers;
  auto It = std::find_if(V.begin(), V.end(), [&](const TTimer& T) { return T.Wnd == Wnd && T.Id == Id && !T.System; });
  if (It == V.end()) return FALSE;
  V.erase(It);
  return TRUE;
}
