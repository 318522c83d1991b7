// Thread hooks: keyboard, mouse, sent messages (before and after the procedure), retrieved messages.

#include <algorithm>

#include "platform/win/server/Server.h"

namespace zv::win {

namespace {

// The chains being called on this thread, innermost last, so CallNextHookEx finds what follows.
thread_local std::vector<const THookChain*> Calling;

// Only these five kinds are kept; SetWindowsHookEx refuses any other with ERROR_INVALID_PARAMETER.
bool Supported(int Kind) {
  return Kind == WH_KEYBOARD || Kind == WH_MOUSE || Kind == WH_CALLWNDPROC || Kind == WH_CALLWNDPROCRET ||
         Kind == WH_GETMESSAGE;
}

// Calls only the first record at or after From that is not removed and returns its answer, so
// passing on to later hooks is up to the procedure through CallNextHookEx. Past the end the answer
// is 0.
LRESULT CallFrom(const THookChain& Chain, std::size_t From, int Code, WPARAM WParam, LPARAM LParam) {
  for (std::size_t I = From; I < Chain.Recs.size(); ++I) {
    if (Chain.Recs[I]->Removed) continue;
    return Chain.Recs[I]->Proc(Code, WParam, LParam);
  }
  return 0;
}

}  // namespace

// Each kind gets a fresh chain of its live hooks in Q.Hooks order (newest first), or nullptr when
// there are none, which is what HasHooks tests. A chain replaced while this thread is inside a
// hook may still be in Calling, so it is parked in RetiredHookChains until the outermost CallHooks
// returns.
void RebuildHookChains(TQueue& Q) {
  for (int Kind = 0; Kind < HookKinds; ++Kind) {
    THookChain Chain;
    for (auto& H : Q.Hooks)
      if (H->Kind == Kind && !H->Removed) Chain.Recs.push_back(H);
    auto& Slot = Q.HookChains[std::size_t(Kind)];
    if (Slot && !Calling.empty()) Q.RetiredHookChains.push_back(std::move(Slot));
    Slot = Chain.Recs.empty() ? nullptr : std::make_unique<const THookChain>(std::move(Chain));
  }
}

bool HasHooks(int Kind) {
  return Kind >= 0 && Kind < HookKinds && MyQueue().HookChains[std::size_t(Kind)] != nullptr;
}

bool CallHooks(int Kind, int Code, WPARAM WParam, LPARAM LParam, LRESULT* Result) {
  if (Kind < 0 || Kind >= HookKinds) return false;
  TQueue& Q = MyQueue();
  const THookChain* Chain = Q.HookChains[std::size_t(Kind)].get();
  if (!Chain) return false;
  // Pushed so that a CallNextHookEx from inside the procedure finds this chain; TPop pops it even
  // when the procedure throws.
  Calling.push_back(Chain);
  struct TPop {
    TQueue& Q;
    ~TPop() {
      Calling.pop_back();
      if (Calling.empty() && !Q.RetiredHookChains.empty()) Q.RetiredHookChains.clear();
    }
  } Pop{Q};
  LRESULT R = CallFrom(*Chain, 0, Code, WParam, LParam);
  if (Result) *Result = R;
  // Callers such as TakeInput treat a nonzero answer as swallowing the message.
  return R != 0;
}

}  // namespace zv::win

using namespace zv::win;

HHOOK SetWindowsHookEx(int HookId, HOOKPROC Proc, HINSTANCE, DWORD ThreadId) {
  TServerLock L;
  TQueue& Q = MyQueue();
  if (!Proc || !Supported(HookId) || (ThreadId && ThreadId != Q.ThreadId)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto H = std::make_shared<THookRec>();
  H->Handle = reinterpret_cast<HHOOK>(NextSerial());
  H->Kind = HookId;
  H->Proc = Proc;
  // At the front, so the newest hook is called first.
  Q.Hooks.insert(Q.Hooks.begin(), H);
  RebuildHookChains(Q);
  return H->Handle;
}

BOOL UnhookWindowsHookEx(HHOOK Hook) {
  TServerLock L;
  TQueue& Q = MyQueue();
  auto& V = Q.Hooks;
  auto It = std::find_if(V.begin(), V.end(), [&](auto& H) { return H->Handle == Hook; });
  if (It == V.end()) {
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
  }
  (*It)->Removed = true;
  V.erase(It);
  RebuildHookChains(Q);
  return TRUE;
}

// Searches the innermost chain first for Hook and calls what follows it there; an unknown handle,
// or the last hook, gets 0.
LRESULT CallNextHookEx(HHOOK Hook, int Code, WPARAM WParam, LPARAM LParam) {
  // The chains are this thread's own and never change once made: nothing here needs the server lock.
  for (auto C = Calling.rbegin(); C != Calling.rend(); ++C) {
    const THookChain& Chain = **C;
    for (std::size_t I = 0; I < Chain.Recs.size(); ++I)
      if (Chain.Recs[I]->Handle == Hook) return CallFrom(Chain, I + 1, Code, WParam, LParam);
  }
  return 0;
}
