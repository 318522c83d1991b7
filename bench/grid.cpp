// The grid's record nodes over the sample tool's table: one root per record filled from it (the texts,
// typed values and key of four columns), all inside one update bracket, against the bare reading of the
// same fields; and the heap a record node takes.
//
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians. Counters:
// ns_per_record_beyond_reading (the fill minus the bare read, per record) in the fill benchmark's output;
// bytes_per_node and its parts (node, cells, texts) from the heap in use; layout_ms, in the load-all and
// sort benchmarks, the layout passes that follow the load or the sort (rows listed, scroll bars, focus).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "grid/zvDBGrid.h"
#include "grid/zvDBGridLayout.h"
#include "platform/base/Guards.h"

#include "grid/zvGrClms.h"
#include "platform/base/LargePages.h"
#include "platform/base/Modules.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Table.h"
#include "platform/db/paradox/ParadoxStore.h"
#include "platform/db/paradox/SampleTable.h"
#include "platform/vcl/Dialogs.h"

#include "platform/gdi/Objects.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SettingsFiles.h"
#include "platform/win/Headless.h"
#include "platform/win/Keys.h"
#include "platform/win/Paint.h"
#include "platform/win/Queue.h"

namespace {

size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd + zv::LargePagesInUse(); }

void InitializeOnce() {
  static bool Done = [] {
    THeadless::Reset();
    RegisterVclUnits();
    RegisterGridUnits();
    InitializeUnits();
    return true;
  }();
  (void)Done;
}

class TBenchTable {
 public:
  ~TBenchTable() {
    std::error_code Ignored;
    if (!FFolder.empty()) std::filesystem::remove_all(FFolder, Ignored);
  }
  std::string Folder(int Rows) {
    if (FFolder.empty()) {
      std::string Template = (std::filesystem::temp_directory_path() / "zvgrid-XXXXXX").string();
      if (!mkdtemp(Template.data())) throw std::runtime_error("no temporary folder");
      FFolder = Template;
      TParadoxStore::CreateTable(FFolder, "Data", SampleTableFields(), 1, RandomTreeRows(size_t(Rows)));
    }
    return FFolder;
  }

 private:
  std::string FFolder;
};

TBenchTable& Table() {
  static TBenchTable T;
  return T;
}

// A form with the open table, a data source and a grid (no window) with a column per field.
struct TBenchGrid {
  TForm* Form;
  TTable* Data;
  TzvDBGrid* Grid;
  explicit TBenchGrid(int Rows) {
    InitializeOnce();
    Form = New<TForm>(Application, 0);
    Data = New<TTable>(Form);
    Data->SetDatabaseName(Table().Folder(Rows));
    Data->SetTableName("Data");
    Data->Open();
    auto* Source = New<TDataSource>(Form);
    Source->SetDataSet(Data);
    Grid = New<TzvDBGrid>(Form);
    Grid->SetName("Grid1");
    Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoLoadAllRecords});
    for (const char* Name : {"Pr_id", "Pr_parent", "Pr_name", "Image"})
      Grid->CreateNamedColumn(TzvDBGridColumn::StaticClass(), Form)->SetFieldName(Name);
    Grid->SetDataSource(Source);
    Grid->SetKeyField("Pr_id");
    Grid->BindKeyField();
  }
  ~TBenchGrid() { Form->Free(); }
  // Reads what a fill reads: every column's display text and value.
  int64_t ReadAll() {
    TField* Fields[] = {Data->FieldByName("Pr_id"), Data->FieldByName("Pr_parent"), Data->FieldByName("Pr_name"),
                        Data->FieldByName("Image")};
    int64_t Sum = 0;
    Data->DisableControls();
    Data->First();
    while (!Data->Eof()) {
      for (TField* F : Fields) Sum += int64_t(F->DisplayText().size()) + (F->Value().IsNull() ? 0 : 1);
      Data->Next();
    }
    Data->EnableControls();
    return Sum;
  }
  void FillAll() {
    Data->DisableControls();
    Grid->BeginUpdate();
    Data->First();
    for (int Index = 0; !Data->Eof(); ++Index, Data->Next()) {
      auto* Node = static_cast<TzvDBGridNode*>(Grid->Add());
      Grid->FillNodeFromRecord(Node);
      Node->SetRecordIndex(Index);
    }
    Grid->EndUpdate();
    Data->EnableControls();
  }
};

constexpr int Records = 1000000;

void BM_ReadTableFields(benchmark::State& State) {
  TBenchGrid B(Records);
  int64_t Sum = 0;
  for (auto _ : State) Sum += B.ReadAll();
  benchmark::DoNotOptimize(Sum);
  State.SetItemsProcessed(State.iterations() * Records);
}
BENCHMARK(BM_ReadTableFields)->Unit(benchmark::kMillisecond);

// The heap and large pages in use, the grid's slabs counted by the slots in use: its pool keeps the
// slabs of the nodes a clear freed.
size_t GridBytes(const TCustomzvDBGrid& Grid) {
  const TzvDBGridNodePool& Pool = Grid.NodePool();
  return HeapInUse() - Pool.SlabCount() * zv::LargePageSize + Pool.LiveBytes();
}

void BM_FillNodeFromRecord(benchmark::State& State) {
  TBenchGrid B(Records);
  // The bare read, timed alongside so that the difference is the nodes' own work.
  double ReadSeconds = 0;
  int Reads = 0;
  size_t NodeBytes = 0, CellBytes = 0, Total = 0;
  for (auto _ : State) {
    State.PauseTiming();
    auto Start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(B.ReadAll());
    ReadSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    ++Reads;
    B.Grid->ClearNodes();
    size_t Before = GridBytes(*B.Grid);
    State.ResumeTiming();
    B.FillAll();
    State.PauseTiming();
    Total = (GridBytes(*B.Grid) - Before) / size_t(Records);
    CellBytes = 0;
    for (int I = 0; I < B.Grid->Count(); I += 1000)
      CellBytes += static_cast<TzvDBGridNode*>(B.Grid->Items(I))->NodeDataBytes();
    CellBytes /= size_t((B.Grid->Count() + 999) / 1000);
    State.ResumeTiming();
  }
  // The node alone: roots added without a fill.
  B.Grid->ClearNodes();
  size_t Before = GridBytes(*B.Grid);
  B.Grid->BeginUpdate();
  for (int I = 0; I < Records; ++I) B.Grid->Add();
  B.Grid->EndUpdate();
  NodeBytes = (GridBytes(*B.Grid) - Before) / size_t(Records);
  B.Grid->ClearNodes();
  State.SetItemsProcessed(State.iterations() * Records);
  State.counters["read_ms"] = ReadSeconds / Reads * 1e3;
  State.counters["bytes_per_node"] = double(Total);
  State.counters["node_bytes"] = double(NodeBytes);
  State.counters["cell_record_bytes"] = double(CellBytes);
  State.counters["text_and_rest_bytes"] = double(Total) - double(NodeBytes) - double(CellBytes);
  State.counters["sizeof_node"] = double(sizeof(TzvDBGridNode));
}
BENCHMARK(BM_FillNodeFromRecord)->Unit(benchmark::kMillisecond)->Iterations(1);

// ---- loading modes and following the dataset ----

double PeakResidentMB() {
  std::ifstream Status("/proc/self/status");
  std::string Line;
  while (std::getline(Status, Line))
    if (Line.rfind("VmHWM:", 0) == 0) return std::stod(Line.substr(6)) / 1024.0;
  return 0;
}

// A grid that times its outermost layout passes: the part of a load or a sort that places the rows.
class TTimedGrid : public TzvDBGrid {
  ZV_CLASS(TTimedGrid, TzvDBGrid)
  using TzvDBGrid::TzvDBGrid;
  double LayoutSeconds = 0;
  void LayoutChanged() override {
    if (LockCount() > 0) return TzvDBGrid::LayoutChanged();
    auto Start = std::chrono::steady_clock::now();
    TzvDBGrid::LayoutChanged();
    LayoutSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
  }
};

// One generated table per record count, removed at exit.
std::string TableFolder(int Rows) {
  struct TFolders {
    std::map<int, std::string> Paths;
    ~TFolders() {
      std::error_code Ignored;
      for (auto& [Rows, Path] : Paths) std::filesystem::remove_all(Path, Ignored);
    }
  };
  static TFolders Folders;
  std::string& Path = Folders.Paths[Rows];
  if (Path.empty()) {
    std::string Template = (std::filesystem::temp_directory_path() / "zvgrid2-XXXXXX").string();
    if (!mkdtemp(Template.data())) throw std::runtime_error("no temporary folder");
    Path = Template;
    benchchild::WriteInChild(
        [&] { TParadoxStore::CreateTable(Path, "Data", SampleTableFields(), 1, RandomTreeRows(size_t(Rows))); });
  }
  return Path;
}

double ProcessCpuSeconds() {
  timespec T{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
  return double(T.tv_sec) + double(T.tv_nsec) * 1e-9;
}

double Since(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// A shown form of Width x Height with a grid filling it over a closed table of Rows records.
struct TShownGrid {
  TForm* Form;
  TTable* Data;
  TDataSource* Source;
  TTimedGrid* Grid;
  TShownGrid(int Rows, TzvDBGridOptions Extra, bool Partial, int Width = 1024, int Height = 768) {
    InitializeOnce();
    Form = New<TForm>(Application, 0);
    Form->SetBounds(0, 0, Width, Height);
    Data = New<TTable>(Form);
    Data->SetDatabaseName(TableFolder(Rows));
    Data->SetTableName("Data");
    Source = New<TDataSource>(Form);
    Source->SetDataSet(Data);
    Grid = New<TTimedGrid>(Form);
    Grid->SetName("Grid1");
    Grid->SetAlign(alClient);
    Grid->SetParent(Form);
    Grid->SetOptions(DefaultGridOptions + TzvDBGridOptions{egoCanNavigation} + Extra);
    Grid->SetPartialLoad(Partial);
    for (const char* Name : {"Pr_id", "Pr_parent", "Pr_name", "Image"})
      Grid->CreateNamedColumn(TzvDBGridColumn::StaticClass(), Form)->SetFieldName(Name);
    Grid->SetKeyField("Pr_id");
    Grid->SetDataSource(Source);
    Form->Show();
    Application->ProcessMessages();
  }
  ~TShownGrid() { Form->Free(); }
  // Opens the table (the grid loads as the link becomes active) and paints: the seconds to the loaded
  // grid, and those of the paint alone.
  void Open(double& LoadSeconds, double& PaintSeconds) {
    auto Start = std::chrono::steady_clock::now();
    Data->Open();
    auto Paint = std::chrono::steady_clock::now();
    UpdateWindow(Grid->Handle());
    Application->ProcessMessages();
    PaintSeconds = Since(Paint);
    LoadSeconds = Since(Start);
  }
};

// Opening the table alone, for the part of a load that is the table's.
double OpenTableSeconds(int Rows) {
  InitializeOnce();
  TForm* Form = New<TForm>(Application, 0);
  auto* T = New<TTable>(Form);
  T->SetDatabaseName(TableFolder(Rows));
  T->SetTableName("Data");
  auto Start = std::chrono::steady_clock::now();
  T->Open();
  double Seconds = Since(Start);
  Form->Free();
  return Seconds;
}

void BM_GridLoadAll(benchmark::State& State) {
  int Rows = int(State.range(0));
  TableFolder(Rows);
  double Open = OpenTableSeconds(Rows);
  size_t Total = 0, Index = 0, Cells = 0;
  double Layout = 0, ProcessCpu = 0;
  for (auto _ : State) {
    State.PauseTiming();
    // Freed while the clock is stopped: tearing a million nodes and the table down is not the load.
    auto Shown = std::make_unique<TShownGrid>(Rows, TzvDBGridOptions{egoLoadAllRecords}, false);
    TShownGrid& G = *Shown;
    size_t Before = HeapInUse();
    G.Grid->LayoutSeconds = 0;
    State.ResumeTiming();
    double CpuStart = ProcessCpuSeconds();
    double Opening, Loading;
    G.Open(Opening, Loading);
    // The key index is built by the first search that follows.
    G.Grid->FindKeyNode(Variant(1));
    ProcessCpu = ProcessCpuSeconds() - CpuStart;
    State.PauseTiming();
    Layout = G.Grid->LayoutSeconds;
    Total = (HeapInUse() - Before) / size_t(Rows);
    Index = G.Grid->KeyIndexBytes() / size_t(Rows);
    Cells = 0;
    for (int I = 0; I < G.Grid->Count(); I += 1000)
      Cells += static_cast<TzvDBGridNode*>(G.Grid->Items(I))->NodeDataBytes();
    Cells /= size_t((G.Grid->Count() + 999) / 1000);
    if (G.Grid->Count() != Rows) State.SkipWithError("not every record loaded");
    Shown.reset();
    State.ResumeTiming();
  }
  State.counters["open_table_ms"] = Open * 1e3;
  State.counters["layout_ms"] = Layout * 1e3;
  // Every thread's, where the CPU column is the timing thread's alone.
  State.counters["process_cpu_ms"] = ProcessCpu * 1e3;
  State.counters["bytes_per_record_node"] = double(Total);
  State.counters["key_index_bytes"] = double(Index);
  State.counters["cell_record_bytes"] = double(Cells);
  State.counters["sizeof_node"] = double(sizeof(TzvDBGridNode));
  State.counters["peakMB"] = PeakResidentMB();
}
BENCHMARK(BM_GridLoadAll)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GridRefreshAll(benchmark::State& State) {
  int Rows = int(State.range(0));
  TShownGrid G(Rows, {egoLoadAllRecords}, false);
  double Opening, Loading;
  G.Open(Opening, Loading);
  G.Grid->RefreshAll();
  size_t Before = HeapInUse();
  for (auto _ : State) G.Grid->RefreshAll();
  State.counters["heap_change_pct"] = (double(HeapInUse()) - double(Before)) * 100.0 / double(Before);
}
BENCHMARK(BM_GridRefreshAll)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GridFollowNext(benchmark::State& State) {
  int Rows = int(State.range(0));
  TShownGrid G(Rows, {egoLoadAllRecords}, false);
  double Opening, Loading;
  G.Open(Opening, Loading);
  // A second link moves the table, as another control would.
  G.Data->First();
  Application->ProcessMessages();
  size_t Before = HeapInUse();
  int64_t Moves = 0;
  for (auto _ : State) {
    G.Data->Next();
    UpdateWindow(G.Grid->Handle());
    if (G.Data->Eof()) G.Data->First();
    ++Moves;
  }
  State.counters["heap_bytes_per_move"] = (double(HeapInUse()) - double(Before)) / double(Moves);
  State.counters["focused_ok"] =
      static_cast<TzvDBGridNode*>(G.Grid->FocusedNode())->Key() == G.Data->FieldByName("Pr_id")->Value();
}
BENCHMARK(BM_GridFollowNext)->Arg(1000000)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_GridBufferOpenAndPaint(benchmark::State& State) {
  int Rows = int(State.range(0));
  TableFolder(Rows);
  size_t Bytes = 0;
  for (auto _ : State) {
    State.PauseTiming();
    auto Shown = std::make_unique<TShownGrid>(Rows, TzvDBGridOptions{}, false);
    TShownGrid& G = *Shown;
    size_t Before = HeapInUse();
    State.ResumeTiming();
    double Opening, Loading;
    G.Open(Opening, Loading);
    State.PauseTiming();
    Bytes = HeapInUse() - Before;
    Shown.reset();
    State.ResumeTiming();
  }
  State.counters["heap_kB"] = double(Bytes) / 1024.0;
}
BENCHMARK(BM_GridBufferOpenAndPaint)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The grid's part alone: the table is open before the grid is linked to it, so the link's activation,
// the buffer's fill and the first paint are timed, not the table's own open (which reads the whole file).
void BM_GridBufferLinkAndPaint(benchmark::State& State) {
  int Rows = int(State.range(0));
  TableFolder(Rows);
  size_t Bytes = 0;
  for (auto _ : State) {
    State.PauseTiming();
    auto Shown = std::make_unique<TShownGrid>(Rows, TzvDBGridOptions{}, false);
    TShownGrid& G = *Shown;
    G.Grid->SetDataSource(nullptr);
    G.Data->Open();
    Application->ProcessMessages();
    size_t Before = HeapInUse();
    State.ResumeTiming();
    G.Grid->SetDataSource(G.Source);
    UpdateWindow(G.Grid->Handle());
    Application->ProcessMessages();
    State.PauseTiming();
    Bytes = HeapInUse() - Before;
    if (G.Grid->Count() == 0) State.SkipWithError("no rows shown");
    Shown.reset();
    State.ResumeTiming();
  }
  State.counters["heap_kB"] = double(Bytes) / 1024.0;
}
BENCHMARK(BM_GridBufferLinkAndPaint)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_GridBufferPageDown(benchmark::State& State) {
  int Rows = int(State.range(0));
  TShownGrid G(Rows, {}, false);
  double Opening, Loading;
  G.Open(Opening, Loading);
  G.Grid->SetFocus();
  Application->ProcessMessages();
  for (auto _ : State) {
    SendMessage(G.Grid->Handle(), WM_VSCROLL, SB_PAGEDOWN, 0);
    UpdateWindow(G.Grid->Handle());
    if (G.Data->Eof()) {
      State.PauseTiming();
      G.Data->First();
      UpdateWindow(G.Grid->Handle());
      State.ResumeTiming();
    }
  }
}
BENCHMARK(BM_GridBufferPageDown)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(200);

void BM_GridPartialWindow(benchmark::State& State) {
  int Rows = int(State.range(0));
  // Rows for five pages within the window of 100.
  TShownGrid G(Rows, {}, true, 1024, 340);
  double Opening, Loading;
  G.Open(Opening, Loading);
  G.Grid->SetPartialLoadBufferCount(100);
  G.Data->MoveBy(Rows / 2);
  Application->ProcessMessages();
  size_t Before = HeapInUse();
  for (auto _ : State) {
    G.Grid->PartialLoadRecords(0, 0, false);
    G.Grid->Invalidate();
    UpdateWindow(G.Grid->Handle());
  }
  State.counters["nodes"] = G.Grid->Count();
  State.counters["heap_kB"] = (double(HeapInUse()) - double(Before)) / 1024.0;
}
BENCHMARK(BM_GridPartialWindow)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(20);

// ---- grouping and sorting ----

// An in-memory table of Rows records: Id (key), G1000 (1,000 distinct integers, scattered), G10 (10
// distinct texts), Amount (integer); made once per record count and kept.
TMemDataSet* GroupTable(int Rows) {
  static std::map<int, TMemDataSet*> Tables;
  TMemDataSet*& T = Tables[Rows];
  if (T) return T;
  InitializeOnce();
  T = New<TMemDataSet>(Application);
  T->FieldDefs()->Add("Id", ftInteger);
  T->FieldDefs()->Add("G1000", ftInteger);
  T->FieldDefs()->Add("G10", ftString, 20);
  T->FieldDefs()->Add("Amount", ftInteger);
  T->Open();
  T->DisableControls();
  TField* Fields[] = {T->FieldByName("Id"), T->FieldByName("G1000"), T->FieldByName("G10"), T->FieldByName("Amount")};
  uint64_t State = 7;
  for (int I = 1; I <= Rows; ++I) {
    State = State * 6364136223846793005ULL + 1442695040888963407ULL;
    T->Append();
    Fields[0]->SetAsInteger(I);
    Fields[1]->SetAsInteger(int((State >> 33) % 1000));
    Fields[2]->SetAsString("group " + std::to_string((State >> 20) % 10));
    Fields[3]->SetAsInteger(int((State >> 40) % 100000));
    T->Post();
  }
  T->First();
  T->EnableControls();
  return T;
}

// A grid over the in-memory table, loading every record; without a window unless Shown (a 640 x 480 form,
// where the focused row is scrolled into a page of rows).
struct TGroupGrid {
  TForm* Form;
  TDataSource* Source;
  TTimedGrid* Grid;
  TGroupGrid(int Rows, TzvDBGridOptions Extra = {}, bool Shown = false) {
    TMemDataSet* T = GroupTable(Rows);
    Form = New<TForm>(Application, 0);
    Source = New<TDataSource>(Form);
    Grid = New<TTimedGrid>(Form);
    Grid->SetName("Grid1");
    Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoLoadAllRecords} + Extra);
    for (const char* Name : {"Id", "G1000", "G10", "Amount"})
      Grid->CreateNamedColumn(TzvDBGridColumn::StaticClass(), Form)->SetFieldName(Name);
    Grid->SetKeyField("Id");
    Source->SetDataSet(T);
    if (Shown) {
      Form->SetBounds(0, 0, 640, 480);
      Grid->SetAlign(alClient);
      Grid->SetParent(Form);
      Form->Show();
      Application->ProcessMessages();
    }
  }
  ~TGroupGrid() { Form->Free(); }
  TzvDBTreeListColumn* Column(const char* Name) { return Grid->ColumnByFieldName(Name); }
  // Walks by index: GetNext looks a node's place up among its siblings.
  int GroupNodes() {
    int N = 0;
    std::vector<TzvTreeListNode*> Pending(Grid->RootNodes().begin(), Grid->RootNodes().end());
    while (!Pending.empty()) {
      TzvTreeListNode* Node = Pending.back();
      Pending.pop_back();
      if (Node->Count() == 0) continue;
      ++N;
      for (int I = 0; I < Node->Count(); ++I) Pending.push_back(Node->Items(I));
    }
    return N;
  }
};

// Arg 0: records; arg 1: 0 no group column, 1 G1000, 2 G10 then G1000.
void BM_GridGroupedLoadAll(benchmark::State& State) {
  int Rows = int(State.range(0)), Levels = int(State.range(1));
  GroupTable(Rows);
  size_t Bytes = 0;
  int Groups = 0;
  for (auto _ : State) {
    State.PauseTiming();
    TGroupGrid G(Rows);
    if (Levels == 2) G.Column("G10")->SetGroupIndex(0);
    if (Levels >= 1) G.Column("G1000")->SetGroupIndex(Levels - 1);
    size_t Before = HeapInUse();
    State.ResumeTiming();
    G.Grid->SetDataSource(G.Source);
    State.PauseTiming();
    Bytes = HeapInUse() - Before;
    Groups = G.GroupNodes();
    if (G.Grid->RecordCount() != Rows) State.SkipWithError("not every record loaded");
    State.ResumeTiming();
  }
  State.counters["bytes_per_record"] = double(Bytes) / Rows;
  State.counters["group_nodes"] = Groups;
  State.counters["bytes_per_record_beyond_groups"] =
      (double(Bytes) - double(Groups) * double(sizeof(TzvDBGridNode))) / Rows;
}
BENCHMARK(BM_GridGroupedLoadAll)
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Args({1000000, 2})
    ->Args({100000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The sample table grouped by a column of many values (Pr_parent: about half as many groups as records,
// met in no order) against one of three (Image). Arg 0: records; arg 1: 0 Pr_parent, 1 Image.
void BM_GridGroupedLoadSample(benchmark::State& State) {
  const int Rows = int(State.range(0));
  const char* By = State.range(1) == 0 ? "Pr_parent" : "Image";
  TableFolder(Rows);
  InitializeOnce();
  int Groups = 0;
  double Cpu = 0;
  for (auto _ : State) {
    State.PauseTiming();
    TForm* Form = New<TForm>(Application, 0);
    auto* Data = New<TTable>(Form);
    Data->SetDatabaseName(TableFolder(Rows));
    Data->SetTableName("Data");
    Data->Open();
    auto* Source = New<TDataSource>(Form);
    Source->SetDataSet(Data);
    auto* Grid = New<TzvDBGrid>(Form);
    Grid->SetName("Grid1");
    Grid->SetOptions(Grid->Options() + TzvDBGridOptions{egoLoadAllRecords});
    for (const char* Name : {"Pr_id", "Pr_parent", "Pr_name", "Image"})
      Grid->CreateNamedColumn(TzvDBGridColumn::StaticClass(), Form)->SetFieldName(Name);
    Grid->SetKeyField("Pr_id");
    Grid->ColumnByFieldName(By)->SetGroupIndex(0);
    const clock_t CpuStart = clock();
    State.ResumeTiming();
    Grid->SetDataSource(Source);
    State.PauseTiming();
    Cpu = double(clock() - CpuStart) / CLOCKS_PER_SEC;
    Groups = Grid->Count();
    if (Grid->RecordCount() != Rows) State.SkipWithError("not every record loaded");
    Form->Free();
    State.ResumeTiming();
  }
  State.counters["groups"] = Groups;
  State.counters["cpu_ms"] = Cpu * 1e3;
}
BENCHMARK(BM_GridGroupedLoadSample)
    ->ArgsProduct({{50000, 100000, 200000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Regrouping a loaded million from G1000 to G10 then G1000 without reading the table.
void BM_GridSmartRegroup(benchmark::State& State) {
  int Rows = int(State.range(0));
  TGroupGrid G(Rows, {egoSmartReload}, State.range(1) != 0);
  G.Column("G1000")->SetGroupIndex(0);
  G.Grid->SetDataSource(G.Source);
  bool Toggle = false;
  double HeapPerRecord = 0, Regroup = 0, Layout = 0;
  for (auto _ : State) {
    size_t Before = HeapInUse();
    // One group column for another: the smart reload files the record nodes again; the layout that
    // follows (the focus finding its record among the new groups) is timed apart too.
    G.Grid->BeginUpdate();
    G.Grid->BeginGroupUpdate();
    G.Column(Toggle ? "G10" : "G1000")->SetGroupIndex(-1);
    G.Column(Toggle ? "G1000" : "G10")->SetGroupIndex(0);
    auto Start = std::chrono::steady_clock::now();
    G.Grid->EndGroupUpdate();
    Regroup = Since(Start);
    auto Laid = std::chrono::steady_clock::now();
    G.Grid->EndUpdate();
    Layout = Since(Laid);
    Toggle = !Toggle;
    State.PauseTiming();
    int Groups = G.GroupNodes();
    HeapPerRecord = (double(HeapInUse()) - double(Before)) / Rows;
    if (G.Grid->RecordCount() != Rows || Groups > 1000) State.SkipWithError("regroup lost records");
    State.ResumeTiming();
  }
  // Group nodes come and go; the record nodes are neither made nor copied.
  State.counters["heap_change_per_record"] = HeapPerRecord;
  State.counters["regroup_ms"] = Regroup * 1e3;
  State.counters["layout_ms"] = Layout * 1e3;
}
// Arg 1: 1 on a shown form.
BENCHMARK(BM_GridSmartRegroup)->Args({1000000, 0})->Args({1000000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

// Sorting the loaded records by a column through its sort state; arg 1: 0 Amount (integer), 1 G10 (text).
void BM_GridSort(benchmark::State& State) {
  int Rows = int(State.range(0));
  const char* Field = State.range(1) ? "G10" : "Amount";
  TGroupGrid G(Rows);
  G.Grid->SetOptionsEx(G.Grid->OptionsEx() + TzvDBGridOptionsEx{egoAutoSort});
  G.Grid->SetDataSource(G.Source);
  bool Down = false;
  double Left = 0, Layout = 0;
  for (auto _ : State) {
    size_t Before = HeapInUse();
    G.Grid->LayoutSeconds = 0;
    G.Column(Field)->SetSorted(Down ? csDown : csUp);
    State.PauseTiming();
    Layout = G.Grid->LayoutSeconds;
    Left = double(HeapInUse()) - double(Before);
    Down = !Down;
    State.ResumeTiming();
  }
  State.counters["heap_left_bytes"] = Left;
  State.counters["layout_ms"] = Layout * 1e3;
}
BENCHMARK(BM_GridSort)->Args({1000000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// ---- summaries, selection, search and export ----
//
// An in-memory table of four fields: Id (key), Group1000 (1,000 distinct values), Group10 (10) and Amount.
// Each case is timed with and without its feature over the same load, so the counters give what it adds.

TMemDataSet* SummaryTable(TComponent* Owner, int Rows) {
  auto* D = New<TMemDataSet>(Owner);
  D->FieldDefs()->Add("Id", ftInteger);
  D->FieldDefs()->Add("Group1000", ftInteger);
  D->FieldDefs()->Add("Group10", ftInteger);
  D->FieldDefs()->Add("Amount", ftFloat);
  D->Open();
  D->DisableControls();
  TField* F[] = {D->FieldByName("Id"), D->FieldByName("Group1000"), D->FieldByName("Group10"), D->FieldByName("Amount")};
  for (int R = 0; R < Rows; ++R) {
    D->Append();
    F[0]->SetAsInteger(R + 1);
    F[1]->SetAsInteger(int((uint32_t(R) * 2654435761u) % 1000));
    F[2]->SetAsInteger(R % 10);
    F[3]->SetAsFloat((R % 977) * 0.25);
    D->Post();
  }
  D->First();
  D->EnableControls();
  return D;
}

// Seconds of processor time this thread used: the machine is shared, so wall time measures the others too.
double ThreadSeconds() {
  timespec T{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
  return double(T.tv_sec) + double(T.tv_nsec) * 1e-9;
}

// A grid over a table of Rows records on a shown form, loading all of them unless Buffer.
struct TSummaryGrid {
  TForm* Form;
  TMemDataSet* Data;
  TDataSource* Source;
  TzvDBGrid* Grid;
  TSummaryGrid(int Rows, bool Buffer = false) {
    InitializeOnce();
    Form = New<TForm>(Application, 0);
    Data = SummaryTable(Form, Rows);
    Source = New<TDataSource>(Form);
    Form->SetBounds(0, 0, 640, 480);
    Grid = New<TzvDBGrid>(Form);
    Grid->SetName("Grid1");
    Grid->SetAlign(alClient);
    Grid->SetParent(Form);
    TzvDBGridOptions O = DefaultGridOptions + TzvDBGridOptions{egoCanNavigation, egoMultiSelect};
    if (!Buffer) O.Include(egoLoadAllRecords);
    Grid->SetOptions(O);
    for (const char* Name : {"Id", "Group1000", "Group10", "Amount"})
      Grid->CreateNamedColumn(TzvDBGridColumn::StaticClass(), Form)->SetFieldName(Name);
    Grid->SetKeyField("Id");
    Form->Show();
    Application->ProcessMessages();
  }
  ~TSummaryGrid() { Form->Free(); }
  TzvDBTreeListColumn* Column(const char* Name) { return Grid->ColumnByFieldName(Name); }
  // Binds the source (the grid loads) and answers the seconds it took.
  double Load() {
    double Start = ThreadSeconds();
    Source->SetDataSet(Data);
    Grid->SetDataSource(Source);
    Application->ProcessMessages();
    return ThreadSeconds() - Start;
  }
  double Reload() {
    double Start = ThreadSeconds();
    Grid->ReloadAll();
    return ThreadSeconds() - Start;
  }
};

void BM_GridFooterSummaries(benchmark::State& State) {
  int Rows = int(State.range(0));
  TSummaryGrid G(Rows);
  G.Load();
  double Plain = 0, With = 0;
  size_t PlainBytes = 0, WithBytes = 0;
  for (auto _ : State) {
    State.PauseTiming();
    for (const char* Name : {"Id", "Group1000", "Group10", "Amount"}) G.Column(Name)->SetSummaryFooterType(cstNone);
    G.Grid->ClearNodes();
    size_t Before = HeapInUse();
    Plain = G.Reload();
    PlainBytes = HeapInUse() - Before;
    const TzvSummaryType Types[] = {cstCount, cstMax, cstMin, cstSum};
    int I = 0;
    for (const char* Name : {"Id", "Group1000", "Group10", "Amount"}) G.Column(Name)->SetSummaryFooterType(Types[I++]);
    G.Grid->ClearNodes();
    Before = HeapInUse();
    State.ResumeTiming();
    With = G.Reload();
    State.PauseTiming();
    WithBytes = HeapInUse() - Before;
    State.ResumeTiming();
  }
  State.counters["plain_ms"] = Plain * 1e3;
  State.counters["with_footers_ms"] = With * 1e3;
  State.counters["added_pct"] = (With / Plain - 1) * 100;
  State.counters["added_bytes_per_node"] = (double(WithBytes) - double(PlainBytes)) / Rows;
}
BENCHMARK(BM_GridFooterSummaries)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void BM_GridGroupSummaries(benchmark::State& State) {
  int Rows = int(State.range(0));
  TSummaryGrid G(Rows);
  G.Load();
  G.Column("Group1000")->SetGroupIndex(0);
  auto* Totals = static_cast<TzvDBGridSummaryGroup*>(G.Grid->SummaryGroups()->Add());
  Totals->SetName("Totals");
  auto* Sum = static_cast<TzvDBGridSummaryItem*>(Totals->SummaryItems()->Add());
  Sum->SetSummaryField("Amount");
  auto* Count = static_cast<TzvDBGridSummaryItem*>(Totals->SummaryItems()->Add());
  Count->SetSummaryField("Id");
  G.Column("Group1000")->SetSummaryGroupName("Totals");
  double Plain = 0, With = 0;
  size_t PlainBytes = 0, WithBytes = 0, ArrayBytes = 0;
  int Groups = 0;
  for (auto _ : State) {
    State.PauseTiming();
    Sum->SetSummaryType(cstNone);
    Count->SetSummaryType(cstNone);
    G.Grid->ClearNodes();
    size_t Before = HeapInUse();
    Plain = G.Reload();
    PlainBytes = HeapInUse() - Before;
    Sum->SetSummaryType(cstSum);
    Count->SetSummaryType(cstCount);
    G.Grid->ClearNodes();
    Before = HeapInUse();
    State.ResumeTiming();
    With = G.Reload();
    State.PauseTiming();
    WithBytes = HeapInUse() - Before;
    Groups = G.Grid->Count();
    // The summary arrays' heap: what freeing them gives back.
    size_t Held = HeapInUse();
    for (TzvTreeListNode* N : G.Grid->RootNodes()) static_cast<TzvDBGridNode*>(N)->FreeSummaryValues();
    ArrayBytes = Held - HeapInUse();
    State.ResumeTiming();
  }
  State.counters["grouped_ms"] = Plain * 1e3;
  State.counters["with_summaries_ms"] = With * 1e3;
  State.counters["added_pct"] = (With / Plain - 1) * 100;
  State.counters["group_nodes"] = Groups;
  State.counters["added_bytes_per_record"] = (double(WithBytes) - double(PlainBytes)) / Rows;
  State.counters["bytes_per_item_per_group"] = double(ArrayBytes) / Groups / 2;
}
BENCHMARK(BM_GridGroupSummaries)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void BM_GridDatasetSearch(benchmark::State& State) {
  int Rows = int(State.range(0));
  TSummaryGrid G(Rows, true);
  G.Load();
  size_t Kept = 0;
  for (auto _ : State) {
    TzvTreeListNode* Node = nullptr;
    size_t Before = HeapInUse();
    bool Found = G.Grid->FindNodeByText(0, "x", 0, Node);
    State.PauseTiming();
    Kept = HeapInUse() - Before;
    if (Found || G.Data->FieldByName("Id")->AsInteger() != 1) State.SkipWithError("the search moved");
    State.ResumeTiming();
  }
  State.counters["kept_bytes"] = double(Kept);
}
BENCHMARK(BM_GridDatasetSearch)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

void BM_GridSelectByBookmark(benchmark::State& State) {
  int Rows = int(State.range(0));
  TSummaryGrid G(Rows * 2, true);
  G.Load();
  size_t Bytes = 0;
  double JumpMs = 0, CpuMs = 0;
  for (auto _ : State) {
    G.Grid->ClearSelection();
    G.Data->First();
    // The records to select, one every other, reached by bookmark as a user's Ctrl+clicks would be.
    std::vector<std::string> Marks;
    for (int I = 0; I < Rows; ++I, G.Data->MoveBy(2)) Marks.push_back(G.Data->Bookmark());
    G.Data->First();
    size_t Before = HeapInUse();
    // Only the selecting is timed, call by call; the dataset's jumps to the records are counted apart.
    double Selecting = 0, Jumps = 0, Cpu = 0;
    for (const std::string& B : Marks) {
      auto Jump = std::chrono::steady_clock::now();
      G.Data->SetBookmark(B);
      Jumps += Since(Jump);
      double CpuStart = ThreadSeconds();
      auto Select = std::chrono::steady_clock::now();
      G.Grid->SetNodeSelected(G.Grid->Items(G.Grid->DataLink()->ActiveRecord()), true);
      Selecting += Since(Select);
      Cpu += ThreadSeconds() - CpuStart;
    }
    State.SetIterationTime(Selecting);
    JumpMs = Jumps * 1e3;
    Bytes = HeapInUse() - Before;
    // Less what reading the processor clock costs, as often.
    double Empty = 0;
    for (size_t I = 0; I < Marks.size(); ++I) {
      double CpuStart = ThreadSeconds();
      Empty += ThreadSeconds() - CpuStart;
    }
    CpuMs = (Cpu - Empty) * 1e3;
    if (G.Grid->GetSelectedCount() != Rows) State.SkipWithError("not every record selected");
  }
  State.counters["bytes_per_entry"] = double(Bytes) / Rows;
  State.counters["bookmark_length"] = double(G.Data->Bookmark().size());
  State.counters["beyond_bookmark"] = double(Bytes) / Rows - double(G.Data->Bookmark().size());
  State.counters["selecting_cpu_ms"] = CpuMs;
  State.counters["dataset_jumps_ms"] = JumpMs;
}
BENCHMARK(BM_GridSelectByBookmark)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseManualTime();

// A refresh of 100,000 loaded records that keeps a selection of one in 10 or one in 2 (the second argument),
// by bookmark (first argument 1) or by key (0): the nodes are freed and the selection restored record by
// record from the saved one.
void BM_GridRefreshKeepsSelection(benchmark::State& State) {
  const int Rows = 100000, Selected = int(State.range(1));
  TSummaryGrid G(Rows);
  G.Grid->SetUseBookmarks(State.range(0) != 0);
  G.Load();
  {
    TzvTreeListNode* Node = G.Grid->GetFirstNode();
    for (int I = 0; Node; ++I, Node = Node->GetNext())
      if (I % (Rows / Selected) == 0) {
        G.Grid->SetFocusedNode(Node, 0, false);
        G.Grid->SetNodeSelected(Node, true);
      }
  }
  if (G.Grid->GetSelectedCount() != Selected) State.SkipWithError("the selection was not made");
  double Cpu = 0;
  for (auto _ : State) {
    auto Start = std::chrono::steady_clock::now();
    double CpuStart = ThreadSeconds();
    G.Grid->RefreshAll();
    Cpu = ThreadSeconds() - CpuStart;
    State.SetIterationTime(Since(Start));
    if (G.Grid->GetSelectedCount() != Selected) State.SkipWithError("the refresh lost selected records");
  }
  State.counters["cpu_ms"] = Cpu * 1e3;
}
BENCHMARK(BM_GridRefreshKeepsSelection)
    ->Args({1, 10000})
    ->Args({1, 50000})
    ->Args({0, 10000})
    ->Args({0, 50000})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseManualTime();

void BM_GridExportBuffer(benchmark::State& State) {
  int Rows = int(State.range(0));
  TSummaryGrid G(Rows, true);
  // A fifth column: Amount twice.
  G.Grid->CreateNamedColumn(TzvDBGridColumn::StaticClass(), G.Form)->SetFieldName("Amount");
  G.Load();
  size_t Bytes = 0, Chars = 0;
  for (auto _ : State) {
    auto* Lines = New<TStringList>();
    size_t Before = HeapInUse();
    G.Grid->SaveAllToStrings(Lines);
    State.PauseTiming();
    Bytes = HeapInUse() - Before;
    Chars = 0;
    for (int I = 0; I < Lines->Count(); ++I) Chars += Lines->Strings(I).size();
    if (Lines->Count() != Rows + 1) State.SkipWithError("not every record exported");
    Lines->Free();
    State.ResumeTiming();
  }
  State.counters["bytes_per_line_beyond_text"] = (double(Bytes) - double(Chars)) / (Rows + 1);
}
BENCHMARK(BM_GridExportBuffer)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

// ---- layout storage ----
//
// A layout of 5 bands and 200 columns (2,029 values in 206 sections) saved to and loaded from an INI file
// and the registry store, in a settings folder made under the temporary folder (fsync included), and of 400
// and 800 columns, as doubling the columns should at most double the time; then the
// same kind of load into a grid over 100,000 records, without and with a change of grouping. Counters:
// heap_kept_bytes (the heap in use after a load minus before it, the grid's state being the same size),
// normalising_changes (column changes that normalised the header rows), reloads (OnReloadGroupList).

namespace {

// Counts the column changes, those that normalised the header rows, and the passes moving every node's cells.
class TLayoutBenchGrid : public TzvDBGrid {
  ZV_CLASS(TLayoutBenchGrid, TzvDBGrid)
  using TzvDBGrid::TzvDBGrid;
  int Changes = 0, Normalising = 0, Reloads = 0, CellPasses = 0;
  void ColumnChanged(TzvTreeListColumn* Column) override {
    ++Changes;
    if (NormalizeLockCount() == 0 && !ComponentState().Contains(csLoading)) ++Normalising;
    TzvDBGrid::ColumnChanged(Column);
  }
  void MoveNodeTexts(int FromIndex, int ToIndex) override {
    ++CellPasses;
    TzvDBGrid::MoveNodeTexts(FromIndex, ToIndex);
  }
  void ResetCounts() { Changes = Normalising = Reloads = CellPasses = 0; }
};

// The settings folder of the layout benchmarks, removed at exit.
struct TLayoutFolder {
  std::string Path;
  TLayoutFolder() {
    std::string Template = (std::filesystem::temp_directory_path() / "zvgrid-layout-XXXXXX").string();
    if (!mkdtemp(Template.data())) throw std::runtime_error("no temporary folder");
    Path = Template;
    zv::settings::SetSettingsFolder(Path);
  }
  ~TLayoutFolder() {
    zv::settings::SetSettingsFolder("");
    std::error_code Ignored;
    std::filesystem::remove_all(Path, Ignored);
  }
};
void UseLayoutFolder() { static TLayoutFolder Folder; }

// A grid of Bands bands with ColumnsPerBand columns each, in two header rows, multi-sorting.
struct TLayoutBench {
  TForm* Form;
  TLayoutBenchGrid* Grid;
  TLayoutBench(int Bands, int ColumnsPerBand) {
    InitializeOnce();
    UseLayoutFolder();
    Form = New<TForm>(Application, 0);
    Form->SetName("LayoutForm");
    Grid = New<TLayoutBenchGrid>(Form);
    Grid->SetName("Grid1");
    Grid->SetParent(Form);
    Grid->SetOptionsEx(Grid->OptionsEx() + TzvDBGridOptionsEx{egoMultiSort});
    Grid->BeginUpdate();
    Grid->SetDefaultLayout(false);
    while (Grid->Bands()->Count() < Bands) Grid->Bands()->Add();
    Grid->SetHeaderPanelRowCount(2);
    for (int B = 0; B < Bands; ++B)
      for (int I = 0; I < ColumnsPerBand; ++I) {
        TzvDBTreeListColumn* C = Grid->CreateNamedColumn(TzvDBGridColumn::StaticClass(), Form);
        C->SetBandIndex(B);
        C->SetRowIndex(I % 2);
      }
    Grid->EndUpdate();
  }
  ~TLayoutBench() { Form->Free(); }
  // What a user might leave: bands reversed and resized, every column resized, the order reversed, some
  // hidden, some moved between rows, a few sorted.
  void Change() {
    TUpdateScope<TCustomzvTreeList> Update(Grid);
    for (int B = 0; B < Grid->Bands()->Count(); ++B) {
      Grid->Bands()->Items(B)->SetWidth(200 + 10 * B);
      Grid->Bands()->Items(B)->SetIndex(0);
    }
    const int N = Grid->ColumnCount();
    for (int I = 0; I < N; ++I) {
      TzvTreeListColumn* C = Grid->Columns(I);
      C->SetWidth(40 + I % 50);
      if (I % 7 == 3) C->SetVisible(false);
      if (I % 5 == 1) C->SetRowIndex(1 - C->RowIndex());
      if (I % 50 == 10) C->SetSorted(I % 100 ? csUp : csDown);
    }
    for (int I = 0; I < N; ++I) Grid->Columns(N - 1)->SetIndex(I);
  }
};

// Saves the changed layout as Changed and the first one as Fresh, in the INI file or the registry.
void SaveBothLayouts(TLayoutBench& B, bool Registry) {
  auto Save = [&](const std::string& Name) {
    if (Registry)
      B.Grid->SaveToRegistry("Software\\Bench\\" + Name);
    else
      B.Grid->SaveToIniFile(Name + ".ini");
  };
  Save("Fresh");
  B.Change();
  Save("Changed");
}

void LoadLayoutNamed(TCustomzvDBGrid* Grid, const std::string& Name, bool Registry) {
  if (Registry)
    Grid->LoadFromRegistry("Software\\Bench\\" + Name);
  else
    Grid->LoadFromIniFile(Name + ".ini");
}

void BM_GridLayoutSave(benchmark::State& State) {
  const bool Registry = State.range(0) != 0;
  TLayoutBench B(5, int(State.range(1)) / 5);
  B.Change();
  for (auto _ : State) {
    if (Registry)
      B.Grid->SaveToRegistry("Software\\Bench\\Saved");
    else
      B.Grid->SaveToIniFile("saved.ini");
  }
  std::error_code Ignored;
  State.counters["file_bytes"] = double(std::filesystem::file_size(
      Registry ? zv::settings::RegistryStorePath() : zv::settings::IniFilePath("saved.ini"), Ignored));
}
BENCHMARK(BM_GridLayoutSave)
    ->ArgNames({"registry", "columns"})
    ->Args({0, 200})->Args({0, 400})->Args({0, 800})->Args({1, 200})->Args({1, 400})->Args({1, 800})
    ->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_GridLayoutLoad(benchmark::State& State) {
  const bool Registry = State.range(0) != 0;
  TLayoutBench B(5, int(State.range(1)) / 5);
  SaveBothLayouts(B, Registry);
  double Kept = 0;
  for (auto _ : State) {
    State.PauseTiming();
    LoadLayoutNamed(B.Grid, "Fresh", Registry);
    B.Grid->ResetCounts();
    size_t Before = HeapInUse();
    State.ResumeTiming();
    LoadLayoutNamed(B.Grid, "Changed", Registry);
    State.PauseTiming();
    Kept = double(HeapInUse()) - double(Before);
    State.ResumeTiming();
  }
  State.counters["heap_kept_bytes"] = Kept;
  State.counters["column_changes"] = B.Grid->Changes;
  State.counters["normalising_changes"] = B.Grid->Normalising;
}
BENCHMARK(BM_GridLayoutLoad)
    ->ArgNames({"registry", "columns"})
    ->Args({0, 200})->Args({0, 400})->Args({0, 800})->Args({1, 200})->Args({1, 400})->Args({1, 800})
    ->Unit(benchmark::kMillisecond)->Iterations(20);

// A shown grid over Rows records of the generated table, loading all of them, two bands of two columns.
struct TLayoutShownGrid {
  TForm* Form;
  TTable* Data;
  TLayoutBenchGrid* Grid;
  explicit TLayoutShownGrid(int Rows) {
    InitializeOnce();
    UseLayoutFolder();
    Form = New<TForm>(Application, 0);
    Form->SetName("RecordsForm");
    Form->SetBounds(0, 0, 1024, 768);
    Data = New<TTable>(Form);
    Data->SetDatabaseName(TableFolder(Rows));
    Data->SetTableName("Data");
    auto* Source = New<TDataSource>(Form);
    Source->SetDataSet(Data);
    Grid = New<TLayoutBenchGrid>(Form);
    Grid->SetName("Grid1");
    Grid->SetAlign(alClient);
    Grid->SetParent(Form);
    Grid->SetOptions(DefaultGridOptions + TzvDBGridOptions{egoLoadAllRecords});
    Grid->SetOptionsEx(Grid->OptionsEx() + TzvDBGridOptionsEx{egoMultiSort});
    Grid->SetDefaultLayout(false);
    Grid->Bands()->Add();
    const std::pair<const char*, int> Columns[] = {{"Pr_id", 0}, {"Pr_name", 0}, {"Pr_parent", 1}, {"Image", 1}};
    for (auto [Name, Band] : Columns) {
      TzvDBTreeListColumn* C = Grid->CreateNamedColumn(TzvDBGridColumn::StaticClass(), Form);
      C->SetFieldName(Name);
      C->SetBandIndex(Band);
    }
    Grid->SetKeyField("Pr_id");
    Grid->SetDataSource(Source);
    Grid->OnReloadGroupList = [this](TObject*) { ++Grid->Reloads; };
    Form->Show();
    Data->Open();
    Application->ProcessMessages();
  }
  ~TLayoutShownGrid() { Form->Free(); }
  TzvDBTreeListColumn* Column(const char* Field) { return Grid->ColumnByFieldName(Field); }
};

// Loads a layout into the grid over 100,000 records: a column widened and the bands swapped, with its
// records grouped by Pr_parent (grouping 1) and with a column moved as well: the last to the front (move 1)
// or the first to the end (move 2). cell_passes: the passes that carried every node's cells with a column.
void BM_GridLayoutLoadRecords(benchmark::State& State) {
  const bool Grouping = State.range(0) != 0;
  const int64_t Move = State.range(1);
  TLayoutShownGrid G(100000);
  G.Grid->SaveToIniFile("records-fresh.ini");
  {
    TUpdateScope<TCustomzvTreeList> Update(G.Grid);
    G.Column("Pr_name")->SetWidth(180);
    if (Move == 1) G.Column("Image")->SetIndex(0);
    if (Move == 2) G.Column("Pr_id")->SetIndex(3);
    G.Grid->Bands()->Items(1)->SetIndex(0);
    if (Grouping) G.Column("Pr_parent")->SetGroupIndex(0);
  }
  G.Grid->SaveToIniFile("records-changed.ini");
  G.Grid->LoadFromIniFile("records-fresh.ini");
  if (G.Grid->GroupColumnCount() != 0) State.SkipWithError("the fresh layout left a group");
  for (auto _ : State) {
    State.PauseTiming();
    G.Grid->LoadFromIniFile("records-fresh.ini");
    Application->ProcessMessages();
    G.Grid->ResetCounts();
    State.ResumeTiming();
    G.Grid->LoadFromIniFile("records-changed.ini");
  }
  State.counters["column_changes"] = G.Grid->Changes;
  State.counters["normalising_changes"] = G.Grid->Normalising;
  State.counters["reloads"] = G.Grid->Reloads;
  State.counters["cell_passes"] = G.Grid->CellPasses;
  State.counters["groups"] = G.Grid->GroupColumnCount();
  State.counters["roots"] = G.Grid->Count();
}
BENCHMARK(BM_GridLayoutLoadRecords)
    ->ArgNames({"grouping", "move"})
    ->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({0, 2})
    ->Unit(benchmark::kMillisecond)->Iterations(5);

// The grouped load-all the layout's grouping is measured against: the same grid grouped by Pr_parent
// through the column's GroupIndex, one reload.
void BM_GridLayoutGroupingBaseline(benchmark::State& State) {
  TLayoutShownGrid G(100000);
  for (auto _ : State) {
    State.PauseTiming();
    G.Column("Pr_parent")->SetGroupIndex(-1);
    Application->ProcessMessages();
    G.Grid->ResetCounts();
    State.ResumeTiming();
    G.Column("Pr_parent")->SetGroupIndex(0);
  }
  State.counters["reloads"] = G.Grid->Reloads;
  State.counters["roots"] = G.Grid->Count();
}
BENCHMARK(BM_GridLayoutGroupingBaseline)->Unit(benchmark::kMillisecond)->Iterations(5);

double MedianOf(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  return Values.empty() ? 0 : Values[Values.size() / 2];
}

// The load that groups against the grouping alone (the column's GroupIndex), on one grid, interleaved in
// rounds whose order alternates so that a busy machine weighs on both alike; each starts from the first
// layout, ungrouped. Arg: the group column, 0 Pr_parent (about half as many groups as records), 1 Image
// (three groups). The iteration time is the load's; counters (medians of the rounds, wall and thread CPU):
// load_ms, grouping_ms and added_ms, the difference within each round.
void BM_GridLayoutGroupingAdded(benchmark::State& State) {
  const char* Field = State.range(0) ? "Image" : "Pr_parent";
  TLayoutShownGrid G(100000);
  G.Grid->SaveToIniFile("added-fresh.ini");
  {
    TUpdateScope<TCustomzvTreeList> Update(G.Grid);
    G.Column("Pr_name")->SetWidth(180);
    G.Grid->Bands()->Items(1)->SetIndex(0);
    G.Column(Field)->SetGroupIndex(0);
  }
  G.Grid->SaveToIniFile("added-grouped.ini");
  std::vector<double> Load, Grouping, Added, LoadCpu, GroupingCpu, AddedCpu;
  bool LoadFirst = true;
  for (auto _ : State) {
    double Wall[2] = {}, Cpu[2] = {};
    for (int Step = 0; Step < 2; ++Step) {
      const int Which = (Step == 0) == LoadFirst ? 0 : 1;
      G.Grid->LoadFromIniFile("added-fresh.ini");
      Application->ProcessMessages();
      G.Grid->ResetCounts();
      const auto Start = std::chrono::steady_clock::now();
      const double StartCpu = ThreadSeconds();
      if (Which == 0)
        G.Grid->LoadFromIniFile("added-grouped.ini");
      else
        G.Column(Field)->SetGroupIndex(0);
      Wall[Which] = Since(Start);
      Cpu[Which] = ThreadSeconds() - StartCpu;
      if (G.Grid->Reloads != 1 || G.Grid->GroupColumnCount() != 1) State.SkipWithError("not one reload into one group");
    }
    State.SetIterationTime(Wall[0]);
    Load.push_back(Wall[0] * 1e3), Grouping.push_back(Wall[1] * 1e3), Added.push_back((Wall[0] - Wall[1]) * 1e3);
    LoadCpu.push_back(Cpu[0] * 1e3), GroupingCpu.push_back(Cpu[1] * 1e3), AddedCpu.push_back((Cpu[0] - Cpu[1]) * 1e3);
    LoadFirst = !LoadFirst;
  }
  State.counters["load_ms"] = MedianOf(Load);
  State.counters["grouping_ms"] = MedianOf(Grouping);
  State.counters["added_ms"] = MedianOf(Added);
  State.counters["load_cpu_ms"] = MedianOf(LoadCpu);
  State.counters["grouping_cpu_ms"] = MedianOf(GroupingCpu);
  State.counters["added_cpu_ms"] = MedianOf(AddedCpu);
  State.counters["roots"] = G.Grid->Count();
}
BENCHMARK(BM_GridLayoutGroupingAdded)
    ->ArgName("image")
    ->Arg(0)->Arg(1)
    ->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// ---- editing, inserting and deleting records ----

// A grid that counts its reloads and lets the benchmark fill the selection by bookmark.
class TCountingGrid : public TzvDBGrid {
  ZV_CLASS(TCountingGrid, TzvDBGrid)
  using TzvDBGrid::TzvDBGrid;
  using TzvDBGrid::AddSelectionEntry;
  int Reloads = 0;
  void LoadAllRecords(TList* ReuseList) override {
    ++Reloads;
    TzvDBGrid::LoadAllRecords(ReuseList);
  }
};

// A shown grid reading every record of its own fresh copy of a Rows-record table (deletes change it).
struct TEditedGrid {
  std::string Folder;
  TForm* Form = nullptr;
  TTable* Data = nullptr;
  TCountingGrid* Grid = nullptr;
  size_t HeapBeforeGrid = 0;
  explicit TEditedGrid(int Rows) {
    InitializeOnce();
    std::string Template = (std::filesystem::temp_directory_path() / "zvgrid3-XXXXXX").string();
    if (!mkdtemp(Template.data())) throw std::runtime_error("no temporary folder");
    Folder = Template;
    TParadoxStore::CreateTable(Folder, "Data", SampleTableFields(), 1, RandomTreeRows(size_t(Rows)));
    Form = New<TForm>(Application, 0);
    Form->SetBounds(0, 0, 1024, 768);
    Data = New<TTable>(Form);
    Data->SetDatabaseName(Folder);
    Data->SetTableName("Data");
    auto* Source = New<TDataSource>(Form);
    Source->SetDataSet(Data);
    Grid = New<TCountingGrid>(Form);
    Grid->SetName("Grid1");
    Grid->SetAlign(alClient);
    Grid->SetParent(Form);
    Grid->SetOptions(DefaultGridOptions + TzvDBGridOptions{egoCanNavigation, egoLoadAllRecords, egoCanAppend} -
                     TzvDBGridOptions{egoImmediateEditor});
    for (const char* Name : {"Pr_id", "Pr_parent", "Pr_name", "Image"})
      Grid->CreateNamedColumn(TzvDBGridColumn::StaticClass(), Form)->SetFieldName(Name);
    Grid->SetKeyField("Pr_id");
    Form->Show();
    Application->ProcessMessages();
    HeapBeforeGrid = HeapInUse();
    Grid->SetDataSource(Source);
    Data->Open();
    Grid->SetFocus();
    UpdateWindow(Grid->Handle());
    Application->ProcessMessages();
  }
  ~TEditedGrid() {
    Form->Free();
    std::error_code Ignored;
    std::filesystem::remove_all(Folder, Ignored);
  }
  void Key(UINT VirtKey, UINT Modifiers = 0) {
    THeadless::KeyPress(VirtKey, Modifiers);
    Application->ProcessMessages();
  }
  void Paint() {
    UpdateWindow(Grid->Handle());
    Application->ProcessMessages();
  }
};

constexpr int EditRows = 100000;

// Ctrl+Delete over 10,000 scattered entries by bookmark, answered OK, to the reloaded and repainted grid.
void BM_GridCtrlDeleteSelection(benchmark::State& State) {
  int Reloads = 0, Left = 0;
  double BytesPerNodeBefore = 0, BytesPerNodeAfter = 0, TableKept = 0, GridKept = 0;
  for (auto _ : State) {
    State.PauseTiming();
    TEditedGrid G(EditRows);
    BytesPerNodeBefore = (double(HeapInUse()) - double(G.HeapBeforeGrid)) / EditRows;
    G.Data->DisableControls();
    for (int Key = 5; Key <= EditRows; Key += EditRows / 10000) {
      G.Data->Locate("Pr_id", Key, {});
      G.Grid->AddSelectionEntry(G.Data->Bookmark(), G.Grid->FindKeyNode(Key));
    }
    G.Data->First();
    G.Data->EnableControls();
    G.Paint();
    G.Grid->Reloads = 0;
    SetMessageDialogResponder([](const TMessageDialogInfo&) { return mrOk; });
    State.ResumeTiming();
    G.Key(VK_DELETE, THeadless::Ctrl);
    G.Paint();
    State.PauseTiming();
    SetMessageDialogResponder({});
    Reloads = G.Grid->Reloads;
    Left = G.Grid->Count();
    double After = double(HeapInUse());
    BytesPerNodeAfter = (After - double(G.HeapBeforeGrid)) / std::max(Left, 1);
    if (Left != EditRows - 10000) State.SkipWithError("not every entry deleted");
    // What stays beyond a fresh start on the remaining records: the table's part (reopened) and the
    // grid's (its records loaded again).
    TDataSource* Source = G.Grid->DataSource();
    G.Grid->SetDataSource(nullptr);
    G.Paint();
    double TableAfter = double(HeapInUse());
    G.Data->Close();
    G.Data->Open();
    double TableFresh = double(HeapInUse());
    G.Grid->SetDataSource(Source);
    G.Paint();
    double Fresh = double(HeapInUse());
    TableKept = TableAfter - TableFresh;
    GridKept = (After - TableAfter) - (Fresh - TableFresh);
    State.ResumeTiming();
  }
  State.counters["reloads"] = Reloads;
  State.counters["nodes_left"] = Left;
  State.counters["grid_bytes_per_node_before"] = BytesPerNodeBefore;
  State.counters["grid_bytes_per_node_after"] = BytesPerNodeAfter;
  State.counters["grid_kept_bytes"] = GridKept;
  State.counters["table_kept_bytes"] = TableKept;
}
BENCHMARK(BM_GridCtrlDeleteSelection)->Unit(benchmark::kMillisecond)->Iterations(1);

// A cell typed into and Enter pressed in load-all mode, then the post: the dataset's change reloads
// every row (no smart refresh), and the grid repaints. The argument is the edited record's position.
void BM_GridCellEditPosted(benchmark::State& State) {
  TEditedGrid G(EditRows);
  G.Data->MoveBy(int(State.range(0)));
  G.Grid->SetFocusedColumn(2);
  G.Paint();
  size_t Before = 0;
  int64_t Edits = 0;
  int Reloads = 0;
  double EnterMs = 0, PostMs = 0;
  for (auto _ : State) {
    State.PauseTiming();
    G.Key(VK_F2);
    THeadless::TypeText(Edits % 2 ? "a" : "b");
    Application->ProcessMessages();
    G.Grid->Reloads = 0;
    // The first edit's post settles the heap's own caches; later ones are measured against it.
    if (Edits == 1) Before = HeapInUse();
    State.ResumeTiming();
    auto T0 = std::chrono::steady_clock::now();
    G.Key(VK_RETURN);
    auto T1 = std::chrono::steady_clock::now();
    G.Data->Post();
    auto T2 = std::chrono::steady_clock::now();
    G.Paint();
    State.PauseTiming();
    EnterMs += std::chrono::duration<double>(T1 - T0).count() * 1e3;
    PostMs += std::chrono::duration<double>(T2 - T1).count() * 1e3;
    Reloads = G.Grid->Reloads;
    ++Edits;
    State.ResumeTiming();
  }
  State.counters["reloads_per_post"] = Reloads;
  State.counters["enter_ms"] = EnterMs / double(Edits);
  State.counters["post_ms"] = PostMs / double(Edits);
  State.counters["heap_change_pct"] = Before ? (double(HeapInUse()) - double(Before)) * 100.0 / double(Before) : 0;
  State.counters["posted_ok"] = G.Data->State() == dsBrowse;
}
BENCHMARK(BM_GridCellEditPosted)->Arg(0)->Arg(EditRows / 2)->Unit(benchmark::kMillisecond)->Iterations(6);

// Insert in load-all mode to the editor shown on the new row.
void BM_GridInsertToEditor(benchmark::State& State) {
  TEditedGrid G(EditRows);
  G.Data->MoveBy(EditRows / 2);
  G.Paint();
  long long HeapChange = 0;
  int Reloads = 0;
  bool Editing = true;
  for (auto _ : State) {
    State.PauseTiming();
    G.Grid->Reloads = 0;
    size_t Before = HeapInUse();
    State.ResumeTiming();
    G.Key(VK_INSERT);
    G.Paint();
    State.PauseTiming();
    Editing = Editing && G.Grid->State() == tlsEditing && G.Data->State() == dsInsert;
    Reloads = std::max(Reloads, G.Grid->Reloads);
    HeapChange = std::max(HeapChange, (long long)HeapInUse() - (long long)Before);
    G.Key(VK_ESCAPE);
    G.Key(VK_ESCAPE);
    State.ResumeTiming();
  }
  State.counters["reloads"] = Reloads;
  State.counters["heap_change_bytes"] = double(HeapChange);
  State.counters["editor_on_new_row"] = Editing;
}
BENCHMARK(BM_GridInsertToEditor)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

// ---- the column kinds ----
//
// One 1024 x 768 screen of 30 rows in a column of each kind (no pictures), painted again: at most 25 ms,
// nothing kept, every GDI object back. 30 graphic cells holding 64 x 64 BMP pictures, decoded for the
// paint: at most 10 ms, no allocation kept.

namespace {

struct TKindsScreen {
  TForm* Form = nullptr;
  TMemDataSet* Data = nullptr;
  TzvDBGrid* Grid = nullptr;
  explicit TKindsScreen(bool Pictures) {
    InitializeOnce();
    Form = New<TForm>(Application, 0);
    Form->SetBounds(0, 0, 1024, 768);
    Data = New<TMemDataSet>(Form);
    const std::pair<const char*, TFieldType> Fields[] = {
        {"Id", ftInteger},   {"Text", ftString},  {"Day", ftDate},     {"Flag", ftBoolean}, {"Kind", ftInteger},
        {"Count", ftInteger}, {"Price", ftCurrency}, {"Amount", ftFloat}, {"Notes", ftMemo},  {"Clock", ftTime},
        {"Picture", ftGraphic}};
    for (auto [Name, Type] : Fields) Data->FieldDefs()->Add(Name, Type, Type == ftString ? 30 : 0);
    Data->Open();
    std::string Bmp;
    if (Pictures) {
      auto* B = New<TBitmap>();
      B->SetSize(64, 64);
      B->Canvas()->Brush()->SetColor(clRed);
      B->Canvas()->FillRect({0, 0, 64, 64});
      B->Canvas()->Brush()->SetColor(clBlue);
      B->Canvas()->Ellipse(8, 8, 56, 56);
      TStringStream S;
      B->SaveToStream(&S);
      B->Free();
      Bmp = S.DataString();
    }
    for (int R = 1; R <= 30; ++R) {
      Data->Append();
      Data->FieldByName("Id")->SetAsInteger(R);
      Data->FieldByName("Text")->SetAsString("row " + std::to_string(R));
      Data->FieldByName("Day")->SetAsDateTime(EncodeDate(2003, 2, R % 28 + 1));
      Data->FieldByName("Flag")->SetAsBoolean(R % 3 == 0);
      Data->FieldByName("Kind")->SetAsInteger(R % 3);
      Data->FieldByName("Count")->SetAsInteger(R * 7);
      Data->FieldByName("Price")->SetAsFloat(R * 1.25);
      Data->FieldByName("Amount")->SetAsFloat(R / 3.0);
      Data->FieldByName("Notes")->SetAsString(R % 2 ? "notes" : "");
      Data->FieldByName("Clock")->SetAsDateTime(EncodeTime(R % 24, 0, 0, 0));
      if (Pictures) Data->FieldByName("Picture")->SetAsString(Bmp);
      Data->Post();
    }
    auto* Source = New<TDataSource>(Form);
    Source->SetDataSet(Data);
    Grid = New<TzvDBGrid>(Form);
    Grid->SetAlign(alClient);
    Grid->SetParent(Form);
    Grid->SetOptions(DefaultGridOptions + TzvDBGridOptions{egoLoadAllRecords});
    Grid->SetOptionsEx(Grid->OptionsEx() + TzvDBGridOptionsEx{egoShowButtonAlways});
    auto Add = [&](TClass Class, const char* Field) {
      auto* C = Grid->CreateNamedColumn(Class, Form);
      C->SetFieldName(Field);
      C->SetWidth(Pictures ? 70 : 64);
      if (auto* D = dynamic_cast<TzvDBTreeListDropDownColumn*>(C)) D->SetShowButtonStyle(sbAlways);
      return C;
    };
    if (Pictures) {
      // Eleven rows of 66 pixels fill the screen: three columns give the 30-odd cells.
      Grid->SetDefaultRowHeight(66);
      for (int I = 0; I < 3; ++I) Add(TzvDBGridGraphicColumn::StaticClass(), "Picture");
    } else {
      Add(TzvDBGridMaskColumn::StaticClass(), "Text");
      Add(TzvDBGridButtonColumn::StaticClass(), "Text");
      Add(TzvDBGridDateColumn::StaticClass(), "Day");
      Add(TzvDBGridCheckColumn::StaticClass(), "Flag");
      auto* Image = static_cast<TzvDBGridImageColumn*>(Add(TzvDBGridImageColumn::StaticClass(), "Kind"));
      Image->Values()->SetCommaText("0,1,2");
      Image->Descriptions()->SetCommaText("zero,one,two");
      Image->SetShowDescription(true);
      Add(TzvDBGridSpinColumn::StaticClass(), "Count");
      Add(TzvDBGridLookupColumn::StaticClass(), "Text");
      Add(TzvDBGridPickColumn::StaticClass(), "Text");
      Add(TzvDBGridCalcColumn::StaticClass(), "Amount");
      Add(TzvDBGridBlobColumn::StaticClass(), "Notes");
      Add(TzvDBGridHyperLinkColumn::StaticClass(), "Text");
      Add(TzvDBGridTimeColumn::StaticClass(), "Clock");
      Add(TzvDBGridCurrencyColumn::StaticClass(), "Price");
      Add(TzvDBGridMemoColumn::StaticClass(), "Notes");
      Add(TzvDBGridGraphicColumn::StaticClass(), "Picture");
    }
    Grid->SetKeyField("Id");
    Grid->SetDataSource(Source);
    Form->Show();
    Application->ProcessMessages();
  }
  ~TKindsScreen() { Form->Free(); }
  void Paint() {
    Grid->Invalidate();
    UpdateWindow(Grid->Handle());
  }
};

// The heap in use without the chunks freed into this thread's cache, which the allocator counts as in use:
// a paint that frees what it made can leave more or fewer of them there. Every cached chunk is taken out
// (seven of each small size, the cache's depth), and what was taken is not counted.
size_t HeapInUseUncached() {
  // Chunks of 32 to 1040 bytes in steps of 16, as requests of 8 less.
  constexpr size_t CacheDepth = 7, SmallestChunk = 32, LargestChunk = 1040;
  std::vector<void*> Taken;
  Taken.reserve(CacheDepth * ((LargestChunk - SmallestChunk) / 16 + 1));
  size_t TakenBytes = 0;
  for (size_t Chunk = SmallestChunk; Chunk <= LargestChunk; Chunk += 16)
    for (size_t I = 0; I < CacheDepth; ++I) {
      void* P = malloc(Chunk - sizeof(size_t));
      TakenBytes += malloc_usable_size(P) + sizeof(size_t);
      Taken.push_back(P);
    }
  const size_t InUse = HeapInUse() - TakenBytes;
  for (void* P : Taken) free(P);
  return InUse;
}

void BM_GridKindsScreenPaint(benchmark::State& State) {
  TKindsScreen S(State.range(0) != 0);
  // The first paints make what painting keeps: the work bitmap, brushes, and each font's table of plain
  // characters, which the text measurer reads once the font has measured 100 texts (one table a font).
  // Five screens take every font of this one past that, the underlined link font too.
  for (int I = 0; I < 5; ++I) S.Paint();
  const size_t Heap = HeapInUseUncached();
  const int Objects = GdiObjectCount();
  // A paint that keeps anything grows the heap paint after paint; the cache's stashing still moves a few
  // chunks in and out, so the growth counted is the least after any of the last ten paints.
  double Kept = 0;
  int Painted = 0;
  for (auto _ : State) {
    S.Paint();
    State.PauseTiming();
    const double Growth = double(HeapInUseUncached()) - double(Heap);
    const int Last = int(++Painted - State.max_iterations) + 10;  // 1 .. 10 for the last ten
    if (Last == 1 || (Last > 1 && Growth < Kept)) Kept = Growth;
    State.ResumeTiming();
  }
  State.counters["heap_kept_B"] = Kept;
  State.counters["gdi_objects_left"] = GdiObjectCount() - Objects;
  State.SetLabel(State.range(0) ? "graphic cells of 64 x 64 BMP pictures" : "30 rows x 15 kinds");
}
BENCHMARK(BM_GridKindsScreenPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
