// Toolbars on the headless 1024x768 screen: painting a floating and a truncated docked toolbar, the
// relayout of a busy top dock, the docked and floating size searches, a key through the keyboard hook
// over many links, the steps of a live move, and a form with toolbars resized by a pixel.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <string>

#include "bars/zvBar.h"
#include "platform/base/Modules.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Windows.h"
#include "platform/win/server/Server.h"
#include "BarsBench.h"

namespace {

using barsbench::Start;
using barsbench::HeapInUse;

// A shown form with a manager; bars of glyph buttons, every GroupEvery-th link beginning a group.
struct TBarForm {
  TForm* Form;
  TzvBarManager* Manager;
  TBitmap* Glyph;
  TBarForm() {
    Form = New<TForm>(Application, 0);
    Form->SetBounds(0, 0, 800, 600);
    Manager = New<TzvBarManager>(Form);
    Glyph = New<TBitmap>();
    Glyph->SetSize(16, 16);
    Glyph->Canvas()->Brush()->SetColor(clNavy);
    Glyph->Canvas()->FillRect(TRect{0, 0, 16, 16});
    Form->Show();
    THeadless::ProcessMessages();
  }
  ~TBarForm() {
    Form->Free();
    Glyph->Free();
    THeadless::ProcessMessages();
  }
  TzvBar* AddBar(int Links, TzvBarDockingStyle Style, int GroupEvery, int DockedTop = 0) {
    TzvBar* Bar = Manager->Bars()->Add();
    Bar->SetCaption("Bar");
    Bar->SetLockUpdate(true);
    for (int I = 0; I < Links; ++I) {
      auto* B = New<TzvBarButton>(Form);
      B->SetCategory(0);
      B->SetCaption(std::string("C").append(std::to_string(I)));
      B->SetGlyph(Glyph);
      TzvBarItemLink* L = Bar->ItemLinks()->Add();
      L->SetItem(B);
      if (GroupEvery > 0 && I > 0 && I % GroupEvery == 0) L->SetBeginGroup(true);
    }
    Bar->SetLockUpdate(false);
    Bar->SetDockedTop(DockedTop);
    Bar->SetDockedLeft(1000);
    Bar->SetDockingStyle(Style);
    Bar->SetVisible(true);
    THeadless::ProcessMessages();
    return Bar;
  }
};

void BM_PaintFloatingToolbar(benchmark::State& State) {
  Start();
  TBarForm F;
  TzvBar* Bar = F.AddBar(100, dsNone, 10);
  TzvBarControl* C = Bar->BarControl();
  TSize S = C->GetFloatingSizeForWidth(300);
  SetWindowPos(C->Handle(), nullptr, 100, 100, S.cx + F.Manager->GetBarNonClientWidth(dsNone),
               S.cy + F.Manager->GetBarNonClientHeight(dsNone), SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  UpdateWindow(C->Handle());
  for (auto _ : State) {
    InvalidateRect(C->Handle(), nullptr, TRUE);
    UpdateWindow(C->Handle());
  }
  C->DestroyControls();
  const size_t Before = HeapInUse();
  C->CreateControls();
  State.counters["bytes_per_control"] = (double(HeapInUse()) - double(Before)) / 100.0;
}
BENCHMARK(BM_PaintFloatingToolbar)->Unit(benchmark::kMillisecond);

void BM_PaintTruncatedDockedToolbar(benchmark::State& State) {
  Start();
  TBarForm F;
  TzvBar* Bar = F.AddBar(100, dsTop, 10);
  TzvBarControl* C = Bar->BarControl();
  if (!C->Truncated()) State.SkipWithError("the bar is not truncated");
  for (auto _ : State) {
    InvalidateRect(C->Handle(), nullptr, TRUE);
    UpdateWindow(C->Handle());
  }
}
BENCHMARK(BM_PaintTruncatedDockedToolbar)->Unit(benchmark::kMillisecond);

void BM_RelayoutTopDock(benchmark::State& State) {
  Start();
  TBarForm F;
  // 20 bars of 30 links, four to a row: five rows.
  TzvBars* Bars = F.Manager->Bars();
  Bars->SetReadingLayout(true);
  for (int I = 0; I < 20; ++I) {
    TzvBar* Bar = F.AddBar(30, dsNone, 10);
    Bar->SetRow(I / 4);
    Bar->SetDockedLeft(I % 4 * 200);
    Bar->SetDockingStyle(dsTop);
  }
  Bars->SetReadingLayout(false);
  TzvDockControl* D = Bars->DockControls(dsTop);
  D->Relayout();
  for (auto _ : State) D->Relayout();
  State.counters["rows"] = D->RowCount();
}
BENCHMARK(BM_RelayoutTopDock)->Unit(benchmark::kMillisecond);

void BM_DockedSizeOfAnEnhancedBar(benchmark::State& State) {
  Start();
  TBarForm F;
  TzvBar* Bar = F.AddBar(1000, dsTop, 10);
  TzvBarControl* C = Bar->BarControl();
  int Length = State.range(0) ? 1000000 : 500;
  for (auto _ : State) benchmark::DoNotOptimize(C->GetDockedSize(dsTop, Length));
}
BENCHMARK(BM_DockedSizeOfAnEnhancedBar)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FloatingSizeForTenRows(benchmark::State& State) {
  Start();
  TBarForm F;
  TzvBar* Bar = F.AddBar(200, dsNone, 10);
  TzvBarControl* C = Bar->BarControl();
  int Row = F.Manager->ButtonHeight();
  for (auto _ : State) benchmark::DoNotOptimize(C->GetFloatingSizeForHeight(10 * Row));
}
BENCHMARK(BM_FloatingSizeForTenRows)->Unit(benchmark::kMillisecond);

void BM_LiveMoveStepOfAFloatingBar(benchmark::State& State) {
  Start();
  TBarForm F;
  TzvBar* Bar = F.AddBar(20, dsNone, 5);
  TzvBarControl* C = Bar->BarControl();
  TzvBars* Bars = F.Manager->Bars();
  int X = 300;
  C->SetLiveMoving(true);  // as the move loop does
  for (auto _ : State) {
    X = X == 300 ? 320 : 300;
    Bars->MoveBar(C, {X, 400});
    ProcessPaintMessages();
  }
  C->SetLiveMoving(false);
}
BENCHMARK(BM_LiveMoveStepOfAFloatingBar)->Unit(benchmark::kMillisecond);

void BM_LiveMoveFloatingOntoTheTopDock(benchmark::State& State) {
  Start();
  TBarForm F;
  F.AddBar(10, dsTop, 5);
  TzvBar* Bar = F.AddBar(20, dsNone, 5);
  TzvBarControl* C = Bar->BarControl();
  TzvBars* Bars = F.Manager->Bars();
  TPoint Dock = F.Form->ClientToScreen({300, 5});
  C->SetLiveMoving(true);  // as the move loop does
  for (auto _ : State) {
    State.PauseTiming();
    Bars->MoveBar(C, {300, 400}, true);
    ProcessPaintMessages();
    State.ResumeTiming();
    Bars->MoveBar(C, Dock, true);  // as the docking wait's tick does
    ProcessPaintMessages();
  }
  C->SetLiveMoving(false);
  if (Bar->DockingStyle() != dsTop) State.SkipWithError("the bar did not dock");
}
BENCHMARK(BM_LiveMoveFloatingOntoTheTopDock)->Unit(benchmark::kMillisecond);

// One step of a sizing drag: the new width, the messages it brings, and the screen composed again. Kept
// out of line so that an instruction count can be taken per call (callgrind --toggle-collect).
[[gnu::noinline]] void SizeFormAndPresent(TForm* Form, int Width) {
  Form->SetBounds(10, 10, Width, 700);
  THeadless::ProcessMessages();
  zv::win::TServerLock L;
  zv::win::Present();
}

// A 1000 x 700 form with four toolbars of glyph buttons from the manager's image list (every fourth
// link beginning a group, as on the program's toolbar), two to a row on the top dock, resized a pixel
// narrower and back as a sizing drag does: the messages run and the screen is composed after each step.
// At 24 and 96 buttons the rows no longer fit and the second bar of each row is cut off.
void BM_ResizeFormWithToolbars(benchmark::State& State) {
  Start();
  const int Buttons = int(State.range(0));
  TForm* Form = New<TForm>(Application, 0);
  Form->SetBounds(10, 10, 1000, 700);
  auto* Manager = New<TzvBarManager>(Form);
  auto* Images = New<TImageList>(Form);
  Images->SetWidth(16);
  Images->SetHeight(16);
  for (TColor C : {clNavy, clMaroon, clGreen, clTeal}) {
    TBitmap* B = New<TBitmap>();
    B->SetSize(16, 16);
    B->Canvas()->Brush()->SetColor(clFuchsia);
    B->Canvas()->FillRect(TRect{0, 0, 16, 16});
    B->Canvas()->Brush()->SetColor(C);
    B->Canvas()->FillRect(TRect{2, 3, 14, 13});
    Images->AddMasked(B, clFuchsia);
    B->Free();
  }
  Manager->SetImages(Images);
  Form->Show();
  THeadless::ProcessMessages();
  TzvBars* Bars = Manager->Bars();
  Bars->SetReadingLayout(true);
  for (int I = 0; I < 4; ++I) {
    TzvBar* Bar = Bars->Add();
    Bar->SetCaption("Toolbar " + std::to_string(I));
    Bar->SetLockUpdate(true);
    for (int J = 0; J < Buttons; ++J) {
      auto* B = New<TzvBarButton>(Form);
      B->SetCategory(0);
      B->SetCaption("Command " + std::to_string(J));
      B->SetImageIndex(J % 4);
      TzvBarItemLink* L = Bar->ItemLinks()->Add();
      L->SetItem(B);
      if (J > 0 && J % 4 == 0) L->SetBeginGroup(true);
    }
    Bar->SetLockUpdate(false);
    Bar->SetRow(I / 2);
    Bar->SetDockedLeft(I % 2 * 500);
    Bar->SetDockingStyle(dsTop);
    Bar->SetVisible(true);
  }
  Bars->SetReadingLayout(false);
  Bars->DockControls(dsTop)->Relayout();
  // One step each way first, outside the counted calls, so that every counted one starts alike.
  for (int Width : {999, 1000}) {
    Form->SetBounds(10, 10, Width, 700);
    THeadless::ProcessMessages();
    zv::win::TServerLock L;
    zv::win::Present();
  }
  for (auto _ : State) {
    SizeFormAndPresent(Form, 999);
    SizeFormAndPresent(Form, 1000);
  }
  TzvDockControl* Dock = Bars->DockControls(dsTop);
  if (Dock->RowCount() != 2) State.SkipWithError("the bars are not in two rows");
  State.counters["cut_off_bars"] = (Bars->Items(1)->BarControl()->Truncated() ? 1 : 0) +
                                   (Bars->Items(3)->BarControl()->Truncated() ? 1 : 0);
  Form->Free();
  THeadless::ProcessMessages();
}
BENCHMARK(BM_ResizeFormWithToolbars)->Arg(6)->Arg(24)->Arg(96)->Unit(benchmark::kMillisecond);

// 20 bars of 5 titles, each title holding 10 submenus of 9 buttons: 10,100 links, sub items two deep,
// every button with a shortcut that is not pressed.
void BM_KeyWithoutMatchThroughTheHook(benchmark::State& State) {
  Start();
  TBarForm F;
  TzvBarManager* M = F.Manager;
  auto NewSub = [&](TzvBarItemLinks* Into, const std::string& Caption) {
    auto* Sub = New<TzvBarSubItem>(F.Form);
    Sub->SetCategory(0);
    Sub->SetCaption(Caption);
    Into->Add()->SetItem(Sub);
    return Sub;
  };
  int Links = 0;
  for (int B = 0; B < 20; ++B) {
    TzvBar* Bar = M->Bars()->Add();
    Bar->SetCaption("Bar");
    Bar->SetLockUpdate(true);
    for (int T = 0; T < 5; ++T) {
      std::string Caption = "&";
      Caption += char('A' + T);
      Caption += "title";
      TzvBarSubItem* Title = NewSub(Bar->ItemLinks(), Caption);
      ++Links;
      for (int S = 0; S < 10; ++S) {
        TzvBarSubItem* Sub = NewSub(Title->ItemLinks(), "Sub");
        ++Links;
        for (int I = 0; I < 9; ++I) {
          auto* Button = New<TzvBarButton>(F.Form);
          Button->SetCategory(0);
          Button->SetCaption("Command");
          Button->SetShortCut(TShortCut(scCtrl | scShift | ('A' + I)));
          Sub->ItemLinks()->Add()->SetItem(Button);
          ++Links;
        }
      }
    }
    Bar->SetLockUpdate(false);
    Bar->SetIsMainMenu(B == 0);
    Bar->SetDockingStyle(dsTop);
    Bar->SetVisible(true);
  }
  THeadless::ProcessMessages();
  SetActiveWindow(F.Form->Handle());
  bool Alt = State.range(0) != 0;
  if (Alt) THeadless::KeyDown(VK_MENU);
  THeadless::ProcessMessages();
  for (auto _ : State) benchmark::DoNotOptimize(BarKeyboardHook(0, 'Q', 0));
  if (Alt) THeadless::KeyUp(VK_MENU);
  THeadless::ProcessMessages();
  if (M->IsInMenuMode()) State.SkipWithError("the key entered menu mode");
  State.counters["links"] = Links;
}
BENCHMARK(BM_KeyWithoutMatchThroughTheHook)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
