// The bar model's hot paths: making and freeing many items with links, rebuilding the derived lists,
// the personalized-menu numbers, the accelerator search and the glyph routines.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>
#include <vector>

#include "bars/zvBar.h"
#include "platform/base/Modules.h"
#include "platform/gdi/DC.h"
#include "platform/gdi/Objects.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Windows.h"
#include "BarsBench.h"

namespace {

using barsbench::Start;
using barsbench::HeapInUse;

// 10,000 buttons (captions with "&", shortcuts) linked into 100 sub items, those into one root.
struct TModel {
  TForm* Form;
  TzvBarManager* Manager;
  // Always gives the manager the form as owner; FormOwned only decides whether the form or a null
  // owner is passed to each of the 10,101 items (one root, 100 sub items, 10,000 buttons).
  explicit TModel(bool FormOwned) {
    Form = New<TForm>(Application, 0);
    Manager = New<TzvBarManager>(Form);
    TComponent* Owner = FormOwned ? static_cast<TComponent*>(Form) : nullptr;
    auto* Root = New<TzvBarSubItem>(Owner);
    Root->SetCategory(0);
    for (int S = 0; S < 100; ++S) {
      auto* Sub = New<TzvBarSubItem>(Owner);
      Sub->SetCategory(0);
      Root->ItemLinks()->Add()->SetItem(Sub);
      for (int B = 0; B < 100; ++B) {
        auto* Button = New<TzvBarButton>(Owner);
        Button->SetCategory(0);
        Button->SetCaption("&Command " + std::to_string(S * 100 + B));
        // B % 26 picks the letter, so within one sub item the shortcuts repeat: B = 0, 26, 52 and
        // 78 all give 'A'.
        Button->SetShortCut(TShortCut(0x4000 | ('A' + B % 26)));
        Sub->ItemLinks()->Add()->SetItem(Button);
      }
    }
  }
};

void BM_CreateItems(benchmark::State& State) {
  Start();
  bool FormOwned = State.range(0) != 0;
  size_t Bytes = 0;
  for (auto _ : State) {
    size_t Before = HeapInUse();
    // Bytes covers everything the constructor allocates, the form, manager and sub items included,
    // yet is divided by 10,000 buttons; only the last round's value reaches the counter.
    TModel* Model = new TModel(FormOwned);
    State.PauseTiming();
    Bytes = HeapInUse() - Before;
    Model->Form->Free();
    // TModel has no destructor, so this frees only the struct itself.
    delete Model;
    State.ResumeTiming();
  }
  State.counters["bytes_per_item"] = double(Bytes) / 10000.0;
}
BENCHMARK(BM_CreateItems)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DestroyManager(benchmark::State& State) {
  Start();
  double Leftover = 0;
  for (auto _ : State) {
    State.PauseTiming();
    size_t Before = HeapInUse();
    TForm* Form = New<TForm>(Application, 0);
    Form->Free();
    // The baseline is taken again after a throwaway form was made and freed, so whatever that
    // round leaves on the heap counts in Before, not in Leftover.
    Before = HeapInUse();
    TModel Model(false);
    State.ResumeTiming();
    // Only the manager's freeing is timed; the items were made with no owner.
    Model.Manager->Free();
    State.PauseTiming();
    Model.Form->Free();
    // Heap after both frees minus the baseline; as doubles the difference may be negative, and the
    // counter keeps the last round's value.
    Leftover = double(HeapInUse()) - double(Before);
    State.ResumeTiming();
  }
  State.counters["heap_left_bytes"] = Leftover;
}
BENCHMARK(BM_DestroyManager)->Unit(benchmark::kMillisecond)->Iterations(5);

// One collection of 10,000 links.
struct TBigMenu {
  TForm* Form;
  TzvBarManager* Manager;
  TzvBarSubItem* Menu;
  TBigMenu() {
    Form = New<TForm>(Application, 0);
    Manager = New<TzvBarManager>(Form);
    Menu = New<TzvBarSubItem>(Form);
    Menu->SetCategory(0);
    Menu->ItemLinks()->BeginUpdate();
    for (int I = 0; I < 10000; ++I) {
      // Only Menu is owned by the form; the buttons get a null owner.
      auto* Button = New<TzvBarButton>(static_cast<TComponent*>(nullptr));
      Button->SetCategory(0);
      // Accelerators cycle through 'a' to 't': I = 25 gives "Item 25 &f".
      Button->SetCaption("Item " + std::to_string(I) + " &" + char('a' + I % 20));
      Menu->ItemLinks()->Add()->SetItem(Button);
    }
    Menu->ItemLinks()->EndUpdate();
    // The one caption with "&z" sits in the middle of the 10,000 links, where BM_FindAccel's match
    // case looks for 'Z'.
    Menu->ItemLinks()->Items(5000)->SetUserCaption("Item &z");
  }
  ~TBigMenu() { Form->Free(); }
  TzvBarItemLinks* Links() const { return Menu->ItemLinks(); }
};

// Made on the first call and never deleted, so ~TBigMenu never runs and every benchmark below
// shares one menu whose changes carry into the next.
TBigMenu& Big() {
  Start();
  static TBigMenu* Menu = new TBigMenu;
  return *Menu;
}

void BM_RebuildLists(benchmark::State& State) {
  TBigMenu& M = Big();
  M.Links()->SetRecentItemCount(int(State.range(0)));
  for (auto _ : State) M.Links()->RebuildLists();
  M.Links()->SetRecentItemCount(-1);
}
BENCHMARK(BM_RebuildLists)->Arg(-1)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_CalcRecentItemCount(benchmark::State& State) {
  TBigMenu& M = Big();
  for (auto _ : State) benchmark::DoNotOptimize(M.Links()->CalcRecentItemCount());
}
BENCHMARK(BM_CalcRecentItemCount)->Unit(benchmark::kMicrosecond);

void BM_BumpUsageOfLast(benchmark::State& State) {
  TBigMenu& M = Big();
  for (auto _ : State) {
    State.PauseTiming();
    // Taken each round, untimed, so only the bump is measured, on whichever link is last at that
    // moment; the recent order must not be empty.
    TzvBarItemLink* Last = M.Links()->RecentOrder().back();
    State.ResumeTiming();
    Last->BumpUsage(true);
  }
}
BENCHMARK(BM_BumpUsageOfLast)->Unit(benchmark::kMicrosecond);

void BM_FindAccel(benchmark::State& State) {
  TBigMenu& M = Big();
  // Arg 1 times a found search plus a second walk from the found link; Arg 0 searches for '9',
  // which follows no "&" in any caption set here.
  bool Match = State.range(0) != 0;
  for (auto _ : State) {
    if (Match) {
      TzvBarItemLink* Found = M.Links()->FindAccel('Z', {ssAlt}, nullptr);
      // The uniqueness check: the walk again from the match.
      benchmark::DoNotOptimize(M.Links()->FindAccel('Z', {ssAlt}, Found));
    } else {
      benchmark::DoNotOptimize(M.Links()->FindAccel('9', {ssAlt}, nullptr));
    }
  }
}
BENCHMARK(BM_FindAccel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A fuchsia 16 x 16 glyph with a navy square at 3..13, an image list holding it masked on fuchsia,
// an unpainted 32 x 32 bitmap, and a memory DC holding a 64 x 64 bitmap and the default GUI font.
struct TGlyphs {
  TBitmap* Glyph;
  TImageList* Images;
  TBitmap* Big;
  HDC DC;
  HBITMAP Target;
  TGlyphs() {
    Glyph = New<TBitmap>();
    Glyph->SetSize(16, 16);
    Glyph->Canvas()->Brush()->SetColor(clFuchsia);
    Glyph->Canvas()->FillRect(TRect{0, 0, 16, 16});
    Glyph->Canvas()->Brush()->SetColor(clNavy);
    Glyph->Canvas()->FillRect(TRect{3, 3, 13, 13});
    Images = New<TImageList>(static_cast<TComponent*>(nullptr));
    Images->AddMasked(Glyph, clFuchsia);
    Big = New<TBitmap>();
    Big->SetSize(32, 32);
    HDC Screen = GetDC(nullptr);
    DC = CreateCompatibleDC(Screen);
    Target = CreateCompatibleBitmap(Screen, 64, 64);
    ReleaseDC(nullptr, Screen);
    SelectObject(DC, Target);
    SelectObject(DC, GetStockObject(DEFAULT_GUI_FONT));
  }
};

TGlyphs& Glyphs() {
  Start();
  static TGlyphs* G = new TGlyphs;
  return *G;
}

void BM_DrawGlyph(benchmark::State& State) {
  TGlyphs& G = Glyphs();
  // ArgsProduct gives four runs: the first argument picks the image list over the bitmap, the
  // second the enabled look.
  bool FromList = State.range(0) != 0, Enabled = State.range(1) != 0;
  HBRUSH Brush = GetSysColorBrush(COLOR_BTNFACE);
  for (auto _ : State)
    DrawGlyph(G.DC, Brush, TRect{0, 0, 22, 22}, TRect{3, 3, 19, 19}, FromList ? nullptr : G.Glyph,
              FromList ? G.Images : nullptr, 0, Enabled, false, clFuchsia);
}
BENCHMARK(BM_DrawGlyph)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMicrosecond);

void BM_MakeGrayGlyph(benchmark::State& State) {
  TGlyphs& G = Glyphs();
  HBITMAP Handle = G.Big->Handle();
  HDC Screen = GetDC(nullptr);
  for (auto _ : State) MakeGrayGlyph(Screen, Handle, 32, 0xFF00FF, 32);
  ReleaseDC(nullptr, Screen);
}
BENCHMARK(BM_MakeGrayGlyph)->Unit(benchmark::kMicrosecond);

void BM_FitTextToRect(benchmark::State& State) {
  TGlyphs& G = Glyphs();
  // Sixty 'x' into a 100-pixel-wide rectangle; the chars counter reports how many the last call
  // left in Result.
  std::string Text(60, 'x');
  std::string Result;
  for (auto _ : State) FitTextToRect(G.DC, Text, TRect{0, 0, 100, 20}, Result);
  State.counters["chars"] = double(Result.size());
}
BENCHMARK(BM_FitTextToRect)->Unit(benchmark::kMicrosecond);

}  // namespace
