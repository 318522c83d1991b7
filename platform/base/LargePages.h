#pragma once
// Memory for large arrays that a program fills at once (a million tree items, nodes and their index, a
// table's records): whole 2 MB units, aligned so, outside the heap. A block asks for large pages while
// the system has free ones at hand (see AllocateLargePages); a million small records then fault a
// hundred times, not fifty thousand. Otherwise the memory is ordinary.

#include <cstddef>
#include <limits>
#include <new>
#include <string_view>

namespace zv {

constexpr std::size_t LargePageSize = std::size_t(2) << 20;

// Bytes rounded up to whole large pages; raises std::bad_alloc. Freed with the same Bytes. Populate
// makes every page at once, for a block written through soon after; without it pages come as touched.
void* AllocateLargePages(std::size_t Bytes, bool Populate = true);
void FreeLargePages(void* Block, std::size_t Bytes) noexcept;
// Makes every page of a block of AllocateLargePages made without Populate, as Populate would have; its
// contents stay as they are. Safe from any thread while the block stays allocated.
void PopulateLargePages(void* Block, std::size_t Bytes) noexcept;
// Bytes of the blocks given out and not freed (the heap's statistics do not see them).
std::size_t LargePagesInUse() noexcept;

namespace detail {
// The free large pages a report in the form of /proc/buddyinfo lists (blocks of order 9 and up, in
// every zone but DMA); 0 for text it cannot read.
std::size_t FreeLargePagesIn(std::string_view BuddyInfo);
}  // namespace detail

// An allocator for vectors that grow large: blocks of a large page or more take large pages, smaller
// ones the heap. Populate as for AllocateLargePages: a vector that may grow into a capacity it never
// fills takes false.
template <class T, bool Populate = true>
struct TLargePageAllocator {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = TLargePageAllocator<U, Populate>;
  };
  TLargePageAllocator() noexcept = default;
  template <class U>
  TLargePageAllocator(const TLargePageAllocator<U, Populate>&) noexcept {}

  T* allocate(std::size_t N) {
    if (N > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
    const std::size_t Bytes = N * sizeof(T);
    return static_cast<T*>(Bytes >= LargePageSize ? AllocateLargePages(Bytes, Populate) : ::operator new(Bytes));
  }
  void deallocate(T* P, std::size_t N) noexcept {
    const std::size_t Bytes = N * sizeof(T);
    if (Bytes >= LargePageSize)
      FreeLargePages(P, Bytes);
    else
      ::operator delete(P);
  }
  template <class U>
  bool operator==(const TLargePageAllocator<U, Populate>&) const noexcept {
    return true;
  }
};

}  // namespace zv
