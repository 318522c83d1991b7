// An owner with many components: making them, and freeing them through the owner or one by one.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/base/Component.h"

namespace {

constexpr int Count = 10000;

// Whoever acts on notifications is told of all 10,000 comings and goings.
class TWatcher : public TComponent {
  ZV_CLASS(TWatcher, TComponent)
  using TComponent::TComponent;
  // Counts each call to Notification below, after the inherited handling has run.
  long Heard = 0;
  void Notification(TComponent* AComponent, TOperation Operation) override {
    inherited::Notification(AComponent, Operation);
    ++Heard;
  }
};

// Each component is made with Owner; the vector only records them, oldest first.
std::vector<TComponent*> Fill(TComponent* Owner) {
  std::vector<TComponent*> Made;
  Made.reserve(Count);
  for (int I = 0; I < Count; ++I) Made.push_back(New<TComponent>(Owner));
  return Made;
}

// Times making the owner, the watcher and 10,000 children; freeing them runs with timing paused.
void CreateComponents(benchmark::State& State) {
  for (auto _ : State) {
    TOwned<TComponent> Owner(New<TComponent>(nullptr));
    auto* Watcher = New<TWatcher>(Owner.get());
    Fill(Owner.get());
    State.PauseTiming();
    // Reading Heard through DoNotOptimize keeps the watcher's counting observed.
    benchmark::DoNotOptimize(Watcher->Heard);
    Owner.reset();
    State.ResumeTiming();
  }
  // Items are the 10,000 children per round; the owner and watcher are not counted.
  State.SetItemsProcessed(State.iterations() * Count);
}
BENCHMARK(CreateComponents)->Unit(benchmark::kMillisecond);

// Setup is untimed; only freeing the owner that holds the watcher and the 10,000 children is
// measured.
void FreeThroughOwner(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    TComponent* Owner = New<TComponent>(nullptr);
    New<TWatcher>(Owner);
    Fill(Owner);
    State.ResumeTiming();
    Owner->Free();
  }
  State.SetItemsProcessed(State.iterations() * Count);
}
BENCHMARK(FreeThroughOwner)->Unit(benchmark::kMillisecond);

// Frees them one by one, oldest first (Arg 0) or newest first (Arg 1).
void FreeOneByOne(benchmark::State& State) {
  const bool NewestFirst = State.range(0) != 0;
  for (auto _ : State) {
    State.PauseTiming();
    TOwned<TComponent> Owner(New<TComponent>(nullptr));
    auto* Watcher = New<TWatcher>(Owner.get());
    std::vector<TComponent*> Made = Fill(Owner.get());
    State.ResumeTiming();
    // Made is oldest first, so Arg 1 walks it from the end; the owner and watcher outlive the loop
    // and are freed untimed by reset.
    if (NewestFirst)
      for (auto It = Made.rbegin(); It != Made.rend(); ++It) (*It)->Free();
    else
      for (TComponent* C : Made) C->Free();
    State.PauseTiming();
    benchmark::DoNotOptimize(Watcher->Heard);
    Owner.reset();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * Count);
}
BENCHMARK(FreeOneByOne)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
