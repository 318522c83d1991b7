// Hit testing a tree list: a point in the last row of a full 1024 x 768 control with eight columns in
// two bands, over 1,000 and 1,000,000 nodes (1,000 roots of 999 children, every root expanded). The
// layout is computed for every call and holds only what is on screen, so the cost must not follow the
// node count.
//
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians, and
// FONTCONFIG_FILE=tests/fonts.conf. The counters give the allocations and bytes allocated per call and
// the heap the calls leave behind.
//
// Target: <= 7 us per call at both sizes; per call at most four allocations (the bands, header cells and
// rows on screen and one row of column widths), nothing left behind.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/base/Modules.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "treelist/zvTL.h"
#include "TreeListBench.h"

namespace {

using treelistbench::Allocations;
using treelistbench::AllocatedBytes;
using treelistbench::HeapInUse;

using TBenchTreeList = treelistbench::TPlainBenchTreeList;

void BM_GetHitInfoInTheLastRow(benchmark::State& State) {
  const int Roots = 1000, Children = int(State.range(0)) / Roots - 1;
  auto* Tree = treelistbench::NewBenchTree<TBenchTreeList>([](TBenchTreeList*) {});
  treelistbench::AddBenchNodes(Tree, Roots, Children, true);
  Tree->SetTopVisibleIndex(Tree->GetVisibleNodeCount() / 2);
  Application->ProcessMessages();

  TzvTreeListDrawInfo Areas;
  Tree->CalcDrawInfoAreas(Areas);
  TzvTreeListDrawInfo Full;
  Tree->CalcDrawInfo(Full);
  int LastRowTop = Areas.RowsRect.Top;
  for (size_t I = 0; I + 1 < Full.Rows.size(); ++I) LastRowTop += Full.Rows[I].Height;
  TPoint Point{450, LastRowTop + 2};
  int RowsOnScreen = int(Full.Rows.size());
  Tree->FreeDrawInfo(Full);

  TzvTreeListHitInfo Hit;
  Tree->GetHitInfo(Point, Hit);
  if (Hit.HitTest != thtCell || Hit.RowIndex != RowsOnScreen - 1)
    State.SkipWithError("the point is not a cell of the last row");
  size_t HeapBefore = HeapInUse();
  long long CallsAllocations = Allocations, CallsBytes = AllocatedBytes;
  for (auto _ : State) {
    Tree->GetHitInfo(Point, Hit);
    benchmark::DoNotOptimize(Hit);
  }
  double Calls = double(State.iterations());
  State.counters["allocs/call"] = double(Allocations - CallsAllocations) / Calls;
  State.counters["bytes/call"] = double(AllocatedBytes - CallsBytes) / Calls;
  State.counters["heap_left"] = double(HeapInUse()) - double(HeapBefore);
  State.counters["rows"] = RowsOnScreen;
  Tree->Owner()->Free();
}
BENCHMARK(BM_GetHitInfoInTheLastRow)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
