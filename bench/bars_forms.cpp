// Bars following their forms: the menu animation's frames and a whole unfold on the virtual clock.

#include <benchmark/benchmark.h>

#include <string>

#include "BarsBench.h"
#include "bars/zvBar.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"

namespace {

using barsbench::HeapInUse;
using barsbench::Start;

// A shown form with a manager animating its menus and a popup menu about 300 x 600.
struct TAnimatedMenuForm {
  TForm* Form;
  TzvBarManager* Manager;
  TzvBarPopupMenu* Popup;
  explicit TAnimatedMenuForm(TzvBarMenuAnimations Mode) {
    Form = New<TForm>(Application, 0);
    Form->SetBounds(0, 0, 600, 400);
    Manager = New<TzvBarManager>(Form);
    Manager->SetMenuAnimations(Mode);
    Popup = New<TzvBarPopupMenu>(Form);
    Popup->SetNoModalLoop(true);
    for (int I = 0; I < 31; ++I) {
      auto* B = New<TzvBarButton>(Form);
      B->SetCategory(0);
      B->SetCaption("Command " + std::to_string(I) + " with a caption wide enough for the menu");
      Popup->ItemLinks()->Add()->SetItem(B);
    }
    Form->Show();
    THeadless::ProcessMessages();
  }
  ~TAnimatedMenuForm() {
    Form->Free();
    THeadless::ProcessMessages();
  }
  TzvBarSubMenuControl* Open() {
    Popup->Popup(100, 20);
    return dynamic_cast<TzvBarSubMenuControl*>(Popup->ItemLinks()->BarControl());
  }
};

// One frame as the window thread draws it when the worker's message comes: the move and size, the copy
// within the window and the new strips from the image.
void BM_MenuAnimationFrame(benchmark::State& State) {
  Start();
  TAnimatedMenuForm F(maNone);
  TzvBarSubMenuControl* Shown = F.Open();
  const int Width = Shown->ClientWidth(), Height = Shown->ClientHeight();
  Shown->CloseAll();
  F.Manager->SetMenuAnimations(maUnfold);
  TzvBarSubMenuControl* Menu = F.Open();
  // The worker waits for the clock, which stands still while the frames below are drawn: each one grows
  // the menu by a step from the one before, the last going back to the first.
  const int Frames = std::min(Width, Height) / 8;
  // The heap is compared at the same frame: the window's pixels grow and shrink with it.
  SendMessage(Menu->Handle(), WM_MENUANIMATIONFRAME, WPARAM(Frames), 0);
  const size_t Before = HeapInUse();
  int Frame = 1;
  for (auto _ : State) {
    SendMessage(Menu->Handle(), WM_MENUANIMATIONFRAME, WPARAM(Frame), 0);
    Frame = Frame % Frames + 1;
  }
  SendMessage(Menu->Handle(), WM_MENUANIMATIONFRAME, WPARAM(Frames), 0);
  State.counters["heap_growth_per_frame_bytes"] = (double(HeapInUse()) - double(Before)) / double(State.iterations());
  State.counters["client_width"] = Width;
  State.counters["client_height"] = Height;
  State.counters["frames"] = Frames;
  Menu->CloseAll();
}
BENCHMARK(BM_MenuAnimationFrame)->Unit(benchmark::kMicrosecond);

// Opening an animated menu, its whole unfold on the virtual clock, and closing it.
void BM_MenuUnfold(benchmark::State& State) {
  Start();
  TAnimatedMenuForm F(maUnfold);
  F.Open()->CloseAll();  // fonts and caches
  THeadless::ProcessMessages();
  const size_t Before = HeapInUse();
  for (auto _ : State) {
    TzvBarSubMenuControl* Menu = F.Open();
    THeadless::RunFor(1000);
    if (AnimatedMenu()) State.SkipWithError("the unfold did not end");
    Menu->CloseAll();
  }
  THeadless::ProcessMessages();
  State.counters["heap_growth_bytes"] = double(HeapInUse()) - double(Before);
}
BENCHMARK(BM_MenuUnfold)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
