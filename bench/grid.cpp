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

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "grid/zvDBGrid.h"
#include "platform/base/LargePages.h"
#include "platform/base/Modules.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/db/paradox/ParadoxStore.h"
#include "platform/db/paradox/SampleTable.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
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
    TShownGrid G(Rows, {egoLoadAllRecords}, false);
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
    TShownGrid G(Rows, {}, false);
    size_t Before = HeapInUse();
    State.ResumeTiming();
    double Opening, Loading;
    G.Open(Opening, Loading);
    State.PauseTiming();
    Bytes = HeapInUse() - Before;
    State.ResumeTiming();
  }
  State.counters["heap_kB"] = double(Bytes) / 1024.0;
}
BENCHMARK(BM_GridBufferOpenAndPaint)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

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
  double BytesPerNodeBefore = 0, BytesPerNodeAfter = 0;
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
    BytesPerNodeAfter = (double(HeapInUse()) - double(G.HeapBeforeGrid)) / std::max(Left, 1);
    if (Left != EditRows - 10000) State.SkipWithError("not every entry deleted");
    State.ResumeTiming();
  }
  State.counters["reloads"] = Reloads;
  State.counters["nodes_left"] = Left;
  State.counters["grid_bytes_per_node_before"] = BytesPerNodeBefore;
  State.counters["grid_bytes_per_node_after"] = BytesPerNodeAfter;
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
