// Layout storage and reset: saving and loading a large layout in the registry store and an INI file, and
// the reset copy of the program's main window read from its own definition.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "BarsBench.h"
#include "bars/zvBar.h"
#include "platform/vcl/SettingsFiles.h"

namespace {

using barsbench::HeapInUse;
using barsbench::Start;

// A settings folder of the benchmark's own.
void UseTemporarySettings() {
  static std::string Folder = [] {
    std::string Template = (std::filesystem::temp_directory_path() / "bench-layout-XXXXXX").string();
    if (!::mkdtemp(Template.data())) return std::string("/tmp");
    return Template;
  }();
  zv::settings::SetSettingsFolder(Folder);
}

// 50 hidden bars of 100 links each over 100 named buttons, and 100 named sub items of 10 links each.
struct TLayout {
  TForm* Form;
  TzvBarManager* Manager;
  TLayout() {
    Form = New<TForm>(Application, 0);
    Form->SetName("LayoutForm");
    Manager = New<TzvBarManager>(Form);
    Manager->SetName("BarManager");
    std::vector<TzvBarItem*> Buttons;
    for (int I = 0; I < 100; ++I) {
      auto* B = New<TzvBarButton>(Form);
      B->SetName("Button" + std::to_string(I));
      B->SetCategory(0);
      B->SetCaption("Command " + std::to_string(I));
      Buttons.push_back(B);
    }
    for (int I = 0; I < 100; ++I) {
      auto* S = New<TzvBarSubItem>(Form);
      S->SetName("Sub" + std::to_string(I));
      S->SetCategory(0);
      for (int J = 0; J < 10; ++J) S->ItemLinks()->Add()->SetItem(Buttons[size_t((I + J) % 100)]);
    }
    for (int I = 0; I < 50; ++I) {
      TzvBar* Bar = Manager->Bars()->Add();
      Bar->SetCaption("Bar " + std::to_string(I));
      for (int J = 0; J < 100; ++J) {
        TzvBarItemLink* L = Bar->ItemLinks()->Add();
        L->SetItem(Buttons[size_t(J)]);
        if (J % 10 == 0) L->SetBeginGroup(true);
        if (J % 7 == 0) L->SetUserCaption("Own " + std::to_string(J));
      }
    }
  }
  ~TLayout() { Form->Free(); }
  void Save(bool Registry) {
    if (Registry)
      Manager->SaveToRegistry("Software\\Bench\\Layout");
    else
      Manager->SaveToIniFile("bench-layout.ini");
  }
  void Load(bool Registry) {
    if (Registry)
      Manager->LoadFromRegistry("Software\\Bench\\Layout");
    else
      Manager->LoadFromIniFile("bench-layout.ini");
  }
};

// Arg 1: registry store, 0: INI file.
void BM_LayoutSave(benchmark::State& State) {
  Start();
  UseTemporarySettings();
  const bool Registry = State.range(0) != 0;
  TLayout Layout;
  for (auto _ : State) Layout.Save(Registry);
}
BENCHMARK(BM_LayoutSave)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_LayoutLoad(benchmark::State& State) {
  Start();
  UseTemporarySettings();
  const bool Registry = State.range(0) != 0;
  TLayout Layout;
  Layout.Save(Registry);
  Layout.Load(Registry);  // the links are made again by each load: the first one settles the heap
  double Grown = 0;
  for (auto _ : State) {
    size_t Before = HeapInUse();
    Layout.Load(Registry);
    State.PauseTiming();
    Grown = double(HeapInUse()) - double(Before);
    State.ResumeTiming();
  }
  State.counters["heap_growth_bytes"] = Grown;
}
BENCHMARK(BM_LayoutLoad)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(10);

// A form of the main window's class name: the reset copy reads the program's own definition of it.
class TMainForm : public TForm {
  ZV_CLASS(TMainForm, TForm)
  using TForm::TForm;
};

void BM_ResetCopyOfMainWindow(benchmark::State& State) {
  Start();
  auto* Form = New<TMainForm>(Application, 0);
  auto* Manager = New<TzvBarManager>(Form);
  Manager->SetName("BarManager");
  TzvBarTempForm* Warm = CreateResetCopy(Manager);
  if (!Warm) {
    State.SkipWithError("no definition of the main window is embedded");
    Form->Free();
    return;
  }
  Warm->Free();
  double Left = 0;
  for (auto _ : State) {
    size_t Before = HeapInUse();
    TzvBarTempForm* Copy = CreateResetCopy(Manager);
    Copy->Free();
    State.PauseTiming();
    Left = double(HeapInUse()) - double(Before);
    State.ResumeTiming();
  }
  State.counters["heap_left_bytes"] = Left;
  Form->Free();
}
BENCHMARK(BM_ResetCopyOfMainWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
