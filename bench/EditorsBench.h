#pragma once
// What the editors' benchmarks share: a global operator new that counts the bytes asked for, the bytes
// held now and the most held since a meter started, and the headless screen with the editors' units,
// started once. It replaces operator new, so each benchmark program includes it from its one source.

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "editors/zvCntner.h"
#include "platform/base/Modules.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"

namespace editorsbench {

inline long long Requested = 0;  // bytes asked of operator new
inline long long Live = 0;       // bytes held through operator new now (usable sizes)
inline long long Peak = 0;       // the most Live has been since the last meter started

// Requested, kept and peak bytes over a stretch of work, from where the meter started.
struct THeapMeter {
  long long Requested0 = Requested, Live0 = Live;
  THeapMeter() { Peak = Live; }
  double RequestedBytes() const { return double(Requested - Requested0); }
  double KeptBytes() const { return double(Live - Live0); }
  // The most held at once beyond the start.
  double PeakBytes() const { return double(Peak - Live0); }
};

inline void InitializeOnce() {
  static bool Done = [] {
    THeadless::Reset();
    THeadless::SetScreenSize(1024, 768);
    RegisterVclUnits();
    RegisterEditorUnits();
    InitializeUnits();
    return true;
  }();
  (void)Done;
}

}  // namespace editorsbench

void* operator new(std::size_t Size) {
  void* P = std::malloc(Size ? Size : 1);
  if (!P) throw std::bad_alloc();
  editorsbench::Requested += (long long)Size;
  editorsbench::Live += (long long)malloc_usable_size(P);
  editorsbench::Peak = std::max(editorsbench::Peak, editorsbench::Live);
  return P;
}
void* operator new[](std::size_t Size) { return operator new(Size); }
// The replaced operator new takes its memory from malloc, so free is the matching release; the compiler
// cannot see that once it inlines these into a delete expression.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* P) noexcept {
  if (!P) return;
  editorsbench::Live -= (long long)malloc_usable_size(P);
  std::free(P);
}
void operator delete[](void* P) noexcept { operator delete(P); }
void operator delete(void* P, std::size_t) noexcept { operator delete(P); }
void operator delete[](void* P, std::size_t) noexcept { operator delete(P); }
#pragma GCC diagnostic pop
