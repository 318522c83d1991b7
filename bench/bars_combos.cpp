// Combos and edits of the bars on the headless 1024x768 screen: dropping down the list of a 1,000-item combo
// (items copied, measured, the list placed, shown and painted), and the memory of one edit or combo control
// with its child edit window.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>

#include "bars/zvBar.h"
#include "platform/base/Modules.h"
#include "platform/win/Windows.h"
#include "BarsBench.h"

namespace {

using barsbench::Start;
using barsbench::HeapInUse;

// A shown form with a manager and an open menu holding a combo of Count items and an edit.
struct TComboForm {
  TForm* Form;
  TzvBarManager* Manager;
  TzvBarPopupMenu* Popup;
  TzvBarCombo* Combo;
  TzvBarEdit* Edit;
  explicit TComboForm(int Count) {
    Form = New<TForm>(Application, 0);
    Form->SetBounds(0, 0, 600, 400);
    Manager = New<TzvBarManager>(Form);
    Popup = New<TzvBarPopupMenu>(Form);
    Popup->SetNoModalLoop(true);
    Combo = New<TzvBarCombo>(Form);
    Combo->SetCategory(0);
    Combo->SetCaption("&Name");
    Combo->SetDropDownCount(20);
    for (int I = 0; I < Count; ++I) Combo->Items()->Add("Item number " + std::to_string(I));
    Popup->ItemLinks()->Add()->SetItem(Combo);
    Edit = New<TzvBarEdit>(Form);
    Edit->SetCategory(0);
    Edit->SetCaption("&Find");
    Popup->ItemLinks()->Add()->SetItem(Edit);
    Form->Show();
    Popup->Popup(100, 50);
    THeadless::ProcessMessages();
  }
  ~TComboForm() {
    if (TCustomzvBarControl* Head = ActiveBarControl()) Head->CloseAll();
    Form->Free();
    THeadless::ProcessMessages();
  }
  TzvBarComboControl* Control() const {
    return dynamic_cast<TzvBarComboControl*>(Popup->ItemLinks()->Items(0)->Control());
  }
};

void BM_DropDownComboOf1000Items(benchmark::State& State) {
  Start();
  TComboForm F(1000);
  TzvBarComboControl* C = F.Control();
  C->ControlPress(false);
  for (auto _ : State) {
    C->SetDroppedDown(true);
    UpdateWindow(F.Combo->ListBox()->Handle());
    State.PauseTiming();
    C->SetDroppedDown(false);
    THeadless::ProcessMessages();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_DropDownComboOf1000Items)->Unit(benchmark::kMillisecond);

// Heap growth of one control with its child edit window, made and freed with its link's control.
void ControlMemory(benchmark::State& State, int LinkIndex) {
  Start();
  TComboForm F(10);
  TzvBarItemLink* Link = F.Popup->ItemLinks()->Items(LinkIndex);
  size_t Bytes = 0;
  for (auto _ : State) {
    Link->DestroyControl();
    THeadless::ProcessMessages();
    const size_t Before = HeapInUse();
    Link->CreateControl();
    Bytes = HeapInUse() - Before;
    benchmark::DoNotOptimize(Link->Control());
  }
  auto* C = dynamic_cast<TzvBarWinControl*>(Link->Control());
  if (!C || !C->EditWindow()) State.SkipWithError("no edit window");
  State.counters["bytes"] = double(Bytes);
}

void BM_ComboControlMemory(benchmark::State& State) { ControlMemory(State, 0); }
void BM_EditControlMemory(benchmark::State& State) { ControlMemory(State, 1); }
BENCHMARK(BM_ComboControlMemory);
BENCHMARK(BM_EditControlMemory);

}  // namespace
