// The grid's slab pool for nodes and cell records.

#include "grid/zvDBGridNodePool.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "platform/base/LargePages.h"

namespace {

constexpr std::size_t SlabSize = zv::LargePageSize;

std::size_t Rounded(std::size_t Size) noexcept {
  return Size == 0 ? TzvDBGridNodePool::Step
                   : (Size + TzvDBGridNodePool::Step - 1) / TzvDBGridNodePool::Step * TzvDBGridNodePool::Step;
}

}  // namespace

// Makes the pages of the slabs queued to it, in order, until stopped; what is still queued then stays
// to be faulted by the fill itself.
class TzvDBGridNodePool::TWorker {
 public:
  TWorker() : FThread([this] { Run(); }) {}
  ~TWorker() {
    {
      std::lock_guard<std::mutex> Lock(FMutex);
      FStop = true;
    }
    FWake.notify_one();
    FThread.join();
  }
  void Queue(void* Slab) {
    {
      std::lock_guard<std::mutex> Lock(FMutex);
      FQueue.push_back(Slab);
    }
    FWake.notify_one();
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> Lock(FMutex);
    for (;;) {
      FWake.wait(Lock, [this] { return FStop || !FQueue.empty(); });
      if (FStop) return;
      void* Slab = FQueue.front();
      FQueue.pop_front();
      Lock.unlock();
      zv::PopulateLargePages(Slab, SlabSize);
      Lock.lock();
    }
  }

  std::mutex FMutex;
  std::condition_variable FWake;
  std::deque<void*> FQueue;
  bool FStop = false;
  std::thread FThread;  // last: started once the rest is made
};

TzvDBGridNodePool::TzvDBGridNodePool() = default;

TzvDBGridNodePool::~TzvDBGridNodePool() {
  FWorker.reset();
  for (void* Slab : FSlabs) {
    ASAN_UNPOISON_MEMORY_REGION(Slab, SlabSize);
    zv::FreeLargePages(Slab, SlabSize);
  }
}

TzvDBGridNodePool* TzvDBGridNodePool::Of(const void* Block) noexcept {
  return reinterpret_cast<const THeader*>(reinterpret_cast<std::uintptr_t>(Block) & ~(SlabSize - 1))->Pool;
}

void* TzvDBGridNodePool::Allocate(std::size_t Size, bool Apart) {
  Size = Rounded(Size);
  if (Size > MaxSlot) return ::operator new(Size);
  void* Slot;
  TFree*& Head = FFree[Size / Step - 1];
  if (Head) {
    Slot = Head;
    ASAN_UNPOISON_MEMORY_REGION(Slot, Size);
    Head = Head->Next;
  } else {
    // Until the pool takes a second slab every block goes in order: a small grid stays in one slab.
    TRun& Run = FRuns[Apart && FBumped > 1];
    if (Run.Left < Size) NextSlab(Run);
    Slot = Run.Cursor;
    Run.Cursor += Size;
    Run.Left -= Size;
    ASAN_UNPOISON_MEMORY_REGION(Slot, Size);
  }
  ++FLive;
  FLiveBytes += Size;
  return Slot;
}

void TzvDBGridNodePool::Release(void* Block, std::size_t Size) noexcept {
  if (!Block) return;
  Size = Rounded(Size);
  if (Size > MaxSlot)
    ::operator delete(Block);
  else
    Of(Block)->Put(Block, Size);
}

void TzvDBGridNodePool::Put(void* Block, std::size_t Size) noexcept {
  FLiveBytes -= Size;
  if (--FLive == 0) {
    Empty();
    return;
  }
  TFree*& Head = FFree[Size / Step - 1];
  auto* F = static_cast<TFree*>(Block);
  F->Next = Head;
  Head = F;
  ASAN_POISON_MEMORY_REGION(Block, Size);
}

void TzvDBGridNodePool::NextSlab(TRun& Run) {
  // Filled by the bump soon after: every page made at once rather than faulted one by one.
  if (FBumped == FSlabs.size()) AddSlab(true);
  if (FFillDepth > 0) KeepAhead();
  void* Slab = FSlabs[FBumped++];
  // Written as the bump reaches it, not before: writing it would make the slab's pages here, not in the
  // worker.
  ASAN_UNPOISON_MEMORY_REGION(Slab, sizeof(THeader));
  new (Slab) THeader{this};
  Run.Cursor = static_cast<std::uint8_t*>(Slab) + sizeof(THeader);
  Run.Left = SlabSize - sizeof(THeader);
}

void TzvDBGridNodePool::AddSlab(bool Populate) {
  void* Slab = zv::AllocateLargePages(SlabSize, Populate);
  try {
    FSlabs.push_back(Slab);
  } catch (...) {
    zv::FreeLargePages(Slab, SlabSize);
    throw;
  }
  ASAN_POISON_MEMORY_REGION(Slab, SlabSize);
}

void TzvDBGridNodePool::KeepAhead() {
  // Those after the slab about to be taken, as many as the bytes still expected fill beyond it; slabs
  // kept from an earlier fill were made then.
  const std::size_t Beyond = FExpected > 0 ? (FExpected - 1) / SlabSize : 0;
  while (FSlabs.size() < FBumped + 1 + std::min(Beyond, AheadSlabs)) {
    if (!FWorker) {
      // Without a thread of its own the fill makes its pages itself, as without a fill.
      try {
        FWorker = std::make_unique<TWorker>();
      } catch (const std::system_error&) {
        return;
      }
    }
    AddSlab(false);
    FWorker->Queue(FSlabs.back());
  }
}

void TzvDBGridNodePool::EndFill() noexcept {
  if (--FFillDepth > 0) return;
  FWorker.reset();
  FExpected = 0;
}

// The last slot went: the slabs stay, handed out again from the first.
void TzvDBGridNodePool::Empty() noexcept {
  if (FDetached) {
    delete this;
    return;
  }
  FFree.fill(nullptr);
  for (std::size_t I = 0; I < FBumped; ++I)
    ASAN_POISON_MEMORY_REGION(static_cast<std::uint8_t*>(FSlabs[I]) + sizeof(THeader), SlabSize - sizeof(THeader));
  FBumped = 0;
  FRuns = {};
}

void TzvDBGridNodePool::ReleaseUnused() noexcept {
  if (FFillDepth > 0) return;
  // Slabs past the bumped ones hold no slot: none was handed out there since the pool was last empty.
  while (FSlabs.size() > FBumped) {
    ASAN_UNPOISON_MEMORY_REGION(FSlabs.back(), SlabSize);
    zv::FreeLargePages(FSlabs.back(), SlabSize);
    FSlabs.pop_back();
  }
}

void TzvDBGridNodePool::Detach() noexcept {
  FDetached = true;
  if (FLive == 0) delete this;
}
