// Bars following their forms: the floating bars shown and hidden with the form's activation, a child's
// main menu merged into an MDI frame's and taken out again, and the menu animation's frames and a whole
// unfold on the virtual clock, and a tooltip shown.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "BarsBench.h"
#include "bars/zvBar.h"
#include "platform/win/Headless.h"
#include "platform/win/Windows.h"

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
