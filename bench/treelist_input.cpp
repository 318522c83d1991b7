// Input on a tree list: Down pressed through a million expanded nodes (1,000 roots x 1,000 children) on a
// 1024 x 768 control with eight columns in two bands, each key and its paint run by the message loop; one
// typed character of an incremental search that matches nothing over the million nodes (every node
// visited, collapsed ones included); one typed character that finds the last of a million expanded nodes
// (measured 28.6 ms, from 87.8 ms while the scroll to it walked every row between); and SaveAllToStrings
// of 100,000 rows of five columns.
//
// Run each benchmark in a fresh process (--benchmark_filter) with --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true for medians, and FONTCONFIG_FILE=tests/fonts.conf. The counters
// give the allocations per key or per search, the heap a run leaves behind and, for the export, the heap
// per line beyond the line's own characters.
//
// Targets: a Down key with its paint <= 2 ms (measured 1.43 ms; 0.37 ms inside a page), the heap after
// 10,000 keys within 1% of before, nothing allocated per node; a search step over 1M nodes <= 60 ms (first
// set at 250 ms; measured 19.7 to 33.4 ms as the machine's load varied), no allocation per node visited,
// nothing kept; SaveAllToStrings of 100,000 rows x 5 columns <= 100 ms (first set at 200 ms; measured 28.2
// to 51.4 ms) and at most the lines' bytes + 64 bytes per line (measured 63.4).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "platform/base/Modules.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "platform/win/Keys.h"
#include "platform/win/Windows.h"
#include "treelist/zvTL.h"
#include "TreeListBench.h"

namespace {

using treelistbench::Allocations;
using treelistbench::HeapInUse;

// Plain nodes; two bands of four 100-pixel columns; Texts per column (Width 5 for the export); paints counted.
class TBenchTreeList : public treelistbench::TPlainBenchTreeList {
  ZV_CLASS(TBenchTreeList, treelistbench::TPlainBenchTreeList)
  using TPlainBenchTreeList::TPlainBenchTreeList;
  std::string GetNodeText(TzvTreeListNode*, int Column) override { return Texts[size_t(Column) % Texts.size()]; }
  std::string GetCellText(TzvTreeListNode* Node, int Column) override { return GetNodeText(Node, Column); }
  std::string GetColumnHeaderCaption(int Column) override { return "Column " + std::to_string(Column); }

 public:
  long long PaintCount = 0, PaintArea = 0;

 protected:
  void Paint() override {
    TRect R{};
    GetClipBox(Canvas()->Handle(), &R);
    ++PaintCount;
    PaintArea += (long long)(R.Right - R.Left) * (R.Bottom - R.Top);
    TCustomzvTreeList::Paint();
  }

 public:
  std::vector<std::string> Texts{"Alpha", "Beta 123", "Gamma 4567", "Delta"};
};

TBenchTreeList* MakeTree(int Roots, int Children, bool Expanded) {
  auto* Tree = treelistbench::NewBenchTree<TBenchTreeList>([](TBenchTreeList* T) { T->SetShowGrid(true); });
  treelistbench::AddBenchNodes(Tree, Roots, Children, Expanded);
  Tree->SetFocus();
  Application->ProcessMessages();
  return Tree;
}

void BM_DownKey(benchmark::State& State) {
  TBenchTreeList* Tree = MakeTree(1000, 1000, true);
  Tree->SetTLOptions(tloColumnSizing | tloEditing | tloMultiSelect);
  Tree->SetFocusedNode(Tree->GetFirstNode(), 0, true);
  Application->ProcessMessages();
  size_t HeapBefore = HeapInUse();
  long long Before = Allocations;
  for (auto _ : State) {
    THeadless::KeyPress(VK_DOWN);
    Application->ProcessMessages();
  }
  if (Tree->FocusedVisibleIndex() != int(State.iterations())) State.SkipWithError("the focus did not follow");
  State.counters["paints/key"] = double(Tree->PaintCount) / double(State.iterations());
  State.counters["area/key"] = double(Tree->PaintArea) / double(State.iterations());
  State.counters["allocs/key"] = double(Allocations - Before) / double(State.iterations());
  State.counters["heap_left_pct"] = 100.0 * (double(HeapInUse()) - double(HeapBefore)) / double(HeapBefore);
  Tree->Owner()->Free();
}
BENCHMARK(BM_DownKey)->Unit(benchmark::kMicrosecond)->Iterations(10000);

// Down and Up in turn inside the page: no scrolling, so only the two rows change.
void BM_DownUpWithinPage(benchmark::State& State) {
  TBenchTreeList* Tree = MakeTree(1000, 1000, true);
  Tree->SetTLOptions(tloColumnSizing | tloEditing | tloMultiSelect);
  Tree->SetFocusedNode(Tree->GetVisibleNode(10), 0, true);
  Application->ProcessMessages();
  size_t HeapBefore = HeapInUse();
  long long Before = Allocations;
  bool Down = true;
  for (auto _ : State) {
    THeadless::KeyPress(Down ? VK_DOWN : VK_UP);
    Application->ProcessMessages();
    Down = !Down;
  }
  if (Tree->TopVisibleIndex() != 0) State.SkipWithError("scrolled");
  State.counters["paints/key"] = double(Tree->PaintCount) / double(State.iterations());
  State.counters["area/key"] = double(Tree->PaintArea) / double(State.iterations());
  State.counters["allocs/key"] = double(Allocations - Before) / double(State.iterations());
  State.counters["heap_left_pct"] = 100.0 * (double(HeapInUse()) - double(HeapBefore)) / double(HeapBefore);
  Tree->Owner()->Free();
}
BENCHMARK(BM_DownUpWithinPage)->Unit(benchmark::kMicrosecond)->Iterations(10000);

void BM_SearchWithoutAMatch(benchmark::State& State) {
  // Roots collapsed: the search walks the hidden children too.
  TBenchTreeList* Tree = MakeTree(1000, 1000, false);
  Tree->SetTLOptions(tloEditing);
  Tree->SetTLOptionsEx(DefaultTLOptionsEx | tlxAutoSearch);
  Tree->SetAutoExpandOnSearch(true);
  Tree->SetFocusedNode(Tree->GetFirstNode(), 0, true);
  Application->ProcessMessages();
  size_t HeapBefore = HeapInUse();
  long long Before = Allocations;
  for (auto _ : State) {
    THeadless::TypeText("q");
    Application->ProcessMessages();
  }
  if (!Tree->Searching() || !Tree->SearchText().empty()) State.SkipWithError("the search did not run");
  State.counters["allocs/search"] = double(Allocations - Before) / double(State.iterations());
  State.counters["heap_left"] = double(HeapInUse()) - double(HeapBefore);
  Tree->Owner()->Free();
}
BENCHMARK(BM_SearchWithoutAMatch)->Unit(benchmark::kMillisecond)->Iterations(5);

// One typed character that finds the last of a million expanded nodes: the search walks every node and
// the top row moves from the first page to the last.
class TSearchTreeList : public TBenchTreeList {
  ZV_CLASS(TSearchTreeList, TBenchTreeList)
  using TBenchTreeList::TBenchTreeList;

 public:
  TzvTreeListNode* Target = nullptr;
  std::string GetNodeText(TzvTreeListNode* Node, int Column) override {
    return Node == Target ? std::string("Zulu") : Texts[size_t(Column) % Texts.size()];
  }
};

void BM_SearchToTheLast(benchmark::State& State) {
  auto* Tree = treelistbench::NewBenchTree<TSearchTreeList>([](TSearchTreeList* T) { T->SetShowGrid(true); });
  treelistbench::AddBenchNodes(Tree, 1000, 999, true);
  Tree->Target = Tree->Items(999)->GetLastChild();
  Tree->SetTLOptions(tloEditing);
  Tree->SetTLOptionsEx(DefaultTLOptionsEx | tlxAutoSearch);
  Tree->SetFocus();
  for (auto _ : State) {
    State.PauseTiming();
    THeadless::KeyDown(VK_ESCAPE);
    THeadless::KeyUp(VK_ESCAPE);
    Tree->SetFocusedNode(Tree->GetFirstNode(), 0, true);
    Tree->SetTopVisibleIndex(0);
    Application->ProcessMessages();
    State.ResumeTiming();
    THeadless::TypeText("z");
    Application->ProcessMessages();
  }
  if (Tree->FocusedNode() != Tree->Target) State.SkipWithError("the search did not reach the last node");
  Tree->Owner()->Free();
}
BENCHMARK(BM_SearchToTheLast)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SaveAllToStrings(benchmark::State& State) {
  TBenchTreeList* Tree = MakeTree(100000, 0, false);
  Tree->Bands = 1;
  Tree->PerBand = 5;
  Tree->Texts = {"Twelve chars", "Fourteen chars", "Sixteen chars ab", "Eighteen chars abc", "Twenty characters ab"};
  Tree->LayoutChanged();
  size_t LineBytes = 0;
  for (const auto& T : Tree->Texts) LineBytes += T.size() + 1;
  double Overhead = 0;
  for (auto _ : State) {
    auto* Lines = New<TStringList>();
    size_t HeapBefore = HeapInUse();
    Tree->SaveAllToStrings(Lines);
    State.PauseTiming();
    Overhead = (double(HeapInUse()) - double(HeapBefore)) / double(Lines->Count()) - double(LineBytes);
    if (Lines->Count() != 100001) State.SkipWithError("not every row exported");
    Lines->Free();
    State.ResumeTiming();
  }
  State.counters["bytes/line_beyond_text"] = Overhead;
  Tree->Owner()->Free();
}
BENCHMARK(BM_SaveAllToStrings)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
