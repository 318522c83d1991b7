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

#include <chrono>
#include <filesystem>
#include <string>

#include "grid/zvDBGrid.h"
#include "platform/base/LargePages.h"
#include "platform/base/Modules.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/db/paradox/ParadoxStore.h"
#include "platform/db/paradox/SampleTable.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"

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

}  // namespace
