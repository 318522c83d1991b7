// The image combo on the headless 1024x768 screen: dropping down the list of 1,000 items, each with one
// of 16 images (items copied, measured, the list placed, shown and painted).

#include <benchmark/benchmark.h>

#include <string>

#include "bars/zvBar.h"
#include "bars/zvBarExtItems.h"
#include "platform/base/Modules.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Windows.h"
#include "BarsBench.h"

namespace {

using barsbench::Start;

TImageList* SixteenImages(TComponent* Owner) {
  auto* List = New<TImageList>(Owner);
  List->SetWidth(16);
  List->SetHeight(16);
  TBitmap* B = New<TBitmap>();
  B->SetSize(16 * 16, 16);
  for (int I = 0; I < 16; ++I) {
    B->Canvas()->Brush()->SetColor(TColor(0x00101010 * I));
    B->Canvas()->FillRect(TRect{I * 16 + 2, 2, I * 16 + 14, 14});
  }
  List->Add(B, nullptr);
  B->Free();
  return List;
}

// Dropping down the combo again and again; with Retext every drop-down finds other texts, so none of
// the rows' text measures can be reused.
void DropDownImageComboOf1000Items(benchmark::State& State, bool Retext) {
  Start();
  TForm* Form = New<TForm>(Application, 0);
  Form->SetBounds(0, 0, 600, 400);
  New<TzvBarManager>(Form);
  auto* Popup = New<TzvBarPopupMenu>(Form);
  Popup->SetNoModalLoop(true);
  auto* Combo = New<TzvBarImageCombo>(Form);
  Combo->SetCategory(0);
  Combo->SetCaption("&Image");
  Combo->SetShowEditor(true);
  Combo->SetDropDownCount(20);
  Combo->SetImages(SixteenImages(Form));
  for (int I = 0; I < 1000; ++I) {
    Combo->Items()->Add("Image " + std::to_string(I));
    Combo->SetImageIndexes(I, I % 16);
  }
  Popup->ItemLinks()->Add()->SetItem(Combo);
  Form->Show();
  Popup->Popup(100, 50);
  THeadless::ProcessMessages();
  auto* C = dynamic_cast<TzvBarComboControl*>(Popup->ItemLinks()->Items(0)->Control());
  C->ControlPress(false);
  int Round = 0;
  for (auto _ : State) {
    if (Retext) {
      State.PauseTiming();
      ++Round;
      for (int I = 0; I < 1000; ++I) Combo->Items()->SetStrings(I, (Round % 2 ? "Picture " : "Image ") + std::to_string(I));
      State.ResumeTiming();
    }
    C->SetDroppedDown(true);
    UpdateWindow(Combo->ListBox()->Handle());
    State.PauseTiming();
    C->SetDroppedDown(false);
    THeadless::ProcessMessages();
    State.ResumeTiming();
  }
  if (TCustomzvBarControl* Head = ActiveBarControl()) Head->CloseAll();
  Form->Free();
  THeadless::ProcessMessages();
}

void BM_DropDownImageComboOf1000Items(benchmark::State& State) { DropDownImageComboOf1000Items(State, false); }
void BM_DropDownImageComboOf1000ItemsWithNewTexts(benchmark::State& State) { DropDownImageComboOf1000Items(State, true); }
BENCHMARK(BM_DropDownImageComboOf1000Items)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DropDownImageComboOf1000ItemsWithNewTexts)->Unit(benchmark::kMillisecond);

}  // namespace
