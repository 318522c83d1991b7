// Tracking a header drag: one mouse move with the pointer alternating between two drop places, so each
// move erases the arrows (restoring and recomposing their rectangle), draws them at the new place and
// moves the drag picture. 100 columns in 4 bands on a 1024 x 768 control, over 1,000 and 1,000,000
// nodes (1,000 roots of 999 children, all expanded): the tracking looks at the header panel only, so
// its cost must not follow the node count.
//
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians, and
// FONTCONFIG_FILE=tests/fonts.conf. The counters give the allocations per move, the heap the moves
// leave behind and the GDI objects left after them.
//
// Targets: <= 0.1 ms per move at both sizes (tightened from 0.2 ms once the code beat it by more than
// twice), nothing allocated per node, nothing kept, GDI objects back to their count. Measured 0.066 to
// 0.074 ms at 1,000 and 0.075 to 0.078 ms at 1,000,000 nodes over two runs, 553 allocations per move
// whatever the node count, nothing kept, no GDI object left (0.227 and 0.258 ms, 916 allocations, while
// the image list handed the drag picture's area to the region builder one pixel at a time). The drop
// place's layout is the one full layout per move.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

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

constexpr int ColumnWidth = 60;

// Four bands of 25 columns in one header row.
class TBenchTreeList : public treelistbench::TPlainBenchTreeList {
  ZV_CLASS(TBenchTreeList, treelistbench::TPlainBenchTreeList)

 public:
  explicit TBenchTreeList(TComponent* AOwner) : TPlainBenchTreeList(AOwner) {
    Bands = 4;
    PerBand = 25;
    TPlainBenchTreeList::ColumnWidth = ::ColumnWidth;
  }

 protected:
  std::string GetColumnHeaderCaption(int) override { return "Header"; }
};

TBenchTreeList* MakeTree(int Nodes) {
  const int Roots = 1000, Children = Nodes / Roots - 1;
  auto* Tree = treelistbench::NewBenchTree<TBenchTreeList>(
      [](TBenchTreeList* T) { T->SetTLOptions(T->TLOptions() | tloColumnMoving); });
  treelistbench::AddBenchNodes(Tree, Roots, Children, true);
  Application->ProcessMessages();
  return Tree;
}

void BM_TrackHeaderDrag(benchmark::State& State) {
  TBenchTreeList* Tree = MakeTree(int(State.range(0)));
  TzvTreeListDrawInfo D;
  Tree->CalcDrawInfo(D);
  TRect Header = D.HeaderPanelRect;
  Tree->FreeDrawInfo(D);
  const int Y = (Header.Top + Header.Bottom) / 2;
  // Two drop places well inside the control: the left half of the 4th column and the right half of the 9th.
  const TPoint Places[2] = {Tree->ClientToScreen({3 * ColumnWidth + 10, Y}),
                            Tree->ClientToScreen({8 * ColumnWidth + 50, Y})};
  const int Objects = GdiObjectCount();
  THeadless::MouseMove(Places[0].X, Places[0].Y);
  Tree->StartHeaderDragging(1);
  Tree->TrackHeaderDrag();
  size_t HeapBefore = HeapInUse();
  long long Before = Allocations;
  int Which = 1;
  for (auto _ : State) {
    SetCursorPos(Places[Which].X, Places[Which].Y);
    Tree->TrackHeaderDrag();
    Which ^= 1;
  }
  State.counters["allocs/move"] = double(Allocations - Before) / double(State.iterations());
  State.counters["heap_left"] = double(HeapInUse()) - double(HeapBefore);
  Tree->EndHeaderDragging(false);
  Application->ProcessMessages();
  State.counters["gdi_left"] = GdiObjectCount() - Objects;
  Tree->Owner()->Free();
}
BENCHMARK(BM_TrackHeaderDrag)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
