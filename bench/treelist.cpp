// The tree list engine with a million plain nodes (1,000 roots x 1,000 children): adding them in one
// bracket with the closing layout pass, building the visible-node caches over all of them, expanding and
// collapsing one root while the others stay collapsed, expanding every root in one bracket, clearing all
// nodes, and a row-number lookup on valid caches. The caches are also built over children made level by
// level across the roots, whose addresses do not follow display order.
//
// Run each benchmark in a fresh process (--benchmark_filter) with --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true for medians, and FONTCONFIG_FILE=tests/fonts.conf. The counters
// give the heap in use per node (or per visible node for the caches) and what a step leaves behind.
//
// Targets: adding 1M plain nodes with the closing layout pass <= 125 ms and <= 96 bytes per node;
// BuildCaches over 1M visible nodes <= 120 ms and <= 24 bytes per visible node, nothing kept beyond the
// caches; expanding and collapsing one root of 1,000 children <= 0.25 ms, nothing kept; expanding every
// root in one bracket <= 400 ms; clearing all 1M <= 80 ms with the heap back within 1% of before the
// add; GetVisibleIndex on valid caches <= 0.4 us without allocating.
//
// The column-based control: adding 1M text nodes with 8 texts of 12-20 characters each <= 600 ms and
// <= 300 bytes per node (counters give the node without texts, the packed texts, and the characters
// alone); SortNodes of 1M roots by a whole number <= 1.0 s and of 100,000 roots by text <= 75 ms, with
// nothing kept afterwards.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/base/Modules.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "treelist/zvTLControl.h"

namespace {

constexpr int Roots = 1000, Children = 1000;
constexpr double Nodes = double(Roots) * Children + Roots;

size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

void InitializeOnce() {
  static bool Done = [] {
    THeadless::Reset();
    RegisterVclUnits();
    RegisterEditorUnits();
    RegisterTreeListUnits();
    InitializeUnits();
    return true;
  }();
  (void)Done;
}

// Plain nodes; nothing kept per node beyond the node itself.
class TBenchTreeList : public TCustomzvTreeList {
  ZV_CLASS(TBenchTreeList, TCustomzvTreeList)
  using TCustomzvTreeList::TCustomzvTreeList;
  TzvTreeListNode* CreateNode() override { return New<TzvTreeListNode>(this); }
  int GetNodeImageIndex(TzvTreeListNode*) override { return -1; }
  int GetNodeSelectedIndex(TzvTreeListNode*) override { return -1; }
  int GetNodeStateIndex(TzvTreeListNode*) override { return -1; }
  Variant GetNodeValue(TzvTreeListNode*, int) override { return Variant(); }
  std::string GetNodeText(TzvTreeListNode*, int) override { return {}; }
  void SetNodeImageIndex(TzvTreeListNode*, int) override {}
  void SetNodeSelectedIndex(TzvTreeListNode*, int) override {}
  void SetNodeStateIndex(TzvTreeListNode*, int) override {}
  void SetNodeText(TzvTreeListNode*, int, const std::string&) override {}
  void SetNodeValue(TzvTreeListNode*, int, const Variant&) override {}
};

struct TBench {
  TForm* Form = nullptr;
  TBenchTreeList* Tree = nullptr;
};

TBench MakeTree() {
  InitializeOnce();
  TBench B;
  B.Form = New<TForm>(Application, 0);
  B.Form->SetBounds(0, 0, 420, 620);
  B.Form->Show();
  B.Tree = New<TBenchTreeList>(B.Form);
  B.Tree->SetBounds(0, 0, 400, 600);
  B.Tree->SetParent(B.Form);
  Application->ProcessMessages();
  return B;
}

void Fill(TBenchTreeList* Tree) {
  Tree->BeginUpdate();
  for (int R = 0; R < Roots; ++R) {
    TzvTreeListNode* Root = Tree->Add();
    for (int C = 0; C < Children; ++C) Root->AddChild();
  }
  Tree->EndUpdate();
}

// The same shape with the children made level by level across the roots, so that display order and
// allocation (address) order differ and the address sort has real work.
void FillInterleaved(TBenchTreeList* Tree) {
  Tree->BeginUpdate();
  for (int R = 0; R < Roots; ++R) Tree->Add();
  for (int C = 0; C < Children; ++C)
    for (TzvTreeListNode* Root : Tree->RootNodes()) Root->AddChild();
  Tree->EndUpdate();
}

void ExpandAll(TBenchTreeList* Tree) {
  Tree->BeginUpdate();
  for (TzvTreeListNode* Root : Tree->RootNodes()) Root->Expand(true);
  Tree->EndUpdate();
}

void BM_AddPlainNodes(benchmark::State& State) {
  double PerNode = 0;
  for (auto _ : State) {
    State.PauseTiming();
    TBench B = MakeTree();
    size_t Before = HeapInUse();
    State.ResumeTiming();
    Fill(B.Tree);
    State.PauseTiming();
    PerNode = double(HeapInUse() - Before) / Nodes;
    B.Form->Free();
    Application->ProcessMessages();
    State.ResumeTiming();
  }
  State.counters["bytes/node"] = PerNode;
}
BENCHMARK(BM_AddPlainNodes)->Unit(benchmark::kMillisecond)->Iterations(1);

void BuildCaches(benchmark::State& State, void (*FillTree)(TBenchTreeList*)) {
  TBench B = MakeTree();
  FillTree(B.Tree);
  // The caches of the collapsed tree are small; what expanding every root adds is the caches' own.
  size_t Collapsed = HeapInUse();
  ExpandAll(B.Tree);
  double PerVisible = (double(HeapInUse()) - double(Collapsed)) / B.Tree->GetVisibleNodeCount();
  double Left = 0;
  for (auto _ : State) {
    State.PauseTiming();
    B.Tree->ClearCaches();
    size_t Before = HeapInUse();
    State.ResumeTiming();
    B.Tree->BuildCaches();
    State.PauseTiming();
    // Beyond the storage the cleared caches kept: nothing, the temporary pairs included.
    Left = double(HeapInUse()) - double(Before);
    State.ResumeTiming();
  }
  State.counters["cache bytes/visible node"] = PerVisible;
  State.counters["bytes kept by a build"] = Left;
  B.Form->Free();
}
void BM_BuildCaches(benchmark::State& State) { BuildCaches(State, Fill); }
BENCHMARK(BM_BuildCaches)->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_BuildCachesInterleaved(benchmark::State& State) { BuildCaches(State, FillInterleaved); }
BENCHMARK(BM_BuildCachesInterleaved)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ExpandCollapseOneRoot(benchmark::State& State) {
  TBench B = MakeTree();
  Fill(B.Tree);
  TzvTreeListNode* Root = B.Tree->Items(Roots / 2);
  Root->Expand(false);
  Root->Collapse(false);
  size_t Before = HeapInUse();
  for (auto _ : State) {
    Root->Expand(false);
    Root->Collapse(false);
  }
  State.counters["bytes kept"] = double(HeapInUse()) - double(Before);
  B.Form->Free();
}
BENCHMARK(BM_ExpandCollapseOneRoot)->Unit(benchmark::kMillisecond);

void BM_ExpandAllInOneBracket(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    TBench B = MakeTree();
    Fill(B.Tree);
    State.ResumeTiming();
    ExpandAll(B.Tree);
    State.PauseTiming();
    State.counters["visible nodes"] = B.Tree->GetVisibleNodeCount();
    B.Form->Free();
    Application->ProcessMessages();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_ExpandAllInOneBracket)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ClearNodes(benchmark::State& State) {
  double LeftPercent = 0;
  for (auto _ : State) {
    State.PauseTiming();
    TBench B = MakeTree();
    size_t Before = HeapInUse();
    Fill(B.Tree);
    size_t Filled = HeapInUse();
    State.ResumeTiming();
    B.Tree->ClearNodes();
    State.PauseTiming();
    LeftPercent = 100.0 * (double(HeapInUse()) - double(Before)) / double(Filled - Before);
    B.Form->Free();
    Application->ProcessMessages();
    State.ResumeTiming();
  }
  State.counters["% of the add left"] = LeftPercent;
}
BENCHMARK(BM_ClearNodes)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GetVisibleIndex(benchmark::State& State) {
  TBench B = MakeTree();
  Fill(B.Tree);
  ExpandAll(B.Tree);
  std::vector<TzvTreeListNode*> Sample;
  std::mt19937 Random(7);
  for (int I = 0; I < 4096; ++I) Sample.push_back(B.Tree->GetVisibleNode(int(Random() % uint32_t(Nodes))));
  size_t Before = HeapInUse();
  size_t At = 0;
  for (auto _ : State) {
    benchmark::DoNotOptimize(B.Tree->GetVisibleIndex(Sample[At]));
    At = (At + 1) & 4095;
  }
  State.counters["bytes allocated"] = double(HeapInUse()) - double(Before);
  B.Form->Free();
}
BENCHMARK(BM_GetVisibleIndex);

// A walk by sibling steps over 100,000 roots after 20 roots are inserted at the front: each step
// asks for the node's position among its siblings.
void BM_SiblingWalkAfterInserts(benchmark::State& State) {
  TBench B = MakeTree();
  for (int I = 0; I < 100000; ++I) B.Tree->Add();
  for (auto _ : State) {
    State.PauseTiming();
    for (int I = 0; I < 20; ++I) B.Tree->Insert(B.Tree->Items(0));
    State.ResumeTiming();
    int Steps = 0;
    for (TzvTreeListNode* N = B.Tree->Items(0); N; N = N->GetNextSibling()) ++Steps;
    benchmark::DoNotOptimize(Steps);
  }
  B.Form->Free();
}
BENCHMARK(BM_SiblingWalkAfterInserts)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- the column-based control: text nodes and sorting ----

// Sort keys answered from the node's data: an integer, or the node's text of column 0.
class TBenchControl : public TCustomzvTreeListControl {
  ZV_CLASS(TBenchControl, TCustomzvTreeListControl)
  using TCustomzvTreeListControl::TCustomzvTreeListControl;
  bool ByText = false;
  TzvTreeListNode* Last = nullptr;
  size_t KeysPeak = 0;  // heap in use when the last node's key is read: all key records made
  Variant GetNodeSortValue(TzvTreeListNode* Node, int Column) override {
    if (Node == Last) KeysPeak = HeapInUse();
    if (ByText) return Variant(GetNodeText(Node, Column));
    return Variant(int(reinterpret_cast<intptr_t>(Node->Data())));
  }
};

struct TControlBench {
  TForm* Form = nullptr;
  TBenchControl* Tree = nullptr;
};

TControlBench MakeControl(int Columns) {
  InitializeOnce();
  TControlBench B;
  B.Form = New<TForm>(Application, 0);
  B.Form->SetBounds(0, 0, 420, 620);
  B.Form->Show();
  B.Tree = New<TBenchControl>(B.Form);
  B.Tree->SetBounds(0, 0, 400, 600);
  B.Tree->SetParent(B.Form);
  for (int I = 0; I < Columns; ++I) B.Tree->CreateColumn(TzvTreeListColumn::StaticClass(), B.Form);
  Application->ProcessMessages();
  return B;
}

// Texts of 12 to 20 characters, made before timing.
std::vector<std::string> MakeTexts(size_t Count) {
  std::mt19937 Random(11);
  std::vector<std::string> Texts(Count);
  for (std::string& T : Texts) {
    T.resize(12 + Random() % 9);
    for (char& C : T) C = char('a' + Random() % 26);
  }
  return Texts;
}

void BM_AddTextNodes(benchmark::State& State) {
  constexpr int Columns = 8;
  std::vector<std::string> Texts = MakeTexts(4096);
  double PerNode = 0, Shape = 0, Characters = 0;
  for (auto _ : State) {
    State.PauseTiming();
    TControlBench B = MakeControl(Columns);
    size_t Before = HeapInUse();
    size_t At = 0;
    State.ResumeTiming();
    B.Tree->BeginUpdate();
    for (int R = 0; R < Roots; ++R) {
      TzvTreeListNode* Root = B.Tree->Add();
      for (int I = 0; I < Columns; ++I) B.Tree->SetNodeText(Root, I, Texts[At++ & 4095]);
      for (int C = 0; C < Children; ++C) {
        TzvTreeListNode* Child = Root->AddChild();
        for (int I = 0; I < Columns; ++I) B.Tree->SetNodeText(Child, I, Texts[At++ & 4095]);
      }
    }
    B.Tree->EndUpdate();
    State.PauseTiming();
    PerNode = double(HeapInUse() - Before) / Nodes;
    Characters = 0;
    for (size_t I = 0; I < At; ++I) Characters += double(Texts[I & 4095].size());
    Characters /= Nodes;
    // The same shape without texts: the node alone.
    B.Form->Free();
    Application->ProcessMessages();
    B = MakeControl(Columns);
    Before = HeapInUse();
    B.Tree->BeginUpdate();
    for (int R = 0; R < Roots; ++R) {
      TzvTreeListNode* Root = B.Tree->Add();
      for (int C = 0; C < Children; ++C) Root->AddChild();
    }
    B.Tree->EndUpdate();
    Shape = double(HeapInUse() - Before) / Nodes;
    B.Form->Free();
    Application->ProcessMessages();
    State.ResumeTiming();
  }
  State.counters["bytes/node"] = PerNode;
  State.counters["node bytes/node"] = Shape;
  State.counters["texts bytes/node"] = PerNode - Shape;
  State.counters["characters/node"] = Characters;
  State.counters["sizeof text node"] = double(sizeof(TzvTreeListTextNode));
}
BENCHMARK(BM_AddTextNodes)->Unit(benchmark::kMillisecond)->Iterations(1);

void SortRoots(benchmark::State& State, int Count, bool ByText) {
  std::vector<std::string> Texts = MakeTexts(size_t(Count));
  double Peak = 0, Kept = 0;
  for (auto _ : State) {
    State.PauseTiming();
    // A fresh unsorted tree per run.
    TControlBench B = MakeControl(1);
    std::mt19937 Random(5);
    B.Tree->BeginUpdate();
    for (int I = 0; I < Count; ++I) {
      TzvTreeListNode* Node = B.Tree->Add();
      if (ByText)
        B.Tree->SetNodeText(Node, 0, Texts[size_t(I)]);
      else
        Node->SetData(reinterpret_cast<void*>(intptr_t(Random() % 1000000000u)));
    }
    B.Tree->EndUpdate();
    B.Tree->ByText = ByText;
    B.Tree->Last = B.Tree->RootNodes().back();
    size_t Before = HeapInUse();
    State.ResumeTiming();
    B.Tree->SortNodes(0, 0, false);
    State.PauseTiming();
    // Measured when the last key is read: the key records and the order array. The merge buffer (one
    // pointer per node) and, for whole-number keys, the (key, node) pairs with their buffer (32 bytes per
    // node) come after.
    Peak = (double(B.Tree->KeysPeak) - double(Before)) / Count;
    Kept = double(HeapInUse()) - double(Before);
    B.Form->Free();
    Application->ProcessMessages();
    State.ResumeTiming();
  }
  State.counters["keys+order bytes/node"] = Peak;
  State.counters["bytes kept"] = Kept;
}

void BM_SortRootsByInteger(benchmark::State& State) { SortRoots(State, 1000000, false); }
BENCHMARK(BM_SortRootsByInteger)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SortRootsByText(benchmark::State& State) { SortRoots(State, 100000, true); }
BENCHMARK(BM_SortRootsByText)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
