// Layout storage, reset and customizing: saving and loading a large layout in the registry store and an INI
// file, the reset copy of the program's main window read from its own definition, opening the customizing
// window on a large category, and one step of a link dragged over a long toolbar.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "BarsBench.h"
#include "bars/zvBar.h"
#include "bars/zvBarCustForm.h"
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

// A shown form whose manager has 2,000 commands in its first category.
void BM_CustomizingWindowOpen(benchmark::State& State) {
  Start();
  auto* Form = New<TForm>(Application, 0);
  Form->SetBounds(0, 0, 600, 400);
  Form->Show();
  auto* Manager = New<TzvBarManager>(Form);
  for (int I = 0; I < 2000; ++I) {
    auto* B = New<TzvBarButton>(Form);
    B->SetCategory(0);
    B->SetCaption("Command " + std::to_string(I));
  }
  THeadless::ProcessMessages();
  Manager->SetCustomizing(true);  // the first opening loads the window's definition and fonts
  THeadless::ProcessMessages();
  Manager->SetCustomizing(false);
  THeadless::ProcessMessages();
  double Held = 0;
  for (auto _ : State) {
    size_t Before = HeapInUse();
    Manager->SetCustomizing(true);
    THeadless::ProcessMessages();  // shown and painted
    State.PauseTiming();
    Held = double(HeapInUse()) - double(Before);
    if (CustomizingForm) State.counters["command_rows"] = CustomizingForm->CommandsList()->Items()->Count();
    Manager->SetCustomizing(false);
    THeadless::ProcessMessages();
    State.ResumeTiming();
  }
  State.counters["window_heap_bytes"] = Held;
  Form->Free();
}
BENCHMARK(BM_CustomizingWindowOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

// A link of a docked toolbar of 100 links dragged across the others, 200 steps, then Esc: each step finds
// the target under the pointer and moves the insertion mark.
void BM_CustomizingDragStep(benchmark::State& State) {
  Start();
  auto* Form = New<TForm>(Application, 0);
  Form->SetBounds(0, 0, 1000, 300);
  Form->Show();
  auto* Manager = New<TzvBarManager>(Form);
  TzvBar* Bar = Manager->Bars()->Add();
  for (int I = 0; I < 100; ++I) {
    auto* B = New<TzvBarButton>(Form);
    B->SetCategory(0);
    B->SetCaption(std::to_string(I));
    Bar->ItemLinks()->Add()->SetItem(B);
  }
  Bar->SetDockingStyle(dsTop);
  Bar->SetVisible(true);
  THeadless::ProcessMessages();
  Manager->SetCustomizing(true);
  THeadless::ProcessMessages();
  TCustomzvBarControl* C = Bar->BarControl();
  auto LinkPoint = [C, Bar](int I) {
    TRect R = Bar->ItemLinks()->Items(I)->ItemRect();
    return C->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  };
  const int Steps = 200;
  int Shown = 0;
  for (int I = 0; I < Bar->ItemLinks()->Count(); ++I) Shown += Bar->ItemLinks()->Items(I)->Control() ? 1 : 0;
  State.counters["links_shown"] = Shown;
  const int Last = std::max(2, Shown - 1);
  double StepMicroseconds = 0;
  for (auto _ : State) {
    State.PauseTiming();
    TPoint From = LinkPoint(1);
    THeadless::MouseMove(From.X, From.Y);
    THeadless::MouseDown();
    THeadless::Delay(1);
    THeadless::MouseMove(From.X + 10, From.Y);
    // Back and forth over the shown links, on a left or a right half in turn.
    for (int S = 0; S < Steps; ++S) {
      TPoint P = LinkPoint(1 + S % Last);
      THeadless::Delay(1);
      THeadless::MouseMove(P.X + (S % 2 ? 3 : -3), P.Y);
    }
    THeadless::Delay(1);
    THeadless::KeyDown(VK_ESCAPE);
    THeadless::KeyUp(VK_ESCAPE);
    THeadless::MouseUp();
    State.ResumeTiming();
    auto T0 = std::chrono::steady_clock::now();
    THeadless::RunFor(DWORD(Steps + 20));
    auto T1 = std::chrono::steady_clock::now();
    StepMicroseconds = std::chrono::duration<double, std::micro>(T1 - T0).count() / Steps;
  }
  State.counters["step_us"] = StepMicroseconds;
  Manager->SetCustomizing(false);
  Form->Free();
}
BENCHMARK(BM_CustomizingDragStep)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
