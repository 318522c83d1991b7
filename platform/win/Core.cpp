// The server state, its lock, thread queues, handle lookup, the clock and geometry helpers.

#include <algorithm>
#include <chrono>

#include "platform/gdi/ImageList.h"
#include "platform/win/server/Backend.h"
#include "platform/win/server/Server.h"

namespace zv::win {

namespace {

std::mutex BigLock;
thread_local int LockDepth = 0;

std::mutex RegistryLock;
std::vector<std::weak_ptr<TQueue>> Registry;
// The thread's queue; marked dead when the thread ends, so idle detection stops waiting for it.
struct TQueueHolder {
  TQueueRef Queue;
  ~TQueueHolder() {
    if (Queue) Queue->Alive = false;
  }
};
thread_local TQueueHolder Mine;
std::atomic<DWORD> NextThreadId{1000};

constexpr std::uintptr_t HandleBase = 0x10000;

}  // namespace

void LockServer() {
  if (LockDepth++ == 0) BigLock.lock();
}

bool TryLockServer() {
  if (LockDepth == 0 && !BigLock.try_lock()) return false;
  ++LockDepth;
  return true;
}

void UnlockServer() {
  if (LockDepth > 0 && --LockDepth == 0) BigLock.unlock();
}

TServerLock::TServerLock() { LockServer(); }
TServerLock::~TServerLock() { UnlockServer(); }

TLockReleased::TLockReleased() : FDepth(LockDepth) {
  if (FDepth > 0) {
    LockDepth = 0;
    BigLock.unlock();
  }
}

TLockReleased::~TLockReleased() {
  if (FDepth > 0) {
    BigLock.lock();
    LockDepth = FDepth;
  }
}

TServer& Srv() {
  // Never destroyed: windows may still be freed by static destructors of higher layers.
  static TServer* Server = [] {
    auto* S = new TServer;
    S->VirtualNow = ClockStart;
    // Drag images draw on the composed screen.
    TDragScreenHooks Hooks;
    Hooks.GetScreenDC = [] { return GetDC(nullptr); };
    Hooks.ReleaseScreenDC = [](HDC DC) { ReleaseDC(nullptr, DC); };
    Hooks.RefreshScreen = [](const TRect& R) {
      TServerLock L;
      MarkScreenDirty(R);
      ComposeScreen();
    };
    Hooks.WindowOrigin = [](HWND Wnd) {
      TServerLock L;
      TWnd* W = Find(Wnd);
      return W ? WindowScreenRect(W).TopLeft() : TPoint{};
    };
    SetDragScreenHooks(std::move(Hooks));
    return S;
  }();
  return *Server;
}

TBackend* Backend() { return Srv().Backend.get(); }

void TQueue::Notify() {
  Cond.notify_all();
  if (auto* B = zv::win::Backend()) B->Wake();
}

TQueue& MyQueue() {
  // Every message asks for the queue: no reference count traffic once it exists.
  if (!Mine.Queue) MyQueueRef();
  return *Mine.Queue;
}

TQueueRef MyQueueRef() {
  if (!Mine.Queue) {
    auto Q = std::make_shared<TQueue>();
    Q->Thread = std::this_thread::get_id();
    Q->ThreadId = NextThreadId++;
    Mine.Queue = Q;
    std::lock_guard<std::mutex> G(RegistryLock);
    std::erase_if(Registry, [](const std::weak_ptr<TQueue>& W) { return W.expired(); });
    Registry.push_back(Q);
  }
  return Mine.Queue;
}

std::vector<TQueueRef> AllQueues() {
  std::vector<TQueueRef> Result;
  std::lock_guard<std::mutex> G(RegistryLock);
  for (auto& W : Registry)
    if (auto Q = W.lock()) Result.push_back(std::move(Q));
  return Result;
}

std::uintptr_t NextSerial() {
  static std::atomic<std::uintptr_t> Serial{0x20000};
  return Serial += 4;
}

HWND HandleOfSerial(std::size_t Serial) { return reinterpret_cast<HWND>(HandleBase + 2 * Serial); }

namespace {

// A handle's serial is its slot in the low half and the slot's generation in the high half: the first
// window of a slot has the plain slot number.
static_assert(sizeof(std::uintptr_t) == 8, "handles carry a 32-bit slot and a 32-bit generation");

std::uint64_t SerialOf(HWND Wnd) {
  auto V = reinterpret_cast<std::uintptr_t>(Wnd);
  if (V < HandleBase || (V - HandleBase) % 2) return 0;
  return (V - HandleBase) / 2;
}

const TServer::TWndSlot* SlotOf(HWND Wnd) {
  auto& S = Srv();
  const std::uint64_t Serial = SerialOf(Wnd);
  const std::uint64_t Slot = Serial & 0xFFFFFFFFu;
  if (Slot == 0 || Slot >= S.Table.size()) return nullptr;
  const TServer::TWndSlot& E = S.Table[Slot];
  return E.Generation == (Serial >> 32) ? &E : nullptr;
}

}  // namespace

HWND AddToTable(const TWndRef& W) {
  auto& S = Srv();
  if (S.Table.empty()) S.Table.emplace_back();  // slot 0 is the desktop
  std::uint64_t Slot = 0;
  if (!S.FreeSlots.empty()) {
    Slot = S.FreeSlots.back();
    S.FreeSlots.pop_back();
  } else {
    Slot = S.Table.size();
    S.Table.emplace_back();
  }
  TServer::TWndSlot& E = S.Table[Slot];
  E.Wnd = W;
  return HandleOfSerial(std::size_t((std::uint64_t(E.Generation) << 32) | Slot));
}

void RemoveFromTable(const TWnd* W) {
  auto& S = Srv();
  const std::uint64_t Slot = SerialOf(W->Handle) & 0xFFFFFFFFu;
  if (Slot == 0 || Slot >= S.Table.size()) return;
  TServer::TWndSlot& E = S.Table[Slot];
  if (E.Wnd.get() != W) return;
  E.Wnd.reset();
  ++E.Generation;
  S.FreeSlots.push_back(std::uint32_t(Slot));
}

namespace {
thread_local TWnd* SendingTo = nullptr;
}  // namespace

TSendingTo::TSendingTo(TWnd* W) : FOuter(SendingTo) { SendingTo = W; }
TSendingTo::~TSendingTo() { SendingTo = FOuter; }

TWnd* Find(HWND Wnd) {
  // A window being destroyed is dead before it leaves the table: the shortcut answers as the table would.
  if (SendingTo && SendingTo->Handle == Wnd) return SendingTo->Dead ? nullptr : SendingTo;
  const TServer::TWndSlot* E = SlotOf(Wnd);
  TWnd* W = E ? E->Wnd.get() : nullptr;
  return W && !W->Dead ? W : nullptr;
}

TWndRef FindRef(HWND Wnd) {
  const TServer::TWndSlot* E = SlotOf(Wnd);
  if (!E || !E->Wnd || E->Wnd->Dead) return nullptr;
  return E->Wnd;
}

TWndRef FindShared(HWND Wnd) {
  // The table changes only under the server lock as well: a thread holding it reads without the table lock.
  if (LockDepth > 0) return FindRef(Wnd);
  auto& S = Srv();
  std::lock_guard<std::mutex> G(S.TableLock);
  return FindRef(Wnd);
}

// ---- Clock ------------------------------------------------------------------------------------------

std::int64_t NowMs() {
  if (auto* B = Backend()) return B->Now();
  return Srv().VirtualNow.load();
}

bool VirtualClock() { return Backend() == nullptr; }

void SetVirtualNow(std::int64_t Now) {
  auto& S = Srv();
  if (Now <= S.VirtualNow) return;
  S.VirtualNow = Now;
  // Threads sleeping on the virtual clock may be due now.
  for (auto& Q : AllQueues())
    if (Q->WakeAt >= 0 && Q->WakeAt <= Now) Q->Notify();
}

// ---- Geometry -----------------------------------------------------------------------------------------

TWnd* TopLevelOf(TWnd* W) {
  while (W && W->Parent) W = W->Parent;
  return W;
}

TPoint ClientOriginScreen(TWnd* W) {
  TPoint P{0, 0};
  for (TWnd* C = W; C; C = C->Parent) {
    P.X += C->Rect.Left + C->Client.Left;
    P.Y += C->Rect.Top + C->Client.Top;
  }
  return P;
}

TRect WindowScreenRect(TWnd* W) {
  TRect R = W->Rect;
  if (W->Parent) {
    TPoint O = ClientOriginScreen(W->Parent);
    OffsetRect(&R, O.X, O.Y);
  }
  return R;
}

TRect ClientScreenRect(TWnd* W) {
  TPoint O = ClientOriginScreen(W);
  return {O.X, O.Y, O.X + W->Client.Width(), O.Y + W->Client.Height()};
}

TPoint SurfaceOrigin(TWnd* W) {
  TRect R = WindowScreenRect(W);
  TRect T = TopLevelOf(W)->Rect;
  return {R.Left - T.Left, R.Top - T.Top};
}

bool IsVisibleChain(TWnd* W) {
  for (; W; W = W->Parent)
    if (!(W->Style & WS_VISIBLE)) return false;
  return true;
}

bool IsEnabledWnd(TWnd* W) { return W && !(W->Style & WS_DISABLED); }

bool IsDescendant(TWnd* Ancestor, TWnd* W) {
  if (!Ancestor) return false;
  for (W = W ? W->Parent : nullptr; W; W = W->Parent)
    if (W == Ancestor) return true;
  return false;
}

}  // namespace zv::win

using namespace zv::win;

namespace {
thread_local DWORD LastError = 0;
}

DWORD GetLastError() { return LastError; }
void SetLastError(DWORD Error) { LastError = Error; }

DWORD GetTickCount() {
  TServerLock L;
  auto& S = Srv();
  if (S.TickStep > 0 && VirtualClock()) SetVirtualNow(S.VirtualNow + S.TickStep);
  return DWORD(NowMs());
}

DWORD GetCurrentThreadId() { return MyQueue().ThreadId; }

void AttachThreadToServer() { MyQueue(); }
