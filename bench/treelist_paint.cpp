// Painting a tree list: a whole 1024 x 768 control with eight columns in two bands, grid lines and a
// text in every cell, over 1,000 and 1,000,000 nodes (1,000 roots of 999 children, every root expanded);
// and scrolling it by one row with UpdateNow (the scroll and the paint of the uncovered strip). The
// paint draws only what is on screen, so its cost must not follow the node count.
//
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians, and
// FONTCONFIG_FILE=tests/fonts.conf. The counters give the allocations per paint, the heap the paints
// leave behind and the GDI objects left after them.
//
// Targets: a whole paint <= 7 ms at both sizes (first set at 15 ms; measured 4.9 ms), ratio 1M / 1k
// <= 1.2, nothing allocated per node, nothing kept, GDI objects back to their count; one row scrolled
// <= 2 ms, nothing kept. A scroll paints the uncovered strip and the focused row only: the dotted tree
// lines keep their phase with the rows, and the grid lines are cut to the clip before they are drawn
// (measured 1.2 ms, from 3.2-4.4 ms; a whole paint then measured 7.2 ms and 8.0 ms on a machine where
// bench_gdi's TextLines took 42 us a line).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/base/Modules.h"
#include "platform/gdi/Objects.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"
#include "treelist/zvTL.h"
#include "TreeListBench.h"

namespace {

using treelistbench::Allocations;
using treelistbench::HeapInUse;

// Two bands of four 100-pixel columns; a text in every cell and header.
class TBenchTreeList : public treelistbench::TPlainBenchTreeList {
  ZV_CLASS(TBenchTreeList, treelistbench::TPlainBenchTreeList)
  using TPlainBenchTreeList::TPlainBenchTreeList;
  std::string GetCellText(TzvTreeListNode*, int Column) override { return Texts[size_t(Column) % 4]; }
  std::string GetColumnHeaderCaption(int Column) override { return Texts[size_t(Column) % 4]; }
  std::vector<std::string> Texts{"Alpha", "Beta 123", "Gamma 4567", "Delta"};
};

TBenchTreeList* MakeTree(int Nodes) {
  const int Roots = 1000, Children = Nodes / Roots - 1;
  auto* Tree = treelistbench::NewBenchTree<TBenchTreeList>([](TBenchTreeList* T) { T->SetShowGrid(true); });
  treelistbench::AddBenchNodes(Tree, Roots, Children, true);
  Tree->SetTopVisibleIndex(Tree->GetVisibleNodeCount() / 2);
  Application->ProcessMessages();
  return Tree;
}

void BM_PaintWholeControl(benchmark::State& State) {
  TBenchTreeList* Tree = MakeTree(int(State.range(0)));
  Tree->Invalidate();
  Tree->UpdateNow();
  const int Objects = GdiObjectCount();
  size_t HeapBefore = HeapInUse();
  long long Before = Allocations;
  for (auto _ : State) {
    Tree->Invalidate();
    Tree->UpdateNow();
  }
  State.counters["allocs/paint"] = double(Allocations - Before) / double(State.iterations());
  State.counters["heap_left"] = double(HeapInUse()) - double(HeapBefore);
  State.counters["gdi_left"] = GdiObjectCount() - Objects;
  Tree->Owner()->Free();
}
BENCHMARK(BM_PaintWholeControl)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_ScrollOneRow(benchmark::State& State) {
  TBenchTreeList* Tree = MakeTree(int(State.range(0)));
  const int Top = Tree->TopVisibleIndex();
  const int Objects = GdiObjectCount();
  size_t HeapBefore = HeapInUse();
  int Step = 1;
  for (auto _ : State) {
    Tree->SetTopVisibleIndex(Tree->TopVisibleIndex() + Step);
    Tree->UpdateNow();
    Step = -Step;
  }
  if (Tree->TopVisibleIndex() != Top && Tree->TopVisibleIndex() != Top + 1) State.SkipWithError("did not scroll");
  State.counters["heap_left"] = double(HeapInUse()) - double(HeapBefore);
  State.counters["gdi_left"] = GdiObjectCount() - Objects;
  Tree->Owner()->Free();
}
BENCHMARK(BM_ScrollOneRow)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A tree list with the focus in a cell on screen, as a user leaves it.
TBenchTreeList* MakeFocusedTree(int Nodes) {
  TBenchTreeList* Tree = MakeTree(Nodes);
  Tree->SetFocus();
  Tree->SetFocusedNode(Tree->TopVisibleNode(), 2, false);
  Application->ProcessMessages();
  return Tree;
}

// The paint alone, each one the first after a copy of the screen (as a comparison that copies every
// frame sees it).
void BM_PaintAfterCopy(benchmark::State& State) {
  TBenchTreeList* Tree = MakeFocusedTree(int(State.range(0)));
  HWND Wnd = Tree->Handle();
  TSurface Shot(0, 0);
  for (auto _ : State) {
    State.PauseTiming();
    THeadless::WindowScreenshot(Wnd, Shot);
    State.ResumeTiming();
    Tree->Invalidate();
    Tree->UpdateNow();
  }
  Tree->Owner()->Free();
}
BENCHMARK(BM_PaintAfterCopy)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// One screen painted and copied out, into the same surface each time.
void BM_PaintAndCopy(benchmark::State& State) {
  TBenchTreeList* Tree = MakeFocusedTree(int(State.range(0)));
  HWND Wnd = Tree->Handle();
  TSurface Shot(0, 0);
  for (auto _ : State) {
    Tree->Invalidate();
    Tree->UpdateNow();
    THeadless::WindowScreenshot(Wnd, Shot);
  }
  Tree->Owner()->Free();
}
BENCHMARK(BM_PaintAndCopy)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same with a fresh surface per copy.
void BM_PaintAndCopyFresh(benchmark::State& State) {
  TBenchTreeList* Tree = MakeFocusedTree(int(State.range(0)));
  HWND Wnd = Tree->Handle();
  for (auto _ : State) {
    Tree->Invalidate();
    Tree->UpdateNow();
    benchmark::DoNotOptimize(THeadless::WindowScreenshot(Wnd));
  }
  Tree->Owner()->Free();
}
BENCHMARK(BM_PaintAndCopyFresh)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
