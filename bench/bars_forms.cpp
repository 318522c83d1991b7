// Bars following their form on the headless 1024x768 screen. Each case sits in a function of its own.

#include <benchmark/benchmark.h>

#include <string>

#include "BarsBench.h"
#include "bars/zvBar.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"

namespace {

using barsbench::HeapInUse;
using barsbench::Start;

// ---- tooltips ----

// A shown form with a toolbar of captioned buttons and the pointer resting on the third.
struct TTooltipForm {
  TForm* Form;
  TzvBarManager* Manager;
  TzvBar* Bar;
  TTooltipForm() {
    Form = New<TForm>(Application, 0);
    Form->SetBounds(100, 100, 600, 300);
    Manager = New<TzvBarManager>(Form);
    Bar = Manager->Bars()->Add();
    for (int I = 0; I < 6; ++I) {
      auto* B = New<TzvBarButton>(Form);
      B->SetCategory(0);
      B->SetCaption("Command " + std::to_string(I));
      B->SetHint("Runs command " + std::to_string(I) + "|The long part the status bar shows");
      Bar->ItemLinks()->Add()->SetItem(B);
    }
    Bar->SetDockingStyle(dsTop);
    Bar->SetVisible(true);
    Form->Show();
    THeadless::ProcessMessages();
    TRect R = Bar->ItemLinks()->Items(2)->ItemRect();
    TPoint P = Bar->BarControl()->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    THeadless::MouseMove(P.X, P.Y);
    THeadless::RunFor(HintShowPause + 10);
  }
  ~TTooltipForm() {
    Form->Free();
    THeadless::ProcessMessages();
  }
  bool Showing() const { return HintWindow && HintWindow->HandleAllocated() && IsWindowVisible(HintWindow->Handle()); }
};

// From a hidden tooltip to a painted one: the rest timer fires, the text is measured, the window placed,
// shown and painted. The hide between rounds is not timed.
void BM_TooltipShown(benchmark::State& State) {
  Start();
  TTooltipForm F;
  if (!F.Showing()) {
    State.SkipWithError("no tooltip under the button");
    return;
  }
  for (auto _ : State) {
    State.PauseTiming();
    F.Manager->UpdateHint(false);
    State.ResumeTiming();
    F.Manager->UpdateHint(true);
    THeadless::RunFor(HintShowPause);
    UpdateWindow(HintWindow->Handle());
  }
  if (!F.Showing()) State.SkipWithError("the tooltip did not come back");

  // The window's own memory: made, shown once and measured on a second round, so fonts and caches the
  // first round fills do not count; its pixels (4 bytes each) are reported apart.
  auto Round = [&] {
    F.Manager->UpdateHint(false);
    DestroyBarHintWindow();
    const size_t Before = HeapInUse();
    CreateBarHintWindow();
    F.Manager->UpdateHint(true);
    THeadless::RunFor(HintShowPause);
    UpdateWindow(HintWindow->Handle());
    return double(HeapInUse()) - double(Before);
  };
  Round();
  const double Bytes = Round();
  TRect R{};
  GetWindowRect(HintWindow->Handle(), &R);
  const double Surface = double(R.Width()) * R.Height() * 4;
  State.counters["window_bytes_besides_surface"] = Bytes - Surface;
  State.counters["surface_bytes"] = Surface;
}
BENCHMARK(BM_TooltipShown)->Unit(benchmark::kMicrosecond);

}  // namespace
