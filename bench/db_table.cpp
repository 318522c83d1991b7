// TTable over a Paradox file shaped like the sample (Pr_id key, Pr_parent, Pr_name, Image): opening
// and loading every record, Locate on the key, reordering by the parent field and Locate on it in that
// order, and posts on a large table.
//
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true for medians.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "platform/base/Component.h"
#include "platform/db/Table.h"
#include "platform/db/paradox/ParadoxStore.h"
#include "platform/db/paradox/SampleTable.h"

namespace {

// One table per size, made once and removed at exit.
class TBenchTables {
 public:
  ~TBenchTables() {
    std::error_code Ignored;
    if (!FFolder.empty()) std::filesystem::remove_all(FFolder, Ignored);
  }
  const std::string& Folder() {
    if (FFolder.empty()) {
      std::string Template = (std::filesystem::temp_directory_path() / "zvbench-XXXXXX").string();
      if (!mkdtemp(Template.data())) throw std::runtime_error("no temporary folder");
      FFolder = Template;
    }
    return FFolder;
  }
  std::string Table(int Rows) {
    std::string Name = "Rows" + std::to_string(Rows);
    if (FMade.count(Rows)) return Name;
    std::mt19937 Random(Rows);
    std::vector<TPxRow> Data;
    Data.reserve(size_t(Rows));
    for (int I = 1; I <= Rows; ++I) {
      int Parent = I <= 10 ? I : int(Random() % uint32_t(I - 1)) + 1;
      Data.push_back({TPxValue::Integer(I), TPxValue::Integer(Parent),
                      TPxValue::Text("Record number " + std::to_string(I)), TPxValue::Integer(I % 3)});
    }
    TParadoxStore::CreateTable(Folder(), Name,
                               {{"Pr_id", TPxFieldType::Long, 0},
                                {"Pr_parent", TPxFieldType::Long, 0},
                                {"Pr_name", TPxFieldType::Alpha, 50},
                                {"Image", TPxFieldType::Short, 0}},
                               1, Data);
    FMade[Rows] = true;
    return Name;
  }
  // The sample tool's table of Rows records.
  std::string SampleTable(int Rows) {
    std::string Name = "Sample" + std::to_string(Rows);
    if (FSampleMade.count(Rows)) return Name;
    TParadoxStore::CreateTable(Folder(), Name, SampleTableFields(), 1, RandomTreeRows(size_t(Rows)));
    FSampleMade[Rows] = true;
    return Name;
  }

 private:
  std::string FFolder;
  std::map<int, bool> FMade;
  std::map<int, bool> FSampleMade;
};

TBenchTables& Tables() {
  static TBenchTables T;
  return T;
}

TTable* MakeTable(TComponent* Owner, const std::string& Name) {
  auto* T = New<TTable>(Owner);
  T->SetDatabaseName(Tables().Folder());
  T->SetTableName(Name);
  return T;
}

// Opens the file afresh (nobody else holds its store) and reads every record's fields.
void BM_OpenAndLoad(benchmark::State& State) {
  int Rows = int(State.range(0));
  std::string Name = Tables().Table(Rows);
  TOwned<TComponent> Owner(New<TComponent>(nullptr));
  TTable* T = MakeTable(Owner.get(), Name);
  int64_t Sum = 0;
  for (auto _ : State) {
    T->Open();
    TField* Id = T->FieldByName("Pr_id");
    TField* Parent = T->FieldByName("Pr_parent");
    TField* Title = T->FieldByName("Pr_name");
    while (!T->Eof()) {
      Sum += Id->AsInteger() + Parent->AsInteger() + int64_t(Title->AsString().size());
      T->Next();
    }
    T->Close();
  }
  benchmark::DoNotOptimize(Sum);
  State.SetItemsProcessed(State.iterations() * Rows);
}
BENCHMARK(BM_OpenAndLoad)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_LocateKey(benchmark::State& State) {
  int Rows = int(State.range(0));
  TOwned<TComponent> Owner(New<TComponent>(nullptr));
  TTable* T = MakeTable(Owner.get(), Tables().Table(Rows));
  T->Open();
  std::mt19937 Random(1);
  for (auto _ : State) {
    bool Found = T->Locate("Pr_id", int(Random() % uint32_t(Rows)) + 1, {});
    benchmark::DoNotOptimize(Found);
  }
}
BENCHMARK(BM_LocateKey)->Arg(100000)->Unit(benchmark::kMicrosecond);

// An open sample table put in the order of its parent field (and, untimed, back in key order).
void BM_OrderByParent(benchmark::State& State) {
  int Rows = int(State.range(0));
  TOwned<TComponent> Owner(New<TComponent>(nullptr));
  TTable* T = MakeTable(Owner.get(), Tables().SampleTable(Rows));
  T->Open();
  for (auto _ : State) {
    T->SetIndexFieldNames("Pr_parent");
    State.PauseTiming();
    T->SetIndexFieldNames("");
    State.ResumeTiming();
  }
}
BENCHMARK(BM_OrderByParent)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Locate on the parent field of a sample table ordered by it: the first child of a random record.
void BM_LocateByParentInParentOrder(benchmark::State& State) {
  int Rows = int(State.range(0));
  TOwned<TComponent> Owner(New<TComponent>(nullptr));
  TTable* T = MakeTable(Owner.get(), Tables().SampleTable(Rows));
  T->SetIndexFieldNames("Pr_parent");
  T->Open();
  std::mt19937 Random(3);
  int64_t Found = 0;
  for (auto _ : State) Found += T->Locate("Pr_parent", int(Random() % uint32_t(Rows)) + 1, {});
  State.counters["found"] = double(Found) / double(State.iterations());
}
BENCHMARK(BM_LocateByParentInParentOrder)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// 10,000 posts, each an edit of one record's name written through to the file.
void BM_Posts(benchmark::State& State) {
  int Rows = int(State.range(0));
  TOwned<TComponent> Owner(New<TComponent>(nullptr));
  TTable* T = MakeTable(Owner.get(), Tables().Table(Rows));
  T->Open();
  T->SetDurable(false);  // the dataset's and codec's cost; bench_paradox's BM_PostUpdate gives the syncing's
  TField* Title = T->FieldByName("Pr_name");
  std::mt19937 Random(2);
  int Round = 0;
  for (auto _ : State) {
    for (int I = 0; I < 10000; ++I) {
      T->Locate("Pr_id", int(Random() % uint32_t(Rows)) + 1, {});
      T->Edit();
      Title->SetAsString("Edited " + std::to_string(Round) + "/" + std::to_string(I));
      T->Post();
    }
    ++Round;
  }
  State.SetItemsProcessed(State.iterations() * 10000);
}
BENCHMARK(BM_Posts)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// RecNo and RecordCount as a grid asks for them while it scrolls a filtered table (a third of the
// records pass), after the first call has counted. Target: RecNo <= 1 us on 1,000,000 rows.
void BM_FilteredRecNo(benchmark::State& State) {
  int Rows = int(State.range(0));
  TOwned<TComponent> Owner(New<TComponent>(nullptr));
  TTable* T = MakeTable(Owner.get(), Tables().Table(Rows));
  T->Open();
  T->SetFilter("Image = 1");
  T->SetFiltered(true);
  T->MoveBy(Rows / 6);
  int64_t Sum = T->RecNo() + T->RecordCount();
  for (auto _ : State) Sum += T->RecNo();
  benchmark::DoNotOptimize(Sum);
}
BENCHMARK(BM_FilteredRecNo)->Arg(1000000)->Unit(benchmark::kMicrosecond);

void BM_FilteredRecordCount(benchmark::State& State) {
  int Rows = int(State.range(0));
  TOwned<TComponent> Owner(New<TComponent>(nullptr));
  TTable* T = MakeTable(Owner.get(), Tables().Table(Rows));
  T->Open();
  T->SetFilter("Image = 1");
  T->SetFiltered(true);
  int64_t Sum = T->RecordCount();
  for (auto _ : State) Sum += T->RecordCount();
  benchmark::DoNotOptimize(Sum);
}
BENCHMARK(BM_FilteredRecordCount)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
