// Where the data-aware tree's nodes live: fixed slots in slabs of large pages shared by every tree.
// Touching a million fresh heap blocks one small page at a time costs more than making the nodes. Every
// slab but one goes back when the last node goes.

#include <cstdint>
#include <new>
#include <vector>

#include <sanitizer/asan_interface.h>

#include "platform/base/LargePages.h"
#include "trees/zvdbtree.h"

namespace {

class TDBTreeNodePool {
 public:
  // Slots hold nodes only: the node's own alignment, not the heap's (a million nodes 8 MB fewer).
  static constexpr std::size_t SlotSize = (sizeof(TzvDBTreeNode) + alignof(TzvDBTreeNode) - 1) /
                                          alignof(TzvDBTreeNode) * alignof(TzvDBTreeNode);
  static_assert(SlotSize >= sizeof(void*) && SlotSize % alignof(void*) == 0);  // a free slot links the next
  static constexpr std::size_t SlabSize = zv::LargePageSize;

  TDBTreeNodePool() = default;
  TDBTreeNodePool(const TDBTreeNodePool&) = delete;
  TDBTreeNodePool& operator=(const TDBTreeNodePool&) = delete;

  void* Allocate() {
    void* Slot;
    if (FFree) {
      Slot = FFree;
      ASAN_UNPOISON_MEMORY_REGION(Slot, SlotSize);
      FFree = FFree->Next;
    } else {
      if (FLeft < SlotSize) NewSlab();
      Slot = FCursor;
      FCursor += SlotSize;
      FLeft -= SlotSize;
      ASAN_UNPOISON_MEMORY_REGION(Slot, SlotSize);
    }
    ++FLive;
    return Slot;
  }

  void Release(void* Slot) noexcept {
    auto* F = static_cast<TFree*>(Slot);
    F->Next = FFree;
    FFree = F;
    ASAN_POISON_MEMORY_REGION(Slot, SlotSize);
    if (--FLive == 0) ReleaseSlabs(1);
  }

 private:
  struct TFree {
    TFree* Next;
  };

  void NewSlab() {
    void* Slab = zv::AllocateLargePages(SlabSize);
    try {
      FSlabs.push_back(Slab);
    } catch (...) {
      zv::FreeLargePages(Slab, SlabSize);
      throw;
    }
    ASAN_POISON_MEMORY_REGION(Slab, SlabSize);
    FCursor = static_cast<std::uint8_t*>(Slab);
    FLeft = SlabSize;
  }

  // With no node left: keeps the first Keep slabs, their slots handed out afresh.
  void ReleaseSlabs(std::size_t Keep) noexcept {
    FFree = nullptr;
    while (FSlabs.size() > Keep) {
      ASAN_UNPOISON_MEMORY_REGION(FSlabs.back(), SlabSize);
      zv::FreeLargePages(FSlabs.back(), SlabSize);
      FSlabs.pop_back();
    }
    if (FSlabs.empty()) {
      FCursor = nullptr;
      FLeft = 0;
    } else {
      ASAN_POISON_MEMORY_REGION(FSlabs.front(), SlabSize);
      FCursor = static_cast<std::uint8_t*>(FSlabs.front());
      FLeft = SlabSize;
    }
  }

  std::vector<void*> FSlabs;
  TFree* FFree = nullptr;
  std::uint8_t* FCursor = nullptr;
  std::size_t FLeft = 0;
  std::size_t FLive = 0;
};

// Nodes are made and freed on the user-interface thread only. Never destroyed: nodes freed while the
// program ends still find it.
TDBTreeNodePool& DBTreeNodePool() {
  static TDBTreeNodePool* P = new TDBTreeNodePool;
  return *P;
}

}  // namespace

void* TzvDBTreeNode::operator new(std::size_t Size) {
  // A descendant of another size takes the heap.
  return Size == sizeof(TzvDBTreeNode) ? DBTreeNodePool().Allocate() : ::operator new(Size);
}

void TzvDBTreeNode::operator delete(void* Node, std::size_t Size) noexcept {
  if (!Node) return;
  if (Size == sizeof(TzvDBTreeNode))
    DBTreeNodePool().Release(Node);
  else
    ::operator delete(Node);
}
