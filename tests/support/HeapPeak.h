#pragma once
// The heap as the sanitizer's allocator sees it, through its malloc and free hooks: the bytes held now
// and the most held at once while a meter lives. Every allocation counts (malloc from C libraries too),
// so a test can say how many buffers a piece of work needed. Without a sanitizer there are no hooks:
// HeapHooksAvailable() is false and the meters read 0.

#include <algorithm>
#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZV_HEAP_HOOKS 1
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*Malloc)(const volatile void*, std::size_t),
                                                         void (*Free)(const volatile void*));
extern "C" std::size_t __sanitizer_get_allocated_size(const volatile void* P);
#endif

namespace heappeak {

inline std::atomic<long long> Held{0};
inline std::atomic<long long> Most{0};

#ifdef ZV_HEAP_HOOKS
inline void OnMalloc(const volatile void*, std::size_t Size) {
  const long long Now = Held += (long long)Size;
  long long Seen = Most.load();
  while (Now > Seen && !Most.compare_exchange_weak(Seen, Now)) {
  }
}
// The block is still allocated when the hook runs, so its size can be asked for.
inline void OnFree(const volatile void* P) { Held -= (long long)__sanitizer_get_allocated_size(P); }
#endif

// The hooks go in once per program (the allocator takes only a few, and none come out again).
inline bool Install() {
#ifdef ZV_HEAP_HOOKS
  static const bool Installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  return Installed;
#else
  return false;
#endif
}

}  // namespace heappeak

inline bool HeapHooksAvailable() { return heappeak::Install(); }

// Bytes held beyond the start (Kept) and the most held at once beyond it (Peak) since construction.
class THeapPeakMeter {
 public:
  THeapPeakMeter() {
    heappeak::Install();
    FStart = heappeak::Held.load();
    heappeak::Most = FStart;
  }
  long long Kept() const { return heappeak::Held.load() - FStart; }
  long long Peak() const { return std::max(heappeak::Most.load() - FStart, 0LL); }

 private:
  long long FStart = 0;
};
