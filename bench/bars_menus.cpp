// Menus on the headless 1024x768 screen: opening and closing a large popup menu, the memory of its item
// controls, painting, keyboard selection, a rebuild, a scroll tick, and a submenu chain opened by keys.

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

TzvBarSubMenuControl* MenuOf(TzvBarItemLinks* Links) { return dynamic_cast<TzvBarSubMenuControl*>(Links->BarControl()); }

// A shown form with a manager and a popup menu of Count links: every fifth with a shortcut, every tenth
// with a glyph, every twentieth beginning a group.
struct TMenuForm {
  TForm* Form;
  TzvBarManager* Manager;
  TzvBarPopupMenu* Popup;
  TBitmap* Glyph;
  explicit TMenuForm(int Count) {
    Form = New<TForm>(Application, 0);
    Form->SetBounds(0, 0, 600, 400);
    Manager = New<TzvBarManager>(Form);
    Popup = New<TzvBarPopupMenu>(Form);
    Popup->SetNoModalLoop(true);
    Glyph = New<TBitmap>();
    Glyph->SetSize(16, 16);
    Glyph->Canvas()->Brush()->SetColor(clNavy);
    Glyph->Canvas()->FillRect(TRect{0, 0, 16, 16});
    for (int I = 0; I < Count; ++I) {
      auto* B = New<TzvBarButton>(Form);
      B->SetCategory(0);
      B->SetCaption("&Command " + std::to_string(I));
      if (I % 5 == 0) B->SetShortCut(TShortCut(scCtrl | ('A' + I % 26)));
      if (I % 10 == 0) B->SetGlyph(Glyph);
      TzvBarItemLink* L = Popup->ItemLinks()->Add();
      L->SetItem(B);
      L->SetBeginGroup(I % 20 == 0 && I > 0);
    }
    Form->Show();
    THeadless::ProcessMessages();
  }
  ~TMenuForm() {
    Form->Free();
    Glyph->Free();
    THeadless::ProcessMessages();
  }
  TzvBarSubMenuControl* Open(int X = 100, int Y = 50) {
    Popup->Popup(X, Y);
    TzvBarSubMenuControl* Menu = MenuOf(Popup->ItemLinks());
    UpdateWindow(Menu->Handle());
    return Menu;
  }
};

void BM_OpenAndClosePopupMenu(benchmark::State& State) {
  Start();
  TMenuForm F(500);
  F.Open()->CloseAll();  // the first opening makes the fonts and caches every later one shares
  const size_t Before = HeapInUse();
  for (auto _ : State) {
    TzvBarSubMenuControl* Menu = F.Open();
    Menu->CloseAll();
  }
  THeadless::ProcessMessages();
  State.counters["heap_growth_bytes"] = double(HeapInUse()) - double(Before);
}
BENCHMARK(BM_OpenAndClosePopupMenu)->Unit(benchmark::kMillisecond);

void BM_ItemControlMemory(benchmark::State& State) {
  Start();
  TMenuForm F(500);
  TzvBarSubMenuControl* Menu = F.Open();
  double PerControl = 0;
  for (auto _ : State) {
    Menu->DestroyControls();
    const size_t Before = HeapInUse();
    Menu->CreateControls();
    PerControl = (double(HeapInUse()) - double(Before)) / 500.0;
  }
  State.counters["bytes_per_control"] = PerControl;
  Menu->CloseAll();
}
BENCHMARK(BM_ItemControlMemory)->Unit(benchmark::kMicrosecond);

void BM_PaintMenu(benchmark::State& State) {
  Start();
  TMenuForm F(40);
  TzvBarSubMenuControl* Menu = F.Open();
  for (auto _ : State) {
    InvalidateRect(Menu->Handle(), nullptr, TRUE);
    UpdateWindow(Menu->Handle());
  }
  Menu->CloseAll();
}
BENCHMARK(BM_PaintMenu)->Unit(benchmark::kMicrosecond);

void BM_DownKey(benchmark::State& State) {
  Start();
  TMenuForm F(40);
  TzvBarSubMenuControl* Menu = F.Open();
  for (auto _ : State) {
    SendMessage(Menu->Handle(), WM_KEYDOWN, VK_DOWN, 0);
    UpdateWindow(Menu->Handle());
  }
  Menu->CloseAll();
}
BENCHMARK(BM_DownKey)->Unit(benchmark::kMicrosecond);

void BM_RebuildMenu(benchmark::State& State) {
  Start();
  TMenuForm F(100);
  TzvBarSubMenuControl* Menu = F.Open();
  for (auto _ : State) {
    SendMessage(Menu->Handle(), WM_USER + 1, 0, 0);
    State.PauseTiming();
    ValidateRect(Menu->Handle(), nullptr);
    State.ResumeTiming();
  }
  Menu->CloseAll();
}
BENCHMARK(BM_RebuildMenu)->Unit(benchmark::kMicrosecond);

void BM_ScrollTick(benchmark::State& State) {
  Start();
  TMenuForm F(500);
  TzvBarSubMenuControl* Menu = F.Open();
  int Step = 1;
  for (auto _ : State) {
    // Back and forth between the first rows: each tick is one row of layout and a repaint.
    Menu->SetTopIndex(Menu->TopIndex() + Step);
    UpdateWindow(Menu->Handle());
    if (Menu->TopIndex() >= 3 || Menu->TopIndex() <= 0) Step = -Step;
  }
  State.counters["rows_fitting"] = Menu->RowCount();
  Menu->CloseAll();
}
BENCHMARK(BM_ScrollTick)->Unit(benchmark::kMicrosecond);

// Root, A, B, C: 30 links each, the first of each a sub item holding the next.
void BM_SubMenuChainByKeyboard(benchmark::State& State) {
  Start();
  TMenuForm F(29);
  TzvBarItemLinks* Links = F.Popup->ItemLinks();
  for (int Level = 0; Level < 3; ++Level) {
    auto* Sub = New<TzvBarSubItem>(F.Form);
    Sub->SetCategory(0);
    Sub->SetCaption("&Level " + std::to_string(Level));
    Links->Insert(0)->SetItem(Sub);
    for (int I = 0; I < 29; ++I) {
      auto* B = New<TzvBarButton>(F.Form);
      B->SetCategory(0);
      B->SetCaption("Command " + std::to_string(I));
      Sub->ItemLinks()->Add()->SetItem(B);
    }
    Links = Sub->ItemLinks();
  }
  for (auto _ : State) {
    TzvBarSubMenuControl* Root = F.Open();
    SendMessage(Root->Handle(), WM_KEYDOWN, VK_DOWN, 0);
    for (int Level = 0; Level < 3; ++Level) {
      SendMessage(ActiveBarControl()->Handle(), WM_KEYDOWN, VK_RIGHT, 0);
      UpdateWindow(ActiveBarControl()->Handle());
    }
    State.PauseTiming();
    if (!MenuOf(Links)) State.SkipWithError("the third submenu did not open");
    Root->CloseAll();
    THeadless::ProcessMessages();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_SubMenuChainByKeyboard)->Unit(benchmark::kMillisecond);

}  // namespace
