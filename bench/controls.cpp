// The standard controls: a combo box of 10,000 items opening its list (the first open fills the list
// window, later ones reuse it), and closing again; the data-aware popup list over Paradox tables of
// 1,000 and 1,000,000 records connecting and painting its rows, and taking a Down key; the font dialog
// opening (every face listed, the form painted) and answered at once. Run with
// FONTCONFIG_FILE=tests/fonts.conf.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Modules.h"
#include "platform/db/DBUnits.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/db/paradox/ParadoxStore.h"
#include "platform/dbctrls/DbCtrlsUnits.h"
#include "platform/dbctrls/PopupDataList.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

namespace {

void InitializeOnce() {
  static bool Done = [] {
    THeadless::Reset();
    RegisterVclUnits();
    RegisterStdControlUnits();
    RegisterDbUnits();
    RegisterDbCtrlsUnits();
    InitializeUnits();
    return true;
  }();
  (void)Done;
}

struct TComboBench {
  explicit TComboBench(int Items) {
    InitializeOnce();
    Form = New<TForm>(Application, 0);
    Form->SetBounds(100, 100, 300, 200);
    Combo = New<TComboBox>(Form);
    Combo->SetParent(Form);
    Combo->SetBounds(10, 10, 150, 21);
    Combo->Items()->BeginUpdate();
    for (int I = 0; I < Items; ++I) Combo->Items()->Add("Item " + std::to_string(I));
    Combo->Items()->EndUpdate();
    Form->Show();
    Application->ProcessMessages();
    Combo->SetFocus();
    Application->ProcessMessages();
  }
  ~TComboBench() { Form->Free(); }
  TForm* Form;
  TComboBox* Combo;
};

// Opening with new items: the list window is filled and shown.
void BM_ComboFirstOpen(benchmark::State& State) {
  TComboBench B(int(State.range(0)));
  for (auto _ : State) {
    State.PauseTiming();
    B.Combo->SetDroppedDown(false);
    B.Combo->Items()->Add("x");  // the list must be filled again
    B.Combo->Items()->Delete(B.Combo->Items()->Count() - 1);
    Application->ProcessMessages();
    State.ResumeTiming();
    B.Combo->SetDroppedDown(true);
    Application->ProcessMessages();
  }
}
BENCHMARK(BM_ComboFirstOpen)->Arg(10000)->Unit(benchmark::kMillisecond);

// Opening again with the same items.
void BM_ComboReopen(benchmark::State& State) {
  TComboBench B(int(State.range(0)));
  for (auto _ : State) {
    State.PauseTiming();
    B.Combo->SetDroppedDown(false);
    Application->ProcessMessages();
    State.ResumeTiming();
    B.Combo->SetDroppedDown(true);
    Application->ProcessMessages();
  }
}
BENCHMARK(BM_ComboReopen)->Arg(10000)->Unit(benchmark::kMillisecond);

// A table of Rows records (ID key, Name), made once per size in a folder removed at exit.
std::string NumberedTable(int Rows) {
  static std::map<int, std::string> Folders;
  static struct TCleanup {
    ~TCleanup() {
      std::error_code Ignored;
      for (auto& [N, F] : Folders) std::filesystem::remove_all(F, Ignored);
    }
  } Cleanup;
  auto It = Folders.find(Rows);
  if (It != Folders.end()) return It->second;
  std::string Folder = (std::filesystem::temp_directory_path() / "zvbench-XXXXXX").string();
  if (!mkdtemp(Folder.data())) throw std::runtime_error("cannot make a temporary folder");
  std::vector<TPxRow> Data;
  Data.reserve(std::size_t(Rows));
  for (int I = 1; I <= Rows; ++I) Data.push_back({TPxValue::Integer(I), TPxValue::Text("Name " + std::to_string(I))});
  TParadoxStore::CreateTable(Folder, "Rows", {{"ID", TPxFieldType::Long, 0}, {"Name", TPxFieldType::Alpha, 20}}, 1, Data);
  Folders[Rows] = Folder;
  return Folder;
}

long ResidentKilobytes() {
  long Pages = 0, Resident = 0;
  if (FILE* F = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(F, "%ld %ld", &Pages, &Resident) != 2) Resident = 0;
    std::fclose(F);
  }
  return Resident * 4;
}

struct TListBench {
  explicit TListBench(int Rows) {
    InitializeOnce();
    const std::string Folder = NumberedTable(Rows);
    Form = New<TForm>(Application, 0);
    Form->SetBounds(100, 100, 300, 200);
    Table = New<TTable>(Form);
    Table->SetDatabaseName(Folder);
    Table->SetTableName("Rows");
    Table->Open();
    Source = New<TDataSource>(Form);
    Source->SetDataSet(Table);
    List = New<TPopupDataList>(Form);
    List->SetParent(Form);
    List->SetKeyField("ID");
    List->SetListField("Name;ID");
    Form->Show();
    Application->ProcessMessages();
    List->SetBounds(120, 150, 200, List->Height());
  }
  ~TListBench() { Form->Free(); }
  void Open() {
    List->SetListSource(Source);
    List->SetVisible(true);
    UpdateWindow(List->Handle());
  }
  void Close() {
    List->SetVisible(false);
    List->SetListSource(nullptr);
    Application->ProcessMessages();
  }
  TForm* Form;
  TTable* Table;
  TDataSource* Source;
  TPopupDataList* List;
};

// Connecting to the open table and painting seven rows; the resident memory the list adds is reported.
void BM_PopupListOpen(benchmark::State& State) {
  TListBench B(int(State.range(0)));
  B.Open();
  B.Close();
  const long Before = ResidentKilobytes();
  B.Open();
  const long Added = ResidentKilobytes() - Before;
  for (auto _ : State) {
    State.PauseTiming();
    B.Close();
    B.Table->First();
    State.ResumeTiming();
    B.Open();
  }
  State.counters["list_added_KiB"] = double(Added);
}
BENCHMARK(BM_PopupListOpen)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A Down key moving the current record, and the rows painted again.
void BM_PopupListDown(benchmark::State& State) {
  TListBench B(int(State.range(0)));
  B.Open();
  for (auto _ : State) {
    if (B.Table->Eof()) {
      State.PauseTiming();
      B.Table->First();
      State.ResumeTiming();
    }
    B.List->Perform(WM_KEYDOWN, VK_DOWN, 0);
    UpdateWindow(B.List->Handle());
  }
}
BENCHMARK(BM_PopupListDown)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// From Execute to the form shown and painted with every face listed, then cancelled by the responder.
void BM_FontDialogOpen(benchmark::State& State) {
  InitializeOnce();
  auto* Form = New<TForm>(Application, 0);
  Form->SetBounds(100, 100, 300, 200);
  Form->Show();
  Application->ProcessMessages();
  auto* Dialog = New<TFontDialog>(Form);
  Dialog->Font()->SetName("DejaVu Sans");
  SetMessageDialogResponder([](const TMessageDialogInfo&) { return mrCancel; });
  for (auto _ : State) Dialog->Execute();
  SetMessageDialogResponder({});
  State.counters["faces"] = double(Screen->Fonts()->Count());
  Form->Free();
}
BENCHMARK(BM_FontDialogOpen)->Unit(benchmark::kMillisecond);

}  // namespace
