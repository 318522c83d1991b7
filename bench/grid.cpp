// The grid's record nodes over the sample tool's table: one root per record filled from it (the texts,
// typed values and key of four columns), all inside one update bracket, against the bare reading of the
// same fields; and the heap a record node takes.
//
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians. Counters:
// ns_per_record_beyond_reading (the fill minus the bare read, per record) in the fill benchmark's output;
// bytes_per_node and its parts (node, cells, texts) from the heap in use.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdlib.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "grid/zvDBGrid.h"
#include "platform/base/LargePages.h"
#include "platform/base/Modules.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Table.h"
#include "platform/db/paradox/ParadoxStore.h"
#include "platform/db/paradox/SampleTable.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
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
    size_t Before = HeapInUse();
    State.ResumeTiming();
    B.FillAll();
    State.PauseTiming();
    Total = (HeapInUse() - Before) / size_t(Records);
    CellBytes = 0;
    for (int I = 0; I < B.Grid->Count(); I += 1000)
      CellBytes += static_cast<TzvDBGridNode*>(B.Grid->Items(I))->NodeDataBytes();
    CellBytes /= size_t((B.Grid->Count() + 999) / 1000);
    State.ResumeTiming();
  }
  // The node alone: roots added without a fill.
  B.Grid->ClearNodes();
  size_t Before = HeapInUse();
  B.Grid->BeginUpdate();
  for (int I = 0; I < Records; ++I) B.Grid->Add();
  B.Grid->EndUpdate();
  NodeBytes = (HeapInUse() - Before) / size_t(Records);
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
    TParadoxStore::CreateTable(Path, "Data", SampleTableFields(), 1, RandomTreeRows(size_t(Rows)));
  }
  return Path;
}

double Since(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// A shown form of Width x Height with a grid filling it over a closed table of Rows records.
struct TShownGrid {
  TForm* Form;
  TTable* Data;
  TDataSource* Source;
  TzvDBGrid* Grid;
  TShownGrid(int Rows, TzvDBGridOptions Extra, bool Partial, int Width = 1024, int Height = 768) {
    InitializeOnce();
    Form = New<TForm>(Application, 0);
    Form->SetBounds(0, 0, Width, Height);
    Data = New<TTable>(Form);
    Data->SetDatabaseName(TableFolder(Rows));
    Data->SetTableName("Data");
    Source = New<TDataSource>(Form);
    Source->SetDataSet(Data);
    Grid = New<TzvDBGrid>(Form);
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
  for (auto _ : State) {
    State.PauseTiming();
    // Freed while the clock is stopped: tearing a million nodes and the table down is not the load.
    auto Shown = std::make_unique<TShownGrid>(Rows, TzvDBGridOptions{egoLoadAllRecords}, false);
    TShownGrid& G = *Shown;
    size_t Before = HeapInUse();
    State.ResumeTiming();
    double Opening, Loading;
    G.Open(Opening, Loading);
    // The key index is built by the first search that follows.
    G.Grid->FindKeyNode(Variant(1));
    State.PauseTiming();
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
BENCHMARK(BM_GridBufferOpenAndPaint)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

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
  double JumpMs = 0;
  for (auto _ : State) {
    G.Grid->ClearSelection();
    G.Data->First();
    // The records to select, one every other, reached by bookmark as a user's Ctrl+clicks would be.
    std::vector<std::string> Marks;
    for (int I = 0; I < Rows; ++I, G.Data->MoveBy(2)) Marks.push_back(G.Data->Bookmark());
    G.Data->First();
    size_t Before = HeapInUse();
    // Only the selecting is timed, call by call; the dataset's jumps to the records are counted apart.
    double Selecting = 0, Jumps = 0;
    for (const std::string& B : Marks) {
      auto Jump = std::chrono::steady_clock::now();
      G.Data->SetBookmark(B);
      auto Select = std::chrono::steady_clock::now();
      Jumps += std::chrono::duration<double>(Select - Jump).count();
      G.Grid->SetNodeSelected(G.Grid->Items(G.Grid->DataLink()->ActiveRecord()), true);
      Selecting += Since(Select);
    }
    State.SetIterationTime(Selecting);
    JumpMs = Jumps * 1e3;
    Bytes = HeapInUse() - Before;
    if (G.Grid->GetSelectedCount() != Rows) State.SkipWithError("not every record selected");
  }
  State.counters["bytes_per_entry"] = double(Bytes) / Rows;
  State.counters["bookmark_length"] = double(G.Data->Bookmark().size());
  State.counters["dataset_jumps_ms"] = JumpMs;
}
BENCHMARK(BM_GridSelectByBookmark)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseManualTime();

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
