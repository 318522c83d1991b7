#pragma once
// Memory for large arrays that a program fills at once (a million tree items, nodes and their index):
// whole 2 MB units, aligned so, outside the heap. Where the system gives every mapping large pages, a
// million small records fault a hundred times, not fifty thousand; elsewhere the memory is ordinary. The
// blocks do not ask for large pages (see AllocateLargePages).

#include <cstddef>
#include <limits>
#include <new>

namespace zv {

constexpr std::size_t LargePageSize = std::size_t(2) << 20;

// Bytes rounded up to whole large pages; raises std::bad_alloc. Freed with the same Bytes.
void* AllocateLargePages(std::size_t Bytes);
void FreeLargePages(void* Block, std::size_t Bytes) noexcept;
// Bytes of the blocks given out and not freed (the heap's statistics do not see them).
std::size_t LargePagesInUse() noexcept;

// An allocator for vectors that grow large: blocks of a large page or more take large pages, smaller
// ones the heap.
template <class T>
struct TLargePageAllocator {
  using value_type = T;
  TLargePageAllocator() noexcept = default;
  template <class U>
  TLargePageAllocator(const TLargePageAllocator<U>&) noexcept {}

  T* allocate(std::size_t N) {
    if (N > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
    const std::size_t Bytes = N * sizeof(T);
    return static_cast<T*>(Bytes >= LargePageSize ? AllocateLargePages(Bytes) : ::operator new(Bytes));
  }
  void deallocate(T* P, std::size_t N) noexcept {
    const std::size_t Bytes = N * sizeof(T);
    if (Bytes >= LargePageSize)
      FreeLargePages(P, Bytes);
    else
      ::operator delete(P);
  }
  template <class U>
  bool operator==(const TLargePageAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace zv
