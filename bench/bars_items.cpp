// The spin edit, the date combo and the tree-view combo on the headless 1024x768 screen: the text and node
// sync of a tree of 100,000 nodes, opening the chooser with a copy of that tree, painting the date
// navigator, the date combo's first drop-down, and one spin step by the Up key.

#include <benchmark/benchmark.h>

#include <string>

#include "bars/zvBar.h"
#include "bars/zvBarExtItems.h"
#include "platform/gdi/Objects.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Windows.h"
#include "BarsBench.h"

namespace {

using barsbench::HeapInUse;
using barsbench::Start;

constexpr int NodeCount = 100000;

// 1,000 roots of 99 children each.
TzvBarTreeViewCombo* TreeCombo(TForm* Form) {
  auto* Combo = New<TzvBarTreeViewCombo>(Form);
  Combo->SetCategory(0);
  Combo->SetCaption("&Node");
  TTreeNodes* Items = Combo->Items();
  for (int R = 0; R < NodeCount / 100; ++R) {
    TTreeNode* Root = Items->Add(nullptr, "Root " + std::to_string(R));
    for (int C = 0; C < 99; ++C) Items->AddChild(Root, "Node " + std::to_string(R) + "." + std::to_string(C));
  }
  return Combo;
}

TForm* BenchForm() {
  TForm* Form = New<TForm>(Application, 0);
  Form->SetBounds(0, 0, 600, 400);
  New<TzvBarManager>(Form);
  Form->Show();
  THeadless::ProcessMessages();
  return Form;
}

// Text set to the last node's (found at the end of the search) and to a text no node has, in turn.
void BM_TreeComboTextAndNodeSync100000(benchmark::State& State) {
  Start();
  TForm* Form = BenchForm();
  TzvBarTreeViewCombo* Combo = TreeCombo(Form);
  const std::string Last = "Node " + std::to_string(NodeCount / 100 - 1) + ".98";
  Combo->SetText(Last);
  Combo->SetText("");
  const size_t Heap = HeapInUse();
  bool Found = false;
  for (auto _ : State) {
    Combo->SetText(Found ? "missing" : Last);
    Found = !Found;
  }
  State.counters["heap_kept_bytes"] = double(HeapInUse()) - double(Heap);
  Form->Free();
  THeadless::ProcessMessages();
}
BENCHMARK(BM_TreeComboTextAndNodeSync100000)->Unit(benchmark::kMillisecond);

TForm* OpenChooser = nullptr;

void CloseChooser(HWND, UINT, UINT_PTR Id, DWORD) {
  KillTimer(nullptr, Id);
  if (OpenChooser) OpenChooser->SetModalResult(mrCancel);
}

// The chooser made with its copy of the tree, shown and closed at once.
void BM_TreeComboChooserOpen100000(benchmark::State& State) {
  Start();
  TForm* Form = BenchForm();
  TzvBarTreeViewCombo* Combo = TreeCombo(Form);
  size_t Before = 0, AtOpen = 0;
  Application->OnModalBegin = [&](TObject*) {
    if (!Combo->ChooserForm()) return;
    AtOpen = HeapInUse();
    OpenChooser = Combo->ChooserForm();
    SetTimer(nullptr, 0, 1, &CloseChooser);
  };
  double PerNode = 0;
  for (auto _ : State) {
    Before = HeapInUse();
    Combo->DirectClick();
    PerNode = (double(AtOpen) - double(Before)) / NodeCount;
  }
  State.counters["bytes_per_copied_node"] = PerNode;
  Application->OnModalBegin = nullptr;
  Form->Free();
  THeadless::ProcessMessages();
}
BENCHMARK(BM_TreeComboChooserOpen100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// A date combo in an open popup menu, its control pressed so that it edits.
struct TDateSetup {
  TForm* Form = nullptr;
  TzvBarDateCombo* Combo = nullptr;
  TCustomzvBarComboControl* Control = nullptr;
};

TDateSetup DateSetup() {
  TDateSetup S;
  S.Form = BenchForm();
  auto* Popup = New<TzvBarPopupMenu>(S.Form);
  Popup->SetNoModalLoop(true);
  S.Combo = New<TzvBarDateCombo>(S.Form);
  S.Combo->SetCategory(0);
  S.Combo->SetCaption("&Date");
  Popup->ItemLinks()->Add()->SetItem(S.Combo);
  Popup->Popup(100, 50);
  THeadless::ProcessMessages();
  S.Control = dynamic_cast<TCustomzvBarComboControl*>(Popup->ItemLinks()->Items(0)->Control());
  S.Control->ControlPress(false);
  return S;
}

void Finish(TForm* Form) {
  if (TCustomzvBarControl* Head = ActiveBarControl()) Head->CloseAll();
  Form->Free();
  THeadless::ProcessMessages();
}

void BM_DateNavigatorPaint(benchmark::State& State) {
  Start();
  TDateSetup S = DateSetup();
  S.Control->SetDroppedDown(true);
  HWND Nav = S.Combo->Navigator()->Handle();
  UpdateWindow(Nav);
  const int Objects = GdiObjectCount();
  for (auto _ : State) {
    InvalidateRect(Nav, nullptr, FALSE);
    UpdateWindow(Nav);
  }
  State.counters["gdi_objects_left"] = GdiObjectCount() - Objects;
  S.Control->SetDroppedDown(false);
  Finish(S.Form);
}
BENCHMARK(BM_DateNavigatorPaint)->Unit(benchmark::kMicrosecond);

// Each drop-down makes the navigator's window again: it is a first drop-down every time.
void BM_DateComboFirstDropDown(benchmark::State& State) {
  Start();
  TDateSetup S = DateSetup();
  double Extra = 0;
  for (auto _ : State) {
    const size_t Before = HeapInUse();
    S.Control->SetDroppedDown(true);
    UpdateWindow(S.Combo->Navigator()->Handle());
    State.PauseTiming();
    TRect R{};
    GetWindowRect(S.Combo->Navigator()->Handle(), &R);
    Extra = double(HeapInUse()) - double(Before) - double(R.Width()) * R.Height() * 4;
    S.Control->SetDroppedDown(false);
    THeadless::ProcessMessages();
    State.ResumeTiming();
  }
  State.counters["heap_beyond_surface_bytes"] = Extra;
  Finish(S.Form);
}
BENCHMARK(BM_DateComboFirstDropDown)->Unit(benchmark::kMicrosecond);

void BM_SpinStepByUpKey(benchmark::State& State) {
  Start();
  TForm* Form = BenchForm();
  auto* Popup = New<TzvBarPopupMenu>(Form);
  Popup->SetNoModalLoop(true);
  auto* Spin = New<TzvBarSpinEdit>(Form);
  Spin->SetCategory(0);
  Spin->SetCaption("&Count");
  Popup->ItemLinks()->Add()->SetItem(Spin);
  Popup->Popup(100, 50);
  THeadless::ProcessMessages();
  auto* Control = dynamic_cast<TzvBarSpinEditControl*>(Popup->ItemLinks()->Items(0)->Control());
  Control->ControlPress(false);
  HWND Edit = Control->EditWindow();
  HWND Bar = Control->Parent()->Handle();
  for (auto _ : State) {
    SendMessage(Edit, WM_KEYDOWN, VK_UP, 0);
    SendMessage(Edit, WM_KEYUP, VK_UP, 0xC0000000);
    UpdateWindow(Edit);
    UpdateWindow(Bar);
  }
  State.counters["value"] = Spin->CurValue();
  Finish(Form);
}
BENCHMARK(BM_SpinStepByUpKey)->Unit(benchmark::kMicrosecond);

}  // namespace
