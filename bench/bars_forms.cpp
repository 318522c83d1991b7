// Bars following their forms: the floating bars shown and hidden with the form's activation, and a
// child's main menu merged into an MDI frame's and taken out again.

#include <benchmark/benchmark.h>

#include <string>

#include "BarsBench.h"

namespace {

using barsbench::HeapInUse;
using barsbench::Start;

TzvBar* AddBar(TzvBarManager* M, TzvBarDockingStyle Style, int Links, bool MainMenu = false) {
  TzvBar* Bar = M->Bars()->Add();
  Bar->SetCaption("Bar");
  for (int I = 0; I < Links; ++I) {
    auto* B = New<TzvBarButton>(M->OwnerForm());
    B->SetCategory(0);
    B->SetCaption(std::string("C").append(std::to_string(I)));
    Bar->ItemLinks()->Add()->SetItem(B);
  }
  Bar->SetIsMainMenu(MainMenu);
  Bar->SetDockingStyle(Style);
  Bar->SetFloatLeft(40 * M->Bars()->Count());
  Bar->SetFloatTop(20 * M->Bars()->Count());
  Bar->SetVisible(true);
  return Bar;
}

// One hide and one show of 20 floating bars (the form deactivated for another form, then activated).
void BM_ActivateFloatingBars20(benchmark::State& State) {
  Start();
  TForm* Form = New<TForm>(Application, 0);
  Form->SetBounds(100, 100, 600, 400);
  auto* M = New<TzvBarManager>(Form);
  Form->Show();
  for (int I = 0; I < 20; ++I) AddBar(M, dsNone, 4);
  THeadless::ProcessMessages();
  for (auto _ : State) {
    M->ActivateFloatingBars(false, nullptr);
    M->ActivateFloatingBars(true, nullptr);
  }
  State.SetItemsProcessed(2 * State.iterations());  // calls
  Form->Free();
  THeadless::ProcessMessages();
}
BENCHMARK(BM_ActivateFloatingBars20)->Unit(benchmark::kMicrosecond);

// An MDI frame and a maximized child whose main menu bar holds 50 links.
struct TMDIForms {
  TForm* Frame = nullptr;
  TForm* Child = nullptr;
  TzvBarManager* FrameManager = nullptr;
  TMDIForms() {
    Application->Free();
    Application = New<TApplication>(nullptr);
    Application->CreateForm(Frame);
    Frame->SetFormStyle(fsMDIForm);
    Frame->SetBounds(50, 50, 800, 600);
    FrameManager = New<TzvBarManager>(Frame);
    AddBar(FrameManager, dsTop, 4, true);
    Frame->Show();
    Child = New<TForm>(Application, 0);
    Child->SetFormStyle(fsMDIChild);
    AddBar(New<TzvBarManager>(Child), dsTop, 50, true);
    Child->Show();
    SendMessage(Frame->ClientHandle(), WM_MDIMAXIMIZE, WPARAM(Child->Handle()), 0);
    THeadless::ProcessMessages();
    FrameManager->MergeChildMenu(Child->Handle(), false, false);
    THeadless::ProcessMessages();
  }
  ~TMDIForms() {
    Application->Free();
    Application = New<TApplication>(nullptr);
    THeadless::ProcessMessages();
  }
};

void BM_MergeChildMenu50(benchmark::State& State) {
  Start();
  TMDIForms F;
  // One round first: lists and caches reach their working size.
  F.FrameManager->MergeChildMenu(F.Child->Handle(), true, false);
  F.FrameManager->MergeChildMenu(F.Child->Handle(), false, false);
  const size_t Before = HeapInUse();
  for (auto _ : State) {
    F.FrameManager->MergeChildMenu(F.Child->Handle(), true, false);
    State.PauseTiming();
    F.FrameManager->MergeChildMenu(F.Child->Handle(), false, false);
    State.ResumeTiming();
  }
  State.counters["heap_after_unmerge"] = double(HeapInUse()) - double(Before);
}
BENCHMARK(BM_MergeChildMenu50)->Unit(benchmark::kMicrosecond);

void BM_UnmergeChildMenu50(benchmark::State& State) {
  Start();
  TMDIForms F;
  // One round first: lists and caches reach their working size.
  F.FrameManager->MergeChildMenu(F.Child->Handle(), true, false);
  F.FrameManager->MergeChildMenu(F.Child->Handle(), false, false);
  const size_t Before = HeapInUse();
  for (auto _ : State) {
    State.PauseTiming();
    F.FrameManager->MergeChildMenu(F.Child->Handle(), true, false);
    State.ResumeTiming();
    F.FrameManager->MergeChildMenu(F.Child->Handle(), false, false);
  }
  State.counters["heap_after_unmerge"] = double(HeapInUse()) - double(Before);
}
BENCHMARK(BM_UnmergeChildMenu50)->Unit(benchmark::kMicrosecond);

}  // namespace
