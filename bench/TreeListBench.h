#pragma once
// What the tree list benchmarks share: a global operator new that counts the allocations and bytes asked
// for, the heap in use, and the units a tree list needs, started once. It replaces operator new, so each
// benchmark program includes it from its one source file.

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/base/Modules.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "treelist/zvTL.h"

namespace treelistbench {
inline std::atomic<long long> Allocations{0};
inline std::atomic<long long> AllocatedBytes{0};

inline size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

// The headless screen, the class library, the editors and the tree list, once per program.
inline void InitializeOnce() {
  static bool Done = [] {
    THeadless::Reset();
    THeadless::SetKeyRepeat(false);
    RegisterVclUnits();
    RegisterEditorUnits();
    RegisterTreeListUnits();
    InitializeUnits();
    return true;
  }();
  (void)Done;
}
}  // namespace treelistbench

void* operator new(size_t Size) {
  ++treelistbench::Allocations;
  treelistbench::AllocatedBytes += static_cast<long long>(Size);
  if (void* P = std::malloc(Size ? Size : 1)) return P;
  throw std::bad_alloc();
}
// The replaced operator new takes its memory from malloc, so free is the matching release; the compiler
// cannot see that once it inlines these into a delete expression.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* P) noexcept { std::free(P); }
void operator delete(void* P, size_t) noexcept { std::free(P); }
#pragma GCC diagnostic pop
