// The data-aware tree over a Paradox table shaped like the sample: a full load of every record, a
// one-level load of the top level, selecting a deep record one level at a time (its ancestors load on
// the way), expanding a node and deleting a subtree of 10,000 nodes with its records.
//
// Two layouts of the same kind of tree: keys numbered breadth first (the top level and each record's
// children come together in key order), and the sample tool's random tree, whose parents are
// scattered through the key order as in the tables users have. One level at a time the sample tree is
// read ordered by its parent field, with the top level under parent 0.
//
// Run each benchmark in a fresh process (--benchmark_filter) with --benchmark_repetitions=5
// --benchmark_report_aggregates_only=true for medians. The counters give the heap the tree takes per
// node beyond the table's own rows and the peak resident size of the process.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "platform/base/LargePages.h"
#include "platform/base/Modules.h"
#include "platform/db/DBUnits.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/db/paradox/ParadoxStore.h"
#include "platform/db/paradox/SampleTable.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "trees/zvdbtree.h"

namespace {

// The heap's blocks and the large-page blocks that large trees take beside it.
size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd + zv::LargePagesInUse(); }

// The largest resident size of the process so far, in megabytes.
double PeakResidentMB() {
  std::ifstream Status("/proc/self/status");
  std::string Line;
  while (std::getline(Status, Line))
    if (Line.rfind("VmHWM:", 0) == 0) return std::stod(Line.substr(6)) / 1024.0;
  return 0;
}

void InitializeOnce() {
  static bool Done = [] {
    THeadless::Reset();
    RegisterVclUnits();
    RegisterComCtrlsUnit();
    RegisterDbUnits();
    RegisterTreeUnits();
    InitializeUnits();
    return true;
  }();
  (void)Done;
}

// A random tree of Rows records (100 at the top level) whose keys run level by level (breadth first), so that the top level
// (parent 0) and the children of each record come together in key order, as one-level loading needs.
struct TBenchTree {
  std::vector<int> Parent;  // by key; 0 for the top level
  int DeepKey = 0;          // a record at the greatest depth
  int SubtreeRoot = 0;      // a record whose subtree holds about 10,000 records
  int SubtreeSize = 0;
};

TBenchTree MakeTree(int Rows) {
  std::mt19937 Random{uint32_t(Rows)};
  // A random tree: 100 records at the top, every other hangs under an earlier one.
  std::vector<int> RandomParent(size_t(Rows) + 1, 0);
  std::vector<std::vector<int>> Children(size_t(Rows) + 1);
  std::vector<int> Top;
  for (int I = 1; I <= Rows; ++I) {
    bool IsTop = I <= 100;
    if (IsTop) {
      Top.push_back(I);
    } else {
      RandomParent[size_t(I)] = int(Random() % uint32_t(I - 1)) + 1;
      Children[size_t(RandomParent[size_t(I)])].push_back(I);
    }
  }
  // Renumber breadth first.
  std::vector<int> NewKey(size_t(Rows) + 1, 0);
  std::vector<int> Order(Top);
  for (size_t At = 0; At < Order.size(); ++At)
    for (int Child : Children[size_t(Order[At])]) Order.push_back(Child);
  for (size_t I = 0; I < Order.size(); ++I) NewKey[size_t(Order[I])] = int(I) + 1;
  TBenchTree T;
  T.Parent.assign(size_t(Rows) + 1, 0);
  for (int Old = 1; Old <= Rows; ++Old)
    T.Parent[size_t(NewKey[size_t(Old)])] = RandomParent[size_t(Old)] ? NewKey[size_t(RandomParent[size_t(Old)])] : 0;
  // The deepest record, and subtree sizes (children have greater keys than their parents).
  std::vector<int> Depth(size_t(Rows) + 1, 0), Size(size_t(Rows) + 1, 1);
  for (int K = 1; K <= Rows; ++K) {
    if (T.Parent[size_t(K)]) Depth[size_t(K)] = Depth[size_t(T.Parent[size_t(K)])] + 1;
    if (Depth[size_t(K)] > Depth[size_t(T.DeepKey)]) T.DeepKey = K;
  }
  for (int K = Rows; K >= 1; --K)
    if (T.Parent[size_t(K)]) Size[size_t(T.Parent[size_t(K)])] += Size[size_t(K)];
  for (int K = 1; K <= Rows; ++K)
    if (std::abs(Size[size_t(K)] - 10000) < std::abs(T.SubtreeSize - 10000)) {
      T.SubtreeRoot = K;
      T.SubtreeSize = Size[size_t(K)];
    }
  return T;
}

class TBenchTables {
 public:
  ~TBenchTables() {
    std::error_code Ignored;
    if (!FFolder.empty()) std::filesystem::remove_all(FFolder, Ignored);
  }
  const std::string& Folder() {
    if (FFolder.empty()) {
      std::string Template = (std::filesystem::temp_directory_path() / "zvdbtree-XXXXXX").string();
      if (!mkdtemp(Template.data())) throw std::runtime_error("no temporary folder");
      FFolder = Template;
    }
    return FFolder;
  }
  const TBenchTree& Tree(int Rows) {
    auto It = FTrees.find(Rows);
    if (It == FTrees.end()) It = FTrees.emplace(Rows, MakeTree(Rows)).first;
    return It->second;
  }
  // (Re)writes the table of Rows records and answers its name.
  std::string Write(int Rows) {
    const TBenchTree& T = Tree(Rows);
    std::vector<TPxRow> Data;
    Data.reserve(size_t(Rows));
    for (int K = 1; K <= Rows; ++K)
      Data.push_back({TPxValue::Integer(K), TPxValue::Integer(T.Parent[size_t(K)]),
                      TPxValue::Text("Item " + std::to_string(K)), TPxValue::Integer(K % 3)});
    std::string Name = "Tree" + std::to_string(Rows) + ".db";
    TParadoxStore::CreateTable(Folder(), Name,
                               {{"Pr_id", TPxFieldType::Long, 4},
                                {"Pr_parent", TPxFieldType::Long, 4},
                                {"Pr_name", TPxFieldType::Alpha, 50},
                                {"Image", TPxFieldType::Short, 2}},
                               1, Data);
    return Name;
  }
  std::string Table(int Rows) {
    if (!FWritten.count(Rows)) FWritten[Rows] = Write(Rows);
    return FWritten[Rows];
  }
  // The sample tool's table of Rows records; with TopUnderZero its top-level records (their own
  // parents there) name parent 0 instead, so that one root value finds them all.
  std::string SampleTable(int Rows, bool TopUnderZero, bool Fresh = false) {
    std::string Name = "Sample" + std::to_string(Rows) + (TopUnderZero ? "z.db" : ".db");
    if (FSampleWritten.insert(Name).second || Fresh) {
      const std::string& Into = Folder();
      benchchild::WriteInChild([&] {
        std::vector<TPxRow> Data = RandomTreeRows(size_t(Rows));
        if (TopUnderZero)
          for (TPxRow& Row : Data)
            if (Row[1] == Row[0]) Row[1] = TPxValue::Integer(0);
        TParadoxStore::CreateTable(Into, Name, SampleTableFields(), 1, Data);
      });
    }
    return Name;
  }

 private:
  std::string FFolder;
  std::map<int, TBenchTree> FTrees;
  std::map<int, std::string> FWritten;
  std::set<std::string> FSampleWritten;
};

TBenchTables& Tables() {
  static TBenchTables T;
  return T;
}

enum TLayout { lyBreadthFirst, lySample, lySampleByParent };

// A form with a tree over an open table; the tree is bound but loads nothing until its list field is set.
struct TBench {
  explicit TBench(int Rows, TzvDBTreeViewOptions Options, bool Fresh = false, TLayout Layout = lyBreadthFirst) {
    InitializeOnce();
    std::string Name = Layout != lyBreadthFirst ? Tables().SampleTable(Rows, Layout == lySampleByParent, Fresh)
                       : Fresh                  ? Tables().Write(Rows)
                                                : Tables().Table(Rows);
    Form = New<TForm>(Application, 0);
    Form->SetBounds(0, 0, 400, 600);
    Table = New<TTable>(Form);
    Table->SetDatabaseName(Tables().Folder());
    Table->SetTableName(Name);
    if (Layout == lySampleByParent) Table->SetIndexFieldNames("Pr_parent");
    Source = New<TDataSource>(Form);
    Source->SetDataSet(Table);
    Tree = New<TzvDBTreeView>(Form);
    Tree->SetParent(Form);
    Tree->SetAlign(alClient);
    Tree->SetOptions(Options);
    Tree->SetRootValue("0");
    Tree->SetKeyField("Pr_id");
    Tree->SetParentField("Pr_parent");
    Tree->SetImageIndexField("Image");
    Tree->SetDataSource(Source);
    Tree->HandleNeeded();
    Table->Open();
  }
  ~TBench() { Form->Free(); }
  void Load() { Tree->SetListField("Pr_name"); }
  void Unload() { Tree->SetListField(""); }

  TForm* Form;
  TTable* Table;
  TDataSource* Source;
  TzvDBTreeView* Tree;
};

constexpr TzvDBTreeViewOptions FullOptions{trDBCanDelete, trCanDBNavigate};
constexpr TzvDBTreeViewOptions LevelOptions{trDBCanDelete, trCanDBNavigate, trSmartRecordLoad};

void FullLoad(benchmark::State& State, TLayout Layout) {
  int Rows = int(State.range(0));
  TBench B(Rows, FullOptions, false, Layout);
  size_t Before = HeapInUse();
  size_t PerNode = 0;
  for (auto _ : State) {
    B.Load();
    State.PauseTiming();
    PerNode = (HeapInUse() - Before) / size_t(std::max(B.Tree->Items()->Count(), 1));
    if (B.Tree->Items()->Count() != Rows) State.SkipWithError("not every record was loaded");
    B.Unload();
    State.ResumeTiming();
  }
  State.counters["bytes/node"] = double(PerNode);
  State.counters["peakMB"] = PeakResidentMB();
}

void BM_FullLoad(benchmark::State& State) { FullLoad(State, lyBreadthFirst); }
BENCHMARK(BM_FullLoad)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FullLoadSample(benchmark::State& State) { FullLoad(State, lySample); }
BENCHMARK(BM_FullLoadSample)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

void OneLevelLoad(benchmark::State& State, TLayout Layout) {
  int Rows = int(State.range(0));
  TBench B(Rows, LevelOptions, false, Layout);
  int Nodes = 0;
  for (auto _ : State) {
    B.Load();
    State.PauseTiming();
    Nodes = B.Tree->Items()->Count();
    B.Unload();
    State.ResumeTiming();
  }
  State.counters["nodes"] = Nodes;
}

void BM_OneLevelLoad(benchmark::State& State) { OneLevelLoad(State, lyBreadthFirst); }
BENCHMARK(BM_OneLevelLoad)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_OneLevelLoadSample(benchmark::State& State) { OneLevelLoad(State, lySampleByParent); }
BENCHMARK(BM_OneLevelLoadSample)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
// The first load of a tree whose data link has not read any record yet, as when a form opens.
BENCHMARK(BM_OneLevelLoadSample)
    ->Name("BM_FirstOneLevelLoadSample")
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Expanding one top-level node of the sample tree loaded one level at a time: the first (its children
// come first in the parent order) or the last that has children (they come last). Each expansion
// loads the children afresh; the collapse that drops them again is not timed.
void BM_ExpandSample(benchmark::State& State) {
  int Rows = int(State.range(0));
  TBench B(Rows, LevelOptions, false, lySampleByParent);
  B.Load();
  TTreeNodes* Items = B.Tree->Items();
  // Expanding and collapsing as the user does, with the Right and Left keys on the selected node (a
  // collapse the program asks for keeps the children, and then so does the next expansion).
  auto Press = [&](TTreeNode* Node, WPARAM Key) {
    if (B.Tree->Selected() != Node) B.Tree->SetSelected(Node);
    SendMessage(B.Tree->Handle(), WM_KEYDOWN, Key, 0);
  };
  TTreeNode* Node = Items->GetFirstNode();
  if (State.range(1) != 0) {
    for (Node = Items->Item(Items->Count() - 1); Node; Node = Node->GetPrevSibling()) {
      Press(Node, VK_RIGHT);
      bool Has = Node->Count() > 0;
      Press(Node, VK_LEFT);
      if (Has) break;
    }
  }
  B.Tree->SetSelected(Node);
  int Children = 0;
  for (auto _ : State) {
    Press(Node, VK_RIGHT);
    State.PauseTiming();
    Children = Node->Count();
    Press(Node, VK_LEFT);
    if (Children == 0 || Node->Count() != 0) {
      State.SkipWithError("the node did not load and drop its children");
      break;
    }
    State.ResumeTiming();
  }
  State.counters["children"] = Children;
}
BENCHMARK(BM_ExpandSample)
    ->ArgsProduct({{10000, 100000, 1000000}, {0, 1}})
    ->ArgNames({"rows", "last"})
    ->Unit(benchmark::kMillisecond);

void BM_SelectDeepRecord(benchmark::State& State) {
  int Rows = int(State.range(0));
  TBench B(Rows, LevelOptions);
  int Key = Tables().Tree(Rows).DeepKey;
  int Nodes = 0;
  for (auto _ : State) {
    State.PauseTiming();
    B.Load();
    State.ResumeTiming();
    B.Tree->SelectNodeOfKey(Key);
    State.PauseTiming();
    Nodes = B.Tree->Items()->Count();
    if (!B.Tree->Selected() || B.Tree->Selected() != B.Tree->DBTreeNodes()->FindNodeByKey(Key))
      State.SkipWithError("the deep record was not selected");
    B.Unload();
    State.ResumeTiming();
  }
  State.counters["nodes"] = Nodes;
}
BENCHMARK(BM_SelectDeepRecord)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The record of the sample tool's tree of Rows records whose subtree is nearest 10,000 records, and
// that subtree's size.
std::pair<int, int> SampleSubtree(int Rows) {
  std::vector<TPxRow> Data = RandomTreeRows(size_t(Rows));
  std::vector<int> Size(size_t(Rows) + 1, 1);
  for (int K = Rows; K >= 1; --K) {
    int Parent = int(Data[size_t(K) - 1][1].AsInteger());
    if (Parent != K) Size[size_t(Parent)] += Size[size_t(K)];
  }
  std::pair<int, int> Best{0, 0};
  for (int K = 1; K <= Rows; ++K)
    if (std::abs(Size[size_t(K)] - 10000) < std::abs(Best.second - 10000)) Best = {K, Size[size_t(K)]};
  return Best;
}

// Deleting a subtree of about 10,000 nodes from a fresh table, its records with it, durably: loaded
// whole, or one level at a time in the parent order (the subtree's levels load as it goes).
void DeleteSubtree(benchmark::State& State, TLayout Layout) {
  int Rows = int(State.range(0));
  auto [SubtreeRoot, SubtreeSize] = Layout == lyBreadthFirst ? std::pair{Tables().Tree(Rows).SubtreeRoot, Tables().Tree(Rows).SubtreeSize}
                                                             : SampleSubtree(Rows);
  std::optional<TBench> B;
  for (auto _ : State) {
    State.PauseTiming();
    B.emplace(Rows, Layout == lySampleByParent ? LevelOptions : FullOptions, true, Layout);
    B->Load();
    int Before = B->Table->RecordCount();
    if (Layout == lySampleByParent) B->Tree->SelectNodeOfKey(SubtreeRoot);
    TTreeNode* Root = B->Tree->DBTreeNodes()->FindNodeByKey(SubtreeRoot);
    if (!Root || !B->Table->Durable()) {
      State.SkipWithError("no subtree to delete, or not durably");
      break;
    }
    State.ResumeTiming();
    Root->Delete();
    State.PauseTiming();
    if (B->Table->RecordCount() != Before - SubtreeSize) State.SkipWithError("the records were not deleted");
    B.reset();
    State.ResumeTiming();
  }
  State.counters["subtree"] = SubtreeSize;
  State.counters["peakMB"] = PeakResidentMB();
}

void BM_DeleteSubtree(benchmark::State& State) { DeleteSubtree(State, lyBreadthFirst); }
BENCHMARK(BM_DeleteSubtree)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DeleteSubtreeSample(benchmark::State& State) { DeleteSubtree(State, lySample); }
BENCHMARK(BM_DeleteSubtreeSample)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DeleteSubtreeSampleByParent(benchmark::State& State) { DeleteSubtree(State, lySampleByParent); }
BENCHMARK(BM_DeleteSubtreeSampleByParent)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same tree in the class library's plain tree view: what the window's items and the platform's
// nodes take by themselves, for comparison with the data-aware tree's bytes per node.
void BM_PlainTreeNodes(benchmark::State& State) {
  InitializeOnce();
  int Rows = int(State.range(0));
  const TBenchTree& T = Tables().Tree(Rows);
  size_t PerNode = 0;
  for (auto _ : State) {
    State.PauseTiming();
    auto* Form = New<TForm>(Application, 0);
    auto* Tree = New<TTreeView>(Form);
    Tree->SetParent(Form);
    Tree->HandleNeeded();
    std::vector<TTreeNode*> Nodes(size_t(Rows) + 1, nullptr);
    size_t Before = HeapInUse();
    State.ResumeTiming();
    for (int K = 1; K <= Rows; ++K)
      Nodes[size_t(K)] = Tree->Items()->AddChild(Nodes[size_t(T.Parent[size_t(K)])], "Item " + std::to_string(K));
    State.PauseTiming();
    PerNode = (HeapInUse() - Before) / size_t(Rows);
    Form->Free();
    State.ResumeTiming();
  }
  State.counters["bytes/node"] = double(PerNode);
}
BENCHMARK(BM_PlainTreeNodes)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
