// The grid's slab pool for nodes and cell records.

#include "grid/zvDBGridNodePool.h"

#include <sanitizer/asan_interface.h>

#include <new>

#include "platform/base/LargePages.h"

namespace {

constexpr std::size_t SlabSize = zv::LargePageSize;

std::size_t Rounded(std::size_t Size) noexcept {
  return Size == 0 ? TzvDBGridNodePool::Step
                   : (Size + TzvDBGridNodePool::Step - 1) / TzvDBGridNodePool::Step * TzvDBGridNodePool::Step;
}

}  // namespace

TzvDBGridNodePool::~TzvDBGridNodePool() {
  for (void* Slab : FSlabs) {
    ASAN_UNPOISON_MEMORY_REGION(Slab, SlabSize);
    zv::FreeLargePages(Slab, SlabSize);
  }
}

TzvDBGridNodePool* TzvDBGridNodePool::Of(const void* Block) noexcept {
  return reinterpret_cast<const THeader*>(reinterpret_cast<std::uintptr_t>(Block) & ~(SlabSize - 1))->Pool;
}

void* TzvDBGridNodePool::Allocate(std::size_t Size) {
  Size = Rounded(Size);
  if (Size > MaxSlot) return ::operator new(Size);
  void* Slot;
  TFree*& Head = FFree[Size / Step - 1];
  if (Head) {
    Slot = Head;
    ASAN_UNPOISON_MEMORY_REGION(Slot, Size);
    Head = Head->Next;
  } else {
    if (FLeft < Size) NextSlab();
    Slot = FCursor;
    FCursor += Size;
    FLeft -= Size;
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

void TzvDBGridNodePool::NextSlab() {
  if (FBumped == FSlabs.size()) {
    // Filled by the bump soon after: every page made at once rather than faulted one by one.
    void* Slab = zv::AllocateLargePages(SlabSize, true);
    try {
      FSlabs.push_back(Slab);
    } catch (...) {
      zv::FreeLargePages(Slab, SlabSize);
      throw;
    }
    new (Slab) THeader{this};
    ASAN_POISON_MEMORY_REGION(static_cast<std::uint8_t*>(Slab) + sizeof(THeader), SlabSize - sizeof(THeader));
  }
  FCursor = static_cast<std::uint8_t*>(FSlabs[FBumped++]) + sizeof(THeader);
  FLeft = SlabSize - sizeof(THeader);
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
  FCursor = nullptr;
  FLeft = 0;
}

void TzvDBGridNodePool::ReleaseUnused() noexcept {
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
