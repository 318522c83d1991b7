#include "platform/base/LargePages.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace zv {

namespace {

std::atomic<std::size_t> LargePageBytesInUse{0};

std::size_t RoundedToLargePages(std::size_t Bytes) {
  if (Bytes > std::numeric_limits<std::size_t>::max() - 2 * LargePageSize) throw std::bad_alloc();
  return Bytes == 0 ? LargePageSize : (Bytes + LargePageSize - 1) / LargePageSize * LargePageSize;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)

// From the heap under the address sanitizer, so that the leak checker sees the pointers inside.
void* AllocateLargePages(std::size_t Bytes) {
  const std::size_t Size = RoundedToLargePages(Bytes);
  void* Block = std::aligned_alloc(LargePageSize, Size);
  if (!Block) throw std::bad_alloc();
  LargePageBytesInUse += Size;
  return Block;
}

void FreeLargePages(void* Block, std::size_t Bytes) noexcept {
  if (!Block) return;
  LargePageBytesInUse -= RoundedToLargePages(Bytes);
  std::free(Block);
}

#else

void* AllocateLargePages(std::size_t Bytes) {
  const std::size_t Size = RoundedToLargePages(Bytes);
  // A mapping one large page longer, trimmed to the aligned part.
  void* Raw = mmap(nullptr, Size + LargePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Raw == MAP_FAILED) throw std::bad_alloc();
  const auto Start = reinterpret_cast<std::uintptr_t>(Raw);
  const std::uintptr_t Aligned = (Start + LargePageSize - 1) / LargePageSize * LargePageSize;
  if (Aligned > Start) munmap(Raw, Aligned - Start);
  if (const std::uintptr_t Tail = Start + Size + LargePageSize - (Aligned + Size); Tail > 0)
    munmap(reinterpret_cast<void*>(Aligned + Size), Tail);
  // No MADV_HUGEPAGE: where the system hands out large pages only on request and is short of free
  // memory, every fault of an advised block zeroes a large page and compacts memory first; a million-node
  // tree then loaded 2.6 times slower than with ordinary pages. Where large pages are the system's default
  // for every mapping, these aligned blocks still get them.
  // Every page of a block is written soon after it is handed out (node slabs fill from the front): one
  // call makes them all, where faulting them in one by one costs a trap per page. Kernels without the
  // call leave them to fault as before.
  madvise(reinterpret_cast<void*>(Aligned), Size, MADV_POPULATE_WRITE);
  LargePageBytesInUse += Size;
  return reinterpret_cast<void*>(Aligned);
}

void FreeLargePages(void* Block, std::size_t Bytes) noexcept {
  if (!Block) return;
  LargePageBytesInUse -= RoundedToLargePages(Bytes);
  munmap(Block, RoundedToLargePages(Bytes));
}

#endif

std::size_t LargePagesInUse() noexcept { return LargePageBytesInUse; }

}  // namespace zv
