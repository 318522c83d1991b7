// The standard controls: a combo box of 10,000 items opening its list (the first open fills the list
// window, later ones reuse it), and closing again. Run with FONTCONFIG_FILE=tests/fonts.conf.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/base/Modules.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Windows.h"

namespace {

void InitializeOnce() {
  static bool Done = [] {
    THeadless::Reset();
    RegisterVclUnits();
    RegisterStdControlUnits();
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

}  // namespace
