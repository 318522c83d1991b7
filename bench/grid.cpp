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
#include <fstream>
#include <map>
#include <string>

#include "grid/zvDBGrid.h"
#include "grid/zvGrClms.h"
#include "platform/base/LargePages.h"
#include "platform/base/Modules.h"
#include "platform/db/DataSource.h"
#include "platform/db/MemDataSet.h"
#include "platform/db/Table.h"
#include "platform/db/paradox/ParadoxStore.h"
#include "platform/db/paradox/SampleTable.h"
#include "platform/gdi/Objects.h"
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

void BM_GridKindsScreenPaint(benchmark::State& State) {
  TKindsScreen S(State.range(0) != 0);
  S.Paint();  // the first paint makes what paints keep (work bitmap, brushes)
  const size_t Heap = HeapInUse();
  const int Objects = GdiObjectCount();
  for (auto _ : State) S.Paint();
  State.counters["heap_kept_B"] = double(HeapInUse()) - double(Heap);
  State.counters["gdi_objects_left"] = GdiObjectCount() - Objects;
  State.SetLabel(State.range(0) ? "graphic cells of 64 x 64 BMP pictures" : "30 rows x 15 kinds");
}
BENCHMARK(BM_GridKindsScreenPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
