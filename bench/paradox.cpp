// Paradox table store: opening and loading large tables, finding keys, and posting changes.
// Run from a release build: bench_paradox --benchmark_repetitions=5 --benchmark_report_aggregates_only=true

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/db/paradox/ParadoxStore.h"
#include "platform/db/paradox/SampleTable.h"

namespace {

namespace fs = std::filesystem;

// One folder per table size, made once per run and removed at exit.
struct TBenchTables {
  std::map<size_t, std::string> Folders;
  ~TBenchTables() {
    std::error_code Ignored;
    for (auto& [Rows, Folder] : Folders) fs::remove_all(Folder, Ignored);
  }
  const std::string& Folder(size_t Rows) {
    auto It = Folders.find(Rows);
    if (It != Folders.end()) return It->second;
    std::string Pattern = (fs::temp_directory_path() / "zv-paradox-bench-XXXXXX").string();
    std::string Made = ::mkdtemp(Pattern.data());
    MakeSampleTable(Made, Rows);
    return Folders[Rows] = Made;
  }
};

TBenchTables Tables;

uint64_t NextRandom(uint64_t& State) {
  State = State * 6364136223846793005ull + 1442695040888963407ull;
  return State >> 33;
}

void BM_OpenTable(benchmark::State& State) {
  size_t Rows = size_t(State.range(0));
  const std::string& Folder = Tables.Folder(Rows);
  for (auto _ : State) {
    auto Store = TParadoxStore::Open(Folder, "Data");
    benchmark::DoNotOptimize(Store->RecordCount());
  }
  State.SetItemsProcessed(State.iterations() * int64_t(Rows));
}
BENCHMARK(BM_OpenTable)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Opening and reading every value of every row, as a dataset filling a grid or tree would.
void BM_OpenAndReadAll(benchmark::State& State) {
  size_t Rows = size_t(State.range(0));
  const std::string& Folder = Tables.Folder(Rows);
  for (auto _ : State) {
    auto Store = TParadoxStore::Open(Folder, "Data");
    int64_t Sum = 0;
    for (size_t P = 0; P < Store->RecordCount(); ++P) {
      TPxRowId Row = Store->RowAt(P);
      Sum += Store->Value(Row, 0).AsInteger() + Store->Value(Row, 1).AsInteger() + Store->Value(Row, 3).AsInteger();
      Sum += int64_t(Store->Value(Row, 2).AsText().size());
    }
    benchmark::DoNotOptimize(Sum);
  }
  State.SetItemsProcessed(State.iterations() * int64_t(Rows));
}
BENCHMARK(BM_OpenAndReadAll)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_FindKey(benchmark::State& State) {
  size_t Rows = size_t(State.range(0));
  auto Store = TParadoxStore::Open(Tables.Folder(Rows), "Data");
  uint64_t Seed = 7;
  for (auto _ : State) {
    auto Found = Store->FindKey({TPxValue::Integer(int64_t(1 + NextRandom(Seed) % Rows))});
    benchmark::DoNotOptimize(Found);
  }
}
BENCHMARK(BM_FindKey)->Arg(100000)->Arg(1000000);

// A post that changes a record's name and parent in place, with durability off (0: the files written,
// not synced) or on (1: journal, table files and the emptied journal synced).
void BM_PostUpdate(benchmark::State& State) {
  size_t Rows = size_t(State.range(0));
  auto Store = TParadoxStore::Open(Tables.Folder(Rows), "Data");
  Store->SetDurable(State.range(1) != 0);
  uint64_t Seed = 11;
  int64_t Serial = 0;
  for (auto _ : State) {
    TPxRowId Row = Store->RowAt(NextRandom(Seed) % Store->RecordCount());
    int64_t Id = Store->Value(Row, 0).AsInteger();
    Store->Update(Row, {TPxValue::Integer(Id), TPxValue::Integer(Id), TPxValue::Text("Posted " + std::to_string(++Serial)), TPxValue::Integer(1)});
  }
  Store->SetDurable(true);
}
BENCHMARK(BM_PostUpdate)->Args({100000, 0})->Iterations(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PostUpdate)->Args({100000, 1})->Iterations(500)->Unit(benchmark::kMicrosecond);

// The same posts, durable, 100 to a batch (the time is per post).
void BM_PostUpdateInBatch(benchmark::State& State) {
  size_t Rows = size_t(State.range(0));
  auto Store = TParadoxStore::Open(Tables.Folder(Rows), "Data");
  uint64_t Seed = 11;
  int64_t Serial = 0;
  for (auto _ : State) {
    Store->BeginBatch();
    for (int I = 0; I < 100; ++I) {
      TPxRowId Row = Store->RowAt(NextRandom(Seed) % Store->RecordCount());
      int64_t Id = Store->Value(Row, 0).AsInteger();
      Store->Update(Row, {TPxValue::Integer(Id), TPxValue::Integer(Id), TPxValue::Text("Posted " + std::to_string(++Serial)), TPxValue::Integer(1)});
    }
    Store->CommitBatch();
  }
  State.SetItemsProcessed(State.iterations() * 100);
}
BENCHMARK(BM_PostUpdateInBatch)->Arg(100000)->Iterations(20)->Unit(benchmark::kMillisecond);

// The largest resident size of the process so far, in megabytes.
double PeakResidentMB() {
  std::ifstream Status("/proc/self/status");
  std::string Line;
  while (std::getline(Status, Line))
    if (Line.rfind("VmHWM:", 0) == 0) return std::stod(Line.substr(6)) / 1024.0;
  return 0;
}

// Deleting N records scattered through the table in one batch, durably, as a subtree delete does;
// each run on a fresh copy of the table (the time is per record).
void BM_DeleteInBatch(benchmark::State& State) {
  size_t Rows = size_t(State.range(0)), Count = size_t(State.range(1));
  const std::string& Master = Tables.Folder(Rows);
  std::string Pattern = (fs::temp_directory_path() / "zv-paradox-bench-XXXXXX").string();
  std::string Copy = ::mkdtemp(Pattern.data());
  uint64_t Seed = 5;
  for (auto _ : State) {
    State.PauseTiming();
    for (const char* File : {"Data.db", "Data.px"}) fs::copy_file(fs::path(Master) / File, fs::path(Copy) / File, fs::copy_options::overwrite_existing);
    auto Store = TParadoxStore::Open(Copy, "Data");
    State.ResumeTiming();
    Store->BeginBatch();
    for (size_t I = 0; I < Count; ++I) Store->Delete(Store->RowAt(NextRandom(Seed) % Store->RecordCount()));
    Store->CommitBatch();
    State.PauseTiming();
    if (Store->RecordCount() != Rows - Count) State.SkipWithError("the records were not deleted");
    Store.reset();
    State.ResumeTiming();
  }
  std::error_code Ignored;
  fs::remove_all(Copy, Ignored);
  State.SetItemsProcessed(State.iterations() * int64_t(Count));
  State.counters["peakMB"] = PeakResidentMB();
}
BENCHMARK(BM_DeleteInBatch)->Args({1000000, 10000})->Args({1000000, 1000})->Args({100000, 10000})->Iterations(1)->Unit(benchmark::kMillisecond);

// Posts of new records at random key positions, then deleting them again (counted as posts too).
void BM_PostInsertAndDelete(benchmark::State& State) {
  size_t Rows = size_t(State.range(0));
  auto Store = TParadoxStore::Open(Tables.Folder(Rows), "Data");
  Store->SetDurable(false);  // the codec's cost; BM_PostUpdate gives the cost of syncing
  uint64_t Seed = 13;
  std::vector<TPxRowId> Added;
  for (auto _ : State) {
    if (Added.size() < 64) {
      int64_t Id = int64_t(Rows + 1 + NextRandom(Seed) % (Rows * 4));
      if (Store->FindKey({TPxValue::Integer(Id)})) continue;
      Added.push_back(Store->Insert({TPxValue::Integer(Id), TPxValue::Integer(1), TPxValue::Text("New node"), TPxValue::Integer(2)}));
    } else {
      for (TPxRowId Row : Added) Store->Delete(Row);
      Added.clear();
    }
  }
  for (TPxRowId Row : Added) Store->Delete(Row);
}
BENCHMARK(BM_PostInsertAndDelete)->Arg(100000)->Iterations(10000)->Unit(benchmark::kMicrosecond);

// A post that changes the key, moving the record.
void BM_PostKeyChange(benchmark::State& State) {
  size_t Rows = size_t(State.range(0));
  auto Store = TParadoxStore::Open(Tables.Folder(Rows), "Data");
  Store->SetDurable(false);  // the codec's cost; BM_PostUpdate gives the cost of syncing
  uint64_t Seed = 17;
  for (auto _ : State) {
    TPxRowId Row = Store->RowAt(NextRandom(Seed) % Store->RecordCount());
    int64_t Id = Store->Value(Row, 0).AsInteger(), NewId = -Id;  // negative keys are free
    Store->Update(Row, {TPxValue::Integer(NewId), Store->Value(Row, 1), Store->Value(Row, 2), Store->Value(Row, 3)});
  }
}
BENCHMARK(BM_PostKeyChange)->Arg(100000)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
