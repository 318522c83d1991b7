// Thread hooks: keyboard, mouse, sent messages (before and after the procedure), retrieved messages.

#include <algorithm>

#include "platform/win/server/Server.h"

namespace zv::win {

namespace {

// The chains being called on this thread, innermost last, so CallNextHookEx finds what follows.
thread_local std::vector<std::vector<std::shared_ptr<THookRec>>*> Calling;

bool Supported(int Kind) {
  return Kind == WH_KEYBOARD || Kind == WH_MOUSE || Kind == WH_CALLWNDPROC || Kind == WH_CALLWNDPROCRET ||
         Kind == WH_GETMESSAGE;
}

LRESULT CallFrom(std::vector<std::shared_ptr<THookRec>>& Chain, std::size_t From, int Code, WPARAM WParam,
                 LPARAM LParam) {
  for (std::size_t I = From; I < Chain.size(); ++I) {
    if (Chain[I]->Removed) continue;
    return Chain[I]->Proc(Code, WParam, LParam);
  }
  return 0;
}

}  // namespace

bool HasHooks(int Kind) {
  for (auto& H : MyQueue().Hooks)
    if (H->Kind == Kind && !H->Removed) return true;
  return false;
}

bool CallHooks(int Kind, int Code, WPARAM WParam, LPARAM LParam, LRESULT* Result) {
  std::vector<std::shared_ptr<THookRec>> Chain;
  for (auto& H : MyQueue().Hooks)
    if (H->Kind == Kind && !H->Removed) Chain.push_back(H);
  if (Chain.empty()) return false;
  Calling.push_back(&Chain);
  struct TPop {
    ~TPop() { Calling.pop_back(); }
  } Pop;
  LRESULT R = CallFrom(Chain, 0, Code, WParam, LParam);
  if (Result) *Result = R;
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
  Q.Hooks.insert(Q.Hooks.begin(), H);
  return H->Handle;
}

BOOL UnhookWindowsHookEx(HHOOK Hook) {
  TServerLock L;
  auto& V = MyQueue().Hooks;
  auto It = std::find_if(V.begin(), V.end(), [&](auto& H) { return H->Handle == Hook; });
  if (It == V.end()) {
    SetLastError(ERROR_INVALID_HOOK_HANDLE);
    return FALSE;
  }
  (*It)->Removed = true;
  V.erase(It);
  return TRUE;
}

LRESULT CallNextHookEx(HHOOK Hook, int Code, WPARAM WParam, LPARAM LParam) {
  TServerLock L;
  for (auto C = Calling.rbegin(); C != Calling.rend(); ++C) {
    auto& Chain = **C;
    for (std::size_t I = 0; I < Chain.size(); ++I)
      if (Chain[I]->Handle == Hook) return CallFrom(Chain, I + 1, Code, WParam, LParam);
  }
  return 0;
}
